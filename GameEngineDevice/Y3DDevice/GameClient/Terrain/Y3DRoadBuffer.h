#pragma once
// Y3DRoadBuffer: the map's roads as terrain-following meshes. Every road point 1 immediately followed
// by a road point 2 in the map's object list is a segment of the road type its name gives; segments
// of one type are kept in chains (entry k's first point is entry k + 1's second point) with the
// number of other segments meeting at each end. Each segment gets a mesh of rows across the road,
// two vertices a row, levelled at the highest terrain corner under the row and lifted 5/64 above it;
// rows where the terrain runs straight are left out. The pieces of one type are filled into that
// type's vertex and index arrays in kind order; a segment that does not fit is not drawn.
//
// Limits (from the global data when the buffer is made, already clamped when they were read):
// MaxRoadSegments segments, MaxRoadVertex vertices and MaxRoadIndex indices a type, MaxRoadTypes + 4
// type records. A piece keeps at most 500 vertices (else no mesh) and 2,000 indices.
//
// Main thread only. Nothing here feeds the simulation.

#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>
#include <functional>
#include <vector>

class TextureClass;
class WorldHeightMap;

class Y3DRoadBuffer {
public:
    // A mesh vertex as the road buffers hold it: position, diffuse colour, one coordinate pair.
    struct Vertex {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        uint32_t diffuse = 0;
        float u = 0.0f, v = 0.0f;
    };
    static_assert(sizeof(Vertex) == 24);

    // Piece kinds, the order in which a type's buffers are filled.
    enum Kind : int32_t {
        KIND_SEGMENT = 0,
        KIND_CURVE = 1,
        KIND_TEE = 2,
        KIND_FOUR_WAY = 3,
        KIND_Y = 4,
        KIND_ANGLED_TEE = 5,
        KIND_ANGLED_TEE_MIRRORED = 6,
        KIND_JOIN = 7,
        KIND_COUNT = 8,
    };

    struct Point {
        float x = 0.0f, y = 0.0f;
        bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    };
    struct End {
        Point point, top, bottom;
        int32_t connections = 0;
        bool freeEnd = true;
        bool several = false;
        bool angled = false;
        bool join = false;
    };
    struct Segment {
        End first, second;
        float curveRadius = 1.5f;
        int32_t kind = KIND_SEGMENT;
        float width = 0.0f;
        float widthInTexture = 1.0f;
        int32_t typeId = 0;
        bool visible = true;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
    };
    struct TypeRecord {
        AsciiString textureName;
        TextureClass* texture = nullptr; // one reference, released with the buffer
        int32_t typeId = 0;
        int32_t drawOrder = 0;
        std::vector<Vertex> vertices;  // MaxRoadVertex + 4 entries
        std::vector<uint16_t> indices; // MaxRoadIndex + 4 entries
        int32_t vertexCount = 0;
        int32_t indexCount = 0;
    };

    // The mesh limits of one piece.
    static constexpr int32_t PIECE_VERTEX_LIMIT = 500;
    static constexpr int32_t PIECE_BUILD_LIMIT = 2000;

    // Reads the limits and makes a record for every type of TheTerrainRoads (its texture from the
    // asset manager when one exists).
    Y3DRoadBuffer();
    ~Y3DRoadBuffer();
    Y3DRoadBuffer(const Y3DRoadBuffer&) = delete;
    Y3DRoadBuffer& operator=(const Y3DRoadBuffer&) = delete;

