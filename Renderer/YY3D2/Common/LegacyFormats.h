#pragma once
// Translation between the device formats (fixed-function numbering and four-character codes), the
// engine formats 0..25 and the GPU (DXGI) formats, and the expansion of formats the GPU does not hold
// into B8G8R8A8.

#include <cstdint>

// DXGI formats the render core names.
enum GpuFormat : uint32_t {
    GPU_FORMAT_UNKNOWN = 0,
    GPU_FORMAT_R16G16B16A16_FLOAT = 10,
    GPU_FORMAT_R16G16B16A16_UNORM = 11,
    GPU_FORMAT_R32G8X24_TYPELESS = 19,
    GPU_FORMAT_D32_FLOAT_S8X24_UINT = 20,
    GPU_FORMAT_R32_FLOAT_X8X24_TYPELESS = 21,
    GPU_FORMAT_R11G11B10_FLOAT = 26,
    GPU_FORMAT_R8G8B8A8_UNORM = 28,
    GPU_FORMAT_D32_FLOAT = 40,
    GPU_FORMAT_R24G8_TYPELESS = 44,
    GPU_FORMAT_D24_UNORM_S8_UINT = 45,
    GPU_FORMAT_R24_UNORM_X8_TYPELESS = 46,
    GPU_FORMAT_R8G8_SNORM = 51,
    GPU_FORMAT_D16_UNORM = 55,
    GPU_FORMAT_R16_UNORM = 56,
    GPU_FORMAT_R8_UNORM = 61,
    GPU_FORMAT_A8_UNORM = 65,
    GPU_FORMAT_BC1_UNORM = 71,
    GPU_FORMAT_BC2_UNORM = 74,
    GPU_FORMAT_BC3_UNORM = 77,
    GPU_FORMAT_B5G6R5_UNORM = 85,
    GPU_FORMAT_B5G5R5A1_UNORM = 86,
    GPU_FORMAT_B8G8R8A8_UNORM = 87,
    GPU_FORMAT_B8G8R8X8_UNORM = 88,
    GPU_FORMAT_BC7_UNORM = 98,
};

// Any device format without a counterpart (A8R8G8B8 among them) gives B8G8R8A8.
uint32_t Dxgi_From_Legacy_Format(uint32_t code);
// 0 for a GPU format without a device format.
uint32_t Legacy_From_Dxgi_Format(uint32_t format);
// 0 for an engine format the GPU cannot hold.
uint32_t Dxgi_From_Engine_Format(uint32_t engineFormat);
// True for R8G8B8, X1R5G5B5, A4R4G4B4, L8 and A8L8: stored as B8G8R8A8 and expanded on upload.
bool Needs_Pixel_Expansion(uint32_t engineFormat);
// Writes width × rows pixels as B, G, R, A bytes; false (nothing written) for a format that is not
// expanded.
bool Expand_Legacy_Pixels(uint32_t engineFormat, const void* source, uint32_t sourcePitch, void* destination,
                          uint32_t destinationPitch, uint32_t width, uint32_t rows);
