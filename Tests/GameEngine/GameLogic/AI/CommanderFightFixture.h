/*
 * Builds a small world of four players around a commander whose attack and help state tests can
 * write directly. The constructor replaces the global game setup and faction store, creates the
 * sides, loads the object types, sets the relationships and makes the commander last, because it
 * needs its player. Tests then place objects, run a commander step and read the log or the units'
 * AI. The destructor takes this apart in reverse and puts the saved globals back, so one test
 * leaves nothing for the next.
 */
#pragma once
// The commander's fighting world: a human ally (player 1), the commander (player 2) and an enemy
// computer (player 3), with types of known cost and an AI (units of 300, 500, 599, 600, 700, 1,000,
// 2,000 and 20,000), a structure with a body whose last damage a test sets, and a superweapon structure
// with a special power whose ready frame a test sets; the human's and the commander's factions
// place "Beacon" objects. The commander's state that the attack and the
// base steps own is set directly. The map is 10,000 by 10,000.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/GameEngine/GameLogic/AI/OpenCommander.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace Tests {

// Opens protected commander state to tests, so that a situation in the middle of an attack or a
// help mission can be set up without playing through the steps that lead to it.
class FightingCommander : public OpenCommander {
public:
    using OpenCommander::OpenCommander;
    // Units and phase are set together because the attack step reads them as one state. Nothing is
    // checked, so the caller must pass a phase that fits the units.
    void attackWith(const std::vector<ObjectID>& units, int32_t phase)
    {
        m_attackUnits = units;
        m_attackPhase = phase;
    }
    // Returned by reference so that a test can fill the list as well as inspect it.
    std::vector<ObjectID>& helpUnits() { return m_helpUnits; }
    using AICommanderPlayer::m_attackTargetPlayer;
    using AICommanderPlayer::m_helpAllyIndex;
    using AICommanderPlayer::m_sightings;
    void setNextHelpFrame(uint32_t frame) { m_nextHelpFrame = frame; }
    uint32_t superweaponWaitFrame() const { return m_superweaponWaitFrame; }
};

class CommanderFightFixture : public MissionOpponentFixture {
public:
    CommanderFightFixture()
    {
        // Both globals are saved before they are replaced, and the destructor restores them.
        m_previousSetup = TheGameInfo;
        TheGameInfo = nullptr;
        log.global.aiFeaturesOff = 0;
        m_previousFactions = ThePlayerTemplateStore;
        // The store must be installed before the definitions are loaded, as the factions go into
        // it and the sides below refer to them by name.
        ThePlayerTemplateStore = &m_factions;
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionBlue\n  Side = Blue\n  BeaconName = Beacon\nEnd\n"
                                  "PlayerTemplate FactionRed\n  Side = Red\n  BeaconName = Beacon\nEnd\n"),
                  "");
        // The order fixes the player indices: the unnamed side is 0, the human 1, the commander 2
        // and the enemy 3. The accessor enemy() depends on this, so a new side belongs at the end.
        addSide("", false);
        addSide("PlyrHuman", true, "FactionBlue");
        addSide("PlyrComputer", false, "FactionRed");
        addSide("PlyrEnemy", false, "FactionRed");
        players.newGame();
        // Some prices sit next to each other on purpose for limit tests: Cheap at 599 is one below
        // Guard at 600.
        harness.load("Object Rifle\n  KindOf = INFANTRY CAN_ATTACK\n  BuildCost = 500\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Gunner\n  KindOf = INFANTRY CAN_ATTACK\n  BuildCost = 700\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Guard\n  KindOf = VEHICLE CAN_ATTACK\n  BuildCost = 600\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Armour\n  KindOf = VEHICLE CAN_ATTACK\n  BuildCost = 1000\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Scout\n  KindOf = INFANTRY CAN_ATTACK\n  BuildCost = 300\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Behemoth\n  KindOf = VEHICLE CAN_ATTACK\n  BuildCost = 20000\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Cheap\n  KindOf = INFANTRY CAN_ATTACK\n  BuildCost = 599\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Heavy\n  KindOf = VEHICLE CAN_ATTACK\n  BuildCost = 2000\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Yard\n  KindOf = STRUCTURE\n  BuildCost = 800\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
                     "Object Beacon\n  KindOf = IMMOBILE\nEnd\n"
                     "Object Launcher\n  KindOf = STRUCTURE FS_SUPERWEAPON\n  BuildCost = 3000\n"
                     "  Behavior = TestSpecialPower ModuleTag_Power\n  End\nEnd\n");
        harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {10000.0f, 10000.0f, 100.0f}};
        harness.terrain.boundary = Region2D{{0.0f, 0.0f}, {10000.0f, 10000.0f}};
        // A relationship holds in one direction, so each pair is set from both sides.
        computer().setPlayerRelationship(&enemy(), ENEMIES);
        enemy().setPlayerRelationship(&computer(), ENEMIES);
        human().setPlayerRelationship(&enemy(), ENEMIES);
        enemy().setPlayerRelationship(&human(), ENEMIES);
        computer().setPlayerRelationship(&human(), ALLIES);
        human().setPlayerRelationship(&computer(), ALLIES);
        m_commander = std::make_unique<FightingCommander>(computer().getPlayerIndex(), 0, 2, &computer());
    }
    ~CommanderFightFixture()
    {
        // The commander goes first because it holds a pointer to its player. The globals are
        // restored in this body, before the member m_factions is destroyed; otherwise the global
        // would point at a dead store.
        m_commander.reset();
        harness.logic.reset();
        TheGameInfo = m_previousSetup;
        ThePlayerTemplateStore = m_previousFactions;
    }

    GamePlayer& enemy() { return *players.playerAt(3); }
    // A commander of this difficulty and personality in place of the fixture's.
    FightingCommander& remake(int32_t difficulty, int32_t personality)
    {
        // The constructor takes personality before difficulty, the reverse of this method's
        // parameters. Assigning destroys the previous commander, so references obtained earlier
        // from commander() or remake() are no longer valid.
        m_commander =
            std::make_unique<FightingCommander>(computer().getPlayerIndex(), personality, difficulty, &computer());
        m_commander->setPersonality(personality);
        return *m_commander;
    }
    FightingCommander& commander() { return *m_commander; }

    Object* place(const char* type, GamePlayer& owner, float x, float y)
    {
        GameTeam* team = defaultTeam(owner);
        team->setActive();
        Object* made = harness.create(type, team);
        made->setPosition({x, y, 0.0f});
        return made;
    }
    // Every object goes.
    void clearObjects()
    {
        // The walk asks an object for its successor after handing it to destroyObject. That works
        // because objects stay in memory until processDestroyList removes them after the loop.
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            harness.logic.destroyObject(object);
        harness.logic.processDestroyList();
    }
    // The object must be of a type with a TestAIUpdate behaviour. Yard, Beacon and Launcher
    // declare none, and for them the cast would give a null pointer to dereference.
    static TestAIUpdate& ai(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }
    std::vector<std::string> linesStarting(const char* prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    PlannerLog log;
    MultiplayerSettings multiplayer; // three beacons a player

private:
    std::unique_ptr<FightingCommander> m_commander;
    GameInfo* m_previousSetup = nullptr;
    // The global store pointer refers to this member for as long as the fixture lives.
    PlayerTemplateStore m_factions;
    PlayerTemplateStore* m_previousFactions = nullptr;
};

} // namespace Tests
