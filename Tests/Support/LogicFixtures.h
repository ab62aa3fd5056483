#pragma once
// Object types of the logic tests, read through LogicTestHarness::load, and map-property
// dictionaries built in code.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"

#include <functional>

namespace Tests {

// Tank: an armed VEHICLE with a body and one scripted update module; Crate: unarmed, nothing but a
// body named "InactiveBody"; Bush: SHRUBBERY; Soldier: CAN_BE_REPULSED INFANTRY with a test AI;
// Variant: one build variation (TankB); Clock: two scripted update modules of phases 2 and 1.
inline const char* logicObjectTypes()
{
    return "Object Tank\n"
           "  KindOf = VEHICLE SELECTABLE\n"
           "  VisionRange = 150\n"
           "  ShroudClearingRange = -1\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY TankGun\n  End\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = ScriptedUpdate ModuleTag_Tick\n    Sleep = 1\n  End\n"
           "End\n"
           "Object TankB\n"
           "  KindOf = VEHICLE\n"
           "End\n"
           "Object Variant\n"
           "  KindOf = VEHICLE\n"
           "  BuildVariations = TankB\n"
           "End\n"
           "Object Crate\n"
           "  VisionRange = 40\n"
           "  ShroudClearingRange = -2\n"
           "  Body = InactiveBody ModuleTag_Body\n  End\n"
           "End\n"
           "Object Bush\n"
           "  KindOf = SHRUBBERY\n"
           "End\n"
           "Object Soldier\n"
           "  KindOf = INFANTRY CAN_BE_REPULSED SELECTABLE\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "End\n"
           "Object Clock\n"
           "  Behavior = ScriptedUpdate ModuleTag_Late\n    Phase = 2\n    Sleep = 3\n  End\n"
           "  Behavior = ScriptedUpdate ModuleTag_Early\n    Phase = 1\n    Sleep = 3\n  End\n"
           "End\n"
           "Object Ticker\n"
           "  Behavior = ScriptedUpdate ModuleTag_Tick\n    RandomSleepMax = 5\n  End\n"
           "End\n";
}

// A map object's properties, filled by `fill` with the dictionary and the name-key generator.
inline NameKeyDictionary mapProperties(const std::function<void(NameKeyDictionary&, NameKeyGenerator&)>& fill)
{
    NameKeyDictionary properties;
    fill(properties, *TheNameKeyGenerator);
    return properties;
}

} // namespace Tests
