/*
 * Creates 2D textures with Direct3D 11 descriptions on top of Vulkan and carries texel data into
 * them. A checked description becomes either a CPU-visible buffer, for staging, or an optimally
 * tiled image. Texels for an image are placed in upload memory and recorded as buffer-to-image
 * copies, between a transition to the transfer layout and one to the texture's resting layout.
 * Barriers take their old layout from the texture, so that stored value must always match what has
 * been recorded. Frame serials tell whether the GPU may still be using memory the CPU wants, and
 * objects it may still use are destroyed later.
 */
#include "Renderer/Gpu/Vulkan/VulkanTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Renderer/Gpu/Vulkan/VulkanDevice.h"
#include "Renderer/Gpu/Vulkan/VulkanOutput.h"

namespace vkdev {
namespace {

// A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4. Zero would
// pass that test too, so it is ruled out first.
bool Is_Power_Of_Two_Up_To_64(uint32_t count)
{
    return count != 0 && count <= 64 && (count & (count - 1)) == 0;
}

// Copies rows of rowBytes from a source with sourcePitch into a destination with destinationPitch.
void Copy_Rows(uint8_t* destination, uint32_t destinationPitch, const uint8_t* source, uint32_t sourcePitch,
               uint32_t rowBytes, uint32_t rows)
{
    // A pitch of 0 stands for rows without padding, the same rule as in Prepare_Upload.
    if (sourcePitch == 0)
        sourcePitch = rowBytes;
    // One memcpy will do when neither side has padding, or when there is a single row and pitches
    // play no part. Otherwise the rows go one by one: a 256-byte row written into a staging row of
    // 1024 bytes must leave the other 768 bytes alone.
    if ((sourcePitch == destinationPitch && sourcePitch == rowBytes) || rows == 1) {
        std::memcpy(destination, source, static_cast<size_t>(rowBytes) * (rows == 1 ? 1 : rows));
        return;
    }
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(destination + static_cast<size_t>(row) * destinationPitch,
                    source + static_cast<size_t>(row) * sourcePitch, rowBytes);
    }
}

bool Is_Depth_Stencil(const VulkanFormatInfo& format)
{
    return (format.aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0 && (format.aspect & VK_IMAGE_ASPECT_STENCIL_BIT) != 0;
}

// Texels put into the frame's upload memory, ready to be copied into one region of a subresource.
struct PreparedUpload {
    VkBuffer buffer = VK_NULL_HANDLE;
    // One region for a format copied as a whole, two for a combined depth-stencil format. Both
    // read from the same buffer, so a single copy command takes them.
    VkBufferImageCopy regions[2] = {};
    uint32_t regionCount = 0;
};

// Writes rows of texels (sourcePitch bytes apart; 0 = tightly packed) for the region at offset with
// extent of subresource (mip, layer) into the frame's upload memory; false when none is left. A
// buffer-image copy names one aspect, so a combined depth-stencil texel is taken apart: the depth
// aspect reads 4 bytes per texel (D24 in the low 24 bits of a D24S8 texel, or the float of a D32S8
// texel), the stencil aspect one byte (the top byte of a D24S8 texel, the fifth byte of a D32S8 one).
bool Prepare_Upload(Gpu& gpu, const VulkanFormatInfo& format, const uint8_t* source, uint32_t sourcePitch, uint32_t mip,
                    uint32_t layer, VkOffset2D offset, VkExtent2D extent, PreparedUpload* out)
{
    uint32_t rowBytes = 0;
    uint32_t rows = 0;
    Vulkan_Format_Pitch(&format, extent.width, extent.height, &rowBytes, &rows);
    if (sourcePitch == 0)
        sourcePitch = rowBytes;
    // The buffer row length and image height stay 0, which tells Vulkan the texels are tightly
    // packed to the image extent. That is why the rows are written below without the source's
    // padding.
    VkBufferImageCopy region = {};
    region.imageSubresource = {format.aspect, mip, layer, 1};
    region.imageOffset = {offset.x, offset.y, 0};
    region.imageExtent = {extent.width, extent.height, 1};
    UploadAllocation upload;
    if (!Is_Depth_Stencil(format)) {
        // Vulkan wants the buffer offset of a copy to be a multiple of the block size, so the
        // block size is passed as the alignment.
        if (!gpu.Allocate_Upload(static_cast<VkDeviceSize>(rowBytes) * rows, format.bytesPerBlock, &upload))
            return false;
        Copy_Rows(static_cast<uint8_t*>(upload.pointer), rowBytes, source, sourcePitch, rowBytes, rows);
        region.bufferOffset = upload.offset;
        out->buffer = upload.buffer;
        out->regions[0] = region;
        out->regionCount = 1;
        return true;
    }
    // Depth words first, then the stencil bytes, in one range (so in one buffer).
    const VkDeviceSize texels = static_cast<VkDeviceSize>(extent.width) * extent.height;
    // Five bytes per texel: four for depth and one for stencil. A 4x4 region has 16 texels and
    // takes 80 bytes, with the stencil bytes starting at 64. Starting with depth keeps both parts
    // aligned to what their aspect needs.
    if (!gpu.Allocate_Upload(texels * 5, 4, &upload))
        return false;
    auto* depth = static_cast<uint8_t*>(upload.pointer);
    uint8_t* stencil = depth + texels * 4;
    const uint32_t texelBytes = format.bytesPerBlock;
    // In a 4-byte texel the stencil is the top byte, which is at index 3 in little-endian memory.
    // In the larger texel it follows the 4-byte float, at index 4.
    const uint32_t stencilByte = texelBytes == 4 ? 3 : 4;
    for (uint32_t y = 0; y < extent.height; ++y) {
        const uint8_t* row = source + static_cast<size_t>(y) * sourcePitch;
        for (uint32_t x = 0; x < extent.width; ++x) {
            // The source is walked by its own pitch, the destination is packed. At width 4, texel
            // (1, 2) has index 9, so its depth goes to byte 36 of the depth part and its stencil
            // to byte 9 of the stencil part.
            const size_t texel = static_cast<size_t>(y) * extent.width + x;
            std::memcpy(depth + texel * 4, row + static_cast<size_t>(x) * texelBytes, 4);
            stencil[texel] = row[static_cast<size_t>(x) * texelBytes + stencilByte];
        }
    }
    out->buffer = upload.buffer;
    out->regions[0] = region;
    out->regions[0].bufferOffset = upload.offset;
    out->regions[0].imageSubresource.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
    out->regions[1] = region;
    out->regions[1].bufferOffset = upload.offset + texels * 4;
    out->regions[1].imageSubresource.aspectMask = VK_IMAGE_ASPECT_STENCIL_BIT;
    out->regionCount = 2;
    return true;
}

// The image must already be in the transfer destination layout when this command runs; the callers
// record that transition first.
void Record_Upload(VkCommandBuffer commands, VkImage image, const PreparedUpload& upload)
{
    vkCmdCopyBufferToImage(commands, upload.buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, upload.regionCount,
                           upload.regions);
}

} // namespace

// Counts the halvings of the larger side down to 1, plus the top level. 256x64 gives 9 levels, and
// 5x3 goes 5, 2, 1 and gives 3. A size of 0 gives 1 as well.
uint32_t Full_Mip_Chain(uint32_t width, uint32_t height)
{
    uint32_t size = width > height ? width : height;
    uint32_t levels = 1;
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return levels;
}

// Returns an empty string for a usable description, else the first problem found. Zero sample
// count, array size and mip count are read as their defaults, the same way the Texture constructor
// resolves them. The quality level count matters only above one sample, so a caller may leave it
// at 0 otherwise.
std::string Texture_Desc_Problem(const GPU_TEXTURE2D_DESC& desc, const VulkanFormatInfo& format, bool hasInitialData,
                                 const TextureLimits& limits, uint32_t qualityLevels)
{
    char text[256] = {};
    const uint32_t samples = desc.SampleDesc.Count == 0 ? 1 : desc.SampleDesc.Count;
    const uint32_t arraySize = desc.ArraySize == 0 ? 1 : desc.ArraySize;
    const uint32_t fullChain = Full_Mip_Chain(desc.Width, desc.Height);
    const uint32_t mips = desc.MipLevels == 0 ? fullChain : desc.MipLevels;
    if (desc.Width > limits.maxDimension || desc.Height > limits.maxDimension) {
        std::snprintf(text, sizeof(text), "texture %ux%u is larger than %u texels", desc.Width, desc.Height,
                      limits.maxDimension);
    } else if (arraySize > limits.maxArraySize) {
        std::snprintf(text, sizeof(text), "array size %u is above %u", arraySize, limits.maxArraySize);
    } else if (mips > fullChain) {
        // A 16x4 texture can have 5 levels (16, 8, 4, 2, 1), so asking for 6 ends here.
        std::snprintf(text, sizeof(text), "%u mip levels, a %ux%u texture has at most %u", mips, desc.Width,
                      desc.Height, fullChain);
    } else if (Vulkan_Format_Bytes(&format, desc.Width, desc.Height) > limits.maxSubresourceBytes) {
        std::snprintf(text, sizeof(text), "texture %ux%u of format %u needs %llu bytes per subresource, above %llu",
                      desc.Width, desc.Height, desc.Format,
                      static_cast<unsigned long long>(Vulkan_Format_Bytes(&format, desc.Width, desc.Height)),
                      static_cast<unsigned long long>(limits.maxSubresourceBytes));
    } else if (desc.Usage == D3D11_USAGE_STAGING && desc.BindFlags != 0) {
        std::snprintf(text, sizeof(text), "staging textures cannot be bound (bind flags 0x%X)", desc.BindFlags);
    } else if (desc.Usage == D3D11_USAGE_DYNAMIC &&
               (desc.BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL)) != 0) {
        std::snprintf(text, sizeof(text), "dynamic textures cannot be render or depth targets");
    } else if (desc.Usage == D3D11_USAGE_IMMUTABLE && !hasInitialData) {
        std::snprintf(text, sizeof(text), "immutable textures need initial data");
    } else if (samples > 1 && desc.Usage == D3D11_USAGE_STAGING) {
        // Staging memory has no samples; checked before the device's sample counts, which concern images.
        std::snprintf(text, sizeof(text), "staging textures cannot have %u samples", samples);
    } else if (samples > 1 && qualityLevels == 0) {
        // CheckMultisampleQualityLevels leaves the level count at 0 when the format cannot have
        // that many samples, and that also covers counts that are not a power of two.
        std::snprintf(text, sizeof(text), "image %ux%u with %u samples is not supported", desc.Width, desc.Height,
                      samples);
    } else if (samples > 1 && desc.SampleDesc.Quality >= qualityLevels) {
        // Qualities count from 0, so with one level on offer only quality 0 passes.
        std::snprintf(text, sizeof(text), "sample quality %u, the device offers %u level(s) at %u samples",
                      desc.SampleDesc.Quality, qualityLevels, samples);
    } else if (samples > 1 && mips != 1) {
        std::snprintf(text, sizeof(text), "multisampled textures have one mip level, not %u", mips);
    } else if (samples > 1 && desc.Usage != D3D11_USAGE_DEFAULT) {
        std::snprintf(text, sizeof(text), "multisampled textures must have default usage");
    }
    return text;
}

