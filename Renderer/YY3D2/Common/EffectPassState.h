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

// The effect passes' own constant buffers: dynamic, written whole at each upload. False (nothing
// kept) when the buffer cannot be made.
bool Make_Effect_Constant_Buffer(GpuDevice& device, uint32_t bytes, GpuRef<GpuBuffer>* out);

struct BloomTarget {
  GpuRef<GpuTexture2D> texture;
  GpuRef<GpuRenderTargetView> targetView;
  GpuRef<GpuShaderResourceView> view;
  uint32_t width = 0;
  uint32_t height = 0;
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
};
