#pragma once
// The common part of every GPU object of the Vulkan back end.
//
// vkdev::Object<Interface> implements the reference counting of one GPU interface: an atomic count
// that starts at 1, an object id from the device's counter (ids start at 1 and are never reused) and
// a hold on the device object that made it (taken at construction, given back as the very last step
// of destruction, which may free a device object the output has already abandoned).
//
// Resources (buffers and textures) also carry a vkdev::ResourceBase, which their Get_Native returns,
// so that a context operation given any GpuResource can tell what it is.

#include <atomic>
#include <cstdint>

#include "Platform/VulkanMemory/VulkanMemory.h"
#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/Vulkan/VulkanApi.h"
#include "Renderer/Gpu/Vulkan/VulkanDeviceResources.h"

namespace vkdev {

class Gpu;

uint32_t Device_Generation_Of(const Gpu& gpu);
// Takes a hold on the device for a new object; returns the object's id.
uint64_t Attach_Object(Gpu& gpu);
// Gives the hold back (may delete an abandoned device object).
void Detach_Object(Gpu& gpu);

template <class Interface>
class Object : public Interface {
public:
    uint32_t AddRef() override { return references.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override
    {
        const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    Gpu& Owner() const { return *owner; }
    uint64_t Object_Id() const { return objectId; }

protected:
    explicit Object(Gpu& gpu)
        : Interface(GpuBackEndTag::Vulkan, Device_Generation_Of(gpu)), objectId(Attach_Object(gpu)), owner(&gpu)
    {}
    ~Object() override { Detach_Object(*owner); }

private:
    const uint64_t objectId;
    Gpu* owner;
    std::atomic<uint32_t> references{1};
};

// One piece of buffer memory: every use adds offset to the caller's offset.
struct AllocationRecord {
    VkBuffer buffer = VK_NULL_HANDLE;
    VmaAllocation allocation = nullptr;
    VkDeviceSize offset = 0;
    uint8_t* pointer = nullptr; // mapped memory, null when not host-visible
};

enum ResourceKind : uint32_t { RESOURCE_BUFFER = 0, RESOURCE_TEXTURE = 1 };

struct ResourceBase {
    explicit ResourceBase(ResourceKind resourceKind) : kind(resourceKind) {}
    ResourceKind kind;
    uint64_t lastUseSerial = 0; // current serial when a recorded command last referred to it (0 = never)
    uint64_t uploadBatch = 0;   // upload batch of the last copy recorded into the upload command buffer
};

} // namespace vkdev
