/*
 * Decides when an upgrade module fires and remembers that it did. On the normal path tryApply
 * compares a mask of held upgrades with the trigger masks from the data, and forceApply then runs
 * the kind's effect and sets m_applied. rearmOnRemoval clears that flag so the module can fire
 * again, while reapplyIfApplied repeats the effect and leaves the flag alone.
 */
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

bool upgradeBitsAny(const UpgradeMaskType& mask)
{
    return mask != UpgradeMaskType{};
}

// Covers words 0 and 1 only. A wider mask needs further lines here, or triggers in the added words
// would never match.
UpgradeMaskType upgradeBitsAnd(const UpgradeMaskType& a, const UpgradeMaskType& b)
{
    UpgradeMaskType result;
    result.words[0] = a.words[0] & b.words[0];
    result.words[1] = a.words[1] & b.words[1];
    return result;
}

} // namespace

void UpgradeMux::getTriggerMasks(UpgradeMaskType& activation, UpgradeMaskType& conflicting) const
{
    upgradeTriggerData().getUpgradeActivationMasks(activation, conflicting);
}

void UpgradeMux::playUpgradeFX()
{
    if (Object* object = upgradeMuxObject())
        upgradeTriggerData().performUpgradeFX(object->getID());
}

void UpgradeMux::removeNamedUpgrades()
{
    if (Object* object = upgradeMuxObject())
        upgradeTriggerData().processUpgradeRemoval(*object);
}

bool UpgradeMux::triggersMet(const UpgradeMaskType& keyMask, const UpgradeMaskType& activation,
                             const UpgradeMaskType& conflicting) const
{
    // A conflict outweighs any trigger. After that, with activation 011 and keyMask 001 in binary,
    // the "any" rule passes while the "all" rule fails, as 001 is not 011. An empty activation
    // mask would pass the "all" rule, so both callers deal with it beforehand.
    if (upgradeBitsAny(upgradeBitsAnd(keyMask, conflicting)))
        return false;
    if (requiresAllTriggers())
        return upgradeBitsAnd(activation, keyMask) == activation;
    return upgradeBitsAny(upgradeBitsAnd(activation, keyMask));
}

bool UpgradeMux::conflictIsPresent() const
{
    UpgradeMaskType activation;
    UpgradeMaskType conflicting;
    getTriggerMasks(activation, conflicting);
    const Object* object = upgradeMuxObject();
    if (object == nullptr)
        return false;
    // Reads the upgrades held now by the object and then by its player, whereas triggersMet knows
    // only the mask it is given.
    if (upgradeBitsAny(upgradeBitsAnd(object->getObjectCompletedUpgradeMask(), conflicting)))
        return true;
    const Player* player = object->getControllingPlayer();
    return player != nullptr && upgradeBitsAny(upgradeBitsAnd(player->getCompletedUpgradeMask(), conflicting));
}

bool UpgradeMux::wouldApply(const UpgradeMaskType& keyMask) const
{
    UpgradeMaskType activation;
    UpgradeMaskType conflicting;
    getTriggerMasks(activation, conflicting);
    // A module without triggers never fires through tryApply.
    if (!upgradeBitsAny(activation) || !upgradeBitsAny(keyMask) || m_applied)
        return false;
    return triggersMet(keyMask, activation, conflicting);
}

bool UpgradeMux::meetsTriggerConditions(const UpgradeMaskType& keyMask) const
{
    UpgradeMaskType activation;
    UpgradeMaskType conflicting;
    getTriggerMasks(activation, conflicting);
    // Unlike wouldApply, this ignores m_applied and accepts a module without triggers, but a
    // conflict still refuses it.
    if (upgradeBitsAny(keyMask) && upgradeBitsAny(upgradeBitsAnd(keyMask, conflicting)))
        return false;
    if (!upgradeBitsAny(activation))
        return true;
    return triggersMet(keyMask, activation, conflicting);
}

bool UpgradeMux::tryApply(const UpgradeMaskType& keyMask)
{
    if (!wouldApply(keyMask))
        return false;
    forceApply();
    return true;
}

void UpgradeMux::forceApply()
{
    playUpgradeFX();
    // Removal comes before the effect, so an effect that looks at upgrades sees what is left.
    // There is no test of m_applied: a second direct call applies the effect again.
    removeNamedUpgrades();
    upgradeImplementation();
    m_applied = true;
}

bool UpgradeMux::rearmOnRemoval(const UpgradeMaskType& removedMask)
{
    UpgradeMaskType activation;
    UpgradeMaskType conflicting;
    getTriggerMasks(activation, conflicting);
    // One removed trigger is enough, even for a module that requires all of them.
    if (!upgradeBitsAny(upgradeBitsAnd(activation, removedMask)) || !m_applied)
        return false;
    m_applied = false;
    return true;
}

void UpgradeMux::reapplyIfApplied()
{
    if (m_applied)
        upgradeImplementation();
}

void UpgradeMux::xferUpgradeMux(Xfer& xfer)
{
    XferVersion version = MUX_VERSION;
    xfer.xferVersion(version, MUX_VERSION);
    xfer.xferBool(m_applied);
}

void UpgradeModule::xfer(Xfer& xfer)
{
    // The order of the two blocks is the save layout, so loading depends on it staying the same.
    xferVersionAndBase<BehaviorModule>(this, xfer);
    xferUpgradeMux(xfer);
}
