// Image layouts and ordering on the Vulkan device object, checked by the validation layer (core and
// synchronization) that the harness runs every GPU test under, and by the pixels read back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tests/Support/GpuTestHarness.h"

namespace {

class VulkanGpuLayout : public ::testing::Test {
protected:
    static void SetUpTestSuite() { device = new GpuTest::Device(32, 32); }
    static void TearDownTestSuite()
    {
        delete device;
        device = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(device->Ready()) << device->Failure(); }
    static vkdev::Gpu& Gpu() { return device->Gpu(); }

    static GpuTest::Device* device;
};

GpuTest::Device* VulkanGpuLayout::device = nullptr;

std::vector<uint8_t> Filled(size_t bytes, uint8_t first)
{
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(first + i);
    return data;
}

// A clear of one bound target moves every bound target to the attachment layout in the frame's main
// commands; an update of another bound target later in that frame must follow those commands, not
// run ahead of them with a layout the image does not have yet.
TEST_F(VulkanGpuLayout, UpdateOfABoundTargetAfterAClearOfAnotherFollowsIt)
{
    const uint32_t flags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    GpuRef<GpuTexture2D> cleared =
        GpuTest::Make_Texture(Gpu(), 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, flags);
    GpuRef<GpuTexture2D> updated =
        GpuTest::Make_Texture(Gpu(), 8, 8, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, flags);
    ASSERT_TRUE(cleared && updated);
    GpuRef<GpuRenderTargetView> views[2];
    ASSERT_EQ(Gpu().CreateRenderTargetView(cleared.Get(), nullptr, views[0].Put()), S_OK);
    ASSERT_EQ(Gpu().CreateRenderTargetView(updated.Get(), nullptr, views[1].Put()), S_OK);
    GpuRenderTargetView* bound[2] = {views[0].Get(), views[1].Get()};
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        Gpu().OMSetRenderTargets(2, bound, nullptr);
        const float colour[4] = {1, 0, frame == 0 ? 1.0f : 0.0f, 1};
        Gpu().ClearRenderTargetView(views[0].Get(), colour);
        const std::vector<uint8_t> texels = Filled(8 * 8 * 4, static_cast<uint8_t>(frame * 50));
        Gpu().UpdateSubresource(updated.Get(), 0, nullptr, texels.data(), 32, 0);
        EXPECT_EQ(Gpu().Present(1), S_OK);
        Gpu().OMSetRenderTargets(0, nullptr, nullptr);
        EXPECT_EQ(GpuTest::Read_Texture(Gpu(), updated.Get(), 0, 32), texels);
        EXPECT_EQ(GpuTest::Read_Texture(Gpu(), cleared.Get(), 0, 32),
                  GpuTest::Solid(8, 8, 255, 0, frame == 0 ? 255 : 0, 255));
    }
}

// Copies between two subresources of one texture (another layer, another mip, and apart within one
// subresource) are legal and leave the image valid for both sides; overlapping regions of one
// subresource are refused.
TEST_F(VulkanGpuLayout, CopiesWithinOneTexture)
{
    GPU_TEXTURE2D_DESC desc = {};
    desc.Width = 4;
    desc.Height = 4;
    desc.MipLevels = 2;
    desc.ArraySize = 2;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    const std::vector<uint8_t> layer0 = Filled(4 * 4 * 4, 1);
    const std::vector<uint8_t> zeros(4 * 4 * 4, 0);
    const std::vector<uint8_t> small(2 * 2 * 4, 0);
    // Subresource index = layer × mips + mip.
    const GPU_SUBRESOURCE_DATA initial[4] = {
        {layer0.data(), 16, 0}, {small.data(), 8, 0}, {zeros.data(), 16, 0}, {small.data(), 8, 0}};
    GpuRef<GpuTexture2D> texture;
    ASSERT_EQ(Gpu().CreateTexture2D(&desc, initial, texture.Put()), S_OK);

    Gpu().CopySubresourceRegion(texture.Get(), 2, 0, 0, 0, texture.Get(), 0, nullptr); // layer 0 → layer 1
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 2, 16), layer0);

    const GPU_BOX corner = {0, 0, 0, 2, 2, 1};
    Gpu().CopySubresourceRegion(texture.Get(), 1, 0, 0, 0, texture.Get(), 0, &corner); // into mip 1 of layer 0
    std::vector<uint8_t> expected(2 * 2 * 4);
    for (uint32_t row = 0; row < 2; ++row)
        std::memcpy(&expected[row * 8], &layer0[row * 16], 8);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 1, 8), expected);

    // Within subresource 0: the top-left 2 × 2 onto the bottom-right 2 × 2, then an overlapping copy.
    Gpu().CopySubresourceRegion(texture.Get(), 0, 2, 2, 0, texture.Get(), 0, &corner);
    std::vector<uint8_t> apart = layer0;
    for (uint32_t row = 0; row < 2; ++row)
        std::memcpy(&apart[(row + 2) * 16 + 8], &layer0[row * 16], 8);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 0, 16), apart);
    Gpu().CopySubresourceRegion(texture.Get(), 0, 1, 1, 0, texture.Get(), 0, &corner);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), texture.Get(), 0, 16), apart) << "an overlapping copy is refused";
}

} // namespace

