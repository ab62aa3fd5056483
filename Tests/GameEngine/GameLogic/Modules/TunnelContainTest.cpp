// Tunnel and cave networks: one set of passengers behind every entrance of a network, leaving by
// any entrance, the loss, sale and capture of entrances, healing inside, the caves' change of side
// while occupied, moving a cave to another network, and the saves of both kinds.

#include "GameEngine/GameLogic/Object/Contain/TunnelContain.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Contain/CaveContain.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using Tests::DamageTestHarness;

// The numbers are chosen to be told apart. ContainMax is 1 while the network is given room for 4,
// and a full heal of 3000 ms is 90 frames for a trooper with 90 health. The caves share index 3
// and so form one network.
const std::string NETWORK_TYPES =
    "Object Trooper\n  KindOf = INFANTRY\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 90\n    InitialHealth = 90\n  End\nEnd\n"
    "Object Plane\n  KindOf = AIRCRAFT\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 90\n    InitialHealth = 90\n  End\nEnd\n"
    "Object Tunnel\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
    "    InitialHealth = 500\n  End\n  Behavior = TunnelContain ModuleTag_Contain\n    ContainMax = 1\n"
    "    TimeForFullHeal = 3000\n  End\nEnd\n"
    "Object Cave\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
    "    InitialHealth = 500\n  End\n  Behavior = CaveContain ModuleTag_Contain\n    CaveIndex = 3\n  End\nEnd\n";

// Players 0 and 1 get a tunnel network each. Players 2 and 3 are left without one: the caves
// belong to player 2, and a tunnel of player 3 shows what happens when there is no network.
struct NetworkWorld {
    NetworkWorld()
    {
        // The module kinds must be known before the definitions are loaded, since those name
        // TunnelContain and CaveContain.
        Tests::useLogicModuleKinds(harness.modules);
        harness.globalData.maxTunnelCapacity = 4;
        harness.players.player(0).tunnelTracker = &tunnels;
        harness.players.player(1).tunnelTracker = &enemyTunnels;
        harness.load(NETWORK_TYPES);
    }
    // Runs before the members are destroyed, so the players have let go of the trackers by the
    // time the harness and its objects are taken down.
    ~NetworkWorld()
    {
        harness.players.player(0).tunnelTracker = nullptr;
        harness.players.player(1).tunnelTracker = nullptr;
    }
    static ContainModuleInterface* contain(Object* object) { return object->getContain(); }
    Object* enter(Object* entrance, const char* type = "Trooper", int32_t player = 0)
    {
        // Checks admission with the room test switched on before adding, so a test that overfills
        // a network by mistake is reported here.
        Object* unit = harness.place(type, player, {30.0f, 0.0f, 0.0f});
        EXPECT_TRUE(contain(entrance)->isValidContainerFor(unit, true));
        contain(entrance)->addToContain(unit);
        return unit;
    }
    Object* cave(const Coord3D& offset)
    {
        Object* made = harness.place("Cave", 2, offset);
        // A cave joins the network of its index when its building is complete, whereas a tunnel
        // joins when it is made. Without this call the cave would not be counted.
        made->getContain()->containModule()->getCreate()->onBuildComplete();
        return made;
    }

    // Members are destroyed in reverse order, so the trackers and the cave system declared here
    // outlive the harness, whose objects may still refer to them.
    TunnelTracker tunnels;
    TunnelTracker enemyTunnels;
    CaveSystem caves;
    DamageTestHarness harness;
};

