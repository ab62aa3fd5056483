#pragma once
// BaseHeightMapRenderObjClass (TheTerrainRenderObject): the render object that stands for the whole
// terrain of the loaded map. It binds the visual's render-mode map, keeps the height range, the
// scorch marks with their shared buffers and the display-only cliff bits, answers the ground
// queries and the ray cast, computes the static vertex light, and releases and re-acquires its
// device resources around a device reset (it is the device's one RenderCleanupHook).
//
// Heights, normals, stored cliff bits and line of sight are the logic height field's answers
// (HeightFieldQueries on the terrain visual's logic map, else on the bound map): one height field,
// one implementation. The cliff bits of updateCliffCells/isCliffCell serve drawing only.
//
// The tree, prop, bib and waypoint buffers are companions it owns and forwards to; the road and
// bridge buffers, water, tracks, smudges and snow join with their own work. HeightMapRenderObjClass (HeightMap.h) draws the ground.
//
// Units: a cell is 10 world units, a height byte 0.625 units. Main thread only.

#include "BaseLib/Boxes.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/Snapshot.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class WorldHeightMap;
class SceneIterator;
class DeviceVertexBufferClass;
class DeviceIndexBufferClass;
class ScorchTextureClass;
class CloudMapTerrainTextureClass;
class LightMapTerrainTextureClass;
class TextureClass;
class VertexMaterialClass;
class TerrainLogic;
class GeometryInfo;
class Y3DShroud;
class Y3DTreeBuffer;
class Y3DPropBuffer;
class Y3DBibBuffer;
class Y3DWaypointBuffer;
class Y3DTreeDrawModuleData;
class Object;

// What the render device calls around a device reset. Exactly one hook is current: the terrain
// render object registers itself when it is made, and leaves when it is destroyed.
class RenderCleanupHook {
public:
    virtual ~RenderCleanupHook();
    virtual void releaseResources() = 0;
    virtual void reacquireResources() = 0;
    // Makes `hook` the current one and routes the device's reset listeners to it.
    static void install(RenderCleanupHook* hook);
    static RenderCleanupHook* current() { return s_current; }

private:
    static void releaseCurrent();
    static void reacquireCurrent();
    static inline RenderCleanupHook* s_current = nullptr;
};

class BaseHeightMapRenderObjClass : public RenderObjClass, public RenderCleanupHook, public Snapshot {
public:
    static constexpr int32_t MAX_SCORCHES = 500;
    static constexpr int32_t SCORCH_VERTEX_CAPACITY = 8194;
    static constexpr int32_t SCORCH_INDEX_CAPACITY = 6 * SCORCH_VERTEX_CAPACITY;
    // Position, diffuse colour, one coordinate pair (24 bytes).
    static constexpr uint32_t SCORCH_VERTEX_FORMAT = 322;
    static constexpr int32_t SCORCH_PICTURES = 9;
    // Larger radii would cover more grid points than the shared buffer holds.
    static constexpr float MAX_SCORCH_RADIUS = 400.0f;
    static constexpr uint32_t SHADER_UNATTACHED = 0x0008441B;
    static constexpr uint32_t SHADER_ATTACHED = 0x0029441B;
    static constexpr uint32_t SHADER_SCORCH = 0x000984B3;
    // Ray casts answer this surface type.
    static constexpr int32_t TERRAIN_SURFACE_TYPE = 13;

    struct Scorch {
        Vector3 location;
        float radius = 0.0f;
        int32_t type = 0;
    };
    struct ScorchVertex {
        float x, y, z;
        uint32_t diffuse;
        float u, v;
    };
    static_assert(sizeof(ScorchVertex) == 24);

    BaseHeightMapRenderObjClass();

    // --- RenderObjClass.
    RenderObjClass* Clone() const override { return nullptr; }
    int32_t Get_Class_Id() const override { return CLASS_ID_HEIGHT_MAP; }
    // Joins (and leaves) the scene's frame-update list too.
    void On_Added_To_Scene(SceneClass* newScene) override;
    void On_Removed_From_Scene(SceneClass* oldScene) override;
    // The first triangle hit in row-then-column order of the cells the ray passes; a ray that
    // starts under the ground hits nothing (so picks never stick below the terrain).
    bool Cast_Ray(RayCollisionQuery& query) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;

