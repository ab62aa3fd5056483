#pragma once
// The purpose labels mixed into every key derivation. They are part of the protocol: every peer must
// hash the same bytes, so a changed text breaks play with every other build. Each label is hashed
// with its terminating zero byte; the asserts pin the lengths.

#include <cstddef>

// Packet keys: the send and the receive half of a peer pair's sealed datagrams.
inline constexpr char PacketKeysLabel[] = "orv.net.packet-keys.v1";
// Peer identity: the 28-bit player address taken from a public key.
inline constexpr char IdentityLabel[] = "orv.net.identity";
// Join key: the key of the encrypted join request.
inline constexpr char JoinLabel[] = "orv.net.join";
// Relay token: the token a relay hands out for its secret.
inline constexpr char RelayTokenLabel[] = "orv.net.relay-token";
// Lobby context: the packet keys between a lobby member and its host.
inline constexpr char LobbyContextLabel[] = "orv.net.lobby";
// Probe context: the probe keys between members, followed by the 64-bit game id.
inline constexpr char ProbeContextLabel[] = "orv.net.probe";

static_assert(sizeof(PacketKeysLabel) == 23);
static_assert(sizeof(IdentityLabel) == 17);
static_assert(sizeof(JoinLabel) == 13);
static_assert(sizeof(RelayTokenLabel) == 20);
static_assert(sizeof(LobbyContextLabel) == 14);
static_assert(sizeof(ProbeContextLabel) == 14);
