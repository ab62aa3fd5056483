// Unit movement: path requests and their scheduling through the request queue, attack paths for
// contact weapons and bridges, who yields when two units bump, the move-to state's re-plan and
// arrival rules and its sounds, the path and waypoint followers, the dead and rappel states, and a
// mixed army crossing a ridge through its gap.
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/GameLogic/AI/AIDeadRappelStates.h"
#include "GameEngine/GameLogic/AI/AIFollowStates.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/MovementHarness.h"
#include "Tests/Support/RecordingLogicAudio.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// A container that takes in what it is offered while it has room.
class RoomyContain : public TestContain {
    MODULE_GLUE(RoomyContain, ModuleData)
public:
    RoomyContain(Thing* thing, const ModuleData* data) : TestContain(thing, data) {}
    // Room is the sole condition and starts at 0, so a container takes nothing in until a test
    // gives it room. Both arguments are ignored.
    bool isValidContainerFor(const Object*, bool) const override { return room > 0; }
    void addToContain(Object* object) override
    {
        // Room is not checked here: a caller that did not ask isValidContainerFor first would push
        // it below zero.
        contained.push_back(object);
        --room;
    }
    int32_t room = 0;
};

// A body that dies of unresistable damage.
class MortalBody : public RecordingBody {
    MODULE_GLUE(MortalBody, ModuleData)
public:
    MortalBody(Thing* thing, const ModuleData* data) : RecordingBody(thing, data) {}
    void attemptDamage(DamageInfo& damage) override
    {
        // The base class goes first and gets the damage whatever its type, so the killing hit is
        // in damageTaken too, where the rappel test looks for it. The amount plays no part in the
        // death.
        RecordingBody::attemptDamage(damage);
        if (damage.in.damageType == DAMAGE_UNRESISTABLE)
            getObject()->setEffectivelyDead(true);
    }
};

class AIMovementTest : public ::testing::Test, public MovementHarness {
protected:
    // The members' positions decide the group's centre, from which the team orders take each
    // member's offset. Units at (60, 100) and (120, 90) give the centre (90, 95).
    AIGroup& groupOf(std::initializer_list<AIUpdate*> units)
    {
        AIGroup& group = *h.logic.ai.createGroup();
        for (AIUpdate* unit : units)
            group.addMember(&objectOf(*unit));
        return group;
    }
};

// --- Scheduling ---

TEST_F(AIMovementTest, RequestsSoonAfterAComputationWaitForTheRetryFrame)
{
    setFlatMap(30, 30);
    struct Case {
        uint32_t sinceLast;
        bool plain;
        uint32_t retryIn; // 0: queued at once
    };
    // Two frames after a computation is too soon and three is not. The wait depends on the kind of
    // request: 30 frames for a plain path, 60 for a closest path.
    for (const Case c : {Case{2, false, 60}, Case{2, true, 30}, Case{3, false, 0}, Case{3, true, 0}}) {
        AIUpdate& ai = place("Tank", 50.0f, 50.0f);
        ai.computePath({100.0f, 60.0f, 0.0f}); // stamps the last computation
        h.logic.logic.setFrame(frame() + c.sinceLast);
        // The queue is not emptied between the cases, so the check is on its growth and not on its
        // length.
        const int32_t queued = pathfinder.queueLength();
        if (c.plain)
            ai.requestPath({200.0f, 200.0f, 0.0f}, false);
        else
            ai.requestClosestPath({200.0f, 200.0f, 0.0f});
        // Waiting is reported for a queued and for a postponed request alike; the queue length and
        // the retry frame tell the two apart.
        EXPECT_TRUE(ai.isWaitingForPath());
        EXPECT_EQ(pathfinder.queueLength() - queued, c.retryIn == 0 ? 1 : 0) << c.sinceLast << c.plain;
        // The retry frame is an absolute frame number, and 0 means that no retry is pending.
        EXPECT_EQ(ai.getPathRetryFrame(), c.retryIn == 0 ? 0u : frame() + c.retryIn) << c.sinceLast << c.plain;
    }
}

TEST_F(AIMovementTest, ARefusedRequestIsQueuedAtItsRetryFrame)
{
    setFlatMap(30, 30);
    // The condition does all the work: made-up ids are queued until the queue refuses one, which
    // leaves it full for the tank's request.
    for (uint32_t id = 1000; pathfinder.queueForPath(static_cast<ObjectID>(id)); ++id) {
    }
    AIUpdate& ai = place("Tank", 50.0f, 50.0f);
    ai.requestClosestPath({200.0f, 200.0f, 0.0f});
    EXPECT_EQ(ai.getPathRetryFrame(), frame() + AIUpdate::PATH_RETRY_FRAMES);
    // The reset and the new map leave the queue empty, so the single entry found further down can
    // only be the tank's own retry.
    pathfinder.reset();
    setFlatMap(30, 30);
    h.logic.logic.setFrame(ai.getPathRetryFrame());
    // The request enters the queue through the unit's update on the retry frame. Only then can
    // processPathfindQueue answer it and end the waiting.
    ai.update();
    EXPECT_EQ(pathfinder.queueLength(), 1);
    pathfinder.processPathfindQueue();
    EXPECT_FALSE(ai.isWaitingForPath());
    ASSERT_NE(ai.getPath(), nullptr);
}

TEST_F(AIMovementTest, AFlierGetsStraightPathsButFleesBySafePathAndDropsClosestPaths)
{
    setFlatMap(30, 30);
    AIUpdate& ai = place("Flier", 20.0f, 20.0f);
    const Coord3D goal{250.0f, 180.0f, 0.0f};
    // Straight means exactly two nodes with the last one on the goal. The comparison is exact on
    // purpose: a goal moved to a cell centre would not pass.
    const auto straight = [&ai, &goal]() {
        const Path* path = ai.getPath();
        if (path == nullptr || path->getFirstNode() == nullptr)
            return false;
        const PathNode* last = path->getLastNode();
        return path->getFirstNode()->getNext() == last && last->getPosition().x == goal.x &&
               last->getPosition().y == goal.y;
    };
    ai.requestPath(goal, true);
    EXPECT_TRUE(straight()) << "at once, without the queue";
    EXPECT_EQ(pathfinder.queueLength(), 0);
    // The old path has to go, or the next check would be met by the path of the request before.
    ai.destroyPath();
    // Ten frames are more than the two that count as too soon after a computation, so the request
    // is queued now and not held for a retry frame.
    h.logic.logic.setFrame(frame() + 10);
    ai.requestAttackPath(INVALID_ID, goal);
    pathfinder.processPathfindQueue();
    EXPECT_TRUE(straight()) << "attack path";

    // Not moving on the ground, it has no use for the closest cells: the request is dropped.
    ai.destroyPath();
    h.logic.logic.setFrame(frame() + 10);
    ai.requestClosestPath(goal);
    pathfinder.processPathfindQueue();
    EXPECT_FALSE(ai.isWaitingForPath());
    EXPECT_EQ(ai.getPath(), nullptr) << "closest path";

    // Fleeing a repulsor east of it, it leaves by the safe path, not back towards its goal.
    Object& flier = objectOf(ai);
    flier.setPosition({150.0f, 150.0f, 0.0f});
    const Object& repulsor = objectOf(place("Tank", 170.0f, 150.0f));
    // Gives the flier a straight path to the goal again. If the safe path did not replace it,
    // straight() would still hold and the check below would fail.
    ai.requestPath(goal, true);
    h.logic.logic.setFrame(frame() + 10);
    ai.requestSafePath(repulsor.getID());
    pathfinder.processPathfindQueue();
    ASSERT_NE(ai.getPath(), nullptr);
    EXPECT_FALSE(straight());
    const Coord3D end = ai.getPath()->getLastNode()->getPosition();
    // The flier stood at x 150 and the repulsor at x 170, so the distance to beat is 20.
    EXPECT_GT(std::hypot(end.x - 170.0f, end.y - 150.0f), 20.0f) << "farther from the repulsor than it stood";
}

