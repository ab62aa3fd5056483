/*
 * Supplies the shared behaviour of render objects: their place in scenes and containers,
 * transforms, bounds, ray tests, sub-object lookup and detail cost. World bounds are cached,
 * dropped when the transform is set and rebuilt by the next query. An object inside a container
 * may have a stale transform, so it is brought up to date through the outermost container before
 * it is read. Objects from the sub-object getters carry a reference, which the loops here give up
 * again, except for the object Find_Sub_Object hands to its caller.
 */
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "GameEngine/Common/System/GameMath.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObjPersist.h"

namespace {

// Null: the render-object persist factory.
const PersistFactoryClass* persistFactory = nullptr;

// Copying the bytes reads the bit pattern without breaking the language's aliasing rules, as a
// pointer cast would.
uint32_t Bits_Of(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

RenderObjClass::RenderObjClass() = default;

// The attachment is left out on purpose of ownership: the destructor deletes it, so two objects
// sharing one would delete it twice. Scene and container are not taken over either.
RenderObjClass::RenderObjClass(const RenderObjClass& source)
    : RefCountClass(source), PersistClass(source), MultiListObjectClass(source), flags(source.flags),
      transform(source.transform), worldSphere(source.worldSphere), worldBox(source.worldBox), scale(source.scale),
      transformIsIdentity(source.transformIsIdentity)
{}

RenderObjClass& RenderObjClass::operator=(const RenderObjClass& source)
{
    // Copies settings only; the transform, scene, container and attachment of this object stay its
    // own. The identity flag is cleared and stays so until a transform call works it out again.
    if (this == &source)
        return *this;
    Set_Hidden(source.Is_Hidden());
    Set_Hidden_By_Animation(source.Is_Hidden_By_Animation());
    Set_Forced_Shown(source.Is_Forced_Shown());
    Set_Collision_Mask(source.Get_Collision_Mask());
    Set_Scale(source.Get_Scale());
    transformIsIdentity = false;
    return *this;
}

RenderObjClass::~RenderObjClass()
{
    delete attachment;
    attachment = nullptr;
    // MultiListObjectClass's destructor takes the object out of every list.
}

void RenderObjClass::Set_Attachment(RenderObjAttachmentClass* value)
{
    // Setting the attachment already held must do nothing, as it would otherwise be deleted and
    // then kept.
    if (value == attachment)
        return;
    delete attachment;
    attachment = value;
}

// ---- scenes and containers ----

void RenderObjClass::Add_To_Scene(SceneClass* newScene)
{
    if (newScene == nullptr)
        return;
    // Set before the scene is called, so the object already knows its scene while it is being
    // added. No reference to the scene is taken here.
    scene = newScene;
    newScene->Add_Render_Object(this);
}

void RenderObjClass::Remove_From_Scene()
{
    // The container comes first: an object inside one is taken out of that container, and its
    // scene is not asked.
    if (container != nullptr) {
        container->Remove_Sub_Object(this);
    } else if (scene != nullptr) {
        scene->Remove_Render_Object(this);
    }
}

SceneClass* RenderObjClass::Get_Scene()
{
    // The caller gets a reference of its own and has to release it.
    if (scene != nullptr)
        scene->Add_Ref();
    return scene;
}

bool RenderObjClass::Is_Identity(const Matrix3D& matrix)
{
    // Compares bits, not values, so the answer is strict: -0.0 in place of 0.0, or a rounding
    // error in the last digit, already makes the matrix count as no identity. The fourth value of
    // a row is the translation and has to be zero.
    const uint32_t one = Bits_Of(1.0f);
    for (int row = 0; row < 3; ++row) {
        const float* values = &matrix[row].X;
        for (int column = 0; column < 3; ++column) {
            if (Bits_Of(values[column]) != (row == column ? one : 0u))
                return false;
        }
        if (Bits_Of(values[3]) != 0u)
            return false;
    }
    return true;
}

void RenderObjClass::Validate_Transform() const
{
    RenderObjClass* outermost = container;
    if (outermost == nullptr)
        return;
    bool dirty = outermost->Are_Sub_Object_Transforms_Dirty();
    while (outermost->container != nullptr) {
        dirty = dirty || outermost->Are_Sub_Object_Transforms_Dirty();
        outermost = outermost->container;
    }
    if (!dirty)
        return;
    // The update starts at the outermost container, because a nested transform depends on those
    // above it. It may replace this object's transform, so the identity flag is worked out again.
    outermost->Update_Sub_Object_Transforms();
    transformIsIdentity = Is_Identity(transform);
}

void RenderObjClass::Set_Transform(const Matrix3D& matrix)
{
    transform = matrix;
    // The world bounds are derived from the transform, so the cached ones no longer hold.
    Invalidate_Bounds();
    transformIsIdentity = Is_Identity(transform);
}

bool RenderObjClass::Set_Position(const Vector3& position)
{
    transform.Set_Translation(position);
    Invalidate_Bounds();
    transformIsIdentity = Is_Identity(transform);
    // Tells whether the transform is now the identity, not whether the move succeeded.
    return transformIsIdentity;
}

Vector3 RenderObjClass::Get_Position() const
{
    Validate_Transform();
    return transform.Get_Translation();
}

// ---- sub-objects and bones ----

RenderObjClass* RenderObjClass::Find_Sub_Object(const char* name, int32_t* index) const
{
    if (name == nullptr)
        return nullptr;
    const int32_t count = Get_Num_Sub_Objects();
    // The first pass compares full names, the second the part after the first dot, so a full match
    // wins wherever it stands. With "TANK.TURRET" at 0 and "TURRET" at 1, "turret" finds index 1;
    // without the second object it finds 0. The object returned keeps its reference for the caller
    // to release, and index is written only on a match.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < count; ++i) {
            RenderObjClass* object = Get_Sub_Object(i);
            if (object == nullptr)
                continue;
            const char* objectName = object->Get_Name();
            if (pass == 1 && objectName != nullptr) {
                const char* dot = std::strchr(objectName, '.');
                if (dot != nullptr)
                    objectName = dot + 1;
            }
            if (objectName != nullptr && strcasecmp(objectName, name) == 0) {
                if (index != nullptr)
                    *index = i;
                return object;
            }
            object->Release_Ref();
        }
    }
    return nullptr;
}

