// The render core's resources on the CPU fake back end: buffers, every kind of lock, the CPU copies
// of texture levels, copies between surfaces and textures, records made again after a new device,
// GPU timing and the statistics text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/LegacyFormats.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/UploadTrace.h"
#include "Tests/Support/FakeGpu.h"
#include "Tests/Support/FakeRenderCore.h"

namespace {

// Locks, copies and releases resources of a core that runs on the fake GPU, then compares the
// recorded calls and the bytes of the fake textures and buffers. Much of it turns on where a
// texture level lives: a first write lock goes through a staging texture, a second one moves the
// level into CPU memory, and a copy onto the level drops that memory again unless it is locked.
// copyLevels holds one bit for each level kept that way. The timing tests drive Present frame by
// frame, since query results are read four frames late. Most tests end by asking that the fake saw
// no rule broken.
class RenderCoreResourcesTest : public FakeRenderCoreTest {
protected:
    void TearDown() override
    {
        // The trace setting is shared by the whole process, so it is switched off here, or the
        // fill byte would reach resources made by the next test.
        UploadTrace::Enable(false, -1);
        FakeRenderCoreTest::TearDown();
    }
    // These casts are not checked at run time; they hold because the objects in these tests come
    // from the fake GPU.
    static FakeGpu::Texture& Fake(GpuTexture2D* texture) { return *static_cast<FakeGpu::Texture*>(texture); }
    static FakeGpu::Buffer& Fake(GpuBuffer* buffer) { return *static_cast<FakeGpu::Buffer*>(buffer); }
    // The four bytes of pixel (x, y) of a level of a fake texture.
    static std::vector<uint8_t> Pixel(GpuTexture2D* texture, uint32_t level, uint32_t x, uint32_t y)
    {
        FakeGpu::Texture& fake = Fake(texture);
        // Steps by the fake's own row pitch and takes four bytes per pixel, so it does not fit
        // compressed levels, and nothing checks x and y.
        const uint8_t* at = fake.Bytes(level).data() + static_cast<size_t>(y) * fake.Row_Pitch(level) + x * 4;
        return {at[0], at[1], at[2], at[3]};
    }
    static size_t Count(const std::string& name) { return Gpu().Calls_Named(name).size(); }
    // Writes a 32-bit value at (x, y) of a locked 4-byte-per-pixel rectangle.
    static void Put(const YY3DLockedRect& locked, uint32_t x, uint32_t y, uint32_t value)
    {
        std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch + x * 4, &value, 4);
    }
    // Two write locks: the second moves the level to CPU memory.
    void Hold_In_Cpu_Memory(CoreTexture* texture, uint32_t level)
    {
        YY3DLockedRect locked = {};
        for (int i = 0; i < 2; ++i) {
            // A failed ASSERT leaves only this helper and not the test that called it, so both
            // callers check copyLevels afterwards.
            ASSERT_EQ(core->Lock_Texture_Level(texture, level, &locked, nullptr, 0), YY3D_OK);
            ASSERT_EQ(core->Unlock_Texture_Level(texture, level), YY3D_OK);
        }
    }
    CoreTexture* Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t format = YY3D_FMT_A8R8G8B8,
                         uint32_t usage = 0)
    {
        CoreTexture* texture = nullptr;
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
        // failed creation the caller gets whatever pointer was left, null at the start.
        EXPECT_EQ(core->Create_Texture(width, height, levels, usage, format, 0, &texture), YY3D_OK);
        return texture;
    }
};

