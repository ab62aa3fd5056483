#pragma once
// BattlePlanUpdate: a strategy building that switches between three battle plans (1 bombardment,
// 2 hold the line, 3 search and destroy), chosen by the option bit of its power's command button.
// A change closes the current plan (its doors close, its bonuses end and the player's member units
// are paralysed for BattlePlanChangeParalyzeTime), idles TransitionIdleTime, opens the new plan
// (its doors, unpack sound, message and announcement, a radar event and, where the rules reveal
// strategy centres, the vision object) and grants it once its animation time has passed. Plan 1
// first turns the building's turret back to its natural position. The bonuses go through the
// player's battle-plan counts, so two buildings in one plan grant it once and the last one to leave
// withdraws it; hold the line also scales the building's maximum health, search and destroy its
// vision and switches its StealthDetectorUpdate on; a health or vision factor of 0 changes
// nothing. A building without SpecialPowerTemplate is inert.
//
// Saves: version byte 1, UpdateModule's part, the current, desired and active plan and the status
// (raw ints; plans 0..3 and statuses 0..3, else a bad save), the next transition frame, the inert
// and recentring flags, the bonuses record (armour, the three plan values, sight, the two kind-of
// masks by names) and the vision object.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"

#include <array>
#include <cstdint>

struct BattlePlanBonuses;

enum BattlePlanType : int32_t {
    PLAN_NONE = 0,
    PLAN_BOMBARDMENT = 1,
    PLAN_HOLD_THE_LINE = 2,
    PLAN_SEARCH_AND_DESTROY = 3,
};

enum BattlePlanStatus : int32_t {
    PLAN_STATUS_IDLE = 0,
    PLAN_STATUS_UNPACKING = 1,
    PLAN_STATUS_ACTIVE = 2,
    PLAN_STATUS_PACKING = 3,
};

class BattlePlanUpdateModuleData : public UpdateModuleData {
public:
    // The command options of the three plans' buttons.
    static constexpr uint32_t OPTION_ONE = 0x2000;
    static constexpr uint32_t OPTION_TWO = 0x4000;
    static constexpr uint32_t OPTION_THREE = 0x8000;

    static void buildFieldParse(FieldParseChain& chain);

    const SpecialPowerTemplate* specialPower = nullptr;
    uint32_t bombardmentAnimationTime = 0; // frames, as all times here
    uint32_t holdTheLineAnimationTime = 0;
    uint32_t searchAndDestroyAnimationTime = 0;
    uint32_t transitionIdleTime = 0;
    AudioEventRTS bombardmentUnpackSound;
    AudioEventRTS bombardmentPackSound;
    AsciiString bombardmentMessageLabel;
    AudioEventRTS bombardmentAnnouncement;
    AudioEventRTS searchAndDestroyUnpackSound;
    AudioEventRTS searchAndDestroyIdleLoopSound;
    AudioEventRTS searchAndDestroyPackSound;
    AsciiString searchAndDestroyMessageLabel;
    AudioEventRTS searchAndDestroyAnnouncement;
    AudioEventRTS holdTheLineUnpackSound;
    AudioEventRTS holdTheLinePackSound;
    AsciiString holdTheLineMessageLabel;
    AudioEventRTS holdTheLineAnnouncement;
    uint32_t paralyzeTime = 0;
    KindOfMaskType validMemberKindOf;
    KindOfMaskType invalidMemberKindOf;
    float holdTheLineArmorDamageScalar = 1.0f;
    float searchAndDestroySightRangeScalar = 1.0f;
    float strategyCenterSightRangeScalar = 1.0f;
    bool strategyCenterDetectsStealth = true;
    float strategyCenterMaxHealthScalar = 1.0f;
    int32_t strategyCenterMaxHealthChangeType = 1; // MaxHealthChangeType: PRESERVE_RATIO
    AsciiString visionObjectName;
};

