/*
 * Keeps a fixed array of player objects that lives as long as the list and is reused for each
 * match; a count of slots in use says who takes part. A new match resets all slots, makes a player
 * from each named side, passes the sides to the team factory and settles the local player. Only
 * then are relationships resolved by name, since a side may name one listed after it. Lookups by
 * name and relationship queries stop at the slots in use, while lookups by index or single-bit
 * mask reach all sixteen. In masks, slot i is bit i.
 */
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <sstream>
#include <string>

namespace {

// Without a list or a local player the answer is 0, the neutral player's slot, so the caller still
// gets a valid index.
int32_t listedLocalPlayerIndex()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local != nullptr ? local->getPlayerIndex() : 0;
}

// The answer is -1 when the list, the name or the key generator is missing, and when no player in
// use has that name.
int32_t listedPlayerIndexBySide(const char* sideName)
{
    PlayerList* players = ThePlayerList;
    if (players == nullptr || sideName == nullptr || TheNameKeyGenerator == nullptr)
        return -1;
    const GamePlayer* player = players->findPlayerByNameKey(TheNameKeyGenerator->nameToKey(sideName));
    return player != nullptr ? player->getPlayerIndex() : -1;
}

NameKeyType nameKeyOf(const char* name)
{
    return TheNameKeyGenerator->nameToKey(name);
}

} // namespace

GamePlayerList::GamePlayerList()
{
    // A player gets its slot number here and is never moved, which is what lets playerAt and the
    // masks use the index as a direct position.
    for (int32_t i = 0; i < MAX_PLAYER_COUNT; ++i)
        m_players[static_cast<std::size_t>(i)] = std::make_unique<GamePlayer>(*this, i);
    // Set directly, so no becomeLocalPlayer call is made here. From now on m_local is never null,
    // because setLocalPlayer turns null into slot 0.
    m_local = m_players[0].get();
    ThePlayerList = this;
    setLocalPlayerIndexSource(&listedLocalPlayerIndex);
    setPlayerIndexBySideSource(&listedPlayerIndexBySide);
}

GamePlayerList::~GamePlayerList()
{
    // Only the list that is still registered clears the globals; if a newer list has replaced this
    // one, its sources stay in place.
    if (ThePlayerList == this) {
        setLocalPlayerIndexSource(nullptr);
        setPlayerIndexBySideSource(nullptr);
        ThePlayerList = nullptr;
    }
}

void GamePlayerList::init()
{
    m_playerCount = 1;
    // All sixteen slots are reset, not just those in use, so a slot that the next match leaves
    // empty does not keep its old player's setup.
    for (auto& player : m_players)
        player->initFromTemplate(nullptr);
    setLocalPlayer(nullptr);
}

void GamePlayerList::applyLoadedEnergy()
{
    for (int32_t i = 0; i < m_playerCount; ++i)
        if (GamePlayer* player = playerAt(i))
            player->getEnergy().applyLoadedCounts();
}

void GamePlayerList::update()
{
    // The teams' update runs after the scripts, from the script engine's update.
    for (auto& player : m_players)
        player->update();
}

GamePlayer* gamePlayerOf(Player* player)
{
    PlayerList* players = ThePlayerList;
    // The index is only a hint: the slot's pointer must equal the argument. A Player object
    // outside this list therefore gives null even if its index is in range.
    GamePlayer* listed =
        player != nullptr && players != nullptr ? players->playerAt(player->getPlayerIndex()) : nullptr;
    return listed == player ? listed : nullptr;
}

const GamePlayer* gamePlayerOf(const Player* player)
{
    return gamePlayerOf(const_cast<Player*>(player));
}

GamePlayer* GamePlayerList::playerAt(int32_t index) const
{
    return index >= 0 && index < MAX_PLAYER_COUNT ? m_players[static_cast<std::size_t>(index)].get() : nullptr;
}

