// The constant-buffer layout check: the offsets the compiler gives each constant-buffer member must be
// the offsets of the C++ struct the renderer fills, and each C++ member must cover what the shader
// reads without reaching into the next one. Add a row per constant buffer of the renderer's shaders.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"
#include "Tests/Renderer/Gpu/HlslCompiler/SpirvBlockLayout.h"

namespace {

struct CppMember {
  const char* name;
  size_t offset;
  size_t size;
};

#define LAYOUT_MEMBER(Struct, field) CppMember{#field, offsetof(Struct, field), sizeof(Struct::field)}

struct LayoutRow {
  const char* file;
  const char* target;
  const char* block;
  size_t structSize;
  std::vector<CppMember> members;
};

// Mirrors of the fixture's constant buffers, laid out as the renderer lays out its records.
struct PackingConstants {
  float direction[3];
  float intensity;
  float offset[2];
  float scale[2];
  float color[3];
  float pad0;
  float straddle[2];
  float pad1[2];
  float weights[3][4];
  float transform[16];
  float rotation[12];
  float afterRotation[4];
  struct {
    float direction[3];
    float range;
  } light;
  int32_t flags[4];
  uint32_t count;
};

// Direct3D's packing of the three divergent buffers: the check must flag the member after each.
struct AfterArrayD3D {
  float values[9]; // elements at 0, 16, 32
  float afterArray;
};
struct AfterMatrixD3D {
  float basis[11]; // three columns of 16 bytes, the last one 12
  float afterMatrix;
};
struct AfterStructD3D {
  float record[3];
  float afterStruct;
};

const LayoutRow LAYOUT_ROWS[] = {
    {"packing.vs.hlsl", "vs_5_0", "Packing", sizeof(PackingConstants),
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
  std::vector<std::string> differences;
  if (block.members.size() != row.members.size())
    differences.push_back("member count " + std::to_string(block.members.size()) + " vs " +
                          std::to_string(row.members.size()));
  for (size_t i = 0; i < block.members.size() && i < row.members.size(); ++i) {
    const SpirvBlockMember& shader = block.members[i];
    const CppMember& cpp = row.members[i];
    const size_t end = i + 1 < row.members.size() ? row.members[i + 1].offset : row.structSize;
    if (shader.name != cpp.name) {
      differences.push_back("member " + std::to_string(i) + ": " + shader.name + " vs " + cpp.name);
    } else if (shader.offset != cpp.offset) {
      differences.push_back(shader.name + ": offset " + std::to_string(shader.offset) + " vs " +
                            std::to_string(cpp.offset));
    } else if (cpp.size < shader.footprint || cpp.offset + cpp.size > end) {
      differences.push_back(shader.name + ": size " + std::to_string(cpp.size) + " for " +
                            std::to_string(shader.footprint) + " bytes");
    }
  }
  return differences;
}

class ConstantBufferLayout : public ::testing::Test {
protected:
  void SetUp() override
  {
    char reason[256] = {};
    ASSERT_TRUE(vkdev::Load_Shader_Compiler(reason, sizeof(reason))) << reason;
  }

  std::map<std::string, SpirvBlockLayout> Blocks_Of(const char* file, const char* target)
  {
    FixtureShaderInclude include(ORVANE_HLSL_FIXTURES);
    std::string source;
    EXPECT_TRUE(include.Read(file, &source)) << file;
    GpuRef<GpuBlob> code;
    GpuRef<GpuBlob> errors;
    const HRESULT result =
        vkdev::Compile_Hlsl_Shader(source.data(), source.size(), file, nullptr, &include, "main", target,
                                   vkdev::HLSL_COMPILE_OPTIMIZATION_LEVEL3, code.Put(), errors.Put());
    EXPECT_EQ(result, S_OK) << file;
    if (!code) return {};
    const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
    return Read_Spirv_Block_Layouts(std::vector<uint32_t>(first, first + code->GetBufferSize() / 4));
  }
};

TEST_F(ConstantBufferLayout, CompiledBlocksMatchTheStructsTheRendererFills)
{
  for (const LayoutRow& row : LAYOUT_ROWS) {
    const auto blocks = Blocks_Of(row.file, row.target);
    auto block = blocks.find(row.block);
    ASSERT_NE(block, blocks.end()) << row.file << " has no constant buffer " << row.block;
    EXPECT_EQ(Layout_Differences(block->second, row), std::vector<std::string>{}) << row.block;
    EXPECT_GE(row.structSize, block->second.footprint) << row.block;
  }
}

TEST_F(ConstantBufferLayout, MembersBehindArraysMatricesAndStructsStartANewRegister)
{
  const auto blocks = Blocks_Of("packing.vs.hlsl", "vs_5_0");
  const LayoutRow direct3D[] = {
      {"", "", "AfterArray", sizeof(AfterArrayD3D),
       {LAYOUT_MEMBER(AfterArrayD3D, values), LAYOUT_MEMBER(AfterArrayD3D, afterArray)}},
      {"", "", "AfterMatrix", sizeof(AfterMatrixD3D),
       {LAYOUT_MEMBER(AfterMatrixD3D, basis), LAYOUT_MEMBER(AfterMatrixD3D, afterMatrix)}},
      {"", "", "AfterStruct", sizeof(AfterStructD3D),
       {LAYOUT_MEMBER(AfterStructD3D, record), LAYOUT_MEMBER(AfterStructD3D, afterStruct)}},
  };
  const std::vector<std::string> expected[] = {
      {"afterArray: offset 48 vs 36"}, {"afterMatrix: offset 48 vs 44"}, {"afterStruct: offset 16 vs 12"}};
  for (size_t i = 0; i < std::size(direct3D); ++i) {
    auto block = blocks.find(direct3D[i].block);
    ASSERT_NE(block, blocks.end()) << direct3D[i].block;
    EXPECT_EQ(Layout_Differences(block->second, direct3D[i]), expected[i]) << direct3D[i].block;
  }
}

} // namespace
