/*
 * Keeps a tree of GUI windows and routes mouse input, keys, focus and drawing through it.
 * Top-level windows form a doubly linked list with the front window at its head: hit tests walk it
 * from the head, drawing from the tail. A mouse message goes to the capture window, else the
 * dragged window, else the top modal window, else the list; outside a drag it climbs from the
 * window hit towards its parents until one handles it. Destroying a window only unlinks and queues
 * it, and freeDestroyQueue deletes it later, so a handler can destroy windows while a message is
 * still being routed.
 */
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace {

// Failure codes are negative and success is 0, so a caller can test the sign alone.
constexpr int32_t WIN_ERR_WRONG_MODAL = -1;
constexpr int32_t WIN_ERR_NO_WINDOW = -2;
// setModal returns this for a window that has a parent, since only top-level windows can be modal.
constexpr int32_t WIN_ERR_NOT_FOUND = -3;
// Returned whenever a capture exists, even if the window asking already holds it.
constexpr int32_t WIN_ERR_CAPTURE_HELD = -4;

// The font of a window that the language names none for.
constexpr const char* FallbackWindowFontName = "Times New Roman";
constexpr int32_t FallbackWindowFontSize = 14;

bool isButtonRelease(uint32_t message)
{
    return message == WMSG_LEFT_UP || message == WMSG_MIDDLE_UP || message == WMSG_RIGHT_UP;
}

// The "C.UTF-8" locale, made once: character classes never follow the process locale.
locale_t utf8Locale()
{
    // newlocale gives a null locale when it fails, and the character tests check for that before
    // they use it. The object is shared by all callers and never freed.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

void clearCursorText()
{
    if (TheMouse != nullptr)
        TheMouse->showCursorText(UnicodeString(), -1, nullptr, 1.0f);
}

} // namespace

GameWindowManager::GameWindowManager() = default;

// Windows go first, because their WMSG_DESTROY handlers still run and may call back into the
// manager. Destroying them also removes their modal entries, so the loop afterwards frees only
// entries that are left over.
GameWindowManager::~GameWindowManager()
{
    destroyAllWindows();
    m_tabList.clear();
    while (m_modalHead != nullptr) {
        ModalWindow* next = m_modalHead->next;
        delete m_modalHead;
        m_modalHead = next;
    }
    if (m_transitions != nullptr) {
        // The global is dealt with while the handler still exists; reset() then frees the handler.
        clearSingleton(TheTransitionHandler, m_transitions.get());
        m_transitions.reset();
    }
}

// Can be called again: the handler is created once and the definitions file is loaded once, while
// m_transitions->init() runs on each call.
void GameWindowManager::init()
{
    if (m_transitions == nullptr) {
        m_transitions = std::make_unique<GameWindowTransitionsHandler>();
        m_transitions->setName("TheTransitionHandler");
        // Set before the file is loaded, so that code run by the load can already reach the
        // handler through the global.
        TheTransitionHandler = m_transitions.get();
    }
    constexpr const char* TransitionsFile = "Data\\INI\\WindowTransitions.ini";
    // The flag is raised only when the file is there to load. If the definitions object or the
    // file is missing, a later init() tries again.
    if (!m_transitionsRead && m_definitions != nullptr && m_definitions->fileExists(TransitionsFile)) {
        m_transitionsRead = true;
        m_definitions->loadFile(TransitionsFile, DefinitionLoadMode::Overwrite, nullptr);
    }
    m_transitions->init();
}

void GameWindowManager::reset()
{
    destroyAllWindows();
    if (m_transitions != nullptr)
        m_transitions->reset();
}

// Windows destroyed since the last update are deleted here, before the transitions advance.
void GameWindowManager::update()
{
    freeDestroyQueue();
    if (m_transitions != nullptr)
        m_transitions->update();
}

// ---- the tree ----

bool GameWindowManager::isInWindowList(const GameWindow* window) const
{
    for (const GameWindow* w = m_windowList; w != nullptr; w = w->m_next)
        if (w == window)
            return true;
    return false;
}

// Takes the window out of its sibling list and mends the head, and for top-level windows the tail.
// The window's own m_next and m_prev are read throughout, so they are cleared last. Its children
// stay attached to it.
void GameWindowManager::unlinkWindow(GameWindow* window)
{
    if (window->m_parent != nullptr) {
        GameWindow* parent = window->m_parent;
        // A parent keeps only the head of its child list, so there is no tail to mend here.
        if (parent->m_child == window)
            parent->m_child = window->m_next;
    } else {
        if (m_windowList == window)
            m_windowList = window->m_next;
        if (m_windowTail == window)
            m_windowTail = window->m_prev;
    }
    if (window->m_prev != nullptr)
        window->m_prev->m_next = window->m_next;
    if (window->m_next != nullptr)
        window->m_next->m_prev = window->m_prev;
    window->m_next = nullptr;
    window->m_prev = nullptr;
    window->m_parent = nullptr;
}

bool GameWindowManager::isModal(const GameWindow* window) const
{
    for (const ModalWindow* entry = m_modalHead; entry != nullptr; entry = entry->next)
        if (entry->window == window)
            return true;
    return false;
}

// Puts a top-level window as far forward as modality allows: at the head, or right behind the
// rearmost modal window. With the list M, A, B and M modal, a new window N gives M, N, A, B. The
// window must not be linked anywhere when this is called, because its old links are overwritten.
void GameWindowManager::linkBelowModals(GameWindow* window)
{
    GameWindow* lastModal = nullptr;
    // No early exit: the walk goes on to the tail so that lastModal ends as the modal window
    // furthest back.
    for (GameWindow* w = m_windowList; w != nullptr; w = w->m_next)
        if (w != window && isModal(w))
            lastModal = w;
    window->m_parent = nullptr;
    if (lastModal == nullptr) {
        window->m_prev = nullptr;
        window->m_next = m_windowList;
        if (m_windowList != nullptr)
            m_windowList->m_prev = window;
        m_windowList = window;
        if (m_windowTail == nullptr)
            m_windowTail = window;
        return;
    }
    window->m_prev = lastModal;
    window->m_next = lastModal->m_next;
    if (lastModal->m_next != nullptr)
        lastModal->m_next->m_prev = window;
    else
        m_windowTail = window;
    lastModal->m_next = window;
}

// The child becomes the head of the list and, as children are drawn from last to first, ends up on
// top of its siblings. It must be unlinked beforehand, since its old links are overwritten.
void GameWindowManager::addChild(GameWindow* child, GameWindow* parent)
{
    if (child == nullptr || parent == nullptr)
        return;
    child->m_parent = parent;
    child->m_prev = nullptr;
    child->m_next = parent->m_child;
    if (parent->m_child != nullptr)
        parent->m_child->m_prev = child;
    parent->m_child = child;
}

// The counterpart of addChild: the child goes last, so it is drawn first and lies beneath its
// siblings. Finding the end takes a walk over all of them.
void GameWindowManager::addChildAtEnd(GameWindow* child, GameWindow* parent)
{
    if (child == nullptr || parent == nullptr)
        return;
    child->m_parent = parent;
    child->m_next = nullptr;
    GameWindow* last = parent->m_child;
    while (last != nullptr && last->m_next != nullptr)
        last = last->m_next;
    child->m_prev = last;
    if (last != nullptr)
        last->m_next = child;
    else
        parent->m_child = child;
}

// ---- creation and destruction ----

GameWindow* GameWindowManager::winCreate(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                         int32_t height, WindowSystemCallback system, const WinInstanceData* instData)
{
    // A window hung under one about to be freed would be freed with it while its creator holds it.
    if (parent != nullptr && (parent->m_status & WIN_STATUS_DESTROYED) != 0)
        return nullptr;
    GameWindow* window = allocateWindow();
    if (window == nullptr)
        return nullptr;
    // Each window gets the next serial, so a WindowRef kept after its window is gone finds
    // nothing, even if a new window is later allocated at the same address.
    window->m_serial = m_nextSerial++;
    m_liveWindows[window->m_serial] = window;
    if (parent != nullptr)
        addChild(window, parent);
    else
        linkBelowModals(window);
    window->m_size = ICoord2D{width, height};
    window->m_region.lo = ICoord2D{x, y};
    window->normalizeRegion();
    window->m_status = status;
    window->setSystemFunction(system);
    // Sent before the instance data and font are set: a create handler sees the position, size,
    // status and parent, but not what instData carries.
    sendSystemMessage(window, WMSG_CREATE, 0, 0);
    if (instData != nullptr)
        window->setInstanceData(instData);
    window->setFont(defaultWindowFont());
    return window;
}

// The fallback font is used only when there is no language data or it names no font. A named font
// that cannot be found does not lead to the fallback.
GameFont* GameWindowManager::defaultWindowFont() const
{
    if (TheGlobalLanguageData != nullptr && !TheGlobalLanguageData->defaultWindowFont.name.isEmpty()) {
        const FontDesc& desc = TheGlobalLanguageData->defaultWindowFont;
        return findFont(desc.name, desc.size, desc.bold);
    }
    return findFont(AsciiString(FallbackWindowFontName), FallbackWindowFontSize, false);
}

// Clears the manager's own pointers to a window, without sending messages. It runs when the window
// is queued and again just before it is deleted, because input routing can store the pointer once
// more in between. m_popupOwner is not handled here but in freeDestroyQueue.
void GameWindowManager::forgetWindow(GameWindow* window)
{
    if (m_mouseCapture == window)
        m_mouseCapture = nullptr;
    if (m_keyboardFocus == window)
        m_keyboardFocus = nullptr;
    if (m_savedFocus == window)
        m_savedFocus = nullptr;
    if (m_mouseOver == window)
        m_mouseOver = nullptr;
    if (m_dragWindow == window)
        m_dragWindow = nullptr;
    // Walking by the address of the link lets the head be removed like any other entry. The loop
    // does not stop at the first match, as setModal accepts the same window more than once.
    ModalWindow** link = &m_modalHead;
    while (*link != nullptr) {
        if ((*link)->window == window) {
            ModalWindow* gone = *link;
            *link = gone->next;
            delete gone;
        } else {
            link = &(*link)->next;
        }
    }
    std::erase(m_tabList, window);
}

// Detaches a window and its whole subtree and queues them for deletion. The memory stays valid
// until freeDestroyQueue runs, so pointers held further up the call stack can still be read.
int32_t GameWindowManager::winDestroy(GameWindow* window)
{
    if (window == nullptr)
        return WIN_ERR_NO_WINDOW;
    if ((window->m_status & WIN_STATUS_DESTROYED) != 0)
        return 0;
    // Raised before any other step: a nested call for the same window returns at once, and from
    // here on the window receives no message but WMSG_DESTROY. A window destroyed while it has the
    // focus is therefore not told that it lost it.
    window->m_status |= WIN_STATUS_DESTROYED;
    if (WindowLayout* layout = window->getLayout())
        layout->removeWindow(window);
    if (m_mouseCapture == window)
        releaseCapture(window);
    if (m_keyboardFocus == window)
        setFocus(nullptr);
    if (m_savedFocus == window)
        m_savedFocus = nullptr;
    if (getTopModal() == window)
        unsetModal(window);
    forgetWindow(window);
    // A destroyed child normally unlinks itself, which moves m_child on to the next one. If the
    // call returned early because the child was already marked, it is still the head and must be
    // unlinked here, or the loop would not end.
    while (window->m_child != nullptr) {
        GameWindow* child = window->m_child;
        winDestroy(child);
        if (window->m_child == child) // already queued
            unlinkWindow(child);
    }
    unlinkWindow(window);
    m_liveWindows.erase(window->m_serial);
    // m_next now links the queue instead of the siblings, so this must come after unlinkWindow.
    // Children are queued before their parent and each goes in at the head: P with children A and
    // B leaves the queue P, B, A.
    window->m_next = m_destroyList;
    m_destroyList = window;
    // Its layout's list drops it here when layouts exist.
    return 0;
}

// Sends WMSG_DESTROY to each queued window and then deletes it. By then the window has neither
// parent nor children, so its handler cannot reach them through the tree.
void GameWindowManager::freeDestroyQueue()
{
    while (m_destroyList != nullptr) {
        GameWindow* queue = m_destroyList;
        // The batch is taken off the member first. Windows destroyed by a handler then start a new
        // queue, which the outer loop picks up, so the list being walked is not changed.
        m_destroyList = nullptr;
        while (queue != nullptr) {
            GameWindow* window = queue;
            // Read before the delete, since the link lives inside the window.
            queue = window->m_next;
            // Repeated because a mouse handler may destroy the very window that routeMouseInput
            // then stores as m_mouseOver or m_dragWindow.
            forgetWindow(window);
            sendSystemMessage(window, WMSG_DESTROY, 0, 0);
            // A popup owner that is not a combo box does not drop itself: never keep a freed one.
            if (m_popupOwner == window)
                m_popupOwner = nullptr;
            delete window;
        }
    }
}

void GameWindowManager::destroyAllWindows()
{
    // winDestroy unlinks the head, so the list shrinks with each call until it is empty.
    while (m_windowList != nullptr)
        winDestroy(m_windowList);
    freeDestroyQueue();
}

// Counts windows waiting for deletion. A batch that freeDestroyQueue has already taken off the
// member is not included.
int32_t GameWindowManager::queuedWindowCount() const
{
    int32_t count = 0;
    for (const GameWindow* w = m_destroyList; w != nullptr; w = w->m_next)
        ++count;
    return count;
}

// A reference that can be kept across frames, unlike a pointer. Null and destroyed windows give
// the empty reference, which resolve turns back into null.
WindowRef GameWindowManager::refOf(const GameWindow* window) const
{
    if (window == nullptr || (window->m_status & WIN_STATUS_DESTROYED) != 0)
        return WindowRef{};
    return WindowRef{window->m_serial};
}

GameWindow* GameWindowManager::resolve(WindowRef ref) const
{
    if (ref.serial == 0)
        return nullptr;
    // winDestroy erases the serial at once, so a window stops resolving when it is queued, not
    // when it is deleted.
    const auto found = m_liveWindows.find(ref.serial);
    return found != m_liveWindows.end() ? found->second : nullptr;
}

// ---- ranges, hiding ----

void GameWindowManager::hideWindowRange(GameWindow* start, int32_t firstId, int32_t lastId, bool hide)
{
    // Both ends are included, and ids without a window are skipped. Each id costs a fresh search
    // of the tree, and only the first window found with it is changed.
    for (int32_t id = firstId; id <= lastId; ++id)
        if (GameWindow* window = getWindowById(start, id))
            window->hide(hide);
}

void GameWindowManager::enableWindowRange(GameWindow* start, int32_t firstId, int32_t lastId, bool enable)
{
    for (int32_t id = firstId; id <= lastId; ++id)
        if (GameWindow* window = getWindowById(start, id))
            window->enable(enable);
}

// Takes focus, modality and capture away from a window and its whole subtree when it is hidden.
// The focus moves to m_savedFocus, from where windowShowing can give it back.
void GameWindowManager::windowHiding(GameWindow* window)
{
    if (window == nullptr)
        return;
    if (m_keyboardFocus == window) {
        // Cleared directly rather than through setFocus, which would wipe m_savedFocus and tell
        // the window that it lost the focus.
        m_keyboardFocus = nullptr;
        m_savedFocus = window;
    }
    if (getTopModal() == window)
        unsetModal(window);
    if (m_mouseCapture == window)
        releaseCapture(window);
    for (GameWindow* child = window->m_child; child != nullptr; child = child->m_next)
        windowHiding(child);
}

// Gives the saved focus back once its window can be seen again, but not if another window has
// taken the focus meanwhile. The hidden state of the window shown must already be cleared, or the
// walk below stops at it.
void GameWindowManager::windowShowing(GameWindow* window)
{
    if (m_savedFocus == nullptr || m_keyboardFocus != nullptr)
        return;
    bool passesShown = false;
    // The chain is followed up to the root: one hidden ancestor is enough to leave the focus
    // saved. The window being shown must also lie on this chain, so showing an unrelated window
    // does not move the focus.
    for (const GameWindow* up = m_savedFocus; up != nullptr; up = up->m_parent) {
        if (up->isHidden())
            return;
        if (up == window)
            passesShown = true;
    }
    if (passesShown)
        setFocus(m_savedFocus);
}

// ---- messages ----

WindowMsgHandledType GameWindowManager::sendSystemMessage(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                          WindowMsgData data2)
{
    if (window == nullptr || window->m_system == nullptr)
        return MSG_IGNORED;
    // A queued window still exists but no longer takes part: WMSG_DESTROY is the one message that
    // gets through.
    if ((window->m_status & WIN_STATUS_DESTROYED) != 0 && message != WMSG_DESTROY)
        return MSG_IGNORED;
    return window->m_system(window, message, data1, data2);
}

WindowMsgHandledType GameWindowManager::sendInputMessage(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                         WindowMsgData data2)
{
    if (window == nullptr || window->m_input == nullptr)
        return MSG_IGNORED;
    if ((window->m_status & WIN_STATUS_DESTROYED) != 0 && message != WMSG_DESTROY)
        return MSG_IGNORED;
    return window->m_input(window, message, data1, data2);
}

// Depth-first search through start, the siblings after it and everything below them; siblings
// before start are not visited. A null start means the whole tree. With duplicate ids the first in
// this order wins.
GameWindow* GameWindowManager::getWindowById(GameWindow* start, int32_t id) const
{
    for (GameWindow* window = start != nullptr ? start : m_windowList; window != nullptr; window = window->m_next) {
        if (window->m_instData.m_id == id)
            return window;
        // The test is needed: a null child passed on as start would begin again at the top-level
        // list and recurse without end.
        if (window->m_child != nullptr)
            if (GameWindow* found = getWindowById(window->m_child, id))
                return found;
    }
    return nullptr;
}

bool GameWindowManager::isEnabled(const GameWindow* window) const
{
    if (window == nullptr)
        return false;
    // A window counts as enabled only if its ancestors are too, so disabling a panel disables what
    // is in it.
    for (const GameWindow* up = window; up != nullptr; up = up->m_parent)
        if (!up->isEnabledBit())
            return false;
    return true;
}

bool GameWindowManager::isHidden(const GameWindow* window) const
{
    if (window == nullptr)
        return true;
    // One hidden ancestor hides the window, whatever its own status says. A null window counts as
    // hidden.
    for (const GameWindow* up = window; up != nullptr; up = up->m_parent)
        if (up->isHidden())
            return true;
    return false;
}

// ---- focus and tab list ----

int32_t GameWindowManager::setFocus(GameWindow* window)
{
    // Any explicit focus change drops the saved focus, so a later windowShowing cannot bring an
    // old one back.
    m_savedFocus = nullptr;
    // A window that refuses focus leaves the current focus where it is, and 0 is still returned.
    if (window != nullptr && (window->m_status & WIN_STATUS_NO_FOCUS) != 0)
        return 0;
    if (m_keyboardFocus != nullptr && m_keyboardFocus != window) {
        // With 0 as the first value the message means that focus is lost. The flag is there only
        // because the message carries a pointer to one; its value is not read.
        bool flag = false;
        sendSystemMessage(m_keyboardFocus, WMSG_INPUT_FOCUS, 0, pointerParameter(&flag));
    }
    m_keyboardFocus = window;
    if (window == nullptr)
        return 0;
    bool wanted = false;
    // The window and then its ancestors are asked until one sets the flag. Even if an ancestor is
    // the one that agrees, the focus stays on the window itself, and routeKeyInput climbs from
    // there.
    for (GameWindow* up = window; up != nullptr && !wanted; up = up->m_parent)
        sendSystemMessage(up, WMSG_INPUT_FOCUS, 1, pointerParameter(&wanted));
    // Nobody wanted it, so no window has the focus now; the previous one has already been told
    // that it lost it.
    if (!wanted)
        m_keyboardFocus = nullptr;
    return 0;
}

// Takes over the contents and leaves the caller's vector empty. The windows are not owned:
// forgetWindow removes each one as it is destroyed.
void GameWindowManager::setTabList(std::vector<GameWindow*>& list)
{
    m_tabList = std::move(list);
    list.clear();
}

void GameWindowManager::focusNextInTabList(GameWindow* current)
{
    // Tabbing stops while any window is modal, as the list may name windows outside it.
    if (m_tabList.empty() || m_modalHead != nullptr)
        return;
    const auto at = std::find(m_tabList.begin(), m_tabList.end(), current);
    // Past the end, or not listed: the first entry.
    const bool wraps = at == m_tabList.end() || std::next(at) == m_tabList.end();
    // With the list A, B, C, the window after B is C, and both C and an unlisted window lead to A.
    setFocus(wraps ? m_tabList.front() : *std::next(at));
    setPopupOwner(nullptr);
}

void GameWindowManager::focusPrevInTabList(GameWindow* current)
{
    if (m_tabList.empty() || m_modalHead != nullptr)
        return;
    const auto at = std::find(m_tabList.begin(), m_tabList.end(), current);
    // The mirror of focusNextInTabList: with A, B, C, both A and an unlisted window lead to C.
    if (at == m_tabList.end() || at == m_tabList.begin())
        setFocus(m_tabList.back());
    else
        setFocus(*std::prev(at));
    setPopupOwner(nullptr);
}

void GameWindowManager::setPopupOwner(GameWindow* window)
{
    if (window == m_popupOwner)
        return;
    // The old owner hears of the closing while it is still the owner. Setting the same owner again
    // returns above and sends nothing.
    if (m_popupOwner != nullptr)
        sendSystemMessage(m_popupOwner, WMSG_POPUP_CLOSED, 0, 0);
    m_popupOwner = window;
}

// ---- capture and modality ----

int32_t GameWindowManager::setCapture(GameWindow* window)
{
    // A capture is not handed over: the holder must release it before another window can take it.
    if (m_mouseCapture != nullptr)
        return WIN_ERR_CAPTURE_HELD;
    m_mouseCapture = window;
    return 0;
}

int32_t GameWindowManager::releaseCapture(GameWindow* window)
{
    // A call from a window that does not hold the capture changes nothing and still returns 0.
    if (m_mouseCapture == window)
        m_mouseCapture = nullptr;
    return 0;
}

int32_t GameWindowManager::setModal(GameWindow* window)
{
    if (window == nullptr)
        return WIN_ERR_NO_WINDOW;
    if (window->m_parent != nullptr)
        return WIN_ERR_NOT_FOUND;
    // The pool throws when it has no block left (the engine's out-of-memory error).
    auto* entry = new ModalWindow;
    entry->window = window;
    // Modal windows form a stack with the newest on top; input goes to the top one alone.
    entry->next = m_modalHead;
    m_modalHead = entry;
    return 0;
}

int32_t GameWindowManager::unsetModal(GameWindow* window)
{
    if (window == nullptr)
        return WIN_ERR_NO_WINDOW;
    // Only the top entry can be taken off, so modal windows must end in the reverse order of their
    // start. A window further down is removed only by forgetWindow.
    if (m_modalHead == nullptr || m_modalHead->window != window)
        return WIN_ERR_WRONG_MODAL;
    ModalWindow* top = m_modalHead;
    m_modalHead = top->next;
    delete top;
    return 0;
}

// ---- mouse and keys ----

GameWindow* GameWindowManager::offerInput(GameWindow* target, uint32_t message, WindowMsgData position)
{
    // The message climbs from the target to the root until a window handles it, and that window is
    // returned. If a handler destroys its window the climb ends there, since winDestroy clears
    // m_parent.
    for (GameWindow* window = target; window != nullptr; window = window->m_parent)
        if (sendInputMessage(window, message, position, 0) == MSG_HANDLED)
            return window;
    return nullptr;
}

void GameWindowManager::dragTo(GameWindow* window, ICoord2D movement)
{
    const IRegion2D& region = window->m_region;
    if (const GameWindow* parent = window->m_parent) {
        // Inside a parent the movement is shortened so that the window stays within it. For a
        // region from 10 to 60 in a parent 100 wide, a movement of 50 would end at 110, so it is
        // cut to 40 and the window stops at x = 50.
        if (region.lo.x + movement.x < 0)
            movement.x = -region.lo.x;
        if (region.lo.y + movement.y < 0)
            movement.y = -region.lo.y;
        if (region.hi.x + movement.x > parent->m_size.x)
            movement.x = parent->m_size.x - region.hi.x;
        if (region.hi.y + movement.y > parent->m_size.y)
            movement.y = parent->m_size.y - region.hi.y;
    }
    int32_t x = std::max(0, region.lo.x + movement.x);
    int32_t y = std::max(0, region.lo.y + movement.y);
    if (TheDisplay != nullptr) {
        const int32_t displayWidth = static_cast<int32_t>(TheDisplay->width());
        const int32_t displayHeight = static_cast<int32_t>(TheDisplay->height());
        if (x + window->m_size.x > displayWidth)
            x = displayWidth - window->m_size.x;
        if (y + window->m_size.y > displayHeight)
            y = displayHeight - window->m_size.y;
    }
    window->setPosition(x, y);
}

void GameWindowManager::showTooltip(GameWindow* window, WindowMsgData position)
{
    if (window == nullptr)
        return;
    // A tooltip callback takes precedence: the stored text is not shown as well.
    if (window->m_tooltip != nullptr) {
        window->m_tooltip(window, &window->m_instData, static_cast<uint32_t>(position));
        return;
    }
    const UnicodeString text = window->m_instData.getTooltipText();
    if (!text.isEmpty() && TheMouse != nullptr)
        TheMouse->showCursorText(text, window->m_instData.m_tooltipDelay, nullptr, 1.0f);
}

int32_t GameWindowManager::routeMouseInput(uint32_t message, const ICoord2D* position, const ICoord2D* movement)
{
    if (position == nullptr)
        return 0;
    const ICoord2D p = *position;
    const ICoord2D d = movement != nullptr ? *movement : ICoord2D{0, 0};
    const WindowMsgData packed = packPosition(p.x, p.y);
    clearCursorText();

    int32_t result = 0;
    GameWindow* target = nullptr;
    bool clearDrag = false;

    if (m_mouseCapture != nullptr) {
        // A capture ends any drag under way.
        m_dragWindow = nullptr;
        // Kept in a local because a handler may release the capture, and the stop test below still
        // has to know where the subtree ends.
        GameWindow* capture = m_mouseCapture;
        target = capture->findEnabledChildAtPoint(p.x, p.y, false, false);
        // The capture window's subtree only: the search never leaves it.
        for (GameWindow* window = target; window != nullptr; window = window->m_parent) {
            if (sendInputMessage(window, message, packed, 0) == MSG_HANDLED) {
                result = 1;
                break;
            }
            if (window == capture)
                break;
        }
    } else if (m_dragWindow != nullptr) {
        GameWindow* drag = m_dragWindow;
        // During a drag other messages, such as a right press, reach no window but still count as
        // used.
        if (message == WMSG_LEFT_DRAG) {
            if ((drag->m_status & WIN_STATUS_DRAGABLE) != 0)
                dragTo(drag, d);
            sendInputMessage(drag, message, packed, 0);
        } else if (message == WMSG_LEFT_UP) {
            drag->findEnabledChildAtPoint(p.x, p.y, false, true);
            drag->clearStatus(WIN_STATUS_ACTIVE);
            // A window that cannot be dragged hears of the release only if the pointer is still
            // over it, so letting go elsewhere does not act on it.
            if (drag->pointInWindow(p.x, p.y) || (drag->m_status & WIN_STATUS_DRAGABLE) != 0)
                sendInputMessage(drag, message, packed, 0);
            // The drag is cleared only at the end of the routine. Until then m_dragWindow keeps
            // the enter and leave messages below from being sent for this release.
            clearDrag = true;
        }
        result = 1;
    } else {
        GameWindow* tooltipWindow = nullptr;
        bool tooltipNoted = false;
        if (GameWindow* modal = getTopModal()) {
            // While a window is modal the list is not searched at all, so windows outside its
            // subtree get neither this input nor a tooltip.
            target = modal->findEnabledChildAtPoint(p.x, p.y, false, false);
        } else {
            const auto scan = [&](auto&& inPass) {
                for (GameWindow* window = m_windowList; window != nullptr; window = window->m_next) {
                    if (window->isHidden() || !inPass(window->m_status) || !window->pointInWindow(p.x, p.y))
                        continue;
                    // Only the frontmost visible window under the pointer is asked for a tooltip,
                    // even if it is disabled. The flag holds across all three passes, so a window
                    // behind it is not asked in its place.
                    if (!tooltipNoted) {
                        tooltipNoted = true;
                        GameWindow* under = window->findChildAtPoint(p.x, p.y);
                        if (under->m_tooltip != nullptr || !under->m_instData.getTooltipText().isEmpty())
                            tooltipWindow = under;
                    }
                    // A disabled window does not stop the search: the message goes to the next
                    // enabled one beneath it.
                    if (window->isEnabledBit()) {
                        target = window->findEnabledChildAtPoint(p.x, p.y, false, false);
                        return true;
                    }
                }
                return false;
            };
            // The order is the reverse of drawWindows, so what is drawn on top is hit first. The
            // || stops at the first pass that finds an enabled window.
            scan([](uint32_t s) { return (s & WIN_STATUS_ABOVE) != 0; }) ||
                scan([](uint32_t s) { return (s & (WIN_STATUS_ABOVE | WIN_STATUS_BELOW)) == 0; }) ||
                scan([](uint32_t s) { return (s & WIN_STATUS_BELOW) != 0; });
        }
        // A part that takes no input passes it to its combo box if that is its parent; otherwise
        // the message has no target.
        if (target != nullptr && (target->m_status & WIN_STATUS_NO_INPUT) != 0) {
            GameWindow* parent = target->m_parent;
            target = parent != nullptr && (parent->m_instData.m_style & GWS_COMBO_BOX) != 0 ? parent : nullptr;
        }
        // A press or release where the pointer came within the same client frame (a slow frame reads
        // the move and the button together, and the frame's position message still had the old
        // place): the window under it hears of the pointer first, as it would have after the move.
        if (message != WMSG_MOUSE_POSITION)
            noteMouseOver(target, packed);
        GameWindow* const popupBefore = m_popupOwner;
        GameWindow* const user = offerInput(target, message, packed);
        // If a handler changed the popup owner itself, that choice stands. Otherwise the popup
        // closes on a button release or on a message that some window handled, unless the owner is
        // an ancestor of that window.
        if (m_popupOwner == popupBefore && m_popupOwner != nullptr && (isButtonRelease(message) || user != nullptr) &&
            !m_popupOwner->isAncestorOf(user))
            setPopupOwner(nullptr);
        if (user != nullptr) {
            // The window that used the press, which may be an ancestor of the one hit, receives
            // the drag and release messages that follow.
            if (message == WMSG_LEFT_DOWN)
                m_dragWindow = user;
            result = 1;
        }
        // The window hit stands in when the frontmost window has no tooltip of its own. Its
        // visibility is tested again because a handler may just have hidden it.
        if (tooltipWindow == nullptr && target != nullptr && !isHidden(target))
            tooltipWindow = target;
        showTooltip(tooltipWindow, packed);
    }

    // While a button drag lasts, no window is told that the pointer enters or leaves it.
    if (m_dragWindow == nullptr)
        noteMouseOver(target, packed);
    if (clearDrag)
        m_dragWindow = nullptr;
    return result;
}

// Sends leave and enter messages when the window under the pointer changes, the leave first.
// Calling it twice with the same target sends nothing the second time, which lets routeMouseInput
// call it before and after the message.
void GameWindowManager::noteMouseOver(GameWindow* target, WindowMsgData position)
{
    if (target == m_mouseOver)
        return;
    GameWindow* const old = m_mouseOver;
    // With a capture, a window outside the captured subtree is not told that the pointer left it,
    // though m_mouseOver still moves on.
    if (old != nullptr && (m_mouseCapture == nullptr || m_mouseCapture->isAncestorOf(old)))
        sendInputMessage(old, WMSG_MOUSE_LEAVING, position, 0);
    if (target != nullptr)
        sendInputMessage(target, WMSG_MOUSE_ENTERING, position, 0);
    m_mouseOver = target;
}

int32_t GameWindowManager::routeKeyInput(uint8_t key, uint8_t state)
{
    // Without a focus window, or with key code 0, the key counts as unused. Otherwise it climbs
    // from the focus window to the root, and 1 means that some window handled it.
    if (m_keyboardFocus == nullptr || key == 0)
        return 0;
    for (GameWindow* window = m_keyboardFocus; window != nullptr; window = window->m_parent)
        if (sendInputMessage(window, WMSG_KEY, key, state) == MSG_HANDLED)
            return 1;
    return 0;
}

// ---- drawing ----

void GameWindowManager::drawWindow(GameWindow* window)
{
    // Draws a window and then its children on top of it. A hidden window takes its whole subtree
    // with it, while a see-through one leaves out only its own picture and border.
    const uint32_t status = window->m_status;
    if ((status & WIN_STATUS_HIDDEN) != 0)
        return;
    const bool seeThru = (status & WIN_STATUS_SEE_THRU) != 0;
    if (!seeThru && window->m_draw != nullptr)
        window->m_draw(window, &window->m_instData);
    const bool border = (status & WIN_STATUS_BORDER) != 0 && !seeThru;
    const bool listBox = (window->m_instData.m_style & GWS_SCROLL_LISTBOX) != 0;
    // The border of a list box is drawn before its children, so they may cover it; other borders
    // come after the children and lie over them.
    if (border && listBox)
        window->drawBorder();
    GameWindow* last = window->m_child;
    while (last != nullptr && last->m_next != nullptr)
        last = last->m_next;
    // Drawn from last to first, so the head of the child list ends up on top.
    for (GameWindow* child = last; child != nullptr; child = child->m_prev)
        drawWindow(child);
    if (border && !listBox)
        window->drawBorder();
}

void GameWindowManager::drawWindows()
{
    // Each pass runs from the tail to the head, so the front window is painted last. Below, normal
    // and above windows follow each other, and the transitions are painted over all of them.
    const auto pass = [this](auto&& inPass) {
        for (GameWindow* window = m_windowTail; window != nullptr; window = window->m_prev)
            if (inPass(window->m_status))
                drawWindow(window);
    };
    pass([](uint32_t s) { return (s & WIN_STATUS_BELOW) != 0; });
    pass([](uint32_t s) { return (s & (WIN_STATUS_ABOVE | WIN_STATUS_BELOW)) == 0; });
    pass([](uint32_t s) { return (s & WIN_STATUS_ABOVE) != 0; });
    if (m_transitions != nullptr)
        m_transitions->draw();
}

void GameWindowManager::drawImage(const Image* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Color colour)
{
    if (TheDisplay != nullptr)
        TheDisplay->drawImage(image, x1, y1, x2, y2, colour, DRAW_IMAGE_ALPHA);
}

void GameWindowManager::fillRect(Color colour, float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    (void)width;
    if (TheDisplay != nullptr)
        TheDisplay->drawFillRect(x1, y1, x2 - x1, y2 - y1, colour);
}

void GameWindowManager::openRect(Color colour, float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (TheDisplay != nullptr)
        TheDisplay->drawOpenRect(x1, y1, x2 - x1, y2 - y1, width, colour);
}

void GameWindowManager::drawLine(Color colour, float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (TheDisplay != nullptr)
        TheDisplay->drawLine(x1, y1, x2, y2, width, colour);
}

// ---- text and look-ups ----

Color GameWindowManager::makeColor(int32_t red, int32_t green, int32_t blue, int32_t alpha) const
{
    // Packs the colour as alpha, red, green, blue from the highest byte down: red 255, green 128,
    // blue 0 and alpha 255 give 0xFFFF8000. Only the low eight bits of each value count, so 256
    // becomes 0 instead of being limited to 255.
    return (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
           (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}

const Image* GameWindowManager::findImage(const AsciiString& name) const
{
    if (TheMappedImageCollection == nullptr)
        return nullptr;
    return static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(name);
}

int32_t GameWindowManager::fontHeight(const GameFont* font) const
{
    return font != nullptr ? font->height : 0;
}

bool GameWindowManager::isDigit(char16_t character) const
{
    const locale_t locale = utf8Locale();
    // If the locale could not be made, the answer is false for every character.
    return locale != static_cast<locale_t>(nullptr) && iswdigit_l(static_cast<wint_t>(character), locale) != 0;
}

bool GameWindowManager::isAscii(char16_t character) const
{
    return character < 0x80;
}

bool GameWindowManager::isAlphaNumeric(char16_t character) const
{
    const locale_t locale = utf8Locale();
    return locale != static_cast<locale_t>(nullptr) && iswalnum_l(static_cast<wint_t>(character), locale) != 0;
}

void GameWindowManager::getTextSize(const GameFont*, const UnicodeString&, int32_t* width, int32_t* height) const
{
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
}

UnicodeString GameWindowManager::labelToText(const AsciiString& label) const
{
    UnicodeString text;
    // The label's own characters are widened one by one. The step through unsigned char keeps a
    // byte above 0x7F from being sign-extended where char is signed: 0xE9 becomes 0x00E9, not
    // 0xFFE9.
    for (const char* c = label.str(); *c != '\0'; ++c)
        text.concat(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return text;
}

GameFont* GameWindowManager::findFont(const AsciiString& name, int32_t pointSize, bool bold) const
{
    return TheFontLibrary != nullptr ? TheFontLibrary->findOrLoadFont(name, pointSize, bold) : nullptr;
}

GameWindow* GameWindowManager::deepestUnder(GameWindow* from, int32_t x, int32_t y, bool ignoreEnabled) const
{
    return from->findEnabledChildAtPoint(x, y, ignoreEnabled, false);
}

GameWindow* GameWindowManager::getWindowUnderCursor(int32_t x, int32_t y, bool ignoreEnabled) const
{
    // Follows the same priority as routeMouseInput: capture, drag, top modal window, then the
    // list. The first three answer from their own subtree alone, even when that answer is null.
    if (m_mouseCapture != nullptr)
        return deepestUnder(m_mouseCapture, x, y, ignoreEnabled);
    if (m_dragWindow != nullptr)
        return deepestUnder(m_dragWindow, x, y, ignoreEnabled);
    if (GameWindow* modal = getTopModal())
        return deepestUnder(modal, x, y, ignoreEnabled);
    // The pair keeps two outcomes apart: {false, null} means nothing was hit and the next pass
    // counts, while {true, null} means a window was hit that must not be returned, which ends the
    // search.
    const auto scan = [&](auto&& inPass) -> std::pair<bool, GameWindow*> {
        for (GameWindow* window = m_windowList; window != nullptr; window = window->m_next) {
            if (window->isHidden() || !inPass(window->m_status) || !window->pointInWindow(x, y))
                continue;
            if (!window->isEnabledBit() && !ignoreEnabled)
                continue;
            GameWindow* candidate = deepestUnder(window, x, y, ignoreEnabled);
            if (candidate == nullptr)
                continue;
            // Unlike routeMouseInput, this does not pass a part without input on to its combo box;
            // the answer is simply null.
            if ((candidate->m_status & WIN_STATUS_NO_INPUT) != 0)
                return {true, nullptr};
            // With ignoreEnabled a disabled window still hides those behind it, but it is not
            // itself returned.
            if (ignoreEnabled && !candidate->isEnabledBit())
                return {true, nullptr};
            return {true, candidate};
        }
        return {false, nullptr};
    };
    // The list is built before the loop starts, so all three scans run; the order in the list
    // decides which answer wins.
    for (const auto& answer : {scan([](uint32_t s) { return (s & WIN_STATUS_ABOVE) != 0; }),
                               scan([](uint32_t s) { return (s & (WIN_STATUS_ABOVE | WIN_STATUS_BELOW)) == 0; }),
                               scan([](uint32_t s) { return (s & WIN_STATUS_BELOW) != 0; })})
        if (answer.first)
            return answer.second;
    return nullptr;
}

// ---- what the logic and the view ask ----

bool GameWindowManager::sendGadgetSelected(const AsciiString& parentName, const AsciiString& buttonName)
{
    if (TheNameKeyGenerator == nullptr)
        return false;
    // Window ids are the keys made from window names, so a name can be looked up as an id.
    GameWindow* parent = getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(parentName)));
    if (parent == nullptr)
        return false;
    GameWindow* button =
        getWindowById(parent->m_child, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(buttonName)));
    // The parent gets the same message as when the button is selected by hand. The result of this
    // call says that the parent was found, not that it handled the message.
    sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button), 0);
    return true;
}

