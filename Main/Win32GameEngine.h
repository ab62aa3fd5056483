#pragma once
// The platform engine: the factory operations of the platform's subsystems, the content mounting
// and archive prefetch of the file system, and the main window's message handling. Window messages come from SDL through the message pump as Win32-numbered
// messages (Platform/Os/WindowMessages.h) and go to mainWindowProc.

#include "GameEngine/Common/GameEngine.h"
#include "Platform/Os/MessagePump.h"

struct SDL_Window;

class Win32GameEngine : public GameEngine {
public:
    // `window` may be null (no window could be made): the engine then runs headless.
    explicit Win32GameEngine(SDL_Window* window);
    ~Win32GameEngine() override;

    void pumpWindowMessages() override;
    bool isAppActive() override { return m_active; }

    // The main window's procedure; its answer is the message result.
    int64_t mainWindowProc(const Os::WindowMessage& message);

    // The time of the message being dispatched (32-bit ms); 0 outside dispatching.
    uint32_t messageTime() const { return m_pump.messageTime(); }

    // Queues a message as if the window had received it (tests and the window system's own posts).
    void postWindowMessage(const Os::WindowMessage& message) { m_pump.post(message); }

protected:
    // The local file system (with the facade TheFileSystem) over the working folder.
    std::unique_ptr<SubsystemInterface> createLocalFileSystem() override;
    // The archive file system; its init mounts the *.big archives of the working folder.
    std::unique_ptr<SubsystemInterface> createArchiveFileSystem() override;
    // The module registry (Y3DModuleFactory), installed as TheModuleFactory while it exists.
    std::unique_ptr<SubsystemInterface> createModuleFactory() override;
    // Mounts the active mods ("Mods.Active", which "-mod" overrides) and, when "-dateiIndexAusgeben"
    // names a file, writes the file index there.
    void mountContent() override;
    // Starts reading the archives ahead unless "System.PrefetchArchives" is "no".
    void startArchivePrefetch() override;

private:
    Os::MessagePump m_pump;
    bool m_active = true;
};
