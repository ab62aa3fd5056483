// The sound, speech, music and movie actions: the audio requests in the order the audio manager
// receives them, the speech subtitle (decided on the main thread) and the movie clock.
#include "GameEngine/Common/Audio/MediaLengthLookup.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/RecordingLogicAudio.h"

#include <string>
#include <vector>

namespace {

using namespace Tests;
using Lines = std::vector<std::string>;

class FixedMovieLengths : public MediaLengthLookup {
public:
    // Sounds report no length here, so the subtitle time of 8000 expected below does not come from
    // a sound's own length.
    uint32_t soundLengthMs(const AsciiString&) const override { return 0; }
    // 4000 ms for "Intro" is 120 frames at 30 frames a second, which the movie test counts on.
    uint32_t movieLengthMs(const AsciiString& name) const override { return name == "Intro" ? 4000 : 0; }
};

class ScriptSoundActionsTest : public ScriptActionsFixture {
protected:
    // The earlier globals are saved before the replacements go in; the actions reach the queue,
    // texts and lengths through these pointers.
    ScriptSoundActionsTest()
    {
        twoActiveSides();
        audio.admitCopies = true;
        m_savedQueue = TheLogicAudioQueue;
        m_savedText = TheGameText;
        m_savedLengths = TheMediaLengthLookup;
        TheLogicAudioQueue = &audioQueue;
        TheGameText = &text;
        TheMediaLengthLookup = &lengths;
    }
    // Runs before the members and the base fixture are destroyed, so the globals no longer point
    // at `audioQueue`, `text` or `lengths` when those go.
    ~ScriptSoundActionsTest() override
    {
        TheLogicAudioQueue = m_savedQueue;
        TheGameText = m_savedText;
        TheMediaLengthLookup = m_savedLengths;
    }
    // Flushes first, because requests reach the recorder only then. The swap leaves the recorder
    // empty, so a later call returns new lines only.
    Lines takeAudio()
    {
        audioQueue.flush();
        Lines taken;
        taken.swap(audio.calls);
        return taken;
    }
    // Looked up instead of written into the expected lines, which then do not depend on the player
    // order.
    std::string localPlayer() const { return std::to_string(ThePlayerList->getLocalPlayer()->getPlayerIndex()); }