TEST_F(RenderCoreResourcesTest, StaticBuffersUploadTheLockedRangeFromTheirShadow)
{
    ASSERT_TRUE(Start(8, 8));
    CoreBuffer* buffer = nullptr;
    // A buffer of length 0 is refused.
    EXPECT_EQ(core->Create_Vertex_Buffer(0, 0, 0, 0, &buffer), YY3D_ERR_INVALIDCALL);
    ASSERT_EQ(core->Create_Vertex_Buffer(256, 0, 0, 0, &buffer), YY3D_OK);
    EXPECT_EQ(Gpu().createdBuffers.back().BindFlags, uint32_t(D3D11_BIND_VERTEX_BUFFER));
    EXPECT_EQ(Gpu().createdBuffers.back().Usage, uint32_t(D3D11_USAGE_DEFAULT));

    void* data = nullptr;
    // Size 0 means the rest of the buffer: from offset 100 of 256 that is 156 bytes, the amount
    // written next.
    ASSERT_EQ(core->Lock_Vertex_Buffer(buffer, 100, 0, &data, 0), YY3D_OK);
    std::memset(data, 0xAB, 156);
    EXPECT_EQ(Count("Map"), 0u); // static buffers are written in CPU memory
    ASSERT_EQ(core->Unlock_Vertex_Buffer(buffer), YY3D_OK);
    const std::vector<FakeGpu::Call> updates = Gpu().Calls_Named("UpdateSubresource");
    ASSERT_EQ(updates.size(), 1u);
    // The upload covers bytes 100 to 256 only, so byte 99 keeps its 0.
    EXPECT_EQ(updates[0].rect.left, 100);
    EXPECT_EQ(updates[0].rect.right, 256);
    EXPECT_EQ(Fake(buffer->buffer.Get()).bytes[99], 0);
    EXPECT_EQ(Fake(buffer->buffer.Get()).bytes[255], 0xAB);

    // A range past the end is refused.
    EXPECT_EQ(core->Lock_Vertex_Buffer(buffer, 200, 100, &data, 0), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    core->Release_Vertex_Buffer(buffer);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreResourcesTest, DynamicBuffersMapWithDiscardOrNoOverwrite)
{
    ASSERT_TRUE(Start(8, 8));
    CoreBuffer* buffer = nullptr;
    // The usage value 0x200 makes the buffer dynamic, as the D3D11 usage checked below shows.
    ASSERT_EQ(core->Create_Index_Buffer(64, 0x200, 0, 0, &buffer), YY3D_OK);
    EXPECT_EQ(Gpu().createdBuffers.back().BindFlags, uint32_t(D3D11_BIND_INDEX_BUFFER));
    EXPECT_EQ(Gpu().createdBuffers.back().Usage, uint32_t(D3D11_USAGE_DYNAMIC));
    void* data = nullptr;
    ASSERT_EQ(core->Lock_Index_Buffer(buffer, 16, 8, &data, YY3D_LOCK_DISCARD), YY3D_OK);
    // The caller gets the mapped memory itself, moved on by the lock's offset, with no shadow in
    // between.
    EXPECT_EQ(data, Fake(buffer->buffer.Get()).bytes.data() + 16);
    // A second lock before the unlock is refused without reaching the GPU; the two Map calls
    // counted at the end are those of the accepted locks.
    EXPECT_EQ(core->Lock_Index_Buffer(buffer, 0, 8, &data, 0), YY3D_ERR_INVALIDCALL); // still mapped
    ASSERT_EQ(core->Unlock_Index_Buffer(buffer), YY3D_OK);
    ASSERT_EQ(core->Lock_Index_Buffer(buffer, 0, 8, &data, 0), YY3D_OK);
    ASSERT_EQ(core->Unlock_Index_Buffer(buffer), YY3D_OK);
    const std::vector<FakeGpu::Call> maps = Gpu().Calls_Named("Map");
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].value, uint32_t(D3D11_MAP_WRITE_DISCARD));
    // A lock without flags maps with no-overwrite, which keeps the contents the GPU may still be
    // reading.
    EXPECT_EQ(maps[1].value, uint32_t(D3D11_MAP_WRITE_NO_OVERWRITE));
    EXPECT_EQ(Count("Unmap"), 2u);
    core->Release_Index_Buffer(buffer);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreResourcesTest, FillByteFillsNewMemoryWhileTracing)
{
    ASSERT_TRUE(Start(8, 8));
    UploadTrace::Enable(true, 0x5A);
    CoreBuffer* buffer = nullptr;
    ASSERT_EQ(core->Create_Vertex_Buffer(16, 0, 0, 0, &buffer), YY3D_OK);
    EXPECT_EQ(Fake(buffer->buffer.Get()).bytes[15], 0x5A);
    // Level count 0 asks for the full chain: 8, 4, 2 and 1 pixels wide, so level 3 is the single
    // last pixel.
    CoreTexture* texture = Texture(8, 8, 0);
    EXPECT_EQ(Pixel(texture->texture.Get(), 3, 0, 0), (std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A}));
    core->Release_Texture(texture);
    core->Release_Vertex_Buffer(buffer);

    UploadTrace::Enable(true, 300); // above 255: no fill
    ASSERT_EQ(core->Create_Vertex_Buffer(16, 0, 0, 0, &buffer), YY3D_OK);
    // Tracing stays on, yet the new buffer reads 0, so a value out of byte range is not cut down
    // to its low byte.
    EXPECT_EQ(Fake(buffer->buffer.Get()).bytes[15], 0);
    core->Release_Vertex_Buffer(buffer);
}

TEST_F(RenderCoreResourcesTest, UnlocksAreTracedUnderTheirNames)
{
    ASSERT_TRUE(Start(8, 8));
    std::vector<std::string> lines;
    UploadTrace::Enable(true, -1);
    // The 5 given here comes back in each line as the frame number, followed by a counter of the
    // uploads in that frame.
    UploadTrace::Begin_Frame([&](const char* line) { lines.emplace_back(line); }, 5, true);
    CoreBuffer* buffer = nullptr;
    ASSERT_EQ(core->Create_Vertex_Buffer(8, 0, 0, 0, &buffer), YY3D_OK);
    void* data = nullptr;
    ASSERT_EQ(core->Lock_Vertex_Buffer(buffer, 0, 8, &data, 0), YY3D_OK);
    // The escapes are octal, so \10 is 8 and the bytes run from 1 to 8.
    std::memcpy(data, "\1\2\3\4\5\6\7\10", 8);
    ASSERT_EQ(core->Unlock_Vertex_Buffer(buffer), YY3D_OK);
    CoreTexture* texture = Texture(2, 1, 1);
    YY3DLockedRect locked = {};
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
    std::memcpy(locked.bits, "\1\2\3\4\5\6\7\10", 8);
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    // Two unlocks make two lines. Both carry the same sums because the same eight bytes went into
    // the buffer and into the 2 × 1 texture; counter and kind differ.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "UPLOADS 5 U 1 vb bytes=8 at=0 data=78868865 content=881f50f4");
    EXPECT_EQ(lines[1], "UPLOADS 5 U 2 texture bytes=8 at=0 data=78868865 content=881f50f4");
    // The sink holds a reference to lines, so the frame is ended while that vector still exists.
    UploadTrace::End_Frame();
    core->Release_Texture(texture);
    core->Release_Vertex_Buffer(buffer);
}

