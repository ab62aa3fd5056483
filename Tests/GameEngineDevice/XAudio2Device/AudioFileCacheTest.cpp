/*
 * Checks how loaded sound files are shared, counted against a byte limit, evicted and refused.
 * Tests write small wave files into a temporary folder, build an event that points at one, and
 * pass it to loadFile, which returns the sample data or null. The returned pointer is also the key
 * for findEntry and releaseFile, and each successful load adds a reference that a release gives
 * back. A recording manager collects the cache's log lines and the files whose voices it was told
 * to close, while lasting warnings are looked up in the engine log.
 */
#include "GameEngineDevice/XAudio2Device/AudioFileCache.h"
#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/AudioSettings.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/WaveWriter.h"

#include <deque>
#include <string>

namespace {

// Sound effects under "Audio\Sounds\<name>.wav", music under "Audio\Music\<file>".
class CacheNaming : public AudioFileNaming {
public:
    CacheNaming()
    {
        m_settings.audioRoot = "Audio";
        m_settings.soundsFolder = "Sounds";
        m_settings.musicFolder = "Music";
        m_settings.streamingFolder = "Speech";
        m_settings.soundsExtension = "wav";
    }
    const AudioSettings& audioSettings() const override { return m_settings; }
    // With no file reported as present, the generated names come out as the plain paths the tests
    // expect, such as Audio\Sounds\Missing.wav, with no language part.
    bool audioFileExists(const AsciiString&) const override { return false; }
    AsciiString audioLanguageName() const override { return "English"; }

private:
    AudioSettings m_settings;
};

// Uses backslashes like the generated event names. The bucket is computed from this text, so a
// different spelling would give a different hash.
std::string soundPath(const std::string& name)
{
    return "Audio\\Sounds\\" + name + ".wav";
}

// Divides by the initial bucket count, so the answer fits a table of that size; the eviction test
// puts just three files in each cache.
uint32_t bucketOf(const std::string& name)
{
    return AudioFileCache::nameHash(soundPath(name)) % AudioFileCache::InitialBuckets;
}

// A name "<prefix><n>" whose file lands in (same) or outside (!same) the bucket of `other`.
std::string nameInBucket(const std::string& prefix, const std::string& other, bool same)
{
    // Counts up until a name fits and has no upper bound. With same = false the first name whose
    // bucket differs is taken; with same = true it goes on until the buckets agree.
    for (int n = 0;; ++n) {
        const std::string name = prefix + std::to_string(n);
        if ((bucketOf(name) == bucketOf(other)) == same)
            return name;
    }
}

class AudioFileCacheTest : public ::testing::Test {
protected:
    // A PCM file of `bytes` bytes of samples.
    void addSound(const std::string& name, uint32_t bytes, uint32_t channels = 1)
    {
        std::vector<uint8_t> chunks;
        // Format 1 is PCM; 2 * channels is the size of one 16-bit frame, 2 bytes for mono and 4
        // for stereo.
        Tests::waveChunk(chunks, "fmt ", Tests::waveFormatBody(1, channels, 22050, 2 * channels, 16));
        Tests::waveChunk(chunks, "data", std::vector<uint8_t>(bytes, 0x11));
        std::vector<uint8_t> file = Tests::waveHeader(static_cast<uint32_t>(chunks.size()));
        file.insert(file.end(), chunks.begin(), chunks.end());
        folder.writeFile("Audio/Sounds/" + name + ".wav", std::string(file.begin(), file.end()));
    }

    // An admitted sound effect of that file, playing its sound portion; 3D when `positional`.
    AudioEventRTS& soundEvent(const std::string& name, bool positional = false)
    {
        AudioEventInfo& info = describe(name, AT_SoundEffect);
        info.m_sounds = {AsciiString(name.c_str())};
        info.m_type = positional ? ST_WORLD : ST_UI;
        return admit(info, positional);
    }

    AudioEventRTS& musicEvent(const std::string& eventName, const std::string& file)
    {
        AudioEventInfo& info = describe(eventName, AT_Music);
        info.m_filename = file.c_str();
        return admit(info, false);
    }

    // Each non-null result holds a reference that the test has to release if the entry is to
    // become evictable.
    const uint8_t* load(const AudioEventRTS& event) { return cache.loadFile(event); }

    Tests::TempFolder folder;
    Tests::FolderFileSystem files{folder.path()};
    // Declared before the cache, which keeps its address and still reports to it while being
    // destroyed.
    Tests::RecordingAudioDevice manager;
    AudioFileCache cache{&manager};

private:
    AudioEventInfo& describe(const std::string& name, int32_t soundType)
    {
        // The deque keeps earlier elements in place when it grows, so the references handed out
        // and the pointer an event gets to its description stay valid.
        AudioEventInfo& info = m_infos.emplace_back();
        info.m_audioName = name.c_str();
        info.m_soundType = soundType;
        return info;
    }
    AudioEventRTS& admit(const AudioEventInfo& info, bool positional)
    {
        const Coord3D where{10.0f, 20.0f, 0.0f};
        AudioEventRTS& event =
            positional ? m_events.emplace_back(info.m_audioName, &where) : m_events.emplace_back(info.m_audioName);
        // The description supplies the sound or file name, so it has to be attached before the
        // file name is generated.
        event.setEventInfo(&info);
        event.generateFileName(m_naming);
        event.setPlayPortion(PP_Sound);
        return event;
    }