// Returns an empty string when the view fits. The texture description must have its mip count and
// array size filled in already, as the Texture constructor does; with 0 mips left in it, every
// range would be refused.
std::string View_Range_Problem(const GPU_TEXTURE2D_DESC& texture, const ViewRange& range)
{
    char text[256] = {};
    const uint32_t mips = texture.MipLevels;
    // VIEW_REST stands for all mips from the first one on, so the end is simply the mip count. The
    // start is checked by itself further down, since this value says nothing about it.
    const uint64_t lastMip = range.mipCount == ViewRange::VIEW_REST ? mips : uint64_t(range.firstMip) + range.mipCount;
    // The sum is made in 64 bits because it could wrap in 32: slice 2 plus a count of 0xFFFFFFFF
    // would come out as 1 and pass the check.
    const uint64_t lastSlice = uint64_t(range.firstSlice) + range.sliceCount;
    // A view format of 0 means the view takes the texture's own format, so both format checks are
    // passed over. Another format is accepted only for a typeless texture, and then only within
    // its family.
    if (range.format != 0 && range.format != texture.Format && !Dxgi_Is_Typeless(texture.Format)) {
        std::snprintf(text, sizeof(text), "view format %u of a texture of format %u, which is not typeless",
                      range.format, texture.Format);
    } else if (range.format != 0 && Dxgi_Format_Family(range.format) != Dxgi_Format_Family(texture.Format)) {
        std::snprintf(text, sizeof(text), "view format %u is not in the family of texture format %u", range.format,
                      texture.Format);
    } else if (range.firstMip >= mips) {
        std::snprintf(text, sizeof(text), "view starts at mip %u, the texture has %u", range.firstMip, mips);
    } else if (lastMip > mips || range.mipCount == 0) {
        std::snprintf(text, sizeof(text), "view of mips %u to %llu, the texture has %u", range.firstMip,
                      static_cast<unsigned long long>(lastMip) - 1, mips);
    } else if (range.sliceCount == 0 || lastSlice > texture.ArraySize) {
        std::snprintf(text, sizeof(text), "view of array slices %u to %llu, the texture has %u", range.firstSlice,
                      static_cast<unsigned long long>(lastSlice) - 1, texture.ArraySize);
    }
    return text;
}