TEST_F(AIMovementTest, AHelicopterLandsOverAStructureButNotOnAnotherOnesPinnedSpot)
{
    setFlatMap(30, 30);
    AIUpdate& chopper = place("Chopper", 50.0f, 50.0f);
    AIUpdate& other = place("Chopper", 150.0f, 150.0f);
    AIUpdate& tank = place("Tank", 250.0f, 250.0f);
    EXPECT_TRUE(chopper.landsAtDestination());
    EXPECT_FALSE(tank.landsAtDestination());
    // Asks whether the unit could end its move on a cell, with the footprint taken from the unit
    // itself, so the same cell can suit one unit and not another.
    const auto fits = [this](AIUpdate& ai, int32_t x, int32_t y) {
        const PathfindFootprint footprint = GridPathfinder::footprintOf(&objectOf(ai));
        return pathfinder.checkDestination(&objectOf(ai), x, y, LAYER_GROUND, footprint.radius, footprint.centerInCell);
    };
    pathfinder.cellAt(LAYER_GROUND, 10, 10)->setType(CELL_OBSTACLE);
    EXPECT_TRUE(fits(chopper, 10, 10)) << "over a structure";
    EXPECT_FALSE(fits(tank, 10, 10));
    // The other helicopter's goal pins its landing cell: only that helicopter may land there.
    pathfinder.reserveGoalCells(objectOf(other), {205.0f, 205.0f, 0.0f}, LAYER_GROUND);
    // Cells are 10 units wide, so the goal at 205 lies in cell 20 on both axes (205 / 10 = 20.5).
    ASSERT_TRUE(pathfinder.cellAt(LAYER_GROUND, 20, 20)->isPinned());
    EXPECT_FALSE(fits(chopper, 20, 20));
    EXPECT_TRUE(fits(other, 20, 20));
    EXPECT_TRUE(fits(tank, 20, 20)) << "a pin binds only units that land";
}

// --- Orders with states ---

TEST_F(AIMovementTest, AnAIMoveRunsInFrontOfBusyThenThePlayerReplacesIt)
{
    setFlatMap(30, 30);
    AIUpdate& ai = place("Tank", 50.0f, 50.0f);
    machine(ai).setState(AI_BUSY);
    order(ai, 150.0f, 50.0f, CMD_FROM_AI);
    EXPECT_EQ(ai.currentStateId(), AI_BUSY);
    // The move is held as the temporary state while Busy stays the current one, so there is
    // nothing to restore when the move ends.
    EXPECT_EQ(machine(ai).getTemporaryStateID(), AI_MOVE_TO);
    EXPECT_EQ(machine(ai).getTemporaryStateEndFrame(), frame() + AIUpdate::AI_MOVE_TEMPORARY_FRAMES);
    // One frame past the end frame. The move is dropped by time alone here, well before the tank
    // could have arrived.
    h.logic.logic.setFrame(machine(ai).getTemporaryStateEndFrame() + 1);
    machine(ai).update();
    EXPECT_EQ(machine(ai).getTemporaryState(), nullptr);
    EXPECT_EQ(ai.currentStateId(), AI_BUSY);
    // A player's order changes the current state itself, so this time Busy is gone and will not
    // come back.
    order(ai, 150.0f, 50.0f, CMD_FROM_PLAYER);
    EXPECT_EQ(ai.currentStateId(), AI_MOVE_TO);
}

// --- Collisions ---

TEST_F(AIMovementTest, InfantryYieldsToATankNeverTheOtherWay)
{
    setFlatMap(30, 30);
    // The fourth argument is the heading in radians. At 0 the tank looks along x, which puts the
    // trooper 8 units straight ahead of it.
    AIUpdate& tank = place("Tank", 100.0f, 100.0f, 0.0f);
    AIUpdate& trooper = place("Trooper", 108.0f, 100.0f, 0.0f);
    // Takes both units out of idle and marks them as moving. Two idle units are treated
    // differently, as TwoIdleUnitsOnOneSpotAreBothSentAside shows.
    for (AIUpdate* ai : {&tank, &trooper}) {
        machine(*ai).setState(AI_BUSY);
        ai->markMovementStarted();
    }
    EXPECT_TRUE(tank.blockedBy(&objectOf(trooper)));
    tank.processCollision(&objectOf(trooper));
    EXPECT_EQ(trooper.getMovedAsideFor(), objectOf(tank).getID()) << "the tank makes the infantry step aside";

    // The trooper now behind the tank and blocked by it: it waits, the tank keeps its way.
    objectOf(trooper).setPosition({92.0f, 100.0f, 0.0f});
    // Wipes the mark left by the first half, so the second collision starts fresh.
    trooper.clearMovedAsideFor();
    // The collision is now processed from the trooper's side. The heavier unit is not asked to
    // move; the trooper just counts as blocked for this frame.
    trooper.processCollision(&objectOf(tank));
    EXPECT_EQ(tank.getMovedAsideFor(), INVALID_ID);
    EXPECT_TRUE(trooper.isBlockedThisFrame());
}

// Who blocks and who yields, one rule per row: priority between units facing opposite ways, the
// blocking cones with and without a movement goal, and when the blocked run starts again.
TEST_F(AIMovementTest, CollisionAndBlockingRules)
{
    setFlatMap(40, 40);
    // The checks are functions returning void, so a failed ASSERT leaves its own rule and the loop
    // goes on with the next. All rules share one world, which is why each places its units in a
    // different area.
    struct Rule {
        const char* name;
        std::function<void()> check;
    };
    const Rule rules[] = {
        {"facing opposite ways, the lower object id has priority",
         [&] {
             // The rule compares ids, so the order of the two place calls matters: the unit made
             // first must get the lower id, and the ASSERT_LT below makes sure of it.
             AIUpdate& first = place("Tank", 100.0f, 100.0f, 0.0f);
             AIUpdate& second = place("Tank", 120.0f, 100.0f, static_cast<float>(M_PI));
             ASSERT_LT(objectOf(first).getID(), objectOf(second).getID());
             EXPECT_TRUE(first.hasPriorityOver(&objectOf(second)));
             EXPECT_FALSE(second.hasPriorityOver(&objectOf(first)));
         }},
        {"a unit 40 degrees off the heading blocks only when it has a movement goal",
         [&] {
             AIUpdate& mover = place("Tank", 300.0f, 100.0f, 0.0f);
             // 20 units away at 40 degrees is an offset of about (15.3, 12.9), so the other tank
             // stands near (315.3, 112.9), ahead of the mover but well to one side.
             const float off = 40.0f * static_cast<float>(M_PI) / 180.0f;
             AIUpdate& other = place("Tank", 300.0f + 20.0f * std::cos(off), 100.0f + 20.0f * std::sin(off),
                                     static_cast<float>(M_PI) / 2.0f);
             EXPECT_FALSE(mover.blockedBy(&objectOf(other))) << "standing";
             // Setting the goal is enough to widen the cone. The other tank has not moved between
             // the two checks.
             other.setLocomotorGoalPosition({300.0f, 300.0f, 0.0f});
             EXPECT_TRUE(mover.blockedBy(&objectOf(other))) << "with a goal";
         }},
        {"31 free frames end the blocked run: blocked again, the deadlock re-plan waits for frame 91",
         [&] {
             GameInfo setup;
             GameInfo* previous = TheGameInfo;
             // The global points at a local from here on and must be put back before the lambda
             // ends, or it would dangle. The checks in between are EXPECTs, so none of them can
             // return early and skip that.
             TheGameInfo = &setup;
             setup.setDeadlockFix(true, 0);
             AIUpdate& back = place("Tank", 100.0f, 300.0f);
             AIUpdate& front = place("Tank", 108.0f, 300.0f, static_cast<float>(M_PI));
             for (AIUpdate* ai : {&back, &front}) {
                 machine(*ai).setState(AI_BUSY);
                 ai->markMovementStarted();
             }
             // Each turn stands for one frame of the rear tank: marked as blocked or left free,
             // and then doLocomotor. The logic's frame number is not advanced.
             const auto frames = [&back](int32_t count, bool blocked) {
                 for (int32_t i = 0; i < count; ++i) {
                     if (blocked)
                         back.noteBlockedThisFrame();
                     back.doLocomotor();
                 }
             };
             // These 50 frames must be forgotten after the free ones. If they still counted, 50 +
             // 90 = 140 would be past the limit at the first collision below, and the tank would
             // be blocked too early.
             frames(50, true);
             frames(31, false);
             EXPECT_EQ(back.getBlockedInARow(), 0);
             frames(AIUpdate::DEADLOCK_BLOCKED_FRAMES, true);
             back.processCollision(&objectOf(front));
             EXPECT_FALSE(back.isBlocked()) << "90 blocked frames in a row";
             // The limit has to be exceeded, not just met: 90 in a row changes nothing and one
             // more does.
             frames(1, true);
             back.processCollision(&objectOf(front));
             EXPECT_TRUE(back.isBlocked()) << "91 blocked frames in a row";
             TheGameInfo = previous;
         }},
    };
    for (const Rule& rule : rules) {
        // Puts the rule's name into each failure reported from inside its check, where the line
        // alone would not tell which row was running.
        SCOPED_TRACE(rule.name);
        rule.check();
    }
}