class BattlePlanUpdate : public SpecialPowerUpdateModule {
    MODULE_GLUE(BattlePlanUpdate, BattlePlanUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    BattlePlanUpdate(Thing* thing, const ModuleData* moduleData);
    // Returns the bonuses record to its pool.
    ~BattlePlanUpdate() override;

    void onObjectCreated() override;
    // The module's sounds stop, the vision object goes with the building and an active plan is
    // withdrawn.
    void onDelete() override;

    // Chooses the plan of the option bit (OPTION_ONE, _TWO, _THREE, tested in this order); refused
    // for another power or without one of the bits.
    bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                        const Coord3D* location, const Waypoint* path,
                                        uint32_t commandOptions) override;
    bool isSpecialAbility() const override { return false; }
    bool isActive() const override { return m_status != PLAN_STATUS_IDLE; }
    // The option of the current plan's button, shown pressed; 0 without a plan.
    uint32_t getCommandOption() const override;
    bool hasOverridableDestination() const override { return false; }
    void setSpecialPowerOverridableDestination(const Coord3D*) override {}
    bool isPowerCurrentlyInUse(const CommandButton*) const override { return false; }
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().specialPower; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    // The plan whose bonuses the building grants now: the current plan while it is active, else 0.
    int32_t getActiveBattlePlan() const { return m_status == PLAN_STATUS_ACTIVE ? m_currentPlan : PLAN_NONE; }
    int32_t getCurrentPlan() const { return m_currentPlan; }
    int32_t getDesiredPlan() const { return m_desiredPlan; }
    int32_t getStatus() const { return m_status; }
    uint32_t getNextTransitionFrame() const { return m_nextTransitionFrame; }
    const BattlePlanBonuses& getBonuses() const { return *m_bonuses; }
    ObjectID getVisionObjectID() const { return m_visionObjectID; }

private:
    // What the module data gives one plan.
    struct PlanLook {
        const char* opening = nullptr; // model-condition names
        const char* active = nullptr;
        const char* closing = nullptr;
        uint32_t animationTime = 0;
        const AudioEventRTS* unpackSound = nullptr;
        const AudioEventRTS* packSound = nullptr;
        const AudioEventRTS* announcement = nullptr;
        const AsciiString* messageLabel = nullptr;
    };
    PlanLook planLook(int32_t plan) const;

    void setStatus(int32_t status);
    void leaveStatus();
    void enterStatus(int32_t status);
    // Takes the active plan back and grants `plan` (0: none, the member units are then paralysed).
    void grantPlan(int32_t plan);
    void paralyzeMembers(Player& player) const;
    void scaleMaxHealth(bool grow) const;
    bool scalesVision() const;
    void scaleVision(bool grow) const;
    void enableStealthDetector(bool enabled) const;
    void createVisionObject();
    // The AI's turret of the building's current weapon (-1: none).
    int32_t currentTurret() const;
    void enableCurrentTurret(bool enabled) const;

    uint32_t playSound(const AudioEventRTS& sound, bool atPosition) const;
    static void stopSound(uint32_t& handle);

    SpecialPowerModuleInterface* m_powerModule = nullptr; // found at creation; not saved
    BattlePlanBonuses* m_bonuses = nullptr;               // pooled, owned
    // The playing sounds (client handles; not saved).
    uint32_t m_unpackSoundHandle = 0;
    uint32_t m_packSoundHandle = 0;
    uint32_t m_idleLoopHandle = 0;
    std::array<uint32_t, 3> m_announcementHandles{};
    int32_t m_currentPlan = PLAN_NONE;
    int32_t m_desiredPlan = PLAN_NONE;
    int32_t m_activePlan = PLAN_NONE;
    int32_t m_status = PLAN_STATUS_IDLE;
    uint32_t m_nextTransitionFrame = 0;
    bool m_invalid = false;
    bool m_recentringOrdered = false;
    ObjectID m_visionObjectID = INVALID_ID;
};
