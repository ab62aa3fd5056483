/*
 * Runs an electromagnetic pulse from creation to death: it eases the model's scale, sends tints to
 * the client and, on one frame, strikes the objects around it. The constructor fixes the absolute
 * frames for fading and dying, and update compares the current frame with them. doDisableAttack
 * sweeps the surroundings, hands victims to strikeAircraft or disable, then gives the producer's
 * attack target a separate check. Visual effects are skipped without a drawable or a client queue,
 * while the gameplay effects still apply.
 */
#include "GameEngine/GameLogic/Object/Update/EMPUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::kindOf;

constexpr float SCALE_APPROACH = 0.05f;
constexpr uint32_t ENVELOPE_DECAY_FRAMES = 9999;
constexpr int32_t MIN_SPARKS = 15;
constexpr float MAX_SPARK_HEIGHT = 10.0f;
constexpr int32_t SPARK_LIFETIME_CUT = 30;
constexpr float FOLLOW_UP_CLOSE_SQUARED = 1600.0f; // 40 units

// The structures a pulse disables: the faction kinds of production, defence and technology.
const KindOfMaskType& empStructureKinds()
{
    // Built on the first call and shared by later ones, so the names are looked up once.
    static const KindOfMaskType kinds = [] {
        KindOfMaskType set;
        for (const char* name :
             {"FS_FACTORY", "FS_BASE_DEFENSE", "FS_TECHNOLOGY", "FS_SUPPLY_DROPZONE", "FS_SUPERWEAPON",
              "FS_BLACK_MARKET", "FS_SUPPLY_CENTER", "FS_STRATEGY_CENTER", "FS_FAKE", "FS_INTERNET_CENTER",
              "FS_ADVANCED_TECH", "FS_BARRACKS", "FS_WARFACTORY", "FS_AIRFIELD"})
            set.set(kindOf(name));
        return set;
    }();
    return kinds;
}

// One of these kinds is enough for an object to be considered, but a structure must also match
// empStructureKinds before it is disabled.
const KindOfMaskType& empVictimKinds()
{
    static const KindOfMaskType kinds = [] {
        KindOfMaskType set;
        for (const char* name : {"VEHICLE", "STRUCTURE", "SPAWNS_ARE_THE_WEAPONS"})
            set.set(kindOf(name));
        return set;
    }();
    return kinds;
}

bool spareAlliedTransports()
{
    // Without global data the answer is false, and strikeAircraft then goes by EMP_HARDENED.
    return TheWritableGlobalData != nullptr && TheWritableGlobalData->empSparesAlliedTransports;
}

// Without game logic nothing is blocked.
bool graceBlocks(const Object& victim, const Object& pulse)
{
    return TheGameLogic != nullptr && TheGameLogic->isHostileActionBlockedByGracePeriod(&victim, &pulse, 0);
}

} // namespace

void EMPUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = EMPUpdateModuleData;
    static const FieldParse table[] = {
        {"Lifetime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, lifetime)},
        {"StartFadeTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, startFadeTime)},
        {"StartScale", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, startScale)},
        {"DisabledDuration", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, disabledDuration)},
        {"TargetScaleMax", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, targetScaleMax)},
        {"TargetScaleMin", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, targetScaleMin)},
        {"StartColor", &INI::parseColorReal, nullptr, MODULE_DATA_OFFSET(D, startColor)},
        {"EndColor", &INI::parseColorReal, nullptr, MODULE_DATA_OFFSET(D, endColor)},
        {"DisableFXParticleSystem", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, disableFXParticleSystem)},
        {"SparksPerCubicFoot", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, sparksPerCubicFoot)},
        {"EffectRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, effectRadius)},
        {"DoesNotAffect", &INI::parseNameFlags, WeaponAffectsMaskNames, MODULE_DATA_OFFSET(D, doesNotAffect)},
        {"DoesNotAffectMyOwnBuildings", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, doesNotAffectMyOwnBuildings)},
        {"VictimRequiredKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, victimRequiredKindOf)},
        {"VictimForbiddenKindOf", &KindOfMaskType::parse, nullptr, MODULE_DATA_OFFSET(D, victimForbiddenKindOf)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Both random values come from the logic generator, so adding or removing a draw here shifts the
// values that later logic draws receive.
EMPUpdate::EMPUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    const EMPUpdateModuleData& data = getData();
    const uint32_t now = currentFrame();
    m_dieFrame = LogicHelpers::framesAfter(now, data.lifetime);
    // Signed, because StartFadeTime may exceed Lifetime: 30 - 40 gives -10, which update clamps to
    // 0 for the envelope.
    m_fadeLength = static_cast<int32_t>(data.lifetime) - static_cast<int32_t>(data.startFadeTime);
    m_fadeStartFrame = LogicHelpers::framesAfter(now, data.startFadeTime);
    m_targetScale = getLogicRandomReal(data.targetScaleMin, data.targetScaleMax, __FILE__, __LINE__);
    m_currentScale = data.startScale;
    getObject()->setFacingAngle(getLogicRandomReal(-PI, PI, __FILE__, __LINE__));
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

void EMPUpdate::showLook(const EMPPulseLook& look) const
{
    Drawable* drawable = getObject()->getDrawable();
    if (drawable == nullptr || TheLogicToClient == nullptr)
        return;
    TheLogicToClient->drawableShowEMPPulseLook(drawable, look);
}

UpdateSleepTime EMPUpdate::update()
{
    const EMPUpdateModuleData& data = getData();
    const uint32_t now = currentFrame();
    // Closes a twentieth of the remaining gap, so the steps get smaller: from 1.0 toward 3.0 the
    // scale goes to 1.1, then to 1.195.
    m_currentScale += (m_targetScale - m_currentScale) * SCALE_APPROACH;
    EMPPulseLook look;
    look.scale = m_currentScale;
    showLook(look);
    if (now < m_fadeStartFrame) {
        look.kind = EMPPulseLook::TINT;
        // Maps a channel from 0..1 to -1..1: 1.0 stays 1, 0.5 becomes 0 and 0.25 becomes -0.5.
        look.colour = {2 * data.startColor.red - 1, 2 * data.startColor.green - 1, 2 * data.startColor.blue - 1};
        showLook(look);
    } else if (now == m_fadeStartFrame) {
        look.kind = EMPPulseLook::TINT_ENVELOPE;
        // A wider span than the start tint: 0..1 becomes -2.5..2.5, so a black EndColor gives -2.5
        // in each channel.
        look.colour = {5 * data.endColor.red - 2.5f, 5 * data.endColor.green - 2.5f, 5 * data.endColor.blue - 2.5f};
        look.attackFrames = static_cast<uint32_t>(std::max(m_fadeLength, 0));
        look.decayFrames = ENVELOPE_DECAY_FRAMES;
        showLook(look);
        // The equality test above keeps update to one strike per pulse; with >= the strike would
        // repeat in later updates.
        doDisableAttack();
    }
    // Tested after the strike, so a pulse whose fade-start and die frames coincide still strikes
    // before it dies.
    if (now >= m_dieFrame)
        getObject()->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    return UPDATE_SLEEP_NONE;
}

void EMPUpdate::strikeAircraft(Object& victim, const Object& pulse) const
{
    static const KindOfType transport = kindOf("TRANSPORT");
    static const KindOfType hardened = kindOf("EMP_HARDENED");
    // One rule replaces the other: with the setting on, EMP_HARDENED alone does not spare an
    // aircraft, and with it off, being an allied transport does not.
    const bool spared = spareAlliedTransports()
                            ? victim.hasKindOf(transport) && victim.getRelationshipTo(&pulse) == ALLIES
                            : victim.hasKindOf(hardened);
    if (spared)
        return;
    victim.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    if (victim.getDrawable() != nullptr && TheLogicToClient != nullptr) {
        DrawableRequest request;
        request.kind = DrawableRequest::SET_DISABLED_TINT;
        request.flag = true;
        TheLogicToClient->drawableRequest(victim.getDrawable(), request);
    }
}

void EMPUpdate::disable(Object& victim, uint32_t now) const
{
    const EMPUpdateModuleData& data = getData();
    // Comes before the early return below, so a victim without a drawable, or a pulse without a
    // particle system name, still gets the disabling.
    victim.setDisabledUntil(DISABLED_EMP, LogicHelpers::framesAfter(now, data.disabledDuration));
    if (victim.getDrawable() == nullptr || data.disableFXParticleSystem.isEmpty() || TheLogicToClient == nullptr)
        return;
    const GeometryInfo& geometry = victim.getGeometryInfo();
    EMPSparks sparks;
    sparks.systemName = data.disableFXParticleSystem;
    // The sparks' radius is taken from the victim's height, not from its footprint.
    sparks.radius = geometry.getMaxHeightAbovePosition();
    // Height, capped at 10, times footprint times density. A victim 20 high with a footprint of
    // 400 at a density of 0.001 comes to about 4, which the next step raises to 15.
    const float count =
        std::ceil(std::min(sparks.radius, MAX_SPARK_HEIGHT) * geometry.footprintArea() * data.sparksPerCubicFoot);
    // The upper cap is applied while the count is still a float, because converting a float beyond
    // the int range is undefined in C++.
    sparks.count = std::max(MIN_SPARKS, static_cast<int32_t>(std::min(count, 1.0e6f)));
    // The sparks are given 30 frames less than the disabling lasts: 300 gives 270.
    sparks.lifetime = static_cast<int32_t>(data.disabledDuration) - SPARK_LIFETIME_CUT;
    TheLogicToClient->drawableAddEMPSparks(victim.getDrawable(), sparks);
}

// Sweeps the pulse's surroundings, then checks the producer's target on its own. The order of the
// tests in the loop matters: own buildings, the grace period and the victim kinds are settled
// before an airborne aircraft is struck, while the structure list and DoesNotAffect apply to what
// remains.
void EMPUpdate::doDisableAttack()
{
    static const KindOfType structure = kindOf("STRUCTURE");
    static const KindOfType aircraft = kindOf("AIRCRAFT");
    static const KindOfType hardened = kindOf("EMP_HARDENED");
    Object* pulse = getObject();
    if (pulse == nullptr)
        return;
    const EMPUpdateModuleData& data = getData();
    const uint32_t now = currentFrame();

    Object* target = nullptr;
    // The target stays null when the producer cannot be found, has no AI or attacks nothing. The
    // sweep then takes ground and airborne objects alike, and the follow-up at the end is skipped.
    if (Object* producer = LogicHelpers::findObject(pulse->getProducerID());
        producer != nullptr && producer->getAI() != nullptr)
        target = producer->getAI()->getAttackTargetObject();
    const bool airborneMode = target != nullptr && target->testStatus(OBJECT_STATUS_AIRBORNE_TARGET);
    bool targetHit = false;

    if (data.effectRadius > 0.0f && ThePartitionManager != nullptr) {
        // The iterator is owned here and freed at the end of the block. No partition filter is
        // passed, so the loop does the choosing.
        std::unique_ptr<SimpleObjectIterator> near(ThePartitionManager->iterateObjectsNearObject(
            *pulse, data.effectRadius, FROM_BOUNDINGSPHERE_3D, nullptr, ITER_FASTEST));
        for (Object* victim = near ? near->first() : nullptr; victim != nullptr; victim = near->next()) {
            if (victim == pulse || (airborneMode && !victim->testStatus(OBJECT_STATUS_AIRBORNE_TARGET)))
                continue;
            const bool isStructure = victim->hasKindOf(structure);
            // Compares the controlling players themselves, so this setting does not cover the
            // buildings of an allied player.
            if (data.doesNotAffectMyOwnBuildings && isStructure &&
                victim->getControllingPlayer() == pulse->getControllingPlayer())
                continue;
            if (graceBlocks(*victim, *pulse) || !victim->hasAnyKindOf(empVictimKinds()))
                continue;
            // Airborne aircraft leave the loop here, so DoesNotAffect has no say over them, and
            // targetHit stays false, which leaves such a target to the follow-up. Aircraft on the
            // ground go on to the tests below and can be disabled.
            if (victim->hasKindOf(aircraft) && victim->testStatus(OBJECT_STATUS_AIRBORNE_TARGET)) {
                strikeAircraft(*victim, *pulse);
                continue;
            }
            // Structures are judged by kind and other victims by alliance, so DoesNotAffect ALLIES
            // does not spare an allied structure.
            if (isStructure ? !victim->hasAnyKindOf(empStructureKinds())
                            : (data.doesNotAffect & ALLIES_BIT) != 0 && victim->getRelationshipTo(pulse) == ALLIES)
                continue;
            disable(*victim, now);
            if (victim == target)
                targetHit = true;
        }
    }

    // Stands outside the radius block, so it also runs with an EffectRadius of 0. EMP_HARDENED
    // spares the target here whatever the allied-transport setting says.
    if (target != nullptr && !targetHit && target->hasKindOf(aircraft) && !graceBlocks(*target, *pulse) &&
        !target->hasKindOf(hardened)) {
        const Coord3D& a = *target->getPosition();
        const Coord3D& b = *pulse->getPosition();
        // With an EffectRadius of 200 the first test below allows a squared distance of 400, or 20
        // units, so the 40-unit limit decides. The first test reaches further only above a radius
        // of 800: 1250 gives 2500, or 50 units.
        const float squared = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
        // The range compares a length with a squared distance, as the pulses' data was tuned for.
        if (2.0f * data.effectRadius >= squared || squared <= FOLLOW_UP_CLOSE_SQUARED)
            target->setDisabledUntil(DISABLED_EMP, LogicHelpers::framesAfter(now, data.disabledDuration));
    }
}

void EMPUpdate::xfer(Xfer& xfer)
{
    // A version 1 block is its version byte alone, without even UpdateModule's part.
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    if (version < 2)
        return;
    // On loading, these values replace what the constructor computed and drew, so the pulse keeps
    // its frames and its target scale. The order of the calls is the layout of the saved block.
    UpdateModule::xfer(xfer);
    xfer.xferUnsignedInt(m_dieFrame);
    xfer.xferInt(m_fadeLength);
    xfer.xferUnsignedInt(m_fadeStartFrame);
    xfer.xferReal(m_targetScale);
    xfer.xferReal(m_currentScale);
}
