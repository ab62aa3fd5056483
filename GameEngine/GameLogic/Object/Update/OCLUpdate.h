#pragma once
// OCLUpdate: runs an object creation list again and again, each time after a logic random number of
// frames in [MinDelay, MaxDelay] (a minimum above the maximum is taken with the two swapped), at the
// object or at the nearest point of the map's edge. Nothing is created on the first pass: the first
// creation comes one full interval after the module first ran. In faction-triggered mode the list
// is the first FactionOCL entry of the owner's faction, and a change of owner to another playable
// side restarts the countdown; a non-playable owner suspends the module until a playable one owns
// it. The owner is recognised by its player index. While the object is disabled nothing is
// created (with OCLUpdatePausedWhenDisabled the countdown stands still); a structure under
// construction neither counts down nor creates. The module runs every frame under every disabled
// state.
//
// Saves: version byte 2, UpdateModule's part, the next creation frame, the interval start frame,
// the waiting flag, the owner's colour; from version 2 the owner's player index. A version 1 block
// finds the index by the saved colour.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>
#include <vector>

class ObjectCreationList;

class OCLUpdateModuleData : public UpdateModuleData {
public:
    struct FactionOCL {
        AsciiString faction;
        const ObjectCreationList* creationList = nullptr;
    };
    static void buildFieldParse(FieldParseChain& chain);
    // "Faction <name> OCL <list>" (blanks, tabs, '=' or ':' between); one entry per line.
    static void parseFactionOCL(INI& ini, void* instance, void* store, const void* userData);

    const ObjectCreationList* creationList = nullptr;
    std::vector<FactionOCL> factionOCLs;
    uint32_t minDelay = 0; // frames
    uint32_t maxDelay = 0;
    bool createAtEdge = false;
    bool factionTriggered = false;
};

class OCLUpdate : public UpdateModule {
    MODULE_GLUE(OCLUpdate, OCLUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    OCLUpdate(Thing* thing, const ModuleData* moduleData);
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
    UpdateSleepTime update() override;

    // The countdown the command bar shows: frames left, and the fraction of the interval elapsed.
    uint32_t getRemainingFrames() const;
    float getCountdownFraction() const;
    // Draws a new interval now.
    void resetTimer();
    uint32_t getNextCreationFrame() const { return m_nextCreationFrame; }

    void xfer(Xfer& xfer) override;

private:
    const ObjectCreationList* chooseList(const Player* owner) const;

    uint32_t m_nextCreationFrame = 0;
    uint32_t m_intervalStartFrame = 0;
    bool m_waitingForOwner = true;
    uint32_t m_ownerColour = 0;
    int32_t m_ownerIndex = -1; // -1: none remembered
};
