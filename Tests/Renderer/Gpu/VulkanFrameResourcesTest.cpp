// Frame resources and object lifetime over a fake Vulkan device: the fake serves the memory
// allocator's entry points and the meta-loader's global destroy/wait entry points, and records what
// was created and destroyed.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Renderer/Gpu/GpuWaitHook.h"
#include "Renderer/Gpu/Vulkan/VulkanDeviceResources.h"

namespace {

// Holds what the fake entry points record and the results they should give. The tests set the
// results before a call and read the records after it.
struct FakeVulkan {
    // Handles count up from here, so none is null and none collides with the small made-up
    // handles, such as 0x77, that the tests pass in.
    uint64_t nextHandle = 0x1000;
    // Filled when a buffer is created and read when its memory requirements are asked for; entries
    // stay after the buffer is destroyed, so tests can look sizes up later.
    std::map<uint64_t, VkDeviceSize> bufferSizes;
    std::vector<uint64_t> destroyedBuffers;
    std::vector<uint64_t> destroyedOthers;
    // Real host memory stands behind each allocation, so a mapped pointer can be written to over
    // its full size.
    std::map<uint64_t, std::unique_ptr<uint8_t[]>> memory;
    uint32_t freedMemory = 0;
    VkResult fenceResult = VK_SUCCESS;
    uint64_t lastFenceTimeout = 0;
    uint32_t lastFenceCount = 0;
    uint32_t fenceWaits = 0;
    uint32_t timeoutsBeforeSignal = 0; // slices that run out before the fence signals (with fenceResult success)
    uint32_t deviceIdleWaits = 0;
};
// Vulkan entry points are plain functions without a user pointer, so they reach the current test's
// record through this global. It is null outside a test.
FakeVulkan* fake = nullptr;

template <class Handle>
Handle New_Handle()
{
    return reinterpret_cast<Handle>(fake->nextHandle++);
}
template <class Handle>
uint64_t Raw(Handle handle)
{
    return reinterpret_cast<uint64_t>(handle);
}

// Offers one device-local type that the host cannot map and two host-visible types on another
// heap. The tests can thus tell mapped buffers from unmapped ones by their pointer.
VKAPI_ATTR void VKAPI_CALL Memory_Properties(VkPhysicalDevice, VkPhysicalDeviceMemoryProperties* out)
{
    *out = {};
    out->memoryHeapCount = 2;
    out->memoryHeaps[0] = {256ull << 20, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
    out->memoryHeaps[1] = {1ull << 30, 0};
    out->memoryTypeCount = 3;
    out->memoryTypes[0] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 0};
    out->memoryTypes[1] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 1};
    out->memoryTypes[2] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT |
                               VK_MEMORY_PROPERTY_HOST_CACHED_BIT,
                           1};
}
VKAPI_ATTR VkResult VKAPI_CALL Create_Buffer(VkDevice, const VkBufferCreateInfo* info, const VkAllocationCallbacks*,
                                             VkBuffer* out)
{
    *out = New_Handle<VkBuffer>();
    fake->bufferSizes[Raw(*out)] = info->size;
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL Destroy_Buffer(VkDevice, VkBuffer buffer, const VkAllocationCallbacks*)
{
    fake->destroyedBuffers.push_back(Raw(buffer));
}
// Reports the size asked for, an alignment of 16 and type bits 0x7, which allow all three memory
// types above.
VKAPI_ATTR void VKAPI_CALL Buffer_Requirements(VkDevice, VkBuffer buffer, VkMemoryRequirements* out)
{
    *out = {fake->bufferSizes[Raw(buffer)], 16, 0x7};
}
VKAPI_ATTR VkResult VKAPI_CALL Allocate_Memory(VkDevice, const VkMemoryAllocateInfo* info, const VkAllocationCallbacks*,
                                               VkDeviceMemory* out)
{
    *out = New_Handle<VkDeviceMemory>();
    fake->memory[Raw(*out)] = std::make_unique<uint8_t[]>(info->allocationSize);
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL Free_Memory(VkDevice, VkDeviceMemory memory, const VkAllocationCallbacks*)
{
    fake->memory.erase(Raw(memory));
    ++fake->freedMemory;
}
// Gives the start of the allocation whatever offset is passed. Unmapping does nothing, as the
// bytes live until the memory is freed.
VKAPI_ATTR VkResult VKAPI_CALL Map_Memory(VkDevice, VkDeviceMemory memory, VkDeviceSize, VkDeviceSize, VkMemoryMapFlags,
                                          void** out)
{
    *out = fake->memory[Raw(memory)].get();
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL Unmap_Memory(VkDevice, VkDeviceMemory) {}
VKAPI_ATTR VkResult VKAPI_CALL Bind_Buffer(VkDevice, VkBuffer, VkDeviceMemory, VkDeviceSize)
{
    return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL Destroy_Shader_Module(VkDevice, VkShaderModule module, const VkAllocationCallbacks*)
{
    fake->destroyedOthers.push_back(Raw(module));
}
// Notes the arguments first, so a test sees the last slice even if it timed out. With a success
// result the countdown is used up before the fence signals: 3 gives three timeouts and then
// success. A result of VK_TIMEOUT never signals.
VKAPI_ATTR VkResult VKAPI_CALL Wait_For_Fences(VkDevice, uint32_t count, const VkFence*, VkBool32, uint64_t timeout)
{
    fake->lastFenceTimeout = timeout;
    fake->lastFenceCount = count;
    ++fake->fenceWaits;
    if (fake->fenceResult == VK_SUCCESS && fake->timeoutsBeforeSignal > 0) {
        --fake->timeoutsBeforeSignal;
        return VK_TIMEOUT;
    }
    return fake->fenceResult;
}
VKAPI_ATTR VkResult VKAPI_CALL Device_Wait_Idle(VkDevice)
{
    ++fake->deviceIdleWaits;
    return VK_SUCCESS;
}
VKAPI_ATTR VkResult VKAPI_CALL Unused()
{
    return VK_ERROR_FEATURE_NOT_PRESENT;
}

// The allocator looks up its functions by name here. A name that is not in the table gives null,
// so an entry point the allocator newly needs has to be added.
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL Get_Proc(const char* name)
{
    struct Entry {
        const char* name;
        PFN_vkVoidFunction function;
    };
    static const Entry entries[] = {
        {"vkGetPhysicalDeviceMemoryProperties", reinterpret_cast<PFN_vkVoidFunction>(Memory_Properties)},
        {"vkCreateBuffer", reinterpret_cast<PFN_vkVoidFunction>(Create_Buffer)},
        {"vkDestroyBuffer", reinterpret_cast<PFN_vkVoidFunction>(Destroy_Buffer)},
        {"vkGetBufferMemoryRequirements", reinterpret_cast<PFN_vkVoidFunction>(Buffer_Requirements)},
        {"vkAllocateMemory", reinterpret_cast<PFN_vkVoidFunction>(Allocate_Memory)},
        {"vkFreeMemory", reinterpret_cast<PFN_vkVoidFunction>(Free_Memory)},
        {"vkMapMemory", reinterpret_cast<PFN_vkVoidFunction>(Map_Memory)},
        {"vkUnmapMemory", reinterpret_cast<PFN_vkVoidFunction>(Unmap_Memory)},
        {"vkBindBufferMemory", reinterpret_cast<PFN_vkVoidFunction>(Bind_Buffer)},
        // Images are not used here; the allocator only needs the entry points to exist.
        {"vkCreateImage", reinterpret_cast<PFN_vkVoidFunction>(Unused)},
        {"vkDestroyImage", reinterpret_cast<PFN_vkVoidFunction>(Unused)},
        {"vkGetImageMemoryRequirements", reinterpret_cast<PFN_vkVoidFunction>(Unused)},
        {"vkBindImageMemory", reinterpret_cast<PFN_vkVoidFunction>(Unused)},
    };
    for (const Entry& entry : entries) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.function;
    }
    return nullptr;
}
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL Get_Instance_Proc(VkInstance, const char* name)
{
    return Get_Proc(name);
}
VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL Get_Device_Proc(VkDevice, const char* name)
{
    return Get_Proc(name);
}

// A device object over the fake: what the device creation does for these parts.
class FakeDevice : public vkdev::DeviceResources {
public:
    explicit FakeDevice(bool* destroyed = nullptr) : destroyed(destroyed)
    {
        device = reinterpret_cast<VkDevice>(0xD0);
        // Just the two lookup functions are handed over and the allocator fetches the rest through
        // them. The structure may be local because the allocator copies the pointers.
        VmaVulkanFunctions functions = {Get_Instance_Proc, Get_Device_Proc};
        VmaAllocatorCreateInfo info = {};
        info.device = device;
        info.pVulkanFunctions = &functions;
        EXPECT_EQ(vmaCreateAllocator(&info, &allocator), VK_SUCCESS);
    }
    // Deferred objects and upload blocks own allocations, so they are released while the allocator
    // still exists. After Forget_Device the allocator is null, and destroying a null allocator
    // does nothing.
    ~FakeDevice() override
    {
        for (vkdev::FrameRecord& frame : frames) {
            Run_Deferred_Destructions(frame.deferred);
            Free_Upload_Blocks(frame);
        }
        vmaDestroyAllocator(allocator);
        if (destroyed)
            *destroyed = true;
    }
    void Switch_To(uint32_t frame) { currentFrame = frame; }
    // Any non-null handle will do, as the fake wait never looks at the fence itself.
    void Set_Fence(uint32_t frame) { frames[frame].fence = reinterpret_cast<VkFence>(0xFE); }
    // Makes the object look as if its Vulkan device were gone. The allocator stays and is still
    // destroyed in the destructor.
    void Tear_Down() { device = VK_NULL_HANDLE; }

private:
    bool* destroyed;
};

class VulkanFrameResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = &state;
        // These are the loader's global function pointers, replaced so that the code under test
        // calls the fakes directly. The allocator does not use them; it has its own table from
        // Get_Proc.
        vkDestroyBuffer = Destroy_Buffer;
        vkDestroyShaderModule = Destroy_Shader_Module;
        vkWaitForFences = Wait_For_Fences;
        vkDeviceWaitIdle = Device_Wait_Idle;
    }
    // A device that is local to a test body is destroyed before this runs, so its destructor can
    // still record into the fake.
    void TearDown() override { fake = nullptr; }
    FakeVulkan state;
};

// Small uploads share one block and move an offset forward, while a request too big for a block
// gets a buffer of its own.
TEST_F(VulkanFrameResources, UploadsBumpAlignedOffsetsAndLargeOnesGetTheirOwnSize)
{
    FakeDevice device;
    vkdev::UploadAllocation first = {}, second = {}, large = {};
    ASSERT_TRUE(device.Allocate_Upload(1, 4, &first));
    ASSERT_TRUE(device.Allocate_Upload(1, 4, &second));
    EXPECT_EQ(first.offset, 0u);
    // The first upload ends at byte 1 and an alignment of 4 was asked for, yet the next starts at
    // 16: offsets are aligned to at least 16.
    EXPECT_EQ(second.offset, 16u);
    EXPECT_EQ(first.buffer, second.buffer);
    EXPECT_EQ(static_cast<uint8_t*>(second.pointer) - static_cast<uint8_t*>(first.pointer), 16);
    EXPECT_EQ(state.bufferSizes[Raw(first.buffer)], vkdev::DeviceResources::UPLOAD_BLOCK_SIZE);
    // Texels of three 32-bit channels: a multiple of both 12 and 16.
    vkdev::UploadAllocation twelve = {};
    ASSERT_TRUE(device.Allocate_Upload(12, 12, &twelve));
    // The upload before ends at byte 17. The next multiple of 16 is 32, which 12 does not divide,
    // so the first offset that suits both is 48.
    EXPECT_EQ(twelve.offset, 48u);

    ASSERT_TRUE(device.Allocate_Upload(9u << 20, 256, &large));
    EXPECT_NE(large.buffer, first.buffer);
    EXPECT_EQ(large.offset, 0u);
    EXPECT_EQ(state.bufferSizes[Raw(large.buffer)], VkDeviceSize(9u << 20));
    std::memset(large.pointer, 0xAB, 9u << 20); // the whole block is mapped

    // The next use of the frame record keeps one block and starts it again at offset 0.
    ASSERT_TRUE(device.Wait_And_Reclaim_Frame(0));
    // The oversized block goes and the normal one stays, so a single large upload does not hold
    // its memory for good.
    EXPECT_EQ(state.destroyedBuffers, std::vector<uint64_t>{Raw(large.buffer)});
    vkdev::UploadAllocation again = {};
    ASSERT_TRUE(device.Allocate_Upload(32, 16, &again));
    EXPECT_EQ(again.buffer, first.buffer);
    EXPECT_EQ(again.offset, 0u);
}

// Destruction is queued in the frame record that is current at the time, since that frame's
// commands may still use the object. Reclaiming another record must leave the queue alone.
TEST_F(VulkanFrameResources, DeferredObjectsGoOnlyWhenTheirFrameRecordComesRound)
{
    FakeDevice device;
    vkdev::BufferMemory buffer = {};
    ASSERT_TRUE(device.Create_Buffer_Memory(0, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, true, false, &buffer));
    EXPECT_EQ(state.bufferSizes[Raw(buffer.buffer)], 16u); // size 0 counts as 16
    EXPECT_NE(buffer.pointer, nullptr);

    device.Defer_Destroy(VK_OBJECT_TYPE_BUFFER, Raw(buffer.buffer), buffer.allocation); // frame 0
    // This handle was never created; the fake just notes which handles are destroyed.
    device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, 0x77, nullptr);
    device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, 0, nullptr); // nothing to destroy: ignored

    device.Switch_To(1);
    ASSERT_TRUE(device.Wait_And_Reclaim_Frame(1));
    EXPECT_TRUE(state.destroyedBuffers.empty());
    EXPECT_TRUE(state.destroyedOthers.empty());

    device.Switch_To(0);
    ASSERT_TRUE(device.Wait_And_Reclaim_Frame(0));
    EXPECT_EQ(state.destroyedBuffers, std::vector<uint64_t>{Raw(buffer.buffer)});
    EXPECT_EQ(state.destroyedOthers, std::vector<uint64_t>{0x77});
    // The buffer's memory is given back together with its handle, and just once.
    EXPECT_EQ(state.freedMemory, 1u);
}

