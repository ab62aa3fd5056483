/*
 * Turns the fields of a Locomotor block into stored movement values and then settles those the
 * block left open. The store hands the field table and a template to INI::parseFields; a row pairs
 * a keyword with a parser, an optional name list and the offset that receives the result.
 * applyFixUps must follow the parsing, because some fallbacks are taken from other fields of the
 * same block. When an override is built on a known template, copyFrom supplies its starting values
 * first. The name lists and the table are constant and shared, so only the template itself
 * changes.
 */
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

#include <iterator>

// The position of a name is its enum value: "WINGS" stands at index 5, which is LOCO_WINGS. Names
// and enum must therefore change together. A surplus name does not compile, but a forgotten one
// does: the spare slots become null and end the list early.
const char* const LocomotorAppearanceNames[LOCOMOTOR_APPEARANCE_COUNT + 1] = {
    "TWO_LEGS", "FOUR_WHEELS", "TREADS", "HOVER", "THRUST", "WINGS", "CLIMBER", "OTHER", "MOTORCYCLE", nullptr,
};

// Same index rule as above; a block that names no ZAxisBehavior keeps index 0,
// "NO_Z_MOTIVE_FORCE", the one value that THRUST accepts in applyFixUps.
const char* const LocomotorBehaviorZNames[LOCOMOTOR_BEHAVIOR_Z_COUNT + 1] = {
    "NO_Z_MOTIVE_FORCE",
    "SEA_LEVEL",
    "SURFACE_RELATIVE_HEIGHT",
    "ABSOLUTE_HEIGHT",
    "FIXED_SURFACE_RELATIVE_HEIGHT",
    "FIXED_ABSOLUTE_HEIGHT",
    "FIXED_RELATIVE_TO_GROUND_AND_BUILDINGS",
    "RELATIVE_TO_HIGHEST_LAYER",
    nullptr,
};

// A block without GroupMovementPriority keeps index 1, "MOVES_MIDDLE", not the first entry.
const char* const LocomotorPriorityNames[LOCOMOTOR_PRIORITY_COUNT + 1] = {
    "MOVES_BACK",
    "MOVES_MIDDLE",
    "MOVES_FRONT",
    nullptr,
};

// No row of the field table below uses this list. LOCOMOTORSET_INVALID is -1 and has no name here,
// so rule it out before indexing.
const char* const LocomotorSetNames[LOCOMOTORSET_COUNT + 1] = {
    "SET_NORMAL",  "SET_NORMAL_UPGRADED", "SET_FREEFALL", "SET_WANDER", "SET_PANIC",
    "SET_TAXIING", "SET_SUPERSONIC",      "SET_SLUGGISH", nullptr,
};

// The store copies from the last override of a chain, so a new override starts with the values in
// effect and its block needs to name only what differs. Those values have already been through
// applyFixUps, so the negative "not given" marks are normally gone from the copy.
void LocomotorTemplate::copyFrom(const LocomotorTemplate& other)
{
    m_name = other.m_name;
    m_values = other.m_values;
}

// Friend of LocomotorTemplate, which lets the table take offsets into the private m_values.
struct LocomotorTemplateFields {
    static const FieldParse* table();
};

// The offset counts from the start of the template, not of m_values, because parseFields receives
// the template pointer.
#define LT_OFFSET(member) MODULE_DATA_OFFSET(LocomotorTemplate, m_values.member)

