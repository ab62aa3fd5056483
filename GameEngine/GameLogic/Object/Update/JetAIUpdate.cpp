/*
 * Flies an aircraft that belongs to an airfield: it holds back orders the aircraft can't obey yet,
 * sends it home to re-arm, lets it heal while parked, and draws the lock-on warning around it.
 * Orders enter through dispatchCommand(), which runs them, stores them as pending, or starts a
 * take-off first; update() hands a pending order back to dispatchCommand() once the state machine
 * is idle. The flags (flying, taking off, landing, returning for ammo, pending command) are the
 * shared state that links orders, locomotor choice, drawing and sound. The home airfield isn't
 * stored here: it is the object's producer, looked up again at each use, so it can vanish between
 * two frames.
 */
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"

#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/JetAIStates.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace JetAIModule {

// Gives 0 when there is no game logic. The timers in this class also use 0 for "not running".
uint32_t frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// An id that names nothing gives null, so callers treat a destroyed object and INVALID_ID alike.
Object* objectById(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

KindOfType airfieldKind()
{
    // Looked up once and kept for later calls, because airfieldParking() runs at least once per
    // update().
    static const KindOfType kind = KindOfMaskType::bitOf(kindOfNames()[106]); // FS_AIRFIELD (AIRFIELD in the base game)
    return kind;
}

int modelCondition(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

} // namespace JetAIModule

JetAIUpdateModuleData::JetAIUpdateModuleData() = default;

// Units change on the way in: times in milliseconds become logic frames, percentages become
// fractions (50% is stored as 0.5) and the spin angle becomes radians. The rest of the class
// compares and adds these values without converting them again.
void JetAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The base fields are registered first, then the table below is added with offset 0, since its
    // offsets are already measured from the start of this structure.
    AIUpdateModuleData::buildFieldParse(chain);
    using D = JetAIUpdateModuleData;
    static const FieldParse table[] = {
        {"OutOfAmmoDamagePerSecond", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, outOfAmmoDamagePerSecond)},
        {"NeedsRunway", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, needsRunway)},
        {"KeepsParkingSpaceWhenAirborne", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(D, keepsParkingSpaceWhenAirborne)},
        {"TakeoffDistForMaxLift", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, takeoffDistForMaxLift)},
        {"TakeoffSpeedForMaxLift", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, takeoffSpeedForMaxLift)},
        {"TakeoffPause", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, takeoffPause)},
        {"MinHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, minHeight)},
        {"ParkingOffset", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, parkingOffset)},
        {"SneakyOffsetWhenAttacking", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, sneakyOffsetWhenAttacking)},
        {"AttackLocomotorType", &INI::parseNameIndex, LocomotorSetNames, MODULE_DATA_OFFSET(D, attackLocomotorType)},
        {"AttackLocomotorPersistTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, attackLocomotorPersistTime)},
        {"AttackersMissPersistTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(D, attackersMissPersistTime)},
        {"ReturnForAmmoLocomotorType", &INI::parseNameIndex, LocomotorSetNames,
         MODULE_DATA_OFFSET(D, returnForAmmoLocomotorType)},
        {"LockonTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, lockonTime)},
        {"LockonCursor", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, lockonCursor)},
        {"LockonInitialDist", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, lockonInitialDist)},
        {"LockonFreq", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, lockonFreq)},
        {"LockonAngleSpin", &INI::parseDegreesToRadians, nullptr, MODULE_DATA_OFFSET(D, lockonAngleSpin)},
        {"LockonBlinky", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, lockonBlinky)},
        {"ReturnToBaseIdleTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, returnToBaseIdleTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// -------------------------------------------------------------------------------------------------

JetAIUpdate* jetAIOf(const Object* object)
{
    return object != nullptr ? dynamic_cast<JetAIUpdate*>(object->getAI()) : nullptr;
}

// The afterburner sound comes from the template's per-unit sounds and is tied to this object by
// id, so it has an owner before anyone plays it.
JetAIUpdate::JetAIUpdate(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData)
{
    const Object* object = getObject();
    if (object->getTemplate() != nullptr)
        m_afterburnerSound = object->getTemplate()->findPerUnitSound("Afterburner");
    m_afterburnerSound.attachToObject(object->getID());
}

JetAIUpdate::~JetAIUpdate() = default;

// The choice rests on NeedsRunway alone, not on isHelicopter(). An aircraft that isn't produced at
// a helipad but needs no runway therefore also gets the vertical machine, and the isHelicopter()
// tests elsewhere still treat it as a jet.
AIStateMachine* JetAIUpdate::makeStateMachine()
{
    if (getData().needsRunway)
        return new JetAIStateMachine(getObject());
    return new HeliAIStateMachine(getObject());
}

// A new aircraft starts on the ground with the taxi locomotor. This is provisional:
// initializeOnFirstUse() settles whether it is parked or already in the air.
void JetAIUpdate::onObjectCreated()
{
    AIUpdate::onObjectCreated();
    setFlag(FLYING, false);
    AIUpdate::chooseLocomotorSet(LOCOMOTORSET_TAXIING);
}

void JetAIUpdate::onDelete()
{
    // The cursor goes with the aircraft.
    if (m_cursorShown && TheLogicToClient != nullptr)
        TheLogicToClient->aircraftLockonCursorEnd(getObject()->getID());
    m_cursorShown = false;
    // The space is given back before the base class tears down. A dead or sold airfield yields no
    // parking interface, so nothing is released there.
    if (ParkingPlaceBehaviorInterface* parking = airfieldParking())
        parking->releaseSpace(getObject()->getID());
    AIUpdate::onDelete();
}

bool JetAIUpdate::isHelicopter() const
{
    return UnitAIBits::isKind(*getObject(), UnitAIBits::get().producedAtHelipad);
}

// Finds the parking interface of the home airfield, which is the object's producer. Null means
// there is no usable home: no producer, a dead or sold one, one that isn't an airfield, or one
// without a parking module. The out parameter is cleared first, so it is set exactly when the
// result is non-null.
ParkingPlaceBehaviorInterface* JetAIUpdate::airfieldParking(Object** airfieldOut) const
{
    if (airfieldOut != nullptr)
        *airfieldOut = nullptr;
    Object* airfield = JetAIModule::objectById(getObject()->getProducerID());
    if (airfield == nullptr || airfield->isEffectivelyDead() || !airfield->hasKindOf(JetAIModule::airfieldKind()) ||
        airfield->testStatus(OBJECT_STATUS_SOLD))
        return nullptr;
    for (BehaviorModule* module : airfield->getModules())
        if (ParkingPlaceBehaviorInterface* parking = module->getParkingPlace()) {
            if (airfieldOut != nullptr)
                *airfieldOut = airfield;
            return parking;
        }
    return nullptr;
}

// Searches by 2D centre distance for the closest airfield that passes the whole filter list:
// allied, alive, finished, not sold, on the same map status and with parking for this aircraft.
// Null means no airfield qualified. The list ends with a null pointer, which has to stay last when
// a filter is added.
Object* JetAIUpdate::findNearestAirfield() const
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    const Object& aircraft = *getObject();
    KindOfMaskType airfields;
    airfields.set(JetAIModule::airfieldKind());
    PartitionFilterAcceptByKindOf onlyAirfields(airfields, KindOfMaskType());
    PartitionFilterRejectByObjectStatus notUnderConstruction(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), 0);
    PartitionFilterRejectByObjectStatus notSold(objectStatusBit(OBJECT_STATUS_SOLD), 0);
    PartitionFilterRelationship allies(aircraft, PartitionFilterRelationship::ALLOW_ALLIES);
    PartitionFilterAlive alive;
    PartitionFilterHasParkingPlace hasSpace(aircraft);
    PartitionFilterSameMapStatus sameMap(aircraft);
    PartitionFilter* filters[] = {&onlyAirfields, &notUnderConstruction, &notSold, &allies, &alive, &hasSpace, &sameMap,
                                  nullptr};
    return ThePartitionManager->closestObjectToObject(aircraft, 1000000.0f, FROM_CENTER_2D, filters);
}

