/*
 * Builds the engine's subsystems and connects them to the window, the settings, the command line,
 * the network and the replay recorder. The order of creation matters: the radar and the logic ask
 * the game client whether a device display runs, and the logic takes the campaigns made along with
 * that client. Once the game runs, window messages pass through mainWindowProc to input and audio,
 * while small step methods decide whether the logic may advance and watch the first game's start.
 * Several members are lent out through global pointers, which the destructor withdraws.
 */
#include "Main/Win32GameEngine.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/Menus/DisconnectMenu.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/MenuFunctions.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DFunctionLexicon.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DAssetServices.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGameClient.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DGhostObject.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DRadar.h"

#include "GameEngineDevice/XAudio2Device/XAudio2AudioManager.h"

#include "GameEngine/Network/LockstepEvents.h"
#include "Main/EngineLockstepHost.h"

#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WeatherSetting.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/ProgramStartUp.h"
#include "GameEngine/Common/RTS/ProgressionStores.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/Common/Thing/Y3DModuleFactory.h"
#include "GameEngine/Common/Thing/Y3DThingFactory.h"
#include "GameEngine/FileSystem/FileIndex.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/FileSystemSubsystems.h"
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"
#include "GameEngine/GameClient/FXList.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameTextManager.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"
#include "GameEngine/GameClient/Input/Win32Keyboard.h"
#include "GameEngine/GameClient/Input/Win32Mouse.h"
#include "GameEngine/GameClient/LanguageFilter.h"
#include "GameEngine/GameClient/LanguageName.h"
#include "GameEngine/GameClient/MetaMap.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Object/Armor.h"
#include "GameEngine/GameLogic/Object/DamageFX.h"
#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "GameEngine/GameLogic/System/CrateSystem.h"
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/GameStartServices.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/GameLogic/System/GameStateMap.h"
#include "GameEngine/GameLogic/System/VictoryConditions.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Network/Lobby/GameLobbyInterface.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.h"
#include "Main/WindowPlacement.h"
#include "Platform/Os/GlyphRasteriser.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/Window.h"

#include <cstdio>
#include <span>
#include <vector>

namespace {

// The version texts a replay header carries: those of the build identity's version record.
ReplayRecorder::BuildTexts replayBuildTexts()
{
    const Version& version = programVersion();
    ReplayRecorder::BuildTexts texts;
    texts.versionText = version.getUnicodeVersion();
    texts.buildTimeText = version.getBuildTimeText();
    texts.versionNumber = version.getVersionNumber();
    return texts;
}

// The running program's module registry, installed as TheModuleFactory from its creation to its
// destruction.
class InstalledModuleFactory final : public Y3DModuleFactory {
public:
    explicit InstalledModuleFactory(std::span<const ModuleKindBuild> builds) : Y3DModuleFactory(builds)
    {
        // The global is set during construction, so it is valid before the subsystem list has seen
        // the object.
        TheModuleFactory = this;
    }
    ~InstalledModuleFactory() override { clearSingleton<ModuleFactory>(TheModuleFactory, this); }
};

// The device's function lexicon, installed as TheFunctionLexicon from its creation to its
// destruction, with the shell's lobby screens beside the menu callbacks (TheLobbyScreens for as
// long), so the lobby reaches the screens from its first pass.
class InstalledFunctionLexicon final : public Y3DFunctionLexicon {
public:
    InstalledFunctionLexicon() { TheFunctionLexicon = this; }
    ~InstalledFunctionLexicon() override { clearSingleton<FunctionLexicon>(TheFunctionLexicon, this); }

private:
    // As a member it is built before the constructor's body installs the lexicon and destroyed
    // after the destructor's body has withdrawn it, so the screens are there for as long as the
    // lexicon can be found.
    InstalledMenusLobbyScreens m_lobbyScreens;
};

// Definition files of the stores this engine keeps until their subsystems exist.
// Pairs: the default file, then the normal file.
constexpr const char* CommandButtonFiles[] = {"Data\\INI\\Default\\CommandButton.ini", "Data\\INI\\CommandButton.ini"};
// The command sets, read after the buttons their slots name.
constexpr const char* CommandSetFile = "Data\\INI\\CommandSet.ini";
constexpr const char* ControlBarSchemeFiles[] = {"Data\\INI\\Default\\ControlBarScheme.ini",
                                                 "Data\\INI\\ControlBarScheme.ini"};

} // namespace

// Keeps the window as a plain pointer, which may be null in a run without one; later uses test it.
// The services handed out here are members of this object or process-wide hosts, and the
// destructor must undo each registration.
Win32GameEngine::Win32GameEngine(SDL_Window* window) : GameEngine(nullptr), m_pump(clock())
{
    m_window = window;
    m_pump.setWindow(window);
    // The procedure captures this object. That holds because the pump is a member and cannot
    // outlive it.
    m_pump.setWindowProcedure([this](const Os::WindowMessage& message) { return mainWindowProc(message); });
    TheGameStartServices = &m_startServices;
    setLobbyMatchStart(&m_lobbyMatchStart);
    setLockstepEventsHost(&theEngineLockstepHost());
    theEngineLockstepHost().setDisconnectMenuFactory(makeDisconnectMenu);
}

