/*
 * Runs a building that units occupy and shoot from, and that takes the side of its first occupant
 * until it is empty again. Each update puts out the dead, then places the rest: an enclosing
 * building moves attackers between fire points held in m_slots, while an open one gives occupants
 * fixed stations. Entering and leaving both end in a recalculation of team, disguise and colour.
 * m_slotsInUse must match the number of occupied slots, so slots are filled and emptied through
 * putAtGarrisonPoint and releaseSlot. Loading restores slot occupants in two steps, first as ids
 * and then as objects.
 */
#include "GameEngine/GameLogic/Object/Contain/GarrisonContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>

namespace {

// The bonus condition set on an occupant in onContaining and cleared again in onRemoving; both
// must use the same value.
constexpr int32_t WEAPONBONUS_GARRISONED = 0;
// A dead occupant put out of the building is not drawn as occluded for this long.
constexpr uint32_t DEAD_OCCUPANT_OCCLUSION_HOLD_OFF = 30000;

uint32_t garrisonNow()
{
    // Without game logic the time reads as frame 0.
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

float distanceSquared(const Coord3D& a, const Coord3D& b)
{
    // Left squared because callers just compare distances, and squares of distances sort the same
    // way without a square root.
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The type of the client's gun drawables at fire positions; null when there is none.
const ThingTemplate* garrisonGunType()
{
    return TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(AsciiString("GarrisonGun")) : nullptr;
}

// The state machine of the object's unit AI; null without one.
const StateMachine* machineOf(const Object& object)
{
    // The cast gives null both for an object with no AI and for an AI of another kind, so callers
    // need a single check.
    const auto* ai = dynamic_cast<const AIUpdate*>(object.getAI());
    return ai != nullptr ? ai->getStateMachine() : nullptr;
}

float groundHeightAt(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y, nullptr) : 0.0f;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

GarrisonContainModuleData::GarrisonContainModuleData()
{
    // Whatever the base class allowed is dropped first, which leaves infantry as the one kind let
    // in by default.
    allowInsideKindOf.clear();
    allowInsideKindOf.set(LogicHelpers::kindOf("INFANTRY"));
}

void GarrisonContainModuleData::parseInitialRoster(INI& ini, void* /*instance*/, void* store, const void* /*userData*/)
{
    // The table entry has offset 0, so store is the data object itself and not one of its fields.
    // A second InitialRoster entry replaces the first.
    auto* data = static_cast<GarrisonContainModuleData*>(store);
    const char* name = ini.nextToken();
    // The count is optional: an entry with just a type name asks for one occupant.
    const char* countToken = ini.nextTokenOrNull();
    const int32_t count = countToken != nullptr ? INI::scanIntToken(countToken) : 1;
    data->m_initialRoster.templateName = name;
    data->m_initialRoster.count = count;
    // File and line are kept so that checkNamesAfterLoad can say where a wrong type name was
    // written.
    data->m_initialRoster.file = ini.getFilename();
    data->m_initialRoster.line = ini.getLineNumber();
}

void GarrisonContainModuleData::checkNamesAfterLoad() const
{
    checkObjectTypeName(m_initialRoster.templateName, m_initialRoster.file, m_initialRoster.line);
}

void GarrisonContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    OpenContainModuleData::buildFieldParse(chain);
    using D = GarrisonContainModuleData;
    static const FieldParse table[] = {
        {"MobileGarrison", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, mobileGarrison)},
        {"HealObjects", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, healObjects)},
        {"TimeForFullHeal", &INI::parseMillisecondsToFramesReal, nullptr, MODULE_DATA_OFFSET(D, framesForFullHeal)},
        {"InitialRoster", &D::parseInitialRoster, nullptr, 0},
        {"ImmuneToClearBuildingAttacks", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, immuneToClearBuildingAttacks)},
        {"IsEnclosingContainer", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, isEnclosingContainer)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// ---------------------------------------------------------------------------------------------
// Module

GarrisonContain::GarrisonContain(Thing* thing, const ModuleData* moduleData) : OpenContain(thing, moduleData) {}

// Fills the building with its starting occupants. It needs a controlling player, because the
// occupants are created on that player's default team; without one, or without a known type, the
// building starts empty.
void GarrisonContain::onObjectCreated()
{
    const GarrisonContainModuleData::InitialRoster& roster = getData().getInitialRoster();
    const ThingTemplate* thing = !roster.templateName.isEmpty() && TheThingFactory != nullptr
                                     ? TheThingFactory->findTemplateByName(roster.templateName)
                                     : nullptr;
    const Player* owner = getObject()->getControllingPlayer();
    if (thing == nullptr || owner == nullptr)
        return;
    for (int32_t made = 0; made < roster.count; ++made) {
        Object* occupant = TheThingFactory->createObject(thing, owner->getDefaultTeam());
        if (occupant == nullptr)
            continue;
        occupant->setPosition(*getObject()->getPosition());
        // Capacity is tested again for each occupant, so a roster larger than the building does
        // not overfill it.
        if (isValidContainerFor(occupant, true))
            addToContain(occupant);
    }
}

UpdateSleepTime GarrisonContain::update()
{
    OpenContain::update();
    // Iterates over a copy, because removeFromContain takes entries out of m_contained and would
    // invalidate the iterator in use.
    const std::list<Object*> occupants = m_contained;
    for (Object* occupant : occupants)
        if (occupant->isEffectivelyDead()) {
            removeFromContain(occupant, false);
            // Has to follow the removal: onRemoving writes the type's own occlusion delay to the
            // same value, and the last write counts.
            occupant->setSafeOcclusionFrame(garrisonNow() + DEAD_OCCUPANT_OCCLUSION_HOLD_OFF);
        }
    const Data& data = getData();
    if (data.isEnclosingContainer)
        trackFirePositions();
    else
        trackStations();
    if (data.healObjects)
        for (Object* occupant : m_contained) {
            const BodyModuleInterface* body = occupant->getBodyModule();
            if (body == nullptr)
                continue;
            // Healing runs in two stages, a share each frame and then the full amount once the
            // time is up. With 100 maximum health and 50 frames, an occupant gains 2 a frame, and
            // from frame 50 on it is offered all 100. A heal time of 0 counts as full at once, so
            // the division by it is not reached.
            const bool full =
                static_cast<float>(garrisonNow() - occupant->getContainedByFrame()) >= data.framesForFullHeal;
            occupant->attemptHealing(full ? body->getMaxHealth() : body->getMaxHealth() / data.framesForFullHeal,
                                     getObject());
        }
    // Comes after the placing above, so in a garrison that can move the building's position has
    // the last word.
    if (data.mobileGarrison && getObject()->isMobile())
        for (Object* occupant : m_contained)
            occupant->setPosition(*getObject()->getPosition());
    // Asks to be run again on the next frame, which the per-frame healing share and the muzzle
    // flash timing depend on.
    return UPDATE_SLEEP_NONE;
}

// ---------------------------------------------------------------------------------------------
// Owners

Team* GarrisonContain::previousTeam() const
{
    // An id of 0 means nothing is remembered. Holding the id instead of a pointer means a team
    // that no longer exists simply is not found.
    return m_previousTeamID != 0 && TheTeamFactory != nullptr ? TheTeamFactory->findTeamByID(m_previousTeamID)
                                                              : nullptr;
}

void GarrisonContain::recalcApparentControllingPlayer()
{
    Object* building = getObject();
    // Stored while the id is still 0, that is before the first occupant's team is applied below.
    // Later calls must not overwrite it, or the building would remember its occupants' team as its
    // own.
    if (m_previousTeamID == 0 && building->getTeam() != nullptr)
        m_previousTeamID = building->getTeam()->getTeamID();
    static const KindOfType stealthGarrison = LogicHelpers::kindOf("STEALTH_GARRISON");
    if (!m_contained.empty()) {
        const Object* first = m_contained.front();
        bool allStealthy = true;
        for (const Object* occupant : m_contained)
            allStealthy = allStealthy && occupant->hasKindOf(stealthGarrison);
        // A single occupant without the stealth kind ends the disguise for the whole building, and
        // so does detection of the first occupant.
        m_disguised = allStealthy && !first->testStatus(OBJECT_STATUS_DETECTED);
        // The first occupant in the list decides the team. Comparing with the current team avoids
        // setting the same one again on every recalculation.
        if (const Player* player = first->getControllingPlayer())
            if (player->getDefaultTeam() != nullptr && player->getDefaultTeam() != building->getTeam())
                building->setTeam(player->getDefaultTeam());
    } else {
        if (Team* previous = previousTeam(); previous != nullptr && previous != building->getTeam())
            building->setTeam(previous);
        m_disguised = false;
    }
    // The building's own conditions: GARRISONED while occupied and not disguised.
    const int garrisoned = ModelConditionFlags::bitOf("GARRISONED");
    // A disguised garrison must look empty, so the condition depends on the disguise worked out
    // above and has to be set after it.
    if (!m_contained.empty() && !m_disguised)
        building->setModelConditionState(garrisoned);
    else
        building->clearModelConditionState(garrisoned);
    // The colour the local player sees it in: only a look, never a rule.
    const Player* apparent =
        ThePlayerList != nullptr ? getApparentControllingPlayer(ThePlayerList->getLocalPlayer()) : nullptr;
    if (apparent != nullptr && TheLogicToClient != nullptr && building->getDrawable() != nullptr) {
        const bool night = TheWritableGlobalData != nullptr && TheWritableGlobalData->timeOfDay == TIME_OF_DAY_NIGHT;
        const Color colour = night ? apparent->getPlayerNightColor() : apparent->getPlayerColor();
        TheLogicToClient->drawableSetModelColour(building->getDrawable(), colour);
    }
    // Positions are read on first occupation and then kept. The ready flags stop a rereading here,
    // which for stations would also wipe out who holds which one.
    if (!m_contained.empty() && getData().isEnclosingContainer && !m_pointsReady)
        readGarrisonPoints();
    else if (!m_contained.empty() && !getData().isEnclosingContainer && !m_stationsReady)
        readStations();
}

// While the garrison is disguised, an observer the owner does not count as an ally is shown the
// player of the previous team; allies see the real owner. With no observer or no remembered team
// the real owner is given.
const Player* GarrisonContain::getApparentControllingPlayer(const Player* observer) const
{
    const Player* owner = getObject()->getControllingPlayer();
    const Team* previous = previousTeam();
    if (m_disguised && previous != nullptr && owner != nullptr && observer != nullptr &&
        owner->relationWithTeam(observer->getDefaultTeam()) != ALLIES)
        return previous->getControllingPlayer();
    return owner;
}

// ---------------------------------------------------------------------------------------------
// Entering and leaving

bool GarrisonContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    // Each kind is looked up by name once, at the first call, and then reused.
    static const KindOfType noGarrison = LogicHelpers::kindOf("NO_GARRISON");
    static const KindOfType untilDestroyed = LogicHelpers::kindOf("GARRISONABLE_UNTIL_DESTROYED");
    if (!OpenContain::isValidContainerFor(object, checkCapacity))
        return false;
    const Object* building = getObject();
    const BodyModuleInterface* body = building->getBodyModule();
    if (body != nullptr && body->getHealth() <= 0.0f)
        return false;
    // A badly damaged building takes nobody in, which matches onBodyDamageStateChange ordering
    // everybody out at that state. Buildings with the until-destroyed kind are exempt in both
    // places.
    if (body != nullptr && body->getDamageState() == BODY_REALLYDAMAGED && !building->hasKindOf(untilDestroyed))
        return false;
    if (object->hasKindOf(noGarrison))
        return false;
    // The count is compared as a signed number, so a negative maximum admits nobody instead of
    // turning into a huge one. With a maximum of 10, a unit is let in at a count of 9 and refused
    // at 10.
    return !checkCapacity || static_cast<int32_t>(getContainCount()) < getContainMax();
}

