// The model draw: state changes and render objects, animations, sub-objects, weapon bones and its
// save, on the gun model of ModelDrawFixtures.h.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawBoneSource.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/ModelDrawFixtures.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// A type of one draw block whose states are `states` (each a whole state block).
std::string drawType(const char* name, const std::string& header, const std::string& states)
{
    // The header lands at object level, before the Draw line, and the states land inside the draw
    // block. So the states text may also start with fields of the draw itself, as TestKeep does
    // with OkToChangeModelColor and TestTreads with TrackMarks.
    return std::string("Object ") + name + "\n" + header + "  Draw = Y3DModelDraw ModuleTag_Draw\n" + states +
           "  End\nEnd\n";
}

// The body must end with a line break, because End is appended directly to it. The key is either
// DefaultConditionState alone or a full "ConditionState = NAME" or "TransitionState = FROM TO"
// line.
std::string stateBlock(const std::string& key, const std::string& body)
{
    return "    " + key + "\n" + body + "    End\n";
}

// Builds the text of the types the fixture loads. Each type isolates one behaviour of the draw, so
// a change to a type's states or animations also changes the numbers its tests expect.
std::string modelTypes()
{
    std::string text = gunTankType("TestGun");
    std::string aimed = gunTankType("TestAimedGun");
    // Splices the AI behaviour in ahead of the Draw line at object level. The search needs the
    // exact text "  Draw =" of gunTankType; if that spelling changes, find returns npos and insert
    // throws.
    aimed.insert(aimed.find("  Draw ="), "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n");
    text += aimed;
    // Two recoiling slots on the same three barrels: six barrels may move at once.
    text += drawType("TestTwinGun", "",
                     stateBlock("DefaultConditionState", std::string("      Model = Gun\n") + GunWeaponBones +
                                                             "      WeaponRecoilBone = SECONDARY BARREL\n"));
    // The default and DAMAGED states agree in model and turret bone, so moving between them gives
    // no reason for a new render object, while REALLYDAMAGED names another model. The shadow
    // texture is the one terrain decal 9 falls back on.
    text += drawType("TestKeep", "  KindOf = SELECTABLE\n  ShadowTexture = TestShadowTex\n",
                     "    OkToChangeModelColor = Yes\n    ReceivesDynamicLights = No\n" +
                         stateBlock("DefaultConditionState", "      Model = Gun\n      Turret = TURRET\n") +
                         stateBlock("ConditionState = DAMAGED", "      Model = Gun\n      Turret = TURRET\n") +
                         stateBlock("ConditionState = REALLYDAMAGED", "      Model = GunB\n      Turret = TURRET\n"));
    // Both damaged states wait for the key of the idle state. The idle animation plays ONCE and so
    // has an end to wait for: 30 frames at 30 per second, 1,000 ms.
    text += drawType("TestWait", "",
                     stateBlock("DefaultConditionState",
                                "      Model = Gun\n      Animation = Tank.Short\n      AnimationMode = ONCE\n"
                                "      TransitionKey = TRANS_Idle\n") +
                         stateBlock("ConditionState = DAMAGED",
                                    "      Model = Gun\n      WaitForStateToFinishIfPossible = TRANS_Idle\n") +
                         stateBlock("ConditionState = REALLYDAMAGED",
                                    "      Model = GunB\n      WaitForStateToFinishIfPossible = TRANS_Idle\n"));
    // Going from TRANS_A to TRANS_B has its own transition state. The three states use three
    // different animations, so a test can tell from the animation name which state is current.
    text += drawType("TestTransition", "",
                     stateBlock("DefaultConditionState",
                                "      Model = Gun\n      Animation = Tank.Swing\n      TransitionKey = TRANS_A\n") +
                         stateBlock("ConditionState = DAMAGED",
                                    "      Model = Gun\n      Animation = Tank.Long\n      TransitionKey = TRANS_B\n") +
                         stateBlock("TransitionState = TRANS_A TRANS_B",
                                    "      Model = Gun\n      Animation = Tank.Short\n      AnimationMode = ONCE\n"));
    text += drawType("TestIdle", "",
                     stateBlock("DefaultConditionState",
                                "      Model = Gun\n      IdleAnimation = Tank.Short\n      AnimationMode = ONCE\n"));
    text += drawType("TestIdle3", "",
                     stateBlock("DefaultConditionState",
                                "      Model = Gun\n      IdleAnimation = Tank.Short\n      IdleAnimation = Tank.Long\n"
                                "      IdleAnimation = Tank.Swing\n      AnimationMode = ONCE\n"));
    // The default and DAMAGED states carry the same maintain flag (group 2) and REALLYDAMAGED
    // another (group 3). All three play the same looping animation, so a difference in the
    // starting frame comes from the flag.
    text += drawType("TestMaintain", "",
                     stateBlock("DefaultConditionState",
                                "      Model = Gun\n      Animation = Tank.Long\n      AnimationMode = LOOP\n"
                                "      Flags = MAINTAIN_FRAME_ACROSS_STATES2\n") +
                         stateBlock("ConditionState = DAMAGED",
                                    "      Model = Gun\n      Animation = Tank.Long\n      AnimationMode = LOOP\n"
                                    "      Flags = MAINTAIN_FRAME_ACROSS_STATES2\n") +
                         stateBlock("ConditionState = REALLYDAMAGED",
                                    "      Model = Gun\n      Animation = Tank.Long\n      AnimationMode = LOOP\n"
                                    "      Flags = MAINTAIN_FRAME_ACROSS_STATES3\n"));
    // The height of 20 is the figure the construction test works with: at 50 percent the missing
    // half is 10 units.
    text += drawType("TestRise",
                     "  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n  GeometryHeight = 20\n",
                     stateBlock("DefaultConditionState",
                                "      Model = Gun\n      Flags = ADJUST_HEIGHT_BY_CONSTRUCTION_PERCENT\n"));
    const char* const masks[][2] = {{"TestShrub", "SHRUBBERY"},
                                    {"TestMineKind", "MINE"},
                                    {"TestForce", "SELECTABLE FORCEATTACKABLE"},
                                    {"TestClick", "SELECTABLE CLICK_THROUGH"},
                                    {"TestRubble", "SELECTABLE STRUCTURE"},
                                    {"TestBridge", "SELECTABLE STRUCTURE BRIDGE"}};
    // Each kind also gets a RUBBLE state with the other model, so the rubble rows of the mask test
    // go through a real state change.
    for (const auto& mask : masks)
        text += drawType(mask[0], std::string("  KindOf = ") + mask[1] + "\n",
                         stateBlock("DefaultConditionState", "      Model = Gun\n") +
                             stateBlock("ConditionState = RUBBLE", "      Model = GunB\n"));
    return text;
}

