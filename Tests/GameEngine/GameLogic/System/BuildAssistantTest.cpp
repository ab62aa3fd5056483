// The build assistant: placement codes and their order (objects at the site, hidden objects,
// supplies, terrain type, slope, shroud), wall lines, the sell timeline with its refund and save,
// and the build permission answers.
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

using namespace Tests;

// The radii are half the length of a side, so BShop at x = 500 covers 480 to 520 and BFactory
// covers 490 to 510. The distances in the tests are worked out from these values. BPost has radii
// of 0 for the line without a tile length, and BRefundShop differs from BShop in its fixed refund.
const char* const buildTypes =
    "Object BTree\n  KindOf = SHRUBBERY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 10\nEnd\n"
    "Object BShop\n  KindOf = STRUCTURE IMMOBILE\n  BuildCost = 400\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n  GeometryHeight = 10\nEnd\n"
    "Object BRefundShop\n  KindOf = STRUCTURE IMMOBILE\n  BuildCost = 400\n  RefundValue = 123\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n  GeometryHeight = 10\nEnd\n"
    "Object BRefinery\n  KindOf = STRUCTURE IMMOBILE CANNOT_BUILD_NEAR_SUPPLIES\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\nEnd\n"
    "Object BSupply\n  KindOf = SUPPLY_SOURCE IMMOBILE\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\nEnd\n"
    "Object BTank\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object BMine\n  KindOf = MINE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 1\nEnd\n"
    "Object BWall\n  KindOf = STRUCTURE IMMOBILE LINEBUILD\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n  GeometryHeight = 10\nEnd\n"
    "Object BFactory\n  KindOf = STRUCTURE IMMOBILE\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\nEnd\n"
    "Object BGrunt\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object BLimited\n  KindOf = STRUCTURE IMMOBILE\n  BuildCost = 100\n  MaxSimultaneousOfType = 1\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\nEnd\n"
    "Object BBuilder\n  KindOf = STRUCTURE IMMOBILE\n  CommandSet = BuilderSet\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\nEnd\n"
    "CommandButton BuildShop\n  Command = DOZER_CONSTRUCT\n  Object = BShop\nEnd\n"
    "CommandButton BuildLimited\n  Command = DOZER_CONSTRUCT\n  Object = BLimited\nEnd\n"
    "CommandSet BuilderSet\n  1 = BuildShop\n  2 = BuildLimited\nEnd\n"
    "Object BPost\n  KindOf = STRUCTURE IMMOBILE LINEBUILD\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 0\n  GeometryMinorRadius = 0\n  GeometryHeight = 10\nEnd\n";

