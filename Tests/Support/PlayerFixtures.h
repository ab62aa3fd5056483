#pragma once
// Real players without the rest of the logic: teams by id for their default teams and overrides,
// the globals a player list's set-up reads (name keys, global data, the faction store), one upgrade,
// and a player with something in every part of its save.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"

#include <memory>
#include <string>
#include <vector>

namespace Tests {

// A team with an id, controlled by its owner (which may be null); the objects keep its member chain.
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
    Object* getFirstMember() const override { return first; }
    void setFirstMember(Object* object) override { first = object; }
    void setEnteredOrExited() override {}
    void notifyMemberDied(Object&) override {}
    Player* owner;
    uint32_t id;
    Object* first = nullptr;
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

// Installs name keys and global data (default starting cash 1000) where none are installed yet (a
// logic harness brings its own), and the team factory, for the fixture's life; the faction store
// and the player list (ThePlayerList) are the fixture's own. Objects on its teams must be gone
// before it ends.
class PlayerWorld {
public:
    PlayerWorld()
        : keys(TheNameKeyGenerator != nullptr ? *TheNameKeyGenerator : m_ownKeys),
          global(TheWritableGlobalData != nullptr ? *TheWritableGlobalData : m_ownGlobal)
    {
        m_installedKeys = TheNameKeyGenerator == nullptr;
        TheNameKeyGenerator = &keys;
        m_installedGlobal = TheWritableGlobalData == nullptr;
        TheWritableGlobalData = &global;
        m_ownGlobal.defaultStartingCash = 1000;
        m_previousTeams = TheTeamFactory;
        TheTeamFactory = &teams;
    }
    ~PlayerWorld()
    {
        TheTeamFactory = m_previousTeams;
        if (m_installedGlobal)
            TheWritableGlobalData = nullptr;
        if (m_installedKeys)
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

private:
    NameKeyGenerator m_ownKeys;
    GlobalData m_ownGlobal;
    bool m_installedKeys = false;
    bool m_installedGlobal = false;
    TeamFactory* m_previousTeams = nullptr;

public:
    NameKeyGenerator& keys;
    GlobalData& global;
    IdTeamFactory teams;
    PlayerTemplateStore store;
    GamePlayerList players;
};

// Knows the one upgrade "Upgrade_Armor".
class OneUpgradeCenter : public UpgradeCenter {
public:
    const UpgradeTemplate* findUpgradeByKey(NameKeyType key) const override
    {
        return key == TheNameKeyGenerator->nameToKey("Upgrade_Armor") ? &armor : nullptr;
    }
    UpgradeTemplate armor{AsciiString("Upgrade_Armor"), UpgradeMaskType()};
};

// Gives a player set up from its side a default team, overrides toward `other` and its default
// team, a build list of two entries, a hotkey squad and a selection, battle-plan bonuses, a
// production change, a ready frame, the upgrade, an attacker, test aids, a power bonus and the
// retaliation mode.
inline void fillForSave(GamePlayer& player, GamePlayer& other, const UpgradeTemplate& upgrade)
{
    player.setDefaultTeam();
    player.setPlayerRelationship(&other, ENEMIES);
    player.setTeamRelationship(other.getDefaultTeam(), ALLIES);
    auto* first = new BuildListInfo();
    first->templateName = AsciiString("Barracks");
    auto* second = new BuildListInfo();
    second->templateName = AsciiString("Factory");
    second->numRebuilds = 3;
    first->appendToList(second);
    player.setBuildList(first);
    player.getHotkeySquad(3)->addObjectId(static_cast<ObjectID>(7));
    player.getHotkeySquad(3)->addObjectId(static_cast<ObjectID>(9));
    player.getSelectionSquad()->addObjectId(static_cast<ObjectID>(12));
    BattlePlanBonuses bonuses;
    bonuses.armorScalar = 0.8f;
    bonuses.bombardment = 1;
    bonuses.validKindOf.set(KindOfMaskType::bitOf("VEHICLE"));
    bonuses.invalidKindOf.set(KindOfMaskType::bitOf("AIRCRAFT"));
    player.setBattlePlanBonuses(&bonuses);
    KindOfPercentProductionChange change;
    change.kindOf.set(KindOfMaskType::bitOf("INFANTRY"));
    change.percent = -0.25f;
    change.references = 2;
    player.kindOfProductionChanges().push_back(change);
    player.specialPowerReadyFrames().emplace_back(4u, 900u);
    player.findOrAddUpgrade(upgrade).setStatus(Upgrade::STATUS_COMPLETE);
    player.setAttackedBy(2, 77);
    player.setTestAidFlags(GamePlayer::TEST_AID_FROZEN_MONEY, true);
    player.getEnergy().setProductionBonus(5);
    player.setRetaliationMode(true);
    player.setListInScoreScreen(false);
}

} // namespace Tests
