/*
 * Hides objects, finds hidden ones and grants stealth inside a growing circle. A hiding object's
 * update decides whether it may be hidden and writes the STEALTHED and DETECTED status bits, which
 * currentLook turns into what the local player sees. A detector scans around itself once per
 * period and, through markRevealed, extends the frame up to which a target counts as detected; the
 * target's own update then sets the bit. Disguises run in the same module: startDisguise or a
 * reveal starts a countdown, and update swaps the look halfway through. A switched-off stealth
 * module sleeps until grantStealth or startDisguise wakes it.
 */
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"

#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/EvaMessages.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
using LogicHelpers::isLocalPlayer;

// Keep the three FIRING names together and in slot order: mayStealth reaches the secondary and
// tertiary conditions by shifting the primary's bit by the slot number. The null entry ends the
// table.
const char* const STEALTH_CONDITION_NAMES[] = {
    "ATTACKING",       "MOVING",          "USING_ABILITY", "FIRING_PRIMARY",   "FIRING_SECONDARY",
    "FIRING_TERTIARY", "NO_BLACK_MARKET", "TAKING_DAMAGE", "RIDERS_ATTACKING", nullptr,
};

// `now` + `frames`, held at the last frame instead of wrapping; the "no wait" delay is now itself.
uint32_t framesFrom(uint32_t now, uint32_t frames)
{
    // NO_DELAY is a marker and not a count, so it is caught before the addition. At frame 100, a
    // delay of 30 gives 130 and NO_DELAY gives 100.
    if (frames == StealthUpdateModuleData::NO_DELAY)
        return now;
    return LogicHelpers::framesAfter(now, frames);
}

// Accepts an event one frame old as well, so one stamped after this module ran in the last frame
// is not missed. At frame 50, events of 50 and 49 count and one of 48 does not. The test for now >
// 0 keeps now - 1 from wrapping to the largest frame number at frame 0.
bool happenedThisOrLastFrame(uint32_t frame, uint32_t now)
{
    return frame == now || (now > 0 && frame == now - 1);
}

void playTypeSound(const Object& object, ThingTemplateAudioType slot)
{
    if (const ThingTemplate* thing = object.resolvedTemplate())
        playLogicSoundAttached(thing->getAudio(slot), object);
}

// Gives null for a null object, for one without a stealth module and for one whose stealth
// interface is not a StealthUpdate, so callers need a single null check.
StealthUpdate* stealthModuleOf(const Object* object)
{
    return object != nullptr ? dynamic_cast<StealthUpdate*>(object->getStealth()) : nullptr;
}

