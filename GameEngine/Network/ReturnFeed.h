#pragma once
// ReturnFeed: the recorded frames of a running match that a joining peer (a returning player, or a
// spectator who watches) plays before it goes live. The lobby implements it over the stream it
// receives; tests read a running replay.
//
// Main thread.

#include <cstdint>

class CommandList;
class ConnectionManager;

class ReturnFeed {
public:
    virtual ~ReturnFeed() = default;
    // The number of frames the stream holds (frames 0 .. count - 1); 0 while it cannot be read.
    virtual uint32_t availableFrames() = 0;
    // Appends the recorded messages of every frame up to `frame` not appended yet to the list.
    virtual void appendFrames(uint32_t frame, CommandList& commands, ConnectionManager& manager) = 0;
};
