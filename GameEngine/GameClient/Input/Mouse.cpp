/*
 * Turns device events into raw mouse messages, reads the mouse and cursor settings from Mouse.ini,
 * and draws the tooltip and the cursor's text. update() collects a frame's events;
 * postRawMessages() then posts the position, runs the tooltip delay and replays the events one by
 * one through applyEvent(), which folds each into m_state and keeps the previous state for deltas
 * and drags. update() therefore has to come first. Pointer movement found on that path restarts
 * the delay that decides when drawTooltip() shows the text given to showCursorText().
 */
#include "GameEngine/GameClient/Input/Mouse.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/Input/Keyboard.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace {

// The raw messages of a button: down, double click, up, drag.
struct ButtonMessages {
    int32_t down, doubleClick, up, drag;
};
constexpr ButtonMessages LeftMessages{MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, MSG_RAW_MOUSE_LEFT_DOUBLE_CLICK,
                                      MSG_RAW_MOUSE_LEFT_BUTTON_UP, MSG_RAW_MOUSE_LEFT_DRAG};
constexpr ButtonMessages MiddleMessages{MSG_RAW_MOUSE_MIDDLE_BUTTON_DOWN, MSG_RAW_MOUSE_MIDDLE_DOUBLE_CLICK,
                                        MSG_RAW_MOUSE_MIDDLE_BUTTON_UP, MSG_RAW_MOUSE_MIDDLE_DRAG};
constexpr ButtonMessages RightMessages{MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, MSG_RAW_MOUSE_RIGHT_DOUBLE_CLICK,
                                       MSG_RAW_MOUSE_RIGHT_BUTTON_UP, MSG_RAW_MOUSE_RIGHT_DRAG};

// The position in this table is the cursor's index in m_cursors, so the order must follow the
// cursor numbering. Too many names do not compile, but too few would leave null pointers at the
// end, which cursorIndexOf() would then compare with.
constexpr const char* CursorNames[Mouse::CURSOR_COUNT] = {"None",
                                                          "Normal",
                                                          "Arrow",
                                                          "Scroll",
                                                          "Target",
                                                          "Move",
                                                          "AttackMove",
                                                          "AttackObj",
                                                          "ForceAttackObj",
                                                          "ForceAttackGround",
                                                          "Build",
                                                          "InvalidBuild",
                                                          "GenericInvalid",
                                                          "Select",
                                                          "EnterFriendly",
                                                          "EnterAggressive",
                                                          "SetRallyPoint",
                                                          "GetRepaired",
                                                          "GetHealed",
                                                          "DoRepair",
                                                          "ResumeConstruction",
                                                          "CaptureBuilding",
                                                          "SnipeVehicle",
                                                          "LaserGuidedMissiles",
                                                          "TankHunterTNTAttack",
                                                          "StabAttack",
                                                          "PlaceRemoteCharge",
                                                          "PlaceTimedCharge",
                                                          "Defector",
                                                          "Dock",
                                                          "FireFlame",
                                                          "FireBomb",
                                                          "PlaceBeacon",
                                                          "DisguiseAsVehicle",
                                                          "Waypoint",
                                                          "OutRange",
                                                          "StabAttackInvalid",
                                                          "PlaceChargeInvalid",
                                                          "Hack",
                                                          "ParticleUplinkCannon"};

