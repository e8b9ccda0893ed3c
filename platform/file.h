#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Files as the conversion needs them. Paths are UTF-8. Every failure raises EInOutError with a
// Windows file-system code (or, for a POSIX error with no Windows match, 100000 + errno) and the
// path concerned; every file class releases its handle on every way out.
namespace pcm {

// Raises EInOutError unless path names an existing regular file, without opening it: 2 for
// nothing there, a folder, a FIFO, socket or device; 3 for a missing folder on the way; the
// code of the failure otherwise (5 for a folder that may not be entered, 206 for a name too
// long).
void RequireExistingFile(const std::string& path);

// What makes two names the same file, through any link or case folding.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const noexcept {
    return static_cast<std::size_t>(id.index * 0x9E3779B97F4A7C15ull ^ id.volume);
  }
};

// The identity of the file that path names, links followed; nothing when it names nothing.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The names of the regular files in folder (links followed) for which wanted is true, in the
// order the system lists them; wanted sees the name of every entry. Raises EInOutError when the
// folder cannot be listed.
std::vector<std::string> FileNamesIn(const std::string& folder,
                                     const std::function<bool(const std::string&)>& wanted);

// Whether folder finds its entries by a spelling of their names in another case too, as FAT,
// exFAT and Windows do; some such file systems give each spelling an identity of its own, so
// names there are only told apart case-folded. Asks the system about a name the folder lists, or
// else the folder's own name in its parent, creating nothing; where neither tells and mayCreate
// is set, about an empty file of its own, made and removed at once. Where nothing tells (an empty
// folder that takes no file), the answer is yes: a wrong yes fails names alike but for case, a
// wrong no lets one output replace another.
bool FolderFoldsCase(const std::string& folder, bool mayCreate);

// Whether two folder names reach the same folder where its names are told apart case-folded
// alone: the same identity, or on one volume the same path once links are followed and case is
// folded (a folder reached by another spelling of its own name, or by a link to one).
bool SameFolderFolded(const std::string& a, const std::string& b);

// What the conversion reads an input through: a file, or a file inside a CD image.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // The size of this very source: what a copy of it can rely on.
  virtual std::int64_t Size() const = 0;
  // Fills up to count bytes; returns fewer only at the end.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
  // Whether path names the file read, through any link; false when path names nothing.
  virtual bool IsSameFileAs(const std::string& path) const = 0;
  virtual std::optional<FileIdentity> Identity() const = 0;
  // The input as given, for messages.
  virtual const std::string& Path() const = 0;
  virtual void Close() noexcept = 0;
};

// How a file is to be read: from its start on, or at places of the reader's choice (a CD
// image, whose files lie anywhere in it).
enum class InputAccess { kSequential, kRandom };

class InputFile final : public InputSource {
 public:
  // Others may read the file meanwhile; on Windows no one may write or delete it while it is
  // open. Refuses with 2 what is not a regular file, without waiting on it (a FIFO, a device).
  explicit InputFile(const std::string& path, InputAccess access = InputAccess::kSequential);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::int64_t Size() const override;
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
  // Fills up to count bytes from offset on; fewer only at the end. For kRandom files: the
  // place Read goes on from is not kept.
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count);
  // Fills the pieces in turn with the bytes from offset on, fewer only at the end: one read of
  // the system where it has one (preadv), else one into a block of its own, copied out.
  struct ReadPiece {
    std::uint8_t* data;
    std::size_t size;
  };
  std::size_t ReadAtScattered(std::uint64_t offset, const ReadPiece* pieces, std::size_t count);

  bool IsSameFileAs(const std::string& path) const override;
  std::optional<FileIdentity> Identity() const override;

  const std::string& Path() const override { return path_; }

  void Close() noexcept override;

 private:
  std::string path_;
  std::intptr_t handle_;
  bool open_ = false;
};

// What a name given on the command line stands for. On Windows, where a program expands its
// own arguments, a last part with "*" or "?" stands for the files and folders of its folder that
// match it (WildcardMatches), sorted by name and in the form given; a pattern that matches
// nothing stands for itself, and fails as a missing file. Elsewhere the shell has expanded it:
// every name stands for itself.
std::vector<std::string> ExpandWildcards(const std::string& argument);

// True when something, even a dangling link, has that name.
bool NameIsTaken(const std::string& path);

