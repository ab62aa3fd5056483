/*
 * Draws shell menu windows straight onto TheDisplay from each window's box, images, text and
 * state. The two main menu frames differ only in their column fractions and share one function,
 * which also moves a single run-wide pulse along the box's edges. Callbacks that use TheDisplay
 * test it and their pointers first, because the helpers do not. Clip regions and fonts are state
 * on other objects, so the order of setting, measuring and drawing matters.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DShellMenuDraws.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGadgetDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"
#include "Platform/Os/Clock.h"

#include <cstdio>
#include <string>

namespace {

constexpr Color FrameLight = 0xFFA7865Eu;
constexpr Color FrameDark = 0xFF261E15u;
constexpr Color White = 0xFFFFFFFFu;
// Y3DMainMenuMapBorder also holds sizes derived from these as plain numbers: 30 is a tile and a
// half, and 9 tests for at least a half tile left, so a new tile size means changing those too.
constexpr int32_t BorderTile = 20;
constexpr int32_t BorderHalfTile = 10;
constexpr double PulseEdgeMs = 10000.0;

struct WindowBox {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

WindowBox boxOf(const GameWindow* window)
{
    WindowBox box;
    window->getScreenPosition(&box.x, &box.y);
    window->getSize(&box.w, &box.h);
    return box;
}

const Image* mappedImage(const char* name)
{
    return TheMappedImageCollection != nullptr ? TheMappedImageCollection->findImageByName(AsciiString(name)) : nullptr;
}

void drawTile(const Image* image, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (image != nullptr)
        TheDisplay->drawImage(image, left, top, left + width, top + height, White, DRAW_IMAGE_ALPHA);
}

// The pulse's state for the whole run (taken at its first draw).
struct Pulse {
    bool started = false;
    bool onTop = true;
    uint32_t startMs = 0;
    double travel = 0.0;
    // Drawn again in the frame that changes edge. The starting value is never shown, because the
    // first draw has t = 0 and computes its own x.
    int32_t lastX = -800;
};

// One function-local state serves both main menu draws, so going from one menu to the other
// carries the pulse on from where it was.
Pulse& pulse()
{
    static Pulse state;
    return state;
}

// Runs left to right along the top edge, then right to left along the bottom, centred on the edge
// line. With an image 100 wide and a box 800 wide the travel is 900: on top x goes from -100 to
// 800, and on the bottom back again. The first pass begins with the first draw that finds the
// image.
void drawPulse(const WindowBox& box)
{
    const Image* image = mappedImage("MainMenuPulse");
    if (image == nullptr)
        return;
    const int32_t imageWidth = image->getImageSize().x;
    const int32_t imageHeight = image->getImageSize().y;
    Pulse& state = pulse();
    const uint32_t now = currentTimeMs();
    if (!state.started) {
        state.started = true;
        state.travel = static_cast<double>(imageWidth + box.w);
        state.startMs = now;
    }
    // The unsigned difference stays right when the millisecond counter wraps past zero.
    const double t = static_cast<double>(now - state.startMs) / PulseEdgeMs;
    int32_t x = state.lastX;
    int32_t top = 0;
    if (state.onTop) {
        // A finished pass only changes edge and restarts the time; x stays at the last drawn place
        // for this frame. However long the gap between draws was, it counts as one finished pass.
        if (t >= 1.0) {
            state.onTop = false;
            state.startMs = now;
            top = box.y + box.h - imageHeight / 2;
        } else {
            x = static_cast<int32_t>(state.travel * t - imageWidth);
            top = box.y - imageHeight / 2;
        }
    } else if (t >= 1.0) {
        state.onTop = true;
        state.startMs = now;
        top = box.y - imageHeight / 2;
    } else {
        x = static_cast<int32_t>(box.w - state.travel * t);
        top = box.y + box.h - imageHeight / 2;
    }
    TheDisplay->drawImage(image, x, top, x + imageWidth, top + imageHeight, White, DRAW_IMAGE_ALPHA);
    state.lastX = x;
}

void drawFrameLine(const WindowBox& box, double y, float width, Color colour)
{
    const auto at = static_cast<int32_t>(y);
    TheDisplay->drawLine(box.x, at, box.x + box.w, at, width, colour);
}

// Columns are fractions of the box width, cut to whole pixels: 0.225 of a box 1010 wide at x 0
// gives x 227. They run down to the bottom of the screen, not of the box. The pulse comes last,
// over the lines.
void drawMainMenuFrame(GameWindow* window, std::initializer_list<double> columns)
{
    if (TheDisplay == nullptr || window == nullptr)
        return;
    const WindowBox box = boxOf(window);
    const int32_t screenHeight = static_cast<int32_t>(TheDisplay->height());
    drawFrameLine(box, box.y, 2.0f, FrameLight);
    drawFrameLine(box, box.y + 1, 2.0f, FrameDark);
    drawFrameLine(box, box.y + 0.1 * box.h, 1.0f, FrameLight);
    drawFrameLine(box, box.y + 0.12 * box.h, 1.0f, FrameDark);
    drawFrameLine(box, box.y + 0.9 * box.h, 1.0f, FrameLight);
    drawFrameLine(box, box.y + 0.92 * box.h, 1.0f, FrameDark);
    drawFrameLine(box, box.y + box.h, 2.0f, FrameLight);
    drawFrameLine(box, box.y + box.h + 1, 2.0f, FrameDark);
    for (const double fraction : columns) {
        const auto c = static_cast<int32_t>(box.x + fraction * box.w);
        TheDisplay->drawLine(c, box.y, c, screenHeight, 3.0f, FrameLight);
    }
    drawPulse(box);
}

} // namespace

void resetMainMenuPulse()
{
    pulse() = Pulse{};
}

void Y3DMainMenuDraw(GameWindow* window, WinInstanceData* /*instance*/)
{
    drawMainMenuFrame(window, {0.225, 0.445, 0.6662, 0.885});
}

