/*
 * Drives a run from start to end: init builds the subsystems step by step and hooks the engine's
 * own services in at fixed points, execute repeats paced passes that call update, and shutdown
 * takes everything down again. Subsystems are owned by m_subsystems, while m_steps only points at
 * them for lookup by step. Several services are also published through global pointers, which are
 * cleared when the service goes. Errors thrown in init or update are caught at one place each and
 * handed to reportFatalError with their cause in m_fatalCause. Construction order and release
 * order depend on each other, so a change in one needs a look at the other.
 */
#include "GameEngine/Common/GameEngine.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/GameLODManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/CrashHandler.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/SimulationThread.h"
#include "GameEngine/Common/System/TextValues.h"
#include "GameEngine/Common/System/TimingReport.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/Threads.h"
#include "Platform/Os/Topology.h"
#include "Renderer/Gpu/GpuWaitHook.h"

#include <cassert>
#include <cstdio>
#include <exception>
#include <new>

namespace {

constexpr const char* InitFailureText = "Uncaught Exception during initialization.";
constexpr const char* UpdateFailureText = "Uncaught Exception in GameEngine::update";

std::string describeErrorCode(const char* fallback, ErrorCode code)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s (0x%08X: %s)", fallback, static_cast<unsigned>(code),
                  errorCodeDescription(code));
    return text;
}

// A failure caught from an engine step: the text of its fatal-error report and its cause.
struct Failure {
    std::string text;
    // Stays Program for errors that carry no code, and for refused memory.
    FatalCause cause = FatalCause::Program;
};

FatalCause causeOf(ErrorCode code)
{
    return isDataErrorCode(code) ? FatalCause::Data : FatalCause::Program;
}

// Runs `body`; an error it throws becomes the text of a fatal-error report.
template <typename Body>
std::optional<Failure> catchFailure(const char* fallback, Body&& body)
{
    // The handlers run from specific to general: std::bad_alloc derives from std::exception and
    // would lose its own error code if the general handler came first.
    try {
        body();
        return std::nullopt;
    } catch (const ErrorCode& code) {
        return Failure{describeErrorCode(fallback, code), causeOf(code)};
    } catch (const std::bad_alloc&) {
        // The global operator new throws this when the system refuses memory.
        return Failure{describeErrorCode(fallback, ERROR_OUT_OF_MEMORY)};
    } catch (const CodedError& error) {
        // Definition-file errors (INIException) carry the file and line in their text.
        const std::string text = error.what();
        return Failure{text.empty() ? std::string(fallback) : text, causeOf(error.code())};
    } catch (const std::exception& error) {
        const std::string text = error.what();
        return Failure{text.empty() ? std::string(fallback) : text};
    } catch (...) {
        return Failure{std::string(fallback)};
    }
}

} // namespace

// The pacer reads the clock in its constructor, so m_clock has to stay declared before m_pacer:
// members are initialised in declaration order.
GameEngine::GameEngine(Os::Clock* clock) : m_clock(clock != nullptr ? *clock : engineClock()), m_pacer(m_clock)
{
    // The first engine takes the global slot; a second one alive at the same time leaves it alone.
    if (TheGameEngine == nullptr)
        TheGameEngine = this;
}

GameEngine::~GameEngine()
{
    // The derived engine is gone here, so no hook may run: an owner that skipped shutdown() gets
    // the services stopped and the slots cleared, but no statistics or replay copy.
    assert(m_shutDown || !m_subsystems);
    if (!m_shutDown && m_subsystems)
        logText(LogCategory::Engine, LogLevel::Error, "engine destroyed without shutdown: end-of-run duties skipped");
    // Also runs after a regular shutdown, and then finds the owned pointers already empty.
    releaseEngineServices();
    clearSingleton(TheGameEngine, this);
}

void GameEngine::setFramesPerSecondLimit(int framesPerSecond)
{
    // The rate is kept twice: the pacer turns it into real time, while update uses this copy to
    // advance the fixed time step clock.
    m_framesPerSecondLimit = framesPerSecond;
    m_pacer.setLogicRate(framesPerSecond);
}

void GameEngine::requestProgramRestart()
{
    m_relaunch = true;
    setQuitting(true);
}

CommandLineTarget* GameEngine::commandLineTarget()
{
    return m_switchRecord.get();
}

