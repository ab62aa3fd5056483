// The render-object base: flags, transforms and the identity flag, lazily refreshed bounds, the
// container walk of Validate_Transform, sub-object search, bones, flags of composites, dependency
// lists and the ray tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

namespace {

// A render object whose sub-objects (each held with a reference) hang on bones.
class TestObject : public RenderObjClass {
public:
    // The defaults give a nameless object without polygons, which the cost test uses as its empty
    // case.
    explicit TestObject(std::string name = "UNNAMED", int32_t polygons = 0) : name(std::move(name)), polygons(polygons)
    {}

    RenderObjClass* Clone() const override { return new TestObject(*this); }
    void Render(RenderInfoClass&) override {}
    const char* Get_Name() const override { return name.c_str(); }
    int32_t Get_Polygon_Count() const override { return polygons; }
    void Get_Local_Box(AxisBoxClass& box) const override
    {
        // The counter lets the bounds test see how often the base asks for the box; it is mutable
        // because this method is const.
        ++localBoundsRequests;
        box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f));
    }
    // Counts the call and leaves the dirty flags as they are, so a later query through the same
    // container can trigger another update.
    void Update_Sub_Object_Transforms() override { ++subObjectUpdates; }
    // An empty base model is reported as null, meaning there is none to add to a dependency list.
    const char* Get_Base_Model_Name() const override { return baseModel.empty() ? nullptr : baseModel.c_str(); }

    int32_t Get_Num_Sub_Objects() const override { return int32_t(subObjects.size()); }
    // Hands out a new reference that the caller must release. The index is not checked and must be
    // below Get_Num_Sub_Objects.
    RenderObjClass* Get_Sub_Object(int32_t index) const override
    {
        subObjects[index].object->Add_Ref();
        return subObjects[index].object;
    }
    // Takes a reference of its own, so the caller still has to release the one it created the
    // object with. The bone is stored unchecked, and adding an object twice makes two entries.
    int32_t Add_Sub_Object_To_Bone(RenderObjClass* object, int32_t bone) override
    {
        object->Add_Ref();
        object->Set_Container(this);
        subObjects.push_back({object, bone});
        return 1;
    }
    // Removes the first entry for the object and returns 1, or returns 0 if it is not held here.
    int32_t Remove_Sub_Object(RenderObjClass* object) override
    {
        for (auto it = subObjects.begin(); it != subObjects.end(); ++it) {
            if (it->object != object)
                continue;
            subObjects.erase(it);
            object->Set_Container(nullptr);
            // Released last, since this may be the final reference and the object must still exist
            // when its container link is cleared. The erase invalidated the iterator, so the
            // method returns without continuing the loop.
            object->Release_Ref();
            return 1;
        }
        return 0;
    }
    int32_t Get_Num_Sub_Objects_On_Bone(int32_t bone) const override
    {
        // Each comparison adds 0 or 1, so the sum is the number of entries on the bone.
        int32_t count = 0;
        for (const Entry& entry : subObjects)
            count += entry.bone == bone;
        return count;
    }
    RenderObjClass* Get_Sub_Object_On_Bone(int32_t index, int32_t bone) const override
    {
        for (const Entry& entry : subObjects) {
            // The index counts down only on entries of the requested bone, because the second
            // operand runs only if the first is true. With bones 4, 0, 4 and index 1 on bone 4,
            // the first entry lowers it to 0, the second is skipped and the third is returned.
            if (entry.bone == bone && index-- == 0) {
                entry.object->Add_Ref();
                return entry.object;
            }
        }
        return nullptr;
    }
    // Only "Barrel" has a bone of its own, 4; other names fall back to bone 0. The name must not
    // be null, as it is turned into a std::string.
    int32_t Get_Bone_Index(const char* bone) override { return std::string(bone) == "Barrel" ? 4 : 0; }
    // Tests call this before their objects on the stack go out of scope, so that the links and
    // references between them are undone first. Each pass removes one entry, so the loop ends even
    // with duplicates.
    void Remove_All()
    {
        while (!subObjects.empty())
            Remove_Sub_Object(subObjects.back().object);
    }

    // The pointer is plain; its reference is taken when the entry is added and given back when it
    // is removed, not by the struct itself.
    struct Entry {
        RenderObjClass* object;
        int32_t bone;
    };
    std::string name;
    int32_t polygons;
    std::string baseModel;
    std::vector<Entry> subObjects;
    mutable int localBoundsRequests = 0;
    int subObjectUpdates = 0;
};

