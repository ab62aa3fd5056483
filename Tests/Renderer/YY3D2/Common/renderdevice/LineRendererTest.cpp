// The line group and the two ribbon renderers on a recording render core: vertex and triangle
// counts, widths on screen, subdivision and noise, chunks, merging, texture mapping and scrolling,
// and the 16-bit limits of every draw.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/LineGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/LineRenderers.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"

// Holds what each renderer test passes to Render: a camera left at its defaults, treated as an eye
// at the origin, so points with negative z lie in front of it. The sphere is the same unit ball
// for every test although the points lie 5 to 50 units away, so no expected value here rests on
// tight bounds. Renderers are made inside the tests, so settings such as subdivision or scrolling
// cannot leak from one test to the next.
class LineRendererTest : public LineDrawTest {
protected:
    // Must stay declared before info: members are initialised in declaration order, and info is
    // built from this camera.
    CameraClass camera;
    RenderInfoClass info{camera};
    const SphereClass sphere{Vector3(0.0f, 0.0f, 0.0f), 1.0f};
    const Matrix3D identity = Matrix3D();

    // Sets just shader and width; everything else keeps its default, so a test shows in its own
    // body each setting its numbers depend on.
    LineStripRendererClass Opaque_Line(float width)
    {
        LineStripRendererClass line;
        line.Set_Shader(ShaderClass(OPAQUE_WORD));
        line.Set_Width(width);
        return line;
    }
};

using LineGroupTest = LineRendererTest;

namespace {

// Points along x at depth -distance (camera space: the eye at the origin).
std::vector<Vector3> Straight_Line(int32_t count, float distance, float step = 1.0f)
{
    // The integer division centres the points on x = 0: a count of 3 with step 1 gives -1, 0, 1.
    // With an even count the line lies half a step to the left: 300 points at step 0.05 run from
    // -7.5 to 7.45.
    std::vector<Vector3> points;
    for (int32_t i = 0; i < count; ++i)
        points.emplace_back(float(i - count / 2) * step, 0.0f, -distance);
    return points;
}

float Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).Length();
}

} // namespace

// ---- line group ----

TEST_F(LineGroupTest, PyramidsAndPrismsGiveTheirVertexAndTriangleCounts)
{
    // Expected totals for three segments. A pyramid (mode 0) has 4 triangles and 4 vertices, so 12
    // and 12; a prism (mode 1) has 8 triangles and 6 vertices, so 24 and 18.
    struct Case {
        uint32_t mode;
        uint32_t triangles;
        uint32_t vertices;
    };
    auto* heads = Share_Of(std::vector<Vector3>{{0, 0, -5}, {1, 0, -5}, {2, 0, -5}});
    auto* tails = Share_Of(std::vector<Vector3>{{0, 1, -5}, {1, 1, -5}, {2, 1, -5}});
    for (const Case& c : {Case{0, 12, 12}, Case{1, 24, 18}}) {
        // Both cases share one recording core; without this the second case would also see the
        // first one's draw and the count of 1 would fail.
        core.Clear_Calls();
        LineGroupClass group;
        group.Set_Shader(ShaderClass(OPAQUE_WORD));
        group.Set_Line_Mode(c.mode);
        group.Set_Line_Size(0.1f);
        group.Set_Line_Frame(2.5f);
        group.Set_Arrays(heads, tails, nullptr, nullptr, nullptr, nullptr, nullptr, -1);
        group.Render(info);
        const std::vector<RecordedDraw> draws = Draws();
        ASSERT_EQ(draws.size(), 1u) << c.mode;
        EXPECT_EQ(draws[0].triangleCount, c.triangles) << c.mode;
        EXPECT_EQ(draws[0].vertexCount, c.vertices) << c.mode;
        // The line frame is handed on as u to every vertex, not just to the heads or the tails.
        for (const DrawnVertex& v : draws[0].vertices)
            EXPECT_FLOAT_EQ(v.u, 2.5f);
        // Segment 1's tail (its first vertex in mode 0, its fourth in mode 1) carries v = 1.
        const DrawnVertex& tail = draws[0].vertices[c.mode == 0 ? 4 : 9];
        EXPECT_FLOAT_EQ(tail.v, 1.0f);
        // The tail lies at y = 1. A pyramid ends in that very point, while a prism has a corner
        // there that is moved out by the line size, 1 + 0.1 = 1.1.
        EXPECT_NEAR(tail.position.Y, c.mode == 0 ? 1.0f : 1.1f, 1e-5f);
    }
    heads->Release_Ref();
    tails->Release_Ref();
}

