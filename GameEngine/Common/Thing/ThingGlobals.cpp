/*
 * Reads single settings for things and object types through values(), which picks the source anew
 * on each call, so a change to the global data shows at the next read.
 */
#include "GameEngine/Common/Thing/ThingGlobals.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"

namespace {

// The values in effect: the global data, or its defaults without one.
const GlobalDataValues& values()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const GlobalDataValues defaults;
    return TheWritableGlobalData != nullptr ? static_cast<const GlobalDataValues&>(*TheWritableGlobalData) : defaults;
}

} // namespace

// Returns a copy: rules already handed out don't follow later changes to the global data.
ProductionSpeedRules globalProductionSpeedRules()
{
    const GlobalDataValues& global = values();
    ProductionSpeedRules rules;
    rules.lowEnergyPenaltyModifier = global.lowEnergyPenaltyModifier;
    rules.minLowEnergyProductionSpeed = global.minLowEnergyProductionSpeed;
    rules.maxLowEnergyProductionSpeed = global.maxLowEnergyProductionSpeed;
    rules.multipleFactory = global.multipleFactory;
    return rules;
}

float globalGravity()
{
    return values().gravity;
}

int32_t globalMovementPenaltyDamageState()
{
    return values().movementPenaltyDamageState;
}

uint32_t globalDefaultOcclusionDelay()
{
    return values().defaultOcclusionDelay;
}
