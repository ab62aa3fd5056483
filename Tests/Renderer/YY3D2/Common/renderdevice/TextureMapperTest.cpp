// Texture mappers over a recording render core, driven by the renderer's sync time: every kind's
// identity and what its Apply sends, the linear offset with and without clamp, grids (direction,
// wrap, cells, bad arguments), axes, rotation centre, zig-zag, the bump matrix and the matrix mapper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BaseLib/INIClass.h"
#include "BaseLib/Straw.h"
#include "DeviceLayerFixture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Last_Stage_State compares these two numbers with the second argument of the recorded calls,
// which holds the state.
constexpr uint32_t TSS_TEXCOORDINDEX = 11;
constexpr uint32_t TSS_TEXTURETRANSFORMFLAGS = 24;

// The text is put under an [Args] header because Make reads that section name. The straw reads
// straight from `whole`, so that string has to live until Load is done. An empty text leaves a
// bare section, which gives a mapper its default values.
INIClass Arguments(const std::string& text)
{
    INIClass ini;
    const std::string whole = "[Args]\n" + text;
    BufferStraw straw(whole.data(), int(whole.size()));
    ini.Load(straw);
    return ini;
}

// The argument set dies when this returns, so a mapper may read it only in its constructor. The
// caller gets the first reference and ends it with Release_Ref.
template <typename Mapper>
Mapper* Make(const std::string& text, uint32_t stage = 0)
{
    const INIClass ini = Arguments(text);
    return new Mapper(ini, "Args", stage);
}

// Row r of the matrix applied to the column (s, t, 1, 0).
float Apply_Row(const Matrix4x4& matrix, int r, float s, float t)
{
    // The shift of a two-coordinate transform sits in Z, where the tests below read it as
    // matrix[0].Z. W is multiplied by 0 and left out, so this does not suit the environment
    // mappers, whose shift AxisLetters reads from W.
    return matrix[r].X * s + matrix[r].Y * t + matrix[r].Z;
}

// Mappers are driven in two ways: At moves the clock and asks for the matrix alone, while Apply
// sends states and transforms to the recording backend, where Last_Stage_State finds them.
class TextureMapperTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // Puts the clock at 0 so that a time set by an earlier test does not become the start of
        // this one.
        YY3D::Sync(0);
    }

    // The clock has to move before the matrix is calculated, because the calculation is what
    // carries a mapper forward to the present sync time. The clock stays at this time afterwards,
    // so a test that makes another mapper and counts from 0 calls Sync(0) first.
    Matrix4x4 At(TextureMapperClass& mapper, uint32_t milliseconds)
    {
        YY3D::Sync(milliseconds);
        Matrix4x4 matrix;
        mapper.Calculate_Texture_Matrix(matrix);
        return matrix;
    }

    // Goes through the recorded calls in order and keeps the last match, so a later value replaces
    // an earlier one. 0xFFFFFFFF means that the state was not sent for this stage since the calls
    // were last cleared.
    uint32_t Last_Stage_State(uint32_t stage, uint32_t state) const
    {
        uint32_t value = 0xFFFFFFFFu;
        for (const RecordedCall& call : backend.Calls_Of(35))
            if (call.args[0] == stage && call.args[1] == state)
                value = call.args[2];
        return value;
    }
};

