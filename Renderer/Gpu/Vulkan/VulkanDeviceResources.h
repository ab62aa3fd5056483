#pragma once
// Frame records and object lifetime of the Vulkan device object.
//
// Nothing the GPU may still read is freed or overwritten: a Vulkan object whose GPU object goes away
// is destroyed only when the frame that last used it has finished (its frame record comes round
// again, after its fence), and upload data lives in per-frame staging blocks that are reused only
// after that frame's fence. Two frame records are used in turn.
//
// vkdev::DeviceResources is the part of the device object that owns the Vulkan device handles, the
// memory allocator and the frame records; the device object (GpuDevice + GpuContext) derives from it.
// Render thread only, except the atomic counts of the GPU objects themselves.

#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "Platform/VulkanMemory/VulkanMemory.h"
#include "Renderer/Gpu/Vulkan/VulkanApi.h"

namespace vkdev {

// Waits never block for good: a frame fence that has not signalled after FENCE_TIMEOUT_NS is taken as
// a lost device; an image acquisition that times out skips that frame's present. A fence is waited for
// in slices of FENCE_WAIT_SLICE_NS: a CPU driver compiles a pipeline's shader variants on its queue
// thread when a frame first draws with them, so a frame on a driver without a warm shader cache can
// run for many seconds and still finish. After each slice the waiting thread says it is alive (the
// GPU wait hook); a wait past FENCE_SLOW_REPORT_NS is reported once.
inline constexpr uint64_t FENCE_WAIT_SLICE_NS = 1'000'000'000ull;
inline constexpr uint64_t FENCE_SLOW_REPORT_NS = 5'000'000'000ull;
inline constexpr uint64_t FENCE_TIMEOUT_NS = 120'000'000'000ull;
inline constexpr uint64_t ACQUIRE_TIMEOUT_NS = 1'000'000'000ull;

struct DeferredDestroy {
    VkObjectType type;
    uint64_t handle;
    VmaAllocation allocation;
};

struct UploadBlock {
    VkBuffer buffer;
    VmaAllocation allocation;
    uint8_t* mapped;
    VkDeviceSize size;
    VkDeviceSize used;
};

// Result of Allocate_Upload: where the caller writes its bytes and copies them from.
struct UploadAllocation {
    VkBuffer buffer;
    VmaAllocation allocation;
    VkDeviceSize offset;
    void* pointer;
};

// Result of Create_Buffer_Memory.
struct BufferMemory {
    VkBuffer buffer;
    VmaAllocation allocation;
    void* pointer; // null for device memory
};

struct FrameRecord {
    VkCommandPool commandPool = VK_NULL_HANDLE;
    VkCommandBuffer mainCommands = VK_NULL_HANDLE;
    VkCommandBuffer uploadCommands = VK_NULL_HANDLE;
    bool uploadUsed = false;
    VkFence fence = VK_NULL_HANDLE; // created signalled; signalled by the frame's submission
    VkSemaphore imageAvailable = VK_NULL_HANDLE;
    uint64_t serial = 0; // serial of the frame's last submission
    std::vector<VkDescriptorPool> descriptorPools;
    uint32_t descriptorPoolCursor = 0;
    uint32_t descriptorSetsInPool = 0; // sets taken from the pool at the cursor
    std::vector<UploadBlock> uploadBlocks;
    std::vector<DeferredDestroy> deferred;
};

// A GPU object that owns Vulkan handles or memory. It is listed with its device while it lives, so a
// teardown that finds it still held destroys its handles before the device goes; the object then
// holds none and answers as one without a device.
class NativeHolder {
public:
    // Queues the object's Vulkan handles and memory for destruction and forgets them.
    virtual void Drop_Native() = 0;

protected:
    NativeHolder() = default;
    ~NativeHolder() = default;
};

class DeviceResources {
public:
    static constexpr uint32_t FRAME_COUNT = 2;
    static constexpr VkDeviceSize UPLOAD_BLOCK_SIZE = 0x800000; // 8 MiB

    DeviceResources();
    virtual ~DeviceResources();
    DeviceResources(const DeviceResources&) = delete;
    DeviceResources& operator=(const DeviceResources&) = delete;

    // Queues a Vulkan object (and/or its allocation) for destruction when the current frame record
    // comes round again. Nothing without a device, or when handle and allocation are both null.
    void Defer_Destroy(VkObjectType type, uint64_t handle, VmaAllocation allocation);

    // Staging memory of the current frame at an offset that is a multiple of both 16 and alignment (the
    // texel or block size of a copy, 12 for three 32-bit channels; 0 counts as 1). False with a zeroed
    // result without an allocator or when a new block cannot be made.
    bool Allocate_Upload(VkDeviceSize size, VkDeviceSize alignment, UploadAllocation* out);

    // A buffer with its own memory. Size 0 counts as 16. Host-visible memory is mapped (coherent;
    // cached as well when hostReadable); otherwise device memory is preferred. False with a zeroed
    // result on failure or without an allocator.
    bool Create_Buffer_Memory(VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible, bool hostReadable,
                              BufferMemory* out);