SettingOverrideSink GameEngine::settingOverrideSink()
{
    // The record is looked up when the sink is called, not when it is made, so m_switchRecord must
    // exist before parsing starts. Overrides are appended in the order they arrive, and a repeated
    // key stays in the list twice.
    return [this](std::string_view key, std::string_view text) {
        m_switchRecord->settingOverrides.emplace_back(std::string(key), std::string(text));
    };
}

void GameEngine::reportFatalError(const std::string& text)
{
    // The cause travels through the member because the virtual signature carries only the text;
    // init and update set it right before the call.
    releaseCrash(text.c_str(), m_fatalCause);
}

// Steps that fall to the default, GlobalData among them, give null here. A derived engine that
// overrides this can supply them or fall back to this switch.
std::unique_ptr<SubsystemInterface> GameEngine::createSubsystem(StartUpStep step)
{
    switch (step) {
    case StartUpStep::LocalFileSystem: return createLocalFileSystem();
    case StartUpStep::ArchiveFileSystem: return createArchiveFileSystem();
    case StartUpStep::Audio: return createAudioManager();
    case StartUpStep::FunctionLexicon: return createFunctionLexicon();
    case StartUpStep::ModuleFactory: return createModuleFactory();
    case StartUpStep::MessageStream: return createMessageStream();
    case StartUpStep::ParticleSystems: return createParticleSystemManager();
    case StartUpStep::FXLists: return createFXListStore();
    case StartUpStep::Weapons: return createWeaponStore();
    case StartUpStep::Locomotors: return createLocomotorStore();
    case StartUpStep::ObjectCreationLists: return createObjectCreationListStore();
    case StartUpStep::DamageFX: return createDamageFXStore();
    case StartUpStep::Armor: return createArmorStore();
    case StartUpStep::BuildAssistant: return createBuildAssistant();
    case StartUpStep::ThingFactory: return createThingFactory();
    case StartUpStep::GameClient: return createGameClient();
    case StartUpStep::AI: return createAI();
    case StartUpStep::GameLogic: return createGameLogic();
    case StartUpStep::ActionManager: return createActionManager();
    case StartUpStep::SidesList: return createSidesList();
    case StartUpStep::Caves: return createCaveSystem();
    case StartUpStep::Crates: return createCrateSystem();
    case StartUpStep::VictoryConditions: return createVictoryConditions();
    case StartUpStep::Radar: return createRadar();
    case StartUpStep::KeyBindings: return createMetaMap();
    case StartUpStep::GameText: return createGameText();
    case StartUpStep::LanguageData: return createGlobalLanguage();
    default: return nullptr;
    }
}

void GameEngine::init()
{
    // If an override of reportFatalError returns, init returns too and leaves a partly started
    // engine: the steps after the failing one have not run and their slots are null.
    if (const auto failure = catchFailure(InitFailureText, [this] { initSteps(); })) {
        m_fatalCause = failure->cause;
        reportFatalError(failure->text);
    }
}

void GameEngine::initSteps()
{
    // Must come before the steps, since startSubsystem and the hooks register through this list
    // and take the definition loader from it.
    m_subsystems = std::make_unique<SubsystemList>();
    m_subsystems->setDefinitionLoader(definitionLoader());
    // Before the list: the file-system facade and the command list come with their subsystems;
    // the name keys are the engine's own.
    if (TheNameKeyGenerator == nullptr) {
        // Filled only when no generator was installed beforehand, so a non-null m_nameKeys also
        // means that this engine has to clear the global slot at the end.
        m_nameKeys = std::make_unique<NameKeyGenerator>();
        TheNameKeyGenerator = m_nameKeys.get();
    }
    // Set ahead of the steps, so a different rate chosen during one of them is not overwritten.
    setFramesPerSecondLimit(InitialFramesPerSecond);

    // Each step is started, then its extra definitions are read, then its hook runs, all before
    // the next step begins. Later subsystems can therefore rely on what the hooks create, such as
    // the job system made after GlobalData.
    for (const StartUpStepInfo& info : startUpOrder()) {
        startSubsystem(info);
        readStepDefinitions(info.step);
        if (info.step == StartUpStep::GlobalData)
            afterGlobalData();
        else if (info.step == StartUpStep::GameText)
            afterGameText();
        else if (info.step == StartUpStep::Audio)
            afterAudio();
        else if (info.step == StartUpStep::KeyBindings)
            afterKeyBindings();
    }
    afterAllSubsystems();
}

