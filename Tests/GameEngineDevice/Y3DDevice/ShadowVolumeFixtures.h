#pragma once
// Models for the shadow-volume suites, the GPU captures and the benchmark, all written by the model
// writer:
//   "shadowtank.y3d": the model writer's sample "ShadowTank" (Shadow_Tank_File);
//   "shadowcube.y3d": the mesh "ShadowCube", a cube of side 16 standing on its base;
//   "shadowtower.y3d": the model writer's sample "Tower" (Shadow_Tower_File).
// Meshes made in code: a cube whose faces keep their own corner copies, two separate boxes.

#include "Tests/GameEngineDevice/Y3DDevice/ModelDrawFixtures.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <string>

namespace Tests {

inline std::string shadowTankFile()
{
    return Shadow_Tank_File();
}

// "shadowcube.y3d": the mesh "ShadowCube", a cube of side 16 standing on its base.
constexpr float SHADOW_CUBE_HALF = 8.0f;
inline std::string shadowCubeFile()
{
    ModelFileBuilder builder;
    builder.Mesh(Glowing_Box_Mesh("ShadowCube", "", Vector3(0.0f, 0.0f, SHADOW_CUBE_HALF),
                                  Vector3(SHADOW_CUBE_HALF, SHADOW_CUBE_HALF, SHADOW_CUBE_HALF), 0xFFD0D0D0u));
    return builder.Bytes();
}

inline std::string shadowTowerFile()
{
    return Shadow_Tower_File();
}

// A cube of half size `half` around the origin whose six faces store their own four corners
// (24 vertices), faces outward and counter-clockwise seen from outside.
inline MeshShapeDef splitCubeShape(float half)
{
    MeshShapeDef shape;
    const Vector3 axes[3] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {1.0f, -1.0f}) {
            const Vector3 n = axes[axis] * side;
            const Vector3 u = axes[(axis + 1) % 3] * side;
            const Vector3 v = Vector3::Cross_Product(n, u);
            const uint16_t base = static_cast<uint16_t>(shape.Vertices.size());
            for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
                shape.Vertices.push_back((n + u * a + v * b) * half);
            shape.Triangles.push_back({base, uint16_t(base + 1), uint16_t(base + 2)});
            shape.Triangles.push_back({base, uint16_t(base + 2), uint16_t(base + 3)});
        }
    }
    shape.SurfaceTypes.assign(shape.Triangles.size(), 0);
    return shape;
}

// Two boxes of the writer, the second moved by `offset`.
inline MeshShapeDef twoBoxesShape(const Vector3& offset)
{
    MeshShapeDef shape = Box_Shape(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    const MeshShapeDef second = Box_Shape(offset, Vector3(1.0f, 1.0f, 1.0f));
    const uint16_t base = static_cast<uint16_t>(shape.Vertices.size());
    shape.Vertices.insert(shape.Vertices.end(), second.Vertices.begin(), second.Vertices.end());
    for (Vector3i16 t : second.Triangles) {
        t.I = uint16_t(t.I + base);
        t.J = uint16_t(t.J + base);
        t.K = uint16_t(t.K + base);
        shape.Triangles.push_back(t);
    }
    shape.SurfaceTypes.assign(shape.Triangles.size(), 0);
    return shape;
}

// An opaque mesh of the shape (one untextured pass, like the parts above).
inline MeshDef shapeMesh(const std::string& name, const MeshShapeDef& shape)
{
    MeshDef mesh = gunMesh(name, Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f), 0xFFC0C0C0u);
    mesh.Header.Container.clear();
    mesh.Shape = shape;
    return mesh;
}

} // namespace Tests
