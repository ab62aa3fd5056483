/*
 * Checks how the manager works out volumes and what it passes on to the device. A category's
 * volume combines the user's setting with a script factor, and for 3D sound also a zoom factor
 * that update takes from the view. Overrides by event name act both on sounds already playing and
 * on later admissions. The recording device keeps its calls, log lines and requests, which the
 * tests compare exactly, so their order counts. Track names, speaker types, stop requests and
 * category switches are covered as well.
 */
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"

namespace Tests {
namespace {

constexpr uint32_t AllCategories =
    AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SOUND | AUDIO_CATEGORY_SOUND_3D | AUDIO_CATEGORY_SPEECH;

using AudioVolumeTest = AudioManagerFixture;

TEST_F(AudioVolumeTest, CurrentVolumeIsUserVolumeTimesScriptFactor)
{
    // With AUDIO_VOLUME_USER the call sets the user's volume, and without it the script factor.
    // Here 0.8 x 0.5 gives 0.4; changing the user's volume to 0.6 later keeps the factor and gives
    // 0.3.
    audio.setVolume(0.8f, AUDIO_CATEGORY_MUSIC | AUDIO_VOLUME_USER);
    // Clears the flag left by the first call, so the check below sees only the script change.
    audio.clearVolumesChanged();
    audio.setVolume(0.5f, AUDIO_CATEGORY_MUSIC);
    EXPECT_FLOAT_EQ(audio.getVolume(AUDIO_CATEGORY_MUSIC), 0.4f);
    EXPECT_TRUE(audio.volumesChanged());
    audio.setVolume(0.6f, AUDIO_CATEGORY_MUSIC | AUDIO_VOLUME_USER);
    EXPECT_FLOAT_EQ(audio.getVolume(AUDIO_CATEGORY_MUSIC), 0.3f);
    EXPECT_FLOAT_EQ(audio.getVolume(AUDIO_CATEGORY_SPEECH), 0.0f); // untouched
}

TEST_F(AudioVolumeTest, FocusLossMutesAndRestoresTheFirstSavedVolumes)
{
    const float user[] = {0.8f, 0.7f, 0.6f, 0.5f};
    const uint32_t categories[] = {AUDIO_CATEGORY_MUSIC, AUDIO_CATEGORY_SOUND, AUDIO_CATEGORY_SOUND_3D,
                                   AUDIO_CATEGORY_SPEECH};
    for (int index = 0; index < 4; ++index)
        audio.setVolume(user[index], categories[index] | AUDIO_VOLUME_USER);
    audio.loseFocus();
    // A second loss comes while the volumes are already zero; saving again would overwrite the
    // real volumes with silence.
    audio.loseFocus();
    for (const uint32_t category : categories)
        EXPECT_EQ(audio.getVolume(category), 0.0f);
    audio.regainFocus();
    for (int index = 0; index < 4; ++index)
        EXPECT_FLOAT_EQ(audio.getVolume(categories[index]), user[index]);
    audio.regainFocus(); // nothing saved any more
    EXPECT_FLOAT_EQ(audio.getVolume(AUDIO_CATEGORY_MUSIC), 0.8f);
    EXPECT_EQ(audio.logLines, (std::vector<std::string>{"AUDIO 0 focus lost", "AUDIO 0 focus lost",
                                                        "AUDIO 0 focus regained", "AUDIO 0 focus regained"}));
}

TEST_F(AudioVolumeTest, ListenerAndZoomFollowTheView)
{
    AudioSettings& settings = audio.settings();
    // Up to 100 the factor is 1. At 200 the camera is halfway through the range, so 1 - 0.5 x 0.4
    // = 0.8; beyond 300 the loss stops at 0.4, which leaves 0.6.
    settings.zoomMinDistance = 100.0f;
    settings.zoomMaxDistance = 300.0f;
    settings.zoomSoundVolumePercentageAmount = 0.4f;
    // With a user volume of 1, the category's volume equals the zoom factor itself.
    audio.setVolume(1.0f, AUDIO_CATEGORY_SOUND_3D | AUDIO_VOLUME_USER);
    world.hasView = true;
    world.view.lookAt = {10.0f, 20.0f, 0.0f};
    world.view.angle = 0.0f;
    struct Row {
        float cameraHeight;
        float factor;
    };
    for (const Row& row : {Row{50.0f, 1.0f}, Row{200.0f, 0.8f}, Row{400.0f, 0.6f}}) {
        // The camera is straight above the point looked at, so its height is the distance.
        world.view.cameraPosition = {10.0f, 20.0f, row.cameraHeight};
        audio.update();
        EXPECT_FLOAT_EQ(audio.zoomVolumeFactor(), row.factor) << row.cameraHeight;
        EXPECT_FLOAT_EQ(audio.getVolume(AUDIO_CATEGORY_SOUND_3D), row.factor) << row.cameraHeight;
    }
    // Without a height fraction the listener stands on the ground below the point looked at.
    EXPECT_FLOAT_EQ(audio.listenerPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(audio.listenerPosition().z, 0.0f);
    EXPECT_FLOAT_EQ(audio.listenerOrientation().y, 1.0f);

    // Half way up to the camera, but at most the desired height above the terrain.
    settings.microphoneMaxPercentageBetweenGroundAndCamera = 0.5f;
    settings.microphoneDesiredHeightAboveTerrain = 40.0f;
    world.ground = 5.0f;
    // The desired height is 40 / 400 = 0.1 of the camera's height, less than the allowed half. The
    // listener therefore moves a tenth of the way: x = 10 + 0.1 x 20 = 12, and z = 5 + 0.1 x 400 =
    // 45.
    world.view.cameraPosition = {30.0f, 20.0f, 400.0f};
    audio.update();
    EXPECT_FLOAT_EQ(audio.listenerPosition().x, 12.0f);
    EXPECT_FLOAT_EQ(audio.listenerPosition().z, 45.0f);

    world.hasView = false;
    // This camera is about 55 away and would give a zoom factor of 1. Without a view it must be
    // ignored, so the listener and the factor 0.6 stay as they were.
    world.view.cameraPosition = {0.0f, 0.0f, 50.0f};
    audio.update();
    EXPECT_FLOAT_EQ(audio.listenerPosition().x, 12.0f);
    EXPECT_FLOAT_EQ(audio.zoomVolumeFactor(), 0.6f);
}

TEST_F(AudioVolumeTest, ResetRestoresVolumesAndOverridesButKeepsHandles)
{
    describe("Boom");
    audio.setVolume(0.8f, AllCategories | AUDIO_VOLUME_USER);
    // The first handle a new manager gives out is 6. After the reset the count goes on with 7, so
    // a handle from before cannot be taken for a new sound.
    EXPECT_EQ(play("Boom"), 6u);
    audio.setVolume(0.5f, AUDIO_CATEGORY_SOUND);
    audio.setEventNameVolume("Boom", 0.0f);
    audio.setUninterruptibleSpeechPlaying(true);
    audio.reset();
    // The script factor is back at 1, so only the user's 0.8 is left.
    EXPECT_FLOAT_EQ(audio.getVolume(AUDIO_CATEGORY_SOUND), 0.8f);
    EXPECT_FLOAT_EQ(audio.scriptFactor(AUDIO_CATEGORY_SOUND), 1.0f);
    EXPECT_EQ(audio.volumeOverrideCount(), 0u);
    EXPECT_FALSE(audio.isUninterruptibleSpeechPlaying());
    EXPECT_EQ(play("Boom"), 7u);
}

TEST_F(AudioVolumeTest, NameOverridesReachPlayingSoundsAndAdmission)
{
    describe("Boom");
    // A negative volume removes an override. There is none yet, so the device is not called.
    audio.setEventNameVolume("Boom", -1.0f);
    EXPECT_TRUE(audio.calls.empty());
    EXPECT_EQ(audio.volumeOverrideCount(), 0u);

    // Disabling is an override of volume zero, which the next line replaces; the count therefore
    // stays at one.
    audio.setEventNameEnabled("Boom", false);
    audio.setEventNameVolume("Boom", 0.25f);
    EXPECT_EQ(audio.calls,
              (std::vector<std::string>{"applyVolumeToPlaying Boom 0.000000", "applyVolumeToPlaying Boom 0.250000"}));
    EXPECT_EQ(audio.volumeOverrideCount(), 1u);
    AudioEventRTS event{AsciiString("Boom")};
    AudioHandle handle = 0;
    // The override applies to later plays too: the admitted copy has 0.25, not the 1.0 of its
    // description.
    std::unique_ptr<AudioEventRTS> admitted(audio.prepareAudioEvent(event, handle));
    EXPECT_FLOAT_EQ(admitted->getVolume(), 0.25f);

    audio.setEventNameEnabled("Boom", true);
    EXPECT_EQ(audio.volumeOverrideCount(), 0u);
    audio.setEventNameVolume("Boom", 0.5f);
    audio.setEventNameVolume("Other", 0.5f);
    // An empty name clears the overrides of all events, here both "Boom" and "Other".
    audio.setEventNameVolume("", 0.5f);
    EXPECT_EQ(audio.volumeOverrideCount(), 0u);
}

TEST_F(AudioVolumeTest, TrackNamesWrapAround)
{
    // With no tracks registered the answer is an empty name.
    EXPECT_STREQ(audio.nextTrackName("A").str(), "");
    EXPECT_STREQ(audio.prevTrackName("A").str(), "");
    for (const char* name : {"A", "B", "C"})
        audio.addMusicTrackName(name);
    EXPECT_STREQ(audio.nextTrackName("C").str(), "A");
    EXPECT_STREQ(audio.nextTrackName("A").str(), "B");
    // An unknown name starts from the beginning going forward and from the end going backward.
    EXPECT_STREQ(audio.nextTrackName("Unknown").str(), "A");
    EXPECT_STREQ(audio.prevTrackName("A").str(), "C");
    EXPECT_STREQ(audio.prevTrackName("B").str(), "A");
    EXPECT_STREQ(audio.prevTrackName("Unknown").str(), "C");
}

TEST_F(AudioVolumeTest, SpeakerTypesAndDeviceFlags)
{
    // Indexes outside the table fall back to the first entry, "2 Speakers".
    EXPECT_STREQ(audio.speakerTypeName(6).str(), "2 Speakers");
    EXPECT_STREQ(audio.speakerTypeName(-1).str(), "2 Speakers");
    EXPECT_STREQ(audio.speakerTypeName(4).str(), "5.1 Surround");
    EXPECT_EQ(audio.speakerTypeIndex("Headphones"), 1);
    // Names are compared with letter case, and one that is not found gives index 0.
    EXPECT_EQ(audio.speakerTypeIndex("headphones"), 0);

    // The provider is compared with the preferred names in the settings; a match in slot 2 is
    // enough.
    audio.settings().preferred3DHW[2] = "Hardware Mixer";
    audio.settings().default3DSpeakerType = 4;
    audio.providerNameAnswer = "Hardware Mixer";
    audio.speakerTypeAnswer = 4;
    audio.refreshDeviceFlags();
    EXPECT_TRUE(audio.isProviderHardware());
    EXPECT_TRUE(audio.speakerMatches3D());
    // Other letter case is no match. The flags are worked out in refreshDeviceFlags, so it is
    // called again after the answers change.
    audio.providerNameAnswer = "hardware mixer";
    audio.speakerTypeAnswer = 0;
    audio.refreshDeviceFlags();
    EXPECT_FALSE(audio.isProviderHardware());
    EXPECT_FALSE(audio.speakerMatches3D());
}

TEST_F(AudioVolumeTest, RemovingHandlesMakesStopRequests)
{
    // Handles 0 to 3 make no request; 4 is the first that does, even though no sound was ever
    // given it.
    for (const AudioHandle handle : {0u, 1u, 2u, 3u})
        audio.removeAudioEvent(handle);
    EXPECT_TRUE(audio.requests().empty());
    for (const AudioHandle handle : {4u, 5u, 6u})
        audio.removeAudioEvent(handle);
    ASSERT_EQ(audio.requests().size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(audio.requests()[index]->m_kind, AR_Stop);
        // A stop request carries only the handle, so there is no event for it to free.
        EXPECT_FALSE(audio.requests()[index]->m_ownsEvent);
        EXPECT_EQ(audio.requests()[index]->m_handle, 4u + index);
    }
}

TEST_F(AudioVolumeTest, ScriptOperationsReachTheDevice)
{
    // Each script operation reaches the device as one call; the pause passes its category bits on,
    // recorded as the number 2.
    audio.removeEventsByName("Boom");
    audio.removeDisabledEvents();
    audio.pauseAudio(AUDIO_CATEGORY_SOUND);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"stopPlayingByName Boom", "stopMutedPlaying", "pauseAudio 2"}));
}

TEST_F(AudioVolumeTest, CategorySwitches)
{
    // Only the categories named in the mask change; the two sound categories stay on.
    audio.setCategoryOn(false, AUDIO_CATEGORY_MUSIC | AUDIO_CATEGORY_SPEECH);
    EXPECT_FALSE(audio.isCategoryOn(AUDIO_CATEGORY_MUSIC));
    EXPECT_TRUE(audio.isCategoryOn(AUDIO_CATEGORY_SOUND));
    EXPECT_TRUE(audio.isCategoryOn(AUDIO_CATEGORY_SOUND_3D));
    EXPECT_FALSE(audio.isCategoryOn(AUDIO_CATEGORY_SPEECH));
}

} // namespace
} // namespace Tests
