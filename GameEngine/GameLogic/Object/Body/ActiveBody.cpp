/*
 * Keeps an object's health and turns damage and healing into their consequences. A hit goes
 * through the armor picked by the armor-set flags, then to a special case, the subdual total or
 * changeHealth, which clamps health and derives the damage state from its ratio to the maximum.
 * After that the record is stored, the object's damage modules are told, a death is reported and
 * effects and retaliation follow. Particle work is gathered here and pushed to the client as
 * copied data. m_previousHealth holds the health before the latest change, so code that compares
 * the two values must run before another change.
 */
#include "GameEngine/GameLogic/Object/Body/ActiveBody.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Armor.h"
#include "GameEngine/GameLogic/Object/DamageFX.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
using LogicHelpers::kindOf;

constexpr int32_t DAMAGE_KILL_PILOT = 16;
constexpr int32_t DAMAGE_SUBDUAL_FIRST = 31;
constexpr int32_t DAMAGE_SUBDUAL_LAST = 34;
constexpr int32_t DAMAGE_KILL_GARRISONED = 36;
constexpr int32_t DAMAGE_STATUS = 37;
// Share of the maximum health; a hit that takes the ratio from above it to below it may sound the
// fear voice.
constexpr float FEAR_RATIO = 0.25f;

// Both ends of the range belong to it, so types 31, 32, 33 and 34 are subdual.
bool isSubdualDamage(int32_t type)
{
    return type >= DAMAGE_SUBDUAL_FIRST && type <= DAMAGE_SUBDUAL_LAST;
}

// May answer null, and callers test for it: without the global data the veterancy bonus is 1 and
// the damage state is pristine.
const GlobalData* globals()
{
    return TheWritableGlobalData;
}

// Does nothing without an audio queue or when the template names no event for the slot.
void queueObjectSound(const Object& object, ThingTemplateAudioType slot)
{
    if (TheLogicAudioQueue == nullptr)
        return;
    const AudioEventRTS& sound = object.resolvedTemplate()->getAudio(slot);
    if (sound.getEventName().isEmpty())
        return;
    // The template's event is shared by the objects built from it, so the object ID is attached to
    // a copy.
    AudioEventRTS event(sound);
    event.attachToObject(object.getID());
    TheLogicAudioQueue->addAudioEvent(event);
}

// Factor on maximum health for a veterancy level. Levels outside 1 to 3 give 1, the neutral
// factor, which also keeps the division in onVeterancyLevelChanged meaningful for level 0.
float veterancyHealthBonus(int32_t level)
{
    const GlobalData* global = globals();
    if (global == nullptr)
        return 1.0f;
    switch (level) {
    case 1: return global->healthBonusVeteran;
    case 2: return global->healthBonusElite;
    case 3: return global->healthBonusHeroic;
    default: return 1.0f;
    }
}

// A source whose damage counts over an earlier one within the same two frames.
bool outranksEarlierSource(const Object& source)
{
    // The kind names are looked up once, on the first call, and the table is reused from then on.
    static const KindOfType ranked[] = {
        kindOf("VEHICLE"),          kindOf("INFANTRY"),
        kindOf("FS_FACTORY"),       kindOf("FS_BASE_DEFENSE"),
        kindOf("FS_TECHNOLOGY"),    kindOf("FS_SUPPLY_DROPZONE"),
        kindOf("FS_SUPERWEAPON"),   kindOf("FS_BLACK_MARKET"),
        kindOf("FS_SUPPLY_CENTER"), kindOf("FS_STRATEGY_CENTER"),
        kindOf("FS_FAKE"),          kindOf("FS_INTERNET_CENTER"),
        kindOf("FS_ADVANCED_TECH"), kindOf("FS_BARRACKS"),
        kindOf("FS_WARFACTORY"),    kindOf("FS_AIRFIELD"),
    };
    return std::any_of(std::begin(ranked), std::end(ranked), [&](KindOfType kind) { return source.hasKindOf(kind); });
}

} // namespace

void ActiveBodyModuleData::buildFieldParse(FieldParseChain& chain)
{
    BodyModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"MaxHealth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(ActiveBodyModuleData, maxHealth)},
        {"InitialHealth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(ActiveBodyModuleData, initialHealth)},
        {"SubdualDamageCap", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(ActiveBodyModuleData, subdualDamageCap)},
        {"SubdualDamageHealRate", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(ActiveBodyModuleData, subdualDamageHealRate)},
        {"SubdualDamageHealAmount", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(ActiveBodyModuleData, subdualDamageHealAmount)},
        {nullptr, nullptr, nullptr, 0},
    };
    // The offsets in the table already count from the start of ActiveBodyModuleData, so nothing is
    // added to them.
    chain.add(table, 0);
}

ActiveBody::ActiveBody(Thing* thing, const ModuleData* moduleData) : BodyModule(thing, moduleData)
{
    const ActiveBodyModuleData& data = getData();
    // All three health values start equal, so a comparison of previous and current health shows no
    // change before the first hit.
    m_health = m_previousHealth = m_initialHealth = data.initialHealth;
    m_maxHealth = data.maxHealth;
    if (getObject() != nullptr)
        chooseArmorSet();
    // Comes after both health and maximum are set, because the state is derived from their ratio.
    recomputeDamageState();
}

// Brings the armor and damage effects in line with the armor-set flags. The flag setters only
// change bits, so damage, healing and estimates call this first. When the template has no set for
// the flags, the armor in use stays.
void ActiveBody::chooseArmorSet()
{
    const Object* object = getObject();
    if (object == nullptr)
        return;
    const ArmorTemplateSet* set = object->resolvedTemplate()->findArmorTemplateSet(m_armorSetFlags);
    if (set != nullptr && set != m_currentArmorSet) {
        m_currentArmorSet = set;
        m_armor = set->armor;
        m_damageFX = set->damageFX;
    }
}

