// The bridge buffer on the CPU: bridge models per damage state (parts, spans, the sectional test),
// the shared arrays, following the logic's damage states, and the decks the logic takes from the
// same models.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBridgeBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/EngineLogLines.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

class BridgeBufferTest : public ::testing::Test {
protected:
    BridgeBufferTest()
        : previousGlobal(TheWritableGlobalData), previousRoads(TheTerrainRoads), texturing(YY3D::Is_Texturing_Enabled())
    {
        TheWritableGlobalData = &global;
        TheTerrainRoads = &roads;
        YY3D::Enable_Texturing(false);
        assets = std::make_unique<Y3DAssetManager>();
        assets->Set_Load_On_Demand(true);
        files.Add("Deck.y3d", Bridge_Model_File("Deck"));
        files.Add("DeckBroken.y3d", Bridge_Model_File("DeckBroken", 6.0f));
        files.Add("Plank.y3d", Bridge_Model_File("Plank", 0.0f, false));
        files.Add("Overlap.y3d", Bridge_Model_File("Overlap", 0.0f, true, 30.0f));
        bridge("TestBridge", "Deck", "DeckBroken");
    }
    ~BridgeBufferTest() override
    {
        assets.reset();
        YY3D::Enable_Texturing(texturing);
        TheTerrainRoads = previousRoads;
        TheWritableGlobalData = previousGlobal;
    }
    TerrainRoadType* bridge(const char* name, const char* model, const char* broken = "")
    {
        TerrainRoadType* type = roads.newBridge(name);
        type->bridgeModelName = model;
        type->texture = "Deck.tga";
        type->bridgeModelNameBroken = broken;
        type->textureBroken = "DeckBroken.tga";
        return type;
    }
    // The lowest and highest x of the bridge's vertices, and of its y.
    std::vector<float> extents(const Y3DBridgeBuffer& buffer, int32_t i) const
    {
        const Y3DBridgeBuffer::Record& r = buffer.record(i);
        float lo = 1e30f, hi = -1e30f, ylo = 1e30f, yhi = -1e30f;
        for (int32_t v = r.firstVertex; v < r.firstVertex + r.vertexCount; ++v) {
            const Y3DBridgeBuffer::Vertex& p = buffer.vertices()[static_cast<size_t>(v)];
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
            ylo = std::min(ylo, p.y);
            yhi = std::max(yhi, p.y);
        }
        return {lo, hi, ylo, yhi};
    }

    GlobalData global;
    GlobalData* previousGlobal;
    TerrainRoadCollection roads;
    TerrainRoadCollection* previousRoads;
    bool texturing;
    Tests::MemoryFileFactoryClass files;
    std::unique_ptr<Y3DAssetManager> assets;
};

TEST_F(BridgeBufferTest, ModelsAreLaidWithTheSpansThatFitOrStretchedWhole)
{
    bridge("PlankBridge", "Plank");
    bridge("OverlapBridge", "Overlap");
    struct Case {
        const char* type;
        bool sectional;
        int32_t spans;
        int32_t vertices; // 8 a box
    };
    // Left 0..20, span 20..50, right 50..70 between points 130 apart: floor((130 - 40 + 15) / 30) = 3
    // spans, and 70 + 2 x 30 = 130 maps exactly onto the points. Without a span only the left part
    // is laid, stretched over the whole length. A left part to 30 overlaps the span by 10 > 3.5.
    const Case cases[] = {
        {"TestBridge", true, 3, 8 * 5}, {"PlankBridge", false, 0, 8}, {"OverlapBridge", false, 1, 8 * 3}};
    Y3DBridgeBuffer buffer;
    for (const Case& c : cases)
        ASSERT_TRUE(buffer.addBridge({10.0f, 5.0f, 0.0f}, {140.0f, 5.0f, 0.0f}, c.type)) << c.type;
    buffer.updateBridges();
    for (int32_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        const Y3DBridgeBuffer::Record& r = buffer.record(i);
        EXPECT_EQ(r.model.sectional, c.sectional) << c.type;
        EXPECT_EQ(r.spans, c.spans) << c.type;
        EXPECT_EQ(r.vertexCount, c.vertices) << c.type;
        EXPECT_EQ(r.indexCount, c.vertices / 8 * 36) << c.type;
        const std::vector<float> e = extents(buffer, i);
        if (i != 2) {
            EXPECT_NEAR(e[0], 10.0f, 1e-3f) << c.type;
            EXPECT_NEAR(e[1], 140.0f, 1e-3f) << c.type;
        }
        EXPECT_NEAR(e[2], -15.0f, 1e-3f) << c.type;
        EXPECT_NEAR(e[3], 25.0f, 1e-3f) << c.type;
    }
    EXPECT_FLOAT_EQ(buffer.record(0).model.modelLength, 70.0f);
    EXPECT_EQ(buffer.vertexCount(), 8 * 9);
}

