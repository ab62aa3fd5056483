/*
 * Checks when a SoundManager accepts or refuses an event and how it counts its voices. A test
 * describes a sound in the fixture, builds an event for it and passes it to canPlayNow through
 * verdict, or to addAudioEvent, which puts an accepted event on the audio manager's request list.
 * The voice limits are taken at the first addAudioEvent and then kept, so a test sets max2D before
 * that call.
 */
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"

#include "GameEngine/Common/Audio/Manager/MusicManager.h"

namespace Tests {
namespace {

// The listener stands at the origin; world sounds reach 100 units.
class SoundManagerTest : public AudioManagerFixture {
protected:
    SoundManagerTest() : sounds(*audio.soundManager()) { audio.setListenerPosition({}, {0.0f, 1.0f, 0.0f}); }

    // Hands back the description by reference, so a test can still change its priority or control
    // before it builds the event.
    AudioEventInfo& worldSound(const char* name, uint32_t type = ST_WORLD)
    {
        AudioEventInfo& info = describe(name);
        info.m_type = type;
        info.m_maxDistance = 100.0f;
        return info;
    }

    AudioEventRTS eventAt(const char* name, float x)
    {
        const Coord3D position{x, 0.0f, 0.0f};
        AudioEventRTS event{AsciiString(name), &position};
        audio.loadEventInfo(event);
        return event;
    }

    AudioEventRTS eventOf(const char* name, ObjectID object)
    {
        AudioEventRTS event{AsciiString(name), object};
        audio.loadEventInfo(event);
        return event;
    }

    // canPlayNow's answer as the refusal reason; "" when it may play.
    std::string verdict(AudioEventRTS event)
    {
        // The event came in by value, so a verdict leaves the caller's event alone; a refusal must
        // always come with a reason, and an acceptance with none.
        const bool accepted = sounds.canPlayNow(event);
        EXPECT_EQ(accepted, sounds.lastRefusal().isEmpty());
        return sounds.lastRefusal().str();
    }

    SoundManager& sounds;
};

TEST_F(SoundManagerTest, DistanceAndShroud)
{
    sounds.addAudioEvent(new AudioEventRTS(eventAt("Unused", 0.0f))); // reads the limits
    worldSound("Gun");
    // The range excludes its end: at 100.0 of 100 the sound is refused, at 99.9 it plays.
    EXPECT_EQ(verdict(eventAt("Gun", 100.0f)), "too far");
    EXPECT_EQ(verdict(eventAt("Gun", 99.9f)), "");

    worldSound("Siren", ST_WORLD | ST_GLOBAL);
    EXPECT_EQ(verdict(eventAt("Siren", 1000.0f)), "");
    worldSound("Alarm").m_priority = AP_CRITICAL;
    EXPECT_EQ(verdict(eventAt("Alarm", 1000.0f)), "");

    // Fog refuses just the sounds marked ST_SHROUDED: Gun plays at the same fogged spot, and
    // ST_GLOBAL lifts the fog check as it lifts the distance check.
    world.fogged = {{50, 0}};
    worldSound("Creak", ST_WORLD | ST_SHROUDED);
    EXPECT_EQ(verdict(eventAt("Creak", 50.0f)), "shroud");
    EXPECT_EQ(verdict(eventAt("Creak", 60.0f)), "");
    EXPECT_EQ(verdict(eventAt("Gun", 50.0f)), "");
    worldSound("Secret", ST_WORLD | ST_SHROUDED | ST_GLOBAL);
    EXPECT_EQ(verdict(eventAt("Secret", 50.0f)), "");
}

TEST_F(SoundManagerTest, UnitVoices)
{
    sounds.addAudioEvent(new AudioEventRTS(eventAt("Unused", 0.0f)));
    worldSound("Reply", ST_VOICE);
    worldSound("Shout", ST_VOICE).m_control = AC_INTERRUPT;
    // Speech is tracked per object, so 8 may talk while 7 does; AC_INTERRUPT lets Shout cut in on
    // 7.
    audio.speakingObjects = {ObjectID(7)};
    EXPECT_EQ(verdict(eventOf("Reply", ObjectID(7))), "unit already speaking");
    EXPECT_EQ(verdict(eventOf("Reply", ObjectID(8))), "");
    EXPECT_EQ(verdict(eventOf("Shout", ObjectID(7))), "");
}

TEST_F(SoundManagerTest, VoicesEventLimitAndTheRejectedLine)
{
    audio.max2D = 1;
    describe("Click");
    describe("Bang").m_control = AC_INTERRUPT;
    sounds.addAudioEvent(new AudioEventRTS(eventOf("Click", ObjectID(0))));
    EXPECT_EQ(audio.requests().size(), 1u);
    // Queuing the request takes no voice; the count rises with this notification, which fills the
    // single 2D voice.
    sounds.notify2DStarted();

    audio.logLines.clear();
    sounds.addAudioEvent(new AudioEventRTS(eventOf("Click", ObjectID(0))));
    EXPECT_EQ(audio.requests().size(), 1u);
    EXPECT_EQ(audio.logLines, std::vector<std::string>{"AUDIO 0 rejected Click: no free voice (2D 1/1, 3D 0/4)"});
    EXPECT_EQ(verdict(eventOf("Bang", ObjectID(0))), "");
    // A full set of voices still admits an event that can push out a lower-priority one, but the
    // event limit below refuses it even then.
    audio.lowerPriorityPlaying = true;
    EXPECT_EQ(verdict(eventOf("Click", ObjectID(0))), "");
    audio.eventLimitReached = true;
    EXPECT_EQ(verdict(eventOf("Click", ObjectID(0))), "event limit");
}

TEST_F(SoundManagerTest, VoiceCountsAndLimits)
{
    // A finish without a start must leave the unsigned counts at 0 instead of wrapping round.
    sounds.notify2DFinished();
    sounds.notify3DFinished();
    EXPECT_EQ(sounds.used2D(), 0u);
    EXPECT_EQ(sounds.used3D(), 0u);

    audio.max2D = 2;
    sounds.addAudioEvent(new AudioEventRTS(eventOf("Unknown", ObjectID(0))));
    audio.max2D = 5;
    sounds.addAudioEvent(new AudioEventRTS(eventOf("Unknown", ObjectID(0))));
    EXPECT_EQ(sounds.max2D(), 2u);
    sounds.notify2DStarted();
    sounds.notify3DStarted();
    // With the first limit of 2 kept, 2 - 1 leaves one 2D voice; for 3D it is 4 - 1 = 3.
    EXPECT_EQ(sounds.free2DVoices(), 1u);
    EXPECT_EQ(sounds.free3DVoices(), 3u);
    sounds.reset();
    EXPECT_EQ(sounds.used2D(), 0u);
    EXPECT_EQ(sounds.used3D(), 0u);
}

TEST_F(SoundManagerTest, MusicGoesToRequestsOnly)
{
    describe("Theme", AT_Music);
    EXPECT_EQ(play("Theme"), 6u);
    ASSERT_EQ(audio.requests().size(), 1u);
    EXPECT_EQ(audio.requests().front()->m_kind, AR_Play);
    EXPECT_STREQ(audio.requests().front()->m_event->getEventName().str(), "Theme");
}

} // namespace
} // namespace Tests
