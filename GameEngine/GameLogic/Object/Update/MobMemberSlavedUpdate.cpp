/*
 * Keeps a mob member close to its master and lends it the master's target. update() kills a member
 * whose master is gone and, once the counter reaches CHECK_FRAMES, hands over to stayNearMaster().
 * There the distance decides: beyond the catch-up radius the member only chases, while within it a
 * member that is not busy may pick its own target or attack the victim remembered from the master.
 * Master and victim are held as IDs and looked up again at each check, so either may vanish in
 * between.
 */
#include "GameEngine/GameLogic/Object/Update/MobMemberSlavedUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/SlavedUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

// The nexus's goal counts as none below this length; the member keeps its own goal within this of it.
constexpr float NO_GOAL_LENGTH = 1.0f;
constexpr float SAME_GOAL_DISTANCE = 50.0f;
constexpr int32_t MOB_ATTACK_SHOTS = 999;

float speedOf(const Object& object)
{
    const auto* physics = dynamic_cast<const PhysicsBehaviorInterface*>(object.getPhysics());
    return physics != nullptr ? physics->speedMagnitude() : 0.0f;
}

float lengthOf(const Coord3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float distanceBetween(const Coord3D& a, const Coord3D& b)
{
    return lengthOf(Coord3D{a.x - b.x, a.y - b.y, a.z - b.z});
}

SpawnBehaviorInterface* spawnerOf(const Object& object)
{
    for (BehaviorModule* module : object.getModules())
        if (SpawnBehaviorInterface* spawn = module->getSpawnBehavior())
            return spawn;
    return nullptr;
}

} // namespace

void MobMemberSlavedUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = MobMemberSlavedUpdateModuleData;
    // The bail time is read as a plain count, not converted from milliseconds: it is compared with
    // a timer that grows by at most one per distance check.
    static const FieldParse table[] = {
        {"MustCatchUpRadius", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, mustCatchUpRadius)},
        {"NoNeedToCatchUpRadius", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, noNeedToCatchUpRadius)},
        {"Squirrelliness", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, squirrelliness)},
        {"CatchUpCrisisBailTime", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, catchUpCrisisBailTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The random start of the counter spreads the distance checks of members created together over
// different frames.
MobMemberSlavedUpdate::MobMemberSlavedUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // The draws keep their place in the logic sequence: the counter, then red, green and blue.
    m_framesToWait = getLogicRandomInt(0, 20, __FILE__, __LINE__);
    m_colour.x = getLogicRandomReal(0.2f, 0.4f, __FILE__, __LINE__);
    m_colour.y = getLogicRandomReal(0.2f, 0.4f, __FILE__, __LINE__);
    m_colour.z = getLogicRandomReal(0.2f, 0.4f, __FILE__, __LINE__);
    m_squirrelliness = std::clamp(getData().squirrelliness, 0.0f, 1.0f);
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

void MobMemberSlavedUpdate::attachToMaster(const Object* master)
{
    if (master != nullptr)
        m_masterID = master->getID();
}

void MobMemberSlavedUpdate::onMasterDeath(const DamageInfo*)
{
    // Only the link and the slave hold are cleared here; the next update() finds no master and
    // kills the member.
    m_masterID = INVALID_ID;
    clearSlaveHold(*getObject());
}

void MobMemberSlavedUpdate::onMasterDamaged(const DamageInfo* damage)
{
    notifySlaveOfMasterDamage(*getObject(), damage);
}

UpdateSleepTime MobMemberSlavedUpdate::update()
{
    Object* member = getObject();
    if (member == nullptr)
        return UPDATE_SLEEP_NONE;
    Object* master =
        m_masterID != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_masterID) : nullptr;
    if (master == nullptr) {
        m_masterID = INVALID_ID;
        clearSlaveHold(*member);
        member->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        return UPDATE_SLEEP_NONE;
    }
    if (member->getAI() == nullptr || master->getAI() == nullptr)
        return UPDATE_SLEEP_NONE;

    static const int upgraded = ModelConditionFlags::bitOf("WEAPONSET_PLAYER_UPGRADE");
    // Sits ahead of the counter, so an upgraded member loses these firing conditions on each
    // update and not just on each distance check.
    if (member->getModelConditionFlags().test(upgraded)) {
        ModelConditionFlags firing;
        for (const char* name : {"PREATTACK_A", "FIRING_A", "BETWEEN_FIRING_SHOTS_A", "RELOADING_A", "USING_WEAPON_A"})
            firing.set(ModelConditionFlags::bitOf(name), true);
        member->clearModelConditionFlags(firing);
    }

    if (++m_framesToWait < CHECK_FRAMES)
        return UPDATE_SLEEP_NONE;
    m_framesToWait = 0;
    // stayNearMaster() dereferences this same cast unchecked, so the null test here must come
    // first.
    AIUpdate* ai = dynamic_cast<AIUpdate*>(member->getAI());
    if (ai == nullptr || ai->getCurrentLocomotor() == nullptr)
        return UPDATE_SLEEP_NONE;
    stayNearMaster(*member, *master);
    return UPDATE_SLEEP_NONE;
}

