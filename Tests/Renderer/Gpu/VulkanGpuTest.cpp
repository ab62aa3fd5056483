// The Vulkan device object on Mesa's CPU renderer in a window of the virtual X server: frames and
// presentation, buffers, textures, views, copies and clears. Read-back goes through staging copies,
// and once through the X server's picture of the window.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/VulkanMemory/VulkanMemory.h"
#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"
#include "Tests/Support/BcBlocks.h"
#include "Tests/Support/GpuTestHarness.h"

namespace {

// Drives the device object through its Direct3D 11 style calls and compares what comes back,
// exactly or within a small tolerance. The VulkanGpu fixture shares one device and window among
// its tests, so sizes and bindings carry over and a test that changes them puts them back. Its
// buffer helpers and the harness's texture helpers make the resources and read them through
// staging copies. Some tests also record Vulkan commands of their own among the device's. The two
// tests at the end build separate devices, because one tears its device down and the other leaves
// it lost.
constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

class VulkanGpu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device = new GpuTest::Device(WIDTH, HEIGHT); }
    static void TearDownTestSuite()
    {
        delete device;
        device = nullptr;
    }
    // A fatal failure here keeps the test body from running, so the bodies can use the device
    // without asking again whether it came up.
    void SetUp() override { ASSERT_TRUE(device->Ready()) << device->Failure(); }

    static vkdev::Gpu& Gpu() { return device->Gpu(); }

    static GpuRef<GpuBuffer> Make_Buffer(uint32_t bytes, uint32_t usage, const void* data = nullptr,
                                         uint32_t bindFlags = D3D11_BIND_VERTEX_BUFFER)
    {
        // Staging buffers cannot be bound, so the caller's bind flags are dropped for them and CPU
        // read access is set instead.
        GPU_BUFFER_DESC desc = {bytes,
                                usage,
                                usage == D3D11_USAGE_STAGING ? 0u : bindFlags,
                                usage == D3D11_USAGE_STAGING ? uint32_t(D3D11_CPU_ACCESS_READ) : 0u,
                                0,
                                0};
        const GPU_SUBRESOURCE_DATA initial = {data, 0, 0};
        GpuRef<GpuBuffer> buffer;
        // Without data the call gets a null pointer, not a description with null in it. The check
        // is an EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(Gpu().CreateBuffer(&desc, data ? &initial : nullptr, buffer.Put()), S_OK);
        return buffer;
    }

    // The bytes of a buffer, through a staging copy.
    static std::vector<uint8_t> Read_Buffer(GpuBuffer* buffer, uint32_t bytes)
    {
        // CopyResource needs both sides to be the same size, so bytes has to be the full size of
        // the buffer and not just the part of interest.
        GpuRef<GpuBuffer> staging = Make_Buffer(bytes, D3D11_USAGE_STAGING);
        Gpu().CopyResource(staging.Get(), buffer);
        GPU_MAPPED_SUBRESOURCE mapped = {};
        // This map may wait, so it returns once the copy recorded above has been carried out.
        EXPECT_EQ(Gpu().Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
        const auto* first = static_cast<const uint8_t*>(mapped.pData);
        // mapped starts zeroed; if the map fails and leaves it so, the result is an empty vector,
        // and the caller's comparison fails instead of reading through null.
        return first ? std::vector<uint8_t>(first, first + bytes) : std::vector<uint8_t>();
    }

    static uint32_t References(GpuObject* object)
    {
        // AddRef returns the raised count, so one less is the count before this call. It includes
        // the test's own reference: an object that nothing else holds gives 1.
        const uint32_t count = object->AddRef() - 1;
        object->Release();
        return count;
    }

    static GpuTest::Device* device;
};
GpuTest::Device* VulkanGpu::device = nullptr;

TEST_F(VulkanGpu, ClearedBackBufferIsPresentedToTheWindow)
{
    GpuRef<GpuTexture2D> back = GpuRef<GpuTexture2D>::Adopt(Gpu().Get_Back_Buffer());
    ASSERT_TRUE(back);
    GpuRef<GpuRenderTargetView> target;
    ASSERT_EQ(Gpu().CreateRenderTargetView(back.Get(), nullptr, target.Put()), S_OK);
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Gpu().ClearRenderTargetView(target.Get(), colour);
    // The bytes are in blue, green, red, alpha order: 0.75 × 255 = 191.25 gives 191, 0.5 gives 128
    // and 0.25 gives 64. The tolerance of 1 allows for either rounding of 127.5.
    const std::vector<uint8_t> expected = GpuTest::Solid(WIDTH, HEIGHT, 191, 128, 64, 255);
    EXPECT_TRUE(GpuTest::Pixels_Near(GpuTest::Read_Texture(Gpu(), back.Get(), 0, WIDTH * 4), expected, WIDTH, HEIGHT, 1,
                                     "back-buffer"));

    ASSERT_TRUE(Gpu().Has_Swap_Chain());
    // FIFO shows the image by the time the next frame's fence has been waited for; two presents make
    // sure the first is on screen.
    EXPECT_EQ(Gpu().Present(1), S_OK);
    // The second frame gets the same colour, so the window reads alike whichever of the two it is
    // showing.
    Gpu().ClearRenderTargetView(target.Get(), colour);
    EXPECT_EQ(Gpu().Present(1), S_OK);
    EXPECT_EQ(Gpu().Present(1), S_OK);
    EXPECT_TRUE(GpuTest::Pixels_Near(GpuTest::Read_Window(device->Window(), WIDTH, HEIGHT), expected, WIDTH, HEIGHT, 1,
                                     "window"));
}

