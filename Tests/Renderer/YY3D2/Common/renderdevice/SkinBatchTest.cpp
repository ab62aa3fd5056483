// Skin batches of the mesh batcher over a recording render core: the processor/GPU choice, the
// dynamic range and its second batch past 65535 vertices, bones around GPU-skinned draws.
#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshBatchFixture.h"

namespace {

using namespace mesh_batch_fixture;

// A container whose pose is a tree of two pivots, pivot 1 translated by (1, 0, 0).
class PoseHolder : public RenderObjClass {
public:
    // The tree is written out as a hierarchy chunk and read back through HTreeClass::Load, so it
    // is set up the way a loaded model's tree is. P0 has the parent 0xFFFFFFFF, which marks the
    // root, and P1 hangs below pivot 0. Pose_Base then gives the pivots their transforms before a
    // skin uses them.
    PoseHolder()
    {
        HierarchyDef def{"Pose", 0x40000, {}};
        def.Pivots.push_back(PivotDef{"P0", 0xFFFFFFFFu, {0.0f, 0.0f, 0.0f}});
        def.Pivots.push_back(PivotDef{"P1", 0u, {1.0f, 0.0f, 0.0f}});
        ModelFileBuilder builder;
        builder.Hierarchy(def);
        mesh_fixture::Read_First_Chunk(builder.Bytes(), [&](ChunkReaderClass& reader) { return tree.Load(reader); });
        tree.Pose_Base(Matrix3D());
    }
    // A holder can't be copied; the tests use the fixture's single one.
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override {}
    const HTreeClass* Get_HTree() const override { return &tree; }
    HTreeClass tree;
};

// A skinned box, or a skin of `vertices` vertices (one triangle) when given.
MeshDef Skin_Mesh(int32_t vertices = 0)
{
    // `vertices` must be 0 or at least 3, because vertices 1 and 2 are written and the triangle
    // uses indices 0 to 2.
    MeshDef def = Box_Mesh();
    if (vertices > 0) {
        def.Shape.Vertices.assign(size_t(vertices), Vector3(0.0f, 0.0f, 0.0f));
        def.Shape.Vertices[1] = Vector3(1.0f, 0.0f, 0.0f);
        def.Shape.Vertices[2] = Vector3(0.0f, 1.0f, 0.0f);
        def.Shape.Triangles = {Vector3i16{0, 1, 2}};
        def.Shape.SurfaceTypes = {1};
    }
    const size_t count = def.Shape.Vertices.size();
    std::vector<uint16_t> links(count, 0);
    // The second half of the vertices follows pivot 1, the first half pivot 0. In the box of 8
    // vertices, 0 to 3 get link 0 and 4 to 7 get link 1, so both bones are in use.
    for (size_t v = count / 2; v < count; ++v)
        links[v] = 1;
    def.Chunks = {Mesh_Influences_Chunk(links)};
    return def;
}

class SkinBatchTest : public MeshFrameTest {
protected:
    void SetUp() override
    {
        MeshFrameTest::SetUp();
        // Room for 64 bones, well above the two that the pose has.
        core.maxSkinBones = 64;
        batcher->Set_Camera(&camera);
    }
    void TearDown() override
    {
        // The switch is static and tests here turn it off. Without this, later tests in the same
        // process would go on skinning on the processor.
        RenderDevice::Set_Gpu_Skinning(true);
        MeshFrameTest::TearDown();
    }
    // The mesh is tied to the fixture's holder, which outlives the meshes because they are locals
    // of the test bodies. The answer is null if the mesh could not be made, so callers check it
    // before use.
    Held<MeshClass> Skin(int32_t vertices = 0)
    {
        Held<MeshClass> mesh = Mesh_At(Skin_Mesh(vertices));
        if (mesh != nullptr)
            mesh->Set_Container(&holder);
        return mesh;
    }
    // Bone counts sent (slot 133), in order.
    std::vector<uint32_t> Bones() const
    {
        std::vector<uint32_t> counts;
        for (const RecordedCall& call : core.Calls_Of(133))
            counts.push_back(call.args[0]);
        return counts;
    }
    PoseHolder holder;
};

TEST_F(SkinBatchTest, GpuSkinningSendsBonesPerDrawUnlessSwitchedOffOrAPassIsQueued)
{
    struct Case {
        const char* Name;
        std::vector<std::string> CommandLine;
        bool MaterialPass;
        std::vector<uint32_t> Bones;
        uint32_t SkinnedVertices; // counted for the frame: only what the processor deforms
    };
    // With GPU skinning each of the two draws is preceded by its bone count of 2, and a final 0
    // ends skinning for the draws that follow. In the other rows no bones are sent and the
    // processor deforms 2 boxes of 8 vertices, 16 in all.
    const Case cases[] = {
        {"GPU", {}, false, {2, 2, 0}, 0},
        {"-cpuSkinning", {"-cpuSkinning"}, false, {}, 16},
        {"material pass", {}, true, {}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RenderDevice::Read_Gpu_Skinning_Switch(c.CommandLine);
        Held<MeshClass> a = Skin();
        Held<MeshClass> b = Skin();
        ASSERT_NE(a, nullptr);
        auto* pass = new MaterialPassClass;
        for (MeshClass* mesh : {a.get(), b.get()}) {
            RenderInfoClass info(camera);
            if (c.MaterialPass)
                info.Push_Material_Pass(pass);
            mesh->Render(info);
        }
        // The test gives up its own reference before the flush, so a queued pass lives on only
        // through references taken while the meshes were rendered.
        pass->Release_Ref();
        // Cleared after rendering, so the bones and draws read below come from the flush alone.
        core.Clear_Calls();
        // The flush has to run inside the frame, because the values read below are those of the
        // last finished frame.
        FrameStatistics::Begin_Frame();
        batcher->Flush();
        FrameStatistics::End_Frame();
        EXPECT_EQ(Bones(), c.Bones);
        EXPECT_EQ(FrameStatistics::Get_Last_Frame_Skinned_Vertices(), c.SkinnedVertices);
        // Two boxes of 12 triangles make 24, counted only when the processor deforms them.
        EXPECT_EQ(FrameStatistics::Get_Last_Frame_Skinned_Polygons(), c.SkinnedVertices == 0 ? 0u : 24u);
        const auto draws = Draws();
        // A lower bound, since a material pass can add draws to the two of the meshes.
        ASSERT_GE(draws.size(), 2u);
        if (c.Bones.empty()) {
            // Processor-skinned: b (chained last, so first) at the range's start, a 8 vertices after it.
            EXPECT_EQ(draws[1].second, draws[0].second + 8u);
        }
        batcher->Clear_Pending_Delete_Lists();
    }
}

TEST_F(SkinBatchTest, SkinsPastOneBatchAreDrawnInASecondBatchAtIndexZero)
{
    RenderDevice::Set_Gpu_Skinning(false);
    // 40000 and 30000 vertices fit a batch of 65535 each on their own, but their sum of 70000 does
    // not, so the skins can't share one.
    Held<MeshClass> first = Skin(40000);
    Held<MeshClass> second = Skin(30000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Render(*first);
    Render(*second);
    core.Clear_Calls();
    batcher->Flush();
    // The chain is second, first: second fills batch one from 0, first waits (0xFFFF) for batch two.
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].second, draws[1].second) << "both at the start of the same range";
    // The first vertex counts from the start of the skin's own batch. Had the count run on from
    // batch one, it would be 30000 here.
    EXPECT_EQ(first->Get_Skin_Batch_First_Vertex(), 0);
}

TEST_F(SkinBatchTest, AMeshAddedTwiceCountsOnce)
{
    Held<MeshClass> mesh = Skin();
    ASSERT_NE(mesh, nullptr);
    Render(*mesh);
    // The cast holds only because the mesh is a skin, whose polygon renderers sit in a skin
    // container.
    auto* container =
        static_cast<SkinFVFCategoryContainer*>(mesh->Peek_Model()->Peek_First_Polygon_Renderer()->Peek_Container());
    // Rendering has already put the mesh in the container, so this is the second time. A total of
    // 16 would mean that its 8 vertices were counted twice, and too large a range would be asked
    // for.
    batcher->Add_Visible_Skin(container, mesh.get());
    EXPECT_EQ(container->Visible_Vertex_Total(), 8);
    batcher->Flush();
    // The flush empties the count, so the next frame starts from nothing.
    EXPECT_EQ(container->Visible_Vertex_Total(), 0);
}

} // namespace