// Each row ties a key of the Mouse block to a parser and to the place in Mouse::Settings it
// writes, so the parser has to suit the member's type. The row of nulls ends the table.
const FieldParse MouseFields[] = {
    {"TooltipFontName", INI::parseAsciiString, nullptr, offsetof(Mouse::Settings, tooltipFontName)},
    {"TooltipFontSize", INI::parseInt, nullptr, offsetof(Mouse::Settings, tooltipFontSize)},
    {"TooltipFontIsBold", INI::parseBool, nullptr, offsetof(Mouse::Settings, tooltipFontIsBold)},
    {"TooltipAnimateBackground", INI::parseBool, nullptr, offsetof(Mouse::Settings, tooltipAnimateBackground)},
    {"TooltipFillTime", INI::parseInt, nullptr, offsetof(Mouse::Settings, tooltipFillTime)},
    {"TooltipDelayTime", INI::parseInt, nullptr, offsetof(Mouse::Settings, tooltipDelayTime)},
    {"TooltipTextColor", INI::parseColorIntAlt, nullptr, offsetof(Mouse::Settings, tooltipTextColor)},
    {"TooltipHighlightColor", INI::parseColorIntAlt, nullptr, offsetof(Mouse::Settings, tooltipHighlightColor)},
    {"TooltipShadowColor", INI::parseColorIntAlt, nullptr, offsetof(Mouse::Settings, tooltipShadowColor)},
    {"TooltipBackgroundColor", INI::parseColorIntAlt, nullptr, offsetof(Mouse::Settings, tooltipBackgroundColor)},
    {"TooltipBorderColor", INI::parseColorIntAlt, nullptr, offsetof(Mouse::Settings, tooltipBorderColor)},
    {"TooltipWidth", INI::parsePercentToReal, nullptr, offsetof(Mouse::Settings, tooltipWidth)},
    {"CursorMode", INI::parseInt, nullptr, offsetof(Mouse::Settings, cursorMode)},
    {"UseTooltipAltTextColor", INI::parseBool, nullptr, offsetof(Mouse::Settings, useTooltipAltTextColor)},
    {"UseTooltipAltBackColor", INI::parseBool, nullptr, offsetof(Mouse::Settings, useTooltipAltBackColor)},
    {"AdjustTooltipAltColor", INI::parseBool, nullptr, offsetof(Mouse::Settings, adjustTooltipAltColor)},
    {"OrthoCamera", INI::parseBool, nullptr, offsetof(Mouse::Settings, orthoCamera)},
    {"OrthoZoom", INI::parseReal, nullptr, offsetof(Mouse::Settings, orthoZoom)},
    {"DragTolerance", INI::parseUnsignedInt, nullptr, offsetof(Mouse::Settings, dragTolerance)},
    {"DragTolerance3D", INI::parseUnsignedInt, nullptr, offsetof(Mouse::Settings, dragTolerance3D)},
    {"DragToleranceMS", INI::parseUnsignedInt, nullptr, offsetof(Mouse::Settings, dragToleranceMs)},
    {nullptr, nullptr, nullptr, 0},
};

// These offsets count from a MouseCursorDef, so parseFields() must be handed one as its target,
// not the Mouse or its settings.
const FieldParse CursorFields[] = {
    {"CursorText", INI::parseAsciiString, nullptr, offsetof(MouseCursorDef, cursorText)},
    {"CursorTextColor", INI::parseColorIntAlt, nullptr, offsetof(MouseCursorDef, cursorTextColor)},
    {"CursorTextDropColor", INI::parseColorIntAlt, nullptr, offsetof(MouseCursorDef, cursorTextDropColor)},
    {"Texture", INI::parseAsciiString, nullptr, offsetof(MouseCursorDef, texture)},
    {"Image", INI::parseAsciiString, nullptr, offsetof(MouseCursorDef, image)},
    {"Y3DModel", INI::parseAsciiString, nullptr, offsetof(MouseCursorDef, model)},
    {"Y3DAnim", INI::parseAsciiString, nullptr, offsetof(MouseCursorDef, animation)},
    {"Y3DScale", INI::parseReal, nullptr, offsetof(MouseCursorDef, modelScale)},
    {"Loop", INI::parseBool, nullptr, offsetof(MouseCursorDef, loop)},
    {"HotSpot", INI::parseIntCoord2D, nullptr, offsetof(MouseCursorDef, hotSpot)},
    {"Frames", INI::parseInt, nullptr, offsetof(MouseCursorDef, frames)},
    {"FPS", INI::parseReal, nullptr, offsetof(MouseCursorDef, fps)},
    {"Directions", INI::parseInt, nullptr, offsetof(MouseCursorDef, directions)},
    {nullptr, nullptr, nullptr, 0},
};

uint32_t keyboardModifiers()
{
    return TheKeyboard != nullptr ? TheKeyboard->modifiers() : 0u;
}

// Packs a colour with alpha in the top byte, then red, green and blue. Each part is capped first,
// so a value above 255 cannot spill into its neighbour: alpha 255, red 300, green 128, blue 0 give
// 0xFFFF8000.
Color colourOf(const RGBAColorInt& colour)
{
    return (std::min(colour.alpha, 255u) << 24) | (std::min(colour.red, 255u) << 16) |
           (std::min(colour.green, 255u) << 8) | std::min(colour.blue, 255u);
}

