// libFuzzer's entry: the input as a cue sheet's text and as an image (its layout told as for a
// lone .bin), whose every folder is listed and every file opened. The reader may refuse an input
// only with an EInOutError; whatever it accepts must keep to its promises, checked here.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "image/cd_image.h"
#include "image/cue_sheet.h"
#include "platform/in_out_error.h"

namespace {

using pcm::EInOutError;
using pcm::image::CdImage;
using pcm::image::SectorSource;

// Enough listings for any tree a small input can hold without making each run slow: folders
// that share their extent under different parents multiply without a loop.
constexpr int kMaxListings = 200;

void Require(bool promise) {
  if (!promise) std::abort();
}

void OpenFile(const CdImage& cd, const SectorSource& source, const std::string& path,
              std::uint64_t size) {
  std::uint64_t total = 0;
  for (const pcm::image::ByteRange& range : cd.FileRanges(path)) {
    Require(range.offset <= source.Size() && range.length <= source.Size() - range.offset);
    total += range.length;
  }
  Require(total == size);
}

void Walk(const CdImage& cd, const SectorSource& source, const std::string& folder, int& listings) {
  if (++listings > kMaxListings) return;
  for (const pcm::image::ImageEntry& entry : cd.List(folder)) {
    Require(!entry.name.empty() && entry.name.find('/') == std::string::npos);
    const std::string path = folder + entry.name;
    try {
      if (entry.isFolder)
        Walk(cd, source, path + "/", listings);
      else
        OpenFile(cd, source, path, entry.size);
    } catch (const EInOutError&) {
      // One damaged entry; its siblings are still read.
    }
  }
}

// The layout a cue sheet gives its data track, when the input reads as one.
std::optional<pcm::image::SectorLayout> AsCueSheet(std::string_view text) {
  try {
    const auto tracks = pcm::image::ParseCueSheet(text);
    Require(!tracks.empty());
    return pcm::image::TrackLayout(pcm::image::DataTrack(tracks));
  } catch (const EInOutError&) {
    return std::nullopt;
  }
}

void AsImage(const SectorSource& source, const pcm::image::SectorLayout& layout) {
  try {
    const CdImage cd(source, layout);
    int listings = 0;
    Walk(cd, source, "", listings);
    // The batch's walk: every file it gives opens, each folder is walked once.
    for (const std::string& path :
         cd.Files([](std::string_view) { return true; }, [](const std::string&, const auto&) {})) {
      try {
        cd.FileRanges(path);
      } catch (const EInOutError&) {
      }
    }
  } catch (const EInOutError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto cueLayout = AsCueSheet(std::string_view(reinterpret_cast<const char*>(data), size));
  const pcm::image::MemorySectorSource source({data, data + size});
  AsImage(source, pcm::image::DetectLayout(source));
  // A sheet in the image's first sectors, which no file system uses, places its data track in
  // the same bytes: tracks that start part way in.
  if (cueLayout) AsImage(source, *cueLayout);
  return 0;
}
