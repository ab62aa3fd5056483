// The constant-buffer layout check: the offsets the compiler gives each constant-buffer member must be
// the offsets of the C++ struct the renderer fills, and each C++ member must cover what the shader
// reads without reaching into the next one. Add a row per constant buffer of the renderer's shaders.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRegisters.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"
#include "Renderer/YY3D2/Common/ShadowPass.h"
#include "Renderer/YY3D2/Common/TerrainPassState.h"
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"
#include "Tests/Renderer/Gpu/HlslCompiler/SpirvBlockLayout.h"

namespace {

// One field of a C++ struct as the check sees it, with offset and size in bytes.
struct CppMember {
    const char* name;
    size_t offset;
    size_t size;
};

// The field's own name becomes the string compared with the shader's member name, so the two must
// be spelled alike; renaming one side alone makes the check fail.
#define LAYOUT_MEMBER(Struct, field) (CppMember{#field, offsetof(Struct, field), sizeof(Struct::field)})

// Pairs one constant buffer of one shader file with the C++ struct that fills it. The shader is
// compiled for the given target, and the block is looked up by its name in the compiled module.
struct LayoutRow {
    const char* file;
    const char* target;
    const char* block;
    // Serves as the end of the last member and as the upper limit for what the shader's block may
    // cover.
    size_t structSize;
    // Kept in the shader's declaration order, since the comparison goes by index. A C++ pad field
    // is left out when the shader declares no member for it.
    std::vector<CppMember> members;
    // Rows for the test fixtures leave this out; rows for the renderer's own shaders name their
    // folder.
    const char* folder = ORVANE_HLSL_FIXTURES;
    const char* define = nullptr; // one NAME set to 1, for blocks only a variant reads
};

// Mirrors of the fixture's constant buffers, laid out as the renderer lays out its records.
struct PackingConstants {
    float direction[3];
    float intensity;
    float offset[2];
    float scale[2];
    float color[3];
    // color ends at byte 44, and the 8 bytes of straddle would cross the register border at 48, so
    // they move to 48 and leave these 4 bytes unused.
    float pad0;
    float straddle[2];
    // Fills bytes 56 to 63, because the array after it has to start on a register, at 64.
    float pad1[2];
    float weights[3][4];
    float transform[16];
    float rotation[12];
    float afterRotation[4];
    // Starts at 240, a register border as a struct needs, and its four floats fill the register,
    // so flags follow at 256 without padding.
    struct {
        float direction[3];
        float range;
    } light;
    int32_t flags[4];
    uint32_t count;
};

// Direct3D's packing of the buffers whose members follow an array, a matrix and a struct.
struct AfterArrayD3D {
    // Three shader elements take 16 + 16 + 4 = 36 bytes, since the last one is not padded.
    // afterArray therefore sits at 36, inside the last element's register.
    float values[9]; // elements at 0, 16, 32
    float afterArray;
};
struct AfterMatrixD3D {
    // 16 + 16 + 12 = 44 bytes, which puts afterMatrix at 44, in the unused fourth float of the
    // last column.
    float basis[11]; // three columns of 16 bytes, the last one 12
    float afterMatrix;
};
struct AfterStructD3D {
    // The alignment rounds the 12 bytes of direction up to a size of 16, so afterStruct lands at
    // 16. Without it C++ would place afterStruct at 12.
    struct alignas(16) {
        float direction[3];
    } record; // a struct fills its last register
    float afterStruct;
};

// The register files as user shaders declare them (the render core sends them as they are stored).
struct VertexRegisterBlock {
    // 96 registers of four floats, 1536 bytes in all.
    float vertexRegisters[96][4];
};
struct PixelRegisterBlock {
    // 32 registers of four floats, 512 bytes in all.
    float pixelRegisters[32][4];
};

// Shared by the rows of the water shaders, so each of those has to declare the whole block with
// the same names in the same order, including the registers it does not need.
#define WATER_REGISTERS                                                                                            \
    {                                                                                                              \
        LAYOUT_MEMBER(WaterPixelRegisters, glitterWeight), LAYOUT_MEMBER(WaterPixelRegisters, unusedRegisters),    \
            LAYOUT_MEMBER(WaterPixelRegisters, refractionMapping), LAYOUT_MEMBER(WaterPixelRegisters, waveOffset), \
            LAYOUT_MEMBER(WaterPixelRegisters, refractionStrength),                                                \
            LAYOUT_MEMBER(WaterPixelRegisters, turbidityRange), LAYOUT_MEMBER(WaterPixelRegisters, extinction),    \
            LAYOUT_MEMBER(WaterPixelRegisters, wavePhases), LAYOUT_MEMBER(WaterPixelRegisters, waveWeights),       \
            LAYOUT_MEMBER(WaterPixelRegisters, waterColour), LAYOUT_MEMBER(WaterPixelRegisters, sunView),          \
            LAYOUT_MEMBER(WaterPixelRegisters, sunColour), LAYOUT_MEMBER(WaterPixelRegisters, sunFlat),            \
            LAYOUT_MEMBER(WaterPixelRegisters, skyTint), LAYOUT_MEMBER(WaterPixelRegisters, waveScales),           \
            LAYOUT_MEMBER(WaterPixelRegisters, waveScrollA), LAYOUT_MEMBER(WaterPixelRegisters, waveScrollB),      \
            LAYOUT_MEMBER(WaterPixelRegisters, foamValues), LAYOUT_MEMBER(WaterPixelRegisters, glintValues),       \
            LAYOUT_MEMBER(WaterPixelRegisters, windScroll), LAYOUT_MEMBER(WaterPixelRegisters, screenReflection),  \
            LAYOUT_MEMBER(WaterPixelRegisters, fresnelValues), LAYOUT_MEMBER(WaterPixelRegisters, variantOrFlow),  \
            LAYOUT_MEMBER(WaterPixelRegisters, swellDirection), LAYOUT_MEMBER(WaterPixelRegisters, swellScroll)    \
    }

// Each row is compiled on its own, so a file may appear several times with a different block,
// target or define. Filler fields such as zero0 are listed wherever the shader declares them by
// name, because the member counts have to agree. When a field is added to a struct, its row and
// the shader's block must change with it.
const LayoutRow LAYOUT_ROWS[] = {
    // The water shaders' registers as the water's set-up numbers them.
    {"realwater.ps.hlsl", "ps_4_0", "PixelRegisters", sizeof(WaterPixelRegisters), WATER_REGISTERS,
     ORVANE_RENDER_CORE_SHADERS},
    {"riverwater2.ps.hlsl", "ps_4_0", "PixelRegisters", sizeof(WaterPixelRegisters), WATER_REGISTERS,
     ORVANE_RENDER_CORE_SHADERS},
    {"trapezoidwater.ps.hlsl", "ps_4_0", "PixelRegisters", sizeof(WaterPixelRegisters), WATER_REGISTERS,
     ORVANE_RENDER_CORE_SHADERS},
    {"riverwater.ps.hlsl", "ps_4_0", "PixelRegisters", sizeof(WaterPixelRegisters), WATER_REGISTERS,
     ORVANE_RENDER_CORE_SHADERS},
    {"ffp.vs.hlsl",
     "vs_4_0",
     "PerView",
     sizeof(PerViewConstants),
     {LAYOUT_MEMBER(PerViewConstants, view), LAYOUT_MEMBER(PerViewConstants, projection),
      LAYOUT_MEMBER(PerViewConstants, viewProjection), LAYOUT_MEMBER(PerViewConstants, fogColour),
      LAYOUT_MEMBER(PerViewConstants, fogStart), LAYOUT_MEMBER(PerViewConstants, fogEnd),
      LAYOUT_MEMBER(PerViewConstants, fogOn), LAYOUT_MEMBER(PerViewConstants, zero0),
      LAYOUT_MEMBER(PerViewConstants, cameraPosition), LAYOUT_MEMBER(PerViewConstants, one),
      LAYOUT_MEMBER(PerViewConstants, terrainLighting), LAYOUT_MEMBER(PerViewConstants, viewport),
      LAYOUT_MEMBER(PerViewConstants, depthRange), LAYOUT_MEMBER(PerViewConstants, depthScale),
      LAYOUT_MEMBER(PerViewConstants, zero1), LAYOUT_MEMBER(PerViewConstants, additiveLightWeight),
      LAYOUT_MEMBER(PerViewConstants, zero2)},
     ORVANE_RENDER_CORE_SHADERS},
    {"ffp.ps.hlsl",
     "ps_4_0",
     "FixedFunction",
     sizeof(FixedFunctionConstants),
     {LAYOUT_MEMBER(FixedFunctionConstants, world),
      LAYOUT_MEMBER(FixedFunctionConstants, worldView),
      LAYOUT_MEMBER(FixedFunctionConstants, worldViewProjection),
      LAYOUT_MEMBER(FixedFunctionConstants, normalMatrix),
      LAYOUT_MEMBER(FixedFunctionConstants, materialDiffuse),
      LAYOUT_MEMBER(FixedFunctionConstants, materialAmbient),
      LAYOUT_MEMBER(FixedFunctionConstants, materialSpecular),
      LAYOUT_MEMBER(FixedFunctionConstants, materialEmissive),
      LAYOUT_MEMBER(FixedFunctionConstants, materialPower),
      LAYOUT_MEMBER(FixedFunctionConstants, zero3),
      LAYOUT_MEMBER(FixedFunctionConstants, ambient),
      LAYOUT_MEMBER(FixedFunctionConstants, textureFactor),
      LAYOUT_MEMBER(FixedFunctionConstants, alphaReference),
      LAYOUT_MEMBER(FixedFunctionConstants, zero4),
      LAYOUT_MEMBER(FixedFunctionConstants, lightEnables),
      LAYOUT_MEMBER(FixedFunctionConstants, lighting),
      LAYOUT_MEMBER(FixedFunctionConstants, specular),
      LAYOUT_MEMBER(FixedFunctionConstants, localViewer),
      LAYOUT_MEMBER(FixedFunctionConstants, materialSources),
      LAYOUT_MEMBER(FixedFunctionConstants, alphaTest),
      LAYOUT_MEMBER(FixedFunctionConstants, alphaFunction),
      LAYOUT_MEMBER(FixedFunctionConstants, sampleCount),
      LAYOUT_MEMBER(FixedFunctionConstants, zero5),
      LAYOUT_MEMBER(FixedFunctionConstants, normalizeNormals),
      LAYOUT_MEMBER(FixedFunctionConstants, colourVertex),
      LAYOUT_MEMBER(FixedFunctionConstants, alphaOutputMode),
      LAYOUT_MEMBER(FixedFunctionConstants, targetMode),
      LAYOUT_MEMBER(FixedFunctionConstants, lights),
      LAYOUT_MEMBER(FixedFunctionConstants, stages),
      LAYOUT_MEMBER(FixedFunctionConstants, textureTransforms),
      LAYOUT_MEMBER(FixedFunctionConstants, houseHue),
      LAYOUT_MEMBER(FixedFunctionConstants, houseSaturation),
      LAYOUT_MEMBER(FixedFunctionConstants, houseMode),
      LAYOUT_MEMBER(FixedFunctionConstants, terrainNormalMap)},
     ORVANE_RENDER_CORE_SHADERS},
    {"post.ps.hlsl",
     "ps_4_0",
     "EffectConstants",
     sizeof(EffectConstants),
     {LAYOUT_MEMBER(EffectConstants, effect)},
     ORVANE_RENDER_CORE_SHADERS},
    {"terrain.ps.hlsl",
     "ps_4_0",
     "TerrainDetail",
     sizeof(TerrainDetailConstants),
     {LAYOUT_MEMBER(TerrainDetailConstants, detailHeader), LAYOUT_MEMBER(TerrainDetailConstants, detailClasses)},
     ORVANE_RENDER_CORE_SHADERS,
     "TERRAIN_DETAIL"},
    {"terrain.ps.hlsl",
     "ps_4_0",
     "TerrainRock",
     sizeof(TerrainRockConstants),
     {LAYOUT_MEMBER(TerrainRockConstants, rock), LAYOUT_MEMBER(TerrainRockConstants, rockColours)},
     ORVANE_RENDER_CORE_SHADERS,
     "TERRAIN_ROCK"},
    {"terrain.ps.hlsl",
     "ps_4_0",
     "TerrainRelief",
     sizeof(TerrainReliefConstants),
     {LAYOUT_MEMBER(TerrainReliefConstants, relief)},
     ORVANE_RENDER_CORE_SHADERS,
     "TERRAIN_NORMAL"},
    {"ffp.vs.hlsl",
     "vs_4_0",
     "TerrainLights",
     sizeof(TerrainLightConstants),
     {LAYOUT_MEMBER(TerrainLightConstants, terrainLight)},
     ORVANE_RENDER_CORE_SHADERS},
    {"terraintess.ds.hlsl",
     "ds_5_0",
     "Tessellation",
     sizeof(TessellationConstants),
     {LAYOUT_MEMBER(TessellationConstants, tessHeader), LAYOUT_MEMBER(TessellationConstants, tessClasses)},
     ORVANE_RENDER_CORE_SHADERS},
    {"post.ps.hlsl",
     "ps_4_0",
     "PostLights",
     sizeof(PostLightConstants),
     {LAYOUT_MEMBER(PostLightConstants, lightHeader), LAYOUT_MEMBER(PostLightConstants, lightPositions),
      LAYOUT_MEMBER(PostLightConstants, lightColours)},
     ORVANE_RENDER_CORE_SHADERS,
     "DO_LIGHTS"},
    {"particles.vs.hlsl",
     "vs_4_0",
     "ParticleConstants",
     sizeof(ParticleConstants),
     {LAYOUT_MEMBER(ParticleConstants, particle)},
     ORVANE_RENDER_CORE_SHADERS},
    {"particles.vs.hlsl",
     "vs_4_0",
     "ParticleTables",
     sizeof(ParticleTableConstants),
     {LAYOUT_MEMBER(ParticleTableConstants, tableA), LAYOUT_MEMBER(ParticleTableConstants, tableB)},
     ORVANE_RENDER_CORE_SHADERS},
    {"ffp.vs.hlsl",
     "vs_4_0",
     "Instances",
     sizeof(InstanceConstants),
     {LAYOUT_MEMBER(InstanceConstants, instanceRecords)},
     ORVANE_RENDER_CORE_SHADERS,
     "INSTANCED"},
    {"ffp.vs.hlsl",
     "vs_4_0",
     "SkinBones",
     sizeof(SkinBoneConstants),
     {LAYOUT_MEMBER(SkinBoneConstants, boneHeader), LAYOUT_MEMBER(SkinBoneConstants, bones)},
     ORVANE_RENDER_CORE_SHADERS,
     "SKINNED"},
    {"upscale.ps.hlsl",
     "ps_4_0",
     "UpscaleConstants",
     sizeof(UpscaleConstants),
     {LAYOUT_MEMBER(UpscaleConstants, upscale)},
     ORVANE_RENDER_CORE_SHADERS},
    {"shadow.vs.hlsl",
     "vs_4_0",
     "ShadowCaster",
     sizeof(ShadowCasterConstants),
     {LAYOUT_MEMBER(ShadowCasterConstants, worldLight), LAYOUT_MEMBER(ShadowCasterConstants, textureMatrix),
      LAYOUT_MEMBER(ShadowCasterConstants, uvSetup), LAYOUT_MEMBER(ShadowCasterConstants, alphaTest),
      LAYOUT_MEMBER(ShadowCasterConstants, tree)},
     ORVANE_RENDER_CORE_SHADERS,
     "SHADOW_TREES"},
    {"shadowmask.ps.hlsl",
     "ps_4_0",
     "ShadowMask",
     sizeof(ShadowMaskConstants),
     {LAYOUT_MEMBER(ShadowMaskConstants, mask)},
     ORVANE_RENDER_CORE_SHADERS},
    {"shadow.vs.hlsl",
     "vs_4_0",
     "ShadowBones",
     sizeof(ShadowBoneConstants),
     {LAYOUT_MEMBER(ShadowBoneConstants, boneHeader), LAYOUT_MEMBER(ShadowBoneConstants, bones)},
     ORVANE_RENDER_CORE_SHADERS,
     "SHADOW_SKIN"},
    {"taa.ps.hlsl",
     "ps_4_0",
     "TemporalResolve",
     sizeof(TemporalResolveConstants),
     {LAYOUT_MEMBER(TemporalResolveConstants, reprojection), LAYOUT_MEMBER(TemporalResolveConstants, newWeight),
      LAYOUT_MEMBER(TemporalResolveConstants, reprojectionUsable), LAYOUT_MEMBER(TemporalResolveConstants, jitter)},
     ORVANE_RENDER_CORE_SHADERS},
    {"bones.vs.hlsl",
     "vs_4_0",
     "SkinBones",
     sizeof(SkinBoneConstants),
     {LAYOUT_MEMBER(SkinBoneConstants, boneHeader), LAYOUT_MEMBER(SkinBoneConstants, bones)}},
    {"registers.vs.hlsl",
     "vs_4_0",
     "VertexRegisters",
     sizeof(VertexRegisterBlock),
     {LAYOUT_MEMBER(VertexRegisterBlock, vertexRegisters)}},
    {"registers.vs.hlsl",
     "vs_4_0",
     "PixelRegisters",
     sizeof(PixelRegisterBlock),
     {LAYOUT_MEMBER(PixelRegisterBlock, pixelRegisters)}},
    {"packing.vs.hlsl",
     "vs_5_0",
     "Packing",
     sizeof(PackingConstants),
     {LAYOUT_MEMBER(PackingConstants, direction), LAYOUT_MEMBER(PackingConstants, intensity),
      LAYOUT_MEMBER(PackingConstants, offset), LAYOUT_MEMBER(PackingConstants, scale),
      LAYOUT_MEMBER(PackingConstants, color), LAYOUT_MEMBER(PackingConstants, straddle),
      LAYOUT_MEMBER(PackingConstants, weights), LAYOUT_MEMBER(PackingConstants, transform),
      LAYOUT_MEMBER(PackingConstants, rotation), LAYOUT_MEMBER(PackingConstants, afterRotation),
      LAYOUT_MEMBER(PackingConstants, light), LAYOUT_MEMBER(PackingConstants, flags),
      LAYOUT_MEMBER(PackingConstants, count)}},
};

// Differences between the compiled block and the C++ layout, one line each; empty when they agree.
std::vector<std::string> Layout_Differences(const SpirvBlockLayout& block, const LayoutRow& row)
{
    // Collects text instead of failing at once, so that a test prints the differences of a whole
    // block together.
    std::vector<std::string> differences;
    // A differing count does not end the comparison; the loop still walks the members both sides
    // have, which usually shows where one was added or lost.
    if (block.members.size() != row.members.size())
        differences.push_back("member count " + std::to_string(block.members.size()) + " vs " +
                              std::to_string(row.members.size()));
    for (size_t i = 0; i < block.members.size() && i < row.members.size(); ++i) {
        const SpirvBlockMember& shader = block.members[i];
        const CppMember& cpp = row.members[i];
        // The room a member has runs to the next listed member, or to the end of the struct for
        // the last one. Unlisted padding counts as room: color in PackingConstants ends at 44 and
        // its limit is 48, where straddle starts.
        const size_t end = i + 1 < row.members.size() ? row.members[i + 1].offset : row.structSize;
        // At most one difference is reported per member, the most basic one first: with different
        // names the offsets say little, and with different offsets the sizes say little.
        if (shader.name != cpp.name) {
            differences.push_back("member " + std::to_string(i) + ": " + shader.name + " vs " + cpp.name);
        } else if (shader.offset != cpp.offset) {
            differences.push_back(shader.name + ": offset " + std::to_string(shader.offset) + " vs " +
                                  std::to_string(cpp.offset));
        } else if (cpp.size < shader.footprint || cpp.offset + cpp.size > end) {
            // Reached when the C++ field is smaller than the bytes the shader reads, or when it
            // runs past its limit. A field larger than the shader's footprint is fine as long as
            // it ends in time.
            differences.push_back(shader.name + ": size " + std::to_string(cpp.size) + " for " +
                                  std::to_string(shader.footprint) + " bytes");
        }
    }
    return differences;
}

// Loads the compiler library for the tests below and gives them two ways to get block layouts by
// name: from source text and from a shader file.
class ConstantBufferLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        char reason[256] = {};
        // A fatal failure in SetUp makes gtest skip the test body, so no test tries to compile
        // without the library.
        ASSERT_TRUE(vkdev::Load_Shader_Compiler(reason, sizeof(reason))) << reason;
    }

    // The blocks of a vertex shader compiled from source, or none when it does not compile.
    std::map<std::string, SpirvBlockLayout> Compile_Blocks(const std::string& source)
    {
        GpuRef<GpuBlob> code;
        GpuRef<GpuBlob> errors;
        const HRESULT result =
            vkdev::Compile_Hlsl_Shader(source.data(), source.size(), "table.hlsl", nullptr, nullptr, "main", "vs_5_0",
                                       vkdev::HLSL_COMPILE_OPTIMIZATION_LEVEL3, code.Put(), errors.Put());
        // Records the compiler's message but goes on, since ASSERT cannot be used in a function
        // that returns a value. The empty map then makes the caller's lookup fail.
        EXPECT_EQ(result, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        if (!code)
            return {};
        const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
        const std::vector<uint32_t> words(first, first + code->GetBufferSize() / 4);
        // The module is also put through the validator, so a layout has to be accepted as SPIR-V
        // as well as have the right offsets.
        char message[256] = {};
        EXPECT_TRUE(vkdev::Validate_Spirv(words.data(), words.size(), message, sizeof(message))) << message;
        return Read_Spirv_Block_Layouts(words);
    }

    // Compiles a shader file from the given folder, optionally as a variant with one macro set,
    // and returns its blocks by name. After a failed compile the map is empty, with the failure
    // already recorded.
    std::map<std::string, SpirvBlockLayout> Blocks_Of(const char* file, const char* target,
                                                      const char* folder = ORVANE_HLSL_FIXTURES,
                                                      const char* define = nullptr)
    {
        // The entry with the null name ends the list, as Direct3D's macro arrays do. When no
        // define is given the list is not passed at all, as its first entry would then already be
        // the end mark.
        const GPU_SHADER_MACRO defines[2] = {{define, "1"}, {nullptr, nullptr}};
        // The same object reads the main file and answers the compiler's include requests, so both
        // come from this folder.
        FixtureShaderInclude include(folder);
        std::string source;
        EXPECT_TRUE(include.Read(file, &source)) << file;
        GpuRef<GpuBlob> code;
        GpuRef<GpuBlob> errors;
        const HRESULT result = vkdev::Compile_Hlsl_Shader(
            source.data(), source.size(), file, define != nullptr ? defines : nullptr, &include, "main", target,
            vkdev::HLSL_COMPILE_OPTIMIZATION_LEVEL3, code.Put(), errors.Put());
        EXPECT_EQ(result, S_OK) << file;
        if (!code)
            return {};
        // GetBufferSize is in bytes, and the layout reader takes 32-bit words.
        const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
        return Read_Spirv_Block_Layouts(std::vector<uint32_t>(first, first + code->GetBufferSize() / 4));
    }
};

