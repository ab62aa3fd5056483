/*
 * Keeps a triangle mesh in reference-counted arrays, derives planes, normals and bounds from them,
 * and answers collision, polygon-list and skinning queries in object space. Copies share the
 * arrays but own their culling tree, so code that writes vertices in place needs
 * Make_Vertex_Arrays_Unique first. Casts, box overlap and the undeformed box lists go to the
 * culling tree when one is attached and otherwise test the triangles in turn. Planes are not
 * stored in the mesh: they are rebuilt into a per-thread scratch array on request. Triangles
 * naming a vertex past the vertex count are skipped by the brute-force loops.
 */
#include "Renderer/YY3D2/Common/renderdevice/MeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "BaseLib/Collision.h"
#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTree.h"
#include "Renderer/YY3D2/Common/renderdevice/AABTreeBuilder.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/CoverageRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"

namespace {

// Largest difference between the axis factors for which Scale still resizes the existing culling
// tree instead of building a new one.
constexpr float UNIFORM_SCALE_TOLERANCE = 0.0001f;
// Widens the sphere slightly so that rounding the radius to float does not leave a box corner just
// outside it.
constexpr double SPHERE_RADIUS_MARGIN = 1.00001;

// Scratch arrays of the calling thread, grown on demand and never shrunk.
std::vector<Vector4>& Plane_Scratch()
{
    thread_local std::vector<Vector4> planes;
    return planes;
}

// Kept apart from the plane scratch because it holds projected vertices and is sized by vertex
// count, not polygon count.
std::vector<Vector4>& Clip_Scratch()
{
    thread_local std::vector<Vector4> points;
    return points;
}

ShareBufferClass<char>* Copy_Text(const char* text)
{
    // Null text gives no buffer at all, while an empty string gives a one-character buffer holding
    // just the terminator. The extra character in the length is that terminator: "abc" takes 4.
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    auto* buffer = new ShareBufferClass<char>(int32_t(length + 1));
    std::memcpy(buffer->Get_Array(), text, length + 1);
    return buffer;
}

// A private copy of a shared buffer (the caller's reference moves to the copy).
template <typename T>
void Make_Unique(ShareBufferClass<T>*& buffer)
{
    // One reference means the caller is the sole owner and may write in place, so nothing is
    // copied.
    if (buffer == nullptr || buffer->Num_Refs() == 1)
        return;
    // The copy is made while the caller's reference still holds the source; the other owners keep
    // the old buffer unchanged.
    auto* copy = new ShareBufferClass<T>(*buffer);
    buffer->Release_Ref();
    buffer = copy;
}

Vector3 Mul(const Vector3& a, const Vector3& b)
{
    return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
}

} // namespace

// ---- life ----

MeshGeometryClass::MeshGeometryClass() = default;

// Copies the plain values and adds a reference to each array, so making a copy is cheap but both
// meshes then see the same vertices.
MeshGeometryClass::MeshGeometryClass(const MeshGeometryClass& source)
    : Y3DMPO(), RefCountClass(), MultiListObjectClass(), flags(source.flags), sortLevel(source.sortLevel),
      attributes(source.attributes), polygonCount(source.polygonCount), vertexCount(source.vertexCount),
      boxMin(source.boxMin), boxMax(source.boxMax), sphereCenter(source.sphereCenter), sphereRadius(source.sphereRadius)
{
    Ref_Ptr_Set(name, source.name);
    Ref_Ptr_Set(userText, source.userText);
    Ref_Ptr_Set(polygons, source.polygons);
    Ref_Ptr_Set(vertices, source.vertices);
    Ref_Ptr_Set(vertexNormals, source.vertexNormals);
    Ref_Ptr_Set(shadeIndices, source.shadeIndices);
    Ref_Ptr_Set(boneLinks, source.boneLinks);
    Ref_Ptr_Set(surfaceTypes, source.surfaceTypes);
    // The tree cannot be shared like the arrays, because Attach_Culling_Tree ties a tree to one
    // mesh through Set_Mesh. The copy therefore gets its own tree pointing at itself.
    if (source.cullTree != nullptr)
        Attach_Culling_Tree(new AABTreeClass(*source.cullTree));
}