// Each of red, green and blue of `colour` (a byte b standing for b / 255) mapped by `channel` to
// 0..255, with `alpha`.
template <typename Channel>
Color mappedColour(Color colour, uint32_t alpha, Channel channel)
{
    Color result = std::min(alpha, 255u) << 24;
    for (const int shift : {16, 8, 0})
        result |= std::min<Color>(channel((colour >> shift) & 0xFFu), 255u) << shift;
    return result;
}

// The wrap width in pixels used after a font refresh, and whenever the width worked out from the
// display is too small to use.
constexpr int32_t TooltipDefaultWrap = 120;

} // namespace

Mouse::Mouse() = default;

// The strings belong to the display string manager and go back to it; if the manager is already
// gone, they are not touched.
Mouse::~Mouse()
{
    if (TheDisplayStringManager != nullptr) {
        TheDisplayStringManager->freeDisplayString(m_tooltipString);
        TheDisplayStringManager->freeDisplayString(m_cursorTextString);
    }
}

void Mouse::init()
{
    // Cleared before the refresh, which copies this text into the new string.
    m_tooltipText.clear();
    refreshTooltipFont();
    // Taken from the settings as they stand now; settings read later reach these colours at the
    // next init() or showCursorText().
    m_tooltipTextColour = colourOf(m_settings.tooltipTextColor);
    m_tooltipBackColour = colourOf(m_settings.tooltipBackgroundColor);
    m_events.fill(MouseEvent{});
    m_state = MouseEvent{};
    m_previous = MouseEvent{};
    m_minX = 0;
    m_minY = 0;
    // Bounds of an 800 by 600 display, in force until fitToDisplay() replaces them.
    m_maxX = 799;
    m_maxY = 599;
    m_absolutePositions = false;
    m_eventCount = 0;
    m_currentCursor = PAUSE_CURSOR;
    if (TheDisplayStringManager != nullptr) {
        // The old string is given back first, so calling init() again does not leave one behind.
        TheDisplayStringManager->freeDisplayString(m_cursorTextString);
        m_cursorTextString = TheDisplayStringManager->newDisplayString();
    }
}

void Mouse::refreshTooltipFont()
{
    if (TheDisplayStringManager == nullptr)
        return;
    TheDisplayStringManager->freeDisplayString(m_tooltipString);
    m_tooltipString = TheDisplayStringManager->newDisplayString();
    if (TheFontLibrary != nullptr) {
        GameFont* font = nullptr;
        // A tooltip font named by the language data wins over the one of Mouse.ini, and only its
        // size is scaled.
        if (TheGlobalLanguageData != nullptr && !TheGlobalLanguageData->tooltipFontName.name.isEmpty()) {
            const FontDesc& desc = TheGlobalLanguageData->tooltipFontName;
            font =
                TheFontLibrary->findOrLoadFont(desc.name, TheGlobalLanguageData->scaledPointSize(desc.size), desc.bold);
        } else {
            font = TheFontLibrary->findOrLoadFont(m_settings.tooltipFontName, m_settings.tooltipFontSize,
                                                  m_settings.tooltipFontIsBold);
        }
        m_tooltipString->setFont(font);
    }
    m_tooltipWrap = TooltipDefaultWrap;
    m_tooltipString->setWordWrap(m_tooltipWrap);
    // The new string starts without the text. It has to be put back here, since showCursorText()
    // sets a text only when it differs from m_tooltipText.
    m_tooltipString->setText(m_tooltipText);
}

void Mouse::reset()
{
    // Drops a part-turned notch, so that it does not count towards the next turn. Pointer, buttons
    // and settings stay as they are.
    m_wheelRemainder = 0;
}

void Mouse::update()
{
    // Counts every call, also a nested one; applyEvent() stamps button changes with it.
    ++m_inputFrame;
    // A call that arrives while takeEvent() is running returns here, else it would write over the
    // events being collected.
    if (m_updating)
        return;
    m_updating = true;
    int count = 0;
    // At most EVENT_COUNT events are taken in one call. Each call fills the array from its start,
    // so events not posted before the next update() are lost.
    while (count < EVENT_COUNT && takeEvent(m_events[static_cast<std::size_t>(count)]))
        ++count;
    m_eventCount = count;
    m_updating = false;
}