TEST_F(RenderCoreResourcesTest, SecondWriteLockMovesTheLevelToCpuMemory)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* texture = Texture(16, 16, 2);
    YY3DLockedRect locked = {};

    // First write lock: through the staging texture, copied into the texture at unlock.
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
    ASSERT_EQ(Count("Map"), 1u);
    EXPECT_EQ(Gpu().Calls_Named("Map")[0].value, uint32_t(D3D11_MAP_READ_WRITE));
    EXPECT_EQ(Gpu().Calls_Named("Map")[0].object, texture->staging.Get());
    // The value is stored low byte first, so the pixel reads 44 33 22 11 in memory, which is blue,
    // green, red, alpha.
    Put(locked, 3, 3, 0x11223344);
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    EXPECT_EQ(Count("CopySubresourceRegion"), 1u);
    EXPECT_EQ(Pixel(texture->texture.Get(), 0, 3, 3), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}));

    // Second: read back once, then served from CPU memory; the unlock uploads the 2 × 2 written.
    const RECT small = {4, 6, 6, 8};
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, &small, 0), YY3D_OK);
    // The read-back copies the whole texture into the staging texture and maps it for reading. It
    // is needed because the first lock's pixels exist only on the GPU so far.
    EXPECT_EQ(Count("CopyResource"), 1u);
    ASSERT_EQ(Count("Map"), 2u);
    EXPECT_EQ(Gpu().Calls_Named("Map")[1].value, uint32_t(D3D11_MAP_READ));
    EXPECT_EQ(texture->copyLevels, 1u);
    // Coordinates count from the locked rectangle, so (0, 0) is pixel (4, 6) of the level.
    Put(locked, 0, 0, 0xFF0000FF);
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    std::vector<FakeGpu::Call> updates = Gpu().Calls_Named("UpdateSubresource");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].rect.left, 4);
    EXPECT_EQ(updates[0].rect.top, 6);
    EXPECT_EQ(updates[0].rect.right, 6);
    EXPECT_EQ(updates[0].rect.bottom, 8);
    EXPECT_EQ(Pixel(texture->texture.Get(), 0, 4, 6), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(Pixel(texture->texture.Get(), 0, 3, 3), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11})); // kept

    // Two rectangles before an unlock: their bounding rectangle goes up, no more read-backs.
    const RECT first = {1, 1, 2, 2};
    const RECT second = {10, 12, 11, 14};
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, &first, 0), YY3D_OK);
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, &second, 0), YY3D_OK);
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    updates = Gpu().Calls_Named("UpdateSubresource");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1].rect.left, 1);
    EXPECT_EQ(updates[1].rect.top, 1);
    EXPECT_EQ(updates[1].rect.right, 11);
    EXPECT_EQ(updates[1].rect.bottom, 14);
    // The totals have not moved since the second lock, so these two locks were served from CPU
    // memory alone.
    EXPECT_EQ(Count("Map"), 2u);
    EXPECT_EQ(Count("CopyResource"), 1u);

    // A rectangle outside the level is refused.
    const RECT outside = {12, 12, 20, 14};
    // The right edge 20 is past the 16 columns of level 0. Level 1 has 8 columns and no CPU copy,
    // so the next check covers the refusal on the staging path.
    EXPECT_EQ(core->Lock_Texture_Level(texture, 0, &locked, &outside, 0), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(core->Lock_Texture_Level(texture, 1, &locked, &outside, 0), YY3D_ERR_INVALIDCALL);
    core->Release_Texture(texture);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreResourcesTest, LockedLevelKeepsItsMemoryWhileOtherLevelsComeAndGo)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* texture = Texture(32, 32, 3);
    // Level 0 held in CPU memory and locked by the loader.
    Hold_In_Cpu_Memory(texture, 0);
    YY3DLockedRect loader = {};
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &loader, nullptr, 0), YY3D_OK);
    ASSERT_EQ(texture->copyLevels, 1u);
    // The render thread works on the other levels meanwhile, through the staging texture and through
    // their own CPU copies, and copies into the locked level.
    for (int i = 0; i < 3; ++i) {
        // Round 0 writes, round 1 only reads and round 2 writes again, so levels 1 and 2 each
        // reach a second write lock while level 0 stays locked.
        for (uint32_t level = 1; level < 3; ++level) {
            YY3DLockedRect other = {};
            ASSERT_EQ(core->Lock_Texture_Level(texture, level, &other, nullptr, i == 1 ? YY3D_LOCK_READONLY : 0),
                      YY3D_OK);
            ASSERT_EQ(core->Unlock_Texture_Level(texture, level), YY3D_OK);
        }
    }
    CoreSurface* image = core->Create_Image_Surface(32, 32, YY3D_FMT_A8R8G8B8);
    CoreSurface* level0 = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(texture, 0, &level0), YY3D_OK);
    const size_t updates = Count("UpdateSubresource");
    // A copy onto a level normally drops its CPU memory, and the loader's pointer would then lead
    // to freed bytes. The locked level must therefore turn the copy away and keep both its bit and
    // its contents.
    core->Copy_Rects(image, nullptr, 0, level0, nullptr); // would free the loader's memory: skipped
    core->Update_Texture(texture, texture);               // likewise
    // Only bit 0 is tested, because the other levels may have gained CPU copies of their own by
    // now.
    EXPECT_EQ(texture->copyLevels & 1, 1u);
    EXPECT_EQ(Count("UpdateSubresource"), updates);
    // The loader's pointer is still the level's memory (an address sanitizer run sees any free).
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x)
            Put(loader, x, y, 0x80402010);
    }
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    // The loader's last pixel has arrived, so the unlock still uploads the level after all the
    // other work.
    EXPECT_EQ(Pixel(texture->texture.Get(), 0, 31, 31), (std::vector<uint8_t>{0x10, 0x20, 0x40, 0x80}));
    core->Release_Surface(level0);
    core->Release_Surface(image);
    core->Release_Texture(texture);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreResourcesTest, CompressedLevelsHandOutPackedBlockRows)
{
    ASSERT_TRUE(Start(8, 8));
    // A 16-byte block row now lies in a 64-byte mapped row, so handing out the mapped memory
    // directly would show a pitch of 64.
    Gpu().stagingRowAlignment = 64; // mapped rows are padded: the blocks go out packed
    // Six pixels round up to two blocks of four, and eight rows make two block rows: 2 × 2 × 8 =
    // 32 bytes.
    CoreTexture* texture = Texture(6, 8, 1, YY3D_FMT_DXT1);
    YY3DLockedRect locked = {};
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
    EXPECT_EQ(locked.pitch, 16); // 2 blocks of 8 bytes
    std::memset(locked.bits, 0x77, 16 * 2);
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    const std::vector<uint8_t>& blocks = Fake(texture->texture.Get()).Bytes(0);
    EXPECT_EQ(blocks, std::vector<uint8_t>(32, 0x77)); // both block rows went back through the padded rows
    // Compressed levels are never moved to CPU memory.
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
    // Byte 31 is the last one of the packed rows, so the second lock has read the blocks back and
    // packed them again.
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[31], 0x77);
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    EXPECT_EQ(texture->copyLevels, 0u);
    core->Release_Texture(texture);

    // A compressed image surface packs its staging rows the same way.
    CoreSurface* image = core->Create_Image_Surface(8, 4, YY3D_FMT_DXT5);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(core->Lock_Surface(image, &locked, nullptr, 0), YY3D_OK);
    EXPECT_EQ(locked.pitch, 32);
    std::memset(locked.bits, 0x42, 32);
    ASSERT_EQ(core->Unlock_Surface(image), YY3D_OK);
    EXPECT_EQ(Fake(image->ownTexture.Get()).Bytes(0)[31], 0x42);
    core->Release_Surface(image);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreResourcesTest, LegacyFormatsAreExpandedAtUnlock)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* texture = Texture(4, 4, 1, YY3D_FMT_A4R4G4B4);
    EXPECT_EQ(texture->gpuFormat, uint32_t(GPU_FORMAT_B8G8R8A8_UNORM));
    YY3DLockedRect locked = {};
    ASSERT_EQ(core->Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
    EXPECT_EQ(locked.pitch, 8); // the device format's 2 bytes per pixel
    const uint16_t green = 0xF0F0;
    // Writes the sixteen pixels in one run, which works because the pitch of 8 is exactly 4 × 2
    // bytes with no padding.
    for (uint32_t i = 0; i < 16; ++i)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + i * 2, &green, 2);
    ASSERT_EQ(core->Unlock_Texture_Level(texture, 0), YY3D_OK);
    // 0xF0F0 is alpha 15, red 0, green 15, blue 0; each 4-bit value of 15 becomes 255.
    EXPECT_EQ(Pixel(texture->texture.Get(), 0, 3, 3), (std::vector<uint8_t>{0, 255, 0, 255}));

    // System-memory rows copied into it are expanded too.
    CoreSurface* image = core->Create_Image_Surface(4, 4, YY3D_FMT_A4R4G4B4);
    YY3DLockedRect rows = {};
    ASSERT_EQ(core->Lock_Surface(image, &rows, nullptr, 0), YY3D_OK);
    // 0xF00F has alpha and blue at 15, so the expanded pixel is 255, 0, 0, 255 in blue, green,
    // red, alpha order. Only the first pixel is set, and only that one is checked.
    const uint16_t blue = 0xF00F;
    std::memcpy(rows.bits, &blue, 2);
    CoreSurface* level = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(texture, 0, &level), YY3D_OK);
    core->Copy_Rects(image, nullptr, 0, level, nullptr);
    EXPECT_EQ(Pixel(texture->texture.Get(), 0, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    core->Release_Surface(level);
    core->Release_Surface(image);
    core->Release_Texture(texture);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreResourcesTest, CopyRectsClipsCopiesAndDropsCpuCopies)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* source = Texture(8, 8, 1);
    CoreTexture* target = Texture(8, 8, 1);
    CoreSurface* from = nullptr;
    CoreSurface* to = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(source, 0, &from), YY3D_OK);
    ASSERT_EQ(core->Get_Surface_Level(target, 0, &to), YY3D_OK);

    // A null list with count 0: the whole source, once.
    core->Copy_Rects(from, nullptr, 0, to, nullptr);
    std::vector<FakeGpu::Call> copies = Gpu().Calls_Named("CopySubresourceRegion");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].rect.right, 8);
    EXPECT_EQ(copies[0].rect.bottom, 8);

    // Rectangles reaching outside copy their overlap; empty ones nothing.
    const RECT rects[2] = {{-2, 4, 6, 12}, {3, 3, 3, 5}};
    const YY3DPoint points[2] = {{4, 0}, {0, 0}};
    core->Copy_Rects(from, rects, 2, to, points);
    copies = Gpu().Calls_Named("CopySubresourceRegion");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].rect.left, 4);  // the destination point
    EXPECT_EQ(copies[1].rect.right, 4); // the source box: columns 0 to 4 (4 wide at x 4), rows 4 to 8
    EXPECT_EQ(copies[1].rect.bottom, 8);

    // A level held in CPU memory loses its copy, so the next lock sees the GPU data.
    Hold_In_Cpu_Memory(target, 0);
    YY3DLockedRect locked = {};
    ASSERT_EQ(target->copyLevels, 1u);
    // The GPU now holds newer pixels than the CPU copy, so the copy must go, or a later lock would
    // hand out old data.
    core->Copy_Rects(from, nullptr, 0, to, nullptr);
    EXPECT_EQ(target->copyLevels, 0u);
    const size_t maps = Count("Map");
    ASSERT_EQ(core->Lock_Texture_Level(target, 0, &locked, nullptr, YY3D_LOCK_READONLY), YY3D_OK);
    // The extra Map shows that the read-only lock fetched the level from the GPU again.
    EXPECT_EQ(Count("Map"), maps + 1);
    ASSERT_EQ(core->Unlock_Texture_Level(target, 0), YY3D_OK);

    // GPU level into system memory: through a staging texture of the rectangle's size.
    YY3DLockedRect write = {};
    ASSERT_EQ(core->Lock_Texture_Level(source, 0, &write, nullptr, 0), YY3D_OK);
    Put(write, 5, 6, 0xCAFEF00D);
    // A decoy: if the copy ignored the rectangle's left edge of 4, this pixel would land at (1,
    // 2), where the check looks for the value from (5, 6).
    Put(write, 1, 6, 0x01010101);
    ASSERT_EQ(core->Unlock_Texture_Level(source, 0), YY3D_OK);
    CoreSurface* image = core->Create_Image_Surface(8, 8, YY3D_FMT_A8R8G8B8);
    const RECT corner = {4, 4, 8, 8};
    const YY3DPoint origin = {0, 0};
    core->Copy_Rects(from, &corner, 1, image, &origin);
    YY3DLockedRect rows = {};
    ASSERT_EQ(core->Lock_Surface(image, &rows, nullptr, YY3D_LOCK_READONLY), YY3D_OK);
    uint32_t value = 0;
    // Pixel (5, 6) less the corner (4, 4) is (1, 2), so it is read from row 2, byte 4.
    std::memcpy(&value, static_cast<uint8_t*>(rows.bits) + 2 * rows.pitch + 1 * 4, 4);
    EXPECT_EQ(value, 0xCAFEF00Du);
    core->Release_Surface(image);
    // The GPU holds B8G8R8A8 rows, not those of an expanded format: nothing is copied.
    CoreSurface* legacy = core->Create_Image_Surface(8, 8, YY3D_FMT_A4R4G4B4);
    core->Copy_Rects(from, nullptr, 0, legacy, nullptr);
    ASSERT_EQ(core->Lock_Surface(legacy, &rows, nullptr, YY3D_LOCK_READONLY), YY3D_OK);
    // Eight rows of 8 pixels at 2 bytes each are 128 bytes, read as one run with a pitch of 16.
    // They are still the zeros the surface started with.
    const std::vector<uint8_t> legacyRows(static_cast<uint8_t*>(rows.bits), static_cast<uint8_t*>(rows.bits) + 8 * 16);
    EXPECT_EQ(legacyRows, std::vector<uint8_t>(8 * 16, 0));
    core->Release_Surface(legacy);

    core->Release_Surface(from);
    core->Release_Surface(to);
    core->Release_Texture(source);
    core->Release_Texture(target);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