// A flat map of 1000 by 1000 with players 1 and 2 as enemies. The fixture replaces several global
// pointers and settings for the length of one test and puts the stores and settings back
// afterwards.
class BuildAssistantWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old stores are remembered first, then replaced before the load, because buildTypes
        // also contains CommandButton and CommandSet blocks that are meant for this fixture's own
        // stores.
        previousButtons = TheCommandButtonStore;
        previousSets = TheCommandSetStore;
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        h.load(buildTypes);
        h.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {1000.0f, 1000.0f, 100.0f}};
        h.terrain.largestExtent = h.terrain.extent;
        h.ai.pathfinder.answersCells = true;
        if (TheWritableGlobalData != nullptr) {
            // The order in this array is height variation, supply border, sell percentage;
            // TearDown reads the values back by the same indices.
            saved = {TheWritableGlobalData->allowedHeightVariationForBuilding, TheWritableGlobalData->supplyBuildBorder,
                     TheWritableGlobalData->sellPercentage};
            // A building tolerates 5 units of height difference under its footprint, a value that
            // the slope test goes far beyond.
            TheWritableGlobalData->allowedHeightVariationForBuilding = 5.0f;
        }
        TheBuildAssistant = &assistant;
        h.players.setRelation(1, 2, ENEMIES);
        h.players.setRelation(2, 1, ENEMIES);
    }
    void TearDown() override
    {
        TheCommandButtonStore = previousButtons;
        TheCommandSetStore = previousSets;
        if (TheWritableGlobalData != nullptr) {
            TheWritableGlobalData->allowedHeightVariationForBuilding = saved[0];
            TheWritableGlobalData->supplyBuildBorder = saved[1];
            TheWritableGlobalData->sellPercentage = saved[2];
        }
        // The assistant is a member of the fixture and dies with it, so the global pointer must
        // not keep its address.
        TheBuildAssistant = nullptr;
    }
    // Without a player number the object is created with no team, which suits trees and supplies.
    // The position is set after creation, always at height 0.
    Object* place(const char* name, float x, float y, int32_t player = -1)
    {
        Object* object = h.create(name, player < 0 ? nullptr : h.players.player(player).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return object;
    }
    // Asks for the shared site at angle 0, so a test varies the type, the option bits and the
    // builder. A result of 0 means that the place is free.
    int32_t check(const char* name, uint32_t options, const Object* builder = nullptr)
    {
        return assistant.checkPlacement(site, h.thing(name), 0.0f, options, builder, nullptr);
    }

    GlobalData global; // the settings slot, while no other fills it
    CommandButtonStore buttons;
    // Takes the button store in its constructor, so `buttons` has to be declared first.
    CommandSetStore sets{buttons};
    CommandButtonStore* previousButtons = nullptr;
    CommandSetStore* previousSets = nullptr;
    LogicTestHarness h;
    GameBuildAssistant assistant;
    std::array<float, 3> saved{};
    Coord3D site{500.0f, 500.0f, 0.0f};
};

TEST_F(BuildAssistantWorld, TreesDoNotBlockAndBuildingOverThemDestroysThem)
{
    // The tree stands 5 units from the centre, well inside a footprint that reaches 20 units each
    // way, so it would be in the way if trees counted.
    Object* tree = place("BTree", 505.0f, 500.0f);
    EXPECT_EQ(check("BShop", 0x05), 0);
    // The ID is kept because the tree is gone after the frame below; looking up the number is
    // valid then, while using the pointer would not be.
    const ObjectID treeId = tree->getID();
    Object* shop = assistant.buildObjectNow(nullptr, h.thing("BShop"), site, 0.0f, &h.players.player(1));
    ASSERT_NE(shop, nullptr);
    h.runFrame();
    EXPECT_EQ(h.logic.findObjectByID(treeId), nullptr);
}

TEST_F(BuildAssistantWorld, AnEnemyTankBlocksWithAHighlightedFoundation)
{
    Object* builder = place("BTank", 100.0f, 100.0f, 1);
    // At 5 units from the centre the tank is on the footprint. It belongs to player 2, the enemy
    // of the builder's owner.
    Object* tank = place("BTank", 500.0f, 505.0f, 2);
    EXPECT_EQ(check("BShop", 0x04, builder), 3);
    // Highlight requests wait in a queue and reach the client when it is flushed, so the client's
    // record can be compared only after this call.
    h.queue.flush();
    EXPECT_EQ(h.client.buildLooks, (std::vector<std::string>{"highlight " + std::to_string(tank->getID()) + " 0"}));
}

TEST_F(BuildAssistantWorld, HiddenEnemiesFollowTheStealthOptions)
{
    Object* builder = place("BTank", 100.0f, 100.0f, 1);
    Object* sneak = place("BTank", 500.0f, 505.0f, 2);
    sneak->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED), true);
    // The three rows show how the bits combine for a stealthed enemy: 0x40 lets it pass unnoticed,
    // 0x80 added to that reports it with code 7, and without either it blocks with 3 like a
    // visible one.
    const struct {
        uint32_t options;
        int32_t code;
    } cases[] = {{0x04 | 0x40, 0}, {0x04 | 0x40 | 0x80, 7}, {0x04, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(check("BShop", c.options, builder), c.code) << "options " << c.options;
    // The stealthed status is still set; detection overrides it, so 0x40 no longer hides the tank.
    sneak->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED), true);
    EXPECT_EQ(check("BShop", 0x04 | 0x40, builder), 3) << "a detected one blocks";
}