// Looks at the direct container alone. A true result also proves that the container and its
// contain module exist, which setDetected relies on when it follows both pointers.
bool isGarrisoned(const Object& object)
{
    const Object* container = object.getContainedBy();
    return container != nullptr && container->getContain() != nullptr && container->getContain()->isGarrisonable();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// StealthUpdate

void StealthUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = StealthUpdateModuleData;
    // Durations become frames and percentages become fractions while the data is read, so the code
    // below can compare them with frame counters directly, without converting again.
    static const FieldParse table[] = {
        {"StealthDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, stealthDelay)},
        {"MoveThresholdSpeed", &INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, moveThresholdSpeed)},
        {"StealthForbiddenConditions", &INI::parseNameFlags, STEALTH_CONDITION_NAMES,
         MODULE_DATA_OFFSET(D, forbiddenConditions)},
        {"HintDetectableConditions", &INI::parseObjectStatusMask, nullptr,
         MODULE_DATA_OFFSET(D, hintDetectableConditions)},
        {"RequiredStatus", &INI::parseObjectStatusMask, nullptr, MODULE_DATA_OFFSET(D, requiredStatus)},
        {"ForbiddenStatus", &INI::parseObjectStatusMask, nullptr, MODULE_DATA_OFFSET(D, forbiddenStatus)},
        {"FriendlyOpacityMin", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, friendlyOpacityMin)},
        {"FriendlyOpacityMax", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, friendlyOpacityMax)},
        {"PulseFrequency", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, pulseFrequency)},
        {"DisguisesAsTeam", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, disguisesAsTeam)},
        {"RevealDistanceFromTarget", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, revealDistanceFromTarget)},
        {"OrderIdleEnemiesToAttackMeUponReveal", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, orderIdleEnemiesToAttackMeUponReveal)},
        {"DisguiseFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, disguiseFX)},
        {"DisguiseRevealFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, disguiseRevealFX)},
        {"DisguiseTransitionTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, disguiseTransitionTime)},
        {"DisguiseRevealTransitionTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, disguiseRevealTransitionTime)},
        {"InnateStealth", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, innateStealth)},
        {"UseRiderStealth", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, useRiderStealth)},
        {"EnemyDetectionEvaEvent", &parseEvaMessageName, nullptr, MODULE_DATA_OFFSET(D, enemyDetectionEvaEvent)},
        {"OwnDetectionEvaEvent", &parseEvaMessageName, nullptr, MODULE_DATA_OFFSET(D, ownDetectionEvaEvent)},
        {"BlackMarketCheckDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, blackMarketCheckDelay)},
        {"GrantedBySpecialPower", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, grantedBySpecialPower)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

StealthUpdate::StealthUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    const StealthUpdateModuleData& data = getData();
    // A new object has to wait out the stealth delay before it can hide for the first time, just
    // as it does after a frame that forbade stealth.
    m_stealthAllowedFrame = framesFrom(currentFrame(), data.stealthDelay);
    // A disguiser starts switched off and its update goes to sleep; startDisguise switches it on
    // and wakes it.
    m_enabled = !data.disguisesAsTeam;
    // A random start keeps the pulses of several objects out of step. The number comes from the
    // logic random sequence, so adding, removing or moving this draw shifts the draws that follow
    // it.
    m_pulsePhase = getLogicRandomReal(0.0f, PI, __FILE__, __LINE__);
    // mayStealth refuses an owner without CAN_STEALTH. Without innate stealth the bit has to come
    // from elsewhere, for instance from grantStealth.
    if (data.innateStealth)
        getObject()->setStatus(objectStatusBit(OBJECT_STATUS_CAN_STEALTH), true);
    // A module that waits for a special power has nothing to do until grantStealth sets its wake
    // frame.
    setWakeFrame(getObject(), data.grantedBySpecialPower ? UPDATE_SLEEP_FOREVER : UPDATE_SLEEP_NONE);
}

// Picks whose state and data decide about stealth. With UseRiderStealth and somebody aboard it is
// the first rider, with the data of the rider's stealth module, or this module's data if the rider
// has none. In the other cases it is the object itself. The returned data pointer is never null.
StealthUpdate::Owner StealthUpdate::stealthOwner() const
{
    Object* object = getObject();
    if (getData().useRiderStealth && object->getContain() != nullptr) {
        const std::list<Object*>* riders = object->getContain()->getContainedItemsList();
        if (riders != nullptr && !riders->empty()) {
            Object* rider = riders->front();
            const StealthUpdate* riderStealth = stealthModuleOf(rider);
            return {rider, riderStealth != nullptr ? &riderStealth->getData() : &getData()};
        }
    }
    return {object, &getData()};
}

// Answers true only on a frame that runs the search and finds no working market. On the frames
// between searches it answers false; the stealth delay that update restarts after a refusal is
// what holds the object visible then.
bool StealthUpdate::blackMarketForbids(const Object& owner)
{
    const uint32_t now = currentFrame();
    if (m_blackMarketCheckFrame >= now)
        return false;
    // The random 0 to 10 frames spread the searches of many objects, as each walks the player's
    // teams. With a delay of 30 and a draw of 7 at frame 100 the mark is 137, and the next search
    // can run at 138, because the mark itself still counts as waiting.
    m_blackMarketCheckFrame =
        now + getData().blackMarketCheckDelay + static_cast<uint32_t>(getLogicRandomInt(0, 10, __FILE__, __LINE__));
    static const KindOfType blackMarket = LogicHelpers::kindOf("FS_BLACK_MARKET");
    const Player* player = owner.getControllingPlayer();
    bool working = false;
    if (player != nullptr)
        player->forEachTeam([&](Team& team) {
            // Once a market is found the loop condition fails at once for the teams still to come,
            // so a later team cannot set the result back to false. Dead, sold and unfinished
            // markets do not count, and an owner without a player has none.
            for (const Object* member = team.getFirstMember(); member != nullptr && !working;
                 member = member->getNextTeamMember())
                working = member->hasKindOf(blackMarket) && !member->isEffectivelyDead() &&
                          !member->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) &&
                          !member->testStatus(OBJECT_STATUS_SOLD);
        });
    return !working;
}

// Runs through the reasons against stealth and stops at the first that applies. The condition
// flags come from the owner's module; attacking, ability use and CAN_STEALTH are read from the
// owner, while damage, status masks, shots, containment and movement are read from this object.
// With a rider as owner these are two different objects, so check which one a new test should ask.
bool StealthUpdate::mayStealth(const Object& owner)
{
    Object* object = getObject();
    const StealthUpdate* ownerStealth = stealthModuleOf(&owner);
    const uint32_t conditions = (ownerStealth != nullptr ? ownerStealth->getData() : getData()).forbiddenConditions;
    const uint32_t now = currentFrame();
    static const KindOfType spawnsAreWeapons = LogicHelpers::kindOf("SPAWNS_ARE_THE_WEAPONS");
    // An object that fights through its spawns hides together with them or not at all: one visible
    // slave exposes the rest and keeps the spawner visible too.
    if (object->hasKindOf(spawnsAreWeapons))
        if (SpawnBehaviorInterface* spawner = object->findSpawnBehavior();
            spawner != nullptr && !spawner->allSlavesStealthed()) {
            spawner->exposeSlaves();
            return false;
        }
    if ((conditions & STEALTH_NOT_WHILE_ATTACKING) != 0 && owner.testStatus(OBJECT_STATUS_IS_FIRING_WEAPON))
        return false;
    if ((conditions & STEALTH_NOT_WHILE_USING_ABILITY) != 0 && owner.testStatus(OBJECT_STATUS_USING_ABILITY))
        return false;
    // This test has side effects, since it moves the check frame and draws a logic random number.
    // Tests placed before it decide whether the draw happens, so changing their order changes the
    // random sequence.
    if ((conditions & STEALTH_ONLY_WITH_BLACK_MARKET) != 0 && blackMarketForbids(owner))
        return false;
    if (!owner.testStatus(OBJECT_STATUS_CAN_STEALTH))
        return false;
    if ((conditions & STEALTH_NOT_WHILE_TAKING_DAMAGE) != 0)
        if (const BodyModuleInterface* body = object->getBodyModule()) {
            // The largest frame number is not taken as a damage frame. Healing does not break
            // stealth, while a hit without damage details does. A hit at frame 200 forbids stealth
            // at 200 and 201.
            const uint32_t damaged = body->getLastDamageFrame();
            const DamageInfo* last = body->getLastDamageInfo();
            if (damaged != std::numeric_limits<uint32_t>::max() && happenedThisOrLastFrame(damaged, now) &&
                (last == nullptr || last->in.damageType != DAMAGE_HEALING))
                return false;
        }
    const uint64_t status = object->getStatusBits();
    const StealthUpdateModuleData& data = getData();
    // The required bits must all be set, while a single forbidden bit is enough to refuse. With
    // required bits 011 and status 001 the masked value 001 differs from 011, so stealth is
    // refused.
    if ((data.requiredStatus != 0 && (status & data.requiredStatus) != data.requiredStatus) ||
        (status & data.forbiddenStatus) != 0)
        return false;
    if ((conditions & STEALTH_NOT_WHILE_FIRING_ANY) != 0 && object->testStatus(OBJECT_STATUS_IS_FIRING_WEAPON)) {
        // When all three slots are forbidden the firing status settles it. With fewer, the slot
        // that fired has to be found from the last shot frames, so an object barred only for its
        // primary weapon may stay hidden while its secondary fires.
        if ((conditions & STEALTH_NOT_WHILE_FIRING_ANY) == STEALTH_NOT_WHILE_FIRING_ANY)
            return false;
        for (int32_t slot = 0; slot < 3; ++slot) {
            // The shift turns the primary's flag into the one for this slot: slot 0 is the
            // primary, 1 the secondary, 2 the tertiary.
            if ((conditions & (STEALTH_NOT_WHILE_FIRING_PRIMARY << slot)) == 0)
                continue;
            const Weapon* weapon = object->getWeaponSet()->weaponInSlot(slot);
            if (weapon != nullptr && happenedThisOrLastFrame(weapon->getLastShotFrame(), now))
                return false;
        }
    }
    // An occupant of a garrisonable container can stay stealthed; inside other containers it
    // cannot.
    if (object->getContainedBy() != nullptr && !isGarrisoned(*object))
        return false;
    // An attacking passenger matters only if the container allows firing from inside, so both
    // answers are needed.
    if ((conditions & STEALTH_NOT_WHILE_RIDERS_ATTACKING) != 0)
        if (const ContainModuleInterface* contain = object->getContain())
            if (contain->isPassengerAllowedToFire(INVALID_ID) && contain->isAnyPassengerAttacking())
                return false;
    // The speed has to exceed the threshold; moving at exactly that speed is still allowed, and an
    // object without physics counts as standing. The threshold is this module's own, even when the
    // condition flag came from a rider.
    if ((conditions & STEALTH_NOT_WHILE_MOVING) != 0)
        if (const auto* physics = dynamic_cast<const PhysicsBehaviorInterface*>(object->getPhysics());
            physics != nullptr && physics->speedMagnitude() > data.moveThresholdSpeed)
            return false;
    if ((object->getScriptStatus() & Object::SCRIPT_STATUS_STEALTH_DISABLED) != 0)
        return false;
    return true;
}

// Sets the frame up to which the object counts as detected and starts taking off a disguise that
// is on. The DETECTED bit is not written here; update derives it from the mark. Passing 0 stands
// for the owner's stealth delay.
void StealthUpdate::revealFor(uint32_t frames)
{
    const Owner owner = stealthOwner();
    if (m_disguiseType != nullptr) {
        // This starts the countdown at whose halfway point update calls swapDisguiseLook. The type
        // is cleared now so that the swap takes the disguise off. The player index becomes 0 and
        // not -1, because the swap reads -1 as already taken off and would skip the work.
        if (m_disguised) {
            m_disguiseType = nullptr;
            m_disguisePlayer = 0;
            m_transitionFrames = getData().disguiseRevealTransitionTime;
            m_halfwayDone = false;
            m_fadingIn = false;
        }
        if (TheLogicToClient != nullptr)
            TheLogicToClient->controlBarMarkUIDirtyIfShowing(getObject()->getID(), INVALID_ID);
    }
    const uint32_t now = currentFrame();
    // A reveal by time can only lengthen the mark, so a short scan does not cut a longer one,
    // whereas 0 replaces it. At frame 500 with a mark of 620, a call with 31 gives 531 and keeps
    // 620; a call with 0 and a stealth delay of 60 sets 560.
    if (frames == 0)
        m_revealedUntil = framesFrom(now, owner.data->stealthDelay);
    else
        m_revealedUntil = std::max(m_revealedUntil, framesFrom(now, frames));
    if (!owner.data->orderIdleEnemiesToAttackMeUponReveal || ThePlayerList == nullptr)
        return;
    const Object* object = getObject();
    const Player* mine = object->getControllingPlayer();
    for (int32_t index = 0; index < ThePlayerList->getPlayerCount(); ++index) {
        Player* player = ThePlayerList->getNthPlayer(index);
        // Without a controlling player there is nobody to be an enemy of, so each player is
        // skipped.
        if (player == nullptr || mine == nullptr || player->relationWithTeam(mine->getDefaultTeam()) != ENEMIES)
            continue;
        player->forEachTeam([&](Team& team) {
            for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember()) {
                AIUpdateInterface* ai = member->getAI();
                // The distance is held against the enemy's own vision range, and units that are
                // busy are left with what they are doing.
                if (ai == nullptr || !ai->isIdle() ||
                    LogicHelpers::distance3D(*member->getPosition(), *object->getPosition()) > member->getVisionRange())
                    continue;
                // The mood check is made due now before the AI is woken; waking alone would leave
                // the check at its old frame.
                if (auto* unitAI = dynamic_cast<AIUpdate*>(ai))
                    unitAI->setNextMoodCheckFrame(currentFrame());
                ai->wakeUpNow();
            }
        });
    }
}

