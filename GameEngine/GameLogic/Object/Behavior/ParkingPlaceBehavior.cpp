/*
 * Runs an airfield's grid of parking spaces, its runways, the healing of parked aircraft and the
 * exit of newly built ones. The grid is read from the model's bones on first need, and nearly all
 * entry points go through buildAndPurge first, so they work on a built grid without dead aircraft.
 * An aircraft holds a space by its id, and that space's column decides which runway it may
 * reserve. Production reserves a door, then exitObjectThroughDoor turns that reservation into an
 * occupied space and sends the aircraft out. The free functions and ParkedAircraftHealing at the
 * top are shared code.
 */
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstdint>

namespace {

// Stands as the next healing frame while no aircraft is listed, so heal returns at its first test.
constexpr uint32_t HEAL_NEVER = 0x3FFFFFFF;
// From this version the space, runway and healing counts are 16 bits.
constexpr XferVersion WIDE_COUNTS_VERSION = 4;

uint32_t parkingNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// A null template counts as not made at a helipad, so it is treated as needing a space.
bool isProducedAtHelipad(const ThingTemplate* thing)
{
    static const KindOfType helipad = KindOfMaskType::bitOf("PRODUCED_AT_HELIPAD");
    return thing != nullptr && thing->isKindOf(helipad);
}

// The bone's world position and the angle of its x axis (the owner's when the bone is missing).
void readBone(const Object& owner, const char* format, int32_t column, int32_t row, Coord3D& position, float* angle)
{
    // The column comes first in the name: column 2, row 1 with "Runway%dPark%dHan" gives
    // "Runway2Park1Han".
    AsciiString name;
    name.format(format, column, row);
    Matrix3D transform;
    owner.getSingleBonePosition(name, &position, &transform);
    if (angle != nullptr)
        *angle = boneAngle(transform);
}

// Anything without a jet AI gets 0, which reserveSpace takes as no shift of the parking position.
float parkingOffsetOf(const Object& aircraft)
{
    const AIUpdateInterface* ai = aircraft.getAI();
    const JetAIUpdateInterface* jet = ai != nullptr ? ai->getJetAIUpdateInterface() : nullptr;
    return jet != nullptr ? jet->getParkingOffset() : 0.0f;
}

void registerParkedObstacle(Object& object)
{
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->updateObstacleForObject(object, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared with the carrier deck

void ParkedAircraftHealing::reschedule()
{
    // The first healing comes a full period after the list changes, not at once.
    m_nextFrame = m_entries.empty() ? HEAL_NEVER : parkingNow() + PERIOD;
}

// Adding a listed id or removing an absent one leaves the list as it is, so an aircraft is never
// healed twice in one round; the period restarts either way.
void ParkedAircraftHealing::set(ObjectID id, bool add)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
    if (add && found == m_entries.end())
        m_entries.push_back({id, parkingNow()});
    else if (!add && found != m_entries.end())
        m_entries.erase(found);
    reschedule();
}

// Runs every frame through update, so it may reschedule only when an entry was really dropped.
// Rescheduling each time would keep pushing the next healing ahead and it would never come due.
void ParkedAircraftHealing::purge()
{
    const std::size_t before = m_entries.size();
    std::erase_if(m_entries, [](const Entry& entry) { return findLivingAircraft(entry.id) == nullptr; });
    if (m_entries.size() != before)
        reschedule();
}

// Heals all listed aircraft together once a period. Callers may call it every frame, as the frame
// test does the spacing.
void ParkedAircraftHealing::heal(const Object& healer, float perSecond)
{
    const uint32_t now = parkingNow();
    if (now < m_nextFrame)
        return;
    m_nextFrame = now + PERIOD;
    // Converts the rate per second into the share for one period at 30 frames a second; a period
    // of 15 frames would give half the rate.
    const float amount = static_cast<float>(PERIOD) * perSecond / 30.0f;
    // Healing and dropping dead entries share one pass: the predicate returns true to remove an
    // entry and false after healing it.
    std::erase_if(m_entries, [&](const Entry& entry) {
        Object* aircraft = findLivingAircraft(entry.id);
        if (aircraft == nullptr)
            return true;
        aircraft->attemptHealing(amount, &healer);
        return false;
    });
}

bool ParkedAircraftHealing::contains(ObjectID id) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
}

void ParkedAircraftHealing::xfer(Xfer& xfer, bool wideCount)
{
    const uint32_t count = xferParkingCount(xfer, wideCount, m_entries.size());
    // On load the list is first sized to the saved count, so that the loop below reads into blank
    // entries; on save it writes the existing ones.
    if (xfer.mode() == XFER_MODE_LOAD)
        m_entries.assign(count, Entry{});
    for (Entry& entry : m_entries) {
        xfer.xferObjectID(entry.id);
        xfer.xferUnsignedInt(entry.added);
    }
    // Makes healing due at once after a load, unless xferNextFrame then reads the saved frame over
    // it.
    if (xfer.mode() == XFER_MODE_LOAD)
        m_nextFrame = 0;
}

void ParkedAircraftHealing::xferNextFrame(Xfer& xfer)
{
    xfer.xferUnsignedInt(m_nextFrame);
}

// On save it writes the given count and returns it; on load the value read replaces it, so callers
// must use the result and not their own size.
uint32_t xferParkingCount(Xfer& xfer, bool wide, std::size_t count)
{
    if (wide) {
        // Refuses a count that doesn't fit instead of cutting it: 300 in the 8 bit form would
        // otherwise be written as 44.
        if (count > UINT16_MAX)
            throw SAVE_CODE_INVALID_DATA;
        uint16_t value = static_cast<uint16_t>(count);
        xfer.xferUnsignedShort(value);
        return value;
    }
    if (count > UINT8_MAX)
        throw SAVE_CODE_INVALID_DATA;
    uint8_t value = static_cast<uint8_t>(count);
    xfer.xferUnsignedByte(value);
    return value;
}

// Extends the runway line three quarters of its length beyond the end and adds the height to the
// end's z. A runway from x 0 to x 100 gives x 175.
Coord3D runwayApproachPoint(const Coord3D& start, const Coord3D& end, float height)
{
    return {end.x + 0.75f * (end.x - start.x), end.y + 0.75f * (end.y - start.y), end.z + height};
}

// Objects already marked destroyed count as gone even while the id still finds them, so the purges
// free their places without waiting for the object to vanish.
Object* findLivingAircraft(ObjectID id)
{
    if (id == INVALID_ID || TheGameLogic == nullptr)
        return nullptr;
    Object* object = TheGameLogic->findObjectByID(id);
    return object != nullptr && !object->testStatus(OBJECT_STATUS_DESTROYED) ? object : nullptr;
}

// Angle of the bone's x axis in the ground plane, in radians; its tilt is ignored.
float boneAngle(const Matrix3D& transform)
{
    const Vector3 axis = transform.Get_X_Vector();
    return GameMath::atan2(axis.Y, axis.X);
}

bool isTakingOffOrLanding(const Object& aircraft)
{
    const AIUpdateInterface* ai = aircraft.getAI();
    const JetAIUpdateInterface* jet = ai != nullptr ? ai->getJetAIUpdateInterface() : nullptr;
    return jet != nullptr &&
           (jet->hasFlag(JetAIUpdateInterface::TAKING_OFF) || jet->hasFlag(JetAIUpdateInterface::LANDING));
}

// Aircraft in flight keep their lives although they hold a space here; those taking off or landing
// die with the field even when above the ground. Each id is looked up just before use, because an
// earlier kill may have destroyed a later occupant.
void killGroundedAircraft(const std::vector<ObjectID>& occupants)
{
    for (ObjectID id : occupants)
        if (Object* aircraft = findLivingAircraft(id))
            if (aircraft->getHeightAboveTerrain() <= 0.0f || isTakingOffOrLanding(*aircraft))
                aircraft->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

void defectParkedAircraft(const std::vector<ObjectID>& occupants, ObjectID airfield, Team* newTeam,
                          uint32_t detectionTime, const std::function<void(ObjectID)>& release)
{
    const Player* newPlayer = newTeam != nullptr ? newTeam->getControllingPlayer() : nullptr;
    for (ObjectID id : occupants) {
        Object* aircraft = findLivingAircraft(id);
        if (aircraft == nullptr)
            continue;
        // An aircraft in free flight under another player than the new one doesn't change sides:
        // it loses its space, and its producer link if this field built it. All others, such as
        // parked or landing ones, defect with the field.
        if (aircraft->getHeightAboveTerrain() > 0.0f && !isTakingOffOrLanding(*aircraft) &&
            aircraft->getControllingPlayer() != newPlayer) {
            release(id);
            if (aircraft->getProducerID() == airfield)
                aircraft->setProducer(nullptr);
        } else {
            aircraft->defect(newTeam, detectionTime);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Data

void ParkingPlaceBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"NumRows", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(ParkingPlaceBehaviorModuleData, numRows)},
        {"NumCols", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(ParkingPlaceBehaviorModuleData, numCols)},
        {"ApproachHeight", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(ParkingPlaceBehaviorModuleData, approachHeight)},
        {"LandingDeckHeightOffset", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(ParkingPlaceBehaviorModuleData, landingDeckHeightOffset)},
        {"HasRunways", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(ParkingPlaceBehaviorModuleData, hasRunways)},
        {"ParkInHangars", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(ParkingPlaceBehaviorModuleData, parkInHangars)},
        {"HealAmountPerSecond", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(ParkingPlaceBehaviorModuleData, healAmountPerSecond)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// ---------------------------------------------------------------------------------------------
// The grid

ParkingPlaceBehavior::ParkingPlaceBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{}

// Does nothing on an owner without a production update, which has no doors to hold.
void ParkingPlaceBehavior::holdDoorOpen(int32_t door, bool holdOpen) const
{
    if (ProductionUpdateInterface* production = getObject()->findProductionUpdate())
        production->setHoldDoorOpen(door, holdOpen);
}

// Builds the grid once, and not while the owner is under construction or sold; until then isBuilt
// stays false and callers must refuse. It is const because queries trigger it too, so the grid it
// fills must be mutable.
void ParkingPlaceBehavior::buildSpaces(bool releaseDoors) const
{
    const Object& owner = *getObject();
    if (m_spaces.isBuilt() || owner.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        owner.testStatus(OBJECT_STATUS_SOLD))
        return;
    const Data& data = getData();
    m_spaces.clear();
    m_runways.clear();
    for (int32_t row = 1; row <= data.numRows; ++row)
        for (int32_t column = 1; column <= data.numCols; ++column) {
            Space space;
            readBone(owner, "Runway%dPark%dHan", column, row, space.hangar, &space.hangarOrientation);
            readBone(owner, "Runway%dParking%d", column, row, space.parking, &space.parkingOrientation);
            readBone(owner, "Runway%dPrep%d", column, row, space.prep, nullptr);
            // Spaces are added row by row, and the door number equals the index. With 2 columns,
            // row 1 gets doors 0 and 1 and row 2 gets doors 2 and 3, while doors 0 and 2 both use
            // runway 0. Changing this order would put saved occupants in other spaces.
            space.runway = column - 1;
            space.door = static_cast<int32_t>(m_spaces.size());
            m_spaces.add(space);
        }
    if (releaseDoors)
        for (const Space& space : m_spaces)
            holdDoorOpen(space.door, false);
    // One runway for each column. Without runways the list stays empty, so the range tests in
    // reserveRunway and calcPPInfo fail for every space.
    if (data.hasRunways)
        for (int32_t column = 1; column <= data.numCols; ++column) {
            Runway runway;
            AsciiString name;
            name.format("RunwayStart%d", column);
            owner.getSingleBonePosition(name, &runway.start, nullptr);
            name.format("RunwayEnd%d", column);
            owner.getSingleBonePosition(name, &runway.end, nullptr);
            m_runways.push_back(runway);
        }
    m_spaces.setBuilt(true);
}

// Passed to the grid as the callback for a space being given up; it undoes the door hold made by
// reserveSpace.
void ParkingPlaceBehavior::freeSpace(Space& space) const
{
    space.reservedForExit = false;
    holdDoorOpen(space.door, false);
}

// Clears dead aircraft out of spaces, runways and the healing list. A dead holder frees the
// runway, but the aircraft next in line is not promoted here; it has to ask again.
void ParkingPlaceBehavior::purgeDead() const
{
    m_spaces.purgeDead([this](Space& space) { freeSpace(space); });
    for (Runway& runway : m_runways) {
        if (runway.holder != INVALID_ID && findLivingAircraft(runway.holder) == nullptr) {
            runway.holder = INVALID_ID;
            runway.holderCameFromLine = false;
        }
        if (runway.nextInLine != INVALID_ID && findLivingAircraft(runway.nextInLine) == nullptr)
            runway.nextInLine = INVALID_ID;
    }
    m_healing.purge();
}

void ParkingPlaceBehavior::buildAndPurge() const
{
    buildSpaces(true);
    purgeDead();
}

// ---------------------------------------------------------------------------------------------
// Spaces and runways

bool ParkingPlaceBehavior::shouldReserveDoorWhenQueued(const ThingTemplate* aircraft) const
{
    return !isProducedAtHelipad(aircraft);
}

bool ParkingPlaceBehavior::hasAvailableSpaceFor(const ThingTemplate* aircraft) const
{
    buildAndPurge();
    if (!m_spaces.isBuilt())
        return false;
    // A helipad aircraft needs no space, so a full grid doesn't stop it, but an unbuilt one does.
    return isProducedAtHelipad(aircraft) || m_spaces.findFree() != nullptr;
}

bool ParkingPlaceBehavior::hasReservedSpace(ObjectID aircraft) const
{
    buildAndPurge();
    return m_spaces.isBuilt() && m_spaces.find(aircraft) != nullptr;
}

int32_t ParkingPlaceBehavior::getSpaceIndex(ObjectID aircraft) const
{
    buildAndPurge();
    return m_spaces.indexOf(aircraft);
}

// Gives the aircraft a space, marks it and holds the space's door open; returns false when the
// grid isn't built or yields no space. The optional info receives the positions for moving about
// the field.
bool ParkingPlaceBehavior::reserveSpace(ObjectID aircraft, float parkingOffset, ParkingPlaceInfo* info)
{
    buildAndPurge();
    if (!m_spaces.isBuilt())
        return false;
    Space* space = m_spaces.reserve(aircraft);
    if (space == nullptr)
        return false;
    // From here the space is held by the aircraft's id, so a door reservation on it is finished.
    space->reservedForExit = false;
    if (getData().landingDeckHeightOffset != 0.0f)
        if (Object* object = findLivingAircraft(aircraft))
            object->setStatus(objectStatusBit(OBJECT_STATUS_DECK_HEIGHT_OFFSET), true);
    if (info != nullptr) {
        // Must follow the reservation, because calcPPInfo finds the space by the aircraft's id and
        // fills nothing without one.
        calcPPInfo(aircraft, *info);
        if (parkingOffset != 0.0f) {
            // Shifts the position along the direction the space faces: an offset of 10 at angle 0
            // adds 10 to x, at a quarter turn it adds 10 to y.
            info->parkingPosition.x += parkingOffset * GameMath::cos(space->parkingOrientation);
            info->parkingPosition.y += parkingOffset * GameMath::sin(space->parkingOrientation);
        }
    }
    holdDoorOpen(space->door, true);
    return true;
}

void ParkingPlaceBehavior::releaseSpace(ObjectID aircraft)
{
    buildAndPurge();
    if (aircraft == INVALID_ID)
        return;
    m_spaces.release(aircraft, [this](Space& space) { freeSpace(space); });
    // Clears the deck height status set by reserveSpace, whether or not the aircraft still held a
    // space.
    if (Object* object = findLivingAircraft(aircraft))
        object->setStatus(objectStatusBit(OBJECT_STATUS_DECK_HEIGHT_OFFSET), false);
}

// True only when the aircraft holds the runway of its own space, so it must have a space first.
// Asking again as the holder is harmless and returns true.
bool ParkingPlaceBehavior::reserveRunway(ObjectID aircraft, bool forLanding)
{
    buildAndPurge();
    const Space* space = m_spaces.find(aircraft);
    if (space == nullptr || space->runway < 0 || space->runway >= static_cast<int32_t>(m_runways.size()))
        return false;
    Runway& runway = m_runways[static_cast<std::size_t>(space->runway)];
    if (runway.holder == aircraft)
        return true;
    // With A on the runway, B asking for a take-off becomes next in line and still gets false. B
    // must ask again later; a landing aircraft is refused without being queued, and so is a third
    // one while B waits.
    if (runway.holder != INVALID_ID) {
        if (!forLanding && runway.nextInLine == INVALID_ID)
            runway.nextInLine = aircraft;
        return false;
    }
    runway.holder = aircraft;
    // Remembers that the holder had waited, and this must be read before the line is cleared
    // below. calcPPInfo uses it to choose where the take-off run starts.
    runway.holderCameFromLine = runway.nextInLine == aircraft;
    if (runway.holderCameFromLine)
        runway.nextInLine = INVALID_ID;
    return true;
}

// Without a space the info is left untouched, so callers should hold one or preset the fields.
void ParkingPlaceBehavior::calcPPInfo(ObjectID aircraft, ParkingPlaceInfo& info) const
{
    buildAndPurge();
    const Space* space = m_spaces.find(aircraft);
    if (space == nullptr)
        return;
    const Data& data = getData();
    info.parkingPosition = data.parkInHangars ? space->hangar : space->parking;
    info.parkingOrientation = data.parkInHangars ? space->hangarOrientation : space->parkingOrientation;
    info.prepPosition = space->prep;
    if (space->runway >= 0 && space->runway < static_cast<int32_t>(m_runways.size())) {
        const Runway& runway = m_runways[static_cast<std::size_t>(space->runway)];
        // An aircraft that waited in line starts its run from its own prep position instead of the
        // runway's start bone.
        info.runwayStart = runway.holder == aircraft && runway.holderCameFromLine ? space->prep : runway.start;
        info.runwayEnd = runway.end;
        // The exit and approach follow the runway itself, wherever this take-off starts.
        info.runwayExit =
            runwayApproachPoint(runway.start, runway.end, data.approachHeight + data.landingDeckHeightOffset);
        info.runwayApproach = info.runwayExit;
    }
    info.hangarPosition = space->hangar;
    // Measured after the start was chosen, so a run from the prep position gets its own length.
    // Differences of 300, 400 and 0 give 500.
    const float dx = info.runwayEnd.x - info.runwayStart.x;
    const float dy = info.runwayEnd.y - info.runwayStart.y;
    const float dz = info.runwayEnd.z - info.runwayStart.z;
    info.runwayLength = GameMath::sqrt(dx * dx + dy * dy + dz * dz);
    info.hangarOrientation = space->hangarOrientation;
}

// Gives up both the runway and a place in the line, so an aircraft can call it without knowing
// which it has. The waiting aircraft isn't moved up;
// transferRunwayReservationToNextInLineForTakeoff does that.
void ParkingPlaceBehavior::releaseRunway(ObjectID aircraft)
{
    buildAndPurge();
    if (aircraft == INVALID_ID)
        return;
    for (Runway& runway : m_runways) {
        if (runway.holder == aircraft) {
            runway.holder = INVALID_ID;
            runway.holderCameFromLine = false;
        }
        if (runway.nextInLine == aircraft)
            runway.nextInLine = INVALID_ID;
    }
}

ObjectID ParkingPlaceBehavior::getRunwayReservation(int32_t runway, RunwayReservationType kind) const
{
    (void)kind;
    buildAndPurge();
    if (runway < 0 || runway >= static_cast<int32_t>(m_runways.size()))
        return INVALID_ID;
    // The current holder is returned whichever kind is asked for.
    return m_runways[static_cast<std::size_t>(runway)].holder;
}

void ParkingPlaceBehavior::transferRunwayReservationToNextInLineForTakeoff(ObjectID aircraft)
{
    buildAndPurge();
    if (aircraft == INVALID_ID)
        return;
    // Hands the runway straight to the waiting aircraft, leaving no moment in which it is free for
    // another. If nobody waits, the holder keeps it and must release it itself.
    for (Runway& runway : m_runways)
        if (runway.holder == aircraft && runway.nextInLine != INVALID_ID) {
            runway.holder = runway.nextInLine;
            runway.holderCameFromLine = true;
            runway.nextInLine = INVALID_ID;
        }
}

void ParkingPlaceBehavior::setHealee(Object* object, bool add)
{
    if (object != nullptr)
        m_healing.set(object->getID(), add);
}

void ParkingPlaceBehavior::killAllParkedUnits()
{
    buildAndPurge();
    killGroundedAircraft(m_spaces.occupants());
}

void ParkingPlaceBehavior::defectAllParkedUnits(Team* newTeam, uint32_t detectionTime)
{
    buildAndPurge();
    // Occupants in free flight can lose their space during this call, through the release
    // callback.
    defectParkedAircraft(m_spaces.occupants(), getObject()->getID(), newTeam, detectionTime,
                         [this](ObjectID aircraft) { releaseSpace(aircraft); });
    purgeDead();
}

// ---------------------------------------------------------------------------------------------
// The exit

int32_t ParkingPlaceBehavior::reserveExitDoor(const ThingTemplate* thing, const Object* object)
{
    (void)object;
    // Tested before the grid, so helipad units can leave even when it isn't built.
    if (isProducedAtHelipad(thing))
        return DOOR_NONE_NEEDED;
    buildAndPurge();
    if (!m_spaces.isBuilt())
        return DOOR_NONE_AVAILABLE;
    Space* space = m_spaces.findFree();
    if (space == nullptr)
        return DOOR_NONE_AVAILABLE;
    // Reserved with no occupant is the state exitObjectThroughDoor looks for, as the aircraft's id
    // isn't known to the grid yet.
    space->reservedForExit = true;
    space->occupant = INVALID_ID;
    return space->door;
}

// Takes back a reservation that won't be used. It also clears the occupant of that door's space.
void ParkingPlaceBehavior::releaseExitDoor(int32_t door)
{
    if (door == DOOR_NONE_NEEDED)
        return;
    buildAndPurge();
    for (Space& space : m_spaces)
        if (space.door == door) {
            space.occupant = INVALID_ID;
            space.reservedForExit = false;
        }
}

// Returns whether the helipad bone exists; the position is written by the bone lookup, and the
// angle is optional.
bool ParkingPlaceBehavior::findHelipad(Coord3D& position, float* orientation) const
{
    Matrix3D transform;
    const bool found = getObject()->getSingleBonePosition(AsciiString("HeliPark01"), &position, &transform);
    if (orientation != nullptr)
        *orientation = boneAngle(transform);
    return found;
}

// Puts a finished aircraft on the field and orders it out. Door users must come with a door from
// reserveExitDoor; helipad units pass DOOR_NONE_NEEDED and skip the grid.
void ParkingPlaceBehavior::exitObjectThroughDoor(Object* object, int32_t door)
{
    if (object == nullptr)
        return;
    buildAndPurge();
    if (door != DOOR_NONE_NEEDED) {
        // Without a matching reservation nothing happens to the object: it is neither placed nor
        // given an order.
        const auto reserved = std::find_if(m_spaces.begin(), m_spaces.end(), [door](const Space& space) {
            return space.door == door && space.reservedForExit && space.occupant == INVALID_ID;
        });
        if (reserved == m_spaces.end())
            return;
        // Turns the reservation by door into one by id before reserveSpace runs, since the later
        // steps look the space up by the aircraft.
        reserved->occupant = object->getID();
        reserved->reservedForExit = false;
    }
    ParkingPlaceInfo info;
    const bool helipad = isProducedAtHelipad(object->getTemplate());
    if (helipad) {
        Coord3D position;
        float angle = 0.0f;
        findHelipad(position, &angle);
        object->setPosition(position);
        object->setFacingAngle(angle);
    } else {
        if (!reserveSpace(object->getID(), parkingOffsetOf(*object), &info))
            return;
        // The lookup can be dereferenced because reserveSpace has just succeeded for this id.
        const Space& space = *m_spaces.find(object->getID());
        object->setPosition(space.hangar);
        object->setFacingAngle(space.hangarOrientation);
    }
    // Comes after the placing, so the pathfinder registers the obstacle at its new position.
    registerParkedObstacle(*object);
    AICommandInterface* commands = commandInterfaceOf(*object);
    if (commands == nullptr)
        return;
    if (helipad) {
        Coord3D goal;
        // Without a rally point the unit is ordered to the helipad itself, where it already
        // stands.
        if (m_rallyPointSet)
            goal = m_rallyPoint;
        else
            findHelipad(goal, nullptr);
        commands->commandMoveToPosition(goal, CMD_FROM_AI);
        return;
    }
    AICommandRecord command(AICMD_FOLLOW_EXIT_PATH, CMD_FROM_AI);
    // The object stands at the hangar position, and this single goal takes it to its parking
    // position, including the offset applied by reserveSpace.
    command.positionList = {info.parkingPosition};
    command.object = getObject();
    commands->dispatchCommand(command);
}

// Null clears the rally point; the old coordinates stay stored but are ignored while the flag is
// false.
void ParkingPlaceBehavior::setRallyPoint(const Coord3D* position)
{
    m_rallyPointSet = position != nullptr;
    if (position != nullptr)
        m_rallyPoint = *position;
}

bool ParkingPlaceBehavior::getNaturalRallyPoint(Coord3D& position, bool extend) const
{
    (void)extend;
    return findHelipad(position, nullptr);
}

bool ParkingPlaceBehavior::getCreatePosition(Coord3D& position) const
{
    return findHelipad(position, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Frame, death, save

void ParkingPlaceBehavior::onDie(const DamageInfo& damage)
{
    (void)damage;
    // Goes through the usual purge first, so aircraft already dead are not handled again.
    killAllParkedUnits();
}

UpdateSleepTime ParkingPlaceBehavior::update()
{
    // Purging before healing also builds the grid on the first frame after construction ends, even
    // if nobody asks for a space.
    buildAndPurge();
    m_healing.heal(*getObject(), getData().healAmountPerSecond);
    return UPDATE_SLEEP_NONE;
}

// Saves occupants and reservations but no positions, which are read from the bones again. The
// order of the calls is the save layout and must match for writing and reading.
void ParkingPlaceBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    const bool wide = version >= WIDE_COUNTS_VERSION;
    if (loading) {
        // The grid comes from the bones and the save gives its occupants; the production's doors
        // have their own saved state.
        m_spaces.setBuilt(false);
        buildSpaces(false);
    }

    m_spaces.xfer(xfer, wide, loading, [&xfer](Space& space) {
        xfer.xferObjectID(space.occupant);
        xfer.xferBool(space.reservedForExit);
    });

    // The runways were just rebuilt from the data, so a saved count that differs can't be matched
    // to them and the load is refused.
    const uint32_t count = xferParkingCount(xfer, wide, m_runways.size());
    if (loading && count != m_runways.size())
        throw SAVE_CODE_INVALID_DATA;
    for (Runway& runway : m_runways) {
        xfer.xferObjectID(runway.holder);
        xfer.xferObjectID(runway.nextInLine);
        xfer.xferBool(runway.holderCameFromLine);
    }

    m_healing.xfer(xfer, wide);
    if (version >= 2) {
        xfer.xferCoord3D(m_rallyPoint);
        xfer.xferBool(m_rallyPointSet);
    }
    // Must come after the list's own xfer, which resets the next healing frame to 0 on load;
    // reading it earlier would lose the saved value.
    if (version >= 3)
        m_healing.xferNextFrame(xfer);
}
