/*
 * Brings a Vulkan device up for a window, runs its frames and takes it down again. Create builds
 * in dependency order: device and allocator, surface, frame records, a first open frame, then the
 * default objects, back buffer and swap chain. Commands go into the current FrameRecord; Submit
 * queues them with that frame's fence and stamps the frame with a serial, which Wait_For_Serial
 * compares with completedSerial. A failure to record, or a lost or timed-out submission, sets
 * deviceLost. Teardown destroys everything in reverse dependency order if the GPU is idle, and
 * otherwise abandons the handles.
 */
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"

#include <cstdio>
#include <string>

#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/VulkanGlue.h"
#include "Platform/Os/Window.h"
#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"
#include "Renderer/Gpu/Vulkan/VulkanState.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {
namespace {

// Appends the numeric result, so a lost device reads "vkCreateDevice failed (-4)". Text beyond 255
// characters is cut.
void Set_Error(const char* text, VkResult result)
{
    char reason[256];
    std::snprintf(reason, sizeof(reason), "%s (%d)", text, static_cast<int>(result));
    Set_Vulkan_Last_Error(reason);
}

// The process's command line as one text, arguments separated by spaces.
std::string Process_Command_Line()
{
    std::string text;
    // Arguments are not quoted again, so one that contains a space looks like two words to
    // Has_Serial_Switch.
    for (const std::string& word : Os::processArguments()) {
        if (!text.empty())
            text += ' ';
        text += word;
    }
    return text;
}

bool Has_Extension(const std::vector<VkExtensionProperties>& list, const char* name)
{
    for (const VkExtensionProperties& extension : list) {
        // The string_view makes this a comparison of characters; comparing the array with name
        // directly would compare addresses.
        if (std::string_view(extension.extensionName) == name)
            return true;
    }
    return false;
}

} // namespace

uint32_t Device_Generation_Of(const Gpu& gpu)
{
    return gpu.Get_Device_Generation();
}

// Takes a hold on the Gpu and returns a fresh object id. Each call must be paired with one
// Detach_Object, which gives the hold back.
uint64_t Attach_Object(Gpu& gpu)
{
    gpu.Add_Object_Hold();
    return gpu.Next_Object_Id();
}

void Detach_Object(Gpu& gpu)
{
    gpu.Release_Object_Hold();
}

// Matches whole words only, ignoring ASCII case, with blanks, tabs and quotes as separators. In
// app "-VulkanSeriell" the words are app, an empty one between blank and quote, and the switch,
// which matches; -vulkanseriell2 does not.
bool Has_Serial_Switch(std::string_view commandLine)
{
    static constexpr std::string_view SWITCH = "-vulkanseriell";
    size_t position = 0;
    while (position < commandLine.size()) {
        const size_t end = commandLine.find_first_of(" \t\"", position);
        // Without a further separator the count is npos, which takes the rest of the text as the
        // last word.
        const std::string_view token =
            commandLine.substr(position, end == std::string_view::npos ? end : end - position);
        if (Os::equalsIgnoringAsciiCase(token, SWITCH))
            return true;
        if (end == std::string_view::npos)
            break;
        // Stepping past the separator guarantees progress; two separators in a row merely give an
        // empty word that matches nothing.
        position = end + 1;
    }
    return false;
}

Gpu::Gpu() = default;

Gpu::~Gpu() = default;

