#pragma once
// Two thin unit-kind AI modules over the unit AI, with the unit AI's own data and a plain unit AI
// machine each:
//  - TransportAIUpdate ("TransportAIUpdate"): a transport whose passengers may fire from inside.
//    An attack order of a player or a script (attack an object, force-attack it, attack a
//    position) is handed on to every passenger with an AI, with the same target, shot count and
//    source, before the transport carries it out itself. Disabled portable structures (hacked, EMP,
//    paralysed, subdued) are left out; other disabled passengers are not.
//  - WanderAIUpdate ("WanderAIUpdate"): an ambient unit that, whenever idle, moves on by 5 to 50
//    units along growing x and along growing y (two logic random draws, x first), so it drifts
//    toward growing x and y.
//
// Save (both, version 1): AIUpdate's part only.
//
// Logic thread only.

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

class TransportAIUpdate : public AIUpdate {
    MODULE_GLUE(TransportAIUpdate, AIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    TransportAIUpdate(Thing* thing, const ModuleData* moduleData);
    void xfer(Xfer& xfer) override;

protected:
    AIStateMachine* makeStateMachine() override;
    void attackObjectCommand(Object* victim, int32_t maxShots, bool forced, CommandSourceType source) override;
    void attackPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source) override;

private:
    // Hands `command` to each passenger that takes a relayed order, when the transport relays.
    void relayToPassengers(const AICommandRecord& command) const;
};

class WanderAIUpdate : public AIUpdate {
    MODULE_GLUE(WanderAIUpdate, AIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t MIN_STEP = 5;
    static constexpr int32_t MAX_STEP = 50;

    WanderAIUpdate(Thing* thing, const ModuleData* moduleData);
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

protected:
    AIStateMachine* makeStateMachine() override;
};
