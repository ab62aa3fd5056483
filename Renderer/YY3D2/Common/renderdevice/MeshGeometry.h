#pragma once
// MeshGeometryClass: the shape of one mesh — positions, vertex normals, triangles, per-triangle
// surface types, optional skin links and bounds — and the geometric questions asked of it: plane
// equations, vertex normals, bounds, ray and box casts, box overlap lists, skin deformation and
// projection. All in the mesh's object space; the mesh render object moves queries there first.
//
// Principles:
// - The large arrays are ShareBufferClass instances: copies of a geometry share them until
//   Make_Vertex_Arrays_Unique. A copy gets its own copy of the box tree.
// - Plane equations are never stored: every query computes them into a scratch array of the calling
//   thread (Get_Plane_Array), valid until that thread's next call.
// - Casts go through the box tree when there is one, else test every triangle in index order. A ray
//   keeps the first of equally near hits, box sweeps the later; the surface type is that of the last
//   triangle whose test reported a hit; a query that starts inside answers true at once without a
//   surface type.
// - Triangle vertex indices are the loader's to keep below the vertex count; queries still skip a
//   triangle that names a vertex outside, and a bone link outside the pose uses pivot 0.
// - Render thread only.

#include <cstdint>

#include "BaseLib/Matrix3D.h"
#include "BaseLib/MultiList.h"
#include "BaseLib/RefCount.h"
#include "BaseLib/SimpleVec.h"
#include "BaseLib/Vector3.h"
#include "BaseLib/Vector3i.h"
#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"

class AABTreeClass;
class CameraClass;
class HTreeClass;
class SpecialRenderInfoClass;

class MeshGeometryClass : public Y3DMPO, public RefCountClass, public MultiListObjectClass {
    MEMORY_POOL_GLUE_WITH_NAME(MeshGeometryClass, "MeshGeometryClass")
public:
    // Flag bits.
    static constexpr uint32_t DIRTY_BOUNDS = 0x1;
    static constexpr uint32_t DIRTY_PLANES = 0x2;
    static constexpr uint32_t DIRTY_VNORMALS = 0x4;
    static constexpr uint32_t SORT = 0x10;
    static constexpr uint32_t TWO_SIDED = 0x100;
    static constexpr uint32_t ALIGNED = 0x200;
    static constexpr uint32_t SKIN = 0x400;
    static constexpr uint32_t ORIENTED = 0x800;
    static constexpr uint32_t CAST_SHADOW = 0x1000;
    static constexpr uint32_t PRELIT_MASK = 0x2000 | 0x4000 | 0x8000;
    static constexpr uint32_t ALLOW_NPATCHES = 0x10000;

    // No arrays, counts and flags 0, box (0,0,0)..(1,1,1), sphere at 0 with radius 1.
    MeshGeometryClass();
    // Shares every array; the box tree is copied and attached to the copy.
    MeshGeometryClass(const MeshGeometryClass& source);
    MeshGeometryClass& operator=(const MeshGeometryClass&) = delete;
    ~MeshGeometryClass() override;

    // Releases everything, clears flags, counts and sort level, then stores the counts; with both
    // non-zero makes zero-filled polygon, surface-type, vertex and vertex-normal arrays.
    void Reset_Geometry(int32_t polygonCount, int32_t vertexCount);

    // ---- properties ----
    void Set_Name(const char* text);
    const char* Get_Name() const;
    void Set_User_Text(const char* text);
    const char* Get_User_Text() const;
    uint32_t Get_Flags() const { return flags; }
    bool Get_Flag(uint32_t flag) const { return (flags & flag) != 0; }
    void Set_Flag(uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }
    uint8_t Get_Sort_Level() const { return sortLevel; }
    void Set_Sort_Level(uint8_t level) { sortLevel = level; }
    uint32_t Get_Attributes() const { return attributes; }
    void Set_Attributes(uint32_t value) { attributes = value; }
    int32_t Get_Polygon_Count() const { return polygonCount; }
    int32_t Get_Vertex_Count() const { return vertexCount; }

    // ---- arrays (null until Reset_Geometry made them) ----
    Vector3i16* Get_Polygon_Array() { return Elements(polygons); }
    const Vector3i16* Get_Polygon_Array() const { return Elements(polygons); }
    Vector3* Get_Vertex_Array() { return Elements(vertices); }
    const Vector3* Get_Vertex_Array() const { return Elements(vertices); }
    uint8_t* Get_Surface_Type_Array() { return Elements(surfaceTypes); }
    const uint8_t* Get_Surface_Type_Array() const { return Elements(surfaceTypes); }
    // Computes the normals first when they are out of date.
    const Vector3* Get_Vertex_Normal_Array();
    // With `create`, a missing array is first made with vertex-count zero entries.
    uint16_t* Get_Bone_Links(bool create = false);
    uint32_t* Get_Shade_Indices(bool create = false);
    // The plane (n, -(n . a)) of every triangle, computed afresh into the calling thread's scratch
    // array; valid until the thread's next call.
    const Vector4* Get_Plane_Array();
    // The plane n . p = d of one triangle (normal (0, 0, 1), d 0 for a degenerate one or an index out
    // of range).
    void Compute_Plane(int32_t polygon, Vector3& normal, float& distance) const;

