// GpuDevice slots of vkdev::Gpu whose objects other parts of this back end provide: shaders and the
// shader compiler forward to their own files; input layouts, state objects and queries answer E_FAIL
// (no object) until they exist.
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanShader.h"

namespace vkdev {
namespace {

template <class T>
HRESULT No_Object(T** out)
{
  if (out != nullptr) *out = nullptr;
  return E_FAIL;
}

} // namespace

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
HRESULT Gpu::CreateInputLayout(const GPU_INPUT_ELEMENT_DESC*, uint32_t, const void*, size_t, GpuInputLayout** out)
{
  return No_Object(out);
}
HRESULT Gpu::CreateBlendState(const GPU_BLEND_DESC*, GpuBlendState** out) { return No_Object(out); }
HRESULT Gpu::CreateDepthStencilState(const GPU_DEPTH_STENCIL_DESC*, GpuDepthStencilState** out)
{
  return No_Object(out);
}
HRESULT Gpu::CreateRasterizerState(const GPU_RASTERIZER_DESC*, GpuRasterizerState** out) { return No_Object(out); }
HRESULT Gpu::CreateSamplerState(const GPU_SAMPLER_DESC*, GpuSamplerState** out) { return No_Object(out); }
HRESULT Gpu::CreateQuery(const GPU_QUERY_DESC*, GpuQuery** out) { return No_Object(out); }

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

uint32_t Gpu::Get_Compiler_Version() { return Hlsl_Compiler_Version(); }

} // namespace vkdev
