/*
 * Checks the lengths in milliseconds that FileMediaLengths reports for audio events and movies,
 * using real media files in a temporary folder. The fixture lays out the files and describes the
 * events to a recording audio device; answers() then asks for a fixed list of names. One test
 * compares the list with the known durations, the other asks again with the sound categories off
 * and expects the same list.
 */
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/XAudio2Device/FileMediaLengths.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/WaveWriter.h"

namespace {

class MediaLengthTest : public ::testing::Test {
protected:
    MediaLengthTest()
    {
        AudioSettings& settings = manager.settings();
        settings.audioRoot = "Audio";
        settings.soundsFolder = "Sounds";
        settings.streamingFolder = "Speech";
        settings.musicFolder = "Music";
        // The sound events name their files without an ending, so \"Tone\" stands for Tone.mp3;
        // the streaming event below gives its ending itself.
        settings.soundsExtension = "mp3";
        copyMedia("Tone440.mp3", "Audio/Sounds/Tone.mp3");
        copyMedia("Tone440Long.mp3", "Audio/Sounds/Long.mp3");
        copyMedia("Tone440Long.mp3", "Audio/Sounds/English/Tone.mp3"); // a localized copy: never read
        // AVI data under a .bik name: the movie's length has to come from the content, not from
        // the ending.
        copyMedia("Clip.avi", "Data/Movies/Clip.bik");
        const std::vector<uint8_t> briefing = Tests::pcmToneWave({262.0, 250, 0.5, 8000});
        folder.writeFile("Audio/Speech/Briefing.wav", std::string(briefing.begin(), briefing.end()));

        describe("Shot", AT_SoundEffect).m_sounds = {"Tone", "Long"};
        describe("Speech", AT_Streaming).m_filename = "Briefing.wav";
        AudioEventInfo& combo = describe("Combo", AT_SoundEffect);
        combo.m_sounds = {"Tone"};
        combo.m_attackSounds = {"Tone", "Long"};
        combo.m_decaySounds = {"Long"};
        describe("Lost", AT_SoundEffect).m_sounds = {"Missing"};
    }

    void copyMedia(const std::string& name, const std::string& target)
    {
        const std::vector<uint8_t> bytes = Tests::sharedMedia().bytesOf(name);
        folder.writeFile(target, std::string(bytes.begin(), bytes.end()));
    }
    // The event is added with just its name and type; callers fill in the files through the
    // returned reference, which refers to the object the manager was handed.
    AudioEventInfo& describe(const char* name, int32_t type)
    {
        auto info = std::make_unique<AudioEventInfo>();
        info->m_audioName = name;
        info->m_soundType = type;
        return manager.addEventInfo(std::move(info));
    }
    // The order is fixed, as the tests go by position: 0 to 4 are the events, 5 to 7 the movies.
    std::vector<uint32_t> answers() const
    {
        std::vector<uint32_t> all;
        for (const char* event : {"Shot", "Speech", "Combo", "Lost", "Undescribed"})
            all.push_back(lengths.soundLengthMs(event));
        for (const char* movie : {"Clip", "Missing", ""})
            all.push_back(lengths.movieLengthMs(movie));
        return all;
    }

    Tests::TempFolder folder;
    // Must stay declared after folder, whose path it takes, so that it is also destroyed before
    // the folder goes.
    Tests::FolderFileSystem files{folder.path()};
    Tests::RecordingAudioDevice manager;
    FileMediaLengths lengths;
};

TEST_F(MediaLengthTest, BaseFilesAndFirstVariantsGiveTheLengths)
{
    const std::vector<uint32_t> got = answers();
    const uint32_t tone = got[0];
    // Picking \"Long\" instead would give 2000 or more. The upper bound leaves room for the
    // padding that MP3 coding in whole frames adds.
    EXPECT_GE(tone, 1000u); // variant 0 of the base language: the 1 s tone
    EXPECT_LE(tone, 1100u);
    EXPECT_EQ(got[1], 250u);
    // The backslashes must lead to the file that was written with forward slashes.
    const uint32_t longTone = FileMediaLengths::fileLengthMs("Audio\\Sounds\\Long.mp3");
    EXPECT_GE(longTone, 2000u);
    EXPECT_EQ(got[2], tone + tone + longTone); // sound, first attack, first decay
    EXPECT_EQ(got[3], 0u);
    EXPECT_EQ(got[4], 0u);
    EXPECT_EQ(got[5], 1000u); // 30 frames at 30 fps
    EXPECT_EQ(got[6], 0u);
    EXPECT_EQ(got[7], 0u);
}

TEST_F(MediaLengthTest, AnswersDoNotDependOnSoundBeingOn)
{
    const std::vector<uint32_t> withSound = answers();
    // -noaudio: every category off.
    manager.setCategoryOn(false, AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SOUND | AUDIO_CATEGORY_SOUND_3D |
                                     AUDIO_CATEGORY_SPEECH);
    EXPECT_EQ(answers(), withSound);
    EXPECT_TRUE(manager.calls.empty()); // no device operation was asked
}

} // namespace
