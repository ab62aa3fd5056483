#pragma once
// OnlineChatColors: the 27 packed colours (0xAARRGGBB) of the lobby chat, read from the
// "OnlineChatColors" block. The lobby takes the record over; until then the client's definition
// stores keep it.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/GameType.h"

// Index of each colour, in block order.
enum OnlineChatColor : int {
    CHAT_COLOR_DEFAULT,
    CHAT_COLOR_CURRENT_ROOM,
    CHAT_COLOR_CHAT_ROOM,
    CHAT_COLOR_GAME,
    CHAT_COLOR_GAME_FULL,
    CHAT_COLOR_GAME_CRC_MISMATCH,
    CHAT_COLOR_PLAYER_NORMAL,
    CHAT_COLOR_PLAYER_OWNER,
    CHAT_COLOR_PLAYER_BUDDY,
    CHAT_COLOR_PLAYER_SELF,
    CHAT_COLOR_PLAYER_IGNORED,
    CHAT_COLOR_CHAT_NORMAL,
    CHAT_COLOR_CHAT_EMOTE,
    CHAT_COLOR_CHAT_OWNER,
    CHAT_COLOR_CHAT_OWNER_EMOTE,
    CHAT_COLOR_CHAT_PRIV,
    CHAT_COLOR_CHAT_PRIV_EMOTE,
    CHAT_COLOR_CHAT_PRIV_OWNER,
    CHAT_COLOR_CHAT_PRIV_OWNER_EMOTE,
    CHAT_COLOR_CHAT_BUDDY,
    CHAT_COLOR_CHAT_SELF,
    CHAT_COLOR_ACCEPT_TRUE,
    CHAT_COLOR_ACCEPT_FALSE,
    CHAT_COLOR_MAP_SELECTED,
    CHAT_COLOR_MAP_UNSELECTED,
    CHAT_COLOR_MOTD,
    CHAT_COLOR_MOTD_HEADING,
    CHAT_COLOR_COUNT
};

struct OnlineChatColors {
    Color colors[CHAT_COLOR_COUNT] = {};

    // One row per colour, tokens in block order ("Default" ... "MOTDHeading").
    static const FieldParse* getFieldParse();
};
