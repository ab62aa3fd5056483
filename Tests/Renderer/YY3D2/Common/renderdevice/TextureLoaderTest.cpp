// The texture loader: the size plans of DDS and TGA loads, foreground loads of art-writer files into
// device textures on the render core over the CPU fake GPU, the size registry, the placeholder, and
// the hand-over between threads (requests from other threads, stop with queued tasks, a stop that
// times out while the loader thread is held in a read).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

TEST(TextureLoaderPlanTest, DdsAndImageSizes)
{
    // The first six numbers are the input: the file's size and level count, the wanted levels, and
    // the two reductions. The last four are the expected plan, where skip counts levels left out
    // of the full size.
    struct Case {
        const char* what;
        uint32_t width, height, levels;
        int32_t wanted;
        uint32_t extra;
        int32_t reduction;
        uint32_t fullWidth, fullHeight, skip, count;
    };
    // Sides are held to a ratio of 8 to 1, so 2048 needs at least 256, and 64 doubles twice. Level
    // 6 of the same file is 32 × 1, which fits as 32 × 4. Reducing 256 × 256 by 5 leaves its last
    // two levels, 8 and 4 texels wide, while a file with a single level has nothing to skip.
    const Case cases[] = {
        {"one wanted level is never reduced", 256, 256, 7, 1, 2, 3, 256, 256, 0, 1},
        {"2048 x 64, one level: the smaller side doubles", 2048, 64, 1, 0, 0, 0, 2048, 256, 0, 1},
        {"2048 x 64, full chain: level 6 already fits", 2048, 64, 10, 0, 0, 0, 32, 4, 0, 1},
        {"256 x 256 reduced by 5", 256, 256, 7, 0, 0, 5, 256, 256, 5, 2},
        {"256 x 256 with one loadable level", 256, 256, 1, 0, 0, 5, 256, 256, 0, 1},
        {"1000 x 1000: no level fits, 1024 x 1024", 1000, 1000, 8, 0, 0, 0, 1024, 1024, 0, 8},
    };
    for (const Case& c : cases) {
        // The reduction is global state that the planner reads, so it is set for each case and put
        // back to 0 before the image plan below.
        YY3D::Set_Texture_Reduction(c.reduction, 1);
        const TextureLoader::LoadPlan plan =
            TextureLoader::Plan_Dds_Load(c.width, c.height, c.levels, c.wanted, true, c.extra);
        EXPECT_EQ(plan.fullWidth, c.fullWidth) << c.what;
        EXPECT_EQ(plan.fullHeight, c.fullHeight) << c.what;
        EXPECT_EQ(plan.skip, c.skip) << c.what;
        EXPECT_EQ(plan.levelCount, c.count) << c.what;
    }
    YY3D::Set_Texture_Reduction(0, 1);
    const TextureLoader::LoadPlan image = TextureLoader::Plan_Image_Load(100, 60, 0, true, 0);
    // Each side goes up to the next power of two: 100 to 128 and 60 to 64.
    EXPECT_EQ(image.fullWidth, 128u);
    EXPECT_EQ(image.fullHeight, 64u);
    // The arguments are changed in place. 3 rounds up to 4 and 100 to 128, then 4 doubles to 16 to
    // keep the ratio at 8 to 1. The depth comes back as 0.
    uint32_t width = 3, height = 100, depth = 5;
    TextureLoader::Fit_Texture_Size(width, height, depth);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 128u);
    EXPECT_EQ(depth, 0u);
}

class TextureLoaderTest : public FakeGpuDevice {
protected:
    void SetUp() override
    {
        FakeGpuDevice::SetUp();
        folder = std::make_unique<Tests::TempFolder>();
        dir = folder->path();
        // The device has to be running before a test makes a texture, since with the hooks
        // installed the constructor loads at once.
        Start();
        hooks.requestForeground = TextureLoader::Request_Foreground_Load;
        hooks.requestBackground = TextureLoader::Request_Background_Load;
        hooks.forgetTask = TextureLoader::Forget_Task;
        TextureClass::Set_Loader_Hooks(hooks);
    }
    void TearDown() override
    {
        // The order matters: without hooks no new request arrives, then the loader stops and its
        // queues are freed. Only after that are the folder it reads from and the device it fills
        // taken away.
        TextureClass::Set_Loader_Hooks({});
        TextureLoader::Stop();
        TextureLoader::Free_Queues();
        folder.reset();
        FakeGpuDevice::TearDown();
    }