// Gives the stages and accesses that go with a layout. Transition_Texture uses it for both sides
// of a barrier, so a new way of using a layout, such as from another stage, has to be added here
// or the barrier will not cover it.
LayoutAccess Layout_Access(VkImageLayout layout)
{
    switch (layout) {
    // An image in this layout has no contents worth waiting for, so nothing is named on its side
    // of the barrier.
    case VK_IMAGE_LAYOUT_UNDEFINED: return {VK_PIPELINE_STAGE_2_NONE, VK_ACCESS_2_NONE};
    case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL:
        return {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT};
    case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
        // Depth may be tested and written before or after the fragment shader, so both stages are
        // named.
        return {VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
                VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT};
    case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
        return {VK_PIPELINE_STAGE_2_ALL_GRAPHICS_BIT, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT};
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL:
        return {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_READ_BIT};
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
        return {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
    // Any other layout gets the widest stages and accesses: slower than an exact entry, but it
    // leaves out no use.
    default: return {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT};
    }
}

// The zero defaults are resolved here once. Later code divides by MipLevels to split a subresource
// index, so it must not stay 0.
Texture::Texture(Gpu& gpu, const GPU_TEXTURE2D_DESC& textureDesc)
    : Object<GpuTexture2D>(gpu), ResourceBase(RESOURCE_TEXTURE), desc(textureDesc)
{
    if (desc.MipLevels == 0)
        desc.MipLevels = Full_Mip_Chain(desc.Width, desc.Height);
    if (desc.ArraySize == 0)
        desc.ArraySize = 1;
    // The Vulkan sample bits have the same value as the count they stand for, so 4 casts directly
    // to VK_SAMPLE_COUNT_4_BIT.
    samples = static_cast<VkSampleCountFlagBits>(desc.SampleDesc.Count == 0 ? 1 : desc.SampleDesc.Count);
    // The device is given a plain pointer to this object, so the destructor has to take it off the
    // list again.
    gpu.List_Native_Holder(this);
}

Texture::~Texture()
{
    Drop_Native();
    Owner().Unlist_Native_Holder(this);
}

// Hands every native object to the device for later destruction, since recorded or running
// commands may still name it. The handles are cleared afterwards, so a second call, such as the
// one from the destructor, does not pass on the same objects twice.
void Texture::Drop_Native()
{
    Gpu& gpu = Owner();
    for (DynamicUpload& record : dynamicUploads) {
        gpu.Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(record.memory.buffer),
                          record.memory.allocation);
        record.memory = {};
    }
    gpu.Defer_Destroy(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<uint64_t>(image), imageMemory);
    gpu.Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(staging.buffer), staging.allocation);
    image = VK_NULL_HANDLE;
    imageMemory = nullptr;
    staging = {};
}

