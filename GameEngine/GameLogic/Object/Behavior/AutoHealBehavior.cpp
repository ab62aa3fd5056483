/*
 * Heals objects on a timer: update returns the length of its own next sleep, and other methods
 * move the wake frame. The constructor and upgradeImplementation give the first wake, update picks
 * one of three modes (whole player, radius, self) and passes its targets to healObject. A self
 * healer at full health sleeps forever and depends on onDamage to wake it. m_nextHealFrame does
 * not drive update; onDamage reads it to tell whether an interval is still running. Particles and
 * icons are handed to the client through TheLogicToClient.
 */
#include "GameEngine/GameLogic/Object/Behavior/AutoHealBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <memory>
#include <vector>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::framesAfter;

// The world animation's option bit that fades it out.
constexpr int32_t HEALED_ANIMATION_FADE = 1;
// The script flag that switches the icons drawn over objects.
constexpr int32_t DRAW_ICON_UI_FLAG = 1;

} // namespace

// Sets every kind bit, so a definition without KindOf accepts any kind; the test in wantsHealing
// asks for at least one shared bit, which an empty mask could not give.
AutoHealBehaviorModuleData::AutoHealBehaviorModuleData()
{
    for (int bit = 0; bit < KindOfMaskType::BIT_COUNT; ++bit)
        kindOf.set(static_cast<KindOfType>(bit));
}

void AutoHealBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = AutoHealBehaviorModuleData;
    static const FieldParse table[] = {
        {"StartsActive", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, startsActive)},
        {"SingleBurst", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, singleBurst)},
        {"HealingAmount", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, healingAmount)},
        {"HealingDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, healingDelay)},
        {"StartHealingDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, startHealingDelay)},
        {"Radius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, radius)},
        {"KindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, kindOf)},
        {"ForbiddenKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, forbiddenKindOf)},
        {"RadiusParticleSystemName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, radiusParticleSystemName)},
        {"UnitHealPulseParticleSystemName", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, unitHealPulseParticleSystemName)},
        {"AffectsWholePlayer", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, affectsWholePlayer)},
        {"SkipSelfForHealing", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, skipSelfForHealing)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // These entries hold offsets within UpgradeMuxData, so the member's own offset is added; the
    // table above already counts from the start of the module data and takes 0.
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, upgradeMuxData));
}

AutoHealBehavior::AutoHealBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    const Data& data = getData();
    Object* object = getObject();
    // The closure holds copies of the id, name and position, because it may run after this call
    // has returned and must not refer to the object.
    if (!data.radiusParticleSystemName.isEmpty() && TheLogicToClient != nullptr)
        TheLogicToClient->push([id = object->getID(), group = particleGroup(), name = data.radiusParticleSystemName,
                                at = *object->getPosition()] {
            if (TheDamageParticleClient != nullptr)
                TheDamageParticleClient->createParticleSystemAt(id, group, name, at);
        });
    // Without StartsActive the module sleeps until upgradeImplementation wakes it. With a delay of
    // 60 frames the first heal of a starting module falls between 1 and 60 frames ahead. The wake
    // is set last, so it replaces one that forceApply may have caused.
    UpdateSleepTime wake = UPDATE_SLEEP_FOREVER;
    if (data.startsActive) {
        forceApply();
        // Healers made together do not all heal on one frame. Without a delay the one heal comes on
        // the next frame.
        wake = healingDelaySleep() != UPDATE_SLEEP_FOREVER
                   ? getLogicRandomInt(1, static_cast<int>(data.healingDelay), __FILE__, __LINE__)
                   : UPDATE_SLEEP_NONE;
    }
    setWakeFrame(object, wake);
}

UpdateSleepTime AutoHealBehavior::healingDelaySleep() const
{
    // The comparison is unsigned and comes before the cast, so the default 0xFFFFFFFF turns into
    // forever and not into a number outside the sleep range.
    const uint32_t delay = getData().healingDelay;
    return delay >= static_cast<uint32_t>(UPDATE_SLEEP_FOREVER) ? UPDATE_SLEEP_FOREVER
                                                                : static_cast<UpdateSleepTime>(delay);
}

