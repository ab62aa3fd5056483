#pragma once
// Path text encodings. Narrow paths are taken as UTF-8 when the bytes are valid UTF-8, else as the
// Windows ANSI code page (Windows-1252); wide paths are UTF-16 on char16_t. On this disk file names
// are UTF-8 bytes, so every narrow path reaches the file system through pathAsUtf8().

#include <string>
#include <string_view>

namespace Os {

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// Decodes the strict UTF-8 sequence at text[i] into `codePoint`; returns its length in bytes, or 0
// when no valid sequence starts there (`i` must lie inside `text`).
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint);

// The code point of a Windows-1252 byte; the five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) give the code point of the same value.
char16_t windows1252ToUnicode(unsigned char byte);

// Appends `codePoint` (at most U+1FFFFF) as UTF-8 of one to four bytes; surrogates are not refused.
void appendUtf8(std::string& out, char32_t codePoint);

// Appends `codePoint` (at most U+10FFFF) as UTF-16: one unit, or a surrogate pair above U+FFFF.
void appendUtf16(std::u16string& out, char32_t codePoint);

// Narrow -> UTF-16: UTF-8 when valid, else one Windows-1252 character per byte.
std::u16string widenPath(std::string_view narrow);

// UTF-16 -> UTF-8, the inverse of widenPath for valid UTF-8; a lone surrogate becomes U+FFFD.
std::string narrowPath(std::u16string_view wide);

// The narrow path as UTF-8 bytes: unchanged when valid UTF-8, else decoded from Windows-1252.
std::string pathAsUtf8(std::string_view narrow);

// Windows-1252 bytes -> UTF-16, one unit per byte.
std::u16string windows1252ToUtf16(std::string_view text);
// UTF-16 -> Windows-1252; a character the code page lacks (a surrogate pair counts as one) becomes
// '?'. The inverse of windows1252ToUtf16.
std::string utf16ToWindows1252(std::u16string_view text);

} // namespace Os
