#pragma once
// Intrusive reference count of the renderer's shared objects (render objects, textures, materials,
// buffers). A new object holds one reference; releasing the last one deletes the object through
// its virtual Delete_This. The count is atomic, so references may be added and released on the
// loader thread and the main thread alike.

#include <atomic>
#include <cstdint>

class RefCountClass {
public:
    RefCountClass() = default;
    // A copy is a new object: it starts with its own single reference.
    RefCountClass(const RefCountClass&) {}
    RefCountClass& operator=(const RefCountClass&) { return *this; }

    // Deletes the object; called when the last reference is released. Objects that come from a
    // pool override it to return themselves there.
    virtual void Delete_This() { delete this; }

    void Add_Ref() const { NumRefs.fetch_add(1, std::memory_order_relaxed); }

    // Drops one reference; at 0 the object is deleted and must not be touched again.
    void Release_Ref() const
    {
        if (NumRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            const_cast<RefCountClass*>(this)->Delete_This();
    }

    int32_t Num_Refs() const { return NumRefs.load(std::memory_order_relaxed); }

protected:
    virtual ~RefCountClass() = default;

private:
    mutable std::atomic<int32_t> NumRefs{1};
};
