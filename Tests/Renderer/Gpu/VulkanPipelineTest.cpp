// Pipeline keys, the state translation into pipeline state, input-layout elements, the build
// statistics and the pipeline cache file's header, without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanPipeline.h"
#include "Renderer/Gpu/Vulkan/VulkanState.h"

namespace {

using namespace vkdev;

// The class groups topologies that can share a pipeline key, while the Vulkan topology stays
// exact: lists and strips of lines are both class 1, of triangles both class 3. Patch lists keep
// their control point count in the class as 100 plus the count, so 33 (one point) gives 101 and 64
// (32 points) gives 132. The values just outside the range, 0 and 65, fall back to a triangle
// list.
TEST(VulkanPipelineKey, TopologyClassesAndVulkanTopologies)
{
    struct Row {
        uint32_t topology;
        uint32_t keyClass;
        VkPrimitiveTopology vulkan;
    };
    const Row rows[] = {
        {1, 0, VK_PRIMITIVE_TOPOLOGY_POINT_LIST},     {2, 1, VK_PRIMITIVE_TOPOLOGY_LINE_LIST},
        {3, 1, VK_PRIMITIVE_TOPOLOGY_LINE_STRIP},     {4, 3, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST},
        {5, 3, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP}, {33, 101, VK_PRIMITIVE_TOPOLOGY_PATCH_LIST},
        {64, 132, VK_PRIMITIVE_TOPOLOGY_PATCH_LIST},  {0, 3, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST},
        {65, 3, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST},
    };
    for (const Row& row : rows) {
        // Names the failing row's topology, since the expectations inside the loop are the same
        // lines for each row.
        SCOPED_TRACE(row.topology);
        EXPECT_EQ(Topology_Class(row.topology), row.keyClass);
        EXPECT_EQ(Vulkan_Topology(row.topology), row.vulkan);
    }
}

// The two constants pin the algorithm: empty input returns the FNV-1a offset basis untouched, and
// one byte fixes the order of xor before multiply, which FNV-1 reverses.
TEST(VulkanPipelineKey, HashIsFnv1aOverTheKeyBytesAndEveryByteCounts)
{
    EXPECT_EQ(Fnv1a64("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
    PipelineKey a = {};
    a.ids[KEY_VERTEX_SHADER] = 7;
    a.topologyClass = 3;
    PipelineKey b = a;
    EXPECT_TRUE(PipelineKeyEqual()(a, b));
    EXPECT_EQ(PipelineKeyHash()(a), PipelineKeyHash()(b));
    // Changes samples from 0 to 4, which alters a single byte. FNV-1a cannot collide on such a
    // change, because each xor and multiply step is reversible, so the inequality of the hashes
    // below does not depend on luck.
    b.samples = 4;
    EXPECT_FALSE(PipelineKeyEqual()(a, b));
    EXPECT_NE(PipelineKeyHash()(a), PipelineKeyHash()(b));
}

// An appended element starts where the previous element of the same slot ended. Slot 0 holds 12
// bytes of POSITION, then 8 of TEXCOORD1 at 12, so TEXCOORD2 lands at 20 even though an element of
// slot 1 stands between them in the array.
TEST(VulkanInputLayout, AppendedOffsetsFollowTheSlotAndBadElementsAreRefused)
{
    const GPU_INPUT_ELEMENT_DESC elements[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0},
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 0, InputLayout::APPEND, 0, 0},
        {"color", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 1, InputLayout::APPEND, 1, 1},
        {"TEXCOORD", 2, DXGI_FORMAT_R32_FLOAT, 0, InputLayout::APPEND, 0, 0},
    };
    std::vector<InputElement> out;
    ASSERT_EQ(Translate_Input_Elements(elements, 4, 0, &out), S_OK);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].offset, 12u);
    EXPECT_EQ(out[2].offset, 0u); // its own slot
    EXPECT_EQ(out[3].offset, 20u);
    // Semantic names are stored in upper case, so a layout that says "color" can match a shader
    // that says "COLOR".
    EXPECT_STREQ(out[2].semanticName, "COLOR");
    EXPECT_EQ(out[2].perInstance, 1);
    EXPECT_EQ(out[0].format, static_cast<uint32_t>(VK_FORMAT_R32G32B32_SFLOAT));

    GPU_INPUT_ELEMENT_DESC bad = elements[0];
    // Slot 16 is the first one refused. A refused description must also leave the output vector
    // empty, which is checked after both bad cases.
    bad.InputSlot = 16;
    std::vector<InputElement> none;
    EXPECT_EQ(Translate_Input_Elements(&bad, 1, 0, &none), E_INVALIDARG);
    bad = elements[0];
    bad.Format = 0; // DXGI_FORMAT_UNKNOWN has no Vulkan format
    EXPECT_EQ(Translate_Input_Elements(&bad, 1, 0, &none), E_INVALIDARG);
    EXPECT_TRUE(none.empty());
}

