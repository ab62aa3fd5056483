#pragma once
// WindowLayout (pool "WindowLayoutPool"): the top-level windows one layout script made, with the
// script's init, update and shutdown callbacks. Menus, popups and in-game panels are shown,
// hidden, brought forward and destroyed as one unit through it.
//
// The windows are linked through their next-in-layout and prev-in-layout fields; the head is the
// window added last, so after a load the file's first window is the tail. A window destroyed by
// the window manager leaves its layout's list at once.
//
// Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(WindowLayout, "WindowLayoutPool")

public:
    WindowLayout() = default;
    ~WindowLayout() override;

    // Reads the layout script (GameWindowManager::loadWindowFile), lists each top-level window it
    // made and fits the texts of their trees (GameWindow::shrinkTextToFit). False for an empty name
    // or a file the reader refuses.
    bool load(const AsciiString& fileName);
    // Nothing when the window is listed already; else it becomes the head.
    void addWindow(GameWindow* window);
    // Unlinks a listed window; its layout and links are cleared.
    void removeWindow(GameWindow* window);
    // Unlinks and destroys every listed window (their children go with them).
    void destroyWindows();
    // The windows above every other top-level window (below the modal ones), the head topmost.
    void bringForward();
    // Hides or shows every listed window and keeps the flag.
    void setHidden(bool hidden);

    const AsciiString& getFilename() const { return m_filenameString; }
    GameWindow* getFirstWindow() const { return m_windowList; }
    GameWindow* getLastWindow() const { return m_windowTail; }
    int32_t getWindowCount() const { return m_windowCount; }
    bool isHidden() const { return m_hidden; }
    LayoutCallback getInit() const { return m_init; }
    LayoutCallback getUpdate() const { return m_update; }
    LayoutCallback getShutdown() const { return m_shutdown; }
    // A layout its owner loads gets its update callback from the owner.
    void setUpdate(LayoutCallback update) { m_update = update; }
    // The callbacks, each only when the script named one the lexicon has.
    void runInit(void* userData = nullptr)
    {
        if (m_init != nullptr)
            m_init(this, userData);
    }
    void runUpdate(void* userData = nullptr)
    {
        if (m_update != nullptr)
            m_update(this, userData);
    }
    void runShutdown(void* userData = nullptr)
    {
        if (m_shutdown != nullptr)
            m_shutdown(this, userData);
    }

private:
    bool isListed(const GameWindow* window) const;

    AsciiString m_filenameString{"EmptyLayout"};
    GameWindow* m_windowList = nullptr;
    GameWindow* m_windowTail = nullptr;
    int32_t m_windowCount = 0;
    bool m_hidden = false;
    LayoutCallback m_init = nullptr;
    LayoutCallback m_update = nullptr;
    LayoutCallback m_shutdown = nullptr;
};