// The subsystems read through the definition reader and the water settings: the owner's shutdown()
// deletes them before these members go. The settings store outlives the subsystems.
Win32GameEngine::~Win32GameEngine()
{
    clearSingleton(TheGameStartServices, static_cast<GameStartServices*>(&m_startServices));
    // Only this engine's own match start is withdrawn; one that was installed in its place stays.
    if (lobbyMatchStart() == &m_lobbyMatchStart)
        setLobbyMatchStart(nullptr);
    // This lookup is installed by createAudioManager rather than by the constructor, but it points
    // to a member and so has to be withdrawn here as well.
    clearSingleton(TheMediaLengthLookup, static_cast<MediaLengthLookup*>(&m_mediaLengths));
    setLockstepEventsHost(nullptr);
    // The existing menu is destroyed before the factory that makes such menus is taken away.
    theEngineLockstepHost().destroyDisconnectMenu();
    theEngineLockstepHost().setDisconnectMenuFactory(nullptr);
    SettingsStore::destroyInstance();
    // The definitions own the weather settings; the snow manager went with the client.
    WeatherSetting::deleteAll();
}

// Asks one maker after another for the step's subsystem: the definition stores, the progression
// stores, the steps named here, and last the base class. Each test requires that nothing has been
// made yet, so the first maker wins. The setting lookup is attached only if the object made in
// this call is the one installed as the global data.
std::unique_ptr<SubsystemInterface> Win32GameEngine::createSubsystem(StartUpStep step)
{
    std::unique_ptr<SubsystemInterface> store = createDefinitionStore(step);
    if (!store)
        store = createProgressionStore(step);
    if (!store && step == StartUpStep::TeamFactory)
        store = std::make_unique<GameTeamFactory>();
    if (!store && step == StartUpStep::PlayerList)
        store = std::make_unique<GamePlayerList>();
    if (!store && step == StartUpStep::GameStateMap)
        store = std::make_unique<GameStateMap>();
    if (!store && step == StartUpStep::GameState)
        store = std::make_unique<GameState>();
    if (!store && step == StartUpStep::Recorder) {
        auto recorder = std::make_unique<ReplayRecorder>();
        // The build texts are set while the pointer still has its concrete type; after the move
        // only the subsystem interface is left.
        recorder->setBuildTexts(replayBuildTexts());
        store = std::move(recorder);
    }
    // Returning here skips the setting lookup below, which therefore concerns only what the makers
    // above produced.
    if (!store)
        return GameEngine::createSubsystem(step);
    // Settings apply at the end of each GameData block, so the lookup is set before any is read.
    if (step == StartUpStep::GlobalData && TheWritableGlobalData == store.get())
        TheWritableGlobalData->setSettingLookup(
            [this](std::string_view key) { return settingValue(std::string(key).c_str()); });
    return store;
}