    RecordingAudio audio;
    // Holds a reference to `audio`, so it has to be declared after it: it is built later and
    // destroyed earlier.
    LogicAudioQueue audioQueue{audio};
    FakeGameText text;
    FixedMovieLengths lengths;

private:
    LogicAudioQueue* m_savedQueue = nullptr;
    GameTextInterface* m_savedText = nullptr;
    MediaLengthLookup* m_savedLengths = nullptr;
};

// Music shows both limits: 150 becomes 1 and -5 becomes 0. The override for one sound is not
// clamped, so 150 becomes 1.5, and restoring is sent as an override of -1.
TEST_F(ScriptSoundActionsTest, VolumesArePercentagesClampedOrNot)
{
    run("MUSIC_SET_VOLUME", {150.0f});
    run("MUSIC_SET_VOLUME", {-5.0f});
    run("SOUND_SET_VOLUME", {50.0f});
    run("SPEECH_SET_VOLUME", {25.0f});
    run("AUDIO_OVERRIDE_VOLUME_TYPE", {"Boom", 150.0f});
    run("AUDIO_RESTORE_VOLUME_TYPE", {"Boom"});
    run("AUDIO_RESTORE_VOLUME_ALL_TYPE");
    EXPECT_EQ(takeAudio(), (Lines{"volume 1 1", "volume 0 1", "volume 0.5 6", "volume 0.25 8", "override 'Boom' 1.5",
                                  "override 'Boom' -1", "override '' -1"}));
}

// Disabling and enabling share one request with a flag, and the requests keep the order in which
// the actions ran.
TEST_F(ScriptSoundActionsTest, TypesAreSwitchedAndRemoved)
{
    run("SOUND_DISABLE_TYPE", {"X"});
    run("SOUND_ENABLE_ALL");
    run("SOUND_ENABLE_TYPE", {"Y"});
    run("SOUND_REMOVE_ALL_DISABLED");
    run("SOUND_REMOVE_TYPE", {"Z"});
    run("SOUND_AMBIENT_PAUSE");
    run("SOUND_AMBIENT_RESUME");
    EXPECT_EQ(takeAudio(), (Lines{"enable 'X' false", "enable '' true", "enable 'Y' true", "remove disabled",
                                  "remove named Z", "pause ambient", "resume ambient"}));
}

TEST_F(ScriptSoundActionsTest, SoundsCarryTheirOwnerPlayerAndFlags)
{
    addWaypoint("Gate", 1, {10.0f, 20.0f, 0.0f});
    Object* tank = harness.create("Tank", defaultTeam(human()));
    tank->setName(AsciiString("Tank1"));
    // Comes after the tank is named, so the engine starts the map with "Tank1" present.
    engine.newMap();
    updateAt(1);
    run("PLAY_SOUND_EFFECT", {"Click"});
    run("PLAY_SOUND_EFFECT_AT", {"Boom", "Gate"});
    run("PLAY_SOUND_EFFECT_AT", {"Boom", "Nowhere"});
    run("SOUND_PLAY_NAMED", {"Engine", "Tank1"});
    run("SPEECH_PLAY", {"Talk", 0});
    const std::string player = localPlayer();
    Lines added = takeAudio();
    // Five actions give four sounds: the one at the unknown waypoint "Nowhere" is dropped without
    // a request.
    ASSERT_EQ(added.size(), 4u);
    // The unit's sound has no player index of its own: it follows the object.
    EXPECT_EQ(added[2].rfind("add Engine logical=1 player=", 0), 0u) << added[2];
    EXPECT_NE(added[2].find("uninterruptible=0 fade=0 owner=2"), std::string::npos) << added[2];
    // The unit's line was checked in pieces because its player number is left open; without it the
    // rest can be compared exactly.
    added.erase(added.begin() + 2);
    EXPECT_EQ(added, (Lines{"add Click logical=1 player=" + player + " uninterruptible=0 fade=0 owner=4",
                            "add Boom logical=1 player=" + player + " uninterruptible=0 fade=0 owner=0",
                            "add Talk logical=1 player=" + player + " uninterruptible=1 fade=0 owner=4"}));
}

// The last parameter becomes the fade flag of the new track, while the one before it changes the
// removal: 0 gives "remove 4" and 1 gives "remove 5". The removal is sent even for the first
// track.
TEST_F(ScriptSoundActionsTest, MusicStopsTheCurrentTrackBeforeTheNewOneStarts)
{
    run("MUSIC_SET_TRACK", {"Theme", 0, 1});
    run("MUSIC_SET_TRACK", {"Battle", 1, 0});
    const std::string player = localPlayer();
    EXPECT_EQ(takeAudio(),
              (Lines{"remove 4", "add Theme logical=0 player=" + player + " uninterruptible=0 fade=1 owner=4",
                     "remove 5", "add Battle logical=0 player=" + player + " uninterruptible=0 fade=0 owner=4"}));
}

// The text key is built from the speech name: "Good" looks up "DIALOGEVENT:GoodSubtitle". An empty
// text or one that starts with a star shows nothing.
TEST_F(ScriptSoundActionsTest, ASpeechSubtitleNeedsAUsableText)
{
    text.texts["DIALOGEVENT:GoodSubtitle"] = "Move out!";
    text.texts["DIALOGEVENT:EmptySubtitle"] = "";
    text.texts["DIALOGEVENT:StarSubtitle"] = "*unused";
    for (const char* speech : {"Good", "Empty", "Star", "Missing"})
        run("SPEECH_PLAY", {speech, 1});
    // The text is read when the request runs: a text changed before then counts.
    text.texts["DIALOGEVENT:MissingSubtitle"] = "Late";
    harness.queue.flush();
    EXPECT_EQ(harness.client.subtitles, (Lines{"DIALOGEVENT:GoodSubtitle 8000", "DIALOGEVENT:MissingSubtitle 8000"}));
}

// Started at frame 100, "Intro" is still running at 219 and complete at 220 (100 + 120). The
// failed question at 219 does not use up the later answer.
TEST_F(ScriptSoundActionsTest, MoviesPlayAndCompleteAfterTheirLength)
{
    updateAt(100);
    run("MOVIE_PLAY_FULLSCREEN", {"Intro"});
    run("MOVIE_PLAY_RADAR", {"Short"});
    EXPECT_EQ(takeRequests(), (Lines{"movie Intro", "radar movie Short"}));
    updateAt(219);
    EXPECT_FALSE(engine.consumeCompletedMovie(AsciiString("Intro"), false));
    EXPECT_TRUE(engine.consumeCompletedMovie(AsciiString("Short"), false)) << "a movie of no length completes at once";
    updateAt(220);
    EXPECT_TRUE(engine.consumeCompletedMovie(AsciiString("Intro"), false));
}

// Three actions give two requests, since "Nobody" names no object. The flush has to come before
// the drawable's record is read.
TEST_F(ScriptSoundActionsTest, AnObjectsAmbientSoundIsSwitchedOnItsDrawable)
{
    Object* tank = harness.create("Tank", defaultTeam(human()));
    tank->setName(AsciiString("Tank1"));
    engine.newMap();
    updateAt(1);
    run("DISABLE_OBJECT_SOUND", {"Tank1"});
    run("ENABLE_OBJECT_SOUND", {"Tank1"});
    run("ENABLE_OBJECT_SOUND", {"Nobody"});
    harness.queue.flush();
    EXPECT_EQ(RecordingClient::fromHandle(tank->getDrawable())->scriptLooks,
              (Lines{"script ambient off", "script ambient on"}));
}

} // namespace
