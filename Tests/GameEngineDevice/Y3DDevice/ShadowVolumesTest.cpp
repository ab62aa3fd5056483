// Stencil shadow volumes on the recording render core: the buffer-slot allocator, the shadow
// geometry (weld, neighbours, silhouettes, side walls) and the volumetric shadow manager's update
// rules, stencil passes and device reset, with meshes built by the model writer.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DBufferSlotAllocator.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowGeometry.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DVolumetricShadow.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/GameEngineDevice/Y3DDevice/ShadowVolumeFixtures.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace shadow_volumes {

using namespace Tests;
using mesh_fixture::Held;
using mesh_fixture::Load_Mesh;

using Allocator = Y3DBufferSlotAllocator;

// Device buffers need a render core; the recording one gives them memory.
class RecordingCore : public ::testing::Test {
protected:
    // A base constructor runs before the members of a derived fixture are made, so allocators and
    // managers declared there find the backend already in place.
    RecordingCore() { RenderDevice::Set_Render_Backend(&backend); }
    // Members of derived fixtures are destroyed before this body runs, so they can still give
    // their buffers back through the backend. `backend` itself goes only after the pointer is
    // cleared.
    ~RecordingCore() override { RenderDevice::Set_Render_Backend(nullptr); }
    RecordingBackend backend;
};

// ---- the buffer-slot allocator ----

class ShadowSlotAllocatorTest : public RecordingCore {
protected:
    Allocator allocator;
};

TEST_F(ShadowSlotAllocatorTest, RequestsRoundToStepsOf32AndFreedSlotsComeBackOnlyForTheirFormatAndClass)
{
    // The allocator is asked with a format's index, and getVertexFormat turns that index into the
    // device's format code.
    EXPECT_EQ(Allocator::getVertexFormat(0), 2u);
    EXPECT_EQ(Allocator::getVertexFormat(17), 580u);
    // Sizes round up to the next multiple of 32: 1 becomes 32 and 33 becomes 64. The first slot
    // takes entries 0 to 31, so the second starts at 32.
    Allocator::VertexSlot* one = allocator.allocateVertexSlot(0, 1);
    Allocator::VertexSlot* sixtyFour = allocator.allocateVertexSlot(0, 33);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(sixtyFour, nullptr);
    EXPECT_EQ(one->size, 32);
    EXPECT_EQ(sixtyFour->size, 64);
    EXPECT_EQ(sixtyFour->start, 32) << "carved from the front of the same block";
    EXPECT_EQ(one->block->capacity, 8192);

    // 40 also rounds to 64, so the freed slot would fit the next request by size. Only the
    // different format keeps it from being handed out.
    allocator.releaseVertexSlot(sixtyFour);
    Allocator::VertexSlot* otherFormat = allocator.allocateVertexSlot(1, 40);
    ASSERT_NE(otherFormat, nullptr);
    EXPECT_NE(otherFormat, sixtyFour);
    EXPECT_NE(otherFormat->block, sixtyFour->block);
    // With the format matching as well, the same slot record comes back at its old place in the
    // block, instead of a new one being carved.
    Allocator::VertexSlot* again = allocator.allocateVertexSlot(0, 40);
    EXPECT_EQ(again, sixtyFour);
    EXPECT_EQ(again->start, 32);

    Allocator::IndexSlot* indices = allocator.allocateIndexSlot(100);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->size, 128);
    EXPECT_EQ(indices->block->capacity, 32768);
}

TEST_F(ShadowSlotAllocatorTest, RequestsAboveTheLargestClassGetBlocksOfTheirSizeAndAreReusedOnlyAtThatSize)
{
    // 8,200 rounds to 257 x 32 = 8,224, which no longer fits the usual block of 8,192, so the
    // block is made to the rounded size.
    Allocator::VertexSlot* big = allocator.allocateVertexSlot(0, 8200);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->block->capacity, 8224);
    // 33,000 rounds to 1,032 x 32 = 33,024, just over the usual 32,768 indices.
    Allocator::IndexSlot* bigIndices = allocator.allocateIndexSlot(33000);
    ASSERT_NE(bigIndices, nullptr);
    EXPECT_EQ(bigIndices->block->capacity, 33024);

    // 5,000 rounds to 157 x 32 = 5,024. That would fit into a block of 32,768, but a request of
    // this size still gets a block of its own.
    Allocator::IndexSlot* large = allocator.allocateIndexSlot(5000);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->size, 5024);
    EXPECT_EQ(large->block->capacity, 5024);
    allocator.releaseIndexSlot(large);
    // 6,000 rounds to 6,016. The freed slot of 5,024 is not offered for it and stays free for the
    // next request of exactly its size.
    Allocator::IndexSlot* larger = allocator.allocateIndexSlot(6000);
    EXPECT_NE(larger, large) << "another rounded size";
    EXPECT_EQ(allocator.allocateIndexSlot(5000), large);

    Allocator::VertexSlot* largeVertices = allocator.allocateVertexSlot(0, 5000);
    allocator.releaseVertexSlot(largeVertices);
    EXPECT_NE(allocator.allocateVertexSlot(2, 5000), largeVertices) << "another format";
    EXPECT_EQ(allocator.allocateVertexSlot(0, 5000), largeVertices);

    // The count is taken first to show that a refused request leaves no empty block behind.
    const int32_t blocks = allocator.getVertexBlockCount();
    EXPECT_EQ(allocator.allocateVertexSlot(0, 65505), nullptr) << "65,536 entries do not fit 16 bits";
    EXPECT_EQ(allocator.allocateIndexSlot(70000), nullptr);
    EXPECT_EQ(allocator.getVertexBlockCount(), blocks);
    // 65,504 is 2,047 x 32 and needs no rounding, so it is the largest request accepted. One entry
    // more rounds up to 65,536.
    EXPECT_NE(allocator.allocateVertexSlot(0, 65504), nullptr);
}

