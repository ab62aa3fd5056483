// The load screens over the sample layouts: which screen a game start gets, the movie screens' bar
// over the movie and the loading steps, the ends of a movie loop, the briefing script and the title
// wait, the multiplayer rows and the map-transfer screen the lobby shows.
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/Watchdog.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/Menus/LoadScreens.h"
#include "GameEngine/GameClient/Menus/MenusLobbyScreens.h"
#include "GameEngine/GameClient/Video/FFmpegVideoPlayer.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "Main/EngineStartServices.h"
#include "Tests/GameEngine/GameClient/Menus/GameSetupFixture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/MediaFixtures.h"
#include "Tests/Support/RecordingAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Tests::narrow;

// A display that makes memory video buffers and counts its frames.
class FrameDisplay final : public Tests::RecordingDisplay {
public:
    std::unique_ptr<VideoBuffer> createVideoBuffer() override
    {
        return std::make_unique<MemoryVideoBuffer>(VideoBuffer::TYPE_X8R8G8B8);
    }
    // The hook runs before the base class draws, so a test reads the bar as it stands for this
    // very frame.
    void draw() override
    {
        ++frames;
        if (onDraw)
            onDraw();
        RecordingDisplay::draw();
    }
    int frames = 0;
    // Tests store lambdas here that capture their locals by reference, so it must be reset before
    // those locals go.
    std::function<void()> onDraw;
};

// Events played get handles from 100 on; stops are listed.
class LoadScreenAudio final : public Tests::RecordingAudioDevice {
public:
    // Numbering starts at 100 for each test, so the first sound of a test can be recognised by its
    // handle when it is stopped.
    AudioHandle addAudioEvent(const AudioEventRTS& event) override
    {
        added.push_back(event.getEventName().str());
        return m_next++;
    }
    // Also receives special values such as AHSV_StopTheMusicFade, so the list mixes stopped sounds
    // with requests to fade the music.
    void removeAudioEvent(AudioHandle handle) override { removed.push_back(handle); }
    std::vector<std::string> added;
    std::vector<AudioHandle> removed;

private:
    AudioHandle m_next = 100;
};

// The local load percentages sent and the network's services.
class LoadNetwork final : public Tests::FakeNetwork {
public:
    void updateLoadProgress(int32_t percent) override { sent.push_back(percent); }
    void liteUpdate() override { ++served; }
    std::vector<int32_t> sent;
    int served = 0;
};

// A movie whose header promises `promised` frames: `real` of them decode (each frameNext takes a
// frame's time on the clock), or, with `stalled`, none is ever ready.
class FakeMovie final : public VideoStream {
public:
    FakeMovie(Tests::FakeClock& clock, int promised, int real, bool stalled)
        : m_clock(clock), m_promised(promised), m_real(real), m_stalled(stalled)
    {}
    bool isFrameReady() override { return !m_stalled; }
    // Time passes on every call, the failing one included. The stream starts on frame 0, so with
    // 20 real frames 19 calls succeed and the twentieth sets the end, after 20 * 33 = 660 ms.
    bool frameNext() override
    {
        m_clock.advanceMilliseconds(33);
        if (m_index + 1 >= m_real) {
            m_end = true;
            return false;
        }
        ++m_index;
        return true;
    }
    int frameIndex() const override { return m_index; }
    // Reports the promised length, not the real one, so a loop that trusts this count would wait
    // for frames that do not come.
    int frameCount() const override { return m_promised; }
    int width() const override { return 64; }
    int height() const override { return 48; }
    bool isEndReached() const override { return m_end; }

private:
    Tests::FakeClock& m_clock;
    int m_promised;
    int m_real;
    bool m_stalled;
    int m_index = 0;
    bool m_end = false;
};

class FakeMoviePlayer final : public VideoPlayer {
public:
    VideoStream* open(const AsciiString&) override { return make(); }
    // Must be set before a screen opens a movie, as calling an empty function throws. It makes a
    // new stream for each open, and the test neither keeps nor deletes it.
    std::function<VideoStream*()> make;
};

FFmpegVideoPlayerSetup clipPlayerSetup()
{
    FFmpegVideoPlayerSetup setup;
    // The test clips are AVI data in files named .bik, so the avi demuxer has to be allowed beside
    // bink.
    setup.demuxers = "bink,avi";
    return setup;
}

