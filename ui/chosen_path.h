#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A file dialog answers in text, and a name that is not UTF-8 reaches it with its bad bytes
// shown as U+FFFD: the name is lost. On POSIX, where a name is any bytes, these find it again.
namespace pcm::ui {

// How the dialog shows a name's bytes, as UTF-8.
using NameDecoder = std::function<std::string(const std::string& bytes)>;

// The one of entries that decode shows as shown; nothing when none does, or several.
std::optional<std::string> EntryShownAs(const std::vector<std::string>& entries,
                                        const std::string& shown, const NameDecoder& decode);

// The bytes of the path that the dialog shows as shown ("/"-separated UTF-8). A part that kept
// its bytes (no U+FFFD in it) stays as it is, whether or not it names anything; any other is
// the one entry of its folder that decode shows as that part. Nothing when, for some part,
// none is or several are.
std::optional<std::string> PathShownAs(const std::string& shown, const NameDecoder& decode);

}  // namespace pcm::ui
