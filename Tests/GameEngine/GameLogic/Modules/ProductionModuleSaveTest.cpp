// Saves of the production queue and the exits: each continues identically after a load, and a
// queue block with a bad name, kind, count or door is refused.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ProductionExitUpdates.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using Tests::DamageTestHarness;

// At 30 frames a second a trooper takes 15 frames to build and the door 6 to open. The modifier
// makes each entry two troopers, while the queue exit lets one out and then waits 9 frames, so
// there is a stretch in which an entry is partly delivered. All four exit kinds sit on one factory
// so that one definition serves every saved module.
const char* const DEFINITIONS =
    "Object Trooper\n  KindOf = INFANTRY\n  BuildCost = 100\n  BuildTime = 0.5\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Factory\n  KindOf = STRUCTURE\n"
    "  Behavior = ProductionUpdate ModuleTag_Production\n    NumDoorAnimations = 1\n    DoorOpeningTime = 200\n"
    "    DoorWaitOpenTime = 200\n    DoorCloseTime = 200\n    ConstructionCompleteDuration = 300\n"
    "    QuantityModifier = Trooper 2\n  End\n"
    "  Behavior = QueueProductionExitUpdate ModuleTag_Queue\n    ExitDelay = 300\n    InitialBurst = 1\n"
    "    NaturalRallyPoint = X:20 Y:0 Z:0\n  End\n"
    "  Behavior = DefaultProductionExitUpdate ModuleTag_Default\n  End\n"
    "  Behavior = SupplyCenterProductionExitUpdate ModuleTag_Supply\n  End\n"
    "  Behavior = SpawnPointProductionExitUpdate ModuleTag_Spawn\n    SpawnPointBoneName = Spawn\n  End\n"
    "End\n";

// A factory of player 0 with three troopers queued and a rally point on every exit.
void startProduction(DamageTestHarness& harness, Object& factory)
{
    // Three entries at 100 each need 300, so money does not limit the queue.
    harness.players.player(0).money = 1000;
    ProductionUpdateInterface* production = factory.findProductionUpdate();
    for (int entry = 0; entry < 3; ++entry)
        ASSERT_TRUE(production->queueCreateUnit(harness.thing("Trooper"), production->requestUniqueUnitID()));
    const Coord3D rally{250.0f, 220.0f, 0.0f};
    // Modules are found by tag because the factory has several exits. ModuleTag_Spawn is not in
    // this list and keeps its state without a rally point.
    for (const char* tag : {"ModuleTag_Queue", "ModuleTag_Default", "ModuleTag_Supply"})
        Tests::findModuleByTag(factory, tag)->getExitUpdate()->setRallyPoint(&rally);
}

TEST(ProductionModuleSaveTest, EveryKindContinuesIdenticallyAfterALoad)
{
    // Each tag gets a new bench with the same definitions and setup, so a difference after the
    // load is reported for the one module named by the trace.
    for (const char* tag :
         {"ModuleTag_Production", "ModuleTag_Queue", "ModuleTag_Default", "ModuleTag_Supply", "ModuleTag_Spawn"}) {
        SCOPED_TRACE(tag);
        Tests::ModuleBenchCase bench;
        bench.definitions = DEFINITIONS;
        bench.typeName = "Factory";
        bench.moduleTag = tag;
        bench.setup = startProduction;
        // The split falls while the first troopers leave through the opening door.
        bench.framesBefore = 20;
        // The two entries behind the first need 15 frames of building each, which fits into these
        // 60, so the loaded module has to carry on with the queue and not merely hold it.
        bench.framesAfter = 60;
        Tests::checkSaveRoundTrip(bench);
    }
}