MeshGeometryClass::~MeshGeometryClass()
{
    Release_Arrays();
}

void MeshGeometryClass::Release_Arrays()
{
    Ref_Ptr_Release(name);
    Ref_Ptr_Release(userText);
    Ref_Ptr_Release(polygons);
    Ref_Ptr_Release(vertices);
    Ref_Ptr_Release(vertexNormals);
    Ref_Ptr_Release(shadeIndices);
    Ref_Ptr_Release(boneLinks);
    Ref_Ptr_Release(surfaceTypes);
    Ref_Ptr_Release(cullTree);
}

// Drops the old contents and allocates the arrays for a new mesh. Flags return to 0, so SKIN and
// the dirty bits must be set again afterwards. Bounds are not touched here; Compute_Bounds sets
// them once positions are filled in.
void MeshGeometryClass::Reset_Geometry(int32_t newPolygonCount, int32_t newVertexCount)
{
    Release_Arrays();
    flags = 0;
    sortLevel = 0;
    polygonCount = std::max(newPolygonCount, 0);
    vertexCount = std::max(newVertexCount, 0);
    // The arrays exist only when both counts are positive. With 12 polygons and 0 vertices,
    // polygonCount stays 12 but no array is made, which is why other methods test both counts
    // before using them.
    if (polygonCount > 0 && vertexCount > 0) {
        polygons = new ShareBufferClass<Vector3i16>(polygonCount);
        surfaceTypes = new ShareBufferClass<uint8_t>(polygonCount);
        vertices = new ShareBufferClass<Vector3>(vertexCount);
        vertexNormals = new ShareBufferClass<Vector3>(vertexCount);
    }
}

// ---- properties ----

void MeshGeometryClass::Set_Name(const char* text)
{
    // The old buffer is released before the new text is read, so the argument must not point into
    // the current name.
    Ref_Ptr_Release(name);
    name = Copy_Text(text);
}

const char* MeshGeometryClass::Get_Name() const
{
    return Elements(name);
}

void MeshGeometryClass::Set_User_Text(const char* text)
{
    Ref_Ptr_Release(userText);
    userText = Copy_Text(text);
}

const char* MeshGeometryClass::Get_User_Text() const
{
    return Elements(userText);
}

const Vector3* MeshGeometryClass::Get_Vertex_Normal_Array()
{
    // Normals are rebuilt lazily, on the first read after something marked them dirty. The result
    // goes into the vertexNormals buffer, which copies of this mesh may share.
    if (Get_Flag(DIRTY_VNORMALS) && vertexNormals != nullptr)
        Compute_Vertex_Normals(vertexNormals->Get_Array());
    return Elements(vertexNormals);
}

uint16_t* MeshGeometryClass::Get_Bone_Links(bool create)
{
    // Bone links are optional and made on first demand, one per vertex. Without `create` the call
    // only reports what exists, so a reader does not turn a rigid mesh into one with links.
    if (boneLinks == nullptr && create && vertexCount > 0)
        boneLinks = new ShareBufferClass<uint16_t>(vertexCount);
    return Elements(boneLinks);
}

uint32_t* MeshGeometryClass::Get_Shade_Indices(bool create)
{
    if (shadeIndices == nullptr && create && vertexCount > 0)
        shadeIndices = new ShareBufferClass<uint32_t>(vertexCount);
    return Elements(shadeIndices);
}

// Fetches a triangle's corners from any position array with vertexCount entries, the mesh's own or
// a deformed one. The polygon number is not checked here, so callers keep it in range. On false
// some corners may already be written and must not be used.
bool MeshGeometryClass::Get_Corners(int32_t polygon, const Vector3* positions, Vector3 corners[3]) const
{
    const Vector3i16& poly = Elements(polygons)[polygon];
    for (int corner = 0; corner < 3; ++corner) {
        if (poly[corner] >= vertexCount)
            return false;
        corners[corner] = positions[poly[corner]];
    }
    return true;
}

