#pragma once
// vkdev::Gpu: the Vulkan device object. One object implements GpuDevice and, as its second interface,
// the immediate GpuContext; its DeviceResources base owns the Vulkan device, the allocator and the two
// frame records.
//
// The render core draws into an off-screen B8G8R8A8 back buffer owned by the device; Present blits it
// onto the acquired swap-chain image, so swap-chain images are only ever transfer destinations.
// Frames: two in flight; each Present ends the current frame and begins the other, which first waits
// (at most FENCE_TIMEOUT_NS) for that frame's previous submission. Device loss (or a fence that never
// signals) sets a flag that stays; Present then answers DXGI_ERROR_DEVICE_REMOVED at once and nothing
// more is recorded.
//
// Context operations record state; copies, uploads and clears are recorded into the current frame's
// command buffers. Render thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanDeviceResources.h"
#include "Renderer/Gpu/Vulkan/VulkanObject.h"
#include "Renderer/Gpu/Vulkan/VulkanPipeline.h"

namespace vkdev {

class Buffer;
class Query;
class Texture;
struct ViewBase;

// Whether a command line holds the serial-submission switch "-vulkanSeriell" (any letter case) as a
// whole token; tokens are separated by spaces, tabs and double quotes.
bool Has_Serial_Switch(std::string_view commandLine);

// The present mode Present wants for a sync interval: FIFO for 1, 2 and 3 (every refresh); for 0
// IMMEDIATE when offered, else MAILBOX when offered, else FIFO.
VkPresentModeKHR Wanted_Present_Mode(uint32_t syncInterval, bool immediateOffered, bool mailboxOffered);

// The swap-chain format among the surface's: the first B8G8R8A8_UNORM, else the last R8G8B8A8_UNORM,
// else the first listed. count must be at least 1.
VkSurfaceFormatKHR Choose_Surface_Format(const VkSurfaceFormatKHR* formats, uint32_t count);

// The descriptor of a uniform buffer bound with a first constant and a constant count (16-byte
// constants; 0 = from the start / to the end), limited to maxRange bytes. A first constant at or past
// the buffer's end selects the fallback buffer (useFallback) instead of a descriptor outside the
// buffer.
struct UniformRange {
    bool useFallback;
    VkDeviceSize offset; // from the start of the buffer's allocation range
    VkDeviceSize range;
};
UniformRange Uniform_Buffer_Range(uint32_t byteWidth, uint32_t firstConstant, uint32_t constantCount,
                                  uint32_t maxRange);

class Gpu final : public DeviceResources, public GpuDevice, public GpuContext {
public:
    static constexpr uint32_t STAGE_COUNT = 4; // vertex, pixel, hull, domain
    static constexpr uint32_t CONSTANT_BUFFER_SLOTS = 14;
    static constexpr uint32_t RESOURCE_SLOTS = 16;
    static constexpr uint32_t RENDER_TARGET_SLOTS = 8;

    Gpu();

    // Creates the Vulkan device, allocator, surface, frames, context objects, back buffer and swap
    // chain. On false the back end's last-error text holds the reason, or stays empty; call Teardown.
    bool Create(VkInstance instance, VkPhysicalDevice physicalDevice, Os::Window* window, uint32_t width,
                uint32_t height);
    // Waits for the device, releases everything and destroys the device (nothing without a device).
    void Teardown();

    HRESULT Present(uint32_t syncInterval);
    HRESULT Resize(uint32_t width, uint32_t height);
    // The back buffer with one more reference for the caller; null without one.
    GpuTexture2D* Get_Back_Buffer();
    bool Immediate_Available() const { return immediateAvailable; }
    bool Mailbox_Available() const { return mailboxAvailable; }
    VkPresentModeKHR Present_Mode() const { return presentMode; }
    bool Has_Swap_Chain() const { return swapchain != VK_NULL_HANDLE; }
    VkExtent2D Swap_Chain_Extent() const { return swapExtent; }
    bool Serial_Submission() const { return serialSubmission; }

