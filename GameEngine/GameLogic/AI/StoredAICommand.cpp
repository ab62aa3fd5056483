/*
 * Turns a one-call order record into fields that can be kept, saved and turned back into a record.
 * store swaps object and team pointers for ids and a name, and reconstitute looks them up again
 * through the game logic and the team factory. xfer runs one sequence of calls for both saving and
 * loading, so the order of those calls is the save layout. Waypoint, trigger area and button stay
 * plain pointers in memory and become an id or a name only inside xfer.
 */
#include "GameEngine/GameLogic/AI/StoredAICommand.h"

#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// The id test comes first, so a null stored reference costs no lookup, and without game logic
// every id gives null.
Object* objectById(ObjectID id)
{
    return id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
}

} // namespace

StoredAICommand::StoredAICommand() = default;
StoredAICommand::~StoredAICommand() = default;

void StoredAICommand::store(const AICommandRecord& record)
{
    command = record.command;
    source = record.source;
    position = record.position;
    objectId = record.object != nullptr ? record.object->getID() : INVALID_ID;
    otherObjectId = record.otherObject != nullptr ? record.otherObject->getID() : INVALID_ID;
    teamName = record.team != nullptr ? record.team->getPrototypeName() : AsciiString();
    positions = record.positionList;
    waypoint = record.waypoint;
    polygon = record.polygon;
    integer = record.integer;
    damageInfo.in = record.damageInfo.in;
    damageInfo.out = record.damageInfo.out;
    commandButton = record.commandButton;
    // Only the pointer is kept, so the path must still exist when reconstitute hands it out again.
    path = record.path;
}

void StoredAICommand::reconstitute(AICommandRecord& record) const
{
    record.command = command;
    record.source = source;
    record.position = position;
    record.object = objectById(objectId);
    record.otherObject = objectById(otherObjectId);
    // The lookup may create a team, so a const call here can still change the team factory.
    record.team =
        !teamName.isEmpty() && TheTeamFactory != nullptr ? TheTeamFactory->findOrCreateTeam(teamName) : nullptr;
    record.positionList = positions;
    record.waypoint = waypoint;
    record.polygon = polygon;
    record.integer = integer;
    record.damageInfo.in = damageInfo.in;
    record.damageInfo.out = damageInfo.out;
    record.commandButton = commandButton;
    record.path = path;
}

void StoredAICommand::xfer(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // The enum goes through a 32-bit local, which fixes its size in the save and lets a loaded
    // value be checked before it is cast back.
    int32_t kind = command;
    xfer.xferUser(&kind, sizeof(kind));
    // The second slot holds the source (the original layout wrote the kind twice and lost it).
    int32_t from = source;
    xfer.xferUser(&from, sizeof(from));
    if (loading) {
        if (kind < AICMD_MOVE_TO_POSITION || kind > AICMD_GUARD_RETALIATE || from < CMD_FROM_PLAYER ||
            from > CMD_DEFAULT_SWITCH_WEAPON)
            throw SAVE_CODE_INVALID_DATA;
        command = static_cast<AICommandType>(kind);
        source = static_cast<CommandSourceType>(from);
    }
    xfer.xferCoord3D(position);
    xfer.xferObjectID(objectId);
    xfer.xferObjectID(otherObjectId);
    xfer.xferAsciiString(teamName);

    int32_t count = static_cast<int32_t>(positions.size());
    xfer.xferInt(count);
    if (loading) {
        // The count is checked before the loop, so a damaged save cannot drive a huge run of
        // reads; a negative count fails first, before the unsigned cast.
        if (count < 0 || static_cast<uint32_t>(count) > MAX_SAVED_POSITIONS)
            throw SAVE_CODE_INVALID_DATA;
        for (int32_t i = 0; i < count; ++i) {
            Coord3D point{};
            xfer.xferCoord3D(point);
            positions.push_back(point);
        }
    } else {
        for (Coord3D point : positions)
            xfer.xferCoord3D(point);
    }

    // The id is written even when there is no waypoint, as NO_WAYPOINT_ID, so the layout stays the
    // same; loading that value leaves the pointer as it was.
    uint32_t waypointId = waypoint != nullptr ? static_cast<uint32_t>(waypoint->getID()) : NO_WAYPOINT_ID;
    xfer.xferUnsignedInt(waypointId);
    if (loading && waypointId != NO_WAYPOINT_ID)
        waypoint =
            TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByID(static_cast<int32_t>(waypointId)) : nullptr;

    AsciiString areaName = polygon != nullptr ? polygon->getTriggerName() : AsciiString();
    xfer.xferAsciiString(areaName);
    if (loading && !areaName.isEmpty())
        polygon = TheTerrainLogic != nullptr ? TheTerrainLogic->getTriggerAreaByName(areaName) : nullptr;

    xfer.xferInt(integer);
    xfer.xferSnapshot(&damageInfo);

    AsciiString buttonName = commandButton != nullptr ? commandButton->getName() : AsciiString();
    xfer.xferAsciiString(buttonName);
    // A button that is already set wins over the saved name; the name is read either way to keep
    // the stream in step.
    if (loading && !buttonName.isEmpty() && commandButton == nullptr)
        commandButton = findLogicCommandButton(buttonName);

    bool hasPath = path != nullptr;
    xfer.xferBool(hasPath);
    if (!hasPath)
        return;
    // Only a load can get here without a path, since saving sets the flag from the pointer itself.
    // The new path belongs to m_loadedPath, and the public pointer merely refers to it.
    if (path == nullptr) {
        m_loadedPath.reset(new Path);
        path = m_loadedPath.get();
    }
    xfer.xferSnapshot(path);
}