TEST_F(BuildAssistantWorld, TheHeadlessClientGetsTheSameCodes)
{
    Object* builder = place("BTank", 100.0f, 100.0f, 1);
    place("BTank", 500.0f, 505.0f, 2);
    place("BSupply", 560.0f, 500.0f);
    TheWritableGlobalData->supplyBuildBorder = 20.0f;
    // Collects a blocked, a shrouded and two free answers in one list, so both runs go through the
    // same calls. The supply begins at 550 and the refinery ends at 510, a gap of 40 that is wider
    // than the border of 20.
    const auto codes = [&] {
        return std::vector<int32_t>{check("BShop", 0x04, builder), check("BShop", 0x10), check("BRefinery", 0x00),
                                    check("BShop", 0x01)};
    };
    const std::vector<int32_t> withClient = codes();
    EXPECT_EQ(withClient, (std::vector<int32_t>{3, 5, 0, 0}));
    h.queue.setTarget(nullptr); // no client: the highlight requests go nowhere
    EXPECT_EQ(codes(), withClient);
}

TEST_F(BuildAssistantWorld, SuppliesRefuseOnlyWithABorder)
{
    // The supply covers 520 to 540 and the refinery 490 to 510. The gap of 10 is accepted with a
    // border of 0 and refused with a border of 20.
    place("BSupply", 530.0f, 500.0f);
    ASSERT_NE(TheWritableGlobalData, nullptr);
    TheWritableGlobalData->supplyBuildBorder = 0.0f;
    EXPECT_EQ(check("BRefinery", 0), 0);
    TheWritableGlobalData->supplyBuildBorder = 20.0f;
    EXPECT_EQ(check("BRefinery", 0), 6);
    EXPECT_EQ(check("BShop", 0), 0) << "only types that may not stand near supplies";
}

TEST_F(BuildAssistantWorld, TerrainCodes)
{
    TerrainType restricted;
    // Finds the flag's place through the parse table and writes it at the row's offset. The table
    // ends with a row whose token is null, which stops the loop.
    for (const FieldParse* row = TerrainType::fieldTable(); row->token != nullptr; ++row)
        if (std::string_view(row->token) == "RestrictConstruction")
            *reinterpret_cast<bool*>(reinterpret_cast<char*>(&restricted) + row->offset) = true;
    // Proves that the write through the offset reached the right field; otherwise the terrain
    // check below would test nothing.
    ASSERT_TRUE(restricted.getRestrictConstruction());
    // The restricted strip starts at 510, so it covers only the last 10 units of the footprint and
    // not the centre. Testing the centre point alone would miss it.
    h.terrain.terrainType = [&](float x, float) { return x > 510.0f && x < 600.0f ? &restricted : nullptr; };
    EXPECT_EQ(check("BShop", 0x01), 1) << "restricted terrain under the footprint";
    h.terrain.terrainType = nullptr;
    // The ground rises from 0 at x = 480 to (520 - 480) * 0.5 = 20 at x = 520, four times the
    // allowed variation of 5.
    h.terrain.height = [](float x, float) { return (x - 480.0f) * 0.5f; };
    EXPECT_EQ(check("BShop", 0x01), 2) << "20 units of rise over the footprint";
    EXPECT_EQ(check("BShop", 0x00), 0) << "terrain is only tested when asked";
    h.terrain.height = nullptr;
    EXPECT_EQ(check("BShop", 0x01), 0);
    // The options are 0 here, so the map's border is tested even when the terrain bit is not set.
    EXPECT_EQ(assistant.checkPlacement({1000.0f, 500.0f, 0.0f}, h.thing("BShop"), 0.0f, 0, nullptr, nullptr), 1)
        << "on the map's edge";
    EXPECT_EQ(check("BShop", 0x10), 5) << "no builder reads as shrouded";
    for (const PathfindCellType type : {CELL_WATER, CELL_CLIFF, CELL_IMPASSABLE}) {
        h.ai.pathfinder.cellTypes = {{{51, 51}, type}};
        EXPECT_EQ(check("BShop", 0x01), 1) << "cell type " << int(type);
    }
    h.ai.pathfinder.cellTypes = {{{51, 51}, CELL_RUBBLE}};
    EXPECT_EQ(check("BShop", 0x01), 0) << "rubble may be built on";
}

