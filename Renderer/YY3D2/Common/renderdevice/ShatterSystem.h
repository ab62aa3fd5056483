#pragma once
// The shatter stores: the table of plane meshes and the table of plane trees that breaking meshes
// into fragments would use, and the clip-polygon record. The device's start-up prepares the plane
// table and its shut-down releases both; nothing in the program fills them, so they stay empty.

#include <cstdint>
#include <memory>
#include <vector>

#include "BaseLib/Vector3.h"

class RefCountClass;

struct ShatterVertexStruct {
    static constexpr int32_t NONE = -1;
    Vector3 Position;
    float Weight = 1.0f;
    int32_t Indices[8] = {NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE};
    // Per-vertex attributes: a normal, two texture-coordinate pairs and two colours.
    float Attributes[12] = {};
};

struct PolygonClass {
    static constexpr int32_t MAX_VERTICES = 24;
    int32_t VertexCount = 0;
    ShatterVertexStruct Vertices[MAX_VERTICES];
    int32_t Material = 0;
    float Scale = 1.0f;
};

// A node of a plane tree; it owns both subtrees (either may be empty).
struct BSPClass {
    std::unique_ptr<BSPClass> Front;
    std::unique_ptr<BSPClass> Back;
};

class ShatterSystem {
public:
    static constexpr int32_t PLANE_CAPACITY = 32;

    // Room for 32 plane meshes, keeping at most 32 of those there.
    static void Init();
    // Gives up every plane mesh reference; the table is empty afterwards.
    static void Release_Planes();
    // Release_Planes, then every tree with its subtrees.
    static void Shutdown();

    static int32_t Get_Plane_Count() { return int32_t(planes.size()); }
    static size_t Get_Plane_Capacity() { return planes.capacity(); }
    static int32_t Get_Tree_Count() { return int32_t(trees.size()); }

private:
    // References to the plane meshes.
    static inline std::vector<RefCountClass*> planes;
    static inline std::vector<std::unique_ptr<BSPClass>> trees;
};

// The device layer's start-up and shut-down steps for the stores.
inline void Init_Shatter_Planes()
{
    ShatterSystem::Init();
}
inline void Release_Shatter_Planes()
{
    ShatterSystem::Shutdown();
}
