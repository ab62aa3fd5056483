/*
 * Paints the window gadgets: buttons, check boxes, radio buttons, tabs, lists, combo boxes,
 * sliders, progress bars and text fields. A gadget's draw function first tests its pointers with
 * ready, reads the window's screen rectangle into a Frame, picks the draw-data array for the
 * window's state, and then paints from back to front, background before text. The plain variants
 * paint coloured boxes and lines through TheWindowManager, while the image variants stretch or
 * tile pictures through TheDisplay. Two pieces of state outlive a single helper: the display's
 * clip region, which has to be switched off again after use, and one caret blink shared by the
 * text entries.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGadgetDraw.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Default tint of drawImage; it also serves as the progress bar's top highlight and as the hot-key
// colour when there is no global data.
constexpr Color White = 0xFFFFFFFFu;
constexpr Color ProgressBarEdge = 0xFFC8C8C8u;
constexpr Color OverlayDisabledTint = 0xFF909090u;
// Status bit 26: the command bar's buttons put their text at the top left.
constexpr uint32_t StatusTopLeftText = 0x4000000u;
// The tick-bar slider's ticks scale with the display's width against 800.
constexpr float TickReferenceWidth = 800.0f;
// Pixels between two ticks. Unlike the tick size, the gap does not scale with the display.
constexpr int32_t TickGap = 2;

// Position and size rather than two corners, so the far edges are x + w and y + h.
struct Frame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// Uses the screen position because the drawing calls below take screen coordinates, not ones
// relative to the parent.
Frame frameOf(const GameWindow* window)
{
    Frame f;
    window->getScreenPosition(&f.x, &f.y);
    f.w = window->getWidth();
    f.h = window->getHeight();
    return f;
}

bool isSelected(const WinInstanceData* instance)
{
    return (instance->m_state & WIN_STATE_SELECTED) != 0;
}

bool isHilited(const WinInstanceData* instance)
{
    return (instance->m_state & WIN_STATE_HILITED) != 0;
}

// The enabled flag lives in the window's status word, while selected and hilited live in the
// instance's state word.
bool isEnabled(const GameWindow* window)
{
    return (window->getStatus() & WIN_STATUS_ENABLED) != 0;
}

// The look array of the window's state; `hilite` false leaves the hilite array out.
const WinDrawData* looks(const GameWindow* window, const WinInstanceData* instance, bool hilite = true)
{
    // Disabled is tested first, so a disabled window under the mouse keeps its disabled look.
    // Selection does not choose an array here; callers express it through the entry they index.
    if (!isEnabled(window))
        return instance->m_disabledDrawData;
    if (hilite && isHilited(instance))
        return instance->m_hiliteDrawData;
    return instance->m_enabledDrawData;
}

// Follows the same order as looks, so text and background agree as long as both calls get the same
// hilite argument.
const TextDrawData& textColours(const GameWindow* window, const WinInstanceData* instance, bool hilite = true)
{
    if (!isEnabled(window))
        return instance->m_disabledText;
    if (hilite && isHilited(instance))
        return instance->m_hiliteText;
    return instance->m_enabledText;
}

// A missing image measures 0, which lets the strip code treat an absent end piece as having no
// width.
int32_t imageWidth(const Image* image)
{
    return image != nullptr ? image->getImageSize().x : 0;
}

int32_t imageHeight(const Image* image)
{
    return image != nullptr ? image->getImageSize().y : 0;
}

// Accepts a null image and draws nothing, so callers can pass entries of a draw-data array without
// testing each one.
void drawImage(const Image* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color colour = White,
               DrawImageMode mode = DRAW_IMAGE_ALPHA)
{
    if (image != nullptr && TheDisplay != nullptr)
        TheDisplay->drawImage(image, x1, y1, x2, y2, colour, mode);
}

// WIN_COLOR_UNDEFINED means that part is not drawn, so a box may have a border, a fill, both or
// neither. The fill is inset by one pixel to keep off the border: for x = 100 and w = 20 the
// border spans 100 to 120 and the fill 101 to 119.
void colourBox(const WinDrawData& entry, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (entry.borderColor != WIN_COLOR_UNDEFINED)
        TheWindowManager->openRect(entry.borderColor, 1.0f, x, y, x + w, y + h);
    if (entry.color != WIN_COLOR_UNDEFINED)
        TheWindowManager->fillRect(entry.color, 1.0f, x + 1, y + 1, x + w - 1, y + h - 1);
}

// Clipping stays on for everything drawn afterwards, so each use must be followed by clipOff or
// later gadgets would be cut to this region.
void setClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (TheDisplay == nullptr)
        return;
    TheDisplay->setClipRegion(IRegion2D{{x1, y1}, {x2, y2}});
    TheDisplay->enableClipping(true);
}

void clipOff()
{
    if (TheDisplay != nullptr)
        TheDisplay->enableClipping(false);
}

// Left end at a, right end ending at b, whole centre tiles between, the gap before the right end
// filled with further tiles (the small centre when there is one) under a clip region.
void horizontalStrip(const Image* left, const Image* centre, const Image* right, const Image* smallCentre, int32_t a,
                     int32_t b, int32_t y, int32_t h)
{
    const int32_t lw = imageWidth(left);
    const int32_t rw = imageWidth(right);
    // Too narrow for both ends at full width: the ends are squeezed to meet in the middle and no
    // centre is drawn. With a = 0, b = 30 and ends of 20 each, the left takes 0 to 15 and the
    // right 15 to 30.
    if (b - a <= lw + rw) {
        const int32_t middle = a + (b - a) / 2;
        drawImage(left, a, y, middle, y + h);
        drawImage(right, middle, y, b, y + h);
        return;
    }
    drawImage(left, a, y, a + lw, y + h);
    const int32_t end = b - rw;
    int32_t at = a + lw;
    const int32_t cw = imageWidth(centre);
    // The width test keeps a missing or empty centre from looping forever. With a = 0, b = 100,
    // ends of 10 and a centre of 30, tiles go at 10 and 40; a third at 70 would pass the right
    // end's start at 90, so 70 to 90 is left for the filler.
    if (cw > 0)
        for (; at + cw <= end; at += cw)
            drawImage(centre, at, y, at + cw, y + h);
    // Without a small centre the normal centre fills the gap and is cut off by the clip.
    const Image* filler = smallCentre != nullptr ? smallCentre : centre;
    const int32_t fw = imageWidth(filler);
    if (at < end && fw > 0) {
        // The last filler tile may overshoot: fillers of 8 from 70 land at 70, 78 and 86, and the
        // clip cuts the last one at 90 so it does not run under the right end.
        setClip(at, y, end, y + h);
        for (; at < end; at += fw)
            drawImage(filler, at, y, at + fw, y + h);
        clipOff();
    }
    drawImage(right, end, y, b, y + h);
}

// The window's text string in the state's colours, its font made the window's.
void drawText(const GameWindow* window, DisplayString* text, int32_t x, int32_t y, const TextDrawData& colours)
{
    if (text == nullptr)
        return;
    if (text->getFont() != window->getFont())
        text->setFont(window->getFont());
    text->draw(x, y, colours.color, colours.borderColor);
}

// A window without a font counts as height 0, so callers can do layout sums without a null test.
int32_t fontHeightOf(const GameWindow* window)
{
    const GameFont* font = window->getFont();
    return font != nullptr ? font->height : 0;
}

// ---- push buttons ----

void pushButtonDrawText(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    DisplayString* text = instance->getTextDisplayString();
    if (text == nullptr || window->getTextLength() == 0)
        return;
    // Wrap width, centring and font all have to be set before getSize, since the measured size
    // decides where the text is centred.
    text->setWordWrap(f.w);
    text->setWordWrapCentered((window->getStatus() & WIN_STATUS_WRAP_CENTERED) != 0);
    int32_t tw = 0;
    int32_t th = 0;
    // drawText would set the font too, but only after the size had been measured with the old one.
    if (text->getFont() != window->getFont())
        text->setFont(window->getFont());
    text->getSize(&tw, &th);
    const TextDrawData& colours = textColours(window, instance);
    // Centring takes half the window less half the text: a window 100 wide with text 40 wide
    // starts the text 30 pixels in.
    if ((window->getStatus() & StatusTopLeftText) != 0)
        drawText(window, text, f.x + 2, f.y, colours);
    else
        drawText(window, text, f.x + f.w / 2 - tw / 2, f.y + f.h / 2 - th / 2, colours);
}

// Text, video buffer, overlay image, clock and border: what both forms draw over the button.
void pushButtonDrawExtras(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    // The order is the painting order: video covers the text, and the overlay image, clock and
    // border go over both.
    pushButtonDrawText(window, instance, f);
    if (VideoBuffer* video = instance->getVideoBuffer(); video != nullptr && TheDisplay != nullptr)
        TheDisplay->drawVideoBuffer(video, f.x, f.y, f.x + f.w, f.y + f.h);
    drawPushButtonData(window, f.x, f.y, f.w, f.h);
}

void pushButtonDrawThreePiece(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    const WinDrawData* array = looks(window, instance);
    const bool selected = isSelected(instance);
    // Unselected pieces sit in entries 0, 5 and 6 of the state's array, selected ones in 1, 3 and
    // 4, in the order left, centre, right.
    const WinDrawData& left = array[selected ? 1 : 0];
    const WinDrawData& centre = array[selected ? 3 : 5];
    const WinDrawData& right = array[selected ? 4 : 6];
    // The horizontal image offset moves only the left end; the right end stays at the window's
    // edge, so a positive offset narrows the strip. The vertical offset shifts the whole strip.
    horizontalStrip(left.image, centre.image, right.image, nullptr, f.x + instance->m_imageOffset.x, f.x + f.w,
                    f.y + instance->m_imageOffset.y, f.h);
    pushButtonDrawExtras(window, instance, f);
}

// The two overlay-state images, looked up once by the device's window manager.
const Image* cameoImage(bool push)
{
    // Another kind of window manager makes the cast fail; the null result then makes drawImage
    // skip the picture.
    auto* device = dynamic_cast<Y3DGameWindowManager*>(TheWindowManager);
    if (device == nullptr)
        return nullptr;
    const auto& images = device->overlayStateImages();
    return push ? images[0] : images[1];
}

void pushButtonDrawOneImage(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    const uint32_t status = window->getStatus();
    const bool overlayStates = (status & WIN_STATUS_USE_OVERLAY_STATES) != 0;
    const bool selected = isSelected(instance);
    const Image* image = nullptr;
    // With overlay states the base picture stays the same in every state, and state is shown by
    // tint, grayscale or a picture on top. Otherwise the state picks the image, and a selected
    // button that is not hilited borrows its pushed picture from entry 1 of the hilite array.
    if (overlayStates)
        image = instance->m_enabledDrawData[0].image;
    else if (!isEnabled(window))
        image = instance->m_disabledDrawData[selected ? 1 : 0].image;
    else if (isHilited(instance))
        image = instance->m_hiliteDrawData[selected ? 1 : 0].image;
    else if (selected)
        image = instance->m_hiliteDrawData[1].image;
    else
        image = instance->m_enabledDrawData[0].image;
    const int32_t left = f.x + instance->m_imageOffset.x;
    const int32_t top = f.y + instance->m_imageOffset.y;
    // Both bits must be clear: a disabled button marked not ready keeps its normal colours.
    if (overlayStates && (status & (WIN_STATUS_ENABLED | WIN_STATUS_NOT_READY)) == 0) {
        // WIN_STATUS_ALWAYS_COLOR swaps the grayscale look for a darker tint, so the picture keeps
        // its hues.
        if ((status & WIN_STATUS_ALWAYS_COLOR) != 0)
            drawImage(image, left, top, left + f.w, top + f.h, OverlayDisabledTint, DRAW_IMAGE_ALPHA);
        else
            drawImage(image, left, top, left + f.w, top + f.h, White, DRAW_IMAGE_GRAYSCALE);
    } else {
        drawImage(image, left, top, left + f.w, top + f.h);
    }
    pushButtonDrawExtras(window, instance, f);

    // Drawn after the extras so that it lies over the text, clock and border. There is no timing
    // here: the picture shows on every draw while the status bit is set.
    if ((status & WIN_STATUS_FLASHING) != 0)
        drawImage(cameoImage(true), f.x, f.y, f.x + f.w, f.y + f.h);
    // Both pictures must exist before either is used. A hilited button gets the pushed or the
    // hover picture by its selection, a selected one without hilite gets the pushed picture, and
    // any other leaves overlay null, which draws nothing.
    if (overlayStates && isEnabled(window) && cameoImage(true) != nullptr && cameoImage(false) != nullptr) {
        const Image* overlay = nullptr;
        if (isHilited(instance))
            overlay = cameoImage(selected);
        else if (selected)
            overlay = cameoImage(true);
        drawImage(overlay, f.x, f.y, f.x + f.w, f.y + f.h);
    }
}

// ---- list rows ----

void listBoxDrawRows(GameWindow* window, WinInstanceData* instance, int32_t ax, int32_t top, int32_t width,
                     int32_t height)
{
    ListBoxData* data = gadgetRecord<ListBoxData>(window);
    if (data == nullptr)
        return;
    const int32_t bottom = top + height - 1;
    const WinDrawData* array = looks(window, instance);
    const bool oneLine = (window->getStatus() & WIN_STATUS_ONE_LINE) != 0;
    const GameWindow* slider = TheWindowManager->resolve(data->slider);
    const Color black = TheWindowManager->makeColor(0, 0, 0, 255);
    // Scrolling moves the start of row 0 above the area: with top = 100 and displayPos = 30 the
    // first row starts at 70.
    int32_t rowY = top - data->displayPos;
    for (int32_t i = 0; i < data->endPos; ++i) {
        const ListBoxRow& row = data->rows[i];
        const int32_t rowHeight = row.height;
        const int32_t rowTop = rowY;
        // Rows lie one pixel apart. The position has to advance before the skip below, or rows
        // after a hidden one would be drawn too high.
        rowY += rowHeight + 1;
        // listHeight is compared as a running height from the top of the list: once the previous
        // row reaches past the visible range, this row and the later ones are out of view and the
        // loop can stop.
        if (i > 0 && data->rows[i - 1].listHeight > data->displayPos + data->displayHeight)
            break;
        // The row ends above the visible range, or has no cells to draw.
        if (row.listHeight < data->displayPos || row.cells.empty())
            continue;
        // A row counts as selected through the single selectPos or through the list of multiple
        // selections.
        const bool selected = data->selectPos == i ||
                              std::find(data->selections.begin(), data->selections.end(), i) != data->selections.end();
        // The selection bar needs all four pieces (1 left, 2 right, 3 centre, 4 small centre); if
        // one is missing the row gets no bar, though its cells are still drawn.
        if (selected && array[1].image != nullptr && array[2].image != nullptr && array[3].image != nullptr &&
            array[4].image != nullptr) {
            const int32_t left = ax + 1;
            // Keeps the bar at least as wide as its two end pieces together in a very narrow list.
            const int32_t right = std::max(ax + width, left + imageWidth(array[1].image) + imageWidth(array[2].image));
            // The bar is fitted to the visible part of the row instead of clipped, because
            // horizontalStrip sets a clip of its own and leaves clipping off. For that reason the
            // bar is also finished before the cells set theirs.
            const int32_t y1 = std::max(rowTop, top - 3);
            const int32_t y2 = std::min(rowTop + rowHeight + 1, bottom);
            horizontalStrip(array[1].image, array[3].image, array[2].image, array[4].image, left, right, y1, y2 - y1);
        }
        int32_t columnX = ax;
        for (int32_t c = 0; c < data->columns && c < static_cast<int32_t>(row.cells.size()); ++c) {
            // A column without a stored width gets 0, so its clip region is empty and the next
            // column starts at the same x.
            int32_t columnWidth = c < static_cast<int32_t>(data->columnWidth.size()) ? data->columnWidth[c] : 0;
            // While the slider is hidden, a lone column takes the whole row width less 3 pixels
            // and its stored width is ignored.
            if (data->columns == 1 && slider != nullptr && slider->isHidden())
                columnWidth = width - 3;
            // Each cell has its own region, so long text cannot run into the next column and a row
            // half scrolled out is cut at the list's edges.
            setClip(columnX, std::max(rowTop, top - 3), columnX + columnWidth, std::min(rowTop + rowHeight, bottom));
            const ListBoxCell& cell = row.cells[c];
            if (cell.cellType == LISTBOX_TEXT && cell.text != nullptr) {
                if (oneLine)
                    cell.text->setWordWrap(0);
                cell.text->draw(columnX + 5, rowTop, cell.color, black);
            } else if (cell.cellType == LISTBOX_IMAGE && cell.image != nullptr) {
                // A cell size below 1 means the image fills the column or the row.
                int32_t iw = cell.width < 1 ? columnWidth : cell.width;
                // The first column's image is one pixel narrower, which also brings it under the
                // centring rule below. In a column of 50 it becomes 49, half the difference rounds
                // to 0, and the lower limit places it at columnX + 1.
                if (c == 0)
                    iw -= 1;
                const int32_t ih = cell.height < 1 ? rowHeight : cell.height;
                int32_t ix = columnX;
                if (iw < columnWidth)
                    ix = std::max(columnX + (columnWidth - iw) / 2, columnX + 1);
                int32_t iy = rowTop;
                if (ih < rowHeight)
                    iy = rowTop + (rowHeight - ih) / 2;
                drawImage(cell.image, ix, iy + 1, ix + iw, iy + ih + 1, cell.color);
            }
            // Advances for empty cells too, so the columns stay lined up from row to row.
            columnX += columnWidth;
        }
        clipOff();
    }
}

// The window text as a title at (x + 1, y); answers the top of the area below it.
int32_t drawTitle(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    // Without a title the area below starts at the window's own top and keeps its full height.
    if (window->getTextLength() == 0)
        return f.y;
    drawText(window, instance->getTextDisplayString(), f.x + 1, f.y, textColours(window, instance));
    // The area starts one pixel under the title: with y = 100 and a font height of 14 it starts at
    // 115.
    return f.y + fontHeightOf(window) + 1;
}

// Answers -1 when the slider is missing or hidden, so that a shown slider of width 0 can still be
// told apart.
int32_t shownSliderWidth(const GameWindow* window)
{
    const ListBoxData* data = gadgetRecord<ListBoxData>(window);
    const GameWindow* slider = data != nullptr ? TheWindowManager->resolve(data->slider) : nullptr;
    return slider != nullptr && !slider->isHidden() ? slider->getWidth() : -1;
}

// ---- text ----

void staticTextDrawText(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    const StaticTextData* data = gadgetRecord<StaticTextData>(window);
    // The hilite argument is false, so static text does not change colour under the mouse.
    const TextDrawData& colours = textColours(window, instance, false);
    if (data == nullptr || data->text == nullptr || colours.color == WIN_COLOR_UNDEFINED ||
        data->text->getTextLength() == 0)
        return;
    DisplayString* text = data->text;
    const uint32_t status = window->getStatus();
    if (text->getFont() != window->getFont())
        text->setFont(window->getFont());
    // Font, wrapping and hot-key mode are set before getSize, because the centring below depends
    // on the measured size.
    text->setWordWrap(f.w - 10);
    text->setWordWrapCentered((status & WIN_STATUS_WRAP_CENTERED) != 0);
    const Color hotKey = TheWritableGlobalData != nullptr ? TheWritableGlobalData->hotKeyTextColor : White;
    text->setUseHotKey((status & WIN_STATUS_HOTKEY_TEXT) != 0, hotKey);
    int32_t tw = 0;
    int32_t th = 0;
    text->getSize(&tw, &th);
    // The centred offset is negative when the text is larger than the window: a height of 20 with
    // text of 30 gives -5. The clip region set below then trims both sides evenly.
    const int32_t ox = data->centeredX ? f.w / 2 - tw / 2 : data->xOffset;
    const int32_t oy = data->centeredY ? f.h / 2 - th / 2 : data->yOffset;
    // This clip region is given to the string, not to the display, so no clipOff has to follow.
    text->setClipRegion(IRegion2D{{f.x, f.y}, {f.x + f.w, f.y + f.h}});
    text->draw(f.x + ox, f.y + oy, colours.color, colours.borderColor);
}

// A step counter and the fraction of a step left over from earlier draws. The counter wraps at
// 256, a multiple of the 16-step blink cycle, so wrapping causes no visible jump.
struct CaretBlink {
    uint8_t counter = 0;
    float carried = 0.0f;
};

// One instance serves all text entries. It moves on only when an entry with the focus is drawn.
CaretBlink& caretBlink()
{
    static CaretBlink blink;
    return blink;
}

// The x the text starts at: from the start, or scrolled so that its end lies in the right half.
int32_t entryTextX(int32_t ax, int32_t aw, int32_t t)
{
    if (t < aw)
        return ax + 2;
    // Below 2 the half-width would be 0 and the remainder further down would divide by zero.
    if (aw < 2)
        return ax + 2; // no half-width to scroll by
    // The text jumps by half the area instead of creeping with every letter. With aw = 100 and t =
    // 130 it starts at ax - 48 and ends at ax + 82; at t = 150 it starts at ax - 98 and ends at ax
    // + 52, which leaves room to type on.
    const int32_t half = aw / 2;
    return ax + 2 + (t % half) + half - t;
}

void textEntryDrawText(GameWindow* window, WinInstanceData* instance, int32_t ax, int32_t ay, int32_t aw, int32_t ah)
{
    TextEntryData* data = gadgetRecord<TextEntryData>(window);
    if (data == nullptr)
        return;
    const Frame f = frameOf(window);
    if (data->composition != nullptr)
        data->composition->setText(UnicodeString());
    const bool composing =
        TheIMEManager != nullptr && TheIMEManager->isAttachedWindow(window) && TheIMEManager->isComposing();
    // While an input method is composing in a secret field, the mask is rebuilt to count the
    // unfinished letters too: charPos 3 and compositionLength 2 give five stars. At other times
    // maskedText is drawn as it stands.
    if (composing && data->secretText && data->maskedText != nullptr) {
        UnicodeString masked;
        for (int32_t i = 0; i < data->compositionLength + data->charPos; ++i)
            masked.concat(u'*');
        data->maskedText->setText(masked);
    }
    const TextDrawData& colours = textColours(window, instance);
    // An undefined text colour ends the draw here, so neither the caret nor the cursor position is
    // updated.
    if (colours.color == WIN_COLOR_UNDEFINED)
        return;
    DisplayString* shown = data->secretText ? data->maskedText : data->text;
    if (shown == nullptr)
        return;
    // Fonts must match the window's before the width is measured below, as the scroll position and
    // the caret depend on that width.
    for (DisplayString* s : {shown, data->composition})
        if (s != nullptr && s->getFont() != window->getFont())
            s->setFont(window->getFont());
    const int32_t t = shown->getWidth();
    int32_t end = 0;
    // Text drawn from the start may use the whole window; scrolled text is held to the inner area
    // so its hidden beginning does not show over the frame.
    const IRegion2D clip = data->drawTextFromStart ? IRegion2D{{f.x, f.y}, {f.x + f.w, f.y + f.h}}
                                                   : IRegion2D{{ax, ay}, {ax + aw, ay + ah}};
    for (DisplayString* s : {shown, data->composition})
        if (s != nullptr)
            s->setClipRegion(clip);
    const int32_t textX = data->drawTextFromStart ? ax + 5 : entryTextX(ax, aw, t);
    shown->draw(textX, ay, colours.color, colours.borderColor);
    end = textX + t;
    int32_t caretX = end;
    if (data->composition != nullptr && data->composition->getTextLength() > 0) {
        const TextDrawData& ime = instance->m_imeCompositeText;
        data->composition->draw(end, ay, ime.color, ime.borderColor);
        caretX = end + data->composition->getWidth();
    }
    // An entry inside a combo box also shows its caret when the combo box itself holds the focus.
    // Testing focus for null first makes parent non-null as well once the two are equal, so its
    // style can be read.
    const GameWindow* focus = TheWindowManager->getFocus();
    const GameWindow* parent = window->getParent();
    const bool hasFocus =
        focus == window || (focus != nullptr && parent == focus && (parent->getStyle() & GWS_COMBO_BOX) != 0);
    if (hasFocus) {
        CaretBlink& blink = caretBlink();
        // Bit 3 gives eight steps hidden, then eight shown. It is read before the counter moves,
        // so after a reset the caret stays hidden for the first eight steps.
        const bool shownNow = (blink.counter & 0x8) != 0;
        // Blinking follows the frame time scale, not the number of draws. At a scale of 0.5 the
        // first draw carries 0.5 and adds nothing, the second reaches 1.0 and adds one step.
        const float step = getFrameTimeScale() + blink.carried;
        const float whole = std::floor(step);
        blink.carried = step - whole;
        blink.counter = static_cast<uint8_t>(blink.counter + static_cast<uint32_t>(whole));
        if (shownNow)
            TheWindowManager->fillRect(colours.color, 1.0f, caretX, f.y + 3, caretX + 2, f.y + f.h - 3);
    }
    // Stored relative to the window, unlike caretX, and updated whether or not the entry has the
    // focus.
    window->setCursorPosition(caretX - f.x + 2, 0);
}

void textEntryArea(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    const int32_t fh = fontHeightOf(window);
    // One-line entries, and windows lower than two lines of text, centre the line vertically;
    // taller ones start 5 pixels from the top. With a height of 30 and a font of 16, 30 is less
    // than 32, so the text starts 7 down.
    const bool middle = (window->getStatus() & WIN_STATUS_ONE_LINE) != 0 || f.h < 2 * fh;
    textEntryDrawText(window, instance, f.x + 5, middle ? f.y + (f.h - fh) / 2 : f.y + 5, f.w - 10, fh);
}

// The tab rectangle of tab i in screen coordinates.
void tabRect(const TabControlData& data, const Frame& f, int32_t i, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    // Tabs on the left or right edge stack downwards by tabHeight, the others run across by
    // tabWidth: with a width of 80, tab 2 of a top row starts 160 after tabsLeft.
    const bool alongSide = data.tabEdge == TAB_EDGE_LEFT || data.tabEdge == TAB_EDGE_RIGHT;
    *x1 = f.x + data.tabsLeft + (alongSide ? 0 : i * data.tabWidth);
    *y1 = f.y + data.tabsTop + (alongSide ? i * data.tabHeight : 0);
    *x2 = *x1 + data.tabWidth;
    *y2 = *y1 + data.tabHeight;
}

// Shared walk of both tab control variants. It paints the window itself first, then calls drawTab
// with the draw-data entry and the screen corners of each tab, so the variants differ only in how
// one tab is painted.
template <typename DrawTab>
void drawTabs(GameWindow* window, WinInstanceData* instance, DrawTab&& drawTab)
{
    Y3DGameWinDefaultDraw(window, instance);
    const uint32_t status = window->getStatus();
    // A see-through window gets no border even when the border bit is set.
    if ((status & WIN_STATUS_BORDER) != 0 && (status & WIN_STATUS_SEE_THRU) == 0)
        window->drawBorder();
    const TabControlData* data = gadgetRecord<TabControlData>(window);
    if (data == nullptr)
        return;
    const Frame f = frameOf(window);
    // Limits the loop to the pane maximum even if the record holds a larger count.
    const int32_t count = std::min(data->tabCount, MAX_TAB_PANES);
    for (int32_t i = 0; i < count; ++i) {
        // A disabled pane keeps its disabled look even when it is the active one. The state is
        // taken per tab here, so the window's own enabled and hilite bits play no part.
        const WinDrawData* array = data->subPaneDisabled[i] ? instance->m_disabledDrawData
                                   : i == data->activeTab   ? instance->m_hiliteDrawData
                                                            : instance->m_enabledDrawData;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        tabRect(*data, f, i, &x1, &y1, &x2, &y2);
        // Every tab has an entry of its own, starting at 1: tab 0 uses entry 1, tab 1 entry 2.
        drawTab(array[i + 1], x1, y1, x2, y2);
    }
}

// The helpers above use the window, the instance and TheWindowManager without testing them, so a
// gadget draw function must pass this check first. TheDisplay is not covered; code that uses it
// tests it separately.
bool ready(const GameWindow* window, const WinInstanceData* instance)
{
    return window != nullptr && instance != nullptr && TheWindowManager != nullptr;
}

} // namespace

// Clears the counter and the carried fraction together, which starts the blink at its hidden half.
void resetTextEntryCaretBlink()
{
    caretBlink() = CaretBlink{};
}

void Y3DGadgetPushButtonDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    // Entry 1 is the selected look and entry 0 the normal one, within whichever array the state
    // picked.
    colourBox(looks(window, instance)[isSelected(instance) ? 1 : 0], f.x, f.y, f.w, f.h);
    pushButtonDrawExtras(window, instance, f);
}

void Y3DGadgetPushButtonImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    // Entry 5 is the unselected centre piece, and its presence marks a three-piece button. The
    // enabled array is asked whatever the state, so a button does not switch layout when it is
    // disabled or hilited. Overlay states force the single image.
    if (instance->m_enabledDrawData[5].image != nullptr && (window->getStatus() & WIN_STATUS_USE_OVERLAY_STATES) == 0)
        pushButtonDrawThreePiece(window, instance, f);
    else
        pushButtonDrawOneImage(window, instance, f);
}

namespace {

void checkBoxDrawText(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    DisplayString* text = instance->getTextDisplayString();
    if (text == nullptr || window->getTextLength() == 0)
        return;
    int32_t th = 0;
    text->getSize(nullptr, &th);
    // Text starts one window height in from the left, leaving a square at the front for the box.
    drawText(window, text, f.x + f.h, f.y + f.h / 2 - th / 2, textColours(window, instance));
}

void centredText(GameWindow* window, WinInstanceData* instance, const Frame& f)
{
    DisplayString* text = instance->getTextDisplayString();
    if (text == nullptr || window->getTextLength() == 0)
        return;
    // The font is set before measuring so that the size used for centring is the size that is
    // drawn.
    if (text->getFont() != window->getFont())
        text->setFont(window->getFont());
    int32_t tw = 0;
    int32_t th = 0;
    text->getSize(&tw, &th);
    drawText(window, text, f.x + f.w / 2 - tw / 2, f.y + f.h / 2 - th / 2, textColours(window, instance));
}

} // namespace

void Y3DGadgetCheckBoxDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const WinDrawData* array = looks(window, instance);
    colourBox(array[0], f.x, f.y, f.w, f.h);
    // The box is a third of the height on each side and sits a third of the way down: a window of
    // 160 by 30 gets a 10 pixel square at offset 10, 10.
    const int32_t s = f.h / 3;
    const int32_t sx = f.x + f.w / 16;
    const int32_t sy = f.y + s;
    const WinDrawData& box = array[isSelected(instance) ? 2 : 1];
    if (box.borderColor != WIN_COLOR_UNDEFINED)
        TheWindowManager->openRect(box.borderColor, 1.0f, sx, sy, sx + s, sy + s);
    // The cross is drawn for entry 1 as well as entry 2, so an unchecked box stays empty only if
    // entry 1 leaves its fill colour undefined.
    if (box.color != WIN_COLOR_UNDEFINED) {
        TheWindowManager->drawLine(box.color, 1.0f, sx, sy, sx + s, sy + s);
        TheWindowManager->drawLine(box.color, 1.0f, sx, sy + s, sx + s, sy);
    }
    checkBoxDrawText(window, instance, f);
}

void Y3DGadgetCheckBoxImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const int32_t ox = instance->m_imageOffset.x;
    // The picture is a square 6 pixels smaller than the window's height, with 3 pixels free above
    // and below: a height of 30 gives 24 by 24.
    drawImage(looks(window, instance)[isSelected(instance) ? 2 : 1].image, f.x + ox, f.y + 3, f.x + ox + f.h - 6,
              f.y + f.h - 3);
    checkBoxDrawText(window, instance, f);
}

void Y3DGadgetRadioButtonDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const WinDrawData* array = looks(window, instance);
    colourBox(array[0], f.x, f.y, f.w, f.h);
    // Two upright lines cut a square cell, as wide as the window is high, from each end.
    if (array[0].borderColor != WIN_COLOR_UNDEFINED) {
        TheWindowManager->drawLine(array[0].borderColor, 1.0f, f.x + f.h, f.y, f.x + f.h, f.y + f.h);
        TheWindowManager->drawLine(array[0].borderColor, 1.0f, f.x + f.w - f.h, f.y, f.x + f.w - f.h, f.y + f.h);
    }
    // The lamp colour fills both end cells, from entry 2 when selected and entry 1 when not; an
    // undefined colour leaves them as the background painted them.
    const Color lamp = array[isSelected(instance) ? 2 : 1].color;
    if (lamp != WIN_COLOR_UNDEFINED) {
        TheWindowManager->fillRect(lamp, 1.0f, f.x + 1, f.y + 1, f.x + f.h - 1, f.y + f.h - 1);
        TheWindowManager->fillRect(lamp, 1.0f, f.x + f.w - f.h, f.y + 1, f.x + f.w - 1, f.y + f.h - 1);
    }
    centredText(window, instance, f);
}

void Y3DGadgetRadioButtonImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const bool selected = isSelected(instance);
    // A selected button takes entries 3 to 5 of the hilite array whatever its other state, even
    // when disabled. Unselected ones take entries 0 to 2 of the state's array.
    const WinDrawData* array = selected ? instance->m_hiliteDrawData : looks(window, instance);
    const int32_t first = selected ? 3 : 0;
    // The pieces are stored as left, centre, right. There is no small centre, so a remaining gap
    // is filled with a cut centre tile.
    horizontalStrip(array[first].image, array[first + 1].image, array[first + 2].image, nullptr,
                    f.x + instance->m_imageOffset.x, f.x + f.w, f.y + instance->m_imageOffset.y, f.h);
    centredText(window, instance, f);
}

void Y3DGadgetTabControlDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    // drawTabs hands over corners while colourBox wants a size, hence the subtraction.
    drawTabs(window, instance, [](const WinDrawData& entry, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        colourBox(entry, x1, y1, x2 - x1, y2 - y1);
    });
}

void Y3DGadgetTabControlImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    drawTabs(window, instance, [](const WinDrawData& entry, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        drawImage(entry.image, x1, y1, x2, y2);
    });
}

void Y3DGadgetListBoxDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    // The title is drawn above the box, and the box starts at the returned top, so painting it
    // afterwards does not cover the title.
    const int32_t top = drawTitle(window, instance, f);
    const int32_t areaHeight = f.h - (top - f.y);
    colourBox(looks(window, instance)[0], f.x, top, f.w, areaHeight);
    const int32_t slider = shownSliderWidth(window);
    // A shown slider takes its width plus a 3 pixel gap from the rows: a window of 200 with a
    // slider of 16 leaves 181.
    const int32_t rowWidth = slider >= 0 ? f.w - (slider + 3) : f.w;
    // Rows start 4 pixels inside the area, and the height shrinks by the same 4 so that the bottom
    // edge stays put.
    listBoxDrawRows(window, instance, f.x, top + 4, rowWidth, areaHeight - 4);
}

void Y3DGadgetListBoxImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const ListBoxData* data = gadgetRecord<ListBoxData>(window);
    const GameWindow* slider = data != nullptr ? TheWindowManager->resolve(data->slider) : nullptr;
    // The slider's width comes off whether it is shown or hidden, and background and rows share
    // the result.
    const int32_t width = f.w - (slider != nullptr ? slider->getWidth() : 0);
    const int32_t ox = f.x + instance->m_imageOffset.x;
    const int32_t oy = f.y + instance->m_imageOffset.y;
    // The picture spans the full height, title included, so it has to be painted before the title.
    drawImage(looks(window, instance)[0].image, ox, oy, ox + width, oy + f.h);
    const int32_t top = drawTitle(window, instance, f);
    listBoxDrawRows(window, instance, f.x, top + 4, width, f.h - (top - f.y) - 4);
}

void Y3DGadgetComboBoxDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const int32_t top = drawTitle(window, instance, f);
    // The box covers only the area under the title, which is why it can be painted after it.
    colourBox(looks(window, instance)[0], f.x, top, f.w, f.h - (top - f.y));
}

void Y3DGadgetComboBoxImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const int32_t ox = f.x + instance->m_imageOffset.x;
    const int32_t oy = f.y + instance->m_imageOffset.y;
    // Background first: the picture also lies behind the title line and would hide it otherwise.
    drawImage(looks(window, instance)[0].image, ox, oy, ox + f.w, oy + f.h);
    drawTitle(window, instance, f);
}

void Y3DGadgetHorizontalSliderDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    // Paints the track alone; the slider's value has no influence on this variant.
    colourBox(looks(window, instance)[0], f.x, f.y, f.w, f.h);
}

void Y3DGadgetHorizontalSliderImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance) || TheDisplay == nullptr)
        return;
    const SliderData* data = gadgetRecord<SliderData>(window);
    // Both tick pictures come from the disabled array in every state: entry 0 for a filled tick,
    // entry 1 for an empty one.
    const Image* filled = instance->m_disabledDrawData[0].image;
    const Image* empty = instance->m_disabledDrawData[1].image;
    const float scale = static_cast<float>(TheDisplay->width()) / TickReferenceWidth;
    // Tick size in pixels, used for width and height alike. On a display 1600 wide the scale is 2,
    // so a picture 12 wide gives 24. A missing picture gives 0 and ends the draw below.
    const int32_t g = static_cast<int32_t>(static_cast<float>(imageWidth(filled)) * scale);
    if (data == nullptr || g < 1)
        return;
    const Frame f = frameOf(window);
    // One gap is added to the width because the last tick needs none after it. With a width of 100
    // and ticks of 8, 102 / 10 gives 10 ticks; they take 98 pixels and start 1 pixel in.
    const int32_t count = (f.w + TickGap) / (g + TickGap);
    if (count < 1)
        return;
    const int32_t rowWidth = count * g + (count - 1) * TickGap;
    const int32_t x0 = f.x + (f.w - rowWidth) / 2;
    // The glow is painted before the ticks so it lies behind them. It uses one picture more than
    // there are ticks, each shifted left by half a tick, so the glow reaches past both ends of the
    // row.
    if (isHilited(instance)) {
        const Image* glow = instance->m_hiliteDrawData[0].image;
        for (int32_t i = 0; i <= count; ++i) {
            const int32_t gx = x0 - g / 2 + i * (g + TickGap);
            drawImage(glow, gx, f.y + g / 3, gx + g + 2, f.y + g / 3 + g + 2);
        }
    }
    const int32_t range = data->maxVal - data->minVal;
    // The value is spread over the window's full width, not over the row of ticks. An empty range
    // puts it at the left edge and avoids a division by zero.
    const float valueX = range > 0 ? static_cast<float>(f.x) + static_cast<float>(data->position - data->minVal) /
                                                                   static_cast<float>(range) * static_cast<float>(f.w)
                                   : static_cast<float>(f.x);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t tx = x0 + i * (g + TickGap);
        // A tick lights when its left edge is reached. With a width of 100, ticks at 1, 11, 21 and
        // so on, and a value halfway, valueX is 50 and five ticks light. The first test keeps all
        // of them dark at the minimum, even a tick that starts at the window's edge.
        const bool lit = data->position > data->minVal && valueX >= static_cast<float>(tx);
        drawImage(lit ? filled : empty, tx, f.y, tx + g, f.y + g);
    }
}

void Y3DGadgetVerticalSliderImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const WinDrawData* array = looks(window, instance);
    const Image* top = array[0].image;
    const Image* bottom = array[1].image;
    const Image* centre = array[2].image;
    const Image* smallCentre = array[3].image;
    const int32_t x = f.x + instance->m_imageOffset.x;
    const int32_t y1 = f.y + instance->m_imageOffset.y;
    // The offset moves the bottom as well as the top, so the slider keeps its full height.
    const int32_t y2 = f.y + f.h + instance->m_imageOffset.y;
    const int32_t th = imageHeight(top);
    const int32_t bh = imageHeight(bottom);
    // As in horizontalStrip, ends that do not fit are squeezed to half the height each and the
    // middle is left out.
    if (y2 - y1 <= th + bh) {
        const int32_t middle = y1 + (y2 - y1) / 2;
        drawImage(top, x, y1, x + imageWidth(top), middle);
        drawImage(bottom, x, middle, x + imageWidth(bottom), y2);
        return;
    }
    drawImage(top, x, y1, x + imageWidth(top), y1 + th);
    const int32_t end = y2 - bh;
    int32_t at = y1 + th;
    if (const int32_t ch = imageHeight(centre); ch > 0)
        for (; at + ch <= end; at += ch)
            drawImage(centre, x, at, x + imageWidth(centre), at + ch);
    // Here the centre does not stand in for a missing small centre; without one the gap before the
    // bottom piece stays unpainted.
    if (const int32_t sh = imageHeight(smallCentre); sh > 0 && at < end) {
        setClip(x, at, x + imageWidth(smallCentre), end);
        for (; at < end; at += sh)
            drawImage(smallCentre, x, at, x + imageWidth(smallCentre), at + sh);
        clipOff();
    }
    drawImage(bottom, x, end, x + imageWidth(bottom), y2);
}

void Y3DGadgetProgressBarDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    // Progress bars ignore the hilite state and choose only between the enabled and disabled
    // arrays.
    const WinDrawData* array = looks(window, instance, false);
    colourBox(array[0], f.x, f.y, f.w, f.h);
    // Multiplying before dividing keeps the precision of whole numbers: 37 percent of 150 is 5550
    // / 100, so 55 pixels.
    const int32_t b = progressBarPercent(window) * f.w / 100;
    const WinDrawData& bar = array[4];
    if (b > 1 && bar.borderColor != WIN_COLOR_UNDEFINED)
        TheWindowManager->openRect(bar.borderColor, 1.0f, f.x, f.y, f.x + b, f.y + f.h);
    // The fill lies one pixel inside the bar's border on each side, and bars shorter than 4 pixels
    // go without it.
    if (b >= 4 && bar.color != WIN_COLOR_UNDEFINED) {
        TheWindowManager->fillRect(bar.color, 1.0f, f.x + 1, f.y + 1, f.x + b - 1, f.y + f.h - 1);
        // A white line along the top and a light grey one down the left give the fill a raised
        // edge.
        TheWindowManager->drawLine(White, 1.0f, f.x + 1, f.y + 1, f.x + b - 1, f.y + 1);
        TheWindowManager->drawLine(ProgressBarEdge, 1.0f, f.x + 1, f.y + 1, f.x + 1, f.y + f.h - 1);
    }
}

void Y3DGadgetProgressBarImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const WinDrawData* array = looks(window, instance, false);
    const int32_t oy = f.y + instance->m_imageOffset.y;
    // Entry 1 is the right end and entry 2 the centre, unlike the radio button's order, so the
    // arguments are not in index order.
    horizontalStrip(array[0].image, array[2].image, array[1].image, nullptr, f.x + instance->m_imageOffset.x, f.x + f.w,
                    oy, f.h);
    const int32_t slotWidth = imageWidth(array[6].image);
    if (slotWidth < 1)
        return; // no bar image: no slots
    // Leaves 10 pixels free at each end of the frame for the slots.
    const int32_t span = f.w - 20;
    const int32_t slots = span / slotWidth;
    // Only whole slots light up. With a width of 220 and slots of 16, the span is 200 and holds 12
    // slots; 50 percent gives 100 / 16, so 6 are lit, and 100 percent lights all 12.
    const int32_t lit = span * progressBarPercent(window) / 100 / slotWidth;
    for (int32_t i = 0; i < slots; ++i) {
        const int32_t sx = f.x + 10 + i * slotWidth;
        // Entry 6 is a lit slot and entry 5 an unlit one, both drawn at the lit picture's width
        // with 5 pixels free above and below.
        drawImage(array[i < lit ? 6 : 5].image, sx, oy + 5, sx + slotWidth, oy + 5 + f.h - 10);
    }
}

void Y3DGadgetStaticTextDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    // Hilite is left out for the background just as staticTextDrawText leaves it out for the text,
    // so the two stay in step.
    colourBox(looks(window, instance, false)[0], f.x, f.y, f.w, f.h);
    staticTextDrawText(window, instance, f);
}

void Y3DGadgetStaticTextImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const int32_t ox = f.x + instance->m_imageOffset.x;
    const int32_t oy = f.y + instance->m_imageOffset.y;
    drawImage(looks(window, instance, false)[0].image, ox, oy, ox + f.w, oy + f.h);
    staticTextDrawText(window, instance, f);
}

void Y3DGadgetTextEntryDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    colourBox(looks(window, instance)[0], f.x, f.y, f.w, f.h);
    textEntryArea(window, instance, f);
}

void Y3DGadgetTextEntryImageDraw(GameWindow* window, WinInstanceData* instance)
{
    if (!ready(window, instance))
        return;
    const Frame f = frameOf(window);
    const WinDrawData* array = looks(window, instance);
    // The frame has its pieces in the order left, right, centre, small centre, and is painted
    // before the text it surrounds.
    horizontalStrip(array[0].image, array[2].image, array[1].image, array[3].image, f.x + instance->m_imageOffset.x,
                    f.x + f.w, f.y + instance->m_imageOffset.y, f.h);
    textEntryArea(window, instance, f);
}

// Draws what the button's own record adds: overlay image first, then the clock, then the border on
// top. A window without that record draws nothing.
void drawPushButtonData(GameWindow* window, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const PushButtonData* data = gadgetRecord<PushButtonData>(window);
    if (data == nullptr || TheDisplay == nullptr)
        return;
    drawImage(data->overlayImage, x, y, x + w, y + h);
    if (data->clockKind == PUSH_BUTTON_CLOCK_PERCENT || data->clockKind == PUSH_BUTTON_CLOCK_REMAINING) {
        // A clock that is not set again each frame disappears.
        const int64_t frame = TheGameClient != nullptr ? static_cast<int64_t>(TheGameClient->frameNumber()) : 0;
        // The difference is signed, so a clock stamped later than the current frame gives a
        // negative age and is not drawn.
        const int64_t age = frame - data->clockFrame;
        // Accepts a clock set during this frame or the one before, so it shows whether it is set
        // before or after the button is drawn. One set in frame 10 is drawn in frames 10 and 11
        // and gone in 12.
        if (age == 0 || age == 1) {
            if (data->clockKind == PUSH_BUTTON_CLOCK_PERCENT)
                TheDisplay->drawPercentClock(x, y, w, h, data->clockPercent, data->clockColor);
            else
                TheDisplay->drawRemainingPercentClock(x, y, w, h, data->clockPercent, data->clockColor);
        }
    }
    // The border lies one pixel outside the button, and drawOpenRect takes a size rather than a
    // far corner: a button 40 wide at x = 100 gets a rectangle from 99 with width 42.
    if (data->drawBorder && data->borderColor != WIN_COLOR_UNDEFINED)
        TheDisplay->drawOpenRect(x - 1, y - 1, w + 2, h + 2, 1.0f, data->borderColor);
}
