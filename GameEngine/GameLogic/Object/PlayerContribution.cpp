/*
 * Tracks which player holds a module's contribution and moves it between players through the
 * virtual contribute call. Changes of holder go through holdContribution, which withdraws from the
 * old player before giving to the new one; suspending and resuming are built on it. Loading takes
 * a separate path that sets only the record, so that nothing is given a second time.
 */
#include "GameEngine/GameLogic/Object/PlayerContribution.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

Player* PlayerContribution::getContributionHolder() const
{
    if (m_holder < 0 || ThePlayerList == nullptr)
        return nullptr;
    return ThePlayerList->getNthPlayer(m_holder);
}

void PlayerContribution::holdContribution(Player* player)
{
    // Cleared even when the holder does not change, since the early return below comes after it.
    m_suspended = false;
    const int32_t wanted = player != nullptr ? player->getPlayerIndex() : -1;
    if (wanted == m_holder)
        return;
    if (Player* holder = getContributionHolder())
        contribute(*holder, false);
    // While contribute runs for the new player the record says nobody holds the contribution; the
    // new index is stored only once the call returns.
    m_holder = -1;
    if (player != nullptr) {
        contribute(*player, true);
        m_holder = wanted;
    }
}

void PlayerContribution::suspendContribution()
{
    if (!isContributionHeld())
        return;
    releaseContribution();
    // Must follow the release, because holdContribution clears this flag; set earlier, it would be
    // lost and resumeContribution would do nothing.
    m_suspended = true;
}

void PlayerContribution::resumeContribution(Player* player)
{
    if (m_suspended)
        holdContribution(player);
}

void PlayerContribution::setContributionRecord(Player* player, bool suspended)
{
    m_holder = player != nullptr ? player->getPlayerIndex() : -1;
    // Held and suspended exclude each other, so a given player overrides the suspended argument.
    // xferContribution rejects a load that breaks this rule.
    m_suspended = suspended && m_holder < 0;
}

void PlayerContribution::followDisabledEdge(const Object* object, bool becomingDisabled)
{
    if (becomingDisabled)
        suspendContribution();
    else
        resumeContribution(object != nullptr ? object->getControllingPlayer() : nullptr);
}

void PlayerContribution::finishContributionLoad(const Object* object, bool contributing, bool followsDisabledState)
{
    if (!m_recordMissing)
        return;
    m_recordMissing = false;
    Player* player = contributing && object != nullptr ? object->getControllingPlayer() : nullptr;
    // Without a controlling player nothing is marked suspended, so a later resume gives nothing.
    const bool suspended = player != nullptr && followsDisabledState && object->isDisabled();
    setContributionRecord(suspended ? nullptr : player, suspended);
}

void PlayerContribution::adjustEnergyBonus(const Object* object, Player& player, bool adding)
{
    const ThingTemplate* thing = object != nullptr ? object->resolvedTemplate() : nullptr;
    const int32_t bonus = thing != nullptr ? thing->getEnergyBonus() : 0;
    if (bonus != 0)
        player.adjustEnergyProduction(adding ? bonus : -bonus);
}

void PlayerContribution::xferContribution(Xfer& xfer, bool recordSaved)
{
    if (!recordSaved) {
        // Only a load sets the mark; finishContributionLoad then derives the record and clears it.
        m_recordMissing = xfer.mode() == XFER_MODE_LOAD;
        return;
    }
    xfer.xferInt(m_holder);
    xfer.xferBool(m_suspended);
    if (xfer.mode() == XFER_MODE_LOAD) {
        const int32_t count = ThePlayerList != nullptr ? ThePlayerList->getPlayerCount() : 0;
        if (m_holder < -1 || m_holder >= count || (m_suspended && m_holder >= 0))
            throw XFER_STATUS_BAD_VALUE;
    }
}
