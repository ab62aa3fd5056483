// The terrain's prop and bib buffers: shared prop models, removal, visibility from the first camera
// change, the 65th model; bib slots, capacity, replacement and the two-part fill; the waypoint
// buffer's routes.
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBibBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DPropBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DWaypointBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/GameEngineDevice/Y3DDevice/TreeFixtures.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/PartitionTestSupport.h"
#include "Tests/Support/ShownMessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tests;

namespace {

// 65 one-box models "Props.M0" .. "Props.M64".
std::string propModelFile()
{
    // All meshes share one container, so a single file serves every "Props.M<n>" name. 65 is one
    // more than the prop buffer has types for.
    ModelFileBuilder builder;
    for (int i = 0; i < 65; ++i) {
        MeshDef mesh;
        mesh.Header.Name = "M" + std::to_string(i);
        mesh.Header.Container = "Props";
        mesh.Shape = Box_Shape(Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f));
        builder.Mesh(mesh);
    }
    return builder.Bytes();
}

// Offers the prop models and a camera that looks down at the origin from (0, -200, 200). No
// partition manager is set up here, so the shroud plays no part in these tests.
class PropBufferTest : public ::testing::Test, public TreeWorld {
protected:
    PropBufferTest()
    {
        files.Add("Props.y3d", propModelFile());
        camera->Set_View_Plane(1.0f, 1.0f);
        camera->Set_Clip_Planes(1.0f, 10000.0f);
        Matrix3D eye;
        Matrix3D::Look_At(eye, Vector3(0.0f, -200.0f, 200.0f), Vector3(0.0f, 0.0f, 0.0f), 0.0f);
        camera->Set_Transform(eye);
    }
    // The camera is reference counted: the fixture gives back the reference it got from new
    // instead of deleting the object.
    ~PropBufferTest() override { camera->Release_Ref(); }
    CameraClass* camera = new CameraClass();
    Y3DPropBuffer props;
};

TEST_F(PropBufferTest, NamesDifferingInCaseShareOneType)
{
    props.addProp(1, Coord3D{0, 0, 0}, 0.0f, 1.0f, "Props.M1");
    props.addProp(2, Coord3D{5, 0, 0}, 0.0f, 2.0f, "PROPS.m1");
    // A model that cannot be found adds neither a prop nor a type, which is why the counts below
    // are 2 and 1 after three calls.
    props.addProp(3, Coord3D{5, 0, 0}, 0.0f, 1.0f, "Props.Missing");
    ASSERT_EQ(props.getPropCount(), 2);
    EXPECT_EQ(props.getTypeCount(), 1);
    EXPECT_EQ(props.getProp(1).type, 0);
    // Sharing a type does not mean sharing the render object: each prop has its own, as position
    // and scale differ.
    EXPECT_NE(props.getProp(0).renderObject, props.getProp(1).renderObject);
}

TEST_F(PropBufferTest, RemovalKeepsLaterIndices)
{
    props.addProp(1, Coord3D{0, 0, 0}, 0.0f, 1.0f, "Props.M1");
    props.addProp(2, Coord3D{500, 0, 0}, 0.0f, 1.0f, "Props.M2");
    // The box reaches 10 around the origin, so it covers the first prop and stays far from the one
    // at x = 500.
    props.removePropsUnderFootprint(Coord3D{0, 0, 0}, GeometryInfo(GEOMETRY_BOX, false, 10.0f, 10.0f, 10.0f), 0.0f);
    // A removed prop keeps its slot, marked by type -1 and a null render object. The count
    // therefore includes removed props, and code that walks the indices has to check the type.
    ASSERT_EQ(props.getPropCount(), 2);
    EXPECT_EQ(props.getProp(0).type, -1);
    EXPECT_EQ(props.getProp(0).renderObject, nullptr);
    EXPECT_EQ(props.getProp(1).type, 1);
    EXPECT_EQ(props.getProp(1).id, 2);
}

