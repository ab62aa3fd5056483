#pragma once
// LocomotorTemplate (pool "LocomotorTemplate"): one "Locomotor" block of the definition files, a
// named movement definition: the surfaces it may use, speeds, turn rates, accelerations, how it
// holds its height, and the values that shape how the client tilts and bounces the model. Templates
// are shared, read-only data during a game; readers go through Overridable::lastOverride.
//
// Units as stored: distances in world units, speeds per logic frame, accelerations per frame²,
// angles in radians, turn rates in radians per frame, times in frames.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/Overridable.h"

#include <cstdint>

struct FieldParse;

// Bits of a surface mask (the names of SurfaceTypeNames).
enum LocomotorSurfaceType : uint32_t {
    LOCOMOTORSURFACE_GROUND = 1,
    LOCOMOTORSURFACE_WATER = 2,
    LOCOMOTORSURFACE_CLIFF = 4,
    LOCOMOTORSURFACE_AIR = 8,
    LOCOMOTORSURFACE_RUBBLE = 16,
};
using LocomotorSurfaceTypeMask = uint32_t;

enum LocomotorAppearance : int32_t {
    LOCO_LEGS_TWO = 0,
    LOCO_WHEELS_FOUR = 1,
    LOCO_TREADS = 2,
    LOCO_HOVER = 3,
    LOCO_THRUST = 4,
    LOCO_WINGS = 5,
    LOCO_CLIMBER = 6,
    LOCO_OTHER = 7,
    LOCO_MOTORCYCLE = 8,
    LOCOMOTOR_APPEARANCE_COUNT
};

enum LocomotorBehaviorZ : int32_t {
    Z_NO_Z_MOTIVE_FORCE = 0,
    Z_SEA_LEVEL = 1,
    Z_SURFACE_RELATIVE_HEIGHT = 2,
    Z_ABSOLUTE_HEIGHT = 3,
    Z_FIXED_SURFACE_RELATIVE_HEIGHT = 4,
    Z_FIXED_ABSOLUTE_HEIGHT = 5,
    Z_FIXED_RELATIVE_TO_GROUND_AND_BUILDINGS = 6,
    Z_RELATIVE_TO_HIGHEST_LAYER = 7,
    LOCOMOTOR_BEHAVIOR_Z_COUNT
};

enum LocomotorPriority : int32_t {
    LOCO_MOVES_BACK = 0,
    LOCO_MOVES_MIDDLE = 1,
    LOCO_MOVES_FRONT = 2,
    LOCOMOTOR_PRIORITY_COUNT
};

enum LocomotorSetType : int32_t {
    LOCOMOTORSET_INVALID = -1,
    LOCOMOTORSET_NORMAL = 0,
    LOCOMOTORSET_NORMAL_UPGRADED = 1,
    LOCOMOTORSET_FREEFALL = 2,
    LOCOMOTORSET_WANDER = 3,
    LOCOMOTORSET_PANIC = 4,
    LOCOMOTORSET_TAXIING = 5,
    LOCOMOTORSET_SUPERSONIC = 6,
    LOCOMOTORSET_SLUGGISH = 7,
    LOCOMOTORSET_COUNT
};

// The names as the definition files spell them, in value order, each ended by a null entry.
extern const char* const LocomotorAppearanceNames[LOCOMOTOR_APPEARANCE_COUNT + 1];
extern const char* const LocomotorBehaviorZNames[LOCOMOTOR_BEHAVIOR_Z_COUNT + 1];
extern const char* const LocomotorPriorityNames[LOCOMOTOR_PRIORITY_COUNT + 1];
extern const char* const LocomotorSetNames[LOCOMOTORSET_COUNT + 1];

