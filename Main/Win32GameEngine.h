#pragma once
// The platform engine: the factory operations of the platform's subsystems and the main window's
// message handling. Window messages come from SDL through the message pump as Win32-numbered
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

private:
    Os::MessagePump m_pump;
    bool m_active = true;
};
