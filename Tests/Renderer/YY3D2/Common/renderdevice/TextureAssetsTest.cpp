// Tracked textures, the metal table and 3D fonts over the render core on the CPU fake GPU. Font
// images come from a surface file loader that makes them in code from the art writer's fills.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BaseLib/INIClass.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Font3D.h"
#include "Renderer/YY3D2/Common/renderdevice/MetalTable.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/FakeGpuDeviceFixture.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

// ---- tracked textures ----

using TextureTrackerTest = FakeGpuDevice;

// Three textures are made, one in each pool from 0 to 2, plus a render target. The device is then
// lost and reset, and the test checks which of them are tracked and that the tracked ones belong
// to the new device.
TEST_F(TextureTrackerTest, DefaultPoolTexturesAreMadeAgainOnTheNewDevice)
{
    Start();
    const uint32_t before = RenderDevice::Get_Texture_Tracker_Count();
    TextureClass* made[3] = {};
    for (uint32_t pool = 0; pool < 3; ++pool) {
        made[pool] = new TextureClass(16, 16, YY3D_FORMAT_A8R8G8B8, 1, pool, false, true);
        // Only the default-pool texture is expected to register a tracker. The later checks use
        // made[0] as that texture, so they rely on POOL_DEFAULT being 0.
        EXPECT_EQ(made[pool]->Has_Tracker(), pool == TextureClass::POOL_DEFAULT) << pool;
        EXPECT_TRUE(made[pool]->Is_Pinned());
        EXPECT_FALSE(made[pool]->Is_Reducible());
    }
    TextureClass* target = RenderDevice::Create_Render_Target_Texture(32, 32, YY3D_FORMAT_A8R8G8B8);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->Has_Tracker());
    // One of the three pool textures and the render target are tracked, which makes two more than
    // before. The count is compared with a starting value, so trackers that already existed do not
    // matter.
    EXPECT_EQ(RenderDevice::Get_Texture_Tracker_Count(), before + 2);

    // A result of 0 counts as a failed reset. Any other value is the generation that remade device
    // textures must carry.
    const uint32_t newGeneration = Lose_And_Reset_Device();
    ASSERT_NE(newGeneration, 0u);
    for (TextureClass* texture : {made[0], target}) {
        ASSERT_NE(texture->Device_Texture(), nullptr);
        EXPECT_EQ(texture->Device_Texture()->deviceGeneration, newGeneration);
        EXPECT_TRUE(texture->Has_Tracker());
        EXPECT_TRUE(texture->Is_Ready());
    }
    for (TextureClass* texture : made)
        texture->Release_Ref();
    target->Release_Ref();
    // Dropping the last references must also take the trackers out of the list, or a later reset
    // would still reach textures that are gone.
    EXPECT_EQ(RenderDevice::Get_Texture_Tracker_Count(), before);
}

// ---- the metal table ----

class MetalTableTest : public FakeGpuDevice {
protected:
    static INIClass Ini(const std::string& text)
    {
        Tests::MemoryFileClass file(text, "metals.ini");
        return INIClass(file);
    }
    // Init has to succeed before a device is set, and the short circuit skips Set_Device when it
    // does not. Both calls report success as 0.
    bool Start_At(int32_t bits)
    {
        return YY3D::Init(nullptr) == 0 && YY3D::Set_Device(0, 64, 64, bits, 1, false, false, true) == 0;
    }
};

