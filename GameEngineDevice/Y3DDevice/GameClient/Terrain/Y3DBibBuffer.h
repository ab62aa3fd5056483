#pragma once
// Y3DBibBuffer: the flat textured quadrilaterals under buildings (bibs), keyed by the owning
// object's or drawable's id, drawn in one pass with two textures: "TBBib.tga" for the normal bibs,
// "TBRedBib.tga" for highlighted ones (normal bibs first, then the highlighted).
//
// Up to 1,000 bibs, and the buffers hold all of them (4,000 vertices, 6,000 indices), so a large
// base never loses bibs. Main thread only.

#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/GameType.h"

#include <array>
#include <cstdint>

class DeviceIndexBufferClass;
class DeviceVertexBufferClass;
class TextureClass;

class Y3DBibBuffer {
public:
    static constexpr int32_t MAX_BIBS = 1000;
    static constexpr int32_t VERTEX_CAPACITY = 4 * MAX_BIBS;
    static constexpr int32_t INDEX_CAPACITY = 6 * MAX_BIBS;
    // Position, diffuse colour, one coordinate pair.
    static constexpr uint32_t VERTEX_FORMAT = 322;
    static constexpr uint32_t SHADER_BIBS = 0x000184B7;

    struct Vertex {
        float x, y, z;
        uint32_t diffuse;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 24);

    struct Bib {
        Vector3 corners[4];
        bool highlight = false;
        int32_t reserved = 0;
        ObjectID objectId = INVALID_ID;
        DrawableID drawableId = INVALID_DRAWABLE_ID;
        bool free = true;
    };

    Y3DBibBuffer();
    ~Y3DBibBuffer();
    Y3DBibBuffer(const Y3DBibBuffer&) = delete;
    Y3DBibBuffer& operator=(const Y3DBibBuffer&) = delete;

    // The entry with that id (not free), else the first free one, else a new one below 1,000, else
    // the bib is dropped.
    void addBib(const Vector3 corners[4], ObjectID objectId, bool highlight);
    void addBibDrawable(const Vector3 corners[4], DrawableID drawableId, bool highlight);
    void removeBib(ObjectID objectId);
    void removeBibDrawable(DrawableID drawableId);
    void removeHighlighting();
    void clearAllBibs();
    void freeResources();
    void allocateResources();
    // Fills the buffers when changed, then draws the normal and the highlighted part.
    void renderBibs();
    void fillBuffers();

    int32_t getBibCount() const { return m_bibCount; }
    const Bib& getBib(int32_t i) const { return m_bibs[static_cast<std::size_t>(i)]; }
    int32_t getIndexCount() const { return m_indexCount; }
    int32_t getNormalIndexCount() const { return m_normalIndexCount; }
    int32_t getVertexCount() const { return m_vertexCount; }
    int32_t getNormalVertexCount() const { return m_normalVertexCount; }
    DeviceVertexBufferClass* peekVertexBuffer() const { return m_vertexBuffer; }
    DeviceIndexBufferClass* peekIndexBuffer() const { return m_indexBuffer; }
    TextureClass* peekBibTexture() const { return m_bibTexture; }
    TextureClass* peekHighlightTexture() const { return m_highlightTexture; }
    // The vertex colour: the first current terrain light's ambient + diffuse, each channel capped at 1.
    static uint32_t bibColour();

private:
    int32_t slotFor(bool byObject, uint32_t id);
    void place(int32_t slot, const Vector3 corners[4], bool highlight, ObjectID objectId, DrawableID drawableId);

    DeviceVertexBufferClass* m_vertexBuffer = nullptr;
    DeviceIndexBufferClass* m_indexBuffer = nullptr;
    TextureClass* m_bibTexture = nullptr;
    TextureClass* m_highlightTexture = nullptr;
    int32_t m_indexCount = 0;
    int32_t m_normalIndexCount = 0;
    int32_t m_normalVertexCount = 0;
    int32_t m_vertexCount = 0;
    std::array<Bib, MAX_BIBS> m_bibs{};
    int32_t m_bibCount = 0;
    bool m_changed = true;
    bool m_initialised = false;
};