// Builds the reflection of a vertex shader from name and location pairs. SplitSemantic cuts the
// trailing digits off, so "TEXCOORD1" becomes TEXCOORD with index 1, the form in which the layout
// elements give it. Location -1 marks a built-in such as SV_VERTEXID, which takes no vertex
// attribute. The list must fit in the inputs array.
SpirvReflection Vertex_Shader_With(std::initializer_list<std::pair<const char*, int32_t>> inputs)
{
    SpirvReflection reflection = {};
    for (const auto& [name, location] : inputs) {
        SpirvInterfaceEntry& entry = reflection.inputs[reflection.inputCount++];
        SplitSemantic(name, entry.semanticName, sizeof entry.semanticName, &entry.semanticIndex);
        entry.location = location;
    }
    return reflection;
}

// The smallest key the tests build from: triangles, one colour target, one sample. The depth
// format stays 0, which is VK_FORMAT_UNDEFINED, so tests that need depth must set it themselves.
PipelineKey Triangle_Key()
{
    PipelineKey key = {};
    key.ids[KEY_VERTEX_SHADER] = 1;
    key.topologyClass = 3;
    key.colourFormats[0] = VK_FORMAT_R8G8B8A8_UNORM;
    key.colourCount = 1;
    key.samples = 1;
    return key;
}

// PipelineInputs holds plain pointers, so the reflections and elements declared here must outlive
// each Describe_Pipeline call. A shader that reads only built-ins is accepted without any layout
// elements.
TEST(VulkanPipelineState, BuiltInOnlyVertexInputHasNoBindingsAndFiveDynamicStates)
{
    const SpirvReflection builtIn = Vertex_Shader_With({{"SV_VERTEXID", -1}});
    PipelineInputs inputs;
    inputs.vertexShader = &builtIn;
    PipelineState state;
    ASSERT_TRUE(Describe_Pipeline(Triangle_Key(), inputs, &state));
    EXPECT_EQ(state.bindingCount, 0u);
    EXPECT_EQ(state.dynamic.dynamicStateCount, 5u);

    const SpirvReflection withInputs = Vertex_Shader_With({{"POSITION", 0}, {"TEXCOORD1", 1}, {"SV_VERTEXID", -1}});
    std::vector<InputElement> elements;
    const GPU_INPUT_ELEMENT_DESC descs[] = {
        {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 2, 0, 0, 0},
        {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 2, InputLayout::APPEND, 0, 0},
    };
    ASSERT_EQ(Translate_Input_Elements(descs, 2, 0, &elements), S_OK);
    inputs.vertexShader = &withInputs;
    inputs.elements = &elements;
    PipelineState bound;
    ASSERT_TRUE(Describe_Pipeline(Triangle_Key(), inputs, &bound));
    EXPECT_EQ(bound.bindingCount, 1u); // one binding per slot used
    // The Vulkan binding number is the input slot, 2, not the position in the bindings array.
    EXPECT_EQ(bound.bindings[0].binding, 2u);
    ASSERT_EQ(bound.attributeCount, 2u);
    EXPECT_EQ(bound.attributes[1].location, 1u);
    EXPECT_EQ(bound.attributes[1].offset, 12u);
    // The stride is not part of the layout elements, so it becomes a sixth dynamic state, added
    // after the other five only when there are bindings.
    EXPECT_EQ(bound.dynamic.dynamicStateCount, 6u);
    EXPECT_EQ(bound.dynamicStates[5], VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE);
}

