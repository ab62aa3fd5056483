// The device radar's rules without a device: the terrain picture (bridges, water, land and the
// height shading), the object overlay (hiding, priority 4, picture edges), the shroud levels, the
// event markers and their sound, event expiry, the view box cache and an empty map extent.
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DRadar.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameClient/HeadlessView.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/DrawableFakes.h"
#include "Tests/Support/RadarFixtures.h"
#include "Tests/Support/RecordingDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Tests;

namespace {

class CountingSounds : public ClientSoundSink {
public:
    uint32_t play(const AudioEventRTS& event) override
    {
        played.emplace_back(event.getEventName().str());
        return 1;
    }
    std::vector<std::string> played;
};

// A view that maps screen pixels straight onto the ground: world = origin + (x, height - y) * scale.
class GroundView : public HeadlessView {
public:
    void screenToWorldAtZ(const PixelPoint* pixel, Coord3D* world, float z) override
    {
        *world = Coord3D{origin.x + static_cast<float>(pixel->x) * scale,
                         origin.y + static_cast<float>(getHeight() - pixel->y) * scale, z};
    }
    float pivotTerrainHeight() override { return pivot; }
    float getZoom() const override { return zoom; }
    Coord2D origin{100.0f, 100.0f};
    float scale = 1.0f;
    float pivot = 0.0f;
    float zoom = 1.0f;
};

class Y3DRadarTest : public ::testing::Test {
protected:
    Y3DRadarTest()
    {
        m_saved = {TheDisplay, TheTacticalView, TheWritableGlobalData};
        TheDisplay = &display;
        TheTacticalView = &view;
        TheWritableGlobalData = &global;
        TheThingClient = &client.client;
        client.h.load(std::string(RadarTypes) + "Object Scout\n  RadarPriority = LOCAL_UNIT_ONLY\nEnd\n"
                                                "Object Span\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n");
        client.h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {1280.0f, 1280.0f, 100.0f}};
        view.setWidth(200);
        view.setHeight(100);
        radar.setEventSoundSink(&sounds);
        radar.newMap(&client.h.terrain);
        radar.forceOn(true);
    }
    ~Y3DRadarTest() override
    {
        radar.reset();
        client.h.logic.destroyAllObjects();
        while (client.client.drawableListHead() != nullptr)
            client.client.discardDrawable(client.client.drawableListHead());
        TheThingClient = &client.h.client;
        TheDisplay = m_saved.display;
        TheTacticalView = m_saved.view;
        TheWritableGlobalData = m_saved.global;
    }
    Object* place(const char* type, float x, float y, int32_t player = 1)
    {
        Object* object = client.h.create(type, client.h.players.player(player).getDefaultTeam());
        object->setPosition(Coord3D{x, y, 0.0f});
        radar.trackObject(object);
        return object;
    }
    std::vector<RecordedDraw> drawsOf(const char* operation) const
    {
        std::vector<RecordedDraw> found;
        for (const RecordedDraw& draw : display.draws)
            if (draw.operation == operation)
                found.push_back(draw);
        return found;
    }

    ClientHarness client;
    RecordingDisplay display;
    GroundView view;
    GlobalData global;
    CountingSounds sounds;
    Y3DRadar radar;

private:
    struct {
        Display* display;
        View* view;
        GlobalData* global;
    } m_saved{};
};

TEST(Y3DRadarShadeTest, PivotEqualsAndTheTwoDirections)
{
    const RGBColor grey{0.5f, 0.5f, 0.5f};
    // Upper = pivot: upper becomes pivot + 0.1, so a value 0.05 above the pivot is half way up.
    const RGBColor half = Y3DRadar::shadeRadarColour(grey, 10.05f, 10.0f, 10.0f, 0.0f);
    EXPECT_NEAR(half.red, 0.5f + 0.5f * 0.95f * 0.5f, 1e-4f);
    // Below the pivot, all the way down: 0.6 of the way to black.
    EXPECT_NEAR(Y3DRadar::shadeRadarColour(grey, 0.0f, 20.0f, 10.0f, 0.0f).green, 0.2f, 1e-5f);
    // Beyond the upper height the channel stops at 1.
    EXPECT_FLOAT_EQ(Y3DRadar::shadeRadarColour(grey, 100.0f, 20.0f, 10.0f, 0.0f).blue, 1.0f);
}

TEST_F(Y3DRadarTest, EmptyExtentBuildsAndDrawsNothing)
{
    client.h.terrain.extent = Region3D{};
    radar.newMap(&client.h.terrain);
    radar.forceOn(true);
    EXPECT_EQ(radar.xScale(), 0.0f);
    EXPECT_EQ(radar.terrainTexel(5, 5), 0xFF000000u);
    place("Tank", 10.0f, 10.0f);
    radar.draw(0, 0, 128, 128);
    EXPECT_TRUE(display.draws.empty());
    radar.setShroudLevel(1, 1, 2); // no cell size of the map: no texel
    EXPECT_EQ(radar.shroudTexel(0, 0), 0u);
}

