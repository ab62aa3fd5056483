#pragma once
// The render core's copy of the fixed-function state: render, stage and sampler states, textures,
// material, lights, transforms and the two shader register files, with the dirty flags that tell
// a draw what to rebuild.

#include <cstdint>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"

struct CoreTexture;

inline constexpr uint32_t FFP_RENDER_STATES = 256;
inline constexpr uint32_t FFP_STAGES = 8;
inline constexpr uint32_t FFP_CONSTANT_STAGES = 4; // stages and lights that reach the constants
inline constexpr uint32_t FFP_STAGE_STATES = 33;
inline constexpr uint32_t FFP_SAMPLER_STATES = 16;
inline constexpr uint32_t FFP_LIGHTS = 8;
inline constexpr uint32_t FFP_TRANSFORMS = 24;
inline constexpr uint32_t FFP_WORLD_TRANSFORM = 256;
inline constexpr uint32_t FFP_VERTEX_REGISTERS = 256;
inline constexpr uint32_t FFP_PIXEL_REGISTERS = 224;
inline constexpr uint32_t SCENE_FORMAT_WITH_ALPHA = 87; // B8G8R8A8

struct FixedFunctionDirty {
    bool perView = true;
    bool fixedFunction = true;
    bool vertexRegisters = true;
    bool pixelRegisters = true;
    bool stateObjects = true;
};

struct FixedFunctionState {
    alignas(8) uint32_t renderStates[FFP_RENDER_STATES];
    alignas(8) uint32_t stageStates[FFP_STAGES][FFP_STAGE_STATES];
    alignas(8) uint32_t samplerStates[FFP_STAGES][FFP_SAMPLER_STATES];
    CoreTexture* textures[FFP_STAGES]; // not retained: the device layer owns them
    YY3DMaterial material;
    YY3DLight lights[FFP_LIGHTS];
    bool lightEnabled[FFP_LIGHTS];
    float lightCones[FFP_LIGHTS][2];      // cos(theta / 2), cos(phi / 2) of each light, kept by Set_Light
    float transforms[FFP_TRANSFORMS][16]; // row-vector convention, rows one after the other
    float world[16];
    // 8-byte aligned: the draw trace reads the register files as 64-bit words.
    alignas(8) float vertexRegisters[FFP_VERTEX_REGISTERS][4];
    alignas(8) float pixelRegisters[FFP_PIXEL_REGISTERS][4];
    FixedFunctionDirty dirty;

    FixedFunctionState() { Reset(); }
    // The default state, every dirty flag set.
    void Reset();

    // The setters of the renderer interface; out-of-range numbers and unchanged values are ignored.
    void Set_Render_State(uint32_t state, uint32_t value, uint32_t sceneFormat);
    uint32_t Get_Render_State(uint32_t state) const { return state < FFP_RENDER_STATES ? renderStates[state] : 0; }
    void Set_Texture_Stage_State(uint32_t stage, uint32_t state, uint32_t value);
    void Set_Sampler_State(uint32_t stage, uint32_t state, uint32_t value);
    void Set_Texture(uint32_t stage, CoreTexture* texture);
    void Set_Material(const YY3DMaterial* material);
    void Set_Light(uint32_t index, const YY3DLight* light);
    void Set_Transform(uint32_t index, const Matrix4x4& matrix);
    void Get_Transform(uint32_t index, Matrix4x4& matrix) const;
    void Set_Vertex_Registers(uint32_t first, const float* data, uint32_t count);
    void Set_Pixel_Registers(uint32_t first, const float* data, uint32_t count);
};