TEST_F(MetalTableTest, MetalsAreReadUpToTheFirstMissingNumberAndClamped)
{
    ASSERT_TRUE(Start_At(32));
    // Reading stops at the first gap in the numbering. Metal02 is absent, so Metal03 is not read
    // although it is present, and the count is 2.
    const MetalTableClass table(Ini("[Metal00]\nDiffuseColor=300,128,-5\nShininess=200\n"
                                    "[Metal01]\nAmbientColor=0,51,255\nShininess=nan\n"
                                    "[Metal03]\nShininess=5\n"));
    ASSERT_EQ(table.Get_Count(), 2);
    const MetalMaterialStruct* first = table.Peek_Metal_Material(0);
    ASSERT_NE(first, nullptr);
    // Colour components are clamped to 0 to 255 and then divided by 255: 300 becomes 1.0, 128
    // becomes about 0.502 and -5 becomes 0.
    EXPECT_FLOAT_EQ(first->Diffuse[0], 1.0f);
    EXPECT_NEAR(first->Diffuse[1], 0.502f, 0.001f);
    EXPECT_FLOAT_EQ(first->Diffuse[2], 0.0f);
    for (float component : first->Specular)
        EXPECT_FLOAT_EQ(component, 1.0f); // missing: white
    // Shininess is limited to 127, so 200 is cut down. The second metal's nan ends as 0 and does
    // not pass through the clamp as a nan.
    EXPECT_FLOAT_EQ(first->Shininess, 127.0f);
    EXPECT_NEAR(table.Peek_Metal_Material(1)->Ambient[1], 0.2f, 0.001f);
    EXPECT_FLOAT_EQ(table.Peek_Metal_Material(1)->Shininess, 0.0f);
    // Index 2 equals the count and is the first one out of range. Lookups outside the table give
    // null, below zero as well as above.
    EXPECT_EQ(table.Peek_Metal_Material(2), nullptr);
    EXPECT_EQ(table.Get_Metal_Texture(2), nullptr);
    EXPECT_EQ(table.Get_Metal_Texture(-1), nullptr);

    TextureClass* texture = table.Get_Metal_Texture(1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Get_Texture_Name(), "!m01.tga");
    EXPECT_EQ(texture->Get_Format(), uint32_t(YY3D_FORMAT_A8R8G8B8));
    EXPECT_EQ(texture->Get_Width(), 16u);
    EXPECT_EQ(texture->Get_Filter().UAddressMode, 1);
    EXPECT_EQ(texture->Get_Filter().VAddressMode, 1);
    EXPECT_FALSE(table.Is_16_Bit());
    // Get_Metal_Texture hands out a counted reference, so the caller releases it. The Peek calls
    // above give pointers that are not released.
    texture->Release_Ref();
}

TEST_F(MetalTableTest, ProceduralTexturesEnterTheTextureTableOnce)
{
    ASSERT_TRUE(Start_At(32));
    // The manager finds metals.ini through this in-memory factory. Both sections are empty, which
    // is enough for a metal to exist, because missing keys take defaults.
    Tests::MemoryFileFactoryClass files;
    files.Add("metals.ini", "[Metal00]\n[Metal01]\n");
    YY3DAssetManager manager;
    EXPECT_EQ(manager.Peek_Metal_Table(), nullptr);
    manager.Load_Procedural_Textures();
    // The second call must change nothing: the texture count below is still 2, so no metal is
    // entered twice.
    manager.Load_Procedural_Textures();
    ASSERT_NE(manager.Peek_Metal_Table(), nullptr);
    EXPECT_EQ(manager.Get_Texture_Count(), 2);
    // The name is asked for in upper case while the metal's own name is lower case. The reference
    // count of 3 shows that the lookup found the metal table's object and did not make a new
    // texture.
    TextureClass* metal = manager.Get_Texture("!M01.TGA", 0, 0, true, true);
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->Num_Refs(), 3); // the metal table's, the texture table's and ours
    metal->Release_Ref();
    // Without the file the table is empty.
    YY3DAssetManager empty;
    // This factory is made while the first one still holds metals.ini. The empty table below shows
    // that the load goes to the newer factory.
    Tests::MemoryFileFactoryClass none;
    empty.Load_Procedural_Textures();
    EXPECT_EQ(empty.Peek_Metal_Table()->Get_Count(), 0);
}

// ---- 3D fonts ----

// Font images by upper-cased file name: width, height and A8R8G8B8 texels.
struct FontImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> texels;
};
// The surface loader is a lambda without captures, so it reaches the images through this global.
// SetUp clears it, which keeps one test's images out of the next.
std::map<std::string, FontImage> fontImages;

uint32_t Texel_Of(const ArtWriter::Rgba& colour)
{
    // Alpha goes in the top byte and blue in the lowest, so opaque (250, 250, 250) packs to
    // 0xFFFAFAFA.
    return uint32_t(colour.a) << 24 | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
}

