#pragma once
// MissileAIUpdate: the AI module of guided missiles (module kind "MissileAIUpdate"). A weapon
// creates the missile at its launcher and fires it through ProjectileUpdateInterface; the missile
// then steers by giving its own unit AI move orders and writing its locomotor's caps:
//
//   0 not launched (caps unchanged)        4 powered, homing (thrust cap, turn 99999 while fuelled)
//   1 waiting for ignition (0, 0)           5 finished (0, 0)
//   2 ignition, passes to 3 at once         6 locked on, closing in (thrust cap, turn 99999)
//   3 powered, straight (thrust cap, 0)     7 detonated or spent, removed KillSelfDelay frames later
//
// Lock: below DistanceToTargetForLock (2D) of a victim, half of it for a target point (a point shot
// is ordered 10 above the point). A diverted missile's explosion deals no damage. A missile below
// z 0 is removed at once. Bumping units never makes the missile yield (processCollision: false).
//
// The exhaust trail is the client's: at ignition the logic asks the client, through a
// LogicToClient closure, for a trail of the exhaust's name attached to the missile; it keeps and
// saves the name, never a particle-system id (the id word of the save is always written 0 and read
// and dropped). A loaded missile still under thrust asks for a new trail; at fuel end the missile's
// attached systems are destroyed.
//
// Save (version 6; the checksum runs the same transfer over AIUpdate's checksum part): AIUpdate's
// part, target point, state, state frame, a reserved word, launcher, victim, armed, fuel end,
// straight distance left, thrust cap, detonation weapon name, exhaust name, tracking, previous
// position, launcher bonus conditions, exhaust id word, diversion frame, diverted, jammed. A state
// outside 0..7 is XFER_STATUS_BAD_VALUE; an unknown weapon or particle-system name is
// XFER_STATUS_UNKNOWN_NAME.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include <cstdint>

class FXList;
class WeaponTemplate;

enum MissileFlightState : int32_t {
    MISSILE_PRELAUNCH = 0,
    MISSILE_LAUNCHED = 1,
    MISSILE_IGNITION = 2,
    MISSILE_DUMB = 3,
    MISSILE_ATTACK = 4,
    MISSILE_DEAD = 5,
    MISSILE_LOCKED = 6,
    MISSILE_KILL_SELF = 7,
};

class MissileAIUpdateModuleData : public AIUpdateModuleData {
public:
    MissileAIUpdateModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    bool tryToFollowTarget = true;
    uint32_t fuelLifetime = 0;    // frames; 0: endless
    uint32_t ignitionDelay = 0;   // frames
    float initialVelocity = 0.0f; // per frame
    float distanceToTravelBeforeTurning = 0.0f;
    float distanceToTargetBeforeDiving = 0.0f;
    float distanceToTargetForLock = 75.0f;
    const FXList* ignitionFX = nullptr;
    bool useWeaponSpeed = false;
    bool detonateOnNoFuel = false;
    float distanceScatterWhenJammed = 75.0f;
    KindOfMaskType garrisonHitKillRequiredKindOf;
    KindOfMaskType garrisonHitKillForbiddenKindOf;
    uint32_t garrisonHitKillCount = 0;
    const FXList* garrisonHitKillFX = nullptr;
    bool detonateCallsKill = false;
    uint32_t killSelfDelay = 3; // frames
};

class MissileAIUpdate : public AIUpdate, public ProjectileUpdateInterface {
    MODULE_GLUE(MissileAIUpdate, MissileAIUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 6;
    static constexpr uint32_t ENDLESS_FUEL_FRAME = 2147483647u;
    static constexpr float UNLIMITED_TURN_RATE = 99999.0f;

    MissileAIUpdate(Thing* thing, const ModuleData* moduleData);
    ~MissileAIUpdate() override;

    ProjectileUpdateInterface* getProjectileUpdate() override { return this; }
    UpdateSleepTime update() override;
    void onDelete() override;
    bool processCollision(Object* other) override;

    // --- ProjectileUpdateInterface ---
    void launchFrom(const Object* victim, const Coord3D* target, const Object* launcher, int32_t weaponSlot,
                    int32_t barrel, const WeaponTemplate* detonationWeapon, const AsciiString& exhaustName) override;
    void fireAt(const Object* victim, const Coord3D* target, const WeaponTemplate* detonationWeapon,
                const AsciiString& exhaustName) override;
    bool isArmed() const override { return m_armed; }
    ObjectID getLauncherId() const override { return m_launcherID; }
    bool handleCollision(Object* other, const Coord3D* location, const Coord3D* normal) override;
    void setDecoyDelay(uint32_t frames) override;
    void jam() override;

    MissileFlightState getFlightState() const { return m_state; }
    uint32_t getFuelEndFrame() const { return m_fuelEndFrame; }
    const Coord3D& getTargetPoint() const { return m_targetPoint; }
    ObjectID getVictimID() const { return m_victimID; }
    bool isTracking() const { return m_tracking; }
    bool isDiverted() const { return m_diverted; }
    bool isJammed() const { return m_jammed; }
    float getStraightDistanceLeft() const { return m_straightDistanceLeft; }

    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    void switchToState(MissileFlightState state);
    void setCaps(float acceleration, float turnRate);
    void poweredStep(bool turning);
    void lockedStep();
    void detonate();
    void selfDamage(int32_t deathType);
    bool killGarrisoned(Object& building);
    void requestExhaust();
    void endExhaust();
    void orderMoveTo(const Coord3D& position);
    void orderMoveToObject(ObjectID id);
    // The machine's goal object, or null.
    Object* goalObject() const;
    Coord3D goalPosition() const;
    void xferBody(Xfer& xfer, bool forChecksum);

    MissileFlightState m_state = MISSILE_PRELAUNCH;
    uint32_t m_stateFrame = 0;
    uint32_t m_reserved = 2147483647u;
    ObjectID m_launcherID = INVALID_ID;
    ObjectID m_victimID = INVALID_ID;
    uint32_t m_fuelEndFrame = 0;
    float m_straightDistanceLeft = 0.0f;
    float m_thrustCap = 99999.0f;
    Coord3D m_targetPoint{};
    Coord3D m_previousPosition{};
    uint32_t m_launcherBonusConditions = 0;
    const WeaponTemplate* m_detonationWeapon = nullptr;
    AsciiString m_exhaustName;
    uint32_t m_diversionFrame = 0;
    bool m_tracking = false;
    bool m_armed = false;
    bool m_diverted = false;
    bool m_jammed = false;
    // A trail was asked of the client and not yet ended (client-side only; never saved or read by
    // the rules).
    bool m_exhaustLit = false;
};
