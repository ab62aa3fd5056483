/*
 * Turns stored box records into render objects and serves their drawing, screen-ID and collision
 * passes. The loader reads a record, the prototype keeps it, and an attribute bit decides which of
 * the two box kinds is created from it. Each object holds a world-space copy of its box, refreshed
 * by the setters for transform, position and local box, and the collision queries test that copy.
 * Drawing instead rebuilds the corners from the local box and sends them with a matrix. Material
 * and shader word are shared by all boxes, so nothing is drawn before Init or after Shutdown.
 */
#include "Renderer/YY3D2/Common/renderdevice/BoxRenderObj.h"

#include <cstring>

#include "BaseLib/Collision.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ScreenIdRasterizer.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/ShareBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

// Corner signs and the twelve triangles of every box.
constexpr float CORNER_SIGNS[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                                      {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
// Corners 0 to 3 form the +Z face and corner i + 4 lies opposite corner i on the -Z face. Every
// triangle runs counter-clockwise seen from outside: 0, 1, 2 has its normal along +Z, and 4, 7, 6
// along -Z. Keep that order when editing.
constexpr uint16_t BOX_TRIANGLES[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 7, 6}, {4, 6, 5}, {0, 3, 7}, {0, 7, 4},
                                           {1, 5, 6}, {1, 6, 2}, {4, 5, 1}, {4, 1, 0}, {3, 2, 6}, {3, 6, 7}};
// One over the square root of three, which brings a corner sign vector such as (1, -1, 1) to unit
// length.
constexpr float NORMAL_LENGTH = 0.57735026f;

} // namespace

// ---- shared state ----

void BoxRenderObjClass::Init()
{
    // An existing material is kept, so calling this again doesn't leak one. Emissive is the only
    // colour that isn't black, so scene lights add nothing to a box.
    if (material == nullptr) {
        material = new VertexMaterialClass;
        material->Set_Ambient(0.0f, 0.0f, 0.0f);
        material->Set_Diffuse(0.0f, 0.0f, 0.0f);
        material->Set_Specular(0.0f, 0.0f, 0.0f);
        material->Set_Emissive(1.0f, 1.0f, 1.0f);
        material->Set_Opacity(1.0f);
        material->Set_Shininess(0.0f);
    }
    shaderWord = PRIMITIVE_TRANSLUCENT_WORD;
    initialized = true;
}

void BoxRenderObjClass::Shutdown()
{
    Ref_Ptr_Release(material);
    // With the flag down, Draw returns before it reaches the released material.
    initialized = false;
}

// ---- the base ----

BoxRenderObjClass::BoxRenderObjClass(const BoxRenderObjClass& source)
    : RenderObjClass(source), colour(source.colour), centre(source.centre), extent(source.extent)
{
    Set_Name(source.Get_Name());
}

void BoxRenderObjClass::Set_Name(const char* text)
{
    Copy_Short_Name(name, text);
}

void BoxRenderObjClass::Set_From_Record(const BoxRecord& record)
{
    Copy_Short_Name(name, record.Name, sizeof record.Name);
    Y3DColorUtil::Color_To_Vector3(record.Colour, colour);
    centre = Vector3(record.Centre[0], record.Centre[1], record.Centre[2]);
    extent = Vector3(record.Extent[0], record.Extent[1], record.Extent[2]);
    // Bit 0 of the mask is set for every box built from a record, and the seven stored type bits
    // go above it. Attributes 0x31 give types 3, so the mask bits become 3 << 1 | 1 = 7; bit 0 of
    // the attributes is the oriented flag and isn't part of the types.
    const uint32_t types = (record.Attributes >> BoxRecord::COLLISION_TYPE_SHIFT) & BoxRecord::COLLISION_TYPE_BITS;
    flags = (flags & ~COLLISION_MASK) | 0x01u | types << 1;
    opacity = DEFAULT_OPACITY;
}

void BoxRenderObjClass::Set_Transform(const Matrix3D& matrix)
{
    // The base must store the matrix first, because Update_Cached_Box reads it back through
    // Get_Transform.
    RenderObjClass::Set_Transform(matrix);
    Update_Cached_Box();
}

bool BoxRenderObjClass::Set_Position(const Vector3& position)
{
    const bool identity = RenderObjClass::Set_Position(position);
    Update_Cached_Box();
    return identity;
}

void BoxRenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    // The half-diagonal is the smallest radius that reaches the corners: an extent of (1, 2, 2)
    // gives 3.
    sphere = SphereClass(centre, extent.Length());
}

void BoxRenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(centre, extent);
}

void BoxRenderObjClass::Set_Local_Centre_Extent(const Vector3& newCentre, const Vector3& newExtent)
{
    centre = newCentre;
    extent = newExtent;
    // Two separate caches depend on the local box: the base class's bounds and the box the
    // collision queries test. Leaving out either call would let drawing and collision disagree.
    Invalidate_Bounds();
    Update_Cached_Box();
}

