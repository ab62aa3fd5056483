/*
 * Builds, stores, evicts and draws the decals that lie on one mesh. Create_Decal works out the new
 * geometry, calls Make_Room, appends triangles and vertices through the shared helpers and closes
 * with Add_Decal, which records the ranges just filled. Triangle data and vertex data sit in
 * parallel arrays, so a removal has to cut the same range from each array of a group and then
 * lower the indices and ranges that follow. Render runs the shared drawing steps and asks the
 * rigid or skin kind for its frame preparation, vertices and world transform.
 */
#include "Renderer/YY3D2/Common/renderdevice/DecalMesh.h"

#include <algorithm>
#include <cstring>

#include "BaseLib/Boxes.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/Projector.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

namespace {

// A polygon being clipped: positions with a parallel list of normals.
struct WorkPolygon {
    // Both lists have the same length; entry i of each describes one corner, in order around the
    // polygon.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
};

// One clipped polygon of a decal being made, before it is known to fit.
struct PendingPolygon {
    // Start of the polygon in the newPositions and newNormals lists, not in the decal mesh, whose
    // vertex count may still drop through eviction.
    uint32_t first;
    uint32_t count;
};

// The two work polygons and the skin scratch arrays, shared by every decal mesh (render thread).
WorkPolygon workPolygons[2];
// Filled by SkinDecalMeshClass::Begin_Render and read by its Get_Vertex; the contents hold for one
// mesh's draw and are overwritten by the next.
std::vector<Vector3> skinPositions;
std::vector<Vector3> skinNormals;

template <typename T>
void Erase_Range(std::vector<T>& array, uint32_t first, uint32_t count)
{
    array.erase(array.begin() + first, array.begin() + first + count);
    // Memory is given back only once less than a quarter is in use, so repeated small removals
    // don't reallocate each time: with a capacity of 100, 25 elements keep it and 24 shrink it.
    if (array.size() < array.capacity() / 4)
        array.shrink_to_fit();
}

// Keeps the part of `in` where n · p > d; crossings interpolate position and normal.
void Clip_Polygon(const WorkPolygon& in, const Vector3& n, float d, WorkPolygon& out)
{
    out.positions.clear();
    out.normals.clear();
    const size_t count = in.positions.size();
    // Fewer than three corners enclose no area. `out` is already empty here, so the remaining
    // planes simply pass an empty polygon along.
    if (count < 3)
        return;
    // Starting from the last corner makes the closing edge, last to first, the first one tested. A
    // corner exactly on the plane counts as outside, because the comparison is strict.
    size_t previous = count - 1;
    bool previousInside = Vector3::Dot_Product(n, in.positions[previous]) > d;
    for (size_t i = 0; i < count; previous = i++) {
        const bool inside = Vector3::Dot_Product(n, in.positions[i]) > d;
        if (inside != previousInside) {
            const Vector3& a = in.positions[previous];
            const Vector3 edge = in.positions[i] - a;
            // The ends lie on different sides, so the edge is not parallel to the plane. With n ·
            // a = 1, n · b = 5 and d = 3, t = (3 - 1) / 4 = 0.5, the middle of the edge.
            const float t = (d - Vector3::Dot_Product(n, a)) / Vector3::Dot_Product(n, edge);
            out.positions.push_back(a + edge * t);
            out.normals.push_back(in.normals[previous] + (in.normals[i] - in.normals[previous]) * t);
        }
        // The crossing is stored before the corner it leads to, which keeps the corners in order
        // around the polygon. The fan built from them later depends on that order.
        if (inside) {
            out.positions.push_back(in.positions[i]);
            out.normals.push_back(in.normals[i]);
        }
        previousInside = inside;
    }
}

Vector2 Texture_Coordinate(const DecalGeneratorClass& generator, const Vector3& position)
{
    const Vector3 c = generator.Compute_Texture_Coordinate(position);
    return {c.X, c.Y};
}

void Add_Reference(RefCountClass* object)
{
    // Null is allowed, so a pass without a texture or material is stored as a null entry and the
    // arrays stay parallel.
    if (object != nullptr)
        object->Add_Ref();
}

void Release_Reference(RefCountClass* object)
{
    if (object != nullptr)
        object->Release_Ref();
}

} // namespace