// Turns condition names into flags. An empty list gives a clear set, which the headlight test uses
// for a plain daytime state.
ModelConditionFlags conditions(std::initializer_list<const char*> names)
{
    ModelConditionFlags flags;
    for (const char* name : names)
        flags.set(ModelConditionFlags::bitOf(name));
    return flags;
}

// The world each test runs in: a client with its logic, the gun's model files in memory, an asset
// manager and a scene. The constructor points globals at these members and the destructor points
// them away again, so tests can run one after another in the same process.
class ModelDrawWorld : public ::testing::Test {
protected:
    ModelDrawWorld()
    {
        // The draw kinds are registered before the types are loaded, because each type's Draw line
        // names one of them.
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            client.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                                MODULE_IFACE_DRAW);
        client.h.load(modelTypes());
        TheThingClient = &client.client;
        assets.Set_Load_On_Demand(true);
        // The same bytes stand under both file names. They hold both the Gun and the GunB model,
        // so whichever of the two names is asked for on demand, its model is found in that file.
        files.Add("gun.y3d", gunModelFile());
        files.Add("gunb.y3d", gunModelFile());
        // Render objects made by the draws are put into this scene, which the first state test
        // checks through Peek_Scene.
        TheDrawModuleScene = scene;
        // Gives the animation clock a fixed start. It moves on only when a test calls Sync again,
        // so frames computed between two calls are exact and do not depend on how fast the test
        // runs.
        YY3D::Sync(1000);
        // Bone data is resolved only while the logic runs (here: a load), as in a game.
        client.h.logic.setLoadingGame(true);
    }
    // Undoes the constructor while the members are still alive. The drawables go first, since
    // their render objects sit in the scene; then the scene global is cleared and the fixture's
    // reference given up.
    ~ModelDrawWorld() override
    {
        client.h.logic.setLoadingGame(false);
        // The head is read anew on each pass because discarding it changes the list.
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        scene->Release_Ref();
        // client.client dies with this fixture, so the global goes back to the client inside the
        // harness.
        TheThingClient = &client.h.client;
    }

    // A drawable with no game object behind it, enough for tests that drive the draw directly.
    // Tests that need construction percent, an AI or an object position use place instead.
    Drawable* make(const char* type) { return client.client.allocateDrawable(client.h.thing(type), 0); }
    Object* place(const char* type)
    {
        Object* object = client.h.create(type);
        object->getDrawable()->bindToObject(object);
        return object;
    }
    // Takes the first draw module of the drawable. The test types declare exactly one Draw block
    // each, so index 0 is the model draw.
    static Y3DModelDraw& model(Drawable* drawable)
    {
        auto* draw = dynamic_cast<Y3DModelDraw*>(drawable->drawModulesWithoutPush()[0]);
        EXPECT_NE(draw, nullptr);
        return *draw;
    }
    // One drawn frame at the identity transform. Recoil moves one step per call, so tests count
    // calls as frames. Test bodies often name their local variable draw as well, which hides this
    // function; there it is called as this->draw.
    static void draw(Y3DModelDraw& draw)
    {
        const Matrix3D identity;
        draw.doDrawModule(&identity);
    }
    static Animatable3DObjClass& animated(const Y3DModelDraw& draw)
    {
        auto* object = dynamic_cast<Animatable3DObjClass*>(draw.renderObject());
        EXPECT_NE(object, nullptr);
        return *object;
    }
    // A snapshot of what the render object is playing. The animation pointer is only peeked at, so
    // holders of this struct do not release it.
    struct Playing {
        HAnimClass* animation = nullptr;
        float frame = 0.0f;
        int32_t frames = 0;
        int32_t mode = 0;
        float speed = 0.0f;
    };
    static Playing playing(const Y3DModelDraw& draw)
    {
        Playing now;
        now.animation = animated(draw).Peek_Animation_And_Info(now.frame, now.frames, now.mode, now.speed);
        // Overwrites the frame peeked above with the one computed for the present moment, so that
        // a test sees the effect of the last Sync without drawing first.
        now.frame = animated(draw).Compute_Current_Frame();
        return now;
    }
    // The named part must exist: a missing one is reported as a failure and counts as not hidden.
    static bool subHidden(const Y3DModelDraw& draw, const char* name)
    {
        RenderObjClass* sub = draw.renderObject()->Find_Sub_Object(name);
        EXPECT_NE(sub, nullptr) << name;
        const bool hidden = sub != nullptr && sub->Is_Hidden();
        // Find_Sub_Object hands out a reference, which has to be given back here or the part would
        // outlive its model.
        if (sub != nullptr)
            sub->Release_Ref();
        return hidden;
    }
    // Lets the current animation run to its end.
    static void finishAnimation(const Y3DModelDraw& draw)
    {
        // 10,000 ms is well past the longest test animation, Tank.Long with 2,000 ms at natural
        // speed.
        YY3D::Sync(YY3D::Get_Sync_Time() + 10000);
        // Has the object evaluate its animation at the new time, so that the caller's next draw or
        // completion check finds it at its end.
        animated(draw).Update_Sub_Object_Transforms();
    }

    // Members are destroyed in reverse order, so the client and its logic outlive the assets, and
    // the files outlive the asset manager that reads them.
    ClientHarness client;
    MemoryFileFactoryClass files;
    Y3DAssetManager assets;
    // Held by one counted reference, released in the destructor rather than deleted, because
    // render objects and the draw module global also refer to the scene.
    SimpleSceneClass* scene = new SimpleSceneClass;
};

using ModelDrawStateTest = ModelDrawWorld;
using ModelDrawAnimationTest = ModelDrawWorld;
using ModelDrawSubObjectTest = ModelDrawWorld;
using ModelDrawWeaponTest = ModelDrawWorld;
using ModelDrawSaveTest = ModelDrawWorld;

// ---- States and render objects.