// ---- derived data ----

const Vector4* MeshGeometryClass::Get_Plane_Array()
{
    // The array belongs to the thread, not to the mesh. The returned pointer holds only until the
    // next call on the same thread, for this mesh or another, which overwrites the planes and may
    // move them when it grows.
    std::vector<Vector4>& planes = Plane_Scratch();
    if (planes.size() < size_t(polygonCount))
        planes.resize(size_t(polygonCount));
    Compute_Plane_Equations(planes.data());
    return planes.data();
}

void MeshGeometryClass::Compute_Plane_Equations(Vector4* planes)
{
    const Vector3* positions = Elements(vertices);
    for (int32_t i = 0; i < polygonCount; ++i) {
        Vector3 corner[3];
        if (!Get_Corners(i, positions, corner)) {
            planes[i] = Vector4();
            continue;
        }
        // The corner order decides which side the normal points to. For (0,0,2), (1,0,2), (0,1,2)
        // the edges (1,0,0) and (0,1,0) give the normal (0,0,1).
        Vector3 n = Vector3::Cross_Product(corner[1] - corner[0], corner[2] - corner[0]);
        const float length2 = n.Length2();
        // A triangle without area has a zero cross product; skipping the division leaves its
        // normal zero instead of producing NaN.
        if (length2 != 0.0f)
            n *= float(1.0 / std::sqrt(double(length2)));
        // W is the negated distance, so a point p on the plane satisfies N·p + W = 0. A triangle
        // facing up at z = 2 stores (0, 0, 1, -2).
        planes[i] = Vector4(n, -Vector3::Dot_Product(n, corner[0]));
    }
    Set_Flag(DIRTY_PLANES, false);
}

// Computes one plane without touching the scratch array. The distance has the opposite sign from
// the W of Compute_Plane_Equations: the triangle facing up at z = 2 gives +2 here. A polygon out
// of range, with a bad vertex index or without area yields the normal (0,0,1) and distance 0.
void MeshGeometryClass::Compute_Plane(int32_t polygon, Vector3& normal, float& distance) const
{
    normal.Set(0.0f, 0.0f, 1.0f);
    distance = 0.0f;
    Vector3 corner[3];
    if (polygon < 0 || polygon >= polygonCount || !Get_Corners(polygon, Elements(vertices), corner))
        return;
    Vector3 n = Vector3::Cross_Product(corner[1] - corner[0], corner[2] - corner[0]);
    const float length2 = n.Length2();
    if (length2 == 0.0f)
        return;
    normal = n * float(1.0 / std::sqrt(double(length2)));
    distance = Vector3::Dot_Product(normal, corner[0]);
}

// Sums the unit normals of the faces around each vertex, so a large face counts no more than a
// small one. Vertices with the same shade index pool their sums in that vertex, which smooths
// across seams where positions are duplicated. `normals` must hold vertexCount entries.
void MeshGeometryClass::Compute_Vertex_Normals(Vector3* normals)
{
    if (polygonCount == 0 || vertexCount == 0)
        return;
    const Vector4* planes = Get_Plane_Array();
    const Vector3i16* poly = Elements(polygons);
    const uint32_t* shade = Elements(shadeIndices);
    std::fill(normals, normals + vertexCount, Vector3());
    // A shade index outside the vertices is taken as the vertex itself.
    const auto shade_of = [&](uint32_t vertex) {
        return shade != nullptr && shade[vertex] < uint32_t(vertexCount) ? shade[vertex] : vertex;
    };
    for (int32_t i = 0; i < polygonCount; ++i) {
        const Vector3 n(planes[i].X, planes[i].Y, planes[i].Z);
        for (int corner = 0; corner < 3; ++corner)
            if (poly[i][corner] < vertexCount)
                normals[shade_of(poly[i][corner])] += n;
    }
    // Only the vertices that collected the sums hold a normal so far. With shade indices {0, 1,
    // 0}, vertex 2 added its faces to vertex 0, so 0 is normalized first and then copied to 2.
    if (shade != nullptr) {
        for (int32_t v = 0; v < vertexCount; ++v)
            if (shade_of(uint32_t(v)) == uint32_t(v))
                normals[v].Normalize();
        for (int32_t v = 0; v < vertexCount; ++v)
            if (shade_of(uint32_t(v)) != uint32_t(v))
                normals[v] = normals[shade_of(uint32_t(v))];
    }
    for (int32_t v = 0; v < vertexCount; ++v)
        normals[v].Normalize();
    Set_Flag(DIRTY_VNORMALS, false);
}