TEST_F(VulkanFrameResources, AnAllocationWithoutHandleIsStillFreedAndNothingIsQueuedWithoutDevice)
{
    FakeDevice device;
    vkdev::BufferMemory buffer = {};
    ASSERT_TRUE(device.Create_Buffer_Memory(64, VK_BUFFER_USAGE_TRANSFER_DST_BIT, false, false, &buffer));
    EXPECT_EQ(buffer.pointer, nullptr); // device memory is not mapped
    // The handle is destroyed by hand so that only the allocation is left. Clearing the record
    // then ensures that any destroy call seen later comes from the deferred path.
    vkDestroyBuffer(reinterpret_cast<VkDevice>(0xD0), buffer.buffer, nullptr);
    state.destroyedBuffers.clear();
    // A null handle is skipped when nothing comes with it, but here an allocation does, so the
    // entry must be queued and its memory freed.
    device.Defer_Destroy(VK_OBJECT_TYPE_BUFFER, 0, buffer.allocation);
    ASSERT_TRUE(device.Wait_And_Reclaim_Frame(0));
    EXPECT_EQ(state.freedMemory, 1u);
    EXPECT_TRUE(state.destroyedBuffers.empty());

    device.Tear_Down();
    device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, 0x55, nullptr);
    EXPECT_TRUE(device.Current_Frame().deferred.empty());
}

