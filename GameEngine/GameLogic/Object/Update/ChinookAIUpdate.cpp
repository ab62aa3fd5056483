/*
 * Steers the transport helicopter by its flight status: an order is either passed on to the base
 * AI, turned into one of the states of ChinookAIStateMachine, or kept in a one-slot store until
 * the helicopter can act on it. dispatchCommand makes that choice, and update replays the stored
 * order once the machine is idle again, so a single move order to a landed helicopter becomes
 * take-off first and movement afterwards. The flight status, the pending order and the id of the
 * healing airfield are shared by nearly all of this and are saved together. Attack orders are also
 * relayed to passengers that may fire from inside, and update hands the helicopter's target to
 * passengers that have none.
 */
#include "GameEngine/GameLogic/Object/Update/ChinookAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ChinookAIStates.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>

namespace ChinookModule {

KindOfType kind(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

KindOfType airfieldKind()
{
    static const KindOfType kind = KindOfMaskType::bitOf(kindOfNames()[106]); // FS_AIRFIELD (AIRFIELD in the base game)
    return kind;
}

// Null for INVALID_ID and also while there is no game logic, so callers have a single result to
// test.
Object* objectById(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Frame 0 stands in when there is no game logic; 0 % 10 is not 1, so the periodic target sharing
// in update stays off in that case.
uint32_t frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Hacked, EMP-disabled, paralysed or subdued: such a portable structure may not fire.
bool disabledFromFiring(const Object& object)
{
    return object.isDisabledByType(DISABLED_HACKED) || object.isDisabledByType(DISABLED_EMP) ||
           object.isDisabledByType(DISABLED_PARALYZED) || object.isDisabledByType(DISABLED_SUBDUED);
}

} // namespace ChinookModule

// -------------------------------------------------------------------------------------------------
// Module data

ChinookAIUpdateModuleData::ChinookAIUpdateModuleData()
{
    // Default until RappelSpeed is parsed. fabs makes it positive whichever way gravity is signed:
    // a gravity of -1 gives 1 * 30 * 0.5 = 15.
    rappelSpeed = std::fabs(globalGravity()) * 30.0f * 0.5f;
}

// Works whichever way round the two delays were entered: PerRopeDelayMin 60 with PerRopeDelayMax
// 30 frames gives 30 here and 60 from ropeDelayHigh.
uint32_t ChinookAIUpdateModuleData::ropeDelayLow() const
{
    return std::min({perRopeDelayMin, perRopeDelayMax, NEVER});
}

// Capped by the same NEVER as ropeDelayLow, so low <= high holds for any input and the pair is a
// valid range for a random draw.
uint32_t ChinookAIUpdateModuleData::ropeDelayHigh() const
{
    return std::min(std::max(perRopeDelayMin, perRopeDelayMax), NEVER);
}

void ChinookAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The supply truck's fields are registered first, so a helicopter's data block accepts those
    // as well as the rope and drop fields below.
    SupplyTruckAIUpdateModuleData::buildFieldParse(chain);
    using D = ChinookAIUpdateModuleData;
    // Static, so the rows are built once and their address stays valid after the call. The row of
    // nulls ends the table and must stay last.
    static const FieldParse table[] = {
        {"RappelSpeed", &INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, rappelSpeed)},
        {"RopeDropSpeed", &INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, ropeDropSpeed)},
        {"RopeName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, ropeName)},
        {"RopeFinalHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, ropeFinalHeight)},
        {"RopeWidth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, ropeWidth)},
        {"RopeWobbleLen", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, ropeWobbleLen)},
        {"RopeWobbleAmplitude", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, ropeWobbleAmplitude)},
        {"RopeWobbleRate", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, ropeWobbleRate)},
        {"RopeColor", &INI::parseColorReal, nullptr, MODULE_DATA_OFFSET(D, ropeColor)},
        {"NumRopes", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, numRopes)},
        {"PerRopeDelayMin", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, perRopeDelayMin)},
        {"PerRopeDelayMax", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, perRopeDelayMax)},
        {"MinDropHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, minDropHeight)},
        {"WaitForRopesToDrop", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, waitForRopesToDrop)},
        {"RotorWashParticleSystem", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, rotorWashParticleSystem)},
        {"UpgradedSupplyBoost", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, upgradedSupplyBoost)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// -------------------------------------------------------------------------------------------------