// The values of one block, in the order of their declaration.
struct LocomotorTemplateValues {
    LocomotorSurfaceTypeMask surfaces = 0;
    float maxSpeed = 0.0f;
    float maxSpeedDamaged = -1.0f;
    float minSpeed = 0.0f;
    float maxTurnRate = 0.0f;
    float maxTurnRateDamaged = -1.0f;
    float acceleration = 0.0f;
    float accelerationDamaged = -1.0f;
    float lift = 0.0f;
    float liftDamaged = -1.0f;
    float braking = 99999.0f;
    float minTurnSpeed = 99999.0f;
    float preferredHeight = 0.0f;
    float preferredHeightDamping = 1.0f;
    float circlingRadius = 0.0f;
    float speedLimitZ = 999999.0f;
    float extra2DFriction = 0.0f;
    float maxThrustAngle = 0.0f;
    int32_t behaviorZ = Z_NO_Z_MOTIVE_FORCE;
    int32_t appearance = LOCO_OTHER;
    int32_t movePriority = LOCO_MOVES_MIDDLE;
    float accelPitchLimit = 0.0f;
    float decelPitchLimit = -1.0f;
    float bounceKick = 0.0f;
    float pitchStiffness = 0.1f;
    float rollStiffness = 0.1f;
    float pitchDamping = 0.9f;
    float rollDamping = 0.9f;
    float pitchByZVelCoef = 0.0f;
    float thrustRoll = 0.0f;
    float wobbleRate = 0.0f;
    float minWobble = 0.0f;
    float maxWobble = 0.0f;
    float forwardVelCoef = 0.0f;
    float lateralVelCoef = 0.0f;
    float forwardAccelCoef = 0.0f;
    float lateralAccelCoef = 0.0f;
    float uniformAxialDamping = 1.0f;
    float turnPivotOffset = 0.0f;
    int32_t airborneTargetingHeight = 2147483647;
    float closeEnoughDist = 1.0f;
    bool isCloseEnoughDist3D = false;
    float ultraAccurateSlideIntoPlaceFactor = 0.0f; // SlideIntoPlaceTime, frames
    bool locomotorWorksWhenDead = false;
    bool allowMotiveForceWhileAirborne = false;
    bool apply2DFrictionWhenAirborne = false;
    bool downhillOnly = false;
    bool stickToGround = false;
    bool canMoveBackward = false;
    bool hasSuspension = false;
    float maximumWheelExtension = 0.0f;
    float maximumWheelCompression = 0.0f;
    float wheelTurnAngle = 0.0f;
    float wanderWidthFactor = 0.0f;
    float wanderLengthFactor = 1.0f;
    float wanderAboutPointRadius = 0.0f;
    float rudderCorrectionDegree = 0.0f;
    float rudderCorrectionRate = 0.0f;
    float elevatorCorrectionDegree = 0.0f;
    float elevatorCorrectionRate = 0.0f;
};

class LocomotorTemplate : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(LocomotorTemplate, "LocomotorTemplate")

public:
    LocomotorTemplate() = default;
    ~LocomotorTemplate() override = default;
    LocomotorTemplate(const LocomotorTemplate&) = delete;
    LocomotorTemplate& operator=(const LocomotorTemplate&) = delete;

    // Name and values of `other`; the override chain and the temporary mark of this one stay.
    void copyFrom(const LocomotorTemplate& other);

    // The 60-row table of the block; offsets are relative to the template.
    static const FieldParse* getFieldParse();

    // The corrections after a block was read, in order: damaged values below 0 take the undamaged
    // ones; DecelerationPitchLimit below 0 takes 0 in the expansion build and
    // AccelerationPitchLimit in the base game; WINGS keeps MinSpeed and MinTurnSpeed above 0; THRUST
    // refuses height control (ERROR_BAD_INI) and keeps its speeds above 0.
    void applyFixUps(bool expansionBuild);

    const AsciiString& getName() const { return m_name; }
    void setName(const AsciiString& name) { m_name = name; }
    const LocomotorTemplateValues& values() const { return m_values; }
    LocomotorTemplateValues& values() { return m_values; }

    // The template that readers use: the last link of this one's chain.
    const LocomotorTemplate* resolved() const { return static_cast<const LocomotorTemplate*>(lastOverride()); }

private:
    friend struct LocomotorTemplateFields;

    AsciiString m_name;
    LocomotorTemplateValues m_values;
};