TEST_F(ModelDrawStateTest, TheSameModelAndTurretKeysKeepTheObjectAndAnotherModelReplacesIt)
{
    Y3DModelDraw& draw = model(make("TestKeep"));
    ASSERT_NE(draw.renderObject(), nullptr);
    // TestKeep says ReceivesDynamicLights = No, and the draw passes that on to its drawable.
    // TestGun says nothing and keeps the default of yes.
    EXPECT_FALSE(draw.getDrawable()->receivesDynamicLights());
    EXPECT_TRUE(model(make("TestGun")).getDrawable()->receivesDynamicLights());
    EXPECT_EQ(draw.renderObject()->Peek_Scene(), scene);
    // The user data leads from a render object back to its drawable.
    EXPECT_EQ(static_cast<DrawableRenderInfo*>(draw.renderObject()->Get_User_Data())->drawable, draw.getDrawable());
    RenderObjClass* first = draw.renderObject();
    draw.replaceModelConditionState(conditions({"DAMAGED"}));
    EXPECT_EQ(draw.renderObject(), first);
    // The count backs up the pointer comparison: a new object could be allocated at the address of
    // a freed one and look like the old one.
    EXPECT_EQ(draw.renderObjectsMade(), 1u);
    draw.replaceModelConditionState(conditions({"REALLYDAMAGED"}));
    EXPECT_EQ(draw.renderObjectsMade(), 2u);
    EXPECT_STREQ(draw.renderObject()->Get_Name(), "GunB");
}

TEST_F(ModelDrawStateTest, AWaitingStateStartsWhenTheAnimationCompletesAndASecondChangeReplacesIt)
{
    Y3DModelDraw& draw = model(make("TestWait"));
    const ModelConditionState* idle = draw.currentState();
    draw.replaceModelConditionState(conditions({"DAMAGED"}));
    // The change is put off, not dropped: the current state stays the idle one and DAMAGED waits
    // as the next state.
    EXPECT_EQ(draw.currentState(), idle);
    ASSERT_NE(draw.nextState(), nullptr);
    draw.replaceModelConditionState(conditions({"REALLYDAMAGED"}));
    // Model names are kept in lower case, so "GunB" from the type text compares as "gunb".
    EXPECT_EQ(draw.nextState()->modelName, AsciiString("gunb"));
    this->draw(draw);
    EXPECT_EQ(draw.currentState(), idle); // still playing
    // Time alone does not switch the state. The waiting state becomes current in the draw that
    // follows and finds the animation complete.
    finishAnimation(draw);
    this->draw(draw);
    EXPECT_EQ(draw.currentState()->modelName, AsciiString("gunb"));
    EXPECT_EQ(draw.nextState(), nullptr);
}

TEST_F(ModelDrawStateTest, AKeyedPairPlaysItsTransitionFirstAndTheTargetAfterIt)
{
    Y3DModelDraw& draw = model(make("TestTransition"));
    draw.replaceModelConditionState(conditions({"DAMAGED"}));
    // The transition state becomes current within the call itself, with Tank.Short, and the
    // DAMAGED state is parked as the next one until the transition has played.
    ASSERT_NE(draw.nextState(), nullptr);
    EXPECT_EQ(draw.currentState()->animations.front().name, AsciiString("tank.short"));
    this->draw(draw);
    EXPECT_EQ(draw.currentState()->animations.front().name, AsciiString("tank.short"));
    finishAnimation(draw);
    this->draw(draw);
    EXPECT_EQ(draw.nextState(), nullptr);
    EXPECT_EQ(draw.currentState()->animations.front().name, AsciiString("tank.long"));
}

TEST_F(ModelDrawStateTest, TheIndicatorColourRemakesTheObjectOnlyWhenTheDataAllowsIt)
{
    Y3DModelDraw& fixed = model(make("TestGun"));
    fixed.replaceIndicatorColor(0);
    fixed.replaceIndicatorColor(0x00FF0000);
    EXPECT_EQ(fixed.renderObjectsMade(), 1u);
    EXPECT_EQ(fixed.indicatorColor(), 0u);

    Y3DModelDraw& coloured = model(make("TestKeep"));
    coloured.replaceIndicatorColor(0x00FF0000);
    // The colour is stored with its top byte filled: 0x00FF0000 becomes 0xFFFF0000. The repeated
    // call below passes the short form again and must still be recognised as the same colour, so
    // the count stays at 2.
    EXPECT_EQ(coloured.indicatorColor(), 0xFFFF0000u);
    EXPECT_EQ(coloured.renderObjectsMade(), 2u);
    EXPECT_EQ(coloured.renderObject()->Get_House_Color(), 0xFFFF0000u);
    coloured.replaceIndicatorColor(0x00FF0000); // the same colour
    EXPECT_EQ(coloured.renderObjectsMade(), 2u);
}

TEST_F(ModelDrawStateTest, HidingKeepsShadowsAfterShowingAndDecalsEightAndNine)
{
    Y3DModelDraw& draw = model(make("TestKeep"));
    draw.setHidden(true);
    // Hiding switches off the shadows together with the render object, and showing must bring both
    // back.
    EXPECT_FALSE(draw.shadowsEnabled());
    EXPECT_TRUE(draw.renderObject()->Is_Hidden());
    EXPECT_FALSE(draw.isVisible());
    draw.setHidden(false);
    EXPECT_TRUE(draw.shadowsEnabled());
    // This change makes a new render object, which must come up visible and with shadows although
    // the draw was hidden earlier.
    draw.replaceModelConditionState(conditions({"REALLYDAMAGED"}));
    EXPECT_TRUE(draw.shadowsEnabled());
    EXPECT_FALSE(draw.renderObject()->Is_Hidden());

    draw.setTerrainDecal(1);
    EXPECT_EQ(draw.terrainDecalTexture(), AsciiString("EXHorde"));
    // Decal 8 stands for no texture, 9 takes the type's own ShadowTexture, and 10 lies outside the
    // known decals and ends up empty like 8.
    draw.setTerrainDecal(8);
    EXPECT_TRUE(draw.terrainDecalTexture().isEmpty());
    draw.setTerrainDecal(9);
    EXPECT_EQ(draw.terrainDecalTexture(), AsciiString("TestShadowTex"));
    draw.setTerrainDecal(10);
    EXPECT_TRUE(draw.terrainDecalTexture().isEmpty());
}

