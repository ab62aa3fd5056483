#pragma once
// Text operations of the setup program. File names are compared as UTF-8 bytes after lower-casing the
// ASCII letters A to Z only; names that are not UTF-8 have no text form and are refused strictly.

#include <filesystem>
#include <string>

namespace orvsetup {

// Lower-cases the letters A to Z of `text` in place and returns it; every other byte, including each
// byte of a non-ASCII character, stays as it is.
std::string& toLower(std::string& text);

// The path's bytes as UTF-8 text. A path that is not strict UTF-8 throws std::range_error whose text
// shows the offending bytes as \xNN. Every path the setup program prints or puts in a message goes
// through here.
std::string toUtf8(const std::filesystem::path& path);

// The last component of the path as UTF-8 (toUtf8), letter case unchanged.
std::string fileNameUtf8(const std::filesystem::path& path);

// The part of `path` below `folder`, from the texts alone: element by element, case-sensitive, with
// '\' and '/' both separating elements and runs of them counting as one. The long-path prefix "\\?\"
// before a drive letter is dropped from either side first, so such a path matches its plain form.
// The result is the rest of `path` as written; empty when `path` is not below `folder` (or is it).
std::filesystem::path relativeToFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace orvsetup