// The entry that detectors use through the interface. They pass at least one frame, since 0 would
// select the stealth delay.
void StealthUpdate::markRevealed(uint32_t frames)
{
    revealFor(frames);
}

// Passes a centre's stealth on for a limited time, provided the centre is itself stealthed. An
// object that can already hide by its own means is left out, because the end of a grant clears
// CAN_STEALTH and would take that ability away. Objects whose stealth comes from grants are
// accepted again, which restarts their time.
void grantSupplyCenterStealth(const Object& centre, Object& object, uint32_t frames)
{
    StealthUpdateInterface* stealth = object.getStealth();
    if (frames > 0 && centre.testStatus(OBJECT_STATUS_STEALTHED) && stealth != nullptr &&
        (stealth->isGrantedBySpecialPower() || !object.testStatus(OBJECT_STATUS_CAN_STEALTH)))
        stealth->grantStealth(true, frames);
}

// Switches stealth on or off for this object and then for its rider, if the container is of the
// rider-change kind, and so on down the chain. The walk ends at a disguiser or at a rider without
// a StealthUpdate. With frames at 0 the grant has no end, also when it replaces one that was
// counting down.
void StealthUpdate::grantStealth(bool on, uint32_t frames)
{
    for (StealthUpdate* module = this; module != nullptr;) {
        if (module->getData().disguisesAsTeam)
            return;
        Object* object = module->getObject();
        module->m_enabled = on;
        const uint64_t bits = objectStatusBit(OBJECT_STATUS_STEALTHED) | objectStatusBit(OBJECT_STATUS_CAN_STEALTH);
        if (on) {
            object->setStatus(bits, true);
            // Sets the wait to now, so the delay from construction or from an earlier refusal does
            // not hold back the first update after the grant.
            module->m_stealthAllowedFrame = currentFrame();
            module->setWakeFrame(object, UPDATE_SLEEP_NONE);
            module->m_grantFrames = frames;
        } else {
            object->setStatus(bits, false);
            // Serves here as a frame far in the future. With m_enabled off as well, the next
            // update goes to sleep.
            module->m_stealthAllowedFrame = UPDATE_SLEEP_FOREVER;
            module->m_grantFrames = 0;
        }
        const ContainModuleInterface* contain = object->getContain();
        module = contain != nullptr && contain->isRiderChangeContain() ? stealthModuleOf(contain->getRiderObject())
                                                                       : nullptr;
    }
}