TEST_F(VulkanGpu, PresentIntervalsAndResize)
{
    // Intervals above 1 have no present mode of their own in Vulkan; they have to stay on FIFO.
    EXPECT_EQ(Gpu().Present(2), S_OK);
    EXPECT_EQ(Gpu().Present_Mode(), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(Gpu().Present(3), S_OK);
    EXPECT_EQ(Gpu().Present_Mode(), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(Gpu().Present(0), S_OK);
    // The mode for interval 0 depends on what the surface offers, so the expected value is worked
    // out from the device's two availability answers and not fixed here.
    EXPECT_EQ(Gpu().Present_Mode(),
              vkdev::Wanted_Present_Mode(0, Gpu().Immediate_Available(), Gpu().Mailbox_Available()));
    EXPECT_EQ(Gpu().Present(1), S_OK);

    {
        GpuRef<GpuTexture2D> held = GpuRef<GpuTexture2D>::Adopt(Gpu().Get_Back_Buffer());
        // The back buffer cannot be replaced while somebody outside the device holds it. The
        // refusal has to come before any change, which the width read from the held texture
        // confirms.
        EXPECT_EQ(Gpu().Resize(32, 32), E_FAIL);
        GPU_TEXTURE2D_DESC desc = {};
        held->GetDesc(&desc);
        EXPECT_EQ(desc.Width, uint32_t(WIDTH)); // nothing changed
    }
    // The held reference ended with the block above, and that alone makes the same kind of call
    // succeed.
    EXPECT_EQ(Gpu().Resize(32, 24), S_OK);
    GpuRef<GpuTexture2D> resized = GpuRef<GpuTexture2D>::Adopt(Gpu().Get_Back_Buffer());
    GPU_TEXTURE2D_DESC desc = {};
    resized->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 24u);
    // Released by hand because a reference still held here would make the next Resize fail.
    resized.Reset();
    EXPECT_EQ(Gpu().Present(1), S_OK); // the back buffer is blitted onto the window's larger image
    // Later tests count on the back buffer having the fixture's size again.
    EXPECT_EQ(Gpu().Resize(WIDTH, HEIGHT), S_OK);
    EXPECT_EQ(Gpu().Present(1), S_OK);
}

// The returned pointers show which version of the buffer's memory each map hands out: the first
// twice, a second once the GPU reads the first, and the first again when its frame is done.
TEST_F(VulkanGpu, DynamicBufferVersions)
{
    GpuRef<GpuBuffer> dynamic = Make_Buffer(256, D3D11_USAGE_DYNAMIC);
    GpuRef<GpuBuffer> sink = Make_Buffer(256, D3D11_USAGE_DEFAULT);
    GPU_MAPPED_SUBRESOURCE mapped = {};
    ASSERT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    void* const first = mapped.pData;
    // A buffer counts as a single row, so the pitch is its whole size.
    EXPECT_EQ(mapped.RowPitch, 256u);
    ASSERT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    EXPECT_EQ(mapped.pData, first) << "discard without a use in between keeps the memory";

    Gpu().CopyResource(sink.Get(), dynamic.Get()); // the GPU now reads the first version
    ASSERT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    void* const second = mapped.pData;
    EXPECT_NE(second, first);
    // With no-overwrite the caller promises to leave bytes in use alone, so the current version
    // stays and no new one is needed.
    ASSERT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped), S_OK);
    EXPECT_EQ(mapped.pData, second);

    EXPECT_EQ(Gpu().Present(1), S_OK);
    EXPECT_EQ(Gpu().Present(1), S_OK); // the first version's frame has completed
    // Nothing has read the second version so far, and a discard would simply keep it. This copy
    // puts it in use, so the next map has to look for another version and finds the finished first
    // one.
    Gpu().CopyResource(sink.Get(), dynamic.Get());
    ASSERT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    EXPECT_EQ(mapped.pData, first);

    // Reading is refused on a dynamic buffer, and write-discard on a default one; both are errors
    // in the arguments and not something to wait for.
    EXPECT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
    EXPECT_EQ(Gpu().Map(sink.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
}

// With the allocator refusing memory, a write-discard map takes the oldest retired version once the
// GPU is done with it: only that version's frame is waited for, and every copy still reads what was
// written before the map.
TEST_F(VulkanGpu, DiscardWithoutMemoryWaitsForTheOldestVersion)
{
    GpuRef<GpuBuffer> dynamic = Make_Buffer(64, D3D11_USAGE_DYNAMIC);
    // One sink for each version, so that bytes overwritten too early show up in the sink whose
    // copy had not yet run.
    GpuRef<GpuBuffer> sinks[2] = {Make_Buffer(64, D3D11_USAGE_DEFAULT), Make_Buffer(64, D3D11_USAGE_DEFAULT)};
    void* versions[2] = {};
    for (int i = 0; i < 2; ++i) {
        GPU_MAPPED_SUBRESOURCE mapped = {};
        ASSERT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        versions[i] = mapped.pData;
        // The first version is filled with 0x11 and the second with 0x22.
        std::memset(mapped.pData, 0x11 * (i + 1), 64);
        Gpu().Unmap(dynamic.Get(), 0);
        Gpu().CopyResource(sinks[i].Get(), dynamic.Get());
        // Only the first copy is submitted. The second stays in the frame still being recorded, so
        // the two versions become free at different serials.
        if (i == 0) {
            ASSERT_EQ(Gpu().Present(1), S_OK); // the first version is read by a submitted frame
        }
    }
    ASSERT_NE(versions[1], versions[0]);
    // Current_Serial belongs to the frame being recorded; the one before it is the presented frame
    // that reads the first version.
    const uint64_t firstFrame = Gpu().Current_Serial() - 1;
    // Had that frame already completed, the map could take the first version without waiting and
    // the test would show nothing about the wait.
    ASSERT_LT(Gpu().Get_Completed_Serial(), firstFrame) << "both versions count as in flight";

    Vma_Refuse_Allocations_For_Test(Gpu().Get_Allocator(), true);
    GPU_MAPPED_SUBRESOURCE mapped = {};
    const HRESULT result = Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped);
    // Turning the refusal off returns how many allocations were refused. It has to happen ahead of
    // the ASSERT below, which could leave the test early with the shared device's allocator still
    // refusing.
    EXPECT_EQ(Vma_Refuse_Allocations_For_Test(Gpu().Get_Allocator(), false), 1u) << "a new version was asked for";
    ASSERT_EQ(result, S_OK);
    EXPECT_EQ(mapped.pData, versions[0]);
    // Equality matters here: a higher serial would mean that the current frame had been submitted
    // and waited for too.
    EXPECT_EQ(Gpu().Get_Completed_Serial(), firstFrame) << "waited for the first version's frame, not the current one";
    // This overwrites the memory that the first sink was copied from. The sink must still hold
    // 0x11, which proves that its copy had run before the map returned.
    std::memset(mapped.pData, 0x33, 64);
    Gpu().Unmap(dynamic.Get(), 0);
    EXPECT_EQ(Read_Buffer(sinks[0].Get(), 64), std::vector<uint8_t>(64, 0x11));
    EXPECT_EQ(Read_Buffer(sinks[1].Get(), 64), std::vector<uint8_t>(64, 0x22));
}

