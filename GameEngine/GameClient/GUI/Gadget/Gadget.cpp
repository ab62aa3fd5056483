/*
 * Carries out the steps the gadgets' callbacks have in common: reporting to an owner, following
 * mouse and focus state, passing text and preparing a gadget from a template. Reports go through
 * TheWindowManager to the window gadgetOwner picks, and highlighting is a bit in the gadget's own
 * state, changed before the report goes out. The template helpers supply instance data, status and
 * label text but create no window themselves.
 */
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetSlider.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTabControl.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/KeyDefs.h"

// Falling back to the gadget means that a report from one without an owner is sent to the gadget
// itself. The const is cast away because the result serves as a message target.
GameWindow* gadgetOwner(const GameWindow* gadget)
{
    if (gadget == nullptr)
        return nullptr;
    GameWindow* owner = gadget->getOwner();
    return owner != nullptr ? owner : const_cast<GameWindow*>(gadget);
}

WindowMsgHandledType notifyGadgetOwner(GameWindow* gadget, uint32_t message, WindowMsgData data2)
{
    if (TheWindowManager == nullptr || gadget == nullptr)
        return MSG_IGNORED;
    return TheWindowManager->sendSystemMessage(gadgetOwner(gadget), message, pointerParameter(gadget), data2);
}

// A part can go away between two calls, so test the result each time the reference is resolved.
GameWindow* gadgetPart(WindowRef ref)
{
    return TheWindowManager != nullptr ? TheWindowManager->resolve(ref) : nullptr;
}

bool isKeyPress(WindowMsgData state)
{
    return (state & KEY_BIT_DOWN) != 0;
}

// The gadget must not be null, as its style is read at once. The state changes before the report,
// so the owner finds the new highlight while handling it.
void trackGadgetMouse(GameWindow* gadget, uint32_t message, WindowMsgData data2)
{
    if ((gadget->getStyle() & GWS_MOUSE_TRACK) == 0)
        return;
    if (message == WMSG_MOUSE_ENTERING) {
        gadget->setState(gadget->getState() | WIN_STATE_HILITED);
        notifyGadgetOwner(gadget, WMSG_GADGET_ENTERING, data2);
    } else if (message == WMSG_MOUSE_LEAVING) {
        gadget->setState(gadget->getState() & ~WIN_STATE_HILITED);
        notifyGadgetOwner(gadget, WMSG_GADGET_LEAVING, data2);
    }
}

