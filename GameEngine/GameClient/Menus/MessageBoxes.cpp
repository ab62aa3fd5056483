/*
 * Shows message boxes through the window manager, answers their buttons and resizes a box to its
 * text. The show functions differ in their button flags and callbacks and go through showBox,
 * which gives null without a window manager. A press comes back as a message to MessageBoxSystem
 * or QuitMessageBoxSystem; boxSystem turns it into the matching callback from the box's record and
 * then destroys the box. fitMessageBoxToText runs on a box already shown: it measures the text,
 * spreads the height change over the window tree and centres the buttons under the title.
 */
#include "GameEngine/GameClient/Menus/MessageBoxes.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

GameWindow* showBox(uint32_t buttons, const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc yes,
                    GameWinMsgBoxFunc no, GameWinMsgBoxFunc ok, GameWinMsgBoxFunc cancel, bool quitBox)
{
    if (TheWindowManager == nullptr)
        return nullptr;
    return TheWindowManager->showMessageBox(-1, -1, -1, -1, buttons, title, text, yes, no, ok, cancel, quitBox);
}

// The pressed button's callback runs while the box still stands; then the box goes. A callback
// that destroys the box itself, or opens another, is safe: destruction is queued and the record
// is freed with the root when the window manager next frees its queue.
WindowMsgHandledType boxSystem(const char* file, GameWindow* window, uint32_t message, WindowMsgData data1,
                               WindowMsgData data2)
{
    switch (message) {
    case WMSG_DESTROY: freeGadgetRecord<MessageBoxCallbacks>(window); return MSG_HANDLED;
    case WMSG_INPUT_FOCUS: answerInputFocus(data1, data2); return MSG_HANDLED;
    case WMSG_SELECTED: break;
    default: return MSG_IGNORED;
    }
    // The message arrives at the box, and its first value carries the button that was pressed.
    const GameWindow* button = parameterPointer<GameWindow>(data1);
    if (button == nullptr)
        return MSG_HANDLED;
    const std::string prefix = file;
    const int32_t id = button->getId();
    // The record may be missing; the press then has no callback but still closes the box.
    const MessageBoxCallbacks* callbacks = gadgetRecord<MessageBoxCallbacks>(window);
    // The function is copied out of the record before it is called, so nothing is read from the
    // record after the callback has run.
    GameWinMsgBoxFunc pressed = nullptr;
    if (id == menuKey((prefix + "ButtonOk").c_str()))
        pressed = callbacks != nullptr ? callbacks->okCallback : nullptr;
    else if (id == menuKey((prefix + "ButtonYes").c_str()))
        pressed = callbacks != nullptr ? callbacks->yesCallback : nullptr;
    else if (id == menuKey((prefix + "ButtonNo").c_str()))
        pressed = callbacks != nullptr ? callbacks->noCallback : nullptr;
    else if (id == menuKey((prefix + "ButtonCancel").c_str()))
        pressed = callbacks != nullptr ? callbacks->cancelCallback : nullptr;
    else
        return MSG_HANDLED;
    // A null callback is allowed and means the button does nothing but close the box.
    if (pressed != nullptr)
        pressed();
    if (TheWindowManager != nullptr)
        TheWindowManager->winDestroy(window);
    return MSG_HANDLED;
}

// The high corner is the first position outside the window: at y 100 with height 60 it is 160, so
// a window starting at 160 counts as below.
IRegion2D screenRegion(const GameWindow* window)
{
    int32_t x = 0, y = 0;
    window->getScreenPosition(&x, &y);
    return IRegion2D{{x, y}, {x + window->getWidth(), y + window->getHeight()}};
}

// Step 4 of the fit, for the window and everything below it: windows that enclose the message
// grow by `delta`; windows starting at or below its bottom move down by it (their children with
// them); the message itself is left alone.
void spreadHeightChange(GameWindow* window, const GameWindow* message, const IRegion2D& area, int32_t delta,
                        int32_t displayWidth);

