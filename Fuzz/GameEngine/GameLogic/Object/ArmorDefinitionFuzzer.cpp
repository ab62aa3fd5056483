// Armor and damage-effect definitions come with downloaded maps (their own "map.ini"): any text
// read as Armor and DamageFX blocks, first as start-up definitions and then as a map's overrides,
// must end in a clean load or a reported error, never a write outside the tables; the reset after
// the match must restore both stores, and every definition must answer every damage type.
//
// Each input byte picks one line of the vocabulary below (with a small number after it for the
// high bytes), so every run reads real blocks and fields in arbitrary order.
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/RunNameKeys.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Armor.h"
#include "GameEngine/GameLogic/Object/DamageFX.h"

#include <cstdint>

namespace {

const char* const Lines[] = {
    "Armor Plate",
    "Armor Skin",
    "DamageFX Sparks",
    "DamageFX Smoke",
    "End",
    "  Armor = Default 50%",
    "  Armor = SNIPER 0%",
    "  Armor = sniper -50%",
    "  Armor = FLESHY_SNIPER 1e30%",
    "  Armor = LASERS 10%",
    "  Armor = Default",
    "  Armor =",
    "  AmountForMajorFX = Default 30",
    "  AmountForMajorFX = FLAME nan",
    "  MajorFX = Default None",
    "  MinorFX = EXPLOSION Puff",
    "  ThrottleTime = Default 4294967295",
    "  ThrottleTime = WATER -1",
    "  VeterancyMajorFX = ELITE Default Big",
    "  VeterancyMinorFX = HEROIC CRUSH Small",
    "  VeterancyAmountForMajorFX = REGULAR SNIPER 5",
    "  VeterancyThrottleTime = VETERAN Default 100",
    "  VeterancyMajorFX = LEGEND Default Big",
    "  VeterancyThrottleTime = ELITE",
    "  MajorFX = NOPE Big",
    "  Unknown = 1",
};

void load(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 3, mode);
}

// Every definition the blocks could have made, asked for every damage type.
void askEveryType(const ArmorStore& armors, const DamageFXStore& effects)
{
    for (const char* name : {"Plate", "Skin"})
        if (const ArmorTemplate* armor = armors.findArmorTemplate(AsciiString(name)))
            for (int32_t type = -1; type <= DAMAGE_TYPE_COUNT; ++type)
                (void)armor->adjustDamage(type, 100.0f);
    for (const char* name : {"Sparks", "Smoke"})
        if (const DamageFX* fx = effects.findDamageFX(AsciiString(name)))
            for (int32_t type = -1; type <= DAMAGE_TYPE_COUNT; ++type) {
                (void)fx->getDamageFXThrottleTime(type, nullptr);
                (void)fx->chooseFX(type, 50.0f, 3);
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
    DamageFXStore effects;
    ArmorStore armors;
    load(data, size, INI_LOAD_NORMAL);
    askEveryType(armors, effects);
    load(data, size, INI_LOAD_OVERRIDE);
    askEveryType(armors, effects);
    armors.reset();
    effects.reset();
    askEveryType(armors, effects);
    return 0;
}