const FieldParse* LocomotorTemplateFields::table()
{
    // Built once, on the first call, and valid until the program ends, so callers may keep the
    // pointer. Rows need not follow the member order, since each carries its own offset, but a
    // parser must write the type of its member: the offset alone carries no type. The null row
    // marks the end.
    static const FieldParse rows[] = {
        {"Surfaces", &INI::parseNameFlags, SurfaceTypeNames, LT_OFFSET(surfaces)},
        {"Speed", &INI::parsePerSecond, nullptr, LT_OFFSET(maxSpeed)},
        {"SpeedDamaged", &INI::parsePerSecond, nullptr, LT_OFFSET(maxSpeedDamaged)},
        {"TurnRate", &INI::parseDegreesPerSecond, nullptr, LT_OFFSET(maxTurnRate)},
        {"TurnRateDamaged", &INI::parseDegreesPerSecond, nullptr, LT_OFFSET(maxTurnRateDamaged)},
        {"Acceleration", &INI::parsePerSecondSquared, nullptr, LT_OFFSET(acceleration)},
        {"AccelerationDamaged", &INI::parsePerSecondSquared, nullptr, LT_OFFSET(accelerationDamaged)},
        {"Lift", &INI::parsePerSecondSquared, nullptr, LT_OFFSET(lift)},
        {"LiftDamaged", &INI::parsePerSecondSquared, nullptr, LT_OFFSET(liftDamaged)},
        {"Braking", &INI::parsePerSecondSquared, nullptr, LT_OFFSET(braking)},
        {"MinSpeed", &INI::parsePerSecond, nullptr, LT_OFFSET(minSpeed)},
        {"MinTurnSpeed", &INI::parsePerSecond, nullptr, LT_OFFSET(minTurnSpeed)},
        {"PreferredHeight", &INI::parseReal, nullptr, LT_OFFSET(preferredHeight)},
        {"PreferredHeightDamping", &INI::parseReal, nullptr, LT_OFFSET(preferredHeightDamping)},
        {"CirclingRadius", &INI::parseReal, nullptr, LT_OFFSET(circlingRadius)},
        {"Extra2DFriction", &PhysicsBehaviorModuleData::parseFrictionPerSecond, nullptr, LT_OFFSET(extra2DFriction)},
        {"SpeedLimitZ", &INI::parsePerSecond, nullptr, LT_OFFSET(speedLimitZ)},
        {"MaxThrustAngle", &INI::parseDegreesToRadians, nullptr, LT_OFFSET(maxThrustAngle)},
        {"ZAxisBehavior", &INI::parseNameIndex, LocomotorBehaviorZNames, LT_OFFSET(behaviorZ)},
        {"Appearance", &INI::parseNameIndex, LocomotorAppearanceNames, LT_OFFSET(appearance)},
        {"GroupMovementPriority", &INI::parseNameIndex, LocomotorPriorityNames, LT_OFFSET(movePriority)},
        {"AccelerationPitchLimit", &INI::parseDegreesToRadians, nullptr, LT_OFFSET(accelPitchLimit)},
        {"DecelerationPitchLimit", &INI::parseDegreesToRadians, nullptr, LT_OFFSET(decelPitchLimit)},
        {"BounceAmount", &INI::parseDegreesPerSecond, nullptr, LT_OFFSET(bounceKick)},
        {"PitchStiffness", &INI::parseReal, nullptr, LT_OFFSET(pitchStiffness)},
        {"RollStiffness", &INI::parseReal, nullptr, LT_OFFSET(rollStiffness)},
        {"PitchDamping", &INI::parseReal, nullptr, LT_OFFSET(pitchDamping)},
        {"RollDamping", &INI::parseReal, nullptr, LT_OFFSET(rollDamping)},
        {"ThrustRoll", &INI::parseReal, nullptr, LT_OFFSET(thrustRoll)},
        {"ThrustWobbleRate", &INI::parseReal, nullptr, LT_OFFSET(wobbleRate)},
        {"ThrustMinWobble", &INI::parseReal, nullptr, LT_OFFSET(minWobble)},
        {"ThrustMaxWobble", &INI::parseReal, nullptr, LT_OFFSET(maxWobble)},
        {"PitchInDirectionOfZVelFactor", &INI::parseReal, nullptr, LT_OFFSET(pitchByZVelCoef)},
        {"ForwardVelocityPitchFactor", &INI::parseReal, nullptr, LT_OFFSET(forwardVelCoef)},
        {"LateralVelocityRollFactor", &INI::parseReal, nullptr, LT_OFFSET(lateralVelCoef)},
        {"ForwardAccelerationPitchFactor", &INI::parseReal, nullptr, LT_OFFSET(forwardAccelCoef)},
        {"LateralAccelerationRollFactor", &INI::parseReal, nullptr, LT_OFFSET(lateralAccelCoef)},
        {"UniformAxialDamping", &INI::parseReal, nullptr, LT_OFFSET(uniformAxialDamping)},
        {"TurnPivotOffset", &INI::parseReal, nullptr, LT_OFFSET(turnPivotOffset)},
        {"Apply2DFrictionWhenAirborne", &INI::parseBool, nullptr, LT_OFFSET(apply2DFrictionWhenAirborne)},
        {"DownhillOnly", &INI::parseBool, nullptr, LT_OFFSET(downhillOnly)},
        {"AllowAirborneMotiveForce", &INI::parseBool, nullptr, LT_OFFSET(allowMotiveForceWhileAirborne)},
        {"LocomotorWorksWhenDead", &INI::parseBool, nullptr, LT_OFFSET(locomotorWorksWhenDead)},
        {"AirborneTargetingHeight", &INI::parseInt, nullptr, LT_OFFSET(airborneTargetingHeight)},
        {"StickToGround", &INI::parseBool, nullptr, LT_OFFSET(stickToGround)},
        {"CanMoveBackwards", &INI::parseBool, nullptr, LT_OFFSET(canMoveBackward)},
        {"HasSuspension", &INI::parseBool, nullptr, LT_OFFSET(hasSuspension)},
        {"FrontWheelTurnAngle", &INI::parseDegreesToRadians, nullptr, LT_OFFSET(wheelTurnAngle)},
        {"MaximumWheelExtension", &INI::parseReal, nullptr, LT_OFFSET(maximumWheelExtension)},
        {"MaximumWheelCompression", &INI::parseReal, nullptr, LT_OFFSET(maximumWheelCompression)},
        {"CloseEnoughDist", &INI::parseReal, nullptr, LT_OFFSET(closeEnoughDist)},
        {"CloseEnoughDist3D", &INI::parseBool, nullptr, LT_OFFSET(isCloseEnoughDist3D)},
        {"SlideIntoPlaceTime", &INI::parseMillisecondsToFramesReal, nullptr,
         LT_OFFSET(ultraAccurateSlideIntoPlaceFactor)},
        {"WanderWidthFactor", &INI::parseReal, nullptr, LT_OFFSET(wanderWidthFactor)},
        {"WanderLengthFactor", &INI::parseReal, nullptr, LT_OFFSET(wanderLengthFactor)},
        {"WanderAboutPointRadius", &INI::parseReal, nullptr, LT_OFFSET(wanderAboutPointRadius)},
        {"RudderCorrectionDegree", &INI::parseReal, nullptr, LT_OFFSET(rudderCorrectionDegree)},
        {"RudderCorrectionRate", &INI::parseReal, nullptr, LT_OFFSET(rudderCorrectionRate)},
        {"ElevatorCorrectionDegree", &INI::parseReal, nullptr, LT_OFFSET(elevatorCorrectionDegree)},
        {"ElevatorCorrectionRate", &INI::parseReal, nullptr, LT_OFFSET(elevatorCorrectionRate)},
        {nullptr, nullptr, nullptr, 0},
    };
    // Counts the 60 fields plus the null row; adding or removing a field means changing this
    // number too.
    static_assert(std::size(rows) == 60 + 1);
    return rows;
}

