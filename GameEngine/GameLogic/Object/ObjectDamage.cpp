// Damage, healing, death and kill credit of an object: what the object adds to its body's work
// (shock waves, radar notices, the death sequence, the killer's rewards).

#include "GameEngine/GameLogic/Object/Behavior/AutoHealBehavior.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <cmath>

namespace {

using LogicHelpers::currentFrame;

using LogicHelpers::key;
using LogicHelpers::kindOf;

using LogicHelpers::isLocalPlayer;

// Announcer messages the death sequence plays.
constexpr int32_t ANNOUNCER_BUILDING_LOST = 29;
constexpr int32_t ANNOUNCER_UNIT_LOST = 39;
// The radar event of a unit lost.
constexpr int32_t RADAR_EVENT_UNIT_LOST = 10;
// The world-animation option that fades the animation out as it ends.
constexpr int32_t WORLD_ANIMATION_FADE = 1;
// How far beyond its own radius an object finds the booby trap it carries.
constexpr float BOOBY_TRAP_SEARCH_MARGIN = 25.0f;

} // namespace

// --- Experience ---

int32_t Object::getVeterancyLevel() const
{
    // An object without a tracker counts as regular, so callers need no null check of their own.
    return m_experienceTracker != nullptr ? m_experienceTracker->getVeterancyLevel() : LEVEL_REGULAR;
}

// Applies the effects of a level first and shows the promotion last. The early returns further
// down skip the animation and sound alone; upgrades, body and weapon flags have been updated by
// then, for demotions as well.
void Object::onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool provideFeedback)
{
    updateUpgradeModules();
    if (TheUpgradeCenter != nullptr)
        if (const UpgradeTemplate* upgrade = TheUpgradeCenter->findVeterancyUpgrade(newLevel))
            giveUpgrade(upgrade->getUpgradeMask());
    if (m_body != nullptr)
        m_body->onVeterancyLevelChanged(oldLevel, newLevel, provideFeedback);
    // The weapon-set flags VETERAN, ELITE, HERO are flags 0..2; the bonus conditions follow them.
    static constexpr int32_t bonusOfLevel[3] = {WEAPONBONUSCONDITION_VETERAN, WEAPONBONUSCONDITION_ELITE,
                                                WEAPONBONUSCONDITION_HERO};
    // Sets the flag of the new level and clears the other two, whatever the old level was. Level 2
    // sets flag 1 and clears flags 0 and 2; a level outside 1 to 3 clears all three.
    for (int32_t flag = 0; flag < 3; ++flag) {
        if (newLevel == flag + 1)
            setWeaponSetFlag(flag);
        else
            clearWeaponSetFlag(flag);
    }
    // A second pass, so every weapon-set flag has its final value before the first bonus condition
    // changes.
    for (int32_t flag = 0; flag < 3; ++flag) {
        if (newLevel == flag + 1)
            setWeaponBonusCondition(bonusOfLevel[flag]);
        else
            clearWeaponBonusCondition(bonusOfLevel[flag]);
    }
    // A fall from level 3 to level 1 stops here: its flags are already right, and there is no
    // promotion to show.
    if (newLevel == LEVEL_REGULAR || newLevel <= oldLevel)
        return;

    // The promotion is shown only to those who may see the object: a stealthed unit that is
    // neither detected nor disguised is promoted unseen, except to its own player.
    static const KindOfType ignoredInGui = kindOf("IGNORED_IN_GUI");
    const bool hidden = testStatus(OBJECT_STATUS_STEALTHED) && !testStatus(OBJECT_STATUS_DETECTED) &&
                        !testStatus(OBJECT_STATUS_DISGUISED);
    if ((hidden && !isLocalPlayer(getControllingPlayer())) || hasKindOf(ignoredInGui))
        return;
    // The caller can ask for silence, which onUnmanned does when it resets the crew's rank.
    if (!provideFeedback || TheGameLogic == nullptr || !TheGameLogic->getScriptFlag(1))
        return;
    const GlobalData* settings = TheWritableGlobalData;
    // The animation needs a configured name, but the sound below plays without one.
    if (settings != nullptr && !settings->levelGainAnimationName.isEmpty() && TheLogicToClient != nullptr) {
        Coord3D position;
        getHealthBoxPosition(position);
        TheLogicToClient->uiAddWorldAnimation(settings->levelGainAnimationName, position, WORLD_ANIMATION_FADE,
                                              settings->levelGainAnimationTime, settings->levelGainAnimationZRise);
    }
    playMiscSound(*this, &MiscAudio::unitPromoted);
}

