#pragma once
// The geometry side of the stencil shadow volumes: a model turned into welded triangle meshes that
// cast shadows (Y3DShadowGeometry, one per model name, cached and shared through
// Y3DShadowGeometryManager), the silhouette edges of a mesh seen from a light, and the side walls
// swept by those edges away from the light, built into memory or into shared buffer slots.
//
// Fixed sizes: at most 160 meshes per geometry; a mesh of more than 16,384 stored vertices is
// refused, and so is one of more than 13,107 welded vertices (its silhouette list of 5 x welded
// vertices is held in 16 bits) or more than 32,767 polygons (16-bit signed polygon indices). A
// model's meshes come from its last level of detail (Get_Lod_Count() - 1); the shadow's update and
// drawing find them on that same level.
//
// Main thread only.

#include "BaseLib/HashTable.h"
#include "BaseLib/RefCount.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3i.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DBufferSlotAllocator.h"

#include <array>
#include <cstdint>
#include <vector>

class MeshModelClass;
class RenderObjClass;
class Y3DShadowGeometry;

// The neighbours of one polygon across its edges.
struct PolygonNeighbor {
    static constexpr uint8_t STATUS_LIT = 0x1;
    static constexpr uint8_t STATUS_PROCESSED = 0x2;
    struct Entry {
        int16_t neighbor = -1;
        uint16_t first = 0;
        uint16_t second = 0;
        bool operator==(const Entry&) const = default;
    };
    int16_t polygon = 0;
    uint8_t status = 0;
    std::array<Entry, 3> entries{};
};

// Directed silhouette edges of one mesh, two welded vertex indices per edge.
struct ShadowSilhouette {
    std::vector<uint16_t> edges;
    uint16_t count = 0;
    uint16_t capacity = 0;
    int32_t added = 0;
    explicit ShadowSilhouette(int32_t entryCapacity = 0);
};

// One mesh volume of a shadow (side walls only, no caps).
struct ShadowVolumeGeometry {
    static constexpr uint32_t FLAG_DYNAMIC = 0x1;
    static constexpr int32_t VISIBILITY_OUTSIDE = 1;
    static constexpr int32_t VISIBILITY_VISIBLE = 2;
    static constexpr int32_t VISIBILITY_TEST = 8;

    // Memory arrays, only for volumes built with constructVolume.
    std::vector<Vector3> vertices;
    std::vector<uint16_t> indices;
    int32_t polygonCapacity = 0;
    int32_t vertexCapacity = 0;
    int32_t polygonCount = 0;
    int32_t vertexCount = 0;
    uint32_t flags = 0;
    // Centres relative to the mesh's translation at the last build.
    Vector3 boxCenter;
    Vector3 boxExtent;
    Vector3 sphereCenter;
    float sphereRadius = 0.0f;
    int32_t visibility = VISIBILITY_TEST;

    bool isDynamic() const { return (flags & FLAG_DYNAMIC) != 0; }
    // Capacities from the silhouette capacity; a dynamic record also gets its memory arrays.
    void prepare(int32_t silhouetteCapacity);
};

class Y3DShadowGeometryMesh {
public:
    static constexpr int32_t MAX_STORED_VERTICES = 16384;
    static constexpr int32_t MAX_WELDED_VERTICES = 13107;
    static constexpr int32_t MAX_POLYGONS = 32767;

    Y3DShadowGeometryMesh() = default;
    ~Y3DShadowGeometryMesh();
    Y3DShadowGeometryMesh(const Y3DShadowGeometryMesh&) = delete;
    Y3DShadowGeometryMesh& operator=(const Y3DShadowGeometryMesh&) = delete;

    // Takes the model's arrays (holding a reference) and welds them; false when the mesh exceeds a
    // limit above (nothing is kept then).
    bool build(MeshModelClass* model, int32_t subObjectIndex, Y3DShadowGeometry* owner);

    // (b - a) x (c - a) of the welded corners, normalised unless zero; built once.
    void buildPolygonNormals();
    // The neighbour records, built once through a per-vertex index of the polygons.
    void buildPolygonNeighbors();
    // The same records by comparing every ordered pair of polygons: the reference form the fast
    // build must match (tests and the benchmark).
    std::vector<PolygonNeighbor> pairwiseNeighbors();

    uint16_t welded(uint16_t vertex) const { return m_weld[vertex]; }
    const Vector3& position(uint16_t weldedVertex) const { return m_positions[weldedVertex]; }
    // The polygon's corners through the weld table.
    void corners(int32_t polygon, uint16_t out[3]) const;