// Returns false at the first step that fails and frees nothing itself: what was built stays in the
// members for Teardown, which copes with a partly built device.
bool Gpu::Create(VkInstance newInstance, VkPhysicalDevice newPhysicalDevice, Os::Window* newWindow, uint32_t width,
                 uint32_t height)
{
    instance = newInstance;
    physicalDevice = newPhysicalDevice;
    window = newWindow;
    // Read by Submit, which then waits for each submission before it returns.
    serialSubmission = Has_Serial_Switch(Process_Command_Line());
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);

    if (!Create_Logical_Device())
        return false;

    // The depth format: D24S8 when the device renders to it, else D32S8 (the device was checked for one
    // of the two before it was chosen).
    VkFormatProperties depthProperties = {};
    vkGetPhysicalDeviceFormatProperties(physicalDevice, VK_FORMAT_D24_UNORM_S8_UINT, &depthProperties);
    depthFormat = (depthProperties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT) != 0
                      ? VK_FORMAT_D24_UNORM_S8_UINT
                      : VK_FORMAT_D32_SFLOAT_S8_UINT;

    // The surface call below dereferences window, so null has to be turned away here.
    if (window == nullptr) {
        Set_Error("no Vulkan surface for the window", VK_ERROR_INITIALIZATION_FAILED);
        return false;
    }
    char surfaceText[128];
    std::snprintf(surfaceText, sizeof(surfaceText), "no Vulkan surface for the window (%s)",
                  Os::kVulkanSurfaceExtension);
    VkResult made = Os::createVulkanSurface(vkGetInstanceProcAddr, instance, *window, &surface);
    if (made != VK_SUCCESS) {
        Set_Error(surfaceText, made);
        return false;
    }
    VkBool32 supported = VK_FALSE;
    // The queue family was picked before a surface existed, on general presentation support; this
    // asks about the actual surface.
    if (vkGetPhysicalDeviceSurfaceSupportKHR(physicalDevice, queueFamily, surface, &supported) != VK_SUCCESS ||
        supported != VK_TRUE) {
        Set_Vulkan_Last_Error("the queue cannot present to the window surface");
        return false;
    }

    if (!Create_Frames())
        return false; // no reason: the caller reports "unknown reason"
    currentFrame = 0;
    Begin_Frame();

    if (!Init_Context_Objects()) {
        Set_Vulkan_Last_Error("descriptor layouts or default objects could not be created");
        return false;
    }
    if (!Create_Back_Buffer(width, height)) {
        Set_Vulkan_Last_Error("back buffer could not be created");
        return false;
    }
    // A window of size 0 gets its swap chain at the first Present.
    Create_Swap_Chain(width, height);
    return true;
}

