#include "GameEngine/Common/GameEngine.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <set>
#include <stdexcept>

namespace {

using Log = std::vector<std::string>;

// Writes each lifecycle call, with its own name, into the engine's log. It holds only a reference
// to that log and a pointer to the engine's set of failing steps, so both must outlive it.
class RecordingSubsystem final : public SubsystemInterface {
public:
    RecordingSubsystem(Log& log, StartUpStep step, std::set<StartUpStep>* failing)
        : m_log(log), m_step(step), m_failing(failing)
    {}
    ~RecordingSubsystem() override { m_log.push_back("delete " + name()); }
    // The line is written before the throw, so a failing init still shows in the log. The set is
    // looked up at this moment and not at construction, so a test may fill it at any time before
    // the engine's init.
    void init() override
    {
        m_log.push_back("init " + name());
        if (m_failing != nullptr && m_failing->count(m_step) != 0)
            throw ERROR_BAD_INI;
    }
    void postProcessLoad() override { m_log.push_back("postProcessLoad " + name()); }
    void reset() override { m_log.push_back("reset " + name()); }
    void update() override { m_log.push_back("update " + name()); }

private:
    // The constructor sets no name; the expected "init ..." lines hold only if the name is
    // assigned before init is called.
    std::string name() const { return getName().str(); }
    Log& m_log;
    StartUpStep m_step;
    std::set<StartUpStep>* m_failing;
};

// Records load requests without reading anything, so start-up needs no data files.
class RecordingLoader final : public DefinitionLoader {
public:
    explicit RecordingLoader(Log& log) : m_log(log) {}
    void loadFile(std::string_view path, DefinitionLoadMode mode, Xfer*) override
    {
        // Overwrite loads get a plain line, while any other mode adds " mode 3". Expected lines
        // without the suffix therefore also check the mode.
        m_log.push_back("load " + std::string(path) + (mode == DefinitionLoadMode::Overwrite ? "" : " mode 3"));
    }
    void loadDirectory(std::string_view folder, DefinitionLoadMode, Xfer*) override
    {
        m_log.push_back("folder " + std::string(folder));
    }
    // Answers from the set alone by exact string match, so backslashes and letter case must equal
    // the path the engine asks for. With the set empty, every optional file counts as absent.
    bool fileExists(std::string_view path) override { return present.count(std::string(path)) != 0; }
    std::set<std::string> present;

private:
    Log& m_log;
};

class RecordingEngine final : public GameEngine {
public:
    explicit RecordingEngine(Os::Clock* clock = nullptr) : GameEngine(clock), loader(log) {}
    // Its subsystems write to `log`: they go while it exists.
    ~RecordingEngine() override { shutdown(); }