TEST(TunnelContainTest, AUnitEnteringOneTunnelLeavesByAnotherAtItsPosition)
{
    NetworkWorld world;
    Object* a = world.harness.place("Tunnel", 0, {});
    // Placed 2000 away, so a trooper that came out at the wrong entrance could not pass the
    // position checks.
    Object* b = world.harness.place("Tunnel", 0, {2000.0f, 0.0f, 0.0f});
    EXPECT_EQ(world.tunnels.getTunnelCount(), 2u) << "each tunnel joins its player's network when made";
    Object* trooper = world.enter(a);
    // The passenger list is shared, but the unit still records the entrance it went in by.
    EXPECT_EQ(trooper->getContainedBy(), a);
    EXPECT_TRUE(trooper->isDisabledByType(DISABLED_HELD));
    EXPECT_EQ(NetworkWorld::contain(b)->getContainCount(), 1u) << "every entrance shows the network's passengers";
    ASSERT_EQ(NetworkWorld::contain(b)->getContainedItemsList()->size(), 1u);
    EXPECT_EQ(a->getContain()->getContainedItemsList()->front(), trooper);
    // A reference, not a copy, so the count after the exit sees the partition as it is then.
    auto& partition = world.harness.partition.objects;
    EXPECT_EQ(std::count(partition.begin(), partition.end(), trooper), 0);

    // The exit is asked of b although the trooper is recorded as contained by a: any entrance of
    // the network may let any passenger out.
    NetworkWorld::contain(b)->getContainExitInterface()->exitObjectThroughDoor(trooper, 0);
    EXPECT_EQ(trooper->getContainedBy(), nullptr);
    EXPECT_EQ(world.tunnels.getContainCount(), 0);
    EXPECT_FALSE(trooper->isDisabledByType(DISABLED_HELD));
    EXPECT_FLOAT_EQ(trooper->getPosition()->x, b->getPosition()->x);
    EXPECT_FLOAT_EQ(trooper->getPosition()->y, b->getPosition()->y);
    EXPECT_EQ(std::count(partition.begin(), partition.end(), trooper), 1) << "back in the partition";
}

TEST(TunnelContainTest, LosingATunnelHandsThePassengersOnAndLosingTheLastDestroysThem)
{
    NetworkWorld world;
    Object* a = world.harness.place("Tunnel", 0, {});
    Object* b = world.harness.place("Tunnel", 0, {300.0f, 0.0f, 0.0f});
    Object* trooper = world.enter(a);
    // Kept because the object itself is destroyed with the last tunnel, and from then on only a
    // lookup by id may be used, not the pointer.
    const ObjectID id = trooper->getID();
    a->kill();
    world.harness.runFrame();
    ASSERT_EQ(world.harness.logic.findObjectByID(id), trooper);
    EXPECT_EQ(trooper->getContainedBy(), b);
    EXPECT_EQ(world.tunnels.getTunnelCount(), 1u);
    b->kill();
    world.harness.runFrame();
    EXPECT_EQ(world.harness.logic.findObjectByID(id), nullptr);
    EXPECT_EQ(world.tunnels.getContainCount(), 0);
}

TEST(TunnelContainTest, SellingTheLastTunnelPutsEverybodyOutFirst)
{
    NetworkWorld world;
    Object* a = world.harness.place("Tunnel", 0, {});
    Object* first = world.enter(a);
    Object* second = world.enter(a);
    // Everybody must be out before the tunnel leaves the network, or losing the last entrance
    // would destroy them as in the test above. The frame run below shows that they live on.
    NetworkWorld::contain(a)->onContainerSold();
    EXPECT_EQ(first->getContainedBy(), nullptr);
    EXPECT_EQ(second->getContainedBy(), nullptr);
    EXPECT_EQ(world.tunnels.getTunnelCount(), 0u);
    world.harness.runFrame();
    EXPECT_FALSE(first->isEffectivelyDead());

    // With another tunnel left, a sale only leaves the network.
    Object* b = world.harness.place("Tunnel", 0, {});
    // The sold tunnel has already left the network, so b and c are its two entrances and c is the
    // only one left to take over the passenger.
    Object* c = world.harness.place("Tunnel", 0, {100.0f, 0.0f, 0.0f});
    Object* inside = world.enter(b);
    NetworkWorld::contain(b)->onContainerSold();
    EXPECT_EQ(inside->getContainedBy(), c);
}

