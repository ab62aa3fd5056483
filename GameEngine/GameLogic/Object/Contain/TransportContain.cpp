/*
 * Admits, carries and releases a vehicle's riders on top of OpenContain. The first update makes
 * the initial payload, which passes the same admission test as later boarders. From then on
 * onContaining and onRemoving keep the slot total, the LOADED look, the armed-rider weapon set and
 * the second-weapon timing in step with the rider list. onRemoving also sets the frame that
 * isExitBusy waits for, while isRiderFreeToExit decides both who gets an exit door and who dies
 * with the vehicle. The free carrier helpers take the carrier as a parameter, so other containers
 * can use them too.
 */
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Contain/TransportCarrierFields.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <list>

namespace {

constexpr int32_t WEAPONSET_PLAYER_UPGRADE = 3;
constexpr float FRAMES_PER_SECOND = 30.0f;

uint32_t transportNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

bool isAboveGround(const Object& vehicle)
{
    // Any height over zero counts as airborne; a vehicle exactly at terrain height does not.
    return vehicle.cachedHeightAboveTerrain() > 0.0f;
}

// A weapon that is not a contact weapon and hurts.
bool hurts(const WeaponTemplate& weapon)
{
    if (weapon.isContactWeapon())
        return false;
    const int32_t type = weapon.getDamageType();
    // These two types count as hurting even when both damage values are zero, so they are settled
    // before the damage test.
    if (type == WEAPON_DAMAGE_DEPLOY || type == DAMAGE_DISARM)
        return true;
    // A hack weapon never counts, whatever its damage; for the remaining types one positive value,
    // primary or secondary, is enough.
    return type != WEAPON_DAMAGE_HACK &&
           (weapon.getPrimaryDamageValue() > 0.0f || weapon.getSecondaryDamageValue() > 0.0f);
}

// A cliff-jumping vehicle and a hero salvager riding it share the timing and readiness of their
// second weapons: `to` takes them from `from`.
void shareSecondWeaponTiming(const Object& vehicle, const Object& rider, Object& from, Object& to)
{
    static const KindOfType cliffJumper = LogicHelpers::kindOf("CLIFF_JUMPER");
    static const KindOfType hero = LogicHelpers::kindOf("HERO");
    static const KindOfType salvager = LogicHelpers::kindOf("SALVAGER");
    // All three kinds are needed: the jumper on the vehicle's side, hero and salvager on the
    // rider's. Any other pair keeps its own timings.
    if (!vehicle.hasKindOf(cliffJumper) || !rider.hasKindOf(hero) || !rider.hasKindOf(salvager))
        return;
    Weapon* source = from.getWeaponSet()->weaponInSlot(SECONDARY_WEAPON);
    Weapon* target = to.getWeaponSet()->weaponInSlot(SECONDARY_WEAPON);
    // Copies the next-shot frame together with the status, so a reload under way carries on across
    // boarding or leaving instead of starting afresh. If either side lacks a secondary weapon,
    // nothing changes.
    if (source != nullptr && target != nullptr)
        target->setNextShot(source->getPossibleNextShotFrame(), source->getStatus());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

TransportContainModuleData::TransportContainModuleData()
{
    // Drops whatever kinds the base class allowed, so that infantry is the only kind admitted by
    // default.
    allowInsideKindOf.clear();
    allowInsideKindOf.set(LogicHelpers::kindOf("INFANTRY"));
}

void TransportContainModuleData::parseInitialPayload(INI& ini, void*, void* store, const void*)
{
    // The field table passes the address of the whole Payload, so this one line of the definition
    // fills the name, the count and the source position together.
    auto& payload = *static_cast<Payload*>(store);
    const char* name = ini.nextTokenOrNull();
    payload.name = name != nullptr ? AsciiString(name) : AsciiString();
    const char* count = ini.nextTokenOrNull();
    // "InitialPayload = SomeType 5" gives 5 and "InitialPayload = SomeType" gives 1. A line
    // without any token leaves an empty name, for which createInitialPayload makes nothing.
    payload.count = count != nullptr ? INI::scanIntToken(count) : 1;
    // The name is checked only after loading, when the reader has moved on, so the position is
    // kept now for the error message.
    payload.file = ini.getFilename();
    payload.line = ini.getLineNumber();
}

void TransportContainModuleData::checkNamesAfterLoad() const
{
    checkObjectTypeName(initialPayload.name, initialPayload.file, initialPayload.line);
}

void TransportContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    OpenContainModuleData::buildFieldParse(chain);
    addTransportCarrierFields<TransportContainModuleData>(chain);
    using D = TransportContainModuleData;
    static const FieldParse table[] = {
        {"GoAggressiveOnExit", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, goAggressiveOnExit)},
        {"ResetMoodCheckTimeOnExit", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, resetMoodCheckTimeOnExit)},
        {"DestroyRidersWhoAreNotFreeToExit", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, destroyRidersWhoAreNotFreeToExit)},
        {"ExitDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, exitDelay)},
        {"ArmedRidersUpgradeMyWeaponSet", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, armedRidersUpgradeMyWeaponSet)},
        {"DelayExitInAir", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, delayExitInAir)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// ---------------------------------------------------------------------------------------------