// Fits the box to the given positions, or to the mesh's own when null is passed. A skin can hand
// in its deformed vertices, vertexCount of them.
void MeshGeometryClass::Compute_Bounds(const Vector3* positions)
{
    boxMin = Vector3();
    boxMax = Vector3();
    sphereCenter = Vector3();
    sphereRadius = 0.0f;
    if (positions == nullptr)
        positions = Elements(vertices);
    if (vertexCount > 0 && positions != nullptr) {
        boxMin = boxMax = positions[0];
        for (int32_t v = 1; v < vertexCount; ++v) {
            for (int axis = 0; axis < 3; ++axis) {
                boxMin[axis] = std::min(boxMin[axis], positions[v][axis]);
                boxMax[axis] = std::max(boxMax[axis], positions[v][axis]);
            }
        }
        // The sphere is centred on the box and reaches its corners, so it encloses the box but
        // need not be the tightest fit. A box from (0,0,0) to (2,4,4) gives centre (1,2,2) and
        // radius 3, stored as about 3.00003.
        sphereCenter = (boxMin + boxMax) * 0.5f;
        const double dx = double(boxMax.X) - sphereCenter.X, dy = double(boxMax.Y) - sphereCenter.Y,
                     dz = double(boxMax.Z) - sphereCenter.Z;
        sphereRadius = float(std::sqrt(dx * dx + dy * dy + dz * dz) * SPHERE_RADIUS_MARGIN);
    }
    Set_Flag(DIRTY_BOUNDS, false);
}

void MeshGeometryClass::Get_Bounding_Box(Vector3& center, Vector3& extent) const
{
    center = (boxMin + boxMax) * 0.5f;
    extent = (boxMax - boxMin) * 0.5f;
}

void MeshGeometryClass::Get_Bounding_Sphere(Vector3& center, float& radius) const
{
    center = sphereCenter;
    radius = sphereRadius;
}

// ---- changes ----

void MeshGeometryClass::Scale(float x, float y, float z)
{
    const Vector3 scale(x, y, z);
    // Positions change in place, so a mesh that shares them needs Make_Vertex_Arrays_Unique before
    // this call, or its copies would be scaled too.
    if (Vector3* positions = Elements(vertices))
        for (int32_t v = 0; v < vertexCount; ++v)
            positions[v] = Mul(positions[v], scale);
    boxMin = Mul(boxMin, scale);
    boxMax = Mul(boxMax, scale);
    sphereCenter = Mul(sphereCenter, scale);
    // The largest factor keeps the sphere enclosing for positive scales: radius 10 scaled by
    // (1,2,3) becomes 30.
    sphereRadius *= std::max({x, y, z});
    Set_Flag(DIRTY_PLANES, true);
    // An equal positive factor on all axes leaves directions unchanged, so the vertex normals stay
    // valid. Unequal factors tilt the faces and force a rebuild on the next read.
    if (!(x == y && x == z))
        Set_Flag(DIRTY_VNORMALS, true);
    if (cullTree == nullptr)
        return;
    if (std::fabs(x - y) < UNIFORM_SCALE_TOLERANCE && std::fabs(x - z) < UNIFORM_SCALE_TOLERANCE) {
        // A copy is scaled rather than the attached tree, and it must be made before
        // Attach_Culling_Tree releases that tree.
        auto* copy = new AABTreeClass(*cullTree);
        copy->Scale(x);
        Attach_Culling_Tree(copy);
    } else {
        // Dropping the old tree first matters for an empty mesh, where Generate_Culling_Tree
        // returns early and would otherwise leave a tree of the old size attached.
        Attach_Culling_Tree(nullptr);
        Generate_Culling_Tree();
    }
}

