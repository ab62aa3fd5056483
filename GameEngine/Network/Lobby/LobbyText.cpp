/*
 * Converts lobby text between the wire's UTF-8 and the UTF-16 units of UnicodeString, and keeps
 * the setup text's separators out of player names. The functions hold no state. Received names and
 * mod lists both pass through unicodeFromUtf8, so its length cut and its dropping of control
 * characters apply to them too.
 */
#include "GameEngine/Network/Lobby/LobbyText.h"

#include "GameEngine/FileSystem/Mods.h"
#include "Platform/Os/PathEncoding.h"

namespace {

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool isSetupSeparator(char16_t unit)
{
    return unit == u',' || unit == u':' || unit == u';';
}

} // namespace

std::string utf8FromUnicode(const UnicodeString& text)
{
    std::string out;
    const int length = text.getLength();
    for (int i = 0; i < length; ++i) {
        const char16_t unit = text.getCharAt(i);
        if (isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(text.getCharAt(i + 1))) {
            const char16_t low = text.getCharAt(++i);
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            Os::appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            out.push_back('?');
        } else {
            Os::appendUtf8(out, unit);
        }
    }
    return out;
}

UnicodeString unicodeFromUtf8(std::string_view bytes)
{
    // The cut counts bytes and may split a character; the torn bytes then decode as "?".
    bytes = bytes.substr(0, MAX_RECEIVED_TEXT_BYTES);
    std::u16string units;
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t codePoint = 0;
        const std::size_t length = Os::decodeUtf8(bytes, i, codePoint);
        if (length == 0) {
            units.push_back(u'?');
            // Advancing one byte after a failure guarantees progress and lets the next valid
            // character be found.
            ++i;
            continue;
        }
        i += length;
        if (codePoint < 32 || codePoint == 127)
            continue;
        Os::appendUtf16(units, codePoint);
    }
    return UnicodeString(units.c_str(), static_cast<int>(units.size()));
}

UnicodeString playerNameFromUtf8(std::string_view bytes)
{
    UnicodeString name = unicodeFromUtf8(bytes);
    name.trim();
    // Trimming comes first, so leading blanks do not use up the twelve places.
    while (name.getLength() > MAX_PLAYER_NAME_CHARACTERS)
        name.removeLastChar();
    return name;
}

UnicodeString cleanPlayerName(const UnicodeString& name)
{
    std::u16string units(name.str(), static_cast<std::size_t>(name.getLength()));
    // One unit replaces one unit, so the name's length is unchanged.
    for (char16_t& unit : units)
        if (isSetupSeparator(unit))
            unit = u'_';
    return UnicodeString(units.c_str(), static_cast<int>(units.size()));
}

bool isCleanPlayerName(const UnicodeString& name)
{
    for (int i = 0; i < name.getLength(); ++i)
        if (isSetupSeparator(name.getCharAt(i)))
            return false;
    return true;
}

UnicodeString modListDisplayText(const AsciiString& list, const UnicodeString& none)
{
    const AsciiString shown =
        formatModListForDisplay(std::string_view(list.str(), static_cast<std::size_t>(list.getLength())));
    if (shown.isEmpty())
        return none;
    return unicodeFromUtf8(std::string_view(shown.str(), static_cast<std::size_t>(shown.getLength())));
}
