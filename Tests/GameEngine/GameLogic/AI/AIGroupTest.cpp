// AI groups: the one-group rule and the group's end with its last member, the group speed, the
// orders with their per-member work, group movement (tighten, columns along the shared path,
// formations, the map clamp, the spiral), and the saves of groups, TheAI's group list and stored
// orders.
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/AI/StoredAICommand.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/CommandStores.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PathfindFixtures.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Forms AI groups of small test units on a flat pathfinding grid, gives them orders and checks
// what each member's AI was told. The unit types have a test AI that records its commands, so the
// tests read command records and need not wait for a unit to arrive. Groups are made through the
// fixture's AI and stay in its list until their last member leaves or the AI is reset. The save
// tests write that AI, or a single stored command, to memory and load the bytes into a cleared or
// new one.
const char* const groupTypes = "Object GInfantry\n  KindOf = INFANTRY SELECTABLE\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
                               "  Body = ActiveBody ModuleTag_Body\n  End\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                               "Object GNexus\n  KindOf = INFANTRY MOB_NEXUS\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                               "Object GTank\n  KindOf = VEHICLE SELECTABLE\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\n"
                               "  Body = ActiveBody ModuleTag_Body\n  End\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                               "Object GJumper\n  KindOf = VEHICLE CLIFF_JUMPER\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                               "Object GJet\n  KindOf = AIRCRAFT\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                               "Object GRoller\n  KindOf = SELECTABLE\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 4\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                               "Object GRock\n  KindOf = SELECTABLE\nEnd\n"
                               "Object GBunker\n  KindOf = STRUCTURE\n"
                               "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 4\n"
                               "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                               "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n";

// Returns the live list, so a test can also clear it between orders. The unit must have a
// TestAIUpdate; a GRock has no AI at all and must not be passed.
std::vector<AICommandRecord>& commandsOf(const Object* unit)
{
    return dynamic_cast<TestAIUpdate&>(*unit->getAI()).commands;
}

// Group movement depends on several global settings, so the constructor sets them to neutral
// values and each test turns on just the one it is about.
class AIGroupTest : public ::testing::Test {
protected:
    AIGroupTest()
    {
        world.logic.load(groupTypes);
        previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        // A factor of 0 leaves no gather area, so a player's click never tightens the group unless
        // a test raises it.
        global.groupMoveClickToGatherAreaFactor = 0.0f;
        global.groupMovesClampedToMap = false;
        // 80 by 40 cells of 10 units, a map of 800 by 400; the goal at (650, 200) lies well inside
        // it.
        world.setFlatMap(80, 40);
        world.pathfinder.newMap();
        ai().AI::reset(); // formation ids from 1
        // Members farther apart than this can share a path, while the zero below removes the
        // minimum length of the move.
        world.logic.ai.data.minDistanceForGroup = 100.0f;
        world.logic.ai.data.distanceRequiresGroup = 0.0f;
    }
    ~AIGroupTest() override { TheWritableGlobalData = previousGlobal; }

    Object* place(const char* type, float x, float y, int32_t player = 0)
    {
        return world.place(type, x, y, 0.0f, world.teamOf(player));
    }
    AIGroup& newGroup(const std::vector<Object*>& members)
    {
        AIGroup& group = *ai().createGroup();
        // addMember takes a unit out of the group it was in, so building a new group from the same
        // units empties the old one and thereby ends it.
        for (Object* member : members)
            group.addMember(member);
        return group;
    }
    FakeAI& ai() { return world.logic.ai; }
    // A locomotor of that move priority and top speed for the unit's test AI.
    void giveLocomotor(Object* unit, int32_t priority, float speed = 30.0f)
    {
        auto templ = std::make_unique<LocomotorTemplate>();
        templ->values().movePriority = priority;
        templ->values().maxSpeed = speed;
        templ->values().maxSpeedDamaged = speed;
        // The locomotor keeps working with the template behind this raw pointer. Moving the
        // unique_ptr into the list afterwards does not move the template itself, so the pointer
        // stays good.
        locomotors.push_back(std::make_unique<Locomotor>(templ.get()));
        templates.push_back(std::move(templ));
        // The unit holds a plain pointer. The list stores unique_ptrs, so its growth for further
        // units does not move this locomotor.
        dynamic_cast<TestAIUpdate&>(*unit->getAI()).curLocomotor = locomotors.back().get();
    }
    // A block of `count` units of `type` in rows of four, 40 apart, from (x, y).
    std::vector<Object*> block(const char* type, int32_t count, float x, float y)
    {
        std::vector<Object*> made;
        // The row comes from i / 4 and the place in it from i % 4: unit 5 stands at (x + 40, y +
        // 40).
        for (int32_t i = 0; i < count; ++i)
            made.push_back(place(type, x + 40.0f * static_cast<float>(i / 4), y + 40.0f * static_cast<float>(i % 4)));
        return made;
    }

