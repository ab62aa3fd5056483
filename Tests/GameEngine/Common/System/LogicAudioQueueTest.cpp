/*
 * Exercises a queue that holds back sound commands during a step and hands them to the audio
 * manager afterwards. addAudioEvent asks the target for admission at once and keeps the admitted
 * copy, while pause, volume and by-name commands become records that flush replays in order.
 * RecordingAudio plays the target: it logs the commands that reach it and counts the copies it
 * gave out, so the tests can compare exact sequences and see that every copy comes back through
 * dispatch or release.
 */
#include "GameEngine/Common/System/LogicAudioQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Stand-in for the audio event: the queue only passes it through.
class AudioEventRTS {
public:
    explicit AudioEventRTS(std::string name) : name(std::move(name)) {}
    std::string name;
    // Stays -1 until admission writes to it, which shows that the caller's own event is changed.
    int variant = -1;
};

// Stand-in for the per-object description: the queue only hands it on.
class DynamicAudioEventInfo {};

namespace {

// Admits every event whose name does not start with "Reject", hands out handles from 6 on, and
// records what reaches it.
class RecordingAudio final : public LogicAudioTarget {
public:
    std::vector<std::string> calls;
    std::set<AudioHandle> playing;
    int live = 0; // admitted copies not yet dispatched or released
    std::vector<DynamicAudioEventInfo*> registered;

    // The handle is taken and the variant set before the name is checked, so a rejected event
    // still uses up a number. The copy is made after that and carries the variant too. It belongs
    // to the caller until it returns through dispatchPreparedEvent or releaseEvent.
    AudioEventRTS* prepareAudioEvent(AudioEventRTS& event, AudioHandle& handle) override
    {
        handle = m_nextHandle++;
        event.variant = 2;
        if (event.name.rfind("Reject", 0) == 0)
            return nullptr;
        ++live;
        auto copy = std::make_unique<AudioEventRTS>(event);
        return copy.release();
    }
    void dispatchPreparedEvent(AudioEventRTS* admitted) override
    {
        // Takes the copy back and deletes it on return, so handing over the same pointer twice
        // would be a double delete.
        std::unique_ptr<AudioEventRTS> owned(admitted);
        --live;
        calls.push_back("dispatch " + owned->name);
    }
    void releaseEvent(AudioEventRTS* admitted) override
    {
        std::unique_ptr<AudioEventRTS> owned(admitted);
        --live;
        calls.push_back("release " + owned->name);
    }
    // Dispatching does not add to the playing set; a test inserts handles itself, which keeps the
    // queue's own answer apart from the target's.
    bool isHandlePlaying(AudioHandle handle) override { return playing.count(handle) != 0; }
    const MiscAudio* getMiscAudio() const override { return nullptr; }
    bool isValidAudioEvent(const AudioEventRTS& event) override { return event.name == "Known"; }
    void addDynamicAudioEventInfo(DynamicAudioEventInfo* info) override { registered.push_back(info); }
    void removeAudioEvent(AudioHandle handle) override { calls.push_back("remove " + std::to_string(handle)); }
    void removeEventsByName(const AsciiString& name) override
    {
        calls.push_back(std::string("removeNamed ") + name.str());
    }
    void pauseAudio(uint32_t mask) override { calls.push_back("pause " + std::to_string(mask)); }
    void resumeAudio(uint32_t mask) override { calls.push_back("resume " + std::to_string(mask)); }
    void pauseAmbient(bool pause) override { calls.push_back(std::string("ambient ") + (pause ? "1" : "0")); }
    void setVolume(float volume, uint32_t mask) override
    {
        calls.push_back("volume " + std::to_string(volume) + " " + std::to_string(mask));
    }
    void setEventNameEnabled(const AsciiString& name, bool enabled) override
    {
        calls.push_back(std::string("enable ") + name.str() + (enabled ? " 1" : " 0"));
    }
    void setEventNameVolume(const AsciiString& name, float volume) override
    {
        calls.push_back(std::string("eventVolume ") + name.str() + " " + std::to_string(volume));
    }
    void removeDisabledEvents() override { calls.push_back("removeDisabled"); }

private:
    // Starts above 4 and 5, the values of the two stop-music handles, so no event handle collides
    // with them.
    AudioHandle m_nextHandle = 6;
};

TEST(LogicAudioQueue, AdmitsAtOnceAndHandsOverInOrderAfterTheStep)
{
    RecordingAudio audio;
    LogicAudioQueue queue(audio);

    AudioEventRTS shot("Shot");
    const AudioHandle handle = queue.addAudioEvent(shot);
    EXPECT_EQ(handle, 6u);
    EXPECT_EQ(shot.variant, 2);                 // admission may set the caller's variant
    EXPECT_TRUE(queue.isHandlePlaying(handle)); // queued counts as playing

    AudioEventRTS rejected("RejectMe");
    EXPECT_EQ(queue.addAudioEvent(rejected), 7u); // the handle is given even without admission
    EXPECT_FALSE(queue.isHandlePlaying(7));

    // The masks are passed on as given: this one arrives as 15, the next as 14.
    queue.pauseAudio(AUDIO_CATEGORY_MUSIC | 0xE);
    queue.resumeAudio(0xE);
    queue.pauseAmbient(true);
    queue.setVolume(0.5f, AUDIO_CATEGORY_SOUND | AUDIO_VOLUME_USER);
    queue.setVolume(1.7f, AUDIO_CATEGORY_SPEECH); // outside 0..1: clamped
    queue.removeEventsNamed("Alarm");
    queue.setEventTypeEnabled("Alarm", false);
    // Unlike setVolume, this is not clamped: -1 reaches the target unchanged.
    queue.setEventVolumeOverride("Alarm", -1.0f);
    queue.append(LogicAudioQueue::REMOVE_DISABLED_EVENTS);
    AudioEventRTS voice("Voice");
    queue.addAudioEvent(voice);
    EXPECT_TRUE(audio.calls.empty()); // nothing reaches the audio manager during the step

    queue.flush();
    EXPECT_EQ(audio.calls,
              (std::vector<std::string>{"dispatch Shot", "pause 15", "resume 14", "ambient 1", "volume 0.500000 18",
                                        "volume 1.000000 8", "removeNamed Alarm", "enable Alarm 0",
                                        "eventVolume Alarm -1.000000", "removeDisabled", "dispatch Voice"}));
    EXPECT_EQ(queue.pendingRecordCount(), 0u);
    // The target's playing set is still empty here, so false proves that the queue no longer
    // answers for the handle itself.
    EXPECT_FALSE(queue.isHandlePlaying(handle)); // handed over: now the audio manager answers
    audio.playing.insert(handle);
    EXPECT_TRUE(queue.isHandlePlaying(handle));
    EXPECT_EQ(audio.live, 0);
}

TEST(LogicAudioQueue, ASoundRemovedInTheSameStepIsNeverHandedOverButReleased)
{
    RecordingAudio audio;
    LogicAudioQueue queue(audio);
    AudioEventRTS first("First");
    AudioEventRTS second("Second");
    const AudioHandle a = queue.addAudioEvent(first);
    const AudioHandle b = queue.addAudioEvent(second);

    // The sound is still queued, so its dispatch record is cancelled and the copy released without
    // waiting for flush. A second removal of the same handle finds nothing queued and becomes a
    // "remove 6" record, which follows "dispatch Second" because it was added later.
    queue.removeAudioEvent(a);
    EXPECT_EQ(audio.calls, std::vector<std::string>{"release First"}); // released at once
    EXPECT_FALSE(queue.isHandlePlaying(a));
    queue.removeAudioEvent(0); // no sound: nothing
    queue.removeAudioEvent(a); // no longer queued: a stop for the audio manager
    queue.flush();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"release First", "dispatch Second", "remove 6"}));

    // A handle of an earlier step is a stop request.
    audio.calls.clear();
    // Handle 7 was dispatched by the flush above, so the queue can only pass the stop on.
    queue.removeAudioEvent(b);
    queue.flush();
    EXPECT_EQ(audio.calls, std::vector<std::string>{"remove 7"});
    EXPECT_EQ(audio.live, 0);
}