// Runs a hit in a fixed order: refusals, armor, special types, scaling, health change,
// bookkeeping, notices, death, effects, retaliation. The kill flag passes the test aid and the
// grace period, but not an indestructible body or an object that is already dead.
void ActiveBody::attemptDamage(DamageInfo& damage)
{
    chooseArmorSet();
    if (m_indestructible)
        return;
    Object* object = getObject();
    DamageInfoInput& in = damage.in;
    const Player* owner = object->getControllingPlayer();
    if (!in.kill && in.damageType != DAMAGE_HEALING && owner != nullptr && owner->isInvulnerableTestAidOn()) {
        damage.out.actualDamageDealt = damage.out.actualDamageClipped = 0.0f;
        return;
    }
    damage.out.actualDamageDealt = damage.out.actualDamageClipped = 0.0f;
    if (object->isEffectivelyDead())
        return;
    // The source may no longer exist or may never have been given; the steps below accept null.
    Object* source = findObject(in.sourceID);
    if (!in.kill && in.damageType != DAMAGE_HEALING && TheGameLogic != nullptr &&
        TheGameLogic->isHostileActionBlockedByGracePeriod(object, source, in.sourcePlayerMask))
        return;
    // Kept in the record so that the attacker's template is still known after the attacker itself
    // is gone.
    if (source != nullptr)
        in.sourceTemplate = source->resolvedTemplate();

    float amount = m_armor != nullptr ? m_armor->adjustDamage(in.damageType, in.amount) : in.amount;
    bool handled = false;
    bool scalable = true;
    switch (in.damageType) {
    case DAMAGE_HEALING:
        // Healing never goes on to the damage steps below. attemptHealing hands other types back
        // to this method, and each sends on only what the other handles, so they cannot call each
        // other endlessly.
        if (!in.kill)
            attemptHealing(damage);
        return;
    case DAMAGE_KILL_PILOT:
        killPilot(damage, source);
        // Handled means that changeHealth is skipped below, though the hit is still recorded and
        // shown. Not scalable means that the body's damage scalar is left out.
        handled = true;
        scalable = false;
        break;
    case DAMAGE_KILL_GARRISONED:
        killGarrisoned(damage, source);
        handled = true;
        scalable = false;
        break;
    case DAMAGE_STATUS:
        // The duration grows with the armor-adjusted amount and is rounded up: 50 gives 1.5 and so
        // 2, and any positive amount gives at least 1.
        object->doStatusDamage(static_cast<ObjectStatusType>(in.damageStatusType), std::ceil(amount * 0.03f));
        handled = true;
        scalable = false;
        break;
    default: break;
    }

    if (isSubdualDamage(in.damageType)) {
        if (!canBeSubdued())
            return;
        // The state is compared before and after, so onSubdualChange runs when the total crosses
        // the line and not on each further subdual hit.
        const bool wasSubdued = isSubdued();
        addSubdualDamage(amount);
        const bool nowSubdued = isSubdued();
        if (nowSubdued != wasSubdued)
            onSubdualChange(nowSubdued);
        handled = true;
        // Told the armor-adjusted amount, not the part that fitted under the cap.
        object->notifySubdualDamage(amount);
    } else if (scalable && in.damageType != DAMAGE_UNRESISTABLE) {
        // Reached by ordinary health damage alone. With a scalar of 0.5, an armor-adjusted 40
        // becomes 20.
        amount *= getDamageScalar();
    }

    if (amount > 0.0f || in.kill) {
        const BodyDamageType oldState = m_damageState;
        // Replaces whatever armor and scalar left of the amount, so the change lands exactly on
        // zero health.
        if (in.kill)
            amount = m_health;
        if (!handled)
            changeHealth(-amount);
        // Dealt is the full amount and clipped is what health really lost: a hit of 50 on 30
        // health gives 50 dealt and 30 clipped.
        damage.out.actualDamageDealt = amount;
        damage.out.actualDamageClipped = m_previousHealth - m_health;
        // Stored after the results are filled in, because the whole record is copied.
        keepLastDamage(damage, source);
        // The stored source need not be the one of this hit, since keepLastDamage may have kept an
        // earlier one; the player of the stored source is the one noted as attacker.
        if (Object* stored = findObject(m_lastDamageInfo.in.sourceID); stored != nullptr && owner != nullptr)
            if (const Player* attacker = stored->getControllingPlayer())
                object->getControllingPlayer()->setAttackedBy(attacker->getPlayerIndex(), currentFrame());
        notifyDamageModules(damage, oldState, false);
        const float previousRatio = healthRatio(m_previousHealth);
        const float ratio = healthRatio(m_health);
        // Only a crossing counts: with a maximum of 100, 30 to 20 qualifies and 20 to 10 does not.
        // The draw passes for 25 of its 100 values. It stands before the audio queue test, so the
        // logic generator advances equally whether or not there is a queue; moving it behind that
        // test would make the sequence depend on audio.
        if (previousRatio > FEAR_RATIO && ratio < FEAR_RATIO && m_health > 0.0f &&
            getLogicRandomInt(0, 99, __FILE__, __LINE__) < 25 && TheLogicAudioQueue != nullptr) {
            const AudioEventRTS& fear = object->resolvedTemplate()->getAudio(TTAUDIO_voiceFear);
            if (!fear.getEventName().isEmpty()) {
                AudioEventRTS event(fear);
                event.setPosition(object->getPosition());
                event.setPlayerIndex(owner != nullptr ? owner->getPlayerIndex() : 0);
                TheLogicAudioQueue->addAudioEvent(event);
            }
        }
        // Requires health to have been above zero before, so a body already at zero is not
        // reported dead again. Credit is given before onDie runs.
        if (m_health <= 0.0f && m_previousHealth > 0.0f) {
            if (source != nullptr)
                source->awardKillCredit(object);
            object->onDie(damage);
        }
    }
    // Also reached when armor took the whole amount; the effect then gets 0 as damage dealt.
    playDamageFX(damage);
    static const KindOfType repulsed = kindOf("CAN_BE_REPULSED");
    if (TheAI != nullptr && TheAI->getAiData().enableRepulsors && object->hasKindOf(repulsed))
        object->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR));
    retaliate(source);
}