    // Declared before the loader, which binds a reference to it in the constructor. Members are
    // destroyed in reverse order, so the log also outlives the loader.
    Log log;
    RecordingLoader loader;
    std::set<StartUpStep> missing; // steps whose subsystem is not built
    std::set<StartUpStep> failing; // steps whose init throws
    std::vector<std::string> fatalErrors;
    // -1 means that the content mount has not run; the mount overwrites it with the value it
    // finds.
    int xResolutionSeenByMount = -1;
    bool stepLogic = true;

protected:
    // A step listed as missing yields null, which leaves a gap in the start-up. Otherwise the
    // subsystem gets the address of the failing set, so later changes to that set reach it.
    std::unique_ptr<SubsystemInterface> createSubsystem(StartUpStep step) override
    {
        if (missing.count(step) != 0)
            return nullptr;
        return std::make_unique<RecordingSubsystem>(log, step, &failing);
    }
    DefinitionLoader* definitionLoader() override { return &loader; }
    std::string languageName() override { return "Deutsch"; }
    // Copies the resolution at the moment of mounting. Checking it after init would not show
    // whether the command line had been applied before the mount or after it.
    void mountContent() override
    {
        log.push_back("mount content");
        xResolutionSeenByMount = commandLineTarget()->xResolution;
    }
    void startArchivePrefetch() override { log.push_back("archive prefetch"); }
    void checkMusicPresent() override { log.push_back("music present?"); }
    void storeGameDataChecksum() override { log.push_back("store checksum"); }
    void createMapCache() override { log.push_back("map cache"); }
    void applyAudioCategories() override { log.push_back("audio categories"); }
    void propagateMessages() override { log.push_back("messages"); }
    void updateNetwork() override { log.push_back("network"); }
    void clientPostLogicStep() override { log.push_back("client post-logic"); }
    bool mayStepLogic() override { return stepLogic; }
    std::vector<std::string> logicTimingReportLines() override
    {
        return {"LOGIKPHASEN 1", "LOGIKMODULE 2", "LOGIKSPITZE 3"};
    }
    void deleteLogicTimingReport() override { log.push_back("release timing record"); }
    std::vector<std::string> pathfinderStatisticsLines() override { return {"PFADSUCHE_ARTEN 4", "PFADSUCHE 5"}; }
    // Collects the texts, so a test can count them and compare their wording after init or update
    // returns.
    void reportFatalError(const std::string& text) override { fatalErrors.push_back(text); }
};

// A test clock on which a yield lets 100 µs pass (as a real yield takes time).
class YieldingClock final : public Os::Clock {
public:
    std::uint64_t monotonicNanoseconds() const override { return m_now; }
    void sleepMilliseconds(std::uint32_t milliseconds) override
    {
        // The ull factor makes the product 64 bits wide: 5000 ms is 5,000,000,000 ns, more than 32
        // bits hold.
        m_now += milliseconds * 1'000'000ull;
        ++sleeps;
    }
    void yieldThread() override
    {
        // Time has to move here, or a loop that waits by yielding would never see its frame come
        // due. Crossing the last 2 ms takes 20 yields.
        m_now += 100'000;
        ++yields;
    }
    int sleeps = 0;
    int yields = 0;

private:
    std::uint64_t m_now = 1'000'000'000;
};

// The engine's start-up order of subsystem names.
const char* const kExpectedOrder[] = {"TheLocalFileSystem",
                                      "TheArchiveFileSystem",
                                      "TheWritableGlobalData",
                                      "TheGameText",
                                      "TheScienceStore",
                                      "TheMultiplayerSettings",
                                      "TheTerrainTypes",
                                      "TheTerrainRoads",
                                      "TheGlobalLanguageData",
                                      "TheAudio",
                                      "TheFunctionLexicon",
                                      "TheModuleFactory",
                                      "TheMessageStream",
                                      "TheSidesList",
                                      "TheCaveSystem",
                                      "TheRankInfoStore",
                                      "ThePlayerTemplateStore",
                                      "TheParticleSystemManager",
                                      "TheFXListStore",
                                      "TheWeaponStore",
                                      "TheObjectCreationListStore",
                                      "TheLocomotorStore",
                                      "TheSpecialPowerStore",
                                      "TheDamageFXStore",
                                      "TheArmorStore",
                                      "TheBuildAssistant",
                                      "TheThingFactory",
                                      "TheUpgradeCenter",
                                      "TheGameClient",
                                      "TheAI",
                                      "TheGameLogic",
                                      "TheTeamFactory",
                                      "TheCrateSystem",
                                      "ThePlayerList",
                                      "TheRecorder",
                                      "TheRadar",
                                      "TheVictoryConditions",
                                      "TheMetaMap",
                                      "TheActionManager",
                                      "TheGameStateMap",
                                      "TheGameState"};

// Keeps the matching lines in order, without the prefix: "init TheAudio" becomes "TheAudio" for
// "init ". Repeats stay in, so comparing with the expected list also fails when a subsystem is
// started twice.
Log withPrefix(const Log& log, const std::string& prefix)
{
    Log out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

// Gives the first position, or -1 when the line is absent. The type is signed for that reason, and
// tests use -1 to check that something did not happen.
std::ptrdiff_t indexOf(const Log& log, const std::string& line)
{
    const auto it = std::find(log.begin(), log.end(), line);
    return it == log.end() ? -1 : it - log.begin();
}

class GameEngineTest : public ::testing::Test {
protected:
    // The command line is process-wide state, so it is set before each test body builds an engine.
    // Tests that need other options replace it first thing.
    void SetUp() override { setProcessCommandLine({"OrvaneTC", "-xres", "1024", "-testhilfen"}); }
    void TearDown() override { setProcessCommandLine({}); }
};

TEST_F(GameEngineTest, StartUpOrderFilesAndHooks)
{
    RecordingEngine engine;
    engine.loader.present = {"Data\\INI\\Weather.ini", "ProjectData\\INI\\CommandMapTestAids.ini"};
    engine.init();
    // Init reports a failure instead of throwing, and the log would then stop partway. Ending here
    // avoids a row of misleading order failures.
    ASSERT_TRUE(engine.fatalErrors.empty());
    const Log& log = engine.log;

    EXPECT_EQ(withPrefix(log, "init "), Log(std::begin(kExpectedOrder), std::end(kExpectedOrder)));
    EXPECT_EQ(withPrefix(log, "postProcessLoad "), Log(std::begin(kExpectedOrder), std::end(kExpectedOrder)));
    EXPECT_EQ(engine.getFramesPerSecondLimit(), 45);

    // The global data's files, then the command line (its values are there for the content mount),
    // the engine services and the water and weather files, before the game text.
    const Log afterGlobalData = {"init TheWritableGlobalData",
                                 "load Data\\INI\\Default\\GameData.ini",
                                 "load Data\\INI\\GameData.ini",
                                 "mount content",
                                 "archive prefetch",
                                 "load Data\\INI\\Default\\Water.ini",
                                 "load Data\\INI\\Water.ini",
                                 "load Data\\INI\\Weather.ini",
                                 "init TheGameText"};
    const auto start = indexOf(log, afterGlobalData.front());
    // Guards the iterator arithmetic below: with -1 the range would begin before the log.
    ASSERT_GE(start, 0);
    // Compares nine consecutive lines, so it also fails when anything extra runs between these
    // steps.
    EXPECT_EQ(Log(log.begin() + start, log.begin() + start + static_cast<std::ptrdiff_t>(afterGlobalData.size())),
              afterGlobalData);
    EXPECT_EQ(engine.xResolutionSeenByMount, 1024);
    EXPECT_TRUE(engine.testAids().isActive());

    EXPECT_EQ(indexOf(log, "music present?"), indexOf(log, "init TheAudio") + 1);
    EXPECT_EQ(indexOf(log, "init TheFunctionLexicon"), indexOf(log, "music present?") + 1);
    const Log keyBindings = {"init TheMetaMap", "load Data\\Deutsch\\CommandMap.ini", "load Data\\INI\\CommandMap.ini",
                             "load ProjectData\\INI\\CommandMapTestAids.ini mode 3", "init TheActionManager"};
    // The first path contains the "Deutsch" that languageName returns; the general key map follows
    // it, and the test aids come last in the other load mode.
    const auto bindings = indexOf(log, keyBindings.front());
    EXPECT_EQ(Log(log.begin() + bindings, log.begin() + bindings + 5), keyBindings);
    EXPECT_EQ(indexOf(log, "folder Data\\INI\\Object"), indexOf(log, "load Data\\INI\\Default\\Object.ini") + 1);
    EXPECT_EQ(indexOf(log, "load Data\\INI\\Rank.ini"), indexOf(log, "init TheRankInfoStore") + 1);

    // After every subsystem: checksum, post-load steps, map cache, audio categories.
    EXPECT_GT(indexOf(log, "store checksum"), indexOf(log, "init TheGameState"));
    // From here each step must directly follow the one before: checksum, first post-load call,
    // last post-load call, map cache, audio categories.
    EXPECT_EQ(indexOf(log, "postProcessLoad TheLocalFileSystem"), indexOf(log, "store checksum") + 1);
    EXPECT_EQ(indexOf(log, "map cache"), indexOf(log, "postProcessLoad TheGameState") + 1);
    EXPECT_EQ(indexOf(log, "audio categories"), indexOf(log, "map cache") + 1);

    EXPECT_NE(TheLogicToClient, nullptr);
    EXPECT_NE(TheJobSystem, nullptr);
    EXPECT_NE(TheGameLODManager, nullptr);

    engine.log.clear();
    engine.reset();
    // Reset and deletion both run against the start-up order, from TheGameState back to
    // TheLocalFileSystem, so a subsystem goes before those started ahead of it.
    Log reversed(std::rbegin(kExpectedOrder), std::rend(kExpectedOrder));
    EXPECT_EQ(withPrefix(engine.log, "reset "), reversed);

    engine.log.clear();
    // The test engine's destructor calls shutdown again at the end of the test, so a second call
    // has to be harmless.
    engine.shutdown();
    EXPECT_EQ(withPrefix(engine.log, "delete "), reversed);
    EXPECT_EQ(TheLogicToClient, nullptr);
    EXPECT_EQ(TheJobSystem, nullptr);
    EXPECT_EQ(TheGameLODManager, nullptr);
}

TEST_F(GameEngineTest, MissingSubsystemsLeaveGapsAndOptionalFilesStayUnread)
{
    setProcessCommandLine({"OrvaneTC"});
    RecordingEngine engine;
    engine.missing = {StartUpStep::Audio, StartUpStep::Radar, StartUpStep::GameLogic};
    engine.init();
    EXPECT_EQ(engine.subsystem(StartUpStep::Audio), nullptr);
    EXPECT_NE(engine.subsystem(StartUpStep::GameClient), nullptr);
    EXPECT_EQ(indexOf(engine.log, "music present?"), -1);
    EXPECT_EQ(indexOf(engine.log, "load Data\\INI\\Weather.ini"), -1);
    EXPECT_EQ(indexOf(engine.log, "load ProjectData\\INI\\CommandMapTestAids.ini mode 3"), -1);
    // Steps without a subsystem take no place in the list: three are missing, so its size is three
    // below the step count.
    EXPECT_EQ(engine.subsystemList()->size(), static_cast<std::size_t>(StartUpStepCount - 3));

    engine.log.clear();
    engine.update();
    EXPECT_EQ(engine.log, (Log{"update TheGameClient", "messages", "network", "client post-logic"}));
    // The logic frame is counted although no logic subsystem exists, so the count follows the
    // engine's step and not the subsystem's update.
    EXPECT_EQ(engine.logicFrames(), 1u);
}

TEST_F(GameEngineTest, UpdateOrder)
{
    RecordingEngine engine;
    engine.init();
    engine.log.clear();
    // The queue exists only after init. The pushed call writes to the log when the engine drains
    // the queue, which pins that moment between the logic update and the client's post-logic step.
    TheLogicToClient->push([&engine] { engine.log.push_back("logic-to-client queue"); });
    engine.update();
    EXPECT_EQ(engine.log, (Log{"update TheRadar", "update TheAudio", "update TheGameClient", "messages", "network",
                               "update TheGameLogic", "logic-to-client queue", "client post-logic"}));
    EXPECT_EQ(engine.engineFrames(), 1u);

    // While the replay or network holds the logic, the rest of the update still runs.
    engine.stepLogic = false;
    engine.log.clear();
    engine.update();
    EXPECT_EQ(indexOf(engine.log, "update TheGameLogic"), -1);
    // The held update adds an engine frame but no logic frame, so the two counts part here: 2
    // against 1.
    EXPECT_EQ(engine.logicFrames(), 1u);
    EXPECT_EQ(engine.engineFrames(), 2u);
}

TEST_F(GameEngineTest, FailuresBecomeFatalErrorReports)
{
    RecordingEngine engine;
    engine.failing = {StartUpStep::Sciences};
    engine.init();
    ASSERT_EQ(engine.fatalErrors.size(), 1u);
    EXPECT_EQ(engine.fatalErrors[0].rfind("Uncaught Exception during initialization.", 0), 0u) << engine.fatalErrors[0];
    EXPECT_NE(engine.fatalErrors[0].find("0xDEAD0006"), std::string::npos);
    // The subsystem that failed is still owned and deleted.
    engine.log.clear();
    engine.shutdown();
    // Deletion runs backwards, so the first name deleted is the last one registered. It being the
    // failed subsystem shows that it was registered before its init ran and that nothing was
    // started after it.
    EXPECT_EQ(withPrefix(engine.log, "delete ").front(), "TheScienceStore");

    // Errors thrown inside an update: their text, or the fallback text with the error code.
    const struct {
        std::function<void()> fail;
        const char* report;
    } cases[] = {
        {[] { throw std::runtime_error(""); }, "Uncaught Exception in GameEngine::update"},
        {[] { throw INIException("Error parsing INI file 'Data\\INI\\Weapon.ini' (Line: 'Weapon Gun')"); },
         "Error parsing INI file 'Data\\INI\\Weapon.ini' (Line: 'Weapon Gun')"},
        {[] { throw std::bad_alloc(); },
         "Uncaught Exception in GameEngine::update (0xDEAD0002: out of memory or text too long)"},
        {[] { throw ERROR_BUG; },
         "Uncaught Exception in GameEngine::update (0xDEAD0001: value out of range or too many entries)"},
        {[] { throw 7; }, "Uncaught Exception in GameEngine::update"},
    };
    // Each case gets a new engine, so exactly one report can be expected. The previous engine is
    // shut down at the end of its pass, before the next one fills the global slots.
    for (const auto& c : cases) {
        RecordingEngine updating;
        updating.init();
        TheLogicToClient->push(c.fail);
        updating.update();
        ASSERT_EQ(updating.fatalErrors.size(), 1u) << c.report;
        EXPECT_EQ(updating.fatalErrors[0], c.report);
    }
    // Damaged data a client request meets ends the game, not the program.
    RecordingEngine damaged;
    damaged.init();
    // Same path as the cases above, but this error code must leave no fatal report.
    TheLogicToClient->push([] { throw ERROR_CORRUPT_FILE; });
    damaged.update();
    EXPECT_TRUE(damaged.fatalErrors.empty());
}

TEST_F(GameEngineTest, QuitRelaunchAndLogicRate)
{
    // Never initialised, yet its destructor still calls shutdown, which must cope with an engine
    // that has started nothing.
    RecordingEngine engine;
    engine.setQuitting(true);
    EXPECT_TRUE(engine.isQuitting());
    engine.setQuitting(false);
    EXPECT_FALSE(engine.isQuitting());
    // A restart request also sets the quit flag, so the main loop ends by the usual way; the
    // second flag tells a relaunch from a plain quit.
    engine.requestProgramRestart();
    EXPECT_TRUE(engine.isQuitting());
    EXPECT_TRUE(engine.isRelaunchRequested());
    engine.setFramesPerSecondLimit(30);
    EXPECT_EQ(engine.getFramesPerSecondLimit(), 30);
    EXPECT_EQ(engine.framePacer().logicRate(), 30);
}

TEST_F(GameEngineTest, MainLoopUnderAFakeClockEndsAfterQuitAfterFrames)
{
    setProcessCommandLine({"OrvaneTC", "-runner", "-quitAfter", "5"});
    // Declared before the engine, which keeps using it through a pointer and so must be destroyed
    // first.
    YieldingClock clock;
    RecordingEngine engine(&clock);
    engine.init();
    engine.log.clear();
    engine.execute();
    EXPECT_EQ(engine.engineFrames(), 5u);
    EXPECT_EQ(withPrefix(engine.log, "update TheGameLogic").size(), 5u);
    // 45 logic frames a second: five frames take 111 ms, waited in 1 ms sleeps and, within 2 ms of
    // a frame, yields.
    const uint64_t elapsedMs = clock.monotonicNanoseconds() / 1'000'000 - 1'000;
    // 5 × 22.22 ms is 111.1 ms, cut to 111 by the integer division. The upper bound leaves room
    // for waits that overshoot by part of a sleep or yield.
    EXPECT_GE(elapsedMs, 111u);
    EXPECT_LE(elapsedMs, 113u);
    // Each 22.2 ms wait takes about 21 sleeps until less than 2 ms remain, then yields cover the
    // rest. Asking for 20 a frame leaves some slack.
    EXPECT_GE(clock.sleeps, 5 * 20);
    EXPECT_GT(clock.yields, 0);
}

TEST_F(GameEngineTest, ShutdownWritesTheEndOfRunStatistics)
{
    Tests::TempFolder folder;
    const std::string diagnosticLog = folder.path("crc.txt");
    setProcessCommandLine({"OrvaneTC", "-crcLog", diagnosticLog});
    RecordingEngine engine;
    engine.init();
    engine.update();
    engine.update();
    engine.log.clear();
    engine.shutdown();

    // The log was cleared just before shutdown, so position 0 means the timing record is released
    // before any subsystem is deleted.
    EXPECT_EQ(indexOf(engine.log, "release timing record"), 0);
    std::string logText;
    for (const std::string& line : theEngineLog().recentLines())
        logText += line + "\n";
    for (const char* line : {"LOGIKPHASEN 1", "LOGIKMODULE 2", "LOGIKSPITZE 3", "PFADSUCHE_ARTEN 4", "PFADSUCHE 5"})
        EXPECT_NE(logText.find(line), std::string::npos) << line;
    // One row per logic step in the ticks table beside the diagnostic log.
    const std::string ticks = Tests::readFileText(diagnosticLog + ".ticks.csv");
    // Two updates step the logic twice, so two of the three lines are step rows. The table is read
    // only after shutdown.
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), '\n'), 3) << ticks;
}

// Shutdown is the owner's step: it runs while the whole engine exists. An owner that skips it gets
// the services stopped and the slots cleared by the base destructor, which runs no hook and says so.
TEST_F(GameEngineTest, TheBaseDestructorRunsNoShutdownHooks)
{
    // Unlike RecordingEngine it has no destructor that calls shutdown, so leaving the inner scope
    // goes straight to the base destructor's clean-up.
    struct BareEngine final : GameEngine {
        void reportFatalError(const std::string&) override {}
    };
    {
        BareEngine engine;
        engine.init();
        ASSERT_NE(TheJobSystem, nullptr);
    }
    EXPECT_EQ(TheJobSystem, nullptr);
    EXPECT_EQ(TheGameEngine, nullptr);
    const std::vector<std::string> lines = theEngineLog().recentLines();
    ASSERT_FALSE(lines.empty());
    // The notice has to be the newest line in the log, so nothing may be logged after it while the
    // engine is destroyed.
    EXPECT_NE(lines.back().find("engine destroyed without shutdown: end-of-run duties skipped"), std::string::npos)
        << lines.back();
}

} // namespace
