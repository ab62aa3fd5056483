#pragma once
// A player present in the lobby: the entry of the lobby player list, and the record of a lobby game
// slot's player.

#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

struct LobbyPlayer {
    UnicodeString name;
    UnicodeString loginName;     // the player's user name on his machine
    UnicodeString computerName;  // the name of his machine
    uint32_t lastHeard = 0;      // millisecond timer
    LobbyPlayer* next = nullptr; // the next player in the sorted list; not owned
    uint32_t address = 0;        // the player's peer id: the key of the list
};
