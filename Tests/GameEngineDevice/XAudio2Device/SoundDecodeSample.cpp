// Decodes the sample data's test tone and a generated mp3 and prints what came out.
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"

#include <cstdio>

namespace {

// The duration is the bytes divided by the bytes per second: 22050 bytes of mono 16-bit sound at
// 11025 Hz last 1000 ms. The frequency estimate reads 16-bit samples, so the sound must have that
// depth.
void printDecode(const char* what, const DecodedSound& sound)
{
    const double milliseconds =
        sound.byteLength * 1000.0 / (sound.channels * (sound.bitsPerSample / 8) * sound.sampleRate);
    std::printf("%s: %.0f ms, %u channels, %u Hz, about %.1f Hz\n", what, milliseconds, sound.channels,
                sound.sampleRate,
                Tests::zeroCrossingFrequency(sound.pcmData.get(), sound.byteLength, sound.channels, sound.sampleRate));
}

TEST(SoundDecodeSample, DecodesTheTestToneAndAGeneratedMp3)
{
    // Without the variable, the sample data is looked for below the working directory.
    const std::string source = std::getenv("ORVANE_SOURCE_DIR") != nullptr ? std::getenv("ORVANE_SOURCE_DIR") : ".";
    const std::vector<uint8_t> tone = Tests::readMediaFile(source + "/SampleData/Data/Audio/Sounds/TestTone440.wav");
    const std::optional<DecodedSound> wave = parseWave(tone.data(), tone.size());
    ASSERT_TRUE(wave.has_value());
    printDecode("TestTone440.wav", *wave);

    // decodeCompressedFile gets a bare name, so the media folder has to be installed as the game
    // file system before the call.
    const Tests::FolderFileSystem files(Tests::sharedMedia().folder.path());
    const std::optional<DecodedSound> mp3 = decodeCompressedFile("Tone440.mp3");
    ASSERT_TRUE(mp3.has_value());
    printDecode("Tone440.mp3", *mp3);
}

} // namespace
