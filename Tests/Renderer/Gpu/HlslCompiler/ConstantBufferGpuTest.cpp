// A constant buffer filled from a C++ struct laid out by Direct3D's packing rules is read by a pixel
// shader compiled by the HLSL compiler library, which writes chosen members into a render target that
// is read back: the bytes the C++ side writes are the values the shader sees. The draw is recorded
// here with its own small pipeline into the device object's frame (the back end's draws come later).
#include "Tests/Support/GpuTestHarness.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace {

// The buffer below as Direct3D packs it, byte offsets in the comments.
struct PackedConstants {
    // All fields are 4-byte floats, so the C++ compiler inserts no padding of its own and every
    // gap Direct3D leaves has to be spelled out as a pad field. That also lets the test fill the
    // struct as a flat array of 36 floats.
    float a0, pad0[3]; // a[0] at 0: array elements start at registers
    float a1;          // a[1] at 16
    float x;           // 20: packs behind the last element
    float pad1[2];
    float m0[4];       // 32: float3x3 column 0 (m[0][0], m[1][0], m[2][0])
    float m1[4];       // 48: column 1
    float m2[3];       // 64: column 2, 12 bytes
    float y;           // 76: packs behind the last column
    float w0, pad2[3]; // s.w[0] at 80
    float w1;          // s.w[1] at 96
    float sTail;       // s.tail at 100
    float pad3[2];     // a struct fills its last register
    float afterStruct; // 112
    float s2[2];       // 116: fits into the register
    float pad4;        // 124
    float straddle[3]; // 128: would cross a register at 124
    float last;        // 140
};
// These pin the members whose place depends on what stands before them: an array, a matrix, a
// struct or a register that is already partly filled. The total of 144 bytes is nine whole
// registers of 16.
static_assert(offsetof(PackedConstants, x) == 20);
static_assert(offsetof(PackedConstants, y) == 76);
static_assert(offsetof(PackedConstants, sTail) == 100);
static_assert(offsetof(PackedConstants, afterStruct) == 112);
static_assert(offsetof(PackedConstants, s2) == 116);
static_assert(offsetof(PackedConstants, straddle) == 128);
static_assert(sizeof(PackedConstants) == 144);

// Makes one triangle from the vertex index alone, so no vertex buffer is needed. Indices 0, 1 and
// 2 give corners (0,0), (2,0) and (0,2), which become (-1,-1), (3,-1) and (-1,3) in clip space and
// cover the whole target.
constexpr const char* VERTEX_SHADER = R"(
float4 main(uint id : SV_VertexID) : SV_Position
{
  float2 corner = float2((id << 1) & 2, id & 2);
  return float4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each of the three pixels returns four members, so one draw checks twelve values. SV_Position
// holds pixel centres, so x is 0.5, 1.5 or 2.5 and the cast to uint cuts it to column 0, 1 or 2.
// The member order must stay in step with PackedConstants and with the expected array in the test.
constexpr const char* PIXEL_SHADER = R"(
struct Record { float w[2]; float tail; };
cbuffer Constants : register(b0)
{
  float a[2];
  float x;
  float3x3 m;
  float y;
  Record s;
  float afterStruct;
  float2 s2;
  float3 straddle;
  float last;
};
float4 main(float4 position : SV_Position) : SV_Target
{
  uint column = (uint)position.x;
  if (column == 0) return float4(a[1], x, m[2][1], y);
  if (column == 1) return float4(s.w[1], s.tail, afterStruct, s2.y);
  return float4(straddle.x, straddle.z, last, m[1][2]);
}
)";