TEST_F(ModelDrawStateTest, CollisionMasksTakeTheLastApplicableKindAndRubbleClearsAllButBridges)
{
    // The rows share 0x01. SELECTABLE adds 0x04 (TestKeep, 0x05), but a later kind replaces that
    // bit instead of joining it: with FORCEATTACKABLE the result is 0x21, not 0x25, and with
    // CLICK_THROUGH 0x01 is left. As rubble the plain structure drops from 0x05 to 0x01 while the
    // bridge keeps 0x05.
    const struct {
        const char* type;
        bool rubble;
        uint32_t mask;
    } rows[] = {{"TestKeep", false, 0x05},  {"TestShrub", false, 0x09}, {"TestMineKind", false, 0x11},
                {"TestForce", false, 0x21}, {"TestClick", false, 0x01}, {"TestRubble", false, 0x05},
                {"TestRubble", true, 0x01}, {"TestBridge", true, 0x05}};
    for (const auto& row : rows) {
        Object* object = place(row.type);
        Y3DModelDraw& draw = model(object->getDrawable());
        if (row.rubble) {
            // The bit is set on the drawable and the drawable's whole set is then handed to the
            // draw, so the two agree about the rubble.
            object->getDrawable()->setModelConditionBit(ModelConditionFlags::bitOf("RUBBLE"));
            draw.replaceModelConditionState(object->getDrawable()->modelConditions());
        }
        ASSERT_NE(draw.renderObject(), nullptr) << row.type;
        EXPECT_EQ(draw.renderObject()->Get_Collision_Mask(), row.mask) << row.type << (row.rubble ? " rubble" : "");
    }
    Y3DModelDraw& selectable = model(make("TestShrub"));
    // Selecting at run time does add to the mask: the shrub's 0x09 gains 0x04 and becomes 0x0D.
    selectable.setSelectable(true);
    EXPECT_EQ(selectable.renderObject()->Get_Collision_Mask(), 0x0Du);
}

TEST_F(ModelDrawStateTest, HalfBuiltTwentyHighLowersTheObjectByTen)
{
    Object* object = place("TestRise");
    object->setConstructionPercent(50.0f);
    Y3DModelDraw& draw = model(object->getDrawable());
    draw.doDrawModule(object->getDrawable()->getTransformMatrix());
    // The box is 20 high and half built, so 20 * (1 - 0.5) = 10 units are still below the ground.
    // Only the render object sinks; the object's own position stays.
    EXPECT_FLOAT_EQ(draw.renderObject()->Get_Transform().Get_Translation().Z, object->getPosition()->z - 10.0f);
    object->setConstructionPercent(-1.0f); // not under construction
    draw.doDrawModule(object->getDrawable()->getTransformMatrix());
    EXPECT_FLOAT_EQ(draw.renderObject()->Get_Transform().Get_Translation().Z, object->getPosition()->z);
    // The oriented box follows the posed object (the model's parts lie within 3 units of its origin).
    Matrix3D moved;
    moved.Set_Translation({40.0f, 30.0f, 0.0f});
    draw.doDrawModule(&moved);
    Vector3 centre;
    Vector3 extent;
    Matrix3x3 axes;
    ASSERT_TRUE(draw.getRenderObjectBox(centre, extent, axes));
    EXPECT_NEAR(centre.X, 40.0f, 3.0f);
    EXPECT_NEAR(centre.Y, 30.0f, 3.0f);
    EXPECT_GT(extent.X, 1.0f);
}

// ---- Animations.

TEST_F(ModelDrawAnimationTest, OneIdleAnimationReplaysFromTheStartAndThreePickAnotherEachTime)
{
    Y3DModelDraw& one = model(make("TestIdle"));
    finishAnimation(one);
    ASSERT_TRUE(animated(one).Is_Animation_Complete());
    draw(one);
    EXPECT_FALSE(animated(one).Is_Animation_Complete());
    // The clock has not moved since the draw that restarted the animation, so the frame is exactly
    // 0.
    EXPECT_FLOAT_EQ(playing(one).frame, 0.0f);

    // Choosing an idle animation is a matter of display. If it drew from the logic's random
    // numbers, what is shown on screen would alter the simulation, so the generator's state is
    // compared byte for byte before and after.
    const RandomState logicBefore = getLogicRandomState();
    Y3DModelDraw& three = model(make("TestIdle3"));
    // Eight rounds, because a pick that allowed repeats among three animations would pass one
    // round by luck two times in three, but all eight only with (2/3)^8, about 4 percent.
    for (int replay = 0; replay < 8; ++replay) {
        const int32_t before = three.currentAnimationIndex();
        finishAnimation(three);
        draw(three);
        EXPECT_NE(three.currentAnimationIndex(), before);
    }
    const RandomState logicAfter = getLogicRandomState();
    EXPECT_EQ(std::memcmp(&logicBefore, &logicAfter, sizeof(RandomState)), 0); // the client generator only
}

TEST_F(ModelDrawAnimationTest, SharedMaintainGroupsKeepTheFractionAndOtherGroupsStartAtZero)
{
    Y3DModelDraw& draw = model(make("TestMaintain"));
    YY3D::Sync(YY3D::Get_Sync_Time() + 1000); // 30 of 60 frames
    const float fraction = draw.currentAnimationProgress();
    // Progress runs from the first to the last frame, so 30 is divided by 59, the index of the
    // last of the 60 frames.
    EXPECT_NEAR(fraction, 30.0f / 59.0f, 1e-4f);
    draw.replaceModelConditionState(conditions({"DAMAGED"}));
    // With a fraction of 30/59 this is trunc(60 * 0.5085 - 1) = trunc(29.51) = 29: the new state
    // goes on at a whole frame close to the old one, not at exactly the same one.
    EXPECT_FLOAT_EQ(playing(draw).frame, std::trunc(60.0f * fraction - 1.0f));
    draw.replaceModelConditionState(conditions({"REALLYDAMAGED"}));
    EXPECT_FLOAT_EQ(playing(draw).frame, 0.0f);
}

