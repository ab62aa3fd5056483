#pragma once
// Mesh geometries built from the model writer's shapes, and the chunk reading of box trees.
#include <string>

#include "BaseLib/ChunkIO.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTree.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshGeometry.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace mesh_fixture {

// A new geometry (one reference, the caller's) holding the shape, bounds computed, no tree.
inline MeshGeometryClass* Make_Geometry(const MeshShapeDef& shape)
{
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

// Loads the chunk (a tree chunk as the model writer writes it) into `tree`; the load's answer.
inline bool Load_Tree(AABTreeClass& tree, const ChunkNode& chunk)
{
    ModelFileBuilder builder;
    builder.Chunk(chunk);
    Tests::MemoryFileClass file(builder.Bytes(), "tree");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    return reader.Next_Chunk() && tree.Load_Y3D(reader);
}

} // namespace mesh_fixture
