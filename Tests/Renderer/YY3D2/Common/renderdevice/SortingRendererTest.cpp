// The sorting renderer over the library front on a recording render core: chain order, the pool's
// sort and batches, particles, dropped nodes and the state a flush leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/FrameStatistics.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/YY3DFixture.h"

namespace {

// Bytes per vertex of the sorting buffers, 11 floats. Put_Vertex steps by it and the tests turn
// vertex counts into lock sizes with it, so it must match the stride of DYNAMIC_FVF_TYPE.
constexpr size_t VERTEX_SIZE = 44;

// Writes only the position, the first 12 bytes of the vertex, and leaves the rest as it was. The
// index is not checked against the array.
void Put_Vertex(uint8_t* vertices, uint32_t index, float x, float y, float z)
{
    const float position[3] = {x, y, z};
    std::memcpy(vertices + index * VERTEX_SIZE, position, sizeof position);
}

// A sorting buffer pair of `triangles` separate triangles, triangle t at z = zOf(t).
struct SortingMesh {
    // The struct owns one reference to each buffer, from construction until its destructor. Queued
    // nodes take references of their own.
    SortingVertexBufferClass* vertices = nullptr;
    SortingIndexBufferClass* indices = nullptr;

    // `vertexCount` may be larger than the 3 × `triangles` vertices written, but not smaller.
    // `zOf` is a plain function pointer, so data reaches it through `context`, which is read only
    // during construction.
    SortingMesh(uint16_t vertexCount, uint16_t triangles, float (*zOf)(uint32_t, void*), void* context)
        : vertices(new SortingVertexBufferClass(vertexCount)), indices(new SortingIndexBufferClass(3 * triangles))
    {
        for (uint32_t t = 0; t < triangles; ++t) {
            const float z = zOf(t, context);
            for (uint32_t k = 0; k < 3; ++k) {
                // The corners are (0, 0, z), (1, 1, z) and (2, 0, z). All three share one z, so
                // the triangle's depth is exactly that z, however it is drawn from the corners.
                Put_Vertex(vertices->Get_Array(), 3 * t + k, float(k), float(k % 2), z);
                indices->Get_Array()[3 * t + k] = static_cast<uint16_t>(3 * t + k);
            }
        }
    }
    ~SortingMesh()
    {
        vertices->Release_Ref();
        indices->Release_Ref();
    }
};

// Puts the triangles at z 0, so that the world translation alone decides their depth.
float Flat_Zero(uint32_t, void*)
{
    return 0.0f;
}

// The translation goes into the last column; the rest relies on a default Matrix4x4 being the
// identity. The render core receives the transposed form, which is why the tests read x back from
// matrix[3][0].
Matrix4x4 Translation(float x, float y, float z)
{
    Matrix4x4 m;
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
    return m;
}

class SortingRendererTest : public YY3DFrame {
protected:
    void SetUp() override
    {
        YY3DFrame::SetUp();
        Install_Sorting_Hooks(hooks);
        RenderDevice::Set_Device_Layer_Hooks(hooks);
    }
    void TearDown() override
    {
        // Deinit comes before the base class takes the frame down, while the device that the nodes
        // refer to is still there. The hook is static and has to be removed as well, or sorted
        // draws of later tests would still reach the sorting renderer.
        SortingRendererClass::Deinit();
        RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
        YY3DFrame::TearDown();
    }

    // Queues triangles of the buffers under a world translation, without a sphere.
    static void Queue(VertexBufferClass* vertices, IndexBufferClass* indices, Matrix4x4 world, uint16_t start = 0,
                      uint16_t triangles = 1, uint16_t vertexCount = 3)
    {
        // The buffers and the world stay set on the device after the call. Tests that count
        // references therefore unbind the buffers before they flush.
        RenderDevice::Set_Vertex_Buffer(vertices);
        RenderDevice::Set_Index_Buffer(indices, 0);
        RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, world);
        SortingRendererClass::Insert_Triangles(start, triangles, 0, vertexCount);
    }

