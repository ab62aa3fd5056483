#pragma once
// The Vulkan back end's shader objects (vertex, pixel, hull, domain). A shader keeps its SPIR-V as
// rewritten by the reflection reader, the reflection record the draws use to write only the
// descriptors it reads, the default Vulkan module, and the modules linked against particular
// previous-stage shaders (one per pair, made only when an input location actually moves).
// Render thread only, except the atomic reference count.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/Vulkan/VulkanApi.h"
#include "Renderer/Gpu/Vulkan/VulkanDeviceResources.h"
#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"

namespace vkdev {

// How much of a module shader creation checks before Vulkan sees it. The device always asks for Full:
// code can come from a disk cache, and invalid SPIR-V handed to a driver is undefined behaviour.
enum class SpirvCheck {
    Full,          // the reflection reader's structure checks, then the compiler library's validation
    Structure_Only // the reflection reader's checks alone (tests with modules built in code)
};

// The part every shader object shares; a shader's Get_Native returns it.
class ShaderBase : public NativeHolder {
public:
    ShaderBase(const ShaderBase&) = delete;
    ShaderBase& operator=(const ShaderBase&) = delete;

    uint32_t Get_Stage_Index() const { return stageIndex; }
    // From the device's object ids; pipeline keys name shaders by it.
    uint64_t Get_Object_Id() const { return objectId; }
    const std::vector<uint32_t>& Get_Words() const { return words; }
    const SpirvReflection& Get_Reflection() const { return reflection; }
    VkShaderModule Get_Default_Module() const { return defaultModule; }
    size_t Get_Linked_Module_Count() const { return linkedModules.size(); }
    // The modules go; the code and its reflection stay.
    void Drop_Native() override;

protected:
    ShaderBase(DeviceResources& device, uint32_t stageIndex);
    // Hands every module to the device's deferred destruction, then gives up the device hold.
    ~ShaderBase();

    // Copies and reflects the code and makes the default module: S_OK, E_INVALIDARG for a module the
    // reader or the validation rejects, E_FAIL when Vulkan refuses the module.
    HRESULT Init(const void* code, size_t length, SpirvCheck check);

private:
    friend VkShaderModule GetLinkedModule(ShaderBase& shader, const ShaderBase* previous);

    DeviceResources& device;
    const uint32_t stageIndex;
    const uint64_t objectId;
    std::vector<uint32_t> words;
    SpirvReflection reflection{};
    VkShaderModule defaultModule = VK_NULL_HANDLE;
    SpirvCheck check = SpirvCheck::Full; // applied to the linked modules as well
    // {previous-stage shader's object id, linked module or none when the default module serves}.
    std::vector<std::pair<uint64_t, VkShaderModule>> linkedModules;
};

// A shader object for one GPU interface (GpuVertexShader, GpuPixelShader, GpuHullShader,
// GpuDomainShader).
template <class Interface>
class Shader final : public Interface, public ShaderBase {
public:
    Shader(DeviceResources& device, uint32_t stageIndex)
        : Interface(GpuBackEndTag::Vulkan, device.Get_Device_Generation()), ShaderBase(device, stageIndex)
    {}
    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override
    {
        const uint32_t left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    void* Get_Native() override { return static_cast<ShaderBase*>(this); }
    using ShaderBase::Init;

private:
    std::atomic<uint32_t> count{1};
};

// GpuDevice::Create*Shader: E_INVALIDARG for missing code or a length below 20 or not a multiple of
// 4; 1 (S_FALSE) and nothing created for a null out; E_INVALIDARG when reflection or validation
// (without a loaded compiler library nothing passes Full) rejects the module; E_FAIL when Vulkan
// refuses it; else S_OK with the shader (count 1) in out.
HRESULT Create_Vertex_Shader(DeviceResources& device, const void* code, size_t length, GpuVertexShader** out,
                             SpirvCheck check = SpirvCheck::Full);
HRESULT Create_Pixel_Shader(DeviceResources& device, const void* code, size_t length, GpuPixelShader** out,
                            SpirvCheck check = SpirvCheck::Full);
HRESULT Create_Hull_Shader(DeviceResources& device, const void* code, size_t length, GpuHullShader** out,
                           SpirvCheck check = SpirvCheck::Full);
HRESULT Create_Domain_Shader(DeviceResources& device, const void* code, size_t length, GpuDomainShader** out,
                             SpirvCheck check = SpirvCheck::Full);

// The shader behind a vertex, pixel, hull or domain shader object of this back end; null for null or
// another back end's object.
ShaderBase* Shader_Base_Of(GpuObject* shader);

// The module a pipeline uses for shader after the stage previous (none: the default module). A pair
// whose locations already agree is remembered and served by the default module; a pair that needs
// moved locations gets its own module, made once and validated first like every module (for shaders
// made with the full check). VK_NULL_HANDLE when the validation or Vulkan refuses the linked module
// (nothing is remembered then, so a later pipeline build tries again).
VkShaderModule GetLinkedModule(ShaderBase& shader, const ShaderBase* previous);

} // namespace vkdev
