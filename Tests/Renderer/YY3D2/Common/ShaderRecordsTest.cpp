// Shader and declaration records, the fixed-function vertex key and its permutations, and input
// layouts, on the CPU fake back end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShaderCompilerFixture.h"

namespace {

// Ends an element list and is not counted as an element: LIT_TEXTURED yields five.
constexpr YY3DVertexElement END = {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0};

// Position, normal, colour 0 and texture sets 0 and 1.
const YY3DVertexElement LIT_TEXTURED[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                          {0, 12, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_NORMAL, 0},
                                          {0, 24, YY3D_DECLTYPE_COLOUR, 0, YY3D_DECLUSAGE_COLOUR, 0},
                                          {0, 28, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0},
                                          {0, 36, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 1},
                                          END};

// Walks the list up to the entry with a null name. Each define is followed by a space, the last
// one too, so the expected strings in the tests end with a space.
std::string Names(const GPU_SHADER_MACRO* list)
{
    std::string text;
    for (; list->Name != nullptr; ++list)
        text += std::string(list->Name) + "=" + list->Definition + " ";
    return text;
}

// The fake compiler's code is readable text: "code:", the target, a colon, one #define line for
// each macro and then the source. Comparing it shows exactly which defines and source reached the
// compiler.
std::string Code_Of(const CoreVertexShader* shader)
{
    return std::string(static_cast<const char*>(shader->code->GetBufferPointer()), shader->code->GetBufferSize());
}

// The helpers create records through `core` and hand them to the test, which releases them through
// `core` again.
class ShaderRecordsTest : public ShaderCompilerTest {
protected:
    CoreVertexDeclaration* Declaration(const YY3DVertexElement* elements)
    {
        CoreVertexDeclaration* declaration = nullptr;
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // On failure the null pointer goes back to the caller.
        EXPECT_EQ(core->Create_Vertex_Declaration(elements, &declaration), YY3D_OK);
        return declaration;
    }
    CoreVertexShader* User_Vertex_Shader(const std::string& source, const char* name = "user.vs.hlsl")
    {
        CoreVertexShader* shader = nullptr;
        EXPECT_EQ(core->Create_Vertex_Shader(source.c_str(), static_cast<uint32_t>(source.size()), name, &shader),
                  YY3D_OK);
        return shader;
    }

