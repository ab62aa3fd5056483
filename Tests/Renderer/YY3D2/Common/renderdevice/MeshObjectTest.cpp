// The mesh render object over a recording mesh batcher: static sort levels, the headless form, ray
// casts (hidden meshes, camera-aligned meshes), scaling a shared model, palette skinning, the texture
// offset override, decals and the screen-ID pass.
#include <gtest/gtest.h>

#include <optional>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshFixture.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"
#include "Tests/Support/RecordingMeshRenderer.h"

namespace {

using mesh_fixture::Held;
using mesh_fixture::Load_Mesh;

// The box is centred on the origin and reaches from -1 to 1 on each axis; the expected extents,
// vertex positions and ray hits below depend on that. It has eight vertices, which is why the skin
// tests supply eight links.
MeshDef Box_Mesh(uint32_t attributes = 0, uint8_t sortLevel = 0)
{
    MeshDef mesh;
    mesh.Header.Name = "Box";
    mesh.Header.Attributes = attributes;
    mesh.Header.SortLevel = sortLevel;
    mesh.Shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    return mesh;
}

// A container whose pose is a tree of `pivots` pivots, pivot i translated by (i, 0, 0).
class PoseHolder : public RenderObjClass {
public:
    explicit PoseHolder(int32_t pivots)
    {
        HierarchyDef def{"Pose", 0x40000, {}};
        for (int32_t i = 0; i < pivots; ++i) {
            // Pivot 0 is the root, marked by the parent 0xFFFFFFFF, and the others are its direct
            // children. Since the root sits at the origin, offsets do not add up along a chain:
            // pivot 50 ends at x = 50, not at the sum of those before it.
            PivotDef pivot{"P" + std::to_string(i), i == 0 ? 0xFFFFFFFFu : 0u, {float(i), 0.0f, 0.0f}};
            def.Pivots.push_back(pivot);
        }
        ModelFileBuilder builder;
        builder.Hierarchy(def);
        // The tree is written as model file bytes and read back, so it is built by the same Load
        // that reads a hierarchy chunk.
        mesh_fixture::Read_First_Chunk(builder.Bytes(), [&](ChunkReaderClass& reader) { return tree.Load(reader); });
        tree.Pose_Base(Matrix3D());
    }
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override {}
    // The mesh under test reaches its bones through its container's tree, so this is the override
    // that matters; the others only satisfy the base class.
    const HTreeClass* Get_HTree() const override { return &tree; }
    HTreeClass tree;
};

// Looking down -z from (0, 0, 10) with a 60-degree square view; the batcher installed.
class MeshObjectTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        camera.Set_View_Plane(1.0471976f, 1.0471976f);
        Matrix3D transform;
        transform.Set_Translation({0.0f, 0.0f, 10.0f});
        camera.Set_Transform(transform);
        batcher.emplace();
    }
    // Static sorting is a global switch that one of the tests changes, so it is turned off here to
    // keep it from leaking into the next test. The batcher goes before the base's frame does.
    void TearDown() override
    {
        batcher.reset();
        YY3D::Enable_Static_Sort_Lists(false);
        YY3DFrame::TearDown();
    }

    // Uses a new render info for each call, so no material pass or override carries over from an
    // earlier one.
    void Render(MeshClass& mesh)
    {
        RenderInfoClass info(camera);
        mesh.Render(info);
    }

    CameraClass camera;
    // Optional so that a test can remove the batcher early; resetting it again in TearDown then
    // does nothing.
    std::optional<Tests::RecordingMeshRenderer> batcher;
};

