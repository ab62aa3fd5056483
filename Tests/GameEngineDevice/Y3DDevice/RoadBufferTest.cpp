// The road buffer on the CPU: segments from the map's road point pairs, chains and connection
// counts, the terrain-following meshes with row decimation, and the per-type fill with its limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/MapWriter/MapWriter.h"
#include "Tools/MapWriter/SampleMaps.h"

namespace {

constexpr int32_t P1 = MapObject::FILE_FLAG_ROAD_POINT1;
constexpr int32_t P2 = MapObject::FILE_FLAG_ROAD_POINT2;

class RoadBufferTest : public ::testing::Test {
protected:
    RoadBufferTest() : previousGlobal(TheWritableGlobalData), previousRoads(TheTerrainRoads)
    {
        TheWritableGlobalData = &global;
        TheTerrainRoads = &roads;
        TerrainRoadType* lane = roads.newRoad("Lane");
        lane->texture = "Lane.tga";
        lane->roadWidth = 20.0f;
        lane->roadWidthInTexture = 1.0f;
    }
    ~RoadBufferTest() override
    {
        TheTerrainRoads = previousRoads;
        TheWritableGlobalData = previousGlobal;
    }
    void road(const char* type, float x1, float y1, float x2, float y2, int32_t flags1 = 0, int32_t flags2 = 0)
    {
        writer.addObject({type, {x1, y1, 0.0f}, 0.0f, P1 | flags1, {}});
        writer.addObject({type, {x2, y2, 0.0f}, 0.0f, P2 | flags2, {}});
    }
    // Reads the writer's map (its objects become the map object list) and loads the roads over it.
    std::unique_ptr<Y3DRoadBuffer> load(int32_t side = 40)
    {
        if (!heightsSet)
            writer.setHeights(side, side, 4, std::vector<uint8_t>(static_cast<size_t>(side * side), 16));
        map = Tests::readMap(writer.write());
        EXPECT_NE(map, nullptr);
        auto buffer = std::make_unique<Y3DRoadBuffer>();
        buffer->setHeightMap(map.get());
        buffer->loadRoads();
        return buffer;
    }

