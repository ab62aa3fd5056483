// GamePlayer and GamePlayerList: the team prototypes a player owns and the teams' per-frame update.

#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GamePlayerList.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"

#include <algorithm>

void GamePlayer::addTeamPrototype(TeamPrototype* prototype)
{
    // Null and repeated prototypes are dropped. A repeated entry would make forEachTeam visit the
    // same teams twice, and countObjectsOfTypes would count their members double.
    if (prototype != nullptr &&
        std::find(m_teamPrototypes.begin(), m_teamPrototypes.end(), prototype) == m_teamPrototypes.end())
        m_teamPrototypes.push_back(prototype);
}

void GamePlayer::removeTeamPrototype(const TeamPrototype* prototype)
{
    std::erase(m_teamPrototypes, prototype);
}

void GamePlayer::forEachTeam(const std::function<void(Team&)>& visit) const
{
    if (m_teamPrototypes.empty()) {
        Player::forEachTeam(visit);
        return;
    }
    // The list is walked in place, and the next team is read after the visit. The callback must
    // therefore neither add or remove prototypes nor destroy the team it is given.
    for (const TeamPrototype* prototype : m_teamPrototypes)
        for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
            visit(*team);
}

void GamePlayer::forgetTeam(const Team* team)
{
    // Clears the default team before the team goes away, so that no dangling pointer remains.
    if (team != nullptr && m_defaultTeam == team)
        m_defaultTeam = nullptr;
    if (m_computerOpponent != nullptr)
        m_computerOpponent->removeTeamFromQueues(dynamic_cast<const GameTeam*>(team));
}

void GamePlayerList::newMap()
{
    for (auto& player : m_players)
        if (player != nullptr)
            player->newMap();
}

void GamePlayerList::teamAboutToBeDestroyed(const Team* team)
{
    for (auto& player : m_players)
        player->forgetTeam(team);
}

void GamePlayer::runTeamGenericScripts()
{
    // Works on a copy, so scripts may add or remove prototypes without invalidating the loop. One
    // added meanwhile runs on the next call.
    const std::vector<TeamPrototype*> prototypes = m_teamPrototypes;
    for (TeamPrototype* prototype : prototypes)
        for (GameTeam* team = prototype->getFirstTeam(); team != nullptr; team = team->getNextTeam())
            team->runGenericScripts();
}

void GamePlayerList::updateTeams()
{
    for (auto& player : m_players) {
        // Copied for the same reason: an update may change the player's list.
        const std::vector<TeamPrototype*> prototypes = player->getTeamPrototypes();
        for (TeamPrototype* prototype : prototypes)
            prototype->updateTeams();
    }
}