// The layout a texture is returned to after an upload. The order of the tests is a priority: a
// render target that is also a shader resource rests in the shader-read layout and has to be moved
// before it is drawn to.
VkImageLayout Texture::Resting_Layout() const
{
    if (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE)
        return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    if (desc.BindFlags & D3D11_BIND_RENDER_TARGET)
        return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    if (desc.BindFlags & D3D11_BIND_DEPTH_STENCIL)
        return VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
}

void Texture::GetDesc(void* out)
{
    // The resolved description is copied, so a texture created with 0 mip levels reports its full
    // chain. The caller's memory must have room for the whole structure.
    if (out != nullptr)
        std::memcpy(out, &desc, sizeof(desc));
}

// Returns null when the format has no Vulkan counterpart or the build fails. CreateTexture2D
// checks the description before it calls this, and no such check is repeated here.
Texture* Texture::Create(Gpu& gpu, const GPU_TEXTURE2D_DESC& desc, const GPU_SUBRESOURCE_DATA* initial)
{
    Texture* texture = new Texture(gpu, desc);
    texture->format = Vulkan_Format_Info(Image_Format_Of(desc), gpu.Depth_Format());
    const bool built = texture->format->format != VK_FORMAT_UNDEFINED &&
                       (texture->Is_Staging() ? texture->Build_Staging(initial) : texture->Build_Image(initial));
    if (!built) {
        // A failed build may leave an image behind that recorded commands already name. Releasing
        // the texture leaves it to Drop_Native, which defers the destruction.
        texture->Release();
        return nullptr;
    }
    return texture;
}

// CreateTexture2D and Create both go through this mapping, so the format that was checked is the
// format that gets built. R32_TYPELESS used only as a shader resource becomes R32_FLOAT, while
// with the depth bind flag it stays as it is.
uint32_t Texture::Image_Format_Of(const GPU_TEXTURE2D_DESC& desc)
{
    // A typeless depth format that is not bound as depth is a colour format.
    if ((desc.BindFlags & D3D11_BIND_DEPTH_STENCIL) == 0) {
        if (desc.Format == DXGI_FORMAT_R32_TYPELESS)
            return DXGI_FORMAT_R32_FLOAT;
        if (desc.Format == DXGI_FORMAT_R16_TYPELESS)
            return DXGI_FORMAT_R16_UNORM;
    }
    return desc.Format;
}

// Lays all subresources out in one buffer, slice by slice with the mips of a slice together. That
// is Direct3D's numbering, mip + slice * MipLevels, so a subresource number can index
// stagingLayout directly.
bool Texture::Build_Staging(const GPU_SUBRESOURCE_DATA* initial)
{
    uint64_t offset = 0;
    stagingLayout.resize(Subresource_Count());
    for (uint32_t slice = 0; slice < desc.ArraySize; ++slice) {
        for (uint32_t mip = 0; mip < desc.MipLevels; ++mip) {
            uint32_t pitch = 0;
            uint32_t rows = 0;
            Vulkan_Format_Pitch(format, Mip_Width(mip), Mip_Height(mip), &pitch, &rows);
            stagingLayout[slice * desc.MipLevels + mip] = {offset, pitch, pitch * rows};
            // Moves the next subresource up to a multiple of 16. With a pitch of 20 and 5 rows
            // from offset 0, the 100 bytes are rounded up to 112.
            offset = (offset + static_cast<uint64_t>(pitch) * rows + 15) & ~uint64_t(15);
        }
    }
    BufferMemory memory;
    const bool readable = (desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ) != 0;
    // A buffer without a CPU pointer counts as a failure too, because mapping and updating a
    // staging texture work straight through that pointer.
    if (!Owner().Create_Buffer_Memory(offset, VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT, true,
                                      readable, &memory) ||
        memory.pointer == nullptr) {
        // No command has used this buffer yet, so it can be destroyed at once instead of being
        // deferred.
        if (memory.buffer != VK_NULL_HANDLE)
            vmaDestroyBuffer(Owner().Get_Allocator(), memory.buffer, memory.allocation);
        return false;
    }
    staging = {memory.buffer, memory.allocation, 0, static_cast<uint8_t*>(memory.pointer)};
    // Subresources without initial data, and the gaps between them, then read as zero.
    std::memset(staging.pointer, 0, offset);
    if (initial == nullptr)
        return true;
    for (uint32_t i = 0; i < Subresource_Count(); ++i) {
        if (initial[i].pSysMem == nullptr)
            continue;
        const SubresourceLayout& entry = stagingLayout[i];
        // The depth pitch was stored as pitch times rows, so the division gives the rows back:
        // 4096 / 256 is 16. For compressed formats these are rows of blocks.
        const uint32_t rows = entry.depthPitch / entry.rowPitch;
        Copy_Rows(staging.pointer + entry.offset, entry.rowPitch, static_cast<const uint8_t*>(initial[i].pSysMem),
                  initial[i].SysMemPitch, entry.rowPitch, rows);
    }
    return true;
}

