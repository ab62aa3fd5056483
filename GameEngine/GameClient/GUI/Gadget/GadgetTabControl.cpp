/*
 * Divides a window into a strip of tabs and one pane rectangle, and switches which pane is
 * visible. Clicks are tested against the strip stored in the record, so tabControlComputeTabRect
 * has to run after a change of size, edge, border or tab count before a click can find the right
 * tab. Panes are kept as references and resolved at each use, and a slot that resolves to nothing
 * is skipped. Pane creation and clicks both end in tabControlShowPane, which sets the active tab.
 * A resize message refreshes panes and strip together.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetTabControl.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Measured from the tab control's own corner, not from the screen: x and y start at the border
// width.
struct PaneRect {
    int32_t x, y, width, height;
};

// True when the tabs are stacked downward. Then tabHeight is the step from tab to tab and tabWidth
// is what the strip takes from the panes; for the other edges the two swap roles.
bool tabsAlongSide(const TabControlData& data)
{
    return data.tabEdge == TAB_EDGE_LEFT || data.tabEdge == TAB_EDGE_RIGHT;
}

PaneRect paneRectOf(const GameWindow* tabControl, const TabControlData& data)
{
    const int32_t border = data.paneBorder;
    // Example: a 200 x 100 control with border 5 and tabs of 40 x 20 starts with 5, 5, 190, 90.
    // Tabs at the top make it 5, 25, 190, 70; tabs on the right make it 5, 5, 150, 90.
    PaneRect r{border, border, tabControl->getWidth() - 2 * border, tabControl->getHeight() - 2 * border};
    if (tabsAlongSide(data))
        r.width -= data.tabWidth;
    if (data.tabEdge == TAB_EDGE_TOP || data.tabEdge == TAB_EDGE_BOTTOM)
        r.height -= data.tabHeight;
    // Only strips on the left or top push the panes away from the origin. On the right or bottom
    // the strip lies behind the pane, so the smaller size is enough.
    if (data.tabEdge == TAB_EDGE_LEFT)
        r.x += data.tabWidth;
    if (data.tabEdge == TAB_EDGE_TOP)
        r.y += data.tabHeight;
    // Borders and tabs that take the whole control leave the panes no room, never a negative size.
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    return r;
}

GameWindow* paneAt(const TabControlData& data, int32_t index)
{
    // The index may come straight from a click or from the record, so it is checked before it
    // reaches the fixed array.
    if (index < 0 || index >= MAX_TAB_PANES || TheWindowManager == nullptr)
        return nullptr;
    return TheWindowManager->resolve(data.subPanes[index]);
}

void placePane(GameWindow* pane, const PaneRect& r)
{
    pane->setPosition(r.x, r.y);
    pane->setSize(r.width, r.height);
}

} // namespace

void tabControlComputeTabRect(GameWindow* tabControl)
{
    TabControlData* data = gadgetRecord<TabControlData>(tabControl);
    if (data == nullptr)
        return;
    const int32_t border = data->paneBorder;
    const int32_t count = data->tabCount;
    const bool side = tabsAlongSide(*data);
    const int32_t length = side ? tabControl->getHeight() : tabControl->getWidth();
    const int32_t tabLength = side ? data->tabHeight : data->tabWidth;
    // Stays 0 for any orientation other than centre and end. Example: length 200, border 5 and
    // three tabs of 40 leave 190 - 120 = 70 free, so centred tabs get offset 35 and start at 40,
    // end tabs get 70 and start at 75. Tabs longer than the room give a negative offset, and the
    // strip then starts before the border.
    int32_t offset = 0;
    if (data->tabOrientation == TAB_ORIENTATION_CENTER)
        offset = (length - 2 * border - count * tabLength) / 2;
    else if (data->tabOrientation == TAB_ORIENTATION_END)
        offset = length - 2 * border - count * tabLength;
    const int32_t width = tabControl->getWidth();
    const int32_t height = tabControl->getHeight();
    switch (data->tabEdge) {
    case TAB_EDGE_TOP:
    case TAB_EDGE_BOTTOM:
        data->tabsTop = data->tabEdge == TAB_EDGE_TOP ? border : height - data->tabHeight - border;
        data->tabsBottom = data->tabEdge == TAB_EDGE_TOP ? border + data->tabHeight : height - border;
        data->tabsLeft = offset + border;
        data->tabsRight = data->tabsLeft + count * data->tabWidth;
        break;
    case TAB_EDGE_RIGHT:
    case TAB_EDGE_LEFT:
        data->tabsLeft = data->tabEdge == TAB_EDGE_RIGHT ? width - data->tabWidth - border : border;
        data->tabsRight = data->tabEdge == TAB_EDGE_RIGHT ? width - border : border + data->tabWidth;
        data->tabsTop = offset + border;
        data->tabsBottom = data->tabsTop + count * data->tabHeight;
        break;
    default: break;
    }
}

void tabControlCreatePanes(GameWindow* tabControl)
{
    TabControlData* data = gadgetRecord<TabControlData>(tabControl);
    if (data == nullptr || TheWindowManager == nullptr)
        return;
    const PaneRect r = paneRectOf(tabControl, *data);
    for (int32_t slot = 0; slot < MAX_TAB_PANES; ++slot) {
        // A pane that already exists is only placed again, so a second call does not create
        // duplicates.
        if (GameWindow* pane = paneAt(*data, slot)) {
            placePane(pane, r);
            continue;
        }
        GameWindow* pane = TheWindowManager->winCreate(tabControl, 0, r.x, r.y, r.width, r.height,
                                                       PassSelectedButtonsToParentSystem, nullptr);
        // A failed creation leaves this slot as it was and the remaining slots are still tried.
        if (pane == nullptr)
            continue;
        WinInstanceData* instance = pane->getInstanceData();
        instance->m_style |= GWS_TAB_PANE;
        instance->m_decoratedNameString = AsciiString(("Pane " + std::to_string(slot)).c_str());
        pane->enable(tabControl->isEnabledBit());
        data->subPanes[slot] = TheWindowManager->refOf(pane);
    }
    // All panes share one rectangle, so they would cover each other unless all but one are hidden
    // here.
    tabControlShowPane(tabControl, data->activeTab);
}

void tabControlCollectPanes(GameWindow* tabControl)
{
    TabControlData* data = gadgetRecord<TabControlData>(tabControl);
    if (data == nullptr || TheWindowManager == nullptr)
        return;
    // The child list holds the newest first.
    std::vector<GameWindow*> children;
    for (GameWindow* child = tabControl->getFirstChild(); child != nullptr; child = child->getNext())
        children.push_back(child);
    // With children c, b, a in the list, slot 0 gets a, slot 1 gets b and slot 2 gets c. The slots
    // left over are emptied, so no earlier reference stays behind. Placing and showing the panes
    // is left to the caller.
    for (int32_t slot = 0; slot < MAX_TAB_PANES; ++slot) {
        const auto fromOldest = static_cast<std::size_t>(slot);
        data->subPanes[slot] = fromOldest < children.size()
                                   ? TheWindowManager->refOf(children[children.size() - 1 - fromOldest])
                                   : WindowRef{};
    }
}

void tabControlResizePanes(GameWindow* tabControl)
{
    const TabControlData* data = gadgetRecord<TabControlData>(tabControl);
    if (data == nullptr)
        return;
    const PaneRect r = paneRectOf(tabControl, *data);
    for (int32_t slot = 0; slot < MAX_TAB_PANES; ++slot)
        if (GameWindow* pane = paneAt(*data, slot))
            placePane(pane, r);
}

void tabControlShowPane(GameWindow* tabControl, int32_t index)
{
    TabControlData* data = gadgetRecord<TabControlData>(tabControl);
    if (data == nullptr)
        return;
    // Hiding comes first, so the previous pane disappears even when the index finds no pane to
    // show.
    for (int32_t slot = 0; slot < MAX_TAB_PANES; ++slot)
        if (GameWindow* pane = paneAt(*data, slot))
            pane->hide(true);
    if (paneAt(*data, index) == nullptr)
        index = 0;
    // This limit comes after the fallback to 0, because a slot beyond the tabs can still hold a
    // pane. With three tabs and eight panes, index 3 resolves to a pane but is brought back to 2.
    if (index > data->tabCount - 1)
        index = data->tabCount - 1;
    data->activeTab = index;
    // Looked up again because the index may have changed above.
    if (GameWindow* pane = paneAt(*data, index))
        pane->hide(false);
}

WindowMsgHandledType GadgetTabControlInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    TabControlData* data = gadgetRecord<TabControlData>(window);
    if (data == nullptr || message != WMSG_LEFT_DOWN)
        return MSG_IGNORED;
    int32_t left = 0, top = 0;
    window->getScreenPosition(&left, &top);
    // The click is in screen coordinates while the strip is stored relative to the control, so the
    // control's screen position is taken off first.
    const int32_t x = unpackX(data1) - left;
    const int32_t y = unpackY(data1) - top;
    if (x < data->tabsLeft || x > data->tabsRight || y < data->tabsTop || y > data->tabsBottom)
        return MSG_HANDLED;
    // Must stay ahead of the division below, which uses one of these sizes as its divisor.
    if (data->tabWidth == 0 || data->tabHeight == 0)
        return MSG_HANDLED;
    // Example: with tabsLeft 40 and tabWidth 40, a click at x 130 gives (130 - 40) / 40 = 2, the
    // third tab.
    const int32_t tab =
        tabsAlongSide(*data) ? (y - data->tabsTop) / data->tabHeight : (x - data->tabsLeft) / data->tabWidth;
    // The strip's far edge gives the index after the last tab, which showing the pane brings back to
    // the last; past the eighth there is no tab flag to read.
    if (tab >= 0 && tab < MAX_TAB_PANES && !data->subPaneDisabled[tab] && tab != data->activeTab)
        tabControlShowPane(window, tab);
    return MSG_IGNORED;
}

WindowMsgHandledType GadgetTabControlSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_CREATE: return MSG_HANDLED;
    case WMSG_DESTROY: freeGadgetRecord<TabControlData>(window); return MSG_HANDLED;
    case WMSG_RESIZED:
        // Both calls read the new size from the window. Without the second one, clicks would still
        // be tested against the strip's old place.
        tabControlResizePanes(window);
        tabControlComputeTabRect(window);
        return MSG_HANDLED;
    case WMSG_SELECTED:
        if (window->getParent() == nullptr || TheWindowManager == nullptr)
            return MSG_IGNORED;
        // The parent's answer is returned unchanged, so the sender learns whether the parent
        // handled the selection.
        return TheWindowManager->sendSystemMessage(window->getParent(), message, data1, data2);
    default: return MSG_IGNORED;
    }
}