// The module

ChinookAIUpdate* chinookAIOf(const Object* object)
{
    // The dynamic_cast gives null for an object with another kind of AI, or with none, so a null
    // result covers all these cases and the null object.
    return object != nullptr ? dynamic_cast<ChinookAIUpdate*>(object->getAI()) : nullptr;
}

ChinookAIUpdate::ChinookAIUpdate(Thing* thing, const ModuleData* moduleData) : SupplyTruckAIUpdate(thing, moduleData) {}

ChinookAIUpdate::~ChinookAIUpdate() = default;

AIStateMachine* ChinookAIUpdate::makeStateMachine()
{
    // The states that switchStateWithGoal is asked for (1001 to 1014) exist only in this machine,
    // so the base class's machine would not do here.
    return new ChinookAIStateMachine(getObject());
}

// Looks the airfield up afresh from its id each time, so one that has died or vanished simply
// yields null. A result needs a living object of the airfield kind with a parking module; update
// relies on the null to forget an airfield that can no longer heal.
ParkingPlaceBehaviorInterface* ChinookAIUpdate::airfieldParking(ObjectID id, Object** airfieldOut)
{
    // Cleared before the first test, so the caller gets null and not a stale pointer on each
    // failing path.
    if (airfieldOut != nullptr)
        *airfieldOut = nullptr;
    Object* airfield = ChinookModule::objectById(id);
    if (airfield == nullptr || airfield->isEffectivelyDead() || !airfield->hasKindOf(ChinookModule::airfieldKind()))
        return nullptr;
    for (BehaviorModule* module : airfield->getModules())
        if (ParkingPlaceBehaviorInterface* parking = module->getParkingPlace()) {
            if (airfieldOut != nullptr)
                *airfieldOut = airfield;
            return parking;
        }
    return nullptr;
}

// Adds the helicopter to the airfield's healees or takes it off. Does nothing when the airfield is
// gone, so callers need not check first.
void ChinookAIUpdate::setServicing(ObjectID airfield, bool add)
{
    if (ParkingPlaceBehaviorInterface* parking = airfieldParking(airfield))
        parking->setHealee(getObject(), add);
}

// The first passenger able to rappel, in the container's own list order; null without a container,
// without a list, or when nobody aboard can rappel.
Object* ChinookAIUpdate::firstRappeller() const
{
    const ContainModuleInterface* contain = getObject()->getContain();
    const std::list<Object*>* passengers = contain != nullptr ? contain->getContainedItemsList() : nullptr;
    if (passengers == nullptr)
        return nullptr;
    for (Object* passenger : *passengers)
        if (UnitAIBits::isKind(*passenger, UnitAIBits::get().canRappel))
            return passenger;
    return nullptr;
}

// Common entry to the helicopter's own states. Take-off and landing pass neither goal object nor
// position; the flights and the drop pass a position, and the drop may pass a target too.
void ChinookAIUpdate::switchStateWithGoal(StateID state, const Object* goal, const Coord3D* position,
                                          CommandSourceType source)
{
    AIStateMachine* machine = getStateMachine();
    if (machine == nullptr)
        return;
    // Old contents go first, then goal and command source are set, and the state changes last, so
    // a state that reads its goal on entry finds the new one.
    machine->clear();
    machine->setGoalObject(goal);
    setGoalPositionClipped(position, source);
    setLastCommandSource(source);
    machine->setState(state);
}

