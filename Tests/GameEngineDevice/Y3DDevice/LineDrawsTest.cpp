// The line draws: laser beams, tracers, projectile streams and ropes.

#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DLineDraws.h"
#include "Renderer/YY3D2/Common/renderdevice/Line3D.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"
#include "Tests/Support/ClientModuleWorld.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Tests;

namespace {

// Object types for these tests. Each has exactly one Draw entry, so a drawable's draw module is at
// index 0. TestBeam also has a LaserUpdate because one test sets up real beams between objects.
// TestDimBeam has inner alpha 0, and TestNoBeams asks for 0 beams and 1000 segments to reach both
// ends of the limits.
const char* const LineTypes =
    "Object TestBeam\n  Draw = Y3DLaserDraw ModuleTag_Draw\n    NumBeams = 3\n    InnerBeamWidth = 1\n"
    "    OuterBeamWidth = 3\n    InnerColor = R:255 G:0 B:0 A:255\n    OuterColor = R:0 G:0 B:255 A:255\n"
    "    ScrollRate = 7\n  End\n  ClientUpdate = LaserUpdate ModuleTag_Laser\n  End\nEnd\n"
    "Object TestDimBeam\n  Draw = Y3DLaserDraw ModuleTag_Draw\n    NumBeams = 3\n"
    "    InnerColor = R:255 G:0 B:0 A:0\n    OuterColor = R:0 G:0 B:255 A:255\n  End\nEnd\n"
    "Object TestNoBeams\n  Draw = Y3DLaserDraw ModuleTag_Draw\n    NumBeams = 0\n    Segments = 1000\n  End\nEnd\n"
    "Object TestTracer\n  Draw = Y3DTracerDraw ModuleTag_Draw\n  End\nEnd\n"
    "Object TestRope\n  Draw = Y3DRopeDraw ModuleTag_Draw\n  End\nEnd\n"
    "Object TestStream\n  Draw = Y3DProjectileStreamDraw ModuleTag_Draw\n    Width = 2\n  End\nEnd\n";

// Holds a client world with the types above and a scene for the lines. The tests make their
// drawables after the constructor has run, so module kinds, types and scene are in place by then.
class LineWorld : public ::testing::Test {
protected:
    LineWorld()
    {
        // The draw kinds must be known before the types are loaded, since the text names them in
        // its Draw entries.
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            world.particles.c.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType,
                                                           build.name, MODULE_IFACE_DRAW);
        world.particles.c.h.load(LineTypes);
        TheDrawModuleScene = scene;
    }
    ~LineWorld() override
    {
        world.client.setRenderOnlyMarkers(false, false);
        // The head is fetched again on each pass because discarding a drawable changes the list.
        // This loop must run before the scene pointer is cleared and the scene released, so the
        // draw modules go while their scene still exists.
        while (world.client.drawableListHead() != nullptr)
            world.client.discardDrawable(world.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        // Gives up the reference the fixture has held since creating the scene. The world member
        // is destroyed only after this body, which is why the drawables are discarded by hand
        // above.
        scene->Release_Ref();
    }
    template <class T>
    static T& draw(Drawable* drawable)
    {
        auto* module = dynamic_cast<T*>(drawable->drawModulesWithoutPush()[0]);
        EXPECT_NE(module, nullptr);
        return *module;
    }
    // Draws the module once without moving the world's frame counter, so the tests count a
    // module's progress in calls of this.
    static void frame(DrawModule& module) { module.doDrawModule(nullptr); }

    ClientModuleWorld world;
    SimpleSceneClass* scene = new SimpleSceneClass;
};

using LineDrawTest = LineWorld;

TEST(LineDrawRules, ScrollRatesBetweenFiveAndAHundredBecomeFive)
{
    // The rule works on the size and keeps the sign: -50 becomes -5. The ends 5 and 100 come back
    // as they are, and so do values outside the range, such as 150 and -3.
    const float cases[][2] = {{7.0f, 5.0f}, {-50.0f, -5.0f},  {150.0f, 150.0f},
                              {5.0f, 5.0f}, {100.0f, 100.0f}, {-3.0f, -3.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(Y3DLaserDraw::clampedScrollRate(c[0]), c[1]) << c[0];
}

TEST(LineDrawRules, AnArcNeedsMoreThanOneSegment)
{
    Y3DLaserDrawModuleData data;
    data.arcHeight = 10.0f;
    const Vector3 start(0.0f, 0.0f, 5.0f);
    const Vector3 end(100.0f, 0.0f, 5.0f);
    Vector3 p0;
    Vector3 p1;
    // The data still has its default of one segment, so the arc height of 10 has no effect and the
    // line runs flat at Z 5.
    Y3DLaserDraw::segmentPoints(data, start, end, 0, p0, p1);
    EXPECT_EQ(p0.Z, 5.0f);
    EXPECT_EQ(p1.X, 100.0f);
    EXPECT_EQ(p1.Z, 5.0f) << "one segment: straight";
    // With two segments the first one ends halfway, at X 50. The arc peaks there, so its Z is 5 +
    // 10 = 15, while the start stays at 5.
    data.segments = 2;
    Y3DLaserDraw::segmentPoints(data, start, end, 0, p0, p1);
    EXPECT_NEAR(p1.X, 50.0f, 1e-4f);
    EXPECT_NEAR(p1.Z, 15.0f, 1e-4f) << "the middle is raised by the whole height";
    EXPECT_NEAR(p0.Z, 5.0f, 1e-4f) << "the ends are not raised";
}

TEST(LineDrawRules, StreamsAreCutIntoRunsOfLiveProjectiles)
{
    // A position at the origin marks a projectile that is gone, and it ends the run before it.
    const Coord3D p1{1, 0, 0}, p2{2, 0, 0}, p3{3, 0, 0}, p4{4, 0, 0}, p5{5, 0, 0}, gone{0, 0, 0};
    // A limit of 0 means no limit. The gap splits the list into {1, 2} and {3, 4, 5}, with the
    // points in their given order.
    auto runs = Y3DProjectileStreamDraw::streamRuns({p1, p2, gone, p3, p4, p5}, 0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[1].size(), 3u);
    EXPECT_EQ(runs[1][0].X, 3.0f);
    // A line needs two points, so the single points on either side of the gap give no run at all.
    EXPECT_TRUE(Y3DProjectileStreamDraw::streamRuns({p1, gone, p2}, 0).empty()) << "no run of two";
    // The limit counts back from the end of the list, so p4 and p5 remain and the earlier run {p1,
    // p2} disappears completely.
    runs = Y3DProjectileStreamDraw::streamRuns({p1, p2, gone, p3, p4, p5}, 2);
    ASSERT_EQ(runs.size(), 1u) << "MaxSegments 2: only the newest two points";
    EXPECT_EQ(runs[0][0].X, 4.0f);
}

TEST_F(LineDrawTest, BeamsBlendFromTheInnerToTheOuterColour)
{
    auto& beam = draw<Y3DLaserDraw>(world.make("TestBeam"));
    // Beam 1 of 3 lies halfway between inner and outer: red (1, 0, 0) and blue (0, 0, 1) give
    // (0.5, 0, 0.5), and widths 1 and 3 give 2.
    const Vector3 middle = beam.line(1, 0)->Peek_Line_Renderer().Get_Color();
    EXPECT_NEAR(middle.X, 0.5f, 1e-5f);
    EXPECT_NEAR(middle.Z, 0.5f, 1e-5f);
    EXPECT_NEAR(beam.line(1, 0)->Get_Width(), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(beam.getLaserTemplateWidth(), 3.0f);

    auto& dim = draw<Y3DLaserDraw>(world.make("TestDimBeam"));
    // With inner alpha 0 there is no blend at all: even the outermost beam stays red, although
    // OuterColor is an opaque blue.
    for (uint32_t b = 0; b < 3; ++b) {
        const Vector3 colour = dim.line(b, 0)->Peek_Line_Renderer().Get_Color();
        EXPECT_EQ(colour.X, 1.0f) << b;
        EXPECT_EQ(colour.Z, 0.0f) << b << ": inner alpha 0 keeps every beam inner";
    }

    auto& none = draw<Y3DLaserDraw>(world.make("TestNoBeams"));
    EXPECT_NE(none.line(0, 0), nullptr) << "NumBeams 0 reads as one beam";
    EXPECT_NE(none.line(0, 63), nullptr) << "Segments at most 64";
    // Valid segment indices are 0 to 63. An index past the end gives null, which lets the test
    // find the limit without a separate count.
    EXPECT_EQ(none.line(0, 64), nullptr);
}

TEST_F(LineDrawTest, ASupersededLaserKeepsItsLinesAtWidthZero)
{
    // Both beams join the same two posts, 100 apart, which makes one of them a duplicate of the
    // other.
    Object* source = world.place("TestPost", 0.0f);
    Object* target = world.place("TestPost", 100.0f);
    Drawable* first = world.make("TestBeam");
    Drawable* second = world.make("TestBeam");
    ClientModuleWorld::module<LaserUpdate>(first)->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    auto* update = ClientModuleWorld::module<LaserUpdate>(second);
    update->setupBeam(source, target, nullptr, nullptr, AsciiString(), 0);
    // The test doesn't depend on which of the two gives way. It asks the second, assumes the first
    // otherwise, and the assertion below confirms that the chosen one really is the duplicate.
    Drawable* superseded = update->isDuplicateBeam() ? second : first;
    ASSERT_TRUE(ClientModuleWorld::module<LaserUpdate>(superseded)->isDuplicateBeam());
    Drawable* owner = superseded == first ? second : first;

    auto& kept = draw<Y3DLaserDraw>(owner);
    // The draw takes its end points from the drawable's LaserUpdate, so after one frame point 1
    // lies at the target, X 100.
    frame(kept);
    EXPECT_EQ(kept.line(0, 0)->Get_Num_Points(), 2);
    EXPECT_GT(kept.line(0, 0)->Get_Width(), 0.0f);
    EXPECT_NEAR(kept.line(0, 0)->Get_Point(1).X, 100.0f, 1e-3f);

    auto& dropped = draw<Y3DLaserDraw>(superseded);
    // Read before the draw, because TestBeam has a scroll rate and a drawn beam's texture would
    // move. An unchanged offset shows that the superseded beam skipped that step.
    const float offset = dropped.line(0, 0)->Peek_Line_Renderer().Get_V_Offset();
    frame(dropped);
    EXPECT_TRUE(dropped.superseded());
    EXPECT_EQ(dropped.line(0, 0)->Get_Num_Points(), 2) << "its lines stay";
    // Width 0 is what hides the beam. The line objects are kept, so code that asks for them still
    // gets valid lines.
    EXPECT_EQ(dropped.line(0, 0)->Get_Width(), 0.0f);
    EXPECT_EQ(dropped.line(0, 0)->Peek_Line_Renderer().Get_V_Offset(), offset) << "no scrolling";
}

TEST_F(LineDrawTest, ATracerMovesAlongItsAxisAndFadesTowardsItsExpiry)
{
    Drawable* drawable = world.make("TestTracer");
    auto& tracer = draw<Y3DTracerDraw>(drawable);
    // The first argument is the distance moved per draw and the last is the opacity that the fade
    // below starts from.
    tracer.setTracerParms(0.0f, 10.0f, 1.0f, RGBColor{1.0f, 0.5f, 0.0f}, 1.0f);
    frame(tracer);
    frame(tracer);
    ASSERT_NE(tracer.line(), nullptr);
    EXPECT_EQ(tracer.line()->Get_Transform().Get_Translation().X, 0.0f) << "speed 0 never moves";
    // New parameters don't put the tracer back at its start: it is still at X 0 and one draw takes
    // it to 3.
    tracer.setTracerParms(3.0f, 10.0f, 1.0f, RGBColor{1.0f, 0.5f, 0.0f}, 1.0f);
    frame(tracer);
    EXPECT_EQ(tracer.line()->Get_Transform().Get_Translation().X, 3.0f);
    // Render-only frames draw the same moment again, so they must not advance the tracer;
    // otherwise its speed would depend on the render rate.
    world.client.setRenderOnlyMarkers(false, true);
    frame(tracer);
    EXPECT_EQ(tracer.line()->Get_Transform().Get_Translation().X, 3.0f) << "render-only frames keep it";
    world.client.setRenderOnlyMarkers(false, false);

    // With four frames left, a draw takes away a quarter of the current opacity: 1 - 1/4 = 0.75.
    // The line must receive the same value as the module reports.
    drawable->setExpirationFrame(world.frame() + 4);
    frame(tracer);
    EXPECT_NEAR(tracer.opacity(), 0.75f, 1e-5f) << "a quarter of the opacity with four frames left";
    EXPECT_NEAR(tracer.line()->Get_Opacity(), 0.75f, 1e-5f);
    // The world's frame has not moved since the last draw, so this further loss comes from drawing
    // alone.
    frame(tracer);
    EXPECT_LT(tracer.opacity(), 0.75f) << "and again each frame";
}

TEST_F(LineDrawTest, ARopeIsAtLeastOneLongAndItsSaveRebuildsTheSegments)
{
    auto& rope = draw<Y3DRopeDraw>(world.make("TestRope"));
    rope.initRopeParms(0.5f, 1.0f, RGBColor{0.2f, 0.2f, 0.2f}, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(rope.ropeLength(), 1.0f);
    ASSERT_EQ(rope.segments().size(), 1u) << "length 0.5: one segment of length 1";
    EXPECT_NEAR(rope.segments()[0].inner->Get_Length(), 1.0f, 1e-5f);

    // The wobble length is raised from 0 to 0.1. A rope of 100 would then need 1000 segments, and
    // the count stops at 256.
    rope.initRopeParms(100.0f, 1.0f, RGBColor{}, 0.0f, 0.5f, 0.1f);
    EXPECT_EQ(rope.wobbleLength(), 0.1f) << "a wobble length of 0 would cut the rope without end";
    EXPECT_EQ(rope.segments().size(), 256u);

    // Length 30 cut at wobble length 10 gives three segments, the count that the loaded copy must
    // reach again below.
    rope.initRopeParms(30.0f, 1.0f, RGBColor{}, 10.0f, 0.5f, 0.1f);
    rope.setRopeCurLen(20.0f);
    // Sets speed 1, maximum 2 and acceleration 3. The draw first lowers the rope by the old speed,
    // giving a drop of 1, and then raises the speed to 1 + 3 = 4, which is cut to 2.
    rope.setRopeSpeed(1.0f, 2.0f, 3.0f);
    frame(rope);
    EXPECT_EQ(rope.drop(), 1.0f);
    EXPECT_EQ(rope.dropSpeed(), 2.0f) << "the drop speed is limited to the maximum";
    RecordingXfer save;
    rope.xfer(save);
    const std::vector<uint8_t> saved = save.bytes();
    // The copy is never initialised, so whatever it shows after the load came from the saved
    // bytes.
    auto& copy = draw<Y3DRopeDraw>(world.make("TestRope"));
    ReplayXfer load(saved);
    copy.xfer(load);
    EXPECT_TRUE(copy.segments().empty()) << "a load drops the segments";
    frame(copy);
    EXPECT_EQ(copy.segments().size(), 3u) << "the next draw rebuilds them";
    EXPECT_EQ(copy.ropeLength(), 30.0f);

    std::vector<uint8_t> bad = saved;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The drop is the last value in the save, so overwriting the final four bytes changes it and
    // leaves everything before it valid.
    std::memcpy(bad.data() + bad.size() - 4, &nan, 4);
    ReplayXfer badLoad(bad);
    EXPECT_EQ(thrownXferStatus([&] { copy.xfer(badLoad); }), XFER_STATUS_BAD_VALUE) << "a drop that is not finite";
}

TEST_F(LineDrawTest, AStreamDrawsItsRunsAndDropsTheRest)
{
    auto& stream = draw<Y3DProjectileStreamDraw>(world.make("TestStream"));
    const Vector3 a(1, 0, 0), b(2, 0, 0), c(3, 0, 0);
    // Each run becomes one line, with the width taken from the type's data.
    stream.showRuns({{a, b}, {b, c}});
    ASSERT_EQ(stream.lines().size(), 2u);
    EXPECT_EQ(stream.lines()[0]->Get_Width(), 2.0f);
    // The shroud only takes the lines out of the scene. They stay in the list, and lifting the
    // shroud puts the same lines back without another showRuns call.
    stream.setFullyObscuredByShroud(true);
    EXPECT_FALSE(stream.lines()[0]->Is_In_Scene());
    stream.setFullyObscuredByShroud(false);
    EXPECT_TRUE(stream.lines()[0]->Is_In_Scene());
    // One run after two: the surplus line is dropped and the one that remains now holds all three
    // points.
    stream.showRuns({{a, b, c}});
    ASSERT_EQ(stream.lines().size(), 1u);
    EXPECT_EQ(stream.lines()[0]->Get_Num_Points(), 3);
}

} // namespace