    Tests::MapReadScope reading;
    GlobalData global;
    GlobalData* previousGlobal;
    TerrainRoadCollection roads;
    TerrainRoadCollection* previousRoads;
    MapWriter writer;
    bool heightsSet = false; // the test gave the writer its own heights
    std::unique_ptr<WorldHeightMap> map;
};

TEST_F(RoadBufferTest, PairsMakeSegmentsOnceAndUnpairedPointsAreIgnored)
{
    {
        const auto none = load();
        EXPECT_TRUE(none->segments().empty());
        ASSERT_EQ(none->typeRecords().size(), 1u);
        EXPECT_EQ(none->typeRecords()[0].indexCount, 0);
    }
    writer = MapWriter();
    writer.addObject({"Lane", {10.0f, 10.0f, 0.0f}, 0.0f, P1, {}}); // a point 1 not followed by a point 2
    writer.addObject({"Tree", {12.0f, 10.0f, 0.0f}, 0.0f, 0, {}});
    writer.addObject({"Lane", {14.0f, 10.0f, 0.0f}, 0.0f, P2, {}});
    road("Lane", 50.0f, 50.0f, 150.0f, 50.0f);
    road("Lane", 150.0f, 50.0f, 50.0f, 50.0f);    // the same segment, the other way
    road("Lane", 200.0f, 200.0f, 200.0f, 200.0f); // equal points: the second moves by 0.25
    const auto buffer = load();
    ASSERT_EQ(buffer->segments().size(), 2u);
    EXPECT_FLOAT_EQ(buffer->segments()[0].width, 20.0f);
    const Y3DRoadBuffer::Segment& dot = buffer->segments()[1];
    EXPECT_FLOAT_EQ(dot.second.point.x - dot.first.point.x, 0.25f);
}

TEST_F(RoadBufferTest, AnUnlistedRoadIsThirtyWideWithItsNameAsTexture)
{
    road("Gravel", 50.0f, 50.0f, 150.0f, 50.0f, 0x40);
    const auto buffer = load();
    ASSERT_EQ(buffer->segments().size(), 1u);
    const Y3DRoadBuffer::Segment& gravel = buffer->segments()[0];
    EXPECT_FLOAT_EQ(gravel.width, 30.0f);
    EXPECT_FLOAT_EQ(gravel.widthInTexture, 1.0f);
    EXPECT_FLOAT_EQ(gravel.curveRadius, 0.5f);
    const Y3DRoadBuffer::TypeRecord* record = buffer->findRecord(gravel.typeId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->textureName, "Gravel");
    EXPECT_EQ(gravel.typeId, roads.findRoad("Lane")->getID() + 1);
    // Its corners lie 15 either side of the centre line.
    EXPECT_FLOAT_EQ(gravel.first.top.y, 65.0f);
    EXPECT_FLOAT_EQ(gravel.first.bottom.y, 35.0f);
}

TEST_F(RoadBufferTest, ChainsAreGroupedWithTheirEndsCounted)
{
    // Entered out of order: a-b, c-d, then b-c between them.
    road("Lane", 50.0f, 50.0f, 100.0f, 50.0f);
    road("Lane", 150.0f, 50.0f, 200.0f, 50.0f);
    road("Lane", 100.0f, 50.0f, 150.0f, 50.0f);
    const auto buffer = load();
    const auto& list = buffer->segments();
    ASSERT_EQ(list.size(), 3u);
    for (size_t k = 0; k + 1 < list.size(); ++k) {
        EXPECT_TRUE(list[k].first.point == list[k + 1].second.point) << "chain break after entry " << k;
        EXPECT_EQ(list[k].first.connections, 1);
        EXPECT_EQ(list[k + 1].second.connections, 1);
    }
    EXPECT_EQ(list.front().second.connections, 0);
    EXPECT_EQ(list.back().first.connections, 0);
    EXPECT_TRUE(list.front().second.freeEnd);
}

TEST_F(RoadBufferTest, AFlatRoadKeepsTwoRowsAndABendInTheGroundAddsRows)
{
    road("Lane", 50.0f, 100.0f, 250.0f, 100.0f);
    {
        const auto flat = load();
        const Y3DRoadBuffer::Segment& segment = flat->segments().at(0);
        ASSERT_EQ(segment.vertices.size(), 4u);
        EXPECT_EQ(segment.indices.size(), 6u);
        EXPECT_FLOAT_EQ(segment.vertices[0].z, 16 * 0.625f + 5.0f / 64.0f);
        // u runs along the road, a repeat every 4 widths; v is centred on 0.166015625.
        EXPECT_FLOAT_EQ(segment.vertices[2].u, 200.0f / 80.0f);
        EXPECT_FLOAT_EQ(segment.vertices[0].v + segment.vertices[1].v, 2 * 0.166015625f);
        EXPECT_EQ(flat->typeRecords()[0].vertexCount, 4);
    }
    // A ridge two cells wide across the road's middle (array columns 18, 19 = world 140..150).
    const int32_t side = 40;
    std::vector<uint8_t> heights(static_cast<size_t>(side * side), 16);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 18; x <= 19; ++x)
            heights[static_cast<size_t>(y * side + x)] = 80;
    writer.setHeights(side, side, 4, heights);
    heightsSet = true;
    const auto ridge = load();
    const Y3DRoadBuffer::Segment& segment = ridge->segments().at(0);
    EXPECT_GT(segment.vertices.size(), 4u);
    EXPECT_LT(segment.vertices.size(), 2u * 21u) << "the flat stretches are still decimated";
    float highest = 0.0f;
    for (const Y3DRoadBuffer::Vertex& vertex : segment.vertices)
        highest = std::max(highest, vertex.z);
    EXPECT_FLOAT_EQ(highest, 80 * 0.625f + 5.0f / 64.0f);
}

