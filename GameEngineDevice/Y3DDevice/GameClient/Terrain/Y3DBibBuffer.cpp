/*
 * Keeps a slot table of ground quads and turns it into one vertex and one index buffer, refilled
 * only when something changed. Adding, removing, clearing and un-highlighting touch only the table
 * and raise m_changed; renderBibs then calls fillBuffers, which lowers the flag and lays out
 * normal quads before highlighted ones. The split point recorded there lets one pair of buffers
 * serve two draws with different textures. Device buffers can be freed and allocated again without
 * losing the table, while the textures live as long as the object.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBibBuffer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>

namespace {

template <typename T>
void bibReleaseRef(T*& object)
{
    // Nulling the pointer makes a repeated call do nothing, which allocateResources and the
    // destructor rely on when the buffers are already gone.
    if (object != nullptr) {
        object->Release_Ref();
        object = nullptr;
    }
}

TextureClass* clampedTexture(const char* name)
{
    auto* texture = new TextureClass(name, nullptr, 1, 0, true, true);
    texture->Get_Filter().UAddressMode = 1;
    texture->Get_Filter().VAddressMode = 1;
    return texture;
}

} // namespace

Y3DBibBuffer::Y3DBibBuffer()
{
    allocateResources();
    m_bibTexture = clampedTexture("TBBib.tga");
    m_highlightTexture = clampedTexture("TBRedBib.tga");
    m_initialised = true;
}

Y3DBibBuffer::~Y3DBibBuffer()
{
    freeResources();
    bibReleaseRef(m_bibTexture);
    bibReleaseRef(m_highlightTexture);
}

void Y3DBibBuffer::freeResources()
{
    // The table, the counts and the textures stay. Until allocateResources runs again, fillBuffers
    // and renderBibs return early on the null buffers.
    bibReleaseRef(m_vertexBuffer);
    bibReleaseRef(m_indexBuffer);
}

void Y3DBibBuffer::allocateResources()
{
    freeResources();
    m_vertexBuffer = new DeviceVertexBufferClass(VERTEX_FORMAT, VERTEX_CAPACITY + 4, 0, sizeof(Vertex));
    m_indexBuffer = new DeviceIndexBufferClass(INDEX_CAPACITY + 4, 0);
    // New buffers hold no geometry yet, so the next fill must run even if no bib was touched.
    m_changed = true;
}

int32_t Y3DBibBuffer::slotFor(bool byObject, uint32_t id)
{
    // The whole table is searched for the id before a free slot is taken. With slot 0 free and the
    // id in slot 3, the answer is 3; taking slot 0 first would leave the same owner with two
    // quads.
    for (int32_t i = 0; i < m_bibCount; ++i) {
        const Bib& bib = m_bibs[static_cast<std::size_t>(i)];
        if (!bib.free && (byObject ? static_cast<uint32_t>(bib.objectId) : static_cast<uint32_t>(bib.drawableId)) == id)
            return i;
    }
    for (int32_t i = 0; i < m_bibCount; ++i)
        if (m_bibs[static_cast<std::size_t>(i)].free)
            return i;
    // Slots are appended only when no gap is left, so m_bibCount is a high-water mark and not the
    // number of live bibs. At MAX_BIBS the result is -1 and the callers drop the bib.
    if (m_bibCount < MAX_BIBS)
        return m_bibCount++;
    return -1;
}

void Y3DBibBuffer::place(int32_t slot, const Vector3 corners[4], bool highlight, ObjectID objectId,
                         DrawableID drawableId)
{
    // Writes every field of the entry, since a reused slot still holds the corners and highlight
    // flag of its previous owner.
    Bib& bib = m_bibs[static_cast<std::size_t>(slot)];
    std::copy(corners, corners + 4, bib.corners);
    bib.highlight = highlight;
    bib.reserved = 0;
    bib.free = false;
    bib.objectId = objectId;
    bib.drawableId = drawableId;
    m_changed = true;
}

void Y3DBibBuffer::addBib(const Vector3 corners[4], ObjectID objectId, bool highlight)
{
    const int32_t slot = slotFor(true, static_cast<uint32_t>(objectId));
    // The unused id is set to its invalid value, so an entry added for an object is not found
    // under a drawable's id, and the other way round.
    if (slot >= 0)
        place(slot, corners, highlight, objectId, INVALID_DRAWABLE_ID);
}

void Y3DBibBuffer::addBibDrawable(const Vector3 corners[4], DrawableID drawableId, bool highlight)
{
    const int32_t slot = slotFor(false, static_cast<uint32_t>(drawableId));
    if (slot >= 0)
        place(slot, corners, highlight, INVALID_ID, drawableId);
}

void Y3DBibBuffer::removeBib(ObjectID objectId)
{
    for (int32_t i = 0; i < m_bibCount; ++i) {
        Bib& bib = m_bibs[static_cast<std::size_t>(i)];
        if (!bib.free && bib.objectId == objectId) {
            // The slot is only marked free and m_bibCount stays, so the other entries keep their
            // positions and slotFor can hand this one out again.
            bib.free = true;
            bib.objectId = INVALID_ID;
            bib.drawableId = INVALID_DRAWABLE_ID;
            m_changed = true;
        }
    }
}

void Y3DBibBuffer::removeBibDrawable(DrawableID drawableId)
{
    for (int32_t i = 0; i < m_bibCount; ++i) {
        Bib& bib = m_bibs[static_cast<std::size_t>(i)];
        if (!bib.free && bib.drawableId == drawableId) {
            bib.free = true;
            bib.objectId = INVALID_ID;
            bib.drawableId = INVALID_DRAWABLE_ID;
            m_changed = true;
        }
    }
}

void Y3DBibBuffer::removeHighlighting()
{
    for (int32_t i = 0; i < m_bibCount; ++i) {
        Bib& bib = m_bibs[static_cast<std::size_t>(i)];
        if (bib.highlight) {
            // The flag is raised only if a bib really was highlighted, so a call with nothing to
            // do costs no refill. A changed bib moves to the normal part of the buffers at the
            // next fill.
            bib.highlight = false;
            m_changed = true;
        }
    }
}

void Y3DBibBuffer::clearAllBibs()
{
    // Entries are not wiped: every loop stops at m_bibCount, and place overwrites an entry
    // completely when its slot is handed out again.
    m_bibCount = 0;
    m_changed = true;
}

uint32_t Y3DBibBuffer::bibColour()
{
    if (TheWritableGlobalData == nullptr)
        return 0xFFFFFFFFu;
    const TerrainLighting& light = TheWritableGlobalData->currentTerrainLighting[0];
    // The sum is clamped before scaling so that a bright light cannot spill into the neighbouring
    // channel. Ambient 0.5 plus diffuse 0.25 gives 0.75 * 255 = 191.25, stored as 191.
    const auto channel = [](float ambient, float diffuse) {
        return static_cast<uint32_t>(std::clamp(ambient + diffuse, 0.0f, 1.0f) * 255.0f);
    };
    return 0xFF000000u | channel(light.ambient.red, light.diffuse.red) << 16 |
           channel(light.ambient.green, light.diffuse.green) << 8 | channel(light.ambient.blue, light.diffuse.blue);
}

void Y3DBibBuffer::fillBuffers()
{
    if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr || !m_initialised || !m_changed)
        return;
    m_changed = false;
    m_indexCount = m_normalIndexCount = m_vertexCount = m_normalVertexCount = 0;
    VertexBufferLockClass vertexLock(m_vertexBuffer, 0);
    IndexBufferLockClass indexLock(m_indexBuffer, 0);
    auto* vertices = static_cast<Vertex*>(vertexLock.Get_Data());
    uint16_t* indices = indexLock.Get_Index_Array();
    const uint32_t colour = bibColour();
    static constexpr float U[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static constexpr float V[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // Pass 0 writes normal bibs, pass 1 highlighted ones, and the counts at the start of pass 1
    // mark the border. Two normal bibs and one highlighted give normal counts of 8 vertices and 12
    // indices, and totals of 12 and 18.
    for (int32_t pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            m_normalIndexCount = m_indexCount;
            m_normalVertexCount = m_vertexCount;
        }
        for (int32_t i = 0; i < m_bibCount; ++i) {
            const Bib& bib = m_bibs[static_cast<std::size_t>(i)];
            if (bib.free || bib.highlight != (pass == 1))
                continue;
            // A full table still fits: the 1,000th bib tests 3,996 + 4 against 4,000 and 5,994 + 6
            // against 6,000, and neither is greater.
            if (m_vertexCount + 4 > VERTEX_CAPACITY || m_indexCount + 6 > INDEX_CAPACITY)
                break;
            const int32_t n = m_vertexCount;
            for (int32_t c = 0; c < 4; ++c)
                if (vertices != nullptr)
                    vertices[n + c] = Vertex{bib.corners[c].X, bib.corners[c].Y, bib.corners[c].Z, colour, U[c], V[c]};
            // Two triangles share the diagonal from corner 0 to corner 2, so the corners must come
            // in order around the quad. For n = 8 the indices are 8, 9, 10, 8, 10, 11.
            const uint16_t corner[6] = {0, 1, 2, 0, 2, 3};
            for (int32_t k = 0; k < 6; ++k)
                if (indices != nullptr)
                    indices[m_indexCount + k] = static_cast<uint16_t>(n + corner[k]);
            m_vertexCount += 4;
            m_indexCount += 6;
        }
    }
}

void Y3DBibBuffer::renderBibs()
{
    fillBuffers();
    if (m_indexCount == 0 || m_vertexBuffer == nullptr || m_indexBuffer == nullptr)
        return;
    RenderDevice::Set_Index_Buffer(m_indexBuffer, 0);
    RenderDevice::Set_Vertex_Buffer(m_vertexBuffer);
    RenderDevice::Set_Shader(ShaderClass(SHADER_BIBS));
    if (m_normalIndexCount > 0) {
        RenderDevice::Set_Engine_Texture(0, m_bibTexture);
        RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(m_normalIndexCount / 3), 0,
                                     static_cast<uint16_t>(m_normalVertexCount));
    }
    // The second draw starts where the normal part ended. With normal counts of 12 indices and 8
    // vertices out of 18 and 12, it draws 2 triangles from index 12 over the 4 vertices from 8.
    if (m_indexCount > m_normalIndexCount) {
        RenderDevice::Set_Engine_Texture(0, m_highlightTexture);
        RenderDevice::Draw_Triangles(
            static_cast<uint16_t>(m_normalIndexCount), static_cast<uint16_t>((m_indexCount - m_normalIndexCount) / 3),
            static_cast<uint16_t>(m_normalVertexCount), static_cast<uint16_t>(m_vertexCount - m_normalVertexCount));
    }
}
