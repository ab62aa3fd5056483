/*
 * Maps the tokens of the in-game interface's INI block onto the bytes of an InGameUIData, and lets
 * the language data override its fonts. Each row of the static table pairs a token with a parser
 * and an offset from the start of the record, so reading the block fills a record without any code
 * per field. The caption delay is the exception: its parser ignores the record and writes to
 * TheGlobalLanguageData. applyLanguageFonts is a separate pass that must come after the block is
 * read, because fonts parsed later would overwrite the language's choice.
 */
#include "GameEngine/GameClient/InGameUIData.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GlobalLanguage.h"

#include <cstddef>

namespace {

// "MilitaryCaptionDelayMS" belongs to the language data: the row writes there, not into the record.
void parseCaptionDelay(INI& ini, void*, void*, const void*)
{
    // The value goes through a local so that it is parsed even when there is no language data; the
    // delay is then dropped. The language data must therefore exist before this row is read for
    // the setting to take effect.
    int32_t delay = 0;
    INI::parseInt(ini, nullptr, &delay, nullptr);
    if (TheGlobalLanguageData != nullptr)
        TheGlobalLanguageData->militaryCaptionDelayMS = delay;
}

// offsetof gives an unsigned size_t; the narrowing to int32_t is done here once for the plain and
// font rows.
constexpr int32_t fieldOffset(std::size_t offset)
{
    return static_cast<int32_t>(offset);
}

// A std::array keeps its elements contiguous, so an element's offset is the array's offset plus
// index times element size: type 4 lies four RadiusDecalTemplate sizes past the first. The index
// is not checked here; it has to stay below RADIUS_CURSOR_COUNT, or the row would point past the
// array.
constexpr int32_t cursorOffset(int32_t type)
{
    return static_cast<int32_t>(offsetof(InGameUIData, radiusCursorTemplates) +
                                static_cast<std::size_t>(type) * sizeof(RadiusDecalTemplate));
}

// Expands to three rows for one font, each offset being the font's place in the record plus the
// member's place in the font. With "DrawableCaption" the tokens are DrawableCaptionFont,
// DrawableCaptionPointSize and DrawableCaptionBold. The prefix must be a string literal, since it
// is joined to the suffix by literal concatenation. The last row has no trailing comma; the place
// of use supplies it.
#define FONT_ROWS(prefix, member)                                                          \
    {prefix "Font", INI::parseQuotedString, nullptr,                                       \
     fieldOffset(offsetof(InGameUIData, member) + offsetof(InGameUIFont, name))},          \
        {prefix "PointSize", INI::parseInt, nullptr,                                       \
         fieldOffset(offsetof(InGameUIData, member) + offsetof(InGameUIFont, pointSize))}, \
    {                                                                                      \
        prefix "Bold", INI::parseBool, nullptr,                                            \
            fieldOffset(offsetof(InGameUIData, member) + offsetof(InGameUIFont, bold))     \
    }

// The offset covers a whole array element rather than one value, so the template's own parser
// fills it. The number passed is the cursor's index in radiusCursorTemplates.
#define CURSOR_ROW(token, type)                                                           \
    {                                                                                     \
        token, RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr, cursorOffset(type) \
    }

} // namespace

