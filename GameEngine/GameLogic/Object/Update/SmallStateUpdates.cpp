/*
 * Runs four object modules: a check for a nearby enemy, the steering poses of a turning object, a
 * ground decal and slow self-healing. The first two return UPDATE_SLEEP_NONE from update and keep
 * their own countdown or earliest-change frame. The other two can sleep without limit, and
 * createRadiusDecal or onDamage then sets a new wake frame from outside update. Delays of the
 * polling modules come from their parsed module data, while the healing rate and delay are read
 * from the global data at each use.
 */
#include "GameEngine/GameLogic/Object/Update/SmallStateUpdates.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

using LogicHelpers::currentFrame;

const int MODELCONDITION_ENEMYNEAR = ModelConditionFlags::bitOf("ENEMYNEAR");
// These are bit numbers handed straight to the model condition calls. AnimationSteeringUpdate
// keeps the same numbers in m_current, where -1 stands for no condition.
constexpr int32_t CENTER_TO_LEFT = 96;
constexpr int32_t LEFT_TO_CENTER = 97;
constexpr int32_t CENTER_TO_RIGHT = 98;
constexpr int32_t RIGHT_TO_CENTER = 99;

// Without global data the rate is 0, which the constructor and onDamage both take as regeneration
// switched off.
float regenerationPerSecond()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->baseRegenHealthPercentPerSecond : 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// EnemyNearUpdate

void EnemyNearUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"ScanDelayTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(EnemyNearUpdateModuleData, scanDelayTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    // The base offset is 0 because the table's offsets are already measured from the start of the
    // whole data class.
    chain.add(table, 0);
}

EnemyNearUpdate::EnemyNearUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Spread the searches of one type's objects over the scan interval.
    m_scanCountdown =
        static_cast<uint32_t>(getLogicRandomInt(0, static_cast<int>(getData().scanDelayTime), __FILE__, __LINE__));
}

UpdateSleepTime EnemyNearUpdate::update()
{
    Object* object = getObject();
    // The search runs on the update that finds the countdown at 0. With a delay of 30, the 30
    // updates after a search only count down and the next one searches; a delay of 0 searches on
    // every update.
    if (m_scanCountdown != 0) {
        --m_scanCountdown;
        return UPDATE_SLEEP_NONE;
    }
    m_scanCountdown = getData().scanDelayTime;
    const bool wasNear = m_enemyNear;
    // An object without an AI counts as having no enemy near, so a condition set earlier is
    // cleared at the next scan.
    m_enemyNear = TheAI != nullptr && object->getAI() != nullptr &&
                  TheAI->findClosestEnemy(*object, object->getVisionRange(), ENEMY_SEARCH_LINE_OF_SIGHT, nullptr,
                                          nullptr) != nullptr;
    // The object is touched only when the answer flips, so m_enemyNear must stay in step with the
    // condition the object shows.
    if (m_enemyNear != wasNear) {
        if (m_enemyNear)
            object->setModelConditionState(MODELCONDITION_ENEMYNEAR);
        else
            object->clearModelConditionState(MODELCONDITION_ENEMYNEAR);
    }
    return UPDATE_SLEEP_NONE;
}

void EnemyNearUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_scanCountdown);
    xfer.xferBool(m_enemyNear);
}

// ---------------------------------------------------------------------------------------------
// AnimationSteeringUpdate

void AnimationSteeringUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"MinTransitionTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(AnimationSteeringUpdateModuleData, minTransitionTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

UpdateSleepTime AnimationSteeringUpdate::update()
{
    Object* object = getObject();
    const auto* physics = dynamic_cast<const PhysicsBehavior*>(object->getPhysics());
    const uint32_t now = currentFrame();
    // An object without this kind of physics stays awake but never changes pose.
    if (physics == nullptr || now < m_nextChangeFrame)
        return UPDATE_SLEEP_NONE;
    const int32_t turning = physics->getTurning();
    int32_t next = m_current;
    // A turn passes through three stages: turning, returning to centre, none. A left turn that
    // flips straight to the right still goes 96, then 97, and cannot reach 98 until the turning
    // value has read 0 once.
    switch (m_current) {
    case -1: next = turning > 0 ? CENTER_TO_LEFT : turning < 0 ? CENTER_TO_RIGHT : -1; break;
    case CENTER_TO_LEFT:
        if (turning <= 0)
            next = LEFT_TO_CENTER;
        break;
    case CENTER_TO_RIGHT:
        if (turning >= 0)
            next = RIGHT_TO_CENTER;
        break;
    // Reached with LEFT_TO_CENTER or RIGHT_TO_CENTER held. Both are cleared without asking which
    // one was set, and the change frame becomes the current one so that the next update may start
    // a new turn.
    default: // straightening out
        if (turning == 0) {
            object->clearModelConditionState(LEFT_TO_CENTER);
            object->clearModelConditionState(RIGHT_TO_CENTER);
            m_current = -1;
            m_nextChangeFrame = now;
        }
        return UPDATE_SLEEP_NONE;
    }
    if (next == m_current)
        return UPDATE_SLEEP_NONE;
    // From a held pose, old and new are swapped in one call; from -1 there is no old bit to clear.
    if (m_current != -1)
        object->clearAndSetModelConditionState(m_current, next);
    else
        object->setModelConditionState(next);
    m_current = next;
    // With a minimum of 10 frames, a change at frame 100 makes updates return early until frame
    // 110, even if the object stops turning in between.
    m_nextChangeFrame = now + getData().minTransitionTime;
    return UPDATE_SLEEP_NONE;
}

