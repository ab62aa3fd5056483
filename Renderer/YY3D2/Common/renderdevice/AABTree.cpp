/*
 * Builds, copies, loads and searches a tree of axis-aligned boxes over a mesh's polygons, so that
 * a query tests only the triangles of leaves whose boxes it reaches. The nodes lie in one flat
 * array and name their children by index; a leaf names a run of PolyIndices, whose entries are
 * polygon numbers in the mesh. The queries share Walk, which starts at node 0 and takes one
 * callback to prune nodes and one to handle leaves. Triangles are fetched from Mesh at query time,
 * so a tree without a mesh finds nothing.
 */
#include "Renderer/YY3D2/Common/renderdevice/AABTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "BaseLib/Collision.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTreeBuilder.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshGeometry.h"

namespace {

// Puts the value together from little-endian bytes, whatever the host's byte order or the
// alignment: 01 02 00 00 gives 513.
uint32_t Read_U32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// No strict separation on any axis.
bool Boxes_Overlap(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB)
{
    // Boxes that merely touch overlap: a maximum of 2 against a minimum of 2 does not separate
    // them.
    for (int axis = 0; axis < 3; ++axis)
        if (minA[axis] > maxB[axis] || maxA[axis] < minB[axis])
            return false;
    return true;
}

// Turns corners into centre and half size: 2 to 6 on an axis becomes centre 4, extent 2.
AxisBoxClass Node_Box(const AABTreeNodeStruct& node)
{
    return AxisBoxClass((node.Min + node.Max) * 0.5f, (node.Max - node.Min) * 0.5f);
}

} // namespace

// ---- life ----

AABTreeClass::AABTreeClass(const AABTreeBuilderClass& builder)
{
    NodeCount = builder.Node_Count();
    PolyCount = builder.Poly_Count();
    // An empty builder gives a tree without arrays, which Walk leaves at once.
    if (NodeCount <= 0) {
        NodeCount = 0;
        PolyCount = 0;
        return;
    }
    Nodes = new AABTreeNodeStruct[size_t(NodeCount)];
    PolyIndices = PolyCount > 0 ? new uint32_t[size_t(PolyCount)] : nullptr;
    uint32_t written = 0;
    // An explicit stack instead of recursion, so a deep tree does not use up the call stack.
    std::vector<const AABTreeBuilderClass::CullNodeStruct*> pending{builder.Root()};
    while (!pending.empty()) {
        const AABTreeBuilderClass::CullNodeStruct* source = pending.back();
        pending.pop_back();
        // Each node goes to the slot the builder numbered it with, so a parent can name its
        // children before they are written.
        AABTreeNodeStruct& node = Nodes[source->Index];
        node.Min = source->Min;
        node.Max = source->Max;
        // Only a node with both children is an inner node; anything else is stored as a leaf.
        if (source->Front && source->Back) {
            node.FrontOrPoly0 = uint32_t(source->Front->Index);
            node.BackOrPolyCount = uint32_t(source->Back->Index);
            // Back is pushed first so that Front is popped first, which puts the polygon runs of
            // the front side ahead of those of the back side.
            pending.push_back(source->Back.get());
            pending.push_back(source->Front.get());
        } else {
            // The run starts where the last one ended. With 5 indices written and 3 polygons here,
            // the leaf stores first 5 and count 3 and fills entries 5 to 7. The leaves together
            // must not hold more than Poly_Count() polygons, which sized the array.
            node.FrontOrPoly0 = AABTreeNodeStruct::LEAF_FLAG | written;
            node.BackOrPolyCount = uint32_t(source->PolyIndices.size());
            for (uint32_t poly : source->PolyIndices)
                PolyIndices[written++] = poly;
        }
    }
}

// The base classes are default-constructed, so the copy does not take over the source's reference
// count.
AABTreeClass::AABTreeClass(const AABTreeClass& source) : Y3DMPO(), RefCountClass()
{
    Copy_From(source);
}