TEST_F(Y3DRadarTest, BridgesWaterAndLand)
{
    // Land up to x = 640, a lake at height 20 beyond it; a bridge over the land from x 300 to 400.
    client.h.terrain.height = [](float x, float) { return x < 640.0f ? 50.0f : 0.0f; };
    client.h.terrain.waterLevel = 20.0f;
    BridgeInfo deck;
    deck.fromLeft = {300.0f, 700.0f, 60.0f};
    deck.fromRight = {300.0f, 500.0f, 60.0f};
    deck.toLeft = {400.0f, 700.0f, 60.0f};
    deck.toRight = {400.0f, 500.0f, 60.0f};
    deck.from = {300.0f, 600.0f, 60.0f};
    deck.to = {400.0f, 600.0f, 60.0f};
    deck.bridgeWidth = 200.0f;
    Object* bridgeObject = client.h.create("Span");
    deck.bridgeObjectID = bridgeObject->getID();
    client.h.terrain.addBridgeToLogic(deck, nullptr, "NoSuchBridge");
    client.h.terrain.getFirstBridge()->getInfo().bridgeObjectID = bridgeObject->getID();
    radar.buildTerrainTexture(&client.h.terrain);

    // A bridge without a type is white, shaded by its mean deck height (60) against the map top (100).
    const RGBColor bridge =
        Y3DRadar::shadeRadarColour({1.0f, 1.0f, 1.0f}, 60.0f, radar.averageDryHeight(), 100.0f, 0.0f);
    const auto byte = [](float c) { return static_cast<uint32_t>(c * 255.0f); };
    const uint32_t bridgeTexel = 0xFF000000u | byte(bridge.red) << 16 | byte(bridge.green) << 8 | byte(bridge.blue);
    const int32_t bx = 35, by = 60; // world (350, 600)
    EXPECT_EQ(radar.terrainTexel(bx, by), bridgeTexel);
    // Deep in the lake every neighbour is water: the water colour shaded with upper = pivot = 20.
    const RGBColor lake =
        Y3DRadar::shadeRadarColour({140.0f / 255.0f, 140.0f / 255.0f, 1.0f}, 0.0f, 20.0f, 20.0f, 0.0f);
    EXPECT_EQ(radar.terrainTexel(100, 60),
              0xFF000000u | byte(lake.red) << 16 | byte(lake.green) << 8 | byte(lake.blue));
    // Land: white shaded by its height (50) against the map top.
    const RGBColor land = Y3DRadar::shadeRadarColour({1.0f, 1.0f, 1.0f}, 50.0f, radar.averageDryHeight(), 100.0f, 0.0f);
    const uint32_t landTexel = 0xFF000000u | byte(land.red) << 16 | byte(land.green) << 8 | byte(land.blue);
    EXPECT_EQ(radar.terrainTexel(10, 10), landTexel);

    // Rubble: the land under the bridge shows.
    auto* body = dynamic_cast<RecordingBody*>(bridgeObject->getBodyModule());
    ASSERT_NE(body, nullptr);
    body->damageState = BODY_RUBBLE;
    radar.buildTerrainTexture(&client.h.terrain);
    EXPECT_EQ(radar.terrainTexel(bx, by), landTexel);
}

TEST_F(Y3DRadarTest, ObjectsKeepInsideThePictureAndPriorityFourIsLocalOnly)
{
    // The top right corner: cell 127 (or 128 beyond) writes only the texels inside the picture.
    place("Tank", 1279.0f, 1279.0f);
    place("Tank", 1280.0f, 1280.0f);
    place("Tank", std::nanf(""), 20.0f);
    Object* scout = place("Scout", 640.0f, 640.0f, 2);
    radar.drawObjects(radar.localObjects(), true);
    radar.drawObjects(radar.otherObjects(), false);
    EXPECT_NE(radar.overlayTexel(127, 127), 0u);
    EXPECT_EQ(radar.overlayTexel(126, 126), 0u);
    EXPECT_EQ(radar.overlayTexel(64, 64), 0u) << "another player's priority-4 object while the local player plays";

    client.h.players.player(1).observer = true;
    radar.drawObjects(radar.otherObjects(), false);
    EXPECT_EQ(radar.overlayTexel(64, 64), static_cast<uint32_t>(radar.otherObjects()->colour()))
        << "an observer sees it";
    EXPECT_EQ(radar.overlayTexel(65, 65), radar.overlayTexel(64, 64)) << "2 x 2 texels";
    (void)scout;
}

