#pragma once
// StoredAICommand: an AI order kept for later. An AICommandRecord holds plain pointers and lives
// for one call; a unit-kind AI module that cannot act on an order yet stores it here (objects by
// id, the team by its prototype's name), saves it with the game, and later reconstitutes it into
// a fresh record for its own AI module. An object destroyed meanwhile comes back as null.
//
// Save (no version byte): kind, source, position, object ids, team name, positions, waypoint id
// (0x7FFFFFFF for none), trigger area name, integer, damage information, command button name, the
// path when one is set. A loaded kind outside 0..54, source outside 0..4 or position count above
// MAX_SAVED_POSITIONS is SaveCode 6.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"

#include <cstdint>
#include <memory>
#include <vector>

class CommandButton;
class Path;
class PolygonTrigger;
class Waypoint;
class Xfer;

class StoredAICommand {
public:
    static constexpr uint32_t NO_WAYPOINT_ID = 0x7FFFFFFF;
    static constexpr uint32_t MAX_SAVED_POSITIONS = 65535;

    StoredAICommand();
    ~StoredAICommand();
    StoredAICommand(const StoredAICommand&) = delete;
    StoredAICommand& operator=(const StoredAICommand&) = delete;

    // Keeps the record: objects by id (0 for null), the team by its prototype's name (empty for
    // null), everything else as it is (the path is shared, not copied).
    void store(const AICommandRecord& command);
    // Fills the caller's record: objects looked up by id (null when gone), the team found or made
    // by the team factory from the name (null for an empty name).
    void reconstitute(AICommandRecord& command) const;
    void xfer(Xfer& xfer);

    AICommandType command = AICMD_IDLE;
    CommandSourceType source = CMD_FROM_AI;
    Coord3D position{};
    ObjectID objectId = INVALID_ID;
    ObjectID otherObjectId = INVALID_ID;
    AsciiString teamName;
    std::vector<Coord3D> positions;
    const Waypoint* waypoint = nullptr;
    const PolygonTrigger* polygon = nullptr;
    int32_t integer = 0;
    DamageInfo damageInfo;
    const CommandButton* commandButton = nullptr;
    Path* path = nullptr;

private:
    // A path a load created; the stored command owns it.
    std::unique_ptr<Path> m_loadedPath;
};