// Creates the image, then records its first contents: zeros where data is missing, the copies, and
// the move to the resting layout. A false return leaves the clean-up to Create.
bool Texture::Build_Image(const GPU_SUBRESOURCE_DATA* initial)
{
    Gpu& gpu = Owner();
    const bool attachment = (desc.BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_DEPTH_STENCIL)) != 0;
    VkImageCreateInfo imageInfo = {};
    imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = static_cast<VkFormat>(format->format);
    imageInfo.extent = {desc.Width, desc.Height, 1};
    imageInfo.mipLevels = desc.MipLevels;
    imageInfo.arrayLayers = desc.ArraySize;
    imageInfo.samples = samples;
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    // A typeless colour texture is viewed in the formats of its family.
    if (Dxgi_Is_Typeless(desc.Format) && format->aspect == VK_IMAGE_ASPECT_COLOR_BIT) {
        imageInfo.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    }
    // Both transfer usages are set whatever the bind flags are. Clears and uploads write to the
    // image, and copies such as the present blit read from it.
    imageInfo.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (desc.BindFlags & D3D11_BIND_SHADER_RESOURCE)
        imageInfo.usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if (desc.BindFlags & D3D11_BIND_RENDER_TARGET)
        imageInfo.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (desc.BindFlags & D3D11_BIND_DEPTH_STENCIL)
        imageInfo.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    VmaAllocationCreateInfo allocationInfo = {};
    allocationInfo.usage = VMA_MEMORY_USAGE_AUTO_PREFER_DEVICE;
    // Render and depth targets get a memory block of their own instead of a share of a larger one.
    if (attachment)
        allocationInfo.flags = VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT;
    const VkResult made =
        vmaCreateImage(gpu.Get_Allocator(), &imageInfo, &allocationInfo, &image, &imageMemory, nullptr);
    if (made != VK_SUCCESS) {
        // The handles are reset so that the destructor does not pass on values from a failed call.
        image = VK_NULL_HANDLE;
        imageMemory = nullptr;
        char what[160];
        std::snprintf(what, sizeof(what), "image %ux%u format %d, %u mips, %u samples could not be created", desc.Width,
                      desc.Height, static_cast<int>(desc.Format), desc.MipLevels, static_cast<uint32_t>(samples));
        char text[256];
        std::snprintf(text, sizeof(text), "%s (%d)", what, static_cast<int>(made));
        Set_Vulkan_Last_Error(text);
        return false;
    }
    if (!gpu.Recording())
        return true;

    VkCommandBuffer commands = gpu.Get_Upload_Command_Buffer(this);
    gpu.Transition_Texture(*this, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    const VkImageSubresourceRange everything = {format->aspect, 0, desc.MipLevels, 0, desc.ArraySize};
    // When every subresource has data, the copies overwrite the whole image and the clear can be
    // left out. A single missing one brings back the clear of everything.
    bool allData = initial != nullptr;
    for (uint32_t i = 0; allData && i < Subresource_Count(); ++i)
        allData = initial[i].pSysMem != nullptr;
    if (!allData) {
        if (format->aspect & VK_IMAGE_ASPECT_DEPTH_BIT) {
            // The range holds the format's full aspect, so for a combined format this clears the
            // stencil along with the depth.
            const VkClearDepthStencilValue zero = {0.0f, 0};
            vkCmdClearDepthStencilImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &everything);
        } else if (format->blockSize == 1) {
            const VkClearColorValue zero = {};
            vkCmdClearColorImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &zero, 1, &everything);
        } else {
            // Compressed formats cannot be cleared: one zero-filled range of mip 0's size is copied into every
            // subresource.
            uint32_t pitch = 0;
            uint32_t rows = 0;
            Vulkan_Format_Pitch(format, desc.Width, desc.Height, &pitch, &rows);
            UploadAllocation zeros;
            // All regions below read from the same offset. No mip is larger than mip 0, so a range
            // of that size is long enough for each of them.
            if (!gpu.Allocate_Upload(static_cast<VkDeviceSize>(pitch) * rows, format->bytesPerBlock, &zeros))
                return false;
            std::memset(zeros.pointer, 0, static_cast<size_t>(pitch) * rows);
            std::vector<VkBufferImageCopy> regions;
            for (uint32_t i = 0; i < Subresource_Count(); ++i) {
                // Splits the index back into mip and layer: with 3 mips, subresource 7 is mip 1 of
                // layer 2.
                const uint32_t mip = i % desc.MipLevels;
                VkBufferImageCopy region = {};
                region.bufferOffset = zeros.offset;
                region.imageSubresource = {format->aspect, mip, i / desc.MipLevels, 1};
                region.imageExtent = {Mip_Width(mip), Mip_Height(mip), 1};
                regions.push_back(region);
            }
            vkCmdCopyBufferToImage(commands, zeros.buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                   static_cast<uint32_t>(regions.size()), regions.data());
        }
        // The data copies below write over what the clear wrote.
        if (initial != nullptr)
            gpu.Transfer_Write_Barrier(*this, commands);
    }
    // A subresource without data is skipped and keeps the zeros, because allData was false and the
    // clear has run.
    for (uint32_t i = 0; initial != nullptr && i < Subresource_Count(); ++i) {
        if (initial[i].pSysMem == nullptr)
            continue;
        const uint32_t mip = i % desc.MipLevels;
        PreparedUpload upload;
        if (!Prepare_Upload(gpu, *format, static_cast<const uint8_t*>(initial[i].pSysMem), initial[i].SysMemPitch, mip,
                            i / desc.MipLevels, {0, 0}, {Mip_Width(mip), Mip_Height(mip)}, &upload)) {
            return false;
        }
        Record_Upload(commands, image, upload);
    }
    // Later users take the texture from its resting layout, so it is left there even when no
    // initial data was given.
    gpu.Transition_Texture(*this, commands, Resting_Layout());
    return true;
}

