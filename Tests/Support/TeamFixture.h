#pragma once
// Teams made from team dictionaries over the logic harness, with the real player list and team
// factory in place of the harness's fakes: sides and teams are added, newGame builds players and
// prototypes, and the fixture's end removes the objects before the teams.

#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

class TeamFixture {
public:
    TeamFixture()
    {
        harness.load(logicObjectTypes());
        ThePlayerList = &players;
        TheTeamFactory = &teams;
        TheSidesList = &sides;
    }
    ~TeamFixture()
    {
        harness.logic.reset();
        teams.clear();
        if (TheSidesList == &sides)
            TheSidesList = nullptr;
    }
    TeamFixture(const TeamFixture&) = delete;
    TeamFixture& operator=(const TeamFixture&) = delete;

    static NameKeyType key(const char* name) { return TheNameKeyGenerator->nameToKey(name); }

    // A side and its default team "team<name>" (a singleton); the side plays `faction` when given.
    void addSide(const char* name, bool human, const char* faction = nullptr)
    {
        NameKeyDictionary side;
        side.setAsciiString(key("playerName"), AsciiString(name));
        side.setBool(key("playerIsHuman"), human);
        if (faction != nullptr)
            side.setAsciiString(key("playerFaction"), AsciiString(faction));
        sides.addSide(side);
        addTeam((std::string("team") + name).c_str(), name, true);
    }
    // A team dictionary; `fill` adds the other keys.
    void addTeam(const char* name, const char* owner, bool singleton,
                 const std::function<void(NameKeyDictionary&)>& fill = nullptr)
    {
        NameKeyDictionary team;
        team.setAsciiString(key("teamName"), AsciiString(name));
        team.setAsciiString(key("teamOwner"), AsciiString(owner));
        team.setBool(key("teamIsSingleton"), singleton);
        if (fill)
            fill(team);
        sides.addTeam(team);
    }
    // The neutral side, a human "PlyrHuman" and a computer "PlyrComputer", then newGame.
    void twoSides(const std::function<void()>& moreTeams = nullptr)
    {
        addSide("", false);
        addSide("PlyrHuman", true);
        addSide("PlyrComputer", false);
        if (moreTeams)
            moreTeams();
        players.newGame();
    }
    GamePlayer& human() { return *players.playerAt(1); }
    GamePlayer& computer() { return *players.playerAt(2); }
    GameTeam* defaultTeam(GamePlayer& player) { return dynamic_cast<GameTeam*>(player.getDefaultTeam()); }
    // `count` objects of the type on the team, in creation order.
    std::vector<Object*> members(const char* type, GameTeam* team, int count)
    {
        std::vector<Object*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(harness.create(type, team));
        return made;
    }

    // A script of that name the recording script engine finds (owned here), with one true action.
    Script& script(const char* name)
    {
        auto made = std::make_unique<Script>();
        made->name = AsciiString(name);
        made->trueActions = new ScriptAction();
        Script& result = *made;
        harness.scripts.scriptsByName[name] = made.get();
        ownedScripts.push_back(std::move(made));
        return result;
    }

    LogicTestHarness harness;
    SidesList sides;
    GamePlayerList players;
    GameTeamFactory teams;
    std::vector<std::unique_ptr<Script>> ownedScripts;
};

} // namespace Tests
