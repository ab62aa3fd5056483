#pragma once
// The special-power kinds built so far. Each keeps SpecialPowerModule's data and save (the kind's
// version byte 1 in front) and adds its effect to some initiations, only when the base operation
// acted: a paused or disabled power does nothing at all.
//
// SpecialAbility: no effect of its own; the at-object and at-location forms do nothing without a
// target or a location. The object's special-ability update does the work.
//
// CashHackSpecialPower: at an object, steals money from the target's player: the amount of the first
// UpgradeMoneyAmount line whose science the object's player owns, else MoneyAmount, and at most
// what the target's player has.
//
// OCLSpecialPower: runs an object creation list (the first UpgradeOCL line whose science the
// object's player owns, else OCL). Without a target it runs at the object's own position; at an
// object it runs as at that object's position; at a location (moved to a clear spot first with
// OCLAdjustPositionToPassable) the list's objects start by CreateLocation: on the map edge nearest
// the object or the target (at ground height), at the target, 300 above it, or 300 above the edge
// farthest from it. USE_OWNER_OBJECT runs the list at the target alone and makes the power
// script-only.
//
// DefectorSpecialPower: at an object, makes the target defect to the object's player's default
// team, unseen for the power's DetectionTime.
//
// CashBountyPower: raises the player's cash bounty to Bounty (never lowers it): at the object's
// creation when the player owns the power's science, and whenever the power is created.
//
// SpyVisionSpecialPower: without a target, works out how long the object's spy vision runs:
// BaseDuration, and for a container BonusDurationPerCaptured more per passenger, at most MaxDuration
// (0: no cap), and switches the object's spy-vision update on for that long.
//
// CleanupAreaPower: at a location, hands the location and MaxMoveDistanceFromLocation to the
// object's hazard-cleanup update, which walks there and cleans up; the power itself starts no
// recharge and announces nothing.
//
// FireWeaponPower: reloads every weapon of the object at once and, with an AI, orders at most
// MaxShotsToFire shots at the target (the object's own position without one) and aims both
// turrets there.
//
// BaikonurLaunchPower: without a target it opens the launch door; at a location it creates
// DetonationObject there for the object's team.
//

#include "GameEngine/GameLogic/Object/Power/PowerModule.h"

#include <utility>
#include <vector>

class ObjectCreationList;
class ThingTemplate;

// Moves up to `most` of the victim's player's money to the thief's player (both must exist),
// counts it as stolen and shows the floating texts: gained above the thief, lost above the victim.
// Answers the amount taken.
uint32_t stealCash(const Object& thief, const Object& victim, uint32_t most);

class SpecialAbility : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(SpecialAbility, SpecialPowerModuleData)
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) override;
};

class CashHackSpecialPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    std::vector<std::pair<ScienceType, int32_t>> upgradeMoneyAmounts; // in the order of the lines
    int32_t moneyAmount = 0;
};

class CashHackSpecialPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(CashHackSpecialPower, CashHackSpecialPowerModuleData)
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;

    // The amount the object's player may steal (science-keyed).
    int32_t amountToSteal() const;
};

enum OCLCreateLocation : int32_t {
    CREATE_AT_EDGE_NEAR_SOURCE = 0,
    CREATE_AT_EDGE_NEAR_TARGET = 1,
    CREATE_AT_LOCATION = 2,
    USE_OWNER_OBJECT = 3,
    CREATE_ABOVE_LOCATION = 4,
    CREATE_AT_EDGE_FARTHEST_FROM_TARGET = 5,
};

class OCLSpecialPowerModuleData : public SpecialPowerModuleData {
public:
    // How high above the target or the far edge the raised start positions lie.
    static constexpr float RAISED_START_HEIGHT = 300.0f;

    static void buildFieldParse(FieldParseChain& chain);

    std::vector<std::pair<ScienceType, const ObjectCreationList*>> upgradeOCLs; // in the order of the lines
    const ObjectCreationList* creationList = nullptr;
    int32_t createLocation = CREATE_AT_EDGE_NEAR_SOURCE;
    AsciiString referenceObject;
    bool adjustPositionToPassable = false;
};

class OCLSpecialPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(OCLSpecialPower, OCLSpecialPowerModuleData)
    bool doSpecialPower(uint32_t commandOptions) override;
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) override;
    bool isScriptOnly() const override;
    const ThingTemplate* getReferenceThingTemplate() const override;

private:
    // The list the object's player gets (science-keyed); null for none.
    const ObjectCreationList* chooseList() const;
};

class DefectorSpecialPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float fatCursorRadius = 0.0f; // the interface's, not the logic's
};

class DefectorSpecialPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(DefectorSpecialPower, DefectorSpecialPowerModuleData)
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;
};

class CashBountyPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float bounty = 0.0f; // fraction of a kill's cost
};

class CashBountyPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(CashBountyPower, CashBountyPowerModuleData)
    void onObjectCreated() override;
    void onSpecialPowerCreation() override;

private:
    void raiseBounty(Player& player) const;
};

class BaikonurLaunchPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString detonationObject;
};

class BaikonurLaunchPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(BaikonurLaunchPower, BaikonurLaunchPowerModuleData)
    bool doSpecialPower(uint32_t commandOptions) override;
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) override;
};

class FireWeaponPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t maxShotsToFire = 1;
};

class FireWeaponPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(FireWeaponPower, FireWeaponPowerModuleData)
    bool doSpecialPower(uint32_t commandOptions) override;
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) override;

private:
    // Reloads and orders the shots at the target object, else at the position.
    void fireAt(Object* target, const Coord3D& position);
};

class CleanupAreaPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    float maxMoveDistanceFromLocation = 0.0f;
};

class CleanupAreaPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(CleanupAreaPower, CleanupAreaPowerModuleData)
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) override;
};

class SpyVisionSpecialPowerModuleData : public SpecialPowerModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t baseDuration = 0; // frames
    uint32_t bonusDurationPerCaptured = 0;
    uint32_t maxDuration = 0; // 0: no cap
};

class SpyVisionSpecialPower : public SpecialPowerModule {
    SPECIAL_POWER_KIND_BODY(SpyVisionSpecialPower, SpyVisionSpecialPowerModuleData)
    bool doSpecialPower(uint32_t commandOptions) override;

    // The vision time the object gets now (frames).
    uint32_t getVisionDuration() const;
};
