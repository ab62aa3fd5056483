/*
 * Stretches a death over time: the body may be flung, sinks, plays effects in three phases and is
 * destroyed at the end. onDie() leads to a weighted draw among the object's slow deaths that apply
 * to the damage, and the chosen one gets beginSlowDeath(). That sets the sink, midpoint and
 * destruction frames and wakes update(), which acts as each frame is reached. The choices come
 * from the logic random generator, so changing the number or order of the draws changes the
 * results of later ones.
 */
#include "GameEngine/GameLogic/Object/Behavior/SlowDeathBehavior.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <strings.h>

namespace {

// The position of a name is the index into the per-phase lists, so the order must match
// SlowDeathPhaseType. The null entry ends the table.
const char* const slowDeathPhaseNames[] = {"INITIAL", "MIDPOINT", "FINAL", nullptr};

uint32_t slowDeathNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// "FX", "OCL" and "Weapon" lines: a phase name, then candidates appended to that phase's list.
template <typename Record, DefinitionKind Kind, uint32_t HasBit>
void parseSlowDeathPhaseList(INI& ini, void*, void* store, const void*)
{
    auto& lists = *static_cast<SlowDeathPhaseLists*>(store);
    int32_t phase = 0;
    INI::parseNameIndex(ini, nullptr, &phase, slowDeathPhaseNames);
    std::vector<const Record*>* list = nullptr;
    // Decided at compile time: each use of the template fills one of the three kinds of list.
    if constexpr (HasBit == SlowDeathPhaseLists::HAS_FX)
        list = &lists.fx[phase];
    else if constexpr (HasBit == SlowDeathPhaseLists::HAS_OCL)
        list = &lists.ocl[phase];
    else
        list = &lists.weapons[phase];
    // A line "FINAL A None B" adds three candidates to the final phase, so each is drawn a third
    // of the time and one of them does nothing.
    while (const char* token = ini.nextTokenOrNull()) {
        const Record* record =
            strcasecmp(token, "None") == 0 ? nullptr : findDefinition<Record>(Kind, AsciiString(token));
        // Null is stored too, because an empty candidate has to keep its share of the draw.
        list->push_back(record);
        // Only a real record sets the bit. When all lists hold nothing but None, doPhaseStuff()
        // returns without drawing.
        if (record != nullptr)
            lists.has |= HasBit;
    }
}

// The list must not be empty, which the callers test. Both bounds are included: three candidates
// draw 0, 1 or 2. A list of one still makes the call.
template <typename Record>
const Record* drawSlowDeathCandidate(const std::vector<const Record*>& list)
{
    return list[static_cast<std::size_t>(getLogicRandomInt(0, static_cast<int>(list.size()) - 1, __FILE__, __LINE__))];
}

bool slowDeathHasKind(const Object& object, const char* name)
{
    return object.hasKindOf(KindOfMaskType::bitOf(name));
}

} // namespace