void GarrisonContain::onContaining(Object* object, bool wasSelected)
{
    OpenContain::onContaining(object, wasSelected);
    if (object == nullptr)
        return;
    if (Player* player = object->getControllingPlayer())
        player->addAcademyGarrisonEntered();
    // Held while inside; onRemoving has to undo this, the weapon bonus and, for the last one out,
    // the building's attack status.
    object->setDisabled(DISABLED_HELD);
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_CAN_ATTACK), true);
    object->setWeaponBonusCondition(WEAPONBONUS_GARRISONED);
    // An enclosed unit waits at the building's own position until it attacks and is given a fire
    // point. Others are placed by trackStations.
    if (isEnclosingContainerFor(object))
        object->setPosition(*getObject()->getPosition());
    recalcApparentControllingPlayer();
}

void GarrisonContain::onRemoving(Object* object)
{
    OpenContain::onRemoving(object);
    if (object == nullptr)
        return;
    Object* building = getObject();
    if (isEnclosingContainerFor(object)) {
        releaseSlot(object);
    } else {
        // Goes through all stations, so none keeps the id of a unit that has left.
        for (Station& station : m_stations)
            if (station.occupant == object->getID())
                station.occupant = INVALID_ID;
        Coord3D position = *object->getPosition();
        // A station can be above the ground, so the unit is set down to terrain height at the same
        // x and y.
        position.z = groundHeightAt(position.x, position.y);
        object->setPosition(position);
    }
    object->clearWeaponBonusCondition(WEAPONBONUS_GARRISONED);
    object->clearDisabled(DISABLED_HELD);
    if (const ThingTemplate* thing = object->resolvedTemplate())
        object->setSafeOcclusionFrame(garrisonNow() + thing->getOcclusionDelay());
    // Relies on the object already being out of the list after the base call; otherwise the last
    // one leaving would not be noticed.
    if (m_contained.empty()) {
        if (Team* previous = previousTeam(); previous != nullptr && building->getTeam() != nullptr)
            building->setTeam(previous);
        // Cleared so that the next first occupant makes the building remember the team it has at
        // that time.
        m_previousTeamID = 0;
        building->setStatus(objectStatusBit(OBJECT_STATUS_CAN_ATTACK), false);
        m_disguised = false;
        building->clearModelConditionState(ModelConditionFlags::bitOf("GARRISONED"));
        return;
    }
    recalcApparentControllingPlayer();
}

