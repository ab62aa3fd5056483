// Static buffers and the shared dynamic ranges: sizes, offsets, lock flags, the sorting arrays,
// creation failures and requests beyond the 16-bit counts.

#include "Tests/Renderer/YY3D2/Common/renderdevice/DeviceLayerFixture.h"

namespace {

using DynamicBufferTest = DeviceLayerTest;

TEST_F(DynamicBufferTest, ALargerRequestGrowsTheDeviceBufferForGood)
{
    {
        // The first range creates the shared buffer at its default of 5000 vertices, however few
        // are asked for. At 44 bytes a vertex that is 220000 bytes.
        DynamicVBAccessClass first(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 10);
    }
    {
        // 6000 vertices don't fit into 5000, so a second buffer of exactly 6000 is made. The small
        // range after it reuses that one, which is why only two creations are counted.
        DynamicVBAccessClass large(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 6000);
    }
    {
        DynamicVBAccessClass small(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 10);
    }
    ASSERT_EQ(backend.bufferCreations.size(), 2u);
    EXPECT_EQ(backend.bufferCreations[0].size, 5000u * 44);
    EXPECT_EQ(backend.bufferCreations[1].size, 6000u * 44);
    EXPECT_EQ(DynamicVBAccessClass::Get_Default_Vertex_Count(), 6000u);
    // The grown size lasts until Deinit, which also puts the default count back to 5000 for
    // whoever uses the buffers next.
    DynamicVBAccessClass::Deinit();
    EXPECT_EQ(DynamicVBAccessClass::Get_Default_Vertex_Count(), 5000u);
}

TEST_F(DynamicBufferTest, RangesAppendWithNoOverwriteAndWrapWithDiscard)
{
    // Expected offsets are 0, 100 and 0: the second range follows the first, and the third doesn't
    // fit into what is left and starts over.
    uint16_t offsets[3];
    {
        DynamicVBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 100);
        DynamicVBLockClass lock(&range);
        EXPECT_NE(lock.Get_Formatted_Vertex_Array(), nullptr);
        offsets[0] = range.Get_Vertex_Offset();
    }
    {
        DynamicVBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 100);
        DynamicVBLockClass lock(&range);
        offsets[1] = range.Get_Vertex_Offset();
    }
    {
        DynamicVBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 4850); // 200 + 4850 > 5000
        DynamicVBLockClass lock(&range);
        offsets[2] = range.Get_Vertex_Offset();
    }
    EXPECT_EQ(offsets[0], 0u);
    EXPECT_EQ(offsets[1], 100u);
    EXPECT_EQ(offsets[2], 0u);
    ASSERT_EQ(backend.locks.size(), 3u);
    // A range at the start of the buffer is locked with the discard bit 0x2000, an appended one
    // with the no-overwrite bit 0x1000. Discarding on an append would throw away vertices already
    // written for earlier ranges.
    EXPECT_EQ(backend.locks[0].flags, 0x2800u);
    EXPECT_EQ(backend.locks[1].flags, 0x1800u);
    // The render core is given bytes while Get_Vertex_Offset counts vertices: 100 × 44 = 4400.
    EXPECT_EQ(backend.locks[1].offset, 100u * 44);
    EXPECT_EQ(backend.locks[2].flags, 0x2800u);

    // Dropping the three vertex locks lets the index locks be counted from zero.
    backend.Clear_Calls();
    // Index ranges have their own buffer and offset. The first is locked with discard at the
    // start, wherever the vertex ranges have got to, and the second begins at 100 indices × 2
    // bytes = 200.
    for (int i = 0; i < 2; ++i) {
        DynamicIBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, 100);
        DynamicIBLockClass lock(&range);
    }
    ASSERT_EQ(backend.locks.size(), 2u);
    EXPECT_EQ(backend.locks[0].flags, 0x2000u);
    EXPECT_EQ(backend.locks[1].flags, 0x1000u);
    EXPECT_EQ(backend.locks[1].offset, 200u);
}

TEST_F(DynamicBufferTest, ASortingOverflowMakesANewArrayWhileOlderRangesKeepTheirs)
{
    {
        // The filler takes 4990 of the 5000 vertices and ends with its block, leaving room for 10.
        DynamicVBAccessClass filler(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 4990);
    }
    DynamicVBAccessClass older(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 5);
    EXPECT_EQ(older.Get_Vertex_Offset(), 4990u);
    // No reference is taken here, so the pointer is good only as long as the older range lives.
    VertexBufferClass* oldArray = older.Get_Vertex_Buffer();
    {
        DynamicVBAccessClass overflow(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 20);
        EXPECT_EQ(overflow.Get_Vertex_Offset(), 0u);
        EXPECT_NE(overflow.Get_Vertex_Buffer(), oldArray);
        // The new array has 4990 + 20 = 5010 vertices, not 4995 + 20. The five of the older range
        // are not counted because the offset moves on only when a range ends, and that one is
        // still alive.
        EXPECT_EQ(overflow.Get_Vertex_Buffer()->Get_Vertex_Count(), 4990u + 20u);
    }
    // The older range still holds its array.
    EXPECT_EQ(oldArray->Num_Refs(), 1);
    EXPECT_EQ(oldArray->Get_Vertex_Count(), 5000u);
}

