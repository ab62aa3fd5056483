// The run-time HLSL compiler library through the Vulkan back end's loader: loading failures, target
// translation, include names, definitions, error and text blobs, validation. The test program lies
// beside liborvane_hlsl.so, as the game programs do.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <glslang/build_info.h>

#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/HlslCompiler/HlslLayout.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"
#include "Tests/Support/TempFolder.h"

namespace {

using vkdev::Compile_Hlsl_Shader;

// The list ends at the entry with a null name, so this one defines nothing.
const GPU_SHADER_MACRO NO_DEFINES[] = {{nullptr, nullptr}};

// Turns a blob into a string for failure messages. The explicit size keeps zero bytes inside the
// text, and an empty reference gives an empty string, so it can be streamed whether or not the
// compile left messages.
std::string Blob_Text(GpuBlob* blob)
{
    return blob ? std::string(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize())
                : std::string();
}

// Each test gets a new fixture object, so the include resolver starts with an empty request list
// and zero counts.
class HlslCompiler : public ::testing::Test {
protected:
    // Runs before every test, not once for the suite, because LoadingNamesWhatIsMissing leaves the
    // compiler unloaded.
    void SetUp() override
    {
        char reason[256] = {};
        ASSERT_TRUE(vkdev::Load_Shader_Compiler(reason, sizeof(reason))) << reason;
    }

    // Compiles a file of the fixture folder under a source name of the caller's choice. The two
    // are separate so that a test can pretend the file lies in "shaders/" or "shaders\" and see
    // how include names are made relative to it.
    HRESULT Compile_Fixture(const char* file, const char* sourceName, const char* target, GpuBlob** code,
                            GpuBlob** errors, const GPU_SHADER_MACRO* defines = NO_DEFINES,
                            uint32_t flags = vkdev::HLSL_COMPILE_OPTIMIZATION_LEVEL3)
    {
        std::string source;
        // Read does not go through Open, so the main file appears in neither include.requested nor
        // the counts. EXPECT is used because ASSERT returns without a value, which a function
        // returning HRESULT cannot do.
        EXPECT_TRUE(include.Read(file, &source)) << file;
        return Compile_Hlsl_Shader(source.data(), source.size(), sourceName, defines, &include, "main", target, flags,
                                   code, errors);
    }