// SPIR-V for the device as the back end's shader objects make it (resources in the stage's set).
std::vector<uint32_t> Compile(const char* source, const char* target, uint32_t stage)
{
    GpuRef<GpuBlob> code, errors;
    const HRESULT result = vkdev::Compile_Hlsl_Shader(source, std::strlen(source), "constants.hlsl", nullptr, nullptr,
                                                      "main", target, 0, code.Put(), errors.Put());
    // EXPECT is used because gtest's ASSERT macros need a function returning void. A failed
    // compile is recorded here and the empty vector tells the caller to stop.
    EXPECT_EQ(result, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    if (!code)
        return {};
    // The blob counts bytes while SPIR-V is a stream of 32-bit words, hence the division by 4.
    const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
    std::vector<uint32_t> words(first, first + code->GetBufferSize() / 4);
    vkdev::SpirvReflection reflection = {};
    // The words are returned as they stand after this call. The stage passed here has to match the
    // set index the draw binds, or the shader looks for its buffer in another set.
    EXPECT_TRUE(vkdev::ReflectSpirv(words, stage, &reflection));
    return words;
}

// The Vulkan objects of one draw with one uniform buffer, destroyed together.
struct DrawObjects {
    // Stays null until the test fills it in, and the destructor does nothing while it is null.
    VkDevice device = VK_NULL_HANDLE;
    VkShaderModule modules[2] = {};
    VkDescriptorSetLayout setLayouts[2] = {}; // the vertex stage's (empty) and the pixel stage's
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    // A failing ASSERT leaves the test half way, so some handles may still be null; the vkDestroy
    // functions ignore those. Destroying the pool also frees the set allocated from it. The GPU
    // must be done with the draw by then, which the read-back in the test takes care of.
    ~DrawObjects()
    {
        if (device == VK_NULL_HANDLE)
            return;
        vkDestroyPipeline(device, pipeline, nullptr);
        vkDestroyPipelineLayout(device, layout, nullptr);
        for (VkDescriptorSetLayout setLayout : setLayouts)
            vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
        vkDestroyDescriptorPool(device, pool, nullptr);
        for (VkShaderModule module : modules)
            vkDestroyShaderModule(device, module, nullptr);
    }
};

// The order matters: load the compiler, create the device, fill the buffer, clear the target,
// build the pipeline, record the draw, read back. The clear and the buffer's upload go into the
// same frame as the hand-recorded draw and must come before it.
TEST(ConstantBufferOnTheGpu, APixelShaderReadsTheMembersWhereDirect3DPacksThem)
{
    char reason[256] = {};
    ASSERT_TRUE(vkdev::Load_Shader_Compiler(reason, sizeof(reason))) << reason;
    GpuTest::Device device(16, 16);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    vkdev::Gpu& gpu = device.Gpu();

    PackedConstants constants = {};
    // Padding is filled along with the members, so a member read from a wrong offset shows up as a
    // different value instead of a zero.
    float* values = reinterpret_cast<float*>(&constants);
    // Float i gets 1 + i/2, so every 4-byte slot holds its own value and the value tells the
    // offset: x at byte 20 is float 5 and holds 3.5. Halves are exact in binary, which allows the
    // plain equality test at the end.
    for (size_t i = 0; i < sizeof(constants) / 4; ++i)
        values[i] = 1.0f + 0.5f * static_cast<float>(i);
    // Direct3D 11 wants constant buffer sizes in multiples of 16 bytes, which 144 meets.
    const GPU_BUFFER_DESC bufferDesc = {sizeof(constants), D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    const GPU_SUBRESOURCE_DATA initial = {&constants, 0, 0};
    GpuRef<GpuBuffer> buffer;
    ASSERT_EQ(gpu.CreateBuffer(&bufferDesc, &initial, buffer.Put()), S_OK);
    // The draw below is plain Vulkan, so it needs the back end's own object behind the interface.
    // The casts are unchecked and rely on the buffer coming from this device.
    auto* uniform = static_cast<vkdev::Buffer*>(static_cast<vkdev::ResourceBase*>(buffer->Get_Native()));

    // One texel per group of four members, with 32-bit float channels so that the values are
    // stored without rounding or clamping.
    GpuRef<GpuTexture2D> target =
        GpuTest::Make_Texture(gpu, 3, 1, DXGI_FORMAT_R32G32B32A32_FLOAT, D3D11_USAGE_DEFAULT, D3D11_BIND_RENDER_TARGET);
    ASSERT_TRUE(target);
    GpuRef<GpuRenderTargetView> view;
    ASSERT_EQ(gpu.CreateRenderTargetView(target.Get(), nullptr, view.Put()), S_OK);
    // The constants start at 1.0, so a pixel the draw misses reads back as 0 and cannot pass for a
    // member.
    const float black[4] = {0, 0, 0, 0};
    gpu.ClearRenderTargetView(view.Get(), black); // leaves the texture in the attachment layout

    const std::vector<uint32_t> vertex = Compile(VERTEX_SHADER, "vs_5_0", vkdev::SHADER_STAGE_VERTEX);
    const std::vector<uint32_t> pixel = Compile(PIXEL_SHADER, "ps_5_0", vkdev::SHADER_STAGE_PIXEL);
    // Compile has already reported the reason; stopping here keeps empty modules from reaching
    // Vulkan.
    ASSERT_FALSE(vertex.empty() || pixel.empty());
    DrawObjects draw;
    draw.device = gpu.Device();
    ASSERT_TRUE(gpu.Create_Shader_Module(vertex.data(), vertex.size(), &draw.modules[0]));
    ASSERT_TRUE(gpu.Create_Shader_Module(pixel.data(), pixel.size(), &draw.modules[1]));

    // Binding 0 stands for register b0 of the pixel shader and is visible to the fragment stage
    // alone.
    VkDescriptorSetLayoutBinding binding = {0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_FRAGMENT_BIT,
                                            nullptr};
    // Starts with no bindings for the vertex stage's layout; the same struct is then given the one
    // binding for the pixel stage's layout.
    VkDescriptorSetLayoutCreateInfo setInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO, nullptr, 0, 0,
                                               nullptr};
    ASSERT_EQ(vkCreateDescriptorSetLayout(draw.device, &setInfo, nullptr, &draw.setLayouts[0]), VK_SUCCESS);
    setInfo.bindingCount = 1;
    setInfo.pBindings = &binding;
    ASSERT_EQ(vkCreateDescriptorSetLayout(draw.device, &setInfo, nullptr, &draw.setLayouts[1]), VK_SUCCESS);
    // A layout's index in this array is its set number. The empty vertex layout holds place 0 so
    // that the pixel stage's layout lands at 1, the index the bind call below passes as
    // SHADER_STAGE_PIXEL.
    VkPipelineLayoutCreateInfo layoutInfo = {
        VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO, nullptr, 0, 2, draw.setLayouts, 0, nullptr};
    ASSERT_EQ(vkCreatePipelineLayout(draw.device, &layoutInfo, nullptr, &draw.layout), VK_SUCCESS);

    VkPipelineShaderStageCreateInfo stages[2] = {};
    for (int i = 0; i < 2; ++i) {
        stages[i].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[i].stage = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[i].module = draw.modules[i];
        stages[i].pName = "main";
    }
    // No bindings or attributes, because the vertex shader works from SV_VertexID.
    VkPipelineVertexInputStateCreateInfo vertexInput = {};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    VkPipelineInputAssemblyStateCreateInfo assembly = {};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // Viewport and scissor match the 3 by 1 target exactly, so window x runs over the columns 0 to
    // 2. They are baked into the pipeline, as it declares no dynamic state.
    const VkViewport viewport = {0, 0, 3, 1, 0, 1};
    const VkRect2D scissor = {{0, 0}, {3, 1}};
    VkPipelineViewportStateCreateInfo viewportState = {};
    viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewportState.viewportCount = 1;
    viewportState.pViewports = &viewport;
    viewportState.scissorCount = 1;
    viewportState.pScissors = &scissor;
    VkPipelineRasterizationStateCreateInfo raster = {};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // Without culling the winding of the triangle does not matter.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample = {};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState blendAttachment = {};
    // Writes all four channels; with the zero from the initializer nothing would reach the target.
    // Blending stays off, so the shader's output is stored unchanged.
    blendAttachment.colorWriteMask = 0xF;
    VkPipelineColorBlendStateCreateInfo blend = {};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &blendAttachment;
    // Must be the Vulkan counterpart of the DXGI format the target was created with.
    const VkFormat format = VK_FORMAT_R32G32B32A32_SFLOAT;
    VkPipelineRenderingCreateInfo rendering = {};
    rendering.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachmentFormats = &format;
    VkGraphicsPipelineCreateInfo pipelineInfo = {};
    pipelineInfo.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    // The pipeline is made for dynamic rendering: there is no render pass object, and the
    // attachment format comes in through this chained struct instead.
    pipelineInfo.pNext = &rendering;
    pipelineInfo.stageCount = 2;
    pipelineInfo.pStages = stages;
    pipelineInfo.pVertexInputState = &vertexInput;
    pipelineInfo.pInputAssemblyState = &assembly;
    pipelineInfo.pViewportState = &viewportState;
    pipelineInfo.pRasterizationState = &raster;
    pipelineInfo.pMultisampleState = &multisample;
    pipelineInfo.pColorBlendState = &blend;
    pipelineInfo.layout = draw.layout;
    ASSERT_EQ(vkCreateGraphicsPipelines(draw.device, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr, &draw.pipeline),
              VK_SUCCESS);

    // Room for exactly one set with one uniform buffer. The vertex stage's empty set is not
    // allocated because no shader reads from it.
    VkDescriptorPoolSize poolSize = {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1};
    VkDescriptorPoolCreateInfo poolInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO, nullptr, 0, 1, 1, &poolSize};
    ASSERT_EQ(vkCreateDescriptorPool(draw.device, &poolInfo, nullptr, &draw.pool), VK_SUCCESS);
    VkDescriptorSetAllocateInfo allocateInfo = {VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO, nullptr, draw.pool, 1,
                                                &draw.setLayouts[1]};
    VkDescriptorSet set = VK_NULL_HANDLE;
    ASSERT_EQ(vkAllocateDescriptorSets(draw.device, &allocateInfo, &set), VK_SUCCESS);
    // The buffer's place may start at an offset within the VkBuffer, so the offset is passed on to
    // make the shader's byte 0 the first byte of the constants.
    const VkDescriptorBufferInfo bufferInfo = {uniform->Current().buffer, uniform->Current().offset, sizeof(constants)};
    VkWriteDescriptorSet write = {};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstSet = set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    write.pBufferInfo = &bufferInfo;
    // The set has to be written before it is bound below, since updating it afterwards would
    // invalidate the recorded commands.
    vkUpdateDescriptorSets(draw.device, 1, &write, 0, nullptr);

    // The draw, in the frame's main commands after the clear and the buffer's upload.
    gpu.End_Rendering();
    VkCommandBuffer commands = gpu.Main_Commands();
    // Makes the results of the clear and the upload visible to the draw. It is recorded with no
    // rendering open, because vkCmdBeginRendering may not be nested and such a barrier does not
    // belong inside rendering.
    gpu.Full_Barrier(commands);
    VkRenderingAttachmentInfo colour = {};
    colour.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    colour.imageView = static_cast<const vkdev::ViewBase*>(view->Get_Native())->imageView;
    // Has to be the layout the clear left the texture in, as no transition is recorded here.
    colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    // Keeps the cleared contents, so a missed pixel still shows the clear colour.
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    VkRenderingInfo renderingInfo = {};
    renderingInfo.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    renderingInfo.renderArea = scissor;
    renderingInfo.layerCount = 1;
    renderingInfo.colorAttachmentCount = 1;
    renderingInfo.pColorAttachments = &colour;
    vkCmdBeginRendering(commands, &renderingInfo);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, draw.pipeline);
    // The first set is the pixel stage's index, matching the place of its layout in the pipeline
    // layout.
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, draw.layout, vkdev::SHADER_STAGE_PIXEL, 1, &set,
                            0, nullptr);
    vkCmdDraw(commands, 3, 1, 0, 0);
    vkCmdEndRendering(commands);
    // The draw was recorded with direct Vulkan calls, so the buffer's use is reported by hand with
    // the serial of the current frame.
    uniform->Mark_Used(gpu.Current_Serial());

    const std::vector<uint8_t> bytes = GpuTest::Read_Texture(gpu, target.Get(), 0, 3 * 16); // flushes and waits
    // Three pixels of four 4-byte floats. The copy below takes 48 bytes, so a short read has to
    // stop the test first.
    ASSERT_EQ(bytes.size(), 48u);
    float pixels[12];
    std::memcpy(pixels, bytes.data(), sizeof(pixels));
    const PackedConstants& c = constants;
    // Follows the shader's three return statements channel by channel. With the fill above the
    // first pixel should be 3, 3.5, 8 and 10.5, the second 13, 13.5, 15 and 16, the third 17, 18,
    // 18.5 and 9.5.
    const float expected[12] = {c.a1,          c.x,           c.m1[2],       c.y, // m[2][1]: row 2 of column 1
                                c.w1,          c.sTail,       c.afterStruct, c.s2[1],
                                c.straddle[0], c.straddle[2], c.last,        c.m2[1]}; // m[1][2]: row 1 of column 2
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(pixels[i], expected[i]) << "channel " << i % 4 << " of pixel " << i / 4;
}

} // namespace
