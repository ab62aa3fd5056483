#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Object.h"

void PhysicsBehaviorModuleData::parseFrictionPerSecond(INI& ini, void* instance, void* store, const void* userData)
{
    // A friction per second is a rate like any other: x 1/30.
    INI::parsePerSecond(ini, instance, store, userData);
}

PhysicsBehaviorInterface* physicsOf(const Object& object)
{
    return dynamic_cast<PhysicsBehaviorInterface*>(object.getPhysics());
}
