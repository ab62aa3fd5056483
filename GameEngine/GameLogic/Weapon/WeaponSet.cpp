/*
 * Builds an object's weapons from its type's template set, picks the one to use and judges whether
 * a target can be attacked. updateWeaponSet creates the Weapon objects and the summary masks;
 * chooseBestWeaponForTarget then moves m_currentSlot, unless a lock pins it. The attack queries
 * are const: they test the pair of objects first, then reach, category, pitch and damage, and
 * finally ask passengers and spawned units. The masks and flags are a digest of the slots, so code
 * that changes a slot's weapon has to refresh them too. xfer stores all of this state and finds
 * the template set again by type name and condition flags.
 */
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

#include <list>
#include <strings.h>

namespace {

// A bit set saved by the names of its bits: version 1, the count of set bits, the names. A CRC
// transfer takes the raw value.
void xferNamedBits(Xfer& xfer, uint64_t& bits, const char* const* names, int count)
{
    // The checksum path sends the 64 bits as one integer and needs neither version nor names, so
    // it returns before the stream layout below begins.
    if (xfer.mode() == XFER_MODE_CRC) {
        int64_t raw = static_cast<int64_t>(bits);
        xfer.xferInt64(raw);
        bits = static_cast<uint64_t>(raw);
        return;
    }
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    if (xfer.mode() == XFER_MODE_SAVE) {
        // The count goes ahead of the names because the loader has no other way to know where the
        // list ends. With bits 0 and 2 set, the stream holds 2, names[0], names[2]. Bits at or
        // above `count` have no name and are not written.
        int32_t setBits = 0;
        for (int bit = 0; bit < count; ++bit)
            setBits += (bits >> bit) & 1u ? 1 : 0;
        xfer.xferInt(setBits);
        for (int bit = 0; bit < count; ++bit) {
            if ((bits >> bit) & 1u) {
                AsciiString name(names[bit]);
                xfer.xferAsciiString(name);
            }
        }
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        int32_t setBits = 0;
        xfer.xferInt(setBits);
        // A set cannot hold more names than there are bits, so a larger or negative count means a
        // damaged stream and is refused before any name is read.
        if (setBits < 0 || setBits > count)
            throw XFER_STATUS_BAD_VALUE;
        bits = 0;
        for (int32_t index = 0; index < setBits; ++index) {
            AsciiString name;
            xfer.xferAsciiString(name);
            int found = -1;
            // Names are matched without regard to case, and the bit number comes from the present
            // table, so a saved set survives a reordering of the names but not the removal of one
            // it uses.
            for (int bit = 0; bit < count && found < 0; ++bit) {
                if (strcasecmp(names[bit], name.str()) == 0)
                    found = bit;
            }
            if (found < 0)
                throw XFER_STATUS_UNKNOWN_NAME;
            // The one is widened to 64 bits before the shift, since bit 31 and above would not fit
            // an int. A name that occurs twice just sets its bit again.
            bits |= uint64_t{1} << found;
        }
    } else {
        throw XFER_STATUS_BAD_MODE;
    }
}

} // namespace

WeaponSet::~WeaponSet()
{
    freeWeapons();
}

void WeaponSet::freeWeapons()
{
    for (Weapon*& weapon : m_weapons) {
        delete weapon;
        // The slot is nulled because null is how the rest of the class recognises an empty slot,
        // and a second call then deletes nothing.
        weapon = nullptr;
    }
}

