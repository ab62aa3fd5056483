#pragma once
// The fullscreen effect passes' part of the render core's record: the pass kit, the targets made from
// the scene, the frame flags, bloom and heat, post lights and render scale (render core files only).

#include <cstdint>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/YY3D2/Common/EffectPasses.h"

struct CoreTexture;

inline constexpr uint32_t BLOOM_TARGETS = 6;
inline constexpr uint32_t BLOOM_SHADERS = 5; // BLOOM_PASS 0-3, then HEAT_PASS 0
inline constexpr uint32_t POST_VARIANTS = 128;
inline constexpr uint32_t UPSCALE_FILTERS = 4;
inline constexpr uint32_t EFFECT_CONSTANT_SLOT = 4; // pixel constant slot of the EffectConstants block

// The effect passes' own constant buffers: dynamic, written whole at each upload. False (nothing
// kept) when the buffer cannot be made.
bool Make_Effect_Constant_Buffer(GpuDevice& device, uint32_t bytes, GpuRef<GpuBuffer>* out);

// A one-level, one-sample target of the size and format with its render-target and shader-resource
// views; nothing is kept when one of them cannot be made.
bool Make_Effect_Target(GpuDevice& device, uint32_t width, uint32_t height, uint32_t format,
                        GpuRef<GpuTexture2D>* texture, GpuRef<GpuRenderTargetView>* targetView,
                        GpuRef<GpuShaderResourceView>* view);

struct BloomTarget {
    GpuRef<GpuTexture2D> texture;
    GpuRef<GpuRenderTargetView> targetView;
    GpuRef<GpuShaderResourceView> view;
    uint32_t width = 0;
    uint32_t height = 0;
};

inline constexpr uint32_t SSAO_SHADERS = 3; // SSAO_PASS 0-2
inline constexpr uint32_t GTAO_SHADERS = 2; // GTAO_PASS 0-1

// Temporal anti-aliasing: the state of the view being drawn, the two histories it alternates between
// and what the last resolve saw.
struct TemporalAaState {
    bool wanted = false; // on for the view being drawn
    bool active = false; // taken at the begin of the view; the post chain leaves FXAA out while set
    bool failed = false; // a shader failed; cleared with the effect resources
    bool historyValid = false;
    uint32_t jitterBase = 0; // frame counter at the restart of the jitter sequence
    uint32_t stamp = 0;      // frame counter + 1 of the last resolve
    BloomTarget history[2];
    uint32_t historyFormat = 0;
    uint32_t current = 0; // the history written next
    float previousViewProjection[16] = {};
    int32_t previousRect[4] = {};
    GpuRef<GpuBuffer> constantBuffer;
    GpuRef<GpuPixelShader> shaders[2];
    float jittered[16] = {}; // the last answer of Get_Jittered_Projection
};

struct EffectPassState {
    // Fullscreen kit. `unavailable` outlives every release: only a new binding of the core clears it.
    bool unavailable = false;
    GpuRef<GpuVertexShader> fullscreenShader;
    GpuRef<GpuBuffer> constantBuffer;
    EffectConstants constants = {};
    bool constantsChanged = false;
    GpuRef<GpuSamplerState> linearClamp;
    GpuRef<GpuBlendState> blendOpaqueRgb;
    GpuRef<GpuBlendState> blendOpaqueRgba;
    GpuRef<GpuBlendState> blendMultiply;
    GpuRef<GpuBlendState> blendAdditive;
    GpuRef<GpuBlendState> blendPremultiplied;
    GpuRef<GpuDepthStencilState> depthOff;
    GpuRef<GpuRasterizerState> noCull;

    // Scene copy (ping-pong partner) and the views on the multisample resolve texture.
    GpuRef<GpuTexture2D> copyTexture;
    GpuRef<GpuRenderTargetView> copyTargetView;
    GpuRef<GpuShaderResourceView> copyView;
    GpuRef<GpuShaderResourceView> resolveView;
    GpuRef<GpuRenderTargetView> resolveTargetView;

    // Readable copy of the scene depth.
    GpuRef<GpuTexture2D> depthCopy;
    GpuRef<GpuRenderTargetView> depthCopyTargetView;
    CoreTexture* depthCopyObject = nullptr;
    bool depthReady = false;
    bool depthResolveFailed = false;
    GpuRef<GpuPixelShader> depthResolveShader;

    // Colour copy of the scene.
    GpuRef<GpuTexture2D> colourCopy;
    GpuRef<GpuRenderTargetView> colourCopyTargetView;
    CoreTexture* colourCopyObject = nullptr;
    bool colourCopyReady = false;

    // Scene conversion (without, with tone mapping) and the gamma pass.
    GpuRef<GpuPixelShader> convertShaders[2];
    GpuRef<GpuPixelShader> gammaShader;

    // Frame flags.
    bool softDraw = false;
    bool particleSectionOpen = false;
    uint32_t copyRequest = 0;
    uint32_t finishedFrame = 0; // frame counter + 1 of the last end-of-scene run
    float savedView[16] = {};
    float savedProjection[16] = {};

    // Bloom and heat.
    BloomTarget bloom[BLOOM_TARGETS];
    GpuRef<GpuPixelShader> bloomShaders[BLOOM_SHADERS];
    GpuRef<GpuPixelShader> postShaders[POST_VARIANTS]; // by pass word; word 16 is the heat apply
    bool earlyBloomDone = false;

    // Point lights of slot 108 and the light block.
    PointLightRecord lights[MAX_POINT_LIGHTS] = {};
    uint32_t lightCount = 0;
    PostLightConstants lightBlock = {};
    GpuRef<GpuBuffer> lightBuffer;

    // Render scale.
    bool scaleActive = false;
    bool scaleFailed = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float mipBias = 0.0f;
    GpuRef<GpuPixelShader> upscaleShaders[UPSCALE_FILTERS];
    GpuRef<GpuBuffer> upscaleBuffer;
    GpuRef<GpuBlendState> upscaleBlend;

    // Ambient occlusion: two half-size SSAO terms and the GTAO term at scene size (8-bit, one channel).
    BloomTarget ssao[2];
    GpuRef<GpuPixelShader> ssaoShaders[SSAO_SHADERS];
    BloomTarget gtao;
    GpuRef<GpuPixelShader> gtaoShaders[GTAO_SHADERS];
    bool gtaoFailed = false;

    TemporalAaState temporal;
};
