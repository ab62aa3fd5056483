// Creation lists come with downloaded maps (their own "map.ini"): any text read as
// ObjectCreationList blocks, first as start-up definitions and then as a map's overrides, must end
// in a clean load or a reported error, never a crash or a leak; the reset after the match must
// restore the store, and every list must run at a position and at no object without harm.
//
// Each input byte picks one line of the creation-list vocabulary below (with a small number after
// it for the high bytes), so every run reads real blocks, steps and fields in arbitrary order.
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/RunNameKeys.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"

#include <cstdint>

namespace {

const char* const Lines[] = {
    "ObjectCreationList Boom",
    "ObjectCreationList Drop",
    "ObjectCreationList None",
    "End",
    "  CreateObject",
    "  CreateDebris",
    "  ApplyRandomForce",
    "  DeliverPayload",
    "  FireWeapon",
    "  Attack",
    "  Explode",
    "    DeliveryDecal",
    "      Texture = Ring",
    "      Style = SHADOW_ALPHA_DECAL +SHADOW_DECAL",
    "      OpacityMin = 30%",
    "      Color = R:1 G:2 B:3",
    "    ObjectNames = A B C",
    "    ObjectNames = A",
    "    ModelNames = M1 M2 M3 M4",
    "    Count = 3",
    "    Count = 257",
    "    Count = -1",
    "    Disposition = SEND_IT_OUT",
    "    Disposition = +WHIRLING -LIKE_EXISTING",
    "    Disposition = NOPE",
    "    MinLODRequired = VeryHigh",
    "    MinLODRequired = Ultra",
    "    AnimationSet = a \"b c\" d",
    "    AnimationSet = a",
    "    Shadow = SHADOW_VOLUME",
    "    MinHealth = 50%",
    "    SpinRate = 90",
    "    Offset = X:1 Y:2 Z:3",
    "    Offset = X:1",
    "    Mass = 0",
    "    ExtraFriction = 30",
    "    MinLifetime = 1000",
    "    MaxLifetime = 4294967295",
    "    FadeIn = Yes",
    "    FadeSound = Whoosh",
    "    BounceSound = NoSound",
    "    Transport = Plane",
    "    FormationSize = 3",
    "    FormationSize = 4294967295",
    "    Payload = Cargo 2",
    "    Payload = Cargo 999",
    "    Payload = Cargo -3",
    "    Payload",
    "    PutInContainer = Crate",
    "    StrafingWeaponSlot = TERTIARY",
    "    WeaponSlot = FOURTH",
    "    NumberOfShots = 3",
    "    Weapon = Gun",
    "    DropOffset = X:0 Y:0 Z:-5",
    "    DeliveryDistance = 100",
    "    Unknown = 1",
};

void load(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 19, mode);
}

void runEveryList(const ObjectCreationListStore& store)
{
    const Coord3D here{10.0f, 10.0f, 0.0f};
    const Coord3D there{100.0f, 0.0f, 0.0f};
    for (const char* name : {"Boom", "Drop"}) {
        if (const ObjectCreationList* list = store.findByName(name)) {
            list->createAtPosition(nullptr, &here, &there);
            list->createAtObject(nullptr, nullptr);
            list->createAtPositionWithOwner(nullptr, &here, &there, true);
        }
    }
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
    ObjectCreationListStore store;
    load(data, size, INI_LOAD_NORMAL);
    runEveryList(store);
    load(data, size, INI_LOAD_OVERRIDE);
    runEveryList(store);
    store.reset();
    runEveryList(store);
    return 0;
}