// The common way into the airfield states. The machine is cleared before the new state is set, so
// a running order is dropped; a caller that wants it resumed must have it in m_storedCommand with
// PENDING_COMMAND set. Without a machine nothing happens.
void JetAIUpdate::startAirfieldState(StateID state, CommandSourceType source)
{
    AIStateMachine* machine = getStateMachine();
    if (machine == nullptr)
        return;
    machine->clear();
    setLastCommandSource(source);
    machine->setState(state);
}

// Runs once, from whichever comes first of update() and dispatchCommand(). An aircraft holding a
// reserved space at its producer counts as parked; one without, such as an aircraft placed
// directly on the map, counts as flying.
void JetAIUpdate::initializeOnFirstUse()
{
    if (testFlag(INITIALIZED))
        return;
    const Object* producer = JetAIModule::objectById(getObject()->getProducerID());
    // Without a producer the aircraft's own current position stands in as home.
    m_homePosition = producer != nullptr ? *producer->getPosition() : *getObject()->getPosition();
    ParkingPlaceBehaviorInterface* parking = airfieldParking();
    if (parking != nullptr && parking->hasReservedSpace(getObject()->getID())) {
        setFlag(FLYING, false);
        // The base version is called by name to skip the override in this class, which may replace
        // the requested set according to flags and timers.
        AIUpdate::chooseLocomotorSet(LOCOMOTORSET_TAXIING);
    } else {
        setFlag(FLYING, true);
        AIUpdate::chooseLocomotorSet(LOCOMOTORSET_NORMAL);
    }
    setFlag(INITIALIZED, true);
}