TEST_F(TextureMapperTest, EveryKindHasItsIdentityAndSendsItsSource)
{
    struct Kind {
        uint32_t kind;
        int32_t id; // -1: no mapper
        uint32_t source;
        uint32_t flags;
        bool timeVariant;
        bool normals;
    };
    // 5 differs from the stage, which is 1, so a mapper that sent its stage number instead of the
    // argument would fail. Kind 4 has to send 5, while kind 1 sends 0x30000 whatever is passed.
    const uint32_t M = 5; // the material's coordinate set passed to Apply
    // Ids do not simply follow the kinds: 1 to 4 give 3, 2, 4 and 1, while 6 to 20 give the kind
    // plus 2. Normals are needed exactly where the source is 0x10000 or 0x30000, and kind 3 is the
    // only one with flags 259.
    const Kind kinds[] = {
        {0, -1, 0, 0, false, false},       {1, 3, 0x30000, 2, false, true},   {2, 2, 0x10000, 2, false, true},
        {3, 4, 0x20000, 259, true, false}, {4, 1, M, 2, true, false},         {5, -1, 0, 0, false, false},
        {6, 8, M, 2, false, false},        {7, 9, M, 2, true, false},         {8, 10, M, 2, true, false},
        {9, 11, M, 2, true, false},        {10, 12, M, 2, true, false},       {11, 13, M, 2, true, false},
        {12, 14, 0x10000, 2, false, true}, {13, 15, 0x30000, 2, false, true}, {14, 16, 0x10000, 2, true, true},
        {15, 17, 0x30000, 2, true, true},  {16, 18, M, 2, true, false},       {17, 19, 0x10000, 2, true, true},
        {18, 20, M, 2, true, false},       {19, 21, 0x10000, 2, true, true},  {20, 22, 0x30000, 2, true, true},
        {21, -1, 0, 0, false, false},      {255, -1, 0, 0, false, false},
    };
    // There is no Args section in here at all, so each kind also has to be makeable from its
    // defaults.
    const INIClass empty;
    for (const Kind& k : kinds) {
        TextureMapperClass* mapper = Create_Texture_Mapper(k.kind, empty, "Args", 1);
        if (k.id < 0) {
            EXPECT_EQ(mapper, nullptr) << k.kind;
            continue;
        }
        ASSERT_NE(mapper, nullptr) << k.kind;
        EXPECT_EQ(mapper->Mapper_ID(), k.id) << k.kind;
        EXPECT_EQ(mapper->Is_Time_Variant(), k.timeVariant) << k.kind;
        EXPECT_EQ(mapper->Needs_Normals(), k.normals) << k.kind;
        // Both records are emptied so that the count of one transform and the two states below
        // come from this Apply alone.
        backend.calls.clear();
        backend.transformsSent.clear();
        mapper->Apply(M);
        ASSERT_EQ(backend.transformsSent.size(), 1u) << k.kind;
        EXPECT_EQ(backend.transformsSent[0].first, 17u) << "stage 1's texture transform";
        EXPECT_EQ(Last_Stage_State(1, TSS_TEXCOORDINDEX), k.source) << k.kind;
        EXPECT_EQ(Last_Stage_State(1, TSS_TEXTURETRANSFORMFLAGS), k.flags) << k.kind;
        // Keep the cache from hiding the next kind's values.
        RenderDevice::Invalidate_Cached_State();
        // The clone is a separate object with its own reference, so both are released.
        TextureMapperClass* clone = mapper->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->Mapper_ID(), k.id);
        EXPECT_NE(clone, mapper);
        clone->Release_Ref();
        mapper->Release_Ref();
    }
    // Stages above 1 are stage 1.
    TextureMapperClass* high = Create_Texture_Mapper(6, empty, "Args", 7);
    EXPECT_EQ(high->Get_Stage(), 1u);
    high->Release_Ref();
}

TEST_F(TextureMapperTest, LinearOffsetWrapsOrClamps)
{
    struct Case {
        const char* arguments;
        uint32_t milliseconds;
        float u;
    };
    // The offset falls by speed times seconds. Without ClampFix it is wrapped: 0.5 + 0.25 stays
    // 0.75, and -1.5 becomes 0.5. With ClampFix it is held between -scale and +scale: -2 stops at
    // -1 for a scale of 1, but stays -2 when UScale is 3.
    const Case cases[] = {
        {"UPerSec=0.5", 1000, 0.5f},                 // 0 - 0.5 wrapped into [0, 1)
        {"UPerSec=0.5", 3000, 0.5f},                 // -1.5 wrapped
        {"UPerSec=-0.25\nUOffset=0.5", 1000, 0.75f}, // negative speeds move up
        {"UPerSec=2\nClampFix=1", 1000, -1.0f},      // stops at -scale
        {"UPerSec=-2\nClampFix=yes", 1000, 1.0f},    // stops at +scale
        {"UPerSec=2\nClampFix=1\nUScale=3", 1000, -2.0f},
    };
    for (const Case& c : cases) {
        // The case before left the clock at 1000 or 3000 ms, and the expected offsets count from
        // 0, so the clock goes back before the mapper is made.
        YY3D::Sync(0);
        auto* mapper = Make<LinearOffsetTextureMapperClass>(c.arguments);
        const Matrix4x4 matrix = At(*mapper, c.milliseconds);
        EXPECT_NEAR(matrix[0].Z, c.u, 1e-5f) << c.arguments;
        EXPECT_NEAR(mapper->Get_Current_U(), c.u, 1e-5f) << c.arguments;
        mapper->Release_Ref();
    }
    // A mapper that is not calculated does not move; Reset goes to 0, not to the starting offset.
    YY3D::Sync(0);
    auto* mapper = Make<LinearOffsetTextureMapperClass>("UPerSec=0.5\nUOffset=0.125\nVOffset=0.25");
    EXPECT_NEAR(At(*mapper, 0)[1].Z, 0.25f, 1e-6f);
    mapper->Reset();
    EXPECT_NEAR(At(*mapper, 0)[0].Z, 0.0f, 1e-6f);
    // The source now stands at 0 after its Reset, so 0.125 can only come from the starting offset
    // that it still keeps.
    TextureMapperClass* clone = mapper->Clone();
    EXPECT_NEAR(At(*clone, 0)[0].Z, 0.125f, 1e-6f) << "a clone starts from the starting offset";
    clone->Release_Ref();
    mapper->Release_Ref();
}

