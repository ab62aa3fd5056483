// Duels of two computer opponents on the sample map, played in-process: no active attack team of
// three or more stands still (every member within 15 units of where it stood, and no target of its
// members lost a tenth of its health or died) for 1,800 frames while a structure of the other side
// lives: a team that stands and wears a structure down besieges it. CI plays three seeds to frame
// 9,000; with ORVANE_SKIRMISH_SEEDS=n seeds 1 to n are played to frame 36,000. A side beaten down
// to its structures buys a supply truck again.
#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/Support/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr uint32_t CHECK_FRAMES = 60;

std::string duelOfComputers()
{
    SkirmishGameInfo setup;
    setup.setMap("Maps\\Duel\\Duel.map");
    for (int32_t slot = 0; slot < 2; ++slot) {
        setup.slotAt(slot)->setState(SLOT_MED_AI);
        setup.slotAt(slot)->setStartPosition(slot);
        setup.slotAt(slot)->setPlayerTemplate(
            ThePlayerTemplateStore->indexOfName(AsciiString(slot == 0 ? "SampleBlue" : "SampleRed")));
    }
    return formatGameInfoText(&setup).str();
}

// Where each living member of an attack team stood when the team was last seen moving, and the
// health its members' targets had then (or when first aimed at since).
struct TeamWatch {
    uint32_t since = 0;
    std::map<ObjectID, Coord3D> at;
    std::map<ObjectID, float> targets;
};

// The member's current target, when it has one with a body.
const Object* targetOf(const Object& member)
{
    const auto* ai = dynamic_cast<const AIUpdate*>(member.getAI());
    const Object* target = ai != nullptr ? TheGameLogic->findObjectByID(ai->getCurrentVictimID()) : nullptr;
    return target != nullptr && target->getBodyModule() != nullptr ? target : nullptr;
}

// Whether a target the watch holds died or lost a tenth of its health since; targets new to the
// watch are added with their present health.
bool targetsGaveWay(TeamWatch& watch, const std::vector<const Object*>& targets)
{
    for (const auto& [id, health] : watch.targets) {
        const Object* target = TheGameLogic->findObjectByID(id);
        if (target == nullptr || target->isEffectivelyDead() ||
            target->getBodyModule()->getHealth() <= health - 0.1f * target->getBodyModule()->getMaxHealth())
            return true;
    }
    for (const Object* target : targets)
        watch.targets.emplace(target->getID(), target->getBodyModule()->getHealth());
    return false;
}

// The first attack team that stood still for 1,800 frames while another side's structure lived, as
// "frame F: team T of player P"; empty when none did.
std::string firstStandingTeam(int32_t seed, uint32_t frames)
{
    Tests::HeadlessMatch match({});
    EXPECT_EQ(match.fatal(), "");
    EXPECT_TRUE(match.start(duelOfComputers(), seed));
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    std::map<uint32_t, TeamWatch> watches; // by team id
    for (uint32_t step = 0; step < frames / CHECK_FRAMES && match.fatal().empty(); ++step) {
        match.run(CHECK_FRAMES);
        if (!TheGameLogic->isInGame())
            break;
        const uint32_t now = TheGameLogic->getFrame();
        std::set<const Player*> standing; // players with a living structure
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->hasKindOf(structure) && !object->isEffectivelyDead() &&
                object->getControllingPlayer() != nullptr)
                standing.insert(object->getControllingPlayer());
        for (int32_t i = 0; i < ThePlayerList->getPlayerCount(); ++i) {
            const Player* player = ThePlayerList->getNthPlayer(i);
            if (player == nullptr || !player->isComputerPlayer())
                continue;
            bool enemyStands = false;
            for (const Player* other : standing)
                enemyStands = enemyStands || (other->getDefaultTeam() != nullptr &&
                                              player->relationWithTeam(other->getDefaultTeam()) == ENEMIES);
            std::string found;
            player->forEachTeam([&](Team& team) {
                const auto* attack = dynamic_cast<const GameTeam*>(&team);
                if (attack == nullptr || !attack->isActive() ||
                    std::string(attack->getPrototype().getName().str()).find("Attack") == std::string::npos)
                    return;
                std::map<ObjectID, Coord3D> members;
                std::vector<const Object*> targets;
                for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
                    if (!member->isEffectivelyDead()) {
                        members[member->getID()] = *member->getPosition();
                        if (const Object* target = targetOf(*member))
                            targets.push_back(target);
                    }
                TeamWatch& watch = watches[attack->getTeamID()];
                bool still = members.size() >= 3 && watch.at.size() == members.size();
                for (const auto& [id, position] : members) {
                    const auto before = watch.at.find(id);
                    still = still && before != watch.at.end() &&
                            std::hypot(position.x - before->second.x, position.y - before->second.y) < 15.0f;
                }
                if (!still || targetsGaveWay(watch, targets)) {
                    watch = {now, members, {}};
                    targetsGaveWay(watch, targets);
                    return;
                }
                if (now - watch.since >= 1800 && enemyStands && found.empty())
                    found = "frame " + std::to_string(now) + ": team " + attack->getPrototype().getName().str() +
                            " of player " + std::to_string(i) + " (" + std::to_string(members.size()) +
                            " members) stood since frame " + std::to_string(watch.since);
            });
            if (!found.empty())
                return found;
        }
    }
    EXPECT_EQ(match.fatal(), "");
    return {};
}

