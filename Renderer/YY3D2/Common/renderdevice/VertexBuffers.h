#pragma once
// Vertex and index buffers. Static buffers are render-core buffers (type 0) made once by their
// owners, or system-memory arrays (type 1). Dynamic ranges are windows into two shared buffers per
// kind refilled every frame: the render core's (type 2, discard at offset 0, no-overwrite after)
// and the sorting array (type 3) that the sorting renderer draws later.
//
// Counts and offsets are 16 bits: a range asks for at most 65535 entries, and a sorting range's
// offset plus its request stays within 65535; a request beyond that gets no range (Is_Valid false,
// logged once) instead of wrapping.
//
// One range of each kind is open at a time; the shared offset advances when it closes.
// Render thread only.

#include <cstdint>
#include <memory>

#include "BaseLib/RefCount.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"

struct CoreBuffer;

// The pool hook of the renderer's pooled objects: each concrete class takes its blocks from a pool
// named after it.
using Y3DMPO = MemoryPoolObject;

inline constexpr uint32_t BUFFER_TYPE_DEVICE = 0;
inline constexpr uint32_t BUFFER_TYPE_SORTING = 1;
inline constexpr uint32_t BUFFER_TYPE_DYNAMIC_DEVICE = 2;
inline constexpr uint32_t BUFFER_TYPE_DYNAMIC_SORTING = 3;
inline constexpr uint32_t BUFFER_TYPE_INVALID = 4;

// Usage bits of the static constructors.
inline constexpr uint32_t USAGE_DYNAMIC = 1;
inline constexpr uint32_t USAGE_SOFTWARE_PROCESSING = 2;
inline constexpr uint32_t USAGE_NPATCHES = 4;

// Lock flags given to the render core.
inline constexpr uint32_t LOCK_DISCARD = 0x2000;
inline constexpr uint32_t LOCK_NOOVERWRITE = 0x1000;
inline constexpr uint32_t LOCK_NOSYSLOCK = 0x800;

inline constexpr uint32_t INDEX_FORMAT_16 = 101;
inline constexpr uint32_t DEFAULT_DYNAMIC_COUNT = 5000;

class VertexBufferClass : public Y3DMPO, public RefCountClass {
public:
    VertexBufferClass(const VertexBufferClass&) = delete;
    VertexBufferClass& operator=(const VertexBufferClass&) = delete;

    uint32_t Type() const { return type; }
    uint16_t Get_Vertex_Count() const { return vertexCount; }
    const FVFInfoClass& FVF_Info() const { return fvfInfo; }
    // Bind count kept by the device layer while the buffer is bound.
    void Add_Engine_Ref() { ++engineRefs; }
    void Release_Engine_Ref() { --engineRefs; }
    uint32_t Engine_Refs() const { return engineRefs; }

protected:
    VertexBufferClass(uint32_t type, uint32_t fvf, uint16_t vertexCount, uint32_t vertexSize)
        : type(type), vertexCount(vertexCount), fvfInfo(fvf, vertexSize)
    {}
    ~VertexBufferClass() override = default;

private:
    uint32_t type;
    uint16_t vertexCount;
    uint32_t engineRefs = 0;
    FVFInfoClass fvfInfo;
};

class DeviceVertexBufferClass final : public VertexBufferClass {
    MEMORY_POOL_GLUE_WITH_NAME(DeviceVertexBufferClass, "DeviceVertexBufferClass")

public:
    DeviceVertexBufferClass(uint32_t fvf, uint16_t vertexCount, uint32_t usage, uint32_t vertexSize = 0);
    // The render-core buffer; null when creation failed twice.
    CoreBuffer* Get_Core_Buffer() const { return buffer; }

private:
    ~DeviceVertexBufferClass() override;
    CoreBuffer* buffer = nullptr;
};

class SortingVertexBufferClass final : public VertexBufferClass {
    MEMORY_POOL_GLUE_WITH_NAME(SortingVertexBufferClass, "SortingVertexBufferClass")

public:
    explicit SortingVertexBufferClass(uint16_t vertexCount);
    uint8_t* Get_Array() const { return vertices.get(); }

private:
    ~SortingVertexBufferClass() override = default;
    std::unique_ptr<uint8_t[]> vertices;
};

class IndexBufferClass : public Y3DMPO, public RefCountClass {
public:
    IndexBufferClass(const IndexBufferClass&) = delete;
    IndexBufferClass& operator=(const IndexBufferClass&) = delete;

    uint32_t Type() const { return type; }
    uint16_t Get_Index_Count() const { return indexCount; }
    void Add_Engine_Ref() { ++engineRefs; }
    void Release_Engine_Ref() { --engineRefs; }
    uint32_t Engine_Refs() const { return engineRefs; }

protected:
    IndexBufferClass(uint32_t type, uint16_t indexCount) : type(type), indexCount(indexCount) {}
    ~IndexBufferClass() override = default;

private:
    uint32_t type;
    uint16_t indexCount;
    uint32_t engineRefs = 0;
};

class DeviceIndexBufferClass final : public IndexBufferClass {
    MEMORY_POOL_GLUE_WITH_NAME(DeviceIndexBufferClass, "DeviceIndexBufferClass")

public:
    DeviceIndexBufferClass(uint16_t indexCount, uint32_t usage);
    CoreBuffer* Get_Core_Buffer() const { return buffer; }

private:
    ~DeviceIndexBufferClass() override;
    CoreBuffer* buffer = nullptr;
};