    // Writes into the test's own folder and returns the full path, which the tests pass as both
    // the texture's name and its path.
    std::string Write(const char* name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(ArtWriter::Write_File(path, bytes));
        return path;
    }
    std::string Solid_Dds(const char* name, uint32_t width, uint32_t height, uint32_t levels, ArtWriter::Rgba colour)
    {
        ArtWriter::DdsDescription description;
        description.width = width;
        description.height = height;
        description.format = 71;
        description.mipLevels = levels;
        description.levels = {ArtWriter::Fill::Solid(colour)};
        return Write(name, ArtWriter::Write_Dds(description));
    }
    // A texture by path that asks for nothing yet (the hooks are off while it is made).
    TextureClass* Quiet_Texture(const std::string& path)
    {
        // The hooks are static, so they are switched off only around the constructor. The test can
        // then choose which thread makes the first request and whether it is a foreground or a
        // background one.
        TextureClass::Set_Loader_Hooks({});
        auto* texture = new TextureClass(path.c_str(), path.c_str(), 0, 0, true, true);
        TextureClass::Set_Loader_Hooks(hooks);
        return texture;
    }

    std::unique_ptr<Tests::TempFolder> folder;
    std::filesystem::path dir;
    TextureLoaderHooks hooks;
};

TEST_F(TextureLoaderTest, A1000SquareDdsFillsEveryTexelOfTheFittedTexture)
{
    const std::string path = Solid_Dds("big.dds", 1000, 1000, 10, {0, 255, 0, 255});
    auto* texture = new TextureClass(path.c_str(), path.c_str(), 0, 0, true, true);
    // No Update is needed: a foreground load requested on the render thread is complete when the
    // constructor returns.
    ASSERT_TRUE(texture->Is_Ready());
    CoreTexture* device = texture->Device_Texture();
    ASSERT_NE(device, nullptr);
    YY3DSurfaceDesc desc = {};
    ASSERT_EQ(RenderDevice::Get_Level_Desc(device, 0, &desc), YY3D_OK);
    EXPECT_EQ(desc.width, 1024u);
    EXPECT_EQ(desc.height, 1024u);
    // Eight levels run from 1024 down to 8 texels, fewer than the ten in the file.
    EXPECT_EQ(RenderDevice::Get_Level_Count(device), 8u);
    // The device texture may be block compressed or hold 32-bit texels. The loop below checks
    // either layout, so the test does not depend on which one the loader picks.
    const uint32_t format = Device_To_Engine_Format(desc.format);
    YY3DLockedRect locked = {};
    ASSERT_EQ(RenderDevice::Lock_Texture_Level(device, 0, &locked, nullptr, YY3D_LOCK_READONLY), YY3D_OK);
    uint32_t wrong = 0;
    // A DXT1 row holds blocks of 4 × 4 texels, so y moves by 4 and the pitch spans one row of
    // blocks. For example, y = 8 reads block row 2.
    for (uint32_t y = 0; y < 1024; y += (format == YY3D_FORMAT_DXT1 ? 4 : 1)) {
        const uint8_t* row =
            static_cast<const uint8_t*>(locked.bits) + size_t(y / (format == YY3D_FORMAT_DXT1 ? 4 : 1)) * locked.pitch;
        if (format == YY3D_FORMAT_DXT1) {
            // 1024 texels make 256 blocks of 8 bytes each. A decoded block is 16 RGBA texels, and
            // a small tolerance on red and green allows for compression.
            for (uint32_t b = 0; b < 256; ++b) {
                uint8_t rgba[64];
                TexConv::Decode_Block(TexConv::FORMAT_BC1_UNORM, row + b * 8, rgba);
                for (uint32_t i = 0; i < 16; ++i)
                    wrong += rgba[4 * i] > 8 || rgba[4 * i + 1] < 240 ? 1 : 0;
            }
        } else {
            // Alpha is masked out. Green is expected as 252 (0xFC), which is 255 with its low two
            // bits clear.
            for (uint32_t x = 0; x < 1024; ++x)
                wrong += (reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF) != 0x00FC00u;
        }
    }
    RenderDevice::Unlock_Texture_Level(device, 0);
    EXPECT_EQ(wrong, 0u) << "format " << format;
    uint32_t width = 0, height = 0;
    // The registry keeps the size stored in the file, 1000, and not the fitted 1024.
    ASSERT_TRUE(TextureLoader::Get_Texture_File_Size(path.c_str(), width, height));
    EXPECT_EQ(width, 1000u);
    EXPECT_EQ(height, 1000u);
    texture->Release_Ref();
}