// Module

TransportContain::TransportContain(Thing* thing, const ModuleData* moduleData) : OpenContain(thing, moduleData) {}

UpdateSleepTime TransportContain::update()
{
    // Done in the update rather than the constructor, and before the healing, so new payload
    // riders are already in the list that healRiders gets.
    if (!m_payloadCreated)
        createInitialPayload();
    healRiders(*getObject(), m_contained, getData().healthRegenPercentPerSecond);
    return OpenContain::update();
}

void TransportContain::createInitialPayload()
{
    const Data& data = getData();
    // Set before anything can return early: a missing type or owner means no payload at all, not
    // another try at each update.
    m_payloadCreated = true;
    const ThingTemplate* thing = !data.initialPayload.name.isEmpty() && TheThingFactory != nullptr
                                     ? TheThingFactory->findTemplateByName(data.initialPayload.name)
                                     : nullptr;
    const Player* owner = getObject()->getControllingPlayer();
    if (thing == nullptr || owner == nullptr)
        return;
    // Switched off only after the early returns above, so each path that silences the sound also
    // reaches the line that turns it on again.
    setEnterSoundEnabled(false);
    for (int32_t made = 0; made < data.initialPayload.count; ++made) {
        Object* rider = TheThingFactory->createObject(thing, owner->getDefaultTeam());
        if (rider == nullptr)
            continue;
        // Moved to the vehicle before the admission test and boarding, so it enters from the
        // vehicle's own position.
        rider->setPosition(*getObject()->getPosition());
        // Tested anew for each rider, since each one boarded takes room from the next.
        if (isValidContainerFor(rider, true))
            addToContain(rider);
    }
    setEnterSoundEnabled(true);
}

bool TransportContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    if (object == nullptr)
        return false;
    // For a parachute the kind, owner and slot tests below apply to the unit hanging from it, not
    // to the parachute.
    const Object* tested = boardingTestSubject(*object);
    if (!OpenContain::isValidContainerFor(tested, checkCapacity))
        return false;
    if (tested->getControllingPlayer() != getObject()->getControllingPlayer())
        return false;
    // Zero slots marks an object that cannot be carried at all, so it is refused even when
    // capacity is not being checked.
    const int32_t slots = tested->totalTransportSlotCount();
    if (slots == 0)
        return false;
    // Room in use is the rider count plus the extra slots. With 5 slots, a 3-slot and a 1-slot
    // rider aboard, that is 2 + 2 = 4: a 1-slot unit still fits (5 >= 5), a 2-slot unit does not
    // (5 < 6).
    return !checkCapacity || getData().slots >= m_extraSlotsInUse + static_cast<int32_t>(getContainCount()) + slots;
}

