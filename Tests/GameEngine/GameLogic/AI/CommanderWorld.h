#pragma once
// The commander's test world for its decision steps: players made from a list of sides (index 0
// the neutral one), commanders installed as their computer opponents with their state open to the
// test, units with a test AI placed by type, and a cell partition of 50-unit cells over a 4,000 x
// 4,000 map on which every player has explored everything and sees only what a test reveals. The
// computer sides play a faction whose beacons are "Beacon". The diagnostic log is on.

#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameLogic/AI/OpenCommander.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"
#include "Tests/Support/TeamFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

// A commander whose state a test sets and reads.
class TestCommander : public OpenCommander {
public:
    using OpenCommander::OpenCommander;
    void setFocus(Player* enemy) { setCurrentAIEnemy(enemy); }
    // Remembers an object of that owner (a structure or a unit of that value).
    void remember(ObjectID id, int32_t owner, const Coord3D& position, bool structure, float value = 50.0f)
    {
        Sighting sighting;
        sighting.id = id;
        sighting.ownerIndex = owner;
        sighting.position = position;
        sighting.value = value;
        sighting.isStructure = structure;
        m_sightings.push_back(sighting);
    }
    void setStartPositions(const std::vector<StartPosition>& starts)
    {
        m_startPositionList = starts;
        m_startPositionsRead = true;
    }
    using AICommanderPlayer::m_attackGathered;
    using AICommanderPlayer::m_attackPhase;
    using AICommanderPlayer::m_attackPhaseStartFrame;
    using AICommanderPlayer::m_attackReinforceFrame;
    using AICommanderPlayer::m_attackStartValue;
    using AICommanderPlayer::m_attackTargetId;
    using AICommanderPlayer::m_attackTargetPlayer;
    using AICommanderPlayer::m_attackTargetPosition;
    using AICommanderPlayer::m_attackUnits;
    using AICommanderPlayer::m_enemyRushes;
    using AICommanderPlayer::m_enemyTurtles;
    using AICommanderPlayer::m_focusChangeFrame;
    using AICommanderPlayer::m_followBeaconEnemy;
    using AICommanderPlayer::m_followBeaconFrame;
    using AICommanderPlayer::m_followBeaconPosition;
    using AICommanderPlayer::m_gatherPosition;
    using AICommanderPlayer::m_helpUnits;
    using AICommanderPlayer::m_nextAttackMinValue;
    using AICommanderPlayer::m_nextAttackMinValueUntil;
    using AICommanderPlayer::m_ownBeaconId;
    using AICommanderPlayer::m_raidRiders;
    using AICommanderPlayer::m_raidTransportId;
    using AICommanderPlayer::m_scoutId;
    using AICommanderPlayer::m_scoutOrderFrame;
    using AICommanderPlayer::m_scoutTarget;
    using AICommanderPlayer::m_seenStartPositions;
    using AICommanderPlayer::m_sightings;
    using AICommanderPlayer::m_superweaponGuards;
};

// Unit types: Rover (vehicle, 900), Buggy (vehicle, 500), Cart (vehicle, 499), Trooper (infantry,
// 300), Grunt (infantry, 100), Striker (infantry, 600), Skirmisher (infantry, 599), Heavy
// (vehicle, 2,000), Brute (vehicle, 1,999), each armed with a test AI; Hut (a structure, 400); Beacon.
class CommanderWorld : public ::testing::Test, public TeamFixture {
protected:
    struct Side {
        const char* name;
        bool human;
    };

