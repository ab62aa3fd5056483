/*
 * Hands out ranges of shared device buffers to many small users. A request is rounded up, looked
 * up on the free list its size selects, and carved from a block if that list has no match; a
 * release pushes the record back on the same list. Slots and blocks live in fixed arrays, so the
 * pointers handed out stay valid until reset. Device buffers come and go separately from these
 * records: after releaseDeviceResources a slot keeps its block and start, and
 * acquireDeviceResources must run before the buffers are used again.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DBufferSlotAllocator.h"

#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>

namespace {

// Position 0x002, pre-transformed 0x004, normal 0x010, diffuse 0x040, one set 0x100, two sets 0x200.
constexpr uint32_t VERTEX_FORMATS[Y3DBufferSlotAllocator::FORMAT_COUNT] = {2,   66,  258, 322, 514, 578, 18,  82,  274,
                                                                           338, 530, 594, 4,   68,  260, 324, 516, 580};

template <typename Buffer>
void releaseBuffer(Buffer*& buffer)
{
    if (buffer != nullptr)
        buffer->Release_Ref();
    // Cleared so that a second release, for instance reset after a device loss, finds nothing to
    // drop.
    buffer = nullptr;
}

bool sameFormat(const Y3DBufferSlotAllocator::VertexSlot& slot, int32_t format)
{
    return slot.block->format == format;
}
bool sameFormat(const Y3DBufferSlotAllocator::IndexSlot&, int32_t)
{
    return true;
}

} // namespace

Y3DBufferSlotAllocator::~Y3DBufferSlotAllocator()
{
    reset();
}

// Entry 3 gives 322 = 0x142: position, diffuse and one coordinate set.
uint32_t Y3DBufferSlotAllocator::getVertexFormat(int32_t format)
{
    return format >= 0 && format < FORMAT_COUNT ? VERTEX_FORMATS[format] : 0u;
}

template <typename Slot>
Slot* Y3DBufferSlotAllocator::popFree(Slot*& head, int32_t size, int32_t format)
{
    // A class list holds one size and format, so its head matches at once; the walk matters for
    // the extra list, where sizes and formats are mixed.
    for (Slot** link = &head; *link != nullptr; link = &(*link)->nextFree) {
        Slot* slot = *link;
        if (slot->size != size)
            continue;
        if (!sameFormat(*slot, format))
            continue;
        *link = slot->nextFree;
        slot->nextFree = nullptr;
        return slot;
    }
    return nullptr;
}

namespace {

// A slot of `size` entries from the first block of the list with room (a large request always gets
// a block of its own), or from a new block of at least `minimum` entries that `init` gives its
// format and buffer; null when the records or blocks of the kind are used up.
template <typename Slot, typename Block, typename Init>
Slot* carveSlot(std::array<Slot, Y3DBufferSlotAllocator::MAX_SLOTS>& slots, int32_t& slotCount,
                std::array<Block, Y3DBufferSlotAllocator::MAX_BLOCKS>& blocks, int32_t& blockCount, Block*& list,
                int32_t size, bool large, int32_t minimum, Init init)
{
    // Tested before a block is made, so running out of records does not use up a block.
    if (slotCount >= Y3DBufferSlotAllocator::MAX_SLOTS)
        return nullptr;
    Block* home = nullptr;
    // A large block is linked into the list too, but it is created exactly full, so no later
    // request finds room in it.
    for (Block* block = large ? nullptr : list; block != nullptr && home == nullptr; block = block->next)
        if (block->capacity - block->used >= size)
            home = block;
    if (home == nullptr) {
        if (blockCount >= Y3DBufferSlotAllocator::MAX_BLOCKS)
            return nullptr;
        home = &blocks[size_t(blockCount++)];
        *home = Block{};
        home->capacity = large ? size : std::max(size, minimum);
        home->next = list;
        init(*home);
        list = home;
    }
    Slot& slot = slots[size_t(slotCount++)];
    // The slot starts at the old fill mark, which moves up afterwards: the first two 128-entry
    // slots of a block start at 0 and 128.
    slot = Slot{size, home->used, home, nullptr};
    home->used += size;
    return &slot;
}

} // namespace

Y3DBufferSlotAllocator::VertexSlot* Y3DBufferSlotAllocator::allocateVertexSlot(int32_t format, int32_t count)
{
    // The upper bound is tested before rounding, which keeps the addition in roundedSize from
    // overflowing.
    if (format < 0 || format >= FORMAT_COUNT || count < 1 || count > MAX_BLOCK_CAPACITY)
        return nullptr;
    const int32_t size = roundedSize(count);
    // Rounding can pass the limit by itself: 65,505 becomes 65,536, so 65,504 is the largest
    // request served.
    if (size > MAX_BLOCK_CAPACITY)
        return nullptr;
    const bool large = size > LARGEST_CLASS_SIZE;
    // Format 1 with 100 vertices rounds to 128 and uses list 1 * 128 + 128 / 32 - 1 = 131.
    VertexSlot*& freeHead =
        large ? m_vertexLargeFree : m_vertexFree[size_t(format * SIZE_CLASSES + size / SLOT_STEP - 1)];
    if (VertexSlot* slot = popFree(freeHead, size, format))
        return slot;
    return carveSlot(m_vertexSlots, m_vertexSlotCount, m_vertexBlocks, m_vertexBlockCount,
                     m_vertexBlockLists[size_t(format)], size, large, MIN_VERTEX_BLOCK,
                     [format](VertexBufferBlock& block) {
                         block.format = format;
                         // The cast loses nothing: the capacity is either the rounded size checked
                         // above or the 8,192 minimum.
                         block.buffer = new DeviceVertexBufferClass(VERTEX_FORMATS[format],
                                                                    static_cast<uint16_t>(block.capacity), 0);
                     });
}

Y3DBufferSlotAllocator::IndexSlot* Y3DBufferSlotAllocator::allocateIndexSlot(int32_t count)
{
    if (count < 1 || count > MAX_BLOCK_CAPACITY)
        return nullptr;
    const int32_t size = roundedSize(count);
    if (size > MAX_BLOCK_CAPACITY)
        return nullptr;
    const bool large = size > LARGEST_CLASS_SIZE;
    // Index slots have no format, so the size alone picks the list: 32 gives 0 and 4,096 gives
    // 127.
    IndexSlot*& freeHead = large ? m_indexLargeFree : m_indexFree[size_t(size / SLOT_STEP - 1)];
    if (IndexSlot* slot = popFree(freeHead, size, 0))
        return slot;
    return carveSlot(m_indexSlots, m_indexSlotCount, m_indexBlocks, m_indexBlockCount, m_indexBlockList, size, large,
                     MIN_INDEX_BLOCK, [](IndexBufferBlock& block) {
                         block.buffer = new DeviceIndexBufferClass(static_cast<uint16_t>(block.capacity), 0);
                     });
}

void Y3DBufferSlotAllocator::releaseVertexSlot(VertexSlot* slot)
{
    if (slot == nullptr || slot->block == nullptr)
        return;
    // The list follows from the slot's own size and its block's format, so it is the one
    // allocateVertexSlot searches for an equal request.
    VertexSlot*& head = slot->size > LARGEST_CLASS_SIZE
                            ? m_vertexLargeFree
                            : m_vertexFree[size_t(slot->block->format * SIZE_CLASSES + slot->size / SLOT_STEP - 1)];
    slot->nextFree = head;
    head = slot;
}

void Y3DBufferSlotAllocator::releaseIndexSlot(IndexSlot* slot)
{
    if (slot == nullptr || slot->block == nullptr)
        return;
    IndexSlot*& head =
        slot->size > LARGEST_CLASS_SIZE ? m_indexLargeFree : m_indexFree[size_t(slot->size / SLOT_STEP - 1)];
    slot->nextFree = head;
    head = slot;
}

void Y3DBufferSlotAllocator::releaseDeviceResources()
{
    for (int32_t i = 0; i < m_vertexBlockCount; ++i)
        releaseBuffer(m_vertexBlocks[size_t(i)].buffer);
    for (int32_t i = 0; i < m_indexBlockCount; ++i)
        releaseBuffer(m_indexBlocks[size_t(i)].buffer);
}

// On failure the blocks already handled keep their new buffers and the failing one is left with
// none; a further call starts again from the first block.
bool Y3DBufferSlotAllocator::acquireDeviceResources()
{
    for (int32_t i = 0; i < m_vertexBlockCount; ++i) {
        VertexBufferBlock& block = m_vertexBlocks[size_t(i)];
        releaseBuffer(block.buffer);
        auto* buffer =
            new DeviceVertexBufferClass(VERTEX_FORMATS[block.format], static_cast<uint16_t>(block.capacity), 0);
        // The wrapper object can exist without a device buffer behind it, so this is tested before
        // the block takes it.
        if (buffer->Get_Core_Buffer() == nullptr) {
            buffer->Release_Ref();
            return false;
        }
        block.buffer = buffer;
    }
    for (int32_t i = 0; i < m_indexBlockCount; ++i) {
        IndexBufferBlock& block = m_indexBlocks[size_t(i)];
        releaseBuffer(block.buffer);
        auto* buffer = new DeviceIndexBufferClass(static_cast<uint16_t>(block.capacity), 0);
        if (buffer->Get_Core_Buffer() == nullptr) {
            buffer->Release_Ref();
            return false;
        }
        block.buffer = buffer;
    }
    return true;
}

void Y3DBufferSlotAllocator::reset()
{
    // Must come before the counts are zeroed, because its loops run up to them.
    releaseDeviceResources();
    m_vertexFree.fill(nullptr);
    m_vertexBlockLists.fill(nullptr);
    m_vertexLargeFree = nullptr;
    m_vertexSlotCount = 0;
    m_vertexBlockCount = 0;
    m_indexFree.fill(nullptr);
    m_indexBlockList = nullptr;
    m_indexLargeFree = nullptr;
    // Old records stay in the array; carveSlot overwrites each one when it is handed out again.
    m_indexSlotCount = 0;
    m_indexBlockCount = 0;
}

// New blocks go to the front, so a walk along next starts at the newest one.
Y3DBufferSlotAllocator::VertexBufferBlock* Y3DBufferSlotAllocator::getFirstVertexBlock(int32_t format) const
{
    return format >= 0 && format < FORMAT_COUNT ? m_vertexBlockLists[size_t(format)] : nullptr;
}