// Gives the command number of the waiting order, or -1 when none waits. The stored command
// outlives its execution, so the flag has to be tested before the record is believed.
int32_t JetAIUpdate::pendingCommandKind() const
{
    return testFlag(PENDING_COMMAND) ? static_cast<int32_t>(m_storedCommand.command) : -1;
}

bool JetAIUpdate::isReloadingAmmo() const
{
    return currentStateId() == JET_RELOAD_AMMO;
}

// --- Orders ---

void JetAIUpdate::dispatchCommand(const AICommandRecord& command)
{
    initializeOnFirstUse();
    if (!mayTakeCommand(command))
        return;
    // Stored before any decision, because both the pending path and the later resumption in
    // update() read this copy. There is one slot, so a newer order replaces a waiting one.
    m_storedCommand.store(command);
    // A take-off or landing isn't interrupted. The order waits until the sequence ends in idle,
    // where update() issues it.
    if (testFlag(TAKING_OFF) || testFlag(LANDING)) {
        setFlag(PENDING_COMMAND, true);
        return;
    }
    if (command.command == AICMD_IDLE) {
        // Stopping would break off re-arming, so the idle order waits until the reload state has
        // ended.
        if (currentStateId() == JET_RELOAD_AMMO) {
            setFlag(PENDING_COMMAND, true);
            return;
        }
        // For an airborne jet, to idle means to go home and land. Helicopters fall through and
        // idle where they are.
        if (getObject()->testStatus(OBJECT_STATUS_AIRBORNE_TARGET) && !isHelicopter()) {
            startAirfieldState(JET_RETURN_FOR_LANDING, CMD_FROM_AI);
            return;
        }
    }
    if (!testFlag(FLYING)) {
        // These three orders can run on the ground; any other one needs the aircraft in the air
        // first.
        bool runsParked =
            command.command == AICMD_IDLE || command.command == AICMD_FOLLOW_EXIT_PATH || command.command == AICMD_BUSY;
        if (command.command == AICMD_GET_REPAIRED || command.command == AICMD_ENTER) {
            Object* airfield = nullptr;
            airfieldParking(&airfield);
            // A jet on the ground that is sent to its own airfield is already there, so the order
            // is dropped rather than causing a take-off and a landing.
            if (!isHelicopter() && airfield != nullptr && command.object == airfield)
                return;
        }
        if (!runsParked) {
            // The order is parked behind a take-off. For example, an attack order to a parked jet
            // sets PENDING_COMMAND and starts state 1002; when the take-off chain reaches idle,
            // update() dispatches the same order again, this time with FLYING set.
            setFlag(PENDING_COMMAND, true);
            startAirfieldState(JET_TAKEOFF_AWAIT_RUNWAY, CMD_FROM_AI);
            return;
        }
    }
    const AICommandType kind = command.command;
    // Hunting and guarding have no natural end, so they are marked to be resumed after re-arming.
    // Any other order that gets this far clears the mark.
    setFlag(KEEP_ORDER_WHEN_EMPTY, kind == AICMD_HUNT || kind == AICMD_GUARD_POSITION || kind == AICMD_GUARD_OBJECT ||
                                       kind == AICMD_GUARD_AREA || kind == AICMD_GUARD_RETALIATE);
    setFlag(PENDING_COMMAND, false);
    AIUpdate::dispatchCommand(command);
}

// An exit path ignores the given positions: the aircraft leaves by the airfield states instead, a
// helicopter by climbing and the others by taxiing from the hangar to their space. Ordinary
// position lists go to the base class.
void JetAIUpdate::followPositionListCommand(const std::vector<Coord3D>& positions, Object* ignoreObject, bool exitPath,
                                            CommandSourceType source)
{
    if (!exitPath) {
        AIUpdate::followPositionListCommand(positions, ignoreObject, exitPath, source);
        return;
    }
    AIStateMachine* machine = getStateMachine();
    if (machine == nullptr)
        return;
    machine->clear();
    if (ignoreObject != nullptr)
        setObstacleToIgnore(ignoreObject);
    setLastCommandSource(source);
    machine->setState(isHelicopter() ? JET_TAKEOFF_AWAIT_RUNWAY : JET_TAXI_FROM_HANGAR);
}

// Ignored during a landing, since accepting it could swap the parking space and restart the
// sequence. Otherwise a permitted repair order is simply a move to that airfield.
void JetAIUpdate::getRepairedCommand(Object* repairer, CommandSourceType source)
{
    if (testFlag(LANDING))
        return;
    if (TheActionManager != nullptr && TheActionManager->canGetRepairedAt(getObject(), repairer, source))
        assignToAirfield(repairer, source);
}

