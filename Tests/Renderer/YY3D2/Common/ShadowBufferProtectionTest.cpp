// The copies that keep a caster's geometry when its buffer changes before the end of the scene: locks
// of static and dynamic buffers, releases, the user-vertex ring starting over, and the limit of kept
// buffers.
#include <gtest/gtest.h>

#include "Tests/Renderer/YY3D2/Common/ShadowFixture.h"

namespace {

// Each test draws casters first, then changes a buffer they use, and looks at the copies the fake
// device recorded and at the buffers the casters point to afterwards.
class ShadowBufferProtectionTest : public ShadowTest {
protected:
    // `mark` is the number of recorded calls taken beforehand, so only later copies are returned.
    std::vector<FakeGpu::Call> Copies(size_t mark) const { return Since(mark, "CopySubresourceRegion"); }
    // Writes nothing through the pointer: the lock alone must trigger the protection, since the
    // caller may overwrite the bytes as soon as it returns.
    void Lock(CoreBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
    {
        void* data = nullptr;
        ASSERT_EQ(core->Lock_Vertex_Buffer(buffer, offset, size, &data, flags), YY3D_OK);
        ASSERT_EQ(core->Unlock_Vertex_Buffer(buffer), YY3D_OK);
    }
};

TEST_F(ShadowBufferProtectionTest, ALockOverTheUsedBytesKeepsThemForTheCasters)
{
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    Draw(0, 10); // vertices 10..12: bytes [160, 208) of the 16-byte stride
    // Remembered before the locks, because the caster's pointer changes once a copy is made.
    GpuBuffer* original = vertices->buffer.Get();
    size_t mark = Gpu().calls.size();
    Lock(vertices, 512, 256, 0); // outside the used range
    EXPECT_TRUE(Copies(mark).empty());
    EXPECT_EQ(Caster(0).vertexBuffer, original);

    // Bytes 200 to 215 share only 200 to 207 with the used range, yet the whole used range is
    // copied.
    Lock(vertices, 200, 16, 0); // overlaps its end
    const std::vector<FakeGpu::Call> copies = Copies(mark);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].objects[0], original);
    EXPECT_EQ(copies[0].rect.left, 160) << "the used range, from its start";
    EXPECT_EQ(copies[0].rect.right, 208);
    EXPECT_EQ(copies[0].object, Caster(0).vertexBuffer) << "the caster draws from the copy";
    // A vertex buffer lock leaves the caster's index buffer alone.
    EXPECT_EQ(Caster(0).indexBuffer, indices->buffer.Get());

    mark = Gpu().calls.size();
    Lock(vertices, 0, 0, 0); // the mark was cleared with the copy
    EXPECT_TRUE(Copies(mark).empty());
}

TEST_F(ShadowBufferProtectionTest, ADynamicDiscardAndAReleaseCopyTheUsedBytes)
{
    ASSERT_TRUE(Start_Shadows());
    CoreBuffer* dynamic = Make_Buffer(4096, false, true);
    ASSERT_NE(dynamic, nullptr);
    ASSERT_TRUE(Begin());
    core->Set_Vertex_Buffer(0, dynamic, 0, 16);
    Draw();
    size_t mark = Gpu().calls.size();
    Lock(dynamic, 0, 64, 0); // a dynamic buffer keeps its bytes without discard
    EXPECT_TRUE(Copies(mark).empty());
    // Discarding gives up the old contents, so the bytes the caster needs have to be copied first.
    // The mark is still the one from before the plain lock, which made no copy.
    Lock(dynamic, 0, 0, YY3D_LOCK_DISCARD);
    EXPECT_EQ(Copies(mark).size(), 1u);
    EXPECT_NE(Caster(0).vertexBuffer, dynamic->buffer.Get());

    // A release of the index buffer keeps its bytes in an index copy.
    mark = Gpu().calls.size();
    const uint32_t bindCount = static_cast<uint32_t>(Gpu().createdBuffers.size());
    // Unbound before the release, and the fixture's pointer is cleared afterwards so that nothing
    // uses the released buffer.
    core->Set_Index_Buffer(nullptr);
    Release_Buffer(indices);
    indices = nullptr;
    ASSERT_EQ(Copies(mark).size(), 1u);
    ASSERT_GT(Gpu().createdBuffers.size(), bindCount);
    EXPECT_EQ(Gpu().createdBuffers.back().BindFlags, static_cast<uint32_t>(D3D11_BIND_INDEX_BUFFER));
    EXPECT_EQ(Gpu().createdBuffers.back().ByteWidth, 65536u) << "raised to a multiple of 64 KiB";
    EXPECT_EQ(Caster(0).indexBuffer, Copies(mark)[0].object);
    core->Finish_Scene_Effects();
    core->Present();
    EXPECT_EQ(Casters(), 0u);
    char text[2048];
    core->Get_Frame_Statistics_Text(text, sizeof text);
    // Two copies in this frame: one for the discarded vertex buffer and one for the released index
    // buffer.
    EXPECT_NE(std::string(text).find(" kopien 2.0 "), std::string::npos) << text;
}