    PathfindHarness world;
    GlobalData global;
    GlobalData* previousGlobal = nullptr;
    // Declared before the locomotors and so destroyed after them, since each locomotor was built
    // from one of these templates.
    std::vector<std::unique_ptr<LocomotorTemplate>> templates;
    std::vector<std::unique_ptr<Locomotor>> locomotors;
};

// ---- Membership

TEST_F(AIGroupTest, OneGroupPerObjectAndTheGroupEndsWithItsLastMember)
{
    Object* a = place("GInfantry", 10, 10);
    Object* b = place("GInfantry", 20, 10);
    AIGroup& group = newGroup({a, b});
    // Adding a again first gives a, b, a, and then the older entry is removed.
    group.addMember(a);
    EXPECT_EQ(group.getMembers(), (std::vector<Object*>{b, a})) << "the old entry goes, the new one at the end stays";
    EXPECT_EQ(group.getMemberCount(), 2u);

    group.addMember(place("GRock", 5, 5));
    EXPECT_EQ(group.getMemberCount(), 2u) << "no AI, neither STRUCTURE nor ALWAYS_SELECTABLE";
    group.addMember(place("GBunker", 5, 5));
    EXPECT_EQ(group.getMemberCount(), 3u) << "a structure joins without AI... and with it";

    Object* c = place("GInfantry", 30, 10);
    AIGroup& other = newGroup({c});
    // The ids are kept because a group that has ended can only be looked up by id; its reference
    // is no longer valid.
    const uint32_t otherId = other.getID();
    const uint32_t groupId = group.getID();
    // The first group held b, a and the bunker; losing a leaves 2.
    other.addMember(a);
    EXPECT_EQ(a->getGroup(), &other);
    EXPECT_EQ(group.getMemberCount(), 2u) << "joining another group leaves this one";

    EXPECT_FALSE(other.removeMember(b)) << "not a member";
    // The result tells whether the group ended, not whether the member was found: c is removed
    // here, but a remains, so it is false.
    EXPECT_FALSE(other.removeMember(c));
    EXPECT_TRUE(other.removeMember(a)) << "the last member ends the group";
    EXPECT_EQ(ai().findGroup(otherId), nullptr);
    EXPECT_EQ(a->getGroup(), nullptr);
    ASSERT_EQ(ai().findGroup(groupId), &group) << "another group is unaffected";

    // A destroyed object leaves its group.
    world.logic.logic.destroyObject(b);
    // The destruction is carried out by the frame, and the bunker is then the one member left.
    world.logic.runFrame();
    EXPECT_EQ(group.getMemberCount(), 1u);
}

TEST_F(AIGroupTest, GroupSpeedIsTheSlowestHealthyMobileMember)
{
    Object* slow = place("GTank", 10, 10);
    Object* fast = place("GTank", 30, 10);
    giveLocomotor(slow, LOCO_MOVES_MIDDLE, 12.0f);
    giveLocomotor(fast, LOCO_MOVES_MIDDLE, 40.0f);
    AIGroup& group = newGroup({slow, fast});
    EXPECT_FLOAT_EQ(group.getSpeed(), 12.0f);

    // Damaged at or beyond MovementPenaltyDamageState: left out.
    global.movementPenaltyDamageState = BODY_DAMAGED;
    // The damage state is set behind the group's back, so the speed must be recomputed by hand on
    // the next line.
    dynamic_cast<RecordingBody&>(*slow->getBodyModule()).damageState = BODY_DAMAGED;
    group.recomputeGroupSpeed();
    EXPECT_FLOAT_EQ(group.getSpeed(), 40.0f);
    // Removing a member makes the next getSpeed work the value out again, so no explicit call is
    // needed here.
    group.removeMember(fast);
    EXPECT_FLOAT_EQ(group.getSpeed(), AIGroup::NO_SPEED) << "the only mobile member is damaged";
}

// The team's centre is that of a group of its members, and nobody leaves the group it is in.
TEST_F(AIGroupTest, TeamCentreIsThatOfAGroupOfItsMembersWithoutFormingOne)
{
    Object* a = place("GInfantry", 10, 10);
    Object* b = place("GTank", 30, 40);
    place("GRock", 500, 500); // no AI: would not join
    // Belongs to player 1's team and so does not count towards player 0's centre, although it
    // shares a group with a.
    Object* other = place("GInfantry", 400, 400, 1);
    AIGroup& group = newGroup({a, other});
    // A temporary group would have used up an id, so an unchanged counter at the end shows that
    // none was formed.
    const uint32_t nextId = ai().getNextGroupId();

    Coord3D centre{};
    uint32_t count = 0;
    ASSERT_TRUE(AIGroup::getTeamCenter(*world.teamOf(0), centre, count));
    EXPECT_EQ(count, 2u);
    // The mean of (10, 10) and (30, 40) is (20, 25).
    EXPECT_FLOAT_EQ(centre.x, 20.0f);
    EXPECT_FLOAT_EQ(centre.y, 25.0f);
    EXPECT_EQ(a->getGroup(), &group);
    EXPECT_EQ(b->getGroup(), nullptr);
    EXPECT_EQ(group.getMemberCount(), 2u);
    EXPECT_EQ(ai().getNextGroupId(), nextId);
}