void JetAIUpdate::enterCommand(Object* container, CommandSourceType source)
{
    if (testFlag(LANDING))
        return;
    if (TheActionManager != nullptr &&
        TheActionManager->canEnterObject(getObject(), container, source, ENTER_WITHOUT_CAPACITY_CHECK))
        assignToAirfield(container, source);
}

// Makes the given airfield the home and sends the aircraft there to land. Nothing about the
// current home changes unless a parking module accepts the aircraft, so a full airfield leaves it
// as it was, apart from a helicopter's landing spot.
void JetAIUpdate::assignToAirfield(Object* airfield, CommandSourceType source)
{
    if (airfield == nullptr)
        return;
    const ObjectID self = getObject()->getID();
    if (isHelicopter()) {
        // A helicopter reserves no space. It lands at a clear spot found in rings around the
        // airfield, up to ten bounding radii out (radius 50 gives 500), or at the airfield's own
        // position when none is found.
        m_landingSpot = *airfield->getPosition();
        if (ThePartitionManager != nullptr) {
            SpotSearchOptions options;
            options.minRadius = 0.0f;
            options.maxRadius = 10.0f * airfield->getGeometryInfo().getBoundingCircleRadius();
            options.startAngle = SpotSearchOptions::RANDOM_START_ANGLE;
            Coord3D found{};
            if (ThePartitionManager->findClearPositionInRings(&m_landingSpot, &options, &found))
                m_landingSpot = found;
        }
    }
    ParkingPlaceBehaviorInterface* chosen = nullptr;
    for (BehaviorModule* module : airfield->getModules()) {
        ParkingPlaceBehaviorInterface* parking = module->getParkingPlace();
        if (parking == nullptr)
            continue;
        // For a jet the test itself makes the reservation, so the loop must stop at the first
        // success; going on could reserve a second space.
        if (isHelicopter() || parking->reserveSpace(self, getData().parkingOffset, nullptr)) {
            chosen = parking;
            break;
        }
    }
    if (chosen == nullptr)
        return;
    // The old home has to be read before setProducer(), because airfieldParking() goes through the
    // producer. The old space is released only if it belongs to a different module, otherwise the
    // reservation just made would be lost.
    ParkingPlaceBehaviorInterface* current = airfieldParking();
    if (current != nullptr && current != chosen)
        current->releaseSpace(self);
    getObject()->setProducer(airfield);
    // This landing was ordered, not caused by empty weapons, so neither the ammo-return locomotor
    // nor the resumption of an earlier hunt or guard order applies.
    setFlag(RETURNING_FOR_AMMO, false);
    setFlag(KEEP_ORDER_WHEN_EMPTY, false);
    startAirfieldState(JET_RETURN_FOR_LANDING, source);
}

// True when the aircraft has at least one weapon that reloads at base and all of those are out of
// ammo. Other weapons are skipped, and an aircraft with no base-reloading weapon gets false, so it
// isn't sent home for ammo.
bool JetAIUpdate::areBaseReloadWeaponsEmpty() const
{
    const WeaponSet* weapons = getObject()->getWeaponSet();
    bool any = false;
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
        Weapon* weapon = weapons->weaponInSlot(slot);
        if (weapon == nullptr || weapon->getTemplate()->getReloadType() != RETURN_TO_BASE_TO_RELOAD)
            continue;
        any = true;
        if (weapon->getStatus() != OUT_OF_AMMO)
            return false;
    }
    return any;
}

// --- The frame update ---

