#pragma once
// TechBuildingBehavior: a neutral map building players capture. While a playable side owns it, it
// shows CAPTURED and plays PulseFX every PulseFXRate frames (never with a rate of 0); it looks again
// on the frame after every capture. When it dies it drops CAPTURED and goes back to the neutral
// player. It does not run while disabled.
//
// Saves: version byte 1 and UpdateModule's part.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class FXList;

class TechBuildingBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const FXList* pulseFX = nullptr;
    uint32_t pulseFXRate = 0; // frames
};

class TechBuildingBehavior : public UpdateModule, public DieModuleInterface {
    MODULE_GLUE(TechBuildingBehavior, TechBuildingBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    TechBuildingBehavior(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }

    UpdateSleepTime update() override;
    void onDie(const DamageInfo& damage) override;
    void onCapture(Player* oldOwner, Player* newOwner) override;

    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }
};
