#pragma once
// ShareBufferClass<T>: a reference-counted array that copies of mesh and particle data share. A new
// buffer holds one reference and `count` value-initialised elements (zeros for plain types);
// releasing the last reference frees it. Every element type takes its objects from the one pool
// "ShareBufferClass" (all instantiations have the same size); derived buffers that keep more, or
// release what their elements hold, have pools of their own.
//
// UVBufferClass adds the CRC of its texture coordinates, by which a material description finds an
// equal array again.
//
// Render thread only (the count is atomic, the contents are not guarded).

#include <cstdint>

#include "BaseLib/RefCount.h"
#include "BaseLib/Vector2.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

template <typename T>
class ShareBufferClass : public Y3DMPO, public RefCountClass {
    MEMORY_POOL_GLUE_WITH_NAME(ShareBufferClass, "ShareBufferClass")
public:
    // `label` names the use in debuggers only; it is not kept. A count below 0 is taken as 0.
    explicit ShareBufferClass(int32_t count, const char* label = nullptr)
        : array(count > 0 ? new T[static_cast<size_t>(count)]() : nullptr), count(count > 0 ? count : 0)
    {
        (void)label;
    }
    // A copy of the elements, with one reference of its own.
    ShareBufferClass(const ShareBufferClass& source)
        : Y3DMPO(), RefCountClass(), array(source.count > 0 ? new T[static_cast<size_t>(source.count)]() : nullptr),
          count(source.count)
    {
        for (int32_t i = 0; i < count; ++i)
            array[i] = source.array[i];
    }
    ShareBufferClass& operator=(const ShareBufferClass&) = delete;
    ~ShareBufferClass() override
    {
        static_assert(sizeof(ShareBufferClass) == sizeof(ShareBufferClass<char>), "every element type shares one pool");
        delete[] array;
    }

    T* Get_Array() { return array; }
    const T* Get_Array() const { return array; }
    int32_t Get_Count() const { return count; }
    // Every element set to its value-initialised state.
    void Clear()
    {
        for (int32_t i = 0; i < count; ++i)
            array[i] = T();
    }

protected:
    void Delete_This() override { delete this; }

    T* array;
    int32_t count;
};

class UVBufferClass : public ShareBufferClass<Vector2> {
    MEMORY_POOL_GLUE_WITH_NAME(UVBufferClass, "UVBufferClass")
public:
    static constexpr uint32_t CRC_NOT_COMPUTED = 0xFFFFFFFFu;

    explicit UVBufferClass(int32_t count, const char* label = nullptr) : ShareBufferClass<Vector2>(count, label) {}
    UVBufferClass(const UVBufferClass& source) : ShareBufferClass<Vector2>(source), crc(source.crc) {}

    // CRC-32 (from 0) of the coordinates as raw bytes, count x 8; call after changing them.
    void Update_CRC();
    // CRC_NOT_COMPUTED until Update_CRC.
    uint32_t Get_CRC() const { return crc; }

protected:
    void Delete_This() override { delete this; }

private:
    uint32_t crc = CRC_NOT_COMPUTED;
};

// Adds a reference to `source` (when not null), releases `target`'s old value, stores `source`.
template <typename T>
void Ref_Ptr_Set(T*& target, T* source)
{
    if (source != nullptr)
        source->Add_Ref();
    if (target != nullptr)
        target->Release_Ref();
    target = source;
}

// Releases `target` (when not null) and sets it to null.
template <typename T>
void Ref_Ptr_Release(T*& target)
{
    if (target != nullptr)
        target->Release_Ref();
    target = nullptr;
}