// Makes the folder path in its existing parent; raises what making an output there would (3
// for a missing parent, 5 for one that refuses it), or kFileExists when the name is taken.
void CreateFolder(const std::string& path);

// Where the bytes of an output go: a file being made, or a stream such as standard output.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(const std::uint8_t* data, std::size_t count) = 0;
  // The file written to where it is one that an input could be; nothing otherwise.
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
};

// An output folder held open for a run, or for one conversion: a folder whose path has come to
// lead elsewhere meanwhile (a stick unmounted, its mount point left on the internal disk) is
// told, so that no output lands where the user did not send it. Where the folder cannot be
// held (it is missing, say), nothing is told: making an output there fails anyway.
class HeldFolder {
 public:
  explicit HeldFolder(std::string folder);  // ends in a separator, or empty for the current one
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Raises EInOutError with kPathNotFound (3), naming the folder, unless its path still leads
  // to the folder held: the same identity (device and inode; volume and file id).
  void RequireInPlace() const;

 private:
  std::string folder_;  // as given, for the message
  std::string asked_;   // as the system is asked: "." for the current folder
  std::intptr_t handle_;
  std::optional<FileIdentity> identity_;
};

// Whether an output may replace an earlier file of its name.
enum class ExistingOutput { kReplace, kKeep };

// Raises what constructing a ReplacingOutputFile for path would raise, and that the folder
// refuses new files (5, or 3 for a missing one), leaving nothing behind.
void CheckOutputCanBeMade(const std::string& path, ExistingOutput existing);

// Writes a temporary file, unnamed where the file system allows and else under a name of its
// own beside path, that Commit puts at path, so a failed or killed conversion never leaves a
// half-written file and never destroys an earlier one of the same name. An existing file at path
// that is write-protected is refused before anything is made (5); a replaced file's permission bits
// carry over. A link at path is replaced, never written through. With kKeep, a file of that name,
// there at the start or made meanwhile, is never replaced: the constructor or Commit raises
// kFileExists and it stays.
class ReplacingOutputFile : public OutputFile {
 public:
  explicit ReplacingOutputFile(const std::string& path,
                               ExistingOutput existing = ExistingOutput::kReplace);
  ~ReplacingOutputFile();  // removes the temporary file unless committed
  ReplacingOutputFile(const ReplacingOutputFile&) = delete;
  ReplacingOutputFile& operator=(const ReplacingOutputFile&) = delete;

  void Write(const std::uint8_t* data, std::size_t count) override;
  void Commit();

 private:
  void Discard() noexcept;

  std::string finalPath_;
  ExistingOutput existing_;
  std::string tempPath_;  // empty while the file has no name
  std::intptr_t handle_;
  bool open_ = false;
  bool committed_ = false;
};

// The process's standard output, written unbuffered and in binary; a failed write raises
// EInOutError naming "standard output".
class StandardOutput : public OutputFile {
 public:
  StandardOutput();
  void Write(const std::uint8_t* data, std::size_t count) override;
  // A regular file that standard output is redirected to.
  std::optional<FileIdentity> Identity() const override;
};

// Called once by each program at start. Where the system gives a temporary file a name while
// it is written (no unnamed files on that file system), the signals that end a program from
// outside (SIGINT, SIGTERM, SIGHUP and the like) remove it and then end the program as the
// signal would have; a file-size limit fails the write that meets
// it (223) rather than ending the program without a word. Does nothing where not needed.
void SetUpSignalsForOutputs();

// Removes from folder (ending in a separator, or empty for the current one) what runs of this
// program that are gone (killed, or the machine stopped) left there where no signal handler
// could remove it: the regular files named exactly as its temporary files are, owned by this
// user, that no live process holds locked; where the file system gives no locks, those
// unchanged for 10 minutes. Nothing else, and nothing at all where temporary files vanish with
// their process anyway. For a real run into folder, not a dry one; reports nothing.
void RemoveLeftoverTemporaryFiles(const std::string& folder) noexcept;

// For the tests alone: false makes the output go through a named temporary file, as on file
// systems that refuse unnamed ones, so that path is tested too.
void SetUnnamedTemporaryOutputs(bool allowed);
bool UnnamedTemporaryOutputs();

}  // namespace pcm
