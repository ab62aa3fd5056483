#pragma once
// ParticleUplinkCannonUpdate: the orbital beam superweapon's special-power update. Before the power
// is ready the building runs through its charge phases (charging, preparing, almost ready, ready),
// timed backwards from the power's ready frame by BeginChargeTime, RaiseAntennaTime and
// ReadyDelayTime. Fired at a location, the beam reaches the ground BeamTravelTime after the fire
// start and burns for TotalFiringTime: held at the target and steered by the player (fast for two
// orders less than DoubleClickToFastDriveDelay frames apart), or for a script along waypoints or in
// a sweep of SwathOfDeathDistance with SwathOfDeathAmplitude across the target. Over the beam's life
// it leaves TotalScorchMarks scorches (each exploring RevealRange for the owner) and deals
// TotalDamagePulses pulses of the whole firing seconds' DamagePerSecond; no scorches or pulses when
// their count is 0. Hacking, EMP, lack of power and subdual end a firing early; selling returns the
// building to idle.
//
// The damage and scorch radius follow the beam's width, kept on the logic side as a curve over
// WidthGrowTime (growing from 0 at the beam's arrival to 1, shrinking back to 0 after the firing),
// times DamageRadiusScalar or ScorchMarkScalar: the same on every peer whatever it draws. The outer
// node bones are counted at creation from the logic bone source; a count other than
// OuterEffectNumBones leaves the cannon inert.
//
// The node flares, connector lasers, flares and the two beams are client effects, asked for through
// LogicToClient closures of TheUplinkCannonClient and shown only while the building is fully clear to
// the local player. Their ids never reach the logic: the save writes them as 0 and drops loaded ones.
//
// Saves: version byte 3, UpdateModule's part, status, beam state (4 raw bytes each), a reserved
// word, 16 node system ids, 16 connector laser ids, the two beam drawable ids, the two flare ids (all
// 0), 16 node positions, 16 node transforms, the connector, fire and destination positions, the
// connector-bones, node-bones and invalid flags, target and beam positions, scorch and pulse counters
// with their frames, the launch-FX frame, fire start, fire end (version 2 on; version 1 derives it
// from TotalFiringTime), the last two steering frames, and (version 3) the steering and waypoint-path
// flags and the waypoint id. A status outside 0..8 or a beam state outside 0..3 is a bad save.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"

#include <array>
#include <cstdint>

class FXList;
class SpecialPowerTemplate;

enum UplinkStatus : int32_t {
    UPLINK_IDLE = 0,
    UPLINK_CHARGING = 1,
    UPLINK_PREPARING = 2,
    UPLINK_ALMOST_READY = 3,
    UPLINK_READY = 4,
    UPLINK_PRE_FIRE = 5, // never entered; an overridable destination is active in it
    UPLINK_FIRING = 6,
    UPLINK_POST_FIRE = 7,
    UPLINK_PACKING = 8,
};

enum UplinkBeamState : int32_t {
    UPLINK_BEAM_NONE = 0,
    UPLINK_BEAM_GROWING = 1,
    UPLINK_BEAM_SHRINKING = 2,
    UPLINK_BEAM_GONE = 3,
};

// The client effects of one cannon, each kept by the client under the building's id and a slot.
enum UplinkEffectSlot : int32_t {
    UPLINK_SLOT_NODE_SYSTEM = 0,      // + node index, 16 slots
    UPLINK_SLOT_CONNECTOR_LASER = 16, // + node index, 16 slots
    UPLINK_SLOT_ORBIT_LASER = 32,     // from the fire bone up to orbit
    UPLINK_SLOT_BEAM_LASER = 33,      // from orbit down to the beam's ground point
    UPLINK_SLOT_CONNECTOR_FLARE = 34,
    UPLINK_SLOT_LASER_BASE_FLARE = 35,
    UPLINK_SLOT_COUNT = 36,
};

