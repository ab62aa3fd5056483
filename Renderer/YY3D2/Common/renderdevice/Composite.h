#pragma once
// CompositeRenderObjClass: a render object made of sub-objects. It carries a name and a base model
// name, forwards scene membership, restarts, decals, user data and collision casts to its
// sub-objects, sums their polygons and keeps an object-space bounding sphere and box made from
// theirs. Kinds below it own the sub-objects and answer Get_Num_Sub_Objects / Get_Sub_Object.
//
// Forwarding walks index 0 upwards while the index is below Get_Num_Sub_Objects (asked again after
// every step), so a sub-object that leaves during the walk ends it early instead of reading past it.
// Render thread only.

#include <cstdint>

#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

// Grows `sphere` to hold `added`: equal centres keep the larger radius; otherwise the smallest
// sphere around both, or the larger one when it holds the other already.
void Add_Sphere_To_Sphere(SphereClass& sphere, const SphereClass& added);

// A running axis-aligned box from corners, stored as centre and half-size.
struct BoxAccumulator {
    Vector3 Min;
    Vector3 Max;
    void Start(const Vector3& center, const Vector3& extent);
    void Add(const Vector3& center, const Vector3& extent);
    AxisBoxClass Box() const { return AxisBoxClass((Min + Max) * 0.5f, (Max - Min) * 0.5f); }
};

class CompositeRenderObjClass : public RenderObjClass {
public:
    CompositeRenderObjClass() = default;
    CompositeRenderObjClass(const CompositeRenderObjClass& source);
    CompositeRenderObjClass& operator=(const CompositeRenderObjClass& source);

    const char* Get_Name() const override { return name; }
    // A null text leaves the name as it is.
    void Set_Name(const char* text) override;
    // Null when empty.
    const char* Get_Base_Model_Name() const override;
    // Null empties it.
    void Set_Base_Model_Name(const char* text) override;
    int32_t Get_Polygon_Count() const override;
    void Restart() override;
    void On_Added_To_Scene(SceneClass* newScene) override;
    void On_Removed_From_Scene(SceneClass* oldScene) override;
    bool Cast_Ray(RayCollisionQuery& query) override;
    bool Cast_AABox(AABoxCollisionTestClass& query) override;
    bool Cast_OBBox(OBBoxCollisionTestClass& query) override;
    bool Intersect_AABox(AABoxIntersectionTestClass& query) override;
    bool Intersect_OBBox(OBBoxIntersectionTestClass& query) override;
    void Get_Local_Sphere(SphereClass& sphere) const override { sphere = objectSphere; }
    void Get_Local_Box(AxisBoxClass& box) const override { box = objectBox; }
    // The sub-objects' local spheres merged (a zero radius adds nothing) and their local boxes united
    // (an all-zero extent adds nothing); sub-object 0 starts both. All zero without sub-objects.
    void Update_Local_Bounds() override;
    void Create_Decal(DecalGeneratorClass* generator) override;
    void Delete_Decal(uint32_t id) override;
    void Set_User_Data(void* data, bool recursive = false) override;

protected:
    ~CompositeRenderObjClass() override = default;

    // Calls `step` on every sub-object in index order (each held by a reference while it runs).
    template <typename Step>
    void For_Each_Sub_Object(Step&& step) const
    {
        for (int32_t i = 0; i < Get_Num_Sub_Objects(); ++i) {
            RenderObjClass* object = Get_Sub_Object(i);
            if (object == nullptr)
                continue;
            step(*object);
            object->Release_Ref();
        }
    }
    // Every sub-object asked, no early exit; the OR of the answers.
    template <typename Query>
    bool Cast_All(Query& query, bool (RenderObjClass::*cast)(Query&))
    {
        bool hit = false;
        For_Each_Sub_Object([&](RenderObjClass& object) { hit = (object.*cast)(query) || hit; });
        return hit;
    }

    SphereClass objectSphere{Vector3(0.0f, 0.0f, 0.0f), 0.0f};
    AxisBoxClass objectBox{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)};

private:
    StringClass name;
    StringClass baseModelName;
};