// The parser in a row has to match the type and unit of its member, as the offset carries neither.
// Flash durations and the floating text time-out are turned from milliseconds into frames (1000
// becomes 30), while MessageDelayMS uses parseInt and stays in milliseconds. The per-second rates
// become per-frame ones, so 30 per second is stored as 1. MilitaryCaptionColor needs the Alt
// parser because its member is an RGBAColorInt, not a packed Color.
const FieldParse* InGameUIData::getFieldParse()
{
    static const FieldParse table[] = {
        {"MaxSelectionSize", INI::parseInt, nullptr, fieldOffset(offsetof(InGameUIData, maxSelectionSize))},
        {"MessageColor1", INI::parseColorInt, nullptr, fieldOffset(offsetof(InGameUIData, messageColor1))},
        {"MessageColor2", INI::parseColorInt, nullptr, fieldOffset(offsetof(InGameUIData, messageColor2))},
        {"MessagePosition", INI::parseIntCoord2D, nullptr, fieldOffset(offsetof(InGameUIData, messagePosition))},
        {"MessageFont", INI::parseQuotedString, nullptr,
         fieldOffset(offsetof(InGameUIData, messageFont) + offsetof(InGameUIFont, name))},
        {"MessagePointSize", INI::parseInt, nullptr,
         fieldOffset(offsetof(InGameUIData, messageFont) + offsetof(InGameUIFont, pointSize))},
        {"MessageBold", INI::parseBool, nullptr,
         fieldOffset(offsetof(InGameUIData, messageFont) + offsetof(InGameUIFont, bold))},
        {"MessageDelayMS", INI::parseInt, nullptr, fieldOffset(offsetof(InGameUIData, messageDelayMS))},
        {"MilitaryCaptionColor", INI::parseColorIntAlt, nullptr,
         fieldOffset(offsetof(InGameUIData, militaryCaptionColor))},
        // Two rows of one token and target: the first one read wins the lookup, as written.
        {"MilitaryCaptionPosition", INI::parseIntCoord2D, nullptr,
         fieldOffset(offsetof(InGameUIData, militaryCaptionPosition))},
        {"MilitaryCaptionPosition", INI::parseIntCoord2D, nullptr,
         fieldOffset(offsetof(InGameUIData, militaryCaptionPosition))},
        FONT_ROWS("MilitaryCaptionTitle", militaryCaptionTitleFont),
        FONT_ROWS("MilitaryCaption", militaryCaptionFont),
        {"MilitaryCaptionRandomizeTyping", INI::parseBool, nullptr,
         fieldOffset(offsetof(InGameUIData, militaryCaptionRandomizeTyping))},
        {"MilitaryCaptionSpeed", INI::parseInt, nullptr, fieldOffset(offsetof(InGameUIData, militaryCaptionSpeed))},
        {"MilitaryCaptionDelayMS", parseCaptionDelay, nullptr, 0},
        {"SuperweaponCountdownPosition", INI::parseCoord2D, nullptr,
         fieldOffset(offsetof(InGameUIData, superweaponCountdownPosition))},
        {"SuperweaponCountdownFlashDuration", INI::parseMillisecondsToFramesReal, nullptr,
         fieldOffset(offsetof(InGameUIData, superweaponCountdownFlashDuration))},
        {"SuperweaponCountdownFlashColor", INI::parseColorInt, nullptr,
         fieldOffset(offsetof(InGameUIData, superweaponCountdownFlashColor))},
        FONT_ROWS("SuperweaponCountdownNormal", superweaponCountdownNormalFont),
        FONT_ROWS("SuperweaponCountdownReady", superweaponCountdownReadyFont),
        {"NamedTimerCountdownPosition", INI::parseCoord2D, nullptr,
         fieldOffset(offsetof(InGameUIData, namedTimerCountdownPosition))},
        {"NamedTimerCountdownFlashDuration", INI::parseMillisecondsToFramesReal, nullptr,
         fieldOffset(offsetof(InGameUIData, namedTimerCountdownFlashDuration))},
        {"NamedTimerCountdownFlashColor", INI::parseColorInt, nullptr,
         fieldOffset(offsetof(InGameUIData, namedTimerCountdownFlashColor))},
        FONT_ROWS("NamedTimerCountdownNormal", namedTimerCountdownNormalFont),
        {"NamedTimerCountdownNormalColor", INI::parseColorInt, nullptr,
         fieldOffset(offsetof(InGameUIData, namedTimerCountdownNormalColor))},
        FONT_ROWS("NamedTimerCountdownReady", namedTimerCountdownReadyFont),
        {"NamedTimerCountdownReadyColor", INI::parseColorInt, nullptr,
         fieldOffset(offsetof(InGameUIData, namedTimerCountdownReadyColor))},
        {"FloatingTextTimeOut", INI::parseMillisecondsToFrames, nullptr,
         fieldOffset(offsetof(InGameUIData, floatingTextTimeOut))},
        {"FloatingTextMoveUpSpeed", INI::parsePerSecond, nullptr,
         fieldOffset(offsetof(InGameUIData, floatingTextMoveUpSpeed))},
        {"FloatingTextVanishRate", INI::parsePerSecond, nullptr,
         fieldOffset(offsetof(InGameUIData, floatingTextVanishRate))},
        {"PopupMessageColor", INI::parseColorInt, nullptr, fieldOffset(offsetof(InGameUIData, popupMessageColor))},
        FONT_ROWS("DrawableCaption", drawableCaptionFont),
        {"DrawableCaptionColor", INI::parseColorInt, nullptr,
         fieldOffset(offsetof(InGameUIData, drawableCaptionColor))},
        {"DrawRMBScrollAnchor", INI::parseBool, nullptr, fieldOffset(offsetof(InGameUIData, drawScrollAnchor))},
        {"MoveRMBScrollAnchor", INI::parseBool, nullptr, fieldOffset(offsetof(InGameUIData, moveScrollAnchor))},
        CURSOR_ROW("AttackDamageAreaRadiusCursor", 1),
        CURSOR_ROW("AttackScatterAreaRadiusCursor", 2),
        CURSOR_ROW("AttackContinueAreaRadiusCursor", 3),
        CURSOR_ROW("GuardAreaRadiusCursor", 4),
        CURSOR_ROW("EmergencyRepairRadiusCursor", 5),
        CURSOR_ROW("FriendlySpecialPowerRadiusCursor", 6),
        CURSOR_ROW("OffensiveSpecialPowerRadiusCursor", 7),
        CURSOR_ROW("SuperweaponScatterAreaRadiusCursor", 8),
        CURSOR_ROW("ParticleCannonRadiusCursor", 9),
        CURSOR_ROW("A10StrikeRadiusCursor", 10),
        CURSOR_ROW("CarpetBombRadiusCursor", 11),
        CURSOR_ROW("DaisyCutterRadiusCursor", 12),
        CURSOR_ROW("ParadropRadiusCursor", 13),
        CURSOR_ROW("SpySatelliteRadiusCursor", 14),
        CURSOR_ROW("SpectreGunshipRadiusCursor", 15),
        CURSOR_ROW("HelixNapalmBombRadiusCursor", 16),
        CURSOR_ROW("NuclearMissileRadiusCursor", 17),
        CURSOR_ROW("EMPPulseRadiusCursor", 18),
        CURSOR_ROW("ArtilleryRadiusCursor", 19),
        CURSOR_ROW("NapalmStrikeRadiusCursor", 20),
        CURSOR_ROW("ClusterMinesRadiusCursor", 21),
        CURSOR_ROW("ScudStormRadiusCursor", 22),
        CURSOR_ROW("AnthraxBombRadiusCursor", 23),
        CURSOR_ROW("AmbushRadiusCursor", 24),
        CURSOR_ROW("RadarRadiusCursor", 25),
        CURSOR_ROW("SpyDroneRadiusCursor", 26),
        CURSOR_ROW("FrenzyRadiusCursor", 27),
        CURSOR_ROW("ClearMinesRadiusCursor", 28),
        CURSOR_ROW("AmbulanceRadiusCursor", 29),
        {nullptr, nullptr, nullptr, 0},
    };
    // Seven fonts give 21 rows, which with 29 single rows and 29 cursors make 79; the null row
    // brings the array to 80. Adding or removing a row without changing FIELD_ROW_COUNT stops the
    // build. A wrong offset or cursor index is not caught here.
    static_assert(sizeof(table) / sizeof(table[0]) == FIELD_ROW_COUNT + 1);
    // The returned pointer carries no length, so the row with the null token is what marks the
    // end.
    return table;
}