TEST(TunnelContainTest, AdmissionUsesTheNetworkCapacityAndRefusesAircraft)
{
    NetworkWorld world;
    Object* a = world.harness.place("Tunnel", 0, {});
    ContainModuleInterface* tunnel = NetworkWorld::contain(a);
    EXPECT_EQ(tunnel->getContainMax(), 4) << "MaxTunnelCapacity, not ContainMax";
    for (int i = 0; i < 4; ++i)
        world.enter(a);
    Object* fifth = world.harness.place("Trooper", 0, {});
    // The second argument says whether room counts. The fifth trooper is refused when it does and
    // accepted when it does not, so its kind is fine and only the space is lacking. The plane and
    // null are refused even without the room test.
    EXPECT_FALSE(tunnel->isValidContainerFor(fifth, true));
    EXPECT_TRUE(tunnel->isValidContainerFor(fifth, false));
    EXPECT_FALSE(tunnel->isValidContainerFor(world.harness.place("Plane", 0, {}), false));
    EXPECT_FALSE(tunnel->isValidContainerFor(nullptr, false));

    Object* orphan = world.harness.place("Tunnel", 3, {});
    EXPECT_FALSE(NetworkWorld::contain(orphan)->isValidContainerFor(fifth, false)) << "a player without a network";
    EXPECT_EQ(NetworkWorld::contain(orphan)->getContainCount(), 0u);
}

TEST(TunnelContainTest, EveryTunnelOfTheNetworkHealsThePassengersEachFrame)
{
    for (int tunnels : {1, 2}) {
        NetworkWorld world;
        Object* a = world.harness.place("Tunnel", 0, {});
        if (tunnels == 2)
            world.harness.place("Tunnel", 0, {100.0f, 0.0f, 0.0f});
        // The frame run before the trooper enters keeps the later one the only frame in which he
        // can be healed.
        world.harness.runFrame();
        Object* trooper = world.enter(a);
        DamageInfo hurt;
        hurt.in.damageType = DAMAGE_UNRESISTABLE;
        hurt.in.amount = 81.0f;
        trooper->attemptDamage(hurt);
        // 81 damage leaves 90 - 81 = 9. One tunnel then gives 10 and two give 11, as each entrance
        // heals the shared passengers on its own.
        world.harness.runFrame();
        // 90 health over 90 frames: 1 per frame and tunnel.
        EXPECT_NEAR(trooper->getBodyModule()->getHealth(), 9.0f + tunnels, 0.01f) << tunnels << " tunnels";
    }
}

TEST(TunnelContainTest, ACapturedTunnelMovesToTheNewOwnersNetwork)
{
    NetworkWorld world;
    Object* a = world.harness.place("Tunnel", 0, {});
    world.harness.place("Tunnel", 0, {100.0f, 0.0f, 0.0f});
    // Old owner first, new owner second. The second tunnel is not captured and stays, which is why
    // player 0 still counts one.
    NetworkWorld::contain(a)->onCapture(&world.harness.players.player(0), &world.harness.players.player(1));
    EXPECT_EQ(world.tunnels.getTunnelCount(), 1u);
    EXPECT_EQ(world.enemyTunnels.getTunnelCount(), 1u);
    EXPECT_EQ(world.enemyTunnels.getTunnelIds().front(), a->getID());
}

TEST(CaveContainTest, TheFirstEntrantTurnsEveryCaveOfTheIndexAndTheLastOutTurnsThemBack)
{
    NetworkWorld world;
    Object* a = world.cave({});
    Object* b = world.cave({500.0f, 0.0f, 0.0f});
    // Read before anyone enters, because the first entrant changes it and this is the team the
    // caves must return to.
    Team* neutral = a->getTeam();
    ASSERT_NE(world.caves.trackerForCaveIndex(3), nullptr);
    EXPECT_EQ(world.caves.trackerForCaveIndex(3)->getTunnelCount(), 2u);
    Object* first = world.enter(a);
    Object* second = world.enter(b);
    Team* mine = world.harness.players.player(0).getDefaultTeam();
    EXPECT_EQ(a->getTeam(), mine);
    EXPECT_EQ(b->getTeam(), mine);
    // The first trooper went in by a and leaves by b, and the second goes the other way. What
    // decides the caves' side is whether the network is empty, not which cave is used.
    NetworkWorld::contain(b)->getContainExitInterface()->exitObjectThroughDoor(first, 0);
    EXPECT_EQ(a->getTeam(), mine) << "somebody is still inside";
    NetworkWorld::contain(a)->removeFromContain(second, false);
    EXPECT_EQ(a->getTeam(), neutral);
    EXPECT_EQ(b->getTeam(), neutral);
}