void Y3DMainMenuFourDraw(GameWindow* window, WinInstanceData* /*instance*/)
{
    drawMainMenuFrame(window, {0.295, 0.59, 0.885});
}

void Y3DMainMenuMapBorder(GameWindow* window, WinInstanceData* /*instance*/)
{
    if (TheDisplay == nullptr || window == nullptr)
        return;
    const WindowBox box = boxOf(window);
    const Image* horizontal = mappedImage("FrameCornerHorizontal");
    const Image* vertical = mappedImage("FrameCornerVertical");
    // The rows: 20-wide tiles, then what is left up to R = x + w - 10.
    const int32_t right = box.x + box.w - BorderHalfTile;
    int32_t c = box.x + BorderHalfTile;
    // A whole tile is placed while it ends at or before right. With x = 100 and w = 215, right is
    // 305: tiles start at 110 to 270 and c stops at 290.
    for (; c <= box.x + box.w - 30; c += BorderTile) {
        drawTile(horizontal, c, box.y - BorderHalfTile, BorderTile, BorderTile);
        drawTile(horizontal, c, box.y + box.h - BorderHalfTile, BorderTile, BorderTile);
    }
    // In that example 15 pixels are left, so a half tile goes at 290 and c becomes 300.
    if (right - c > 9) {
        drawTile(horizontal, c, box.y - BorderHalfTile, BorderHalfTile, BorderTile);
        drawTile(horizontal, c, box.y + box.h - BorderHalfTile, BorderHalfTile, BorderTile);
        c += BorderHalfTile;
    }
    // The last 1 to 9 pixels are rounded up to an even number and a half tile is set back to end
    // there: 5 left gives 6, so it covers 296 to 306, overlapping the tile before it and passing
    // right by one.
    if (c < right) {
        c += (right - c + 1) / 2 * 2;
        drawTile(horizontal, c - BorderHalfTile, box.y - BorderHalfTile, BorderHalfTile, BorderTile);
        drawTile(horizontal, c - BorderHalfTile, box.y + box.h - BorderHalfTile, BorderHalfTile, BorderTile);
    }
    // The columns: the same against B = y + h - 10.
    const int32_t bottom = box.y + box.h - BorderHalfTile;
    int32_t r = box.y + BorderHalfTile;
    for (; r <= box.y + box.h - 30; r += BorderTile) {
        drawTile(vertical, box.x - BorderHalfTile, r, BorderTile, BorderTile);
        drawTile(vertical, box.x + box.w - BorderHalfTile, r, BorderTile, BorderTile);
    }
    if (bottom - r > 9) {
        drawTile(vertical, box.x - BorderHalfTile, r, BorderTile, BorderHalfTile);
        drawTile(vertical, box.x + box.w - BorderHalfTile, r, BorderTile, BorderHalfTile);
        r += BorderHalfTile;
    }
    if (r < bottom) {
        r += (bottom - r + 1) / 2 * 2;
        drawTile(vertical, box.x - BorderHalfTile, r - BorderHalfTile, BorderTile, BorderHalfTile);
        drawTile(vertical, box.x + box.w - BorderHalfTile, r - BorderHalfTile, BorderTile, BorderHalfTile);
    }
    // The corners come last, so they lie over the odd pixel by which a row or column can run past
    // its end.
    drawTile(mappedImage("FrameCornerUL"), box.x - BorderHalfTile, box.y - BorderHalfTile, BorderTile, BorderTile);
    drawTile(mappedImage("FrameCornerUR"), box.x + box.w - BorderHalfTile, box.y - BorderHalfTile, BorderTile,
             BorderTile);
    drawTile(mappedImage("FrameCornerLL"), box.x - BorderHalfTile, box.y + box.h - BorderHalfTile, BorderTile,
             BorderTile);
    drawTile(mappedImage("FrameCornerLR"), box.x + box.w - BorderHalfTile, box.y + box.h - BorderHalfTile, BorderTile,
             BorderTile);
    TheDisplay->enableClipping(false);
}

