/*
 * Keeps a text window's own display string in step with messages, font changes and copies from a
 * template. The system callback reads and writes that string, and at the end gives it back before
 * it frees the record. The input callback claims only the keys that would move the focus. A copy
 * is made by the window manager from the template's instance data and layout settings, while the
 * template's string stays with the template.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/KeyDefs.h"

WindowMsgHandledType GadgetStaticTextInput(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    if (message != WMSG_KEY)
        return MSG_IGNORED;
    // Only the key code is looked at, so a key's press and its release get the same answer.
    switch (data1) {
    case KEY_TAB:
    case KEY_UP:
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_DOWN: return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType GadgetStaticTextSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    StaticTextData* data = gadgetRecord<StaticTextData>(window);
    switch (message) {
    case WMSG_CREATE: return MSG_HANDLED;
    case WMSG_DESTROY:
        if (data != nullptr) {
            // The string goes back first, because the only pointer to it used here lives in the
            // record that the next line frees.
            giveBackDisplayString(data->text);
            freeGadgetRecord<StaticTextData>(window);
        }
        return MSG_HANDLED;
    case WMSG_SET_TEXT:
        // A message without a text, or a window without record or string, changes nothing but
        // still counts as handled.
        if (const UnicodeString* text = parameterPointer<const UnicodeString>(data1))
            if (data != nullptr && data->text != nullptr)
                data->text->setText(*text);
        return MSG_HANDLED;
    case WMSG_GET_TEXT:
        // The result is written through data2, whereas WMSG_SET_TEXT reads its text from data1.
        if (UnicodeString* out = parameterPointer<UnicodeString>(data2))
            *out = staticTextContents(window);
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

void staticTextSetFont(GameWindow* window, GameFont* font)
{
    if (window == nullptr)
        return;
    const WinInstanceData* instance = window->getInstanceData();
    // Each of the three strings can be missing on its own, so each has its own check.
    if (DisplayString* text = instance->getTextDisplayString())
        text->setFont(font);
    if (DisplayString* tooltip = instance->getTooltipDisplayString())
        tooltip->setFont(font);
    const StaticTextData* data = gadgetRecord<StaticTextData>(window);
    if (data != nullptr && data->text != nullptr)
        data->text->setFont(font);
}

UnicodeString staticTextContents(const GameWindow* window)
{
    const StaticTextData* data = gadgetRecord<StaticTextData>(window);
    if (data == nullptr || data->text == nullptr)
        return UnicodeString();
    return data->text->getText();
}

GameWindow* staticTextCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                         int32_t x, int32_t y, int32_t width, int32_t height, const AsciiString* label)
{
    if (templateWindow == nullptr || parent == nullptr || TheWindowManager == nullptr ||
        (templateWindow->getStyle() & GWS_STATIC_TEXT) == 0)
        return nullptr;
    WinInstanceData data = instanceDataFromTemplate(templateWindow, name, label);
    StaticTextData textData;
    // A template without a record is accepted, and the copy then keeps the StaticTextData
    // defaults. The text pointer is left out on purpose of ownership: with a shared string,
    // WMSG_DESTROY of either window would give back the string the other still uses.
    if (const StaticTextData* source = gadgetRecord<StaticTextData>(templateWindow)) {
        textData.centeredX = source->centeredX;
        textData.centeredY = source->centeredY;
        textData.xOffset = source->xOffset;
        textData.yOffset = source->yOffset;
    }
    GameWindow* window = TheWindowManager->createStaticText(parent, statusFromTemplate(templateWindow), x, y, width,
                                                            height, &data, &textData, data.m_font, false);
    if (window == nullptr)
        return nullptr;
    window->setId(data.m_id);
    applyTemplateLabel(window, label);
    return window;
}