TEST_F(LineGroupTest, ManyPrismsDrawInBatchesWithinTheSixteenBitLimits)
{
    // Far too much for one draw: 20000 prisms need 120000 vertices and 160000 triangles, so the
    // group has to split them.
    std::vector<Vector3> points(20000, Vector3(0.0f, 0.0f, -5.0f));
    auto* heads = Share_Of(points);
    auto* tails = Share_Of(points);
    LineGroupClass group;
    group.Set_Shader(ShaderClass(OPAQUE_WORD));
    group.Set_Line_Mode(LineGroupClass::LINE_MODE_PRISMS);
    group.Set_Arrays(heads, tails, nullptr, nullptr, nullptr, nullptr, nullptr, -1);
    // The test gives up its references before the draw, so the arrays live through Render only by
    // the references the group itself took in Set_Arrays.
    heads->Release_Ref();
    tails->Release_Ref();
    group.Render(info);
    uint32_t triangles = 0;
    const std::vector<RecordedCall> draws = core.Calls_Of(46);
    ASSERT_GT(draws.size(), 1u);
    for (const RecordedCall& draw : draws) {
        EXPECT_LE(draw.args[3], 65535u);
        // 21845 triangles are 65535 indices, the most a 16-bit index count can hold.
        EXPECT_LE(draw.args[5], 21845u);
        triangles += draw.args[5];
    }
    // The sum over all batches shows that no prism is lost or drawn twice where one batch ends and
    // the next begins.
    EXPECT_EQ(triangles, 20000u * 8u);
}

// ---- segmented-line renderer ----

TEST_F(LineRendererTest, SideViewKeepsTheWidthOnScreen)
{
    // L is the distance from the eye to the middle point and h the half width; the renderer is
    // given the full width 2h.
    const float L = 10.0f;
    const float h = 0.5f;
    LineStripRendererClass line = Opaque_Line(2.0f * h);
    const std::vector<Vector3> points = Straight_Line(3, L);
    line.Render(info, identity, 3, points.data(), sphere);
    ASSERT_EQ(line.Last_Chunks().size(), 1u);
    // Three points with two sides each give 6 vertices, and two segments with two triangles each
    // give 4 triangles. A merge would lower both counts.
    EXPECT_EQ(line.Last_Chunks()[0].vertices, 6u) << "nothing merged";
    EXPECT_EQ(line.Last_Chunks()[0].triangles, 4u);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertexCount, 6u);
    EXPECT_EQ(draws[0].triangleCount, 4u);
    // An edge vertex is the foot of the perpendicular from the point onto the plane through the
    // eye and the edge, which is slightly less than h away: 0.5 * 10 / sqrt(100.25) = 0.49938. The
    // difference from 0.5 is about six times the tolerance, so a plain offset by h would fail.
    const float expected = h * L / std::sqrt(L * L + h * h);
    for (int point = 0; point < 3; ++point) {
        for (int side = 0; side < 2; ++side) {
            const DrawnVertex& v = draws[0].vertices[size_t(2 * point + side)];
            EXPECT_NEAR(Distance(v.position, points[size_t(point)]), expected, 1e-4f) << point << " side " << side;
            EXPECT_FLOAT_EQ(v.u, float(side)) << "across the width in mode 0";
        }
    }
    // Side 0 is the upper edge and side 1 the lower one. Swapping them would turn the triangles'
    // winding and mirror u across the width.
    EXPECT_GT(draws[0].vertices[0].position.Y, 0.0f);
    EXPECT_LT(draws[0].vertices[1].position.Y, 0.0f);
}