void WeaponSet::updateWeaponSet(const Object* object)
{
    const ThingTemplate* type = object != nullptr ? object->getTemplate() : nullptr;
    if (type == nullptr)
        return;
    const WeaponTemplateSet* chosen = type->findWeaponTemplateSet(object->getWeaponSetFlags());
    // An unchanged set returns here, so calling this repeatedly does not refill ammunition or drop
    // the lock. Weapons are rebuilt just when the flags select a different set.
    if (chosen == nullptr || chosen == m_currentSet)
        return;
    // Slot numbers mean different weapons in a different set, so the lock and the chosen slot are
    // dropped unless the new set declares them shared. Releasing with the permanent kind clears a
    // temporary lock as well.
    if (!chosen->isWeaponLockSharedAcrossSets()) {
        releaseWeaponLock(LOCKED_PERMANENTLY);
        m_currentSlot = PRIMARY_WEAPON;
    }
    // The summaries start from zero because the loop below only adds to them; anything left over
    // would describe weapons of the old set.
    m_filledSlots = 0;
    m_totalAntiMask = 0;
    m_damageTypes = 0;
    m_hasPitchLimit = false;
    m_hasDamageWeapon = false;
    for (int slot = WEAPONSLOT_COUNT - 1; slot >= 0; --slot) {
        delete m_weapons[slot];
        m_weapons[slot] = nullptr;
        const WeaponTemplate* weapon = chosen->getNth(static_cast<WeaponSlotType>(slot));
        if (weapon == nullptr)
            continue;
        // The damage type becomes a shift count for the 64-bit m_damageTypes mask a few lines
        // down, so it has to be a real type index.
        if (weapon->getDamageType() < 0 || weapon->getDamageType() >= DAMAGE_TYPE_COUNT)
            throw ERROR_BUG;
        m_weapons[slot] = new Weapon(weapon, slot);
        m_weapons[slot]->loadAmmoNow(object);
        m_filledSlots |= 1u << slot;
        m_totalAntiMask |= weapon->getAntiMask();
        m_damageTypes |= uint64_t{1} << weapon->getDamageType();
        if (m_weapons[slot]->isPitchLimited())
            m_hasPitchLimit = true;
        if (m_weapons[slot]->isDamageWeapon())
            m_hasDamageWeapon = true;
    }
    // Recorded last, since the comparison at the top of this method treats a matching pointer as
    // proof that the slots are already built.
    m_currentSet = chosen;
}

namespace {

bool weaponChoiceLikeValdors()
{
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->weaponChoiceLikeValdors;
}

// Reads the script status bit on the object itself, so the answer does not depend on who is
// asking; the relationship is tested separately by the caller.
bool isTargetable(const Object* object)
{
    return (object->getScriptStatus() & Object::SCRIPT_STATUS_TARGETABLE) != 0;
}

// The non-enemy a player's order may attack without forcing: one the map made targetable, unless
// it is an ally.
bool isPlayerOrderAtTargetable(CommandSourceType commandSource, const Object* victim, Relationship relationship)
{
    return commandSource == CMD_FROM_PLAYER && isTargetable(victim) && relationship != ALLIES;
}

} // namespace