// The fake returns at once, so the two minutes are counted in slices of one second rather than
// waited out.
TEST_F(VulkanFrameResources, AFenceThatNeverSignalsEndsInDeviceLossNotAHang)
{
    FakeDevice device;
    device.Set_Fence(0);
    device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, 0x99, nullptr);
    state.fenceResult = VK_TIMEOUT;
    EXPECT_FALSE(device.Wait_And_Reclaim_Frame(0));
    // 1-second slices until two minutes have passed.
    EXPECT_EQ(state.lastFenceTimeout, 1'000'000'000ull);
    EXPECT_EQ(state.fenceWaits, 120u);
    EXPECT_TRUE(device.Is_Device_Lost());
    EXPECT_TRUE(state.destroyedOthers.empty()); // the GPU may still use it: not reclaimed
}

// A CPU driver that compiles its shaders cold runs a first frame for many seconds: a frame that
// finishes after slices ran out is waited for and reclaimed, each slice telling the hang detector.
// The whole wait is one bracket of the wait hooks (a single driver call may outlast its slice on a
// loaded machine), and every slice falls inside it.
TEST_F(VulkanFrameResources, AFrameThatTakesSeveralSlicesIsWaitedForNotLost)
{
    // The hooks are passed as lambdas without captures, so their counters have to be static. They
    // are set to zero below because statics keep their values if the test is run again in the same
    // process.
    static int slices = 0;
    static int slicesInsideTheWait = 0;
    static int waits = 0;
    static int open = 0;
    slices = slicesInsideTheWait = waits = open = 0;
    GpuWait::Set_Hook([] {
        ++slices;
        slicesInsideTheWait += open > 0 ? 1 : 0;
    });
    GpuWait::Set_Wait_Hooks(
        [] {
            ++waits;
            ++open;
        },
        [] { --open; });
    FakeDevice device;
    device.Set_Fence(0);
    device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, 0x98, nullptr);
    // Three slices run out and the fourth wait succeeds: four fence waits, but three calls of the
    // slice hook, which does not run for the successful one.
    state.timeoutsBeforeSignal = 3;
    EXPECT_TRUE(device.Wait_And_Reclaim_Frame(0));
    // The hooks are global and would otherwise stay installed for the tests that follow.
    GpuWait::Set_Hook(nullptr);
    GpuWait::Set_Wait_Hooks(nullptr, nullptr);
    EXPECT_EQ(state.fenceWaits, 4u);
    EXPECT_EQ(slices, 3);
    EXPECT_EQ(slicesInsideTheWait, 3);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(open, 0) << "the wait's bracket is closed when it returns";
    EXPECT_FALSE(device.Is_Device_Lost());
    EXPECT_EQ(state.destroyedOthers, std::vector<uint64_t>{0x98});
}