    // Shader sources are found here by name. A test that adds none runs as if the shader files
    // were absent.
    Tests::MemoryFileFactoryClass files;
};

// The key packs the vertex features into bits. Bits 0 and 1 stand for normal and diffuse colour,
// bit 2 for specular, bits 3 to 5 for the number of coordinate sets, 0x40 for instancing and 0x80
// for pixel lighting. For example 0x13 is 0x03 + (2 << 3): normal, diffuse and two sets.
TEST_F(ShaderRecordsTest, KeysAndDefinesFollowTheDeclaration)
{
    CoreVertexDeclaration* declaration = Declaration(LIT_TEXTURED);
    EXPECT_EQ(declaration->elementCount, 5u);
    const uint32_t key = Vertex_Shader_Key(declaration);
    EXPECT_EQ(key, 0x13u);
    // No declaration gives the key without features, which still defines NUM_TEXCOORDS as 0.
    EXPECT_EQ(Vertex_Shader_Key(nullptr), 0u);
    struct Case {
        uint32_t key;
        const char* defines;
    } cases[] = {
        {0x13, "HAS_NORMAL=1 HAS_DIFFUSE=1 NUM_TEXCOORDS=2 "},
        {0x53, "INSTANCED=1 HAS_NORMAL=1 HAS_DIFFUSE=1 NUM_TEXCOORDS=2 "},
        {0xD3, "INSTANCED=1 PIXEL_LIGHT=1 HAS_NORMAL=1 HAS_DIFFUSE=1 NUM_TEXCOORDS=2 "},
        {0x24, "HAS_SPECULAR=1 NUM_TEXCOORDS=4 "},
        {0x00, "NUM_TEXCOORDS=0 "},
    };
    // The order of the defines is checked too, since the whole joined text is compared.
    for (const Case& c : cases) {
        FfpDefines defines;
        Fixed_Function_Defines(c.key, &defines);
        EXPECT_EQ(Names(defines.list), c.defines) << c.key;
    }

    // Only sets 2 and 7 are present. The count is the highest usable set plus one, so set 2 alone
    // gives 3, and the absent sets 0 and 1 are reported as a gap.
    const YY3DVertexElement onlySet2[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                          {0, 12, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 2},
                                          {0, 20, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 7},
                                          END};
    CoreVertexDeclaration* gapped = Declaration(onlySet2);
    EXPECT_EQ(Vertex_Shader_Key(gapped), 3u << FFP_KEY_TEXCOORD_SHIFT) << "sets above 3 are ignored";
    // Takes no argument, so it reports on an earlier Vertex_Shader_Key call; no other key may be
    // computed in between.
    EXPECT_TRUE(Vertex_Shader_Key_Saw_Gap());
    core->Release_Vertex_Declaration(gapped);
    core->Release_Vertex_Declaration(declaration);
}

TEST_F(ShaderRecordsTest, DeclarationsCopyUpToTheEndMarker)
{
    // Not null at first, so the check below proves that the refused call clears it.
    CoreVertexDeclaration* declaration = reinterpret_cast<CoreVertexDeclaration*>(1);
    EXPECT_EQ(core->Create_Vertex_Declaration(nullptr, &declaration), YY3D_ERR_INVALIDCALL);
    EXPECT_EQ(declaration, nullptr);
    // 70 elements before the end marker are more than a record holds. The surplus is cut off and
    // the call still succeeds, as Declaration() expects YY3D_OK.
    std::vector<YY3DVertexElement> many(70, {0, 0, YY3D_DECLTYPE_FLOAT1, 0, YY3D_DECLUSAGE_TEXCOORD, 0});
    many.push_back(END);
    declaration = Declaration(many.data());
    EXPECT_EQ(declaration->elementCount, MAX_DECLARATION_ELEMENTS);
    core->Release_Vertex_Declaration(declaration);
}

TEST_F(ShaderRecordsTest, PermutationsAreCompiledOnceWithTheirDefines)
{
    ASSERT_TRUE(Start_With_Compiler());
    // The source has to be present before the first request, because a request without it marks
    // the vertex shader as unavailable.
    files.Add("shaders\\sm4\\ffp.vs.hlsl", "// fixed function\n");
    FixedFunctionShaders shaders;
    CoreVertexShader* plain = shaders.Vertex_Shader_For_Key(&Gpu(), 0x13);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Code_Of(plain), "code:vs_4_0:#define HAS_NORMAL 1\n#define HAS_DIFFUSE 1\n#define NUM_TEXCOORDS 2\n"
                              "// fixed function\n");
    EXPECT_EQ(plain->inputKind, SHADER_INPUT_PLAIN);
    // The second request returns the same record without a compile. The records belong to
    // `shaders`, so the test releases none of them.
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x13), plain);
    EXPECT_EQ(Gpu().compileCount, 1u);
    // 0x53 is 0x13 with the instancing bit 0x40, which changes the kind of input layout the shader
    // needs.
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x53)->inputKind, SHADER_INPUT_INSTANCE_INDEX);
    // 256 is 0x100, the skinned bit with no coordinate sets, and is refused.
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 256), nullptr);
}

// The skinned bit (0x100) needs the bone index's coordinate set 2 and is never instanced; a failed
// skinned compile turns off only the skinned permutations.
TEST_F(ShaderRecordsTest, SkinnedPermutationsNeedCoordinateSetTwoAndNoInstancing)
{
    ASSERT_TRUE(Start_With_Compiler());
    files.Add("shaders\\sm4\\ffp.vs.hlsl", "// fixed function\n");
    FixedFunctionShaders shaders;
    // 0x11B is 0x100 + (3 << 3) + 0x03: skinned, three coordinate sets, normal and diffuse. Three
    // sets are the fewest that include set 2.
    CoreVertexShader* skinned = shaders.Vertex_Shader_For_Key(&Gpu(), 0x11B);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(Code_Of(skinned), "code:vs_4_0:#define SKINNED 1\n#define HAS_NORMAL 1\n#define HAS_DIFFUSE 1\n"
                                "#define NUM_TEXCOORDS 3\n// fixed function\n");
    EXPECT_EQ(skinned->inputKind, SHADER_INPUT_PLAIN);
    // 0x100 has no coordinate sets, 0x113 has only sets 0 and 1, and 0x15B is the valid 0x11B with
    // instancing added. They are turned away before the compiler is reached, so the count below
    // stays at 1.
    for (const uint32_t refused : {0x100u, 0x113u, 0x15Bu}) {
        EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), refused), nullptr) << std::hex << refused;
    }
    EXPECT_EQ(Gpu().compileCount, 1u);

    Gpu().compileFailure = E_FAIL;
    // 0x123 is a valid skinned key with four sets, so this one does reach the compiler and fails
    // there.
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x123), nullptr);
    EXPECT_TRUE(shaders.skinnedFailed);
    EXPECT_FALSE(shaders.vertexUnavailable || shaders.pixelLightFailed || shaders.instancedFailed);
    // Compiles would succeed again from here on, so a null result can only come from the
    // remembered failure. 0x1A3 is used because it was never requested before.
    Gpu().compileFailure = 0;
    const uint32_t compiles = Gpu().compileCount;
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x1A3), nullptr) << "no skinned compile after a failure";
    EXPECT_EQ(Gpu().compileCount, compiles);
    EXPECT_NE(shaders.Vertex_Shader_For_Key(&Gpu(), 0x23), nullptr) << "the unskinned permutation still compiles";
    // Clear forgets the failures along with the records, so skinned permutations may be tried
    // again.
    shaders.Clear();
    EXPECT_FALSE(shaders.skinnedFailed);
}