// Folds one event into m_state. Button states last from event to event, while button events, wheel
// amounts and deltas belong to this event alone. firstOfFrame lets held buttons report a drag once
// per batch, whatever the event says about them.
void Mouse::applyEvent(const MouseEvent& event, bool firstOfFrame)
{
    // Cleared first, else a press would be reported again with the next event.
    m_state.left.event = MBE_NONE;
    m_state.right.event = MBE_NONE;
    m_state.middle.event = MBE_NONE;
    m_state.wheel = 0;
    m_state.fineWheel = event.wheel;
    m_state.horizontalWheel = event.horizontalWheel;
    m_state.time = event.time;
    // The first amount that is not a whole number of steps marks the wheel as a fine one for good.
    // Until then postEventMessages() sends no fine wheel messages.
    if (event.wheel % WHEEL_STEP != 0)
        m_fineWheelSeen = true;
    // The three arrays must keep the same order, since one index runs through all of them.
    // m_previous still holds the preceding event here.
    MouseButton* held[] = {&m_state.left, &m_state.right, &m_state.middle};
    const MouseButton* previous[] = {&m_previous.left, &m_previous.right, &m_previous.middle};
    const MouseButton* given[] = {&event.left, &event.right, &event.middle};
    // Only a press or a drag carries on as a drag: a button held after a double click sends none.
    if (firstOfFrame)
        for (int i = 0; i < 3; ++i)
            if (held[i]->state != MBS_UP && (previous[i]->event == MBE_DOWN || previous[i]->event == MBE_DRAG))
                held[i]->event = MBE_DRAG;

    // Absolute events give the pointer's place, relative ones a movement to add.
    if (m_absolutePositions) {
        m_state.x = event.x;
        m_state.y = event.y;
    } else {
        m_state.x += event.x;
        m_state.y += event.y;
    }
    // While scrolling is locked the pointer may leave the bounds, so movement past the edge still
    // gives a delta.
    if (!m_scrollLock) {
        // std::clamp is undefined when the lower bound exceeds the upper one; the inner max rules
        // that out.
        m_state.x = std::clamp(m_state.x, m_minX, std::max(m_minX, m_maxX));
        m_state.y = std::clamp(m_state.y, m_minY, std::max(m_minY, m_maxY));
    }

    // A turn in the other direction drops what was left of the previous one.
    if ((m_wheelRemainder < 0 && event.wheel > 0) || (m_wheelRemainder > 0 && event.wheel < 0))
        m_wheelRemainder = 0;
    // Part turns add up until they make a whole step: three events of half a step each give 0, one
    // step and 0, with half a step left. Division rounds towards zero, so turning the other way
    // works alike: minus one and a half steps give minus one and leave minus a half.
    m_wheelRemainder += event.wheel;
    const int32_t notches = m_wheelRemainder / WHEEL_STEP;
    m_state.wheel = notches * WHEEL_STEP;
    m_wheelRemainder -= notches * WHEEL_STEP;

    for (int i = 0; i < 3; ++i) {
        MouseButton& button = *held[i];
        // A frame of 0 means the event says nothing about this button, which then merely goes on
        // dragging if it was. Otherwise only a change of state makes an event, so a repeated state
        // is not a second press.
        if (given[i]->frame != 0) {
            if (given[i]->state != button.state) {
                button.frame = static_cast<int32_t>(m_inputFrame);
                if (given[i]->state == MBS_DOWN) {
                    button.event = MBE_DOWN;
                    button.state = MBS_DOWN;
                } else if (given[i]->state == MBS_DOUBLE_CLICK) {
                    button.event = MBE_DOUBLE_CLICK;
                    button.state = MBS_DOUBLE_CLICK;
                } else {
                    // Any state other than down or double click counts as a release.
                    button.event = MBE_UP;
                    button.state = MBS_UP;
                }
            }
        } else if (button.state != MBS_UP && (previous[i]->event == MBE_DOWN || previous[i]->event == MBE_DRAG)) {
            button.event = MBE_DRAG;
        }
    }

    // Measured after the clamp and against the preceding event, not the preceding frame: pushing
    // against the edge gives 0, and the deltas of a frame add up to its whole movement.
    m_state.deltaX = m_state.x - m_previous.x;
    m_state.deltaY = m_state.y - m_previous.y;
    // Has to come last, since the drag tests and the deltas above read the preceding event from
    // it.
    m_previous = m_state;
}