TEST_F(VulkanGpu, StagingBufferMapAfterACopy)
{
    std::vector<uint8_t> bytes(128);
    // Multiplying by 3 gives 128 different byte values modulo 256, so data that arrives shifted
    // cannot compare equal.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 3 + 1);
    GpuRef<GpuBuffer> source = Make_Buffer(128, D3D11_USAGE_DEFAULT, bytes.data());
    GpuRef<GpuBuffer> staging = Make_Buffer(128, D3D11_USAGE_STAGING);
    Gpu().CopyResource(staging.Get(), source.Get());
    GPU_MAPPED_SUBRESOURCE mapped = {};
    // The copy has only just been recorded, so a map that is not allowed to wait must say that the
    // work is unfinished. The same map without the flag then waits and succeeds.
    EXPECT_EQ(Gpu().Map(staging.Get(), 0, D3D11_MAP_READ, D3D11_MAP_FLAG_DO_NOT_WAIT, &mapped),
              DXGI_ERROR_WAS_STILL_DRAWING);
    ASSERT_EQ(Gpu().Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
    EXPECT_EQ(std::memcmp(mapped.pData, bytes.data(), bytes.size()), 0);

    // A buffer made without initial data has to read as zeros, although Vulkan itself leaves new
    // memory undefined.
    GpuRef<GpuBuffer> zeroed = Make_Buffer(64, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(Read_Buffer(zeroed.Get(), 64), std::vector<uint8_t>(64, 0));
    GPU_BUFFER_DESC desc = {64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    // With no place for the result, the call only checks the description and answers S_FALSE for a
    // valid one, as Direct3D 11 does. A size of zero is not valid.
    EXPECT_EQ(Gpu().CreateBuffer(&desc, nullptr, nullptr), S_FALSE);
    desc.ByteWidth = 0;
    GpuRef<GpuBuffer> none;
    EXPECT_EQ(Gpu().CreateBuffer(&desc, nullptr, none.Put()), E_INVALIDARG);
}

TEST_F(VulkanGpu, UpdateSubresourceBoxEdges)
{
    GpuRef<GpuBuffer> buffer = Make_Buffer(64, D3D11_USAGE_DEFAULT);
    const std::vector<uint8_t> ones(16, 0x11);
    // 17 bytes, because the box that ends too far spans 65 - 48 = 17.
    const std::vector<uint8_t> twos(17, 0x22);
    // The right edge is exclusive: 48 to 64 covers bytes 48 to 63, the last ones in the buffer.
    const GPU_BOX atEnd = {48, 0, 0, 64, 1, 1};
    const GPU_BOX pastEnd = {48, 0, 0, 65, 1, 1};
    Gpu().UpdateSubresource(buffer.Get(), 0, &atEnd, ones.data(), 0, 0);
    // A box that ends one byte too far is dropped whole and not clipped. It comes second so that
    // even a partial write would show as 0x22 over the 0x11 bytes.
    Gpu().UpdateSubresource(buffer.Get(), 0, &pastEnd, twos.data(), 0, 0);
    std::vector<uint8_t> expected(64, 0);
    std::fill(expected.begin() + 48, expected.end(), 0x11);
    EXPECT_EQ(Read_Buffer(buffer.Get(), 64), expected);
}

TEST_F(VulkanGpu, TextureCreationRules)
{
    // The final 0 asks for the full mip chain. The longer side decides its length: 256 halves down
    // to 1 in 9 levels, while the shorter side stays at 1 once it gets there.
    GpuRef<GpuTexture2D> chain = GpuTest::Make_Texture(Gpu(), 256, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                       D3D11_BIND_SHADER_RESOURCE, 1, nullptr, 0);
    ASSERT_TRUE(chain);
    GPU_TEXTURE2D_DESC desc = {};
    chain->GetDesc(&desc);
    EXPECT_EQ(desc.MipLevels, 9u);
    EXPECT_EQ(desc.ArraySize, 1u);

    // The 7 must be overwritten by the first query. A count the device lacks, such as 3, is no
    // error but gives 0 levels; only a missing output pointer is refused.
    uint32_t levels = 7;
    EXPECT_EQ(Gpu().CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels), S_OK);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(Gpu().CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 3, &levels), S_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(Gpu().CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 1, &levels), S_OK);
    EXPECT_EQ(levels, 0u);
    EXPECT_EQ(Gpu().CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 1, nullptr), E_INVALIDARG);

    vkdev::Set_Vulkan_Last_Error("");
    GpuRef<GpuTexture2D> three = GpuTest::Make_Texture(Gpu(), 64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                       D3D11_BIND_RENDER_TARGET, 3);
    EXPECT_FALSE(three);
    EXPECT_STREQ(vkdev::Vulkan_Last_Error(), "image 64x64 with 3 samples is not supported");
    // The same texture with 4 samples is made, so the refusal above was about the count of 3.
    GpuRef<GpuTexture2D> four = GpuTest::Make_Texture(Gpu(), 64, 64, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                      D3D11_BIND_RENDER_TARGET, 4);
    EXPECT_TRUE(four);
}

