// The score screen: the campaign result, the rows of multiplayer and single-player games, and the
// skirmish statistics it writes.

#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "Tests/GameEngine/GameClient/Menus/ScoreScreenFixture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ScriptedVideo.h"

#include <cstdio>
#include <initializer_list>

namespace {

using Tests::ScoreScreenFixture;

// Drives the score screen as the end of a game does and checks what it shows, what it asks the
// shell to do next and what it leaves in the statistics file. Each test sets a game mode, adds
// sides and makes players from them, and fills in campaign, scores or slots, all before open(),
// because the screen reads them from there on. Campaign results appear only after tick(), while
// the rows and the skirmish statistics are there straight after open(). stats() builds its object
// anew from the user data folder, so those checks see the saved file.
class ScoreScreenTest : public ScoreScreenFixture {
protected:
    // A campaign "usa" of the missions in order (each mission's map "Maps\<name>\<name>.map").
    void makeCampaign(std::initializer_list<const char*> missions)
    {
        Campaign* campaign = campaigns.newCampaign(AsciiString("USA"));
        const char* previous = nullptr;
        // Links the missions into a chain: with {"m1", "m2"}, m1 becomes the first mission and
        // m1's next mission becomes m2. The last one gets no next mission, and that is what makes
        // a win there show "GUI:EndCampaign".
        for (const char* name : missions) {
            Mission* mission = campaign->newMission(AsciiString(name));
            mission->m_map = AsciiString((std::string("Maps\\") + name + "\\" + name + ".map").c_str());
            if (previous != nullptr)
                campaign->findMission(AsciiString(previous))->m_nextMission = AsciiString(name);
            else
                campaign->m_firstMission = AsciiString(name);
            previous = name;
        }
        // The list needs at least one name, because its first element is read here without a
        // check.
        campaigns.setCampaignAndMission(AsciiString("USA"), AsciiString(*missions.begin()));
    }
    // Side 0 is the neutral one, so the local human becomes player 1. The sides must be added
    // before makePlayers(), which builds the players from them.
    void campaignGame()
    {
        logic.setGameMode(GAME_SINGLE_PLAYER);
        addSide("", "", false);
        addSide("PlyrMe", "FactionAmerica", true, "", "", true);
        makePlayers();
    }
    // Row windows carry their row number at the end of the name, counted from 0. A missing window
    // gives an empty string, not a failure, so a check for a hidden row uses shown() instead.
    std::string rowText(int row) { return windowText("StaticTextPlayer" + std::to_string(row)); }
    std::string resources(int row) { return windowText("StaticTextResources" + std::to_string(row)); }
};

TEST_F(ScoreScreenTest, ALostMissionIsRetried)
{
    ASSERT_TRUE(sourcesFound);
    makeCampaign({"m1", "m2"});
    campaignGame();
    campaigns.setVictorious(false);
    open();
    // The mode is already none when tick() runs, so the result must come from what the screen
    // learned while it was opened.
    logic.setGameMode(GAME_NONE); // the end of the game pushed the screen, then ended the game
    // The result waits behind the blank layout for the first update; the game's end raises it.
    GameWindow* blank = find("BlankWindow.wnd:BlankParent");
    ASSERT_NE(blank, nullptr);
    // Hidden by hand so that the check after raiseBlank() can tell that the hook brought it back.
    blank->hide(true);
    ASSERT_NE(scoreScreenHooks().raiseBlank, nullptr);
    scoreScreenHooks().raiseBlank();
    EXPECT_FALSE(blank->isHidden());
    // Drops the calls made while opening, so the list compared below holds only those of the first
    // update.
    ui.calls.clear();
    tick();
    EXPECT_EQ(find("BlankWindow.wnd:BlankParent"), nullptr);
    EXPECT_EQ(ui.calls, std::vector<std::string>{"clearMessages"}) << "the game's messages go";
    EXPECT_EQ(windowText("ButtonContinue"), "GUI:Retry");
    EXPECT_TRUE(shown("ButtonContinue"));
    // The result is ignored: this call takes away earlier messages, so the next one holds only
    // what the press caused.
    appended();
    press("ScoreScreen.wnd:ButtonContinue");
    // The mission was lost, so the pending map is still m1's, although m2 follows it in the chain.
    EXPECT_EQ(std::string(userGlobals.pendingMapName.str()), "Maps\\m1\\m1.map");
    const std::vector<std::string> messages = appended();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "MSG_NEW_GAME 0 1 0");
    EXPECT_EQ(shell.getScreenCount(), 1) << "no second score screen";
}

