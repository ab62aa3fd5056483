#pragma once
// HackInternetAIUpdate: the AI module of hackers that earn money for their side (module kind
// "HackInternetAIUpdate"). Ordered to hack (AICMD_HACK_INTERNET) the unit unpacks (state 1000),
// then pays its player at a fixed interval (1001, the fast interval while it is inside a
// container) until another order comes; it then packs (1002, no time inside a container) and
// carries out the order once idle. An order given while hacking or packing waits as the pending
// command (a later one replaces it); one given while unpacking runs at once.
//
// Times are frames; each pack and unpack time is multiplied by a logic random factor in
// [1 - f, 1 + f] of PackUnpackVariationFactor f (its size: a negative factor reads as positive),
// never below 0. A payment is the amount of the unit's veterancy level (a missing amount falls
// back to the next lower level's), at least 1.
//
// Save (version 1): AIUpdate's part, the pending flag and, while pending, the stored command. Each
// of the three states writes version 1 and its frames left; a loaded count above the longest time
// the state can set is XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/StoredAICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

enum HackInternetStateID : StateID {
    HACK_UNPACKING = 1000,
    HACK_HACKING = 1001,
    HACK_PACKING = 1002,
};

class HackInternetAIUpdateModuleData : public AIUpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // The variation factor's size (see the header comment).
    static void parseVariationFactor(INI& ini, void* instance, void* store, const void* userData);

    uint32_t unpackTime = 0; // frames
    uint32_t packTime = 0;   // frames
    float packUnpackVariationFactor = 0.0f;
    uint32_t cashUpdateDelay = 0;     // frames
    uint32_t cashUpdateDelayFast = 0; // frames
    uint32_t regularCashAmount = 0;
    uint32_t veteranCashAmount = 0;
    uint32_t eliteCashAmount = 0;
    uint32_t heroicCashAmount = 0;
    uint32_t xpPerCashUpdate = 0;
};

// The unit AI's machine with all of its states and the three hacking states.
class HackInternetStateMachine : public AIStateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(HackInternetStateMachine, "HackInternetStateMachine")
public:
    explicit HackInternetStateMachine(Object* owner);
};

class HackInternetAIUpdate : public AIUpdate, public HackInternetAIInterface {
    MODULE_GLUE(HackInternetAIUpdate, HackInternetAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    HackInternetAIUpdate(Thing* thing, const ModuleData* moduleData);

    const HackInternetAIInterface* getHackInternetAIInterface() const override { return this; }

    // Starts unpacking.
    void hackInternet();
    bool isHacking() const override { return currentStateId() == HACK_HACKING; }
    bool isHackingPackingOrUnpacking() const override;
    bool isIdle() const override;
    bool isCommandPending() const { return m_commandPending; }
    const StoredAICommand& getPendingCommand() const { return m_pendingCommand; }

    UpdateSleepTime update() override;
    void dispatchCommand(const AICommandRecord& command) override;

    // The pack or unpack time times a random factor (one logic draw).
    uint32_t variedTime(uint32_t frames) const;
    // The longest time variedTime can give for `frames`.
    uint32_t longestVariedTime(uint32_t frames) const;
    // The payment of the veterancy level (0 regular .. 3 heroic).
    uint32_t cashAmountFor(int32_t level) const;

    void xfer(Xfer& xfer) override;

protected:
    AIStateMachine* makeStateMachine() override;
    void hackInternetCommand(CommandSourceType source) override;

private:
    StoredAICommand m_pendingCommand;
    bool m_commandPending = false;
};