TEST_F(ShadowSlotAllocatorTest, The33rdBlockOfAKindIsRefusedWhileTheOthersAreFull)
{
    // Each request fills a standard block completely, so after 32 rounds both kinds are at their
    // limit with no room left. Even the smallest request would then need a 33rd block.
    for (int i = 0; i < 32; ++i) {
        ASSERT_NE(allocator.allocateVertexSlot(0, 8192), nullptr) << i;
        ASSERT_NE(allocator.allocateIndexSlot(32768), nullptr) << i;
    }
    EXPECT_EQ(allocator.allocateVertexSlot(0, 32), nullptr);
    EXPECT_EQ(allocator.allocateVertexSlot(3, 32), nullptr) << "the limit counts all formats together";
    EXPECT_EQ(allocator.allocateIndexSlot(32), nullptr);
    // Blocks and slots still number 32 each, so the refusals above added no half-made records.
    EXPECT_EQ(allocator.getVertexBlockCount(), 32);
    EXPECT_EQ(allocator.getVertexSlotCount(), 32);
    EXPECT_EQ(allocator.getIndexSlotCount(), 32);
}

TEST_F(ShadowSlotAllocatorTest, ADeviceResetKeepsEverySlotAndMakesNewBuffersOfTheSameSizes)
{
    // The three requests cover both block sorts: 100 rounds to 128 inside a standard block, 9,000
    // rounds to 9,024 in a block of its own, and 300 indices go into a standard index block.
    Allocator::VertexSlot* a = allocator.allocateVertexSlot(0, 100);
    Allocator::VertexSlot* b = allocator.allocateVertexSlot(6, 9000);
    Allocator::IndexSlot* c = allocator.allocateIndexSlot(300);
    // These are copies by value, because the slots themselves stay where they are and are compared
    // with their earlier contents after the reset.
    const Allocator::VertexSlot before[2] = {*a, *b};
    const Allocator::IndexSlot indexBefore = *c;
    // Only the device buffers go. The block and slot records stay, so pointers held by shadows
    // remain usable across the reset.
    allocator.releaseDeviceResources();
    EXPECT_EQ(a->block->buffer, nullptr);
    EXPECT_EQ(c->block->buffer, nullptr);
    backend.Clear_Calls();
    backend.bufferCreations.clear();
    ASSERT_TRUE(allocator.acquireDeviceResources());
    for (int i = 0; i < 2; ++i) {
        const Allocator::VertexSlot& now = i == 0 ? *a : *b;
        EXPECT_EQ(now.block, before[i].block);
        EXPECT_EQ(now.start, before[i].start);
        EXPECT_EQ(now.size, before[i].size);
        EXPECT_NE(now.block->buffer, nullptr);
    }
    EXPECT_EQ(c->block, indexBefore.block);
    EXPECT_EQ(c->start, indexBefore.start);
    // One buffer is made per block, vertex blocks first. Sizes are in bytes: 12 per position-only
    // vertex, 24 with a normal and 2 per index, so the first is 98,304 bytes.
    ASSERT_EQ(backend.bufferCreations.size(), 3u);
    EXPECT_EQ(backend.bufferCreations[0].size, 8192u * 12u);
    EXPECT_EQ(backend.bufferCreations[1].size, 9024u * 24u) << "position and normal";
    EXPECT_EQ(backend.bufferCreations[2].size, 32768u * 2u);

    // A buffer that can't be created is reported through the return value, and reset must still be
    // able to empty the allocator after such a failed attempt.
    backend.failingBufferCreations = 2;
    EXPECT_FALSE(allocator.acquireDeviceResources());
    backend.failingBufferCreations = 0;
    allocator.reset();
    EXPECT_EQ(allocator.getVertexBlockCount(), 0);
    EXPECT_EQ(allocator.getVertexSlotCount(), 0);
    EXPECT_EQ(allocator.getFirstVertexBlock(0), nullptr);
}

// ---- geometry ----

class ShadowGeometryTest : public mesh_fixture::MeshTest {
protected:
    // The geometry of a mesh made from the shape (its name "Shape"), or null.
    Y3DShadowGeometry* load(const MeshShapeDef& shape)
    {
        mesh = Load_Mesh(Mesh_Chunk(shapeMesh("Shape", shape)));
        if (mesh == nullptr)
            return nullptr;
        // A cached name keeps its geometry, and every shape here is named "Shape". Without
        // emptying the cache, a second load in the same test would return the first shape.
        cache.freeAllGeometry();
        cache.loadGeometry(mesh.get(), "Shape");
        // The lookup uses another case than the load, so names have to match without regard to
        // case. A mesh the cache refused gives null here, which load passes on.
        geometry.reset(cache.getGeometry("shape"));
        return geometry.get();
    }
    Held<MeshClass> mesh;
    Y3DShadowGeometryManager cache;
    // Replaced by each load, so a pointer returned earlier should not be used after the next one.
    // It is declared after the cache and is therefore given back first.
    Held<Y3DShadowGeometry> geometry;
};