UpdateSleepTime JetAIUpdate::update()
{
    initializeOnFirstUse();
    Object& aircraft = *getObject();
    ParkingPlaceBehaviorInterface* parking = airfieldParking();
    const uint32_t now = JetAIModule::frameNow();
    const StateID state = currentStateId();
    const JetAIUpdateModuleData& data = getData();

    // The machine's own idle test: the module's answer stays false while an order waits, which
    // would keep the waiting order from ever running.
    if (AIUpdate::isIdle() || state == JET_RELOAD_AMMO) {
        const BodyModuleInterface* body = aircraft.getBodyModule();
        const bool hurt = body != nullptr && body->getHealth() < body->getMaxHealth();
        if (parking != nullptr) {
            // On the ground the aircraft is registered for healing; in the air it is removed. The
            // exception is an undamaged helicopter with no waiting order: it has no reason to stay
            // down, so it leaves the healing list and takes off.
            if (testFlag(FLYING) || testFlag(PENDING_COMMAND) || !isHelicopter() || hurt) {
                parking->setHealee(&aircraft, !testFlag(FLYING));
            } else {
                parking->setHealee(&aircraft, false);
                setFlag(FLYING, true);
                startAirfieldState(JET_TAKEOFF_AWAIT_RUNWAY, CMD_FROM_AI);
            }
        }
        // Empty weapons come before a waiting order. The order stays pending during the trip and
        // runs after re-arming.
        if (areBaseReloadWeaponsEmpty() && testFlag(FLYING)) {
            m_returnToBaseFrame = 0;
            // Ids of destroyed attackers are dropped here; living ones stay listed, so their later
            // "no longer targeted" notice still finds its entry.
            m_aimingAttackers.remove_if([](ObjectID id) { return JetAIModule::objectById(id) == nullptr; });
            setFlag(RETURNING_FOR_AMMO, true);
            // The state is read again because the helicopter branch above may have changed it. A
            // waiting order doesn't interrupt re-arming: during that state this branch is taken
            // and the order stays pending.
            startAirfieldState(JET_RETURN_FOR_LANDING, CMD_FROM_AI);
        } else if (!testFlag(PENDING_COMMAND) || currentStateId() == JET_RELOAD_AMMO) {
            // The idle timer: 0 means not started. With a ReturnToBaseIdleTime of 300 frames, an
            // aircraft that becomes idle at frame 500 gets 800 and flies home on the first idle
            // update from then on. A setting of 0 turns the automatic return off.
            if (m_returnToBaseFrame != 0) {
                if (now >= m_returnToBaseFrame && testFlag(FLYING)) {
                    m_returnToBaseFrame = 0;
                    setFlag(RETURNING_FOR_AMMO, false);
                    startAirfieldState(JET_RETURN_FOR_LANDING, CMD_FROM_AI);
                }
            } else if (data.returnToBaseIdleTime != 0 && testFlag(FLYING)) {
                m_returnToBaseFrame = now + data.returnToBaseIdleTime;
            }
        } else {
            m_returnToBaseFrame = 0;
            AICommandRecord command;
            m_storedCommand.reconstitute(command);
            // The flag must be cleared before the dispatch, because dispatchCommand() may set it
            // again, for instance when the aircraft first has to take off. Clearing it afterwards
            // would lose the order.
            setFlag(PENDING_COMMAND, false);
            dispatchCommand(command);
        }
    } else {
        if (parking != nullptr)
            parking->setHealee(&aircraft, false);
        // Any activity restarts the idle count from nothing.
        m_returnToBaseFrame = 0;
        // A hunting or guarding aircraft ran dry in the middle of its order. The order is still in
        // m_storedCommand, so setting PENDING_COMMAND is enough to have it resumed after
        // re-arming.
        if (testFlag(KEEP_ORDER_WHEN_EMPTY) && areBaseReloadWeaponsEmpty() && testFlag(FLYING)) {
            setFlag(KEEP_ORDER_WHEN_EMPTY, false);
            setFlag(PENDING_COMMAND, true);
            setFlag(RETURNING_FOR_AMMO, true);
            startAirfieldState(JET_RETURN_FOR_LANDING, CMD_FROM_AI);
        }
    }

    updateDrawnHeight(parking);

    static const int exhaust = JetAIModule::modelCondition("JETEXHAUST");
    const PhysicsBehaviorInterface* physics = physicsOf(aircraft);
    if (physics != nullptr && physics->speedMagnitude() > 0.0f && testFlag(FLYING))
        aircraft.setModelConditionState(exhaust);
    else
        aircraft.clearModelConditionState(exhaust);

    // Both deadlines move forward while the attack lasts and start to run when it ends. With a
    // persist time of 90 frames and a last attacking frame of 1000, the effect ends at frame 1090.
    if (aircraft.testStatus(OBJECT_STATUS_IS_ATTACKING)) {
        m_attackLocomotorUntil = now + data.attackLocomotorPersistTime;
        m_attackersMissUntil = now + data.attackersMissPersistTime;
    } else {
        if (m_attackLocomotorUntil != 0 && now >= m_attackLocomotorUntil)
            m_attackLocomotorUntil = 0;
        if (m_attackersMissUntil != 0 && now >= m_attackersMissUntil)
            m_attackersMissUntil = 0;
    }
    // Cleared before the cursor update, so in the frame the lock-on completes the cursor is taken
    // down instead of being drawn with a fraction of zero.
    if (m_lockonEndFrame != 0 && now >= m_lockonEndFrame)
        m_lockonEndFrame = 0;
    updateLockonCursor();

    // With neither reason present the current set is left alone. On the ground both calls end in
    // the taxi set, because the override checks FLYING first.
    if (m_attackLocomotorUntil != 0)
        chooseLocomotorSet(static_cast<LocomotorSetType>(data.attackLocomotorType));
    else if (testFlag(RETURNING_FOR_AMMO))
        chooseLocomotorSet(static_cast<LocomotorSetType>(data.returnForAmmoLocomotorType));

    updateAmbientSound();
    AIUpdate::update();
    return UPDATE_SLEEP_NONE;
}

