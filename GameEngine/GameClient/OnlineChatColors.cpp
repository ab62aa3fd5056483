/*
 * Builds, on the first call, the field table that reads named chat colours from an INI block into
 * the colors array, one row per token.
 */
#include "GameEngine/GameClient/OnlineChatColors.h"

#include "GameEngine/Common/INI/INI.h"

#include <cstddef>

const FieldParse* OnlineChatColors::getFieldParse()
{
    // A token's position is its index in colors, so this order must match the code that reads the
    // array.
    static const char* const Tokens[CHAT_COLOR_COUNT] = {
        "Default",
        "CurrentRoom",
        "ChatRoom",
        "Game",
        "GameFull",
        "GameCRCMismatch",
        "PlayerNormal",
        "PlayerOwner",
        "PlayerBuddy",
        "PlayerSelf",
        "PlayerIgnored",
        "ChatNormal",
        "ChatEmote",
        "ChatOwner",
        "ChatOwnerEmote",
        "ChatPriv",
        "ChatPrivEmote",
        "ChatPrivOwner",
        "ChatPrivOwnerEmote",
        "ChatBuddy",
        "ChatSelf",
        "AcceptTrue",
        "AcceptFalse",
        "MapSelected",
        "MapUnselected",
        "MOTD",
        "MOTDHeading",
    };
    // The offsets are computed from the index: "ChatRoom" at 2 is written two Color sizes past the
    // start of colors.
    static const auto table = [] {
        struct Table {
            FieldParse rows[CHAT_COLOR_COUNT + 1];
        } built{};
        for (int index = 0; index < CHAT_COLOR_COUNT; ++index)
            built.rows[index] =
                FieldParse{Tokens[index], INI::parseColorInt, nullptr,
                           static_cast<int32_t>(offsetof(OnlineChatColors, colors) + index * sizeof(Color))};
        // The extra row of nulls ends the table.
        built.rows[CHAT_COLOR_COUNT] = FieldParse{nullptr, nullptr, nullptr, 0};
        return built;
    }();
    return table.rows;
}
