/*
 * Lets tests steer what the audio manager learns from outside by writing plain public fields. The
 * manager asks the world through an installed interface and the files through the loader pointer
 * in its setup. The fixture runs init before the test body, after which a test registers
 * descriptions, sets folders if it needs paths, and plays or prepares events. The fakes are
 * declared before the manager, so they are ready for init and outlive it.
 */
#pragma once
// A recording audio manager with its world answered by a fake (players, shroud, view, frame) and
// its game files by a fake definition loader.

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/AudioWorldServices.h"
#include "Tests/Support/RecordingAudioDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Tests {

class FakeAudioWorld final : public AudioWorldServices {
public:
    // The object's own address is installed, and the destructor takes it out again. A copy would
    // remove a world it never installed, hence the deleted copy operations.
    FakeAudioWorld() { installAudioWorldServices(this); }
    ~FakeAudioWorld() override { removeAudioWorldServices(this); }
    FakeAudioWorld(const FakeAudioWorld&) = delete;
    FakeAudioWorld& operator=(const FakeAudioWorld&) = delete;

    int32_t localPlayerIndex() const override { return localPlayer; }
    bool isPlayerInPlay(int32_t index) const override { return inPlay.count(index) != 0; }
    int32_t observedPlayerIndex() const override { return observedPlayer; }
    bool hasDefaultTeam(int32_t index) const override { return withTeam.count(index) != 0; }
    AudioRelationship relationshipToDefaultTeam(int32_t index, int32_t other) const override
    {
        const auto found = relationships.find({index, other});
        return found == relationships.end() ? AudioRelationship::Neutral : found->second;
    }
    bool isShroudClear(const Coord3D& position, int32_t /*index*/) const override
    {
        // Coordinates are cut to whole numbers toward zero, so the cell {12, 7} covers x from 12
        // up to but not including 13. The player index plays no part.
        return fogged.count({static_cast<int>(position.x), static_cast<int>(position.y)}) == 0;
    }
    float groundHeight(float /*x*/, float /*y*/) const override { return ground; }
    bool viewState(AudioViewState& state) const override
    {
        // The state is filled in even without a view; the caller has to go by the returned flag.
        state = view;
        return hasView;
    }
    uint32_t logicFrame() const override { return frame; }

    // Minus one stands for no player, here and for the observed player.
    int32_t localPlayer = -1;
    int32_t observedPlayer = -1;
    std::set<int32_t> inPlay;
    std::set<int32_t> withTeam;
    std::map<std::pair<int32_t, int32_t>, AudioRelationship> relationships;
    std::set<std::pair<int, int>> fogged; // whole-unit cells
    float ground = 0.0f;
    bool hasView = false;
    AudioViewState view;
    uint32_t frame = 0;
};

// Game files: records the definition files read and answers fileExists from a set.
class FakeAudioFiles final : public DefinitionLoader {
public:
    void loadFile(std::string_view path, DefinitionLoadMode /*mode*/, Xfer* /*crc*/) override
    {
        // Only the path is noted and nothing is parsed, so tests write the settings they need
        // themselves.
        loaded.emplace_back(path);
    }
    void loadDirectory(std::string_view /*folder*/, DefinitionLoadMode /*mode*/, Xfer* /*crc*/) override {}
    // The path must match exactly, including backslashes and letter case.
    bool fileExists(std::string_view path) override { return present.count(std::string(path)) != 0; }

    std::vector<std::string> loaded;
    std::set<std::string> present;
};

class AudioManagerFixture : public ::testing::Test {
protected:
    AudioManagerFixture() : audio(setup()) { audio.init(); }

    AudioManagerSetup setup()
    {
        AudioManagerSetup result = RecordingAudioDevice::withAudioLog();
        result.definitions = &files;
        // Names the language folder in localized paths, as in "Sounds\german\boom.wav".
        result.languageName = [] { return std::string("german"); };
        return result;
    }

    // Files under "Data\Audio\Sounds" (".wav"), "Data\Audio\Music" and "Data\Audio\Speech".
    void useAudioFolders()
    {
        AudioSettings& settings = audio.settings();
        settings.audioRoot = "Data\\Audio";
        settings.soundsFolder = "Sounds";
        settings.musicFolder = "Music";
        settings.streamingFolder = "Speech";
        // Given without the dot, which is added when the path is built.
        settings.soundsExtension = "wav";
    }

    // A description registered under `name`.
    AudioEventInfo& describe(const char* name, int32_t soundType = AT_SoundEffect, float volume = 1.0f)
    {
        // A known name returns the same object, so a second call changes the existing description,
        // and pointers to it stay valid.
        AudioEventInfo& info = *audio.newEventInfo(name);
        info.m_soundType = soundType;
        info.m_volume = volume;
        return info;
    }

    AudioHandle play(const char* name)
    {
        // The event ends with this call, so the returned handle is all the test keeps of the
        // sound.
        AudioEventRTS event{AsciiString(name)};
        return audio.addAudioEvent(event);
    }

    FakeAudioFiles files;
    FakeAudioWorld world;
    RecordingAudioDevice audio;
};

} // namespace Tests
