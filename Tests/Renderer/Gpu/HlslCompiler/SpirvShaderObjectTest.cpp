// Shader objects, linked modules and destruction over a fake Vulkan device that records the modules
// it is asked to make and destroy.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanShader.h"
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"
#include "Tests/Renderer/Gpu/HlslCompiler/SpirvModuleBuilder.h"

namespace {

// Modules built in code are well-formed but not complete programs: only the reader's checks apply.
constexpr vkdev::SpirvCheck STRUCTURE = vkdev::SpirvCheck::Structure_Only;

// The driver's side of the tests: it hands out handles, keeps the words of each module and logs
// destructions. Handles count upwards, so a module made earlier has the lower handle, and none
// equals VK_NULL_HANDLE.
struct FakeModules {
    uint64_t nextHandle = 0x5000;
    bool refuse = false;
    std::map<uint64_t, std::vector<uint32_t>> created; // handle -> the words it was made from
    std::vector<uint64_t> destroyed;
};
// Vulkan entry points are plain functions without a context argument, so the replacements reach
// the running test's state through this pointer. It is set only between SetUp and TearDown.
FakeModules* fake = nullptr;

VKAPI_ATTR VkResult VKAPI_CALL Create_Module(VkDevice, const VkShaderModuleCreateInfo* info,
                                             const VkAllocationCallbacks*, VkShaderModule* out)
{
    // Refuses before a handle is taken, so a failed creation leaves no trace in the records.
    if (fake->refuse)
        return VK_ERROR_OUT_OF_HOST_MEMORY;
    const uint64_t handle = fake->nextHandle++;
    // codeSize is in bytes, the vector in words.
    fake->created[handle].assign(info->pCode, info->pCode + info->codeSize / 4);
    *out = reinterpret_cast<VkShaderModule>(handle);
    return VK_SUCCESS;
}
// Only logs the handle. The entry in created stays, so a module's words can still be read after
// its destruction.
VKAPI_ATTR void VKAPI_CALL Destroy_Module(VkDevice, VkShaderModule module, const VkAllocationCallbacks*)
{
    fake->destroyed.push_back(reinterpret_cast<uint64_t>(module));
}

// A device without a driver behind it. Its handle is just a non-null value, which the replaced
// module functions ignore.
class FakeDevice : public vkdev::DeviceResources {
public:
    FakeDevice() { device = reinterpret_cast<VkDevice>(0xD0); }
    // Runs what is still queued while the fake functions are installed, since a device local to a
    // test body dies before TearDown. Shaders declared after the device are released before it, so
    // their modules are in the queue by then.
    ~FakeDevice() override { Reclaim_All(); }
    // Empties the deferred list of each frame at once, without waiting for any frame to finish.
    void Reclaim_All()
    {
        for (vkdev::FrameRecord& frame : frames)
            Run_Deferred_Destructions(frame.deferred);
    }
};

// Swaps the global Vulkan function pointers for the fakes around each test. The tests rely on this
// for counting modules and for provoking failures.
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
    // Puts the saved pointers back, so later tests in the same process do not call into a fake
    // whose state is gone.
    void TearDown() override
    {
        vkCreateShaderModule = savedCreate;
        vkDestroyShaderModule = savedDestroy;
        fake = nullptr;
    }

    static uint64_t Handle(VkShaderModule module) { return reinterpret_cast<uint64_t>(module); }
    // Stops at a word count of 0 and at the end of the vector. It gives -1 for an empty vector
    // too, which is what created[] returns for an unknown handle.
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

// Bad arguments and refused code must fail before the driver is asked for a module. Good code
// without an out pointer is only checked: it gives S_FALSE and makes nothing.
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
    // Lengths are in bytes: 16 is shorter than the 20-byte header, and 22 is not a multiple of 4.
    const Case cases[] = {
        {"no code", nullptr, 20, true, E_INVALIDARG},
        {"16 bytes", good.data(), 16, true, E_INVALIDARG},
        {"not whole words", good.data(), 22, true, E_INVALIDARG},
        {"rejected by reflection", badMagic.data(), badMagic.size() * 4, true, E_INVALIDARG},
        {"no out pointer", good.data(), good.size() * 4, false, S_FALSE},
    };
    for (const Case& c : cases) {
        // A non-null start value shows that a failed call clears the out pointer. It must never be
        // dereferenced or released.
        GpuPixelShader* shader = reinterpret_cast<GpuPixelShader*>(0x1);
        EXPECT_EQ(vkdev::Create_Pixel_Shader(device, c.code, c.length, c.wantOut ? &shader : nullptr, STRUCTURE),
                  c.expected)
            << c.what;
        if (c.wantOut) {
            EXPECT_EQ(shader, nullptr) << c.what;
        }
    }
    EXPECT_TRUE(modules.created.empty());

