// Shader objects, linked modules and destruction over a fake Vulkan device that records the modules
// it is asked to make and destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanShader.h"
#include "Tests/Renderer/Gpu/HlslCompiler/SpirvModuleBuilder.h"

namespace {

struct FakeModules {
  uint64_t nextHandle = 0x5000;
  bool refuse = false;
  std::map<uint64_t, std::vector<uint32_t>> created; // handle -> the words it was made from
  std::vector<uint64_t> destroyed;
};
FakeModules* fake = nullptr;

VKAPI_ATTR VkResult VKAPI_CALL Create_Module(VkDevice, const VkShaderModuleCreateInfo* info,
                                             const VkAllocationCallbacks*, VkShaderModule* out)
{
  if (fake->refuse) return VK_ERROR_OUT_OF_HOST_MEMORY;
  const uint64_t handle = fake->nextHandle++;
  fake->created[handle].assign(info->pCode, info->pCode + info->codeSize / 4);
  *out = reinterpret_cast<VkShaderModule>(handle);
  return VK_SUCCESS;
}
VKAPI_ATTR void VKAPI_CALL Destroy_Module(VkDevice, VkShaderModule module, const VkAllocationCallbacks*)
{
  fake->destroyed.push_back(reinterpret_cast<uint64_t>(module));
}

class FakeDevice : public vkdev::DeviceResources {
public:
  FakeDevice() { device = reinterpret_cast<VkDevice>(0xD0); }
  ~FakeDevice() override { Reclaim_All(); }
  void Reclaim_All()
  {
    for (vkdev::FrameRecord& frame : frames) Run_Deferred_Destructions(frame.deferred);
  }
};

class SpirvShaderObject : public ::testing::Test {
protected:
  void SetUp() override
  {
    fake = &modules;
    savedCreate = vkCreateShaderModule;
    savedDestroy = vkDestroyShaderModule;
    vkCreateShaderModule = Create_Module;
    vkDestroyShaderModule = Destroy_Module;
  }
  void TearDown() override
  {
    vkCreateShaderModule = savedCreate;
    vkDestroyShaderModule = savedDestroy;
    fake = nullptr;
  }

  static uint64_t Handle(VkShaderModule module) { return reinterpret_cast<uint64_t>(module); }
  static int32_t Location_Of(const std::vector<uint32_t>& words, uint32_t id)
  {
    for (size_t at = 5; at + 3 < words.size() && (words[at] >> 16) != 0; at += words[at] >> 16)
      if ((words[at] & 0xFFFF) == 71 && words[at + 1] == id && words[at + 2] == SPV_LOCATION)
        return static_cast<int32_t>(words[at + 3]);
    return -1;
  }

  FakeModules modules;
  PFN_vkCreateShaderModule savedCreate = nullptr;
  PFN_vkDestroyShaderModule savedDestroy = nullptr;
};

TEST_F(SpirvShaderObject, CreationChecksCodeBeforeMakingAModule)
{
  FakeDevice device;
  const std::vector<uint32_t> good = SpirvModuleBuilder().Resource(10, SPV_UNIFORM, 0, 1).words;
  std::vector<uint32_t> badMagic = good;
  badMagic[0] = 0;
  struct Case {
    const char* what;
    const void* code;
    size_t length;
    bool wantOut;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no code", nullptr, 20, true, E_INVALIDARG},
      {"16 bytes", good.data(), 16, true, E_INVALIDARG},
      {"not whole words", good.data(), 22, true, E_INVALIDARG},
      {"rejected by reflection", badMagic.data(), badMagic.size() * 4, true, E_INVALIDARG},
      {"no out pointer", good.data(), good.size() * 4, false, S_FALSE},
  };
  for (const Case& c : cases) {
    GpuPixelShader* shader = reinterpret_cast<GpuPixelShader*>(0x1);
    EXPECT_EQ(vkdev::Create_Pixel_Shader(device, c.code, c.length, c.wantOut ? &shader : nullptr), c.expected)
        << c.what;
    if (c.wantOut) {
      EXPECT_EQ(shader, nullptr) << c.what;
    }
  }
  EXPECT_TRUE(modules.created.empty());

  modules.refuse = true;
  GpuRef<GpuPixelShader> refused;
  EXPECT_EQ(vkdev::Create_Pixel_Shader(device, good.data(), good.size() * 4, refused.Put()), E_FAIL);
  EXPECT_FALSE(refused);
  EXPECT_EQ(device.Get_Live_Object_Count(), 0u) << "the half-built shader gave its device hold back";
}

TEST_F(SpirvShaderObject, AShaderHoldsTheRewrittenModuleAndItsReflection)
{
  FakeDevice device;
  const std::vector<uint32_t> code = SpirvModuleBuilder()
                                         .Extension("SPV_GOOGLE_hlsl_functionality1")
                                         .Resource(10, SPV_UNIFORM_CONSTANT, 0, 31)
                                         .Interface(11, SPV_OUTPUT, 0, "TEXCOORD3")
                                         .words;
  GpuRef<GpuDomainShader> shader;
  ASSERT_EQ(vkdev::Create_Domain_Shader(device, code.data(), code.size() * 4, shader.Put()), S_OK);
  EXPECT_EQ(shader->Get_Back_End_Tag(), GpuBackEndTag::Vulkan);
  EXPECT_EQ(shader->Get_Device_Generation(), device.Get_Device_Generation());
  EXPECT_EQ(device.Get_Live_Object_Count(), 1u);

  vkdev::ShaderBase* base = vkdev::Shader_Base_Of(shader.Get());
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->Get_Stage_Index(), vkdev::SHADER_STAGE_DOMAIN);
  EXPECT_EQ(base->Get_Reflection().textureMask, 1u << 15);
  EXPECT_EQ(base->Get_Reflection().outputs[0].semanticIndex, 3u);
  ASSERT_EQ(modules.created.size(), 1u);
  EXPECT_EQ(modules.created.begin()->second, base->Get_Words()) << "the module is made from the rewritten words";
  EXPECT_LT(base->Get_Words().size(), code.size());
}

