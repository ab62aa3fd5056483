// Box trees: building, the tree chunk's checks, scaling, repeatable builds and casts through the tree
// against testing every triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BaseLib/Random.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTreeBuilder.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshShapeFixture.h"

namespace {

using mesh_fixture::Load_Tree;
using mesh_fixture::Make_Geometry;

// A valid tree of five nodes over six triangle indices: 0 -> (1, 4), 1 -> (2, 3), leaves 2, 3, 4.
AABTreeDef Five_Node_Tree()
{
    AABTreeDef tree;
    const auto node = [](uint32_t front, uint32_t back) {
        AABTreeNodeDef n;
        for (int i = 0; i < 3; ++i) {
            n.Min[i] = -1.0f;
            n.Max[i] = 1.0f;
        }
        n.Front = front;
        n.Back = back;
        return n;
    };
    // The top bit marks a leaf: the rest of Front is its first place in PolyIndices, and Back is
    // its count. Leaf 3 has Front 2 and Back 2, so it covers places 2 and 3; the three leaves
    // share out all six places without overlap.
    tree.Nodes = {node(1, 4), node(2, 3), node(0x80000000u | 0, 2), node(0x80000000u | 2, 2), node(0x80000000u | 4, 2)};
    tree.PolyIndices = {0, 1, 2, 3, 4, 5};
    return tree;
}

TEST(AABTreeTest, FourTrianglesMakeOneLeafAndCoplanarTrianglesSplitOnlyAcross)
{
    AABTreeBuilderClass builder;
    const MeshShapeDef grid = Grid_Shape(2, 2, 1.0f);
    // The return value is the node count; 1 means that the root itself is the leaf.
    ASSERT_EQ(builder.Build_AABTree(4, grid.Triangles.data(), int32_t(grid.Vertices.size()), grid.Vertices.data()), 1);
    AABTreeClass leaf(builder);
    EXPECT_TRUE(leaf.Peek_Nodes()[0].Is_Leaf());
    EXPECT_EQ(leaf.Peek_Nodes()[0].BackOrPolyCount, 4u);

    // Every triangle in the plane z = 3: a candidate on z puts them all into group A.
    const MeshShapeDef flat = Grid_Shape(6, 6, 1.0f, 3.0f);
    const int32_t flatCount = int32_t(flat.Triangles.size());
    builder.Build_AABTree(flatCount, flat.Triangles.data(), int32_t(flat.Vertices.size()), flat.Vertices.data());
    // Which_Side asks about the triangles of the last build, so this loop has to run before the
    // builder is used again. A triangle lying in the candidate plane goes to A; with all of them
    // on one side, z cannot split them.
    for (int32_t poly = 0; poly < flatCount; ++poly)
        EXPECT_EQ(builder.Which_Side({2, 3.0f}, uint32_t(poly)), AABTreeBuilderClass::SIDE_A);
    AABTreeClass split(builder);
    EXPECT_GT(split.Get_Node_Count(), 1);
    // The boxes are exact: a flat mesh gives boxes of no thickness, with no margin added.
    for (int32_t i = 0; i < split.Get_Node_Count(); ++i) {
        EXPECT_EQ(split.Peek_Nodes()[i].Min.Z, 3.0f);
        EXPECT_EQ(split.Peek_Nodes()[i].Max.Z, 3.0f);
    }

    // Eight copies of one triangle: no candidate on any axis separates them, so one leaf keeps all.
    MeshShapeDef stacked = Grid_Shape(1, 1, 1.0f);
    stacked.Triangles.assign(8, stacked.Triangles[0]);
    EXPECT_EQ(
        builder.Build_AABTree(8, stacked.Triangles.data(), int32_t(stacked.Vertices.size()), stacked.Vertices.data()),
        1);
    EXPECT_EQ(AABTreeClass(builder).Peek_Nodes()[0].BackOrPolyCount, 8u);
}

TEST(AABTreeTest, MalformedTreeChunksAreRefused)
{
    AABTreeClass tree;
    ASSERT_TRUE(Load_Tree(tree, AABTree_Chunk(Five_Node_Tree())));
    EXPECT_EQ(tree.Get_Node_Count(), 5);
    EXPECT_EQ(tree.Get_Poly_Count(), 6);
    // The largest index is 5, so a mesh of six triangles fits and one of five does not.
    EXPECT_TRUE(tree.Validate_Polygon_Indices(6));
    EXPECT_FALSE(tree.Validate_Polygon_Indices(5));

    struct Case {
        const char* name;
        void (*damage)(AABTreeDef&);
    };
    // The entries break the rules of the valid tree: a child has a higher number than its parent,
    // which rules out loops; it exists; it has one parent; a leaf's range ends inside the indices
    // (5 + 2 = 7 is past 6); there are nodes, and the counts fit what the chunk holds.
    const Case cases[] = {
        {"node 3 names child 2", [](AABTreeDef& t) { t.Nodes[3].Front = 2, t.Nodes[3].Back = 4; }},
        {"child past the last node", [](AABTreeDef& t) { t.Nodes[1].Back = 5; }},
        {"node named by two parents", [](AABTreeDef& t) { t.Nodes[0].Back = 3; }},
        {"leaf range past the indices", [](AABTreeDef& t) { t.Nodes[4].Front = 0x80000000u | 5; }},
        {"no nodes", [](AABTreeDef& t) { t.NodeCount = 0; }},
        {"more nodes than the chunk holds", [](AABTreeDef& t) { t.NodeCount = 1000; }},
        {"more indices than the chunk holds", [](AABTreeDef& t) { t.PolyCount = 0xFFFFFFF0u; }},
        {"no index chunk", [](AABTreeDef& t) { t.PolyIndices.clear(), t.PolyCount = 6; }},
    };
    for (const Case& c : cases) {
        AABTreeDef damaged = Five_Node_Tree();
        c.damage(damaged);
        ChunkNode chunk = AABTree_Chunk(damaged);
        // An empty list would still leave an index chunk in the tree chunk, so that chunk, second
        // after the header, is taken out by hand.
        if (damaged.PolyIndices.empty())
            chunk.Children.erase(chunk.Children.begin() + 1);
        // A new tree for each case, so Is_Empty shows that a refused load leaves nothing half read
        // behind.
        AABTreeClass loaded;
        EXPECT_FALSE(Load_Tree(loaded, chunk)) << c.name;
        EXPECT_TRUE(loaded.Is_Empty()) << c.name;
    }

    // The header must come first, with 32 bytes.
    ChunkNode late = AABTree_Chunk(Five_Node_Tree());
    std::swap(late.Children[0], late.Children[1]);
    EXPECT_FALSE(Load_Tree(tree, late));
    ChunkNode shortHeader = AABTree_Chunk(Five_Node_Tree());
    shortHeader.Children[0].Bytes.resize(8);
    EXPECT_FALSE(Load_Tree(tree, shortHeader));

    // Counts are checked against the bytes the file holds, not the size the chunk claims: a tree chunk
    // claiming 2 GB in a short file is refused before its 64 million nodes are allocated.
    AABTreeDef huge = Five_Node_Tree();
    // 0x3D00000 nodes of 32 bytes take 0x7A000000 bytes, which fits inside the claimed 0x7B000108.
    // A check against the claimed size would therefore accept the count; the few bytes really held
    // must decide.
    huge.NodeCount = 0x3D00000u;
    ModelFileBuilder builder;
    builder.Chunk(AABTree_Chunk(huge));
    std::string bytes = builder.Bytes();
    // These four bytes are the chunk's size field, lowest byte first. 0xFB is 0x7B with the top
    // bit set, and Chunk_Size leaves that bit out.
    bytes[4] = 0x08, bytes[5] = 0x01, bytes[6] = 0x00, bytes[7] = char(0xFB);
    Tests::MemoryFileClass file(bytes, "claimed");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    ASSERT_TRUE(reader.Next_Chunk());
    EXPECT_EQ(reader.Chunk_Size(), 0x7B000108u);
    EXPECT_EQ(reader.Bytes_Held(), uint32_t(bytes.size() - 8));
    EXPECT_FALSE(tree.Load_Y3D(reader));

    // A node record cut short becomes an empty leaf; the tree is still valid.
    ChunkNode cut = AABTree_Chunk(Five_Node_Tree());
    // Four whole records of 32 bytes and 10 bytes of the fifth remain, so node 4 is the one cut
    // short.
    cut.Children[2].Bytes.resize(4 * 32 + 10);
    ASSERT_TRUE(Load_Tree(tree, cut));
    EXPECT_TRUE(tree.Peek_Nodes()[4].Is_Leaf());
    EXPECT_EQ(tree.Peek_Nodes()[4].BackOrPolyCount, 0u);
}

TEST(AABTreeTest, UniformScaleDoublesEveryNodeBoxAndBuildsRepeat)
{
    MeshGeometryClass* geometry = Make_Geometry(Random_Triangle_Shape(300, 11, 20.0f, 2.0f));
    geometry->Generate_Culling_Tree();
    // A copy, not the pointer: Scale below changes the geometry's own tree, and the old boxes are
    // needed for the comparison.
    const AABTreeClass before(*geometry->Peek_Culling_Tree());

    // Unrelated draws of the process's generators between builds change nothing.
    std::srand(99);
    for (int i = 0; i < 17; ++i)
        (void)std::rand();
    (void)Get_Particle_Random_Generator()();
    MeshGeometryClass* again = Make_Geometry(Random_Triangle_Shape(300, 11, 20.0f, 2.0f));
    again->Generate_Culling_Tree();
    const AABTreeClass* repeat = again->Peek_Culling_Tree();
    ASSERT_EQ(repeat->Get_Node_Count(), before.Get_Node_Count());
    ASSERT_EQ(repeat->Get_Poly_Count(), before.Get_Poly_Count());
    // Comparing raw memory asks for the same bits, 32 bytes a node and 4 an index, so even a
    // last-place difference in a float fails.
    EXPECT_EQ(std::memcmp(repeat->Peek_Nodes(), before.Peek_Nodes(), size_t(before.Get_Node_Count()) * 32), 0);
    EXPECT_EQ(std::memcmp(repeat->Peek_Poly_Indices(), before.Peek_Poly_Indices(), size_t(before.Get_Poly_Count()) * 4),
              0);
    again->Release_Ref();

    geometry->Scale(2.0f, 2.0f, 2.0f);
    const AABTreeClass* scaled = geometry->Peek_Culling_Tree();
    ASSERT_EQ(scaled->Get_Node_Count(), before.Get_Node_Count());
    EXPECT_EQ(scaled->Peek_Mesh(), geometry);
    // Exact comparison works here, as doubling a float changes its exponent and not its digits.
    for (int32_t i = 0; i < before.Get_Node_Count(); ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(scaled->Peek_Nodes()[i].Min[axis], 2.0f * before.Peek_Nodes()[i].Min[axis]);
            EXPECT_EQ(scaled->Peek_Nodes()[i].Max[axis], 2.0f * before.Peek_Nodes()[i].Max[axis]);
        }
    }
    geometry->Release_Ref();
}