    // The height field the meshes follow (not owned; null: flat ground at 0).
    void setHeightMap(const WorldHeightMap* map) { m_map = map; }
    // The lit colour of a height-map cell (array coordinates); without one every vertex is white.
    void setLighting(std::function<uint32_t(int32_t, int32_t)> litColourAt) { m_litColourAt = std::move(litColourAt); }
    // Rebuilds the segments and meshes from the map's object list and refills every type.
    void loadRoads();
    void clearAllRoads();
    // Recolours every vertex from the lighting and marks the view changed.
    void updateLighting();
    void invalidateView() { m_viewChanged = true; }
    // Device reset: the types' textures are released, and taken again by name.
    void releaseResources();
    void reacquireResources();
    // The view test against the visible window of height-map cells (relative to the playable area),
    // then the refill of every type when a visibility changed. What the draw runs first.
    void updateVisibility(int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow);
    // Fills one type's arrays with its visible pieces (kind order, then list order).
    void fillType(TypeRecord& record);
    // The view test, then every type with indices in draw order: its texture as the shader
    // manager's input 0 (the cloud and noise textures, either may be null, inputs 1 and 2) and its
    // triangles once per pass of road shader 7 to 10 (by the textures present). Returns the number
    // of types drawn.
    int32_t drawRoads(TextureClass* cloud, TextureClass* noise, int32_t firstColumn, int32_t lastColumn,
                      int32_t firstRow, int32_t lastRow);
    // The shader number drawRoads uses for these textures.
    static int32_t roadShader(bool cloud, bool noise);

    // Off: every row is kept (for the decimation benchmark).
    void setRowDecimation(bool on) { m_decimate = on; }

    // The first straight segment of another road type than `typeId` under `point` (its box grown
    // by half its width, its line nearer than 0.55 of its width): its type id, and in `cut` its
    // direction turned a right angle towards `towards`. 0 when there is none.
    int32_t findRoadUnderPoint(const Point& point, const Point& towards, int32_t typeId, Point& cut) const;

    const std::vector<Segment>& segments() const { return m_segments; }
    const std::vector<TypeRecord>& typeRecords() const { return m_records; }
    const TypeRecord* findRecord(int32_t typeId) const;
    int32_t totalVertices() const;

private:
    void insertSegment(Segment segment, bool count);
    void makeJunctions();
    // The arms meeting at `point` of straight segment `asking`: (segment index, end) pairs, the
    // asking one first; empty unless exactly `others` unconsumed ends of its type meet there.
    std::vector<std::pair<std::size_t, End*>> armsAt(std::size_t asking, const Point& point, int32_t others);
    // Moves an arm's end to `to` as a free end of the junction and recomputes its corners.
    void moveArmEnd(const std::pair<std::size_t, End*>& arm, const Point& to);
    bool makeY(std::size_t asking, const Point& point);
    void makeTee(std::size_t asking, const Point& point);
    void makeFourWay(std::size_t asking, const Point& point);
    void makeJoins();
    void makeCorners();
    void makeCorner(std::size_t a, std::size_t b);
    bool appendPiece(Segment piece);
    void countConnections();
    void buildSegmentMesh(Segment& segment) const;
    void buildCurveMesh(Segment& segment) const;
    // The rectangular pieces (tee, four-way, Y, angled tees, join) by their kind's table row.
    void buildPieceMesh(Segment& segment) const;
    void buildMesh(Segment& segment, const Point& base, const Point& along, const Point& across, const Point corners[4],
                   float uOffset, float vOffset, float uScale, float vScale) const;
    void colourSegment(Segment& segment) const;
    TypeRecord* recordForUnlisted(const AsciiString& name);
    TypeRecord& addRecord(const AsciiString& textureName, int32_t typeId);
    static void acquireTexture(TypeRecord& record);
    void moveChain(std::size_t at, bool before);

    int32_t m_maxSegments = 0;
    int32_t m_maxVertices = 0;
    int32_t m_maxIndices = 0;
    int32_t m_maxRecords = 0;
    int32_t m_highestId = 0;
    bool m_viewChanged = true;
    bool m_decimate = true;
    const WorldHeightMap* m_map = nullptr;
    std::function<uint32_t(int32_t, int32_t)> m_litColourAt;
    std::vector<Segment> m_segments;
    std::vector<TypeRecord> m_records;
};