TEST(SkirmishRun, AttackTeamsDoNotStandStill)
{
    const char* many = std::getenv("ORVANE_SKIRMISH_SEEDS");
    std::vector<int32_t> seeds{1, 2, 7};
    uint32_t frames = 9000;
    if (many != nullptr) {
        seeds.clear();
        for (int32_t seed = 1; seed <= std::atoi(many); ++seed)
            seeds.push_back(seed);
        frames = 36000;
    }
    for (const int32_t seed : seeds)
        EXPECT_EQ(firstStandingTeam(seed, frames), "") << "seed " << seed;
}

// A computer side left with its structures, no unit and 550 money (less than a truck's 600) saves up
// from its workshop's income and has a supply truck again within 3,600 frames.
TEST(SkirmishRun, ABeatenSideBuysATruckAgain)
{
    Tests::HeadlessMatch match({});
    ASSERT_EQ(match.fatal(), "");
    ASSERT_TRUE(match.start(duelOfComputers(), 1));
    match.run(900);
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType harvester = KindOfMaskType::bitOf("HARVESTER");
    Player* side = nullptr; // the first computer side with a workshop
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr && side == nullptr;
         object = object->getNextObject())
        if (object->getTemplate()->getName() == "SampleWorkshop" && object->getControllingPlayer() != nullptr &&
            object->getControllingPlayer()->isComputerPlayer())
            side = object->getControllingPlayer();
    ASSERT_NE(side, nullptr);
    const auto harvesters = [&] {
        int count = 0;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            count +=
                object->getControllingPlayer() == side && object->hasKindOf(harvester) && !object->isEffectivelyDead()
                    ? 1
                    : 0;
        return count;
    };
    // Its units die, and what its factories still make dies as it comes out, until nothing is queued.
    for (int round = 0; round < 40; ++round) {
        bool busy = false;
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            if (object->getControllingPlayer() != side || object->isEffectivelyDead())
                continue;
            if (!object->hasKindOf(structure))
                object->kill();
            else if (const ProductionUpdateInterface* production = object->findProductionUpdate())
                busy = busy || production->getProductionCount() != 0;
        }
        if (!busy)
            break;
        match.run(30);
    }
    match.run(1);
    ASSERT_EQ(harvesters(), 0);
    if (side->getMoneyAmount() > 550u)
        side->withdrawMoney(side->getMoneyAmount() - 550u, false);
    else
        side->depositMoney(550u - side->getMoneyAmount(), false);
    ASSERT_EQ(side->getMoneyAmount(), 550u);
    uint32_t frames = 0;
    while (frames < 3600 && harvesters() == 0 && match.fatal().empty()) {
        match.run(30);
        frames += 30;
    }
    EXPECT_EQ(match.fatal(), "");
    EXPECT_GT(harvesters(), 0) << "no truck within " << frames << " frames";
}

} // namespace