TEST_F(ModelDrawAnimationTest, CompletionTimeSplitsBetweenTheTransitionAndItsTarget)
{
    // The transition lasts 1,000 ms and its target 2,000 ms, so the time is split one to two. 90
    // frames give 30 and 60, which is natural speed for both at 30 frames per second; 45 give 15
    // and 30, so both parts play twice as fast.
    const struct {
        uint32_t frames;
        int32_t pending;
        float speed;
    } rows[] = {{90, 60, 1.0f}, {45, 30, 2.0f}};
    for (const auto& row : rows) {
        Y3DModelDraw& draw = model(make("TestTransition"));
        draw.replaceModelConditionState(conditions({"DAMAGED"}));
        draw.setAnimationCompletionTime(row.frames);
        EXPECT_EQ(draw.pendingCompletionFrames(), row.pending);
        EXPECT_NEAR(playing(draw).speed, row.speed, 1e-4f); // 1,000 ms in the first part's frames
        finishAnimation(draw);
        this->draw(draw);
        // The rest has been spent on the target's speed, and -1 says that nothing is pending any
        // more.
        EXPECT_EQ(draw.pendingCompletionFrames(), -1);
        EXPECT_NEAR(playing(draw).speed, row.speed, 1e-4f); // 2,000 ms in the rest
    }
}

TEST_F(ModelDrawAnimationTest, PausingTwiceThenResumingOnceResumes)
{
    Y3DModelDraw& draw = model(make("TestIdle"));
    draw.setPauseAnimation(true);
    draw.setPauseAnimation(true);
    // Mode 0 holds the animation and 2 is the mode of this state's ONCE. The second pause must not
    // remember 0 as the mode to return to, or one resume would leave the animation standing.
    EXPECT_EQ(playing(draw).mode, 0);
    draw.setPauseAnimation(false);
    EXPECT_EQ(playing(draw).mode, 2);
    EXPECT_FALSE(draw.isAnimationPaused());
}

TEST_F(ModelDrawAnimationTest, WithoutAMoveTheNaturalSpeedStays)
{
    Object* object = place("TestIdle");
    Y3DModelDraw& draw = model(object->getDrawable());
    this->draw(draw);
    EXPECT_FLOAT_EQ(playing(draw).speed, 1.0f);
    // The 1,000 ms animation squeezed into 500 ms plays at speed 2. A duration of 0 has no such
    // speed, so the last call is refused.
    EXPECT_TRUE(draw.setAnimationDurationMs(500.0f));
    EXPECT_FLOAT_EQ(playing(draw).speed, 2.0f);
    EXPECT_FALSE(draw.setAnimationDurationMs(0.0f));
}

// ---- Sub-objects.

TEST_F(ModelDrawSubObjectTest, HidingAPartHidesThoseBelowItsBoneNotThoseOnIt)
{
    Y3DModelDraw& draw = model(make("TestGun"));
    // Names match without regard to case: "hatch" finds HATCH, and showing "HATCH" later changes
    // this same entry, which is why the list stays at two.
    draw.showSubObject("hatch", false);
    // A name the model lacks is kept as an override all the same and does no harm to the others
    // when they are applied.
    draw.showSubObject("NoSuchPart", false);
    // showSubObject only records the wish; this call carries it over to the render object's parts.
    draw.updateSubObjects();
    EXPECT_TRUE(subHidden(draw, "HATCH"));
    EXPECT_TRUE(subHidden(draw, "SKIN"));  // BARREL01 under the turret
    EXPECT_FALSE(subHidden(draw, "LID"));  // on the turret itself
    EXPECT_FALSE(subHidden(draw, "HULL")); // the root
    ASSERT_EQ(draw.subObjectOverrides().size(), 2u);
    EXPECT_EQ(draw.subObjectOverrides()[1].name, AsciiString("NoSuchPart"));
    draw.showSubObject("HATCH", true);
    draw.updateSubObjects();
    EXPECT_FALSE(subHidden(draw, "SKIN"));
    EXPECT_EQ(draw.subObjectOverrides().size(), 2u);
}

TEST_F(ModelDrawSubObjectTest, HeadlightsHideUnlessNight)
{
    Y3DModelDraw& draw = model(make("TestGun"));
    draw.replaceModelConditionState(conditions({}));
    EXPECT_TRUE(subHidden(draw, "HEADLIGHT"));
    draw.replaceModelConditionState(conditions({"NIGHT"}));
    EXPECT_FALSE(subHidden(draw, "HEADLIGHT"));
}

// ---- Weapons.

TEST_F(ModelDrawWeaponTest, RecoilPushesTwoThenTwoPointEightThenCapsAndSettlesInFortySevenFrames)
{
    Y3DModelDraw& draw = model(make("TestGun"));
    ASSERT_EQ(draw.getBarrelCount(0), 3);
    WeaponFireFXInfo shot;
    shot.slot = 0;
    shot.shotIndex = 0;
    draw.handleWeaponFireFX(shot);
    // The flash appears with the shot itself, before the next frame is drawn.
    EXPECT_FALSE(subHidden(draw, "FLASH01"));
    // The shift after each of three drawn frames. The second push adds 0.8 to the first 2.0, and
    // the third has just 0.2 left to the limit of 3.0, where the barrel turns to settling.
    const float pushes[] = {2.0f, 2.8f, 3.0f};
    for (float push : pushes) {
        this->draw(draw);
        EXPECT_NEAR(draw.recoil()[0][0].shift, push, 1e-5f);
    }
    EXPECT_EQ(draw.recoil()[0][0].state, Y3DModelDraw::RECOIL_SETTLE);
    // The bone is pushed back along its X axis by the shift.
    Coord3D barrel;
    // An index of 0 asks for the bone of exactly this name rather than a numbered series. At rest
    // BARREL01 sits at x = 1, so the full shift puts it at -2.
    ASSERT_EQ(draw.getCurrentBonePositions("BARREL01", 0, &barrel, nullptr, 1), 1);
    EXPECT_NEAR(barrel.x, 1.0f - 3.0f, 1e-4f);

    int frames = 0;
    // The limit of 100 ends the loop if the barrel never comes to rest; the count below then fails
    // instead of the test hanging.
    while (draw.recoil()[0][0].state != Y3DModelDraw::RECOIL_IDLE && frames < 100) {
        this->draw(draw);
        ++frames;
    }
    EXPECT_EQ(frames, 47);
    EXPECT_EQ(draw.recoil()[0][0].shift, 0.0f);
    EXPECT_TRUE(subHidden(draw, "FLASH01")); // shown only while recoiling

    // A second shot before settling starts from the current shift.
    draw.handleWeaponFireFX(shot);
    // This draw and the five after it cover the three pushes up to 3.0 and three frames of
    // settling, so the shift is now below the limit but well above 0.
    this->draw(draw);
    for (int i = 0; i < 5; ++i)
        this->draw(draw);
    EXPECT_TRUE(subHidden(draw, "FLASH01")); // settling
    const float settling = draw.recoil()[0][0].shift;
    draw.handleWeaponFireFX(shot);
    EXPECT_FALSE(subHidden(draw, "FLASH01"));
    // Firing changes the state at once, but the shift does not jump: it moves with the next draw,
    // where the new push of 2.0 on top of the remainder runs into the limit of 3.0.
    EXPECT_FLOAT_EQ(draw.recoil()[0][0].shift, settling);
    this->draw(draw);
    EXPECT_FLOAT_EQ(draw.recoil()[0][0].shift, 3.0f);

    // A paused game holds it from the next drawn frame on (the client is asked once per frame).
    client.h.logic.setGamePaused(true, false);
    client.client.setFrame(client.client.frameNumber() + 1);
    this->draw(draw);
    // The barrel is settling by now, so without the pause this draw would have brought it below
    // 3.0.
    EXPECT_FLOAT_EQ(draw.recoil()[0][0].shift, 3.0f);
    client.h.logic.setGamePaused(false, false);
}

