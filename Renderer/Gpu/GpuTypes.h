/*
 * Declares the plain records through which callers describe buffers, textures, views, pipeline
 * states, draw regions and the adapter to the GPU interfaces; nothing here runs. A view record
 * pairs a ViewDimension tag with a union, so the tag and the union member written must agree. The
 * second half compares sizes, alignments and field positions with the platform's records at
 * compile time, which turns a field added, removed or moved on one side into a build error. A new
 * mirrored record needs its own checks before the two helper macros are undefined at the end.
 */
#pragma once
// Description records, enumerated values and result codes of the GPU interfaces.
//
// Every record has exactly the field order, widths and value meanings of the Direct3D 11 record of the
// same shape (checked below against the platform records), so the Direct3D 11 back end passes them
// through unchanged and the Vulkan back end translates them. Enumerated fields are 32-bit and carry
// Direct3D 11 / DXGI values; formats are DXGI_FORMAT numbers. Results are HRESULT codes: 0 success,
// negative failure (S_FALSE 1 means "query data not yet available").

#include <cstddef>
#include <cstdint>

#include "Platform/D3D11Shim/D3D11Records.h"

struct GPU_BUFFER_DESC {
    uint32_t ByteWidth;
    uint32_t Usage;
    uint32_t BindFlags;
    uint32_t CPUAccessFlags;
    uint32_t MiscFlags;
    uint32_t StructureByteStride;
};

struct GPU_SAMPLE_DESC {
    uint32_t Count;
    uint32_t Quality;
};

struct GPU_TEXTURE2D_DESC {
    uint32_t Width;
    uint32_t Height;
    // 0 asks Direct3D 11 for the whole mip chain down to 1x1: a 256x64 texture gets 9 levels,
    // since 256 halves eight times before it reaches 1.
    uint32_t MipLevels;
    uint32_t ArraySize;
    uint32_t Format;
    GPU_SAMPLE_DESC SampleDesc;
    uint32_t Usage;
    uint32_t BindFlags;
    uint32_t CPUAccessFlags;
    uint32_t MiscFlags;
};

struct GPU_SUBRESOURCE_DATA {
    const void* pSysMem;
    // Bytes from the start of one row to the next, which for tightly packed 4-byte texels 256 wide
    // is 1024. For block-compressed formats a row is a row of blocks.
    uint32_t SysMemPitch;
    uint32_t SysMemSlicePitch;
};