// ---- Orders

TEST_F(AIGroupTest, AttackOrdersPassengersFirstNearestMemberFirstAndNeverTheTargetItself)
{
    WeaponStore store;
    std::string error;
    // The weapon is loaded before the GShooter type, whose weapon set refers to it by name.
    ASSERT_EQ(loadDefinitionText(definitionBlockTable(),
                                 "Weapon Rifle\n  PrimaryDamage = 20\n  AttackRange = 100\nEnd\n", &error,
                                 INI_LOAD_NORMAL, "Weapon.ini"),
              ErrorCode{})
        << error;
    world.logic.load("Object GShooter\n  KindOf = INFANTRY\n"
                     "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
    Object* target = place("GTank", 200, 100, 1);
    Object* bunker = place("GBunker", 190, 100);
    Object* p1 = place("GShooter", 190, 100);
    Object* p2 = place("GShooter", 190, 100);
    auto& contain = dynamic_cast<TestContain&>(*bunker->getContain());
    // Both sides of the containment are set by hand: the bunker's list here and each passenger's
    // container in the loop below.
    contain.contained = {p1, p2};
    contain.passengersMayFire = true;
    world.logic.players.setRelation(0, 1, ENEMIES);
    for (Object* passenger : {p1, p2})
        passenger->friend_setContainedBy(bunker);
    // Both tanks stand 50 from the target and the bunker 10, so the bunker is nearest and the
    // tanks tie.
    Object* left = place("GTank", 150, 100);
    Object* right = place("GTank", 250, 100);
    // The target is a member itself, to show that it gets no order. The tie is settled by this
    // list read backwards, so right comes before left.
    AIGroup& group = newGroup({left, target, right, bunker});

    std::vector<const Object*> order;
    // Each AI's hook appends to one common list, which gives the order across units; the separate
    // command lists could not show it.
    for (Object* unit : {left, right, target, bunker, p1, p2})
        dynamic_cast<TestAIUpdate&>(*unit->getAI()).onCommand = [&order, unit](const AICommandRecord&) {
            order.push_back(unit);
        };
    group.groupAttackObject(target, false, 7, CMD_FROM_SCRIPT);
    EXPECT_EQ(order, (std::vector<const Object*>{p1, p2, bunker, right, left}))
        << "nearest first, passengers before their building, equal distances in reverse member order";
    EXPECT_TRUE(commandsOf(target).empty());
    EXPECT_EQ(commandsOf(left)[0].command, AICMD_ATTACK_OBJECT);
    // The number given with the order reaches each member unchanged.
    EXPECT_EQ(commandsOf(left)[0].integer, 7);

    // With firing forbidden the passengers are passed over, but the bunker itself is still
    // ordered. The force flag of the next order selects the other command.
    contain.passengersMayFire = false;
    order.clear();
    group.groupAttackObject(target, true, 1, CMD_FROM_PLAYER);
    EXPECT_EQ(order, (std::vector<const Object*>{bunker, right, left}));
    EXPECT_EQ(commandsOf(left).back().command, AICMD_FORCE_ATTACK_OBJECT);
}

TEST_F(AIGroupTest, EvacuateAndScatterGivePerMemberTargets)
{
    Object* flying = place("GJet", 100, 100);
    flying->setPosition({100.0f, 100.0f, 80.0f});
    // The two jets differ in this status as well as in height, and the airborne one is told to fly
    // down to its own spot before it unloads.
    flying->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET));
    Object* landed = place("GJet", 140, 100);
    newGroup({flying, landed}).groupEvacuate(CMD_FROM_PLAYER);
    ASSERT_EQ(commandsOf(flying).size(), 1u);
    EXPECT_EQ(commandsOf(flying)[0].command, AICMD_MOVE_TO_POSITION_AND_EVACUATE);
    EXPECT_EQ(commandsOf(flying)[0].position, (Coord3D{100.0f, 100.0f, 0.0f})) << "the ground below";
    EXPECT_EQ(commandsOf(landed)[0].command, AICMD_EVACUATE);

    Object* lone = place("GTank", 300, 200);
    newGroup({lone}).groupScatter(CMD_FROM_PLAYER);
    ASSERT_EQ(commandsOf(lone).size(), 1u);
    EXPECT_EQ(commandsOf(lone)[0].command, AICMD_MOVE_TO_POSITION);
    // A lone member stands on the group's centre and has no direction away from it, so it goes
    // along +x. With a radius of 5 that is 300 + 4 * 5 = 320.
    EXPECT_FLOAT_EQ(commandsOf(lone)[0].position.x, 300.0f + 4.0f * lone->getGeometryInfo().getBoundingCircleRadius());
    EXPECT_FLOAT_EQ(commandsOf(lone)[0].position.y, 200.0f);
}