void GameWindowManager::messageBoxOk(const AsciiString& titleLabel, const AsciiString& textLabel,
                                     const std::string& detail)
{
    const auto lookUp = [](const AsciiString& label) {
        return TheGameText != nullptr ? TheGameText->lookUpString(label) : UnicodeString();
    };
    // The detail is added as it stands on a line of its own, without a look-up: a text "Cannot
    // save" with the detail "disk full" becomes two lines.
    UnicodeString text = lookUp(textLabel);
    if (!detail.empty()) {
        UnicodeString shown;
        shown.setFromAscii(AsciiString(detail.c_str()));
        text.concat(u"\n");
        text.concat(shown);
    }
    // A null result means that no box appeared. The log then gets the labels rather than the
    // translated texts.
    if (showMessageBoxText(-1, -1, -1, -1, 0x8u, lookUp(titleLabel), text, nullptr, nullptr, nullptr, nullptr) ==
        nullptr)
        logText(LogCategory::Client, LogLevel::Warn,
                "message box " + std::string(titleLabel.str()) + " / " + textLabel.str() + ": its layout did not load");
}

bool GameWindowManager::coversWorldAt(const ICoord2D& pixel) const
{
    const GameWindow* window = getWindowUnderCursor(pixel.x, pixel.y, false);
    // One window in the chain that is not see-through is enough to cover the world, so a
    // see-through child in a solid panel still covers it. With no window under the pixel the
    // answer is false.
    for (const GameWindow* up = window; up != nullptr; up = up->m_parent)
        if ((up->m_status & WIN_STATUS_SEE_THRU) == 0)
            return true;
    return false;
}