// The harness with the load-screen layouts, a display that counts frames, the engine clock faked,
// an audio manager that lists what plays, a campaign manager and the movie player over the clips
// the test writes; no network unless the test sets one.
class LoadScreenBench : public Tests::GameSetupFixture {
protected:
    // The globals are saved in the initialiser list, before the body replaces them. The values
    // must stand in the order of the fields of m_saved, since the struct is filled by position.
    LoadScreenBench()
        : player(clock, clipPlayerSetup()), m_saved{TheDisplay,     TheAudio,   TheCampaignManager,
                                                    TheVideoPlayer, TheNetwork, TheWatchdog}
    {
        frames.setWidth(800);
        frames.setHeight(600);
        TheDisplay = &frames;
        // From here on time moves only when a test or the code under test advances the fake clock,
        // which makes the exact durations in these tests possible.
        setEngineClock(&clock);
        TheAudio = &audio;
        TheCampaignManager = &campaigns;
        TheVideoPlayer = &player;
        TheNetwork = nullptr;
        addColours(8);
        // The flag is static and outlives a screen, so it is reset here to keep one test from
        // handing a title wait to the next.
        ShellGameLoadScreen::setTitlePending(false);
    }
    ~LoadScreenBench() override
    {
        // The windows are destroyed while the fakes are still installed. Only then do the globals
        // go back, because the fakes are members that die right after this body.
        world.manager.destroyAllWindows();
        world.manager.update();
        setEngineClock(nullptr);
        TheDisplay = m_saved.display;
        TheAudio = m_saved.audio;
        TheCampaignManager = m_saved.campaigns;
        TheVideoPlayer = m_saved.videos;
        TheNetwork = m_saved.network;
        TheWatchdog = m_saved.watchdog;
    }

    // A clip of that many frames at 30 per second, known to the player by its name.
    void clip(const char* name, int frameCount)
    {
        folder.makeFolder("Data/Movies");
        Tests::MediaVideo video;
        video.frames = frameCount;
        // Writes a real file, so the player decodes it as it would a shipped movie. The name
        // passed here must match the mission's movie name.
        Tests::writeMedia(folder.path(std::string("Data/Movies/") + name + ".bik"), "avi", &video, nullptr);
        player.addVideo({AsciiString(name), AsciiString(name), AsciiString()});
    }
    // The current campaign with one mission playing the movie.
    Mission& mission(const char* campaignName, bool challenge, const char* movie)
    {
        // The mission is added before setCampaign makes the campaign current, so the campaign
        // already has its first mission when it is chosen. The returned reference lets a test add
        // a voice, objectives or an opponent before the screen starts. An empty movie name stands
        // for no movie.
        Campaign* campaign = campaigns.newCampaign(AsciiString(campaignName));
        campaign->m_isChallengeCampaign = challenge;
        campaign->m_firstMission = AsciiString("m1");
        Mission* made = campaign->newMission(AsciiString("m1"));
        made->m_introMovie = AsciiString(movie);
        campaigns.setCampaign(AsciiString(campaignName));
        return *made;
    }
    std::string windowText(MenuLoadScreen& screen, const char* name)
    {
        GameWindow* shown = screen.window(name);
        return shown != nullptr ? narrow(staticTextContents(shown)) : "<none>";
    }
    bool hidden(MenuLoadScreen& screen, const char* name)
    {
        GameWindow* shown = screen.window(name);
        // A missing window fails the test and then counts as hidden, so callers can go on without
        // a null pointer.
        EXPECT_NE(shown, nullptr) << name;
        return shown == nullptr || shown->isHidden();
    }

    // Declared before the player, which is built with it, so that it is also destroyed after the
    // player.
    Tests::FakeClock clock;
    FrameDisplay frames;
    LoadScreenAudio audio;
    CampaignManager campaigns;
    FFmpegVideoPlayer player;

private:
    // The constructor fills these by position, so a new or moved field needs the same change in
    // its initialiser list.
    struct {
        Display* display;
        AudioManager* audio;
        CampaignManager* campaigns;
        VideoPlayerInterface* videos;
        NetworkInterface* network;
        Watchdog* watchdog;
    } m_saved;
};

// --- LoadScreenChoiceTest ---

class LoadScreenChoiceTest : public LoadScreenBench {};