AABTreeClass& AABTreeClass::operator=(const AABTreeClass& source)
{
    // On self-assignment Reset would free the very arrays that are to be copied.
    if (this != &source) {
        Reset();
        Copy_From(source);
    }
    return *this;
}

AABTreeClass::~AABTreeClass()
{
    Reset();
}

// Leaves Mesh alone, so a tree can be loaded again for the same mesh. Clearing the pointers makes
// a repeated call harmless.
void AABTreeClass::Reset()
{
    delete[] Nodes;
    delete[] PolyIndices;
    Nodes = nullptr;
    PolyIndices = nullptr;
    NodeCount = 0;
    PolyCount = 0;
}

// Expects a tree without arrays, since it overwrites the pointers without freeing them. The node
// and index arrays are duplicated, while both trees refer to the same mesh.
void AABTreeClass::Copy_From(const AABTreeClass& source)
{
    NodeCount = source.NodeCount;
    PolyCount = source.PolyCount;
    Mesh = source.Mesh;
    if (NodeCount > 0) {
        Nodes = new AABTreeNodeStruct[size_t(NodeCount)];
        std::copy(source.Nodes, source.Nodes + NodeCount, Nodes);
    }
    if (PolyCount > 0) {
        PolyIndices = new uint32_t[size_t(PolyCount)];
        std::copy(source.PolyIndices, source.PolyIndices + PolyCount, PolyIndices);
    }
}

// ---- loading ----

bool AABTreeClass::Load_Y3D(ChunkReaderClass& reader)
{
    // The old tree goes first, so a failed load leaves an empty tree and not the previous one.
    Reset();
    // The size the chunk claims, cut to what the file holds: the counts are checked against it before
    // anything is allocated.
    const uint64_t chunkSize = std::min(reader.Chunk_Size(), reader.Bytes_Held());
    if (!reader.Next_Chunk())
        return false;
    // The header must come first and have the exact size; the chunks after it may come in either
    // order.
    if (reader.Chunk_Id() != CHUNK_HEADER || reader.Chunk_Size() != HEADER_SIZE) {
        reader.Leave_Chunk();
        return false;
    }
    uint8_t header[8];
    const bool headerRead = reader.Read_Bytes(header, int(sizeof header)) == int(sizeof header);
    reader.Leave_Chunk();
    // A short read gives counts of 0, which the check below rejects. For the indices, a chunk of
    // 320 bytes allows a count of at most 80.
    const uint64_t nodeCount = headerRead ? Read_U32(header) : 0;
    const uint64_t polyCount = headerRead ? Read_U32(header + 4) : 0;
    // Checked before anything is allocated: the chunk could not hold more.
    if (nodeCount == 0 || nodeCount > chunkSize / sizeof(AABTreeNodeStruct) || polyCount > chunkSize / 4)
        return false;

    NodeCount = int32_t(nodeCount);
    PolyCount = int32_t(polyCount);
    Nodes = new AABTreeNodeStruct[size_t(nodeCount)];
    PolyIndices = polyCount > 0 ? new uint32_t[size_t(polyCount)] : nullptr;
    // Both chunks must turn up, the index chunk even when the header counts no polygons. Chunks
    // with other ids are passed over.
    bool indicesRead = false;
    bool nodesRead = false;
    while (reader.Next_Chunk()) {
        if (reader.Chunk_Id() == CHUNK_POLY_INDICES) {
            const size_t bytes = size_t(polyCount) * 4;
            std::vector<uint8_t> raw(bytes);
            // A short read leaves the flag false, and the load fails after the loop.
            indicesRead = bytes == 0 || reader.Read_Bytes(raw.data(), int(bytes)) == int(bytes);
            for (size_t i = 0; indicesRead && i < size_t(polyCount); ++i)
                PolyIndices[i] = Read_U32(&raw[i * 4]);
        } else if (reader.Chunk_Id() == CHUNK_NODES) {
            for (size_t i = 0; i < size_t(nodeCount); ++i) {
                uint8_t raw[sizeof(AABTreeNodeStruct)];
                AABTreeNodeStruct& node = Nodes[i];
                if (reader.Read_Bytes(raw, int(sizeof raw)) != int(sizeof raw)) {
                    // A node that cannot be read in full gets default values; the checks after the
                    // loop decide about the tree as a whole.
                    node = AABTreeNodeStruct{};
                    continue;
                }
                float box[6];
                for (int k = 0; k < 6; ++k) {
                    const uint32_t bits = Read_U32(raw + 4 * k);
                    // Copies the bit pattern into the float, as a cast would convert the number
                    // instead.
                    std::memcpy(&box[k], &bits, sizeof bits);
                }
                node.Min.Set(box[0], box[1], box[2]);
                node.Max.Set(box[3], box[4], box[5]);
                // For a leaf these two words are the flagged first index and the polygon count,
                // for an inner node its two children.
                node.FrontOrPoly0 = Read_U32(raw + 24);
                node.BackOrPolyCount = Read_U32(raw + 28);
            }
            nodesRead = true;
        }
        reader.Leave_Chunk();
    }
    // The arrays are already filled here, so a rejected tree has to be taken down again.
    if (!indicesRead || !nodesRead || !Nodes_Are_Valid()) {
        Reset();
        return false;
    }
    return true;
}

