/*
 * Checks how parseWave walks the chunks of a WAVE file and which formats it accepts. A table of
 * small files is put together in memory by waveOf, correct ones beside ones with a single defect,
 * and each is parsed and compared with the expected format and bytes. A second test reads back a
 * generated tone and then cuts it off inside its headers.
 */
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"
#include "Tests/Support/WaveWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::waveChunk;
using Tests::waveFormatBody;

struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    // A value other than -1 lets the length field disagree with the bytes that follow.
    int64_t declared = -1; // the length field; -1: the body's
};

// The RIFF header is built last because it needs the total size, which counts the bytes really
// present and not a false declared length.
std::vector<uint8_t> waveOf(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> rest;
    for (const Chunk& chunk : chunks)
        waveChunk(rest, chunk.id, chunk.body, chunk.declared);
    std::vector<uint8_t> bytes = Tests::waveHeader(static_cast<uint32_t>(rest.size()));
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

const std::vector<uint8_t> MonoFormat = waveFormatBody(1, 1, 22050, 2, 16);
const std::vector<uint8_t> EightBytes = {1, 2, 3, 4, 5, 6, 7, 8};

// The three numbers are compared for readable cases alone, so refused files leave them at 0.
struct WaveCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool readable;
    uint32_t channels = 0;
    uint32_t bitsPerSample = 0;
    uint32_t byteLength = 0;
};

TEST(WaveParseTest, ChunkWalkAndFormatChecks)
{
    std::vector<uint8_t> beyondEnd = waveOf({{"fmt ", MonoFormat}, {"data", EightBytes, 4000}});
    std::vector<uint8_t> shortFormat = MonoFormat;
    // 14 bytes end just before the bits-per-sample field, without which the PCM sample size is
    // unknown.
    shortFormat.resize(14);
    // In the channel count cases the block align is kept in step (9 channels * 2 bytes = 18), so
    // the refusal must come from the count itself. For the odd chunk, the walk has to skip a pad
    // byte after the 3 bytes or it would read the next id one byte off. For the cut data, 6 bytes
    // hold one whole 4-byte frame, so 4 remain.
    const std::vector<WaveCase> cases = {
        {"list between fmt and data",
         waveOf({{"fmt ", MonoFormat}, {"LIST", {'I', 'N', 'F', 'O'}}, {"data", EightBytes}}), true, 1, 16, 8},
        {"14-byte fmt", waveOf({{"fmt ", shortFormat}, {"data", EightBytes}}), false},
        {"data length beyond the file", beyondEnd, true, 1, 16, 8},
        {"odd chunk padded", waveOf({{"fmt ", MonoFormat}, {"junk", {9, 9, 9}}, {"data", EightBytes}}), true, 1, 16, 8},
        {"later fmt wins",
         waveOf({{"fmt ", waveFormatBody(1, 1, 22050, 1, 8)},
                 {"fmt ", waveFormatBody(1, 2, 22050, 4, 16)},
                 {"data", EightBytes}}),
         true, 2, 16, 8},
        {"data cut to whole frames",
         waveOf({{"fmt ", waveFormatBody(1, 2, 22050, 4, 16)}, {"data", {1, 2, 3, 4, 5, 6}}}), true, 2, 16, 4},
        {"no data", waveOf({{"fmt ", MonoFormat}}), false},
        {"no fmt", waveOf({{"data", EightBytes}}), false},
        {"0 channels", waveOf({{"fmt ", waveFormatBody(1, 0, 22050, 0, 16)}, {"data", EightBytes}}), false},
        {"9 channels", waveOf({{"fmt ", waveFormatBody(1, 9, 22050, 18, 16)}, {"data", EightBytes}}), false},
        {"12 bits", waveOf({{"fmt ", waveFormatBody(1, 1, 22050, 2, 12)}, {"data", EightBytes}}), false},
        {"rate 0", waveOf({{"fmt ", waveFormatBody(1, 1, 0, 2, 16)}, {"data", EightBytes}}), false},
        {"block align not the frame", waveOf({{"fmt ", waveFormatBody(1, 1, 22050, 3, 16)}, {"data", EightBytes}}),
         false},
        {"format tag 3", waveOf({{"fmt ", waveFormatBody(3, 1, 22050, 4, 32)}, {"data", EightBytes}}), false},
        {"not RIFF", std::vector<uint8_t>(40, 'R'), false},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodedSound> sound = parseWave(c.bytes.data(), c.bytes.size());
        // Stops the whole test at the first mismatch, since the checks below need a sound to look
        // at.
        ASSERT_EQ(sound.has_value(), c.readable);
        if (!c.readable)
            continue;
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->bitsPerSample, c.bitsPerSample);
        EXPECT_EQ(sound->sampleRate, 22050u);
        ASSERT_EQ(sound->byteLength, c.byteLength);
        // The data bodies all begin 1, 2, 3 and so on, so a prefix of EightBytes serves even for
        // the shorter one.
        EXPECT_EQ(std::vector<uint8_t>(sound->pcmData.get(), sound->pcmData.get() + c.byteLength),
                  std::vector<uint8_t>(EightBytes.begin(), EightBytes.begin() + c.byteLength));
    }
}

TEST(WaveParseTest, TestToneOfTheWriterReadsBack)
{
    const std::vector<uint8_t> bytes = Tests::pcmToneWave({440.0, 250, 0.5});
    const std::optional<DecodedSound> sound = parseWave(bytes.data(), bytes.size());
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->channels, 1u);
    EXPECT_EQ(sound->sampleRate, 11025u);
    // 44 bytes come before the samples: 12 of RIFF header, 8 + 16 of the fmt chunk and 8 of the
    // data chunk's header.
    EXPECT_EQ(sound->byteLength, bytes.size() - 44);
    // The cuts leave nothing, one byte less than the 12-byte RIFF header, and one byte less than
    // the first chunk's header, which ends at 20.
    for (std::size_t cut : {std::size_t{0}, std::size_t{11}, std::size_t{19}})
        EXPECT_FALSE(parseWave(bytes.data(), cut).has_value()) << cut;
}

} // namespace