// Takes the crew out of a vehicle; other kinds are left alone. An object whose container swaps
// riders loses its rider or is destroyed, while any other vehicle stays behind unmanned on the
// neutral side.
void ActiveBody::killPilot(const DamageInfo& damage, Object* source)
{
    (void)damage;
    Object* object = getObject();
    static const KindOfType vehicle = kindOf("VEHICLE");
    if (!object->hasKindOf(vehicle))
        return;
    ContainModuleInterface* contain = object->getContain();
    if (contain != nullptr && contain->isRiderChangeContain()) {
        AIUpdateInterface* ai = object->getAI();
        // While busy or moving, the whole object dies with its rider. Standing idle, it survives
        // and only the front rider is killed; without a rider nothing dies.
        if (ai != nullptr && ai->isBusyOrMoving()) {
            if (source != nullptr)
                source->awardKillCredit(object);
            object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        } else if (const std::list<Object*>* riders = contain->getContainedItemsList();
                   riders != nullptr && !riders->empty()) {
            // The rider is taken from the list before the evacuate command, which may empty that
            // list.
            Object* rider = riders->front();
            if (AICommandInterface* commands = commandInterfaceOf(*object))
                commands->dispatchCommand(AICommandRecord(AICMD_EVACUATE_INSTANTLY, CMD_FROM_AI));
            if (source != nullptr)
                source->awardKillCredit(rider);
            rider->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        }
    } else {
        // The vehicle keeps its health. It is disabled, dropped from selections and told to idle,
        // so that orders from its former owner do not go on under the neutral team.
        object->setDisabled(DISABLED_UNMANNED);
        if (TheGameLogic != nullptr)
            TheGameLogic->deselectObject(object, 0xFFFF, true);
        if (AICommandInterface* commands = commandInterfaceOf(*object))
            commands->dispatchCommand(AICommandRecord(AICMD_IDLE, CMD_FROM_AI));
        if (ThePlayerList != nullptr)
            if (Player* neutral = ThePlayerList->getNeutralPlayer())
                object->setTeam(neutral->getDefaultTeam());
    }
    // Reached from each of the branches above, so the count covers rider-change objects as well as
    // abandoned vehicles.
    if (ThePlayerList != nullptr)
        if (Player* neutral = ThePlayerList->getNeutralPlayer())
            neutral->addPilotKilled();
}

// Shared by killGarrisoned and estimateDamage, so an estimate of 1 and a real attack rest on the
// same conditions. An empty building does not qualify.
bool ActiveBody::isGarrisonKillable() const
{
    const ContainModuleInterface* contain = getObject()->getContain();
    return contain != nullptr && contain->getContainCount() >= 1 && contain->isGarrisonable() &&
           !contain->isImmuneToClearBuildingAttacks();
}

void ActiveBody::killGarrisoned(const DamageInfo& damage, Object* source)
{
    if (!isGarrisonKillable())
        return;
    // Here the amount is a number of occupants, read from the record without armor and cut to a
    // whole number: 2.9 allows two kills and 0.9 none.
    int32_t kills = static_cast<int32_t>(damage.in.amount);
    const std::list<Object*>* occupants = getObject()->getContain()->getContainedItemsList();
    if (occupants == nullptr)
        return;
    // Killing may take an occupant out of the list: walk a copy.
    const std::vector<Object*> walk(occupants->begin(), occupants->end());
    for (Object* occupant : walk) {
        if (kills <= 0)
            break;
        // An occupant that is already dead does not use up one of the kills.
        if (occupant->isEffectivelyDead())
            continue;
        if (source != nullptr)
            source->awardKillCredit(occupant);
        occupant->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        if (Player* player = occupant->getControllingPlayer())
            player->addGarrisonKilled();
        --kills;
    }
}

// Decides whether this hit replaces the stored one. Outside the two-frame window it does. Inside
// it, a hit without a source never does, and one with a source does if the stored source no longer
// exists or the new one has a ranked kind.
void ActiveBody::keepLastDamage(const DamageInfo& damage, Object* source)
{
    const uint32_t now = currentFrame();
    // With the last hit in frame 100, frames 100 and 101 are recent and 102 is not. The test for
    // frame 0 keeps the unsigned subtraction from wrapping to the largest value.
    const bool recent = m_lastDamageFrame == now || (now > 0 && m_lastDamageFrame == now - 1);
    if (recent) {
        if (source == nullptr)
            return;
        if (findObject(m_lastDamageInfo.in.sourceID) != nullptr && !outranksEarlierSource(*source))
            return;
    }
    m_lastDamageInfo = damage;
    m_lastAttackerCleared = false;
    m_lastDamageFrame = now;
}

// Relies on changeHealth having just set m_previousHealth. The modules first all hear of the
// health change, and only then of a new damage state, so a module can count on that order.
void ActiveBody::notifyDamageModules(const DamageInfo& damage, BodyDamageType oldState, bool healing)
{
    Object* object = getObject();
    const bool healthChanged = healing ? m_health > m_previousHealth : m_previousHealth > m_health;
    if (healthChanged)
        for (BehaviorModule* module : object->getModules())
            if (DamageModuleInterface* notice = module->getDamage()) {
                if (healing)
                    notice->onHealing(&damage);
                else
                    notice->onDamage(&damage);
            }
    // The caller passes the state from before the change, as m_damageState already holds the new
    // one.
    if (m_damageState == oldState)
        return;
    for (BehaviorModule* module : object->getModules())
        if (DamageModuleInterface* notice = module->getDamage())
            notice->onBodyDamageStateChange(&damage, oldState, m_damageState);
    // Healing can also lead into the damaged state, from really damaged, and must not play the
    // sound of getting worse.
    if (healing)
        return;
    if (m_damageState == BODY_DAMAGED)
        queueObjectSound(*object, TTAUDIO_soundOnDamaged);
    else if (m_damageState == BODY_REALLYDAMAGED)
        queueObjectSound(*object, TTAUDIO_soundOnReallyDamaged);
}