// The winding follows the argument order, so the normal points along (b - a) x (c - a). The
// corners (0,0,0), (1,0,0), (0,1,0) give a triangle facing +Z.
MeshShapeDef triangleShape(const Vector3& a, const Vector3& b, const Vector3& c)
{
    MeshShapeDef shape;
    shape.Vertices = {a, b, c};
    shape.Triangles = {{0, 1, 2}};
    shape.SurfaceTypes = {0};
    return shape;
}

// An entry of -1 marks an edge with no neighbour, so the result runs from 0 for a lone triangle to
// 3 for one inside a closed surface.
int32_t neighbourCount(const PolygonNeighbor& record)
{
    int32_t count = 0;
    for (const PolygonNeighbor::Entry& entry : record.entries)
        count += entry.neighbor != -1 ? 1 : 0;
    return count;
}

TEST_F(ShadowGeometryTest, ACubeWithSplitCornersWeldsToEightVerticesAndEveryTriangleFindsThreeNeighbours)
{
    Y3DShadowGeometry* cube = load(splitCubeShape(1.0f));
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->getMeshCount(), 1);
    Y3DShadowGeometryMesh& record = cube->getMesh(0);
    // The mesh keeps its 24 stored corners while the geometry counts the 8 welded ones. Without
    // the weld, a triangle would share only the diagonal of its own face.
    EXPECT_EQ(record.getStoredVertexCount(), 24);
    EXPECT_EQ(record.getVertexCount(), 8);
    EXPECT_EQ(cube->getTotalVertexCount(), 8);
    EXPECT_EQ(record.getSubObjectIndex(), -1);
    // The neighbour records are built by this call, so it has to come before getNeighbors is read.
    record.buildPolygonNeighbors();
    for (const PolygonNeighbor& neighbours : record.getNeighbors())
        EXPECT_EQ(neighbourCount(neighbours), 3) << neighbours.polygon;
    EXPECT_EQ(cache.getCount(), 1);
    cache.loadGeometry(mesh.get(), "SHAPE");
    EXPECT_EQ(cache.getCount(), 1) << "a cached name keeps its geometry";
}

TEST_F(ShadowGeometryTest, TrianglesBackToBackAreNotNeighbours)
{
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    struct Case {
        const char* label;
        Vector3 d;
        bool sameCorners;
        bool neighbours;
    };
    const Case cases[] = {{"the same three corners, opposite windings", c, true, false},
                          {"a shared edge, folded back (opposite normals)", Vector3(0.5f, 1.0f, 0.0f), false, false},
                          {"a shared edge, unfolded (control)", Vector3(0.5f, -1.0f, 0.0f), false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        MeshShapeDef shape = triangleShape(a, b, c);
        shape.Vertices.push_back(k.d);
        // The second triangle runs along the shared edge from b to a. With d at y = 1 its normal
        // is -Z, against +Z for the first triangle. With d at y = -1 both face +Z and count as
        // neighbours.
        shape.Triangles.push_back(k.sameCorners ? Vector3i16{0, 2, 1} : Vector3i16{1, 0, 3});
        shape.SurfaceTypes.push_back(0);
        Y3DShadowGeometry* pair = load(shape);
        ASSERT_NE(pair, nullptr);
        pair->getMesh(0).buildPolygonNeighbors();
        // Both records are read, because the link has to be present, or absent, from either side.
        EXPECT_EQ(neighbourCount(pair->getMesh(0).getNeighbors()[0]), k.neighbours ? 1 : 0);
        EXPECT_EQ(neighbourCount(pair->getMesh(0).getNeighbors()[1]), k.neighbours ? 1 : 0);
    }
}

TEST_F(ShadowGeometryTest, ALitTriangleHasThreeOpenEdgesInWindingOrderAndAnUnlitOneNone)
{
    Y3DShadowGeometry* single = load(triangleShape(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)));
    ASSERT_NE(single, nullptr);
    Y3DShadowGeometryMesh& record = single->getMesh(0);
    ShadowSilhouette lit(record.getSilhouetteCapacity());
    // The light is on the +Z side, which this triangle faces. None of its edges has a neighbour,
    // so all three are open.
    buildSilhouette(record, lit, Vector3(0.2f, 0.2f, 10.0f));
    // `added` counts vertex indices, two per edge, so three edges give 6.
    ASSERT_EQ(lit.added, 6);
    EXPECT_EQ(std::vector<uint16_t>(lit.edges.begin(), lit.edges.begin() + 6),
              std::vector<uint16_t>({0, 1, 1, 2, 2, 0}));
    ShadowSilhouette away(record.getSilhouetteCapacity());
    // The same point below the plane sees the triangle's back, so it is unlit and adds no edge.
    buildSilhouette(record, away, Vector3(0.2f, 0.2f, -10.0f));
    EXPECT_EQ(away.added, 0);
}

