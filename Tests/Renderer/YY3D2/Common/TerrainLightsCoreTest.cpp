// Terrain lights on the CPU fake back end: the block's caps and rows, the light set and its absence,
// the global lighting in the per-view block, the per-vertex and per-pixel bindings and the particles'
// terrain lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"
#include "Tests/Renderer/YY3D2/Common/TerrainFixture.h"

namespace {

// Terrain lights go to the core as plain records, and the tests check them in two places: the CPU
// copy of the light block in the terrain state, and the buffers, bindings and compile attempts the
// fake GPU recorded. The block changes as soon as a setter is called, but bindings and uploads
// appear only with a draw, so a test notes the length of the call list first and looks only at
// calls after that mark. Light and Set give their records recognisable values, so that one float
// tells which row it came from.
class TerrainLightsCoreTest : public TerrainTest {
protected:
    static TerrainLightRecord Light(float x)
    {
        // The x position serves as the light's number. The far attenuation of 50 and the blue of
        // 0.5 identify the rows of the other arrays when they are read back.
        TerrainLightRecord light = {};
        light.position[0] = x;
        light.attenuation[0] = 5.0f;
        light.attenuation[1] = 50.0f;
        light.colour1[0] = 1.0f;
        light.colour2[2] = 0.5f;
        return light;
    }
    static TerrainLightSet Set(int32_t directional, int32_t points)
    {
        // All three directions and sixteen points are filled whatever the counts say, so a zero
        // row in the block proves that the count cut it off. Point i gets x = i + 1, which keeps
        // even the first one apart from a cleared row.
        TerrainLightSet set = {};
        set.ambient[0] = 0.2f;
        set.ambient[1] = 0.3f;
        set.ambient[2] = 0.4f;
        for (int i = 0; i < 3; ++i) {
            set.directions[i][2] = -1.0f;
            set.colours[i][0] = 0.7f + 0.1f * static_cast<float>(i);
        }
        set.directionalCount = directional;
        set.pointCount = points;
        for (int i = 0; i < 16; ++i)
            set.points[i] = Light(static_cast<float>(i + 1));
        return set;
    }
    // Offsets are in bytes, as in the shader's block, and must be multiples of 4; offset 12 is
    // float 3, the w of row 0.
    float Block(uint32_t byteOffset) const { return Terrain().lightBlock[byteOffset / 4]; }
};

TEST_F(TerrainLightsCoreTest, TheBlockKeepsTwentyDynamicLightsAndClearsWithoutASet)
{
    ASSERT_TRUE(Start_Terrain());
    std::vector<TerrainLightRecord> lights;
    // Five more than the block takes. Each array has 20 rows of 16 bytes: positions start at 32,
    // so the attenuation starts at 32 + 20 × 16 = 352, and light 19 lies at byte 336.
    for (int i = 0; i < 25; ++i)
        lights.push_back(Light(static_cast<float>(i)));
    core->Set_Terrain_Lights(lights.data(), 25);
    EXPECT_FLOAT_EQ(Block(12), 20.0f) << "row 0 w";
    EXPECT_FLOAT_EQ(Block(32 + 16 * 19), 19.0f) << "light 19 kept";
    EXPECT_FLOAT_EQ(Block(352 + 16 * 19 + 4), 50.0f);
    EXPECT_FLOAT_EQ(Block(992 + 16 * 19 + 8), 0.5f) << "colour 2";
    EXPECT_EQ(Terrain().mostLights, 20u);

    // Both counts are above the caps. The set's part starts at byte 1312 with a presence flag and
    // the two counts; the third colour is 0.7 + 2 × 0.1 = 0.9.
    TerrainLightSet set = Set(5, 20);
    core->Set_Terrain_Light_Set(&set);
    EXPECT_FLOAT_EQ(Block(1312), 1.0f);
    EXPECT_FLOAT_EQ(Block(1316), 3.0f) << "directional lights capped at 3";
    EXPECT_FLOAT_EQ(Block(1320), 16.0f) << "points capped at 16";
    EXPECT_FLOAT_EQ(Block(1328 + 8), 0.4f) << "ambient";
    EXPECT_FLOAT_EQ(Block(1392 + 32), 0.9f) << "colour of the third light";
    EXPECT_FLOAT_EQ(Block(1440 + 16 * 15), 16.0f) << "point 15";

    // A smaller set after a larger one: the second colour (0.8) and the third point (x = 3) were
    // in the block a moment ago and must be cleared, not left behind.
    set = Set(1, 2);
    core->Set_Terrain_Light_Set(&set);
    EXPECT_FLOAT_EQ(Block(1392 + 16), 0.0f) << "directional rows past the count are zero";
    EXPECT_FLOAT_EQ(Block(1440 + 16 * 2), 0.0f) << "points past the count are zero";

    Set_Height_Field();
    core->Enable_Terrain_Lights(true);
    ASSERT_TRUE(Terrain().lightsEnabled);
    size_t mark = Gpu().calls.size();
    Draw();
    EXPECT_EQ(Bound_At(mark, "VSSetConstantBuffers", 8), std::vector<const void*>{Terrain().lightBuffer.Get()});

    core->Set_Terrain_Light_Set(nullptr);
    for (uint32_t offset = 1312; offset < 1360; offset += 4)
        EXPECT_EQ(Block(offset), 0.0f) << offset;
    // 1024 bytes, which is four rows for each of the 16 points.
    for (uint32_t offset = 1440; offset < 2464; offset += 4)
        EXPECT_EQ(Block(offset), 0.0f) << offset;
    // With the set already gone, this takes away the last source of light, so the request to
    // enable that follows is refused.
    core->Set_Terrain_Lights(nullptr, 0);
    core->Enable_Terrain_Lights(true);
    EXPECT_FALSE(Terrain().lightsEnabled) << "no dynamic light and no set";
    mark = Gpu().calls.size();
    Draw();
    const std::vector<const void*> block = Bound_At(mark, "VSSetConstantBuffers", 8);
    ASSERT_EQ(block.size(), 1u);
    EXPECT_NE(block[0], static_cast<const void*>(Terrain().lightBuffer.Get())) << "the neutral block replaces it";
    mark = Gpu().calls.size();
    Draw();
    EXPECT_TRUE(Bound_At(mark, "VSSetConstantBuffers", 8).empty()) << "bound only when it changes";
}

TEST_F(TerrainLightsCoreTest, TheSameGlobalLightingTwiceLeavesThePerViewBlockClean)
{
    ASSERT_TRUE(Start_Terrain());
    // This draw sends the first-time uploads, so the next one shows only what the lighting change
    // costs.
    Draw();
    const TerrainLightSet set = Set(2, 0);
    core->Set_Terrain_Lighting(&set);
    size_t mark = Gpu().calls.size();
    Draw();
    const size_t uploadsAfterChange = Since(mark, "Map").size();
    mark = Gpu().calls.size();
    core->Set_Terrain_Lighting(&set);
    Draw();
    // Compared with the earlier count and not with zero, because a draw may map other buffers too.
    EXPECT_LT(Since(mark, "Map").size(), uploadsAfterChange) << "the per-view block is not sent again";
    const std::vector<FakeGpu::Call> perView = Maps_Of_Size(sizeof(PerViewConstants));
    ASSERT_FALSE(perView.empty());
    const std::vector<uint8_t>& rows = Bytes_Of(perView.back().object);
    // Turned into a float index. Row 0 is the ambient colour, rows 1 to 3 are directions with an
    // in-use flag in w, and the colours start at row 4, hence first + 16.
    const uint32_t first = offsetof(PerViewConstants, terrainLighting) / 4;
    EXPECT_FLOAT_EQ(Float_At(rows, first + 0), 0.2f) << "ambient";
    EXPECT_FLOAT_EQ(Float_At(rows, first + 6), -1.0f) << "the first direction";
    EXPECT_FLOAT_EQ(Float_At(rows, first + 7), 1.0f) << "in use";
    EXPECT_FLOAT_EQ(Float_At(rows, first + 16), 0.7f) << "the first colour";
    EXPECT_FALSE(core->Get_Terrain_State().terrainLighting[7 + 8] != 0.0f) << "the third light is not in use";
    EXPECT_FLOAT_EQ(Terrain().terrainLighting[7 + 4], 1.0f) << "the second light is";
    EXPECT_FLOAT_EQ(Terrain().terrainLighting[16], 0.7f) << "the first colour";
}

TEST_F(TerrainLightsCoreTest, PerVertexLightsWithoutTheFlagAndTheLightVariantWithIt)
{
    ASSERT_TRUE(Start_Terrain());
    Write_Detail_Files();
    const TerrainDetailTable table = Table(28, 28);
    core->Set_Terrain_Detail_Grid(&table);
    Set_Height_Field();
    const TerrainLightRecord light = Light(3.0f);
    core->Set_Terrain_Lights(&light, 1);
    const TerrainLightSet set = Set(1, 0);
    core->Set_Terrain_Light_Set(&set);
    core->Set_Terrain_Pass(true);

    // Without the light flag the lights are worked out per vertex: the block and the height
    // texture go to the vertex stage and the pixel shader stays the plain detail variant.
    effects.flags = EFFECT_TERRAIN_DETAIL;
    core->Enable_Terrain_Lights(true);
    ASSERT_TRUE(Terrain().lightsEnabled);
    size_t mark = Gpu().calls.size();
    Draw();
    EXPECT_EQ(Last_Pixel_Shader(), Variant(TERRAIN_VARIANT_DETAIL)) << "the layer's own variant";
    EXPECT_EQ(Bound_At(mark, "VSSetConstantBuffers", 8), std::vector<const void*>{Terrain().lightBuffer.Get()});
    EXPECT_EQ(Bound_At(mark, "VSSetShaderResources", 11), std::vector<const void*>{Terrain().heightTexture.view.Get()});
    const std::vector<uint8_t>& uploaded = Bytes_Of(Terrain().lightBuffer.Get());
    EXPECT_FLOAT_EQ(Float_At(uploaded, 0), 0.1f) << "1 / cell size";
    EXPECT_FLOAT_EQ(Float_At(uploaded, 3), 1.0f) << "one dynamic light";

    // The flag moves the lights to the pixel stage. The vertex stage must then get the neutral
    // block, or the same lights would be applied in both stages.
    effects.flags = EFFECT_TERRAIN_DETAIL | EFFECT_TERRAIN_LIGHT;
    mark = Gpu().calls.size();
    Draw();
    EXPECT_EQ(Last_Pixel_Shader(), Variant(TERRAIN_VARIANT_LIGHT + 1)) << "LIGHT with detail: 7 + 1";
    EXPECT_EQ(Bound_At(mark, "PSSetConstantBuffers", 8), std::vector<const void*>{Terrain().lightBuffer.Get()});
    const std::vector<const void*> vertexBlock = Bound_At(mark, "VSSetConstantBuffers", 8);
    ASSERT_EQ(vertexBlock.size(), 1u);
    EXPECT_NE(vertexBlock[0], static_cast<const void*>(Terrain().lightBuffer.Get())) << "the neutral block";
    const auto& attempts = Gpu().compileAttempts;
    EXPECT_EQ(std::count(attempts.begin(), attempts.end(), "terrain.ps.hlsl ps_4_0 TERRAIN_LIGHT=1 TERRAIN_DETAIL=1"),
              1);

    // Enabling lasts for one frame only, so a caller has to ask for the lights again after each
    // Present.
    core->Present();
    EXPECT_FALSE(Terrain().lightsEnabled) << "off at the frame's end";
    char text[2048];
    core->Get_Frame_Statistics_Text(text, sizeof text);
    EXPECT_NE(std::string(text).find(" gelaendelichter zeichnungen"), std::string::npos) << text;
}

TEST_F(TerrainLightsCoreTest, ParticlesGetTerrainLightOnceASetIsBound)
{
    effects.flags = EFFECT_PARTICLE_LIGHT;
    ASSERT_TRUE(Start_Terrain());
    // Start_Terrain leaves the terrain shader set, and the particles are to be drawn without it.
    core->Set_Pixel_Shader(nullptr);
    const std::vector<ParticleTables> tableA(512, ParticleTables{{0.5f, 0.5f, -0.5f, 0.5f}});
    const std::vector<ParticleTables> tableB(256, ParticleTables{{1.0f, 0.0f, 0.0f, 1.0f}});
    core->Set_Particle_Tables(tableA.data(), tableB.data());
    const std::vector<float> records(6, 0.0f);
    ParticleDrawData draw = {};
    draw.lighting = 1;
    core->Draw_Particles(records.data(), 1, &draw);
    ASSERT_FALSE(Maps_Of_Size(64).empty());
    // Float 3 of the 64-byte particle constants is the switch for terrain light; it stays 0 while
    // no set is bound, even with the effect flag and draw.lighting on.
    EXPECT_EQ(Float_At(Bytes_Of(Maps_Of_Size(64).back().object), 3), 0.0f) << "no terrain light yet";

    Set_Height_Field();
    const TerrainLightSet set = Set(1, 0);
    core->Set_Terrain_Light_Set(&set);
    const size_t mark = Gpu().calls.size();
    core->Draw_Particles(records.data(), 1, &draw);
    EXPECT_EQ(Float_At(Bytes_Of(Maps_Of_Size(64).back().object), 3), 1.0f) << "lit by the terrain lights";
    EXPECT_EQ(Bound_At(mark, "VSSetConstantBuffers", 8), std::vector<const void*>{Terrain().lightBuffer.Get()});
    // Enable_Terrain_Lights was never called here: the set alone is enough for the particles to
    // bind the block.
    EXPECT_FALSE(Terrain().lightsEnabled) << "the particles do not switch the terrain lights on";
}

} // namespace
