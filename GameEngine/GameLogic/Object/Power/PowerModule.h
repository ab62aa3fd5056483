#pragma once
// SpecialPowerModule: one special power held by one object. It counts the recharge in logic
// frames (its own ready frame, or the controlling player's shared one for a SharedSyncedTimer
// power), can be paused any number of times (every pause needs its own unpause; the readiness is
// frozen while paused), and turns an initiation into effects: it offers it to the object's
// special-power update modules, then, unless UpdateModuleStartsAttack leaves that to the update
// module's markSpecialPowerTriggered, announces the power, places a view object at the target and
// restarts the recharge. It has no update: everything happens inside calls from outside.
//
// The initiations answer whether the module acted: false while paused or disabled, so a kind adds
// its own effect only when the base went ahead. They do not test readiness; callers do.
//
// Saves (every kind): the kind's version byte 1, then version byte 1, BehaviorModule's part, the
// ready frame, the pause count, the pause frame and the paused percent. A negative pause count or a
// paused percent that is not a finite number is a bad save.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"

class SpecialPowerModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const SpecialPowerTemplate* specialPower = nullptr;
    AudioEventRTS initiateSound;
    bool updateModuleStartsAttack = false;
    bool startsPaused = false;
    bool scriptedSpecialPowerOnly = false;
};

class SpecialPowerModule : public BehaviorModule, public SpecialPowerModuleInterface {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // What a fully charged power answers while paused: just below ready, so it cannot be fired.
    static constexpr float PAUSED_FULL_PERCENT = 0.99999f;

    SpecialPowerModuleInterface* getSpecialPower() override { return this; }

    bool isModuleForPower(const SpecialPowerTemplate* power) const override;
    bool isReady() const override;
    float getPercentReady() const override;
    uint32_t getReadyFrame() const override;
    AsciiString getPowerName() const override;
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return data().specialPower; }
    ScienceType getRequiredScience() const override;
    void onSpecialPowerCreation() override;
    void setReadyFrame(uint32_t frame) override;
    void pauseCountdown(bool pause) override;
    bool doSpecialPower(uint32_t commandOptions) override;
    bool doSpecialPowerAtObject(Object* target, uint32_t commandOptions) override;
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t commandOptions) override;
    bool doSpecialPowerUsingWaypoints(const Waypoint* path, uint32_t commandOptions) override;
    void markSpecialPowerTriggered(const Coord3D* location) override;
    void startPowerRecharge() override;
    const AudioEventRTS* getInitiateSound() const override
    {
        return data().initiateSound.getEventName().isEmpty() ? nullptr : &data().initiateSound;
    }
    bool isScriptOnly() const override { return data().scriptedSpecialPowerOnly; }

    int32_t getPauseCount() const { return m_pauseCount; }

    // Removes the public timer.
    void onDelete() override;

    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

protected:
    SpecialPowerModule(Thing* thing, const ModuleData* moduleData);

    // The base part of every initiation: false (nothing done) while paused or disabled; else the
    // update modules are offered the power and, unless they start it themselves, it is announced,
    // its view object placed at `location` (none without one) and its recharge restarted.
    bool initiate(Object* target, const Coord3D* location, const Waypoint* path, uint32_t commandOptions);

private:
    const SpecialPowerModuleData& data() const { return *static_cast<const SpecialPowerModuleData*>(getModuleData()); }
    // The template's final override; null without one.
    const SpecialPowerTemplate* power() const;
    bool isShared() const;
    bool hasNoCooldown() const;
    uint32_t now() const;
    void initiateIntentToDoSpecialPower(const Object* target, const Coord3D* location, const Waypoint* path,
                                        uint32_t commandOptions);
    void announceSpecialPower(const Coord3D* location);
    void createViewObject(const Coord3D* location);
    // The public timer of a structure with a controlling player (`add` false removes it).
    void showPublicTimer(bool add);

    uint32_t m_readyFrame = 0;
    int32_t m_pauseCount = 0;
    uint32_t m_pauseFrame = 0;
    float m_pausedPercent = 0.0f;
};

// Generates a kind's glue and save.
#define SPECIAL_POWER_KIND_BODY(ClassName, DataClass)                                                \
    MODULE_GLUE(ClassName, DataClass)                                                                \
public:                                                                                              \
    static constexpr uint8_t CURRENT_VERSION = 1;                                                    \
    ClassName(Thing* thing, const ModuleData* moduleData) : SpecialPowerModule(thing, moduleData) {} \
    void xfer(Xfer& xfer) override                                                                   \
    {                                                                                                \
        xferVersionAndBase<SpecialPowerModule>(this, xfer);                                          \
    }
