// Object: team membership, players, colours and upgrades.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Object.h"

Player* Object::getControllingPlayer() const
{
    return m_team != nullptr ? m_team->getControllingPlayer() : nullptr;
}

bool Object::isLocallyControlled() const
{
    const Player* player = getControllingPlayer();
    return player != nullptr && ThePlayerList != nullptr && ThePlayerList->getLocalPlayer() == player;
}

bool Object::isControlledByNeutralPlayer() const
{
    const Player* player = getControllingPlayer();
    return player != nullptr && ThePlayerList != nullptr && ThePlayerList->getNeutralPlayer() == player;
}

Relationship Object::getRelationshipTo(const Object* other) const
{
    constexpr uint8_t undetectedDefector = 0x02;
    if (m_team == nullptr || other == nullptr || (m_privateStatus & undetectedDefector) != 0)
        return NEUTRAL;
    if ((other->m_privateStatus & undetectedDefector) != 0)
        return ALLIES;
    return m_team->relationWithTeam(other->m_team);
}

void Object::setTeam(Team* team)
{
    if (team != nullptr) {
        const Player* player = team->getControllingPlayer();
        if (player != nullptr && !player->isInPlay() && ThePlayerList != nullptr) {
            const Player* neutral = ThePlayerList->getNeutralPlayer();
            team = neutral != nullptr ? neutral->getDefaultTeam() : nullptr;
        }
    }
    changeTeam(team, false);
    m_teamName = m_team != nullptr ? m_team->getPrototypeName() : AsciiString();
}

namespace {

int32_t playerIndexOf(const Team* team)
{
    const Player* player = team != nullptr ? team->getControllingPlayer() : nullptr;
    return player != nullptr ? player->getPlayerIndex() : -1;
}

} // namespace

void Object::changeTeam(Team* team, bool restoring)
{
    (void)restoring; // the capture consequences of an open change come with capturing
    if (team == m_team)
        return;
    const int32_t oldIndex = playerIndexOf(m_team);
    if (m_team != nullptr && (m_team->getFirstMember() == this || m_teamPrev != nullptr || m_teamNext != nullptr)) {
        if (m_teamNext != nullptr)
            m_teamNext->m_teamPrev = m_teamPrev;
        if (m_teamPrev != nullptr)
            m_teamPrev->m_teamNext = m_teamNext;
        else
            m_team->setFirstMember(m_teamNext);
        m_teamPrev = m_teamNext = nullptr;
        if (Player* oldPlayer = m_team->getControllingPlayer())
            oldPlayer->becomingTeamMember(*this, false);
    }
    m_team = team;
    if (m_team != nullptr)
        joinTeamList();
    // The object's radar record would be renewed here; no radar exists yet.
    const int32_t newIndex = playerIndexOf(m_team);
    if (oldIndex != newIndex && TheLogicToClient != nullptr)
        TheLogicToClient->uiObjectChangedPlayer(m_id, oldIndex, newIndex);
}

void Object::joinTeamList()
{
    if (m_team->getFirstMember() != this && m_teamPrev == nullptr && m_teamNext == nullptr) {
        m_teamNext = m_team->getFirstMember();
        if (m_teamNext != nullptr)
            m_teamNext->m_teamPrev = this;
        m_team->setFirstMember(this);
    }
    if (Player* newPlayer = m_team->getControllingPlayer())
        newPlayer->becomingTeamMember(*this, true);
    if (m_team->hasPrototype() && m_ai != nullptr)
        m_ai->setAttitude(m_team->getPrototypeAttitude());
    tellDrawable(DrawableRequest::INDICATOR_COLOR_CHANGED);
}

Color Object::getIndicatorColor() const
{
    if (m_customIndicatorColor != 0)
        return m_customIndicatorColor;
    const Player* player = getControllingPlayer();
    return player != nullptr ? player->getPlayerColor() : 0xFF000000u;
}

Color Object::getNightIndicatorColor() const
{
    if (m_customIndicatorColor != 0)
        return m_customIndicatorColor;
    const Player* player = getControllingPlayer();
    return player != nullptr ? player->getPlayerNightColor() : 0xFF000000u;
}

void Object::setCustomIndicatorColor(Color colour)
{
    if (colour == m_customIndicatorColor)
        return;
    m_customIndicatorColor = colour;
    tellDrawable(DrawableRequest::INDICATOR_COLOR_CHANGED);
}

void Object::setReceivingDifficultyBonus(bool receive)
{
    if (receive == m_receivingDifficultyBonus)
        return;
    m_receivingDifficultyBonus = receive;
    if (Player* player = getControllingPlayer())
        player->applyDifficultyBonusesForObject(*this, receive);
}

// --- Upgrades ---

void Object::giveUpgrade(const UpgradeMaskType& upgrade)
{
    m_objectUpgradesCompleted |= upgrade;
    updateUpgradeModules();
}

void Object::removeUpgrade(const UpgradeMaskType& upgrade)
{
    m_objectUpgradesCompleted.words[0] &= ~upgrade.words[0];
    m_objectUpgradesCompleted.words[1] &= ~upgrade.words[1];
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade())
            upgradeModule->resetUpgrade(upgrade);
}

bool Object::hasUpgrade(const UpgradeMaskType& upgrade) const
{
    return m_objectUpgradesCompleted.containsAll(upgrade);
}

bool Object::isAffectedByUpgrade(const UpgradeMaskType& upgrade) const
{
    UpgradeMaskType mask = m_objectUpgradesCompleted;
    if (const Player* player = getControllingPlayer())
        mask |= player->getCompletedUpgradeMask();
    mask |= upgrade;
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade(); upgradeModule != nullptr && upgradeModule->wouldUpgrade(mask))
            return true;
    return false;
}

void Object::updateUpgradeModules()
{
    if (testStatus(OBJECT_STATUS_DESTROYED) || testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    const Player* player = getControllingPlayer();
    if (player == nullptr)
        return;
    UpgradeMaskType mask = player->getCompletedUpgradeMask();
    mask |= m_objectUpgradesCompleted;
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade(); upgradeModule != nullptr && !upgradeModule->isAlreadyUpgraded())
            upgradeModule->attemptUpgrade(mask);
}

void Object::forceRefreshSubObjectUpgrades()
{
    for (BehaviorModule* module : m_modules)
        if (UpgradeModuleInterface* upgradeModule = module->getUpgrade(); upgradeModule != nullptr && upgradeModule->isSubObjectsUpgrade())
            upgradeModule->forceRefreshUpgrade();
}
