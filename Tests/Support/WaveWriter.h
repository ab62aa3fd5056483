#pragma once
// WAV files for tests and the sample data: 16-bit PCM tones, mono, little-endian ("RIFF"/"WAVE" with
// one "fmt " and one "data" chunk). The samples are rounded from a sine with a short linear fade in
// and out (no clicks), so the same tone gives the same bytes on every machine that rounds doubles the
// usual way.
//
// imaAdpcmEncode() packs 16-bit samples as IMA ADPCM blocks of the RIFF/WAVE kind (format tag 17),
// imaAdpcmWave() wraps them in a file, and waveChunk() appends a chunk of any id and declared length
// for files that tests shape by hand.
//
// sampleAudioFiles() lists the sample data's sound files (under SampleData/Data/Audio), which
// Tools/AudioWriter writes and a test compares with the committed files.

#include "GameEngineDevice/XAudio2Device/ImaAdpcmTables.h"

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
    appendLittle(bytes, 16, 4);                  // format chunk size
    appendLittle(bytes, 1, 2);                   // PCM
    appendLittle(bytes, 1, 2);                   // channels
    appendLittle(bytes, tone.sampleRate, 4);     // samples per second
    appendLittle(bytes, tone.sampleRate * 2, 4); // bytes per second
    appendLittle(bytes, 2, 2);                   // block align
    appendLittle(bytes, 16, 2);                  // bits per sample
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

// Appends a chunk: id, declared length (the body's own unless given), body, a pad byte after an odd
// body.
inline void waveChunk(std::vector<uint8_t>& bytes, const std::string& id, const std::vector<uint8_t>& body,
                      int64_t declaredLength = -1)
{
    for (const char c : id.substr(0, 4))
        bytes.push_back(static_cast<uint8_t>(c));
    appendLittle(bytes, static_cast<uint32_t>(declaredLength < 0 ? body.size() : declaredLength), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        bytes.push_back(0);
}

// The 16 bytes of a "fmt " body.
inline std::vector<uint8_t> waveFormatBody(uint32_t formatTag, uint32_t channels, uint32_t sampleRate,
                                           uint32_t blockAlign, uint32_t bitsPerSample)
{
    std::vector<uint8_t> body;
    appendLittle(body, formatTag, 2);
    appendLittle(body, channels, 2);
    appendLittle(body, sampleRate, 4);
    appendLittle(body, sampleRate * blockAlign, 4);
    appendLittle(body, blockAlign, 2);
    appendLittle(body, bitsPerSample, 2);
    return body;
}

// "RIFF", the length of the rest, "WAVE".
inline std::vector<uint8_t> waveHeader(uint32_t restLength)
{
    std::vector<uint8_t> bytes;
    for (const char c : std::string("RIFF"))
        bytes.push_back(static_cast<uint8_t>(c));
    appendLittle(bytes, restLength + 4, 4);
    for (const char c : std::string("WAVE"))
        bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

// Encodes interleaved samples (1 or 2 channels) as IMA ADPCM blocks of `blockAlign` bytes; the last
// block is filled up with silence.
inline std::vector<uint8_t> imaAdpcmEncode(const std::vector<int16_t>& interleaved, uint32_t channels,
                                           uint32_t blockAlign)
{
    struct State {
        int predictor = 0;
        int index = 0;
        unsigned encode(int sample)
        {
            int difference = sample - predictor;
            unsigned nibble = 0;
            if (difference < 0) {
                nibble = 8;
                difference = -difference;
            }
            int step = ImaStepTable[index];
            int change = step >> 3;
            if (difference >= step) {
                nibble |= 4;
                difference -= step;
                change += step;
            }
            step >>= 1;
            if (difference >= step) {
                nibble |= 2;
                difference -= step;
                change += step;
            }
            step >>= 1;
            if (difference >= step) {
                nibble |= 1;
                change += step;
            }
            predictor = std::clamp(predictor + ((nibble & 8) ? -change : change), -32768, 32767);
            index = std::clamp(index + ImaIndexTable[nibble], 0, 88);
            return nibble;
        }
    };
    const uint32_t dataPerBlock = blockAlign - 4 * channels;
    const uint32_t perBlock = 2 * dataPerBlock / channels + 1; // samples per channel
    const std::size_t frames = interleaved.size() / channels;
    auto sampleAt = [&](std::size_t frame, uint32_t channel) -> int {
        return frame < frames ? interleaved[frame * channels + channel] : 0;
    };
    State states[2];
    std::vector<uint8_t> out;
    for (std::size_t first = 0; first < frames; first += perBlock) {
        for (uint32_t c = 0; c < channels; ++c) {
            states[c].predictor = sampleAt(first, c);
            appendLittle(out, static_cast<uint16_t>(static_cast<int16_t>(states[c].predictor)), 2);
            out.push_back(static_cast<uint8_t>(states[c].index));
            out.push_back(0);
        }
        if (channels == 1) {
            for (uint32_t i = 0; i < dataPerBlock; ++i) {
                const unsigned low = states[0].encode(sampleAt(first + 1 + 2 * i, 0));
                const unsigned high = states[0].encode(sampleAt(first + 2 + 2 * i, 0));
                out.push_back(static_cast<uint8_t>(low | high << 4));
            }
            continue;
        }
        for (uint32_t group = 0; group < dataPerBlock / 8; ++group)
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t b = 0; b < 4; ++b) {
                    const std::size_t frame = first + 1 + 8 * group + 2 * b;
                    const unsigned low = states[c].encode(sampleAt(frame, c));
                    const unsigned high = states[c].encode(sampleAt(frame + 1, c));
                    out.push_back(static_cast<uint8_t>(low | high << 4));
                }
        for (uint32_t rest = dataPerBlock / 8 * 8; rest < dataPerBlock; ++rest)
            out.push_back(0);
    }
    return out;
}

// A whole IMA ADPCM RIFF/WAVE file of the samples.
inline std::vector<uint8_t> imaAdpcmWave(const std::vector<int16_t>& interleaved, uint32_t channels,
                                         uint32_t sampleRate, uint32_t blockAlign)
{
    std::vector<uint8_t> chunks;
    waveChunk(chunks, "fmt ", waveFormatBody(17, channels, sampleRate, blockAlign, 4));
    waveChunk(chunks, "data", imaAdpcmEncode(interleaved, channels, blockAlign));
    std::vector<uint8_t> bytes = waveHeader(static_cast<uint32_t>(chunks.size()));
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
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
