#pragma once
// Buffers of the Vulkan back end (GpuDevice::CreateBuffer).
//
// Memory by usage: default and immutable buffers live in device memory and get their first contents
// through the frame's upload memory (zero-filled on the GPU without data); dynamic and staging buffers
// are host-visible, coherent and mapped for their whole life.
//
// Dynamic buffers keep versions so that a write-discard map never waits: a version the GPU may still
// read is retired with the serial of its last use and replaced by a free one (or a new one); retired
// versions become free once their serial has completed. All versions live until the buffer goes.

#include <cstdint>
#include <vector>

#include "Renderer/Gpu/GpuTypes.h"
#include "Renderer/Gpu/Vulkan/VulkanObject.h"

namespace vkdev {

class Buffer final : public Object<GpuBuffer>, public ResourceBase, public NativeHolder {
public:
    // Builds the buffer's memory and first contents (initialData may be null); null when memory cannot
    // be had (the half-built buffer is released).
    static Buffer* Create(Gpu& gpu, const GPU_BUFFER_DESC& desc, const void* initialData);

    void* Get_Native() override { return static_cast<ResourceBase*>(this); }
    void GetDesc(void* out) override;

    const GPU_BUFFER_DESC& Desc() const { return desc; }
    const AllocationRecord& Current() const { return current; }
    uint32_t Byte_Width() const { return desc.ByteWidth; }

    // Marks the buffer as used by the commands being recorded (last-use serial, used-since-discard).
    void Mark_Used(uint64_t serial)
    {
        lastUseSerial = serial;
        usedSinceDiscard = true;
    }

    // Write-discard of a dynamic buffer: a current version the GPU may still read is retired and replaced
    // by a free or new version; without memory for one, by the oldest retired version once the GPU has
    // finished with it (waiting at most the fence time-out). False when none can be had: the current
    // version stays and must not be written.
    bool Discard();

    void Drop_Native() override;

private:
    Buffer(Gpu& gpu, const GPU_BUFFER_DESC& bufferDesc);
    ~Buffer() override;
    bool Build(const void* initialData);
    bool New_Host_Version(AllocationRecord* out);
    void Free_Completed_Versions();

    struct RetiredVersion {
        uint64_t serial;
        AllocationRecord record;
    };

    GPU_BUFFER_DESC desc;
    AllocationRecord current;
    bool usedSinceDiscard = false;
    std::vector<AllocationRecord> freeVersions;
    std::vector<RetiredVersion> retiredVersions;
};

// Vulkan usage of a buffer with the given bind flags (always transfer source and destination).
VkBufferUsageFlags Buffer_Usage(uint32_t bindFlags);

} // namespace vkdev
