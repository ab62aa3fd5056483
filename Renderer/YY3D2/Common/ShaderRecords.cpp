/*
 * Builds the reference-counted records that hold vertex shaders, pixel shaders and vertex
 * declarations, and matches them with each other for drawing. Vertex_Shader_Key condenses a
 * declaration into bits, Fixed_Function_Defines turns such a key into compile defines, and
 * FixedFunctionShaders compiles each permutation on first request and keeps it. Get_Input_Layout
 * joins a declaration with a vertex shader's code and stores the layout in the declaration, which
 * owns it from then on. Shader_Variants lists file, target and defines of the shader permutations
 * as plain data without compiling them. Compiles go through the shader cache, so they need a
 * current device.
 */
#include "Renderer/YY3D2/Common/ShaderRecords.h"

#include "Renderer/YY3D2/Common/EffectPasses.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string_view>

#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"

namespace {

// Sticky: once a declaration with a gap has been seen it stays true, whatever later declarations
// look like.
bool sawTexcoordGap = false;

char Lower(char c)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool Starts_With_Ignoring_Case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return Lower(a) == Lower(b); });
}

bool Contains_Ignoring_Case(std::string_view text, std::string_view part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char a, char b) { return Lower(a) == Lower(b); }) != text.end();
}

void Release(GpuObject* object)
{
    if (object != nullptr)
        object->Release();
}

// A shader record's code compiled through the cache.
HRESULT Compile(const char* source, uint32_t length, const char* name, const GPU_SHADER_MACRO* defines,
                const char* target, GpuBlob** code)
{
    // The placeholder gives a nameless shader a readable entry in the failure list.
    return Compile_Cached_Shader(source, length, name != nullptr ? name : "?", defines, target, code);
}

} // namespace

uint32_t Vertex_Shader_Key(const CoreVertexDeclaration* declaration)
{
    // A null declaration gives the same key as one with no normal, colour or texture coordinates.
    if (declaration == nullptr)
        return 0;
    uint32_t key = 0;
    uint32_t texcoordSets = 0; // bit i: set i is present
    for (uint32_t i = 0; i < declaration->elementCount; ++i) {
        const YY3DVertexElement& element = declaration->elements[i];
        if (element.usage == YY3D_DECLUSAGE_NORMAL)
            key |= FFP_KEY_NORMAL;
        if (element.usage == YY3D_DECLUSAGE_COLOUR && element.usageIndex == 0)
            key |= FFP_KEY_DIFFUSE;
        if (element.usage == YY3D_DECLUSAGE_COLOUR && element.usageIndex == 1)
            key |= FFP_KEY_SPECULAR;
        // Sets 4 and up are ignored, so the count below is at most 4.
        if (element.usage == YY3D_DECLUSAGE_TEXCOORD && element.usageIndex < 4)
            texcoordSets |= 1u << element.usageIndex;
    }
    uint32_t count = 0;
    // Counts up to the highest set present, not the number of sets. With sets 0 and 2 the mask is
    // 101 in binary and the count becomes 3.
    while ((texcoordSets >> count) != 0)
        ++count;
    // A mask without holes equals (1 << count) - 1. In the example above 5 differs from 7, so the
    // gap is noted while the key still says three sets.
    if (texcoordSets != (1u << count) - 1)
        sawTexcoordGap = true;
    return key | count << FFP_KEY_TEXCOORD_SHIFT;
}

bool Vertex_Shader_Key_Saw_Gap()
{
    return sawTexcoordGap;
}

