// The production queue: its limit, when money is taken and given back, multi-unit entries, the
// door cycle, what stops a factory, and the death refund.

#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ProductionExitUpdates.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/CommandStores.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ProductionTestModules.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// Bit positions for ProductionWorld::condition. Their numbers do not follow the cycle: a door goes
// from opening (18) to waiting open (20) and then to closing (19).
constexpr int DOOR_1_OPENING = 18;
constexpr int DOOR_1_CLOSING = 19;
constexpr int DOOR_1_WAITING_OPEN = 20;

// At 30 frames a second the Trooper takes 3 frames and the Digger 300. The Digger is therefore
// still in the queue in every test that runs a few frames, and its price of 300 tells its refunds
// apart.
const char* const UNITS = "Object Trooper\n  KindOf = INFANTRY\n  BuildCost = 100\n  BuildTime = 0.1\n"
                          "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                          "Object Digger\n  KindOf = VEHICLE DOZER\n  BuildCost = 300\n  BuildTime = 10\nEnd\n";

// The production and exit lines are put directly before an End, so each needs its own newline. The
// body is there so that the factory can be killed, and FactorySet is just a name here:
// ProductionUpgradeWorld gives it a button.
std::string factory(const char* productionLines, const char* exitKind, const char* exitLines)
{
    return std::string("Object Factory\n  KindOf = STRUCTURE\n  CommandSet = FactorySet\n"
                       "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
                       "  Behavior = ProductionUpdate ModuleTag_Production\n") +
           productionLines + "  End\n  Behavior = " + exitKind + " ModuleTag_Exit\n" + exitLines + "  End\n" +
           "  Behavior = DestroyDie ModuleTag_Destroy\n  End\nEnd\n";
}

// One factory of player 0 with 10000 to spend, enough that a test about something else does not
// fail for want of money. The defaults give a factory without door animations and with a queue
// exit that sets no delay.
struct ProductionWorld {
    explicit ProductionWorld(const char* productionLines = "", const char* exitKind = "QueueProductionExitUpdate",
                             const char* exitLines = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(std::string(UNITS) + factory(productionLines, exitKind, exitLines));
        building = harness.place("Factory", 0, {});
        production = DamageTestHarness::module<ProductionUpdate>(building);
        player().money = 10000;
    }
    Tests::FakePlayer& player() { return harness.players.player(0); }
    const ThingTemplate* type(const char* name) { return harness.thing(name); }
    // A new ID is requested for every attempt, even one that is refused, so no two entries share
    // the ID that cancelling goes by.
    bool queue(const char* name) { return production->queueCreateUnit(type(name), production->requestUniqueUnitID()); }
    int countOf(const char* name)
    {
        int count = 0;
        // Walks the whole object list and compares type names, so the count covers every such
        // object in the world and not only those of this factory.
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate()->getName() == name)
                ++count;
        return count;
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    bool condition(int bit) const { return building->getModelConditionFlags().test(bit); }

    DamageTestHarness harness;
    Object* building = nullptr;
    ProductionUpdate* production = nullptr;
};

TEST(ProductionUpdateTest, TheTenthEntryIsRefusedAndMoneyIsTakenOnlyAfterEveryCheck)
{
    ProductionWorld world;
    // Nine entries fill the queue. No frame runs in this test, so nothing is built and no place
    // comes free.
    for (int entry = 0; entry < 9; ++entry)
        ASSERT_TRUE(world.queue("Trooper")) << entry;
    EXPECT_TRUE(world.production->isQueueFull());
    EXPECT_EQ(world.production->canQueueCreateUnit(world.type("Trooper")), 4) << "CANMAKE_QUEUE_FULL";
    const uint32_t money = world.player().money;
    EXPECT_FALSE(world.queue("Trooper"));
    EXPECT_EQ(world.player().money, money) << "a refused entry costs nothing";
    EXPECT_EQ(world.production->getProductionCount(), 9u);
    // Nine separate withdrawals of 100 and no tenth: money is taken when an entry is queued, not
    // when its unit is finished.
    EXPECT_EQ(world.player().withdrawals, std::vector<uint32_t>(9, 100u));

    ProductionWorld poor;
    // 50 is less than the price of 100 while the queue is empty, so here the price alone is the
    // reason for the refusal.
    poor.player().money = 50;
    EXPECT_FALSE(poor.queue("Trooper")) << "not enough money";
    EXPECT_TRUE(poor.player().withdrawals.empty());
}

