// Disabled states of an object: each state runs until its frame or until cleared; the edges from
// and to "not disabled at all" tell the modules, the dozer task and the player's energy.

#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/DozerAIInterface.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <stdexcept>

namespace {

// The one is of the mask's own type, so the shift is done at the mask's width and not at that of
// int. The type must already be in range, since a negative or too large shift is undefined.
constexpr DisabledMaskType bitOf(DisabledType type)
{
    return DisabledMaskType{1} << type;
}

// The states that play the disabled and re-enabled sounds.
constexpr DisabledMaskType SOUND_GROUP =
    bitOf(DISABLED_HACKED) | bitOf(DISABLED_EMP) | bitOf(DISABLED_UNDERPOWERED) | bitOf(DISABLED_SUBDUED);
// The states that tint the drawable.
constexpr DisabledMaskType TINT_GROUP =
    DISABLEDMASK_ALL & ~(bitOf(DISABLED_HELD) | bitOf(DISABLED_UNMANNED) | bitOf(DISABLED_SCRIPT_DISABLED));

// The callers react differently to a type that fails this test: isDisabledByType throws,
// getDisabledUntil answers 0, and setDisabledUntil and clearDisabled do nothing.
bool isValidType(DisabledType type)
{
    return type >= DISABLED_DEFAULT && type < DISABLED_COUNT;
}

using LogicHelpers::currentFrame;

// The spawn module whose slaves share the object's disabled states (a spawner whose spawns are its
// weapons); null otherwise.
SpawnBehaviorInterface* spawnerWhoseSlavesFollow(const Object& object)
{
    static const KindOfType spawnsAreTheWeapons = KindOfMaskType::bitOf("SPAWNS_ARE_THE_WEAPONS");
    return object.hasKindOf(spawnsAreTheWeapons) ? object.findSpawnBehavior() : nullptr;
}

} // namespace

Object* Object::riderObject() const
{
    return m_contain != nullptr ? m_contain->getRiderObject() : nullptr;
}

bool Object::isDisabledByType(DisabledType type) const
{
    if (!isValidType(type))
        throw std::out_of_range("disabled type out of range");
    return (m_disabledMask & bitOf(type)) != 0;
}

// A frame other than 0 does not prove that the state is set: setDisabledUntil also stores a frame
// that has already come. Ask isDisabledByType for the state itself.
uint32_t Object::getDisabledUntil(DisabledType type) const
{
    return isValidType(type) ? m_disabledUntil[type] : 0;
}

// Relies on setDisabledUntil and clearDisabled having checked the type before it reaches bitOf.
// Both call it before they change the mask.
void Object::playDisabledSound(bool disabled, DisabledType type)
{
    if (TheLogicAudioQueue == nullptr)
        return;
    const MiscAudio* sounds = TheLogicAudioQueue->getMiscAudio();
    if (sounds == nullptr)
        return;
    static const KindOfType drone = KindOfMaskType::bitOf("DRONE");
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    const AudioEventRTS* sound = nullptr;
    if (disabled && type == DISABLED_UNMANNED) {
        // A drone going unmanned makes no sound. Clearing DISABLED_UNMANNED is silent for all
        // objects, because that type is not in SOUND_GROUP.
        if (!hasKindOf(drone))
            sound = &sounds->splatterVehiclePilotsBrain;
    } else if ((SOUND_GROUP & bitOf(type)) != 0 && (m_disabledMask & SOUND_GROUP & ~bitOf(type)) == 0) {
        // Reached only when no other state of the group is set. With HACKED and EMP both set,
        // clearing HACKED is silent and clearing EMP afterwards plays the re-enabled sound. An
        // object that is neither structure nor vehicle stays silent.
        if (hasKindOf(structure))
            sound = disabled ? &sounds->buildingDisabled : &sounds->buildingReenabled;
        else if (hasKindOf(vehicle))
            sound = disabled ? &sounds->vehicleDisabled : &sounds->vehicleReenabled;
    }
    if (sound == nullptr || sound->getEventName().isEmpty())
        return;
    // The position goes into a copy, so the shared MiscAudio entry is left as it was.
    AudioEventRTS event(*sound);
    event.setPosition(getPosition());
    TheLogicAudioQueue->addAudioEvent(event);
}