// Checks the links and leaf runs that Walk and the leaf loops follow without tests of their own.
// The polygon numbers are left to Validate_Polygon_Indices, which needs the mesh's count.
bool AABTreeClass::Nodes_Are_Valid() const
{
    // Children after their parent and inside the array, and no node named twice: every walk then
    // visits each node at most once.
    std::vector<uint8_t> named(size_t(NodeCount), 0);
    for (int32_t i = 0; i < NodeCount; ++i) {
        const AABTreeNodeStruct& node = Nodes[i];
        if (node.Is_Leaf()) {
            // Added in 64 bits so the sum cannot wrap: first 4 and count 0xFFFFFFFE would give 2
            // in 32 bits and pass.
            if (uint64_t(node.First_Poly()) + node.BackOrPolyCount > uint64_t(PolyCount))
                return false;
            continue;
        }
        for (uint32_t child : {node.FrontOrPoly0, node.BackOrPolyCount}) {
            // Node 3 may name only node 4 or later, which rules out cycles. A node naming the same
            // child twice fails on the second look, as the first has marked it.
            if (child <= uint32_t(i) || child >= uint32_t(NodeCount) || named[child] != 0)
                return false;
            named[child] = 1;
        }
    }
    return true;
}

// Separate from loading because the limit belongs to the mesh. A tree without indices passes for
// any count.
bool AABTreeClass::Validate_Polygon_Indices(int32_t polygonCount) const
{
    for (int32_t i = 0; i < PolyCount; ++i)
        if (polygonCount < 0 || PolyIndices[i] >= uint32_t(polygonCount))
            return false;
    return true;
}

// Links and runs do not depend on size, so only the boxes change. The mesh's vertices must be
// scaled by the same factor, and a negative factor would put Min above Max.
void AABTreeClass::Scale(float scale)
{
    for (int32_t i = 0; i < NodeCount; ++i) {
        Nodes[i].Min *= scale;
        Nodes[i].Max *= scale;
    }
}

// ---- queries ----