TEST_F(ConstantBufferLayout, CompiledBlocksMatchTheStructsTheRendererFills)
{
    for (const LayoutRow& row : LAYOUT_ROWS) {
        const auto blocks = Blocks_Of(row.file, row.target, row.folder, row.define);
        auto block = blocks.find(row.block);
        // A missing block ends the whole test, because there is nothing to compare; rows after it
        // are then not checked. Plain layout differences let the loop go on to the next row.
        ASSERT_NE(block, blocks.end()) << row.file << " has no constant buffer " << row.block;
        // Comparing with an empty list rather than testing for emptiness makes gtest print the
        // differences themselves.
        EXPECT_EQ(Layout_Differences(block->second, row), std::vector<std::string>{}) << row.block;
        // The renderer's struct has to reach at least as far as the shader's last byte, or the
        // shader would read beyond what was filled. A larger struct is allowed.
        EXPECT_GE(row.structSize, block->second.footprint) << row.block;
    }
}

// Checks the three cases in which a member moves into, or is kept out of, the register that the
// member before it ends in.
TEST_F(ConstantBufferLayout, MembersBehindArraysAndMatricesShareTheirLastRegister)
{
    // One compile yields all three blocks.
    const auto blocks = Blocks_Of("packing.vs.hlsl", "vs_5_0");
    // File and target stay empty because these rows are not compiled; they are used for their
    // block name, size and members.
    const LayoutRow direct3D[] = {
        {"",
         "",
         "AfterArray",
         sizeof(AfterArrayD3D),
         {LAYOUT_MEMBER(AfterArrayD3D, values), LAYOUT_MEMBER(AfterArrayD3D, afterArray)}},
        {"",
         "",
         "AfterMatrix",
         sizeof(AfterMatrixD3D),
         {LAYOUT_MEMBER(AfterMatrixD3D, basis), LAYOUT_MEMBER(AfterMatrixD3D, afterMatrix)}},
        {"",
         "",
         "AfterStruct",
         sizeof(AfterStructD3D),
         {LAYOUT_MEMBER(AfterStructD3D, record), LAYOUT_MEMBER(AfterStructD3D, afterStruct)}},
    };
    for (const LayoutRow& row : direct3D) {
        auto block = blocks.find(row.block);
        ASSERT_NE(block, blocks.end()) << row.block;
        // The offsets expected for the second members are 36 behind the array, 44 behind the
        // matrix and 16 behind the struct.
        EXPECT_EQ(Layout_Differences(block->second, row), std::vector<std::string>{}) << row.block;
    }
}