// The cases build on one another through the same inputs object: no vertex shader, then a shader
// input with no layout at all, then a layout whose only semantic, NORMAL, does not match the
// shader's POSITION.
TEST(VulkanPipelineState, BuildsThatCannotWorkAreRefused)
{
    const SpirvReflection shader = Vertex_Shader_With({{"POSITION", 0}});
    PipelineInputs inputs;
    PipelineState noShader;
    EXPECT_FALSE(Describe_Pipeline(Triangle_Key(), inputs, &noShader));
    inputs.vertexShader = &shader;
    PipelineState noLayout;
    EXPECT_FALSE(Describe_Pipeline(Triangle_Key(), inputs, &noLayout));
    std::vector<InputElement> other;
    const GPU_INPUT_ELEMENT_DESC normal = {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0};
    ASSERT_EQ(Translate_Input_Elements(&normal, 1, 0, &other), S_OK);
    inputs.elements = &other;
    PipelineState unmatched;
    EXPECT_FALSE(Describe_Pipeline(Triangle_Key(), inputs, &unmatched));
    // A patch list needs both tessellation stages.
    const SpirvReflection builtIn = Vertex_Shader_With({});
    // This shader has no inputs, so the NORMAL layout still set in inputs no longer causes a
    // refusal. The next result therefore depends on the tessellation stages alone.
    inputs.vertexShader = &builtIn;
    PipelineKey patches = Triangle_Key();
    // Class 103 is 100 plus three control points, the 3 expected in patchControlPoints at the end.
    patches.topologyClass = 103;
    PipelineState untessellated;
    EXPECT_FALSE(Describe_Pipeline(patches, inputs, &untessellated));
    inputs.hullAndDomain = true;
    PipelineState tessellated;
    ASSERT_TRUE(Describe_Pipeline(patches, inputs, &tessellated));
    EXPECT_EQ(tessellated.tessellation.patchControlPoints, 3u);
}

