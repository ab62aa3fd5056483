#pragma once
// The computer opponent's fuzz world: the mission opponent's test world (the computer's Barracks
// makes Soldiers) with the computer's teams "teamA" (one or two Soldiers) and "teamB" (one Soldier).
// Every game made by start() has the same two team instances with the same ids and an opponent with
// empty queues; the valid block is the opponent's of such a game with teamA queued for building (a
// required and an optional order, a Soldier in training) and teamB recruited from an idle Soldier;
// the repairs block is that opponent's later, with a damaged Tank waiting for repair and the supply
// check frame set by an attack on the player; the skirmish block is a skirmish opponent's of the
// computer that has chosen the human (who has a Soldier) as its enemy; the commander block is a new
// commander's ("igel") of that computer with the same choice.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/AI/AISkirmishPlayer.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstdint>
#include <vector>

namespace Fuzz {

class OpponentWorld : public Tests::MissionOpponentFixture {
public:
    OpponentWorld()
    {
        twoSides([&] {
            addTeam("teamA", "PlyrComputer", false, soldiers(1, 2));
            addTeam("teamB", "PlyrComputer", false, soldiers(1, 1));
        });
        start(false);
        computer().setCanBuildUnits(true);
        opponent().buildSpecificAITeam(prototype("teamA"), false);
        opponent().checkTeamProduction();
        idleSoldier();
        opponent().recruitSpecificAITeam(prototype("teamB"), 0.0f);
        Tests::SaveMemoryXfer out;
        opponent().xfer(out);
        valid = out.bytes();

        Object* damaged = harness.create("Tank", defaultTeam(computer()));
        dynamic_cast<Tests::RecordingBody&>(*damaged->getBodyModule()).damageState = BODY_DAMAGED;
        opponent().repairStructure(damaged->getID());
        harness.logic.setFrame(5);
        computer().setAttackedBy(human().getPlayerIndex(), 5);
        opponent().isSupplySourceAttacked();
        Tests::SaveMemoryXfer later;
        opponent().xfer(later);
        repairs = later.bytes();

        computer().setPlayerRelationship(&human(), ENEMIES);
        harness.create("Soldier", defaultTeam(human()));
        AISkirmishPlayer chooser(computer().getPlayerIndex(), 0, 0, 1, &computer());
        chooser.getAIEnemy();
        Tests::SaveMemoryXfer chosen;
        chooser.xfer(chosen);
        skirmish = chosen.bytes();

        AICommanderPlayer turtle(computer().getPlayerIndex(), 3, 1, &computer());
        turtle.setPersonality(3);
        turtle.getAIEnemy();
        Tests::SaveMemoryXfer commanded;
        turtle.xfer(commanded);
        commander = commanded.bytes();
    }

    // A new game: no objects but the computer's Barracks; with `withTeams`, the two team instances
    // the valid block names (made in the order the valid game made them).
    void start(bool withTeams)
    {
        harness.logic.reset();
        teams.reset();
        players.newGame();
        barracks();
        if (withTeams)
            for (const char* name : {"teamA", "teamB"})
                teams.createTeam(AsciiString(name));
    }

    std::vector<uint8_t> valid;
    std::vector<uint8_t> repairs;
    std::vector<uint8_t> skirmish;
    std::vector<uint8_t> commander;
};

} // namespace Fuzz
