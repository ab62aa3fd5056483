// Tread tracks: width from the tread bones, transparent strip ends, spacing, the edge ring, the
// MakeTrackMarks switch, fading back to the free list, the clamped limits and the batched draw.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/RecordingBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

constexpr uint32_t DRAW_SLOT = 46;

// A model with the two tread bones at (0, -5, 0) and (0, 7, 0), or without them.
class TreadModel final : public RenderObjClass {
public:
    explicit TreadModel(bool bones) : m_bones(bones)
    {
        m_left.Set_Translation(Vector3(0.0f, -5.0f, 0.0f));
        m_right.Set_Translation(Vector3(0.0f, 7.0f, 0.0f));
    }
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override {}
    int32_t Get_Bone_Index(const char* name) override
    {
        if (!m_bones)
            return 0;
        return std::strcmp(name, "TREADFX01") == 0 ? 1 : std::strcmp(name, "TREADFX02") == 0 ? 2 : 0;
    }
    const Matrix3D& Get_Bone_Transform(int32_t bone) override { return bone == 1 ? m_left : m_right; }

private:
    bool m_bones;
    Matrix3D m_left;
    Matrix3D m_right;
};

class TerrainTracksTest : public ::testing::Test {
protected:
    TerrainTracksTest() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        global.maxTerrainTracks = 4;
        global.makeTrackMarks = true;
        RenderDevice::Set_Render_Backend(&backend);
        YY3D::Sync(1000);
    }
    ~TerrainTracksTest() override
    {
        tracks.reset();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
        YY3D::Sync(0);
    }
    TerrainTracksRenderObjClassSystem& manager()
    {
        if (tracks == nullptr) {
            tracks = std::make_unique<TerrainTracksRenderObjClassSystem>();
            tracks->init(nullptr);
        }
        return *tracks;
    }
    TerrainTracksRenderObjClass* bind(bool bones = false)
    {
        auto* model = new TreadModel(bones);
        TerrainTracksRenderObjClass* track = manager().bindTrack(model, 10.0f, "");
        model->Release_Ref();
        return track;
    }
    // Drives the track along x from 0 in steps of `step`, `points` points.
    static void drive(TerrainTracksRenderObjClass& track, int points, float step = 10.0f, float from = 0.0f)
    {
        for (int i = 0; i < points; ++i)
            track.addTrackPoint(from + static_cast<float>(i) * step, 0.0f);
    }

    GlobalData global;
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
    std::unique_ptr<TerrainTracksRenderObjClassSystem> tracks;
};