// ---- Movement

TEST_F(AIGroupTest, ClickInsideTheGatherAreaTightensForAPlayerOnly)
{
    global.groupMoveClickToGatherAreaFactor = 2.0f;
    // The click at (150, 150) falls among the three tanks and so inside the gather area.
    const std::vector<Object*> tanks{place("GTank", 100, 100), place("GTank", 200, 100), place("GTank", 150, 200)};
    const struct {
        CommandSourceType source;
        AICommandType expected;
    } cases[] = {{CMD_FROM_PLAYER, AICMD_TIGHTEN_TO_POSITION}, {CMD_FROM_SCRIPT, AICMD_MOVE_TO_POSITION}};
    for (const auto& test : cases) {
        // In the second round this takes the tanks out of the first round's group, which ends with
        // that.
        AIGroup& group = newGroup(tanks);
        group.groupMoveToPosition({150.0f, 150.0f, 0.0f}, false, test.source);
        for (Object* tank : tanks) {
            ASSERT_FALSE(commandsOf(tank).empty());
            EXPECT_EQ(commandsOf(tank).back().command, test.expected) << test.source;
            // Cleared so that the next round cannot pass on this round's order.
            commandsOf(tank).clear();
        }
    }
}

// The spread across the destination of the members' final column points.
float destinationSpread(const std::vector<Object*>& units)
{
    float low = 1e10f;
    float high = -1e10f;
    for (const Object* unit : units) {
        const std::vector<AICommandRecord>& commands = commandsOf(unit);
        // ASSERT cannot be used in a function that returns a value. A missing or different order
        // therefore gives -1, which is below every minimum the caller checks.
        EXPECT_FALSE(commands.empty());
        if (commands.empty() || commands.back().command != AICMD_FOLLOW_PATH)
            return -1.0f;
        // The group travels along x, so the y of each last point shows its place across the
        // destination.
        low = std::min(low, commands.back().positionList.back().y);
        high = std::max(high, commands.back().positionList.back().y);
    }
    return high - low;
}

TEST_F(AIGroupTest, InfantryColumnsUseFiveDestinationColumnsFromSixteenOn)
{
    const Coord3D goal{650.0f, 200.0f, 0.0f};
    // 15: columns -1..1 at 22 apart plus the stagger of 10; 16: -2..2.
    const struct {
        int32_t count;
        // Three columns at 22 apart span 44 and five span 88. The bounds leave room for the
        // stagger and for goals adjusted to the grid, yet do not overlap, so a wrong column count
        // cannot pass.
        float minSpread;
        float maxSpread;
    } cases[] = {{15, 40.0f, 70.0f}, {16, 85.0f, 120.0f}};
    for (const auto& test : cases) {
        std::vector<Object*> troop = block("GInfantry", test.count, 40.0f, 130.0f);
        AIGroup& group = newGroup(troop);
        group.groupMoveToPosition(goal, false, CMD_FROM_SCRIPT);
        ASSERT_NE(group.getSharedPath(), nullptr) << world.picture();
        const float spread = destinationSpread(troop);
        EXPECT_GE(spread, test.minSpread) << test.count;
        EXPECT_LE(spread, test.maxSpread) << test.count;
        // The next block starts on the same spots, so the old troop is destroyed and a frame run
        // to remove it.
        for (Object* unit : troop)
            world.logic.logic.destroyObject(unit);
        world.logic.runFrame();
    }
}

// The first member's new order reads the speed of a group that just lost a member: the group
// releases its shared path while the columns are still being handed out (an address sanitizer
// build catches a walk over the freed path); every member still gets its full column order.
TEST_F(AIGroupTest, SharedPathReleasedWhileColumnsAreHandedOut)
{
    std::vector<Object*> troop = block("GInfantry", 8, 40.0f, 130.0f);
    Object* leaver = place("GInfantry", 200.0f, 300.0f);
    std::vector<Object*> members = troop;
    members.push_back(leaver);
    AIGroup& group = newGroup(members);
    // The hook sits on every trooper, since the test does not rely on which one is ordered first;
    // the flag lets just the first order act.
    bool left = false;
    for (Object* unit : troop)
        dynamic_cast<TestAIUpdate&>(*unit->getAI()).onCommand = [&](const AICommandRecord&) {
            if (left)
                return;
            left = true;
            // Leaving marks the group's speed as out of date, and the getSpeed below recomputes it
            // and drops the shared path in the middle of the hand-out.
            group.removeMember(leaver);
            group.getSpeed();
        };
    group.groupMoveToPosition({650.0f, 200.0f, 0.0f}, false, CMD_FROM_SCRIPT);
    EXPECT_EQ(group.getSharedPath(), nullptr) << "the speed was recomputed after the member left";
    for (Object* unit : troop) {
        // Exactly one order each: the path's release neither cut the hand-out short nor started it
        // again.
        ASSERT_EQ(commandsOf(unit).size(), 1u);
        EXPECT_EQ(commandsOf(unit)[0].command, AICMD_FOLLOW_PATH);
        EXPECT_GE(commandsOf(unit)[0].positionList.size(), 5u) << "waypoints along the path and the goal";
    }
}

