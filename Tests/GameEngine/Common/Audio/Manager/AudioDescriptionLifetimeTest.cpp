/*
 * Checks which description object a name leads to and how long it stays valid. Registering a name
 * again changes the object already there, so events that hold a pointer to it see the new values.
 * The tests register descriptions through the manager and read them back through loaded events,
 * lookups or a walk by type. The last test covers the link in the other direction, where an event
 * asks the currently installed manager whether it is playing.
 */
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"

namespace Tests {
namespace {

using AudioDescriptionLifetimeTest = AudioManagerFixture;

DynamicAudioEventInfo* customDescription(const char* name, float volume)
{
    auto* info = new DynamicAudioEventInfo;
    info->m_audioName = name;
    info->overrideVolume(volume);
    return info;
}

TEST_F(AudioDescriptionLifetimeTest, ADynamicNameRegisteredTwiceStaysOneLiveDescription)
{
    audio.addDynamicAudioEventInfo(customDescription(" CUSTOM 5 Hum", 0.3f));
    // This event is loaded before the second registration, so it shows whether a pointer taken
    // earlier survives.
    AudioEventRTS earlier{AsciiString(" CUSTOM 5 Hum")};
    audio.loadEventInfo(earlier);
    ASSERT_NE(earlier.getEventInfo(), nullptr);

    audio.addDynamicAudioEventInfo(customDescription(" CUSTOM 5 Hum", 0.7f));
    EXPECT_EQ(audio.eventInfoCount(), 1u);
    EXPECT_FLOAT_EQ(earlier.getVolume(), 0.7f); // reads the one live description
    EXPECT_TRUE(audio.isValidAudioEvent(earlier));

    // A description that is not dynamic, so the removal below can be seen to take the dynamic one
    // only.
    describe("Static");
    audio.removeDynamicEventInfos();
    EXPECT_EQ(audio.eventInfoCount(), 1u);
    EXPECT_EQ(audio.findEventInfo(" CUSTOM 5 Hum"), nullptr);
    EXPECT_NE(audio.findEventInfo("Static"), nullptr);
}

TEST_F(AudioDescriptionLifetimeTest, ARedefinedNameKeepsItsAddress)
{
    AudioEventInfo* first = audio.newEventInfo("Boom");
    EXPECT_EQ(audio.newEventInfo("Boom"), first);
    // A separate object under a known name: its values must end up in the first object, whose
    // address others may hold.
    auto again = std::make_unique<AudioEventInfo>();
    again->m_audioName = "Boom";
    again->m_volume = 0.3f;
    AudioEventInfo& registered = audio.addEventInfo(std::move(again));
    EXPECT_EQ(&registered, first);
    EXPECT_FLOAT_EQ(first->m_volume, 0.3f);
    EXPECT_EQ(audio.findEventInfo("boom"), nullptr); // names are compared exactly
}

TEST_F(AudioDescriptionLifetimeTest, DescriptionsAreWalkedInDefinitionOrder)
{
    useAudioFolders();
    EXPECT_FALSE(audio.isMusicPresent());
    // The names are deliberately unsorted, so a walk in alphabetical order would fail the
    // comparison.
    const char* names[] = {"Zulu", "Alpha", "Mike", "Bravo", "Yankee", "Charlie"};
    for (const char* name : names)
        describe(name, AT_Music).m_filename = (std::string(name) + ".mp3").c_str();
    std::vector<AudioEventInfo*> music;
    audio.collectEventInfosOfType(AT_Music, music);
    ASSERT_EQ(music.size(), 6u);
    for (std::size_t index = 0; index < music.size(); ++index)
        EXPECT_STREQ(music[index]->m_audioName.str(), names[index]);

    files.present = {"Data\\Audio\\Music\\Zulu.mp3"};
    EXPECT_FALSE(audio.isMusicPresent()); // only the last definition counts
    files.present = {"Data\\Audio\\Music\\Charlie.mp3"};
    EXPECT_TRUE(audio.isMusicPresent());
}

TEST_F(AudioDescriptionLifetimeTest, TheManagerAnswersForEventsWhileItExists)
{
    describe("Boom");
    AudioEventRTS event{AsciiString("Boom")};
    loadAudioEventInfo(event);
    EXPECT_NE(event.getEventInfo(), nullptr);
    // A handle alone does not mean playing; the event asks the manager, which here answers from
    // playingHandles.
    event.setPlayingHandle(9);
    EXPECT_FALSE(event.isPlaying());
    audio.playingHandles = {9};
    EXPECT_TRUE(event.isPlaying());
    EXPECT_EQ(audioEventServices(), static_cast<AudioEventServices*>(&audio));
    {
        // A newer manager takes over the installed pointer. Its destruction leaves null and does
        // not bring back the older one, although that still exists.
        RecordingAudioDevice other;
        EXPECT_EQ(audioEventServices(), static_cast<AudioEventServices*>(&other));
    }
    EXPECT_EQ(audioEventServices(), nullptr);
}

} // namespace
} // namespace Tests
