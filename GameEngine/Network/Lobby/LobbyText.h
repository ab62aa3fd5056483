#pragma once
// Text conversions of lobby messages: texts travel as UTF-8 bytes, the lobby holds UnicodeStrings.
//
// Received bytes are outside data: every conversion reads at most MAX_RECEIVED_TEXT_BYTES of them
// and never fails; what cannot be decoded becomes "?".

#include "GameEngine/Common/System/UnicodeString.h"

#include <cstddef>
#include <string>
#include <string_view>

// The longest text field of a lobby message is 400 bytes; received texts are cut here before
// conversion, so no peer makes a conversion walk more than this.
inline constexpr std::size_t MAX_RECEIVED_TEXT_BYTES = 1024;
// Player names are at most this many characters.
inline constexpr int MAX_PLAYER_NAME_CHARACTERS = 12;

// A surrogate pair becomes one four-byte sequence; an unpaired surrogate becomes "?".
std::string utf8FromUnicode(const UnicodeString& text);
// An invalid lead byte, a missing or invalid continuation byte, an overlong form, a surrogate code
// point or a value above U+10FFFF gives one "?" and resumes at the next byte; code points below 32
// and 127 are dropped; code points above U+FFFF become surrogate pairs.
UnicodeString unicodeFromUtf8(std::string_view bytes);
// unicodeFromUtf8, white space trimmed at both ends, then cut to MAX_PLAYER_NAME_CHARACTERS.
UnicodeString playerNameFromUtf8(std::string_view bytes);

// The setup text separates its fields with ',' ':' and ';': a player name that holds one would
// break every member's reading of the setup. The lobby replaces each by '_' in its own name.
UnicodeString cleanPlayerName(const UnicodeString& name);
// A mods list ("name;name") as players read it: the file system's display form (names with
// versions, a long list cut with the number left out), or `none` for none. The names are text,
// never a format.
UnicodeString modListDisplayText(const AsciiString& list, const UnicodeString& none);
// Whether a name is free of the setup text's separators (hosts refuse other names at seating).
bool isCleanPlayerName(const UnicodeString& name);