TEST_F(TextureMapperTest, GridStepsBackwardsAndWraps)
{
    struct Step {
        uint32_t milliseconds;
        int32_t frame;
    };
    struct Case {
        const char* arguments;
        int32_t frames;
        std::vector<Step> steps;
    };
    // Four frames a second is 250 ms a frame, and Log2Width=2 gives 4 × 4 = 16 cells. A negative
    // speed starts at the last frame: 3750 ms is 15 steps, from 15 down to 0, and the 16th wraps
    // to 15. Last=6 is a count, so the frames are 0 to 5. Offset=-1 wraps to the last of 4 frames.
    const Case cases[] = {
        {"FPS=-4\nLog2Width=2", 16, {{0, 15}, {249, 15}, {250, 14}, {500, 13}, {3750, 0}, {4000, 15}}},
        {"FPS=-4\nLog2Width=2\nLast=6", 6, {{0, 5}, {1250, 0}, {1500, 5}}},
        {"FPS=4\nLog2Width=2\nOffset=14", 16, {{0, 14}, {250, 15}, {500, 0}}},
        {"FPS=0\nLog2Width=2\nOffset=3", 16, {{0, 3}, {100000, 3}}},
        {"FPS=4\nLog2Width=1\nOffset=-1", 4, {{0, 3}, {250, 0}}},
    };
    for (const Case& c : cases) {
        YY3D::Sync(0);
        auto* grid = Make<GridTextureMapperClass>(c.arguments);
        EXPECT_EQ(grid->Get_Frame_Count(), c.frames) << c.arguments;
        // One mapper goes through all the steps with rising times, so time that did not fill a
        // frame must be kept: nothing changes at 249 ms, yet 1 ms later the frame steps.
        for (const Step& step : c.steps) {
            // The matrix is not used; the call is made because calculating it moves the frame on.
            At(*grid, step.milliseconds);
            EXPECT_EQ(grid->Get_Current_Frame(), step.frame) << c.arguments << " at " << step.milliseconds;
        }
        grid->Release_Ref();
    }
}