// Searches outwards from the centre to 100 times the given radius: a radius of 20 looks as far as
// 2000. When nothing is found, or there is no partition manager, the centre itself is returned, so
// the result can be an occupied spot.
Coord3D ChinookAIUpdate::clearSpotAround(const Coord3D& centre, float radius)
{
    if (ThePartitionManager == nullptr)
        return centre;
    SpotSearchOptions options;
    options.minRadius = 0.0f;
    options.maxRadius = 100.0f * radius;
    // With a random start angle, helicopters sent to the same point do not all begin their search
    // on the same side.
    options.startAngle = SpotSearchOptions::RANDOM_START_ANGLE;
    Coord3D found{};
    return ThePartitionManager->findClearPositionInRings(&centre, &options, &found) ? found : centre;
}

// There is one slot, so a newer order replaces a waiting one: a move followed by an evacuate
// during take-off leaves just the evacuate.
void ChinookAIUpdate::storePending(const AICommandRecord& command)
{
    m_pendingCommand.store(command);
    m_hasPendingCommand = true;
}

void ChinookAIUpdate::dropAllBoxes()
{
    // loseOneBox does the work in the condition and returns false when there is nothing left to
    // lose, which ends the loop.
    while (loseOneBox()) {
    }
}

// --- Orders ---

void ChinookAIUpdate::dispatchCommand(const AICommandRecord& command)
{
    // Comes before mayTakeCommand, so even a refused order ends the healing. getRepairedCommand
    // sets the id afresh when the helicopter is sent to an airfield.
    if (m_airfieldForHealing != INVALID_ID) {
        if (airfieldParking(m_airfieldForHealing) != nullptr)
            setServicing(m_airfieldForHealing, false);
        m_airfieldForHealing = INVALID_ID;
    }
    if (!mayTakeCommand(command))
        return;
    // Take-off, landing and the drop are not broken off by an order; it waits in the slot until
    // the machine has gone idle.
    if (m_flightStatus == CHINOOK_TAKING_OFF || m_flightStatus == CHINOOK_DOING_COMBAT_DROP ||
        m_flightStatus == CHINOOK_LANDING) {
        storePending(command);
        return;
    }
    const AICommandType kind = command.command;
    const bool landed = m_flightStatus == CHINOOK_LANDED;
    if (kind == AICMD_MOVE_TO_POSITION_AND_EVACUATE || kind == AICMD_MOVE_TO_POSITION_AND_EVACUATE_AND_EXIT) {
        const Coord3D& at = *getObject()->getPosition();
        const float dx = at.x - command.position.x;
        const float dy = at.y - command.position.y;
        const float dz = at.z - command.position.z;
        // Squared distance, height included, against a squared limit: offsets of 3, 4 and 0
        // compare as 25. A landed helicopter beyond the limit must take off first, while one
        // within it goes straight to the unloading states from the ground.
        if (landed && dx * dx + dy * dy + dz * dz > UNLOAD_HERE_DISTANCE_SQUARED) {
            storePending(command);
            switchStateWithGoal(CHINOOK_TAKING_OFF_STATE, nullptr, nullptr, CMD_FROM_AI);
            return;
        }
        // The variant that also exits starts at CHINOOK_RECORD_CREATION, because the starting
        // point has to be remembered before the helicopter flies away from it.
        switchStateWithGoal(kind == AICMD_MOVE_TO_POSITION_AND_EVACUATE ? CHINOOK_MOVE_TO_AND_EVACUATE
                                                                        : CHINOOK_RECORD_CREATION,
                            nullptr, &command.position, CMD_FROM_AI);
        return;
    }
    // Passengers leave on the ground: in the air the order is stored and a landing begun, and its
    // replay then takes the landed branch.
    if (kind == AICMD_EXIT || kind == AICMD_EVACUATE) {
        if (landed) {
            // Drops any older waiting order, which would otherwise be replayed after this one.
            m_hasPendingCommand = false;
            AIUpdate::dispatchCommand(command);
            return;
        }
        storePending(command);
        switchStateWithGoal(CHINOOK_LANDING_STATE, nullptr, nullptr, CMD_FROM_AI);
        return;
    }
    // These three kinds need no flight and go to the base AI even on the ground; a flying
    // helicopter passes on whatever order gets this far.
    if (kind == AICMD_IDLE || kind == AICMD_FOLLOW_EXIT_PATH || kind == AICMD_BUSY ||
        m_flightStatus == CHINOOK_FLYING) {
        m_hasPendingCommand = false;
        AIUpdate::dispatchCommand(command);
        return;
    }
    // What is left needs flight and the helicopter is not flying. A move order while landed is
    // stored, state 1001 runs, and the replay finds CHINOOK_FLYING and goes to the base AI.
    storePending(command);
    switchStateWithGoal(CHINOOK_TAKING_OFF_STATE, nullptr, nullptr, CMD_FROM_AI);
}

