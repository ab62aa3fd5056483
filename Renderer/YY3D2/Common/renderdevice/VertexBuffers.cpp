/*
 * Creates vertex and index storage, in the render core or in system memory, and hands out locks
 * and ranges on it. Four file-scope SharedBuffer records carry the current buffer, its size and
 * the next free entry from one range to the next. An access object opens a range at that entry, a
 * lock object built on it gives the write pointer, and the access object's destructor moves the
 * entry past the range, so it must go before the next of its kind opens. Reset rewinds the
 * offsets; Deinit drops the buffers.
 */
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cstdio>

#include "GameEngine/Common/System/LogLine.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"

namespace {

constexpr uint32_t MAX_RANGE_ENTRIES = 0xFFFF;
constexpr uint32_t USAGE_WORD_WRITE_ONLY = 0x8;
constexpr uint32_t USAGE_WORD_SOFTWARE_PROCESSING = 0x10;
constexpr uint32_t USAGE_WORD_NPATCHES = 0x100;
constexpr uint32_t USAGE_WORD_DYNAMIC = 0x200;
constexpr uint32_t POOL_DEFAULT = 0;
constexpr uint32_t POOL_MANAGED = 1;
constexpr uint32_t INDEX_SIZE = 2;

// One description of the dynamic format serves every dynamic range. The sorting arrays are sized
// with it and the vertex locks turn offsets into bytes with it, so both must keep using the same
// object.
const FVFInfoClass dynamicFVFInfo(DYNAMIC_FVF_TYPE);

// Write-only is set for every buffer; the other bits follow the caller's usage. USAGE_DYNAMIC
// alone gives 0x208, and with USAGE_SOFTWARE_PROCESSING added it gives 0x218.
uint32_t Usage_Word(uint32_t usage)
{
    uint32_t word = USAGE_WORD_WRITE_ONLY;
    if (usage & USAGE_SOFTWARE_PROCESSING)
        word |= USAGE_WORD_SOFTWARE_PROCESSING;
    if (usage & USAGE_NPATCHES)
        word |= USAGE_WORD_NPATCHES;
    if (usage & USAGE_DYNAMIC)
        word |= USAGE_WORD_DYNAMIC;
    return word;
}

// Tests the same bit as Usage_Word, so a buffer with the dynamic usage word is always placed in
// POOL_DEFAULT and the others in POOL_MANAGED.
uint32_t Pool_Of(uint32_t usage)
{
    return (usage & USAGE_DYNAMIC) ? POOL_DEFAULT : POOL_MANAGED;
}

// Creates through `create`; a failure empties the mesh cache and tries once more, a second failure
// is reported and leaves the buffer without storage.
template <class Create>
CoreBuffer* Create_With_Retry(Create create)
{
    CoreBuffer* buffer = nullptr;
    if (create(&buffer) >= 0)
        return buffer;
    // Emptying the mesh cache may free what the first attempt lacked, so it has to happen between
    // the two calls. Negative results count as failure, zero and above as success.
    RenderDevice::Invalidate_Mesh_Cache();
    const YY3DResult result = create(&buffer);
    if (result >= 0)
        return buffer;
    RenderDevice::Report_Error(result);
    return nullptr;
}

// The flag belongs to one shared buffer and is not cleared by Reset or Deinit, so each of the four
// reports its first refusal only, however many frames repeat it.
void Log_Refused_Range(bool& logged, const char* kind, uint32_t offset, uint32_t count)
{
    if (logged)
        return;
    logged = true;
    char line[160];
    std::snprintf(line, sizeof line, "%s: a range of %u entries behind offset %u exceeds 65535 entries; not drawn",
                  kind, count, offset);
    writeLogLine(line);
}

// One shared buffer of a kind: the buffer, its size and the next free entry.
template <class Buffer>
struct SharedBuffer {
    Buffer* buffer = nullptr;
    uint16_t size = 0;
    uint16_t offset = 0;
    bool refusedLogged = false;