TEST_F(VulkanGpu, PartialInitialDataLeavesTheRestZero)
{
    // 8 × 8 with two mips; only mip 1 gets data.
    const std::vector<uint8_t> mip1(4 * 4 * 4, 0xAB);
    // A null pointer in an entry means that this mip has no data. The device must then fill it
    // with zeros itself, as a new Vulkan image has undefined contents.
    const GPU_SUBRESOURCE_DATA initial[2] = {{nullptr, 0, 0}, {mip1.data(), 16, 0}};
    GpuRef<GpuTexture2D> texture = GpuTest::Make_Texture(Gpu(), 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                         D3D11_BIND_SHADER_RESOURCE, 1, initial, 2);
    ASSERT_TRUE(texture);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 0, 32), std::vector<uint8_t>(8 * 32, 0));
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 1, 16), mip1);

    // The same for a compressed format, which cannot be cleared directly.
    const std::array<uint8_t, 8> block = BcBlocks::Bc1_Rows();
    // Mip 1 is 4 × 4 texels, which is one BC1 block of 8 bytes. Mip 0 has 2 × 2 blocks, hence the
    // 32 zero bytes expected below.
    const GPU_SUBRESOURCE_DATA compressed[2] = {{nullptr, 0, 0}, {block.data(), 8, 0}};
    GpuRef<GpuTexture2D> bc1 = GpuTest::Make_Texture(Gpu(), 8, 8, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT,
                                                     D3D11_BIND_SHADER_RESOURCE, 1, compressed, 2);
    ASSERT_TRUE(bc1);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), bc1.Get(), 0, 16), std::vector<uint8_t>(32, 0));
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), bc1.Get(), 1, 8), std::vector<uint8_t>(block.begin(), block.end()));
}