// Keeps a known clear spot near the building for an evacuation. Without a partition manager the
// stored spot and its flag stay as they are.
void GarrisonContain::refreshEvacuationSpot()
{
    if (ThePartitionManager == nullptr)
        return;
    const Object* building = getObject();
    SpotSearchOptions test;
    test.ignoredObject = building;
    test.startAngle = 0.0f;
    Coord3D spot;
    // The old spot is kept as long as a clear position is still found around it, which saves the
    // wider search below.
    if (m_evacuationSpotValid && ThePartitionManager->findClearPositionInRings(&m_evacuationSpot, &test, &spot))
        return;
    SpotSearchOptions search;
    search.ignoredObject = building;
    search.minRadius = building->getGeometryInfo().getBoundingCircleRadius();
    // The search covers a ring from the building's edge outwards: a bounding radius of 20 gives 20
    // to 36. If nothing is clear the flag goes false and the old spot is no longer to be used.
    search.maxRadius = search.minRadius * 1.8f;
    m_evacuationSpotValid = ThePartitionManager->findClearPositionInRings(building->getPosition(), &search, &spot);
    if (m_evacuationSpotValid)
        m_evacuationSpot = spot;
}

void GarrisonContain::removeAllContained(bool exposeStealthUnits)
{
    // The spot is looked for before the base class empties the container, and an already empty
    // building skips the search.
    if (!m_contained.empty())
        refreshEvacuationSpot();
    OpenContain::removeAllContained(exposeStealthUnits);
    recalcApparentControllingPlayer();
}