    // Gives up only the reference held by this record. A range or lock that still holds its own
    // keeps the old buffer alive, and the null pointer makes the next open create a new one. Size
    // and offset are left for the caller to set.
    void Drop()
    {
        if (buffer != nullptr)
            buffer->Release_Ref();
        buffer = nullptr;
    }
};

// The device records start with a size but no buffer: the first open that fits creates 5000
// entries. The sorting records start at size 0, so their first non-empty request goes through the
// growth branch instead.
SharedBuffer<VertexBufferClass> deviceVertices{nullptr, DEFAULT_DYNAMIC_COUNT};
SharedBuffer<VertexBufferClass> sortingVertices;
SharedBuffer<IndexBufferClass> deviceIndices{nullptr, DEFAULT_DYNAMIC_COUNT};
SharedBuffer<IndexBufferClass> sortingIndices;

// Opens `count` entries of the render core's shared buffer: grows it when the request is larger,
// wraps to 0 (the next lock discards) when the request does not fit behind the offset.
template <class Buffer, class Make>
Buffer* Open_Device_Range(SharedBuffer<Buffer>& shared, uint32_t count, uint16_t& offset, const char* kind, Make make)
{
    // Checked before anything is changed, so a refused request leaves the buffer and offset as
    // they were. It also keeps the 16-bit cast of the size below lossless.
    if (count > MAX_RANGE_ENTRIES) {
        Log_Refused_Range(shared.refusedLogged, kind, 0, count);
        return nullptr;
    }
    // Growth is measured against the request alone, not against offset plus request. With 5000
    // entries, a request for 6000 drops the buffer and makes one of 6000 entries starting at 0.
    if (count > shared.size) {
        shared.Drop();
        shared.size = static_cast<uint16_t>(std::max(count, DEFAULT_DYNAMIC_COUNT));
    }
    if (shared.buffer == nullptr) {
        shared.buffer = make(shared.size);
        shared.offset = 0;
    }
    // With size 5000 and offset 3000, a request for 2500 would end at 5500, so it starts at 0
    // instead; a request for 2000 ends exactly at 5000 and stays at 3000.
    if (static_cast<uint32_t>(shared.offset) + count > shared.size)
        shared.offset = 0;
    // This reference belongs to the range and is given back by Close_Range, so the buffer outlives
    // a later Drop for as long as the range is open.
    shared.buffer->Add_Ref();
    offset = shared.offset;
    return shared.buffer;
}

// Opens `count` entries of the sorting array: never wraps; a request that does not fit replaces the
// array with a larger one, while ranges opened before keep the old one.
template <class Buffer, class Make>
Buffer* Open_Sorting_Range(SharedBuffer<Buffer>& shared, uint32_t count, uint16_t& offset, const char* kind, Make make)
{
    // Added in 32 bits so that the sum can pass 65535 and be refused rather than wrap to a small
    // number.
    const uint32_t end = static_cast<uint32_t>(shared.offset) + count;
    if (end > MAX_RANGE_ENTRIES) {
        Log_Refused_Range(shared.refusedLogged, kind, shared.offset, count);
        return nullptr;
    }
    // With size 5000 and offset 4000, a request for 2000 ends at 6000. The array is replaced by
    // one of 6000 entries, and the new range starts at 0 because nothing is copied over from the
    // old array.
    if (end > shared.size) {
        shared.Drop();
        shared.size = static_cast<uint16_t>(std::max(end, DEFAULT_DYNAMIC_COUNT));
    }
    if (shared.buffer == nullptr) {
        shared.buffer = make(shared.size);
        shared.offset = 0;
    }
    shared.buffer->Add_Ref();
    offset = shared.offset;
    return shared.buffer;
}

// The offset advances here and not on opening, so the next range starts right behind this one. A
// refused range has no buffer and moves nothing. The open functions keep offset plus count within
// the size, at most 65535, so the cast loses nothing as long as ranges do not overlap in time.
template <class Buffer>
void Close_Range(SharedBuffer<Buffer>& shared, Buffer*& buffer, uint16_t count)
{
    if (buffer == nullptr)
        return;
    shared.offset = static_cast<uint16_t>(shared.offset + count);
    buffer->Release_Ref();
    buffer = nullptr;
}

} // namespace

// ---- static buffers ----

DeviceVertexBufferClass::DeviceVertexBufferClass(uint32_t fvf, uint16_t vertexCount, uint32_t usage,
                                                 uint32_t vertexSize)
    : VertexBufferClass(BUFFER_TYPE_DEVICE, fvf, vertexCount, vertexSize)
{
    // The base class is built first, so its format description already gives the vertex size here,
    // including the effect of an explicit vertexSize.
    const uint32_t bytes = static_cast<uint32_t>(vertexCount) * FVF_Info().Get_FVF_Size();
    buffer = Create_With_Retry([&](CoreBuffer** out) {
        return RenderDevice::Create_Vertex_Buffer(bytes, Usage_Word(usage), fvf, Pool_Of(usage), out);
    });
}

DeviceVertexBufferClass::~DeviceVertexBufferClass()
{
    RenderDevice::Release_Vertex_Buffer(buffer);
}

