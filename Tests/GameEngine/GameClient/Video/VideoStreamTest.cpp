/*
 * Plays small AVI clips through the FFmpeg video stream under a clock that moves only when a test
 * sets it, and checks frame timing, seeking, a truncated clip and rendered pixels. The clips are
 * written once to a temporary folder that the tests share. The fixture points the file system at
 * that folder, so a stream opens by bare file name and then keeps reading the fixture's clock.
 * Rendering goes to memory buffers whose bytes are compared directly.
 */
#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* ClipFormats = "avi";

// Clips of their own: a white one, the shared 30-frame clip, and that clip cut in the middle.
struct StreamClips {
    Tests::TempFolder folder;
    StreamClips()
    {
        Tests::MediaVideo white;
        white.solidLuma = 235;
        Tests::writeMedia(folder.path("White.avi"), "avi", &white, nullptr);
        // Rows narrower than the scaler's pixel blocks, in a texture with spare columns.
        white.width = 20;
        white.height = 16;
        Tests::writeMedia(folder.path("Narrow.avi"), "avi", &white, nullptr);
        const Tests::MediaVideo clip;
        const Tests::MediaSound stereo;
        Tests::writeMedia(folder.path("Clip.avi"), "avi", &clip, &stereo);
        // Both sides use binary mode, as newline translation would damage the clip. The front half
        // keeps the header, so the cut file still opens and reports its full length.
        std::ifstream in(folder.path("Clip.avi"), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::ofstream(folder.path("Cut.avi"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
};

class VideoStreamTest : public ::testing::Test {
protected:
    // The static is built on the first call and lives until the program exits. Tests share its
    // files and must not change them.
    static const StreamClips& clips()
    {
        static const StreamClips made;
        return made;
    }

    // Gives null when the file can't be opened. The stream takes over the source but reads the
    // fixture's clock, so it must not outlive the fixture.
    std::unique_ptr<FFmpegVideoStream> open(const char* name)
    {
        auto source = std::make_unique<FFmpegFileSource>();
        if (!source->openFile(name, ClipFormats))
            return nullptr;
        return FFmpegVideoStream::create(std::move(source), clock);
    }

    Tests::FakeClock clock{5'000'000'000ull};

private:
    Tests::FolderFileSystem m_files{clips().folder.path()};
};

TEST_F(VideoStreamTest, FramesAreDueByTheClockAcrossTheTimerWrap)
{
    // The second start lies 100 ms below the 32-bit limit: adding 329 wraps to 228, so only an
    // unsigned difference from the start tick gives the right age.
    for (uint32_t start : {5000u, 0xFFFFFFFFu - 100u}) {
        clock.setMultimediaTimeMs(start);
        auto stream = open("Clip.avi");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->frameDurationMs(), 33);
        EXPECT_EQ(stream->frameCount(), 30);
        EXPECT_EQ(stream->frameIndex(), 0);
        EXPECT_EQ(stream->width(), 64);
        EXPECT_EQ(stream->height(), 48);
        EXPECT_TRUE(stream->isFrameReady());
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(stream->frameNext());
        EXPECT_EQ(stream->frameIndex(), 10);
        // Frame 10 is due at 10 * 33 = 330 ms, so at 329 it is still one millisecond early. The
        // ten steps above ran without any clock movement, as frameNext does not wait.
        clock.setMultimediaTimeMs(start + 329u);
        EXPECT_FALSE(stream->isFrameReady()) << start;
        clock.setMultimediaTimeMs(start + 330u);
        EXPECT_TRUE(stream->isFrameReady()) << start;
    }
}

TEST_F(VideoStreamTest, GotoClampsSkipsNegativesAndRestartsAfterTheEnd)
{
    auto stream = open("Clip.avi");
    ASSERT_NE(stream, nullptr);
    stream->frameGoto(-1);
    EXPECT_EQ(stream->frameIndex(), 0);
    stream->frameGoto(500);
    EXPECT_EQ(stream->frameIndex(), 29);
    EXPECT_FALSE(stream->frameNext());
    EXPECT_TRUE(stream->isEndReached());
    EXPECT_EQ(stream->frameIndex(), 29);

    // Moves the clock so that a start tick left over from opening would differ from the one the
    // restart must set.
    clock.advanceMilliseconds(10'000);
    stream->frameGoto(0);
    EXPECT_FALSE(stream->isEndReached());
    EXPECT_EQ(stream->frameIndex(), 0);
    EXPECT_EQ(stream->startTick(), clock.multimediaTimeMs());
    stream->frameGoto(12);
    EXPECT_EQ(stream->frameIndex(), 12);
    // The start moves back by 12 * 33 = 396 ms, which makes frame 12 due at this moment instead of
    // 396 ms later.
    EXPECT_EQ(stream->startTick(), clock.multimediaTimeMs() - 12u * 33u);
}

TEST_F(VideoStreamTest, ACutClipEndsAndTheLoadScreenLoopLeaves)
{
    auto stream = open("Cut.avi");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->frameCount(), 30); // the header still tells the whole clip
    int steps = 0;
    // A cut clip can't reach frame 29, so the end flag has to stop the loop. The step limit keeps
    // a failure from hanging the run.
    while (!stream->isEndReached() && stream->frameIndex() + 1 != stream->frameCount() && steps < 1000) {
        stream->frameNext();
        ++steps;
    }
    EXPECT_TRUE(stream->isEndReached());
    EXPECT_LT(stream->frameIndex() + 1, stream->frameCount());
}

TEST_F(VideoStreamTest, AWhiteFrameGivesExactPixelsInEveryBufferType)
{
    // Indexed by buffer type; entry 0 is a filler because types start at 1. Types 1 and 2 compare
    // three colour bytes only. Type 4 expects 0x7FFF in little-endian order, the top bit clear.
    const std::vector<uint8_t> white[] = {{}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0x7F}};
    const struct {
        const char* clip;
        uint32_t width, height;
    } clips[] = {{"White.avi", 64, 48}, {"Narrow.avi", 20, 16}};
    for (const auto& clip : clips) {
        auto stream = open(clip.clip);
        ASSERT_NE(stream, nullptr) << clip.clip;
        for (uint32_t type = 1; type <= 4; ++type) {
            MemoryVideoBuffer buffer(type);
            ASSERT_TRUE(buffer.allocate(clip.width, clip.height));
            stream->frameRender(&buffer);
            const uint32_t pixelBytes = VideoBuffer::bytesPerPixel(buffer.type());
            const std::vector<uint8_t>& texels = buffer.texels();
            int wrong = 0, outside = 0;
            for (uint32_t y = 0; y < buffer.textureHeight(); ++y)
                for (uint32_t x = 0; x < buffer.textureWidth(); ++x) {
                    // Rows are stepped by the pitch, which may be wider than the visible pixels.
                    const uint8_t* pixel = &texels[y * buffer.pitch() + x * pixelBytes];
                    if (x < clip.width && y < clip.height)
                        wrong += std::memcmp(pixel, white[type].data(), white[type].size()) != 0;
                    else
                        outside += std::any_of(pixel, pixel + pixelBytes, [](uint8_t b) { return b != 0; });
                }
            EXPECT_EQ(wrong, 0) << clip.clip << " type " << type;
            EXPECT_EQ(outside, 0) << clip.clip << " type " << type;
            EXPECT_FALSE(buffer.locked());
        }
    }
}

TEST_F(VideoStreamTest, APictureLargerThanTheTextureFillsItAndWritesNothingBeyond)
{
    auto stream = open("White.avi");
    ASSERT_NE(stream, nullptr);
    // The limit of 32 cuts the 64 x 48 request to a 32 x 32 texture, so the picture has to be
    // scaled down.
    MemoryVideoBuffer buffer(VideoBuffer::TYPE_X8R8G8B8, 32);
    ASSERT_TRUE(buffer.allocate(64, 48));
    ASSERT_EQ(buffer.textureWidth(), 32u);
    ASSERT_EQ(buffer.textureHeight(), 32u);
    stream->frameRender(&buffer);
    const std::vector<uint8_t>& texels = buffer.texels();
    ASSERT_EQ(texels.size(), 32u * 32u * 4u);
    int white = 0; // scaling down rounds a channel by a step or two
    for (std::size_t i = 0; i < texels.size(); i += 4)
        white += texels[i] >= 0xF8 && texels[i + 1] >= 0xF8 && texels[i + 2] >= 0xF8;
    EXPECT_EQ(white, 32 * 32);
}

} // namespace