// --- Damage and healing ---

void Object::attemptDamage(DamageInfo& damage)
{
    // The body goes first because it works out the damage really dealt, which the radar test at
    // the end reads from damage.out.
    if (m_body != nullptr)
        m_body->attemptDamage(damage);

    static const KindOfType projectile = kindOf("PROJECTILE");
    PhysicsBehaviorInterface* physics = physicsOf(*this);
    const DamageInfoInput& in = damage.in;
    // The shock wave does not depend on the damage dealt, so a unit whose armor absorbs the hit is
    // still thrown. Airborne targets and projectiles are exempt, as is an object without physics.
    if (in.shockWaveAmount > 0.0f && in.shockWaveRadius > 0.0f && physics != nullptr &&
        !testStatus(OBJECT_STATUS_AIRBORNE_TARGET) && !hasKindOf(projectile)) {
        Coord3D direction = in.shockWaveVector;
        const float length =
            std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        // The vector's length serves as the distance from the blast, so it is kept in `length`
        // while the direction is normalized. At distance 0 the direction stays zero and the
        // resulting force is zero, which avoids a division by zero.
        if (length != 0.0f) {
            direction.x /= length;
            direction.y /= length;
            direction.z /= length;
        }
        // The strength falls in a straight line from the full amount at the center to the
        // taper-off share at the radius, and stays there beyond it. With amount 50, radius 100 and
        // taper-off 0.2, a distance of 50 gives (1 - 0.8 * 0.5) * 50 = 30, and 100 or more gives
        // 10.
        const float reach = length / in.shockWaveRadius < 1.0f ? length / in.shockWaveRadius : 1.0f;
        const float strength = (1.0f - (1.0f - in.shockWaveTaperOff) * reach) * in.shockWaveAmount;
        const Coord3D push{direction.x * strength, direction.y * strength, direction.z * strength};
        // The upward part equals the full length of the push, so a level push of (30, 0, 0)
        // becomes (30, 0, 30) and throws the object up at 45 degrees.
        const Coord3D force{push.x, push.y, std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z)};
        physics->applyShockWave(force);
        static const int stunned = ModelConditionFlags::bitOf("STUNNED_FLAILING");
        setModelConditionState(stunned);
    }

    const Player* player = getControllingPlayer();
    // The warning is for real losses of the local player. Penalties and healing do not count, nor
    // does damage from the player's own side: the mask has one bit per player, so index 3 is
    // tested with 8.
    if (damage.out.actualDamageDealt > 0.0f && in.damageType != DAMAGE_PENALTY && in.damageType != DAMAGE_HEALING &&
        player != nullptr && (in.sourcePlayerMask & (1u << player->getPlayerIndex())) == 0 && isLocalPlayer(player) &&
        TheLogicToClient != nullptr)
        TheLogicToClient->radarTryUnderAttackEvent(m_id);
}

// Goes to the body directly and not through attemptDamage, so healing causes no shock wave and no
// radar warning. A null source is recorded as INVALID_ID.
void Object::attemptHealing(float amount, const Object* source)
{
    if (m_body == nullptr)
        return;
    DamageInfo healing;
    healing.in.damageType = DAMAGE_HEALING;
    healing.in.deathType = DEATH_NONE;
    healing.in.sourceID = source != nullptr ? source->getID() : INVALID_ID;
    healing.in.amount = amount;
    m_body->attemptHealing(healing);
}

