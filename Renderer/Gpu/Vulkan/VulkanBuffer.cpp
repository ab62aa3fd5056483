/*
 * Creates buffers, moves data in and out of them, and orders those copies against the frame's
 * other commands. Creation runs from Gpu::CreateBuffer through Buffer::Create to Build, which
 * fills mapped memory directly or records a GPU copy or fill. Dynamic and staging buffers are
 * later reached through the pointer Map_Buffer returns; the others are written by Update_Buffer
 * through upload memory. These paths share lastUseSerial: against the current serial it tells
 * whether a copy may run ahead of the frame, against the completed serial whether the CPU may
 * touch the memory.
 */
#include "Renderer/Gpu/Vulkan/VulkanBuffer.h"

#include <algorithm>

#include <cstring>

#include "Renderer/Gpu/Vulkan/VulkanDevice.h"

namespace vkdev {

// Bind flags add up: a vertex and index buffer gets both usages on top of the transfer ones. Flags
// other than the three tested add nothing.
VkBufferUsageFlags Buffer_Usage(uint32_t bindFlags)
{
    VkBufferUsageFlags usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    if (bindFlags & D3D11_BIND_VERTEX_BUFFER)
        usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
    if (bindFlags & D3D11_BIND_INDEX_BUFFER)
        usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (bindFlags & D3D11_BIND_CONSTANT_BUFFER)
        usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
    return usage;
}

Buffer::Buffer(Gpu& gpu, const GPU_BUFFER_DESC& bufferDesc)
    : Object<GpuBuffer>(gpu), ResourceBase(RESOURCE_BUFFER), desc(bufferDesc)
{
    gpu.List_Native_Holder(this);
}

Buffer::~Buffer()
{
    Drop_Native();
    Owner().Unlist_Native_Holder(this);
}

// The records are emptied after being queued, so the destructor's call following an earlier drop
// does not queue the same memory twice.
void Buffer::Drop_Native()
{
    // Memory goes back only after the frames that may still read it have finished.
    auto defer = [this](const AllocationRecord& record) {
        Owner().Defer_Destroy(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(record.buffer), record.allocation);
    };
    defer(current);
    for (const AllocationRecord& record : freeVersions)
        defer(record);
    for (const RetiredVersion& retired : retiredVersions)
        defer(retired.record);
    current = {};
    freeVersions.clear();
    retiredVersions.clear();
}

Buffer* Buffer::Create(Gpu& gpu, const GPU_BUFFER_DESC& desc, const void* initialData)
{
    Buffer* buffer = new Buffer(gpu, desc);
    if (!buffer->Build(initialData)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// Writes to out only on success. Discard relies on this: when it passes current and the call
// fails, current still holds its old record.
bool Buffer::New_Host_Version(AllocationRecord* out)
{
    BufferMemory memory;
    const bool readable = desc.Usage == D3D11_USAGE_STAGING && (desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ) != 0;
    if (!Owner().Create_Buffer_Memory(desc.ByteWidth, Buffer_Usage(desc.BindFlags), true, readable, &memory) ||
        memory.pointer == nullptr) {
        // No command has referred to this buffer yet, so it is destroyed at once instead of being
        // deferred.
        if (memory.buffer != VK_NULL_HANDLE)
            vmaDestroyBuffer(Owner().Get_Allocator(), memory.buffer, memory.allocation);
        return false;
    }
    *out = {memory.buffer, memory.allocation, 0, static_cast<uint8_t*>(memory.pointer)};
    std::memset(out->pointer, 0, desc.ByteWidth);
    return true;
}

bool Buffer::Build(const void* initialData)
{
    Gpu& gpu = Owner();
    if (desc.Usage == D3D11_USAGE_DYNAMIC || desc.Usage == D3D11_USAGE_STAGING) {
        if (!New_Host_Version(&current))
            return false;
        // The memory is already zeroed by New_Host_Version, so a missing initialData needs no
        // further work here. When given, it must hold at least ByteWidth bytes.
        if (initialData != nullptr)
            std::memcpy(current.pointer, initialData, desc.ByteWidth);
        return true;
    }
    BufferMemory memory;
    if (!gpu.Create_Buffer_Memory(desc.ByteWidth, Buffer_Usage(desc.BindFlags), false, false, &memory))
        return false;
    current = {memory.buffer, memory.allocation, 0, nullptr};
    if (!gpu.Recording())
        return true;
    if (initialData != nullptr) {
        UploadAllocation upload;
        if (!gpu.Allocate_Upload(desc.ByteWidth, 16, &upload))
            return false;
        std::memcpy(upload.pointer, initialData, desc.ByteWidth);
        VkCommandBuffer commands = gpu.Get_Upload_Command_Buffer(this);
        const VkBufferCopy region = {upload.offset, current.offset, desc.ByteWidth};
        vkCmdCopyBuffer(commands, upload.buffer, current.buffer, 1, &region);
    } else {
        VkCommandBuffer commands = gpu.Get_Upload_Command_Buffer(this);
        // VK_WHOLE_SIZE avoids the rule that an explicit fill size must be a multiple of 4.
        vkCmdFillBuffer(commands, current.buffer, current.offset, VK_WHOLE_SIZE, 0);
    }
    return true;
}

void Buffer::GetDesc(void* out)
{
    if (out != nullptr)
        std::memcpy(out, &desc, sizeof(desc));
}

bool Buffer::Discard()
{
    Gpu& gpu = Owner();
    // Both tests are needed. After a swap lastUseSerial still belongs to the retired version, so a
    // second discard before any new use would retire an untouched version if usedSinceDiscard were
    // not checked. With last use 7 and completed serial 5, a used version is retired; with
    // completed serial 7 it is simply written again.
    if (!usedSinceDiscard || lastUseSerial <= gpu.Get_Completed_Serial())
        return true; // the GPU reads none of it
    retiredVersions.push_back({lastUseSerial, current});
    Free_Completed_Versions();
    if (!freeVersions.empty()) {
        current = freeVersions.back();
        freeVersions.pop_back();
    } else if (!New_Host_Version(&current)) {
        // No memory for a new version: the oldest retired one is taken once the GPU is done with it,
        // never while it may still be read.
        uint64_t oldest = retiredVersions.front().serial;
        for (const RetiredVersion& retired : retiredVersions)
            oldest = std::min(oldest, retired.serial);
        if (!gpu.Wait_For_Serial(oldest)) {
            // The caller's version is still the last element: reaching this branch means
            // Free_Completed_Versions freed nothing, so it moved nothing either.
            current = retiredVersions.back().record; // the version the caller had stays current
            retiredVersions.pop_back();
            return false;
        }
        Free_Completed_Versions();
        // The wait succeeded for the smallest serial in the list, so at least one version has just
        // become free.
        current = freeVersions.back();
        freeVersions.pop_back();
    }
    usedSinceDiscard = false;
    return true;
}

void Buffer::Free_Completed_Versions()
{
    const uint64_t completed = Owner().Get_Completed_Serial();
    // Removal moves the last element into the gap, so i stays put to test the moved one. With
    // serials 5, 9, 6 and 6 completed, 5 is freed, 6 takes its place and is freed next, and 9
    // remains. Order in the list is not kept.
    for (size_t i = 0; i < retiredVersions.size();) {
        if (retiredVersions[i].serial <= completed) {
            freeVersions.push_back(retiredVersions[i].record);
            retiredVersions[i] = retiredVersions.back();
            retiredVersions.pop_back();
        } else {
            ++i;
        }
    }
}

// ---- device side ----

HRESULT Gpu::CreateBuffer(const GPU_BUFFER_DESC* desc, const GPU_SUBRESOURCE_DATA* initial, GpuBuffer** out)
{
    if (desc == nullptr || desc->ByteWidth == 0)
        return E_INVALIDARG;
    // Without an out pointer the call only checks the description and creates nothing.
    if (out == nullptr)
        return S_FALSE;
    *out = nullptr;
    if (device == VK_NULL_HANDLE)
        return E_FAIL;
    Buffer* buffer = Buffer::Create(*this, *desc, initial != nullptr ? initial->pSysMem : nullptr);
    if (buffer == nullptr)
        return E_OUTOFMEMORY;
    *out = buffer;
    return S_OK;
}

void Gpu::Full_Barrier(VkCommandBuffer commands)
{
    VkMemoryBarrier2 barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER_2;
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    VkDependencyInfo dependency = {};
    dependency.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
    dependency.memoryBarrierCount = 1;
    dependency.pMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
    ++barrierCount;
}

// Prepares the main command buffer for a transfer. Copies are not allowed inside a rendering, so
// it is ended first; the barrier then makes earlier writes visible to the copy. That barrier
// covers attachment writes too, hence the cleared flag, while the copy itself still needs a
// barrier before the next draw.
void Gpu::Begin_Main_Transfer()
{
    End_Rendering();
    Full_Barrier(Main_Commands());
    barrierBeforeNextDraw = true;
    attachmentsWritten = false;
}

VkCommandBuffer Gpu::Get_Upload_Command_Buffer(ResourceBase* resource)
{
    FrameRecord& frame = Current_Frame();
    // No command recorded so far in this frame refers to the resource (its last use is from an earlier
    // frame): the copy can run ahead of the frame.
    bool upload = resource != nullptr && resource->lastUseSerial < Current_Serial() && !serialSubmission;
    if (upload && !frame.uploadUsed) {
        VkCommandBufferBeginInfo beginInfo = {};
        beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        // An upload buffer that cannot begin leaves the copy to the main buffer, in order.
        upload = vkBeginCommandBuffer(frame.uploadCommands, &beginInfo) == VK_SUCCESS;
        if (upload) {
            frame.uploadUsed = true;
            ++uploadBatch;
            // Orders the batch's copies after work submitted earlier to the queue, which may still
            // be using the same resources.
            Full_Barrier(frame.uploadCommands);
        }
    } else if (upload && resource->uploadBatch == uploadBatch) {
        // Two copies into one resource have no order between them without a barrier, so
        // overlapping writes could land either way round.
        Full_Barrier(frame.uploadCommands); // written before in this batch
    }
    if (upload) {
        resource->uploadBatch = uploadBatch;
        return frame.uploadCommands;
    }
    Begin_Main_Transfer();
    // From here on, further uploads to this resource in the same frame also take the main buffer
    // and so stay behind this one.
    if (resource != nullptr)
        resource->lastUseSerial = Current_Serial();
    return frame.mainCommands;
}

HRESULT Gpu::Map_Buffer(Buffer& buffer, uint32_t mapType, uint32_t mapFlags, GPU_MAPPED_SUBRESOURCE* out)
{
    const GPU_BUFFER_DESC& desc = buffer.Desc();
    if (desc.Usage == D3D11_USAGE_DYNAMIC) {
        if (mapType == D3D11_MAP_WRITE_DISCARD) {
            if (!buffer.Discard())
                return E_OUTOFMEMORY; // the caller skips this write
        } else if (mapType != D3D11_MAP_WRITE_NO_OVERWRITE) {
            return E_INVALIDARG;
        }
    } else if (desc.Usage == D3D11_USAGE_STAGING) {
        if (mapType < D3D11_MAP_READ || mapType > D3D11_MAP_READ_WRITE)
            return E_INVALIDARG;
        // The CPU may touch staging memory only once the GPU has finished with it. With last use 8
        // and completed serial 6 the call waits, or returns at once if the caller asked not to
        // wait.
        if (buffer.lastUseSerial > completedSerial) {
            if (mapFlags & D3D11_MAP_FLAG_DO_NOT_WAIT)
                return DXGI_ERROR_WAS_STILL_DRAWING;
            if (!Flush_And_Wait() && deviceLost)
                return DXGI_ERROR_DEVICE_REMOVED;
        }
    } else {
        return E_INVALIDARG;
    }
    // Read after Discard, which may have switched to another version with a different pointer.
    out->pData = buffer.Current().pointer;
    out->RowPitch = desc.ByteWidth;
    out->DepthPitch = desc.ByteWidth;
    return S_OK;
}

void Gpu::Update_Buffer(Buffer& buffer, const GPU_BOX* box, const void* data)
{
    const GPU_BUFFER_DESC& desc = buffer.Desc();
    const uint32_t left = box != nullptr ? box->left : 0;
    const uint32_t right = box != nullptr ? box->right : desc.ByteWidth;
    if (right <= left || right > desc.ByteWidth)
        return;
    if (desc.Usage == D3D11_USAGE_DYNAMIC || desc.Usage == D3D11_USAGE_STAGING)
        return;
    if (!Recording())
        return;
    UploadAllocation upload;
    if (!Allocate_Upload(right - left, 16, &upload))
        return;
    std::memcpy(upload.pointer, data, right - left);
    VkCommandBuffer commands = Get_Upload_Command_Buffer(&buffer);
    // The box is in bytes along x: left 64 and right 96 upload 32 bytes, written 64 bytes into the
    // current version.
    const VkBufferCopy region = {upload.offset, buffer.Current().offset + left, right - left};
    vkCmdCopyBuffer(commands, upload.buffer, buffer.Current().buffer, 1, &region);
}

void Gpu::Copy_Buffer_Region(Buffer& destination, uint32_t x, Buffer& source, const GPU_BOX* box)
{
    uint64_t left = 0;
    // Without a box the smaller of the two widths is copied: 256 bytes into a 128-byte buffer at x
    // 0 gives 128. The 64-bit types keep x + size from wrapping in the range test below.
    uint64_t right = std::min(source.Byte_Width(), destination.Byte_Width());
    if (box != nullptr) {
        left = box->left;
        right = box->right;
    }
    const uint64_t size = right > left ? right - left : 0;
    if (size == 0 || right > source.Byte_Width() || x + size > destination.Byte_Width())
        return;
    if (!Recording())
        return;
    Begin_Main_Transfer();
    // Marking both buffers makes later uploads to them in this frame follow the copy, and makes a
    // discard retire the version used here.
    source.Mark_Used(Current_Serial());
    destination.Mark_Used(Current_Serial());
    const VkBufferCopy region = {source.Current().offset + left, destination.Current().offset + x, size};
    vkCmdCopyBuffer(Main_Commands(), source.Current().buffer, destination.Current().buffer, 1, &region);
}

} // namespace vkdev
