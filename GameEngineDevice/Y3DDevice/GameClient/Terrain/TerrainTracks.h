#pragma once
// Tread marks. TerrainTracksRenderObjClassSystem (TheTerrainTracksManager, made by the terrain
// visual) creates MaxTerrainTracks TerrainTracksRenderObjClass objects once and hands them out to
// the model draws of units that leave tracks: bindTrack when the model is made, addTrackPoint each
// move, endTrack while airborne, detachFromDrawable when the drawable goes. A track is a ring of
// edges (cross-sections of the tread) on the ground; edges fade by age and the newest
// `opaque edges` stay fully drawn. All tracks draw in one batch from one dynamic vertex buffer and
// one shared index pattern, one draw per track by base vertex.
//
// Limits: the edge limit is clamped to 2..200, the opaque edges to at most the edge limit.
// Time: the renderer's synchronised time (YY3D::Get_Sync_Time), milliseconds; display-only, never
// read by the logic. Main thread only.

#include "BaseLib/Vector3.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <array>
#include <cstdint>

class Drawable;
class TextureClass;
class VertexMaterialClass;
class TerrainTracksRenderObjClassSystem;

class TerrainTracksRenderObjClass final : public Y3DMPO, public RenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(TerrainTracksRenderObjClass, "TerrainTracksRenderObjClass")
public:
    static constexpr int32_t MAX_EDGES = 200;
    static constexpr float BOUNDS_RADIUS = 4000.0f;

    struct Edge {
        Vector3 left;
        Vector3 right;
        float leftU = 0.0f, leftV = 0.0f;
        float rightU = 0.0f, rightV = 0.0f;
        uint32_t timeAdded = 0;
        float alpha = 0.0f;
    };

    TerrainTracksRenderObjClass() = default;

    // --- RenderObjClass.
    RenderObjClass* Clone() const override { return nullptr; }
    int32_t Get_Class_Id() const override { return CLASS_ID_TERRAIN_TRACKS; }
    // Only counts the edges for the manager's batch (MakeTrackMarks on, more than one edge).
    void Render(RenderInfoClass& info) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;

    // --- Called by the bound unit's model draw.
    // Starts the strip at the first point; later points add an edge once they are `spacing` away.
    // Non-finite input adds nothing.
    void addTrackPoint(float x, float y);
    // Closes the strip with a transparent edge (the unit left the ground or hid).
    void endTrack(float x, float y);
    // The next edge starts the strip transparent (the unit is significantly airborne).
    void setAirborne() { m_restart = true; }
    void setDrawable(Drawable* drawable) { m_drawable = drawable; }

    // --- State.
    int32_t edgesInUse() const { return m_edgesInUse; }
    int32_t edgesAdded() const { return m_edgesAdded; }
    int32_t oldestEdge() const { return m_oldest; }
    int32_t nextEdge() const { return m_next; }
    const Edge& edge(int32_t ringIndex) const { return m_edges[static_cast<std::size_t>(ringIndex)]; }
    // The k-th edge in use counted from the oldest.
    const Edge& edgeFromOldest(int32_t k) const;
    float width() const { return m_width; }
    float spacing() const { return m_spacing; }
    bool isBound() const { return m_bound; }
    bool isStarted() const { return m_started; }
    bool isEnded() const { return m_ended; }
    Drawable* drawable() const { return m_drawable; }
    TextureClass* peekTexture() const { return m_texture; }

protected:
    ~TerrainTracksRenderObjClass() override;

private:
    friend class TerrainTracksRenderObjClassSystem;

    // Back to the unbound state: no points, no drawable, the bounds of a new track.
    void resetTrack();
    void forgetPoints();
    // The ground under a track point, lifted by 0.25 on a bridge layer.
    float groundHeight(float x, float y, Vector3& normal) const;
    void writeEdge(float x, float y, float height, const Vector3& normal, bool transparent);
    void dropOldest();
    int32_t edgeLimit() const;

    TextureClass* m_texture = nullptr;
    int32_t m_edgesInUse = 0;
    int32_t m_edgesAdded = 0;
    Drawable* m_drawable = nullptr;
    std::array<Edge, MAX_EDGES> m_edges{};
    Vector3 m_last;
    int32_t m_oldest = 0;
    int32_t m_next = 0;
    bool m_started = false;
    bool m_bound = false;
    float m_width = 0.0f;
    float m_spacing = 0.0f;
    bool m_restart = false;
    bool m_ended = true;
    TerrainTracksRenderObjClass* m_nextInList = nullptr;
    TerrainTracksRenderObjClass* m_previousInList = nullptr;
    TerrainTracksRenderObjClassSystem* m_system = nullptr;
};

