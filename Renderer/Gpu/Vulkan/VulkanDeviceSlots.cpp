// GpuDevice slots of vkdev::Gpu whose objects other parts of this back end provide: shaders, input
// layouts, state objects and queries answer E_FAIL (no object) until they exist, and the shader
// compiler slots answer as without a compiler.
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"

namespace vkdev {
namespace {

template <class T>
HRESULT No_Object(T** out)
{
  if (out != nullptr) *out = nullptr;
  return E_FAIL;
}

} // namespace

HRESULT Gpu::CreateVertexShader(const void*, size_t, void*, GpuVertexShader** out) { return No_Object(out); }
HRESULT Gpu::CreatePixelShader(const void*, size_t, void*, GpuPixelShader** out) { return No_Object(out); }
HRESULT Gpu::CreateHullShader(const void*, size_t, void*, GpuHullShader** out) { return No_Object(out); }
HRESULT Gpu::CreateDomainShader(const void*, size_t, void*, GpuDomainShader** out) { return No_Object(out); }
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

HRESULT Gpu::Compile_Shader(const void*, size_t, const char*, const GPU_SHADER_MACRO*, GpuShaderInclude*, const char*,
                            const char*, uint32_t, GpuBlob** code, GpuBlob** errors)
{
  if (code != nullptr) *code = nullptr;
  if (errors != nullptr) *errors = nullptr;
  return E_FAIL;
}

HRESULT Gpu::Preprocess_Shader(const void*, size_t, const char*, const GPU_SHADER_MACRO*, GpuShaderInclude*,
                               GpuBlob** text)
{
  if (text != nullptr) *text = nullptr;
  return E_FAIL;
}

uint32_t Gpu::Get_Compiler_Version() { return 0; }

} // namespace vkdev
