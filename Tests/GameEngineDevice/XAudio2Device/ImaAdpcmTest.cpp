/*
 * Checks the IMA ADPCM decoder from three sides: hand-made blocks whose sample counts and values
 * can be worked out on paper, a sine sent through the test encoder and back, and a file that
 * FFmpeg decodes as well. The first two tests call decodeImaAdpcm directly, the last two go
 * through parseWave and so cover the WAVE container too. The results are little-endian 16-bit PCM
 * bytes, which sampleAt turns back into numbers for the exact checks and for the signal-to-noise
 * measure.
 */
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/WaveWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

namespace {

// The index counts samples, not frames, so channel c of a stereo frame is at frame * 2 + c. The
// bytes are joined as an int and the cast restores the sign: 0x00, 0xFF gives 65280, which becomes
// -256.
int16_t sampleAt(const uint8_t* pcm, std::size_t index)
{
    return static_cast<int16_t>(pcm[2 * index] | pcm[2 * index + 1] << 8);
}

// Channel c carries (c + 1) times the frequency, so stereo at 440 Hz has 880 Hz on the right and
// swapped or mixed channels would show as noise.
std::vector<int16_t> sine(std::size_t frames, uint32_t channels, double frequency, uint32_t rate)
{
    std::vector<int16_t> samples;
    for (std::size_t i = 0; i < frames; ++i)
        for (uint32_t c = 0; c < channels; ++c)
            samples.push_back(
                static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * (c + 1) * i / rate))));
    return samples;
}

TEST(ImaAdpcmTest, BlockSizesGiveTheirSampleCounts)
{
    struct Case {
        uint32_t channels, blockAlign;
        std::size_t length;
        uint32_t perChannel;
    };
    const std::vector<uint8_t> data(2000, 0x17);
    // A block yields one sample per channel from its 4-byte header and two from each further byte
    // of that channel: mono 256 gives 1 + 2 * 252 = 505. A trailing partial block adds nothing, so
    // 1023 bytes in blocks of 512 count as one. Stereo blocks of 9 leave one data byte, a nibble
    // per channel, hence 2 samples in each of 3 blocks.
    for (const Case& c : {Case{1, 256, 256, 505}, Case{1, 256, 256 * 3 + 100, 3 * 505}, Case{2, 512, 512, 505},
                          Case{2, 512, 1023, 505}, Case{2, 9, 27, 3 * 2}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, block align " << c.blockAlign);
        const ImaAdpcmSamples decoded = decodeImaAdpcm(data.data(), c.length, c.channels, c.blockAlign);
        ASSERT_NE(decoded.samples, nullptr);
        EXPECT_EQ(decoded.samplesPerChannel, c.perChannel);
    }
    // Refused are a zero block size, channel counts other than 1 and 2, and blocks with room for
    // nothing but the headers (4 bytes mono, 8 stereo).
    for (const auto& [channels, blockAlign] : {std::pair{1u, 0u}, {3u, 64u}, {0u, 64u}, {1u, 4u}, {2u, 8u}})
        EXPECT_EQ(decodeImaAdpcm(data.data(), data.size(), channels, blockAlign).samples, nullptr)
            << channels << "/" << blockAlign;
    // Sizes are counted in 64 bits and capped: nothing of the (unread) data is touched.
    EXPECT_EQ(decodeImaAdpcm(data.data(), std::size_t{1} << 31, 2, 2048).samples, nullptr);
}

TEST(ImaAdpcmTest, StepIndexAbove88ActsAs88AndStereoRestStaysSilent)
{
    // The header holds the first sample, 0x0010 = 16, then the step index 200 and a zero byte. The
    // 4 data bytes add 8 samples, 9 in all or 18 bytes of PCM.
    std::vector<uint8_t> block = {0x10, 0x00, 200, 0, 0x77, 0x88, 0x12, 0x34};
    const ImaAdpcmSamples high = decodeImaAdpcm(block.data(), block.size(), 1, 8);
    block[2] = 88;
    const ImaAdpcmSamples clamped = decodeImaAdpcm(block.data(), block.size(), 1, 8);
    ASSERT_EQ(high.samplesPerChannel, 9u);
    EXPECT_EQ(std::vector<uint8_t>(high.samples.get(), high.samples.get() + 18),
              std::vector<uint8_t>(clamped.samples.get(), clamped.samples.get() + 18));
    EXPECT_EQ(sampleAt(high.samples.get(), 0), 16);
    // The low nibble of 0x77 at step 32767 adds 4095 + 8191 + 16383 + 32767 = 61436, so 16 + 61436
    // has to saturate instead of wrapping to a negative value.
    EXPECT_EQ(sampleAt(high.samples.get(), 1), 32767); // nibble 7 at the largest step

    // Stereo with 12 data bytes: one group of 8 is decoded, the samples of the last 4 bytes are 0.
    std::vector<uint8_t> stereo = {0x00, 0x01, 10, 0, 0x00, 0xFF, 10, 0};
    for (int i = 0; i < 12; ++i)
        stereo.push_back(0x77);
    const ImaAdpcmSamples decoded = decodeImaAdpcm(stereo.data(), stereo.size(), 2, 20);
    // The count still covers all 12 data bytes, 1 + 12 samples per channel, although the 8-byte
    // group fills just frames 0 to 8 and frames 9 to 12 stay zero.
    ASSERT_EQ(decoded.samplesPerChannel, 13u);
    EXPECT_EQ(sampleAt(decoded.samples.get(), 0), 256);
    EXPECT_EQ(sampleAt(decoded.samples.get(), 1), -256);
    EXPECT_GT(sampleAt(decoded.samples.get(), 8 * 2), 256);
    for (std::size_t frame = 9; frame < 13; ++frame) {
        EXPECT_EQ(sampleAt(decoded.samples.get(), frame * 2), 0) << frame;
        EXPECT_EQ(sampleAt(decoded.samples.get(), frame * 2 + 1), 0) << frame;
    }
}

// Compares the summed squares of signal and error; 25 dB means the error holds about 1/316 of the
// signal's energy. The caller must make sure that both sides have count samples. Raising the noise
// to at least 1 keeps an exact match from dividing by zero.
double signalToNoiseDb(const std::vector<int16_t>& original, const uint8_t* decoded, std::size_t count)
{
    double signal = 0.0, noise = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double error = static_cast<double>(sampleAt(decoded, i)) - original[i];
        signal += static_cast<double>(original[i]) * original[i];
        noise += error * error;
    }
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

TEST(ImaAdpcmTest, SineThroughTheEncoderComesBack)
{
    for (const auto& [channels, blockAlign] : {std::pair{1u, 256u}, {2u, 512u}}) {
        const std::vector<int16_t> tone = sine(22050, channels, 440.0, 22050);
        const std::vector<uint8_t> file = Tests::imaAdpcmWave(tone, channels, 22050, blockAlign);
        const std::optional<DecodedSound> sound = parseWave(file.data(), file.size());
        ASSERT_TRUE(sound.has_value());
        EXPECT_EQ(sound->channels, channels);
        EXPECT_EQ(sound->bitsPerSample, 16u);
        // The tone need not fill its last block: 22050 frames take 44 blocks of 505, room for
        // 22220. A longer result is therefore accepted, while a shorter one would make the
        // comparison read past its end.
        ASSERT_GE(sound->byteLength, tone.size() * 2);
        EXPECT_GT(signalToNoiseDb(tone, sound->pcmData.get(), tone.size()), 25.0) << channels;
    }
}

// FFmpeg's own decoding of a file, interleaved 16-bit.
std::vector<int16_t> decodeWithFFmpeg(const std::string& path, int& blockAlign)
{
    std::vector<int16_t> out;
    AVFormatContext* format = nullptr;
    // A file that does not open gives an empty result and leaves blockAlign as it was; the
    // caller's size check then fails.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(format, nullptr);
    const AVCodecParameters* parameters = format->streams[0]->codecpar;
    blockAlign = parameters->block_align;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, parameters);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Runs after each accepted packet, since a decoder may refuse further input until its frames
    // are fetched. Planar output has one array per channel and is interleaved here.
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            const int channels = frame->ch_layout.nb_channels;
            for (int i = 0; i < frame->nb_samples; ++i)
                for (int c = 0; c < channels; ++c)
                    out.push_back(decoder->sample_fmt == AV_SAMPLE_FMT_S16P
                                      ? reinterpret_cast<const int16_t*>(frame->data[c])[i]
                                      : reinterpret_cast<const int16_t*>(frame->data[0])[i * channels + c]);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (avcodec_send_packet(decoder, packet) == 0)
            drain();
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, so that frames it still holds come
    // out in the last drain.
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return out;
}