TEST_F(ScoreScreenTest, TheLastMissionWonEndsTheCampaign)
{
    ASSERT_TRUE(sourcesFound);
    makeCampaign({"m1"});
    campaignGame();
    campaigns.setVictorious(true);
    // Must be set before the screen writes its statistics: the difficulty becomes the end of the
    // key, "USACampaign_1".
    scripts.difficulty = 1;
    open();
    tick();
    EXPECT_EQ(windowText("ButtonContinue"), "GUI:EndCampaign");
    EXPECT_TRUE(shown("ButtonOk"));
    const SkirmishStats written = stats();
    // Masked to the one bit, so other honours in the same number would not fail the test.
    EXPECT_EQ(written.getHonors() & 2048, 2048);
    EXPECT_TRUE(written.isUSACampaignDone(1));
    EXPECT_EQ(written.getText("USACampaign_1", ""), "1");
    appended();
    press("ScoreScreen.wnd:ButtonContinue");
    EXPECT_TRUE(appended().empty()) << "no new game";
    // The press asks for the pop; the stack is counted after an update has let it finish.
    update();
    EXPECT_EQ(shell.getScreenCount(), 0) << "Continue only pops the screen";
    EXPECT_FALSE(isScoreScreenUp());
}

// A campaign's next mission starts from the score screen, which stays on the stack while the
// mission plays; the mission's own score screen takes its place, so End Campaign after the last
// mission leaves the shell with one click.
TEST_F(ScoreScreenTest, EachMissionsScoreScreenTakesThePlaceOfTheLastOne)
{
    ASSERT_TRUE(sourcesFound);
    makeCampaign({"m1", "m2"});
    campaignGame();
    campaigns.setVictorious(true);
    open();
    logic.setGameMode(GAME_NONE);
    tick();
    EXPECT_EQ(windowText("ButtonContinue"), "GUI:SaveAndContinue");
    press("ScoreScreen.wnd:ButtonContinue");
    EXPECT_EQ(std::string(userGlobals.pendingMapName.str()), "Maps\\m2\\m2.map");
    // The second mission sets the shell aside, and its end shows the score screen.
    shell.hideForNewGame();
    // Uses the shell's own call in place of open(), since replacing the old score screen is the
    // behaviour under test. A plain push would leave two screens on the stack.
    shell.showScoreScreen();
    update();
    EXPECT_EQ(shell.getScreenCount(), 1) << "the first mission's score screen stayed under the second's";
    tick();
    // Shows that the campaign moved on to m2 when the first screen continued: m2 has no next
    // mission, so the label changes from "GUI:SaveAndContinue".
    EXPECT_EQ(windowText("ButtonContinue"), "GUI:EndCampaign");
    press("ScoreScreen.wnd:ButtonContinue");
    update();
    EXPECT_EQ(shell.getScreenCount(), 0) << "End Campaign left a score screen";
    EXPECT_FALSE(isScoreScreenUp());
}

TEST_F(ScoreScreenTest, EqualScoresListTheHigherNumberFirstAndObserversGetTheirRow)
{
    ASSERT_TRUE(sourcesFound);
    logic.setGameMode(GAME_SKIRMISH);
    addSide("", "", false);
    addSide("player0", "FactionAmerica", true, "", "player1", true);
    addSide("player1", "FactionChina", false, "", "player0");
    addSide("player2", "FactionObserver", true);
    makePlayers();
    // Player numbers run one ahead of the names, because side 0 is neutral: player(1) is "player0"
    // and player(2) is "player1". Both get 500, so only the tie rule decides the order of their
    // rows.
    player(1).getScoreKeeper().addMoneyEarned(500);
    player(2).getScoreKeeper().addMoneyEarned(500);
    open();
    EXPECT_EQ(rowText(0), "player1");
    EXPECT_EQ(rowText(1), "player0");
    EXPECT_EQ(resources(0), "500");
    EXPECT_EQ(resources(1), "500");
    // The observer's row: its name, the observer text, no numbers.
    EXPECT_EQ(rowText(2), "player2");
    EXPECT_TRUE(shown("StaticTextObserver2"));
    EXPECT_FALSE(shown("StaticTextResources2"));
    EXPECT_FALSE(shown("StaticTextObserver0"));
    // Three rows for four sides: the neutral side gets none, so row 3 stays hidden.
    EXPECT_FALSE(shown("StaticTextPlayer3"));
    // Each column of numbers has its heading.
    for (const char* column : {"UnitsBuilt", "UnitsLost", "UnitsDestroyed", "BuildingsBuilt", "BuildingsLost",
                               "BuildingsDestroyed", "Resources"}) {
        const std::string heading = std::string("StaticTextTitle") + column;
        EXPECT_TRUE(shown(heading)) << heading;
        EXPECT_FALSE(windowText(heading).empty()) << heading;
    }
}

