// Trigger areas: the map's polygon triggers an object stands in, entered or left, kept in up to
// five records that the scripts ask about on the frame of the change and the next.

#include "GameEngine/GameLogic/Object/Object.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <cmath>

namespace {

using LogicHelpers::currentFrame;

// The warning goes to the script debug output once per program run.
bool g_tooManyTriggersReported = false;

} // namespace

// The member pointer picks which flag is tested, so the entered, exited and inside questions share
// one search. Only the first m_triggerAreaCount records are valid.
bool Object::hasTriggerAreaFlag(const PolygonTrigger* trigger, bool TriggerAreaRecord::*flag) const
{
    for (int32_t i = 0; i < m_triggerAreaCount; ++i)
        if (m_triggerAreas[i].trigger == trigger && m_triggerAreas[i].*flag)
            return true;
    return false;
}

bool Object::isTriggerAreaChangeRecent() const
{
    static const KindOfType inert = KindOfMaskType::bitOf("INERT");
    const uint32_t now = currentFrame();
    // A change at frame 50 is recent at 50 and 51 and no longer at 52. Inert objects never report
    // one.
    return !hasKindOf(inert) && (now == m_triggerAreaFrame || now == m_triggerAreaFrame + 1);
}

bool Object::didEnterTriggerArea(const PolygonTrigger* trigger) const
{
    // The age test is needed because the flag stays in its record until a later move clears it; a
    // unit standing still would otherwise seem to enter again and again.
    return isTriggerAreaChangeRecent() && hasTriggerAreaFlag(trigger, &TriggerAreaRecord::entered);
}

bool Object::didExitTriggerArea(const PolygonTrigger* trigger) const
{
    return isTriggerAreaChangeRecent() && hasTriggerAreaFlag(trigger, &TriggerAreaRecord::exited);
}

bool Object::isInTriggerArea(const PolygonTrigger* trigger) const
{
    // No age test here: being inside holds for as long as the object stays there.
    return hasTriggerAreaFlag(trigger, &TriggerAreaRecord::inside);
}

// Runs its tests only when the object reaches a new whole-number cell. It first drops outdated
// records, then marks the areas left, then adds the areas entered.
void Object::updateTriggerAreas()
{
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    static const KindOfType inert = KindOfMaskType::bitOf("INERT");
    if (hasKindOf(projectile) || hasKindOf(inert))
        return;
    const Coord3D* position = getPosition();
    // A position no whole cell can hold (NaN, or far outside any map) tests nothing.
    constexpr float CELL_LIMIT = 2.0e9f;
    // Written as a negated "less than" because any comparison with NaN is false, so NaN returns
    // here too. The limit lies below the int32_t maximum of 2147483647, which keeps the casts
    // below in range.
    if (!(std::fabs(position->x) < CELL_LIMIT) || !(std::fabs(position->y) < CELL_LIMIT))
        return;
    // Truncation goes towards zero: 12.9 becomes 12 and -0.5 becomes 0.
    const auto x = static_cast<int32_t>(std::trunc(position->x));
    const auto y = static_cast<int32_t>(std::trunc(position->y));
    if (x == m_triggerCell.x && y == m_triggerCell.y)
        return;
    // The client's notice of a moving unit comes with the game client's interface.
    if (m_ai != nullptr && TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->updateObjectCells(*this, *position);

    const uint32_t now = currentFrame();
    // Stamps the frame that the script questions are measured against and passes the change on to
    // the team and the game logic.
    auto noteChange = [this, now] {
        m_triggerAreaFrame = now;
        if (m_team != nullptr)
            m_team->setEnteredOrExited();
        if (TheGameLogic != nullptr)
            TheGameLogic->markObjectsChanged();
    };
    // Old flags are cleared only once the frame has moved on, so several moves within one frame
    // keep all their changes. Frame 0 means nothing was ever noted.
    if (m_triggerAreaFrame != 0 && m_triggerAreaFrame != now) {
        int32_t kept = 0;
        // Packs the records in place, which works because `kept` never passes `i`. With A inside,
        // B left and C inside, A and C remain and the count is 2.
        for (int32_t i = 0; i < m_triggerAreaCount; ++i)
            if (m_triggerAreas[i].inside)
                m_triggerAreas[kept++] = {m_triggerAreas[i].trigger, false, false, true};
        m_triggerAreaCount = kept;
    }
    for (int32_t i = 0; i < m_triggerAreaCount; ++i) {
        TriggerAreaRecord& record = m_triggerAreas[i];
        if (record.inside && !record.trigger->pointInTrigger(x, y)) {
            // The record stays in the list so scripts can still ask about the exit; the next
            // clean-up removes it.
            record.exited = true;
            record.inside = false;
            noteChange();
        }
    }
    m_triggerCell = {x, y, 0};

    if (TheTerrainLogic == nullptr)
        return;
    for (const PolygonTrigger* trigger : TheTerrainLogic->getPolygonTriggers()) {
        bool known = false;
        // Areas already on record are passed over, so no trigger takes up two records.
        for (int32_t i = 0; i < m_triggerAreaCount && !known; ++i)
            known = m_triggerAreas[i].trigger == trigger;
        if (known || !trigger->pointInTrigger(x, y))
            continue;
        // With all records taken, a further area is left out and so never reads as entered or
        // inside; a later cell change tests it again.
        if (m_triggerAreaCount == MAX_TRIGGER_AREAS) {
            if (!g_tooManyTriggersReported && TheScriptEngine != nullptr)
                TheScriptEngine->appendDebugMessage("***WARNING - Too many nested trigger areas. ***");
            g_tooManyTriggersReported = true;
            continue;
        }
        m_triggerAreas[m_triggerAreaCount++] = {trigger, true, false, true};
        noteChange();
    }
}