// ---- pass-to-parent callbacks ----

WindowMsgHandledType PassMessagesToParentSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2)
{
    if (window == nullptr || window->getParent() == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    // The message is passed on unchanged and the parent's answer is returned. If the parent uses
    // this callback too, the message climbs another level.
    return TheWindowManager->sendSystemMessage(window->getParent(), message, data1, data2);
}

// Lets only the gadget notifications listed here through to the parent and ignores the rest, so
// messages such as focus requests stop at this window.
WindowMsgHandledType PassSelectedButtonsToParentSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                       WindowMsgData data2)
{
    if (window == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_GADGET_ENTERING:
    case WMSG_GADGET_LEAVING:
    case WMSG_SELECTED:
    case WMSG_SELECTED_RIGHT:
    case WMSG_ENTRY_DONE:
        if (window->getParent() == nullptr)
            return MSG_IGNORED;
        return TheWindowManager->sendSystemMessage(window->getParent(), message, data1, data2);
    // Handled on the spot, because a window being freed has already been unlinked and has no
    // parent to ask.
    case WMSG_DESTROY:
        // A push button's record goes with it.
        if ((window->getStyle() & GWS_PUSH_BUTTON) == 0)
            return MSG_IGNORED;
        return GadgetPushButtonSystem(window, message, data1, data2);
    default: return MSG_IGNORED;
    }
}
