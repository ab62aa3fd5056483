// Hierarchical LOD models from model-writer chunks and from parts made in the test: the HLod chunk's
// checks, levels, costs and values, the bounding-box rule, the null level, sub-objects on bones and
// the creation guards; hierarchical models (chunk 0x300).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "Renderer/YY3D2/Common/renderdevice/HLodDef.h"
#include "Renderer/YY3D2/Common/renderdevice/HModel.h"
#include "Renderer/YY3D2/Common/renderdevice/HTree.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderAssetHelpers.h"
#include "Renderer/YY3D2/Common/renderdevice/SnapPoints.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/CompositeFixture.h"

namespace {

// The largest finite float, used as the screen size limit of a level that has no limit.
constexpr float LARGEST = 3.4028235e38f;

// Builds HLods straight from parts, for tests that need no file; the list gives level 0 first, and
// the tests list the coarsest part there.
class HLodTest : public CompositeFixture {
protected:
    // An HLod of one part per level, the parts' polygon counts as given.
    HLodClass* Of_Parts(std::initializer_list<int32_t> polygons)
    {
        // The names count up from Part0, as the size is read before the new part is added.
        std::vector<RenderObjClass*> parts;
        for (int32_t count : polygons)
            parts.push_back(new PartClass("Part" + std::to_string(parts.size()), 0, count));
        auto* made = new HLodClass("Parts", parts.data(), int32_t(parts.size()));
        // The HLod holds its own references, so those from new are given back here; without this
        // the parts would outlive the model.
        for (RenderObjClass* part : parts)
            part->Release_Ref();
        return made;
    }
    static HLodArrayDef Level(std::initializer_list<HLodSubObjectDef> models, float maxScreenSize = LARGEST)
    {
        // The count is left unset, so the writer is not told to claim a number other than that of
        // the models listed.
        return HLodArrayDef{maxScreenSize, models, {}};
    }
};

TEST_F(HLodTest, HeaderLevelCountMustBeOneToSixtyFour)
{
    const struct {
        uint32_t count;
        bool loads;
    } cases[] = {{0, false}, {1, true}, {64, true}, {65, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string name = "Levels" + std::to_string(c.count);
        // The levels are empty: the header's count alone decides here, and a level without models
        // is still accepted.
        HLodDef hlod{0x10000, name, "", {}, std::vector<HLodArrayDef>(c.count), {}, {}};
        Load(name + ".y3d", File_Of(HLod_Chunk(hlod)));
        EXPECT_EQ(manager.Render_Obj_Exists(name.c_str()), c.loads);
    }
    // Being listed by the manager is not enough: the largest accepted count must also give a model
    // with all 64 levels.
    Held<HLodClass> wide(Make("Levels64"));
    EXPECT_EQ(wide->Get_LOD_Count(), 64);
}

TEST_F(HLodTest, AnArrayCountBeyondItsChunkFailsTheLevel)
{
    Add_Parts("Box");
    // One 44-byte record in the level: a count of 1 fits; 2, or a count no memory could hold, claims
    // more than the chunk holds and is refused before anything is made room for.
    for (uint32_t count : {1u, 2u, 0x40000000u}) {
        const std::string name = "Claim" + std::to_string(count);
        HLodArrayDef level = Level({{0, "Box"}});
        // Overrides the count in the level's header while the level still holds one record.
        level.Count = count;
        Load(name + ".y3d", File_Of(HLod_Chunk({0x10000, name, "", {}, {level}, {}, {}})));
        // The largest claim also tests the arithmetic: 0x40000000 × 44 is a multiple of 2^32, so a
        // size worked out in 32 bits would come to 0 and seem to fit.
        EXPECT_EQ(manager.Render_Obj_Exists(name.c_str()), count == 1) << count;
    }
}

TEST_F(HLodTest, ADamagedProxyListKeepsTheProxiesReadBeforeIt)
{
    ASSERT_TRUE(Load_Arm());
    ChunkNode chunk =
        HLod_Chunk({0x10000, "Proxied", "Arm", {}, {Level({})}, {}, HLodArrayDef{0.0f, {{2, "Door"}}, 2u}});
    // The second record is cut short; a filler keeps the count within the list's size.
    ChunkNode& proxies = chunk.Children.back();
    proxies.Children.push_back({0x704, std::string(10, '\0'), {}});
    proxies.Children.push_back({0x7FF, std::string(30, '\0'), {}});
    ASSERT_TRUE(Load("Proxied.y3d", File_Of(chunk)));
    Held<HLodClass> hlod(Make("Proxied"));
    ASSERT_NE(hlod.get(), nullptr);
    // The header claims two, but the count is that of the records read whole. The damage costs the
    // second proxy, not the model.
    ASSERT_EQ(hlod->Get_Proxy_Count(), 1);
    ProxyClass proxy;
    // Moved after loading to show that a proxy's place is worked out from the object's current
    // position: Y comes out as 5 below.
    hlod->Set_Position(Vector3(0.0f, 5.0f, 0.0f));
    ASSERT_TRUE(hlod->Get_Proxy(0, proxy));
    EXPECT_STREQ(proxy.Get_Name(), "Door");
    // Bone 2 of the arm's rest pose: (2, 0, 1) from the object.
    EXPECT_EQ(proxy.Get_Transform().Get_Translation().X, 2.0f);
    EXPECT_EQ(proxy.Get_Transform().Get_Translation().Y, 5.0f);
    // An index past the end answers false and also clears the proxy, so the name from the earlier
    // call doesn't linger.
    EXPECT_FALSE(hlod->Get_Proxy(1, proxy));
    EXPECT_STREQ(proxy.Get_Name(), "");
}

TEST_F(HLodTest, CostsAndValuesOfThreeLevels)
{
    Held<HLodClass> hlod(Of_Parts({10, 20, 40}));
    hlod->Set_Max_Screen_Size(0, 0.01f);
    hlod->Set_Max_Screen_Size(1, 0.1f);
    // Values need one entry more than there are levels, for the -1 that closes the list; costs
    // need one for each level.
    float values[4] = {};
    float costs[3] = {};
    // Answers the lowest level allowed at this screen size: level 0 stops at 0.01, below 0.05,
    // while level 1 reaches to 0.1.
    EXPECT_EQ(hlod->Fill_LOD_Cost_Arrays(0.05f, values, costs), 1);
    EXPECT_EQ(costs[0], 10.0f);
    EXPECT_EQ(costs[2], 40.0f);
    // Levels up to the lowest allowed one get the largest value, so that choosing by value can't
    // stop short of it.
    EXPECT_EQ(values[0], LARGEST);
    EXPECT_EQ(values[1], LARGEST);
    // Screen size × (1 - 0.5 / polygons²) × bias / cost, with 40 polygons: 0.05 × 0.9996875 / 40,
    // about 0.00125. The bias of 2 below doubles it.
    EXPECT_FLOAT_EQ(values[2], 0.05f * (1.0f - 0.5f / 1600.0f) * 1.0f / 40.0f);
    EXPECT_EQ(values[3], -1.0f);
    hlod->Set_LOD_Bias(2.0f);
    hlod->Fill_LOD_Cost_Arrays(0.05f, values, costs);
    EXPECT_FLOAT_EQ(values[2], 0.05f * (1.0f - 0.5f / 1600.0f) * 2.0f / 40.0f);
}

TEST_F(HLodTest, LevelCostAndBenefitComeFromShownPolygons)
{
    Held<HLodClass> hlod(Of_Parts({10, 0}));
    EXPECT_EQ(hlod->Get_Level_Cost(0), 10.0f);
    // 1 - 0.5 / polygons² for 10 polygons: 1 - 0.005 = 0.995.
    EXPECT_FLOAT_EQ(hlod->Get_Level_Benefit(0), 0.995f);
    // An empty level costs a tiny amount instead of 0, because the value is divided by the cost.
    EXPECT_EQ(hlod->Get_Level_Cost(1), 0.000001f);
    EXPECT_EQ(hlod->Get_Level_Benefit(1), 0.0f);
    hlod->Peek_Lod_Model(0, 0)->Set_Hidden(true);
    // The costs are brought up to date by this call after a part is hidden; the hidden part then
    // counts as no polygons.
    hlod->Update_Level_Costs();
    EXPECT_EQ(hlod->Get_Level_Cost(0), 0.000001f);
}

TEST_F(HLodTest, ConstructionRaisesToTheLevelAllowedAtScreenSizeOne)
{
    Add_Parts("Box", 12);
    const struct {
        // The expected level is the first whose limit reaches 1. In the last case the limit is
        // exactly 1.0, which still counts, so level 0 stays.
        float sizes[3];
        int32_t level;
    } cases[] = {{{0.01f, 0.1f, LARGEST}, 2}, {{0.5f, 2.0f, LARGEST}, 1}, {{1.0f, 2.0f, LARGEST}, 0}};
    int index = 0;
    for (const auto& c : cases) {
        // A name of its own for each case, so that Make can't find the model of an earlier one.
        const std::string name = "Raised" + std::to_string(index++);
        HLodDef hlod{0x10000, name, "", {}, {}, {}, {}};
        for (float size : c.sizes)
            hlod.Levels.push_back(Level({{0, "Box"}}, size));
        Load(name + ".y3d", File_Of(HLod_Chunk(hlod)));
        Held<HLodClass> made(Make(name.c_str()));
        ASSERT_NE(made.get(), nullptr);
        EXPECT_EQ(made->Get_LOD_Level(), c.level) << name;
    }
}

TEST_F(HLodTest, LevelsAreClamped)
{
    Held<HLodClass> hlod(Of_Parts({1, 2, 3}));
    // Set_LOD_Level brings a number outside the range to the nearest end: 99 becomes 2 and -1
    // becomes 0.
    hlod->Set_LOD_Level(99);
    EXPECT_EQ(hlod->Get_LOD_Level(), 2);
    hlod->Set_LOD_Level(-1);
    EXPECT_EQ(hlod->Get_LOD_Level(), 0);
    // Questions about levels or models that don't exist get a harmless answer: no model, a count
    // of 0, bone 0, or the unlimited screen size.
    EXPECT_EQ(hlod->Peek_Lod_Model(3, 0), nullptr);
    EXPECT_EQ(hlod->Peek_Lod_Model(0, 1), nullptr);
    EXPECT_EQ(hlod->Get_Lod_Model_Count(-1), 0);
    EXPECT_EQ(hlod->Get_LOD_Sub_Object_Bone_Index(7, 7), 0);
    EXPECT_EQ(hlod->Get_Max_Screen_Size(3), LARGEST);
}

TEST_F(HLodTest, AnOrientedBoxNamedBoundingBoxBoundsAndIsNeverDrawn)
{
    Held<HLodClass> hlod(Of_Parts({12}));
    auto* box = new PartClass("Tank.BoundingBox", RenderObjClass::CLASS_ID_ORIENTED_BOX);
    // Placed off centre with three different half-sizes, so bounds taken from another part, or
    // with axes mixed up, would not match.
    box->box = AxisBoxClass(Vector3(0.0f, 0.0f, 3.0f), Vector3(4.0f, 5.0f, 6.0f));
    // Carries the name but is a mesh, and so must be passed over as bounds and drawn as usual.
    auto* mesh = new PartClass("Tank.BOUNDINGBOX", RenderObjClass::CLASS_ID_MESH);
    hlod->Add_Lod_Model(0, mesh, 0);
    hlod->Add_Lod_Model(0, box, 0);
    hlod->Update_Local_Bounds();
    // Model 0 is the part from Of_Parts, 1 the mesh, 2 the box. The mesh is added first, so a
    // search by name alone, whatever the case, would stop at 1.
    EXPECT_EQ(hlod->Get_Bounding_Box_Index(), 2);
    AxisBoxClass local;
    hlod->Get_Local_Box(local);
    EXPECT_EQ(local.Center.Z, 3.0f);
    EXPECT_EQ(local.Extent.Y, 5.0f);
    hlod->Set_Position(Vector3(10.0f, 0.0f, 0.0f));
    // The local box is centred at x = 0, so the object's position alone gives the 10.
    EXPECT_EQ(hlod->Get_Bounding_Box().Center.X, 10.0f);
    CameraClass camera;
    RenderInfoClass info(camera);
    hlod->Render(info);
    EXPECT_TRUE(box->drawnAt.empty());
    EXPECT_EQ(mesh->drawnAt.size(), 1u);
    // These are the test's own references; the HLod keeps the parts until it is released itself.
    box->Release_Ref();
    mesh->Release_Ref();
}

TEST_F(HLodTest, IncludingTheNullLevelTwiceAddsOneLevel)
{
    Held<HLodClass> hlod(Of_Parts({5, 9}));
    hlod->Include_NULL_Lod(true);
    hlod->Include_NULL_Lod(true);
    EXPECT_EQ(hlod->Get_LOD_Count(), 3);
    EXPECT_TRUE(hlod->Is_NULL_Lod_Included());
    // The null level goes in at the front, so the part with 5 polygons moves from level 0 to level
    // 1.
    EXPECT_EQ(hlod->Peek_Lod_Model(1, 0)->Get_Polygon_Count(), 5);
    hlod->Set_LOD_Level(2);
    hlod->Include_NULL_Lod(false);
    EXPECT_EQ(hlod->Get_LOD_Count(), 2);
    EXPECT_FALSE(hlod->Is_NULL_Lod_Included());
    // Level 2 is gone with the null level taken out, and the number drops to the new last one, 1.
    EXPECT_EQ(hlod->Get_LOD_Level(), 1);
}

// A scene that only keeps what its objects are told.
class BareScene : public SceneClass {
public:
    // Keeps no list and takes no reference; passing the news on is enough for the object's
    // Peek_Scene to answer this scene.
    void Add_Render_Object(RenderObjClass* object) override { object->On_Added_To_Scene(this); }
    void Remove_Render_Object(RenderObjClass* object) override { object->On_Removed_From_Scene(this); }
    void Render(RenderInfoClass&) override {}
};

TEST_F(HLodTest, OnlyTheCurrentLevelAndTheAdditionalModelsAreInTheScene)
{
    Held<HLodClass> hlod(Of_Parts({1, 2, 3}));
    auto* flag = new PartClass("Flag");
    hlod->Add_Sub_Object(flag);
    BareScene scene;
    // Chosen before the model enters the scene, so that entering has to pick the right level by
    // itself.
    hlod->Set_LOD_Level(1);
    hlod->Add_To_Scene(&scene);
    // Looks at the first model of a level. The null level holds one as well, so this also works on
    // level 0 after it is added.
    const auto inScene = [&](int32_t level) { return hlod->Peek_Lod_Model(level, 0)->Peek_Scene() == &scene; };
    EXPECT_TRUE(!inScene(0) && inScene(1) && !inScene(2));
    EXPECT_EQ(flag->Peek_Scene(), &scene);
    hlod->Increment_LOD();
    // Changing level inside a scene has to swap the models: the old level's leave and the new
    // one's enter, or both would be drawn.
    EXPECT_TRUE(!inScene(0) && !inScene(1) && inScene(2));
    // The null level moves the others up; the current number stays, and so does the scene's level.
    hlod->Include_NULL_Lod(true);
    EXPECT_EQ(hlod->Get_LOD_Level(), 2);
    // Level 2 is now the part that was level 1 before, so the scene must have exchanged the parts
    // although the level number is the same.
    EXPECT_TRUE(!inScene(0) && !inScene(1) && inScene(2) && !inScene(3));
    hlod->Include_NULL_Lod(false);
    EXPECT_TRUE(!inScene(0) && !inScene(1) && inScene(2));
    // Needed before the end of the test: the scene is declared after the model and is destroyed
    // first, so the model would keep a pointer to it.
    hlod->Remove_From_Scene();
    EXPECT_TRUE(!inScene(2));
    EXPECT_EQ(flag->Peek_Scene(), nullptr);
    flag->Release_Ref();
}

TEST_F(HLodTest, SubObjectsOnBones)
{
    ASSERT_TRUE(Load_Arm());
    Held<HLodClass> arm(Make("Arm"));
    auto* part = new PartClass("Flag");
    const int32_t refs = part->Num_Refs();
    // The arm has bones 0 to 2, so -1 and 3 lie just outside. A refusal must leave the part as it
    // was, with no reference taken and no container set.
    EXPECT_EQ(arm->Add_Sub_Object_To_Bone(part, -1), 0);
    EXPECT_EQ(arm->Add_Sub_Object_To_Bone(part, 3), 0);
    EXPECT_EQ(part->Num_Refs(), refs);
    EXPECT_EQ(part->Get_Container(), nullptr);
    // The part held twice: in the level on bone 1, then as an additional model on bone 2.
    arm->Add_Lod_Model(0, part, 1);
    EXPECT_EQ(arm->Add_Sub_Object_To_Bone(part, 2), 1);
    // The arm's own two models, and the part counted once for each of its two places.
    EXPECT_EQ(arm->Get_Num_Sub_Objects(), 4);
    EXPECT_EQ(arm->Get_Num_Sub_Objects_On_Bone(2), 2);
    // One call ends one holding, and the level is searched before the additional models: the level
    // goes back to two models while the part stays on bone 2.
    EXPECT_EQ(arm->Remove_Sub_Object(part), 1);
    EXPECT_EQ(arm->Get_Lod_Model_Count(0), 2);
    EXPECT_EQ(arm->Get_Additional_Model_Count(), 1);
    EXPECT_EQ(arm->Get_Sub_Object_Bone_Index(part), 2);
    arm->Update_Sub_Object_Transforms();
    EXPECT_EQ(part->Get_Transform().Get_Translation().X, 2.0f);
    EXPECT_EQ(arm->Remove_Sub_Object(part), 1);
    EXPECT_EQ(part->Get_Container(), nullptr);
    // Both holdings took a reference and both have given it back; a difference here would mean a
    // leak or a release too many.
    EXPECT_EQ(part->Num_Refs(), refs);
    EXPECT_EQ(arm->Remove_Sub_Object(part), 0);
    part->Release_Ref();
}

TEST_F(HLodTest, ACloneHoldsCopiesOfEveryModel)
{
    ASSERT_TRUE(Load_Arm());
    Held<HLodClass> arm(Make("Arm"));
    Held<HLodClass> copy(arm->Clone());
    ASSERT_EQ(copy->Get_Lod_Model_Count(0), 2);
    EXPECT_NE(copy->Peek_Lod_Model(0, 0), arm->Peek_Lod_Model(0, 0));
    // The copied models must name the copy as their container, not the arm they were cloned from.
    EXPECT_EQ(copy->Peek_Lod_Model(0, 0)->Get_Container(), copy.get());
    EXPECT_EQ(copy->Get_Lod_Model_Bone(0, 1), 2);
    EXPECT_STREQ(copy->Get_Name(), "Arm");
}

TEST_F(HLodTest, ModelsThatCannotBeMadeAreLeftOut)
{
    Add_Parts("Box");
    Load("Gaps.y3d", File_Of(HLod_Chunk({0x10000,
                                         "Gaps",
                                         "",
                                         {},
                                         {Level({{0, "Missing"}, {0, "Box"}})},
                                         HLodArrayDef{0.0f, {{0, "AlsoMissing"}}, {}},
                                         {}})));
    Held<HLodClass> hlod(Make("Gaps"));
    ASSERT_NE(hlod.get(), nullptr);
    // A name without a prototype is skipped, and the models after it are still added; the gap
    // neither fails the HLod nor leaves an empty place in the level.
    EXPECT_EQ(hlod->Get_Lod_Model_Count(0), 1);
    EXPECT_EQ(hlod->Get_Additional_Model_Count(), 0);
}

TEST_F(HLodTest, AnHLodNamingItselfEndsInBoundedTime)
{
    // The model names itself twice, so without a guard the number of models to make would double
    // at each depth.
    Load("Loop.y3d", File_Of(HLod_Chunk({0x10000, "Loop", "", {}, {Level({{0, "Loop"}, {0, "Loop"}})}, {}, {}})));
    ModelFileBuilder pair;
    // The loop can also run through a second model: Ping asks for Pong, which asks for Ping twice.
    pair.HLod({0x10000, "Ping", "", {}, {Level({{0, "Pong"}})}, {}, {}})
        .HLod({0x10000, "Pong", "", {}, {Level({{0, "Ping"}, {0, "Ping"}})}, {}, {}});
    Load("Ping.y3d", pair.Bytes());
    const auto start = std::chrono::steady_clock::now();
    Held<HLodClass> loop(Make("Loop"));
    Held<HLodClass> ping(Make("Ping"));
    ASSERT_NE(loop.get(), nullptr);
    // The model itself is made; the request for it while it is still being made is refused, so
    // both places are left out.
    EXPECT_EQ(loop->Get_Lod_Model_Count(0), 0);
    ASSERT_EQ(ping->Get_Lod_Model_Count(0), 1);
    // The Pong inside Ping is made, and the loop is cut where Pong asks for Ping again. The cast
    // holds because Pong is an HLod.
    EXPECT_EQ(static_cast<HLodClass*>(ping->Peek_Lod_Model(0, 0))->Get_Lod_Model_Count(0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// ---- hierarchical models ----

class HModelLoaderTest : public CompositeFixture {
protected:
    const HModelDescClass* Definition(const char* name)
    {
        // An unknown name and a prototype of another kind both end as nullptr, as the cast passes
        // null through. The definition belongs to the prototype, so the pointer is good as long as
        // the manager keeps that.
        auto* prototype = dynamic_cast<HModelPrototypeClass*>(manager.Find_Prototype(name));
        return prototype != nullptr ? &prototype->Peek_Definition() : nullptr;
    }
};

TEST_F(HModelLoaderTest, NodesOfEveryVersion)
{
    // Both old-version results fit adding 1 to the pivot in 16 bits: 4 becomes 5, and 0xFFFF wraps
    // to 0, the root. From 0x30000 on, the number is taken as written.
    const struct {
        const char* what;
        HModelDef model;
        const char* entry;
        int32_t bone;
        int32_t count;
    } cases[] = {
        {"old version, no pivot", {0x20000, "Old", "Tree", {}, {{0x302, "Gun", 0xFFFF}}, {}}, "Old.Gun", 0, 1},
        {"old version counts the root", {0x20000, "Older", "Tree", {}, {{0x303, "Gun", 4}}, {}}, "Older.Gun", 5, 1},
        {"new version keeps the pivot",
         {0x30000, "New", "Tree", {}, {{0x304, "Gun", 0xFFFF}}, {}},
         "New.Gun",
         0xFFFF,
         1},
        {"names join with a dot", {0x30000, "Tank", "Tree", {}, {{0x302, "Turret", 1}}, {}}, "Tank.Turret", 1, 1},
        {"a 16-character model name keeps 15",
         {0x30000, "ABCDEFGHIJKLMNOP", "Tree", {}, {{0x302, "Barrel", 1}}, {}},
         "ABCDEFGHIJKLMNO.Barrel",
         1,
         1},
        {"nodes beyond the count are ignored",
         {0x30000, "Extra", "Tree", uint16_t(1), {{0x302, "A", 1}, {0x302, "B", 2}, {0x302, "C", 3}}, {}},
         "Extra.A",
         1,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(std::string(c.model.Name) + ".y3d", File_Of(HModel_Chunk(c.model)));
        // The prototype is listed under the shortened name, so the search must cut it the same
        // way; names of 15 characters or fewer are unchanged.
        const std::string name = c.model.Name.substr(0, 15);
        const HModelDescClass* definition = Definition(name.c_str());
        ASSERT_NE(definition, nullptr);
        // Stops before SubObjects[0] is read from a definition without entries.
        ASSERT_EQ(definition->SubObjectCount, c.count);
        EXPECT_STREQ(definition->SubObjects[0].Name, c.entry);
        EXPECT_EQ(definition->SubObjects[0].BoneIndex, c.bone);
        EXPECT_STREQ(definition->HierarchyName, "Tree");
    }
}

TEST_F(HModelLoaderTest, DamagedModelsLeaveNoPrototype)
{
    // The first node is whole and the second is cut to 17 bytes. Unlike a damaged proxy list, this
    // refuses the whole model, including the node already read.
    HModelDef shortNode{0x30000, "Short", "Tree", {}, {{0x302, "Gun", 1}, {0x302, "Cut", 2, 17}}, {}};
    Load("Short.y3d", File_Of(HModel_Chunk(shortNode)));
    EXPECT_FALSE(manager.Render_Obj_Exists("Short"));
    ChunkNode headerSecond = HModel_Chunk({0x30000, "Late", "Tree", {}, {{0x302, "Gun", 1}}, {}});
    // The header must come first; here it follows the chunk that should come after it.
    std::swap(headerSecond.Children[0], headerSecond.Children[1]);
    Load("Late.y3d", File_Of(headerSecond));
    EXPECT_FALSE(manager.Render_Obj_Exists("Late"));
    // Without any sub-chunk the definition has no name, and the manager drops it.
    Load("Empty.y3d", File_Of(ChunkNode{0x300, {}, {}}));
    // A total of 0 also covers the two loads before, so no half-read model is left under some
    // other name.
    EXPECT_EQ(manager.Get_Prototype_Count(), 0);
}

TEST_F(HModelLoaderTest, AHierarchicalModelMakesAOneLevelHLodOnItsBones)
{
    ASSERT_TRUE(Load_Arm());
    // The node is called Hand, but its model is looked up under the joined name Claw.Hand. Nothing
    // is added for Claw.Lost, so that node is left out of the level.
    Add_Parts("Claw.Hand", 7);
    Load("Claw.y3d",
         File_Of(HModel_Chunk({0x30000, "Claw", "Arm", {}, {{0x302, "Hand", 2}, {0x302, "Lost", 1}}, {{1, 2, 3}}})));
    Held<HLodClass> claw(Make("Claw"));
    ASSERT_NE(claw.get(), nullptr);
    EXPECT_EQ(manager.Find_Prototype("Claw")->Get_Class_Id(), RenderObjClass::CLASS_ID_HLOD);
    EXPECT_EQ(claw->Get_LOD_Count(), 1);
    ASSERT_EQ(claw->Get_Lod_Model_Count(0), 1);
    // The bone comes from the node's pivot and stays with its model when another node is skipped.
    EXPECT_EQ(claw->Get_Lod_Model_Bone(0, 0), 2);
    EXPECT_EQ(claw->Get_Polygon_Count(), 7);
    // The file's one snap point is kept in the definition; the HLod made from it reports none.
    EXPECT_EQ(claw->Get_Num_Snap_Points(), 0);
    EXPECT_EQ(Definition("Claw")->SnapPoints->Count(), 1);
}

} // namespace
