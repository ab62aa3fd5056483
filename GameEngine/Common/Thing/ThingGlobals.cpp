#include "GameEngine/Common/Thing/ThingGlobals.h"

#include "GameEngine/Common/Thing/ThingTemplate.h"

// The global data's defaults, answered until the global data is readable from here.
ProductionSpeedRules globalProductionSpeedRules()
{
    return ProductionSpeedRules{};
}

float globalGravity()
{
    return -1.0f;
}

uint32_t globalDefaultOcclusionDelay()
{
    return 90;
}
