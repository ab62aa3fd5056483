// The sample data's audio definitions read by a recording audio manager's init: the ten files,
// every miscellaneous sound and every sound file described and present, and the committed WAV files
// equal to the writer's bytes. Prints what was read.

#include "GameEngine/Common/Audio/AudioEventInfo.h"
#include "GameEngine/Common/Audio/Manager/AudioDefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "Tests/GameEngine/Common/INI/INITestSupport.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/RecordingAudioDevice.h"
#include "Tests/Support/WaveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tests {
namespace {

namespace fs = std::filesystem;

// The folder comes from the environment so that the test can run from any working directory.
// Without the variable the path is "./SampleData", relative to the current directory.
fs::path sampleDataFolder()
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    // getenv returns null for an unset variable, and a path must not be built from a null pointer,
    // so the fallback is chosen first.
    return fs::path(source != nullptr ? source : ".") / "SampleData";
}

// A game path ("Data\INI\Music.ini") as a path under the sample data folder.
fs::path samplePath(std::string_view gamePath)
{
    std::string relative(gamePath);
    // On systems where a backslash is an ordinary file name character, "Data\INI\Music.ini" would
    // be looked up as one long name; with slashes it splits into folders.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return sampleDataFolder() / relative;
}

// Binary mode keeps the bytes as they are on disk, which the WAV comparison depends on. A file
// that cannot be opened gives an empty string, not an error, so callers must notice a missing file
// themselves.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample data's definition files read through the block table; lists the files opened.
class SampleDataDefinitions final : public DefinitionLoader {
public:
    void loadFile(std::string_view path, DefinitionLoadMode /*mode*/, Xfer* /*crc*/) override
    {
        // The path is noted before the existence check, so a missing file still counts among those
        // opened and is also reported by name.
        opened.emplace_back(path);
        const fs::path file = samplePath(path);
        if (!fs::exists(file)) {
            ADD_FAILURE() << "missing " << file;
            return;
        }
        // A string_view need not end in a null character, so the C strings passed below come from
        // this copy.
        const std::string name(path);
        INI ini(definitionBlockTable());
        try {
            // Each file gets its own INI over the same block table. An exception is turned into a
            // test failure with the reader's detail, so init goes on and later files are still
            // read and reported.
            ini.loadOpenFile(memoryFile(fileText(file), name.c_str()), name.c_str(), INI_LOAD_NORMAL, nullptr);
        } catch (...) {
            ADD_FAILURE() << ini.errorDetail();
        }
    }
    void loadDirectory(std::string_view /*folder*/, DefinitionLoadMode /*mode*/, Xfer* /*crc*/) override {}
    bool fileExists(std::string_view path) override { return fs::exists(samplePath(path)); }

    std::vector<std::string> opened;
};

// Member order matters: the manager holds a pointer to the definitions, so they are declared
// before it, are built first and are destroyed after it. init runs in the constructor body, once
// all members exist.
class AudioDefinitionsSample : public ::testing::Test {
protected:
    AudioDefinitionsSample() : audio(setup()) { audio.init(); }

    // Called while the manager member is still being constructed, so it may touch only members
    // declared before it.
    AudioManagerSetup setup()
    {
        AudioManagerSetup result;
        result.definitions = &definitions;
        return result;
    }

    SettingsFixture userSettings;
    SampleDataDefinitions definitions;
    RecordingAudioDevice audio;
};

TEST_F(AudioDefinitionsSample, InitReadsTheTenFiles)
{
    // The order itself is checked with a fake file system (AudioAdmissionTest); here every one of the
    // ten files exists and loads without an error.
    ASSERT_EQ(definitions.opened.size(), 10u);
    // The ASSERT on the size ends the test when it fails, so front and back are not called on an
    // empty list.
    EXPECT_EQ(definitions.opened.front(), "Data\\INI\\AudioSettings.ini");
    EXPECT_EQ(definitions.opened.back(), "Data\\INI\\MiscAudio.ini");
    const AudioSettings& settings = audio.audioSettings();
    EXPECT_EQ(settings.sampleCount2D, 32);
    EXPECT_EQ(settings.sampleCount3D, 48);
    EXPECT_EQ(settings.streamCount, 4);
    EXPECT_EQ(settings.timeToFadeAudio, 30);
    EXPECT_FLOAT_EQ(settings.minSampleVolume, 0.05f);

    // Indexed directly by sound type, so the order of the names must match the values of AT_Music,
    // AT_Streaming and AT_SoundEffect.
    const char* const typeNames[] = {"music", "speech", "sound effects"};
    for (const int32_t type : {AT_Music, AT_Streaming, AT_SoundEffect}) {
        std::vector<AudioEventInfo*> infos;
        audio.collectEventInfosOfType(type, infos);
        std::printf("%s: %zu descriptions\n", typeNames[type], infos.size());
        EXPECT_FALSE(infos.empty()) << typeNames[type];
    }
    std::printf("music tracks:");
    for (const AsciiString& track : audio.musicTrackNames())
        std::printf(" %s", track.str());
    std::printf("\n");
    // A name that is not in the track list leads to the first track, so the empty name gives
    // SampleTheme.
    EXPECT_EQ(audio.nextTrackName(""), "SampleTheme");
}