TEST_F(ShadowGeometryTest, AConvexMeshGivesOneClosedRingOfTwoVerticesPerEdge)
{
    Y3DShadowGeometry* box = load(Box_Shape(Vector3(0, 0, 0), Vector3(1, 1, 1)));
    ASSERT_NE(box, nullptr);
    Y3DShadowGeometryMesh& record = box->getMesh(0);
    ShadowSilhouette silhouette(record.getSilhouetteCapacity());
    const Vector3 light(30.0f, 20.0f, 100.0f);
    buildSilhouette(record, silhouette, light);
    const int32_t n = silhouette.added;
    // Eight entries are four edges, the smallest outline accepted here for a box.
    ASSERT_GE(n, 8);
    ShadowVolumeGeometry volume;
    volume.flags = ShadowVolumeGeometry::FLAG_DYNAMIC;
    // The room is reserved from the mesh's silhouette capacity, not from this light's outline, and
    // has to be there before constructVolume writes into it.
    volume.prepare(record.getSilhouetteCapacity());
    constructVolume(record, silhouette, light, 2.0f, volume);
    // Each edge takes two entries in the silhouette and becomes a wall of two triangles, so the
    // two counts agree: four edges would give 8 entries and 8 triangles.
    EXPECT_EQ(volume.polygonCount, n);
    EXPECT_EQ(volume.vertexCount, n) << "one pair per edge: the ring closes on its first pair";
    // The chain: each edge starts where the previous one ended, the last ends at the first.
    for (int32_t i = 2; i < n; i += 2)
        EXPECT_EQ(silhouette.edges[size_t(i)], silhouette.edges[size_t(i - 1)]);
    EXPECT_EQ(silhouette.edges[size_t(n - 1)], silhouette.edges[0]);
    // n triangles use 3n indices, and the last edge owns the final six. With n = 8 they start at
    // 18, and entries 20 and 23 must be vertices 0 and 1, the first near and far pair.
    const uint16_t* last = &volume.indices[size_t(3 * (n - 2))];
    EXPECT_EQ(last[2], 0) << "the closing triangles reach back to the first pair";
    EXPECT_EQ(last[5], 1);
    // The far copy of a vertex: p + (p - light) x 2.
    const Vector3 p = volume.vertices[0];
    // For a corner at (1, 1, 1) the step away from the light is (-29, -19, -99), so its far copy
    // would lie at (-57, -37, -197).
    const Vector3 far = p + (p - light) * 2.0f;
    EXPECT_NEAR((volume.vertices[1] - far).Length(), 0.0f, 1e-3f);
}

TEST_F(ShadowGeometryTest, TwoSeparateRingsGiveTwoChainsEachStartingWithItsOwnPair)
{
    Y3DShadowGeometry* boxes = load(twoBoxesShape(Vector3(10.0f, 0.0f, 0.0f)));
    ASSERT_NE(boxes, nullptr);
    Y3DShadowGeometryMesh& record = boxes->getMesh(0);
    ShadowSilhouette silhouette(record.getSilhouetteCapacity());
    const Vector3 light(5.0f, 3.0f, 200.0f);
    buildSilhouette(record, silhouette, light);
    const int32_t n = silhouette.added;
    ShadowVolumeGeometry volume;
    volume.flags = ShadowVolumeGeometry::FLAG_DYNAMIC;
    volume.prepare(record.getSilhouetteCapacity());
    constructVolume(record, silhouette, light, 1.0f, volume);
    EXPECT_EQ(volume.polygonCount, n);
    // The second chain opens with a pair of its own, which adds two vertices, and closing onto
    // that pair saves two again, so the total stays at n.
    EXPECT_EQ(volume.vertexCount, n + 2 - 2) << "two closed rings: one pair per edge";
    // Find where the second chain starts: the first edge that does not start at the previous end.
    int32_t second = -1;
    // The edge at entry i starts with edges[i], and the one before it ends with edges[i - 1].
    // Where they differ the chain breaks; -1 would mean a single unbroken chain.
    for (int32_t i = 2; i < n && second < 0; i += 2)
        if (silhouette.edges[size_t(i)] != silhouette.edges[size_t(i - 1)])
            second = i;
    ASSERT_GT(second, 0);
    EXPECT_EQ(silhouette.edges[size_t(second - 1)], silhouette.edges[0]) << "the first ring closed";
    // The boxes are centred at x = 0 and x = 10, so x = 5 tells which of them a chain belongs to.
    const Vector3 firstStart = record.position(silhouette.edges[0]);
    const Vector3 secondStart = record.position(silhouette.edges[size_t(second)]);
    EXPECT_LT(firstStart.X, 5.0f);
    EXPECT_GT(secondStart.X, 5.0f);
    // The second chain's first triangle starts from its own pair (vertex `second`).
    EXPECT_EQ(volume.indices[size_t(3 * second)], second);
    // Entries, triangles and vertices advance together, two per edge. If the second chain starts
    // at entry 8, then 8 triangles (24 indices) and 8 vertices come before it.
    EXPECT_EQ(volume.vertices[size_t(second)].X, secondStart.X);
}

TEST_F(ShadowGeometryTest, NeighboursThroughTheCornerIndexEqualThePairwiseSearchEntryForEntry)
{
    MeshShapeDef degenerate = Grid_Shape(3, 3, 1.0f);
    // Triangles that name a corner twice have an edge of no length. Both searches must treat them
    // alike, so they are mixed into an otherwise regular grid.
    degenerate.Triangles.push_back({0, 0, 5});
    degenerate.Triangles.push_back({4, 1, 4});
    degenerate.SurfaceTypes.resize(degenerate.Triangles.size(), 0);
    const MeshShapeDef shapes[] = {splitCubeShape(2.0f),
                                   Box_Shape(Vector3(1, 2, 3), Vector3(1, 1, 1)),
                                   Grid_Shape(12, 9, 2.0f),
                                   twoBoxesShape(Vector3(0.0f, 2.0f, 0.0f)),
                                   Random_Triangle_Shape(300, 7, 3.0f, 1.5f),
                                   degenerate};
    int index = 0;
    for (const MeshShapeDef& shape : shapes) {
        SCOPED_TRACE(index++);
        Y3DShadowGeometry* built = load(shape);
        ASSERT_NE(built, nullptr);
        Y3DShadowGeometryMesh& record = built->getMesh(0);
        // The slow search gives the reference result and is copied out before the indexed build
        // fills the record's own neighbours.
        const std::vector<PolygonNeighbor> pairwise = record.pairwiseNeighbors();
        record.buildPolygonNeighbors();
        ASSERT_EQ(record.getNeighbors().size(), pairwise.size());
        // Whole entry sets are compared, so the order of the neighbours within a polygon has to
        // match too, not only which ones were found.
        for (size_t p = 0; p < pairwise.size(); ++p)
            EXPECT_EQ(record.getNeighbors()[p].entries, pairwise[p].entries) << "polygon " << p;
    }
}

