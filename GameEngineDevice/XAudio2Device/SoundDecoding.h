#pragma once
// Sound decoding for the audio device: the RIFF/WAVE reader (PCM and IMA ADPCM) and the decoder of
// compressed files through FFmpeg. Every result is whole PCM in memory, little-endian, interleaved
// by channel.
//
// All sizes are bounded: a decoded sound never exceeds MaxDecodedBytes, and a file whose header
// does not describe a playable format is refused rather than played past its data.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class File;

struct DecodedSound {
    uint32_t channels = 0;
    uint32_t sampleRate = 0;    // samples per second per channel
    uint32_t bitsPerSample = 0; // 16 for decoded files; the file's own for PCM
    std::unique_ptr<uint8_t[]> pcmData;
    uint32_t byteLength = 0;
};

// The largest decoded sound, in bytes.
inline constexpr uint64_t MaxDecodedBytes = uint64_t{256} << 20;

// Limits of a playable RIFF/WAVE format.
inline constexpr uint32_t MaxWaveChannels = 8;
inline constexpr uint32_t MinWaveSampleRate = 1000;
inline constexpr uint32_t MaxWaveSampleRate = 200000;

// What the chunks of a RIFF/WAVE file give, its format checked: the data body's place in the file
// (PCM: its length cut to whole frames).
struct WaveLayout {
    uint32_t formatTag = 0, channels = 0, sampleRate = 0, blockAlign = 0, bitsPerSample = 0;
    std::size_t dataOffset = 0;
    std::size_t dataLength = 0;
};
// Copies `length` bytes at `offset` of the file into `out`; false when they cannot be read.
using WaveReader = std::function<bool(std::size_t offset, uint8_t* out, std::size_t length)>;
// Walks the chunks of a RIFF/WAVE file of `size` bytes as parseWave does, reading only the chunk
// headers and the "fmt " body; no limit on the data's length.
std::optional<WaveLayout> readWaveLayout(const WaveReader& read, std::size_t size);

// Reads a RIFF/WAVE file: the chunks are walked from byte 12 ("fmt " of at least 16 bytes and
// "data"; a later chunk of the same id wins; a length beyond the file is cut to it; odd bodies are
// padded). Format tag 1 is PCM (1-8 channels, 8/16/24/32 bits, block align = channels x bytes per
// sample, the data cut to whole frames), 17 is IMA ADPCM. Anything else: nothing.
std::optional<DecodedSound> parseWave(const uint8_t* bytes, std::size_t size);

// The length of a RIFF/WAVE file's sound in milliseconds (rounded down) from its header and data
// size, without decoding; 0 when parseWave would refuse the file's format.
uint32_t waveLengthMs(const uint8_t* bytes, std::size_t size);

struct ImaAdpcmSamples {
    std::unique_ptr<uint8_t[]> samples; // little-endian 16-bit samples; null on failure
    uint32_t samplesPerChannel = 0;
};

// Decodes IMA ADPCM blocks of the RIFF/WAVE kind (1 or 2 channels) to interleaved little-endian
// 16-bit samples.
// A trailing partial block is dropped; stereo decodes whole groups of 8 data bytes (the rest of a
// block stays silent). Null for a block align of 0 or not above 4 x channels, other channel counts,
// or an output above MaxDecodedBytes.
ImaAdpcmSamples decodeImaAdpcm(const uint8_t* data, std::size_t length, uint32_t channels, uint32_t blockAlign);

// Decodes a compressed sound file of the game file system (an mp3) to interleaved signed 16-bit
// PCM at the decoder's channel count and rate. Nothing when the file does not open as an mp3 with a
// sound stream, decodes to nothing or would exceed MaxDecodedBytes.
std::optional<DecodedSound> decodeCompressedFile(std::string_view fileName);
// The same over an open game file, which it takes (and closes; null: nothing).
std::optional<DecodedSound> decodeCompressedOn(File* file);

// A sound decoded a piece at a time, for playing while the rest is still to decode: interleaved
// little-endian PCM of a fixed format. One thread at a time.
class SoundBlockDecoder {
public:
    enum class Result { More, End, TooLarge };

    virtual ~SoundBlockDecoder() = default;
    uint32_t channels() const { return m_channels; }
    uint32_t sampleRate() const { return m_sampleRate; }
    uint32_t bitsPerSample() const { return m_bitsPerSample; }
    uint32_t frameBytes() const { return m_channels * (m_bitsPerSample / 8); }

    // Appends up to `frames` frames to `out` (fewer only at the end); End once the sound has no more
    // (a damaged rest counts as the end), TooLarge when `out` would grow beyond `limitBytes`.
    virtual Result decode(uint32_t frames, std::vector<uint8_t>& out, uint64_t limitBytes) = 0;
    // Back to the first frame; false when the file cannot go back.
    virtual bool rewind() = 0;

protected:
    uint32_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_bitsPerSample = 16;
};

// Opens a sound of the game file system for decoding in pieces: a name ending ".mp3" (any case)
// through FFmpeg, any other as RIFF/WAVE (PCM or IMA ADPCM, the formats parseWave takes). Null
// with "missing" or "not readable" in `failure`.
std::unique_ptr<SoundBlockDecoder> openSoundBlockDecoder(const std::string& fileName, std::string& failure);
// The compressed decoder over an open game file, which it takes (null: nothing).
std::unique_ptr<SoundBlockDecoder> openCompressedBlockDecoder(File* file);
// True for names ending ".mp3" in any letter case.
bool isCompressedSoundName(std::string_view name);

// The output bytes reserved before decoding a compressed file from its declared duration (whole
// seconds): at most MaxDecodedBytes, 0 for an unknown duration.
uint64_t compressedReservationBytes(int64_t durationMicroseconds, uint32_t sampleRate, uint32_t channels);
