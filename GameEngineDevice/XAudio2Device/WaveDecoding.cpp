/*
 * Turns WAV data held in memory into a PCM buffer, or only measures how long it plays.
 * readWaveLayout walks the chunks through a caller's read function and reports the format and the
 * data range, so this scan does not need the whole file in memory. parseWave then copies PCM as it
 * is, or expands format 17 through decodeImaAdpcm to 16-bit samples. waveLengthMs uses the same
 * scan but counts frames by arithmetic, so its block formula must agree with the decoder's.
 */
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"

#include "GameEngineDevice/XAudio2Device/ImaAdpcmTables.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// Built byte by byte, low byte first, so the pointer needs no alignment: the bytes 22 56 in hex
// give 0x5622, which is 22050.
uint32_t waveLittle16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t waveLittle32(const uint8_t* p)
{
    return waveLittle16(p) | waveLittle16(p + 2) << 16;
}

// The index counts 16-bit samples over all channels, not bytes. A value of -2 is stored as FE FF.
void storeSample(uint8_t* out, uint64_t index, int value)
{
    out[2 * index] = static_cast<uint8_t>(value & 0xFF);
    out[2 * index + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

// Running state of one channel. A nibble builds on the one before it, so they must be decoded in
// order; each block starts from a fresh state.
struct ImaChannel {
    int predictor = 0;
    int index = 0;

    int decode(unsigned nibble)
    {
        // With a step of 16, nibble 5 adds 2 + 4 + 16 = 22, and nibble 13, the same with the sign
        // bit, subtracts 22.
        const int step = ImaStepTable[index];
        int difference = step >> 3;
        if (nibble & 1)
            difference += step >> 2;
        if (nibble & 2)
            difference += step >> 1;
        if (nibble & 4)
            difference += step;
        if (nibble & 8)
            difference = -difference;
        predictor += difference;
        if (predictor > 32767)
            predictor = 32767;
        else if (predictor < -32768)
            predictor = -32768;
        // The index moves only after its step was used, and is held to 0..88 so that the next
        // lookup stays within the table.
        index += ImaIndexTable[nibble & 15];
        if (index < 0)
            index = 0;
        else if (index > 88)
            index = 88;
        return predictor;
    }
};

} // namespace

// A null samples pointer means refused or out of memory. Input without a whole block still gives a
// small buffer, with a count of 0.
ImaAdpcmSamples decodeImaAdpcm(const uint8_t* data, std::size_t length, uint32_t channels, uint32_t blockAlign)
{
    ImaAdpcmSamples result;
    // A block starts with a 4-byte header per channel; with nothing beyond them the subtraction
    // below would give 0 or wrap.
    if (blockAlign == 0 || (channels != 1 && channels != 2) || channels * 4 >= blockAlign)
        return result;
    const uint64_t dataPerBlock = blockAlign - 4 * channels;
    const uint64_t blocks = data != nullptr ? length / blockAlign : 0;
    // Two samples per byte plus the one in the header: a mono block of 256 bytes gives 2 * 252 + 1
    // = 505.
    const uint64_t samplesPerBlock = 2 * dataPerBlock / channels + 1; // per channel
    const uint64_t perChannel = blocks * samplesPerBlock;
    const uint64_t totalSamples = perChannel * channels;
    if (totalSamples * 2 > MaxDecodedBytes)
        return result;
    // Zeroed: samples a stereo block's last partial group would hold stay silent.
    result.samples.reset(new (std::nothrow) uint8_t[totalSamples > 0 ? totalSamples * 2 : 2]());
    if (result.samples == nullptr)
        return result;
    result.samplesPerChannel = static_cast<uint32_t>(perChannel);

    uint8_t* out = result.samples.get();
    for (uint64_t block = 0; block < blocks; ++block) {
        const uint8_t* in = data + block * blockAlign;
        uint8_t* blockOut = out + block * samplesPerBlock * channels * 2;
        ImaChannel state[2];
        for (uint32_t c = 0; c < channels; ++c) {
            state[c].predictor = static_cast<int16_t>(waveLittle16(in + 4 * c));
            // A larger header byte would index past the table on the first nibble.
            state[c].index = in[4 * c + 2] > 88 ? 88 : in[4 * c + 2];
            storeSample(blockOut, c, state[c].predictor);
        }
        const uint8_t* body = in + 4 * channels;
        if (channels == 1) {
            for (uint64_t i = 0; i < dataPerBlock; ++i) {
                storeSample(blockOut, 1 + 2 * i, state[0].decode(body[i] & 15));
                storeSample(blockOut, 2 + 2 * i, state[0].decode(body[i] >> 4));
            }
            continue;
        }
        // Stereo data alternates 4 bytes per channel. A 36-byte block has 28 data bytes, so 3
        // groups fill 25 of its 29 samples per channel.
        const uint64_t groups = dataPerBlock / 8;
        for (uint64_t g = 0; g < groups; ++g) {
            for (uint32_t c = 0; c < 2; ++c) {
                const uint8_t* bytes = body + 8 * g + 4 * c;
                for (uint32_t b = 0; b < 4; ++b) {
                    // For g = 1, c = 1, b = 2 this is 13, and the two samples land at interleaved
                    // places 27 and 29.
                    const uint64_t sample = 1 + 8 * g + 2 * b; // within the channel
                    storeSample(blockOut, sample * 2 + c, state[c].decode(bytes[b] & 15));
                    storeSample(blockOut, (sample + 1) * 2 + c, state[c].decode(bytes[b] >> 4));
                }
            }
        }
    }
    return result;
}

std::optional<WaveLayout> readWaveLayout(const WaveReader& read, std::size_t size)
{
    uint8_t start[12];
    if (size < 12 + 8 || !read(0, start, 12) || std::memcmp(start, "RIFF", 4) != 0 ||
        std::memcmp(start + 8, "WAVE", 4) != 0)
        return std::nullopt;

    bool haveFormat = false;
    bool haveData = false;
    WaveLayout layout;
    std::size_t position = 12;
    // A step is taken only if it fits in remaining, so position stays within size and this
    // subtraction cannot wrap.
    while (size - position >= 8) {
        uint8_t header[8];
        if (!read(position, header, 8))
            return std::nullopt;
        const std::size_t remaining = size - position - 8;
        std::size_t length = waveLittle32(header + 4);
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // sound can still play.
        if (length > remaining)
            length = remaining;
        const std::size_t body = position + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            uint8_t format[16];
            if (length >= 16) {
                if (!read(body, format, 16))
                    return std::nullopt;
                haveFormat = true;
                layout.formatTag = waveLittle16(format);
                layout.channels = waveLittle16(format + 2);
                layout.sampleRate = waveLittle32(format + 4);
                layout.blockAlign = waveLittle16(format + 12);
                layout.bitsPerSample = waveLittle16(format + 14);
            }
        } else if (std::memcmp(header, "data", 4) == 0) {
            haveData = true;
            layout.dataOffset = body;
            layout.dataLength = length;
        }
        // Chunks are padded to an even length: 5 bytes take up 6.
        const std::size_t next = length + (length & 1);
        if (next > remaining)
            break; // the pad byte does not fit
        position += 8 + next;
    }
    if (!haveFormat || !haveData)
        return std::nullopt;
    if (layout.sampleRate < MinWaveSampleRate || layout.sampleRate > MaxWaveSampleRate)
        return std::nullopt;
    if (layout.formatTag == 1) {
        const uint32_t bits = layout.bitsPerSample;
        const bool sizeKnown = bits == 8 || bits == 16 || bits == 24 || bits == 32;
        if (layout.channels < 1 || layout.channels > MaxWaveChannels || !sizeKnown ||
            layout.blockAlign != layout.channels * (bits / 8))
            return std::nullopt;
        // Drops a partial last frame: 1003 bytes at 4 per frame become 1000. The test above has
        // made blockAlign nonzero.
        layout.dataLength -= layout.dataLength % layout.blockAlign;
        return layout;
    }
    // Channels and block size are not checked here for this format; decodeImaAdpcm and
    // waveLengthMs test them before dividing.
    if (layout.formatTag == 17)
        return layout;
    return std::nullopt;
}