TEST_F(ShadowGeometryTest, MeshesBeyondTheSixteenBitSizesGetNoGeometry)
{
    // 4,370 separate triangles: 13,110 welded vertices, above 65,535 / 5.
    EXPECT_EQ(load(Random_Triangle_Shape(4370, 3, 50.0f, 1.0f)), nullptr);
    // 13,107 x 5 is exactly 65,535, so this mesh just fits. One more triangle adds three vertices
    // and brings the product to 65,550.
    EXPECT_NE(load(Random_Triangle_Shape(4369, 3, 50.0f, 1.0f)), nullptr) << "13,107 vertices";
    MeshShapeDef many;
    // Four shared corners keep the vertex count far below its own limit, so only the number of
    // polygons can be the reason for the refusal.
    many.Vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)};
    for (int i = 0; i < 32768; ++i)
        many.Triangles.push_back(i % 2 == 0 ? Vector3i16{0, 1, 2} : Vector3i16{1, 3, 2});
    many.SurfaceTypes.assign(many.Triangles.size(), 0);
    EXPECT_EQ(load(many), nullptr) << "32,768 polygons";
}

// ---- the volumetric shadow manager ----

class VolumetricShadowTest : public RecordingCore {
protected:
    VolumetricShadowTest() : previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        global.useShadowVolumes = true;
        // The manager's constructor takes the light direction from here, so the line has to stay
        // above the one that creates it.
        global.currentTerrainLighting[0].lightPos = {-0.3f, -0.2f, -1.0f};
        shadows = std::make_unique<Y3DShadowManager>();
        camera = new CameraClass();
        camera->Set_View_Plane(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f));
        camera->Set_Clip_Planes(1.0f, 2000.0f);
        Matrix3D placement;
        // The camera hangs 300 above (50, 50), and the tests put their objects near that point so
        // that their volumes are in view.
        placement.Set_Translation(Vector3(50.0f, 50.0f, 300.0f));
        camera->Set_Transform(placement);
    }
    // The order matters: shadows first, then the objects they follow, then the managers, and the
    // assets last. The null test serves the test that has already dropped the managers itself. The
    // loop ends because a released shadow leaves the manager's list.
    ~VolumetricShadowTest() override
    {
        // The shadows' owners give them back before the managers go.
        if (shadows != nullptr)
            while (Y3DVolumetricShadow* shadow = manager().getFirstShadow())
                shadow->release();
        tank.reset();
        tower.reset();
        shadows.reset();
        camera->Release_Ref();
        assets.Free_Assets();
        TheWritableGlobalData = previousGlobal;
    }
    // Valid only while `shadows` is set; a test that resets it must not call this afterwards.
    Y3DVolumetricShadowManager& manager() { return *shadows->getVolumetricShadowManager(); }
    void loadModels()
    {
        // The factory lives only for this call, so both models have to be loaded from it here. The
        // objects are then created from what `assets` keeps.
        MemoryFileFactoryClass files;
        files.Add("shadowtank.y3d", shadowTankFile());
        files.Add("shadowtower.y3d", shadowTowerFile());
        ASSERT_TRUE(assets.Load_3D_Assets("shadowtank.y3d"));
        ASSERT_TRUE(assets.Load_3D_Assets("shadowtower.y3d"));
        tank.reset(assets.Create_Render_Obj("ShadowTank"));
        tower.reset(assets.Create_Render_Obj("Tower"));
        ASSERT_NE(tank, nullptr);
        ASSERT_NE(tower, nullptr);
    }
    // The whole transform is replaced, so a turn given to the object earlier is lost.
    static void place(RenderObjClass& object, const Vector3& at)
    {
        Matrix3D placement;
        placement.Set_Translation(at);
        object.Set_Transform(placement);
    }
    // The request goes through the front manager, as the game's does, and the cast holds because a
    // SHADOW_VOLUME request is answered by the volumetric manager. Null comes back as null. The
    // caller gives the shadow back with release, or leaves it to the fixture's destructor.
    Y3DVolumetricShadow* addShadow(RenderObjClass& object, float sizeX = 0.0f)
    {
        ShadowTypeInfo info;
        info.type = SHADOW_VOLUME;
        info.sizeX = sizeX;
        return static_cast<Y3DVolumetricShadow*>(shadows->addShadow(&object, &info, nullptr));
    }
    void frame()
    {
        // The record is emptied first, so statesSent and the call counts afterwards speak of this
        // frame alone.
        backend.Clear_Calls();
        manager().drawFrame(*camera);
    }
    // The values of render state `state` set during the frame, in order.
    std::vector<uint32_t> statesSent(uint32_t state) const
    {
        std::vector<uint32_t> values;
        for (const RecordedCall& call : backend.calls)
            if (call.slot == RENDER_STATE_SLOT && call.args[0] == state)
                values.push_back(call.args[1]);
        return values;
    }
    static constexpr uint32_t RENDER_STATE_SLOT = 33;

    GlobalData global;
    GlobalData* previousGlobal;
    std::unique_ptr<Y3DShadowManager> shadows;
    CameraClass* camera = nullptr;
    YY3DAssetManager assets;
    Held<RenderObjClass> tank;
    Held<RenderObjClass> tower;
};