TEST_F(AIMovementTest, TwoIdleUnitsOnOneSpotAreBothSentAside)
{
    setFlatMap(30, 30);
    AIUpdate& a = place("Tank", 100.0f, 100.0f);
    AIUpdate& b = place("Tank", 101.0f, 100.0f);
    // Only one side of the collision is processed, yet both units get a move order. The units are
    // 1 apart and neither has been given anything to do.
    a.processCollision(&objectOf(b));
    EXPECT_EQ(a.currentStateId(), AI_MOVE_TO);
    EXPECT_EQ(b.currentStateId(), AI_MOVE_TO);
}

TEST_F(AIMovementTest, AContactWeaponWalksOntoItsTargetButNeverJustNextToItself)
{
    // The harness's weapons have range 0: contact weapons. The target stands on a hill the unit
    // cannot climb, so the search ends beside it and the end is moved onto it.
    std::vector<std::string> rows(30, std::string(30, '0'));
    // The text rows run from high y to low y, hence 29 - y. The raised cells fill column 12 for y
    // from 4 to 16, across the direct line from the unit at (50, 100) to the target at (203, 107).
    for (int32_t y = 4; y <= 16; ++y)
        rows[static_cast<std::size_t>(29 - y)][12] = '9';
    setMap(rows);
    h.logic.load(unit("Biter", "VEHICLE", 4, "Tracks",
                      "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Teeth\n  End\n"));
    struct Case {
        Coord3D target;
        bool found;
    } cases[] = {{{203.0f, 107.0f, 0.0f}, true}, {{56.0f, 100.0f, 0.0f}, false}};
    // The first target is about 153 units away and gets a path that ends on it. The second is 6
    // units away, inside the limit of 10, and gets none.
    for (const Case& c : cases) {
        AIUpdate& biter = place("Biter", 50.0f, 100.0f);
        ASSERT_NE(objectOf(biter).getCurrentWeapon(), nullptr);
        EXPECT_EQ(biter.computeAttackPath(nullptr, &c.target), c.found) << c.target.x;
        // Checked for both targets: the locomotor is told so even when no path comes out of it.
        EXPECT_TRUE(biter.getCurrentLocomotor()->getFlag(Locomotor::ULTRA_ACCURATE)) << "told to arrive precisely";
        if (!c.found) {
            EXPECT_EQ(biter.getPath(), nullptr) << "an end within 10 of the unit is no approach";
            continue;
        }
        // The end must be the target's exact point, so x and y are compared without tolerance; a
        // path ending at a cell centre nearby would fail.
        ASSERT_NE(biter.getPath(), nullptr);
        EXPECT_EQ(biter.getPath()->getLastNode()->getPosition().x, c.target.x);
        EXPECT_EQ(biter.getPath()->getLastNode()->getPosition().y, c.target.y);
    }
}

TEST_F(AIMovementTest, AFlierAttacksABridgeStraightAtTheNearerEndOfItsDeck)
{
    setFlatMap(40, 40);
    WeaponStore weapons;
    std::string message;
    ASSERT_EQ(loadDefinitionText(definitionBlockTable(), "Weapon Gun\n  AttackRange = 100\nEnd\n", &message,
                                 INI_LOAD_NORMAL, "Combat.ini"),
              ErrorCode{})
        << message;
    h.logic.load(unit("Gunship", "VEHICLE", 4, "Wings",
                      "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n  End\n") +
                 "Object Span\n  KindOf = BRIDGE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n"
                 "  GeometryMinorRadius = 100\n  GeometryHeight = 5\nEnd\n");
    Object* span = h.logic.create("Span");
    span->setPosition({250.0f, 250.0f, 0.0f});
    span->setLayer(2);
    // The deck ends below are given at z 0 and the flier hangs at z 60, so an end at 20 can have
    // come from neither and must be the height of the bridge's layer.
    h.terrain.layerRise = 20.0f;
    // Seen from the gunship at (50, 50), the end at y 370 is about 377 units away and the end at y
    // 150 about 224, so the second entry has to win. Listing the farther end first shows that the
    // order does not decide.
    h.terrain.bridgeAttackPoints[span->getID()] = {{250.0f, 370.0f, 0.0f}, {250.0f, 150.0f, 0.0f}};
    AIUpdate& gunship = place("Gunship", 50.0f, 50.0f);
    objectOf(gunship).setPosition({50.0f, 50.0f, 60.0f});

    ASSERT_TRUE(gunship.computeAttackPath(span, span->getPosition()));
    const Path* path = gunship.getPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getFirstNode()->getNext(), path->getLastNode()) << "straight, no search";
    const Coord3D end = path->getLastNode()->getPosition();
    EXPECT_EQ(end.x, 250.0f);
    EXPECT_EQ(end.y, 150.0f) << "the nearer end";
    EXPECT_EQ(end.z, 20.0f) << "on the bridge's layer";
    h.logic.logic.reset(); // the objects go before the weapon store
}