TEST_F(VulkanGpu, DepthStencilTexelsAreUploadedAspectByAspect)
{
    // 4 × 2 D24S8 texels (depth in the low 24 bits, stencil in the top byte), rows 20 bytes apart.
    uint32_t texels[2][5] = {};
    // Four of the five columns are filled and the fifth is row padding; an upload that ignored the
    // pitch would move the second row by one texel. Texel 4 becomes 0x44127844: stencil 0x44,
    // depth 0x123400 + 0x4444.
    for (uint32_t i = 0; i < 8; ++i)
        texels[i / 4][i % 4] = (0x40u + i) << 24 | (0x123400u + i * 0x1111u);
    const GPU_SUBRESOURCE_DATA initial = {texels, sizeof(texels[0]), 0};
    GpuRef<GpuTexture2D> depth = GpuTest::Make_Texture(Gpu(), 4, 2, DXGI_FORMAT_D24_UNORM_S8_UINT, D3D11_USAGE_DEFAULT,
                                                       D3D11_BIND_DEPTH_STENCIL, 1, &initial);
    ASSERT_TRUE(depth);
    const uint32_t update[2] = {0xFF00ABCDu, 0xFF00DCBAu};
    // Columns 1 and 2 of row 1. The same two words go into texels, which from here on holds the
    // expected picture.
    const GPU_BOX box = {1, 1, 0, 3, 2, 1};
    Gpu().UpdateSubresource(depth.Get(), 0, &box, update, sizeof(update), 0);
    texels[1][1] = update[0];
    texels[1][2] = update[1];

    const std::vector<uint8_t> read = GpuTest::Read_Texture(Gpu(), depth.Get(), 0, 16);
    ASSERT_EQ(read.size(), 32u);
    for (uint32_t i = 0; i < 8; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, &read[i * 4], 4);
        // The stencil byte is masked off, since this read-back carries depth alone.
        EXPECT_EQ(word & 0xFFFFFFu, texels[i / 4][i % 4] & 0xFFFFFFu) << "texel " << i;
    }

    // The context's copies read the depth aspect only: the stencil aspect is read back here directly.
    GpuRef<GpuBuffer> stencil = Make_Buffer(8, D3D11_USAGE_STAGING);
    auto& image = *static_cast<vkdev::Texture*>(static_cast<vkdev::ResourceBase*>(depth->Get_Native()));
    EXPECT_EQ(image.Format().format, static_cast<uint32_t>(Gpu().Depth_Format())); // the device's depth record
    const vkdev::AllocationRecord& target =
        static_cast<vkdev::Buffer*>(static_cast<vkdev::ResourceBase*>(stencil->Get_Native()))->Current();
    // Vulkan allows no image copies inside a rendering, so this call comes before the first
    // command the test records itself.
    Gpu().Begin_Main_Transfer();
    Gpu().Transition_Texture(image, Gpu().Main_Commands(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkBufferImageCopy region = {};
    // The record's memory may start inside a larger Vulkan buffer, so the copy needs its offset.
    // The record's pointer is read below without adding the offset.
    region.bufferOffset = target.offset;
    // A copy between image and buffer takes one aspect at a time. The row length is left at 0,
    // which packs the rows tightly at 4 bytes each.
    region.imageSubresource = {VK_IMAGE_ASPECT_STENCIL_BIT, 0, 0, 1};
    region.imageExtent = {4, 2, 1};
    vkCmdCopyImageToBuffer(Gpu().Main_Commands(), image.Image(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, target.buffer, 1,
                           &region);
    // The image goes back to its resting layout, so that the device's later commands find it where
    // they expect it.
    Gpu().Transition_Texture(image, Gpu().Main_Commands(), image.Resting_Layout());
    // The bytes may be read through the pointer only after the recorded copy has been submitted
    // and has finished.
    ASSERT_TRUE(Gpu().Flush_And_Wait());
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(target.pointer[i], texels[i / 4][i % 4] >> 24) << "stencil " << i;
}

TEST_F(VulkanGpu, CopiesBetweenFormatsAndResolve)
{
    const std::array<uint8_t, 8> block = BcBlocks::Bc1_Rows();
    const GPU_SUBRESOURCE_DATA initial = {block.data(), 8, 0};
    GpuRef<GpuTexture2D> bc1 = GpuTest::Make_Texture(Gpu(), 4, 4, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT,
                                                     D3D11_BIND_SHADER_RESOURCE, 1, &initial);
    // A single repeated value unlike the block data, so any byte that crossed over between the two
    // textures would show.
    std::vector<uint8_t> marker(4 * 4 * 4, 0x5C);
    const GPU_SUBRESOURCE_DATA rgbaData = {marker.data(), 16, 0};
    GpuRef<GpuTexture2D> rgba = GpuTest::Make_Texture(Gpu(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                      D3D11_BIND_SHADER_RESOURCE, 1, &rgbaData);
    ASSERT_TRUE(bc1 && rgba);
    // The formats do not match in size, 8 bytes for a BC1 block against 4 for an RGBA texel, so
    // both copies must do nothing and each texture keeps its bytes.
    Gpu().CopyResource(rgba.Get(), bc1.Get());
    Gpu().CopySubresourceRegion(bc1.Get(), 0, 0, 0, 0, rgba.Get(), 0, nullptr);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), rgba.Get(), 0, 16), marker);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), bc1.Get(), 0, 8), std::vector<uint8_t>(block.begin(), block.end()));

    // A single-sampled source is resolved by copying.
    GpuRef<GpuTexture2D> target =
        GpuTest::Make_Texture(Gpu(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET);
    Gpu().ResolveSubresource(target.Get(), 0, rgba.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), target.Get(), 0, 16), marker);

    // A 4-sample target cleared and resolved.
    GpuRef<GpuTexture2D> multi = GpuTest::Make_Texture(Gpu(), 16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                       D3D11_BIND_RENDER_TARGET, 4);
    GpuRef<GpuTexture2D> resolved = GpuTest::Make_Texture(Gpu(), 16, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                          D3D11_BIND_SHADER_RESOURCE);
    ASSERT_TRUE(multi && resolved);
    GpuRef<GpuRenderTargetView> view;
    ASSERT_EQ(Gpu().CreateRenderTargetView(multi.Get(), nullptr, view.Put()), S_OK);
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    Gpu().ClearRenderTargetView(view.Get(), colour);
    // All four samples of a texel hold the cleared colour, so averaging them gives that colour
    // back; 0.5 may round to 127 or 128, hence the tolerance of 1.
    Gpu().ResolveSubresource(resolved.Get(), 0, multi.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    // R, G, B, A bytes compared as the harness's four-channel pictures.
    EXPECT_TRUE(GpuTest::Pixels_Near(GpuTest::Read_Texture(Gpu(), resolved.Get(), 0, 64),
                                     GpuTest::Solid(16, 8, 255, 128, 0, 255), 16, 8, 1, "resolve"));
}