TEST_F(LineRendererTest, CoincidentPointsStillGiveTwoTriangles)
{
    LineStripRendererClass line = Opaque_Line(1.0f);
    // The segment has length zero and therefore no direction; normalising it without a special
    // case would divide by zero and put NaN or infinity into the positions.
    const Vector3 points[2] = {{0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, -5.0f}};
    line.Render(info, identity, 2, points, sphere);
    ASSERT_EQ(line.Last_Chunks().size(), 1u);
    EXPECT_EQ(line.Last_Chunks()[0].triangles, 2u);
    for (const LineVertex& v : std::vector<LineVertex>(line.Last_Vertices().begin(), line.Last_Vertices().begin() + 4))
        EXPECT_TRUE(std::isfinite(v.position.X) && std::isfinite(v.position.Y) && std::isfinite(v.position.Z));
}

TEST_F(LineRendererTest, FixedNoiseRepeatsExactlyAndFreeNoiseDoesNot)
{
    const std::vector<Vector3> points = Straight_Line(3, 10.0f);
    // The same renderer draws the same points twice. With fixed noise the second result must match
    // exactly; with free noise a single moved vertex is enough to make same false.
    for (bool fixed : {true, false}) {
        LineStripRendererClass line = Opaque_Line(0.2f);
        line.Set_Subdivision_Level(2);
        line.Set_Noise_Amplitude(0.1f);
        // Merging could drop vertices depending on the noise, and then neither the count of 18 nor
        // the comparison by index would hold.
        line.Set_Option(LineRendererSettings::LINE_OPT_MERGE, false);
        line.Set_Option(LineRendererSettings::LINE_OPT_FIXED_NOISE, fixed);
        line.Render(info, identity, 3, points.data(), sphere);
        ASSERT_EQ(line.Last_Chunks().size(), 1u);
        // Level 2 splits each segment into 2 * 2 = 4 parts, so two segments have 8 parts and 9
        // points, with two vertices each.
        EXPECT_EQ(line.Last_Chunks()[0].vertices, 18u) << "two segments of four, nine points";
        // A copy, because the next Render fills the renderer's vertex list anew.
        const std::vector<LineVertex> first(line.Last_Vertices().begin(), line.Last_Vertices().begin() + 18);
        line.Render(info, identity, 3, points.data(), sphere);
        bool same = true;
        for (size_t i = 0; i < first.size(); ++i)
            same = same && first[i].position == line.Last_Vertices()[i].position;
        EXPECT_EQ(same, fixed) << (fixed ? "fixed" : "free");
    }
}

TEST_F(LineRendererTest, LongLinesDrawInOverlappingChunks)
{
    // The expected chunks hold up to 128 subdivided parts and share their end point with the next
    // chunk. At level 0, 300 points have 299 segments: 128 + 128 + 43, so 129, 129 and 44 points.
    // At level 7 one segment already has 128 parts, so 4 points give three chunks of 2.
    struct Case {
        int32_t points;
        uint32_t level;
        std::vector<int32_t> chunks;
    };
    // A level above 7 is clamped (chunks of 2 points, the loop advancing by one).
    for (const Case& c : {Case{300, 0, {129, 129, 44}}, Case{4, 9, {2, 2, 2}}}) {
        LineStripRendererClass line = Opaque_Line(0.1f);
        line.Set_Subdivision_Level(c.level);
        EXPECT_LE(line.Get_Subdivision_Level(), 7u);
        const std::vector<Vector3> points = Straight_Line(c.points, 20.0f, 0.05f);
        line.Render(info, identity, c.points, points.data(), sphere);
        std::vector<int32_t> chunks;
        for (const auto& chunk : line.Last_Chunks())
            chunks.push_back(chunk.inputPoints);
        EXPECT_EQ(chunks, c.chunks) << c.points << " points at level " << c.level;
    }
}