TEST(RenderObject, ANewObjectIsNotHiddenButNotShownAndAnswersCollisionTypeOne)
{
    TestObject* object = new TestObject;
    EXPECT_EQ(object->Get_Flags(), 0x601u);
    EXPECT_FALSE(object->Is_Fully_Shown());
    EXPECT_TRUE(object->Is_Not_Hidden());
    // The identity flag is not set at construction; it takes a Set_Transform with an identity
    // matrix.
    EXPECT_FALSE(object->Is_Transform_Identity());
    object->Set_Shown(true);
    EXPECT_TRUE(object->Is_Fully_Shown());
    // Being shown is not enough: an object hidden by animation counts as hidden, and so as not
    // fully shown.
    object->Set_Hidden_By_Animation(true);
    EXPECT_FALSE(object->Is_Not_Hidden());
    EXPECT_FALSE(object->Is_Fully_Shown());
    object->Set_Collision_Mask(0);
    EXPECT_EQ(object->Get_Collision_Mask(), 1u);
    object->Set_Collision_Mask(0x1F6);
    // The mask keeps the low eight bits and bit 0 is forced on: 0x1F6 becomes 0xF6, then 0xF7. The
    // bit cut off must not spill into the other flags, which the next check confirms for the
    // animation one.
    EXPECT_EQ(object->Get_Collision_Mask(), 0xF7u);
    EXPECT_TRUE(object->Is_Hidden_By_Animation());
    object->Release_Ref();
}

