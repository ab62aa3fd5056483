#pragma once
// IMEManagerInterface ("TheIMEManager"): the input-method manager as the window system sees it.
// Typed characters reach the window it is attached to as WMSG_IME_CHAR; while a composition is in
// progress the attached text entry shows the composition and acts on no input. The text entry
// attaches it when it gains the focus and detaches it when it loses the focus.
//
// The slot is null until the input-method manager exists; the text entry then edits without it.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "Platform/Os/WindowMessages.h"

#include <cstdint>

class GameWindow;

class IMEManagerInterface : public SubsystemInterface {
public:
    ~IMEManagerInterface() override = default;

    // Nothing when the window is attached already; otherwise detaches and attaches the window.
    virtual void attachWindow(GameWindow* window) = 0;
    virtual void detachWindow() = 0;
    virtual bool isAttachedWindow(const GameWindow* window) const = 0;
    virtual GameWindow* attachedWindow() const = 0;
    virtual bool isComposing() const = 0;
    // Offered every message of the main window first: true when it took the message; the window
    // procedure then answers messageResult().
    virtual bool serviceMessage(const Os::WindowMessage& message)
    {
        (void)message;
        return false;
    }
    virtual int64_t messageResult() const { return 0; }
};