// Picks the queue family, enables extensions and features, then makes the device and its memory
// allocator. It sets its own error text on every failure, so Create just passes the false on.
bool Gpu::Create_Logical_Device()
{
    uint32_t familyCount = 0;
    // The first call only fetches the count and the second fills the array; the extension query
    // below works the same way.
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
    std::vector<VkQueueFamilyProperties> families(familyCount);
    vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, families.data());
    bool found = false;
    // The first family that can both draw and present wins, because a single queue does both jobs.
    for (uint32_t i = 0; i < familyCount && !found; ++i) {
        if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0 &&
            Os::vulkanPresentationSupport(vkGetInstanceProcAddr, instance, physicalDevice, i)) {
            queueFamily = i;
            found = true;
        }
    }
    if (!found) {
        Set_Vulkan_Last_Error("no graphics queue that presents to windows");
        return false;
    }

    uint32_t extensionCount = 0;
    vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, nullptr);
    std::vector<VkExtensionProperties> available(extensionCount);
    vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, available.data());
    // The swap chain extension is requested without checking the list: a device lacking it fails
    // in vkCreateDevice. The memory budget is optional and requested only when listed.
    std::vector<const char*> extensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
    memoryBudget = Has_Extension(available, VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);
    if (memoryBudget)
        extensions.push_back(VK_EXT_MEMORY_BUDGET_EXTENSION_NAME);

    VkPhysicalDeviceVulkan12Features offered12 = {};
    offered12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    VkPhysicalDeviceFeatures2 offered = {};
    offered.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    offered.pNext = &offered12;
    vkGetPhysicalDeviceFeatures2(physicalDevice, &offered);

    VkPhysicalDeviceVulkan13Features enable13 = {};
    enable13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    // These features are required, so a device without one of them is refused by vkCreateDevice.
    // Submit relies on synchronization2 for vkQueueSubmit2.
    enable13.dynamicRendering = VK_TRUE;
    enable13.synchronization2 = VK_TRUE;
    enable13.shaderDemoteToHelperInvocation = VK_TRUE;
    VkPhysicalDeviceVulkan12Features enable12 = {};
    enable12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    enable12.pNext = &enable13;
    enable12.hostQueryReset = offered12.hostQueryReset;
    // Constant buffers use Direct3D's packing (the probe chose a device that offers it).
    enable12.scalarBlockLayout = VK_TRUE;
    VkPhysicalDeviceFeatures2 enable = {};
    enable.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    enable.pNext = &enable12;
    enable.features.tessellationShader = VK_TRUE;
    enable.features.samplerAnisotropy = VK_TRUE;
    enable.features.textureCompressionBC = VK_TRUE;
    enable.features.depthClamp = VK_TRUE;
    enable.features.depthBiasClamp = VK_TRUE;
    // Optional features are copied from what the device offers, since requesting one it lacks
    // would make vkCreateDevice fail.
    enable.features.independentBlend = offered.features.independentBlend;
    enable.features.fillModeNonSolid = offered.features.fillModeNonSolid;
    enable.features.pipelineStatisticsQuery = offered.features.pipelineStatisticsQuery;
    // Kept in members because a feature that was not enabled must not be used later.
    fillModeNonSolid = offered.features.fillModeNonSolid == VK_TRUE;
    hostQueryReset = offered12.hostQueryReset == VK_TRUE;
    pipelineStatisticsQuery = offered.features.pipelineStatisticsQuery == VK_TRUE;

    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo = {};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = queueFamily;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo = {};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    // Features travel through the chain enable, enable12, enable13. pEnabledFeatures must
    // therefore stay null, as Vulkan forbids giving both.
    deviceInfo.pNext = &enable;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
    deviceInfo.ppEnabledExtensionNames = extensions.data();
    VkResult made = vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &device);
    if (made != VK_SUCCESS) {
        // Teardown takes a null device to mean there is nothing to destroy.
        device = VK_NULL_HANDLE;
        Set_Error("vkCreateDevice failed", made);
        return false;
    }
    // Points volk's global function pointers straight at this device's driver entries. Those
    // globals serve one device at a time.
    volkLoadDevice(device);
    vkGetDeviceQueue(device, queueFamily, 0, &queue);

    // The allocator looks up the other Vulkan functions itself through these two loaders.
    VmaVulkanFunctions functions = {vkGetInstanceProcAddr, vkGetDeviceProcAddr};
    VmaAllocatorCreateInfo allocatorInfo = {};
    // The budget flag is valid only when the extension was enabled on the device above.
    allocatorInfo.flags = memoryBudget ? VmaAllocatorCreateFlags(VMA_ALLOCATOR_CREATE_EXT_MEMORY_BUDGET_BIT) : 0;
    allocatorInfo.physicalDevice = physicalDevice;
    allocatorInfo.device = device;
    allocatorInfo.pVulkanFunctions = &functions;
    allocatorInfo.instance = instance;
    allocatorInfo.vulkanApiVersion = VK_API_VERSION_1_3;
    if (vmaCreateAllocator(&allocatorInfo, &allocator) != VK_SUCCESS) {
        allocator = nullptr;
        Set_Vulkan_Last_Error("vmaCreateAllocator failed");
        return false;
    }
    return true;
}