// Chooses the language from the setting and the program's folder, and remembers it once the global
// data exists. The subsystems receive this method as a callback, so it can be asked many times and
// at different stages of start-up.
std::string Win32GameEngine::languageName()
{
    if (!m_language.empty())
        return m_language;
    const std::string language = chooseLanguageName(settingValue("General.Language"), Os::programFolder());
    // An answer given before the global data exists is not kept, so the choice is made again on
    // the next call. This also means that the log line appears once, with the final choice.
    if (TheWritableGlobalData == nullptr)
        return language;
    m_language = language;
    logFormat(LogCategory::Engine, LogLevel::Info, "language: %s", m_language.c_str());
    return m_language;
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createGameText()
{
    // The language is passed as a function, so it is determined when the text manager asks and not
    // at this moment.
    return std::make_unique<GameTextManager>([this] { return languageName(); });
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createLanguageFilter()
{
    return std::make_unique<LanguageFilter>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createGlobalLanguage()
{
    return std::make_unique<GlobalLanguage>(
        [this] { return languageName(); },
        [this](const std::string& path) {
            // A missing file is passed over here, unlike the files in readStepDefinitions, which
            // are all required.
            if (m_definitions.fileExists(path))
                m_definitions.loadFile(path, DefinitionLoadMode::Overwrite, nullptr);
        },
        [](const std::string& diskPath, std::string* failure) { return Os::registerFontFile(diskPath, failure); });
}

// Gives the queue its text lookup, its frame number and its reaction to failures. The callbacks
// read the globals each time they are called, so they cope with a logic or message stream that
// does not exist; without a logic the frame is 0.
void Win32GameEngine::connectLogicToClient(LogicToClient& queue)
{
    GameTextManager::installTextLookup(queue);
    // Requests carry the logic frame they were queued in.
    queue.setFrameSource([] { return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u; });
    // What the client refused to show ends the game rather than the program.
    queue.setFailureHandler([](const std::string&) {
        // The failure's text is not used. Outside a game no message is sent, since there is no
        // game to clear.
        if (TheMessageStream != nullptr && TheGameLogic != nullptr && TheGameLogic->isInGame())
            TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
    });
}

// Until the global data exists the switches live in the base class's target; afterwards the global
// data is the target. Ask again after start-up instead of keeping the pointer, or later changes
// are looked for in the wrong object.
CommandLineTarget* Win32GameEngine::commandLineTarget()
{
    if (TheWritableGlobalData != nullptr)
        return TheWritableGlobalData;
    return GameEngine::commandLineTarget();
}

void Win32GameEngine::storeGameDataChecksum()
{
    // The weather files are read by now: without a block the defaults apply.
    WeatherSetting::createDefaultsIfMissing();
    // The sum is taken as it stands at this call, so the call has to come after the start-up
    // definitions have been read.
    const uint32_t crc = m_definitionChecksum.crcValue();
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->setGameDataCRC(crc);
    logFormat(LogCategory::Engine, LogLevel::Info, "start-up definitions read, game data CRC %08X",
              static_cast<unsigned>(crc));
}

void Win32GameEngine::createMapCache()
{
    const CommandLineTarget* target = commandLineTarget();
    // Without a command line target the cache is made with the building switch off.
    m_mapCache = std::make_unique<MapCache>(target != nullptr && target->buildMapCache);
    m_mapCache->refresh();
}

// The base class resets first. The water and weather overrides and the client's definitions are
// not subsystems created in this class, so they are cleared by hand afterwards.
void Win32GameEngine::reset()
{
    GameEngine::reset();
    m_water.removeOverrides();
    WeatherSetting::removeOverrides();
    m_clientDefinitions.reset();
}

// Adds the reading and connecting that belongs to two of the start-up steps; the other steps need
// nothing here.
void Win32GameEngine::readStepDefinitions(StartUpStep step)
{
    // Every file here is required: a missing one stops start-up like any start-up definition file.
    constexpr DefinitionLoadMode mode = DefinitionLoadMode::Overwrite;
    switch (step) {
    // A client of another type, or a missing terrain logic, leaves the connection unmade without
    // an error.
    case StartUpStep::GameLogic:
        // The terrain logic's requests go to the device client's terrain visual.
        if (auto* client = dynamic_cast<Y3DGameClient*>(TheGameClient); client != nullptr && TheTerrainLogic != nullptr)
            TheTerrainLogic->setClient(client->terrainClient());
        break;
    case StartUpStep::GameClient: {
        // After the client's init read the group-number look, the mapped images and the 2D
        // animations: the command buttons and sets, then the command bar's schemes.
        for (const char* file : CommandButtonFiles)
            m_definitions.loadFile(file, mode, nullptr);
        m_definitions.loadFile(CommandSetFile, mode, nullptr);
        for (const char* file : ControlBarSchemeFiles)
            m_definitions.loadFile(file, mode, nullptr);
        // The buttons' images, once, from the mapped images the client read.
        m_clientDefinitions.commandButtons().resolveButtonImages([](const AsciiString& name) -> const Image* {
            // The cast is unchecked, so the installed collection has to be an ImageCollection.
            // Without a collection the button simply gets no image.
            return TheMappedImageCollection != nullptr
                       ? static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(name)
                       : nullptr;
        });
        // The personas exist only if createGameClient has run; it makes them empty, and they are
        // filled here.
        if (m_challengeValdors != nullptr)
            m_challengeValdors->loadChallengeModeIni();
        break;
    }
    default: break;
    }
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createParticleSystemManager()
{
    // A run with a real window draws its particles; a headless run keeps the manager that draws
    // nothing.
    if (m_mainWindow != nullptr && Y3DGameClient::hasRealVideoDriver())
        return std::make_unique<Y3DParticleSystemManager>(&m_definitions);
    return std::make_unique<HeadlessParticleSystemManager>(&m_definitions);
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createFXListStore()
{
    return std::make_unique<FXListStore>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createLocalFileSystem()
{
    return std::make_unique<LocalFileSystemSubsystem>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createArchiveFileSystem()
{
    return std::make_unique<ArchiveFileSystemSubsystem>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createFunctionLexicon()
{
    auto lexicon = std::make_unique<InstalledFunctionLexicon>();
    // The menu callbacks are registered before the lexicon is returned, so they are present when
    // its owner first uses it.
    registerMenuFunctions(*lexicon);
    logText(LogCategory::Engine, LogLevel::Info, "function lexicon made");
    return lexicon;
}

// The factory takes a span, which does not own its elements. The joined list is therefore static:
// it is put together on the first call and stays alive after this method returns.
std::unique_ptr<SubsystemInterface> Win32GameEngine::createModuleFactory()
{
    // The logic's kinds, then the client's, then the device layer's draws.
    static const std::vector<ModuleKindBuild> builds = [] {
        std::vector<ModuleKindBuild> all(logicModuleKindBuilds().begin(), logicModuleKindBuilds().end());
        all.insert(all.end(), clientModuleKindBuilds().begin(), clientModuleKindBuilds().end());
        all.insert(all.end(), drawModuleKindBuilds().begin(), drawModuleKindBuilds().end());
        return all;
    }();
    return std::make_unique<InstalledModuleFactory>(builds);
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createWeaponStore()
{
    return std::make_unique<WeaponStore>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createLocomotorStore()
{
    return std::make_unique<LocomotorStore>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createActionManager()
{
    return std::make_unique<ActionManager>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createBuildAssistant()
{
    return std::make_unique<GameBuildAssistant>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createSidesList()
{
    return std::make_unique<SidesList>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createCaveSystem()
{
    return std::make_unique<CaveSystem>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createCrateSystem()
{
    return std::make_unique<CrateSystem>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createVictoryConditions()
{
    return std::make_unique<VictoryConditions>();
}

namespace {

// Whether this run has the device display (a window and a real video driver): the radar draws with
// the renderer and fogged buildings keep their pictures only then.
bool runsDeviceDisplay()
{
    // Without a client the answer is false, so this may be asked only after createGameClient's
    // result is installed; earlier, the radar and the logic would silently get their plain
    // versions.
    const auto* client = dynamic_cast<const Y3DGameClient*>(TheGameClient);
    return client != nullptr && client->wantsDeviceDisplay();
}

// The logic of a run with a 3D scene: its ghost manager keeps the fogged buildings' pictures.
class DeviceDisplayGameLogic final : public GameLogic {
public:
    // This override is the only difference from GameLogic; createGameLogic chooses between the two
    // classes.
    std::unique_ptr<GhostObjectManager> createGhostObjectManager() override { return makeY3DGhostObjectManager(); }
};

} // namespace

std::unique_ptr<SubsystemInterface> Win32GameEngine::createRadar()
{
    std::unique_ptr<Radar> radar = runsDeviceDisplay() ? std::make_unique<Y3DRadar>() : std::make_unique<Radar>();
    logText(LogCategory::Engine, LogLevel::Info, "radar made");
    return radar;
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createMetaMap()
{
    return std::make_unique<MetaMap>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createObjectCreationListStore()
{
    return std::make_unique<ObjectCreationListStore>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createDamageFXStore()
{
    return std::make_unique<DamageFXStore>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createArmorStore()
{
    return std::make_unique<ArmorStore>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createThingFactory()
{
    return std::make_unique<Y3DThingFactory>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createMessageStream()
{
    // The command list is initialised and listed here, ahead of the message stream that the caller
    // receives. A single start-up step therefore yields two subsystems, and the list has to keep
    // this order.
    subsystemList()->initSubsystem(std::make_unique<CommandList>(), "TheCommandList", {}, nullptr);
    return std::make_unique<MessageStream>();
}

// Makes the video player first, then the client, and gathers the display's setup from the settings
// store, the command line and the window. It also makes two members that later steps need: the
// campaigns, which createGameLogic hands on, and the challenge personas, which readStepDefinitions
// fills.
std::unique_ptr<SubsystemInterface> Win32GameEngine::createGameClient()
{
    FFmpegVideoPlayerSetup videoSetup;
    videoSetup.definitions = &m_definitions;
    videoSetup.languageName = [this] { return languageName(); };
    subsystemList()->initSubsystem(std::make_unique<FFmpegVideoPlayer>(clock(), std::move(videoSetup)),
                                   "TheVideoPlayer", {}, nullptr);
    auto client = std::make_unique<Y3DGameClient>();
    Y3DDisplaySetup display;
    display.window = m_mainWindow;
    // A setting that is absent becomes an empty text, so the display receives a value in either
    // case.
    display.backEnd = settingValue("Display.RenderBackend").value_or(std::string());
    // The store is only looked up, not created, so it may be missing; the flag is then false.
    const SettingsStore* settings = SettingsStore::existing();
    display.backEndFromCommandLine = settings != nullptr && settings->isFromCommandLine("Display.RenderBackend");
    const std::vector<std::string>& words = processCommandLine();
    // This switch is searched for directly among the process's words, in any mixture of upper and
    // lower case.
    display.d3d9Asked = std::any_of(words.begin(), words.end(),
                                    [](const std::string& word) { return Os::equalsIgnoringAsciiCase(word, "-d3d9"); });
    // Lets the display write a back end into the settings. The store is looked up at the time of
    // the call, and nothing is written if it does not exist.
    display.setBackEndSetting = [](const std::string& backEnd) {
        if (SettingsStore* store = SettingsStore::existing())
            store->setValue("Display.RenderBackend", backEnd);
    };
    // The window is raised first so that the box belonging to it comes to the front. Without a
    // window the box has no parent.
    display.showInformation = [this](const std::string& title, const std::string& text) {
        SDL_Window* parent = m_mainWindow != nullptr ? m_mainWindow->sdlWindow() : nullptr;
        if (parent != nullptr)
            SDL_RaiseWindow(parent);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), parent);
    };
    display.runner = commandLineTarget() != nullptr && commandLineTarget()->runnerMode;
    display.vsync = settingValue("Display.VSync").value_or(std::string());
    display.antiAliasing = settingValue("Display.AntiAliasing").value_or(std::string());
    // The size of the fullscreen area is taken from the early scan of the command line, which is
    // run again here.
    const EarlySwitches early = preScanCommandLine(processCommandLine());
    display.fullscreenAreaWidth = early.fullscreenAreaWidth;
    display.fullscreenAreaHeight = early.fullscreenAreaHeight;
    // Stays -1 when there is no command line target.
    const int monitorIndex = commandLineTarget() != nullptr ? commandLineTarget()->monitorIndex : -1;
    // The monitor index is captured once, but the monitor setting is read at each call, so a
    // change made while the game runs counts the next time the window is placed.
    display.placeWindow = [this, monitorIndex](bool fullScreen) {
        if (m_mainWindow == nullptr)
            return;
        const std::optional<std::string> monitor = settingValue("Window.Monitor");
        placeWindowOnMonitor(m_mainWindow->sdlWindow(), monitorIndex, monitor ? monitor->c_str() : nullptr, fullScreen);
    };
    // The setup goes in before wantsDeviceDisplay is asked below, because the window it carries is
    // part of that question. The local object is moved from and must not be used afterwards.
    client->setDisplaySetup(std::move(display));
    // Models, and the bones the logic reads from them, load in every run: with texturing off where
    // no device display starts.
    if (m_assetServices == nullptr)
        m_assetServices = Y3DAssetServices::shared(client->wantsDeviceDisplay());
    // The client receives plain pointers to the definition reader, the keyboard system and the
    // input method source. They are members of this engine, so the client has to be deleted before
    // the engine's members go.
    client->setDefinitionLoader(&m_definitions);
    client->setLanguageName([this] { return languageName(); });
    client->setKeyboardSystem(&m_keyboardSystem);
    client->setInputMethodSource(&m_inputMethodSource);
    // The campaigns: made here until the game client makes them in its own start-up.
    m_campaigns = std::make_unique<CampaignManager>();
    // The campaign file is optional at this point: without it the manager stays as it was
    // constructed.
    if (TheFileSystem != nullptr && TheFileSystem->doesFileExist(CampaignManager::CampaignFile))
        m_campaigns->loadCampaignIni();
    // The challenge personas: made here, read once the client's init has read the mapped images
    // their portraits name.
    m_challengeValdors = std::make_unique<ChallengeValdors>();
    logText(LogCategory::Engine, LogLevel::Info, "game client made");
    return client;
}

void Win32GameEngine::clientPostLogicStep()
{
    if (TheGameClient != nullptr)
        TheGameClient->refreshIconState();
    // The first game's start is looked at after the logic's step, when the logic can have counted
    // a started game or noted a failure.
    checkFirstGameStart();
}

// Draws one additional picture without advancing the logic. It leaves before changing anything if
// the client or the display is missing, so no setting is left half made.
void Win32GameEngine::drawRenderOnlyFrame(float blend)
{
    if (TheGameClient == nullptr || TheDisplay == nullptr)
        return;
    // A frame between two logic states: the drawables blend between them while it draws.
    TheGameClient->setRenderBlend(blend);
    TheGameClient->setRenderOnlyMarkers(true, true);
    TheGameClient->setDrawKind(2);
    TheDisplay->draw();
    // The three settings are undone in reverse order. If one stayed, the next ordinary frame would
    // still draw as a frame between two logic states.
    TheGameClient->setDrawKind(0);
    TheGameClient->setRenderOnlyMarkers(false, false);
    TheGameClient->setRenderBlend(1.0f);
}

void Win32GameEngine::propagateMessages()
{
    if (TheMessageStream != nullptr)
        TheMessageStream->runTranslators();
}

// Opens the main menu if the switches ask for it and then, if a map was named, starts a game on it
// in one of two ways: a skirmish through startCommandLineSkirmish, or a single-player game through
// a message. Either way the pending flag tells checkFirstGameStart to watch the result.
void Win32GameEngine::startFirstGame()
{
    const CommandLineTarget* switches = commandLineTarget();
    if (switches != nullptr && opensOnMainMenu(*switches) && TheShell != nullptr) {
        TheShell->pushScreen(AsciiString(MainMenuLayoutFile));
        logText(LogCategory::Engine, LogLevel::Info, "shell: main menu");
    }
    // Without a map on the command line there is nothing to start, and the run stays at whatever
    // the shell shows.
    if (switches == nullptr || switches->startMapName.empty() || TheWritableGlobalData == nullptr ||
        TheMessageStream == nullptr)
        return;
    // The skirmish carries the map in its own setup, so it neither sets the pending map name nor
    // sends a message from here.
    if (switches->skirmishAIGiven) {
        startCommandLineSkirmish(*switches);
        m_firstGamePending = true;
        return;
    }
    // The message carries only the game mode, so the map's name has to be in place before the
    // message is handled.
    TheWritableGlobalData->pendingMapName = AsciiString(switches->startMapName.c_str());
    TheMessageStream->newMessage(MSG_NEW_GAME)->pushInteger(GAME_SINGLE_PLAYER);
    logFormat(LogCategory::Engine, LogLevel::Info, "-karte asks for a game on %s",
              printableText(switches->startMapName).c_str());
    m_firstGamePending = true;
}

// Waits for the first game of the command line and settles it once. A started game ends the wait,
// a failure text is reported, and with neither the flag stays set for the next step.
void Win32GameEngine::checkFirstGameStart()
{
    if (!m_firstGamePending || TheGameLogic == nullptr)
        return;
    // The count is tested before the failure text, so a game that has started is never reported as
    // failed.
    if (TheGameLogic->startedGameCount() > 0) {
        m_firstGamePending = false;
        return;
    }
    const std::string& failure = TheGameLogic->lastStartFailure();
    if (failure.empty())
        return;
    // Cleared before the report, so the same failure is not written again on the next step.
    m_firstGamePending = false;
    failFirstGameStart(failure);
}

// The error goes to the standard error stream in every run. Only a runner also sets the exit code
// and quits; an ordinary run stays open for its user.
void Win32GameEngine::failFirstGameStart(const std::string& reason)
{
    std::fprintf(stderr, "Error: -karte: game start abandoned: %s\n", reason.c_str());
    const CommandLineTarget* switches = commandLineTarget();
    if (switches != nullptr && switches->runnerMode) {
        // Nothing is left for the run to do.
        setProcessExitCode(StartFailedExitCode);
        setQuitting(true);
    }
}

ReplayControl* Win32GameEngine::replayControl()
{
    return theReplayRecorder();
}

// Joins folder, name and extension without adding a separator, so the folder's text has to end
// with one. Without a recorder the result is empty.
std::string Win32GameEngine::runningReplayPath()
{
    const ReplayRecorder* recorder = theReplayRecorder();
    if (recorder == nullptr)
        return {};
    return std::string(recorder->replayFolder().str()) + recorder->runningReplayName().str() +
           ReplayRecorder::replayExtension().str();
}

// Two sources can make the logic lag: a network game that is catching up, and a recorder that says
// it is behind a live game. Either one is enough.
bool Win32GameEngine::isLogicBehind()
{
    if (TheNetwork != nullptr && TheNetwork->isCatchingUp())
        return true;
    const ReplayRecorder* recorder = theReplayRecorder();
    return recorder != nullptr && recorder->isLiveBehind();
}

// In a network game the arrival of the frame's data alone decides, and the recorder is not asked.
// Otherwise the logic runs freely unless the recorder is waiting for a live game.
bool Win32GameEngine::mayStepLogic()
{
    if (TheNetwork != nullptr)
        return TheNetwork->isFrameDataReady();
    ReplayRecorder* recorder = theReplayRecorder();
    return recorder == nullptr || !recorder->isLiveWaiting();
}

// The lobby is serviced after the network and independently of it, so it is also served when no
// network object exists.
void Win32GameEngine::updateNetwork()
{
    if (TheNetwork != nullptr)
        TheNetwork->update();
    if (TheGameLobby != nullptr)
        TheGameLobby->serviceInGame();
}

void Win32GameEngine::catchUpLogic()
{
    // The network receives the logic step as a function and decides itself how often to run it, so
    // catching up takes the same step as ordinary play.
    if (TheNetwork != nullptr && TheNetwork->isCatchingUp())
        TheNetwork->catchUp([this] { runLogicStep(); });
}

bool Win32GameEngine::isMultiplayerSession()
{
    return TheRecorder != nullptr && TheRecorder->isMultiplayer();
}

// Mounts the archives with the active mods and then, if asked, writes the file index. The index
// comes second so that it describes the file system with this content mounted.
void Win32GameEngine::mountContent()
{
    // The cast relies on createArchiveFileSystem, which makes exactly this type for the step.
    auto* archives = static_cast<ArchiveFileSystemSubsystem*>(subsystem(StartUpStep::ArchiveFileSystem));
    if (archives == nullptr)
        return;
    const CommandLineTarget* switches = commandLineTarget();
    // "-mod" overrides "Mods.Active" for this run; its names are joined as the setting holds them.
    const std::string modsActive = switches != nullptr && !switches->modNames.empty()
                                       ? activeModsText(switches->modNames)
                                       : settingValue("Mods.Active").value_or("");
    archives->mountContent({modsActive, userDataFolderFromCommandLine(isExpansionBuild()), isExpansionBuild()});

    if (switches != nullptr && !switches->fileIndexOutput.empty()) {
        if (writeFileIndex(switches->fileIndexOutput))
            logFormat(LogCategory::IO, LogLevel::Info, "file index written to %s", switches->fileIndexOutput.c_str());
        else
            logFormat(LogCategory::IO, LogLevel::Error, "file index could not be written to %s",
                      switches->fileIndexOutput.c_str());
    }
}

void Win32GameEngine::startArchivePrefetch()
{
    auto* archives = static_cast<ArchiveFileSystemSubsystem*>(subsystem(StartUpStep::ArchiveFileSystem));
    if (archives == nullptr)
        return;
    // Prefetching is on unless the setting says "no" in any case of letters: a missing setting,
    // "yes" or "0" all leave it on, while "No" turns it off.
    const std::optional<std::string> setting = settingValue("System.PrefetchArchives");
    archives->startPrefetch(!setting || !Os::equalsIgnoringAsciiCase(*setting, "no"));
}

// Tells a setting that is absent from one that is present but empty: the first gives no value, the
// second an empty text. Callers build their defaults on this difference.
std::optional<std::string> Win32GameEngine::settingValue(const char* key)
{
    const SettingsStore& store = SettingsStore::instance();
    if (store.keyState(key) == 0)
        return std::nullopt;
    return store.getValue(key);
}

SettingOverrideSink Win32GameEngine::settingOverrideSink()
{
    return [](std::string_view key, std::string_view text) { setSettingFromCommandLine(key, text); };
}

// Tries to save, and explains a failure only where it is unexpected. A source that must not save
// is passed over in silence.
void Win32GameEngine::saveSettings()
{
    if (SettingsStore::save())
        return;
    // Refused in a test or automation run; otherwise a changed file could not be written.
    const SettingsStore* store = SettingsStore::existing();
    const SettingsSource* source = settingsSource();
    if (store == nullptr || (source != nullptr && source->mustNotSave()))
        return;
    // Only files that still hold unsaved changes are named, one log line for each.
    for (int file = 0; file < SETTINGS_FILE_COUNT; ++file)
        if (store->isDirty(file))
            logFormat(LogCategory::IO, LogLevel::Error, "settings could not be saved: %s%s stays unchanged",
                      store->userDataFolder().c_str(), SettingsStore::FileNames[file]);
}

// Prepares a newly created mouse if there is one and then handles the waiting window messages. The
// mouse comes first, so messages handled in this same call already reach it in its finished state.
void Win32GameEngine::pumpWindowMessages()
{
    // A new mouse of a run with a window gets the window's cursors and the scroll lock's return of
    // the cursor to its anchor.
    if (TheWin32Mouse != m_warpedMouse) {
        // Remembering the pointer makes the set-up run once for each new mouse object and not at
        // every pump. A mouse that has gone is remembered as null.
        m_warpedMouse = TheWin32Mouse;
        if (m_warpedMouse != nullptr && m_window != nullptr) {
            // The window is captured by value, so the callback does not depend on this engine
            // object.
            m_warpedMouse->setCursorWarp(
                [window = m_window](int32_t x, int32_t y) { SDL_WarpMouseInWindow(window, x, y); });
            // A missing setting leaves 0, and so does a text without a leading number, since atoi
            // answers 0 for it.
            int32_t scale = 0;
            if (const std::optional<std::string> text = settingValue("Controls.CursorScale"))
                scale = std::atoi(text->c_str());
            // If SDL cannot tell the display's density, 96 is used. The assignment is repeated on
            // failure so that nothing the failed call may have written is kept.
            float dpi = 96.0f;
            if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(m_window), &dpi, nullptr, nullptr) != 0)
                dpi = 96.0f;
            // The density is cut to a whole number, so 143.9 is passed as 143.
            m_warpedMouse->loadCursors(&Os::systemDisplayServices(), scale, static_cast<int32_t>(dpi));
        }
        if (m_warpedMouse != nullptr)
            m_warpedMouse->setHideCursorWhileDragging([this] {
                // The setting is read each time the mouse asks, so a change applies without a new
                // mouse. Only "no", in any case of letters, keeps the cursor visible; a missing
                // setting hides it.
                const std::optional<std::string> hide = settingValue("Controls.HideCursorWhileDragging");
                return !hide || AsciiString(hide->c_str()).compareNoCase("no") != 0;
            });
    }
    m_pump.pumpPending();
}

// Passes each message to the part that uses it: typed characters to the keyboard queue, then the
// input-method manager's own messages, then the rest by kind. A message the manager has taken does
// not reach the switch. The result is 0 for messages handled or ignored here, except for the
// cursor message.
int64_t Win32GameEngine::mainWindowProc(const Os::WindowMessage& message)
{
    // A typed character waits in the keyboard's queue behind the keys pressed before it, so that a
    // text entry sees keys and characters in the order of the user's fingers (the window translator
    // hands it to the input method in its turn).
    if (message.message == Os::WM_CHAR && TheWin32Keyboard != nullptr) {
        // This comes before the input-method manager and returns, so that manager does not see the
        // character here. Only without a keyboard object does the character go on to it.
        TheWin32Keyboard->onCharacterMessage(message);
        return 0;
    }
    // The input-method manager takes its messages here first once it exists; the mouse and the
    // audio manager's focus follow.
    if (TheIMEManager != nullptr && TheIMEManager->serviceMessage(message))
        return TheIMEManager->messageResult();
    switch (message.message) {
    case Os::WM_ACTIVATEAPP:
        // A wParam other than zero means that the program is becoming active. The flag is set
        // before audio and mouse are told, since both branches below depend on it.
        m_active = message.wParam != 0;
        if (TheAudio != nullptr) {
            if (m_active)
                TheAudio->regainFocus();
            else
                TheAudio->loseFocus();
        }
        if (m_active && TheMouse != nullptr) {
            // The current cursor is set anew on return to the program, and the mouse is fitted to
            // the display again.
            TheMouse->setCursor(TheMouse->getCursor());
            TheMouse->fitToDisplay();
        }
        return 0;
    case Os::WM_SETCURSOR:
        if (TheMouse != nullptr)
            TheMouse->setCursor(TheMouse->getCursor());
        // In Win32 a result other than zero says that the cursor has been set and that no default
        // cursor should replace it.
        return 1;
    // Closing only asks the engine to quit. The window is not destroyed here, so the run can still
    // finish its work, such as a skirmish's outcome line.
    case Os::WM_CLOSE: setQuitting(true); return 0;
    case Os::WM_SETFOCUS:
    case Os::WM_KILLFOCUS:
        // Keys held across a focus change are let go, so the translators see every release.
        if (TheKeyboard != nullptr)
            TheKeyboard->clearKeyState();
        if (TheWin32Keyboard != nullptr)
            TheWin32Keyboard->releaseAllKeys();
        // Both focus messages share this branch; the comparison gives true for gaining the focus
        // and false for losing it.
        if (TheWin32Mouse != nullptr)
            TheWin32Mouse->setFocus(message.message == Os::WM_SETFOCUS);
        return 0;
    case Os::WM_INPUTLANGCHANGE:
        // The characters that keys produce depend on the input language, so the table is filled
        // again after a change.
        if (TheKeyboard != nullptr)
            TheKeyboard->fillCharacterTable();
        return 0;
    case Os::WM_KEYDOWN:
    case Os::WM_KEYUP:
    // Win32 sends keys pressed together with Alt, and F10, as system key messages. Without these
    // two cases the keyboard would miss them.
    case Os::WM_SYSKEYDOWN:
    case Os::WM_SYSKEYUP:
        if (TheWin32Keyboard != nullptr)
            TheWin32Keyboard->onKeyMessage(message);
        return 0;
    case Os::WM_MOUSEMOVE:
        // Moves outside the client area are not the game's.
        if (m_window != nullptr) {
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(m_window, &width, &height);
            // The words are read as signed numbers: 0xFFFF is -1, a point just left of the window,
            // and not 65535.
            const int x = Os::lowWordSigned(message.lParam);
            const int y = Os::highWordSigned(message.lParam);
            // The size itself lies outside: in a window 800 wide, x may be 0 to 799. Without a
            // window this test is left out and the move is passed on.
            if (x < 0 || y < 0 || x >= width || y >= height)
                return 0;
        }
        if (TheWin32Mouse != nullptr)
            TheWin32Mouse->onMouseMessage(message);
        return 0;
    case Os::WM_LBUTTONDOWN:
    case Os::WM_LBUTTONUP:
    // Win32 sends a double-click message in place of the second press, so it has to be passed on
    // like a press or that press would be lost.
    case Os::WM_LBUTTONDBLCLK:
    case Os::WM_RBUTTONDOWN:
    case Os::WM_RBUTTONUP:
    case Os::WM_RBUTTONDBLCLK:
    case Os::WM_MBUTTONDOWN:
    case Os::WM_MBUTTONUP:
    case Os::WM_MBUTTONDBLCLK:
        if (TheWin32Mouse != nullptr)
            TheWin32Mouse->onMouseMessage(message);
        return 0;
    case Os::WM_MOUSEWHEEL:
    case Os::WM_MOUSEHWHEEL:
        if (TheWin32Mouse != nullptr) {
            // The wheel's point is on the screen; the mouse takes client coordinates.
            Os::WindowMessage client = message;
            int left = 0;
            int top = 0;
            // Without a window the origin stays at 0, 0 and the point is passed on unchanged.
            if (m_window != nullptr)
                SDL_GetWindowPosition(m_window, &left, &top);
            int width = 0;
            int height = 0;
            if (m_window != nullptr)
                SDL_GetWindowSize(m_window, &width, &height);
            // With the window at 100, 50 a wheel turned at the screen point 300, 250 becomes the
            // client point 200, 200.
            const int x = Os::lowWordSigned(message.lParam) - left;
            const int y = Os::highWordSigned(message.lParam) - top;
            // A wheel turned outside the window is not the game's.
            if (m_window != nullptr && (x < 0 || y < 0 || x >= width || y >= height))
                return 0;
            // Only the position is replaced in the copy; the turn of the wheel in wParam stays as
            // it came.
            client.lParam = Os::makeLParam(x, y);
            TheWin32Mouse->onMouseMessage(client);
        }
        return 0;
    default: return 0;
    }
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createAI()
{
    return std::make_unique<AI>();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createGameLogic()
{
    std::unique_ptr<GameLogic> logic =
        runsDeviceDisplay() ? std::make_unique<DeviceDisplayGameLogic>() : std::make_unique<GameLogic>();
    // The logic gets a plain pointer to the campaigns, which the engine keeps owning.
    // createGameClient has to have run before this, or the pointer is null.
    logic->setCampaignSnapshot(m_campaigns.get());
    return logic;
}

// Gives three lines in a fixed order: phases, modules, peak. Without a logic, or when it has no
// report to give, the list is empty, not three empty lines.
std::vector<std::string> Win32GameEngine::logicTimingReportLines()
{
    std::string phases;
    std::string modules;
    std::string peak;
    if (TheGameLogic == nullptr || !TheGameLogic->formatLogicTimingReport(phases, modules, peak))
        return {};
    return {phases, modules, peak};
}

std::vector<std::string> Win32GameEngine::pathfinderStatisticsLines()
{
    // Both the AI and its pathfinder may be missing; either case gives an empty list.
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    return pathfinder != nullptr ? pathfinder->statisticsLines() : std::vector<std::string>{};
}

void Win32GameEngine::finishPlayStatistics()
{
    if (TheStatsCollector != nullptr)
        TheStatsCollector->writeFinalReport();
}

void Win32GameEngine::deleteLogicTimingReport()
{
    if (TheGameLogic != nullptr)
        TheGameLogic->deleteLogicTimingReport();
}

std::unique_ptr<SubsystemInterface> Win32GameEngine::createAudioManager()
{
    AudioManagerSetup setup;
    setup.definitions = &m_definitions;
    setup.languageName = [this] { return languageName(); };
    const CommandLineTarget* target = commandLineTarget();
    setup.audioLog = target != nullptr && target->audioLog;
    // The setup is moved into the device and must not be read after this line.
    std::unique_ptr<AudioManager> manager = createAudioDevice(std::move(setup));
    // The script clocks read lengths in every run, with or without a device or sound.
    TheMediaLengthLookup = &m_mediaLengths;
    return manager;
}

std::unique_ptr<AudioManager> Win32GameEngine::createAudioDevice(AudioManagerSetup setup)
{
    return std::make_unique<XAudio2AudioManager>(std::move(setup));
}

void Win32GameEngine::checkMusicPresent()
{
    if (TheAudio != nullptr)
        TheAudio->isMusicPresent(); // the answer is not used
}

void Win32GameEngine::applyAudioCategories()
{
    const CommandLineTarget* target = commandLineTarget();
    if (TheAudio == nullptr || target == nullptr)
        return;
    // The general audio switch overrides the single ones: with audio off, music stays off even if
    // its own switch is on. Each of the four categories is set explicitly, on or off.
    TheAudio->setCategoryOn(target->audioOn && target->musicOn, AUDIO_CATEGORY_MUSIC);
    TheAudio->setCategoryOn(target->audioOn && target->soundsOn, AUDIO_CATEGORY_SOUND);
    TheAudio->setCategoryOn(target->audioOn && target->sounds3DOn, AUDIO_CATEGORY_SOUND_3D);
    TheAudio->setCategoryOn(target->audioOn && target->speechOn, AUDIO_CATEGORY_SPEECH);
}