void GarrisonContain::onContainerSold()
{
    // Everybody is out before the base class handles the sale.
    removeAllContained(false);
    OpenContain::onContainerSold();
}

void GarrisonContain::onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType newState)
{
    static const KindOfType untilDestroyed = LogicHelpers::kindOf("GARRISONABLE_UNTIL_DESTROYED");
    // Passengers get an order to leave and are not removed on the spot.
    if (newState == BODY_REALLYDAMAGED && !getObject()->hasKindOf(untilDestroyed))
        orderAllPassengersToExit(CMD_FROM_AI, false);
}

bool GarrisonContain::isPassengerAllowedToFire(ObjectID) const
{
    // The answer is the same for every passenger: a subdued building silences them all.
    return !getObject()->isDisabledByType(DISABLED_SUBDUED);
}

// Picks the point where a leaving unit appears, preferring a cell its own locomotor can use.
// Without a pathfinder or a locomotor there is nothing to test against, and the centre is used.
Coord3D GarrisonContain::doorStart(const Object& object) const
{
    const Object* building = getObject();
    const Coord3D centre = *building->getPosition();
    const auto* unit = dynamic_cast<const AIUpdate*>(object.getAI());
    Pathfinder* finder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    const Locomotor* locomotor = unit != nullptr ? unit->getCurLocomotor() : nullptr;
    if (finder == nullptr || locomotor == nullptr || finder->isCellUsableForSurfaces(LAYER_GROUND, *locomotor, centre))
        return centre;
    // Behind the building along its facing, else in front of it, else its centre after all.
    const float angle = building->getOrientation();
    const float major = building->getGeometryInfo().getMajorRadius();
    // With the centre at (100, 100), facing 0 and a major radius of 20, it tries (80, 100) and
    // then (120, 100).
    for (const float along : {-major, major}) {
        const Coord3D start{centre.x + along * std::cos(angle), centre.y + along * std::sin(angle), centre.z};
        if (finder->isCellUsableForSurfaces(LAYER_GROUND, *locomotor, start))
            return start;
    }
    return centre;
}

void GarrisonContain::exitObjectThroughDoor(Object* object, int32_t door)
{
    (void)door;
    if (object == nullptr)
        return;
    // Removal comes first, because onRemoving may itself move the unit to the building's position
    // or to the ground; the position set further down must be the final one.
    removeFromContain(object, false);
    Object* building = getObject();
    Coord3D start = doorStart(*object);
    Coord3D destination = start;
    const float angle = building->getOrientation();
    if (m_evacuationSide == 1 || m_evacuationSide == 2) {
        const float side = m_evacuationSide == 1 ? 1.0f : -1.0f;
        const float major = building->getGeometryInfo().getMajorRadius();
        const float minor = building->getGeometryInfo().getMinorRadius();
        // Offsets are in the building's own axes. With major 40, minor 20 and side 1, the unit
        // starts at x -10 to 10 and y 10 to 40, and walks to x -40 to 40 and y 200; side 2 mirrors
        // y. Braced values are evaluated left to right, so the random numbers are drawn in a fixed
        // order.
        const Coord3D localStart{getLogicRandomReal(-major / 4.0f, major / 4.0f, __FILE__, __LINE__),
                                 side * getLogicRandomReal(minor / 2.0f, minor * 2.0f, __FILE__, __LINE__), 0.0f};
        const Coord3D localEnd{getLogicRandomReal(-major, major, __FILE__, __LINE__), side * 10.0f * minor, 0.0f};
        building->transformPoint(&localStart, &start);
        building->transformPoint(&localEnd, &destination);
    } else if (isEnclosingContainerFor(object)) {
        start.z = groundHeightAt(start.x, start.y);
        destination = start;
    }
    object->setPosition(start);
    object->setFacingAngle(angle);
    Pathfinder* finder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    // Done after the unit has its new position, so the pathfinder is told about where it now
    // stands.
    if (finder != nullptr)
        finder->updateObstacleForObject(*object, true);
    if (AICommandInterface* commands = object->getAI() != nullptr ? commandInterfaceOf(*object) : nullptr) {
        // The goal is adjusted before it is used, so the path and the reserved cells below refer
        // to the same point. A unit without AI skips all this and stays at the start.
        adjustExitGoal(*object, destination);
        AICommandRecord command(AICMD_FOLLOW_PATH, CMD_FROM_AI);
        command.positionList.push_back(destination);
        command.object = building;
        commands->dispatchCommand(command);
        if (finder != nullptr)
            finder->reserveGoalCells(*object, destination, LogicHelpers::layerAt(destination));
    }
    recalcApparentControllingPlayer();
}