// Frame 0 is current. With true its fence is left out, because waiting on a fence that was never
// submitted could not end; with false both fences are waited for.
TEST_F(VulkanFrameResources, WaitingForIdleIsBoundedAndSkipsTheFrameBeingRecorded)
{
    FakeDevice device;
    device.Set_Fence(0);
    device.Set_Fence(1);
    EXPECT_TRUE(device.Wait_Until_Idle(true));
    EXPECT_EQ(state.lastFenceCount, 1u) << "the recorded frame's fence is not submitted yet";
    EXPECT_EQ(state.lastFenceTimeout, 1'000'000'000ull);
    EXPECT_EQ(state.deviceIdleWaits, 1u) << "after the fences, the presents the fences do not cover";
    EXPECT_FALSE(device.Is_Device_Lost());
    state.fenceResult = VK_TIMEOUT;
    EXPECT_FALSE(device.Wait_Until_Idle(false));
    EXPECT_EQ(state.lastFenceCount, 2u);
    EXPECT_EQ(state.deviceIdleWaits, 1u) << "no unbounded wait on a GPU that did not finish in time";
    EXPECT_TRUE(device.Is_Device_Lost()) << "a device that does not become idle in time is lost";
}

// Objects such as buffers hold the device, and their release needs it. Abandon therefore deletes
// the device at once if there are no holds, and otherwise leaves that to the last
// Release_Object_Hold.
TEST_F(VulkanFrameResources, AnAbandonedDeviceLivesUntilItsLastObjectIsReleased)
{
    bool destroyed = false;
    auto device = std::make_unique<FakeDevice>(&destroyed);
    device->Add_Object_Hold();
    device->Add_Object_Hold();
    device->Tear_Down();
    // The unique pointer gives up ownership here, because the device will delete itself; keeping
    // it would delete the device twice.
    FakeDevice* left = device.release();
    vkdev::DeviceResources::Abandon(left);
    EXPECT_FALSE(destroyed);
    left->Release_Object_Hold();
    EXPECT_FALSE(destroyed);
    left->Release_Object_Hold();
    EXPECT_TRUE(destroyed);

    bool idleDestroyed = false;
    // No hold was added to this one, so it is already gone when Abandon returns.
    vkdev::DeviceResources::Abandon(std::make_unique<FakeDevice>(&idleDestroyed).release());
    EXPECT_TRUE(idleDestroyed);
}

} // namespace

