// frameRender of a 640 x 480 movie frame into a 16-bit buffer against one bare scaler call of the
// same frame into the same pixels: the stream's own work (checks, lock, cached scaler look-up)
// should stay within 1.2 x of the scaling.
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "Platform/Os/Clock.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// A 640 x 480 clip in a temporary folder served as the game file system.
struct LargeClip {
    // Created before the constructor body runs, which writes the clip into it.
    Tests::TempFolder folder;
    LargeClip()
    {
        Tests::MediaVideo video;
        video.width = 640;
        video.height = 480;
        video.frames = 2;
        Tests::writeMedia(folder.path("Large.avi"), "avi", &video, nullptr);
    }
};

const LargeClip& largeClip()
{
    // The clip is written at the first call and shared by both benchmarks; the folder lives until
    // the program ends.
    static const LargeClip clip;
    return clip;
}

// Opens the clip by its bare name, so the caller must already have a FolderFileSystem over the
// clip's folder. The stream takes over the source; the result is null if the file does not open.
std::unique_ptr<FFmpegVideoStream> openLarge()
{
    auto source = std::make_unique<FFmpegFileSource>();
    if (!source->openFile("Large.avi", "avi"))
        return nullptr;
    return FFmpegVideoStream::create(std::move(source), Os::systemClock());
}

void BM_FrameRender565(benchmark::State& state)
{
    Tests::FolderFileSystem files(largeClip().folder.path());
    auto stream = openLarge();
    MemoryVideoBuffer buffer(VideoBuffer::TYPE_R5G6B5);
    if (!stream || !buffer.allocate(640, 480)) {
        state.SkipWithError("no clip");
        return;
    }
    // Nothing here advances the stream between calls, so the timing holds no deliberate step to
    // another frame.
    for (auto _ : state) {
        stream->frameRender(&buffer);
        benchmark::DoNotOptimize(buffer.texels().data());
    }
}
BENCHMARK(BM_FrameRender565);

void BM_BareScale565(benchmark::State& state)
{
    Tests::FolderFileSystem files(largeClip().folder.path());
    FFmpegFileSource source;
    if (!source.openFile("Large.avi", "avi")) {
        state.SkipWithError("no clip");
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    // A decoder may need several packets before it yields a frame, so reading goes on until one
    // arrives or the file ends. Each packet is released before the next read reuses the structure.
    while (!decoded && av_read_frame(source.formatContext(), packet) >= 0) {
        if (packet->stream_index == source.videoStreamIndex() &&
            avcodec_send_packet(source.videoDecoder(), packet) == 0)
            decoded = avcodec_receive_frame(source.videoDecoder(), frame) == 0;
        av_packet_unref(packet);
    }
    MemoryVideoBuffer buffer(VideoBuffer::TYPE_R5G6B5);
    buffer.allocate(640, 480);
    // The clip is already 640 x 480, so the work is converting pixels to 565 rather than resizing.
    SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), 640, 480,
                                        AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // There is no return here: after SkipWithError the timed loop runs zero times, and the
    // clean-up below still happens.
    if (!decoded || scaler == nullptr)
        state.SkipWithError("no frame");
    // Packed 565 pixels need only the first plane. The stride comes from the buffer's pitch, since
    // rows may be longer than 640 * 2 = 1280 bytes. Locking once out here keeps its cost out of
    // the baseline.
    uint8_t* planes[4] = {static_cast<uint8_t*>(buffer.lock()), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(buffer.pitch()), 0, 0, 0};
    for (auto _ : state) {
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        benchmark::DoNotOptimize(planes[0]);
    }
    buffer.unlock();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
}
BENCHMARK(BM_BareScale565);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_FrameRender565", "BM_BareScale565", 1.2);
    });
}