void MeshGeometryClass::Make_Vertex_Arrays_Unique()
{
    Make_Unique(vertices);
    Make_Unique(vertexNormals);
}

// Builds the tree from the current stored vertices, so it has to run again whenever they change
// other than through Scale.
void MeshGeometryClass::Generate_Culling_Tree()
{
    if (polygonCount == 0 || vertexCount == 0)
        return;
    AABTreeBuilderClass builder;
    builder.Build_AABTree(polygonCount, Elements(polygons), vertexCount, Elements(vertices));
    Attach_Culling_Tree(new AABTreeClass(builder));
}

// Takes over the caller's reference and releases the previous tree; null just detaches. The tree
// passed in must not be the one already attached, as that one is released first.
void MeshGeometryClass::Attach_Culling_Tree(AABTreeClass* tree)
{
    Ref_Ptr_Release(cullTree);
    cullTree = tree;
    if (cullTree != nullptr)
        cullTree->Set_Mesh(this);
}

// ---- casts ----

template <typename Test>
bool MeshGeometryClass::Cast_Brute_Force(CollisionResult& result, Test&& test)
{
    if (polygonCount == 0 || vertexCount == 0)
        return false;
    const Vector4* planes = Get_Plane_Array();
    const Vector3* positions = Elements(vertices);
    // The tests all write to the same result, and the last triangle reported as hit supplies the
    // surface type. If triangles 3 and 7 report hits, the type of 7 is stored.
    int32_t lastHit = -1;
    for (int32_t i = 0; i < polygonCount; ++i) {
        TriClass triangle;
        if (!Get_Corners(i, positions, triangle.V))
            continue;
        triangle.N.Set(planes[i].X, planes[i].Y, planes[i].Z);
        if (test(triangle))
            lastHit = i;
        // A sweep that starts in contact ends the search at once, and SurfaceType is then left as
        // it was.
        if (result.StartBad)
            return true;
    }
    if (lastHit < 0)
        return false;
    result.SurfaceType = Elements(surfaceTypes)[lastHit];
    return true;
}

bool MeshGeometryClass::Cast_Ray(RayCollisionQuery& query)
{
    // The tree replaces the loop entirely when present; the brute-force path serves meshes that
    // have none.
    if (cullTree != nullptr)
        return cullTree->Cast_Ray(query);
    CollisionResult& result = *query.Result;
    return Cast_Brute_Force(result,
                            [&](const TriClass& triangle) { return query.Ray.Intersect_Triangle(triangle, result); });
}

bool MeshGeometryClass::Cast_AABox(AABoxCollisionTestClass& query)
{
    if (cullTree != nullptr)
        return cullTree->Cast_AABox(query);
    CollisionResult& result = *query.Result;
    return Cast_Brute_Force(result, [&](const TriClass& triangle) {
        return Collision_Sweep_AABox_Triangle(query.Box, query.Move, triangle, result);
    });
}

bool MeshGeometryClass::Cast_OBBox(OBBoxCollisionTestClass& query)
{
    if (cullTree != nullptr)
        return cullTree->Cast_OBBox(query);
    CollisionResult& result = *query.Result;
    return Cast_Brute_Force(result, [&](const TriClass& triangle) {
        return Collision_Sweep_OBBox_Triangle(query.Box, query.Move, triangle, result);
    });
}

