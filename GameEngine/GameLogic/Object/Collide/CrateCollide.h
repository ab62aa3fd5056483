#pragma once
// CrateCollide: the abstract base of the crate kinds (and of the unit actions built like them).
// A contact picks the crate up when mayPickUp allows it; when the kind's applyCrate uses the crate
// up, ExecuteFX plays at the picker and the crate is removed. A touch shows ExecuteAnimation at the
// crate either way, while the logic's world animations are on. During the grace period a player's
// crate is not given to an enemy of its owner; a neutral crate is.
//
// mayPickUp refuses: no picker or a neutral one; a picker without AI (unless BuildingPickup and the
// picker is a STRUCTURE); RequiredKindOf / ForbiddenKindOf; a dead picker; a crate above the terrain
// (except in the structure case); ForbidOwnerPlayer with the crate's own player; HumanOnly with a
// computer player; PickupScience not owned; a PARACHUTE picker.
//
// Saves: version byte 1, then CollideModule's part; each kind adds its own version byte in front.

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Collide/CollideModule.h"

class FXList;

class CrateCollideModuleData : public CollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    KindOfMaskType requiredKindOf;
    KindOfMaskType forbiddenKindOf;
    bool forbidOwnerPlayer = false;
    bool buildingPickup = false;
    bool humanOnly = false;
    int32_t pickupScience = -1; // ScienceType; -1: none
    const FXList* executeFX = nullptr;
    AsciiString executeAnimation;
    float executeAnimationTime = 0.0f;
    float executeAnimationZRise = 0.0f;
    bool executeAnimationFades = true; // read and kept; the animation always fades
};

class CrateCollide : public CollideModule {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    // The kind's effect on the picker; true when the crate is used up.
    virtual bool applyCrate(Object* picker) = 0;
    virtual bool mayPickUp(const Object* picker) const;
    // The sound of a sabotage kind (1 to 8) at the target and a selection flash of its drawable.
    void playSabotageFeedback(const Object* target, int32_t kind) const;

    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    bool acceptsCollisionWith(const Object* other) const override { return mayPickUp(other); }
    bool isCrate() const override { return true; }
    void xfer(Xfer& xfer) override { xferVersionAndBase<CollideModule>(this, xfer); }

protected:
    CrateCollide(Thing* thing, const ModuleData* moduleData) : CollideModule(thing, moduleData) {}
    const CrateCollideModuleData& crateData() const
    {
        return static_cast<const CrateCollideModuleData&>(*getModuleData());
    }
    // The object the unit's AI is heading for; none for a unit without an AI state machine.
    static ObjectID aiGoalOf(const Object& unit);
    // The unit actions act only on the object their unit's AI is heading for; a unit without an AI
    // acts on any object.
    bool isActionTarget(const Object& target) const;
    // The script engine moves the script name of `from` to `to` (a crate object's, a unit's).
    static void transferScriptName(const Object& from, Object& to);
    // The sabotage kinds' shared steps (with the kinds, UnitActionCrateCollides.cpp). The base
    // test, then a live target of one of `kinds` that the saboteur regards as an enemy.
    bool maySabotage(const Object* target, const KindOfMaskType& kinds) const;
    // The opening of a sabotage: false (nothing done) unless the target is the saboteur's goal; else
    // the infiltration report, the feedback of `feedbackKind` and, with `announce`, the sabotage
    // announcement to the target's local owner.
    bool beginSabotage(const Object& target, int32_t feedbackKind, bool announce) const;
};
