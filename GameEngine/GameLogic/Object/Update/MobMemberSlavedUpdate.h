#pragma once
// MobMemberSlavedUpdate: a member of a mob keeps near its nexus. Every 16 frames (the members of one
// mob start their count at random, so they check on different frames) a member farther than
// MustCatchUpRadius runs back, faster when the nexus outruns it; a member more than three times that
// far counts its checks and is sent straight back after CatchUpCrisisBailTime / 3 of them and killed
// after CatchUpCrisisBailTime. Near the nexus it attacks the nexus's target, or with its
// squirrelliness a target of its own when the nexus's spawner lets it act alone. A member whose
// nexus is gone dies.
//
// The members act whether or not the client shows them: the logic runs the same on every peer.
//
// Saves: version byte 1, UpdateModule's part, the master id, the check counter, an unused word, the
// colour (three reals), the remembered target id, the squirrelliness, the acting-alone flag and the
// bail counter.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class MobMemberSlavedUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    int32_t mustCatchUpRadius = 50;
    // Read and kept; nothing depends on it.
    int32_t noNeedToCatchUpRadius = 25;
    float squirrelliness = 0.0f;
    uint32_t catchUpCrisisBailTime = 999999;
};

class MobMemberSlavedUpdate : public UpdateModule, public SlavedUpdateInterface {
    MODULE_GLUE(MobMemberSlavedUpdate, MobMemberSlavedUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t CHECK_FRAMES = 16;

    MobMemberSlavedUpdate(Thing* thing, const ModuleData* moduleData);

    SlavedUpdateInterface* getSlavedUpdate() override { return this; }

    ObjectID getMasterID() const override { return m_masterID; }
    void attachToMaster(const Object* master) override;
    void onMasterDeath(const DamageInfo* damage) override;
    void onMasterDamaged(const DamageInfo* damage) override;
    bool isActingAlone() const override { return m_isSelfTasking; }

    int32_t getCheckCounter() const { return m_framesToWait; }
    uint32_t getBailCounter() const { return m_catchUpCrisisTimer; }
    float getSquirrelliness() const { return m_squirrelliness; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    void stayNearMaster(Object& member, Object& master);

    ObjectID m_masterID = INVALID_ID;
    int32_t m_framesToWait = 0;
    uint32_t m_unusedWord = 0;
    Coord3D m_colour{};
    ObjectID m_primaryVictimID = INVALID_ID;
    float m_squirrelliness = 0.0f;
    bool m_isSelfTasking = false;
    uint32_t m_catchUpCrisisTimer = 0;
};