TEST_F(PropBufferTest, NothingIsVisibleBeforeTheFirstCameraChange)
{
    props.addProp(1, Coord3D{0, 0, 0}, 0.0f, 1.0f, "Props.M1");
    // This prop is nearer than the far clip plane but about 43 degrees above the view's axis, so
    // it is the edge of the view that excludes it.
    props.addProp(2, Coord3D{0, 5000, 0}, 0.0f, 1.0f, "Props.M1");
    RenderInfoClass info(*camera);
    // Visibility is not worked out when a prop is added. Until viewChanged has been called a draw
    // finds nothing visible, even the prop at the centre of the view.
    props.drawProps(info, false);
    EXPECT_EQ(props.getDrawnCount(), 0);
    props.viewChanged();
    props.drawProps(info, false);
    EXPECT_TRUE(props.getProp(0).visible);
    EXPECT_FALSE(props.getProp(1).visible);
    EXPECT_EQ(props.getDrawnCount(), 1);
    // Without a partition manager a prop counts as clear; forgetting resets to that.
    EXPECT_EQ(props.getProp(0).shroudState, Y3DPropBuffer::SHROUD_CLEAR);
    props.forgetShroudStates();
    EXPECT_EQ(props.getProp(0).shroudState, Y3DPropBuffer::SHROUD_CLEAR);
}

TEST_F(PropBufferTest, TheSixtyFifthModelIsRefusedWithALogLine)
{
    // Models M0 to M63 fill the 64 types. M64 gets no type and its prop is dropped as well, so
    // both counts stop at 64.
    for (int i = 0; i < 65; ++i)
        props.addProp(i, Coord3D{0, 0, 0}, 0.0f, 1.0f, ("Props.M" + std::to_string(i)).c_str());
    EXPECT_EQ(props.getTypeCount(), 64);
    EXPECT_EQ(props.getPropCount(), 64);
    EXPECT_EQ(Log_Lines_Containing("PROPS model Props.M64 refused"), 1u);
}

// ---- bibs ----

class BibBufferTest : public ::testing::Test, public TreeWorld {
protected:
    // A square of side 10 at height 1 whose left edge is at x. The x value lets a test recognise a
    // bib again in the vertex buffer.
    static void quad(Vector3 corners[4], float x)
    {
        corners[0] = Vector3(x, 0, 1);
        corners[1] = Vector3(x + 10, 0, 1);
        corners[2] = Vector3(x + 10, 10, 1);
        corners[3] = Vector3(x, 10, 1);
    }
    // Reads back what fillBuffers wrote, through the test back end, so it has to be called after a
    // fill.
    const Y3DBibBuffer::Vertex* vertices()
    {
        return reinterpret_cast<const Y3DBibBuffer::Vertex*>(
            backend.Buffer_Bytes(bibs.peekVertexBuffer()->Get_Core_Buffer()).data());
    }
    Y3DBibBuffer bibs;
};

TEST_F(BibBufferTest, TheThousandAndFirstIsDroppedAndFreeingMakesRoom)
{
    Vector3 corners[4];
    quad(corners, 0);
    // Id i lands in slot i - 1. The last call finds all 1000 slots taken and is ignored.
    for (int i = 1; i <= 1001; ++i)
        bibs.addBib(corners, static_cast<ObjectID>(i), false);
    EXPECT_EQ(bibs.getBibCount(), 1000);
    bibs.fillBuffers();
    EXPECT_EQ(bibs.getIndexCount(), 6000);
    // Frees slot 499. The next bib added takes that hole, so id 1001, dropped before, now fits and
    // the count is 1000 again.
    bibs.removeBib(static_cast<ObjectID>(500));
    bibs.addBib(corners, static_cast<ObjectID>(1001), false);
    EXPECT_EQ(bibs.getBib(499).objectId, static_cast<ObjectID>(1001));
    EXPECT_EQ(bibs.getBibCount(), 1000);
}

