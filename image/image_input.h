#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image/cd_image.h"
#include "platform/file.h"

// A CD image on disk as inputs: the image opened from its file (an .iso, a lone .bin, or a .cue
// and the file it names), and each file in it addressed by a path that leads through the image
// as through a folder, "game.iso/PCM/001.PCM", so that everything that passes inputs along by
// name takes these too.
namespace pcm::image {

// Whether a name ends in ".cue", in any case: a cue sheet, which names the files of its tracks.
bool IsCueName(std::string_view path);

// Whether a name given as an input stands for a CD image: it ends in ".iso", ".cue" or ".bin",
// in any case.
bool IsImageName(std::string_view path);

// The path of the file at inner (names joined by '/') of the image at image.
std::string MemberPath(const std::string& image, const std::string& inner);

struct ImageMember {
  std::string image;  // the image's file, as the path gave it
  std::string inner;  // names joined by '/'
};

// The image and the file in it that path leads to: where path names no file itself, and a
// folder of it is a file with an image's name. Nothing otherwise.
std::optional<ImageMember> MemberOf(const std::string& path);

// An image, opened for reading and only ever read.
class OpenedImage {
 public:
  // Raises EInOutError: the system's codes for the files, naming them; kImage* and kCue* for
  // what is wrong in them, naming path; a .cue's missing file as kCueFileMissing with its name.
  explicit OpenedImage(const std::string& path);

  const CdImage& Volume() const { return *volume_; }
  // The file that holds the image's sectors: the .iso or .bin, or the file a .cue names.
  InputFile& Data() { return *data_; }

 private:
  // The image's bytes, read where the reader asks, from the file held.
  class FileSource : public SectorSource {
   public:
    explicit FileSource(InputFile& file) : file_(file), size_(file.Size()) {}
    std::uint64_t Size() const override { return size_; }
    void ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) const override;

   private:
    InputFile& file_;
    std::uint64_t size_;
  };

  std::unique_ptr<InputFile> data_;
  std::unique_ptr<FileSource> source_;
  std::unique_ptr<CdImage> volume_;
};

// While one lives, the images that inputs lead through are opened once on its thread (the
// first one made there), not once for each input: a batch's files of one image share the
// image's file, its volume and the folders read. A batch keeps one for its run; the images
// close with it, so none stays open once the run is over.
class KeptImages {
 public:
  KeptImages();
  ~KeptImages();
  KeptImages(const KeptImages&) = delete;
  KeptImages& operator=(const KeptImages&) = delete;

  std::shared_ptr<OpenedImage> Open(const std::string& path);

 private:
  std::map<std::string, std::shared_ptr<OpenedImage>> images_;
};

// The conversion's input at path: the file itself, or the file in an image that path leads
// through (MemberOf). Raises what RequireExistingFile and InputFile raise for a file; for a
// member, the image's faults and kFileNotFound where the image has no such file.
std::unique_ptr<InputSource> OpenInputSource(const std::string& path);

// The paths of the files in the image at path whose names wanted takes, in every folder of
// it, sorted; a folder of it that cannot be read goes to failed, named by its path, and the
// others are listed. Raises what OpenedImage raises.
std::vector<std::string> FilesInImage(
    const std::string& path, const std::function<bool(const std::string&)>& wanted,
    const std::function<void(const std::string& folder, const std::string& message)>& failed);

// The files that the .cue at path keeps its tracks in, each once, or none where the cue cannot
// be read: a .bin given beside its .cue is that image, not another.
std::vector<std::string> CueFiles(const std::string& path);

}  // namespace pcm::image
