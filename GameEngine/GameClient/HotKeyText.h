#pragma once
// The hot key of a text: the unit after its first "&", as one 8-bit character (the unit's low byte).
// Empty when the text has no "&", when the "&" ends the text, or when the byte is 0.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"

AsciiString searchHotKey(const UnicodeString& text);