TEST_F(ModelDrawWeaponTest, EveryBarrelRecoilsOnItsOwnAlsoWhenSixMoveAtOnce)
{
    // What one barrel's shift is after each drawn frame since its shot.
    Y3DModelDraw& lone = model(make("TestGun"));
    WeaponFireFXInfo shot;
    lone.handleWeaponFireFX(shot);
    // Index n holds the shift after n drawn frames, so entry 0 is the barrel before its shot.
    std::vector<float> alone{0.0f};
    // A full recoil takes 3 frames out and 47 back, 50 in all, so 60 frames end at rest. The check
    // after the loop makes sure of it, since later frames are compared with the last entry.
    for (int frame = 0; frame < 60; ++frame) {
        draw(lone);
        alone.push_back(lone.recoil()[0][0].shift);
    }
    ASSERT_EQ(alone.back(), 0.0f);

    // Six barrels fired one frame apart, the first twice: each follows its own shot (the second
    // shot restarts from the shift of the moment), also while more move than the draw lists.
    Y3DModelDraw& twin = model(make("TestTwinGun"));
    // The slot's count comes from the four MISSILE launch bones, of which three have a matching
    // BARREL bone.
    ASSERT_EQ(twin.getBarrelCount(1), 4); // the fourth without a recoil bone
    std::vector<int> firedAt(6, -1);
    for (int frame = 0; frame < 70; ++frame) {
        if (frame < 6 || frame == 8) {
            // Barrels 0 to 2 are slot 0 and 3 to 5 slot 1, so barrel 4 is shot 1 of slot 1. Frame
            // 8 fires barrel 0 again while it is still moving.
            const int barrel = frame < 6 ? frame : 0;
            shot.slot = barrel / 3;
            shot.shotIndex = barrel % 3;
            twin.handleWeaponFireFX(shot);
            firedAt[static_cast<std::size_t>(barrel)] = frame;
        }
        draw(twin);
        // Barrel 0 is left out because its second shot takes it off the recorded curve; it is
        // checked after the loop for coming to rest.
        for (int barrel = 1; barrel < 6; ++barrel) {
            const int at = firedAt[static_cast<std::size_t>(barrel)];
            // A barrel fired in this very frame has been drawn once, hence the + 1: fired at 2 and
            // looked at in frame 2 gives entry 1. Not yet fired reads entry 0, and 60 is the last
            // index of the 61 entries.
            const std::size_t since = at < 0 ? 0 : static_cast<std::size_t>(std::min(frame + 1 - at, 60));
            EXPECT_EQ(twin.recoil()[static_cast<std::size_t>(barrel / 3)][static_cast<std::size_t>(barrel % 3)].shift,
                      alone[since])
                << "barrel " << barrel << " frame " << frame;
        }
    }
    EXPECT_EQ(twin.recoil()[0][0].shift, 0.0f);
    EXPECT_EQ(twin.recoil()[0][0].state, Y3DModelDraw::RECOIL_IDLE);
    EXPECT_TRUE(subHidden(twin, "FLASH01"));
    EXPECT_TRUE(subHidden(twin, "FLASH02"));
}

TEST_F(ModelDrawWeaponTest, LaunchTransformsMatchTheBoneSourceAndOutOfRangeBarrelsUseTheFirst)
{
    Drawable* drawable = make("TestGun");
    Y3DModelDraw& draw = model(drawable);
    Y3DModelDrawBoneSource bones;
    const ModelConditionFlags pristine;
    // The bone source answers from the type alone, without a drawable. It and the draw must give
    // the same launch point, or a projectile would start somewhere other than the visible barrel.
    const int32_t count = bones.getBarrelCount(*client.h.thing("TestGun"), pristine, 0);
    ASSERT_EQ(count, 3);
    for (int32_t barrel = 0; barrel < count; ++barrel) {
        Matrix3D fromSource;
        Matrix3D fromDraw;
        ASSERT_TRUE(bones.findLaunchBone(*client.h.thing("TestGun"), pristine, 0, barrel, fromSource));
        ASSERT_TRUE(draw.getProjectileLaunchOffset(pristine, 0, barrel, &fromDraw, -1, nullptr, nullptr));
        EXPECT_EQ(fromDraw, fromSource) << barrel;
    }
    Matrix3D first;
    Matrix3D fifth;
    draw.getProjectileLaunchOffset(pristine, 0, 0, &first, -1, nullptr, nullptr);
    draw.getProjectileLaunchOffset(pristine, 0, 5, &fifth, -1, nullptr, nullptr);
    EXPECT_EQ(fifth, first);
    EXPECT_EQ(first, draw.currentState()->weaponBarrels[0][0].launchTransform); // turret -1: unchanged

    // Filled with 9 beforehand, so a position that the call leaves unwritten shows up.
    Coord3D turret{9.0f, 9.0f, 9.0f};
    Coord3D pitch{9.0f, 9.0f, 9.0f};
    Matrix3D turned;
    ASSERT_TRUE(draw.getProjectileLaunchOffset(pristine, 0, 0, &turned, 0, &turret, &pitch));
    EXPECT_FLOAT_EQ(turret.z, 2.0f);
    EXPECT_FLOAT_EQ(pitch.x, 0.5f);
    EXPECT_FLOAT_EQ(pitch.z, 2.5f);

    Coord3D positions[4];
    // From index 1 the names are numbered, BARREL01 onwards, and the search stops at the first
    // missing one, here after three. Index 0 means the bare name, so "BARREL" finds nothing and
    // "BARREL01" one bone. The last argument limits how many are returned.
    EXPECT_EQ(draw.getPristineBonePositions(pristine, "BARREL", 1, positions, nullptr, 64), 3);
    EXPECT_EQ(draw.getPristineBonePositions(pristine, "BARREL", 0, positions, nullptr, 64), 0);
    EXPECT_EQ(draw.getPristineBonePositions(pristine, "BARREL01", 0, positions, nullptr, 64), 1);
    EXPECT_EQ(draw.getPristineBonePositions(pristine, "BARREL", 1, positions, nullptr, 2), 2);
    Matrix3D identity;
    // An unknown bone returns false and still leaves a usable matrix, equal to a default one.
    EXPECT_FALSE(draw.getBoneTransformOrIdentity("NoSuchBone", identity));
    EXPECT_EQ(identity, Matrix3D());
}