void BoxRenderObjClass::Corners(Vector3 (&corners)[8]) const
{
    // Centre (5, 0, 0) with extent (1, 2, 3) puts corner 0 at (6, 2, 3) and corner 6 at (4, -2,
    // -3).
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3(centre.X + CORNER_SIGNS[i][0] * extent.X, centre.Y + CORNER_SIGNS[i][1] * extent.Y,
                             centre.Z + CORNER_SIGNS[i][2] * extent.Z);
}

void BoxRenderObjClass::Draw(const Matrix3D& world)
{
    // Set ahead of the test below, so the device's world transform changes even when the box isn't
    // drawn.
    RenderDevice::Set_Transform(RenderDevice::TRANSFORM_WORLD, world);
    if (!initialized || (uint32_t(YY3D::Get_Collision_Box_Display_Mask()) & Get_Collision_Mask()) == 0)
        return;
    Vector3 corners[8];
    Corners(corners);
    const uint32_t packed = Pack_Primitive_Colour(colour.X, colour.Y, colour.Z, opacity);
    PrimitiveVertex vertices[8];
    for (int i = 0; i < 8; ++i) {
        vertices[i].position = corners[i];
        // The normal points out along the corner's diagonal, which lets the three faces meeting
        // there share one vertex: 8 vertices instead of 24.
        vertices[i].normal = Vector3(CORNER_SIGNS[i][0], CORNER_SIGNS[i][1], CORNER_SIGNS[i][2]) * NORMAL_LENGTH;
        vertices[i].colour = packed;
    }
    RenderDevice::Set_Material(material);
    RenderDevice::Set_Shader(ShaderClass(shaderWord));
    RenderDevice::Set_Engine_Texture(0, nullptr);
    Draw_Primitive_Triangles(vertices, 8, &BOX_TRIANGLES[0][0], 12, true, false, false, Get_Bounding_Sphere());
}

void BoxRenderObjClass::Rasterize(SpecialRenderInfoClass& info, const Matrix3D& model)
{
    // SpecialData is cast without a check of its own, so its type has to follow from this render
    // type.
    if (info.RenderType != SpecialRenderInfoClass::SPECIAL_RENDER_SCREEN_ID)
        return;
    auto* rasterizer = static_cast<ScreenIdRasterizerClass*>(info.SpecialData);
    if (rasterizer == nullptr)
        return;
    // The rasterizer gets the model transform even when the shared state is down and no triangles
    // follow.
    rasterizer->Set_Model_Transform(model);
    if (!initialized)
        return;
    Vector3 corners[8];
    Corners(corners);
    Vector3i16 triangles[12];
    for (int i = 0; i < 12; ++i)
        triangles[i] = Vector3i16{BOX_TRIANGLES[i][0], BOX_TRIANGLES[i][1], BOX_TRIANGLES[i][2]};
    rasterizer->Render_Triangles(corners, 8, triangles, 12, Get_Bounding_Box());
}

// ---- axis-aligned ----

AABoxRenderObjClass::AABoxRenderObjClass(const BoxRecord& record)
{
    // The record must be in place before the world box is computed from it. The call sits in each
    // final class because the base constructor couldn't dispatch to its pure virtual function.
    Set_From_Record(record);
    Update_Cached_Box();
}

AABoxRenderObjClass::AABoxRenderObjClass(const AABoxRenderObjClass& source)
    : Y3DMPO(), BoxRenderObjClass(source), box(source.box)
{}

Matrix3D AABoxRenderObjClass::Translation_Only() const
{
    Matrix3D moved;
    // Dropping rotation and scale keeps the drawn box identical to the cached one used for
    // collision.
    moved.Set_Translation(Get_Transform().Get_Translation());
    return moved;
}

void AABoxRenderObjClass::Update_Cached_Box()
{
    // Even the centre isn't rotated: with centre (1, 0, 0) and the object at (10, 0, 0) turned by
    // 90 degrees, the box still sits at (11, 0, 0).
    box = AxisBoxClass(centre + Get_Transform().Get_Translation(), extent);
}

void AABoxRenderObjClass::Render(RenderInfoClass&)
{
    Draw(Translation_Only());
}

void AABoxRenderObjClass::Render_Special(SpecialRenderInfoClass& info)
{
    Rasterize(info, Translation_Only());
}

bool AABoxRenderObjClass::Cast_Ray(RayCollisionQuery& query)
{
    // A result already marked StartBad is left as it stands. Only ray casts skip boxes hidden by
    // animation; the sweeps and overlap tests below still see them.
    if (!Wanted(query.CollisionType) || Is_Hidden_By_Animation() || query.Result->StartBad)
        return false;
    if (!Collision_Ray_AABox(query.Ray, box, *query.Result))
        return false;
    // Written on a hit only, so over several objects the query keeps naming the last one whose
    // test succeeded.
    query.CollidedRenderObj = this;
    return true;
}

