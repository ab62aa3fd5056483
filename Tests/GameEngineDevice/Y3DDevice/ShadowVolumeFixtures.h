#pragma once
// Models for the shadow-volume suites, the GPU captures and the benchmark, all written by the model
// writer:
//   "shadowtank.y3d": the tank tree (Tank_Hierarchy, TURRET pivot at (0, 0, 2)) with HLod
//     "ShadowTank" of two levels: level 0 the box HULLLOW alone, level 1 the box HULL (x -12..12,
//     y -6..6, z 0..8) on the root and the box TURRET (x -4..16, y -2.5..2.5, z 6.5..9.5 over its
//     pivot) on the turret bone;
//   "shadowcube.y3d": the mesh "ShadowCube", a cube of side 16 standing on its base;
//   "shadowtower.y3d": the mesh "Tower", a box 2 x 2 x 8 standing on its base.
// Meshes made in code: a cube whose faces keep their own corner copies, two separate boxes.

#include "Tests/GameEngineDevice/Y3DDevice/ModelDrawFixtures.h"
#include "Tools/ModelWriter/ModelWriter.h"

#include <string>

namespace Tests {

constexpr uint32_t SHADOW_TANK_HULL_COLOUR = 0xFF3060A0u;
constexpr uint32_t SHADOW_TANK_TURRET_COLOUR = 0xFF60A030u;
constexpr int SHADOW_TANK_TURRET_BONE = 1;
constexpr float SHADOW_TANK_TURRET_PIVOT_Z = 2.0f;
inline const Vector3 SHADOW_TANK_HULL_CENTRE(0.0f, 0.0f, 4.0f);
inline const Vector3 SHADOW_TANK_HULL_EXTENT(12.0f, 6.0f, 4.0f);
// In the turret bone's space.
inline const Vector3 SHADOW_TANK_TURRET_CENTRE(6.0f, 0.0f, 8.0f);
inline const Vector3 SHADOW_TANK_TURRET_EXTENT(10.0f, 2.5f, 1.5f);

inline MeshDef shadowPart(const std::string& name, const std::string& container, const Vector3& centre,
                          const Vector3& extent, uint32_t colour)
{
    MeshDef mesh = gunMesh(name, centre, extent, colour);
    mesh.Header.Container = container;
    return mesh;
}

inline std::string shadowTankFile()
{
    ModelFileBuilder builder;
    builder.Hierarchy(Tank_Hierarchy());
    builder.Mesh(shadowPart("HULLLOW", "ShadowTank", SHADOW_TANK_HULL_CENTRE, SHADOW_TANK_HULL_EXTENT, SHADOW_TANK_HULL_COLOUR));
    builder.Mesh(shadowPart("HULL", "ShadowTank", SHADOW_TANK_HULL_CENTRE, SHADOW_TANK_HULL_EXTENT, SHADOW_TANK_HULL_COLOUR));
    builder.Mesh(shadowPart("TURRET", "ShadowTank", SHADOW_TANK_TURRET_CENTRE, SHADOW_TANK_TURRET_EXTENT, SHADOW_TANK_TURRET_COLOUR));
    HLodArrayDef low{3.4028235e38f, {{0, "ShadowTank.HULLLOW"}}, {}};
    HLodArrayDef high{3.4028235e38f, {{0, "ShadowTank.HULL"}, {SHADOW_TANK_TURRET_BONE, "ShadowTank.TURRET"}}, {}};
    builder.HLod(HLodDef{0x10000, "ShadowTank", "Tank", {}, {low, high}, {}, {}});
    return builder.Bytes();
}

// "shadowcube.y3d": the mesh "ShadowCube", a cube of side 16 standing on its base.
constexpr float SHADOW_CUBE_HALF = 8.0f;
inline std::string shadowCubeFile()
{
    ModelFileBuilder builder;
    builder.Mesh(shadowPart("ShadowCube", "", Vector3(0.0f, 0.0f, SHADOW_CUBE_HALF),
                            Vector3(SHADOW_CUBE_HALF, SHADOW_CUBE_HALF, SHADOW_CUBE_HALF), 0xFFD0D0D0u));
    return builder.Bytes();
}

inline std::string shadowTowerFile()
{
    ModelFileBuilder builder;
    builder.Mesh(shadowPart("Tower", "", Vector3(0.0f, 0.0f, 4.0f), Vector3(1.0f, 1.0f, 4.0f), 0xFFC0C0C0u));
    return builder.Bytes();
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
