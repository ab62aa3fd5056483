#pragma once
// The platform engine: the factory operations of the platform's subsystems, the definition reader
// with the definition stores and their shared checksum, the content mounting and archive prefetch
// of the file system, and the main window's message handling. Window messages come from SDL through the message pump as Win32-numbered
// messages (Platform/Os/WindowMessages.h) and go to mainWindowProc.

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/DefinitionFileLoader.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/GameClient/ClientDefinitionStores.h"
#include "GameEngine/GameClient/IMEManager.h"
#include "GameEngine/Settings/XferCRC.h"
#include "GameEngineDevice/XAudio2Device/FileMediaLengths.h"
#include "Main/EngineLobbyMatchStart.h"
#include "Main/EngineStartServices.h"
#include "Platform/Os/KeyboardSystem.h"
#include "Platform/Os/MessagePump.h"

#include <chrono>

struct SDL_Window;
class Win32Mouse;
class Y3DAssetServices;
namespace Os {
class Window;
}

class Win32GameEngine : public GameEngine {
public:
    // `window` may be null (no window could be made): the engine then runs headless.
    explicit Win32GameEngine(SDL_Window* window);
    // Shuts down, then destroys the settings store.
    ~Win32GameEngine() override;

    // The main window the device display starts on (not owned; null: none). Set before init.
    void setMainWindow(Os::Window* window) { m_mainWindow = window; }

    void pumpWindowMessages() override;
    // The subsystems' reset (the global data drops its overrides there), and with it the water
    // settings' overrides and what a map's definitions changed in the client's stores.
    void reset() override;
    bool isAppActive() override { return m_active; }

    // The main window's procedure; its answer is the message result.
    int64_t mainWindowProc(const Os::WindowMessage& message);

    // The time of the message being dispatched (32-bit ms); 0 outside dispatching.
    uint32_t messageTime() const { return m_pump.messageTime(); }

    // The water looks and transparency of the definitions (the terrain renderer reads them).
    const WaterSettings& waterSettings() const { return m_water; }
    // The definition records kept for the game client until its subsystems take them over
    // (command buttons and sets, command bar schemes, lobby chat colours).
    ClientDefinitionStores& clientDefinitions() { return m_clientDefinitions; }

    // The game-start services this engine installs (a headless match sets its skirmish setup there).
    EngineStartServices& startServices() { return m_startServices; }