void GameEngine::startSubsystem(const StartUpStepInfo& info)
{
    std::unique_ptr<SubsystemInterface> made = createSubsystem(info.step);
    if (!made)
        return; // not built: the slot stays empty
    // Works on a copy because the step table is const. For the key bindings the %s in the file
    // name becomes the language, so a pattern "A%sB" with "English" gives "AEnglishB".
    // languageFile is declared out here because files.defaultFile points into its characters until
    // initSubsystem has run.
    DefinitionFiles files = info.files;
    std::string languageFile;
    if (info.step == StartUpStep::KeyBindings && files.defaultFile != nullptr) {
        const std::string pattern = files.defaultFile;
        const std::size_t at = pattern.find("%s");
        languageFile = pattern.substr(0, at) + languageName() + pattern.substr(at + 2);
        files.defaultFile = languageFile.c_str();
    }
    // Ownership moves into the list; the slot keeps a plain pointer for subsystem().
    m_steps[static_cast<int>(info.step)] =
        m_subsystems->initSubsystem(std::move(made), info.name, files, definitionChecksum());
}

void GameEngine::afterGlobalData()
{
    // Created before commandLineTarget() is asked, as the base version returns this very record.
    // An override may return null, hence the checks on target below.
    m_switchRecord = std::make_unique<CommandLineRecord>();
    CommandLineTarget* target = commandLineTarget();
    CommandLineContext context(target, settingOverrideSink());
    parseCommandLine(processCommandLine(), context);
    // A script cannot read the warnings: a runner run that had any ends with an exit code of its own
    // (a later failure's code replaces it).
    if (target != nullptr && target->runnerMode && !context.warnings.empty() && processExitCode() == 0)
        setProcessExitCode(CommandLineExitCode);
    // The switch wins: the setting is consulted only when the switch is absent, and it can turn
    // the aids on but not off.
    if (target != nullptr && !target->testAids && isYes(settingValue("General.TestAids")))
        target->testAids = true;
    m_testAids.setActive(target != nullptr && target->testAids);
    m_timingReport = std::make_unique<TimingReport>(target != nullptr ? target->diagnosticLogFile : std::string());

    // Placed after the switches are parsed and before the archive prefetch and the
    // level-of-detail, water and weather files below.
    mountContent();

    const Os::ProcessorTopology topology = Os::processorTopology();
    // A switch value of 0 or more is used as it is. With -1 the setting decides, so "3" gives 3;
    // without a setting -1 itself goes on to workerCountFromSetting.
    int workerSetting = target != nullptr ? target->workerThreads : -1;
    if (workerSetting < 0) {
        if (const auto setting = settingValue("System.WorkerThreads"))
            workerSetting = std::atoi(setting->c_str());
    }
    m_jobSystem = std::make_unique<JobSystem>(JobSystem::workerCountFromSetting(workerSetting, topology),
                                              target != nullptr && target->verifyJobs);
    TheJobSystem = m_jobSystem.get();

    // The handler uses m_watchdog itself, so the watchdog may only be started once the pointer is
    // assigned; start() comes further down, after the main thread's handle is set.
    m_watchdog = std::make_unique<Watchdog>(m_clock, [this](Watchdog::Subject subject, uint32_t silentMs) {
        writeHangReport(Watchdog::subjectName(subject), silentMs, m_watchdog->subjectThread(subject));
    });
    m_watchdog->setSubjectThread(Watchdog::MainThreadSubject, Os::currentThreadHandle());
    TheWatchdog = m_watchdog.get();
    // A frame the GPU is still drawing holds the main thread in its fence wait: alive, not hung (a beat
    // each second of the wait).
    GpuWait::Set_Hook([] {
        // The hook captures nothing and goes through the global pointer, which may be null.
        // releaseEngineServices removes the hooks before it destroys the watchdog.
        if (TheWatchdog != nullptr)
            TheWatchdog->beat(Watchdog::MainThreadSubject);
    });
    // A single driver call of such a wait may hold the thread longer than the hang limit (a CPU
    // driver on a loaded machine): the main thread is not watched while it waits for the GPU.
    GpuWait::Set_Wait_Hooks(
        [] {
            if (TheWatchdog != nullptr)
                TheWatchdog->suspend(Watchdog::MainThreadSubject);
        },
        [] {
            if (TheWatchdog != nullptr)
                TheWatchdog->resume(Watchdog::MainThreadSubject);
        });
    // Receives a plain pointer to the watchdog, which is why the release destroys this object
    // first.
    m_simulationThread =
        std::make_unique<SimulationThread>(target != nullptr && target->simulationThread, m_watchdog.get());
    TheSimulationThread = m_simulationThread.get();
    m_watchdog->start();

    startArchivePrefetch();

    m_lodManager = std::make_unique<GameLODManager>();
    DefinitionLoader* loader = m_subsystems->definitionLoader();
    if (loader != nullptr) {
        // The level-of-detail and weather files are optional and skipped when absent; the two
        // water files are requested without that check. In each pair the default file is read
        // first, so the other one is applied on top of it.
        if (loader->fileExists(GameLODFile))
            loader->loadFile(GameLODFile, DefinitionLoadMode::Overwrite, definitionChecksum());
        loader->loadFile(WaterDefaultFile, DefinitionLoadMode::Overwrite, definitionChecksum());
        loader->loadFile(WaterFile, DefinitionLoadMode::Overwrite, definitionChecksum());
        for (const char* weather : {WeatherDefaultFile, WeatherFile})
            if (loader->fileExists(weather))
                loader->loadFile(weather, DefinitionLoadMode::Overwrite, definitionChecksum());
    }

    // Without a target the engine keeps real-time pacing and copies no replay at the end.
    if (target != nullptr) {
        m_fixedTimeStep = target->fixedTimeStep;
        m_pacer.setFixedTimeStep(m_fixedTimeStep);
        m_recordReplayFolder = target->recordReplayFolder;
        if (m_fixedTimeStep)
            setFixedTimeStepSource([] { return true; });
    }
}