TEST_F(AIGroupTest, FrontMoversLeadTheColumnsAtTheDestination)
{
    std::vector<Object*> troop = block("GInfantry", 6, 40.0f, 130.0f);
    // troop[0] starts in the rear row and troop[5] in the row ahead of it; the others keep no
    // special priority.
    giveLocomotor(troop[0], LOCO_MOVES_BACK);
    giveLocomotor(troop[5], LOCO_MOVES_FRONT);
    newGroup(troop).groupMoveToPosition({650.0f, 200.0f, 0.0f}, false, CMD_FROM_SCRIPT);
    ASSERT_EQ(commandsOf(troop[0]).back().command, AICMD_FOLLOW_PATH);
    // The march goes along +x, so a larger x at the goal means farther to the front.
    const float back = commandsOf(troop[0]).back().positionList.back().x;
    const float front = commandsOf(troop[5]).back().positionList.back().x;
    EXPECT_GT(front, back + 15.0f) << "a front-mover stands ahead of a back-mover";
}

TEST_F(AIGroupTest, WhoMovesInColumnsAndWhoMovesAlone)
{
    const Coord3D goal{650.0f, 200.0f, 0.0f};
    {
        SCOPED_TRACE("a MOB_NEXUS member keeps infantry out of columns");
        std::vector<Object*> troop = block("GInfantry", 6, 40.0f, 130.0f);
        // One nexus among seven units is enough to send all of them off with single orders.
        troop.push_back(place("GNexus", 80.0f, 250.0f));
        newGroup(troop).groupMoveToPosition(goal, false, CMD_FROM_SCRIPT);
        for (Object* unit : troop) {
            ASSERT_EQ(commandsOf(unit).size(), 1u);
            EXPECT_EQ(commandsOf(unit)[0].command, AICMD_MOVE_TO_POSITION);
        }
        for (Object* unit : troop)
            world.logic.logic.destroyObject(unit);
        world.logic.runFrame();
    }
    {
        SCOPED_TRACE("two infantry alone, four vehicles in columns, the cliff jumper ordered after");
        std::vector<Object*> infantry = {place("GInfantry", 40, 130), place("GInfantry", 40, 170)};
        // Three tanks and the jumper make up the four vehicles that form columns; two infantry are
        // too few for columns of their own.
        std::vector<Object*> vehicles = block("GTank", 3, 80.0f, 130.0f);
        Object* jumper = place("GJumper", 160.0f, 130.0f);
        vehicles.push_back(jumper);
        std::vector<Object*> all = infantry;
        all.insert(all.end(), vehicles.begin(), vehicles.end());
        newGroup(all).groupMoveToPosition(goal, false, CMD_FROM_SCRIPT);
        for (Object* unit : infantry) {
            ASSERT_EQ(commandsOf(unit).size(), 1u);
            EXPECT_EQ(commandsOf(unit)[0].command, AICMD_MOVE_TO_POSITION);
        }
        for (Object* unit : vehicles)
            EXPECT_EQ(commandsOf(unit)[0].command, AICMD_FOLLOW_PATH);
        // The jumper is first counted into the columns like the tanks and then gets an order of
        // its own, which replaces the path order.
        ASSERT_EQ(commandsOf(jumper).size(), 2u);
        EXPECT_EQ(commandsOf(jumper)[1].command, AICMD_MOVE_TO_POSITION) << "its individual order comes last";
    }
}