void TransportContain::onContaining(Object* object, bool wasSelected)
{
    OpenContain::onContaining(object, wasSelected);
    if (object == nullptr)
        return;
    object->setDisabled(DISABLED_HELD);
    // The contain count already stands for one slot per rider, so only the surplus is added: a
    // 3-slot rider adds 2, a 1-slot rider adds 0.
    m_extraSlotsInUse += object->totalTransportSlotCount() - 1;
    // Set just when the count reaches one; later boarders find the state already showing.
    if (getContainCount() == 1)
        getObject()->setModelConditionState(ModelConditionFlags::bitOf("LOADED"));
    if (getData().armedRidersUpgradeMyWeaponSet)
        checkArmedRiders();
    // On boarding the vehicle takes the rider's timing; onRemoving passes it back the other way.
    shareSecondWeaponTiming(*getObject(), *object, *object, *getObject());
}

void TransportContain::onRemoving(Object* object)
{
    // The base goes first, because the tests for an empty vehicle and for armed riders below must
    // see only those who stay.
    OpenContain::onRemoving(object);
    if (object == nullptr)
        return;
    Object* vehicle = getObject();
    const Data& data = getData();
    object->clearDisabled(DISABLED_HELD);
    placeLeavingRider(*vehicle, *object, data.exitBone, data.orientLikeContainerOnExit,
                      data.keepContainerVelocityOnExit, data.exitPitchRate);
    PhysicsBehaviorInterface* riderPhysics = physicsOf(*object);
    // Mirrors the sum in onContaining. The clamp below covers a rider whose slot count has grown
    // since it boarded, as xfer rejects a negative total on loading.
    m_extraSlotsInUse -= object->totalTransportSlotCount() - 1;
    if (m_extraSlotsInUse < 0)
        m_extraSlotsInUse = 0;
    if (getContainCount() == 0)
        vehicle->clearModelConditionState(ModelConditionFlags::bitOf("LOADED"));
    // A rider let out in the air must be allowed to fall, or it would not be released to drop to
    // the ground.
    if (isAboveGround(*vehicle) && riderPhysics != nullptr)
        riderPhysics->setAllowToFall(true);
    if (data.goAggressiveOnExit && object->getAI() != nullptr)
        object->getAI()->setAttitude(ATTITUDE_AGGRESSIVE);
    // The cast yields null both for a rider without an AI and for an AI of another class, so
    // either is passed over.
    if (auto* unit = dynamic_cast<AIUpdate*>(object->getAI()); unit != nullptr && data.resetMoodCheckTimeOnExit)
        unit->wakeMoodCheckIfIdle();
    // Comes after placeLeavingRider, so for a dead vehicle the scattered position replaces the
    // exit bone's.
    if (vehicle->isEffectivelyDead())
        scatterToNearbyPosition(object);
    // Each departure restarts the wait. With a delay of 15, a rider leaving at frame 100 keeps the
    // exit busy through frame 114, and it is free at 115.
    m_exitAllowedFrame = transportNow() + data.exitDelay;
    if (data.armedRidersUpgradeMyWeaponSet)
        checkArmedRiders();
    shareSecondWeaponTiming(*vehicle, *object, *vehicle, *object);
}

// Works the flag out afresh from the whole rider list instead of counting armed riders, so it is
// right after any boarding or departure. Riders that are not infantry are ignored, however well
// armed.
void TransportContain::checkArmedRiders()
{
    static const KindOfType infantry = LogicHelpers::kindOf("INFANTRY");
    bool armed = false;
    for (const Object* rider : m_contained) {
        if (!rider->hasKindOf(infantry))
            continue;
        // Looks through the slots until one weapon hurts; an empty slot leaves the result as it
        // was.
        for (int32_t slot = PRIMARY_WEAPON; slot < WEAPONSLOT_COUNT && !armed; ++slot)
            if (const Weapon* weapon = rider->getWeaponSet()->weaponInSlot(slot))
                armed = weapon->getTemplate() != nullptr && hurts(*weapon->getTemplate());
        if (armed)
            break;
    }
    if (armed)
        getObject()->setWeaponSetFlag(WEAPONSET_PLAYER_UPGRADE);
    else
        getObject()->clearWeaponSetFlag(WEAPONSET_PLAYER_UPGRADE);
}

void TransportContain::onCapture(Player* oldOwner, Player* newOwner)
{
    if (oldOwner == newOwner)
        return;
    // An unmanned vehicle puts its riders out directly; otherwise they are ordered to leave, which
    // goes through the usual exit rules.
    if (getObject()->isDisabledByType(DISABLED_UNMANNED))
        removeAllContained(false);
    else
        orderAllPassengersToExit(CMD_FROM_AI, false);
}