bool AABoxRenderObjClass::Cast_AABox(AABoxCollisionTestClass& query)
{
    if (!Wanted(query.CollisionType) || query.Result->StartBad)
        return false;
    if (!Collision_Sweep_AABox_AABox(query.Box, query.Move, box, *query.Result))
        return false;
    query.CollidedRenderObj = this;
    return true;
}

bool AABoxRenderObjClass::Cast_OBBox(OBBoxCollisionTestClass& query)
{
    if (!Wanted(query.CollisionType) || query.Result->StartBad)
        return false;
    if (!Collision_Sweep_OBBox_AABox(query.Box, query.Move, box, Vector3(), *query.Result))
        return false;
    query.CollidedRenderObj = this;
    return true;
}

bool AABoxRenderObjClass::Intersect_AABox(AABoxIntersectionTestClass& query)
{
    // Overlap tests only answer yes or no and record no object in the query.
    return Wanted(query.CollisionType) && Collision_Overlap_AABox_AABox(query.Box, box);
}

bool AABoxRenderObjClass::Intersect_OBBox(OBBoxIntersectionTestClass& query)
{
    return Wanted(query.CollisionType) && Collision_Overlap_OBBox_AABox(query.Box, box);
}

// ---- oriented ----

OBBoxRenderObjClass::OBBoxRenderObjClass(const BoxRecord& record)
{
    Set_From_Record(record);
    Update_Cached_Box();
}

OBBoxRenderObjClass::OBBoxRenderObjClass(const OBBoxRenderObjClass& source)
    : Y3DMPO(), BoxRenderObjClass(source), box(source.box)
{}

void OBBoxRenderObjClass::Update_Cached_Box()
{
    const Matrix3D& world = Get_Transform();
    // The centre goes through the whole transform: centre (1, 0, 0), turned 90 degrees about Z at
    // position (10, 0, 0), lands at (10, 1, 0). The extent stays in the local axes, which the
    // rotation supplies.
    box = OrientedBoxClass(world.Transform_Vector(centre), extent, world.Get_Rotation());
}

void OBBoxRenderObjClass::Render(RenderInfoClass&)
{
    Draw(Get_Transform());
}

void OBBoxRenderObjClass::Render_Special(SpecialRenderInfoClass& info)
{
    Rasterize(info, Get_Transform());
}

bool OBBoxRenderObjClass::Cast_Ray(RayCollisionQuery& query)
{
    // Same gates as the axis-aligned kind: type mask, animation visibility, then an earlier
    // StartBad.
    if (!Wanted(query.CollisionType) || Is_Hidden_By_Animation() || query.Result->StartBad)
        return false;
    if (!Collision_Ray_OBBox(query.Ray, box, *query.Result))
        return false;
    query.CollidedRenderObj = this;
    return true;
}

bool OBBoxRenderObjClass::Cast_AABox(AABoxCollisionTestClass& query)
{
    if (!Wanted(query.CollisionType) || query.Result->StartBad)
        return false;
    if (!Collision_Sweep_AABox_OBBox(query.Box, query.Move, box, Vector3(), *query.Result))
        return false;
    query.CollidedRenderObj = this;
    return true;
}

bool OBBoxRenderObjClass::Cast_OBBox(OBBoxCollisionTestClass& query)
{
    if (!Wanted(query.CollisionType) || query.Result->StartBad)
        return false;
    if (!Collision_Sweep_OBBox_OBBox(query.Box, query.Move, box, Vector3(), *query.Result))
        return false;
    query.CollidedRenderObj = this;
    return true;
}

bool OBBoxRenderObjClass::Intersect_AABox(AABoxIntersectionTestClass& query)
{
    return Wanted(query.CollisionType) && Collision_Overlap_AABox_OBBox(query.Box, box);
}

bool OBBoxRenderObjClass::Intersect_OBBox(OBBoxIntersectionTestClass& query)
{
    return Wanted(query.CollisionType) && Collision_Overlap_OBBox_OBBox(query.Box, box);
}

// ---- prototype and loader ----

BoxPrototypeClass::BoxPrototypeClass(const BoxRecord& source) : record(source)
{
    // Get_Name returns this field as a C string, so a stored name that fills all 32 bytes loses
    // its last character to the terminator.
    record.Name[sizeof record.Name - 1] = '\0';
}

RenderObjClass* BoxPrototypeClass::Create()
{
    // Get_Class_Id tests the same bit, so the announced class matches the object made here.
    if ((record.Attributes & BoxRecord::ORIENTED) != 0)
        return new OBBoxRenderObjClass(record);
    return new AABoxRenderObjClass(record);
}

PrototypeClass* BoxLoaderClass::Load(ChunkReaderClass& reader)
{
    BoxRecord record;
    // The record starts uninitialised and is used only after a complete read. The bytes go
    // straight into the struct, so its layout must stay that of the file.
    if (reader.Read_Bytes(&record, int(sizeof record)) != int(sizeof record))
        return nullptr;
    return new BoxPrototypeClass(record);
}