// Null is accepted because a drawn None candidate arrives as null.
void slowDeathFX(const FXList* fx, const Object& object)
{
    if (fx != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(fx, object.getID(), INVALID_ID);
}

// Like slowDeathFX(), does nothing for a drawn None.
void slowDeathOCL(const ObjectCreationList* list, const Object& object)
{
    if (list != nullptr)
        list->createAtObject(&object, nullptr);
}

void SlowDeathBehaviorModuleData::parseProbabilityModifier(INI& ini, void*, void* store, const void*)
{
    // A weight below 1 is refused here, and getProbabilityModifier() keeps the same lower limit,
    // so each applicable death has a chance in the draw.
    const int32_t value = INI::scanIntToken(ini.nextToken());
    if (value < 1)
        throw ERROR_BAD_INI;
    *static_cast<int32_t*>(store) = value;
}

void SlowDeathBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = SlowDeathBehaviorModuleData;
    // SinkRate is written per second, while update() subtracts the stored value once per frame.
    static const FieldParse table[] = {
        {"SinkRate", &INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, sinkRate)},
        {"ProbabilityModifier", &D::parseProbabilityModifier, nullptr, MODULE_DATA_OFFSET(D, probabilityModifier)},
        {"ModifierBonusPerOverkillPercent", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, modifierBonusPerOverkillPercent)},
        {"SinkDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, sinkDelay)},
        {"SinkDelayVariance", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, sinkDelayVariance)},
        {"DestructionDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, destructionDelay)},
        {"DestructionDelayVariance", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, destructionDelayVariance)},
        {"DestructionAltitude", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, destructionAltitude)},
        {"FX", &parseSlowDeathPhaseList<FXList, DefinitionKind::FX_LIST, SlowDeathPhaseLists::HAS_FX>, nullptr,
         MODULE_DATA_OFFSET(D, lists)},
        {"OCL",
         &parseSlowDeathPhaseList<ObjectCreationList, DefinitionKind::OBJECT_CREATION_LIST,
                                  SlowDeathPhaseLists::HAS_OCL>,
         nullptr, MODULE_DATA_OFFSET(D, lists)},
        {"Weapon", &parseSlowDeathPhaseList<WeaponTemplate, DefinitionKind::WEAPON, SlowDeathPhaseLists::HAS_WEAPON>,
         nullptr, MODULE_DATA_OFFSET(D, lists)},
        {"FlingForce", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, flingForce)},
        {"FlingForceVariance", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, flingForceVariance)},
        {"FlingPitch", &INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(D, flingPitch)},
        {"FlingPitchVariance", &INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(D, flingPitchVariance)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    // These fields belong to the nested dieMuxData, so its offset is added to those in its table.
    chain.add(DieMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, dieMuxData));
}

SlowDeathBehavior::SlowDeathBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    // Nothing to do until beginSlowDeath() sets the wake frame.
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

// Null damage never applies, so beginWeightedSlowDeath() would pass this module over.
bool SlowDeathBehavior::isDieApplicable(const DamageInfo* damage) const
{
    return damage != nullptr && dieConditionsApply(getData().getDieMuxData(), *getObject(), *damage);
}

// The base weight plus a bonus for damage beyond what was needed. With weight 10, a stored bonus
// of 4.0, 200 maximum health, 500 dealt and 200 clipped, the overkill is 300, the bonus 300 / 200
// * 4 = 6 and the result 16.
int32_t SlowDeathBehavior::getProbabilityModifier(const DamageInfo* damage) const
{
    const Data& data = getData();
    float weight = static_cast<float>(data.probabilityModifier);
    const BodyModuleInterface* body = getObject()->getBodyModule();
    // A maximum health of 0 would divide by zero, so such a body gets the base weight only.
    if (damage != nullptr && body != nullptr && body->getMaxHealth() > 0.0f) {
        const float overkill = std::trunc(damage->out.actualDamageDealt - damage->out.actualDamageClipped);
        // Truncated, so a bonus below 1 adds nothing.
        weight += std::trunc(overkill / body->getMaxHealth() * data.modifierBonusPerOverkillPercent);
    }
    // A huge overkill (or a damage read from a save) stays a weight the sum of weights can hold.
    if (!(weight >= 1.0f))
        return 1;
    // Limited before the cast, since converting a float outside the range of int32_t is undefined.
    // NaN never gets here: it fails the comparison above and returns 1.
    return weight < static_cast<float>(MAX_PROBABILITY_WEIGHT) ? static_cast<int32_t>(weight) : MAX_PROBABILITY_WEIGHT;
}

void SlowDeathBehavior::onDie(const DamageInfo& damage)
{
    if (!isDieApplicable(&damage))
        return;
    Object* object = getObject();
    // Has to come before the draw: on a false result this module begins nothing.
    if (!markUnitAIDead(*object))
        return;
    // All 16 player bits are set, so the dying object is deselected for everyone.
    if (TheGameLogic != nullptr)
        TheGameLogic->deselectObject(object, 0xFFFF, true);
    beginWeightedSlowDeath(*object, damage);
}