TEST(RenderObject, OnlyAnExactIdentityTransformSetsTheIdentityFlag)
{
    TestObject object;
    object.Set_Transform(Matrix3D());
    EXPECT_TRUE(object.Is_Transform_Identity());
    Matrix3D negativeZero;
    // Negative zero equals zero in a float comparison, yet the matrix must not count as identity,
    // so the test for identity has to be stricter than ==.
    negativeZero[0].Y = -0.0f;
    object.Set_Transform(negativeZero);
    EXPECT_FALSE(object.Is_Transform_Identity());
    object.Set_Transform(Matrix3D());
    // Set_Position returns whether the whole transform is now the identity. The rotation was reset
    // just above, so only the translation decides.
    EXPECT_FALSE(object.Set_Position(Vector3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(object.Set_Position(Vector3(0.0f, 0.0f, 0.0f)));
}

TEST(RenderObject, BoundsAreComputedOncePerTransformChange)
{
    TestObject object;
    object.Set_Object_Scale(2.0f);
    Matrix3D transform;
    transform.Rotate_Z(float(M_PI / 2.0));
    transform.Set_Translation(Vector3(10.0f, 0.0f, 0.0f));
    object.Set_Transform(transform);
    const AxisBoxClass& box = object.Get_Bounding_Box();
    const SphereClass& sphere = object.Get_Bounding_Sphere();
    // The box and the sphere are refreshed together: two queries, one request for the local box.
    EXPECT_EQ(object.localBoundsRequests, 1);
    // The quarter turn about Z swaps the local half-sizes 1 and 2, giving 2 along X and 1 along Y.
    EXPECT_NEAR(box.Extent.X, 2.0f, 1e-6f);
    EXPECT_NEAR(box.Extent.Y, 1.0f, 1e-6f);
    EXPECT_EQ(sphere.Center.X, 10.0f);
    // The base's local sphere has radius 1, doubled by the object scale set above.
    EXPECT_EQ(sphere.Radius, 2.0f);
    // Moving the object marks the bounds stale again, so the next query asks for the local box a
    // second time.
    object.Set_Position(Vector3(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(object.Get_Bounding_Box().Center.Y, 5.0f);
    EXPECT_EQ(object.localBoundsRequests, 2);
}

TEST(RenderObject, ValidateTransformRefreshesThroughTheOutermostContainer)
{
    TestObject outer("Outer");
    TestObject middle("Middle");
    TestObject* leaf = new TestObject("Leaf");
    outer.Add_Sub_Object_To_Bone(&middle, 0);
    middle.Add_Sub_Object_To_Bone(leaf, 0);

    // Only the outermost of two containers is dirty: nothing is refreshed.
    outer.Set_Sub_Object_Transforms_Dirty(true);
    // The result is dropped; the call is made for the validation it runs on the way.
    leaf->Get_Transform();
    EXPECT_EQ(outer.subObjectUpdates, 0);
    // The direct container is dirty: the outermost refreshes all its sub-objects.
    middle.Set_Sub_Object_Transforms_Dirty(true);
    leaf->Get_Position();
    EXPECT_EQ(outer.subObjectUpdates, 1);
    EXPECT_EQ(middle.subObjectUpdates, 0);
    // A direct container that is the outermost one is consulted itself.
    outer.Get_Transform();
    // outer has no container, so querying it refreshes nothing. middle hangs directly on outer,
    // which has been dirty since the first step, and this query brings the count to 2.
    middle.Get_Transform();
    EXPECT_EQ(outer.subObjectUpdates, 2);

    // The chain is undone from the inside out while all three objects still exist; afterwards each
    // is left with only its first reference.
    middle.Remove_All();
    outer.Remove_All();
    leaf->Release_Ref();
}

TEST(RenderObject, FindSubObjectMatchesWholeNamesFirstThenThePartAfterTheDot)
{
    TestObject tank("Tank");
    TestObject* hull = new TestObject("Tank.Hull");
    TestObject* turret = new TestObject("Tank.Turret");
    TestObject* plainTurret = new TestObject("turret");
    tank.Add_Sub_Object_To_Bone(hull, 0);
    tank.Add_Sub_Object_To_Bone(turret, 0);

    int32_t index = -1;
    // The search ignores case. No whole name is "turret" yet, so the second pass compares what
    // follows the dot and finds "Tank.Turret" at index 1.
    RenderObjClass* found = tank.Find_Sub_Object("TURRET", &index);
    EXPECT_EQ(found, turret);
    EXPECT_EQ(index, 1);
    found->Release_Ref();
    EXPECT_EQ(hull->Num_Refs(), 2); // looked at and released again
    EXPECT_EQ(tank.Find_Sub_Object("Barrel"), nullptr);

    // The new object comes last in the list, yet it wins over "Tank.Turret" because whole names
    // are tried on all sub-objects first.
    tank.Add_Sub_Object_To_Bone(plainTurret, 0);
    found = tank.Find_Sub_Object("Turret");
    EXPECT_EQ(found, plainTurret);
    found->Release_Ref();

    tank.Remove_All();
    // The casts give the braced list a single element type, without which the loop's range could
    // not be deduced.
    for (RenderObjClass* object : {static_cast<RenderObjClass*>(hull), static_cast<RenderObjClass*>(turret),
                                   static_cast<RenderObjClass*>(plainTurret)})
        object->Release_Ref();
}

TEST(RenderObject, BonesCompositeFlagsAndRemovalGoThroughTheContainer)
{
    TestObject tank("Tank");
    TestObject* barrel = new TestObject("Barrel");
    TestObject* flag = new TestObject("Flag");
    barrel->Set_Collision_Mask(0x4);
    flag->Set_Translucent(true);
    // The bone name goes through Get_Bone_Index, which maps "Barrel" to 4, the bone the flag is
    // put on directly below.
    EXPECT_EQ(tank.Attach_To_Bone_Named(barrel, "Barrel"), 1);
    tank.Add_Sub_Object_To_Bone(flag, 4);
    tank.Set_Alpha_Tested(true);
    tank.Compute_Sub_Object_Flags();
    // The mask is gathered from the parts: 0x4 from the barrel, and bit 0, which every mask
    // carries.
    EXPECT_EQ(tank.Get_Collision_Mask(), 0x5u);
    EXPECT_TRUE(tank.Is_Translucent());
    // The tank's own alpha-test flag is lost, because the composite flags are rebuilt from the
    // sub-objects and neither of them has it.
    EXPECT_FALSE(tank.Is_Alpha_Tested());

    // Removal from the scene goes to the container.
    flag->Remove_From_Scene();
    EXPECT_EQ(tank.Get_Num_Sub_Objects(), 1);
    tank.Add_Sub_Object_To_Bone(flag, 4);
    // Detaching by name clears the whole bone, not just the object of that name: barrel and flag
    // both sit on bone 4, hence 2.
    EXPECT_EQ(tank.Detach_From_Bone_Named("Barrel"), 2);
    EXPECT_EQ(tank.Get_Num_Sub_Objects(), 0);
    EXPECT_EQ(barrel->Num_Refs(), 1);
    barrel->Release_Ref();
    flag->Release_Ref();
}

TEST(RenderObject, DependencyListsNameTheObjectsFilesSubObjectsFirst)
{
    TestObject tank("Tank.Hull");
    tank.baseModel = "TankBase";
    TestObject* wheel = new TestObject("Wheel");
    tank.Add_Sub_Object_To_Bone(wheel, 0);
    DynamicVectorClass<StringClass> files;
    EXPECT_TRUE(tank.Build_Dependency_List(files, true));
    ASSERT_EQ(files.Count(), 3);
    EXPECT_STREQ(files[0], "Wheel.y3d");
    // The file name is the part of the object name before the dot, so "Tank.Hull" gives
    // "Tank.y3d". The base model follows its user.
    EXPECT_STREQ(files[1], "Tank.y3d");
    EXPECT_STREQ(files[2], "TankBase.y3d");
    DynamicVectorClass<StringClass> textures;
    EXPECT_FALSE(tank.Build_Texture_List(textures, true));
    tank.Remove_All();
    wheel->Release_Ref();
}

TEST(RenderObject, LevelOfDetailDefaultsNeverCostNothing)
{
    TestObject empty;
    TestObject mesh("Mesh", 120);
    // An object without polygons gets a tiny cost instead of 0, which keeps divisions by the cost
    // defined.
    EXPECT_EQ(empty.Get_LOD_Cost(), 0.000001f);
    EXPECT_EQ(mesh.Get_LOD_Cost(), 120.0f);
    // The total is shared by all render objects, so it is reset before the two additions of 120
    // are measured.
    RenderObjClass::Reset_LOD_Cost_Total();
    mesh.Accumulate_LOD_Cost();
    EXPECT_EQ(mesh.Accumulate_LOD_Cost(), 240.0f);
    CameraClass camera;
    // Values needs one entry more than costs: a single level fills one cost and one value, and -1
    // closes the value list.
    float values[2] = {};
    float costs[1] = {};
    EXPECT_EQ(mesh.Fill_LOD_Cost_Arrays(camera, values, costs), 0);
    EXPECT_EQ(values[0], 3.4028235e38f);
    EXPECT_EQ(values[1], -1.0f);
    EXPECT_EQ(costs[0], 120.0f);
    RenderObjClass* current = mesh.Get_Current_LOD();
    EXPECT_EQ(current, &mesh);
    // The object is its own current level and is returned with an added reference, which must be
    // released before it leaves the stack.
    EXPECT_EQ(mesh.Num_Refs(), 2);
    current->Release_Ref();
}

TEST(RenderObject, SphereTestsReportProjectionDiscriminantAndDistance)
{
    TestObject object; // local sphere: centre 0, radius 1
    object.Set_Position(Vector3(0.0f, 0.0f, -10.0f));
    Vector3 normal;
    RayIntersectionRequest request{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f), &normal, 5.0f};
    RayIntersectionResult result;
    // Behind the maximum distance: false, but the flag is set and the distance filled in.
    EXPECT_FALSE(object.Intersect_Sphere(request, result));
    EXPECT_TRUE(result.Intersects);
    // The centre projects to 10 along the ray and the discriminant is 1, so the near hit is at 10
    // - 1 = 9, beyond the limit of 5.
    EXPECT_EQ(result.Distance, 9.0f);
    request.MaxDistance = 20.0f;
    EXPECT_TRUE(object.Intersect_Sphere(request, result));
    EXPECT_EQ(result.Point.Z, -9.0f);
    // The normal points out of the sphere, back towards the start of the ray.
    EXPECT_EQ(normal.Z, 1.0f);
    EXPECT_EQ(result.CenterProjection, 10.0f);
    EXPECT_EQ(result.Discriminant, 1.0f);

    request.Start = Vector3(3.0f, 0.0f, 0.0f);
    EXPECT_FALSE(object.Intersect_Sphere_Quick(request, result));
    // The discriminant is the squared radius minus the squared distance from centre to ray: 1 - 9
    // = -8. A negative value means a miss.
    EXPECT_EQ(result.Discriminant, -8.0f);
    // The full test casts a ray only after the sphere test; the base's ray cast hits nothing.
    request.Start = Vector3(0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(object.Intersect(request, result));
    // The flag left by the sphere test is overwritten, so after a full test it reports the ray
    // cast.
    EXPECT_FALSE(result.Intersects);
}

TEST(RenderObject, CopiesAndAssignmentsTakeStateButNoLinks)
{
    TestObject source("Source");
    TestObject container("Box");
    source.Set_Hidden(true);
    source.Set_Forced_Shown(true);
    source.Set_Collision_Mask(0x10);
    source.Set_Scale(3.0f);
    source.Set_Object_Scale(4.0f);
    source.Set_House_Color(0xFF00FF);
    source.Set_User_Data(&container);
    source.Set_Container(&container);
    source.Set_Transform(Matrix3D());

    TestObject copy(source);
    EXPECT_TRUE(copy.Is_Hidden());
    EXPECT_TRUE(copy.Is_Transform_Identity());
    EXPECT_EQ(copy.Get_Scale(), 3.0f);
    // The ordinary scale is copied, but the object scale, house colour, user data and container
    // return to their defaults, and the copy starts its own reference count.
    EXPECT_EQ(copy.Get_Object_Scale(), 1.0f);
    EXPECT_EQ(copy.Get_House_Color(), 0u);
    EXPECT_EQ(copy.Get_User_Data(), nullptr);
    EXPECT_EQ(copy.Get_Container(), nullptr);
    EXPECT_EQ(copy.Num_Refs(), 1);

    TestObject assigned("Other");
    assigned.Set_Transform(Matrix3D());
    // The cast calls the base's assignment alone, leaving the members of TestObject, such as the
    // name, untouched.
    static_cast<RenderObjClass&>(assigned) = source;
    EXPECT_TRUE(assigned.Is_Hidden());
    EXPECT_TRUE(assigned.Is_Forced_Shown());
    // The assigned mask is the 0x10 set on the source together with the bit that is always on.
    EXPECT_EQ(assigned.Get_Collision_Mask(), 0x11u);
    EXPECT_EQ(assigned.Get_Scale(), 3.0f);
    // Assignment clears the identity flag even though both objects had an identity transform; the
    // copy constructor above keeps it.
    EXPECT_FALSE(assigned.Is_Transform_Identity());
    // container is declared after source and therefore destroyed first, so the link is cut while
    // it still points to a live object.
    source.Set_Container(nullptr);
}

TEST(RenderObject, TheAttachmentGoesWithTheObject)
{
    // Static because a local struct cannot use an automatic variable of the enclosing function.
    static int deleted = 0;
    struct Attachment : RenderObjAttachmentClass {
        ~Attachment() override { ++deleted; }
    };
    TestObject* object = new TestObject;
    object->Set_Attachment(new Attachment);
    // Setting a second attachment deletes the first, so the object owns whatever it was last
    // given.
    object->Set_Attachment(new Attachment);
    EXPECT_EQ(deleted, 1);
    object->Release_Ref();
    EXPECT_EQ(deleted, 2);
}

TEST(RenderObject, ScreenSizeIsTheViewportShareOfTheBoundingSphere)
{
    TestObject object;
    object.Set_Position(Vector3(0.0f, 0.0f, -10.0f));
    CameraClass camera;
    camera.Set_View_Plane(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f));
    // radius 1 at distance 10: pi * 0.01 * (1/2) * (1/2)
    EXPECT_NEAR(object.Get_Screen_Size(camera), 3.1415927f * 0.01f * 0.25f, 1e-7f);
    // With the camera at the sphere's centre the distance is 0; the size is defined as 0 there
    // instead of being divided by it.
    camera.Set_Position(Vector3(0.0f, 0.0f, -10.0f));
    EXPECT_EQ(object.Get_Screen_Size(camera), 0.0f);
}

} // namespace