void GameEngine::afterGameText()
{
    // The filter belongs to the list but has no slot in m_steps, so subsystem() cannot return it.
    if (std::unique_ptr<SubsystemInterface> filter = createLanguageFilter())
        m_subsystems->initSubsystem(std::move(filter), "TheLanguageFilter", DefinitionFiles{}, nullptr);
}

void GameEngine::afterAudio()
{
    if (subsystem(StartUpStep::Audio) != nullptr)
        checkMusicPresent(); // the answer is not used
    // The audio queue exists only with a target to play to, so its users must expect null; the
    // client queue below is made in either case, even with a null target.
    if (LogicAudioTarget* audio = logicAudioTarget()) {
        m_logicAudioQueue = std::make_unique<LogicAudioQueue>(*audio);
        TheLogicAudioQueue = m_logicAudioQueue.get();
    }
    m_logicToClient = std::make_unique<LogicToClient>(logicToClientTarget());
    TheLogicToClient = m_logicToClient.get();
    connectLogicToClient(*m_logicToClient);
}

void GameEngine::afterKeyBindings()
{
    const CommandLineTarget* target = commandLineTarget();
    DefinitionLoader* loader = m_subsystems->definitionLoader();
    // Read on top of the regular bindings, which have just been loaded. The null checksum keeps
    // this file out of the one that the other definition files are given.
    if (target != nullptr && target->testAids && loader != nullptr && loader->fileExists(TestAidKeyBindingsFile))
        loader->loadFile(TestAidKeyBindingsFile, DefinitionLoadMode::MultipleFiles, nullptr);
}

