// House-colour textures: the hue recolour texel by texel on both texel sizes, and the textures the
// asset manager makes (render-core variant, palette strip, palette replacement) over the render core
// on the CPU fake GPU.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/CodeMadeTexture.h"

namespace {

class HouseColorTest : public fake_gpu_device::FakeGpuDevice {
protected:
    void SetUp() override
    {
        FakeGpuDevice::SetUp();
        Start();
        manager = new Y3DAssetManager;
    }
    void TearDown() override
    {
        delete manager;
        FakeGpuDevice::TearDown();
    }

    // A 32 × 4 texture named so, whose row 0 holds the palette 0xFF000000 + i at x = i and whose
    // other texels are 0x80000000 + x + 100 y, except (0, 1) = palette entry 3.
    TextureClass* Source(const char* name)
    {
        TextureClass* texture = GpuTest::Make_Code_Texture(32, 4, true, [](uint32_t x, uint32_t y) {
            if (y == 0)
                return x < 16 ? 0xFF000000u + x : 0xFF00FF00u;
            if (x == 0 && y == 1)
                return 0xFF000003u;
            return 0x80000000u + x + 100u * y;
        });
        texture->Set_Name(name);
        return texture;
    }

    static std::vector<uint32_t> Texels(TextureClass* texture)
    {
        std::vector<uint32_t> texels;
        SurfaceClass* surface = texture->Get_Surface_Level(0);
        if (surface == nullptr)
            return texels;
        int32_t pitch = 0;
        auto* bits = static_cast<const uint8_t*>(surface->Lock(&pitch));
        if (bits != nullptr) {
            for (uint32_t y = 0; y < 4; ++y)
                for (uint32_t x = 0; x < 32; ++x) {
                    uint32_t texel = 0;
                    std::memcpy(&texel, bits + size_t(y) * size_t(pitch) + 4 * x, 4);
                    texels.push_back(texel);
                }
            surface->Unlock();
        }
        surface->Release_Ref();
        return texels;
    }

    Y3DAssetManager* manager = nullptr;
};

TEST_F(HouseColorTest, HueRecolourTakesTheColourOnlyWhereAlphaIsBelowFull)
{
    struct Case {
        uint32_t colour;
        uint32_t texel32, expected32;
        uint16_t texel16, expected16;
    };
    const Case cases[] = {
        // Pure red: opaque texels keep their colour.
        {0xFF0000, 0xFF123456u, 0xFF123456u, 0xF123, 0xF123},
        // Full blue at half alpha takes red, alpha becomes full.
        {0xFF0000, 0x800000FFu, 0xFFFF0000u, 0x800F, 0xFF00},
        // Grey keeps its value.
        {0xFF0000, 0x80808080u, 0xFF808080u, 0x8888, 0xF888},
        // Green on red at alpha 0.
        {0x00FF00, 0x00FF0000u, 0xFF00FF00u, 0x0F00, 0xF0F0},
        // A grey house colour greys the texel at its value.
        {0x808080, 0x40C04000u, 0xFFC0C0C0u, 0x4C40, 0xFCCC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texel32);
        uint32_t texels32[2] = {c.texel32, c.texel32};
        Recolor_Pixels_32(reinterpret_cast<uint8_t*>(texels32), 4, 1, 2, c.colour);
        EXPECT_EQ(texels32[0], c.expected32);
        EXPECT_EQ(texels32[1], c.expected32); // rows advance by the pitch
        uint16_t texel16 = c.texel16;
        Recolor_Pixels_16(reinterpret_cast<uint8_t*>(&texel16), 2, 1, 1, c.colour);
        EXPECT_EQ(texel16, c.expected16);
    }
}

TEST_F(HouseColorTest, HueTexturesAreRenderCoreVariantsEnteredByName)
{
    TextureClass* source = Source("tqca_x.tga");
    TextureClass* made = manager->Create_House_Color_Texture(source, 0xFFFF0000u);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Get_Texture_Name(), "#-65536#tqca_x.tga");
    ASSERT_NE(made->Device_Texture(), nullptr);
    EXPECT_EQ(made->Device_Texture()->houseColour, 0xFF0000u);
    TextureClass* entered = manager->Get_Texture("#-65536#TQCA_X.TGA", 0, 0, true, true);
    EXPECT_EQ(entered, made);
    if (entered != nullptr)
        entered->Release_Ref();
    made->Release_Ref();
    source->Release_Ref();
}

TEST_F(HouseColorTest, PaletteStripAndPaletteReplacement)
{
    // Strip intensities of entries 0, 3 and 15: 255, 211, 35, times the colour's red 255.
    TextureClass* strip = Source("TQCD_x.tga");
    TextureClass* stripped = manager->Create_House_Color_Texture(strip, 0xFF0000);
    ASSERT_NE(stripped, nullptr);
    const std::vector<uint32_t> before = Texels(strip);
    const std::vector<uint32_t> after = Texels(stripped);
    ASSERT_EQ(after.size(), 128u);
    EXPECT_EQ(after[0], 0xFFFF0000u);
    EXPECT_NEAR(double((after[3] >> 16) & 0xFF), 211.0, 1.0);
    EXPECT_NEAR(double((after[15] >> 16) & 0xFF), 35.0, 1.0);
    EXPECT_EQ(after[15] & 0xFF00FFFFu, 0xFF000000u);
    for (size_t i = 16; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << i;

    TextureClass* palette = Source("tqcb_x.tga");
    TextureClass* replaced = manager->Create_House_Color_Texture(palette, 0x0000FF);
    ASSERT_NE(replaced, nullptr);
    const std::vector<uint32_t> original = Texels(palette);
    const std::vector<uint32_t> result = Texels(replaced);
    ASSERT_EQ(result.size(), 128u);
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(result[i], original[i]) << i;         // row 0 stays
    EXPECT_EQ(result[32] & 0xFFFFFF00u, 0xFF000000u);   // (0, 1): entry 3 ...
    EXPECT_NEAR(double(result[32] & 0xFF), 211.0, 1.0); // ... becomes gradient 3
    for (size_t i = 33; i < result.size(); ++i)
        EXPECT_EQ(result[i], original[i]) << i;

    for (TextureClass* texture : {strip, stripped, palette, replaced})
        texture->Release_Ref();
}

TEST_F(HouseColorTest, GeneratedTexturesAreNotColoured)
{
    TextureClass* generated = Source("!tqca_generated");
    EXPECT_EQ(manager->Create_House_Color_Texture(generated, 0xFF0000), nullptr);
    generated->Release_Ref();
}

} // namespace
