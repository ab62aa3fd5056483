/*
 * Hands out Vulkan device memory with one memory object per buffer or image, and keeps per-heap
 * totals of what is held. vmaCreateAllocator fetches the entry points and the memory type table,
 * and every later call works through them. Creating a buffer or image runs the shared
 * Create_Resource, which makes the handle, lets Allocate pick a memory type and binds the two;
 * destruction undoes this through Free. Allocate and Free are the two places that move the atomic
 * heap counters, which vmaGetHeapBudgets reads back, so each successful creation needs one
 * matching destroy call for the totals to stay right.
 */
#include "Platform/VulkanMemory/VulkanMemory.h"

#include <atomic>
#include <bit>
#include <memory>

// Record behind an allocation handle. It keeps what Free needs to undo Allocate: the memory
// object, whether it is mapped, and the heap and size that were added to the counters.
struct VmaAllocation_T {
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t memoryType = 0;
    uint32_t heap = 0;
    // Size from the memory requirements, which can be larger than the size the buffer or image was
    // created with. Free subtracts this same value.
    VkDeviceSize size = 0;
    // Null when the memory is not mapped; Free uses that to decide whether to unmap.
    void* mapped = nullptr;
};

// State behind the allocator handle. Everything except the atomics is written once in
// vmaCreateAllocator and only read afterwards, so calls can share it without a lock.
struct VmaAllocator_T {
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    // Stays true only if getMemoryProperties2 was also found, so vmaGetHeapBudgets can call that
    // pointer without testing it.
    bool useMemoryBudget = false;
    VkPhysicalDeviceMemoryProperties memoryProperties = {};

    // The one entry point here that may be null; vmaCreateAllocator fails if one of the others is
    // missing.
    PFN_vkGetPhysicalDeviceMemoryProperties2 getMemoryProperties2 = nullptr;
    PFN_vkAllocateMemory allocateMemory = nullptr;
    PFN_vkFreeMemory freeMemory = nullptr;
    PFN_vkMapMemory mapMemory = nullptr;
    PFN_vkUnmapMemory unmapMemory = nullptr;
    PFN_vkCreateBuffer createBuffer = nullptr;
    PFN_vkDestroyBuffer destroyBuffer = nullptr;
    PFN_vkGetBufferMemoryRequirements bufferRequirements = nullptr;
    PFN_vkBindBufferMemory bindBufferMemory = nullptr;
    PFN_vkCreateImage createImage = nullptr;
    PFN_vkDestroyImage destroyImage = nullptr;
    PFN_vkGetImageMemoryRequirements imageRequirements = nullptr;
    PFN_vkBindImageMemory bindImageMemory = nullptr;

    // Indexed by heap, not by memory type: several types can share a heap, and their allocations
    // then add up in one slot.
    std::atomic<uint32_t> heapAllocations[VK_MAX_MEMORY_HEAPS] = {};
    std::atomic<VkDeviceSize> heapBytes[VK_MAX_MEMORY_HEAPS] = {};

    // Test switch read at the start of Allocate, and the number of requests turned down since the
    // count was last collected.
    std::atomic<bool> refuseForTest = false;
    std::atomic<uint32_t> refusedForTest = 0;
};