// Starts putting on the look of the target or, without a usable target, starts taking off the
// present disguise. Only the goal and the countdown are set here; the visible change and the
// DISGUISED status follow in swapDisguiseLook at half time.
void StealthUpdate::startDisguise(const Object* target)
{
    const StealthUpdateModuleData& data = getData();
    if (target != nullptr && target->getControllingPlayer() != nullptr) {
        const StealthUpdateInterface* targetStealth = target->getStealth();
        if (targetStealth != nullptr && targetStealth->isDisguised()) {
            // Copying a target that is itself disguised takes over what it appears to be. Its real
            // type and player would give it away.
            m_disguiseType = targetStealth->getDisguisedTemplate();
            m_disguisePlayer = targetStealth->getDisguisedPlayerIndex();
        } else {
            m_disguiseType = target->getTemplate();
            m_disguisePlayer = target->getControllingPlayer()->getPlayerIndex();
        }
        if (Player* player = getObject()->getControllingPlayer())
            player->addAcademyDisguiseUsed();
        // Both steps are needed: a disguiser that is not in use has m_enabled off and its update
        // asleep.
        m_enabled = true;
        m_fadingIn = true;
        m_transitionFrames = data.disguiseTransitionTime;
        m_halfwayDone = false;
        setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
    } else if (m_disguised) {
        // No wake is needed on this path, because a disguised module is still enabled and its
        // update asks to run again each time.
        m_disguiseType = nullptr;
        m_disguisePlayer = 0;
        m_transitionFrames = data.disguiseRevealTransitionTime;
        m_halfwayDone = false;
        m_fadingIn = false;
    }
    if (TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirtyIfShowing(getObject()->getID(), INVALID_ID);
}

// Called once per transition, at its halfway point. A set m_disguiseType means putting the
// disguise on, a null one taking it off. m_disguised, the DISGUISED status and the model condition
// change together in both branches and must stay in step.
void StealthUpdate::swapDisguiseLook()
{
    Object* object = getObject();
    static const int disguisedCondition = ModelConditionFlags::bitOf("DISGUISED");
    if (PhysicsBehaviorInterface* physics = dynamic_cast<PhysicsBehaviorInterface*>(object->getPhysics()))
        physics->stopMotion();
    const ThingTemplate* own = object->resolvedTemplate();
    if (m_disguiseType != nullptr) {
        if (own != nullptr)
            playLogicSoundAttached(own->findPerUnitSound(AsciiString("DisguiseStarted")), *object);
        if (getData().disguiseFX != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtPosition(getData().disguiseFX, *object->getPosition());
        m_disguised = true;
        object->setStatus(objectStatusBit(OBJECT_STATUS_DISGUISED), true);
        object->setModelConditionState(disguisedCondition);
    } else if (m_disguisePlayer != -1) {
        // The -1 records that the disguise is off, so a further call without a type does not
        // repeat the sound and the effect.
        m_disguisePlayer = -1;
        const auto* ai = dynamic_cast<const AIUpdate*>(object->getAI());
        // The reveal counts as a success when the object's current victim can still be found, and
        // as a failure when it has none.
        const bool hasTarget = ai != nullptr && findObject(ai->getCurrentVictimID()) != nullptr;
        if (own != nullptr)
            playLogicSoundAttached(
                own->findPerUnitSound(AsciiString(hasTarget ? "DisguiseRevealedSuccess" : "DisguiseRevealedFailure")),
                *object);
        if (getData().disguiseRevealFX != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtPosition(getData().disguiseRevealFX, *object->getPosition());
        m_disguised = false;
        object->setStatus(objectStatusBit(OBJECT_STATUS_DISGUISED), false);
        object->clearModelConditionState(disguisedCondition);
    }
    refreshLook();
}

void StealthUpdate::refreshLook()
{
    // The radar forgets the object and tracks it again, in the colour of its new look.
    if (TheLogicToClient != nullptr) {
        TheLogicToClient->radarUntrackObject(getObject()->getID());
        TheLogicToClient->radarTrackObject(getObject()->getID());
    }
    // Cleared even when there is no client, so that update does not try again each frame.
    m_lookPending = false;
}

// The early return keeps the garrisoned building from recalculating its apparent owner on frames
// where nothing changed, since update calls this each time it reaches its end. The bit is written
// before the building is told.
void StealthUpdate::setDetected(bool detected)
{
    Object* object = getObject();
    if (object->testStatus(OBJECT_STATUS_DETECTED) == detected)
        return;
    object->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED), detected);
    if (isGarrisoned(*object))
        object->getContainedBy()->getContain()->recalcApparentControllingPlayer();
}

// The order matters: a pending look first, then the disguise countdown, the reveal near a target,
// the grant's time, and at the end the two status bits. The early returns along the way skip the
// steps after them.
UpdateSleepTime StealthUpdate::update()
{
    Object* object = getObject();
    // Comes before the test of m_enabled, so the look is rebuilt after a load even if the module
    // then goes to sleep.
    if (m_lookPending)
        refreshLook();
    const Owner owner = stealthOwner();
    if (!m_enabled)
        return UPDATE_SLEEP_FOREVER;
    const StealthUpdateModuleData& data = getData();
    static const KindOfType mine = LogicHelpers::kindOf("MINE");
    if (m_transitionFrames > 0 && !object->hasKindOf(mine)) {
        // Counted down before the share is worked out. With a length of 30 the 15th update leaves
        // 15, which gives 1 - 15/30 = 0.5 and swaps the look; the 30th leaves 0. A length of 0
        // counts as finished instead of dividing by zero.
        --m_transitionFrames;
        const uint32_t length = m_fadingIn ? data.disguiseTransitionTime : data.disguiseRevealTransitionTime;
        const float done =
            length > 0 ? 1.0f - static_cast<float>(m_transitionFrames) / static_cast<float>(length) : 1.0f;
        // m_halfwayDone limits the swap to once per transition. It comes before the test for the
        // end because a length of 1 reaches both in the same update.
        if (done >= 0.5f && !m_halfwayDone) {
            swapDisguiseLook();
            m_halfwayDone = true;
        }
        // Only taking a disguise off ends here and switches the module off. After putting one on,
        // update carries on below and the object stays active.
        if (m_transitionFrames == 0 && !m_fadingIn) {
            m_enabled = false;
            object->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED) | objectStatusBit(OBJECT_STATUS_DETECTED),
                              false);
            return UPDATE_SLEEP_FOREVER;
        }
    } else if (m_transitionFrames == 0) {
        m_pulsePhase += m_pulseStep;
    }

    // Measured on the ground plane, so height does not matter, and a target at exactly the set
    // distance counts. A distance of 0 turns the check off.
    if (data.revealDistanceFromTarget > 0.0f)
        if (const auto* ai = dynamic_cast<const AIUpdate*>(object->getAI()))
            if (const Object* target = findObject(ai->getCurrentVictimID());
                target != nullptr && LogicHelpers::distance2D(*target->getPosition(), *object->getPosition()) <=
                                         data.revealDistanceFromTarget) {
                revealFor(0);
                return UPDATE_SLEEP_NONE;
            }

    // A grant of 3 frames is reduced to 2, 1 and 0 and ends in the third update. It ends sooner if
    // the AI's last command came from the player. grantStealth has already cleared the status bits
    // by then, and for an object that is its own stealth owner mayStealth fails below on the
    // missing CAN_STEALTH.
    if (m_grantFrames > 0) {
        --m_grantFrames;
        const auto* ai = dynamic_cast<const AIUpdate*>(object->getAI());
        if (ai != nullptr && ai->getLastCommandSource() == CMD_FROM_PLAYER)
            grantStealth(false, 0);
        else if (m_grantFrames == 0)
            grantStealth(false, 0);
    }

    const uint32_t now = currentFrame();
    if (mayStealth(*owner.object)) {
        // Stealth is permitted but the delay is still running, so the object is looked at again
        // next frame.
        if (m_stealthAllowedFrame > now)
            return UPDATE_SLEEP_NONE;
        if (!object->testStatus(OBJECT_STATUS_STEALTHED))
            playTypeSound(*object, TTAUDIO_soundStealthOn);
        object->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED), true);
    } else {
        // Each forbidden frame starts the delay afresh, so the full delay has to pass after the
        // last one. With a delay of 60 and a last refusal at frame 400, the object can hide at
        // 460.
        m_stealthAllowedFrame = framesFrom(now, owner.data->stealthDelay);
        if (object->testStatus(OBJECT_STATUS_STEALTHED))
            playTypeSound(*object, TTAUDIO_soundStealthOn);
        object->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED), false);
    }

    // The mark itself is no longer covered: with 530 the object is detected up to frame 529. The
    // sounds are chosen before setDetected because they depend on the old value of the bit.
    if (m_revealedUntil > now) {
        if (!object->testStatus(OBJECT_STATUS_DETECTED))
            playTypeSound(*object, TTAUDIO_soundStealthOff);
        setDetected(true);
    } else {
        if (object->testStatus(OBJECT_STATUS_DETECTED) && isLocalPlayer(object->getControllingPlayer()))
            playTypeSound(*object, TTAUDIO_soundStealthOn);
        setDetected(false);
    }
    return UPDATE_SLEEP_NONE;
}