// Filters the slots one by one, then ranks the survivors in two groups, ready and waiting, by
// damage or by range. m_currentSlot is changed even when the answer is false, so a caller must not
// read the current weapon as a usable choice without checking the result.
bool WeaponSet::chooseBestWeaponForTarget(const Object* object, const Object* victim, WeaponChoiceCriteria criteria,
                                          CommandSourceType source)
{
    const bool likeValdors = weaponChoiceLikeValdors();
    // In this mode a missing victim fails before the lock is looked at; otherwise a locked set
    // answers true and an unlocked one falls back to the primary slot.
    if (likeValdors && victim == nullptr)
        return false;
    // A locked slot is accepted without testing it against the victim, so true here does not
    // promise that the weapon can hurt it.
    if (isCurrentlyLocked())
        return true;
    if (victim == nullptr) {
        m_currentSlot = PRIMARY_WEAPON;
        return true;
    }

    // A value meant to exceed any real damage or range, so a preferred weapon outranks the others
    // under either criterion.
    static constexpr float PREFERRED = 1e10f;
    const uint32_t category = victim->getAntiMaskCategory();
    const ThingTemplate* victimType = victim->resolvedTemplate();
    int32_t bestReady = -1;
    int32_t bestWaiting = -1;
    float bestReadyValue = 0.0f;
    float bestWaitingValue = 0.0f;
    // From the last slot down: equal damage goes to the lower slot, equal range to the higher.
    for (int32_t slot = WEAPONSLOT_COUNT - 1; slot >= 0; --slot) {
        Weapon* weapon = m_weapons[slot];
        if (weapon == nullptr || m_currentSet == nullptr)
            continue;
        const WeaponTemplate* weaponType = weapon->getTemplate();
        const uint32_t sources = m_currentSet->getNthCommandSourceMask(static_cast<WeaponSlotType>(slot));
        // A slot open to AI commands passes for every order source; a slot without that bit must
        // list the actual source.
        if ((sources & (1u << source)) == 0 && (sources & (1u << CMD_FROM_AI)) == 0)
            continue;
        if (likeValdors && !weapon->isVictimInRange(object, victim))
            continue;
        // An empty weapon that reloads by itself stays in the running as a waiting candidate; one
        // that needs outside help to reload is dropped.
        if (weapon->getStatus() == OUT_OF_AMMO && weaponType->getReloadType() != AUTO_RELOAD)
            continue;
        if ((weaponType->getAntiMask() & category) == 0)
            continue;
        if (!weapon->isWithinTargetPitch(object, victim))
            continue;
        // The negated comparison also rejects a NaN estimate. Unresistable damage is exempt, so
        // such a weapon stays a candidate with an estimate of zero.
        float damage = weapon->estimateWeaponDamage(object, victim, nullptr);
        if (!(damage > 0.0f) && weaponType->getDamageType() != WEAPON_DAMAGE_UNRESISTABLE)
            continue;

        float range = weapon->getAttackRange(object);
        // Ready takes more than the weapon's own status: for an object with an AI, the turret test
        // for this slot can still move it to the waiting group.
        bool ready =
            weapon->getStatus() == READY_TO_FIRE &&
            (object->getAI() == nullptr || !object->getAI()->isWeaponSlotOnTurretAndAimingAtTarget(slot, victim));
        const KindOfMaskType& preferred = m_currentSet->getNthPreferredAgainstMask(static_cast<WeaponSlotType>(slot));
        if (preferred.any() && victimType != nullptr && victimType->getKindOf().anyIntersectionWith(preferred)) {
            damage = PREFERRED;
            range = PREFERRED;
            // A preferred weapon counts as ready while it is merely reloading or between shots. It
            // therefore competes in the first group and is not passed over for a lesser weapon
            // that could fire at once.
            ready = weapon->getStatus() != OUT_OF_AMMO;
        }

        // The groups keep separate bests. If slot 0 is between shots with damage 100 and slot 1 is
        // ready with damage 10, each leads its own group and slot 1 wins below.
        int32_t& best = ready ? bestReady : bestWaiting;
        float& bestValue = ready ? bestReadyValue : bestWaitingValue;
        // The two comparisons differ on purpose of ties: walking from slot 2 to 0, `>=` lets a
        // later, lower slot take over at equal damage, while `>` keeps the higher slot at equal
        // range. Since the best value starts at 0, `>=` also admits an unresistable weapon with no
        // estimate, whereas a range of 0 is not chosen.
        if (criteria == PREFER_MOST_DAMAGE && damage >= bestValue) {
            best = slot;
            bestValue = damage;
        } else if (criteria == PREFER_LONGEST_RANGE && range > bestValue) {
            best = slot;
            bestValue = range;
        }
    }

    const int32_t winner = bestReady >= 0 ? bestReady : bestWaiting;
    m_currentSlot = winner >= 0 ? winner : PRIMARY_WEAPON;
    return winner >= 0;
}

