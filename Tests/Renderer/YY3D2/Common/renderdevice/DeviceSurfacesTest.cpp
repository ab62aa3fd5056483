// The device layer over the render core on the CPU fake GPU: the forwarded resource calls, surface
// copies, textures made from surfaces, surfaces loaded by name, and a device reset that makes a
// new device, after which nothing of the dead device is bound.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGpu.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

using DeviceSurfaces = FakeGpuDevice;
using fake_gpu_device::loadedNames;

TEST_F(DeviceSurfaces, CallsNeedTheirArgumentsAndSomeADevice)
{
    // The pointers start as a made-up non-null address, so the later null checks prove that a
    // failed create call writes null to its output. They are never dereferenced.
    CoreSurface* surface = reinterpret_cast<CoreSurface*>(uintptr_t(1));
    CoreTexture* texture = reinterpret_cast<CoreTexture*>(uintptr_t(1));
    // The null output is refused with E_INVALIDARG although no device exists yet, so the argument
    // is checked ahead of the device. With a usable output pointer the same call reports the
    // absent device as YY3D_ERR_INVALIDCALL.
    EXPECT_EQ(RenderDevice::Create_Image_Surface(4, 4, YY3D_FMT_A8R8G8B8, nullptr), E_INVALIDARG);
    EXPECT_EQ(RenderDevice::Create_Image_Surface(4, 4, YY3D_FMT_A8R8G8B8, &surface), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(RenderDevice::Create_Render_Target(4, 4, YY3D_FMT_A8R8G8B8, &texture), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(RenderDevice::Get_Render_Target(&surface), YY3D_ERR_INVALIDCALL);
    YY3DLockedRect locked = {};
    // Calls given a null object don't depend on the device either: those that return a code answer
    // E_INVALIDARG, the level count is 0 and the texture variant is null.
    EXPECT_EQ(RenderDevice::Lock_Surface(nullptr, &locked, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(RenderDevice::Lock_Texture_Level(nullptr, 0, &locked, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(RenderDevice::Get_Level_Count(nullptr), 0u);
    EXPECT_EQ(RenderDevice::Create_Texture_Variant(nullptr, 0xFF0000), nullptr);

    // From here a device exists, and the calls that failed above for want of one must now succeed.
    Start();
    ASSERT_EQ(RenderDevice::Create_Render_Target(16, 8, YY3D_FMT_A8R8G8B8, &texture), YY3D_OK);
    YY3DSurfaceDesc desc = {};
    ASSERT_EQ(RenderDevice::Get_Level_Desc(texture, 0, &desc), YY3D_OK);
    EXPECT_EQ(desc.width, 16u);
    EXPECT_EQ(desc.usage, 1u);
    EXPECT_EQ(RenderDevice::Get_Level_Count(texture), 1u);
    RenderDevice::Release_Texture(texture);
    // Get_Render_Target hands the caller a reference of its own, hence the release at the end.
    ASSERT_EQ(RenderDevice::Get_Render_Target(&surface), YY3D_OK);
    ASSERT_NE(surface, nullptr);
    RenderDevice::Release_Surface(surface);
}

TEST_F(DeviceSurfaces, SurfaceCopiesScaleByPointSamplingWithinOneFormat)
{
    Start();
    CoreSurface* source = Pattern_Surface(4, 2);
    CoreSurface* wide = RenderDevice::Create_Image_Surface_Engine(8, 4, 2);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(wide, nullptr);
    // Null rectangles mean the whole surface. Going from 4 × 2 to 8 × 4 halves each coordinate:
    // texel (7, 3) reads source (3, 1), and (5, 2) reads (2, 1) because 2.5 is cut to 2. Nothing
    // is blended, so exact pattern values can be expected.
    ASSERT_EQ(RenderDevice::Copy_Surface(wide, nullptr, source, nullptr, 2), YY3D_OK);
    EXPECT_EQ(Texel(wide, 0, 0), Pattern(0, 0));
    EXPECT_EQ(Texel(wide, 7, 3), Pattern(3, 1));
    EXPECT_EQ(Texel(wide, 5, 2), Pattern(2, 1));

    // A rectangle into a rectangle.
    const RECT from = {1, 1, 3, 2};
    // Right and bottom are exclusive, so both rectangles are 2 × 1 texels. The copy is unscaled,
    // and destination (1, 0) reads source (1 + 1, 1 + 0) = (2, 1).
    const RECT to = {0, 0, 2, 1};
    ASSERT_EQ(RenderDevice::Copy_Surface(wide, &to, source, &from, 0), YY3D_OK);
    EXPECT_EQ(Texel(wide, 1, 0), Pattern(2, 1));

    // A rectangle past the edge is cut to the surface: 4 × 2 into 6 × 1 from x = 2.
    const RECT outside = {2, 0, 9, 1};
    EXPECT_EQ(RenderDevice::Copy_Surface(wide, &outside, source, nullptr, 0), YY3D_OK);
    // Row 1 is expected because sampling takes texel centres: the single destination row stands
    // for two source rows, and (0 + 0.5) × 2 / 1 = 1. In the same way column 7 is the sixth of
    // six, and (5 + 0.5) × 4 / 6 = 3.67 gives source column 3.
    EXPECT_EQ(Texel(wide, 2, 0), Pattern(0, 1));
    EXPECT_EQ(Texel(wide, 7, 0), Pattern(3, 1));
    EXPECT_EQ(RenderDevice::Copy_Surface(nullptr, nullptr, source, nullptr, 0), E_INVALIDARG);
    CoreSurface* other = RenderDevice::Create_Image_Surface_Engine(4, 2, 4); // R5G6B5: converted
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RenderDevice::Copy_Surface(other, nullptr, source, nullptr, 0), YY3D_OK);
    for (CoreSurface* surface : {source, wide, other})
        RenderDevice::Release_Surface(surface);
}

TEST_F(DeviceSurfaces, ATextureFromASurfaceCopiesLevelZeroAndFiltersTheChain)
{
    Start();
    CoreSurface* source = Pattern_Surface(4, 2);
    ASSERT_NE(source, nullptr);
    // A level count of 0 asks for the full chain, which for 4 × 2 is 4 × 2, 2 × 1 and 1 × 1, three
    // levels. The count of 1 further down stops at level zero.
    CoreTexture* chain = RenderDevice::Create_Texture_From_Surface(source, 0);
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(RenderDevice::Get_Level_Count(chain), 3u);
    EXPECT_EQ(Level_Texel(chain, 0, 3, 1), Pattern(3, 1));
    // Level 1 texel (1, 0): the mean of texels (2..3, 0..1).
    EXPECT_EQ(Level_Texel(chain, 1, 1, 0), 0xFF000000u | (40u << 8) | 8u);
    CoreTexture* single = RenderDevice::Create_Texture_From_Surface(source, 1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(RenderDevice::Get_Level_Count(single), 1u);
    EXPECT_EQ(RenderDevice::Convert_Texture_Format(single, 2), YY3D_OK);
    EXPECT_EQ(RenderDevice::Create_Texture_From_Surface(nullptr, 1), nullptr);
    RenderDevice::Release_Texture(chain);
    RenderDevice::Release_Texture(single);
    RenderDevice::Release_Surface(source);
}

TEST_F(DeviceSurfaces, AMissingTgaIsLookedForAsDdsThenTheMissingImageStandsIn)
{
    Start();
    // The factory is not passed to Load_Surface, yet it decides which names exist: other.TGA
    // resolves to other.dds only because that file is added here. Keep it alive for the whole
    // loop.
    Tests::MemoryFileFactoryClass files;
    // One byte of content is enough, since the cases look at the name that reaches the loader and
    // not at image data.
    files.Add("here.tga", "x");
    files.Add("other.dds", "x");
    // One requested name and the name that should reach the loader.
    struct Case {
        const char* name;
        const char* loaded; // null: the missing image comes back
    };
    // The cases cover the order of the search: the tga itself, then the same name with dds, then
    // the missing image. The extension is matched without regard to case, and a name that isn't a
    // tga goes to the loader unchanged even when no such file exists.
    const Case cases[] = {
        {"here.tga", "here.tga"},
        {"other.TGA", "other.dds"},
        {"gone.tga", nullptr},
        {"gone.png", "gone.png"}, // not a tga: the loader reports the failure
    };
    for (const Case& c : cases) {
        // The list is shared by the whole namespace, so names from the previous case would spoil
        // the size check.
        loadedNames.clear();
        CoreSurface* surface = RenderDevice::Load_Surface(c.name);
        if (c.loaded != nullptr) {
            ASSERT_EQ(loadedNames.size(), 1u) << c.name;
            EXPECT_EQ(loadedNames[0], c.loaded);
            // The loader delivers no surface here, and that null is passed on: the missing image
            // replaces only a tga that was not found, not a load that failed.
            EXPECT_EQ(surface, nullptr);
            continue;
        }
        EXPECT_TRUE(loadedNames.empty()) << c.name;
        ASSERT_NE(surface, nullptr) << c.name;
        YY3DSurfaceDesc desc = {};
        ASSERT_EQ(RenderDevice::Get_Surface_Desc(surface, &desc), YY3D_OK);
        EXPECT_EQ(desc.width, 128u);
        // The last texel of the last row is read to show that the image is filled right to its
        // corner.
        EXPECT_EQ(Texel(surface, 127, 127), RenderDevice::MISSING_TEXTURE_TEXEL);
        RenderDevice::Release_Surface(surface);
    }
}

TEST_F(DeviceSurfaces, AfterAResetWithANewDeviceEveryTextureBoundIsOfTheNewDevice)
{
    Start();
    TextureClass* target = RenderDevice::Create_Render_Target_Texture(32, 32, 2);
    ASSERT_NE(target, nullptr);
    // The generation number tells one device from the next, and a core texture carries the number
    // of the device it was made on. Comparing the numbers exposes a texture left over from the
    // dead device.
    const uint32_t generation = FakeGpu::The_Output().Current()->Generation();
    ASSERT_EQ(target->Peek_Device_Texture()->deviceGeneration, generation);

    // The lost device is reset at the next frame, which is skipped.
    const uint32_t newGeneration = Lose_And_Reset_Device();
    ASSERT_NE(newGeneration, 0u);

    // Bind both through the device layer and look at what the render core was given.
    target->Apply(0);
    CoreTexture* missing = RenderDevice::Get_Missing_Texture();
    RenderDevice::Set_Texture(1, missing);
    // The core texture is fetched again instead of being kept from before the reset: the
    // TextureClass object survives, but the core texture behind it belongs to the new device.
    ASSERT_NE(target->Peek_Device_Texture(), nullptr);
    EXPECT_EQ(target->Peek_Device_Texture()->deviceGeneration, newGeneration);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->deviceGeneration, newGeneration);
    // Both stages are unbound before the references are dropped, so neither stage is left with a
    // texture this test has let go.
    RenderDevice::Set_Texture(0, nullptr);
    RenderDevice::Set_Texture(1, nullptr);
    RenderDevice::Release_Texture(missing);
    target->Release_Ref();
    const float black[3] = {0.0f, 0.0f, 0.0f};
    // The frame after the skipped one must begin normally, which shows that the reset is finished
    // and not tried again.
    EXPECT_EQ(YY3D::Begin_Render(false, false, black), 0);
    YY3D::End_Render(false);
}

} // namespace