TEST_F(TerrainTracksTest, WidthComesFromTheTreadBonesPlusFourElseFourteen)
{
    TerrainTracksRenderObjClass* plain = bind(false);
    TerrainTracksRenderObjClass* treads = bind(true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(treads, nullptr);
    EXPECT_EQ(plain->width(), 14.0f);
    EXPECT_EQ(treads->width(), 16.0f); // bones 12 apart
    // The cross-section spans the width across the direction of travel, 2 above the ground.
    drive(*treads, 3);
    const auto& edge = treads->edgeFromOldest(1);
    EXPECT_EQ(edge.left, Vector3(20.0f, 8.0f, 2.0f));
    EXPECT_EQ(edge.right, Vector3(20.0f, -8.0f, 2.0f));
    EXPECT_EQ(manager().usedCount(), 2);
    EXPECT_EQ(manager().freeCount(), 2);
    bind();
    bind();
    EXPECT_EQ(bind(), nullptr); // four tracks only
}

TEST_F(TerrainTracksTest, StripEndsAreTransparentAndShortMovesAddNothing)
{
    TerrainTracksRenderObjClass& track = *bind();
    track.addTrackPoint(0.0f, 0.0f); // the first point: no edge
    EXPECT_EQ(track.edgesInUse(), 0);
    track.addTrackPoint(9.9f, 0.0f); // below the spacing
    EXPECT_EQ(track.edgesInUse(), 0);
    drive(track, 4, 10.0f, 10.0f); // 10, 20, 30, 40
    ASSERT_EQ(track.edgesInUse(), 4);
    EXPECT_EQ(track.edgeFromOldest(0).alpha, 0.0f); // the first edge after binding
    EXPECT_EQ(track.edgeFromOldest(2).alpha, 1.0f);
    // v alternates with the parity of the edges added.
    EXPECT_EQ(track.edgeFromOldest(0).leftV, 1.0f);
    EXPECT_EQ(track.edgeFromOldest(1).leftV, 0.0f);
    track.setAirborne();
    track.addTrackPoint(50.0f, 0.0f);
    EXPECT_EQ(track.edgeFromOldest(4).alpha, 0.0f); // after a restart
    track.addTrackPoint(55.0f, 0.0f);               // standing nearly still
    EXPECT_EQ(track.edgesInUse(), 5);
    track.endTrack(70.0f, 0.0f);
    ASSERT_EQ(track.edgesInUse(), 6);
    EXPECT_EQ(track.edgeFromOldest(5).alpha, 0.0f); // the closing edge
    EXPECT_TRUE(track.isEnded());
    // Non-finite points give no edge.
    track.addTrackPoint(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    track.addTrackPoint(0.0f, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(track.isStarted());
}

TEST_F(TerrainTracksTest, MoreEdgesThanTheLimitOverwriteTheOldest)
{
    global.maxTankTrackEdges = 5;
    TerrainTracksRenderObjClass& track = *bind();
    drive(track, 9); // first point then 8 edges at x 10..80
    EXPECT_EQ(track.edgesInUse(), 5);
    EXPECT_EQ(track.edgeFromOldest(0).left.X, 40.0f);
    EXPECT_EQ(track.edgeFromOldest(4).left.X, 80.0f);
    EXPECT_EQ(track.edgesAdded(), 8);
}

TEST_F(TerrainTracksTest, LimitsAreClampedAndOpaqueEdgesNeverExceedThem)
{
    const struct {
        int32_t edges, opaque, wantEdges, wantOpaque;
    } cases[] = {{1, 25, 2, 2}, {300, 25, 200, 25}, {100, 150, 100, 100}, {50, 10, 50, 10}};
    for (const auto& c : cases) {
        global.maxTankTrackEdges = c.edges;
        global.maxTankTrackOpaqueEdges = c.opaque;
        manager().reloadSettings();
        EXPECT_EQ(manager().edgeLimit(), c.wantEdges) << c.edges;
        EXPECT_EQ(manager().opaqueEdges(), c.wantOpaque) << c.edges;
        EXPECT_EQ(manager().peekIndexBuffer()->Get_Index_Count(), (c.wantEdges - 1) * 6);
    }
    // The shared pattern: (2i, 2i + 1, 2i + 3), (2i, 2i + 3, 2i + 2).
    const auto& bytes = backend.Buffer_Bytes(manager().peekIndexBuffer()->Get_Core_Buffer());
    const auto* indices = reinterpret_cast<const uint16_t*>(bytes.data());
    EXPECT_EQ((std::vector<uint16_t>(indices + 6, indices + 12)), (std::vector<uint16_t>{2, 3, 5, 2, 5, 4}));
}

TEST_F(TerrainTracksTest, WithMarksOffTracksStopGrowingAndDrawingButStillFade)
{
    global.maxTankTrackFadeDelay = 1000;
    TerrainTracksRenderObjClass& track = *bind();
    drive(track, 4);
    ASSERT_EQ(track.edgesInUse(), 3);
    global.makeTrackMarks = false;
    for (int frame = 0; frame < 5; ++frame) {
        manager().updateFading();
        track.addTrackPoint(100.0f + 20.0f * static_cast<float>(frame), 0.0f);
    }
    EXPECT_EQ(track.edgesInUse(), 3);
    CameraClass camera;
    RenderInfoClass info(camera);
    track.Render(info);
    EXPECT_EQ(manager().edgesToDraw(), 0);
    backend.Clear_Calls();
    manager().drawTracks();
    EXPECT_EQ(backend.Count(DRAW_SLOT), 0u);
    YY3D::Sync(1000 + 1000);
    manager().updateFading();
    EXPECT_EQ(track.edgesInUse(), 0);
}

TEST_F(TerrainTracksTest, UnboundTracksReturnToTheFreeListOnceFaded)
{
    global.maxTankTrackFadeDelay = 1000;
    TerrainTracksRenderObjClass* driven = bind();
    TerrainTracksRenderObjClass* parked = bind();
    drive(*driven, 4);
    TerrainTracksRenderObjClassSystem::detachFromDrawable(driven);
    TerrainTracksRenderObjClassSystem::detachFromDrawable(parked); // never moved a spacing
    manager().updateFading();
    EXPECT_EQ(manager().usedCount(), 1); // the parked one went at once
    EXPECT_FALSE(parked->isBound());
    YY3D::Sync(1000 + 999);
    manager().updateFading();
    EXPECT_EQ(manager().usedCount(), 1);
    YY3D::Sync(1000 + 1000);
    manager().updateFading();
    EXPECT_EQ(manager().usedCount(), 0);
    EXPECT_EQ(manager().freeCount(), 4);
}

TEST_F(TerrainTracksTest, OneBufferOneDrawPerTrackByBaseVertex)
{
    global.maxTankTrackEdges = 10;
    global.maxTankTrackOpaqueEdges = 4;
    TerrainTracksRenderObjClass& a = *bind();
    TerrainTracksRenderObjClass& b = *bind();
    drive(a, 7);       // 6 edges
    drive(b, 4);       // 3 edges
    a.Set_Shown(true); // what the scene's visibility pass does
    b.Set_Shown(true);
    CameraClass camera;
    RenderInfoClass info(camera);
    a.Render(info);
    b.Render(info);
    EXPECT_EQ(manager().edgesToDraw(), 9);
    backend.Clear_Calls();
    manager().drawTracks();
    const auto draws = backend.Calls_Of(DRAW_SLOT);
    ASSERT_EQ(draws.size(), 2u);
    // b was bound last, so it heads the used list and is written first.
    EXPECT_EQ(draws[0].args[1], 0u);
    EXPECT_EQ(draws[0].args[5], 4u);
    EXPECT_EQ(draws[1].args[1], 6u);
    EXPECT_EQ(draws[1].args[5], 10u);
    EXPECT_EQ(manager().edgesToDraw(), 0);
    // The weights of a's six edges with 4 opaque of 10: 1 - (6 - 4 - k) / 6 for k 0, 1.
    EXPECT_FLOAT_EQ(manager().edgeWeight(0, 6), 1.0f - 2.0f / 6.0f);
    EXPECT_FLOAT_EQ(manager().edgeWeight(1, 6), 1.0f - 1.0f / 6.0f);
    EXPECT_EQ(manager().edgeWeight(2, 6), 1.0f);
    // No more than one edge to draw: nothing is drawn, the count still returns to 0.
    manager().addEdgesToDraw(1);
    backend.Clear_Calls();
    manager().drawTracks();
    EXPECT_EQ(backend.Count(DRAW_SLOT), 0u);
    EXPECT_EQ(manager().edgesToDraw(), 0);
}

TEST_F(TerrainTracksTest, TeardownDeletesBoundTracksToo)
{
    bind();
    bind();
    manager().freeAllTracks();
    EXPECT_EQ(manager().usedCount(), 0);
    EXPECT_EQ(manager().freeCount(), 0);
}

} // namespace
