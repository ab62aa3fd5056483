/*
 * Drives the audio device against a fake engine and checks voice limits, distance volume, panning,
 * music fades and how long sound data stays held. The usual path is to register an event's info,
 * play it, and call pass() so that the device acts on the request; the device's lists, its logged
 * lines and the fake's voice states then show the result. Tests that loop over cases share one
 * device, so they begin each round with reset() to drop the sounds of the round before.
 */
#include "Tests/GameEngineDevice/XAudio2Device/AudioDeviceSupport.h"

#include <cmath>
#include <cstring>

namespace {

using Tests::AudioDeviceTest;
using Tests::FakeVoiceState;

// An admitted copy of a named event, at `where` when given.
AudioEventRTS* admit(XAudio2AudioManager& device, const char* name, const Coord3D* where = nullptr)
{
    // The event is prepared but not dispatched, so no voice starts for it. The handle is dropped
    // because callers need just the returned event, which they must give back with releaseEvent.
    AudioEventRTS event = where != nullptr ? AudioEventRTS(AsciiString(name), where) : AudioEventRTS(AsciiString(name));
    AudioHandle handle = 0;
    return device.prepareAudioEvent(event, handle);
}

class AudioVoiceLimitTest : public AudioDeviceTest {};

TEST_F(AudioVoiceLimitTest, LimitWithAndWithoutInterrupt)
{
    // With limit 2 and two copies playing, a third is over the limit unless AC_INTERRUPT lets it
    // take the place of another. The handle to replace is that of the oldest copy in both rounds,
    // so a caller has to look at violatesEventLimit before acting on it.
    for (const bool interrupt : {true, false}) {
        SCOPED_TRACE(interrupt ? "INTERRUPT" : "no INTERRUPT");
        device().reset();
        AudioEventInfo& info = audio.soundEffect("Shot");
        info.m_limit = 2;
        info.m_control = interrupt ? uint32_t{AC_INTERRUPT} : 0u;
        const AudioHandle first = audio.play("Shot");
        audio.play("Shot");
        audio.pass();
        ASSERT_EQ(device().playing2D().size(), 2u);
        AudioEventRTS* third = admit(device(), "Shot");
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(device().violatesEventLimit(*third), !interrupt);
        EXPECT_EQ(third->getHandleToReplace(), first);
        device().releaseEvent(third);
    }
}

TEST_F(AudioVoiceLimitTest, ThreeDEvictionTakesTheFirstOfTheLowestPriority)
{
    struct Case {
        std::vector<int32_t> playing; // priorities of the records, in list order
        int evicted;                  // index of the record that goes
    };
    const Coord3D where{10.0f, 0.0f, 0.0f};
    // Boom has AP_HIGH. In the first two cases, index 1 is the first of two records that share the
    // lowest priority, so it goes and index 2 stays. In the last case nothing ranks below AP_HIGH,
    // and a record of equal priority is not evicted.
    for (const Case& c : {Case{{AP_NORMAL, AP_LOW, AP_LOW}, 1}, Case{{AP_LOW, AP_LOWEST, AP_LOWEST}, 1},
                          Case{{AP_HIGH, AP_CRITICAL}, -1}}) {
        SCOPED_TRACE(c.evicted);
        device().reset();
        std::vector<AudioHandle> handles;
        for (std::size_t i = 0; i < c.playing.size(); ++i) {
            // Priority belongs to the event's info rather than to the played copy, so each record
            // needs a name of its own.
            const std::string name = "Other" + std::to_string(i);
            audio.soundEffect(name, ST_WORLD).m_priority = c.playing[i];
            handles.push_back(audio.playAt(name, where));
        }
        audio.pass();
        ASSERT_EQ(device().playing3D().size(), c.playing.size());
        // Limit 1: the request being served counts itself, so its start is over the limit.
        AudioEventInfo& boom = audio.soundEffect("Boom", ST_WORLD);
        boom.m_priority = AP_HIGH;
        boom.m_limit = 1;
        const AudioHandle boomHandle = audio.playAt("Boom", where);
        audio.pass();
        EXPECT_TRUE(device().isHandlePlaying(boomHandle));
        for (std::size_t i = 0; i < c.playing.size(); ++i)
            EXPECT_EQ(device().isHandlePlaying(handles[i]), static_cast<int>(i) != c.evicted) << i;
        // With an eviction the count is unchanged: three records lose one and gain Boom. Without
        // one, Boom is added to the two that play, which makes three.
        EXPECT_EQ(device().playing3D().size(), c.playing.size() + (c.evicted < 0 ? 1 : 0));
    }
}

class Audio3DTest : public AudioDeviceTest {
protected:
    // A positional event at (x, y, 0) with MinRange 100 and MaxRange 1000 around a listener at 0.
    AudioEventRTS positional(const char* name, float x, float y = 0.0f)
    {
        // Does by hand the preparation that the volume query needs, and queues nothing. The volume
        // can then be read for an exact distance without a voice or a pass.
        const Coord3D where{x, y, 0.0f};
        AudioEventRTS event(AsciiString(name), &where);
        device().loadEventInfo(event);
        event.generatePlayInfo(device());
        return event;
    }
};

TEST_F(Audio3DTest, DistanceScalesTheEffectiveVolumeAndMaxRangeSilences)
{
    audio.soundEffect("Hum", ST_WORLD);
    struct Case {
        float distance;
        float volume;
    };
    // Inside MinRange the volume is full; beyond it the volume is MinRange / distance, so 400
    // units give 100 / 400 = 0.25. At MaxRange it drops straight to 0, where the ratio alone would
    // still give 0.1.
    for (const Case& c : {Case{50.0f, 1.0f}, Case{100.0f, 1.0f}, Case{200.0f, 0.5f}, Case{400.0f, 0.25f},
                          Case{1000.0f, 0.0f}, Case{1500.0f, 0.0f}}) {
        AudioEventRTS event = positional("Hum", c.distance);
        EXPECT_FLOAT_EQ(device().getEffectiveVolume(event), c.volume) << c.distance;
    }
    // A MinRange of 0 turns the scaling off. The plain ratio 0 / 900 would silence the sound
    // instead.
    audio.soundEffect("Flat", ST_WORLD).m_minDistance = 0.0f;
    AudioEventRTS flat = positional("Flat", 900.0f);
    EXPECT_FLOAT_EQ(device().getEffectiveVolume(flat), 1.0f);
    AudioEventRTS global = positional("Flat", 900.0f);
    audio.soundEffect("Everywhere", ST_WORLD | ST_GLOBAL);
    // An ST_GLOBAL event takes its range from the settings and not from its own info: 300 / 600 =
    // 0.5, where its own MinRange of 100 would give about 0.17.
    device().settings().globalMinRange = 300;
    device().settings().globalMaxRange = 5000;
    AudioEventRTS everywhere = positional("Everywhere", 600.0f);
    EXPECT_FLOAT_EQ(device().getEffectiveVolume(everywhere), 0.5f);
}

TEST_F(Audio3DTest, TooQuietSoundsEndUnlessGlobalOrCritical)
{
    struct Case {
        const char* name;
        uint32_t type;
        int32_t priority;
        bool belowThreshold;
        bool keeps;
    };
    // At 200 units the ratio is 0.5.
    for (const Case& c :
         {Case{"AtThreshold", ST_WORLD, AP_NORMAL, false, true}, Case{"Below", ST_WORLD, AP_NORMAL, true, false},
          Case{"BelowGlobal", ST_WORLD | ST_GLOBAL, AP_NORMAL, true, true},
          Case{"BelowCritical", ST_WORLD, AP_CRITICAL, true, true}}) {
        SCOPED_TRACE(c.name);
        device().reset();
        AudioEventInfo& info = audio.soundEffect(c.name, c.type);
        info.m_priority = c.priority;
        // The global range equals the events' own range, so the ST_GLOBAL case also plays at 100 /
        // 200 = 0.5.
        device().settings().globalMinRange = 100;
        device().settings().globalMaxRange = 1000;
        // A low threshold lets every case start. It is raised after the first pass, so the second
        // pass tests a sound that is already playing.
        device().settings().minSampleVolume = 0.01f;
        audio.playAt(c.name, Coord3D{200.0f, 0.0f, 0.0f});
        audio.pass();
        ASSERT_EQ(device().playing3D().size(), 1u);
        // nextafter gives the smallest float above 0.5, which puts the sound's 0.5 just under the
        // threshold. A volume equal to the threshold is kept.
        device().settings().minSampleVolume = c.belowThreshold ? std::nextafter(0.5f, 1.0f) : 0.5f;
        audio.pass();
        EXPECT_EQ(device().playing3D().size(), c.keeps ? 1u : 0u);
        EXPECT_EQ(device().logged(std::string("3D ended, too quiet ") + c.name), c.keeps ? 0 : 1);
    }
}

TEST_F(Audio3DTest, SourcesToTheRightSoundRightAndAStillListenerFacesNorth)
{
    audio.soundEffect("Ping", ST_WORLD);
    struct Case {
        Coord3D orientation;
        Coord3D source;
        bool rightLouder;
    };
    // North is +y, so a source at +x is on the right and one at -x on the left. A zero orientation
    // counts as facing north. A listener facing +x has +y on the left.
    for (const Case& c :
         {Case{{0.0f, 1.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, true}, Case{{0.0f, 1.0f, 0.0f}, {-100.0f, 0.0f, 0.0f}, false},
          Case{{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, true},
          Case{{1.0f, 0.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, false}}) {
        SCOPED_TRACE(std::to_string(c.orientation.x) + "," + std::to_string(c.orientation.y) + " source " +
                     std::to_string(c.source.x) + "," + std::to_string(c.source.y));
        device().reset();
        device().setListenerPosition(Coord3D{0.0f, 0.0f, 0.0f}, c.orientation);
        audio.playAt("Ping", c.source);
        audio.pass();
        ASSERT_EQ(device().playing3D().size(), 1u);
        const FakeVoiceState* voice = audio.stateOf(*device().playing3D().front());
        ASSERT_EQ(voice->matrix.size(), 2u);
        // XAudio2 accepts an output matrix just for a voice that the source sends to, so the
        // matrix destination and the send must be the same submix.
        EXPECT_EQ(voice->matrixDestination, static_cast<IXAudio2Voice*>(device().sound3DSubmix()));
        EXPECT_EQ(voice->send, static_cast<IXAudio2Voice*>(device().sound3DSubmix()));
        if (c.rightLouder)
            EXPECT_GT(voice->matrix[1], voice->matrix[0]);
        else
            EXPECT_GT(voice->matrix[0], voice->matrix[1]);
    }
}

class MusicFadeTest : public AudioDeviceTest {};

TEST_F(MusicFadeTest, FadeTakesTheFirstMusicOverTimeToFadeAudioPasses)
{
    // Three frames give volumes of 2/3, 1/3 and 0 on successive passes, and one more pass ends the
    // track. With 0 the step loop is skipped and that single pass ends it at once.
    for (const int32_t fadeFrames : {3, 0}) {
        SCOPED_TRACE(fadeFrames);
        device().reset();
        device().settings().timeToFadeAudio = fadeFrames;
        audio.music("First");
        audio.music("Second");
        audio.play("First");
        audio.play("Second");
        audio.pass();
        ASSERT_EQ(device().playingStreams().size(), 2u);
        FakeVoiceState* first = audio.stateOf(*device().playingStreams().front());
        FakeVoiceState* second = audio.stateOf(*device().playingStreams().back());
        // Remembered so that the end of the round can show that the fade never touched the second
        // track's volume.
        const int secondVolumes = second->setVolumeCalls;
        EXPECT_EQ(first->send, static_cast<IXAudio2Voice*>(device().musicSubmix()));
        EXPECT_EQ(first->callback, nullptr) << "a stream's voice plays the blocks it is handed";

        // This value is a command passed in place of a sound's handle; it takes one track, the
        // first in the list.
        device().removeAudioEvent(AHSV_StopTheMusicFade);
        for (int32_t step = 1; step <= fadeFrames; ++step) {
            audio.pass();
            ASSERT_EQ(device().fadingMusic().size(), 1u) << step;
            EXPECT_FLOAT_EQ(first->volume, 1.0f - static_cast<float>(step) / static_cast<float>(fadeFrames));
        }
        audio.pass();
        EXPECT_EQ(device().logged("music stopped First (fade out)"), 1);
        EXPECT_TRUE(device().fadingMusic().empty());
        // The fake keeps the state of a destroyed voice, so the pointer taken earlier can still be
        // read here.
        EXPECT_TRUE(first->destroyed);
        ASSERT_EQ(device().playingStreams().size(), 1u);
        EXPECT_FALSE(second->destroyed);
        EXPECT_EQ(second->setVolumeCalls, secondVolumes);
        // Each round expects exactly one fade-out line, so the lines of this round must not be
        // counted in the next.
        device().lines.clear();
    }
}

TEST_F(MusicFadeTest, PlayCountFollowsTheLoopsAndIsLoggedOncePerChange)
{
    audio.music("Theme");
    audio.play("Theme");
    audio.pass();
    ASSERT_EQ(device().playingStreams().size(), 1u);
    EXPECT_TRUE(device().isMusicPlaying());
    EXPECT_STREQ(device().currentMusicTrackName().str(), "Theme");
    EXPECT_FALSE(device().musicPlayCount("Theme", 1));
    // The whole track is one block: the voice finishing it completes a play.
    fake().endBuffer(*audio.stateOf(*device().playingStreams().front()));
    audio.pass();
    EXPECT_TRUE(device().musicPlayCount("Theme", 1));
    // Asking again gives the same answer: a query does not use up the completed play.
    EXPECT_TRUE(device().musicPlayCount("Theme", 1));
    EXPECT_FALSE(device().musicPlayCount("Theme", 2));
    // A count of 0 is not enough by itself; the name must also match the track that is playing.
    EXPECT_FALSE(device().musicPlayCount("Other", 0));
    EXPECT_EQ(device().logged("music Theme played 1 times"), 1);
    // The match is on part of a line, so this also shows that the queries added no second line
    // about plays.
    EXPECT_EQ(device().logged("played"), 1);
}

TEST_F(MusicFadeTest, ProviderAnswersAndFileLengths)
{
    EXPECT_STREQ(device().providerName(0).str(), "XAudio2");
    EXPECT_STREQ(device().providerName(1).str(), "");
    EXPECT_EQ(device().providerIndex("Anything"), 0);
    EXPECT_EQ(device().providerCount(), 1);

    std::vector<uint8_t> chunks;
    Tests::waveChunk(chunks, "fmt ", Tests::waveFormatBody(1, 1, 22050, 1, 8));
    // 22050 samples of 8-bit mono at 22050 Hz last one second, hence the 1000 ms expected below.
    Tests::waveChunk(chunks, "data", std::vector<uint8_t>(22050, 0x80));
    std::vector<uint8_t> file = Tests::waveHeader(static_cast<uint32_t>(chunks.size()));
    file.insert(file.end(), chunks.begin(), chunks.end());
    audio.folder.writeFile("Audio/Second.wav", std::string(file.begin(), file.end()));
    audio.folder.writeFile("Audio/Song.mp3", std::string(4096, '\xff'));
    EXPECT_FLOAT_EQ(device().fileLengthMs("Audio\\Second.wav"), 1000.0f);
    // A length that cannot be told is reported as 0, the same as for a missing file.
    EXPECT_FLOAT_EQ(device().fileLengthMs("Audio\\Song.mp3"), 0.0f);
    EXPECT_FLOAT_EQ(device().fileLengthMs("Audio\\Missing.wav"), 0.0f);
}

// The fake fails the test whenever a live voice's buffer is no longer held; these paths end or
// replace voices while their data could be given back.
class AudioBufferLifetimeTest : public AudioDeviceTest {};

TEST_F(AudioBufferLifetimeTest, DataOutlivesEveryVoiceThatPlaysIt)
{
    // Music with a decay portion, stopped by its handle: the decay replaces the looping voice.
    AudioEventInfo& theme = audio.music("Theme");
    theme.m_decaySounds = {AsciiString("ThemeEnd")};
    audio.addSound("ThemeEnd");
    const AudioHandle themeHandle = audio.play("Theme");
    // A sound stopped during its attack plays its sound portion next.
    AudioEventInfo& siren = audio.soundEffect("Siren");
    siren.m_attackSounds = {AsciiString("SirenStart")};
    audio.addSound("SirenStart");
    const AudioHandle sirenHandle = audio.play("Siren");
    audio.pass();
    ASSERT_EQ(device().playingStreams().size(), 1u);
    ASSERT_EQ(device().playing2D().size(), 1u);
    device().removeAudioEvent(themeHandle);
    device().removeAudioEvent(sirenHandle);
    audio.pass();
    EXPECT_EQ(device().logged("portion decay Theme"), 1);
    EXPECT_EQ(device().logged("portion sound Siren"), 1);
    // Both voices have just moved to another portion, which is when data still being played could
    // be given back too early.
    fake().checkBuffers();

    // A finished playImmediately voice is destroyed, then its data given back.
    audio.soundEffect("Beep");
    device().playImmediately(AudioEventRTS(AsciiString("Beep")));
    // No pass is needed first: playImmediately makes its voice during the call.
    ASSERT_EQ(device().immediateVoiceCount(), 1u);
    FakeVoiceState* beep = fake().liveSources().back();
    EXPECT_EQ(beep->send, static_cast<IXAudio2Voice*>(device().speechSubmix()));
    EXPECT_EQ(beep->callback, nullptr);
    // Saved while the voice lives, because the data pointer is the key that finds the cache entry
    // afterwards.
    const void* beepData = beep->buffer.pAudioData;
    audio.pass();
    EXPECT_EQ(device().immediateVoiceCount(), 1u);
    // This voice has no callback to report its end, so the flag is set directly and the next pass
    // has to notice it.
    beep->bufferEnded = true;
    audio.pass();
    EXPECT_EQ(device().immediateVoiceCount(), 0u);
    EXPECT_TRUE(beep->destroyed);
    const CachedSoundFile* beepEntry = device().fileCache().findEntry(beepData);
    ASSERT_NE(beepEntry, nullptr);
    // The entry stays in the cache with no references left: the voice's hold on the data is gone,
    // but the data is not dropped with it.
    EXPECT_EQ(beepEntry->references, 0);

    // A full reset with voices of every kind.
    device().playImmediately(AudioEventRTS(AsciiString("Beep")));
    audio.play("Theme");
    audio.play("Siren");
    audio.pass();
    device().reset();
    EXPECT_TRUE(fake().liveSources().empty());
    EXPECT_EQ(device().immediateVoiceCount(), 0u);
}

} // namespace