TEST_F(RenderCoreResourcesTest, VariantsShareTheGpuTexture)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* texture = Texture(8, 8, 1);
    // Only the low 24 bits count as colour, so 0x01000000 is colour 0 and gets no variant. The
    // same cut turns 0x12FF8000 into 0xFF8000 below.
    EXPECT_EQ(core->Create_Texture_Variant(texture, 0x01000000), nullptr);
    EXPECT_EQ(core->Create_Texture_Variant(nullptr, 0xFF0000), nullptr);
    // AddRef returns the new count, so one less is the count before the call, and the Release that
    // follows puts it back.
    const uint32_t before = texture->texture->AddRef() - 1;
    texture->texture->Release();
    CoreTexture* variant = core->Create_Texture_Variant(texture, 0x12FF8000);
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->texture.Get(), texture->texture.Get());
    EXPECT_EQ(variant->view.Get(), texture->view.Get());
    EXPECT_EQ(variant->houseColour, 0xFF8000u);
    EXPECT_EQ(texture->texture->AddRef() - 1, before + 1);
    texture->texture->Release();
    // The original goes first, and the variant's own reference keeps the shared texture alive
    // until the variant is released.
    core->Release_Texture(texture);
    core->Release_Texture(variant);
}

TEST_F(RenderCoreResourcesTest, TextureDetailLevelReplacesTheView)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* texture = Texture(16, 16, 0);
    const GpuShaderResourceView* before = texture->view.Get();
    // 16 × 16 has five levels, so 40 is cut to level 4. The texture stays and only its view is
    // made anew.
    core->Set_Texture_LOD(texture, 40); // clamped to the last level
    EXPECT_NE(texture->view.Get(), before);
    EXPECT_EQ(static_cast<FakeGpu::ShaderResourceView*>(texture->view.Get())->dimension,
              uint32_t(D3D11_SRV_DIMENSION_TEXTURE2D));
    core->Release_Texture(texture);
}