TEST_F(TextureMapperTest, GridCellOffsetsAndBoundedArguments)
{
    // Frame 5 in a grid 4 cells wide is column 5 % 4 = 1 and row 5 / 4 = 1, so both shifts are one
    // cell, 0.25. FPS=0 holds the frame there.
    auto* grid = Make<GridTextureMapperClass>("FPS=0\nLog2Width=2\nOffset=5");
    const Matrix4x4 matrix = At(*grid, 0);
    EXPECT_FLOAT_EQ(matrix[0].Z, 0.25f);
    EXPECT_FLOAT_EQ(matrix[1].Z, 0.25f);
    grid->Release_Ref();

    struct Case {
        const char* arguments;
        uint32_t msPerFrame;
        int32_t log2Width;
        int32_t frames;
    };
    // A frame lasts at least 1 ms, whatever the sign of the speed. Log2Width is held to 0 to 8, so
    // 40 gives 256 × 256 = 65536 frames and -3 gives one. A negative Last still leaves one frame,
    // and the last case also shows the defaults of 1000 ms and Log2Width 1.
    const Case cases[] = {
        {"FPS=5000", 1, 1, 4}, // 1000 / 5000 truncates to 0
        {"FPS=-100000\nLast=3", 1, 1, 3},
        {"FPS=10\nLog2Width=40", 100, 8, 65536},
        {"FPS=10\nLog2Width=-3", 100, 0, 1},
        {"Last=-7", 1000, 1, 1},
    };
    for (const Case& c : cases) {
        YY3D::Sync(0);
        auto* bounded = Make<GridTextureMapperClass>(c.arguments);
        EXPECT_EQ(bounded->Get_Ms_Per_Frame(), c.msPerFrame) << c.arguments;
        EXPECT_EQ(bounded->Get_Log2_Width(), c.log2Width) << c.arguments;
        EXPECT_EQ(bounded->Get_Frame_Count(), c.frames) << c.arguments;
        // This time is close to the top of 32 bits. At 1 ms a frame the number of steps does not
        // fit a signed 32-bit integer, where it would read as -16, so the frame is checked against
        // both ends of its range.
        At(*bounded, 0xFFFFFFF0u);
        EXPECT_GE(bounded->Get_Current_Frame(), 0);
        EXPECT_LT(bounded->Get_Current_Frame(), c.frames);
        bounded->Release_Ref();
    }
}

TEST_F(TextureMapperTest, AxisLetters)
{
    // Only the first letter counts, in either case, which is why "yes" gives 1. An unknown letter
    // or a missing entry gives 2, the same as Z.
    const std::pair<const char*, uint32_t> cases[] = {{"Axis=y", 1}, {"Axis=Y", 1}, {"Axis=x", 0},  {"Axis=Q", 2},
                                                      {"Axis=Z", 2}, {"", 2},       {"Axis=yes", 1}};
    for (const auto& [arguments, axis] : cases) {
        auto* mapper = Make<WSEnvironmentMapperClass>(arguments);
        EXPECT_EQ(mapper->Get_Axis(), axis) << arguments;
        mapper->Release_Ref();
        auto* grid = Make<GridWSClassicEnvironmentMapperClass>(arguments);
        EXPECT_EQ(grid->Get_Axis(), axis) << arguments;
        grid->Release_Ref();
    }
    // With an identity view, axis Z maps camera x and y from [-1, 1] to [0, 1].
    auto* mapper = Make<WSClassicEnvironmentMapperClass>("Axis=Z");
    const Matrix4x4 matrix = At(*mapper, 0);
    // The scale and the shift are both one half: 0.5 × -1 + 0.5 = 0 here, and 0.5 × 1 + 0.5 = 1 on
    // the next line.
    EXPECT_FLOAT_EQ(matrix[0].X * -1.0f + matrix[0].W, 0.0f);
    EXPECT_FLOAT_EQ(matrix[1].Y * 1.0f + matrix[1].W, 1.0f);
    mapper->Release_Ref();
}