TEST_F(BuildAssistantWorld, LinesOfOneTileAndOfNoTile)
{
    const Coord3D start{500.0f, 500.0f, 0.0f};
    // The line is 9 units long and a tile takes 10, so no second tile fits and the start remains.
    EXPECT_EQ(assistant.computeLinePositions(h.thing("BWall"), 0.0f, start, {509.0f, 500.0f, 0.0f}, 10.0f, 20, nullptr)
                  .size(),
              1u);
    // A builder is needed beyond the start: without one every place reads as shrouded.
    EXPECT_EQ(assistant.computeLinePositions(h.thing("BWall"), 0.0f, start, {535.0f, 500.0f, 0.0f}, 10.0f, 20, nullptr)
                  .size(),
              1u);
    const Object* factory = place("BFactory", 100.0f, 100.0f, 1);
    // The line of 35 units has room for three full steps of 10 beyond the start, which gives 4
    // positions. The factory serves as the builder and stands far from the line.
    EXPECT_EQ(assistant.computeLinePositions(h.thing("BWall"), 0.0f, start, {535.0f, 500.0f, 0.0f}, 10.0f, 20, factory)
                  .size(),
              4u);
    EXPECT_EQ(
        assistant.computeLinePositions(h.thing("BWall"), 0.0f, start, {535.0f, 500.0f, 0.0f}, 10.0f, 3, factory).size(),
        3u)
        << "at most the maximum count";
    // The tile length passed is 0, so no step along the line would ever reach the end. The count
    // must still come out as 1 and the call must return.
    EXPECT_EQ(
        assistant.computeLinePositions(h.thing("BPost"), 0.0f, start, {535.0f, 500.0f, 0.0f}, 0.0f, 20, nullptr).size(),
        1u)
        << "a tile of no length gives the start only";
    // Both are immobile structures; LINEBUILD in the wall's KindOf is what sets them apart.
    EXPECT_TRUE(assistant.isLineTemplate(h.thing("BWall")));
    EXPECT_FALSE(assistant.isLineTemplate(h.thing("BShop")));
}

