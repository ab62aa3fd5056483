/*
 * Keeps a layout's top-level windows in a doubly linked list threaded through the windows
 * themselves, and ends with the pass that shrinks window texts to fit. A load fills the list from
 * a script and stores the script's callbacks. Adding and removing are the two places that change
 * the links, the head, the tail and the count, so these stay in step. Teardown drains the list
 * from the head, while raising the windows walks it from the tail.
 */
#include "GameEngine/GameClient/GUI/WindowLayout.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameFont.h"

WindowLayout::~WindowLayout()
{
    // The windows outlive a layout freed without destroyWindows; they only forget it.
    while (m_windowList != nullptr)
        removeWindow(m_windowList);
}

// The name and callbacks are stored last, so a failed load leaves the layout as it was. Nothing is
// cleared first: windows listed before a second load stay in the list.
bool WindowLayout::load(const AsciiString& fileName)
{
    if (fileName.isEmpty() || TheWindowManager == nullptr)
        return false;
    WindowLayoutInfo info;
    if (TheWindowManager->loadWindowFile(fileName, &info) == nullptr)
        return false;
    for (GameWindow* window : info.windows) {
        addWindow(window);
        window->shrinkTextToFit();
    }
    m_filenameString = fileName;
    m_init = info.initFunc;
    m_update = info.updateFunc;
    m_shutdown = info.shutdownFunc;
    return true;
}

bool WindowLayout::isListed(const GameWindow* window) const
{
    for (const GameWindow* listed = m_windowList; listed != nullptr; listed = listed->getNextInLayout())
        if (listed == window)
            return true;
    return false;
}

void WindowLayout::addWindow(GameWindow* window)
{
    // Linking a listed window again would overwrite its neighbours and count it twice.
    if (window == nullptr || isListed(window))
        return;
    window->setPrevInLayout(nullptr);
    window->setNextInLayout(m_windowList);
    if (m_windowList != nullptr)
        m_windowList->setPrevInLayout(window);
    m_windowList = window;
    if (m_windowTail == nullptr)
        m_windowTail = window;
    window->setLayout(this);
    ++m_windowCount;
}

void WindowLayout::removeWindow(GameWindow* window)
{
    // A window of another layout stops here too, since unlinking it would change this layout's
    // head, tail or count.
    if (window == nullptr || !isListed(window))
        return;
    GameWindow* prev = window->getPrevInLayout();
    GameWindow* next = window->getNextInLayout();
    if (prev != nullptr)
        prev->setNextInLayout(next);
    else
        m_windowList = next;
    if (next != nullptr)
        next->setPrevInLayout(prev);
    else
        m_windowTail = prev;
    window->setPrevInLayout(nullptr);
    window->setNextInLayout(nullptr);
    window->setLayout(nullptr);
    --m_windowCount;
}

void WindowLayout::destroyWindows()
{
    while (GameWindow* window = m_windowList) {
        // Unlinked first, so m_windowList moves on and the loop ends even with no window manager.
        removeWindow(window);
        if (TheWindowManager != nullptr)
            TheWindowManager->winDestroy(window);
    }
}

void WindowLayout::bringForward()
{
    // The tail goes up first and the head last. The next window is read before bringToTop, and the
    // count caps the walk should that call change the links.
    int32_t remaining = m_windowCount;
    for (GameWindow* window = m_windowTail; window != nullptr && remaining > 0; --remaining) {
        GameWindow* towardHead = window->getPrevInLayout();
        window->bringToTop();
        window = towardHead;
    }
}

void WindowLayout::setHidden(bool hidden)
{
    for (GameWindow* window = m_windowList; window != nullptr; window = window->getNextInLayout())
        window->hide(hidden);
    m_hidden = hidden;
}

// ---- the text-fitting pass of layouts and message boxes ----

void GameWindow::shrinkTextToFit()
{
    if (TheDisplayStringManager == nullptr || TheFontLibrary == nullptr)
        return;
    const uint32_t style = getStyle();
    DisplayString* text = nullptr;
    if ((style & GWS_STATIC_TEXT) != 0) {
        if (const StaticTextData* data = gadgetRecord<StaticTextData>(this))
            text = data->text;
    } else if ((style & (GWS_PUSH_BUTTON | GWS_CHECK_BOX)) != 0) {
        text = m_instData.getTextDisplayString();
    }
    GameFont* font = getFont();
    if (text != nullptr && text->getTextLength() > 0 && font != nullptr && getHeight() < 2 * font->height) {
        // A window 160 wide leaves 160 - 10 - 2 = 148 for the text; a check box 20 high gives up
        // 20 more, leaving 128.
        int32_t limit = getWidth() - getWidth() / 16 - 2;
        if ((style & GWS_CHECK_BOX) != 0)
            limit -= getHeight();
        // Seven tenths, rounded down: 12 points may drop to 84 / 10 = 8, one point at a time, and
        // no further even if the text is still too wide.
        const int32_t floor = font->pointSize * 7 / 10;
        DisplayString* scratch = TheDisplayStringManager->newDisplayString();
        scratch->setText(text->getText());
        GameFont* chosen = font;
        while (true) {
            scratch->setFont(chosen);
            int32_t width = 0;
            int32_t height = 0;
            scratch->getSize(&width, &height);
            if (width <= limit || chosen->pointSize <= floor)
                break;
            GameFont* smaller = TheFontLibrary->findOrLoadFont(chosen->nameString, chosen->pointSize - 1, chosen->bold);
            if (smaller == nullptr)
                break;
            chosen = smaller;
        }
        TheDisplayStringManager->freeDisplayString(scratch);
        if (chosen != font)
            setFont(chosen);
    }
    if ((style & (GWS_COMBO_BOX | GWS_SCROLL_LISTBOX)) != 0)
        return;
    for (GameWindow* child = getFirstChild(); child != nullptr; child = child->getNext())
        child->shrinkTextToFit();
}