namespace {

// A device the GPU may still be using is forgotten, not freed: its deferred destructions and upload
// blocks stay, and objects released afterwards destroy nothing.
TEST_F(VulkanFrameResources, AForgottenDeviceFreesNothingTheGpuMayStillUse)
{
    FakeDevice device;
    vkdev::UploadAllocation upload = {};
    ASSERT_TRUE(device.Allocate_Upload(64, 16, &upload));
    vkdev::BufferMemory deferred = {};
    ASSERT_TRUE(device.Create_Buffer_Memory(64, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, true, false, &deferred));
    device.Defer_Destroy(VK_OBJECT_TYPE_BUFFER, Raw(deferred.buffer), deferred.allocation);
    // Fetched before the device is forgotten, because the getter returns null afterwards and the
    // test needs the allocator for its own clean-up.
    const VmaAllocator allocator = device.Get_Allocator();
    device.Forget_Device();
    EXPECT_EQ(device.Get_Allocator(), nullptr);
    device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, 0x77, nullptr);
    // The reclaim still succeeds but finds nothing to do: the queued buffer was dropped from the
    // record, and the shader module deferred after the forgetting was never queued.
    ASSERT_TRUE(device.Wait_And_Reclaim_Frame(0));
    EXPECT_TRUE(state.destroyedBuffers.empty());
    EXPECT_TRUE(state.destroyedOthers.empty());
    EXPECT_EQ(state.freedMemory, 0u);
    // What a lost device leaves until the process ends; here the test frees it itself.
    vmaDestroyBuffer(allocator, upload.buffer, upload.allocation);
    vmaDestroyBuffer(allocator, deferred.buffer, deferred.allocation);
    // The allocator goes last, after both buffers have returned their allocations to it.
    vmaDestroyAllocator(allocator);
}

} // namespace
