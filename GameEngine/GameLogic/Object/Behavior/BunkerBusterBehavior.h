#pragma once
// BunkerBusterBehavior: a projectile that remembers the first target its AI attacks and, when it
// dies (once the controlling player has completed UpgradeRequired, when one is named), harms the
// occupants of that target's container when the container can be busted (OccupantDamageWeaponTemplate
// gives the damage and death types of a 100-point hit; without it they are killed), plays
// DetonationFX there and fires ShockwaveWeaponTemplate from it. Without a living victim the buster
// busts at itself and harms no one. While it crashes through (KILLING_SELF) it plays
// CrashThroughBunkerFX on the frames that are 1 past a multiple of CrashThroughBunkerFXFrequency;
// a frequency of 0 plays nothing. SeismicEffectRadius and SeismicEffectMagnitude are read and kept.
//
// Saves: version byte 2, UpdateModule's part and (version 2) the victim's id, so a loaded buster
// busts the same target; a version 1 block learns the victim again from its AI.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class FXList;
class UpgradeTemplate;
class WeaponTemplate;

class BunkerBusterBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString upgradeRequired;
    const FXList* detonationFX = nullptr;
    const FXList* crashThroughBunkerFX = nullptr;
    uint32_t crashThroughBunkerFXFrequency = 4; // frames
    float seismicEffectRadius = 140.0f;
    float seismicEffectMagnitude = 6.0f;
    const WeaponTemplate* shockwaveWeaponTemplate = nullptr;
    const WeaponTemplate* occupantDamageWeaponTemplate = nullptr;
};

class BunkerBusterBehavior : public UpdateModule, public DieModuleInterface {
    MODULE_GLUE(BunkerBusterBehavior, BunkerBusterBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // The harm done to each occupant.
    static constexpr float OCCUPANT_DAMAGE = 100.0f;

    BunkerBusterBehavior(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    void onObjectCreated() override;
    UpdateSleepTime update() override;
    void onDie(const DamageInfo& damage) override;

    ObjectID getVictimID() const { return m_victimID; }

    void xfer(Xfer& xfer) override;

private:
    const UpgradeTemplate* m_upgrade = nullptr;
    ObjectID m_victimID = INVALID_ID;
};