void InGameUIData::applyLanguageFont(InGameUIFont& font, const FontDesc& language)
{
    // An empty name means the language sets no font here: its size and boldness are ignored too,
    // and the font keeps its INI or default values.
    if (language.name.isEmpty())
        return;
    // All three values are taken together, so a font never mixes the language's face with the
    // INI's size.
    font.name = language.name;
    font.pointSize = language.size;
    font.bold = language.bold;
}

void InGameUIData::applyLanguageFonts()
{
    const GlobalLanguage* language = TheGlobalLanguageData;
    // Without language data the record keeps the fonts it has.
    if (language == nullptr)
        return;
    // These calls cover every InGameUIFont of the record; a new font member needs a call here as
    // well as its rows in the table. Repeating the pass with the same language data changes
    // nothing.
    applyLanguageFont(messageFont, language->messageFont);
    applyLanguageFont(militaryCaptionTitleFont, language->militaryCaptionTitleFont);
    applyLanguageFont(militaryCaptionFont, language->militaryCaptionFont);
    applyLanguageFont(superweaponCountdownNormalFont, language->superweaponCountdownNormalFont);
    applyLanguageFont(superweaponCountdownReadyFont, language->superweaponCountdownReadyFont);
    applyLanguageFont(namedTimerCountdownNormalFont, language->namedTimerCountdownNormalFont);
    applyLanguageFont(namedTimerCountdownReadyFont, language->namedTimerCountdownReadyFont);
    applyLanguageFont(drawableCaptionFont, language->drawableCaptionFont);
}
