#pragma once
// Y3DBufferSlotAllocator (TheBufferSlotAllocator while the volumetric shadow manager exists): hands
// out ranges ("slots") of a few large shared device vertex and index buffers, so hundreds of small,
// rarely changing shadow volumes live in a handful of buffers.
//
// Slots are sized in steps of 32 entries (vertices, or 16-bit indices); class k = size / 32 for the
// 128 classes 32 .. 4,096. A released slot goes on the LIFO free list of its format and class and is
// reused whole, only for a request of the same format and class. Space is carved from the front of a
// block and never returned; blocks are only forgotten all at once (reset).
//
// Limits: 32 blocks and 4,096 slot records per kind (vertex, index); a new block holds at least
// 8,192 vertices / 32,768 indices. A request above 4,096 entries gets a block of exactly its rounded
// size; released, it waits on one extra list and is reused only for a request of the same rounded
// size (and format). A block above 65,535 entries (the device buffers' 16-bit counts) is refused.
//
// No heap allocation once running: records come from fixed arrays. Main thread only.

#include <array>
#include <cstdint>

class DeviceVertexBufferClass;
class DeviceIndexBufferClass;
struct ShadowDrawNode;

class Y3DBufferSlotAllocator {
public:
    static constexpr int32_t FORMAT_COUNT = 18;
    static constexpr int32_t SIZE_CLASSES = 128;
    static constexpr int32_t SLOT_STEP = 32;
    static constexpr int32_t LARGEST_CLASS_SIZE = SIZE_CLASSES * SLOT_STEP;
    static constexpr int32_t MAX_BLOCKS = 32;
    static constexpr int32_t MAX_SLOTS = 4096;
    static constexpr int32_t MIN_VERTEX_BLOCK = 8192;
    static constexpr int32_t MIN_INDEX_BLOCK = 32768;
    static constexpr int32_t MAX_BLOCK_CAPACITY = 65535;

    struct VertexBufferBlock {
        int32_t format = 0;
        int32_t used = 0;
        int32_t capacity = 0;
        VertexBufferBlock* next = nullptr;
        DeviceVertexBufferClass* buffer = nullptr;
        // Queued volumes of this block, filled and emptied by the shadow renderer each frame.
        ShadowDrawNode* drawList = nullptr;
    };
    struct IndexBufferBlock {
        int32_t used = 0;
        int32_t capacity = 0;
        IndexBufferBlock* next = nullptr;
        DeviceIndexBufferClass* buffer = nullptr;
    };
    struct VertexSlot {
        int32_t size = 0;
        int32_t start = 0;
        VertexBufferBlock* block = nullptr;
        VertexSlot* nextFree = nullptr;
    };
    struct IndexSlot {
        int32_t size = 0;
        int32_t start = 0;
        IndexBufferBlock* block = nullptr;
        IndexSlot* nextFree = nullptr;
    };

    Y3DBufferSlotAllocator() = default;
    ~Y3DBufferSlotAllocator();
    Y3DBufferSlotAllocator(const Y3DBufferSlotAllocator&) = delete;
    Y3DBufferSlotAllocator& operator=(const Y3DBufferSlotAllocator&) = delete;

    // The vertex-format code of table entry `format` (0 gives 2: position only); 0 outside the table.
    static uint32_t getVertexFormat(int32_t format);
    // The entry count a request is rounded to (a multiple of 32).
    static int32_t roundedSize(int32_t count) { return (count + SLOT_STEP - 1) & ~(SLOT_STEP - 1); }

    // A slot of at least `count` entries, or null (no room, no record, a format outside the table,
    // a count below 1 or a block above 65,535 entries).
    VertexSlot* allocateVertexSlot(int32_t format, int32_t count);
    IndexSlot* allocateIndexSlot(int32_t count);
    // Puts the slot on its free list; the caller must not use it afterwards. Null is ignored.
    void releaseVertexSlot(VertexSlot* slot);
    void releaseIndexSlot(IndexSlot* slot);

    // Device loss: every block drops its device buffer and keeps its record.
    void releaseDeviceResources();
    // A new buffer per block with the block's format and capacity; false at the first failure.
    // The old contents are not restored: the users rebuild them.
    bool acquireDeviceResources();
    // Between maps, after every user released its slots: forgets every block and free slot.
    void reset();

    int32_t getVertexSlotCount() const { return m_vertexSlotCount; }
    int32_t getIndexSlotCount() const { return m_indexSlotCount; }
    int32_t getVertexBlockCount() const { return m_vertexBlockCount; }
    int32_t getIndexBlockCount() const { return m_indexBlockCount; }
    VertexBufferBlock* getFirstVertexBlock(int32_t format) const;

private:
    // Pops a free slot of `size` (and `format` for vertices) from the class lists or the extra list.
    template <typename Slot>
    static Slot* popFree(Slot*& head, int32_t size, int32_t format);

    std::array<VertexSlot*, FORMAT_COUNT * SIZE_CLASSES> m_vertexFree{};
    std::array<VertexBufferBlock*, FORMAT_COUNT> m_vertexBlockLists{};
    VertexSlot* m_vertexLargeFree = nullptr;
    std::array<VertexSlot, MAX_SLOTS> m_vertexSlots{};
    std::array<VertexBufferBlock, MAX_BLOCKS> m_vertexBlocks{};
    int32_t m_vertexSlotCount = 0;
    int32_t m_vertexBlockCount = 0;

    std::array<IndexSlot*, SIZE_CLASSES> m_indexFree{};
    IndexBufferBlock* m_indexBlockList = nullptr;
    IndexSlot* m_indexLargeFree = nullptr;
    std::array<IndexSlot, MAX_SLOTS> m_indexSlots{};
    std::array<IndexBufferBlock, MAX_BLOCKS> m_indexBlocks{};
    int32_t m_indexSlotCount = 0;
    int32_t m_indexBlockCount = 0;
};
