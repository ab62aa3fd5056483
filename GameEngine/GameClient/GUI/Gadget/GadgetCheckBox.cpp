/*
 * Runs the check box gadget's input and system messages and builds new check boxes from an
 * existing one. The checked state lives in the window's WIN_STATE_SELECTED bit, which the
 * procedures, the query and the setters share. A click, key or call changes that bit and then
 * sends WMSG_SELECTED to the owner, while a right release sends its own message first. Placement
 * below a column works out a free rectangle and then leaves the creation to the plain template
 * copy.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/KeyDefs.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// XOR touches the selected bit alone, so the hilite and other state bits survive the toggle.
void toggleChecked(GameWindow* window)
{
    window->setState(window->getState() ^ WIN_STATE_SELECTED);
}

struct CheckBoxRect {
    int32_t x, y, width, height;
};

// The position is relative to the parent, so these rectangles compare with those of siblings and
// with the parent's width and height.
CheckBoxRect checkBoxRectOf(const GameWindow* window)
{
    CheckBoxRect r{0, 0, 0, 0};
    window->getPosition(&r.x, &r.y);
    window->getSize(&r.width, &r.height);
    return r;
}

// The comparisons are strict, so rectangles that merely touch do not overlap: a box at y 10 with
// height 20 ends at 30 and is clear of one at y 30.
bool rectanglesOverlap(const CheckBoxRect& a, const CheckBoxRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

WindowMsgHandledType GadgetCheckBoxInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_LEFT_UP:
        // Released elsewhere after a press here: the parent gets the click.
        if ((window->getState() & WIN_STATE_HILITED) == 0)
            return MSG_IGNORED;
        // The bit changes before the message goes out, so an owner that asks for the state in
        // reply gets the new value.
        toggleChecked(window);
        notifyGadgetOwner(window, WMSG_SELECTED, data1);
        return MSG_HANDLED;
    case WMSG_LEFT_DOWN:
    case WMSG_RIGHT_DOWN: return MSG_HANDLED;
    case WMSG_LEFT_DRAG: notifyGadgetOwner(window, WMSG_BUTTON_DRAG, data1); return MSG_HANDLED;
    case WMSG_RIGHT_UP:
        if ((window->getState() & WIN_STATE_SELECTED) == 0)
            return MSG_IGNORED;
        // Sent while the selected bit is still set; the box is unchecked only afterwards.
        notifyGadgetOwner(window, WMSG_SELECTED_RIGHT, data1);
        window->setState(window->getState() & ~WIN_STATE_SELECTED);
        return MSG_HANDLED;
    case WMSG_MOUSE_ENTERING:
    case WMSG_MOUSE_LEAVING: trackGadgetMouse(window, message, data1); return MSG_HANDLED;
    case WMSG_KEY:
        if (moveTabFocusForKey(window, data1, data2))
            return MSG_HANDLED;
        switch (data1) {
        case KEY_ENTER:
        case KEY_SPACE:
            // Other events of these keys are consumed too, but toggle nothing, so a release does
            // not undo its press.
            if (isKeyPress(data2)) {
                toggleChecked(window);
                notifyGadgetOwner(window, WMSG_SELECTED, 0);
            }
            return MSG_HANDLED;
        default: return MSG_IGNORED;
        }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType GadgetCheckBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_CREATE:
    case WMSG_DESTROY: return MSG_HANDLED;
    case WMSG_INPUT_FOCUS: answerGadgetFocusWhenGained(window, data1, data2); return MSG_HANDLED;
    case WMSG_SET_TEXT: setTextFromMessage(window, data1); return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

bool checkBoxIsChecked(const GameWindow* window)
{
    return window != nullptr && (window->getState() & WIN_STATE_SELECTED) != 0;
}

// The owner is told even when the box already had the requested state.
void checkBoxMark(GameWindow* window, bool checked)
{
    if (window == nullptr)
        return;
    if (checked)
        window->setState(window->getState() | WIN_STATE_SELECTED);
    else
        window->setState(window->getState() & ~WIN_STATE_SELECTED);
    notifyGadgetOwner(window, WMSG_SELECTED, 0);
}

void checkBoxToggle(GameWindow* window)
{
    if (window == nullptr)
        return;
    toggleChecked(window);
    notifyGadgetOwner(window, WMSG_SELECTED, 0);
}

GameWindow* checkBoxCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                       int32_t x, int32_t y, int32_t width, int32_t height, const AsciiString* label)
{
    if (templateWindow == nullptr || parent == nullptr || TheWindowManager == nullptr ||
        (templateWindow->getStyle() & GWS_CHECK_BOX) == 0)
        return nullptr;
    WinInstanceData data = instanceDataFromTemplate(templateWindow, name, label);
    GameWindow* window = TheWindowManager->createCheckBox(parent, statusFromTemplate(templateWindow), x, y, width,
                                                          height, &data, data.m_font, false);
    if (window == nullptr)
        return nullptr;
    window->setId(data.m_id);
    applyTemplateLabel(window, label);
    return window;
}

GameWindow* checkBoxCreateBelow(const GameWindow* templateWindow, const AsciiString& name, const AsciiString* label)
{
    if (templateWindow == nullptr || (templateWindow->getStyle() & GWS_CHECK_BOX) == 0)
        return nullptr;
    GameWindow* parent = templateWindow->getParent();
    if (parent == nullptr)
        return nullptr;
    const CheckBoxRect own = checkBoxRectOf(templateWindow);

    // The column: the check boxes at the template's x.
    std::vector<int32_t> column;
    for (const GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext())
        if ((child->getStyle() & GWS_CHECK_BOX) != 0 && checkBoxRectOf(child).x == own.x)
            column.push_back(checkBoxRectOf(child).y);
    // Sorting makes vertical neighbours adjacent, so comparing consecutive values finds the
    // smallest distance. The template is a child of the parent too, so the column holds at least
    // its y.
    std::sort(column.begin(), column.end());
    int32_t step = INT32_MAX;
    // Boxes at the same y are skipped, as their distance of 0 says nothing about the spacing.
    for (std::size_t i = 1; i < column.size(); ++i)
        if (column[i] > column[i - 1])
            step = std::min(step, column[i] - column[i - 1]);
    // With height 20, boxes at y 10, 40 and 70 give step 30 and the new box goes to y 100. A lone
    // box, or two only 10 apart, gives 20 * 3 / 2 = 30 instead.
    if (step == INT32_MAX || step < own.height)
        step = own.height * 3 / 2;
    const CheckBoxRect placed{own.x, column.back() + step, own.width, own.height};

    if (placed.y + placed.height > parent->getHeight() || own.x + own.width > parent->getWidth())
        return nullptr;
    for (const GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext()) {
        if (child == templateWindow || child->isHidden())
            continue;
        const CheckBoxRect other = checkBoxRectOf(child);
        // A sibling that already overlaps the template, such as a frame around the column, may
        // overlap the new box as well; one that is clear of the template may not.
        if (!rectanglesOverlap(other, own) && rectanglesOverlap(other, placed))
            return nullptr;
    }

    GameWindow* window = checkBoxCreateFromTemplate(templateWindow, parent, name, placed.x, placed.y, placed.width,
                                                    placed.height, label);
    if (window == nullptr)
        return nullptr;
    if (templateWindow->isHidden())
        window->hide(true);
    if (!templateWindow->isEnabledBit())
        window->enable(false);
    return window;
}