TEST_F(AIGroupTest, MembersKeepTheirDirectionFromTheNearestAtUpToSixBodyRadii)
{
    // From (600, 100) this one is 500 away and the other about 510, so this one is the reference
    // and takes the destination itself. The type is neither infantry nor vehicle, so no columns
    // are formed.
    Object* nearer = place("GRoller", 100, 100);
    Object* farther = place("GRoller", 100, 200);
    for (Object* unit : {nearer, farther})
        dynamic_cast<TestAIUpdate&>(*unit->getAI()).groundMovement = false; // no goal adjustment
    newGroup({nearer, farther}).groupMoveToPosition({600.0f, 100.0f, 0.0f}, false, CMD_FROM_SCRIPT);
    ASSERT_EQ(commandsOf(nearer).size(), 1u);
    ASSERT_EQ(commandsOf(farther).size(), 1u);
    EXPECT_EQ(commandsOf(nearer)[0].command, AICMD_MOVE_TO_POSITION);
    EXPECT_FLOAT_EQ(commandsOf(nearer)[0].position.x, 600.0f);
    EXPECT_FLOAT_EQ(commandsOf(nearer)[0].position.y, 100.0f);
    // 100 apart, radius 10: 60 from the destination, not 100.
    EXPECT_FLOAT_EQ(commandsOf(farther)[0].position.x, 600.0f);
    EXPECT_FLOAT_EQ(commandsOf(farther)[0].position.y, 160.0f);
}

TEST_F(AIGroupTest, DebugAITwoDisablesTheSharedPath)
{
    std::vector<Object*> troop = block("GInfantry", 8, 40.0f, 130.0f);
    // The same kind of troop gets a shared path in the other tests, so only this setting accounts
    // for the single orders here.
    global.debugAI = 2;
    AIGroup& group = newGroup(troop);
    group.groupMoveToPosition({650.0f, 200.0f, 0.0f}, false, CMD_FROM_SCRIPT);
    EXPECT_EQ(group.getSharedPath(), nullptr);
    EXPECT_EQ(commandsOf(troop[0]).back().command, AICMD_MOVE_TO_POSITION);
}

TEST_F(AIGroupTest, ClampedDestinationKeepsAircraftMarginInside)
{
    global.groupMovesClampedToMap = true;
    world.logic.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {800.0f, 400.0f, 0.0f}};
    Object* jet = place("GJet", 400, 200);
    // Without ground movement the goal is not adjusted to the grid, so the exact clamped value can
    // be compared.
    dynamic_cast<TestAIUpdate&>(*jet->getAI()).groundMovement = false;
    newGroup({jet}).groupMoveToPosition({795.0f, 200.0f, 0.0f}, false, CMD_FROM_SCRIPT);
    ASSERT_EQ(commandsOf(jet).size(), 1u);
    // The margin for aircraft is 140, so a click at 795 on a map 800 wide becomes 660.
    EXPECT_FLOAT_EQ(commandsOf(jet)[0].position.x, 800.0f - 140.0f);
}

TEST_F(AIGroupTest, FormationOrderMakesThenBreaksAFormation)
{
    const std::vector<Object*> tanks{place("GTank", 100, 100), place("GTank", 140, 100)};
    AIGroup& group = newGroup(tanks);
    group.groupCreateFormation();
    EXPECT_NE(tanks[0]->getFormationId(), 0u);
    // The formation's centre is at x = 120, halfway between the tanks at 100 and 140, so the first
    // stands 20 to its left.
    EXPECT_EQ(tanks[0]->getFormationOffset().x, -20.0f);
    // The order works as a switch: all members share one formation already, so the second call
    // breaks it up and sets their ids back to 0.
    group.groupCreateFormation();
    for (Object* tank : tanks)
        EXPECT_EQ(tank->getFormationId(), 0u);
}

TEST(AIGroupSpiral, RingsOfSeventyUnits)
{
    const struct {
        int32_t k;
        float radius;
        float angle;
    } cases[] = {{0, 0.0f, 0.0f}, {1, 70.0f, 0.0f}, {2, 70.0f, 1.0f}, {8, 140.0f, 7.0f - 6.2831855f}};
    // The first ring advances 1 radian a step: k = 1 is at angle 0 and k = 7 at 6. For k = 8 the
    // angle of 7 passes a full circle of about 6.283, so 2 pi is taken off and the radius grows
    // from 70 to 140.
    for (const auto& test : cases) {
        Coord3D point{10.0f, 20.0f, 5.0f};
        AIGroup::spiralOffset(point, test.k);
        // Sine goes with x and cosine with y, so angle 0 points along +y: k = 1 moves (10, 20) to
        // (10, 90).
        EXPECT_NEAR(point.x, 10.0f + std::sin(test.angle) * test.radius, 1e-3f) << test.k;
        EXPECT_NEAR(point.y, 20.0f + std::cos(test.angle) * test.radius, 1e-3f) << test.k;
        EXPECT_EQ(point.z, 5.0f);
    }
    // k = 9 takes the step of the second ring: 0.5 after 7 - 2 pi.
    Coord3D ninth{0.0f, 0.0f, 0.0f};
    AIGroup::spiralOffset(ninth, 9);
    // The angle is 7 - 6.283 + 0.5, about 1.217, still at radius 140.
    EXPECT_NEAR(ninth.x, std::sin(7.0f - 6.2831855f + 0.5f) * 140.0f, 1e-3f);
}

// ---- Saves