// Checks run from the victim's state through stealth, relationship and containment, and each can
// end the query with ATTACK_NOT_POSSIBLE. Weapons are looked at only after all of them pass, in
// getAbleToUseWeaponAgainstTarget, so its other verdicts mean the target itself is legitimate.
CanAttackResult WeaponSet::getAbleToAttackSpecificObject(AbleToAttackType type, const Object* source,
                                                         const Object* victim, CommandSourceType commandSource,
                                                         int32_t slot) const
{
    if (source == nullptr || victim == nullptr || source == victim || source->isEffectivelyDead() ||
        victim->isEffectivelyDead() || source->testStatus(OBJECT_STATUS_DESTROYED) ||
        victim->testStatus(OBJECT_STATUS_DESTROYED))
        return ATTACK_NOT_POSSIBLE;

    // Function statics, so the name lookup happens on the first call and not on every query.
    static const KindOfType unattackable = KindOfMaskType::bitOf("UNATTACKABLE");
    static const KindOfType disguiser = KindOfMaskType::bitOf("DISGUISER");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    if (victim->testStatus(OBJECT_STATUS_MASKED) || victim->hasKindOf(unattackable) ||
        (victim->testStatus(OBJECT_STATUS_NO_ATTACK_FROM_AI) && commandSource == CMD_FROM_AI))
        return ATTACK_NOT_POSSIBLE;

    const bool forced = isForcedAttack(type);
    const Player* sourcePlayer = source->getControllingPlayer();

    // Stealth. A forced attack may hit a disguised disguiser, or an own unit; a source that
    // ignores stealth sees everything.
    const bool stealthIgnored =
        (forced && victim->hasKindOf(disguiser) && victim->testStatus(OBJECT_STATUS_DISGUISED)) ||
        source->testStatus(OBJECT_STATUS_IGNORING_STEALTH) ||
        (forced && victim->getControllingPlayer() == sourcePlayer);
    if (!stealthIgnored && victim->testStatus(OBJECT_STATUS_STEALTHED) && !victim->testStatus(OBJECT_STATUS_DETECTED)) {
        // An undetected stealthed victim ends the query here unless it is a disguiser, which can
        // be seen, though perhaps as something else.
        if (!victim->hasKindOf(disguiser))
            return ATTACK_NOT_POSSIBLE;
        // A disguise holds against everybody who is not the posed-as player's enemy.
        const StealthUpdateInterface* stealth = victim->getStealth();
        if (stealth != nullptr && stealth->isDisguised() && stealth->getDisguisedTemplate() != nullptr &&
            ThePlayerList != nullptr && sourcePlayer != nullptr) {
            const Player* posingAs = ThePlayerList->getNthPlayer(stealth->getDisguisedPlayerIndex());
            // Example: a unit posing as player B is refused to a source whose player is neutral or
            // allied to B. If B is an enemy, the query goes on to the relationship test with the
            // true owner.
            if (posingAs != nullptr && sourcePlayer->relationWithTeam(posingAs->getDefaultTeam()) != ENEMIES)
                return ATTACK_NOT_POSSIBLE;
        }
    }

    // This uses the true relationship. A non-enemy passes by force, as a mine that is no ally, or
    // as a targetable object under a player's order.
    const Relationship relationship = source->getRelationshipTo(victim);
    if (relationship != ENEMIES && !forced && !(victim->hasKindOf(mine) && relationship != ALLIES) &&
        !isPlayerOrderAtTargetable(commandSource, victim, relationship))
        return ATTACK_NOT_POSSIBLE;

    // Only an enclosing container shields its content; a victim riding in the open can still be
    // attacked.
    const Object* container = victim->getContainedBy();
    if (container != nullptr && container->getContain() != nullptr &&
        container->getContain()->isEnclosingContainerFor(victim))
        return ATTACK_NOT_POSSIBLE;

    // A garrisoned building shows its occupants' player.
    if (!forced && victim->getContain() != nullptr && source->getTeam() != nullptr) {
        // The second relationship test uses the player the building appears to belong to, as seen
        // by the source's player, so a container that looks friendly or neutral is refused even if
        // its real owner is an enemy. Force skips this test.
        const Player* shown = victim->getContain()->getApparentControllingPlayer(sourcePlayer);
        if (shown != nullptr && source->getTeam()->relationWithTeam(shown->getDefaultTeam()) != ENEMIES &&
            !isPlayerOrderAtTargetable(commandSource, victim, relationship))
            return ATTACK_NOT_POSSIBLE;
    }

    return getAbleToUseWeaponAgainstTarget(type, source, victim, victim->getPosition(), commandSource, slot);
}

