/*
 * Builds a binary box tree over a triangle list in three passes: split nodes, fit boxes bottom up,
 * then number the nodes. Build_Tree asks Select_Splitting_Plane for a plane and divides the node
 * with Which_Side, the same test Compute_Plane_Score used, so the groups made are the groups
 * scored. The box and numbering passes both take their node order from Pre_Order. All passes read
 * the copied polys and vertices, so Build_AABTree must fill those and seed the generator before
 * splitting starts.
 */
#include "Renderer/YY3D2/Common/renderdevice/AABTreeBuilder.h"

#include <algorithm>

namespace {

// Serves both as the score of a plane that separates nothing and as the start of an inverted box.
constexpr float LARGEST_FLOAT = 3.4028235e38f;
constexpr float SIDE_EPSILON = 0.001f;
constexpr float SCORE_BOX_START = 100000.0f;
constexpr float GROUP_B_WIDENING = 0.0001f;

void Grow(Vector3& min, Vector3& max, const Vector3& point)
{
    for (int axis = 0; axis < 3; ++axis) {
        min[axis] = std::min(min[axis], point[axis]);
        max[axis] = std::max(max[axis], point[axis]);
    }
}

float Volume(const Vector3& min, const Vector3& max)
{
    return (max.X - min.X) * (max.Y - min.Y) * (max.Z - min.Z);
}

// The nodes below `root` in pre-order.
std::vector<AABTreeBuilderClass::CullNodeStruct*> Pre_Order(AABTreeBuilderClass::CullNodeStruct* root)
{
    std::vector<AABTreeBuilderClass::CullNodeStruct*> order;
    // A stack pops the last entry first, so Back is pushed before Front to have the whole Front
    // subtree listed first.
    std::vector<AABTreeBuilderClass::CullNodeStruct*> pending{root};
    while (!pending.empty()) {
        AABTreeBuilderClass::CullNodeStruct* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        if (node->Back)
            pending.push_back(node->Back.get());
        if (node->Front)
            pending.push_back(node->Front.get());
    }
    return order;
}

} // namespace

int32_t AABTreeBuilderClass::Build_AABTree(int32_t newPolyCount, const Vector3i16* newPolys, int32_t vertexCount,
                                           const Vector3* newVertices)
{
    // Seeding comes before any draw; a builder used for a second mesh would otherwise continue the
    // first mesh's sequence.
    random.Seed(BUILD_SEED);
    polyCount = std::max(newPolyCount, 0);
    // Both arrays are copied, so the caller's may go away after the call. A count of zero or less
    // gives one empty root leaf and a return value of 1.
    polys.assign(newPolys, newPolys + polyCount);
    vertices.assign(newVertices, newVertices + std::max(vertexCount, 0));
    root = std::make_unique<CullNodeStruct>();
    root->PolyIndices.resize(size_t(polyCount));
    for (int32_t i = 0; i < polyCount; ++i)
        root->PolyIndices[size_t(i)] = uint32_t(i);
    Build_Tree(*root);
    Compute_Bounding_Boxes(*root);
    Assign_Indices(*root);
    return nodeCount;
}

void AABTreeBuilderClass::Build_Tree(CullNodeStruct& start)
{
    // Depth first, first child before second: the order the generator's draws are made in.
    std::vector<CullNodeStruct*> pending{&start};
    while (!pending.empty()) {
        CullNodeStruct* node = pending.back();
        pending.pop_back();
        if (node->PolyIndices.size() <= size_t(MAX_LEAF_POLYS))
            continue;
        SplitPlaneStruct plane;
        // A returned plane has triangles on both sides, so both children are smaller than the node
        // and the splitting ends. Without such a plane the node stays a leaf, even with more than
        // MAX_LEAF_POLYS triangles.
        if (!Select_Splitting_Plane(node->PolyIndices, plane))
            continue;
        node->Front = std::make_unique<CullNodeStruct>();
        node->Back = std::make_unique<CullNodeStruct>();
        for (uint32_t poly : node->PolyIndices)
            (Which_Side(plane, poly) == SIDE_B ? node->Back : node->Front)->PolyIndices.push_back(poly);
        // Swapping with an empty vector gives the memory back at once, which clear() need not do;
        // only leaves keep indices.
        std::vector<uint32_t>().swap(node->PolyIndices);
        pending.push_back(node->Back.get());
        pending.push_back(node->Front.get());
    }
}