TEST(LogicAudioQueue, MusicHandlesFourAndFiveAreAlwaysForwarded)
{
    RecordingAudio audio;
    LogicAudioQueue queue(audio);
    // The queue never gave out these handles, yet neither call may be dropped as unknown; each
    // must leave a record.
    queue.removeAudioEvent(AHSV_StopTheMusic);
    queue.removeAudioEvent(AHSV_StopTheMusicFade);
    EXPECT_EQ(queue.pendingRecordCount(), 2u);
    queue.flush();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"remove 4", "remove 5"}));
}

TEST(LogicAudioQueue, ClearingOrDestroyingReleasesEveryQueuedSound)
{
    // Declared outside the block so that it outlives the queue, whose destructor still calls
    // releaseEvent on it.
    RecordingAudio audio;
    {
        LogicAudioQueue queue(audio);
        AudioEventRTS one("One");
        AudioEventRTS two("Two");
        queue.addAudioEvent(one);
        queue.pauseAmbient(false);
        // Releases One and discards the ambient record as well: no "ambient 0" shows up in the
        // calls.
        queue.clear();
        EXPECT_EQ(audio.calls, std::vector<std::string>{"release One"});
        EXPECT_EQ(queue.pendingRecordCount(), 0u);
        // Left in the queue on purpose, so that only the destructor can release it.
        queue.addAudioEvent(two);
    }
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"release One", "release Two"}));
    EXPECT_EQ(audio.live, 0);
}

TEST(LogicAudioQueue, EventChecksAndDescriptionsReachTheAudioManagerAtOnce)
{
    RecordingAudio audio;
    LogicAudioQueue queue(audio);
    EXPECT_TRUE(queue.isValidAudioEvent(AudioEventRTS("Known")));
    EXPECT_FALSE(queue.isValidAudioEvent(AudioEventRTS("Unknown")));
    DynamicAudioEventInfo info;
    // The same pointer must arrive without a flush, and no record may stay behind.
    queue.addDynamicAudioEventInfo(&info);
    EXPECT_EQ(audio.registered, std::vector<DynamicAudioEventInfo*>{&info});
    EXPECT_EQ(queue.pendingRecordCount(), 0u);
}

} // namespace