    CacheNaming m_naming;
    std::deque<AudioEventInfo> m_infos;
    std::deque<AudioEventRTS> m_events;
};

TEST_F(AudioFileCacheTest, EvictionFollowsTheBucketOrder)
{
    for (const bool sameBucket : {false, true}) {
        SCOPED_TRACE(sameBucket ? "one bucket" : "different buckets");
        AudioFileCache fresh(&manager);
        // The three files need 600 + 300 + 500 = 1400 bytes, 400 over the limit, so loading the
        // last one forces an eviction.
        fresh.setMaxBytes(1000);
        const std::string big = sameBucket ? "BigSame" : "BigOther";
        const std::string small = nameInBucket(big + "Small", big, sameBucket);
        // Kept out of the big file's bucket in both rounds, so that it does not join the chain
        // whose order is being tested.
        const std::string next = nameInBucket(big + "Next", big, false);
        addSound(big, 600);
        addSound(small, 300);
        addSound(next, 500);
        // Released at once: the entry stays cached with no references, which makes it a candidate
        // for eviction.
        fresh.releaseFile(fresh.loadFile(soundEvent(big)));
        fresh.releaseFile(fresh.loadFile(soundEvent(small)));
        ASSERT_EQ(fresh.usedBytes(), 900u);
        ASSERT_NE(fresh.loadFile(soundEvent(next)), nullptr);
        // Different buckets: [600, 300] and only the 600 goes. One bucket: the 300 went in before
        // the 600, so it goes first and the 600 after it.
        EXPECT_EQ(fresh.usedBytes(), sameBucket ? 500u : 800u);
    }
}

TEST_F(AudioFileCacheTest, ReleasedSoundsStayAndMusicGoes)
{
    cache.setMaxBytes(1000);
    addSound("Click", 100);
    const uint8_t* click = load(soundEvent("Click"));
    ASSERT_NE(click, nullptr);
    // The second load returns the same memory and raises the count to 2, so two releases are
    // needed to bring it to 0.
    EXPECT_EQ(load(soundEvent("Click")), click);
    ASSERT_NE(cache.findEntry(click), nullptr);
    EXPECT_EQ(cache.findEntry(click)->references, 2);
    cache.releaseFile(click);
    cache.releaseFile(click);
    // Releasing null must do nothing, since a failed load returns null and callers may pass that
    // straight on.
    cache.releaseFile(nullptr);
    ASSERT_NE(cache.findEntry(click), nullptr);
    EXPECT_EQ(cache.findEntry(click)->references, 0);
    EXPECT_EQ(load(soundEvent("Click")), click); // a hit
    EXPECT_EQ(cache.findEntry(click)->references, 1);

    // Music of any size: never counted, freed at its last release. Its name's case does not hide it
    // from the compressed decoder.
    const std::vector<uint8_t> tone = Tests::sharedMedia().bytesOf("Tone440.mp3");
    folder.writeFile("Audio/Music/TONE.MP3", std::string(tone.begin(), tone.end()));
    AudioEventRTS& theme = musicEvent("Theme", "TONE.MP3");
    const uint8_t* music = load(theme);
    ASSERT_NE(music, nullptr);
    // Larger than the whole limit of 1000 and still loaded; the used bytes below remain the 100 of
    // Click.
    EXPECT_GT(cache.findEntry(music)->footprint, 1000u);
    EXPECT_FALSE(cache.findEntry(music)->countsAgainstLimit);
    EXPECT_EQ(cache.usedBytes(), 100u);
    EXPECT_EQ(load(theme), music);
    cache.releaseFile(music);
    // One of the two music references is left, so the entry must survive this release.
    EXPECT_NE(cache.findEntry(music), nullptr);
    cache.releaseFile(music);
    EXPECT_EQ(cache.findEntry(music), nullptr);
    EXPECT_TRUE(manager.logLines.empty());
}

bool endsWith(const std::string& line, const std::string& text)
{
    // Compares the tail alone, so whatever a log line starts with does not matter. The size check
    // comes first because the unsigned subtraction would wrap for a line shorter than the text.
    return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
}

TEST_F(AudioFileCacheTest, RefusalsAreLoggedWithTheirReason)
{
    cache.setMaxBytes(1000);
    addSound("Stereo", 400, 2);
    addSound("KeepA", 400);
    addSound("KeepB", 400);
    addSound("Late", 400);
    folder.writeFile("Audio/Sounds/Broken.wav", "RIFF....WAVEjunk");

    // Refused for being stereo in a 3D event. The same file loads below for a 2D event, so the
    // refusal belongs to the request and not to the file.
    EXPECT_EQ(load(soundEvent("Stereo", true)), nullptr);
    EXPECT_EQ(load(soundEvent("Missing")), nullptr);
    EXPECT_EQ(load(soundEvent("Broken")), nullptr);
    const uint8_t* stereo = load(soundEvent("Stereo", false));
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(cache.findEntry(stereo)->decodedSound.channels, 2u);
    // Without this release Stereo and KeepA would hold 800 of the 1000 bytes and KeepB would be
    // refused.
    cache.releaseFile(stereo); // evicted for the next ones
    ASSERT_NE(load(soundEvent("KeepA")), nullptr);
    ASSERT_NE(load(soundEvent("KeepB")), nullptr);
    // KeepA and KeepB are still referenced and cannot be evicted; 800 + 400 is over 1000, so the
    // new file is dropped instead.
    EXPECT_EQ(load(soundEvent("Late")), nullptr);

    // KeepA is cached at this point, so the null result comes from the finished play portion and
    // not from a missing file.
    AudioEventRTS done = soundEvent("KeepA");
    done.setPlayPortion(PP_Done);
    EXPECT_EQ(load(done), nullptr);
    EXPECT_EQ(load(AudioEventRTS()), nullptr); // empty name
    const std::vector<std::string> expected = {
        "3D file not mono Audio\\Sounds\\Stereo.wav (Stereo)",
        "file missing Audio\\Sounds\\Missing.wav (Missing)",
        "file not readable Audio\\Sounds\\Broken.wav (Broken)",
        "cache full 800/1000, dropped Audio\\Sounds\\Late.wav (400 bytes)",
    };
    // Exactly four lines for six refusals: the finished event and the empty name are turned down
    // silently.
    ASSERT_EQ(manager.logLines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(endsWith(manager.logLines[i], expected[i])) << manager.logLines[i];
}

TEST_F(AudioFileCacheTest, AFileThatCannotBeReadIsWarnedAboutOnceInTheEngineLog)
{
    folder.writeFile("Audio/Sounds/Damaged.wav", "RIFF....WAVEjunk");
    const std::string damaged = "sound file Audio\\Sounds\\Damaged.wav not readable (Damaged)";
    const std::string missing = "sound file Audio\\Sounds\\Gone.wav missing (Gone)";
    // Repeating the loads shows that a failure is reported in the engine log the first time and
    // not on later attempts.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(load(soundEvent("Damaged")), nullptr);
        EXPECT_EQ(load(soundEvent("Gone")), nullptr);
    }
    EXPECT_EQ(Log_Lines_Containing(damaged), 1u);
    EXPECT_EQ(Log_Lines_Containing(missing), 1u);
    EXPECT_EQ(Log_Lines_Containing("Damaged.wav"), 1u);

    // 256 names are remembered; the first name beyond them writes one closing line, later ones none.
    for (int n = 2; n < 256; ++n)
        load(soundEvent("Lost" + std::to_string(n)));
    EXPECT_EQ(Log_Lines_Containing("sound file Audio\\Sounds\\Lost255.wav missing"), 1u);
    load(soundEvent("Lost256"));
    load(soundEvent("Lost257"));
    // A name that is already remembered adds no line even when the list is full, so the closing
    // line still counts once below.
    load(soundEvent("Damaged"));
    EXPECT_EQ(Log_Lines_Containing("Lost256.wav"), 0u);
    EXPECT_EQ(Log_Lines_Containing("Lost257.wav"), 0u);
    EXPECT_EQ(Log_Lines_Containing("more sound files cannot be read"), 1u);
}

TEST_F(AudioFileCacheTest, WithoutALimitEveryCountedFileIsDropped)
{
    // No setMaxBytes call here: the limit is 0, so even 100 bytes are over it and the log shows
    // 0/0.
    addSound("Click", 100);
    EXPECT_EQ(load(soundEvent("Click")), nullptr);
    ASSERT_EQ(manager.logLines.size(), 1u);
    EXPECT_TRUE(endsWith(manager.logLines[0], "cache full 0/0, dropped Audio\\Sounds\\Click.wav (100 bytes)"));
    EXPECT_EQ(cache.usedBytes(), 0u);
}

TEST_F(AudioFileCacheTest, DestructionClosesTheVoicesOfHeldFiles)
{
    addSound("Held", 100);
    addSound("Free", 100);
    const uint8_t* held = nullptr;
    {
        AudioFileCache owned(&manager);
        owned.setMaxBytes(1000);
        held = owned.loadFile(soundEvent("Held"));
        owned.releaseFile(owned.loadFile(soundEvent("Free")));
        ASSERT_NE(held, nullptr);
    }
    // The list has one element: Free had no references left, so no voice could be using it and it
    // is not reported.
    EXPECT_EQ(manager.closedFiles, std::vector<const void*>{held});
}

} // namespace
