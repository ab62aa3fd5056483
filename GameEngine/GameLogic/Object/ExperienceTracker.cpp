/*
 * Keeps an object's experience and veterancy level in step and passes earned experience on to
 * another object when a sink is set. Earned or set experience first follows the sink chain, then
 * the tracker at its end works out its level from its new total. Setting a level directly goes the
 * other way: it stays on this tracker and derives the experience from the level. Both ways end in
 * changeLevel, which tells the owner.
 */
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <vector>

namespace {

// The cast drops the fraction toward zero: 5 at 0.5 gives 2, and -5 gives -2.
int32_t truncScaled(int32_t amount, float scalar)
{
    return static_cast<int32_t>(static_cast<float>(amount) * scalar);
}

} // namespace

bool ExperienceTracker::isTrainable() const
{
    const ThingTemplate* thing = m_owner != nullptr ? m_owner->getTemplate() : nullptr;
    return thing != nullptr && thing->isTrainable();
}

// Climbs from regular while the next level's requirement is met, stopping at heroic so no
// requirement beyond it is asked for. With requirements of 100, 200 and 400, an experience of 250
// ends two levels above regular.
int32_t ExperienceTracker::levelForExperience(int32_t experience) const
{
    const ThingTemplate* thing = m_owner != nullptr ? m_owner->getTemplate() : nullptr;
    if (thing == nullptr)
        return LEVEL_REGULAR;
    int32_t level = LEVEL_REGULAR;
    while (level < LEVEL_HEROIC && experience >= thing->getExperienceRequired(level + 1))
        ++level;
    return level;
}

// Returns the last tracker reachable through the sinks, which is this one when no sink is set or
// its object can't be found. A null amount means only the target is wanted.
ExperienceTracker* ExperienceTracker::followSinks(int32_t* amount)
{
    ExperienceTracker* current = this;
    // A sink chain can be made into a loop (a loaded game, a script): each tracker is left once.
    std::vector<const ExperienceTracker*> visited{this};
    while (current->m_experienceSink != INVALID_ID && TheGameLogic != nullptr) {
        Object* sink = TheGameLogic->findObjectByID(current->m_experienceSink);
        ExperienceTracker* next = sink != nullptr ? sink->getExperienceTracker() : nullptr;
        // With A feeding B and B feeding A, a gain on A stops at B, scaled once by A's scalar.
        if (next == nullptr || std::find(visited.begin(), visited.end(), next) != visited.end())
            break;
        // Uses the scalar of the tracker being left, so it must run before current moves on. The
        // last tracker's own scalar is not applied here.
        if (amount != nullptr)
            *amount = truncScaled(*amount, current->m_experienceScalar);
        visited.push_back(next);
        current = next;
    }
    return current;
}

void ExperienceTracker::changeLevel(int32_t newLevel, bool provideFeedback)
{
    const int32_t oldLevel = m_level;
    // Stored before the owner is told, so code run by the notification already reads the new
    // level.
    m_level = newLevel;
    if (oldLevel != newLevel && m_owner != nullptr)
        m_owner->onVeterancyLevelChanged(oldLevel, newLevel, provideFeedback);
}

void ExperienceTracker::addExperience(int32_t amount, bool applyScalar)
{
    ExperienceTracker* target = followSinks(&amount);
    if (!target->isTrainable())
        return;
    // The scalars of the trackers passed on the way are already in the amount; this flag governs
    // only the receiving tracker's own.
    if (applyScalar)
        amount = truncScaled(amount, target->m_experienceScalar);
    target->m_experience += amount;
    // The level comes from the whole total, so one large gain can skip levels with a single
    // notification, and a negative amount can lower it.
    target->changeLevel(target->levelForExperience(target->m_experience), true);
}

void ExperienceTracker::setExperienceAndLevel(int32_t experience, bool provideFeedback)
{
    ExperienceTracker* target = followSinks(nullptr);
    if (!target->isTrainable())
        return;
    target->m_experience = experience;
    target->changeLevel(target->levelForExperience(experience), provideFeedback);
}

// Acts on this tracker itself, without following sinks or asking whether the object is trainable.
// A level outside regular to heroic, or equal to the current one, changes nothing.
void ExperienceTracker::setVeterancyLevel(int32_t level, bool provideFeedback)
{
    if (level == m_level || level < LEVEL_REGULAR || level > LEVEL_HEROIC)
        return;
    const ThingTemplate* thing = m_owner != nullptr ? m_owner->getTemplate() : nullptr;
    // Experience moves to the level's exact requirement; otherwise the next gain would recompute
    // the level from the old total and undo this one.
    m_experience = thing != nullptr ? thing->getExperienceRequired(level) : 0;
    changeLevel(level, provideFeedback);
}

void ExperienceTracker::setMinVeterancyLevel(int32_t level)
{
    if (m_level < level)
        setVeterancyLevel(level, true);
}

bool ExperienceTracker::canGainExpForLevel(int32_t levels) const
{
    // The cap makes this false at heroic, and a count of zero or less is false as well.
    return m_level < std::min(m_level + levels, static_cast<int32_t>(LEVEL_HEROIC));
}

bool ExperienceTracker::gainExpForLevel(int32_t levels, bool applyScalar)
{
    const int32_t target = std::min(m_level + levels, static_cast<int32_t>(LEVEL_HEROIC));
    if (m_level >= target)
        return false;
    const ThingTemplate* thing = m_owner != nullptr ? m_owner->getTemplate() : nullptr;
    const int32_t required = thing != nullptr ? thing->getExperienceRequired(target) : 0;
    // Only the shortfall is added: 130 experience toward a requirement of 200 passes 70, which
    // then takes the usual path through sinks and scalars.
    addExperience(required - m_experience, applyScalar);
    return true;
}

int32_t ExperienceTracker::getExperienceValue(const Object* killer) const
{
    // Killing an ally earns nothing; without a killer the full value for the current level is
    // returned.
    if (killer != nullptr && m_owner != nullptr && killer->getRelationshipTo(m_owner) == ALLIES)
        return 0;
    const ThingTemplate* thing = m_owner != nullptr ? m_owner->getTemplate() : nullptr;
    return thing != nullptr ? thing->getExperienceValue(m_level) : 0;
}

void ExperienceTracker::crc(Xfer& xfer)
{
    xfer.xferInt(m_experience);
    xfer.xferInt(m_level);
}

void ExperienceTracker::xfer(Xfer& xfer)
{
    constexpr XferVersion CURRENT_VERSION = 1;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    int32_t level = m_level;
    // The level travels through a local so that a loaded value is checked before it replaces
    // m_level.
    xfer.xferUser(&level, sizeof(level));
    if (level < LEVEL_REGULAR || level > LEVEL_HEROIC)
        throw XFER_STATUS_BAD_VALUE;
    // Assigned directly rather than through changeLevel, so loading does not notify the owner of a
    // level change.
    m_level = level;
    xfer.xferInt(m_experience);
    xfer.xferObjectID(m_experienceSink);
    xfer.xferReal(m_experienceScalar);
}