void spreadHeightChangeBelow(GameWindow* parent, const GameWindow* message, const IRegion2D& area, int32_t delta,
                             int32_t displayWidth)
{
    for (GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext())
        spreadHeightChange(child, message, area, delta, displayWidth);
}

// Example: the message spans y 100 to 160 and delta is 24. A box around it of height 250 grows to
// 274, and a button at y 200 moves to 224. A negative delta shrinks and lifts in the same way.
void spreadHeightChange(GameWindow* window, const GameWindow* message, const IRegion2D& area, int32_t delta,
                        int32_t displayWidth)
{
    if (window == message)
        return;
    const IRegion2D region = screenRegion(window);
    const bool encloses =
        region.lo.x <= area.lo.x && region.lo.y <= area.lo.y && region.hi.x >= area.hi.x && region.hi.y >= area.hi.y;
    // A window as wide as the display keeps its size, but its children are still visited. With a
    // display width of 0 nothing grows, and the windows below still move.
    if (encloses && window->getWidth() < displayWidth) {
        window->setSize(window->getWidth(), window->getHeight() + delta);
    } else if (region.lo.y >= area.hi.y) {
        int32_t x = 0, y = 0;
        window->getPosition(&x, &y);
        window->setPosition(x, y + delta);
        // The children move with their parent, so going down into them would shift them twice.
        return;
    }
    spreadHeightChangeBelow(window, message, area, delta, displayWidth);
}

} // namespace

GameWindow* showOkMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc ok)
{
    return showBox(MSG_BOX_OK, title, text, nullptr, nullptr, ok, nullptr, false);
}

GameWindow* showOkCancelMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc ok,
                                   GameWinMsgBoxFunc cancel)
{
    return showBox(MSG_BOX_OK | MSG_BOX_CANCEL, title, text, nullptr, nullptr, ok, cancel, false);
}

GameWindow* showYesNoMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc yes,
                                GameWinMsgBoxFunc no)
{
    return showBox(MSG_BOX_YES | MSG_BOX_NO, title, text, yes, no, nullptr, nullptr, false);
}

GameWindow* showQuitYesNoMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc yes,
                                    GameWinMsgBoxFunc no)
{
    return showBox(MSG_BOX_YES | MSG_BOX_NO, title, text, yes, no, nullptr, nullptr, true);
}

// The file name stands on its own line under the message, and the box is then fitted to the longer
// text. Null when no box could be shown.
GameWindow* showMissingFileMessageBox(const AsciiString& file)
{
    UnicodeString name;
    name.setFromAscii(file);
    UnicodeString text = menuText("ORV:FileMissing");
    text.concat(u'\n');
    text.concat(name);
    GameWindow* box = showOkMessageBox(menuText("ORV:FileMissingTitle"), text, nullptr);
    if (box != nullptr)
        fitMessageBoxToText(box);
    return box;
}

void showMissingLayoutMessageBox(const AsciiString& file)
{
    // Menus/MapSelectMenu.wnd, for example, is shown as Window/Menus/MapSelectMenu.wnd.
    showMissingFileMessageBox(AsciiString((std::string("Window/") + file.str()).c_str()));
}

WindowMsgHandledType MessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    return boxSystem("MessageBox.wnd:", window, message, data1, data2);
}

WindowMsgHandledType QuitMessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2)
{
    return boxSystem("QuitMessageBox.wnd:", window, message, data1, data2);
}