// The rider is told to go idle as well, before the helicopter, so it does not carry on with an
// earlier order of its own.
void ChinookAIUpdate::idleCommand(CommandSourceType source)
{
    if (const ContainModuleInterface* contain = getObject()->getContain())
        if (AIUpdate* rider = aiUpdateOf(contain->getRiderObject()))
            rider->aiIdle(source);
    SupplyTruckAIUpdate::idleCommand(source);
}

// Passes an attack order on to those aboard. False means the helicopter lacks CAN_ATTACK and the
// caller drops the order; true means the caller goes on with its own attack, even if nobody aboard
// was given the order.
bool ChinookAIUpdate::relayAttack(Object* victim, const Coord3D* position, int32_t maxShots, bool forced,
                                  CommandSourceType source)
{
    static const KindOfType canAttack = ChinookModule::kind("CAN_ATTACK");
    static const KindOfType portable = ChinookModule::kind("PORTABLE_STRUCTURE");
    Object& helicopter = *getObject();
    if (!helicopter.hasKindOf(canAttack))
        return false;
    ContainModuleInterface* contain = helicopter.getContain();
    // Orders from other sources, such as CMD_FROM_AI, are not relayed, but the helicopter still
    // carries them out itself.
    if (contain == nullptr || (source != CMD_FROM_PLAYER && source != CMD_FROM_SCRIPT))
        return true;
    const auto order = [&](Object& unit) {
        AIUpdate* ai = aiUpdateOf(&unit);
        if (ai == nullptr)
            return;
        // A position takes precedence over the victim and over forced: the forced variant exists
        // just for objects.
        AICommandRecord command(position != nullptr ? AICMD_ATTACK_POSITION
                                                    : (forced ? AICMD_FORCE_ATTACK_OBJECT : AICMD_ATTACK_OBJECT),
                                source);
        command.object = victim;
        if (position != nullptr)
            command.position = *position;
        command.integer = maxShots;
        ai->dispatchCommand(command);
    };
    if (const std::list<Object*>* passengers = contain->getContainedItemsList()) {
        // Walks a copy, since an order can make a passenger leave and so change the container's
        // list during the loop.
        const std::list<Object*> listed = *passengers;
        for (Object* passenger : listed) {
            if (!contain->isPassengerAllowedToFire(passenger->getID()) ||
                !UnitAIBits::isKind(*passenger, UnitAIBits::get().infantry))
                continue;
            if (passenger->hasKindOf(portable) && ChinookModule::disabledFromFiring(*passenger))
                continue;
            order(*passenger);
        }
    }
    // The rider is judged apart from the passenger list: it must be a portable structure that is
    // not disabled, with no test for infantry or for the container's fire permission.
    Object* rider = contain->getRiderObject();
    if (rider != nullptr && rider->hasKindOf(portable) && !ChinookModule::disabledFromFiring(*rider))
        order(*rider);
    return true;
}

void ChinookAIUpdate::attackObjectCommand(Object* victim, int32_t maxShots, bool forced, CommandSourceType source)
{
    if (!relayAttack(victim, nullptr, maxShots, forced, source))
        return;
    SupplyTruckAIUpdate::attackObjectCommand(victim, maxShots, forced, source);
}

