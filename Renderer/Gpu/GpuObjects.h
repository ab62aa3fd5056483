#pragma once
// The reference-counted GPU objects that the GPU interfaces create, and the include resolver that
// shader compilation calls back.
//
// Principles (they hold for every GPU object and interface):
// - Objects are created with a count of 1; that reference belongs to the caller of the creating
//   operation. Release at 0 releases what the object wraps, exactly once, and deletes the object.
// - Every object carries the back end that made it and the generation of the device that made it.
//   A back end takes an object handed back to it only when both match its own (Is_Own_Gpu_Object),
//   so an object never crosses from one back end to another and an object of a destroyed device is
//   never bound to its successor.
// - All objects are used from the one thread that created the device; nothing here locks.

#include <atomic>
#include <cstdint>

#include "Platform/D3D11Shim/WinTypes.h"

// Which back end made an object. NoBackEnd marks objects that wrap nothing (in-memory blobs).
enum class GpuBackEndTag : uint8_t { NoBackEnd = 0, D3D11 = 1, Vulkan = 2 };

// A process-wide counter of device creations; each device takes the next value at creation and stamps
// it on everything it makes. 0 is never handed out. Thread-safe.
inline uint32_t Next_Gpu_Device_Generation()
{
    static std::atomic<uint32_t> counter{0};
    uint32_t value = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    if (value == 0)
        value = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return value;
}

class GpuObject {
public:
    GpuObject(const GpuObject&) = delete;
    GpuObject& operator=(const GpuObject&) = delete;

    virtual uint32_t AddRef() = 0;  // returns the new count
    virtual uint32_t Release() = 0; // returns the new count; deletes the object at 0
    virtual void* Get_Native() = 0; // the back end's own object, or null for an object that wraps nothing
    virtual ~GpuObject() = default;

    GpuBackEndTag Get_Back_End_Tag() const { return backEndTag; }
    uint32_t Get_Device_Generation() const { return deviceGeneration; }

protected:
    GpuObject(GpuBackEndTag tag, uint32_t generation) : backEndTag(tag), deviceGeneration(generation) {}

private:
    const GpuBackEndTag backEndTag;
    const uint32_t deviceGeneration;
};

// True when a back end with the given tag and device generation may use the object. A null object is
// accepted (a null argument unbinds).
inline bool Is_Own_Gpu_Object(const GpuObject* object, GpuBackEndTag tag, uint32_t generation)
{
    return object == nullptr || (object->Get_Back_End_Tag() == tag && object->Get_Device_Generation() == generation);
}

class GpuResource : public GpuObject {
public:
    // Copies the creation record into desc: a GPU_BUFFER_DESC for a buffer, a GPU_TEXTURE2D_DESC for a
    // 2D texture.
    virtual void GetDesc(void* desc) = 0;

protected:
    using GpuObject::GpuObject;
};

class GpuBuffer : public GpuResource {
protected:
    using GpuResource::GpuResource;
};
class GpuTexture2D : public GpuResource {
protected:
    using GpuResource::GpuResource;
};

class GpuView : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuShaderResourceView : public GpuView {
protected:
    using GpuView::GpuView;
};
class GpuRenderTargetView : public GpuView {
protected:
    using GpuView::GpuView;
};
class GpuDepthStencilView : public GpuView {
protected:
    using GpuView::GpuView;
};

class GpuVertexShader : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuPixelShader : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuHullShader : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuDomainShader : public GpuObject {
protected:
    using GpuObject::GpuObject;
};

class GpuInputLayout : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuBlendState : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuDepthStencilState : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuRasterizerState : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuSamplerState : public GpuObject {
protected:
    using GpuObject::GpuObject;
};
class GpuQuery : public GpuObject {
protected:
    using GpuObject::GpuObject;
};

// A block of bytes: compiled shader code, preprocessed text or compiler messages.
class GpuBlob : public GpuObject {
public:
    virtual void* GetBufferPointer() = 0; // first byte
    virtual uint64_t GetBufferSize() = 0; // length in bytes

protected:
    using GpuObject::GpuObject;
};

// Include resolver handed to shader compilation. Open receives only a file name; the include kind and
// the including file are not passed. Close is called once for every successful Open with its data.
class GpuShaderInclude {
public:
    virtual HRESULT Open(const char* fileName, const void** data, uint32_t* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;
    virtual ~GpuShaderInclude() = default;
};