TEST_F(LoadScreenChoiceTest, TheGameModeAndTheCampaignChooseTheScreen)
{
    EngineStartServices services;
    GameStartServices* savedServices = TheGameStartServices;
    // Points at a local object, so the old pointer has to be restored before the test returns.
    TheGameStartServices = &services;
    const char* const Shell = typeid(ShellGameLoadScreen).name();
    const char* const Challenge = typeid(ChallengeLoadScreen).name();
    const char* const Campaign = typeid(SinglePlayerLoadScreen).name();
    const char* const Multi = typeid(MultiPlayerLoadScreen).name();
    // Mode 0 is the one that looks at the campaign: a challenge or an ordinary one picks its own
    // screen, while a saved game or no campaign gets the shell's. Modes 1 and 2 get the
    // multiplayer screen, 3 and 4 the shell's, and 5 and 6 none.
    const struct {
        int32_t mode;
        const char* campaign; // none: no current campaign
        bool challenge;
        bool savedGame;
        const char* made; // none: no screen
    } cases[] = {
        {0, "challenge_1", true, false, Challenge}, {0, "usa", false, false, Campaign},
        {0, "challenge_1", true, true, Shell},      {0, nullptr, false, false, Shell},
        {1, nullptr, false, false, Multi},          {2, nullptr, false, false, Multi},
        {3, nullptr, false, false, Shell},          {4, nullptr, false, false, Shell},
        {5, nullptr, false, false, nullptr},        {6, nullptr, false, false, nullptr},
    };
    for (const auto& c : cases) {
        // Clears the current campaign first, so that a row without one does not inherit the
        // campaign of the row before.
        campaigns.setCampaign(AsciiString());
        if (c.campaign != nullptr)
            mission(c.campaign, c.challenge, "");
        logic.setGameMode(c.mode);
        logic.createLoadScreen(c.savedGame);
        const LoadScreen* screen = logic.loadScreen();
        // typeid on the dereferenced pointer gives the object's real class. The null check comes
        // first because typeid throws on a null pointer to a polymorphic type.
        const std::string made = screen != nullptr ? typeid(*screen).name() : "none";
        EXPECT_EQ(made, c.made != nullptr ? c.made : "none") << "mode " << c.mode << " saved " << c.savedGame;
    }
    // The mode is put back while the local services are still installed, since createLoadScreen
    // may need them.
    logic.setGameMode(GAME_NONE);
    logic.createLoadScreen(false);
    TheGameStartServices = savedServices;
}

// --- LoadScreenChallengeTest ---

class LoadScreenChallengeTest : public LoadScreenBench {};

TEST_F(LoadScreenChallengeTest, TheBarRunsOnceOverTheMovieAndTheLoading)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    clip("Versus60", 60);
    mission("challenge_1", true, "Versus60");
    ChallengeLoadScreen screen;
    std::vector<int32_t> checkpoints;
    frames.onDraw = [&] {
        // Every second frame is a checkpoint of a 60-frame movie.
        if (const VideoStream* stream = player.firstStream(); stream != nullptr && stream->frameIndex() % 2 == 0)
            checkpoints.push_back(progressBarPercent(screen.progressBar()));
    };
    screen.init(nullptr);
    // The hook captures the local vector and the screen, and the updates below draw again.
    // Clearing it keeps the loading steps out of the checkpoints.
    frames.onDraw = nullptr;
    for (std::size_t i = 0; i < checkpoints.size(); ++i)
        std::printf("checkpoint %zu: bar %d\n", i + 1, checkpoints[i]);
    // The frames drawn are 1 to 59, and the even ones from 2 to 58 make 29 checkpoints.
    ASSERT_EQ(checkpoints.size(), 29u);
    EXPECT_EQ(checkpoints.front(), 1);
    EXPECT_EQ(checkpoints.back(), 23);
    EXPECT_TRUE(std::is_sorted(checkpoints.begin(), checkpoints.end()));
    EXPECT_EQ(frames.frames, 59) << "one drawn frame per movie frame after the first";
    // The movie owns the first 23 percent and loading the other 77. Step 50 gives 23 + 38.5, shown
    // as 61, and step 93 gives 23 + 71.61, shown as 94. Step 1 adds less than one point, and 101
    // leaves the bar full.
    const struct {
        int32_t step;
        int32_t bar;
    } steps[] = {{0, 23}, {1, 23}, {50, 61}, {93, 94}, {100, 100}, {101, 100}};
    for (const auto& s : steps) {
        screen.update(s.step);
        std::printf("step %d: bar %d\n", s.step, progressBarPercent(screen.progressBar()));
        EXPECT_EQ(progressBarPercent(screen.progressBar()), s.bar) << "step " << s.step;
    }
    // Each update draws one frame, the one for step 101 included.
    EXPECT_EQ(frames.frames, 59 + 6);
}

