/*
 * Builds a bare X11 button or motion event, wraps it in an SDL system event and queues that,
 * throwing if SDL does not take it.
 */
#include "Tests/Support/ServerInputEvents.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <stdexcept>
#include <string>

namespace Tests {

void pushServerInput(ServerInput input, uint32_t serverTime, bool sentByClient)
{
    // Fields not set below stay zero, so the event carries no position, button number or window.
    SDL_SysWMmsg message{};
    SDL_VERSION(&message.version);
    message.subsystem = SDL_SYSWM_X11;
    XEvent& event = message.msg.x11.event;
    event.xany.send_event = sentByClient ? True : False;
    switch (input) {
    case ServerInput::Press:
    case ServerInput::Release:
        event.type = input == ServerInput::Press ? ButtonPress : ButtonRelease;
        event.xbutton.time = serverTime;
        break;
    case ServerInput::Motion:
        event.type = MotionNotify;
        event.xmotion.time = serverTime;
        break;
    }
    SDL_Event report{};
    report.type = SDL_SYSWMEVENT;
    report.syswm.msg = &message; // SDL's queue keeps a copy
    // 0 means an event filter dropped it, a negative value an error; both throw.
    if (SDL_PushEvent(&report) != 1)
        throw std::runtime_error(std::string("the system event was not queued: ") + SDL_GetError());
}

} // namespace Tests