#undef LT_OFFSET

const FieldParse* LocomotorTemplate::getFieldParse()
{
    return LocomotorTemplateFields::table();
}

// Runs after each block, also when a normal load changes a known template again. A filled fallback
// then counts as given: if the first block sets only Speed, stored as 2, the damaged speed becomes
// 2, and a later block that raises only Speed to 3 leaves the damaged speed at 2.
void LocomotorTemplate::applyFixUps(bool expansionBuild)
{
    LocomotorTemplateValues& v = m_values;
    // The default of -1 means "not given", while an explicit 0 is kept and means no speed when
    // damaged.
    if (v.maxSpeedDamaged < 0.0f)
        v.maxSpeedDamaged = v.maxSpeed;
    if (v.maxTurnRateDamaged < 0.0f)
        v.maxTurnRateDamaged = v.maxTurnRate;
    if (v.accelerationDamaged < 0.0f)
        v.accelerationDamaged = v.acceleration;
    // Must come before the THRUST check below: a block without lift fields holds lift 0 and
    // liftDamaged -1, and only this step makes the latter 0, so that the check passes.
    if (v.liftDamaged < 0.0f)
        v.liftDamaged = v.lift;

    // With an acceleration limit of 0.2 and no deceleration limit, the result is 0 in the
    // expansion build and 0.2 otherwise.
    if (v.decelPitchLimit < 0.0f)
        v.decelPitchLimit = expansionBuild ? 0.0f : v.accelPitchLimit;

    // Compared with stored values, so it is in world units per frame, not per second as in the
    // block.
    constexpr float SMALL_SPEED = 0.01f;
    if (v.appearance == LOCO_WINGS) {
        if (v.minSpeed <= 0.0f)
            v.minSpeed = SMALL_SPEED;
        // Catches only an explicit 0 or less; an omitted MinTurnSpeed keeps its large default of
        // 99999.
        if (v.minTurnSpeed <= 0.0f)
            v.minTurnSpeed = SMALL_SPEED;
    }
    if (v.appearance == LOCO_THRUST) {
        // Thrust holds its height with its own thrust vector, never with lift.
        if (v.behaviorZ != Z_NO_Z_MOTIVE_FORCE || v.lift != 0.0f || v.liftDamaged != 0.0f)
            throw ERROR_BAD_INI;
        if (v.maxSpeed <= 0.0f)
            v.maxSpeed = SMALL_SPEED;
        // If Speed is missing too, the damaged speed has already gone from -1 to 0 above, and ends
        // here at 0.01.
        if (v.maxSpeedDamaged <= 0.0f)
            v.maxSpeedDamaged = SMALL_SPEED;
        if (v.minSpeed <= 0.0f)
            v.minSpeed = SMALL_SPEED;
    }
}
