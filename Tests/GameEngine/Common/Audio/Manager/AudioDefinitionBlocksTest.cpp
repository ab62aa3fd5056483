// The audio definition blocks read into a recording audio manager: event descriptions and their
// defaults, the settings record with the user volumes, and the miscellaneous sounds.

#include "GameEngine/Common/Audio/Manager/AudioDefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/Common/Audio/Manager/AudioManagerFixture.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace Tests {
namespace {

// Blocks are read through the global definition table, and load() is not told which manager to
// fill: the data goes to the one installed last. Normally that is the fixture's own, but a test
// that constructs another manager redirects its loads there.
class AudioDefinitionFixture : public AudioManagerFixture {
protected:
    // Loads `text` as the file `name`; answers the error's detail (file, line, field, what was
    // wrong), empty when it loaded.
    static std::string load(std::string_view text, const char* name = "Data\\INI\\Test.ini")
    {
        INI ini(definitionBlockTable());
        try {
            ini.loadOpenFile(memoryFile(text, name), name, INI_LOAD_NORMAL, nullptr);
        } catch (...) {
            // A failure never answers an empty string, so a test comparing the result with ""
            // cannot mistake an error without detail for success.
            return ini.errorDetail().empty() ? "failed without a detail" : ini.errorDetail();
        }
        return {};
    }

    // A missing name records a failure and then answers a blank description, so the checks that
    // follow can run without dereferencing null. ASSERT_NE cannot be used here because it returns
    // from a void function only.
    const AudioEventInfo& info(const char* name)
    {
        const AudioEventInfo* found = audio.findEventInfo(name);
        EXPECT_NE(found, nullptr) << name;
        static const AudioEventInfo none;
        return found != nullptr ? *found : none;
    }

    // Looks for an exact match anywhere in the recorded calls, so it says nothing about their
    // order or number. Clear the list first when an earlier load could have made the same call.
    bool called(const std::string& call) const
    {
        return std::find(audio.calls.begin(), audio.calls.end(), call) != audio.calls.end();
    }