namespace {

// Used for calls on the physical device, which need an instance-level lookup. The result is null
// when the loader does not know the name.
template <class Function>
Function Instance_Proc(const VmaVulkanFunctions& functions, VkInstance instance, const char* name)
{
    return reinterpret_cast<Function>(functions.vkGetInstanceProcAddr(instance, name));
}

// Used for calls on the device and its objects; looking them up through the device gives pointers
// valid for that device only.
template <class Function>
Function Device_Proc(const VmaVulkanFunctions& functions, VkDevice device, const char* name)
{
    return reinterpret_cast<Function>(functions.vkGetDeviceProcAddr(device, name));
}

// Lower is better. Types that lack a required flag are never chosen (UINT32_MAX).
uint32_t Memory_Type_Cost(VkMemoryPropertyFlags properties, VkMemoryPropertyFlags required,
                          VkMemoryPropertyFlags preferred, VkMemoryPropertyFlags unwanted)
{
    // Every required bit must be present; having just some of them is not enough.
    if ((properties & required) != required)
        return UINT32_MAX;
    // One point for each preferred flag that is missing and each unwanted flag that is present.
    // With device-local preferred and host-visible unwanted, a device-local type costs 0, one that
    // is both costs 1, and one that is only host-visible costs 2.
    return static_cast<uint32_t>(std::popcount(preferred & ~properties) + std::popcount(unwanted & properties));
}

// The flags an allocation needs, prefers and avoids, from its usage and host-access flags.
void Memory_Wishes(const VmaAllocationCreateInfo& info, VkMemoryPropertyFlags* required,
                   VkMemoryPropertyFlags* preferred, VkMemoryPropertyFlags* unwanted)
{
    *required = info.requiredFlags;
    *preferred = info.preferredFlags;
    *unwanted = 0;
    // Either host access flag means the CPU will touch the memory; they differ below only in the
    // wish for cached memory.
    const bool hostAccess = (info.flags & (VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT |
                                           VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT)) != 0;
    const bool automatic = info.usage == VMA_MEMORY_USAGE_AUTO || info.usage == VMA_MEMORY_USAGE_AUTO_PREFER_DEVICE ||
                           info.usage == VMA_MEMORY_USAGE_AUTO_PREFER_HOST;
    // With any other usage value only the caller's own required and preferred flags count, and
    // nothing is unwanted.
    if (!automatic)
        return;
    // Host-visible is required rather than preferred, since memory without it cannot be mapped.
    if (hostAccess) {
        *required |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
        // Random access includes reading back, which is slow from uncached memory. It is only a
        // preference, so an uncached type can still be chosen.
        if (info.flags & VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT)
            *preferred |= VK_MEMORY_PROPERTY_HOST_CACHED_BIT;
        if (info.usage == VMA_MEMORY_USAGE_AUTO_PREFER_DEVICE)
            *preferred |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
    } else {
        // Without CPU access, host-visible memory is merely avoided: it costs a point but stays
        // usable when no better type has room.
        if (info.usage != VMA_MEMORY_USAGE_AUTO_PREFER_HOST)
            *preferred |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
        *unwanted |= VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
    }
    // Applies with and without host access. With plain host access, a host-visible type outside
    // device-local memory costs 0 and one inside it costs 1.
    if (info.usage == VMA_MEMORY_USAGE_AUTO_PREFER_HOST)
        *unwanted |= VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
}

// Allocates (and maps when asked) memory for the requirements; tries the memory types from the best to
// the worst match while the device reports it is out of memory.
VkResult Allocate(VmaAllocator allocator, const VkMemoryRequirements& requirements, const VmaAllocationCreateInfo& info,
                  VmaAllocation* out)
{
    // Checked before anything is asked of the device. Create_Resource has already made the buffer
    // or image by now and destroys it again on this error, just as for a real shortage.
    if (allocator->refuseForTest.load()) {
        allocator->refusedForTest.fetch_add(1);
        return VK_ERROR_OUT_OF_DEVICE_MEMORY;
    }
    VkMemoryPropertyFlags required, preferred, unwanted;
    Memory_Wishes(info, &required, &preferred, &unwanted);
    // A type must be allowed by both the resource and the caller. A caller mask of 0 means no
    // restriction, so it becomes all ones. Requirements 0b1011 with caller mask 0b0110 leave
    // 0b0010, which is type 1 alone.
    uint32_t candidates = requirements.memoryTypeBits & (info.memoryTypeBits != 0 ? info.memoryTypeBits : ~0u);
    const VkPhysicalDeviceMemoryProperties& memory = allocator->memoryProperties;

    // This is the answer when no type is both allowed and has the required flags, so no allocation
    // was even tried.
    VkResult result = VK_ERROR_FEATURE_NOT_PRESENT;
    // Each round tries the cheapest remaining type and removes it from the mask, so the loop ends
    // after at most one try per type.
    while (candidates != 0) {
        uint32_t best = UINT32_MAX, bestCost = UINT32_MAX;
        for (uint32_t type = 0; type < memory.memoryTypeCount; ++type) {
            if ((candidates & (1u << type)) == 0)
                continue;
            uint32_t cost = Memory_Type_Cost(memory.memoryTypes[type].propertyFlags, required, preferred, unwanted);
            // The strict comparison keeps the lowest index among equal costs, and it also rejects
            // types costing UINT32_MAX, because bestCost starts there.
            if (cost < bestCost) {
                best = type;
                bestCost = cost;
            }
        }
        // The remaining types all lack a required flag. The result of the last attempt is kept, so
        // an earlier out-of-memory error is what the caller sees.
        if (best == UINT32_MAX)
            break;
        // Cleared before the attempt, so that the continue after a failed allocation moves on to
        // the next best type instead of repeating this one.
        candidates &= ~(1u << best);

        VkMemoryAllocateInfo allocateInfo = {};
        allocateInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocateInfo.allocationSize = requirements.size;
        allocateInfo.memoryTypeIndex = best;
        VkDeviceMemory memoryObject = VK_NULL_HANDLE;
        result = allocator->allocateMemory(allocator->device, &allocateInfo, nullptr, &memoryObject);
        // Only a shortage of memory is worth trying another type for; other errors end the search
        // at once.
        if (result == VK_ERROR_OUT_OF_DEVICE_MEMORY || result == VK_ERROR_OUT_OF_HOST_MEMORY)
            continue;
        if (result != VK_SUCCESS)
            return result;

        auto allocation = std::make_unique<VmaAllocation_T>();
        allocation->memory = memoryObject;
        allocation->memoryType = best;
        allocation->heap = memory.memoryTypes[best].heapIndex;
        allocation->size = requirements.size;
        // The mapping request is ignored for a type that is not host-visible, because mapping such
        // memory is invalid. The allocation then succeeds with a null mapped pointer, which
        // callers have to check.
        if (info.flags & VMA_ALLOCATION_CREATE_MAPPED_BIT &&
            (memory.memoryTypes[best].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT)) {
            result = allocator->mapMemory(allocator->device, memoryObject, 0, VK_WHOLE_SIZE, 0, &allocation->mapped);
            if (result != VK_SUCCESS) {
                // The memory has not been counted yet, so giving it back here leaves the heap
                // totals untouched.
                allocator->freeMemory(allocator->device, memoryObject, nullptr);
                return result;
            }
        }
        // Counted only once nothing can fail any more; Free takes off the same amounts from the
        // same heap.
        allocator->heapAllocations[allocation->heap].fetch_add(1);
        allocator->heapBytes[allocation->heap].fetch_add(allocation->size);
        *out = allocation.release();
        return VK_SUCCESS;
    }
    return result;
}

// Releases one allocation and its record. Null does nothing, which lets the destroy calls pass on
// a null allocation; otherwise the allocator must be the one that made it, as its device and
// counters are used. The handle is dangling afterwards.
void Free(VmaAllocator allocator, VmaAllocation allocation)
{
    if (allocation == nullptr)
        return;
    std::unique_ptr<VmaAllocation_T> owned(allocation);
    if (owned->mapped != nullptr)
        allocator->unmapMemory(allocator->device, owned->memory);
    allocator->freeMemory(allocator->device, owned->memory, nullptr);
    allocator->heapAllocations[owned->heap].fetch_sub(1);
    allocator->heapBytes[owned->heap].fetch_sub(owned->size);
}

// Copies the record into the caller's optional info structure. With a null allocation it just
// clears the structure, which Create_Resource uses to reset the output before doing any work.
void Fill_Info(VmaAllocation allocation, VmaAllocationInfo* info)
{
    if (info == nullptr)
        return;
    *info = {};
    if (allocation == nullptr)
        return;
    info->memoryType = allocation->memoryType;
    info->deviceMemory = allocation->memory;
    info->offset = 0;
    info->size = allocation->size;
    info->pMappedData = allocation->mapped;
}

} // namespace

