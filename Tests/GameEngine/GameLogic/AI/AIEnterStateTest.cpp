// Entering a container: the unit follows it while it moves and is taken in only inside its
// footprint radius, a container turned enemy is attacked instead when the unit can, a held unit
// finishes at once, and every way out of the state withdraws the entry wish.
#include "GameEngine/GameLogic/AI/AIEnterExitStates.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/GarrisonContain.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/MovementHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Tests;

// Puts units and containers on a flat map with players 0 and 1 as enemies. The Garrison fake
// records each entry wish and each unit taken in, and the tests read those lists to see what the
// enter state asked for.
class AIEnterStateTest : public ::testing::Test, public MovementHarness {
protected:
    AIEnterStateTest()
    {
        // Must precede the object definitions, which name Garrison as a behavior.
        Garrison::registerWith(h.logic);
        // Loose counts as arrived from 30 units away, more than the Hut's radius of 5 or the
        // Barracks' minor radius of 10. A unit using it can therefore finish its move while still
        // outside the container.
        EXPECT_EQ(
            h.loadLocomotors("Locomotor Loose\n  Surfaces = GROUND\n  Speed = 45\n  MinSpeed = 0\n"
                             "  Acceleration = 300\n  Braking = 300\n  TurnRate = 720\n  CloseEnoughDist = 30\nEnd\n"),
            ErrorCode{})
            << h.message;
        std::string message;
        // The weapon is loaded before the units because the Rifleman's weapon set refers to it by
        // name.
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(),
                                     "Weapon Rifle\n  PrimaryDamage = 5\n  AttackRange = 100\nEnd\n", &message,
                                     INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        const std::string seat = "  TransportSlotCount = 1\n";
        const std::string rifle = seat + "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n";
        // The Rifleman can attack and has a weapon; the Stroller has neither, which separates the
        // two outcomes when a container turns enemy.
        h.logic.load(unit("Rifleman", "INFANTRY CAN_ATTACK", 2, "Legs", rifle) +
                     unit("Stroller", "INFANTRY", 2, "Loose", seat) +
                     "Object Barracks\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 30\n"
                     "  GeometryMinorRadius = 10\n  GeometryHeight = 20\n  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = Garrison ModuleTag_Contain\n  End\nEnd\n"
                     "Object Carrier\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 12\n"
                     "  GeometryHeight = 6\n  Behavior = Garrison ModuleTag_Contain\n  End\nEnd\n"
                     "Object Hut\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n"
                     "  GeometryHeight = 6\n  Behavior = Garrison ModuleTag_Contain\n  End\nEnd\n");
        setFlatMap(60, 30);
        // The relation is set once for each direction, so both players see the other as an enemy.
        h.logic.players.setRelation(0, 1, ENEMIES);
        h.logic.players.setRelation(1, 0, ENEMIES);
    }
    ~AIEnterStateTest() override { h.logic.logic.reset(); } // the units go while their weapons' store exists

