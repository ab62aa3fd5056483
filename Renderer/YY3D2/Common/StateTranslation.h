#pragma once
// Pure translations of the cached fixed-function state (the device's numbering of render states,
// sampler states, blend factors, compare functions, stencil operations and primitive types) into the
// GPU records of GpuTypes.h. No function fails: values without a rule take the stated default.

#include <cstdint>

#include "Renderer/Gpu/GpuTypes.h"

inline constexpr uint32_t RENDER_STATE_COUNT = 256;
inline constexpr uint32_t SAMPLER_STATE_COUNT = 16;

// Render states read by the translations (device numbering).
enum YY3DRenderState : uint32_t {
    YY3D_RS_ZENABLE = 7,
    YY3D_RS_FILLMODE = 8,
    YY3D_RS_ZWRITEENABLE = 14,
    YY3D_RS_SRCBLEND = 19,
    YY3D_RS_DESTBLEND = 20,
    YY3D_RS_CULLMODE = 22,
    YY3D_RS_ZFUNC = 23,
    YY3D_RS_ALPHABLENDENABLE = 27,
    YY3D_RS_STENCILENABLE = 52,
    YY3D_RS_STENCILFAIL = 53,
    YY3D_RS_STENCILZFAIL = 54,
    YY3D_RS_STENCILPASS = 55,
    YY3D_RS_STENCILFUNC = 56,
    YY3D_RS_STENCILMASK = 58,
    YY3D_RS_STENCILWRITEMASK = 59,
    YY3D_RS_MULTISAMPLEANTIALIAS = 161,
    YY3D_RS_COLORWRITEENABLE = 168,
    YY3D_RS_BLENDOP = 171,
    YY3D_RS_SLOPESCALEDEPTHBIAS = 175,
    YY3D_RS_DEPTHBIAS = 195,
};

// Sampler states of one stage.
enum YY3DSamplerState : uint32_t {
    YY3D_SAMP_ADDRESSU = 1,
    YY3D_SAMP_ADDRESSV = 2,
    YY3D_SAMP_ADDRESSW = 3,
    YY3D_SAMP_BORDERCOLOR = 4,
    YY3D_SAMP_MAGFILTER = 5,
    YY3D_SAMP_MINFILTER = 6,
    YY3D_SAMP_MIPFILTER = 7,
    YY3D_SAMP_MIPMAPLODBIAS = 8,
    YY3D_SAMP_MAXMIPLEVEL = 9,
    YY3D_SAMP_MAXANISOTROPY = 10,
};

void Make_Blend_Desc(const uint32_t renderStates[RENDER_STATE_COUNT], GPU_BLEND_DESC* desc);
void Make_Depth_Stencil_Desc(const uint32_t renderStates[RENDER_STATE_COUNT], GPU_DEPTH_STENCIL_DESC* desc);
void Make_Rasterizer_Desc(const uint32_t renderStates[RENDER_STATE_COUNT], bool multisampleAllowed,
                          GPU_RASTERIZER_DESC* desc);
void Make_Sampler_Desc(const uint32_t samplerStates[SAMPLER_STATE_COUNT], GPU_SAMPLER_DESC* desc);

// 0xAARRGGBB → red, green, blue, alpha, each byte / 255.
void Unpack_Colour(uint32_t argb, float out[4]);
// Vertex element type → DXGI format; 0 for a type without one.
uint32_t Vertex_Element_Format(uint32_t elementType);
// Vertex element usage → semantic name; null for a usage without one.
const char* Semantic_Name(uint32_t usage);
// Primitive type 1..5 → the same topology number; 0 (undefined) for everything else, fans included.
uint32_t Primitive_Topology(uint32_t primitiveType);
// Vertices (or indices) a draw of count primitives of the type reads; 0 for other types.
uint32_t Primitive_Vertex_Count(uint32_t primitiveType, uint32_t count);