// Sweeps a world-space box against the mesh by moving the query into object space. The transform
// must be a rotation and translation without scale, since its inverse is taken as orthogonal. The
// local query writes to the caller's result, so what comes back in object space is turned to world
// space afterwards.
bool MeshGeometryClass::Cast_World_Space_AABox(AABoxCollisionTestClass& query, const Matrix3D& transform)
{
    const Vector3 translation = transform.Get_Translation();
    // The shortcuts turn the box back by a rotation about z that keeps it axis-aligned: `back` takes
    // world offsets to object space, `forward` takes object normals to world space.
    const auto axis_aligned = [&](const Matrix3x3& back, const Matrix3x3& forward) {
        AABoxCollisionTestClass local(query);
        local.Box.Center = back * (query.Box.Center - translation);
        // Rotating the extent can make components negative, so absolute values are taken. After a
        // quarter turn, (1,2,3) becomes (2,-1,3) and then (2,1,3).
        const Vector3 extent = back * query.Box.Extent;
        local.Box.Extent.Set(std::fabs(extent.X), std::fabs(extent.Y), std::fabs(extent.Z));
        local.Move = back * query.Move;
        // The sweep bounds copied from the query are still in world space and must be recomputed
        // once centre, extent and move have changed.
        local.Compute_Sweep_Bounds();
        const bool hit = Cast_AABox(local);
        if (hit)
            query.Result->Normal = forward * query.Result->Normal;
        return hit;
    };
    const Matrix3x3 identity;
    const Matrix3x3 quarter({0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const Matrix3x3 half({-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const Matrix3x3 threeQuarters = quarter.Transpose();
    // Two elements are enough to recognise each turn: the rows of a rotation have unit length, so
    // an element of 1 or -1 forces the rest of its row to 0. The comparison is exact, and a
    // transform slightly off takes the oriented-box path below.
    if (transform[0][0] == 1.0f && transform[1][1] == 1.0f)
        return axis_aligned(identity, identity);
    if (transform[0][1] == -1.0f && transform[1][0] == 1.0f)
        return axis_aligned(quarter.Transpose(), quarter);
    if (transform[0][0] == -1.0f && transform[1][1] == -1.0f)
        return axis_aligned(half, half);
    if (transform[0][1] == 1.0f && transform[1][0] == -1.0f)
        return axis_aligned(threeQuarters.Transpose(), threeQuarters);

    // For other rotations the box is no longer axis-aligned in object space, so it becomes an
    // oriented box carrying the inverse rotation and goes through Cast_OBBox.
    Matrix3D inverse;
    transform.Get_Orthogonal_Inverse(inverse);
    OrientedBoxClass box(inverse.Transform_Vector(query.Box.Center), query.Box.Extent, inverse.Get_Rotation());
    OBBoxCollisionTestClass local(box, inverse.Rotate_Vector(query.Move), query.Result, query.CollisionType);
    const bool hit = Cast_OBBox(local);
    if (hit) {
        query.Result->Normal = transform.Rotate_Vector(query.Result->Normal);
        if (query.Result->ComputeContactPoint)
            query.Result->ContactPoint = transform.Transform_Vector(query.Result->ContactPoint);
    }
    return hit;
}

bool MeshGeometryClass::Intersect_OBBox(OBBoxIntersectionTestClass& query)
{
    if (cullTree != nullptr)
        return cullTree->Intersect_OBBox(query);
    const Vector3* positions = Elements(vertices);
    for (int32_t i = 0; i < polygonCount; ++i) {
        TriClass triangle;
        if (!Get_Corners(i, positions, triangle.V))
            continue;
        // Normals are computed per triangle rather than through Get_Plane_Array, so a hit on an
        // early triangle avoids the planes of the rest.
        triangle.Compute_Normal();
        if (Collision_Overlap_OBBox_Triangle(query.Box, triangle))
            return true;
    }
    return false;
}

// ---- triangle lists ----

template <typename Accept>
void MeshGeometryClass::Collect_Brute_Force(const OrientedBoxClass& box, Accept&& accept,
                                            SimpleDynVecClass<uint32_t>& out)
{
    if (polygonCount == 0 || vertexCount == 0)
        return;
    const Vector4* planes = Get_Plane_Array();
    const Vector3* positions = Elements(vertices);
    for (int32_t i = 0; i < polygonCount; ++i) {
        TriClass triangle;
        if (!Get_Corners(i, positions, triangle.V))
            continue;
        triangle.N.Set(planes[i].X, planes[i].Y, planes[i].Z);
        // The filter runs before the overlap test, so rejected triangles skip the costlier check.
        // Indices are appended; `out` is not cleared first.
        if (accept(triangle) && Collision_Overlap_OBBox_Triangle(box, triangle))
            out.Add(uint32_t(i));
    }
}

void MeshGeometryClass::Collect_Box_Polygons(const OrientedBoxClass& box, SimpleDynVecClass<uint32_t>& out)
{
    if (cullTree != nullptr)
        return cullTree->Collect_Box_Polygons(box, out);
    Collect_Brute_Force(
        box, [](const TriClass&) { return true; }, out);
}

void MeshGeometryClass::Collect_Facing_Box_Polygons(const OrientedBoxClass& box, const Vector3& direction,
                                                    SimpleDynVecClass<uint32_t>& out)
{
    if (cullTree != nullptr)
        return cullTree->Collect_Facing_Box_Polygons(box, direction, out);
    // A triangle faces the direction when its normal points against it: the direction (0,0,-1)
    // accepts a normal of (0,0,1), with product -1. Triangles edge-on to the direction, and those
    // with a zero normal, give 0 and are left out.
    Collect_Brute_Force(
        box, [&](const TriClass& triangle) { return Vector3::Dot_Product(triangle.N, direction) < 0.0f; }, out);
}

void MeshGeometryClass::Collect_Facing_Polygons(const Vector3& direction, SimpleDynVecClass<uint32_t>& out)
{
    if (polygonCount == 0 || vertexCount == 0)
        return;
    const Vector4* planes = Get_Plane_Array();
    for (int32_t i = 0; i < polygonCount; ++i)
        if (Vector3::Dot_Product(Vector3(planes[i].X, planes[i].Y, planes[i].Z), direction) < 0.0f)
            out.Add(uint32_t(i));
}

void MeshGeometryClass::Collect_Box_Polygons_Deformed(const OrientedBoxClass& box, const Vector3* positions,
                                                      SimpleDynVecClass<uint32_t>& out) const
{
    if (positions == nullptr)
        return;
    // The culling tree is not consulted, since Generate_Culling_Tree builds it from the undeformed
    // vertices and its boxes would not match these positions.
    for (int32_t i = 0; i < polygonCount; ++i) {
        TriClass triangle;
        if (!Get_Corners(i, positions, triangle.V))
            continue;
        triangle.N.Set(0.0f, 0.0f, 1.0f);
        if (Collision_Overlap_OBBox_Triangle(box, triangle))
            out.Add(uint32_t(i));
    }
}

// ---- skins and projection ----

void MeshGeometryClass::Get_Deformed_Vertices(Vector3* out, const HTreeClass* pose) const
{
    const Vector3* positions = Elements(vertices);
    const uint16_t* links = Elements(boneLinks);
    if (positions == nullptr)
        return;
    const int32_t pivots = pose != nullptr ? pose->Num_Pivots() : 0;
    for (int32_t v = 0; v < vertexCount; ++v) {
        const Vector3 source = positions[v];
        if (links == nullptr || pivots <= 0) {
            out[v] = source;
            continue;
        }
        // A link beyond the pose falls back to pivot 0: with 20 pivots, link 25 uses pivot 0. This
        // keeps a skin usable with a smaller skeleton than it was made for.
        const int32_t pivot = links[v] < pivots ? links[v] : 0;
        out[v] = pose->Get_Transform(pivot).Transform_Vector(source);
    }
}

void MeshGeometryClass::Get_Deformed_Screenspace_Vertices(Vector4* out, CameraClass& camera, const Matrix3D& transform,
                                                          const HTreeClass* pose) const
{
    const Vector3* positions = Elements(vertices);
    if (positions == nullptr)
        return;
    const Matrix4x4 projection = camera.Get_Projection_Matrix();
    const Matrix3D view = camera.Get_View_Matrix();
    const uint16_t* links = Elements(boneLinks);
    const int32_t pivots = pose != nullptr ? pose->Num_Pivots() : 0;
    // A rigid mesh, or a skin without links or pose, is projected with one matrix built from
    // `transform`. The skinned path below ignores `transform` and uses the pivot transforms in its
    // place.
    if (!Get_Flag(SKIN) || links == nullptr || pivots <= 0) {
        Matrix4x4 full;
        Matrix4x4::Multiply_Matrix3D(projection, view * transform, full);
        Matrix4x4::Transform_Vector3_Array(out, positions, full, vertexCount);
        return;
    }
    // Runs of vertices on one pivot share one matrix.
    for (int32_t start = 0; start < vertexCount;) {
        int32_t end = start + 1;
        // Links 3,3,3,7,7 form two runs, so two matrices are built instead of five. Skins whose
        // vertices are grouped by bone gain the most.
        while (end < vertexCount && links[end] == links[start])
            ++end;
        const int32_t pivot = links[start] < pivots ? links[start] : 0;
        Matrix4x4 full;
        Matrix4x4::Multiply_Matrix3D(projection, view * pose->Get_Transform(pivot), full);
        Matrix4x4::Transform_Vector3_Array(out + start, positions + start, full, end - start);
        start = end;
    }
}

void MeshGeometryClass::Rasterize(SpecialRenderInfoClass& info, const Matrix3D& transform, const HTreeClass* pose) const
{
    // SpecialData is untyped and is cast to the coverage rasterizer below, so the render type has
    // to be checked first.
    if (info.RenderType != SpecialRenderInfoClass::SPECIAL_RENDER_COVERAGE || info.SpecialData == nullptr)
        return;
    if (polygonCount == 0 || vertexCount == 0)
        return;
    auto& rasterizer = *static_cast<CoverageRasterizerClass*>(info.SpecialData);
    std::vector<Vector4>& clip = Clip_Scratch();
    if (clip.size() < size_t(vertexCount))
        clip.resize(size_t(vertexCount));
    Get_Deformed_Screenspace_Vertices(clip.data(), info.Camera, transform, pose);
    const Vector3i16* poly = Elements(polygons);
    for (int32_t i = 0; i < polygonCount; ++i) {
        // The indices are checked here because the scratch array may be longer than this mesh
        // needs, and a bad index would read another mesh's leftover vertices.
        if (poly[i][0] >= vertexCount || poly[i][1] >= vertexCount || poly[i][2] >= vertexCount)
            continue;
        Vector2 p[3];
        for (int corner = 0; corner < 3; ++corner) {
            const Vector4& v = clip[poly[i][corner]];
            // X and Y are used without dividing by W, which suits a projection that leaves W at 1,
            // such as an orthographic one.
            p[corner] = rasterizer.To_Raster(v.X, -v.Y);
        }
        // Twice the signed area of the raster triangle; only negative windings are filled. (0,0),
        // (0,4), (4,0) gives -16 and is drawn, while swapping the last two gives 16 and is
        // skipped, as is a zero area.
        const float facing = (p[2].Y - p[0].Y) * (p[1].X - p[0].X) - (p[1].Y - p[0].Y) * (p[2].X - p[0].X);
        if (facing < 0.0f)
            rasterizer.Fill_Triangle(p[0], p[1], p[2]);
    }
}