TEST_F(LineRendererTest, ZigZagMergesUnlessTheAbortFactorForbids)
{
    // Turns of 67 degrees (the line never folds back) on steps much shorter than the width: the inner
    // edges cross.
    std::vector<Vector3> points;
    // Every step is about 0.072 long while the line is 1.0 wide, so neighbouring segments overlap
    // over nearly their whole width.
    for (int i = 0; i < 9; ++i)
        points.emplace_back(float(i) * 0.06f, float(i % 2) * 0.04f, -10.0f);
    struct Case {
        bool merge;
        float abort;
        bool fewer;
    };
    // With merging off the factor has no effect. With merging on, 0.0 lets the edges merge while
    // the small factor 0.01 stops it, so zero means no abort limit and not the strictest one.
    for (const Case& c : {Case{false, 1.5f, false}, Case{true, 0.0f, true}, Case{true, 0.01f, false}}) {
        LineStripRendererClass line = Opaque_Line(1.0f);
        line.Set_Option(LineRendererSettings::LINE_OPT_MERGE, c.merge);
        line.Set_Merge_Abort_Factor(c.abort);
        line.Render(info, identity, 9, points.data(), sphere);
        ASSERT_EQ(line.Last_Chunks().size(), 1u);
        // 18 is the unmerged count, 9 points with two vertices each; a lower number means that at
        // least one pair was merged away.
        EXPECT_EQ(line.Last_Chunks()[0].vertices < 18u, c.fewer)
            << "merge " << c.merge << " abort " << c.abort << ": " << line.Last_Chunks()[0].vertices << " vertices";
    }
}

TEST_F(LineRendererTest, AlongModeTilesPerInputPointAndScrollWraps)
{
    const std::vector<Vector3> points = Straight_Line(3, 10.0f);
    LineStripRendererClass along = Opaque_Line(0.2f);
    along.Set_Texture_Mapping_Mode(LineStripRendererClass::LINE_MAP_ALONG);
    along.Set_Texture_Tile_Factor(2.0f);
    along.Render(info, identity, 3, points.data(), sphere);
    for (int i = 0; i < 6; ++i) {
        // The integer division i / 2 gives both sides of a point the same value, so with a tile
        // factor of 2 the vertices carry v = 0, 0, 2, 2, 4, 4.
        EXPECT_FLOAT_EQ(along.Last_Vertices()[size_t(i)].v, float(2 * (i / 2))) << i;
        EXPECT_FLOAT_EQ(along.Last_Vertices()[size_t(i)].u, 0.0f) << i;
    }

    // The clock is set before the renderer is made and again before it draws, so exactly 1000 ms
    // pass for the scrolling.
    YY3D::Sync(1000);
    LineStripRendererClass scrolling = Opaque_Line(0.2f);
    scrolling.Set_Current_UV_Offset(0.9f, 0.0f);
    // 0.5 per second, given per millisecond. After 1000 ms the offset is 0.9 + 0.5 = 1.4, which
    // wraps to 0.4.
    scrolling.Set_UV_Offset_Rate_Per_Millisecond(0.5f * 0.001f, 0.0f);
    YY3D::Sync(2000);
    scrolling.Render(info, identity, 3, points.data(), sphere);
    EXPECT_NEAR(scrolling.Get_U_Offset(), 0.4f, 1e-5f);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(scrolling.Last_Vertices()[size_t(i)].v, 0.0f) << "mode 0: v is the offset";
    // Vertex 1 is side 1 of the first point: its u of 1 across the width plus the offset 0.4. Only
    // the offset wraps, not the sum.
    EXPECT_NEAR(scrolling.Last_Vertices()[1].u, 1.4f, 1e-5f);
}

TEST_F(LineRendererTest, LinePropertiesRecordSetsTheRenderer)
{
    EmitterLinePropertiesRecord record = {};
    // The mapping mode travels in the flag word from bit 24 upwards, beside the option bits, so
    // the line below that compares Get_Options expects both together.
    record.Flags = LineRendererSettings::LINE_OPT_FIXED_NOISE | (2u << 24);
    // Out of range on purpose: level 12 is cut to 7, and the tile factor of 80 below to 50.
    record.SubdivisionLevel = 12;
    record.NoiseAmplitude = 0.25f;
    record.MergeAbortFactor = 3.0f;
    record.TextureTileFactor = 80.0f;
    record.UPerSec = 500.0f;
    LineStripRendererClass line;
    line.Init_From_Line_Properties(record);
    EXPECT_EQ(line.Get_Options(), LineRendererSettings::LINE_OPT_FIXED_NOISE | (2u << 24));
    EXPECT_EQ(line.Get_Subdivision_Level(), 7u);
    EXPECT_FLOAT_EQ(line.Get_Texture_Tile_Factor(), 50.0f);
    // The record gives the rate per second and the renderer keeps it per millisecond: 500 / 1000 =
    // 0.5.
    EXPECT_FLOAT_EQ(line.Get_U_Rate(), 0.5f);
    // 9 is no known mapping mode, so the mode 2 from the first record has to survive the second
    // call.
    record.Flags = 9u << 24;
    line.Init_From_Line_Properties(record);
    EXPECT_EQ(line.Get_Texture_Mapping_Mode(), 2u) << "an unknown mode keeps the old one";
}