// Lifts the drawn model, not the object, so that it doesn't sink into the ground or the airfield
// deck. With a MinHeight of 10, a deck offset of 5 and a height of 12, the model is drawn 3
// higher.
void JetAIUpdate::updateDrawnHeight(ParkingPlaceBehaviorInterface* parking)
{
    Object& aircraft = *getObject();
    if (aircraft.getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    const float minimum = getData().minHeight + (parking != nullptr ? parking->getLandingDeckHeightOffset() : 0.0f);
    const float height = aircraft.getHeightAboveTerrain();
    const StateID state = currentStateId();
    const bool inRoutine = state != INVALID_STATE_ID && state >= 1000 && state <= 1014;
    // In free flight no lift is wanted, so an earlier one is removed. Aircraft in an airfield
    // state go on to the minimum test even when airborne, which keeps the height steady through
    // take-off and landing.
    if (!inRoutine && height > 0.0f && testFlag(FLYING) && !aircraft.testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET)) {
        TheLogicToClient->drawableSetExtraTransform(aircraft.getDrawable(), std::nullopt);
        return;
    }
    const float above = std::max(height, 0.0f);
    if (minimum > above) {
        Matrix3D lift;
        lift.Set_Translation(Vector3(0.0f, 0.0f, minimum - above));
        TheLogicToClient->drawableSetExtraTransform(aircraft.getDrawable(), lift);
    } else {
        TheLogicToClient->drawableSetExtraTransform(aircraft.getDrawable(), std::nullopt);
    }
}

// Keeps a jet's engine sound on while it flies, moves or waits for a path, and off while it stands
// parked. The client is told only when the answer changes. Helicopters are left out.
void JetAIUpdate::updateAmbientSound()
{
    Object& aircraft = *getObject();
    if (isHelicopter() || aircraft.getDrawable() == nullptr)
        return;
    const bool on = testFlag(TAKING_OFF) || testFlag(LANDING) || aircraft.isSignificantlyAirborne() ||
                    isBusyOrMoving() || isWaitingForPath();
    if (on != m_ambientOn)
        setAmbient(on);
}

void JetAIUpdate::setAmbient(bool on)
{
    m_ambientOn = on;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->drawableSetAmbientSoundEnabled(getObject()->getDrawable(), on);
}

// --- Lock-on ---

void JetAIUpdate::notifyTargetedBy(const Object* attacker, bool targeted)
{
    const JetAIUpdateModuleData& data = getData();
    if (data.lockonTime == 0 || attacker == nullptr)
        return;
    const ObjectID id = attacker->getID();
    const auto found = std::find(m_aimingAttackers.begin(), m_aimingAttackers.end(), id);
    if (targeted && found == m_aimingAttackers.end()) {
        m_aimingAttackers.push_back(id);
        // Only the first attacker starts the countdown. Those that join later neither extend nor
        // restart it, even after it has run out, so a group can't keep the aircraft protected by
        // taking turns.
        if (m_lockonEndFrame == 0 && m_aimingAttackers.size() == 1)
            m_lockonEndFrame = JetAIModule::frameNow() + data.lockonTime;
        if (!data.lockonCursor.isEmpty() && !m_cursorShown && TheThingFactory != nullptr &&
            TheThingFactory->findTemplateByName(data.lockonCursor) != nullptr)
            m_cursorShown = true;
        updateLockonCursor();
    } else if (!targeted && found != m_aimingAttackers.end()) {
        m_aimingAttackers.erase(found);
        // When the last attacker gives up, the countdown ends. The cursor itself disappears at the
        // next updateLockonCursor().
        if (m_aimingAttackers.empty())
            m_lockonEndFrame = 0;
    }
}

// The grace period: attackers are asked to wait until the countdown's end frame, which itself no
// longer counts.
bool JetAIUpdate::asksAttackersToHoldFire() const
{
    return m_lockonEndFrame != 0 && JetAIModule::frameNow() < m_lockonEndFrame;
}

