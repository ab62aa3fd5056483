/*
 * Keeps Vulkan objects and upload memory alive until the GPU has finished with them. Destruction
 * requests and upload blocks collect in the current frame's record; once that frame's fence has
 * signalled, Wait_And_Reclaim_Frame runs the queued destructions, resets the descriptor pools and
 * makes the upload memory reusable. Fence waits share one bounded wait, and a caller that sees it
 * fail or time out sets deviceLost. The object's own lifetime hangs on liveObjects: after Abandon
 * it stays until the last hold is released.
 */
#include "Renderer/Gpu/Vulkan/VulkanDeviceResources.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/GpuWaitHook.h"

namespace vkdev {

DeviceResources::DeviceResources() : deviceGeneration(Next_Gpu_Device_Generation()) {}

DeviceResources::~DeviceResources() = default;

// Queues on the current frame because commands already recorded in it may still use the handle.
// Without a device the request is dropped.
void DeviceResources::Defer_Destroy(VkObjectType type, uint64_t handle, VmaAllocation allocation)
{
    if (device == VK_NULL_HANDLE)
        return;
    // A null handle that still has an allocation is queued, since its memory has to be freed.
    if (handle == 0 && allocation == nullptr)
        return;
    Current_Frame().deferred.push_back({type, handle, allocation});
}

// First fit over the current frame's blocks, else a new block. The memory belongs to the frame: it
// is valid until that frame is reclaimed, and the caller never frees it.
bool DeviceResources::Allocate_Upload(VkDeviceSize size, VkDeviceSize alignment, UploadAllocation* out)
{
    *out = {};
    // The least common multiple, not the larger value, satisfies both alignments: 12 gives 48,
    // while 0 counts as 1 and gives 16.
    const VkDeviceSize align = std::lcm<VkDeviceSize>(alignment == 0 ? 1 : alignment, 16);
    FrameRecord& frame = Current_Frame();
    for (UploadBlock& block : frame.uploadBlocks) {
        // Rounds up by division because align need not be a power of two: used 100 with align 48
        // gives 147 / 48 * 48 = 144.
        const VkDeviceSize offset = (block.used + align - 1) / align * align;
        // The offset is tested first because rounding can carry it past the block's end, where the
        // unsigned subtraction would wrap to a huge value.
        if (offset <= block.size && size <= block.size - offset) {
            *out = {block.buffer, block.allocation, offset, block.mapped + offset};
            block.used = offset + size;
            return true;
        }
    }
    if (allocator == nullptr)
        return false;

    VkBufferCreateInfo bufferInfo = {};
    bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    // A request above UPLOAD_BLOCK_SIZE gets a block of exactly its own size.
    bufferInfo.size = std::max(size, UPLOAD_BLOCK_SIZE);
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VmaAllocationCreateInfo allocationInfo = {};
    allocationInfo.flags = VMA_ALLOCATION_CREATE_MAPPED_BIT | VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT;
    allocationInfo.usage = VMA_MEMORY_USAGE_AUTO;
    // Coherent memory lets callers write through the mapped pointer without flushing.
    allocationInfo.requiredFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    VmaAllocation allocation = nullptr;
    VmaAllocationInfo made = {};
    if (vmaCreateBuffer(allocator, &bufferInfo, &allocationInfo, &buffer, &allocation, &made) != VK_SUCCESS) {
        return false;
    }
    auto* mapped = static_cast<uint8_t*>(made.pMappedData);
    if (mapped == nullptr) {
        vmaDestroyBuffer(allocator, buffer, allocation);
        return false;
    }
    // The request takes the start of the new block, so used begins at size, and offset 0 meets
    // every alignment.
    frame.uploadBlocks.push_back({buffer, allocation, mapped, bufferInfo.size, size});
    *out = {buffer, allocation, 0, mapped};
    return true;
}

bool DeviceResources::Create_Buffer_Memory(VkDeviceSize size, VkBufferUsageFlags usage, bool hostVisible,
                                           bool hostReadable, BufferMemory* out)
{
    *out = {};
    if (allocator == nullptr)
        return false;
    VkBufferCreateInfo bufferInfo = {};
    bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    // Vulkan does not allow a buffer of size 0.
    bufferInfo.size = size == 0 ? 16 : size;
    bufferInfo.usage = usage;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    VmaAllocationCreateInfo allocationInfo = {};
    allocationInfo.usage = hostVisible ? VMA_MEMORY_USAGE_AUTO : VMA_MEMORY_USAGE_AUTO_PREFER_DEVICE;
    if (hostVisible) {
        allocationInfo.requiredFlags = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
        if (hostReadable) {
            allocationInfo.flags = VMA_ALLOCATION_CREATE_MAPPED_BIT | VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT;
            // Cached memory makes CPU reads fast, but it is only preferred, so creation still
            // succeeds where no such type fits.
            allocationInfo.preferredFlags = VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        } else {
            allocationInfo.flags =
                VMA_ALLOCATION_CREATE_MAPPED_BIT | VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT;
        }
    }
    VkBuffer buffer = VK_NULL_HANDLE;
    VmaAllocation allocation = nullptr;
    VmaAllocationInfo made = {};
    if (vmaCreateBuffer(allocator, &bufferInfo, &allocationInfo, &buffer, &allocation, &made) != VK_SUCCESS) {
        return false;
    }
    // Only host-visible memory must be mapped; for other buffers the null pointer is passed on in
    // out.
    if (hostVisible && made.pMappedData == nullptr) {
        vmaDestroyBuffer(allocator, buffer, allocation);
        return false;
    }
    *out = {buffer, allocation, made.pMappedData};
    return true;
}

bool DeviceResources::Create_Shader_Module(const uint32_t* words, size_t wordCount, VkShaderModule* out)
{
    *out = VK_NULL_HANDLE;
    if (device == VK_NULL_HANDLE || words == nullptr || wordCount == 0)
        return false;
    VkShaderModuleCreateInfo createInfo = {};
    createInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // codeSize counts bytes, and a SPIR-V word has four.
    createInfo.codeSize = wordCount * 4;
    createInfo.pCode = words;
    if (vkCreateShaderModule(device, &createInfo, nullptr, out) != VK_SUCCESS) {
        *out = VK_NULL_HANDLE;
        return false;
    }
    return true;
}

// On failure nothing is reclaimed, as the GPU may still be using the frame's objects. The fence is
// not reset here.
bool DeviceResources::Wait_And_Reclaim_Frame(uint32_t frameIndex)
{
    FrameRecord& frame = frames[frameIndex % FRAME_COUNT];
    if (frame.fence != VK_NULL_HANDLE) {
        const VkResult waited = Wait_For_Fences_Bounded(1, &frame.fence);
        if (waited != VK_SUCCESS) {
            // VK_TIMEOUT included: a fence that never signals means the device no longer works.
            deviceLost = true;
            return false;
        }
    }
    // The maximum keeps completedSerial from going back when frames are waited for out of order:
    // after 7, a frame with serial 6 leaves it at 7.
    completedSerial = std::max(completedSerial, frame.serial);
    Reclaim_Frame(frame);
    return true;
}

// Only waits; the frames' deferred destructions and upload blocks stay as they are. Pass true
// while the current frame is being recorded: its commands are not submitted yet, so waiting for
// its fence could only run into the time-out.
bool DeviceResources::Wait_Until_Idle(bool currentFrameRecording)
{
    VkFence pending[FRAME_COUNT] = {};
    uint32_t count = 0;
    for (uint32_t i = 0; i < FRAME_COUNT; ++i) {
        if (frames[i].fence == VK_NULL_HANDLE || (currentFrameRecording && i == currentFrame))
            continue;
        pending[count++] = frames[i].fence;
    }
    if (count != 0 && Wait_For_Fences_Bounded(count, pending) != VK_SUCCESS) {
        deviceLost = true;
    }
    // vkDeviceWaitIdle has no time-out, so it is not reached once the device counts as lost.
    if (deviceLost)
        return false;
    // Every submission has finished; what the queue may still hold is presentation, which the fences do
    // not cover and which waits on the swap chain's semaphores.
    if (vkDeviceWaitIdle != nullptr && vkDeviceWaitIdle(device) == VK_ERROR_DEVICE_LOST)
        deviceLost = true;
    return !deviceLost;
}

// Waits in slices so that GpuWait::Slice_Passed runs after each one that times out. The limit is
// effectively rounded up to whole slices: a limit of 25 with slices of 10 would wait up to 30.
// VK_TIMEOUT is returned when all slices pass; any other result ends the wait at once.
VkResult DeviceResources::Wait_For_Fences_Bounded(uint32_t count, const VkFence* fences)
{
    const GpuWait::Scope waiting;
    VkResult waited = VK_TIMEOUT;
    for (uint64_t spent = 0; spent < fenceTimeoutNs; spent += FENCE_WAIT_SLICE_NS) {
        waited = vkWaitForFences(device, count, fences, VK_TRUE, FENCE_WAIT_SLICE_NS);
        if (waited != VK_TIMEOUT)
            break;
        GpuWait::Slice_Passed();
        // spent excludes the slice that has just passed, so it is added here and in the message.
        // The flag keeps later slices from repeating the report.
        if (!slowFrameReported && spent + FENCE_WAIT_SLICE_NS >= FENCE_SLOW_REPORT_NS) {
            std::fprintf(stderr,
                         "Vulkan: a submitted frame has run for %llu s and is still waited for (at most %llu s)\n",
                         static_cast<unsigned long long>((spent + FENCE_WAIT_SLICE_NS) / 1'000'000'000ull),
                         static_cast<unsigned long long>(fenceTimeoutNs / 1'000'000'000ull));
            slowFrameReported = true;
        }
    }
    return waited;
}

// Call only when the GPU has finished the frame, since handles are destroyed and descriptor sets
// become invalid here.
void DeviceResources::Reclaim_Frame(FrameRecord& frame)
{
    Run_Deferred_Destructions(frame.deferred);
    for (VkDescriptorPool pool : frame.descriptorPools)
        vkResetDescriptorPool(device, pool, 0);
    frame.descriptorPoolCursor = 0;
    frame.descriptorSetsInPool = 0;
    // One block is kept for reuse; the extra ones a heavy frame needed are given back.
    while (frame.uploadBlocks.size() > 1) {
        const UploadBlock& last = frame.uploadBlocks.back();
        vmaDestroyBuffer(allocator, last.buffer, last.allocation);
        frame.uploadBlocks.pop_back();
    }
    if (!frame.uploadBlocks.empty())
        frame.uploadBlocks.front().used = 0;
}

void DeviceResources::Run_Deferred_Destructions(std::vector<DeferredDestroy>& list)
{
    for (const DeferredDestroy& entry : list) {
        switch (entry.type) {
        case VK_OBJECT_TYPE_BUFFER: {
            VkBuffer buffer = reinterpret_cast<VkBuffer>(entry.handle);
            // With an allocation, VMA frees the object and its memory together; without one, only
            // the handle is destroyed.
            if (entry.allocation != nullptr) {
                vmaDestroyBuffer(allocator, buffer, entry.allocation);
            } else if (buffer != VK_NULL_HANDLE) {
                vkDestroyBuffer(device, buffer, nullptr);
            }
            break;
        }
        case VK_OBJECT_TYPE_IMAGE: {
            VkImage image = reinterpret_cast<VkImage>(entry.handle);
            if (entry.allocation != nullptr) {
                vmaDestroyImage(allocator, image, entry.allocation);
            } else if (image != VK_NULL_HANDLE) {
                vkDestroyImage(device, image, nullptr);
            }
            break;
        }
        case VK_OBJECT_TYPE_QUERY_POOL:
            vkDestroyQueryPool(device, reinterpret_cast<VkQueryPool>(entry.handle), nullptr);
            break;
        case VK_OBJECT_TYPE_IMAGE_VIEW:
            vkDestroyImageView(device, reinterpret_cast<VkImageView>(entry.handle), nullptr);
            break;
        case VK_OBJECT_TYPE_SHADER_MODULE:
            vkDestroyShaderModule(device, reinterpret_cast<VkShaderModule>(entry.handle), nullptr);
            break;
        case VK_OBJECT_TYPE_PIPELINE:
            vkDestroyPipeline(device, reinterpret_cast<VkPipeline>(entry.handle), nullptr);
            break;
        case VK_OBJECT_TYPE_SAMPLER:
            vkDestroySampler(device, reinterpret_cast<VkSampler>(entry.handle), nullptr);
            break;
        // Every type handed to Defer_Destroy needs a case above, as an entry that lands here is
        // dropped undestroyed.
        default: break;
        }
    }
    list.clear();
}

// Destroys nothing, so anything the frame records own must be released beforehand. The null device
// then makes Defer_Destroy a no-op and lets Release_Object_Hold delete an abandoned object.
void DeviceResources::Forget_Device()
{
    for (FrameRecord& frame : frames)
        frame = FrameRecord();
    device = VK_NULL_HANDLE;
    allocator = nullptr;
}

// Unlike Reclaim_Frame, this frees the first block too. It needs the allocator, so it must run
// before Forget_Device.
void DeviceResources::Free_Upload_Blocks(FrameRecord& frame)
{
    for (const UploadBlock& block : frame.uploadBlocks)
        vmaDestroyBuffer(allocator, block.buffer, block.allocation);
    frame.uploadBlocks.clear();
}

void DeviceResources::List_Native_Holder(NativeHolder* holder)
{
    const std::lock_guard<std::mutex> lock(nativeHoldersLock);
    nativeHolders.insert(holder);
}

void DeviceResources::Unlist_Native_Holder(NativeHolder* holder)
{
    const std::lock_guard<std::mutex> lock(nativeHoldersLock);
    nativeHolders.erase(holder);
}

void DeviceResources::Drop_Listed_Natives()
{
    // Drop_Native is called on a copy and outside the lock: a holder that unlists itself there
    // would otherwise lock the same mutex twice and change the set during iteration.
    std::vector<NativeHolder*> held;
    {
        const std::lock_guard<std::mutex> lock(nativeHoldersLock);
        held.assign(nativeHolders.begin(), nativeHolders.end());
    }
    for (NativeHolder* holder : held)
        holder->Drop_Native();
}

// May delete this object, so the caller must not touch it afterwards.
void DeviceResources::Release_Object_Hold()
{
    if (liveObjects > 0)
        --liveObjects;
    if (liveObjects == 0 && abandoned && device == VK_NULL_HANDLE)
        delete this;
}

// The caller gives up its pointer here. With objects still alive, deletion is left to the last
// Release_Object_Hold, which also requires the device to be null by then.
void DeviceResources::Abandon(DeviceResources* resources)
{
    if (resources == nullptr)
        return;
    resources->instance = VK_NULL_HANDLE;
    resources->abandoned = true;
    if (resources->liveObjects == 0)
        delete resources;
}

} // namespace vkdev
