// A movie frame in a device texture on Mesa's CPU Vulkan renderer: frame 0 of the shared clip (a
// 64 × 48 gradient) rendered into a Y3DVideoBuffer holds, read back through the buffer's lock with
// the texture's own pitch, the same pixels as the frame rendered into CPU memory; drawn 1:1 by the
// display at (10, 20) it shows that picture within 2 levels a channel on black.
#include <gtest/gtest.h>

#include <cstring>

#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DVideoBuffer.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/GpuDisplay.h"

namespace {

constexpr int SCREEN_WIDTH = 128;
constexpr int SCREEN_HEIGHT = 96;
constexpr int PICTURE_LEFT = 10;
constexpr int PICTURE_TOP = 20;

using Y3DVideoBufferGpu = Tests::MediaFileSystemTest;

TEST_F(Y3DVideoBufferGpu, ARenderedFrameReadsBackAndDrawsAsTheComputedPicture)
{
    GpuTest::GpuDisplay gpu(SCREEN_WIDTH, SCREEN_HEIGHT);
    ASSERT_EQ(gpu.Start(), "");

    Tests::FakeClock clock;
    auto source = std::make_unique<FFmpegFileSource>();
    ASSERT_TRUE(source->openFile("Clip.avi", "avi"));
    std::unique_ptr<FFmpegVideoStream> stream = FFmpegVideoStream::create(std::move(source), clock);
    ASSERT_NE(stream, nullptr);
    const uint32_t width = uint32_t(stream->width());
    const uint32_t height = uint32_t(stream->height());

    MemoryVideoBuffer computed(VideoBuffer::TYPE_X8R8G8B8);
    ASSERT_TRUE(computed.allocate(width, height));
    stream->frameRender(&computed);

    Y3DVideoBuffer buffer(VideoBuffer::TYPE_X8R8G8B8);
    ASSERT_TRUE(buffer.allocate(width, height));
    EXPECT_EQ(buffer.textureWidth(), 64u);
    EXPECT_EQ(buffer.textureHeight(), 64u);
    stream->frameRender(&buffer);

    const auto* texels = static_cast<const uint8_t*>(buffer.lock());
    ASSERT_NE(texels, nullptr);
    int differing = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            differing += std::memcmp(texels + y * buffer.pitch() + x * 4,
                                     &computed.texels()[y * computed.pitch() + x * 4], 3) != 0;
    buffer.unlock();
    EXPECT_EQ(differing, 0);

    // Point sampling: the display's texel inset then picks texel x for pixel x.
    buffer.texture()->Get_Filter().MinFilter = 0;
    buffer.texture()->Get_Filter().MagFilter = 0;
    const std::vector<uint8_t> actual = gpu.Draw_And_Read([&](Tests::TestDisplay2D& display) {
        display.drawVideoBuffer(&buffer, PICTURE_LEFT, PICTURE_TOP, PICTURE_LEFT + int(width),
                                PICTURE_TOP + int(height));
    });

    GpuTest::ExpectedPicture expected(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* bgr = &computed.texels()[y * computed.pitch() + x * 4];
            expected.Set(PICTURE_LEFT + int(x), PICTURE_TOP + int(y),
                         0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0], 2);
        }
    EXPECT_EQ(gpu.Compare(actual, expected, "y3d_video_buffer_gpu"), 0);
}

} // namespace