// Draws the cursor spiralling in on the aircraft as the countdown runs, with a tick that comes
// faster and faster.
void JetAIUpdate::updateLockonCursor()
{
    if (!m_cursorShown)
        return;
    const ObjectID self = getObject()->getID();
    if (m_lockonEndFrame == 0) {
        m_cursorShown = false;
        if (TheLogicToClient != nullptr)
            TheLogicToClient->aircraftLockonCursorEnd(self);
        return;
    }
    const JetAIUpdateModuleData& data = getData();
    const uint32_t now = JetAIModule::frameNow();
    const float total = static_cast<float>(data.lockonTime);
    // Falls from 1 at the start towards 0 at the lock. It scales both angle and distance: with an
    // initial distance of 100 and a bounding radius of 20, the cursor is 60 away at half time and
    // would meet the bounding circle at the end.
    const float fraction = static_cast<float>(static_cast<int64_t>(m_lockonEndFrame) - now) / total;
    const float angle = fraction * data.lockonAngleSpin;
    const Object& aircraft = *getObject();
    const float inner = aircraft.getGeometryInfo().getBoundingCircleRadius();
    const float radius = (data.lockonInitialDist - inner) * fraction + inner;
    AircraftLockonCursor look;
    look.cursorTemplate = data.lockonCursor;
    const Coord3D& at = *aircraft.getPosition();
    look.position = {at.x + GameMath::cos(angle) * radius, at.y + GameMath::sin(angle) * radius, at.z};
    // With the cursor exactly on the aircraft's centre there is no direction to face, so the
    // facing is left unset.
    look.turned = look.position.x != at.x || look.position.y != at.y;
    if (look.turned)
        look.facing = GameMath::atan2(at.y - look.position.y, at.x - look.position.x);
    // Frames since the countdown began: a start at 100 with a LockonTime of 30 ends at 130, so
    // frame 106 gives 30 + 106 - 130 = 6.
    const uint32_t elapsed = data.lockonTime + now - m_lockonEndFrame;
    const float k = data.lockonFreq / total;
    const float n = static_cast<float>(elapsed);
    // The sum of 0 to n-1, so n + a is the same sum one frame later. A tick falls where the scaled
    // sum passes from an odd whole number to an even one. With k = 0.1, n = 6 gives 1.5 and 2.1, a
    // tick; the next come at n = 9 and n = 11, so the gaps shrink.
    const float a = (n - 1.0f) * 0.5f * n;
    const bool tick = (static_cast<int64_t>(k * a) & 1) != 0 && (static_cast<int64_t>((n + a) * k) & 1) == 0;
    if (tick && TheLogicAudioQueue != nullptr && TheLogicAudioQueue->getMiscAudio() != nullptr) {
        AudioEventRTS sound(TheLogicAudioQueue->getMiscAudio()->lockonTickSound);
        if (!sound.getEventName().isEmpty()) {
            sound.attachToObject(self);
            TheLogicAudioQueue->addAudioEvent(sound);
        }
    }
    look.shown = !data.lockonBlinky || tick;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->aircraftLockonCursor(self, look);
}

// --- Hooks ---

bool JetAIUpdate::isIdle() const
{
    return !testFlag(PENDING_COMMAND) && AIUpdate::isIdle();
}

// Covers states 1001 to 1005 and 1008 to 1010. Waiting to land, landing, returning and circling
// are deliberately outside both ranges, so a new state id needs checking against them.
bool JetAIUpdate::isInAirfieldSequence() const
{
    const StateID state = currentStateId();
    return (state >= JET_TAXI_FROM_HANGAR && state <= JET_TAKEOFF) ||
           (state >= JET_TAXI_TO_PARKING && state <= JET_RELOAD_AMMO);
}

bool JetAIUpdate::mayStepAside() const
{
    return testFlag(FLYING) && !testFlag(TAKING_OFF) && !testFlag(LANDING);
}

// Shifts the attackers' aim along the aircraft's facing during and shortly after its own attack.
// Facing (1, 0) with a distance of -20 gives (-20, 0, 0), a point behind it. False leaves the
// offset untouched.
bool JetAIUpdate::getAttackerAimOffset(Coord3D& offset) const
{
    if (m_attackersMissUntil == 0 || JetAIModule::frameNow() >= m_attackersMissUntil)
        return false;
    const Coord3D& facing = *getObject()->facingDirection2D();
    const float distance = getData().sneakyOffsetWhenAttacking;
    offset = {facing.x * distance, facing.y * distance, 0.0f};
    return true;
}

void JetAIUpdate::onAttackTargetLost()
{
    // Sets the idle timer to the present frame, so a runway aircraft goes home at its next idle
    // update instead of waiting out the idle time. If it is busy again by then, update() clears
    // the timer.
    if (getData().needsRunway)
        m_returnToBaseFrame = JetAIModule::frameNow();
}

// The requested set is used only when nothing stronger applies. Being on the ground comes first,
// then a recent attack, then the return for ammo.
bool JetAIUpdate::chooseLocomotorSet(LocomotorSetType set)
{
    if (!testFlag(FLYING))
        return AIUpdate::chooseLocomotorSet(LOCOMOTORSET_TAXIING);
    if (m_attackLocomotorUntil != 0)
        return AIUpdate::chooseLocomotorSet(static_cast<LocomotorSetType>(getData().attackLocomotorType));
    if (testFlag(RETURNING_FOR_AMMO))
        return AIUpdate::chooseLocomotorSet(static_cast<LocomotorSetType>(getData().returnForAmmoLocomotorType));
    return AIUpdate::chooseLocomotorSet(set);
}

