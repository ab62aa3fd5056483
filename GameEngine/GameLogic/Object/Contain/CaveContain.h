#pragma once
// CaveContain: an entrance of the cave network of its cave index (the cave system's tracker of that
// index), shared by every player. A cave joins its network when its building is complete. While
// anybody is inside, every cave of the network belongs to the team of the first entrant's player;
// when the network empties each goes back to the team it had before (held by id, so a team that is
// gone is not found and the cave stays as it is). A cave moves to another index only while both
// networks are empty.
//
// Saves: version byte 1, the OpenContain part, the needs-registration flag, the cave index and the
// previous team's id (0 for none).

#include "GameEngine/GameLogic/Object/Contain/NetworkContain.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"

#include <cstdint>

class Team;

class CaveContainModuleData : public OpenContainModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    int32_t caveIndex = 0;
};

class CaveContain : public NetworkContain, public CreateModuleInterface, public CaveInterface {
    MODULE_GLUE(CaveContain, CaveContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    CaveContain(Thing* thing, const ModuleData* moduleData);

    TunnelTracker* network() const override;
    CreateModuleInterface* getCreate() override { return this; }
    CaveInterface* getCaveContain() override { return this; }
    void onCreate() override;
    void onBuildComplete() override;

    bool changeCaveIndex(int32_t newIndex) override;
    void setPreviousTeam(Team* team) override;

    void xfer(Xfer& xfer) override;

    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    void recalcApparentControllingPlayer() override;
    void onDie(const DamageInfo& damage) override;

    int32_t getCaveIndex() const { return m_caveIndex; }
    Team* previousTeam() const;

private:
    // Every cave of the network goes back to this cave's previous team and forgets its own.
    void returnNetworkToPreviousTeam();
    template <typename Visit>
    void forEachCave(Visit visit) const;

    bool m_needsRegistration = true;
    int32_t m_caveIndex = 0;
    uint32_t m_previousTeamID = 0;
};