TEST_F(LoadScreenChallengeTest, AMovieOfTwentyFramesHasNoCheckpoints)
{
    ASSERT_TRUE(sourcesFound);
    clip("Versus20", 20);
    mission("challenge_1", true, "Versus20");
    ChallengeLoadScreen screen;
    std::vector<int32_t> bars;
    frames.onDraw = [&] { bars.push_back(progressBarPercent(screen.progressBar())); };
    screen.init(nullptr);
    frames.onDraw = nullptr;
    EXPECT_EQ(bars.size(), 19u);
    // Without checkpoints the bar stays at 0 through the movie. The first loading step then puts
    // it at 23, so loading starts from the same place whatever the movie's length.
    EXPECT_TRUE(std::all_of(bars.begin(), bars.end(), [](int32_t bar) { return bar == 0; }));
    screen.update(0);
    EXPECT_EQ(progressBarPercent(screen.progressBar()), 23);
}

TEST_F(LoadScreenChallengeTest, AShortOrStalledMovieEndsTheLoopAndLoadingGoesOn)
{
    ASSERT_TRUE(sourcesFound);
    FakeMoviePlayer fakes;
    // The fake is a local object, so the bench's own player is put back at the end of the test.
    TheVideoPlayer = &fakes;
    mission("challenge_1", true, "Versus");
    const struct {
        const char* what;
        int real;
        bool stalled;
        // A range rather than one value: the truncated movie takes 20 * 33 = 660 ms, and the
        // stalled one 60 * 33 + 2000 = 3980 ms.
        uint32_t minMs, maxMs; // time the loop took
    } cases[] = {
        // The file ends after 20 of 60 frames: the stream's end, after 20 frames' time.
        {"truncated", 20, false, 600, 700},
        // No frame is ever ready: 60 frames of 33 ms and 2 s.
        {"stalled", 60, true, 3980, 3981},
    };
    for (const auto& c : cases) {
        // The lambda is made anew for each case and refers to the loop's current entry. It is used
        // only while that entry's screen runs its movie.
        fakes.make = [&] { return new FakeMovie(clock, 60, c.real, c.stalled); };
        ChallengeLoadScreen screen;
        const uint32_t start = clock.multimediaTimeMs();
        screen.init(nullptr);
        const uint32_t took = clock.multimediaTimeMs() - start;
        EXPECT_GE(took, c.minMs) << c.what;
        EXPECT_LE(took, c.maxMs) << c.what;
        screen.update(0);
        EXPECT_EQ(progressBarPercent(screen.progressBar()), 23) << c.what;
    }
    TheVideoPlayer = &player;
}

TEST_F(LoadScreenChallengeTest, TheVersusScriptIntroducesBothGenerals)
{
    ASSERT_TRUE(sourcesFound);
    // An empty string from loadDefinitions means there was no error. The second general's three
    // taunts are the same sound, so the check below holds whichever one is picked.
    ASSERT_EQ(
        Tests::loadDefinitions("ChallengeValdors\n"
                               "  GeneralPersona0\n    BioNameString = GEN:Asha\n    BioRankString = GEN:AshaRank\n"
                               "    Campaign = challenge_1\n    NameSound = AshaName\n  End\n"
                               "  GeneralPersona1\n    BioNameString = GEN:Orin\n    Campaign = challenge_2\n"
                               "    NameSound = OrinName\n    TauntSound1 = OrinTaunt\n    TauntSound2 = OrinTaunt\n"
                               "    TauntSound3 = OrinTaunt\n  End\nEnd\n"),
        "");
    // Just this text is defined. The others appear as their keys, which is why the big name on the
    // right begins with "GE" from "GEN:Orin".
    text.texts["GEN:AshaRank"] = "Major";
    FakeMoviePlayer fakes;
    fakes.make = [&] { return new FakeMovie(clock, 60, 10, false); };
    TheVideoPlayer = &fakes;
    // The opponent is written in small letters while the definition says "GEN:Orin", so the match
    // must ignore case. The campaign name makes the first persona the player's own general.
    mission("challenge_1", true, "Versus").m_generalName = AsciiString("gen:orin");
    ChallengeLoadScreen screen;
    screen.init(nullptr);
    // After the movie: one of the opponent's taunts, then the ambient sound.
    EXPECT_EQ(audio.added, (std::vector<std::string>{"OrinTaunt", "LoadScreenAmbient"}));
    audio.added.clear();
    const auto shown = [&](const char* name) { return !hidden(screen, name); };
    // The script is driven by frame number, apart from any movie, so each check can stand right
    // before and right on the frame where something changes.
    screen.runVersus(19);
    EXPECT_FALSE(shown("BioNameLeft"));
    screen.runVersus(20);
    EXPECT_TRUE(shown("BioNameLeft") && shown("BioStrategyRight"));
    screen.runVersus(24);
    EXPECT_TRUE(shown("BioBirthplaceEntryLeft"));
    EXPECT_EQ(windowText(screen, "BioBirthplaceEntryLeft"), "");
    // Run frame by frame, because the typing adds its letters on particular frames and a skipped
    // frame would lose one.
    for (int frame = 25; frame <= 29; ++frame)
        screen.runVersus(frame);
    // Frames 26 and 28 typed: the birthplace entry shows the rank.
    EXPECT_EQ(windowText(screen, "BioBirthplaceEntryLeft"), "Ma");
    EXPECT_EQ(windowText(screen, "BigNameEntryRight"), "GE");
    EXPECT_FALSE(shown("PortraitMovieLeft"));
    screen.runVersus(35);
    EXPECT_TRUE(shown("PortraitMovieLeft") && shown("PortraitMovieRight"));
    // The player's general is named on the frame that shows the portraits. The opponent's name
    // follows later, after the announcer.
    EXPECT_EQ(audio.added, std::vector<std::string>{"AshaName"});
    // Each window is checked hidden before its frame and shown on it. The frames rise, because the
    // script runs forward.
    for (const auto& [frame, window] : {std::pair{63, "CircleAlphaOuter"}, std::pair{74, "CircleAlphaInner"},
                                        std::pair{80, "VersusBackdrop"}, std::pair{98, "OverlayVs"}}) {
        EXPECT_FALSE(shown(window)) << window;
        screen.runVersus(frame);
        EXPECT_TRUE(shown(window)) << window;
    }
    screen.runVersus(140);
    EXPECT_EQ(audio.added, (std::vector<std::string>{"AshaName", "Taunts_VCAnnouncer12", "OrinName"}));
    TheVideoPlayer = &player;
}

