// The window manager's gadget creation.

#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetSlider.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTabControl.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"

namespace {

// A horizontal slider's thumb: 13 x 16 at (0, 10); the track a vertical thumb takes up: 16.
constexpr int32_t CreatedThumbY = 10;
constexpr int32_t CreatedThumbWidth = 13;
constexpr int32_t CreatedThumbHeight = 16;
// Typing stops one unit short of this.
constexpr int16_t EntryCapacityLimit = 255;
constexpr int16_t EntryCapacityLowered = 256;

// A new display string holding the text of `source` (none: empty); none without a manager.
DisplayString* copiedDisplayString(const DisplayString* source)
{
    if (TheDisplayStringManager == nullptr)
        return nullptr;
    DisplayString* string = TheDisplayStringManager->newDisplayString();
    if (string != nullptr && source != nullptr)
        string->setText(source->getText());
    return string;
}

} // namespace

GameWindow* GameWindowManager::createGadgetWindow(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                  int32_t width, int32_t height, const WinInstanceData* instData,
                                                  uint32_t kindStyle, WindowSystemCallback system,
                                                  WindowInputCallback input, WindowDrawCallback imageDraw,
                                                  WindowDrawCallback plainDraw)
{
    if (instData == nullptr || (instData->getStyle() & kindStyle) == 0)
        return nullptr;
    GameWindow* window = winCreate(parent, status, x, y, width, height, system, instData);
    if (window == nullptr)
        return nullptr;
    window->setInputFunction(input);
    window->setDrawFunction((status & WIN_STATUS_IMAGE) != 0 ? imageDraw : plainDraw);
    window->setOwner(parent);
    return window;
}

void GameWindowManager::sendLabelText(GameWindow* window, const WinInstanceData* instData, bool entry)
{
    if (instData->m_textLabelString.isEmpty())
        return;
    const UnicodeString text = labelToText(instData->m_textLabelString);
    if (entry)
        textEntryPut(window, text);
    else
        setGadgetText(window, text);
}

GameWindow* GameWindowManager::createPushButton(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                int32_t width, int32_t height, WinInstanceData* instData,
                                                GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_PUSH_BUTTON, GadgetPushButtonSystem,
                           GadgetPushButtonInput, getPushButtonImageDrawFunc(), getPushButtonDrawFunc());
    if (window == nullptr)
        return nullptr;
    window->setUserData(nullptr);
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createCheckBox(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                              int32_t height, WinInstanceData* instData, GameFont* font,
                                              bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_CHECK_BOX, GadgetCheckBoxSystem,
                           GadgetCheckBoxInput, getCheckBoxImageDrawFunc(), getCheckBoxDrawFunc());
    if (window == nullptr)
        return nullptr;
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createRadioButton(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                 int32_t width, int32_t height, WinInstanceData* instData,
                                                 const RadioButtonData* data, GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_RADIO_BUTTON, GadgetRadioButtonSystem,
                           GadgetRadioButtonInput, getRadioButtonImageDrawFunc(), getRadioButtonDrawFunc());
    if (window == nullptr)
        return nullptr;
    attachGadgetRecord(window, data != nullptr ? *data : RadioButtonData{});
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createTabControl(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                int32_t width, int32_t height, WinInstanceData* instData,
                                                const TabControlData* data, GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_TAB_CONTROL, GadgetTabControlSystem,
                           GadgetTabControlInput, getTabControlImageDrawFunc(), getTabControlDrawFunc());
    if (window == nullptr)
        return nullptr;
    TabControlData* own = attachGadgetRecord(window, data != nullptr ? *data : TabControlData{});
    own->activeTab = 0;
    tabControlComputeTabRect(window);
    tabControlCreatePanes(window);
    tabControlShowPane(window, 0);
    assignDefaultGadgetLook(window, font, defaultLook);
    return window;
}