TEST_F(ShaderRecordsTest, AFailedPermutationSetsItsFlagAndIsNotCompiledAgain)
{
    ASSERT_TRUE(Start_With_Compiler());
    FixedFunctionShaders shaders;
    // No source has been added yet. A missing file affects every permutation, so the general flag
    // is set at once; Clear is needed before the next part can start fresh.
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x13), nullptr);
    EXPECT_TRUE(shaders.vertexUnavailable) << "no source";
    shaders.Clear();

    files.Add("shaders\\sm4\\ffp.vs.hlsl", "// fixed function\n");
    Gpu().compileFailure = E_FAIL;
    // A failure is charged to the most special feature in the key. 0xD3 has pixel lighting and
    // instancing and sets only the pixel light flag; 0x53 then sets the instancing flag; the plain
    // 0x13 leaves nothing to turn off, so the whole vertex shader becomes unavailable. The keys
    // must be tried in this order for the flags to appear one by one.
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0xD3), nullptr);
    EXPECT_TRUE(shaders.pixelLightFailed);
    EXPECT_FALSE(shaders.instancedFailed || shaders.vertexUnavailable);
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x53), nullptr);
    EXPECT_TRUE(shaders.instancedFailed);
    EXPECT_FALSE(shaders.vertexUnavailable);
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x13), nullptr);
    EXPECT_TRUE(shaders.vertexUnavailable);
    const uint32_t compiles = Gpu().compileCount;
    // With the compiler working again, the null for the untried key 0x02 can only come from the
    // flag.
    Gpu().compileFailure = 0;
    EXPECT_EQ(shaders.Vertex_Shader_For_Key(&Gpu(), 0x02), nullptr);
    EXPECT_EQ(Gpu().compileCount, compiles) << "nothing is compiled once the shader is unavailable";

    EXPECT_EQ(shaders.Pixel_Shader(&Gpu()), nullptr);
    EXPECT_TRUE(shaders.pixelFailed) << "no ffp.ps.hlsl";
    // The file appears after the failed attempt, which shows that the flag and not the missing
    // source stops the second one.
    files.Add("shaders\\sm4\\ffp.ps.hlsl", "// pixels\n");
    EXPECT_EQ(shaders.Pixel_Shader(&Gpu()), nullptr) << "no second attempt while the device lives";
    shaders.Clear();
    EXPECT_NE(shaders.Pixel_Shader(&Gpu()), nullptr);
}