// ---- device side ----

HRESULT Gpu::CreateTexture2D(const GPU_TEXTURE2D_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuTexture2D** out)
{
    if (desc == nullptr || desc->Width == 0 || desc->Height == 0)
        return E_INVALIDARG;
    // With no place for the result nothing is created. Direct3D 11 also answers such a call with
    // S_FALSE.
    if (out == nullptr)
        return S_FALSE;
    *out = nullptr;
    if (device == VK_NULL_HANDLE)
        return E_FAIL;
    const uint32_t imageFormat = Texture::Image_Format_Of(*desc);
    const VulkanFormatInfo* format = Vulkan_Format_Info(imageFormat, depthFormat);
    if (format->format != VK_FORMAT_UNDEFINED) {
        uint32_t qualityLevels = 0;
        const uint32_t samples = desc->SampleDesc.Count == 0 ? 1 : desc->SampleDesc.Count;
        // For a single sample the count of levels stays 0, which Texture_Desc_Problem looks at
        // only above one sample.
        if (samples > 1)
            CheckMultisampleQualityLevels(imageFormat, samples, &qualityLevels);
        // The device's own limits are capped by fixed bounds. A width of 20000 is refused even on
        // a device that allows 32768, and a device that allows only 8192 keeps its lower limit.
        const TextureLimits limits = {std::min(properties.limits.maxImageDimension2D, 16384u),
                                      std::min(properties.limits.maxImageArrayLayers, 2048u)};
        const std::string problem = Texture_Desc_Problem(*desc, *format, initial != nullptr, limits, qualityLevels);
        if (!problem.empty()) {
            Set_Vulkan_Last_Error(problem.c_str());
            return E_INVALIDARG;
        }
    }
    Texture* texture = Texture::Create(*this, *desc, initial);
    if (texture == nullptr)
        return E_OUTOFMEMORY;
    *out = texture;
    return S_OK;
}

namespace {

// One image memory barrier over the whole texture (every mip and layer of its aspect).
void Record_Texture_Barrier(VkCommandBuffer commands, const Texture& texture, const LayoutAccess& from,
                            const LayoutAccess& to, VkImageLayout newLayout)
{
    // The old layout is read from the texture, so this must run before the stored layout is
    // changed. The function does not change it itself; that is left to Transition_Texture.
    VkImageMemoryBarrier2 barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2;
    barrier.srcStageMask = from.stages;
    barrier.srcAccessMask = from.access;
    barrier.dstStageMask = to.stages;
    barrier.dstAccessMask = to.access;
    barrier.oldLayout = texture.Layout();
    barrier.newLayout = newLayout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.Image();
    // The barrier spans all mips and layers because a texture keeps a single layout value. Moving
    // only one mip would make that value wrong for the others.
    barrier.subresourceRange = {texture.Format().aspect, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
    VkDependencyInfo dependency = {};
    dependency.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
}

} // namespace

// Orders one transfer write before the next transfer without changing the layout.
// Transition_Texture cannot do this, as it records nothing when the layout stays the same.
// Build_Image needs it between the clear and the data copies, which touch the same texels.
void Gpu::Transfer_Write_Barrier(Texture& texture, VkCommandBuffer commands)
{
    Record_Texture_Barrier(
        commands, texture, {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT},
        {VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT | VK_ACCESS_2_TRANSFER_READ_BIT},
        texture.Layout());
    ++barrierCount;
}

// Records the barrier and updates the stored layout together. The stored value follows the order
// of recording, so commands must run on the GPU in an order that agrees with it.
void Gpu::Transition_Texture(Texture& texture, VkCommandBuffer commands, VkImageLayout layout)
{
    // Staging textures have no image, and an image already in the wanted layout needs no barrier,
    // so neither records anything nor raises the count.
    if (texture.Image() == VK_NULL_HANDLE || texture.Layout() == layout)
        return;
    // A layout changed by the main command buffer must be seen by every later update of this frame,
    // so those go into the main buffer too instead of the upload buffer that runs ahead of it.
    if (commands == Main_Commands())
        texture.lastUseSerial = Current_Serial();
    LayoutAccess from = Layout_Access(texture.Layout());
    // Only writes need to be made available before the layout changes.
    from.access &= VK_ACCESS_2_MEMORY_WRITE_BIT | VK_ACCESS_2_TRANSFER_WRITE_BIT |
                   VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
    // The barrier reads the old layout from the texture, so it has to come before Set_Layout. The
    // other way round, old and new would be equal and the image would not be moved.
    Record_Texture_Barrier(commands, texture, from, Layout_Access(layout), layout);
    texture.Set_Layout(layout);
    ++transitionCount;
}

// An unsupported format or sample count is not an error: the call succeeds with 0 levels. Only a
// null levels pointer is refused.
HRESULT Gpu::CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels)
{
    if (levels == nullptr)
        return E_INVALIDARG;
    *levels = 0;
    const VulkanFormatInfo* info = Vulkan_Format_Info(format, depthFormat);
    if (info->format == VK_FORMAT_UNDEFINED || !Is_Power_Of_Two_Up_To_64(sampleCount))
        return S_OK;
    const bool depth = (info->aspect & VK_IMAGE_ASPECT_DEPTH_BIT) != 0;
    VkImageFormatProperties formatProperties = {};
    // The question is asked with the usages an image of this kind would have as a target, because
    // the sample counts on offer can depend on usage.
    const VkImageUsageFlags usage =
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
        (depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT);
    if (vkGetPhysicalDeviceImageFormatProperties(physicalDevice, static_cast<VkFormat>(info->format), VK_IMAGE_TYPE_2D,
                                                 VK_IMAGE_TILING_OPTIMAL, usage, 0, &formatProperties) != VK_SUCCESS) {
        return S_OK;
    }
    // The sample count is itself the bit to test: with counts 1 and 4 on offer the mask is 5, so 4
    // is found and 8 is not.
    if (formatProperties.sampleCounts & sampleCount)
        *levels = 1;
    return S_OK;
}

