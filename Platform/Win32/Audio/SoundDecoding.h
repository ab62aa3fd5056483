#pragma once
// Sound decoding for the audio device: the RIFF/WAVE reader (PCM and IMA ADPCM) and the decoder of
// compressed files through FFmpeg. Every result is whole PCM in memory, little-endian, interleaved
// by channel.
//
// All sizes are bounded: a decoded sound never exceeds MaxDecodedBytes, and a file whose header
// does not describe a playable format is refused rather than played past its data.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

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

// The output bytes reserved before decoding a compressed file from its declared duration (whole
// seconds): at most MaxDecodedBytes, 0 for an unknown duration.
uint64_t compressedReservationBytes(int64_t durationMicroseconds, uint32_t sampleRate, uint32_t channels);