class Font3DTest : public FakeGpuDevice {
protected:
    void SetUp() override
    {
        FakeGpuDevice::SetUp();
        fontImages.clear();
        RenderDevice::Set_Surface_File_Loader([](const char* name, uint32_t, bool) -> CoreSurface* {
            // The key must match exactly, so images have to be added under upper-cased names. The
            // tests ask for fonts in lower case and depend on the font data to convert the name
            // first.
            const auto found = fontImages.find(name);
            if (found == fontImages.end())
                return nullptr;
            const FontImage& image = found->second;
            CoreSurface* surface = RenderDevice::Create_Image_Surface_Engine(image.width, image.height, 2);
            YY3DLockedRect locked = {};
            if (surface == nullptr || RenderDevice::Lock_Surface(surface, &locked, nullptr, 0) != YY3D_OK)
                return surface;
            // Rows are copied one at a time because the surface's pitch may be larger than width ×
            // 4 bytes.
            for (uint32_t y = 0; y < image.height; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                            &image.texels[size_t(y) * image.width], image.width * 4);
            RenderDevice::Unlock_Surface(surface);
            return surface;
        });
    }

    // An image of the name, transparent, with opaque boxes (x, y, width, height) in the art writer's
    // checker fill.
    void Add_Image(const std::string& name, uint32_t width, uint32_t height,
                   const std::vector<std::array<uint32_t, 4>>& boxes)
    {
        // The fill covers the whole image, and a box copies the texels at its own position.
        // Neighbouring texels alternate between 250 and 90, so a glyph holds two shades but is
        // opaque throughout.
        const std::vector<ArtWriter::Rgba> fill =
            ArtWriter::Fill_Pixels(ArtWriter::Fill::Checker({250, 250, 250, 255}, {90, 90, 90, 255}, 1), width, height);
        // Texels start as 0, which has alpha 0. The gaps between boxes are therefore transparent
        // and can mark where glyphs end.
        FontImage image{width, height, std::vector<uint32_t>(size_t(width) * height, 0)};
        for (const auto& box : boxes)
            for (uint32_t y = box[1]; y < box[1] + box[3]; ++y)
                for (uint32_t x = box[0]; x < box[0] + box[2]; ++x)
                    image.texels[size_t(y) * width + x] = Texel_Of(fill[size_t(y) * width + x]);
        fontImages[name] = image;
        // The factory only gets a short dummy content under this name. The texels come from
        // fontImages through the surface loader.
        files.Add(name, "image");
    }

    static uint32_t Packed_Size(Font3DDataClass* font)
    {
        SurfaceClass::SurfaceDescription description;
        font->Peek_Texture()->Get_Level_Description(description);
        return description.Width;
    }

    Tests::MemoryFileFactoryClass files;
};

TEST_F(Font3DTest, StripsPackIntoATextureByTheirWidth)
{
    Start();
    // Glyphs 2 texels wide with one transparent column between them.
    std::vector<std::array<uint32_t, 4>> narrow;
    // The last x is 198, since 198 + 2 is exactly 200. That makes 67 glyphs, for characters 0 to
    // 66.
    for (uint32_t x = 0; x + 2 <= 200; x += 3)
        narrow.push_back({x, 0, 2, 16});
    Add_Image("NARROW.TGA", 200, 16, narrow);
    std::vector<std::array<uint32_t, 4>> wide;
    // Here x runs from 0 to 1016, which gives 128 glyphs, one for each character from 0 to 127.
    for (uint32_t x = 0; x + 6 <= 1024; x += 8)
        wide.push_back({x, 0, 6, 16});
    Add_Image("WIDE.TGA", 1024, 16, wide);

    auto* small = new Font3DDataClass("narrow.tga");
    EXPECT_STREQ(small->Get_Name(), "NARROW.TGA");
    ASSERT_NE(small->Peek_Texture(), nullptr);
    EXPECT_EQ(Packed_Size(small), 128u);
    EXPECT_EQ(small->Char_Pixel_Width(0), 2);
    EXPECT_EQ(small->Char_Pixel_Width(66), 2);
    EXPECT_EQ(small->Char_Pixel_Width(67), 0); // past the last glyph
    EXPECT_EQ(small->Char_Pixel_Width(127), 0);
    EXPECT_EQ(small->Pixel_Height(), 16);
    // Packed: character 1 follows character 0 on the first row.
    EXPECT_FLOAT_EQ(small->Char_U(1), 2.0f / 128.0f);
    // The coordinates are fractions of the packed 128-texel texture, not of the 200-texel strip.
    // Character 1 starts at texel 2, so the transparent column was dropped.
    EXPECT_FLOAT_EQ(small->Char_U_Width(1), 2.0f / 128.0f);
    EXPECT_FLOAT_EQ(small->Char_Height(), 16.0f / 128.0f);
    small->Release_Ref();

    auto* large = new Font3DDataClass("wide.tga");
    // The glyphs cover 128 × 6 × 16 = 12288 texels, fewer than the 16384 of a 128-texel square.
    // The size still goes up to 256 because it follows the strip's width and not the area used.
    EXPECT_EQ(Packed_Size(large), 256u);
    EXPECT_EQ(large->Char_Pixel_Width(126), 6);
    large->Release_Ref();
}

