/*
 * Implements what composite render objects have in common: calls made on the composite are handed
 * to its sub-objects, and their bounds are merged into one local sphere and box. The sub-objects
 * themselves are stored by the derived class and reached through For_Each_Sub_Object or Cast_All.
 * When the bounds change, the container is asked to update its own, so the change travels up the
 * tree.
 */
#include "Renderer/YY3D2/Common/renderdevice/Composite.h"

#include <algorithm>

// Grows the sphere to the smallest one around both. Radius 1 at x 0 and radius 1 at x 4 give a
// merged radius of (1 + 4 + 1) / 2 = 3 and move the centre by (3 - 1) / 4 of the way, to x 2,
// covering -1..5.
void Add_Sphere_To_Sphere(SphereClass& sphere, const SphereClass& added)
{
    const float distance = Vector3::Distance(sphere.Center, added.Center);
    // Equal centres need no move, and the division by the distance below would fail.
    if (distance == 0.0f) {
        sphere.Radius = std::max(sphere.Radius, added.Radius);
        return;
    }
    const float merged = (sphere.Radius + distance + added.Radius) * 0.5f;
    // One sphere already contains the other when its radius exceeds the merged one: radius 5 with
    // radius 1 at distance 2 merges to 4, so the 5 stays.
    if (sphere.Radius > merged)
        return;
    if (added.Radius > merged) {
        sphere = added;
        return;
    }
    // Uses the old radius, so it must come before the radius is replaced.
    sphere.Center = sphere.Center + (added.Center - sphere.Center) * ((merged - sphere.Radius) / distance);
    sphere.Radius = merged;
}

// Sets both corners outright, whereas Add only widens them; a run therefore begins with Start.
void BoxAccumulator::Start(const Vector3& center, const Vector3& extent)
{
    Min = center - extent;
    Max = center + extent;
}

void BoxAccumulator::Add(const Vector3& center, const Vector3& extent)
{
    const Vector3 low = center - extent;
    const Vector3 high = center + extent;
    Min = Vector3(std::min(Min.X, low.X), std::min(Min.Y, low.Y), std::min(Min.Z, low.Z));
    Max = Vector3(std::max(Max.X, high.X), std::max(Max.Y, high.Y), std::max(Max.Z, high.Z));
}

// Copies settings and bounds but no sub-objects; a derived class clones those itself, as
// CollectionClass does before measuring again.
CompositeRenderObjClass::CompositeRenderObjClass(const CompositeRenderObjClass& source)
    : RenderObjClass(source), objectSphere(source.objectSphere), objectBox(source.objectBox)
{
    Set_Name(source.Get_Name() != nullptr ? source.Get_Name() : "");
    Set_Base_Model_Name(source.Get_Base_Model_Name());
}

CompositeRenderObjClass& CompositeRenderObjClass::operator=(const CompositeRenderObjClass& source)
{
    if (this == &source)
        return *this;
    RenderObjClass::operator=(source);
    Set_Name(source.Get_Name());
    Set_Base_Model_Name(source.Get_Base_Model_Name());
    return *this;
}

// Null keeps the present name, unlike Set_Base_Model_Name, where null clears it.
void CompositeRenderObjClass::Set_Name(const char* text)
{
    if (text != nullptr)
        name = text;
}

// An empty name is reported as null, and the setter turns null back into empty, so "no base model"
// survives copying.
const char* CompositeRenderObjClass::Get_Base_Model_Name() const
{
    return baseModelName.Is_Empty() ? nullptr : baseModelName.Peek_Buffer();
}

void CompositeRenderObjClass::Set_Base_Model_Name(const char* text)
{
    baseModelName = text != nullptr ? text : "";
}

int32_t CompositeRenderObjClass::Get_Polygon_Count() const
{
    int32_t count = 0;
    For_Each_Sub_Object([&](RenderObjClass& object) { count += object.Get_Polygon_Count(); });
    return count;
}