bool TransportContain::isRiderFreeToExit(const Object* object) const
{
    return riderMayLeave(*getObject(), object);
}

// ---------------------------------------------------------------------------------------------
// Carrier helpers

const Object* boardingTestSubject(const Object& object)
{
    // Only a container with something in it is looked through, and only its first occupant is
    // returned; an empty one is tested as itself.
    if (const ContainModuleInterface* inner = object.getContain())
        if (inner->countsContentsAsTransportSlots() && inner->getContainCount() > 0 &&
            inner->getContainedItemsList() != nullptr && !inner->getContainedItemsList()->empty())
            return inner->getContainedItemsList()->front();
    return &object;
}

void healRiders(const Object& carrier, const std::list<Object*>& riders, float percentPerSecond)
{
    if (percentPerSecond == 0.0f)
        return;
    // Iterates over a copy, so the loop stays valid should healing lead to a change in the
    // carrier's own list.
    const std::list<Object*> healed = riders;
    for (Object* rider : healed) {
        const BodyModuleInterface* body = rider->getBodyModule();
        // The share is per call, at 30 calls a second: with 100 maximum health and 10 percent,
        // each call heals 100 * 10 / 100 / 30, about 0.33, which makes 10 a second.
        if (body != nullptr && body->getHealth() < body->getMaxHealth())
            rider->attemptHealing(body->getMaxHealth() * percentPerSecond / 100.0f / FRAMES_PER_SECOND, &carrier);
    }
}

void placeLeavingRider(const Object& carrier, Object& rider, const AsciiString& exitBone, bool orient,
                       bool keepVelocity, float pitchRate)
{
    Coord3D bone{};
    // The exit bone comes from the logic's bone source, so every peer puts the rider in one place.
    if (!exitBone.isEmpty() && carrier.getSingleBonePosition(exitBone, &bone, nullptr))
        rider.setPosition(bone);
    if (orient)
        rider.setFacingAngle(carrier.getOrientation());
    const PhysicsBehaviorInterface* carrierPhysics = physicsOf(carrier);
    PhysicsBehaviorInterface* riderPhysics = physicsOf(rider);
    if (keepVelocity && carrierPhysics != nullptr && riderPhysics != nullptr) {
        const Coord3D velocity = carrierPhysics->getVelocity();
        const float mass = riderPhysics->totalMass();
        // A force is divided by mass when it acts, so multiplying by the rider's mass first gives
        // light and heavy riders the same push: velocity 2 and mass 50 make a force of 100, which
        // is again 2 for that rider.
        riderPhysics->applyDrivingForce({velocity.x * mass, velocity.y * mass, velocity.z * mass});
        // The spin scales with the rider's centre-of-mass offset, which only the concrete
        // PhysicsBehavior data holds; an offset of zero gives no spin. It is applied only along
        // with the kept velocity.
        if (const auto* real = dynamic_cast<const PhysicsBehavior*>(rider.getPhysics()))
            riderPhysics->setThirdAngularRate(real->getData().centerOfMassOffset * pitchRate);
    }
}

bool riderMayLeave(const Object& carrier, const Object* object)
{
    if (object == nullptr)
        return true;
    const Object* vehicle = &carrier;
    // Asked before the air test, so the carrier's AI can hold a passenger back even in flight.
    if (const AIUpdateInterface* ai = vehicle->getAI())
        if (ai->getPassengerExitStatus(object) != PASSENGER_MAY_EXIT)
            return false;
    if (vehicle->isUsingAirLocomotor())
        return true;
    const AIUpdateInterface* riderAI = object->getAI();
    const Locomotor* locomotor = riderAI != nullptr ? riderAI->getCurLocomotor() : nullptr;
    // On a ground carrier, a rider without an AI or a current locomotor cannot be matched to the
    // terrain and so may not leave.
    if (locomotor == nullptr)
        return false;
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    // The cell is looked up on the carrier's own layer, so a vehicle on a bridge is judged by the
    // bridge and not by what lies beneath it.
    return pathfinder != nullptr &&
           pathfinder->isCellUsableForSurfaces(vehicle->getLayer(), *locomotor, *vehicle->getPosition());
}

