#include "BaseLib/Cullable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records the hook calls as "+name", "-name", "~name" (re-filed).
class RecordingSystem : public CullSystemClass {
public:
    std::vector<std::string> Calls;

protected:
    void On_Object_Added(CullableClass& object) override { Calls.push_back("+" + nameOf(object)); }
    void On_Object_Removed(CullableClass& object) override { Calls.push_back("-" + nameOf(object)); }
    void On_Object_Moved(CullableClass& object) override { Calls.push_back("~" + nameOf(object)); }

private:
    static std::string nameOf(const CullableClass& object)
    {
        return std::to_string(static_cast<int>(object.Get_Cull_Box().Center.X));
    }
};

// A cullable named by the x of its box centre.
std::unique_ptr<CullableClass> makeObject(int name)
{
    auto object = std::make_unique<CullableClass>();
    object->Set_Cull_Box(AxisBoxClass({static_cast<float>(name), 0, 0}, {1, 1, 1}));
    return object;
}

using Calls = std::vector<std::string>;

} // namespace

TEST(CullableTest, StartsEmptyAndStoresItsBoxWithoutASystem)
{
    CullableClass object;
    EXPECT_EQ(object.Get_Cull_Box().Center, Vector3());
    EXPECT_EQ(object.Get_Cull_Box().Extent, Vector3());
    EXPECT_EQ(object.Get_Culling_System(), nullptr);
    object.Set_Cull_Box(AxisBoxClass({1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(object.Get_Cull_Box().Extent, Vector3(4, 5, 6));
}

TEST(CullableTest, MembershipAndRefiling)
{
    RecordingSystem first;
    RecordingSystem second;
    auto a = makeObject(1);
    auto b = makeObject(2);
    auto c = makeObject(3);

    first.Add_Object(*a);
    first.Add_Object(*b);
    first.Add_Object(*c);
    first.Add_Object(*b); // already a member: nothing
    EXPECT_EQ(first.Get_Object_Count(), 3);
    EXPECT_TRUE(first.Contains(*b));
    EXPECT_EQ(b->Get_Culling_System(), &first);

    // A new box re-files the object in its system, unless it is only stored.
    b->Set_Cull_Box(AxisBoxClass({2, 5, 0}, {1, 1, 1}));
    b->Set_Cull_Box(AxisBoxClass({2, 6, 0}, {1, 1, 1}), true);
    EXPECT_EQ(b->Get_Cull_Box().Center.Y, 6.0f);
    EXPECT_EQ(first.Calls, (Calls{"+1", "+2", "+3", "~2"}));

    // Moving to another system leaves the first; the other system ignores strangers.
    second.Add_Object(*b);
    EXPECT_FALSE(first.Contains(*b));
    EXPECT_TRUE(second.Contains(*b));
    EXPECT_EQ(first.Get_Object_Count(), 2);
    EXPECT_FALSE(second.Remove_Object(*a));
    second.Update_Culling(*a);
    EXPECT_EQ(second.Calls, (Calls{"+2"}));
    EXPECT_EQ(first.Calls, (Calls{"+1", "+2", "+3", "~2", "-2"}));

    // Removing and destroying members keep the remaining list intact.
    EXPECT_TRUE(first.Remove_Object(*a));
    EXPECT_EQ(a->Get_Culling_System(), nullptr);
    c.reset();
    EXPECT_EQ(first.Get_Object_Count(), 0);
    EXPECT_EQ(first.Calls.back(), "-3");
    first.Add_Object(*a);
    EXPECT_EQ(first.Get_Object_Count(), 1);
}

TEST(CullableTest, DestroyedSystemReleasesItsMembers)
{
    auto a = makeObject(1);
    auto b = makeObject(2);
    {
        RecordingSystem system;
        system.Add_Object(*a);
        system.Add_Object(*b);
    }
    EXPECT_EQ(a->Get_Culling_System(), nullptr);
    EXPECT_EQ(b->Get_Culling_System(), nullptr);
    a->Set_Cull_Box(AxisBoxClass({1, 1, 1}, {1, 1, 1})); // no system left to ask
    RecordingSystem other;
    other.Add_Object(*a);
    EXPECT_EQ(other.Calls, (Calls{"+1"}));
}