int32_t RenderObjClass::Attach_To_Bone_Named(RenderObjClass* object, const char* boneName)
{
    return Add_Sub_Object_To_Bone(object, Get_Bone_Index(boneName));
}

int32_t RenderObjClass::Detach_From_Bone_Named(const char* boneName)
{
    return Detach_From_Bone(Get_Bone_Index(boneName));
}

int32_t RenderObjClass::Detach_From_Bone(int32_t bone)
{
    int32_t removed = 0;
    // Runs from the last object to the first, so a removal does not shift those still to be
    // visited.
    for (int32_t i = Get_Num_Sub_Objects_On_Bone(bone) - 1; i >= 0; --i) {
        RenderObjClass* object = Get_Sub_Object_On_Bone(i, bone);
        if (object == nullptr)
            continue;
        removed += Remove_Sub_Object(object);
        // Holding this reference until now keeps the object alive through its removal.
        object->Release_Ref();
    }
    return removed;
}

// ---- intersection ----

bool RenderObjClass::Intersect_Sphere_Quick(RayIntersectionRequest& request, RayIntersectionResult& result)
{
    const SphereClass& sphere = Get_Bounding_Sphere();
    const Vector3 toCenter = sphere.Center - request.Start;
    const float projection = Vector3::Dot_Product(toCenter, request.Direction);
    // Needs a direction of unit length. This is the squared radius less the squared distance from
    // the centre to the ray's line. From the origin along +X, a centre at (10, 3, 0) with radius 5
    // gives projection 10 and 25 - (109 - 100) = 16, a hit. The whole line is tested, so neither
    // the start nor MaxDistance matters here.
    const float discriminant = sphere.Radius * sphere.Radius - (toCenter.Length2() - projection * projection);
    result.CenterProjection = projection;
    result.Discriminant = discriminant;
    result.Intersects = discriminant >= 0.0f;
    return result.Intersects;
}

bool RenderObjClass::Intersect_Sphere(RayIntersectionRequest& request, RayIntersectionResult& result)
{
    Intersect_Sphere_Quick(request, result);
    if (result.Discriminant < 0.0f) {
        result.Intersects = false;
        return false;
    }
    result.Intersects = true;
    // Steps back from the closest point to where the ray enters the sphere: with projection 10 and
    // discriminant 16 the distance is 10 - 4 = 6.
    const float distance = result.CenterProjection - std::sqrt(result.Discriminant);
    result.Distance = distance;
    if (distance > request.MaxDistance)
        return false;
    result.Point = request.Start + request.Direction * distance;
    // The normal is not scaled to unit length; it is as long as the radius.
    if (request.Normal != nullptr)
        *request.Normal = result.Point - Get_Bounding_Sphere().Center;
    return true;
}