// Answers for the local player, so the result differs from one machine to another and cannot drive
// state they must share. A missing local player, or one no longer in play, sees what an ally sees.
// A stealthed, undetected object is invisible to others and shown as friendly stealth to allies;
// once detected, both get a visible look.
StealthLook StealthUpdate::currentLook() const
{
    const Object* object = getObject();
    if (object->isEffectivelyDead() || !object->testStatus(OBJECT_STATUS_STEALTHED))
        return STEALTH_LOOK_NONE;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    const Team* team = object->getTeam();
    const bool allyView = local == nullptr || !local->isInPlay() ||
                          (team != nullptr && team->relationWithTeam(local->getDefaultTeam()) == ALLIES);
    // Allies see a disguiser as it is, and others see the disguise, so DETECTED plays no part for
    // this kind of module.
    if (getData().disguisesAsTeam)
        return allyView || m_disguiseType == nullptr ? STEALTH_LOOK_NONE : STEALTH_LOOK_DISGUISED_ENEMY;
    const bool detected = object->testStatus(OBJECT_STATUS_DETECTED);
    if (detected)
        return allyView ? STEALTH_LOOK_VISIBLE_FRIENDLY_DETECTED : STEALTH_LOOK_VISIBLE_DETECTED;
    return allyView ? STEALTH_LOOK_VISIBLE_FRIENDLY : STEALTH_LOOK_INVISIBLE;
}

