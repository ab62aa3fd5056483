// Mesh geometry: degenerate meshes, bounds, scaling with a tree, casts that start inside, ties
// between equally near triangles, the axis-aligned shortcuts of world-space box sweeps, and the
// coverage rasterizing.
#include <gtest/gtest.h>

#include <cmath>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CoverageRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshShapeFixture.h"

namespace {

using mesh_fixture::Make_Geometry;

// Two copies of one triangle in the plane z = 0 with surface types 5 and 9.
MeshShapeDef Twin_Triangles()
{
    // Equal geometry makes each cast that hits one triangle hit the other at the same distance, so
    // the surface type is the only sign of which one was reported.
    MeshShapeDef shape;
    shape.Vertices = {{-2, -2, 0}, {2, -2, 0}, {0, 2, 0}};
    shape.Triangles = {{0, 1, 2}, {0, 1, 2}};
    shape.SurfaceTypes = {5, 9};
    return shape;
}

TEST(MeshGeometryTest, DegenerateTrianglesAreNeverHitNorFacing)
{
    MeshShapeDef shape;
    // The first three points lie on one line and the second triangle repeats a single point,
    // covering both ways to have no area.
    shape.Vertices = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 0, 0}};
    shape.Triangles = {{0, 1, 2}, {3, 3, 3}};
    shape.SurfaceTypes = {1, 2};
    // Runs once over the plain triangle list and once through the culling tree, since both paths
    // must give the same answer.
    for (bool tree : {false, true}) {
        MeshGeometryClass* geometry = Make_Geometry(shape);
        if (tree)
            geometry->Generate_Culling_Tree();
        CollisionResult result;
        // The ray passes exactly through (1, 1, 1), the middle point of the first triangle, so a
        // loose inside test would report a hit here.
        RayCollisionQuery ray(LineSegmentClass({1, 1, -5}, {1, 1, 5}), &result);
        EXPECT_FALSE(geometry->Cast_Ray(ray)) << tree;
        EXPECT_EQ(result.Fraction, 1.0f);
        // One list collects from three queries. Looking along both -z and +z means a triangle
        // given a made-up normal would show up in one of them. The box spans -2 to 4 on each axis
        // and so contains the whole first triangle.
        SimpleDynVecClass<uint32_t> list;
        geometry->Collect_Facing_Polygons({0, 0, -1}, list);
        geometry->Collect_Facing_Polygons({0, 0, 1}, list);
        geometry->Collect_Facing_Box_Polygons(OrientedBoxClass({1, 1, 1}, {3, 3, 3}, Matrix3x3()), {1, 0, 0}, list);
        EXPECT_EQ(list.Count(), 0) << tree;
        // The planes of degenerate triangles have a zero normal.
        const Vector4* planes = geometry->Get_Plane_Array();
        EXPECT_EQ(planes[0], Vector4(0, 0, 0, 0));
        geometry->Release_Ref();
    }
}

TEST(MeshGeometryTest, BoundsOfOneVertexAndScaleRebuildsTheTree)
{
    MeshShapeDef point;
    point.Vertices = {{3, -4, 5}};
    point.Triangles = {{0, 0, 0}};
    point.SurfaceTypes = {0};
    MeshGeometryClass* single = Make_Geometry(point);
    EXPECT_EQ(single->Get_Box_Min(), Vector3(3, -4, 5));
    EXPECT_EQ(single->Get_Box_Max(), Vector3(3, -4, 5));
    Vector3 centre;
    // Starts negative so that the zero found below must have been written by the call.
    float radius = -1.0f;
    single->Get_Bounding_Sphere(centre, radius);
    EXPECT_EQ(centre, Vector3(3, -4, 5));
    EXPECT_EQ(radius, 0.0f);
    single->Release_Ref();

    MeshGeometryClass* geometry = Make_Geometry(Random_Triangle_Shape(40, 3, 10.0f, 1.0f));
    geometry->Generate_Culling_Tree();
    const AABTreeClass* tree = geometry->Peek_Culling_Tree();
    // Kept as a number in thousandths because Scale replaces the tree, after which the old pointer
    // must not be read.
    const int32_t firstRootMaxZ = int32_t(tree->Peek_Nodes()[0].Max.Z * 1000.0f);
    geometry->Scale(1.0f, 1.0f, 2.0f);
    EXPECT_TRUE(geometry->Get_Flag(MeshGeometryClass::DIRTY_VNORMALS));
    EXPECT_TRUE(geometry->Get_Flag(MeshGeometryClass::DIRTY_PLANES));
    // The new tree is a build over the scaled triangles, attached to the geometry.
    const AABTreeClass* rebuilt = geometry->Peek_Culling_Tree();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->Peek_Mesh(), geometry);
    EXPECT_NEAR(rebuilt->Peek_Nodes()[0].Max.Z, geometry->Get_Box_Max().Z, 1e-6f);
    // Truncating to thousandths loses less than 1, doubled less than 2, so the tolerance of 4
    // covers it. A top at 9.8766 is stored as 9876, and 2 x 9876 = 19752 is compared with about
    // 19753.2.
    EXPECT_NEAR(rebuilt->Peek_Nodes()[0].Max.Z * 1000.0f, 2.0f * float(firstRootMaxZ), 2000.0f * 0.002f);
    // Called for its effect: scaling only marks the normals as out of date, and asking for the
    // array recomputes them and clears the mark.
    geometry->Get_Vertex_Normal_Array();
    EXPECT_FALSE(geometry->Get_Flag(MeshGeometryClass::DIRTY_VNORMALS));
    geometry->Release_Ref();
}

