#pragma once
// Windows path rules as plain text functions. The engine spells paths the Windows way
// ("Data\INI\GameData.ini"); these functions take both '\' and '/' as separators and never touch the
// disk. Drive letters ("C:"), UNC roots ("\\server\share") and the long-path prefix ("\\?\") are
// recognised as text only.

#include <string>
#include <string_view>

namespace Os {

constexpr bool isPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

// ASCII-only case folding: the rules for file names of the game data.
constexpr char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Every separator replaced by '\' (Windows form) or '/' (disk form).
std::string withBackslashes(std::string_view path);
std::string withForwardSlashes(std::string_view path);

// "C:" or "c:" at the start.
bool hasDriveLetter(std::string_view path);

// "\\?\C:\x" -> "C:\x", "\\?\UNC\server\share" -> "\\server\share"; other text unchanged.
std::string withoutLongPathPrefix(std::string_view path);

// Rooted: a drive with a separator ("C:\"), a UNC root ("\\server"), a leading separator ("\x")
// or the long-path prefix. "C:x" (drive-relative) is not rooted.
bool isRootedPath(std::string_view path);

// `base` and `relative` joined by one '\'. A rooted `relative` or one with a drive letter replaces
// `base`; an empty side gives the other.
std::string joinPath(std::string_view base, std::string_view relative);

// The text after the last separator (or after "C:"); "" for a path ending in a separator.
std::string_view fileNameOf(std::string_view path);

// The extension of the file name without its dot ("ini" for "a.b.ini"); "" when the name has no dot.
std::string_view extensionOf(std::string_view path);

// The path without the file name's extension and dot.
std::string_view withoutExtension(std::string_view path);

// The folder holding the last component, without a trailing separator except at a root
// ("Data\INI\a.ini" -> "Data\INI", "C:\a" -> "C:\", "a" -> "", "\\a" -> "\"). Trailing separators
// of `path` are ignored ("Data\INI\" -> "Data").
std::string_view parentFolderOf(std::string_view path);

// Wildcard match as the folder listing does it: '*' any run, '?' one character, ASCII case ignored;
// "*.*" and "*" match every name, with or without a dot.
bool matchesWildcard(std::string_view name, std::string_view pattern);

} // namespace Os