// Direct3D's packing, member by member: offsets and the bytes each member covers, as reflected from
// the compiled module (which the validator accepts under the scalar block layout).
TEST_F(ConstantBufferLayout, ConstantBuffersPackAsDirect3DPacksThem)
{
    struct Expected {
        const char* name;
        uint32_t offset;
        // Bytes from the member's start to the end of its last element, without padding at the
        // end: float a[2] covers 16 + 4 = 20, not 32.
        uint32_t footprint;
    };
    // One buffer declaration with the layout it must get. The text is pasted into a small shader,
    // so the members have to be valid HLSL.
    struct Case {
        const char* declarations; // before the buffer
        const char* members;
        // In declaration order; the last entry is also the member the generated shader reads. Two
        // rules explain most rows. A member that would cross a 16-byte border moves to the next
        // register: float3 q after float2 p would span 8 to 20, so it goes to 16. Arrays, matrices
        // and structs start on a register: S takes 24 bytes, so S list[2] has a stride of 32 and
        // covers 32 + 24 = 56, and x follows at 64 because a struct fills its last register.
        std::vector<Expected> layout;
    } const cases[] = {
        // Where std140 padding would differ.
        {"", "float a[2]; float x;", {{"a", 0, 20}, {"x", 20, 4}}},
        {"", "float3x3 m; float x;", {{"m", 0, 44}, {"x", 44, 4}}},
        {"", "row_major float2x3 m; float4 x;", {{"m", 0, 28}, {"x", 32, 16}}},
        {"struct S { float w[2]; float tail; };", "S s; float x;", {{"s", 0, 24}, {"x", 32, 4}}},
        {"struct S { float w[2]; float tail; };", "S list[2]; float x;", {{"list", 0, 56}, {"x", 64, 4}}},
        {"", "float2 a[3]; float2 b;", {{"a", 0, 40}, {"b", 40, 8}}},
        // Where it already agreed.
        {"", "float4 a[2]; float x;", {{"a", 0, 32}, {"x", 32, 4}}},
        {"", "float4x4 m; float x;", {{"m", 0, 64}, {"x", 64, 4}}},
        {"", "float4x3 m; float x;", {{"m", 0, 48}, {"x", 48, 4}}},
        {"", "row_major float4x4 m; float x;", {{"m", 0, 64}, {"x", 64, 4}}},
        {"", "row_major float3x4 m; float x;", {{"m", 0, 48}, {"x", 48, 4}}},
        {"struct T { float3 d; };", "T t; float x;", {{"t", 0, 12}, {"x", 16, 4}}},
        {"",
         "float3 a; float2 b; float c; float x; float3 y;",
         {{"a", 0, 12}, {"b", 16, 8}, {"c", 24, 4}, {"x", 28, 4}, {"y", 32, 12}}},
        {"", "float2 p; float3 q; float r;", {{"p", 0, 8}, {"q", 16, 12}, {"r", 28, 4}}},
    };
    for (const Case& c : cases) {
        // Adds the declaration under test to each failure message, since all cases share the same
        // lines.
        SCOPED_TRACE(c.members);
        // Reading the last member keeps the buffer in use, and the .xxxx swizzle works on scalars
        // and vectors alike, so the same main serves every case.
        std::string source = std::string(c.declarations) + "\ncbuffer Table : register(b0) { " + c.members +
                             " };\nfloat4 main(float4 p : POSITION) : SV_Position { return p * " +
                             c.layout.back().name + ".xxxx; }\n";
        const auto blocks = Compile_Blocks(source);
        auto block = blocks.find("Table");
        ASSERT_NE(block, blocks.end());
        // Stops before the loop indexes the block's members by the expected count. It also shows
        // that members the shader does not read are still part of the reflected block.
        ASSERT_EQ(block->second.members.size(), c.layout.size());
        for (size_t i = 0; i < c.layout.size(); ++i) {
            EXPECT_EQ(block->second.members[i].name, c.layout[i].name);
            EXPECT_EQ(block->second.members[i].offset, c.layout[i].offset) << c.layout[i].name;
            EXPECT_EQ(block->second.members[i].footprint, c.layout[i].footprint) << c.layout[i].name;
        }
    }
}