// The client side of the cannon's effects. Contract for the game client; every call runs on the main
// thread inside a LogicToClient closure and nothing comes back to the logic. A new effect in a slot
// replaces the slot's old one.
class UplinkCannonClient {
public:
    virtual ~UplinkCannonClient() = default;
    // A particle system of the named template placed with the transform (world space).
    virtual void createParticleSystem(ObjectID building, int32_t slot, const AsciiString& templateName,
                                      const Matrix3D& transform) = 0;
    // A drawable of the named template whose "LaserUpdate" module draws a beam from start to end,
    // fading in over `fadeInFrames` (0: at once).
    virtual void createLaser(ObjectID building, int32_t slot, const AsciiString& templateName, const Coord3D& start,
                             const Coord3D& end, uint32_t fadeInFrames) = 0;
    // LaserUpdate::setupBeam of the slot's laser: new ends.
    virtual void moveLaser(ObjectID building, int32_t slot, const Coord3D& start, const Coord3D& end) = 0;
    // LaserUpdate::startFadeOut of the slot's laser.
    virtual void fadeOutLaser(ObjectID building, int32_t slot, uint32_t frames) = 0;
    // Destroys the slot's particle system or discards its laser drawable; nothing when it holds none.
    virtual void removeEffect(ObjectID building, int32_t slot) = 0;
};

// The program's cannon client; null: no cannon effect is drawn.
extern UplinkCannonClient* TheUplinkCannonClient;

class ParticleUplinkCannonUpdateModuleData : public UpdateModuleData {
public:
    static constexpr uint32_t MAX_OUTER_NODES = 16;

    static void buildFieldParse(FieldParseChain& chain);

    const SpecialPowerTemplate* specialPower = nullptr;
    uint32_t beginChargeTime = 0; // frames, as all times here
    uint32_t raiseAntennaTime = 0;
    uint32_t readyDelayTime = 0;
    uint32_t widthGrowTime = 0;
    uint32_t beamTravelTime = 0;
    uint32_t totalFiringTime = 0;
    uint32_t delayBetweenLaunchFX = 30;
    float revealRange = 0.0f;
    AsciiString outerEffectBoneName;
    uint32_t outerEffectNumBones = 0;
    AsciiString outerNodesLightFlareParticleSystem;
    AsciiString outerNodesMediumFlareParticleSystem;
    AsciiString outerNodesIntenseFlareParticleSystem;
    AsciiString connectorBoneName;
    AsciiString connectorMediumLaserName;
    AsciiString connectorIntenseLaserName;
    AsciiString connectorMediumFlare;
    AsciiString connectorIntenseFlare;
    AsciiString fireBoneName;
    AsciiString laserBaseLightFlareParticleSystemName;
    AsciiString laserBaseMediumFlareParticleSystemName;
    AsciiString laserBaseIntenseFlareParticleSystemName;
    AsciiString particleBeamLaserName;
    float swathOfDeathDistance = 0.0f;
    float swathOfDeathAmplitude = 0.0f;
    uint32_t totalScorchMarks = 0;
    float scorchMarkScalar = 1.0f;
    const FXList* beamLaunchFX = nullptr;
    const FXList* groundHitFX = nullptr;
    float damagePerSecond = 0.0f;
    uint32_t totalDamagePulses = 0;
    int32_t damageType = DAMAGE_LASER;
    int32_t deathType = DEATH_LASERED;
    float damageRadiusScalar = 1.0f;
    AudioEventRTS poweringUpSoundLoop;
    AudioEventRTS unpackToIdleSoundLoop;
    AudioEventRTS firingToPackSoundLoop;
    AudioEventRTS groundAnnihilationSoundLoop;
    AsciiString damagePulseRemnantObjectName;
    float manualDrivingSpeed = 0.0f; // per second
    float manualFastDrivingSpeed = 0.0f;
    uint32_t doubleClickToFastDriveDelay = 500;
};

class ParticleUplinkCannonUpdate : public SpecialPowerUpdateModule {
    MODULE_GLUE(ParticleUplinkCannonUpdate, ParticleUplinkCannonUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    static constexpr uint32_t MAX_OUTER_NODES = ParticleUplinkCannonUpdateModuleData::MAX_OUTER_NODES;
    // The beams reach this far above the ground (and the fire bone).
    static constexpr float ORBIT_HEIGHT = 500.0f;
    // The full width of the beam as the rules see it. The drawn width is data of the beam's laser
    // draw module, which the logic does not read, so the radius factors scale this unit width.
    static constexpr float BEAM_FULL_WIDTH = 1.0f;
    // Runs while hacked, under EMP, underpowered or subdued.
    static constexpr DisabledMaskType RUNS_UNDER =
        (1u << DISABLED_HACKED) | (1u << DISABLED_EMP) | (1u << DISABLED_UNDERPOWERED) | (1u << DISABLED_SUBDUED);

    ParticleUplinkCannonUpdate(Thing* thing, const ModuleData* moduleData);

    void onObjectCreated() override;
    void onDelete() override;
    DisabledMaskType getDisabledTypesToProcess() const override { return RUNS_UNDER; }

    bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                        const Coord3D* location, const Waypoint* path,
                                        uint32_t commandOptions) override;
    bool isSpecialAbility() const override { return false; }
    bool isSpecialPower() const override { return true; }
    bool isActive() const override { return m_status != UPLINK_IDLE; }
    bool isOverridableDestinationActive() const override;
    bool hasOverridableDestination() const override { return true; }
    void setSpecialPowerOverridableDestination(const Coord3D* position) override;
    bool isPowerCurrentlyInUse(const CommandButton* button) const override;
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().specialPower; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

