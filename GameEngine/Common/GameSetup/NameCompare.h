#pragma once
// How player and game names compare where letter case does not count: unit by unit, the letters A-Z
// read as a-z.

#include "GameEngine/Common/System/UnicodeString.h"

// Negative, zero or positive like UnicodeString::compare.
int compareNamesNoCase(const UnicodeString& a, const UnicodeString& b);
