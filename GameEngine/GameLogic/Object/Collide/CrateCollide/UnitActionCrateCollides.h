#pragma once
// The unit actions built on the crate base (CrateCollide.h): the module sits on the acting unit (a
// terrorist, a hijacker, a saboteur), whose AI is sent to the target; touching the target is the
// pick-up, the target is the "picker", and the acting unit is removed when the action is used up.
// Each acts only on the object its unit's AI is heading for (any object for a unit without an AI).
//
//  - ConvertToCarBombCrateCollide: a vehicle (not AIRCRAFT, BOAT or already IS_CARBOMB) whose type
//    has a CARBOMB weapon set becomes the terrorist's car bomb: booby traps set off first, then the
//    CARBOMB weapon set, FXList, the terrorist's side, script name, vision, level; IS_CARBOMB.
//  - ConvertToHijackedVehicleCrateCollide: an enemy vehicle (not IMMUNE_TO_CAPTURE, AIRCRAFT, BOAT,
//    DRONE or HIJACKED; a TRANSPORT only when empty) joins the hijacker's side with HIJACKED. A
//    vehicle that can eject a pilot keeps the hijacker hidden inside (his "HijackerUpdate" rides
//    along) and the hijacker stays; otherwise the hijacker is removed.
//  - The eight Sabotage kinds, each against an enemy building of its kinds: infiltration report,
//    feedback (playSabotageFeedback) and, for the local player's building, the sabotage announcement;
//    then: CommandCenter and Superweapon restart every special power's recharge; FakeBuilding
//    destroys the fake; InternetCenter blinds the player's internet centres' spy vision and hacks the
//    building and its occupants for SabotageDuration; MilitaryFactory hacks the factory for
//    SabotageDuration; PowerPlant cuts the player's power for SabotagePowerDuration; SupplyCenter
//    and SupplyDropzone steal up to StealCashAmount (the drop zone's drop timer restarts first).
//
// Saves: version byte 1, then CrateCollide's part; nothing else. Logic thread only.

#include "GameEngine/GameLogic/Object/Collide/CrateCollide.h"

#include <cstdint>

class ConvertToCarBombCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const FXList* fxList = nullptr;
};

class ConvertToCarBombCrateCollide : public CrateCollide {
    MODULE_GLUE(ConvertToCarBombCrateCollide, ConvertToCarBombCrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The weapon-set flag of a car bomb (WeaponSetFlagNames).
    static constexpr int32_t WEAPONSET_CARBOMB = 7;
    ConvertToCarBombCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {}
    bool isCarBombCollide() const override { return true; }
    bool mayPickUp(const Object* target) const override;
    bool applyCrate(Object* target) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }
};

class ConvertToHijackedVehicleCrateCollideModuleData : public CrateCollideModuleData {};

class ConvertToHijackedVehicleCrateCollide : public CrateCollide {
    MODULE_GLUE(ConvertToHijackedVehicleCrateCollide, ConvertToHijackedVehicleCrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    ConvertToHijackedVehicleCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData)
    {}
    bool isHijackerCollide() const override { return true; }
    bool mayPickUp(const Object* target) const override;
    // False when the hijacker rides along in a vehicle that can eject its pilot.
    bool applyCrate(Object* target) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }
};

// The eight sabotage kinds share one shape; each has its own data class.
#define ORVANE_SABOTAGE_KIND(Kind)                                                            \
    class Kind : public CrateCollide {                                                        \
        MODULE_GLUE(Kind, Kind##ModuleData)                                                   \
    public:                                                                                   \
        static constexpr uint8_t CURRENT_VERSION = 1;                                         \
        Kind(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {} \
        bool isSaboteurCollide() const override { return true; }                              \
        bool mayPickUp(const Object* target) const override;                                  \
        bool applyCrate(Object* target) override;                                             \
        void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }      \
    };

class SabotageCommandCenterCrateCollideModuleData : public CrateCollideModuleData {};
ORVANE_SABOTAGE_KIND(SabotageCommandCenterCrateCollide)

class SabotageFakeBuildingCrateCollideModuleData : public CrateCollideModuleData {};
ORVANE_SABOTAGE_KIND(SabotageFakeBuildingCrateCollide)

class SabotageInternetCenterCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t sabotageDuration = 0; // frames
};
ORVANE_SABOTAGE_KIND(SabotageInternetCenterCrateCollide)

class SabotageMilitaryFactoryCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t sabotageDuration = 0; // frames
};
ORVANE_SABOTAGE_KIND(SabotageMilitaryFactoryCrateCollide)

class SabotagePowerPlantCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t sabotagePowerDuration = 0; // frames
};
ORVANE_SABOTAGE_KIND(SabotagePowerPlantCrateCollide)

class SabotageSuperweaponCrateCollideModuleData : public CrateCollideModuleData {};
ORVANE_SABOTAGE_KIND(SabotageSuperweaponCrateCollide)

class SabotageSupplyCenterCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t stealCashAmount = 0;
};
ORVANE_SABOTAGE_KIND(SabotageSupplyCenterCrateCollide)

class SabotageSupplyDropzoneCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t stealCashAmount = 0;
};
ORVANE_SABOTAGE_KIND(SabotageSupplyDropzoneCrateCollide)

#undef ORVANE_SABOTAGE_KIND