    // "<world x>:<triangles>" of every indexed draw, the world being the last one sent before it.
    std::string Draw_Log() const
    {
        // Walks the calls in order and pairs each slot 41 call with the next entry of
        // `transformsSent`. The x of a draw is that of the latest world matrix; a draw before any
        // world matrix would be logged as -1.
        std::string log;
        size_t sent = 0;
        float x = -1.0f;
        for (const RecordedCall& call : core.calls) {
            if (call.slot == 41) {
                // `sent` advances for view and projection matrices too. If only world matrices
                // moved it on, the two records would fall out of step.
                const auto& [index, matrix] = core.transformsSent[sent++];
                if (index == RenderDevice::TRANSFORM_WORLD)
                    x = matrix[3][0];
            } else if (call.slot == 46) {
                log += std::to_string(static_cast<int>(x)) + ":" + std::to_string(call.args[5]) + " ";
            }
        }
        return log;
    }
};

TEST_F(SortingRendererTest, DeviceBufferNodesDrawNearestFirstInChainOrderThenThePool)
{
    auto* deviceVertices = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 3, 0);
    auto* deviceIndices = new DeviceIndexBufferClass(3, 0);
    SortingMesh sorting(3, 1, Flat_Zero, nullptr);
    // Without spheres the world translations decide: the pool node has the largest z but draws last;
    // equal depths keep their order.
    Queue(sorting.vertices, sorting.indices, Translation(4, 0, -1));
    // Their contents are never filled in, because device buffers are placed by the world
    // translation alone.
    Queue(deviceVertices, deviceIndices, Translation(1, 0, -10));
    Queue(deviceVertices, deviceIndices, Translation(2, 0, -10));
    Queue(deviceVertices, deviceIndices, Translation(3, 0, -5));
    EXPECT_EQ(SortingRendererClass::Get_Queued_Count(), 4u);
    core.Clear_Calls();

    SortingRendererClass::Flush();
    // View space looks along negative z, so -5 is nearest and node 3 goes first. Nodes 1 and 2 tie
    // at -10 and stay in queuing order. Node 4 is in sorting buffers and waits for the pool.
    EXPECT_EQ(Draw_Log(), "3:1 1:1 2:1 4:1 ");
    EXPECT_EQ(SortingRendererClass::Get_Queued_Count(), 0u);
    // All four nodes go back to the free list, those of device buffers as well as the pool's.
    EXPECT_EQ(SortingRendererClass::Get_Free_Count(), 4u);
    deviceVertices->Release_Ref();
    deviceIndices->Release_Ref();
}

