/*
 * Checks what admission settles for one play of a sound: the chosen variant, full file paths,
 * pitch, volume, delay, loops and the portion that starts. Each test fills in a description,
 * passes an event through admit and reads the admitted copy. The caller's event is a separate
 * object that carries the variant choice from one play to the next, so tests of a sequence reuse
 * one caller. Tests of a single play can use the overload that takes a name.
 */
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"

#include "GameEngine/Common/System/RandomValue.h"

#include <memory>

namespace Tests {
namespace {

class AudioPlayInfoTest : public AudioManagerFixture {
protected:
    AudioPlayInfoTest() { useAudioFolders(); }

    // The admitted copy of the caller's event (the caller keeps what admission changes in it).
    std::unique_ptr<AudioEventRTS> admit(AudioEventRTS& event)
    {
        // The handle is not needed here. The unique_ptr takes over the returned event; the tests
        // use it without a null check, so they must pass events that are admitted.
        AudioHandle handle = 0;
        return std::unique_ptr<AudioEventRTS>(audio.prepareAudioEvent(event, handle));
    }
    std::unique_ptr<AudioEventRTS> admit(const char* name)
    {
        // A new caller each time, so nothing is remembered between two calls of this overload.
        AudioEventRTS event{AsciiString(name)};
        return admit(event);
    }
};

TEST_F(AudioPlayInfoTest, VariantsPlayInOrderForOneCallerEvent)
{
    describe("Steps").m_sounds = {"a", "b", "c"};
    AudioEventRTS caller{AsciiString("Steps")};
    std::vector<std::string> files;
    // Four plays of three variants, so the last one shows the wrap back to the first.
    for (int play = 0; play < 4; ++play)
        files.emplace_back(admit(caller)->getFileName().str());
    EXPECT_EQ(files, (std::vector<std::string>{"Data\\Audio\\Sounds\\a.wav", "Data\\Audio\\Sounds\\b.wav",
                                               "Data\\Audio\\Sounds\\c.wav", "Data\\Audio\\Sounds\\a.wav"}));
}

TEST_F(AudioPlayInfoTest, RandomVariantsRepeatOnlyWithTwoEntries)
{
    // With three entries the same file must not come twice in a row; with two, repeats are allowed
    // and must show up within 1000 plays.
    for (const std::size_t count : {std::size_t{3}, std::size_t{2}}) {
        AudioEventInfo& info = describe(count == 3 ? "Three" : "Two");
        info.m_control = AC_RANDOM;
        info.m_sounds = {"a", "b", "c"};
        info.m_sounds.resize(count);
        // One caller serves all the plays, because the previous choice is kept in it; a new event
        // per play would lose it.
        AudioEventRTS caller{info.m_audioName};
        std::string last;
        int repeats = 0;
        for (int play = 0; play < 1000; ++play) {
            const std::string file = admit(caller)->getFileName().str();
            // The last name starts empty, so the first play does not count as a repeat.
            repeats += file == last ? 1 : 0;
            last = file;
        }
        if (count == 3)
            EXPECT_EQ(repeats, 0);
        else
            EXPECT_GT(repeats, 0);
    }
}

TEST_F(AudioPlayInfoTest, LogicalEventsLeaveTheLogicGeneratorAlone)
{
    AudioEventInfo& info = describe("Shot");
    info.m_control = AC_RANDOM;
    info.m_sounds = {"a", "b", "c"};
    // Attack, main and decay lists each have several entries, so each of the three choices could
    // draw a random number.
    info.m_attackSounds = {"x", "y"};
    info.m_decaySounds = {"z", "w"};
    const RandomState before = getLogicRandomState();
    // Draws the next logic number in advance and then puts the state back. If admission took even
    // one number from the logic generator, the same draw at the end would most likely differ.
    const int expected = getLogicRandomInt(0, 1 << 30);
    setLogicRandomState(before);

    AudioEventRTS caller{AsciiString("Shot")};
    caller.setIsLogicalAudio(true);
    const auto admitted = admit(caller);
    // The flag is cleared in the admitted copy, although the caller's event had it set.
    EXPECT_FALSE(admitted->isLogicalAudio());
    EXPECT_EQ(getLogicRandomInt(0, 1 << 30), expected);
}

TEST_F(AudioPlayInfoTest, FileNamesByTypeAndLocalization)
{
    describe("Boom").m_sounds = {"boom"};
    describe("Theme", AT_Music).m_filename = "theme.mp3";
    describe("Hello", AT_Streaming).m_filename = "hello.wav";
    EXPECT_STREQ(admit("Boom")->getFileName().str(), "Data\\Audio\\Sounds\\boom.wav");
    EXPECT_STREQ(admit("Theme")->getFileName().str(), "Data\\Audio\\Music\\theme.mp3");
    EXPECT_STREQ(admit("Hello")->getFileName().str(), "Data\\Audio\\Speech\\hello.wav");

    // Until now the fake reported no file as present, so the plain paths were kept. With the
    // localized copy present, the language folder is put between the sound folder and the file
    // name.
    files.present = {"Data\\Audio\\Sounds\\german\\boom.wav"};
    EXPECT_STREQ(admit("Boom")->getFileName().str(), "Data\\Audio\\Sounds\\german\\boom.wav");
    EXPECT_STREQ(admit("Hello")->getFileName().str(), "Data\\Audio\\Speech\\hello.wav"); // no copy: kept
}

TEST_F(AudioPlayInfoTest, PitchVolumeShiftDelayAndLoopsStayInTheirRanges)
{
    AudioEventInfo& info = describe("Hum");
    info.m_sounds = {"hum"};
    // The shift gives the lowest factor as 1.0 - 0.2 = 0.8, with 1.0 as the highest.
    info.m_volumeShift = -0.2f;
    info.m_pitchShiftMin = 0.9f;
    info.m_pitchShiftMax = 1.1f;
    info.m_delayMin = 100;
    info.m_delayMax = 200;
    info.m_loopCount = 3;
    // The values are drawn at random, so many plays are needed to test the limits.
    for (int play = 0; play < 200; ++play) {
        const auto admitted = admit("Hum");
        EXPECT_GE(admitted->getVolumeShift(), 0.8f);
        EXPECT_LE(admitted->getVolumeShift(), 1.0f);
        EXPECT_GE(admitted->getPitch(), 0.9f);
        EXPECT_LE(admitted->getPitch(), 1.1f);
        EXPECT_GE(admitted->getDelay(), 100.0f);
        EXPECT_LE(admitted->getDelay(), 200.0f);
        EXPECT_EQ(admitted->getLoopCount(), 3);
    }
    info.m_volumeShift = 0.0f;
    // Without a shift the factor is exactly 1, so the comparison allows no rounding.
    EXPECT_EQ(admit("Hum")->getVolumeShift(), 1.0f);
}

TEST_F(AudioPlayInfoTest, AttackAndDecayFilesAndTheFirstPortion)
{
    AudioEventInfo& info = describe("Engine");
    info.m_sounds = {"run"};
    const auto plain = admit("Engine");
    // With no attack file, the play starts at the sound itself.
    EXPECT_EQ(plain->getPlayPortion(), PP_Sound);
    EXPECT_TRUE(plain->getAttackFileName().isEmpty());

    // The description is changed in place; the next admission reads the new lists and starts with
    // the attack.
    info.m_attackSounds = {"start"};
    info.m_decaySounds = {"stop"};
    const auto full = admit("Engine");
    EXPECT_EQ(full->getPlayPortion(), PP_Attack);
    EXPECT_STREQ(full->getAttackFileName().str(), "Data\\Audio\\Sounds\\start.wav");
    EXPECT_STREQ(full->getDecayFileName().str(), "Data\\Audio\\Sounds\\stop.wav");

    // The length of one play sums the three files (the device answers 100 ms each).
    EXPECT_FLOAT_EQ(audio.eventLengthMs(AudioEventRTS(AsciiString("Engine"))), 300.0f);
    // A name without a description has no files to measure, so the length is zero.
    EXPECT_FLOAT_EQ(audio.eventLengthMs(AudioEventRTS(AsciiString("Unknown"))), 0.0f);
}

TEST_F(AudioPlayInfoTest, EmptyVariantListGivesNoFile)
{
    describe("Nothing");
    // The event is still admitted when its list is empty; only the file name is missing.
    EXPECT_TRUE(admit("Nothing")->getFileName().isEmpty());
}

} // namespace
} // namespace Tests