TEST(VulkanPipelineState, StateDescriptionsTranslate)
{
    const SpirvReflection builtIn = Vertex_Shader_With({});
    GPU_BLEND_DESC blend = {};
    // The write mask 0x13 has a bit above the four colour channels. Only the low four bits
    // survive, so 0x3 is expected. Entry 1 differs from entry 0 in its factors and mask, so a
    // translation that wrongly read it would show up in the loop below.
    blend.RenderTarget[0] = {1, 5, 6, 2, 14, 15, 5, 0x13};
    blend.RenderTarget[1] = {0, 2, 1, 1, 2, 1, 1, 0xF};
    GPU_DEPTH_STENCIL_DESC depth = {};
    depth.DepthEnable = 1;
    depth.DepthWriteMask = 0;
    depth.DepthFunc = 4; // less-equal
    depth.StencilEnable = 1;
    depth.StencilReadMask = 0x0F;
    depth.FrontFace = {1, 3, 7, 8};
    GPU_RASTERIZER_DESC raster = {2, 1, 1, 4, 0.5f, 0, 0, 0, 0, 0};
    PipelineInputs inputs;
    inputs.vertexShader = &builtIn;
    inputs.blend = &blend;
    inputs.depthStencil = &depth;
    inputs.rasterizer = &raster;
    PipelineKey key = Triangle_Key();
    key.colourCount = 2;
    key.depthFormat = VK_FORMAT_D24_UNORM_S8_UINT;
    PipelineState state;
    ASSERT_TRUE(Describe_Pipeline(key, inputs, &state));
    // Independent blend off: entry 0 serves every target.
    for (const VkPipelineColorBlendAttachmentState& attachment : state.blendAttachments) {
        // The address difference gives the index. Only the first two attachments are checked, as
        // many as the key's colourCount.
        if (&attachment - state.blendAttachments >= 2)
            break;
        EXPECT_EQ(attachment.srcColorBlendFactor, VK_BLEND_FACTOR_SRC_ALPHA);
        EXPECT_EQ(attachment.dstColorBlendFactor, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(attachment.colorBlendOp, VK_BLEND_OP_SUBTRACT);
        EXPECT_EQ(attachment.srcAlphaBlendFactor, VK_BLEND_FACTOR_CONSTANT_COLOR);
        EXPECT_EQ(attachment.dstAlphaBlendFactor, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR);
        EXPECT_EQ(attachment.alphaBlendOp, VK_BLEND_OP_MAX);
        EXPECT_EQ(attachment.colorWriteMask, 0x3u);
    }
    EXPECT_EQ(state.depthStencil.depthTestEnable, VK_TRUE);
    EXPECT_EQ(state.depthStencil.depthWriteEnable, VK_FALSE);
    EXPECT_EQ(state.depthStencil.depthCompareOp, VK_COMPARE_OP_LESS_OR_EQUAL);
    EXPECT_EQ(state.depthStencil.front.failOp, VK_STENCIL_OP_KEEP);
    EXPECT_EQ(state.depthStencil.front.depthFailOp, VK_STENCIL_OP_REPLACE);
    EXPECT_EQ(state.depthStencil.front.passOp, VK_STENCIL_OP_INCREMENT_AND_WRAP);
    EXPECT_EQ(state.depthStencil.front.compareOp, VK_COMPARE_OP_ALWAYS);
    EXPECT_EQ(state.depthStencil.front.compareMask, 0x0Fu);
    // The key has a single depthFormat; since this format also contains stencil, it is expected as
    // the stencil attachment format too.
    EXPECT_EQ(state.rendering.stencilAttachmentFormat, VK_FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(state.rasterization.polygonMode, VK_POLYGON_MODE_FILL); // no wireframe on this device
    EXPECT_EQ(state.rasterization.cullMode, static_cast<VkCullModeFlags>(VK_CULL_MODE_NONE));
    EXPECT_EQ(state.rasterization.frontFace, VK_FRONT_FACE_COUNTER_CLOCKWISE);
    // The rasterizer description switches depth clipping off, and Vulkan expresses that as
    // clamping on. The default state below clips, so there the clamp is off.
    EXPECT_EQ(state.rasterization.depthClampEnable, VK_TRUE);
    EXPECT_EQ(state.rasterization.depthBiasConstantFactor, 4.0f);

    // Without a depth view the depth state is off whatever is bound; without states the defaults hold.
    PipelineInputs defaults;
    defaults.vertexShader = &builtIn;
    PipelineState plain;
    ASSERT_TRUE(Describe_Pipeline(Triangle_Key(), defaults, &plain));
    EXPECT_EQ(plain.depthStencil.depthTestEnable, VK_FALSE);
    EXPECT_EQ(plain.blendAttachments[0].colorWriteMask, 0xFu);
    EXPECT_EQ(plain.blendAttachments[0].blendEnable, VK_FALSE);
    EXPECT_EQ(plain.rasterization.cullMode, static_cast<VkCullModeFlags>(VK_CULL_MODE_BACK_BIT));
    EXPECT_EQ(plain.rasterization.depthClampEnable, VK_FALSE);
}

// Add_Build collects time for the open frame and End_Frame closes it. Frame 11 sums to 1.5 + 0.5 =
// 2.0 ms with the failed build included, and frame 12 starts again from zero. The counts given to
// End_Frame are running totals, so the history stores differences: 3, 4 - 3 = 1 and 10 - 4 = 6.
TEST(VulkanPipelineStatistics, FramesOfTwoMillisecondsAreSpikesAndTheLineSaysSo)
{
    PipelineStatistics statistics;
    statistics.Add_Build(1.5, true);
    statistics.Add_Build(0.5, false);
    statistics.End_Frame(11, 3, 2, 1);
    statistics.Add_Build(1.0, true);
    statistics.End_Frame(12, 4, 2, 2);
    statistics.End_Frame(13, 10, 3, 2);
    EXPECT_EQ(statistics.frames, 3u);
    EXPECT_EQ(statistics.framesWithBuilds, 2u);
    EXPECT_EQ(statistics.framesOver2Ms, 1u); // exactly 2.0 ms counts
    ASSERT_EQ(statistics.spikes.size(), 1u);
    EXPECT_EQ(statistics.spikes[0].serial, 11u);
    EXPECT_EQ(statistics.worstSerial, 11u);
    EXPECT_EQ(statistics.barrierHistory, (std::vector<uint32_t>{3, 1, 6}));
    char line[512];
    // The per-frame figures come from those differences: barriers 3, 1, 6 have median 3 and
    // maximum 6, transitions 2, 0, 1 have median 1 and maximum 2. A spike is written as serial,
    // builds and milliseconds, hence 11:2:2.0.
    statistics.Format(line, sizeof line, 5, 10, 3);
    EXPECT_STREQ(
        line, "VULKANPIPELINES frames 3 built 2 failed 1 time 3.0 ms frames_with_builds 2 over_2ms 1 worst_frame 2.0 "
              "ms (2, frame 11) disk_cache 0 KB in_memory 5 per_frame_median barriers 3 transitions 1 renderings 1 "
              "per_frame_max barriers 6 transitions 2 renderings 1 total barriers 10 transitions 3 spikes 11:2:2.0");
    // Sixteen bytes hold exactly the 15 letters of the first word and the terminator, so a line
    // that is too long is cut and still terminated.
    char short_line[16];
    statistics.Format(short_line, sizeof short_line, 5, 10, 3);
    EXPECT_STREQ(short_line, "VULKANPIPELINES");
}

// The UUID bytes run from 0 to 15, all different, so a byte stored in the wrong place would not go
// unnoticed.
PipelineCacheIdentity Identity()
{
    PipelineCacheIdentity identity = {0x10005, 0x1234, 77, {}};
    for (uint8_t i = 0; i < VK_UUID_SIZE; ++i)
        identity.cacheUuid[i] = i;
    return identity;
}

TEST(VulkanPipelineCacheFile, OnlyAnIntactFileOfThisDeviceIsAccepted)
{
    const std::string driverData = "driver cache bytes";
    const std::string file = Wrap_Pipeline_Cache(Identity(), driverData.data(), driverData.size());
    ASSERT_EQ(file.size(), PIPELINE_CACHE_HEADER_BYTES + driverData.size());
    // A view owns nothing, so the bytes it refers to must stay alive while data is read.
    std::string_view data;
    ASSERT_TRUE(Unwrap_Pipeline_Cache(Identity(), file, &data));
    EXPECT_EQ(data, driverData);

    // Each identity differs from the accepted one in a single field, so each of the three must be
    // compared on its own for the file to be refused.
    PipelineCacheIdentity otherDevice = Identity();
    otherDevice.deviceId = 0x1235;
    PipelineCacheIdentity otherUuid = Identity();
    otherUuid.cacheUuid[15] ^= 1;
    PipelineCacheIdentity otherDriver = Identity();
    otherDriver.driverVersion = 78;
    for (const PipelineCacheIdentity& identity : {otherDevice, otherUuid, otherDriver}) {
        EXPECT_FALSE(Unwrap_Pipeline_Cache(identity, file, &data));
    }
    EXPECT_FALSE(Unwrap_Pipeline_Cache(Identity(), file.substr(0, file.size() - 1), &data)); // truncated
    EXPECT_FALSE(Unwrap_Pipeline_Cache(Identity(), file.substr(0, 20), &data));
    // One byte too many is refused like one too few: the length must match exactly.
    EXPECT_FALSE(Unwrap_Pipeline_Cache(Identity(), file + "x", &data));
    // Flips one bit at places from the first byte to the last. The last one lies in the driver
    // data, so the check has to cover the payload as well as the header.
    for (size_t byte : {size_t{0}, size_t{5}, size_t{44}, size_t{50}, file.size() - 1}) {
        std::string flipped = file;
        flipped[byte] = static_cast<char>(flipped[byte] ^ 0x10);
        EXPECT_FALSE(Unwrap_Pipeline_Cache(Identity(), flipped, &data)) << "byte " << byte;
    }
    // A wrapped file without driver data is refused even though identity and length agree.
    const std::string empty = Wrap_Pipeline_Cache(Identity(), "", 0);
    EXPECT_FALSE(Unwrap_Pipeline_Cache(Identity(), empty, &data));
}

} // namespace
