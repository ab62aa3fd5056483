/*
 * Turns render models into welded meshes, finds the outline a light sees on them and sweeps that
 * outline into the side walls of a shadow volume. The manager builds and caches a geometry, whose
 * meshes point into the model's own vertex and polygon arrays. For a light, buildSilhouette must
 * run first: it fills the mesh's normals and neighbour records on first use, marks polygons lit or
 * unlit and writes directed edges. constructVolume or constructVolumeInSlots then consumes that
 * list through the shared emitSideWalls. The lit marks live in the mesh's records, so they belong
 * to the latest light used with that mesh.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowGeometry.h"

#include "Renderer/YY3D2/Common/renderdevice/HLod.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace {

// Render-object flags that keep a mesh out of the shadow unless its model casts shadows anyway.
constexpr uint32_t OBJECT_FLAGS_NEED_CAST = RenderObjClass::FLAG_TRANSLUCENT | RenderObjClass::FLAG_ALPHA_TESTED;

struct PositionKey {
    float x, y, z;
    bool operator==(const PositionKey&) const = default;
};
// Hashes the raw bits while equality compares float values, so keys must not hold -0: it equals 0
// but has other bits.
struct PositionKeyHash {
    size_t operator()(const PositionKey& k) const
    {
        const uint64_t a = std::bit_cast<uint32_t>(k.x);
        const uint64_t b = std::bit_cast<uint32_t>(k.y);
        const uint64_t c = std::bit_cast<uint32_t>(k.z);
        return size_t((a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (c * 0x165667B19E3779F9ull));
    }
};

// A step between corner positions within a triangle: -1 and 2 run backward, 0, 1 and -2 forward.
bool backward(int32_t step)
{
    return step == -1 || step == 2;
}

} // namespace

// The edge list gets its full size here because appendEdge writes by index and never grows it. A
// negative capacity becomes 0, and the limit is held to 65535 to fit its 16-bit field.
ShadowSilhouette::ShadowSilhouette(int32_t entryCapacity)
    : edges(size_t(std::max(entryCapacity, 0))), capacity(static_cast<uint16_t>(std::clamp(entryCapacity, 0, 65535)))
{}

// The capacity counts list entries, two per edge. An edge gives two triangles and at most four
// vertices, so a capacity of 10 means 5 edges, 10 triangles, 30 indices and 20 vertices.
void ShadowVolumeGeometry::prepare(int32_t silhouetteCapacity)
{
    polygonCapacity = silhouetteCapacity;
    vertexCapacity = 2 * silhouetteCapacity;
    polygonCount = 0;
    vertexCount = 0;
    vertices.clear();
    indices.clear();
    if (isDynamic()) {
        vertices.resize(size_t(vertexCapacity));
        indices.resize(size_t(3 * polygonCapacity));
    }
}

// ---- meshes ----

Y3DShadowGeometryMesh::~Y3DShadowGeometryMesh()
{
    // Gives back the reference build took; a record that was never built, or whose build failed,
    // has no model.
    if (m_model != nullptr)
        m_model->Release_Ref();
}

bool Y3DShadowGeometryMesh::build(MeshModelClass* model, int32_t subObjectIndex, Y3DShadowGeometry* owner)
{
    const int32_t stored = model->Get_Vertex_Count();
    const int32_t polygons = model->Get_Polygon_Count();
    if (stored <= 0 || stored > MAX_STORED_VERTICES || polygons <= 0 || polygons > MAX_POLYGONS)
        return false;
    const Vector3* positions = model->Get_Vertex_Array();
    // Each vertex maps to the first vertex of exactly the same position (0 and -0 are one value; a
    // position with a NaN equals nothing), found through a table of the positions seen so far.
    std::vector<uint16_t> weld(size_t(stored), 0);
    std::unordered_map<PositionKey, uint16_t, PositionKeyHash> firstAt;
    firstAt.reserve(size_t(stored));
    int32_t representatives = 0;
    for (int32_t j = 0; j < stored; ++j) {
        const Vector3& p = positions[j];
        // A NaN vertex becomes its own representative and stays out of the table, so it is never
        // merged with another vertex.
        if (std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z)) {
            weld[size_t(j)] = static_cast<uint16_t>(j);
            ++representatives;
            continue;
        }
        // Adding 0.0f turns -0 into 0, which keeps the hash in step with equality. try_emplace
        // leaves an existing entry alone, so the lowest index at a position stays its
        // representative.
        const auto [at, added] =
            firstAt.try_emplace(PositionKey{p.X + 0.0f, p.Y + 0.0f, p.Z + 0.0f}, static_cast<uint16_t>(j));
        // Welded numbers are therefore indices into the stored vertices with gaps between them,
        // not a dense range. Positions at 0, 1 and 2 with vertex 2 equal to vertex 0 give the
        // table 0, 1, 0 and two representatives.
        weld[size_t(j)] = at->second;
        representatives += added ? 1 : 0;
    }
    if (representatives > MAX_WELDED_VERTICES)
        return false;
    const Vector3i16* triangles = model->Get_Polygon_Array();
    // corners() looks up the weld table without a bounds check, so a polygon that points past the
    // stored vertices refuses the whole mesh here.
    for (int32_t p = 0; p < polygons; ++p) {
        const Vector3i16& t = triangles[p];
        if (t.I >= stored || t.J >= stored || t.K >= stored)
            return false;
    }
    // The reference is taken after the last check, so a refused mesh leaves this record unchanged.
    // It must be held as long as the record lives, because m_positions and m_polygons are plain
    // pointers into the model's arrays.
    model->Add_Ref();
    m_model = model;
    m_subObjectIndex = subObjectIndex;
    m_positions = positions;
    m_polygons = triangles;
    m_storedVertexCount = stored;
    m_vertexCount = representatives;
    m_polygonCount = polygons;
    m_weld = std::move(weld);
    m_geometry = owner;
    return true;
}

// Going through the weld table lets polygons that store separate copies of a vertex at one
// position compare as sharing that corner.
void Y3DShadowGeometryMesh::corners(int32_t polygon, uint16_t out[3]) const
{
    const Vector3i16& t = m_polygons[polygon];
    out[0] = m_weld[t.I];
    out[1] = m_weld[t.J];
    out[2] = m_weld[t.K];
}

void Y3DShadowGeometryMesh::buildPolygonNormals()
{
    if (!m_normals.empty() || m_polygonCount == 0)
        return;
    m_normals.resize(size_t(m_polygonCount));
    for (int32_t p = 0; p < m_polygonCount; ++p) {
        uint16_t c[3];
        corners(p, c);
        Vector3 n =
            Vector3::Cross_Product(m_positions[c[1]] - m_positions[c[0]], m_positions[c[2]] - m_positions[c[0]]);
        // A polygon without area keeps a zero normal, which avoids a division by zero. Its dot
        // product with the light direction is then 0, so buildSilhouette counts it as unlit.
        if (n.Length2() != 0.0f)
            n.Normalize();
        m_normals[size_t(p)] = n;
    }
}

// Each record carries its own polygon number because addSilhouetteEdge receives a record alone and
// needs the number to fetch the corners.
std::vector<PolygonNeighbor> Y3DShadowGeometryMesh::emptyNeighbors() const
{
    std::vector<PolygonNeighbor> records(static_cast<size_t>(m_polygonCount));
    for (int32_t p = 0; p < m_polygonCount; ++p)
        records[size_t(p)].polygon = static_cast<int16_t>(p);
    return records;
}

// Looks for two welded corners common to P and Q that the two windings cross in opposite
// directions. For P (0, 1, 2) and Q (2, 1, 3), corner 1 matches first at positions 1 and 1, then
// corner 2 at positions 2 and 0: the step is 1 in P and -1 in Q, so the entry stores Q with
// corners 1 and 2. Needs the normals to be built.
void Y3DShadowGeometryMesh::compareNeighbor(int32_t p, int32_t q, PolygonNeighbor& record) const
{
    uint16_t pc[3];
    uint16_t qc[3];
    corners(p, pc);
    corners(q, qc);
    int32_t a1 = -1;
    int32_t b1 = -1;
    int32_t firstVertex = -1;
    int32_t secondVertex = -1;
    for (int32_t a = 0; a < 3; ++a) {
        for (int32_t b = 0; b < 3; ++b) {
            if (pc[a] != qc[b])
                continue;
            if (firstVertex < 0) {
                firstVertex = pc[a];
                a1 = a;
                b1 = b;
            } else if (secondVertex < 0) {
                const float dot = Vector3::Dot_Product(m_normals[size_t(p)], m_normals[size_t(q)]);
                // Requiring opposite directions accepts neighbours whose windings agree as a
                // surface. The dot product test rejects polygons folded back onto each other, with
                // normals nearly opposite: -0.995 lies within 0.01 of -1 and is refused.
                if (backward(a - a1) != backward(b - b1) && std::fabs(dot + 1.0f) > 0.01f)
                    secondVertex = pc[a];
            } else {
                // Three shared corners: the same triangle twice, not neighbours.
                firstVertex = -1;
                secondVertex = -1;
            }
        }
    }
    if (firstVertex < 0 || secondVertex < 0)
        return;
    // Fills the first free entry; once three are taken, further neighbours are dropped. Which ones
    // survive thus depends on the order in which Q is tried.
    for (PolygonNeighbor::Entry& entry : record.entries) {
        if (entry.neighbor != -1)
            continue;
        entry = {static_cast<int16_t>(q), static_cast<uint16_t>(firstVertex), static_cast<uint16_t>(secondVertex)};
        return;
    }
}

// Tries every other polygon for each P, so the cost grows with the square of the polygon count.
// The result is returned and m_neighbors stays as it was.
std::vector<PolygonNeighbor> Y3DShadowGeometryMesh::pairwiseNeighbors()
{
    buildPolygonNormals();
    std::vector<PolygonNeighbor> records = emptyNeighbors();
    for (int32_t p = 0; p < m_polygonCount; ++p)
        for (int32_t q = 0; q < m_polygonCount; ++q)
            if (q != p)
                compareNeighbor(p, q, records[size_t(p)]);
    return records;
}

void Y3DShadowGeometryMesh::buildPolygonNeighbors()
{
    if (!m_neighbors.empty() || m_polygonCount == 0)
        return;
    buildPolygonNormals();
    // Polygons by welded corner: only polygons sharing a corner with P can pass the pairwise rule,
    // so comparing P with those, in ascending order, gives the pairwise records exactly.
    std::vector<int32_t> starts(size_t(m_storedVertexCount) + 1, 0);
    // Counts are stored one place up so that the running sum turns them into start offsets.
    // Polygons (0, 1, 2) and (2, 1, 3) give starts 0, 1, 3, 5, 6, and byCorner becomes 0, 0, 1, 0,
    // 1, 1: corner 1 owns places 1 and 2, holding polygons 0 and 1.
    for (int32_t p = 0; p < m_polygonCount; ++p) {
        uint16_t c[3];
        corners(p, c);
        for (uint16_t v : c)
            ++starts[size_t(v) + 1];
    }
    for (size_t v = 1; v < starts.size(); ++v)
        starts[v] += starts[v - 1];
    // A separate cursor per corner, since starts must stay intact to bound the ranges read below.
    std::vector<int32_t> fill(starts.begin(), starts.end() - 1);
    std::vector<int32_t> byCorner(size_t(3 * m_polygonCount));
    for (int32_t p = 0; p < m_polygonCount; ++p) {
        uint16_t c[3];
        corners(p, c);
        for (uint16_t v : c)
            byCorner[size_t(fill[v]++)] = p;
    }
    std::vector<PolygonNeighbor> records = emptyNeighbors();
    std::vector<int32_t> candidates;
    for (int32_t p = 0; p < m_polygonCount; ++p) {
        uint16_t c[3];
        corners(p, c);
        candidates.clear();
        for (uint16_t v : c)
            candidates.insert(candidates.end(), byCorner.begin() + starts[v], byCorner.begin() + starts[size_t(v) + 1]);
        std::sort(candidates.begin(), candidates.end());
        // A polygon sharing an edge with P is listed under both corners; left in twice, it would
        // take two of P's three entries.
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (int32_t q : candidates)
            if (q != p)
                compareNeighbor(p, q, records[size_t(p)]);
    }
    m_neighbors = std::move(records);
}

// ---- geometries ----

RenderObjClass* Y3DShadowGeometry::meshObject(RenderObjClass* model, int32_t subObjectIndex)
{
    if (model == nullptr)
        return nullptr;
    if (subObjectIndex < 0)
        return model;
    // The class is checked before the cast to HLodClass. The index counts all models on the last
    // level, including those initFromModel skipped, so it matches the index stored in the mesh.
    if (model->Get_Class_Id() != RenderObjClass::CLASS_ID_HLOD)
        return nullptr;
    const auto* hlod = static_cast<const HLodClass*>(model);
    const int32_t level = hlod->Get_Lod_Count() - 1;
    if (level < 0 || subObjectIndex >= hlod->Get_Lod_Model_Count(level))
        return nullptr;
    return hlod->Peek_Lod_Model(level, subObjectIndex);
}

// A false result has two meanings: with stop unset this mesh is merely passed over, with stop set
// the geometry is full or the mesh was refused and collecting ends. The cast relies on the caller
// having checked the class.
bool Y3DShadowGeometry::takeMesh(RenderObjClass* object, int32_t subObjectIndex, bool& stop)
{
    auto* mesh = static_cast<MeshClass*>(object);
    MeshModelClass* model = mesh->Peek_Model();
    if (model == nullptr)
        return false;
    if ((object->Get_Flags() & OBJECT_FLAGS_NEED_CAST) != 0 && !model->Get_Flag(MeshGeometryClass::CAST_SHADOW))
        return false;
    if (m_meshCount >= MAX_MESHES) {
        stop = true;
        return false;
    }
    Y3DShadowGeometryMesh& record = m_meshes[size_t(m_meshCount)];
    if (!record.build(model, subObjectIndex, this)) {
        stop = true;
        return false;
    }
    ++m_meshCount;
    m_totalVertexCount += record.getVertexCount();
    return true;
}

bool Y3DShadowGeometry::initFromModel(RenderObjClass* model, const char* name)
{
    m_name.fill(0);
    // The array was zeroed and one character is left out of the copy, so the name always ends in a
    // null; at most 31 characters are kept.
    if (name != nullptr)
        std::strncpy(m_name.data(), name, NAME_LENGTH - 1);
    if (model == nullptr)
        return false;
    bool stop = false;
    switch (model->Get_Class_Id()) {
    case RenderObjClass::CLASS_ID_MESH: takeMesh(model, -1, stop); break;
    case RenderObjClass::CLASS_ID_HLOD: {
        const auto* hlod = static_cast<const HLodClass*>(model);
        const int32_t level = hlod->Get_Lod_Count() - 1;
        const int32_t count = level >= 0 ? hlod->Get_Lod_Model_Count(level) : 0;
        // Parts that are missing, not meshes or skinned are passed over without ending the loop.
        // When stop ends it, the meshes taken so far are kept and the geometry still counts as
        // usable.
        for (int32_t i = 0; i < count && !stop; ++i) {
            RenderObjClass* part = hlod->Peek_Lod_Model(level, i);
            if (part == nullptr || part->Get_Class_Id() != RenderObjClass::CLASS_ID_MESH)
                continue;
            const MeshModelClass* partModel = static_cast<MeshClass*>(part)->Peek_Model();
            if (partModel == nullptr || partModel->Get_Flag(MeshGeometryClass::SKIN))
                continue;
            takeMesh(part, i, stop);
        }
        break;
    }
    default: break;
    }
    return m_meshCount > 0;
}

// ---- the cache ----

Y3DShadowGeometry* Y3DShadowGeometryManager::getGeometry(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto* geometry = static_cast<Y3DShadowGeometry*>(m_table.Find(name));
    // The added reference belongs to the caller, who has to release it; the cache keeps its own.
    if (geometry != nullptr)
        geometry->Add_Ref();
    return geometry;
}

bool Y3DShadowGeometryManager::loadGeometry(RenderObjClass* model, const char* name)
{
    auto* geometry = new Y3DShadowGeometry;
    // The model is built before the duplicate check because the lookup uses the name stored by
    // initFromModel. A duplicate is released again and the cached geometry stays.
    if (!geometry->initFromModel(model, name) || m_table.Find(geometry->getName()) != nullptr) {
        geometry->Release_Ref();
        return false;
    }
    m_table.Add(geometry);
    m_owned.push_back(geometry);
    return true;
}

void Y3DShadowGeometryManager::freeAllGeometry()
{
    // The table is emptied while its geometries still exist, since releasing may destroy them. A
    // geometry that others still reference lives on outside the cache.
    m_table.Reset();
    for (Y3DShadowGeometry* geometry : m_owned)
        geometry->Release_Ref();
    m_owned.clear();
}

// ---- silhouettes and volumes ----

namespace {

void appendEdge(ShadowSilhouette& silhouette, uint16_t from, uint16_t to)
{
    // An edge that does not fit whole is dropped, so the count stays even and the pairs stay
    // aligned.
    if (silhouette.count + 2 > silhouette.capacity)
        return;
    silhouette.edges[silhouette.count++] = from;
    silhouette.edges[silhouette.count++] = to;
}

// The edge shared by lit polygon A and unlit B, in A's winding.
void addSilhouetteEdge(const Y3DShadowGeometryMesh& mesh, const PolygonNeighbor& lit, int32_t unlit,
                       ShadowSilhouette& silhouette)
{
    const PolygonNeighbor::Entry* shared = &lit.entries[0];
    for (const PolygonNeighbor::Entry& entry : lit.entries) {
        if (entry.neighbor == unlit) {
            shared = &entry;
            break;
        }
    }
    uint16_t c[3];
    mesh.corners(lit.polygon, c);
    const uint16_t a = shared->first;
    const uint16_t b = shared->second;
    // The stored pair follows corner positions, not the winding. If A is (4, 7, 9) and shares 4
    // and 9, the pair is 4, 9 while the winding runs from 9 to 4, so 9, 4 is appended. Chaining
    // relies on this direction, as it matches an edge's end to another's start.
    const bool inOrder = (c[0] == a && c[1] == b) || (c[1] == a && c[2] == b) || (c[2] == a && c[0] == b);
    if (inOrder)
        appendEdge(silhouette, a, b);
    else
        appendEdge(silhouette, b, a);
}

bool edgeHasNeighbor(const PolygonNeighbor& record, uint16_t a, uint16_t b)
{
    for (const PolygonNeighbor::Entry& entry : record.entries) {
        if (entry.neighbor == -1)
            continue;
        if ((entry.first == a && entry.second == b) || (entry.first == b && entry.second == a))
            return true;
    }
    return false;
}

// Chains the silhouette's edges and emits the side walls: vertex pairs (position, extruded copy)
// and two triangles per edge at triangle positions i and i + 1. Answers the vertex count.
int32_t emitSideWalls(const Y3DShadowGeometryMesh& mesh, ShadowSilhouette& silhouette, const Vector3& light,
                      float scale, Vector3* vertices, uint16_t* indices)
{
    // n counts entries, two per edge, read from the start of the list.
    const int32_t n = std::min<int32_t>(silhouette.added, silhouette.count);
    if (n < 2)
        return 0;
    uint16_t* e = silhouette.edges.data();
    int32_t emitted = 0;
    // Writes the near vertex and its far copy side by side and returns the near index; the far one
    // is that plus 1. With the light at height 10, a point at height 4 and scale 2, the copy lands
    // at 4 + (4 - 10) x 2 = -8.
    auto emitPair = [&](uint16_t vertex) {
        const Vector3& p = mesh.position(vertex);
        vertices[emitted] = p;
        vertices[emitted + 1] = p + (p - light) * scale;
        emitted += 2;
        return emitted - 2;
    };
    // An edge has two entries and two triangles, so its entry position i is also its first
    // triangle's number. r and q are the near vertices of the wall's two ends.
    auto addTriangles = [&](int32_t i, int32_t r, int32_t q) {
        uint16_t* t = indices + 3 * i;
        t[0] = uint16_t(r), t[1] = uint16_t(r + 1), t[2] = uint16_t(q);
        t[3] = uint16_t(q), t[4] = uint16_t(r + 1), t[5] = uint16_t(q + 1);
    };
    uint16_t chainStart = e[0];
    int32_t chainOut = emitPair(e[0]);
    int32_t previous = chainOut;
    // Each step moves an edge starting where this one ends into the next place, so neighbouring
    // walls share a vertex pair. Edges 1-2, 3-1, 2-3 are reordered to 1-2, 2-3, 3-1; the last one
    // closes on the first pair, giving 6 vertices and 6 triangles.
    for (int32_t i = 0; i + 1 < n; i += 2) {
        const uint16_t end = e[i + 1];
        bool found = false;
        for (int32_t j = i + 2; j + 1 < n; j += 2) {
            if (e[j] != end)
                continue;
            std::swap(e[j], e[i + 2]);
            std::swap(e[j + 1], e[i + 3]);
            found = true;
            break;
        }
        if (found) {
            const int32_t q = emitPair(end);
            addTriangles(i, previous, q);
            previous = q;
            continue;
        }
        if (end == chainStart) {
            addTriangles(i, previous, chainOut);
        } else {
            addTriangles(i, previous, emitPair(end));
        }
        // No edge continues the chain, so the next one in the list begins a new chain with its own
        // start pair.
        if (i + 3 < n) {
            chainStart = e[i + 2];
            chainOut = emitPair(e[i + 2]);
            previous = chainOut;
        }
    }
    return emitted;
}

} // namespace

// Collects the edges between lit and unlit polygons, plus the edges of lit polygons that have no
// neighbour, all in the lit polygon's winding.
void buildSilhouette(Y3DShadowGeometryMesh& mesh, ShadowSilhouette& silhouette, const Vector3& light)
{
    mesh.buildPolygonNeighbors();
    std::vector<PolygonNeighbor>& records = mesh.getNeighbors();
    const std::vector<Vector3>& normals = mesh.getPolygonNormals();
    const int32_t startCount = silhouette.count;
    // All polygons are classified before any edge is judged, because the second loop reads the
    // neighbours' marks. The plain assignment also clears the processed marks of the previous run.
    for (size_t p = 0; p < records.size(); ++p) {
        uint16_t c[3];
        mesh.corners(static_cast<int32_t>(p), c);
        // Lit means the normal points toward the light's side: for a corner at height 0, normal
        // (0, 0, 1) and light at height 10, the product is -10.
        records[p].status =
            Vector3::Dot_Product(mesh.position(c[0]) - light, normals[p]) < 0.0f ? PolygonNeighbor::STATUS_LIT : 0;
    }
    for (size_t p = 0; p < records.size(); ++p) {
        PolygonNeighbor& record = records[p];
        const bool lit = (record.status & PolygonNeighbor::STATUS_LIT) != 0;
        bool openEdge = false;
        for (const PolygonNeighbor::Entry& entry : record.entries) {
            // The earlier polygon of a pair has already judged the shared edge; without this skip
            // it would be added twice.
            if (entry.neighbor != -1 &&
                (records[size_t(entry.neighbor)].status & PolygonNeighbor::STATUS_PROCESSED) != 0)
                continue;
            if (entry.neighbor == -1) {
                openEdge = openEdge || lit;
                continue;
            }
            const bool neighborLit = (records[size_t(entry.neighbor)].status & PolygonNeighbor::STATUS_LIT) != 0;
            if (lit && !neighborLit)
                addSilhouetteEdge(mesh, record, entry.neighbor, silhouette);
            else if (!lit && neighborLit)
                addSilhouetteEdge(mesh, records[size_t(entry.neighbor)], static_cast<int32_t>(p), silhouette);
        }
        // An empty entry only says that some edge is open, so the three edges are tested here to
        // find which. A lone lit triangle contributes all three.
        if (openEdge) {
            uint16_t c[3];
            mesh.corners(static_cast<int32_t>(p), c);
            for (int32_t k = 0; k < 3; ++k) {
                const uint16_t a = c[k];
                const uint16_t b = c[(k + 1) % 3];
                if (!edgeHasNeighbor(record, a, b))
                    appendEdge(silhouette, a, b);
            }
        }
        record.status |= PolygonNeighbor::STATUS_PROCESSED;
    }
    silhouette.added = silhouette.count - startCount;
}

void constructVolume(Y3DShadowGeometryMesh& mesh, ShadowSilhouette& silhouette, const Vector3& light, float scale,
                     ShadowVolumeGeometry& volume)
{
    const int32_t n = std::min<int32_t>(silhouette.added, silhouette.count);
    // If no edges chain, each needs two pairs: n = 4 means two edges and up to 8 vertices, within
    // the 10 reserved. The arrays only grow, so after a smaller build the counts, not the array
    // sizes, tell what is valid.
    if (size_t(2 * n + 2) > volume.vertices.size())
        volume.vertices.resize(size_t(2 * n + 2));
    if (size_t(3 * n) > volume.indices.size())
        volume.indices.resize(size_t(3 * n));
    volume.vertexCount = emitSideWalls(mesh, silhouette, light, scale, volume.vertices.data(), volume.indices.data());
    volume.polygonCount = volume.vertexCount > 0 ? n : 0;
}

bool constructVolumeInSlots(Y3DShadowGeometryMesh& mesh, ShadowSilhouette& silhouette, const Vector3& light,
                            float scale, ShadowVolumeGeometry& volume, Y3DBufferSlotAllocator& allocator,
                            Y3DBufferSlotAllocator::VertexSlot*& vertexSlot,
                            Y3DBufferSlotAllocator::IndexSlot*& indexSlot)
{
    // Cleared first so that each failing return leaves an empty volume.
    volume.vertexCount = 0;
    volume.polygonCount = 0;
    const int32_t n = std::min<int32_t>(silhouette.added, silhouette.count);
    if (n < 2)
        return false;
    // Built once in scratch arrays, then copied whole into the slots: the same vertices and
    // triangles as the memory form.
    std::vector<Vector3> vertices(size_t(2 * n + 2));
    std::vector<uint16_t> indices(size_t(3 * n));
    // The vertex count depends on how the edges chain, so the walls are built before a vertex slot
    // of exactly that size is requested.
    const int32_t v = emitSideWalls(mesh, silhouette, light, scale, vertices.data(), indices.data());
    vertexSlot = allocator.allocateVertexSlot(0, v);
    indexSlot = allocator.allocateIndexSlot(3 * n);
    if (vertexSlot == nullptr || indexSlot == nullptr) {
        allocator.releaseVertexSlot(vertexSlot);
        allocator.releaseIndexSlot(indexSlot);
        vertexSlot = nullptr;
        indexSlot = nullptr;
        return false;
    }
    if (vertexSlot->block->buffer != nullptr) {
        VertexBufferLockClass lock(vertexSlot->block->buffer, uint32_t(vertexSlot->start), uint32_t(v));
        if (lock.Get_Data() != nullptr)
            std::memcpy(lock.Get_Data(), vertices.data(), size_t(v) * sizeof(Vector3));
    }
    // The copied indices count from 0 at the slot's first vertex, so drawing has to add the vertex
    // slot's start. A block without a buffer receives no data, yet the counts are still set.
    if (indexSlot->block->buffer != nullptr) {
        IndexBufferLockClass lock(indexSlot->block->buffer, uint16_t(indexSlot->start), uint16_t(3 * n));
        if (lock.Get_Index_Array() != nullptr)
            std::memcpy(lock.Get_Index_Array(), indices.data(), size_t(3 * n) * sizeof(uint16_t));
    }
    volume.vertexCount = v;
    volume.polygonCount = n;
    return true;
}