void Fixed_Function_Defines(uint32_t key, FfpDefines* defines)
{
    static constexpr struct {
        uint32_t bit;
        const char* name;
    } FLAGS[] = {{FFP_KEY_INSTANCED, "INSTANCED"},     {FFP_KEY_SKINNED, "SKINNED"},
                 {FFP_KEY_PIXEL_LIGHT, "PIXEL_LIGHT"}, {FFP_KEY_NORMAL, "HAS_NORMAL"},
                 {FFP_KEY_DIFFUSE, "HAS_DIFFUSE"},     {FFP_KEY_SPECULAR, "HAS_SPECULAR"}};
    // Six flags, NUM_TEXCOORDS and the closing null entry make up to eight entries, which the list
    // must have room for.
    uint32_t count = 0;
    for (const auto& flag : FLAGS) {
        if ((key & flag.bit) != 0)
            defines->list[count++] = {flag.name, "1"};
    }
    // The mask keeps this to one digit from 0 to 7, so two characters are enough.
    defines->digit[0] = static_cast<char>('0' + ((key >> FFP_KEY_TEXCOORD_SHIFT) & 7));
    defines->digit[1] = '\0';
    // The entry points at the digit inside the same struct. The struct must therefore stay alive
    // and in place while the list is used; the list in a copy would still refer to the original.
    defines->list[count++] = {"NUM_TEXCOORDS", defines->digit};
    // The null name ends the list; Shader_Variants walks the entries until it meets it.
    defines->list[count] = {nullptr, nullptr};
}

bool Is_Fixed_Function_Key(uint32_t key)
{
    // The field can hold up to 7, but only 0 to 4 sets are valid.
    const uint32_t sets = (key >> FFP_KEY_TEXCOORD_SHIFT) & 7;
    if (key >= FFP_VERTEX_KEYS || sets > 4)
        return false;
    // Skinned draws are never instanced and read their bone index from coordinate set 2.
    return (key & FFP_KEY_SKINNED) == 0 || ((key & FFP_KEY_INSTANCED) == 0 && sets >= 3);
}

