#pragma once
// The constant blocks of the fixed-function emulation as the shaders read them (byte offsets are
// fixed; the HLSL declares the same blocks with float4 rows and row-major matrices used as p × M),
// and the values computed into them.

#include <cstddef>
#include <cstdint>

#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"

struct FixedFunctionState;
struct CoreVertexDeclaration;
struct YY3DViewport;

// Slot 0: per-view constants.
struct PerViewConstants {
    float view[16];
    float projection[16];
    float viewProjection[16];
    float fogColour[4];
    float fogStart;
    float fogEnd;
    float fogOn;
    float zero0;
    float cameraPosition[3];
    float one;
    uint8_t terrainLighting[112];
    float viewport[4];
    float depthRange[2];
    float depthScale;
    float zero1;
    float additiveLightWeight;
    float zero2[3];
};
static_assert(sizeof(PerViewConstants) == 400);
static_assert(offsetof(PerViewConstants, fogColour) == 192 && offsetof(PerViewConstants, cameraPosition) == 224);
static_assert(offsetof(PerViewConstants, terrainLighting) == 240 && offsetof(PerViewConstants, viewport) == 352);
static_assert(offsetof(PerViewConstants, additiveLightWeight) == 384);

struct LightConstants {
    float position[3];
    float type;
    float direction[3];
    float zero0;
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float range;
    float attenuation[3];
    float falloff;
    float cosHalfTheta;
    float cosHalfPhi;
    float zero1;
};
static_assert(sizeof(LightConstants) == 112);

struct StageConstants {
    int32_t colourOperation;
    int32_t colourArguments[3]; // 1, 2, 0
    int32_t alphaOperation;
    int32_t alphaArguments[3];
    int32_t coordinateGeneration;
    int32_t coordinateSet;
    int32_t transformCount;
    int32_t projected;
    uint32_t bumpMatrix[4];
    uint32_t bumpLuminance[2];
    float components;
    float textured;
};
static_assert(sizeof(StageConstants) == 80);

// Slot 1: fixed-function constants.
struct FixedFunctionConstants {
    float world[16];
    float worldView[16];
    float worldViewProjection[16];
    float normalMatrix[16];
    float materialDiffuse[4];
    float materialAmbient[4];
    float materialSpecular[4];
    float materialEmissive[4];
    float materialPower;
    float zero3[3];
    float ambient[4];
    float textureFactor[4];
    float alphaReference;
    float zero4[3];
    int32_t lightEnables;
    int32_t lighting;
    int32_t specular;
    int32_t localViewer;
    int32_t materialSources[4]; // diffuse, ambient, emissive, specular
    int32_t alphaTest;
    int32_t alphaFunction;
    int32_t sampleCount;
    int32_t zero5;
    int32_t normalizeNormals;
    int32_t colourVertex;
    int32_t alphaOutputMode;
    int32_t targetMode;
    LightConstants lights[4];
    StageConstants stages[4];
    float textureTransforms[4][16];
    float houseHue;
    float houseSaturation;
    int32_t houseMode;
    float terrainNormalMap;
};
static_assert(sizeof(FixedFunctionConstants) == 1488);
static_assert(offsetof(FixedFunctionConstants, normalMatrix) == 192);

// Vertex slot 10 of the particle draws: soft flag, lighting, ground and terrain lighting, the eight
// parameter values, the tint and the particle-light value.
struct ParticleConstants {
    float particle[16];
};
static_assert(sizeof(ParticleConstants) == 64);

// Vertex slot 11 of the particle draws: four corners per orientation, then the rotations.
struct ParticleTableConstants {
    float tableA[512 * 4];
    float tableB[256 * 4];
};
static_assert(sizeof(ParticleTableConstants) == 12288);

// Vertex slot 12 of an instanced draw: the first 256 bytes of each instance's fixed-function block.
struct InstanceConstants {
    float instanceRecords[64 * 64];
};
static_assert(sizeof(InstanceConstants) == 16384);

