#pragma once
// What the fixed-function draws keep per device: the per-frame resources (constant buffers, the
// constant ring, the white texture, the user-vertex buffer), the streams and user shaders set by the
// engine, the last constant blocks built, and the memory of what is bound on the context so that only
// changes reach it.

#include <cstdint>

#include "Renderer/Gpu/GpuInterfaces.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/YY3D2/Common/FixedFunctionConstants.h"
#include "Renderer/YY3D2/Common/StateObjectCache.h"

struct CoreBuffer;
struct CoreVertexShader;
struct CorePixelShader;

inline constexpr uint32_t CONSTANT_RING_BYTES = 0x400000; // 4 MiB
inline constexpr uint32_t CONSTANT_RING_RESERVE = 3584;   // a draw's three register blocks, rounded
inline constexpr uint32_t USER_VERTEX_BYTES = 0x40000;    // 256 KiB
inline constexpr uint32_t EFFECT_VERTEX_CONSTANT_BYTES = 2464;
inline constexpr uint32_t EFFECT_TERRAIN_CONSTANT_BYTES = 3088;
inline constexpr uint32_t INSTANCE_DATA_BYTES = sizeof(InstanceConstants);

// The three register blocks that go through the ring, in upload order.
enum RingBlock : uint32_t { RING_FIXED_FUNCTION = 0, RING_VERTEX_REGISTERS = 1, RING_PIXEL_REGISTERS = 2 };

// Bound-state memory: what the context has bound now. Forgetting it sets values that never match.
struct BoundState {
    const void* inputLayout = nullptr;
    uint32_t topology = 0;
    const void* vertexShader = nullptr;
    const void* pixelShader = nullptr;
    const void* blend = nullptr;
    const void* depthStencil = nullptr;
    uint32_t stencilReference = 0;
    const void* rasterizer = nullptr;
    const void* views[8] = {};
    const void* samplers[8] = {};
    StateObjectKey samplerKeys[8] = {};
    bool samplerKeyValid[8] = {};
    bool constantsBound = false;
    bool ringBound[3] = {};
};

struct DrawState {
    // Per-frame resources (made at the first draw of a device).
    bool made = false;
    GpuRef<GpuBuffer> constants[4]; // per-view, fixed-function, vertex registers, pixel registers
    GpuRef<GpuBuffer> effectConstants[2];
    GpuRef<GpuBuffer> instanceData;
    GpuRef<GpuBuffer> ring;
    GpuRef<GpuTexture2D> white;
    GpuRef<GpuShaderResourceView> whiteView;
    GpuRef<GpuBuffer> userVertices;
    uint32_t userVertexFill = 0;

    // The constant ring: on while the device allows offsets and nothing failed.
    bool offsetPath = false;
    uint32_t ringFill = 0;
    uint32_t ringWraps = 0;
    uint32_t ringFirst[3] = {};
    uint32_t ringCount[3] = {};
    // Map-discards of constant data, for the benchmark's comparison of the two paths.
    uint64_t ringDiscards = 0;
    uint64_t plainDiscards = 0;

    // Streams and shaders as the engine set them (not retained: the engine holds them).
    CoreBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexStride = 0;
    // What stream 0 reads now (the set buffer or the user-vertex buffer), for the draw trace.
    GpuBuffer* streamBuffer = nullptr;
    uint32_t streamOffset = 0;
    uint32_t streamStride = 0;
    CoreBuffer* indexBuffer = nullptr;
    CoreVertexShader* userVertexShader = nullptr;
    CorePixelShader* userPixelShader = nullptr;

    // Target mode of the current draw and the binding to undo after it.
    uint32_t targetMode = TARGET_MODE_NORMAL;
    uint32_t boundTargetMode = TARGET_MODE_NORMAL;

    // The state objects chosen by the last dirty pass (owned by their caches).
    GpuBlendState* blend = nullptr;
    GpuDepthStencilState* depthStencil = nullptr;
    GpuRasterizerState* rasterizer = nullptr;
    GpuSamplerState* stageSamplers[8] = {};
    float lodBias = 0.0f;

    // The constant blocks as last built (also what the draw trace hashes).
    alignas(8) PerViewConstants perView = {};
    alignas(8) FixedFunctionConstants fixedFunction = {};

    BoundState bound;

    // Everything that will be bound next is bound again; the state objects are looked up again.
    void Forget_Bound_State();
    // The next draw binds its input layout and vertex shader again.
    void Forget_Shader_Bindings();
};