TEST_F(RoadBufferTest, LimitsOfPiecesSegmentsAndTypeBuffers)
{
    {
        // Without decimation a 2,600-unit road has 261 rows: 522 vertices, above 500, so no mesh.
        road("Lane", 10.0f, 100.0f, 2610.0f, 100.0f);
        writer.setHeights(280, 20, 4, std::vector<uint8_t>(280 * 20, 16));
        map = Tests::readMap(writer.write());
        Y3DRoadBuffer buffer;
        buffer.setHeightMap(map.get());
        buffer.setRowDecimation(false);
        buffer.loadRoads();
        ASSERT_EQ(buffer.segments().size(), 1u);
        EXPECT_TRUE(buffer.segments()[0].vertices.empty());
        EXPECT_TRUE(buffer.segments()[0].indices.empty());
    }
    writer = MapWriter();
    for (int i = 0; i < 3; ++i)
        road("Lane", 50.0f, 50.0f + 60.0f * static_cast<float>(i), 150.0f, 50.0f + 60.0f * static_cast<float>(i));
    global.maxRoadSegments = 2;
    EXPECT_EQ(load()->segments().size(), 2u) << "a full list drops further pairs";
    global.maxRoadSegments = 0;
    // Four vertices each: 4 + 4 is not below 8, so only the first fits.
    global.maxRoadVertex = 8;
    EXPECT_EQ(load()->typeRecords()[0].vertexCount, 4);
    global.maxRoadVertex = 9;
    const auto two = load();
    EXPECT_EQ(two->typeRecords()[0].vertexCount, 8);
    const std::vector<uint16_t>& indices = two->typeRecords()[0].indices;
    ASSERT_EQ(indices.size(), 12u);
    EXPECT_EQ(std::vector<uint16_t>(indices.begin() + 6, indices.end()), (std::vector<uint16_t>{5, 4, 6, 5, 6, 7}))
        << "the second segment's indices are rebased";
}

TEST_F(RoadBufferTest, SegmentsOutsideTheWindowAreNotFilled)
{
    road("Lane", 50.0f, 50.0f, 150.0f, 50.0f);
    road("Lane", 50.0f, 300.0f, 150.0f, 300.0f);
    const auto buffer = load();
    buffer->invalidateView();
    // Cells 0..20 x 0..20: world 0..200; the second road (300 +- 10) lies beyond the top edge.
    buffer->updateVisibility(0, 20, 0, 20);
    EXPECT_TRUE(buffer->segments()[0].visible != buffer->segments()[1].visible);
    EXPECT_EQ(buffer->typeRecords()[0].vertexCount, 4);
    // Nothing changes until the view changes again.
    buffer->updateVisibility(0, 40, 0, 40);
    EXPECT_EQ(buffer->typeRecords()[0].vertexCount, 4);
    buffer->invalidateView();
    buffer->updateVisibility(0, 40, 0, 40);
    EXPECT_EQ(buffer->typeRecords()[0].vertexCount, 8);
}

// The junction stage's corners: a straight meet is mitred, a right angle of curve radius 1.5 becomes
// three curve pieces 30 degrees apart with both segments cut back to the tangent points, and a
// corner whose tangent points fall within 0.5 of a far end is mitred.
TEST_F(RoadBufferTest, VisibleTypesAreDrawnWithTheRoadShaderOfTheirTextures)
{
    EXPECT_EQ(Y3DRoadBuffer::roadShader(false, false), 7);
    EXPECT_EQ(Y3DRoadBuffer::roadShader(true, false), 8);
    EXPECT_EQ(Y3DRoadBuffer::roadShader(false, true), 9);
    EXPECT_EQ(Y3DRoadBuffer::roadShader(true, true), 10);
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    road("Lane", 50.0f, 50.0f, 150.0f, 50.0f);
    const auto buffer = load();
    EXPECT_EQ(buffer->drawRoads(nullptr, nullptr, 0, 40, 0, 40), 1);
    size_t roadDraws = 0;
    for (const RecordedCall& call : backend.Calls_Of(46))
        if (call.args[3] == 4 && call.args[5] == 2)
            ++roadDraws;
    EXPECT_EQ(roadDraws, 1u) << "one pass of two triangles over four vertices";
    buffer->invalidateView();
    EXPECT_EQ(buffer->drawRoads(nullptr, nullptr, 20, 40, 20, 40), 0) << "the road lies outside the window";
    RenderDevice::Set_Render_Backend(nullptr);
}

class RoadJunctionTest : public RoadBufferTest {};