// Sends idle friends near the object to guard against its attacker. It applies to human owners
// with retaliation mode on, and to an enemy source that is not an airborne target.
void ActiveBody::retaliate(Object* source)
{
    Object* object = getObject();
    Player* owner = object->getControllingPlayer();
    if (owner == nullptr || !owner->getRetaliationMode() || owner->getPlayerType() != PLAYER_HUMAN)
        return;
    if (source == nullptr || source->testStatus(OBJECT_STATUS_AIRBORNE_TARGET) ||
        source->getRelationshipTo(object) != ENEMIES)
        return;
    if (ThePartitionManager == nullptr || TheAI == nullptr)
        return;
    const TAiData& ai = TheAI->getAiData();
    const float distance = ThePartitionManager->distanceBetweenObjects(*object, *source, FROM_BOUNDINGSPHERE_2D);
    if (distance > ai.maxRetaliationDistance * ai.maxRetaliationDistance)
        return;
    static const KindOfType drone = kindOf("DRONE");
    static const KindOfType cannotRetaliate = kindOf("CANNOT_RETALIATE");
    static const KindOfType immobile = kindOf("IMMOBILE");
    if (object->hasKindOf(drone))
        return;
    PartitionFilterPlayerAffiliation affiliation(owner, true,
                                                 PartitionFilterPlayerAffiliation::AFFILIATION_SELF |
                                                     PartitionFilterPlayerAffiliation::AFFILIATION_ALLIES);
    PartitionFilterOnMap onMap;
    // The null entry marks the end of the filter list.
    PartitionFilter* filters[] = {&affiliation, &onMap, nullptr};
    // The object's own bounding circle is added, so friends beside a large building are reached as
    // well as those beside a small unit.
    const float radius = ai.retaliationFriendsRadius + object->getGeometryInfo().getBoundingCircleRadius();
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        *object->getPosition(), radius, FROM_CENTER_2D, filters, ITER_FASTEST));
    if (found == nullptr)
        return;
    for (Object* friendly = found->first(); friendly != nullptr; friendly = found->next()) {
        if (friendly->hasKindOf(cannotRetaliate) || friendly->hasKindOf(immobile) || friendly->hasKindOf(drone))
            continue;
        // Only idle friends answer, so an order the player has already given is not overridden.
        AIUpdateInterface* friendAi = friendly->getAI();
        if (friendAi == nullptr || !friendAi->isIdle())
            continue;
        // A stealthed friend that has not been detected stays out of it, as attacking could give
        // it away.
        if (friendly->testStatus(OBJECT_STATUS_STEALTHED) && !friendly->testStatus(OBJECT_STATUS_DETECTED))
            continue;
        if (friendly->testStatus(OBJECT_STATUS_USING_ABILITY))
            continue;
        if (!isAttackAllowed(friendly->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET, source, CMD_FROM_AI, -1)))
            continue;
        AICommandInterface* commands = commandInterfaceOf(*friendly);
        if (commands == nullptr)
            continue;
        AICommandRecord order(AICMD_GUARD_RETALIATE, CMD_FROM_AI);
        order.object = source;
        // The guard position is where the friend stands now, not where the attacked object is.
        order.position = *friendly->getPosition();
        order.integer = 0x7FFFFFFF;
        commands->dispatchCommand(order);
    }
}

// Adds health and reports it to the damage modules as healing. Records of another type go to
// attemptDamage.
void ActiveBody::attemptHealing(DamageInfo& damage)
{
    chooseArmorSet();
    if (damage.in.damageType != DAMAGE_HEALING) {
        attemptDamage(damage);
        return;
    }
    Object* object = getObject();
    static const KindOfType bridge = kindOf("BRIDGE");
    static const KindOfType bridgeTower = kindOf("BRIDGE_TOWER");
    // Bridges and their towers may be healed even when dead; changeHealth then clears the dead
    // mark once health is above zero.
    if (!object->hasKindOf(bridge) && !object->hasKindOf(bridgeTower) && object->isEffectivelyDead())
        return;
    damage.out.actualDamageDealt = damage.out.actualDamageClipped = 0.0f;
    const float amount =
        m_armor != nullptr ? m_armor->adjustDamage(DAMAGE_HEALING, damage.in.amount) : damage.in.amount;
    if (amount > 0.0f) {
        const BodyDamageType oldState = m_damageState;
        changeHealth(amount);
        damage.out.actualDamageDealt = amount;
        // Previous minus current health, as for damage, so it comes out negative: 95 healed by 20
        // with a maximum of 100 gives 20 dealt and -5 clipped.
        damage.out.actualDamageClipped = m_previousHealth - m_health;
        // Healing overwrites the stored record at once, without the two-frame rule that
        // keepLastDamage applies to hits.
        m_lastDamageInfo = damage;
        m_lastAttackerCleared = false;
        m_lastDamageFrame = m_lastHealingFrame = currentFrame();
        notifyDamageModules(damage, oldState, true);
    }
    playDamageFX(damage);
}

