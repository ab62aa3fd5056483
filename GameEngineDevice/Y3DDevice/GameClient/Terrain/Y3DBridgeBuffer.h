#pragma once
// Y3DBridgeBuffer: the map's road bridges, each built from its bridge type's model for its current
// damage state. A model whose sub-objects are a left end, a repeatable middle span and a right end
// (".BRIDGE_LEFT", ".BRIDGE_SPAN", ".BRIDGE_RIGHT" after the model name) is stretched between the two
// bridge points with as many spans as fit; a model without a span is stretched whole. All bridges
// share one vertex array of 12,004 and one index array of 24,004 entries, drawn with each bridge's
// own texture, then again for clouds and for the shroud.
//
// The terrain logic owns the bridges as game objects on every peer: this buffer takes its records
// in the logic's pair order (render index = record index), never adds a bridge to the logic and
// follows the logic's damage states when it draws. Decks come from the same model code
// (`BridgeModel`, `bridgeGeometry`) on both sides, through `Y3DBridgeDecks` for the logic.
//
// Main thread only. Nothing here feeds the simulation except through `Y3DBridgeDecks`, which reads
// only model files.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/Map/Bridge.h"

#include <cstdint>
#include <string>
#include <vector>

class MeshClass;
class TerrainLogic;
class TextureClass;
class VertexMaterialClass;

// One bridge model for one damage state: the texture, the three parts and their extents (model
// units, after each part's sub-object transform).
struct BridgeModel {
    // Damage states 0 intact .. 3 broken.
    static constexpr int32_t STATE_COUNT = 4;
    // Longest part name, in characters.
    static constexpr std::size_t MAX_PART_NAME = 259;
    // Parts overlapping by more than this share of the model's length are not sectional.
    static constexpr float SECTION_OVERLAP = 0.05f;

    TextureClass* texture = nullptr; // one reference
    MeshClass* left = nullptr;       // one reference each
    MeshClass* span = nullptr;
    MeshClass* right = nullptr;
    Matrix3D leftTransform;
    Matrix3D spanTransform;
    Matrix3D rightTransform;
    float leftMinX = 0.0f, leftMaxX = 0.0f, leftMinY = 0.0f, leftMaxY = 0.0f;
    float spanMinX = 0.0f, spanMaxX = 0.0f;
    float rightMinX = 0.0f, rightMaxX = 0.0f;
    float scale = 1.0f;
    float modelLength = 1.0f;
    bool sectional = false;

    BridgeModel() = default;
    ~BridgeModel() { release(); }
    BridgeModel(const BridgeModel&) = delete;
    BridgeModel& operator=(const BridgeModel&) = delete;

    // Releases what is held, then loads the named bridge type's model and texture for `state`
    // through TheAssetManager. False (nothing held) for an unlisted type, a state outside 0..3, no
    // asset manager or a model without its left part. `withTexture` false leaves the texture out
    // (the logic's decks need only the parts).
    bool load(const AsciiString& typeName, int32_t state, bool withTexture = true);
    void release();
};

// The logic's deck of a bridge of `model` from `start` to `end` with `renderIndex`: its width is the
// left part's y extent times the scale and its corners lie that far across the line.
BridgeInfo bridgeGeometry(const BridgeModel& model, const Coord3D& start, const Coord3D& end, int32_t renderIndex);

// The logic's deck source over the bridge models (installed by the asset services).
class Y3DBridgeDecks : public BridgeGeometrySource {
public:
    bool bridgeGeometry(const AsciiString& typeName, const Coord3D& start, const Coord3D& end,
                        BridgeInfo& info) const override;
};

class Y3DBridgeBuffer {
public:
    static constexpr int32_t MAX_BRIDGES = 200;
    static constexpr int32_t MAX_VERTICES = 12004;
    static constexpr int32_t MAX_INDICES = 24004;
    // A part that would bring the counts to these or beyond is not added.
    static constexpr int32_t VERTEX_ROOM = 11998;
    static constexpr int32_t INDEX_ROOM = 23994;
    static constexpr uint32_t SHADER_BRIDGE = 0x000584BB;
    static constexpr uint32_t SHADER_SHROUD = 0x0009441B;

    struct Vertex {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        uint32_t diffuse = 0;
        float u = 0.0f, v = 0.0f;
    };

    struct Record {
        Coord3D start;
        Coord3D end;
        BridgeModel model;
        int32_t firstIndex = 0;
        int32_t indexCount = 0;
        int32_t firstVertex = 0;
        int32_t vertexCount = 0;
        int32_t spans = 0; // spans placed by the last build
        bool built = false;
        bool loaded = false; // the model of `damageState` (or the one before it) is held
        AsciiString name;
        int32_t damageState = 0;
        bool visible = false;
    };

    // Makes the records and the device resources; the buffer counts as initialised.
    Y3DBridgeBuffer();
    ~Y3DBridgeBuffer();
    Y3DBridgeBuffer(const Y3DBridgeBuffer&) = delete;
    Y3DBridgeBuffer& operator=(const Y3DBridgeBuffer&) = delete;

    // Device reset: the vertex material (the arrays are drawn through the render core's dynamic
    // buffers). After re-creation the vertex count is 0 until the next rebuild.
    void createDeviceResources();
    void releaseDeviceResources();

    void clearAllBridges();
    // Rebuilds the list from the map's bridge point pairs (the logic's list, in its order): every
    // pair of a listed bridge type takes the next record; a pair of an unlisted type takes none, as
    // in the logic. `terrainLogic` (may be null) is not asked for anything here.
    void loadBridges(const std::vector<RoadBridgePoints>& pairs, const TerrainLogic* terrainLogic);
    // One bridge; false when there is no room, the type is not listed, or its model does not load
    // (the record is still taken when the type is listed, so render indices follow the logic's).
    bool addBridge(const Coord3D& start, const Coord3D& end, const AsciiString& name);

    void requestRebuild() { m_rebuildRequested = true; }
    // Builds the bridges not built yet, or all when a rebuild was requested or nothing is filled.
    void updateBridges();
    // Follows the logic's bridges (visibility, damage state and model), then draws every visible
    // bridge with its texture (and the cloud layer when given), then the shroud pass when a shroud
    // texture is given. Returns the number of bridges drawn.
    int32_t drawBridges(const TerrainLogic* terrainLogic, TextureClass* cloud, TextureClass* shroud);
    // The visibility and damage-state step of drawBridges; true when a model changed.
    bool followLogic(const TerrainLogic* terrainLogic);

    int32_t bridgeCount() const { return m_count; }
    const Record& record(int32_t i) const { return m_records[static_cast<std::size_t>(i)]; }
    int32_t vertexCount() const { return m_vertexCount; }
    int32_t indexCount() const { return m_indexCount; }
    const std::vector<Vertex>& vertices() const { return m_vertices; }
    const std::vector<uint16_t>& indices() const { return m_indices; }

private:
    void buildBuffers();
    void buildBridge(Record& record);
    bool placePart(Record& record, const MeshClass& mesh, const Matrix3D& transform, float offsetX,
                   const Vector3& along, const Vector3& across, const Vector3& up, const Vector3* lightDirections);

    std::vector<Record> m_records;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
    VertexMaterialClass* m_material = nullptr;
    int32_t m_vertexCount = 0;
    int32_t m_indexCount = 0;
    int32_t m_count = 0;
    bool m_initialized = false;
    bool m_rebuildRequested = false;
    bool m_dirty = false;
};