TEST_F(VulkanGpu, ClearsOfViewsAndRectangles)
{
    GpuRef<GpuTexture2D> texture = GpuTest::Make_Texture(Gpu(), 8, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                         D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    GpuRef<GpuRenderTargetView> view;
    ASSERT_EQ(Gpu().CreateRenderTargetView(texture.Get(), nullptr, view.Put()), S_OK);
    const float black[4] = {0, 0, 0, 0};
    const float white[4] = {1, 1, 1, 1};
    Gpu().ClearRenderTargetView(view.Get(), black);               // not bound: a rendering of its own
    // Right and bottom are exclusive. The first rectangle shrinks to the 2 × 2 texels at the
    // origin, the second to (6, 3) and (7, 3).
    const GPU_RECT rects[2] = {{-5, -5, 2, 2}, {6, 3, 100, 100}}; // clipped to the view
    Gpu().ClearView(view.Get(), white, rects, 2);
    std::vector<uint8_t> expected(8 * 4 * 4, 0);
    // Whitens one texel of the expected picture; (6, 3) starts at byte (3 × 8 + 6) × 4 = 120.
    auto set = [&](int x, int y) { std::memset(&expected[(y * 8 + x) * 4], 0xFF, 4); };
    set(0, 0), set(1, 0), set(0, 1), set(1, 1), set(6, 3), set(7, 3);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 0, 32), expected);

    // Bound as the render target the clear uses the bound rendering.
    GpuRenderTargetView* targets[1] = {view.Get()};
    Gpu().OMSetRenderTargets(1, targets, nullptr);
    Gpu().ClearRenderTargetView(view.Get(), white);
    Gpu().OMSetRenderTargets(0, nullptr, nullptr);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 0, 32), std::vector<uint8_t>(8 * 4 * 4, 0xFF));

    // ClearView on a depth view does nothing.
    GpuRef<GpuTexture2D> depth =
        GpuTest::Make_Texture(Gpu(), 8, 4, DXGI_FORMAT_D32_FLOAT, D3D11_USAGE_DEFAULT, D3D11_BIND_DEPTH_STENCIL);
    GpuRef<GpuDepthStencilView> depthView;
    ASSERT_EQ(Gpu().CreateDepthStencilView(depth.Get(), nullptr, depthView.Put()), S_OK);
    Gpu().ClearDepthStencilView(depthView.Get(), 1, 0.5f, 0);
    // If this clear took effect, the depth would no longer be 0.5. That value is exact in a float,
    // so it can be compared without a tolerance.
    Gpu().ClearView(depthView.Get(), white, nullptr, 0);
    const std::vector<uint8_t> depths = GpuTest::Read_Texture(Gpu(), depth.Get(), 0, 32);
    // Checked first because the loop below would pass without comparing anything if the read-back
    // came back empty.
    ASSERT_EQ(depths.size(), 128u);
    for (size_t i = 0; i < depths.size(); i += 4) {
        float value = 0;
        std::memcpy(&value, &depths[i], 4);
        EXPECT_EQ(value, 0.5f) << i / 4;
    }
}

