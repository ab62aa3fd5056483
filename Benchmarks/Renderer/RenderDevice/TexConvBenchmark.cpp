// Block coding of the texture conversion library: a 1024 × 1024 BC1 and BC7 texture decoded into
// B8G8R8A8, against a plain copy of a 1024 × 1024 32-bit image into a new image in the same run; and
// the 256 × 256 top-left corner of the image encoded into BC7, against its BC1 encoding. After the
// run the program prints how many times the copy's time each decoding takes, against its goal (BC1 at
// most 10 x, BC7 at most 30 x), and how many times BC1's time the BC7 encoding takes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Platform/TexConv/TexConv.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

constexpr uint32_t SIZE = 1024;

// The 32-bit source image and its BC1 and BC7 encodings, made once.
struct Images {
    std::vector<ArtWriter::Rgba> pixels;
    TexConv::Image plain;
    TexConv::ScratchImage bc1;
    TexConv::ScratchImage bc7;

    Images()
    {
        pixels = ArtWriter::Fill_Pixels(ArtWriter::Fill::Ramp({250, 10, 30, 255}, {20, 240, 200, 128}), SIZE, SIZE);
        // Squares of another colour every 24 pixels, so blocks differ in kind as well as in shade.
        for (uint32_t y = 0; y < SIZE; ++y) {
            for (uint32_t x = 0; x < SIZE; ++x) {
                if ((x / 24 + y / 24) % 5 == 0)
                    pixels[size_t(y) * SIZE + x] = {40, 60, uint8_t(x), 200};
            }
        }
        plain = TexConv::Image{SIZE,
                               SIZE,
                               TexConv::FORMAT_R8G8B8A8_UNORM,
                               SIZE * 4,
                               size_t(SIZE) * SIZE * 4,
                               reinterpret_cast<uint8_t*>(pixels.data())};
        TexConv::Compress(plain, TexConv::FORMAT_BC1_UNORM, 0, 0.5f, bc1);
        TexConv::Compress(plain, TexConv::FORMAT_BC7_UNORM, 0, 0.5f, bc7);
    }
};

const Images& The_Images()
{
    static const Images images;
    return images;
}

void Decode(benchmark::State& state, const TexConv::ScratchImage& blocks)
{
    for (auto _ : state) {
        TexConv::ScratchImage decoded;
        if (FAILED(TexConv::Decompress(*blocks.GetImage(0, 0, 0), TexConv::FORMAT_B8G8R8A8_UNORM, decoded))) {
            state.SkipWithError("decoding failed");
            return;
        }
        benchmark::DoNotOptimize(decoded.GetPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}

void BM_Copy32(benchmark::State& state)
{
    const Images& images = The_Images();
    for (auto _ : state) {
        TexConv::ScratchImage copy;
        copy.InitializeFromImage(images.plain);
        benchmark::DoNotOptimize(copy.GetPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}
BENCHMARK(BM_Copy32)->Unit(benchmark::kMillisecond);

void BM_DecodeBc1(benchmark::State& state)
{
    Decode(state, The_Images().bc1);
}
BENCHMARK(BM_DecodeBc1)->Unit(benchmark::kMillisecond);

void BM_DecodeBc7(benchmark::State& state)
{
    Decode(state, The_Images().bc7);
}
BENCHMARK(BM_DecodeBc7)->Unit(benchmark::kMillisecond);

constexpr uint32_t ENCODE_SIZE = 256;

void Encode(benchmark::State& state, uint32_t format)
{
    TexConv::Image corner = The_Images().plain;
    corner.width = corner.height = ENCODE_SIZE;
    for (auto _ : state) {
        TexConv::ScratchImage blocks;
        if (FAILED(TexConv::Compress(corner, format, 0, 0.5f, blocks))) {
            state.SkipWithError("encoding failed");
            return;
        }
        benchmark::DoNotOptimize(blocks.GetPixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * ENCODE_SIZE * ENCODE_SIZE * 4);
}

void BM_EncodeBc1(benchmark::State& state)
{
    Encode(state, TexConv::FORMAT_BC1_UNORM);
}
BENCHMARK(BM_EncodeBc1)->Unit(benchmark::kMillisecond);

void BM_EncodeBc7(benchmark::State& state)
{
    Encode(state, TexConv::FORMAT_BC7_UNORM);
}
BENCHMARK(BM_EncodeBc7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        // Decoding is what a device without block-compressed sampling pays at every texture load.
        reporter.printTimeRatio("BM_DecodeBc1", "BM_Copy32", 10.0);
        reporter.printTimeRatio("BM_DecodeBc7", "BM_Copy32", 30.0);
        const double bc1 = reporter.rate("BM_EncodeBc1", "bytes_per_second");
        const double bc7 = reporter.rate("BM_EncodeBc7", "bytes_per_second");
        if (bc1 > 0.0 && bc7 > 0.0)
            std::printf("BM_EncodeBc7 against BM_EncodeBc1: time %.2f x\n", bc1 / bc7);
    });
}