    // ---- services of the objects (buffers, textures, views) ----
    VkDevice Device() const { return device; }
    const VkPhysicalDeviceProperties& Properties() const { return properties; }
    // D24_UNORM_S8_UINT or D32_SFLOAT_S8_UINT, settled by Create: what the R24G8 family maps onto.
    VkFormat Depth_Format() const { return depthFormat; }
    uint64_t Current_Serial() const { return nextSerial; }
    bool Recording() const { return !deviceLost && frameRecording; }
    VkCommandBuffer Main_Commands() { return Current_Frame().mainCommands; }
    // The command buffer a copy that writes resource (or none) goes into (upload or main).
    VkCommandBuffer Get_Upload_Command_Buffer(ResourceBase* resource);
    // One counted all-commands memory barrier.
    void Full_Barrier(VkCommandBuffer commands);
    // Ends an active rendering, records a full barrier into the main command buffer, asks for a barrier
    // before the next draw and clears the attachments-written flag: the start of every main-buffer copy.
    void Begin_Main_Transfer();
    // Moves the whole image to layout (nothing when it is there already). A move recorded into the main
    // command buffer marks the texture as used in this frame, so its later updates follow in order.
    void Transition_Texture(Texture& texture, VkCommandBuffer commands, VkImageLayout layout);
    // Orders a transfer write to the image before the next transfer of it (layout unchanged).
    void Transfer_Write_Barrier(Texture& texture, VkCommandBuffer commands);
    // Submits everything recorded, waits for it and begins the frame's command buffers again.
    bool Flush_And_Wait();
    // Waits (at most the fence time-out) until the commands of a serial have completed: for the other
    // frame's fence when they were submitted with it, else by submitting the current frame. False when
    // the device is lost or the wait timed out.
    bool Wait_For_Serial(uint64_t serial);
    void End_Rendering();
    bool Is_Bound_As_Attachment(const Texture& texture) const;
    GpuBuffer* Fallback_Buffer() const;
    VkImageView Fallback_View() const { return fallbackView; }
    VkSampler Fallback_Sampler() const { return fallbackSampler; }
    VkPipelineLayout Pipeline_Layout() const { return pipelineLayout; }
    uint64_t Barrier_Count() const { return barrierCount; }
    uint64_t Transition_Count() const { return transitionCount; }
    uint64_t Rendering_Count() const { return renderingCount; }
    bool Fill_Mode_Non_Solid() const { return fillModeNonSolid; }
    bool Host_Query_Reset() const { return hostQueryReset; }
    bool Pipeline_Statistics_Query() const { return pipelineStatisticsQuery; }

    // ---- pipelines (VulkanPipelineCache.cpp) ----
    // The pipeline for the bound state, built on first use; none when it cannot be built (then never
    // tried again while its entry exists). Fills the key it looked up.
    VkPipeline Get_Pipeline(PipelineKey* key);
    void Forget_Pipelines(uint64_t objectId) override;
    // Once per presented frame.
    void End_Frame_Statistics();
    void Get_Statistics_Text(char* out, uint32_t size) override;
    size_t Pipeline_Count() const { return pipelines.size(); }
    const PipelineStatistics& Statistics() const { return statistics; }
    // Counts of what draws recorded, for tests of the caches.
    uint64_t Pipeline_Bind_Count() const { return pipelineBinds; }
    uint64_t Descriptor_Set_Count() const { return descriptorSetsWritten; }
    // The full path of the pipeline cache file; empty when there is none.
    std::string Pipeline_Cache_Path() const;
    // What loading the cache file found at start-up: "none", "loaded" or "refused".
    const char* Pipeline_Cache_Load_Result() const { return cacheLoadResult; }
    // The statistics query between its Begin and End (Begin ends it before a submission).
    Query* Active_Statistics_Query() const { return activeStatisticsQuery; }
    void Set_Active_Statistics_Query(Query* query) { activeStatisticsQuery = query; }