// Each draw writes the time into the instance, replacing its text, and then takes the display
// string back from it. The font is set before getSize because the measured size centres the text.
void Y3DClockDraw(GameWindow* window, WinInstanceData* instance)
{
    if (TheDisplay == nullptr || window == nullptr || instance == nullptr)
        return;
    Y3DGameWinDefaultDraw(window, instance);
    const Os::LocalTime now = engineClock().localTime();
    char formatted[256];
    std::snprintf(formatted, sizeof formatted, "%02u:%02u:%02u", static_cast<unsigned>(now.hour),
                  static_cast<unsigned>(now.minute), static_cast<unsigned>(now.second));
    UnicodeString text;
    text.setFromAscii(AsciiString(formatted));
    instance->setText(text);
    DisplayString* shown = instance->getTextDisplayString();
    if (shown == nullptr)
        return;
    if (TheFontLibrary != nullptr)
        shown->setFont(TheFontLibrary->findOrLoadFont(AsciiString("Arial"), 16, false));
    const WindowBox box = boxOf(window);
    TheDisplay->setClipRegion(IRegion2D{{box.x + 1, box.y + 1}, {box.x + box.w - 1, box.y + box.h - 1}});
    int32_t width = 0, height = 0;
    shown->getSize(&width, &height);
    shown->draw(box.x + box.w / 2 - width / 2, box.y + box.h / 2 - height / 2, White, 0xFF000000u);
}

void Y3DMetalBarMenuDraw(GameWindow* window, WinInstanceData* /*instance*/)
{
    if (window != nullptr)
        window->drawBorder();
}

// Uses the first enabled image whatever the window's state, stretched to the window's size and
// shifted by the image offset. Without an image only the clipping is switched off.
void Y3DThinBorderDraw(GameWindow* window, WinInstanceData* instance)
{
    if (TheDisplay == nullptr || window == nullptr || instance == nullptr)
        return;
    if (const Image* image = instance->m_enabledDrawData[0].image) {
        const WindowBox box = boxOf(window);
        const int32_t left = box.x + instance->m_imageOffset.x;
        const int32_t top = box.y + instance->m_imageOffset.y;
        TheDisplay->drawImage(image, left, top, left + box.w, top + box.h, White, DRAW_IMAGE_ALPHA);
    }
    TheDisplay->enableClipping(false);
}

// The user data must be null or a DisplayString, since the cast cannot check it. The string is
// only borrowed, and its text and font have to be set beforehand, as neither is set here. An
// undefined disabled-text colour means draw nothing.
void Y3DMainMenuRandomTextDraw(GameWindow* window, WinInstanceData* instance)
{
    if (TheDisplay == nullptr || window == nullptr || instance == nullptr)
        return;
    auto* text = static_cast<DisplayString*>(window->getUserData());
    const Color colour = instance->m_disabledText.color;
    if (text == nullptr || colour == WIN_COLOR_UNDEFINED)
        return;
    const WindowBox box = boxOf(window);
    TheDisplay->setClipRegion(IRegion2D{{box.x + 1, box.y + 1}, {box.x + box.w - 1, box.y + box.h - 1}});
    int32_t height = 0;
    text->getSize(nullptr, &height);
    text->draw(box.x, box.y + box.h / 2 - height / 2, colour, instance->m_disabledText.borderColor);
}