// View records: a format, a dimension and a union of per-dimension records (16 bytes for shader
// resource views, 12 for render-target and depth-stencil views). Only the 2D and buffer forms exist
// because the interfaces know no 1D or 3D textures.
struct GPU_BUFFER_SRV {
    // Counted in elements, not bytes: with 16-byte elements, FirstElement 4 starts the view at
    // byte 64.
    uint32_t FirstElement;
    uint32_t NumElements;
};
struct GPU_TEX2D_SRV {
    uint32_t MostDetailedMip;
    // 0xFFFFFFFF (-1) takes every level from MostDetailedMip to the end of the chain.
    uint32_t MipLevels;
};
struct GPU_TEX2D_ARRAY_SRV {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct GPU_TEX2DMS_SRV {
    // A multisampled texture has a single mip level, so there is nothing to select; the field only
    // gives the record a body.
    uint32_t UnusedField_NothingToDefine;
};
struct GPU_TEX2DMS_ARRAY_SRV {
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct GPU_TEXCUBE_SRV {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
};
struct GPU_TEXCUBE_ARRAY_SRV {
    uint32_t MostDetailedMip;
    uint32_t MipLevels;
    // Counts faces, not cubes: the second cube of an array starts at face 6, and NumCubes 2 covers
    // 12 slices.
    uint32_t First2DArrayFace;
    uint32_t NumCubes;
};

struct GPU_SHADER_RESOURCE_VIEW_DESC {
    uint32_t Format;
    uint32_t ViewDimension;
    // All members start at offset 8 and share the same bytes, so ViewDimension decides how they
    // are read: the first word is FirstElement in Buffer and MostDetailedMip in Texture2D. The
    // largest form has four 32-bit fields, which makes the whole record 24 bytes.
    union {
        GPU_BUFFER_SRV Buffer;
        GPU_TEX2D_SRV Texture2D;
        GPU_TEX2D_ARRAY_SRV Texture2DArray;
        GPU_TEX2DMS_SRV Texture2DMS;
        GPU_TEX2DMS_ARRAY_SRV Texture2DMSArray;
        GPU_TEXCUBE_SRV TextureCube;
        GPU_TEXCUBE_ARRAY_SRV TextureCubeArray;
    };
};

struct GPU_BUFFER_RTV {
    uint32_t FirstElement;
    uint32_t NumElements;
};
struct GPU_TEX2D_RTV {
    uint32_t MipSlice;
};
struct GPU_TEX2D_ARRAY_RTV {
    uint32_t MipSlice;
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct GPU_TEX2DMS_RTV {
    uint32_t UnusedField_NothingToDefine;
};
struct GPU_TEX2DMS_ARRAY_RTV {
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};

struct GPU_RENDER_TARGET_VIEW_DESC {
    uint32_t Format;
    uint32_t ViewDimension;
    // The largest form has three fields, so the union is 12 bytes and the record 20.
    union {
        GPU_BUFFER_RTV Buffer;
        GPU_TEX2D_RTV Texture2D;
        GPU_TEX2D_ARRAY_RTV Texture2DArray;
        GPU_TEX2DMS_RTV Texture2DMS;
        GPU_TEX2DMS_ARRAY_RTV Texture2DMSArray;
    };
};

struct GPU_TEX2D_DSV {
    uint32_t MipSlice;
};
struct GPU_TEX2D_ARRAY_DSV {
    uint32_t MipSlice;
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};
struct GPU_TEX2DMS_DSV {
    uint32_t UnusedField_NothingToDefine;
};
struct GPU_TEX2DMS_ARRAY_DSV {
    uint32_t FirstArraySlice;
    uint32_t ArraySize;
};

struct GPU_DEPTH_STENCIL_VIEW_DESC {
    uint32_t Format;
    uint32_t ViewDimension;
    // Sits between the tag and the union, so the union starts at offset 12 here and at 8 in the
    // other two view records; code cannot treat the three alike. The bits mark depth or stencil as
    // read-only.
    uint32_t Flags;
    union {
        GPU_TEX2D_DSV Texture2D;
        GPU_TEX2D_ARRAY_DSV Texture2DArray;
        GPU_TEX2DMS_DSV Texture2DMS;
        GPU_TEX2DMS_ARRAY_DSV Texture2DMSArray;
    };
};

struct GPU_INPUT_ELEMENT_DESC {
    // The text itself is not held in the record; the pointer must stay valid while the record is
    // in use.
    const char* SemanticName;
    uint32_t SemanticIndex;
    uint32_t Format;
    uint32_t InputSlot;
    uint32_t AlignedByteOffset;
    uint32_t InputSlotClass;
    // Must be 0 for per-vertex data; for per-instance data it is the number of instances drawn
    // before the element advances.
    uint32_t InstanceDataStepRate;
};

struct GPU_RENDER_TARGET_BLEND_DESC {
    // 32 bits wide like the platform's BOOL; a one-byte C++ bool would not match it.
    int32_t BlendEnable;
    uint32_t SrcBlend;
    uint32_t DestBlend;
    uint32_t BlendOp;
    uint32_t SrcBlendAlpha;
    uint32_t DestBlendAlpha;
    uint32_t BlendOpAlpha;
    // One byte after 28 bytes of fields, then 3 bytes of padding bring the record to 32. Padding
    // has no defined value unless the whole record is zeroed first, which matters to code that
    // hashes or compares records as raw bytes.
    uint8_t RenderTargetWriteMask;
};

struct GPU_BLEND_DESC {
    int32_t AlphaToCoverageEnable;
    int32_t IndependentBlendEnable;
    // With IndependentBlendEnable at 0, Direct3D 11 uses entry 0 for all targets and ignores the
    // other seven. 8 bytes of flags and 8 entries of 32 bytes make 264.
    GPU_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

struct GPU_DEPTH_STENCILOP_DESC {
    uint32_t StencilFailOp;
    uint32_t StencilDepthFailOp;
    uint32_t StencilPassOp;
    uint32_t StencilFunc;
};

struct GPU_DEPTH_STENCIL_DESC {
    int32_t DepthEnable;
    uint32_t DepthWriteMask;
    uint32_t DepthFunc;
    int32_t StencilEnable;
    // The two masks fill bytes 16 and 17; 2 bytes of padding follow, so FrontFace starts at 20 and
    // the record is 52 bytes long.
    uint8_t StencilReadMask;
    uint8_t StencilWriteMask;
    GPU_DEPTH_STENCILOP_DESC FrontFace;
    GPU_DEPTH_STENCILOP_DESC BackFace;
};

struct GPU_RASTERIZER_DESC {
    uint32_t FillMode;
    uint32_t CullMode;
    int32_t FrontCounterClockwise;
    int32_t DepthBias;
    float DepthBiasClamp;
    float SlopeScaledDepthBias;
    // Zero turns depth clipping off, whereas Direct3D 11's default state has it on, so a zeroed
    // record is not the default rasterizer state.
    int32_t DepthClipEnable;
    int32_t ScissorEnable;
    int32_t MultisampleEnable;
    int32_t AntialiasedLineEnable;
};

struct GPU_SAMPLER_DESC {
    uint32_t Filter;
    uint32_t AddressU;
    uint32_t AddressV;
    uint32_t AddressW;
    float MipLODBias;
    uint32_t MaxAnisotropy;
    uint32_t ComparisonFunc;
    float BorderColor[4];
    float MinLOD;
    float MaxLOD;
};

struct GPU_QUERY_DESC {
    uint32_t Query;
    uint32_t MiscFlags;
};

struct GPU_MAPPED_SUBRESOURCE {
    void* pData;
    // May exceed the bytes of one row of texels, so rows are addressed as pData + y * RowPitch and
    // not as one tight block.
    uint32_t RowPitch;
    uint32_t DepthPitch;
};

// Half-open: right, bottom and back are the first positions outside. left 4 with right 8 covers 4
// texels, and a 2D region has front 0 and back 1. For buffers left and right count bytes.
struct GPU_BOX {
    uint32_t left;
    uint32_t top;
    uint32_t front;
    uint32_t right;
    uint32_t bottom;
    uint32_t back;
};

struct GPU_VIEWPORT {
    float TopLeftX;
    float TopLeftY;
    float Width;
    float Height;
    float MinDepth;
    float MaxDepth;
};

// Half-open like the box, but signed: left 10 with right 30 spans 20 pixels.
struct GPU_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// An array of macros ends with a record whose Name is null.
struct GPU_SHADER_MACRO {
    // Null ends the array, so a loop over it must test Name before it reads Definition.
    const char* Name;
    const char* Definition;
};

// Adapter description of GpuOutput::Get_Adapter_Desc: zeroed before anything is written; the name is
// zero-terminated text.
struct GPU_ADAPTER_DESC {
    char Name[128];
    uint32_t VendorId;
    uint32_t DeviceId;
    uint32_t SubSysId;
    uint32_t Revision;
};
// 128 bytes of name and four 32-bit numbers. This record has no platform twin below, so its size
// is pinned to a literal.
static_assert(sizeof(GPU_ADAPTER_DESC) == 144);

// ---- layout checks against the platform records ----
#define GPU_SAME_FIELD(gpu, d3d, field)                                                                     \
    static_assert(offsetof(gpu, field) == offsetof(d3d, field) && sizeof(gpu::field) == sizeof(d3d::field), \
                  #gpu "::" #field " differs from the platform record")
// Complements the field checks: a field appended to one side leaves every earlier offset intact
// and shows only in the size. Both macros look at position and width, not at type, so int32_t and
// uint32_t count as equal.
#define GPU_SAME_SIZE(gpu, d3d) static_assert(sizeof(gpu) == sizeof(d3d) && alignof(gpu) == alignof(d3d), #gpu)

GPU_SAME_SIZE(GPU_BUFFER_DESC, D3D11_BUFFER_DESC);
GPU_SAME_FIELD(GPU_BUFFER_DESC, D3D11_BUFFER_DESC, ByteWidth);
GPU_SAME_FIELD(GPU_BUFFER_DESC, D3D11_BUFFER_DESC, Usage);
GPU_SAME_FIELD(GPU_BUFFER_DESC, D3D11_BUFFER_DESC, BindFlags);
GPU_SAME_FIELD(GPU_BUFFER_DESC, D3D11_BUFFER_DESC, CPUAccessFlags);
GPU_SAME_FIELD(GPU_BUFFER_DESC, D3D11_BUFFER_DESC, MiscFlags);
GPU_SAME_FIELD(GPU_BUFFER_DESC, D3D11_BUFFER_DESC, StructureByteStride);

GPU_SAME_SIZE(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, Width);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, Height);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, MipLevels);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, ArraySize);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, Format);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, SampleDesc);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, Usage);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, BindFlags);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, CPUAccessFlags);
GPU_SAME_FIELD(GPU_TEXTURE2D_DESC, D3D11_TEXTURE2D_DESC, MiscFlags);