TEST_F(AIMovementTest, DeadlockFixFollowsTheSetupFromItsStartFrame)
{
    setFlatMap(30, 30);
    GameInfo setup;
    GameInfo* previous = TheGameInfo;
    // The global points at a local until the end of the test, where it is restored. Only EXPECTs
    // stand in between, so the restoring line is reached even after a failure.
    TheGameInfo = &setup;
    struct Case {
        bool enabled;
        int32_t fromFrame;
        bool replans;
    };
    // The fix is on from the start, switched off, and on but with a start frame still ahead. The
    // last two must both behave as if there were no fix.
    for (const Case c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, 100000, false}}) {
        setup.setDeadlockFix(c.enabled, c.fromFrame);
        // Gives each pair a row of its own, since the tanks of earlier cases stay on the map: y is
        // 200 for the first case, 300 for the second (+100 when off) and 240 for the third (+40
        // for the late start).
        AIUpdate& back = place("Tank", 100.0f, 200.0f + 40.0f * c.fromFrame / 100000.0f + (c.enabled ? 0 : 100));
        AIUpdate& front = place("Tank", 108.0f, objectOf(back).getPosition()->y);
        for (AIUpdate* ai : {&back, &front}) {
            machine(*ai).setState(AI_BUSY);
            ai->markMovementStarted();
        }
        // The unit ahead also counts itself blocked by the one behind, so nobody steps aside.
        objectOf(front).setFacingAngle(static_cast<float>(M_PI));
        // The <= is needed: it makes one frame more than DEADLOCK_BLOCKED_FRAMES, and the re-plan
        // comes only once that number is exceeded.
        for (int32_t i = 0; i <= AIUpdate::DEADLOCK_BLOCKED_FRAMES; ++i) {
            back.noteBlockedThisFrame();
            back.doLocomotor();
        }
        back.processCollision(&objectOf(front));
        EXPECT_EQ(back.isBlocked(), c.replans) << c.enabled << " " << c.fromFrame;
    }
    TheGameInfo = previous;
}

// --- Move-to ---

TEST_F(AIMovementTest, ABlockedMoveDropsMovingThenReplansAndArrivesByItsRules)
{
    setFlatMap(40, 30);
    AIUpdate& ai = place("Tank", 50.0f, 50.0f);
    order(ai, 300.0f, 50.0f);
    // A few frames for the request to go through the queue; the checks that follow need a path in
    // place.
    for (int32_t i = 0; i < 3; ++i)
        step();
    ASSERT_NE(ai.getPath(), nullptr);
    const int moving = ModelConditionFlags::bitOf("MOVING");
    // +1 when the frame's last change of MOVING set it, -1 when it cleared it, 0 without change.
    const auto movingChange = [this, &ai, moving]() {
        // Requests to the drawable pass through a queue, so it is flushed before they are read.
        h.logic.queue.flush();
        RecordingDrawable* drawable = RecordingClient::fromHandle(objectOf(ai).getDrawable());
        int change = 0;
        for (const DrawableRequest& request : drawable->requests) {
            if (request.kind != DrawableRequest::CHANGE_MODEL_CONDITIONS)
                continue;
            // The conditions are stored in 64-bit words: bit n is bit n % 64 of word n / 64, so
            // bit 70, for example, would be bit 6 of word 1.
            const uint64_t bit = uint64_t{1} << (moving % 64);
            if ((request.setConditions[moving / 64] & bit) != 0)
                change = 1;
            // The requests are read in order and the last one wins. Within a single request the
            // clearing is looked at after the setting, so it counts if both are there.
            if ((request.clearConditions[moving / 64] & bit) != 0)
                change = -1;
        }
        // Emptied so that the next call sees only what happened since this one.
        drawable->requests.clear();
        return change;
    };
    ASSERT_NE(objectOf(ai).getDrawable(), nullptr);
    // The result is dropped on purpose: it throws away the changes made by the order and the first
    // steps.
    movingChange();
    // More than 7 blocked frames: MOVING goes while the state keeps running.
    for (const auto& [blocked, change] : {std::pair{7, 1}, std::pair{8, -1}, std::pair{2, 1}}) {
        // 7 is still within the limit, 8 is just past it, and 2 shows that MOVING comes back once
        // the count is low again. The count is set directly, so no real obstacle is needed.
        ai.setBlockedFrameCount(blocked);
        machine(ai).update();
        EXPECT_EQ(movingChange(), change) << blocked << " blocked frames";
        EXPECT_EQ(ai.currentStateId(), AI_MOVE_TO) << blocked;
    }
    // The cast is unchecked and relies on this id being served by AIMoveToState. The state object
    // is fetched by id to look at what the unit itself does not expose.
    auto& state = *static_cast<AIMoveToState*>(machine(ai).internalGetState(AI_MOVE_TO));
    ASSERT_FALSE(state.isWaitingForPath());
    // Far more than the 8 frames that only cost the unit its MOVING condition: at 61 the state
    // asks for a new path on its own.
    ai.setBlockedFrameCount(61);
    machine(ai).update();
    EXPECT_TRUE(state.isWaitingForPath()) << "61 blocked frames re-plan without being asked";

    // CloseEnoughDist 0 never arrives by distance; a ground unit 40 units off the last node goes on.
    AIUpdate& statue = place("Statue", 200.0f, 200.0f);
    // The goal is the spot the unit already stands on, so any rule that ends the move by distance
    // would have ended it within these five frames.
    order(statue, 200.0f, 200.0f);
    for (int32_t i = 0; i < 5; ++i)
        step();
    EXPECT_EQ(statue.currentStateId(), AI_MOVE_TO);
}

TEST_F(AIMovementTest, AMovingGoalReplansOnlyWhenFarOffAndAtMostEveryElevenFrames)
{
    setFlatMap(60, 30);
    AIUpdate& ai = place("Trooper", 50.0f, 150.0f);
    Object* target = h.logic.create("Crate");
    target->setPosition({550.0f, 150.0f, 0.0f});
    AICommandRecord command(AICMD_MOVE_TO_OBJECT, CMD_FROM_PLAYER);
    command.object = target;
    ai.dispatchCommand(command);
    auto& state = *static_cast<AIMoveToState*>(machine(ai).internalGetState(AI_MOVE_TO));
    // Waits for the first path to arrive. Its own waiting would otherwise be taken for a re-plan
    // below.
    for (int32_t i = 0; i < 5 && state.isWaitingForPath(); ++i)
        step();
    ASSERT_FALSE(state.isWaitingForPath());
    std::vector<uint32_t> replans;
    // The planned goal is at y 150 with about 500 units to go, so a tenth is about 50 and a shift
    // of 20 to either side stays below it.
    for (int32_t i = 0; i < 40; ++i) {
        // Well under a tenth of the remaining distance from where the path was planned.
        target->setPosition({550.0f, 150.0f + (i % 2 == 0 ? 20.0f : -20.0f), 0.0f});
        step();
        if (state.isWaitingForPath())
            replans.push_back(frame());
    }
    EXPECT_TRUE(replans.empty());
    // The goal now jumps between y 300 and y 50. Whichever of them was planned for, the other is
    // 250 away, so a reason to re-plan returns every second frame and only the minimum gap holds
    // the re-plans apart.
    for (int32_t i = 0; i < 60; ++i) {
        target->setPosition({550.0f, 150.0f + (i % 2 == 0 ? 150.0f : -100.0f), 0.0f});
        // Taken before the step so that only the change into waiting counts. A request that stays
        // open for several frames would otherwise be listed once per frame.
        const bool waiting = state.isWaitingForPath();
        step();
        if (!waiting && state.isWaitingForPath())
            replans.push_back(frame());
    }
    // Fewer than two re-plans would leave the loop below with no gap to check, and it would pass
    // without having shown anything.
    ASSERT_GE(replans.size(), 2u);
    for (std::size_t i = 1; i < replans.size(); ++i)
        EXPECT_GE(replans[i] - replans[i - 1], 11u);
}