// ---- streak renderer ----

TEST_F(LineRendererTest, LongStreaksDrawInChunksWithinTheSixteenBitLimits)
{
    // Chosen so that a single draw would fail on triangles alone: 11000 points need 22000
    // vertices, which fit 16 bits, but 21998 triangles, more than 21845.
    const int32_t count = 11000;
    const std::vector<Vector3> points = Straight_Line(count, 50.0f, 0.01f);
    const std::vector<Vector4> colours(size_t(count), Vector4(1.0f, 0.5f, 0.0f, 1.0f));
    const std::vector<float> widths(size_t(count), 0.05f);
    StreakStripRendererClass streak;
    streak.Set_Shader(ShaderClass(OPAQUE_WORD));
    streak.Render(info, identity, count, points.data(), colours.data(), widths.data(), sphere, nullptr);
    const std::vector<RecordedCall> draws = core.Calls_Of(46);
    // One draw for every 128 segments begun: 10999 segments fill 85 chunks, and the remaining 119
    // need one more, so 86.
    EXPECT_EQ(draws.size(), size_t((count - 1 + 127) / 128));
    uint32_t triangles = 0;
    for (const RecordedCall& draw : draws) {
        EXPECT_LE(draw.args[3], 65535u);
        EXPECT_LE(draw.args[5], 21845u);
        triangles += draw.args[5];
    }
    EXPECT_EQ(triangles, uint32_t(2 * (count - 1)));
}

TEST_F(LineRendererTest, StreakWidthsColoursAndWordsArePerPoint)
{
    const std::vector<Vector3> points = Straight_Line(3, 10.0f);
    // The blue of 2 in the last colour is deliberate: packed without clamping it would not fit its
    // 8 bits and would spill into green.
    const Vector4 colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 2, 1}};
    const float widths[3] = {0.1f, 0.2f, 0.4f};
    // Just the last point's word has bit 0 set, so a v of 1 at any point shows whose word that
    // point was given.
    const uint32_t words[3] = {0, 0, 1};
    StreakStripRendererClass streak;
    streak.Set_Shader(ShaderClass(OPAQUE_WORD));
    streak.Render(info, identity, 3, points.data(), colours, widths, sphere, words);
    ASSERT_EQ(streak.Last_Chunks().size(), 1u);
    // Point p owns the vertices 2p and 2p + 1, so indices 0, 2 and 4 below are the first side of
    // each point.
    const std::vector<LineVertex>& v = streak.Last_Vertices();
    // The last point's half width comes from its own width (0.4), the middle one's joins 0.2 and 0.4.
    const float L = 10.0f;
    // The same perpendicular foot as in the side-view test, with 0.16 = 0.4 squared. A streak's
    // width counts fully to each side, while the line renderer halves its width.
    EXPECT_NEAR(Distance(v[4].position, points[2]), 0.4f * L / std::sqrt(L * L + 0.16f), 1e-4f);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_EQ(v[2].colour, 0xFF00FF00u);
    EXPECT_EQ(v[4].colour, 0xFF0000FFu) << "components clamped before packing";
    EXPECT_FLOAT_EQ(v[2].v, 1.0f) << "the middle point takes bit 0 of the following point's word";
    EXPECT_FLOAT_EQ(v[0].v, 0.0f);
    // The last point has no following point to read from, so its own set bit does not show up
    // here.
    EXPECT_FLOAT_EQ(v[4].v, 0.0f);
}