// Works on the names of MessageBox.wnd. Without a message window nothing changes; without a title
// the height is still fitted, but fonts, alignment and buttons are left as they are.
void fitMessageBoxToText(GameWindow* box)
{
    GameWindow* message = findMenuWindow(box, "MessageBox.wnd:StaticTextMessage");
    if (message == nullptr)
        return;
    GameWindow* title = findMenuWindow(box, "MessageBox.wnd:StaticTextTitle");

    if (title != nullptr) {
        const GameWindow* ok = findMenuWindow(box, "MessageBox.wnd:ButtonOk");
        if (ok != nullptr && ok->getFont() != nullptr)
            title->setFont(ok->getFont());
        if (message->getFont() != nullptr && TheFontLibrary != nullptr) {
            const int32_t size = TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->scaledPointSize(12) : 12;
            // When the font cannot be loaded the message keeps the one it has.
            if (GameFont* font = TheFontLibrary->findOrLoadFont(message->getFont()->nameString, size, false))
                message->setFont(font);
        }
        int32_t titleX = 0, titleY = 0, messageX = 0, messageY = 0, x = 0, y = 0;
        title->getScreenPosition(&titleX, &titleY);
        message->getScreenPosition(&messageX, &messageY);
        message->getPosition(&x, &y);
        // Lines up the left edges by adding the difference on the screen to the local position:
        // local x 20, message at 220 and title at 210 on the screen give 10.
        message->setPosition(x + titleX - messageX, y);
        message->setSize(title->getWidth(), message->getHeight());
    }

    // Read after the title step, which may have changed the message's font and width; the text
    // must be measured with the final ones.
    GameFont* font = message->getFont();
    int32_t textHeight = 0;
    if (TheDisplayStringManager != nullptr) {
        DisplayString* measure = TheDisplayStringManager->newDisplayString();
        measure->setFont(font);
        measure->setWordWrap(message->getWidth() - 10);
        measure->setText(staticTextContents(message));
        measure->getSize(nullptr, &textHeight);
        TheDisplayStringManager->freeDisplayString(measure);
    }
    // The height is the text's plus an eighth, but at least three lines of the font. Text 80 high
    // gives 90; text 32 high in a font 14 high gives 36, so 42 is used. Without a font the message
    // never gets lower than it is.
    const int32_t least = font != nullptr ? 3 * font->height : message->getHeight();
    const int32_t height = std::max(textHeight + textHeight / 8, least);
    const int32_t delta = height - message->getHeight();
    if (delta != 0) {
        const int32_t displayWidth = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
        // The box itself counts too: a box window narrower than the screen grows with its text.
        spreadHeightChange(box, message, screenRegion(message), delta, displayWidth);
        // Resized last, because the spread compares windows with the old bottom edge. With a
        // message at y 100 growing from 60 to 84, a button at 170 would no longer count as below
        // the new bottom, 184, and would stay put.
        message->setSize(message->getWidth(), height);
    }

    if (title == nullptr)
        return;
    // Hidden buttons are left out, so the visible ones are centred without holes.
    std::vector<GameWindow*> buttons;
    for (const char* name : {"MessageBox.wnd:ButtonOk", "MessageBox.wnd:ButtonYes", "MessageBox.wnd:ButtonNo",
                             "MessageBox.wnd:ButtonCancel"})
        if (GameWindow* button = findMenuWindow(box, name); button != nullptr && !button->isHidden())
            buttons.push_back(button);
    if (buttons.empty())
        return;
    const auto xOf = [](const GameWindow* window) {
        int32_t x = 0, y = 0;
        window->getPosition(&x, &y);
        return x;
    };
    // Sorting by x keeps the buttons in their left-to-right order; those at the same x stay in the
    // order of the name list.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [&](const GameWindow* a, const GameWindow* b) { return xOf(a) < xOf(b); });
    const int32_t gap = buttons.front()->getWidth() / 4;
    int32_t widths = 0;
    for (const GameWindow* button : buttons)
        widths += button->getWidth();
    int32_t titleX = 0, titleY = 0;
    title->getPosition(&titleX, &titleY);
    // With a title at x 20, 400 wide, and two buttons of 100, the gap is 25 and the row starts at
    // 20 + (400 - 25 - 200) / 2 = 107; the second button lands at 232. Row and title use local
    // positions, so the centring holds when they share a parent.
    int32_t x = titleX + (title->getWidth() - gap * static_cast<int32_t>(buttons.size() - 1) - widths) / 2;
    for (GameWindow* button : buttons) {
        int32_t oldX = 0, y = 0;
        button->getPosition(&oldX, &y);
        button->setPosition(x, y);
        x += button->getWidth() + gap;
    }
}
