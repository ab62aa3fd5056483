#pragma once
// AABTreeBuilderClass: builds the box tree of a mesh's triangles. A node of more than 4 triangles is
// split by the best of up to 50 candidate planes, each an axis through a vertex of a triangle of the
// node, scored by (box volume x triangle count) of the two groups it makes; a node no candidate
// splits, or of at most 4 triangles, is a leaf.
//
// The candidates are drawn from the builder's own generator, seeded with BUILD_SEED at the start of
// every build, so a mesh always gives the same tree (and so the same answer where two triangles are
// hit at the same fraction) on every run and every machine, whatever else drew random numbers.
// Nodes are split depth first, first child before second, with an explicit stack.

#include <cstdint>
#include <memory>
#include <vector>

#include "BaseLib/Random.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3i.h"

class AABTreeBuilderClass {
public:
    static constexpr uint32_t BUILD_SEED = 4357;
    static constexpr int32_t MAX_LEAF_POLYS = 4;
    static constexpr int32_t MAX_CANDIDATES = 50;

    struct CullNodeStruct {
        int32_t Index = 0;
        Vector3 Min;
        Vector3 Max;
        std::unique_ptr<CullNodeStruct> Front;
        std::unique_ptr<CullNodeStruct> Back;
        // Leaves only: the triangle indices.
        std::vector<uint32_t> PolyIndices;
    };

    // An axis (0 x, 1 y, 2 z) at a coordinate.
    struct SplitPlaneStruct {
        int32_t Axis = 0;
        float Value = 0.0f;
    };

    enum Side { SIDE_A = 0, SIDE_B = 1 };

    AABTreeBuilderClass() = default;
    AABTreeBuilderClass(const AABTreeBuilderClass&) = delete;
    AABTreeBuilderClass& operator=(const AABTreeBuilderClass&) = delete;

    // Builds the tree over the triangles (indices below vertexCount; a triangle naming a vertex
    // outside is kept but adds no point to the boxes) and returns its node count.
    int32_t Build_AABTree(int32_t polyCount, const Vector3i16* polys, int32_t vertexCount, const Vector3* vertices);

    int32_t Node_Count() const { return nodeCount; }
    int32_t Poly_Count() const { return polyCount; }
    const CullNodeStruct* Root() const { return root.get(); }

    // Group B: triangles wholly behind the plane (some vertex more than 0.001 below it, none more than
    // 0.001 above); group A: all others.
    Side Which_Side(const SplitPlaneStruct& plane, uint32_t poly) const;

private:
    // Splits every node of more than MAX_LEAF_POLYS triangles, depth first.
    void Build_Tree(CullNodeStruct& start);
    bool Select_Splitting_Plane(const std::vector<uint32_t>& list, SplitPlaneStruct& plane);
    float Compute_Plane_Score(const std::vector<uint32_t>& list, const SplitPlaneStruct& plane) const;
    void Compute_Bounding_Boxes(CullNodeStruct& node) const;
    void Add_Poly_Points(uint32_t poly, Vector3& min, Vector3& max) const;
    void Assign_Indices(CullNodeStruct& node);

    std::vector<Vector3i16> polys;
    std::vector<Vector3> vertices;
    int32_t polyCount = 0;
    int32_t nodeCount = 0;
    std::unique_ptr<CullNodeStruct> root;
    Random_Generator random;
};
