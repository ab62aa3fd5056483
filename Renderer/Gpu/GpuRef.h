#pragma once
// GpuRef<T>: owns one reference of a GPU object (AddRef/Release), like a shared pointer whose count
// lives in the object.
//
//   GpuRef<GpuBuffer> buffer;
//   device->CreateBuffer(&desc, nullptr, buffer.Put());   // adopts the new object's one reference
//   GpuRef<GpuTexture2D> back = GpuRef<GpuTexture2D>::Adopt(output->Get_Back_Buffer());
//   GpuRef<GpuBuffer> copy = buffer;                        // AddRef; both release on destruction

#include <utility>

template <class T>
class GpuRef {
public:
    GpuRef() = default;
    GpuRef(std::nullptr_t) {}
    ~GpuRef() { Reset(); }

    // Takes over a reference the caller already owns (a creating operation's result).
    static GpuRef Adopt(T* object)
    {
        GpuRef ref;
        ref.object = object;
        return ref;
    }
    // Adds a reference of its own.
    static GpuRef Share(T* object)
    {
        if (object)
            object->AddRef();
        return Adopt(object);
    }

    GpuRef(const GpuRef& other) : object(other.object)
    {
        if (object)
            object->AddRef();
    }
    GpuRef(GpuRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    template <class U>
    GpuRef(const GpuRef<U>& other) : object(other.Get())
    {
        if (object)
            object->AddRef();
    }

    GpuRef& operator=(const GpuRef& other)
    {
        if (other.object)
            other.object->AddRef();
        Reset();
        object = other.object;
        return *this;
    }
    GpuRef& operator=(GpuRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            object = std::exchange(other.object, nullptr);
        }
        return *this;
    }

    // Releases the held reference (if any).
    void Reset()
    {
        if (T* old = std::exchange(object, nullptr))
            old->Release();
    }
    // Releases the held reference and returns the slot for a creating operation's out argument.
    T** Put()
    {
        Reset();
        return &object;
    }
    // Gives up ownership without releasing.
    T* Detach() { return std::exchange(object, nullptr); }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};
