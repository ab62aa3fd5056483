/*
 * Turns SPIR-V code into reference-counted shader objects and makes the Vulkan modules that
 * pipelines use. The four creation functions share one template, which allocates the object and
 * leaves copying, reflection, validation and module creation to Init. GetLinkedModule later
 * derives variants from the words Init kept, one for each previous stage that needs other input
 * locations. A shader holds its device from constructor to destructor, so the device can still
 * take back its modules at the end.
 */
#include "Renderer/Gpu/Vulkan/VulkanShader.h"

#include <atomic>
#include <cstring>

#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"

namespace vkdev {
namespace {

// Shortest module the creation accepts: the 5-word header.
constexpr size_t MIN_SHADER_BYTES = 20;

template <class Interface>
HRESULT Create(DeviceResources& device, uint32_t stageIndex, const void* code, size_t length, Interface** out,
               SpirvCheck check)
{
    if (out != nullptr)
        *out = nullptr;
    // Tested before the null out, so bad code gives E_INVALIDARG even when no object is wanted. A
    // length of 20 passes, 16 is too short and 22 is not whole words.
    if (code == nullptr || length < MIN_SHADER_BYTES || length % 4 != 0)
        return E_INVALIDARG;
    if (out == nullptr)
        return S_FALSE;
    auto* shader = new Shader<Interface>(device, stageIndex);
    const HRESULT result = shader->Init(code, length, check);
    if (FAILED(result)) {
        // The count starts at 1, so this deletes the shader, and its destructor undoes the listing
        // and the device hold.
        shader->Release();
        return result;
    }
    *out = shader;
    return S_OK;
}

} // namespace

ShaderBase::ShaderBase(DeviceResources& device, uint32_t stageIndex)
    : device(device), stageIndex(stageIndex), objectId(device.Next_Object_Id())
{
    device.Add_Object_Hold();
    device.List_Native_Holder(this);
}

ShaderBase::~ShaderBase()
{
    // Pipelines go first, while the id in their keys still belongs to a living shader.
    device.Forget_Pipelines(objectId);
    Drop_Native();
    device.Unlist_Native_Holder(this);
    // Last: the device may delete itself with its last hold.
    device.Release_Object_Hold();
}

// Runs from the destructor and can also be called on a living shader. Clearing the handles keeps a
// second call from queuing a module twice.
void ShaderBase::Drop_Native()
{
    if (defaultModule != VK_NULL_HANDLE)
        device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, reinterpret_cast<uint64_t>(defaultModule), nullptr);
    for (const auto& linked : linkedModules) {
        if (linked.second != VK_NULL_HANDLE)
            device.Defer_Destroy(VK_OBJECT_TYPE_SHADER_MODULE, reinterpret_cast<uint64_t>(linked.second), nullptr);
    }
    defaultModule = VK_NULL_HANDLE;
    linkedModules.clear();
}

HRESULT ShaderBase::Init(const void* code, size_t length, SpirvCheck spirvCheck)
{
    check = spirvCheck;
    words.resize(length / 4);
    // Copying into words also gives the code 4-byte alignment, which the caller's pointer need not
    // have.
    std::memcpy(words.data(), code, words.size() * 4);
    if (!ReflectSpirv(words, stageIndex, &reflection))
        return E_INVALIDARG;
    // The rewritten words are what the driver gets, so they are what is validated.
    if (check == SpirvCheck::Full && !Validate_Spirv(words.data(), words.size(), nullptr, 0))
        return E_INVALIDARG;
    if (!device.Create_Shader_Module(words.data(), words.size(), &defaultModule))
        return E_FAIL;
    return S_OK;
}

HRESULT Create_Vertex_Shader(DeviceResources& device, const void* code, size_t length, GpuVertexShader** out,
                             SpirvCheck check)
{
    return Create(device, SHADER_STAGE_VERTEX, code, length, out, check);
}
HRESULT Create_Pixel_Shader(DeviceResources& device, const void* code, size_t length, GpuPixelShader** out,
                            SpirvCheck check)
{
    return Create(device, SHADER_STAGE_PIXEL, code, length, out, check);
}
HRESULT Create_Hull_Shader(DeviceResources& device, const void* code, size_t length, GpuHullShader** out,
                           SpirvCheck check)
{
    return Create(device, SHADER_STAGE_HULL, code, length, out, check);
}
HRESULT Create_Domain_Shader(DeviceResources& device, const void* code, size_t length, GpuDomainShader** out,
                             SpirvCheck check)
{
    return Create(device, SHADER_STAGE_DOMAIN, code, length, out, check);
}

ShaderBase* Shader_Base_Of(GpuObject* shader)
{
    if (shader == nullptr || shader->Get_Back_End_Tag() != GpuBackEndTag::Vulkan)
        return nullptr;
    // The void pointer must come from a ShaderBase pointer, as Shader::Get_Native ensures: with
    // two base classes, the object's own address may differ.
    return static_cast<ShaderBase*>(shader->Get_Native());
}

VkShaderModule GetLinkedModule(ShaderBase& shader, const ShaderBase* previous)
{
    if (previous == nullptr)
        return shader.defaultModule;
    const uint64_t previousId = previous->Get_Object_Id();
    for (const auto& linked : shader.linkedModules) {
        if (linked.first == previousId)
            return linked.second != VK_NULL_HANDLE ? linked.second : shader.defaultModule;
    }
    // Patched as a copy, because the original words serve as the source for other previous stages.
    std::vector<uint32_t> copy = shader.words;
    if (!PatchInputLocations(copy, shader.reflection, previous->Get_Reflection())) {
        // Remembering the pair with no module spares later builds the copy and the comparison.
        shader.linkedModules.emplace_back(previousId, VK_NULL_HANDLE);
        return shader.defaultModule;
    }
    // What the driver gets is validated, linked modules included.
    if (shader.check == SpirvCheck::Full && !Validate_Spirv(copy.data(), copy.size(), nullptr, 0))
        return VK_NULL_HANDLE;
    VkShaderModule module = VK_NULL_HANDLE;
    if (!shader.device.Create_Shader_Module(copy.data(), copy.size(), &module))
        return VK_NULL_HANDLE;
    shader.linkedModules.emplace_back(previousId, module);
    return module;
}

} // namespace vkdev
