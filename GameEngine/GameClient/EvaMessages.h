#pragma once
// The announcer's 53 message numbers and names, below the game logic so that module fields can
// name a message (parseEvaMessageName). Names compare without regard to case; "EVA_INVALID"
// follows the list and names no message.

#include <cstdint>

class INI;

enum EvaMessage : int32_t {
    EVA_INVALID = -1,
    EVA_LOW_POWER = 0,
    EVA_INSUFFICIENT_FUNDS = 1,
    EVA_BUILDING_LOST = 29,
    EVA_BASE_UNDER_ATTACK = 30,
    EVA_ALLY_UNDER_ATTACK = 31,
    EVA_BEACON_DETECTED = 32,
    EVA_UNIT_LOST = 39,
    EVA_MESSAGE_COUNT = 53,
};

// The name of message 0..52; "EVA_INVALID" for any other number.
const char* evaMessageName(int32_t message);
// The number of the name (any case); -1 when it names no message.
int32_t evaMessageFromName(const char* name);
// Field parser: stores the named message's number (int32_t); a name that is none of the 53 is
// 0xDEAD0006.
void parseEvaMessageName(INI& ini, void* instance, void* store, const void* userData);