TEST_F(AIMovementTest, AGoalObjectThatIsTheIgnoredObstacleIsNeitherAdjustedNorReserved)
{
    setFlatMap(30, 30);
    AIUpdate& ai = place("Tank", 50.0f, 50.0f);
    AIUpdate& target = place("Tank", 200.0f, 200.0f);
    // Must be set before the order is given, because the goal is settled while the order is
    // dispatched: the checks below follow without a step.
    ai.setObstacleToIgnore(&objectOf(target));
    AICommandRecord command(AICMD_MOVE_TO_OBJECT, CMD_FROM_PLAYER);
    command.object = &objectOf(target);
    ai.dispatchCommand(command);
    auto& state = *static_cast<AIMoveToState*>(machine(ai).internalGetState(AI_MOVE_TO));
    EXPECT_FALSE(state.adjustsDestination());
    EXPECT_EQ(state.getGoalPosition().x, 200.0f);
    // A cell x of -1 means that no goal cell is reserved.
    EXPECT_EQ(ai.getReservedGoalCell().x, -1);

    // The counterpart: an order to a plain position, with nothing ignored, does reserve a cell.
    AIUpdate& other = place("Tank", 60.0f, 150.0f);
    order(other, 200.0f, 100.0f);
    EXPECT_NE(other.getReservedGoalCell().x, -1) << "an ordinary goal is reserved";
}

TEST_F(AIMovementTest, StartSoundWinsOverTheLoopAndCratesWaitThreeUpdates)
{
    setFlatMap(30, 30);
    RecordingAudio audio;
    LogicAudioQueue queue{audio};
    LogicAudioQueue* previous = TheLogicAudioQueue;
    // The queue and the recorder behind it are locals, so the former queue is put back as soon as
    // the sound checks are done.
    TheLogicAudioQueue = &queue;
    AIUpdate& crier = place("Crier", 50.0f, 50.0f);
    order(crier, 200.0f, 50.0f);
    // No step is needed: the sound is played as the order enters the move state.
    EXPECT_EQ(audio.played, std::vector<std::string>{"Rev"});
    auto& move = *static_cast<AIMoveToState*>(machine(crier).internalGetState(AI_MOVE_TO));
    // A handle of 0 means that nothing is playing which the state would have to stop.
    EXPECT_EQ(move.getMoveSoundHandle(), 0) << "a start sound is not kept to be stopped";
    TheLogicAudioQueue = previous;

    AIUpdate& picker = place("Tank", 50.0f, 150.0f);
    Object* crate = h.logic.create("Crate");
    crate->setPosition({150.0f, 150.0f, 0.0f});
    machine(picker).setGoalObject(crate);
    // Moves well past any recent path computation, so that the delay seen below is the crate
    // state's own and not the retry wait of a request made too soon.
    h.logic.logic.setFrame(frame() + 10);
    machine(picker).setState(AI_PICK_UP_CRATE);
    const int32_t queued = pathfinder.queueLength();
    for (int32_t update = 1; update <= 3; ++update) {
        // Checked before each update, so the request must not exist before the third one and must
        // exist right after it.
        EXPECT_FALSE(picker.isWaitingForPath()) << update;
        machine(picker).update();
    }
    EXPECT_TRUE(picker.isWaitingForPath());
    EXPECT_EQ(pathfinder.queueLength(), queued + 1);
}

// --- Following ---

TEST_F(AIMovementTest, GoalPathPointsNearTheUnitAreSkipped)
{
    setFlatMap(30, 30);
    AIUpdate& ai = place("Tank", 50.0f, 50.0f);
    AICommandRecord command(AICMD_FOLLOW_PATH, CMD_FROM_PLAYER);
    // The points lie 1, about 6.4 and 150 units from the tank. The first two count as reached from
    // the start, so the third is the first one worth driving to.
    command.positionList = {{51.0f, 50.0f, 0.0f}, {55.0f, 54.0f, 0.0f}, {200.0f, 50.0f, 0.0f}};
    ai.dispatchCommand(command);
    auto& state = *static_cast<AIFollowPathState*>(machine(ai).internalGetState(AI_FOLLOW_PATH));
    // Stops as soon as the index leaves 0. An index of 1 would end the loop as well and fail the
    // check below, so both near points must be skipped in one go.
    for (int32_t i = 0; i < 10 && state.getIndex() == 0; ++i)
        step();
    EXPECT_EQ(state.getIndex(), 2);
    EXPECT_NEAR(state.getGoalPosition().x, 200.0f, 10.0f);
}

TEST_F(AIMovementTest, WaypointBranchesFollowTheLogicRandom)
{
    setFlatMap(40, 40);
    const auto branches = [this](uint32_t seed) {
        // The seed and the frame number are both set back, so that two calls with one seed start
        // from the same state.
        seedRandom(seed);
        h.logic.logic.setFrame(100);
        Waypoint fork(1, AsciiString("Fork"), {100.0f, 100.0f, 0.0f}, {}, {}, {}, false);
        Waypoint left(2, AsciiString("Left"), {100.0f, 300.0f, 0.0f}, {}, {}, {}, false);
        Waypoint right(3, AsciiString("Right"), {300.0f, 100.0f, 0.0f}, {}, {}, {}, false);
        fork.addLink(&left);
        fork.addLink(&right);
        std::string taken;
        for (int32_t i = 0; i < 8; ++i) {
            // The tanks start beside the fork, from 0 to 14 units away, so each reaches it almost
            // at once and has to pick a branch.
            AIUpdate& ai = place("Tank", 100.0f + 2.0f * i, 100.0f);
            AICommandRecord command(AICMD_FOLLOW_WAYPOINT_PATH, CMD_FROM_PLAYER);
            command.waypoint = &fork;
            ai.dispatchCommand(command);
            auto& state =
                *static_cast<AIFollowWaypointPathState*>(machine(ai).internalGetState(AI_FOLLOW_WAYPOINT_PATH));
            // Up to 60 frames to leave the fork. A tank that is on neither branch after that adds
            // a '?', which shows up in the string.
            for (int32_t f = 0; f < 60 && state.getCurrentWaypoint() == &fork; ++f)
                step();
            taken += state.getCurrentWaypoint() == &left ? 'L' : state.getCurrentWaypoint() == &right ? 'R' : '?';
        }
        // The units go while the waypoints still exist. Those are locals of this lambda, and the
        // follow states hold pointers to them.
        h.logic.logic.reset();
        return taken;
    };
    const std::string first = branches(7);
    // One letter per tank, eight in all, must match between the runs. The next two checks demand
    // both letters, since a fixed choice of link would repeat just as well.
    EXPECT_EQ(first, branches(7));
    EXPECT_NE(first.find('L'), std::string::npos);
    EXPECT_NE(first.find('R'), std::string::npos);
}

