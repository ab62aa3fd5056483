#pragma once
// AI orders: every order a unit receives (from a player's interface, a map script, a computer
// player, a group or another module) reaches it as one AICommandRecord handed to its
// AICommandInterface. The record is built on the caller's stack and not kept: handlers copy what
// they keep.
//
// Kinds 8 and 32 are reserved and ignored, as is every kind outside 0..54. The source is the
// weapon set's CommandSourceType (CMD_FROM_PLAYER 0 .. CMD_DEFAULT_SWITCH_WEAPON 4).
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h" // CommandSourceType
#include "GameEngine/GameLogic/Object/Damage.h"

#include <cstdint>
#include <vector>

class CommandButton;
class Object;
class Path;
class PolygonTrigger;
class Team;
class Waypoint;

enum AICommandType : int32_t {
    AICMD_MOVE_TO_POSITION = 0,
    AICMD_MOVE_TO_OBJECT = 1,
    AICMD_TIGHTEN_TO_POSITION = 2,
    AICMD_MOVE_TO_POSITION_AND_EVACUATE = 3,
    AICMD_MOVE_TO_POSITION_AND_EVACUATE_AND_EXIT = 4,
    AICMD_IDLE = 5,
    AICMD_FOLLOW_WAYPOINT_PATH = 6,
    AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM = 7,
    AICMD_RESERVED_8 = 8,
    AICMD_FOLLOW_PATH = 9,
    AICMD_FOLLOW_EXIT_PATH = 10,
    AICMD_ATTACK_OBJECT = 11,
    AICMD_FORCE_ATTACK_OBJECT = 12,
    AICMD_ATTACK_TEAM = 13,
    AICMD_ATTACK_POSITION = 14,
    AICMD_ATTACK_MOVE_TO_POSITION = 15,
    AICMD_ATTACK_FOLLOW_WAYPOINT_PATH = 16,
    AICMD_ATTACK_FOLLOW_WAYPOINT_PATH_AS_TEAM = 17,
    AICMD_HUNT = 18,
    AICMD_REPAIR = 19,
    AICMD_RESUME_CONSTRUCTION = 20,
    AICMD_GET_HEALED = 21,
    AICMD_GET_REPAIRED = 22,
    AICMD_ENTER = 23,
    AICMD_DOCK = 24,
    AICMD_EXIT = 25,
    AICMD_EVACUATE = 26,
    AICMD_EXECUTE_RAILED_TRANSPORT = 27,
    AICMD_GO_PRONE = 28,
    AICMD_GUARD_POSITION = 29,
    AICMD_GUARD_OBJECT = 30,
    AICMD_GUARD_AREA = 31,
    AICMD_RESERVED_32 = 32,
    AICMD_ATTACK_AREA = 33,
    AICMD_HACK_INTERNET = 34,
    AICMD_FACE_OBJECT = 35,
    AICMD_FACE_POSITION = 36,
    AICMD_RAPPEL_INTO = 37,
    AICMD_COMBAT_DROP = 38,
    AICMD_COMMAND_BUTTON_POSITION = 39,
    AICMD_COMMAND_BUTTON_OBJECT = 40,
    AICMD_COMMAND_BUTTON = 41,
    AICMD_WANDER = 42,
    AICMD_WANDER_IN_PLACE = 43,
    AICMD_PANIC = 44,
    AICMD_BUSY = 45,
    AICMD_FOLLOW_WAYPOINT_PATH_EXACT = 46,
    AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT = 47,
    AICMD_MOVE_OUT_OF_THE_WAY = 48,
    AICMD_ADD_WAYPOINT = 49,
    AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING = 50,
    AICMD_GUARD_TUNNEL_NETWORK = 51,
    AICMD_EVACUATE_INSTANTLY = 52,
    AICMD_EXIT_INSTANTLY = 53,
    AICMD_GUARD_RETALIATE = 54,
    AICMD_COUNT = 55,

    // Earlier spellings kept for callers written before the full list.
    AICMD_ATTACKMOVE_TO_POSITION = AICMD_ATTACK_MOVE_TO_POSITION,
    AICMD_COMBATDROP = AICMD_COMBAT_DROP,
};

// One order: the kind, its source and the arguments the kind needs (see AICommandInterface's
// issue operations for which kind reads which).
struct AICommandRecord {
    AICommandRecord() = default;
    AICommandRecord(AICommandType kind, CommandSourceType from) : command(kind), source(from) {}

    AICommandType command = AICMD_IDLE;
    CommandSourceType source = CMD_FROM_AI;
    Coord3D position{};
    Object* object = nullptr;
    Object* otherObject = nullptr;
    Team* team = nullptr;
    std::vector<Coord3D> positionList;
    const Waypoint* waypoint = nullptr;
    const PolygonTrigger* polygon = nullptr;
    // Shot limit, guard mode or evacuation flag, by kind.
    int32_t integer = 0;
    DamageInfo damageInfo;
    const CommandButton* commandButton = nullptr;
    Path* path = nullptr;
};

// The unit AI's order entry (through Object::getAI). The issue operations build a record of one
// kind with the fields named, dispatch it and drop it.
class AICommandInterface {
public:
    virtual ~AICommandInterface() = default;

    virtual void dispatchCommand(const AICommandRecord& command) = 0;
    // The earlier name of dispatchCommand.
    void aiDoCommand(const AICommandRecord& command) { dispatchCommand(command); }

    void commandMoveToPosition(const Coord3D& position, CommandSourceType source);
    void commandMoveToObject(Object* object, CommandSourceType source);
    // AICMD_IDLE.
    void issueCommandType5(CommandSourceType source);
    void commandFollowWaypointPath(const Waypoint* waypoint, CommandSourceType source);
    // The positions are copied; `ignoreObject` is the record's object.
    void commandFollowPath(const std::vector<Coord3D>& positions, Object* ignoreObject, CommandSourceType source);
    void commandAttackObject(Object* victim, int32_t maxShots, CommandSourceType source);
    void commandForceAttackObject(Object* victim, int32_t maxShots, CommandSourceType source);
    // AICMD_ATTACK_POSITION.
    void issuePositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source);
    void commandAttackMoveToPosition(const Coord3D& position, int32_t maxShots, CommandSourceType source);
    void commandEnter(Object* container, CommandSourceType source);
    void commandDock(Object* dock, CommandSourceType source);
    void commandExit(Object* container, CommandSourceType source);
    void commandRepair(Object* structure, CommandSourceType source);
    void commandResumeConstruction(Object* structure, CommandSourceType source);
    void commandMoveOutOfTheWay(Object* other, CommandSourceType source);

private:
    void issueObjectCommand(AICommandType kind, Object* object, int32_t integer, CommandSourceType source);
    void issuePositionCommandOfKind(AICommandType kind, const Coord3D& position, int32_t integer,
                                    CommandSourceType source);
};
