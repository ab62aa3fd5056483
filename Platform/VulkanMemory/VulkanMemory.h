#pragma once
// Stand-in for the Vulkan memory allocator the Vulkan back end is written against: the seven calls it
// uses, with the allocator library's names, values and record layouts for the fields used.
//
// Differences from a full allocator (by design):
// - One VkDeviceMemory per resource; nothing is sub-allocated, so an allocation's offset is always 0.
// - Persistently mapped allocations (VMA_ALLOCATION_CREATE_MAPPED_BIT) map the whole memory object.
// - All Vulkan entry points are fetched through the two loader functions of VmaVulkanFunctions.
// - Heap budgets come from VK_EXT_memory_budget when the allocator was created with
//   VMA_ALLOCATOR_CREATE_EXT_MEMORY_BUDGET_BIT; otherwise usage is what this allocator holds and the
//   budget is 80 % of the heap size.
// Thread-safe: the bookkeeping is atomic; Vulkan calls are made without locks.

#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan_core.h>

VK_DEFINE_HANDLE(VmaAllocator)
VK_DEFINE_HANDLE(VmaAllocation)

enum VmaAllocatorCreateFlagBits : VkFlags {
    VMA_ALLOCATOR_CREATE_EXT_MEMORY_BUDGET_BIT = 0x00000008,
};
typedef VkFlags VmaAllocatorCreateFlags;

enum VmaMemoryUsage : uint32_t {
    VMA_MEMORY_USAGE_UNKNOWN = 0,
    VMA_MEMORY_USAGE_AUTO = 7,
    VMA_MEMORY_USAGE_AUTO_PREFER_DEVICE = 8,
    VMA_MEMORY_USAGE_AUTO_PREFER_HOST = 9,
};

enum VmaAllocationCreateFlagBits : VkFlags {
    VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT = 0x00000001,
    VMA_ALLOCATION_CREATE_MAPPED_BIT = 0x00000004,
    VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT = 0x00000400,
    VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT = 0x00000800,
};
typedef VkFlags VmaAllocationCreateFlags;

struct VmaVulkanFunctions {
    PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr;
    PFN_vkGetDeviceProcAddr vkGetDeviceProcAddr;
};

struct VmaAllocatorCreateInfo {
    VmaAllocatorCreateFlags flags;
    VkPhysicalDevice physicalDevice;
    VkDevice device;
    const VmaVulkanFunctions* pVulkanFunctions; // required: both loader functions
    VkInstance instance;
    uint32_t vulkanApiVersion;
};

struct VmaAllocationCreateInfo {
    VmaAllocationCreateFlags flags;
    VmaMemoryUsage usage;
    VkMemoryPropertyFlags requiredFlags;
    VkMemoryPropertyFlags preferredFlags;
    uint32_t memoryTypeBits; // 0 = every type
};

struct VmaAllocationInfo {
    uint32_t memoryType;
    VkDeviceMemory deviceMemory;
    VkDeviceSize offset;
    VkDeviceSize size;
    void* pMappedData; // null unless the allocation is mapped
};

struct VmaStatistics {
    uint32_t blockCount;
    uint32_t allocationCount;
    VkDeviceSize blockBytes;
    VkDeviceSize allocationBytes;
};

struct VmaBudget {
    VmaStatistics statistics;
    VkDeviceSize usage;  // bytes in use on the heap
    VkDeviceSize budget; // bytes the application may use on the heap
};

// VK_ERROR_INITIALIZATION_FAILED when a required entry point is missing.
VkResult vmaCreateAllocator(const VmaAllocatorCreateInfo* createInfo, VmaAllocator* allocator);
// Null is accepted. Allocations still alive are leaked with their memory (the caller's fault).
void vmaDestroyAllocator(VmaAllocator allocator);

// On failure every output is null/zero and nothing is left behind.
VkResult vmaCreateBuffer(VmaAllocator allocator, const VkBufferCreateInfo* bufferCreateInfo,
                         const VmaAllocationCreateInfo* allocationCreateInfo, VkBuffer* buffer,
                         VmaAllocation* allocation, VmaAllocationInfo* allocationInfo);
// Either handle may be null.
void vmaDestroyBuffer(VmaAllocator allocator, VkBuffer buffer, VmaAllocation allocation);

VkResult vmaCreateImage(VmaAllocator allocator, const VkImageCreateInfo* imageCreateInfo,
                        const VmaAllocationCreateInfo* allocationCreateInfo, VkImage* image, VmaAllocation* allocation,
                        VmaAllocationInfo* allocationInfo);
void vmaDestroyImage(VmaAllocator allocator, VkImage image, VmaAllocation allocation);

// Writes one record per memory heap (VkPhysicalDeviceMemoryProperties::memoryHeapCount records).
void vmaGetHeapBudgets(VmaAllocator allocator, VmaBudget* budgets);

// Not part of the allocator library; for tests only. While refusing, every new buffer or image answers
// VK_ERROR_OUT_OF_DEVICE_MEMORY without asking the device. Answers how many were refused while the
// previous setting held. Allocators start out not refusing.
uint32_t Vma_Refuse_Allocations_For_Test(VmaAllocator allocator, bool refuse);