TEST_F(MeshObjectTest, StaticSortLevelGoesToTheSortListOnlyWhileStaticSortingIsOn)
{
    struct Case {
        uint8_t level;
        bool sorting;
        bool toList;
    };
    // Both conditions are needed for the list: level 3 without sorting, and level 0 with it, are
    // queued in the batcher directly.
    const Case cases[] = {{3, true, true}, {3, false, false}, {0, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.sorting ? " sorting" : " not sorting"));
        // Also drops what the previous case's mesh left behind, since releasing a registered model
        // is recorded as a call.
        batcher->calls.clear();
        YY3D::Enable_Static_Sort_Lists(c.sorting);
        auto mesh = Load_Mesh(Mesh_Chunk(Box_Mesh(0, c.level)));
        ASSERT_NE(mesh, nullptr);
        Render(*mesh);
        // The sort list holds a reference until it is drawn.
        EXPECT_EQ(mesh->Num_Refs(), c.toList ? 2 : 1);
        // A mesh on the sort list has not even been registered yet; that waits until the list is
        // drawn.
        EXPECT_EQ(batcher->Kinds(), c.toList ? "" : "register mesh");
        RenderInfoClass info(camera);
        // Empties the list, and with it the extra reference, before the mesh goes out of scope and
        // the next case begins.
        YY3D::Render_Static_Sort_Lists(info);
    }
}

TEST_F(MeshObjectTest, ExtraPassesAndSkinsAreQueuedWithTheFirstRegistrationsContainer)
{
    struct Case {
        uint32_t overrides;
        bool skin;
        const char* kinds;
    };
    // Override flag 0x4: only the extra passes, through the container's own operation.
    const Case cases[] = {
        {0x0, false, "register mesh pass"}, {0x4, false, "register pass"}, {0x0, true, "register mesh pass skin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kinds);
        batcher->calls.clear();
        MeshDef def = Box_Mesh();
        // Links to two bones turn the box into a skin, which adds a last "skin" entry after the
        // pass.
        if (c.skin)
            def.Chunks = {Mesh_Influences_Chunk({0, 0, 0, 0, 1, 1, 1, 1})};
        auto mesh = Load_Mesh(Mesh_Chunk(def));
        ASSERT_NE(mesh, nullptr);
        auto* pass = new MaterialPassClass;
        RenderInfoClass info(camera);
        info.Push_Material_Pass(pass);
        info.Push_Override_Flags(c.overrides);
        // Rendering copies this value from the render info to the mesh, where it is checked after
        // the queued calls.
        info.OpacityOverride = 0.5f;
        mesh->Render(info);
        pass->Release_Ref();
        EXPECT_EQ(batcher->Kinds(), c.kinds);
        for (const Tests::RecordingMeshRenderer::Call& call : batcher->calls) {
            if (call.Kind != "pass")
                continue;
            EXPECT_EQ(call.Pass, pass);
            EXPECT_EQ(call.Container, batcher->Container());
            // The container's own operation is expected just for flag 0x4; in the other two cases
            // the pass is queued in the ordinary way, though with the same container.
            EXPECT_EQ(call.ContainerOwn, c.overrides == 0x4);
        }
        EXPECT_EQ(mesh->Get_Opacity_Override(), 0.5f);
    }
}

TEST_F(MeshObjectTest, MaterialPassDrawsEveryPassZeroRegistrationAndRestoresTheMaterial)
{
    auto mesh = Load_Mesh(Mesh_Chunk(Box_Mesh()));
    ASSERT_NE(mesh, nullptr);
    auto* pass = new MaterialPassClass;
    auto* material = new VertexMaterialClass;
    material->Set_Opacity(0.75f);
    pass->Set_Material(material);
    RenderInfoClass info(camera);
    // An opacity other than 1 gives the pass a reason to touch the material, so that the 0.75
    // checked after each draw shows the value was put back.
    info.OpacityOverride = 0.5f;
    mesh->Render(info);
    PolygonRendererClass* registration = mesh->Peek_Model()->Peek_First_Polygon_Renderer();
    ASSERT_NE(registration, nullptr);
    // The registration's index range is filled in by hand. The 48 indices of the buffer below hold
    // the largest case: 6 + 36 = 42.
    registration->FirstIndex = 6;
    registration->VertexIndexRange = 8;
    auto* vertices = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 8, 0);
    auto* indices = new DeviceIndexBufferClass(48, 0);
    // Render_Material_Pass is given only the index buffer, so the vertex buffer has to be set on
    // the device beforehand.
    RenderDevice::Set_Vertex_Buffer(vertices);
    struct Case {
        bool strip;
        int32_t indexCount;
        uint32_t primitives;
    };
    // A list of 36 indices is 12 triangles; a strip of 10 indices is 8.
    const Case cases[] = {{false, 36, 12}, {true, 10, 8}};
    for (const Case& c : cases) {
        registration->Strip = c.strip;
        registration->IndexCount = c.indexCount;
        core.Clear_Calls();
        mesh->Render_Material_Pass(pass, indices);
        const std::vector<RecordedCall> draws = core.Calls_Of(46);
        ASSERT_EQ(draws.size(), 1u);
        // The draw starts at the registration's FirstIndex, 6, for lists and strips alike; only
        // the primitive count depends on the kind: 36 / 3 = 12 or 10 - 2 = 8.
        EXPECT_EQ(draws[0].args[4], 6u);
        EXPECT_EQ(draws[0].args[5], c.primitives);
        EXPECT_EQ(material->Get_Opacity(), 0.75f);
    }
    vertices->Release_Ref();
    indices->Release_Ref();
    material->Release_Ref();
    pass->Release_Ref();
}