// Picks one death with a chance in proportion to its weight. With weights 10 and 30 the pick is 1
// to 40: a pick of 10 falls to 0 at the first module and selects it, a pick of 11 leaves 1 and
// goes on to the second.
void beginWeightedSlowDeath(Object& object, const DamageInfo& damage)
{
    const std::vector<BehaviorModule*>& modules = object.getModules();
    // 64 bits, so that adding several large weights cannot overflow.
    int64_t total = 0;
    for (BehaviorModule* module : modules)
        if (const SlowDeathBehaviorInterface* death = module->getSlowDeath();
            death != nullptr && death->isDieApplicable(&damage))
            total += death->getProbabilityModifier(&damage);
    // No module applies to this damage, so no random number is used up either.
    if (total <= 0)
        return;
    // The generator takes an int, so the range is capped there.
    int64_t pick = getLogicRandomInt(1, static_cast<int>(std::min<int64_t>(total, INT32_MAX)), __FILE__, __LINE__);
    // Must visit the same modules with the same test and weights as the sum above, or the pick
    // could run past the last one.
    for (BehaviorModule* module : modules) {
        SlowDeathBehaviorInterface* death = module->getSlowDeath();
        if (death == nullptr || !death->isDieApplicable(&damage))
            continue;
        pick -= death->getProbabilityModifier(&damage);
        if (pick <= 0) {
            death->beginSlowDeath(&damage);
            return;
        }
    }
}

void SlowDeathBehavior::beginSlowDeath(const DamageInfo*)
{
    // A death under way keeps its frames; a second call neither draws new ones nor repeats the
    // initial phase.
    if (isSlowDeathActivated())
        return;
    Object& object = *getObject();
    const Data& data = getData();
    // Only for infantry that will sink: the shadow is switched off and the decal faded out.
    if (data.sinkRate != 0.0f && slowDeathHasKind(object, "INFANTRY") && TheLogicToClient != nullptr) {
        TheLogicToClient->drawableSetShadowsEnabled(object.getDrawable(), false);
        DrawableRequest fade;
        fade.kind = DrawableRequest::SET_DECAL_FADE;
        fade.decalOpacity = 0.0f;
        fade.decalStep = -0.2f;
        TheLogicToClient->drawableRequest(object.getDrawable(), fade);
    }

    // The simulation's slow-death scale is always 1: a detail level never changes the rules.
    m_acceleratedTimeScale = 1.0f;
    uint32_t sink;
    uint32_t destruction;
    uint32_t midpoint;
    // An override other than -1 gives a hulk fixed times, and none of the three timing draws is
    // made.
    if (slowDeathHasKind(object, "HULK") && TheGameLogic != nullptr && TheGameLogic->getHulkLifetimeOverride() != -1) {
        sink = 1;
        destruction = 31;
        midpoint = 16;
    } else {
        // A delay of 60 with a variance of 30 gives 60 to 90 frames, both ends included.
        sink = data.sinkDelay + static_cast<uint32_t>(
                                    getLogicRandomInt(0, static_cast<int>(data.sinkDelayVariance), __FILE__, __LINE__));
        destruction = data.destructionDelay +
                      static_cast<uint32_t>(
                          getLogicRandomInt(0, static_cast<int>(data.destructionDelayVariance), __FILE__, __LINE__));
        // Drawn last because it depends on the destruction time: for 100 frames it falls between
        // about 35 and 65.
        midpoint = static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(0.35f * static_cast<float>(destruction)),
                                                           static_cast<int>(0.65f * static_cast<float>(destruction)),
                                                           __FILE__, __LINE__));
    }

    if (data.flingForce > 0.0f) {
        flingObject(object);
        // A flung body needs an update every frame, both to hold its clocks and to notice the
        // landing.
        setWakeFrame(&object, UPDATE_SLEEP_NONE);
    } else {
        // Sleeps until the first of the three is due: 60 for sink 60, midpoint 90 and destruction
        // 200. From then on update() runs every frame.
        setWakeFrame(&object, static_cast<UpdateSleepTime>(std::min({sink, destruction, midpoint})));
    }

    const uint32_t now = slowDeathNow();
    m_sinkFrame = now + sink;
    m_destructionFrame = now + destruction;
    m_midpointFrame = now + midpoint;
    // Set before the initial phase runs, so a call that comes back to beginSlowDeath() from one of
    // its effects returns at once.
    m_flags |= ACTIVATED;
    doPhaseStuff(SDPHASE_INITIAL);
}