    // vkCreateShaderModule over wordCount SPIR-V words.
    bool Create_Shader_Module(const uint32_t* words, size_t wordCount, VkShaderModule* out);

    // Waits (at most FENCE_TIMEOUT_NS) for the frame record's fence, raises the completed serial to the
    // frame's serial and reclaims the frame. A device loss or a timeout sets the device-lost flag and
    // returns false; the frame is then not reclaimed.
    bool Wait_And_Reclaim_Frame(uint32_t frameIndex);

    // The device idle without an unbounded wait on the GPU: waits (at most FENCE_TIMEOUT_NS) for the
    // fences of the frame records (every queue submission signals one, and a fence covers all earlier
    // submissions), then for the queue's presentation work (vkDeviceWaitIdle, which then has no
    // rendering left to wait for). The current frame's fence is left out while its commands are still
    // being recorded (it was reset and is not submitted). False, with the device-lost flag set, after a
    // timeout or a device loss: the GPU may then still use what was submitted, so nothing of it may be
    // freed.
    bool Wait_Until_Idle(bool currentFrameRecording);

    // vkWaitForFences on all of `fences`, in slices of FENCE_WAIT_SLICE_NS until the fence bound
    // (FENCE_TIMEOUT_NS unless a test set another) has passed: VK_SUCCESS, VK_TIMEOUT after the whole
    // bound, or the driver's error.
    VkResult Wait_For_Fences_Bounded(uint32_t count, const VkFence* fences);

    // After the frame's fence: runs its deferred destructions, resets its descriptor pools and frees its
    // upload blocks down to one, whose used amount becomes 0.
    void Reclaim_Frame(FrameRecord& frame);

    // For a device the GPU may still be using (lost, or not idle in time): forgets every frame's
    // Vulkan objects, deferred destructions and upload blocks without destroying or freeing them, and
    // forgets the device and the allocator. Objects released later destroy nothing.
    void Forget_Device();

    // Teardown of an idle device: every listed object that is still held hands its handles to the
    // deferred destructions.
    void Drop_Listed_Natives();

    // Runs and empties a list of deferred destructions.
    void Run_Deferred_Destructions(std::vector<DeferredDestroy>& list);
    // Frees every upload block of a frame (teardown).
    void Free_Upload_Blocks(FrameRecord& frame);

    // Every GPU object made by this device holds the device: construction adds one, destruction
    // releases it. When the last hold goes after the output abandoned the torn-down device object, the
    // device object deletes itself.
    void Add_Object_Hold() { ++liveObjects; }
    void Release_Object_Hold();

    // The list of objects with Vulkan handles: each adds itself when made and removes itself before it
    // is destroyed (any thread).
    void List_Native_Holder(NativeHolder* holder);
    void Unlist_Native_Holder(NativeHolder* holder);

    // Called by the output when it forgets a torn-down device object (no Vulkan device left): marks it
    // as having no instance and deletes it now when no GPU object holds it, else at the last release.
    static void Abandon(DeviceResources* resources);
    uint32_t Get_Live_Object_Count() const { return liveObjects; }

    uint32_t Get_Device_Generation() const { return deviceGeneration; }
    // Ids of every GPU object of the device, shaders included: start at 1, never reused.
    uint64_t Next_Object_Id() { return ++objectIds; }
    // Forgets every pipeline built with the object of that id (the device object has pipelines).
    virtual void Forget_Pipelines(uint64_t objectId) { (void)objectId; }
    bool Is_Device_Lost() const { return deviceLost; }
    // A shorter bound for the fence waits, so a test of a fence that never signals need not wait the
    // whole FENCE_TIMEOUT_NS; rounded up to whole slices.
    void Set_Fence_Timeout_For_Test(uint64_t nanoseconds) { fenceTimeoutNs = nanoseconds; }
    FrameRecord& Current_Frame() { return frames[currentFrame]; }
    uint32_t Current_Frame_Index() const { return currentFrame; }
    uint64_t Get_Completed_Serial() const { return completedSerial; }
    VmaAllocator Get_Allocator() const { return allocator; }
    VkPhysicalDevice Get_Physical_Device() const { return physicalDevice; }
    // Whether the device was made with VK_EXT_memory_budget.
    bool Uses_Memory_Budget() const { return memoryBudget; }

protected:
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VmaAllocator allocator = nullptr;
    FrameRecord frames[FRAME_COUNT];
    uint32_t currentFrame = 0;
    uint64_t nextSerial = 1;
    uint64_t completedSerial = 0;
    bool deviceLost = false;
    bool slowFrameReported = false;
    bool memoryBudget = false;
    uint64_t fenceTimeoutNs = FENCE_TIMEOUT_NS;

private:
    std::mutex nativeHoldersLock;
    std::unordered_set<NativeHolder*> nativeHolders;
    uint32_t liveObjects = 0;
    uint64_t objectIds = 0;
    bool abandoned = false;
    const uint32_t deviceGeneration;
};

} // namespace vkdev
