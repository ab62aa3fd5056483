// Map, unmap, update and the copies of the context: dispatch by resource kind, and the texture copies.
#include <algorithm>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"
#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

namespace vkdev {
namespace {

// Buffer-image copies name one aspect: the depth of a combined depth-stencil format.
VkImageAspectFlags Copy_Aspect(const VulkanFormatInfo& format)
{
    // A buffer-image copy region may carry only one aspect bit, so a format with depth and stencil
    // gives depth alone and its stencil is not copied on the buffer paths. A format without depth
    // passes its own aspect through.
    return (format.aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0 ? VkImageAspectFlags(VK_IMAGE_ASPECT_DEPTH_BIT)
                                                            : VkImageAspectFlags(format.aspect);
}

// Whether a region from offset to end of a mip of size texels lies on the block grid of a compressed
// format: starts on it and ends on it or at the mip's edge (Direct3D 11 refuses anything else).
bool On_Block_Grid(uint64_t offset, uint64_t end, uint32_t size, uint32_t block)
{
    // With 4-texel blocks and a mip 10 texels wide, 4 to 10 passes because 10 is the mip's edge, 4
    // to 8 passes on the grid, and 4 to 9 is refused.
    return offset % block == 0 && (end % block == 0 || end == size);
}

} // namespace

Buffer* Gpu::As_Buffer(GpuResource* resource) const
{
    // Null is an ordinary input that gives null, so callers can pass optional resources straight
    // in. Accept has to agree before the native pointer is read.
    if (resource == nullptr || !Accept(resource))
        return nullptr;
    // Get_Native hands out a void pointer made from a ResourceBase pointer, so it must be cast
    // back to exactly that type first. With several base classes, a direct cast from void to the
    // concrete class could give a wrong address. The kind then decides whether the downcast is
    // valid.
    auto* base = static_cast<ResourceBase*>(resource->Get_Native());
    return base != nullptr && base->kind == RESOURCE_BUFFER ? static_cast<Buffer*>(base) : nullptr;
}

Texture* Gpu::As_Texture(GpuResource* resource) const
{
    if (resource == nullptr || !Accept(resource))
        return nullptr;
    // Same two-step cast as in As_Buffer. A buffer yields null here, so at most one of the two
    // lookups succeeds for a given resource.
    auto* base = static_cast<ResourceBase*>(resource->Get_Native());
    return base != nullptr && base->kind == RESOURCE_TEXTURE ? static_cast<Texture*>(base) : nullptr;
}

HRESULT Gpu::Map(GpuResource* resource, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                 GPU_MAPPED_SUBRESOURCE* out)
{
    if (out == nullptr || resource == nullptr)
        return E_INVALIDARG;
    *out = {};
    // The output is already zeroed here, so a resource of neither kind returns its error with an
    // empty mapping rather than leftover caller data.
    if (Buffer* buffer = As_Buffer(resource))
        return Map_Buffer(*buffer, mapType, mapFlags, out);
    if (Texture* texture = As_Texture(resource))
        return Map_Texture(*texture, subresource, mapType, mapFlags, out);
    return E_INVALIDARG;
}

void Gpu::Unmap(GpuResource* resource, uint32_t subresource)
{
    // Buffers stay mapped and coherent.
    if (Texture* texture = As_Texture(resource))
        Unmap_Texture(*texture, subresource);
}

void Gpu::UpdateSubresource(GpuResource* resource, uint32_t subresource, const GPU_BOX* box, const void* data,
                            uint32_t rowPitch, uint32_t)
{
    if (data == nullptr)
        return;
    // The row pitch is passed on for textures only. The unnamed last parameter is unused, since a
    // subresource of a 2D texture is a single slice.
    if (Buffer* buffer = As_Buffer(resource)) {
        Update_Buffer(*buffer, box, data);
    } else if (Texture* texture = As_Texture(resource)) {
        Update_Texture(*texture, subresource, box, data, rowPitch);
    }
}

void Gpu::CopyResource(GpuResource* destination, GpuResource* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    Buffer* destinationBuffer = As_Buffer(destination);
    Buffer* sourceBuffer = As_Buffer(source);
    // Both sides must be buffers. A buffer paired with a texture falls through to the texture
    // lookups, where one side is null and the call does nothing.
    if (destinationBuffer != nullptr && sourceBuffer != nullptr) {
        Copy_Buffer_Region(*destinationBuffer, 0, *sourceBuffer, nullptr);
        return;
    }
    Texture* to = As_Texture(destination);
    Texture* from = As_Texture(source);
    if (to == nullptr || from == nullptr)
        return;
    const GPU_TEXTURE2D_DESC& a = to->Desc();
    const GPU_TEXTURE2D_DESC& b = from->Desc();
    // Equal mip and slice counts make index i name the same mip and slice on both sides, which the
    // loop below relies on. Formats and sample counts are not compared here; Copy_Texture_Region
    // checks them for each subresource.
    if (a.Width != b.Width || a.Height != b.Height || a.MipLevels != b.MipLevels || a.ArraySize != b.ArraySize)
        return;
    for (uint32_t i = 0; i < to->Subresource_Count(); ++i)
        Copy_Texture_Region(*to, i, 0, 0, *from, i, nullptr);
}

void Gpu::CopySubresourceRegion(GpuResource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                                uint32_t, GpuResource* source, uint32_t sourceSubresource, const GPU_BOX* box)
{
    Buffer* destinationBuffer = As_Buffer(destination);
    Buffer* sourceBuffer = As_Buffer(source);
    // For buffers x is the destination offset, and y and the subresource indices play no part. The
    // lookups accept null, so a null argument ends as a call that does nothing.
    if (destinationBuffer != nullptr && sourceBuffer != nullptr) {
        Copy_Buffer_Region(*destinationBuffer, x, *sourceBuffer, box);
        return;
    }
    Texture* to = As_Texture(destination);
    Texture* from = As_Texture(source);
    if (to != nullptr && from != nullptr) {
        Copy_Texture_Region(*to, destinationSubresource, x, y, *from, sourceSubresource, box);
    }
}

void Gpu::ResolveSubresource(GpuResource* destination, uint32_t destinationSubresource, GpuResource* source,
                             uint32_t sourceSubresource, uint32_t)
{
    Texture* to = As_Texture(destination);
    Texture* from = As_Texture(source);
    // Staging textures have no image, and a resolve works only from image to image.
    if (to == nullptr || from == nullptr || to->Is_Staging() || from->Is_Staging())
        return;
    // A resolve writes single samples (Direct3D 11 refuses a multisampled destination).
    if (to->Samples() != VK_SAMPLE_COUNT_1_BIT)
        return;
    // With one sample there is nothing to average, and Vulkan's resolve command demands a
    // multisampled source, so this becomes a plain copy of the whole subresource to the
    // destination's corner. The size and format checks of that copy still apply.
    if (from->Samples() == VK_SAMPLE_COUNT_1_BIT) {
        Copy_Texture_Region(*to, destinationSubresource, 0, 0, *from, sourceSubresource, nullptr);
        return;
    }
    Resolve_Texture(*to, destinationSubresource, *from, sourceSubresource);
}

void Gpu::Copy_Texture_Region(Texture& destination, uint32_t d, uint32_t x, uint32_t y, Texture& source, uint32_t s,
                              const GPU_BOX* box)
{
    // This also protects the modulo below: a description with zero mip levels has zero
    // subresources and leaves here before any division.
    if (d >= destination.Subresource_Count() || s >= source.Subresource_Count())
        return;
    // Subresources are numbered mips first, then slices. With 5 mip levels, subresource 7 is mip 7
    // % 5 = 2 of slice 7 / 5 = 1.
    const uint32_t sourceMip = s % source.Desc().MipLevels;
    const uint32_t destinationMip = d % destination.Desc().MipLevels;
    uint32_t left = 0, top = 0;
    uint32_t right = source.Mip_Width(sourceMip), bottom = source.Mip_Height(sourceMip);
    if (box != nullptr) {
        left = box->left;
        top = box->top;
        right = box->right;
        bottom = box->bottom;
    }
    // An empty or inverted box copies nothing. Passing this test also means the unsigned
    // subtractions below cannot wrap.
    if (left >= right || top >= bottom)
        return;
    if (right > source.Mip_Width(sourceMip) || bottom > source.Mip_Height(sourceMip))
        return;
    // The sizes are 64-bit so that x + width and y + height cannot wrap. With x = 0xFFFFFFFF and a
    // width of 2, the sum is 0x100000001 and fails the bounds test instead of becoming 1.
    const uint64_t width = right - left;
    const uint64_t height = bottom - top;
    if (x + width > destination.Mip_Width(destinationMip) || y + height > destination.Mip_Height(destinationMip))
        return;
    // Vulkan image copies need equal sample counts. Going from many samples to one is the work of
    // Resolve_Texture.
    if (destination.Samples() != source.Samples())
        return;
    const VulkanFormatInfo& from = source.Format();
    const VulkanFormatInfo& to = destination.Format();
    // Formats may differ as long as their blocks have the same bytes and dimensions, for example
    // two 4-byte colour formats. From here on, the source's block size and block bytes hold for
    // both sides.
    if (from.bytesPerBlock != to.bytesPerBlock || from.blockSize != to.blockSize)
        return;
    // Within one subresource the two regions must not overlap (undefined in both APIs).
    if (&source == &destination && s == d && x < right && left < x + width && y < bottom && top < y + height)
        return;
    const uint32_t blockSize = from.blockSize;
    // The test covers both axes of both regions, because the far edge may be a mip edge on one
    // side and lie inside the mip on the other. It also makes the divisions by the block size
    // below exact for the starting offsets.
    if (blockSize > 1 && !(On_Block_Grid(left, right, source.Mip_Width(sourceMip), blockSize) &&
                           On_Block_Grid(top, bottom, source.Mip_Height(sourceMip), blockSize) &&
                           On_Block_Grid(x, x + width, destination.Mip_Width(destinationMip), blockSize) &&
                           On_Block_Grid(y, y + height, destination.Mip_Height(destinationMip), blockSize))) {
        return;
    }
    // Depth and colour images cannot be copied into each other directly: such a copy (a depth texture
    // of the R32 or R16 family into its colour sibling, or back) goes through a buffer.
    const bool depthToColour =
        !source.Is_Staging() && !destination.Is_Staging() &&
        ((from.aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0) != ((to.aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0);
    if (depthToColour && Dxgi_Format_Family(source.Desc().Format) != Dxgi_Format_Family(destination.Desc().Format))
        return;
    // The argument checks all come before this point, so a refused copy records no commands and
    // leaves the use serials and layouts as they were.
    if (!Recording())
        return;

    Begin_Main_Transfer();
    // Both textures are stamped with the current serial, marking them as used by the commands
    // recorded below.
    source.lastUseSerial = destination.lastUseSerial = Current_Serial();
    VkCommandBuffer commands = Main_Commands();
    const uint32_t block = from.blockSize;
    const uint32_t blockBytes = from.bytesPerBlock;

    if (source.Is_Staging() && destination.Is_Staging()) {
        const SubresourceLayout& a = source.Staging_Layout(s);
        const SubresourceLayout& b = destination.Staging_Layout(d);
        // Rows are counted in blocks, rounded up for a partial block at the mip's edge. A height
        // of 10 with 4-texel blocks gives (10 + 3) / 4 = 3 rows; a width of 10 with 8-byte blocks
        // gives 3 * 8 = 24 bytes per row.
        const uint32_t blockRows = static_cast<uint32_t>((height + block - 1) / block);
        const uint64_t rowBytes = (width + block - 1) / block * blockBytes;
        std::vector<VkBufferCopy> regions;
        for (uint32_t row = 0; row < blockRows; ++row) {
            // Each block row is its own region, since the two pitches may differ and a box may be
            // narrower than a row. With 4-texel blocks of 8 bytes, top 8, left 4, row 1 and pitch
            // 256, the source starts at (2 + 1) * 256 + 1 * 8 = 776 bytes past the subresource's
            // offset.
            regions.push_back({a.offset + static_cast<uint64_t>(top / block + row) * a.rowPitch +
                                   static_cast<uint64_t>(left / block) * blockBytes,
                               b.offset + static_cast<uint64_t>(y / block + row) * b.rowPitch +
                                   static_cast<uint64_t>(x / block) * blockBytes,
                               rowBytes});
        }
        // The height is above zero, so there is at least one region, as Vulkan requires. No layout
        // changes are needed because both sides are plain buffers.
        vkCmdCopyBuffer(commands, source.Staging().buffer, destination.Staging().buffer,
                        static_cast<uint32_t>(regions.size()), regions.data());
        return;
    }
    const VkExtent3D extent = {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1};
    if (depthToColour) {
        BufferMemory between;
        // The buffer holds just the copied region without row padding: 64 by 32 texels of 4 bytes
        // take 8192 bytes. It is created before any layout change is recorded, so a failure leaves
        // both images in the layouts they had.
        if (!Create_Buffer_Memory(width * height * blockBytes,
                                  VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT, false, false,
                                  &between)) {
            return;
        }
        // Freed once this frame has run.
        Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(between.buffer), between.allocation);
        // The zeroed buffer offset, row length and image height mean data packed tightly from the
        // start of the buffer, which matches the size allocated above.
        VkBufferImageCopy region = {};
        region.imageSubresource = {Copy_Aspect(from), sourceMip, s / source.Desc().MipLevels, 1};
        region.imageOffset = {static_cast<int32_t>(left), static_cast<int32_t>(top), 0};
        region.imageExtent = extent;
        Transition_Texture(source, commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        vkCmdCopyImageToBuffer(commands, source.Image(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, between.buffer, 1,
                               &region);
        // The second copy reads what the first one writes to the buffer. The texture transitions
        // concern the images, so this dependency needs its own barrier.
        Full_Barrier(commands);
        // Only the image side of the region is replaced. The extent and the packed buffer layout
        // stay, so the second copy reads the bytes exactly as the first wrote them.
        region.imageSubresource = {Copy_Aspect(to), destinationMip, d / destination.Desc().MipLevels, 1};
        region.imageOffset = {static_cast<int32_t>(x), static_cast<int32_t>(y), 0};
        Transition_Texture(destination, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        vkCmdCopyBufferToImage(commands, between.buffer, destination.Image(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                               &region);
        Transition_Texture(source, commands, source.Resting_Layout());
        Transition_Texture(destination, commands, destination.Resting_Layout());
        return;
    }
    if (!source.Is_Staging() && !destination.Is_Staging()) {
        // Two subresources of one image: the image's one tracked layout must suit both sides.
        const bool sameImage = &source == &destination;
        // GENERAL is valid as both source and destination of a copy. With separate transfer
        // layouts, the second transition would move the whole image out of the layout the copy
        // names for its source.
        const VkImageLayout sourceLayout = sameImage ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
        const VkImageLayout destinationLayout =
            sameImage ? VK_IMAGE_LAYOUT_GENERAL : VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
        Transition_Texture(source, commands, sourceLayout);
        Transition_Texture(destination, commands, destinationLayout);
        VkImageCopy region = {};
        // Image copies take the format's full aspect, so stencil travels with depth here, unlike
        // on the buffer paths. Pairs of a depth and a colour format have already returned above.
        region.srcSubresource = {from.aspect, sourceMip, s / source.Desc().MipLevels, 1};
        region.srcOffset = {static_cast<int32_t>(left), static_cast<int32_t>(top), 0};
        region.dstSubresource = {to.aspect, destinationMip, d / destination.Desc().MipLevels, 1};
        region.dstOffset = {static_cast<int32_t>(x), static_cast<int32_t>(y), 0};
        region.extent = extent;
        vkCmdCopyImage(commands, source.Image(), sourceLayout, destination.Image(), destinationLayout, 1, &region);
        Transition_Texture(source, commands, source.Resting_Layout());
        Transition_Texture(destination, commands, destination.Resting_Layout());
        return;
    }
    // Exactly one side is staging memory.
    Texture& staging = source.Is_Staging() ? source : destination;
    Texture& imaged = source.Is_Staging() ? destination : source;
    const uint32_t stagingSub = source.Is_Staging() ? s : d;
    const uint32_t imageSub = source.Is_Staging() ? d : s;
    // The box origin belongs to the source and x, y to the destination, so the staging side takes
    // whichever pair matches its role; the image offset below takes the other.
    const uint32_t stagingX = source.Is_Staging() ? left : x;
    const uint32_t stagingY = source.Is_Staging() ? top : y;
    const SubresourceLayout& entry = staging.Staging_Layout(stagingSub);
    VkBufferImageCopy region = {};
    region.bufferOffset = entry.offset + static_cast<uint64_t>(stagingY / block) * entry.rowPitch +
                          static_cast<uint64_t>(stagingX / block) * blockBytes;
    // Vulkan counts the row length in texels, not bytes. A pitch of 256 with 8-byte blocks of 4
    // texels is 32 blocks, so 4 * 32 = 128 texels.
    region.bufferRowLength = block * (entry.rowPitch / blockBytes);
    // The aspect comes from the side that has an image; the staging side is only bytes in a
    // buffer.
    region.imageSubresource = {Copy_Aspect(imaged.Format()), imageSub % imaged.Desc().MipLevels,
                               imageSub / imaged.Desc().MipLevels, 1};
    region.imageOffset = source.Is_Staging() ? VkOffset3D{static_cast<int32_t>(x), static_cast<int32_t>(y), 0}
                                             : VkOffset3D{static_cast<int32_t>(left), static_cast<int32_t>(top), 0};
    region.imageExtent = extent;
    if (source.Is_Staging()) {
        Transition_Texture(imaged, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        vkCmdCopyBufferToImage(commands, staging.Staging().buffer, imaged.Image(), VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                               1, &region);
    } else {
        Transition_Texture(imaged, commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        vkCmdCopyImageToBuffer(commands, imaged.Image(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging.Staging().buffer,
                               1, &region);
    }
    // Only the image has a layout to restore. Later users count on finding it in its resting
    // layout.
    Transition_Texture(imaged, commands, imaged.Resting_Layout());
}

void Gpu::Resolve_Texture(Texture& destination, uint32_t d, Texture& source, uint32_t s)
{
    // ResolveSubresource has already ensured that both sides have images, the source is
    // multisampled and the destination is not, so the two are never the same texture. Their
    // separate transfer layouts therefore cannot conflict.
    if (d >= destination.Subresource_Count() || s >= source.Subresource_Count() || !Recording())
        return;
    Begin_Main_Transfer();
    source.lastUseSerial = destination.lastUseSerial = Current_Serial();
    VkCommandBuffer commands = Main_Commands();
    Transition_Texture(source, commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    Transition_Texture(destination, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    // The offsets stay zero, so the resolve starts at the top left corner of both subresources.
    VkImageResolve region = {};
    region.srcSubresource = {source.Format().aspect, s % source.Desc().MipLevels, s / source.Desc().MipLevels, 1};
    region.dstSubresource = {destination.Format().aspect, d % destination.Desc().MipLevels,
                             d / destination.Desc().MipLevels, 1};
    region.extent = {std::min(source.Desc().Width, destination.Desc().Width),
                     std::min(source.Desc().Height, destination.Desc().Height), 1};
    vkCmdResolveImage(commands, source.Image(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, destination.Image(),
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    // Both images go back to their resting layouts, as after a copy, so the next use can rely on
    // the tracked state.
    Transition_Texture(source, commands, source.Resting_Layout());
    Transition_Texture(destination, commands, destination.Resting_Layout());
}

} // namespace vkdev
