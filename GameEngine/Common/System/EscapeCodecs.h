#pragma once
// Escape codecs: text that may hold any byte written with only ASCII letters and digits (the
// user-name entries of the settings file).
//
// Escaping keeps the bytes 0-9, A-Z and a-z and writes every other byte as "_" and two upper-case
// hexadecimal digits. The escaped text has at most ESCAPED_PLACES characters: it stops before a
// byte (a UTF-16 unit: two bytes) that might not fit.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <string>

constexpr int ESCAPED_PLACES = 1023;

// The bytes kept as they are: 0-9, A-Z and a-z.
bool isKeptByEscape(unsigned char byte);
// Appends `byte` kept or as "_" and two upper-case hexadecimal digits.
void appendEscapedByte(std::string& out, unsigned char byte);
// The value of a hexadecimal digit (either case); -1 for any other character.
int hexDigitValue(char c);

// Each byte kept or escaped; stops when fewer than three of the 1,023 places remain.
AsciiString escapeAsciiString(const AsciiString& text);

// "_" and two hexadecimal digits (either case; any other character counts as 0) become one byte,
// other characters are copied; a "_" without two characters after it ends the text. At most 1,023
// bytes result; a decoded zero byte ends the text.
AsciiString unescapeAsciiString(const AsciiString& text);

// Each UTF-16 unit as its low byte, then its high byte, each escaped as above; stops at a zero
// unit or when fewer than six places remain.
AsciiString escapeUnicodeString(const UnicodeString& text);

// The same decoding into at most 2,046 bytes, read as UTF-16LE (low byte first; an odd last byte
// is dropped, a zero unit ends the text).
UnicodeString unescapeUnicodeString(const AsciiString& text);
