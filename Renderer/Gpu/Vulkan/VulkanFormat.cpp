/*
 * Turns DXGI format numbers into constant Vulkan format records and works out from such a record
 * how large a mip level is. A lookup first handles the depth-stencil formats whose answer depends
 * on the device, then searches a fixed table, and ends at an undefined record, so the caller gets
 * a non-null pointer in each case. The size functions take that record, not the DXGI number. The
 * family functions stand apart and work on DXGI numbers alone, through a table of ranges. There is
 * no mutable state, so calls may come in any order.
 */
#include "Renderer/Gpu/Vulkan/VulkanFormat.h"

#include <algorithm>

#include "Platform/D3D11Shim/DxgiFormat.h"
#include "Renderer/Gpu/Vulkan/VulkanApi.h"

namespace vkdev {
namespace {

constexpr uint32_t COLOR = VK_IMAGE_ASPECT_COLOR_BIT;
constexpr uint32_t DEPTH = VK_IMAGE_ASPECT_DEPTH_BIT;
constexpr uint32_t DEPTH_STENCIL = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
constexpr uint32_t I = VK_COMPONENT_SWIZZLE_IDENTITY;

// One lookup pair. Vulkan_Format_Info returns a pointer to info inside the table itself, so the
// table must keep static storage.
struct FormatRow {
    uint32_t dxgi;
    VulkanFormatInfo info;
};

// Searched from the top by exact number, so a format without a row of its own counts as undefined
// even when its typeless relative is listed. The packed 16-bit and 11-11-10 rows look reversed
// because DXGI names channels from the lowest bit and Vulkan's PACK names start at the highest;
// the bits are the same. R32_TYPELESS and R16_TYPELESS give depth formats, while R32_FLOAT and
// R16_UNORM give colour. A8 is stored as R8 and its swizzle moves red into alpha; B8G8R8X8 reads
// alpha as one.
constexpr FormatRow FORMAT_TABLE[] = {
    {DXGI_FORMAT_R32G32B32A32_FLOAT, {VK_FORMAT_R32G32B32A32_SFLOAT, {I, I, I, I}, COLOR, 16, 1}},
    {DXGI_FORMAT_R32G32B32_FLOAT, {VK_FORMAT_R32G32B32_SFLOAT, {I, I, I, I}, COLOR, 12, 1}},
    {DXGI_FORMAT_R16G16B16A16_FLOAT, {VK_FORMAT_R16G16B16A16_SFLOAT, {I, I, I, I}, COLOR, 8, 1}},
    {DXGI_FORMAT_R16G16B16A16_UNORM, {VK_FORMAT_R16G16B16A16_UNORM, {I, I, I, I}, COLOR, 8, 1}},
    {DXGI_FORMAT_R16G16B16A16_SINT, {VK_FORMAT_R16G16B16A16_SINT, {I, I, I, I}, COLOR, 8, 1}},
    {DXGI_FORMAT_R32G32_FLOAT, {VK_FORMAT_R32G32_SFLOAT, {I, I, I, I}, COLOR, 8, 1}},
    {DXGI_FORMAT_R32G8X24_TYPELESS, {VK_FORMAT_D32_SFLOAT_S8_UINT, {I, I, I, I}, DEPTH_STENCIL, 8, 1}},
    {DXGI_FORMAT_D32_FLOAT_S8X24_UINT, {VK_FORMAT_D32_SFLOAT_S8_UINT, {I, I, I, I}, DEPTH_STENCIL, 8, 1}},
    {DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS, {VK_FORMAT_D32_SFLOAT_S8_UINT, {I, I, I, I}, DEPTH_STENCIL, 8, 1}},
    {DXGI_FORMAT_R11G11B10_FLOAT, {VK_FORMAT_B10G11R11_UFLOAT_PACK32, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, {VK_FORMAT_R8G8B8A8_UNORM, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_R8G8B8A8_UNORM, {VK_FORMAT_R8G8B8A8_UNORM, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_R8G8B8A8_UINT, {VK_FORMAT_R8G8B8A8_UINT, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_R16G16_SINT, {VK_FORMAT_R16G16_SINT, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_R32_TYPELESS, {VK_FORMAT_D32_SFLOAT, {I, I, I, I}, DEPTH, 4, 1}},
    {DXGI_FORMAT_D32_FLOAT, {VK_FORMAT_D32_SFLOAT, {I, I, I, I}, DEPTH, 4, 1}},
    {DXGI_FORMAT_R32_FLOAT, {VK_FORMAT_R32_SFLOAT, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_R32_UINT, {VK_FORMAT_R32_UINT, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_R8G8_SNORM, {VK_FORMAT_R8G8_SNORM, {I, I, I, I}, COLOR, 2, 1}},
    {DXGI_FORMAT_R16_TYPELESS, {VK_FORMAT_D16_UNORM, {I, I, I, I}, DEPTH, 2, 1}},
    {DXGI_FORMAT_D16_UNORM, {VK_FORMAT_D16_UNORM, {I, I, I, I}, DEPTH, 2, 1}},
    {DXGI_FORMAT_R16_UNORM, {VK_FORMAT_R16_UNORM, {I, I, I, I}, COLOR, 2, 1}},
    {DXGI_FORMAT_R16_UINT, {VK_FORMAT_R16_UINT, {I, I, I, I}, COLOR, 2, 1}},
    {DXGI_FORMAT_R8_UNORM, {VK_FORMAT_R8_UNORM, {I, I, I, I}, COLOR, 1, 1}},
    {DXGI_FORMAT_A8_UNORM,
     {VK_FORMAT_R8_UNORM,
      {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_R},
      COLOR,
      1,
      1}},
    {DXGI_FORMAT_BC1_TYPELESS, {VK_FORMAT_BC1_RGBA_UNORM_BLOCK, {I, I, I, I}, COLOR, 8, 4}},
    {DXGI_FORMAT_BC1_UNORM, {VK_FORMAT_BC1_RGBA_UNORM_BLOCK, {I, I, I, I}, COLOR, 8, 4}},
    {DXGI_FORMAT_BC2_TYPELESS, {VK_FORMAT_BC2_UNORM_BLOCK, {I, I, I, I}, COLOR, 16, 4}},
    {DXGI_FORMAT_BC2_UNORM, {VK_FORMAT_BC2_UNORM_BLOCK, {I, I, I, I}, COLOR, 16, 4}},
    {DXGI_FORMAT_BC3_TYPELESS, {VK_FORMAT_BC3_UNORM_BLOCK, {I, I, I, I}, COLOR, 16, 4}},
    {DXGI_FORMAT_BC3_UNORM, {VK_FORMAT_BC3_UNORM_BLOCK, {I, I, I, I}, COLOR, 16, 4}},
    {DXGI_FORMAT_B5G6R5_UNORM, {VK_FORMAT_R5G6B5_UNORM_PACK16, {I, I, I, I}, COLOR, 2, 1}},
    {DXGI_FORMAT_B5G5R5A1_UNORM, {VK_FORMAT_A1R5G5B5_UNORM_PACK16, {I, I, I, I}, COLOR, 2, 1}},
    {DXGI_FORMAT_B8G8R8A8_UNORM, {VK_FORMAT_B8G8R8A8_UNORM, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_B8G8R8X8_UNORM, {VK_FORMAT_B8G8R8A8_UNORM, {I, I, I, VK_COMPONENT_SWIZZLE_ONE}, COLOR, 4, 1}},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, {VK_FORMAT_B8G8R8A8_UNORM, {I, I, I, I}, COLOR, 4, 1}},
    {DXGI_FORMAT_BC7_TYPELESS, {VK_FORMAT_BC7_UNORM_BLOCK, {I, I, I, I}, COLOR, 16, 4}},
    {DXGI_FORMAT_BC7_UNORM, {VK_FORMAT_BC7_UNORM_BLOCK, {I, I, I, I}, COLOR, 16, 4}},
    {DXGI_FORMAT_B4G4R4A4_UNORM, {VK_FORMAT_A4R4G4B4_UNORM_PACK16, {I, I, I, I}, COLOR, 2, 1}},
};

// With 0 bytes per block both size functions give 0 bytes, while the block size of 1 keeps their
// divisions valid.
constexpr VulkanFormatInfo UNDEFINED_FORMAT = {VK_FORMAT_UNDEFINED, {I, I, I, I}, COLOR, 0, 1};

// The R24G8 family on a device that renders to D24S8, and on one that only has D32S8.
constexpr VulkanFormatInfo DEPTH_D24S8 = {VK_FORMAT_D24_UNORM_S8_UINT, {I, I, I, I}, DEPTH_STENCIL, 4, 1};
constexpr VulkanFormatInfo DEPTH_D32S8 = {VK_FORMAT_D32_SFLOAT_S8_UINT, {I, I, I, I}, DEPTH_STENCIL, 8, 1};

} // namespace

const VulkanFormatInfo* Vulkan_Format_Info(uint32_t dxgiFormat, uint32_t depthFormat)
{
    // These three have no row in FORMAT_TABLE because their Vulkan format and texel size vary with
    // the device. They must share one answer, so that a typeless texture and its depth and shader
    // views agree.
    if (dxgiFormat == DXGI_FORMAT_R24G8_TYPELESS || dxgiFormat == DXGI_FORMAT_D24_UNORM_S8_UINT ||
        dxgiFormat == DXGI_FORMAT_R24_UNORM_X8_TYPELESS) {
        return depthFormat == VK_FORMAT_D32_SFLOAT_S8_UINT ? &DEPTH_D32S8 : &DEPTH_D24S8;
    }
    for (const FormatRow& row : FORMAT_TABLE) {
        if (row.dxgi == dxgiFormat)
            return &row.info;
    }
    return &UNDEFINED_FORMAT;
}

uint64_t Vulkan_Format_Bytes(const VulkanFormatInfo* info, uint32_t width, uint32_t height)
{
    // A block size of 0 is taken as 1, so a record filled in by hand cannot cause a division by
    // zero.
    const uint64_t block = info->blockSize != 0 ? info->blockSize : 1;
    // Widening before the addition keeps the rounding up from wrapping at large widths. A BC1
    // level of 10 × 10 has (10 + 3) / 4 = 3 columns and 3 rows, which makes 3 × 8 × 3 = 72 bytes;
    // a 1 × 1 level still takes one whole block of 8.
    const uint64_t columns = std::max<uint64_t>(1, (uint64_t(width) + block - 1) / block);
    const uint64_t rows = std::max<uint64_t>(1, (uint64_t(height) + block - 1) / block);
    return columns * info->bytesPerBlock * rows;
}

namespace {

// First (typeless) and last member of each format family, in DXGI numbering.
constexpr uint32_t FORMAT_FAMILIES[][2] = {
    {1, 4},   {5, 8},   {9, 14},  {15, 18}, {19, 22}, {23, 25}, {27, 32}, {33, 38}, {39, 43}, {44, 47}, {48, 52},
    {53, 59}, {60, 64}, {70, 72}, {73, 75}, {76, 78}, {79, 81}, {82, 84}, {90, 91}, {92, 93}, {94, 96}, {97, 99}};

} // namespace

bool Dxgi_Is_Typeless(uint32_t dxgiFormat)
{
    for (const auto& family : FORMAT_FAMILIES) {
        if (dxgiFormat == family[0])
            return true;
    }
    return false;
}

uint32_t Dxgi_Format_Family(uint32_t dxgiFormat)
{
    // The two B8G8R8 UNORM formats are numbered apart from their typeless members, so the ranges
    // below would miss them and they need cases of their own.
    if (dxgiFormat == DXGI_FORMAT_B8G8R8A8_UNORM)
        return DXGI_FORMAT_B8G8R8A8_TYPELESS;
    if (dxgiFormat == DXGI_FORMAT_B8G8R8X8_UNORM)
        return DXGI_FORMAT_B8G8R8X8_TYPELESS;
    // The ranges do not overlap, so their order does not matter. R8G8B8A8_UNORM_SRGB is 29, falls
    // in 27 to 32 and gives 27.
    for (const auto& family : FORMAT_FAMILIES) {
        if (dxgiFormat >= family[0] && dxgiFormat <= family[1])
            return family[0];
    }
    return dxgiFormat;
}

void Vulkan_Format_Pitch(const VulkanFormatInfo* info, uint32_t width, uint32_t height, uint32_t* rowPitch,
                         uint32_t* rowCount)
{
    const uint32_t block = info->blockSize != 0 ? info->blockSize : 1;
    // Quotient plus remainder test rounds up without an addition that could wrap in 32 bits: a
    // width of 10 in blocks of 4 gives 2 + 1 = 3.
    uint32_t columns = width / block + (width % block != 0 ? 1 : 0);
    uint32_t rows = height / block + (height % block != 0 ? 1 : 0);
    if (columns == 0)
        columns = 1;
    if (rows == 0)
        rows = 1;
    if (rowPitch)
        *rowPitch = columns * info->bytesPerBlock;
    if (rowCount)
        *rowCount = rows;
}

} // namespace vkdev