void GameEngine::afterAllSubsystems()
{
    // By now the definition files of all steps have been read, and nothing has been post-processed
    // yet.
    storeGameDataChecksum();
    m_subsystems->postProcessLoadAll();
    createMapCache();
    const CommandLineTarget* target = commandLineTarget();
    // Only sets the flag: the rest of this method still runs, startFirstGame included, and execute
    // then does not enter its loop.
    if (target != nullptr && target->buildMapCache)
        setQuitting(true);
    applyAudioCategories();

    HardwareHint::Inputs hint;
    hint.topology = Os::processorTopology();
    hint.hintSetting = settingValue("General.HardwareHint");
    hint.shownSetting = settingValue("Hints.HardwareHintShown");
    hint.runner = target != nullptr && target->runnerMode;
    hint.quitAfterFrames = target != nullptr ? target->quitAfterFrame : 0;
    m_hardwareHint.decide(hint);

    Automation::Settings automation;
    if (target != nullptr) {
        automation.runner = target->runnerMode;
        automation.maxFrames = target->maxFrames;
        automation.quitAfterFrame = target->quitAfterFrame;
        automation.replayFile = target->replayFile;
    }
    m_automation = std::make_unique<Automation>(automation);
    // A runner's playback computes as fast as it can, as its skirmish does (pacing never reaches the
    // simulation).
    if (automation.runner && !automation.replayFile.empty())
        enableFixedTimeStep();
    m_pacer.restart();
    refreshCrashModuleMap(); // the libraries start-up loaded, for naming code in crash stacks
    startFirstGame();
}

void GameEngine::runLogicStep()
{
    // A gated step is neither timed nor counted, so m_logicFrames stands still while
    // m_engineFrames goes on.
    if (!mayStepLogic())
        return;
    SubsystemInterface* logic = subsystem(StartUpStep::GameLogic);
    const auto step = [logic] {
        if (logic != nullptr)
            logic->update();
    };
    const uint64_t started = monotonicNanoseconds();
    if (m_simulationThread)
        m_simulationThread->runStep(step);
    else
        step();
    // Recorded under the number before the increment, so the first step is tick 0.
    if (m_timingReport && m_timingReport->enabled())
        m_timingReport->recordTick(m_logicFrames, monotonicNanoseconds() - started);
    ++m_logicFrames;
}

void GameEngine::enableFixedTimeStep()
{
    // The flag, the pacer and the time source have to change together. The flag also tells
    // releaseEngineServices to take the source out again.
    if (m_fixedTimeStep)
        return;
    m_fixedTimeStep = true;
    m_pacer.setFixedTimeStep(true);
    setFixedTimeStepSource([] { return true; });
}

void GameEngine::update()
{
    // A single guard covers the whole update: after an error the remaining calls are skipped, so
    // neither queue is flushed and the counters below stay as they were.
    const auto failure = catchFailure(UpdateFailureText, [this] {
        // These run before the logic step, so the client works on the state that the previous step
        // left.
        for (const StartUpStep step : {StartUpStep::Radar, StartUpStep::Audio, StartUpStep::GameClient})
            if (SubsystemInterface* updated = subsystem(step))
                updated->update();
        propagateMessages();
        updateNetwork();
        runLogicStep();
        catchUpLogic();
        // Flushed after the catch-up steps as well, so one flush covers what every logic step of
        // this update queued.
        if (m_logicAudioQueue)
            m_logicAudioQueue->flush();
        if (m_logicToClient)
            m_logicToClient->flush();
        clientPostLogicStep();
        // Counted before the automation looks at it, so the first update reports engine frame 1.
        ++m_engineFrames;
        if (m_automation &&
            m_automation->frameStep(m_engineFrames, m_logicFrames, replayControl()) == Automation::Outcome::Quit)
            setQuitting(true);
        endOfRunStep();
        // Whole milliseconds: at 45 steps per second each update adds 1000 / 45 = 22 ms. It is
        // added once per update, however many steps catchUpLogic ran.
        if (m_fixedTimeStep && m_framesPerSecondLimit > 0)
            advanceFixedTimeStepClock(static_cast<uint32_t>(1000 / m_framesPerSecondLimit));
    });
    if (failure) {
        m_fatalCause = failure->cause;
        reportFatalError(failure->text);
    }
}