    // The code is good this time, so the failure comes from the driver and is reported as E_FAIL
    // instead of E_INVALIDARG.
    modules.refuse = true;
    GpuRef<GpuPixelShader> refused;
    EXPECT_EQ(vkdev::Create_Pixel_Shader(device, good.data(), good.size() * 4, refused.Put(), STRUCTURE), E_FAIL);
    EXPECT_FALSE(refused);
    EXPECT_EQ(device.Get_Live_Object_Count(), 0u) << "the half-built shader gave its device hold back";
}

// Follows one shader from its code to the module: the driver gets the rewritten words, and the
// shader keeps those words together with the reflection read from the original ones.
TEST_F(SpirvShaderObject, AShaderHoldsTheRewrittenModuleAndItsReflection)
{
    FakeDevice device;
    const std::vector<uint32_t> code = SpirvModuleBuilder()
                                           .Extension("SPV_GOOGLE_hlsl_functionality1")
                                           .Resource(10, SPV_UNIFORM_CONSTANT, 0, 31)
                                           .Interface(11, SPV_OUTPUT, 0, "TEXCOORD3")
                                           .words;
    GpuRef<GpuDomainShader> shader;
    ASSERT_EQ(vkdev::Create_Domain_Shader(device, code.data(), code.size() * 4, shader.Put(), STRUCTURE), S_OK);
    EXPECT_EQ(shader->Get_Back_End_Tag(), GpuBackEndTag::Vulkan);
    EXPECT_EQ(shader->Get_Device_Generation(), device.Get_Device_Generation());
    EXPECT_EQ(device.Get_Live_Object_Count(), 1u);

    vkdev::ShaderBase* base = vkdev::Shader_Base_Of(shader.Get());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->Get_Stage_Index(), vkdev::SHADER_STAGE_DOMAIN);
    // Binding 31 is texture slot 31 - 16 = 15.
    EXPECT_EQ(base->Get_Reflection().textureMask, 1u << 15);
    EXPECT_EQ(base->Get_Reflection().outputs[0].semanticIndex, 3u);
    ASSERT_EQ(modules.created.size(), 1u);
    EXPECT_EQ(modules.created.begin()->second, base->Get_Words()) << "the module is made from the rewritten words";
    // Dropping the extension and the semantic string makes the stored words shorter than the
    // input.
    EXPECT_LT(base->Get_Words().size(), code.size());
}