TEST_F(RenderCoreResourcesTest, OversizedTexturesAreRefused)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* texture = nullptr;
    // 32768 × 32768 × 4 bytes is 2^32: refused by the render core, not handed to the GPU.
    const int64_t creations = Gpu().textureCreations;
    // In 32-bit arithmetic 2^32 wraps to 0 and would look like a tiny texture, so the size has to
    // be worked out in a wider type. The unchanged creation counter shows that the refusal comes
    // before the GPU is asked.
    EXPECT_EQ(core->Create_Texture(32768, 32768, 1, 0, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(Gpu().textureCreations, creations);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(RenderCoreResourcesTest, RecordsOfAnEarlierDeviceAreMadeAgainAtFirstUse)
{
    ASSERT_TRUE(Start(8, 8));
    CoreBuffer* buffer = nullptr;
    ASSERT_EQ(core->Create_Vertex_Buffer(8, 0, 0, 0, &buffer), YY3D_OK);
    void* data = nullptr;
    ASSERT_EQ(core->Lock_Vertex_Buffer(buffer, 0, 0, &data, 0), YY3D_OK);
    std::memcpy(data, "\1\2\3\4\5\6\7\10", 8);
    ASSERT_EQ(core->Unlock_Vertex_Buffer(buffer), YY3D_OK);
    CoreTexture* texture = Texture(4, 4, 2);
    CoreSurface* compressed = core->Create_Image_Surface(4, 4, YY3D_FMT_DXT1);
    YY3DLockedRect locked = {};
    // Two write locks, so that level 1 is held in CPU memory and can outlive the device; a single
    // lock would leave its pixels on the GPU alone.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(core->Lock_Texture_Level(texture, 1, &locked, nullptr, 0), YY3D_OK);
        Put(locked, 1, 1, 0x01020304);
        ASSERT_EQ(core->Unlock_Texture_Level(texture, 1), YY3D_OK);
    }

    Output().presentResult = DXGI_ERROR_DEVICE_REMOVED;
    EXPECT_EQ(core->Present(), YY3D_ERR_DEVICELOST);
    // Put back before the reset, so that the simulated loss does not carry on after it.
    Output().presentResult = S_OK;
    ASSERT_EQ(core->Reset_Device(), YY3D_OK);

    // The record still belongs to the old device at this point, and this lock is what makes its
    // buffer again.
    ASSERT_EQ(core->Lock_Vertex_Buffer(buffer, 4, 2, &data, 0), YY3D_OK);
    ASSERT_EQ(Gpu().createdBuffers.size(), 1u);
    EXPECT_EQ(buffer->buffer->Get_Device_Generation(), core->Get_Device_Generation());
    // All eight bytes are back although only two were locked, so the new buffer was filled from
    // the whole shadow.
    EXPECT_EQ(Fake(buffer->buffer.Get()).bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(core->Unlock_Vertex_Buffer(buffer), YY3D_OK);

    // The texture comes back with the level it held in CPU memory.
    CoreSurface* level = nullptr;
    ASSERT_EQ(core->Get_Surface_Level(texture, 1, &level), YY3D_OK);
    CoreSurface* image = core->Create_Image_Surface(2, 2, YY3D_FMT_A8R8G8B8);
    // The copy is the texture's first use after the reset and so brings it back on the new device.
    core->Copy_Rects(level, nullptr, 0, image, nullptr);
    // 0x01020304 was written at (1, 1) of level 1, the 2 × 2 level, and low byte first it reads 4,
    // 3, 2, 1.
    EXPECT_EQ(Pixel(texture->texture.Get(), 1, 1, 1), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(texture->texture->Get_Device_Generation(), core->Get_Device_Generation());
    // A surface's own staging texture is gone with its device: its lock is refused.
    EXPECT_EQ(core->Lock_Surface(compressed, &locked, nullptr, 0), YY3D_ERR_INVALIDCALL);
    // With its staging texture gone this surface has nothing to give, and the copy must end
    // without handing the old object to the new device.
    core->Copy_Rects(compressed, nullptr, 0, level, nullptr);
    EXPECT_EQ(Gpu().ruleViolations, 0u); // nothing of the old device reached the new one
    core->Release_Surface(compressed);
    core->Release_Surface(image);
    core->Release_Surface(level);
    core->Release_Texture(texture);
    core->Release_Vertex_Buffer(buffer);
}

TEST_F(RenderCoreResourcesTest, UpdateTextureAndSceneCopies)
{
    ASSERT_TRUE(Start(8, 8));
    CoreTexture* source = Texture(8, 8, 1);
    CoreTexture* target = Texture(8, 8, 1);
    YY3DLockedRect locked = {};
    ASSERT_EQ(core->Lock_Texture_Level(source, 0, &locked, nullptr, 0), YY3D_OK);
    Put(locked, 7, 7, 0xA0B0C0D0);
    ASSERT_EQ(core->Unlock_Texture_Level(source, 0), YY3D_OK);
    core->Update_Texture(source, target);
    EXPECT_EQ(Pixel(target->texture.Get(), 0, 7, 7), (std::vector<uint8_t>{0xD0, 0xC0, 0xB0, 0xA0}));

    core->Clear(true, false, 0xFF4080C0, 1.0f, 0);
    CoreTexture* scene = Texture(8, 8, 1, YY3D_FMT_A8R8G8B8, 1);
    ASSERT_TRUE(core->Copy_Scene_To_Texture(scene));
    // 0xFF4080C0 in memory order: blue C0, green 80, red 40, alpha FF.
    EXPECT_EQ(Pixel(scene->texture.Get(), 0, 5, 2), (std::vector<uint8_t>{0xC0, 0x80, 0x40, 0xFF}));
    core->Release_Texture(scene);
    scene = Texture(4, 4, 1, YY3D_FMT_A8R8G8B8, 1);
    EXPECT_FALSE(core->Copy_Scene_To_Texture(scene)); // another size
    core->Release_Texture(scene);
    core->Release_Texture(source);
    core->Release_Texture(target);
    EXPECT_EQ(Gpu().ruleViolations, 0u);
}

// ---- GPU timing and the statistics text ----

class RenderCoreTimingTest : public RenderCoreResourcesTest {
protected:
    std::string Text()
    {
        char text[2048];
        core->Get_Frame_Statistics_Text(text, sizeof(text));
        return text;
    }
};

TEST_F(RenderCoreTimingTest, WithoutEffectsOrOptionNothingIsTimed)
{
    ASSERT_TRUE(Start(8, 8));
    for (int frame = 0; frame < 6; ++frame) {
        core->Mark_Section(2, false);
        core->Mark_Section(2, true);
        ASSERT_EQ(core->Present(), YY3D_OK);
    }
    // No query object was made in six frames, so marking sections costs the GPU nothing while
    // timing is off.
    EXPECT_EQ(Gpu().queryCreations, 0);
    EXPECT_EQ(Text(), "GPUEFFEKTE flags 0x0 samples 1 bilder 0");
    // Ten characters and the closing zero: the text is cut to the buffer and still terminated.
    char small[11];
    core->Get_Frame_Statistics_Text(small, sizeof(small));
    EXPECT_STREQ(small, "GPUEFFEKTE");
}

TEST_F(RenderCoreTimingTest, SectionsAreReadFourFramesLate)
{
    effects.gpuTiming = 1;
    ASSERT_TRUE(Start(8, 8));
    ASSERT_EQ(core->Present(), YY3D_OK); // starts the first timed frame
    // The Present before the loop opens the first timed frame, so round 0 marks frame 0 and the
    // Present of round 3 is the first that can read it.
    for (int frame = 0; frame < 4; ++frame) {
        core->Mark_Section(3, false); // stamps 28 and 29
        core->Mark_Section(3, true);
        // A section with a start stamp but no end has no length, so it must be missing from the
        // text.
        core->Mark_Section(4, false); // never closed
        core->Mark_Section(8, false); // no such section
        if (frame == 3) {
            EXPECT_EQ(Text(), "GPUEFFEKTE flags 0x0 samples 1 bilder 0");
        }                                    // nothing read yet
        ASSERT_EQ(core->Present(), YY3D_OK); // the fourth present reads the first frame
    }
    const std::string text = Text();
    // The numbers agree with one millisecond per stamp: frame start, 28, 29, the start of section
    // 4 and frame end are four steps apart, and the two stamps of section 3 are one.
    EXPECT_EQ(text.rfind("GPUEFFEKTE flags 0x0 samples 1 bilder 1 bild 4.0000 ms (1)", 0), 0u) << text;
    EXPECT_NE(text.find(" wasser 1.0000 ms (1)"), std::string::npos) << text;
    EXPECT_EQ(text.find("durchsichtig"), std::string::npos) << text;

    // A slot whose results are not ready: that frame is not timed at all.
    Gpu().queryResultsReady = false;
    const size_t ends = Count("End");
    // This Present finds its slot unread and does not start timing the next frame, so the
    // Mark_Section after it records no stamp.
    ASSERT_EQ(core->Present(), YY3D_OK);
    core->Mark_Section(3, false);
    EXPECT_EQ(Count("End"), ends + 2); // the ending frame's last stamp and disjoint query, nothing after
    Gpu().queryResultsReady = true;
    // The count is still 1: results that become ready are picked up by a later Present, not by
    // asking for the text.
    EXPECT_NE(Text().find(" bilder 1 "), std::string::npos);
}

TEST_F(RenderCoreTimingTest, PassStatisticsCountEachSegmentForTheCurrentPass)
{
    ASSERT_TRUE(Start(8, 8));
    const auto statistics = [&] {
        char text[1024];
        core->Get_Pass_Statistics_Text(text, sizeof(text));
        return std::string(text);
    };
    // Off: the passes change without a query and there is no line.
    core->Set_Statistics_Pass(STATISTICS_TERRAIN);
    core->Set_Statistics_Pass(STATISTICS_OTHER);
    ASSERT_EQ(core->Present(), YY3D_OK);
    EXPECT_EQ(Gpu().queryCreations, 0);
    EXPECT_EQ(statistics(), "");

    // Every segment reads 100 fragments, 30 vertices and 10 clipped primitives.
    Gpu().pipelineStatistics[7] = 100;
    Gpu().pipelineStatistics[2] = 30;
    Gpu().pipelineStatistics[6] = 10;
    core->Enable_Pass_Statistics(true); // frame 0: other, terrain, 2D; later frames: 2D, terrain, 2D
    for (int frame = 0; frame < 5; ++frame) {
        // The call returns the pass that was current before. It carries over a Present, so each
        // frame after the first begins in the 2D pass that the last one ended with.
        EXPECT_EQ(core->Set_Statistics_Pass(STATISTICS_TERRAIN), frame == 0 ? STATISTICS_OTHER : STATISTICS_2D);
        core->Set_Statistics_Pass(STATISTICS_TERRAIN); // the same pass: no new segment
        core->Set_Statistics_Pass(STATISTICS_2D);
        // STATISTICS_PASSES lies past the last pass; the call returns the current pass and changes
        // nothing.
        EXPECT_EQ(core->Set_Statistics_Pass(STATISTICS_PASSES), STATISTICS_2D); // no such pass
        if (frame == 3) {
            EXPECT_EQ(statistics().rfind("PASSSTATISTIK bilder 0 ", 0), 0u);
        } // read four frames late
        ASSERT_EQ(core->Present(), YY3D_OK);
    }
    const std::string text = statistics();
    // The fourth and fifth Present read frames 0 and 1, and the values are averages over both. The
    // first pass ran in frame 0 only, so 100 fragments become 50, while terrain ran once in each
    // and stays at 100.
    EXPECT_EQ(text.rfind("PASSSTATISTIK bilder 2 sonstiges fragmente 50 ecken 15 dreiecke 5 "
                         "gelaende fragmente 100 ecken 30 dreiecke 10 wasser fragmente 0 ",
                         0),
              0u)
        << text;
    // 2D had one segment in frame 0 and two in frame 1, before and after terrain: 300 fragments
    // over two frames are 150.
    EXPECT_NE(text.find(" oberflaeche fragmente 150 ecken 45 dreiecke 15"), std::string::npos) << text;

    // A frame whose segments are not all ready is left out.
    Gpu().queryResultsReady = false;
    ASSERT_EQ(core->Present(), YY3D_OK);
    Gpu().queryResultsReady = true;
    // The frame that was not ready is dropped for good, so the count stays at 2, and the next
    // Present raises it by one and not by two.
    EXPECT_EQ(statistics().rfind("PASSSTATISTIK bilder 2 ", 0), 0u);
    ASSERT_EQ(core->Present(), YY3D_OK);
    EXPECT_EQ(statistics().rfind("PASSSTATISTIK bilder 3 ", 0), 0u);
}

} // namespace
