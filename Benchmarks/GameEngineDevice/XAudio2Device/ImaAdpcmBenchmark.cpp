// decodeImaAdpcm on 10 s of stereo 22,050 Hz IMA ADPCM against FFmpeg's adpcm_ima_wav decoder on the
// same blocks (packets of one block each, as a RIFF/WAVE demuxer gives them).
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngineDevice/XAudio2Device/SoundDecoding.h"
#include "Tests/Support/WaveWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t Rate = 22050;
constexpr uint32_t Channels = 2;
// The size in bytes of one block for both channels together. Each channel has a 4-byte header
// holding its first sample, which leaves 1,016 bytes of 4-bit codes: 1,016 + 1 = 1,017 samples per
// channel.
constexpr uint32_t BlockAlign = 1024;

// Encoded once, at the first call, and then shared. Both benchmarks call it ahead of their loops,
// so the encoding is not timed and both decode the same bytes.
const std::vector<uint8_t>& tenSecondsOfBlocks()
{
    static const std::vector<uint8_t> blocks = [] {
        std::vector<int16_t> samples;
        // 220,500 interleaved pairs of a sine, about 220 Hz on the left and twice that on the
        // right. The amplitude of 12,000 stays well inside 16 bits.
        for (uint32_t i = 0; i < Rate * 10; ++i)
            for (uint32_t c = 0; c < Channels; ++c)
                samples.push_back(static_cast<int16_t>(std::lround(12000.0 * std::sin(0.0627 * (c + 1) * i))));
        return Tests::imaAdpcmEncode(samples, Channels, BlockAlign);
    }();
    return blocks;
}

void BM_DecodeImaAdpcm(benchmark::State& state)
{
    const std::vector<uint8_t>& blocks = tenSecondsOfBlocks();
    for (auto _ : state) {
        ImaAdpcmSamples decoded = decodeImaAdpcm(blocks.data(), blocks.size(), Channels, BlockAlign);
        benchmark::DoNotOptimize(decoded.samples.get());
    }
}
BENCHMARK(BM_DecodeImaAdpcm)->Unit(benchmark::kMillisecond);

void BM_FFmpegImaAdpcm(benchmark::State& state)
{
    const std::vector<uint8_t>& blocks = tenSecondsOfBlocks();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    // Bare blocks come without a container header, so the decoder has to be told the layout, block
    // size and code width before it is opened.
    decoder->sample_rate = Rate;
    av_channel_layout_default(&decoder->ch_layout, Channels);
    decoder->block_align = BlockAlign;
    decoder->bits_per_coded_sample = 4;
    if (avcodec_open2(decoder, codec, nullptr) < 0) {
        state.SkipWithError("no decoder");
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Two samples per byte are enough: a block of 1,024 bytes gives 2 x 1,017 = 2,034 samples,
    // under the 2,048 reserved for it.
    std::vector<int16_t> output(blocks.size() * 2);
    for (auto _ : state) {
        std::size_t written = 0;
        // Only whole blocks are sent; a shorter rest at the end would be left out.
        for (std::size_t offset = 0; offset + BlockAlign <= blocks.size(); offset += BlockAlign) {
            av_new_packet(packet, BlockAlign);
            std::memcpy(packet->data, blocks.data() + offset, BlockAlign);
            avcodec_send_packet(decoder, packet);
            // The decoder holds its own reference to the data it still needs, so the packet can be
            // emptied and filled again for the next block.
            av_packet_unref(packet);
            // Frames are taken until the decoder asks for more input, which makes room for the
            // next packet.
            while (avcodec_receive_frame(decoder, frame) == 0) {
                // Planar to interleaved, as the cache's buffer holds it.
                const auto* left = reinterpret_cast<const int16_t*>(frame->data[0]);
                const auto* right = reinterpret_cast<const int16_t*>(frame->data[1]);
                for (int i = 0; i < frame->nb_samples && written + 2 <= output.size(); ++i) {
                    output[written++] = left[i];
                    output[written++] = right[i];
                }
                av_frame_unref(frame);
            }
        }
        benchmark::DoNotOptimize(output.data());
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
}
BENCHMARK(BM_FFmpegImaAdpcm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        // The goal is at most 1.5 times FFmpeg's time: 3 ms against 2 ms would just meet it.
        reporter.printTimeRatio("BM_DecodeImaAdpcm", "BM_FFmpegImaAdpcm", 1.5);
    });
}