void Mouse::postRawMessages()
{
    if (TheMessageStream == nullptr)
        return;
    // Read once, so that all messages of this call carry the same modifiers.
    const uint32_t modifiers = keyboardModifiers();
    // Posted on every call, with or without events. The events are applied only at the end, so
    // this is the pointer as the previous call or setPosition() left it.
    GameMessage* position = TheMessageStream->newMessage(MSG_RAW_MOUSE_POSITION);
    position->pushPixel(ICoord2D{m_state.x, m_state.y});
    position->pushInteger(static_cast<int32_t>(modifiers));

    const uint32_t now = currentTimeMs();
    const GlobalData* data = TheWritableGlobalData;
    // A negative override stands for none and leaves the configured delay in force; 0 is a real
    // override and shows the tooltip at once.
    int32_t delay = m_tooltipDelayOverride >= 0 ? m_tooltipDelayOverride : m_settings.tooltipDelayTime;
    if (data != nullptr && data->scriptDebug)
        delay = 0;
    // The delay is raised to 0 before the cast, since a negative one would become a huge unsigned
    // number and the tooltip would not appear.
    if (Os::elapsedMilliseconds(now, m_lastMoveTime) >= static_cast<uint32_t>(std::max(delay, 0))) {
        // The fill starts over only on the change from hidden to shown; restarting it on every
        // call would keep the animation at its beginning. The flag says that the pointer has
        // rested long enough, not that there is a text.
        if (!m_tooltipShown) {
            m_tooltipFillWidth = 0;
            m_tooltipFillStart = now;
        }
        m_tooltipShown = true;
    } else {
        m_tooltipShown = false;
    }

    postEventMessages(modifiers);
}

// Applies and posts the events in turn, so each message carries the pointer and buttons as they
// were at its own event and not at the end of the frame. The message stream is not tested here:
// postRawMessages() has already done so.
void Mouse::postEventMessages(uint32_t modifiers)
{
    const auto post = [&](int32_t type) {
        GameMessage* message = TheMessageStream->newMessage(type);
        message->pushPixel(ICoord2D{m_state.x, m_state.y});
        return message;
    };
    for (int i = 0; i < m_eventCount; ++i) {
        applyEvent(m_events[static_cast<std::size_t>(i)], i == 0);
        // Real movement after the clamp restarts the tooltip delay; clicks and wheel turns alone
        // do not.
        if (m_state.deltaX != 0 || m_state.deltaY != 0)
            m_lastMoveTime = currentTimeMs();
        const std::pair<const MouseButton*, ButtonMessages> buttons[] = {
            {&m_state.left, LeftMessages}, {&m_state.middle, MiddleMessages}, {&m_state.right, RightMessages}};
        for (const auto& [button, messages] : buttons) {
            switch (button->event) {
            case MBE_DOWN:
            case MBE_DOUBLE_CLICK:
            case MBE_UP: {
                const int32_t type = button->event == MBE_DOWN ? messages.down
                                     : button->event == MBE_UP ? messages.up
                                                               : messages.doubleClick;
                // Argument order matters, because receivers such as MetaEventTranslator fetch by
                // index: a press or release carries position, modifiers and time, a drag carries
                // position, delta and modifiers.
                GameMessage* message = post(type);
                message->pushInteger(static_cast<int32_t>(modifiers));
                message->pushInteger(m_state.time);
                break;
            }
            case MBE_DRAG: {
                GameMessage* message = post(messages.drag);
                message->pushPixel(ICoord2D{m_state.deltaX, m_state.deltaY});
                message->pushInteger(static_cast<int32_t>(modifiers));
                break;
            }
            default: break;
            }
        }
        // Whole notches, signed by direction. Once the wheel is known as a fine one, the same
        // event can also give a fine message below, with the amount as the device reported it.
        if (m_state.wheel != 0) {
            GameMessage* message = post(MSG_RAW_MOUSE_WHEEL);
            message->pushInteger(m_state.wheel / WHEEL_STEP);
            message->pushInteger(static_cast<int32_t>(modifiers));
        }
        if (m_fineWheelSeen && m_state.fineWheel != 0) {
            GameMessage* message = post(MSG_RAW_MOUSE_WHEEL_FINE);
            message->pushInteger(m_state.fineWheel);
            message->pushInteger(static_cast<int32_t>(modifiers));
        }
        if (m_state.horizontalWheel != 0) {
            GameMessage* message = post(MSG_RAW_MOUSE_HWHEEL);
            message->pushInteger(m_state.horizontalWheel);
            message->pushInteger(static_cast<int32_t>(modifiers));
        }
    }
}