GPU_SAME_SIZE(GPU_SUBRESOURCE_DATA, D3D11_SUBRESOURCE_DATA);
// The pointer's width follows the target: on a 64-bit build the pitches sit at 8 and 12, on a
// 32-bit one at 4 and 8. Both sides move together, so the checks hold for either.
GPU_SAME_FIELD(GPU_SUBRESOURCE_DATA, D3D11_SUBRESOURCE_DATA, pSysMem);
GPU_SAME_FIELD(GPU_SUBRESOURCE_DATA, D3D11_SUBRESOURCE_DATA, SysMemPitch);
GPU_SAME_FIELD(GPU_SUBRESOURCE_DATA, D3D11_SUBRESOURCE_DATA, SysMemSlicePitch);

GPU_SAME_SIZE(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC);
GPU_SAME_FIELD(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC, Format);
GPU_SAME_FIELD(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC, ViewDimension);
// Union members all sit at offset 8, so from here on it is the size of each form that is really
// compared: 8 bytes for Buffer, 16 for Texture2DArray.
GPU_SAME_FIELD(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC, Buffer);
GPU_SAME_FIELD(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC, Texture2D);
GPU_SAME_FIELD(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC, Texture2DArray);
GPU_SAME_FIELD(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC, Texture2DMSArray);
GPU_SAME_FIELD(GPU_SHADER_RESOURCE_VIEW_DESC, D3D11_SHADER_RESOURCE_VIEW_DESC, TextureCubeArray);

