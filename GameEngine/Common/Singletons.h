#pragma once
// The engine's record of singletons: one plain pointer per engine-wide service, named "The" plus its
// role. A slot is null while its service does not exist; code that may run without the service
// checks the slot. The owner of a service sets the slot when it creates the service and clears it
// when it destroys it, but only while the slot still points at that instance (clearSingleton), so
// a replacement installed meanwhile stays. Tests install fakes in the slots.
//
// Main thread, except where a service says otherwise. The classes are declared here only; each is
// defined by its own subsystem.

#include "GameEngine/Common/System/NameKeyGenerator.h" // TheNameKeyGenerator lives with its class

#include <type_traits>

// Engine and definition stores, in the engine's start-up order.
class GameEngine;
class GlobalData;
class FileSystem;
class LocalFileSystem;
class ArchiveFileSystem;
class GameTextInterface;
class ScienceStore;
class MultiplayerSettings;
class TerrainTypeCollection;
class TerrainRoadCollection;
class GlobalLanguage;
class AudioManager;
class FunctionLexicon;
class ModuleFactory;
class MessageStream;
class CommandList;
class SidesList;
class CaveSystem;
class RankInfoStore;
class PlayerTemplateStore;
class ParticleSystemManager;
class FXListStore;
class WeaponStore;
class ObjectCreationListStore;
class LocomotorStore;
class SpecialPowerStore;
class DamageFXStore;
class ArmorStore;
class BuildAssistant;
class ThingFactory;
class UpgradeCenter;
class CommandButtonStore;
class CommandSetStore;
class GameClient;
class AI;
class GameLogic;
class TeamFactory;
class CrateSystem;
class PlayerList;
class RecorderClass;
class Radar;
class VictoryConditionsInterface;
class MetaMap;
class ActionManager;
class GameStateMap;
class GameState;
// Engine services created beside the start-up order.
class MapCache;
class CampaignManager;
class GameLODManager;
class LogicToClient;
class LogicAudioQueue;
class JobSystem;
class SimulationThread;
class Watchdog;
class WeatherSetting;
// Created and owned by the game logic.
class PartitionManager;
class TerrainLogic;
class ThingTerrainInterface;
class ThingLogicInterface;
class ThingClientInterface;
class StateMachineLogicInterface;
class ScriptEngine;
class ScriptActionsInterface;
class ScriptConditionsInterface;
class GhostObjectManager;
class StatsCollector;
// Network and lobby.
class NetworkInterface;
class GameInfo;
class GameLobbyInterface;
class LobbyScreens;
// Game client services.
struct DrawGroupInfo;
class ImageCollection;
class Anim2DCollection;
class Display;
class DisplayStringManager;
class FontLibrary;
class HeaderTemplateManager;
class Keyboard;
class Win32Keyboard;
class Mouse;
class Win32Mouse;
class IMEManagerInterface;
class Shell;
class GameWindowTransitionsHandler;
class InGameUI;
class ControlBar;
class GameWindowManager;
class HotKeyManager;
class TerrainVisual;
class RayEffectSystem;
class VideoPlayerInterface;
class LanguageFilter;
class Eva;
class SnowManager;
class View;
// Device layer and terrain rendering.
class BaseHeightMapRenderObjClass;
class HeightMapRenderObjClass;
class WaterRenderObjClass;
class WaterSettings;
class TerrainTracksRenderObjClassSystem;
class ShoreWaveManager;
class Y3DShadowManager;
class ProjectedShadowManager;
class Y3DBufferSlotAllocator;
class SmudgeManager;

extern GameEngine* TheGameEngine;

extern GlobalData* TheWritableGlobalData;
extern FileSystem* TheFileSystem;
extern LocalFileSystem* TheLocalFileSystem;
extern ArchiveFileSystem* TheArchiveFileSystem;
extern GameTextInterface* TheGameText;
extern ScienceStore* TheScienceStore;
extern MultiplayerSettings* TheMultiplayerSettings;
extern TerrainTypeCollection* TheTerrainTypes;
extern TerrainRoadCollection* TheTerrainRoads;
extern GlobalLanguage* TheGlobalLanguageData;
extern AudioManager* TheAudio;
extern FunctionLexicon* TheFunctionLexicon;
extern ModuleFactory* TheModuleFactory;
extern MessageStream* TheMessageStream;
extern CommandList* TheCommandList;
extern SidesList* TheSidesList;
extern CaveSystem* TheCaveSystem;
extern RankInfoStore* TheRankInfoStore;
extern PlayerTemplateStore* ThePlayerTemplateStore;
extern ParticleSystemManager* TheParticleSystemManager;
extern FXListStore* TheFXListStore;
extern WeaponStore* TheWeaponStore;
extern ObjectCreationListStore* TheObjectCreationListStore;
extern LocomotorStore* TheLocomotorStore;
extern SpecialPowerStore* TheSpecialPowerStore;
extern DamageFXStore* TheDamageFXStore;
extern ArmorStore* TheArmorStore;
extern BuildAssistant* TheBuildAssistant;
extern ThingFactory* TheThingFactory;
extern UpgradeCenter* TheUpgradeCenter;
// The command buttons and sets: logic data, installed by the client's definition stores in every run.
extern CommandButtonStore* TheCommandButtonStore;
extern CommandSetStore* TheCommandSetStore;
extern GameClient* TheGameClient;
extern AI* TheAI;
extern GameLogic* TheGameLogic;
extern TeamFactory* TheTeamFactory;
extern CrateSystem* TheCrateSystem;
extern PlayerList* ThePlayerList;
extern RecorderClass* TheRecorder;
extern Radar* TheRadar;
extern VictoryConditionsInterface* TheVictoryConditions;
extern MetaMap* TheMetaMap;
extern ActionManager* TheActionManager;
extern GameStateMap* TheGameStateMap;
extern GameState* TheGameState;

