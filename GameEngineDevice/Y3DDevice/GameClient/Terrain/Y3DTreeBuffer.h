#pragma once
// Y3DTreeBuffer: every tree of the map as batched static geometry. Trees are registered once (model,
// texture, position, scale, angle) and from then on the buffer alone owns their picture: at most
// four vertex/index buffer pairs, one texture atlas of the tree textures (plus ready-made
// "<stem>_tree.dds" textures in slots of their own), a vertex shader that sways the crowns, removal
// under new buildings and the tree state in saves. The motion side (sway, bending, toppling, the
// in-place vertex refresh) is Y3DTreeMotion.cpp.
//
// Limits: 4,000 trees, 64 types, 4 pairs of 60,000 vertices / 64,000 indices, a 100 x 100 placement
// grid, 512 atlas tiles of 64 x 64 base pixels, 65 texture slots, 260 batches, 10 sway channels.
// Trees are never taken out of the array: a removed tree has type -2.
//
// Random draws use the client generator; the sway reads currentTimeMs (display-side values: the
// simulation never reads any of this). Main thread only.

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3i.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CameraClass;
class DeviceIndexBufferClass;
class DeviceVertexBufferClass;
class GeometryInfo;
class LightEnvironmentClass;
class MeshClass;
class Object;
class TextureClass;
class Y3DTreeDrawModuleData;
class Y3DProjectedShadow;

class Y3DTreeBuffer : public Snapshot {
public:
    static constexpr int32_t MAX_TREES = 4000;
    static constexpr int32_t MAX_TYPES = 64;
    static constexpr int32_t MAX_BUFFERS = 4;
    static constexpr int32_t MAX_VERTEX = 60000;
    static constexpr int32_t MAX_INDEX = 64000;
    static constexpr int32_t GRID = 100;
    static constexpr int32_t MAX_TILES = 512;
    static constexpr int32_t MAX_TEXTURES = 65;
    static constexpr int32_t MAX_BATCHES = 260;
    static constexpr int32_t SWAY_CHANNELS = 10;
    static constexpr int32_t SWAY_POINTS = 100;
    static constexpr int32_t TYPE_REMOVED = -2;
    // Position, normal, diffuse colour, one coordinate pair.
    static constexpr uint32_t VERTEX_FORMAT = 0x152;
    static constexpr uint32_t SHADER_TREES = 0x0005441B;
    static constexpr const char* SHADER_FILE = "shaders\\Trees.vso";

    enum ToppleState : int32_t { TOPPLE_UPRIGHT = 0, TOPPLE_FALLING = 1, TOPPLE_FOGGED = 2, TOPPLE_DOWN = 4 };
    enum ToppleOptions : uint32_t { TOPPLE_NO_BOUNCE = 1, TOPPLE_NO_FX = 2 };

    struct Vertex {
        float x, y, z;
        // (sway channel, 1 - darkening x push fraction, trunk base height): read by the vertex shader.
        float nx, ny, nz;
        uint32_t diffuse;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 36);

    struct Tree {
        Coord3D location{};
        float scale = 1.0f;
        float sin = 0.0f;
        float cos = 1.0f;
        int32_t type = 0;
        bool visible = false;
        Vector3 boundsCentre;
        float boundsRadius = 0.0f;
        float depthKey = 0.0f;
        DrawableID drawableId = INVALID_DRAWABLE_ID;
        float pushFraction = 0.0f;
        float pushSpeed = 0.0f;
        float pushDirX = 1.0f;
        float pushDirY = 1.0f;
        ObjectID lastPusher = INVALID_ID;
        uint32_t lastPushFrame = 0;
        int32_t nextInCell = -1;
        int32_t swayChannel = 0;
        int32_t firstVertex = 0;
        int32_t buffer = -1;
        float toppleVelocity = 0.0f;
        float toppleAcceleration = 0.0f;
        Coord3D toppleDirection{};
        int32_t toppleState = TOPPLE_UPRIGHT;
        float fallAngle = 0.0f;
        uint32_t toppleOptions = 0;
        Matrix3D toppleTransform;
        uint32_t sinkFrames = 0;
        // Changed by the last animation step: the refresh rewrites it (also the step it came to rest).
        bool moved = false;
        // The tree's vertices as last written, kept in the vertex cache from cacheOffset (-1: none);
        // valid while cacheGeneration equals the buffer's.
        int32_t cacheOffset = -1;
        uint32_t cacheGeneration = 0;
    };