TEST_F(LoadScreenChallengeTest, TheBriefingScriptTypesTheObjectivesInTheBaseGame)
{
    ASSERT_TRUE(sourcesFound);
    text.texts["OBJ:First"] = "Go";
    text.texts["OBJ:Second"] = "Hold";
    // No movie is named, so the loop below drives the script alone.
    Mission& played = mission("usa", false, "");
    played.m_objectiveLines[0] = AsciiString("OBJ:First");
    played.m_objectiveLines[1] = AsciiString("OBJ:Second");
    played.m_briefingVoice.setEventName(AsciiString("BriefingUSA01"));
    SinglePlayerLoadScreen screen(false);
    screen.init(nullptr);
    const auto voices = [&] {
        return std::count(audio.calls.begin(), audio.calls.end(), "playImmediately BriefingUSA01");
    };
    struct Seen {
        bool cameo3, cameo0, objectives;
        long voices;
        std::string line0, line1;
    };
    // Sized for frames 0 to 730 inclusive, so that seen[730] exists.
    std::vector<Seen> seen(731);
    // All frames run in order and each one's state is stored, so the checks below can compare
    // neighbouring frames without running the script again.
    for (int frame = 0; frame <= 730; ++frame) {
        screen.runBriefing(frame);
        seen[frame] = {!hidden(screen, "StaticTextCameoText3"), !hidden(screen, "StaticTextCameoText0"),
                       !hidden(screen, "ObjectivesWin"),        voices(),
                       windowText(screen, "StaticTextLine0"),   windowText(screen, "StaticTextLine1")};
    }
    EXPECT_FALSE(seen[250].cameo3);
    EXPECT_TRUE(seen[251].cameo3);
    EXPECT_EQ(seen[254].voices, 0);
    // The voice starts on frame 255 and the count is still 1 at frame 730, so it is started once
    // and not on every later frame.
    EXPECT_EQ(seen[255].voices, 1);
    EXPECT_EQ(seen[730].voices, 1);
    EXPECT_FALSE(seen[355].objectives);
    EXPECT_TRUE(seen[356].objectives);
    // The objectives appear one frame before typing begins. Then one letter comes per frame: "Go"
    // fills 357 and 358, and "Hold" runs from 359 to 362 on the second line.
    EXPECT_EQ(seen[356].line0, "");
    EXPECT_EQ(seen[357].line0, "G");
    EXPECT_EQ(seen[358].line0, "Go");
    EXPECT_EQ(seen[359].line1, "H");
    EXPECT_EQ(seen[362].line1, "Hold");
    EXPECT_EQ(seen[730].line1, "Hold");
    EXPECT_FALSE(seen[433].cameo0);
    // Together with the checks around it this fixes the caption's time on screen: frames 434 to
    // 458, which is 25 frames.
    EXPECT_TRUE(seen[434].cameo0);
    EXPECT_TRUE(seen[458].cameo0);
    EXPECT_FALSE(seen[459].cameo0);
}