// Gives each frame its own pool, two command buffers, a fence and a semaphore. A failure returns
// midway; Teardown checks each handle for null before destroying it.
bool Gpu::Create_Frames()
{
    for (FrameRecord& frame : frames) {
        VkCommandPoolCreateInfo poolInfo = {};
        // No flag for resetting single buffers is set, so both are recycled together when
        // Reset_And_Begin resets the pool.
        poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
        poolInfo.queueFamilyIndex = queueFamily;
        if (vkCreateCommandPool(device, &poolInfo, nullptr, &frame.commandPool) != VK_SUCCESS)
            return false;
        VkCommandBufferAllocateInfo bufferInfo = {};
        bufferInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        bufferInfo.commandPool = frame.commandPool;
        bufferInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        bufferInfo.commandBufferCount = 2;
        VkCommandBuffer buffers[2] = {};
        if (vkAllocateCommandBuffers(device, &bufferInfo, buffers) != VK_SUCCESS)
            return false;
        frame.mainCommands = buffers[0];
        frame.uploadCommands = buffers[1];
        VkFenceCreateInfo fenceInfo = {};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        // Starts signalled because Begin_Frame waits on a frame before its first submission;
        // otherwise that wait could only time out.
        fenceInfo.flags = VK_FENCE_CREATE_SIGNALED_BIT;
        if (vkCreateFence(device, &fenceInfo, nullptr, &frame.fence) != VK_SUCCESS)
            return false;
        VkSemaphoreCreateInfo semaphoreInfo = {};
        semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        if (vkCreateSemaphore(device, &semaphoreInfo, nullptr, &frame.imageAvailable) != VK_SUCCESS)
            return false;
    }
    return true;
}

void Gpu::Begin_Frame()
{
    // A fence that does not signal in time takes the device-lost path: the frame's buffers may still be
    // in use, so nothing is reset and nothing more is recorded.
    frameRecording = false;
    if (!Wait_And_Reclaim_Frame(currentFrame))
        return;
    Reset_And_Begin(Current_Frame());
}

// Requires that the GPU has finished with this frame, since it resets the pool its commands live
// in. Only the main buffer is begun here; uploadUsed records whether the upload buffer joins the
// submission.
void Gpu::Reset_And_Begin(FrameRecord& frame)
{
    frameRecording = false;
    VkCommandBufferBeginInfo beginInfo = {};
    beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (vkResetFences(device, 1, &frame.fence) != VK_SUCCESS ||
        vkResetCommandPool(device, frame.commandPool, 0) != VK_SUCCESS ||
        vkBeginCommandBuffer(frame.mainCommands, &beginInfo) != VK_SUCCESS) {
        // A device that cannot record a frame is as good as lost, and says so everywhere.
        deviceLost = true;
        return;
    }
    frame.uploadUsed = false;
    frameRecording = true;
    // A newly begun command buffer has no state bound, so anything remembered from the previous
    // one no longer holds.
    Reset_Context_Caches();
}

