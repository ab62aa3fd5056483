// Sighting: the areas an object reveals (its look and the reveal-to-all look), hides (shroud) and
// the value and threat it adds to the map, each applied to the partition once and undone with the
// values it was applied with.

#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Matches the width of the uint16_t player masks, one bit per player index, so index 15 is the
// highest that fits.
constexpr int32_t MAX_PLAYERS = 16;

// Players whose default team the owner regards with a relationship accepted by `accept`.
template <typename Accept>
uint16_t playersRegarded(const Player& owner, Accept accept)
{
    if (ThePlayerList == nullptr)
        return 0;
    uint16_t mask = 0;
    // The count is capped at 16 before the walk, so the shift stays inside the mask. With three
    // players the loop visits 2, 1 and 0; if `accept` holds for 0 and 2, the result is binary 101,
    // which is 5.
    for (int32_t index = std::min(ThePlayerList->getPlayerCount(), MAX_PLAYERS) - 1; index >= 0; --index) {
        const Player* player = ThePlayerList->getNthPlayer(index);
        if (player != nullptr && accept(owner.relationWithTeam(player->getDefaultTeam())))
            mask = static_cast<uint16_t>(mask | (1u << index));
    }
    return mask;
}

} // namespace

// A building site uses its bounding circle instead of the stored range. refreshSighting reads the
// range through this method, so the look grows to m_shroudClearingRange only at a refresh after
// the construction status is gone.
float Object::getShroudClearingRange() const
{
    if (testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return m_geometryInfo.getBoundingCircleRadius();
    return m_shroudClearingRange;
}

void Object::setShroudClearingRange(float range)
{
    if (range == m_shroudClearingRange)
        return;
    m_shroudClearingRange = range;
    const Coord3D* position = getPosition();
    // An object at exactly (0, 0, 0) counts as not yet placed. The range is stored, but nothing
    // goes to the partition until some later call refreshes the sighting.
    if (position->x != 0.0f || position->y != 0.0f || position->z != 0.0f)
        refreshSighting();
}

// Spying is counted per player, so several sources can overlap and starts and stops must come in
// pairs. Two starts by player 3 take the counter to 1 and 2, and only the first refreshes; of the
// two stops, only the one that reaches 0 does.
void Object::setVisionSpiedBy(bool spying, int32_t playerIndex)
{
    // Checked before anything changes, because the index goes straight into m_spiedBy.
    if (playerIndex < 0 || playerIndex >= MAX_PLAYERS)
        throw std::out_of_range("spying player index out of range");
    int32_t& counter = m_spiedBy[playerIndex];
    counter += spying ? 1 : -1;
    if ((spying && counter == 1) || (!spying && counter == 0)) {
        m_spiedByMask = 0;
        for (int32_t i = 0; i < MAX_PLAYERS; ++i)
            if (m_spiedBy[i] >= 1)
                m_spiedByMask = static_cast<uint16_t>(m_spiedByMask | (1u << i));
        // The registered look carries the mask it was made with, so a changed spy mask takes
        // effect only by undoing that look and registering a new one.
        refreshSighting();
    }
}

// The kind test comes first, so an ALWAYS_VISIBLE object answers 1 for every player whatever the
// partition holds. Another object without partition data answers 0.
int32_t Object::getShroudedStatus(int32_t playerIndex) const
{
    static const KindOfType alwaysVisible = KindOfMaskType::bitOf("ALWAYS_VISIBLE");
    if (hasKindOf(alwaysVisible))
        return 1;
    return m_partitionData != nullptr ? m_partitionData->getShroudedStatus(playerIndex) : 0;
}

// Withdraws what the records say is registered, then registers again from the object's present
// state. Whatever changes an input, such as owner, container, range or spy mask, has to call this
// afterwards, since the partition keeps the old areas until then.
void Object::refreshSighting()
{
    PartitionManager* partition = ThePartitionManager;
    if (partition == nullptr)
        return;
    SightingInfo& look = m_sighting[SIGHTING_LOOK];
    SightingInfo& revealToAll = m_sighting[SIGHTING_REVEAL_TO_ALL];
    SightingInfo& shroud = m_sighting[SIGHTING_SHROUD];
    SightingInfo& value = m_sighting[SIGHTING_VALUE];
    SightingInfo& threat = m_sighting[SIGHTING_THREAT];
    // Undoing uses the recorded position, radius and mask, not the current ones: the object may
    // have moved or changed owner since, and other values would not cancel the earlier reveal.
    auto undoLook = [partition](SightingInfo& record) {
        partition->queueUndoReveal(record.position.x, record.position.y, record.radius, record.playerMask);
        record.reset();
    };
    if (look.active) {
        undoLook(look);
        if (revealToAll.active)
            undoLook(revealToAll);
    }
    if (shroud.active) {
        partition->undoShroudAreaForPlayerMask(shroud.position.x, shroud.position.y, shroud.radius, shroud.playerMask);
        shroud.reset();
    }

    const Player* player = getControllingPlayer();
    const ThingTemplate* thing = resolvedTemplate();
    const Coord3D position = *getPosition();
    const bool underConstruction = testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION);
    // Each call is paired with a partition call using the same values, because the record is all a
    // later undo has to go by.
    auto store = [&position](SightingInfo& record, float radius, uint16_t mask, uint32_t data) {
        record.position = position;
        record.radius = radius;
        record.playerMask = mask;
        record.data = data;
        record.active = true;
    };

    // Only a living, finished, owned object shrouds. The mask takes the players whose default team
    // the owner does not regard as allies, so neutral players are included.
    if (player != nullptr && !underConstruction && !isEffectivelyDead() && m_shroudRange > 0.0f) {
        const uint16_t mask = playersRegarded(*player, [](Relationship r) { return r != ALLIES; });
        partition->shroudAreaForPlayerMask(position.x, position.y, m_shroudRange, mask);
        store(shroud, m_shroudRange, mask, 0);
    }

    // A contained object looks out only when its container is garrisonable; inside any other
    // container it reveals nothing.
    const bool looksOut = m_containedBy == nullptr ||
                          (m_containedBy->getContain() != nullptr && m_containedBy->getContain()->isGarrisonable());
    if (!look.active && player != nullptr && !testStatus(OBJECT_STATUS_DESTROYED) && !isEffectivelyDead() && looksOut) {
        static const KindOfType revealsToAll = KindOfMaskType::bitOf("REVEAL_TO_ALL");
        const float radius = getShroudClearingRange();
        if (radius > 0.0f) {
            // Normally the look goes to allies and to players spying on the object. Allies 0 and 2
            // with a spy at index 5 give binary 100101, which is 37. A REVEAL_TO_ALL object sets
            // all sixteen bits.
            const uint16_t mask =
                hasKindOf(revealsToAll)
                    ? uint16_t{0xFFFF}
                    : static_cast<uint16_t>(playersRegarded(*player, [](Relationship r) { return r == ALLIES; }) |
                                            m_spiedByMask);
            partition->revealAreaForPlayerMask(position.x, position.y, radius, mask);
            store(look, radius, mask, 0);
        }
        const float revealRange = thing != nullptr ? thing->getShroudRevealToAllRange() : 0.0f;
        // Stealth hides the object from this second reveal only while it is neither detected nor
        // disguised.
        const bool hidden = testStatus(OBJECT_STATUS_STEALTHED) && !testStatus(OBJECT_STATUS_DETECTED) &&
                            !testStatus(OBJECT_STATUS_DISGUISED);
        if (revealRange > 0.0f && !underConstruction && !hidden) {
            const uint16_t mask = playersRegarded(*player, [](Relationship r) { return r != ALLIES; });
            partition->revealAreaForPlayerMask(position.x, position.y, revealRange, mask);
            store(revealToAll, revealRange, mask, 0);
        }
    }

    // Being inside a container does not matter here, so a contained object still adds its value
    // and threat although it may not look out.
    const bool counts =
        player != nullptr && !underConstruction && !isEffectivelyDead() && getShroudClearingRange() > 0.0f;
    const uint16_t ownMask = player != nullptr ? static_cast<uint16_t>(1u << (player->getPlayerIndex() & 15)) : 0;
    using AreaCall = void (PartitionManager::*)(float, float, float, uint32_t, uint16_t);
    // One routine serves both value and threat through member pointers. The removal must come
    // first, while the record still holds the old amount and area; `store` then overwrites them.
    // When the object no longer counts, the record simply stays empty.
    auto renew = [&](SightingInfo& record, AreaCall add, AreaCall remove, uint32_t data) {
        if (record.active) {
            (partition->*remove)(record.position.x, record.position.y, record.radius, record.data, record.playerMask);
            record.reset();
        }
        if (counts) {
            store(record, m_visionRange, ownMask, data);
            (partition->*add)(position.x, position.y, m_visionRange, data, ownMask);
        }
    };
    renew(value, &PartitionManager::addValue, &PartitionManager::removeValue,
          thing != nullptr ? thing->getBuildCost() : 0);
    renew(threat, &PartitionManager::addThreat, &PartitionManager::removeThreat,
          thing != nullptr ? thing->getThreatValue() : 0);
}
