#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Files as the conversion needs them. Paths are UTF-8. Every failure raises EInOutError with a
// Windows file-system code; both classes release their handle on every path out.
namespace pcm {

// True when path names an existing regular file (a folder does not count).
bool FileExists(const std::string& path);

class InputFile {
 public:
  enum class Sharing { AllowReaders, Exclusive };

  InputFile(const std::string& path, Sharing sharing);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::int64_t Size() const;

  // Fills up to count bytes; returns fewer only at the end of the file.
  std::size_t Read(std::uint8_t* buffer, std::size_t count);

  // Whether path names this very file, through any link; false when path names nothing.
  bool IsSameFileAs(const std::string& path) const;

  void Close() noexcept;

 private:
  std::intptr_t handle_;
  bool open_ = false;
};

// Writes to a temporary file beside path and moves it over path only on Commit, so a failed
// write never leaves a half-written file and never destroys an earlier one of the same name.
class ReplacingOutputFile {
 public:
  explicit ReplacingOutputFile(const std::string& path);
  ~ReplacingOutputFile();  // removes the temporary file unless committed
  ReplacingOutputFile(const ReplacingOutputFile&) = delete;
  ReplacingOutputFile& operator=(const ReplacingOutputFile&) = delete;

  void Write(const std::uint8_t* data, std::size_t count);
  void Commit();

  const std::string& TempPath() const { return temp_path_; }

 private:
  void Discard() noexcept;

  std::string final_path_;
  std::string temp_path_;
  std::intptr_t handle_;
  bool open_ = false;
  bool committed_ = false;
};

// The name of the attempt-th candidate temporary file for path: in the same folder, so that
// the final move never crosses file systems, and short, so that it fits wherever path does.
std::string TempPathFor(const std::string& path, unsigned attempt);

}  // namespace pcm
