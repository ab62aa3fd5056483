#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

#include "GameEngine/Common/INI/INI.h"

void PhysicsBehaviorModuleData::parseFrictionPerSecond(INI& ini, void* instance, void* store, const void* userData)
{
    // A friction per second is a rate like any other: x 1/30.
    INI::parsePerSecond(ini, instance, store, userData);
}
