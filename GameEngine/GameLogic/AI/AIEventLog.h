#pragma once
// AIEventLog: the computer opponents' diagnostic event log, one line of keywords and numbers per
// event, written into the -crcLog file (writeLogLine) so that runs compare mechanically. It never
// changes the simulation: it reads logic state and writes text.
//
//   KISTAT   every -aiStats frames (and before KISIEG): one line per playing side
//   STECKT   a unit that wants to move but stayed within 3 units for 300 frames (once per episode)
//   KIVERLUST a loss in a fight between two players of whom one is a computer
//   KIAUFTRAG a computer player's build or production order
//   WEGFEHL  a path search that found no way (at most once per unit per 300 frames)
//   KISIEG   the end of the game with its winners (once per run, the engine's update asks)
//
// Every line is formatted with formatChecked into a buffer of its stated length + 1, which cuts
// it; names from data are arguments, never formats. The per-id tables (ids below 65,536) belong to
// the game logic instance and are cleared at every new game and every load, so no game reads another
// game's positions or frames.
//
// Logic thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/StringFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class AsciiString;
class Object;
class Player;
class ThingTemplate;
struct Coord3D;

// Formats one opponent line (printf form, checked against the arguments) into a buffer of
// `length` + 1 characters, so a longer line is cut at `length`, and writes it to the diagnostic log.
template <std::size_t Length, typename... Args>
void writeOpponentLine(const char* format, const Args&... args)
{
    char line[Length + 1];
    formatChecked(line, sizeof(line), format, args...);
    writeLogLine(line);
}

class AIEventLog {
public:
    // Objects with ids at or above this are not tracked.
    static constexpr uint32_t MAX_TRACKED_ID = 65536;
    static constexpr uint32_t STUCK_FRAMES = 300;
    static constexpr uint32_t PATH_FAILURE_FRAMES = 300;

    // Forgets every tracked id (a new game or a load).
    void clear();

    // The statistics of frame `frame`: tallies per player and a "STECKT" line for each newly stuck
    // unit, then one "KISTAT" line per playing side. Nothing without a -crcLog file or player list.
    void writeAiStatistics(uint32_t frame);
    // "KIVERLUST": `victim` lost to `killer` (needs -aiStats, -crcLog, two different players of whom
    // one is a computer).
    void writeLossLine(const Object* killer, const Object* victim);
    // "KIAUFTRAG": a computer player's order of `thing` (a structure or a unit).
    void writeOrderLine(const Player* player, bool structure, const ThingTemplate* thing);
    // "WEGFEHL": no path for `unit` to `destination`; `pathEnd` is the substitute path's last point.
    void writePathFailureLine(const Object* unit, const Coord3D* destination, bool destinationValid, bool reachable,
                              const Coord3D* pathEnd);
    // "KISIEG" (after a last statistics pass) once the victory conditions report the end frame;
    // true when it was written.
    bool writeVictoryLine(uint32_t frame);
    // The unit AI met `blocker` on its way.
    void recordBlockingObject(const Object* unit, const Object* blocker, bool blockerMoving, bool mutual,
                              bool rightOfWay);

    // The slot number a player name stands for: "player<digits>" of at least 7 characters whose
    // number is below 8; -1 for any other name.
    static int32_t slotIndexFromName(const AsciiString& name);
    // The computer kind of the player's game slot (0 classic, 1 commander) when that slot holds a
    // computer; else -1. The team number of the slot; -1 without one.
    static int32_t artValue(const Player& player);
    static int32_t teamValue(const Player& player);
    // Whether the statistics list the player: not the neutral player, with a template, no observer
    // and not of the civilian side.
    static bool isListed(const Player& player);

    // For tests: whether the id's stuck record is reported.
    bool isStuckReported(ObjectID id) const;

private:
    struct StuckRecord {
        uint32_t id = 0;
        float x = 0.0f;
        float y = 0.0f;
        uint32_t frame = 0;
        bool reported = false;
    };
    struct BlockRecord {
        uint32_t frame = 0;
        uint32_t blocker = 0;
        bool moving = false;
        bool mutual = false;
        bool rightOfWay = false;
    };
    void writeStuckLine(uint32_t frame, const Object& unit, const StuckRecord& record) const;
    void writeStatisticsLine(uint32_t frame, const Player& player, const int32_t* tallies) const;

    // Made at the first tracked id (each MAX_TRACKED_ID entries).
    std::vector<StuckRecord> m_stuck;
    std::vector<BlockRecord> m_blocks;
    std::vector<uint32_t> m_lastPathFailure;
};
