#pragma once
// WAV files for tests and the sample data: 16-bit PCM tones, mono, little-endian ("RIFF"/"WAVE" with
// one "fmt " and one "data" chunk). The samples are rounded from a sine with a short linear fade in
// and out (no clicks), so the same tone gives the same bytes on every machine that rounds doubles the
// usual way.
//
// sampleAudioFiles() lists the sample data's sound files (under SampleData/Data/Audio), which
// Tools/AudioWriter writes and a test compares with the committed files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Tests {

struct WaveTone {
    double frequency = 440.0; // Hz
    uint32_t milliseconds = 100;
    double amplitude = 0.5; // of full scale
    uint32_t sampleRate = 11025;
};

inline void appendLittle(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> pcmToneWave(const WaveTone& tone)
{
    constexpr double Pi = 3.14159265358979323846;
    const uint32_t count = static_cast<uint32_t>(uint64_t{tone.sampleRate} * tone.milliseconds / 1000);
    const uint32_t fade = std::min(count / 2, tone.sampleRate / 200); // 5 ms
    const uint32_t dataSize = count * 2;

    std::vector<uint8_t> bytes;
    bytes.reserve(44 + dataSize);
    for (const char c : std::string("RIFF"))
        bytes.push_back(static_cast<uint8_t>(c));
    appendLittle(bytes, 36 + dataSize, 4);
    for (const char c : std::string("WAVEfmt "))
        bytes.push_back(static_cast<uint8_t>(c));
    appendLittle(bytes, 16, 4);                   // format chunk size
    appendLittle(bytes, 1, 2);                    // PCM
    appendLittle(bytes, 1, 2);                    // channels
    appendLittle(bytes, tone.sampleRate, 4);      // samples per second
    appendLittle(bytes, tone.sampleRate * 2, 4);  // bytes per second
    appendLittle(bytes, 2, 2);                    // block align
    appendLittle(bytes, 16, 2);                   // bits per sample
    for (const char c : std::string("data"))
        bytes.push_back(static_cast<uint8_t>(c));
    appendLittle(bytes, dataSize, 4);
    for (uint32_t i = 0; i < count; ++i) {
        double gain = tone.amplitude;
        if (fade > 0 && i < fade)
            gain *= static_cast<double>(i) / fade;
        else if (fade > 0 && count - i <= fade)
            gain *= static_cast<double>(count - i - 1) / fade;
        const double value = gain * std::sin(2.0 * Pi * tone.frequency * i / tone.sampleRate);
        const auto sample = static_cast<int16_t>(std::lround(value * 32767.0));
        appendLittle(bytes, static_cast<uint16_t>(sample), 2);
    }
    return bytes;
}

struct SampleAudioFile {
    const char* path; // under SampleData, with forward slashes
    WaveTone tone;
};

inline const std::vector<SampleAudioFile>& sampleAudioFiles()
{
    static const std::vector<SampleAudioFile> files = {
        {"Data/Audio/Sounds/SampleClick.wav", {2000.0, 30, 0.4}},
        {"Data/Audio/Sounds/SampleRefuse.wav", {220.0, 150, 0.5}},
        {"Data/Audio/Sounds/SampleCoins.wav", {1320.0, 100, 0.4}},
        {"Data/Audio/Sounds/TestTone440.wav", {440.0, 250, 0.5}},
        {"Data/Audio/Sounds/SampleWindA.wav", {110.0, 200, 0.3}},
        {"Data/Audio/Sounds/SampleWindB.wav", {130.0, 200, 0.3}},
        {"Data/Audio/Sounds/SampleUnitVoiceMoveA.wav", {330.0, 150, 0.5}},
        {"Data/Audio/Sounds/SampleUnitVoiceMoveB.wav", {392.0, 150, 0.5}},
        {"Data/Audio/Speech/SampleMissionBriefing.wav", {262.0, 250, 0.5}},
        {"Data/Audio/Tracks/SampleTheme.wav", {196.0, 250, 0.4}},
    };
    return files;
}

} // namespace Tests