// Reach is measured for the current weapon alone, while usability is searched over the slots. The
// order matters: own weapons answer first, then passengers, then spawned units, and
// ATTACK_NO_USABLE_WEAPON is left when none of them can act.
CanAttackResult WeaponSet::getAbleToUseWeaponAgainstTarget(AbleToAttackType type, const Object* source,
                                                           const Object* victim, const Coord3D* position,
                                                           CommandSourceType commandSource, int32_t slot) const
{
    if (source == nullptr || (victim == nullptr && position == nullptr))
        return ATTACK_NOT_POSSIBLE;
    static const KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    static const KindOfType spawnsAreTheWeapons = KindOfMaskType::bitOf("SPAWNS_ARE_THE_WEAPONS");
    static const KindOfType hero = KindOfMaskType::bitOf("HERO");
    // A bare position is treated as a ground target, so weapons without the ground bit do not
    // count against it.
    const uint32_t category =
        victim != nullptr ? victim->getAntiMaskCategory() : static_cast<uint32_t>(WEAPON_ANTI_GROUND);
    const Coord3D& target = victim != nullptr ? *victim->getPosition() : *position;

    bool inRange = false;
    // The index is used unchecked; this holds because every method that sets m_currentSlot keeps
    // it within the slots. The entry itself may be null.
    Weapon* current = m_weapons[m_currentSlot];
    if (current != nullptr && (current->getTemplate()->getAntiMask() & category) != 0) {
        // A passenger of a garrison shoots from the firing position the building gives it.
        const Object* container = source->getContainedBy();
        const ContainModuleInterface* contain = container != nullptr ? container->getContain() : nullptr;
        Coord3D firingPosition{};
        if (contain != nullptr && contain->isGarrisonable() && contain->isEnclosingContainerFor(source) &&
            contain->getFiringPositionForTarget(target, firingPosition))
            inRange = current->isGoalPositionWithinAttackRange(source, firingPosition, victim, &target);
        else if (victim != nullptr)
            inRange = current->isVictimInRange(source, victim);
        else
            inRange = current->isPositionInRange(source, target);
    }

    // Whoever cannot move to its target has to reach it from where it is.
    if ((source->hasKindOf(immobile) || source->hasKindOf(spawnsAreTheWeapons) ||
         source->getContainedBy() != nullptr) &&
        current != nullptr && !inRange && type != ATTACK_GUARD_RETALIATION)
        return ATTACK_NO_USABLE_WEAPON;

    const CanAttackResult result = inRange ? ATTACK_POSSIBLE : ATTACK_POSSIBLE_AFTER_MOVING;

    // Without a damaging weapon the own slots are not considered, and the answer is left to
    // passengers and spawned units.
    if (m_hasDamageWeapon) {
        if ((m_totalAntiMask & category) == 0)
            return ATTACK_NO_USABLE_WEAPON;
        // A position has no pitch or armour to test, so a matching category is enough.
        if (victim == nullptr)
            return result;
        // The flag saves the per-weapon pitch test for sets that have no limit. One weapon able to
        // bear on the victim is sufficient.
        if (m_hasPitchLimit) {
            bool withinPitch = false;
            for (const Weapon* weapon : m_weapons)
                withinPitch = withinPitch || (weapon != nullptr && weapon->isWithinTargetPitch(source, victim));
            if (!withinPitch)
                return ATTACK_NO_USABLE_WEAPON;
        }
        // By default the loop runs from slot 2 down to 0. Setting both ends to one number narrows
        // it to a single slot, and a lock takes precedence over the `slot` argument.
        int32_t first = WEAPONSLOT_COUNT - 1;
        int32_t last = 0;
        if (isCurrentlyLocked())
            first = last = m_currentSlot;
        else if (slot >= 0)
            first = last = slot;
        for (int32_t index = first; index >= last; --index) {
            // weaponInSlot checks the bounds, so a `slot` argument beyond the last slot ends as no
            // weapon and not as a bad read.
            Weapon* weapon = weaponInSlot(index);
            if (weapon == nullptr || weapon->estimateWeaponDamage(source, victim, position) == 0.0f)
                continue;
            // A pilot-killing weapon is no choice of its own against a hero.
            if (weapon->getTemplate()->getDamageType() == WEAPON_DAMAGE_KILL_PILOT && victim->hasKindOf(hero) &&
                m_currentSlot == PRIMARY_WEAPON && slot < 0 && !weaponChoiceLikeValdors())
                continue;
            return result;
        }
    }

    // Passengers allowed to fire attack for their carrier.
    if (const ContainModuleInterface* contain = source->getContain()) {
        if (const std::list<Object*>* passengers = contain->getContainedItemsList()) {
            for (const Object* passenger : *passengers) {
                if (passenger == nullptr || !contain->isPassengerAllowedToFire(passenger->getID()) ||
                    !passenger->isAbleToAttack())
                    continue;
                // The passenger is asked with -1 because the slot number refers to the carrier's
                // weapons. The first passenger that gets a permitting answer decides for the
                // carrier.
                const CanAttackResult answer =
                    passenger->getAbleToUseWeaponAgainstTarget(type, victim, position, commandSource, -1);
                if (isAttackAllowed(answer))
                    return answer;
            }
        }
    }

    if (const SpawnBehaviorInterface* spawn = source->findSpawnBehavior()) {
        // An immobile object whose spawns are its weapons is answered without asking them; for
        // other spawners the slaves must be able to attack now, as a verdict of possible after
        // moving is not accepted.
        if ((source->hasKindOf(immobile) && source->hasKindOf(spawnsAreTheWeapons)) ||
            spawn->slavesAbilityToAttackPosition(type, victim, position, commandSource) == ATTACK_POSSIBLE)
            return ATTACK_POSSIBLE;
    }
    return ATTACK_NO_USABLE_WEAPON;
}

