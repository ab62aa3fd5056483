// Terrain surface shading on the CPU fake back end: the detail table's cap and snow cells, the height
// field's texture and its reuse, the layer constants and samplers, and the variant each draw of the
// terrain pass takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Tests/Renderer/YY3D2/Common/TerrainFixture.h"

namespace {

// The values equal the DXGI and D3D11 enumerators, so they can be compared with the raw numbers in
// the descriptions the fake GPU records.
constexpr uint32_t GPU_R16_UNORM = 56;
constexpr uint32_t FILTER_LINEAR = 0x15;
constexpr uint32_t FILTER_ANISOTROPIC = 0x55;

class TerrainShadingTest : public TerrainTest {
protected:
    // The detail and rock files, a valid table and a height field; the terrain pass on.
    bool Start_Layers(uint32_t flags)
    {
        effects.flags = flags;
        if (!Start_Terrain())
            return false;
        Write_Detail_Files();
        Write_Rock_Files();
        const TerrainDetailTable table = Table(28, 28);
        core->Set_Terrain_Detail_Grid(&table);
        Set_Height_Field();
        core->Set_Terrain_Pass(true);
        return true;
    }
    size_t Textures_Of_Format(uint32_t format) const
    {
        const auto& made = Gpu().createdTextures;
        return static_cast<size_t>(
            std::count_if(made.begin(), made.end(), [&](const GPU_TEXTURE2D_DESC& d) { return d.Format == format; }));
    }
    // The byte size of a Map tells which constant buffer was filled: 24 floats and 1024 words make
    // 4192 bytes for detail, 28 floats and 1024 words make 4208 for rock. Uploads before mark are
    // left out.
    size_t Uploads_Of_Size(size_t mark, uint32_t size) const
    {
        size_t found = 0;
        for (const FakeGpu::Call& call : Since(mark, "Map"))
            found += call.count == size ? 1 : 0;
        return found;
    }
};

TEST_F(TerrainShadingTest, TheTableKeepsAtMost1024CellsAndCountsSnowCellsWithATile)
{
    ASSERT_TRUE(Start_Terrain());
    // 40 columns leave room for 1024 / 40 = 25 whole rows, so 40 × 25 = 1000 cells stay. With
    // whole rows kept, a cell's index is still row × 40 + column; the word after the last kept
    // cell reads 0.
    TerrainDetailTable table = Table(40, 40);
    core->Set_Terrain_Detail_Grid(&table);
    EXPECT_EQ(Terrain().columns, 40);
    EXPECT_EQ(Terrain().rows, 25);
    EXPECT_EQ(Terrain().classCount, 1000u) << "cells past 25 rows are dropped";
    EXPECT_EQ(Terrain().classWords[1000], 0u);
    EXPECT_TRUE(Terrain().gridValid);

    // The grid starts with empty cells (word 0), so the three set below are the whole class count.
    // Two have an opaque average colour and enter the snow mean: red (0x10 + 0x30) / 2 = 0x20,
    // green (0x20 + 0x40) / 2 = 0x30, blue (0x30 + 0x50) / 2 = 0x40.
    table = Table(28, 28, 0);
    table.classWords[3] = 7;
    table.averageColours[3] = 0xFF102030u;
    table.classWords[9] = 7;
    table.averageColours[9] = 0xFF304050u;
    table.classWords[12] = 7;
    table.averageColours[12] = 0x00FFFFFFu; // no tile: not counted
    core->Set_Terrain_Detail_Grid(&table);
    EXPECT_EQ(Terrain().classCount, 3u);
    EXPECT_EQ(Terrain().snowCount, 2u);
    EXPECT_FLOAT_EQ(Terrain().snowColour[0], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(Terrain().snowColour[1], 0x30 / 255.0f);
    EXPECT_FLOAT_EQ(Terrain().snowColour[2], 0x40 / 255.0f);

    table = Table(28, 28, 1, 0.0f);
    core->Set_Terrain_Detail_Grid(&table);
    EXPECT_FALSE(Terrain().gridValid) << "a zero tile pitch";
}

TEST_F(TerrainShadingTest, AZeroTilePitchDrawsTheTerrainShaderItself)
{
    ASSERT_TRUE(Start_Layers(EFFECT_TERRAIN_DETAIL | EFFECT_TERRAIN_ROCK));
    const TerrainDetailTable table = Table(28, 28, 1, 0.0f);
    core->Set_Terrain_Detail_Grid(&table);
    Draw();
    EXPECT_EQ(Last_Pixel_Shader(), terrainShader->shader);
    // Slots 0 to 2 are detail, rock, and rock with detail. Null in all three means that no variant
    // was even made, not just that the last draw passed one over.
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(terrainShader->derived[slot], nullptr) << slot;
}

TEST_F(TerrainShadingTest, TheHeightTextureIsRebuiltOnlyWhenTheFieldChanges)
{
    ASSERT_TRUE(Start_Layers(EFFECT_TERRAIN_ROCK));
    Draw();
    EXPECT_EQ(Textures_Of_Format(GPU_R16_UNORM), 1u);
    // This test hands in the same buffer address again, so reuse must be decided by comparing
    // contents; a pointer comparison would miss the changed byte below.
    core->Set_Terrain_Height_Field(heights.data(), 8, 8, 2, 10.0f, 0.625f);
    Draw();
    EXPECT_EQ(Textures_Of_Format(GPU_R16_UNORM), 1u) << "the same bytes again";
    heights[17] = 41;
    core->Set_Terrain_Height_Field(heights.data(), 8, 8, 2, 10.0f, 0.625f);
    Draw();
    EXPECT_EQ(Textures_Of_Format(GPU_R16_UNORM), 2u) << "one changed byte";
    const GPU_TEXTURE2D_DESC* made = Last_Texture_Bound(D3D11_BIND_SHADER_RESOURCE);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Width, 8u);
    EXPECT_EQ(made->Usage, static_cast<uint32_t>(D3D11_USAGE_IMMUTABLE));

    // No draw follows: the lowest height is worked out when the field is set. Byte 12 gives 12 ×
    // 0.625 = 7.5.
    heights[5] = 12;
    core->Set_Terrain_Height_Field(heights.data(), 8, 8, 2, 10.0f, 0.625f);
    EXPECT_FLOAT_EQ(Terrain().lowestHeight, 12 * 0.625f) << "smallest byte times the height scale";
}

TEST_F(TerrainShadingTest, TheAtmosphereReadsTheLowestHeightAndTheTerrainLighting)
{
    effects.flags = EFFECT_SHADOW_MAP | EFFECT_HEIGHT_FOG_SUN_SHAFTS;
    effects.heightFog = 1.0f;
    ASSERT_TRUE(Start_Terrain());
    Set_Height_Field(8, 8, 30);
    heights[9] = 16;
    core->Set_Terrain_Height_Field(heights.data(), 8, 8, 2, 10.0f, 0.625f);
    TerrainLightSet lighting = {};
    lighting.ambient[0] = lighting.ambient[1] = lighting.ambient[2] = 0.1f;
    lighting.colours[0][0] = 0.5f;
    lighting.directionalCount = 1;
    core->Set_Terrain_Lighting(&lighting);
    // The field and the lighting are set before this frame, which fills the mask constants read
    // below. The lit red is (0.3 + 0.1) × 0.86 = 0.344.
    Shadow_Frame();
    EXPECT_FLOAT_EQ(Mask_Constant(54), 16 * 0.625f) << "the lowest height";
    EXPECT_FLOAT_EQ(Mask_Constant(56), (0.5f * 0.6f + 0.1f) * 0.86f) << "the first light's colour and the ambient";
    EXPECT_FLOAT_EQ(Mask_Constant(60), 0.5f);
    core->Present();
}

TEST_F(TerrainShadingTest, OversizedOrDegenerateHeightFieldsAreRefused)
{
    ASSERT_TRUE(Start_Terrain());
    // Just four bytes stand behind the pointer. A 16385 × 2 field would copy 32770 bytes, so the
    // size must be refused before anything is read.
    const uint8_t bytes[4] = {1, 2, 3, 4};
    core->Set_Terrain_Height_Field(bytes, 1, 4, 0, 10.0f, 0.625f);
    EXPECT_TRUE(Terrain().heights.empty()) << "a side of 1";
    // A side above 16384 (a negative side as the map passes it) would be a multi-gigabyte copy.
    core->Set_Terrain_Height_Field(bytes, 16385, 2, 0, 10.0f, 0.625f);
    // As an unsigned side -2 becomes 4294967294, so the one upper limit of 16384 also catches
    // negative sides.
    core->Set_Terrain_Height_Field(bytes, static_cast<uint32_t>(-2), 2, 0, 10.0f, 0.625f);
    EXPECT_TRUE(Terrain().heights.empty());
    EXPECT_EQ(Terrain().heightWidth, 0u);
}

TEST_F(TerrainShadingTest, RockWithoutDetailStillBindsTheDetailConstants)
{
    ASSERT_TRUE(Start_Layers(EFFECT_TERRAIN_ROCK));
    // D3D11 reads zeros from a constant buffer slot with nothing bound and raises no error, so a
    // missing bind would spoil just the picture. The log from this mark on proves the binds.
    const size_t mark = Gpu().calls.size();
    Draw();
    EXPECT_EQ(Last_Pixel_Shader(), Variant(TERRAIN_VARIANT_ROCK)) << "the ROCK variant without detail";
    EXPECT_EQ(Bound_At(mark, "PSSetConstantBuffers", 6), std::vector<const void*>{Terrain().detailBuffer.Get()});
    EXPECT_EQ(Bound_At(mark, "PSSetConstantBuffers", 7), std::vector<const void*>{Terrain().rockBuffer.Get()});
    EXPECT_EQ(Bound_At(mark, "PSSetShaderResources", 11), std::vector<const void*>{Terrain().heightTexture.view.Get()});
    const std::vector<uint8_t>& rock = Bytes_Of(Terrain().rockBuffer.Get());
    EXPECT_FLOAT_EQ(Float_At(rock, 3), 0.1f) << "1 / cell size 10";
    EXPECT_FLOAT_EQ(Float_At(rock, 13), 0.625f * 255.0f);
    EXPECT_FLOAT_EQ(Float_At(rock, 11), 1.0f) << "rock strength";
}

TEST_F(TerrainShadingTest, SnowColourAndFlatSnowReachTheRockConstants)
{
    ASSERT_TRUE(Start_Layers(EFFECT_TERRAIN_ROCK | EFFECT_FLAT_SNOW));
    // One snow cell in an otherwise empty grid: the mean snow colour is that cell's own colour,
    // red 0x20 and blue 0x60.
    TerrainDetailTable table = Table(28, 28, 0);
    table.classWords[0] = 7;
    table.averageColours[0] = 0xFF204060u;
    core->Set_Terrain_Detail_Grid(&table);
    effects.flatSnow = 1.5f;
    Draw();
    const std::vector<uint8_t>& rock = Bytes_Of(Terrain().rockBuffer.Get());
    EXPECT_FLOAT_EQ(Float_At(rock, 24), 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(Float_At(rock, 26), 0x60 / 255.0f);
    EXPECT_FLOAT_EQ(Float_At(rock, 27), 1.0f) << "the flat-snow amount clamped to 1";
    // The colours are raw words, so the expected one is copied bit for bit into a float.
    // 0xFF204060 is a finite float (exponent bits 254); a red byte of 0x80 or more could make it a
    // NaN, which equals nothing.
    EXPECT_EQ(Float_At(rock, 28), [] {
        const uint32_t colour = 0xFF204060u;
        float value = 0;
        std::memcpy(&value, &colour, 4);
        return value;
    }()) << "the average colours follow the header";
}

TEST_F(TerrainShadingTest, SamplersFollowTheAnisotropyAndUnchangedBindsUploadNothing)
{
    ASSERT_TRUE(Start_Layers(EFFECT_TERRAIN_DETAIL | EFFECT_TERRAIN_ROCK));
    effects.terrainAnisotropy = 20;
    Draw();
    const size_t samplersMade = Gpu().createdSamplers.size();
    const auto anisotropic =
        std::count_if(Gpu().createdSamplers.begin(), Gpu().createdSamplers.end(), [](const GPU_SAMPLER_DESC& d) {
            return d.Filter == FILTER_ANISOTROPIC && d.MaxAnisotropy == 16 && d.AddressU == D3D11_TEXTURE_ADDRESS_WRAP;
        });
    EXPECT_EQ(anisotropic, 2) << "the detail and the rock sampler, capped at 16";
    EXPECT_EQ(Last_Pixel_Shader(), Variant(TERRAIN_VARIANT_ROCK + 1)) << "ROCK with DETAIL";
    const std::vector<uint8_t>& detail = Bytes_Of(Terrain().detailBuffer.Get());
    EXPECT_FLOAT_EQ(Float_At(detail, 2), 1.0f / 72.0f);
    EXPECT_FLOAT_EQ(Float_At(detail, 4), 40.0f);
    EXPECT_FLOAT_EQ(Float_At(detail, 5), 1.0f / 70.0f);
    // This reads one byte of the integer, the lowest on a little-endian machine, which is enough
    // for column counts below 256.
    EXPECT_EQ(static_cast<int32_t>(detail[20 * 4]), 28) << "columns as an integer";

    // The mark stays here for the rest of the test: the second draw uploads nothing, so the single
    // 4192-byte upload counted at the end belongs to the third draw.
    const size_t mark = Gpu().calls.size();
    Draw();
    EXPECT_EQ(Gpu().createdSamplers.size(), samplersMade) << "nothing changed: no sampler made";
    EXPECT_EQ(Uploads_Of_Size(mark, 4192) + Uploads_Of_Size(mark, 4208), 0u) << "nothing changed: nothing uploaded";

    effects.terrainAnisotropy = 1;
    effects.terrainDetail = 0.5f;
    Draw();
    EXPECT_EQ(Gpu().createdSamplers.size(), samplersMade + 2);
    EXPECT_EQ(Gpu().createdSamplers.back().Filter, FILTER_LINEAR) << "below 2: linear";
    EXPECT_EQ(Uploads_Of_Size(mark, 4192), 1u) << "a new strength";
    EXPECT_FLOAT_EQ(Float_At(Bytes_Of(Terrain().detailBuffer.Get()), 6), 0.5f);
}

// Which variant a draw takes by the layers that can be used and the variants that failed before.
TEST_F(TerrainShadingTest, TheDrawTakesTheRichestVariantThatExists)
{
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<uint32_t> failed;
        uint32_t expected;
    };
    const uint32_t all = EFFECT_TERRAIN_DETAIL | EFFECT_TERRAIN_ROCK | EFFECT_TERRAIN_NORMAL;
    // Slot 0 is detail, 1 rock, 2 rock with detail; from 3 on comes relief, alone at 3 + 0 and
    // with detail and rock at 3 + 3. A failed slot drops a layer: 6 falls back to 2, and 2 to 0.
    const Case cases[] = {
        {"all three", all, {}, 3 + 3},
        {"the NORMAL variant failed", all, {3 + 3}, 1 + 1},
        {"the ROCK variant failed", EFFECT_TERRAIN_DETAIL | EFFECT_TERRAIN_ROCK, {1 + 1}, 0},
        {"relief alone", EFFECT_TERRAIN_NORMAL, {}, 3 + 0},
        {"detail alone", EFFECT_TERRAIN_DETAIL, {}, 0},
    };
    ASSERT_TRUE(Start_Layers(all));
    TerrainTextureRecord relief{Atlas()};
    core->Set_Terrain_Texture(&relief, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.flags = c.flags;
        // The variants and their failure marks live on the shader object, so a new one per case
        // keeps a failure marked for one case out of the next.
        ASSERT_TRUE(New_Terrain_Shader());
        for (uint32_t slot : c.failed)
            terrainShader->derivedFailed[slot] = true;
        Draw();
        // Without this check a variant that was not made would compare null with a null pixel
        // shader and pass.
        ASSERT_NE(Variant(c.expected), nullptr);
        EXPECT_EQ(Last_Pixel_Shader(), Variant(c.expected));
    }
    core->Set_Terrain_Texture(&relief, false);
    EXPECT_FALSE(Terrain().reliefView) << "the atlas is let go";
}

TEST_F(TerrainShadingTest, AFailedVariantIsNotCompiledAgain)
{
    ASSERT_TRUE(Start_Layers(0));
    Draw(); // the vertex shader is made while the compiler works
    effects.flags = EFFECT_TERRAIN_DETAIL;
    // From here on the compiler fails. Two draws want the detail variant, and both would compile
    // it if derivedFailed did not remember the first failure.
    Gpu().compileFailure = E_FAIL;
    Draw();
    Draw();
    const auto& attempts = Gpu().compileAttempts;
    EXPECT_EQ(std::count(attempts.begin(), attempts.end(), "terrain.ps.hlsl ps_4_0 TERRAIN_DETAIL=1"), 1);
    EXPECT_TRUE(terrainShader->derivedFailed[TERRAIN_VARIANT_DETAIL]);
    EXPECT_EQ(Last_Pixel_Shader(), terrainShader->shader) << "the terrain shader draws itself";
}

TEST_F(TerrainShadingTest, TheTerrainPassIsOverAtTheFrameEnd)
{
    ASSERT_TRUE(Start_Layers(EFFECT_TERRAIN_DETAIL));
    Draw();
    EXPECT_EQ(Last_Pixel_Shader(), Variant(TERRAIN_VARIANT_DETAIL));
    // The detail flag stays on, so the switch back to the terrain shader comes from the frame end
    // clearing terrainPass and not from a lost layer.
    core->Present();
    EXPECT_FALSE(Terrain().terrainPass);
    Draw();
    EXPECT_EQ(Last_Pixel_Shader(), terrainShader->shader) << "outside the pass the terrain shader draws itself";
}

} // namespace