namespace {

// The layout of a file held whole in memory; a PCM body above MaxDecodedBytes is refused.
std::optional<WaveLayout> readWaveLayoutInMemory(const uint8_t* bytes, std::size_t size)
{
    if (bytes == nullptr)
        return std::nullopt;
    // Needs no bounds test, because readWaveLayout asks only for ranges it has checked against
    // size.
    const WaveReader fromMemory = [bytes](std::size_t offset, uint8_t* out, std::size_t length) {
        std::memcpy(out, bytes + offset, length);
        return true;
    };
    std::optional<WaveLayout> layout = readWaveLayout(fromMemory, size);
    if (layout.has_value() && layout->formatTag == 1 && layout->dataLength > MaxDecodedBytes)
        return std::nullopt;
    return layout;
}

} // namespace

std::optional<DecodedSound> parseWave(const uint8_t* bytes, std::size_t size)
{
    const std::optional<WaveLayout> layout = readWaveLayoutInMemory(bytes, size);
    if (!layout.has_value())
        return std::nullopt;
    const uint8_t* dataBody = bytes + layout->dataOffset;
    DecodedSound sound;
    sound.channels = layout->channels;
    sound.sampleRate = layout->sampleRate;
    if (layout->formatTag == 1) {
        const std::size_t length = layout->dataLength;
        // At least one byte is asked for even when the sound is empty.
        sound.pcmData.reset(new (std::nothrow) uint8_t[length > 0 ? length : 1]);
        if (sound.pcmData == nullptr)
            return std::nullopt;
        if (length > 0)
            std::memcpy(sound.pcmData.get(), dataBody, length);
        sound.byteLength = static_cast<uint32_t>(length);
        sound.bitsPerSample = layout->bitsPerSample;
        return sound;
    }
    ImaAdpcmSamples decoded = decodeImaAdpcm(dataBody, layout->dataLength, layout->channels, layout->blockAlign);
    if (decoded.samples == nullptr)
        return std::nullopt;
    sound.byteLength = layout->channels * decoded.samplesPerChannel * 2;
    sound.pcmData = std::move(decoded.samples);
    sound.bitsPerSample = 16;
    return sound;
}

// Gives 0 for a file that cannot be read as well as for an empty one.
uint32_t waveLengthMs(const uint8_t* bytes, std::size_t size)
{
    const std::optional<WaveLayout> layout = readWaveLayoutInMemory(bytes, size);
    if (!layout.has_value())
        return 0;
    uint64_t frames = 0;
    if (layout->formatTag == 1) {
        frames = layout->dataLength / layout->blockAlign;
    } else {
        const uint32_t channels = layout->channels;
        if ((channels != 1 && channels != 2) || layout->blockAlign <= 4 * channels)
            return 0;
        frames = layout->dataLength / layout->blockAlign * (2 * (layout->blockAlign - 4 * channels) / channels + 1);
    }
    // Multiplied in 64 bits before dividing, then rounded down: 22220 frames at 22050 Hz give 1007
    // ms.
    return static_cast<uint32_t>(frames * 1000 / layout->sampleRate);
}
