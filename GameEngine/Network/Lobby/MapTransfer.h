#pragma once
// Sending the match's map to the players that lack it, before the match is created. Every machine of
// the match runs the transfer while the shell is set aside: the host announces and sends each file
// of the map over the lockstep network, and every machine shows the receivers' progress on the
// transfer screen (through LobbyScreens) until each file arrived or its 120 s ran out. The null and
// scripted screens draw nothing, so lobby peers and tests run the same loop.
//
// The loop blocks the calling frame; it serves the network once a pass through the screens' step.
// Times are the millisecond timer, compared by 32-bit difference. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>
#include <functional>
#include <vector>

class GameInfo;
class LobbyScreens;
class NetworkInterface;

namespace Os {
class Clock;
}

inline constexpr uint32_t MapFileTimeoutMs = 120'000;
inline constexpr uint32_t MapAnnounceWaitMs = 500;
inline constexpr uint32_t MapTransferPassMs = 30;

// Bit n for every slot 1..7 that a human holds without the map; the host (slot 0) never receives.
uint8_t mapReceiverMask(const GameInfo& game);

// The files of the game's map in sending order, each when its bit of the map content mask is set:
// the preview image (0x02), "map.ini" (0x04), "map.str" (0x08), "solo.ini" (0x10),
// "assetusage.txt" (0x20), "readme.txt" (0x40), then always the map file. Empty when the map path
// is not a map path every machine reads alike (its portable form below "maps\" or the user map
// folder, no ".." part, no drive).
std::vector<AsciiString> mapTransferFiles(const GameInfo& game);

// One file on the transfer screen: the file and 120 s shown and one step, then until every receiver
// is done or the time is up, each pass shows the receivers' percentages (slots 1..7; a negative
// answer: the slot receives nothing) with "MapTransfer:Preparing", "MapTransfer:Recieving" or
// "MapTransfer:Done", the sender's row at their minimum, the seconds left, beats the main-thread
// watchdog, steps with the minimum and sleeps `passMs`. True when every receiver finished in time;
// false at the time-out or when the engine quits.
bool runMapFileTransfer(LobbyScreens& screens, Os::Clock& clock, const AsciiString& file,
                        const std::function<int32_t(int32_t slot)>& receiverPercent,
                        const std::function<void(int32_t lowest)>& step, uint32_t passMs = MapTransferPassMs);

// The whole transfer of the game's map (the game is the running match's record already): true at
// once without receivers (no screen, nothing sent); else the shell set aside, the transfer screen
// shown, each file sent (the host waits 500 ms, announces it, and sends it once every send queue is
// empty) and watched; the first file that fails ends the transfer. The screen goes; on a failure the
// shell comes back.
bool transferMapToPlayers(const GameInfo& game, NetworkInterface& network, LobbyScreens& screens, Os::Clock& clock,
                          uint32_t passMs = MapTransferPassMs);