void CompositeRenderObjClass::Restart()
{
    For_Each_Sub_Object([](RenderObjClass& object) { object.Restart(); });
}

// The composite enters the scene before its sub-objects and, in On_Removed_From_Scene, leaves
// after them.
void CompositeRenderObjClass::On_Added_To_Scene(SceneClass* newScene)
{
    RenderObjClass::On_Added_To_Scene(newScene);
    For_Each_Sub_Object([&](RenderObjClass& object) { object.On_Added_To_Scene(newScene); });
}

void CompositeRenderObjClass::On_Removed_From_Scene(SceneClass* oldScene)
{
    For_Each_Sub_Object([&](RenderObjClass& object) { object.On_Removed_From_Scene(oldScene); });
    RenderObjClass::On_Removed_From_Scene(oldScene);
}

// The queries below share Cast_All and differ only in the member function passed; a call through
// such a pointer still reaches the sub-object's own override when the function is virtual.
bool CompositeRenderObjClass::Cast_Ray(RayCollisionQuery& query)
{
    return Cast_All(query, &RenderObjClass::Cast_Ray);
}

bool CompositeRenderObjClass::Cast_AABox(AABoxCollisionTestClass& query)
{
    return Cast_All(query, &RenderObjClass::Cast_AABox);
}

bool CompositeRenderObjClass::Cast_OBBox(OBBoxCollisionTestClass& query)
{
    return Cast_All(query, &RenderObjClass::Cast_OBBox);
}

bool CompositeRenderObjClass::Intersect_AABox(AABoxIntersectionTestClass& query)
{
    return Cast_All(query, &RenderObjClass::Intersect_AABox);
}

bool CompositeRenderObjClass::Intersect_OBBox(OBBoxIntersectionTestClass& query)
{
    return Cast_All(query, &RenderObjClass::Intersect_OBBox);
}

// Merges the sub-objects' local bounds as they stand, without applying transforms; CollectionClass
// overrides this with its own measurement.
void CompositeRenderObjClass::Update_Local_Bounds()
{
    if (Get_Num_Sub_Objects() == 0) {
        objectSphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        objectBox = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        return;
    }
    BoxAccumulator running;
    bool first = true;
    For_Each_Sub_Object([&](RenderObjClass& object) {
        SphereClass sphere;
        AxisBoxClass box;
        object.Get_Local_Sphere(sphere);
        object.Get_Local_Box(box);
        // The first sub-object starts both bounds even without size. A point at x 0 followed by a
        // box at 10 with extent 1 gives 0..11, while later boxes of zero extent are skipped.
        if (first) {
            objectSphere = sphere;
            running.Start(box.Center, box.Extent);
            first = false;
            return;
        }
        if (sphere.Radius != 0.0f)
            Add_Sphere_To_Sphere(objectSphere, sphere);
        if (box.Extent.X != 0.0f || box.Extent.Y != 0.0f || box.Extent.Z != 0.0f)
            running.Add(box.Center, box.Extent);
    });
    Invalidate_Bounds();
    objectBox = running.Box();
    // Comes last because the container may read the bounds just stored.
    if (container != nullptr)
        container->Update_Local_Bounds();
}

void CompositeRenderObjClass::Create_Decal(DecalGeneratorClass* generator)
{
    For_Each_Sub_Object([&](RenderObjClass& object) { object.Create_Decal(generator); });
}

void CompositeRenderObjClass::Delete_Decal(uint32_t id)
{
    For_Each_Sub_Object([&](RenderObjClass& object) { object.Delete_Decal(id); });
}

void CompositeRenderObjClass::Set_User_Data(void* data, bool recursive)
{
    RenderObjClass::Set_User_Data(data, recursive);
    // Passes true on, so nested composites hand the data down to their own sub-objects too.
    if (recursive)
        For_Each_Sub_Object([&](RenderObjClass& object) { object.Set_User_Data(data, true); });
}