TEST_F(ShaderRecordsTest, InputLayoutsAreMadeOncePerShaderAndAtMostSixteen)
{
    ASSERT_TRUE(Start_With_Compiler());
    CoreVertexDeclaration* declaration = Declaration(LIT_TEXTURED);
    std::vector<CoreVertexShader*> shaders;
    // Each shader gets its own source text, so that they are 17 different shaders, one more than a
    // declaration keeps layouts for.
    for (int i = 0; i < 17; ++i)
        shaders.push_back(User_Vertex_Shader("// shader " + std::to_string(i)));

    GpuInputLayout* first = Get_Input_Layout(&Gpu(), declaration, shaders[0]);
    ASSERT_NE(first, nullptr);
    // Same declaration and shader: the stored layout comes back and the device creates no second
    // one.
    EXPECT_EQ(Get_Input_Layout(&Gpu(), declaration, shaders[0]), first);
    ASSERT_EQ(Gpu().createdLayouts.size(), 1u);
    // Refers into the fake's list, so it is read before the loop below adds further layouts.
    const std::vector<GPU_INPUT_ELEMENT_DESC>& made = Gpu().createdLayouts[0];
    ASSERT_EQ(made.size(), 5u);
    EXPECT_STREQ(made[1].SemanticName, "NORMAL");
    EXPECT_STREQ(made[4].SemanticName, "TEXCOORD");
    EXPECT_EQ(made[4].SemanticIndex, 1u);
    // The offset comes unchanged from LIT_TEXTURED, where the second coordinate set starts at byte
    // 36.
    EXPECT_EQ(made[4].AlignedByteOffset, 36u);
    EXPECT_EQ(made[2].Format, 28u);
    // 15 more shaders fill the 16 places together with the first.
    for (int i = 1; i < 16; ++i)
        EXPECT_NE(Get_Input_Layout(&Gpu(), declaration, shaders[i]), nullptr) << i;
    EXPECT_EQ(Get_Input_Layout(&Gpu(), declaration, shaders[16]), nullptr) << "the 17th shader gets no layout";

    files.Add("shaders\\sm4\\ffp.vs.hlsl", "// fixed function\n");
    FixedFunctionShaders fixedFunction;
    // A second declaration with the same elements has its own 16 places; the first one is full and
    // would return null.
    CoreVertexDeclaration* other = Declaration(LIT_TEXTURED);
    ASSERT_NE(Get_Input_Layout(&Gpu(), other, fixedFunction.Vertex_Shader_For_Key(&Gpu(), 0x53)), nullptr);
    // The instance index is appended after the declared elements, so it is the last element of the
    // newest layout. It is read from slot 1 and moves on once per instance, apart from the
    // vertices in slot 0.
    const GPU_INPUT_ELEMENT_DESC& instance = Gpu().createdLayouts.back().back();
    EXPECT_STREQ(instance.SemanticName, "INSTANCEINDEX");
    EXPECT_EQ(instance.InputSlot, 1u);
    EXPECT_EQ(instance.Format, 42u);
    EXPECT_EQ(instance.InstanceDataStepRate, 1u);

    for (CoreVertexShader* shader : shaders)
        core->Release_Vertex_Shader(shader);
    core->Release_Vertex_Declaration(declaration);
    core->Release_Vertex_Declaration(other);
}

TEST_F(ShaderRecordsTest, UserShadersTakeTheirKindAndTerrainSourcesFromTheirNames)
{
    CoreVertexShader* none = reinterpret_cast<CoreVertexShader*>(1);
    // Runs before Start_With_Compiler on purpose: without a device the call is refused and the
    // preset pointer is cleared.
    EXPECT_EQ(core->Create_Vertex_Shader("x", 1, "a.vs", &none), YY3D_ERR_INVALIDCALL) << "no device";
    EXPECT_EQ(none, nullptr);
    ASSERT_TRUE(Start_With_Compiler());

    // Folder and letter case don't matter, but the file name does: "tree.vs.hlsl" lacks the s and
    // is an ordinary shader.
    CoreVertexShader* trees = User_Vertex_Shader("// trees", "shaders\\Trees.VS.hlsl");
    EXPECT_EQ(trees->inputKind, SHADER_INPUT_TREES);
    CoreVertexShader* plain = User_Vertex_Shader("// plain", "tree.vs.hlsl");
    EXPECT_EQ(plain->inputKind, SHADER_INPUT_PLAIN);
    core->Release_Vertex_Shader(trees);
    core->Release_Vertex_Shader(plain);

    // Only the part after the last slash or backslash counts, in any letter case. It must begin
    // with "terrain", so "myterrain" fails and so does a folder called "terrain"; for "roadnoise2"
    // the dot before "ps" is required.
    struct Case {
        const char* name;
        bool keeps;
    } cases[] = {{"shaders\\Terrain2.ps.hlsl", true}, {"a/TERRAIN.ps", true},       {"RoadNoise2.ps.hlsl", true},
                 {"myterrain.ps.hlsl", false},        {"roadnoise2ps.hlsl", false}, {"terrain/water.ps", false}};
    const std::string source = "float4 main() : SV_Target { return 0; }";
    for (const Case& c : cases) {
        CorePixelShader* shader = nullptr;
        ASSERT_EQ(core->Create_Pixel_Shader(source.c_str(), static_cast<uint32_t>(source.size()), c.name, &shader),
                  YY3D_OK)
            << c.name;
        EXPECT_EQ(shader->source != nullptr, c.keeps) << c.name;
        if (c.keeps) {
            // Reads up to a terminating zero, so the kept copy has to be terminated although the
            // source was passed with a length.
            EXPECT_EQ(std::string(shader->source.get()), source);
            EXPECT_EQ(shader->sourceName, c.name);
        }
        core->Release_Pixel_Shader(shader);
    }

    Gpu().compileFailure = E_FAIL;
    CorePixelShader* failed = reinterpret_cast<CorePixelShader*>(1);
    // The compiler's own error code reaches the caller, unlike the YY3D_ERR_INVALIDCALL given when
    // there is no device.
    EXPECT_EQ(core->Create_Pixel_Shader("x", 1, "bad.ps", &failed), E_FAIL);
    EXPECT_EQ(failed, nullptr);
}

} // namespace