    CommanderWorld()
    {
        m_previousSetup = TheGameInfo;
        TheGameInfo = nullptr;
        m_previousFactions = ThePlayerTemplateStore;
        ThePlayerTemplateStore = &m_factions;
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionRed\n  Side = Red\n  BeaconName = Beacon\nEnd\n"), "");
        std::string types = "Object Hut\n  KindOf = STRUCTURE\n  BuildCost = 400\nEnd\n"
                            "Object Beacon\n  KindOf = IMMOBILE\nEnd\n";
        const struct {
            const char* name;
            const char* kind;
            int cost;
        } units[] = {{"Rover", "VEHICLE", 900},       {"Buggy", "VEHICLE", 500},  {"Cart", "VEHICLE", 499},
                     {"Trooper", "INFANTRY", 300},    {"Grunt", "INFANTRY", 100}, {"Striker", "INFANTRY", 600},
                     {"Skirmisher", "INFANTRY", 599}, {"Heavy", "VEHICLE", 2000}, {"Brute", "VEHICLE", 1999}};
        for (const auto& unit : units)
            types += std::string("Object ") + unit.name + "\n  KindOf = " + unit.kind +
                     " CAN_ATTACK\n  BuildCost = " + std::to_string(unit.cost) +
                     "\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";
        harness.load(types.c_str());
        m_previousPartition = ThePartitionManager;
        m_previousClient = TheThingClient;
        harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {4000.0f, 4000.0f, 100.0f}};
        harness.terrain.boundary = Region2D{{0.0f, 0.0f}, {4000.0f, 4000.0f}};
        ThePartitionManager = &grid;
        TheThingClient = nullptr;
        grid.initGrid(50.0f);
    }
    ~CommanderWorld() override
    {
        for (int32_t i = 1; i < players.getPlayerCount(); ++i)
            players.playerAt(i)->installComputerOpponent(nullptr);
        harness.logic.reset();
        ThePartitionManager = m_previousPartition;
        TheThingClient = m_previousClient;
        TheGameInfo = m_previousSetup;
        ThePlayerTemplateStore = m_previousFactions;
    }

    // The players of the sides (index 1 on), every one at peace with every other until a test sets
    // their relations; their default teams active.
    void makePlayers(const std::vector<Side>& list)
    {
        addSide("", false);
        for (const Side& side : list)
            addSide(side.name, side.human, side.human ? nullptr : "FactionRed");
        players.newGame();
        for (int32_t i = 1; i < players.getPlayerCount(); ++i) {
            defaultTeam(player(i))->setActive();
            grid.exploreAllCellsForPlayer(i);
        }
    }
    GamePlayer& player(int32_t index) { return *players.playerAt(index); }
    void relate(int32_t a, int32_t b, Relationship relation)
    {
        player(a).setPlayerRelationship(&player(b), relation);
        player(b).setPlayerRelationship(&player(a), relation);
    }
    // A hard commander (or of that difficulty) as the player's computer opponent.
    TestCommander& commanderOf(int32_t index, int32_t difficulty = 2)
    {
        auto made = std::make_unique<TestCommander>(index, 0, difficulty, &player(index));
        TestCommander& kept = *made;
        player(index).installComputerOpponent(std::move(made));
        return kept;
    }
    Object* unit(int32_t owner, const char* type, float x, float y, uint64_t status = 0)
    {
        Object* made = harness.create(type, defaultTeam(player(owner)), status);
        made->setPosition({x, y, 0.0f});
        return made;
    }
    std::vector<Object*> units(int32_t owner, const char* type, int count, float x, float y)
    {
        std::vector<Object*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(unit(owner, type, x, y));
        return made;
    }
    static TestAIUpdate& aiOf(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }
    static std::vector<ObjectID> idsOf(const std::vector<Object*>& objects)
    {
        std::vector<ObjectID> ids;
        for (const Object* object : objects)
            ids.push_back(object->getID());
        return ids;
    }
    // Of the objects, the one the logic's object list holds first.
    static Object* firstListed(const std::vector<Object*>& objects)
    {
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
            if (std::find(objects.begin(), objects.end(), object) != objects.end())
                return object;
        return nullptr;
    }
    void kill(Object* object)
    {
        harness.logic.destroyObject(object);
        harness.logic.processDestroyList();
    }
    void see(int32_t viewer, float x, float y, float radius = 100.0f)
    {
        grid.revealAreaForPlayerMask(x, y, radius, static_cast<uint16_t>(1u << viewer));
    }
    void at(uint32_t frame) { harness.logic.setFrame(frame); }
    // The log's lines starting with `prefix` since the last call.
    std::vector<std::string> lines(const char* prefix) { return log.linesStarting(prefix); }

    PlannerLog log;
    MultiplayerSettings multiplayer;
    CellPartitionManager grid;

private:
    GameInfo* m_previousSetup = nullptr;
    PlayerTemplateStore m_factions;
    PlayerTemplateStore* m_previousFactions = nullptr;
    PartitionManager* m_previousPartition = nullptr;
    ThingClientInterface* m_previousClient = nullptr;
};

} // namespace Tests
