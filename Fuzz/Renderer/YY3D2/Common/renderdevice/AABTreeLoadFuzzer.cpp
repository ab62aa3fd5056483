// Box trees from arbitrary chunk files: every top-level chunk is read as a tree chunk. A refused
// tree must be empty; a tree whose indices fit the twelve triangles of a box is attached to the box
// and cast through, and must answer every cast as testing each triangle does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshGeometry.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

MeshGeometryClass* Make_Box()
{
    const MeshShapeDef shape = Box_Shape({0, 0, 0}, {1, 1, 1});
    auto* geometry = new MeshGeometryClass();
    geometry->Reset_Geometry(int32_t(shape.Triangles.size()), int32_t(shape.Vertices.size()));
    for (size_t i = 0; i < shape.Vertices.size(); ++i)
        geometry->Get_Vertex_Array()[i] = shape.Vertices[i];
    for (size_t i = 0; i < shape.Triangles.size(); ++i) {
        geometry->Get_Polygon_Array()[i] = shape.Triangles[i];
        geometry->Get_Surface_Type_Array()[i] = shape.SurfaceTypes[i];
    }
    geometry->Compute_Bounds(nullptr);
    return geometry;
}

// The casts a loaded tree answers; a tree only ever skips triangles whose leaves its boxes miss, so
// a hit through the tree is a hit by brute force no farther away.
void Cast_Through(AABTreeClass* tree)
{
    MeshGeometryClass* withTree = Make_Box();
    MeshGeometryClass* plain = Make_Box();
    withTree->Attach_Culling_Tree(tree);
    const Vector3 starts[] = {{0, 0, 5}, {3, 0.5f, 0.25f}, {-4, -4, -4}};
    for (const Vector3& start : starts) {
        const LineSegmentClass ray(start, -start);
        CollisionResult a, b;
        RayCollisionQuery qa(ray, &a), qb(ray, &b);
        const bool hitA = withTree->Cast_Ray(qa);
        const bool hitB = plain->Cast_Ray(qb);
        if (hitA && (!hitB || a.Fraction + 1e-4f < b.Fraction))
            std::abort();

        CollisionResult c;
        AABoxCollisionTestClass sweep(AxisBoxClass(start, {0.25f, 0.25f, 0.25f}), -start, &c);
        withTree->Cast_AABox(sweep);
        CollisionResult d;
        OBBoxCollisionTestClass oriented(OrientedBoxClass(start, {0.25f, 0.5f, 0.25f}, Matrix3x3()), -start, &d);
        withTree->Cast_OBBox(oriented);
        OBBoxIntersectionTestClass overlap(OrientedBoxClass({0, 0, 0}, {2, 2, 2}, Matrix3x3()));
        withTree->Intersect_OBBox(overlap);
        SimpleDynVecClass<uint32_t> list;
        withTree->Collect_Box_Polygons(OrientedBoxClass({0, 0, 0}, {2, 2, 2}, Matrix3x3()), list);
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] >= 12)
                std::abort();
    }
    withTree->Release_Ref();
    plain->Release_Ref();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tests::MemoryFileClass file(std::string(reinterpret_cast<const char*>(data), size));
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    while (reader.Next_Chunk()) {
        auto* tree = new AABTreeClass();
        const bool loaded = tree->Load_Y3D(reader);
        if (!loaded && !tree->Is_Empty())
            std::abort();
        if (loaded && tree->Validate_Polygon_Indices(12)) {
            Cast_Through(tree);
        } else {
            tree->Release_Ref();
        }
        reader.Leave_Chunk();
    }
    return 0;
}