void ChinookAIUpdate::attackPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source)
{
    if (!relayAttack(nullptr, &position, maxShots, false, source))
        return;
    SupplyTruckAIUpdate::attackPositionCommand(position, maxShots, source);
}

void ChinookAIUpdate::getRepairedCommand(Object* repairer, CommandSourceType source)
{
    if (m_flightStatus == CHINOOK_LANDING || m_flightStatus == CHINOOK_LANDED || repairer == nullptr)
        return;
    if (TheActionManager == nullptr || !TheActionManager->canGetRepairedAt(getObject(), repairer, source))
        return;
    // Signs off from the previous airfield before its id is overwritten; afterwards nothing here
    // would know where to sign off. A repeat order for the same airfield leaves the entry alone.
    if (m_airfieldForHealing != INVALID_ID && m_airfieldForHealing != repairer->getID())
        setServicing(m_airfieldForHealing, false);
    m_airfieldForHealing = repairer->getID();
    const Coord3D goal =
        clearSpotAround(*repairer->getPosition(), repairer->getGeometryInfo().getBoundingCircleRadius());
    // No goal object is passed, just the clear spot; the airfield itself is remembered through
    // m_airfieldForHealing, which update reads each frame.
    switchStateWithGoal(CHINOOK_MOVE_TO_AIRFIELD, nullptr, &goal, source);
}

// With a target the given position is kept, and the entry check applies to player orders only.
// Without one the drop goes to a clear spot near the position, sized by the helicopter's own
// bounding circle.
void ChinookAIUpdate::combatDropCommand(Object* target, const Coord3D& position, CommandSourceType source)
{
    Coord3D goal = position;
    if (target != nullptr) {
        if (source == CMD_FROM_PLAYER &&
            (TheActionManager == nullptr ||
             !TheActionManager->canEnterObject(getObject(), target, source, ENTER_COMBAT_DROP)))
            return;
    } else {
        goal = clearSpotAround(position, getObject()->getGeometryInfo().getBoundingCircleRadius());
    }
    switchStateWithGoal(CHINOOK_MOVE_TO_BUILDING, target, &goal, source);
}

// --- Hooks ---

int32_t ChinookAIUpdate::getPassengerExitStatus(const Object* passenger) const
{
    if (m_flightStatus == CHINOOK_LANDED)
        return PASSENGER_MAY_EXIT;
    if (m_flightStatus == CHINOOK_DOING_COMBAT_DROP && passenger != nullptr &&
        UnitAIBits::isKind(*passenger, UnitAIBits::get().canRappel))
        return PASSENGER_MAY_EXIT;
    return PASSENGER_WAIT;
}

// A landed helicopter keeps its destination, and so does one whose locomotor allows invalid
// positions. Having no locomotor counts as adjustable.
bool ChinookAIUpdate::mayAdjustDestination() const
{
    const Locomotor* locomotor = getCurLocomotor();
    return m_flightStatus != CHINOOK_LANDED &&
           (locomotor == nullptr || (locomotor->getFlags() & Locomotor::ALLOW_INVALID_POSITION) == 0);
}

// The building to be dropped on is the goal object of these two states; counted as an obstacle, it
// would keep the helicopter from the place it has to hover over.
ObjectID ChinookAIUpdate::getIgnoredObstacleID() const
{
    const StateID state = currentStateId();
    if ((state == CHINOOK_MOVE_TO_BUILDING || state == CHINOOK_COMBAT_DROP) && getStateMachine() != nullptr)
        return getStateMachine()->getGoalObjectID();
    return SupplyTruckAIUpdate::getIgnoredObstacleID();
}

// Stricter than the machine's own idle test: a waiting order, or passengers still boarding or
// leaving on the ground, make the helicopter count as busy to those who ask.
bool ChinookAIUpdate::isIdle() const
{
    if (m_hasPendingCommand)
        return false;
    if (!SupplyTruckAIUpdate::isIdle())
        return false;
    const ContainModuleInterface* contain = getObject()->getContain();
    return !(m_flightStatus == CHINOOK_LANDED && contain != nullptr && contain->hasObjectTraffic());
}