    Object* container(const char* type, float x, float y, int32_t player = 0)
    {
        Object* object = h.logic.create(type, h.logic.players.player(player).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return object;
    }
    static Garrison& garrison(Object* object) { return Garrison::of(object); }
    // Goes through the normal command path as a player's order, so the AI itself decides whether
    // to switch to the enter state.
    static void enter(AIUpdate& ai, Object* into)
    {
        AICommandRecord command(AICMD_ENTER, CMD_FROM_PLAYER);
        command.object = into;
        ai.dispatchCommand(command);
    }
    // Leaves height out, as the footprint radii it is compared with lie in the ground plane.
    static float distance2D(const Object* a, const Object* b)
    {
        return std::hypot(a->getPosition()->x - b->getPosition()->x, a->getPosition()->y - b->getPosition()->y);
    }
    using Wishes = std::vector<std::pair<ObjectID, int32_t>>;

    // A member of this class is destroyed before the MovementHarness base, which holds the logic.
    // The destructor therefore resets the logic first.
    WeaponStore weapons;
    ActionManager actions;
};

TEST_F(AIEnterStateTest, AContainerTurnedEnemyIsAttackedWhenTheUnitCanAttackElseTheOrderFails)
{
    struct Case {
        const char* type;
        StateID then;
    };
    for (const Case c : {Case{"Rifleman", AI_ATTACK_OBJECT}, Case{"Stroller", AI_IDLE}}) {
        Object* barracks = container("Barracks", 400.0f, 150.0f);
        AIUpdate& ai = place(c.type, 50.0f, 150.0f);
        enter(ai, barracks);
        ASSERT_EQ(ai.currentStateId(), AI_ENTER) << c.type;
        // One step while the container is still friendly, so the change of side hits a unit
        // already on its way.
        step();

        // Captured and held by the enemy: no longer open to the unit.
        barracks->setTeam(h.logic.players.player(1).getDefaultTeam());
        Object* occupant = place("Stroller", 500.0f, 250.0f, 0.0f, 1).getObject();
        // Puts the occupant straight into the list, so the barracks is held by the enemy without
        // anyone walking in.
        garrison(barracks).contained.push_back(occupant);
        step();
        EXPECT_EQ(ai.currentStateId(), c.then) << c.type;
        if (c.then == AI_ATTACK_OBJECT) {
            EXPECT_EQ(machine(ai).getGoalObjectID(), barracks->getID());
        }
        const ObjectID id = objectOf(ai).getID();
        // The comparison is exact: one wish to enter, then one withdrawal, with no repeats,
        // whether the unit goes on to attack or idles.
        EXPECT_EQ(garrison(barracks).wishes, (Wishes{{id, WISH_TO_ENTER}, {id, WISH_NEITHER}})) << c.type;
        EXPECT_TRUE(garrison(barracks).takenIn.empty());
        garrison(barracks).contained.clear();
    }

    // An enemy container the unit may not enter is refused from the start.
    Object* enemy = container("Barracks", 300.0f, 100.0f, 1);
    // The barracks serves as its own occupant, which is enough to make the list non-empty.
    garrison(enemy).contained.push_back(enemy);
    AIUpdate& ai = place("Rifleman", 60.0f, 60.0f);
    machine(ai).setGoalObject(enemy);
    // Entering the state directly bypasses the command path, so the refusal comes from onEnter()
    // itself.
    EXPECT_EQ(machine(ai).internalGetState(AI_ENTER)->onEnter(), STATE_FAILURE);
    garrison(enemy).contained.clear();
}

TEST_F(AIEnterStateTest, TheUnitFollowsAMovingContainerAndIsTakenInOnlyInsideItsFootprint)
{
    Object* carrier = container("Carrier", 250.0f, 150.0f);
    AIUpdate& rider = place("Rifleman", 50.0f, 150.0f);
    enter(rider, carrier);
    // The machine keeps its state objects, so the reference stays usable through the whole loop.
    const auto& state = static_cast<const AIEnterState&>(*machine(rider).internalGetState(AI_ENTER));
    float moved = 0.0f;
    // A negative value means not yet taken in; the loop records the distance just once, on the
    // first frame with an entry.
    float distanceWhenTakenIn = -1.0f;
    for (int32_t i = 0; i < 600 && rider.currentStateId() == AI_ENTER; ++i) {
        // The carrier drives from x = 250 to 450 and then stands, so the rider has to chase it
        // first and can catch up later.
        if (i < 200) { // drives off along x, one unit a frame
            carrier->setPosition({carrier->getPosition()->x + 1.0f, 150.0f, 0.0f});
            moved += 1.0f;
        }
        step();
        if (rider.currentStateId() == AI_ENTER) { // at most the last frame's step behind
            // The goal may lag by one frame's movement, which is 1 unit here. A goal fixed at the
            // start would fail after a few frames.
            EXPECT_LE(carrier->getPosition()->x - state.getGoalPosition().x, 1.0f) << "frame " << i;
        }
        if (distanceWhenTakenIn < 0.0f && !garrison(carrier).takenIn.empty())
            distanceWhenTakenIn = distance2D(&objectOf(rider), carrier);
    }
    EXPECT_EQ(rider.currentStateId(), AI_IDLE);
    // All 200 moves took place, so the rider was still following when the carrier stopped.
    EXPECT_EQ(moved, 200.0f);
    EXPECT_EQ(garrison(carrier).takenIn, std::vector<ObjectID>{objectOf(rider).getID()});
    // The Carrier is a cylinder of radius 12, so the rider was inside its footprint when taken in.
    EXPECT_LT(distanceWhenTakenIn, 12.0f);

    // Arrived by its locomotor's 30 units, outside a hut of radius 5: the order ends, nobody goes in.
    Object* hut = container("Hut", 250.0f, 50.0f);
    AIUpdate& stroller = place("Stroller", 50.0f, 50.0f);
    enter(stroller, hut);
    for (int32_t i = 0; i < 400 && stroller.currentStateId() == AI_ENTER; ++i)
        step();
    EXPECT_EQ(stroller.currentStateId(), AI_IDLE);
    EXPECT_GT(distance2D(&objectOf(stroller), hut), 5.0f);
    EXPECT_TRUE(garrison(hut).takenIn.empty());

    // A box takes in within its minor radius (10), not its major one (30): arrived 15 from the
    // centre along the long side, nobody goes in.
    Object* barracks = container("Barracks", 250.0f, 200.0f);
    // Placed 15 from the centre: within the locomotor's 30, so it arrives, and between the minor
    // radius of 10 and the major one of 30, so the result shows which radius counts.
    AIUpdate& visitor = place("Stroller", 265.0f, 200.0f);
    enter(visitor, barracks);
    for (int32_t i = 0; i < 100 && visitor.currentStateId() == AI_ENTER; ++i)
        step();
    EXPECT_EQ(visitor.currentStateId(), AI_IDLE);
    EXPECT_GT(distance2D(&objectOf(visitor), barracks), 10.0f);
    EXPECT_TRUE(garrison(barracks).takenIn.empty());
}

TEST_F(AIEnterStateTest, AHeldUnitFinishesAtOnceAndANewOrderWithdrawsTheWish)
{
    Object* barracks = container("Barracks", 400.0f, 150.0f);
    AIUpdate& held = place("Rifleman", 50.0f, 150.0f);
    // Held before the order is given, so the enter state meets the condition from the start.
    objectOf(held).setDisabled(DISABLED_HELD);
    enter(held, barracks);
    step();
    EXPECT_EQ(held.currentStateId(), AI_IDLE);
    EXPECT_TRUE(garrison(barracks).takenIn.empty()) << "finished without being taken in";
    // It started at x = 50 and the barracks stands at 400, so it ended the order without walking
    // there.
    EXPECT_LT(objectOf(held).getPosition()->x, 60.0f);

    AIUpdate& ai = place("Rifleman", 50.0f, 100.0f);
    // Drops what the held unit left in the list, so the exact comparison below covers the second
    // unit alone.
    garrison(barracks).wishes.clear();
    enter(ai, barracks);
    step();
    // A move order replaces the enter state midway, and the withdrawal must come from leaving that
    // state.
    order(ai, 50.0f, 250.0f);
    EXPECT_EQ(garrison(barracks).wishes,
              (Wishes{{objectOf(ai).getID(), WISH_TO_ENTER}, {objectOf(ai).getID(), WISH_NEITHER}}));
    // The ignored obstacle and the locomotor flag must not outlast the state, or the next move
    // would still run with the settings for entering.
    EXPECT_EQ(ai.getIgnoredObstacleID(), INVALID_ID);
    EXPECT_FALSE(ai.getCurrentLocomotor()->getFlag(Locomotor::ALLOW_INVALID_POSITION));
}

TEST_F(AIEnterStateTest, TheSaveKeepsTheMoveAndTheContainer)
{
    Object* barracks = container("Barracks", 400.0f, 150.0f);
    AIUpdate& ai = place("Rifleman", 50.0f, 150.0f);
    enter(ai, barracks);
    step();
    auto& state = static_cast<AIEnterState&>(*machine(ai).getCurrentState());
    SnapshotXfer<RecordingXfer> save;
    state.xfer(save);
    // This machine never enters the state, so the container and goal checked below can come only
    // from the loaded bytes.
    AIStateMachine other(&objectOf(ai), "other");
    auto& loaded = static_cast<AIEnterState&>(*other.internalGetState(AI_ENTER));
    SnapshotXfer<ReplayXfer> load(save.bytes());
    loaded.xfer(load);
    EXPECT_EQ(loaded.getContainerID(), barracks->getID());
    // The goal is the x of the barracks, so the restored move still heads for the container's own
    // position.
    EXPECT_EQ(loaded.getGoalPosition().x, 400.0f);
    EXPECT_FALSE(loaded.adjustsDestination());
    SnapshotXfer<RecordingXfer> again;
    loaded.xfer(again);
    EXPECT_EQ(again.bytes(), save.bytes());
}

} // namespace