// ---------------------------------------------------------------------------------------------
// Fire positions

int32_t GarrisonContain::damageLevel() const
{
    const BodyModuleInterface* body = getObject()->getBodyModule();
    if (body == nullptr)
        return 0;
    switch (body->getDamageState()) {
    case BODY_PRISTINE: return 0;
    case BODY_DAMAGED: return 1;
    case BODY_REALLYDAMAGED:
    case BODY_RUBBLE: return 2;
    // An unknown state gives -1, which closestFreeSlot and readLevelBones both refuse, so no
    // position is handed out for it.
    default: return -1;
    }
}

// Reads numbered bones into positions and returns how many were found. Entries beyond that number
// are left untouched, so callers must fill them beforehand or cut them off.
int32_t GarrisonContain::readLevelBones(const char* prefix, int32_t level, int32_t count, Coord3D* positions) const
{
    const Object* building = getObject();
    const ThingTemplate* thing = building->resolvedTemplate();
    if (TheBoneSource == nullptr || thing == nullptr || level < 0 || level >= DAMAGE_LEVELS)
        return 0;
    // The bones as the model of that damage level poses them.
    static const char* const levelConditions[DAMAGE_LEVELS] = {"GARRISONED", "DAMAGED", "REALLYDAMAGED"};
    static const char* const damageConditions[] = {"DAMAGED", "REALLYDAMAGED", "RUBBLE", "SPECIAL_DAMAGED"};
    // Works on a copy of the building's conditions, so asking for another level's pose does not
    // change how the building looks. Damage flags are cleared before the level's own is set; the
    // other way round, DAMAGED and REALLYDAMAGED would be wiped again.
    ModelConditionFlags state = building->getModelConditionFlags();
    for (const char* condition : damageConditions)
        state.set(ModelConditionFlags::bitOf(condition), false);
    state.set(ModelConditionFlags::bitOf(levelConditions[level]), true);
    int32_t found = 0;
    for (; found < count; ++found) {
        // Numbers start at 1 and have at least two digits, as in FIREPOINT01.
        char name[32];
        std::snprintf(name, sizeof(name), "%s%02d", prefix, found + 1);
        Matrix3D local;
        // The first gap ends the reading: with bones 01, 02 and 04 the result is 2, and 04 is not
        // looked at.
        if (!TheBoneSource->findBone(*thing, state, AsciiString(name), local))
            break;
        const Vector3 translation = local.Get_Translation();
        const Coord3D offset{translation.X, translation.Y, translation.Z};
        // Stored in world coordinates, so the positions belong to where the building stands and
        // faces at this moment.
        building->transformPoint(&offset, &positions[found]);
    }
    return found;
}

void GarrisonContain::readGarrisonPoints()
{
    // Each point starts at the building's position, so a slot for which the model has no bone
    // still has a usable place.
    for (auto& level : m_points)
        for (Coord3D& point : level)
            point = *getObject()->getPosition();
    for (int32_t level = 0; level < DAMAGE_LEVELS; ++level)
        readLevelBones("FIREPOINT", level, MAX_GARRISON_POINTS, m_points[level]);
    m_pointsReady = true;
}

void GarrisonContain::readStations()
{
    // Room is made for as many stations as the building has places, then cut to the bones found:
    // with 10 places and 6 bones, 6 stations remain and 4 occupants would have none. A negative
    // maximum counts as 0.
    std::vector<Coord3D> positions(static_cast<size_t>(std::max(getContainMax(), 0)));
    positions.resize(
        static_cast<size_t>(readLevelBones("STATION", 0, static_cast<int32_t>(positions.size()), positions.data())));
    // Rebuilding forgets all claims; trackStations hands the stations out again.
    m_stations.clear();
    for (const Coord3D& position : positions)
        m_stations.push_back({INVALID_ID, position});
    m_stationsReady = true;
}

const Coord3D* GarrisonContain::findStation(const Object* object) const
{
    // The returned pointer leads into m_stations, so it is good until the list is next rebuilt.
    for (const Station& station : m_stations)
        if (object != nullptr && station.occupant == object->getID())
            return &station.position;
    return nullptr;
}

void GarrisonContain::trackStations()
{
    if (!m_stationsReady)
        readStations();
    // Stations go to occupants in list order. When all are claimed, the remaining occupants keep
    // the position they have.
    for (Object* occupant : m_contained) {
        if (const Coord3D* position = findStation(occupant)) {
            occupant->setPosition(*position);
            continue;
        }
        // Claimed now, stood there at the next pass.
        for (Station& station : m_stations)
            if (station.occupant == INVALID_ID) {
                station.occupant = occupant->getID();
                break;
            }
    }
}