// ---- DecalMeshClass ----

DecalMeshClass::~DecalMeshClass()
{
    // The arrays hold raw pointers with one counted reference per entry, so a texture used by 20
    // triangles is released 20 times here.
    for (TextureClass* texture : textures)
        Release_Reference(texture);
    for (VertexMaterialClass* material : materials)
        Release_Reference(material);
}

uint32_t DecalMeshClass::Get_Decal_Id(int32_t index) const
{
    // An index outside the list gives 0 instead of reading past the end.
    return index >= 0 && index < Decal_Count() ? decals[size_t(index)].DecalId : 0;
}

// Cuts the decal's triangle range and vertex range out of the arrays, then closes the gaps in the
// indices and in the later decals' ranges. Cost grows with everything stored, not just with the
// removed decal.
bool DecalMeshClass::Delete_Decal(uint32_t id)
{
    auto found =
        std::find_if(decals.begin(), decals.end(), [id](const DecalStruct& decal) { return decal.DecalId == id; });
    if (found == decals.end())
        return false;
    const DecalStruct decal = *found;
    // The references must be dropped while the entries still exist; after the erase below the
    // pointers would be lost and the objects leaked. Textures are counted per triangle, materials
    // per vertex.
    for (uint32_t i = decal.FirstTriangle; i < uint32_t(decal.FirstTriangle) + decal.TriangleCount; ++i)
        Release_Reference(textures[i]);
    for (uint32_t i = decal.FirstVertex; i < uint32_t(decal.FirstVertex) + decal.VertexCount; ++i)
        Release_Reference(materials[i]);
    Erase_Range(triangles, decal.FirstTriangle, decal.TriangleCount);
    Erase_Range(shaders, decal.FirstTriangle, decal.TriangleCount);
    Erase_Range(textures, decal.FirstTriangle, decal.TriangleCount);
    Erase_Range(materials, decal.FirstVertex, decal.VertexCount);
    Erase_Range(uvs, decal.FirstVertex, decal.VertexCount);
    Erase_Kind_Vertices(decal.FirstVertex, decal.VertexCount);
    // The removed decal's own triangles are gone by now, so an index is either below its first
    // vertex or beyond its last. With FirstVertex 4 and VertexCount 5, index 9 becomes 4 while
    // indices 0 to 3 stay.
    for (Vector3i16& triangle : triangles)
        for (int k = 0; k < 3; ++k)
            if (triangle[k] > decal.FirstVertex)
                triangle[k] = uint16_t(triangle[k] - decal.VertexCount);
    // Decals are stored in creation order, so only those after the removed one have ranges that
    // moved.
    for (auto later = found + 1; later != decals.end(); ++later) {
        later->FirstTriangle = uint16_t(later->FirstTriangle - decal.TriangleCount);
        later->FirstVertex = uint16_t(later->FirstVertex - decal.VertexCount);
    }
    decals.erase(found);
    return true;
}

bool DecalMeshClass::Make_Room(uint32_t vertexCount, uint32_t triangleCount)
{
    if (vertexCount > MAX_VERTICES || triangleCount > MAX_TRIANGLES) {
        logFormat(LogCategory::Client, LogLevel::Warn,
                  "decal of %u vertices and %u triangles exceeds one decal mesh (%u / %u); it is not made", vertexCount,
                  triangleCount, MAX_VERTICES, MAX_TRIANGLES);
        return false;
    }
    // The front entry is the oldest decal. The loop ends at the latest when no decals are left,
    // since the check above proved that the new one fits alone. With 60000 vertices stored and
    // 10000 wanted, decals go until at most 55535 vertices remain.
    while (!decals.empty() &&
           (Get_Vertex_Count() + vertexCount > MAX_VERTICES || Get_Triangle_Count() + triangleCount > MAX_TRIANGLES))
        Delete_Decal(decals.front().DecalId);
    return true;
}