// The fixed-function rows use the same key test and define builder as the shaders made for
// drawing, and the post rows come from Post_Variant_Defines. The other rows are written out by
// hand, so a permutation added elsewhere has to be added here as well.
std::vector<ShaderVariant> Shader_Variants()
{
    std::vector<ShaderVariant> rows;
    for (uint32_t key = 0; key < FFP_VERTEX_KEYS; ++key) {
        if (!Is_Fixed_Function_Key(key))
            continue;
        // Made anew for each key, because the list refers to the digit stored in this object.
        FfpDefines defines;
        Fixed_Function_Defines(key, &defines);
        ShaderVariant row{"ffp.vs.hlsl", "vs_4_0", {}};
        for (const GPU_SHADER_MACRO* define = defines.list; define->Name != nullptr; ++define) {
            row.defines.emplace_back(define->Name, define->Definition);
        }
        rows.push_back(std::move(row));
    }
    rows.push_back({"ffp.ps.hlsl", "ps_4_0", {}});
    rows.push_back({"ffp.ps.hlsl", "ps_4_0", {{"SOFT_PARTICLES", "1"}}});
    rows.push_back({"ffp.ps.hlsl", "ps_5_0", {{"ALPHA_COVERAGE", "1"}}});
    rows.push_back({"ffp.ps.hlsl", "ps_4_0", {{"PIXEL_LIGHT", "1"}}});
    rows.push_back({"ffp.ps.hlsl", "ps_5_0", {{"PIXEL_LIGHT", "1"}, {"ALPHA_COVERAGE", "1"}}});
    rows.push_back({"particles.vs.hlsl", "vs_4_0", {}});

    // The fullscreen effect passes.
    rows.push_back({"fullscreen.vs.hlsl", "vs_4_0", {}});
    rows.push_back({"post.ps.hlsl", "ps_4_0", {{"DO_GAMMA", "1"}}});
    for (uint32_t word = 1; word < 128; ++word) {
        const char* names[6] = {};
        uint32_t count = 0;
        // Words that Post_Variant_Defines turns down have no shader of their own and get no row.
        if (!Post_Variant_Defines(word, names, &count))
            continue;
        ShaderVariant row{"post.ps.hlsl", "ps_4_0", {}};
        for (uint32_t i = 0; i < count; ++i)
            row.defines.emplace_back(names[i], "1");
        rows.push_back(std::move(row));
    }
    for (const char* pass : {"0", "1", "2", "3"})
        rows.push_back({"bloom.ps.hlsl", "ps_4_0", {{"BLOOM_PASS", pass}}});
    for (const char* pass : {"0", "1"})
        rows.push_back({"heat.ps.hlsl", "ps_4_0", {{"HEAT_PASS", pass}}});
    rows.push_back({"sceneconvert.ps.hlsl", "ps_4_0", {}});
    rows.push_back({"sceneconvert.ps.hlsl", "ps_4_0", {{"SCENE_ALPHA", "1"}}});
    rows.push_back({"sceneconvert.ps.hlsl", "ps_4_0", {{"TONEMAP", "1"}}});
    rows.push_back({"sceneconvert.ps.hlsl", "ps_4_0", {{"TONEMAP", "1"}, {"SCENE_ALPHA", "1"}}});
    rows.push_back({"depthresolve.ps.hlsl", "ps_5_0", {}});
    for (const char* filter : {"0", "1", "2", "3"}) {
        rows.push_back({"upscale.ps.hlsl", "ps_4_0", {{"UPSCALE_FILTER", filter}}});
    }

    // The shadow map: the caster permutations (plain, alpha-tested by set, trees, skinned, and the
    // instanced forms of the first five), the alpha-test pixel shader, the mask and the atmosphere.
    for (const bool instanced : {false, true}) {
        // Five sets in two forms give ten rows; where both defines apply, SHADOW_UV comes before
        // SHADOW_INSTANCED.
        for (const char* set : {"", "0", "1", "2", "3"}) {
            ShaderVariant row{"shadow.vs.hlsl", "vs_4_0", {}};
            if (*set != '\0')
                row.defines.emplace_back("SHADOW_UV", set);
            if (instanced)
                row.defines.emplace_back("SHADOW_INSTANCED", "1");
            rows.push_back(std::move(row));
        }
    }
    rows.push_back({"shadow.vs.hlsl", "vs_4_0", {{"SHADOW_TREES", "1"}}});
    rows.push_back({"shadow.vs.hlsl", "vs_4_0", {{"SHADOW_SKIN", "1"}}});
    rows.push_back({"shadow.ps.hlsl", "ps_4_0", {}});
    rows.push_back({"shadowmask.ps.hlsl", "ps_4_0", {}});
    rows.push_back({"shadowmask.ps.hlsl", "ps_4_0", {{"ATMOSPHERE", "1"}}});
    for (const char* pass : {"0", "1", "2"})
        rows.push_back({"ssao.ps.hlsl", "ps_4_0", {{"SSAO_PASS", pass}}});
    for (const char* pass : {"0", "1"})
        rows.push_back({"gtao.ps.hlsl", "ps_4_0", {{"GTAO_PASS", pass}}});
    for (const char* pass : {"0", "1"})
        rows.push_back({"taa.ps.hlsl", "ps_4_0", {{"TAA_PASS", pass}}});

    // The terrain: its pixel shader and the 15 variants of the terrain pass (DETAIL; ROCK without and
    // with DETAIL; NORMAL by detail + 2 × rock; LIGHT by detail + 2 × rock + 4 × normal), the
    // tessellation stages, the probe and the TERRAIN_TESS permutations of ffp.vs.
    rows.push_back({"terrain.ps.hlsl", "ps_4_0", {}});
    rows.push_back({"terrain.ps.hlsl", "ps_4_0", {{"TERRAIN_DETAIL", "1"}}});
    for (const bool detail : {false, true}) {
        ShaderVariant row{"terrain.ps.hlsl", "ps_4_0", {{"TERRAIN_ROCK", "1"}}};
        if (detail)
            row.defines.emplace_back("TERRAIN_DETAIL", "1");
        rows.push_back(std::move(row));
    }
    for (uint32_t index = 0; index < 4; ++index) {
        ShaderVariant row{"terrain.ps.hlsl", "ps_4_0", {{"TERRAIN_NORMAL", "1"}}};
        if ((index & 1) != 0)
            row.defines.emplace_back("TERRAIN_DETAIL", "1");
        if ((index & 2) != 0)
            row.defines.emplace_back("TERRAIN_ROCK", "1");
        rows.push_back(std::move(row));
    }
    for (uint32_t index = 0; index < 8; ++index) {
        // The three low bits of the index choose the extra defines: index 5 is 101 in binary and
        // gives TERRAIN_LIGHT, TERRAIN_DETAIL and TERRAIN_NORMAL, in that order.
        ShaderVariant row{"terrain.ps.hlsl", "ps_4_0", {{"TERRAIN_LIGHT", "1"}}};
        if ((index & 1) != 0)
            row.defines.emplace_back("TERRAIN_DETAIL", "1");
        if ((index & 2) != 0)
            row.defines.emplace_back("TERRAIN_ROCK", "1");
        if ((index & 4) != 0)
            row.defines.emplace_back("TERRAIN_NORMAL", "1");
        rows.push_back(std::move(row));
    }
    // The game's own pixel shaders in this folder, loaded by name: the black-and-white screen
    // filter and the terrain and road forms with noise layers.
    for (const char* file :
         {"monochrome.ps.hlsl", "terrainnoise.ps.hlsl", "terrainnoise2.ps.hlsl", "roadnoise2.ps.hlsl"}) {
        rows.push_back({file, "ps_4_0", {}});
    }
    // The water's pixel shaders: classic and quality standing water, classic and quality rivers.
    for (const char* file :
         {"trapezoidwater.ps.hlsl", "realwater.ps.hlsl", "riverwater.ps.hlsl", "riverwater2.ps.hlsl"}) {
        rows.push_back({file, "ps_4_0", {}});
    }
    // The sea plane's wave shaders.
    rows.push_back({"wave.vs.hlsl", "vs_4_0", {}});
    rows.push_back({"wave.ps.hlsl", "ps_4_0", {}});
    rows.push_back({"terraintess.hs.hlsl", "hs_5_0", {}});
    rows.push_back({"terraintess.ds.hlsl", "ds_5_0", {}});
    rows.push_back({"terraintessprobe.ps.hlsl", "ps_4_0", {}});
    // Repeats the valid keys below 64 for vs_5_0. TERRAIN_TESS is appended to the row, as
    // Fixed_Function_Defines does not know it.
    for (uint32_t key = 0; key < 64; ++key) {
        if (!Is_Fixed_Function_Key(key))
            continue;
        FfpDefines defines;
        Fixed_Function_Defines(key, &defines);
        ShaderVariant row{"ffp.vs.hlsl", "vs_5_0", {}};
        for (const GPU_SHADER_MACRO* define = defines.list; define->Name != nullptr; ++define) {
            row.defines.emplace_back(define->Name, define->Definition);
        }
        row.defines.emplace_back("TERRAIN_TESS", "1");
        rows.push_back(std::move(row));
    }
    return rows;
}