TEST_F(MeshObjectTest, WithoutABatcherNothingIsQueuedAndNoDeviceCallIsMade)
{
    batcher.reset();
    auto mesh = Load_Mesh(Mesh_Chunk(Box_Mesh()));
    ASSERT_NE(mesh, nullptr);
    // Discards device calls made while loading, so that the check below covers rendering alone.
    core.Clear_Calls();
    Render(*mesh);
    EXPECT_FALSE(mesh->Peek_Model()->Is_Registered());
    EXPECT_FALSE(mesh->Peek_Model()->Has_Polygon_Renderers());
    EXPECT_TRUE(core.calls.empty());
}

TEST_F(MeshObjectTest, QueuedMeshCarriesTheTextureOffsetUntilCleared)
{
    auto mesh = Load_Mesh(Mesh_Chunk(Box_Mesh()));
    ASSERT_NE(mesh, nullptr);
    mesh->Set_UV_Offset(0.25f, -0.5f);
    Render(*mesh);
    mesh->Clear_UV_Offset();
    Render(*mesh);
    // Registration happens on the first render only; the second adds just a queued mesh. So
    // calls[1] carries the offset and calls[2] is the one after clearing.
    ASSERT_EQ(batcher->Kinds(), "register mesh mesh");
    EXPECT_TRUE(batcher->calls[1].HasUVOffset);
    EXPECT_EQ(batcher->calls[1].U, 0.25f);
    EXPECT_EQ(batcher->calls[1].V, -0.5f);
    EXPECT_EQ(batcher->calls[1].Registration, mesh->Peek_Model()->Peek_First_Polygon_Renderer());
    EXPECT_FALSE(batcher->calls[2].HasUVOffset);
    // Behind the camera: culled before anything is queued.
    batcher->calls.clear();
    // The camera is at z = 10 and looks towards -z, so z = 20 lies behind it.
    Matrix3D behind;
    behind.Set_Translation({0.0f, 0.0f, 20.0f});
    mesh->Set_Transform(behind);
    Render(*mesh);
    EXPECT_EQ(batcher->Kinds(), "");
    // No decals: deleting one does nothing.
    mesh->Delete_Decal(7);
    EXPECT_EQ(mesh->Peek_Decal_Mesh(), nullptr);
}