bool AABTreeClass::Get_Triangle(uint32_t polygon, TriClass& triangle) const
{
    // False means there is no such triangle to test, and the callers then skip the polygon. The
    // triangle may be partly written by then, so its contents count only after true.
    if (Mesh == nullptr || polygon >= uint32_t(Mesh->Get_Polygon_Count()))
        return false;
    const Vector3i16& poly = Mesh->Get_Polygon_Array()[polygon];
    const Vector3* vertices = Mesh->Get_Vertex_Array();
    const int32_t vertexCount = Mesh->Get_Vertex_Count();
    for (int corner = 0; corner < 3; ++corner) {
        if (poly[corner] >= vertexCount)
            return false;
        triangle.V[corner] = vertices[poly[corner]];
    }
    // The normal comes from the corners just set, so it must be computed last; Collect reads it
    // for its facing test.
    triangle.Compute_Normal();
    return true;
}

// Visits nodes depth first. When reached returns false, the node and everything below it are
// skipped; when leaf returns false, the whole walk ends.
template <typename Reached, typename Leaf>
void AABTreeClass::Walk(Reached&& reached, Leaf&& leaf) const
{
    if (NodeCount == 0)
        return;
    std::vector<uint32_t> pending{0};
    while (!pending.empty()) {
        // The reference points into Nodes, not into the stack, so it stays valid after the pop.
        const AABTreeNodeStruct& node = Nodes[pending.back()];
        pending.pop_back();
        if (!reached(node))
            continue;
        if (node.Is_Leaf()) {
            if (!leaf(node))
                return;
            continue;
        }
        // Pushed before the front child so that the front child is visited first. The order is
        // fixed and does not depend on the query.
        pending.push_back(node.BackOrPolyCount);
        pending.push_back(node.FrontOrPoly0);
    }
}

// Tests each polygon of a leaf against the shared result. hit is set but not cleared here, so it
// gathers over all leaves of a walk; returning false makes Walk stop.
template <typename Test>
bool AABTreeClass::Cast_Leaf(const AABTreeNodeStruct& node, CollisionResult& result, bool& hit, Test&& test) const
{
    int32_t lastHit = -1;
    const uint32_t first = node.First_Poly();
    for (uint32_t i = 0; i < node.BackOrPolyCount; ++i) {
        const uint32_t polygon = PolyIndices[first + i];
        TriClass triangle;
        if (!Get_Triangle(polygon, triangle))
            continue;
        if (test(triangle)) {
            hit = true;
            // The last polygon that tests true names the surface: with polygons 12, 7, 9 and hits
            // on 12 and 9 it is 9's. A later leaf with a hit overwrites it, so test should return
            // true only when it has updated the result.
            lastHit = int32_t(polygon);
        }
        // Once the start is bad no further triangle matters, and the surface type is left as it
        // was.
        if (result.StartBad)
            return false;
    }
    if (lastHit >= 0)
        result.SurfaceType = Mesh->Get_Surface_Type_Array()[lastHit];
    return true;
}

// Prunes with the ray's segment against each node box, where a return of 1 skips the node.
// query.Result must be set, as it is dereferenced at once.
bool AABTreeClass::Cast_Ray(RayCollisionQuery& query) const
{
    bool hit = false;
    CollisionResult& result = *query.Result;
    Walk(
        [&](const AABTreeNodeStruct& node) {
            const AxisBoxClass box = Node_Box(node);
            return Collision_Test_AABox_Segment(box.Center, box.Extent, query.Ray) != 1;
        },
        [&](const AABTreeNodeStruct& node) {
            return Cast_Leaf(node, result, hit,
                             [&](const TriClass& triangle) { return query.Ray.Intersect_Triangle(triangle, result); });
        });
    // A bad start counts as a hit even if no triangle test returned true, and also if the flag was
    // set before the call.
    return hit || result.StartBad;
}

// Nodes are pruned by SweepMin and SweepMax, which must already enclose the whole move. The exact
// sweep runs only against the triangles of the leaves reached.
bool AABTreeClass::Cast_AABox(AABoxCollisionTestClass& query) const
{
    bool hit = false;
    CollisionResult& result = *query.Result;
    Walk(
        [&](const AABTreeNodeStruct& node) {
            return Boxes_Overlap(query.SweepMin, query.SweepMax, node.Min, node.Max);
        },
        [&](const AABTreeNodeStruct& node) {
            return Cast_Leaf(node, result, hit, [&](const TriClass& triangle) {
                return Collision_Sweep_AABox_Triangle(query.Box, query.Move, triangle, result);
            });
        });
    return hit || result.StartBad;
}

