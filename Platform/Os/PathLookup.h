#pragma once
// Case-insensitive resolution of Windows-style paths on the case-sensitive disk. Game data names
// its files without regard to case ("Data\INI\GameData.ini" may lie on disk as data/ini/gamedata.INI);
// each path component is matched ignoring ASCII case. Choice among names that differ only in case:
// the exact spelling first, then the other spellings in byte order; a component that leads nowhere
// makes the lookup try the next spelling, so the result does not depend on directory order.

#include <optional>
#include <string>
#include <string_view>

namespace Os {

// The disk path of the existing entry `gamePath` names below `rootFolder` (a disk path, used as
// is), or none. `gamePath` is relative, with '\' or '/' separators, in UTF-8 or Windows-1252.
// A rooted path, a drive letter or a ".." component gives none: data paths never leave the root.
std::optional<std::string> resolvePathIgnoringCase(std::string_view rootFolder, std::string_view gamePath);

// Any engine path made usable on the disk: decoded to UTF-8, the long-path prefix dropped, '/' as
// separator, and each existing component spelled as on disk; the part from the first component
// that does not exist (a file about to be created) is kept as written.
std::string diskPath(std::string_view path);

} // namespace Os