TEST_F(MeshObjectTest, HiddenMeshIsHitOnlyByRaysThatIncludeHiddenObjects)
{
    const std::pair<uint32_t, bool> hidden[] = {{0x1000, false}, {0x0, true}};
    for (const auto& [attributes, hitWithoutSwitch] : hidden) {
        auto mesh = Load_Mesh(Mesh_Chunk(Box_Mesh(attributes)));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Is_Hidden(), attributes != 0);
        for (bool includeHidden : {false, true}) {
            // Made anew for every cast, so that a hit from one cast cannot influence the next.
            CollisionResult result;
            RayCollisionQuery ray(LineSegmentClass({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -5.0f}), &result);
            ray.IncludeHidden = includeHidden;
            // Of the four combinations only one misses: the hidden mesh (attribute 0x1000) with
            // the switch off. The segment runs down the z axis through the middle of the box.
            EXPECT_EQ(mesh->Cast_Ray(ray), hitWithoutSwitch || includeHidden) << "include hidden " << includeHidden;
        }
    }
}

TEST_F(MeshObjectTest, CameraAlignedMeshFacesEveryRay)
{
    // A square in the plane x = 0 facing +x: the mesh's x axis is turned towards the ray's start.
    MeshDef mesh;
    mesh.Header.Name = "Sprite";
    mesh.Header.Version = 0x40002;
    mesh.Header.Attributes = 0x00010000;
    mesh.Shape.Vertices = {{0.0f, -1.0f, -1.0f}, {0.0f, 1.0f, -1.0f}, {0.0f, 1.0f, 1.0f}, {0.0f, -1.0f, 1.0f}};
    mesh.Shape.Triangles = {Vector3i16{0, 1, 2}, Vector3i16{0, 2, 3}};
    mesh.Shape.SurfaceTypes = {0, 0};
    auto aligned = Load_Mesh(Mesh_Chunk(mesh));
    // The same definition is reused with the attribute cleared, so the two meshes differ in
    // nothing but the alignment.
    mesh.Header.Attributes = 0;
    auto plain = Load_Mesh(Mesh_Chunk(mesh));
    ASSERT_NE(aligned, nullptr);
    ASSERT_NE(plain, nullptr);
    // The first two starts lie on the square's normal, one on each side; the last two lie in its
    // own plane, where only a mesh that turns can be hit.
    const Vector3 starts[] = {{5.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, -5.0f}};
    for (const Vector3& start : starts) {
        SCOPED_TRACE(std::to_string(start.X) + " " + std::to_string(start.Y) + " " + std::to_string(start.Z));
        CollisionResult result;
        RayCollisionQuery ray(LineSegmentClass(start, -start), &result);
        EXPECT_TRUE(aligned->Cast_Ray(ray));
        EXPECT_EQ(ray.CollidedRenderObj, aligned.get());
        // Each segment runs from `start` to its mirror image, 10 units long, and meets the turned
        // square at the origin: 5 / 10 = 0.5.
        EXPECT_NEAR(result.Fraction, 0.5f, 1e-6f);
        CollisionResult plainResult;
        RayCollisionQuery plainRay(LineSegmentClass(start, -start), &plainResult);
        // Only rays along the square's normal (from either side) hit the plain square.
        EXPECT_EQ(plain->Cast_Ray(plainRay), start.X != 0.0f);
    }
}

TEST_F(MeshObjectTest, ScaleOfASharedModelLeavesTheOtherMesh)
{
    auto mesh = Load_Mesh(Mesh_Chunk(Box_Mesh()));
    ASSERT_NE(mesh, nullptr);
    Held<MeshClass> other(static_cast<MeshClass*>(mesh->Clone()));
    MeshModelClass* shared = mesh->Peek_Model();
    ASSERT_EQ(other->Peek_Model(), shared);
    // A factor of 1 must not split the model, because nothing would change.
    mesh->Scale(1.0f);
    EXPECT_EQ(mesh->Peek_Model(), shared);
    // The first real scaling gives this mesh a model of its own, since writing to the shared
    // vertices would resize the clone too.
    mesh->Scale(2.0f);
    EXPECT_NE(mesh->Peek_Model(), shared);
    EXPECT_EQ(other->Peek_Model(), shared);
    EXPECT_EQ(mesh->Peek_Model()->Get_Vertex_Array()[0].X, 2.0f);
    EXPECT_EQ(shared->Get_Vertex_Array()[0].X, 1.0f);
    AxisBoxClass box;
    mesh->Get_Local_Box(box);
    EXPECT_EQ(box.Extent.X, 2.0f);
    // The local box follows the model each mesh holds, so the clone's extent stays 1.
    other->Get_Local_Box(box);
    EXPECT_EQ(box.Extent.X, 1.0f);
}