    int32_t getStatus() const { return m_status; }
    int32_t getBeamState() const { return m_beamState; }
    bool isInvalid() const { return m_invalid; }
    const Coord3D& getBeamPosition() const { return m_beamPosition; }
    uint32_t getFireEnd() const { return m_fireEnd; }
    // The beam's width now (world units): growing from 0 to BEAM_FULL_WIDTH over WidthGrowTime after
    // it arrives, full while it burns, shrinking back to 0 after the firing; 0 without beam.
    float currentBeamWidth() const;
    // Whether the building's client effects are taken down because the local player does not see
    // it fully. Client state only.
    bool areEffectsHidden() const { return m_hidden; }

private:
    SpecialPowerModuleInterface* powerModule() const;
    bool isFiringBlocked() const;
    bool isVisibleToLocalPlayer() const;
    void placeBones();
    void setStatus(int32_t status);
    void updateChargePhases(uint32_t now);
    // The firing's frame; false when the beam is gone and the building went back to idle.
    bool updateFiring(uint32_t now);
    void moveBeam(uint32_t now, uint32_t groundFrame, uint32_t endFrame);
    void scorch(uint32_t groundFrame, uint32_t endFrame);
    void damagePulse(uint32_t groundFrame, uint32_t endFrame);
    void chooseNextWaypoint();
    void goIdle();

    // Client effects (each a LogicToClient closure).
    void showStatusEffects(bool instant);
    void removeClientEffects();
    void showNodeSystems(const AsciiString& templateName);
    void showConnectorLasers(const AsciiString& laserName);
    void showSystemAt(int32_t slot, const AsciiString& templateName, const Coord3D& position);
    void createLaser(int32_t slot, const AsciiString& templateName, const Coord3D& start, const Coord3D& end,
                     uint32_t fadeInFrames);
    void fadeOutLaser(int32_t slot, uint32_t frames);
    void removeEffect(int32_t slot);
    // The beam from orbit down to the target; `withLoop` starts the ground-annihilation loop.
    void createBeamLaser(uint32_t fadeInFrames, bool withLoop);
    void removeBeamLaser();

    enum Loop : int32_t {
        LOOP_POWERING_UP,
        LOOP_UNPACK_TO_IDLE,
        LOOP_FIRING_TO_PACK,
        LOOP_GROUND_ANNIHILATION,
        LOOP_COUNT
    };
    void startLoop(Loop loop, const Coord3D* at);
    void stopLoop(Loop loop);
    void stopLoops(std::initializer_list<Loop> loops);

    int32_t m_status = UPLINK_IDLE;
    int32_t m_beamState = UPLINK_BEAM_NONE;
    uint32_t m_reserved = 0;
    std::array<Coord3D, MAX_OUTER_NODES> m_nodePositions{};
    std::array<Matrix3D, MAX_OUTER_NODES> m_nodeTransforms{};
    Coord3D m_connectorPosition{};
    Coord3D m_firePosition{};
    Coord3D m_destination{};
    bool m_connectorBonesFound = false;
    bool m_nodeBonesFound = false;
    bool m_invalid = false;
    Coord3D m_target{};
    Coord3D m_beamPosition{};
    uint32_t m_scorchMarksMade = 0;
    uint32_t m_nextScorchFrame = 0;
    uint32_t m_nextLaunchFXFrame = 0;
    uint32_t m_damagePulsesMade = 0;
    uint32_t m_nextDamagePulseFrame = 0;
    uint32_t m_fireStart = 0;
    uint32_t m_fireEnd = 0;
    uint32_t m_lastSteeringFrame = 0;
    uint32_t m_previousSteeringFrame = 0;
    bool m_steering = false;
    bool m_waypointPath = false;
    uint32_t m_waypoint = 0;

    // Client state, never saved and never read by a rule.
    bool m_hidden = false;
    bool m_beamLaserShown = false;
    std::array<AudioHandle, LOOP_COUNT> m_loopHandles{};
};