// Vertex slot 9 while skin bones are set: the header (bone count, 0, 0, 0), then each bone's 3 × 4
// matrix as three registers. Only the header and the bones in use are uploaded.
struct SkinBoneConstants {
    float boneHeader[4];
    float bones[64 * 12];
};
static_assert(sizeof(SkinBoneConstants) == 3088);
static_assert(offsetof(FixedFunctionConstants, materialPower) == 320);
static_assert(offsetof(FixedFunctionConstants, ambient) == 336);
static_assert(offsetof(FixedFunctionConstants, alphaReference) == 368);
static_assert(offsetof(FixedFunctionConstants, lightEnables) == 384);
static_assert(offsetof(FixedFunctionConstants, materialSources) == 400);
static_assert(offsetof(FixedFunctionConstants, alphaTest) == 416);
static_assert(offsetof(FixedFunctionConstants, normalizeNormals) == 432);
static_assert(offsetof(FixedFunctionConstants, targetMode) == 444);
static_assert(offsetof(FixedFunctionConstants, lights) == 448);
static_assert(offsetof(FixedFunctionConstants, stages) == 896);
static_assert(offsetof(FixedFunctionConstants, textureTransforms) == 1216);
static_assert(offsetof(FixedFunctionConstants, houseHue) == 1472);
static_assert(offsetof(FixedFunctionConstants, terrainNormalMap) == 1484);

inline constexpr uint32_t VERTEX_REGISTER_CONSTANT_BYTES = 1536; // registers 0 to 95
inline constexpr uint32_t PIXEL_REGISTER_CONSTANT_BYTES = 512;   // registers 0 to 31

// Hue in degrees (-1 when there is none) and saturation of a 24-bit RGB house colour.
void House_Colour_Hue_Saturation(uint32_t rgb, float* hue, float* saturation);

// The cofactors of the upper 3 × 3 block of a matrix (rows one after the other); returns its determinant.
float Upper_Cofactors(const float matrix[16], float cofactor[3][3]);

// The normal matrix of a world matrix (row-vector convention, rows one after the other): the inverse
// of its upper 3 × 3 block transposed, as rows (x, y, z, 0) and (0, 0, 0, 1). A determinant of
// magnitude 1e-12 or less takes a reciprocal of 1.
void Normal_Matrix(const float world[16], float out[16]);

// The constant block of one light.
void Light_Constants(const YY3DLight& light, LightConstants* out);

// Row-vector 4 × 4 product a × b (rows one after the other); out may not alias a or b.
void Multiply_Matrices(const float a[16], const float b[16], float out[16]);

// What the per-view block takes beside the stored state.
struct PerViewInputs {
    const float* projection = nullptr; // the projection in use (jittered while temporal anti-aliasing runs)
    const YY3DViewport* viewport = nullptr;
    const uint8_t* terrainLighting = nullptr; // 112 bytes, or null for zeros
    float additiveLightWeight = 1.0f;
};
void Build_Per_View_Constants(const FixedFunctionState& state, const PerViewInputs& inputs, PerViewConstants* out);

// What the fixed-function block takes beside the stored state.
struct FixedFunctionInputs {
    const float* projection = nullptr;
    const CoreVertexDeclaration* declaration = nullptr;
    uint32_t sampleCount = 1;
    uint32_t sceneFormat = 87;
    bool hdrActive = false;
    float additiveLightWeight = 1.0f;
    uint32_t targetMode = 0;
    bool terrainNormalMap = false;
    bool worldOnStage3 = false; // stage 3 generates the world position (generation 4), untransformed
};
void Build_Fixed_Function_Constants(const FixedFunctionState& state, const FixedFunctionInputs& inputs,
                                    FixedFunctionConstants* out);

// The alpha output mode the pixel shader writes (offset 440 of the fixed-function block).
uint32_t Alpha_Output_Mode(const uint32_t renderStates[256], uint32_t sceneFormat, bool hdrActive,
                           float additiveLightWeight);