GameWindow* GameWindowManager::createSlider(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                            int32_t height, WinInstanceData* instData, const SliderData* data,
                                            GameFont* font, bool defaultLook)
{
    if (instData == nullptr)
        return nullptr;
    const uint32_t style = instData->getStyle();
    if ((style & (GWS_HORZ_SLIDER | GWS_VERT_SLIDER)) == 0)
        return nullptr;
    const bool horizontal = (style & GWS_HORZ_SLIDER) != 0;
    status |= WIN_STATUS_TAB_STOP;

    WindowDrawCallback draw = nullptr;
    if (horizontal) {
        draw = (status & WIN_STATUS_IMAGE) != 0 ? getHorizontalSliderImageDrawFunc() : getHorizontalSliderDrawFunc();
    } else {
        // The scroll bar of a list box draws plain.
        const bool inListBox = parent != nullptr && (parent->getStyle() & GWS_SCROLL_LISTBOX) != 0;
        draw = (status & WIN_STATUS_IMAGE) != 0 && !inListBox ? getVerticalSliderImageDrawFunc()
                                                              : getVerticalSliderDrawFunc();
    }
    GameWindow* window = createGadgetWindow(
        parent, status, x, y, width, height, instData, horizontal ? GWS_HORZ_SLIDER : GWS_VERT_SLIDER,
        horizontal ? GadgetHorizontalSliderSystem : GadgetVerticalSliderSystem,
        horizontal ? GadgetHorizontalSliderInput : GadgetVerticalSliderInput, draw, draw);
    if (window == nullptr)
        return nullptr;

    SliderData* own = attachGadgetRecord(window, data != nullptr ? *data : SliderData{});
    if (own->minVal == own->maxVal)
        own->maxVal = own->minVal + 1;
    own->pixelsPerUnit = horizontal ? sliderPixelsPerUnit(width, CreatedThumbWidth, own->minVal, own->maxVal)
                                    : sliderPixelsPerUnit(height, CreatedThumbHeight, own->minVal, own->maxVal);

    WinInstanceData thumbData;
    thumbData.m_owner = window;
    thumbData.m_style = GWS_PUSH_BUTTON | (style & GWS_MOUSE_TRACK);
    const uint32_t thumbStatus = (window->getStatus() & ~static_cast<uint32_t>(WIN_STATUS_HIDDEN)) |
                                 WIN_STATUS_DRAGABLE | WIN_STATUS_ENABLED;
    if (horizontal)
        createPushButton(window, thumbStatus, 0, CreatedThumbY, CreatedThumbWidth, CreatedThumbHeight, &thumbData,
                         nullptr, true);
    else
        createPushButton(window, thumbStatus, 0, 0, width, width + 1, &thumbData, nullptr, true);

    assignDefaultGadgetLook(window, font, defaultLook);
    return window;
}

GameWindow* GameWindowManager::createProgressBar(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                 int32_t width, int32_t height, WinInstanceData* instData,
                                                 GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_PROGRESS_BAR, GadgetProgressBarSystem,
                           nullptr, getProgressBarImageDrawFunc(), getProgressBarDrawFunc());
    if (window == nullptr)
        return nullptr;
    window->setUserData(nullptr); // 0 percent
    assignDefaultGadgetLook(window, font, defaultLook);
    return window;
}

GameWindow* GameWindowManager::createStaticText(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                int32_t width, int32_t height, WinInstanceData* instData,
                                                const StaticTextData* data, GameFont* font, bool defaultLook)
{
    if (instData != nullptr)
        instData->m_style &= ~static_cast<uint32_t>(GWS_TAB_STOP);
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_STATIC_TEXT, GadgetStaticTextSystem,
                           GadgetStaticTextInput, getStaticTextImageDrawFunc(), getStaticTextDrawFunc());
    if (window == nullptr)
        return nullptr;
    StaticTextData own = data != nullptr ? *data : StaticTextData{};
    own.text = copiedDisplayString(nullptr);
    if (own.text != nullptr)
        own.text->setWordWrapCentered((window->getStatus() & WIN_STATUS_WRAP_CENTERED) != 0);
    attachGadgetRecord(window, own);
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createTextEntry(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                               int32_t width, int32_t height, WinInstanceData* instData,
                                               const TextEntryData* data, GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_ENTRY_FIELD, GadgetTextEntrySystem,
                           GadgetTextEntryInput, getTextEntryImageDrawFunc(), getTextEntryDrawFunc());
    if (window == nullptr)
        return nullptr;
    const TextEntryData given = data != nullptr ? *data : TextEntryData{};
    TextEntryData own = given;
    own.text = copiedDisplayString(given.text);
    own.maskedText = copiedDisplayString(given.maskedText);
    own.composition = copiedDisplayString(given.composition);
    own.charPos = given.text != nullptr ? given.text->getTextLength() : 0;
    own.compositionLength = 0;
    own.pendingHighSurrogate = 0;
    own.candidateList = WindowRef{};
    if (own.maxTextLen > EntryCapacityLimit)
        own.maxTextLen = EntryCapacityLowered;
    // The input method's candidate list joins here with the list box.
    attachGadgetRecord(window, own);
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, true);
    return window;
}