TEST(ImaAdpcmTest, FilesOfFFmpegsEncoderDecodeAsFFmpegDecodesThem)
{
    const std::vector<uint8_t> bytes = Tests::sharedMedia().bytesOf("ImaTone.wav");
    const std::optional<DecodedSound> sound = parseWave(bytes.data(), bytes.size());
    ASSERT_TRUE(sound.has_value());
    int blockAlign = 0;
    const std::vector<int16_t> reference = decodeWithFFmpeg(Tests::sharedMedia().path("ImaTone.wav"), blockAlign);
    ASSERT_GT(reference.size(), 20000u);
    ASSERT_EQ(sound->byteLength, reference.size() * 2);
    // The block headers agree exactly; within a block the shift-and-add steps of the RIFF/WAVE
    // decoder round differently from FFmpeg's multiplying form, so the two drift apart by a little.
    ASSERT_GT(blockAlign, 4);
    // This is the mono count, which makes the sample index also the frame index. The check above
    // keeps the subtraction from going negative and turning into a huge step.
    const std::size_t perBlock = 2 * (blockAlign - 4) + 1;
    // Both decoders start a block from the sample stored in its header, so rounding differences
    // cannot carry over from one block to the next.
    for (std::size_t first = 0; first < reference.size(); first += perBlock)
        ASSERT_EQ(sampleAt(sound->pcmData.get(), first), reference[first]) << first;
    EXPECT_GT(signalToNoiseDb(reference, sound->pcmData.get(), reference.size()), 40.0);
}

} // namespace
