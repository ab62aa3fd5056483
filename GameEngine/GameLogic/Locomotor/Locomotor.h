#pragma once
// Locomotor (pool "Locomotor"): the movement state of one object for one locomotor template. The
// unit AI picks the current locomotor of the object's set and, in every frame the object moves,
// calls one of the entry points: drive toward a goal position, drive toward a facing angle, or hold
// the position. The locomotor turns the object, hands driving forces and the turning indicator to
// its physics module, and places it on fixed heights; it never moves the object otherwise, except
// for the braking slide onto the goal.
//
// Every value is read from the template's last override. Speeds are per logic frame,
// accelerations per frame², angles in radians. Every random number comes from the logic
// generator. Logic thread only.

#include "GameEngine/Common/INI/GlobalDataValues.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Object;
class PhysicsBehaviorInterface;

class Locomotor : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Locomotor, "Locomotor")

public:
    // The flag bits; their values are saved.
    enum Flag : uint32_t {
        IS_BRAKING = 0x1,             // the object's status IS_BRAKING follows it
        ALLOW_INVALID_POSITION = 0x2, // skip the escape from an unusable cell
        MAINTAIN_POS_IS_VALID = 0x4,  // the hold position is set
        PRECISE_Z_POS = 0x8,          // the goal's own height is the target height
        NO_SLOW_DOWN_AS_APPROACHING_DEST = 0x10,
        OVER_WATER = 0x20,     // HOVER is over water
        ULTRA_ACCURATE = 0x40, // doubled turn rate, extra friction, slide, wider lift range
        MOVING_BACKWARDS = 0x80,
        TURN_AROUND = 0x100, // reversing with a turn toward a far goal
        CLIMBING = 0x200,
        CLOSE_ENOUGH_DIST_3D = 0x400,
        WANDER_DIRECTION = 0x800, // the wander swings toward positive offsets
    };
    // The flags a change of the current locomotor clears.
    static constexpr uint32_t FLAGS_CLEARED_ON_CHANGE =
        PRECISE_Z_POS | NO_SLOW_DOWN_AS_APPROACHING_DEST | ULTRA_ACCURATE;
    static constexpr uint8_t CURRENT_VERSION = 2;
    // Frames an object may stay within 40 units of its goal before wheels start braking.
    static constexpr uint32_t NEAR_GOAL_FRAMES = 75;

    // Draws three logic random numbers: wander offset, wander rate, wander direction.
    explicit Locomotor(const LocomotorTemplate* locomotorTemplate);
    ~Locomotor() override = default;
    Locomotor(const Locomotor&) = delete;
    Locomotor& operator=(const Locomotor&) = delete;

    // --- Snapshot: version 2 (the near-goal deadline came with it) ---
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // The base template given at construction, and the one every read uses.
    const LocomotorTemplate* getTemplate() const { return m_template; }
    const LocomotorTemplateValues& values() const { return m_template->resolved()->values(); }
    const AsciiString& getTemplateName() const { return m_template->getName(); }
    LocomotorSurfaceTypeMask getLegalSurfaces() const { return values().surfaces; }
    LocomotorAppearance getAppearance() const { return static_cast<LocomotorAppearance>(values().appearance); }

    // --- Limits for a damage state ---
    float getMaxSpeedForCondition(BodyDamageType damage) const;
    // Doubled while ultra-accurate.
    float getMaxTurnRateForCondition(BodyDamageType damage) const;
    float getMaxAccelerationForCondition(BodyDamageType damage) const;
    float getMaxLiftForCondition(BodyDamageType damage) const;
    float getMaxBraking() const;

    // --- Entry points of the AI modules ---
    // One frame of driving toward `goal`, `onPathDistance` away along the path, at up to
    // `desiredSpeed`. `blocked` (may be null) is the caller's blocked flag: cleared when the object
    // may move on, kept while a blocked object still turns toward its goal.
    void driveTowards(Object& object, const Coord3D& goal, float onPathDistance, float desiredSpeed, bool* blocked);
    // One frame of turning toward `angle`; a locomotor with MinSpeed above 0 drives ahead instead.
    void driveTowardsAngle(Object& object, float angle);
    // One frame of keeping the position; false only for NO_Z_MOTIVE_FORCE appearances that return
    // the height control's answer.
    bool holdPosition(Object& object);
    // Hands the template's friction options to the physics module.
    void applyPhysicsOptions(Object& object) const;
    // Near-goal deadline = current frame + 75.
    void restartNearGoalTimer();

    // --- Values the AI modules set ---
    void setMaxLift(float value) { m_maxLift = value; }
    void setMaxSpeed(float value) { m_maxSpeed = value; }
    void setMaxAcceleration(float value) { m_maxAccel = value; }
    void setMaxBraking(float value) { m_maxBraking = value; }
    void setMaxTurnRate(float value) { m_maxTurnRate = value; }
    void setPreferredHeight(float value) { m_preferredHeight = value; }
    void setCloseEnoughDist(float value) { m_closeEnoughDist = value; }
    void setAllowInvalidPosition(bool on) { setFlag(ALLOW_INVALID_POSITION, on); }
    void setUsePreciseZPos(bool on) { setFlag(PRECISE_Z_POS, on); }
    void setNoSlowDownAsApproachingDest(bool on) { setFlag(NO_SLOW_DOWN_AS_APPROACHING_DEST, on); }
    void setUltraAccurate(bool on) { setFlag(ULTRA_ACCURATE, on); }
    void setCloseEnoughDist3D(bool on) { setFlag(CLOSE_ENOUGH_DIST_3D, on); }

    float getCloseEnoughDist() const { return m_closeEnoughDist; }
    bool isCloseEnoughDist3D() const { return getFlag(CLOSE_ENOUGH_DIST_3D); }
    float getPreferredHeight() const { return m_preferredHeight; }
    float getBrakingFactor() const { return m_brakingFactor; }
    const Coord3D& getHoldPosition() const { return m_maintainPos; }
    uint32_t getFlags() const { return m_flags; }
    bool getFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void clearFlags(uint32_t flags) { m_flags &= ~flags; }
    float getWanderOffset() const { return m_wanderAngle; }
    float getWanderRate() const { return m_wanderRate; }
    uint32_t getNearGoalDeadline() const { return m_nearGoalDeadline; }
    // Hints the locomotor's fields into the cache before an entry point runs.
    void prefetch() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_nearGoalDeadline);
    }

    // --- Pieces of the movement, public for the AI modules and the tests ---
    // Turns the object toward `point` by at most `maxTurn`, about the template's turn pivot (the
    // centre while braking). -1 or +1 when the turn was cut short, else 0 (also when the point lies
    // within 0.1 of the pivot: nothing turns). `relativeAngle` (may be null) receives the angle
    // still to go before the turn.
    int32_t turnTowards(Object& object, const Coord3D& point, float maxTurn, float* relativeAngle = nullptr);
    // Pushes an object off a cell its surfaces may not use; true when it pushed.
    bool escapeInvalidCell(Object& object, PhysicsBehaviorInterface& physics);
    // Keeps the height the template asks for; false only for NO_Z_MOTIVE_FORCE. The damage state is
    // read only for a lift.
    bool applyZBehavior(Object& object, PhysicsBehaviorInterface* physics, const Coord3D& goal);
    // The vertical acceleration that brings the object from `currentZ` toward `targetZ`.
    float computeLift(const PhysicsBehaviorInterface& physics, float currentZ, float targetZ,
                      BodyDamageType damage) const;
    // The unit direction a thrust of acceleration `accel` should point to reach `aim`.
    Coord3D thrustDirectionTo(const Object& object, const PhysicsBehaviorInterface& physics, const Coord3D& aim,
                              float accel) const;
    // Water surface where the terrain reports water at (x, y), else the ground height.
    static float surfaceHeightAt(float x, float y);
    // Turns `from` toward `to` by at most `maxAngle` (a negative value: that fraction of the
    // angle between them) and returns the angle turned. Zero vectors leave `from` unchanged;
    // opposite vectors turn about a fixed perpendicular axis.
    static float rotateVectorTowards(float maxAngle, const Coord3D& from, const Coord3D& to, Coord3D& out);