bool RenderObjClass::Intersect(RayIntersectionRequest& request, RayIntersectionResult& result)
{
    // The sphere test is a cheap way to turn down most misses before the exact cast.
    if (!Intersect_Sphere_Quick(request, result)) {
        result.Intersects = false;
        return false;
    }
    const Vector3 end = request.Start + request.Direction * request.MaxDistance;
    CollisionResult collision;
    collision.Fraction = 1.0f;
    collision.Normal = Vector3(0.0f, 0.0f, 0.0f);
    RayCollisionQuery query(LineSegmentClass(request.Start, end), &collision, 1);
    if (!Cast_Ray(query)) {
        result.Intersects = false;
        return false;
    }
    // Fraction is the share of the segment covered before the hit: 0.25 with a MaxDistance of 200
    // lies 50 units from the start.
    result.Point = request.Start + (end - request.Start) * collision.Fraction;
    result.Intersects = true;
    result.Type = RayIntersectionResult::TYPE_GENERIC;
    if (request.Normal != nullptr)
        *request.Normal = collision.Normal;
    result.Object = this;
    result.Transform = Get_Transform();
    return true;
}

// ---- bounds ----

const SphereClass& RenderObjClass::Get_Bounding_Sphere() const
{
    // One flag covers sphere and box, so either getter refreshes both. The reference returned is
    // to the cached member, whose values change with the next refresh.
    if ((flags & FLAG_BOUNDS_VALID) == 0)
        Refresh_Bounds();
    return worldSphere;
}

const AxisBoxClass& RenderObjClass::Get_Bounding_Box() const
{
    if ((flags & FLAG_BOUNDS_VALID) == 0)
        Refresh_Bounds();
    return worldBox;
}

void RenderObjClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
}

void RenderObjClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
}

void RenderObjClass::Refresh_Bounds() const
{
    AxisBoxClass box;
    SphereClass sphere;
    Get_Local_Box(box);
    Get_Local_Sphere(sphere);
    // Has to come before the transform is used below, or the bounds would be built from a stale
    // one.
    Validate_Transform();
    worldSphere.Center = transform.Transform_Vector(sphere.Center);
    worldSphere.Radius = sphere.Radius * objectScale;
    Matrix3D::Transform_Center_Extent_AABox(transform, box.Center, box.Extent, worldBox.Center, worldBox.Extent);
    // Set last, so that an invalidation caused by the transform update does not leave fresh bounds
    // marked as stale.
    flags |= FLAG_BOUNDS_VALID;
}

// ---- level of detail ----

float RenderObjClass::Accumulate_LOD_Cost()
{
    lodCostTotal += Get_LOD_Cost();
    return lodCostTotal;
}

float RenderObjClass::Get_LOD_Cost() const
{
    const int32_t polygons = Get_Polygon_Count();
    // An object without polygons still costs a tiny amount above zero, so a value divided by its
    // cost stays finite.
    return polygons != 0 ? float(polygons) : 0.000001f;
}

int32_t RenderObjClass::Fill_LOD_Cost_Arrays(CameraClass&, float* values, float* costs) const
{
    // The caller's values array needs room for two entries and costs for one, since the base
    // object has a single level of detail.
    values[0] = LOD_VALUE_LOWEST;
    values[1] = LOD_VALUE_NONE;
    costs[0] = Get_LOD_Cost();
    return 0;
}

RenderObjClass* RenderObjClass::Get_Current_LOD()
{
    // Returned with a reference like any other object, so the caller releases it even though it is
    // this one.
    Add_Ref();
    return this;
}

// ---- dependencies ----

void RenderObjClass::Add_Dependencies_To_List(DynamicVectorClass<StringClass>& files, bool texturesOnly)
{
    if (texturesOnly)
        return;
    files.Add(Model_File_Name_Of(Get_Name()));
    // The hierarchy tree's file joins the list here once hierarchy trees are built.
    if (const char* baseModel = Get_Base_Model_Name(); baseModel != nullptr)
        files.Add(Model_File_Name_Of(baseModel));
}