TEST_F(SortingRendererTest, PoolKeysAreViewSpaceDepthsOfTheTriangles)
{
    // A plane at z = -3 under a transform keeping z has the key -3, between the planes at -3.5 and
    // -2.5; moved by +1.5 in z it has -1.5 and draws last.
    struct Case {
        Matrix4x4 world;
        const char* log;
    };
    // A quarter turn about the z axis. It mixes x and y but leaves the z row alone, so a key taken
    // from the wrong row would change the order.
    Matrix4x4 turned = Translation(5, 7, 0);
    turned[0][0] = 0.0f;
    turned[0][1] = -1.0f;
    turned[1][0] = 1.0f;
    turned[1][1] = 0.0f;
    Matrix4x4 raised = Translation(5, 0, 1.5f);
    // Farthest first. Turned, the keys are -3.5, -3 and -2.5, which gives 1, 5, 2. Raised, -3 +
    // 1.5 = -1.5 is the nearest, which gives 1, 2, 5.
    const Case cases[] = {{turned, "1:1 5:1 2:1 "}, {raised, "1:1 2:1 5:1 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        float planes[3] = {-3.0f, -3.5f, -2.5f};
        auto zOf = [](uint32_t, void* v) { return *static_cast<float*>(v); };
        SortingMesh middle(3, 1, zOf, &planes[0]);
        SortingMesh back(3, 1, zOf, &planes[1]);
        SortingMesh front(3, 1, zOf, &planes[2]);
        // The middle plane is queued first, so queuing order can't pass for sorted order in either
        // row.
        Queue(middle.vertices, middle.indices, c.world);
        Queue(back.vertices, back.indices, Translation(1, 0, 0));
        Queue(front.vertices, front.indices, Translation(2, 0, 0));
        core.Clear_Calls();
        SortingRendererClass::Flush();
        EXPECT_EQ(Draw_Log(), c.log);
    }
}

TEST_F(SortingRendererTest, FlushLeavesNothingBoundAndTheTransformsAsTheyWere)
{
    const Matrix4x4 view = Translation(0, 0, -2);
    const Matrix4x4 world = Translation(9, 0, 0);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_VIEW, view);
    {
        // A range before the queued one, so that the queued one starts past 0 in the sorting arrays.
        DynamicVBAccessClass before(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 5);
    }
    // These ranges start behind the five vertices taken above, which stay used up although their
    // access object is gone. A copy that ignored the offset would read the wrong vertices.
    DynamicVBAccessClass vertices(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 3);
    DynamicIBAccessClass indices(BUFFER_TYPE_DYNAMIC_SORTING, 3);
    {
        // Both locks end with this block, before the buffers are set on the device and queued.
        DynamicVBLockClass lock(&vertices);
        for (uint32_t k = 0; k < 3; ++k)
            Put_Vertex(lock.Get_Formatted_Vertex_Array(), k, float(k), 0, -1);
        DynamicIBLockClass indexLock(&indices);
        for (uint16_t k = 0; k < 3; ++k)
            indexLock.Get_Index_Array()[k] = k;
    }
    ASSERT_GT(vertices.Get_Vertex_Offset(), 0);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertices);
    RenderDevice::Set_Dynamic_Index_Buffer(indices, 0);
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, Translation(3, 0, 0));
    RenderDevice::Set_Soft_Draw(true);
    SortingRendererClass::Insert_Triangles(0, 1, 0, 3);
    // Changed after queuing. The draw must still use x = 3, the world held by the node, and the
    // flush must put back x = 9, the world of the device.
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, world);
    core.Clear_Calls();

    SortingRendererClass::Flush();
    EXPECT_EQ(Draw_Log(), "3:1 ");
    // The three vertices went to the pool's range in the render core's buffer.
    const void* stream0 = nullptr;
    // Keeps the last binding of stream 0 that has a buffer and skips those that unbind it.
    for (const RecordedCall& call : core.Calls_Of(44))
        if (call.args[0] == 0 && call.pointer != nullptr)
            stream0 = call.pointer;
    ASSERT_NE(stream0, nullptr);
    // The core's bytes are read as floats, 11 to a vertex. `base` counts vertices, so with a base
    // of 0 the x of the third vertex is float 22, and it must be 2 because vertex k was given x =
    // k.
    const auto* copied = reinterpret_cast<const float*>(
        core.Buffer_Bytes(const_cast<CoreBuffer*>(static_cast<const CoreBuffer*>(stream0))).data());
    const uint32_t base = core.Calls_Of(46).back().args[1];
    EXPECT_EQ(copied[(base + 2) * VERTEX_SIZE / 4], 2.0f);

    core.Clear_Calls();
    // The flush leaves the unbinding pending; it reaches the core only when the dirty state is
    // applied.
    RenderDevice::Apply_Dirty_State();
    ASSERT_FALSE(core.Calls_Of(44).empty());
    EXPECT_EQ(core.Calls_Of(44).front().pointer, nullptr);
    ASSERT_FALSE(core.Calls_Of(45).empty());
    EXPECT_EQ(core.Calls_Of(45).back().pointer, nullptr);
    ASSERT_FALSE(core.Calls_Of(102).empty());
    EXPECT_EQ(core.Calls_Of(102).back().args[0], 0u);
    Matrix4x4 after;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, after);
    EXPECT_TRUE(after == view);
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_WORLD, after);
    EXPECT_TRUE(after == world);
    // Both sorting arrays start again at 0 after a flush. Ranges taken before it no longer reserve
    // their space, so they must not be queued again.
    DynamicVBAccessClass nextVertices(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 3);
    DynamicIBAccessClass nextIndices(BUFFER_TYPE_DYNAMIC_SORTING, 3);
    EXPECT_EQ(nextVertices.Get_Vertex_Offset(), 0);
    EXPECT_EQ(nextIndices.Get_Index_Offset(), 0);
}