    // ---- GpuDevice ----
    HRESULT CreateBuffer(const GPU_BUFFER_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuBuffer** out) override;
    HRESULT CreateTexture2D(const GPU_TEXTURE2D_DESC* desc, const GPU_SUBRESOURCE_DATA* initial,
                            GpuTexture2D** out) override;
    HRESULT CreateShaderResourceView(GpuResource* resource, const GPU_SHADER_RESOURCE_VIEW_DESC* desc,
                                     GpuShaderResourceView** out) override;
    HRESULT CreateRenderTargetView(GpuResource* resource, const GPU_RENDER_TARGET_VIEW_DESC* desc,
                                   GpuRenderTargetView** out) override;
    HRESULT CreateDepthStencilView(GpuResource* resource, const GPU_DEPTH_STENCIL_VIEW_DESC* desc,
                                   GpuDepthStencilView** out) override;
    HRESULT CreateVertexShader(const void* bytecode, size_t length, void* reserved, GpuVertexShader** out) override;
    HRESULT CreatePixelShader(const void* bytecode, size_t length, void* reserved, GpuPixelShader** out) override;
    HRESULT CreateHullShader(const void* bytecode, size_t length, void* reserved, GpuHullShader** out) override;
    HRESULT CreateDomainShader(const void* bytecode, size_t length, void* reserved, GpuDomainShader** out) override;
    HRESULT CreateInputLayout(const GPU_INPUT_ELEMENT_DESC* elements, uint32_t count, const void* vertexShaderBytecode,
                              size_t length, GpuInputLayout** out) override;
    HRESULT CreateBlendState(const GPU_BLEND_DESC* desc, GpuBlendState** out) override;
    HRESULT CreateDepthStencilState(const GPU_DEPTH_STENCIL_DESC* desc, GpuDepthStencilState** out) override;
    HRESULT CreateRasterizerState(const GPU_RASTERIZER_DESC* desc, GpuRasterizerState** out) override;
    HRESULT CreateSamplerState(const GPU_SAMPLER_DESC* desc, GpuSamplerState** out) override;
    HRESULT CreateQuery(const GPU_QUERY_DESC* desc, GpuQuery** out) override;
    HRESULT CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) override;
    HRESULT Compile_Shader(const void* source, size_t length, const char* sourceName, const GPU_SHADER_MACRO* defines,
                           GpuShaderInclude* include, const char* entryPoint, const char* target, uint32_t flags,
                           GpuBlob** code, GpuBlob** errors) override;
    HRESULT Preprocess_Shader(const void* source, size_t length, const char* sourceName,
                              const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text) override;
    const char* Get_Shader_Binary_Kind() override { return "spirv"; }
    uint32_t Get_Compiler_Version() override;