void TransportContain::prepareOccupantsForDeath()
{
    // Killing or destroying a rider can take it out of m_contained, so the loop walks a copy.
    const std::list<Object*> riders = m_contained;
    for (Object* rider : riders) {
        // Riders who can leave are left untouched here; onRemoving scatters them when they come
        // out of the dead vehicle.
        if (isRiderFreeToExit(rider))
            continue;
        if (getData().destroyRidersWhoAreNotFreeToExit) {
            // Destroying removes the rider without a death, whereas kill below runs the normal
            // death with damage that armour cannot reduce.
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(rider);
        } else {
            rider->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        }
    }
}

bool TransportContain::isExitBusy() const
{
    // Height alone keeps the exit busy here, even after the delay has run out.
    if (getData().delayExitInAir && isAboveGround(*getObject()))
        return true;
    return transportNow() < m_exitAllowedFrame;
}

int32_t TransportContain::reserveExitDoor(const ThingTemplate* thing, const Object* object)
{
    (void)thing;
    // There is a single door, number 0, and it is not held for anyone: spacing between riders
    // comes from isExitBusy.
    return isRiderFreeToExit(object) ? 0 : DOOR_NONE_AVAILABLE;
}

void TransportContain::xfer(Xfer& xfer)
{
    // The order of these calls is the save layout and must stay the same for saving and loading.
    xferVersionAndBase<OpenContain>(this, xfer);
    xfer.xferBool(m_payloadCreated);
    xfer.xferInt(m_extraSlotsInUse);
    xfer.xferUnsignedInt(m_exitAllowedFrame);
    // Checked only on loading, once the fields have been read: a total below zero or above the
    // vehicle's slots cannot belong to this definition, so the save is rejected.
    if (xfer.mode() == XFER_MODE_LOAD && (m_extraSlotsInUse < 0 || m_extraSlotsInUse > getData().slots))
        throw SAVE_CODE_INVALID_DATA;
}

bool isPortableStructure(const Object& object)
{
    static const KindOfType portable = LogicHelpers::kindOf("PORTABLE_STRUCTURE");
    return object.hasKindOf(portable);
}

void parseCarrierPayloadNames(INI& ini, void* instance, void* store, const void* userData)
{
    (void)instance;
    (void)userData;
    auto& names = FieldStore::field<CarrierPayloadNames>(store);
    // Takes every token left on the line. Repeated names are kept, so naming a type twice makes
    // two objects of it.
    for (const char* token = ini.nextTokenOrNull(); token != nullptr; token = ini.nextTokenOrNull())
        names.push_back({AsciiString(token), ini.getFilename(), ini.getLineNumber()});
}

void checkCarrierPayloadNames(const CarrierPayloadNames& names)
{
    for (const CarrierPayloadName& payload : names) {
        // Without a thing factory no name can be judged, so all of them pass; otherwise the first
        // unknown name throws and ends the check.
        if (TheThingFactory == nullptr || TheThingFactory->findTemplateByName(payload.name) != nullptr)
            continue;
        char message[INIException::MAX_MESSAGE_LENGTH + 1];
        formatChecked(message, sizeof(message), "Error parsing INI file '%s' (Line: %u): no object type named '%s'\n",
                      payload.file.str(), payload.line, payload.name.str());
        throw INIException(message);
    }
}

void createCarrierPayload(Object& carrier, ContainModuleInterface& contain, const CarrierPayloadNames& names)
{
    contain.setEnterSoundEnabled(false);
    for (const CarrierPayloadName& payload : names) {
        const ThingTemplate* thing =
            TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(payload.name) : nullptr;
        if (thing == nullptr)
            continue;
        // Made for the carrier's current team, unlike createInitialPayload, which uses the owner's
        // default team.
        Object* made = TheThingFactory->createObject(thing, carrier.getTeam());
        // Capacity is checked against what is already inside, so the order of the names decides
        // who gets in when room is short.
        if (made != nullptr && contain.isValidContainerFor(made, true))
            contain.addToContain(made);
    }
    contain.setEnterSoundEnabled(true);
}
