/*
 * Lays fading track marks on the ground behind moving objects and draws them as textured strips.
 * The manager keeps a fixed pool of tracks on two linked lists, free and used; bindTrack moves one
 * to the used list, and releaseTrack moves it back. A bound track is fed through addTrackPoint and
 * endTrack, which write left and right corner pairs (edges) into a ring buffer. updateFading ages
 * the edges and reclaims detached tracks once they are empty. In a frame, Render only reports edge
 * counts, and drawTracks afterwards writes the strips into one shared vertex buffer and draws
 * them. init has to run before the first bindTrack, because it fills the pool.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"

#include "BaseLib/Boxes.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Marks count as switched off while there is no global data.
bool trackMarksOn()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->makeTrackMarks;
}

uint8_t trackChannel(float value)
{
    // Clamping comes before the cast because converting an out-of-range float to uint8_t is
    // undefined; 1.2 gives 306, held at 255.
    return static_cast<uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

} // namespace

// ---- track ----

TerrainTracksRenderObjClass::~TerrainTracksRenderObjClass()
{
    if (m_texture != nullptr)
        m_texture->Release_Ref();
}

void TerrainTracksRenderObjClass::Render(RenderInfoClass&)
{
    // Nothing is drawn here: the count tells drawTracks that there is work this frame. One edge
    // alone spans no area, so at least two are needed.
    if (trackMarksOn() && m_edgesInUse > 1 && m_system != nullptr)
        m_system->addEdgesToDraw(m_edgesInUse);
}

// The bounds are constants that do not depend on the edges, so adding or dropping points never has
// to update them.
void TerrainTracksRenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere.Center = Vector3(0.0f, 0.0f, 0.0f);
    sphere.Radius = BOUNDS_RADIUS;
}

void TerrainTracksRenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    box.Center = Vector3(0.0f, 0.0f, 0.0f);
    box.Extent = Vector3(BOUNDS_RADIUS, BOUNDS_RADIUS, 1.0f);
}

// Maps an age rank to a ring slot, with k = 0 the oldest edge. With a limit of 100 and the oldest
// in slot 98, k = 3 lands in slot 1.
const TerrainTracksRenderObjClass::Edge& TerrainTracksRenderObjClass::edgeFromOldest(int32_t k) const
{
    const int32_t limit = edgeLimit();
    return m_edges[static_cast<std::size_t>((m_oldest + k) % limit)];
}

// Ring arithmetic must use this one value throughout; if it changes while edges are stored, their
// slots no longer line up, which is why reloadSettings empties the tracks first.
int32_t TerrainTracksRenderObjClass::edgeLimit() const
{
    return m_system != nullptr ? m_system->edgeLimit() : MAX_EDGES;
}

// Empties the ring but keeps the texture, width and binding, so a track in use can go on
// collecting points afterwards.
void TerrainTracksRenderObjClass::forgetPoints()
{
    m_started = false;
    m_ended = true;
    m_edgesInUse = 0;
    m_oldest = 0;
    m_next = 0;
}

// Returns a track to its unbound state and gives up its texture reference. bindTrack calls it
// before setting the new texture and m_bound, since it would wipe both.
void TerrainTracksRenderObjClass::resetTrack()
{
    if (m_texture != nullptr) {
        m_texture->Release_Ref();
        m_texture = nullptr;
    }
    forgetPoints();
    m_edgesAdded = 0;
    m_restart = false;
    m_drawable = nullptr;
    m_bound = false;
}

float TerrainTracksRenderObjClass::groundHeight(float x, float y, Vector3& normal) const
{
    normal = Vector3(0.0f, 0.0f, 1.0f);
    if (TheTerrainLogic == nullptr)
        return 0.0f;
    Coord3D n{0.0f, 0.0f, 1.0f};
    const Object* object = m_drawable != nullptr ? m_drawable->getObject() : nullptr;
    const int32_t layer = object != nullptr ? object->getLayer() : LAYER_GROUND;
    float height = 0.0f;
    // An object on another layer, such as a bridge, gets that layer's height plus a small lift;
    // without a drawable or object the ground is used.
    if (layer != LAYER_GROUND && layer != LAYER_INVALID)
        height = TheTerrainLogic->getLayerHeight(x, y, layer, &n, true) + 0.25f;
    else
        height = TheTerrainLogic->getGroundHeight(x, y, &n);
    normal = Vector3(n.x, n.y, n.z);
    // A height that is not finite would spread into the vertices and into later distance tests, so
    // it is replaced by 0.
    return std::isfinite(height) ? height : 0.0f;
}

void TerrainTracksRenderObjClass::dropOldest()
{
    m_oldest = (m_oldest + 1) % edgeLimit();
    --m_edgesInUse;
}

// Appends one edge across the direction of travel, overwriting the oldest when the ring is full.
// Callers have already checked the spacing and that the coordinates are finite.
void TerrainTracksRenderObjClass::writeEdge(float x, float y, float height, const Vector3& normal, bool transparent)
{
    const int32_t limit = edgeLimit();
    if (m_edgesInUse >= limit)
        dropOldest();
    // m_next may rest at the limit after a write and is wrapped only here, just before it is used.
    if (m_next >= limit)
        m_next = 0;
    Vector3 direction(x - m_last.X, y - m_last.Y, 0.0f);
    const float length = std::sqrt(direction.X * direction.X + direction.Y * direction.Y);
    // Two points at the same x and y have no heading, and the test avoids dividing by zero.
    if (length > 0.0f)
        direction = Vector3(direction.X / length, direction.Y / length, 0.0f);
    // Cross product of heading and ground normal, which tilts the edge with the slope. Heading +x
    // on flat ground gives side (0, -1, 0), so left lies at y + half and right at y - half.
    const Vector3 side(direction.Y * normal.Z - direction.Z * normal.Y, direction.Z * normal.X - direction.X * normal.Z,
                       direction.X * normal.Y - direction.Y * normal.X);
    const float half = m_width / 2.0f;
    Edge& edge = m_edges[static_cast<std::size_t>(m_next)];
    // Both corners are raised by 2 units above the sampled height.
    edge.left = Vector3(x - side.X * half, y - side.Y * half, height - side.Z * half + 2.0f);
    edge.right = Vector3(x + side.X * half, y + side.Y * half, height + side.Z * half + 2.0f);
    // The texture's v flips between 1 and 0 from edge to edge, so each quad spans the texture
    // once. The parity comes from the running total, not from the slot, so it keeps alternating
    // when the ring wraps.
    const float v = (m_edgesAdded & 1) != 0 ? 0.0f : 1.0f;
    edge.leftU = 0.0f;
    edge.leftV = v;
    edge.rightU = 1.0f;
    edge.rightV = v;
    edge.timeAdded = YY3D::Get_Sync_Time();
    // Opacity starts at 0 for a closing edge, for the first edge after a restart and while fewer
    // than two edges are stored, so a strip blends in and out. A closing and a restarting edge
    // side by side also make the quad bridging the gap invisible.
    edge.alpha = transparent || m_restart || m_edgesInUse < 2 ? 0.0f : 1.0f;
    ++m_edgesInUse;
    ++m_edgesAdded;
    ++m_next;
    m_last = Vector3(x, y, height);
    m_restart = false;
}

// The first point only sets the anchor. Later points are measured from the last written edge, not
// from the last call, so short moves add up: with spacing 10 and steps of 4, the distances are 4,
// 8 and 12, and the third call writes an edge.
void TerrainTracksRenderObjClass::addTrackPoint(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    Vector3 normal;
    if (!m_started) {
        m_last = Vector3(x, y, groundHeight(x, y, normal));
        m_started = true;
        // Makes the next written edge transparent, so the new stretch is not visibly joined to
        // older edges still in the ring.
        m_restart = true;
        m_ended = true;
        return;
    }
    m_ended = false;
    const float height = groundHeight(x, y, normal);
    const float dx = x - m_last.X;
    const float dy = y - m_last.Y;
    const float dz = height - m_last.Z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < m_spacing)
        return;
    writeEdge(x, y, height, normal, false);
}

// Closes the current stretch with a transparent end; the next addTrackPoint then starts a new one.
// Further calls return at once through m_ended.
void TerrainTracksRenderObjClass::endTrack(float x, float y)
{
    if (m_ended || !std::isfinite(x) || !std::isfinite(y))
        return;
    // A single edge makes no strip, so there is nothing to fade out.
    if (m_edgesInUse == 1) {
        m_ended = true;
        m_started = false;
        return;
    }
    Vector3 normal;
    const float height = groundHeight(x, y, normal);
    const float dx = x - m_last.X;
    const float dy = y - m_last.Y;
    const float dz = height - m_last.Z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < m_spacing) {
        if (m_edgesInUse > 0) {
            const int32_t limit = edgeLimit();
            // The end is too close for another edge, so the newest one becomes the transparent
            // end. Adding limit - 1 before the modulo finds it wherever m_next stands: slot 99 of
            // 100 for m_next 0 as well as for 100.
            m_edges[static_cast<std::size_t>((m_next + limit - 1) % limit)].alpha = 0.0f;
        }
    } else {
        writeEdge(x, y, height, normal, true);
    }
    m_started = false;
    m_ended = true;
}

// ---- manager ----

TerrainTracksRenderObjClassSystem::TerrainTracksRenderObjClassSystem()
{
    // Only the first manager becomes the global one; a later instance leaves it in place.
    if (TheTerrainTracksManager == nullptr)
        TheTerrainTracksManager = this;
}

TerrainTracksRenderObjClassSystem::~TerrainTracksRenderObjClassSystem()
{
    freeAllTracks();
    if (m_vertexMaterial != nullptr)
        m_vertexMaterial->Release_Ref();
    clearSingleton(TheTerrainTracksManager, this);
}

// Takes the values as configured. createDeviceResources brings the edge limits into range, so it
// has to follow this call.
void TerrainTracksRenderObjClassSystem::readLimits()
{
    if (TheWritableGlobalData == nullptr)
        return;
    m_edgeLimit = TheWritableGlobalData->maxTankTrackEdges;
    m_opaqueEdges = TheWritableGlobalData->maxTankTrackOpaqueEdges;
    m_fadeDelay = TheWritableGlobalData->maxTankTrackFadeDelay;
}

// May be called again: the device buffers are rebuilt, but an existing pool is kept at its size
// and the material is not fetched twice.
void TerrainTracksRenderObjClassSystem::init(SceneClass* scene)
{
    m_scene = scene;
    readLimits();
    createDeviceResources();
    if (m_vertexMaterial == nullptr)
        m_vertexMaterial = VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY);
    m_shaderWord = SHADER_READY;
    if (m_used != nullptr || m_free != nullptr)
        return;
    const int32_t count = TheWritableGlobalData != nullptr ? TheWritableGlobalData->maxTerrainTracks : 0;
    for (int32_t i = 0; i < count; ++i) {
        // The reference that comes with new belongs to the pool and is given back in
        // freeAllTracks.
        auto* track = new TerrainTracksRenderObjClass();
        track->m_system = this;
        pushFront(m_free, track);
    }
}

void TerrainTracksRenderObjClassSystem::createDeviceResources()
{
    releaseDeviceResources();
    // At least two edges are needed for one quad, and the upper bound is the size of a track's own
    // array. Holding the opaque count to the limit keeps the divisor in edgeWeight from going
    // negative.
    m_edgeLimit = std::clamp(m_edgeLimit, 2, TerrainTracksRenderObjClass::MAX_EDGES);
    m_opaqueEdges = std::min(m_opaqueEdges, m_edgeLimit);
    const int32_t tracks = TheWritableGlobalData != nullptr ? std::max(TheWritableGlobalData->maxTerrainTracks, 0) : 0;
    const int32_t indexCount = (m_edgeLimit - 1) * 6;
    m_indexBuffer = new DeviceIndexBufferClass(static_cast<uint16_t>(indexCount), 0); // filled once
    {
        IndexBufferLockClass lock(m_indexBuffer, 0);
        uint16_t* indices = lock.Get_Index_Array();
        // Edge i owns vertices 2i (left) and 2i + 1 (right), and each quad joins it to edge i + 1.
        // For i = 1 the triangles are 2, 3, 5 and 2, 5, 4. The pattern is the same for every
        // track, so one index buffer serves them all.
        for (int32_t i = 0; indices != nullptr && i + 1 < m_edgeLimit; ++i) {
            const auto base = static_cast<uint16_t>(2 * i);
            const uint16_t triangles[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                                           base, static_cast<uint16_t>(base + 3), static_cast<uint16_t>(base + 2)};
            std::copy(std::begin(triangles), std::end(triangles), indices + 6 * i);
        }
    }
    // 16-bit vertex counts: more tracks than fit are simply not drawn past the buffer's end.
    const int32_t vertices = std::clamp(tracks * m_edgeLimit * 2, 2 * m_edgeLimit, 65535);
    m_vertexBuffer =
        new DeviceVertexBufferClass(VERTEX_FORMAT, static_cast<uint16_t>(vertices), USAGE_DYNAMIC, sizeof(Vertex));
}

void TerrainTracksRenderObjClassSystem::releaseDeviceResources()
{
    if (m_vertexBuffer != nullptr) {
        m_vertexBuffer->Release_Ref();
        m_vertexBuffer = nullptr;
    }
    if (m_indexBuffer != nullptr) {
        m_indexBuffer->Release_Ref();
        m_indexBuffer = nullptr;
    }
}

// Edges are dropped before the new limits are read, because stored slots are only valid under the
// limit they were written with. Tracks stay bound and begin again at their next point.
void TerrainTracksRenderObjClassSystem::reloadSettings()
{
    for (TerrainTracksRenderObjClass* track = m_used; track != nullptr; track = track->m_nextInList)
        track->forgetPoints();
    m_edgesToDraw = 0;
    releaseDeviceResources();
    readLimits();
    createDeviceResources();
}

// The head must be that of the list the track is on. Both links end up null, so the track can be
// pushed onto the other list straight away.
void TerrainTracksRenderObjClassSystem::unlink(TerrainTracksRenderObjClass*& head, TerrainTracksRenderObjClass* track)
{
    if (track->m_previousInList != nullptr)
        track->m_previousInList->m_nextInList = track->m_nextInList;
    else if (head == track)
        head = track->m_nextInList;
    if (track->m_nextInList != nullptr)
        track->m_nextInList->m_previousInList = track->m_previousInList;
    track->m_nextInList = nullptr;
    track->m_previousInList = nullptr;
}

void TerrainTracksRenderObjClassSystem::pushFront(TerrainTracksRenderObjClass*& head,
                                                  TerrainTracksRenderObjClass* track)
{
    track->m_previousInList = nullptr;
    track->m_nextInList = head;
    if (head != nullptr)
        head->m_previousInList = track;
    head = track;
}

TerrainTracksRenderObjClass* TerrainTracksRenderObjClassSystem::bindTrack(RenderObjClass* renderObject, float spacing,
                                                                          const char* textureName)
{
    TerrainTracksRenderObjClass* track = m_free;
    // An exhausted pool yields null, so callers have to cope with getting no track.
    if (track == nullptr)
        return nullptr;
    unlink(m_free, track);
    pushFront(m_used, track);
    float width = DEFAULT_WIDTH;
    if (renderObject != nullptr) {
        const int32_t left = renderObject->Get_Bone_Index("TREADFX01");
        const int32_t right = renderObject->Get_Bone_Index("TREADFX02");
        // Index 0 is treated as no such bone. The width becomes the distance between the two tread
        // bones plus a margin, and the default stays if either is missing.
        if (left > 0 && right > 0) {
            const Vector3 a = renderObject->Get_Bone_Transform(left).Get_Translation();
            const Vector3 b = renderObject->Get_Bone_Transform(right).Get_Translation();
            const Vector3 d(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
            width = std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z) + BONE_WIDTH_EXTRA;
        }
    }
    track->resetTrack();
    track->m_width = width;
    track->m_spacing = spacing;
    track->Set_Forced_Shown(true);
    // The track takes over the texture reference and drops it in resetTrack or its destructor.
    if (TheAssetManager != nullptr && textureName != nullptr && textureName[0] != '\0')
        track->m_texture = TheAssetManager->Get_Texture(textureName);
    track->m_bound = true;
    if (m_scene != nullptr)
        m_scene->Add_Render_Object(track);
    return track;
}

// The track must be on the used list. It loses its marks at once; to let them fade out instead,
// use detachFromDrawable.
void TerrainTracksRenderObjClassSystem::releaseTrack(TerrainTracksRenderObjClass* track)
{
    if (track == nullptr)
        return;
    unlink(m_used, track);
    pushFront(m_free, track);
    track->resetTrack();
    if (track->Peek_Scene() != nullptr)
        track->Remove_From_Scene();
}

// Leaves the track on the used list with its edges, so the marks outlive the object; updateFading
// releases it when the last edge is gone.
void TerrainTracksRenderObjClassSystem::detachFromDrawable(TerrainTracksRenderObjClass* track)
{
    if (track == nullptr)
        return;
    track->m_bound = false;
    track->m_drawable = nullptr;
}

void TerrainTracksRenderObjClassSystem::updateFading()
{
    const uint32_t now = YY3D::Get_Sync_Time();
    // A delay of at least 1 avoids a division by zero.
    const float delay = static_cast<float>(std::max(m_fadeDelay, 1));
    TerrainTracksRenderObjClass* track = m_used;
    while (track != nullptr) {
        // Taken before the body runs, since releaseTrack moves the track to the free list and
        // changes its links.
        TerrainTracksRenderObjClass* next = track->m_nextInList;
        // With marks switched off the stretch is broken, so switching them on again does not draw
        // a line from the old position.
        if (!trackMarksOn())
            track->m_started = false;
        const int32_t count = track->m_edgesInUse;
        const int32_t limit = track->edgeLimit();
        // Count and start are copied because dropOldest changes both members during the loop.
        const int32_t first = track->m_oldest;
        for (int32_t k = 0; k < count; ++k) {
            auto& edge = track->m_edges[static_cast<std::size_t>((first + k) % limit)];
            // The unsigned subtraction stays correct when the clock wraps round. With a delay of
            // 1000, an age of 250 gives a fade of 0.75.
            const float age = static_cast<float>(now - edge.timeAdded);
            const float fade = std::max(0.0f, 1.0f - age / delay);
            // Edges written as transparent ends stay at 0 and must not be brought back by the fade
            // value.
            if (edge.alpha > 0.0f)
                edge.alpha = fade;
            // Edges are added in time order, so the faded ones are the oldest.
            if (fade <= 0.0f)
                track->dropOldest();
        }
        if (!track->m_bound && track->m_edgesInUse == 0)
            releaseTrack(track);
        track = next;
    }
}

// Thins out the old end of a long track regardless of time. With a limit of 100, 25 opaque edges
// and 100 stored, the newest 25 weigh 1, k = 74 weighs 1 - 1/75 and k = 0 weighs 0. The equality
// test also avoids a zero divisor.
float TerrainTracksRenderObjClassSystem::edgeWeight(int32_t k, int32_t count) const
{
    if (count - 1 - k < m_opaqueEdges || m_edgeLimit == m_opaqueEdges)
        return 1.0f;
    return 1.0f - static_cast<float>(count - m_opaqueEdges - k) / static_cast<float>(m_edgeLimit - m_opaqueEdges);
}

// Only red, green and blue are filled; the top byte stays 0 so that drawTracks can add each edge's
// alpha with an OR. Half the diffuse plus the ambient light gives the shade: 1.0 and 0.25 make
// 0.75, stored as 191.
uint32_t TerrainTracksRenderObjClassSystem::vertexColour() const
{
    if (TheWritableGlobalData == nullptr)
        return 0x00FFFFFFu;
    const TerrainLighting& light = TheWritableGlobalData->currentTerrainLighting[0];
    return static_cast<uint32_t>(trackChannel(0.5f * light.diffuse.red + light.ambient.red)) << 16 |
           static_cast<uint32_t>(trackChannel(0.5f * light.diffuse.green + light.ambient.green)) << 8 |
           static_cast<uint32_t>(trackChannel(0.5f * light.diffuse.blue + light.ambient.blue));
}

// Every way out sets m_edgesToDraw back to 0, so the tracks have to be rendered again before the
// next call draws anything.
void TerrainTracksRenderObjClassSystem::drawTracks(bool reflectionPass)
{
    m_lastDrawCalls = 0;
    m_lastVertices = 0;
    if (m_used == nullptr || reflectionPass) {
        m_edgesToDraw = 0;
        return;
    }
    if (m_edgesToDraw <= 1 || m_vertexBuffer == nullptr || m_indexBuffer == nullptr || !trackMarksOn()) {
        m_edgesToDraw = 0;
        return;
    }
    const uint32_t colour = vertexColour();
    const int32_t capacity = m_vertexBuffer->Get_Vertex_Count();
    struct Written {
        TerrainTracksRenderObjClass* track;
        int32_t base;
        int32_t count;
    };
    std::vector<Written> written;
    {
        // Refilled whole every frame.
        VertexBufferLockClass lock(m_vertexBuffer, LOCK_DISCARD);
        auto* vertices = static_cast<Vertex*>(lock.Get_Data());
        int32_t at = 0;
        for (TerrainTracksRenderObjClass* track = m_used; vertices != nullptr && track != nullptr;
             track = track->m_nextInList) {
            const int32_t count = track->m_edgesInUse;
            // A track that does not fit whole is left out rather than cut, and a shorter one
            // further down the list may still find room.
            if (count <= 1 || !track->Is_Fully_Shown() || at + 2 * count > capacity)
                continue;
            written.push_back({track, at, count});
            for (int32_t k = 0; k < count; ++k) {
                const auto& edge = track->edgeFromOldest(k);
                // Time fade and position weight multiply, so either one alone can make an edge
                // vanish.
                const float a = std::clamp(255.0f * edge.alpha * edgeWeight(k, count), 0.0f, 255.0f);
                const uint32_t diffuse = colour | static_cast<uint32_t>(a) << 24;
                vertices[at++] = {edge.left.X, edge.left.Y, edge.left.Z, diffuse, edge.leftU, edge.leftV};
                vertices[at++] = {edge.right.X, edge.right.Y, edge.right.Z, diffuse, edge.rightU, edge.rightV};
            }
        }
        // The block ends here so that the lock is released before the buffer is drawn from.
        m_lastVertices = at;
    }
    if (!written.empty()) {
        RenderDevice::Set_Material(m_vertexMaterial);
        RenderDevice::Set_Shader(ShaderClass(m_shaderWord));
        RenderDevice::Set_Vertex_Buffer(m_vertexBuffer);
        RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, m_used->Get_Transform());
        for (const Written& w : written) {
            RenderDevice::Set_Engine_Texture(0, w.track->m_texture);
            // The base shifts the shared indices, which start at 0, to this track's first vertex.
            RenderDevice::Set_Index_Buffer(m_indexBuffer, static_cast<uint16_t>(w.base));
            // A strip of n edges has n - 1 quads: 10 edges use 20 vertices and 18 triangles.
            RenderDevice::Draw_Triangles(0, static_cast<uint16_t>(2 * w.count - 2), 0,
                                         static_cast<uint16_t>(2 * w.count));
            ++m_lastDrawCalls;
        }
    }
    m_edgesToDraw = 0;
}

void TerrainTracksRenderObjClassSystem::clearAllTracks()
{
    // releaseTrack takes the head off the used list each time, which is what ends the loop.
    while (m_used != nullptr)
        releaseTrack(m_used);
    m_edgesToDraw = 0;
}

void TerrainTracksRenderObjClassSystem::freeAllTracks()
{
    // Every track goes, bound ones too (their units are gone with the terrain visual).
    while (m_used != nullptr)
        releaseTrack(m_used);
    while (m_free != nullptr) {
        TerrainTracksRenderObjClass* track = m_free;
        unlink(m_free, track);
        // Something else may still hold a reference to the track; with the pointer cleared, Render
        // and edgeLimit do not reach into the manager.
        track->m_system = nullptr;
        track->Release_Ref();
    }
    releaseDeviceResources();
}

int32_t TerrainTracksRenderObjClassSystem::usedCount() const
{
    int32_t n = 0;
    for (const TerrainTracksRenderObjClass* t = m_used; t != nullptr; t = t->m_nextInList)
        ++n;
    return n;
}

int32_t TerrainTracksRenderObjClassSystem::freeCount() const
{
    int32_t n = 0;
    for (const TerrainTracksRenderObjClass* t = m_free; t != nullptr; t = t->m_nextInList)
        ++n;
    return n;
}
