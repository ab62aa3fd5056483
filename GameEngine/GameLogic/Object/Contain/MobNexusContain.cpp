/*
 * Carries allied units in a limited number of transport slots. The slots in use are the number of
 * riders plus m_extraSlotsInUse, which holds what each rider takes beyond its first slot;
 * onContaining and onRemoving keep that sum and isValidContainerFor reads it. Riders let out
 * together go through reserveExitDoor and exitObjectThroughDoor one at a time, and onRemoving then
 * places them in the world.
 */
#include "GameEngine/GameLogic/Object/Contain/MobNexusContain.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Object/Contain/TransportCarrierFields.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

MobNexusContainModuleData::MobNexusContainModuleData()
{
    // The inherited mask is emptied first, so that INFANTRY is the only kind let in by default.
    allowInsideKindOf.clear();
    allowInsideKindOf.set(KindOfMaskType::bitOf("INFANTRY"));
}

void MobNexusContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    OpenContainModuleData::buildFieldParse(chain);
    addTransportCarrierFields<MobNexusContainModuleData>(chain);
}

MobNexusContain::MobNexusContain(Thing* thing, const ModuleData* moduleData) : OpenContain(thing, moduleData) {}

void MobNexusContain::onObjectCreated()
{
    const TransportContainModuleData::Payload& payload = getData().initialPayload;
    const ThingTemplate* thing = !payload.name.isEmpty() && TheThingFactory != nullptr
                                     ? TheThingFactory->findTemplateByName(payload.name)
                                     : nullptr;
    const Player* owner = getObject()->getControllingPlayer();
    // With no payload name, an unknown template or no controlling player, the nexus simply starts
    // without a payload.
    if (thing == nullptr || owner == nullptr)
        return;
    for (int32_t made = 0; made < payload.count; ++made) {
        Object* member = TheThingFactory->createObject(thing, owner->getDefaultTeam());
        if (member != nullptr && isValidContainerFor(member, true))
            addToContain(member);
    }
}

UpdateSleepTime MobNexusContain::update()
{
    healRiders(*getObject(), m_contained, getData().healthRegenPercentPerSecond);
    return OpenContain::update();
}

bool MobNexusContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    if (object == nullptr)
        return false;
    // The base rules, the alliance and the slot count are all tested on the subject returned here,
    // which need not be the object passed in.
    const Object* tested = boardingTestSubject(*object);
    if (!OpenContain::isValidContainerFor(tested, checkCapacity) || tested->getRelationshipTo(getObject()) != ALLIES)
        return false;
    const int32_t slots = tested->totalTransportSlotCount();
    // A slot count of 0 marks a unit that cannot be carried, even when capacity is not being
    // checked.
    if (slots == 0)
        return false;
    // With 8 slots and three riders, one of them taking 3, the extra is 2 and 5 slots are in use:
    // a unit of 3 still fits, one of 4 does not.
    return !checkCapacity || getData().slots >= m_extraSlotsInUse + static_cast<int32_t>(getContainCount()) + slots;
}

void MobNexusContain::onContaining(Object* object, bool wasSelected)
{
    OpenContain::onContaining(object, wasSelected);
    if (object == nullptr)
        return;
    object->setDisabled(DISABLED_HELD);
    // The rider's first slot is already covered by getContainCount, so a unit of 3 slots adds 2
    // and a unit of 1 adds nothing.
    m_extraSlotsInUse += object->totalTransportSlotCount() - 1;
    // The count already includes the newcomer, so 1 means the nexus was empty before.
    if (getContainCount() == 1)
        getObject()->setModelConditionState(ModelConditionFlags::bitOf("LOADED"));
}

void MobNexusContain::onRemoving(Object* object)
{
    OpenContain::onRemoving(object);
    if (object == nullptr)
        return;
    Object* nexus = getObject();
    const Data& data = getData();
    object->clearDisabled(DISABLED_HELD);
    placeLeavingRider(*nexus, *object, data.exitBone, data.orientLikeContainerOnExit, data.keepContainerVelocityOnExit,
                      data.exitPitchRate);
    if (data.scatterNearbyOnExit)
        scatterToNearbyPosition(object);
    // Takes back what onContaining added. The floor of 0 keeps the sum within the range that xfer
    // accepts on load.
    m_extraSlotsInUse -= object->totalTransportSlotCount() - 1;
    if (m_extraSlotsInUse < 0)
        m_extraSlotsInUse = 0;
    if (getContainCount() == 0)
        nexus->clearModelConditionState(ModelConditionFlags::bitOf("LOADED"));
    // A rider let out above the ground must be allowed to fall, or its physics would not bring it
    // down.
    if (nexus->cachedHeightAboveTerrain() > 0.0f)
        if (PhysicsBehaviorInterface* physics = physicsOf(*object))
            physics->setAllowToFall(true);
}

int32_t MobNexusContain::reserveExitDoor(const ThingTemplate* thing, const Object* object)
{
    (void)thing;
    // There is a single door, number 0; it is refused only when riderMayLeave says so.
    return riderMayLeave(*getObject(), object) ? 0 : DOOR_NONE_AVAILABLE;
}

bool MobNexusContain::releaseAllPassengers(bool revealStealth)
{
    static const KindOfType stealthGarrison = LogicHelpers::kindOf("STEALTH_GARRISON");
    bool released = false;
    // A copy is walked because each exit changes m_contained. Riders that may not leave are
    // skipped and stay aboard, and the result is true when at least one got out.
    const std::list<Object*> members = m_contained;
    for (Object* member : members) {
        const int32_t door = reserveExitDoor(member->getTemplate(), member);
        if (door == DOOR_NONE_AVAILABLE)
            continue;
        exitObjectThroughDoor(member, door);
        if (revealStealth && member->hasKindOf(stealthGarrison) && member->getStealth() != nullptr)
            member->getStealth()->markRevealed(0);
        released = true;
    }
    return released;
}

void MobNexusContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<OpenContain>(this, xfer);
    xfer.xferInt(m_extraSlotsInUse);
    // The slot limit comes from the module data, not from the save, so a loaded sum that is
    // negative or above that limit is rejected as invalid.
    if (xfer.mode() == XFER_MODE_LOAD && (m_extraSlotsInUse < 0 || m_extraSlotsInUse > getData().slots))
        throw SAVE_CODE_INVALID_DATA;
}
