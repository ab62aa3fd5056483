#pragma once
// Shared steps of the creation-list nuggets: finding a module's interface by its kind's name, and
// putting a new object into a container.
//
// Logic thread only.

#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"

// The object's module of the kind `moduleName` ("LifetimeUpdate") as the interface, or null.
template <typename Interface>
Interface* findModuleInterface(const Object& object, const char* moduleName)
{
    if (TheNameKeyGenerator == nullptr)
        return nullptr;
    BehaviorModule* module = object.findModuleByNameKey(TheNameKeyGenerator->nameToKey(moduleName));
    return dynamic_cast<Interface*>(module);
}

// Puts `object` into `container` when the container's contain module accepts it (capacity
// checked); true when it went in.
inline bool putIntoContainer(Object& container, Object& object)
{
    auto* admission = dynamic_cast<ContainAdmissionInterface*>(container.getContain());
    if (admission == nullptr || !admission->isValidContainerFor(&object, true))
        return false;
    admission->addToContain(&object);
    return true;
}

// The special-power completion notice of `object` learns its creator.
inline void setCompletionCreator(const Object& object, ObjectID creator)
{
    if (auto* die = findModuleInterface<SpecialPowerCompletionDieInterface>(object, "SpecialPowerCompletionDie"))
        die->setCreator(creator);
}