TEST_F(BridgeBufferTest, TheLogicsDamageStateSwitchesTheModelAtTheNextDraw)
{
    bridge("NoBrokenBridge", "Deck", "Missing");
    Y3DBridgeBuffer buffer;
    ASSERT_TRUE(buffer.addBridge({0.0f, 0.0f, 0.0f}, {130.0f, 0.0f, 0.0f}, "TestBridge"));
    ASSERT_TRUE(buffer.addBridge({0.0f, 100.0f, 0.0f}, {130.0f, 100.0f, 0.0f}, "NoBrokenBridge"));
    buffer.updateBridges();
    TerrainLogic logic;
    for (int32_t i = 0; i < 2; ++i) {
        BridgeInfo info = bridgeGeometry(buffer.record(i).model, buffer.record(i).start, buffer.record(i).end, i);
        logic.addBridgeToLogic(info, nullptr, buffer.record(i).name);
    }
    for (Bridge* b = logic.getFirstBridge(); b != nullptr; b = b->getNext())
        b->getInfo().curDamageState = 3;
    EXPECT_TRUE(buffer.followLogic(&logic));
    // State 3 takes the broken model; a broken model that does not load keeps the intact one, and
    // the record keeps the new state.
    const auto leftName = [&](int32_t i) {
        std::string name = buffer.record(i).model.left->Get_Name();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return name;
    };
    EXPECT_EQ(buffer.record(0).damageState, 3);
    EXPECT_EQ(leftName(0), "DECKBROKEN.BRIDGE_LEFT");
    EXPECT_EQ(buffer.record(1).damageState, 3);
    EXPECT_EQ(leftName(1), "DECK.BRIDGE_LEFT");
    EXPECT_TRUE(buffer.record(0).visible);
    // The next follow finds nothing changed; without a logic every bridge is drawn.
    EXPECT_FALSE(buffer.followLogic(&logic));
    EXPECT_FALSE(buffer.followLogic(nullptr));
    EXPECT_TRUE(buffer.record(1).visible);
}

TEST_F(BridgeBufferTest, TheLogicsDeckCornersAreTheCornersTheBufferLays)
{
    roads.findBridge("TestBridge")->bridgeScale = 0.5f;
    Y3DBridgeDecks decks;
    BridgeInfo logic;
    ASSERT_TRUE(decks.bridgeGeometry("TestBridge", {0.0f, 0.0f, 1.0f}, {0.0f, 130.0f, 1.0f}, logic));
    // The left part's y extent -20..20 times 0.5, to the left of the way from start to end.
    EXPECT_FLOAT_EQ(logic.bridgeWidth, 20.0f);
    EXPECT_FLOAT_EQ(logic.fromLeft.x, -10.0f);
    EXPECT_FLOAT_EQ(logic.fromRight.x, 10.0f);
    EXPECT_FLOAT_EQ(logic.toLeft.y, 130.0f);
    EXPECT_FLOAT_EQ(logic.toRight.x, 10.0f);
    Y3DBridgeBuffer buffer;
    ASSERT_TRUE(buffer.addBridge({0.0f, 0.0f, 1.0f}, {0.0f, 130.0f, 1.0f}, "TestBridge"));
    buffer.updateBridges();
    const std::vector<float> e = extents(buffer, 0);
    EXPECT_NEAR(e[0], logic.fromLeft.x, 1e-3f);
    EXPECT_NEAR(e[1], logic.fromRight.x, 1e-3f);
    EXPECT_NEAR(e[2], logic.fromLeft.y, 1e-3f);
    EXPECT_NEAR(e[3], logic.toLeft.y, 1e-3f);
    // A type without a model gives the logic nothing (it falls back to its own deck).
    bridge("Bare", "NoSuchModel");
    EXPECT_FALSE(decks.bridgeGeometry("Bare", {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, logic));
    EXPECT_FALSE(decks.bridgeGeometry("Unlisted", {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, logic));
}

TEST_F(BridgeBufferTest, LimitsAndDegenerateBridges)
{
    Y3DBridgeBuffer buffer;
    // Two equal points and a bridge far too long for its spans lay nothing and one span.
    ASSERT_TRUE(buffer.addBridge({5.0f, 5.0f, 0.0f}, {5.0f, 5.0f, 0.0f}, "TestBridge"));
    ASSERT_TRUE(buffer.addBridge({0.0f, 0.0f, 0.0f}, {3.0e7f, 0.0f, 0.0f}, "TestBridge"));
    EXPECT_FALSE(buffer.addBridge({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, "Unlisted"));
    buffer.updateBridges();
    EXPECT_EQ(buffer.record(0).vertexCount, 0);
    EXPECT_EQ(buffer.record(1).spans, 1);
    EXPECT_EQ(Log_Lines_Containing("spans do not fit the bridge buffer; the model is stretched whole"), 1u);
    // 200 records at most; the shared arrays stop below their room and keep what fitted.
    // Points 260 apart: 7 spans, 9 parts of 8 vertices and 36 indices a bridge.
    for (int32_t i = buffer.bridgeCount(); i < Y3DBridgeBuffer::MAX_BRIDGES; ++i)
        EXPECT_TRUE(buffer.addBridge({0.0f, float(i), 0.0f}, {260.0f, float(i), 0.0f}, "TestBridge"));
    EXPECT_FALSE(buffer.addBridge({0.0f, 0.0f, 0.0f}, {130.0f, 0.0f, 0.0f}, "TestBridge"));
    EXPECT_EQ(buffer.bridgeCount(), 200);
    buffer.updateBridges();
    // The index room (23,994) ends the fill first: no part that would reach it is added.
    EXPECT_EQ(buffer.record(2).spans, 7);
    EXPECT_LT(buffer.indexCount(), 23994);
    EXPECT_GE(buffer.indexCount(), 23994 - 36);
    const Y3DBridgeBuffer::Record& last = buffer.record(199);
    EXPECT_EQ(last.vertexCount, 0);
}

} // namespace
