// Plays the shared 1 s clip into a CPU-memory buffer and prints its frame count and the mean colour of
// frame 0. With ORVANE_KEEP_OUTPUT naming a folder, every frame's picture is written there as
// "frame_NNN.ppm" (binary RGB) to be looked at.

#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/Video/MemoryVideoBuffer.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The picture of a BGR24 buffer as a binary PPM.
void writePpm(const std::string& path, const MemoryVideoBuffer& buffer)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << buffer.width() << ' ' << buffer.height() << "\n255\n";
    for (uint32_t y = 0; y < buffer.height(); ++y)
        for (uint32_t x = 0; x < buffer.width(); ++x) {
            const uint8_t* bgr = &buffer.texels()[y * buffer.pitch() + x * 3];
            const char rgb[3] = {char(bgr[2]), char(bgr[1]), char(bgr[0])};
            out.write(rgb, 3);
        }
    ASSERT_TRUE(out.good()) << path;
}

using VideoDumpSample = Tests::MediaFileSystemTest;

TEST_F(VideoDumpSample, PlaysTheClipAndWritesItsFrames)
{
    const char* keep = std::getenv("ORVANE_KEEP_OUTPUT");
    const std::string folder = keep != nullptr ? keep : "";
    if (!folder.empty())
        std::filesystem::create_directories(folder);

    Tests::FakeClock clock;
    auto source = std::make_unique<FFmpegFileSource>();
    ASSERT_TRUE(source->openFile("Clip.avi", "avi"));
    std::unique_ptr<FFmpegVideoStream> stream = FFmpegVideoStream::create(std::move(source), clock);
    ASSERT_NE(stream, nullptr);
    MemoryVideoBuffer buffer(VideoBuffer::TYPE_R8G8B8);
    ASSERT_TRUE(buffer.allocate(uint32_t(stream->width()), uint32_t(stream->height())));

    int frames = 0;
    double mean[3] = {0, 0, 0}; // red, green, blue of frame 0
    do {
        stream->frameRender(&buffer);
        if (frames == 0) {
            for (uint32_t y = 0; y < buffer.height(); ++y)
                for (uint32_t x = 0; x < buffer.width(); ++x)
                    for (int c = 0; c < 3; ++c)
                        mean[c] += buffer.texels()[y * buffer.pitch() + x * 3 + (2 - c)];
            for (double& channel : mean)
                channel /= double(buffer.width() * buffer.height());
        }
        if (!folder.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "frame_%03d.ppm", frames);
            writePpm(folder + "/" + name, buffer);
        }
        ++frames;
    } while (stream->frameNext());

    std::printf("frames: %d\nframe 0 mean colour: %.1f %.1f %.1f\n", frames, mean[0], mean[1], mean[2]);
    if (!folder.empty())
        std::printf("frames written to %s\n", folder.c_str());
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(frames, stream->frameCount());
    EXPECT_TRUE(stream->isEndReached());
}

} // namespace
