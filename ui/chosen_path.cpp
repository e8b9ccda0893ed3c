/*
 * Recovers the bytes of a path that a file dialog gave back as text. PathShownAs goes through the
 * path one "/"-separated part at a time. A part without U+FFFD is kept as it is. For any other
 * part, the folder built so far is listed with EntriesOf, and EntryShownAs picks the single entry
 * whose decoded name equals that part.
 */
#include "chosen_path.h"

#include <filesystem>
#include <system_error>

#include "platform/fs_path.h"

namespace pcm::ui {

namespace {

// What the dialog puts where a byte could not be read: U+FFFD in UTF-8.
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The names in folder, as bytes; none when it cannot be listed.
std::vector<std::string> EntriesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // An empty prefix, for the first part of a relative path, lists the current folder. Any error
  // leaves the list empty.
  std::filesystem::directory_iterator it(PathFromUtf8(folder.empty() ? "." : folder), ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    names.push_back(Utf8FromPath(it->path().filename()));
  }
  return names;
}

}  // namespace

std::optional<std::string> EntryShownAs(const std::vector<std::string>& entries,
                                        const std::string& shown, const NameDecoder& decode) {
  std::optional<std::string> found;
  for (const std::string& entry : entries) {
    if (decode(entry) != shown) continue;
    // A second match makes the name ambiguous, so nothing is returned.
    if (found) return std::nullopt;
    found = entry;
  }
  return found;
}

std::optional<std::string> PathShownAs(const std::string& shown, const NameDecoder& decode) {
  std::string bytes;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = shown.find('/', start);
    const std::string part = shown.substr(start, end - start);
    if (part.find(kReplacement) == std::string::npos) {
      bytes += part;
    } else {
      const std::optional<std::string> entry = EntryShownAs(EntriesOf(bytes), part, decode);
      if (!entry) return std::nullopt;
      bytes += *entry;
    }
    if (end == std::string::npos) return bytes;
    bytes += '/';
    start = end + 1;
  }
}

}  // namespace pcm::ui