TEST_F(ShadowBufferProtectionTest, WithAllKeptBuffersTakenTheCastersOfTheBufferAreDropped)
{
    ASSERT_TRUE(Start_Shadows());
    std::vector<CoreBuffer*> dynamic;
    // One buffer more than can be kept. Each is drawn once, so caster i belongs to buffer i.
    for (uint32_t i = 0; i < SHADOW_RETAINED_BUFFERS + 1; ++i)
        dynamic.push_back(Make_Buffer(256, false, true));
    ASSERT_TRUE(Begin());
    for (CoreBuffer* buffer : dynamic) {
        core->Set_Vertex_Buffer(0, buffer, 0, 16);
        Draw();
    }
    for (CoreBuffer* buffer : dynamic)
        Lock(buffer, 0, 0, YY3D_LOCK_DISCARD);
    EXPECT_EQ(Shadows().retainedTaken, SHADOW_RETAINED_BUFFERS);
    EXPECT_EQ(Caster(SHADOW_RETAINED_BUFFERS - 1).count, 3u);
    // A dropped caster keeps its place with a count of 0, so the indices of the others don't move.
    EXPECT_EQ(Caster(SHADOW_RETAINED_BUFFERS).count, 0u) << "the 65th buffer has no copy";

    // The next frame reuses the kept buffers instead of making new ones.
    core->Present();
    // Counted after Present, so any buffer created for the new frame's copy would show.
    const size_t made = Gpu().createdBuffers.size();
    ASSERT_TRUE(Begin());
    core->Set_Vertex_Buffer(0, dynamic[0], 0, 16);
    Draw();
    Lock(dynamic[0], 0, 0, YY3D_LOCK_DISCARD);
    EXPECT_EQ(Gpu().createdBuffers.size(), made);
    EXPECT_EQ(Shadows().retainedTaken, 1u);
}

TEST_F(ShadowBufferProtectionTest, TheRingsUsedRangeIsKeptBeforeItStartsOver)
{
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    std::vector<uint8_t> triangle(3 * 16, 0);
    core->Draw_Primitive_User(TRIANGLE_LIST, 1, triangle.data(), 16);
    ASSERT_EQ(Casters(), 1u);
    // Offset and buffer are saved now, because the copy replaces the caster's buffer.
    const uint32_t first = Caster(0).offset;
    GpuBuffer* ring = Caster(0).vertexBuffer;
    // Fill the ring until it starts over at its beginning.
    std::vector<uint8_t> large(3 * 16 * 2000, 0);
    const size_t mark = Gpu().calls.size();
    // Each draw adds 96000 bytes and the loop ends at the first copy. Three draws bring 288000
    // bytes; a ring too large for that would need more rounds.
    for (int i = 0; i < 3 && Copies(mark).empty(); ++i)
        core->Draw_Primitive_User(TRIANGLE_LIST, 2000, large.data(), 16);
    const std::vector<FakeGpu::Call> copies = Copies(mark);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].objects[0], ring);
    EXPECT_EQ(copies[0].rect.left, static_cast<int32_t>(first));
    EXPECT_NE(Caster(0).vertexBuffer, ring);
    // Caster 1 is the first large draw, made before the ring started over.
    EXPECT_EQ(Caster(1).vertexBuffer, Caster(0).vertexBuffer) << "every caster of the ring moved to the copy";
}

TEST_F(ShadowBufferProtectionTest, TheFrameNumberSkipsZero)
{
    // Adding 1 to 0xFFFFFFFF wraps to 0, which is passed over, so 0 is never the number of a
    // frame.
    EXPECT_EQ(Next_Shadow_Frame_Id(0xFFFFFFFFu), 1u);
    EXPECT_EQ(Next_Shadow_Frame_Id(1u), 2u);
    ASSERT_TRUE(Start_Shadows());
    ASSERT_TRUE(Begin());
    const uint32_t before = Shadows().frameId;
    Draw();
    core->Present();
    EXPECT_EQ(Shadows().frameId, before + 1) << "clearing the casters starts a new shadow frame";
}

} // namespace
