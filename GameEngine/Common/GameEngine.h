#pragma once
// The engine object: owns the subsystem list and the engine services, starts the subsystems in the
// fixed start-up order, runs the main loop and shuts everything down.
//
// A subsystem whose code does not exist yet is not created: its step finds no maker, its slot in
// the singleton record stays null and every use of it in the update is skipped. The platform
// engine (Win32GameEngine) implements the factory operations; tests derive to install recording
// subsystems.
//
// Main thread only. Clocks come from the engine clock (FrameClock.h) and never reach the simulation.

#include "GameEngine/Common/Automation.h"
#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/FramePacer.h"
#include "GameEngine/Common/StartUpOrder.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/HardwareHint.h"
#include "GameEngine/Common/TestAids.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CommandLineRecord;
class CommandLineTarget;
class GameLODManager;
class JobSystem;
class LogicAudioQueue;
class LogicAudioTarget;
class LogicToClient;
class LogicToClientTarget;
class NameKeyGenerator;
class SimulationThread;
class TimingReport;
class Watchdog;
class Xfer;

class GameEngine {
public:
    static constexpr int InitialFramesPerSecond = 45;

    // `clock` paces the main loop (the engine clock when null); it must outlive the engine.
    explicit GameEngine(Os::Clock* clock = nullptr);
    virtual ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // Creates the subsystems in start-up order. Errors are reported as a fatal error through
    // reportFatalError ("Uncaught Exception during initialization." when they carry no text).
    void init();
    // The main loop: runs until a quit request.
    void execute();
    // One engine update (radar, audio, game client, messages, network, logic step, logic-audio
    // queue, logic-to-client queue, client post-logic step, automation). Errors are reported as a
    // fatal error ("Uncaught Exception in GameEngine::update" when they carry no text).
    void update();
    // Returns the subsystems in reverse creation order to their empty state.
    virtual void reset();
    // End-of-run duties: the engine services stop, the running replay is copied into the
    // -recordReplay folder, the settings are saved and the subsystems are deleted in reverse creation
    // order. Idempotent.
    // Every owner calls it while the whole engine still exists (the most derived destructor at the
    // latest): it calls virtual hooks, and the subsystems may read through members of the derived
    // engine. The base destructor only stops what is left, without any virtual call.
    void shutdown();

    // True ends the main loop after the running pass; false clears a pending request.
    void setQuitting(bool quitting) { m_quitting = quitting; }
    bool isQuitting() const { return m_quitting; }
    // Sets the relaunch flag and asks to quit; the entry function starts the program again.
    void requestProgramRestart();
    bool isRelaunchRequested() const { return m_relaunch; }

    // The logic rate in frames per second (45 from init).
    void setFramesPerSecondLimit(int framesPerSecond);
    int getFramesPerSecondLimit() const { return m_framesPerSecondLimit; }

    // The recorder's multiplayer answer; false while there is no recorder.
    virtual bool isMultiplayerSession() { return false; }

    // Peeks, translates and dispatches every pending window message (load screens call it while the
    // main loop does not run).
    virtual void pumpWindowMessages() {}
    virtual bool isAppActive() { return true; }

    // The subsystem of a start-up step; null when it was not created.
    SubsystemInterface* subsystem(StartUpStep step) const { return m_steps[static_cast<int>(step)]; }
    SubsystemList* subsystemList() const { return m_subsystems.get(); }
    FramePacer& framePacer() { return m_pacer; }
    uint32_t engineFrames() const { return m_engineFrames; }
    uint32_t logicFrames() const { return m_logicFrames; }
    bool hardwareHintPending(int& cores, int& threads) const { return m_hardwareHint.pending(cores, threads); }
    void clearHardwareHint() { m_hardwareHint.clear(); }
    TestAids& testAids() { return m_testAids; }
    // The timing report of -crcLog runs; null before the command line is read. The display records
    // its drawn frames here.
    TimingReport* timingReport() { return m_timingReport.get(); }

protected:
    // --- Factory operations of the platform engine (null: the subsystem does not exist yet). ---
    virtual std::unique_ptr<SubsystemInterface> createLocalFileSystem() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createArchiveFileSystem() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createAudioManager() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createFunctionLexicon() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createModuleFactory() { return nullptr; }
    // The message stream; its maker also creates the command list.
    virtual std::unique_ptr<SubsystemInterface> createMessageStream() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createParticleSystemManager() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createFXListStore() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createWeaponStore() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createLocomotorStore() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createObjectCreationListStore() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createDamageFXStore() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createArmorStore() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createThingFactory() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createGameClient() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createAI() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createGameLogic() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createActionManager() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createBuildAssistant() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createSidesList() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createCaveSystem() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createCrateSystem() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createVictoryConditions() { return nullptr; }
    virtual std::unique_ptr<SubsystemInterface> createRadar() { return nullptr; }
    // The key bindings (TheMetaMap).
    virtual std::unique_ptr<SubsystemInterface> createMetaMap() { return nullptr; }
    // The string table (TheGameText) at its step.
    virtual std::unique_ptr<SubsystemInterface> createGameText() { return nullptr; }
    // The language settings (TheGlobalLanguageData) at their step.
    virtual std::unique_ptr<SubsystemInterface> createGlobalLanguage() { return nullptr; }
    // The language filter: made right after the string table until the game client makes it.
    virtual std::unique_ptr<SubsystemInterface> createLanguageFilter() { return nullptr; }
    // The maker of a start-up step: the platform factories above for theirs; null for the others.
    virtual std::unique_ptr<SubsystemInterface> createSubsystem(StartUpStep step);