// Builds the allocator in a local owner and hands it over only at the end, so each failure return
// frees the partial object and leaves the output null. The device stays owned by the caller and
// must outlive the use of the allocator.
VkResult vmaCreateAllocator(const VmaAllocatorCreateInfo* createInfo, VmaAllocator* allocator)
{
    if (allocator == nullptr)
        return VK_ERROR_INITIALIZATION_FAILED;
    *allocator = nullptr;
    if (createInfo == nullptr || createInfo->pVulkanFunctions == nullptr ||
        createInfo->pVulkanFunctions->vkGetInstanceProcAddr == nullptr ||
        createInfo->pVulkanFunctions->vkGetDeviceProcAddr == nullptr || createInfo->device == VK_NULL_HANDLE) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    const VmaVulkanFunctions& functions = *createInfo->pVulkanFunctions;
    auto made = std::make_unique<VmaAllocator_T>();
    made->physicalDevice = createInfo->physicalDevice;
    made->device = createInfo->device;
    made->useMemoryBudget = (createInfo->flags & VMA_ALLOCATOR_CREATE_EXT_MEMORY_BUDGET_BIT) != 0;

    // Needed just once, for the table read below, so it is not stored in the allocator.
    auto getMemoryProperties = Instance_Proc<PFN_vkGetPhysicalDeviceMemoryProperties>(
        functions, createInfo->instance, "vkGetPhysicalDeviceMemoryProperties");
    made->getMemoryProperties2 = Instance_Proc<PFN_vkGetPhysicalDeviceMemoryProperties2>(
        functions, createInfo->instance, "vkGetPhysicalDeviceMemoryProperties2");
    VkDevice device = createInfo->device;
    made->allocateMemory = Device_Proc<PFN_vkAllocateMemory>(functions, device, "vkAllocateMemory");
    made->freeMemory = Device_Proc<PFN_vkFreeMemory>(functions, device, "vkFreeMemory");
    made->mapMemory = Device_Proc<PFN_vkMapMemory>(functions, device, "vkMapMemory");
    made->unmapMemory = Device_Proc<PFN_vkUnmapMemory>(functions, device, "vkUnmapMemory");
    made->createBuffer = Device_Proc<PFN_vkCreateBuffer>(functions, device, "vkCreateBuffer");
    made->destroyBuffer = Device_Proc<PFN_vkDestroyBuffer>(functions, device, "vkDestroyBuffer");
    made->bufferRequirements =
        Device_Proc<PFN_vkGetBufferMemoryRequirements>(functions, device, "vkGetBufferMemoryRequirements");
    made->bindBufferMemory = Device_Proc<PFN_vkBindBufferMemory>(functions, device, "vkBindBufferMemory");
    made->createImage = Device_Proc<PFN_vkCreateImage>(functions, device, "vkCreateImage");
    made->destroyImage = Device_Proc<PFN_vkDestroyImage>(functions, device, "vkDestroyImage");
    made->imageRequirements =
        Device_Proc<PFN_vkGetImageMemoryRequirements>(functions, device, "vkGetImageMemoryRequirements");
    made->bindImageMemory = Device_Proc<PFN_vkBindImageMemory>(functions, device, "vkBindImageMemory");

    if (getMemoryProperties == nullptr || made->allocateMemory == nullptr || made->freeMemory == nullptr ||
        made->mapMemory == nullptr || made->unmapMemory == nullptr || made->createBuffer == nullptr ||
        made->destroyBuffer == nullptr || made->bufferRequirements == nullptr || made->bindBufferMemory == nullptr ||
        made->createImage == nullptr || made->destroyImage == nullptr || made->imageRequirements == nullptr ||
        made->bindImageMemory == nullptr) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    // A missing budget query is not an error: budgets then fall back to the allocator's own
    // totals.
    if (made->getMemoryProperties2 == nullptr)
        made->useMemoryBudget = false;
    // Read once and kept, since memory types and heaps do not change for a physical device.
    // Allocate and vmaGetHeapBudgets both use this copy.
    getMemoryProperties(made->physicalDevice, &made->memoryProperties);
    *allocator = made.release();
    return VK_SUCCESS;
}

