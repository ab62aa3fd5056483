// A rover of one player destroys three troopers of its enemy one after another:
// the killer's skill points, rank and purchase points and both players' score keepers follow the
// kills, the same on every run and after a save at the second kill and its load.

#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PlayerFixtures.h"
#include "Tests/Support/TwoSideScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace Tests;

const char* const ROVER_TYPES = "Object SampleRover\n"
                                "  KindOf = VEHICLE SELECTABLE CAN_ATTACK SCORE\n"
                                "  Body = ActiveBody ModuleTag_Body\n  End\n"
                                "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                                "  Locomotor = SET_NORMAL SampleRoverWheels\n"
                                "End\n"
                                "Object SampleTrooper\n"
                                "  KindOf = INFANTRY SELECTABLE CAN_ATTACK SCORE\n"
                                "  ExperienceValue = 25 30 40 50\n"
                                "  Body = ActiveBody ModuleTag_Body\n  End\n"
                                "End\n";

constexpr uint32_t KILL_INTERVAL = 60;
constexpr uint32_t LAST_FRAME = 240;

// PlyrA's rover at the west end, PlyrB's three troopers along the road east.
class RoverScenario : public TwoSideScenario {
public:
    RoverScenario()
    {
        s.loadLocomotors("Locomotor SampleRoverWheels\n  Surfaces = GROUND\n  Speed = 20\nEnd\n");
        startMatch("PlayerTemplate FactionBlue\n  Side = Blue\n  PlayableSide = Yes\n  StartMoney = 500\nEnd\n"
                   "Rank 1\n  SkillPointsNeeded = 0\nEnd\n"
                   "Rank 2\n  SkillPointsNeeded = 50\n  SciencePurchasePointsGranted = 1\nEnd\n"
                   "Rank 3\n  SkillPointsNeeded = 75\n  SciencePurchasePointsGranted = 2\nEnd\n",
                   ROVER_TYPES, 24, 12);
    }
    Object* make(const char* type, int32_t owner, float x) { return TwoSideScenario::make(type, owner, x, 55.0f); }
    void populate()
    {
        rover = make("SampleRover", 1, 20.0f)->getID();
        for (float x : {80.0f, 130.0f, 180.0f})
            troopers.push_back(make("SampleTrooper", 2, x)->getID());
    }
    // Before each frame: every KILL_INTERVAL frames the rover's gun destroys the first trooper still
    // standing (the harness's bodies record damage without dying, so the kill is the one the body
    // reports for a killing blow).
    void fire()
    {
        GameLogic& logic = s.h.logic.logic;
        Object* me = logic.findObjectByID(rover);
        if (me == nullptr || logic.getFrame() == 0 || logic.getFrame() % KILL_INTERVAL != 0)
            return;
        for (ObjectID id : troopers) {
            Object* target = logic.findObjectByID(id);
            if (target == nullptr || target->testStatus(OBJECT_STATUS_DESTROYED))
                continue;
            me->awardKillCredit(target);
            logic.destroyObject(target);
            ++kills;
            return;
        }
    }
    // The values the scenario is about, one line.
    std::string progress()
    {
        GamePlayer& a = player(1);
        GamePlayer& b = player(2);
        ScoreKeeper& killer = a.getScoreKeeper();
        ScoreKeeper& victim = b.getScoreKeeper();
        char line[256];
        std::snprintf(
            line, sizeof(line),
            "skill %d rank %d purchase %d | A score %d destroyed[2] %d lost %d | B score %d destroyed[1] %d lost %d",
            a.getSkillPoints(), a.getRankLevel(), a.getSciencePurchasePoints(), killer.calculateScore(),
            killer.getUnitsDestroyed(2), killer.getUnitsLost(), victim.calculateScore(), victim.getUnitsDestroyed(1),
            victim.getUnitsLost());
        return line;
    }
    RankInfoStore ranks;
    ObjectID rover = INVALID_ID;
    std::vector<ObjectID> troopers;
    int kills = 0;
};

struct RoverRun {
    std::vector<std::string> lines; // after each frame
    std::vector<std::vector<uint8_t>> states;
    std::vector<uint8_t> playerBytes;
    std::vector<uint8_t> logicBytes;
    uint32_t saveFrame = 0;
};

RoverRun runRover()
{
    RoverRun run;
    RoverScenario game;
    game.populate();
    while (game.s.frame() < LAST_FRAME) {
        game.fire();
        const int killsBefore = game.kills;
        game.s.advance();
        run.lines.push_back(game.progress());
        run.states.push_back(game.state());
        if (killsBefore == 2 && run.saveFrame == 0) {
            run.saveFrame = game.s.frame();
            SaveMemoryXfer out;
            out.xferSnapshot(&game.world.players);
            run.playerBytes = out.bytes();
            run.logicBytes = saveMatch(game.s.h.logic.logic);
        }
    }
    EXPECT_EQ(game.kills, 3);
    return run;
}

TEST(ProgressionScenario, RoverDestroysThreeTroopers)
{
    const RoverRun first = runRover();
    const RoverRun second = runRover();
    ASSERT_NE(first.saveFrame, 0u);
    std::printf("at the second kill (frame %u): %s\n", first.saveFrame, first.lines[first.saveFrame - 1].c_str());
    std::printf("at the end: %s\n", first.lines.back().c_str());
    EXPECT_EQ(first.lines, second.lines);
    EXPECT_EQ(first.states, second.states);
    // Three troopers of 25 points: rank 3 with its purchase points; 100 per trooper destroyed.
    EXPECT_EQ(first.lines.back(),
              "skill 75 rank 3 purchase 3 | A score 300 destroyed[2] 3 lost 0 | B score 0 destroyed[1] 0 lost 3");

    RoverScenario game;
    LoadMemoryXfer playersIn(first.playerBytes);
    playersIn.xferSnapshot(&game.world.players);
    loadMatch(game.s.h.logic, first.logicBytes);
    for (Object* object = game.s.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (object->getTemplate()->getName() == "SampleRover")
            game.rover = object->getID();
        else
            game.troopers.push_back(object->getID());
    }
    std::sort(game.troopers.begin(), game.troopers.end());
    ASSERT_EQ(game.troopers.size(), 1u); // the survivor
    game.kills = 2;
    EXPECT_EQ(game.progress(), first.lines[first.saveFrame - 1]);
    while (game.s.frame() < LAST_FRAME) {
        game.fire();
        game.s.advance();
        ASSERT_EQ(game.progress(), first.lines[game.s.frame() - 1]) << "frame " << game.s.frame();
        ASSERT_EQ(game.state(), first.states[game.s.frame() - 1]) << "frame " << game.s.frame();
    }
    EXPECT_EQ(game.kills, 3);
}

} // namespace