namespace {

// Texels of 12 bytes: every upload starts at a multiple of the texel size (the validation layer checks
// each copy's offset), and the texels arrive.
TEST_F(VulkanGpuLayout, TwelveByteTexelsUploadAtTexelMultiples)
{
    for (int i = 0; i < 3; ++i) {
        const float texel[3] = {1.0f + i, 2.0f, 3.0f};
        const GPU_SUBRESOURCE_DATA initial = {texel, sizeof(texel), 0};
        GpuRef<GpuTexture2D> texture = GpuTest::Make_Texture(
            Gpu(), 1, 1, DXGI_FORMAT_R32G32B32_FLOAT, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 1, &initial);
        ASSERT_TRUE(texture) << vkdev::Vulkan_Last_Error();
        const std::vector<uint8_t> bytes = GpuTest::Read_Texture(Gpu(), texture.Get(), 0, 12);
        ASSERT_EQ(bytes.size(), 12u);
        EXPECT_EQ(std::memcmp(bytes.data(), texel, 12), 0) << i;
    }
}

} // namespace

namespace {

// Copies the two APIs disagree on: a depth texture copied into its R32_FLOAT sibling goes through a
// buffer and arrives; a resolve into a multisampled texture and compressed updates and copies off the
// 4 × 4 block grid are refused, as Direct3D 11 refuses them (the validation layer would report the
// invalid Vulkan call each of them otherwise makes).
TEST_F(VulkanGpuLayout, CopiesTheTwoApisDisagreeOn)
{
    GpuRef<GpuTexture2D> depth = GpuTest::Make_Texture(Gpu(), 4, 2, DXGI_FORMAT_R32_TYPELESS, D3D11_USAGE_DEFAULT,
                                                       D3D11_BIND_DEPTH_STENCIL | D3D11_BIND_SHADER_RESOURCE);
    ASSERT_TRUE(depth);
    GPU_DEPTH_STENCIL_VIEW_DESC depthViewDesc = {};
    depthViewDesc.Format = DXGI_FORMAT_D32_FLOAT;
    depthViewDesc.ViewDimension = 3;
    GpuRef<GpuDepthStencilView> depthView;
    ASSERT_EQ(Gpu().CreateDepthStencilView(depth.Get(), &depthViewDesc, depthView.Put()), S_OK);
    Gpu().ClearDepthStencilView(depthView.Get(), 1, 0.375f, 0);
    GpuRef<GpuTexture2D> colour =
        GpuTest::Make_Texture(Gpu(), 4, 2, DXGI_FORMAT_R32_FLOAT, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
    ASSERT_TRUE(colour);
    Gpu().CopyResource(colour.Get(), depth.Get());
    const std::vector<uint8_t> depths = GpuTest::Read_Texture(Gpu(), colour.Get(), 0, 16);
    ASSERT_EQ(depths.size(), 32u);
    for (size_t i = 0; i < depths.size(); i += 4) {
        float value = 0;
        std::memcpy(&value, &depths[i], 4);
        EXPECT_EQ(value, 0.375f) << i / 4;
    }

    // Resolve into a multisampled texture: nothing happens.
    const uint32_t target = D3D11_BIND_RENDER_TARGET;
    GpuRef<GpuTexture2D> samples =
        GpuTest::Make_Texture(Gpu(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, target, 4);
    GpuRef<GpuTexture2D> moreSamples =
        GpuTest::Make_Texture(Gpu(), 4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, target, 4);
    ASSERT_TRUE(samples && moreSamples);
    Gpu().ResolveSubresource(moreSamples.Get(), 0, samples.Get(), 0, DXGI_FORMAT_R8G8B8A8_UNORM);

    // BC1 8 × 8: a box off the block grid is refused; one on it, or ending at the edge, is written.
    GpuRef<GpuTexture2D> bc1 =
        GpuTest::Make_Texture(Gpu(), 8, 8, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
    ASSERT_TRUE(bc1);
    const std::vector<uint8_t> block(8, 0x5A);
    const GPU_BOX offGrid = {2, 0, 0, 6, 4, 1};
    Gpu().UpdateSubresource(bc1.Get(), 0, &offGrid, block.data(), 8, 0);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), bc1.Get(), 0, 16), std::vector<uint8_t>(32, 0));
    const GPU_BOX onGrid = {4, 4, 0, 8, 8, 1};
    Gpu().UpdateSubresource(bc1.Get(), 0, &onGrid, block.data(), 8, 0);
    std::vector<uint8_t> expected(32, 0);
    std::memcpy(&expected[16 + 8], block.data(), 8); // block row 1, block column 1
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), bc1.Get(), 0, 16), expected);
    GpuRef<GpuTexture2D> other =
        GpuTest::Make_Texture(Gpu(), 8, 8, DXGI_FORMAT_BC1_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE);
    const GPU_BOX copyOffGrid = {4, 4, 0, 8, 8, 1};
    Gpu().CopySubresourceRegion(other.Get(), 0, 2, 0, 0, bc1.Get(), 0, &copyOffGrid);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), other.Get(), 0, 16), std::vector<uint8_t>(32, 0));
    Gpu().CopySubresourceRegion(other.Get(), 0, 4, 4, 0, bc1.Get(), 0, &copyOffGrid);
    EXPECT_EQ(GpuTest::Read_Texture(Gpu(), other.Get(), 0, 16), expected);
}

} // namespace