uint32_t Vertex_Shader_Input_Kind(const char* name)
{
    // Matches anywhere in the name and in either case, so a folder in front or an ending behind
    // does not matter. A null name counts as plain.
    return name != nullptr && Contains_Ignoring_Case(name, "trees.vs") ? SHADER_INPUT_TREES : SHADER_INPUT_PLAIN;
}

bool Keeps_Pixel_Shader_Source(const char* name)
{
    if (name == nullptr)
        return false;
    std::string_view file = name;
    // Either slash ends the folder part, so "shaders\sm4\terrain.ps.hlsl" is judged as
    // "terrain.ps.hlsl" and a folder whose name starts with "terrain" does not match by itself.
    const size_t slash = file.find_last_of("\\/");
    if (slash != std::string_view::npos)
        file.remove_prefix(slash + 1);
    return Starts_With_Ignoring_Case(file, "terrain") || Starts_With_Ignoring_Case(file, "roadnoise2.");
}

namespace {

// Compiles a user shader through the cache and creates its GPU shader; the code is handed back with
// the shader (the caller keeps or releases it).
template <class Shader, class Create>
HRESULT Compile_And_Create(const char* source, uint32_t length, const char* name, const char* target, Create create,
                           Shader** shader, GpuBlob** code)
{
    *shader = nullptr;
    // When this fails, Compile_Cached_Shader has already left the code null, so there is nothing
    // to release.
    const HRESULT compiled = Compile(source, length, name, nullptr, target, code);
    if (compiled < 0)
        return compiled;
    const HRESULT created = create((*code)->GetBufferPointer(), (*code)->GetBufferSize(), shader);
    // The caller gets both the shader and the code or neither. A create call that reports success
    // without a shader takes the failure path, releases the code and returns E_FAIL.
    if (created >= 0 && *shader != nullptr)
        return 0;
    (*code)->Release();
    *code = nullptr;
    return created < 0 ? created : E_FAIL;
}

} // namespace