// Moves the previous state along, so the jump is not taken for a movement: it gives no delta and
// does not restart the tooltip delay. The position is not clamped here.
void Mouse::setPosition(int32_t x, int32_t y)
{
    m_state.x = x;
    m_state.y = y;
    m_previous.x = x;
    m_previous.y = y;
}

void Mouse::fitToDisplay()
{
    // Without a display the bounds stay as they were.
    if (TheDisplay == nullptr)
        return;
    m_minX = 0;
    m_minY = 0;
    m_maxX = static_cast<int32_t>(TheDisplay->width());
    m_maxY = static_cast<int32_t>(TheDisplay->height());
}

void Mouse::showCursorText(const UnicodeString& text, int32_t delayMs, const Color* colour, float widthFactor)
{
    // An empty text only sets the flag and leaves the former text in the string, so showing that
    // same text again needs no new setText().
    m_tooltipEmpty = text.isEmpty();
    m_tooltipDelayOverride = delayMs;
    if (!m_tooltipEmpty) {
        if (widthFactor != m_tooltipWidthFactor) {
            const float displayWidth = TheDisplay != nullptr ? static_cast<float>(TheDisplay->width()) : 0.0f;
            // On a display 1000 wide with a tooltipWidth of 0.25, a factor of 2 wraps at 500 and a
            // factor of 6 gives 1500, cut to 1000. Without a display the result is 0 and the
            // default wrap applies.
            const float wrap = std::min(displayWidth * m_settings.tooltipWidth * widthFactor, displayWidth);
            m_tooltipWrap = wrap <= 9.0f ? TooltipDefaultWrap : static_cast<int32_t>(wrap);
            if (m_tooltipString != nullptr)
                m_tooltipString->setWordWrap(m_tooltipWrap);
            m_tooltipWidthFactor = widthFactor;
        }
        // Called with an unchanged text, this leaves the string alone.
        if (text != m_tooltipText) {
            m_tooltipText = text;
            if (m_tooltipString != nullptr)
                m_tooltipString->setText(text);
        }
    }
    // An alternate colour (its red, green and blue as 0..1) keeps the alpha of the configured one.
    m_tooltipTextColour = colourOf(m_settings.tooltipTextColor);
    m_tooltipBackColour = colourOf(m_settings.tooltipBackgroundColor);
    if (colour != nullptr) {
        // Adjusting moves text into the upper half of the range and background into the lower,
        // which keeps them apart: a byte of 100 becomes 177 as text and 50 as background.
        const bool adjust = m_settings.adjustTooltipAltColor;
        if (m_settings.useTooltipAltTextColor)
            m_tooltipTextColour = mappedColour(*colour, m_settings.tooltipTextColor.alpha, [adjust](Color byte) {
                return adjust ? (byte + 255u) / 2u : byte; // (c + 1) x 127.5, else c x 255
            });
        if (m_settings.useTooltipAltBackColor)
            m_tooltipBackColour = mappedColour(*colour, m_settings.tooltipBackgroundColor.alpha, [adjust](Color byte) {
                return adjust ? byte / 2u : byte; // c x 127.5, else c x 255
            });
    }
}

// A null colour keeps the one set before. Colours are stored even while there is no string to
// draw.
void Mouse::setCursorText(const UnicodeString& text, const Color* colour, const Color* shadowColour)
{
    if (m_cursorTextString != nullptr)
        m_cursorTextString->setText(text);
    if (colour != nullptr)
        m_cursorTextColour = *colour;
    if (shadowColour != nullptr)
        m_cursorTextShadowColour = *shadowColour;
}

const UnicodeString& Mouse::cursorText() const
{
    // Static, so that the returned reference outlives the call when there is no string.
    static const UnicodeString none;
    return m_cursorTextString != nullptr ? m_cursorTextString->getText() : none;
}