// Fraction, normal and surface type of a tree cast and a brute-force cast agree (the tree normalises
// each normal in float, the brute-force planes in double: a few units in the last place apart).
void Expect_Same(const CollisionResult& tree, const CollisionResult& brute, bool treeHit, bool bruteHit, int i)
{
    // An ASSERT in a helper ends the helper but not the test, so the remaining casts are still
    // compared; i names the cast that differs.
    ASSERT_EQ(treeHit, bruteHit) << i;
    ASSERT_EQ(tree.StartBad, brute.StartBad) << i;
    if (tree.StartBad || !treeHit)
        return;
    EXPECT_NEAR(tree.Fraction, brute.Fraction, 1e-5f) << i;
    EXPECT_NEAR(tree.Normal.X, brute.Normal.X, 1e-5f) << i;
    EXPECT_NEAR(tree.Normal.Y, brute.Normal.Y, 1e-5f) << i;
    EXPECT_NEAR(tree.Normal.Z, brute.Normal.Z, 1e-5f) << i;
    EXPECT_EQ(tree.SurfaceType, brute.SurfaceType) << i;
}

TEST(AABTreeTest, TreeCastsAnswerAsTestingEveryTriangle)
{
    const MeshShapeDef shape = Random_Triangle_Shape(2000, 5, 30.0f, 3.0f);
    MeshGeometryClass* withTree = Make_Geometry(shape);
    withTree->Generate_Culling_Tree();
    MeshGeometryClass* plain = Make_Geometry(shape);
    // Without a tree the casts test the triangles one by one, so this mesh gives the reference
    // answers.
    ASSERT_EQ(plain->Peek_Culling_Tree(), nullptr);

    // The fixed seed repeats the same casts from run to run. The order in which the three
    // arguments are evaluated is up to the compiler, so another compiler may get other points;
    // both meshes still get the same ones.
    Random_Generator random(2024);
    const auto point = [&](float range) {
        return Vector3(random.Signed_Unit() * range, random.Signed_Unit() * range, random.Signed_Unit() * range);
    };
    int rayHits = 0, sweepHits = 0;
    for (int i = 0; i < 1000; ++i) {
        const LineSegmentClass ray(point(40.0f), point(40.0f));
        // The two meshes get separate queries and results, so that what the first cast writes
        // cannot influence the second.
        CollisionResult a, b;
        RayCollisionQuery qa(ray, &a), qb(ray, &b);
        const bool hitA = withTree->Cast_Ray(qa), hitB = plain->Cast_Ray(qb);
        Expect_Same(a, b, hitA, hitB, i);
        rayHits += hitA;

        const Vector3 start = point(40.0f), move = point(20.0f), extent(0.5f, 0.75f, 0.25f);
        CollisionResult c, d;
        AABoxCollisionTestClass sa(AxisBoxClass(start, extent), move, &c), sb(AxisBoxClass(start, extent), move, &d);
        const bool hitC = withTree->Cast_AABox(sa), hitD = plain->Cast_AABox(sb);
        Expect_Same(c, d, hitC, hitD, i);
        sweepHits += hitC;

        Matrix3D turn;
        turn.Rotate_Z(random.Signed_Unit() * 3.0f);
        turn.Rotate_X(random.Signed_Unit() * 3.0f);
        const OrientedBoxClass box(start, extent, turn.Get_Rotation());
        CollisionResult e, f;
        OBBoxCollisionTestClass oa(box, move, &e), ob(box, move, &f);
        const bool hitE = withTree->Cast_OBBox(oa), hitF = plain->Cast_OBBox(ob);
        Expect_Same(e, f, hitE, hitF, i);
        // Straight and turned boxes share this counter, so the limit of 200 is out of 2000 sweeps,
        // as 100 is out of 1000 rays.
        sweepHits += hitE;
    }
    // Enough of the casts hit for the comparison to mean something.
    EXPECT_GT(rayHits, 100);
    EXPECT_GT(sweepHits, 200);
    withTree->Release_Ref();
    plain->Release_Ref();
}

} // namespace
