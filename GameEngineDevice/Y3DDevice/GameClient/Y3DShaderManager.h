#pragma once
// Y3DShaderManager: the terrain shader set and the screen filters (static state, no instances).
//
// Shader set: eleven numbered multi-pass texture set-ups that the terrain, roads, bridges, trees,
// the shroud and the cloud layer select by number and pass (setShader / resetShader). Each number is
// served by the first candidate of its list that initialises: a pixel-shader version where one
// exists, else a fixed-function two-stage version.
//   1 terrain, 2 + cloud shadows, 3 + noise map, 4 + both, 5 shroud, 6 mask, 7 road, 8 + cloud,
//   9 + noise, 10 + both, 11 cloud layer.
// Texture inputs 0..3 are filled by callers before setShader: terrain 0 base, 1 blend, 2 cloud,
// 3 noise; roads 0 road, 1 cloud, 2 noise; the shroud pass 0 shroud.
//
// Screen filters: the 3D scene is rendered into a texture of the back buffer's size and drawn back
// over the view: 4 default copy, 1 black and white, 2 motion blur, 3 cross-fade.
//
// The display's start-up calls init after the device exists and shutdown before it goes (and both
// around a device reset). Main thread only; display-side values the simulation never reads.

#include <cstdint>

#include "BaseLib/Vector3.h"

class TextureClass;
struct CoreSurface;
struct CoreTexture;

class Y3DShaderInterface {
public:
    virtual ~Y3DShaderInterface() = default;
    // Installs the render state of one pass; 1 on success.
    virtual int32_t set(int32_t pass) = 0;
    // Restores what set changed.
    virtual void reset() = 0;
    // True when usable; fills the table entries and pass counts it serves.
    virtual bool init() = 0;
    // Releases its pixel shaders; 1.
    virtual int32_t shutdown() = 0;
};

class Y3DFilterInterface {
public:
    virtual ~Y3DFilterInterface() = default;
    // True when usable (registers the filter in the filter table).
    virtual bool init() = 0;
    virtual void shutdown() {}
    // True when the filter takes part this frame.
    virtual bool preRender(bool& skipScene, int32_t& passMode) = 0;
    // True while the filter goes on.
    virtual bool postRender(int32_t mode, const float scrollDelta[2], bool& extraPass) = 0;
    virtual bool setup(int32_t) { return true; }
    // Installs the state for drawing the filtered view; 1 on success.
    virtual int32_t set(int32_t mode) = 0;
    virtual void reset() = 0;
};

class Y3DShaderManager {
public:
    enum ShaderNumber : int32_t {
        ST_INVALID = 0,
        ST_TERRAIN_BASE = 1,
        ST_TERRAIN_BASE_NOISE1 = 2,
        ST_TERRAIN_BASE_NOISE2 = 3,
        ST_TERRAIN_BASE_NOISE12 = 4,
        ST_SHROUD_TEXTURE = 5,
        ST_MASK_TEXTURE = 6,
        ST_ROAD_BASE = 7,
        ST_ROAD_BASE_NOISE1 = 8,
        ST_ROAD_BASE_NOISE2 = 9,
        ST_ROAD_BASE_NOISE12 = 10,
        ST_CLOUD_TEXTURE = 11,
        ST_COUNT = 12,
    };
    enum FilterIndex : int32_t {
        FT_NULL = 0,
        FT_BW = 1,
        FT_MOTION_BLUR = 2,
        FT_CROSS_FADE = 3,
        FT_DEFAULT = 4,
        FT_COUNT = 5
    };
    static constexpr int32_t MAX_TEXTURE_INPUTS = 4;
    static constexpr int32_t FAILURE = static_cast<int32_t>(0x80004005u);
    static constexpr int32_t MAX_SHADER_NAME = 259;

    // The render target and its surfaces, then the candidate lists.
    static void init();
    static void shutdown();

    // Nothing (1) when number and pass are the current ones; else both become current and the
    // shader's set runs (0 without a shader).
    static int32_t setShader(int32_t number, int32_t pass);
    // Only while a shader is current: the shader of `number` is reset and none is current.
    static void resetShader(int32_t number);
    static int32_t getShaderPasses(int32_t number);
    static int32_t getCurrentShader() { return currentShader; }
    static int32_t getCurrentPass() { return currentPass; }
    // Called by the candidates' init.
    static void registerShader(int32_t number, Y3DShaderInterface* shader, int32_t passes);
    static Y3DShaderInterface* peekShader(int32_t number);

    static void setTexture(int32_t index, TextureClass* texture);
    static TextureClass* getShaderTexture(int32_t index);