    // ---- GpuContext ----
    void IASetInputLayout(GpuInputLayout* layout) override;
    void IASetPrimitiveTopology(uint32_t topology) override { primitiveTopology = topology; }
    void IASetVertexBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers, const uint32_t* strides,
                            const uint32_t* offsets) override;
    void IASetIndexBuffer(GpuBuffer* buffer, uint32_t format, uint32_t offset) override;
    void VSSetShader(GpuVertexShader* shader) override { Set_Shader(0, shader); }
    void VSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override
    {
        Set_Constant_Buffers(0, startSlot, count, buffers, nullptr, nullptr);
    }
    void VSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                               const uint32_t* firstConstant, const uint32_t* numConstants) override
    {
        Set_Constant_Buffers(0, startSlot, count, buffers, firstConstant, numConstants);
    }
    void VSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override
    {
        Set_Shader_Resources(0, startSlot, count, views);
    }
    void VSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override
    {
        Set_Samplers(0, startSlot, count, samplers);
    }
    void HSSetShader(GpuHullShader* shader) override { Set_Shader(2, shader); }
    void HSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override
    {
        Set_Constant_Buffers(2, startSlot, count, buffers, nullptr, nullptr);
    }
    void HSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override
    {
        Set_Shader_Resources(2, startSlot, count, views);
    }
    void HSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override
    {
        Set_Samplers(2, startSlot, count, samplers);
    }
    void DSSetShader(GpuDomainShader* shader) override { Set_Shader(3, shader); }
    void DSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override
    {
        Set_Constant_Buffers(3, startSlot, count, buffers, nullptr, nullptr);
    }
    void DSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override
    {
        Set_Shader_Resources(3, startSlot, count, views);
    }
    void DSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override
    {
        Set_Samplers(3, startSlot, count, samplers);
    }
    void PSSetShader(GpuPixelShader* shader) override { Set_Shader(1, shader); }
    void PSSetConstantBuffers(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers) override
    {
        Set_Constant_Buffers(1, startSlot, count, buffers, nullptr, nullptr);
    }
    void PSSetConstantBuffers1(uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                               const uint32_t* firstConstant, const uint32_t* numConstants) override
    {
        Set_Constant_Buffers(1, startSlot, count, buffers, firstConstant, numConstants);
    }
    void PSSetShaderResources(uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views) override
    {
        Set_Shader_Resources(1, startSlot, count, views);
    }
    void PSSetSamplers(uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers) override
    {
        Set_Samplers(1, startSlot, count, samplers);
    }
    void OMSetRenderTargets(uint32_t count, GpuRenderTargetView* const* views, GpuDepthStencilView* depth) override;
    void OMSetBlendState(GpuBlendState* state, const float blendFactor[4], uint32_t sampleMask) override;
    void OMSetDepthStencilState(GpuDepthStencilState* state, uint32_t stencilRef) override;
    void RSSetViewports(uint32_t count, const GPU_VIEWPORT* viewports) override;
    void RSSetState(GpuRasterizerState* state) override;
    void Draw(uint32_t vertexCount, uint32_t startVertex) override;
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) override;
    void DrawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex,
                       uint32_t startInstance) override;
    void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                              uint32_t startInstance) override;
    HRESULT Map(GpuResource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                GPU_MAPPED_SUBRESOURCE* out) override;
    void Unmap(GpuResource* resource, uint32_t subresource) override;
    void UpdateSubresource(GpuResource* resource, uint32_t subresource, const GPU_BOX* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch) override;
    void CopyResource(GpuResource* destination, GpuResource* source) override;
    void CopySubresourceRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, GpuResource* source, uint32_t sourceSubresource,
                               const GPU_BOX* box) override;
    void ResolveSubresource(GpuResource* destination, uint32_t destinationSubresource, GpuResource* source,
                            uint32_t sourceSubresource, uint32_t format) override;
    void ClearRenderTargetView(GpuRenderTargetView* view, const float color[4]) override;
    void ClearDepthStencilView(GpuDepthStencilView* view, uint32_t clearFlags, float depth, uint8_t stencil) override;
    void ClearView(GpuView* view, const float color[4], const GPU_RECT* rects, uint32_t count) override;
    void Begin(GpuQuery* query) override;
    void End(GpuQuery* query) override;
    HRESULT GetData(GpuQuery* query, void* data, uint32_t size, uint32_t flags) override;
    void ClearState() override;
    void Flush() override {}
    bool Supports_Clear_View() override { return true; }
    bool Supports_Constant_Buffer_Offsets() override { return true; }