// Answers what a hit would do after armor, without changing health. The body's damage scalar is
// not part of the figure.
float ActiveBody::estimateDamage(const DamageInfo& damage) const
{
    // The armor may lag behind its flags until someone asks for it, so this const query has to
    // bring it up to date too.
    const_cast<ActiveBody*>(this)->chooseArmorSet();
    const int32_t type = damage.in.damageType;
    if (isSubdualDamage(type) && !canBeSubdued())
        return 0.0f;
    // For this type the result is a yes or no, not an amount of health.
    if (type == DAMAGE_KILL_GARRISONED)
        return isGarrisonKillable() ? 1.0f : 0.0f;
    static const KindOfType structure = kindOf("STRUCTURE");
    if (type == DAMAGE_SNIPER && getObject()->hasKindOf(structure) &&
        getObject()->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return 0.0f;
    return m_armor != nullptr ? m_armor->adjustDamage(type, damage.in.amount) : damage.in.amount;
}

// Applies a signed change and keeps health between 0 and the maximum: with 90 of 100, +20 gives
// 100 and -150 gives 0. The damage state, the model and the object's dead mark follow from the new
// value.
void ActiveBody::changeHealth(float delta)
{
    m_previousHealth = m_health;
    m_health = std::max(0.0f, std::min(m_maxHealth, m_health + delta));
    const BodyDamageType oldState = m_damageState;
    recomputeDamageState();
    Object* object = getObject();
    if (object == nullptr)
        return;
    // An object under construction keeps its model conditions as they are; its damage state is
    // still updated.
    if (m_damageState != oldState && !object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        refreshDamageVisuals();
    // Set in both directions, so raising health from zero also brings the object back to life.
    object->setEffectivelyDead(m_health <= 0.0f);
}

// Derives the state from health alone. The comparisons are strict, so a ratio equal to a threshold
// falls into the worse state: with thresholds 0.5 and 0.25, 50 of 100 is damaged and 25 is really
// damaged.
void ActiveBody::recomputeDamageState()
{
    const GlobalData* global = globals();
    if (global == nullptr) {
        m_damageState = BODY_PRISTINE;
        return;
    }
    const float ratio = healthRatio(m_health);
    if (ratio > global->unitDamagedThreshold) {
        m_damageState = BODY_PRISTINE;
    } else if (ratio > global->unitReallyDamagedThreshold) {
        m_damageState = BODY_DAMAGED;
    } else if (ratio > 0.0f) {
        m_damageState = BODY_REALLYDAMAGED;
    } else {
        m_damageState = BODY_RUBBLE;
        Object* object = getObject();
        static const KindOfType structure = kindOf("STRUCTURE");
        if (object != nullptr && object->hasKindOf(structure)) {
            // A template height of 0 means that none is given, and the global default is used.
            const uint8_t height = object->resolvedTemplate()->getStructureRubbleHeight();
            object->setGeometryInfoZ(height > 0 ? static_cast<float>(height) : global->defaultStructureRubbleHeight);
            if (TheAI != nullptr)
                if (Pathfinder* pathfinder = TheAI->getPathfinder()) {
                    // The obstacle is refreshed after the height has changed, so the pathfinder
                    // sees the rubble's geometry and not that of the intact structure.
                    pathfinder->updateObstacleForObject(*object, false);
                    pathfinder->updateObstacleForObject(*object, true);
                }
            object->setStatus(objectStatusBit(OBJECT_STATUS_NO_COLLISIONS));
        }
    }
}

// Reaches a state by choosing a health value that lies in it, so that health and state stay
// consistent.
void ActiveBody::setDamageState(BodyDamageType state)
{
    const GlobalData* global = globals();
    float ratio = 1.0f;
    if (state == BODY_DAMAGED && global != nullptr)
        ratio = global->unitDamagedThreshold;
    else if (state == BODY_REALLYDAMAGED && global != nullptr)
        ratio = global->unitReallyDamagedThreshold;
    else if (state == BODY_RUBBLE)
        ratio = 0.0f;
    // One point below the threshold: a maximum of 200 and a threshold of 0.5 give 99, clearly on
    // the damaged side of 100. The lower bound keeps rubble at 0 instead of -1.
    const float desired = std::max(ratio * m_maxHealth - 1.0f, 0.0f);
    changeHealth(desired - m_health);
    recomputeDamageState();
}

// The argument is not used: the refresh reads the object's aflame status, so that status must be
// set before this call.
void ActiveBody::setAflame(bool aflame)
{
    (void)aflame;
    refreshBodyParticleSystems();
}

void ActiveBody::playDamageFX(const DamageInfo& damage)
{
    if (m_damageFX == nullptr)
        return;
    const int32_t type = damage.in.effectiveDamageFXType();
    const uint32_t now = currentFrame();
    // Throttles repeats of one type; a different type plays at once. With a throttle time of 10,
    // an effect in frame 100 holds back the same type up to frame 109, and frame 110 plays again.
    if (type == m_lastDamageFXType && now < m_nextDamageFXFrame)
        return;
    const Object* source = findObject(damage.in.sourceID);
    m_lastDamageFXType = type;
    m_nextDamageFXFrame = now + m_damageFX->getDamageFXThrottleTime(type, source);
    m_damageFX->doDamageFX(type, damage.out.actualDamageDealt, source, getObject());
}

// Rescales health and swaps the armor flag for the new level. Sound and control bar refresh come
// only with a promotion that asks for feedback, while health and armor also follow a demotion.
void ActiveBody::onVeterancyLevelChanged(int32_t oldLevel, int32_t newLevel, bool provideFeedback)
{
    if (oldLevel == newLevel)
        return;
    Object* object = getObject();
    if (oldLevel < newLevel && provideFeedback) {
        static constexpr ThingTemplateAudioType promoted[] = {TTAUDIO_soundPromotedVeteran, TTAUDIO_soundPromotedElite,
                                                              TTAUDIO_soundPromotedHero};
        if (newLevel >= 1 && newLevel <= 3)
            queueObjectSound(*object, promoted[newLevel - 1]);
        if (TheLogicToClient != nullptr) {
            // The container's ID goes along because the control bar may be showing the container
            // and not the object inside it.
            const Object* container = object->getContainedBy();
            TheLogicToClient->controlBarMarkUIDirtyIfShowing(object->getID(),
                                                             container != nullptr ? container->getID() : INVALID_ID);
        }
    }
    const float oldBonus = veterancyHealthBonus(oldLevel);
    // The old bonus is divided out before the new one goes in, so bonuses do not pile up: a
    // maximum of 240 at 1.2 becomes 300 at 1.5.
    const float ratio = oldBonus > 0.0f ? veterancyHealthBonus(newLevel) / oldBonus : 1.0f;
    setMaxHealth(m_maxHealth * ratio, PRESERVE_RATIO);
    const int32_t veteran = 0, elite = 1, hero = 2;
    // All three are cleared first, so at most one veterancy flag is set; level 0 leaves none.
    clearArmorSetFlag(veteran);
    clearArmorSetFlag(elite);
    clearArmorSetFlag(hero);
    if (newLevel == 1)
        setArmorSetFlag(veteran);
    else if (newLevel == 2)
        setArmorSetFlag(elite);
    else if (newLevel == 3)
        setArmorSetFlag(hero);
}

// Guards the shifts below, since shifting by a negative or too large count is undefined.
static void checkArmorSetFlag(int32_t flag)
{
    if (flag < 0 || flag >= ARMORSET_COUNT)
        throw std::out_of_range("armor-set flag out of range");
}

// Changes the bit only; the armor itself follows at the next chooseArmorSet.
void ActiveBody::setArmorSetFlag(int32_t flag)
{
    checkArmorSetFlag(flag);
    m_armorSetFlags |= 1u << flag;
}

void ActiveBody::clearArmorSetFlag(int32_t flag)
{
    checkArmorSetFlag(flag);
    m_armorSetFlags &= ~(1u << flag);
}

bool ActiveBody::testArmorSetFlag(int32_t flag) const
{
    checkArmorSetFlag(flag);
    return ((m_armorSetFlags >> flag) & 1u) != 0;
}

void ActiveBody::setInitialHealthPercent(int32_t percent)
{
    m_previousHealth = m_health;
    // The percentage is of the initial health, which setMaxHealth also replaces: with 200, 50
    // percent gives 100. changeHealth limits results below 0 or above the maximum.
    changeHealth(static_cast<float>(percent) / 100.0f * m_initialHealth - m_health);
}

// Sets the maximum and the initial health, then adjusts current health. From 50 of 100 to a
// maximum of 200, preserving the ratio gives 100, adding gives 150, healing gives 200 and keeping
// gives 50.
void ActiveBody::setMaxHealth(float maxHealth, MaxHealthChangeType change)
{
    const float oldMax = m_maxHealth;
    // Must precede the changeHealth calls, which clamp against the new maximum; otherwise a raised
    // maximum could not be filled.
    m_maxHealth = maxHealth;
    m_initialHealth = maxHealth;
    switch (change) {
    case PRESERVE_RATIO:
        // A former maximum of 0 or less gives the ratio 0.
        changeHealth((oldMax > 0.0f ? m_health / oldMax : 0.0f) * maxHealth - m_health);
        break;
    case ADD_CURRENT_HEALTH_TOO: changeHealth(maxHealth - oldMax); break;
    case FULLY_HEAL: changeHealth(maxHealth - m_health); break;
    case SAME_CURRENTHEALTH: break;
    }
    // Matters when the maximum shrinks and current health was to be kept: 80 of 100 with a new
    // maximum of 60 becomes 60.
    if (m_health > maxHealth)
        changeHealth(maxHealth - m_health);
}

// A bridge passes the flag on to the bodies of its towers, so that bridge and towers can be
// damaged together or not at all. Corners without a tower are skipped.
void ActiveBody::setIndestructible(bool indestructible)
{
    m_indestructible = indestructible;
    Object* object = getObject();
    static const KindOfType bridge = kindOf("BRIDGE");
    if (object == nullptr || !object->hasKindOf(bridge))
        return;
    const BridgeBehaviorInterface* behavior = object->findBridgeBehaviorInterface();
    if (behavior == nullptr)
        return;
    for (int32_t corner = 0; corner < 4; ++corner)
        if (Object* tower = findObject(behavior->towerIdFor(corner)))
            if (BodyModuleInterface* body = tower->getBodyModule())
                body->setIndestructible(indestructible);
}

void ActiveBody::refreshDamageVisuals()
{
    // The model conditions of the damage states live on the object; a drawable follows them.
    static const int damaged = ModelConditionFlags::bitOf("DAMAGED");
    static const int reallyDamaged = ModelConditionFlags::bitOf("REALLYDAMAGED");
    static const int rubble = ModelConditionFlags::bitOf("RUBBLE");
    ModelConditionFlags clear, set;
    const std::pair<BodyDamageType, int> bits[] = {
        {BODY_DAMAGED, damaged}, {BODY_REALLYDAMAGED, reallyDamaged}, {BODY_RUBBLE, rubble}};
    // Each of the three conditions lands in exactly one of the sets. Damaged sets its own bit and
    // clears the other two; pristine clears all three.
    for (const auto& [state, bit] : bits) {
        clear.set(bit, m_damageState != state);
        set.set(bit, m_damageState == state);
    }
    getObject()->changeModelConditions(clear, set);
    refreshBodyParticleSystems();
}

namespace {

// One group of body particle systems: its template, the bones it may take and how many.
struct BodyParticleGroup {
    // Held by value, because the group is built with the logic and used later by the pushed client
    // work.
    AsciiString templateName;
    std::vector<Coord3D> bones;
    int32_t maximum = 0;
};

constexpr int32_t MAX_BODY_PARTICLE_BONES = 16;

// Runs on the main thread: `count` of the group's bones chosen with the client generator, each once.
void attachBodyParticleGroup(BodyParticleClient& client, ObjectID object, const BodyParticleGroup& group)
{
    if (group.templateName.isEmpty() || group.bones.empty() || !client.hasParticleTemplate(group.templateName))
        return;
    const int32_t found = static_cast<int32_t>(group.bones.size());
    // Never more systems than bones; a maximum of 0 or less attaches none.
    const int32_t count = std::min(group.maximum, found);
    std::vector<bool> taken(group.bones.size(), false);
    for (int32_t i = 0; i < count; ++i) {
        int32_t pick = getClientRandomInt(0, count - i - 1, __FILE__, __LINE__);
        for (int32_t bone = 0; bone < found; ++bone) {
            if (taken[static_cast<size_t>(bone)])
                continue;
            // The pick counts down over free bones only, so no bone is used twice. With bone 0
            // taken and a pick of 1, bone 1 is passed over and bone 2 is used.
            if (pick-- == 0) {
                taken[static_cast<size_t>(bone)] = true;
                client.addBodyParticleSystem(object, group.templateName, group.bones[static_cast<size_t>(bone)]);
                break;
            }
        }
    }
}

} // namespace

// May be null, so pushed work tests it at the moment it runs, not when it is queued.
BodyParticleClient* TheBodyParticleClient = nullptr;

// Rebuilds the object's whole set of fire and smoke systems. Templates, bones and limits are
// collected here from the object and global data; the client work then needs nothing but the
// object's ID and the copies.
void ActiveBody::refreshBodyParticleSystems()
{
    const Object* object = getObject();
    const GlobalData* global = globals();
    if (object == nullptr || global == nullptr || TheLogicToClient == nullptr)
        return;
    const bool aflame = object->testStatus(OBJECT_STATUS_AFLAME);
    // Burning doubles the limit of each group.
    const int32_t multiplier = aflame ? 2 : 1;
    // The bone groups in order: fire small, medium, large, smoke small, medium, large; aflame, the
    // fire groups take the next larger fire and the smoke groups small fire.
    const AsciiString* const prefixes[] = {
        &global->autoFireParticleSmallPrefix,   &global->autoFireParticleMediumPrefix,
        &global->autoFireParticleLargePrefix,   &global->autoSmokeParticleSmallPrefix,
        &global->autoSmokeParticleMediumPrefix, &global->autoSmokeParticleLargePrefix};
    // These arrays run in step with the prefixes: one index selects prefix, limit and both
    // templates, so a new group needs an entry at the same place in each.
    const int32_t maximums[] = {global->autoFireParticleSmallMax,   global->autoFireParticleMediumMax,
                                global->autoFireParticleLargeMax,   global->autoSmokeParticleSmallMax,
                                global->autoSmokeParticleMediumMax, global->autoSmokeParticleLargeMax};
    const AsciiString* const plain[] = {&global->autoFireParticleSmallSystem,   &global->autoFireParticleMediumSystem,
                                        &global->autoFireParticleLargeSystem,   &global->autoSmokeParticleSmallSystem,
                                        &global->autoSmokeParticleMediumSystem, &global->autoSmokeParticleLargeSystem};
    const AsciiString* const burning[] = {&global->autoFireParticleMediumSystem, &global->autoFireParticleLargeSystem,
                                          &global->autoFireParticleLargeSystem,  &global->autoFireParticleSmallSystem,
                                          &global->autoFireParticleSmallSystem,  &global->autoFireParticleSmallSystem};
    std::vector<BodyParticleGroup> groups;
    const auto addGroup = [&](const AsciiString& prefix, const AsciiString& templateName, int32_t maximum) {
        BodyParticleGroup group;
        group.templateName = templateName;
        group.maximum = maximum;
        // Without a template the bones are not looked up; the group stays empty and is passed over
        // when attaching.
        if (!templateName.isEmpty()) {
            Coord3D positions[MAX_BODY_PARTICLE_BONES];
            const int32_t found = object->getBonePositions(prefix, MAX_BODY_PARTICLE_BONES, positions, nullptr, false);
            // The count is limited to the buffer, so neither a negative nor a larger answer can
            // form a range outside it.
            group.bones.assign(positions, positions + std::clamp(found, 0, MAX_BODY_PARTICLE_BONES));
        }
        groups.push_back(std::move(group));
    };
    for (size_t index = 0; index < std::size(prefixes); ++index)
        addGroup(*prefixes[index], aflame ? *burning[index] : *plain[index], multiplier * maximums[index]);
    if (aflame)
        addGroup(global->autoAflameParticlePrefix, global->autoAflameParticleSystem, 2 * global->autoAflameParticleMax);
    const ObjectID id = object->getID();
    // Captures no pointer to this body or its object, as either may be gone when the work runs.
    TheLogicToClient->push([id, groups = std::move(groups)] {
        if (TheBodyParticleClient == nullptr)
            return;
        // The old systems go first, so a refresh replaces them instead of adding to them; when all
        // groups are empty, this leaves the object without any.
        TheBodyParticleClient->removeBodyParticleSystems(id);
        for (const BodyParticleGroup& group : groups)
            attachBodyParticleGroup(*TheBodyParticleClient, id, group);
    });
}

void ActiveBody::onDelete()
{
    const Object* object = getObject();
    if (object == nullptr || TheLogicToClient == nullptr)
        return;
    // The ID is copied out now, because the object no longer has to exist when the client removes
    // its systems.
    const ObjectID id = object->getID();
    TheLogicToClient->push([id] {
        if (TheBodyParticleClient != nullptr)
            TheBodyParticleClient->removeBodyParticleSystems(id);
    });
}

// Applies a change of the subdued state. A projectile is jammed by its first module that answers
// the projectile query, and nothing undoes that here; other objects are disabled while subdued and
// enabled again afterwards.
void ActiveBody::onSubdualChange(bool nowSubdued)
{
    Object* object = getObject();
    static const KindOfType projectile = kindOf("PROJECTILE");
    if (object->hasKindOf(projectile)) {
        if (nowSubdued)
            for (BehaviorModule* module : object->getModules())
                if (ProjectileUpdateInterface* update = module->getProjectileUpdate()) {
                    update->jam();
                    break;
                }
        return;
    }
    ContainModuleInterface* contain = object->getContain();
    if (nowSubdued) {
        object->setDisabled(DISABLED_SUBDUED);
        if (contain != nullptr)
            contain->orderAllPassengersToIdle(CMD_FROM_AI);
    } else {
        object->clearDisabled(DISABLED_SUBDUED);
        // Passengers were told to idle when subdual began, so those of an internet center have to
        // be set hacking again.
        static const KindOfType internetCenter = kindOf("FS_INTERNET_CENTER");
        if (contain != nullptr && object->hasKindOf(internetCenter))
            contain->orderAllPassengersToHackInternet(CMD_FROM_AI);
    }
}

// The total stays between 0 and the cap: with a cap of 100, 80 plus 50 gives 100. A negative
// amount lowers it, and a cap of 0 keeps it at 0.
void ActiveBody::addSubdualDamage(float amount)
{
    m_subdualDamage = std::max(0.0f, std::min(m_subdualDamage + amount, getData().subdualDamageCap));
}

// The order of the calls is the block's layout, so fields cannot be moved without breaking saved
// blocks. One path serves CRC, save and load, except where the mode is tested.
void ActiveBody::xfer(Xfer& xfer)
{
    xferVersionAndBase<BodyModule>(this, xfer);
    xfer.xferReal(m_health);
    xfer.xferReal(m_subdualDamage);
    xfer.xferReal(m_previousHealth);
    xfer.xferReal(m_maxHealth);
    xfer.xferReal(m_initialHealth);
    // The state travels through a plain integer, so a loaded value can be checked before it
    // becomes an enum value.
    int32_t state = m_damageState;
    xfer.xferUser(&state, sizeof(state));
    xfer.xferUnsignedInt(m_nextDamageFXFrame);
    int32_t fxType = m_lastDamageFXType;
    xfer.xferUser(&fxType, sizeof(fxType));
    if (xfer.mode() == XFER_MODE_LOAD) {
        if (state < BODY_PRISTINE || state > BODY_RUBBLE || fxType < NO_DAMAGE_FX || fxType >= DAMAGE_TYPE_COUNT)
            throw SAVE_CODE_INVALID_DATA;
        m_damageState = static_cast<BodyDamageType>(state);
        m_lastDamageFXType = fxType;
    }
    xfer.xferSnapshot(&m_lastDamageInfo);
    xfer.xferUnsignedInt(m_lastDamageFrame);
    xfer.xferUnsignedInt(m_lastHealingFrame);
    xfer.xferBool(m_frontCrushed);
    xfer.xferBool(m_backCrushed);
    xfer.xferBool(m_lastAttackerCleared);
    xfer.xferBool(m_indestructible);

    // Particle systems are client handles: none is saved, and saved ids are read and dropped.
    uint16_t particleCount = 0;
    // Saving and the CRC write a count of 0; a load takes whatever count the block holds.
    xfer.xferUnsignedShort(particleCount);
    // Every read is checked against the bytes left, so a count past the block's end fails there.
    if (xfer.mode() == XFER_MODE_LOAD) {
        for (uint16_t index = 0; index < particleCount; ++index) {
            uint32_t dropped = 0;
            xfer.xferUser(&dropped, sizeof(dropped));
        }
    }

    // The armor-set flags carry a version of their own, apart from that of the body.
    XferVersion flagsVersion = 1;
    xfer.xferVersion(flagsVersion, 1);
    // The CRC takes the raw bits, widened to 64. A save writes names, so it does not depend on the
    // position of a flag in the list.
    if (xfer.mode() == XFER_MODE_CRC) {
        uint64_t bits = m_armorSetFlags;
        xfer.xferUser(&bits, sizeof(bits));
    } else if (xfer.mode() == XFER_MODE_SAVE) {
        // The number of set flags goes first, so a load knows how many names follow.
        int32_t count = 0;
        for (int32_t flag = 0; flag < ARMORSET_COUNT; ++flag)
            count += (m_armorSetFlags >> flag) & 1;
        xfer.xferInt(count);
        for (int32_t flag = 0; flag < ARMORSET_COUNT; ++flag)
            if ((m_armorSetFlags >> flag) & 1u) {
                AsciiString name(ArmorSetFlagNames[flag]);
                xfer.xferAsciiString(name);
            }
    } else {
        int32_t count = 0;
        xfer.xferInt(count);
        if (count < 0 || count > ARMORSET_COUNT)
            throw SAVE_CODE_INVALID_DATA;
        // Collected apart and stored only after every name is known, so an unknown name leaves the
        // body's flags untouched. A name that appears twice sets the same bit again.
        ArmorSetFlags flags = 0;
        for (int32_t index = 0; index < count; ++index) {
            AsciiString name;
            xfer.xferAsciiString(name);
            int32_t found = -1;
            for (int32_t flag = 0; flag < ARMORSET_COUNT; ++flag)
                if (name.compareNoCase(ArmorSetFlagNames[flag]) == 0)
                    found = flag;
            if (found < 0)
                throw XFER_STATUS_UNKNOWN_NAME;
            flags |= 1u << found;
        }
        m_armorSetFlags = flags;
        // Forgetting the current set makes chooseArmorSet take armor and damage effects anew from
        // the set that fits the loaded flags, even if it is the one used before.
        m_currentArmorSet = nullptr;
        chooseArmorSet();
    }
}