// Takes over the text and colours defined for a cursor about to be shown. It compares with
// m_currentCursor but does not set it, so it has to run before that changes, else it takes the
// cursor for the current one and returns.
void Mouse::takeCursorText(int32_t cursor)
{
    if (cursor == m_currentCursor || m_cursorTextString == nullptr || cursor < 0 || cursor >= CURSOR_COUNT)
        return;
    const MouseCursorDef& def = m_cursors[static_cast<std::size_t>(cursor)];
    if (def.cursorText.isEmpty()) {
        // A cursor without a text clears the one its predecessor left.
        m_cursorTextString->setText(UnicodeString());
        return;
    }
    const UnicodeString text = TheGameText != nullptr ? TheGameText->lookUpString(def.cursorText) : UnicodeString();
    const Color colour = colourOf(def.cursorTextColor);
    const Color shadow = colourOf(def.cursorTextDropColor);
    setCursorText(text, &colour, &shadow);
}

void Mouse::drawTooltip()
{
    if (TheScriptEngine != nullptr && TheScriptEngine->isScreenFadeActive())
        return;
    if (!isTooltipShown() || TheDisplay == nullptr || m_tooltipString == nullptr ||
        m_tooltipString->getTextLength() == 0)
        return;
    int32_t width = 0;
    int32_t height = 0;
    m_tooltipString->getSize(&width, &height);
    int32_t x = m_state.x;
    int32_t y = m_state.y;
    // Near the bottom the box moves up by its own height. With a bound of 600, a pointer at 590
    // and a height of 16, 610 is past the bound and the box starts at 574.
    if (m_maxY < y + height + 4)
        y -= height;
    // With the animation the box grows along with the text; otherwise it has its full width from
    // the start.
    const int32_t drawnWidth = m_settings.tooltipAnimateBackground ? std::min(width, m_tooltipFillWidth) : width;
    // The box starts 20 to the right of the pointer, or ends at the pointer where that does not
    // fit. With a bound of 800 and a width of 100, a pointer at 600 puts it at 620 and one at 700
    // puts it at 600.
    x += m_maxX < x + width + 24 ? -width : 20;

    TheDisplay->drawFillRect(x, y, drawnWidth + 2, height + 2, m_tooltipBackColour);
    TheDisplay->drawOpenRect(x, y, drawnWidth + 2, height + 2, 1.0f, colourOf(m_settings.tooltipBorderColor));

    // The text up to the fill width, then a highlight band over its last 15 pixels.
    constexpr int32_t Band = 15;
    const int32_t textX = x + 2;
    const int32_t textY = y + 1;
    m_tooltipString->setClipRegion(IRegion2D{{textX, textY}, {textX + m_tooltipFillWidth, textY + height}});
    m_tooltipString->draw(textX, textY, m_tooltipTextColour, colourOf(m_settings.tooltipShadowColor));
    // The same text is drawn a second time, clipped to the band. When the fill ends at width + 15,
    // the band covers width to width + 15, past the text, so the highlight is gone.
    m_tooltipString->setClipRegion(
        IRegion2D{{textX + m_tooltipFillWidth - Band, textY}, {textX + m_tooltipFillWidth, textY + height}});
    m_tooltipString->draw(textX, textY, colourOf(m_settings.tooltipHighlightColor),
                          colourOf(m_settings.tooltipShadowColor));

    // Worked out after drawing, for the next draw; the first one after the tooltip appears has a
    // fill of 0.
    if (m_tooltipFillWidth < width + Band) {
        const uint32_t elapsed = Os::elapsedMilliseconds(currentTimeMs(), m_tooltipFillStart);
        // Follows elapsed time, not the number of draws: with a width of 200 and a fill time of 50
        // ms, 25 ms give 100, and the fill stops at 215. The product is taken in 64 bits, as a
        // tooltip left standing would overflow 32.
        const int64_t fill = static_cast<int64_t>(elapsed) * width / m_settings.tooltipFillTime;
        m_tooltipFillWidth = static_cast<int32_t>(std::min<int64_t>(fill, width + Band));
    }
}

void Mouse::drawCursorText()
{
    if (m_cursorTextString == nullptr || m_cursorTextString->getTextLength() == 0)
        return;
    int32_t width = 0;
    int32_t height = 0;
    m_cursorTextString->getSize(&width, &height);
    // Half the size is taken off, so the text is centred on the pointer.
    m_cursorTextString->draw(m_state.x - width / 2, m_state.y - height / 2, m_cursorTextColour,
                             m_cursorTextShadowColour);
}

