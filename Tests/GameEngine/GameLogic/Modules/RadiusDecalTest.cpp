// The live radius decal: every change reaches the device only through the logic-to-client queue,
// a decal without owner, texture or radius stays empty, the opacity throbs with the logic frame,
// and a loaded decal is empty.

#include "GameEngine/GameClient/System/RadiusDecal.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingRadiusDecals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Template shared by the tests, with values chosen so the expected bytes come out even: an opacity
// of 0.2 is 51 of 255, 1.0 is 255, and the middle, 0.6, is 153.
RadiusDecalTemplate ring()
{
    RadiusDecalTemplate decal;
    decal.texture = "RingTexture";
    decal.opacityMin = 0.2f;
    decal.opacityMax = 1.0f;
    decal.opacityThrobTime = 40;
    // The top byte is set on purpose, so that a test can see it dropped before the colour reaches
    // the device.
    decal.color = 0x7F102030;
    return decal;
}

// The logic's queue and a recording device.
struct DecalWorld {
    Tests::DamageTestHarness harness;
    Tests::RecordingRadiusDecals device;
    const RadiusDecalTemplate shape = ring();
    // Player 0 with a colour of 0. The shape brings a colour of its own, so the owner's is not
    // needed here.
    const RadiusDecalOwner owner{0, 0};
};

TEST(RadiusDecalTest, CreateMoveAndClearReachTheDeviceAsClosures)
{
    Tests::DamageTestHarness harness;
    Tests::RecordingRadiusDecals device;
    const RadiusDecalTemplate shape = ring();
    // The owner's red must not show up later: a template colour other than 0 wins over it.
    const RadiusDecalOwner owner{2, 0x00FF0000};
    RadiusDecal decal;
    // The radius of 50 is recorded as a size of 100, the full width of the decal.
    shape.createDecal({10.0f, 20.0f, 0.0f}, 50.0f, &owner, decal);
    decal.setPosition({30.0f, 40.0f, 0.0f});
    // The decal already counts as live on the logic side, although the device has not heard of it
    // yet.
    EXPECT_FALSE(decal.isEmpty());
    EXPECT_TRUE(device.calls.empty()) << "nothing reaches the device before the queue runs";
    harness.queue.flush();
    ASSERT_EQ(device.shown.size(), 1u);
    // A reference into the device's map, so it is read before the later flush that removes the
    // decal.
    const Tests::RecordingRadiusDecals::Shown& shown = device.shown.begin()->second;
    EXPECT_EQ(shown.shape.color, 0x00102030) << "the template's colour without its alpha";
    EXPECT_EQ(shown.shape.playerIndex, 2);
    decal.clear();
    decal.setPosition({0.0f, 0.0f, 0.0f}); // empty: nothing
    harness.queue.flush();
    EXPECT_EQ(device.calls, (std::vector<std::string>{"add RingTexture 100 10 20", "move 30 40", "remove"}));
    EXPECT_TRUE(decal.isEmpty());
}

TEST(RadiusDecalTest, ADecalWithoutOwnerTextureOrRadiusStaysEmpty)
{
    Tests::DamageTestHarness harness;
    Tests::RecordingRadiusDecals device;
    const RadiusDecalOwner owner{0, 0x00FF0000};
    RadiusDecalTemplate untextured = ring();
    untextured.texture.clear();
    struct Case {
        const char* name;
        RadiusDecalTemplate shape;
        const RadiusDecalOwner* owner;
        float radius;
    };
    // Each row breaks one condition and keeps the other two valid, so a failure points at a single
    // check.
    const Case cases[] = {
        {"no owner", ring(), nullptr, 50.0f},
        {"no texture", untextured, &owner, 50.0f},
        {"radius 0", ring(), &owner, 0.0f},
    };
    for (const Case& c : cases) {
        RadiusDecal decal;
        c.shape.createDecal({}, c.radius, c.owner, decal);
        // On a live decal frame 10 would send the opacity peak; on an empty one it must queue
        // nothing.
        decal.update(10);
        EXPECT_TRUE(decal.isEmpty()) << c.name;
    }
    // One flush after the three cases is enough: a closure queued by one of them would still be
    // waiting here.
    harness.queue.flush();
    EXPECT_TRUE(device.calls.empty());
    // The owner's colour stands in for a template colour of 0.
    RadiusDecalTemplate ownColour = ring();
    ownColour.color = 0;
    RadiusDecal decal;
    ownColour.createDecal({}, 5.0f, &owner, decal);
    harness.queue.flush();
    // The cases above put nothing on the device, so the first entry is this decal.
    EXPECT_EQ(device.shown.begin()->second.shape.color, 0x00FF0000);
}

TEST(RadiusDecalTest, TheOpacityThrobsWithTheLogicFrame)
{
    DecalWorld world;
    RadiusDecal decal;
    world.shape.createDecal({}, 10.0f, &world.owner, decal);
    // A quarter throb at the top, three quarters at the bottom, whole throbs in the middle.
    for (const uint32_t frame : {0u, 10u, 30u, 80u})
        decal.update(frame);
    RadiusDecalTemplate steady = ring();
    steady.opacityThrobTime = 0; // counts as one frame
    RadiusDecal still;
    steady.createDecal({}, 10.0f, &world.owner, still);
    // With a throb of one frame each frame is a whole throb, so frame 7 gives the middle, 153,
    // like frame 80 above.
    still.update(7);
    // Outside 0 to 1 the nearer end; not a number is transparent.
    for (const float opacity : {2.0f, -1.0f, std::nanf("")})
        still.setOpacity(opacity);
    // Both decals share one queue, so the calls arrive in the order they were made, each add
    // before its own opacities.
    world.harness.queue.flush();
    EXPECT_EQ(world.device.calls, (std::vector<std::string>{"add RingTexture 20 0 0", "opacity 153", "opacity 255",
                                                            "opacity 51", "opacity 153", "add RingTexture 20 0 0",
                                                            "opacity 153", "opacity 255", "opacity 0", "opacity 0"}));
}

TEST(RadiusDecalTest, ASavedDecalWritesNothingAndLoadsEmpty)
{
    DecalWorld world;
    RadiusDecal decal;
    world.shape.createDecal({}, 10.0f, &world.owner, decal);
    Tests::SnapshotXfer<Tests::RecordingXfer> out;
    decal.xfer(out);
    EXPECT_TRUE(out.bytes().empty());
    Tests::SnapshotXfer<Tests::ReplayXfer> in(std::vector<uint8_t>{});
    // Loading runs over a live decal with no bytes to read, so what empties it is the load itself.
    decal.xfer(in);
    EXPECT_TRUE(decal.isEmpty());
    EXPECT_EQ(decal.getTemplate(), nullptr);
    // The add is still queued as well: this flush runs the add and then the removal.
    world.harness.queue.flush();
    EXPECT_TRUE(world.device.shown.empty()) << "the device's decal is removed";
}

} // namespace
