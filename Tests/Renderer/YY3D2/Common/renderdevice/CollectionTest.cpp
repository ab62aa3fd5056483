// Collections and distance LODs from model-writer chunks over parts made in the test, and the
// composite bounds they share.
#include <gtest/gtest.h>

#include <string>

#include "Renderer/YY3D2/Common/renderdevice/Collection.h"
#include "Renderer/YY3D2/Common/renderdevice/Composite.h"
#include "Renderer/YY3D2/Common/renderdevice/DistLOD.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/CompositeFixture.h"
#include "Tests/Support/EngineLogLines.h"

namespace {

// Builds collections, composite groups and distance LODs from definitions made in memory and
// checks their members, transforms and bounds. A test registers parts by name with Add_Parts,
// loads a chunk that refers to those names, and then asks the asset manager for the finished
// object. Names without a prototype give no member, which several tests count on. Objects that are
// made or fetched carry a reference, so they are put in Held, or released by hand where the test
// called new. GroupClass goes round the loader so that a test can feed chosen spheres straight
// into the composite bounds.
class CollectionTest : public CompositeFixture {
protected:
    // Loads the definition as a file of one chunk and makes the object of the same name. The
    // caller owns the returned reference, hence the Held around each call.
    CollectionClass* Collection_Of(const CollectionDef& definition)
    {
        Load(definition.Name + ".y3d", File_Of(Collection_Chunk(definition)));
        return Make<CollectionClass>(definition.Name.c_str());
    }
};

TEST_F(CollectionTest, AMovedCollectionDrawsItsMembersAtTheNewPlace)
{
    Add_Parts("A");
    Add_Parts("B");
    Held<CollectionClass> group(Collection_Of({"Group", {}, {"A", "B"}, {}, {}}));
    ASSERT_NE(group.get(), nullptr);
    EXPECT_EQ(group->Get_Class_Id(), RenderObjClass::CLASS_ID_COLLECTION);
    ASSERT_EQ(group->Get_Num_Sub_Objects(), 2);
    // The members were made before the move. A part records its own translation when drawn, so the
    // checks below pass only if the group hands its transform on to them.
    group->Set_Position(Vector3(3.0f, 4.0f, 5.0f));
    CameraClass camera;
    RenderInfoClass info(camera);
    group->Render(info);
    for (int32_t i = 0; i < 2; ++i) {
        Held<PartClass> member(group->Get_Sub_Object(i));
        ASSERT_EQ(member->drawnAt.size(), 1u);
        EXPECT_EQ(member->drawnAt[0].X, 3.0f);
        EXPECT_EQ(member->drawnAt[0].Z, 5.0f);
    }
    // An index one past the end gives null, so there is no reference to release.
    EXPECT_EQ(group->Get_Sub_Object(2), nullptr);
}

TEST_F(CollectionTest, ARemovedMemberKeepsTheCollectionsTransform)
{
    Add_Parts("A");
    // "Missing" has no prototype, so two names give one member.
    Held<CollectionClass> group(Collection_Of({"Group", {}, {"A", "Missing"}, {}, {}}));
    ASSERT_EQ(group->Get_Num_Sub_Objects(), 1);
    // This reference keeps the part alive after the group lets go of it, so that it can still be
    // inspected.
    Held<> member(group->Get_Sub_Object(0));
    group->Set_Position(Vector3(0.0f, 7.0f, 0.0f));
    // The result is 1 for a member taken out, and 0 for an object that is no longer a member or
    // for null.
    EXPECT_EQ(group->Remove_Sub_Object(member.get()), 1);
    EXPECT_EQ(member->Get_Container(), nullptr);
    // Removal clears the container but leaves the part where the group had put it.
    EXPECT_EQ(member->Get_Transform().Get_Translation().Y, 7.0f);
    EXPECT_EQ(group->Get_Num_Sub_Objects(), 0);
    EXPECT_EQ(group->Remove_Sub_Object(member.get()), 0);
    EXPECT_EQ(group->Remove_Sub_Object(nullptr), 0);
}

TEST_F(CollectionTest, ProxiesAndSnapPoints)
{
    Matrix3D door;
    door.Set_Translation(Vector3(1.0f, 2.0f, 3.0f));
    // An entry outside the translation makes the proxy comparison below cover more than the
    // position.
    door.Row[0].Y = 0.5f;
    ChunkNode chunk = Collection_Chunk({"Base", {}, {}, {{"Door", door, {}}, {"Window", door, 200u}}, {}});
    // A snap-point chunk of 30 bytes holds two whole points.
    std::string points(30, '\0');
    points[0] = 0;
    // A point is three floats, 12 bytes, so 30 bytes hold two points and 6 bytes that make no
    // third.
    chunk.Children.push_back({0x440, points, {}});
    ASSERT_TRUE(Load("Base.y3d", File_Of(chunk)));
    Held<CollectionClass> base(Make<CollectionClass>("Base"));
    ASSERT_NE(base.get(), nullptr);
    // The proxy whose name runs past its chunk is left out.
    ASSERT_EQ(base->Get_Proxy_Count(), 1);
    ProxyClass proxy;
    ASSERT_TRUE(base->Get_Proxy(0, proxy));
    EXPECT_TRUE(proxy == ProxyClass("Door", door));
    EXPECT_FALSE(base->Get_Proxy(-1, proxy));
    EXPECT_FALSE(base->Get_Proxy(1, proxy));
    EXPECT_EQ(base->Get_Snap_Point_Count(), 2);
    // This count stays 0 although the two points of the chunk are loaded and counted by
    // Get_Snap_Point_Count.
    EXPECT_EQ(base->Get_Num_Snap_Points(), 0);
    // Starts away from zero, so that the reset by an index out of range can be seen.
    Vector3 point(9.0f, 9.0f, 9.0f);
    base->Get_Snap_Point(2, &point);
    EXPECT_EQ(point.X, 0.0f);
}

TEST_F(CollectionTest, MembersWithoutExtentGiveAnEmptyBox)
{
    Held<CollectionClass> group(Collection_Of({"Flat", {}, {}, {}, {}}));
    AxisBoxClass box;
    group->Get_Local_Box(box);
    EXPECT_EQ(box.Extent.X, 0.0f);
    auto* a = new PartClass("A");
    a->box = AxisBoxClass(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    group->Add_Sub_Object(a);
    group->Get_Local_Box(box);
    // A member without extent adds nothing, and the box comes out inverted, unlike the zero box of
    // a group with no members at all.
    EXPECT_EQ(box.Extent.X, -3.4028235e38f);
    EXPECT_EQ(box.Extent.Z, -3.4028235e38f);
    auto* b = new PartClass("B");
    b->box = AxisBoxClass(Vector3(0.0f, 2.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
    group->Add_Sub_Object(b);
    group->Get_Local_Box(box);
    // Part A at y = 0 is still left out: with it the box would run from 0 to 3 and centre on 1.5,
    // not on B's 2.
    EXPECT_EQ(box.Center.Y, 2.0f);
    EXPECT_EQ(box.Extent.X, 1.0f);
    // Drops the references that came from new; the group has its own.
    a->Release_Ref();
    b->Release_Ref();
}

// A composite of parts the test adds.
class GroupClass : public CompositeRenderObjClass {
public:
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override {}
    int32_t Get_Num_Sub_Objects() const override { return int32_t(parts.size()); }
    // Adds a reference for the caller, who must release it; an index out of range gives null.
    RenderObjClass* Get_Sub_Object(int32_t index) const override
    {
        if (index < 0 || index >= int32_t(parts.size()))
            return nullptr;
        parts[size_t(index)]->Add_Ref();
        return parts[size_t(index)];
    }
    // Holds one reference of each part, taken over from new and dropped in the destructor.
    std::vector<PartClass*> parts;

protected:
    ~GroupClass() override
    {
        for (PartClass* part : parts)
            part->Release_Ref();
    }
};

TEST_F(CollectionTest, CompositeBoundsMergeSpheresAndKeepTheFirstWhenOthersHaveNoRadius)
{
    Held<GroupClass> group(new GroupClass);
    for (float x : {0.0f, 5.0f, -5.0f}) {
        auto* part = new PartClass("P");
        part->sphere = SphereClass(Vector3(x, 0.0f, 0.0f), 0.0f);
        part->box = AxisBoxClass(Vector3(x, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
        group->parts.push_back(part);
    }
    group->Update_Local_Bounds();
    SphereClass sphere;
    group->Get_Local_Sphere(sphere);
    // Merging all three points would also centre on 0, but with radius 5, so it is the radius that
    // shows the others were left out.
    EXPECT_EQ(sphere.Center.X, 0.0f);
    EXPECT_EQ(sphere.Radius, 0.0f);
    // Two unit spheres 4 apart: one of radius 3 half way.
    group->parts[0]->sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    group->parts[1]->sphere = SphereClass(Vector3(4.0f, 0.0f, 0.0f), 1.0f);
    // Reaches from 1.5 to 2.5, inside the -1 to 5 of the other two, so it must not change the
    // result.
    group->parts[2]->sphere = SphereClass(Vector3(2.0f, 0.0f, 0.0f), 0.5f);
    group->Update_Local_Bounds();
    group->Get_Local_Sphere(sphere);
    EXPECT_EQ(sphere.Center.X, 2.0f);
    EXPECT_EQ(sphere.Radius, 3.0f);
}

// ---- distance LOD ----

class DistLodTest : public CompositeFixture {};

TEST_F(DistLodTest, LevelsComeOutLeastDetailedFirst)
{
    // The definition uses all 32 letters but the part is registered under the first 31, so the
    // level is found only because names are cut to 31.
    const std::string longName(32, 'L');
    Add_Parts("Fine", 300);
    Add_Parts("Medium", 100);
    Add_Parts(longName.substr(0, 31), 10);
    Load("Rock.y3d", File_Of(DistLOD_Chunk(
                         {"Rock", {}, {{"Fine", 0.0f, 50.0f}, {"Medium", 50.0f, 100.0f}, {longName, 100.0f, 1e6f}}})));
    PrototypeClass* prototype = manager.Find_Prototype("Rock");
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->Get_Class_Id(), 2);
    Held<HLodClass> rock(Make("Rock"));
    ASSERT_NE(rock.get(), nullptr);
    EXPECT_EQ(rock->Get_Class_Id(), 25);
    EXPECT_STREQ(rock->Get_Name(), "Rock");
    ASSERT_EQ(rock->Get_LOD_Count(), 3);
    // Level 0 is the last one listed, for the farthest range, and Fine, listed first, becomes
    // level 2.
    EXPECT_EQ(std::string(rock->Peek_Lod_Model(0, 0)->Get_Name()), longName.substr(0, 31));
    EXPECT_STREQ(rock->Peek_Lod_Model(2, 0)->Get_Name(), "Fine");
    EXPECT_EQ(rock->Peek_Lod_Model(2, 0)->Get_Container(), rock.get());
}

TEST_F(DistLodTest, DamagedOrEmptyDefinitions)
{
    Add_Parts("Fine");
    // Two levels announced, one given: no prototype.
    Load("Short.y3d", File_Of(DistLOD_Chunk({"Short", 2u, {{"Fine", 0.0f, 1.0f}}})));
    EXPECT_FALSE(manager.Render_Obj_Exists("Short"));
    // No level: refused with its reason, no prototype that could never make an object.
    const size_t before = Log_Lines_Containing("None.y3d");
    Load("None.y3d", File_Of(DistLOD_Chunk({"None", {}, {}})));
    EXPECT_FALSE(manager.Render_Obj_Exists("None"));
    EXPECT_EQ(Log_Lines_Containing("no levels"), 1u);
    // Counted as a difference, since earlier lines may already name the file.
    EXPECT_EQ(Log_Lines_Containing("None.y3d"), before + 1);
    // No level that can be made: nothing is created.
    Load("Lost.y3d", File_Of(DistLOD_Chunk({"Lost", {}, {{"Missing", 0.0f, 1.0f}, {"Fine", 1.0f, 2.0f}}})));
    Held<HLodClass> lost(Make("Lost"));
    ASSERT_NE(lost.get(), nullptr);
    // Missing is dropped and Fine remains, so the object exists with one level.
    EXPECT_EQ(lost->Get_LOD_Count(), 1);
}

} // namespace
