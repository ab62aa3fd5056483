// Science, Rank and SpecialPower blocks come with downloaded maps (their own "map.ini"): any text read
// as these blocks, first as start-up definitions and then as a map's overrides, must end in a clean
// load or a reported error, never a crash, and the reset after the match must leave every store
// consistent (lookups of every entry answer, levels and ids stay in range).
// Each input byte picks one line of the vocabulary below (Fuzz/Support/DefinitionLines.h).
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/RunNameKeys.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"

#include <cstdint>
#include <cstdlib>

namespace {

const char* const Lines[] = {
    "Science SCIENCE_A",
    "Science SCIENCE_B",
    "Science SCIENCE_",
    "Rank ",
    "Rank -",
    "Rank x",
    "SpecialPower DefaultSpecialPower",
    "SpecialPower Power",
    "SpecialPower Power_",
    "End",
    "  PrerequisiteSciences = SCIENCE_A",
    "  PrerequisiteSciences = SCIENCE_A SCIENCE_B",
    "  PrerequisiteSciences = None",
    "  PrerequisiteSciences = SCIENCE_",
    "  SciencePurchasePointCost = ",
    "  IsGrantable = Yes",
    "  DisplayName = LABEL:",
    "  SkillPointsNeeded = ",
    "  SciencesGranted = SCIENCE_B",
    "  SciencePurchasePointsGranted = -",
    "  Enum = SPECIAL_DAISY_CUTTER",
    "  Enum = SPECIAL_BATTLESHIP_BOMBARDMENT",
    "  Enum = SPECIAL_NONE",
    "  ReloadTime = 1e9",
    "  RequiredScience = SCIENCE_A",
    "  RequiredScience = None",
    "  InitiateSound = Boom",
    "  AcademyClassify = ACT_SUPERPOWER",
    "  AcademyClassify = ACT_",
    "  DetectionTime = ",
    "  ViewObjectRange = -1e30",
    "  ShortcutPower = Maybe",
    "  Unknown = 1",
};

void load(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    Fuzz::loadDefinitionLines(data, size, Lines, 192, 4, mode);
}

void check(const ScienceStore& sciences, const RankInfoStore& ranks, const SpecialPowerStore& powers)
{
    for (const AsciiString& name : sciences.allScienceNames())
        if (sciences.findScienceInfo(sciences.scienceFromName(name)) == nullptr)
            std::abort();
    for (int32_t level = 1; level <= ranks.rankLevelCount(); ++level)
        if (ranks.rankInfo(level) == nullptr)
            std::abort();
    for (int32_t index = 0; index < powers.templateCount(); ++index) {
        const SpecialPowerTemplate* power = powers.templateAt(index);
        if (power->getSpecialPowerType() < 0 || power->getSpecialPowerType() >= SPECIALPOWER_COUNT ||
            powers.findTemplateById(power->getID()) == nullptr)
            std::abort();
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
    ScienceStore sciences;
    RankInfoStore ranks;
    SpecialPowerStore powers;
    load(data, size, INI_LOAD_NORMAL);
    check(sciences, ranks, powers);
    load(data, size, INI_LOAD_OVERRIDE);
    check(sciences, ranks, powers);
    sciences.reset();
    ranks.reset();
    powers.reset();
    check(sciences, ranks, powers);
    load(data, size, INI_LOAD_OVERRIDE);
    return 0;
}