// The order of these calls is the save format. New fields belong at the end behind a higher
// version, as the last two are; loading an older block leaves those at their present values.
void StealthUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_stealthAllowedFrame);
    xfer.xferUnsignedInt(m_revealedUntil);
    xfer.xferBool(m_enabled);
    xfer.xferReal(m_pulseStep);
    xfer.xferReal(m_pulsePhase);
    xfer.xferInt(m_disguisePlayer);
    // The disguise is saved by template name, since a pointer means nothing in another session. An
    // empty name stands for no disguise.
    AsciiString typeName = m_disguiseType != nullptr ? m_disguiseType->getName() : AsciiString();
    xfer.xferAsciiString(typeName);
    if (xfer.mode() == XFER_MODE_LOAD) {
        m_disguiseType = nullptr;
        if (!typeName.isEmpty()) {
            m_disguiseType = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(typeName) : nullptr;
            // A name that cannot be resolved stops the load. Going on would leave an object marked
            // as disguised without a type to show.
            if (m_disguiseType == nullptr)
                throw XFER_STATUS_UNKNOWN_NAME;
        }
    }
    xfer.xferUnsignedInt(m_transitionFrames);
    xfer.xferBool(m_halfwayDone);
    xfer.xferBool(m_fadingIn);
    xfer.xferBool(m_disguised);
    if (version >= 2)
        xfer.xferUnsignedInt(m_grantFrames);
    if (version >= 3)
        xfer.xferUnsignedInt(m_blackMarketCheckFrame);
}

// Sets a mark and leaves the work to the next update, which calls refreshLook before anything
// else.
void StealthUpdate::loadPostProcess()
{
    // Only the look is rebuilt after a load: the disguise's logic state came with the save.
    if (m_disguiseType != nullptr)
        m_lookPending = true;
}

// ---------------------------------------------------------------------------------------------
// StealthDetectorUpdate

void StealthDetectorUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = StealthDetectorUpdateModuleData;
    static const FieldParse table[] = {
        {"DetectionRate", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, detectionRate)},
        {"DetectionRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, detectionRange)},
        {"InitiallyDisabled", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, initiallyDisabled)},
        {"PingSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, pingSound)},
        {"LoudPingSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, loudPingSound)},
        {"IRBeaconParticleSysName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, irBeaconParticleSysName)},
        {"IRParticleSysName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, irParticleSysName)},
        {"IRBrightParticleSysName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, irBrightParticleSysName)},
        {"IRGridParticleSysName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, irGridParticleSysName)},
        {"IRParticleSysBone", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, irParticleSysBone)},
        {"ExtraRequiredKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, extraRequiredKindOf)},
        {"ExtraForbiddenKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, extraForbiddenKindOf)},
        {"CanDetectWhileGarrisoned", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, canDetectWhileGarrisoned)},
        {"CanDetectWhileContained", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, canDetectWhileContained)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

StealthDetectorUpdate::StealthDetectorUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    const StealthDetectorUpdateModuleData& data = getData();
    // With a rate of 30 the first scan falls 1 to 30 frames after creation. The lower limit of 1
    // keeps the random range valid for a rate of 0. A detector that starts disabled draws no
    // number and sleeps until setEnabled.
    m_enabled = !data.initiallyDisabled;
    // Spread the scans of one type's detectors over the period.
    setWakeFrame(getObject(), m_enabled
                                  ? getLogicRandomInt(1, static_cast<int>(std::max<uint32_t>(data.detectionRate, 1)),
                                                      __FILE__, __LINE__)
                                  : UPDATE_SLEEP_FOREVER);
}

// update does not look at m_enabled: it is the wake frame that stops or starts the scans, so the
// flag and the wake frame have to change together.
void StealthDetectorUpdate::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setWakeFrame(getObject(), enabled ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER);
}

// Tells the detecting player and the target's owner, each only on the machine where that player is
// local. The callbacks may run after this call has returned, so they hold object IDs and look the
// objects up again; if one is gone its sound is dropped but the message still appears.
void StealthDetectorUpdate::announceDiscovery(const Object& target) const
{
    // What each side is told is the client's business: it runs only when the radar takes the event.
    const Object* detector = getObject();
    if (TheLogicToClient == nullptr || detector->getRelationshipTo(&target) == ALLIES)
        return;
    const ObjectID detectorId = detector->getID();
    const ObjectID targetId = target.getID();
    const StealthUpdateInterface* stealth = target.getStealth();
    const int32_t enemyEva = stealth != nullptr ? stealth->getDetectionEvaEvent(false) : -1;
    const int32_t ownEva = stealth != nullptr ? stealth->getDetectionEvaEvent(true) : -1;
    if (isLocalPlayer(detector->getControllingPlayer()))
        TheLogicToClient->radarTryEvent(8, *target.getPosition(), [detectorId, enemyEva] {
            if (const Object* found = findObject(detectorId))
                playMiscSound(*found, &MiscAudio::stealthDiscoveredSound);
            TheLogicToClient->uiMessage(AsciiString("MESSAGE:StealthDiscovered"));
            if (enemyEva >= 0)
                TheLogicToClient->evaSetShouldPlay(enemyEva);
        });
    if (!isLocalPlayer(target.getControllingPlayer()))
        return;
    const auto neutralized = [targetId, ownEva] {
        if (const Object* found = findObject(targetId))
            playMiscSound(*found, &MiscAudio::stealthNeutralizedSound);
        TheLogicToClient->uiMessage(AsciiString("MESSAGE:StealthNeutralized"));
        if (ownEva >= 0)
            TheLogicToClient->evaSetShouldPlay(ownEva);
    };
    static const KindOfType mine = LogicHelpers::kindOf("MINE");
    static const KindOfType boobyTrap = LogicHelpers::kindOf("BOOBY_TRAP");
    static const KindOfType demoTrap = LogicHelpers::kindOf("DEMOTRAP");
    // For mines and traps the message depends on the radar taking the event. For other targets the
    // event and the message are both issued without asking.
    if (target.hasKindOf(mine) || target.hasKindOf(boobyTrap) || target.hasKindOf(demoTrap)) {
        TheLogicToClient->radarTryEvent(9, *target.getPosition(), neutralized);
    } else {
        TheLogicToClient->radarAddEvent(9, *target.getPosition(), 4.0f);
        TheLogicToClient->push(neutralized);
    }
}

// Reveals the target or, if it has no stealth module, the hidden occupants of a garrisonable one.
// The result says whether anything was found, which selects the ping sound.
bool StealthDetectorUpdate::detect(Object& target)
{
    const Object* detector = getObject();
    const uint32_t rate = getData().detectionRate;
    if (StealthUpdateInterface* stealth = target.getStealth()) {
        // Asked before the mark is moved. A target still detected from the previous scan is not
        // announced again.
        if (!target.testStatus(OBJECT_STATUS_DETECTED))
            announceDiscovery(target);
        // The extra frame closes the gap between scans. With a rate of 30, a scan at frame 100
        // marks up to 131, so the target still counts as detected at 130, when the next scan
        // renews it.
        stealth->markRevealed(rate + 1);
        return true;
    }
    const ContainModuleInterface* contain = target.getContain();
    if (contain == nullptr || !contain->isGarrisonable() || contain->getStealthUnitsContained() == 0)
        return false;
    bool found = false;
    // Works on a copy, so a change to the container's list during the loop cannot invalidate the
    // iteration.
    const std::list<Object*> occupants = *contain->getContainedItemsList();
    for (Object* occupant : occupants) {
        StealthUpdateInterface* stealth = occupant->getStealth();
        // Occupants of the detector's own player or of an ally are passed over, even though the
        // building itself came through the filter as enemy or neutral.
        if (stealth == nullptr || occupant->getControllingPlayer() == detector->getControllingPlayer() ||
            detector->getRelationshipTo(occupant) == ALLIES)
            continue;
        found = true;
        stealth->markRevealed(rate + 2);
    }
    return found;
}

UpdateSleepTime StealthDetectorUpdate::update()
{
    Object* object = getObject();
    const StealthDetectorUpdateModuleData& data = getData();
    if (object->isEffectivelyDead() || object->testStatus(OBJECT_STATUS_SOLD))
        return UPDATE_SLEEP_FOREVER;
    // Looks again each frame, so that scanning begins as soon as construction ends; a dead or sold
    // detector never resumes.
    if (object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return UPDATE_SLEEP_NONE;
    // The rate is an unsigned value from the data; the cap keeps it within what a sleep time can
    // express.
    const UpdateSleepTime period =
        static_cast<UpdateSleepTime>(std::min<uint32_t>(data.detectionRate, UPDATE_SLEEP_FOREVER));
    if (const Object* container = object->getContainedBy();
        container != nullptr && container->getContain() != nullptr) {
        const bool garrison = container->getContain()->isGarrisonable();
        // Garrisoned and otherwise contained detectors have separate permissions. A refused scan
        // still returns the normal period, so the rhythm continues after the object leaves.
        if ((garrison && !data.canDetectWhileGarrisoned) || (!garrison && !data.canDetectWhileContained))
            return period;
    }
    if (ThePartitionManager == nullptr)
        return period;
    // A range of 0 means the object's own vision range, asked afresh for each scan.
    const float radius = data.detectionRange > 0.0f ? data.detectionRange : object->getVisionRange();
    PartitionFilterStealthedOrStealthGarrisoned hidden;
    PartitionFilterRelationship enemiesOrNeutral(*object, PartitionFilterRelationship::ALLOW_ENEMIES |
                                                              PartitionFilterRelationship::ALLOW_NEUTRAL);
    PartitionFilterList<4> filters;
    // The list receives pointers to filters on the stack, so these must live until the iteration
    // is over.
    filters.add(&hidden);
    filters.add(&enemiesOrNeutral);
    std::unique_ptr<SimpleObjectIterator> near(
        ThePartitionManager->iterateObjectsNearObject(*object, radius, FROM_CENTER_2D, filters.get(), ITER_FASTEST));
    bool found = false;
    if (near) {
        for (Object* other = near->first(); other != nullptr; other = near->next()) {
            if (other->isEffectivelyDead() || other->isOffMap() != object->isOffMap())
                continue;
            // One of the required kinds is enough and an empty set requires nothing, while a
            // single forbidden kind rules the object out.
            if ((data.extraRequiredKindOf.any() && !other->hasAnyKindOf(data.extraRequiredKindOf)) ||
                other->hasAnyKindOf(data.extraForbiddenKindOf))
                continue;
            // detect stands first because || skips its right side once the left is true. The other
            // way round, only the first hidden object would be revealed.
            found = detect(*other) || found;
        }
    }
    // The ping is heard by whoever sees the detector; a hidden detector of another player stays quiet.
    if (!object->testStatus(OBJECT_STATUS_STEALTHED) || isLocalPlayer(object->getControllingPlayer()))
        playLogicSoundAttached(found ? data.loudPingSound : data.pingSound, *object);
    return period;
}

void StealthDetectorUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_enabled);
}

// ---------------------------------------------------------------------------------------------
// GrantStealthBehavior

GrantStealthBehaviorModuleData::GrantStealthBehaviorModuleData()
{
    // Starts with each kind set, so data without a KindOf line restricts nothing; an empty mask
    // would match no object.
    for (KindOfType bit = 0; bit < KindOfMaskType::BIT_COUNT; ++bit)
        kindOf.set(bit);
}

void GrantStealthBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = GrantStealthBehaviorModuleData;
    // RadiusGrowRate is a plain distance added per update. It does not go through parsePerSecond
    // as MoveThresholdSpeed does.
    static const FieldParse table[] = {
        {"StartRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, startRadius)},
        {"FinalRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, finalRadius)},
        {"RadiusGrowRate", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, radiusGrowRate)},
        {"KindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, kindOf)},
        {"RadiusParticleSystemName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, radiusParticleSystemName)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

GrantStealthBehavior::GrantStealthBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // update adds the growth before it searches, so the first circle is already one step larger
    // than this radius.
    m_currentRadius = getData().startRadius;
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

UpdateSleepTime GrantStealthBehavior::update()
{
    Object* object = getObject();
    if (object->isEffectivelyDead())
        return UPDATE_SLEEP_FOREVER;
    const GrantStealthBehaviorModuleData& data = getData();
    m_currentRadius += data.radiusGrowRate;
    // The last step is cut to the final radius. Starting at 0 with a growth of 10 and a final
    // radius of 25, the searches use 10, 20 and 25, and the object is destroyed after the third.
    // The growth has to be positive unless the start already reaches the final radius, or the
    // circle never ends.
    const bool ended = m_currentRadius >= data.finalRadius;
    if (ended)
        m_currentRadius = data.finalRadius;
    if (ThePartitionManager != nullptr) {
        PartitionFilterRelationship allies(*object, PartitionFilterRelationship::ALLOW_ALLIES);
        PartitionFilterAlive alive;
        PartitionFilterList<3> filters;
        filters.add(&allies);
        filters.add(&alive);
        std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearObject(
            *object, m_currentRadius, FROM_CENTER_2D, filters.get(), ITER_FASTEST));
        if (near)
            for (Object* other = near->first(); other != nullptr; other = near->next()) {
                if (other == object || other->isOffMap() != object->isOffMap() || !other->hasAnyKindOf(data.kindOf))
                    continue;
                if (StealthUpdateInterface* stealth = other->getStealth()) {
                    // Objects inside the circle are granted stealth again on each pass. The 0
                    // makes the grant open-ended, so it also replaces a grant with a time limit.
                    stealth->grantStealth(true, 0);
                    if (TheLogicToClient != nullptr)
                        TheLogicToClient->drawableFlashAsSelected(other->getDrawable());
                }
            }
    }
    if (!ended)
        return UPDATE_SLEEP_NONE;
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyObject(object);
    return UPDATE_SLEEP_FOREVER;
}

void GrantStealthBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    // Saved as raw bytes, so the size of this ID is part of the save format.
    xfer.xferUser(&m_particleSystemId, sizeof(m_particleSystemId));
    xfer.xferReal(m_currentRadius);
}
