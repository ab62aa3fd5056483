// Decal meshes over a recording render core: clipping candidates to the projector's box, the
// back-face threshold, deleting a decal between others, skin decals of whole triangles, the decal
// switch, and the 16-bit limits (the oldest decals evicted, a decal too large refused).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "BaseLib/Boxes.h"
#include "Renderer/YY3D2/Common/renderdevice/DecalMesh.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"

namespace {

using mesh_fixture::Held;
using mesh_fixture::Load_Mesh;

// One triangle (0, 0, 0), (0.5, 0, 0), (0, 0.5, 0) facing +z.
MeshShapeDef Corner_Shape()
{
    MeshShapeDef shape;
    shape.Vertices = {{0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}};
    Vector3i16 triangle;
    triangle.I = 0;
    triangle.J = 1;
    triangle.K = 2;
    shape.Triangles = {triangle};
    shape.SurfaceTypes = {0};
    return shape;
}

Held<MeshClass> Mesh_Of(const MeshShapeDef& shape, uint32_t attributes = 0)
{
    MeshDef def;
    def.Header.Name = "Ground";
    def.Header.Attributes = attributes;
    def.Shape = shape;
    return Load_Mesh(Mesh_Chunk(def));
}

// A projector 10 above the origin looking down -z over x in [x0, x1], y in [-1, 1].
void Aim(DecalGeneratorClass& generator, float x0 = -1.0f, float x1 = 1.0f)
{
    // Only a translation is set, so the projector keeps the default axes. The depth range 1 to 20
    // from z = 10 covers z = 9 down to z = -10, which leaves the shapes at z = 0 well inside the
    // near and far planes; only the x and y sides can cut them.
    Matrix3D above;
    above.Set_Translation({0.0f, 0.0f, 10.0f});
    generator.Set_Transform(above);
    generator.Set_Ortho_Projection(x0, x1, -1.0f, 1.0f, 1.0f, 20.0f);
}

class DecalMeshTest : public LineDrawTest {
protected:
    // The decal switch is static and one test ends with it off, so it is turned on again here,
    // before the base class tears down, and later tests in the same process still draw.
    void TearDown() override
    {
        DecalMeshClass::Enable_Decals(true);
        LineDrawTest::TearDown();
    }
};

TEST_F(DecalMeshTest, CandidatesAreClippedToTheBoxSides)
{
    struct Case {
        const char* name;
        float x1;
        float threshold;
        uint32_t triangles;
        uint32_t vertices;
    };
    // With x1 = 0.4 the corner at x = 0.5 is cut off, leaving (0, 0), (0.4, 0), (0.4, 0.1) and (0,
    // 0.5): four vertices, so two triangles. The triangle's normal · Z is 1, and the comparison is
    // strict: a threshold of 1.0 rejects it, 0.999 lets it through.
    const Case cases[] = {
        {"inside", 1.0f, 0.0f, 1, 3},
        {"one corner cut", 0.4f, 0.0f, 2, 4},
        {"normal · Z equal to the threshold", 1.0f, 1.0f, 0, 0},
        {"normal · Z just above the threshold", 1.0f, 0.999f, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = Mesh_Of(Corner_Shape());
        ASSERT_NE(mesh, nullptr);
        DecalGeneratorClass generator(7);
        Aim(generator, -1.0f, c.x1);
        generator.Set_Backface_Threshold(c.threshold);
        // The decal mesh is reference counted. The reference made here is given back by
        // Release_Ref at the end of the iteration, not by delete.
        auto* decals = new RigidDecalMeshClass(mesh.get());
        const uint32_t candidate = 0;
        EXPECT_EQ(decals->Create_Decal(generator, generator.Get_World_Box(), &candidate, 1, nullptr), c.triangles > 0);
        EXPECT_EQ(decals->Get_Triangle_Count(), c.triangles);
        EXPECT_EQ(decals->Get_Vertex_Count(), c.vertices);
        EXPECT_EQ(decals->Get_Decal_Count(), c.triangles > 0 ? 1 : 0) << "a decal without triangles leaves no trace";
        // The generator lists a decal mesh only when a decal was really made on it, so a rejected
        // candidate leaves both sides without a record.
        EXPECT_EQ(generator.Peek_Meshes().size(), c.triangles > 0 ? 1u : 0u);
        if (c.vertices == 4) {
            // The cut corner: the crossing points lie on x = 0.4.
            const auto& positions = decals->Peek_Positions();
            EXPECT_EQ(std::count_if(positions.begin(), positions.end(),
                                    [](const Vector3& p) { return std::fabs(p.X - 0.4f) < 1e-5f; }),
                      2);
        }
        // Both cases with three vertices use x1 = 1.0. With 0.4 the projection would no longer be
        // symmetric about the origin and the coordinate below would differ.
        if (c.vertices == 3) {
            // The origin is the middle of the projection: (1 + 0) × (64 - 2) / 2 / 64 in both coordinates.
            EXPECT_NEAR(decals->Peek_UVs()[0].X, 0.484375f, 1e-6f);
            EXPECT_NEAR(decals->Peek_UVs()[0].Y, 0.484375f, 1e-6f);
        }
        decals->Release_Ref();
    }
}

TEST_F(DecalMeshTest, DeletingTheMiddleDecalKeepsTheOthersDrawing)
{
    auto mesh = Mesh_Of(Corner_Shape());
    ASSERT_NE(mesh, nullptr);
    auto* decals = new RigidDecalMeshClass(mesh.get());
    const uint32_t candidate = 0;
    // Each pass adds one triangle and three vertices of its own, so decal 3 starts at vertex 6 and
    // triangle 2. Each generator dies at the end of its pass, while the decals must go on drawing
    // without it.
    for (uint32_t id : {1u, 2u, 3u}) {
        DecalGeneratorClass generator(id);
        Aim(generator);
        ASSERT_TRUE(decals->Create_Decal(generator, generator.Get_World_Box(), &candidate, 1, nullptr));
    }
    EXPECT_FALSE(decals->Delete_Decal(9)) << "unknown id";
    EXPECT_EQ(decals->Get_Decal_Count(), 3);
    ASSERT_TRUE(decals->Delete_Decal(2));
    ASSERT_EQ(decals->Get_Decal_Count(), 2);
    EXPECT_EQ(decals->Get_Decal_Id(0), 1u);
    EXPECT_EQ(decals->Get_Decal_Id(1), 3u);
    // Deleting decal 2 closes the gap of three vertices and one triangle: decal 3 moves from
    // vertex 6 to 3 and from triangle 2 to 1. Its indices must drop by the same three, from 6, 7,
    // 8 to 3, 4, 5, or it would draw with vertices past the end.
    const DecalMeshClass::DecalStruct& third = decals->Peek_Decals()[1];
    EXPECT_EQ(third.FirstVertex, 3u);
    EXPECT_EQ(third.FirstTriangle, 1u);
    const Vector3i16& moved = decals->Peek_Triangles()[1];
    EXPECT_EQ(moved.I, 3u);
    EXPECT_EQ(moved.K, 5u);

    core.Clear_Calls();
    decals->Render();
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 1u) << "one texture, shader and material: one run";
    EXPECT_EQ(draws[0].triangleCount, 2u);
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    // Vertices 0 to 2 belong to decal 1, so number 4 is the second corner of the decal that moved.
    EXPECT_EQ(draws[0].vertices[4].position, Vector3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(draws[0].vertices[4].colour, 0xFFFFFFFFu);

    // The switch off: nothing drawn, the decals kept.
    DecalMeshClass::Enable_Decals(false);
    core.Clear_Calls();
    decals->Render();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(decals->Get_Decal_Count(), 2);
    decals->Release_Ref();
}

TEST_F(DecalMeshTest, SkinDecalsTakeWholeCandidates)
{
    auto mesh = Mesh_Of(Grid_Shape(3, 1, 1.0f));
    ASSERT_NE(mesh, nullptr);
    DecalGeneratorClass generator(4);
    Aim(generator);
    // The dot product of two unit vectors cannot exceed 1, so a rigid decal would take nothing
    // here. All five candidates being accepted shows that skin decals skip this test, and the
    // clipping as well.
    generator.Set_Backface_Threshold(2.0f); // every triangle faces away by this threshold
    // Skin decals take positions from the caller, who passes the deformed vertices. This copy of
    // the model's own vertices stands for an undeformed pose.
    std::vector<Vector3> deformed(mesh->Peek_Model()->Get_Vertex_Array(),
                                  mesh->Peek_Model()->Get_Vertex_Array() + mesh->Peek_Model()->Get_Vertex_Count());
    auto* decals = new SkinDecalMeshClass(mesh.get());
    // Candidate 4 is left out on purpose: the fifth decal triangle must then come from polygon 5,
    // which tells a lookup by candidate from a plain copy in order. Its entries start at 4 × 3 =
    // 12, and its last corner is 14.
    const uint32_t candidates[] = {0, 1, 2, 3, 5};
    ASSERT_TRUE(decals->Create_Decal(generator, generator.Get_World_Box(), candidates, 5, deformed.data()));
    EXPECT_EQ(decals->Get_Triangle_Count(), 5u);
    ASSERT_EQ(decals->Peek_Vertex_Indices().size(), 15u);
    const Vector3i16* polygons = mesh->Peek_Model()->Get_Polygon_Array();
    EXPECT_EQ(decals->Peek_Vertex_Indices()[12], polygons[5].I);
    EXPECT_EQ(decals->Peek_Triangles()[4].K, 14u);
    decals->Release_Ref();
}

TEST_F(DecalMeshTest, MeshesMakeTheirDecalMeshOnTheFirstDecal)
{
    auto mesh = Mesh_Of(Grid_Shape(2, 2, 0.4f));
    ASSERT_NE(mesh, nullptr);
    DecalGeneratorClass generator(11);
    Aim(generator);
    mesh->Create_Decal(&generator);
    ASSERT_NE(mesh->Peek_Decal_Mesh(), nullptr);
    EXPECT_EQ(mesh->Peek_Decal_Mesh()->Decal_Count(), 1);
    // The mesh was loaded without attributes and is no skin, which the cast to the rigid type
    // relies on. The 2 × 2 cells give 8 triangles.
    EXPECT_EQ(static_cast<RigidDecalMeshClass*>(mesh->Peek_Decal_Mesh())->Get_Triangle_Count(), 8u);
    mesh->Delete_Decal(11);
    // Deleting the last decal empties the decal mesh but does not remove it from the mesh.
    EXPECT_EQ(mesh->Peek_Decal_Mesh()->Decal_Count(), 0);
}

TEST_F(DecalMeshTest, PastSixteenBitsTheOldestDecalsGo)
{
    // 64 × 63 cells: 8,064 triangles, 24,192 decal vertices per decal.
    auto mesh = Mesh_Of(Grid_Shape(64, 63, 0.01f));
    ASSERT_NE(mesh, nullptr);
    std::vector<uint32_t> candidates(size_t(mesh->Peek_Model()->Get_Polygon_Count()));
    std::iota(candidates.begin(), candidates.end(), 0u);
    auto* decals = new RigidDecalMeshClass(mesh.get());
    // Two decals take 48,384 vertices and fit; a third would make 72,576, past 65,535. So decal 3
    // pushes out decal 1, and decal 4 pushes out decal 2. The triangle limit of 21,845 is 65,535 /
    // 3, which keeps the index count within 16 bits too.
    for (uint32_t id = 1; id <= 4; ++id) {
        DecalGeneratorClass generator(id);
        Aim(generator);
        ASSERT_TRUE(decals->Create_Decal(generator, generator.Get_World_Box(), candidates.data(),
                                         uint32_t(candidates.size()), nullptr));
        EXPECT_LE(decals->Get_Vertex_Count(), 65535u);
        EXPECT_LE(decals->Get_Triangle_Count(), 21845u);
    }
    ASSERT_EQ(decals->Get_Decal_Count(), 2) << "the third and fourth pushed out the oldest";
    EXPECT_EQ(decals->Get_Decal_Id(0), 3u);
    EXPECT_EQ(decals->Get_Decal_Id(1), 4u);
    // The survivors move down to the start of the arrays when older decals go.
    EXPECT_EQ(decals->Peek_Decals()[0].FirstVertex, 0u);

    core.Clear_Calls();
    decals->Render();
    for (const RecordedDraw& draw : Draws()) {
        EXPECT_LE(draw.vertexCount, 65535u);
        EXPECT_LE(3 * draw.triangleCount, 65535u);
    }
    // The highest index used must be the last vertex, here 48,383. A larger one would mean that
    // the indices were not lowered after an eviction.
    const uint32_t maxIndex = std::accumulate(decals->Peek_Triangles().begin(), decals->Peek_Triangles().end(), 0u,
                                              [](uint32_t m, const Vector3i16& t) {
                                                  return std::max<uint32_t>({m, t.I, t.J, t.K});
                                              });
    EXPECT_EQ(maxIndex, decals->Get_Vertex_Count() - 1);

    // Too large alone (21,846 triangles): refused, the decals held stay.
    const std::vector<uint32_t> many(21846, 0u);
    DecalGeneratorClass generator(5);
    Aim(generator);
    EXPECT_FALSE(
        decals->Create_Decal(generator, generator.Get_World_Box(), many.data(), uint32_t(many.size()), nullptr));
    EXPECT_EQ(decals->Get_Decal_Count(), 2);
    EXPECT_EQ(decals->Get_Decal_Id(0), 3u);
    EXPECT_TRUE(generator.Peek_Meshes().empty());
    // At the limit exactly (21,845 triangles, 65,535 vertices) it fits alone, evicting both.
    const std::vector<uint32_t> most(21845, 0u);
    EXPECT_TRUE(
        decals->Create_Decal(generator, generator.Get_World_Box(), most.data(), uint32_t(most.size()), nullptr));
    EXPECT_EQ(decals->Get_Decal_Count(), 1);
    EXPECT_EQ(decals->Get_Vertex_Count(), 65535u);
    decals->Release_Ref();
}

} // namespace