TEST_F(BibBufferTest, TheSameIdReplacesCornersAndHighlight)
{
    Vector3 corners[4];
    quad(corners, 0);
    bibs.addBib(corners, static_cast<ObjectID>(7), false);
    quad(corners, 50);
    bibs.addBib(corners, static_cast<ObjectID>(7), true);
    // Object and drawable ids are told apart: a drawable with the number 7 gets a slot of its own
    // and leaves the bib of object 7 as it was.
    bibs.addBibDrawable(corners, static_cast<DrawableID>(7), false);
    ASSERT_EQ(bibs.getBibCount(), 2);
    EXPECT_EQ(bibs.getBib(0).corners[0].X, 50.0f);
    EXPECT_TRUE(bibs.getBib(0).highlight);
    EXPECT_EQ(bibs.getBib(1).drawableId, static_cast<DrawableID>(7));
    EXPECT_EQ(bibs.getBib(1).objectId, INVALID_ID);
}

TEST_F(BibBufferTest, ThreeHundredBibsFillNormalThenHighlighted)
{
    // A bib's colour is ambient plus diffuse of the first terrain light: red 0.25 + 0.5 = 0.75,
    // green 0.5 + 0.75 = 1.25, blue 0.75 + 0.5 = 1.25.
    global.currentTerrainLighting[0].ambient = {0.25f, 0.5f, 0.75f};
    global.currentTerrainLighting[0].diffuse = {0.5f, 0.75f, 0.5f};
    Vector3 corners[4];
    // Every third bib is highlighted, 100 of the 300, mixed in among the others. The fill has to
    // sort them into two runs so that each can be drawn with one call.
    for (int i = 1; i <= 300; ++i) {
        quad(corners, static_cast<float>(i) * 20.0f);
        bibs.addBib(corners, static_cast<ObjectID>(i), i % 3 == 0);
    }
    bibs.fillBuffers();
    EXPECT_EQ(bibs.getIndexCount(), 300 * 6);
    EXPECT_EQ(bibs.getVertexCount(), 300 * 4);
    EXPECT_EQ(bibs.getNormalVertexCount(), 200 * 4);
    EXPECT_EQ(bibs.getNormalIndexCount(), 200 * 6);
    // The 200 normal bibs take vertices 0 to 799 at four each, so the highlighted ones begin at
    // 800.
    const Y3DBibBuffer::Vertex* v = vertices();
    // The first highlighted bib (id 3, x = 60) starts the second part.
    EXPECT_EQ(v[800].x, 60.0f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[2].v, 0.0f);
    // 0.75 -> 191, 1.25 -> capped 255, 1.25 -> 255.
    EXPECT_EQ(v[0].diffuse, 0xFFBFFFFFu);
    // Clearing the highlights alone does not move vertices; the fill after it puts all 300 bibs
    // into the normal part.
    bibs.removeHighlighting();
    bibs.fillBuffers();
    EXPECT_EQ(bibs.getNormalIndexCount(), 300 * 6);
}

// ---- waypoints ----

using WaypointBufferTest = PropBufferTest;

TEST_F(WaypointBufferTest, NothingSelectedDrawsNothing)
{
    Y3DWaypointBuffer waypoints;
    RenderInfoClass info(*camera);
    waypoints.drawWaypoints(info); // no interface
    EXPECT_EQ(waypoints.getLinesDrawn(), 0);
    QuietInGameUI ui;
    InGameUI* previous = TheInGameUI;
    // The global interface is swapped for one with no selection and put back before the checks, so
    // no later test meets a pointer to this local object.
    TheInGameUI = &ui;
    waypoints.setWaypointMode(true);
    waypoints.drawWaypoints(info);
    TheInGameUI = previous;
    EXPECT_EQ(waypoints.getLinesDrawn(), 0);
    EXPECT_EQ(waypoints.getNodesDrawn(), 0);
}

