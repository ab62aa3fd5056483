/*
 * Checks the decision an audio manager makes for each submitted event: refuse it with a special
 * handle value and perhaps a log line, or give it a handle and queue a play request. The fixture
 * supplies a recording manager, a world with a frame counter and a list of loaded files, and this
 * class adds one event for each outcome of interest. Admission can also be split into preparing
 * and dispatching, in which case the caller holds the prepared event in between.
 */
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"

namespace Tests {
namespace {

class AudioAdmissionTest : public AudioManagerFixture {
protected:
    AudioAdmissionTest()
    {
        useAudioFolders();
        // Edge is described below with this same 0.1 and is still admitted, so a volume exactly at
        // the minimum is not muted. Quiet, turned down to 0, is.
        audio.settings().minSampleVolume = 0.1f;
        describe("Blast");
        describe("Order", AT_Streaming);
        describe("Quiet");
        audio.setEventNameVolume("Quiet", 0.0f);
        describe("Edge", AT_SoundEffect, 0.1f).m_sounds = {"edge"};
        describe("Mine").m_type = ST_PLAYER;
    }
};

// Each row runs on the same manager in order, so the handles show which refusals use one.
TEST_F(AudioAdmissionTest, AdmitsInStepOrderWithHandlesAndLogLines)
{
    // The first handle given out is 6, and the five refusals before it use none. Quiet and Mine
    // are refused only after taking handles 7 and 8, which is why the second Edge gets 9.
    struct Row {
        const char* name;
        bool sound3DOff;
        bool speechBlocked;
        AudioHandle handle;
        const char* line; // "" for none
    };
    const Row rows[] = {
        {"", false, false, AHSV_NotPlayed, ""},
        {"NoSound", false, false, AHSV_NotPlayed, ""},
        {"Foo", false, false, AHSV_NoSound, "AUDIO 0 dropped Foo: no AudioEvent entry"},
        {"Blast", true, false, AHSV_NotPlayed, "AUDIO 0 dropped Blast: effects off"},
        {"Order", false, true, AHSV_NotPlayed, "AUDIO 0 dropped Order: uninterruptible speech playing"},
        {"Edge", false, false, 6, "AUDIO 0 requested Edge type=2 handle=6 file=Data\\Audio\\Sounds\\edge.wav"},
        {"Quiet", false, false, AHSV_Muted, "AUDIO 0 dropped Quiet: muted (volume 0.000)"},
        {"Mine", false, false, AHSV_NotForLocal, "AUDIO 0 dropped Mine: not for the local player"},
        {"Edge", false, false, 9, "AUDIO 0 requested Edge type=2 handle=9 file=Data\\Audio\\Sounds\\edge.wav"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Switches persist on the shared manager, so each row first turns everything on and then
        // applies its own. The order matters: the other way round, this call would undo the 3D
        // switch.
        audio.setCategoryOn(true, AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SOUND | AUDIO_CATEGORY_SOUND_3D |
                                      AUDIO_CATEGORY_SPEECH);
        audio.setCategoryOn(!row.sound3DOff, AUDIO_CATEGORY_SOUND_3D);
        audio.setUninterruptibleSpeechPlaying(row.speechBlocked);
        audio.logLines.clear();

        EXPECT_EQ(play(row.name), row.handle);
        if (*row.line == '\0')
            EXPECT_TRUE(audio.logLines.empty());
        else
            EXPECT_EQ(audio.logLines, std::vector<std::string>{row.line});
    }
    // The two admitted sound effects reached the device as play requests.
    ASSERT_EQ(audio.requests().size(), 2u);
    EXPECT_EQ(audio.requests().back()->m_event->getPlayingHandle(), 9u);
}

TEST_F(AudioAdmissionTest, OtherSwitchesRefuseTheirOwnTypes)
{
    describe("Theme", AT_Music);
    audio.setCategoryOn(false, AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SPEECH);
    EXPECT_EQ(play("Theme"), AHSV_NotPlayed);
    EXPECT_EQ(play("Order"), AHSV_NotPlayed);
    // Two refusals came first and Edge still gets 6, so a switched-off category uses up no handle.
    // The 3D sound switch is left on, which is why Edge passes.
    EXPECT_EQ(play("Edge"), 6u);
    EXPECT_EQ(audio.logLines[0], "AUDIO 0 dropped Theme: music off");
    EXPECT_EQ(audio.logLines[1], "AUDIO 0 dropped Order: speech off");
}

TEST_F(AudioAdmissionTest, LogLinesCarryTheLogicFrameAndStayOffWithoutTheSwitch)
{
    world.frame = 42;
    play("Foo");
    EXPECT_EQ(audio.logLines, std::vector<std::string>{"AUDIO 42 dropped Foo: no AudioEvent entry"});

    // A second manager with a default setup does not log, though it is given the same undescribed
    // event that produced a line above.
    RecordingAudioDevice quiet{AudioManagerSetup{}};
    quiet.init();
    quiet.addAudioEvent(AudioEventRTS(AsciiString("Foo")));
    EXPECT_TRUE(quiet.logLines.empty());
}

TEST_F(AudioAdmissionTest, PreparedEventsGoToTheirManagerOrAreReleased)
{
    describe("Theme", AT_Music);
    AudioEventRTS theme{AsciiString("Theme")};
    AudioHandle handle = 0;
    // The returned event belongs to the caller until it is passed to dispatchPreparedEvent() or
    // releaseEvent(). Dispatching moves ownership into the queued request, as m_ownsEvent shows.
    AudioEventRTS* admitted = audio.prepareAudioEvent(theme, handle);
    ASSERT_NE(admitted, nullptr);
    EXPECT_EQ(admitted->getPlayingHandle(), handle);
    audio.dispatchPreparedEvent(admitted);
    ASSERT_EQ(audio.requests().size(), 1u);
    EXPECT_EQ(audio.requests().front()->m_kind, AR_Play);
    EXPECT_TRUE(audio.requests().front()->m_ownsEvent);

    AudioEventRTS edge{AsciiString("Edge")};
    audio.releaseEvent(audio.prepareAudioEvent(edge, handle)); // freed, never queued
    EXPECT_EQ(audio.requests().size(), 1u);
    audio.clearRequests();
    EXPECT_TRUE(audio.requests().empty());
}

TEST_F(AudioAdmissionTest, InitReadsTheTenDefinitionFilesInOrder)
{
    // Each default file comes directly before its ordinary counterpart, so the ordinary
    // definitions are read over the defaults. The miscellaneous sounds are read last, after the
    // event files.
    EXPECT_EQ(files.loaded, (std::vector<std::string>{"Data\\INI\\AudioSettings.ini", "Data\\INI\\Default\\Music.ini",
                                                      "Data\\INI\\Music.ini", "Data\\INI\\Default\\SoundEffects.ini",
                                                      "Data\\INI\\SoundEffects.ini", "Data\\INI\\Default\\Speech.ini",
                                                      "Data\\INI\\Speech.ini", "Data\\INI\\Default\\Voice.ini",
                                                      "Data\\INI\\Voice.ini", "Data\\INI\\MiscAudio.ini"}));
}

} // namespace
} // namespace Tests
