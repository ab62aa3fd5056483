// The mesh batcher over a recording render core: vertex-format keys, containers and categories made
// by registration, the 16-bit refusal, deferred deletion, and what a flush sends.
#include "Tests/Renderer/YY3D2/Common/renderdevice/MeshBatchFixture.h"

namespace {

using namespace mesh_batch_fixture;
using MeshBatchRegistrationTest = MeshBatchTest;
using MeshBatchFlushTest = MeshFrameTest;

// Each case registers a model built to one spec and reads the key off the container its first
// renderer landed in. The three keys share 0x012: sorting alone adds 0x240, and two colour arrays
// with two coordinate sets add 0x2C0.
TEST_F(MeshBatchRegistrationTest, VertexFormatKeysAndVertexContents)
{
    struct Case {
        ModelSpec Spec;
        uint32_t Key;
    };
    const Case cases[] = {
        {{.Colours0 = true, .Colours1 = true, .UvSets = 2}, 0x2D2},
        {{.Sorted = true}, 0x252},
        {{}, 0x012},
    };
    for (const Case& c : cases) {
        Held<MeshModelClass> model = Make_Model(c.Spec);
        batcher->Register_Mesh_Type(model.get());
        ASSERT_TRUE(model->Has_Polygon_Renderers());
        EXPECT_EQ(model->Peek_First_Polygon_Renderer()->Peek_Container()->Get_FVF(), c.Key);
        // Unregistering only queues the emptied category and container; the clear destroys them.
        // Doing both before the model is released at the end of the iteration leaves the next case
        // an empty batcher.
        batcher->Unregister_Mesh_Type(model.get());
        batcher->Clear_Pending_Delete_Lists();
    }
    // A sorted model without colours has white vertices; its coordinate sets without arrays stay unwritten.
    Held<MeshModelClass> sorted = Make_Model({.Sorted = true});
    batcher->Register_Mesh_Type(sorted.get());
    auto* container = static_cast<RigidFVFCategoryContainer*>(sorted->Peek_First_Polygon_Renderer()->Peek_Container());
    // Neither static_cast is checked at run time, so this relies on a sorted model getting a rigid
    // container over a sorting vertex buffer. The assertion below catches only a buffer that was
    // never made.
    auto* buffer = static_cast<SortingVertexBufferClass*>(container->Peek_Vertex_Buffer());
    ASSERT_NE(buffer, nullptr);
    uint32_t colour = 0;
    // Vertices are 44 bytes apart, so 44 + 24 is the colour of vertex 1: position and normal take
    // 24 bytes, the colour 4, and two coordinate sets 16. A change to the vertex layout has to
    // change these offsets too.
    std::memcpy(&colour, buffer->Get_Array() + 44 + 24, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    // Starts at a value other than the expected zero, so the check passes only if the copy really
    // read a zero from the buffer.
    float u = 1.0f;
    std::memcpy(&u, buffer->Get_Array() + 44 + 28, 4);
    EXPECT_EQ(u, 0.0f) << "an unwritten set keeps the buffer's zeroes";
}

TEST_F(MeshBatchRegistrationTest, SameModelTwiceAddsNothingAndCombinationsMakeCategories)
{
    // Three triangles with three different shaders give three renderers, each in a category of its
    // own.
    Held<MeshModelClass> model = Make_Model({.Triangles = 3, .Vertices = 9, .Shaders = 3});
    batcher->Register_Mesh_Type(model.get());
    EXPECT_EQ(Renderer_Count(*model), 3);
    const int32_t used = First_Container()->Used_Indices();
    // Registering again must leave the renderers, the reserved index range and the category list
    // as they were. The used-index count would expose a second copy of the geometry that the
    // renderer count alone could miss.
    batcher->Register_Mesh_Type(model.get());
    EXPECT_EQ(Renderer_Count(*model), 3);
    EXPECT_EQ(First_Container()->Used_Indices(), used);
    EXPECT_EQ(First_Container()->Pass_List(0).Count(), 3);
    // Same stage-0 texture for all: each new category goes right after the first, so A, C, B.
    MultiListIterator<TextureCategoryClass> it(First_Container()->Pass_List(0));
    // Shader words in list order. With A = 0x0008441B first, B = 0x0008441C goes in behind it,
    // then C = 0x0008441D goes between A and B.
    std::vector<uint32_t> order;
    for (; !it.Is_Done(); it.Next())
        order.push_back(it.Peek_Obj()->Key().Shader.Get_Bits());
    EXPECT_EQ(order, (std::vector<uint32_t>{0x0008441B, 0x0008441D, 0x0008441C}));

    // This model's only shader equals B's, so it joins the existing category: the pass list stays
    // at three and that category now holds one renderer from each model.
    Held<MeshModelClass> other = Make_Model({.ShaderBase = 0x0008441C});
    batcher->Register_Mesh_Type(other.get());
    EXPECT_EQ(First_Container()->Pass_List(0).Count(), 3);
    EXPECT_EQ(other->Peek_First_Polygon_Renderer()->Category->Renderers().Count(), 2);

    // One triangle per shader and three vertices per triangle (65 x 3 = 195), so no two triangles
    // can share a renderer.
    Held<MeshModelClass> many = Make_Model({.Triangles = 65, .Vertices = 195, .Shaders = 65, .ShaderBase = 0x00080000});
    batcher->Register_Mesh_Type(many.get());
    EXPECT_EQ(Renderer_Count(*many), 65) << "every combination is filed, past 64 too";
}

TEST_F(MeshBatchRegistrationTest, ModelThatDoesNotFitOpensANewContainerAtTheHead)
{
    // The pair needs 4500 vertices. The second model finds too little room left beside the first,
    // and a model is not split, so it gets a container of its own under the same vertex format.
    Held<MeshModelClass> first = Make_Model({.Vertices = 3000});
    Held<MeshModelClass> second = Make_Model({.Vertices = 1500});
    batcher->Register_Mesh_Type(first.get());
    batcher->Register_Mesh_Type(second.get());
    EXPECT_EQ(batcher->Peek_FVF_List(0)->Count(), 2);
    // The newer container is the first in the list, so code that walks the list meets the latest
    // container before the older one.
    EXPECT_EQ(First_Container(), second->Peek_First_Polygon_Renderer()->Peek_Container());
    EXPECT_NE(first->Peek_First_Polygon_Renderer()->Peek_Container(),
              second->Peek_First_Polygon_Renderer()->Peek_Container());
}

TEST_F(MeshBatchRegistrationTest, ModelsBeyondSixteenBitsAreRefused)
{
    // 65536 is the first count that no longer fits in 16 bits. The mesh loader does accept that
    // many vertices, so a model can load successfully and still be refused here; callers have to
    // check for renderers after registering.
    Held<MeshModelClass> vertices = Make_Model({.Vertices = 65536});
    batcher->Register_Mesh_Type(vertices.get());
    EXPECT_FALSE(vertices->Has_Polygon_Renderers());
    Held<MeshModelClass> indices = Make_Model({.Triangles = 21846, .Vertices = 3});
    batcher->Register_Mesh_Type(indices.get());
    EXPECT_FALSE(indices->Has_Polygon_Renderers()) << "21846 x 3 = 65538 indices";
    // 21845 x 3 = 65535 indices, the largest whole number of triangles under the limit. With the
    // case above this pins the boundary from both sides.
    Held<MeshModelClass> fits = Make_Model({.Triangles = 21845, .Vertices = 3});
    batcher->Register_Mesh_Type(fits.get());
    EXPECT_TRUE(fits->Has_Polygon_Renderers());
}

TEST_F(MeshBatchRegistrationTest, LastRendererQueuesCategoryAndContainerDestroyedAtTheNextClear)
{
    Held<MeshModelClass> model = Make_Model({});
    batcher->Register_Mesh_Type(model.get());
    // This was the only model, so removing its renderer empties the category, which in turn
    // empties the container. Each is queued once and neither is destroyed yet.
    batcher->Unregister_Mesh_Type(model.get());
    EXPECT_EQ(batcher->Pending_Category_Deletes(), 1);
    EXPECT_EQ(batcher->Pending_Container_Deletes(), 1);
    EXPECT_EQ(batcher->Peek_FVF_List(0)->Count(), 1) << "the container lives until the clear";
    batcher->Clear_Pending_Delete_Lists();
    EXPECT_EQ(batcher->Pending_Category_Deletes(), 0);
    EXPECT_EQ(batcher->Peek_FVF_List(0)->Count(), 0);
}

TEST_F(MeshBatchRegistrationTest, MeshCacheInvalidationReachesTheBatcher)
{
    Held<MeshModelClass> model = Make_Model({});
    batcher->Register_Mesh_Type(model.get());
    // Called on YY3D rather than on the batcher, so this also covers the link between the two.
    YY3D::Invalidate_Mesh_Cache();
    EXPECT_FALSE(model->Has_Polygon_Renderers());
    // The format lists themselves are gone, not just emptied, so a list index obtained earlier is
    // no longer valid. The skin list is still present afterwards, unlike after a device shutdown.
    EXPECT_EQ(batcher->FVF_List_Count(), 0);
    EXPECT_NE(batcher->Peek_Skin_List(), nullptr);
}

TEST_F(MeshBatchRegistrationTest, BufferFailureDuringRegistrationDefersTheInvalidation)
{
    // The same sizes as in the new-container test: the second model cannot fit beside the first,
    // which guarantees a buffer request during its registration.
    Held<MeshModelClass> first = Make_Model({.Vertices = 3000});
    Held<MeshModelClass> second = Make_Model({.Vertices = 1500});
    batcher->Register_Mesh_Type(first.get());
    // The second model's new container asks for a vertex buffer; the first try fails and empties the
    // mesh cache before the retry, in the middle of the registration.
    core.failingBufferCreations = 1;
    // Running the invalidation at once would destroy containers that this call is still working
    // on. It is recorded instead, and the registration is given up even though the buffer's retry
    // can succeed.
    batcher->Register_Mesh_Type(second.get());
    EXPECT_FALSE(second->Has_Polygon_Renderers()) << "the registration fails and is tried again later";
    EXPECT_TRUE(first->Has_Polygon_Renderers()) << "nothing is destroyed while the registration runs";
    batcher->Clear_Pending_Delete_Lists();
    EXPECT_FALSE(first->Has_Polygon_Renderers()) << "the recorded invalidation runs now";
    EXPECT_EQ(batcher->FVF_List_Count(), 0);
    // With the invalidation done and the single forced failure used up, the same model registers
    // normally.
    batcher->Register_Mesh_Type(second.get());
    EXPECT_TRUE(second->Has_Polygon_Renderers());
}

TEST_F(MeshBatchRegistrationTest, DeviceReleaseShutsTheBatcherDownAndSetUpMakesTheSkinList)
{
    Held<MeshModelClass> model = Make_Model({});
    batcher->Register_Mesh_Type(model.get());
    // The slot is emptied before the shutdown, so the batcher found in it at the end of the test
    // can only have been put there by the new device's set-up.
    YY3D::Set_Mesh_Renderer(nullptr);
    YY3D::Shutdown();
    EXPECT_FALSE(model->Has_Polygon_Renderers());
    EXPECT_EQ(batcher->Peek_Skin_List(), nullptr);
    // The pooled render tasks are given back as well, so the batcher holds no task memory between
    // two devices.
    EXPECT_EQ(batcher->Render_Task_Pool().Total_Count(), 0);
    ASSERT_EQ(YY3D::Init(nullptr), 0);
    ASSERT_EQ(YY3D::Set_Device(0, 800, 600, 32, 1, false, false, true), 0);
    EXPECT_NE(batcher->Peek_Skin_List(), nullptr);
    EXPECT_EQ(YY3D::Peek_Mesh_Renderer(), batcher) << "installed while the device exists";
}

TEST_F(MeshBatchFlushTest, WithoutACameraNothingIsSentAndTheTasksStay)
{
    Held<MeshClass> mesh = mesh_fixture::Load_Mesh(Mesh_Chunk(Box_Mesh()));
    ASSERT_NE(mesh, nullptr);
    Render(*mesh);
    // Dropping the calls recorded so far makes the counts below belong to the flush alone.
    core.Clear_Calls();
    batcher->Flush();
    EXPECT_EQ(core.Count(46), 0u);
    batcher->Set_Camera(&camera);
    batcher->Flush();
    EXPECT_EQ(core.Count(46), 1u) << "the task queued before is drawn now";
    // The flush ends with stream 0 and the index buffer unbound.
    core.Clear_Calls();
    // Unbinding only changes the recorded device state; applying the dirty state is what sends it
    // to the core. The two assertions that follow keep back() from being called on an empty
    // vector.
    RenderDevice::Apply_Dirty_State();
    ASSERT_FALSE(core.Calls_Of(44).empty());
    ASSERT_FALSE(core.Calls_Of(45).empty());
    EXPECT_EQ(core.Calls_Of(44).back().pointer, nullptr);
    EXPECT_EQ(core.Calls_Of(45).back().pointer, nullptr);
}

TEST_F(MeshBatchFlushTest, HalfOpacityBlendsAndSetsAlphaReferenceThenRestoresIt)
{
    Held<MeshClass> mesh = mesh_fixture::Load_Mesh(Mesh_Chunk(Box_Mesh()));
    ASSERT_NE(mesh, nullptr);
    batcher->Set_Camera(&camera);
    Render(*mesh, 0.5f);
    core.Clear_Calls();
    batcher->Flush();
    std::vector<uint32_t> alphaReferences;
    for (const RecordedCall& call : core.Calls_Of(33))
        if (call.args[0] == 24)
            alphaReferences.push_back(call.args[1]);
    // The order matters: 48, half of 96 for an opacity of 0.5, has to be set before the 96 is put
    // back. Without the second write, later draws would test against the lowered reference.
    EXPECT_EQ(alphaReferences, (std::vector<uint32_t>{48, 96}));
    EXPECT_EQ(core.Count(46), 1u);
}

// ---- instancing ----

using MeshBatchInstancingTest = MeshFrameTest;

// Queuing A, B, A reads the same in both directions, so the reversed draw order cannot disturb the
// expected sequences. A begin (135) goes out for each instanced draw, but an end (136) only once
// per unbroken run, hence 3 begins and 1 end for the opaque case.
TEST_F(MeshBatchInstancingTest, TasksOfOneRendererBecomeConsecutiveInOpaqueCategories)
{
    Held<MeshClass> a = Mesh_At(Box_Mesh(), 0.0f);
    Held<MeshClass> b = Mesh_At(Box_Mesh(), 2.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    batcher->Set_Camera(&camera);
    struct Case {
        bool Instancing;
        float SecondOpacity;
        std::vector<uint32_t> FirstIndices;
        size_t Begins;
    };
    // A is registered first (indices from 0), B after it (from 36). Queued A, B, A.
    const Case cases[] = {
        {true, 1.0f, {0, 0, 36}, 3},
        {true, 0.5f, {0, 36, 0}, 2}, // a translucent task stops the regrouping and ends the bracket
        {false, 1.0f, {0, 36, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Instancing) + " " + std::to_string(c.SecondOpacity));
        RenderDevice::Set_Mesh_Instancing(c.Instancing);
        Render(*a);
        Render(*b, c.SecondOpacity);
        Render(*a);
        core.Clear_Calls();
        batcher->Flush();
        std::vector<uint32_t> firstIndices;
        for (const auto& draw : Draws())
            firstIndices.push_back(draw.first);
        EXPECT_EQ(firstIndices, c.FirstIndices);
        EXPECT_EQ(core.Count(135), c.Begins);
        EXPECT_EQ(core.Count(136), c.Instancing ? 1u + (c.SecondOpacity != 1.0f ? 1u : 0u) : 0u);
    }
    // The setting belongs to the render device and outlives this test. The loop uses only
    // non-fatal checks, so this line is reached even when a case fails.
    RenderDevice::Set_Mesh_Instancing(true);
}

TEST_F(MeshBatchInstancingTest, TwoTasksAreNeverRegroupedAndDrawInReverseQueuingOrder)
{
    Held<MeshClass> a = Mesh_At(Box_Mesh(), 0.0f);
    Held<MeshClass> b = Mesh_At(Box_Mesh(), 2.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    batcher->Set_Camera(&camera);
    Render(*a);
    Render(*b);
    core.Clear_Calls();
    batcher->Flush();
    std::vector<uint32_t> firstIndices;
    for (const auto& draw : Draws())
        firstIndices.push_back(draw.first);
    // The task queued last is drawn first: B's indices start at 36, after the 12 triangles x 3 of
    // A's box.
    EXPECT_EQ(firstIndices, (std::vector<uint32_t>{36, 0}));
}

TEST_F(MeshBatchInstancingTest, MeshWithATextureOffsetIsNeverInstanced)
{
    Held<MeshClass> a = Mesh_At(Box_Mesh(), 0.0f);
    Held<MeshClass> b = Mesh_At(Box_Mesh(), 2.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The offset is set before queuing, and only on b, so a stays eligible for instancing and the
    // test shows how the two kinds mix.
    b->Set_UV_Offset(0.25f, 0.5f);
    batcher->Set_Camera(&camera);
    Render(*a);
    Render(*b);
    Render(*a);
    core.Clear_Calls();
    batcher->Flush();
    // Chain a, b, a: not regrouped (b cannot be instanced); b's draw is bracket-free.
    std::vector<uint32_t> sequence;
    for (const RecordedCall& call : core.calls)
        if (call.slot == 135 || call.slot == 136 || call.slot == 46)
            sequence.push_back(call.slot == 46 ? call.args[4] + 1000 : call.slot);
    EXPECT_EQ(sequence, (std::vector<uint32_t>{135, 1000, 136, 1036, 135, 1000, 136}));
}

} // namespace