    struct TreeType {
        MeshClass* mesh = nullptr; // reference held
        Vector3 boundsCentre;      // model space, offset included
        float boundsRadius = 0.0f;
        const Y3DTreeDrawModuleData* data = nullptr;
        int32_t atlasX = 0;
        int32_t atlasY = 0;
        int32_t tileCount = 0;
        int32_t firstTile = 0;
        int32_t tilesPerSide = 0;
        bool halfTile = false;
        Vector3 offset;
        float shadowSize = 0.0f;
        bool doShadow = false;
        TextureClass* ownTexture = nullptr; // reference held
        int32_t textureSlot = 0;
        // The mesh's arrays, kept at creation (the mesh is held, so they stay).
        const Vector3* vertices = nullptr;
        const Vector3* normals = nullptr;  // null without vertex normals
        const Vector2* uvs = nullptr;      // null without coordinates
        const uint32_t* colours = nullptr; // null without vertex colours
        const Vector3i16* polygons = nullptr;
        std::vector<uint16_t> corners; // the polygons' corners in one run (3 per polygon)
        int32_t vertexCount = 0;
        int32_t polygonCount = 0;
        Vector3 emissive;
    };

    struct Batch {
        TextureClass* texture = nullptr; // null: the atlas
        uint16_t startIndex = 0;
        int32_t indexCount = 0;
        uint16_t firstVertex = 0;
        uint16_t vertexCount = 0;
        int32_t buffer = 0;
    };

    Y3DTreeBuffer();
    ~Y3DTreeBuffer() override;
    Y3DTreeBuffer(const Y3DTreeBuffer&) = delete;
    Y3DTreeBuffer& operator=(const Y3DTreeBuffer&) = delete;

    // Registers a tree; dropped when 4,000 exist, when its type cannot be made or when a coordinate
    // is not finite. randomScaleAmount above 0 scales by a client random in [1 - amount, 1 + amount].
    void addTree(DrawableID id, const Coord3D& location, float scale, float angle, float randomScaleAmount,
                 const Y3DTreeDrawModuleData* data);
    void clearAllTrees();
    // One rendered frame of the trees; nothing unless requestDraw ran since the last one.
    void drawTrees(CameraClass* camera, LightEnvironmentClass* lights);
    void requestDraw() { m_drawRequested = true; }
    void markCameraChanged() { m_cameraChanged = true; }
    // Trees near a moving object bend aside or topple.
    void reactToMover(const Object& object);
    // Trees whose trunk (a cylinder 35 high, radius 14) touches the footprint get type -2.
    void removeTreesUnderFootprint(const Coord3D& position, const GeometryInfo& footprint, float angle);
    void setTextureReduction(int32_t level);
    void releaseDeviceResources();
    void createDeviceResources();
    // The placement grid's area (the terrain object sets (0, 0) to the playable size).
    void setBounds(float minX, float minY, float maxX, float maxY);

    // Snapshot: version 1. A tree count beyond what the bytes left can hold is XFER_STATUS_BAD_VALUE.
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // --- Steps of the draw, public for the owner and the tests.
    void buildTextureAtlas();
    void fillBuffers();
    void cull(CameraClass& camera);
    // One shadow decal under every visible, standing tree whose type casts one (the shared decal,
    // made on the first buffer fill while a projected shadow manager exists); nothing while decals
    // are off or the shadow-map pass is active.
    void drawShadows();
    Y3DProjectedShadow* peekShadowDecal() const { return m_shadowDecal.get(); }
    // The sway step: the breeze, the channel phases and the ten sway vectors at time `nowMs`.
    void stepSway(uint32_t nowMs);
    // Whole logic frames of animation for `frameScale` frames since the last call (at most 8 a call).
    void stepAnimation(float frameScale);
    void stepTopple(Tree& tree);
    void refreshMovingTrees();
    // The time of day's three object lights (only the first one's ambient counts).
    struct ObjectLights {
        Vector3 ambient{0.0f, 0.0f, 0.0f};
        std::array<Vector3, 3> towardLight{};
        std::array<Vector3, 3> diffuse{};
    };
    static ObjectLights objectLights();
    // Diffuse colour of a tree vertex: ambient + emissive + each light's diffuse x max(0, n . l),
    // clamped, times the vertex colour (ARGB) when there is one.
    static uint32_t shade(const ObjectLights& lights, const Vector3& normal, const uint32_t* vertexColour,
                          const Vector3& emissive);