void DecalMeshClass::Add_Triangle(uint16_t a, uint16_t b, uint16_t c, ShaderClass shader, TextureClass* texture)
{
    // Triangles, shaders and textures grow together, so one triangle number addresses all three.
    Vector3i16 triangle;
    triangle.I = a;
    triangle.J = b;
    triangle.K = c;
    triangles.push_back(triangle);
    shaders.push_back(shader);
    Add_Reference(texture);
    textures.push_back(texture);
}

void DecalMeshClass::Add_Vertex_Material(VertexMaterialClass* material, const Vector2& uv)
{
    Add_Reference(material);
    materials.push_back(material);
    // Get_Vertex_Count is the size of this array, so a vertex counts as stored only after this
    // push.
    uvs.push_back(uv);
}

// Call this after all triangles and vertices of the decal are appended, because the counts are
// taken as the growth since the two starting values. The 16-bit casts hold as long as Make_Room
// was asked first.
void DecalMeshClass::Add_Decal(uint32_t id, uint32_t firstVertex, uint32_t firstTriangle)
{
    DecalStruct decal;
    decal.DecalId = id;
    decal.FirstVertex = uint16_t(firstVertex);
    decal.VertexCount = uint16_t(Get_Vertex_Count() - firstVertex);
    decal.FirstTriangle = uint16_t(firstTriangle);
    decal.TriangleCount = uint16_t(Get_Triangle_Count() - firstTriangle);
    decals.push_back(decal);
}

void DecalMeshClass::Render()
{
    if (decals.empty() || !decalsEnabled || triangles.empty())
        return;
    // Has to come before any Get_Vertex call: the skin kind fills its scratch arrays here.
    if (!Begin_Render())
        return;
    Set_World_Transform();
    const uint32_t vertexCount = Get_Vertex_Count();
    const uint32_t triangleCount = Get_Triangle_Count();
    DynamicVBAccessClass vertexRange(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, vertexCount);
    if (!vertexRange.Is_Valid())
        return;
    {
        // The lock lives only in this block, so it is released before the range is bound and drawn
        // from.
        DynamicVBLockClass lock(&vertexRange);
        uint8_t* out = lock.Get_Formatted_Vertex_Array();
        if (out == nullptr)
            return;
        const FVFInfoClass& format = vertexRange.FVF_Info();
        const uint32_t stride = format.Get_FVF_Size();
        const uint32_t white = 0xFFFFFFFFu;
        for (uint32_t i = 0; i < vertexCount; ++i, out += stride) {
            Vector3 position;
            Vector3 normal;
            Get_Vertex(i, position, normal);
            // Zeroes the parts of the vertex format that are not written below. The copies are
            // three floats each for position and normal, four bytes of opaque white and two floats
            // of uv.
            std::memset(out, 0, stride);
            std::memcpy(out + format.Get_Location_Offset(), &position, 12);
            std::memcpy(out + format.Get_Normal_Offset(), &normal, 12);
            std::memcpy(out + format.Get_Diffuse_Offset(), &white, 4);
            std::memcpy(out + format.Get_Tex_Offset(0), &uvs[i], 8);
        }
    }
    DynamicIBAccessClass indexRange(BUFFER_TYPE_DYNAMIC_DEVICE, 3 * triangleCount);
    if (!indexRange.Is_Valid())
        return;
    {
        DynamicIBLockClass lock(&indexRange);
        uint16_t* out = lock.Get_Index_Array();
        if (out == nullptr)
            return;
        // Indices are written unchanged: vertex i of the decal mesh is vertex i of the range
        // filled above.
        for (uint32_t i = 0; i < triangleCount; ++i)
            for (int k = 0; k < 3; ++k)
                out[3 * i + uint32_t(k)] = triangles[i][k];
    }
    RenderDevice::Set_Dynamic_Index_Buffer(indexRange, 0);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertexRange);
    uint32_t a = 0;
    while (a < triangleCount) {
        // Materials are stored per vertex, but a decal gives all its vertices the same one, so a
        // triangle's first corner speaks for the whole triangle. A run may span several decals
        // when texture, shader bits and material agree.
        VertexMaterialClass* material = materials[triangles[a].I];
        uint32_t end = a + 1;
        while (end < triangleCount && textures[end] == textures[a] &&
               shaders[end].Get_Bits() == shaders[a].Get_Bits() && materials[triangles[end].I] == material)
            ++end;
        RenderDevice::Set_Engine_Texture(0, textures[a]);
        RenderDevice::Set_Material(material);
        RenderDevice::Set_Shader(shaders[a]);
        // A decal's triangles use its own vertices, which follow each other: the run's vertices lie between
        // its first triangle's first index and its last triangle's last.
        uint32_t low = triangles[a].I;
        uint32_t high = triangles[a].I;
        for (uint32_t i = a; i < end; ++i)
            for (int k = 0; k < 3; ++k) {
                low = std::min<uint32_t>(low, triangles[i][k]);
                high = std::max<uint32_t>(high, triangles[i][k]);
            }
        // The casts hold thanks to the limits: the last possible triangle, 21844, starts at index
        // 65532, and a run covers at most 65535 vertices.
        RenderDevice::Draw_Triangles(uint16_t(3 * a), uint16_t(end - a), uint16_t(low), uint16_t(high - low + 1));
        a = end;
    }
}

