#pragma once
// The text forms of the old option files: the Windows-1252 code page, the "_XX" byte escape and
// the escaped UTF-16 form of player names, with their converters to and from UTF-8.

#include <string>
#include <string_view>

// Each byte as the Windows-1252 character it stands for, in UTF-8. The five bytes the code page
// leaves undefined give the code points of the same value.
std::string windows1252ToUtf8(std::string_view bytes);
// Each code point of `text` (decodeUtf8) as its Windows-1252 byte, "?" when the code page has none.
std::string utf8ToWindows1252(std::string_view text);

// "_" and the one or two characters after it (each not a hexadecimal digit counting 0) become one
// byte; other bytes are copied; a "_" at the very end is dropped.
std::string decodeByteEscapes(std::string_view text);
// decodeByteEscapes, then the bytes as UTF-16LE units (a last odd byte is a unit by itself) up to
// the first zero unit, in UTF-8; a surrogate that is not part of a pair gives U+FFFD.
std::string decodeEscapedUtf16(std::string_view text);
// The UTF-16LE bytes of `text`, each ASCII letter or digit as itself and every other byte as "_"
// and two upper-case hexadecimal digits ("_" gives "_5F_00").
std::string encodeEscapedUtf16(std::string_view text);

// The code points of `text`. A sequence cut short, a following byte that is not 10xxxxxx or any
// other lead byte gives U+FFFD for its first byte, and decoding goes on with the next byte.
// Overlong forms and surrogates are taken as they are.
std::u32string decodeUtf8(std::string_view text);
