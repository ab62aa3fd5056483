#pragma once
// Real players without the rest of the logic: teams by id for their default teams and overrides,
// and the globals a player list's set-up reads (name keys, global data, the faction store).

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"

#include <memory>
#include <string>
#include <vector>

namespace Tests {

// A member-less team with an id, controlled by its owner (which may be null).
class IdTeam : public Team {
public:
    IdTeam(Player* owner, uint32_t id) : owner(owner), id(id) {}
    uint32_t getTeamID() const override { return id; }
    Player* getControllingPlayer() const override { return owner; }
    Relationship relationWithTeam(const Team* other) const override
    {
        return owner != nullptr ? owner->relationWithTeam(other) : NEUTRAL;
    }
    bool hasPrototype() const override { return owner != nullptr; }
    AsciiString getPrototypeName() const override { return AsciiString(); }
    int32_t getPrototypeAttitude() const override { return 0; }
    Object* getFirstMember() const override { return nullptr; }
    void setFirstMember(Object*) override {}
    void setEnteredOrExited() override {}
    void notifyMemberDied(Object&) override {}
    Player* owner;
    uint32_t id;
};

// A new team per request, ids from 1; the team "team<name>" belongs to the player list's player of
// that name. `forget` makes every id unknown to findTeamByID.
class IdTeamFactory : public TeamFactory {
public:
    Team* findOrCreateTeam(const AsciiString& name) override
    {
        Player* player = nullptr;
        if (auto* players = dynamic_cast<GamePlayerList*>(ThePlayerList); players != nullptr && name.getLength() >= 4)
            player = players->findPlayerByNameKey(TheNameKeyGenerator->nameToKey(name.str() + 4));
        teams.push_back(std::make_unique<IdTeam>(player, static_cast<uint32_t>(teams.size() + 1)));
        return teams.back().get();
    }
    Team* findTeamByID(uint32_t id) const override
    {
        return !forget && id >= 1 && id <= teams.size() ? teams[id - 1].get() : nullptr;
    }
    std::vector<std::unique_ptr<IdTeam>> teams;
    bool forget = false;
};

// Installs name keys, global data (default starting cash 1000) and the team factory for the
// fixture's life; the faction store and the player list are the fixture's own.
class PlayerWorld {
public:
    PlayerWorld()
    {
        TheNameKeyGenerator = &keys;
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        global.defaultStartingCash = 1000;
        TheTeamFactory = &teams;
    }
    ~PlayerWorld()
    {
        TheTeamFactory = nullptr;
        TheWritableGlobalData = m_previousGlobal;
        TheNameKeyGenerator = nullptr;
    }
    PlayerWorld(const PlayerWorld&) = delete;
    PlayerWorld& operator=(const PlayerWorld&) = delete;

    // A side entry of that name and faction.
    NameKeyDictionary side(const char* name, const char* faction, bool human)
    {
        NameKeyDictionary entry;
        entry.setAsciiString(keys.nameToKey("playerName"), AsciiString(name));
        entry.setAsciiString(keys.nameToKey("playerFaction"), AsciiString(faction));
        entry.setBool(keys.nameToKey("playerIsHuman"), human);
        return entry;
    }

    NameKeyGenerator keys;
    GlobalData global;
    IdTeamFactory teams;
    PlayerTemplateStore store;
    GamePlayerList players;

private:
    GlobalData* m_previousGlobal = nullptr;
};

} // namespace Tests