bool ChinookAIUpdate::chooseLocomotorSet(LocomotorSetType set)
{
    // On the ground the requested set is overridden by the taxiing one, whatever the caller asks
    // for.
    return SupplyTruckAIUpdate::chooseLocomotorSet(m_flightStatus == CHINOOK_LANDED ? LOCOMOTORSET_TAXIING : set);
}

// Counts as ferrying only when empty, with nobody boarding or leaving, and when it is not a rider
// carrier. Without a container the answer is false.
bool ChinookAIUpdate::isCurrentlyFerryingSupplies() const
{
    const ContainModuleInterface* contain = getObject()->getContain();
    return contain != nullptr && contain->getContainCount() == 0 && !contain->hasObjectTraffic() &&
           !contain->isRiderCarrier();
}

int32_t ChinookAIUpdate::getUpgradedSupplyBoost() const
{
    // The upgrade is looked up once and the result kept, null included. The player's ownership is
    // asked on each call, so the boost applies from the moment the upgrade is complete.
    if (!m_supplyUpgradeLookedUp) {
        m_supplyUpgrade =
            TheUpgradeCenter != nullptr ? TheUpgradeCenter->findUpgrade(AsciiString(SUPPLY_UPGRADE)) : nullptr;
        m_supplyUpgradeLookedUp = true;
    }
    const Player* player = getObject()->getControllingPlayer();
    return m_supplyUpgrade != nullptr && player != nullptr && player->hasUpgradeComplete(m_supplyUpgrade)
               ? getData().upgradedSupplyBoost
               : 0;
}

// --- The frame update ---

UpdateSleepTime ChinookAIUpdate::update()
{
    Object& helicopter = *getObject();
    const bool landed = m_flightStatus == CHINOOK_LANDED;
    if (m_airfieldForHealing != INVALID_ID) {
        if (airfieldParking(m_airfieldForHealing) != nullptr) {
            const BodyModuleInterface* body = helicopter.getBodyModule();
            const bool healthy = body == nullptr || body->getHealth() == body->getMaxHealth();
            // Fully healed with no order waiting: sign off and leave the ground. A helicopter
            // without a body module counts as healthy, so it does not wait for health it cannot
            // gain.
            if (landed && !m_hasPendingCommand && healthy) {
                setServicing(m_airfieldForHealing, false);
                switchStateWithGoal(CHINOOK_TAKING_OFF_STATE, nullptr, nullptr, CMD_FROM_AI);
            } else {
                // Passing landed means false while still flying in, so healing starts only after
                // touchdown.
                setServicing(m_airfieldForHealing, landed);
            }
        } else {
            m_airfieldForHealing = INVALID_ID;
        }
    }

    ContainModuleInterface* contain = helicopter.getContain();
    // The machine's own idle test: the module's answer stays false while an order waits.
    if (contain != nullptr && AIUpdate::isIdle()) {
        if (m_hasPendingCommand) {
            // The order is copied out and the flag cleared before dispatching, because
            // dispatchCommand may store an order again to land or take off first; clearing
            // afterwards would lose it.
            AICommandRecord command;
            m_pendingCommand.reconstitute(command);
            m_hasPendingCommand = false;
            dispatchCommand(command);
        } else if (contain->hasObjectTraffic() && m_flightStatus != CHINOOK_LANDED) {
            switchStateWithGoal(CHINOOK_LANDING_STATE, nullptr, nullptr, CMD_FROM_AI);
        } else if (m_flightStatus == CHINOOK_LANDED && m_airfieldForHealing == INVALID_ID) {
            switchStateWithGoal(CHINOOK_TAKING_OFF_STATE, nullptr, nullptr, CMD_FROM_AI);
        }
    }

    // Runs on frames 1, 11, 21 and so on. INVALID_ID names no particular passenger, so this asks
    // the container about firing in general.
    if (ChinookModule::frameNow() % 10 == 1 && contain != nullptr && contain->isPassengerAllowedToFire(INVALID_ID)) {
        if (Object* target = getAttackTargetObject())
            if (const std::list<Object*>* passengers = contain->getContainedItemsList()) {
                const std::list<Object*> listed = *passengers;
                for (Object* passenger : listed) {
                    AIUpdate* ai = aiUpdateOf(passenger);
                    // Passengers that already have a target keep it, so an order relayed by
                    // relayAttack is not overridden here.
                    if (ai != nullptr && ai->getAttackTargetObject() == nullptr)
                        ai->commandAttackObject(target, 999, CMD_FROM_AI);
                }
            }
    }

    updateRotorWash();
    return SupplyTruckAIUpdate::update();
}

