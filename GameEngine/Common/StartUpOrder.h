#pragma once
// The engine's start-up order: the subsystems the engine creates, in this order, each with its
// subsystem name and the definition files it reads after its init. Post-load steps run in this
// order; resets run in reverse.

#include "GameEngine/Common/SubsystemInterface.h"

#include <span>

enum class StartUpStep : int {
    LocalFileSystem,
    ArchiveFileSystem,
    GlobalData,
    GameText,
    Sciences,
    MultiplayerSettings,
    TerrainTypes,
    TerrainRoads,
    LanguageData,
    Audio,
    FunctionLexicon,
    ModuleFactory,
    MessageStream,
    SidesList,
    Caves,
    Ranks,
    PlayerTemplates,
    ParticleSystems,
    FXLists,
    Weapons,
    ObjectCreationLists,
    Locomotors,
    SpecialPowers,
    DamageFX,
    Armor,
    BuildAssistant,
    ThingFactory,
    Upgrades,
    GameClient,
    AI,
    GameLogic,
    TeamFactory,
    Crates,
    PlayerList,
    Recorder,
    Radar,
    VictoryConditions,
    KeyBindings,
    ActionManager,
    GameStateMap,
    GameState,
};

inline constexpr int StartUpStepCount = static_cast<int>(StartUpStep::GameState) + 1;

struct StartUpStepInfo {
    StartUpStep step;
    const char* name; // subsystem name, "TheGameLogic"
    DefinitionFiles files;
};

// All steps in start-up order. The key bindings' default file holds "%s" for the language name.
std::span<const StartUpStepInfo> startUpOrder();
const StartUpStepInfo& startUpStepInfo(StartUpStep step);

// Definition files read right after the global data (water always; weather only when present).
inline constexpr const char* WaterDefaultFile = "Data\\INI\\Default\\Water.ini";
inline constexpr const char* WaterFile = "Data\\INI\\Water.ini";
inline constexpr const char* WeatherDefaultFile = "Data\\INI\\Default\\Weather.ini";
inline constexpr const char* WeatherFile = "Data\\INI\\Weather.ini";
// Detail levels (may be absent).
inline constexpr const char* GameLODFile = "Data\\INI\\GameLOD.ini";
// Key bindings of the test aids, read in load mode MultipleFiles without checksum when the test
// aids are on and the file exists.
inline constexpr const char* TestAidKeyBindingsFile = "ProjectData\\INI\\CommandMapTestAids.ini";