TEST_F(VolumetricShadowTest, AStillObjectUnderAFixedSunIsBuiltOnceAndRisesRebuildOnlyAbovePointOne)
{
    loadModels();
    place(*tower, Vector3(50.0f, 50.0f, 0.0f));
    Y3DVolumetricShadow* shadow = addShadow(*tower);
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(shadow->getMeshCount(), 1);
    Y3DVolumetricShadow::MeshVolume& mesh = shadow->getMeshVolume(0);
    frame();
    ASSERT_EQ(mesh.builds, 1);
    ASSERT_NE(mesh.vertexSlot, nullptr) << "a still object lives in buffer slots";
    EXPECT_GT(manager().getDrawnVolumes(), 0);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(mesh.builds, 1);
    EXPECT_EQ(mesh.volume->visibility, ShadowVolumeGeometry::VISIBILITY_VISIBLE);
    // Four frames have been drawn and the count is still 2, so it starts afresh with each frame:
    // one volume times two passes.
    EXPECT_EQ(manager().getDrawnVolumes(), 2) << "tested, queued and drawn in both counting passes";

    place(*tower, Vector3(50.0f, 50.0f, 0.1f));
    frame();
    EXPECT_EQ(mesh.builds, 1) << "0.1 up";
    // The rise is measured from the height of the last build, not from the last frame. The step
    // from 0.1 to 0.2 is again only 0.1, yet the volume is rebuilt because it was built at 0.
    place(*tower, Vector3(50.0f, 50.0f, 0.2f));
    frame();
    EXPECT_EQ(mesh.builds, 2) << "0.2 up";
    // A rise alone rebuilds the volume but leaves it a still one, unlike the turns tested below.
    EXPECT_FALSE(mesh.volume->isDynamic());
}

TEST_F(VolumetricShadowTest, ATurningTurretTurnsDynamicWhileTheHullStaysInItsSlotOnTheModelsLastLevel)
{
    loadModels();
    place(*tank, Vector3(40.0f, 50.0f, 0.0f));
    Y3DVolumetricShadow* shadow = addShadow(*tank);
    ASSERT_NE(shadow, nullptr);
    ASSERT_EQ(shadow->getMeshCount(), 2) << "hull and turret of level 1, not the single hull of level 0";
    auto* hlod = static_cast<HLodClass*>(tank.get());
    EXPECT_EQ(Y3DShadowGeometry::meshObject(tank.get(), 1), hlod->Peek_Lod_Model(1, 1));
    EXPECT_STREQ(Y3DShadowGeometry::meshObject(tank.get(), 1)->Get_Name(), "ShadowTank.TURRET");
    // The drawn level does not decide which meshes cast.
    hlod->Set_LOD_Level(0);
    frame();
    Y3DVolumetricShadow::MeshVolume& hull = shadow->getMeshVolume(0);
    Y3DVolumetricShadow::MeshVolume& turret = shadow->getMeshVolume(1);
    ASSERT_EQ(hull.builds, 1);
    ASSERT_EQ(turret.builds, 1);
    EXPECT_NE(turret.vertexSlot, nullptr);

    // The bone has to be captured before Control_Bone can steer it in place of the animation.
    hlod->Capture_Bone(SHADOW_TANK_TURRET_BONE);
    for (int step = 1; step <= 3; ++step) {
        Matrix3D turn;
        // Each matrix is new, so the angles are absolute: 0.2, 0.4 and 0.6 radians. Every frame
        // sees another orientation, and three rebuilds on top of the first build make 4.
        turn.Rotate_Z(0.2f * static_cast<float>(step));
        hlod->Control_Bone(SHADOW_TANK_TURRET_BONE, turn, false);
        hlod->Update_Sub_Object_Transforms(); // what the frame's drawing of the model does
        frame();
    }
    EXPECT_TRUE(turret.volume->isDynamic());
    EXPECT_EQ(turret.vertexSlot, nullptr) << "its slots went back";
    EXPECT_EQ(turret.builds, 4);
    EXPECT_EQ(hull.builds, 1);
    EXPECT_NE(hull.vertexSlot, nullptr);
    EXPECT_FALSE(hull.volume->isDynamic());
    // The dynamic turret is copied into the ring with no-overwrite locks after the frame's discard.
    bool discarded = false;
    for (const RecordingBackend::LockCall& lock : backend.locks)
        discarded = discarded || lock.flags == LOCK_DISCARD;
    EXPECT_TRUE(discarded);
}

