/*
 * Counts what a player builds, loses, destroys and captures, and turns part of it into a score.
 * Each object event passes the scoring switch, is classed as structure or unit by its kinds, and
 * then changes a plain counter together with a per-type map entry. The maps are keyed by template
 * pointer in memory and by template name in a save, so a load needs the thing factory with its
 * templates ready. The score is not updated by the events; calculateScore computes and stores it
 * on demand.
 */
#include "GameEngine/GameLogic/RTS/ScoreKeeper.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <numeric>

namespace {

// Counting happens while the game logic keeps score (always without a game logic).
bool scoreKeeping()
{
    return TheGameLogic == nullptr || TheGameLogic->isScoreKeepingEnabled();
}

// Bit numbers of the kinds used for scoring, looked up by name once and then reused.
struct ScoreKinds {
    KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    KindOfType score = KindOfMaskType::bitOf("SCORE");
    KindOfType scoreCreate = KindOfMaskType::bitOf("SCORE_CREATE");
    KindOfType scoreDestroy = KindOfMaskType::bitOf("SCORE_DESTROY");
    KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
};

// The function-local static delays the name lookups until the first use instead of running them
// during program start-up.
const ScoreKinds& scoreKinds()
{
    static const ScoreKinds kinds;
    return kinds;
}

// `alternative` is the event's own kind, SCORE_CREATE or SCORE_DESTROY, which lets a type count
// for one event and not for the other. Plain SCORE counts for both.
bool isScoredStructure(const Object& object, KindOfType alternative)
{
    const ScoreKinds& k = scoreKinds();
    return object.hasKindOf(k.structure) && (object.hasKindOf(k.score) || object.hasKindOf(alternative));
}

bool isScoredUnit(const Object& object, KindOfType alternative)
{
    const ScoreKinds& k = scoreKinds();
    return (object.hasKindOf(k.infantry) || object.hasKindOf(k.vehicle)) &&
           (object.hasKindOf(k.score) || object.hasKindOf(alternative));
}

const ThingTemplate* scoredTemplate(const Object& object)
{
    return object.resolvedTemplate();
}

} // namespace

// The name decides between different templates that share an id; without it the map would treat
// them as one key and merge their counts. Both pointers are dereferenced, so neither may be null.
bool ScoreKeeper::ByTemplateId::operator()(const ThingTemplate* a, const ThingTemplate* b) const
{
    if (a->getTemplateID() != b->getTemplateID())
        return a->getTemplateID() < b->getTemplateID();
    return a->getName().compare(b->getName().str()) < 0;
}

// The assignment also clears the player index, so the index has to be set after it.
void ScoreKeeper::reset(int32_t playerIndex)
{
    *this = ScoreKeeper();
    m_playerIndex = playerIndex;
}

// Saving writes name and count pairs in the map's order. Loading turns each name back into a
// template and assigns its count to the map as it stands, so the result equals the saved map only
// when the map starts empty.
void ScoreKeeper::xferCountMap(Xfer& xfer, CountMap& map)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    uint16_t count = static_cast<uint16_t>(map.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        for (uint16_t i = 0; i < count; ++i) {
            AsciiString name;
            xfer.xferAsciiString(name);
            int32_t value = 0;
            xfer.xferInt(value);
            const ThingTemplate* thing =
                TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
            // An unknown name ends the load, since there is no template to use as the key.
            if (thing == nullptr)
                throw SAVE_CODE_INVALID_DATA;
            map[thing] = value;
        }
        return;
    }
    for (auto& [thing, value] : map) {
        AsciiString name = thing->getName();
        xfer.xferAsciiString(name);
        xfer.xferInt(value);
    }
}

void ScoreKeeper::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    xfer.xferInt(m_moneyEarned);
    xfer.xferInt(m_moneySpent);
    // Written as raw memory, so PLAYER_COUNT fixes the size of this block as well as the number of
    // maps further down.
    xfer.xferUser(m_unitsDestroyed.data(), static_cast<int32_t>(sizeof(m_unitsDestroyed)));
    xfer.xferInt(m_unitsBuilt);
    xfer.xferInt(m_unitsLost);
    xfer.xferUser(m_buildingsDestroyed.data(), static_cast<int32_t>(sizeof(m_buildingsDestroyed)));
    xfer.xferInt(m_buildingsBuilt);
    xfer.xferInt(m_buildingsLost);
    xfer.xferInt(m_techBuildingsCaptured);
    xfer.xferInt(m_buildingsCaptured);
    xfer.xferInt(m_score);
    xfer.xferInt(m_playerIndex);
    xferCountMap(xfer, m_objectsBuilt);
    // In a save this writes the constant; in a load it is overwritten by the stored number, which
    // must agree before that many maps are read.
    uint16_t players = PLAYER_COUNT;
    xfer.xferUnsignedShort(players);
    if (players != PLAYER_COUNT)
        throw SAVE_CODE_INVALID_DATA;
    for (CountMap& destroyed : m_objectsDestroyed)
        xferCountMap(xfer, destroyed);
    xferCountMap(xfer, m_objectsLost);
    xferCountMap(xfer, m_objectsCaptured);
}

void ScoreKeeper::addMoneyEarned(int32_t amount)
{
    if (scoreKeeping())
        m_moneyEarned += amount;
}

void ScoreKeeper::addMoneySpent(int32_t amount)
{
    if (scoreKeeping())
        m_moneySpent += amount;
}