// The array is zero-filled by the trailing parentheses. The base gets vertex size 0, while the
// byte count comes from the shared dynamic format.
SortingVertexBufferClass::SortingVertexBufferClass(uint16_t vertexCount)
    : VertexBufferClass(BUFFER_TYPE_SORTING, DYNAMIC_FVF_TYPE, vertexCount, 0),
      vertices(new uint8_t[static_cast<size_t>(vertexCount) * dynamicFVFInfo.Get_FVF_Size()]())
{}

DeviceIndexBufferClass::DeviceIndexBufferClass(uint16_t indexCount, uint32_t usage)
    : IndexBufferClass(BUFFER_TYPE_DEVICE, indexCount)
{
    // Widened before multiplying, since 65535 indices take 131070 bytes.
    const uint32_t bytes = static_cast<uint32_t>(indexCount) * INDEX_SIZE;
    buffer = Create_With_Retry([&](CoreBuffer** out) {
        return RenderDevice::Create_Index_Buffer(bytes, Usage_Word(usage), INDEX_FORMAT_16, Pool_Of(usage), out);
    });
}

DeviceIndexBufferClass::~DeviceIndexBufferClass()
{
    RenderDevice::Release_Index_Buffer(buffer);
}

SortingIndexBufferClass::SortingIndexBufferClass(uint16_t indexCount)
    : IndexBufferClass(BUFFER_TYPE_SORTING, indexCount), indices(new uint16_t[indexCount]())
{}

// ---- static locks ----

VertexBufferLockClass::VertexBufferLockClass(VertexBufferClass* buffer, uint32_t flags) : buffer(buffer)
{
    if (buffer == nullptr)
        return;
    // The lock holds its own reference until its destructor, so the buffer cannot disappear while
    // the pointer is in use, even if the owner lets go.
    buffer->Add_Ref();
    if (buffer->Type() == BUFFER_TYPE_DEVICE) {
        // Offset 0 with size 0 asks for the whole buffer. Only a successful lock sets the flag,
        // which later decides whether an unlock is due.
        locked = RenderDevice::Lock_Vertex_Buffer(static_cast<DeviceVertexBufferClass*>(buffer)->Get_Core_Buffer(), 0,
                                                  0, &data, flags) == YY3D_OK;
    } else {
        data = static_cast<SortingVertexBufferClass*>(buffer)->Get_Array();
    }
}

VertexBufferLockClass::VertexBufferLockClass(VertexBufferClass* buffer, uint32_t first, uint32_t count) : buffer(buffer)
{
    if (buffer == nullptr)
        return;
    buffer->Add_Ref();
    // Both branches work in bytes: with a 32-byte stride, 4 vertices from vertex 10 are locked as
    // 128 bytes from byte 320. The sorting branch has nothing to lock and simply moves the array
    // pointer.
    const uint32_t stride = buffer->FVF_Info().Get_FVF_Size();
    if (buffer->Type() == BUFFER_TYPE_DEVICE) {
        locked = RenderDevice::Lock_Vertex_Buffer(static_cast<DeviceVertexBufferClass*>(buffer)->Get_Core_Buffer(),
                                                  first * stride, count * stride, &data, 0) == YY3D_OK;
    } else {
        data = static_cast<SortingVertexBufferClass*>(buffer)->Get_Array() + size_t(first) * stride;
    }
}

VertexBufferLockClass::~VertexBufferLockClass()
{
    if (buffer == nullptr)
        return;
    // The unlock must come before the release, which may destroy the buffer. The flag stays false
    // for sorting buffers, so the cast to the device class holds.
    if (locked)
        RenderDevice::Unlock_Vertex_Buffer(static_cast<DeviceVertexBufferClass*>(buffer)->Get_Core_Buffer());
    buffer->Release_Ref();
}

IndexBufferLockClass::IndexBufferLockClass(IndexBufferClass* buffer, uint32_t flags) : buffer(buffer)
{
    if (buffer != nullptr)
        Lock(0, buffer->Get_Index_Count(), flags);
}

IndexBufferLockClass::IndexBufferLockClass(IndexBufferClass* buffer, uint16_t first, uint16_t count) : buffer(buffer)
{
    if (buffer == nullptr)
        return;
    // An append past the end of the buffer gets no pointer.
    if (static_cast<uint32_t>(first) + count > buffer->Get_Index_Count()) {
        // The destructor releases one reference whenever the buffer is not null, so this early
        // exit has to take one as well. In a buffer of 100 indices, 11 from index 90 end here,
        // while 10 are locked.
        buffer->Add_Ref();
        return;
    }
    Lock(first, count, 0);
}