class SortingIndexBufferClass final : public IndexBufferClass {
    MEMORY_POOL_GLUE_WITH_NAME(SortingIndexBufferClass, "SortingIndexBufferClass")

public:
    explicit SortingIndexBufferClass(uint16_t indexCount);
    uint16_t* Get_Array() const { return indices.get(); }

private:
    ~SortingIndexBufferClass() override = default;
    std::unique_ptr<uint16_t[]> indices;
};

// Whole-buffer locks of static buffers; Get_Data is null when the buffer has no storage or the
// render core refused the lock.
class VertexBufferLockClass {
public:
    VertexBufferLockClass(VertexBufferClass* buffer, uint32_t flags);
    // The range form: `count` vertices from `first` (first × stride, count × stride bytes of a device
    // buffer; a sorting buffer answers its array at first × stride).
    VertexBufferLockClass(VertexBufferClass* buffer, uint32_t first, uint32_t count);
    ~VertexBufferLockClass();
    VertexBufferLockClass(const VertexBufferLockClass&) = delete;
    VertexBufferLockClass& operator=(const VertexBufferLockClass&) = delete;
    void* Get_Data() const { return data; }

private:
    VertexBufferClass* buffer;
    void* data = nullptr;
    bool locked = false;
};

class IndexBufferLockClass {
public:
    IndexBufferLockClass(IndexBufferClass* buffer, uint32_t flags);
    // The append form: `count` indices from `first` (flags 0).
    IndexBufferLockClass(IndexBufferClass* buffer, uint16_t first, uint16_t count);
    ~IndexBufferLockClass();
    IndexBufferLockClass(const IndexBufferLockClass&) = delete;
    IndexBufferLockClass& operator=(const IndexBufferLockClass&) = delete;
    uint16_t* Get_Index_Array() const { return data; }

private:
    void Lock(uint32_t firstIndex, uint32_t count, uint32_t flags);

    IndexBufferClass* buffer;
    uint16_t* data = nullptr;
    bool locked = false;
};

class DynamicVBAccessClass {
public:
    // Type 2 opens a range of the render core's shared buffer, any other type one of the sorting
    // array. The format is always the dynamic format; `fvf` is accepted for the callers' sake.
    DynamicVBAccessClass(uint32_t type, uint32_t fvf, uint32_t vertexCount);
    ~DynamicVBAccessClass();
    DynamicVBAccessClass(const DynamicVBAccessClass&) = delete;
    DynamicVBAccessClass& operator=(const DynamicVBAccessClass&) = delete;

    // False when the request did not fit the 16-bit counts: no buffer, nothing to draw.
    bool Is_Valid() const { return buffer != nullptr; }
    uint32_t Get_Type() const { return type; }
    uint16_t Get_Vertex_Count() const { return vertexCount; }
    uint16_t Get_Vertex_Offset() const { return vertexOffset; }
    VertexBufferClass* Get_Vertex_Buffer() const { return buffer; }
    const FVFInfoClass& FVF_Info() const;

    // A new frame (true) starts both offsets at 0; after a sorting flush (false) only the sorting one.
    static void Reset(bool frameChanged);
    // Drops both shared buffers; sizes and offsets back to their start values.
    static void Deinit();
    static uint16_t Get_Default_Vertex_Count();

private:
    friend class DynamicVBLockClass;
    uint32_t type;
    uint16_t vertexCount = 0;
    uint16_t vertexOffset = 0;
    VertexBufferClass* buffer = nullptr;
};

class DynamicVBLockClass {
public:
    explicit DynamicVBLockClass(DynamicVBAccessClass* range);
    ~DynamicVBLockClass();
    DynamicVBLockClass(const DynamicVBLockClass&) = delete;
    DynamicVBLockClass& operator=(const DynamicVBLockClass&) = delete;
    // The range's first vertex, or null.
    uint8_t* Get_Formatted_Vertex_Array() const { return data; }

private:
    DynamicVBAccessClass* range;
    uint8_t* data = nullptr;
    bool locked = false;
};

class DynamicIBAccessClass : public Y3DMPO {
    MEMORY_POOL_GLUE_WITH_NAME(DynamicIBAccessClass, "DynamicIBAccessClass")

public:
    DynamicIBAccessClass(uint32_t type, uint32_t indexCount);
    ~DynamicIBAccessClass() override;
    DynamicIBAccessClass(const DynamicIBAccessClass&) = delete;
    DynamicIBAccessClass& operator=(const DynamicIBAccessClass&) = delete;

    bool Is_Valid() const { return buffer != nullptr; }
    uint32_t Get_Type() const { return type; }
    uint16_t Get_Index_Count() const { return indexCount; }
    uint16_t Get_Index_Offset() const { return indexOffset; }
    IndexBufferClass* Get_Index_Buffer() const { return buffer; }

    static void Reset(bool frameChanged);
    static void Deinit();
    static uint16_t Get_Default_Index_Count();

private:
    friend class DynamicIBLockClass;
    uint32_t type;
    uint16_t indexCount = 0;
    uint16_t indexOffset = 0;
    IndexBufferClass* buffer = nullptr;
};

class DynamicIBLockClass {
public:
    explicit DynamicIBLockClass(DynamicIBAccessClass* range);
    ~DynamicIBLockClass();
    DynamicIBLockClass(const DynamicIBLockClass&) = delete;
    DynamicIBLockClass& operator=(const DynamicIBLockClass&) = delete;
    uint16_t* Get_Index_Array() const { return data; }

private:
    IndexBufferClass* buffer = nullptr;
    uint16_t* data = nullptr;
    bool locked = false;
};