TEST_F(MeshObjectTest, PaletteSkinningUpToSixtyFourBones)
{
    // Set well above 64, so that the refusal of 65 bones cannot come from the device's limit.
    core.maxSkinBones = 128;
    struct Case {
        uint16_t span;
        int32_t pivots;
        bool palette;
    };
    // The last case has few enough bones but links up to 63, while the tree has only pivots 0 to
    // 39.
    const Case cases[] = {{64, 70, true}, {65, 70, false}, {64, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.span) + " bones over " + std::to_string(c.pivots) + " pivots");
        MeshDef skin = Box_Mesh();
        std::vector<uint16_t> links;
        for (uint16_t v = 0; v < 8; ++v)
            links.push_back(uint16_t(v * (c.span - 1) / 7));
        skin.Chunks = {Mesh_Influences_Chunk(links)};
        auto mesh = Load_Mesh(Mesh_Chunk(skin));
        ASSERT_NE(mesh, nullptr);
        PoseHolder holder(c.pivots);
        mesh->Set_Container(&holder);
        EXPECT_EQ(mesh->Can_GPU_Skin(), c.palette);
        core.Clear_Calls();
        // Called even where Can_GPU_Skin refused: it still sends one matrix per bone of the span,
        // and bones beyond the tree must get a valid one.
        mesh->Apply_GPU_Skin();
        ASSERT_EQ(core.Count(133), 1u);
        EXPECT_EQ(core.Calls_Of(133)[0].args[0], uint32_t(c.span));
        // Bone 50's translation: its own pivot, or pivot 0 when the tree has no such pivot.
        EXPECT_EQ(core.skinPalette[50 * 12 + 3], c.pivots > 50 ? 50.0f : 0.0f);
        // `holder` is declared after the mesh and so is destroyed first; clearing the container
        // keeps the mesh from pointing at a dead object.
        mesh->Set_Container(nullptr);
    }
}

TEST_F(MeshObjectTest, ScreenIdPassDrawsTheMeshTriangles)
{
    ScreenIdRasterizerClass rasterizer;
    rasterizer.Set_Camera(&camera);
    rasterizer.Get_Buffer().Set_Size(32, 32);
    rasterizer.Get_Buffer().Clear(0);
    // The two ids differ from each other and from the cleared value 0, so a pixel tells a front
    // face, a back face and an untouched spot apart.
    rasterizer.Get_Buffer().FrontId = 7;
    rasterizer.Get_Buffer().BackId = 9;
    const std::pair<uint32_t, bool> cases[] = {{0x1000, false}, {0x0, true}};
    for (const auto& [attributes, drawn] : cases) {
        auto mesh = Load_Mesh(Mesh_Chunk(Box_Mesh(attributes)));
        ASSERT_NE(mesh, nullptr);
        SpecialRenderInfoClass info(camera, SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID);
        info.SpecialData = &rasterizer;
        // Only the counter is reset between cases, not the pixels, which are read after the loop.
        rasterizer.Get_Buffer().PixelCount = 0;
        mesh->Render_Special(info);
        EXPECT_EQ(rasterizer.Get_Buffer().PixelCount > 0, drawn);
    }
    // The front face of the box (z = 1) is 9 away and covers the middle of the buffer.
    EXPECT_EQ(rasterizer.Get_Buffer().Get_Id(16, 16), 7);
    // At distance 9 half the view is 9 x tan 30° = 5.2 units wide, so the front face reaches about
    // 16 / 5.2 = 3 pixels from the centre and the corner keeps its 0.
    EXPECT_EQ(rasterizer.Get_Buffer().Get_Id(0, 0), 0);
}

} // namespace