YY3DResult Create_Vertex_Shader_Record(GpuDevice* device, const char* source, uint32_t length, const char* name,
                                       CoreVertexShader** out)
{
    // Cleared before the other arguments are checked, so the caller finds null after any failure.
    if (out != nullptr)
        *out = nullptr;
    if (device == nullptr || out == nullptr)
        return YY3D_ERR_INVALIDCALL;
    GpuVertexShader* shader = nullptr;
    GpuBlob* code = nullptr;
    const HRESULT result = Compile_And_Create(
        source, length, name, "vs_4_0",
        [&](const void* bytes, uint64_t size, GpuVertexShader** made) {
            return device->CreateVertexShader(bytes, size, nullptr, made);
        },
        &shader, &code);
    if (result < 0)
        return result;
    // The record takes over both references, and Release_Vertex_Shader_Record gives them back. The
    // code has to outlive shader creation because Get_Input_Layout reads it for each new layout.
    auto* record = new CoreVertexShader;
    record->shader = shader;
    record->code = code;
    record->inputKind = Vertex_Shader_Input_Kind(name);
    *out = record;
    return YY3D_OK;
}

YY3DResult Create_Pixel_Shader_Record(GpuDevice* device, const char* source, uint32_t length, const char* name,
                                      CorePixelShader** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (device == nullptr || out == nullptr)
        return YY3D_ERR_INVALIDCALL;
    GpuPixelShader* shader = nullptr;
    GpuBlob* code = nullptr;
    const HRESULT result = Compile_And_Create(
        source, length, name, "ps_4_0",
        [&](const void* bytes, uint64_t size, GpuPixelShader** made) {
            return device->CreatePixelShader(bytes, size, nullptr, made);
        },
        &shader, &code);
    if (result < 0)
        return result;
    // Unlike the vertex record, this one does not keep the compiled code, so its reference ends
    // here.
    code->Release();
    auto* record = new CorePixelShader;
    record->shader = shader;
    // Only some files keep their text. The test also proves the name non-null, which the strlen
    // below relies on.
    if (source != nullptr && length != 0 && Keeps_Pixel_Shader_Source(name)) {
        record->source.reset(new char[length + 1]);
        std::memcpy(record->source.get(), source, length);
        // The extra byte holds a terminating zero that sourceLength does not count.
        record->source[length] = '\0';
        record->sourceLength = length;
        // Longer names are cut to 63 characters.
        record->sourceName.assign(name, std::min<size_t>(std::strlen(name), 63));
    }
    *out = record;
    return YY3D_OK;
}

YY3DResult Create_Vertex_Declaration_Record(const YY3DVertexElement* elements, CoreVertexDeclaration** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (elements == nullptr || out == nullptr)
        return YY3D_ERR_INVALIDCALL;
    auto* record = new CoreVertexDeclaration;
    // Copies up to the element of type YY3D_DECLTYPE_UNUSED, which is not stored itself. An array
    // shorter than the maximum must contain that end mark, or the loop reads past it; a longer one
    // is cut off at the maximum.
    while (record->elementCount < MAX_DECLARATION_ELEMENTS &&
           elements[record->elementCount].type != YY3D_DECLTYPE_UNUSED) {
        record->elements[record->elementCount] = elements[record->elementCount];
        ++record->elementCount;
    }
    *out = record;
    return YY3D_OK;
}

void Release_Vertex_Declaration_Record(CoreVertexDeclaration* declaration)
{
    // Only the call that brings the count to 0 goes on; earlier ones just give up their reference.
    if (declaration == nullptr || --declaration->references != 0)
        return;
    // The layouts were made by Get_Input_Layout and belong to the declaration, so they go with it.
    for (uint32_t i = 0; i < declaration->layoutCount; ++i)
        Release(declaration->layouts[i]);
    delete declaration;
}

void Release_Pixel_Shader_Record(CorePixelShader* shader)
{
    if (shader == nullptr || --shader->references != 0)
        return;
    Release(shader->shader);
    // Each derived record loses the one reference this record holds and survives if something else
    // still refers to it.
    for (uint32_t i = 0; i < shader->derivedCount; ++i)
        Release_Pixel_Shader_Record(shader->derived[i]);
    delete shader;
}

void Release_Vertex_Shader_Record(CoreVertexShader* shader)
{
    if (shader == nullptr || --shader->references != 0)
        return;
    Release(shader->code);
    Release(shader->shader);
    delete shader;
}