void ChinookAIUpdate::updateRotorWash() const
{
    const ChinookAIUpdateModuleData& data = getData();
    if (data.rotorWashParticleSystem.isEmpty() || TheLogicToClient == nullptr)
        return;
    // The wash belongs to the phases at or near the ground; flying and the combat drop make none.
    if (m_flightStatus != CHINOOK_TAKING_OFF && m_flightStatus != CHINOOK_LANDING && m_flightStatus != CHINOOK_LANDED)
        return;
    const Object& helicopter = *getObject();
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // Shroud status 1: clear for the player who looks at this machine's screen. Only the look
    // depends on it; the logic draws nothing and decides nothing here.
    if (local == nullptr || helicopter.getShroudedStatus(local->getPlayerIndex()) != 1)
        return;
    const Coord3D& at = *helicopter.getPosition();
    const float ground = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(at.x, at.y) : 0.0f;
    // Placed 3 above the ground, with the helicopter's height over that point passed along: ground
    // 10 and helicopter at 50 give a wash at 13 and a height of 37.
    const Coord3D wash{at.x, at.y, ground + 3.0f};
    TheLogicToClient->rotorWash(data.rotorWashParticleSystem, wash, at.z - wash.z);
}

// --- Save ---

void ChinookAIUpdate::crc(Xfer& xfer)
{
    xferBody(xfer, true);
}

void ChinookAIUpdate::xfer(Xfer& xfer)
{
    xferBody(xfer, false);
}

// Shared by checksum, save and load, so all three go through the same fields in the same order; a
// change to that order breaks existing saves.
void ChinookAIUpdate::xferBody(Xfer& xfer, bool forChecksum)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    if (forChecksum)
        SupplyTruckAIUpdate::crc(xfer);
    else
        SupplyTruckAIUpdate::xfer(xfer);
    bool pending = m_hasPendingCommand;
    xfer.xferBool(pending);
    // The order's contents are present only when the flag before them is true, so the flag has to
    // be read first.
    if (pending)
        m_pendingCommand.xfer(xfer);
    int32_t status = m_flightStatus;
    xfer.xferInt(status);
    // Checked before the cast, so a damaged save cannot put a value outside the enum into
    // m_flightStatus; loading stops with an exception instead.
    if (loading && (status < CHINOOK_TAKING_OFF || status > CHINOOK_LANDED))
        throw XFER_STATUS_BAD_VALUE;
    ObjectID airfield = m_airfieldForHealing;
    xfer.xferObjectID(airfield);
    Coord3D creation = m_creationPoint;
    // Version 1 data holds no creation point. Reading one would consume bytes that belong to
    // whatever follows, so it is skipped and the point becomes zero below.
    if (version >= 2)
        xfer.xferCoord3D(creation);
    // Saving and checksumming end here with the members untouched; just a load copies the locals
    // back, after the status has passed its check.
    if (!loading)
        return;
    m_hasPendingCommand = pending;
    m_flightStatus = static_cast<ChinookFlightStatus>(status);
    m_airfieldForHealing = airfield;
    m_creationPoint = version >= 2 ? creation : Coord3D{};
}
