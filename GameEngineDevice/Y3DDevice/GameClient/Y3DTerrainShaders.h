#pragma once
// The candidates of the terrain shader set (see Y3DShaderManager): terrain (1-4) as pixel shaders
// or in two fixed-function stages, the shroud (5), the mask (6), roads (7-10) and the cloud layer
// (11), and the texture-stage helpers they share with the screen filters.

#include <cstdint>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"

struct CorePixelShader;

namespace TerrainStageState {
// Texture-stage values (fixed-function numbering of the render device); sampler values are in
// Y3DDeviceStates.
constexpr uint32_t COLOR_OP = 1, COLOR_ARG1 = 2, COLOR_ARG2 = 3, ALPHA_OP = 4, ALPHA_ARG1 = 5, ALPHA_ARG2 = 6;
constexpr uint32_t TEXCOORD_INDEX = 11, TRANSFORM_FLAGS = 24;
constexpr uint32_t OP_DISABLE = 1, OP_SELECT_ARG1 = 2, OP_MODULATE = 4, OP_BLEND_CURRENT_ALPHA = 16;
constexpr uint32_t ARG_DIFFUSE = 0, ARG_CURRENT = 1, ARG_TEXTURE = 2;
constexpr uint32_t CAMERA_SPACE_POSITION = 0x20000;
constexpr uint32_t TRANSFORM_COUNT2 = 2;

void setAddress(uint32_t stage, uint32_t mode);
void setFilters(uint32_t stage, uint32_t minFilter, uint32_t magFilter, uint32_t mipFilter);
void setColor(uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2);
void setAlpha(uint32_t stage, uint32_t op, uint32_t arg1, uint32_t arg2);
// Coordinates from the camera-space position (two components) through `transform` (row vectors).
void setCameraSpaceCoordinates(uint32_t stage, const float transform[4][4]);
// Coordinates back to set `index`, no transform.
void resetCoordinates(uint32_t stage, uint32_t index);
// The inverse of the device's current view transform (row vectors).
void inverseView(float out[4][4]);
// Binds the shroud texture on `stage` with the transform into shroud texture space; with
// `modulateCurrent` the stage multiplies the current colour and alpha by it.
void bindShroud(uint32_t stage, TextureClass* texture, const float cell[2], const float offset[2],
                const uint32_t size[2], bool modulateCurrent);
// Stage 0's sampler after a render to texture: clamp in U, V and W, linear filters, no mip.
void resetStageZeroSampler();
// Stages 0..3 unbound and disabled above 0.
void unbindStages();
} // namespace TerrainStageState

namespace ScreenQuad {
// A quad over (x, y, width, height) pixels, texture coordinates the pixel positions over the
// display size scaled by (uScale, vScale) about (uCentre, vCentre); one colour.
void draw(float x, float y, float width, float height, float displayWidth, float displayHeight, uint32_t colour,
          float uScale, float vScale, float uCentre, float vCentre);
} // namespace ScreenQuad

// The candidates of the terrain shader set, one kind each:
// - terrain (1-4) as pixel shaders ("shaders\terrain.pso", "terrainnoise.pso", "terrainnoise2.pso")
//   or in fixed-function passes (2 for number 1, 3 for 2-4);
// - the shroud (5) and the mask (6);
// - road number 10 as a pixel shader ("shaders\roadnoise2.pso"; 7-9 keep the fixed-function form),
//   or roads 7-10 in fixed-function passes (10 in two);
// - the cloud layer (11).
// They share everything but their pass bodies, which the kind chooses.
enum class TerrainShaderKind { TerrainPixel, TerrainStages, Shroud, Mask, RoadPixel, RoadStages, Cloud };

class TerrainSetShader : public Y3DShaderInterface {
public:
    explicit TerrainSetShader(TerrainShaderKind kind) : kind(kind) {}
    int32_t set(int32_t pass) override;
    void reset() override;
    bool init() override;
    int32_t shutdown() override;

private:
    TerrainShaderKind kind;
    // The pixel shaders: terrain plain, with one noise layer, with two; the road's noise shader first.
    CorePixelShader* shaders[3] = {};
    // The stage the shroud or cloud texture went on.
    uint32_t stage = 0;
};
