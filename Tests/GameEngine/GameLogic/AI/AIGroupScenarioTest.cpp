// Groups of real units on a real grid: members in formation and teams on a waypoint path move at
// their group's speed, and a mixed army crosses a ridge in columns along one shared path.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "Tests/Support/MovementHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Tests;

class AIGroupScenarioTest : public ::testing::Test, public MovementHarness {
protected:
    AIGroupScenarioTest()
    {
        previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        h.logic.ai.AI::reset(); // group ids from 1
    }
    ~AIGroupScenarioTest() override { TheWritableGlobalData = previousGlobal; }

    AIGroup& groupOf(const std::vector<AIUpdate*>& units)
    {
        AIGroup& group = *h.logic.ai.createGroup();
        for (AIUpdate* unit : units)
            group.addMember(&objectOf(*unit));
        return group;
    }
    static float topSpeed(AIUpdate& ai) { return ai.getCurrentLocomotor()->getMaxSpeedForCondition(BODY_PRISTINE); }

    GlobalData global;
    GlobalData* previousGlobal = nullptr;
};

// The move, path and waypoint states take the speed of the group the unit belongs to now; a unit
// that has left its group keeps its own speed.
TEST_F(AIGroupScenarioTest, MembersMoveAtTheSpeedOfTheirGroup)
{
    setFlatMap(40, 40);
    AIUpdate& trooper = place("Trooper", 100.0f, 100.0f);
    AIUpdate& tank = place("Tank", 230.0f, 100.0f); // over MinDistanceForGroup apart: a shared path
    AIGroup& group = groupOf({&trooper, &tank});
    ASSERT_LT(topSpeed(trooper), topSpeed(tank));

    group.groupCreateFormation();
    ASSERT_NE(objectOf(tank).getFormationId(), 0u);
    group.groupMoveToPosition({150.0f, 130.0f, 0.0f}, false, CMD_FROM_PLAYER);
    EXPECT_EQ(tank.currentStateId(), AI_MOVE_TO) << "a short formation move";
    EXPECT_EQ(tank.getDesiredSpeed(), group.getSpeed());
    EXPECT_EQ(group.getSpeed(), topSpeed(trooper));

    group.groupMoveToPosition({150.0f, 330.0f, 0.0f}, false, CMD_FROM_PLAYER);
    EXPECT_EQ(tank.currentStateId(), AI_FOLLOW_PATH) << "a long formation move follows the shared path";
    EXPECT_EQ(tank.getDesiredSpeed(), topSpeed(trooper));

    Waypoint waypoint(1, AsciiString("Far"), {300.0f, 300.0f, 0.0f}, {}, {}, {}, false);
    objectOf(tank).setFormationId(0);
    group.groupFollowWaypointPathAsTeam(&waypoint, CMD_FROM_SCRIPT);
    EXPECT_EQ(tank.currentStateId(), AI_FOLLOW_WAYPOINT_PATH_AS_TEAM);
    EXPECT_EQ(tank.getDesiredSpeed(), topSpeed(trooper));

    // Out of its group (its formation id stays), the tank answers only to itself.
    objectOf(tank).setFormationId(5);
    group.removeMember(&objectOf(tank));
    order(tank, 300.0f, 100.0f);
    EXPECT_EQ(tank.currentStateId(), AI_MOVE_TO);
    EXPECT_GT(tank.getDesiredSpeed(), topSpeed(trooper));
}