// Deletes only the bookkeeping object and makes no Vulkan call. Buffers, images and allocations
// must be destroyed first, because their destroy calls need the allocator.
void vmaDestroyAllocator(VmaAllocator allocator)
{
    std::unique_ptr<VmaAllocator_T> owned(allocator);
}

namespace {

// Creates a buffer or an image, gives it memory of its own and binds it; on failure leaves nothing.
template <class Handle, class CreateInfo, class Create, class Requirements, class Bind, class Destroy>
VkResult Create_Resource(VmaAllocator allocator, const CreateInfo* createInfo,
                         const VmaAllocationCreateInfo* allocationCreateInfo, Handle* handle, VmaAllocation* allocation,
                         VmaAllocationInfo* allocationInfo, Create VmaAllocator_T::*createEntry,
                         Requirements VmaAllocator_T::*requirementsEntry, Bind VmaAllocator_T::*bindEntry,
                         Destroy VmaAllocator_T::*destroyEntry)
{
    // The outputs are reset before the arguments are checked, so they are also null after a call
    // refused for a bad argument.
    if (handle)
        *handle = VK_NULL_HANDLE;
    if (allocation)
        *allocation = nullptr;
    Fill_Info(nullptr, allocationInfo);
    if (allocator == nullptr || createInfo == nullptr || allocationCreateInfo == nullptr || handle == nullptr ||
        allocation == nullptr) {
        return VK_ERROR_INITIALIZATION_FAILED;
    }
    // The pointers to members select the buffer or the image set of entry points, so both kinds
    // share one order of steps and one cleanup path.
    Create create = allocator->*createEntry;
    Requirements requirements = allocator->*requirementsEntry;
    Bind bind = allocator->*bindEntry;
    Destroy destroy = allocator->*destroyEntry;
    Handle made = VK_NULL_HANDLE;
    VkResult result = create(allocator->device, createInfo, nullptr, &made);
    if (result != VK_SUCCESS)
        return result;
    VkMemoryRequirements needed = {};
    // Size and allowed memory types are known only once the handle exists, so creation has to come
    // before allocation.
    requirements(allocator->device, made, &needed);
    VmaAllocation memory = nullptr;
    result = Allocate(allocator, needed, *allocationCreateInfo, &memory);
    if (result == VK_SUCCESS) {
        // Offset 0 because the memory object serves this resource alone.
        result = bind(allocator->device, made, memory->memory, 0);
        if (result != VK_SUCCESS)
            Free(allocator, memory);
    }
    // Reached when either allocation or binding failed. In both cases the memory is already gone
    // and only the handle remains to be destroyed.
    if (result != VK_SUCCESS) {
        destroy(allocator->device, made, nullptr);
        return result;
    }
    *handle = made;
    *allocation = memory;
    Fill_Info(memory, allocationInfo);
    return VK_SUCCESS;
}

} // namespace