TEST_F(ScoreScreenTest, SideGroupsOfACampaignGame)
{
    ASSERT_TRUE(sourcesFound);
    logic.setGameMode(GAME_SINGLE_PLAYER);
    addSide("", "", false);
    // The local player's allies and enemies lists decide the groups. The names must match those of
    // the sides added below.
    addSide("PlyrMe", "FactionChina", true, "PlyrFriend PlyrAir", "PlyrFoe PlyrHidden", true);
    // An empty base side and the side "America": counted with "USA", as is the base side "USA".
    addSide("PlyrFriend", "FactionAmerica", false, "PlyrMe", "");
    addSide("PlyrAir", "FactionUSAAir", false, "PlyrMe", "");
    addSide("PlyrFoe", "FactionChina", false, "", "PlyrMe");
    addSide("PlyrHidden", "FactionZUV", false, "", "PlyrMe");
    makePlayers();
    player(2).getScoreKeeper().addMoneyEarned(300);
    player(3).getScoreKeeper().addMoneyEarned(200);
    player(4).getScoreKeeper().addMoneyEarned(70);
    player(5).getScoreKeeper().addMoneyEarned(9);
    player(5).setListInScoreScreen(false); // excluded by the map's script
    open();
    EXPECT_EQ(rowText(0), "GUI:Player");
    EXPECT_EQ(rowText(1), "GUI:AmericaAllies") << "no \"GUI:USAAllies\" text: the America label";
    // One row sums the whole group: 300 from PlyrFriend and 200 from PlyrAir, though their
    // factions have different sides.
    EXPECT_EQ(resources(1), "500");
    EXPECT_EQ(rowText(2), "GUI:ChinaEnemies");
    // The local player is China too but has a row of its own, so this row holds only PlyrFoe's 70.
    EXPECT_EQ(resources(2), "70");
    EXPECT_FALSE(shown("StaticTextPlayer3")) << "the excluded ZUV enemy makes no row";
}

// A movie whose frames never fall due (a damaged file): it never reports its end. Each look at it
// notes whether the main thread's watchdog rests and the global data's movie flag is set.
class DamagedStream final : public VideoStream {
public:
    // Keeps a reference to the player's counter, so the stream must not outlive the
    // DamagedMoviePlayer that made it.
    explicit DamagedStream(int& watchedLooks) : m_watchedLooks(watchedLooks) {}
    bool isFrameReady() override
    {
        // The counter goes up for each condition that does not hold, so one look can add two. A
        // total of 0 means that both held at every look.
        if (TheWatchdog == nullptr || !TheWatchdog->isSuspended(Watchdog::MainThreadSubject))
            ++m_watchedLooks;
        if (TheWritableGlobalData == nullptr || !TheWritableGlobalData->playingMovie)
            ++m_watchedLooks;
        return false;
    }
    // Claims 300 frames, yet none ever becomes ready, so playback cannot reach the end by counting
    // them.
    int frameCount() const override { return 300; }
    int width() const override { return 64; }
    int height() const override { return 48; }

private:
    int& m_watchedLooks;
};

class DamagedMoviePlayer final : public VideoPlayer {
public:
    VideoStream* open(const AsciiString& name) override
    {
        // Any other name acts as a missing file: null comes back and the open is not counted.
        if (name != AsciiString("EndDamaged"))
            return nullptr;
        ++opened;
        return attachStream(std::make_unique<DamagedStream>(watchedLooks));
    }
    int opened = 0;
    int watchedLooks = 0;
};