// Lets one healer at a time work on the object. The first to heal holds a claim for `duration`
// frames, others are refused with false meanwhile, and the holder renews the claim with each call.
// True means the source was admitted, not that health was restored. A claim made at frame 100 for
// 30 frames still blocks others at frame 130 and is free at 131.
bool Object::attemptHealingFromSoleBenefactor(float amount, const Object* source, uint32_t duration)
{
    if (source == nullptr)
        return false;
    const uint32_t now = currentFrame();
    // Only a claim someone made can be in force (at frame 0 the empty claim's end frame is "now").
    if (m_soleHealingBenefactorID != INVALID_ID && m_soleHealingBenefactorExpirationFrame >= now &&
        source->getID() != m_soleHealingBenefactorID)
        return false;
    // Overwrites an expired claim or extends the source's own; a refused source has returned above
    // and leaves the claim untouched.
    m_soleHealingBenefactorID = source->getID();
    m_soleHealingBenefactorExpirationFrame = now + duration;
    attemptHealing(amount, source);
    return true;
}

ObjectID Object::getSoleHealingBenefactor() const
{
    // The ID is not erased when a claim runs out, so the end frame decides whether it still
    // counts. The end frame itself is included, as in attemptHealingFromSoleBenefactor.
    return m_soleHealingBenefactorExpirationFrame < currentFrame() ? INVALID_ID : m_soleHealingBenefactorID;
}

void Object::healCompletely()
{
    // Asks for a huge amount instead of working out the missing health, and names no healer.
    attemptHealing(HUGE_DAMAGE_AMOUNT, nullptr);
}

// Death by command takes the same path as death by damage, so the body handles both. The amount is
// the maximum health, not the current one, and the kill flag marks the damage as meant to be
// fatal. An object without a body is unaffected, because attemptDamage has nothing to pass it to.
void Object::kill(int32_t damageType, int32_t deathType)
{
    DamageInfo damage;
    damage.in.damageType = damageType;
    damage.in.deathType = deathType;
    damage.in.amount = m_body != nullptr ? m_body->getMaxHealth() : 0.0f;
    damage.in.kill = true;
    attemptDamage(damage);
}

void Object::notifySubdualDamage(float amount)
{
    // The helper slot may be empty. The static cast depends on this slot holding nothing but a
    // SubdualDamageHelper.
    if (auto* helper = static_cast<SubdualDamageHelper*>(m_helpers[HELPER_SUBDUAL_DAMAGE]))
        helper->notifySubdualDamage(amount);
    // The tint follows the sign of this one amount: a positive amount turns it on, zero or less
    // turns it off. It is sent even if there is no helper.
    tellDrawable(DrawableRequest::SET_SUBDUED_TINT, amount > 0.0f);
}

void Object::setArmorSetFlag(int32_t flag)
{
    // Armor flags live in the body. Without one, setting and clearing have no effect and
    // testArmorSetFlag answers false.
    if (m_body != nullptr)
        m_body->setArmorSetFlag(flag);
}

void Object::clearArmorSetFlag(int32_t flag)
{
    if (m_body != nullptr)
        m_body->clearArmorSetFlag(flag);
}

bool Object::testArmorSetFlag(int32_t flag) const
{
    return m_body != nullptr && m_body->testArmorSetFlag(flag);
}

// --- Death ---

void Object::playDieSound(int32_t deathType)
{
    const ThingTemplate* thing = resolvedTemplate();
    if (thing == nullptr || TheLogicAudioQueue == nullptr)
        return;
    const AudioEventRTS& plain = thing->getAudio(TTAUDIO_soundDie);
    const AudioEventRTS& fire = thing->getAudio(TTAUDIO_soundDieFire);
    const AudioEventRTS& toxin = thing->getAudio(TTAUDIO_soundDieToxin);
    // With no sound of the three named there is nothing to choose from.
    if (plain.getEventName().isEmpty() && fire.getEventName().isEmpty() && toxin.getEventName().isEmpty())
        return;
    const AudioEventRTS* chosen = &plain;
    if (deathType == DEATH_BURNED)
        chosen = &fire;
    else if (deathType == DEATH_POISONED || deathType == DEATH_POISONED_BETA)
        chosen = &toxin;
    // A fire or toxin sound that is not a valid event gives way to the plain one. A burned object
    // with just a plain sound therefore plays that, while the plain choice itself is not validated
    // here.
    if (chosen != &plain && !TheLogicAudioQueue->isValidAudioEvent(*chosen))
        chosen = &plain;
    // Still needed after the fallback, since a template may name a fire sound but no plain one.
    if (chosen->getEventName().isEmpty())
        return;
    // A copy, because the position and player index are set for this death while the template's
    // event is shared by all objects of the type.
    AudioEventRTS event(*chosen);
    event.setPosition(getPosition());
    const Player* player = getControllingPlayer();
    event.setPlayerIndex(player != nullptr ? player->getPlayerIndex() : 0);
    TheLogicAudioQueue->addAudioEvent(event);
}