// Structures are tested first, so an object that is both a structure and a vehicle counts once, as
// a building. An object with neither SCORE nor SCORE_CREATE changes nothing, not even the map.
void ScoreKeeper::addObjectBuilt(const Object& object)
{
    if (!scoreKeeping())
        return;
    if (isScoredStructure(object, scoreKinds().scoreCreate))
        ++m_buildingsBuilt;
    else if (isScoredUnit(object, scoreKinds().scoreCreate))
        ++m_unitsBuilt;
    else
        return;
    ++m_objectsBuilt[scoredTemplate(object)];
}

// Uses the same classification as addObjectBuilt, so a matching pair of calls cancels out. A map
// entry that falls to 0 stays in the map and is still seen by countBuiltOfType.
void ScoreKeeper::removeObjectBuilt(const Object& object)
{
    if (!scoreKeeping())
        return;
    if (isScoredStructure(object, scoreKinds().scoreCreate))
        --m_buildingsBuilt;
    else if (isScoredUnit(object, scoreKinds().scoreCreate))
        --m_unitsBuilt;
    else
        return;
    --m_objectsBuilt[scoredTemplate(object)];
}

// The caller chooses the counters and the map, so the destroyed and lost tallies share one set of
// rules.
bool ScoreKeeper::countDeath(const Object& victim, int32_t& buildings, int32_t& units, CountMap& map)
{
    if (victim.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return false;
    if (isScoredStructure(victim, scoreKinds().scoreDestroy))
        ++buildings;
    else if (isScoredUnit(victim, scoreKinds().scoreDestroy))
        ++units;
    else
        return false;
    ++map[scoredTemplate(victim)];
    return true;
}

// The victim's controlling player is read at the time of the call. A player's own objects are
// counted too, under its own index; calculateScore leaves that slot out.
void ScoreKeeper::addObjectDestroyed(const Object& victim)
{
    if (!scoreKeeping())
        return;
    const Player* owner = victim.getControllingPlayer();
    const int32_t index = owner != nullptr ? owner->getPlayerIndex() : -1;
    if (index < 0 || index >= PLAYER_COUNT)
        return;
    const auto at = static_cast<std::size_t>(index);
    countDeath(victim, m_buildingsDestroyed[at], m_unitsDestroyed[at], m_objectsDestroyed[at]);
}

void ScoreKeeper::addObjectLost(const Object& victim)
{
    if (scoreKeeping())
        countDeath(victim, m_buildingsLost, m_unitsLost, m_objectsLost);
}

// Needs no SCORE kind to count: a structure with SCORE raises the ordinary captures, any other
// structure the tech captures.
void ScoreKeeper::addObjectCaptured(const Object& object)
{
    if (!scoreKeeping() || !object.hasKindOf(scoreKinds().structure))
        return;
    if (object.hasKindOf(scoreKinds().score))
        ++m_buildingsCaptured;
    else
        ++m_techBuildingsCaptured;
    ++m_objectsCaptured[scoredTemplate(object)];
}

// Sums in 64 bits so that large counters cannot overflow midway. With 5000 earned, 10 units and 2
// buildings built, and 3 units and 1 building of others destroyed, the result is 5000 + 1200 + 400
// = 6600. Money spent, losses and captures have no effect.
int32_t ScoreKeeper::calculateScore()
{
    int64_t score = static_cast<int64_t>(m_moneyEarned) + 100 * (static_cast<int64_t>(m_unitsBuilt) + m_buildingsBuilt);
    for (int32_t i = 0; i < PLAYER_COUNT; ++i)
        if (i != m_playerIndex)
            score += 100 * (static_cast<int64_t>(m_unitsDestroyed[static_cast<std::size_t>(i)]) +
                            m_buildingsDestroyed[static_cast<std::size_t>(i)]);
    // Loaded counters may be anything: the score stays within its 32 bits.
    m_score = static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
    return m_score;
}

int32_t ScoreKeeper::getUnitsDestroyed(int32_t playerIndex) const
{
    return playerIndex >= 0 && playerIndex < PLAYER_COUNT ? m_unitsDestroyed[static_cast<std::size_t>(playerIndex)] : 0;
}

int32_t ScoreKeeper::getBuildingsDestroyed(int32_t playerIndex) const
{
    return playerIndex >= 0 && playerIndex < PLAYER_COUNT ? m_buildingsDestroyed[static_cast<std::size_t>(playerIndex)]
                                                          : 0;
}

// Adds up every slot, the player's own included, unlike the score.
int32_t ScoreKeeper::totalUnitsDestroyed() const
{
    return std::accumulate(m_unitsDestroyed.begin(), m_unitsDestroyed.end(), 0);
}

int32_t ScoreKeeper::totalBuildingsDestroyed() const
{
    return std::accumulate(m_buildingsDestroyed.begin(), m_buildingsDestroyed.end(), 0);
}

int32_t ScoreKeeper::countBuiltOfType(const ThingTemplate* thing) const
{
    int32_t count = 0;
    for (const auto& entry : m_objectsBuilt)
        count += entry.first->isSameTypeAs(thing) ? 1 : 0;
    return count;
}

// Sums the counts rather than the entries: two matching types built 3 and 4 times give 7.
int32_t ScoreKeeper::countBuiltByKindOf(const KindOfMaskType& required, const KindOfMaskType& forbidden) const
{
    int32_t count = 0;
    for (const auto& [thing, built] : m_objectsBuilt)
        if (thing->getKindOf().containsAll(required) && !thing->getKindOf().anyIntersectionWith(forbidden))
            count += built;
    return count;
}
