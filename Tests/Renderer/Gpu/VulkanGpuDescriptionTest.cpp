// Texture and view descriptions the device cannot honour are refused with E_INVALIDARG and the reason
// in the back end's last-error text, before anything reaches Vulkan (the validation layer would
// report any invalid call that slipped through).
#include <gtest/gtest.h>

#include <string>

#include "Tests/Support/GpuTestHarness.h"

namespace {

// Hands the device descriptions it has to refuse and checks both the E_INVALIDARG result and the
// exact last-error text. Desc fills a texture description from a few arguments. The test runs a
// table of bad textures through CreateTexture2D, then a table of shader resource views, some of
// them legal, over one typeless and one typed texture, and ends with one render target view. The
// last-error text is shared by all these calls, so it is emptied ahead of each table row;
// otherwise a text left by an earlier row could pass for the answer to the current one.
GPU_TEXTURE2D_DESC Desc(uint32_t width, uint32_t height, uint32_t format, uint32_t mips = 1, uint32_t samples = 1,
                        uint32_t usage = D3D11_USAGE_DEFAULT,
                        uint32_t bind = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET, uint32_t arraySize = 1)
{
    GPU_TEXTURE2D_DESC desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = mips;
    desc.ArraySize = arraySize;
    desc.Format = format;
    desc.SampleDesc.Count = samples;
    desc.Usage = usage;
    desc.BindFlags = bind;
    // Direct3D 11 wants a CPU access flag on staging textures, so the staging rows get one and are
    // not wrong in a second way.
    desc.CPUAccessFlags = usage == D3D11_USAGE_STAGING ? uint32_t(D3D11_CPU_ACCESS_READ) : 0u;
    return desc;
}

TEST(VulkanGpuDescriptions, TexturesAndViewsTheDeviceCannotMakeAreRefusedWithTheReason)
{
    GpuTest::Device device(16, 16);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    vkdev::Gpu& gpu = device.Gpu();
    // The query has to overwrite the 9. An unsupported sample count is reported as S_OK with 0
    // levels, and the "8 samples" row below depends on that answer.
    uint32_t levels = 9;
    ASSERT_EQ(gpu.CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 8, &levels), S_OK);
    ASSERT_EQ(levels, 0u) << "the CPU renderer offers 1 and 4 samples";