TEST_F(SortingRendererTest, PoolRangesAskForTheMinimumUntilTheDeviceBuffersHaveGrown)
{
    // With the minimum at 1 the pool asks for exactly its 3 vertices; by default for 32768 while the
    // device's dynamic buffer is smaller, and for what it needs once that buffer has grown.
    struct Case {
        uint32_t minimum;
        uint32_t firstVertices;
        uint32_t secondVertices;
    };
    const Case cases[] = {{1, 3, 3}, {32768, 32768, 3}};
    SortingMesh mesh(3, 1, Flat_Zero, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        // Drops the buffers that the previous row has grown, so each row begins with small ones.
        DynamicVBAccessClass::Deinit();
        DynamicIBAccessClass::Deinit();
        // A static setting. The row with the default of 32768 comes last, so later tests find the
        // default in place.
        SortingRendererClass::Set_Min_Vertex_Buffer_Size(c.minimum);
        // Two flushes of the same draw: the first may enlarge the buffer, the second finds it as
        // the first left it.
        for (uint32_t expected : {c.firstVertices, c.secondVertices}) {
            Queue(mesh.vertices, mesh.indices, Translation(1, 0, 0));
            core.Clear_Calls();
            SortingRendererClass::Flush();
            DynamicVBAccessClass::Reset(true);
            DynamicIBAccessClass::Reset(true);
            ASSERT_FALSE(core.locks.empty());
            // The first lock is that of the vertex range: 3 × 44 = 132 bytes, or 32768 × 44 =
            // 1441792 bytes when the minimum applies.
            EXPECT_EQ(core.locks.front().size, expected * VERTEX_SIZE);
        }
    }
    RenderDevice::Set_Vertex_Buffer(nullptr);
    RenderDevice::Set_Index_Buffer(nullptr, 0);
    RenderDevice::Apply_Dirty_State();
}

TEST_F(SortingRendererTest, PoolDrawsOfALitMaterialSendTheQueuedLights)
{
    // Lights 0 and 1 were on when the draw was queued; the device's lights changed since.
    SortingMesh mesh(3, 1, Flat_Zero, nullptr);
    auto* material = new VertexMaterialClass;
    material->Set_Lighting(true);
    YY3DLight light = {};
    // The ranges 10 and 11 serve as marks by which each light is recognised after the flush.
    for (uint32_t i = 0; i < 2; ++i) {
        light.range = 10.0f + float(i);
        RenderDevice::Set_Light(i, &light);
    }
    RenderDevice::Set_Light(2, nullptr);
    RenderDevice::Set_Material(material);
    Queue(mesh.vertices, mesh.indices, Translation(1, 0, 0));
    light.range = 99.0f;
    RenderDevice::Set_Light(0, &light);
    RenderDevice::Set_Light(2, &light);
    // Sends the changed lights to the core before the flush. The core then holds 99 for light 0
    // and has light 2 on, so the flush has to replace the one and turn off the other.
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Set_Material(nullptr);
    core.Clear_Calls();

    SortingRendererClass::Flush();
    const std::vector<RecordedCall> sent = core.Calls_Of(39);
    // Lights 0 and 1 are sent as they were queued, and light 2 is sent as off, with 0 as its
    // second argument. A fourth call would mean that a light which was off both times is sent
    // needlessly.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].args[0], 0u);
    EXPECT_EQ(sent[1].args[0], 1u);
    EXPECT_EQ(sent[2].args[0], 2u);
    EXPECT_EQ(sent[2].args[1], 0u);
    EXPECT_EQ(core.lights[0].range, 10.0f);
    EXPECT_EQ(core.lights[1].range, 11.0f);
    material->Release_Ref();
}

TEST_F(SortingRendererTest, ParticlesAreQueuedInNodesOf32768AndDrawnFromMemoryWhenUploadFails)
{
    std::vector<SortingParticleRecord> particles(40000);
    for (uint32_t i = 0; i < particles.size(); ++i) {
        // The depth changes exactly where the first node ends, so each node holds particles of one
        // depth: -20 for the first 32768 and -10 for the other 7232.
        particles[i] = {};
        particles[i].position[2] = i < 32768 ? -20.0f : -10.0f;
    }
    FrameStatistics::Begin_Frame();
    SortingRendererClass::Insert_Particles(particles.data(), 40000, SortingParticleParameters{});
    FrameStatistics::End_Frame();
    EXPECT_EQ(SortingRendererClass::Get_Queued_Count(), 2u);
    // Each particle counts as two triangles, 40000 × 2 = 80000. The frame ends before the flush,
    // so polygons and draw events are counted when particles are queued.
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Sorted_Polygons(), 80000u);
    EXPECT_EQ(FrameStatistics::Get_Last_Frame_Draw_Events(), 2u);
    core.Clear_Calls();

    // The recording core refuses the upload: both nodes draw from memory, farthest first.
    SortingRendererClass::Flush();
    const std::vector<RecordedCall> draws = core.Calls_Of(138);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0], 32768u);
    EXPECT_EQ(draws[1].args[0], 7232u);
    EXPECT_EQ(core.Count(140), 0u);
}