GPU_SAME_SIZE(GPU_RENDER_TARGET_VIEW_DESC, D3D11_RENDER_TARGET_VIEW_DESC);
GPU_SAME_FIELD(GPU_RENDER_TARGET_VIEW_DESC, D3D11_RENDER_TARGET_VIEW_DESC, Format);
GPU_SAME_FIELD(GPU_RENDER_TARGET_VIEW_DESC, D3D11_RENDER_TARGET_VIEW_DESC, ViewDimension);
GPU_SAME_FIELD(GPU_RENDER_TARGET_VIEW_DESC, D3D11_RENDER_TARGET_VIEW_DESC, Texture2D);
GPU_SAME_FIELD(GPU_RENDER_TARGET_VIEW_DESC, D3D11_RENDER_TARGET_VIEW_DESC, Texture2DArray);

GPU_SAME_SIZE(GPU_DEPTH_STENCIL_VIEW_DESC, D3D11_DEPTH_STENCIL_VIEW_DESC);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_VIEW_DESC, D3D11_DEPTH_STENCIL_VIEW_DESC, Format);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_VIEW_DESC, D3D11_DEPTH_STENCIL_VIEW_DESC, ViewDimension);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_VIEW_DESC, D3D11_DEPTH_STENCIL_VIEW_DESC, Flags);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_VIEW_DESC, D3D11_DEPTH_STENCIL_VIEW_DESC, Texture2DArray);

GPU_SAME_SIZE(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC);
GPU_SAME_FIELD(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC, SemanticName);
GPU_SAME_FIELD(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC, SemanticIndex);
GPU_SAME_FIELD(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC, Format);
GPU_SAME_FIELD(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC, InputSlot);
GPU_SAME_FIELD(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC, AlignedByteOffset);
GPU_SAME_FIELD(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC, InputSlotClass);
GPU_SAME_FIELD(GPU_INPUT_ELEMENT_DESC, D3D11_INPUT_ELEMENT_DESC, InstanceDataStepRate);

GPU_SAME_SIZE(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, BlendEnable);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, SrcBlend);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, DestBlend);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, BlendOp);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, SrcBlendAlpha);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, DestBlendAlpha);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, BlendOpAlpha);
GPU_SAME_FIELD(GPU_RENDER_TARGET_BLEND_DESC, D3D11_RENDER_TARGET_BLEND_DESC, RenderTargetWriteMask);
GPU_SAME_SIZE(GPU_BLEND_DESC, D3D11_BLEND_DESC);
GPU_SAME_FIELD(GPU_BLEND_DESC, D3D11_BLEND_DESC, AlphaToCoverageEnable);
GPU_SAME_FIELD(GPU_BLEND_DESC, D3D11_BLEND_DESC, IndependentBlendEnable);
// Covers the array as a whole, 256 bytes at offset 8; the layout of one entry is settled by the
// checks just above.
GPU_SAME_FIELD(GPU_BLEND_DESC, D3D11_BLEND_DESC, RenderTarget);