TEST_F(VolumetricShadowTest, TheCountingPassesCompareNotEqualOnlyForTheSilhouetteMask)
{
    loadModels();
    place(*tower, Vector3(50.0f, 50.0f, 0.0f));
    ASSERT_NE(addShadow(*tower), nullptr);
    struct Case {
        uint32_t mask;
        uint32_t function;
    };
    // 6 not-equal, 7 greater-or-equal.
    for (const Case& k : {Case{0x80808080u, 6}, Case{0x80u, 7}, Case{0u, 7}, Case{0x80808081u, 7}}) {
        SCOPED_TRACE(k.mask);
        // The mask is read when the frame is drawn, so one shadow serves all four cases. 0x80 and
        // 0x80808081 are near misses: the whole 32-bit value has to match for the not-equal
        // compare.
        shadows->setStencilMask(k.mask);
        frame();
        const std::vector<uint32_t> functions = statesSent(56);
        ASSERT_FALSE(functions.empty());
        EXPECT_EQ(functions.front(), k.function);
        EXPECT_EQ(functions.back(), 4u) << "the darkening quad: less-or-equal";
        // Front faces count up, back faces down: increment, then decrement with saturation.
        const std::vector<uint32_t> passes = statesSent(55);
        ASSERT_GE(passes.size(), 3u);
        EXPECT_EQ(passes[0], 7u);
        EXPECT_EQ(passes[1], 5u);
        EXPECT_EQ(passes[2], 1u);
        const std::vector<uint32_t> masks = statesSent(58);
        ASSERT_FALSE(masks.empty());
        EXPECT_EQ(masks.front(), k.mask);
        // The last mask is the complement of the first: 0x80808080 becomes 0x7F7F7F7F, so the
        // final compare looks only at the bits the counting passes left out.
        EXPECT_EQ(masks.back(), ~k.mask);
    }
}

TEST_F(VolumetricShadowTest, ADeviceResetRebuildsEachVolumeOnce)
{
    loadModels();
    place(*tower, Vector3(50.0f, 50.0f, 0.0f));
    place(*tank, Vector3(30.0f, 40.0f, 0.0f));
    Y3DVolumetricShadow* a = addShadow(*tower);
    Y3DVolumetricShadow* b = addShadow(*tank);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    frame();
    // The second frame builds nothing, so each volume goes into the reset with a count of 1.
    frame();
    shadows->releaseResources();
    EXPECT_TRUE(shadows->reAcquireResources());
    // Reacquired buffers are new and have lost the volumes written before, so each must be built
    // again, but only in the first of these two frames.
    frame();
    frame();
    EXPECT_EQ(a->getMeshVolume(0).builds, 2);
    EXPECT_EQ(b->getMeshVolume(0).builds, 2);
    EXPECT_EQ(b->getMeshVolume(1).builds, 2);
    b->release();
    EXPECT_EQ(manager().getFirstShadow(), a);
    // A map reset while a shadow lives: its slots are dropped with the allocator's blocks, and it
    // builds again into new ones.
    shadows->reset();
    // The pointer has to be cleared, because the block and slot it named are gone after the reset.
    EXPECT_EQ(a->getMeshVolume(0).vertexSlot, nullptr);
    EXPECT_EQ(manager().getAllocator().getVertexSlotCount(), 0);
    frame();
    EXPECT_EQ(a->getMeshVolume(0).builds, 3);
    EXPECT_NE(a->getMeshVolume(0).vertexSlot, nullptr);
    EXPECT_EQ(manager().getAllocator().getVertexSlotCount(), 1);
    // The managers go before the shadow's owner gives it back: the release is still safe.
    shadows.reset();
    // The fixture's destructor skips its release loop once `shadows` is null, so this shadow has
    // to be given back here.
    a->release();
}

TEST_F(VolumetricShadowTest, NoShadowWithoutAModelANameTheSwitchOrUsableMeshes)
{
    loadModels();
    // The plain request works first, which ties each refusal below to the one condition changed.
    // The result isn't kept, as the fixture's destructor finds the shadow through the manager's
    // list.
    EXPECT_EQ(addShadow(*tower) != nullptr, true);
    // The switch is consulted on every request, so turning it off refuses new shadows while the
    // one above lives on.
    global.useShadowVolumes = false;
    EXPECT_EQ(addShadow(*tower), nullptr);
    global.useShadowVolumes = true;
    EXPECT_EQ(shadows->addShadow(nullptr, nullptr, nullptr), nullptr);
    ShadowTypeInfo decal;
    decal.type = SHADOW_DECAL;
    EXPECT_EQ(shadows->addShadow(tower.get(), &decal, nullptr), nullptr) << "not a volume";
    // A length scale from the description's size in degrees.
    Y3DVolumetricShadow* raised = addShadow(*tower, 45.0f);
    ASSERT_NE(raised, nullptr);
    // The scale is the tangent of the angle, and tan 45 degrees is 1.
    EXPECT_NEAR(raised->getLengthScale(), 1.0f, 1e-5f);
    EXPECT_EQ(raised->getExtrusionMargin(), 0.1f);
}