// Shared walk behind the dependency and texture lists. The builder is called on each sub-object
// before this object adds its own entries, so those come last. The result tells whether the list
// holds anything, entries from before the call included.
bool RenderObjClass::Build_List(DynamicVectorClass<StringClass>& list, bool recursive, ListBuilder builder,
                                bool texturesOnly)
{
    if (recursive) {
        for (int32_t i = 0; i < Get_Num_Sub_Objects(); ++i) {
            if (RenderObjClass* object = Get_Sub_Object(i); object != nullptr) {
                (object->*builder)(list, true);
                object->Release_Ref();
            }
        }
    }
    Add_Dependencies_To_List(list, texturesOnly);
    return list.Count() > 0;
}

bool RenderObjClass::Build_Dependency_List(DynamicVectorClass<StringClass>& files, bool recursive)
{
    return Build_List(files, recursive, &RenderObjClass::Build_Dependency_List, false);
}

bool RenderObjClass::Build_Texture_List(DynamicVectorClass<StringClass>& textures, bool recursive)
{
    return Build_List(textures, recursive, &RenderObjClass::Build_Texture_List, true);
}

// ---- flags of composites ----

void RenderObjClass::Compute_Sub_Object_Flags()
{
    const int32_t count = Get_Num_Sub_Objects();
    if (count > 0) {
        uint32_t mask = 0;
        bool alphaTested = false;
        bool translucent = false;
        bool additive = false;
        for (int32_t i = 0; i < count; ++i) {
            RenderObjClass* object = Get_Sub_Object(i);
            if (object == nullptr)
                continue;
            // Masks are joined: sub-objects with 1 and 4 give 5. An object without sub-objects
            // keeps its own flags.
            mask |= object->Get_Collision_Mask();
            alphaTested = alphaTested || object->Is_Alpha_Tested();
            translucent = translucent || object->Is_Translucent();
            additive = additive || object->Is_Additive();
            object->Release_Ref();
        }
        Set_Collision_Mask(mask);
        Set_Alpha_Tested(alphaTested);
        Set_Translucent(translucent);
        Set_Additive(additive);
    }
    // Comes after this object's own flags are set, because the container reads them when it
    // recomputes its own.
    if (container != nullptr)
        container->Compute_Sub_Object_Flags();
}

// ---- screen size ----

float RenderObjClass::Get_Screen_Size(CameraClass& camera)
{
    const Vector3 cameraPosition = camera.Get_Position();
    Vector2 viewportMin;
    Vector2 viewportMax;
    Vector2 viewPlaneMin;
    Vector2 viewPlaneMax;
    camera.Get_Viewport(viewportMin, viewportMax);
    camera.Get_View_Plane(viewPlaneMin, viewPlaneMax);
    const float scaleX = (viewportMax.X - viewportMin.X) / (viewPlaneMax.X - viewPlaneMin.X);
    const float scaleY = (viewportMax.Y - viewportMin.Y) / (viewPlaneMax.Y - viewPlaneMin.Y);
    const SphereClass& sphere = Get_Bounding_Sphere();
    const float distance = Vector3::Distance(sphere.Center, cameraPosition);
    // An object centred on the camera gets size 0, which avoids a division by zero.
    const float share = distance != 0.0f ? sphere.Radius / distance : 0.0f;
    // The area of the projected circle. Radius 1 at distance 10 gives a share of 0.1; with both
    // scales at 1 the result is about 0.031.
    return PI * share * share * scaleX * scaleY;
}

// ---- persistence ----

const PersistFactoryClass& RenderObjClass::Get_Factory() const
{
    return persistFactory != nullptr ? *persistFactory : RenderObjPersistFactoryClass::Instance();
}

void RenderObjClass::Set_Persist_Factory(const PersistFactoryClass* factory)
{
    // Shared by all render objects and kept as a plain pointer, so the factory has to outlive its
    // use here.
    persistFactory = factory;
}

bool RenderObjClass::Render_With_Hook(RenderInfoClass& info)
{
    if (renderHook == nullptr) {
        Render(info);
        return true;
    }
    // The hook can refuse the drawing, but Post_Render runs either way, so whatever Pre_Render set
    // up can be undone there. The result tells whether the object was drawn.
    const bool render = renderHook->Pre_Render(this, info);
    if (render)
        Render(info);
    renderHook->Post_Render(this, info);
    return render;
}