// A staging texture gives direct access to its memory, after waiting for the GPU if needed. A
// dynamic texture gives a separate buffer, whose contents reach the image only when Unmap_Texture
// records the copy.
HRESULT Gpu::Map_Texture(Texture& texture, uint32_t subresource, uint32_t mapType, uint32_t mapFlags,
                         GPU_MAPPED_SUBRESOURCE* out)
{
    if (subresource >= texture.Subresource_Count())
        return E_INVALIDARG;
    const GPU_TEXTURE2D_DESC& desc = texture.Desc();
    if (texture.Is_Staging()) {
        // A use newer than the last completed serial may still be running: last used in 12 with 10
        // completed means waiting, or an immediate answer when the caller asked not to wait.
        if (texture.lastUseSerial > completedSerial) {
            if (mapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT)
                return DXGI_ERROR_WAS_STILL_DRAWING;
            if (!Flush_And_Wait() && deviceLost)
                return DXGI_ERROR_DEVICE_REMOVED;
        }
        const SubresourceLayout& entry = texture.Staging_Layout(subresource);
        out->pData = texture.Staging().pointer + entry.offset;
        out->RowPitch = entry.rowPitch;
        out->DepthPitch = entry.depthPitch;
        return S_OK;
    }
    // Dynamic textures can only be mapped for write-discard, so old contents never have to be read
    // back. Only the first DYNAMIC_RECORDS subresources have a record to map through.
    if (desc.Usage != D3D11_USAGE_DYNAMIC || mapType != D3D11_MAP_WRITE_DISCARD ||
        subresource >= Texture::DYNAMIC_RECORDS) {
        return E_INVALIDARG;
    }
    const uint32_t mip = subresource % desc.MipLevels;
    uint32_t pitch = 0;
    uint32_t rows = 0;
    Vulkan_Format_Pitch(&texture.Format(), texture.Mip_Width(mip), texture.Mip_Height(mip), &pitch, &rows);
    const uint64_t size = static_cast<uint64_t>(pitch) * rows;
    DynamicUpload& record = texture.Dynamic_Record(subresource);
    // The buffer may be written again only if it exists, is not mapped at the moment, has the
    // right size, and its last recorded copy has completed. Otherwise the CPU could overwrite
    // texels the GPU is still reading.
    const bool reusable = record.memory.buffer != VK_NULL_HANDLE && !record.pending && record.size == size &&
                          record.unmapSerial <= completedSerial;
    if (!reusable) {
        // The old buffer may still be the source of a running copy, so its destruction is deferred
        // and the caller gets a new one without waiting.
        Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(record.memory.buffer),
                      record.memory.allocation);
        record = {};
        BufferMemory memory;
        if (!Create_Buffer_Memory(size, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, true, false, &memory))
            return E_OUTOFMEMORY;
        record.memory = {memory.buffer, memory.allocation, 0, static_cast<uint8_t*>(memory.pointer)};
        record.size = size;
    }
    // Marks the subresource as mapped, which Unmap_Texture requires before it records a copy.
    record.pending = true;
    record.rowPitch = pitch;
    out->pData = record.memory.pointer;
    out->RowPitch = pitch;
    out->DepthPitch = pitch * rows;
    return S_OK;
}

