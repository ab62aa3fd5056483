// Seeds of the sound file fuzzers: RIFF/WAVE files made with the test WAV writer (PCM, mono and
// stereo IMA ADPCM, a file with a LIST chunk), and for the FFmpeg fuzzers the media the tests make
// at run time.

#include "Tests/Support/MediaFixtures.h"
#include "Tests/Support/WaveWriter.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The length is passed explicitly, so zero bytes in the media are kept, and an empty vector gives
// an empty file.
void writeSoundSeed(const fs::path& root, const char* target, const char* name, const std::vector<uint8_t>& bytes)
{
    const fs::path folder = root / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns frames times channels samples, interleaved: channel c of frame i is at i * channels + c.
// Each further channel adds the base frequency once more, so the second runs at twice the first.
// In frame 1 the two samples are 1167 and 2314. The peak of 9000 stays well inside 16 bits.
std::vector<int16_t> seedTone(std::size_t frames, uint32_t channels)
{
    std::vector<int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            samples.push_back(
                static_cast<int16_t>(std::lround(9000.0 * std::sin(0.13 * (c + 1) * static_cast<double>(i)))));
    return samples;
}

} // namespace

void writeSoundFileSeeds(const fs::path& root)
{
    writeSoundSeed(root, "WaveFileFuzzer", "pcm-tone.wav", Tests::pcmToneWave({440.0, 10, 0.5, 11025}));
    // The channel count given to seedTone must match the one given to the writer, because the
    // samples are interleaved. Both IMA files hold 200 samples in all.
    writeSoundSeed(root, "WaveFileFuzzer", "ima-mono.wav", Tests::imaAdpcmWave(seedTone(200, 1), 1, 11025, 64));
    writeSoundSeed(root, "WaveFileFuzzer", "ima-stereo.wav", Tests::imaAdpcmWave(seedTone(100, 2), 2, 22050, 72));
    std::vector<uint8_t> chunks;
    // Two channels of 16 bits make the block size of 4 bytes, so the 12 data bytes below are three
    // frames.
    Tests::waveChunk(chunks, "fmt ", Tests::waveFormatBody(1, 2, 8000, 4, 16));
    // The LIST chunk sits between format and data, so a reader has to step over it, and its body
    // has an odd length of five bytes.
    Tests::waveChunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});
    Tests::waveChunk(chunks, "data", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The header takes the total chunk size, so it can be made only once all three chunks are in
    // place.
    std::vector<uint8_t> listed = Tests::waveHeader(static_cast<uint32_t>(chunks.size()));
    listed.insert(listed.end(), chunks.begin(), chunks.end());
    writeSoundSeed(root, "WaveFileFuzzer", "list-chunk.wav", listed);

    // Short media of the FFmpeg encoders, as the tests make them.
    Tests::TempFolder media;
    Tests::MediaSound tone;
    tone.encoder = "libmp3lame";
    tone.channels = 1;
    tone.seconds = 0.2;
    tone.bitRate = 32000;
    Tests::writeMedia(media.path("tone.mp3"), "mp3", nullptr, &tone);
    // The same description is reused: encoder, length and bit rate carry over from the mono file.
    tone.channels = 2;
    tone.sampleRate = 44100;
    Tests::writeMedia(media.path("stereo.mp3"), "mp3", nullptr, &tone);
    Tests::MediaVideo clip;
    clip.width = 16;
    clip.height = 16;
    clip.frames = 4;
    Tests::MediaSound sound;
    sound.seconds = 0.1;
    sound.sampleRate = 8000;
    Tests::writeMedia(media.path("clip.avi"), "avi", &clip, &sound);
    // The null sound makes this a file with video alone, while the AVI has both streams.
    Tests::writeMedia(media.path("clip.mkv"), "matroska", &clip, nullptr);
    // The files must have been written above before they are read back. MediaSourceFuzzer gets all
    // four, the other two targets only sound or only clips.
    for (const char* name : {"tone.mp3", "stereo.mp3"}) {
        writeSoundSeed(root, "CompressedSoundFuzzer", name, Tests::readMediaFile(media.path(name)));
        writeSoundSeed(root, "MediaSourceFuzzer", name, Tests::readMediaFile(media.path(name)));
    }
    for (const char* name : {"clip.avi", "clip.mkv"}) {
        writeSoundSeed(root, "MediaSourceFuzzer", name, Tests::readMediaFile(media.path(name)));
        writeSoundSeed(root, "MovieStreamFuzzer", name, Tests::readMediaFile(media.path(name)));
    }
}
