// Locomotor definitions come with downloaded maps (their own "map.ini"): any text read as
// Locomotor blocks, first as start-up definitions and then as a map's overrides, must end in a
// clean load or a reported error, never a crash; the reset after the match must drop every
// override, and locomotors of every template must be made, saved into a set and asked for their
// limits.
//
// Each input byte picks one line of the locomotor vocabulary below (with a small number after it
// for the high bytes), so every run reads real blocks and fields in arbitrary order.
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/RunNameKeys.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"

#include <cstdint>

namespace {

const char* const Lines[] = {
    "Locomotor Walk",
    "Locomotor Fly",
    "Locomotor Roll",
    "End",
    "  Surfaces = GROUND AIR",
    "  Surfaces = +WATER -AIR",
    "  Surfaces = SPACE",
    "  Speed = 30",
    "  Speed = -5",
    "  Speed = 1e39",
    "  SpeedDamaged = 0",
    "  TurnRate = 90",
    "  Acceleration = 900",
    "  Lift = 1",
    "  LiftDamaged = 0",
    "  Braking = 0",
    "  MinSpeed = 0",
    "  MinTurnSpeed = -1",
    "  Appearance = THRUST",
    "  Appearance = WINGS",
    "  Appearance = TREADS",
    "  Appearance = SKATES",
    "  ZAxisBehavior = SEA_LEVEL",
    "  ZAxisBehavior = NO_Z_MOTIVE_FORCE",
    "  ZAxisBehavior = UP",
    "  GroupMovementPriority = MOVES_BACK",
    "  AccelerationPitchLimit = 10",
    "  DecelerationPitchLimit = -3",
    "  Extra2DFriction = 30",
    "  SlideIntoPlaceTime = 4294967295",
    "  WanderLengthFactor = 0",
    "  TurnPivotOffset = -1",
    "  CloseEnoughDist3D = Maybe",
    "  AirborneTargetingHeight = 99999999999",
    "  CanMoveBackwards = Yes",
    "  Unknown = 1",
};

void load(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 3, mode);
}

void useEveryTemplate(const LocomotorStore& store)
{
    LocomotorSet set;
    for (const char* name : {"Walk", "Fly", "Roll"}) {
        const LocomotorTemplate* found = store.findTemplate(TheNameKeyGenerator->nameToKey(name));
        if (found == nullptr)
            continue;
        set.addLocomotor(found);
        const Locomotor* made = set.getNth(set.size() - 1);
        for (int damage = BODY_PRISTINE; damage < BODY_DAMAGE_COUNT; ++damage) {
            const auto state = static_cast<BodyDamageType>(damage);
            made->getMaxSpeedForCondition(state);
            made->getMaxTurnRateForCondition(state);
            made->getMaxLiftForCondition(state);
        }
    }
    set.findBySurfaces(LOCOMOTORSURFACE_GROUND);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::useRunNameKeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    LocomotorStore store;
    load(data, size, INI_LOAD_NORMAL);
    useEveryTemplate(store);
    load(data, size, INI_LOAD_OVERRIDE);
    useEveryTemplate(store);
    store.reset();
    useEveryTemplate(store);
    return 0;
}
