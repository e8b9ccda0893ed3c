#pragma once

#include <string>
#include <string_view>

namespace pcm::image {

// An ISO 9660 identifier as a name: without its ";1" version and the dot left when a name has
// no extension ("README." is README).
std::string IsoName(std::string_view identifier);

// A Joliet identifier (UCS-2 big-endian, surrogate pairs allowed) as UTF-8, version stripped.
std::string JolietName(std::string_view identifier);

// Throws EInOutError(kImageBadName) for a name that is empty, "." or "..", or holds a slash, a
// backslash (a separator on Windows) or a NUL: any of them would let an entry leave its folder
// once the image is read into one.
void CheckEntryName(std::string_view name);

}  // namespace pcm::image
