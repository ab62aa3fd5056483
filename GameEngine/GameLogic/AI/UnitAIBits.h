#pragma once
// The kind-of and model-condition bits that the unit AI (its module, the movement half and the move,
// follow, dead and rappel states) tests every frame, looked up by name once: a lookup by name
// compares the names one by one.

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"

struct UnitAIBits {
    KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    KindOfType attackNeedsLineOfSight = KindOfMaskType::bitOf("ATTACK_NEEDS_LINE_OF_SIGHT");
    KindOfType bridge = KindOfMaskType::bitOf("BRIDGE");
    KindOfType canBeRepulsed = KindOfMaskType::bitOf("CAN_BE_REPULSED");
    KindOfType canRappel = KindOfMaskType::bitOf("CAN_RAPPEL");
    KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    KindOfType harvester = KindOfMaskType::bitOf("HARVESTER");
    KindOfType ignoredInGui = KindOfMaskType::bitOf("IGNORED_IN_GUI");
    KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    KindOfType noCollide = KindOfMaskType::bitOf("NO_COLLIDE");
    KindOfType producedAtHelipad = KindOfMaskType::bitOf("PRODUCED_AT_HELIPAD");
    KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");

    int climbing = ModelConditionFlags::bitOf("CLIMBING");
    int dying = ModelConditionFlags::bitOf("DYING");
    int moving = ModelConditionFlags::bitOf("MOVING");
    int panicking = ModelConditionFlags::bitOf("PANICKING");
    int rappelling = ModelConditionFlags::bitOf("RAPPELLING");

    static const UnitAIBits& get()
    {
        static const UnitAIBits bits;
        return bits;
    }
    // False for an object without template.
    static bool isKind(const Object& object, KindOfType kind)
    {
        return object.getTemplate() != nullptr && object.getTemplate()->isKindOf(kind);
    }
};

namespace LogicHelpers {
// The kind test as a free function, for files that name it with a using-declaration.
inline bool hasKind(const Object& object, KindOfType kind)
{
    return UnitAIBits::isKind(object, kind);
}
} // namespace LogicHelpers