void SlowDeathBehavior::flingObject(Object& object)
{
    const Data& data = getData();
    // A held object with a SlavedUpdate is told of its master's death before any force is applied.
    if (object.isDisabledByType(DISABLED_HELD)) {
        static const LazyNameKey slavedKey("SlavedUpdate");
        if (BehaviorModule* slaved = object.findModuleByNameKey(slavedKey.key()))
            if (SlavedUpdateInterface* slave = slaved->getSlavedUpdate())
                slave->onMasterDeath(nullptr);
    }
    PhysicsBehaviorInterface* physics = physicsOf(object);
    // Without physics there is no flight. FLUNG_INTO_AIR stays unset, so the clocks in update()
    // run normally.
    if (physics == nullptr)
        return;
    // Lifted off the ground, because update() takes a height of 0 or less for the landing.
    if (object.getHeightAboveTerrain() < 1.0f)
        object.setPositionZ(object.getPosition()->z + 1.0f);
    const float angle = getLogicRandomReal(-PI, PI, __FILE__, __LINE__);
    const float pitch =
        getLogicRandomReal(data.flingPitch, data.flingPitch + data.flingPitchVariance, __FILE__, __LINE__);
    const float force =
        getLogicRandomReal(data.flingForce, data.flingForce + data.flingForceVariance, __FILE__, __LINE__);
    // Splits the force into a flat and an upright part without changing its length. At a pitch of
    // 90 degrees all of it goes into z; at 0 it lies flat along the random angle.
    const float flat = GameMath::cos(pitch);
    const Coord3D fling{force * GameMath::cos(angle) * flat, force * GameMath::sin(angle) * flat,
                        force * GameMath::sin(pitch)};
    physics->setAllowToFall(true);
    physics->applyForce(fling);
    physics->setExtraBounciness(-1.0f);
    physics->setExtraFriction(-0.1f);
    physics->setAllowBouncing(true);
    // Turns the body to the heading of its flight and sets it level.
    physics->setTransformFromAngles(GameMath::atan2(fling.y, fling.x), 0.0f, 0.0f);
    static const int flailing = ModelConditionFlags::bitOf("EXPLODED_FLAILING");
    object.setModelConditionState(flailing);
    // Set only once the force has been applied; update() relies on it to wait for a landing.
    m_flags |= FLUNG_INTO_AIR;
}

// Makes one draw for each list of the phase that has candidates, in the order FX, creation list,
// weapon. Swapping them would change the random results.
void SlowDeathBehavior::doPhaseStuff(SlowDeathPhaseType phase)
{
    const Data& data = getData();
    if (data.lists.has == 0)
        return;
    Object& object = *getObject();
    if (const auto& fx = data.lists.fx[phase]; !fx.empty())
        slowDeathFX(drawSlowDeathCandidate(fx), object);
    if (const auto& ocl = data.lists.ocl[phase]; !ocl.empty())
        slowDeathOCL(drawSlowDeathCandidate(ocl), object);
    // A drawn None is null and fires nothing, though its draw has been made.
    if (const auto& weapons = data.lists.weapons[phase]; !weapons.empty())
        if (const WeaponTemplate* weapon = drawSlowDeathCandidate(weapons);
            weapon != nullptr && TheWeaponStore != nullptr)
            TheWeaponStore->createAndFireTemporaryWeapon(weapon, &object, *object.getPosition());
}