    // Queues a message as if the window had received it (tests and the window system's own posts).
    void postWindowMessage(const Os::WindowMessage& message) { m_pump.post(message); }

protected:
    // The definition stores of this engine (global data, multiplayer settings, terrain types,
    // roads, sciences, ranks, special powers), then the platform factories below. A new global
    // data takes its settings from settingValue before its files are read.
    std::unique_ptr<SubsystemInterface> createSubsystem(StartUpStep step) override;
    DefinitionLoader* definitionLoader() override { return &m_definitions; }
    // The files of the stores this engine keeps for subsystems that do not exist yet, at the steps
    // whose subsystems read them: at the game client's step, after the client's own files, the
    // command buttons and sets and the command bar schemes. None of them goes into the game data
    // checksum.
    void readStepDefinitions(StartUpStep step) override;
    // The one checksum every start-up definition line goes through.
    Xfer* definitionChecksum() override { return &m_definitionChecksum; }
    // The global data once it exists, else the engine's own record.
    CommandLineTarget* commandLineTarget() override;
    // The checksum of the start-up definitions becomes the global data's game data CRC.
    void storeGameDataChecksum() override;
    // TheMapCache, refreshed once (in build mode the scan of "Maps" writes "Maps\MapCache.ini").
    void createMapCache() override;
    // The particle system manager (TheParticleSystemManager, drawing nothing until the device layer's
    // exists); its init reads "Data\INI\ParticleSystem.ini" through this engine's definition reader.
    std::unique_ptr<SubsystemInterface> createParticleSystemManager() override;
    std::unique_ptr<SubsystemInterface> createFXListStore() override;
    // The local file system (with the facade TheFileSystem) over the working folder.
    std::unique_ptr<SubsystemInterface> createLocalFileSystem() override;
    // The archive file system; its init mounts the *.big archives of the working folder.
    std::unique_ptr<SubsystemInterface> createArchiveFileSystem() override;
    // The module registry (Y3DModuleFactory), installed as TheModuleFactory while it exists.
    std::unique_ptr<SubsystemInterface> createModuleFactory() override;
    // The object-type store (Y3DThingFactory): it reads the Object and ObjectReskin blocks of its
    // step's files and fills TheThingFactory while it exists.
    std::unique_ptr<SubsystemInterface> createWeaponStore() override;
    std::unique_ptr<SubsystemInterface> createLocomotorStore() override;
    std::unique_ptr<SubsystemInterface> createActionManager() override;
    std::unique_ptr<SubsystemInterface> createBuildAssistant() override;
    std::unique_ptr<SubsystemInterface> createSidesList() override;
    std::unique_ptr<SubsystemInterface> createCaveSystem() override;
    std::unique_ptr<SubsystemInterface> createCrateSystem() override;
    std::unique_ptr<SubsystemInterface> createVictoryConditions() override;
    // The radar model (TheRadar), in every run; the device layer's drawing derives from it.
    std::unique_ptr<SubsystemInterface> createRadar() override;
    std::unique_ptr<SubsystemInterface> createMetaMap() override;
    std::unique_ptr<SubsystemInterface> createObjectCreationListStore() override;
    std::unique_ptr<SubsystemInterface> createDamageFXStore() override;
    std::unique_ptr<SubsystemInterface> createArmorStore() override;
    std::unique_ptr<SubsystemInterface> createThingFactory() override;
    // The command list (TheCommandList, its own entry "TheCommandList" in the subsystem list, so it
    // is reset and deleted after the stream) and the message stream (TheMessageStream).
    std::unique_ptr<SubsystemInterface> createMessageStream() override;
    // Runs the stream's translators; what survives moves to the command list.
    void propagateMessages() override;
    // -karte: the map's game (game mode 0, no setup) starts with the first logic frames.
    void startFirstGame() override;
    // After the -karte start: an abandoned start is reported on standard error and, in a runner
    // run, ends the run with StartFailedExitCode.
    void checkFirstGameStart();
    // The -karte start could not be made: the reason on standard error; a runner run ends with
    // StartFailedExitCode.
    void failFirstGameStart(const std::string& reason);
    // -karte with -skirmishAI n: a skirmish of n computer opponents (SkirmishRunner.cpp). A map the
    // game folders lack starts nothing (failFirstGameStart): no replay is begun, no outcome written.
    // More computers than the map has start positions (or fewer than 2) are said on standard error.
    void startCommandLineSkirmish(const CommandLineTarget& switches);
    // With -aiStats the victory line once per run; in a runner run of a command-line skirmish the
    // outcome line at its end (victory or -quitAfter), after the logic stopped; in a runner's
    // playback the progress lines.
    void endOfRunStep() override;
    // "SKIRMISH frames %u crc %08X winner %s" to the engine log and standard output, then the
    // replay's path ("REPLAY <path>") and the speed against real time ("SPEED ...").
    void writeSkirmishOutcome();
    // In a runner run of a command-line skirmish, every 1,800 frames: "PROGRESS frame <n>" and per
    // player "| <slot>/<faction> units <n> structures <n> money <n>" on standard output.
    void writeSkirmishProgress();
    // The progress line once on each logic frame that is a multiple of `frames` (runner skirmishes
    // and playbacks).
    void writeProgressEvery(uint32_t frames);
    // In a runner run of a command-line skirmish, once the players stand: a computer slot whose
    // faction found no skirmish side on the map (its player plays as a human) ends the run with
    // StartFailedExitCode and the reason on standard error. True when it did.
    bool refuseSkirmishWithoutComputerSides();
    // The replay recorder (TheRecorder) and what the main loop asks of it: the automation's playback,
    // the running replay's path, a live playback behind its writer (logic frames without the timer)
    // or waiting for it (no logic step without a network), and whether the game is multiplayer.
    ReplayControl* replayControl() override;
    std::string runningReplayPath() override;
    bool isLogicBehind() override;
    // In a network game the logic steps only on a frame the network released.
    bool mayStepLogic() override;
    // The network update of a network game (TheNetwork), before the logic step.
    void updateNetwork() override;
    void catchUpLogic() override;
    bool isMultiplayerSession() override;
    // The game client (TheGameClient); it makes and owns the display (headless in every run until a
    // device display exists) and reads its own files (group-number look, mapped images, 2D
    // animations) through this engine's definition reader. Until the client makes it, the video
    // player (TheVideoPlayer, reading the movie lists in its init) is made here, as a subsystem of
    // its own just before the client.
    std::unique_ptr<SubsystemInterface> createGameClient() override;
    // The device's function lexicon (Y3DFunctionLexicon), installed as TheFunctionLexicon.
    std::unique_ptr<SubsystemInterface> createFunctionLexicon() override;
    // The client's post-logic step: the icon state copied from the objects.
    void clientPostLogicStep() override;
    // Draws the display with the client's blend and render-only markers set, then restores them.
    void drawRenderOnlyFrame(float blend) override;
    // The unit AI subsystem (TheAI) with the pathfinder; it reads the AIData files.
    std::unique_ptr<SubsystemInterface> createAI() override;
    // The game logic; every engine update steps it.
    std::unique_ptr<SubsystemInterface> createGameLogic() override;
    // The game logic's three timing lines (none without its record) and the record's release.
    std::vector<std::string> logicTimingReportLines() override;
    std::vector<std::string> pathfinderStatisticsLines() override;
    void deleteLogicTimingReport() override;
    void finishPlayStatistics() override;
    // Mounts the active mods ("Mods.Active", which "-mod" overrides) and, when "-dateiIndexAusgeben"
    // names a file, writes the file index there.
    void mountContent() override;
    // Starts reading the archives ahead unless "System.PrefetchArchives" is "no".
    void startArchivePrefetch() override;
    // The settings store's value of a key; none while the key has no value at all. The first call
    // (from the global data's step) creates the store.
    std::optional<std::string> settingValue(const char* key) override;
    // Switch overrides go to the settings store (kept until it exists).
    SettingOverrideSink settingOverrideSink() override;
    // Writes the changed settings files.
    void saveSettings() override;
    // The language: "General.Language" when the program folder has data for it, else the archives'
    // language, else "english"; fixed (and logged) from the first call once the global data exists.
    std::string languageName() override;
    // The string table in the chosen language, and the language filter until the game client makes
    // it.
    std::unique_ptr<SubsystemInterface> createGameText() override;
    std::unique_ptr<SubsystemInterface> createLanguageFilter() override;
    // The language settings from "Data\<language>\Language.ini" when it exists.
    std::unique_ptr<SubsystemInterface> createGlobalLanguage() override;
    // Label texts of the queue's messages come from the string table.
    void connectLogicToClient(LogicToClient& queue) override;
    // The audio device's manager (TheAudio) with this engine's definition reader, language and
    // -audioLog.
    std::unique_ptr<SubsystemInterface> createAudioManager() override;
    // The audio device: XAudio2AudioManager (silent when there is no sound output).
    virtual std::unique_ptr<AudioManager> createAudioDevice(AudioManagerSetup setup);
    // The audio manager admits and plays the logic's sounds.
    LogicAudioTarget* logicAudioTarget() override { return TheAudio; }
    void checkMusicPresent() override;
    // Music, sound, 3D sound and speech from the global data's switches (each needs AudioOn).
    void applyAudioCategories() override;

private:
    INIDefinitionLoader m_definitions; // installs the definition block table
    XferCRC m_definitionChecksum;
    WaterSettings m_water; // reader of the WaterSet and WaterTransparency blocks
    // Readers of the client's blocks: created before any definition file is read, they outlive every
    // load including a map's own definitions.
    ClientDefinitionStores m_clientDefinitions;
    Os::MessagePump m_pump;
    // The pump's input method as the input-method manager reads it.
    class PumpInputMethodSource final : public IMEManagerTextSource {
    public:
        explicit PumpInputMethodSource(Os::InputMethod& method) : m_method(method) {}
        std::u16string compositionText() override { return m_method.compositionText(); }
        std::u16string resultText() override { return m_method.resultText(); }