TEST_F(ModelDrawWeaponTest, TheTurretBoneFollowsTheObjectsTurretAngle)
{
    Object* tank = place("TestAimedGun");
    Y3DModelDraw& draw = model(tank->getDrawable());
    Coord3D muzzles[2];
    // Refers to the first array element, so it shows the new position after each query below.
    const Coord3D& muzzle = muzzles[0];
    this->draw(draw);
    ASSERT_EQ(draw.getCurrentBonePositions("MUZZLE", 1, muzzles, nullptr, 2), 2);
    EXPECT_NEAR(muzzle.x, 3.0f, 1e-4f);
    EXPECT_NEAR(muzzle.y, 0.0f, 1e-4f);
    auto* ai = dynamic_cast<TestAIUpdate*>(tank->getAI());
    ASSERT_NE(ai, nullptr);
    ai->hasTurret = true;
    ai->turretAngle = 1.5707964f;
    // The angle reaches the bones in the draw. A quarter turn about the turret's upright axis
    // takes the muzzle from (3, 0) to (0, 3) and leaves its height at 2.
    this->draw(draw);
    ASSERT_EQ(draw.getCurrentBonePositions("MUZZLE", 1, muzzles, nullptr, 2), 2);
    EXPECT_NEAR(muzzle.x, 0.0f, 1e-4f);
    EXPECT_NEAR(muzzle.y, 3.0f, 1e-4f);
    EXPECT_NEAR(muzzle.z, 2.0f, 1e-4f);
}

TEST_F(ModelDrawWeaponTest, OneShotLeftOfFourHidesTheFirstThreeAndSuppliesSetCarrying)
{
    Drawable* drawable = make("TestGun");
    Y3DModelDraw& draw = model(drawable);
    // One of four shots is left in slot 1, so the first 4 - 1 = 3 missiles disappear and the last
    // stays.
    draw.updateProjectileClipStatus(1, 4, 1);
    EXPECT_TRUE(subHidden(draw, "MISSILE01"));
    EXPECT_TRUE(subHidden(draw, "MISSILE02"));
    EXPECT_TRUE(subHidden(draw, "MISSILE03"));
    EXPECT_FALSE(subHidden(draw, "MISSILE04"));
    // Feedback is enabled for SECONDARY alone. If slot 0 were accepted, its full clip would bring
    // MISSILE01 back.
    draw.updateProjectileClipStatus(4, 4, 0); // slot not enabled
    EXPECT_TRUE(subHidden(draw, "MISSILE01"));

    const int32_t carrying = ModelConditionFlags::bitOf("CARRYING");
    draw.updateDrawModuleSupplyStatus(3, 5);
    EXPECT_TRUE(drawable->modelConditions().test(carrying));
    draw.updateDrawModuleSupplyStatus(0, 5);
    EXPECT_FALSE(drawable->modelConditions().test(carrying));
}

// ---- Save.

std::vector<uint8_t> saved(Y3DModelDraw& draw)
{
    SaveMemoryXfer save;
    draw.xfer(save);
    return save.bytes();
}