    const uint32_t rgba = DXGI_FORMAT_R8G8B8A8_UNORM;
    const uint32_t staging = D3D11_USAGE_STAGING;
    // Reasons are compared in full, so the derived numbers count too: 0 mips asks for the full
    // chain, which for 64x64 is 7 levels (64, 32, 16, 8, 4, 2, 1), and 8x4 ends after 4 (8x4, 4x2,
    // 2x1, 1x1). The 65536x65536 row breaks the size and the slice limit at once and expects the
    // size text, so the size is judged first; the row after it breaks the slice limit alone.
    struct Case {
        const char* name;
        GPU_TEXTURE2D_DESC desc;
        const char* reason;
    } const cases[] = {
        {"8 samples", Desc(64, 64, rgba, 1, 8), "image 64x64 with 8 samples is not supported"},
        {"samples with mips", Desc(64, 64, rgba, 2, 4), "multisampled textures have one mip level, not 2"},
        {"samples with the full chain", Desc(64, 64, rgba, 0, 4), "multisampled textures have one mip level, not 7"},
        {"more mips than the size", Desc(8, 4, rgba, 5), "5 mip levels, a 8x4 texture has at most 4"},
        {"too wide", Desc(268435456, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, 1, staging, 0),
         "texture 268435456x1 is larger than 16384 texels"},
        {"too many slices", Desc(65536, 65536, rgba, 1, 1, staging, 0, 65536),
         "texture 65536x65536 is larger than 16384 texels"},
        {"too many slices alone", Desc(4, 4, rgba, 1, 1, staging, 0, 65536), "array size 65536 is above 2048"},
        {"staging bound", Desc(4, 4, rgba, 1, 1, staging, D3D11_BIND_SHADER_RESOURCE),
         "staging textures cannot be bound (bind flags 0x8)"},
        {"immutable without data", Desc(4, 4, rgba, 1, 1, D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE),
         "immutable textures need initial data"},
        {"dynamic target", Desc(4, 4, rgba, 1, 1, D3D11_USAGE_DYNAMIC, D3D11_BIND_RENDER_TARGET),
         "dynamic textures cannot be render or depth targets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vkdev::Set_Vulkan_Last_Error("");
        // A new reference starts out empty, so finding it empty after the call shows that the
        // refused create handed out nothing.
        GpuRef<GpuTexture2D> texture;
        EXPECT_EQ(gpu.CreateTexture2D(&c.desc, nullptr, texture.Put()), E_INVALIDARG);
        EXPECT_FALSE(texture);
        EXPECT_STREQ(vkdev::Vulkan_Last_Error(), c.reason);
    }

    // Views: a 16 × 16 texture with 3 mips, typeless and typed.
    GPU_TEXTURE2D_DESC typelessDesc = Desc(16, 16, DXGI_FORMAT_R8G8B8A8_TYPELESS, 3);
    // Both textures must outlive the view table, which borrows their plain pointers.
    GpuRef<GpuTexture2D> typeless, typed;
    ASSERT_EQ(gpu.CreateTexture2D(&typelessDesc, nullptr, typeless.Put()), S_OK);
    GPU_TEXTURE2D_DESC typedDesc = Desc(16, 16, rgba, 3);
    ASSERT_EQ(gpu.CreateTexture2D(&typedDesc, nullptr, typed.Put()), S_OK);
    auto srv = [](uint32_t format, uint32_t dimension, uint32_t first, uint32_t count, uint32_t slice = 0,
                  uint32_t slices = 1) {
        GPU_SHADER_RESOURCE_VIEW_DESC desc = {};
        desc.Format = format;
        desc.ViewDimension = dimension;
        // Dimension 5 fills the array member and ignores nothing; other values fill the plain 2D
        // member and drop the slice arguments.
        if (dimension == 5)
            desc.Texture2DArray = {first, count, slice, slices};
        else
            desc.Texture2D = {first, count};
        return desc;
    };
    // With 3 mips the last index is 2: starting at 1, a count of 0xFFFFFFFF takes mips 1 and 2,
    // while a count of 3 would reach mip 3 and is refused. The slice row asks for index 1 of a
    // texture whose only slice is 0.
    struct ViewCase {
        const char* name;
        GpuTexture2D* texture;
        GPU_SHADER_RESOURCE_VIEW_DESC desc;
        const char* reason; // null: accepted
    } const views[] = {
        {"typeless as its family", typeless.Get(), srv(DXGI_FORMAT_R8G8B8A8_UINT, 4, 0, 3), nullptr},
        {"typeless as another family", typeless.Get(), srv(DXGI_FORMAT_R32_FLOAT, 4, 0, 3),
         "view format 41 is not in the family of texture format 27"},
        {"typed as another format", typed.Get(), srv(DXGI_FORMAT_R8G8B8A8_UINT, 4, 0, 3),
         "view format 30 of a texture of format 28, which is not typeless"},
        {"all remaining mips", typed.Get(), srv(rgba, 4, 1, 0xFFFFFFFFu), nullptr},
        {"mips beyond the last", typed.Get(), srv(rgba, 4, 1, 3), "view of mips 1 to 3, the texture has 3"},
        {"first mip beyond the last", typed.Get(), srv(rgba, 4, 3, 0xFFFFFFFFu),
         "view starts at mip 3, the texture has 3"},
        {"slices beyond the last", typed.Get(), srv(rgba, 5, 0, 1, 1, 1),
         "view of array slices 1 to 1, the texture has 1"},
    };
    for (const ViewCase& c : views) {
        SCOPED_TRACE(c.name);
        vkdev::Set_Vulkan_Last_Error("");
        GpuRef<GpuShaderResourceView> view;
        // A null reason stands for success, and then the error text must still be empty as well.
        EXPECT_EQ(gpu.CreateShaderResourceView(c.texture, &c.desc, view.Put()), c.reason ? E_INVALIDARG : S_OK);
        EXPECT_STREQ(vkdev::Vulkan_Last_Error(), c.reason ? c.reason : "");
    }
    GPU_RENDER_TARGET_VIEW_DESC target = {};
    target.Format = rgba;
    target.ViewDimension = 4;
    target.Texture2D.MipSlice = 3;
    GpuRef<GpuRenderTargetView> targetView;
    EXPECT_EQ(gpu.CreateRenderTargetView(typed.Get(), &target, targetView.Put()), E_INVALIDARG);
    // The text is not emptied before this call, but the last table row left a different one, so an
    // old text cannot match here.
    EXPECT_STREQ(vkdev::Vulkan_Last_Error(), "view starts at mip 3, the texture has 3");
}

} // namespace