bool WeaponSet::lockWeaponSlot(int32_t slot, WeaponLockType lock)
{
    // The slot may come from a peer's order: anything outside the three slots is refused.
    if (lock == NOT_LOCKED || slot < 0 || slot >= WEAPONSLOT_COUNT || m_weapons[slot] == nullptr)
        return false;
    // The slot changes together with the lock, so a refused temporary lock also leaves the
    // permanently locked slot current.
    if (lock == LOCKED_PERMANENTLY || m_lock != LOCKED_PERMANENTLY) {
        m_lock = lock;
        m_currentSlot = slot;
    }
    return true;
}

WeaponLockType WeaponSet::releaseWeaponLock(WeaponLockType lock)
{
    const WeaponLockType previous = m_lock;
    // Passing NOT_LOCKED changes nothing and just reads the lock; a temporary release leaves a
    // permanent lock standing.
    if (lock == LOCKED_PERMANENTLY || (lock == LOCKED_TEMPORARILY && m_lock == LOCKED_TEMPORARILY))
        m_lock = NOT_LOCKED;
    return previous;
}

// With `now` the ammunition is there at once; otherwise each weapon goes through its own reload.
void WeaponSet::reloadAllAmmo(const Object* object, bool now)
{
    for (Weapon* weapon : m_weapons) {
        if (weapon == nullptr)
            continue;
        if (now)
            weapon->loadAmmoNow(object);
        else
            weapon->reloadAmmo(object);
    }
}

void WeaponSet::onWeaponBonusChange(const Object* object)
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr)
            weapon->onWeaponBonusChange(object);
    }
}

void WeaponSet::clearLeechRangeModeForAllWeapons()
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr)
            weapon->clearLeechRangeMode();
    }
}

bool WeaponSet::isOutOfAmmo() const
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr && weapon->getStatus() != OUT_OF_AMMO)
            return false;
    }
    return true;
}

void WeaponSet::setNextShotForAll(uint32_t frame, WeaponStatus status)
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr)
            weapon->setNextShot(frame, status);
    }
}

// The lowest slot wins if several weapons show pips; null means there is nothing to display.
const Weapon* WeaponSet::findAmmoPipShowingWeapon() const
{
    for (const Weapon* weapon : m_weapons) {
        if (weapon != nullptr && weapon->getTemplate()->isShowsAmmoPips())
            return weapon;
    }
    return nullptr;
}

// Searches from the last slot down, so the highest capable slot is returned.
const Weapon* WeaponSet::findWaypointFollowingCapableWeapon() const
{
    for (int slot = WEAPONSLOT_COUNT - 1; slot >= 0; --slot) {
        if (m_weapons[slot] != nullptr && m_weapons[slot]->getTemplate()->isCapableOfFollowingWaypoints())
            return m_weapons[slot];
    }
    return nullptr;
}

// Builds the condition names from the row and a slot letter. Slot 1 in row 2 gives
// BETWEEN_FIRING_SHOTS_B and USING_WEAPON_B. Row 0 and out-of-range arguments give an empty set.
ModelConditionFlags WeaponSet::modelConditionsForSlotStatus(int32_t slot, int32_t row)
{
    static const char* const rowNames[4] = {"FIRING_", "BETWEEN_FIRING_SHOTS_", "RELOADING_", "PREATTACK_"};
    ModelConditionFlags flags;
    if (row <= 0 || row > 4 || slot < 0 || slot >= WEAPONSLOT_COUNT)
        return flags;
    const char letter[2] = {static_cast<char>('A' + slot), '\0'};
    const std::string condition = std::string(rowNames[row - 1]) + letter;
    const std::string using_ = std::string("USING_WEAPON_") + letter;
    flags.set(ModelConditionFlags::bitOf(condition.c_str()));
    flags.set(ModelConditionFlags::bitOf(using_.c_str()));
    return flags;
}

