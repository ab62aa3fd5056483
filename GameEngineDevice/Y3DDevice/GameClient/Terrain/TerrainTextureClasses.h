#pragma once
// The terrain's own texture classes, each in a memory pool of its own:
//  - TerrainTextureClass: the colour atlas and the relief and tessellation atlases, A8R8G8B8,
//    2,048 s x h s with 3 (s = 1), 4 (s = 2) or 5 (s = 4) levels;
//  - AlphaTerrainTextureClass: a second handle on the colour atlas for the blend pass (it holds its
//    own reference to the atlas's device texture, so it keeps drawing after the atlas object goes);
//  - AlphaEdgeTextureClass: the blend-edge atlas;
//  - CloudMapTerrainTextureClass ("TSCloudMed.tga", mip filter 1, scroll speeds -0.02 and -0.03);
//  - LightMapTerrainTextureClass (the noise map, "TSNoiseUrb.tga" for an empty name, linear
//    filters, repeat in u);
//  - ScorchTextureClass ("EXScorch01.tga": nine scorch pictures in a 3 x 3 arrangement).
// The alpha and scorch textures set the stage, sampler and blend states of their passes when
// bound (Apply); restoreTerrainStageStates puts the stages back after the terrain's blend passes.
//
// Render thread only.

#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <cstdint>

class TerrainTextureClass : public TextureClass {
    MEMORY_POOL_GLUE_WITH_NAME(TerrainTextureClass, "TerrainTextureClass")

public:
    // 2,048 s x height s, with levelsForScale(s) levels.
    TerrainTextureClass(int32_t height, int32_t scale);
    // 3 levels at scale 1, 4 at 2, 5 above.
    static uint32_t levelsForScale(int32_t scale) { return scale <= 1 ? 3u : scale == 2 ? 4u : 5u; }

protected:
    ~TerrainTextureClass() override = default;
};

class AlphaTerrainTextureClass : public TextureClass {
    MEMORY_POOL_GLUE_WITH_NAME(AlphaTerrainTextureClass, "AlphaTerrainTextureClass")

public:
    // Made as an 8 x 8 texture of one level whose device texture is then the atlas's.
    explicit AlphaTerrainTextureClass(TextureClass& atlas);
    // Stage 0: the blend pass of the multi-pass method; stage 1: the second pass, or with
    // MultiPassTerrain off the single pass over eight stages.
    void Apply(uint32_t stage) override;

protected:
    ~AlphaTerrainTextureClass() override = default;
};

class AlphaEdgeTextureClass : public TextureClass {
    MEMORY_POOL_GLUE_WITH_NAME(AlphaEdgeTextureClass, "AlphaEdgeTextureClass")

public:
    AlphaEdgeTextureClass(int32_t height, int32_t scale);

protected:
    ~AlphaEdgeTextureClass() override = default;
};

class CloudMapTerrainTextureClass : public TextureClass {
    MEMORY_POOL_GLUE_WITH_NAME(CloudMapTerrainTextureClass, "CloudMapTerrainTextureClass")

public:
    static constexpr const char* FILE_NAME = "TSCloudMed.tga";
    explicit CloudMapTerrainTextureClass(int32_t mipLevels);
    float getUScrollSpeed() const { return m_uScrollPerMs; }
    float getVScrollSpeed() const { return m_vScrollPerMs; }
    // The scroll state the cloud pass advances.
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    int32_t curTick = 0;

protected:
    ~CloudMapTerrainTextureClass() override = default;

private:
    float m_uScrollPerMs = -0.02f;
    float m_vScrollPerMs = -0.03f;
};

class LightMapTerrainTextureClass : public TextureClass {
    MEMORY_POOL_GLUE_WITH_NAME(LightMapTerrainTextureClass, "LightMapTerrainTextureClass")

public:
    static constexpr const char* DEFAULT_NAME = "TSNoiseUrb.tga";
    LightMapTerrainTextureClass(const char* name, int32_t mipLevels);

protected:
    ~LightMapTerrainTextureClass() override = default;
};

class ScorchTextureClass : public TextureClass {
    MEMORY_POOL_GLUE_WITH_NAME(ScorchTextureClass, "ScorchTextureClass")

public:
    static constexpr const char* FILE_NAME = "EXScorch01.tga";
    explicit ScorchTextureClass(int32_t mipLevels);
    void Apply(uint32_t stage) override;

protected:
    ~ScorchTextureClass() override = default;
};

// Stages 0 and 1 back to modulate texture by diffuse with wrapped addressing and no coordinate
// transform, blending off; without MultiPassTerrain all eight stages are then disabled and unbound.
void restoreTerrainStageStates();
