// The commander's base defence: the threat that calls it, when it works and which units it sends.

#include "Tests/GameEngine/GameLogic/AI/CommanderWorld.h"

#include "GameEngine/GameLogic/Object/Update/AICommand.h"

namespace {

using namespace Tests;

// Commander 2 with its base at (1000, 1000), radius 200, seen around its centre, against player 1.
class CommanderDefenceTest : public CommanderWorld {
protected:
    // Initialisation order matters: the base class is built first, so start() can already use its
    // world, and the body needs the bound commander to place the base.
    CommanderDefenceTest() : self(start()) { self.placeBase({1000.0f, 1000.0f, 0.0f}, 200.0f); }
    TestCommander& start()
    {
        makePlayers({{"PlyrOne", true}, {"PlyrTwo", false}});
        relate(1, 2, ENEMIES);
        see(2, 1000.0f, 1000.0f, 700.0f);
        return commanderOf(2);
    }
    // The attack-move orders the unit got, to (x, y) each.
    static std::vector<std::pair<float, float>> defenceOrders(Object* unit)
    {
        std::vector<std::pair<float, float>> orders;
        for (const AICommandRecord& command : aiOf(unit).commands) {
            EXPECT_EQ(command.command, AICMD_ATTACK_MOVE_TO_POSITION);
            EXPECT_EQ(command.source, CMD_FROM_AI);
            EXPECT_EQ(command.integer, 2147483647);
            orders.emplace_back(command.position.x, command.position.y);
        }
        return orders;
    }
    using Orders = std::vector<std::pair<float, float>>;

    TestCommander& self;
};

TEST_F(CommanderDefenceTest, AThreatOf600SendsEveryIdleFreeUnitOfTheBaseArea)
{
    Object* near = unit(2, "Rover", 1100.0f, 1000.0f);
    Object* edge = unit(2, "Trooper", 1000.0f, 2400.0f); // 1,400 from the centre: the base area's edge
    // A superweapon guard still counts as free: it is listed as one below and yet expected among
    // the units sent.
    Object* guard = unit(2, "Rover", 900.0f, 1000.0f);
    self.m_superweaponGuards.push_back(guard->getID());
    // One unit beyond the edge trooper, 1,401 from the centre, so the pair pins the limit as
    // inclusive.
    Object* far = unit(2, "Rover", 1000.0f, 2401.0f);
    Object* busy = unit(2, "Rover", 1000.0f, 1100.0f);
    // It stands only 100 from the centre, so being busy is the one thing that keeps it back.
    aiOf(busy).idle = false;
    // Each of these four goes into a different assignment, attack, help, raid or scout, so a
    // broken exclusion shows up on its own.
    std::vector<Object*> assigned = units(2, "Rover", 4, 1000.0f, 900.0f);
    self.m_attackUnits.push_back(assigned[0]->getID());
    self.m_helpUnits.push_back(assigned[1]->getID());
    self.m_raidRiders.push_back(assigned[2]->getID());
    self.m_scoutId = assigned[3]->getID();

    Object* attacker = unit(1, "Skirmisher", 1300.0f, 1000.0f); // 599, within 200 + 400
    at(3000);
    self.defendBase();
    EXPECT_TRUE(aiOf(near).commands.empty()) << "599";
    EXPECT_TRUE(lines("KIVERTEIDIGUNG ").empty());
    // The first attacker has to go before the second arrives, or the threat would be 599 + 600
    // instead of exactly 600.
    kill(attacker);
    unit(1, "Striker", 1300.0f, 1000.0f); // 600
    // Still frame 3000: the call that found too little threat must not hold up the next one.
    self.defendBase();
    for (Object* sent : {near, edge, guard})
        EXPECT_EQ(defenceOrders(sent), (Orders{{1300.0f, 1000.0f}}));
    for (Object* kept : {far, busy, assigned[0], assigned[1], assigned[2], assigned[3]})
        EXPECT_TRUE(aiOf(kept).commands.empty());
    // The whole list is compared, so exactly one line may be logged for the two calls.
    EXPECT_EQ(
        lines("KIVERTEIDIGUNG "),
        std::vector<std::string>{"KIVERTEIDIGUNG 3000 spieler 2 bedrohung 600 einheiten 3 wert 2100 ort 1300 1000"});
    EXPECT_FALSE(aiOf(near).recruitable) << "the defenders keep their team's hold";
}

TEST_F(CommanderDefenceTest, ItWorksFromTheGracePeriodsLast900FramesAndOnlyWhileSwitchedOn)
{
    Object* near = unit(2, "Rover", 1100.0f, 1000.0f);
    // The same 600 threat as in the test above, so only the time or the switch can hold the
    // defence back here.
    unit(1, "Striker", 1300.0f, 1000.0f);
    harness.logic.setGraceEndFrame(18000);
    // 18000 - 900 = 17100 is the first working frame, and this is the last one before it.
    at(17099);
    self.defendBase();
    EXPECT_TRUE(aiOf(near).commands.empty());
    // A set bit switches a feature off. 0x3800 stays set in both steps, so 0x4000 alone makes the
    // difference.
    log.global.aiFeaturesOff = 0x3800 | 0x4000; // "verteidigung" off
    at(17100);
    self.defendBase();
    EXPECT_TRUE(aiOf(near).commands.empty());
    log.global.aiFeaturesOff = 0x3800;
    // Same frame as the switched-off call, which therefore must leave nothing behind that delays
    // this one.
    self.defendBase();
    EXPECT_EQ(aiOf(near).commands.size(), 1u);
}

} // namespace
