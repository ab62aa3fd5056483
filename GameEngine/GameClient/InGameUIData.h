#pragma once
// InGameUIData: what "Data\INI\InGameUI.ini" says of the in-game interface (its one "InGameUI"
// block): the message lines, the military caption, the superweapon and named timers, floating text,
// the popup, the drawables' captions, the scroll anchor and the 29 radius cursors. Colours are
// 0xAARRGGBB; times given in milliseconds are logic frames (30 a second).
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"

#include <array>
#include <cstdint>

struct FontDesc;

// One font of the interface: name, point size (before the language's scaling) and boldness.
struct InGameUIFont {
    AsciiString name{"Arial"};
    int32_t pointSize = 10;
    bool bold = false;
};

struct InGameUIData {
    static constexpr int32_t RADIUS_CURSOR_COUNT = 30; // index 0 (none) has no row
    // Rows of the field table: 50 plain rows (MilitaryCaptionPosition twice) and 29 radius cursors.
    static constexpr int32_t FIELD_ROW_COUNT = 79;

    int32_t maxSelectionSize = -1;
    Color messageColor1 = 0xFFFFFFFFu;
    Color messageColor2 = 0xFFB4B4B4u;
    ICoord2D messagePosition{10, 10};
    InGameUIFont messageFont;
    int32_t messageDelayMS = 5000;
    RGBAColorInt militaryCaptionColor{200, 200, 30, 255};
    ICoord2D militaryCaptionPosition{10, 380};
    InGameUIFont militaryCaptionTitleFont{AsciiString("Courier"), 12, true};
    InGameUIFont militaryCaptionFont{AsciiString("Courier"), 12, false};
    bool militaryCaptionRandomizeTyping = false; // read, not used
    int32_t militaryCaptionSpeed = 1;            // frames per letter
    Coord2D superweaponCountdownPosition{0.7f, 0.7f};
    float superweaponCountdownFlashDuration = 1.0f; // frames
    Color superweaponCountdownFlashColor = 0xFFFFFFFFu;
    InGameUIFont superweaponCountdownNormalFont;
    InGameUIFont superweaponCountdownReadyFont;
    Coord2D namedTimerCountdownPosition{0.05f, 0.7f};
    float namedTimerCountdownFlashDuration = 1.0f; // frames
    Color namedTimerCountdownFlashColor = 0xFF00FFFFu;
    InGameUIFont namedTimerCountdownNormalFont;
    Color namedTimerCountdownNormalColor = 0xFFFFFF00u;
    InGameUIFont namedTimerCountdownReadyFont;
    Color namedTimerCountdownReadyColor = 0xFFFF00FFu; // read, not used when drawing
    uint32_t floatingTextTimeOut = 10;                 // frames
    float floatingTextMoveUpSpeed = 1.0f;              // per frame
    float floatingTextVanishRate = 0.1f;               // alpha per frame
    Color popupMessageColor = 0xFFFFFFFFu;
    InGameUIFont drawableCaptionFont;
    Color drawableCaptionColor = 0xFFFFFFFFu;
    bool drawScrollAnchor = false;
    bool moveScrollAnchor = false;
    std::array<RadiusDecalTemplate, RADIUS_CURSOR_COUNT> radiusCursorTemplates{};

    // The 79 rows over an InGameUIData, then the null row; the same table at every call.
    static const FieldParse* getFieldParse();

    // The language's font replaces `font` (name, size and boldness together) when its name is not
    // empty.
    static void applyLanguageFont(InGameUIFont& font, const FontDesc& language);
    // The eight fonts the language data may replace.
    void applyLanguageFonts();
};
