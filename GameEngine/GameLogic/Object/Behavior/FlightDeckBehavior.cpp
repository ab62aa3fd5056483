/*
 * Runs a carrier's flight deck, whose spaces and runways are read from model bones the first time
 * they are needed. Most entry points begin with buildAndPurge, so even const queries may build the
 * deck or drop dead occupants and holders before they answer. Player orders arrive in
 * dispatchCommand, which remembers the latest one and passes it to aircraft already out;
 * runLaunches later gives it to those waiting in the front row. Each update heals, closes gaps in
 * the parking rows, orders replacements and then handles launches. Much of the code depends on the
 * space order, which runs row by row from the front with one space per runway in each row.
 */
#include "GameEngine/GameLogic/Object/Behavior/FlightDeckBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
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
#include <utility>

namespace {

// Marks a timer as not set: it is so large that the tests of the form now >= frame stay false
// until a real frame is stored.
constexpr uint32_t DECK_NEVER = 0x3FFFFFFF;
constexpr int32_t UNLIMITED_SHOTS = 0x7FFFFFFF;
// From this version the space, runway and healing counts are 16 bits.
constexpr XferVersion DECK_WIDE_COUNTS_VERSION = 2;
// An aircraft this close to its space (squared, in the plane) is ready to launch.
constexpr float LAUNCH_READY_DISTANCE_SQUARED = 10.0f;

// switchRamp uses the door 2 pair for runway 0 and the door 3 pair for the other runway.
const int DOOR_2_OPENING = ModelConditionFlags::bitOf("DOOR_2_OPENING");
const int DOOR_2_CLOSING = ModelConditionFlags::bitOf("DOOR_2_CLOSING");
const int DOOR_3_OPENING = ModelConditionFlags::bitOf("DOOR_3_OPENING");
const int DOOR_3_CLOSING = ModelConditionFlags::bitOf("DOOR_3_CLOSING");

uint32_t deckNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

bool isFlying(const Object& aircraft)
{
    return aircraft.testStatus(OBJECT_STATUS_AIRBORNE_TARGET);
}

// The bone's world position and transform; the owner's for an empty name or a missing bone.
Coord3D deckBone(const Object& owner, const AsciiString& name, Matrix3D* transform = nullptr)
{
    Coord3D position = *owner.getPosition();
    Matrix3D world = *owner.getTransformMatrix();
    if (!name.isEmpty())
        owner.getSingleBonePosition(name, &position, &world);
    if (transform != nullptr)
        *transform = world;
    return position;
}

// Lists the values m_relayedCommand may hold: the six kinds that dispatchCommand stores, and -1
// for no order. A kind added there must be added here too, or xfer will refuse to load a save that
// carries it.
bool isRelayedKind(int32_t kind)
{
    switch (kind) {
    case -1:
    case AICMD_IDLE:
    case AICMD_ATTACK_OBJECT:
    case AICMD_FORCE_ATTACK_OBJECT:
    case AICMD_ATTACK_POSITION:
    case AICMD_ATTACK_MOVE_TO_POSITION:
    case AICMD_GUARD_POSITION: return true;
    default: return false;
    }
}

// These orders carry a place instead of a target object, so they cannot lapse through a target's
// death.
bool isPositionKind(int32_t kind)
{
    return kind == AICMD_ATTACK_POSITION || kind == AICMD_ATTACK_MOVE_TO_POSITION || kind == AICMD_GUARD_POSITION;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

void FlightDeckBehaviorModuleData::parseBonePair(INI& ini, void*, void* store, const void*)
{
    auto& pair = *static_cast<std::array<AsciiString, 2>*>(store);
    pair[0] = AsciiString(ini.nextToken());
    // The second name may be left out. It is then stored empty, and deckBone answers an empty name
    // with the carrier's own position.
    const char* second = ini.nextTokenOrNull();
    pair[1] = AsciiString(second != nullptr ? second : "");
}

void FlightDeckBehaviorModuleData::checkNamesAfterLoad() const
{
    AIUpdateModuleData::checkNamesAfterLoad();
    char message[INIException::MAX_MESSAGE_LENGTH + 1];
    // The runway number indexes fixed arrays in the definition, so a count beyond their size must
    // not get through.
    if (numRunways < 1 || numRunways > MAX_RUNWAYS) {
        formatChecked(message, sizeof(message),
                      "Error parsing INI file '%s' (Line: %u): NumRunways is %d, not 1 or 2\n",
                      getDefinitionFile().str(), getDefinitionLine(), numRunways);
        throw INIException(message);
    }
    // Only runways in use are checked; with NumRunways 1, an empty Runway2Spaces is accepted.
    for (int32_t runway = 0; runway < numRunways; ++runway) {
        const auto listed = static_cast<int32_t>(runways[static_cast<std::size_t>(runway)].spaces.size());
        // Surplus names are allowed and ignored: for 4 spaces per runway, 5 names pass and 3 are
        // refused.
        if (listed >= numSpacesPerRunway)
            continue;
        formatChecked(
            message, sizeof(message),
            "Error parsing INI file '%s' (Line: %u): Runway%dSpaces names %d spaces of NumSpacesPerRunway %d\n",
            getDefinitionFile().str(), getDefinitionLine(), runway + 1, listed, numSpacesPerRunway);
        throw INIException(message);
    }
}

void FlightDeckBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = FlightDeckBehaviorModuleData;
    // Delays and periods are written in milliseconds but stored as logic frames, so the code can
    // add them to the current frame directly.
    static const FieldParse table[] = {
        {"NumRunways", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, numRunways)},
        {"NumSpacesPerRunway", &INI::parseInt, nullptr, MODULE_DATA_OFFSET(D, numSpacesPerRunway)},
        {"Runway1Spaces", &INI::parseStringList, nullptr, MODULE_DATA_OFFSET(D, runways[0].spaces)},
        {"Runway1Takeoff", &D::parseBonePair, nullptr, MODULE_DATA_OFFSET(D, runways[0].takeoff)},
        {"Runway1Landing", &D::parseBonePair, nullptr, MODULE_DATA_OFFSET(D, runways[0].landing)},
        {"Runway1Taxi", &INI::parseStringList, nullptr, MODULE_DATA_OFFSET(D, runways[0].taxi)},
        {"Runway1Creation", &INI::parseStringList, nullptr, MODULE_DATA_OFFSET(D, runways[0].creation)},
        {"Runway1CatapultSystem", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, runways[0].catapultSystem)},
        {"Runway2Spaces", &INI::parseStringList, nullptr, MODULE_DATA_OFFSET(D, runways[1].spaces)},
        {"Runway2Takeoff", &D::parseBonePair, nullptr, MODULE_DATA_OFFSET(D, runways[1].takeoff)},
        {"Runway2Landing", &D::parseBonePair, nullptr, MODULE_DATA_OFFSET(D, runways[1].landing)},
        {"Runway2Taxi", &INI::parseStringList, nullptr, MODULE_DATA_OFFSET(D, runways[1].taxi)},
        {"Runway2Creation", &INI::parseStringList, nullptr, MODULE_DATA_OFFSET(D, runways[1].creation)},
        {"Runway2CatapultSystem", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, runways[1].catapultSystem)},
        {"ApproachHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, approachHeight)},
        {"LandingDeckHeightOffset", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, landingDeckHeightOffset)},
        {"HealAmountPerSecond", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, healAmountPerSecond)},
        {"ParkingCleanupPeriod", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, parkingCleanupPeriod)},
        {"HumanFollowPeriod", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, humanFollowPeriod)},
        {"PayloadTemplate", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, payloadTemplateName)},
        {"ReplacementDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, replacementDelay)},
        {"DockAnimationDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, dockAnimationDelay)},
        {"LaunchWaveDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, launchWaveDelay)},
        {"LaunchRampDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, launchRampDelay)},
        {"LowerRampDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, lowerRampDelay)},
        {"CatapultFireDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, catapultFireDelay)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// ---------------------------------------------------------------------------------------------
// The deck

FlightDeckBehavior::FlightDeckBehavior(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData)
{
    // Both timers start unset, so a new deck neither plays its catapult effect nor lowers a ramp
    // in its first frames.
    for (LaunchTimers& timers : m_launch) {
        timers.catapultFrame = DECK_NEVER;
        timers.lowerRampFrame = DECK_NEVER;
    }
}

// Fills the spaces and runways from the bones, once. It is const because queries call it on
// demand, yet it writes the deck's members. Loading passes false, since the saved occupants take
// the place of new aircraft.
void FlightDeckBehavior::buildDeck(bool createAircraft) const
{
    const Object& carrier = *getObject();
    // A carrier under construction stays unbuilt and is tried again at the next call, so the deck
    // appears with the first call after completion.
    if (m_spaces.isBuilt() || carrier.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) ||
        carrier.testStatus(OBJECT_STATUS_SOLD))
        return;
    const Data& data = getData();
    // Looked up even when no aircraft are to be created, because orderReplacement needs the
    // template after a load as well.
    m_payload = !data.payloadTemplateName.isEmpty() && TheThingFactory != nullptr
                    ? TheThingFactory->findTemplateByName(data.payloadTemplateName)
                    : nullptr;
    // Clamped here too, so that a definition read without its checks cannot index past the runway
    // array; a negative space count gives a deck without spaces.
    const int32_t runways = std::clamp(data.numRunways, 0, FlightDeckBehaviorModuleData::MAX_RUNWAYS);
    const int32_t slots = std::max(data.numSpacesPerRunway, 0);
    Player* player = carrier.getControllingPlayer();
    m_spaces.clear();
    m_runways.clear();
    // The nesting fixes the index as slot * runways + runway. With two runways, spaces 0 and 1
    // form the front row, and space 5 is slot 2 of runway 1. The runway code,
    // reassignParkingSpace, cleanUpParking and runLaunches all count on this order, so the loops
    // must not be exchanged.
    for (int32_t slot = 0; slot < slots; ++slot)
        for (int32_t runway = 0; runway < runways; ++runway) {
            const std::vector<AsciiString>& bones = data.runways[static_cast<std::size_t>(runway)].spaces;
            // A missing bone (a definition read without its checks) stands at the carrier.
            const AsciiString bone =
                slot < static_cast<int32_t>(bones.size()) ? bones[static_cast<std::size_t>(slot)] : AsciiString();
            Space space;
            Matrix3D transform;
            space.position = deckBone(carrier, bone, &transform);
            space.orientation = boneAngle(transform);
            space.runway = runway;
            if (createAircraft && m_payload != nullptr && player != nullptr && TheThingFactory != nullptr)
                if (Object* aircraft = TheThingFactory->createObject(m_payload, player->getDefaultTeam())) {
                    aircraft->setProducer(&carrier);
                    aircraft->setStatus(objectStatusBit(OBJECT_STATUS_DECK_HEIGHT_OFFSET), true);
                    aircraft->setPosition(space.position);
                    aircraft->setFacingAngle(space.orientation);
                    // If creation fails the space simply stays free, and orderReplacement can fill
                    // it later.
                    space.occupant = aircraft->getID();
                }
            m_spaces.add(space);
        }
    for (int32_t index = 0; index < runways; ++index) {
        const FlightDeckBehaviorModuleData::RunwayBones& bones = data.runways[static_cast<std::size_t>(index)];
        Runway runway;
        runway.takeoffStart = deckBone(carrier, bones.takeoff[0]);
        runway.takeoffEnd = deckBone(carrier, bones.takeoff[1]);
        runway.landingStart = deckBone(carrier, bones.landing[0]);
        runway.landingEnd = deckBone(carrier, bones.landing[1]);
        for (const AsciiString& bone : bones.taxi)
            runway.taxi.push_back(deckBone(carrier, bone));
        for (const AsciiString& bone : bones.creation)
            runway.creation.push_back(deckBone(carrier, bone));
        // Called for the transform alone. It comes from the first creation bone, or from the
        // carrier when none is listed, and supplies the heading for aircraft leaving production.
        deckBone(carrier, bones.creation.empty() ? AsciiString() : bones.creation.front(), &runway.creationTransform);
        runway.creationOrientation = boneAngle(runway.creationTransform);
        m_runways.push_back(std::move(runway));
    }
    // Set last, when both lists are complete, because this flag ends further building and lets
    // reserveSpace go ahead.
    m_spaces.setBuilt(true);
}

void FlightDeckBehavior::purgeDead() const
{
    m_spaces.purgeDead();
    for (Runway& runway : m_runways) {
        // An aircraft that died holding a runway can no longer release it, and would otherwise
        // block that runway for the others.
        if (runway.takeoffHolder != INVALID_ID && findLivingAircraft(runway.takeoffHolder) == nullptr)
            runway.takeoffHolder = INVALID_ID;
        if (runway.landingHolder != INVALID_ID && findLivingAircraft(runway.landingHolder) == nullptr)
            runway.landingHolder = INVALID_ID;
    }
    m_healing.purge();
}

void FlightDeckBehavior::buildAndPurge() const
{
    // Building has to come first, so that the purge works on a deck that exists.
    buildDeck(true);
    purgeDead();
}

const FlightDeckBehavior::Runway* FlightDeckBehavior::runwayOf(ObjectID aircraft) const
{
    const Space* space = m_spaces.find(aircraft);
    // An aircraft has a runway only through its space, so one without a space gets null. The
    // pointer leads into m_runways and must not be kept across a rebuild.
    if (space == nullptr || space->runway < 0 || space->runway >= static_cast<int32_t>(m_runways.size()))
        return nullptr;
    return &m_runways[static_cast<std::size_t>(space->runway)];
}

bool FlightDeckBehavior::holdsTakeoff(ObjectID aircraft) const
{
    // Expects a real ID, since INVALID_ID would match any runway that nobody holds.
    return std::any_of(m_runways.begin(), m_runways.end(),
                       [aircraft](const Runway& runway) { return runway.takeoffHolder == aircraft; });
}

// ---------------------------------------------------------------------------------------------
// Spaces and runways

bool FlightDeckBehavior::shouldReserveDoorWhenQueued(const ThingTemplate* aircraft) const
{
    (void)aircraft;
    return true;
}

bool FlightDeckBehavior::hasAvailableSpaceFor(const ThingTemplate* aircraft) const
{
    (void)aircraft;
    buildAndPurge();
    // Any free space will do, whatever the template; an unbuilt deck offers none.
    return m_spaces.isBuilt() && m_spaces.findFree() != nullptr;
}

bool FlightDeckBehavior::hasReservedSpace(ObjectID aircraft) const
{
    buildAndPurge();
    return m_spaces.isBuilt() && m_spaces.find(aircraft) != nullptr;
}

int32_t FlightDeckBehavior::getSpaceIndex(ObjectID aircraft) const
{
    buildAndPurge();
    return m_spaces.indexOf(aircraft);
}

bool FlightDeckBehavior::reserveSpace(ObjectID aircraft, float parkingOffset, ParkingPlaceInfo* info)
{
    buildAndPurge();
    if (!m_spaces.isBuilt())
        return false;
    Space* space = m_spaces.reserve(aircraft);
    if (space == nullptr)
        return false;
    // Decks without a height offset leave the status as it is.
    if (getData().landingDeckHeightOffset != 0.0f)
        if (Object* object = findLivingAircraft(aircraft))
            object->setStatus(objectStatusBit(OBJECT_STATUS_DECK_HEIGHT_OFFSET), true);
    if (info != nullptr) {
        calcPPInfo(aircraft, *info);
        // Shifts the parking position along the space's heading: at orientation 0, an offset of 10
        // adds 10 to x and nothing to y. The prep position filled by calcPPInfo stays on the bone.
        info->parkingPosition.x += parkingOffset * GameMath::cos(space->orientation);
        info->parkingPosition.y += parkingOffset * GameMath::sin(space->orientation);
    }
    return true;
}

void FlightDeckBehavior::releaseSpace(ObjectID aircraft)
{
    buildAndPurge();
    if (aircraft == INVALID_ID)
        return;
    // Gives up the space only. A runway the aircraft holds stays reserved until releaseRunway is
    // called or the aircraft dies.
    m_spaces.release(aircraft);
    if (Object* object = findLivingAircraft(aircraft))
        object->setStatus(objectStatusBit(OBJECT_STATUS_DECK_HEIGHT_OFFSET), false);
}

bool FlightDeckBehavior::reserveRunway(ObjectID aircraft, bool forLanding)
{
    buildAndPurge();
    const Space* space = m_spaces.find(aircraft);
    if (space == nullptr || space->runway < 0 || space->runway >= static_cast<int32_t>(m_runways.size()))
        return false;
    Runway& runway = m_runways[static_cast<std::size_t>(space->runway)];
    // Only the front row takes off.
    ObjectID& holder = forLanding ? runway.landingHolder : runway.takeoffHolder;
    // Indexes below the number of runways are the front row: with two runways, spaces 0 and 1 pass
    // and space 2 is refused. Landing skips this test, so an aircraft from any row can reserve it.
    if (!forLanding && m_spaces.indexOf(*space) >= m_runways.size())
        return false;
    // The current holder may ask again and succeeds; only a different aircraft is turned away.
    if (holder != INVALID_ID && holder != aircraft)
        return false;
    holder = aircraft;
    return true;
}

void FlightDeckBehavior::calcPPInfo(ObjectID aircraft, ParkingPlaceInfo& info) const
{
    buildAndPurge();
    const Space* space = m_spaces.find(aircraft);
    const Runway* runway = runwayOf(aircraft);
    // An aircraft without a space leaves info untouched, so the caller has to bring sensible
    // values or check for a space first.
    if (space == nullptr || runway == nullptr)
        return;
    const Data& data = getData();
    const float height = data.approachHeight + data.landingDeckHeightOffset;
    info.parkingPosition = space->position;
    info.parkingOrientation = space->orientation;
    info.prepPosition = space->position;
    // An aircraft that already holds the takeoff starts its run from its own space instead of the
    // takeoff bone. The answer, and the runway length below, therefore change once reserveRunway
    // has succeeded.
    info.runwayStart = runway->takeoffHolder == aircraft ? space->position : runway->takeoffStart;
    info.runwayEnd = runway->takeoffEnd;
    info.runwayExit = runwayApproachPoint(runway->takeoffStart, runway->takeoffEnd, height);
    info.landingStart = runway->landingStart;
    info.landingEnd = runway->landingEnd;
    // Behind the landing start, against the landing direction.
    info.runwayApproach = runwayApproachPoint(runway->landingEnd, runway->landingStart, height);
    // The length is measured in all three dimensions from the start chosen above: differences of
    // 30, 40 and 0 give 50.
    const float dx = info.runwayEnd.x - info.runwayStart.x;
    const float dy = info.runwayEnd.y - info.runwayStart.y;
    const float dz = info.runwayEnd.z - info.runwayStart.z;
    info.runwayLength = GameMath::sqrt(dx * dx + dy * dy + dz * dz);
}

void FlightDeckBehavior::releaseRunway(ObjectID aircraft)
{
    buildAndPurge();
    if (aircraft == INVALID_ID)
        return;
    // Looks through all runways instead of going by the aircraft's space, because that space may
    // already have been released. Both kinds of reservation are dropped.
    for (Runway& runway : m_runways) {
        if (runway.takeoffHolder == aircraft)
            runway.takeoffHolder = INVALID_ID;
        if (runway.landingHolder == aircraft)
            runway.landingHolder = INVALID_ID;
    }
}

ObjectID FlightDeckBehavior::getRunwayReservation(int32_t runway, RunwayReservationType kind) const
{
    buildAndPurge();
    if (runway < 0 || runway >= static_cast<int32_t>(m_runways.size()))
        return INVALID_ID;
    const Runway& held = m_runways[static_cast<std::size_t>(runway)];
    switch (kind) {
    case RESERVATION_TAKEOFF: return held.takeoffHolder;
    case RESERVATION_LANDING: return held.landingHolder;
    default: return INVALID_ID;
    }
}

void FlightDeckBehavior::setHealee(Object* object, bool add)
{
    // Only the ID is recorded, and update does the healing through m_healing.
    if (object != nullptr)
        m_healing.set(object->getID(), add);
}

void FlightDeckBehavior::killAllParkedUnits()
{
    buildAndPurge();
    killGroundedAircraft(m_spaces.occupants());
}

void FlightDeckBehavior::defectAllParkedUnits(Team* newTeam, uint32_t detectionTime)
{
    buildAndPurge();
    // Spaces are given up through releaseSpace, so the deck height status is cleared along with
    // them.
    defectParkedAircraft(m_spaces.occupants(), getObject()->getID(), newTeam, detectionTime,
                         [this](ObjectID aircraft) { releaseSpace(aircraft); });
    purgeDead();
}

bool FlightDeckBehavior::isBusyOffDeck(Object& aircraft) const
{
    AIUpdateInterface* ai = aircraft.getAI();
    // An idle aircraft, or one in the middle of an airfield sequence, belongs to the deck and is
    // not busy elsewhere.
    if (ai == nullptr || ai->isIdle() || ai->isInAirfieldSequence())
        return false;
    JetAIUpdateInterface* jet = ai->getJetAIUpdateInterface();
    // A pending order to enter, or a relayed idle order, means the aircraft is coming home. The
    // pending command is cleared here, so this test changes the aircraft's state and is not a
    // plain query.
    if ((jet != nullptr && jet->pendingCommandKind() == AICMD_ENTER) || m_relayedCommand == AICMD_IDLE) {
        if (jet != nullptr)
            jet->clearPendingCommand();
        return false;
    }
    // The holder of a takeoff is still waiting to launch and is left to runLaunches.
    return !holdsTakeoff(aircraft.getID());
}

bool FlightDeckBehavior::isEligible(Object& aircraft) const
{
    // relayToEligible sends orders straight to these aircraft, while cleanUpParking treats their
    // spaces as open to others.
    return isFlying(aircraft) || isBusyOffDeck(aircraft);
}

bool FlightDeckBehavior::reassignParkingSpace(ObjectID aircraft, Coord3D& space, int32_t& oldIndex, int32_t& newIndex)
{
    buildAndPurge();
    Space* own = m_spaces.find(aircraft);
    if (own == nullptr)
        return false;
    const std::size_t runways = m_runways.size();
    const std::size_t ownIndex = m_spaces.indexOf(*own);
    // The frontmost space of the unbroken run of open spaces just in front of the aircraft's own.
    std::size_t target = ownIndex;
    // Walks the aircraft's own column from the front, one row at a time. For own index 6 with two
    // runways it looks at 0, 2 and 4; if 0 and 4 are open but 2 is taken, the target is set to 0,
    // reset at 2 and ends at 4, because the aircraft cannot pass the one in between.
    for (std::size_t index = static_cast<std::size_t>(own->runway); index < ownIndex; index += runways) {
        Object* occupant = findLivingAircraft(m_spaces[index].occupant);
        const bool open = occupant == nullptr || isFlying(*occupant) ||
                          (occupant->getHeightAboveTerrain() <= 0.0f && isBusyOffDeck(*occupant));
        if (!open)
            target = ownIndex;
        else if (target == ownIndex)
            target = index;
    }
    if (target == ownIndex)
        return false;
    // A swap instead of a plain move, so that an aircraft which is away keeps a space, the one
    // further back. The two indexes differ by whole rows, so neither aircraft changes runway.
    std::swap(m_spaces[target].occupant, m_spaces[ownIndex].occupant);
    space = m_spaces[target].position;
    oldIndex = static_cast<int32_t>(ownIndex);
    newIndex = static_cast<int32_t>(target);
    return true;
}

const std::vector<Coord3D>* FlightDeckBehavior::getRunwayCreationPoints(ObjectID aircraft) const
{
    buildAndPurge();
    const Runway* runway = runwayOf(aircraft);
    // Points into the deck's own list, so callers must not keep it across a rebuild; null means
    // the aircraft has no space.
    return runway != nullptr ? &runway->creation : nullptr;
}

const std::vector<Coord3D>* FlightDeckBehavior::getRunwayTaxiPoints(ObjectID aircraft) const
{
    buildAndPurge();
    const Runway* runway = runwayOf(aircraft);
    return runway != nullptr ? &runway->taxi : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The exit

void FlightDeckBehavior::exitObjectThroughDoor(Object* object, int32_t door)
{
    if (object == nullptr)
        return;
    buildAndPurge();
    // With a door, a free space is claimed for the object first. Without one, finding a space is
    // left to reserveSpace below.
    if (door != DOOR_NONE_NEEDED) {
        Space* space = m_spaces.findFree();
        if (space == nullptr)
            return;
        space->occupant = object->getID();
    }
    const AIUpdateInterface* ai = object->getAI();
    const JetAIUpdateInterface* jet = ai != nullptr ? ai->getJetAIUpdateInterface() : nullptr;
    // On failure the object stays where it is and gets no exit order.
    if (!reserveSpace(object->getID(), jet != nullptr ? jet->getParkingOffset() : 0.0f, nullptr))
        return;
    // reserveSpace has just succeeded, so find returns a space here.
    const Space& space = *m_spaces.find(object->getID());
    const Runway& runway = m_runways[static_cast<std::size_t>(space.runway)];
    // Without taxi bones the aircraft starts from its present position and heading.
    if (!runway.taxi.empty()) {
        object->setPosition(runway.taxi.front());
        object->setFacingAngle(runway.creationOrientation);
    }
    // Comes after the move, so that the pathfinder sees the new position before the exit order is
    // given.
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->updateObstacleForObject(*object, true);
    if (AICommandInterface* commands = commandInterfaceOf(*object)) {
        AICommandRecord command(AICMD_FOLLOW_EXIT_PATH, CMD_FROM_AI);
        // The exit path has a single point, the aircraft's own space.
        command.positionList = {space.position};
        command.object = getObject();
        commands->dispatchCommand(command);
    }
}

// ---------------------------------------------------------------------------------------------
// Orders

bool FlightDeckBehavior::hasRelayTarget() const
{
    if (m_relayedCommand == AICMD_ATTACK_OBJECT || m_relayedCommand == AICMD_FORCE_ATTACK_OBJECT)
        return findLivingAircraft(m_relayedTarget) != nullptr;
    // Idle and no order count as having no target, so runLaunches sends nobody out for them.
    return isPositionKind(m_relayedCommand);
}

void FlightDeckBehavior::giveRelayedOrder(Object& aircraft) const
{
    AICommandInterface* commands = commandInterfaceOf(aircraft);
    if (commands == nullptr)
        return;
    Object* carrier = getObject();
    switch (m_relayedCommand) {
    // An idle order to the carrier becomes a recall: its aircraft are told to enter it.
    case AICMD_IDLE: commands->commandEnter(carrier, CMD_FROM_AI); break;
    case AICMD_ATTACK_OBJECT:
    case AICMD_FORCE_ATTACK_OBJECT:
        // The target may have died since the order was stored, and then no order is given. Both
        // attack kinds are passed on as a forced attack.
        if (Object* target = findLivingAircraft(m_relayedTarget))
            commands->commandForceAttackObject(target, UNLIMITED_SHOTS, CMD_FROM_PLAYER);
        break;
    case AICMD_ATTACK_POSITION: commands->issuePositionCommand(m_relayedPosition, UNLIMITED_SHOTS, CMD_FROM_AI); break;
    case AICMD_ATTACK_MOVE_TO_POSITION:
        commands->commandAttackMoveToPosition(m_relayedPosition, UNLIMITED_SHOTS, CMD_FROM_AI);
        break;
    case AICMD_GUARD_POSITION: {
        AICommandRecord guard(AICMD_GUARD_POSITION, CMD_FROM_AI);
        guard.position = m_relayedPosition;
        commands->dispatchCommand(guard);
        break;
    }
    default: break;
    }
}

void FlightDeckBehavior::relayToEligible() const
{
    // Reaches only aircraft that are flying or busy off the deck; parked ones get the order from
    // runLaunches when their turn comes.
    for (ObjectID id : m_spaces.occupants())
        if (Object* aircraft = findLivingAircraft(id))
            if (isEligible(*aircraft))
                giveRelayedOrder(*aircraft);
}

void FlightDeckBehavior::dispatchCommand(const AICommandRecord& command)
{
    // The carrier carries out the order itself first, whatever its source.
    AIUpdate::dispatchCommand(command);
    // Orders from the AI stop here, so they neither reach the aircraft nor replace the remembered
    // player order.
    if (command.source == CMD_FROM_AI)
        return;
    buildAndPurge();
    switch (command.command) {
    case AICMD_ATTACK_OBJECT:
    case AICMD_FORCE_ATTACK_OBJECT:
        // An attack without an object stores no target, and runLaunches then drops the order as
        // finished.
        m_relayedTarget = command.object != nullptr ? command.object->getID() : INVALID_ID;
        break;
    case AICMD_IDLE: m_relayedTarget = INVALID_ID; break;
    case AICMD_ATTACK_POSITION:
    case AICMD_ATTACK_MOVE_TO_POSITION:
    case AICMD_GUARD_POSITION: m_relayedPosition = command.position; break;
    // Any other kind of order ends the relay, but aircraft already sent out are not called back.
    default: m_relayedCommand = -1; return;
    }
    m_relayedCommand = command.command;
    // Has to follow the assignments above, since giveRelayedOrder reads the stored kind, target
    // and position.
    relayToEligible();
}

// ---------------------------------------------------------------------------------------------
// Frame

void FlightDeckBehavior::cleanUpParking(uint32_t now)
{
    const Data& data = getData();
    if (now < m_nextCleanupFrame)
        return;
    m_nextCleanupFrame = now + data.parkingCleanupPeriod;
    const std::size_t runways = m_runways.size();
    // Lets each runway make at most one move per pass.
    std::vector<bool> served(runways, false);
    for (std::size_t index = 0; index < m_spaces.size(); ++index) {
        Space& space = m_spaces[index];
        // A space is open when it is empty or when its aircraft is flying or busy off the deck.
        if (Object* occupant = findLivingAircraft(space.occupant); occupant != nullptr && !isEligible(*occupant))
            continue;
        const auto runway = static_cast<std::size_t>(space.runway);
        // The space one row back on the same runway: with two runways, the one behind space 1 is
        // space 3.
        const std::size_t behind = index + runways;
        if (served[runway] || behind >= m_spaces.size())
            continue;
        Object* mover = findLivingAircraft(m_spaces[behind].occupant);
        if (mover == nullptr || isFlying(*mover))
            continue;
        const AIUpdateInterface* ai = mover->getAI();
        const JetAIUpdateInterface* jet = ai != nullptr ? ai->getJetAIUpdateInterface() : nullptr;
        // Only an idle or reloading aircraft is moved up, so one that is carrying out an order is
        // not interrupted.
        if (!((ai != nullptr && ai->isIdle()) || (jet != nullptr && jet->isReloadingAmmo())))
            continue;
        // The absent owner of the front space, if there is one, receives the rear space in
        // exchange.
        std::swap(space.occupant, m_spaces[behind].occupant);
        mover->setStatus(objectStatusBit(OBJECT_STATUS_REASSIGN_PARKING), true);
        if (AICommandInterface* commands = commandInterfaceOf(*mover)) {
            AICommandRecord command(AICMD_FOLLOW_EXIT_PATH, CMD_FROM_AI);
            command.positionList = {space.position};
            command.object = getObject();
            commands->dispatchCommand(command);
        }
        served[runway] = true;
        // After a move the next pass comes after humanFollowPeriod, so a column closes up step by
        // step. If space 0 is empty and 2 and 4 are taken, this pass moves 2 to 0 and the next can
        // move 4 to 2.
        m_nextCleanupFrame = now + data.humanFollowPeriod;
    }
}

void FlightDeckBehavior::orderReplacement(uint32_t now)
{
    if (now < m_nextReplacementFrame)
        return;
    // The order frame is kept only while the delay after an order runs; after that it is reset,
    // even if nothing new is ordered.
    m_lastReplacementOrderFrame = DECK_NEVER;
    ProductionUpdateInterface* production = getObject()->findProductionUpdate();
    // Replacements are built one at a time: nothing is queued while production has any entry, and
    // each order needs a free space.
    if (m_spaces.findFree() == nullptr || production == nullptr || production->getProductionCount() != 0 ||
        m_payload == nullptr)
        return;
    production->queueCreateUnit(m_payload, production->requestUniqueUnitID());
    const Data& data = getData();
    m_lastReplacementOrderFrame = now;
    // Both delays must pass before the next order: with 60 and 300 frames, an order at frame 1000
    // holds the next one back until frame 1360.
    m_nextReplacementFrame = now + data.dockAnimationDelay + data.replacementDelay;
}

void FlightDeckBehavior::switchRamp(int32_t runway, bool raised)
{
    const int opening = runway == 0 ? DOOR_2_OPENING : DOOR_3_OPENING;
    const int closing = runway == 0 ? DOOR_2_CLOSING : DOOR_3_CLOSING;
    ModelConditionFlags clear;
    ModelConditionFlags set;
    // The opposite flag is cleared in the same call that sets the new one, so the model does not
    // show a ramp opening and closing at once.
    clear.set(raised ? closing : opening);
    set.set(raised ? opening : closing);
    getObject()->changeModelConditions(clear, set);
}

void FlightDeckBehavior::runLaunches(uint32_t now)
{
    const Data& data = getData();
    // An attack whose target is gone is over.
    if ((m_relayedCommand == AICMD_ATTACK_OBJECT || m_relayedCommand == AICMD_FORCE_ATTACK_OBJECT) &&
        !hasRelayTarget()) {
        // Position orders do not end this way; they stay in force until another order replaces or
        // cancels them.
        m_relayedCommand = -1;
        m_relayedTarget = INVALID_ID;
    }
    // The loop index names both a runway and its front space, which holds because the front row
    // comes first. The second bound covers a deck without spaces.
    for (std::size_t runway = 0; runway < m_runways.size() && runway < m_spaces.size(); ++runway) {
        LaunchTimers& timers = m_launch[runway];
        const Space& front = m_spaces[runway];
        Object* aircraft = findLivingAircraft(front.occupant);
        if (aircraft != nullptr && !isFlying(*aircraft)) {
            AIUpdateInterface* ai = aircraft->getAI();
            JetAIUpdateInterface* jet = ai != nullptr ? ai->getJetAIUpdateInterface() : nullptr;
            // An aircraft without orders, or still in an airfield sequence, is not ready.
            bool ready = ai != nullptr && !ai->isIdle() && !ai->isInAirfieldSequence();
            if (ready &&
                ((jet != nullptr && jet->pendingCommandKind() == AICMD_ENTER) || m_relayedCommand == AICMD_IDLE)) {
                if (jet != nullptr)
                    jet->clearPendingCommand();
                ready = false;
            } else if (ready) {
                // The reverse of isBusyOffDeck: here the aircraft must hold the takeoff, so
                // reserveRunway has to succeed before it can launch.
                ready = holdsTakeoff(aircraft->getID());
            }
            const Coord3D& at = *aircraft->getPosition();
            const float dx = at.x - front.position.x;
            const float dy = at.y - front.position.y;
            // Keeps an aircraft that is still rolling up from launching. Offsets of 2 and 2 give 8
            // and pass, while 3 and 1 give exactly 10 and do not.
            if (ready && dx * dx + dy * dy < LAUNCH_READY_DISTANCE_SQUARED) {
                if (hasRelayTarget()) {
                    // The wave delay is kept for each runway, so the runways launch independently
                    // of each other.
                    if (now >= timers.nextLaunchFrame) {
                        if (!timers.rampRaised) {
                            timers.rampRaised = true;
                            // Set only when the ramp goes up, so later frames wait for the same
                            // moment: raised at frame 100 with a delay of 30, the order goes out
                            // at frame 130.
                            timers.launchFrame = now + data.launchRampDelay;
                            // Clears the time left over from the last lowering, which has passed
                            // and would otherwise lower the ramp again at once.
                            timers.lowerRampFrame = DECK_NEVER;
                            switchRamp(static_cast<int32_t>(runway), true);
                        }
                        if (now >= timers.launchFrame) {
                            giveRelayedOrder(*aircraft);
                            timers.nextLaunchFrame = now + data.launchWaveDelay;
                            timers.catapultFrame = now + data.catapultFireDelay;
                            // If the next aircraft launches before this frame, the ramp is still
                            // up and it skips the ramp delay; the lowering is then put off again.
                            timers.lowerRampFrame = now + data.lowerRampDelay;
                        }
                    }
                }
            }
        }
        const AsciiString& system = data.runways[runway].catapultSystem;
        // Stands outside the aircraft test, because the launched aircraft may have left the front
        // space by the time the effect is due.
        if (now >= timers.catapultFrame && !system.isEmpty()) {
            // The closure captures copies of the ID, name and position, so it does not depend on
            // this module when it runs, and it checks the particle client only then.
            if (TheLogicToClient != nullptr)
                TheLogicToClient->push([id = getObject()->getID(),
                                        group = static_cast<uint32_t>(getModuleTagNameKey()) << 2, name = system,
                                        at = m_runways[runway].takeoffStart] {
                    if (TheDamageParticleClient != nullptr)
                        TheDamageParticleClient->createParticleSystemAt(id, group, name, at);
                });
            // Unsets the timer so that the effect plays once per launch.
            timers.catapultFrame = DECK_NEVER;
        }
        // Also runs without an aircraft in front, so the ramp comes down after the last launch.
        if (timers.rampRaised && now >= timers.lowerRampFrame) {
            timers.rampRaised = false;
            switchRamp(static_cast<int32_t>(runway), false);
        }
    }
}

UpdateSleepTime FlightDeckBehavior::update()
{
    AIUpdate::update();
    buildAndPurge();
    const uint32_t now = deckNow();
    m_healing.heal(*getObject(), getData().healAmountPerSecond);
    cleanUpParking(now);
    orderReplacement(now);
    // The carrier may attack only while at least one space has an occupant. The status is renewed
    // every update, so it lifts again when a replacement takes a space.
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_NO_ATTACK), !m_spaces.hasOccupants());
    // Runs after cleanUpParking, so an aircraft just assigned to the front row is considered at
    // once, though the distance test holds it back until it arrives.
    runLaunches(now);
    // Timers and parking are polled, so the module must not sleep.
    return UPDATE_SLEEP_NONE;
}

void FlightDeckBehavior::onDie(const DamageInfo& damage)
{
    (void)damage;
    killAllParkedUnits();
}

// ---------------------------------------------------------------------------------------------
// Save

void FlightDeckBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<AIUpdate>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    const bool wide = version >= DECK_WIDE_COUNTS_VERSION;
    if (loading) {
        // The deck comes from the bones, without aircraft; the save gives its occupants.
        m_spaces.setBuilt(false);
        buildDeck(false);
    }
    // Only the occupant of a space is saved; position, heading and runway come from the bones.
    m_spaces.xfer(xfer, wide, loading, [&xfer](Space& space) { xfer.xferObjectID(space.occupant); });

    const uint32_t count = xferParkingCount(xfer, wide, m_runways.size());
    // The holders are read into runways that already exist, so their number must match the
    // definition.
    if (loading && count != m_runways.size())
        throw SAVE_CODE_INVALID_DATA;
    for (Runway& runway : m_runways) {
        xfer.xferObjectID(runway.takeoffHolder);
        xfer.xferObjectID(runway.landingHolder);
    }

    m_healing.xfer(xfer, wide);
    m_healing.xferNextFrame(xfer);
    xfer.xferUnsignedInt(m_nextCleanupFrame);
    xfer.xferUnsignedInt(m_lastReplacementOrderFrame);
    xfer.xferUnsignedInt(m_nextReplacementFrame);

    xfer.xferObjectID(m_relayedTarget);
    xfer.xferInt(m_relayedCommand);
    // Stops a value that the order code does not know before it can take effect.
    if (loading && !isRelayedKind(m_relayedCommand))
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferCoord3D(m_relayedPosition);

    // The saved count governs the loop. Entries beyond the array are read into a throwaway record
    // to keep the stream in step: with 3 saved and room for 2, the third is read and dropped. If
    // fewer were saved, the remaining timers keep their present values.
    uint32_t timers = static_cast<uint32_t>(m_launch.size());
    xfer.xferUnsignedInt(timers);
    for (uint32_t index = 0; index < timers; ++index) {
        LaunchTimers discarded;
        LaunchTimers& runway = index < m_launch.size() ? m_launch[index] : discarded;
        xfer.xferUnsignedInt(runway.nextLaunchFrame);
        xfer.xferUnsignedInt(runway.launchFrame);
        xfer.xferUnsignedInt(runway.catapultFrame);
        xfer.xferUnsignedInt(runway.lowerRampFrame);
        xfer.xferBool(runway.rampRaised);
    }
}