// Shared by both constructors, which check for a null buffer first. It takes the reference that
// the destructor returns, so it may run only once per object.
void IndexBufferLockClass::Lock(uint32_t firstIndex, uint32_t count, uint32_t flags)
{
    buffer->Add_Ref();
    if (buffer->Type() == BUFFER_TYPE_DEVICE) {
        void* pointer = nullptr;
        locked =
            RenderDevice::Lock_Index_Buffer(static_cast<DeviceIndexBufferClass*>(buffer)->Get_Core_Buffer(),
                                            firstIndex * INDEX_SIZE, count * INDEX_SIZE, &pointer, flags) == YY3D_OK;
        data = static_cast<uint16_t*>(pointer);
    } else {
        data = static_cast<SortingIndexBufferClass*>(buffer)->Get_Array() + firstIndex;
    }
}

IndexBufferLockClass::~IndexBufferLockClass()
{
    if (buffer == nullptr)
        return;
    if (locked)
        RenderDevice::Unlock_Index_Buffer(static_cast<DeviceIndexBufferClass*>(buffer)->Get_Core_Buffer());
    buffer->Release_Ref();
}

// ---- dynamic vertex ranges ----

DynamicVBAccessClass::DynamicVBAccessClass(uint32_t type, uint32_t /*fvf*/, uint32_t count)
    : type(type == BUFFER_TYPE_DYNAMIC_DEVICE ? BUFFER_TYPE_DYNAMIC_DEVICE : BUFFER_TYPE_DYNAMIC_SORTING)
{
    // The member, not the parameter, is tested: any type other than the dynamic device type has
    // been turned into the dynamic sorting type, so later code has just two cases to tell apart.
    // The lambda runs only when a buffer has to be made.
    if (this->type == BUFFER_TYPE_DYNAMIC_DEVICE) {
        buffer = Open_Device_Range(deviceVertices, count, vertexOffset, "DynamicVBAccessClass", [](uint16_t size) {
            return static_cast<VertexBufferClass*>(new DeviceVertexBufferClass(DYNAMIC_FVF_TYPE, size, USAGE_DYNAMIC));
        });
    } else {
        buffer = Open_Sorting_Range(sortingVertices, count, vertexOffset, "DynamicVBAccessClass", [](uint16_t size) {
            return static_cast<VertexBufferClass*>(new SortingVertexBufferClass(size));
        });
    }
    // A range that was opened has at most 65535 entries, so the cast is exact. A refused one keeps
    // a count of 0.
    if (buffer != nullptr)
        vertexCount = static_cast<uint16_t>(count);
}

DynamicVBAccessClass::~DynamicVBAccessClass()
{
    Close_Range(type == BUFFER_TYPE_DYNAMIC_DEVICE ? deviceVertices : sortingVertices, buffer, vertexCount);
}

const FVFInfoClass& DynamicVBAccessClass::FVF_Info() const
{
    return dynamicFVFInfo;
}

// Only offsets are rewound; the buffers and any size they have grown to are kept for the following
// ranges. Call it with no range open, because closing adds the range's count to whatever offset it
// finds.
void DynamicVBAccessClass::Reset(bool frameChanged)
{
    sortingVertices.offset = 0;
    if (frameChanged)
        deviceVertices.offset = 0;
}

void DynamicVBAccessClass::Deinit()
{
    deviceVertices.Drop();
    sortingVertices.Drop();
    // The sizes return to different values on purpose of the open functions: the device path
    // creates a buffer of the stored size, while the sorting path relies on 0 to grow on its next
    // non-empty request.
    deviceVertices.size = DEFAULT_DYNAMIC_COUNT;
    sortingVertices.size = 0;
    deviceVertices.offset = 0;
    sortingVertices.offset = 0;
}

uint16_t DynamicVBAccessClass::Get_Default_Vertex_Count()
{
    return deviceVertices.size;
}