// Layouts SPIR-V cannot hold are a clear compile error naming the member, never an invalid module: a
// matrix of one row or one column has no SPIR-V form, and a member inside the last register of a
// row_major matrix of fewer than four columns overlaps it for the validator. Registers outside the
// renderer's fixed ranges are a compile error naming the register.
TEST_F(ConstantBufferLayout, LayoutsSpirvCannotHoldAreRefusedByName)
{
    // Each case builds a shader that must be refused. The matrix cases read x alone, so the
    // declaration of r is enough for the error. In the row_major case r covers 16 + 12 = 28 bytes
    // and x would sit at 28, inside its last register; the float4 of the packing test above moves
    // on to 32 and is accepted.
    const struct {
        const char* declarations;
        const char* members;
        // The expression main multiplies its result by. For the register cases it also uses the
        // resource in question, so that the resource is not just declared.
        const char* use;
        // A part of the error text that has to appear word for word, with the name of the member
        // or register, so changing the compiler's wording means changing it here.
        const char* message;
    } cases[] = {
        {"", "float1x4 r; float x;", "x", "'r': matrices of one row or one column (1xN, Nx1) are not supported"},
        {"", "float4x1 r; float x;", "x", "'r': matrices of one row or one column (1xN, Nx1) are not supported"},
        {"", "float1x1 r; float x;", "x", "'r': matrices of one row or one column (1xN, Nx1) are not supported"},
        {"", "row_major float2x3 r; float x;", "x",
         "'x' would share the last register of the row_major matrix 'r' before it"},
        // Registers outside the fixed layout: no such binding, or another kind's.
        {"cbuffer Far : register(b14) { float far; };", "float x;", "x * far",
         "register(b14) of 'Far' is outside b0-b13, the registers the renderer binds"},
        {"Texture2D tex : register(t16); SamplerState smp : register(s0);", "float x;",
         "tex.SampleLevel(smp, p.xy, 0) * x", "register(t16) of 'tex' is outside t0-t15"},
        {"Texture2D tex : register(t0); SamplerState smp : register(s16);", "float x;",
         "tex.SampleLevel(smp, p.xy, 0) * x", "register(s16) of 'smp' is outside s0-s15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        const std::string source = std::string(c.declarations) + "\ncbuffer Table : register(b0) { " + c.members +
                                   " };\nfloat4 main(float4 p : POSITION) : SV_Position { return p * " + c.use +
                                   "; }\n";
        // Fresh blobs for each case, so neither code nor errors can be left over from the case
        // before.
        GpuRef<GpuBlob> code, errors;
        EXPECT_NE(vkdev::Compile_Hlsl_Shader(source.data(), source.size(), "table.hlsl", nullptr, nullptr, "main",
                                             "vs_5_0", 0, code.Put(), errors.Put()),
                  S_OK);
        // A refused shader must not hand out a module next to its error.
        EXPECT_FALSE(code);
        // The text is read through this blob on the next line, so a missing one has to end the
        // test.
        ASSERT_TRUE(errors);
        // Built from pointer and size, so the text does not depend on a terminating zero.
        const std::string text(static_cast<const char*>(errors->GetBufferPointer()), errors->GetBufferSize());
        // Searches for the message anywhere in the text, so file names or other lines around it do
        // not matter; the whole text is printed when it is not found.
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

} // namespace