// A linked module belongs to the pixel shader and is looked up by the vertex shader it was made
// for. The three shaders give one pair that needs a patched location and one that does not.
TEST_F(SpirvShaderObject, LinkedModulesAreMadeOncePerPairAndDestroyedWithTheShader)
{
    FakeDevice device;
    const std::vector<uint32_t> vertexCode =
        SpirvModuleBuilder().Interface(1, SPV_OUTPUT, 0, "TEXCOORD0").Interface(2, SPV_OUTPUT, 1, "COLOR0").words;
    // Writes COLOR0 at 2, exactly where the pixel shader reads it, so this pair needs no patch.
    const std::vector<uint32_t> sameOrderCode =
        SpirvModuleBuilder().Interface(1, SPV_OUTPUT, 0, "TEXCOORD1").Interface(2, SPV_OUTPUT, 2, "COLOR0").words;
    const std::vector<uint32_t> pixelCode = SpirvModuleBuilder().Interface(7, SPV_INPUT, 2, "COLOR0").words;
    GpuRef<GpuVertexShader> vertex;
    GpuRef<GpuVertexShader> sameOrder;
    GpuRef<GpuPixelShader> pixel;
    ASSERT_EQ(vkdev::Create_Vertex_Shader(device, vertexCode.data(), vertexCode.size() * 4, vertex.Put(), STRUCTURE),
              S_OK);
    ASSERT_EQ(
        vkdev::Create_Vertex_Shader(device, sameOrderCode.data(), sameOrderCode.size() * 4, sameOrder.Put(), STRUCTURE),
        S_OK);
    ASSERT_EQ(vkdev::Create_Pixel_Shader(device, pixelCode.data(), pixelCode.size() * 4, pixel.Put(), STRUCTURE), S_OK);
    vkdev::ShaderBase& pixelBase = *vkdev::Shader_Base_Of(pixel.Get());
    const vkdev::ShaderBase* vertexBase = vkdev::Shader_Base_Of(vertex.Get());
    const vkdev::ShaderBase* sameOrderBase = vkdev::Shader_Base_Of(sameOrder.Get());
    const VkShaderModule defaultModule = pixelBase.Get_Default_Module();
    // One default module for each of the three shaders; linking has made none so far.
    ASSERT_EQ(modules.created.size(), 3u);

    // Without a previous stage there is nothing to match, so the default module serves.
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
    // Both pairs are remembered, although only one of them has a module of its own.
    EXPECT_EQ(pixelBase.Get_Linked_Module_Count(), 2u);
    EXPECT_EQ(modules.created.size(), 4u);

    pixel.Reset();
    // Releasing the shader only queues its modules, so the queue has to run before the log is
    // checked.
    device.Reclaim_All();
    // The default module was made first and has the lower handle, so this list is already in
    // sorted order. It appears once, although the unchanged pair was served by it as well.
    std::vector<uint64_t> expected{Handle(defaultModule), Handle(linked)};
    std::sort(modules.destroyed.begin(), modules.destroyed.end());
    EXPECT_EQ(modules.destroyed, expected);
    // The two vertex shaders are still held.
    EXPECT_EQ(device.Get_Live_Object_Count(), 2u);
}

// A failed link must not be remembered, or the pair would stay without a module after the driver
// recovers.
TEST_F(SpirvShaderObject, ARefusedLinkedModuleIsTriedAgainLater)
{
    FakeDevice device;
    // Writes COLOR0 at 1 while the pixel shader reads it at 2. The pair therefore needs a new
    // module, and the driver really is asked.
    const std::vector<uint32_t> vertexCode = SpirvModuleBuilder().Interface(1, SPV_OUTPUT, 1, "COLOR0").words;
    const std::vector<uint32_t> pixelCode = SpirvModuleBuilder().Interface(7, SPV_INPUT, 2, "COLOR0").words;
    GpuRef<GpuVertexShader> vertex;
    GpuRef<GpuPixelShader> pixel;
    ASSERT_EQ(vkdev::Create_Vertex_Shader(device, vertexCode.data(), vertexCode.size() * 4, vertex.Put(), STRUCTURE),
              S_OK);
    ASSERT_EQ(vkdev::Create_Pixel_Shader(device, pixelCode.data(), pixelCode.size() * 4, pixel.Put(), STRUCTURE), S_OK);
    vkdev::ShaderBase& pixelBase = *vkdev::Shader_Base_Of(pixel.Get());

    modules.refuse = true;
    EXPECT_EQ(vkdev::GetLinkedModule(pixelBase, vkdev::Shader_Base_Of(vertex.Get())), VK_NULL_HANDLE);
    EXPECT_EQ(pixelBase.Get_Linked_Module_Count(), 0u);
    modules.refuse = false;
    EXPECT_NE(vkdev::GetLinkedModule(pixelBase, vkdev::Shader_Base_Of(vertex.Get())), VK_NULL_HANDLE);
    EXPECT_EQ(pixelBase.Get_Linked_Module_Count(), 1u);
}