TEST_F(TextureLoaderTest, ATgaIsConvertedOnceToTheFittedSize)
{
    ArtWriter::TgaDescription description;
    description.width = 100;
    description.height = 60;
    description.bitsPerPixel = 24;
    description.fill = ArtWriter::Fill::Solid({200, 100, 50, 255});
    const std::string path = Write("photo.tga", ArtWriter::Write_Tga(description));
    auto* texture = new TextureClass(path.c_str(), path.c_str(), 0, 0, false, true);
    ASSERT_TRUE(texture->Is_Ready());
    YY3DSurfaceDesc desc = {};
    ASSERT_EQ(RenderDevice::Get_Level_Desc(texture->Device_Texture(), 0, &desc), YY3D_OK);
    EXPECT_EQ(desc.width, 128u);
    EXPECT_EQ(desc.height, 64u);
    // The last texel of the level is read, which shows that the 100 × 60 image was stretched to
    // the far edges and not just copied into a corner.
    EXPECT_EQ(Level_Texel(texture->Device_Texture(), 0, 127, 63) & 0xFFFFFF, 0xC86432u);
    EXPECT_EQ(Level_Texel(texture->Device_Texture(), 1, 63, 31) & 0xFFFFFF,
              0xC86430u); // the 2 × 2 mean with each channel's low two bits dropped (200, 100, 48)
    texture->Release_Ref();

    // A colour-mapped image: the file's entries are stored blue first.
    description.bitsPerPixel = 8;
    description.palette = true;
    // The size is still 100 × 60 from above. Cells of two texels make source columns 0 and 1 red
    // and columns 2 and 3 blue; target column 3 maps to 3 × 100 / 128 = 2.34, which is column 2.
    description.fill = ArtWriter::Fill::Checker({255, 0, 0, 255}, {0, 0, 255, 255}, 2);
    const std::string mapped = Write("mapped.tga", ArtWriter::Write_Tga(description));
    texture = new TextureClass(mapped.c_str(), mapped.c_str(), 0, 0, false, true);
    ASSERT_TRUE(texture->Is_Ready());
    EXPECT_EQ(Level_Texel(texture->Device_Texture(), 0, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Level_Texel(texture->Device_Texture(), 0, 3, 0) & 0xFFFFFF, 0x0000FFu); // column 3 reads source column 2
    texture->Release_Ref();
}

TEST_F(TextureLoaderTest, AFileNoReaderTakesGetsTheMissingTexture)
{
    const std::string path = Write("broken.tga", "not an image");
    auto* texture = new TextureClass(path.c_str(), path.c_str(), 0, 0, true, true);
    // A failed load still ends as ready, with the missing texture in place, so drawing code gets a
    // device texture to use.
    EXPECT_TRUE(texture->Is_Ready());
    CoreTexture* missing = RenderDevice::Get_Missing_Texture();
    EXPECT_EQ(texture->Device_Texture(), missing);
    // Get_Missing_Texture hands out a reference of its own, which has to be given back after the
    // comparison.
    RenderDevice::Release_Texture(missing);
    texture->Release_Ref();
}

TEST_F(TextureLoaderTest, ARequestFromAnotherThreadMovesTheTaskToTheForeground)
{
    TextureClass* texture = Quiet_Texture(Solid_Dds("moved.dds", 64, 64, 0, {255, 0, 0, 255}));
    TextureLoader::Request_Background_Load(texture);
    // The loader thread was not started, so nothing takes the task and it stays in the background
    // list.
    ASSERT_EQ(TextureLoader::Background_Count(), 1u);
    std::thread other([texture] { TextureLoader::Request_Foreground_Load(texture); });
    other.join();
    // The same task changes lists and no second one is made. Device work belongs to the render
    // thread, so the request cannot finish here and waits for the next Update.
    EXPECT_EQ(TextureLoader::Background_Count(), 0u);
    EXPECT_EQ(TextureLoader::Foreground_Count(), 1u);
    EXPECT_TRUE(TextureLoader::Is_Pending_Immediate(texture));
    EXPECT_FALSE(texture->Is_Ready());
    TextureLoader::Update(nullptr);
    EXPECT_TRUE(texture->Is_Ready());
    EXPECT_EQ(texture->Peek_Pending_Task(), nullptr);
    texture->Release_Ref();
}

TEST_F(TextureLoaderTest, StopAbandonsTheTasksOfBothLists)
{
    TextureClass* started = Quiet_Texture(Solid_Dds("a.dds", 16, 16, 0, {1, 2, 3, 255}));
    TextureClass* posted = Quiet_Texture(Solid_Dds("b.dds", 16, 16, 0, {1, 2, 3, 255}));
    TextureLoader::Request_Background_Load(started);
    // The thread decides the list: a background request from the render thread goes straight to
    // the background list, while one from another thread is posted to the foreground list for the
    // render thread to start.
    std::thread other([posted] { TextureLoader::Request_Background_Load(posted); });
    other.join();
    ASSERT_EQ(TextureLoader::Background_Count(), 1u);
    ASSERT_EQ(TextureLoader::Foreground_Count(), 1u);
    EXPECT_TRUE(TextureLoader::Stop());
    EXPECT_EQ(TextureLoader::Background_Count() + TextureLoader::Foreground_Count(), 0u);
    for (TextureClass* texture : {started, posted}) {
        // An abandoned task leaves its texture as it was before the request, with no device
        // texture and no link to the task, so it can be released normally.
        EXPECT_FALSE(texture->Is_Ready());
        EXPECT_EQ(texture->Device_Texture(), nullptr);
        EXPECT_EQ(texture->Peek_Pending_Task(), nullptr);
        texture->Release_Ref();
    }
}

TEST_F(TextureLoaderTest, TheLoaderThreadReadsAndTheNextUpdateHandsOver)
{
    TextureClass* texture = Quiet_Texture(Solid_Dds("thread.dds", 32, 32, 0, {9, 9, 9, 255}));
    TextureLoader::Start();
    TextureLoader::Request_Background_Load(texture);
    // The loader thread puts a task on the foreground list once it has read the file. The wait is
    // bounded at 5000 sleeps, so a thread that never delivers fails the test and does not hang it.
    for (int i = 0; i < 5000 && TextureLoader::Foreground_Count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The read alone does not make the texture ready. The hand-over happens in Update, on this
    // thread.
    EXPECT_FALSE(texture->Is_Ready());
    TextureLoader::Update(nullptr);
    EXPECT_TRUE(texture->Is_Ready());
    texture->Release_Ref();
}

TEST_F(TextureLoaderTest, AStopThatTimesOutFreesNothingUnderTheThread)
{
    TextureClass* texture = Quiet_Texture(Solid_Dds("held.dds", 32, 32, 0, {9, 9, 9, 255}));
    std::atomic<bool> hold{true};
    TextureLoader::Set_Read_Hold_For_Test(&hold);
    TextureLoader::Start();
    TextureLoader::Request_Background_Load(texture);
    // An empty background list means that the loader thread has taken the task and is held in its
    // read. Stopping earlier could find the task still queued and simply abandon it.
    for (int i = 0; i < 5000 && TextureLoader::Background_Count() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(TextureLoader::Stop()); // 3 s: the thread is still in its read
    // The task in the thread's hands and its device texture are intact: once let go the thread ends
    // its read and the task can still be handed over.
    hold = false;
    for (int i = 0; i < 5000 && TextureLoader::Foreground_Count() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag is a local variable, so the loader must forget it before the test returns. The task
    // has reached the foreground list by then, so its read is over. TearDown then calls Stop
    // again, this time with the thread free to end.
    TextureLoader::Set_Read_Hold_For_Test(nullptr);
    TextureLoader::Update(nullptr);
    EXPECT_TRUE(texture->Is_Ready());
    texture->Release_Ref();
}

} // namespace
