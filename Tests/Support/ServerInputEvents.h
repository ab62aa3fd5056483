#pragma once
// The window system's own reports of pointer input the way SDL passes them on: a system event put
// ahead of the SDL events SDL makes of it. Pushed onto SDL's event queue for the platform's message
// pump (MessagePump), which must have read SDL's events once before (it turns system events on).
// Compiled apart from the unity batches: the X headers it needs define many plain names.

#include <cstdint>

namespace Tests {

enum class ServerInput { Press, Release, Motion };

// Pushes the report of an X pointer event at `serverTime` (the server's milliseconds);
// `sentByClient` marks one that another client sent.
void pushServerInput(ServerInput input, uint32_t serverTime, bool sentByClient = false);

} // namespace Tests
