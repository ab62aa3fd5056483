/*
 * Draws a window's image or fill together with its video frame, puts a border around it, and keeps
 * its text sentence in step with its text and font. drawBorder picks the rectangle from the
 * window's style and hands it to blitBorderRect, which tiles the window manager's border images
 * along the edges. setText and setFont run the base class first, since the sentence is built from
 * what the window then holds. Drawing goes through TheWindowManager and TheDisplay, and what needs
 * one of them is skipped while it is null.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"

namespace {

// The layout the screens are designed for; a full-screen video keeps its shape on a wider display.
constexpr int32_t LayoutWidth = 800;
constexpr int32_t LayoutHeight = 600;

// Border pieces: 20 pixels long (10 for the short ones), reaching 15 outside and 5 inside the edge.
constexpr int32_t PieceLength = 20;
constexpr int32_t ShortLength = 10;
constexpr int32_t Outside = 15;
constexpr int32_t Inside = 5;

} // namespace

Y3DGameWindow::Y3DGameWindow()
{
    setDrawFunction(nullptr); // the manager's default: Y3DGameWinDefaultDraw
}

Y3DGameWindow::~Y3DGameWindow() = default;

int32_t Y3DGameWindow::setText(const UnicodeString& text)
{
    GameWindow::setText(text);
    // The old sentence is dropped even when no new one can be built, so a window without font data
    // is left with an empty sentence rather than its previous text.
    m_textRenderer.Reset();
    const GameFont* font = getFont();
    if (font != nullptr && font->fontData != nullptr)
        m_textRenderer.Build_Sentence(getText().str());
    m_textChanged = true;
    return 0;
}

void Y3DGameWindow::setFont(GameFont* font)
{
    GameWindow::setFont(font);
    // A null font is passed on as null font data. The sentence itself is built in setText, not
    // here.
    m_textRenderer.Set_Font(font != nullptr ? font->fontData : nullptr);
    m_textChanged = true;
}

// Tiles both edges of a pair in one pass, so opposite edges have their joints at the same places.
// Each edge runs from 5 pixels inside one corner to 5 inside the other: long pieces first, then at
// most one short piece, then one last short piece pulled back over its neighbour to close the gap.
void Y3DGameWindow::blitBorderRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (TheWindowManager == nullptr)
        return;
    // Under a manager of another class the cast gives null, the pieces stay null and no border is
    // drawn.
    std::array<const Image*, Y3DGameWindowManager::NUM_BORDER_PIECES> found{};
    if (auto* device = dynamic_cast<Y3DGameWindowManager*>(TheWindowManager))
        found = device->borderImages();
    const auto piece = [&](int32_t which, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        if (const Image* image = found[static_cast<std::size_t>(which)])
            TheWindowManager->drawImage(image, x1, y1, x2, y2, 0xFFFFFFFFu);
    };
    const int32_t right = x + width;
    const int32_t bottom = y + height;

    // Top and bottom edges.
    int32_t m = x + Inside;
    // 25 is PieceLength plus Inside: a long piece is placed only if it ends at or before right -
    // 5. With x = 0 and width 100, pieces start at 5, 25, 45 and 65, which leaves m at 85.
    for (; m <= right - 25; m += PieceLength) {
        piece(Y3DGameWindowManager::BORDER_TOP, m, y - Outside, m + PieceLength, y + Inside);
        piece(Y3DGameWindowManager::BORDER_BOTTOM, m, bottom - Inside, m + PieceLength, bottom + Outside);
    }
    if ((right - Inside) - m > 9) {
        piece(Y3DGameWindowManager::BORDER_TOP_SHORT, m, y - Outside, m + ShortLength, y + Inside);
        piece(Y3DGameWindowManager::BORDER_BOTTOM_SHORT, m, bottom - Inside, m + ShortLength, bottom + Outside);
        m += ShortLength;
    }
    if (m < right - Inside) {
        // The gap is rounded up to an even number and the short piece ends there. With x = 0 and
        // width 93, m is 85 and the gap to 88 is 3, so m becomes 89 and the piece covers 79 to 89.
        // The one pixel too many lies under the corner, which is drawn later.
        m += ((right - Inside - m + 1) / 2) * 2;
        piece(Y3DGameWindowManager::BORDER_TOP_SHORT, m - ShortLength, y - Outside, m, y + Inside);
        piece(Y3DGameWindowManager::BORDER_BOTTOM_SHORT, m - ShortLength, bottom - Inside, m, bottom + Outside);
    }

    // Left and right edges.
    int32_t u = y + Inside;
    for (; u <= bottom - 25; u += PieceLength) {
        piece(Y3DGameWindowManager::BORDER_LEFT, x - Outside, u, x + Inside, u + PieceLength);
        piece(Y3DGameWindowManager::BORDER_RIGHT, right - Inside, u, right + Outside, u + PieceLength);
    }
    if ((bottom - Inside) - u > 9) {
        piece(Y3DGameWindowManager::BORDER_LEFT_SHORT, x - Outside, u, x + Inside, u + ShortLength);
        piece(Y3DGameWindowManager::BORDER_RIGHT_SHORT, right - Inside, u, right + Outside, u + ShortLength);
        u += ShortLength;
    }
    if (u < bottom - Inside) {
        u += ((bottom - Inside - u + 1) / 2) * 2;
        piece(Y3DGameWindowManager::BORDER_LEFT_SHORT, x - Outside, u - ShortLength, x + Inside, u);
        piece(Y3DGameWindowManager::BORDER_RIGHT_SHORT, right - Inside, u - ShortLength, right + Outside, u);
    }

    // Corners.
    piece(Y3DGameWindowManager::BORDER_CORNER_UL, x - Outside, y - Outside, x + Inside, y + Inside);
    // The corners come last because they cover the pixel by which a closing piece may run past its
    // edge.
    piece(Y3DGameWindowManager::BORDER_CORNER_UR, right - Inside, y - Outside, right + Outside, y + Inside);
    piece(Y3DGameWindowManager::BORDER_CORNER_LL, x - Outside, bottom - Inside, x + Inside, bottom + Outside);
    piece(Y3DGameWindowManager::BORDER_CORNER_LR, right - Inside, bottom - Inside, right + Outside, bottom + Outside);
}

void Y3DGameWindow::drawBorder()
{
    int32_t x = 0;
    int32_t y = 0;
    getScreenPosition(&x, &y);
    int32_t width = getWidth();
    const int32_t height = getHeight();
    const uint32_t style = getStyle();
    // Bits are tried from the lowest up and the first one with a case decides, so the values of
    // the style bits set the priority when a window carries several. The loop ends when the shift
    // pushes the bit out of the 32-bit value. A style without a matching bit draws no border.
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if ((style & bit) == 0)
            continue;
        switch (bit) {
        case GWS_PUSH_BUTTON:
        case GWS_RADIO_BUTTON:
        case GWS_STATIC_TEXT:
        case GWS_PROGRESS_BAR:
        case GWS_USER_WINDOW:
        case GWS_TAB_CONTROL: blitBorderRect(x, y, width, height); return;
        case GWS_SCROLL_LISTBOX:
            // Without the list box's data (no title text, no scroll bar) the border sits 3 pixels
            // outside; the list box widens it for its title and narrows it for its slider when it
            // has them.
            blitBorderRect(x - 3, y - 3, width + 3, height + 6);
            return;
        case GWS_ENTRY_FIELD: {
            if (getTextLength() > 0 && TheWindowManager != nullptr) {
                int32_t textWidth = 0;
                TheWindowManager->getTextSize(getFont(), getText(), &textWidth, nullptr);
                // The border starts 6 pixels after the text and loses the same amount of width, so
                // its right edge stays in place: text 40 pixels wide moves x by 46 and narrows the
                // border by 46.
                x += textWidth + 6;
                width -= textWidth + 6;
            }
            blitBorderRect(x, y, width, height);
            return;
        }
        case GWS_CHECK_BOX:
        case GWS_VERT_SLIDER:
        case GWS_HORZ_SLIDER: return;
        default: break;
        }
    }
}

void Y3DGameWinDefaultDraw(GameWindow* window, WinInstanceData* instance)
{
    if (window == nullptr || instance == nullptr || TheWindowManager == nullptr)
        return;
    int32_t x = 0;
    int32_t y = 0;
    window->getScreenPosition(&x, &y);
    int32_t width = window->getWidth();
    int32_t height = window->getHeight();
    const uint32_t status = window->getStatus();
    const bool enabled = (status & WIN_STATUS_ENABLED) != 0;
    // Disabled wins over highlighted, so a disabled window under the mouse keeps its disabled
    // look.
    const WinDrawData& look = !enabled                                       ? instance->m_disabledDrawData[0]
                              : (instance->m_state & WIN_STATE_HILITED) != 0 ? instance->m_hiliteDrawData[0]
                                                                             : instance->m_enabledDrawData[0];
    if ((status & WIN_STATUS_IMAGE) != 0) {
        if (look.image != nullptr) {
            const int32_t left = x + instance->m_imageOffset.x;
            const int32_t top = y + instance->m_imageOffset.y;
            TheWindowManager->drawImage(look.image, left, top, left + width, top + height, 0xFFFFFFFFu);
        }
    } else {
        if (look.borderColor != WIN_COLOR_UNDEFINED)
            TheWindowManager->openRect(look.borderColor, 1.0f, x, y, x + width, y + height);
        // The fill is one pixel smaller on each side, which keeps it off the outline drawn just
        // before.
        if (look.color != WIN_COLOR_UNDEFINED)
            TheWindowManager->fillRect(look.color, 1.0f, x + 1, y + 1, x + width - 1, y + height - 1);
    }
    VideoBuffer* video = instance->getVideoBuffer();
    if (video == nullptr || TheDisplay == nullptr)
        return;
    // Only a window that covers the whole display is refitted; a smaller one stretches the video
    // over its own rectangle.
    if (x == 0 && y == 0 && width == static_cast<int32_t>(TheDisplay->width()) &&
        height == static_cast<int32_t>(TheDisplay->height()) && TheDisplay->needsSideMargins()) {
        float scale = 1.0f;
        float scaleY = 1.0f;
        int32_t offsetX = 0;
        TheDisplay->computeCenteredLayout(LayoutWidth, LayoutHeight, &scale, &scaleY, &offsetX, nullptr);
        x = offsetX;
        y = 0;
        width = static_cast<int32_t>(LayoutWidth * scale);
        height = static_cast<int32_t>(LayoutHeight * scaleY);
    }
    TheDisplay->drawVideoBuffer(video, x, y, x + width, y + height);
}

void Y3DNoDraw(GameWindow*, WinInstanceData*) {}