void GameEngine::execute()
{
    // Starting the first game, and whatever the caller did since init, took time that would
    // otherwise count toward the first pass.
    m_pacer.restart();
    while (!m_quitting) {
        if (const int signal = Os::terminationRequested(); signal != 0) {
            // Asked to end from outside: the run ends as it would at a quit, and says why.
            logFormat(LogCategory::Engine, LogLevel::Info, "signal %d: the run ends", signal);
            // An exit code already set by an earlier problem is kept. Otherwise the usual shell
            // convention applies: signal 15 ends with 143.
            if (processExitCode() == 0)
                setProcessExitCode(128 + signal);
            setQuitting(true);
            break;
        }
        pumpWindowMessages();
        if (m_watchdog)
            m_watchdog->beat(Watchdog::MainThreadSubject);
        const int steps = m_pacer.beginPass(isLogicBehind());
        // Quitting is checked between steps too, so a quit request in the first of four updates
        // leaves out the other three.
        for (int i = 0; i < steps && !m_quitting; ++i)
            update();
        // A pass that ran logic starts over at once. Extra frames and waiting belong to passes
        // without a step, so the fixed time step, with its one step per pass, does not get past
        // this line.
        if (steps > 0 || m_quitting)
            continue;
        // The frame is marked after it is drawn, so the render period counts from the end of the
        // drawing.
        if (m_pacer.renderFrameDue()) {
            drawRenderOnlyFrame(m_pacer.renderBlend());
            m_pacer.markRenderFrame();
        }
        // Above 1 the loop spins without waiting.
        if (timeMultiplier() <= 1.0f)
            m_pacer.pace();
    }
}

void GameEngine::reset()
{
    // Queued sounds go first: their admitted events point at descriptions the audio reset may drop.
    if (m_logicAudioQueue)
        m_logicAudioQueue->clear();
    if (m_subsystems)
        m_subsystems->resetAll();
}

void GameEngine::writeEndOfRunStatistics()
{
    // The logic lines are fetched before deleteLogicTimingReport releases their record. That
    // release happens even when there is no timing report to write them to.
    if (m_timingReport) {
        const std::vector<std::string> lines = logicTimingReportLines();
        if (!lines.empty())
            m_timingReport->writeLogicTimingLines(lines);
        m_timingReport->writeTables();
    }
    deleteLogicTimingReport();
    for (const std::string& line : pathfinderStatisticsLines())
        logText(LogCategory::Engine, LogLevel::Info, line);
    finishPlayStatistics();
}

void GameEngine::shutdown()
{
    if (m_shutDown)
        return;
    // Set before the work begins, so a hook that calls shutdown again returns at once.
    m_shutDown = true;
    // The main loop no longer beats for this thread, so slow file writing below could otherwise be
    // taken for a hang.
    if (m_watchdog)
        m_watchdog->stop();
    // The statistics and the replay copy call virtual hooks that may ask live subsystems, so both
    // come before the release.
    writeEndOfRunStatistics();
    if (!m_recordReplayFolder.empty())
        copyRunningReplay(runningReplayPath(), m_recordReplayFolder);
    // The settings are saved while the subsystems they read through still exist.
    saveSettings();
    releaseEngineServices();
}

void GameEngine::releaseEngineServices()
{
    // Repeated here for the destructor, which can arrive without shutdown() having run.
    if (m_watchdog)
        m_watchdog->stop();
    m_automation.reset();
    clearSingleton(TheLogicAudioQueue, m_logicAudioQueue.get());
    m_logicAudioQueue.reset();
    // Shuts the subsystems down while the client queue, simulation thread, job system and name
    // keys still exist, so their closing code can still reach these. The list object itself is
    // deleted further down.
    if (m_subsystems)
        m_subsystems->shutdown();
    clearSingleton(TheLogicToClient, m_logicToClient.get());
    m_logicToClient.reset();
    m_lodManager.reset();
    clearSingleton(TheSimulationThread, m_simulationThread.get());
    m_simulationThread.reset();
    clearSingleton(TheJobSystem, m_jobSystem.get());
    m_jobSystem.reset();
    // Out before the watchdog goes, as the hooks reach it through TheWatchdog.
    GpuWait::Set_Hook(nullptr);
    GpuWait::Set_Wait_Hooks(nullptr, nullptr);
    clearSingleton(TheWatchdog, m_watchdog.get());
    m_watchdog.reset();
    m_subsystems.reset();
    // The diagnostic log (-crcLog) and the setup of the last game start are this run's: a later
    // engine in the process opens its own file and starts from no setup.
    closeDiagnosticLogFile();
    TheGameInfo = nullptr;
    // Only an engine that installed the source removes it.
    if (m_fixedTimeStep)
        setFixedTimeStepSource(nullptr);
    // Released last, after the subsystem list is destroyed; a generator installed from outside is
    // left in place.
    if (m_nameKeys) {
        clearSingleton(TheNameKeyGenerator, m_nameKeys.get());
        m_nameKeys.reset();
    }
}