// Works on the saved bytes themselves: version byte, the base draw module's part, then for each
// weapon slot a count byte and its records, with the animation fraction at the very end. A change
// to that layout needs the offsets below to change with it.
TEST_F(ModelDrawSaveTest, SaveLoadSaveIsEqualAndBadFractionsAndCountsAreRefused)
{
    Y3DModelDraw& draw = model(make("TestGun"));
    WeaponFireFXInfo shot;
    draw.handleWeaponFireFX(shot);
    this->draw(draw);
    draw.showSubObject("HATCH", false);
    const std::vector<uint8_t> first = saved(draw);

    Y3DModelDraw& other = model(make("TestGun"));
    LoadMemoryXfer load(first);
    other.xfer(load);
    // Comparing a second save covers each field the save writes, including those without an
    // accessor here.
    EXPECT_EQ(saved(other), first);
    EXPECT_NEAR(other.recoil()[0][0].shift, 2.0f, 1e-6f);
    EXPECT_TRUE(subHidden(other, "SKIN")); // the overrides are applied at once

    // The animation fraction is the last four bytes.
    Y3DModelDraw& idle = model(make("TestIdle"));
    const std::vector<uint8_t> idleBytes = saved(idle);
    // Values that are not finite become 0 and finite ones are clamped to the range 0 to 1, so a
    // damaged save cannot start an animation outside its frames.
    const struct {
        float stored;
        float loaded;
    } fractions[] = {{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                     {std::numeric_limits<float>::infinity(), 0.0f},
                     {1.5f, 1.0f},
                     {-0.5f, 0.0f},
                     {0.25f, 0.25f}};
    for (const auto& row : fractions) {
        std::vector<uint8_t> bytes = idleBytes;
        std::memcpy(bytes.data() + bytes.size() - 4, &row.stored, 4);
        Y3DModelDraw& target = model(make("TestIdle"));
        LoadMemoryXfer loadFraction(bytes);
        target.xfer(loadFraction);
        EXPECT_EQ(target.loadedAnimationFraction(), row.loaded) << row.stored;
    }

    // The first recoil count follows the version byte and the draw module's part.
    SaveMemoryXfer basePart;
    // Saves the base class part by itself just to learn its length, so the offset follows along if
    // that part grows.
    draw.DrawModule::xfer(basePart);
    std::vector<uint8_t> tooMany = first;
    const std::size_t countAt = 1 + basePart.bytes().size();
    ASSERT_EQ(tooMany[countAt], 3); // three barrels in slot 0
    // 200 records of 12 bytes need 2,400 bytes, far more than the save holds, so the count has to
    // be refused before it is used.
    tooMany[countAt] = 200;
    Y3DModelDraw& refused = model(make("TestGun"));
    LoadMemoryXfer loadTooMany(tooMany);
    try {
        refused.xfer(loadTooMany);
        ADD_FAILURE() << "a count beyond the bytes left loaded";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }

    // Six records in slot 0, slot 1's as saved and one in slot 2 (more than a draw keeps inside
    // itself) load into their slots and save back unchanged.
    const std::size_t slot1At = countAt + 1 + 3 * 12;
    const std::size_t slot2At = slot1At + 1 + 12 * std::size_t{first[slot1At]};
    ASSERT_EQ(first[slot2At], 0);
    std::vector<uint8_t> many(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(countAt));
    // Appends one record in the order the draw saves it, state, shift, speed, as raw bytes in the
    // machine's own byte order.
    const auto record = [&many](int32_t state, float shift) {
        const float speed = 0.0f;
        for (const void* field :
             {static_cast<const void*>(&state), static_cast<const void*>(&shift), static_cast<const void*>(&speed)})
            many.insert(many.end(), static_cast<const uint8_t*>(field), static_cast<const uint8_t*>(field) + 4);
    };
    many.push_back(6);
    for (int i = 0; i < 6; ++i)
        record(Y3DModelDraw::RECOIL_SETTLE, 0.5f * static_cast<float>(i));
    many.insert(many.end(), first.begin() + static_cast<std::ptrdiff_t>(slot1At),
                first.begin() + static_cast<std::ptrdiff_t>(slot2At));
    many.push_back(1);
    record(Y3DModelDraw::RECOIL_START, 2.5f);
    // Starts one byte further on, because slot 2's old count of 0 has been replaced by the 1
    // pushed above.
    many.insert(many.end(), first.begin() + static_cast<std::ptrdiff_t>(slot2At + 1), first.end());
    Y3DModelDraw& large = model(make("TestGun"));
    LoadMemoryXfer loadMany(many);
    large.xfer(loadMany);
    // The loaded counts stand even though the gun has just three barrels in slot 0; they are not
    // cut down to the model.
    ASSERT_EQ(large.recoil()[0].size(), 6u);
    EXPECT_EQ(large.recoil()[1].size(), std::size_t{first[slot1At]});
    ASSERT_EQ(large.recoil()[2].size(), 1u);
    EXPECT_EQ(large.recoil()[0][5].shift, 2.5f);
    EXPECT_EQ(large.recoil()[2][0].state, Y3DModelDraw::RECOIL_START);
    EXPECT_EQ(saved(large), many);

    // A record in no known state (a saved game is outside input) stays as loaded while drawn.
    std::vector<uint8_t> odd = first;
    const int32_t unknown = 0x101; // a start in its low byte
    std::memcpy(odd.data() + countAt + 1, &unknown, 4);
    Y3DModelDraw& stray = model(make("TestGun"));
    LoadMemoryXfer loadOdd(odd);
    stray.xfer(loadOdd);
    for (int i = 0; i < 3; ++i)
        this->draw(stray);
    EXPECT_EQ(stray.recoil()[0][0].state, unknown);
    // The other draw loaded the same save and has not been drawn since, so its 2.0 is the shift as
    // stored.
    EXPECT_EQ(stray.recoil()[0][0].shift, other.recoil()[0][0].shift);
}

// ---- Tread marks.

TEST_F(ModelDrawStateTest, TreadMarksBindOnceFollowTheDrawableAndAreLetGoWithIt)
{
    // Track marks depend on global settings, so the test swaps in its own and puts the previous
    // ones back at the end.
    GlobalData global;
    global.makeTrackMarks = true;
    global.maxTerrainTracks = 2;
    GlobalData* const previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    {
        // Lives in an inner block so that it is destroyed while the test's settings are still in
        // force.
        TerrainTracksRenderObjClassSystem tracks;
        tracks.init(nullptr);
        client.h.load(drawType("TestTreads", "",
                               "    TrackMarks = TreadTex.tga\n" +
                                   stateBlock("DefaultConditionState", "      Model = Gun\n") +
                                   stateBlock("ConditionState = REALLYDAMAGED", "      Model = GunB\n")));
        Drawable* drawable = make("TestTreads");
        Y3DModelDraw& draw = model(drawable);
        TerrainTracksRenderObjClass* marks = draw.treadMarks();
        ASSERT_NE(marks, nullptr);
        EXPECT_EQ(marks->drawable(), drawable);
        EXPECT_EQ(marks->width(), 14.0f); // the gun has no tread bones
        EXPECT_EQ(marks->spacing(), 10.0f);
        EXPECT_EQ(model(make("TestKeep")).treadMarks(), nullptr); // no TrackMarks
        // A new model keeps the track.
        draw.replaceModelConditionState(conditions({"REALLYDAMAGED"}));
        EXPECT_EQ(draw.treadMarks(), marks);
        EXPECT_EQ(tracks.usedCount(), 1);
        for (int i = 0; i < 4; ++i)
            drawable->setPosition(Coord3D{10.0f * static_cast<float>(i), 0.0f, 0.0f});
        // Four positions 10 units apart are three moves, each as long as the spacing of 10, and
        // lay one edge each.
        EXPECT_EQ(marks->edgesInUse(), 3);
        client.client.discardDrawable(drawable);
        // The system owns the marks and still exists, so the pointer may be read after its
        // drawable is gone.
        EXPECT_FALSE(marks->isBound());
    }
    TheWritableGlobalData = previous;
}

} // namespace