GpuInputLayout* Get_Input_Layout(GpuDevice* device, CoreVertexDeclaration* declaration, CoreVertexShader* shader)
{
    if (device == nullptr || declaration == nullptr || shader == nullptr || shader->code == nullptr)
        return nullptr;
    // The address of the code bytes identifies the shader in the layout table, so records that
    // share one code blob also share a layout.
    const void* codeId = shader->code->GetBufferPointer();
    // Layouts of another device than the shader's are dropped: the code of a shader made after a new
    // device may sit where an earlier shader's code was, and would find a layout the device never made.
    const uint32_t generation = shader->shader != nullptr ? shader->shader->Get_Device_Generation() : 0;
    // Closes the gaps in place: kept never passes i, so no entry is overwritten before it has been
    // read. With three layouts of which the middle one is stale, the third moves to slot 1 and the
    // count becomes 2.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < declaration->layoutCount; ++i) {
        if (declaration->layouts[i]->Get_Device_Generation() != generation) {
            declaration->layouts[i]->Release();
            continue;
        }
        declaration->layoutCode[kept] = declaration->layoutCode[i];
        declaration->layouts[kept++] = declaration->layouts[i];
    }
    declaration->layoutCount = kept;
    // A hit is returned without an added reference: the declaration stays the owner, and the
    // caller must not release it.
    for (uint32_t i = 0; i < declaration->layoutCount; ++i) {
        if (declaration->layoutCode[i] == codeId)
            return declaration->layouts[i];
    }
    if (declaration->elementCount == 0)
        return nullptr;

    GPU_INPUT_ELEMENT_DESC inputs[MAX_DECLARATION_ELEMENTS];
    uint32_t count = 0;
    for (uint32_t i = 0; i < declaration->elementCount; ++i) {
        const YY3DVertexElement& element = declaration->elements[i];
        const char* semantic = Semantic_Name(element.usage);
        const uint32_t format = Vertex_Element_Format(element.type);
        // Elements without a semantic name or a known format are left out rather than failing the
        // whole layout.
        if (semantic == nullptr || format == 0)
            continue;
        inputs[count++] = {semantic, element.usageIndex, format, element.stream, element.offset, 0, 0};
    }
    if (count == 0)
        return nullptr;
    // Instanced shaders take more inputs than the declaration lists. They are read from stream 1
    // and must fit the fixed array together with the declared ones.
    if (shader->inputKind == SHADER_INPUT_INSTANCE_WORLD) {
        if (count + 4 > MAX_DECLARATION_ELEMENTS)
            return nullptr;
        // Four rows with indices 0 to 3, at offsets 0, 16, 32 and 48 of stream 1.
        for (uint32_t row = 0; row < 4; ++row)
            inputs[count++] = {"WORLDLIGHT", row, 2, 1, row * 16, 1, 1};
    } else if (shader->inputKind == SHADER_INPUT_INSTANCE_INDEX) {
        if (count + 1 > MAX_DECLARATION_ELEMENTS)
            return nullptr;
        inputs[count++] = {"INSTANCEINDEX", 0, 42, 1, 0, 1, 1};
    }
    GpuInputLayout* layout = nullptr;
    // The inputs are paired with the shader's own code, which is why one declaration can need a
    // separate layout for each shader.
    if (device->CreateInputLayout(inputs, count, shader->code->GetBufferPointer(),
                                  static_cast<size_t>(shader->code->GetBufferSize()), &layout) < 0 ||
        layout == nullptr) {
        return nullptr;
    }
    // Failures before this point leave the table as it was, so the next call for the same pair
    // tries again.
    if (declaration->layoutCount == MAX_DECLARATION_LAYOUTS) {
        layout->Release(); // the draw is skipped
        return nullptr;
    }
    declaration->layoutCode[declaration->layoutCount] = codeId;
    declaration->layouts[declaration->layoutCount++] = layout;
    return layout;
}

