/*
 * Keeps the engine's start-up sequence as one constant table and hands it out whole or one row at
 * a time. Each row sits at the index of its enum value, so finding a step is a plain array access.
 * Two compile-time checks hold the table to that layout, and a mismatch between enum and table
 * stops the build.
 */
#include "GameEngine/Common/StartUpOrder.h"

namespace {

// The path joins adjacent string literals, so the argument must be a literal too:
// PAIR("Science.ini") gives "Data\INI\Default\Science.ini" and "Data\INI\Science.ini". Only the
// ThingFactory row fills the third slot.
#define PAIR(file)                                               \
    DefinitionFiles                                              \
    {                                                            \
        "Data\\INI\\Default\\" file, "Data\\INI\\" file, nullptr \
    }
#define ONLY(file)                           \
    DefinitionFiles                          \
    {                                        \
        nullptr, "Data\\INI\\" file, nullptr \
    }
#define NONE \
    DefinitionFiles {}

// Adding or moving a step means editing the enum and this table together; moving one also moves
// its place in the reverse-order reset.
constexpr StartUpStepInfo kOrder[] = {
    {StartUpStep::LocalFileSystem, "TheLocalFileSystem", NONE},
    {StartUpStep::ArchiveFileSystem, "TheArchiveFileSystem", NONE},
    {StartUpStep::GlobalData, "TheWritableGlobalData", PAIR("GameData.ini")},
    {StartUpStep::GameText, "TheGameText", NONE},
    {StartUpStep::Sciences, "TheScienceStore", PAIR("Science.ini")},
    {StartUpStep::MultiplayerSettings, "TheMultiplayerSettings", PAIR("Multiplayer.ini")},
    {StartUpStep::TerrainTypes, "TheTerrainTypes", PAIR("Terrain.ini")},
    {StartUpStep::TerrainRoads, "TheTerrainRoads", PAIR("Roads.ini")},
    {StartUpStep::LanguageData, "TheGlobalLanguageData", NONE},
    {StartUpStep::Audio, "TheAudio", NONE},
    {StartUpStep::FunctionLexicon, "TheFunctionLexicon", NONE},
    {StartUpStep::ModuleFactory, "TheModuleFactory", NONE},
    {StartUpStep::MessageStream, "TheMessageStream", NONE},
    {StartUpStep::SidesList, "TheSidesList", NONE},
    {StartUpStep::Caves, "TheCaveSystem", NONE},
    {StartUpStep::Ranks, "TheRankInfoStore", ONLY("Rank.ini")},
    {StartUpStep::PlayerTemplates, "ThePlayerTemplateStore", PAIR("PlayerTemplate.ini")},
    {StartUpStep::ParticleSystems, "TheParticleSystemManager", NONE},
    {StartUpStep::FXLists, "TheFXListStore", PAIR("FXList.ini")},
    {StartUpStep::Weapons, "TheWeaponStore", ONLY("Weapon.ini")},
    {StartUpStep::ObjectCreationLists, "TheObjectCreationListStore", PAIR("ObjectCreationList.ini")},
    {StartUpStep::Locomotors, "TheLocomotorStore", ONLY("Locomotor.ini")},
    {StartUpStep::SpecialPowers, "TheSpecialPowerStore", PAIR("SpecialPower.ini")},
    {StartUpStep::DamageFX, "TheDamageFXStore", ONLY("DamageFX.ini")},
    {StartUpStep::Armor, "TheArmorStore", ONLY("Armor.ini")},
    {StartUpStep::BuildAssistant, "TheBuildAssistant", NONE},
    {StartUpStep::ThingFactory, "TheThingFactory",
     DefinitionFiles{"Data\\INI\\Default\\Object.ini", nullptr, "Data\\INI\\Object"}},
    {StartUpStep::Upgrades, "TheUpgradeCenter", PAIR("Upgrade.ini")},
    {StartUpStep::GameClient, "TheGameClient", NONE},
    {StartUpStep::AI, "TheAI", PAIR("AIData.ini")},
    {StartUpStep::GameLogic, "TheGameLogic", NONE},
    {StartUpStep::TeamFactory, "TheTeamFactory", NONE},
    {StartUpStep::Crates, "TheCrateSystem", PAIR("Crate.ini")},
    {StartUpStep::PlayerList, "ThePlayerList", NONE},
    {StartUpStep::Recorder, "TheRecorder", NONE},
    {StartUpStep::Radar, "TheRadar", NONE},
    {StartUpStep::VictoryConditions, "TheVictoryConditions", NONE},
    {StartUpStep::KeyBindings, "TheMetaMap",
     DefinitionFiles{"Data\\%s\\CommandMap.ini", "Data\\INI\\CommandMap.ini", nullptr}},
    {StartUpStep::ActionManager, "TheActionManager", NONE},
    {StartUpStep::GameStateMap, "TheGameStateMap", NONE},
    {StartUpStep::GameState, "TheGameState", NONE},
};

#undef PAIR
#undef ONLY
#undef NONE

// The array takes its size from its rows, so a forgotten row fails here. The count comes from
// GameState, which must stay the last enumerator.
static_assert(std::size(kOrder) == StartUpStepCount);

// Catches what the count can't, such as swapped rows: with Sciences (4) and MultiplayerSettings
// (5) exchanged, index 4 holds step 5 and the result is false.
constexpr bool inStepOrder()
{
    for (int i = 0; i < StartUpStepCount; ++i)
        if (static_cast<int>(kOrder[i].step) != i)
            return false;
    return true;
}
static_assert(inStepOrder());

} // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const StartUpStepInfo> startUpOrder()
{
    return kOrder;
}

const StartUpStepInfo& startUpStepInfo(StartUpStep step)
{
    // The step's value is the index, so it must be one of the enumerators.
    return kOrder[static_cast<int>(step)];
}