GamePlayer* GamePlayerList::findPlayerByNameKey(NameKeyType nameKey) const
{
    for (int32_t i = 0; i < m_playerCount; ++i)
        if (m_players[static_cast<std::size_t>(i)]->getPlayerNameKey() == nameKey)
            return m_players[static_cast<std::size_t>(i)].get();
    return nullptr;
}

GamePlayer* GamePlayerList::getPlayerFromMask(uint16_t mask) const
{
    // The whole mask must match one bit: 0x0004 gives slot 2, while 0x0006 and 0 give null.
    for (int32_t i = 0; i < MAX_PLAYER_COUNT; ++i)
        if (mask == (1u << i))
            return m_players[static_cast<std::size_t>(i)].get();
    return nullptr;
}

GamePlayer* GamePlayerList::getEachPlayerFromMask(uint16_t& mask) const
{
    // Meant to be called in a loop until it returns null: 0x0005 gives slot 0 and leaves 0x0004,
    // then slot 2 and leaves 0, then null.
    for (int32_t i = 0; i < MAX_PLAYER_COUNT; ++i) {
        if ((mask & (1u << i)) != 0) {
            mask = static_cast<uint16_t>(mask & ~(1u << i));
            return m_players[static_cast<std::size_t>(i)].get();
        }
    }
    mask = 0;
    return nullptr;
}

uint16_t GamePlayerList::getPlayersWithRelationship(int32_t index, int32_t flags) const
{
    const GamePlayer* self = playerAt(index);
    if (flags == 0 || self == nullptr)
        return 0;
    // The own bit depends on the flag alone, not on any relationship. For player 2 with player 4
    // as its one ally, INCLUDE_SELF with INCLUDE_ALLIES gives 0x0014.
    uint16_t mask = (flags & INCLUDE_SELF) != 0 ? static_cast<uint16_t>(1u << index) : 0;
    for (int32_t i = 0; i < m_playerCount; ++i) {
        if (i == index)
            continue;
        const GamePlayer* other = m_players[static_cast<std::size_t>(i)].get();
        // This is how `self` regards the other's default team; the mask asked for from the other
        // side can differ.
        const Relationship relation = self->relationWithTeam(other->getDefaultTeam());
        const bool wanted = (relation == ALLIES && (flags & INCLUDE_ALLIES) != 0) ||
                            (relation == ENEMIES && (flags & INCLUDE_ENEMIES) != 0) ||
                            (relation == NEUTRAL && (flags & INCLUDE_NEUTRAL) != 0);
        if (wanted)
            mask = static_cast<uint16_t>(mask | (1u << i));
    }
    return mask;
}

void GamePlayerList::setLocalPlayer(GamePlayer* player)
{
    if (player == nullptr)
        player = m_players[0].get();
    // Naming the current local player again notifies nobody.
    if (player == m_local)
        return;
    // The old player is told while m_local still points to it, the new one after m_local has
    // changed.
    if (m_local != nullptr)
        m_local->becomeLocalPlayer(false);
    m_local = player;
    m_local->becomeLocalPlayer(true);
}

void GamePlayerList::teamAboutToBeDeleted(const Team* team)
{
    for (auto& player : m_players)
        player->removeTeamRelationship(team);
}