bool AABTreeBuilderClass::Select_Splitting_Plane(const std::vector<uint32_t>& list, SplitPlaneStruct& plane)
{
    const uint32_t n = uint32_t(list.size());
    float bestCost = LARGEST_FLOAT;
    bool found = false;
    const uint32_t candidates = std::min<uint32_t>(n, MAX_CANDIDATES);
    for (uint32_t c = 0; c < candidates; ++c) {
        // All three draws are made before the vertex check, so a skipped candidate uses up as many
        // numbers as a scored one. Draws may repeat a triangle.
        const uint32_t poly = list[random() % n];
        const uint32_t corner = random() % 3;
        const int32_t axis = int32_t(random() % 3);
        const uint16_t vertex = polys[poly][int(corner)];
        if (vertex >= vertices.size())
            continue;
        const SplitPlaneStruct candidate{axis, vertices[vertex][axis]};
        const float cost = Compute_Plane_Score(list, candidate);
        // Strictly less: the earliest draw wins a tie, and a plane scored LARGEST_FLOAT is not
        // taken.
        if (cost < bestCost) {
            bestCost = cost;
            plane = candidate;
            found = true;
        }
    }
    return found;
}

float AABTreeBuilderClass::Compute_Plane_Score(const std::vector<uint32_t>& list, const SplitPlaneStruct& plane) const
{
    Vector3 minA(SCORE_BOX_START, SCORE_BOX_START, SCORE_BOX_START), maxA = -minA;
    Vector3 minB = minA, maxB = maxA;
    int32_t countA = 0, countB = 0;
    for (uint32_t poly : list) {
        if (Which_Side(plane, poly) == SIDE_B) {
            ++countB;
            Add_Poly_Points(poly, minB, maxB);
        } else {
            ++countA;
            Add_Poly_Points(poly, minA, maxA);
        }
    }
    if (countA == 0 || countB == 0)
        return LARGEST_FLOAT;
    // The widening gives a flat group B a small volume, so its triangle count still weighs in the
    // score. For example, A of 2x2x2 with 3 triangles and B of 1x1x1 with 6 score 24 + about 6 =
    // 30.
    const Vector3 widen(GROUP_B_WIDENING, GROUP_B_WIDENING, GROUP_B_WIDENING);
    minB -= widen;
    maxB += widen;
    return Volume(minA, maxA) * float(countA) + Volume(minB, maxB) * float(countB);
}

AABTreeBuilderClass::Side AABTreeBuilderClass::Which_Side(const SplitPlaneStruct& plane, uint32_t poly) const
{
    bool front = false, back = false;
    for (int corner = 0; corner < 3; ++corner) {
        const uint16_t vertex = polys[poly][corner];
        if (vertex >= vertices.size())
            continue;
        const float d = vertices[vertex][plane.Axis] - plane.Value;
        front |= d > SIDE_EPSILON;
        back |= d < -SIDE_EPSILON;
    }
    // For a plane at x = 5, corners at 3, 4, 5 give B; 3, 4, 6 straddle and give A; 5, 5, 5 lie on
    // the plane and give A.
    return back && !front ? SIDE_B : SIDE_A;
}

void AABTreeBuilderClass::Add_Poly_Points(uint32_t poly, Vector3& min, Vector3& max) const
{
    for (int corner = 0; corner < 3; ++corner) {
        const uint16_t vertex = polys[poly][corner];
        if (vertex < vertices.size())
            Grow(min, max, vertices[vertex]);
    }
}

void AABTreeBuilderClass::Compute_Bounding_Boxes(CullNodeStruct& start) const
{
    const std::vector<CullNodeStruct*> order = Pre_Order(&start);
    // Reverse pre-order meets every child before its parent.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        CullNodeStruct& node = **it;
        // Starts inverted, so the first point added sets both ends.
        node.Min.Set(LARGEST_FLOAT, LARGEST_FLOAT, LARGEST_FLOAT);
        node.Max = -node.Min;
        for (uint32_t poly : node.PolyIndices)
            Add_Poly_Points(poly, node.Min, node.Max);
        for (const CullNodeStruct* child : {node.Front.get(), node.Back.get()}) {
            if (child == nullptr)
                continue;
            Grow(node.Min, node.Max, child->Min);
            Grow(node.Min, node.Max, child->Max);
        }
    }
}

void AABTreeBuilderClass::Assign_Indices(CullNodeStruct& start)
{
    // The root gets 0 and a first child its parent's index + 1. A root with a leaf in front and a
    // split node behind numbers them 0, 1, 2, and that node's leaves 3 and 4.
    nodeCount = 0;
    for (CullNodeStruct* node : Pre_Order(&start))
        node->Index = nodeCount++;
}
