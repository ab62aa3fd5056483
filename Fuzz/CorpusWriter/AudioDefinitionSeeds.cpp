// Seeds of the audio definitions fuzzer: the sample data's audio files spelled in its vocabulary
// (Fuzz/GameEngine/Common/Audio/AudioDefinitionsFuzzer.cpp). A byte below 192 picks line byte % 60 as
// it stands; a byte from 192 on picks line byte % 60 and appends the number byte % 150.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int AudioLineCount = 60;

// The vocabulary's lines by index.
enum AudioLine : int {
    DefaultSoundEffect = 0,
    SampleClick = 1,
    Boom = 2,
    DefaultDialog = 3,
    Line = 4,
    DefaultMusicTrack = 5,
    SampleTheme = 6,
    Settings = 7,
    Misc = 8,
    End = 9,
    Filename = 10,
    Volume = 11,
    PitchShiftLow = 14,
    DelayLow = 16,
    PriorityHigh = 20,
    TypeWorld = 22,
    TypeUiPlayer = 23,
    ControlLoop = 25,
    Sounds = 26,
    Attack = 30,
    AudioRoot = 35,
    Extension = 36,
    UseDigital = 37,
    SampleCount2D = 38,
    TimeToFade = 39,
    MinSampleVolume = 42,
    Relative2DVolume = 44,
    DefaultSoundVolume = 45,
    DefaultMusicVolume = 47,
    Speaker51 = 48,
    GuiClick = 53,
    CrateNoSound = 54,
    WheelScreech = 55,
    RadarLine = 59,
};

// The byte that picks `line` with a number after it.
char numbered(int line)
{
    for (int byte = 192; byte < 256; ++byte)
        if (byte % AudioLineCount == line)
            return static_cast<char>(byte);
    return static_cast<char>(line);
}

std::string audioLines(std::initializer_list<char> bytes)
{
    return std::string(bytes);
}

void writeAudioSeed(const fs::path& root, const char* name, const std::string& bytes)
{
    const fs::path folder = root / "AudioDefinitionsFuzzer";
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

} // namespace

void writeAudioDefinitionSeeds(const fs::path& root)
{
    writeAudioSeed(root, "settings",
                   audioLines({Settings, AudioRoot, Extension, UseDigital, numbered(SampleCount2D),
                               numbered(TimeToFade), numbered(MinSampleVolume), numbered(Relative2DVolume),
                               numbered(DefaultSoundVolume), numbered(DefaultMusicVolume), Speaker51, End}));
    writeAudioSeed(
        root, "sound-effects",
        audioLines({DefaultSoundEffect, numbered(Volume), numbered(PitchShiftLow), TypeUiPlayer, End, SampleClick,
                    Sounds, TypeWorld, End, Boom, numbered(DelayLow), ControlLoop, Attack, End}));
    writeAudioSeed(root, "speech-and-music",
                   audioLines({DefaultDialog, PriorityHigh, End, Line, Filename, End, SampleTheme, End,
                               DefaultMusicTrack, numbered(Volume), End, SampleTheme, Filename, End}));
    writeAudioSeed(root, "misc", audioLines({Misc, GuiClick, CrateNoSound, WheelScreech, RadarLine, End}));
}