TEST_F(VolumetricShadowTest, AVolumeTooLargeForTheDynamicBuffersIsSkippedAndTheFrameGoesOn)
{
    // 1,600 separate triangles: each lit one adds three open edges, over 4,096 volume vertices.
    auto big = Load_Mesh(Mesh_Chunk(shapeMesh("Field", Random_Triangle_Shape(1600, 11, 40.0f, 2.0f))));
    ASSERT_NE(big, nullptr);
    loadModels();
    place(*big, Vector3(50.0f, 50.0f, 10.0f));
    place(*tower, Vector3(55.0f, 50.0f, 0.0f));
    Y3DVolumetricShadow* field = addShadow(*big);
    Y3DVolumetricShadow* small = addShadow(*tower);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(small, nullptr);
    // The first frame builds both as still objects. Only the turn that follows moves them to the
    // dynamic buffers, where the size limit applies.
    frame();
    // Turn both: they become dynamic.
    Matrix3D turn;
    turn.Rotate_Z(0.5f);
    // Only the translation part is replaced and the rotation stays. The positions are the old
    // ones, so the turn is the only change the shadows see.
    turn.Set_Translation(Vector3(50.0f, 50.0f, 10.0f));
    big->Set_Transform(turn);
    turn.Set_Translation(Vector3(55.0f, 50.0f, 0.0f));
    tower->Set_Transform(turn);
    frame();
    ASSERT_TRUE(field->getMeshVolume(0).volume->isDynamic());
    // A lone lit triangle gives three pairs, or 6 vertices, so 683 lit ones out of the 1,600
    // already pass 4,096.
    EXPECT_GT(field->getMeshVolume(0).volume->vertexCount, Y3DVolumetricShadowManager::DYNAMIC_VERTICES);
    EXPECT_EQ(manager().getSkippedVolumes(), 2) << "in both passes";
    EXPECT_EQ(manager().getDrawnVolumes(), 2) << "the tower still drawn twice";
    EXPECT_EQ(statesSent(56).back(), 4u) << "the frame reached its darkening quad";
}

TEST_F(VolumetricShadowTest, AnImmobileObjectOnACliffEdgeReachesTheLowestGroundAtTanEightyDegrees)
{
    // A plateau 100 high (byte 160) up to x = 50, falling to the floor (byte 0) from x = 60 on.
    auto map = std::make_unique<WorldHeightMap>(30, 30, 4);
    // With a border of 4 and cells 10 wide, column 9 lies at x = 50 and column 10 at x = 60. A
    // height byte is worth 0.625, so 160 stands for 100.
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x)
            map->setRawHeight(x, y, x < 10 ? 160 : 0);
    auto* terrain = new HeightMapRenderObjClass();
    map->setDrawSize(map->getXExtent(), map->getYExtent());
    terrain->attachHeightMap(map->getDrawWidth(), map->getDrawHeight(), map.get(), nullptr, true);
    loadModels();
    // The sun in the west at 45 degrees: the shadow falls east, over the edge.
    global.currentTerrainLighting[0].lightPos = {1.0f, 0.0f, -1.0f};
    // The light is read when a manager is constructed, so the fixture's one is replaced to pick up
    // the new sun. No shadow has been added yet that could belong to the old manager.
    shadows = std::make_unique<Y3DShadowManager>();
    ASSERT_NEAR(terrain->heightAndNormalAt(45.0f, 50.0f, nullptr), 100.0f, 1e-3f);
    ASSERT_NEAR(terrain->heightAndNormalAt(64.0f, 50.0f, nullptr), 0.0f, 1e-3f);
    place(*tower, Vector3(45.0f, 50.0f, 100.0f));
    Y3DVolumetricShadow* shadow = addShadow(*tower);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getExtrusionMargin(), 0.1f) << "a mobile object's margin";
    // The search for the lowest ground is made for immobile objects only, so the mark has to come
    // before the frame that does it.
    shadow->markImmobile();
    frame();
    // Each corner's first sample, 18 units out, is already 100 below: tan 80 degrees, and the
    // margin reaches the floor.
    EXPECT_NEAR(shadow->getExtrusionMargin(), 100.1f, 1e-3f);
    // The margin above is the 100 drop plus the usual 0.1, and 5.6712818 is tan 80 degrees.
    EXPECT_NEAR(shadow->getLengthScale(), 5.6712818f, 1e-4f);
    // One build means the new reach was found before the volume was made, not corrected
    // afterwards.
    EXPECT_EQ(shadow->getMeshVolume(0).builds, 1);
    // The terrain was given a bare pointer to the map, so it is let go while `map` still exists.
    terrain->Release_Ref();
}

TEST_F(VolumetricShadowTest, TheScreenSpaceQuadCoversTheScaledViewportExactly)
{
    backend.viewport = {0, 0, 160, 120, 0.0f, 1.0f};
    // At half scale a viewport of 160 x 120 stands for 320 x 240 unscaled pixels, which is the
    // space the quad's corners are written in.
    backend.renderScale[0] = backend.renderScale[1] = 0.5f;
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const Vertex quad[4] = {{320, 240, 0, 1}, {320, 0, 0, 1}, {0, 240, 0, 1}, {0, 0, 0, 1}};
    backend.Clear_Calls();
    RenderDevice::Set_Screen_Space_Projection(quad, sizeof(Vertex), 0x42);
    const Matrix4x4* projection = nullptr;
    // Only the first matrix sent at index 3 is taken, so one sent there later in the call does not
    // disturb the check.
    for (const auto& [index, matrix] : backend.transformsSent)
        if (index == 3 && projection == nullptr)
            projection = &matrix;
    ASSERT_NE(projection, nullptr);
    // Row-vector form: (x, y, 0, 1) x P.
    auto project = [&](float x, float y) {
        const Matrix4x4& p = *projection;
        // With z = 0 and w = 1, row 2 drops out and row 3 is added as it is. X should come out as
        // 2x / 320 - 1 and Y as 1 - 2y / 240, since screen Y runs downwards.
        return std::pair{x * p[0].X + y * p[1].X + p[3].X, x * p[0].Y + y * p[1].Y + p[3].Y};
    };
    const auto topLeft = project(0.0f, 0.0f);
    const auto bottomRight = project(320.0f, 240.0f);
    EXPECT_FLOAT_EQ(topLeft.first, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.second, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.first, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.second, -1.0f);
    EXPECT_EQ(backend.Count(47), 1u) << "one strip of two triangles";
}

} // namespace shadow_volumes