// Needed because update sleeps forever while the trigger has not fired. If healing is halted, the
// extra update just goes back to sleep.
void AutoHealBehavior::upgradeImplementation()
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Filter for the radius and whole-player modes. Self healing does not come through here: it makes
// its own health test and ignores the kind masks and SkipSelfForHealing. A forbidden kind wins
// over a wanted one.
bool AutoHealBehavior::wantsHealing(const Object& healer, const Object& candidate) const
{
    const Data& data = getData();
    const BodyModuleInterface* body = candidate.getBodyModule();
    if (body == nullptr || body->getHealth() >= body->getMaxHealth())
        return false;
    if (!candidate.hasAnyKindOf(data.kindOf) || candidate.hasAnyKindOf(data.forbiddenKindOf))
        return false;
    return !(data.skipSelfForHealing && &candidate == &healer);
}

void AutoHealBehavior::healObject(Object& healer, Object& target)
{
    // Tested for each target, so a halt that comes while update is walking its list stops the rest
    // and their turns do not overwrite HALTED_HEAL_FRAME.
    if (m_halted)
        return;
    const Data& data = getData();
    const float amount = static_cast<float>(data.healingAmount);
    // Whole-player healing with no Radius also takes the plain path. With a Radius the claim lasts
    // one healing interval, which ties its length to the pace of update.
    if (data.radius == 0.0f)
        target.attemptHealing(amount, &healer);
    else
        target.attemptHealingFromSoleBenefactor(amount, &healer, data.healingDelay);
    if (!data.unitHealPulseParticleSystemName.isEmpty() && TheLogicToClient != nullptr)
        TheLogicToClient->push([id = target.getID(), group = particleGroup(),
                                name = data.unitHealPulseParticleSystemName, at = *target.getPosition()] {
            if (TheDamageParticleClient != nullptr)
                TheDamageParticleClient->createParticleSystemAt(id, group, name, at);
        });
    // At frame 1000 with a delay of 60 this gives 1060. Targets healed in the same update write
    // the same value.
    m_nextHealFrame = framesAfter(currentFrame(), data.healingDelay);
}

void AutoHealBehavior::showHealedAnimation(const Object& target) const
{
    const GlobalData* settings = TheWritableGlobalData;
    if (settings == nullptr || settings->getHealedAnimationName.isEmpty() || TheLogicToClient == nullptr ||
        TheGameLogic == nullptr || !TheGameLogic->getScriptFlag(DRAW_ICON_UI_FLAG))
        return;
    // The icon starts at the top of the object: a position at height 10 with 15 of geometry above
    // it gives 25.
    Coord3D at = *target.getPosition();
    at.z += target.getGeometryInfo().getMaxHeightAbovePosition();
    TheLogicToClient->uiAddWorldAnimation(settings->getHealedAnimationName, at, HEALED_ANIMATION_FADE,
                                          settings->getHealedAnimationTime, settings->getHealedAnimationZRise);
}