TEST_F(AIMovementTest, AnOffMapWaypointIsReachedThroughTheEdgeAndAGroupOffsetIsClampedInside)
{
    // A ridge between the unit and the edge: the search ends inside the map; the off-map point
    // is appended once the path is there.
    std::vector<std::string> rows(30, std::string(30, '0'));
    // Fills column 8 for y from 10 to 20, which lies between the tank at x 150 and the map's edge
    // at x 0.
    for (int32_t y = 10; y <= 20; ++y)
        rows[static_cast<std::size_t>(29 - y)][8] = '9';
    setMap(rows);
    Waypoint outside(1, AsciiString("Out"), {-40.0f, 150.0f, 0.0f}, {}, {}, {}, false);
    AIUpdate& leaver = place("Tank", 150.0f, 150.0f);
    AICommandRecord command(AICMD_FOLLOW_WAYPOINT_PATH, CMD_FROM_PLAYER);
    command.waypoint = &outside;
    leaver.dispatchCommand(command);
    for (int32_t i = 0; i < 4; ++i)
        step();
    const Path* path = leaver.getPath();
    ASSERT_NE(path, nullptr);
    const PathNode* beforeLast = path->getFirstNode();
    // Stops at the node before the last one, which is where the searched part of the path ends.
    // With a single node it would stay on that node.
    while (beforeLast->getNext() != nullptr && beforeLast->getNext()->getNext() != nullptr)
        beforeLast = beforeLast->getNext();
    EXPECT_EQ(path->getLastNode()->getPosition().x, -40.0f);
    EXPECT_EQ(path->getLastNode()->getPosition().y, 150.0f);
    EXPECT_GT(beforeLast->getPosition().x, 0.0f) << "the searched part ends inside";
    EXPECT_TRUE(leaver.getCurrentLocomotor()->getFlag(Locomotor::ALLOW_INVALID_POSITION));

    // A waypoint 20 inside the edge, a member 30 left of its group's centre: the goal would lie
    // outside and is held 10 inside instead.
    Waypoint nearEdge(2, AsciiString("Edge"), {20.0f, 150.0f, 0.0f}, {}, {}, {}, false);
    Waypoint onward(3, AsciiString("On"), {150.0f, 150.0f, 0.0f}, {}, {}, {}, false);
    nearEdge.addLink(&onward);
    AIUpdate& member = place("Tank", 60.0f, 100.0f);
    groupOf({&member, &place("Tank", 120.0f, 90.0f)}); // centre (90, 95)
    AICommandRecord asTeam(AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM, CMD_FROM_PLAYER);
    asTeam.waypoint = &nearEdge;
    member.dispatchCommand(asTeam);
    auto& state = *static_cast<AIFollowWaypointPathState*>(machine(member).getCurrentState());
    // The member stands at (60, 100) and the centre is (90, 95), so its offset is (-30, 5). Added
    // to the waypoint at (20, 150) this gives (-10, 155); x is then held at 10 and y stays as it
    // is.
    EXPECT_EQ(state.getGoalPosition().x, 10.0f);
    EXPECT_EQ(state.getGoalPosition().y, 155.0f);
}

TEST_F(AIMovementTest, AComputerTeamMovesOnWhenItsCentreIsNearEnoughAndItsMembersFollow)
{
    setFlatMap(40, 40);
    h.logic.ai.data.skirmishGroupFudgeDistance = 20.0f; // reach: 2 members x 20
    Waypoint first(1, AsciiString("First"), {300.0f, 100.0f, 0.0f}, {}, {}, {}, false);
    Waypoint second(2, AsciiString("Second"), {300.0f, 300.0f, 0.0f}, {}, {}, {}, false);
    first.addLink(&second);
    // With a reach of 40, a centre at x 270 is 30 from the waypoint and near enough, while one at
    // 250 is 50 away and is not. A human player's team at 270 does not move on by this rule.
    struct Case {
        PlayerType type;
        float centreX; // the team's centre x; the waypoint lies at x 300
        bool movesOn;
    } cases[] = {{PLAYER_COMPUTER, 270.0f, true}, {PLAYER_COMPUTER, 250.0f, false}, {PLAYER_HUMAN, 270.0f, false}};
    for (const Case& c : cases) {
        h.logic.players.player(1).type = c.type;
        // The team is shared by all cases and remembers its waypoint, so what the previous case
        // left there must be cleared.
        h.logic.players.player(1).getDefaultTeam()->setCurrentWaypoint(nullptr);
        // The tanks stand at y 90 and y 110, which puts the centre at y 100, level with the
        // waypoint. The distance is then a matter of x alone.
        AIUpdate* members[2] = {&place("Tank", c.centreX, 90.0f, 0.0f, 1), &place("Tank", c.centreX, 110.0f, 0.0f, 1)};
        for (AIUpdate* member : members) {
            AICommandRecord command(AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM, CMD_FROM_PLAYER);
            command.waypoint = &first;
            member->dispatchCommand(command);
        }
        // Only the first member is updated here. If the centre is near enough it moves the whole
        // team on, and the second member picks that up in its own update inside the loop.
        machine(*members[0]).update();
        for (AIUpdate* member : members) {
            const auto& state = *static_cast<const AIFollowWaypointPathState*>(machine(*member).getCurrentState());
            if (member == members[1])
                machine(*member).update(); // the other member switches on its next update
            EXPECT_EQ(member->currentStateId(), AI_FOLLOW_WAYPOINT_PATH_AS_TEAM);
            EXPECT_EQ(state.getCurrentWaypoint(), c.movesOn ? &second : &first) << c.type << " " << c.centreX;
        }
        for (AIUpdate* member : members)
            h.logic.logic.destroyObject(&objectOf(*member));
        // The old tanks have to be gone before the next case, as they belong to the same team and
        // would shift its centre.
        h.logic.logic.processDestroyList();
    }
}

TEST_F(AIMovementTest, TheExactFollowerDrivesOnePathThroughEveryWaypoint)
{
    setFlatMap(40, 40);
    Waypoint a(1, AsciiString("A"), {100.0f, 100.0f, 0.0f}, {}, {}, {}, false);
    Waypoint b(2, AsciiString("B"), {200.0f, 100.0f, 0.0f}, {}, {}, {}, false);
    Waypoint c(3, AsciiString("C"), {200.0f, 250.0f, 0.0f}, {}, {}, {}, false);
    a.addLink(&b);
    b.addLink(&c);
    struct Case {
        AICommandType command;
        float offsetY; // the member's offset from its group's centre
    } cases[] = {{AICMD_FOLLOW_WAYPOINT_PATH_EXACT, 0.0f}, {AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT, 20.0f}};
    // The first tank is alone and has no offset. The second stands 20 above the centre of its
    // group and must keep those 20 along the whole route.
    for (const Case& k : cases) {
        AIUpdate& ai = place("Tank", 40.0f, 100.0f + k.offsetY);
        if (k.offsetY != 0.0f)
            groupOf({&ai, &place("Tank", 40.0f, 100.0f - k.offsetY)}); // centre (40, 100)
        AICommandRecord command(k.command, CMD_FROM_PLAYER);
        command.waypoint = &a;
        ai.dispatchCommand(command);
        ASSERT_NE(ai.getPath(), nullptr);
        EXPECT_FALSE(ai.isWaitingForPath()) << "built at once, no search";
        std::vector<std::pair<float, float>> nodes;
        for (const PathNode* node = ai.getPath()->getFirstNode(); node != nullptr; node = node->getNext())
            nodes.emplace_back(node->getPosition().x, node->getPosition().y);
        const float dy = k.offsetY;
        // The tank's start and one node for each of the three waypoints. With an offset of 20 they
        // are (100, 120), (200, 120) and roughly (200, 270).
        ASSERT_EQ(nodes.size(), 4u);
        EXPECT_EQ(nodes[1], std::make_pair(100.0f, 100.0f + dy));
        EXPECT_EQ(nodes[2], std::make_pair(200.0f, 100.0f + dy));
        EXPECT_NEAR(nodes[3].first, 200.0f, 5.0f) << "the last one on its cell centre";
        EXPECT_NEAR(nodes[3].second, 250.0f + dy, 5.0f);
        EXPECT_TRUE(ai.isMovingAway());
        EXPECT_TRUE(ai.getCurrentLocomotor()->getFlag(Locomotor::ALLOW_INVALID_POSITION));

        int32_t frames = 0;
        // The limit of 400 frames keeps a tank that never gets there from hanging the test; the
        // check for idle below then reports it.
        while (ai.currentStateId() != AI_IDLE && frames++ < 400)
            step();
        EXPECT_EQ(ai.currentStateId(), AI_IDLE);
        EXPECT_NEAR(objectOf(ai).getPosition()->y, 250.0f + dy, 5.0f);
        EXPECT_EQ(ai.getCompletedWaypoint(), &a) << "the chain's first waypoint is reported";
        // Both marks that were set for the drive must be gone again once the tank is idle.
        EXPECT_FALSE(ai.isMovingAway());
        EXPECT_FALSE(ai.getCurrentLocomotor()->getFlag(Locomotor::ALLOW_INVALID_POSITION));
    }
}

