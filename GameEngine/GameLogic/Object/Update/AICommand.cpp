/*
 * Builds one AICommandRecord per named order and hands it to dispatchCommand, which the receiving
 * AI implements. Orders aimed at an object and orders aimed at a position each go through a shared
 * private helper; the idle, waypoint and path orders fill their record directly. A record lives on
 * the caller's stack for the length of the dispatch, so an implementation that puts an order off
 * must copy it. Arguments pass through as given, and the receiver decides whether the unit may
 * take the order.
 */
#include "GameEngine/GameLogic/Object/Update/AICommand.h"

// Fields not set here keep the record's defaults: a zero position and null team, waypoint and
// polygon. The integer is the shot limit for the two attack orders and 0 for the others sent from
// this class.
void AICommandInterface::issueObjectCommand(AICommandType kind, Object* object, int32_t integer,
                                            CommandSourceType source)
{
    AICommandRecord command(kind, source);
    command.object = object;
    command.integer = integer;
    dispatchCommand(command);
}

void AICommandInterface::issuePositionCommandOfKind(AICommandType kind, const Coord3D& position, int32_t integer,
                                                    CommandSourceType source)
{
    AICommandRecord command(kind, source);
    command.position = position;
    command.integer = integer;
    dispatchCommand(command);
}

void AICommandInterface::commandMoveToPosition(const Coord3D& position, CommandSourceType source)
{
    issuePositionCommandOfKind(AICMD_MOVE_TO_POSITION, position, 0, source);
}

void AICommandInterface::commandMoveToObject(Object* object, CommandSourceType source)
{
    issueObjectCommand(AICMD_MOVE_TO_OBJECT, object, 0, source);
}

void AICommandInterface::issueCommandType5(CommandSourceType source)
{
    dispatchCommand(AICommandRecord(AICMD_IDLE, source));
}

void AICommandInterface::commandFollowWaypointPath(const Waypoint* waypoint, CommandSourceType source)
{
    AICommandRecord command(AICMD_FOLLOW_WAYPOINT_PATH, source);
    command.waypoint = waypoint;
    dispatchCommand(command);
}

void AICommandInterface::commandFollowPath(const std::vector<Coord3D>& positions, Object* ignoreObject,
                                           CommandSourceType source)
{
    AICommandRecord command(AICMD_FOLLOW_PATH, source);
    // AIUpdate takes the last position as the goal and stores the ID of the ignored object, or
    // INVALID_ID for null.
    command.positionList = positions;
    command.object = ignoreObject;
    dispatchCommand(command);
}

void AICommandInterface::commandAttackObject(Object* victim, int32_t maxShots, CommandSourceType source)
{
    issueObjectCommand(AICMD_ATTACK_OBJECT, victim, maxShots, source);
}

// Differs from commandAttackObject in the kind alone; AIUpdate then enters AI_FORCE_ATTACK_OBJECT
// instead of AI_ATTACK_OBJECT.
void AICommandInterface::commandForceAttackObject(Object* victim, int32_t maxShots, CommandSourceType source)
{
    issueObjectCommand(AICMD_FORCE_ATTACK_OBJECT, victim, maxShots, source);
}

void AICommandInterface::issuePositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source)
{
    issuePositionCommandOfKind(AICMD_ATTACK_POSITION, position, maxShots, source);
}

void AICommandInterface::commandAttackMoveToPosition(const Coord3D& position, int32_t maxShots,
                                                     CommandSourceType source)
{
    issuePositionCommandOfKind(AICMD_ATTACK_MOVE_TO_POSITION, position, maxShots, source);
}

void AICommandInterface::commandEnter(Object* container, CommandSourceType source)
{
    issueObjectCommand(AICMD_ENTER, container, 0, source);
}

void AICommandInterface::commandDock(Object* dock, CommandSourceType source)
{
    issueObjectCommand(AICMD_DOCK, dock, 0, source);
}

void AICommandInterface::commandExit(Object* container, CommandSourceType source)
{
    issueObjectCommand(AICMD_EXIT, container, 0, source);
}

void AICommandInterface::commandRepair(Object* structure, CommandSourceType source)
{
    issueObjectCommand(AICMD_REPAIR, structure, 0, source);
}

void AICommandInterface::commandResumeConstruction(Object* structure, CommandSourceType source)
{
    issueObjectCommand(AICMD_RESUME_CONSTRUCTION, structure, 0, source);
}

void AICommandInterface::commandMoveOutOfTheWay(Object* other, CommandSourceType source)
{
    issueObjectCommand(AICMD_MOVE_OUT_OF_THE_WAY, other, 0, source);
}