TEST_F(AIGroupTest, GroupsSaveAndLoadWithTheirMembersPathAndCounter)
{
    Object* a = place("GInfantry", 10, 10);
    Object* b = place("GInfantry", 20, 10);
    Object* c = place("GInfantry", 30, 10);
    // This group ends as soon as the next line takes its only member, so the save holds two groups
    // and not three.
    newGroup({a});
    AIGroup& group = newGroup({c, a, b});
    std::vector<Object*> troop = block("GInfantry", 8, 40.0f, 130.0f);
    // A speed of their own lets the loaded value be told from a default.
    for (Object* unit : troop)
        giveLocomotor(unit, LOCO_MOVES_MIDDLE, 17.0f);
    AIGroup& moving = newGroup(troop);
    moving.groupMoveToPosition({650.0f, 200.0f, 0.0f}, false, CMD_FROM_SCRIPT);
    ASSERT_NE(moving.getSharedPath(), nullptr);
    group.addMember(b); // b last
    // Taken now, because the reset below ends the group and the reference with it.
    const uint32_t groupId = group.getID();

    SaveMemoryXfer save;
    ai().xfer(save);
    const uint32_t counter = ai().getNextGroupId();
    const std::vector<uint8_t> bytes = save.bytes();
    // Counted before the reset for the same reason: the path goes away with its group.
    const std::size_t pathNodes = [&] {
        std::size_t n = 0;
        for (const PathNode* node = moving.getSharedPath()->getFirstNode(); node != nullptr; node = node->getNext())
            ++n;
        return n;
    }();

    ai().AI::reset();
    EXPECT_EQ(ai().createGroup()->getID(), 1u) << "the first group after a reset";
    // Removes the group made on the line above, so that the load starts from an empty list.
    ai().AI::reset();
    // b is destroyed between save and load, so its saved id leads to no object any more.
    world.logic.logic.destroyObject(b);
    world.logic.runFrame();

    LoadMemoryXfer load(bytes);
    ai().xfer(load);
    // The load itself reads only the members' ids; this step turns them into objects and drops
    // those not found.
    world.logic.upgrades.runPostProcess();
    ASSERT_EQ(ai().getGroups().size(), 2u);
    const AIGroup& loaded = *ai().getGroups()[0];
    EXPECT_EQ(loaded.getID(), groupId);
    EXPECT_EQ(ai().getGroups()[0]->getMemberCount(), 2u);
    EXPECT_EQ(loaded.getMembers(), (std::vector<Object*>{c, a})) << "the destroyed member is dropped";
    // The group was changed by re-adding b and never asked for its speed, so it was saved dirty.
    // Had resolving the members cleared the mark, a stale speed would be used.
    EXPECT_TRUE(loaded.isDirty()) << "kept through the members' resolution";
    AIGroup& loadedMoving = *ai().getGroups()[1];
    // This group was saved with an up-to-date speed, so the getSpeed below gives the stored value.
    EXPECT_FALSE(loadedMoving.isDirty());
    EXPECT_FLOAT_EQ(loadedMoving.getSpeed(), 17.0f) << "the saved speed, not recomputed";
    ASSERT_NE(loadedMoving.getSharedPath(), nullptr);
    std::size_t loadedNodes = 0;
    for (const PathNode* node = loadedMoving.getSharedPath()->getFirstNode(); node != nullptr; node = node->getNext())
        ++loadedNodes;
    EXPECT_EQ(loadedNodes, pathNodes);
    // A new group gets the saved counter plus one, so it cannot take the id of a loaded group.
    EXPECT_EQ(ai().createGroup()->getID(), counter + 1) << "new groups continue from the saved counter";

    // A count beyond any save is refused.
    std::vector<uint8_t> bad = bytes;
    // Writes again what precedes the group count, a version and the pathfinder's data, to learn
    // its length. The count then lies 8 bytes further on, and no fixed offset has to be kept up to
    // date.
    SaveMemoryXfer head;
    XferVersion version = 2;
    head.xferVersion(version, 2);
    ai().gridPathfinder().xferPathfinder(head);
    const std::size_t countAt = head.bytes().size() + 8;
    ASSERT_LT(countAt + 4, bad.size());
    // All four bytes set make the count 4294967295, which must be refused before anything is sized
    // by it.
    bad[countAt] = bad[countAt + 1] = bad[countAt + 2] = bad[countAt + 3] = 0xFF;
    LoadMemoryXfer badLoad(bad);
    EXPECT_EQ(thrownSaveCode([&] { ai().xfer(badLoad); }), SAVE_CODE_INVALID_DATA);
}