private:
    void setFlag(Flag flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    float stoppingDistance(float speed) const;
    // mass x delta, or limit x mass when that is smaller in magnitude, along `direction` (z 0).
    static void applyLimitedForce(PhysicsBehaviorInterface& physics, float delta, float limit,
                                  const Coord3D& direction);
    // Turns toward `angle` only (no driving), used by the steps that would otherwise drive.
    void turnTowardsAngle(Object& object, PhysicsBehaviorInterface& physics, float angle, BodyDamageType damage);

    void stepLegs(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d, float speedLimit,
                  BodyDamageType damage);
    void stepClimber(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d, float speedLimit,
                     BodyDamageType damage);
    void stepGeneric(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d, float speedLimit,
                     BodyDamageType damage);
    void stepTreads(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d, float speedLimit,
                    BodyDamageType damage);
    void stepWheels(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d, float speedLimit,
                    BodyDamageType damage);
    void stepThrust(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d, float speedLimit,
                    BodyDamageType damage);
    void circleAround(Object& object, PhysicsBehaviorInterface& physics, BodyDamageType damage);
    void runStep(Object& object, PhysicsBehaviorInterface& physics, const Coord3D& goal, float d, float speedLimit,
                 BodyDamageType damage);

    const LocomotorTemplate* m_template;
    Coord3D m_maintainPos{};
    float m_brakingFactor = 1.0f;
    float m_maxLift = 99999.0f;
    float m_maxSpeed = 99999.0f;
    float m_maxAccel = 99999.0f;
    float m_maxBraking = 99999.0f;
    float m_maxTurnRate = 99999.0f;
    float m_closeEnoughDist;
    uint32_t m_flags = 0;
    float m_preferredHeight;
    float m_preferredHeightDamping;
    float m_wanderAngle;
    float m_wanderRate;
    uint32_t m_nearGoalDeadline;
    // Not saved: set while an appearance step runs, so driveTowardsAngle called from a step only
    // turns instead of driving (which would run the step again).
    bool m_inStep = false;
};

// The damage state of an object's body (PRISTINE without a body), and whether the movement
// penalty applies at it (the global data's MovementPenaltyDamageState and beyond).
BodyDamageType locomotorDamageState(const Object& object);
bool isMovementDamaged(BodyDamageType damage);
