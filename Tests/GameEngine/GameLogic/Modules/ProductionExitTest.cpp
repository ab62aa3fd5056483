// Production exits: the queue exit's delay and burst, the paths of the default exit with a rally
// point, the spawn-point exit's places, airborne creation from a moving owner, and the supply
// centre's temporary stealth.

#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ProductionExitUpdates.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// Each test gets its own Owner whose exit module is the given kind with the given lines, and a
// Unit whose TestAIUpdate records the commands it is given. The exit lines and the extra text are
// spliced into the definition as they are, so each must end with its own newline; extra lands
// after the exit's End and can therefore add whole modules to Owner.
struct ExitWorld {
    ExitWorld(const char* exitKind, const char* exitLines, const char* extra = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(
            std::string("Object Unit\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                        "Object Owner\n  KindOf = STRUCTURE\n  Behavior = ") +
            exitKind + " ModuleTag_Exit\n" + exitLines + "  End\n" + extra + "End\n");
        owner = harness.place("Owner", 0, {});
        EXPECT_NE(owner, nullptr);
        // EXPECT_NE does not stop the constructor, so a failed placement arrives here as null and
        // has to be tested again before the call.
        exit = owner != nullptr ? owner->findExitInterface() : nullptr;
    }
    Object* unit() { return harness.create("Unit", harness.players.player(0).getDefaultTeam()); }
    static const AICommandRecord& lastCommand(Object* object)
    {
        // Taking back() of an empty list is undefined, so call this only once the object has been
        // given a command.
        return DamageTestHarness::module<Tests::TestAIUpdate>(object)->commands.back();
    }

    DamageTestHarness harness;
    Object* owner = nullptr;
    ExitInterface* exit = nullptr;
};

TEST(ProductionExitTest, AQueueExitLetsTheBurstOutThenWaitsForTheDelay)
{
    ExitWorld world("QueueProductionExitUpdate", "    ExitDelay = 1000\n    InitialBurst = 2\n");
    ASSERT_NE(world.exit, nullptr);
    world.harness.runFrame(); // the exit counts from its first update on
    for (int burst = 0; burst < 2; ++burst) {
        // A reservation returns the door number, which then goes to exitObjectThroughDoor; both
        // burst units use door 0 with no frame between them.
        ASSERT_EQ(world.exit->reserveExitDoor(nullptr, nullptr), 0) << burst;
        world.exit->exitObjectThroughDoor(world.unit(), 0);
    }
    EXPECT_EQ(world.exit->reserveExitDoor(nullptr, nullptr), ExitInterface::DOOR_NONE_AVAILABLE) << "the delay runs";
    int frames = 0;
    // The loop asks once before each frame and stops at the first success, so frames holds the
    // updates that were waited through. The limit of 100 ends the test with a failure if the door
    // never frees.
    while (world.exit->reserveExitDoor(nullptr, nullptr) != 0 && frames < 100) {
        world.harness.runFrame();
        ++frames;
    }
    // 1000 ms at 30 frames a second is 30 frames.
    EXPECT_EQ(frames, 30);
}

TEST(ProductionExitTest, ADefaultExitSendsGroundUnitsOnToTheRallyPointAndFlyersOnlyToTheNaturalPoint)
{
    ExitWorld world("DefaultProductionExitUpdate",
                    "    UnitCreatePoint = X:10 Y:0 Z:0\n    NaturalRallyPoint = X:30 Y:0 Z:0\n");
    const Coord3D rally = DamageTestHarness::at({100.0f, 50.0f, 0.0f});
    world.exit->setRallyPoint(&rally);
    const Coord3D natural = DamageTestHarness::at({50.0f, 0.0f, 0.0f}); // 30 along x, extended by 20
    // The exit and its rally point stay the same for both passes, so the difference in the path
    // comes from groundMovement alone.
    for (bool ground : {true, false}) {
        Object* unit = world.unit();
        // This must be set before the exit call, because the path command is issued during that
        // call.
        DamageTestHarness::module<Tests::TestAIUpdate>(unit)->groundMovement = ground;
        world.exit->exitObjectThroughDoor(unit, 0);
        EXPECT_FLOAT_EQ(unit->getPosition()->x, DamageTestHarness::ORIGIN.x + 10.0f);
        const AICommandRecord& command = ExitWorld::lastCommand(unit);
        EXPECT_EQ(command.command, AICMD_FOLLOW_EXIT_PATH);
        EXPECT_EQ(command.object, world.owner);
        // The ground unit gets the natural point and then the rally point, the flyer the natural
        // point alone. The assertion also guards the indexing below.
        ASSERT_EQ(command.positionList.size(), ground ? 2u : 1u) << ground;
        EXPECT_FLOAT_EQ(command.positionList[0].x, natural.x);
        EXPECT_FLOAT_EQ(command.positionList[0].y, natural.y);
        if (ground) {
            EXPECT_FLOAT_EQ(command.positionList[1].x, rally.x);
        }
    }
}

TEST(ProductionExitTest, ASpawnPointExitTakesOneObjectPerBoneUntilOneIsGone)
{
    BoneTable bones;
    BoneTable::State state;
    state.thingName = AsciiString("Owner");
    // The three names share the prefix given as SpawnPointBoneName, which makes them the exit's
    // three places.
    for (const char* name : {"Spawn01", "Spawn02", "Spawn03"})
        state.bones.push_back({AsciiString(name), Matrix3D()});
    bones.addState(state);
    const BoneSource* previous = TheBoneSource;
    // The exit reads its bones through this global, so it is set before the world is built. The
    // inner braces destroy the world before the old source is put back and before the local table
    // goes away.
    TheBoneSource = &bones;
    {
        ExitWorld world("SpawnPointProductionExitUpdate", "    SpawnPointBoneName = Spawn\n");
        std::vector<Object*> placed;
        for (int point = 0; point < 3; ++point) {
            ASSERT_EQ(world.exit->reserveExitDoor(nullptr, nullptr), 0) << point;
            placed.push_back(world.unit());
            world.exit->exitObjectThroughDoor(placed.back(), 0);
            EXPECT_TRUE(placed.back()->isDisabledByType(DISABLED_HELD));
        }
        // Three bones hold three living units, so the fourth request is refused.
        EXPECT_EQ(world.exit->reserveExitDoor(nullptr, nullptr), ExitInterface::DOOR_NONE_AVAILABLE);
        world.harness.logic.destroyObject(placed[1]);
        // A frame runs between the destruction and the next request; the test does not claim that
        // the point is free at once.
        world.harness.runFrame();
        EXPECT_EQ(world.exit->reserveExitDoor(nullptr, nullptr), 0) << "the gone one's point is free";
    }
    TheBoneSource = previous;
}

TEST(ProductionExitTest, AnAirborneCreationFromAMovingOwnerInheritsItsVelocity)
{
    for (bool keepHeight : {false, true}) {
        ExitWorld world("QueueProductionExitUpdate",
                        keepHeight ? "    UnitCreatePoint = X:0 Y:0 Z:20\n    AllowAirborneCreation = Yes\n"
                                   : "    UnitCreatePoint = X:0 Y:0 Z:20\n",
                        "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n");
        // Unit has no physics module, so a separate type with a mass is needed to receive the
        // owner's motion.
        world.harness.load("Object Flyer\n  KindOf = VEHICLE\n  Behavior = PhysicsBehavior ModuleTag_Physics\n"
                           "    Mass = 2\n  End\nEnd\n");
        world.harness.runFrame();
        // The force becomes velocity when the next frame runs. The later checks would prove
        // nothing with an owner at rest, hence the assertion on its speed.
        physicsOf(*world.owner)->applyForce({50.0f, 0.0f, 0.0f});
        world.harness.runFrame();
        const Coord3D velocity = physicsOf(*world.owner)->getVelocity();
        ASSERT_GT(velocity.x, 0.0f);
        Object* flyer = world.harness.create("Flyer", world.harness.players.player(0).getDefaultTeam());
        world.exit->exitObjectThroughDoor(flyer, 0);
        // The create point lies at Z 20 in both passes; without AllowAirborneCreation the flyer is
        // put down at 0 instead.
        EXPECT_FLOAT_EQ(flyer->getPosition()->z, keepHeight ? 20.0f : 0.0f);
        EXPECT_TRUE(physicsOf(*flyer)->isDrivingForceActive()) << "pushed at the owner's speed";
        world.harness.runFrame();
        world.harness.runFrame();
        // The push is given in both passes, whatever height the flyer starts at. Only its
        // direction is checked, as the resulting speed depends on more than the owner's velocity.
        EXPECT_GT(physicsOf(*flyer)->getVelocity().x, 0.0f) << keepHeight;
    }
}

TEST(ProductionExitTest, AStealthedSupplyCentreLetsItsTrucksOutHiddenForTheGrantedTime)
{
    for (bool stealthed : {true, false}) {
        ExitWorld world("SupplyCenterProductionExitUpdate", "    GrantTemporaryStealth = 1000\n");
        // The truck has a stealth module but no stealth of its own, so if it is hidden after
        // leaving, the exit granted it.
        world.harness.load("Object Truck\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                           "  Behavior = StealthUpdate ModuleTag_Stealth\n    GrantedBySpecialPower = Yes\n"
                           "    InnateStealth = No\n  End\nEnd\n");
        // The second argument sets or clears the bit, so the same line prepares both the hidden
        // and the visible centre.
        world.owner->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED), stealthed);
        world.harness.runFrame();
        Object* truck = world.harness.create("Truck", world.harness.players.player(0).getDefaultTeam());
        world.exit->exitObjectThroughDoor(truck, 0);
        EXPECT_EQ(ExitWorld::lastCommand(truck).command, AICMD_FOLLOW_EXIT_PATH);
        EXPECT_EQ(truck->testStatus(OBJECT_STATUS_STEALTHED), stealthed) << "hidden only by a hidden centre";
        for (int frame = 0; frame < 30; ++frame)
            world.harness.runFrame();
        EXPECT_EQ(truck->testStatus(OBJECT_STATUS_STEALTHED), stealthed) << "for the 30 frames of the grant";
        // The grant of 1000 ms is 30 frames: the truck is still hidden after the thirtieth and
        // visible after the thirty-first.
        world.harness.runFrame();
        EXPECT_FALSE(truck->testStatus(OBJECT_STATUS_STEALTHED)) << "and no longer";
    }
}

} // namespace