// ---- RigidDecalMeshClass ----

bool RigidDecalMeshClass::Create_Decal(DecalGeneratorClass& generator, const OrientedBoxClass& box,
                                       const uint32_t* candidates, uint32_t candidateCount, const Vector3*)
{
    MeshModelClass* model = parent->Peek_Model();
    if (candidateCount == 0 || model == nullptr)
        return false;
    MaterialPassClass* pass = generator.Peek_Material_Pass();
    // Keeps the pass alive until the decal is stored; the release at the end pairs with it on both
    // outcomes.
    pass->Add_Ref();
    // Must be set before any texture coordinate is computed, since the positions handed to the
    // generator are in the mesh's object space.
    generator.Set_Mesh_Transform(parent->Get_Transform());

    // Four side planes of the box (its Z extent is not used); inside is n · p > d.
    const Vector3 axisX{box.Basis[0].X, box.Basis[1].X, box.Basis[2].X};
    const Vector3 axisY{box.Basis[0].Y, box.Basis[1].Y, box.Basis[2].Y};
    const Vector3 axisZ = generator.Get_Transform().Get_Z_Vector();
    // Each pair of opposite planes bounds one axis. With axisX = (1, 0, 0), center 10 and extent
    // 2, the first plane keeps -x > -12, so x < 12, and the second keeps x > 8.
    const Vector3 planeNormal[4] = {-axisX, axisX, -axisY, axisY};
    const float planeDistance[4] = {
        -Vector3::Dot_Product(axisX, box.Center + axisX * box.Extent.X),
        Vector3::Dot_Product(axisX, box.Center - axisX * box.Extent.X),
        -Vector3::Dot_Product(axisY, box.Center + axisY * box.Extent.Y),
        Vector3::Dot_Product(axisY, box.Center - axisY * box.Extent.Y),
    };
    // The projector's Z in mesh space, for the back-face test.
    Matrix3D meshInverse;
    parent->Get_Transform().Get_Orthogonal_Inverse(meshInverse);
    const Vector3 facing = meshInverse.Rotate_Vector(axisZ);

    const Vector3i16* polygons = model->Get_Polygon_Array();
    const Vector3* meshPositions = model->Get_Vertex_Array();
    const Vector3* meshNormals = model->Get_Vertex_Normal_Array();
    const int32_t polygonCount = model->Get_Polygon_Count();

    // Clip every candidate first, so the decal's size is known before anything is stored.
    std::vector<Vector3> newPositions;
    std::vector<Vector3> newNormals;
    std::vector<PendingPolygon> pending;
    uint32_t newTriangles = 0;
    for (uint32_t c = 0; c < candidateCount; ++c) {
        const uint32_t polygon = candidates[c];
        // A candidate outside the model's polygon array is skipped and the others still count; the
        // skin kind refuses the whole decal instead.
        if (polygon >= uint32_t(polygonCount))
            continue;
        Vector3 normal;
        float distance = 0.0f;
        model->Compute_Plane(int32_t(polygon), normal, distance);
        // With a threshold of 0, only triangles whose normal points to the same side as the
        // projector's Z pass. The negated comparison also drops a triangle whose dot product is
        // not a number.
        if (!(Vector3::Dot_Product(normal, facing) > generator.Get_Backface_Threshold()))
            continue;
        WorkPolygon* in = &workPolygons[0];
        WorkPolygon* out = &workPolygons[1];
        in->positions.clear();
        in->normals.clear();
        for (int k = 0; k < 3; ++k) {
            in->positions.push_back(meshPositions[polygons[polygon][k]]);
            in->normals.push_back(meshNormals != nullptr ? meshNormals[polygons[polygon][k]]
                                                         : Vector3{0.0f, 0.0f, 0.0f});
        }
        // Each pass reads the previous result and writes the other polygon. After the swap `in` is
        // the newest result, so it holds the final polygon when the loop ends.
        for (int p = 0; p < 4; ++p) {
            Clip_Polygon(*in, planeNormal[p], planeDistance[p], *out);
            std::swap(in, out);
        }
        const uint32_t count = uint32_t(in->positions.size());
        if (count < 3)
            continue;
        pending.push_back({uint32_t(newPositions.size()), count});
        newPositions.insert(newPositions.end(), in->positions.begin(), in->positions.end());
        newNormals.insert(newNormals.end(), in->normals.begin(), in->normals.end());
        // A fan over n corners makes n - 2 triangles. A triangle cut by four planes can reach 7
        // corners, thus 5 triangles.
        newTriangles += count - 2;
    }

    bool added = false;
    // Make_Room may evict decals and lower both counts, so the starting values are read only after
    // it.
    if (!pending.empty() && Make_Room(uint32_t(newPositions.size()), newTriangles)) {
        const uint32_t firstVertex = Get_Vertex_Count();
        const uint32_t firstTriangle = Get_Triangle_Count();
        for (const PendingPolygon& polygon : pending) {
            // The triangles are added before their vertices, so the current count is the index the
            // polygon's first corner will get. Four corners at base 10 give (10, 11, 12) and (10,
            // 12, 13).
            const uint32_t base = Get_Vertex_Count();
            for (uint32_t j = 1; j + 1 < polygon.count; ++j)
                Add_Triangle(uint16_t(base), uint16_t(base + j), uint16_t(base + j + 1), pass->Peek_Shader(),
                             pass->Peek_Texture(0));
            for (uint32_t j = 0; j < polygon.count; ++j) {
                const Vector3& position = newPositions[polygon.first + j];
                Vector3 normal = newNormals[polygon.first + j];
                // Interpolated normals lose unit length. A zero normal, as used when the model has
                // no normals, stays zero because normalizing it would divide by zero.
                if (normal.Length2() > 0.0f)
                    normal.Normalize();
                positions.push_back(position);
                normals.push_back(normal);
                Add_Vertex_Material(pass->Peek_Material(), Texture_Coordinate(generator, position));
            }
        }
        Add_Decal(generator.Get_Decal_Id(), firstVertex, firstTriangle);
        generator.Add_Mesh(parent);
        added = true;
    }
    pass->Release_Ref();
    return added;
}