TEST(CaveContainTest, ACaveChangesItsIndexOnlyWhileBothNetworksAreEmpty)
{
    NetworkWorld world;
    Object* a = world.cave({});
    // Placed without the helper so that its index can be changed to 5 before it is completed. It
    // then joins network 5 directly and never counts in network 3.
    Object* other = world.harness.place("Cave", 2, {});
    CaveInterface* move = a->getContain()->containModule()->getCaveContain();
    ASSERT_NE(move, nullptr);
    CaveInterface* otherMove = other->getContain()->containModule()->getCaveContain();
    ASSERT_TRUE(otherMove->changeCaveIndex(5));
    other->getContain()->containModule()->getCreate()->onBuildComplete();
    Object* trooper = world.enter(other);
    // At this point network 3 is empty and network 5 holds the trooper; in the next refusal it is
    // the reverse. Each side is thus shown to block the move by itself.
    EXPECT_FALSE(move->changeCaveIndex(5)) << "the new network holds a unit";
    NetworkWorld::contain(other)->removeFromContain(trooper, false);
    world.enter(a);
    EXPECT_FALSE(move->changeCaveIndex(5)) << "the old network holds a unit";
    NetworkWorld::contain(a)->removeAllContained(false);
    ASSERT_TRUE(move->changeCaveIndex(5));
    // The move takes the cave out of the old network as well as into the new one: 0 remain under
    // index 3, and index 5 has the moved cave and the one already there.
    EXPECT_EQ(world.caves.trackerForCaveIndex(3)->getTunnelCount(), 0u);
    EXPECT_EQ(world.caves.trackerForCaveIndex(5)->getTunnelCount(), 2u);
}

TEST(CaveContainTest, ACaveDyingUnderConstructionDoesNotTellItsNetwork)
{
    for (bool building : {true, false}) {
        NetworkWorld world;
        Object* cave = world.cave({});
        // The status is set after the cave has joined, so the count is 1 in both rounds before the
        // kill. Under construction it stays at 1; otherwise the death takes it to 0 at once, with
        // no frame run.
        if (building)
            cave->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
        cave->kill();
        EXPECT_EQ(world.caves.trackerForCaveIndex(3)->getTunnelCount(), building ? 1u : 0u) << building;
    }
}

TEST(ContainModuleSaveTest, TunnelsAndCavesResumeIdenticallyFromTheirSaves)
{
    // Shared holders let the stored callbacks and the loop use the same tracker and cave system,
    // which must live as long as the harness that points at them.
    auto tracker = std::make_shared<std::unique_ptr<TunnelTracker>>();
    auto caves = std::make_shared<std::unique_ptr<CaveSystem>>();
    for (const char* type : {"Tunnel", "Cave"}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = NETWORK_TYPES;
        bench.typeName = type;
        bench.moduleTag = "ModuleTag_Contain";
        bench.beforeLoad = [tracker, caves](DamageTestHarness& harness) {
            // The old system is destroyed before the new one is made. The assignment alone would
            // build the new one while the old still existed.
            caves->reset();
            *caves = std::make_unique<CaveSystem>();
            *tracker = std::make_unique<TunnelTracker>();
            harness.globalData.maxTunnelCapacity = 4;
            harness.players.player(0).tunnelTracker = tracker->get();
        };
        bench.setup = [](DamageTestHarness& harness, Object& entrance) {
            if (CreateModuleInterface* create = entrance.getContain()->containModule()->getCreate())
                create->onBuildComplete();
            Object* trooper = harness.place("Trooper", 0, {20.0f, 0.0f, 0.0f});
            DamageInfo hurt;
            hurt.in.damageType = DAMAGE_UNRESISTABLE;
            // 90 - 60 leaves 30. Even at 1 per frame for the 3 + 10 frames of the run the trooper
            // reaches just 43, so healing is still going on at the save and at the end.
            hurt.in.amount = 60.0f;
            trooper->attemptDamage(hurt);
            entrance.getContain()->addToContain(trooper);
        };
        bench.framesBefore = 3;
        bench.framesAfter = 10;
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