    // --- State.
    int32_t getTreeCount() const { return m_treeCount; }
    const Tree& getTree(int32_t i) const { return m_trees[static_cast<std::size_t>(i)]; }
    Tree& getTree(int32_t i) { return m_trees[static_cast<std::size_t>(i)]; }
    int32_t getTypeCount() const { return static_cast<int32_t>(m_types.size()); }
    const TreeType& getType(int32_t i) const { return m_types[static_cast<std::size_t>(i)]; }
    int32_t getTextureSlotCount() const { return m_textureCount; }
    const std::vector<Batch>& getBatches() const { return m_batches; }
    int32_t getVertexCount(int32_t pair) const { return m_vertexCount[static_cast<std::size_t>(pair)]; }
    int32_t getIndexCount(int32_t pair) const { return m_indexCount[static_cast<std::size_t>(pair)]; }
    DeviceVertexBufferClass* peekVertexBuffer(int32_t pair) const
    {
        return m_vertexBuffer[static_cast<std::size_t>(pair)];
    }
    DeviceIndexBufferClass* peekIndexBuffer(int32_t pair) const
    {
        return m_indexBuffer[static_cast<std::size_t>(pair)];
    }
    TextureClass* peekAtlas() const { return m_atlas; }
    // Whether "shaders\\Trees.vso" compiled (without it the trees draw unswayed).
    bool hasVertexShader() const { return m_vertexShader != nullptr; }
    int32_t getAtlasSize() const { return m_atlasSize; }
    int32_t getTileScale() const { return m_tileScale; }
    int32_t getUsableHeight() const { return m_usableHeight; }
    int32_t getCellHead(int32_t cell) const { return m_grid[static_cast<std::size_t>(cell)]; }
    static int32_t gridCell(float x, float y, float minX, float minY, float maxX, float maxY);
    bool needsRebuild() const { return m_rebuild; }
    bool needsRefresh() const { return m_refresh; }
    bool texturesDirty() const { return m_texturesDirty; }
    const Vector3& getSwayVector(int32_t channel) const { return m_swayVectors[static_cast<std::size_t>(channel)]; }
    float getSwayTime() const { return m_swayTime; }
    float getChannelPhase(int32_t channel) const { return m_channelPhase[static_cast<std::size_t>(channel)]; }
    float getCarriedFraction() const { return m_carried; }
    // The vertex constants the last draw set (registers 4 .. 33, four floats each).
    const std::array<std::array<float, 4>, 34>& getVertexConstants() const { return m_constants; }

private:
    int32_t addTreeType(const Y3DTreeDrawModuleData* data);
    int32_t findType(const AsciiString& model, const AsciiString& texture) const;
    void insertInGrid(int32_t index);
    void clearGrid();
    void releaseTypes();
    // Writes the vertices of `tree` (positions and darkening only when `moveOnly`).
    void writeTreeVertices(const Tree& tree, Vertex* out, bool moveOnly, const ObjectLights& lights) const;
    void applyBreezeIfChanged();
    bool isFrozen() const;
    void setShaderConstants(CameraClass& camera);
    void drawBatches(CameraClass& camera);

    std::vector<Tree> m_trees;
    int32_t m_treeCount = 0;
    std::vector<TreeType> m_types;

    std::array<DeviceVertexBufferClass*, MAX_BUFFERS> m_vertexBuffer{};
    std::array<DeviceIndexBufferClass*, MAX_BUFFERS> m_indexBuffer{};
    std::array<int32_t, MAX_BUFFERS> m_vertexCount{};
    std::array<int32_t, MAX_BUFFERS> m_indexCount{};
    void* m_vertexShader = nullptr;

    TextureClass* m_atlas = nullptr;
    std::unique_ptr<Y3DProjectedShadow> m_shadowDecal;
    int32_t m_atlasSize = 0;
    int32_t m_tileScale = 1;
    int32_t m_usableHeight = 0;
    std::array<TextureClass*, MAX_TEXTURES> m_textures{};
    int32_t m_textureCount = 1;
    std::vector<Batch> m_batches;

    std::array<int16_t, GRID * GRID> m_grid{};
    float m_boundsMinX = 0.0f;
    float m_boundsMinY = 0.0f;
    float m_boundsMaxX = 1.0f;
    float m_boundsMaxY = 1.0f;

    bool m_texturesDirty = false;
    bool m_rebuild = true;
    bool m_refresh = false;
    bool m_cameraChanged = false;
    bool m_drawRequested = false;

    // Motion.
    std::array<Vector3, SWAY_POINTS> m_swayTable{};
    int32_t m_breezeVersion = -1;
    std::array<float, SWAY_CHANNELS> m_channelPhase{};
    std::array<float, SWAY_CHANNELS> m_channelSpeed{};
    std::array<float, SWAY_CHANNELS> m_channelAmplitude{};
    std::array<Vector3, SWAY_CHANNELS> m_swayVectors{};
    float m_swayTime = 0.0f;
    uint32_t m_lastDrawMs = 0;
    bool m_hadDraw = false;
    float m_carried = 0.0f;
    std::array<std::array<float, 4>, 34> m_constants{};

    // The vertex cache: each tree's vertices as a fill writes them, so that a refill after a camera
    // change copies them. At most CACHE_VERTICES (what the four pairs hold); trees past it are
    // written afresh each fill. A change of the lights, the atlas or the sway channels starts a new
    // generation; a moving tree's entry goes stale.
    static constexpr int32_t CACHE_VERTICES = MAX_BUFFERS * MAX_VERTEX;
    std::vector<Vertex> m_cache;
    uint32_t m_cacheGeneration = 1;
    ObjectLights m_cacheLights{};
};