void Object::onDie(const DamageInfo& damage)
{
    // No trigger is passed, so the exemption for allies cannot apply, and the trap attached to a
    // dying object goes off whoever owns it.
    detonateAttachedBoobyTraps(nullptr);
    for (BehaviorModule* module : m_modules)
        if (DieModuleInterface* die = module->getDie())
            die->onDie(damage);
    if (TheLogicToClient != nullptr) {
        TheLogicToClient->radarUntrackObject(m_id);
        DrawableRequest fade;
        fade.kind = DrawableRequest::SET_DECAL_FADE;
        fade.decalOpacity = 0.0f;
        fade.decalStep = -0.03f;
        TheLogicToClient->drawableRequest(m_drawable, fade);
    }
    // The producer is looked up by ID because it may have died before this object. The spawner
    // hears of the loss together with the damage that caused it.
    if (TheGameLogic != nullptr && m_producerID != INVALID_ID)
        if (Object* producer = TheGameLogic->findObjectByID(m_producerID))
            if (SpawnBehaviorInterface* spawn = producer->findSpawnBehavior())
                spawn->onSlaveDeath(m_id, &damage);
    refreshSighting();
    if (m_team != nullptr)
        m_team->notifyMemberDied(*this);
    playDieSound(damage.in.deathType);

    Player* player = getControllingPlayer();
    // Announcements are for the local player's losses. A death the object dealt to itself is
    // silent here.
    if (isLocalPlayer(player) && damage.in.sourceID != m_id && TheLogicToClient != nullptr) {
        static const KindOfType structure = kindOf("STRUCTURE");
        static const KindOfType victory = kindOf("MP_COUNT_FOR_VICTORY");
        static const KindOfType infantry = kindOf("INFANTRY");
        static const KindOfType vehicle = kindOf("VEHICLE");
        // A structure that does not count for victory is announced by neither branch, unless it is
        // also infantry or a vehicle. The unit branch marks the place on the radar as well.
        if (hasKindOf(structure) && hasKindOf(victory)) {
            TheLogicToClient->evaSetShouldPlay(ANNOUNCER_BUILDING_LOST);
        } else if (hasKindOf(infantry) || hasKindOf(vehicle)) {
            TheLogicToClient->evaSetShouldPlay(ANNOUNCER_UNIT_LOST);
            TheLogicToClient->radarTryEvent(RADAR_EVENT_UNIT_LOST, *getPosition());
        }
    }
    // Done for every controlling player, not just the local one, so that no idle-worker entry
    // keeps pointing at a dead object.
    if (player != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->uiRemoveIdleWorker(this, player->getPlayerIndex());

    // A building that dies while being reconstructed goes back to the hole that produced it. The
    // hole starts over with the same template, and units that were targeting the building are
    // turned to the hole, so they keep a live target.
    if (testStatus(OBJECT_STATUS_RECONSTRUCTING) && TheGameLogic != nullptr && m_producerID != INVALID_ID) {
        Object* producer = TheGameLogic->findObjectByID(m_producerID);
        RebuildHoleBehaviorInterface* hole = producer != nullptr ? producer->findRebuildHoleInterface() : nullptr;
        if (hole != nullptr) {
            hole->beginRebuild(resolvedTemplate(), m_id);
            retargetEveryAI(m_id, producer->getID());
        }
    }
}

void retargetEveryAI(ObjectID oldId, ObjectID newId)
{
    if (TheGameLogic == nullptr)
        return;
    // Visits every object in the game, so the cost grows with the size of the battle; it suits
    // rare events such as a replaced building.
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (AIUpdateInterface* ai = object->getAI())
            ai->retargetReplacedObject(oldId, newId);
}

// Called on the killer. The victim's loss is booked first, whoever did the killing; the rewards
// after that need an enemy victim. A victim without a player, or whose side is not playable,
// leaves no trace at all, not even experience.
void Object::awardKillCredit(const Object* victim)
{
    static const KindOfType ignoredInGui = kindOf("IGNORED_IN_GUI");
    if (victim == nullptr || victim->hasKindOf(ignoredInGui))
        return;
    Player* victimPlayer = victim->getControllingPlayer();
    if (victimPlayer == nullptr || !victimPlayer->isPlayableSide())
        return;
    victimPlayer->addObjectLost(*victim);
    if (TheGameLogic != nullptr)
        TheGameLogic->aiEventLog().writeLossLine(this, victim);

    Player* killerPlayer = getControllingPlayer();
    // Shooting one's own or non-enemy units has counted as a loss above but earns nothing. The
    // player comparison also covers a unit whose relationship to its own player's object reads as
    // enemy.
    if (getRelationshipTo(victim) != ENEMIES || killerPlayer == victimPlayer)
        return;
    if (killerPlayer != nullptr) {
        killerPlayer->addObjectDestroyed(*victim);
        killerPlayer->addSkillPointsForKill(*this, *victim);
        killerPlayer->doBountyForKill(*this, *victim);
    }
    // Unit experience is separate from the player's rewards: an unfinished building brings its
    // killer score, skill points and bounty, but no experience. A victim without a tracker is
    // worth 0.
    if (m_experienceTracker != nullptr && m_experienceTracker->isAcceptingExperiencePoints() &&
        !victim->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) {
        const ExperienceTracker* victimTracker = victim->getExperienceTracker();
        const int32_t experience = victimTracker != nullptr ? victimTracker->getExperienceValue(this) : 0;
        m_experienceTracker->addExperience(experience, true);
    }
}

// Handles a vehicle that loses its crew. One rigged as a car bomb dies at once and earns the last
// attacker credit. Another stays as an empty hull and loses what belonged to the crew: its
// experience and its activated self-healing.
void Object::onUnmanned()
{
    const ThingTemplate* thing = resolvedTemplate();
    constexpr int32_t carBombFlag = 7; // WeaponSetFlagNames: CARBOMB
    const WeaponTemplateSet* carBomb =
        thing != nullptr ? thing->findWeaponTemplateSet(WeaponSetFlags{1} << carBombFlag) : nullptr;
    // The flag is bit 7, that is 128. The lookup's result is not enough: the set found must itself
    // list the flag among its conditions, or an ordinary weapon set would make the vehicle blow
    // up.
    if (carBomb != nullptr && (carBomb->getConditions() & (WeaponSetFlags{1} << carBombFlag)) != 0) {
        // The attacker is read and credited before kill(), which sends a damage record of its own
        // through the body.
        const DamageInfo* last = m_body != nullptr ? m_body->getLastDamageInfo() : nullptr;
        if (last != nullptr && TheGameLogic != nullptr)
            if (Object* attacker = TheGameLogic->findObjectByID(last->in.sourceID))
                attacker->awardKillCredit(this);
        kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        return;
    }
    // The crew is lost to whoever dealt the last damage: the event log counts it as a loss.
    static const KindOfType ignoredInGui = kindOf("IGNORED_IN_GUI");
    const Player* owner = getControllingPlayer();
    const DamageInfo* last = m_body != nullptr ? m_body->getLastDamageInfo() : nullptr;
    if (last != nullptr && TheGameLogic != nullptr && owner != nullptr && owner->isPlayableSide() &&
        !hasKindOf(ignoredInGui))
        TheGameLogic->aiEventLog().writeLossLine(TheGameLogic->findObjectByID(last->in.sourceID), this);
    if (m_experienceTracker != nullptr) {
        // Rank and experience are both reset, the rank without feedback; either alone would leave
        // the two out of step.
        m_experienceTracker->setVeterancyLevel(LEVEL_REGULAR, false);
        m_experienceTracker->setExperienceAndLevel(0, false);
    }
    // Both the lookup and the cast may yield null, in which case there is no self-healing to take
    // back.
    if (auto* autoHeal =
            dynamic_cast<AutoHealBehavior*>(findModuleByNameKey(AutoHealBehavior::getModuleNameKeyStatic())))
        autoHeal->revokeActivation();
}

// --- Booby traps and crushing ---

bool Object::detonateAttachedBoobyTraps(const Object* trigger)
{
    // The status bit is a cheap first test that saves the area search for objects without a trap.
    if (!testStatus(OBJECT_STATUS_BOOBY_TRAPPED) || ThePartitionManager == nullptr)
        return false;
    static const KindOfType boobyTrap = kindOf("BOOBY_TRAP");
    KindOfMaskType required;
    required.set(boobyTrap);
    PartitionFilterAcceptByKindOf byKind(required, KindOfMaskType());
    PartitionFilterSameMapStatus sameMap(*this);
    // A trap must pass both filters: the right kind and the same map status as this object. The
    // null entry ends the list.
    PartitionFilter* filters[] = {&byKind, &sameMap, nullptr};
    // Distances run from center to center in the plane, so the object's own radius is added to the
    // margin: a radius of 40 searches 65 units.
    SimpleObjectIterator* found = ThePartitionManager->iterateObjectsNearPosition(
        *getPosition(), m_geometryInfo.getBoundingCircleRadius() + BOOBY_TRAP_SEARCH_MARGIN, FROM_CENTER_2D, filters,
        ITER_SORTED_NEAR_TO_FAR);
    bool detonated = false;
    for (Object* trap = found != nullptr ? found->first() : nullptr; trap != nullptr; trap = found->next()) {
        // Traps near this object may sit on a neighbour; the producer ID tells which one is
        // attached here.
        if (trap->getProducerID() != m_id)
            continue;
        static const LazyNameKey stickyBomb("StickyBombUpdate");
        BehaviorModule* module = trap->findModuleByNameKey(stickyBomb.key());
        StickyBombUpdateInterface* bomb = module != nullptr ? module->getStickyBombUpdate() : nullptr;
        const Player* trapOwner = trap->getControllingPlayer();
        // An ally of the trap's owner does not set it off. Without a trigger, or for a trap
        // without an owner, this is false and the trap detonates.
        const bool alliedTrigger =
            trigger != nullptr && trapOwner != nullptr && trapOwner->relationWithTeam(trigger->getTeam()) == ALLIES;
        if (bomb != nullptr && !alliedTrigger) {
            bomb->detonate();
            detonated = true;
        }
        // The nearest attached trap settles the matter, even if an allied trigger left it
        // unexploded; farther ones are not tried.
        break;
    }
    // The iterator belongs to the caller. The loop leaves by break and not by return so that this
    // line is reached, and deleting null is harmless.
    delete found;
    return detonated;
}

// Mode 0 compares crush levels, mode 1 looks for the SquishCollide module and mode 2 accepts
// either; other modes give false. An unmanned object crushes nothing.
bool Object::canCrushTarget(const Object* other, int32_t mode) const
{
    if (other == nullptr || isDisabledByType(DISABLED_UNMANNED))
        return false;
    // The check for allies is skipped when this object has no team or is itself an undetected
    // defector. Otherwise an undetected defector is spared just as an ally is.
    if (m_team != nullptr && !isUndetectedDefector()) {
        if (other->isUndetectedDefector() || m_team->relationWithTeam(other->getTeam()) == ALLIES)
            return false;
    }
    const uint8_t crusher = getCrusherLevel();
    // Level 0 rules out squishing too, so the module test below is reached by real crushers alone.
    if (crusher == 0)
        return false;
    if (mode == 1 || mode == 2) {
        static const LazyNameKey squish("SquishCollide");
        if (other->findModuleByNameKey(squish.key()) != nullptr)
            return true;
    }
    if (mode == 0 || mode == 2)
        return other->getCrushableLevel() < crusher;
    return false;
}