TEST(MeshGeometryTest, CastStartingInsideReturnsAtOnceWithTheSurfaceTypeUnchanged)
{
    for (bool tree : {false, true}) {
        MeshGeometryClass* geometry = Make_Geometry(Twin_Triangles());
        if (tree)
            geometry->Generate_Culling_Tree();
        CollisionResult result;
        // 77 is neither triangle's type, so any write by the cast would be seen. After a cast with
        // StartBad set, the surface type is whatever the caller had put there and says nothing
        // about the mesh.
        result.SurfaceType = 77;
        // The box straddles the triangles' plane at the start.
        AABoxCollisionTestClass sweep(AxisBoxClass({0, 0, 0}, {0.5f, 0.5f, 0.5f}), {0, 0, 3}, &result);
        EXPECT_TRUE(geometry->Cast_AABox(sweep)) << tree;
        EXPECT_TRUE(result.StartBad);
        EXPECT_EQ(result.Fraction, 0.0f);
        EXPECT_EQ(result.SurfaceType, 77);
        geometry->Release_Ref();
    }
}

TEST(MeshGeometryTest, RayTiesKeepTheFirstTriangleAndSweepTiesTakeTheLater)
{
    for (bool tree : {false, true}) {
        MeshGeometryClass* geometry = Make_Geometry(Twin_Triangles());
        if (tree)
            geometry->Generate_Culling_Tree();
        CollisionResult ray;
        // The ray is 8 long and meets the plane after 4, giving exactly 0.5 for both triangles. An
        // equal distance does not replace the hit already held, so type 5 stays.
        RayCollisionQuery query(LineSegmentClass({0, 0, 4}, {0, 0, -4}), &ray);
        ASSERT_TRUE(geometry->Cast_Ray(query)) << tree;
        EXPECT_EQ(ray.Fraction, 0.5f);
        EXPECT_EQ(ray.SurfaceType, 5) << tree;

        CollisionResult sweep;
        // The box's lower face starts at 3 - 0.5 = 2.5 and moves 5 down, so contact is at 2.5 / 5
        // = 0.5. Here an equal fraction does replace the earlier hit, giving type 9. The tree has
        // to keep the triangles' order for both rules to hold.
        AABoxCollisionTestClass box(AxisBoxClass({0, 0, 3}, {0.5f, 0.5f, 0.5f}), {0, 0, -5}, &sweep);
        ASSERT_TRUE(geometry->Cast_AABox(box)) << tree;
        EXPECT_FALSE(sweep.StartBad);
        EXPECT_NEAR(sweep.Fraction, 0.5f, 1e-6f);
        EXPECT_EQ(sweep.SurfaceType, 9) << tree;
        geometry->Release_Ref();
    }
}