// The tracks manager (TheTerrainTracksManager while it exists).
class TerrainTracksRenderObjClassSystem {
public:
    static constexpr uint32_t VERTEX_FORMAT = 322; // position, diffuse, one coordinate pair
    static constexpr uint32_t SHADER_MADE = 0x0008441B;
    static constexpr uint32_t SHADER_READY = 0x000984B3;
    static constexpr float DEFAULT_WIDTH = 14.0f;
    static constexpr float BONE_WIDTH_EXTRA = 4.0f;

    struct Vertex {
        float x, y, z;
        uint32_t diffuse;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 24);

    TerrainTracksRenderObjClassSystem();
    ~TerrainTracksRenderObjClassSystem();
    TerrainTracksRenderObjClassSystem(const TerrainTracksRenderObjClassSystem&) = delete;
    TerrainTracksRenderObjClassSystem& operator=(const TerrainTracksRenderObjClassSystem&) = delete;

    void init(SceneClass* scene);
    void createDeviceResources();
    void releaseDeviceResources();
    // Used tracks forget their points, the limits are read again and the buffers re-made.
    void reloadSettings();

    // A free track bound to `renderObject`'s tread (width from "TREADFX01"/"TREADFX02" + 4, else 14),
    // or null when none is free.
    TerrainTracksRenderObjClass* bindTrack(RenderObjClass* renderObject, float spacing, const char* textureName);
    void releaseTrack(TerrainTracksRenderObjClass* track);
    // The unit lets go: the track fades out and returns to the free list by itself.
    static void detachFromDrawable(TerrainTracksRenderObjClass* track);

    // Once per rendered frame: fade and drop old edges, release unbound empty tracks.
    void updateFading();
    // After the terrain (nothing during the water reflection pass).
    void drawTracks(bool reflectionPass = false);
    // Terrain visual reset: every used track back to the free list.
    void clearAllTracks();
    // Teardown: every track is deleted, bound or not.
    void freeAllTracks();

    // --- State.
    int32_t edgeLimit() const { return m_edgeLimit; }
    int32_t opaqueEdges() const { return m_opaqueEdges; }
    int32_t fadeDelay() const { return m_fadeDelay; }
    int32_t edgesToDraw() const { return m_edgesToDraw; }
    void addEdgesToDraw(int32_t edges) { m_edgesToDraw += edges; }
    int32_t usedCount() const;
    int32_t freeCount() const;
    TerrainTracksRenderObjClass* firstUsed() const { return m_used; }
    DeviceVertexBufferClass* peekVertexBuffer() const { return m_vertexBuffer; }
    DeviceIndexBufferClass* peekIndexBuffer() const { return m_indexBuffer; }
    uint32_t shaderWord() const { return m_shaderWord; }
    // Draw calls of the last drawTracks and the vertices written by it.
    int32_t lastDrawCalls() const { return m_lastDrawCalls; }
    int32_t lastVerticesWritten() const { return m_lastVertices; }
    // The alpha weight of the k-th of `count` edges counted from the oldest.
    float edgeWeight(int32_t k, int32_t count) const;

private:
    static void unlink(TerrainTracksRenderObjClass*& head, TerrainTracksRenderObjClass* track);
    static void pushFront(TerrainTracksRenderObjClass*& head, TerrainTracksRenderObjClass* track);
    void readLimits();
    uint32_t vertexColour() const;

    DeviceVertexBufferClass* m_vertexBuffer = nullptr;
    DeviceIndexBufferClass* m_indexBuffer = nullptr;
    VertexMaterialClass* m_vertexMaterial = nullptr;
    uint32_t m_shaderWord = SHADER_MADE;
    TerrainTracksRenderObjClass* m_used = nullptr;
    TerrainTracksRenderObjClass* m_free = nullptr;
    SceneClass* m_scene = nullptr;
    int32_t m_edgesToDraw = 0;
    int32_t m_edgeLimit = 100;
    int32_t m_opaqueEdges = 25;
    int32_t m_fadeDelay = 300000;
    int32_t m_lastDrawCalls = 0;
    int32_t m_lastVertices = 0;
};