    int32_t getSubObjectIndex() const { return m_subObjectIndex; }
    int32_t getVertexCount() const { return m_vertexCount; }
    int32_t getStoredVertexCount() const { return m_storedVertexCount; }
    int32_t getPolygonCount() const { return m_polygonCount; }
    int32_t getSilhouetteCapacity() const { return 5 * m_vertexCount; }
    const std::vector<Vector3>& getPolygonNormals() const { return m_normals; }
    std::vector<PolygonNeighbor>& getNeighbors() { return m_neighbors; }
    Y3DShadowGeometry* getGeometry() const { return m_geometry; }

private:
    // Records Q as a neighbour of P when they share an edge under the pairwise rule.
    void compareNeighbor(int32_t p, int32_t q, PolygonNeighbor& record) const;
    std::vector<PolygonNeighbor> emptyNeighbors() const;

    MeshModelClass* m_model = nullptr;
    int32_t m_subObjectIndex = -1;
    const Vector3* m_positions = nullptr;
    const Vector3i16* m_polygons = nullptr;
    int32_t m_storedVertexCount = 0;
    int32_t m_vertexCount = 0;
    int32_t m_polygonCount = 0;
    std::vector<uint16_t> m_weld;
    std::vector<Vector3> m_normals;
    std::vector<PolygonNeighbor> m_neighbors;
    Y3DShadowGeometry* m_geometry = nullptr;
};

class Y3DShadowGeometry : public RefCountClass, public HashableClass {
public:
    static constexpr int32_t MAX_MESHES = 160;
    static constexpr size_t NAME_LENGTH = 32;

    Y3DShadowGeometry() = default;
    const char* Get_Key() const override { return m_name.data(); }

    // The meshes of a model (class 0: itself; class 25: its last level of detail); false when none
    // could be taken.
    bool initFromModel(RenderObjClass* model, const char* name);

    int32_t getMeshCount() const { return m_meshCount; }
    Y3DShadowGeometryMesh& getMesh(int32_t index) { return m_meshes[size_t(index)]; }
    int32_t getTotalVertexCount() const { return m_totalVertexCount; }
    const char* getName() const { return m_name.data(); }

    // The render object a mesh of this geometry stands for on the given model: the model itself
    // (sub-object index -1) or the model of that index on the model's last level; null when none.
    static RenderObjClass* meshObject(RenderObjClass* model, int32_t subObjectIndex);

protected:
    ~Y3DShadowGeometry() override = default;

private:
    bool takeMesh(RenderObjClass* object, int32_t subObjectIndex, bool& stop);

    std::array<char, NAME_LENGTH> m_name{};
    std::array<Y3DShadowGeometryMesh, MAX_MESHES> m_meshes;
    int32_t m_meshCount = 0;
    int32_t m_totalVertexCount = 0;
};

// The cache of geometries by model name (case ignored); it holds one reference to each.
class Y3DShadowGeometryManager {
public:
    static constexpr int32_t BUCKETS = 2048;
    Y3DShadowGeometryManager() : m_table(BUCKETS) {}
    ~Y3DShadowGeometryManager() { freeAllGeometry(); }
    Y3DShadowGeometryManager(const Y3DShadowGeometryManager&) = delete;
    Y3DShadowGeometryManager& operator=(const Y3DShadowGeometryManager&) = delete;

    // The cached geometry with one more reference, or null.
    Y3DShadowGeometry* getGeometry(const char* name);
    // Builds and caches the model's geometry unless one of that name is cached; a failed build is
    // dropped. Answers whether a geometry was added.
    bool loadGeometry(RenderObjClass* model, const char* name);
    void freeAllGeometry();
    int32_t getCount() const { return static_cast<int32_t>(m_owned.size()); }

private:
    HashTableClass m_table;
    std::vector<Y3DShadowGeometry*> m_owned;
};

// Silhouette of one mesh with the light at `light` (object space); the caller has set the count to
// 0. Edges beyond the list's capacity are left out.
void buildSilhouette(Y3DShadowGeometryMesh& mesh, ShadowSilhouette& silhouette, const Vector3& light);
// The side walls into the volume's memory arrays; copies p + (p - light) x scale form the far side.
// Reorders the silhouette's edges into chains.
void constructVolume(Y3DShadowGeometryMesh& mesh, ShadowSilhouette& silhouette, const Vector3& light, float scale,
                     ShadowVolumeGeometry& volume);
// The same vertices and triangles into a vertex slot (format 0) and an index slot of the allocator;
// when either cannot be had, both are given back and the volume stays empty. Answers whether the
// slots were had.
bool constructVolumeInSlots(Y3DShadowGeometryMesh& mesh, ShadowSilhouette& silhouette, const Vector3& light,
                            float scale, ShadowVolumeGeometry& volume, Y3DBufferSlotAllocator& allocator,
                            Y3DBufferSlotAllocator::VertexSlot*& vertexSlot,
                            Y3DBufferSlotAllocator::IndexSlot*& indexSlot);