// Acceptance is written as true for a loss of focus as well as a gain. acceptedFlag carries the
// address of the sender's bool, or 0 when no answer is wanted.
void answerGadgetFocus(GameWindow* gadget, WindowMsgData flag, WindowMsgData acceptedFlag)
{
    if (flag != 0)
        gadget->setState(gadget->getState() | WIN_STATE_HILITED);
    else
        gadget->setState(gadget->getState() & ~WIN_STATE_HILITED);
    // notifyGadgetOwner does not fit here, because parameter 1 is the flag and the owner knows the
    // gadget by the id in parameter 2. Going through uint32_t keeps a negative id from being
    // sign-extended: -1 travels as 0xFFFFFFFF.
    if (TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(gadgetOwner(gadget), WMSG_FOCUS_CHANGED, flag,
                                            static_cast<WindowMsgData>(static_cast<uint32_t>(gadget->getId())));
    if (bool* accepted = parameterPointer<bool>(acceptedFlag))
        *accepted = true;
}

void answerGadgetFocusWhenGained(GameWindow* gadget, WindowMsgData flag, WindowMsgData acceptedFlag)
{
    // The 0 holds back the shared function's unconditional true, so the sender's bool is written
    // once, below: true on a gain, false on a loss.
    answerGadgetFocus(gadget, flag, 0);
    if (bool* accepted = parameterPointer<bool>(acceptedFlag))
        *accepted = flag != 0;
}

// A release of these keys also returns true, so the caller sees press and release as handled while
// the focus moves once, on the press.
bool moveTabFocusForKey(GameWindow* from, WindowMsgData key, WindowMsgData state)
{
    switch (key) {
    case KEY_TAB:
    case KEY_RIGHT:
    case KEY_DOWN:
        if (isKeyPress(state) && TheWindowManager != nullptr)
            TheWindowManager->focusNextInTabList(from);
        return true;
    case KEY_UP:
    case KEY_LEFT:
        if (isKeyPress(state) && TheWindowManager != nullptr)
            TheWindowManager->focusPrevInTabList(from);
        return true;
    default: return false;
    }
}

void setTextFromMessage(GameWindow* window, WindowMsgData text)
{
    if (const UnicodeString* given = parameterPointer<const UnicodeString>(text))
        window->setText(*given);
}

void playGadgetSound(const AsciiString& eventName)
{
    if (TheAudio != nullptr)
        TheAudio->addAudioEvent(AudioEventRTS(eventName));
}

// The message carries the address of the caller's string, not a copy, so a receiver must not keep
// that pointer.
void setGadgetText(GameWindow* window, const UnicodeString& text)
{
    if (window == nullptr || TheWindowManager == nullptr)
        return;
    TheWindowManager->sendSystemMessage(window, WMSG_SET_TEXT, pointerParameter(&text), 0);
}

// templateWindow must not be null. Fields not named below carry over from the template, so a new
// field that belongs to one window only needs its own reset here.
WinInstanceData instanceDataFromTemplate(const GameWindow* templateWindow, const AsciiString& name,
                                         const AsciiString* label)
{
    WinInstanceData data = *templateWindow->getInstanceData();
    // Left in the copy, these would make the new gadget refer to the template's own display
    // strings and video buffer.
    data.m_text = nullptr;
    data.m_tooltip = nullptr;
    data.m_videoBuffer = nullptr;
    data.m_owner = nullptr;
    data.m_state = 0;
    data.m_decoratedNameString = name;
    // The id follows from the name alone, so two gadgets made with the same name share an id. It
    // is 0 without a generator.
    data.m_id = TheNameKeyGenerator != nullptr ? static_cast<int32_t>(TheNameKeyGenerator->nameToKey(name)) : 0;
    if (label != nullptr)
        data.m_textLabelString = *label;
    else
        data.m_textLabelString.clear();
    data.m_tooltipString.clear();
    return data;
}

// The other status bits pass through unchanged. A hidden, disabled template gives a visible,
// enabled gadget.
uint32_t statusFromTemplate(const GameWindow* templateWindow)
{
    return (templateWindow->getStatus() & ~static_cast<uint32_t>(WIN_STATUS_HIDDEN)) | WIN_STATUS_ENABLED;
}

// An empty label counts as none: no look-up is made and the window keeps its text.
void applyTemplateLabel(GameWindow* window, const AsciiString* label)
{
    if (window == nullptr || label == nullptr || label->isEmpty() || TheGameText == nullptr)
        return;
    setGadgetText(window, TheGameText->lookUpString(*label));
}

// Runs while the lexicon is being constructed, before any row has a key, which works because bind
// compares names.
void bindGadgetFunctions(FunctionLexicon& lexicon)
{
    constexpr int32_t system = FunctionLexicon::TABLE_GAME_WIN_SYSTEM;
    constexpr int32_t input = FunctionLexicon::TABLE_GAME_WIN_INPUT;
    lexicon.bind(system, "GadgetPushButtonSystem", GadgetPushButtonSystem);
    lexicon.bind(input, "GadgetPushButtonInput", GadgetPushButtonInput);
    lexicon.bind(system, "GadgetCheckBoxSystem", GadgetCheckBoxSystem);
    lexicon.bind(input, "GadgetCheckBoxInput", GadgetCheckBoxInput);
    lexicon.bind(system, "GadgetRadioButtonSystem", GadgetRadioButtonSystem);
    lexicon.bind(input, "GadgetRadioButtonInput", GadgetRadioButtonInput);
    lexicon.bind(system, "GadgetTabControlSystem", GadgetTabControlSystem);
    lexicon.bind(input, "GadgetTabControlInput", GadgetTabControlInput);
    lexicon.bind(system, "GadgetHorizontalSliderSystem", GadgetHorizontalSliderSystem);
    lexicon.bind(input, "GadgetHorizontalSliderInput", GadgetHorizontalSliderInput);
    lexicon.bind(system, "GadgetVerticalSliderSystem", GadgetVerticalSliderSystem);
    lexicon.bind(input, "GadgetVerticalSliderInput", GadgetVerticalSliderInput);
    // The progress bar gets a system function only; the lexicon lists no input row for it.
    lexicon.bind(system, "GadgetProgressBarSystem", GadgetProgressBarSystem);
    lexicon.bind(system, "GadgetStaticTextSystem", GadgetStaticTextSystem);
    lexicon.bind(input, "GadgetStaticTextInput", GadgetStaticTextInput);
    lexicon.bind(system, "GadgetTextEntrySystem", GadgetTextEntrySystem);
    lexicon.bind(input, "GadgetTextEntryInput", GadgetTextEntryInput);
    lexicon.bind(system, "GadgetListBoxSystem", GadgetListBoxSystem);
    lexicon.bind(input, "GadgetListBoxInput", GadgetListBoxInput);
    // The list box has two input functions beside its one system function, each under its own
    // name.
    lexicon.bind(input, "GadgetListBoxMultiInput", GadgetListBoxMultiInput);
    lexicon.bind(system, "GadgetComboBoxSystem", GadgetComboBoxSystem);
    lexicon.bind(input, "GadgetComboBoxInput", GadgetComboBoxInput);
}
