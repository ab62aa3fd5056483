// A movie in a window on Mesa's CPU Vulkan renderer: the shared 1 s clip (64 × 48) played through
// the window video manager into a 64 × 48 window at (32, 24) of a 128 × 96 screen; the window manager
// draws frame 0, whose mean colour over the window's rectangle is the clip's frame-0 mean that the
// CPU decoder measures (191.9, 100.2, 173.9), within 3 levels. Saved as WindowVideoGpu.Frame0.png.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GameEngine/Common/Media/FFmpegFileSource.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/WindowVideoManager.h"
#include "GameEngine/GameClient/Video/FFmpegVideoStream.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DVideoBuffer.h"
#include "Tests/GameEngineDevice/XAudio2Device/MediaTestSupport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/GpuDisplay.h"
#include "Tests/Support/ShotCheck.h"

namespace window_video_gpu_test {

// The screen is twice the 64 × 48 window each way, and LEFT and TOP leave an equal margin on every
// side: 32 + 64 + 32 = 128 and 24 + 48 + 24 = 96.
constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr int LEFT = 32;
constexpr int TOP = 24;

// Opens the shared clip for the movie name "Clip".
class ClipPlayer final : public VideoPlayer {
public:
    // Keeps only a reference, so the clock must outlive the player and the streams it opens.
    explicit ClipPlayer(Os::Clock& clock) : m_clock(clock) {}
    VideoStream* open(const AsciiString& name) override
    {
        // Another name, a file that does not open and a stream that cannot be created all end in
        // null, which the test notices when the manager has no entry for the window.
        if (name != AsciiString("Clip"))
            return nullptr;
        auto source = std::make_unique<FFmpegFileSource>();
        if (!source->openFile("Clip.avi", "avi"))
            return nullptr;
        std::unique_ptr<FFmpegVideoStream> stream = FFmpegVideoStream::create(std::move(source), m_clock);
        // The stream is handed over by move, so after this line the local pointer no longer owns
        // it.
        return stream != nullptr ? attachStream(std::move(stream)) : nullptr;
    }

private:
    Os::Clock& m_clock;
};

using WindowVideoGpu = Tests::MediaFileSystemTest;

TEST_F(WindowVideoGpu, FrameZeroShowsInItsWindow)
{
    GpuTest::GpuDisplay gpu(WIDTH, HEIGHT);
    ASSERT_EQ(gpu.Start(), "");
    // The buffer factory has to be in place before the movie starts. It also makes the casts to
    // Y3DVideoBuffer further down valid.
    gpu.Display().makeVideoBuffer = [] { return std::make_unique<Y3DVideoBuffer>(VideoBuffer::TYPE_X8R8G8B8); };

    NameKeyGenerator keys;
    DisplayStringManager strings;
    // The member initialisers copy the globals at the moment the object is built, so it must stand
    // before the assignments that follow.
    struct Saved {
        Display* display = TheDisplay;
        GameWindowManager* manager = TheWindowManager;
        NameKeyGenerator* keys = TheNameKeyGenerator;
        DisplayStringManager* strings = TheDisplayStringManager;
    } saved;
    TheDisplay = &gpu.Display();
    TheNameKeyGenerator = &keys;
    TheDisplayStringManager = &strings;
    {
        // Declared before the player, which refers to it, and so destroyed after it. Nothing here
        // advances it, so playback stays at frame 0.
        Tests::FakeClock clock;
        ClipPlayer player(clock);
        Y3DGameWindowManager manager;
        TheWindowManager = &manager;
        GameWindow* window = manager.winCreate(nullptr, WIN_STATUS_ENABLED, LEFT, TOP, 64, 48, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        {
            // The inner scope ends the video manager while the window it plays into still exists;
            // the windows are destroyed only after that.
            WindowVideoManager videos;
            videos.playMovie(window, AsciiString("Clip"), WINDOW_VIDEO_LOOP);
            ASSERT_NE(videos.find(window), nullptr) << "the clip did not open";
            videos.update(); // frame 0 is due at once
            ASSERT_NE(window->getInstanceData()->getVideoBuffer(), nullptr);
            // Filter 0 is point sampling. The clip is drawn 1:1, so each pixel takes one texel and
            // no neighbouring texels are blended into the mean. The buffer must exist first, hence
            // after the update and its null check.
            static_cast<Y3DVideoBuffer*>(window->getInstanceData()->getVideoBuffer())
                ->texture()
                ->Get_Filter()
                .MinFilter = 0;
            static_cast<Y3DVideoBuffer*>(window->getInstanceData()->getVideoBuffer())
                ->texture()
                ->Get_Filter()
                .MagFilter = 0;

            const std::vector<uint8_t> actual =
                gpu.Draw_And_Read([&](Tests::TestDisplay2D&) { manager.drawWindows(); });
            ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);
            Tests::Save_Shot("WindowVideoGpu.Frame0", actual, WIDTH, HEIGHT);

            // The read-back is in B, G, R, A order, so channel c is byte 2 - c. For the window's
            // first pixel (32, 24) the offset is (24 × 128 + 32) × 4 = 12416, and its red is byte
            // 12418.
            double mean[3] = {0, 0, 0}; // red, green, blue
            for (int y = TOP; y < TOP + 48; ++y)
                for (int x = LEFT; x < LEFT + 64; ++x)
                    for (int c = 0; c < 3; ++c)
                        mean[c] += actual[(size_t(y) * WIDTH + size_t(x)) * 4 + size_t(2 - c)];
            for (double& channel : mean)
                channel /= 64.0 * 48.0;
            std::printf("frame 0 mean colour in the window: %.1f %.1f %.1f\n", mean[0], mean[1], mean[2]);
            EXPECT_NEAR(mean[0], 191.9, 3.0);
            EXPECT_NEAR(mean[1], 100.2, 3.0);
            EXPECT_NEAR(mean[2], 173.9, 3.0);
        }
        // The windows go while their manager is still the global one; the saved pointer returns
        // before the local manager leaves scope.
        manager.destroyAllWindows();
        TheWindowManager = saved.manager;
    }
    TheDisplay = saved.display;
    TheNameKeyGenerator = saved.keys;
    TheDisplayStringManager = saved.strings;
}

} // namespace window_video_gpu_test