void MobMemberSlavedUpdate::stayNearMaster(Object& member, Object& master)
{
    AIUpdate& ai = *dynamic_cast<AIUpdate*>(member.getAI());
    AIUpdate* masterAI = dynamic_cast<AIUpdate*>(master.getAI());
    const ObjectID own = ai.getCurrentVictimID();
    // The victim stays remembered after the master's attack ends, until the idle branch further
    // down clears it.
    if (masterAI != nullptr && masterAI->isAttacking() && masterAI->getStateMachine() != nullptr &&
        masterAI->getStateMachine()->getGoalObjectID() != INVALID_ID)
        m_primaryVictimID = masterAI->getStateMachine()->getGoalObjectID();
    Object* remembered = m_primaryVictimID != INVALID_ID ? TheGameLogic->findObjectByID(m_primaryVictimID) : nullptr;

    const Data& data = getData();
    const float gap = distanceBetween(*member.getPosition(), *master.getPosition());
    const float catchUp = static_cast<float>(data.mustCatchUpRadius);
    if (gap * gap > catchUp * catchUp) {
        if (master.getAI()->isBusyOrMoving()) {
            ai.chooseLocomotorSet(speedOf(master) > speedOf(member) ? LOCOMOTORSET_WANDER : LOCOMOTORSET_PANIC);
            const Coord3D goal = masterAI != nullptr && masterAI->getStateMachine() != nullptr
                                     ? *masterAI->getStateMachine()->getGoalPosition()
                                     : Coord3D{};
            // A zero goal sends the member to the master itself. Otherwise it heads for the
            // master's goal, with a new order only if that lies more than 50 from its own, so the
            // move is not restarted at each check. Goals (100, 100, 0) and (130, 140, 0) are
            // exactly 50 apart, so the old order stands.
            if (lengthOf(goal) < NO_GOAL_LENGTH)
                ai.commandMoveToPosition(*master.getPosition(), CMD_FROM_AI);
            else if (ai.getStateMachine() == nullptr ||
                     distanceBetween(*ai.getStateMachine()->getGoalPosition(), goal) > SAME_GOAL_DISTANCE)
                ai.commandMoveToPosition(goal, CMD_FROM_AI);
        } else {
            ai.chooseLocomotorSet(LOCOMOTORSET_PANIC);
            ai.commandMoveToPosition(*master.getPosition(), CMD_FROM_AI);
        }
        // Nine times the squared radius means three times the distance: with a radius of 50,
        // beyond 150. The timer counts such checks. With a bail time of 30, the 11th to the 30th
        // order the member straight to the master and the 31st kills it. Between one and three
        // radii the timer keeps its value.
        if (gap * gap > 9.0f * catchUp * catchUp) {
            ++m_catchUpCrisisTimer;
            if (m_catchUpCrisisTimer > data.catchUpCrisisBailTime)
                member.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
            else if (m_catchUpCrisisTimer > data.catchUpCrisisBailTime / 3)
                ai.commandMoveToPosition(*master.getPosition(), CMD_FROM_AI);
        }
        return;
    }

    m_catchUpCrisisTimer = 0;
    // A busy member is left to its task; draws 1, 2 and 3 merely change its locomotor set.
    if (ai.isBusyOrMoving()) {
        switch (getLogicRandomInt(0, 10, __FILE__, __LINE__)) {
        case 1: ai.chooseLocomotorSet(LOCOMOTORSET_WANDER); break;
        case 2: ai.chooseLocomotorSet(LOCOMOTORSET_PANIC); break;
        case 3: ai.chooseLocomotorSet(LOCOMOTORSET_NORMAL); break;
        default: break;
        }
        return;
    }
    if (const SpawnBehaviorInterface* spawner = spawnerOf(master)) {
        if (master.getAI()->isIdle()) {
            // Both the ID and the local pointer are cleared, or the last step could send the
            // member straight back at the old victim.
            ai.aiIdle(CMD_FROM_AI);
            m_primaryVictimID = INVALID_ID;
            remembered = nullptr;
        } else if (spawner->maySlaveActAlone(m_squirrelliness) && ai.getLastCommandSource() != CMD_FROM_AI) {
            // Reached only if the last order did not come from the AI, as the orders given in this
            // class do. A target equal to the current victim needs no new order.
            Object* target = ai.getNextMoodTarget(false, false);
            if (target != nullptr && target->getID() != own) {
                ai.commandAttackObject(target, MOB_ATTACK_SHOTS, CMD_FROM_AI);
                m_isSelfTasking = true;
                return;
            }
        }
    }
    // A member that already had a victim when the check began keeps it; only one without joins in
    // on the remembered one.
    if (own == INVALID_ID && remembered != nullptr) {
        ai.commandAttackObject(remembered, MOB_ATTACK_SHOTS, CMD_FROM_AI);
        m_isSelfTasking = false;
    }
}

void MobMemberSlavedUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_masterID);
    xfer.xferInt(m_framesToWait);
    // Transferred to hold its place in the save: without it the fields that follow would be read
    // from the wrong position.
    xfer.xferUser(&m_unusedWord, sizeof(m_unusedWord));
    xfer.xferReal(m_colour.x);
    xfer.xferReal(m_colour.y);
    xfer.xferReal(m_colour.z);
    xfer.xferObjectID(m_primaryVictimID);
    xfer.xferReal(m_squirrelliness);
    xfer.xferBool(m_isSelfTasking);
    xfer.xferUnsignedInt(m_catchUpCrisisTimer);
}
