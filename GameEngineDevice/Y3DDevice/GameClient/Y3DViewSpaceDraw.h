#pragma once
// The draw shared by the smudges and the snow: items of a fixed number of view-space vertices
// (44-byte dynamic-format vertices) drawn in batches from a dynamic vertex range over a static index
// buffer that holds the triangles of one full batch. World and view are the caller's (identity for
// view-space vertices). Main thread.

#include <cstdint>
#include <vector>

class IndexBufferClass;

struct ViewSpaceVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour; // 0xAARRGGBB
    float u, v;
    float u2, v2;
};
static_assert(sizeof(ViewSpaceVertex) == 44);

// A static index buffer of `items` items, each `indicesPerItem` indices of base vertex
// verticesPerItem x item; null when the device refused it.
IndexBufferClass* makeItemIndexBuffer(uint32_t items, uint32_t verticesPerItem, const uint16_t* itemIndices,
                                      uint32_t indicesPerItem);
// Draws `vertices` (verticesPerItem each item) in batches of at most `batchItems` items.
void drawViewSpaceItems(const std::vector<ViewSpaceVertex>& vertices, uint32_t verticesPerItem,
                        uint32_t trianglesPerItem, uint32_t batchItems, IndexBufferClass* indices);