// Saves a production module with one queued trooper and finds the type name in the bytes. The
// tests count the offsets of the other fields from that name, so a change to the order or width of
// the saved fields means changing those offsets too.
struct SavedQueue {
    SavedQueue()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(DEFINITIONS);
        factory = harness.place("Factory", 0, {});
        harness.players.player(0).money = 1000;
        production = DamageTestHarness::module<ProductionUpdate>(factory);
        production->queueCreateUnit(harness.thing("Trooper"), production->requestUniqueUnitID());
        saved = Tests::savedBytes(*production);
        // The end is moved back by one to leave out the terminating zero, so just the seven
        // letters are searched for. If they are not found, nameAt equals the size of the block.
        const auto name = std::search(saved.begin(), saved.end(), std::begin(TROOPER), std::end(TROOPER) - 1);
        nameAt = static_cast<size_t>(name - saved.begin());
    }
    // A fresh module of another factory to load into.
    ProductionUpdate* empty() { return DamageTestHarness::module<ProductionUpdate>(harness.place("Factory", 0, {})); }
    template <typename T>
    std::vector<uint8_t> with(size_t offset, T value) const
    {
        // The change is made in a copy, so saved stays valid for the next case. The width written
        // is that of T, and the offset is not checked: offset plus width must lie within the
        // block. Copying bytes also works where the field is not aligned.
        std::vector<uint8_t> bytes = saved;
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    }

    static constexpr char TROOPER[] = "Trooper";
    DamageTestHarness harness;
    Object* factory = nullptr;
    ProductionUpdate* production = nullptr;
    std::vector<uint8_t> saved;
    size_t nameAt = 0;
};

TEST(ProductionModuleSaveTest, BadQueueBlocksAreRefused)
{
    SavedQueue queue;
    // A name that was not found would make every offset below point outside the block.
    ASSERT_LT(queue.nameAt, queue.saved.size());
    // The four-byte kind ends one byte before the name; the fields after the name are four bytes
    // wide, so the quantity starts 12 bytes past it and the door 20.
    const size_t kindAt = queue.nameAt - 1 - 4;
    const size_t afterName = queue.nameAt + 7;
    const size_t doorAt = afterName + 4 * 5;
    const size_t secondCountAt = afterName + 4 * 6 + 4;

    std::vector<uint8_t> unknown = queue.saved;
    // The length stays the same and the text becomes "Zrooper", so the block still reads in step
    // and fails on the unknown type.
    unknown[queue.nameAt] = 'Z';
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*queue.empty(), unknown); }), XFER_STATUS_BAD_VALUE);
    for (int32_t kind : {0, 3}) {
        const std::vector<uint8_t> bad = queue.with(kindAt, kind);
        // Each attempt loads into a newly placed factory, so what a refused load leaves behind
        // cannot affect the next one.
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*queue.empty(), bad); }), SAVE_CODE_INVALID_DATA)
            << kind;
    }
    for (int32_t door : {-3, 4}) {
        const std::vector<uint8_t> bad = queue.with(doorAt, door);
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*queue.empty(), bad); }), SAVE_CODE_INVALID_DATA)
            << door;
    }
    const size_t quantityAt = afterName + 4 * 3;
    for (int32_t quantity : {0, 1001}) {
        const std::vector<uint8_t> bad = queue.with(quantityAt, quantity);
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*queue.empty(), bad); }), SAVE_CODE_INVALID_DATA)
            << "quantity " << quantity;
    }
    // A wrong count is reported as a transfer status, unlike the kind, door and quantity, which
    // give a save code.
    const std::vector<uint8_t> counts = queue.with(secondCountAt, uint32_t{2});
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*queue.empty(), counts); }), XFER_STATUS_BAD_VALUE);

    ProductionUpdate* good = queue.empty();
    // The untouched bytes load into another factory and save back unchanged, which shows that the
    // refusals above came from the altered values.
    Tests::loadBytes(*good, queue.saved);
    EXPECT_EQ(Tests::savedBytes(*good), queue.saved);
}

TEST(ProductionModuleSaveTest, AnOlderBlockTakesTheCurrentPrice)
{
    SavedQueue queue;
    // Version 1: the same block without the price paid at its end.
    std::vector<uint8_t> older(queue.saved.begin(), queue.saved.end() - 4);
    // The first byte is the version. It has to be lowered together with cutting the last four
    // bytes, or the loader would expect a price that is not there.
    older[0] = 1;
    // The change comes after the entry was paid for at 100, so a price of 100 times 1.5, or 150,
    // can only have been worked out at load time.
    queue.harness.players.player(0).costChange = 0.5f;
    ProductionUpdate* loaded = queue.empty();
    Tests::loadBytes(*loaded, older);
    ASSERT_EQ(loaded->getProductionCount(), 1u);
    EXPECT_EQ(loaded->firstProduction()->getPricePaid(), 150u);
}

} // namespace
