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

// Terrain (1-4) as pixel shaders: "shaders\terrain.pso", "terrainnoise.pso" and "terrainnoise2.pso".
class TerrainShaderPixelShader : public Y3DShaderInterface {
public:
  int32_t set(int32_t pass) override;
  void reset() override;
  bool init() override;
  int32_t shutdown() override;

private:
  CorePixelShader* terrain = nullptr;
  CorePixelShader* oneNoise = nullptr;
  CorePixelShader* twoNoise = nullptr;
};

// Terrain (1-4) in fixed-function passes: 2 passes for number 1, 3 for 2-4.
class TerrainShader2Stage : public Y3DShaderInterface {
public:
  int32_t set(int32_t pass) override;
  void reset() override;
  bool init() override;
  int32_t shutdown() override { return 1; }
};

class ShroudTextureShader : public Y3DShaderInterface {
public:
  int32_t set(int32_t pass) override;
  void reset() override;
  bool init() override;
  int32_t shutdown() override { return 1; }

private:
  uint32_t stage = 0;
};

class MaskTextureShader : public Y3DShaderInterface {
public:
  int32_t set(int32_t pass) override;
  void reset() override;
  bool init() override;
  int32_t shutdown() override { return 1; }
};

// Road number 10 as a pixel shader ("shaders\roadnoise2.pso"); 7-9 stay with the two-stage form.
class RoadShaderPixelShader : public Y3DShaderInterface {
public:
  int32_t set(int32_t pass) override;
  void reset() override;
  bool init() override;
  int32_t shutdown() override;

private:
  CorePixelShader* roadNoise = nullptr;
};

class RoadShader2Stage : public Y3DShaderInterface {
public:
  int32_t set(int32_t pass) override;
  void reset() override;
  // Registers 7-10 (10 with two passes); also used for 7-9 beside the pixel-shader form.
  bool init() override;
  int32_t shutdown() override { return 1; }
};

class CloudTextureShader : public Y3DShaderInterface {
public:
  int32_t set(int32_t pass) override;
  void reset() override;
  bool init() override;
  int32_t shutdown() override { return 1; }

private:
  uint32_t stage = 0;
};