// Sells at frame f and follows the deconstruction frame by frame.
TEST_F(BuildAssistantWorld, SellingStepsDownRefundsAndRemoves)
{
    ASSERT_NE(TheWritableGlobalData, nullptr);
    TheWritableGlobalData->sellPercentage = 0.5f;
    FakePlayer& owner = h.players.player(1);
    owner.money = 0;
    Object* shop = place("BShop", 500.0f, 500.0f, 1);
    Object* mine = place("BMine", 600.0f, 600.0f, 1);
    // The mine is tied to the shop by its producer alone. It lies at (600, 600), outside the
    // footprint, so its removal later cannot be explained by its position.
    mine->setProducer(shop);
    // Both IDs are taken before the sale, since the pointers may not be used once the objects are
    // removed.
    const ObjectID shopId = shop->getID();
    const ObjectID mineId = mine->getID();
    const uint32_t f = h.frame();
    assistant.sellObject(shop);
    assistant.sellObject(shop);
    EXPECT_EQ(assistant.getSellList().size(), 1u) << "selling twice keeps one entry";
    EXPECT_TRUE(shop->testStatus(OBJECT_STATUS_SOLD));

    uint32_t firstStep = 0, atZero = 0, removed = 0;
    // The bound of 200 frames lies beyond the expected end at 179, so a sale that never finishes
    // fails the checks below and does not hang the test.
    for (uint32_t n = 0; n < 200 && removed == 0; ++n) {
        // The frame is read before runFrame moves it on, so each recorded number is the frame in
        // which update made the change.
        const uint32_t now = h.frame();
        assistant.update();
        // Looked up afresh in each round because the shop may have been removed by the previous
        // frame.
        Object* live = h.logic.findObjectByID(shopId);
        if (live == nullptr || live->testStatus(OBJECT_STATUS_DESTROYED)) {
            removed = now;
        } else if (live != nullptr) {
            if (firstStep == 0 && live->getConstructionPercent() < 99.9f)
                firstStep = now;
            if (atZero == 0 && live->getConstructionPercent() <= 0.0f)
                atZero = now;
        }
        h.runFrame();
    }
    // The percentage stands still until 45 frames after the sale, reaches 0 at frame 134, and the
    // shop goes 45 frames after that, at 179.
    EXPECT_EQ(firstStep, f + 45);
    EXPECT_EQ(atZero, f + 134);
    EXPECT_EQ(removed, f + 179);
    EXPECT_EQ(owner.money, 200u) << "cost 400 x SellPercentage 0.5";
    EXPECT_EQ(h.logic.findObjectByID(mineId), nullptr) << "the sold structure's mines go with it";

    Object* other = place("BRefundShop", 300.0f, 300.0f, 1);
    assistant.sellObject(other);
    // 181 rounds are enough for the whole sale of 179 frames measured above.
    for (int n = 0; n < 181; ++n) {
        assistant.update();
        h.runFrame();
    }
    // The owner still has the 200 from the first sale, so a fixed refund of 123 makes 323. Half of
    // the cost would have made 400.
    EXPECT_EQ(owner.money, 323u) << "RefundValue 123 instead of the percentage";
}

TEST_F(BuildAssistantWorld, TheSellListSavesAndLoadsMidSale)
{
    Object* shop = place("BShop", 500.0f, 500.0f, 1);
    assistant.sellObject(shop);
    // After 60 frames the sale is past its start at 45 and short of 134, so the list is saved
    // while the shop is being taken down.
    for (int n = 0; n < 60; ++n) {
        assistant.update();
        h.runFrame();
    }
    RecordingXfer save;
    assistant.xferSellList(save);

    // A second, empty assistant reads the bytes, so the entry it ends up with can have come only
    // from the saved data.
    GameBuildAssistant loaded;
    ReplayXfer load(save.bytes());
    loaded.xferSellList(load);
    ASSERT_EQ(loaded.getSellList().size(), 1u);
    EXPECT_EQ(loaded.getSellList()[0].id, shop->getID());
    EXPECT_EQ(loaded.getSellList()[0].sellFrame, assistant.getSellList()[0].sellFrame);

    // An entry naming no object and an object named twice are refused.
    const auto refused = [](std::vector<uint32_t> words) {
        // The words follow the saved layout: the number of entries, then an object ID and a sell
        // frame for each. They are copied bytewise into the buffer that ReplayXfer reads.
        std::vector<uint8_t> bytes(words.size() * 4);
        std::memcpy(bytes.data(), words.data(), bytes.size());
        GameBuildAssistant target;
        ReplayXfer in(bytes);
        // Only a thrown XFER_STATUS_BAD_VALUE counts as a refusal. Another status, or a load that
        // runs through, gives false.
        try {
            target.xferSellList(in);
        } catch (XferStatus status) {
            return status == XFER_STATUS_BAD_VALUE;
        }
        return false;
    };
    EXPECT_TRUE(refused({1, 99999, 5}));
    // The shop exists and either entry would be accepted alone, so the repeated ID is what causes
    // the refusal.
    EXPECT_TRUE(refused({2, shop->getID(), 5, shop->getID(), 6}));
}