TEST_F(DynamicBufferTest, ResetWithoutANewFrameKeepsTheDeviceOffset)
{
    {
        DynamicVBAccessClass device(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 30);
    }
    {
        DynamicVBAccessClass sorting(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 30);
    }
    // Without a new frame only the sorting offset goes back to 0. The device offset stays at 30,
    // so the next device range appends behind vertices written earlier in the frame.
    DynamicVBAccessClass::Reset(false);
    {
        DynamicVBAccessClass device(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 1);
        DynamicVBAccessClass sorting(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 1);
        EXPECT_EQ(device.Get_Vertex_Offset(), 30u);
        EXPECT_EQ(sorting.Get_Vertex_Offset(), 0u);
    }
    // With a new frame the device offset restarts as well.
    DynamicVBAccessClass::Reset(true);
    DynamicVBAccessClass device(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 1);
    EXPECT_EQ(device.Get_Vertex_Offset(), 0u);
}

TEST_F(DynamicBufferTest, StaticBuffersAreManagedAndDynamicOnesDefault)
{
    // The order of these three objects fixes the indices used below: creation 0 is the static
    // vertex buffer, 1 the static index buffer and 2 the shared dynamic index buffer.
    auto* vertices = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 10, 0);
    auto* indices = new DeviceIndexBufferClass(10, 0);
    {
        DynamicIBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, 10);
    }
    ASSERT_EQ(backend.bufferCreations.size(), 3u);
    EXPECT_EQ(backend.bufferCreations[0].usage, 0x8u);
    EXPECT_EQ(backend.bufferCreations[0].pool, 1u);
    EXPECT_EQ(backend.bufferCreations[1].format, 101u);
    // Ten 16-bit indices take 20 bytes.
    EXPECT_EQ(backend.bufferCreations[1].size, 20u);
    EXPECT_EQ(backend.bufferCreations[2].usage, 0x208u);
    EXPECT_EQ(backend.bufferCreations[2].pool, 0u);
    vertices->Release_Ref();
    indices->Release_Ref();
    EXPECT_EQ(backend.Count(79), 1u);
    EXPECT_EQ(backend.Count(78), 1u);
}

TEST_F(DynamicBufferTest, AFailedCreationEmptiesTheMeshCacheRetriesOnceThenReports)
{
    // The counter is static because the hook is a lambda without captures, which can't reach an
    // ordinary local. Being static it keeps its value between runs of the test, so it is set to 0
    // separately.
    static int meshCacheRuns;
    meshCacheRuns = 0;
    RenderDevice::Set_Mesh_Cache_Hook([] { ++meshCacheRuns; });

    // One failure: the first attempt fails, the hook runs, and the second attempt succeeds, so
    // nothing is reported.
    backend.failingBufferCreations = 1;
    auto* recovered = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 10, 0);
    EXPECT_NE(recovered->Get_Core_Buffer(), nullptr);
    EXPECT_EQ(meshCacheRuns, 1);
    EXPECT_TRUE(errorLines().empty());
    recovered->Release_Ref();

    // Two failures use up the first attempt and the only retry. The hook runs once more, for a
    // total of 2, and a single error line is written.
    backend.failingBufferCreations = 2;
    auto* failed = new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, 10, 0);
    // The object itself is still made and still needs its release. Only its core buffer is null,
    // so callers have to be ready for that.
    EXPECT_EQ(failed->Get_Core_Buffer(), nullptr);
    EXPECT_EQ(meshCacheRuns, 2);
    // Refused attempts are recorded too: two for the recovered buffer and two for the failed one.
    EXPECT_EQ(backend.bufferCreations.size(), 4u);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"DX Error: 0x8876017C (YY3D_ERR_OUTOFVIDEOMEMORY)"}));
    // A lock of a buffer without storage yields no pointer and asks the render core nothing.
    {
        VertexBufferLockClass lock(failed, 0);
        EXPECT_EQ(lock.Get_Data(), nullptr);
    }
    EXPECT_TRUE(backend.locks.empty());
    failed->Release_Ref();
}

TEST_F(DynamicBufferTest, ARefusedLockYieldsNoPointer)
{
    backend.lockResult = YY3D_ERR_INVALIDCALL;
    // Making the range succeeds, since only the lock is set to fail. The failure therefore shows
    // first in the lock object.
    DynamicVBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 10);
    {
        DynamicVBLockClass lock(&range);
        EXPECT_EQ(lock.Get_Formatted_Vertex_Array(), nullptr);
    }
    EXPECT_EQ(backend.Count(73), 0u); // nothing to unlock
    EXPECT_EQ(errorLines().size(), 1u);
}

TEST_F(DynamicBufferTest, RequestsBeyondSixteenBitCountsGetNoRange)
{
    // 70000 is above 65535, the largest 16-bit count, so the range is marked invalid instead of
    // growing the buffer.
    DynamicVBAccessClass tooLarge(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 70000);
    EXPECT_FALSE(tooLarge.Is_Valid());
    {
        // 60000 indices fit on their own, but the next 6000 would need an array of 66000. The
        // filler has to end first, so that its indices count towards the offset.
        DynamicIBAccessClass filler(BUFFER_TYPE_DYNAMIC_SORTING, 60000);
    }
    DynamicIBAccessClass overflow(BUFFER_TYPE_DYNAMIC_SORTING, 6000);
    EXPECT_FALSE(overflow.Is_Valid());
    {
        DynamicIBLockClass lock(&overflow);
        EXPECT_EQ(lock.Get_Index_Array(), nullptr);
    }
    // Bound, such a range draws nothing.
    RenderDevice::Set_Dynamic_Vertex_Buffer(tooLarge);
    // Invalid ranges may be bound without harm to the caller: the draw that follows is dropped
    // before it reaches the backend.
    RenderDevice::Set_Dynamic_Index_Buffer(overflow, 0);
    RenderDevice::Draw_Triangles(0, 1, 0, 3);
    EXPECT_EQ(backend.Count(46), 0u);
}

} // namespace
