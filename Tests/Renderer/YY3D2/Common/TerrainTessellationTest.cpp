// Terrain tessellation on the CPU fake back end: the class set's entries, the mask, which draws go as
// patches, the displacement bounds, the TERRAIN_TESS vertex shaders, the ring of statistics queries
// and the batching refusal of the terrain pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/UploadTrace.h"
#include "Tests/Renderer/YY3D2/Common/TerrainFixture.h"

namespace {

// Primitive types and topologies as Direct3D numbers them; 35 is the patch list with three control
// points, one patch for each triangle.
constexpr uint32_t LINE_LIST = 2;
constexpr uint32_t LINE_STRIP = 3;
constexpr uint32_t TRIANGLE_STRIP = 5;
constexpr uint32_t PATCH_LIST = 35;

class TerrainTessellationTest : public TerrainTest {
protected:
    // Tessellation usable: the flag, hull and domain shaders, a height field and an 8 × 8 class set.
    bool Start_Tessellation(uint32_t extraFlags = 0)
    {
        effects.flags = EFFECT_TERRAIN_TESS | extraFlags;
        if (!Start_Terrain())
            return false;
        Gpu().tessellationShaders = true;
        Set_Height_Field();
        // The heights and the record are filled before Set_Classes, because it hands out their
        // addresses: the set holds pointers into this fixture, not copies.
        classHeights.assign(8 * 8 * 4, 128);
        classRecord.texture = Atlas();
        Set_Classes(2);
        core->Set_Terrain_Pass(true);
        core->Set_Terrain_Tessellation(true);
        return true;
    }
    void Set_Classes(uint32_t count, float heightsFlag = 1.0f)
    {
        classes = {};
        classes.texture = &classRecord;
        classes.scaleU = 1.0f / 64.0f;
        classes.scaleV = 32.0f / 256.0f;
        classes.classCount = count;
        // The whole array is written whatever count says, so a count above its size still finds
        // known data in every entry. Field 1 carries the entry's own index, which lets a test see
        // in the constants which class landed where.
        for (uint32_t i = 0; i < TESSELLATION_CLASSES; ++i) {
            classes.classes[i][0] = 0.25f;
            classes.classes[i][1] = static_cast<float>(i);
            classes.classes[i][2] = 0.125f;
            classes.classes[i][3] = heightsFlag;
        }
        classes.heights = classHeights.data();
        classes.width = 8;
        classes.height = 8;
        core->Set_Tessellation_Classes(&classes, true);
    }
    bool Drew_Patches() const
    {
        // The last topology in the whole log decides, so a draw that sets no topology leaves the
        // answer of the draw before it.
        const std::vector<FakeGpu::Call> topologies = Gpu().Calls_Named("IASetPrimitiveTopology");
        return !topologies.empty() && topologies.back().value == PATCH_LIST;
    }
    float Tess_Constant(uint32_t index) const { return Float_At(Bytes_Of(Terrain().tessBuffer.Get()), index); }

    std::vector<uint8_t> classHeights;
    TerrainTextureRecord classRecord;
    TessellationClassSet classes = {};
};

TEST_F(TerrainTessellationTest, AClassSetUsesAtMost256ClassesAndNeutralEntriesForEmptyOnes)
{
    ASSERT_TRUE(Start_Tessellation());
    Set_Classes(300, 0.0f);
    // Set_Classes has already passed the set on, so the changed entry takes effect with the second
    // call below.
    classes.classes[5][2] = 0.0f; // size 0
    // A count of 300 reads only the 256 entries the set holds (the sanitizer build sees any read past them).
    core->Set_Tessellation_Classes(&classes, true);
    EXPECT_FALSE(Terrain().anyDisplacement);
    Draw();
    ASSERT_TRUE(Drew_Patches());
    // The classes begin at float 32 with four floats each: class 255 has its index field at 32 +
    // 1020 + 1 = 1053, and class 5 begins at 32 + 20 = 52.
    EXPECT_FLOAT_EQ(Tess_Constant(32 + 4 * 255 + 1), 255.0f) << "class 255 is kept";
    const float neutral[4] = {Tess_Constant(32 + 20), Tess_Constant(32 + 21), Tess_Constant(32 + 22),
                              Tess_Constant(32 + 23)};
    EXPECT_EQ(std::vector<float>(neutral, neutral + 4), (std::vector<float>{0.0f, 0.0f, 2.0f, 0.0f}));
    EXPECT_FLOAT_EQ(Tess_Constant(7), 0.0f) << "no class has height tiles: no displacement";
    EXPECT_FLOAT_EQ(Tess_Constant(3), 16.0f) << "the factor setting";
    EXPECT_FLOAT_EQ(Tess_Constant(2), 1.0f / 8.0f) << "1 / pixel setting";
}

TEST_F(TerrainTessellationTest, AMaskOfAnotherSizeIsIgnored)
{
    ASSERT_TRUE(Start_Tessellation());
    Draw(); // the class textures are made with the first tessellated draw
    std::vector<std::string> lines;
    // The trace is process-wide and its callback refers to the local lines, so it has to be
    // switched off again before this test returns. 256 does not fit a byte and turns the fill byte
    // off.
    UploadTrace::Enable(true, 256);
    UploadTrace::Begin_Frame([&](const char* line) { lines.emplace_back(line); }, 1, true);
    const std::vector<uint8_t> wrong(9 * 8, 0);
    core->Upload_Tessellation_Mask(wrong.data(), 9, 8);
    EXPECT_EQ(Count("UpdateSubresource"), 0u);
    const std::vector<uint8_t> right(8 * 8, 0);
    core->Upload_Tessellation_Mask(right.data(), 8, 8);
    UploadTrace::End_Frame();
    UploadTrace::Enable(false, 256);
    EXPECT_EQ(Count("UpdateSubresource"), 1u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("tessmask") != std::string::npos; }));
    EXPECT_EQ(Terrain().mask[0], 0);
}