extern MapCache* TheMapCache;
extern CampaignManager* TheCampaignManager;
extern GameLODManager* TheGameLODManager;
extern LogicToClient* TheLogicToClient;
extern LogicAudioQueue* TheLogicAudioQueue;
extern JobSystem* TheJobSystem;
extern SimulationThread* TheSimulationThread;
extern Watchdog* TheWatchdog;
extern WeatherSetting* TheWeatherSetting;

extern PartitionManager* ThePartitionManager;
extern TerrainLogic* TheTerrainLogic;
// The terrain queries of things (Thing.h); the terrain logic installs itself here too.
extern ThingTerrainInterface* TheThingTerrain;
// The object creation and drawable creation reached from the object types (Thing/ThingLogic.h).
extern ThingLogicInterface* TheThingLogic;
extern ThingClientInterface* TheThingClient;
// The logic frame and object table the state machines read (StateMachine/StateMachineLogic.h).
extern StateMachineLogicInterface* TheStateMachineLogic;
extern ScriptEngine* TheScriptEngine;
extern ScriptActionsInterface* TheScriptActions;
extern ScriptConditionsInterface* TheScriptConditions;
extern GhostObjectManager* TheGhostObjectManager;
extern StatsCollector* TheStatsCollector;

extern NetworkInterface* TheNetwork;
extern GameInfo* TheGameInfo; // the running match's setup; null outside a match
extern GameLobbyInterface* TheGameLobby;
extern LobbyScreens* TheLobbyScreens; // the shell menus' side of the lobby; null before they exist

extern DrawGroupInfo* TheDrawGroupInfo;
extern ImageCollection* TheMappedImageCollection;
extern Anim2DCollection* TheAnim2DCollection;
extern Display* TheDisplay;
extern DisplayStringManager* TheDisplayStringManager;
extern FontLibrary* TheFontLibrary;
extern HeaderTemplateManager* TheHeaderTemplateManager;
extern Keyboard* TheKeyboard;
// The keyboard the main window procedure feeds (it registers itself while it lives).
extern Win32Keyboard* TheWin32Keyboard;
extern Mouse* TheMouse;
// The mouse the main window procedure feeds (it registers itself while it lives).
extern Win32Mouse* TheWin32Mouse;
extern IMEManagerInterface* TheIMEManager;
extern Shell* TheShell;
extern GameWindowTransitionsHandler* TheTransitionHandler;
extern InGameUI* TheInGameUI;
extern ControlBar* TheControlBar;
extern GameWindowManager* TheWindowManager;
extern HotKeyManager* TheHotKeyManager;
extern TerrainVisual* TheTerrainVisual;
extern RayEffectSystem* TheRayEffects;
extern VideoPlayerInterface* TheVideoPlayer;
extern LanguageFilter* TheLanguageFilter;
extern Eva* TheEva;
extern SnowManager* TheSnowManager;
extern View* TheTacticalView;

extern BaseHeightMapRenderObjClass* TheTerrainRenderObject;
extern HeightMapRenderObjClass* TheHeightMapRenderObject;
extern WaterRenderObjClass* TheWaterRenderObject;
// The shore waves of the current water object (owned by it).
extern ShoreWaveManager* TheShoreWaveManager;
// The water looks and transparency records (the engine's WaterSettings).
extern WaterSettings* TheWaterSettings;
extern TerrainTracksRenderObjClassSystem* TheTerrainTracksManager;
extern Y3DShadowManager* TheShadowManager;
extern ProjectedShadowManager* TheProjectedShadowManager;
// The shadow volumes' buffer-slot allocator, while the volumetric shadow manager exists.
extern Y3DBufferSlotAllocator* TheBufferSlotAllocator;
extern SmudgeManager* TheSmudgeManager;
// The renderer's file factory is BaseLib's TheFileFactory.
// The renderer's asset manager is YY3D's TheAssetManager.

// Clears `slot` when it still points at `instance` (destructors of singleton services); the instance
// may be of a class derived from the slot's.
template <typename Slot>
void clearSingleton(Slot*& slot, const std::type_identity_t<Slot>* instance)
{
    if (slot == instance)
        slot = nullptr;
}
