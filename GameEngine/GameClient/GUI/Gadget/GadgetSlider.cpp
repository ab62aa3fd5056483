/*
 * Runs horizontal and vertical sliders, keeping a value in SliderData and the place of a thumb,
 * the slider's first child, in step with each other. Drags, track clicks and arrow keys change the
 * value and report it to the owner as WMSG_SLIDER_TRACK, while set-value and set-range messages
 * change it without a report. Both directions share one input and one system handler, told apart
 * by a flag. Conversion between value and pixels rests on pixelsPerUnit, which must be computed
 * from the range before a thumb can be placed; a scale of 0 marks a slider with no usable track.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetSlider.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/KeyDefs.h"

#include <algorithm>

namespace {

// The horizontal thumb's row and the track lengths the thumb takes up.
constexpr int32_t HorizontalThumbY = 10;
// Taken off the slider's length before scaling, because the thumb's leading edge can travel only
// that much less than the full length.
constexpr int32_t HorizontalThumbLength = 13;
constexpr int32_t VerticalThumbLength = 16;
// A resized slider's thumb: 16 across the track.
constexpr int32_t ResizedThumbLength = 16;
// A drag released this close to an end of a horizontal track sets that end's value.
constexpr int32_t SliderEndMargin = 6;
// Value units per key press, not pixels.
constexpr int32_t SliderKeyStep = 2;

// A snapshot for one message: the record, the thumb and the slider's screen origin, against which
// mouse and thumb positions are compared. data is null when the slider has no record, so callers
// test it before use.
struct SliderGeometry {
    GameWindow* slider;
    SliderData* data;
    GameWindow* thumb; // none for a slider without children
    int32_t screenX, screenY;
};

SliderGeometry sliderGeometryOf(GameWindow* slider)
{
    SliderGeometry g{slider, gadgetRecord<SliderData>(slider), slider->getFirstChild(), 0, 0};
    slider->getScreenPosition(&g.screenX, &g.screenY);
    return g;
}

// Value units to thumb pixels, truncated.
int32_t sliderPixels(int64_t units, float pixelsPerUnit)
{
    // The units come in as 64 bits because the difference of two 32-bit values may not fit in 32.
    // For example, 3 units at 0.5 pixels each are 1.5, placed at pixel 1.
    return static_cast<int32_t>(static_cast<double>(units) * static_cast<double>(pixelsPerUnit));
}

// Thumb pixels to value units, truncated and kept within 32 bits; pixelsPerUnit is above 0.
int64_t sliderUnitsAt(int32_t pixels, float pixelsPerUnit)
{
    // Clamped before the cast, since converting a double too large for the integer type is
    // undefined. The bound, 2 to the power 32, exceeds the widest possible span of a 32-bit range,
    // so no real value is cut off.
    const double units = static_cast<double>(static_cast<float>(pixels) / pixelsPerUnit);
    return static_cast<int64_t>(std::clamp(units, -4294967296.0, 4294967296.0));
}

// Puts the thumb where data.position says, so the value must be stored first. Horizontal distance
// counts from the minimum at the left, vertical distance from the maximum at the top. With a range
// of 0 to 100 at 1 pixel per unit, value 30 gives x 30 or y 70.
void placeSliderThumb(GameWindow* slider, const SliderData& data, bool vertical)
{
    GameWindow* thumb = slider->getFirstChild();
    if (thumb == nullptr)
        return;
    if (vertical)
        thumb->setPosition(0, sliderPixels(static_cast<int64_t>(data.maxVal) - data.position, data.pixelsPerUnit));
    else
        thumb->setPosition(sliderPixels(static_cast<int64_t>(data.position) - data.minVal, data.pixelsPerUnit),
                           HorizontalThumbY);
}

void notifySliderTrack(GameWindow* slider, const SliderData& data)
{
    notifyGadgetOwner(slider, WMSG_SLIDER_TRACK, static_cast<WindowMsgData>(static_cast<uint32_t>(data.position)));
}

// Goes through the slider's own message so that its handler does the range check, stores the value
// and places the thumb in one go.
void sendSliderValue(GameWindow* slider, int32_t value)
{
    if (TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(slider, WMSG_SLIDER_SET_VALUE,
                                            static_cast<WindowMsgData>(static_cast<uint32_t>(value)), 0);
}

// A track too short for the thumb: every drag and click gives the minimum.
bool settleAtMinimum(const SliderGeometry& g, bool vertical)
{
    // Also guards sliderUnitsAt, which divides by this scale. With the scale at 0 the thumb lands
    // at offset 0 in either direction, whatever the range.
    if (g.data->pixelsPerUnit > 0.0f)
        return false;
    g.data->position = g.data->minVal;
    placeSliderThumb(g.slider, *g.data, vertical);
    return true;
}

// Takes the value from a thumb that has already been moved. The mouse decides only near the ends
// of the track; elsewhere the thumb's centre does. The owner is notified in every case, even when
// the value stays the same.
void valueFromHorizontalThumb(GameWindow* slider, WindowMsgData position)
{
    const SliderGeometry g = sliderGeometryOf(slider);
    if (g.data == nullptr)
        return;
    SliderData& data = *g.data;
    if (!settleAtMinimum(g, false)) {
        const int32_t mouse = unpackX(position);
        const int32_t s = g.screenX;
        const int32_t w = slider->getWidth();
        const int32_t thumbWidth = g.thumb != nullptr ? g.thumb->getWidth() : 0;
        int32_t thumbX = 0, thumbY = 0;
        if (g.thumb != nullptr)
            g.thumb->getScreenPosition(&thumbX, &thumbY);
        const int32_t centre = thumbX + thumbWidth / 2;
        // Tested before the thumb's place, so an end is reachable without pixel accuracy. With the
        // slider at screen x 100 and 113 wide, a mouse beyond 207 gives the maximum and one before
        // 106 the minimum.
        if (mouse > s + w - SliderEndMargin) {
            sendSliderValue(slider, data.maxVal);
        } else if (mouse < s + SliderEndMargin) {
            // Half the thumb's width is on both sides of the comparison, so this means the thumb's
            // left edge lies left of the slider; it is pulled back to 0.
            sendSliderValue(slider, data.minVal);
        } else if (centre < s + thumbWidth / 2) {
            if (g.thumb != nullptr)
                g.thumb->setPosition(0, HorizontalThumbY);
            data.position = data.minVal;
        } else if (centre >= s + w - thumbWidth / 2) {
            if (g.thumb != nullptr)
                g.thumb->setPosition(sliderPixels(static_cast<int64_t>(data.maxVal) - data.minVal, data.pixelsPerUnit) -
                                         SliderEndMargin,
                                     HorizontalThumbY);
            data.position = data.maxVal;
        } else {
            // The margin of 6 equals half of a 13-pixel thumb, rounded down, so the offset is then
            // that of the thumb's left edge. With such a thumb 40 pixels into the track the centre
            // is at 46, and 46 - 6 = 40 pixels, or value 40 for a range from 0 at 1 pixel per
            // unit.
            const int64_t value = data.minVal + sliderUnitsAt(centre - s - SliderEndMargin, data.pixelsPerUnit);
            // Clamped in 64 bits before narrowing, so the sum cannot wrap past the range.
            data.position = static_cast<int32_t>(std::clamp<int64_t>(value, data.minVal, data.maxVal));
            if (g.thumb != nullptr) {
                int32_t x = 0, y = 0;
                g.thumb->getPosition(&x, &y);
                // Keeps x as dragged and resets the row, so the thumb cannot drift up or down off
                // its track.
                g.thumb->setPosition(x, HorizontalThumbY);
            }
        }
    }
    notifySliderTrack(slider, data);
}

// The vertical counterpart, with the maximum at the top. Unlike the horizontal one it has no end
// margin: the mouse must be past the slider's edge before it alone decides the value.
void valueFromVerticalThumb(GameWindow* slider, WindowMsgData position)
{
    const SliderGeometry g = sliderGeometryOf(slider);
    if (g.data == nullptr)
        return;
    SliderData& data = *g.data;
    if (!settleAtMinimum(g, true)) {
        const int32_t mouse = unpackY(position);
        const int32_t s = g.screenY;
        const int32_t h = slider->getHeight();
        const int32_t thumbHeight = g.thumb != nullptr ? g.thumb->getHeight() : 0;
        int32_t thumbX = 0, thumbY = 0;
        if (g.thumb != nullptr)
            g.thumb->getScreenPosition(&thumbX, &thumbY);
        const int32_t centre = thumbY + thumbHeight / 2;
        if (mouse > s + h) {
            sendSliderValue(slider, data.minVal);
        } else if (mouse < s) {
            // True when the thumb's top edge is at or above the slider's top; the thumb is then
            // set flush with it.
            sendSliderValue(slider, data.maxVal);
        } else if (centre <= s + thumbHeight / 2) {
            if (g.thumb != nullptr)
                g.thumb->setPosition(0, 0);
            data.position = data.maxVal;
        } else if (centre >= s + h - thumbHeight / 2) {
            if (g.thumb != nullptr)
                g.thumb->setPosition(0, h - thumbHeight);
            data.position = data.minVal;
        } else {
            // Removing half the height turns the centre back into the thumb's top edge, and the
            // distance is counted down from the maximum. A slider 116 high with a 16-pixel thumb
            // and range 0 to 100 has 1 pixel per unit; a thumb 30 pixels below the top gives 100 -
            // 30 = 70.
            const int64_t units = sliderUnitsAt(centre - thumbHeight / 2 - s, data.pixelsPerUnit);
            // Kept within the range (a range below 0 would otherwise end above its maximum).
            data.position = static_cast<int32_t>(std::clamp<int64_t>(data.maxVal - units, data.minVal, data.maxVal));
        }
    }
    notifySliderTrack(slider, data);
}

// A click on the track moves the thumb toward the click by at most a fifth of the track, then
// takes the value from the thumb.
void clickOnTrack(GameWindow* slider, WindowMsgData position, bool vertical)
{
    const SliderGeometry g = sliderGeometryOf(slider);
    if (g.thumb == nullptr || TheWindowManager == nullptr)
        return;
    const int32_t length = vertical ? slider->getHeight() : slider->getWidth();
    const int32_t half = (vertical ? g.thumb->getHeight() : g.thumb->getWidth()) / 2;
    int32_t thumbX = 0, thumbY = 0;
    g.thumb->getPosition(&thumbX, &thumbY);
    // Click and thumb are both taken relative to the slider, so they can be compared.
    const int32_t click = vertical ? unpackY(position) - g.screenY : unpackX(position) - g.screenX;
    const int32_t centre = (vertical ? thumbY : thumbX) + half;
    const int32_t reach = length / 5;
    // With length 100 and a 13-pixel thumb at 0, half is 6, the centre 6 and the reach 20. A click
    // at 80 is cut to 26, and the thumb is placed at 26 - 6 = 20.
    int32_t target = click < centre ? std::max(click, centre - reach) : std::min(click, centre + reach);
    target = std::min(target, length - half);
    // The lower bound is applied last so that it wins when the thumb is longer than the track:
    // length 10 with half 6 gives target 4, raised to 6, and the thumb stays at 0 instead of going
    // negative.
    const int32_t placed = std::max(target, half) - half;
    if (vertical)
        g.thumb->setPosition(0, placed);
    else
        g.thumb->setPosition(placed, HorizontalThumbY);
    // Must follow the move, because the drag handler reads the value off the thumb. The click
    // position goes along in data2, so a horizontal click within the end margin selects that end's
    // value even if the thumb was moved only part of the way.
    TheWindowManager->sendSystemMessage(slider, WMSG_BUTTON_DRAG, 0, position);
}

void stepSliderByKey(GameWindow* slider, bool up, bool vertical)
{
    SliderData* data = gadgetRecord<SliderData>(slider);
    if (data == nullptr)
        return;
    // The bounds leave room for a full step of 2, so no clamp is needed. With a maximum of 100,
    // value 98 goes to 100 but 99 stays. Downward, with a minimum of 0, 2 goes to 0 and 1 stays. A
    // refused step neither notifies nor moves the thumb.
    if (up && data->position < data->maxVal - 1)
        data->position += SliderKeyStep;
    else if (!up && data->minVal + 1 < data->position)
        data->position -= SliderKeyStep;
    else
        return;
    notifySliderTrack(slider, *data);
    placeSliderThumb(slider, *data, vertical);
}

WindowMsgHandledType sliderInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2,
                                 bool vertical)
{
    if (window == nullptr)
        return MSG_IGNORED;
    switch (message) {
    // The track reacts to the release; the press is consumed with no effect.
    case WMSG_LEFT_UP: clickOnTrack(window, data1, vertical); return MSG_HANDLED;
    case WMSG_LEFT_DOWN: return MSG_HANDLED;
    case WMSG_LEFT_DRAG:
        if ((window->getStyle() & GWS_MOUSE_TRACK) != 0)
            notifyGadgetOwner(window, WMSG_BUTTON_DRAG, data1);
        return MSG_HANDLED;
    case WMSG_MOUSE_ENTERING:
    case WMSG_MOUSE_LEAVING: {
        if ((window->getStyle() & GWS_MOUSE_TRACK) == 0)
            return MSG_HANDLED;
        trackGadgetMouse(window, message, 0);
        GameWindow* thumb = window->getFirstChild();
        // Read after trackGadgetMouse has updated the slider, so the thumb copies the new hilite.
        // It is the reverse of what the push button does when the mouse enters a horizontal
        // slider's thumb.
        if (!vertical && thumb != nullptr && (thumb->getStyle() & GWS_PUSH_BUTTON) != 0) {
            const uint32_t hilite = window->getState() & WIN_STATE_HILITED;
            thumb->setState((thumb->getState() & ~WIN_STATE_HILITED) | hilite);
        }
        return MSG_HANDLED;
    }
    case WMSG_KEY: {
        // Up raises a vertical slider and Right a horizontal one. The arrows across the track and
        // Tab are consumed but do nothing.
        const WindowMsgData increase = vertical ? KEY_UP : KEY_RIGHT;
        const WindowMsgData decrease = vertical ? KEY_DOWN : KEY_LEFT;
        const WindowMsgData acrossA = vertical ? KEY_LEFT : KEY_UP;
        const WindowMsgData acrossB = vertical ? KEY_RIGHT : KEY_DOWN;
        if (data1 == increase || data1 == decrease) {
            if (isKeyPress(data2))
                stepSliderByKey(window, data1 == increase, vertical);
            return MSG_HANDLED;
        }
        return data1 == KEY_TAB || data1 == acrossA || data1 == acrossB ? MSG_HANDLED : MSG_IGNORED;
    }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType sliderSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2,
                                  bool vertical)
{
    if (window == nullptr)
        return MSG_IGNORED;
    SliderData* data = gadgetRecord<SliderData>(window);
    switch (message) {
    case WMSG_CREATE: return MSG_HANDLED;
    case WMSG_DESTROY: freeGadgetRecord<SliderData>(window); return MSG_HANDLED;
    case WMSG_INPUT_FOCUS: answerGadgetFocus(window, data1, data2); return MSG_HANDLED;
    case WMSG_BUTTON_DRAG:
        // The mouse position arrives in data2, whether the message comes from the thumb or from
        // clickOnTrack.
        if (vertical)
            valueFromVerticalThumb(window, data2);
        else
            valueFromHorizontalThumb(window, data2);
        return MSG_HANDLED;
    case WMSG_RESIZED:
        // The thumb becomes as thick as the slider's new size across the track and 16 pixels along
        // it. The value, the scale and the thumb's position are not touched here.
        if (GameWindow* thumb = window->getFirstChild()) {
            const auto width = static_cast<int32_t>(data1);
            const auto height = static_cast<int32_t>(data2);
            if (vertical)
                thumb->setSize(width, ResizedThumbLength);
            else
                thumb->setSize(ResizedThumbLength, height);
        }
        return MSG_HANDLED;
    case WMSG_SLIDER_SET_VALUE: {
        const auto value = static_cast<int32_t>(static_cast<uint32_t>(data1));
        // A value outside the range is dropped, not clamped: value and thumb stay as they were.
        // The owner is not told either way.
        if (data != nullptr && value >= data->minVal && value <= data->maxVal) {
            data->position = value;
            placeSliderThumb(window, *data, vertical);
        }
        return MSG_HANDLED;
    }
    case WMSG_SLIDER_SET_RANGE:
        if (data != nullptr) {
            data->minVal = static_cast<int32_t>(static_cast<uint32_t>(data1));
            data->maxVal = static_cast<int32_t>(static_cast<uint32_t>(data2));
            // A new range always restarts at its minimum, so an old value cannot be left outside
            // it. The limits must be stored before the scale is computed, and the scale before the
            // thumb is placed.
            data->position = data->minVal;
            data->pixelsPerUnit =
                vertical ? sliderPixelsPerUnit(window->getHeight(), VerticalThumbLength, data->minVal, data->maxVal)
                         : sliderPixelsPerUnit(window->getWidth(), HorizontalThumbLength, data->minVal, data->maxVal);
            placeSliderThumb(window, *data, vertical);
        }
        return MSG_HANDLED;
    case WMSG_SELECTED:
        // The thumb was released.
        if (!vertical)
            return MSG_IGNORED;
        // A vertical slider reports its final value when the thumb is let go; a horizontal one
        // ignores the message, so its owner gets only the track notifications.
        if (data != nullptr)
            notifyGadgetOwner(window, WMSG_SLIDER_DONE,
                              static_cast<WindowMsgData>(static_cast<uint32_t>(data->position)));
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

} // namespace

// Pixels of thumb travel for one unit of value. A slider 113 long with a 13-pixel thumb and range
// 0 to 100 gives 100 / 100 = 1. An empty or reversed range, or a slider no longer than its thumb,
// gives 0, which callers must not divide by.
float sliderPixelsPerUnit(int32_t length, int32_t thumbLength, int32_t minVal, int32_t maxVal)
{
    // Both differences are taken in 64 bits, since a range such as the lowest to the highest
    // 32-bit value would overflow.
    const int64_t track = static_cast<int64_t>(length) - thumbLength;
    const int64_t span = static_cast<int64_t>(maxVal) - minVal;
    if (track <= 0 || span <= 0)
        return 0.0f;
    return static_cast<float>(track) / static_cast<float>(span);
}

// The public handlers only fix the direction flag; a change in behaviour belongs in sliderInput or
// sliderSystem, where it reaches both kinds of slider.
WindowMsgHandledType GadgetHorizontalSliderInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                 WindowMsgData data2)
{
    return sliderInput(window, message, data1, data2, false);
}

WindowMsgHandledType GadgetHorizontalSliderSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                  WindowMsgData data2)
{
    return sliderSystem(window, message, data1, data2, false);
}

WindowMsgHandledType GadgetVerticalSliderInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                               WindowMsgData data2)
{
    return sliderInput(window, message, data1, data2, true);
}

WindowMsgHandledType GadgetVerticalSliderSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2)
{
    return sliderSystem(window, message, data1, data2, true);
}