TEST(ProductionUpdateTest, AQuantityModifierGivesTwoUnitsForOnePriceLeavingInOneFrame)
{
    // The default exit puts no delay between units, which is what lets both leave together; the
    // next test uses a queue exit to keep them apart.
    ProductionWorld world("    QuantityModifier = Trooper 2\n", "DefaultProductionExitUpdate");
    ASSERT_TRUE(world.queue("Trooper"));
    EXPECT_EQ(world.player().withdrawals, std::vector<uint32_t>{100u});
    ASSERT_EQ(world.production->firstProduction()->getProductionQuantity(), 2);
    int frames = 0;
    // The loop stops after the first frame in which a trooper exists, so a count of two below
    // means that both came in that frame. Ten frames leave room for the 3 of building.
    while (world.countOf("Trooper") == 0 && frames < 10) {
        world.harness.runFrame();
        ++frames;
    }
    EXPECT_EQ(world.countOf("Trooper"), 2) << "both in the same frame";
    EXPECT_EQ(world.production->getProductionCount(), 0u);
    // Both units are reported to the player as produced, although there was one entry and one
    // payment.
    EXPECT_EQ(world.player().producedUnits.size(), 2u);
}

TEST(ProductionUpdateTest, CancellingRefundsWhatWasPaidForTheUndeliveredUnits)
{
    // Two units for one price through a door that lets only one out: the second waits.
    ProductionWorld world("    QuantityModifier = Trooper 2\n", "QueueProductionExitUpdate", "    ExitDelay = 1000\n");
    // The entry takes 3 frames to build, then one trooper leaves and the exit's 30-frame delay
    // holds back the other.
    ASSERT_TRUE(world.queue("Trooper"));
    const uint32_t id = world.production->firstProduction()->getProductionID();
    // The price changes after the entry was paid: the refund is what was paid.
    world.player().costChange = 1.0f;
    while (world.countOf("Trooper") == 0)
        world.harness.runFrame();
    ASSERT_EQ(world.countOf("Trooper"), 1);
    // This makes sure that the entry is half delivered; with none out the refund would be the full
    // 100.
    ASSERT_EQ(world.production->firstProduction()->getProductionQuantityProduced(), 1);
    world.production->cancelUnitCreate(id);
    EXPECT_EQ(world.player().deposits, std::vector<uint32_t>{50u}) << "half of the 100 paid: one unit left undelivered";
    EXPECT_EQ(world.production->getProductionCount(), 0u);
}

TEST(ProductionUpdateTest, KillingAFactoryRefundsEachQueuedEntryOnce)
{
    ProductionWorld world;
    // No change to the prices, so the refunds equal the listed costs of 100 and 300.
    world.player().costChange = 0.0f;
    ASSERT_TRUE(world.queue("Trooper"));
    ASSERT_TRUE(world.queue("Digger"));
    ASSERT_TRUE(world.queue("Trooper"));
    // No frame has run since the queueing, so no unit is out and each entry is refunded in full,
    // in queue order. The entries are gone afterwards, which leaves nothing for a second refund.
    world.building->kill();
    EXPECT_EQ(world.player().deposits, (std::vector<uint32_t>{100u, 300u, 100u}));
    EXPECT_EQ(world.production->getProductionCount(), 0u);
}

TEST(ProductionUpdateTest, ADoorOpensWaitsAndClosesAroundEachUnit)
{
    // At 30 frames a second the opening takes 30 frames and the waiting and closing 3 each.
    ProductionWorld world("    NumDoorAnimations = 1\n    DoorOpeningTime = 1000\n    DoorWaitOpenTime = 100\n"
                          "    DoorCloseTime = 100\n",
                          "DefaultProductionExitUpdate");
    ASSERT_TRUE(world.queue("Trooper"));
    // Three frames of building, then the door opens for more than 30 frames before the unit appears.
    uint32_t opened = 0;
    // A start of 0 means that the door is not opening. The limit of frame 20 is well past the 3
    // frames of building.
    while (world.production->getDoorOpeningStart(0) == 0 && world.harness.frame() < 20)
        world.harness.runFrame();
    opened = world.production->getDoorOpeningStart(0);
    ASSERT_NE(opened, 0u);
    // The model condition is looked at one frame after the start was recorded.
    world.harness.runFrame();
    EXPECT_TRUE(world.condition(DOOR_1_OPENING));
    while (world.countOf("Trooper") == 0 && world.harness.frame() < opened + 60)
        world.harness.runFrame();
    // The frame counter already points at the next frame when runFrame returns, so the update that
    // made the unit ran in frame() - 1. With a door that starts to open in frame 3, the unit comes
    // in frame 34 and the counter reads 35.
    EXPECT_EQ(world.harness.frame() - 1 - opened, 31u) << "the first update after more than 30 frames of opening";
    world.harness.runFrame();
    EXPECT_FALSE(world.condition(DOOR_1_OPENING));
    EXPECT_TRUE(world.condition(DOOR_1_WAITING_OPEN));
    // Five more frames are enough for the 3-frame wait to end and few enough to catch the 3-frame
    // closing still going on. The next five take the door past its end.
    world.run(5);
    EXPECT_TRUE(world.condition(DOOR_1_CLOSING));
    EXPECT_FALSE(world.condition(DOOR_1_WAITING_OPEN));
    world.run(5);
    EXPECT_FALSE(world.condition(DOOR_1_CLOSING));
    EXPECT_EQ(world.production->getDoorClosingStart(0), 0u) << "fully closed";

    // Held open: it opens and never leaves the waiting phase.
    world.production->setHoldDoorOpen(0, true);
    // Without the hold, 60 frames would be enough to open, wait and start closing again. The queue
    // is empty, so the hold alone opens the door.
    world.run(60);
    EXPECT_TRUE(world.condition(DOOR_1_WAITING_OPEN));
    EXPECT_FALSE(world.condition(DOOR_1_CLOSING));
}

