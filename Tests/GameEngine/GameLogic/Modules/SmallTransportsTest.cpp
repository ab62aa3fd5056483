// The hacking transport and the railed transport: boarding riders start hacking, and a railed
// transport lets riders out only through an open dock, which opens again once it is empty.

#include "GameEngine/GameLogic/Object/Contain/SmallTransports.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Stands in for the railed dock: open or closed as the test sets it.
class TestRailDock : public BehaviorModule, public DockUpdateInterface {
    MODULE_GLUE(TestRailDock, ModuleData)
public:
    TestRailDock(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    DockUpdateInterface* getDockUpdate() override { return this; }
    bool isDockOpen() const override { return open; }
    void setDockOpen(bool value) override { open = value; }
    // Public, so a test can set the dock's state directly and read back what the transport did to
    // it. It starts open, so a rider can reserve a door until a test closes the dock.
    bool open = true;
};

// Has to run before any text that names TestRailDock is loaded. Its signature also fits the
// bench's beforeLoad hook, which is how the save test gets the same dock.
void registerRailDock(DamageTestHarness& harness)
{
    // The pool registry is reached through a global function and is shared by every world in the
    // process, so the size row is added just once. The module kind below belongs to one harness
    // and is registered anew for each.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("TestRailDock"))
        theMemoryPoolRegistry().addPoolSizeRow("TestRailDock", 16, 16);
    harness.modules.registerModuleKind(&TestRailDock::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "TestRailDock", MODULE_IFACE_NONE);
}

// Hacker has an AI module that can take commands, while Dummy has neither an AI nor a body. Both
// take one of a vehicle's four slots, so the one or two riders boarded here never fill it.
const std::string SMALL_TRANSPORT_TYPES =
    "Object Hacker\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Dummy\n  KindOf = INFANTRY\n  TransportSlotCount = 1\nEnd\n"
    "Object Van\n  KindOf = VEHICLE\n  Behavior = InternetHackContain ModuleTag_Contain\n    Slots = 4\n  End\nEnd\n"
    "Object Train\n  KindOf = VEHICLE\n  Behavior = RailedTransportContain ModuleTag_Contain\n    Slots = 4\n  End\n"
    "  Behavior = TestRailDock ModuleTag_Dock\n  End\nEnd\n";

struct SmallTransportWorld {
    // The order matters: the module kinds and the dock come first, because the loaded text refers
    // to them by name.
    SmallTransportWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        registerRailDock(harness);
        harness.load(SMALL_TRANSPORT_TYPES);
    }
    // Puts a new rider of player 0 inside the vehicle directly, with no walk to it. The validity
    // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
    // value, so a refused rider is reported and still added.
    Object* board(Object* vehicle, const char* type)
    {
        Object* rider = harness.place(type, 0, {20.0f, 0.0f, 0.0f});
        EXPECT_TRUE(vehicle->getContain()->isValidContainerFor(rider, true));
        vehicle->getContain()->addToContain(rider);
        return rider;
    }
    DamageTestHarness harness;
};

TEST(HealContainTest, InternetHackPassengersStartHackingAndThoseWithoutAnAISitInside)
{
    SmallTransportWorld world;
    Object* van = world.harness.place("Van", 0, {});
    Object* hacker = world.board(van, "Hacker");
    Object* dummy = world.board(van, "Dummy");
    const auto& commands = DamageTestHarness::module<Tests::TestAIUpdate>(hacker)->commands;
    // Stops the test here if nothing was ordered, since back() on an empty list is undefined.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().command, AICMD_HACK_INTERNET);
    EXPECT_EQ(commands.back().source, CMD_FROM_AI);
    // With no AI there is nobody to give the hack order to, and boarding must still succeed.
    EXPECT_EQ(dummy->getContainedBy(), van);
}

TEST(HealContainTest, ARailedTransportLetsRidersOutOnlyThroughAnOpenDock)
{
    SmallTransportWorld world;
    Object* train = world.harness.place("Train", 0, {});
    auto* dock = DamageTestHarness::module<TestRailDock>(train);
    ExitInterface* exit = train->getContain()->getContainExitInterface();
    Object* rider = world.board(train, "Hacker");
    dock->open = false;
    // The rider is aboard and could leave, so the closed dock is the only thing that changes
    // between this refusal and the reservation below.
    EXPECT_EQ(exit->reserveExitDoor(nullptr, rider), ExitInterface::DOOR_NONE_AVAILABLE);
    dock->open = true;
    EXPECT_NE(exit->reserveExitDoor(nullptr, rider), ExitInterface::DOOR_NONE_AVAILABLE);
    // Even with the dock open and a door granted, this call leaves the rider aboard. The rider
    // comes out below through removeFromContain.
    exit->exitObjectThroughDoor(rider, 0);
    EXPECT_EQ(rider->getContainedBy(), train) << "only the dock unloads";
    // Closed again first, so that finding it open at the end can only be the result of the last
    // rider's removal.
    dock->open = false;
    train->getContain()->removeFromContain(rider, false);
    EXPECT_TRUE(dock->open) << "the empty train opens its dock";
}

TEST(ContainModuleSaveTest, TheHackingAndRailedTransportsResumeIdenticallyFromTheirSaves)
{
    for (const char* type : {"Van", "Train"}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = SMALL_TRANSPORT_TYPES;
        bench.typeName = type;
        bench.moduleTag = "ModuleTag_Contain";
        // Needed for the Van as well, because both cases load the same text and that text names
        // the dock module.
        bench.beforeLoad = registerRailDock;
        // A rider goes in before the save, so the container is not saved in its empty state.
        bench.setup = [](DamageTestHarness& harness, Object& vehicle) {
            vehicle.getContain()->addToContain(harness.place("Hacker", 0, {20.0f, 0.0f, 0.0f}));
        };
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