// 16 infantry and 6 tanks ordered across a ridge with one gap: the group computes one shared path
// through the gap, the infantry take five destination columns and the tanks three, every member
// follows waypoints beside that path, all arrive, and two runs give the same CRC sequence.
TEST_F(AIGroupScenarioTest, MixedArmyCrossesTheRidgeInColumnsAlongOneSharedPath)
{
    const std::vector<std::string> rows = ridgeRows();
    setMap(rows);
    const Coord3D destination{200.0f, 330.0f, 0.0f};
    constexpr float RIDGE_NORTH = 210.0f;

    const auto run = [&](std::vector<uint32_t>& crcs) {
        seedRandom(3);
        h.logic.logic.setFrame(100);
        h.logic.ai.AI::reset();
        std::vector<AIUpdate*> infantry;
        std::vector<AIUpdate*> tanks;
        for (int32_t i = 0; i < 16; ++i)
            infantry.push_back(&place("Trooper", 40.0f + 25.0f * static_cast<float>(i % 8),
                                      40.0f + 30.0f * static_cast<float>(i / 8), static_cast<float>(M_PI) / 2.0f));
        for (int32_t i = 0; i < 6; ++i)
            tanks.push_back(&place("Tank", 260.0f + 30.0f * static_cast<float>(i % 3),
                                   50.0f + 40.0f * static_cast<float>(i / 3), static_cast<float>(M_PI) / 2.0f));
        std::vector<AIUpdate*> army = infantry;
        army.insert(army.end(), tanks.begin(), tanks.end());
        AIGroup& group = groupOf(army);
        group.groupMoveToPosition(destination, false, CMD_FROM_PLAYER);

        // One shared path, from the leader through the gap to the destination.
        const Path* shared = group.getSharedPath();
        ASSERT_NE(shared, nullptr);
        std::vector<Coord3D> nodes;
        for (const PathNode* node = shared->getFirstNode(); node != nullptr; node = node->getNext())
            nodes.push_back(node->getPosition());
        EXPECT_LT(std::hypot(nodes.back().x - destination.x, nodes.back().y - destination.y), 10.0f);
        EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](const Coord3D& node) {
            return node.y > 180.0f && node.y < 210.0f && node.x > 170.0f && node.x < 230.0f;
        })) << "through the gap";

        // Columns: five at the destination for 16 infantry, three for 6 tanks; three and two lanes.
        const auto columns = [](const std::vector<AIUpdate*>& units, bool high) {
            std::set<int32_t> used;
            for (const AIUpdate* unit : units)
                used.insert(high ? unit->getGroupColumns() >> 16
                                 : static_cast<int16_t>(unit->getGroupColumns() & 0xFFFF));
            return used;
        };
        EXPECT_EQ(columns(infantry, true), (std::set<int32_t>{-2, -1, 0, 1, 2}));
        EXPECT_EQ(columns(infantry, false), (std::set<int32_t>{-1, 0, 1}));
        EXPECT_EQ(columns(tanks, true), (std::set<int32_t>{-1, 0, 1}));
        EXPECT_EQ(columns(tanks, false), (std::set<int32_t>{-1, 1}));

        // Every member follows waypoints along the path, each within its lane of a path node: 5
        // (the stagger) from the middle lane, 21 more from a side lane.
        for (AIUpdate* unit : army) {
            ASSERT_EQ(unit->currentStateId(), AI_FOLLOW_PATH) << "unit " << objectOf(*unit).getID();
            const AIStateMachine& orders = machine(*unit);
            EXPECT_GE(orders.getGoalPathSize(), 8) << "unit " << objectOf(*unit).getID();
            const int32_t lane = static_cast<int16_t>(unit->getGroupColumns() & 0xFFFF);
            const float laneWidth = std::count(infantry.begin(), infantry.end(), unit) > 0 ? 21.0f : 15.0f;
            for (int32_t i = 0; i + 1 < orders.getGoalPathSize(); ++i) {
                const Coord3D& point = *orders.getGoalPathPosition(i);
                float nearest = 1e10f;
                for (const Coord3D& node : nodes)
                    nearest = std::min(nearest, std::hypot(point.x - node.x, point.y - node.y));
                EXPECT_LE(nearest, static_cast<float>(std::abs(lane)) * laneWidth + 5.01f)
                    << "unit " << objectOf(*unit).getID() << " waypoint " << i;
            }
        }

        for (int32_t f = 0; f < 900; ++f) {
            step();
            crcs.push_back(h.logic.logic.getCRC());
        }
        std::set<std::pair<int32_t, int32_t>> cells;
        for (AIUpdate* unit : army) {
            const Coord3D* at = objectOf(*unit).getPosition();
            EXPECT_EQ(unit->currentStateId(), AI_IDLE) << "unit " << objectOf(*unit).getID();
            EXPECT_GT(at->y, RIDGE_NORTH) << "unit " << objectOf(*unit).getID() << " at " << at->x << ", " << at->y;
            EXPECT_LT(std::hypot(at->x - destination.x, at->y - destination.y), 120.0f)
                << "unit " << objectOf(*unit).getID();
            cells.insert({static_cast<int32_t>(at->x / 10.0f), static_cast<int32_t>(at->y / 10.0f)});
        }
        EXPECT_EQ(cells.size(), army.size()) << "every unit on a cell of its own";
        h.logic.logic.reset();
    };
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    run(first);
    pathfinder.reset();
    setMap(rows);
    run(second);
    ASSERT_EQ(first.size(), 900u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back());
}

} // namespace
