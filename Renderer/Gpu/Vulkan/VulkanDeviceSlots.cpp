// GpuDevice slots of vkdev::Gpu whose objects other parts of this back end provide: shaders and the
// shader compiler forward to their own files.
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanShader.h"

namespace vkdev {
// Each slot here passes its arguments unchanged to a free function of the shader or HLSL compiler
// code and returns that function's result, so checks and error codes come from there. The four
// shader slots also pass this device, with which the shader object is made, and drop their unnamed
// third parameter.
HRESULT Gpu::CreateVertexShader(const void* code, size_t length, void*, GpuVertexShader** out)
{
    return Create_Vertex_Shader(*this, code, length, out);
}
HRESULT Gpu::CreatePixelShader(const void* code, size_t length, void*, GpuPixelShader** out)
{
    return Create_Pixel_Shader(*this, code, length, out);
}
HRESULT Gpu::CreateHullShader(const void* code, size_t length, void*, GpuHullShader** out)
{
    return Create_Hull_Shader(*this, code, length, out);
}
HRESULT Gpu::CreateDomainShader(const void* code, size_t length, void*, GpuDomainShader** out)
{
    return Create_Domain_Shader(*this, code, length, out);
}
// Needs nothing from the device: source, defines, include handler and both output blobs go
// straight through, so no member of the device is read or changed.
HRESULT Gpu::Compile_Shader(const void* source, size_t length, const char* sourceName, const GPU_SHADER_MACRO* defines,
                            GpuShaderInclude* include, const char* entryPoint, const char* target, uint32_t flags,
                            GpuBlob** code, GpuBlob** errors)
{
    return Compile_Hlsl_Shader(source, length, sourceName, defines, include, entryPoint, target, flags, code, errors);
}

HRESULT Gpu::Preprocess_Shader(const void* source, size_t length, const char* sourceName,
                               const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text)
{
    return Preprocess_Hlsl_Shader(source, length, sourceName, defines, include, text);
}

// Takes the number from the compiler code rather than keeping a copy here that could fall out of
// step.
uint32_t Gpu::Get_Compiler_Version()
{
    return Hlsl_Compiler_Version();
}

} // namespace vkdev
