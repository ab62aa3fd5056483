// Two allied hard commanders on the four-spot map against two skirmish opponents, each commander
// given an army at the start and no grace period: the second commander takes the first one's focus,
// they launch together, the fight's losses are logged and the attacks end. The match run with the
// planner serial and on four workers writes the same diagnostic lines (the planner's timing lines
// aside).
//
// The commanders play with their base defence switched off (the setup's feature word): on this small
// map the skirmish opponents' first units reach the commanders' bases at once, and the defence would
// send every idle unit after them before a gathering could begin.

#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t SCENARIO_FRAMES = 3000;
constexpr int32_t SCENARIO_SEED = 5;
// Each commander's army, placed beside its base at the second frame.
constexpr int ARMY_ROVERS = 16;
// The default switched-off features and "verteidigung".
constexpr uint32_t FEATURES_OFF = 0x3800 | 0x4000;

// Hard commanders in slots 1 and 4 on the spots of one side of the map (team 1), normal skirmish
// opponents in slots 2 and 3 on the other side (team 2).
std::string alliedCommandersSetup()
{
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Quad\\Quad.map");
    setup.setGracePeriodMinutes(0);
    setup.setAiFeaturesOff(FEATURES_OFF);
    const int32_t spots[] = {0, 2, 1, 3};
    for (int32_t i = 0; i < 4; ++i) {
        const bool commander = i == 0 || i == 3;
        setup.slotAt(i)->setState(commander ? SLOT_BRUTAL_AI : SLOT_MED_AI);
        setup.slotAt(i)->setStartPosition(spots[i]);
        setup.slotAt(i)->setTeam(commander ? 0 : 1);
        if (commander)
            setup.slotAt(i)->setComputerKind(COMPUTER_KIND_NEW);
        if (ThePlayerTemplateStore != nullptr)
            setup.slotAt(i)->setPlayerTemplate(
                ThePlayerTemplateStore->indexOfName(AsciiString(commander ? "SampleBlue" : "SampleRed")));
    }
    return formatGameInfoText(&setup).str();
}

// Gives every commander its army beside its base.
void placeArmies()
{
    const ThingTemplate* rover = TheThingFactory->findTemplateByName(AsciiString("SampleRover"));
    ASSERT_NE(rover, nullptr);
    int32_t commanders = 0;
    for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i) {
        auto* player = dynamic_cast<GamePlayer*>(ThePlayerList->getNthPlayer(i));
        const auto* commander =
            player != nullptr ? dynamic_cast<const AICommanderPlayer*>(player->getComputerOpponent()) : nullptr;
        if (commander == nullptr || !commander->isBaseCenterValid())
            continue;
        ++commanders;
        const Coord3D& base = commander->getBaseCenter();
        for (int k = 0; k < ARMY_ROVERS; ++k) {
            Object* unit = TheThingFactory->createObject(rover, player->getDefaultTeam());
            ASSERT_NE(unit, nullptr);
            unit->setPosition({base.x + 20.0f * static_cast<float>(k % 4) - 30.0f,
                               base.y + 20.0f * static_cast<float>(k / 4) + 40.0f, base.z});
        }
    }
    EXPECT_EQ(commanders, 2);
}

// The match's diagnostic lines without the planner's timing lines, run with that many job workers.
std::vector<std::string> playMatch(const char* workers)
{
    std::vector<std::string> lines;
    Tests::HeadlessMatch match({"-crcLog", "commanders.txt", "-aiStats", "300", "-workers", workers});
    EXPECT_EQ(match.fatal(), "");
    if (!match.start(alliedCommandersSetup(), SCENARIO_SEED)) {
        ADD_FAILURE() << "the setup text does not parse";
        return lines;
    }
    match.at(2, placeArmies);
    match.run(SCENARIO_FRAMES);
    EXPECT_EQ(match.fatal(), "");
    closeDiagnosticLogFile();
    for (const std::string& line : Tests::textLines(Tests::readFileText("commanders.txt")))
        if (line.rfind("KIZEIT ", 0) != 0)
            lines.push_back(line);
    return lines;
}

// The first line that starts with `prefix` and holds `part`; empty when none does.
std::string lineWith(const std::vector<std::string>& lines, const char* prefix, const char* part)
{
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos)
            return line;
    return {};
}

TEST(CommanderAttackScenario, AlliedCommandersAttackTogether)
{
    const std::vector<std::string> serial = playMatch("0");
    const std::string focus = lineWith(serial, "KIFOKUS ", " grund buendnis ");
    const std::string pincer = lineWith(serial, "KIANGRIFF ", " los zange ");
    const std::string joined = lineWith(serial, "KIANGRIFF ", " los mit_verbuendetem ");
    // A loss of the attacked player to a commander's unit (slots 1 and 4 are players 1 and 4).
    std::string loss = lineWith(serial, "KIVERLUST ", " von_spieler 1 ");
    if (loss.empty())
        loss = lineWith(serial, "KIVERLUST ", " von_spieler 4 ");
    const std::string end = lineWith(serial, "KIANGRIFF ", " ende ");
    for (const std::string& line : {focus, pincer, joined, loss, end})
        std::printf("%s\n", line.c_str());
    EXPECT_NE(focus, "");
    EXPECT_TRUE(!pincer.empty() || !joined.empty());
    EXPECT_NE(loss, "");
    EXPECT_NE(end, "");

    const std::vector<std::string> parallel = playMatch("4");
    std::printf("lines compared between the 0- and 4-worker runs: %zu and %zu\n", serial.size(), parallel.size());
    EXPECT_EQ(parallel, serial);
}

} // namespace