TEST_F(SpirvShaderObject, LinkedModulesAreMadeOncePerPairAndDestroyedWithTheShader)
{
  FakeDevice device;
  const std::vector<uint32_t> vertexCode =
      SpirvModuleBuilder().Interface(1, SPV_OUTPUT, 0, "TEXCOORD0").Interface(2, SPV_OUTPUT, 1, "COLOR0").words;
  const std::vector<uint32_t> sameOrderCode =
      SpirvModuleBuilder().Interface(1, SPV_OUTPUT, 0, "TEXCOORD1").Interface(2, SPV_OUTPUT, 2, "COLOR0").words;
  const std::vector<uint32_t> pixelCode = SpirvModuleBuilder().Interface(7, SPV_INPUT, 2, "COLOR0").words;
  GpuRef<GpuVertexShader> vertex;
  GpuRef<GpuVertexShader> sameOrder;
  GpuRef<GpuPixelShader> pixel;
  ASSERT_EQ(vkdev::Create_Vertex_Shader(device, vertexCode.data(), vertexCode.size() * 4, vertex.Put()), S_OK);
  ASSERT_EQ(vkdev::Create_Vertex_Shader(device, sameOrderCode.data(), sameOrderCode.size() * 4, sameOrder.Put()),
            S_OK);
  ASSERT_EQ(vkdev::Create_Pixel_Shader(device, pixelCode.data(), pixelCode.size() * 4, pixel.Put()), S_OK);
  vkdev::ShaderBase& pixelBase = *vkdev::Shader_Base_Of(pixel.Get());
  const vkdev::ShaderBase* vertexBase = vkdev::Shader_Base_Of(vertex.Get());
  const vkdev::ShaderBase* sameOrderBase = vkdev::Shader_Base_Of(sameOrder.Get());
  const VkShaderModule defaultModule = pixelBase.Get_Default_Module();
  ASSERT_EQ(modules.created.size(), 3u);

  EXPECT_EQ(vkdev::GetLinkedModule(pixelBase, nullptr), defaultModule);

  // COLOR0 at location 2 against a vertex shader that writes it at 1: a module of its own.
  const VkShaderModule linked = vkdev::GetLinkedModule(pixelBase, vertexBase);
  ASSERT_NE(linked, VK_NULL_HANDLE);
  EXPECT_NE(linked, defaultModule);
  EXPECT_EQ(Location_Of(modules.created[Handle(linked)], 7), 1);
  EXPECT_EQ(Location_Of(pixelBase.Get_Words(), 7), 2) << "the shader's own words stay as they were";
  EXPECT_EQ(vkdev::GetLinkedModule(pixelBase, vertexBase), linked);
  EXPECT_EQ(modules.created.size(), 4u) << "the second draw of the pair reuses the module";

  // A pair that needs no change is remembered and served by the default module.
  EXPECT_EQ(vkdev::GetLinkedModule(pixelBase, sameOrderBase), defaultModule);
  EXPECT_EQ(vkdev::GetLinkedModule(pixelBase, sameOrderBase), defaultModule);
  EXPECT_EQ(pixelBase.Get_Linked_Module_Count(), 2u);
  EXPECT_EQ(modules.created.size(), 4u);

  pixel.Reset();
  device.Reclaim_All();
  std::vector<uint64_t> expected{Handle(defaultModule), Handle(linked)};
  std::sort(modules.destroyed.begin(), modules.destroyed.end());
  EXPECT_EQ(modules.destroyed, expected);
  EXPECT_EQ(device.Get_Live_Object_Count(), 2u);
}

TEST_F(SpirvShaderObject, ARefusedLinkedModuleIsTriedAgainLater)
{
  FakeDevice device;
  const std::vector<uint32_t> vertexCode = SpirvModuleBuilder().Interface(1, SPV_OUTPUT, 1, "COLOR0").words;
  const std::vector<uint32_t> pixelCode = SpirvModuleBuilder().Interface(7, SPV_INPUT, 2, "COLOR0").words;
  GpuRef<GpuVertexShader> vertex;
  GpuRef<GpuPixelShader> pixel;
  ASSERT_EQ(vkdev::Create_Vertex_Shader(device, vertexCode.data(), vertexCode.size() * 4, vertex.Put()), S_OK);
  ASSERT_EQ(vkdev::Create_Pixel_Shader(device, pixelCode.data(), pixelCode.size() * 4, pixel.Put()), S_OK);
  vkdev::ShaderBase& pixelBase = *vkdev::Shader_Base_Of(pixel.Get());

  modules.refuse = true;
  EXPECT_EQ(vkdev::GetLinkedModule(pixelBase, vkdev::Shader_Base_Of(vertex.Get())), VK_NULL_HANDLE);
  EXPECT_EQ(pixelBase.Get_Linked_Module_Count(), 0u);
  modules.refuse = false;
  EXPECT_NE(vkdev::GetLinkedModule(pixelBase, vkdev::Shader_Base_Of(vertex.Get())), VK_NULL_HANDLE);
  EXPECT_EQ(pixelBase.Get_Linked_Module_Count(), 1u);
}

} // namespace