    // --- Services of subsystems that plug in later; each does nothing while they do not exist. ---
    virtual DefinitionLoader* definitionLoader() { return nullptr; }
    // Reads the definition files that belong at a step's place in the start-up order for stores
    // the platform engine keeps while the subsystem that normally reads them does not exist. Called
    // right after the step's subsystem started (or was found missing), before the step's hooks.
    virtual void readStepDefinitions(StartUpStep /*step*/) {}
    virtual Xfer* definitionChecksum() { return nullptr; }
    // Where the switches go: the global data once it exists; until then the engine's own record
    // of the switch values (created right after the global data's step).
    virtual CommandLineTarget* commandLineTarget();
    virtual SettingOverrideSink settingOverrideSink();
    virtual std::optional<std::string> settingValue(const char* /*key*/) { return std::nullopt; }
    virtual std::string languageName() { return "English"; }
    virtual void mountContent() {}
    virtual void startArchivePrefetch() {}
    virtual void checkMusicPresent() {}
    virtual LogicAudioTarget* logicAudioTarget() { return nullptr; }
    virtual LogicToClientTarget* logicToClientTarget() { return nullptr; }
    // Right after the logic-to-client queue exists (the label texts of its messages).
    virtual void connectLogicToClient(LogicToClient& /*queue*/) {}
    virtual void storeGameDataChecksum() {}
    virtual void createMapCache() {}
    virtual void applyAudioCategories() {}
    // After start-up: the game the command line asks for, if any.
    virtual void startFirstGame() {}
    virtual ReplayControl* replayControl() { return nullptr; }
    virtual std::string runningReplayPath() { return {}; }
    // End-of-run statistics of the game logic: the three logic timing lines (none while the logic
    // keeps no timing record), then the record's release; the pathfinder statistics lines.
    virtual std::vector<std::string> logicTimingReportLines() { return {}; }
    virtual void deleteLogicTimingReport() {}
    virtual std::vector<std::string> pathfinderStatisticsLines() { return {}; }
    // At shutdown, before the subsystems go: a game still running closes its play-statistics file
    // (its closing row and key), as a game that ends does.
    virtual void finishPlayStatistics() {}
    // At shutdown, before the subsystems go (the global data still answers): writes the changed
    // settings files.
    virtual void saveSettings() {}

    // --- Engine update steps without a subsystem of the start-up order. ---
    virtual void propagateMessages() {}
    virtual void updateNetwork() {}
    virtual void clientPostLogicStep() {}
    // The end of every engine update, after the automation step: the end-of-run handling of a game
    // (its victory line and outcome line).
    virtual void endOfRunStep() {}
    // From now on as with -fixedTimeStep: one logic step per pass, no waiting, and engine time that
    // advances by one logic period per update (a headless run that computes as fast as it can).
    void enableFixedTimeStep();
    // After the update's logic step: further steps back to back while a returning machine's stream
    // is far ahead (runLogicStep each), for at most one slice of time.
    virtual void catchUpLogic() {}
    // Replay and network gating of the logic step.
    virtual bool mayStepLogic() { return true; }
    virtual bool isLogicBehind() { return false; }
    // A render-only frame between logic steps, `blend` = elapsed fraction of the logic frame.
    virtual void drawRenderOnlyFrame(float /*blend*/) {}
    // The tactical view's time multiplier; frames are paced only while it is at most 1.
    virtual float timeMultiplier() { return 1.0f; }

    // Shows the fatal-error report and ends the program (releaseCrash); tests override it.
    virtual void reportFatalError(const std::string& text);

    // Start-up pieces; public behaviour is init().
    void initSteps();
    void startSubsystem(const StartUpStepInfo& info);
    void afterGlobalData();
    void afterGameText();
    void afterAudio();
    void afterKeyBindings();
    void afterAllSubsystems();
    void runLogicStep();
    // At shutdown: the logic timing lines and the timing tables, then the pathfinder statistics
    // to the engine log.
    void writeEndOfRunStatistics();
    // The non-virtual part of shutdown: services stopped, slots cleared, subsystems deleted.
    void releaseEngineServices();

    Os::Clock& clock() { return m_clock; }

private:
    Os::Clock& m_clock;
    FramePacer m_pacer;
    std::unique_ptr<NameKeyGenerator> m_nameKeys;
    std::unique_ptr<CommandLineRecord> m_switchRecord;
    std::unique_ptr<SubsystemList> m_subsystems;
    std::array<SubsystemInterface*, StartUpStepCount> m_steps{};
    std::unique_ptr<Watchdog> m_watchdog;
    std::unique_ptr<JobSystem> m_jobSystem;
    std::unique_ptr<SimulationThread> m_simulationThread;
    std::unique_ptr<GameLODManager> m_lodManager;
    std::unique_ptr<LogicAudioQueue> m_logicAudioQueue;
    std::unique_ptr<LogicToClient> m_logicToClient;
    std::unique_ptr<Automation> m_automation;
    std::unique_ptr<TimingReport> m_timingReport;
    HardwareHint m_hardwareHint;
    TestAids m_testAids;
    bool m_quitting = false;
    bool m_relaunch = false;
    bool m_fixedTimeStep = false;
    bool m_shutDown = false;
    FatalCause m_fatalCause = FatalCause::Program; // of the failure reportFatalError is given
    int m_framesPerSecondLimit = InitialFramesPerSecond;
    uint32_t m_engineFrames = 0;
    uint32_t m_logicFrames = 0;
    std::string m_recordReplayFolder;
};