// Closes the frame and queues it, but opens no new one: the caller must begin recording again.
// Pass withPresentation only when a swap chain image has been acquired, as it waits on
// imageAvailable and signals that image's semaphore.
bool Gpu::Submit(bool withPresentation)
{
    if (!Recording())
        return false;
    FrameRecord& frame = Current_Frame();
    // A statistics query ends within the command buffer it began in.
    if (activeStatisticsQuery != nullptr)
        End(activeStatisticsQuery);
    // A command buffer cannot be ended while rendering is still open in it.
    End_Rendering();
    VkCommandBufferSubmitInfo commandInfos[2] = {};
    uint32_t commandCount = 0;
    bool ended = true;
    if (frame.uploadUsed) {
        // The upload buffer comes first in the submission, and this barrier makes its writes
        // visible to the main commands that follow.
        Full_Barrier(frame.uploadCommands);
        ended = vkEndCommandBuffer(frame.uploadCommands) == VK_SUCCESS;
        commandInfos[commandCount].sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO;
        commandInfos[commandCount++].commandBuffer = frame.uploadCommands;
    }
    // The call stands left of && so that the main buffer is ended even when ending the upload
    // buffer failed.
    ended = vkEndCommandBuffer(frame.mainCommands) == VK_SUCCESS && ended;
    frameRecording = false;
    if (!ended) {
        // Commands that could not be recorded completely are not submitted; the frame cannot go on.
        deviceLost = true;
        return false;
    }
    commandInfos[commandCount].sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO;
    commandInfos[commandCount++].commandBuffer = frame.mainCommands;

    VkSemaphoreSubmitInfo waitInfo = {};
    waitInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO;
    waitInfo.semaphore = frame.imageAvailable;
    waitInfo.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkSemaphoreSubmitInfo signalInfo = {};
    signalInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO;
    signalInfo.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    // Chosen by swap chain image, not by frame: presentation may still be waiting on the semaphore
    // until that image is acquired again.
    if (withPresentation)
        signalInfo.semaphore = renderFinished[imageIndex];

    VkSubmitInfo2 submitInfo = {};
    submitInfo.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO_2;
    submitInfo.commandBufferInfoCount = commandCount;
    submitInfo.pCommandBufferInfos = commandInfos;
    if (withPresentation) {
        submitInfo.waitSemaphoreInfoCount = 1;
        submitInfo.pWaitSemaphoreInfos = &waitInfo;
        submitInfo.signalSemaphoreInfoCount = 1;
        submitInfo.pSignalSemaphoreInfos = &signalInfo;
    }
    VkResult submitted = vkQueueSubmit2(queue, 1, &submitInfo, frame.fence);
    // Serial submission waits for the queue to be idle: the fence covers this and every earlier
    // submission, and its wait is bounded.
    if (submitted == VK_SUCCESS && serialSubmission)
        submitted = Wait_For_Fences_Bounded(1, &frame.fence);
    // VK_TIMEOUT can come only from the serial wait above, as vkQueueSubmit2 does not return it.
    if (submitted == VK_ERROR_DEVICE_LOST || submitted == VK_TIMEOUT)
        deviceLost = true;
    frame.serial = nextSerial++;
    return submitted == VK_SUCCESS;
}

// Submits what is recorded so far, waits for it and reopens the same frame; currentFrame does not
// advance. False means that nothing is recording now.
bool Gpu::Flush_And_Wait()
{
    if (!Recording())
        return false;
    Submit(false);
    if (!Wait_And_Reclaim_Frame(currentFrame))
        return false;
    Reset_And_Begin(Current_Frame());
    return Recording();
}

// Takes the cheaper wait when it can. Say completedSerial is 7, the other frame carries 8 and the
// open one will get 9: waiting for 8 needs only the other frame's fence, while 9 forces a flush of
// the open frame.
bool Gpu::Wait_For_Serial(uint64_t serial)
{
    if (serial <= completedSerial)
        return true;
    const uint32_t other = (currentFrame + 1) % FRAME_COUNT;
    if (frames[other].serial >= serial) {
        if (!Wait_And_Reclaim_Frame(other))
            return false;
    } else if (!Flush_And_Wait()) {
        return false;
    }
    // Checked again because a serial not yet handed out is still not complete after the wait.
    return serial <= completedSerial;
}

bool Gpu::Create_Back_Buffer(uint32_t width, uint32_t height)
{
    GPU_TEXTURE2D_DESC desc = {};
    // A texture cannot have size 0, so a window without area gets a back buffer of 1 by 1.
    desc.Width = width != 0 ? width : 1;
    desc.Height = height != 0 ? height : 1;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    backBuffer = Texture::Create(*this, desc, nullptr);
    return backBuffer != nullptr;
}

GpuTexture2D* Gpu::Get_Back_Buffer()
{
    if (backBuffer == nullptr)
        return nullptr;
    // The caller receives its own reference and must release it; the member keeps the one that
    // Teardown gives up.
    backBuffer->AddRef();
    return backBuffer;
}