CoreVertexShader* FixedFunctionShaders::Vertex_Shader_For_Key(GpuDevice* device, uint32_t key)
{
    // The range test guards the array index below. Skinned keys must also pass the full check, so
    // a skinned key with fewer than three coordinate sets gets null before anything is compiled.
    if (key >= FFP_VERTEX_KEYS || ((key & FFP_KEY_SKINNED) != 0 && !Is_Fixed_Function_Key(key)))
        return nullptr;
    // Looked up before the failure flags, so a permutation that was already built stays usable
    // after another one fails.
    if (vertexShaders[key] != nullptr)
        return vertexShaders[key];
    // The failure flags keep a broken shader from being compiled again for each draw; Clear resets
    // them.
    if (vertexUnavailable || device == nullptr || ((key & FFP_KEY_SKINNED) != 0 && skinnedFailed))
        return nullptr;
    // One copy of the text serves all keys. If it cannot be loaded, no permutation can be made, so
    // the whole set is marked unavailable.
    if (!vertexSource) {
        vertexSource = Load_Shader_Source("ffp.vs.hlsl", &vertexSourceLength);
        if (!vertexSource) {
            vertexUnavailable = true;
            return nullptr;
        }
    }
    FfpDefines defines;
    Fixed_Function_Defines(key, &defines);
    GpuBlob* code = nullptr;
    if (Compile_Cached_Shader(vertexSource.get(), vertexSourceLength, "ffp.vs.hlsl", defines.list, "vs_4_0", &code) <
        0) {
        // The flag depends on the most special feature of the key, tested in this order. A key
        // that is both skinned and lit per pixel sets only skinnedFailed, which stops later
        // skinned keys but not the others. A key with none of the three marks all further compiles
        // as unavailable.
        if ((key & FFP_KEY_SKINNED) != 0) {
            skinnedFailed = true; // skinned draws fall back to the permutation without bones
        } else if ((key & FFP_KEY_PIXEL_LIGHT) != 0) {
            pixelLightFailed = true;
        } else if ((key & FFP_KEY_INSTANCED) != 0) {
            instancedFailed = true;
        } else {
            vertexUnavailable = true;
        }
        return nullptr;
    }
    GpuVertexShader* shader = nullptr;
    // A device that refuses finished code ends the attempts for all keys not yet built, whatever
    // their features.
    if (device->CreateVertexShader(code->GetBufferPointer(), code->GetBufferSize(), nullptr, &shader) < 0 ||
        shader == nullptr) {
        code->Release();
        vertexUnavailable = true;
        return nullptr;
    }
    auto* record = new CoreVertexShader;
    record->shader = shader;
    record->code = code;
    // Instanced permutations need the extra index input that Get_Input_Layout adds for this kind.
    record->inputKind = (key & FFP_KEY_INSTANCED) != 0 ? SHADER_INPUT_INSTANCE_INDEX : SHADER_INPUT_PLAIN;
    // The table holds the reference until Clear; callers only borrow the record.
    vertexShaders[key] = record;
    return record;
}

CorePixelShader* FixedFunctionShaders::Pixel_Shader(GpuDevice* device)
{
    // After a failure this returns the null pointer without trying again, until Clear resets the
    // flag.
    if (pixelShader != nullptr || pixelFailed || device == nullptr)
        return pixelShader;
    if (!pixelSource)
        pixelSource = Load_Shader_Source("ffp.ps.hlsl", &pixelSourceLength);
    // A missing source and a failed compile are treated alike: both are remembered, so later calls
    // cost nothing.
    if (!pixelSource ||
        Create_Pixel_Shader_Record(device, pixelSource.get(), pixelSourceLength, "ffp.ps.hlsl", &pixelShader) < 0) {
        pixelShader = nullptr;
        pixelFailed = true;
    }
    return pixelShader;
}

void FixedFunctionShaders::Clear()
{
    // The pointers are cleared as well as released, since Vertex_Shader_For_Key takes any non-null
    // entry as ready to use.
    for (CoreVertexShader*& shader : vertexShaders) {
        Release_Vertex_Shader_Record(shader);
        shader = nullptr;
    }
    Release_Pixel_Shader_Record(pixelShader);
    pixelShader = nullptr;
    vertexSource.reset();
    vertexSourceLength = 0;
    pixelSource.reset();
    pixelSourceLength = 0;
    // With sources and flags reset, the next request loads and compiles again, for example on a
    // new device.
    vertexUnavailable = pixelLightFailed = instancedFailed = skinnedFailed = pixelFailed = false;
}