// Tells what an occupant is shooting at. On false, target and victim are left unchanged, so
// callers must not use them.
bool GarrisonContain::attackTarget(const Object* occupant, Coord3D& target, ObjectID& victim) const
{
    const StateMachine* machine = machineOf(*occupant);
    if (machine == nullptr || !occupant->testStatus(OBJECT_STATUS_IS_ATTACKING))
        return false;
    // A goal object is preferred and its present position taken, which lets the target follow a
    // moving victim. An attack on a place has no victim id.
    if (const Object* goal = machine->resolveGoalObject()) {
        target = *goal->getPosition();
        victim = goal->getID();
    } else {
        target = *machine->getGoalPosition();
        victim = INVALID_ID;
    }
    return true;
}

// Runs in a set order: free the slots no longer justified, give slots to attackers without one,
// update flashes, then improve the slots held. Freeing first makes those places available to
// others in the same pass.
void GarrisonContain::trackFirePositions()
{
    if (!m_pointsReady)
        readGarrisonPoints();
    const int32_t level = damageLevel();
    // Positions of those no longer attacking, or whose target has gone out of reach.
    for (GarrisonSlot& slot : m_slots) {
        Object* occupant = slot.occupant;
        if (occupant == nullptr)
            continue;
        const Weapon* weapon = occupant->getCurrentWeapon();
        const StateMachine* machine = machineOf(*occupant);
        const Object* goal = machine != nullptr ? machine->resolveGoalObject() : nullptr;
        // The range test needs a goal object; an attack on a bare position keeps its slot as long
        // as the occupant attacks and has a weapon.
        if (!occupant->testStatus(OBJECT_STATUS_IS_ATTACKING) || weapon == nullptr ||
            (goal != nullptr && !weapon->isVictimInRange(occupant, goal)))
            releaseSlot(occupant);
    }
    // Positions for attackers without one.
    for (Object* occupant : m_contained) {
        Coord3D target;
        ObjectID victim = INVALID_ID;
        // An occupant freed just above for lack of range but still attacking is given a place
        // again here, the closest to its target. A result of -1 is passed on unchecked because
        // putAtGarrisonPoint ignores it.
        if (findSlot(occupant) < 0 && attackTarget(occupant, target, victim))
            putAtGarrisonPoint(occupant, victim, level, closestFreeSlot(level, target));
    }
    // Comes before the exchanges below, because those clear a slot's gun and flash record and
    // start a new one.
    trackMuzzleFlashes();
    // A free position nearer the target than the one held is taken instead; the gun faces the target.
    for (Object* occupant : m_contained) {
        Coord3D target;
        ObjectID victim = INVALID_ID;
        if (findSlot(occupant) < 0 || !attackTarget(occupant, target, victim))
            continue;
        const int32_t better = closestFreeSlot(level, target);
        // The free place must be strictly nearer, so two equally distant points do not make the
        // occupant jump back and forth. If it stands 20 from the target, a point 15 away (225
        // against 400) is taken and another at 20 is not.
        if (better >= 0 &&
            distanceSquared(m_points[level][better], target) < distanceSquared(*occupant->getPosition(), target)) {
            releaseSlot(occupant);
            putAtGarrisonPoint(occupant, victim, level, better);
        }
        // Looked up again because the exchange above may have changed the slot.
        const int32_t held = findSlot(occupant);
        if (held >= 0 && m_slots[held].hasGun) {
            const float dx = target.x - occupant->getPosition()->x;
            const float dy = target.y - occupant->getPosition()->y;
            GarrisonGunRequest face;
            face.kind = GarrisonGunRequest::FACE;
            // A target exactly at the occupant's x and y gives no direction, so angle 0 is used.
            face.angle = dx == 0.0f && dy == 0.0f ? 0.0f : std::atan2(dy, dx);
            tellGun(held, face);
        }
    }
}

// Places the occupants afresh. Stations are read again from the model and claimed anew, while fire
// points go through the normal tracking with their assignment times preserved.
void GarrisonContain::redeployOccupants()
{
    m_stationsReady = false;
    if (!getData().isEnclosingContainer) {
        trackStations();
        return;
    }
    uint32_t assigned[MAX_GARRISON_POINTS];
    const Object* holders[MAX_GARRISON_POINTS];
    // Remembered per holder, because tracking may move an occupant to another slot and
    // putAtGarrisonPoint stamps the current frame. An occupant that goes from slot 3 to slot 7
    // gets the time of slot 3 written back on slot 7.
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot) {
        holders[slot] = m_slots[slot].occupant;
        assigned[slot] = m_slots[slot].frameAssigned;
    }
    trackFirePositions();
    for (int32_t held = 0; held < MAX_GARRISON_POINTS; ++held) {
        // Empty entries and holders that lost their place give -1 and are skipped.
        const int32_t slot = findSlot(holders[held]);
        if (slot >= 0)
            m_slots[slot].frameAssigned = assigned[held];
    }
}

int32_t GarrisonContain::findSlot(const Object* object) const
{
    // Null has to be excluded, since free slots hold a null occupant and the first of them would
    // match.
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot)
        if (object != nullptr && m_slots[slot].occupant == object)
            return slot;
    return -1;
}

