#pragma once
// ActionManager (TheActionManager): whether one object may act on another, at a location or by
// itself: enter, dock, get repaired or healed, repair, capture, hijack, hack, fire a weapon, use a
// special power. Pure queries of the simulation state; peers answer them inside the simulation, so
// the answers depend only on that state and on the command source. Every object argument may be
// null (the answer is then false).
//
// Logic thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"

#include <cstdint>

class Object;
class Player;
class SpecialPowerTemplate;

// The in-game interface's action kinds (0 to 17).
enum ActionKind : int32_t {
    ACTIONTYPE_NONE = 0,
    ACTIONTYPE_NEVER = 1,
    ACTIONTYPE_GET_REPAIRED_AT = 2,
    ACTIONTYPE_DOCK_AT = 3,
    ACTIONTYPE_GET_HEALED_AT = 4,
    ACTIONTYPE_REPAIR_OBJECT = 5,
    ACTIONTYPE_RESUME_CONSTRUCTION = 6,
    ACTIONTYPE_ENTER_OBJECT = 7,
    ACTIONTYPE_HIJACK_VEHICLE = 8,
    ACTIONTYPE_CONVERT_OBJECT_TO_CARBOMB = 9,
    ACTIONTYPE_CAPTURE_BUILDING = 10,
    ACTIONTYPE_DISABLE_VEHICLE_VIA_HACKING = 11,
    ACTIONTYPE_STEAL_CASH_VIA_HACKING = 12,
    ACTIONTYPE_DISABLE_BUILDING_VIA_HACKING = 13,
    ACTIONTYPE_ACT_ON_VISIBLE_ENEMY = 14,
    ACTIONTYPE_SET_RALLY_POINT = 15,
    ACTIONTYPE_COMBATDROP_INTO = 16,
    ACTIONTYPE_SABOTAGE_BUILDING = 17,
    ACTIONTYPE_COUNT = 18,
};

// Modes of canEnterObject.
enum EnterMode : int32_t { ENTER_NORMAL = 0, ENTER_WITHOUT_CAPACITY_CHECK = 1, ENTER_COMBAT_DROP = 2 };

class ActionManager : public SubsystemInterface {
public:
    // Fills TheActionManager while it is empty; clears it when it named this one.
    ActionManager();
    ~ActionManager() override;

    void init() override {}
    void reset() override {}
    void update() override {}

    bool canCaptureBuilding(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canMakeCarBomb(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canHackBuilding(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canHackVehicle(const Object* actor, const Object* target, CommandSourceType source, bool checkReadiness) const;
    bool canHackCash(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canHijackVehicle(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canSabotageBuilding(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canActOnVisibleEnemy(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canDoSpecialPower(const Object* actor, const SpecialPowerTemplate* power, CommandSourceType source,
                           uint32_t commandOptions, bool checkReadiness) const;
    bool canDoSpecialPowerAtLocation(const Object* actor, const Coord3D* location, CommandSourceType source,
                                     const SpecialPowerTemplate* power, const Object* objectAtLocation,
                                     uint32_t commandOptions, bool checkReadiness) const;
    bool canDoSpecialPowerAtObject(const Object* actor, const Object* target, CommandSourceType source,
                                   const SpecialPowerTemplate* power, uint32_t commandOptions,
                                   bool checkReadiness) const;
    // The special-power kind is carried but not compared.
    bool canRedirectSpecialPower(const Object* actor, const Coord3D* location, int32_t powerKind) const;
    bool canDockAt(const Object* actor, const Object* dock, CommandSourceType source) const;
    bool canExchangeSuppliesAt(const Object* actor, const Object* dock) const;
    bool canEnterObject(const Object* actor, const Object* container, CommandSourceType source, EnterMode mode) const;
    bool canGetRepairedAt(const Object* actor, const Object* repairer, CommandSourceType source) const;
    bool canGetHealedAt(const Object* actor, const Object* healer, CommandSourceType source) const;
    bool canRepairObject(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canResumeBuilding(const Object* actor, const Object* target, CommandSourceType source) const;
    bool canGarrisonForPlayer(const Player* player, const Object* building, CommandSourceType source) const;
    bool canFireWeapon(const Object* actor, int32_t slot) const;
    bool canFireWeaponAtLocation(const Object* actor, const Coord3D* location, CommandSourceType source,
                                 int32_t slot) const;
    bool canFireWeaponAtObject(const Object* actor, const Object* target, CommandSourceType source, int32_t slot) const;
    CanAttackResult classifyAttackOn(const Object* actor, const Object* target, CommandSourceType source,
                                     AbleToAttackType type) const;

    // The in-game interface's action kinds mapped to the checks (0 always true, 1 always false, an
    // unknown kind false).
    bool isActionAllowed(ActionKind kind, const Object* actor, const Object* target, CommandSourceType source) const;
};
