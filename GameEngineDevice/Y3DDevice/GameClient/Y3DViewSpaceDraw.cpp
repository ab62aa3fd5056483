/*
 * Draws many small view-space items by reusing one static index buffer for every batch.
 * makeItemIndexBuffer fills that buffer once with 16-bit indices; drawViewSpaceItems then copies
 * each batch of vertices into a fresh dynamic range and draws it. Vertex numbers restart at zero
 * per batch, so the 16-bit limit bounds a batch and not the whole list.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DViewSpaceDraw.h"

#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <cstring>

IndexBufferClass* makeItemIndexBuffer(uint32_t items, uint32_t verticesPerItem, const uint16_t* itemIndices,
                                      uint32_t indicesPerItem)
{
    auto* buffer = new DeviceIndexBufferClass(items * indicesPerItem, 0);
    // The wrapper exists even when the device made no buffer, so its reference is given back
    // before null is returned.
    if (buffer->Get_Core_Buffer() == nullptr) {
        buffer->Release_Ref();
        return nullptr;
    }
    IndexBufferLockClass lock(buffer, 0);
    if (uint16_t* out = lock.Get_Index_Array()) {
        // With 4 vertices per item, index 3 of item 2 becomes 2 * 4 + 3 = 11.
        for (uint32_t item = 0; item < items; ++item)
            for (uint32_t i = 0; i < indicesPerItem; ++i)
                out[item * indicesPerItem + i] = static_cast<uint16_t>(item * verticesPerItem + itemIndices[i]);
    }
    return buffer;
}

void drawViewSpaceItems(const std::vector<ViewSpaceVertex>& vertices, uint32_t verticesPerItem,
                        uint32_t trianglesPerItem, uint32_t batchItems, IndexBufferClass* indices)
{
    if (indices == nullptr || verticesPerItem == 0)
        return;
    // Whole items only: 10 vertices at 4 per item give 2 items, and the last 2 vertices are not
    // drawn.
    const uint32_t items = static_cast<uint32_t>(vertices.size()) / verticesPerItem;
    for (uint32_t first = 0; first < items; first += batchItems) {
        // 250 items in batches of 100 draw as 100, 100 and 50; the index buffer must cover a full
        // batch.
        const uint32_t count = std::min(batchItems, items - first);
        DynamicVBAccessClass range(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, count * verticesPerItem);
        if (!range.Is_Valid())
            return;
        {
            // The inner scope ends the lock before the range is bound and drawn.
            DynamicVBLockClass lock(&range);
            if (uint8_t* out = lock.Get_Formatted_Vertex_Array())
                std::memcpy(out, vertices.data() + size_t(first) * verticesPerItem,
                            size_t(count) * verticesPerItem * sizeof(ViewSpaceVertex));
        }
        RenderDevice::Set_Index_Buffer(indices, 0);
        RenderDevice::Set_Dynamic_Vertex_Buffer(range);
        RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(count * trianglesPerItem), 0,
                                     static_cast<uint16_t>(count * verticesPerItem));
    }
}