// Hides the tooltip at once and counts the delay from now, as if the pointer had just moved.
void Mouse::restartTooltipDelay()
{
    m_tooltipShown = false;
    m_lastMoveTime = currentTimeMs();
}

// The limits themselves still pass: with a dragTolerance of 5, a distance of 5 on either axis is
// within it. timeB must be the later time. The unsigned difference stays right when the
// millisecond counter wraps round, but swapped times give a huge value and the answer false.
bool Mouse::withinClickTolerance(const ICoord2D& a, const ICoord2D& b, uint32_t timeA, uint32_t timeB) const
{
    return static_cast<uint32_t>(std::abs(a.x - b.x)) <= m_settings.dragTolerance &&
           static_cast<uint32_t>(std::abs(a.y - b.y)) <= m_settings.dragTolerance &&
           timeB - timeA <= m_settings.dragToleranceMs;
}

// Ignores case, so "attackmove" gives 6. Null, empty and unknown names give -1, which callers must
// test before indexing m_cursors.
int32_t Mouse::cursorIndexOf(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    const AsciiString text(name);
    for (int32_t i = 0; i < CURSOR_COUNT; ++i)
        if (text.compareNoCase(CursorNames[i]) == 0)
            return i;
    return -1;
}

void Mouse::readMouseBlock(INI& ini, void* store)
{
    // The store is the pointer that readMouseIni() handed over when it installed this reader.
    Mouse& mouse = *static_cast<Mouse*>(store);
    // Read into a copy: a block that fails part-way leaves the settings as they were.
    Settings settings = mouse.m_settings;
    // The copy starts from the present settings, so keys the block leaves out keep their values.
    ini.parseFields(&settings, MouseFields);
    // The tooltip's fill step divides by the fill time.
    settings.tooltipFillTime = std::max(settings.tooltipFillTime, 1);
    mouse.m_settings = settings;
}

void Mouse::readCursorBlock(INI& ini, void* store)
{
    Mouse& mouse = *static_cast<Mouse*>(store);
    const char* name = ini.nextTokenOrNull();
    const int32_t index = cursorIndexOf(name);
    // A block of another name is not read: its field lines then reach the top level, which refuses
    // them.
    if (index < 0)
        return;
    // Read into a copy: a block that fails part-way leaves the cursor as it was.
    MouseCursorDef cursor = mouse.m_cursors[static_cast<std::size_t>(index)];
    // Takes the spelling of the table, not that of the file, which may differ in case.
    cursor.name = CursorNames[index];
    ini.parseFields(&cursor, CursorFields);
    // The cursor table holds 8 directions per cursor.
    cursor.directions = std::clamp(cursor.directions, 1, MAX_DIRECTIONS);
    mouse.m_cursors[static_cast<std::size_t>(index)] = cursor;
    // Counts blocks, not cursors: one defined twice counts twice in the log line.
    ++mouse.m_cursorsRead;
}

void Mouse::readMouseIni(DefinitionLoader* definitions)
{
    if (definitions == nullptr)
        return;
    m_cursorsRead = 0;
    // Tested before the readers are installed, so a run without the file only logs a warning.
    if (!definitions->fileExists(MouseIniFile)) {
        logText(LogCategory::Client, LogLevel::Warn, "Mouse.ini not found: the cursors keep their defaults");
        return;
    }
    installBlockReader("Mouse", &Mouse::readMouseBlock, this);
    installBlockReader("MouseCursor", &Mouse::readCursorBlock, this);
    // Takes the readers out again on leaving the function, also when loadFile() throws. Otherwise
    // they would stay installed with a pointer to this Mouse and could be called after its end.
    struct Removal {
        Mouse* mouse;
        ~Removal()
        {
            removeBlockReader("MouseCursor", mouse);
            removeBlockReader("Mouse", mouse);
        }
    } removal{this};
    definitions->loadFile(MouseIniFile, DefinitionLoadMode::Overwrite, nullptr);
    logText(LogCategory::Client, LogLevel::Info,
            std::string("Mouse.ini read: ") + std::to_string(m_cursorsRead) + " cursors");
}
