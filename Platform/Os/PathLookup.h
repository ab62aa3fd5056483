#pragma once
// Case-insensitive resolution of Windows-style paths on the case-sensitive disk. Game data names
// its files without regard to case ("Data\INI\GameData.ini" may lie on disk as data/ini/gamedata.INI);
// each path component is matched ignoring ASCII case. Choice among names that differ only in case:
// the exact spelling first, then the other spellings in byte order; a component that leads nowhere
// makes the lookup try the next spelling, so the result does not depend on directory order.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Os {

// The disk path of the existing entry `gamePath` names below `rootFolder` (a disk path, used as
// is), or none. `gamePath` is relative, with '\' or '/' separators, in UTF-8 or Windows-1252.
// A rooted path, a drive letter or a ".." component gives none: data paths never leave the root.
std::optional<std::string> resolvePathIgnoringCase(std::string_view rootFolder, std::string_view gamePath);

// Where a lookup takes the names of a folder from: the entries of `folder` (a disk path; empty: the
// working folder) whose names equal `name` ignoring ASCII case, in any order; none when the folder
// cannot be listed. resolvePathIgnoringCase lists the disk each time; a cache supplies kept listings.
using FolderSpellings = std::function<std::vector<std::string>(const std::string& folder, std::string_view name)>;

// resolvePathIgnoringCase with the folder contents taken from `spellingsIn`: the same rules, the same
// order of spellings and so the same result for the same listings.
std::optional<std::string> resolvePathIgnoringCase(std::string_view rootFolder, std::string_view gamePath,
                                                   const FolderSpellings& spellingsIn);

// Where a file named by `relativePath` below `rootFolder` (a disk path, used as is) is to be written:
// each component that exists is spelled as on disk, ignoring ASCII case (the exact spelling first,
// then byte order; a folder preferred while more components follow), and the rest is kept as written,
// byte for byte; '/' joins them. A rooted path, a drive letter or a ".." component gives none.
std::optional<std::string> resolvePathForWriting(std::string_view rootFolder, std::string_view relativePath);

// Any engine path made usable on the disk: decoded to UTF-8, the long-path prefix dropped, '/' as
// separator, and each existing component spelled as on disk; the part from the first component
// that does not exist (a file about to be created) is kept as written.
std::string diskPath(std::string_view path);

} // namespace Os
