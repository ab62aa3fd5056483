#pragma once
// The render core's implementation record (inside the render core's own files only). Cleared to its
// defaults each time the render core is bound to a back end.

#include <cstdint>
#include <thread>

#include "Platform/Os/Display.h"
#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/YY3D2/Common/LegacyFormats.h"
#include "Renderer/YY3D2/Common/RenderBackend.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"

inline constexpr uint32_t SCREENSHOT_PATH_MAX = 259; // characters
inline constexpr uint32_t MAX_TARGET_SIZE = 16384;    // pixels per side

// A one-level, one-layer 2D texture description.
inline GPU_TEXTURE2D_DESC Texture_Desc(uint32_t width, uint32_t height, uint32_t format, uint32_t samples,
                                       uint32_t usage, uint32_t bindFlags, uint32_t cpuAccess = 0)
{
  GPU_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc = {samples, 0};
  desc.Usage = usage;
  desc.BindFlags = bindFlags;
  desc.CPUAccessFlags = cpuAccess;
  return desc;
}

struct RenderCoreState {
  std::thread::id renderThread = std::this_thread::get_id();

  // GPU interfaces.
  GpuOutput* output = nullptr;
  GpuDevice* device = nullptr;
  GpuContext* context = nullptr;
  uint32_t deviceGeneration = 0;

  // Presentation.
  Os::Window* window = nullptr;
  uint32_t requestedWidth = 640;
  uint32_t requestedHeight = 480;
  int32_t clientWidth = 0;
  int32_t clientHeight = 0;
  YY3DDisplayModeDesc geometry = {640, 480, 640, 480, 0, 0};
  uint32_t sceneWidth = 0;
  uint32_t sceneHeight = 0;
  uint32_t requestedSamples = 1;
  uint32_t sampleCount = 1; // of the frame targets
  uint32_t swapInterval = 1;
  bool tearing = false;
  bool windowed = true;
  bool deviceLost = false;
  YY3DViewport viewport = {};
  YY3DViewport callerViewport = {};
  bool perViewConstantsDirty = true;

  // Frame targets.
  GpuRef<GpuTexture2D> backBuffer;
  GpuRef<GpuRenderTargetView> backBufferView;
  GpuRef<GpuTexture2D> sceneTexture;
  GpuRef<GpuRenderTargetView> sceneTargetView;
  GpuRef<GpuShaderResourceView> sceneView;
  GpuRef<GpuTexture2D> depthTexture;
  GpuRef<GpuDepthStencilView> depthView;
  GpuRef<GpuShaderResourceView> depthReadView;
  GpuRef<GpuTexture2D> resolveTexture;
  GpuRef<GpuTexture2D> sceneAlphaTexture;
  GpuRef<GpuRenderTargetView> sceneAlphaTargetView;
  GpuRef<GpuShaderResourceView> sceneAlphaView;
  uint32_t sceneFormat = GPU_FORMAT_B8G8R8A8_UNORM;
  CoreSurface* defaultTarget = nullptr;
  CoreSurface* defaultDepth = nullptr;
  CoreSurface* targetOverride = nullptr; // not retained
  GpuRef<GpuRenderTargetView> targetViewOverride;
  GpuRef<GpuDepthStencilView> depthViewOverride;
  bool hdrTargets = false;

  // The display-format copy of a scene in another format (made by the post chain).
  bool sceneConverted = false;
  uint32_t savedSceneFormat = 0;
  GpuRef<GpuTexture2D> displayTexture;
  GpuRef<GpuRenderTargetView> displayTargetView;
  GpuRef<GpuShaderResourceView> displayView;

  // Cursor and screenshot.
  Os::CursorImage* cursor = nullptr;
  bool cursorShown = false;
  char screenshotPath[SCREENSHOT_PATH_MAX + 1] = {};

  // Gamma: 1 / gamma, brightness, contrast, contrast-curve term; the pass runs when not neutral.
  float gamma[4] = {1.0f, 0.0f, 1.0f, 0.0f};
  bool gammaPass = false;

  DisplayModeList displayModes;
};