    FixtureShaderInclude include{ORVANE_HLSL_FIXTURES};
};

TEST(HlslCompilerNames, TargetsBecomeShaderModel6Profiles)
{
    struct Case {
        const char* target;
        const char* profile; // null: refused
    };
    // The version digits of an accepted target do not matter: "ps_4_0" and "vs_5_0" both end in
    // 6_0, and a bare "vs" is enough. Compute and geometry stages are refused, as are names that
    // are too short or have a wrong second letter.
    const Case cases[] = {
        {"ps_4_0", "ps_6_0"}, {"vs_5_0", "vs_6_0"}, {"hs_5_0", "hs_6_0"}, {"ds_5_0", "ds_6_0"}, {"vs", "vs_6_0"},
        {"cs_5_0", nullptr},  {"gs_4_0", nullptr},  {"p", nullptr},       {"", nullptr},        {"px_4_0", nullptr},
    };
    for (const Case& c : cases) {
        // Seven bytes hold a profile such as "ps_6_0", six characters, and its terminator.
        char profile[7] = {};
        EXPECT_EQ(vkdev::Translate_Shader_Target(c.target, profile), c.profile != nullptr) << c.target;
        if (c.profile) {
            EXPECT_STREQ(profile, c.profile) << c.target;
        }
    }
    char profile[7];
    EXPECT_FALSE(vkdev::Translate_Shader_Target(nullptr, profile));
}

TEST(HlslCompilerNames, IncludeNamesAreRelativeToTheSourceFolder)
{
    struct Case {
        const char* name;
        const char* directory;
        const char* resolved;
    };
    // The source folder is cut from the front without regard to letter case or the kind of slash:
    // "./Shaders/Sub\x.hlsl" from "shaders\sub/" loses "./" and then the folder, leaving "x.hlsl".
    // The folder must match up to its slash, so "shadersx.hlsl" stays whole, and "../" is passed
    // on unresolved.
    const Case cases[] = {
        {"./x.hlsl", "", "x.hlsl"},
        {".\\./x.hlsl", "shaders/", "x.hlsl"},
        {"shaders/x.hlsl", "shaders/", "x.hlsl"},
        {"SHADERS\\x.hlsl", "shaders/", "x.hlsl"},
        {"./Shaders/Sub\\x.hlsl", "shaders\\sub/", "x.hlsl"},
        {"other/x.hlsl", "shaders/", "other/x.hlsl"},
        {"shadersx.hlsl", "shaders/", "shadersx.hlsl"},
        {"../x.hlsl", "shaders/", "../x.hlsl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vkdev::Include_Name_For_Resolver(c.name, c.directory), c.resolved) << c.name;
}

// The cached SPIR-V is the front end's output passed through the library's own layout passes: a new
// patch release or a new layout version is another compiler, so every cached shader misses.
TEST(HlslCompilerNames, VersionNumberFollowsTheFullFrontEndVersionAndTheLayoutPasses)
{
    const uint32_t base = vkdev::Hlsl_Compiler_Version_Number(12, 0, 0, 1);
    EXPECT_EQ(base, 0x7303C209u); // FNV-1a of 12, 0, 0, 1 as four little-endian words, halves XORed
    // Each entry differs from the base in one part, except the one that swaps 12 and 0 to show
    // that position counts. The patch number 256 has a zero low byte, so a hash that took only
    // that byte of each part would give the base again.
    const uint32_t others[] = {
        vkdev::Hlsl_Compiler_Version_Number(13, 0, 0, 1), vkdev::Hlsl_Compiler_Version_Number(12, 1, 0, 1),
        vkdev::Hlsl_Compiler_Version_Number(12, 0, 1, 1), vkdev::Hlsl_Compiler_Version_Number(12, 0, 0, 2),
        vkdev::Hlsl_Compiler_Version_Number(0, 12, 0, 1), vkdev::Hlsl_Compiler_Version_Number(12, 0, 256, 1),
    };
    for (size_t i = 0; i < std::size(others); ++i) {
        EXPECT_NE(others[i], base) << i;
        // Zero is what Hlsl_Compiler_Version returns while no compiler is loaded, so a real
        // version must not collide with it.
        EXPECT_NE(others[i], 0u) << i;
    }
}

TEST_F(HlslCompiler, LoadingNamesWhatIsMissing)
{
    // Must come before the unload below, since the version is read from the loaded library.
    EXPECT_EQ(vkdev::Hlsl_Compiler_Version(),
              vkdev::Hlsl_Compiler_Version_Number(GLSLANG_VERSION_MAJOR, GLSLANG_VERSION_MINOR, GLSLANG_VERSION_PATCH,
                                                  orvane_hlsl::LAYOUT_VERSION))
        << "the front end the library was built with, and its layout passes";
    vkdev::Unload_Shader_Compiler();
    EXPECT_EQ(vkdev::Hlsl_Compiler_Version(), 0u);

    const Tests::TempFolder temp;
    const std::string& folder = temp.path();
    char reason[256];
    EXPECT_FALSE(vkdev::Load_Shader_Compiler_From(folder, reason, sizeof(reason)));
    EXPECT_STREQ(reason, "shader compiler liborvane_hlsl.so not found next to the game");
    // A path of 5000 characters is beyond the 4096-byte limit of Linux. It is reported as a folder
    // problem, like the empty path below, and not as a missing library.
    EXPECT_FALSE(vkdev::Load_Shader_Compiler_From(std::string(5000, 'a'), reason, sizeof(reason)));
    EXPECT_STREQ(reason, "game directory not found");
    EXPECT_FALSE(vkdev::Load_Shader_Compiler_From("", reason, sizeof(reason)));
    EXPECT_STREQ(reason, "game directory not found");

    // A shared library of the right name without the compiler's entry points.
    std::filesystem::copy_file(ORVANE_NOT_A_COMPILER, folder + "/liborvane_hlsl.so");
    // The library itself loads here, so the failure comes from looking up the entry point, and the
    // reason names that symbol instead of the file being absent.
    EXPECT_FALSE(vkdev::Load_Shader_Compiler_From(folder, reason, sizeof(reason)));
    EXPECT_STREQ(reason, "liborvane_hlsl.so has no usable orvane_hlsl_create");
    // The reason buffer is optional: null with size 0 must still give a plain false.
    EXPECT_FALSE(vkdev::Load_Shader_Compiler_From(folder, nullptr, 0)) << "no reason asked for";

    // Without a compiler every compile fails the same way, whatever its target.
    GpuRef<GpuBlob> code;
    // With a compiler loaded, "cs_5_0" gives E_INVALIDARG, as the next test shows. E_FAIL for both
    // targets here means the missing compiler is noticed before the target is judged.
    for (const char* target : {"vs_4_0", "cs_5_0"})
        EXPECT_EQ(Compile_Hlsl_Shader("", 0, nullptr, nullptr, nullptr, nullptr, target, 0, code.Put(), nullptr),
                  E_FAIL)
            << target;
}

TEST_F(HlslCompiler, RefusedTargetsAndMissingOutputs)
{
    GpuRef<GpuBlob> code;
    GpuRef<GpuBlob> errors;
    // The calls below pass sizeof(source) - 1 so that the terminator is not compiled as part of
    // the text.
    const char source[] = "float4 main() : SV_Position { return 0; }";
    EXPECT_EQ(Compile_Hlsl_Shader(source, sizeof(source) - 1, "a.hlsl", nullptr, nullptr, nullptr, "cs_5_0", 0,
                                  code.Put(), errors.Put()),
              E_INVALIDARG);
    // Source and target are valid here, so the null code pointer alone causes the failure.
    // Preprocessing below treats a null output the same way.
    EXPECT_EQ(Compile_Hlsl_Shader(source, sizeof(source) - 1, "a.hlsl", nullptr, nullptr, nullptr, "vs_4_0", 0, nullptr,
                                  errors.Put()),
              E_FAIL);
    EXPECT_EQ(vkdev::Preprocess_Hlsl_Shader(source, sizeof(source) - 1, "a.hlsl", nullptr, nullptr, nullptr), E_FAIL);
    // An empty name and entry point stand for "shader.hlsl" and "main".
    EXPECT_EQ(Compile_Hlsl_Shader(source, sizeof(source) - 1, "", nullptr, nullptr, "", "vs_4_0", 0, code.Put(),
                                  errors.Put()),
              S_OK);
    EXPECT_FALSE(errors) << "a compile without messages gives no error blob";
}

TEST_F(HlslCompiler, FixturesCompileWithTheRegisterLayoutAndSemantics)
{
    GpuRef<GpuBlob> code;
    GpuRef<GpuBlob> errors;
    ASSERT_EQ(Compile_Fixture("basic.ps.hlsl", "shaders/basic.ps.hlsl", "ps_4_0", code.Put(), errors.Put()), S_OK)
        << Blob_Text(errors.Get());
    EXPECT_FALSE(errors);
    ASSERT_TRUE(code);
    // SPIR-V is a stream of 32-bit words, so the byte size must divide by 4 before the blob is
    // read as words.
    ASSERT_EQ(code->GetBufferSize() % 4, 0u);
    const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
    std::vector<uint32_t> words(first, first + code->GetBufferSize() / 4);
    char message[256];
    // Validation comes before ReflectSpirv because reflection also rewrites the words for the
    // stage, and this check is about the module as compiled.
    EXPECT_TRUE(vkdev::Validate_Spirv(words.data(), words.size(), message, sizeof(message))) << message;

    vkdev::SpirvReflection reflection;
    ASSERT_TRUE(vkdev::ReflectSpirv(words, vkdev::SHADER_STAGE_PIXEL, &reflection));
    // Bit n of a mask stands for register n: the shader uses constant buffer 0, texture 15 (mask
    // 0x8000) and sampler 3 (mask 8), and nothing else.
    EXPECT_EQ(reflection.constantBufferMask, 1u << 0);
    EXPECT_EQ(reflection.textureMask, 1u << 15);
    EXPECT_EQ(reflection.samplerMask, 1u << 3);
    // Inputs with a negative location are left out. The others are joined as name and index, so
    // "TEXCOORD" with index 0 becomes "TEXCOORD0", and the comparison checks their order too.
    std::vector<std::string> semantics;
    for (uint32_t i = 0; i < reflection.inputCount; ++i)
        if (reflection.inputs[i].location >= 0)
            semantics.push_back(reflection.inputs[i].semanticName + std::to_string(reflection.inputs[i].semanticIndex));
    EXPECT_EQ(semantics, (std::vector<std::string>{"FOG0", "TEXCOORD0", "COLOR0"}));

    // "Shaders\Common.hlsl" from shaders/basic.ps.hlsl reaches the resolver without the folder;
    // "./common.hlsl" without the "./".
    ASSERT_EQ(Compile_Fixture("basic.vs.hlsl", "shaders\\basic.vs.hlsl", "vs_5_0", code.Put(), errors.Put()), S_OK);
    // Both compiles share the fixture's resolver, so the first name comes from the pixel shader
    // and the second from the vertex shader. The letter case of each request is kept; only the
    // file lookup ignores it.
    EXPECT_EQ(include.requested, (std::vector<std::string>{"Common.hlsl", "common.hlsl"}));
    // Every include that was opened must be closed again, or its text would stay in the resolver.
    EXPECT_EQ(include.openCount, include.closeCount);
}

TEST_F(HlslCompiler, OptimizerOffStillGivesValidModulesForEveryStage)
{
    const struct {
        const char* file;
        const char* target;
    } fixtures[] = {{"basic.vs.hlsl", "vs_4_0"},
                    {"basic.ps.hlsl", "ps_4_0"},
                    {"patch.hs.hlsl", "hs_5_0"},
                    {"patch.ds.hlsl", "ds_5_0"}};
    for (const auto& f : fixtures) {
        GpuRef<GpuBlob> code;
        GpuRef<GpuBlob> errors;
        const std::string sourceName = std::string("shaders/") + f.file;
        // Flags 0 replaces the default optimization level. NO_DEFINES is spelled out only because
        // the flags come after it in the parameter list.
        ASSERT_EQ(Compile_Fixture(f.file, sourceName.c_str(), f.target, code.Put(), errors.Put(), NO_DEFINES, 0), S_OK)
            << f.file << Blob_Text(errors.Get());
        char message[256];
        EXPECT_TRUE(vkdev::Validate_Spirv(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                          code->GetBufferSize() / 4, message, sizeof(message)))
            << f.file << ": " << message;
    }
}

TEST_F(HlslCompiler, DefinitionsAndErrors)
{
    // The source checks its own definitions: it compiles only when FLAG equals 1 and VALUE equals
    // 7, and otherwise stops at an #error.
    const std::string source = "#ifndef FLAG\n#error no flag\n#endif\n"
                               "#if FLAG != 1 || VALUE != 7\n#error wrong values\n#endif\n"
                               "float4 main() : SV_Position { return VALUE; }\n";
    // FLAG has an empty value yet must pass "FLAG != 1" in the source, so an empty definition has
    // to reach the preprocessor as 1. An empty replacement would leave the #if without a left
    // operand.
    const GPU_SHADER_MACRO defines[] = {{"FLAG", ""}, {"VALUE", "7"}, {nullptr, nullptr}};
    GpuRef<GpuBlob> code;
    GpuRef<GpuBlob> errors;
    EXPECT_EQ(Compile_Hlsl_Shader(source.data(), source.size(), "d.hlsl", defines, nullptr, nullptr, "vs_4_0", 0,
                                  code.Put(), errors.Put()),
              S_OK)
        << Blob_Text(errors.Get());
    EXPECT_TRUE(code);

    const GPU_SHADER_MACRO withoutFlag[] = {{"VALUE", "7"}, {nullptr, nullptr}};
    const HRESULT failed = Compile_Hlsl_Shader(source.data(), source.size(), "d.hlsl", withoutFlag, nullptr, nullptr,
                                               "vs_4_0", 0, code.Put(), errors.Put());
    EXPECT_TRUE(FAILED(failed));
    // The reference held the module of the successful compile above, so being empty now shows that
    // a failed compile leaves no stale code behind.
    EXPECT_FALSE(code);
    ASSERT_TRUE(errors);
    EXPECT_NE(Blob_Text(errors.Get()).find("no flag"), std::string::npos) << Blob_Text(errors.Get());
    // The terminator lies just past the reported size, so the text can be printed as a C string
    // although the size does not count it.
    EXPECT_EQ(static_cast<const char*>(errors->GetBufferPointer())[errors->GetBufferSize()], '\0');

    // An include the resolver cannot open fails the compile.
    const std::string missing = "#include \"missing.hlsl\"\nfloat4 main() : SV_Position { return 0; }\n";
    // With no source folder in "m.hlsl", the resolver is asked for the plain name, finds no file
    // and returns E_FAIL from Open.
    EXPECT_TRUE(FAILED(Compile_Hlsl_Shader(missing.data(), missing.size(), "m.hlsl", nullptr, &include, nullptr,
                                           "vs_4_0", 0, code.Put(), errors.Put())));
    EXPECT_FALSE(code);
}

TEST_F(HlslCompiler, PreprocessingExpandsIncludesAndDefinitions)
{
    const std::string source = "#include \"./common.hlsl\"\nfloat4 main() : SV_Position { return tint * SCALE; }\n";
    const GPU_SHADER_MACRO defines[] = {{"SCALE", "3.5"}, {nullptr, nullptr}};
    GpuRef<GpuBlob> text;
    ASSERT_EQ(
        vkdev::Preprocess_Hlsl_Shader(source.data(), source.size(), "shaders/p.hlsl", defines, &include, text.Put()),
        S_OK);
    const std::string expanded = Blob_Text(text.Get());
    // The source above does not contain this name, so finding it shows that the text of
    // common.hlsl was pasted in.
    EXPECT_NE(expanded.find("worldViewProjection"), std::string::npos) << expanded;
    // SCALE is replaced by its value, but "tint" stays a name, because preprocessing does not
    // evaluate anything.
    EXPECT_NE(expanded.find("tint * 3.5"), std::string::npos) << expanded;
    EXPECT_EQ(static_cast<const char*>(text->GetBufferPointer())[text->GetBufferSize()], '\0');

    const std::string broken = "#include \"missing.hlsl\"\n";
    // The reference still holds the earlier expansion at this point; the failed call has to leave
    // it empty.
    EXPECT_TRUE(
        FAILED(vkdev::Preprocess_Hlsl_Shader(broken.data(), broken.size(), "p.hlsl", nullptr, &include, text.Put())));
    EXPECT_FALSE(text);
}

TEST_F(HlslCompiler, ValidationRejectsDamagedCode)
{
    GpuRef<GpuBlob> code;
    ASSERT_EQ(Compile_Fixture("basic.vs.hlsl", "basic.vs.hlsl", "vs_4_0", code.Put(), nullptr), S_OK);
    const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
    std::vector<uint32_t> words(first, first + code->GetBufferSize() / 4);
    char message[256];
    ASSERT_TRUE(vkdev::Validate_Spirv(words.data(), words.size(), message, sizeof(message))) << message;

    // Keeps the header and the first half of the words, so the module begins correctly and then
    // breaks off.
    std::vector<uint32_t> cut(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(words.size() / 2));
    EXPECT_FALSE(vkdev::Validate_Spirv(cut.data(), cut.size(), message, sizeof(message)));
    EXPECT_STRNE(message, "");
    std::vector<uint32_t> scrambled = words;
    // Damage starts at the middle, which leaves the header intact: with 200 words, words 100, 107,
    // 114 and so on have two of their four bytes inverted. The validator must therefore look at
    // the instructions themselves.
    for (size_t i = words.size() / 2; i < words.size(); i += 7)
        scrambled[i] ^= 0x00FF00FFu;
    // As with loading, the message buffer may be null with size 0.
    EXPECT_FALSE(vkdev::Validate_Spirv(scrambled.data(), scrambled.size(), nullptr, 0));
    // No words at all is a rejection, not an empty module that passes.
    EXPECT_FALSE(vkdev::Validate_Spirv(nullptr, 0, message, sizeof(message)));
}

TEST_F(HlslCompiler, PixelShadersReadPositionWAsTheReciprocal)
{
    // Direct3D hands a pixel shader 1/w in SV_Position.w; the code must divide what Vulkan delivers.
    const std::string source = "float4 main(float4 position : SV_Position) : SV_Target0 { return position.w; }\n";
    GpuRef<GpuBlob> code;
    ASSERT_EQ(Compile_Hlsl_Shader(source.data(), source.size(), "w.hlsl", nullptr, nullptr, nullptr, "ps_4_0", 0,
                                  code.Put(), nullptr),
              S_OK);
    const auto* words = static_cast<const uint32_t*>(code->GetBufferPointer());
    const size_t count = code->GetBufferSize() / 4;
    bool divides = false;
    // A SPIR-V module has five header words, then instructions whose first word holds the length
    // in words in its high half and the opcode in its low half. An OpFDiv of five words starts
    // with 0x00050088: 5 is the step to the next instruction and 0x88 is 136. A length of zero
    // ends the walk, which would otherwise never advance.
    for (size_t at = 5; at < count && (words[at] >> 16) != 0; at += words[at] >> 16)
        divides = divides || (words[at] & 0xFFFF) == 136; // OpFDiv
    EXPECT_TRUE(divides);
}

} // namespace
