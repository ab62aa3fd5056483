// A human and an allied hard commander against two normal skirmish opponents on the four-corner
// map. The commander's army beats the north-east enemy, its first focus, by frame 1,262; at frame
// 1,300 the human marks the far side of that corner with a beacon, which lies within 500 of the
// south-east start and so names the other enemy. The commander takes it up at its decision step of
// frame 1,322, before its scout has found that enemy's base and a focus choice of its own could pick
// it, turns its focus to it, gathers and attacks at the beacon and directs the fight. Two runs of
// the same match write the same lines.

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The human in the south-west corner, the commander in the north-west, the enemies in the
// north-east and south-east (the corners are 340 apart, so only the far side of the north-east
// corner is more than 500 from the human's workshop).
constexpr int32_t HUMAN_START = 0;
constexpr int32_t COMMANDER_START = 3;
constexpr int32_t MARKED_START = 1;
constexpr int32_t OTHER_START = 2;
constexpr int32_t COMMANDER_ROVERS = 18;
constexpr uint32_t BEACON_FRAME = 1300;

GamePlayer* playerOnStart(int32_t start)
{
    for (int32_t i = 0; ThePlayerList != nullptr && i < ThePlayerList->getPlayerCount(); ++i)
        if (auto* player = dynamic_cast<GamePlayer*>(ThePlayerList->getNthPlayer(i));
            player != nullptr && player != ThePlayerList->getNeutralPlayer() &&
            player->getMultiplayerStartIndex() == start)
            return player;
    return nullptr;
}

Coord3D startOf(int32_t start)
{
    const std::string name = "Player_" + std::to_string(start + 1) + "_Start";
    const Waypoint* waypoint =
        TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(AsciiString(name.c_str())) : nullptr;
    return waypoint != nullptr ? *waypoint->getLocation() : Coord3D{};
}

// The commander's diagnostic lines of one match of 3,000 frames, and the beacon's place.
struct BeaconMatch {
    std::vector<std::string> lines;
    std::string beaconPlace; // "x y"
};

BeaconMatch playBeaconMatch()
{
    BeaconMatch played;
    Tests::HeadlessMatch match({"-crcLog", "beacon.txt"});
    EXPECT_EQ(match.fatal(), "");
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Quad\\Quad.map");
    setup.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Ann"), 0x0100007F);
    setup.slotAt(1)->setState(SLOT_BRUTAL_AI);
    setup.slotAt(1)->setComputerKind(COMPUTER_KIND_NEW);
    setup.slotAt(2)->setState(SLOT_MED_AI);
    setup.slotAt(3)->setState(SLOT_MED_AI);
    const char* factions[] = {"SampleBlue", "SampleBlue", "SampleRed", "SampleRed"};
    const int32_t starts[] = {HUMAN_START, COMMANDER_START, MARKED_START, OTHER_START};
    for (int32_t i = 0; i < 4; ++i) {
        setup.slotAt(i)->setStartPosition(starts[i]);
        setup.slotAt(i)->setTeam(i < 2 ? 0 : 1);
        if (ThePlayerTemplateStore != nullptr)
            setup.slotAt(i)->setPlayerTemplate(ThePlayerTemplateStore->indexOfName(AsciiString(factions[i])));
    }
    if (!match.start(formatGameInfoText(&setup).str(), 5))
        return played;
    // The commander's army stands at its start from the first frames.
    match.at(2, [] {
        GamePlayer* commander = playerOnStart(COMMANDER_START);
        const ThingTemplate* rover = TheThingFactory->findTemplateByName(AsciiString("SampleRover"));
        if (commander == nullptr || rover == nullptr)
            return;
        const Coord3D home = startOf(COMMANDER_START);
        for (int32_t i = 0; i < COMMANDER_ROVERS; ++i) {
            Object* unit = TheThingFactory->createObject(rover, commander->getDefaultTeam());
            unit->setPosition({home.x + 60.0f + 30.0f * static_cast<float>(i % 4),
                               home.y + 60.0f + 30.0f * static_cast<float>(i / 4), home.z});
        }
    });
    // The human's beacon beyond the marked corner, away from the human's workshop.
    match.at(BEACON_FRAME, [&played] {
        const Coord3D corner = startOf(MARKED_START);
        Coord3D target{corner.x + 70.0f, corner.y + 70.0f, corner.z};
        bool tooMany = false;
        if (TheGameLogic->placeBeacon(playerOnStart(HUMAN_START), target, tooMany) != nullptr)
            played.beaconPlace =
                std::to_string(static_cast<int32_t>(target.x)) + " " + std::to_string(static_cast<int32_t>(target.y));
    });
    match.run(3000);
    EXPECT_EQ(match.fatal(), "");
    closeDiagnosticLogFile();
    for (const std::string& line : Tests::textLines(Tests::readFileText("beacon.txt")))
        if (line.rfind("KI", 0) == 0)
            played.lines.push_back(line);
    match.finish();
    return played;
}

// The first line at or after `from` holding every word; `from` then points at it (the end when none).
std::string nextLine(const std::vector<std::string>& lines, std::size_t& from, std::initializer_list<std::string> words)
{
    for (; from < lines.size(); ++from) {
        bool all = true;
        for (const std::string& word : words)
            all = all && lines[from].find(word) != std::string::npos;
        if (all)
            return lines[from];
    }
    return {};
}

TEST(CommanderBeaconScenario, HumanAllyBeaconLeadsAnAttack)
{
    const BeaconMatch first = playBeaconMatch();
    ASSERT_FALSE(first.beaconPlace.empty()) << "the human's beacon was placed";
    std::size_t at = 0;
    const std::string marked =
        nextLine(first.lines, at, {"KIMARKIERUNG ", " art angriff ort " + first.beaconPlace + " gegner "});
    ASSERT_FALSE(marked.empty()) << "the beacon is an attack target";
    EXPECT_EQ(marked.find("gegner -1"), std::string::npos) << "it names the enemy of that corner: " << marked;
    std::size_t focusAt = 0;
    const std::string focus = nextLine(first.lines, focusAt, {"KIFOKUS ", " grund markierung"});
    EXPECT_FALSE(focus.empty());
    const std::size_t named = marked.find(" gegner ");
    EXPECT_NE(focus.find(" gegner " + marked.substr(named + 8) + " "), std::string::npos)
        << "the focus turns to the beacon's enemy: " << focus;
    std::size_t attackAt = at;
    const std::string attack = nextLine(first.lines, attackAt, {"KIANGRIFF ", " los ", " ziel " + first.beaconPlace});
    EXPECT_FALSE(attack.empty()) << "an attack on the beacon's place follows";
    std::size_t fightAt = attackAt;
    const std::string fight = nextLine(first.lines, fightAt, {"KIGEFECHT ", " lage "});
    EXPECT_FALSE(fight.empty()) << "the combat step directs that attack";
    for (const std::string& line : {marked, focus, attack, fight})
        std::printf("%s\n", line.c_str());

    const BeaconMatch second = playBeaconMatch();
    EXPECT_EQ(second.lines, first.lines) << "the same match writes the same lines";
}

} // namespace