    // The source path of a shader file: "shaders\terrain.pso" → "shaders\sm4\terrain.ps.hlsl";
    // with `vertex` ".vs.hlsl". Empty for a name longer than 259 characters.
    static bool shaderSourcePath(const char* fileName, bool vertex, char* path, uint32_t capacity);
    // Reads the source through the file system and compiles it with the render back end; 0 and the
    // shader (a CorePixelShader or CoreVertexShader), or 0x80004005 for a missing file or failed
    // compile.
    static int32_t loadShaderFile(const char* fileName, bool vertex, void** handle);

    static void applyTextureFiltering(uint32_t stage);
    static void resetTextureFiltering(uint32_t stage);
    // Binds the shroud texture on the stage with coordinates from the camera-space position; false
    // without a shroud texture.
    static bool setShroudTextureStage(uint32_t stage);
    // The shroud texture and its mapping (cell size and drawing offset in world units, texture size
    // in cells). Set by the terrain's shroud; null/none until it exists.
    static void setShroudTexture(TextureClass* texture, float cellWidth, float cellHeight, float offsetX, float offsetY,
                                 uint32_t textureWidth, uint32_t textureHeight);
    static TextureClass* peekShroudTexture() { return shroudTexture; }

    // The cloud offset every cloud user shares: advanced by speed x elapsed ms / 1000 since the last
    // call, each component brought back into [-1, 1] by steps of 1. Writes the texture transform
    // (row vectors) inverse(view) x scale(1/315, 1/315, 1) x translate(u, v, 0) when `transform` is
    // given; `inverseView` may be null (identity).
    static void updateCloudTransform(float transform[4][4], const float inverseView[4][4]);
    static void getCloudOffset(float& u, float& v)
    {
        u = cloudOffset[0];
        v = cloudOffset[1];
    }
    // Speed per second (-0.02, -0.03), offset (0, 0), last call now: what the terrain candidates'
    // init does.
    static void restartClouds();
    // inverse(view) x scale(1/315, 1/315, 1).
    static void noiseTransform(float transform[4][4], const float inverseView[4][4]);

    // ---- render to texture and filters ----
    static bool beginRenderToTexture();
    static TextureClass* endRenderToTexture();
    static TextureClass* getRenderTargetTexture() { return renderTargetTexture; }
    static bool isRenderingToTexture() { return renderingToTexture; }
    static bool filterPreRender(int32_t index, bool& skipScene, int32_t& passMode);
    static bool filterPostRender(int32_t index, int32_t mode, const float scrollDelta[2], bool& extraPass);
    static bool filterSetup(int32_t index, int32_t mode);
    static int32_t getCurrentFilter() { return currentFilter; }
    static void registerFilter(int32_t index, Y3DFilterInterface* filter);
    static Y3DFilterInterface* peekFilter(int32_t index);
    static bool hasRenderTarget() { return renderTargetTexture != nullptr; }

    // One fade: frames, direction (1 in, -1 out, 0 none), counter and the amount 0..1.
    struct Fade {
        int32_t frames = 0;
        int32_t direction = 0;
        int32_t counter = 0;
        float amount = 0.0f;
    };
    static Fade blackAndWhiteFade;
    static Fade crossFade;
    // Both fades' frames and direction, both counters zeroed (the view's fade parameters).
    static void setFadeParameters(int32_t frames, int32_t direction);
    static Vector3 viewFilterPosition;
    static bool viewFilterPositionPending;

    // Draws the filtered view: a quad over the view rectangle whose texture coordinates are pixel
    // positions over the display size, white.
    static void drawViewQuad(float uScale = 1.0f, float vScale = 1.0f);
    // The view rectangle in pixels and the display size.
    static void viewRectangle(float& x, float& y, float& width, float& height, float& displayWidth,
                              float& displayHeight);

private:
    static void releaseSurfaces();

    static inline CoreSurface* backBuffer = nullptr;
    static inline TextureClass* renderTargetTexture = nullptr;
    static inline CoreSurface* renderTargetSurface = nullptr;
    static inline CoreSurface* depthStencil = nullptr;
    static inline bool renderingToTexture = false;
    static inline int32_t currentFilter = FT_NULL;
    static inline Y3DShaderInterface* shaders[ST_COUNT] = {};
    static inline int32_t passCounts[ST_COUNT] = {};
    static inline int32_t currentShader = ST_INVALID;
    static inline int32_t currentPass = 0;
    static inline TextureClass* textures[MAX_TEXTURE_INPUTS] = {};
    static inline Y3DFilterInterface* filters[FT_COUNT] = {};
    static inline float cloudOffset[2] = {0.0f, 0.0f};
    static inline float cloudSpeed[2] = {-0.02f, -0.03f};
    static inline uint32_t cloudLastCall = 0;
    static inline TextureClass* shroudTexture = nullptr;
    static inline float shroudCell[2] = {0.0f, 0.0f};
    static inline float shroudOffset[2] = {0.0f, 0.0f};
    static inline uint32_t shroudSize[2] = {0, 0};
};