VkResult vmaCreateBuffer(VmaAllocator allocator, const VkBufferCreateInfo* bufferCreateInfo,
                         const VmaAllocationCreateInfo* allocationCreateInfo, VkBuffer* buffer,
                         VmaAllocation* allocation, VmaAllocationInfo* allocationInfo)
{
    return Create_Resource(allocator, bufferCreateInfo, allocationCreateInfo, buffer, allocation, allocationInfo,
                           &VmaAllocator_T::createBuffer, &VmaAllocator_T::bufferRequirements,
                           &VmaAllocator_T::bindBufferMemory, &VmaAllocator_T::destroyBuffer);
}

void vmaDestroyBuffer(VmaAllocator allocator, VkBuffer buffer, VmaAllocation allocation)
{
    if (allocator == nullptr)
        return;
    // The buffer goes before its memory, so that it never refers to memory that was already freed.
    if (buffer != VK_NULL_HANDLE)
        allocator->destroyBuffer(allocator->device, buffer, nullptr);
    Free(allocator, allocation);
}

VkResult vmaCreateImage(VmaAllocator allocator, const VkImageCreateInfo* imageCreateInfo,
                        const VmaAllocationCreateInfo* allocationCreateInfo, VkImage* image, VmaAllocation* allocation,
                        VmaAllocationInfo* allocationInfo)
{
    return Create_Resource(allocator, imageCreateInfo, allocationCreateInfo, image, allocation, allocationInfo,
                           &VmaAllocator_T::createImage, &VmaAllocator_T::imageRequirements,
                           &VmaAllocator_T::bindImageMemory, &VmaAllocator_T::destroyImage);
}