// Keeps a pointer to the range and takes no reference, and the destructor reads the buffer through
// it. The lock must therefore be destroyed before the range.
DynamicVBLockClass::DynamicVBLockClass(DynamicVBAccessClass* range) : range(range)
{
    if (range == nullptr || range->buffer == nullptr)
        return;
    const uint32_t vertexSize = dynamicFVFInfo.Get_FVF_Size();
    const uint32_t offset = range->vertexOffset;
    if (range->type == BUFFER_TYPE_DYNAMIC_DEVICE) {
        void* pointer = nullptr;
        // Offset 0 means a new pass over the buffer, so the old content may be thrown away. Behind
        // it, earlier ranges may still be waiting to be drawn, so the lock promises not to touch
        // them; discarding there would lose their vertices.
        const uint32_t flags = offset == 0 ? (LOCK_DISCARD | LOCK_NOSYSLOCK) : (LOCK_NOOVERWRITE | LOCK_NOSYSLOCK);
        locked = RenderDevice::Lock_Vertex_Buffer(
                     static_cast<DeviceVertexBufferClass*>(range->buffer)->Get_Core_Buffer(), offset * vertexSize,
                     range->vertexCount * vertexSize, &pointer, flags) == YY3D_OK;
        data = static_cast<uint8_t*>(pointer);
    } else {
        data = static_cast<SortingVertexBufferClass*>(range->buffer)->Get_Array() +
               static_cast<size_t>(offset) * vertexSize;
    }
}

DynamicVBLockClass::~DynamicVBLockClass()
{
    if (locked)
        RenderDevice::Unlock_Vertex_Buffer(static_cast<DeviceVertexBufferClass*>(range->buffer)->Get_Core_Buffer());
}

// ---- dynamic index ranges ----

DynamicIBAccessClass::DynamicIBAccessClass(uint32_t type, uint32_t count)
    : type(type == BUFFER_TYPE_DYNAMIC_DEVICE ? BUFFER_TYPE_DYNAMIC_DEVICE : BUFFER_TYPE_DYNAMIC_SORTING)
{
    if (this->type == BUFFER_TYPE_DYNAMIC_DEVICE) {
        buffer = Open_Device_Range(deviceIndices, count, indexOffset, "DynamicIBAccessClass", [](uint16_t size) {
            return static_cast<IndexBufferClass*>(new DeviceIndexBufferClass(size, USAGE_DYNAMIC));
        });
    } else {
        buffer = Open_Sorting_Range(sortingIndices, count, indexOffset, "DynamicIBAccessClass", [](uint16_t size) {
            return static_cast<IndexBufferClass*>(new SortingIndexBufferClass(size));
        });
    }
    if (buffer != nullptr)
        indexCount = static_cast<uint16_t>(count);
}

DynamicIBAccessClass::~DynamicIBAccessClass()
{
    Close_Range(type == BUFFER_TYPE_DYNAMIC_DEVICE ? deviceIndices : sortingIndices, buffer, indexCount);
}

// Rewinds the index offsets by the same rule as the vertex ones, but separately: the two classes
// share no state, so a frame start or a sorting flush has to reset both.
void DynamicIBAccessClass::Reset(bool frameChanged)
{
    sortingIndices.offset = 0;
    if (frameChanged)
        deviceIndices.offset = 0;
}

void DynamicIBAccessClass::Deinit()
{
    deviceIndices.Drop();
    sortingIndices.Drop();
    deviceIndices.size = DEFAULT_DYNAMIC_COUNT;
    sortingIndices.size = 0;
    deviceIndices.offset = 0;
    sortingIndices.offset = 0;
}

uint16_t DynamicIBAccessClass::Get_Default_Index_Count()
{
    return deviceIndices.size;
}

DynamicIBLockClass::DynamicIBLockClass(DynamicIBAccessClass* range)
{
    if (range == nullptr || range->buffer == nullptr)
        return;
    // Unlike the vertex lock, this one takes its own reference and keeps no pointer to the range,
    // so its destructor does not depend on the range still existing.
    buffer = range->buffer;
    buffer->Add_Ref();
    const uint32_t offset = range->indexOffset;
    if (range->type == BUFFER_TYPE_DYNAMIC_DEVICE) {
        void* pointer = nullptr;
        // Offsets and sizes are in bytes: 36 indices from index 300 lock 72 bytes from byte 600.
        locked = RenderDevice::Lock_Index_Buffer(static_cast<DeviceIndexBufferClass*>(buffer)->Get_Core_Buffer(),
                                                 offset * INDEX_SIZE, range->indexCount * INDEX_SIZE, &pointer,
                                                 offset == 0 ? LOCK_DISCARD : LOCK_NOOVERWRITE) == YY3D_OK;
        data = static_cast<uint16_t*>(pointer);
    } else {
        data = static_cast<SortingIndexBufferClass*>(buffer)->Get_Array() + offset;
    }
}

DynamicIBLockClass::~DynamicIBLockClass()
{
    if (buffer == nullptr)
        return;
    if (locked)
        RenderDevice::Unlock_Index_Buffer(static_cast<DeviceIndexBufferClass*>(buffer)->Get_Core_Buffer());
    buffer->Release_Ref();
}