TEST(ProductionUpdateTest, SoldOrUnderpoweredFactoriesStopButAHeldOneBuilds)
{
    // The function puts the factory into the state under test, and builds says whether a trooper
    // is still expected.
    struct Case {
        const char* name;
        std::function<void(Object&)> apply;
        bool builds;
    };
    const Case cases[] = {
        {"sold", [](Object& o) { o.setStatus(objectStatusBit(OBJECT_STATUS_SOLD)); }, false},
        {"underpowered", [](Object& o) { o.setDisabled(DISABLED_UNDERPOWERED); }, false},
        {"held", [](Object& o) { o.setDisabled(DISABLED_HELD); }, true},
    };
    for (const Case& test : cases) {
        ProductionWorld world;
        ASSERT_TRUE(world.queue("Trooper"));
        // The state is applied after the entry was accepted, so the test is about building and
        // says nothing on queueing in that state.
        test.apply(*world.building);
        // Ten frames for a unit of three, so a missing trooper means that production stopped and
        // not that it was slow.
        world.run(10);
        EXPECT_EQ(world.countOf("Trooper"), test.builds ? 1 : 0) << test.name;
    }
}

TEST(ProductionUpdateTest, SwitchingOffUnitBuildingCancelsTheHeadUnlessItIsADozer)
{
    ProductionWorld world;
    ASSERT_TRUE(world.queue("Trooper"));
    world.player().canBuildUnits = false;
    // The entry is accepted first and removed by an update, which finds that the player may no
    // longer build units and gives back the full 100.
    world.run(5);
    EXPECT_EQ(world.production->getProductionCount(), 0u);
    EXPECT_EQ(world.player().deposits, std::vector<uint32_t>{100u});

    ProductionWorld dozer;
    ASSERT_TRUE(dozer.queue("Digger"));
    dozer.player().canBuildUnits = false;
    // The Digger is of kind DOZER. Three of its 300 frames have passed, so if it were missing from
    // the queue it would have been cancelled, not finished.
    dozer.run(3);
    EXPECT_EQ(dozer.production->getProductionCount(), 1u);
    EXPECT_TRUE(dozer.player().deposits.empty());
}

TEST(ProductionUpdateTest, WithoutPowerAUnitBuildsSlower)
{
    ProductionWorld world;
    world.player().energyRatio = 0.0f;
    ASSERT_TRUE(world.queue("Trooper"));
    // With power, four frames would finish a three-frame unit and remove its entry, and
    // firstProduction would then give null.
    world.run(4);
    const ProductionEntry* unit = world.production->firstProduction();
    ASSERT_NE(unit, nullptr) << "a three-frame unit is still building without power";
    EXPECT_LT(unit->getPercentComplete(), 100.0f);
}

