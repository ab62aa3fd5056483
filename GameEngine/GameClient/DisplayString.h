#pragma once
// DisplayString: a piece of player-visible text with a font, word wrap and a clip region, which the
// device measures and draws. Made and taken back by TheDisplayStringManager (newDisplayString,
// freeDisplayString); the font is the library's and not owned. Pooled (pool "DisplayString"; the
// device's strings have pools of their own).
//
// Main thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

class DisplayStringManager;
class GameFont;

class DisplayString : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(DisplayString, "DisplayString")

public:
    DisplayString() = default;
    ~DisplayString() override;

    // Stores the text and calls notifyTextChanged when it differs from the current one.
    virtual void setText(const UnicodeString& text);
    virtual const UnicodeString& getText() const { return m_textString; }
    // UTF-16 units.
    virtual int32_t getTextLength() const { return m_textString.getLength(); }
    // The text, wrap or hot-key setting changed; the device measures again and rebuilds at the
    // next draw.
    virtual void notifyTextChanged() {}
    // Clears text and font.
    virtual void reset();

    virtual void setFont(GameFont* font) { m_font = font; }
    virtual GameFont* getFont() const { return m_font; }
    // Wrap width in pixels (0: no wrapping).
    virtual void setWordWrap(int32_t width) { (void)width; }
    virtual void setWordWrapCentered(bool on) { (void)on; }

    // Draws with its top left at (x, y) in `colour`, with a copy in `dropColour` offset by
    // (dropX, dropY) below it. Colours are 0xAARRGGBB.
    virtual void draw(int32_t x, int32_t y, Color colour, Color dropColour, int32_t dropX, int32_t dropY)
    {
        (void)x, (void)y, (void)colour, (void)dropColour, (void)dropX, (void)dropY;
    }
    // The drop copy offset by (1, 1).
    virtual void draw(int32_t x, int32_t y, Color colour, Color dropColour) { draw(x, y, colour, dropColour, 1, 1); }
    // Measured width and height in pixels; either output may be null.
    virtual void getSize(int32_t* width, int32_t* height) const;
    // Width in pixels of the first `count` characters (-1: all); line feeds count as characters
    // without width.
    virtual int32_t getWidth(int32_t count = -1) const
    {
        (void)count;
        return 0;
    }
    // Hot-key processing of the letter after the first "&", drawn in `colour`.
    virtual void setUseHotKey(bool on, Color colour) { (void)on, (void)colour; }
    // Clip rectangle in pixels (lo: left, top; hi: right, bottom).
    virtual void setClipRegion(const IRegion2D& region) { (void)region; }

    virtual void removeLastChar();
    virtual void appendChar(char16_t character);

    // The manager's list (maintained by the manager only).
    DisplayString* next() const { return m_next; }
    DisplayString* prev() const { return m_prev; }

private:
    friend class DisplayStringManager;

    UnicodeString m_textString;
    GameFont* m_font = nullptr;
    DisplayString* m_next = nullptr;
    DisplayString* m_prev = nullptr;
};