// Prunes by axis-aligned sweep bounds although the box is turned; its orientation comes in only at
// the triangle test.
bool AABTreeClass::Cast_OBBox(OBBoxCollisionTestClass& query) const
{
    bool hit = false;
    CollisionResult& result = *query.Result;
    Walk(
        [&](const AABTreeNodeStruct& node) {
            return Boxes_Overlap(query.SweepMin, query.SweepMax, node.Min, node.Max);
        },
        [&](const AABTreeNodeStruct& node) {
            return Cast_Leaf(node, result, hit, [&](const TriClass& triangle) {
                return Collision_Sweep_OBBox_Triangle(query.Box, query.Move, triangle, result);
            });
        });
    return hit || result.StartBad;
}

// Only asks whether any triangle overlaps, so there is no result record and the first overlap
// settles it. Nodes are pruned by the world-axis bounds of the turned box.
bool AABTreeClass::Intersect_OBBox(const OBBoxIntersectionTestClass& query) const
{
    const Vector3 extent = Oriented_Box_World_Extent(query.Box);
    const Vector3 min = query.Box.Center - extent, max = query.Box.Center + extent;
    bool overlap = false;
    Walk([&](const AABTreeNodeStruct& node) { return Boxes_Overlap(min, max, node.Min, node.Max); },
         [&](const AABTreeNodeStruct& node) {
             const uint32_t first = node.First_Poly();
             for (uint32_t i = 0; i < node.BackOrPolyCount; ++i) {
                 TriClass triangle;
                 if (Get_Triangle(PolyIndices[first + i], triangle) &&
                     Collision_Overlap_OBBox_Triangle(query.Box, triangle)) {
                     overlap = true;
                     // Ends the whole walk, not just this leaf.
                     return false;
                 }
             }
             return true;
         });
    return overlap;
}

void AABTreeClass::Collect_Box_Polygons(const OrientedBoxClass& box, SimpleDynVecClass<uint32_t>& polygons) const
{
    // A null direction turns the facing test off.
    Collect(box, nullptr, polygons);
}

// Keeps only polygons whose normal points against the direction.
void AABTreeClass::Collect_Facing_Box_Polygons(const OrientedBoxClass& box, const Vector3& direction,
                                               SimpleDynVecClass<uint32_t>& polygons) const
{
    Collect(box, &direction, polygons);
}

// Appends to polygons without clearing it, so several calls can gather into one list. Nodes are
// tested against the turned box itself, not its world-axis bounds.
void AABTreeClass::Collect(const OrientedBoxClass& box, const Vector3* direction,
                           SimpleDynVecClass<uint32_t>& polygons) const
{
    Walk([&](const AABTreeNodeStruct& node) { return Collision_Overlap_OBBox_AABox(box, Node_Box(node)); },
         [&](const AABTreeNodeStruct& node) {
             const uint32_t first = node.First_Poly();
             for (uint32_t i = 0; i < node.BackOrPolyCount; ++i) {
                 const uint32_t polygon = PolyIndices[first + i];
                 TriClass triangle;
                 if (!Get_Triangle(polygon, triangle))
                     continue;
                 // With direction (0, 0, -1), a normal of (0, 0, 1) gives -1 and is kept, while an
                 // edge-on polygon gives 0 and is dropped. The negated comparison also drops a
                 // normal that is not a number.
                 if (direction != nullptr && !(Vector3::Dot_Product(triangle.N, *direction) < 0.0f))
                     continue;
                 if (Collision_Overlap_OBBox_Triangle(box, triangle))
                     polygons.Add(polygon);
             }
             return true;
         });
}