TEST_F(TerrainTessellationTest, OnlyTriangleListsWithANonNegativeAmountGoAsPatches)
{
    struct Case {
        const char* name;
        float amount;
        uint32_t type;
        bool patches;
    };
    // An amount of 0 still goes as patches, -0.1 does not. The patch case comes first so that the
    // hull and domain stages are bound when the second case has to unbind them.
    const Case cases[] = {{"amount 0", 0.0f, TRIANGLE_LIST, true},
                          {"amount -0.1", -0.1f, TRIANGLE_LIST, false},
                          {"line list", 1.0f, LINE_LIST, false},
                          {"line strip", 1.0f, LINE_STRIP, false},
                          {"triangle strip", 1.0f, TRIANGLE_STRIP, false}};
    ASSERT_TRUE(Start_Tessellation());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effects.tessellation = c.amount;
        Draw(c.type, 2);
        EXPECT_EQ(Drew_Patches(), c.patches);
        EXPECT_EQ(Terrain().drawTessellated, c.patches);
        EXPECT_EQ(Terrain().stagesBound, c.patches) << "a plain draw unbinds the hull and domain stages";
    }
    EXPECT_FALSE(Terrain().stagesBound) << "the last plain draw unbound the hull and domain stages";
}

TEST_F(TerrainTessellationTest, TheDisplacementBoundFollowsRockAndTerrainAmounts)
{
    ASSERT_TRUE(Start_Tessellation(EFFECT_ROCK_TESS | EFFECT_TERRAIN_ROCK));
    core->Set_Tessellation_Classes(&classes, false);
    EXPECT_FLOAT_EQ(core->Get_Terrain_Displacement(), 0.0f) << "no class set";
    core->Set_Tessellation_Classes(&classes, true);
    Write_Rock_Files();
    const TerrainDetailTable table = Table(28, 28);
    core->Set_Terrain_Detail_Grid(&table);
    // Rock gives 1.5 × 0.5 × 4 = 3.0, and 0.6 of that is 1.8. Terrain gives 0.45 × 1.0. The larger
    // one is the bound, not the sum of 2.25.
    effects.rockTessellation = 1.5f;
    effects.terrainRock = 0.5f;
    effects.tessellation = 1.0f;
    EXPECT_FLOAT_EQ(core->Get_Terrain_Displacement(), 1.8f) << "max(0.6 × 3.0, 0.45 × 1)";
    EXPECT_FLOAT_EQ(Terrain().rockDisplacement, 3.0f) << "1.5 × 0.5 × 4";
    effects.flags |= EFFECT_SHADOW_MAP;
    Shadow_Frame();
    const float range = core->Get_Shadow_State().depthRange;
    ASSERT_GT(range, 0.0f);
    // Constant 30 holds the bound divided by the shadow map's depth range, so multiplying by the
    // range gives the bound back.
    EXPECT_NEAR(Mask_Constant(30) * range, 1.8f, 1e-4f) << "the shadow mask widens its depth test by the bound";
    core->Present();
    effects.flags &= ~EFFECT_SHADOW_MAP;
    // With the rock amount at 0 the terrain's 0.45 wins; the probe then makes it 3.6.
    effects.rockTessellation = 0.0f;
    EXPECT_FLOAT_EQ(core->Get_Terrain_Displacement(), 0.45f) << "the terrain amount alone";
    effects.terrainTessProbe = 1;
    EXPECT_FLOAT_EQ(core->Get_Terrain_Displacement(), 8.0f * 0.45f) << "the probe multiplies by 8";
}