TEST_F(ScoreScreenTest, FinalMoviesThatAreMissingOrDamagedEndTheCampaignQuietly)
{
    ASSERT_TRUE(sourcesFound);
    // Time moves only when something advances this clock, so the ten minutes of the damaged movie
    // pass without a real wait and can be measured to the millisecond.
    Tests::FakeClock clock;
    setEngineClock(&clock);
    int hangs = 0;
    Watchdog watchdog(clock, [&](Watchdog::Subject, uint32_t) { ++hangs; });
    Watchdog* savedWatchdog = TheWatchdog;
    TheWatchdog = &watchdog;
    Tests::VideoDisplay movies;
    movies.setWidth(800);
    movies.setHeight(600);
    TheDisplay = &movies;
    // Hides the fixture's player(int) for the rest of this test.
    DamagedMoviePlayer player;
    makeCampaign({"m1"});
    campaignGame();
    campaigns.setVictorious(true);
    for (const char* movie : {"EndMissing", "EndDamaged"}) {
        campaigns.currentCampaign()->m_finalVictoryMovie = AsciiString(movie);
        // Sets the campaign back to its only mission, so the second round starts from the same
        // state as the first.
        campaigns.setCampaignAndMission(AsciiString("USA"), AsciiString("m1"));
        // A fresh beat before the long playback, so that a hang counted later could only come from
        // this round.
        watchdog.beat(Watchdog::MainThreadSubject);
        const uint32_t before = currentTimeMs();
        open();
        tick();
        EXPECT_EQ(windowText("ButtonContinue"), "GUI:EndCampaign") << movie;
        const uint32_t spent = currentTimeMs() - before;
        if (std::string(movie) == "EndMissing") {
            EXPECT_EQ(spent, 0u) << "a missing movie is skipped";
        } else {
            // Ten minutes at most, in steps of 1 ms while no frame is due.
            EXPECT_GE(spent, 600000u);
            EXPECT_LE(spent, 600010u);
        }
        // The screen must go before the next round, or open() would push a second one on top of
        // it.
        shell.popImmediate();
        update();
    }
    // One, not two: "EndMissing" returns null before the counter is raised.
    EXPECT_EQ(player.opened, 1);
    EXPECT_EQ(player.watchedLooks, 0) << "the watchdog rests and the movie flag is set while the movie plays";
    EXPECT_FALSE(watchdog.isSuspended(Watchdog::MainThreadSubject)) << "and watches again after it";
    EXPECT_FALSE(TheWritableGlobalData->playingMovie);
    EXPECT_EQ(hangs, 0);
    // The display, the watchdog and the clock are locals of this test. The globals must let go of
    // them here, because the fixture's destructor still runs an update after they are gone.
    TheDisplay = &display;
    TheWatchdog = savedWatchdog;
    setEngineClock(nullptr);
}

// ---- skirmish statistics ----

class ScoreScreenSkirmishWinTest : public ScoreScreenFixture {
protected:
    // Every test of this class is a won skirmish. The map's name matters beyond the game itself:
    // it is the first part of the result keys, such as "Maps\Ridge\Ridge.map_4".
    ScoreScreenSkirmishWinTest()
    {
        logic.setGameMode(GAME_SKIRMISH);
        gameInfo.setMap(AsciiString("Maps\\Ridge\\Ridge.map"));
        gameInfo.occupy(0, 0);
        victory.won = true;
    }
    // Slot 0 is already occupied, so computers go in slots from 1 up. The tests pass team -1 for a
    // computer that is nobody's ally.
    void computer(int slot, SlotState level, int32_t team)
    {
        gameInfo.slots[slot].setState(level);
        gameInfo.slots[slot].setTeam(team);
    }
    void play(uint32_t endFrame)
    {
        addSide("", "", false);
        addSide("player0", "FactionAmerica", true, "", "", true);
        makePlayers();
        // Has to come before open(), since the statistics are written while the screen opens and
        // the end frame decides the speed honours.
        logic.setFrame(endFrame);
        open();
    }
    void printKeys()
    {
        const SkirmishStats written = stats();
        for (const auto& [key, value] : written.values())
            std::printf("SkirmishStats.ini: %s = %s\n", key.c_str(), value.c_str());
    }
};

TEST_F(ScoreScreenSkirmishWinTest, AloneAgainstTwoHardComputers)
{
    ASSERT_TRUE(sourcesFound);
    computer(1, SLOT_BRUTAL_AI, -1);
    computer(2, SLOT_BRUTAL_AI, -1);
    play(8000);
    printKeys();
    const SkirmishStats written = stats();
    EXPECT_EQ(written.getWins(), 1);
    EXPECT_EQ(written.getWinStreak(), 1);
    EXPECT_EQ(written.getBestWinStreak(), 1);
    EXPECT_EQ(written.getChallenge(), 2u);
    // 0xC000 is 0x4000 and 0x8000 together: frame 8000 lies below both limits, 9000 and 18000.
    EXPECT_EQ(written.getHonors() & 0xC000, 0xC000);
    EXPECT_EQ(written.getText("Maps\\Ridge\\Ridge.map_4", ""), "2");
    EXPECT_EQ(written.getLastHouse(), "America");
    EXPECT_EQ(written.getLoyalGames(), 0);
}

