#pragma once
// Y3DGameWindow: the device's window (pool "Y3DGameWindow"). It keeps a 2D text sentence of its
// text and draws its border from twelve mapped images ("BorderCornerUL" ... "BorderBottomShort"),
// looked up once by the device manager.
//
// Y3DGameWinDefaultDraw is the draw callback of every window that names no other: the window's
// image, or its fill and outline, then its video frame.
//
// Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2DSentence.h"

#include <cstdint>

class Y3DGameWindow final : public GameWindow {
    MEMORY_POOL_GLUE_WITH_NAME(Y3DGameWindow, "Y3DGameWindow")

public:
    Y3DGameWindow();
    ~Y3DGameWindow() override;

    // By the first style bit that names a border: push button, radio button, static text,
    // progress bar, user window and tab control around the window; list box around the list and
    // its scroll bar; text entry right of its text; check box and sliders none.
    void drawBorder() override;
    // GameWindow::setText, then the sentence is built again from the window's text.
    int32_t setText(const UnicodeString& text) override;
    // GameWindow::setFont, then the sentence takes the font's glyphs.
    void setFont(GameFont* font) override;

    // The text's drawn position and colour, kept by the gadgets' text drawing.
    int64_t textPosition() const { return m_textPos; }
    void setTextPosition(int64_t position) { m_textPos = position; }
    Color textColor() const { return m_currTextColor; }
    void setTextColor(Color colour) { m_currTextColor = colour; }
    bool textChanged() const { return m_textChanged; }
    const Render2DSentenceClass& textRenderer() const { return m_textRenderer; }

private:
    // The twelve border pieces around (x, y, w, h).
    void blitBorderRect(int32_t x, int32_t y, int32_t width, int32_t height);

    Render2DSentenceClass m_textRenderer;
    int64_t m_textPos = 0;
    Color m_currTextColor = WIN_COLOR_UNDEFINED;
    bool m_textChanged = false;
};

void Y3DGameWinDefaultDraw(GameWindow* window, WinInstanceData* instance);
// Draws nothing (a window that only takes input).
void Y3DNoDraw(GameWindow* window, WinInstanceData* instance);
// Draws the shell's current menu scheme while the shell is shown (nothing without a shell); the
// window's own looks are not drawn.
void Y3DShellMenuSchemeDraw(GameWindow* window, WinInstanceData* instance);
// The scrolling credits (the credits manager's draw; nothing without one).
void Y3DCreditsMenuDraw(GameWindow* window, WinInstanceData* instance);
