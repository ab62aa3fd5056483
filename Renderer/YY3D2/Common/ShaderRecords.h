#pragma once
// Shader and vertex declaration records, the fixed-function vertex shader permutations chosen by a
// key taken from the vertex declaration, and the input layouts cached per declaration.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"

inline constexpr uint32_t MAX_DECLARATION_ELEMENTS = 64;
inline constexpr uint32_t MAX_DECLARATION_LAYOUTS = 16;
inline constexpr uint32_t FFP_VERTEX_KEYS = 512;
inline constexpr uint32_t MAX_DERIVED_PIXEL_SHADERS = 15;

// Vertex-shader key bits.
inline constexpr uint32_t FFP_KEY_NORMAL = 0x01;
inline constexpr uint32_t FFP_KEY_DIFFUSE = 0x02;
inline constexpr uint32_t FFP_KEY_SPECULAR = 0x04;
inline constexpr uint32_t FFP_KEY_TEXCOORD_SHIFT = 3; // bits 3-5: texture-coordinate sets, 0 to 4
inline constexpr uint32_t FFP_KEY_INSTANCED = 0x40;
inline constexpr uint32_t FFP_KEY_PIXEL_LIGHT = 0x80;
inline constexpr uint32_t FFP_KEY_SKINNED = 0x100; // bones set and the bone index in coordinate set 2

// How a vertex shader takes its per-instance input.
enum ShaderInputKind : uint32_t {
    SHADER_INPUT_PLAIN = 0,
    SHADER_INPUT_TREES = 1,          // a user shader named "trees.vs…"
    SHADER_INPUT_INSTANCE_WORLD = 2, // four per-instance world rows in stream 1
    SHADER_INPUT_INSTANCE_INDEX = 3, // fixed-function permutation with the instanced bit
};

struct CoreVertexDeclaration {
    YY3DVertexElement elements[MAX_DECLARATION_ELEMENTS] = {};
    uint32_t elementCount = 0;
    // Input layouts by the code they were made against (the code's data pointer).
    const void* layoutCode[MAX_DECLARATION_LAYOUTS] = {};
    GpuInputLayout* layouts[MAX_DECLARATION_LAYOUTS] = {};
    uint32_t layoutCount = 0;
    uint32_t references = 1;
};

struct CoreVertexShader {
    GpuVertexShader* shader = nullptr;
    GpuBlob* code = nullptr;
    uint32_t inputKind = SHADER_INPUT_PLAIN;
    uint32_t references = 1;
};

struct CorePixelShader {
    GpuPixelShader* shader = nullptr;
    // The source of terrain shaders, kept to build their variants.
    std::unique_ptr<char[]> source;
    uint32_t sourceLength = 0;
    std::string sourceName; // at most 63 characters
    CorePixelShader* derived[MAX_DERIVED_PIXEL_SHADERS] = {};
    bool derivedFailed[MAX_DERIVED_PIXEL_SHADERS] = {}; // a failed variant is never compiled again
    uint32_t derivedCount = 0;
    uint32_t references = 1;
};

// The key bits 0 to 5 of a declaration (0 for none). The count of texture sets is the highest set
// used + 1 even when lower sets are missing; that case raises a process-wide flag, set once.
uint32_t Vertex_Shader_Key(const CoreVertexDeclaration* declaration);
bool Vertex_Shader_Key_Saw_Gap();

// The defines of a fixed-function permutation, in order, ending with a null name. `digit` holds the
// NUM_TEXCOORDS value and must outlive the list.
struct FfpDefines {
    GPU_SHADER_MACRO list[7];
    char digit[2];
};
void Fixed_Function_Defines(uint32_t key, FfpDefines* defines);

// A shader the render core can request: file in the shader folder, target and defines in order. The
// table lists every one, so the shader check can compile them all; effects add their rows here.
struct ShaderVariant {
    std::string file;
    std::string target;
    std::vector<std::pair<std::string, std::string>> defines;
};
// Whether a fixed-function vertex key names a permutation (at most four texture-coordinate sets).
bool Is_Fixed_Function_Key(uint32_t key);
std::vector<ShaderVariant> Shader_Variants();

// Input kind of a user vertex shader by its name; whether a pixel shader keeps its source.
uint32_t Vertex_Shader_Input_Kind(const char* name);
bool Keeps_Pixel_Shader_Source(const char* name);

// Record slots: the render core delegates to these with its current device.
YY3DResult Create_Vertex_Shader_Record(GpuDevice* device, const char* source, uint32_t length, const char* name,
                                       CoreVertexShader** out);
YY3DResult Create_Pixel_Shader_Record(GpuDevice* device, const char* source, uint32_t length, const char* name,
                                      CorePixelShader** out);
YY3DResult Create_Vertex_Declaration_Record(const YY3DVertexElement* elements, CoreVertexDeclaration** out);
void Release_Vertex_Declaration_Record(CoreVertexDeclaration* declaration);
void Release_Pixel_Shader_Record(CorePixelShader* shader);
void Release_Vertex_Shader_Record(CoreVertexShader* shader);

// The input layout of a declaration for a vertex shader, made once per shader code; null when it
// cannot be made or the declaration already holds 16 layouts.
GpuInputLayout* Get_Input_Layout(GpuDevice* device, CoreVertexDeclaration* declaration, CoreVertexShader* shader);

// The fixed-function shaders of one device: the 256 vertex permutations made on demand, the loaded
// sources and the failure flags that stop a failed permutation from being compiled again.
class FixedFunctionShaders {
public:
    FixedFunctionShaders() = default;
    ~FixedFunctionShaders() { Clear(); }
    FixedFunctionShaders(const FixedFunctionShaders&) = delete;
    FixedFunctionShaders& operator=(const FixedFunctionShaders&) = delete;

    CoreVertexShader* Vertex_Shader_For_Key(GpuDevice* device, uint32_t key);
    CorePixelShader* Pixel_Shader(GpuDevice* device);
    // The ffp.ps source text as loaded for the plain pixel shader; null while it is not loaded.
    const char* Pixel_Source(uint32_t* length) const
    {
        *length = pixelSourceLength;
        return pixelSource.get();
    }
    // The ffp.vs source text as loaded for the first permutation; null while it is not loaded.
    const char* Vertex_Source(uint32_t* length) const
    {
        *length = vertexSourceLength;
        return vertexSource.get();
    }
    // Releases everything and clears the flags (with the device resources).
    void Clear();

    bool vertexUnavailable = false;
    bool pixelLightFailed = false;
    bool instancedFailed = false;
    bool skinnedFailed = false;
    bool pixelFailed = false;

private:
    CoreVertexShader* vertexShaders[FFP_VERTEX_KEYS] = {};
    CorePixelShader* pixelShader = nullptr;
    std::unique_ptr<char[]> vertexSource;
    uint32_t vertexSourceLength = 0;
    std::unique_ptr<char[]> pixelSource;
    uint32_t pixelSourceLength = 0;
};
