#pragma once
// The render core's resource records: textures, surfaces and vertex/index buffers as the 3D library
// sees them, each holding its GPU objects and a reference count of its users. Every record carries
// the generation of the device that made its GPU objects; after a full re-creation of the device the
// record is stale and its GPU objects are never bound again.

#include <cstdint>
#include <memory>

#include "Platform/D3D11Shim/WinTypes.h"
#include "Renderer/Gpu/GpuObjects.h"
#include "Renderer/Gpu/GpuRef.h"

inline constexpr uint32_t CORE_TEXTURE_MAX_LEVELS = 16;

// What a texture keeps per level for its locks. A level written more than once lives in CPU memory
// (copy) and goes to the GPU texture by its dirty rectangle at unlock. A locked level's memory (the
// copy, the packed copy or the mapped staging level) stays where it is until its unlock: the texture
// loader writes into it from its own thread.
struct CoreTextureLevel {
    std::unique_ptr<uint8_t[]> copy; // the level in CPU memory (device format for expanded textures)
    uint32_t pitch = 0;
    std::unique_ptr<uint8_t[]> packed; // block rows handed out packed when the mapped rows are padded
    void* mappedBits = nullptr;        // where a written packed copy goes back at unlock
    uint32_t mappedPitch = 0;
    void* lockBits = nullptr; // what a lock through the GPU handed out, for the trace
    bool lockedBefore = false;
    RECT dirty = {};
};

struct CoreTexture {
    GpuRef<GpuTexture2D> texture;
    GpuRef<GpuShaderResourceView> view;
    GpuRef<GpuRenderTargetView> targetView; // render-target textures only
    GpuRef<GpuTexture2D> staging;           // made at the first lock that needs one
    uint32_t gpuFormat = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint32_t usage = 0;
    uint32_t pool = 0;
    bool dynamic = false;
    uint32_t deviceFormat = 0;
    bool expanded = false;    // stored as B8G8R8A8, converted at unlock
    uint32_t houseColour = 0; // 24-bit RGB, 0 = none
    uint32_t references = 1;
    uint32_t deviceGeneration = 0;
    CoreTextureLevel level[CORE_TEXTURE_MAX_LEVELS];
    // Level bit masks: staging levels mapped, mapped for writing, held as CPU copies, with a dirty
    // rectangle, and locked right now (any kind of lock).
    uint32_t mappedLevels = 0;
    uint32_t writtenLevels = 0;
    uint32_t copyLevels = 0;
    uint32_t dirtyLevels = 0;
    uint32_t lockedLevels = 0;
};

struct CoreSurface {
    CoreTexture* parent = nullptr; // surfaces of texture levels hold one reference of it
    uint32_t level = 0;
    GpuRef<GpuTexture2D> ownTexture;   // staging texture (compressed image surfaces, read-back)
    std::unique_ptr<uint8_t[]> pixels; // system-memory surfaces
    uint32_t pitch = 0;
    std::unique_ptr<uint8_t[]> packedCopy; // lock of a compressed staging texture whose rows are padded
    void* mappedBits = nullptr;            // where a written packed copy goes back at unlock
    uint32_t mappedPitch = 0;
    void* lockBits = nullptr; // the mapped rows of a write lock, for the trace
    bool mapped = false;
    GpuRef<GpuTexture2D> ownDepthTexture; // made when the surface becomes a render target
    GpuRef<GpuDepthStencilView> depthView;
    GpuRef<GpuRenderTargetView> targetView;
    uint32_t gpuFormat = 0;
    uint32_t deviceFormat = 0; // system-memory surfaces
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t references = 1;
    uint32_t deviceGeneration = 0;
};

struct CoreBuffer {
    GpuRef<GpuBuffer> buffer;
    std::unique_ptr<uint8_t[]> shadow; // static buffers
    uint32_t size = 0;
    uint32_t lockedOffset = 0;
    uint32_t lockedSize = 0;
    bool dynamic = false;
    bool mapped = false;
    bool discard = false;
    void* mappedBits = nullptr;
    uint32_t bindFlags = 0; // vertex or index buffer, for a re-creation
    uint32_t references = 1;
    uint32_t deviceGeneration = 0;
    // The shadow frame in which casters last used the buffer, and the byte range they used.
    uint32_t shadowFrame = 0;
    uint32_t shadowUsedStart = 0;
    uint32_t shadowUsedEnd = 0;
    // Dynamic buffers are protected only at discard locks and releases.
    bool Is_Dynamic_Kind() const { return dynamic; }
};
