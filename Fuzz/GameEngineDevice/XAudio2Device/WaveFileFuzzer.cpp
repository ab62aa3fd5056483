// Reads an arbitrary file as RIFF/WAVE (PCM or IMA ADPCM), and feeds the input to the ADPCM decoder
// as blocks. Properties: an accepted PCM sound holds whole frames of a playable format, an ADPCM
// result has the sample count its blocks give, and every output byte is written (the sanitizer reads
// them all).
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"

#include <cstddef>
#include <cstdint>

namespace {

uint32_t touchAll(const uint8_t* bytes, std::size_t size)
{
    uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += bytes[i];
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (const std::optional<DecodedSound> sound = parseWave(data, size)) {
        Fuzz::check(sound->channels >= 1 && sound->channels <= MaxWaveChannels);
        Fuzz::check(sound->sampleRate >= MinWaveSampleRate && sound->sampleRate <= MaxWaveSampleRate);
        Fuzz::check(sound->bitsPerSample % 8 == 0 && sound->bitsPerSample > 0);
        Fuzz::check(sound->byteLength < size || sound->bitsPerSample == 16);
        Fuzz::check(sound->byteLength % (sound->channels * (sound->bitsPerSample / 8)) == 0);
        volatile uint32_t sum = touchAll(sound->pcmData.get(), sound->byteLength);
        (void)sum;
    }
    if (size >= 2) {
        const uint32_t channels = 1 + (data[0] & 1);
        const uint32_t blockAlign = 4 * channels + 1 + data[1];
        const ImaAdpcmSamples decoded = decodeImaAdpcm(data + 2, size - 2, channels, blockAlign);
        Fuzz::check(decoded.samples != nullptr);
        const uint64_t blocks = (size - 2) / blockAlign;
        Fuzz::check(decoded.samplesPerChannel == blocks * (2 * (blockAlign - 4 * channels) / channels + 1));
        volatile uint32_t sum = touchAll(decoded.samples.get(), std::size_t{decoded.samplesPerChannel} * channels * 2);
        (void)sum;
    }
    return 0;
}