TEST_F(TextureMapperTest, RotationKeepsItsCentreAndZigZagTurnsAtHalfPeriod)
{
    auto* rotate = Make<RotateTextureMapperClass>("Speed=0.3\nUCenter=0.5\nVCenter=0.5");
    // At 0.3 turns a second the later times are 0.12, 0.33 and 0.75 of a turn. The centre has to
    // map to itself at each of them.
    for (uint32_t ms : {0u, 400u, 1100u, 2500u}) {
        const Matrix4x4 matrix = At(*rotate, ms);
        EXPECT_NEAR(Apply_Row(matrix, 0, 0.5f, 0.5f), 0.5f, 1e-5f) << ms;
        EXPECT_NEAR(Apply_Row(matrix, 1, 0.5f, 0.5f), 0.5f, 1e-5f) << ms;
    }
    // A quarter turn (0.25 turns a second for 1000 ms) takes (1, 0.5) to (0.5, 1).
    YY3D::Sync(0);
    rotate->Release_Ref();
    rotate = Make<RotateTextureMapperClass>("Speed=0.25\nUCenter=0.5\nVCenter=0.5");
    const Matrix4x4 quarter = At(*rotate, 1000);
    // Seen from the centre, (1, 0.5) is (0.5, 0). The quarter turn makes that (0, 0.5), and adding
    // the centre back gives (0.5, 1). A turn the other way would give 0 in the second row.
    EXPECT_NEAR(Apply_Row(quarter, 0, 1.0f, 0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(Apply_Row(quarter, 1, 1.0f, 0.5f), 1.0f, 1e-5f);
    rotate->Release_Ref();

    YY3D::Sync(0);
    // The offset rises for the first half of the 2 second period and falls for the second: 0.5 s
    // gives 0.5, 1 s gives 1, 1.5 s gives 0.5 again. 2.25 s is 0.25 s into the next period. The
    // peak stays 1 and is not wrapped to 0, and a positive speed moves up here, unlike in the
    // plain linear offset.
    auto* zigzag = Make<ZigZagLinearOffsetTextureMapperClass>("Period=2\nUPerSec=1");
    EXPECT_NEAR(At(*zigzag, 500)[0].Z, 0.5f, 1e-5f);
    EXPECT_NEAR(At(*zigzag, 1000)[0].Z, 1.0f, 1e-5f);
    EXPECT_NEAR(At(*zigzag, 1500)[0].Z, 0.5f, 1e-5f);
    EXPECT_NEAR(At(*zigzag, 2250)[0].Z, 0.25f, 1e-5f);
    zigzag->Release_Ref();
    // A period of 0 has no half to turn at, so the mapper stands still at exactly 0 in spite of
    // its speed.
    auto* still = Make<ZigZagLinearOffsetTextureMapperClass>("Period=0\nUPerSec=1");
    EXPECT_EQ(At(*still, 7000)[0].Z, 0.0f);
    still->Release_Ref();
}

TEST_F(TextureMapperTest, StepSineAndRandomKeepTheirRules)
{
    // Two steps a second of 0.125: after 1600 ms three steps.
    auto* step = Make<StepLinearOffsetTextureMapperClass>("UStep=0.125\nSPS=2");
    // 1.6 s at 2 steps a second is 3.2 steps. Only the 3 whole ones count, and 3 × 0.125 = 0.375.
    EXPECT_NEAR(At(*step, 1600)[0].Z, 0.375f, 1e-5f);
    step->Release_Ref();
    auto* stillStep = Make<StepLinearOffsetTextureMapperClass>("UStep=0.125\nSPS=0");
    EXPECT_EQ(At(*stillStep, 5000)[0].Z, 0.0f);
    stillStep->Release_Ref();

    // A quarter period of a 1 Hz sine reaches the amplitude.
    YY3D::Sync(0);
    // The phase is counted in units of pi. At 250 ms the angle is pi / 2, and VPhase=0.5 adds
    // another pi / 2, so V is at sin(pi), about 0, while U is at its peak.
    auto* sine = Make<SineLinearOffsetTextureMapperClass>("UAmp=0.5\nVPhase=0.5");
    const Matrix4x4 matrix = At(*sine, 250);
    EXPECT_NEAR(matrix[0].Z, 0.5f, 1e-4f);
    EXPECT_NEAR(matrix[1].Z, std::sin(3.14159265f * 0.5f + 3.14159265f * 0.5f), 1e-4f);
    sine->Release_Ref();

    // FPS 0 keeps the first draw; translations stay inside (-1, 1).
    YY3D::Sync(0);
    auto* random = Make<RandomTextureMapperClass>("UPerSec=0.3");
    const Matrix4x4 first = At(*random, 100);
    const Matrix4x4 later = At(*random, 2000);
    // Equal rotation terms show that no new draw was made. The translation is random, so only its
    // range can be tested.
    EXPECT_EQ(first[0].X, later[0].X);
    EXPECT_GT(later[0].Z, -1.0f);
    EXPECT_LT(later[0].Z, 1.0f);
    random->Release_Ref();
}

TEST_F(TextureMapperTest, BumpMatrixFromTheSineTable)
{
    EXPECT_NEAR(Table_Sin(3.14159265f * 0.5f), 1.0f, 1e-5f);
    EXPECT_NEAR(Table_Cos(0.0f), 1.0f, 1e-5f);
    // A negative angle and one of nearly 16 turns check that the argument is folded into a single
    // period before the table is read.
    EXPECT_NEAR(Table_Sin(-3.14159265f * 0.5f), -1.0f, 1e-5f);
    EXPECT_NEAR(Table_Sin(0.3f), std::sin(0.3f), 1e-4f);
    EXPECT_NEAR(Table_Sin(100.0f), std::sin(100.0f), 1e-4f);

    // A quarter turn a second for 1000 ms at scale 2: (cos, -sin, sin, cos) × 2 = (0, -2, 2, 0).
    auto* bump = Make<BumpEnvTextureMapperClass>("BumpRotation=0.25\nBumpScale=2");
    YY3D::Sync(1000);
    // Apply is used rather than At, because the four bump values go out as stage states 7 to 10
    // and not in the texture matrix.
    bump->Apply(0);
    const float expected[4] = {0.0f, -2.0f, 2.0f, 0.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        // The state carries the bits of a float, so they are copied rather than converted. If a
        // value was never sent, the 0xFFFFFFFF from Last_Stage_State reads as a NaN, and the
        // comparison fails.
        const uint32_t bits = Last_Stage_State(0, 7 + i);
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        EXPECT_NEAR(value, expected[i], 1e-4f) << i;
    }
    bump->Release_Ref();
}

TEST_F(TextureMapperTest, MatrixMapperIsNeverClonedAndProjects)
{
    auto* projector = new MatrixMapperClass(0);
    // Because Clone gives null, a copied material has an empty mapper slot, while the original
    // keeps its projector.
    EXPECT_EQ(projector->Clone(), nullptr);
    VertexMaterialClass material;
    material.Set_Mapper(projector, 0);
    VertexMaterialClass copy(material);
    EXPECT_EQ(copy.Get_Mapper(0), nullptr);
    EXPECT_EQ(material.Get_Mapper(0), projector);

    // An identity view-projection on a texture of 64: k = 31/64.
    Matrix4x4 identity;
    projector->Set_View_Projection(identity, 64.0f);
    // This is a reference into the mapper, so the check after the second Set_View_Projection reads
    // the new matrix without asking for it again.
    const Matrix4x4& texture = projector->Get_Texture_Matrix();
    // 31/64 is half of the texture less one texel: x = -1 goes to 0 and x = 1 to 62/64. Y has the
    // opposite sign because texture rows run downwards.
    EXPECT_FLOAT_EQ(texture[0].X, 31.0f / 64.0f);
    EXPECT_FLOAT_EQ(texture[0].W, 31.0f / 64.0f);
    EXPECT_FLOAT_EQ(texture[1].Y, -31.0f / 64.0f);
    EXPECT_FLOAT_EQ(texture[2].Z, 0.5f);
    EXPECT_FLOAT_EQ(projector->Get_Gradient_Direction()[2], -1.0f);
    // The flag is read while the projection is set, so Set_View_Projection has to be called again
    // for the depth row to change sign.
    projector->flags = MatrixMapperClass::FLAG_INVERT_DEPTH_GRADIENT;
    projector->Set_View_Projection(identity, 64.0f);
    EXPECT_FLOAT_EQ(texture[2].Z, -0.5f);

    // The index is the mapping type. Type 1 is the only one with flags 259, and type 3 the only
    // one with source 0x10000. None of them sends the coordinate set 3 that is passed to Apply.
    const std::pair<uint32_t, uint32_t> types[] = {{0x20000, 2}, {0x20000, 259}, {0x20000, 2}, {0x10000, 2}};
    for (uint32_t type = 0; type < 4; ++type) {
        // The matrix stays the same through the loop, and types 0 and 2 have the same states.
        // Dropping the cached state makes each pass send its own values again.
        RenderDevice::Invalidate_Cached_State();
        backend.transformsSent.clear();
        projector->mappingType = type;
        projector->Apply(3);
        EXPECT_EQ(backend.transformsSent.size(), 1u) << type;
        EXPECT_EQ(Last_Stage_State(0, TSS_TEXCOORDINDEX), types[type].first) << type;
        EXPECT_EQ(Last_Stage_State(0, TSS_TEXTURETRANSFORMFLAGS), types[type].second) << type;
    }
    backend.transformsSent.clear();
    // A type past the four known ones sends no transform.
    projector->mappingType = 4;
    projector->Apply(3);
    EXPECT_TRUE(backend.transformsSent.empty());
    projector->Release_Ref();
}

} // namespace
