#pragma once
// AABTreeClass: a binary tree of axis-aligned boxes over the triangles of one mesh geometry, so that
// casts, sweeps, overlap tests and triangle collection test only the triangles of leaves their query
// reaches. A tree is read from a model file's tree chunk or built from the triangles
// (AABTreeBuilderClass) and belongs to exactly one geometry, which it reads through a plain pointer.
//
// Layout: nodes are a flat array in pre-order (a node, its first subtree, its second subtree), 32
// bytes each; a leaf names a range of the shared polygon-index array.
//
// Principles:
// - Load_Y3D reads outside data: counts are checked against the chunk's size before anything is
//   allocated, every child must lie after its parent and inside the node array, no node may have two
//   parents, every leaf range must lie inside the index array; anything else empties the tree.
//   Validate_Polygon_Indices checks the indices against the owning mesh's triangle count.
// - Queries walk the nodes with their own stack (no recursion), first child before second, and test
//   leaf triangles in index order with the same base tests and tie rules as the mesh's brute-force
//   path, so the nearest hit over all reached triangles is the answer.
// - Render thread only.

#include <cstdint>

#include "BaseLib/RefCount.h"
#include "BaseLib/SimpleVec.h"
#include "BaseLib/Vector3.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class ChunkReaderClass;
class MeshGeometryClass;
class AABTreeBuilderClass;
struct TriClass;

// One node as stored in memory and in the file.
struct AABTreeNodeStruct {
    static constexpr uint32_t LEAF_FLAG = 0x80000000u;

    Vector3 Min;
    Vector3 Max;
    // Internal node: the first child. Leaf: LEAF_FLAG | the first entry in the polygon indices.
    uint32_t FrontOrPoly0 = LEAF_FLAG;
    // Internal node: the second child. Leaf: the number of entries.
    uint32_t BackOrPolyCount = 0;

    bool Is_Leaf() const { return (FrontOrPoly0 & LEAF_FLAG) != 0; }
    uint32_t First_Poly() const { return FrontOrPoly0 & ~LEAF_FLAG; }
};
static_assert(sizeof(AABTreeNodeStruct) == 32, "tree nodes are 32 bytes in memory and in the file");

class AABTreeClass : public Y3DMPO, public RefCountClass {
    MEMORY_POOL_GLUE_WITH_NAME(AABTreeClass, "AABTreeClass")
public:
    // Model file chunk ids: the tree (a sub-chunk of the mesh chunk) and its parts.
    static constexpr uint32_t CHUNK_TREE = 0x90;
    static constexpr uint32_t CHUNK_HEADER = 0x91;
    static constexpr uint32_t CHUNK_POLY_INDICES = 0x92;
    static constexpr uint32_t CHUNK_NODES = 0x93;
    static constexpr uint32_t HEADER_SIZE = 32;

    // Empty: no nodes, no indices, no mesh.
    AABTreeClass() = default;
    // The tree of a finished build.
    explicit AABTreeClass(const AABTreeBuilderClass& builder);
    // Deep copies; the mesh pointer is copied too, for the new owner to replace with Set_Mesh.
    AABTreeClass(const AABTreeClass& source);
    AABTreeClass& operator=(const AABTreeClass& source);
    ~AABTreeClass() override;

    void Set_Mesh(MeshGeometryClass* mesh) { Mesh = mesh; }
    MeshGeometryClass* Peek_Mesh() const { return Mesh; }

    // Reads the tree; `reader` is inside the tree chunk. False, with the tree empty, when the chunk is
    // malformed (see the header comment).
    bool Load_Y3D(ChunkReaderClass& reader);
    // True when every polygon index is below `polygonCount`.
    bool Validate_Polygon_Indices(int32_t polygonCount) const;
    // Every node box times `scale` (uniform positive scale only).
    void Scale(float scale);

    int32_t Get_Node_Count() const { return NodeCount; }
    int32_t Get_Poly_Count() const { return PolyCount; }
    const AABTreeNodeStruct* Peek_Nodes() const { return Nodes; }
    const uint32_t* Peek_Poly_Indices() const { return PolyIndices; }
    bool Is_Empty() const { return NodeCount == 0; }

    // ---- queries (object space of the mesh; true on a hit) ----
    bool Cast_Ray(RayCollisionQuery& query) const;
    bool Cast_AABox(AABoxCollisionTestClass& query) const;
    bool Cast_OBBox(OBBoxCollisionTestClass& query) const;
    // The oriented box with its axis-aligned extent; the first overlapping triangle ends the query.
    bool Intersect_OBBox(const OBBoxIntersectionTestClass& query) const;
    // Appends the index of every triangle that overlaps the box (facing: whose plane normal n has
    // n . direction < 0).
    void Collect_Box_Polygons(const OrientedBoxClass& box, SimpleDynVecClass<uint32_t>& polygons) const;
    void Collect_Facing_Box_Polygons(const OrientedBoxClass& box, const Vector3& direction,
                                     SimpleDynVecClass<uint32_t>& polygons) const;

private:
    void Reset();
    void Copy_From(const AABTreeClass& source);
    bool Nodes_Are_Valid() const;
    // The overlapping triangles, only those facing against `direction` when it is given.
    void Collect(const OrientedBoxClass& box, const Vector3* direction, SimpleDynVecClass<uint32_t>& polygons) const;
    // The triangle with its normal computed afresh; false when the mesh or an index is out of range.
    bool Get_Triangle(uint32_t polygon, TriClass& triangle) const;
    // Walks the nodes: `reached(node)` decides whether a branch is entered, `leaf(node)` is called for
    // each reached leaf and answers false to stop the whole walk.
    template <typename Reached, typename Leaf>
    void Walk(Reached&& reached, Leaf&& leaf) const;
    // The shared leaf step of the casts: tests the leaf's triangles with `test(triangle)`, gives the
    // result the surface type of the last triangle that reported a hit, and answers false (stop) when
    // the result says the query started inside something.
    template <typename Test>
    bool Cast_Leaf(const AABTreeNodeStruct& node, CollisionResult& result, bool& hit, Test&& test) const;

    int32_t NodeCount = 0;
    AABTreeNodeStruct* Nodes = nullptr;
    int32_t PolyCount = 0;
    uint32_t* PolyIndices = nullptr;
    MeshGeometryClass* Mesh = nullptr;
};