TEST_F(RoadJunctionTest, CornersAreMitredOrCurved)
{
    struct Case {
        const char* what;
        float bx, by; // the second segment's far end; the first runs from (100, 100) to (200, 100)
        size_t curves;
    };
    const Case cases[] = {
        {"straight", 300.0f, 100.0f, 0}, {"right angle", 200.0f, 200.0f, 3}, {"short arm", 200.0f, 120.0f, 0}};
    for (const Case& c : cases) {
        writer = MapWriter();
        road("Lane", 100.0f, 100.0f, 200.0f, 100.0f);
        road("Lane", 200.0f, 100.0f, c.bx, c.by);
        const auto buffer = load();
        const auto& list = buffer->segments();
        size_t curves = 0;
        for (const Y3DRoadBuffer::Segment& segment : list)
            curves += segment.kind == Y3DRoadBuffer::KIND_CURVE ? 1 : 0;
        EXPECT_EQ(curves, c.curves) << c.what;
        ASSERT_EQ(list.size(), 2 + c.curves) << c.what;
        if (c.curves == 3) {
            // The radius is 20 x 1.5 = 30: the arms end 30 short of the joint (200, 100).
            bool cutEast = false, cutNorth = false;
            for (size_t k = 0; k < 2; ++k)
                for (const Y3DRoadBuffer::End* end : {&list[k].first, &list[k].second}) {
                    cutEast = cutEast || (std::fabs(end->point.x - 170.0f) < 1e-3f && end->point.y == 100.0f);
                    cutNorth = cutNorth || (end->point.x == 200.0f && std::fabs(end->point.y - 130.0f) < 1e-3f);
                }
            EXPECT_TRUE(cutEast && cutNorth);
            // The arc points lie 30 from the centre (170, 130), 30 degrees apart.
            std::vector<float> angles;
            for (size_t k = 2; k < list.size(); ++k) {
                const float dx = list[k].first.point.x - 170.0f, dy = list[k].first.point.y - 130.0f;
                EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 30.0f, 1e-3f);
                angles.push_back(std::atan2(dy, dx) * 180.0f / 3.14159265f);
            }
            EXPECT_NEAR(std::fabs(angles[1] - angles[0]), 30.0f, 1e-2f);
            EXPECT_NEAR(std::fabs(angles[2] - angles[1]), 30.0f, 1e-2f);
        } else {
            // Mitred: the first segment's corners at the joint lie on the second's edge lines.
            const Y3DRoadBuffer::Segment& east = list[0].first.point.x == 200.0f ? list[0] : list[1];
            const Y3DRoadBuffer::Segment& other = &east == &list[0] ? list[1] : list[0];
            const auto onLine = [](const Y3DRoadBuffer::Point& p, const Y3DRoadBuffer::Point& a,
                                   const Y3DRoadBuffer::Point& b) {
                return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) < 1e-2f;
            };
            EXPECT_TRUE(onLine(other.second.top, east.first.top, east.second.top) ||
                        onLine(other.first.top, east.first.top, east.second.top))
                << c.what;
        }
    }
}

// Three or four arms at one point: the piece kind by their angles, the arms cut back and freed,
// the piece meshed; arms of another road type never join.
TEST_F(RoadJunctionTest, ArmsMeetingAtAPointMakeTheirPiece)
{
    struct Arm {
        const char* type;
        float x, y; // the far end; every arm ends at (200, 200)
    };
    struct Case {
        const char* what;
        std::vector<Arm> arms;
        int32_t kind; // -1: no piece
    };
    const float c = 200.0f;
    const Case cases[] = {
        {"perpendicular branch",
         {{"Lane", 100.0f, c}, {"Lane", 300.0f, c}, {"Lane", c, 300.0f}},
         Y3DRoadBuffer::KIND_TEE},
        {"branch at 45 degrees", {{"Lane", 100.0f, c}, {"Lane", 300.0f, c}, {"Lane", 270.7107f, 270.7107f}}, -2},
        {"arms at 120 degrees",
         {{"Lane", c, 300.0f}, {"Lane", 113.3975f, 150.0f}, {"Lane", 286.6025f, 150.0f}},
         Y3DRoadBuffer::KIND_Y},
        {"four arms",
         {{"Lane", 100.0f, c}, {"Lane", 300.0f, c}, {"Lane", c, 300.0f}, {"Lane", c, 100.0f}},
         Y3DRoadBuffer::KIND_FOUR_WAY},
        {"a branch of another type", {{"Lane", 100.0f, c}, {"Lane", 300.0f, c}, {"Track", c, 300.0f}}, -1},
    };
    for (const Case& test : cases) {
        writer = MapWriter();
        for (const Arm& arm : test.arms)
            road(arm.type, arm.x, arm.y, c, c);
        const auto buffer = load();
        const auto& list = buffer->segments();
        std::vector<int32_t> kinds;
        for (size_t k = test.arms.size(); k < list.size(); ++k)
            kinds.push_back(list[k].kind);
        if (test.kind == -1) {
            EXPECT_TRUE(kinds.empty()) << test.what;
            continue;
        }
        ASSERT_EQ(kinds.size(), 1u) << test.what;
        if (test.kind == -2) {
            EXPECT_TRUE(kinds[0] == Y3DRoadBuffer::KIND_ANGLED_TEE ||
                        kinds[0] == Y3DRoadBuffer::KIND_ANGLED_TEE_MIRRORED)
                << test.what;
        } else {
            EXPECT_EQ(kinds[0], test.kind) << test.what;
        }
        EXPECT_FALSE(list.back().vertices.empty()) << test.what << ": the piece has its mesh";
        // No arm keeps its end at the centre, and every arm end there is free.
        for (size_t k = 0; k < test.arms.size(); ++k)
            for (const Y3DRoadBuffer::End* end : {&list[k].first, &list[k].second}) {
                EXPECT_FALSE(end->point.x == c && end->point.y == c) << test.what << ", arm " << k;
                EXPECT_TRUE(end->freeEnd);
            }
    }
}