TEST_F(WaypointBufferTest, ALongPathHasANodeAtEveryWaypointAndALineThroughTheFirst512)
{
    std::vector<Vector3> path;
    for (int i = 0; i < 600; ++i)
        path.emplace_back(static_cast<float>(i), 1.0f, 0.0f);
    // The line has the start point and then at most 512 waypoints, 513 points in all, ending at
    // path[511] with x = 511. The nodes have no such limit.
    const Y3DWaypointBuffer::Route route = Y3DWaypointBuffer::waypointRoute(Vector3(-1, 0, 0), path, 0);
    EXPECT_EQ(route.nodes.size(), 600u);
    ASSERT_EQ(route.points.size(), 513u);
    EXPECT_EQ(route.points[0].X, -1.0f);
    EXPECT_EQ(route.points[512].X, 511.0f);
    // From a later index only the rest.
    EXPECT_EQ(Y3DWaypointBuffer::waypointRoute(Vector3(), path, 590).nodes.size(), 10u);
}

TEST_F(WaypointBufferTest, RallyRoutesGoStraightOrRoundTheFootprint)
{
    struct Case {
        const char* what;
        float major, minor;
        Vector3 rally;
        std::vector<Vector3> points;
    };
    const Vector3 exit(10, 0, 0);
    const Vector3 natural(30, 0, 0);
    // The footprint's corners lie at (+-major, +-minor). Every route leaves by the exit and the
    // natural rally point; a target in front follows directly, one at x = -100 goes by the corner
    // (20, 10), and the third passes both corners at y = 40.
    const Case cases[] = {
        {"in front", 20, 10, Vector3(100, 0, 0), {exit, natural, Vector3(100, 0, 0)}},
        {"behind: one corner", 20, 10, Vector3(-100, 0, 0), {exit, natural, Vector3(20, 10, 0), Vector3(-100, 0, 0)}},
        {"behind a tall box: two corners",
         20,
         40,
         Vector3(5, 30, 0),
         {exit, natural, Vector3(20, 40, 0), Vector3(-20, 40, 0), Vector3(5, 30, 0)}},
    };
    for (const Case& c : cases) {
        const auto corners = Y3DWaypointBuffer::footprintCorners(Vector3(0, 0, 0), c.major, c.minor, 0.0f);
        const Y3DWaypointBuffer::Route route = Y3DWaypointBuffer::rallyRoute(exit, natural, c.rally, corners);
        // Stops the test on a different length, since the loop below indexes both lists by the
        // expected one.
        ASSERT_EQ(route.points.size(), c.points.size()) << c.what;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(route.points[i].X, c.points[i].X, 1e-4f) << c.what << " " << i;
            EXPECT_NEAR(route.points[i].Y, c.points[i].Y, 1e-4f) << c.what << " " << i;
        }
        // A node at each corner passed and at the natural rally point.
        EXPECT_EQ(route.nodes.size(), c.points.size() - 2) << c.what;
    }
}

} // namespace

// ---- the local player's shroud (a real cell partition; the local player is index 1) ----

