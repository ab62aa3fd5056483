// AI data comes with downloaded maps (their own "map.ini"): any text read as AIData blocks, first as
// start-up definitions and then as a map's overrides, must end in a clean load or a reported error,
// never a write outside a skill set; the reset after the match must leave exactly the base block,
// and the data's checksum and the AI's save must run on whatever was read.
//
// Each input byte picks one line of the vocabulary below (with a small number after it for the
// high bytes), so every run reads real blocks and fields in arbitrary order and nesting.
#include "Fuzz/Support/DefinitionLines.h"
#include "Fuzz/Support/RunNameKeys.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/Settings/XferCRC.h"

#include <cstdint>

namespace {

const char* const Lines[] = {
    "AIData",
    "End",
    "  SideInfo Alpha",
    "  SideInfo Beta",
    "  SideInfo",
    "  SkirmishBuildList Alpha",
    "  SkirmishBuildList Gamma",
    "  SkirmishBuildList",
    "    Structure Barracks",
    "    Structure",
    "    SkillSet1",
    "    SkillSet5",
    "      Science = SCIENCE_Buy",
    "      Science = SCIENCE_Free",
    "      Science = SCIENCE_None",
    "      Science =",
    "    ResourceGatherersHard = ",
    "    BaseDefenseStructure1 = Wall",
    "      Name = Entry",
    "      Location = X:1e30 Y:-5",
    "      Rebuilds = -1",
    "      Angle = nan",
    "      InitiallyBuilt = Yes",
    "      RallyPointOffset = X:3",
    "      AutomaticallyBuild = maybe",
    "  ForceIdleMSEC = 4294967295",
    "  GuardEnemyScanRate = ",
    "  AttackPriorityDistanceModifier = -",
    "  EnableRepulsors = Yes",
    "  WallHeight = ",
    "  MinInfantryForGroup = ",
    "  Unknown = 1",
    "AIData Extra",
    "Science SCIENCE_Late",
};

void load(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    Fuzz::loadDefinitionLines(data, size, Lines, 224, 30, mode);
}

// Walks every record the blocks made, as the computer opponents will.
std::size_t walk(const TAiData& data)
{
    std::size_t seen = 0;
    for (const AISideInfo* info = data.sideInfos; info != nullptr; info = info->next)
        for (const AISkillSet& set : info->skillSets)
            for (int32_t i = 0; i < set.count; ++i)
                seen += static_cast<std::size_t>(set.sciences[static_cast<std::size_t>(i)] != SCIENCE_INVALID);
    for (const AISideBuildList* list = data.buildLists; list != nullptr; list = list->next)
        for (const BuildListInfo* entry = list->buildList; entry != nullptr; entry = entry->getNext())
            seen += entry->templateName.getLength();
    return seen;
}

} // namespace

// The name keys and the AI (whose pathfinder's 30,000 search records cost more to make than an input
// costs to read) live for the whole run. Each input's blocks are read into a copy of the AI's
// untouched default block, which the reset drops with the overrides, so every input starts from the
// defaults.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::useRunNameKeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static AI& ai = *new AI;
    ScienceStore sciences;
    static const char* const ScienceLines[] = {"Science SCIENCE_Buy", "  SciencePurchasePointCost = 2", "End",
                                               "Science SCIENCE_Free", "End"};
    static const std::uint8_t ScienceText[] = {0, 1, 2, 3, 4};
    Fuzz::loadDefinitionLines(ScienceText, sizeof(ScienceText), ScienceLines, 256, 1, INI_LOAD_NORMAL);
    ai.pushDataOverride();
    load(data, size, INI_LOAD_NORMAL);
    (void)walk(ai.getAiData());
    load(data, size, INI_LOAD_OVERRIDE);
    (void)walk(ai.getAiData());
    XferCRC crc;
    crc.open("fuzz");
    ai.crc(crc);
    ai.reset();
    if (ai.getAiData().previous != nullptr)
        __builtin_trap(); // the reset must leave the base block only
    (void)walk(ai.getAiData());
    return 0;
}