    private:
        Os::InputMethod& m_method;
    };
    PumpInputMethodSource m_inputMethodSource{m_pump.inputMethod()};
    Os::SdlKeyboardSystem m_keyboardSystem{&m_pump}; // the keyboard's key states and waiting messages
    SDL_Window* m_window = nullptr;                  // null in a run without a window
    Os::Window* m_mainWindow = nullptr;              // the device display's window; null: headless
    // The file factory, asset manager and bone source of every run (made with the game client).
    std::shared_ptr<Y3DAssetServices> m_assetServices;
    Win32Mouse* m_warpedMouse = nullptr; // the mouse given the cursor warp of the window
    EngineStartServices m_startServices; // installed in TheGameStartServices while the engine exists
    EngineLobbyMatchStart m_lobbyMatchStart{m_startServices}; // the lobby's match start while the engine exists
    FileMediaLengths m_mediaLengths; // installed in TheMediaLengthLookup once the audio manager is made
    std::string m_language;          // empty until fixed
    bool m_active = true;
    bool m_firstGamePending = false; // the -karte start has neither read its map nor been abandoned
    std::unique_ptr<SkirmishGameInfo> m_commandLineSkirmish; // the setup of the -skirmishAI start
    bool m_victoryLineWritten = false;
    bool m_computerSidesChecked = false;
    bool m_outcomeWritten = false;
    uint32_t m_progressFrame = 0;                            // the frame of the last progress line
    std::chrono::steady_clock::time_point m_skirmishStarted; // when the command-line skirmish began
    std::unique_ptr<CampaignManager> m_campaigns;            // TheCampaignManager, made at the game client step
    std::unique_ptr<ChallengeValdors> m_challengeValdors;    // TheChallengeValdors, made with the campaigns
    std::unique_ptr<MapCache> m_mapCache;                    // TheMapCache while it exists
};