TEST_F(Font3DTest, GridCellsShrinkToTheirGlyphsAndSpaceDrawsWithTheSpaceWidth)
{
    Start();
    // 16 × 16 cells of 16 texels: 'H' (72: column 8, row 4) 10 wide, 'A' (65: column 1, row 4) 7
    // wide from its cell's third column; the space's cell (32) stays empty.
    Add_Image("GRID.TGA", 256, 256, {{8 * 16 + 1, 4 * 16, 10, 12}, {1 * 16 + 2, 4 * 16 + 3, 7, 9}});
    YY3DAssetManager manager;
    Font3DInstanceClass* instance = manager.Get_Font3DInstance("grid.tga");
    Font3DDataClass* font = instance->Peek_Font();
    // A width counts the columns a glyph occupies, not the 16 of its cell. 'A' has two empty
    // columns on its left, and they are not counted either.
    EXPECT_EQ(font->Char_Pixel_Width('H'), 10);
    EXPECT_EQ(font->Char_Pixel_Width('A'), 7);
    EXPECT_EQ(font->Char_Pixel_Width(' '), 0);
    // Height is not shrunk as width is: it stays at the cell's 16 although the glyphs are 12 and 9
    // texels tall.
    EXPECT_EQ(font->Pixel_Height(), 16);
    EXPECT_EQ(Packed_Size(font), 256u);
    // The space has no texels to measure, so the instance supplies its width: 5, which is half the
    // 10 of 'H'.
    EXPECT_FLOAT_EQ(instance->Get_Space_Width(), 5.0f);
    EXPECT_FLOAT_EQ(instance->Char_Width(' '), 5.0f);
    // The advance is one texel more than the glyph's width: 7 + 1.
    EXPECT_FLOAT_EQ(instance->Char_Advance('A'), 8.0f);
    instance->Set_Scale(2.0f);
    // The scale multiplies the instance's measures: 10 becomes 20 and the height of 16 becomes 32.
    EXPECT_FLOAT_EQ(instance->Char_Width('H'), 20.0f);
    EXPECT_FLOAT_EQ(instance->Char_Height(), 32.0f);
    instance->Release_Ref();
}

TEST_F(Font3DTest, FontDataIsSharedByNameIgnoringCase)
{
    Start();
    Add_Image("FONTA.TGA", 256, 256, {{0, 0, 4, 4}});
    YY3DAssetManager manager;
    Font3DDataClass* first = manager.Get_Font3DData("fonta.tga");
    Font3DDataClass* second = manager.Get_Font3DData("FONTA.TGA");
    EXPECT_EQ(first, second);
    // One reference belongs to the manager and one to each of the two Get calls, which returned
    // the same object.
    EXPECT_EQ(first->Num_Refs(), 3);
    AssetIterator* iterator = manager.Create_Font3DData_Iterator();
    iterator->First();
    ASSERT_FALSE(iterator->Is_Done());
    EXPECT_STREQ(iterator->Current_Item_Name(), "FONTA.TGA");
    iterator->Next();
    EXPECT_TRUE(iterator->Is_Done());
    manager.Release_Iterator(iterator);
    first->Release_Ref();
    second->Release_Ref();
    // Only the manager's own reference is left after the two releases, so the font counts as
    // unused and is dropped. Neither pointer may be used after this call.
    manager.Release_Unused_Font3DDatas();
    iterator = manager.Create_Font3DData_Iterator();
    EXPECT_TRUE(iterator->Is_Done());
    manager.Release_Iterator(iterator);
}

} // namespace