TEST_F(VulkanGpu, RenderTargetBindingEmptiesShaderResourceSlots)
{
    GpuRef<GpuTexture2D> texture = GpuTest::Make_Texture(Gpu(), 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                         D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    GpuRef<GpuShaderResourceView> resource;
    GpuRef<GpuRenderTargetView> target;
    ASSERT_EQ(Gpu().CreateShaderResourceView(texture.Get(), nullptr, resource.Put()), S_OK);
    ASSERT_EQ(Gpu().CreateRenderTargetView(texture.Get(), nullptr, target.Put()), S_OK);

    GpuShaderResourceView* views[1] = {resource.Get()};
    Gpu().PSSetShaderResources(3, 1, views);
    Gpu().VSSetShaderResources(0, 1, views);
    // The test's own reference plus one for each of the two slots, so the count tells how many
    // slots hold the view.
    EXPECT_EQ(References(resource.Get()), 3u);
    GpuRenderTargetView* targets[1] = {target.Get()};
    // Direct3D 11 does not let a texture be read and rendered to at once. Binding the target wins
    // and empties the slots in both stages.
    Gpu().OMSetRenderTargets(1, targets, nullptr);
    EXPECT_EQ(References(resource.Get()), 1u) << "both stages dropped the view";
    // In the other order the target wins as well: the slot stays empty and the call reports
    // nothing, so only the count shows it.
    Gpu().PSSetShaderResources(3, 1, views);
    EXPECT_EQ(References(resource.Get()), 1u) << "a bound render target cannot be read";
    Gpu().OMSetRenderTargets(0, nullptr, nullptr);
    Gpu().PSSetShaderResources(3, 1, views);
    EXPECT_EQ(References(resource.Get()), 2u);
    // ClearState lets go of the remaining slot. The target view was already let go when the render
    // targets were unbound.
    Gpu().ClearState();
    EXPECT_EQ(References(resource.Get()), 1u);
    EXPECT_EQ(References(target.Get()), 1u);
}

// Decoding through the GPU: a blit from the compressed image into an RGBA image. This is the oracle
// the texture converter's decoders are later compared with.
TEST_F(VulkanGpu, CompressedBlocksDecodeToTheirColours)
{
    // The block is a vector because the sizes differ: BC1 has 8 bytes per block, BC3 and BC7 have
    // 16. The tolerance is the largest difference allowed per channel.
    struct Case {
        const char* name;
        uint32_t format;
        std::vector<uint8_t> block;
        BcBlocks::Texels colours;
        int tolerance;
    };
    const auto bc1 = BcBlocks::Bc1_Rows();
    const auto bc3 = BcBlocks::Bc3_Green_Half_Alpha();
    const auto bc7 = BcBlocks::Bc7_Mode6_Solid();
    const Case cases[] = {
        {"bc1", DXGI_FORMAT_BC1_UNORM, {bc1.begin(), bc1.end()}, BcBlocks::Bc1_Rows_Colours(), 2},
        {"bc3", DXGI_FORMAT_BC3_UNORM, {bc3.begin(), bc3.end()}, BcBlocks::Bc3_Green_Half_Alpha_Colours(), 1},
        {"bc7", DXGI_FORMAT_BC7_UNORM, {bc7.begin(), bc7.end()}, BcBlocks::Bc7_Mode6_Solid_Colours(), 0},
    };
    for (const Case& c : cases) {
        VkFormatProperties features = {};
        vkGetPhysicalDeviceFormatProperties(
            Gpu().Get_Physical_Device(), static_cast<VkFormat>(vkdev::Vulkan_Format_Info(c.format)->format), &features);
        // The skip leaves the whole test, so the formats after this one are not tried either.
        if ((features.optimalTilingFeatures & VK_FORMAT_FEATURE_BLIT_SRC_BIT) == 0) {
            GTEST_SKIP() << c.name << " cannot be a blit source on this device";
        }
        // The 4 × 4 texture is a single block, so the row pitch equals the block size.
        const GPU_SUBRESOURCE_DATA initial = {c.block.data(), static_cast<uint32_t>(c.block.size()), 0};
        GpuRef<GpuTexture2D> compressed =
            GpuTest::Make_Texture(Gpu(), 4, 4, c.format, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 1, &initial);
        GpuRef<GpuTexture2D> decoded = GpuTest::Make_Texture(Gpu(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                             D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
        ASSERT_TRUE(compressed && decoded) << c.name;
        auto* from = static_cast<vkdev::Texture*>(static_cast<vkdev::ResourceBase*>(compressed->Get_Native()));
        auto* to = static_cast<vkdev::Texture*>(static_cast<vkdev::ResourceBase*>(decoded->Get_Native()));
        // As with the stencil copy, no rendering may be open while the test records its own
        // commands.
        Gpu().Begin_Main_Transfer();
        VkCommandBuffer commands = Gpu().Main_Commands();
        Gpu().Transition_Texture(*from, commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        Gpu().Transition_Texture(*to, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkImageBlit region = {};
        region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        // The first corner stays at zero, so the region is the full image. Source and destination
        // have the same size, and the nearest filter passes each texel on unmixed.
        region.srcOffsets[1] = {4, 4, 1};
        region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.dstOffsets[1] = {4, 4, 1};
        vkCmdBlitImage(commands, from->Image(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, to->Image(),
                       VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region, VK_FILTER_NEAREST);
        Gpu().Transition_Texture(*from, commands, from->Resting_Layout());
        Gpu().Transition_Texture(*to, commands, to->Resting_Layout());
        // The blit is recorded past the device's own copy calls, so the test itself has to note
        // that the current frame uses both images.
        from->lastUseSerial = to->lastUseSerial = Gpu().Current_Serial();

        std::vector<uint8_t> expected;
        for (const auto& texel : c.colours)
            expected.insert(expected.end(), texel.begin(), texel.end());
        EXPECT_TRUE(GpuTest::Pixels_Near(GpuTest::Read_Texture(Gpu(), decoded.Get(), 0, 16), expected, 4, 4,
                                         c.tolerance, c.name));
    }
}

TEST_F(VulkanGpu, StagingTextureRoundTripAndDynamicUpload)
{
    // 16 × 4 texels of 4 bytes make 256 bytes, so each byte value occurs exactly once.
    std::vector<uint8_t> pixels(16 * 4 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i);
    GpuRef<GpuTexture2D> dynamic = GpuTest::Make_Texture(Gpu(), 16, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DYNAMIC,
                                                         D3D11_BIND_SHADER_RESOURCE);
    ASSERT_TRUE(dynamic);
    // The second round uploads the inverted bytes, so a map or upload that left the first round's
    // contents in place would be noticed.
    for (int round = 0; round < 2; ++round) {
        GPU_MAPPED_SUBRESOURCE mapped = {};
        ASSERT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
        // The single memcpy below relies on this: at 16 × 4 = 64 bytes the rows have no padding
        // between them.
        EXPECT_EQ(mapped.RowPitch, 64u);
        std::memcpy(mapped.pData, pixels.data(), pixels.size());
        Gpu().Unmap(dynamic.Get(), 0);
        EXPECT_EQ(GpuTest::Read_Texture(Gpu(), dynamic.Get(), 0, 64), pixels) << "round " << round;
        for (uint8_t& byte : pixels)
            byte = static_cast<uint8_t>(255 - byte);
    }
    GPU_MAPPED_SUBRESOURCE mapped = {};
    // A plain write map is refused on a dynamic texture, although write-discard worked on the same
    // one above.
    EXPECT_EQ(Gpu().Map(dynamic.Get(), 0, D3D11_MAP_WRITE, 0, &mapped), E_INVALIDARG);
    EXPECT_EQ(Gpu().Map(dynamic.Get(), 1, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_INVALIDARG);
}

} // namespace

namespace {

// A texture that outlives its device: its Vulkan image goes at teardown before the device does (the
// validation layer reports nothing), the device object itself stays until the texture's last
// reference goes, and the device answers as "no device".
TEST(VulkanGpuLifetime, ObjectsMayOutliveTheirDevice)
{
    auto second = std::make_unique<GpuTest::Device>(32, 32);
    ASSERT_TRUE(second->Ready()) << second->Failure();
    // This reference outlives second only because the texture keeps the device object alive, and
    // it must not be used once the texture is gone.
    vkdev::Gpu& gpu = second->Gpu();
    GpuRef<GpuTexture2D> texture =
        GpuTest::Make_Texture(gpu, 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
    ASSERT_TRUE(texture);
    const uint32_t held = gpu.Get_Live_Object_Count();
    // Only a lower bound, as the device may count objects of its own here. After the teardown the
    // count has to be exactly 1.
    EXPECT_GE(held, 1u);
    gpu.Teardown();
    EXPECT_EQ(gpu.Present(1), E_FAIL);
    EXPECT_EQ(gpu.Resize(16, 16), E_FAIL);
    EXPECT_EQ(gpu.Get_Live_Object_Count(), 1u) << "only the caller's texture still holds the device object";
    second.reset();  // abandons the device object; the texture keeps it alive
    texture.Reset(); // the last hold: the device object is freed here
}

// When the frame that reads the only other version does not finish within the fence time-out, the
// write-discard map fails and hands out no memory the GPU may still read. A host event holds the frame
// until after the map; from the time-out on the device counts as lost, so it has a device of its own.
TEST(VulkanGpuDiscard, WithoutMemoryFailsWhenNoVersionRetiresInTime)
{
    GpuTest::Device owner(32, 32);
    ASSERT_TRUE(owner.Ready()) << owner.Failure();
    vkdev::Gpu& gpu = owner.Gpu();
    GPU_BUFFER_DESC desc = {64, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, 0, 0, 0};
    GpuRef<GpuBuffer> dynamic, sink;
    ASSERT_EQ(gpu.CreateBuffer(&desc, nullptr, dynamic.Put()), S_OK);
    desc.Usage = D3D11_USAGE_DEFAULT;
    ASSERT_EQ(gpu.CreateBuffer(&desc, nullptr, sink.Put()), S_OK);
    GPU_MAPPED_SUBRESOURCE mapped = {};
    ASSERT_EQ(gpu.Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), S_OK);
    // The copy ties the buffer's only version to the frame being recorded, so the next discard
    // cannot keep it.
    gpu.CopyResource(sink.Get(), dynamic.Get());

    VkEventCreateInfo eventInfo = {};
    eventInfo.sType = VK_STRUCTURE_TYPE_EVENT_CREATE_INFO;
    VkEvent hold = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateEvent(gpu.Device(), &eventInfo, nullptr, &hold), VK_SUCCESS);
    // Recorded into the same frame as the copy. That frame cannot finish until the host sets the
    // event, however fast the GPU is.
    vkCmdWaitEvents(gpu.Main_Commands(), 1, &hold, VK_PIPELINE_STAGE_HOST_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                    nullptr, 0, nullptr, 0, nullptr);

    Vma_Refuse_Allocations_For_Test(gpu.Get_Allocator(), true);
    // The wait gives up after two slices instead of the device's two minutes.
    gpu.Set_Fence_Timeout_For_Test(2'000'000'000ull);
    // Clears the pointer left by the first map; otherwise the null check below would see the old
    // address.
    mapped = {};
    // The map first asks for new memory and is refused once, then waits for the version in flight.
    // That wait runs out, so the map fails and the device counts as lost.
    EXPECT_EQ(gpu.Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped), E_OUTOFMEMORY);
    EXPECT_EQ(Vma_Refuse_Allocations_For_Test(gpu.Get_Allocator(), false), 1u) << "a new version was asked for";
    EXPECT_TRUE(gpu.Is_Device_Lost()) << "the wait for the in-flight version timed out";
    EXPECT_EQ(mapped.pData, nullptr) << "no version was handed out";

    // The event must be set before the idle wait, which could not end otherwise, and destroyed
    // only after it, when the GPU no longer uses it. The checks above are EXPECTs, so a failed one
    // still gets here and frees the frame.
    EXPECT_EQ(vkSetEvent(gpu.Device(), hold), VK_SUCCESS);
    EXPECT_EQ(vkDeviceWaitIdle(gpu.Device()), VK_SUCCESS);
    vkDestroyEvent(gpu.Device(), hold, nullptr);
}

} // namespace