TEST_F(Y3DRadarTest, DetectedStealthPulsesWithinItsRange)
{
    uint32_t lowest = 255, highest = 0;
    for (uint32_t frame = 0; frame < 30; ++frame) {
        lowest = std::min<uint32_t>(lowest, Y3DRadar::pulseAlpha(frame));
        highest = std::max<uint32_t>(highest, Y3DRadar::pulseAlpha(frame));
        EXPECT_EQ(Y3DRadar::pulseAlpha(frame), Y3DRadar::pulseAlpha(frame + 30));
    }
    EXPECT_EQ(lowest, 32u);
    EXPECT_EQ(highest, 255u);
}

TEST_F(Y3DRadarTest, ShroudLevelsTakeTheirAlpha)
{
    ASSERT_NE(TheWritableGlobalData, nullptr);
    TheWritableGlobalData->partitionCellSize = 10.0f; // one shroud cell is 1 x 1 radar cells of 10 units
    const struct {
        int32_t level;
        uint32_t texel;
    } cases[] = {{2, 0xFF000000u}, {1, 0x7F000000u}, {0, 0u}};
    for (const auto& c : cases) {
        radar.beginSetShroudLevel();
        radar.setShroudLevel(20, 30, c.level);
        radar.endSetShroudLevel();
        EXPECT_EQ(radar.shroudTexel(20, 30), c.texel) << c.level;
    }
    radar.setShroudLevel(5000, -5000, 2); // far outside: nothing written, nothing out of bounds
    radar.setShroudLevel(3, 3, 2);
    radar.clearShroud();
    EXPECT_EQ(radar.shroudTexel(3, 3), 0u);
}

TEST_F(Y3DRadarTest, EventMarkersTheirSoundAndExpiry)
{
    client.h.logic.setFrame(100);
    const Coord3D at{640.0f, 640.0f, 0.0f};
    radar.addEvent(RADAR_EVENT_UNIT_LOST, &at, 4.0f);
    radar.addEvent(RADAR_EVENT_BEACON, &at, 4.0f);
    radar.addEvent(RADAR_EVENT_ATTACKED, &at, 4.0f);
    radar.draw(0, 0, 128, 128);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"RadarEvent"})) << "one for the attack, none for the beacon";
    radar.draw(0, 0, 128, 128);
    EXPECT_EQ(sounds.played.size(), 1u) << "played once";
    Coord2D corners[3];
    EXPECT_FALSE(radar.eventMarkerCorners(0, 100, 128, corners)) << "kind 10 is never drawn";
    // 45 frames on: radius 6 cells and one whole turn (back at angle 0).
    ASSERT_TRUE(radar.eventMarkerCorners(2, 145, 128, corners));
    const RadarEvent& attacked = radar.event(2);
    EXPECT_NEAR(corners[0].x - static_cast<float>(attacked.cell.x), 6.0f, 1e-3f);
    EXPECT_NEAR(corners[0].y - static_cast<float>(attacked.cell.y), 0.0f, 1e-3f);
    // At frame 100 the radius is half the picture width.
    ASSERT_TRUE(radar.eventMarkerCorners(2, 100, 128, corners));
    EXPECT_NEAR(corners[0].x - static_cast<float>(attacked.cell.x), 64.0f, 1e-3f);

    client.h.logic.setFrame(attacked.dieFrame + 1);
    radar.update();
    EXPECT_FALSE(radar.event(2).active);
}

TEST_F(Y3DRadarTest, TheViewBoxFollowsTheViewWithoutRecomputingItsShape)
{
    radar.draw(0, 0, 128, 128);
    EXPECT_EQ(radar.viewBoxRefreshes(), 1);
    const std::vector<RecordedDraw> first = drawsOf("drawLine2Colours");
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].colours, (std::vector<uint32_t>{0xFFE1E100u, 0xFFE1E100u}));
    EXPECT_EQ(first[2].colours, (std::vector<uint32_t>{0xFF9E9E00u, 0xFF9E9E00u}));
    display.draws.clear();
    view.origin = Coord2D{300.0f, 300.0f};
    radar.draw(0, 0, 128, 128);
    EXPECT_EQ(radar.viewBoxRefreshes(), 1) << "moved only";
    const std::vector<RecordedDraw> moved = drawsOf("drawLine2Colours");
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_EQ(moved[0].values[2] - moved[0].values[0], first[0].values[2] - first[0].values[0]) << "same shape";
    EXPECT_LT(moved[0].values[1], first[0].values[1]) << "higher up the picture";
    view.zoom = 2.0f;
    radar.draw(0, 0, 128, 128);
    EXPECT_EQ(radar.viewBoxRefreshes(), 2);
}

} // namespace