void GamePlayerList::newGame()
{
    // The count is back to 1, so the first named side gets slot 1. This happens even when there is
    // no sides list.
    init();
    SidesList* sides = TheSidesList;
    if (sides == nullptr)
        return;

    bool localSet = false;
    for (int32_t i = 0; i < sides->getNumSides(); ++i) {
        SideEntry* side = sides->getSideInfo(i);
        if (side == nullptr)
            throw ERROR_TEMPLATE_MISSING;
        const NameKeyDictionary& dict = side->getDict();
        // A nameless side uses no slot, so side and player indices can differ: sides "A", "", "B"
        // become players 1 and 2.
        if (dict.getAsciiString(nameKeyOf("playerName")).isEmpty())
            continue;
        if (m_playerCount >= MAX_PLAYER_COUNT) {
            logFormat(LogCategory::Engine, LogLevel::Error,
                      "sides list needs more than %d players: the game cannot start", MAX_PLAYER_COUNT);
            throw ERROR_BUG;
        }
        GamePlayer* player = m_players[static_cast<std::size_t>(m_playerCount++)].get();
        player->init(dict);
        // An explicit multiplayerIsLocal wins over an earlier human side, and the last such side
        // wins. Otherwise the first human side is taken, and only without a network.
        if (dict.getBool(nameKeyOf("multiplayerIsLocal"))) {
            setLocalPlayer(player);
            localSet = true;
        } else if (dict.getBool(nameKeyOf("playerIsHuman")) && !localSet && TheNetwork == nullptr) {
            setLocalPlayer(player);
            localSet = true;
        }
        player->setBuildList(side->releaseBuildList());
    }
    // The team prototypes of the sides list, owned by the players now made.
    if (TheTeamFactory != nullptr)
        TheTeamFactory->initFromSides(*sides);
    // No side claimed to be local: slot 1 becomes human and local if it is in use and there are at
    // least two sides. Failing that, the neutral player set by init stays local.
    if (!localSet) {
        for (int32_t i = 1; i < sides->getNumSides() && i < m_playerCount; ++i) {
            GamePlayer* player = m_players[static_cast<std::size_t>(i)].get();
            player->setPlayerType(PLAYER_HUMAN, false);
            setLocalPlayer(player);
            break;
        }
    }

    for (int32_t i = 0; i < sides->getNumSides(); ++i) {
        const NameKeyDictionary& dict = sides->getSideInfo(i)->getDict();
        GamePlayer* player = findPlayerByNameKey(nameKeyOf(dict.getAsciiString(nameKeyOf("playerName")).str()));
        if (player == nullptr)
            continue;
        // Allies after enemies: a name in both lists ends allied.
        const std::pair<const char*, Relationship> lists[] = {{"playerEnemies", ENEMIES}, {"playerAllies", ALLIES}};
        for (const auto& [listKey, relation] : lists) {
            // The list is names separated by whitespace; a name that matches no player in use is
            // skipped.
            std::istringstream names(dict.getAsciiString(nameKeyOf(listKey)).str());
            for (std::string name; names >> name;)
                if (GamePlayer* other = findPlayerByNameKey(nameKeyOf(name.c_str())))
                    player->setPlayerRelationship(other, relation);
        }
        // Written after the lists, so whatever they say, a player ends allied with itself and
        // neutral toward slot 0.
        player->setPlayerRelationship(player, ALLIES);
        if (player->getPlayerIndex() != 0)
            player->setPlayerRelationship(m_players[0].get(), NEUTRAL);
        player->setDefaultTeam();
    }

    for (int32_t i = 0; i < m_playerCount; ++i) {
        const GamePlayer* player = m_players[static_cast<std::size_t>(i)].get();
        logFormat(LogCategory::Engine, LogLevel::Info, "player %d: '%s' faction '%s'%s%s", i,
                  player->getPlayerName().str(), player->getPlayerTemplateName().str(),
                  player->isComputerPlayer() ? " computer" : " human", player == m_local ? " local" : "");
    }
}

void GamePlayerList::crc(Xfer& xfer)
{
    xfer.xferInt(m_playerCount);
    for (int32_t i = 0; i < m_playerCount; ++i)
        m_players[static_cast<std::size_t>(i)]->crc(xfer);
}

void GamePlayerList::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    // The count goes through a copy so that a load cannot overwrite m_playerCount. A save with 3
    // players loaded into a match of 4 throws before any player block is read.
    int32_t count = m_playerCount;
    xfer.xferInt(count);
    if (count != m_playerCount)
        throw SAVE_CODE_INVALID_DATA;
    for (int32_t i = 0; i < m_playerCount; ++i)
        xfer.xferSnapshot(m_players[static_cast<std::size_t>(i)].get());
}