    // ---- derived data ----
    virtual void Compute_Plane_Equations(Vector4* planes);
    virtual void Compute_Vertex_Normals(Vector3* normals);
    // Box and sphere of `positions` (vertex-count entries), or of the vertex array when null.
    virtual void Compute_Bounds(const Vector3* positions);
    void Get_Bounding_Box(Vector3& center, Vector3& extent) const;
    void Get_Bounding_Sphere(Vector3& center, float& radius) const;
    const Vector3& Get_Box_Min() const { return boxMin; }
    const Vector3& Get_Box_Max() const { return boxMax; }
    // Bounds as stored in a model file.
    void Set_Bounds(const Vector3& minimum, const Vector3& maximum, const Vector3& center, float radius)
    {
        boxMin = minimum;
        boxMax = maximum;
        sphereCenter = center;
        sphereRadius = radius;
    }

    // ---- changes ----
    // Positions and bounds scaled per axis; the tree is scaled when the scale is uniform, else built
    // again. Callers make the arrays unique first.
    void Scale(float x, float y, float z);
    void Make_Vertex_Arrays_Unique();
    void Generate_Culling_Tree();
    // Attaches a tree (taking over the caller's reference) or, with null, releases the current one.
    void Attach_Culling_Tree(AABTreeClass* tree);
    const AABTreeClass* Peek_Culling_Tree() const { return cullTree; }

    // ---- casts (object space; true on a hit) ----
    bool Cast_Ray(RayCollisionQuery& query);
    bool Cast_AABox(AABoxCollisionTestClass& query);
    bool Cast_OBBox(OBBoxCollisionTestClass& query);
    // A world-space axis-aligned sweep against the mesh placed by `transform`: pure translations and
    // quarter turns about z stay axis-aligned, anything else becomes an oriented sweep.
    bool Cast_World_Space_AABox(AABoxCollisionTestClass& query, const Matrix3D& transform);
    bool Intersect_OBBox(OBBoxIntersectionTestClass& query);

    // ---- triangle lists (indices appended) ----
    void Collect_Box_Polygons(const OrientedBoxClass& box, SimpleDynVecClass<uint32_t>& polygons);
    // Only triangles whose plane normal n has n . direction < 0.
    void Collect_Facing_Box_Polygons(const OrientedBoxClass& box, const Vector3& direction,
                                     SimpleDynVecClass<uint32_t>& polygons);
    void Collect_Facing_Polygons(const Vector3& direction, SimpleDynVecClass<uint32_t>& polygons);
    // The triangles formed from `positions` (vertex-count entries, a skin's deformed vertices), without
    // the tree.
    void Collect_Box_Polygons_Deformed(const OrientedBoxClass& box, const Vector3* positions,
                                       SimpleDynVecClass<uint32_t>& polygons) const;

    // ---- skins and projection ----
    // Each vertex by the pose's transform of its bone link (pivot 0 for a link outside the pose);
    // `out` may be the vertex array. Without a pose or bone links the positions are copied.
    void Get_Deformed_Vertices(Vector3* out, const HTreeClass* pose) const;
    // Homogeneous clip-space positions: projection x view x transform, or for a skin with a pose
    // projection x view x the pivot's transform.
    void Get_Deformed_Screenspace_Vertices(Vector4* out, CameraClass& camera, const Matrix3D& transform,
                                           const HTreeClass* pose) const;
    // Fills the front-facing triangles into the coverage rasterizer the special render context carries
    // (kind SPECIAL_RENDER_COVERAGE); nothing otherwise.
    void Rasterize(SpecialRenderInfoClass& info, const Matrix3D& transform, const HTreeClass* pose) const;

protected:
    // The stored normals as they stand (no recomputation), for the loader to fill; null without an array.
    Vector3* Peek_Vertex_Normal_Storage() { return Elements(vertexNormals); }
    template <typename T>
    static T* Elements(ShareBufferClass<T>* buffer)
    {
        return buffer != nullptr ? buffer->Get_Array() : nullptr;
    }
    template <typename T>
    static const T* Elements(const ShareBufferClass<T>* buffer)
    {
        return buffer != nullptr ? buffer->Get_Array() : nullptr;
    }

private:
    void Release_Arrays();
    // The triangle's corners; false when an index names no vertex.
    bool Get_Corners(int32_t polygon, const Vector3* positions, Vector3 corners[3]) const;
    // The shared brute-force loop of the casts.
    template <typename Test>
    bool Cast_Brute_Force(CollisionResult& result, Test&& test);
    template <typename Accept>
    void Collect_Brute_Force(const OrientedBoxClass& box, Accept&& accept, SimpleDynVecClass<uint32_t>& polygons);

    ShareBufferClass<char>* name = nullptr;
    ShareBufferClass<char>* userText = nullptr;
    uint32_t flags = 0;
    uint8_t sortLevel = 0;
    uint32_t attributes = 0;
    int32_t polygonCount = 0;
    int32_t vertexCount = 0;
    ShareBufferClass<Vector3i16>* polygons = nullptr;
    ShareBufferClass<Vector3>* vertices = nullptr;
    ShareBufferClass<Vector3>* vertexNormals = nullptr;
    ShareBufferClass<uint32_t>* shadeIndices = nullptr;
    ShareBufferClass<uint16_t>* boneLinks = nullptr;
    ShareBufferClass<uint8_t>* surfaceTypes = nullptr;
    Vector3 boxMin{0.0f, 0.0f, 0.0f};
    Vector3 boxMax{1.0f, 1.0f, 1.0f};
    Vector3 sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = 1.0f;
    AABTreeClass* cullTree = nullptr;
};