TEST(MeshGeometryTest, QuarterTurnShortcutsAnswerAsTheOrientedPath)
{
    // Three different extents and an off-centre position, so a shortcut that swaps or negates the
    // wrong axis gives a different fraction or normal.
    MeshGeometryClass* geometry = Make_Geometry(Box_Shape({1, 2, 0}, {1, 0.5f, 2}));
    struct Case {
        const char* name;
        Matrix3x3 rotation;
    };
    const Case cases[] = {
        {"translation", Matrix3x3()},
        {"quarter turn", Matrix3x3({0, -1, 0}, {1, 0, 0}, {0, 0, 1})},
        {"half turn", Matrix3x3({-1, 0, 0}, {0, -1, 0}, {0, 0, 1})},
        {"three quarter turns", Matrix3x3({0, 1, 0}, {-1, 0, 0}, {0, 0, 1})},
    };
    const AxisBoxClass box({9, 7, 0.5f}, {0.5f, 0.25f, 0.75f});
    for (const Case& c : cases) {
        const Matrix3D transform(c.rotation, {4, 5, 0});
        // Aimed at the placed box's centre from outside.
        const Vector3 target = transform.Transform_Vector({1, 2, 0});
        // Overshooting by half puts the contact well before the end of the move. For the plain
        // translation the target is (5, 7, 0) and the move (-6, 0, -0.75); the faces at x = 8.5
        // and x = 6 meet after 2.5 / 6, about 0.417.
        const Vector3 move = (target - box.Center) * 1.5f;
        CollisionResult shortcut;
        AABoxCollisionTestClass query(box, move, &shortcut);
        const bool hit = geometry->Cast_World_Space_AABox(query, transform);

        Matrix3D inverse;
        // The reference answer takes the box into the mesh's own space. This inverse suits only
        // rotation with translation, which holds for all four cases. The centre is transformed as
        // a point, but the move only rotated, as it is a direction.
        transform.Get_Orthogonal_Inverse(inverse);
        CollisionResult general;
        OBBoxCollisionTestClass oriented(
            OrientedBoxClass(inverse.Transform_Vector(box.Center), box.Extent, inverse.Get_Rotation()),
            inverse.Rotate_Vector(move), &general);
        const bool generalHit = geometry->Cast_OBBox(oriented);
        // The oriented cast answers in mesh space, so its normal is turned back to world space
        // before the two are compared.
        general.Normal = transform.Rotate_Vector(general.Normal);

        // Demands a real hit first; otherwise two misses would agree and prove nothing.
        ASSERT_TRUE(hit) << c.name;
        ASSERT_EQ(hit, generalHit) << c.name;
        EXPECT_FALSE(shortcut.StartBad) << c.name;
        EXPECT_NEAR(shortcut.Fraction, general.Fraction, 1e-6f) << c.name;
        EXPECT_NEAR(shortcut.Normal.X, general.Normal.X, 1e-6f) << c.name;
        EXPECT_NEAR(shortcut.Normal.Y, general.Normal.Y, 1e-6f) << c.name;
        EXPECT_NEAR(shortcut.Normal.Z, general.Normal.Z, 1e-6f) << c.name;
        EXPECT_EQ(shortcut.SurfaceType, general.SurfaceType) << c.name;
        // The sweep's own box is left as the caller made it.
        EXPECT_EQ(query.Box.Center, box.Center) << c.name;
    }
    geometry->Release_Ref();
}

TEST(MeshGeometryTest, RasterizeClearsTheCoveredBytesOfFrontFacingTriangles)
{
    // An orthographic camera at z = 10 looking down -z over x, y in -4..4: clip x = x / 4, y = y / 4.
    CameraClass camera;
    camera.Set_Projection_Type(CameraClass::ORTHO);
    camera.Set_View_Plane({-4, -4}, {4, 4});
    camera.Set_Clip_Planes(1, 100);
    Matrix3D cameraTransform;
    cameraTransform.Set_Translation({0, 0, 10});
    // The square at z = 0 is then 10 in front of the camera, inside the clip range of 1 to 100.
    camera.Set_Transform(cameraTransform);
    // A square from (0, 0) to (2, 2): raster 16..24 of 32 in x, and in y (negated) 8..16.
    MeshGeometryClass* square = Make_Geometry(Grid_Shape(1, 1, 2.0f));
    CoverageRasterizerClass mask(32, 32);
    SpecialRenderInfoClass info(camera, SpecialRenderInfoClass::SPECIAL_RENDER_COVERAGE);
    // Rasterize finds its target through this pointer, so the mask has to outlive the call.
    info.SpecialData = &mask;
    square->Rasterize(info, Matrix3D(), nullptr);
    int cleared = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The ranges are half open. The edge at x = 2 has clip 0.5 and raster (0.5 + 1) / 2 x
            // 32 = 24, and column 24 stays uncovered. In y the sign flips, so y = 2 gives row 8
            // and y = 0 gives row 16.
            const bool inside = x >= 16 && x < 24 && y >= 8 && y < 16;
            if (mask.Get_Byte(x, y) == 0)
                ++cleared;
            EXPECT_EQ(mask.Get_Byte(x, y), inside ? 0 : 0xFF) << x << "," << y;
        }
    }
    EXPECT_EQ(cleared, 64);
    // Another pass kind draws nothing.
    CoverageRasterizerClass untouched(32, 32);
    SpecialRenderInfoClass other(camera, SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID);
    // The target is supplied here too, so it is the pass kind, not a missing mask, that keeps the
    // bytes at 0xFF.
    other.SpecialData = &untouched;
    square->Rasterize(other, Matrix3D(), nullptr);
    EXPECT_EQ(untouched.Peek_Mask(), std::vector<uint8_t>(32 * 32, 0xFF));
    square->Release_Ref();
}

} // namespace