TEST_F(BuildAssistantWorld, BuildPermissionAnswers)
{
    FakePlayer& owner = h.players.player(1);
    Object* builder = place("BBuilder", 100.0f, 100.0f, 1);
    Object* tank = place("BTank", 100.0f, 200.0f, 1);
    owner.money = 1000;
    EXPECT_EQ(assistant.canMakeUnit(nullptr, h.thing("BShop")), 1);
    EXPECT_EQ(assistant.canMakeUnit(builder, h.thing("BShop")), 0);
    EXPECT_EQ(assistant.canMakeUnit(tank, h.thing("BShop")), 1) << "no command set offers it";
    EXPECT_EQ(assistant.canMakeUnit(builder, h.thing("BTree")), 1) << "not in the builder's set";
    // One short of the price of 400, which changes the answer from 0 to 2 with the builder and the
    // type unchanged.
    owner.money = 399;
    EXPECT_EQ(assistant.canMakeUnit(builder, h.thing("BShop")), 2) << "BuildCost 400";
    // BLimited costs 100, so 399 is enough. That rules out money as the cause when the same
    // question gives 6 after one has been placed.
    EXPECT_EQ(assistant.canMakeUnit(builder, h.thing("BLimited")), 0);
    place("BLimited", 300.0f, 300.0f, 1);
    EXPECT_EQ(assistant.canMakeUnit(builder, h.thing("BLimited")), 6) << "MaxSimultaneousOfType 1";
    // The owner still has 399, which gave code 2 for this shop. Getting 3 now shows that a
    // disabled builder is reported ahead of the missing money.
    builder->setDisabled(DISABLED_SCRIPT_DISABLED);
    EXPECT_EQ(assistant.canMakeUnit(builder, h.thing("BShop")), 3);
}

TEST_F(BuildAssistantWorld, OwnInfantryIsSentOffTheSite)
{
    Object* builder = place("BTank", 100.0f, 100.0f, 1);
    Object* grunt = place("BGrunt", 505.0f, 500.0f, 1);
    EXPECT_EQ(check("BShop", 0x04), 0) << "without a builder";
    EXPECT_EQ(check("BShop", 0x04, builder), 0) << "an own unit does not block";

    // The scale is drawn first, then the angle; the radius is 1.4 x the footprint's diagonal.
    const RandomState before = getLogicRandomState();
    // Draws the two numbers in the order clearSite is expected to use them. Swapping these lines
    // would give each the other's random value and a different position.
    const float scale = getLogicRandomReal(0.5f, 1.5f);
    const float angle = getLogicRandomReal(-PI, PI);
    // Puts the generator back to where it was, so that clearSite draws the same scale and angle as
    // the test just did.
    setLogicRandomState(before);
    EXPECT_TRUE(assistant.clearSite(h.thing("BShop"), site, 0.0f, &h.players.player(1)));
    const std::vector<AICommandRecord>& orders = dynamic_cast<TestAIUpdate&>(*grunt->getAI()).commands;
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].command, AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING);
    // The diagonal is the square root of 800, about 28.3, so the radius is about 39.6. With a
    // scale from 0.5 to 1.5 the grunt is sent between 19.8 and 59.4 units away from the centre.
    const float radius = 1.4f * std::sqrt(20.0f * 20.0f + 20.0f * 20.0f);
    EXPECT_NEAR(orders[0].position.x, 500.0f + std::cos(angle) * radius * scale, 1e-3f);
    EXPECT_NEAR(orders[0].position.y, 500.0f + std::sin(angle) * radius * scale, 1e-3f);
    const float away = std::hypot(orders[0].position.x - 500.0f, orders[0].position.y - 500.0f);
    EXPECT_GE(away, 0.5f * radius);
    EXPECT_LE(away, 1.5f * radius);

    // The enemy tank stands 5 units from the centre. It cannot be ordered away, so the call
    // reports that the site is not clear.
    place("BTank", 495.0f, 500.0f, 2);
    EXPECT_FALSE(assistant.clearSite(h.thing("BShop"), site, 0.0f, &h.players.player(1))) << "an enemy stays";
}

} // namespace