int32_t GarrisonContain::closestFreeSlot(int32_t level, const Coord3D& target) const
{
    // A bad level or a full building ends here with -1, before m_points is indexed.
    if (level < 0 || level >= DAMAGE_LEVELS || m_slotsInUse >= MAX_GARRISON_POINTS)
        return -1;
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot) {
        if (m_slots[slot].occupant != nullptr)
            continue;
        const float distance = distanceSquared(m_points[level][slot], target);
        // Ties go to the lowest slot number, because a later one must be strictly nearer to
        // replace it.
        if (best < 0 || distance < bestDistance) {
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

void GarrisonContain::putAtGarrisonPoint(Object* object, ObjectID target, int32_t level, int32_t slot)
{
    // Refuses a bad index or a taken slot without any change, so callers may hand over the result
    // of closestFreeSlot directly and m_slotsInUse cannot count a slot twice.
    if (object == nullptr || slot < 0 || slot >= MAX_GARRISON_POINTS || level < 0 || level >= DAMAGE_LEVELS ||
        m_slots[slot].occupant != nullptr)
        return;
    object->setPosition(m_points[level][slot]);
    // The whole record is replaced, so no flash time of an earlier holder remains.
    m_slots[slot] = {object, target, garrisonNow(), 0};
    ++m_slotsInUse;
    const ThingTemplate* gun = garrisonGunType();
    if (gun != nullptr && isEnclosingContainerFor(object)) {
        m_slots[slot].hasGun = true;
        GarrisonGunRequest place;
        // The request keeps its default kind here, which is the one that places a gun.
        place.gunType = gun;
        place.position = m_points[level][slot];
        tellGun(slot, place);
    }
}

// Does nothing for an object without a slot, so it can be called without asking first.
void GarrisonContain::releaseSlot(Object* object)
{
    const int32_t slot = findSlot(object);
    if (slot < 0)
        return;
    // The gun is removed before the record is cleared, since hasGun is lost with it.
    if (m_slots[slot].hasGun) {
        GarrisonGunRequest remove;
        remove.kind = GarrisonGunRequest::REMOVE;
        tellGun(slot, remove);
    }
    m_slots[slot] = {};
    --m_slotsInUse;
    // The unit goes back inside, to the building's own position.
    object->setPosition(*getObject()->getPosition());
}

// Takes the request by value and fills in building and slot itself, so a caller can send one
// request for several slots. Without a client nothing is sent, and the slot records are
// unaffected.
void GarrisonContain::tellGun(int32_t slot, GarrisonGunRequest request) const
{
    if (TheLogicToClient == nullptr)
        return;
    request.building = getObject()->getID();
    request.slot = slot;
    TheLogicToClient->garrisonGun(request);
}

void GarrisonContain::trackMuzzleFlashes()
{
    const uint32_t now = garrisonNow();
    GarrisonGunRequest firing;
    firing.kind = GarrisonGunRequest::FIRING;
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot) {
        GarrisonSlot& record = m_slots[slot];
        // A weapon that never fired reads 0.
        const uint32_t lastShot = record.occupant != nullptr ? record.occupant->getLastShotFiredFrame() : 0;
        // A shot is picked up on the frame after it was fired: one from frame 99 starts a flash at
        // frame 100. A slot without a gun has nothing to show it on.
        if (!record.hasGun || lastShot == 0 || lastShot + 1 != now)
            continue;
        const Weapon* weapon = record.occupant->getCurrentWeapon();
        // Poison weapons give no muzzle flash.
        if (weapon != nullptr && weapon->getTemplate()->getDamageType() == DAMAGE_POISON)
            continue;
        firing.firing = true;
        tellGun(slot, firing);
        // A new shot restarts the time, so steady fire keeps the flash on.
        record.muzzleFlashFrame = now;
    }
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot) {
        GarrisonSlot& record = m_slots[slot];
        // The flash lasts until more than 4 frames have passed: started at frame 100, it is still
        // on at 104 and goes off at 105. A frame of 0 marks a slot with no flash running.
        if (record.muzzleFlashFrame == 0 || now - record.muzzleFlashFrame <= 4)
            continue;
        firing.firing = false;
        tellGun(slot, firing);
        record.muzzleFlashFrame = 0;
    }
}

// Just reports the closest free point and claims nothing, so another unit can still take it. On
// false, position is unchanged.
bool GarrisonContain::getGarrisonPointNear(Coord3D& position, const Coord3D& target) const
{
    const int32_t level = damageLevel();
    const int32_t slot = closestFreeSlot(level, target);
    if (slot < 0)
        return false;
    position = m_points[level][slot];
    return true;
}