bool JetAIUpdate::usesRemainingPathDistance() const
{
    return !testFlag(TAXIING) && AIUpdate::usesRemainingPathDistance();
}

bool JetAIUpdate::mayAdjustDestination() const
{
    // A vertical-landing aircraft lands exactly on its space.
    return getData().needsRunway || isHelicopter() || !testFlag(LANDING);
}

// An aircraft rolling or descending can't just stop, so its goal is put 1000 units straight ahead:
// at (200, 300) facing (0, 1) it becomes (200, 1300). One waiting for the runway may stop in the
// usual way.
void JetAIUpdate::stopSteering()
{
    if ((testFlag(TAKING_OFF) || testFlag(LANDING)) && testFlag(FLYING) && !testFlag(AWAITING_RUNWAY)) {
        const Object& aircraft = *getObject();
        const Coord3D& facing = *aircraft.facingDirection2D();
        const Coord3D& at = *aircraft.getPosition();
        setLocomotorGoalPosition({at.x + facing.x * 1000.0f, at.y + facing.y * 1000.0f, at.z});
        return;
    }
    AIUpdate::stopSteering();
}

// --- Save ---

void JetAIUpdate::crc(Xfer& xfer)
{
    xferBody(xfer, true);
}

void JetAIUpdate::xfer(Xfer& xfer)
{
    xferBody(xfer, false);
}

// One routine serves saving, loading and the checksum, so the order of the calls below is the data
// layout. A new field goes at the end behind a higher version number, as the ambient flag (2) and
// the landing spot (3) do.
void JetAIUpdate::xferBody(Xfer& xfer, bool forChecksum)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    if (forChecksum)
        AIUpdate::crc(xfer);
    else
        AIUpdate::xfer(xfer);
    xfer.xferCoord3D(m_homePosition);
    m_storedCommand.xfer(xfer);
    xfer.xferUnsignedInt(m_attackLocomotorUntil);
    xfer.xferUnsignedInt(m_attackersMissUntil);
    xfer.xferUnsignedInt(m_returnToBaseFrame);
    // An attacker that died while aiming stays in the list; it is written as no object (0), so a
    // loaded id that names nothing is refused while the list keeps its length.
    ObjectIDList attackers;
    if (!loading)
        for (ObjectID id : m_aimingAttackers)
            attackers.push_back(JetAIModule::objectById(id) != nullptr ? id : INVALID_ID);
    xfer.xferObjectIDList(attackers);
    xfer.xferUnsignedInt(m_lockonEndFrame);
    // The cursor is stored as its template name. On loading it is shown again only if that name
    // still finds a template.
    AsciiString cursor = m_cursorShown ? getData().lockonCursor : AsciiString();
    xfer.xferAsciiString(cursor);
    uint32_t flags = m_flags;
    xfer.xferUnsignedInt(flags);
    // Unknown flag bits are refused before m_flags is touched.
    if (loading && (flags & ~static_cast<uint32_t>(ALL_FLAGS)) != 0)
        throw XFER_STATUS_BAD_VALUE;
    bool ambient = m_ambientOn;
    if (version >= 2)
        xfer.xferBool(ambient);
    if (version >= 3)
        xfer.xferCoord3D(m_landingSpot);
    // Saving and the checksum stop here, so they don't alter the members set below.
    if (!loading)
        return;
    m_flags = flags;
    m_aimingAttackers.assign(attackers.begin(), attackers.end());
    m_cursorShown =
        !cursor.isEmpty() && TheThingFactory != nullptr && TheThingFactory->findTemplateByName(cursor) != nullptr;
    // Data older than version 2 holds no ambient state, so it is derived from the restored flags;
    // m_flags must therefore be set first.
    if (version < 2)
        ambient = testFlag(TAKING_OFF) || testFlag(LANDING) || getObject()->isSignificantlyAirborne() || isHelicopter();
    m_ambientOn = ambient;
}

void JetAIUpdate::loadPostProcess()
{
    // Checked here rather than in xferBody(), because an attacker may be loaded after this
    // aircraft. Entries written as no object are accepted.
    for (ObjectID id : m_aimingAttackers)
        if (id != INVALID_ID && JetAIModule::objectById(id) == nullptr)
            throw XFER_STATUS_BAD_VALUE;
    if (!m_ambientOn && getObject()->getDrawable() != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->drawableSetAmbientSoundEnabled(getObject()->getDrawable(), false);
    AIUpdate::loadPostProcess();
}