void RigidDecalMeshClass::Erase_Kind_Vertices(uint32_t first, uint32_t count)
{
    Erase_Range(positions, first, count);
    Erase_Range(normals, first, count);
}

void RigidDecalMeshClass::Get_Vertex(uint32_t index, Vector3& position, Vector3& normal) const
{
    position = positions[index];
    normal = normals[index];
}

void RigidDecalMeshClass::Set_World_Transform() const
{
    // Positions are stored in object space, so the parent's current transform moves the decals
    // along with the mesh.
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, parent->Get_Transform());
}

// ---- SkinDecalMeshClass ----

bool SkinDecalMeshClass::Create_Decal(DecalGeneratorClass& generator, const OrientedBoxClass&,
                                      const uint32_t* candidates, uint32_t candidateCount,
                                      const Vector3* deformedPositions)
{
    MeshModelClass* model = parent->Peek_Model();
    if (candidateCount == 0 || model == nullptr || deformedPositions == nullptr)
        return false;
    const Vector3i16* polygons = model->Get_Polygon_Array();
    const uint32_t polygonCount = uint32_t(model->Get_Polygon_Count());
    // All candidates are checked before Make_Room, so a bad index refuses the decal without
    // evicting older ones.
    for (uint32_t c = 0; c < candidateCount; ++c)
        if (candidates[c] >= polygonCount)
            return false;
    if (!Make_Room(3 * candidateCount, candidateCount))
        return false;

    MaterialPassClass* pass = generator.Peek_Material_Pass();
    pass->Add_Ref();
    // The deformed positions are already in world space, hence the identity transform for the
    // generator.
    generator.Set_Mesh_Transform(Matrix3D());
    const uint32_t firstVertex = Get_Vertex_Count();
    const uint32_t firstTriangle = Get_Triangle_Count();
    for (uint32_t c = 0; c < candidateCount; ++c) {
        // Triangles share no vertices, even where they meet on the mesh: candidate 2 of a decal
        // starting at vertex 30 uses 36, 37 and 38. The second loop appends the corners in this
        // same order.
        const uint32_t v = firstVertex + 3 * c;
        Add_Triangle(uint16_t(v), uint16_t(v + 1), uint16_t(v + 2), pass->Peek_Shader(), pass->Peek_Texture(0));
    }
    for (uint32_t c = 0; c < candidateCount; ++c)
        for (int k = 0; k < 3; ++k) {
            const uint32_t vertex = polygons[candidates[c]][k];
            // Stores the number of the mesh vertex instead of a position, so drawing can look up
            // the current pose. The uv is fixed from the pose at creation.
            vertexIndices.push_back(vertex);
            Add_Vertex_Material(pass->Peek_Material(), Texture_Coordinate(generator, deformedPositions[vertex]));
        }
    Add_Decal(generator.Get_Decal_Id(), firstVertex, firstTriangle);
    pass->Release_Ref();
    generator.Add_Mesh(parent);
    return true;
}

void SkinDecalMeshClass::Erase_Kind_Vertices(uint32_t first, uint32_t count)
{
    Erase_Range(vertexIndices, first, count);
}

bool SkinDecalMeshClass::Begin_Render()
{
    MeshModelClass* model = parent->Peek_Model();
    // Decals on a model with the SORT flag stay stored, but nothing is drawn for them here.
    if (model == nullptr || model->Get_Flag(MeshGeometryClass::SORT))
        return false;
    const size_t count = size_t(model->Get_Vertex_Count());
    // The arrays only grow and are always resized together, so checking one size covers both.
    if (skinPositions.size() < count) {
        skinPositions.resize(count);
        skinNormals.resize(count);
    }
    parent->Get_Deformed_Vertices(skinPositions.data(), skinNormals.data());
    return true;
}

void SkinDecalMeshClass::Get_Vertex(uint32_t index, Vector3& position, Vector3& normal) const
{
    const uint32_t vertex = vertexIndices[index];
    position = skinPositions[vertex];
    normal = skinNormals[vertex];
}

void SkinDecalMeshClass::Set_World_Transform() const
{
    // Get_Deformed_Vertices supplies world positions; applying the parent's transform again would
    // move the decals off the mesh.
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, Matrix3D());
}
