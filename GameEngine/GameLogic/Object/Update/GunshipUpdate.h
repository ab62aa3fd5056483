#pragma once
// SpectreGunshipUpdate: the gunship aircraft's side of the gunship power. An initiation at a
// location sends the gunship in on its panic locomotor with the afterburner lit (inserting); once it
// is within GunshipOrbitRadius of the target it circles the target counter-clockwise for OrbitTime
// frames (orbiting), then flies straight on along its heading (departing) and is destroyed once it
// has left the map's extent (idle again).
//
// While it circles, a gattling gun (an object of GattlingTemplateName put into the gunship's contain,
// paralysed whenever the gunship is not orbiting) and a howitzer fire under a targeting reticle that
// the player steers (the overridable destination); a reticle steered outside the attack area is
// pulled back onto the circle of AttackAreaRadius - TargetingReticleRadius. On every frame whose
// number is a multiple of HowitzerFiringRate the aim goal moves to the reticle, the gattling is
// ordered at the nearest visible enemy under the reticle that is not under the aircraft (a computer
// player's gattling searches the whole attack area next) or else at the ground under the aim point,
// and the howitzer fires near the aim point once it has rested on its goal for more than
// HowitzerFollowLag strafing frames. The aim point walks StrafingIncrement a frame toward its goal
// only while the gattling fires and a strafe particle system is set. Two decals (attack area and
// reticle) are shown while it is in the air; they are not saved.
//
// Runs every frame, also while hacked, EMP-disabled, underpowered or subdued; sleeps for ever once
// the gunship is dead.
//
// Saves: version byte 2, UpdateModule's part, the target, the reticle, the orbit goal, the status,
// the orbit end frame, the aim point, the aim goal, the aim rest count and the gattling. A version-1
// block holds two 24-byte decal records after the orbit end frame and nothing more: they are read
// and dropped, and the later fields keep their construction values. A status outside 0..3 is a bad
// save.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameClient/System/RadiusDecal.h"
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/PowerUpdateModule.h"

#include <cstdint>

class ParticleSystemTemplate;
class WeaponTemplate;

enum GunshipStatus : int32_t {
    GUNSHIP_STATUS_INSERTING = 0,
    GUNSHIP_STATUS_ORBITING = 1,
    GUNSHIP_STATUS_DEPARTING = 2,
    GUNSHIP_STATUS_IDLE = 3,
};

// Hacked, EMP, underpowered and subdued: the gunship modules keep running under these.
constexpr DisabledMaskType GUNSHIP_DISABLED_TYPES_TO_RUN_UNDER =
    (1u << DISABLED_HACKED) | (1u << DISABLED_EMP) | (1u << DISABLED_UNDERPOWERED) | (1u << DISABLED_SUBDUED);

class SpectreGunshipUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const SpecialPowerTemplate* specialPower = nullptr;
    AsciiString gattlingTemplateName;
    uint32_t howitzerFiringRate = 10; // frames, as all times here; 0 counts as 1
    uint32_t orbitTime = 0;
    uint32_t howitzerFollowLag = 0;
    float attackAreaRadius = 200.0f;
    float strafingIncrement = 20.0f;
    float orbitInsertionSlope = 0.7f; // used clamped to [0.5, 0.8]
    float randomOffsetForHowitzer = 20.0f;
    float targetingReticleRadius = 25.0f;
    float gunshipOrbitRadius = 250.0f;
    const WeaponTemplate* howitzerWeapon = nullptr;
    const ParticleSystemTemplate* gattlingStrafeFX = nullptr;
    RadiusDecalTemplate attackAreaDecal;
    RadiusDecalTemplate targetingReticleDecal;
};

class SpectreGunshipUpdate : public SpecialPowerUpdateModule {
    MODULE_GLUE(SpectreGunshipUpdate, SpectreGunshipUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // Enemies closer than this share of GunshipOrbitRadius (on the ground plane) are under the
    // aircraft and never chosen.
    static constexpr float UNDER_AIRCRAFT_SHARE = 0.75f;
    // The shots the gattling is ordered to fire at most per order.
    static constexpr int32_t GATTLING_MAX_SHOTS = 9999;
    // How far ahead along its heading a departing gunship is sent.
    static constexpr float DEPARTURE_DISTANCE = 99999.0f;
    // The largest jitter of a strafe effect around the aim point, in x and in y.
    static constexpr float STRAFE_FX_JITTER = 5.0f;

    SpectreGunshipUpdate(Thing* thing, const ModuleData* moduleData);
    void onObjectCreated() override;
    void onDelete() override;

    bool initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object* target,
                                        const Coord3D* location, const Waypoint* path,
                                        uint32_t commandOptions) override;
    bool isSpecialAbility() const override { return false; }
    bool isActive() const override { return isInTheAir(); }
    bool isOverridableDestinationActive() const override { return isInTheAir(); }
    bool hasOverridableDestination() const override { return true; }
    void setSpecialPowerOverridableDestination(const Coord3D* location) override;
    bool isPowerCurrentlyInUse(const CommandButton*) const override { return false; }
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().specialPower; }

    DisabledMaskType getDisabledTypesToProcess() const override { return GUNSHIP_DISABLED_TYPES_TO_RUN_UNDER; }
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    int32_t getStatus() const { return m_status; }
    const Coord3D& getTarget() const { return m_target; }
    const Coord3D& getReticle() const { return m_reticle; }
    const Coord3D& getOrbitGoal() const { return m_orbitGoal; }
    const Coord3D& getAimPoint() const { return m_aimPoint; }
    const Coord3D& getAimGoal() const { return m_aimGoal; }
    uint32_t getAimRestCount() const { return m_aimRestCount; }
    uint32_t getOrbitEndFrame() const { return m_orbitEndFrame; }
    ObjectID getGattlingID() const { return m_gattlingID; }
    const RadiusDecal& getAttackAreaDecal() const { return m_attackAreaDecal; }
    const RadiusDecal& getReticleDecal() const { return m_reticleDecal; }

private:
    // Inserting or orbiting.
    bool isInTheAir() const { return m_status == GUNSHIP_STATUS_INSERTING || m_status == GUNSHIP_STATUS_ORBITING; }
    SpecialPowerModuleInterface* powerModule() const;
    // The flight look and locomotor of inserting and departing (`fast`) or of orbiting.
    void setFlightMode(bool fast);
    void createGattling();
    void clearDecalsAndGattling();

    void steerOrbit();
    void pullReticleIntoAttackArea();
    void startOrbit(Object* gattling);
    void depart();
    void targetAndFire(Object* gattling);
    void strafe(const Object* gattling);
    // The nearest allowed enemy within `radius` of `centre` that is not under the aircraft; null
    // when none.
    Object* findVictim(const Coord3D& centre, float radius) const;
    void fireHowitzer();
    void showStrafeEffect() const;

    Coord3D m_target{};
    Coord3D m_reticle{};
    Coord3D m_orbitGoal{};
    Coord3D m_aimPoint{};
    Coord3D m_aimGoal{};
    int32_t m_status = GUNSHIP_STATUS_IDLE;
    uint32_t m_aimRestCount = 0;
    uint32_t m_orbitEndFrame = 0;
    ObjectID m_gattlingID = INVALID_ID;
    uint32_t m_afterburnerHandle = 0; // the playing afterburner sound; not saved
    RadiusDecal m_attackAreaDecal;
    RadiusDecal m_reticleDecal;
};
