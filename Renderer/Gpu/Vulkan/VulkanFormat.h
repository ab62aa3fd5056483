#pragma once
// DXGI format numbers → Vulkan formats, with the swizzle that makes a texture sample like its
// Direct3D counterpart, the image aspects and the block sizes. Every format not in the table maps to a
// record with VK_FORMAT_UNDEFINED and 0 bytes, which makes every creation with it fail.

#include <cstdint>

namespace vkdev {

// Eight unsigned 32-bit fields, in this order.
struct VulkanFormatInfo {
    uint32_t format;        // VkFormat
    uint32_t swizzle[4];    // VkComponentSwizzle for r, g, b, a (0 identity, 1 zero, 2 one, 3 R)
    uint32_t aspect;        // VkImageAspectFlags (1 colour, 2 depth, 6 depth + stencil)
    uint32_t bytesPerBlock; // bytes of one texel, or of one 4 × 4 block when compressed
    uint32_t blockSize;     // 1, or 4 for block-compressed formats
};

// The record for a DXGI format. The R24G8 family (44-46) maps onto the device's depth format
// (VkFormat): D32_SFLOAT_S8_UINT with 8 bytes per texel, else D24_UNORM_S8_UINT with 4, which is also
// the answer before any device exists. Records are constant and live as long as the process.
const VulkanFormatInfo* Vulkan_Format_Info(uint32_t dxgiFormat, uint32_t depthFormat = 129 /* D24_UNORM_S8_UINT */);

// Row pitch (max(1, ceil(width / block)) × bytes per block) and row count (max(1, ceil(height / block)))
// of one mip level. Either output may be null.
void Vulkan_Format_Pitch(const VulkanFormatInfo* info, uint32_t width, uint32_t height, uint32_t* rowPitch,
                         uint32_t* rowCount);

// Bytes of one mip level of width × height (row pitch × rows above), computed in 64 bits.
uint64_t Vulkan_Format_Bytes(const VulkanFormatInfo* info, uint32_t width, uint32_t height);

// The DXGI format family a format belongs to, named by its typeless member (R8G8B8A8_UNORM_SRGB →
// R8G8B8A8_TYPELESS, B8G8R8A8_UNORM → B8G8R8A8_TYPELESS); a format outside every family is its own.
uint32_t Dxgi_Format_Family(uint32_t dxgiFormat);
// Whether the format is the typeless member of a family.
bool Dxgi_Is_Typeless(uint32_t dxgiFormat);

} // namespace vkdev
