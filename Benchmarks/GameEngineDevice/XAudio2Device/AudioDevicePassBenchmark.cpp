// The device's per-voice pass over 64 playing 3D sounds (fake voices, the real 3D positioning)
// against the 64 positioning calculations alone; the pass's own work (positions, effective volumes,
// list walk, output matrices) should stay within 1.5 x of them.
#include "Benchmarks/Support/RatioReporter.h"
#include "Tests/GameEngineDevice/XAudio2Device/AudioDeviceSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int Voices = 64;

// The places wind outward in a spiral, 0.7 radians and 7 units further each time: index 0 lies 50
// units out, index 63 lies 50 + 441 = 491. Both benchmarks take their positions from here, so they
// work on the same geometry.
Coord3D placeOf(int index)
{
    const double angle = index * 0.7;
    const double distance = 50.0 + index * 7.0;
    return {static_cast<float>(std::cos(angle) * distance), static_cast<float>(std::sin(angle) * distance), 5.0f};
}

void BM_PerVoicePass3D(benchmark::State& state)
{
    Tests::AudioDeviceHarness audio;
    audio.device->settings().sampleCount3D = Voices;
    audio.device->init();
    audio.fake->bufferReferences = nullptr;
    audio.fake->recordCalls = false;
    // The maximum distance is far beyond the outermost place at about 491 units.
    audio.soundEffect("Hum", ST_WORLD).m_maxDistance = 100000.0f;
    for (int i = 0; i < Voices; ++i)
        audio.playAt("Hum", placeOf(i));
    audio.device->setListenerPosition(Coord3D{0.0f, 0.0f, 0.0f}, Coord3D{0.3f, 0.9f, 0.0f});
    // This untimed pass starts the requested sounds, so the timed loop meets voices that already
    // play.
    audio.pass();
    // After SkipWithError the loop below runs no iterations, so no return is needed.
    if (audio.device->playing3D().size() != Voices)
        state.SkipWithError("not every voice plays");
    for (auto _ : state)
        audio.device->updatePlayingAudio();
}
BENCHMARK(BM_PerVoicePass3D);

void BM_Bare3DCalculations(benchmark::State& state)
{
    X3DAUDIO_HANDLE instance{};
    X3DAudioInitialize(SPEAKER_STEREO_MASK, 343.5f, instance);
    X3DAUDIO_LISTENER listener{};
    listener.OrientFront = {0.3f, 0.9f, 0.0f};
    listener.OrientTop = {0.0f, 0.0f, -1.0f};
    // The curve is 1 at both ends, so distance does not lower the volume. Each emitter keeps the
    // address of this curve, which therefore has to outlive the loop.
    X3DAUDIO_DISTANCE_CURVE_POINT flat[2] = {{0.0f, 1.0f}, {1.0f, 1.0f}};
    X3DAUDIO_DISTANCE_CURVE curve{flat, 2};
    std::vector<X3DAUDIO_EMITTER> emitters(Voices);
    for (int i = 0; i < Voices; ++i) {
        X3DAUDIO_EMITTER& emitter = emitters[static_cast<std::size_t>(i)];
        emitter = {};
        emitter.OrientFront = {0.0f, 1.0f, 0.0f};
        emitter.OrientTop = {0.0f, 0.0f, 1.0f};
        const Coord3D where = placeOf(i);
        emitter.Position = {where.x, where.y, where.z};
        emitter.ChannelCount = 1;
        emitter.pVolumeCurve = &curve;
        emitter.CurveDistanceScaler = 1.0f;
    }
    // One source channel times two output channels needs two coefficients; every calculation
    // overwrites the same pair.
    float matrix[2] = {};
    for (auto _ : state) {
        for (X3DAUDIO_EMITTER& emitter : emitters) {
            X3DAUDIO_DSP_SETTINGS dsp{};
            dsp.pMatrixCoefficients = matrix;
            dsp.SrcChannelCount = 1;
            dsp.DstChannelCount = 2;
            // Only the output matrix is asked for, so no Doppler or reverb values are calculated.
            X3DAudioCalculate(instance, &listener, &emitter, X3DAUDIO_CALCULATE_MATRIX, &dsp);
            benchmark::DoNotOptimize(matrix);
        }
    }
}
BENCHMARK(BM_Bare3DCalculations);

} // namespace

// Defined beside the stream start benchmarks, which register themselves in this same program and
// share its main.
void printStreamStartRatios(const RatioReporter& reporter);

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        // The names carry no suffix because these two benchmarks are registered without
        // repetitions or manual time.
        reporter.printTimeRatio("BM_PerVoicePass3D", "BM_Bare3DCalculations", 1.5);
        printStreamStartRatios(reporter);
    });
}