private:
    ~Gpu() override;

    struct StageState {
        GpuRef<GpuObject> shader;
        GpuRef<GpuBuffer> constantBuffers[CONSTANT_BUFFER_SLOTS];
        uint32_t firstConstant[CONSTANT_BUFFER_SLOTS] = {};
        uint32_t constantCount[CONSTANT_BUFFER_SLOTS] = {};
        GpuRef<GpuShaderResourceView> views[RESOURCE_SLOTS];
        GpuRef<GpuSamplerState> samplers[RESOURCE_SLOTS];
    };

    // What a stage's descriptor set holds; compared byte-wise to skip writing an equal set.
    struct DescriptorContent {
        VkDescriptorSet set;
        uint64_t shaderId;
        VkBuffer buffers[CONSTANT_BUFFER_SLOTS];
        VkDeviceSize offsets[CONSTANT_BUFFER_SLOTS];
        VkDeviceSize ranges[CONSTANT_BUFFER_SLOTS];
        VkImageView views[RESOURCE_SLOTS];
        VkSampler samplers[RESOURCE_SLOTS];
    };
    static_assert(sizeof(DescriptorContent) == 608, "descriptor content is 608 bytes");
    struct VertexBinding {
        VkBuffer buffer;
        VkDeviceSize offset;
        VkDeviceSize stride;
    };

    // Device creation steps (VulkanDevice.cpp).
    bool Create_Logical_Device();
    bool Create_Frames();
    void Begin_Frame();
    void Reset_And_Begin(FrameRecord& frame);
    bool Submit(bool withPresentation);
    bool Create_Back_Buffer(uint32_t width, uint32_t height);
    // Swap chain (VulkanSwapChain.cpp).
    bool Create_Swap_Chain(uint32_t width, uint32_t height);
    void Destroy_Swap_Chain_Images();
    void Recreate_Swap_Chain();
    void Record_Present_Blit();
    // Context objects (VulkanContextObjects.cpp).
    bool Init_Context_Objects();
    void Release_Context_Objects();
    // Context state (VulkanContext.cpp).
    template <class T>
    bool Accept(T* object) const
    {
        return Is_Own_Gpu_Object(object, GpuBackEndTag::Vulkan, Get_Device_Generation());
    }
    Buffer* As_Buffer(GpuResource* resource) const;
    Texture* As_Texture(GpuResource* resource) const;
    const ViewBase* As_View(GpuObject* view) const;
    void Set_Shader(uint32_t stage, GpuObject* shader);
    void Set_Constant_Buffers(uint32_t stage, uint32_t startSlot, uint32_t count, GpuBuffer* const* buffers,
                              const uint32_t* firstConstant, const uint32_t* numConstants);
    void Set_Shader_Resources(uint32_t stage, uint32_t startSlot, uint32_t count, GpuShaderResourceView* const* views);
    void Set_Samplers(uint32_t stage, uint32_t startSlot, uint32_t count, GpuSamplerState* const* samplers);
    void Reset_Context_Caches();
    bool Begin_Rendering(const ViewBase* const* colour, uint32_t colourCount, const ViewBase* depth);
    bool Begin_Bound_Rendering();
    // Draws (VulkanDraw.cpp).
    bool Prepare_Draw();
    bool Update_Descriptor_Set(uint32_t stage);
    VkDescriptorSet Allocate_Descriptor_Set(uint32_t stage);
    bool Bind_Index_Buffer();
    // Pipelines and their cache file (VulkanPipelineCache.cpp).
    VkPipeline Build_Pipeline(const PipelineKey& key);
    void Fill_Pipeline_Key(PipelineKey* key) const;
    void Load_Pipeline_Cache();
    void Save_Pipeline_Cache();
    void Destroy_Pipelines();
    void Clear_Attachment_View(const ViewBase& view, const VkClearValue& value, VkImageAspectFlags aspects,
                               const GPU_RECT* rects, uint32_t count);
    // Copies (VulkanBuffer.cpp, VulkanTextureCopy.cpp).
    HRESULT Map_Buffer(Buffer& buffer, uint32_t mapType, uint32_t mapFlags, GPU_MAPPED_SUBRESOURCE* out);
    void Update_Buffer(Buffer& buffer, const GPU_BOX* box, const void* data);
    void Copy_Buffer_Region(Buffer& destination, uint32_t x, Buffer& source, const GPU_BOX* box);
    HRESULT Map_Texture(Texture& texture, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                        GPU_MAPPED_SUBRESOURCE* out);
    void Unmap_Texture(Texture& texture, uint32_t subresource);
    void Update_Texture(Texture& texture, uint32_t subresource, const GPU_BOX* box, const void* data,
                        uint32_t rowPitch);
    void Copy_Texture_Region(Texture& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                             Texture& source, uint32_t sourceSubresource, const GPU_BOX* box);
    void Resolve_Texture(Texture& destination, uint32_t destinationSubresource, Texture& source,
                         uint32_t sourceSubresource);

    // Device.
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkPhysicalDeviceProperties properties = {};
    VkFormat depthFormat = VK_FORMAT_D24_UNORM_S8_UINT;
    bool serialSubmission = false;
    bool fillModeNonSolid = false;
    bool hostQueryReset = false;
    bool pipelineStatisticsQuery = false;
    bool frameRecording = false; // the current frame's main command buffer is begun
    uint64_t uploadBatch = 0;
    uint64_t barrierCount = 0;
    uint64_t transitionCount = 0;
    uint64_t renderingCount = 0;

    // Window and swap chain.
    Os::Window* window = nullptr;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkSurfaceFormatKHR swapFormat = {};
    VkExtent2D swapExtent = {};
    std::vector<VkImage> swapImages;
    std::vector<VkSemaphore> renderFinished;
    uint32_t imageIndex = 0;
    VkPresentModeKHR presentMode = VK_PRESENT_MODE_FIFO_KHR;
    bool immediateAvailable = false;
    bool mailboxAvailable = false;
    Texture* backBuffer = nullptr; // one reference

    // Context state.
    StageState stages[STAGE_COUNT];
    GpuRef<GpuInputLayout> inputLayout;
    uint32_t primitiveTopology = 0;
    GpuRef<GpuBuffer> vertexBuffers[RESOURCE_SLOTS];
    uint32_t vertexStrides[RESOURCE_SLOTS] = {};
    uint32_t vertexOffsets[RESOURCE_SLOTS] = {};
    GpuRef<GpuBuffer> indexBuffer;
    uint32_t indexFormat = 57; // R16_UINT
    uint32_t indexOffset = 0;
    GpuRef<GpuBlendState> blendState;
    float blendFactor[4] = {1, 1, 1, 1};
    GpuRef<GpuDepthStencilState> depthStencilState;
    uint32_t stencilRef = 0;
    GpuRef<GpuRasterizerState> rasterizerState;
    GPU_VIEWPORT viewport = {};
    bool viewportSet = false;
    GpuRef<GpuRenderTargetView> renderTargets[RENDER_TARGET_SLOTS];
    GpuRef<GpuDepthStencilView> depthTarget;
    bool renderingActive = false;
    bool barrierBeforeNextDraw = false;
    bool attachmentsWritten = false;
    bool dynamicStateDirty = true;
    VkExtent2D renderExtent = {};

    // Context objects.
    VkDescriptorSetLayout setLayouts[STAGE_COUNT] = {};
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    GpuRef<GpuTexture2D> fallbackTexture;
    VkImageView fallbackView = VK_NULL_HANDLE;
    GpuRef<GpuBuffer> fallbackBuffer;
    VkSampler fallbackSampler = VK_NULL_HANDLE;

    // Pipelines.
    PipelineMap pipelines;
    VkPipelineCache pipelineCache = VK_NULL_HANDLE;
    PipelineStatistics statistics;
    const char* cacheLoadResult = "none";

    // Recording caches, reset at the start of every frame.
    VkPipeline boundPipeline = VK_NULL_HANDLE;
    VkPrimitiveTopology boundTopology = VK_PRIMITIVE_TOPOLOGY_MAX_ENUM;
    VertexBinding vertexBindings[RESOURCE_SLOTS] = {};
    VkBuffer boundIndexBuffer = VK_NULL_HANDLE;
    VkDeviceSize boundIndexOffset = 0;
    VkIndexType boundIndexType = VK_INDEX_TYPE_UINT16;
    DescriptorContent lastContent[STAGE_COUNT] = {};
    uint64_t pipelineBinds = 0;
    uint64_t descriptorSetsWritten = 0;
    Query* activeStatisticsQuery = nullptr;

    friend class DeviceResources; // deletes an abandoned device object
};

// Vulkan sampler description for a GPU_SAMPLER_DESC; maxAnisotropyLimit is the device limit.
VkSamplerCreateInfo Translate_Sampler(const GPU_SAMPLER_DESC& desc, float maxAnisotropyLimit);

} // namespace vkdev