TEST_F(AIGroupTest, StoredCommandsKeepObjectsByIdAndTheSourceAcrossASave)
{
    Object* victim = place("GTank", 10, 10);
    AICommandRecord record(AICMD_ATTACK_OBJECT, CMD_FROM_SCRIPT);
    record.object = victim;
    record.position = {1.0f, 2.0f, 3.0f};
    record.positionList = {{4.0f, 5.0f, 6.0f}};
    record.integer = 9;
    StoredAICommand stored;
    // Storing replaces the object pointer by an id and the team by its name, since neither pointer
    // would mean anything after a load.
    stored.store(record);
    EXPECT_TRUE(stored.teamName.isEmpty()) << "a null team is an empty name";

    SaveMemoryXfer save;
    stored.xfer(save);
    const std::vector<uint8_t>& bytes = save.bytes();
    // Copied with memcpy because the word begins at byte 45 (4 + 4 + 12 + 4 + 4 + 1 + 4 + 12),
    // which is not aligned for a 32-bit read.
    uint32_t waypointWord = 0;
    // kind, source, position, two ids, team name (one length byte), position count and one position.
    std::memcpy(&waypointWord, bytes.data() + 4 + 4 + 12 + 4 + 4 + 1 + 4 + 12, 4);
    EXPECT_EQ(waypointWord, 0x7FFFFFFFu) << "no waypoint";

    StoredAICommand loaded;
    // Preset to another source, so the check below passes only if the load really overwrites it.
    loaded.source = CMD_FROM_AI;
    LoadMemoryXfer load(bytes);
    loaded.xfer(load);
    EXPECT_EQ(loaded.source, CMD_FROM_SCRIPT) << "the source survives the save";
    EXPECT_EQ(loaded.waypoint, nullptr);
    AICommandRecord back;
    loaded.reconstitute(back);
    EXPECT_EQ(back.command, AICMD_ATTACK_OBJECT);
    EXPECT_EQ(back.object, victim);
    EXPECT_EQ(back.team, nullptr);
    EXPECT_EQ(back.positionList, record.positionList);
    EXPECT_EQ(back.integer, 9);

    world.logic.logic.destroyObject(victim);
    world.logic.runFrame();
    // The same record is filled again: the id is looked up anew on each call, and the old pointer
    // must be replaced by null rather than left in place.
    loaded.reconstitute(back);
    EXPECT_EQ(back.object, nullptr) << "destroyed meanwhile";

    // A bad source or kind is a bad save.
    for (std::size_t at : {std::size_t{0}, std::size_t{4}}) {
        std::vector<uint8_t> bad = bytes;
        // Offsets 0 and 4 are the first bytes of the kind and the source, and 0x55 turns either
        // into a value outside its range.
        bad[at] = 0x55;
        LoadMemoryXfer badLoad(bad);
        StoredAICommand refused;
        EXPECT_EQ(thrownSaveCode([&] { refused.xfer(badLoad); }), SAVE_CODE_INVALID_DATA) << at;
    }
}

// The teams a prototype name finds or makes.
class PrototypeTeams : public TeamFactory {
public:
    Team* findOrCreateTeam(const AsciiString& name) override
    {
        asked.push_back(name.str());
        // Any name but Raiders gives null, so a wrong name would show up as a missing team.
        return name == AsciiString("Raiders") ? made : nullptr;
    }
    Team* made = nullptr;
    // Every name asked for, in order, which also shows how many lookups were made.
    std::vector<std::string> asked;
};

TEST_F(AIGroupTest, StoredCommandsFindTheirButtonAndTeamByName)
{
    CommandStores commands;
    const CommandButton& fire = commands.button("Command_Fire");
    PrototypeTeams teams;
    teams.made = world.teamOf(3);
    TeamFactory* previousTeams = TheTeamFactory;
    // Restored at the end of the test; the checks in between are EXPECTs, so that line is always
    // reached.
    TheTeamFactory = &teams;

    StoredAICommand stored;
    stored.commandButton = &fire;
    stored.teamName = AsciiString("Raiders");
    SaveMemoryXfer save;
    stored.xfer(save);

    StoredAICommand fresh;
    LoadMemoryXfer load(save.bytes());
    fresh.xfer(load);
    // The save holds the button's name, and the load finds the very same button in the store, so
    // the pointers can be compared.
    EXPECT_EQ(fresh.commandButton, &fire);
    AICommandRecord record;
    fresh.reconstitute(record);
    EXPECT_EQ(record.team, teams.made);
    // Loading and rebuilding together ask exactly once.
    EXPECT_EQ(teams.asked, std::vector<std::string>{"Raiders"});

    // A button outside the store, so a lookup by name could never produce it.
    const CommandButton kept{AsciiString("Command_Other")};
    StoredAICommand preset;
    preset.commandButton = &kept;
    LoadMemoryXfer again(save.bytes());
    preset.xfer(again);
    EXPECT_EQ(preset.commandButton, &kept) << "a button already set stays";

    TheTeamFactory = previousTeams;
}

} // namespace