void vmaDestroyImage(VmaAllocator allocator, VkImage image, VmaAllocation allocation)
{
    if (allocator == nullptr)
        return;
    if (image != VK_NULL_HANDLE)
        allocator->destroyImage(allocator->device, image, nullptr);
    Free(allocator, allocation);
}

// Sets the switch and returns the refusals counted so far, resetting the count to 0. If two
// creations fail while refusing, the call that turns refusing off returns 2. A null allocator
// gives 0.
uint32_t Vma_Refuse_Allocations_For_Test(VmaAllocator allocator, bool refuse)
{
    if (allocator == nullptr)
        return 0;
    allocator->refuseForTest.store(refuse);
    return allocator->refusedForTest.exchange(0);
}

// Fills one record per heap, so the caller's array must hold memoryHeapCount entries. The counters
// are loaded one by one, so allocations running on other threads can fall between two reads.
void vmaGetHeapBudgets(VmaAllocator allocator, VmaBudget* budgets)
{
    if (allocator == nullptr || budgets == nullptr)
        return;
    const VkPhysicalDeviceMemoryProperties& memory = allocator->memoryProperties;
    VkPhysicalDeviceMemoryBudgetPropertiesEXT driverBudget = {};
    // The driver fills this structure through the pNext chain. It starts zeroed, so a heap left
    // unfilled is recognised by its budget of 0.
    driverBudget.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_BUDGET_PROPERTIES_EXT;
    bool haveDriverBudget = false;
    if (allocator->useMemoryBudget) {
        VkPhysicalDeviceMemoryProperties2 properties = {};
        properties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_MEMORY_PROPERTIES_2;
        properties.pNext = &driverBudget;
        allocator->getMemoryProperties2(allocator->physicalDevice, &properties);
        haveDriverBudget = true;
    }
    for (uint32_t heap = 0; heap < memory.memoryHeapCount; ++heap) {
        VmaBudget& out = budgets[heap];
        out.statistics.blockCount = allocator->heapAllocations[heap].load();
        // Each allocation is its own memory block, so block and allocation figures are equal.
        out.statistics.allocationCount = out.statistics.blockCount;
        out.statistics.blockBytes = allocator->heapBytes[heap].load();
        out.statistics.allocationBytes = out.statistics.blockBytes;
        // Decided per heap: a driver budget of 0 falls back to the allocator's own figures for
        // that heap alone.
        if (haveDriverBudget && driverBudget.heapBudget[heap] != 0) {
            out.usage = driverBudget.heapUsage[heap];
            out.budget = driverBudget.heapBudget[heap];
        } else {
            out.usage = out.statistics.blockBytes;
            // Dividing first keeps the intermediate value below the heap size. The remainder is
            // dropped: a heap of 1009 bytes gives 100 * 8 = 800.
            out.budget = memory.memoryHeaps[heap].size / 10 * 8;
        }
    }
}