// Waits for the GPU, then follows one of two paths: idle destroys everything, not idle only clears
// the handles and drops references.
void Gpu::Teardown()
{
    // True when the device was never made or is already torn down. No surface can be left over,
    // since Create makes the device first.
    if (device == VK_NULL_HANDLE)
        return;
    const bool idle = Wait_Until_Idle(frameRecording);
    ClearState();
    if (!idle) {
        // The GPU may still run what was submitted: everything it could touch stays allocated until the
        // process ends rather than being freed under it.
        static bool reported = false;
        // The flag is static, so the message appears once per process however many devices end
        // this way.
        if (!reported) {
            std::fprintf(stderr,
                         "Vulkan device lost or not idle at teardown: its objects and memory are left in place\n");
            reported = true;
        }
        // From here on, nulled handles keep later clean-up from calling Vulkan on objects the GPU
        // may still use.
        Forget_Device();
        swapchain = VK_NULL_HANDLE;
        surface = VK_NULL_HANDLE;
        swapImages.clear();
        renderFinished.clear();
        pipelineLayout = VK_NULL_HANDLE;
        for (VkDescriptorSetLayout& layout : setLayouts)
            layout = VK_NULL_HANDLE;
        fallbackView = VK_NULL_HANDLE;
        fallbackSampler = VK_NULL_HANDLE;
        pipelines.clear();
        pipelineCache = VK_NULL_HANDLE;
        boundPipeline = VK_NULL_HANDLE;
        frameRecording = false;
    }
    // Without a device (after Forget_Device) the releases below only drop references.
    if (backBuffer != nullptr) {
        backBuffer->Release();
        backBuffer = nullptr;
    }
    if (!idle) {
        // The idle path does this inside Release_Context_Objects, which is skipped here because it
        // would destroy Vulkan objects.
        fallbackTexture.Reset();
        fallbackBuffer.Reset();
        return;
    }
    Release_Context_Objects();
    // Objects the caller still holds give up their Vulkan handles now: none may outlive the device.
    Drop_Listed_Natives();
    for (FrameRecord& frame : frames) {
        // Run again because dropping the natives above may have queued more destructions, and
        // these must finish before the allocator and device go.
        Run_Deferred_Destructions(frame.deferred);
        for (VkDescriptorPool pool : frame.descriptorPools)
            vkDestroyDescriptorPool(device, pool, nullptr);
        frame.descriptorPools.clear();
        Free_Upload_Blocks(frame);
        if (frame.commandPool != VK_NULL_HANDLE)
            vkDestroyCommandPool(device, frame.commandPool, nullptr);
        if (frame.fence != VK_NULL_HANDLE)
            vkDestroyFence(device, frame.fence, nullptr);
        if (frame.imageAvailable != VK_NULL_HANDLE)
            vkDestroySemaphore(device, frame.imageAvailable, nullptr);
        frame.commandPool = VK_NULL_HANDLE;
        // Both command buffers were freed along with their pool, so they only need clearing.
        frame.mainCommands = frame.uploadCommands = VK_NULL_HANDLE;
        frame.fence = VK_NULL_HANDLE;
        frame.imageAvailable = VK_NULL_HANDLE;
    }
    frameRecording = false;
    Destroy_Swap_Chain_Images();
    // The swap chain must go before the surface it presents to. The surface belongs to the
    // instance, hence the different first argument.
    if (swapchain != VK_NULL_HANDLE)
        vkDestroySwapchainKHR(device, swapchain, nullptr);
    swapchain = VK_NULL_HANDLE;
    if (surface != VK_NULL_HANDLE)
        vkDestroySurfaceKHR(instance, surface, nullptr);
    surface = VK_NULL_HANDLE;
    // Comes after everything that holds its memory, and before the device it allocates from.
    if (allocator != nullptr)
        vmaDestroyAllocator(allocator);
    vkDestroyDevice(device, nullptr);
    // Makes a second Teardown return at its first test.
    device = VK_NULL_HANDLE;
    allocator = nullptr;
}

} // namespace vkdev