GPU_SAME_SIZE(GPU_DEPTH_STENCILOP_DESC, D3D11_DEPTH_STENCILOP_DESC);
GPU_SAME_SIZE(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, DepthEnable);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, DepthWriteMask);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, DepthFunc);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, StencilEnable);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, StencilReadMask);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, StencilWriteMask);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, FrontFace);
GPU_SAME_FIELD(GPU_DEPTH_STENCIL_DESC, D3D11_DEPTH_STENCIL_DESC, BackFace);

GPU_SAME_SIZE(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, FillMode);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, CullMode);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, FrontCounterClockwise);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, DepthBias);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, DepthBiasClamp);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, SlopeScaledDepthBias);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, DepthClipEnable);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, ScissorEnable);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, MultisampleEnable);
GPU_SAME_FIELD(GPU_RASTERIZER_DESC, D3D11_RASTERIZER_DESC, AntialiasedLineEnable);

GPU_SAME_SIZE(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, Filter);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, AddressU);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, AddressV);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, AddressW);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, MipLODBias);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, MaxAnisotropy);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, ComparisonFunc);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, BorderColor);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, MinLOD);
GPU_SAME_FIELD(GPU_SAMPLER_DESC, D3D11_SAMPLER_DESC, MaxLOD);

GPU_SAME_SIZE(GPU_QUERY_DESC, D3D11_QUERY_DESC);
GPU_SAME_FIELD(GPU_QUERY_DESC, D3D11_QUERY_DESC, Query);
GPU_SAME_FIELD(GPU_QUERY_DESC, D3D11_QUERY_DESC, MiscFlags);

GPU_SAME_SIZE(GPU_MAPPED_SUBRESOURCE, D3D11_MAPPED_SUBRESOURCE);
GPU_SAME_FIELD(GPU_MAPPED_SUBRESOURCE, D3D11_MAPPED_SUBRESOURCE, pData);
GPU_SAME_FIELD(GPU_MAPPED_SUBRESOURCE, D3D11_MAPPED_SUBRESOURCE, RowPitch);
GPU_SAME_FIELD(GPU_MAPPED_SUBRESOURCE, D3D11_MAPPED_SUBRESOURCE, DepthPitch);

GPU_SAME_SIZE(GPU_BOX, D3D11_BOX);
GPU_SAME_FIELD(GPU_BOX, D3D11_BOX, left);
GPU_SAME_FIELD(GPU_BOX, D3D11_BOX, top);
GPU_SAME_FIELD(GPU_BOX, D3D11_BOX, front);
GPU_SAME_FIELD(GPU_BOX, D3D11_BOX, right);
GPU_SAME_FIELD(GPU_BOX, D3D11_BOX, bottom);
GPU_SAME_FIELD(GPU_BOX, D3D11_BOX, back);

GPU_SAME_SIZE(GPU_VIEWPORT, D3D11_VIEWPORT);
GPU_SAME_FIELD(GPU_VIEWPORT, D3D11_VIEWPORT, TopLeftX);
GPU_SAME_FIELD(GPU_VIEWPORT, D3D11_VIEWPORT, TopLeftY);
GPU_SAME_FIELD(GPU_VIEWPORT, D3D11_VIEWPORT, Width);
GPU_SAME_FIELD(GPU_VIEWPORT, D3D11_VIEWPORT, Height);
GPU_SAME_FIELD(GPU_VIEWPORT, D3D11_VIEWPORT, MinDepth);
GPU_SAME_FIELD(GPU_VIEWPORT, D3D11_VIEWPORT, MaxDepth);

GPU_SAME_SIZE(GPU_RECT, D3D11_RECT);
// These hold only while the platform rectangle has 32-bit coordinates; a platform record built on
// an 8-byte long would fail here.
GPU_SAME_FIELD(GPU_RECT, D3D11_RECT, left);
GPU_SAME_FIELD(GPU_RECT, D3D11_RECT, top);
GPU_SAME_FIELD(GPU_RECT, D3D11_RECT, right);
GPU_SAME_FIELD(GPU_RECT, D3D11_RECT, bottom);

GPU_SAME_SIZE(GPU_SHADER_MACRO, D3D_SHADER_MACRO);
GPU_SAME_FIELD(GPU_SHADER_MACRO, D3D_SHADER_MACRO, Name);
GPU_SAME_FIELD(GPU_SHADER_MACRO, D3D_SHADER_MACRO, Definition);

#undef GPU_SAME_FIELD
#undef GPU_SAME_SIZE
