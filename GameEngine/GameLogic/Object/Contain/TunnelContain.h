#pragma once
// TunnelContain: an entrance of its controlling player's tunnel network (the player's
// TunnelTracker). The tunnel joins the network when it is created and leaves it when it dies, is
// deleted, is sold (the last one puts everybody out first) or changes hands (it moves to the new
// owner's network). Each frame every tunnel of the network heals the passengers (TimeForFullHeal),
// and an enemy that hurt the tunnel in the last 30 frames becomes the network's shared target.
//
// Saves: version byte 1, the OpenContain part, the needs-registration and registered flags (the
// passengers are saved with the tracker).

#include "GameEngine/GameLogic/Object/Contain/NetworkContain.h"

#include <cstdint>

class TunnelContainModuleData : public OpenContainModuleData {
public:
    TunnelContainModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    float framesForFullHeal = 1.0f;
};

class TunnelContain : public NetworkContain, public CreateModuleInterface {
    MODULE_GLUE(TunnelContain, TunnelContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // How recent a hit on the tunnel names the attacker the network's target.
    static constexpr uint32_t SHARED_TARGET_HIT_FRAMES = 30;

    TunnelContain(Thing* thing, const ModuleData* moduleData);

    TunnelTracker* network() const override;
    CreateModuleInterface* getCreate() override { return this; }
    void onCreate() override {}
    void onBuildComplete() override {}

    void onObjectCreated() override;
    UpdateSleepTime update() override;
    void onDelete() override;
    void xfer(Xfer& xfer) override;

    bool isTunnelContain() const override { return true; }
    bool showsContentsInInterface() const override { return true; }
    void onRemoving(Object* object) override;
    void onContainerSold() override;
    void onCapture(Player* oldOwner, Player* newOwner) override;
    void onDie(const DamageInfo& damage) override;

    bool isRegistered() const { return m_registered; }

private:
    void leaveNetwork();

    bool m_needsRegistration = true;
    bool m_registered = false;
};