TEST_F(SortingRendererTest, NodesBeyondThePoolAreDroppedWithTheirReferences)
{
    SortingMesh mesh(3, 1, Flat_Zero, nullptr);
    const int32_t references = mesh.vertices->Num_Refs();
    constexpr uint32_t POOL_NODES = 4096; // the pool's capacity, one node more is queued
    // The loop runs to `POOL_NODES` inclusive and so queues 4097 nodes.
    for (uint32_t i = 0; i <= POOL_NODES; ++i)
        Queue(mesh.vertices, mesh.indices, Translation(1, 0, 0));
    // Queue left the mesh bound to the device. Unbinding it means that a reference left over at
    // the end can only come from a node.
    RenderDevice::Set_Vertex_Buffer(nullptr);
    RenderDevice::Set_Index_Buffer(nullptr, 0);
    core.Clear_Calls();

    SortingRendererClass::Flush();
    uint32_t triangles = 0;
    // The triangles are added up because neighbouring ones may share a draw, so the number of
    // draws says nothing about the number of nodes.
    for (const RecordedCall& draw : core.Calls_Of(46))
        triangles += draw.args[5];
    EXPECT_EQ(triangles, POOL_NODES);
    EXPECT_EQ(mesh.vertices->Num_Refs(), references);
    // The dropped node goes back to the free list along with the 4096 drawn ones; otherwise each
    // overflow would lose a node.
    EXPECT_EQ(SortingRendererClass::Get_Free_Count(), POOL_NODES + 1);
}

TEST_F(SortingRendererTest, PoolNodesReadingPastTheirArraysAreDropped)
{
    // An index beyond the draw's vertices, a vertex range past the array, an index range past the
    // array: none is drawn, the readable node is.
    SortingMesh mesh(6, 2, Flat_Zero, nullptr);
    // Six vertices and six indices, where the first triangle now reads 0, 5, 2. That is in order
    // for a draw of six vertices but not for one of three.
    mesh.indices->Get_Array()[1] = 5;
    const int32_t references = mesh.vertices->Num_Refs();
    // Index 5 lies outside the 3 vertices that this draw declares, though inside the array.
    Queue(mesh.vertices, mesh.indices, Translation(1, 0, 0), 0, 1, 3);
    // Only the second triangle, whose indices are in order, but the 7 vertices declared exceed the
    // array's 6.
    Queue(mesh.vertices, mesh.indices, Translation(2, 0, 0), 3, 1, 7);
    // `start` counts indices: two triangles from index 3 would read 3 to 8, and the array ends at
    // 5.
    Queue(mesh.vertices, mesh.indices, Translation(3, 0, 0), 3, 2, 6);
    // The same buffers read within their bounds. This node is drawn whole, so one bad node does
    // not take the others with it.
    Queue(mesh.vertices, mesh.indices, Translation(4, 0, 0), 0, 2, 6);
    RenderDevice::Set_Vertex_Buffer(nullptr);
    RenderDevice::Set_Index_Buffer(nullptr, 0);
    core.Clear_Calls();

    SortingRendererClass::Flush();
    EXPECT_EQ(Draw_Log(), "4:2 ");
    EXPECT_EQ(mesh.vertices->Num_Refs(), references);
}

