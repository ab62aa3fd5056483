#pragma once
// CommandButtonHuntUpdate: a unit hunting on its own with one of its command buttons. A map script
// hands it a button by name (setCommandButton); the first button of that name in the object's
// command set (its own set when it has one, else its type's) is used from then on:
//  - a weapon button (FIRE_WEAPON, SWITCH_WEAPON) keeps the idle unit on hunt orders with the
//    button's weapon slot locked, every frame;
//  - a special-power button looks, every ScanRate frames while the unit is idle and its update for
//    the power is not carrying it out, for the best target within ScanRange on which the power may
//    be used: scored by the attack-priority set of the unit's AI (else by nearness), less the
//    distance over the AI data's AttackPriorityDistanceModifier (0 or less: no distance term), at
//    least 1; equal scores go to the higher priority, then to the nearer;
//  - a hijack, car-bomb or sabotage button looks, while the unit is idle, for the nearest target
//    the action manager accepts for it (a car bomb looks among neutral objects).
// A target found gets the button as the AI's own order. The hunt ends for good (the button is
// forgotten) on any order from the player or a script, or with a button of another kind. Without a
// button, or without an AI, the module sleeps; it does not run while its object is disabled.
//
// Saves: version byte 1, UpdateModule's part, the button name. A loaded name is looked up again in
// the command set without any order; a name the set no longer holds leaves the module dormant.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class CommandButton;
class SimpleObjectIterator;

class CommandButtonHuntUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t scanRate = 30; // frames
    float scanRange = 9999.0f;
};

class CommandButtonHuntUpdate : public UpdateModule {
    MODULE_GLUE(CommandButtonHuntUpdate, CommandButtonHuntUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    CommandButtonHuntUpdate(Thing* thing, const ModuleData* moduleData);

    // Hunts with the first button of that name in the object's command set: an idle order, one
    // update at once, then every frame. Nothing else without such a button or without an AI.
    void setCommandButton(const AsciiString& name);
    const AsciiString& getCommandButtonName() const { return m_buttonName; }
    const CommandButton* getCommandButton() const { return m_button; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    // The first button of the name in the object's command set; null for none.
    const CommandButton* findButton() const;
    // The best target for the button now; null for none.
    Object* findTarget() const;
    Object* findSpecialPowerTarget(SimpleObjectIterator& candidates) const;
    UpdateSleepTime huntWithButton();
    // Uses the button on the target found, if any; sleeps ScanRate frames.
    UpdateSleepTime search();

    AsciiString m_buttonName;
    const CommandButton* m_button = nullptr;
};