// ---------------------------------------------------------------------------------------------
// RadiusDecalUpdate

void RadiusDecalUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    // Holds just the terminator, as this module has no settings beyond those of its base.
    static const FieldParse table[] = {{nullptr, nullptr, nullptr, 0}};
    chain.add(table, 0);
}

RadiusDecalUpdate::RadiusDecalUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void RadiusDecalUpdate::createRadiusDecal(const RadiusDecalTemplate& decal, float radius, const Coord3D& position)
{
    Object* object = getObject();
    const Player* player = object->getControllingPlayer();
    // The -1 and 0 are mere fillers: without a player, createDecal gets a null owner instead of
    // this struct.
    const RadiusDecalOwner owner{player != nullptr ? player->getPlayerIndex() : -1,
                                 player != nullptr ? player->getPlayerColor() : 0};
    decal.createDecal(position, radius, player != nullptr ? &owner : nullptr, m_decal);
    // An empty decal has nothing to animate, so the module goes back to sleep rather than updating
    // each frame.
    setWakeFrame(object, m_decal.isEmpty() ? UPDATE_SLEEP_FOREVER : UPDATE_SLEEP_NONE);
}

UpdateSleepTime RadiusDecalUpdate::update()
{
    // With the kill flag set, the object must already have IS_ATTACKING at the first update after
    // the decal is made, or the decal vanishes at once. Without the flag, this branch is taken on
    // every update.
    if (!m_killWhenNoLongerAttacking || getObject()->testStatus(OBJECT_STATUS_IS_ATTACKING)) {
        m_decal.update(currentFrame());
        return UPDATE_SLEEP_NONE;
    }
    m_decal.clear();
    return UPDATE_SLEEP_FOREVER;
}

void RadiusDecalUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    m_decal.xfer(xfer);
    xfer.xferBool(m_killWhenNoLongerAttacking);
}

// ---------------------------------------------------------------------------------------------
// BaseRegenerateUpdate

void BaseRegenerateUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {{nullptr, nullptr, nullptr, 0}};
    chain.add(table, 0);
}

BaseRegenerateUpdate::BaseRegenerateUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Starts awake when there is a rate, so an object created below full health heals without
    // having to be hit first.
    setWakeFrame(getObject(), regenerationPerSecond() != 0.0f ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER);
}

void BaseRegenerateUpdate::onDamage(const DamageInfo* damage)
{
    // Null damage information counts as an ordinary hit and starts the delay.
    const bool heals = damage != nullptr && damage->in.damageType == DAMAGE_HEALING;
    if (regenerationPerSecond() > 0.0f && !heals) {
        const uint32_t delay = TheWritableGlobalData != nullptr ? TheWritableGlobalData->baseRegenDelay : 0;
        // Each hit sets the wake frame anew, so healing resumes only after a full delay without
        // damage.
        setWakeFrame(getObject(), static_cast<UpdateSleepTime>(delay));
    } else {
        setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
    }
}

UpdateSleepTime BaseRegenerateUpdate::update()
{
    Object* object = getObject();
    // Tested before health and sale so that the module keeps polling during construction instead
    // of falling asleep for good.
    if (object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return UPDATE_SLEEP_NONE;
    const BodyModuleInterface* body = object->getBodyModule();
    // The comparison is exact: healing goes on until health equals the maximum. After this sleep,
    // onDamage is what starts it again.
    if (object->testStatus(OBJECT_STATUS_SOLD) || body == nullptr || body->getHealth() == body->getMaxHealth())
        return UPDATE_SLEEP_FOREVER;
    // The 3.0 is HEAL_INTERVAL written out, so the two must change together. With 1000 maximum
    // health and a rate of 0.01, each call heals 1 point, and ten calls in 30 frames give 10.
    object->attemptHealing(body->getMaxHealth() * regenerationPerSecond() * 3.0f / 30.0f, object);
    return HEAL_INTERVAL;
}
