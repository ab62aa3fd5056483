#pragma once
// The kinds of "ORS" lobby messages. Kinds below 32 travel plain (Probe and ProbeAnswer are the
// exception: sealed, on the game port); kinds from 32 on travel sealed between the players of a game.

#include <cstdint>

namespace LobbyKind {
inline constexpr uint8_t LobbyQuery = 1;
inline constexpr uint8_t GameAnnouncement = 2;
inline constexpr uint8_t PlayerPresent = 3;
inline constexpr uint8_t LobbyChat = 4;
inline constexpr uint8_t LobbyLeave = 5;
inline constexpr uint8_t JoinHello = 6;
inline constexpr uint8_t JoinChallenge = 7;
inline constexpr uint8_t JoinRequest = 8;
inline constexpr uint8_t JoinRefused = 9;
inline constexpr uint8_t Probe = 10;
inline constexpr uint8_t ProbeAnswer = 11;
inline constexpr uint8_t FirstSealed = 32;
inline constexpr uint8_t JoinAccepted = 32;
inline constexpr uint8_t SetupText = 33;
inline constexpr uint8_t SlotKey = 34;
inline constexpr uint8_t SetupRequest = 35;
inline constexpr uint8_t Accept = 36;
inline constexpr uint8_t MapStatus = 37;
inline constexpr uint8_t GameChat = 38;
inline constexpr uint8_t StartCountdown = 39;
inline constexpr uint8_t StartGame = 40;
inline constexpr uint8_t Leave = 41;
inline constexpr uint8_t KeepAlive = 42;
inline constexpr uint8_t KeepAliveAnswer = 43;
inline constexpr uint8_t RelayInfo = 44;
inline constexpr uint8_t StreamData = 45;
inline constexpr uint8_t StreamAck = 46;
inline constexpr uint8_t CatchUpFrame = 47;
inline constexpr uint8_t ReturnTicket = 48;
inline constexpr uint8_t ReturnState = 49;
inline constexpr uint8_t ReturnStateAck = 50;
} // namespace LobbyKind

// Chat kinds of LobbyChat and GameChat.
inline constexpr int ChatKindNormal = 0;
inline constexpr int ChatKindEmote = 1;
inline constexpr int ChatKindSystem = 2;

// 0..2 stay, anything larger counts as a normal line.
inline int clampChatKind(uint8_t kind)
{
    return kind <= ChatKindSystem ? kind : ChatKindNormal;
}