TEST_F(ScoreScreenSkirmishWinTest, AComputerAllyLeavesTheChallengeAlone)
{
    ASSERT_TRUE(sourcesFound);
    // Team 0 makes this computer the ally, and the one in slot 2 the only opponent. That is why
    // the map key below is 1 and not 2, and why the challenge stays at 0.
    computer(1, SLOT_BRUTAL_AI, 0);
    computer(2, SLOT_BRUTAL_AI, 1);
    play(20000);
    const SkirmishStats written = stats();
    EXPECT_EQ(written.getChallenge(), 0u);
    EXPECT_EQ(written.getWins(), 1);
    EXPECT_EQ(written.getWinStreak(), 1);
    EXPECT_EQ(written.getHonors(), 0) << "no honour at frame 20000";
    EXPECT_EQ(written.getText("Maps\\Ridge\\Ridge.map_4", ""), "1");
}

TEST_F(ScoreScreenSkirmishWinTest, TheEndFrameGivesTheSpeedHonors)
{
    ASSERT_TRUE(sourcesFound);
    struct Case {
        uint32_t frame;
        int honors;
    };
    // Each limit is tested on both sides: 8999 still earns both bits and 9000 loses 0x4000, then
    // 17999 keeps 0x8000 and 18000 loses it. A limit itself is already too late.
    for (const Case c : {Case{8999, 0x4000 | 0x8000}, Case{9000, 0x8000}, Case{17999, 0x8000}, Case{18000, 0}}) {
        // Honours stay in the file from game to game, so without this the last case would still
        // find 0x8000 from the one before.
        std::filesystem::remove(stats().path());
        computer(1, SLOT_EASY_AI, -1);
        // play() adds its two sides again on each pass; without clearing, the list would grow and
        // the players would no longer match.
        sides.clear();
        play(c.frame);
        EXPECT_EQ(stats().getHonors(), c.honors) << c.frame;
        shell.popImmediate();
        update();
    }
}

TEST_F(ScoreScreenSkirmishWinTest, OpponentsRaiseTheMapKeysAndSuperweaponsTheirFlags)
{
    ASSERT_TRUE(sourcesFound);
    {
        SkirmishStats before(userGlobals.getUserDataFolder());
        before.setMapResult("Maps\\Ridge\\Ridge.map", 2, 6); // larger: stays
        before.setMapResult("Maps\\Ridge\\Ridge.map", 4, 1); // smaller: raised
        // Saved before open(), so the screen finds these results on disk and has to merge its own
        // with them.
        ASSERT_TRUE(before.save());
    }
    computer(1, SLOT_EASY_AI, -1);
    computer(2, SLOT_MED_AI, -1);
    computer(3, SLOT_BRUTAL_AI, -1);
    computer(4, SLOT_BRUTAL_AI, -1);
    ThingFactory things;
    // Does by hand what play() does, because the built objects must be filled in between making
    // the players and opening the screen. The lambda names a reference as its return type;
    // otherwise built would not refer to the keeper's own map.
    ScoreKeeper::CountMap& built = [&]() -> ScoreKeeper::CountMap& {
        addSide("", "", false);
        addSide("player0", "FactionAmerica", true, "", "", true);
        makePlayers();
        return player(1).getScoreKeeper().objectsBuilt();
    }();
    // The names carry different prefixes, and each must still raise its flag.
    for (const char* name : {"Demo_ZUVScudStorm", "Boss_ParticleCannonUplink", "Tank_ChinaNuclearMissileLauncher"})
        built[things.newTemplate(AsciiString(name))] = 1;
    logic.setFrame(30000);
    open();
    const SkirmishStats written = stats();
    EXPECT_EQ(written.getText("Maps\\Ridge\\Ridge.map_2", ""), "6");
    // Counts opponents of medium level or harder: one medium and two brutal make 3. By the same
    // count "_4" gets 2, and "_2" would get 4, less than the 6 already stored.
    EXPECT_EQ(written.getText("Maps\\Ridge\\Ridge.map_3", ""), "3");
    EXPECT_EQ(written.getText("Maps\\Ridge\\Ridge.map_4", ""), "2");
    EXPECT_TRUE(written.hasBuiltSCUD() && written.hasBuiltPPC() && written.hasBuiltNuke());
    // An exact comparison: at frame 30000, past the 18000 limit, neither speed bit may be present.
    EXPECT_EQ(written.getHonors(), 0x20000);
    EXPECT_EQ(written.getChallenge(), 2u) << "alone against computers, two of them hard";
}

} // namespace