TEST_F(AIMovementTest, FollowPathRetryBudgetIsNotSaved)
{
    setFlatMap(30, 30);
    AIUpdate& ai = place("Tank", 50.0f, 50.0f);
    auto& state = *static_cast<AIFollowPathState*>(machine(ai).internalGetState(AI_FOLLOW_PATH));
    EXPECT_EQ(state.getRetryBudget(), AIFollowPathState::RETRY_BUDGET);
    // The same xfer method writes here and reads below. The bytes go into the state of a second
    // tank, which must hold the full budget after loading.
    const std::vector<uint8_t> bytes = savedBytes([&state](Xfer& xfer) { state.xfer(xfer); });
    AIUpdate& copy = place("Tank", 50.0f, 50.0f);
    auto& loaded = *static_cast<AIFollowPathState*>(machine(copy).internalGetState(AI_FOLLOW_PATH));
    loadBytes(bytes, [&loaded](Xfer& xfer) { loaded.xfer(xfer); });
    EXPECT_EQ(loaded.getRetryBudget(), AIFollowPathState::RETRY_BUDGET);
}

// --- Dead and rappel ---

TEST_F(AIMovementTest, ADeadInfantryCorpseSlowsByAFifthEachFrame)
{
    setFlatMap(30, 30);
    AIUpdate& ai = place("Trooper", 50.0f, 50.0f);
    RecordingPhysics& body = LocomotorHarness::physics(objectOf(ai));
    // A speed of 10 to start from. Each frame keeps four fifths: 10 becomes 8, and 8 becomes 6.4.
    body.moveAlong(10.0f, 0.0f);
    machine(ai).setState(AI_DEAD);
    State* dead = machine(ai).getCurrentState();
    for (const float expected : {8.0f, 6.4f}) {
        dead->update();
        ASSERT_FALSE(body.clamps.empty());
        EXPECT_FLOAT_EQ(body.clamps.back(), expected);
        // Feeds the clamp back as the new speed, so that the second frame starts from 8 and not
        // from 10 again.
        body.moveAlong(body.clamps.back(), 0.0f);
    }
    EXPECT_TRUE(objectOf(ai).isEffectivelyDead());
}

TEST_F(AIMovementTest, RappelNeedsTheKindAndDescendsAtTheCappedSpeed)
{
    setFlatMap(30, 30);
    AIUpdate& climber = place("Climber", 50.0f, 50.0f);
    machine(climber).setState(AI_RAPPEL_INTO);
    EXPECT_EQ(climber.currentStateId(), AI_IDLE) << "no CAN_RAPPEL: failure, then idle";

    GlobalData global;
    GlobalData* previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    struct Case {
        float desired, gravity, descent;
    };
    // With gravity -0.04 the cap is 3: a wish for 5 is cut to 3, while 2 passes unchanged. Without
    // gravity, or with a desired speed of 0, the descent still runs at MIN_DESCENT_SPEED, so a
    // trooper cannot hang in the air.
    for (const Case c :
         {Case{5.0f, -0.04f, -3.0f}, Case{2.0f, -0.04f, -2.0f}, Case{5.0f, 0.0f, -AIRappelState::MIN_DESCENT_SPEED},
          Case{0.0f, -0.04f, -AIRappelState::MIN_DESCENT_SPEED}}) {
        // Gravity, height and desired speed are all set before the state is entered. The descent
        // speed is read right after that, without an update.
        TheWritableGlobalData->gravity = c.gravity;
        AIUpdate& trooper = place("Trooper", 100.0f, 100.0f);
        objectOf(trooper).setPosition({100.0f, 100.0f, 60.0f});
        trooper.setDesiredSpeed(c.desired);
        machine(trooper).setState(AI_RAPPEL_INTO);
        const auto* rappel = static_cast<const AIRappelState*>(machine(trooper).getCurrentState());
        EXPECT_FLOAT_EQ(rappel->getDescentSpeed(), c.descent) << c.desired << " " << c.gravity;
    }
    TheWritableGlobalData = previous;
}

TEST_F(AIMovementTest, RappelLandsOnTheLayerOrTheRoof)
{
    // Level ground at height 10 and not 0, so that a landing height which ignored the terrain
    // would show.
    h.terrain.height = [](float, float) { return 10.0f; };
    h.logic.load("Object Bunker\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 20\n"
                 "  GeometryMinorRadius = 20\n  GeometryHeight = 30\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n");
    Object* bunker = h.logic.create("Bunker");
    bunker->setPosition({100.0f, 100.0f, 10.0f});
    AIUpdate& onto = place("Trooper", 100.0f, 100.0f);
    objectOf(onto).setPosition({100.0f, 100.0f, 80.0f});
    // The goal object comes before the state change, because the target and its height are already
    // settled when the state has been entered.
    machine(onto).setGoalObject(bunker);
    machine(onto).setState(AI_RAPPEL_INTO);
    const auto* rappel = static_cast<const AIRappelState*>(machine(onto).getCurrentState());
    EXPECT_TRUE(rappel->targetsStructure());
    // The bunker stands at z 10 and is 30 high, so its roof is at 40.
    EXPECT_FLOAT_EQ(rappel->getDestinationHeight(), 40.0f);

    AIUpdate& free = place("Trooper", 200.0f, 200.0f);
    objectOf(free).setPosition({200.0f, 200.0f, 10.5f});
    machine(free).setState(AI_RAPPEL_INTO);
    machine(free).update();
    EXPECT_EQ(free.currentStateId(), AI_RAPPEL_INTO) << "still above the ground";
    // Just below the ground at 10, as after a frame's descent. The unit must be lifted to exactly
    // 10 and not left sunk in.
    objectOf(free).setPosition({200.0f, 200.0f, 9.8f});
    machine(free).update();
    EXPECT_EQ(objectOf(free).getPosition()->z, 10.0f);
    EXPECT_EQ(free.currentStateId(), AI_IDLE) << "landed without a goal object";
}

