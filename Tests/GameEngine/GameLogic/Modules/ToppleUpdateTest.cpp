// Toppling: who may push a tree over and which way it falls, the sideways turn, the fall to the
// ground, the bounces and the stump left behind; a save in mid-fall continues identically.
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Tree has a recording body and leaves a stump, for the whole fall. SideTree has neither and
// serves the direction and save tests. Jeep and Tank differ only in CrusherLevel, 1 against 2, so
// that level alone decides which of them can push a tree over.
const char* treeDefinitions()
{
    return "Object Tree\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n  GeometryHeight = 20\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 50\n  End\n"
           "  Behavior = ToppleUpdate ModuleTag_Topple\n    StumpName = Stump\n    KillStumpWhenToppled = Yes\n  End\n"
           "End\n"
           "Object SideTree\n"
           "  Behavior = ToppleUpdate ModuleTag_Topple\n    ToppleLeftOrRightOnly = Yes\n  End\n"
           "End\n"
           "Object Stump\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 10\n  End\n"
           "End\n"
           "Object Jeep\n  CrusherLevel = 1\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n"
           "Object Tank\n  CrusherLevel = 2\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n";
}

// Each test gets a fresh harness with all the types loaded, and places its own trees. The save
// test stays outside this fixture because its round trip is set up from a bench case.
class ToppleUpdateTest : public ::testing::Test {
protected:
    ToppleUpdateTest()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(treeDefinitions());
    }
    static ToppleUpdate* topple(Object* object) { return Tests::DamageTestHarness::module<ToppleUpdate>(object); }

    Tests::DamageTestHarness harness;
};

TEST_F(ToppleUpdateTest, OnlyAHeavyCrusherPushesATreeOverAwayFromItself)
{
    Object* tree = harness.place("Tree", -1, {0, 0, 0});
    Object* jeep = harness.place("Jeep", 1, {-4, 0, 0});
    // The normal points along x although the tank stands to the south. The fall along y asserted
    // below therefore shows that the direction comes from the two positions and not from the
    // normal.
    const Coord3D normal{1.0f, 0.0f, 0.0f};
    // The collision is handed to the module directly, without moving anything, so the vehicle's
    // level and place are all that count.
    topple(tree)->onCollide(jeep, tree->getPosition(), &normal);
    EXPECT_EQ(topple(tree)->getState(), ToppleUpdate::TOPPLE_UPRIGHT);

    Object* tank = harness.place("Tank", 1, {0, -4, 0}); // standing still, south of the tree
    topple(tree)->onCollide(tank, tree->getPosition(), &normal);
    EXPECT_EQ(topple(tree)->getState(), ToppleUpdate::TOPPLE_FALLING);
    // From the tank at y = -4 to the tree at y = 0 the direction is +y, away from the pusher,
    // scaled to length 1.
    EXPECT_EQ(topple(tree)->getDirection(), (Coord3D{0.0f, 1.0f, 0.0f}));
    // Speed 0: the turn takes one frame and the tree then hangs, falling without tilting.
    EXPECT_EQ(topple(tree)->getYawFrames(), 1);
    for (int frame = 0; frame < 5; ++frame)
        harness.runFrame();
    EXPECT_EQ(topple(tree)->getState(), ToppleUpdate::TOPPLE_FALLING);
    EXPECT_EQ(topple(tree)->getAccumulatedAngle(), 0.0f);
}

TEST_F(ToppleUpdateTest, ASideOnlyTreeFallsToTheNearerSideLeftOnATie)
{
    struct Case {
        Coord3D push;
        Coord3D fall;
    };
    // Facing +x: left is +y, right is -y.
    for (const Case& c :
         {Case{{1, 0, 0}, {0, 1, 0}}, Case{{1, -0.2f, 0}, {0, -1, 0}}, Case{{-1, 0.3f, 0}, {0, 1, 0}}}) {
        Object* tree = harness.place("SideTree", -1, {0, 0, 0});
        // Left and right follow from the facing, so it is fixed at 0 and the expected directions
        // can be given in world axes.
        tree->setFacingAngle(0.0f);
        ASSERT_TRUE(tree->topple(c.push, 0.1f, 0));
        const Coord3D fall = topple(tree)->getDirection();
        EXPECT_NEAR(fall.x, c.fall.x, 1e-5f);
        EXPECT_NEAR(fall.y, c.fall.y, 1e-5f);
    }
}

