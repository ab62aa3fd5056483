// Vision over time: growth, hold and shrink of the shroud-clearing range by the countdown, the range
// handed to the object only at hand-over frames, the native range without a player, the ring of
// decals, and a reloaded module finding its phase from the countdown.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DynamicShroudClearingRangeUpdate.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingRadiusDecals.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

std::string spyDefinition(const std::string& fields)
{
    return "Object Spy\n  ShroudClearingRange = 300\n"
           "  Behavior = DynamicShroudClearingRangeUpdate ModuleTag_Vision\n" +
           fields +
           "    GridDecalTemplate\n      Texture = RingTexture\n      OnlyVisibleToOwningPlayer = No\n    End\n"
           "  End\nEnd\n";
}

struct VisionWorld {
    explicit VisionWorld(const std::string& fields, int32_t player = 0)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(spyDefinition(fields));
        spy = player >= 0 ? harness.place("Spy", player, {}) : harness.create("Spy", &unowned);
        if (spy == nullptr)
            return;
        if (player < 0)
            spy->setPosition(DamageTestHarness::at({}));
        vision = DamageTestHarness::module<DynamicShroudClearingRangeUpdate>(spy);
        harness.runFrame(); // the frame of the creation: the module runs from the next one on
    }
    // Runs the frames; answers the object's range after each.
    std::vector<float> run(int frames)
    {
        std::vector<float> ranges;
        for (int frame = 0; frame < frames; ++frame) {
            harness.runFrame();
            ranges.push_back(spy->getShroudClearingRange());
        }
        harness.queue.flush();
        return ranges;
    }
    Tests::RecordingRadiusDecals decals;
    Tests::FakeTeam unowned{nullptr, ""}; // a team without a player; outlives the objects
    DamageTestHarness harness;
    Object* spy = nullptr;
    DynamicShroudClearingRangeUpdate* vision = nullptr;
};

TEST(DynamicShroudClearingRangeTest, AGrowTimeOfZeroReachesTheNativeRangeInOneFrame)
{
    VisionWorld world("    ShrinkDelay = 3000\n    ShrinkTime = 1000\n    FinalVision = 50\n");
    ASSERT_NE(world.vision, nullptr);
    EXPECT_EQ(world.vision->getNativeRange(), 300.0f);
    EXPECT_EQ(world.run(1), std::vector<float>{300.0f});
    EXPECT_EQ(world.vision->getState(), DynamicShroudClearingRangeUpdate::SUSTAINING);
    // Shrinking from frame 90 on reaches the final vision at the end and stops there.
    world.run(120);
    EXPECT_EQ(world.spy->getShroudClearingRange(), 50.0f);
    EXPECT_EQ(world.vision->getState(), DynamicShroudClearingRangeUpdate::DONE);
}

TEST(DynamicShroudClearingRangeTest, TheObjectsRangeChangesOnlyAtHandOverFrames)
{
    VisionWorld world("    ShrinkDelay = 3000\n    ShrinkTime = 1000\n    GrowTime = 1000\n"
                      "    GrowInterval = 333\n    ChangeInterval = 1000\n");
    const std::vector<float> ranges = world.run(60);
    std::vector<int> changes;
    float last = 300.0f; // the type's own range
    for (size_t frame = 0; frame < ranges.size(); ++frame)
        if (ranges[frame] != last) {
            changes.push_back(static_cast<int>(frame));
            last = ranges[frame];
        }
    // Every 11 frames while growing (each frame adds 10), then every 31 frames at the native range.
    EXPECT_EQ(changes, (std::vector<int>{0, 11, 22, 33}));
    EXPECT_EQ(ranges[0], 10.0f);
    EXPECT_EQ(ranges[33], 300.0f);
}

TEST(DynamicShroudClearingRangeTest, ARingOfDecalsSweepsOutWhileTheRangeGrowsAndGoesWhenItHolds)
{
    VisionWorld world("    ShrinkDelay = 3000\n    ShrinkTime = 1000\n    GrowDelay = 100\n    GrowTime = 1000\n");
    world.run(1);
    ASSERT_EQ(world.decals.shown.size(), 30u);
    for (const auto& [key, decal] : world.decals.shown) {
        EXPECT_EQ(static_cast<int>(decal.position.x) % 23, 0);
        EXPECT_EQ(static_cast<int>(decal.position.y) % 23, 0);
        EXPECT_EQ(decal.shape.size, 200.0f);
        EXPECT_EQ(decal.opacity, 255) << "nothing of the range has grown yet";
    }
    world.run(3 + 20);
    EXPECT_LT(world.decals.shown.begin()->second.opacity, 255) << "fading as the range grows";
    world.run(20);
    EXPECT_TRUE(world.decals.shown.empty()) << "removed once the range holds";
}

TEST(DynamicShroudClearingRangeTest, WithoutAControllingPlayerTheNativeRangeIs200)
{
    VisionWorld world("    ShrinkDelay = 3000\n    ShrinkTime = 1000\n", -1);
    ASSERT_NE(world.vision, nullptr);
    ASSERT_EQ(world.spy->getControllingPlayer(), nullptr);
    EXPECT_EQ(world.vision->getNativeRange(), 200.0f);
    world.run(1);
    EXPECT_TRUE(world.decals.shown.empty()) << "no player: the decals stay empty";
}

TEST(DamageModuleSaveTest, AReloadedShroudRangeModuleFindsItsPhaseFromTheCountdown)
{
    const char* const fields =
        "    ShrinkDelay = 2000\n    ShrinkTime = 1000\n    GrowDelay = 200\n    GrowTime = 500\n"
        "    GrowInterval = 100\n    ChangeInterval = 200\n    FinalVision = 40\n";
    for (const uint32_t split : {3u, 12u, 40u, 70u}) { // before, while growing, holding, shrinking
        Tests::ModuleBenchCase bench;
        bench.definitions = spyDefinition(fields);
        bench.typeName = "Spy";
        bench.moduleTag = "ModuleTag_Vision";
        bench.framesBefore = split;
        bench.framesAfter = 30;
        Tests::checkSaveRoundTrip(bench);
    }
    Tests::ModuleBenchCase bench;
    bench.definitions = spyDefinition(fields);
    bench.typeName = "Spy";
    bench.moduleTag = "ModuleTag_Vision";
    std::vector<uint8_t> bad = Tests::runModuleBench(bench).savedAtSplit;
    // Countdown and total follow the base's part: 41 bytes from the end.
    const size_t countdown = bad.size() - 41;
    bad[countdown] = 0xFF; // above the total of 90
    VisionWorld world(fields);
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*world.vision, bad); }), XFER_STATUS_BAD_VALUE);
}

} // namespace