TEST_F(AudioDefinitionsSample, EverySoundIsDescribedAndItsFilesArePresent)
{
    const MiscAudio& misc = *audio.getMiscAudio();
    int set = 0;
    // The table ends with a row whose token is null; its rows name the fields of MiscAudio
    // together with their offsets.
    for (const FieldParse* row = miscAudioFieldTable(); row->token != nullptr; ++row) {
        // Reads the field at the row's byte offset from the start of the structure. This holds
        // only while each row of this table describes an AudioEventRTS member; a row of another
        // type would be misread.
        const auto& event = *reinterpret_cast<const AudioEventRTS*>(reinterpret_cast<const char*>(&misc) + row->offset);
        // A sound the sample data leaves unset has an empty name and needs no description.
        if (event.getEventName().isEmpty())
            continue;
        ++set;
        std::printf("%s = %s\n", row->token, event.getEventName().str());
        EXPECT_NE(event.getEventInfo(), nullptr) << row->token;
    }
    // Without a fixed count the loop would also pass if no sound had been read. Setting another
    // sound in the sample data means raising this number.
    EXPECT_EQ(set, 3);

    const AudioSettings& settings = audio.audioSettings();
    // Joins root, folder and name with backslashes as a game path and lets samplePath turn it into
    // a real one. EXPECT is used, so one missing file does not hide the next.
    const auto present = [&](const AsciiString& folder, const std::string& name) {
        const std::string path = std::string(settings.audioRoot.str()) + "\\" + folder.str() + "\\" + name;
        EXPECT_TRUE(fs::exists(samplePath(path))) << path;
    };
    for (const int32_t type : {AT_Music, AT_Streaming, AT_SoundEffect}) {
        std::vector<AudioEventInfo*> infos;
        audio.collectEventInfosOfType(type, infos);
        for (const AudioEventInfo* info : infos) {
            // rfind with position 0 can match only at the start, so names that begin with
            // "Default" are skipped while one that merely contains it is not.
            if (std::string(info->m_audioName.str()).rfind("Default", 0) == 0)
                continue;
            if (type == AT_SoundEffect) {
                // An empty list would leave the loop below with nothing to look for and the gap
                // unnoticed.
                EXPECT_FALSE(info->m_sounds.empty()) << info->m_audioName.str();
                for (const AsciiString& sound : info->m_sounds)
                    present(settings.soundsFolder, std::string(sound.str()) + "." + settings.soundsExtension.str());
            } else {
                // Music and speech name one file with its extension included, unlike the sound
                // lists, whose entries get the extension from the settings.
                present(type == AT_Music ? settings.musicFolder : settings.streamingFolder, info->m_filename.str());
            }
        }
    }
}

TEST_F(AudioDefinitionsSample, CommittedWaveFilesEqualTheWritersBytes)
{
    for (const SampleAudioFile& file : sampleAudioFiles()) {
        const std::vector<uint8_t> expected = pcmToneWave(file.tone);
        const std::string committed = fileText(sampleDataFolder() / file.path);
        // The sizes are compared first because std::equal reads as many committed bytes as are
        // expected; a shorter or missing file stops here. The cast matters where char is signed:
        // byte 0x80 would read as -128 and differ from 128.
        EXPECT_TRUE(committed.size() == expected.size() &&
                    std::equal(expected.begin(), expected.end(), committed.begin(),
                               [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
            << file.path << ": run scripts/write-sample-audio.sh";
    }
}

} // namespace
} // namespace Tests