// Picks the look (disabled wins over hilited), builds the button from a left piece, repeated
// middle pieces and a right piece, then puts text, video and the push button data over it in that
// order.
void Y3DMainMenuButtonDropShadowDraw(GameWindow* window, WinInstanceData* instance)
{
    if (TheDisplay == nullptr || window == nullptr || instance == nullptr)
        return;
    const bool enabled = window->isEnabledBit();
    const bool hilited = (instance->m_state & WIN_STATE_HILITED) != 0;
    const WinDrawData* looks = !enabled  ? instance->m_disabledDrawData
                               : hilited ? instance->m_hiliteDrawData
                                         : instance->m_enabledDrawData;
    // Pushed takes images 1, 3 and 4 of the look, not pushed 0, 5 and 6, so each look's array must
    // have at least seven entries.
    const bool pushed = (instance->m_state & WIN_STATE_SELECTED) != 0;
    const Image* left = looks[pushed ? 1 : 0].image;
    const Image* middle = looks[pushed ? 3 : 5].image;
    const Image* right = looks[pushed ? 4 : 6].image;
    // Without any of the three pieces the button is not drawn at all, its text neither.
    if (left == nullptr || middle == nullptr || right == nullptr)
        return;
    const WindowBox box = boxOf(window);
    const int32_t top = box.y + instance->m_imageOffset.y;
    const int32_t leftEdge = box.x + instance->m_imageOffset.x;
    const int32_t leftEnd = leftEdge + left->getImageSize().x;
    const int32_t rightStart = box.x + box.w - right->getImageSize().x + instance->m_imageOffset.x;
    const int32_t middleWidth = middle->getImageSize().x;
    // The width test also keeps the division below from a zero divisor. With 160 pixels of room
    // and a middle 50 wide, three whole tiles cover 150 and a cut one the last 10.
    if (rightStart > leftEnd && middleWidth > 0) {
        const int32_t room = rightStart - leftEnd;
        const int32_t whole = room / middleWidth;
        int32_t at = leftEnd;
        for (int32_t i = 0; i < whole; ++i, at += middleWidth)
            TheDisplay->drawImage(middle, at, top, at + middleWidth, top + box.h, White, DRAW_IMAGE_ALPHA);
        if (at < rightStart) {
            // The last tile is cut at the right piece, over the button's whole height.
            TheDisplay->setClipRegion(IRegion2D{{at, top}, {rightStart, top + box.h}});
            TheDisplay->drawImage(middle, at, top, at + middleWidth, top + box.h, White, DRAW_IMAGE_ALPHA);
            // Clipping has to end before the side pieces are drawn, as both lie outside the
            // region.
            TheDisplay->enableClipping(false);
        }
        TheDisplay->drawImage(left, leftEdge, top, leftEnd, top + box.h, White, DRAW_IMAGE_ALPHA);
        TheDisplay->drawImage(right, rightStart, top, rightStart + right->getImageSize().x, top + box.h, White,
                              DRAW_IMAGE_ALPHA);
    } else {
        TheDisplay->drawImage(left, leftEdge, top, box.x + box.w / 2, top + box.h, White, DRAW_IMAGE_ALPHA);
        TheDisplay->drawImage(right, box.x + box.w / 2, top, box.x + box.w, top + box.h, White, DRAW_IMAGE_ALPHA);
    }
    if (DisplayString* text = instance->getTextDisplayString(); text != nullptr && instance->getTextLength() > 0) {
        const TextDrawData& pair = !enabled  ? instance->m_disabledText
                                   : hilited ? instance->m_hiliteText
                                             : instance->m_enabledText;
        // Wrap width and font both affect the measured size, so they come before getSize.
        text->setWordWrap(box.w);
        text->setFont(window->getFont());
        int32_t width = 0, height = 0;
        text->getSize(&width, &height);
        text->draw(box.x + box.w / 2 - width / 2, box.y + box.h / 2 - height / 2, pair.color, pair.borderColor);
    }
    if (VideoBuffer* video = instance->getVideoBuffer())
        TheDisplay->drawVideoBuffer(video, box.x, box.y, box.x + box.w, box.y + box.h);
    drawPushButtonData(window, box.x, box.y, box.w, box.h);
}