TEST_F(LoadScreenChallengeTest, TheMovieDrivesTheBriefingInTheBaseGameOnly)
{
    ASSERT_TRUE(sourcesFound);
    // 300 frames reach past frame 255, where the script starts the voice, so the base game's movie
    // is long enough to show the briefing at work.
    clip("Intro300", 300);
    mission("usa", false, "Intro300").m_briefingVoice.setEventName(AsciiString("BriefingUSA01"));
    for (const bool expansion : {false, true}) {
        // The same recorder serves both passes, so the first pass's voice must not be counted in
        // the second.
        audio.calls.clear();
        SinglePlayerLoadScreen screen(expansion);
        screen.init(nullptr);
        const bool voiced = std::count(audio.calls.begin(), audio.calls.end(), "playImmediately BriefingUSA01") == 1;
        EXPECT_EQ(voiced, !expansion) << "expansion " << expansion;
        EXPECT_EQ(hidden(screen, "StaticTextCameoText3"), expansion) << "expansion " << expansion;
        // The expansion's screen closes the movie once it has played.
        EXPECT_EQ(screen.root()->getInstanceData()->getVideoBuffer() == nullptr, expansion);
        // Both versions end the movie at 23 percent, so the briefing makes no difference to the
        // bar.
        EXPECT_EQ(windowText(screen, "Percent"), "23%");
        screen.update(100);
        EXPECT_EQ(windowText(screen, "Percent"), "100%");
    }
}