namespace {

// Unlike the prop fixture above, this one has a partition, so props and trees ask it what the
// local player sees. The camera looks at (300, 300), where the prop test places its prop.
class CompanionShroudTest : public ::testing::Test, public TreeWorld {
protected:
    CompanionShroudTest()
    {
        files.Add("Props.y3d", propModelFile());
        camera->Set_View_Plane(1.0f, 1.0f);
        camera->Set_Clip_Planes(1.0f, 10000.0f);
        Matrix3D eye;
        Matrix3D::Look_At(eye, Vector3(300.0f, 100.0f, 200.0f), Vector3(300.0f, 300.0f, 0.0f), 0.0f);
        camera->Set_Transform(eye);
    }
    ~CompanionShroudTest() override { camera->Release_Ref(); }
    // Player masks hold one bit per player: index 1 gives 1 << 1 = 0x0002.
    static constexpr uint16_t LOCAL = 0x0002;
    Tests::PartitionFixture partition;
    CameraClass* camera = new CameraClass();
};

TEST_F(CompanionShroudTest, AShroudedPropIsSkippedUntilItsStateIsForgotten)
{
    Y3DPropBuffer props;
    props.addProp(1, Coord3D{300, 300, 0}, 0.0f, 1.0f, "Props.M1");
    props.viewChanged();
    RenderInfoClass info(*camera);
    // The prop is in view, but its cell was never revealed. This draw asks for the state and
    // stores it with the prop.
    props.drawProps(info, false);
    EXPECT_EQ(props.getProp(0).shroudState, Y3DPropBuffer::SHROUD_FULL);
    EXPECT_EQ(props.getDrawnCount(), 0);
    partition.grid.revealAreaForPlayerMask(300.0f, 300.0f, 40.0f, LOCAL);
    props.drawProps(info, false);
    EXPECT_EQ(props.getDrawnCount(), 0) << "the answer is kept";
    // A prop keeps its stored state until this call, so whoever changes what the player sees must
    // call it before the prop can appear.
    props.forgetShroudStates();
    props.drawProps(info, false);
    EXPECT_EQ(props.getProp(0).shroudState, Y3DPropBuffer::SHROUD_CLEAR);
    EXPECT_EQ(props.getDrawnCount(), 1);
}

TEST_F(CompanionShroudTest, ATreeFallingInFogStaysUprightThenLiesDownAtOnce)
{
    auto topples = treeData("Tree.CROWN", "Oak.tga", 1, true);
    // The tree must still be there after its fall, or the last checks would have nothing to look
    // at.
    topples->killWhenFinishedToppling = false;
    buffer->addTree(static_cast<DrawableID>(1), Coord3D{205, 205, 0}, 1.0f, 0.0f, 0.0f, topples.get());
    partition.grid.revealAreaForPlayerMask(205.0f, 205.0f, 40.0f, LOCAL);
    // Revealing and then undoing leaves the cell fogged: seen once, but not in sight now.
    partition.grid.undoRevealAreaForPlayerMask(205.0f, 205.0f, 40.0f, LOCAL);
    Y3DTreeBuffer::Tree& tree = buffer->getTree(0);
    // The fall is set up by hand, with state, direction, speed and transform, so that stepTopple
    // is tested without whatever normally starts a fall.
    tree.toppleState = Y3DTreeBuffer::TOPPLE_FALLING;
    tree.toppleDirection = {1.0f, 0.0f, 0.0f};
    tree.toppleVelocity = 0.1f;
    tree.toppleTransform.Set_Translation(Vector3(205.0f, 205.0f, 0.0f));
    // The first step in fog turns FALLING into FOGGED, and the further ones must not add to the
    // angle either.
    for (int i = 0; i < 5; ++i)
        buffer->stepTopple(tree);
    EXPECT_EQ(tree.toppleState, Y3DTreeBuffer::TOPPLE_FOGGED);
    EXPECT_EQ(tree.fallAngle, 0.0f);
    EXPECT_EQ(tree.toppleTransform.Transform_Vector(Vector3(0, 0, 21)).Z, 21.0f) << "still upright";
    partition.grid.revealAreaForPlayerMask(205.0f, 205.0f, 40.0f, LOCAL);
    // Once in sight the fall is not resumed at 0.1 a step: a single step takes the tree to its
    // final angle and sets the speed to 0.
    buffer->stepTopple(tree);
    EXPECT_EQ(tree.toppleState, Y3DTreeBuffer::TOPPLE_DOWN);
    EXPECT_EQ(tree.toppleVelocity, 0.0f);
    // Turned by the whole 1.521709 radians about y: the crown top lies down along +x.
    const Vector3 top = tree.toppleTransform.Transform_Vector(Vector3(0, 0, 21));
    // The crown top, 21 above the foot, ends about 20.97 along x and 1.03 above the ground.
    EXPECT_NEAR(top.X, 205.0f + 21.0f * std::sin(1.521709f), 1e-3f);
    EXPECT_NEAR(top.Z, 21.0f * std::cos(1.521709f), 1e-3f);
}

} // namespace