UpdateSleepTime AutoHealBehavior::update()
{
    Object* healer = getObject();
    // Forever is not final here: a later setWakeFrame, such as the one in upgradeImplementation,
    // runs update again.
    if (m_halted || !hasApplied() || healer == nullptr || healer->isEffectivelyDead())
        return UPDATE_SLEEP_FOREVER;
    const Data& data = getData();
    // With the default delay the interval never ends: one heal, then sleep for good.
    const UpdateSleepTime interval = healingDelaySleep();

    // Tested before the radius, so this mode wins when both are set, and SingleBurst has no effect
    // in it.
    if (data.affectsWholePlayer) {
        if (const Player* player = healer->getControllingPlayer()) {
            // Targets are gathered before the first heal, so nothing a heal sets off can disturb
            // the walk through the team lists.
            std::vector<Object*> collected;
            player->forEachTeam([&](Team& team) {
                for (Object* member = team.getFirstMember(); member != nullptr; member = member->getNextTeamMember())
                    if (!member->isEffectivelyDead() && member->getControllingPlayer() == player &&
                        !member->isOffMap() && wantsHealing(*healer, *member))
                        collected.push_back(member);
            });
            for (Object* member : collected)
                healObject(*healer, *member);
        }
        // Returned even when nobody needed healing, so the module keeps looking once per interval.
        return interval;
    }

    if (data.radius != 0.0f) {
        if (ThePartitionManager != nullptr) {
            PartitionFilterRelationship allies(*healer, PartitionFilterRelationship::ALLOW_ALLIES);
            PartitionFilterSameMapStatus sameMap(*healer);
            PartitionFilterAlive alive;
            // The search reads this list up to the null entry. The filters are locals declared
            // before the iterator and so outlive it.
            PartitionFilter* filters[] = {&allies, &sameMap, &alive, nullptr};
            std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
                *healer->getPosition(), data.radius, FROM_CENTER_2D, filters, ITER_FASTEST));
            if (found != nullptr)
                for (Object* other = found->first(); other != nullptr; other = found->next()) {
                    if (!wantsHealing(*healer, *other))
                        continue;
                    healObject(*healer, *other);
                    if (data.singleBurst)
                        showHealedAnimation(*other);
                }
        }
        // A single burst is spent even if no ally was in reach; onDamage does not wake a module
        // with a radius.
        return data.singleBurst ? UPDATE_SLEEP_FOREVER : interval;
    }

    const BodyModuleInterface* body = healer->getBodyModule();
    // No polling at full health: the next damage wakes the module through onDamage.
    if (body == nullptr || body->getHealth() >= body->getMaxHealth())
        return UPDATE_SLEEP_FOREVER;
    healObject(*healer, *healer);
    return interval;
}

// Reschedules a self healer. With a start delay of 90 frames, hits at frames 100 and 150 move the
// heal from 190 to 240, since each hit counts the delay anew.
void AutoHealBehavior::onDamage(const DamageInfo*)
{
    const Data& data = getData();
    if (m_halted || !hasApplied() || data.radius != 0.0f)
        return;
    UpdateSleepTime delay = static_cast<UpdateSleepTime>(
        data.startHealingDelay >= static_cast<uint32_t>(UPDATE_SLEEP_FOREVER) ? UPDATE_SLEEP_FOREVER
                                                                              : data.startHealingDelay);
    // Without a start delay a hit must not shorten the interval: with the next heal at 1060, a hit
    // at 1030 changes nothing, while one at 1100 wakes the module at once. Otherwise frequent hits
    // would speed up healing.
    if (delay == 0) {
        if (m_nextHealFrame >= currentFrame())
            return; // the running interval continues
        delay = UPDATE_SLEEP_NONE;
    }
    setWakeFrame(getObject(), delay);
}

void AutoHealBehavior::revokeActivation()
{
    // No wake frame is needed, as update sees the missing trigger and goes to sleep. The zeroed
    // frame lies in the past, so an old interval cannot hold back onDamage after the trigger fires
    // again.
    setUpgradeApplied(false);
    m_nextHealFrame = 0;
}

void AutoHealBehavior::haltHealing()
{
    // Nothing in this class clears the flag except loading a save, and update, healObject and
    // onDamage each test it.
    m_halted = true;
    m_nextHealFrame = HALTED_HEAL_FRAME;
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void AutoHealBehavior::onDelete()
{
    // Must name the same group as the constructor used, or the standing system would stay behind
    // on the client.
    if (!getData().radiusParticleSystemName.isEmpty())
        removeClientParticleSystems(getObject(), particleGroup());
}

void AutoHealBehavior::xfer(Xfer& xfer)
{
    // The order of these calls is the save layout. The unused id keeps its four bytes so that the
    // fields after it are read from the right place.
    xferVersionAndBase<UpdateModule>(this, xfer);
    xferUpgradeMux(xfer);
    // The standing system lives on the client only.
    uint32_t particleSystemId = 0;
    xfer.xferUnsignedInt(particleSystemId);
    xfer.xferUnsignedInt(m_nextHealFrame);
    xfer.xferBool(m_halted);
}