TEST_F(TerrainTessellationTest, VertexShadersByKeyAndAFailedKeyIsNotCompiledAgain)
{
    ASSERT_TRUE(Start_Tessellation());
    Draw();
    EXPECT_EQ(core->Get_Tessellation_Vertex_Shader(256), nullptr);
    const auto& attempts = Gpu().compileAttempts;
    EXPECT_EQ(
        std::count(attempts.begin(), attempts.end(), "ffp.vs.hlsl vs_5_0 HAS_DIFFUSE=1 NUM_TEXCOORDS=0 TERRAIN_TESS=1"),
        1)
        << "the position-and-colour key";
    // From here on the compiler fails. Two requests for key 1 must leave one attempt, because a
    // failure that was not remembered would be compiled again on each request.
    Gpu().compileFailure = E_FAIL;
    EXPECT_EQ(core->Get_Tessellation_Vertex_Shader(1), nullptr);
    EXPECT_EQ(core->Get_Tessellation_Vertex_Shader(1), nullptr);
    // rfind with position 0 is a prefix test; the prefix ends inside NUM_TEXCOORDS, so the number
    // of texture coordinates does not matter.
    EXPECT_EQ(
        std::count_if(attempts.begin(), attempts.end(),
                      [](const std::string& a) { return a.rfind("ffp.vs.hlsl vs_5_0 HAS_NORMAL=1 NUM", 0) == 0; }),
        1);
}

TEST_F(TerrainTessellationTest, WithAll32QueriesBusyNoMeasurementIsTaken)
{
    ASSERT_TRUE(Start_Tessellation());
    Gpu().queryResultsReady = false;
    // The indices follow the fields of D3D11's pipeline statistics: 5 is CInvocations, 8 is
    // HSInvocations and 9 is DSInvocations.
    Gpu().pipelineStatistics[8] = 10; // patches
    Gpu().pipelineStatistics[9] = 70; // points
    Gpu().pipelineStatistics[5] = 90; // triangles
    // Switching off ends a measurement and switching on begins the next. As no result is ready,
    // each one keeps its query, and 32 rounds use up the ring.
    for (int pass = 0; pass < 32; ++pass) {
        core->Set_Terrain_Tessellation(false);
        core->Set_Terrain_Tessellation(true);
    }
    // A measurement that still runs is ended before counting, so a further Begin could come just
    // from the switch on below.
    core->Set_Terrain_Tessellation(false);
    const size_t begun = Count("Begin");
    core->Set_Terrain_Tessellation(true);
    EXPECT_EQ(Count("Begin"), begun) << "every query is still waiting for its data";
    EXPECT_EQ(Terrain().runningQuery, -1);
    // Once results are ready the next round gets a query back, so exactly one more Begin appears.
    Gpu().queryResultsReady = true;
    core->Set_Terrain_Tessellation(false);
    core->Set_Terrain_Tessellation(true);
    EXPECT_EQ(Count("Begin"), begun + 1);
    core->Present();
    char text[4096];
    core->Get_Frame_Statistics_Text(text, sizeof text);
    EXPECT_NE(std::string(text).find(" tessellation zeichnungen"), std::string::npos) << text;
    EXPECT_EQ(Terrain().runningQuery, -1) << "the frame's end ends the running query";
    EXPECT_FALSE(Terrain().tessOn);
}

TEST_F(TerrainTessellationTest, TheTerrainPassFormsNoInstancedBatch)
{
    ASSERT_TRUE(Start_Tessellation());
    // Tessellation is off so that the terrain pass flag alone decides. The three draws are
    // identical: outside the pass they merge into one instanced draw, inside it they stay three
    // plain draws.
    core->Set_Terrain_Tessellation(false);
    for (const bool terrainPass : {true, false}) {
        SCOPED_TRACE(terrainPass);
        core->Set_Terrain_Pass(terrainPass);
        const size_t mark = Gpu().calls.size();
        core->Begin_Instancing();
        for (int i = 0; i < 3; ++i)
            core->Draw_Indexed_Primitive(TRIANGLE_LIST, 0, 0, 3, 0, 1);
        core->End_Instancing();
        EXPECT_EQ(Since(mark, "DrawIndexedInstanced").size(), terrainPass ? 0u : 1u);
        EXPECT_EQ(Since(mark, "DrawIndexed").size(), terrainPass ? 3u : 0u);
    }
}

} // namespace