// One sequence of calls serves saving, loading and checksums, so the order of the transfers is the
// format. The set must be restored before the slots, because loading a weapon needs its template
// from that set.
void WeaponSet::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);

    AsciiString typeName;
    uint64_t conditions = 0;
    // A template set has no name of its own, so it is saved as its owner's type name plus its
    // conditions. An object without a set writes an empty name.
    if (m_currentSet != nullptr) {
        if (m_currentSet->getOwner() == nullptr)
            throw ERROR_BAD_INI;
        typeName = m_currentSet->getOwner()->getName();
        conditions = m_currentSet->getConditions();
    }
    xfer.xferAsciiString(typeName);
    xferNamedBits(xfer, conditions, WeaponSetFlagNames, WEAPONSET_COUNT);
    if (xfer.mode() == XFER_MODE_LOAD) {
        m_currentSet = nullptr;
        if (!typeName.isEmpty()) {
            const ThingTemplate* type =
                TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(typeName) : nullptr;
            if (type == nullptr)
                throw ERROR_BAD_INI;
            // The lookup repeats the one in updateWeaponSet, with the saved conditions in place of
            // the object's flags. A type or set that can no longer be found stops the load.
            m_currentSet = type->findWeaponTemplateSet(static_cast<WeaponSetFlags>(conditions));
            if (m_currentSet == nullptr)
                throw ERROR_BAD_INI;
        }
    }

    for (int slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
        bool present = m_weapons[slot] != nullptr;
        xfer.xferBool(present);
        if (!present)
            continue;
        if (xfer.mode() == XFER_MODE_LOAD && m_weapons[slot] == nullptr) {
            // A weapon in a slot needs the set it came from.
            if (m_currentSet == nullptr)
                throw XFER_STATUS_BAD_VALUE;
            const WeaponTemplate* weapon = m_currentSet->getNth(static_cast<WeaponSlotType>(slot));
            // If the set now has no weapon for a slot that was saved as filled, the primary
            // weapon's template stands in, so that the saved weapon state has an object to be read
            // into.
            if (weapon == nullptr)
                weapon = m_currentSet->getNth(PRIMARY_WEAPON);
            m_weapons[slot] =
                TheWeaponStore != nullptr ? TheWeaponStore->createWeapon(weapon, slot) : new Weapon(weapon, slot);
        }
        xfer.xferSnapshot(m_weapons[slot]);
    }

    // Local copies are transferred and checked before the members change, since getCurrentWeapon
    // indexes the slots without a test and the lock is cast to an enum.
    int32_t currentSlot = m_currentSlot;
    int32_t lock = m_lock;
    xfer.xferInt(currentSlot);
    xfer.xferInt(lock);
    if (currentSlot < 0 || currentSlot >= WEAPONSLOT_COUNT || lock < NOT_LOCKED || lock > LOCKED_PERMANENTLY)
        throw XFER_STATUS_BAD_VALUE;
    m_currentSlot = currentSlot;
    m_lock = static_cast<WeaponLockType>(lock);
    xfer.xferUnsignedInt(m_filledSlots);
    // The mask travels as a signed integer; casting there and back keeps its bit pattern.
    int32_t anti = static_cast<int32_t>(m_totalAntiMask);
    xfer.xferInt(anti);
    m_totalAntiMask = static_cast<uint32_t>(anti);
    xfer.xferBool(m_hasPitchLimit);
    xfer.xferBool(m_hasDamageWeapon);
    // hasAnyWeapon reads this mask, so filled slots without a set to explain them would be a
    // contradiction and are rejected.
    if (xfer.mode() == XFER_MODE_LOAD && m_currentSet == nullptr && m_filledSlots != 0)
        throw XFER_STATUS_BAD_VALUE;
    xferNamedBits(xfer, m_damageTypes, DamageTypeNames, DAMAGE_TYPE_COUNT);
}