    SettingsFixture userSettings;
};

using AudioEventBlockTest = AudioDefinitionFixture;
using AudioSettingsBlockTest = AudioDefinitionFixture;
using MiscAudioBlockTest = AudioDefinitionFixture;

// Converts to standard strings so that whole lists can be compared in order and printed readably
// on failure.
std::vector<std::string> texts(const std::vector<AsciiString>& list)
{
    std::vector<std::string> result;
    for (const AsciiString& entry : list)
        result.emplace_back(entry.str());
    return result;
}

TEST_F(AudioEventBlockTest, FieldsOfTheSharedTable)
{
    ASSERT_EQ(load("AudioEvent Boom\n"
                   "  Filename = boom.wav\n"
                   "  Volume = 80\n"
                   "  VolumeShift = -20%\n"
                   "  PitchShift = -5 5\n"
                   "  Delay = 100 250\n"
                   "  Limit = 2\n"
                   "  Priority = high\n"
                   "  Control = LOOP RANDOM\n"
                   "  Sounds = a, b c\n"
                   "  Attack = x\n"
                   "  MaxRange = 300.5\n"
                   "  LowPassCutoff = 25\n"
                   "End\n"
                   "DialogEvent Line\nEnd\n"
                   "MusicTrack Theme\nEnd\n"),
              "");
    // Percentages are stored as fractions, with or without a percent sign: 80 becomes 0.8 and -20%
    // becomes -0.2. Pitch shifts are stored as factors around 1, so -5 and 5 become 0.95 and 1.05.
    // Delays and the range keep the numbers as written.
    const AudioEventInfo& boom = info("Boom");
    EXPECT_EQ(boom.m_audioName, "Boom");
    EXPECT_EQ(boom.m_soundType, AT_SoundEffect);
    EXPECT_EQ(boom.m_filename, "boom.wav");
    EXPECT_FLOAT_EQ(boom.m_volume, 0.8f);
    EXPECT_FLOAT_EQ(boom.m_volumeShift, -0.2f);
    EXPECT_FLOAT_EQ(boom.m_pitchShiftMin, 0.95f);
    EXPECT_FLOAT_EQ(boom.m_pitchShiftMax, 1.05f);
    EXPECT_EQ(boom.m_delayMin, 100);
    EXPECT_EQ(boom.m_delayMax, 250);
    EXPECT_EQ(boom.m_limit, 2);
    EXPECT_EQ(boom.m_priority, AP_HIGH);
    EXPECT_EQ(boom.m_control, AC_LOOP | AC_RANDOM);
    // Commas and blanks both separate list entries, so "a, b c" gives three.
    EXPECT_EQ(texts(boom.m_sounds), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(texts(boom.m_attackSounds), (std::vector<std::string>{"x"}));
    EXPECT_FLOAT_EQ(boom.m_maxDistance, 300.5f);
    EXPECT_FLOAT_EQ(boom.m_lowPassFreq, 0.25f);
    // The block keyword alone sets the sound type; these two blocks have no fields.
    EXPECT_EQ(info("Line").m_soundType, AT_Streaming);
    EXPECT_EQ(info("Theme").m_soundType, AT_Music);

    // A later list replaces the earlier one, in the same block or a later one.
    ASSERT_EQ(load("AudioEvent Boom\n  Sounds = d\n  Sounds = e f\nEnd\n"), "");
    EXPECT_EQ(texts(info("Boom").m_sounds), (std::vector<std::string>{"e", "f"}));
}

// Signed names edit the inherited flags and plain names replace them. Starting from UI and
// SHROUDED, "+WORLD -UI -SHROUDED" leaves only WORLD, GLOBAL alone drops both inherited flags, and
// NONE leaves 0.
TEST_F(AudioEventBlockTest, NameFlagsStartFromTheDefault)
{
    ASSERT_EQ(load("AudioEvent DefaultSoundEffect\n  Type = UI SHROUDED\nEnd\n"
                   "AudioEvent Moved\n  Type = +WORLD -UI -SHROUDED\nEnd\n"
                   "AudioEvent Replaced\n  Type = GLOBAL\nEnd\n"
                   "AudioEvent Cleared\n  Type = NONE\nEnd\n"),
              "");
    EXPECT_EQ(info("Moved").m_type, ST_WORLD);
    EXPECT_EQ(info("Replaced").m_type, ST_GLOBAL);
    EXPECT_EQ(info("Cleared").m_type, 0u);
}

TEST_F(AudioEventBlockTest, BadFieldsAreDefinitionErrorsWithFileAndLine)
{
    // The first two rows give one number to fields that need a pair, the next three give values
    // the field cannot read, and the last names a field that does not exist. The two kinds of
    // error have different wording.
    const struct {
        const char* line;
        const char* expected; // part of the error text
    } cases[] = {
        {"PitchShift = 5", "line 3 of 'Data\\INI\\Sounds.ini': field 'PitchShift' cannot take '5'"},
        {"Delay = 100", "line 3 of 'Data\\INI\\Sounds.ini': field 'Delay' cannot take '100'"},
        {"Priority = URGENT", "line 3 of 'Data\\INI\\Sounds.ini': field 'Priority' cannot take 'URGENT'"},
        {"Type = LOUD", "line 3 of 'Data\\INI\\Sounds.ini': field 'Type' cannot take 'LOUD'"},
        {"Volume = loud", "line 3 of 'Data\\INI\\Sounds.ini': field 'Volume' cannot take 'loud'"},
        {"Loudness = 5", "line 3 of 'Data\\INI\\Sounds.ini': unknown field 'Loudness'"},
    };
    for (const auto& c : cases) {
        const std::string error =
            load("; sounds\nAudioEvent Boom\n  " + std::string(c.line) + "\nEnd\n", "Data\\INI\\Sounds.ini");
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.line << ": " << error;
    }
}

TEST_F(AudioEventBlockTest, ARedefinitionStartsAgainFromTheDefaultWhenThereIsOne)
{
    const char* first = "AudioEvent Boom\n  Volume = 50\n  Sounds = first\nEnd\n";
    const char* second = "AudioEvent Boom\n  Limit = 2\nEnd\n";
    for (const bool withDefault : {true, false}) {
        SCOPED_TRACE(withDefault ? "with a default" : "without a default");
        // A new manager for each pass takes over from the fixture's and receives the loads.
        // Sharing one would leave the default of the first pass in place for the second, which
        // must have none.
        RecordingAudioDevice manager;
        if (withDefault) {
            ASSERT_EQ(load("AudioEvent DefaultSoundEffect\n  Volume = 80\nEnd\n"), "");
        }
        ASSERT_EQ(load(first, "Data\\INI\\Default\\SoundEffects.ini"), "");
        ASSERT_EQ(load(second, "Data\\INI\\SoundEffects.ini"), "");
        const AudioEventInfo& boom = *manager.findEventInfo("Boom");
        EXPECT_FLOAT_EQ(boom.m_volume, withDefault ? 0.8f : 0.5f);
        EXPECT_EQ(boom.m_sounds.size(), withDefault ? 0u : 1u);
        EXPECT_EQ(boom.m_limit, 2);
        // The default is stored as an ordinary entry and counted, and the redefinition of Boom
        // adds no second one.
        EXPECT_EQ(manager.eventInfoCount(), withDefault ? 2u : 1u);
    }
}

// The default is the exception to starting again: its second block edits the entry in place. Only
// the limit moves, from 3 to 4, while the volume of 0.8 from the first block stays.
TEST_F(AudioEventBlockTest, ADefaultDefinedAgainKeepsItsOwnValues)
{
    ASSERT_EQ(load("AudioEvent DefaultSoundEffect\n  Volume = 80\n  Limit = 3\nEnd\n"
                   "AudioEvent DefaultSoundEffect\n  Limit = 4\nEnd\n"),
              "");
    const AudioEventInfo& defaults = info("DefaultSoundEffect");
    EXPECT_FLOAT_EQ(defaults.m_volume, 0.8f);
    EXPECT_EQ(defaults.m_limit, 4);
    EXPECT_EQ(defaults.m_soundType, AT_SoundEffect);
}

TEST_F(AudioEventBlockTest, MusicTracksAreListedOnlyAfterTheDefault)
{
    ASSERT_EQ(load("MusicTrack Early\n  Filename = early.wav\nEnd\n"
                   "MusicTrack DefaultMusicTrack\n  Volume = 60\nEnd\n"
                   "MusicTrack Late\n  Filename = late.wav\nEnd\n"
                   "MusicTrack Other\nEnd\n"
                   "MusicTrack Late\nEnd\n"
                   "AudioEvent NotMusic\nEnd\n"),
              "");
    // Early was read before the default existed, so it is not listed and its volume stays 0. Each
    // later MusicTrack block appends its name, so Late, defined twice, appears twice. The default
    // itself and the AudioEvent block are left out.
    EXPECT_EQ(texts(audio.musicTrackNames()), (std::vector<std::string>{"Late", "Other", "Late"}));
    EXPECT_FLOAT_EQ(info("Early").m_volume, 0.0f);
    EXPECT_FLOAT_EQ(info("Late").m_volume, 0.6f);
    EXPECT_EQ(info("Late").m_filename, "") << "the second block started again from the default";
}

TEST_F(AudioSettingsBlockTest, FieldsAndSpeakerTypes)
{
    ASSERT_EQ(load("AudioSettings\n"
                   "  AudioRoot = Data\\Audio\n"
                   "  SoundsExtension = wav\n"
                   "  UseDigital = Yes\n"
                   "  SampleCount3D = 48\n"
                   "  TimeToFadeAudio = 1000\n"
                   "  TimeBetweenDrawableSounds = 1001\n"
                   "  AudioFootprintInBytes = 4194304\n"
                   "  MinSampleVolume = 5\n"
                   "  Preferred3DHW2 = Second\n"
                   "  Preferred3DSW = Soft\n"
                   "  Default3DSpeakerType = 5.1 Surround\n"
                   "  MicrophoneMaxPercentageBetweenGroundAndCamera = 33\n"
                   "  ZoomMaxDistance = 400\n"
                   "End\n"),
              "");
    // This reference is to the manager's own record, which later loads change in place, so it
    // shows their values without being fetched again.
    const AudioSettings& settings = audio.settings();
    EXPECT_EQ(settings.audioRoot, "Data\\Audio");
    EXPECT_EQ(settings.soundsExtension, "wav");
    EXPECT_TRUE(settings.useDigital);
    EXPECT_EQ(settings.sampleCount3D, 48);
    // Milliseconds become logic frames at 30 a second, rounded up: 1000 ms is exactly 30 frames,
    // while 1001 ms is 30.03 and becomes 31.
    EXPECT_EQ(settings.timeToFadeAudio, 30);
    EXPECT_EQ(settings.timeBetweenDrawableSounds, 31);
    EXPECT_EQ(settings.audioFootprintInBytes, 4194304u);
    EXPECT_FLOAT_EQ(settings.minSampleVolume, 0.05f);
    // The numbered fields count from 1 and the array from 0, so Preferred3DHW2 fills element 1.
    EXPECT_EQ(settings.preferred3DHW[1], "Second");
    EXPECT_EQ(settings.default2DSpeakerType, 0);
    EXPECT_EQ(settings.default3DSpeakerType, 4);
    EXPECT_FLOAT_EQ(settings.microphoneMaxPercentageBetweenGroundAndCamera, 0.33f);
    EXPECT_FLOAT_EQ(settings.zoomMaxDistance, 400.0f);
    EXPECT_TRUE(called("setPreferredProvider Soft"));
    EXPECT_TRUE(called("setPreferredSpeaker 2 Speakers")) << "no Default2DSpeakerType";

    // A name the speaker table does not know is no error: Quadraphonic falls back to index 0,
    // which is the two-speaker entry.
    const struct {
        const char* name;
        int index;
    } speakers[] = {{"Headphones", 1}, {"7.1 Surround", 5}, {"Quadraphonic", 0}};
    for (const auto& speaker : speakers) {
        // Without this, the two-speaker call recorded by the first load would satisfy the check
        // for the row that falls back to index 0.
        audio.calls.clear();
        ASSERT_EQ(load("AudioSettings\n  Default2DSpeakerType = " + std::string(speaker.name) + "\nEnd\n"), "");
        EXPECT_EQ(audio.settings().default2DSpeakerType, speaker.index) << speaker.name;
        EXPECT_TRUE(called("setPreferredSpeaker " + std::string(audio.speakerTypeName(speaker.index).str())))
            << speaker.name;
    }
    EXPECT_EQ(audio.settings().sampleCount3D, 48) << "a later block changes only what it names";
    // Field names must match in full: SampleCount is refused although SampleCount3D exists.
    EXPECT_EQ(load("AudioSettings\n  SampleCount = 4\nEnd\n"),
              "line 2 of 'Data\\INI\\Test.ini': unknown field 'SampleCount'");
}

TEST_F(AudioSettingsBlockTest, UserVolumesFromTheSettingsOrTheDefaults)
{
    const char* block = "AudioSettings\n"
                        "  DefaultSoundVolume = 70\n"
                        "  Default3DSoundVolume = 70\n"
                        "  DefaultSpeechVolume = 60\n"
                        "  DefaultMusicVolume = 50\n"
                        "  Relative2DVolume = -25\n"
                        "End\n";
    ASSERT_EQ(load(block), "");
    const AudioSettings& settings = audio.settings();
    // A negative relative volume lowers the 2D sound only: 0.7 times (1 - 0.25) is 0.525, while
    // the 3D sound keeps 0.7.
    EXPECT_FLOAT_EQ(settings.userSoundVolume, 0.525f);
    EXPECT_FLOAT_EQ(settings.user3DSoundVolume, 0.7f);
    EXPECT_FLOAT_EQ(settings.userSpeechVolume, 0.6f);
    EXPECT_FLOAT_EQ(settings.userMusicVolume, 0.5f);

    // A positive relative volume lowers the 3D sound instead.
    ASSERT_EQ(load("AudioSettings\n  Relative2DVolume = 20\nEnd\n"), "");
    // The block names only the relative volume, so both results are worked out afresh from the
    // default of 70 kept from the first block. The 2D sound returns to 0.7, and the 3D sound
    // becomes 0.7 times (1 - 0.2), or 0.56.
    EXPECT_FLOAT_EQ(settings.userSoundVolume, 0.7f);
    EXPECT_FLOAT_EQ(settings.user3DSoundVolume, 0.56f);

    // Stored volumes win; a negative one, stored or default, reads as 0.
    SettingsStore& store = SettingsStore::instance();
    ASSERT_TRUE(store.setValue("Audio.SFXVolume", "80"));
    ASSERT_TRUE(store.setValue("Audio.MusicVolume", "-10"));
    // Loading another block makes the manager take up the stored volumes. Speech has no stored
    // value, so its new default of -30 is used and is raised to 0.
    ASSERT_EQ(load("AudioSettings\n  DefaultSpeechVolume = -30\nEnd\n"), "");
    EXPECT_FLOAT_EQ(settings.userSoundVolume, 0.8f);
    EXPECT_FLOAT_EQ(settings.userMusicVolume, 0.0f);
    EXPECT_FLOAT_EQ(settings.userSpeechVolume, 0.0f);
    EXPECT_FLOAT_EQ(getVoiceVolume(), 0.0f);
}

// The volume getters answer on a scale of 0 to 100, unlike the fractions in the settings record,
// so a default of 50 reads as 50 and not 0.5.
TEST_F(AudioSettingsBlockTest, UnsetVolumesAnswer100WithoutAManager)
{
    ASSERT_EQ(load("AudioSettings\n  DefaultMusicVolume = 50\nEnd\n"), "");
    EXPECT_FLOAT_EQ(getMusicVolume(), 50.0f);
    {
        // Constructing a second manager makes it the installed one, and its music volume is still
        // 0. When it is destroyed the fixture's manager does not take its place again, so the
        // getter falls back to 100 although that manager still exists.
        RecordingAudioDevice other;
        EXPECT_FLOAT_EQ(getMusicVolume(), 0.0f) << "the latest manager answers";
    }
    EXPECT_FLOAT_EQ(getMusicVolume(), 100.0f) << "removed with the manager that installed itself";
}

TEST_F(MiscAudioBlockTest, SoundsAttachTheirDescriptions)
{
    ASSERT_EQ(load("AudioEvent SampleClick\n  Volume = 50\nEnd\n"
                   "MiscAudio\n"
                   "  GUIClickSound = SampleClick\n"
                   "  CrateMoney = SampleCoins\n"
                   "  AircraftWheelScreech = Screech\n"
                   "End\n"),
              "");
    const MiscAudio& misc = *audio.getMiscAudio();
    EXPECT_EQ(misc.guiClickSound.getEventName(), "SampleClick");
    EXPECT_EQ(misc.guiClickSound.getEventInfo(), audio.findEventInfo("SampleClick"));
    // A sound whose event has no description keeps its name and gets a null description, without
    // an error. A sound the block does not mention keeps an empty name.
    EXPECT_EQ(misc.aircraftWheelScreech.getEventName(), "Screech");
    EXPECT_EQ(misc.aircraftWheelScreech.getEventInfo(), nullptr);
    EXPECT_TRUE(misc.radarNotifyUnitUnderAttackSound.getEventName().isEmpty());

    // A later block changes only what it names; NoSound empties the event.
    ASSERT_EQ(load("MiscAudio\n  CrateMoney = NoSound\nEnd\n"), "");
    EXPECT_TRUE(misc.crateMoney.getEventName().isEmpty());
    EXPECT_EQ(misc.guiClickSound.getEventName(), "SampleClick");

    EXPECT_EQ(load("MiscAudio\n  NoSuchSound = Beep\nEnd\n", "Data\\INI\\MiscAudio.ini"),
              "line 2 of 'Data\\INI\\MiscAudio.ini': unknown field 'NoSuchSound'");
}

// Distinct offsets, each at the start of an event inside the record, together with as many rows as
// there are sounds, mean that no sound can be left out or named twice.
TEST_F(MiscAudioBlockTest, TableNamesEverySoundOnce)
{
    const FieldParse* table = miscAudioFieldTable();
    std::set<std::string> tokens;
    std::set<int32_t> offsets;
    int rows = 0;
    // The row with a null token ends the table and is not counted.
    for (; table[rows].token != nullptr; ++rows) {
        EXPECT_EQ(table[rows].parse, &INI::parseAudioEvent) << table[rows].token;
        // insert() answers false in its second part when the value is already present, so a
        // repeated name, or a repeated offset below, fails on its own row.
        EXPECT_TRUE(tokens.insert(table[rows].token).second) << table[rows].token;
        EXPECT_TRUE(offsets.insert(table[rows].offset).second) << table[rows].token;
        EXPECT_EQ(table[rows].offset % sizeof(AudioEventRTS), 0u) << table[rows].token;
        EXPECT_LT(static_cast<std::size_t>(table[rows].offset), sizeof(MiscAudio)) << table[rows].token;
    }
    EXPECT_EQ(rows, MiscAudio::SOUND_COUNT);
    // The record must hold nothing but the events, with no padding. The multiple-of-size check
    // above and the counting argument both rest on this, so another kind of member added to
    // MiscAudio would break them.
    EXPECT_EQ(sizeof(MiscAudio), MiscAudio::SOUND_COUNT * sizeof(AudioEventRTS));
}

} // namespace
} // namespace Tests