// A player upgrade researched at the factory (200 for 2 seconds), offered by its command set.
struct ProductionUpgradeWorld : ProductionWorld {
    ProductionUpgradeWorld()
    {
        previousUpgrades = TheUpgradeCenter;
        // The definition loaded below is looked up in this centre afterwards, so the global must
        // point to it before the text is read.
        TheUpgradeCenter = &upgrades;
        std::string message;
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(),
                                            "Upgrade Upgrade_Radar\n  Type = PLAYER\n  BuildCost = 200\n"
                                            "  BuildTime = 2\n  DisplayName = UPGRADE:Radar\nEnd\n",
                                            &message, INI_LOAD_NORMAL, "Upgrade.ini"),
                  ErrorCode{})
            << message;
        radar = upgrades.findUpgrade(AsciiString("Upgrade_Radar"));
        button.definition().command = GUI_COMMAND_PLAYER_UPGRADE;
        button.definition().upgradeTemplate = radar;
        CommandSet& set = commands.set("FactorySet");
        // The base constructor has already placed the factory with its FactorySet name; this
        // button is what makes that set offer the upgrade. The set is given the button's address,
        // so the button is a member and not a local.
        set.setButton(0, &button);
    }
    // Several of these worlds can be alive at once, each remembering the centre of the one before.
    // Destruction in reverse order unwinds that chain. While they overlap the global belongs to
    // the newest, so a test should finish with one world before it creates the next.
    ~ProductionUpgradeWorld() { TheUpgradeCenter = previousUpgrades; }
    Tests::CommandStores commands;
    Tests::TestUpgradeCenter upgrades;
    const UpgradeTemplate* radar = nullptr;
    CommandButton button{AsciiString("RadarButton")};
    UpgradeCenter* previousUpgrades = nullptr;
};

TEST(ProductionUpdateTest, AnUpgradeIsQueuedOnceTimedWithoutPowerAndGrantedOrRefunded)
{
    {
        ProductionUpgradeWorld world;
        ASSERT_NE(world.radar, nullptr);
        // Nine Diggers cost 2700 of the 10000, so the upgrade is refused for lack of a place and
        // not of money.
        for (int entry = 0; entry < 9; ++entry)
            ASSERT_TRUE(world.queue("Digger"));
        EXPECT_FALSE(world.production->queueUpgrade(world.radar)) << "the tenth entry";
        // The same value as for a unit that meets a full queue.
        EXPECT_EQ(world.production->canQueueUpgrade(world.radar), 4);
    }
    ProductionUpgradeWorld world;
    world.harness.players.localIndex = 0; // the factory's player watches
    world.harness.client.hasInGameUI = true;
    world.player().energyRatio = 0.0f; // units slow down without power; upgrades do not
    ASSERT_TRUE(world.production->queueUpgrade(world.radar));
    EXPECT_EQ(world.player().withdrawals, std::vector<uint32_t>{200u});
    EXPECT_TRUE(world.player().hasUpgradeInProduction(world.radar));
    EXPECT_FALSE(world.production->queueUpgrade(world.radar)) << "already queued";
    int frames = 0;
    while (world.production->getProductionCount() != 0 && frames < 200) {
        world.harness.runFrame();
        ++frames;
    }
    // Two seconds at 30 frames a second are 60 frames, and one more update goes by at the start.
    // Slowing by lack of power would show as a larger count.
    EXPECT_EQ(frames, 61) << "60 frames of research after the first run";
    EXPECT_TRUE(world.player().hasUpgradeComplete(world.radar));
    EXPECT_EQ(world.player().moneySpent, 200u);
    EXPECT_FALSE(world.production->queueUpgrade(world.radar)) << "already complete";
    // The queue is flushed before the client is examined, so that events still waiting in it are
    // delivered and counted.
    world.harness.queue.flush();
    EXPECT_EQ(world.harness.client.uiMessages.size(), 1u) << "the completion message";
    ASSERT_EQ(world.harness.client.radarAddedEvents.size(), 1u);
    EXPECT_EQ(world.harness.client.radarAddedEvents[0].kind, 2);
    EXPECT_FLOAT_EQ(world.harness.client.radarAddedEvents[0].seconds, 4.0f);

    // Only an upgrade the factory's command set offers is queued.
    ProductionUpgradeWorld unoffered;
    unoffered.commands.set("FactorySet");
    // The other conditions are met: the queue is empty, and 10000 covers the price of 200. The
    // checks below show that the refusal changed neither money nor queue.
    EXPECT_FALSE(unoffered.production->queueUpgrade(unoffered.radar)) << "no button for it";
    EXPECT_EQ(unoffered.player().money, 10000u);
    EXPECT_TRUE(unoffered.player().withdrawals.empty());
    EXPECT_EQ(unoffered.production->getProductionCount(), 0u);

    ProductionUpgradeWorld cancelled;
    ASSERT_TRUE(cancelled.production->queueUpgrade(cancelled.radar));
    // Cancelling before any frame has run gives back the full 200 and also clears the player's
    // in-production mark, which is what blocked a second request for the same upgrade above.
    cancelled.production->cancelUpgrade(cancelled.radar);
    EXPECT_EQ(cancelled.production->getProductionCount(), 0u);
    EXPECT_FALSE(cancelled.player().hasUpgradeInProduction(cancelled.radar));
    EXPECT_EQ(cancelled.player().deposits, std::vector<uint32_t>{200u});
}

} // namespace