TEST_F(SortingRendererTest, APoolBeyondSixteenBitRangesIsDrawnInSortedBatches)
{
    // 20 nodes of 3500 vertices (70000 in all) and 500 triangles each. Nodes 0-9 lie behind nodes
    // 10-19; within each half the nodes' triangles interleave.
    constexpr uint32_t NODES = 20;
    constexpr uint32_t TRIANGLES = 500;
    std::vector<std::vector<float>> keys(NODES);
    std::vector<std::unique_ptr<SortingMesh>> meshes;
    for (uint32_t n = 0; n < NODES; ++n) {
        // The keys of a node rise by 0.2 per triangle and nodes differ by at most 0.09, so the
        // triangles of ten nodes alternate. For node 13 and triangle 5 the key is -100 + 1 + 0.03
        // = -98.97. The far half ends near -100.11, just short of the near half's start at -100.
        for (uint32_t t = 0; t < TRIANGLES; ++t)
            keys[n].push_back((n < 10 ? -200.0f : -100.0f) + 0.2f * float(t) + 0.01f * float(n % 10));
        meshes.push_back(std::make_unique<SortingMesh>(
            3500, TRIANGLES, [](uint32_t t, void* k) { return (*static_cast<std::vector<float>*>(k))[t]; }, &keys[n]));
        Queue(meshes.back()->vertices, meshes.back()->indices, Translation(float(n), 0, 0), 0, TRIANGLES, 3500);
    }
    RenderDevice::Set_Vertex_Buffer(nullptr);
    RenderDevice::Set_Index_Buffer(nullptr, 0);
    core.Clear_Calls();

    SortingRendererClass::Flush();
    uint32_t indexLocks = 0;
    for (const RecordingBackend::LockCall& lock : core.locks) {
        if (lock.index) {
            ++indexLocks;
            // 21845 triangles have 65535 indices of two bytes, which makes 131070 bytes the
            // largest index range of one batch.
            EXPECT_LE(lock.size, 3u * 21845u * 2u);
        } else {
            EXPECT_LE(lock.size, 65535u * VERTEX_SIZE);
        }
    }
    // One index lock per batch. The halves need 35000 vertices each, so two batches are enough for
    // the 70000.
    EXPECT_EQ(indexLocks, 2u);

    // Each draw's triangles are the node's next ones in key order; together they never go back.
    std::vector<uint32_t> drawn(NODES, 0);
    // Starts below all keys, and is carried across draws and batches so that the order is checked
    // over the whole flush.
    float previous = -1e9f;
    uint32_t total = 0;
    size_t sent = 0;
    uint32_t node = 0;
    for (const RecordedCall& call : core.calls) {
        if (call.slot == 41) {
            const auto& [index, matrix] = core.transformsSent[sent++];
            if (index == RenderDevice::TRANSFORM_WORLD)
                node = static_cast<uint32_t>(matrix[3][0]);
        } else if (call.slot == 46) {
            // The lowest vertex index of the draw plus its vertex count must stay within a
            // sixteen-bit range.
            EXPECT_LE(call.args[2] + call.args[3], 65535u);
            for (uint32_t i = 0; i < call.args[5]; ++i) {
                // The keys of a node are stored in rising order, so its next undrawn triangle is
                // the one that `drawn[node]` points at. The step is needed for each triangle, as
                // one node is spread over many draws.
                const float key = keys[node][drawn[node]++];
                EXPECT_GE(key, previous);
                previous = key;
            }
            total += call.args[5];
        }
    }
    EXPECT_EQ(total, NODES * TRIANGLES);
}

TEST(SortPoolRecords, SortsByKeyAlikeOnEveryRun)
{
    std::vector<SortingPoolRecord> records;
    uint32_t seed = 7;
    for (uint16_t i = 0; i < 5000; ++i) {
        // Unsigned arithmetic wraps, so the sequence is the same on all platforms. The shift keeps
        // the top four bits, which leaves 16 possible keys for 5000 records and so a great many
        // ties.
        seed = seed * 1664525u + 1013904223u;
        records.push_back({{i, 0, 0}, 0, float(seed >> 28)});
    }
    std::vector<SortingPoolRecord> again = records;
    Sort_Pool_Records(records.data(), static_cast<uint32_t>(records.size()));
    Sort_Pool_Records(again.data(), static_cast<uint32_t>(again.size()));
    for (size_t i = 1; i < records.size(); ++i)
        ASSERT_LE(records[i - 1].key, records[i].key);
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i].indices[0], again[i].indices[0]);
}

} // namespace