TEST_F(AIMovementTest, RappellersKillTwoEnemyOccupantsAtMostAndSpareOthers)
{
    // A row is added only where none exists, so the test can run again in the same process without
    // adding it twice.
    for (const char* pool : {"RoomyContain", "MortalBody"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 16, 16);
    // Both module kinds must be registered before the definitions are loaded, because the
    // definitions refer to them by name.
    h.logic.modules.registerModuleKind(&RoomyContain::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "RoomyContain", MODULE_IFACE_CONTAIN);
    h.logic.modules.registerModuleKind(&MortalBody::createInstance, &createModuleDataOf<ModuleData>,
                                       MODULE_KIND_BEHAVIOR, "MortalBody", MODULE_IFACE_BODY);
    NamedFXLists fxLists;
    std::string raider =
        unit("Raider", "INFANTRY CAN_RAPPEL", 2, "Legs", "  UnitSpecificFX\n    CombatDropKillFX = DropKill\n  End\n");
    // The harness's unit text names ActiveBody. Exchanging its first occurrence gives the raiders
    // a body that can die.
    raider.replace(raider.find("ActiveBody"), std::string("ActiveBody").size(), "MortalBody");
    h.logic.load(raider +
                 "Object Garrison\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 20\n"
                 "  GeometryMinorRadius = 20\n  GeometryHeight = 30\n  Body = ActiveBody ModuleTag_Body\n  End\n"
                 "  Behavior = RoomyContain ModuleTag_Contain\n  End\nEnd\n");
    // How player 0, the rappeller's owner, regards players 1 and 2. Player 3 gets no entry here
    // and serves as the neutral one.
    h.logic.players.relations[0][1] = ENEMIES;
    h.logic.players.relations[0][2] = ALLIES;
    // Goes by the damage recorded and not by whether the unit is dead: the unresistable hit is the
    // sign of a kill by the rappel.
    const auto killed = [](Object& object) {
        for (const DamageInfo& damage : LocomotorHarness::body(object).damageTaken)
            if (damage.in.damageType == DAMAGE_UNRESISTABLE)
                return true;
        return false;
    };
    struct Case {
        std::vector<int32_t> occupantPlayers; // 0 own, 1 enemy, 2 ally, 3 neutral
        int32_t room;
        int32_t occupantsKilled;
        bool rappellerDies, rappellerInside;
    };
    // Counts the effects at one building. The list is not cleared between the cases, but each case
    // has a garrison of its own, so its id keeps them apart.
    const auto killEffects = [this, &fxLists](const Object& at) {
        h.logic.queue.flush();
        return std::count_if(h.logic.client.effects.begin(), h.logic.client.effects.end(), [&](const auto& effect) {
            return effect.fx == fxLists.fx("DropKill") && effect.object == at.getID();
        });
    };
    // Three enemies: two are killed, the third survives and the rappeller dies, although there is
    // room. One enemy: it is killed and the rappeller takes the free place. Own, allied and
    // neutral occupants without room: nobody is hurt and the rappeller stays outside.
    const Case cases[] = {
        {{1, 1, 1}, 5, 2, true, false},
        {{1}, 1, 1, false, true},
        {{0, 2, 3}, 0, 0, false, false},
    };
    float x = 100.0f;
    for (const Case& c : cases) {
        Object* garrison = h.logic.create("Garrison");
        garrison->setPosition({x, 100.0f, 0.0f});
        auto* contain = static_cast<RoomyContain*>(garrison->getContain());
        contain->room = c.room;
        std::vector<Object*> occupants;
        for (int32_t player : c.occupantPlayers) {
            occupants.push_back(&objectOf(place("Raider", x, 100.0f, 0.0f, player)));
            // Put straight into the list and not through addToContain, so room is left as set and
            // holds the places free for the rappeller.
            contain->contained.push_back(occupants.back());
        }
        AIUpdate& rappeller = place("Raider", x, 100.0f);
        // The roof is at 30, so at 29 the rappeller has already reached it and a single update
        // settles the whole fight.
        objectOf(rappeller).setPosition({x, 100.0f, 29.0f});
        machine(rappeller).setGoalObject(garrison);
        machine(rappeller).setState(AI_RAPPEL_INTO);
        machine(rappeller).update();
        int32_t occupantsKilled = 0;
        for (Object* occupant : occupants)
            occupantsKilled += killed(*occupant) ? 1 : 0;
        EXPECT_EQ(occupantsKilled, c.occupantsKilled) << x;
        EXPECT_EQ(killed(objectOf(rappeller)), c.rappellerDies) << x;
        const bool inside = std::find(contain->contained.begin(), contain->contained.end(), &objectOf(rappeller)) !=
                            contain->contained.end();
        EXPECT_EQ(inside, c.rappellerInside) << x;
        // Two kills still make one effect, and none is played if nobody was killed.
        EXPECT_EQ(killEffects(*garrison), c.occupantsKilled > 0 ? 1 : 0) << "the kill effect only after a kill";
        if (!c.rappellerDies && !c.rappellerInside) {
            EXPECT_LT(objectOf(rappeller).getPosition()->z, 1.0f) << "set down beside the building";
        }
        // The next garrison goes up 100 units further on, clear of this one, which stays in place.
        x += 100.0f;
    }
}

// --- The scenario ---

// A mixed army of 30 crosses a ridge through its one gap; every unit arrives on a cell of its own
// and two runs take the same frames.
TEST_F(AIMovementTest, ThirtyUnitsCrossTheRidgeThroughTheGap)
{
    const std::vector<std::string> rows = ridgeRows();
    setMap(rows);

    const auto run = [this](std::vector<uint64_t>& crcs) {
        // The seed and the start frame are the same for both runs, so any difference must come
        // from the movement itself.
        seedRandom(3);
        h.logic.logic.setFrame(100);
        std::vector<AIUpdate*> army;
        // Three rows of ten: x runs from 60 to 285 and y is 30, 60 or 90. Every third unit is a
        // tank, which makes 10 tanks and 20 troopers, all facing along y.
        for (int32_t i = 0; i < 30; ++i) {
            const float x = 60.0f + 25.0f * static_cast<float>(i % 10);
            const float y = 30.0f + 30.0f * static_cast<float>(i / 10);
            army.push_back(&place(i % 3 == 0 ? "Tank" : "Trooper", x, y, static_cast<float>(M_PI) / 2.0f));
        }
        // Each unit is sent 240 units straight up, to its own x in the row at y 270, 300 or 330.
        // The routes meet only because all of them need the one gap.
        for (int32_t i = 0; i < 30; ++i)
            order(*army[static_cast<std::size_t>(i)], 60.0f + 25.0f * static_cast<float>(i % 10),
                  270.0f + 30.0f * static_cast<float>(i / 10));
        for (int32_t f = 0; f < 1500; ++f) {
            step();
            uint64_t crc = 1469598103934665603ull;
            for (const AIUpdate* ai : army) {
                const Coord3D* at = ai->getObject()->getPosition();
                for (float value : {at->x, at->y, ai->getObject()->getOrientation()}) {
                    uint32_t bits = 0;
                    // Copies the raw bits, so even a difference in a float's last bit changes the
                    // checksum, which no rounded or tolerant comparison would show.
                    std::memcpy(&bits, &value, sizeof(bits));
                    crc = (crc ^ bits) * 1099511628211ull;
                }
            }
            crcs.push_back(crc);
        }
        std::set<std::pair<int32_t, int32_t>> cells;
        int32_t arrived = 0;
        for (const AIUpdate* ai : army) {
            const Coord3D* at = ai->getObject()->getPosition();
            // The lowest goal row is at y 270, so 260 leaves one cell of play for units that were
            // given a cell nearby. A unit still on its way after 1500 frames is reported with its
            // state and place.
            if (ai->currentStateId() == AI_IDLE && at->y > 260.0f)
                ++arrived;
            else
                ADD_FAILURE() << "unit " << ai->getObject()->getID() << " in state " << ai->currentStateId() << " at "
                              << at->x << ", " << at->y;
            // The set drops duplicates, so 30 entries mean that no two units stand in the same
            // cell of 10 by 10.
            cells.insert({static_cast<int32_t>(at->x / 10.0f), static_cast<int32_t>(at->y / 10.0f)});
        }
        EXPECT_EQ(arrived, 30);
        EXPECT_EQ(cells.size(), 30u);
        // Removes the army, so the second run does not find it standing on the goals.
        h.logic.logic.reset();
    };
    std::vector<uint64_t> first;
    std::vector<uint64_t> second;
    run(first);
    // The pathfinder starts over with a fresh map, so nothing from the first run can change the
    // second one's searches.
    pathfinder.reset();
    setMap(rows);
    run(second);
    EXPECT_EQ(first, second);
}

} // namespace