// Turns a finished map of a dynamic texture into a copy to the image. Staging textures return at
// once, since the caller wrote straight into their memory.
void Gpu::Unmap_Texture(Texture& texture, uint32_t subresource)
{
    if (texture.Is_Staging() || subresource >= Texture::DYNAMIC_RECORDS || subresource >= texture.Subresource_Count()) {
        return;
    }
    DynamicUpload& record = texture.Dynamic_Record(subresource);
    if (!record.pending)
        return;
    // Cleared before the recording check, so the mapping ends even when no copy can be recorded.
    record.pending = false;
    if (!Recording())
        return;
    const uint32_t mip = subresource % texture.Desc().MipLevels;
    const uint32_t layer = subresource / texture.Desc().MipLevels;
    PreparedUpload upload;
    if (Is_Depth_Stencil(texture.Format())) {
        // The mapped texels are taken apart by aspect through the frame's upload memory.
        if (!Prepare_Upload(*this, texture.Format(), record.memory.pointer, record.rowPitch, mip, layer, {0, 0},
                            {texture.Mip_Width(mip), texture.Mip_Height(mip)}, &upload)) {
            return;
        }
    } else {
        // Other formats need no rearranging: the mapped rows are already tightly packed, so the
        // GPU copies straight from the mapped buffer.
        upload.buffer = record.memory.buffer;
        upload.regions[0].bufferOffset = record.memory.offset;
        upload.regions[0].imageSubresource = {texture.Format().aspect, mip, layer, 1};
        upload.regions[0].imageExtent = {texture.Mip_Width(mip), texture.Mip_Height(mip), 1};
        upload.regionCount = 1;
    }
    // The buffer is chosen per texture. One already used by the main commands of this frame has to
    // be updated there, or the copy would run ahead of the draws that need the old texels.
    VkCommandBuffer commands = Get_Upload_Command_Buffer(&texture);
    Transition_Texture(texture, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    Record_Upload(commands, texture.Image(), upload);
    Transition_Texture(texture, commands, texture.Resting_Layout());
    ++record.unmapCount;
    record.unmapSerial = Current_Serial();
    if (record.unmapCount == 1) {
        // Updated once: no staging memory is kept. From the second unmap on the buffer stays for reuse.
        Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(record.memory.buffer),
                      record.memory.allocation);
        record = {};
    }
}

// Writes a box of one subresource, or all of it when box is null. There is no return value, so
// input that does not fit is dropped without changing the texture.
void Gpu::Update_Texture(Texture& texture, uint32_t subresource, const GPU_BOX* box, const void* data,
                         uint32_t rowPitch)
{
    if (subresource >= texture.Subresource_Count())
        return;
    const VulkanFormatInfo& format = texture.Format();
    const uint32_t mip = subresource % texture.Desc().MipLevels;
    const uint32_t width = texture.Mip_Width(mip);
    const uint32_t height = texture.Mip_Height(mip);
    uint32_t left = 0, top = 0, right = width, bottom = height;
    if (box != nullptr) {
        // Empty and reversed boxes are stopped here, before right - left and bottom - top are
        // computed. These are unsigned and would wrap to huge sizes.
        if (box->right > width || box->bottom > height || box->left >= box->right || box->top >= box->bottom)
            return;
        // Compressed texels are written in whole blocks: the box lies on the block grid, or ends at the
        // mip's edge (Direct3D 11 refuses anything else).
        const uint32_t block = format.blockSize;
        // With blocks of 4 in a mip 10 texels wide, a box ending at 8 or at 10 is accepted, the
        // latter because it is the edge, while one ending at 6 is refused. For uncompressed
        // formats the block is 1 and every box passes.
        if (box->left % block != 0 || box->top % block != 0 || (box->right % block != 0 && box->right != width) ||
            (box->bottom % block != 0 && box->bottom != height)) {
            return;
        }
        left = box->left;
        top = box->top;
        right = box->right;
        bottom = box->bottom;
    }
    uint32_t rowBytes = 0;
    uint32_t rows = 0;
    Vulkan_Format_Pitch(&format, right - left, bottom - top, &rowBytes, &rows);
    const uint32_t block = format.blockSize;
    const auto* source = static_cast<const uint8_t*>(data);
    if (texture.Is_Staging()) {
        const SubresourceLayout& entry = texture.Staging_Layout(subresource);
        // The position is counted in blocks. With 4x4 blocks of 8 bytes and a row pitch of 256,
        // left 8 and top 4 give 1 * 256 + 2 * 8 = 272 bytes past the start of the subresource.
        uint8_t* target = texture.Staging().pointer + entry.offset +
                          static_cast<uint64_t>(top / block) * entry.rowPitch +
                          static_cast<uint64_t>(left / block) * format.bytesPerBlock;
        // The texels are copied now, into CPU-visible memory, so this path works without a frame
        // being recorded.
        Copy_Rows(target, entry.rowPitch, source, rowPitch, rowBytes, rows);
        return;
    }
    if (!Recording())
        return;
    PreparedUpload upload;
    // The caller's data is copied into upload memory during this call, so the recorded copy does
    // not depend on the data pointer afterwards.
    if (!Prepare_Upload(*this, format, source, rowPitch, mip, subresource / texture.Desc().MipLevels,
                        {static_cast<int32_t>(left), static_cast<int32_t>(top)}, {right - left, bottom - top},
                        &upload)) {
        return;
    }
    VkCommandBuffer commands = Get_Upload_Command_Buffer(&texture);
    // If Prepare_Upload fails, the function has returned before this point, so the texture is not
    // left in the transfer layout without a copy and the way back.
    Transition_Texture(texture, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    Record_Upload(commands, texture.Image(), upload);
    Transition_Texture(texture, commands, texture.Resting_Layout());
}

} // namespace vkdev