// A flying body that touches shrubbery is held there and lowered to the ground. update() calls
// this for each airborne frame.
void SlowDeathBehavior::hangInTree(Object& object)
{
    static const KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
    // The overlap test belongs to the concrete class, hence the cast. An object without physics
    // gives null and returns.
    const auto* physics = dynamic_cast<const PhysicsBehavior*>(object.getPhysics());
    if (physics == nullptr || !physics->isOverlappingKind(shrubbery))
        return;
    static const int flailing = ModelConditionFlags::bitOf("EXPLODED_FLAILING");
    static const int bouncing = ModelConditionFlags::bitOf("EXPLODED_BOUNCING");
    static const int parachuting = ModelConditionFlags::bitOf("PARACHUTING");
    object.setDisabled(DISABLED_HELD);
    ModelConditionFlags clear;
    // Both are cleared, as update() may have switched from flailing to bouncing just before this
    // call.
    clear.set(flailing);
    clear.set(bouncing);
    ModelConditionFlags set;
    set.set(parachuting);
    object.changeModelConditions(clear, set);
    // Fifty times the normal sinking step: a rate of 0.1 lowers the body by 5 units per update.
    object.setPositionZ(object.getPosition()->z - 50.0f * getData().sinkRate);
    if (object.getHeightAboveTerrain() <= 0.0f && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(&object);
}

UpdateSleepTime SlowDeathBehavior::update()
{
    if (!isSlowDeathActivated())
        return UPDATE_SLEEP_FOREVER;
    Object& object = *getObject();
    const Data& data = getData();
    // Holds from the fling to the first touch of the ground.
    if ((m_flags & FLUNG_INTO_AIR) != 0 && (m_flags & BOUNCED) == 0) {
        // The clocks stand still while the body is in the air.
        ++m_sinkFrame;
        // The current frame and the three targets grow together: a midpoint due in 40 frames is
        // still 40 frames away on landing. That only works with exactly one update per frame.
        ++m_midpointFrame;
        ++m_destructionFrame;
        if (object.getHeightAboveTerrain() <= 0.0f) {
            ModelConditionFlags clear;
            clear.set(ModelConditionFlags::bitOf("EXPLODED_FLAILING"));
            ModelConditionFlags set;
            set.set(ModelConditionFlags::bitOf("EXPLODED_BOUNCING"));
            object.changeModelConditions(clear, set);
            // Ends the airborne branch from the next update on, so the clocks begin to run.
            m_flags |= BOUNCED;
        }
        hangInTree(object);
        // hangInTree() may have destroyed the object, and no phase may run on it after that.
        if (object.testStatus(OBJECT_STATUS_DESTROYED))
            return UPDATE_SLEEP_NONE;
    }
    const uint32_t now = slowDeathNow();
    // A negative rate does not lift the body; it simply never sinks.
    if (now >= m_sinkFrame && data.sinkRate > 0.0f) {
        object.setDisabled(DISABLED_HELD);
        object.setPositionZ(object.getPosition()->z - data.sinkRate / m_acceleratedTimeScale);
    }
    // The frame stays passed in all later updates, so the flag is what limits the phase to one
    // run.
    if (now >= m_midpointFrame && (m_flags & MIDPOINT_EXECUTED) == 0) {
        doPhaseStuff(SDPHASE_MIDPOINT);
        m_flags |= MIDPOINT_EXECUTED;
    }
    // Tested after the midpoint, so if both are due in one update the phases still run in order.
    // The object is destroyed here, so this phase has no flag of its own.
    if (now >= m_destructionFrame) {
        doPhaseStuff(SDPHASE_FINAL);
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&object);
    }
    return UPDATE_SLEEP_NONE;
}

void SlowDeathBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    // The three are absolute frame numbers, so they fit only the frame counter of the same saved
    // game.
    xfer.xferUnsignedInt(m_sinkFrame);
    xfer.xferUnsignedInt(m_midpointFrame);
    xfer.xferUnsignedInt(m_destructionFrame);
    xfer.xferReal(m_acceleratedTimeScale);
    // Read last, then checked together with the scale. A bit outside FLAGS_DEFINED refuses the
    // block, and the negated comparison refuses a NaN scale along with zero and negative ones.
    xfer.xferUnsignedInt(m_flags);
    // The sinking speed is divided by the scale.
    if ((m_flags & ~FLAGS_DEFINED) != 0 || !(m_acceleratedTimeScale > 0.0f) || !std::isfinite(m_acceleratedTimeScale))
        throw SAVE_CODE_INVALID_DATA;
}