// A join end (map flag 0x80) meeting a road of another type is cut along that road and its type is
// drawn after it; with nothing near, its join piece points along its own direction.
TEST_F(RoadJunctionTest, AJoinEndIsCutAlongTheRoadItMeets)
{
    constexpr int32_t JOIN = 0x80;
    road("Lane", 100.0f, 200.0f, 300.0f, 200.0f);
    // A track (30 wide) from the south, slanted, ending on the lane's centre line.
    road("Track", 150.0f, 100.0f, 200.0f, 200.0f, 0, JOIN);
    {
        const auto buffer = load();
        const auto& list = buffer->segments();
        ASSERT_EQ(list.size(), 3u);
        const Y3DRoadBuffer::Segment& track = list[0].typeId == list[2].typeId ? list[0] : list[1];
        const Y3DRoadBuffer::Segment& join = list[2];
        EXPECT_EQ(join.kind, Y3DRoadBuffer::KIND_JOIN);
        // The cut runs along the lane: both new corners at the joining end lie on y = 200.
        EXPECT_NEAR(track.second.top.y, 200.0f, 1e-3f);
        EXPECT_NEAR(track.second.bottom.y, 200.0f, 1e-3f);
        EXPECT_NEAR(join.second.point.x, 200.0f, 1e-3f) << "the cut direction is the lane's, turned";
        const Y3DRoadBuffer::TypeRecord* lane =
            buffer->findRecord(list[0].typeId == join.typeId ? list[1].typeId : list[0].typeId);
        const Y3DRoadBuffer::TypeRecord* joining = buffer->findRecord(join.typeId);
        ASSERT_NE(lane, nullptr);
        ASSERT_NE(joining, nullptr);
        EXPECT_GT(joining->drawOrder, lane->drawOrder);
    }
    writer = MapWriter();
    road("Track", 150.0f, 100.0f, 200.0f, 200.0f, 0, JOIN);
    const auto alone = load();
    ASSERT_EQ(alone->segments().size(), 2u);
    const Y3DRoadBuffer::Segment& join = alone->segments()[1];
    EXPECT_EQ(join.kind, Y3DRoadBuffer::KIND_JOIN);
    const float dx = join.second.point.x - join.first.point.x, dy = join.second.point.y - join.first.point.y;
    EXPECT_NEAR(dx * 50.0f + dy * 100.0f, -100.0f * std::sqrt(50.0f * 50.0f + 100.0f * 100.0f), 1e-1f)
        << "100 units back along the track";
}

// The sample "roads" map: its tee, Y, curve, crossing and join each make their pieces.
TEST_F(RoadJunctionTest, TheSampleRoadsMapMakesEveryPiece)
{
    TerrainRoadType* lane = roads.newRoad("SampleLane");
    lane->roadWidth = 22.0f;
    lane->roadWidthInTexture = 0.9f;
    writer = SampleMaps::roads();
    heightsSet = true;
    const auto buffer = load();
    std::map<int32_t, int> kinds;
    for (const Y3DRoadBuffer::Segment& segment : buffer->segments()) {
        ++kinds[segment.kind];
        EXPECT_FALSE(segment.vertices.empty()) << "kind " << segment.kind;
    }
    EXPECT_EQ(kinds, (std::map<int32_t, int>{{Y3DRoadBuffer::KIND_SEGMENT, 13},
                                             {Y3DRoadBuffer::KIND_CURVE, 3},
                                             {Y3DRoadBuffer::KIND_TEE, 1},
                                             {Y3DRoadBuffer::KIND_FOUR_WAY, 1},
                                             {Y3DRoadBuffer::KIND_Y, 1},
                                             {Y3DRoadBuffer::KIND_JOIN, 1}}));
}

} // namespace