// Moves a passenger to the free point closest to the target and tells whether the weapon reaches
// from there.
bool GarrisonContain::takeFirePosition(Object* passenger, const Weapon* weapon, const Coord3D& target,
                                       const Object* victim)
{
    if (passenger == nullptr || weapon == nullptr)
        return false;
    if (!m_pointsReady)
        readGarrisonPoints();
    // The passenger's own slot is freed first, so that it is among the choices again.
    releaseSlot(passenger);
    const int32_t level = damageLevel();
    const int32_t slot = closestFreeSlot(level, target);
    if (slot < 0)
        return false;
    putAtGarrisonPoint(passenger, victim != nullptr ? victim->getID() : INVALID_ID, level, slot);
    // Range is measured from where the passenger stands, so it has to be placed before the test;
    // out of reach, the slot is given back.
    const bool inRange =
        victim != nullptr ? weapon->isVictimInRange(passenger, victim) : weapon->isPositionInRange(passenger, target);
    if (!inRange)
        releaseSlot(passenger);
    return inRange;
}

bool GarrisonContain::positionPassengerToFireAtPosition(Object* passenger, const Weapon* weapon, const Coord3D& target)
{
    // A null victim makes the range test use the position instead of an object.
    return takeFirePosition(passenger, weapon, target, nullptr);
}

bool GarrisonContain::positionPassengerToFireAtObject(Object* passenger, const Weapon* weapon, const Object* victim)
{
    if (victim == nullptr)
        return false;
    return takeFirePosition(passenger, weapon, *victim->getPosition(), victim);
}

// ---------------------------------------------------------------------------------------------
// Save

void GarrisonContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<OpenContain>(this, xfer);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // The same calls write and read, so their order is the save layout and must stay the same on
    // both sides.
    xfer.xferUser(&m_previousTeamID, sizeof(m_previousTeamID));
    // A remembered team that cannot be found stops the load, so the teams must be restored
    // earlier.
    if (loading && m_previousTeamID != 0 && previousTeam() == nullptr)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferBool(m_disguised);
    uint16_t slotCount = MAX_GARRISON_POINTS;
    xfer.xferUnsignedShort(slotCount);
    // The slot count travels with the data, and a save with a different count is refused because
    // the records after it would not line up.
    if (slotCount != MAX_GARRISON_POINTS)
        throw SAVE_CODE_INVALID_DATA;
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot) {
        GarrisonSlot& record = m_slots[slot];
        ObjectID occupant = record.occupant != nullptr ? record.occupant->getID() : INVALID_ID;
        xfer.xferObjectID(occupant);
        xfer.xferObjectID(record.target);
        xfer.xferUnsignedInt(record.frameAssigned);
        xfer.xferUnsignedInt(record.muzzleFlashFrame);
        // Gun drawables belong to the client: saved as none, a loaded id is dropped.
        DrawableID gun = INVALID_DRAWABLE_ID;
        xfer.xferDrawableID(gun);
        if (loading) {
            // Occupants are saved as ids, and the pointer stays null until loadPostProcess can
            // look the objects up.
            m_loadedOccupants[slot] = occupant;
            record.occupant = nullptr;
            record.hasGun = false;
        }
    }
    xfer.xferInt(m_slotsInUse);
    // This checks just the range; loadPostProcess compares the value with the slots actually
    // filled.
    if (loading && (m_slotsInUse < 0 || m_slotsInUse > MAX_GARRISON_POINTS))
        throw SAVE_CODE_INVALID_DATA;
    static_assert(sizeof(m_points) == 1440, "the garrison points are saved as 120 positions of three reals");
    // The points are stored with their ready flag, so a loaded building keeps its saved positions
    // without reading the bones again.
    xfer.xferUser(m_points, sizeof(m_points));
    xfer.xferBool(m_pointsReady);
    xfer.xferBool(m_evacuationSpotValid);
    xfer.xferCoord3D(m_evacuationSpot);
}

void GarrisonContain::loadPostProcess()
{
    OpenContain::loadPostProcess();
    int32_t inUse = 0;
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot) {
        const ObjectID id = m_loadedOccupants[slot];
        m_loadedOccupants[slot] = INVALID_ID;
        if (id == INVALID_ID)
            continue;
        Object* occupant = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        // An occupant id that finds no object stops the load; skipping it would leave the count
        // wrong.
        if (occupant == nullptr)
            throw XFER_STATUS_BAD_VALUE;
        m_slots[slot].occupant = occupant;
        ++inUse;
    }
    // The stored count must equal the occupants found. If it were too high, closestFreeSlot would
    // report a full building while places are free.
    if (inUse != m_slotsInUse)
        throw SAVE_CODE_INVALID_DATA;
    // The client's guns are made again where the loaded occupants stand.
    const ThingTemplate* gun = garrisonGunType();
    for (int32_t slot = 0; slot < MAX_GARRISON_POINTS; ++slot) {
        GarrisonSlot& record = m_slots[slot];
        if (gun == nullptr || record.occupant == nullptr || !isEnclosingContainerFor(record.occupant))
            continue;
        record.hasGun = true;
        GarrisonGunRequest place;
        place.gunType = gun;
        place.position = *record.occupant->getPosition();
        tellGun(slot, place);
        // A flash that was running is switched on again. Its start frame was saved, so
        // trackMuzzleFlashes ends it at the usual time.
        if (record.muzzleFlashFrame != 0) {
            GarrisonGunRequest firing;
            firing.kind = GarrisonGunRequest::FIRING;
            firing.firing = true;
            tellGun(slot, firing);
        }
    }
}