// Compiled fixtures: creation validates what the driver would get, and the vertex and pixel shaders,
// which declare their varyings in different orders, link into a module that is valid too.
TEST_F(SpirvShaderObject, CreationValidatesCompiledCodeAndLinkedModulesStayValid)
{
    char reason[256] = {};
    // Needed for compiling the fixtures and also for creation, which validates the code here
    // because STRUCTURE is not passed.
    ASSERT_TRUE(vkdev::Load_Shader_Compiler(reason, sizeof(reason))) << reason;
    FixtureShaderInclude include(ORVANE_HLSL_FIXTURES);
    // Uses EXPECT because a fatal gtest assertion returns without a value, which a lambda
    // returning a vector cannot do.
    auto compile = [&](const char* file, const char* target) {
        std::string source;
        EXPECT_TRUE(include.Read(file, &source));
        GpuRef<GpuBlob> code;
        EXPECT_EQ(vkdev::Compile_Hlsl_Shader(source.data(), source.size(), (std::string("shaders/") + file).c_str(),
                                             nullptr, &include, "main", target, vkdev::HLSL_COMPILE_OPTIMIZATION_LEVEL3,
                                             code.Put(), nullptr),
                  S_OK);
        const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
        // Copies the words out, since the blob's reference is dropped on return.
        return std::vector<uint32_t>(first, first + code->GetBufferSize() / 4);
    };
    const std::vector<uint32_t> vertexCode = compile("basic.vs.hlsl", "vs_4_0");
    const std::vector<uint32_t> pixelCode = compile("basic.ps.hlsl", "ps_4_0");

    FakeDevice device;
    GpuRef<GpuVertexShader> vertex;
    GpuRef<GpuPixelShader> pixel;
    ASSERT_EQ(vkdev::Create_Vertex_Shader(device, vertexCode.data(), vertexCode.size() * 4, vertex.Put()), S_OK);
    ASSERT_EQ(vkdev::Create_Pixel_Shader(device, pixelCode.data(), pixelCode.size() * 4, pixel.Put()), S_OK);
    const VkShaderModule linked =
        vkdev::GetLinkedModule(*vkdev::Shader_Base_Of(pixel.Get()), vkdev::Shader_Base_Of(vertex.Get()));
    ASSERT_NE(linked, vkdev::Shader_Base_Of(pixel.Get())->Get_Default_Module()) << "the varyings moved";
    const std::vector<uint32_t>& linkedWords = modules.created[Handle(linked)];
    char message[256] = {};
    EXPECT_TRUE(vkdev::Validate_Spirv(linkedWords.data(), linkedWords.size(), message, sizeof(message))) << message;

    // Well-formed structure, invalid code: a 7-bit float type.
    std::vector<uint32_t> damaged = pixelCode;
    // The operands of a float type are its result id and then its width, so at + 2 is the width.
    // The word counts stay intact, and only validation can object.
    for (size_t at = 5; at < damaged.size(); at += damaged[at] >> 16)
        if ((damaged[at] & 0xFFFF) == 22)
            damaged[at + 2] = 7;
    const size_t before = modules.created.size();
    GpuRef<GpuPixelShader> rejected;
    EXPECT_EQ(vkdev::Create_Pixel_Shader(device, damaged.data(), damaged.size() * 4, rejected.Put()), E_INVALIDARG);
    EXPECT_EQ(modules.created.size(), before) << "nothing reaches the driver";

    // Made while the library is still loaded. The pixel shader has not been linked with this
    // object yet, so the call after unloading has to build a module instead of returning the
    // remembered one.
    GpuRef<GpuVertexShader> otherVertex;
    ASSERT_EQ(vkdev::Create_Vertex_Shader(device, vertexCode.data(), vertexCode.size() * 4, otherVertex.Put()), S_OK);
    vkdev::Unload_Shader_Compiler();
    EXPECT_EQ(vkdev::Create_Pixel_Shader(device, pixelCode.data(), pixelCode.size() * 4, rejected.Put()), E_INVALIDARG)
        << "without the library nothing can be validated";
    const size_t beforeLinking = modules.created.size();
    EXPECT_EQ(vkdev::GetLinkedModule(*vkdev::Shader_Base_Of(pixel.Get()), vkdev::Shader_Base_Of(otherVertex.Get())),
              VK_NULL_HANDLE)
        << "a linked module is validated like any other";
    // Validation failed first, so the driver was not asked for a module.
    EXPECT_EQ(modules.created.size(), beforeLinking);
}

} // namespace
