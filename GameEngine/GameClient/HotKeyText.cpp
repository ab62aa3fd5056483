/*
 * Takes the first "&" it meets and looks no further, so a doubled one is no escape: "A&&B" gives
 * "&".
 */
#include "GameEngine/GameClient/HotKeyText.h"

AsciiString searchHotKey(const UnicodeString& text)
{
    const char16_t* units = text.str();
    const int32_t length = text.getLength();
    for (int32_t i = 0; i + 1 < length; ++i) {
        if (units[i] != u'&')
            continue;
        const char key[2] = {static_cast<char>(units[i + 1] & 0xFF), '\0'};
        return AsciiString(key);
    }
    return AsciiString();
}