TEST_F(LoadScreenChallengeTest, TheTitleShowsOnTheFirstShellGameScreenOnly)
{
    ASSERT_TRUE(sourcesFound);
    auto* title = new Image;
    title->setName(AsciiString("TitleScreen"));
    images.addImage(title);
    // The flag is set once, outside the loop. The first screen uses it up, so the second must
    // start without a title or a wait.
    ShellGameLoadScreen::setTitlePending(true);
    globals.afterIntro = true;
    for (const bool first : {true, false}) {
        clock.setMultimediaTimeMs(4'294'966'000u); // the wait crosses the timer's wrap
        const int drawn = frames.frames;
        ShellGameLoadScreen screen;
        screen.init(nullptr);
        // The wait starts 1296 ms before the 32-bit timer wraps and ends at 1704. Unsigned
        // subtraction still gives 3000, where comparing the two times directly would go wrong.
        const uint32_t waited = clock.multimediaTimeMs() - 4'294'966'000u;
        EXPECT_EQ(waited, first ? 3000u : 0u) << "first " << first;
        // 30 frames over 3000 ms: one every 100 ms while the title stands.
        EXPECT_EQ(frames.frames - drawn, first ? 30 : 0);
        EXPECT_EQ(screen.root()->getInstanceData()->m_enabledDrawData[0].image == title, first);
        EXPECT_EQ(hidden(screen, "StaticTextLegal"), !first);
        EXPECT_FALSE(globals.afterIntro);
        EXPECT_FALSE(hidden(screen, "ProgressLoad"));
        screen.update(42);
        // This bar takes the step as it is, 42 for 42, with no share set aside for a movie.
        EXPECT_EQ(progressBarPercent(screen.progressBar()), 42);
    }
}

// --- LoadScreenMultiplayerTest ---

class LoadScreenMultiplayerTest : public LoadScreenBench {
protected:
    // Fills slots 0, 3 and 5 with the local player, a computer and a guest. The gaps between them
    // show whether rows are packed or follow the slot numbers.
    LoadScreenMultiplayerTest()
    {
        EXPECT_EQ(
            Tests::loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  LoadScreenMusic = BlueLoading\nEnd\n"),
            "");
        setup.setMap(AsciiString("Maps\\Duel\\Duel.map"));
        setup.human(0, true);
        setup.slots[0].setName(UnicodeString(u"Local"));
        setup.slots[0].setColor(2);
        setup.slots[3].setState(SLOT_EASY_AI, u"Computer");
        setup.slots[3].setColor(4);
        setup.human(5, false);
        setup.slots[5].setName(UnicodeString(u"Guest"));
        setup.slots[5].setColor(6);
        // All slots use template 0, the faction defined above, so its music is the one expected
        // from the load screen.
        for (GameSlot& slot : setup.slots)
            slot.setPlayerTemplate(0);
        TheGameInfo = &setup;
    }
    // The record is a member and dies after this body, so the global goes back to the base
    // fixture's game info first.
    ~LoadScreenMultiplayerTest() override { TheGameInfo = &gameInfo; }
    Tests::SetupRecord setup;
};

TEST_F(LoadScreenMultiplayerTest, ThreePlayersFillTheFirstThreeRows)
{
    ASSERT_TRUE(sourcesFound);
    MultiPlayerLoadScreen screen;
    screen.init(&setup);
    // Occupied slots take the rows in slot order without gaps, and an empty slot answers -1.
    const int32_t rows[8] = {0, -1, -1, 1, -1, 2, -1, -1};
    for (int32_t slot = 0; slot < 8; ++slot)
        EXPECT_EQ(screen.rowOfSlot(slot), rows[slot]) << "slot " << slot;
    EXPECT_EQ(windowText(screen, "StaticTextPlayer0"), "Local");
    EXPECT_EQ(windowText(screen, "StaticTextPlayer2"), "Guest");
    EXPECT_EQ(windowText(screen, "StaticTextTeam0"), "Team:0");
    EXPECT_FALSE(hidden(screen, "ProgressLoad0"));
    EXPECT_TRUE(hidden(screen, "ProgressLoad1")) << "a computer's bar";
    for (int row = 3; row < 8; ++row)
        for (const char* name : {"ProgressLoad", "StaticTextPlayer", "StaticTextSide", "StaticTextTeam"})
            EXPECT_TRUE(hidden(screen, (name + std::to_string(row)).c_str())) << name << row;
    // Without "LoadingBar_ProgressCenter0" the bar's fill takes the player's colour.
    EXPECT_EQ(screen.rowBar(0)->getInstanceData()->m_enabledDrawData[4].color, 0xFF000002u);
    EXPECT_EQ(screen.window("StaticTextPlayer0")->getEnabledTextColor(), 0xFF000002u);
    // The faction's music after a fade of the music playing.
    EXPECT_EQ(audio.added, std::vector<std::string>{"BlueLoading"});
    // Only the request to fade the music is listed; no sound that was started has been stopped
    // yet.
    EXPECT_EQ(audio.removed, std::vector<AudioHandle>{AHSV_StopTheMusicFade});
}

TEST_F(LoadScreenMultiplayerTest, StepsGoOverTheNetworkOrToTheLocalRow)
{
    ASSERT_TRUE(sourcesFound);
    LoadNetwork network;
    for (const bool networked : {true, false}) {
        // With a network the step is sent and the local bar waits at 0. Without one the step goes
        // straight to the local player's row.
        TheNetwork = networked ? &network : nullptr;
        MultiPlayerLoadScreen screen;
        screen.init(&setup);
        const int drawn = frames.frames;
        screen.update(40);
        // 101 is out of range: the frame is still drawn and the network still served, but the
        // value is neither sent nor shown.
        screen.update(101);
        EXPECT_EQ(frames.frames - drawn, 2) << "networked " << networked;
        EXPECT_EQ(progressBarPercent(screen.rowBar(0)), networked ? 0 : 40) << "networked " << networked;
        // Slot 5 sits in row 2, so its bar takes the 70, and the following 101 is dropped. Slot 1
        // is empty and has no row, so its 80 must not land in row 1, the computer's.
        screen.setPlayerProgress(5, 70);
        screen.setPlayerProgress(5, 101);
        screen.setPlayerProgress(1, 80);
        EXPECT_EQ(progressBarPercent(screen.rowBar(2)), 70);
        EXPECT_EQ(progressBarPercent(screen.rowBar(1)), 0);
    }
    // One pass had a network, so these totals belong to that pass: two updates served it twice but
    // sent a single valid step.
    EXPECT_EQ(network.sent, std::vector<int32_t>{40});
    EXPECT_EQ(network.served, 2);
}

TEST_F(LoadScreenMultiplayerTest, TheTransferScreenShowsEachChangeOnce)
{
    ASSERT_TRUE(sourcesFound);
    text.texts["MapTransfer:Timeout"] = "%d:%02d left";
    text.texts["MapTransfer:CurrentFile"] = "File %s";
    MenusLobbyScreens lobby;
    lobby.showMapTransferScreen(true);
    ASSERT_NE(lobby.mapTransferScreen(), nullptr);
    // The reference is good only until showMapTransferScreen(false) below, which removes the
    // screen.
    MapTransferLoadScreen& screen = *lobby.mapTransferScreen();
    EXPECT_EQ(screen.rowOfSlot(3), -1) << "computers get no row";
    // Computers are skipped here, so the guest moves up to row 1. On the multiplayer load screen
    // the same slot has row 2.
    EXPECT_EQ(screen.rowOfSlot(5), 1);
    EXPECT_TRUE(hidden(screen, "ProgressLoad0")) << "the sender's bar";
    screen.setPlayerTransfer(5, 50, AsciiString("MapTransfer:Recieving"));
    // The same percentage with another label changes nothing, and neither does 101 with "Done", so
    // the label and bar of the first call stay.
    screen.setPlayerTransfer(5, 50, AsciiString("MapTransfer:Preparing"));
    screen.setPlayerTransfer(5, 101, AsciiString("MapTransfer:Done"));
    EXPECT_EQ(windowText(screen, "StaticTextProgress1"), "MapTransfer:Recieving");
    EXPECT_EQ(progressBarPercent(screen.window("ProgressLoad1")), 50);
    // 75 seconds are split into 1 minute and 15 seconds for the "%d:%02d" text.
    screen.setSecondsLeft(75);
    EXPECT_EQ(windowText(screen, "StaticTextTimeout"), "1:15 left");
    // The folders are cut from a path, and a bare name, as in the next call, passes unchanged.
    screen.setCurrentFile(AsciiString("Maps\\Duel\\Duel.map"));
    EXPECT_EQ(windowText(screen, "StaticTextCurrentFile"), "File Duel.map");
    screen.setCurrentFile(AsciiString("Duel.tga"));
    EXPECT_EQ(windowText(screen, "StaticTextCurrentFile"), "File Duel.tga");
    lobby.showMapTransferScreen(false);
    EXPECT_EQ(lobby.mapTransferScreen(), nullptr);
    // One update is run before the check, so that windows marked for destruction are really gone.
    update();
    EXPECT_EQ(find("MapTransferScreen.wnd:MapTransferScreenParent"), nullptr) << "the screen's windows went with it";
}

TEST_F(LoadScreenMultiplayerTest, ALongTransferBeatsTheWatchdog)
{
    ASSERT_TRUE(sourcesFound);
    int reports = 0;
    Watchdog watchdog(
        clock, [&](Watchdog::Subject, uint32_t) { ++reports; }, [] { return false; });
    // The watchdog is local, so the global is cleared again before the test ends.
    TheWatchdog = &watchdog;
    watchdog.beat(Watchdog::MainThreadSubject); // the main loop's last pass before the transfer
    MapTransferLoadScreen screen;
    screen.init(&setup);
    const uint32_t start = clock.multimediaTimeMs();
    // The guest would need 130 s; the watchdog is polled on every pass as its thread would.
    const bool sent = sendOneMapFile(screen, AsciiString("Maps\\Duel\\Duel.map"), [&](int32_t slot) {
        // The callback runs on every pass of the transfer loop, so a stretch without a beat that
        // is longer than the watchdog allows would be reported here.
        watchdog.poll();
        const uint32_t elapsed = clock.multimediaTimeMs() - start;
        // The guest gains one percent every 1300 ms and would need 130 s. The other slots answer
        // -1, so the transfer depends on the guest alone.
        return slot == 5 ? static_cast<int32_t>(std::min<uint32_t>(elapsed / 1300, 100)) : -1;
    });
    TheWatchdog = nullptr;
    // The transfer gives up after about 120 s. By then the guest has 120000 / 1300 = 92 percent,
    // which is the bar's last value.
    EXPECT_FALSE(sent);
    EXPECT_EQ(reports, 0);
    EXPECT_GE(clock.multimediaTimeMs() - start, 120'000u);
    EXPECT_LT(clock.multimediaTimeMs() - start, 121'000u);
    EXPECT_EQ(progressBarPercent(screen.window("ProgressLoad1")), 92);
    EXPECT_EQ(windowText(screen, "StaticTextProgress1"), "MapTransfer:Recieving");
}

TEST_F(LoadScreenMultiplayerTest, DestructionStopsTheAmbientSoundAndFadesTheMusic)
{
    ASSERT_TRUE(sourcesFound);
    clip("Intro60", 60);
    mission("usa", false, "Intro60");
    {
        // The inner scope destroys the screen before the checks, since it is the destructor that
        // stops the sound.
        SinglePlayerLoadScreen screen(false);
        screen.init(nullptr);
        ASSERT_EQ(audio.added, std::vector<std::string>{"LoadScreenAmbient"});
        EXPECT_TRUE(audio.removed.empty());
    }
    // 100 is the first handle the recorder gives out, so it belongs to the ambient sound added
    // above. This screen asks for no music fade.
    EXPECT_EQ(audio.removed, std::vector<AudioHandle>{100});
    audio.removed.clear();
    {
        MultiPlayerLoadScreen screen;
        screen.init(&setup);
        // init() has already asked for a fade of its own. Clearing the list here leaves just the
        // one the destructor asks for.
        audio.removed.clear();
    }
    EXPECT_EQ(audio.removed, std::vector<AudioHandle>{AHSV_StopTheMusicFade});
}

} // namespace
