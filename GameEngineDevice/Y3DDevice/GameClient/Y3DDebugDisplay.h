#pragma once
// Y3DDebugDisplay: the device's debug text panel. Each piece of text goes through one display
// string in the panel's font: column × the font width across, line × 13 + 13 down, white with a
// black copy one pixel right and below. Without a font or a display string nothing is drawn.
//
// Main thread only.

#include "GameEngine/GameClient/DebugDisplay.h"

class DisplayString;
class GameFont;

class Y3DDebugDisplay : public DebugDisplay {
public:
    static constexpr int32_t LINE_HEIGHT = 13;
    static constexpr int32_t TOP = 13;
    static constexpr uint32_t TEXT_COLOUR = 0xFFFFFFFFu;
    static constexpr uint32_t DROP_COLOUR = 0xFF000000u;

    // `string`: the display string the text goes through (not owned; null: nothing is drawn).
    explicit Y3DDebugDisplay(DisplayString* string = nullptr) : m_string(string) {}

    void setDisplayString(DisplayString* string) { m_string = string; }
    // The font (not owned) and its character width in pixels.
    void setFont(GameFont* font, int32_t characterWidth);
    GameFont* font() const { return m_font; }

protected:
    void drawText(int32_t column, int32_t line, std::string_view text) override;

private:
    DisplayString* m_string = nullptr;
    GameFont* m_font = nullptr;
    int32_t m_characterWidth = 0;
};