void Object::setDisabledUntil(DisabledType type, uint32_t frame)
{
    if (!isValidType(type))
        return;
    // Kept from before any change, so that the end of the method can tell the first state from one
    // added to others.
    const DisabledMaskType oldMask = m_disabledMask;
    // A state of the sound group already set keeps the sound for the first one.
    if (type == DISABLED_UNMANNED || (m_disabledMask & SOUND_GROUP) == 0)
        playDisabledSound(true, type);
    if (m_disabledUntil[type] != frame) {
        // Extending a state that is already set must not pause again, because clearDisabled
        // resumes once for each state. DISABLED_HELD leaves the countdowns running, here and
        // there.
        if (type != DISABLED_HELD && (m_disabledMask & bitOf(type)) == 0)
            pauseSpecialPowers(true);
        m_disabledUntil[type] = frame;
        // The same limit as in checkDisabledStatus: a state until frame 101 is set at frame 100
        // and has run out at frame 101.
        if (currentFrame() < frame)
            m_disabledMask |= bitOf(type);
        else
            m_disabledMask &= ~bitOf(type);
        if (m_disabledMask != 0 && (TINT_GROUP & bitOf(type)) != 0 && type != DISABLED_UNMANNED)
            tellDrawable(DrawableRequest::SET_DISABLED_TINT, true);
        // The rider stores the same end frame and passes it on to a rider of its own, if it has
        // one.
        if (Object* rider = riderObject())
            rider->setDisabledUntil(type, frame);
        if (SpawnBehaviorInterface* spawner = spawnerWhoseSlavesFollow(*this))
            spawner->disableSlavesUntil(type, frame);
    }
    if (type == DISABLED_UNMANNED) {
        static const KindOfType drone = KindOfMaskType::bitOf("DRONE");
        if (!hasKindOf(drone))
            onUnmanned();
    }
    // Only the step from no state to some state counts. An EMP added to a hacked object sends no
    // second edge, so its energy is not withdrawn twice.
    if (oldMask == 0 && m_disabledMask != 0)
        onDisabledEdge(true);
}

// Returns true only if the state was set. Clearing one that is not set has no effect, so it sends
// no sound, resume or edge.
bool Object::clearDisabled(DisabledType type)
{
    if (!isValidType(type) || (m_disabledMask & bitOf(type)) == 0)
        return false;
    playDisabledSound(false, type);
    if (type != DISABLED_HELD)
        pauseSpecialPowers(false);
    // A timed state was given to the rider with its own end frame and runs out there by itself;
    // one without an end must be cleared by hand. This has to be read before the frame is reset
    // below.
    if (m_disabledUntil[type] == UNTIL_CLEARED)
        if (Object* rider = riderObject())
            rider->clearDisabled(type);
    if (SpawnBehaviorInterface* spawner = spawnerWhoseSlavesFollow(*this))
        spawner->enableSlaves(type);
    // The frame and the bit go before checkDisabledStatus runs, as that method calls back into
    // this one for each expired state and would otherwise find this type again.
    m_disabledUntil[type] = 0;
    m_disabledMask &= ~bitOf(type);
    // The tint stays while another tinting state is set; a remaining DISABLED_HELD does not keep
    // it.
    if ((m_disabledMask & TINT_GROUP) == 0)
        tellDrawable(DrawableRequest::SET_DISABLED_TINT, false);
    checkDisabledStatus();
    if (m_disabledMask == 0)
        onDisabledEdge(false);
    return true;
}

void Object::pauseSpecialPowers(bool pause)
{
    for (BehaviorModule* module : m_modules)
        if (SpecialPowerModuleInterface* power = module->getSpecialPower())
            power->pauseCountdown(pause);
}

void Object::checkDisabledStatus()
{
    const uint32_t now = currentFrame();
    for (int32_t i = 0; i < DISABLED_COUNT; ++i) {
        const auto type = static_cast<DisabledType>(i);
        // The mask is read anew for each type, because clearDisabled runs this check again inside
        // itself and may already have cleared later types.
        if ((m_disabledMask & bitOf(type)) != 0 && now >= m_disabledUntil[type])
            clearDisabled(type);
    }
}

void Object::onDisabledEdge(bool becomingDisabled)
{
    for (BehaviorModule* module : m_modules)
        module->onDisabledEdge(becomingDisabled);
    // A current task of -1 means that the dozer has none. The task is cancelled for good: the edge
    // back does not restart it.
    if (becomingDisabled && m_ai != nullptr)
        if (DozerAIInterface* dozer = m_ai->getDozerInterface(); dozer != nullptr && dozer->getCurrentTask() != -1)
            dozer->cancelTask(dozer->getCurrentTask());
    // The radar upgrade's radar and the power-plant and overcharge bonuses are withdrawn and given
    // back by those modules' own edge handlers (above).
    const ThingTemplate* thing = resolvedTemplate();
    const int32_t power = thing != nullptr ? thing->getEnergyProduction() : 0;
    // Only producers are adjusted: a plant giving 10 takes 10 from the player's production and
    // later returns it. A consumer, with a negative value, keeps drawing power while disabled.
    if (power > 0)
        if (Player* player = getControllingPlayer())
            player->adjustEnergyProduction(becomingDisabled ? -power : power);
}

void Object::adjustPowerForPlayer(bool adding)
{
    const ThingTemplate* thing = resolvedTemplate();
    const int32_t energy = thing != nullptr ? thing->getEnergyProduction() : 0;
    if (energy > 0 && isDisabled())
        return; // a disabled producer's share is already withdrawn
    Player* player = getControllingPlayer();
    if (player == nullptr || energy == 0)
        return;
    // Consumption is passed as a positive amount: an energy of -3 adds 3 when the object joins the
    // player and -3 when it leaves.
    if (energy < 0)
        player->adjustEnergyConsumption(adding ? -energy : energy);
    else
        player->adjustEnergyProduction(adding ? energy : -energy);
}