    // --- Own operations.
    virtual int32_t attachHeightMap(int32_t drawWidth, int32_t drawHeight, WorldHeightMap* map, SceneIterator* lights,
                                    bool rebuildShoreline);
    virtual int32_t releaseMapResources();
    virtual void updateObjectBuffers(CameraClass* camera, bool viewChanged);
    // Keeps the drawn window over what the camera sees and runs the queued rebuilds (the tactical
    // view calls it after every camera update).
    virtual void trackCamera(CameraClass* camera, SceneIterator* lights) {}
    virtual void adjustTerrainLOD(int32_t delta);
    virtual void updatePartialRegion(const IRegion2D& region, WorldHeightMap* map, SceneIterator* lights) = 0;
    virtual void invalidateAll();
    virtual void heightsChanged(const IRegion2D& region);
    virtual void oversizeTerrain(int32_t cells) {}
    virtual void reset();
    virtual int32_t threeWayBlendCount(bool drawnOnly) const { return 0; }
    virtual void updateBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, WorldHeightMap* map,
                             SceneIterator* lights) = 0;

    // --- RenderCleanupHook.
    void releaseResources() override;
    void reacquireResources() override;

    // --- Snapshot: version 1 (the tree and prop buffers' blocks follow once they exist).
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // --- Companions: the tree, prop and bib buffers this object owns.
    void addBib(const Vector3 corners[4], ObjectID objectId, bool highlighted);
    void addBibDrawable(const Vector3 corners[4], DrawableID drawableId, bool highlighted);
    void removeBib(ObjectID objectId);
    void removeBibDrawable(DrawableID drawableId);
    void clearAllBibs();
    void removeHighlighting();
    void addProp(int32_t id, const Coord3D& location, float angle, float scale, const AsciiString& modelName);
    void addTree(DrawableID id, const Coord3D& location, float scale, float angle, float randomScaleAmount,
                 const Y3DTreeDrawModuleData* data);
    void removeObjectsUnderFootprint(const Coord3D& location, const GeometryInfo& geometry, float angle);
    void setTextureReduction(int32_t level);
    void notifyTreesOfMovement(const Object& object);
    Y3DTreeBuffer* getTreeBuffer() const { return m_treeBuffer.get(); }
    Y3DPropBuffer* getPropBuffer() const { return m_propBuffer.get(); }
    Y3DBibBuffer* getBibBuffer() const { return m_bibBuffer.get(); }
    Y3DWaypointBuffer* getWaypointBuffer() const { return m_waypointBuffer.get(); }
    void shroudChanged();
    // The terrain visual calls it after the water settings changed.
    void refreshShoreline();
    // The roads rebuild and the bridge buffer mirrors the logic's bridges; it never adds any.
    void logicMapLoaded(const TerrainLogic& terrainLogic, bool flag);
    // The script action that enlarges the drawn terrain: the current object's oversizeTerrain.
    static void oversizeTerrainNow(int32_t cells);
    // The 3D scene draws the tree buffer after the terrain (nothing while there is none).
    static void drawTreeBuffer(RenderInfoClass& info);

    // --- Scorch marks.
    // Radius 0 or less, or not finite, is ignored; above MAX_SCORCH_RADIUS it is clamped.
    void addScorch(const Vector3& location, float radius, int32_t type);
    void drawScorches(RenderInfoClass& info);
    // Refills the buffers when they are stale (what drawScorches runs before drawing).
    void fillScorchBuffers();
    int32_t getScorchCount() const { return m_scorchCount; }
    const Scorch& getScorch(int32_t index) const { return m_scorches[static_cast<std::size_t>(index)]; }
    int32_t getScorchVertexCount() const { return m_scorchVertexCount; }
    int32_t getScorchIndexCount() const { return m_scorchIndexCount; }
    int32_t getScorchesInBuffer() const { return m_scorchesInBuffer; }
    // How many times the buffers were refilled.
    int32_t getScorchFills() const { return m_scorchFills; }
    // Texture coordinates of a scorch vertex at grid point (gx, gy) world units.
    static void scorchCoordinates(const Scorch& scorch, float gx, float gy, float& u, float& v);

    // --- Shoreline tiles (see ShorelineTiles.cpp): cells where the water meets the ground carry the
    // water depth at their corners; drawn into destination alpha only for the water to blend with.
    struct ShorelineTile {
        int32_t cell = 0;    // x in the low 16 bits, y in the high 16 bits (array cells)
        Vector3 corners[4];  // (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1); z the ground
        float depth[4] = {}; // (water - ground) / depth scale per corner
    };
    struct ShorelineIndexEntry {
        int32_t firstTile = 0;
        int32_t tileCount = 0;
        uint16_t minOther = 0;
        uint16_t maxOther = 0;
    };
    static constexpr int32_t SHORELINE_TILES_START = 4096;
    static constexpr int32_t SHORELINE_TILES_STEP = 512;
    static constexpr int32_t SHORELINE_BATCH_VERTICES = 2048;
    static constexpr int32_t SHORELINE_BATCH_INDICES = 3072;
    static constexpr uint32_t SHADER_SHORELINE = 0x00094013;
    // The corner test of array cell (x, y): false for a cell that gets no tile; else `tile` (when
    // given) is filled.
    static bool shorelineCellTest(int32_t x, int32_t y, int32_t border, const WorldHeightMap& map, float depthScale,
                                  ShorelineTile* tile);
    // (water - ground) over this at a corner gives its alpha ramp position.
    float shorelineDepthScale() const;
    void addShorelineTile(int32_t x, int32_t y, int32_t border, const WorldHeightMap& map);
    void rebuildShorelineTiles(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const WorldHeightMap& map);
    void indexShorelineTiles();
    void drawShoreline(RenderInfoClass& info);
    void fillShorelineAlphaTexture();
    const std::vector<ShorelineTile>& getShorelineTiles() const { return m_shoreTiles; }
    const std::vector<ShorelineIndexEntry>& getShorelineIndex() const { return m_shoreIndex; }
    bool isShorelineIndexByColumn() const { return m_shoreIndexByColumn; }
    int32_t getShorelineMinKey() const { return m_shoreMinKey; }
    int32_t getShorelineMaxKey() const { return m_shoreMaxKey; }
    int32_t getShorelineTilesDrawn() const { return m_shoreTilesDrawn; }
    int32_t getShorelineBatches() const { return m_shoreBatches; }
    TextureClass* peekShorelineAlphaTexture() const { return m_shorelineAlphaTexture; }
    // The ramp's texel i alpha: min(i, limit).
    static int32_t shorelineRampLimit(float minOpacity, bool depthMode)
    {
        return depthMode ? 255 : static_cast<int32_t>(minOpacity * 255.0f);
    }

    // --- Queries (see HeightMapQueries.cpp).
    float heightAndNormalAt(float x, float y, Coord3D* normal) const;
    float maxCornerHeightAt(float x, float y) const;
    bool isLineOfSightClear(const Coord3D& from, const Coord3D& to) const;
    bool mapCliffStateAt(float x, float y) const;
    bool isCliffCell(int32_t cellX, int32_t cellY) const;
    void updateCliffCells(bool partial, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
    // The ground the camera can see: the frustum's corner edges cut at the lowest height.
    bool cameraTerrainBox(CameraClass& camera, AxisBoxClass* box) const;
    uint32_t litColourAt(int32_t cellX, int32_t cellY) const;
    // Ambient + the given lights + the global terrain lights, clamped, as ARGB with `alpha`.
    static uint32_t shadeVertex(const Vector3& vertex, const Vector3* lightDirections, const Vector3& normal,
                                SceneIterator* lights, uint8_t alpha);
    // shadeVertex at map corner (x, y): normal from central differences (neighbours outside the map
    // at its nearest edge sample).
    static uint32_t litCorner(const WorldHeightMap& map, int32_t x, int32_t y, const Vector3* lightDirections,
                              SceneIterator* lights, uint8_t alpha);
    // The normal of map corner (x, y) from central differences (neighbours outside the map at its
    // nearest edge sample): what the vertex fill and the relighting use.
    static Vector3 cornerNormal(const WorldHeightMap& map, int32_t x, int32_t y);
    // The global terrain lights' directions toward the ground (MAX_GLOBAL_LIGHTS entries).
    static void globalLightDirections(Vector3* directions);

    // --- State.
    WorldHeightMap* getMap() const { return m_map; }
    float getMinHeight() const { return m_minHeight; }
    float getMaxHeight() const { return m_maxHeight; }
    uint32_t getShaderWord() const { return m_shaderWord; }
    bool isFullUpdatePending() const { return m_needFullUpdate; }
    void clearFullUpdatePending() { m_needFullUpdate = false; }
    int32_t getDrawWidth() const { return m_drawWidth; }
    int32_t getDrawHeight() const { return m_drawHeight; }
    DeviceVertexBufferClass* peekScorchVertexBuffer() const { return m_scorchVertexBuffer; }
    DeviceIndexBufferClass* peekScorchIndexBuffer() const { return m_scorchIndexBuffer; }
    ScorchTextureClass* peekScorchTexture() const { return m_scorchTexture; }
    CloudMapTerrainTextureClass* peekCloudTexture() const { return m_cloudTexture; }
    LightMapTerrainTextureClass* peekLightMapTexture() const { return m_lightMapTexture; }
    // The shroud texture this object owns (made with it).
    Y3DShroud* getShroud() const { return m_shroud.get(); }

protected:
    ~BaseHeightMapRenderObjClass() override;

    // The map heights come from: the logic's when the terrain visual has one, else the bound map.
    const WorldHeightMap* heightMap() const;
    // The bound map while the height field it reads is still the logic's current one (a new logic
    // map replaces the old field before the visual has read the new map); null otherwise.
    const WorldHeightMap* boundMap() const;

    int32_t m_drawWidth = 0;
    int32_t m_drawHeight = 0;
    DeviceVertexBufferClass* m_scorchVertexBuffer = nullptr;
    DeviceIndexBufferClass* m_scorchIndexBuffer = nullptr;
    ScorchTextureClass* m_scorchTexture = nullptr;
    int32_t m_scorchVertexCount = 0;
    int32_t m_scorchIndexCount = 0;
    std::array<Scorch, MAX_SCORCHES> m_scorches{};
    int32_t m_scorchCount = 0;
    int32_t m_scorchesInBuffer = 0;
    int32_t m_scorchFills = 0;
    float m_cliffAngle = 45.0f;
    WorldHeightMap* m_map = nullptr;                // owned by the terrain visual
    const WorldHeightMap* m_heightSource = nullptr; // the logic map m_map read its heights from
    bool m_updatingObjects = false;
    bool m_needFullUpdate = false;
    bool m_partialUpdate = false;
    IRegion2D m_partialRegion{};
    float m_minHeight = 0.0f;
    float m_maxHeight = 255.0f * 0.625f;
    std::vector<bool> m_cliffCells;
    uint32_t m_shaderWord = SHADER_UNATTACHED;
    VertexMaterialClass* m_vertexMaterial = nullptr;
    CloudMapTerrainTextureClass* m_cloudTexture = nullptr;
    LightMapTerrainTextureClass* m_lightMapTexture = nullptr;
    TextureClass* m_shorelineAlphaTexture = nullptr;
    std::vector<ShorelineTile> m_shoreTiles;
    std::vector<ShorelineIndexEntry> m_shoreIndex;
    bool m_shoreIndexByColumn = false;
    int32_t m_shoreMinKey = 0;
    int32_t m_shoreMaxKey = 0;
    int32_t m_shoreTilesDrawn = 0;
    int32_t m_shoreBatches = 0;
    float m_shoreOpacity = -1.0f; // the opacity and mode the ramp was last filled for
    bool m_shoreDepthMode = false;
    std::unique_ptr<Y3DShroud> m_shroud;
    std::unique_ptr<Y3DTreeBuffer> m_treeBuffer;
    std::unique_ptr<Y3DPropBuffer> m_propBuffer;
    std::unique_ptr<Y3DBibBuffer> m_bibBuffer;
    std::unique_ptr<Y3DWaypointBuffer> m_waypointBuffer;
};

// Whether a ray start lies under the ground of `map` (inside the array, below its triangles).
bool startsUnderGround(const WorldHeightMap& map, const Vector3& start);