TEST_F(ToppleUpdateTest, TheFallTurnsBouncesAndRestsLeavingAStump)
{
    struct Case {
        float speed;
        uint32_t options;
        int yawFrames; // floor(1.521709 / (2 x 0.2 x speed)), at least 1
        bool bounces;
    };
    // Speed 0.5 gives 1.521709 / 0.2 = 7.6, so 7 frames. Speed 3 gives 1.521709 / 1.2 = 1.27, so
    // 1. The middle case repeats the first with options 3, which must keep the tree from bouncing.
    for (const Case& c : {Case{0.5f, 0, 7, true}, Case{0.5f, 3, 7, false}, Case{3.0f, 0, 1, true}}) {
        // The sum differs for each case, 0.5, 3.5 and 3, so a failure message tells which one was
        // running.
        SCOPED_TRACE(c.speed + static_cast<float>(c.options));
        Object* tree = harness.place("Tree", -1, {0, 0, 0});
        ToppleUpdate& module = *topple(tree);
        ASSERT_TRUE(tree->topple({1, 0, 0}, c.speed, c.options));
        // The refused push has another direction and speed, so the direction and yaw frames
        // checked next would change if any of it were taken over.
        EXPECT_FALSE(tree->topple({0, 1, 0}, 5.0f, 0)); // a second push while falling
        EXPECT_EQ(module.getYawFrames(), c.yawFrames);
        EXPECT_EQ(module.getDirection(), (Coord3D{1.0f, 0.0f, 0.0f}));
        // The stump is there as soon as the fall begins, not when the tree reaches the ground.
        Object* stump = TheGameLogic->findObjectByID(module.getStump());
        ASSERT_NE(stump, nullptr);
        EXPECT_EQ(*stump->getPosition(), *tree->getPosition());

        bool bounced = false;
        // The loop ends when the tree is down. The limit of 200 only keeps a tree that never lands
        // from hanging the test, and the state check after it then fails.
        for (int frame = 0; frame < 200 && module.getState() == ToppleUpdate::TOPPLE_FALLING; ++frame) {
            harness.runFrame();
            // A negative angular velocity means that the tree is swinging back up. It lasts only
            // part of the fall, so it is remembered once seen.
            bounced = bounced || module.getAngularVelocity() < 0.0f;
        }
        EXPECT_EQ(module.getState(), ToppleUpdate::TOPPLE_DOWN);
        EXPECT_EQ(bounced, c.bounces);
        // A falling tree draws no shadow.
        harness.queue.flush();
        ASSERT_NE(tree->getDrawable(), nullptr);
        const auto& requests = Tests::RecordingClient::fromHandle(tree->getDrawable())->requests;
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const DrawableRequest& request) {
            return request.kind == DrawableRequest::SET_SHADOWS_ENABLED && !request.flag;
        }));
        EXPECT_FLOAT_EQ(module.getAccumulatedAngle(), ToppleUpdate::FALLEN_ANGLE);
        // Down: the tree and its stump take the toppled death.
        for (Object* dead : {tree, stump}) {
            const auto& received = Tests::DamageTestHarness::body(dead)->received;
            // Exactly one hit each: a tree that dealt its death again on a later frame, or a stump
            // killed twice, would be noticed here.
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].in.deathType, DEATH_TOPPLED);
        }
    }
}

TEST(ToppleUpdateSave, AFallSavedMidwayContinuesIdenticallyAndABadStateIsRefused)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = treeDefinitions();
    bench.typeName = "SideTree";
    bench.moduleTag = "ModuleTag_Topple";
    bench.setup = [](Tests::DamageTestHarness&, Object& tree) { ASSERT_TRUE(tree.topple({0, 1, 0}, 1.0f, 0)); };
    // Three frames in, the tree is still on its way down, so the save has to carry a fall in
    // progress. The 40 frames after it let the loaded tree and the one that ran through be
    // compared further on.
    bench.framesBefore = 3;
    bench.framesAfter = 40;
    Tests::checkSaveRoundTrip(bench);

    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions(treeDefinitions());
    auto* module = Tests::DamageTestHarness::module<ToppleUpdate>(harness.place("SideTree", -1, {0, 0, 0}));
    const std::vector<uint8_t> saved = Tests::savedBytes(*module);
    // From the end: stump, options, reserved byte, yaw frames, yaw step and tilt follow the state.
    const size_t stateAt = saved.size() - 4 - 4 - 1 - 4 - 4 - 4 - 4;
    // The states in use run from upright over falling to down, 0 to 2, so 3 and -1 are the nearest
    // values outside at either end.
    for (int32_t state : {3, -1}) {
        // Each case spoils its own copy, so only the state is wrong and no earlier change is
        // carried along.
        std::vector<uint8_t> bad = saved;
        std::memcpy(bad.data() + stateAt, &state, sizeof(state));
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*module, bad); }), SAVE_CODE_INVALID_DATA) << state;
    }
}

} // namespace
