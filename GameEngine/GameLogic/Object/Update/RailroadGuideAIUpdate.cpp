/*
 * Moves trains along a track of linked waypoints and decides what happens to objects they hit. The
 * locomotive's first update builds the track and hitches the cars, which share it through one
 * shared pointer. Afterwards stationStep sets the speed, motionStep advances the locomotive, and
 * pullCarriages walks down the chain, giving each car's front the rear conductor of the car ahead.
 * A car that is no longer pulled starts moving by itself and coasts to a halt. After a load the
 * track is built anew from the saved anchor waypoint.
 */
#include "GameEngine/GameLogic/Object/Update/RailroadGuideAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/UnitActionUpdates.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
using LogicHelpers::findObject;

// A waypoint at this distance or farther is not chosen as the anchor.
constexpr float NEAREST_WAYPOINT_LIMIT = 99999.9f;
// Braking multiplies the speed and would never reach zero by itself, so below this value the speed
// is set to zero.
constexpr float STOPPED_SPEED = 0.1f;
constexpr float DEPARTURE_SPEED = 0.05f;
// Added before the acceleration factor is applied; multiplying alone could not move a train from
// speed zero.
constexpr float SPEED_STEP = 0.02f;
constexpr float OVER_WATER_DEPTH = 3.0f;
constexpr float PUSH_SHARE = 0.25f;
constexpr float IMPULSE_SHARE = 0.66f;
constexpr float DEAD_IMPULSE_CAP = 0.3f;
constexpr float LIVE_IMPULSE_CAP = 1.4f;
constexpr float SPIN_RANGE = 0.03f;
constexpr float LIFT_ABOVE_GROUND = 2.0f;
constexpr float FAST_INFANTRY = 5.0f;
constexpr float CRUSH_PER_SPEED = 10.0f;

bool endsWith(const AsciiString& name, const char* suffix)
{
    const std::string text = name.str();
    const std::string tail = suffix;
    // Case matters and the suffix must come last: "NorthStation" matches "Station", "Station01"
    // does not. The size test comes first because the unsigned subtraction would wrap for a name
    // shorter than the suffix.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

float length3(const Coord3D& v)
{
    return GameMath::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

RailroadBehavior* railroadOf(const Object* object)
{
    if (object == nullptr)
        return nullptr;
    static const LazyNameKey key("RailroadBehavior");
    // The result is null when the module is absent or of another class, so callers can walk a
    // chain of ids without testing each object first.
    return dynamic_cast<RailroadBehavior*>(object->findModuleByNameKey(key.key()));
}

bool hasKindNamed(const Object& object, const char* name)
{
    return object.hasKindOf(KindOfMaskType::bitOf(name));
}

// The sound loudness curve of a hit: ln-shaped around the middle of [0, w], mapped onto [0.25, 1].
float easeAndRemap(float x, float w, float k)
{
    // w must be above zero, since half is a divisor. For x = 0 the result is 0.25, for x = w / 2
    // it is 0.625, and from x = w upwards it is 1.
    const float half = w * 0.5f;
    const float y = (std::clamp(x, 0.0f, w) - half) / half;
    const float sign = y < 0.0f ? -1.0f : 1.0f;
    const float eased = sign * std::log(std::fabs(y) * k + 1.0f) / std::log(k + 1.0f);
    return 0.25f + (eased + 1.0f) * 0.5f * 0.75f;
}
} // namespace

// --- Data ---

RailroadBehaviorModuleData::RailroadBehaviorModuleData() = default;

void RailroadBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    PhysicsBehaviorModuleData::buildFieldParse(chain);
    using D = RailroadBehaviorModuleData;
    static const FieldParse table[] = {
        {"PathPrefixName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, pathPrefixName)},
        {"CrashFXTemplateName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, crashFXTemplateName)},
        {"IsLocomotive", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, isLocomotive)},
        {"CarriageTemplateName", &INI::parseStringListAppend, nullptr, MODULE_DATA_OFFSET(D, carriageTemplateNames)},
        {"BigMetalBounceSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, bigMetalBounceSound)},
        {"SmallMetalBounceSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, smallMetalBounceSound)},
        {"MeatyBounceSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, meatyBounceSound)},
        {"RunningGarrisonSpeedMax", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, runningGarrisonSpeedMax)},
        {"KillSpeedMin", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, killSpeedMin)},
        {"SpeedMax", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, speedMax)},
        {"Acceleration", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, acceleration)},
        {"Braking", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, braking)},
        {"WaitAtStationTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, waitAtStationTime)},
        {"RunningSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, runningSound)},
        {"ClicketyClackSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, clicketyClackSound)},
        {"WhistleSound", &INI::parseAudioEvent, nullptr, MODULE_DATA_OFFSET(D, whistleSound)},
        {"Friction", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, friction)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void RailroadConductor::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    // The order of these calls is the save layout, shared by saving and loading, so a new field
    // needs a new version.
    xfer.xferReal(direction);
    xfer.xferReal(speed);
    xfer.xferReal(distance);
    xfer.xferCoord3D(point);
    xfer.xferInt(lastPingPongWaypoint);
    xfer.xferUnsignedInt(firstIdentifier);
    xfer.xferUnsignedInt(secondIdentifier);
}

// --- Module ---

RailroadBehavior::RailroadBehavior(Thing* thing, const ModuleData* moduleData)
    : PhysicsBehavior(thing, moduleData), m_isLocomotive(getData().isLocomotive), m_started(getData().isLocomotive),
      m_stationState(getData().isLocomotive ? RAILS_RUNNING : RAILS_COASTING)
{
    // A locomotive begins started and running, a carriage not started and coasting, so a carriage
    // stays where it is until it is pulled or counts as detached.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

RailroadBehavior::~RailroadBehavior()
{
    removeRunningSound();
}

bool RailroadBehavior::isRailroadCollide() const
{
    // A pulled car in the middle of a train answers false, so touching it does not count as a
    // train collision in onCollide. A started car, or one with no car behind it, answers true
    // while it is between the track's ends.
    return m_track != nullptr && !m_beforeStart && !m_pastEnd && (m_started || m_nextCarID == INVALID_ID);
}

// --- Sounds (client effects only) ---

AudioHandle RailroadBehavior::queueAttached(const AudioEventRTS& sound)
{
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return 0;
    // The event passed in is const module data, so the attachment to this object goes on a copy.
    AudioEventRTS copy(sound);
    copy.attachToObject(getObject()->getID());
    return TheLogicAudioQueue->addAudioEvent(copy);
}

void RailroadBehavior::queueSound(AudioEventRTS& sound, const Coord3D* at, float volume)
{
    if (TheLogicAudioQueue == nullptr || sound.getEventName().isEmpty())
        return;
    // Changes the caller's event, so callers should pass a copy of module data, as getTrackPoint
    // does for the clack.
    sound.setPosition(at);
    sound.setVolume(volume);
    TheLogicAudioQueue->addAudioEvent(sound);
}

void RailroadBehavior::removeRunningSound()
{
    if (m_runningHandle != 0 && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(m_runningHandle);
    // Zeroed even without an audio queue, which makes repeated calls harmless.
    m_runningHandle = 0;
}

void RailroadBehavior::playBounceSound(Object& other, const Coord3D& position)
{
    const Data& data = getData();
    const AudioEventRTS* sound = nullptr;
    // The order matters: an object that has both HUGE_VEHICLE and VEHICLE must meet the huge test
    // first to get the big sound. An object of none of these kinds makes no sound.
    if (hasKindNamed(other, "INFANTRY"))
        sound = &data.meatyBounceSound;
    else if (hasKindNamed(other, "HUGE_VEHICLE") || hasKindNamed(other, "STRUCTURE"))
        sound = &data.bigMetalBounceSound;
    else if (hasKindNamed(other, "VEHICLE"))
        sound = &data.smallMetalBounceSound;
    if (sound == nullptr || sound->getEventName().isEmpty() || TheLogicAudioQueue == nullptr)
        return;
    AudioEventRTS event(*sound);
    // These defaults give full volume and stay in use for an object without physics.
    float a = 0.25f, b = 50.0f;
    if (const PhysicsBehaviorInterface* physics = physicsOf(other)) {
        const Coord3D velocity = physics->getVelocity();
        // Speed and mass are averaged with the reference values 0.25 and 50. A resting object of
        // mass 50 gives a = 0.125 and b = 50, so the volume is 0.625 * 1 = 0.625.
        a = (length3(velocity) + 0.25f) * 0.5f;
        b = (std::fabs(physics->totalMass()) + 50.0f) * 0.5f;
        event.setPosition(other.getPosition());
    } else {
        event.setPosition(&position);
    }
    event.setVolume(easeAndRemap(a, 0.25f, 500.0f) * easeAndRemap(b, 50.0f, 500.0f));
    if (const Player* player = other.getControllingPlayer())
        event.setPlayerIndex(player->getPlayerIndex());
    TheLogicAudioQueue->addAudioEvent(event);
}

// --- Track ---

float RailroadBehavior::wrap(float d) const
{
    const float length = m_track->length;
    // fmod keeps the sign of d, hence the correction below: on a track of length 100, 250 becomes
    // 50 and -10 becomes 90. The length is above zero, because buildTrack refuses a track without
    // length.
    float wrapped = std::fmod(d, length);
    if (wrapped < 0.0f)
        wrapped += length;
    return wrapped;
}

void RailroadBehavior::buildTrack()
{
    if (TheTerrainLogic == nullptr)
        return;
    const Object* object = getObject();
    // The nearest waypoint is picked once. The anchor is saved, so a rebuild after a load starts
    // at the same waypoint and the saved distances keep their meaning.
    if (m_anchorWaypointID == ANCHOR_NOT_CHOSEN) {
        float best = NEAREST_WAYPOINT_LIMIT;
        for (const Waypoint* waypoint = TheTerrainLogic->getFirstWaypoint(); waypoint != nullptr;
             waypoint = waypoint->getNext()) {
            const float distance = LogicHelpers::distance3D(*waypoint->getLocation(), *object->getPosition());
            if (distance < best) {
                best = distance;
                m_anchorWaypointID = waypoint->getID();
            }
        }
    }
    // Without an anchor m_track stays null and update returns early from then on.
    const Waypoint* anchor = TheTerrainLogic->getWaypointByID(m_anchorWaypointID);
    if (anchor == nullptr)
        return;

    auto track = std::make_shared<RailroadTrack>();
    RailroadTrackPoint first;
    first.position = *anchor->getLocation();
    first.waypointID = anchor->getID();
    first.tunnel = endsWith(anchor->getName(), "Tunnel");
    first.station = endsWith(anchor->getName(), "Station");
    first.disembark = endsWith(anchor->getName(), "Disembark");
    track->points.push_back(first);

    // A walk that comes back to a waypoint other than the anchor ends there: the track is open.
    std::set<int32_t> visited{anchor->getID()};
    // Follows link 0 alone; other branches at a waypoint are ignored.
    for (const Waypoint* current = anchor; current->getNumLinks() > 0 && current->getLink(0) != nullptr;) {
        const Waypoint* next = current->getLink(0);
        // The anchor is let through here so that a closed loop still gets its last segment, added
        // below before the walk ends.
        if (next != anchor && visited.count(next->getID()) != 0)
            break;
        const Coord3D& from = *current->getLocation();
        const Coord3D& to = *next->getLocation();
        const float segment = length3(Coord3D{to.x - from.x, to.y - from.y, to.z - from.z});
        // The distance of a point is the length of all segments up to it: legs of 100 and 50 give
        // points at 0, 100 and 150.
        track->length += segment;
        RailroadTrackPoint point;
        point.position = to;
        point.segmentLength = segment;
        point.distance = track->length;
        // A point draws on two waypoints: position, tunnel and station come from the one where the
        // segment ends, while the id, disembark and pingPong come from the one where it starts.
        point.waypointID = current->getID();
        point.tunnel = endsWith(next->getName(), "Tunnel");
        point.station = endsWith(next->getName(), "Station");
        point.disembark = endsWith(current->getName(), "Disembark");
        point.pingPong = endsWith(current->getName(), "PingPong");
        track->points.push_back(point);
        // The closing point has the anchor's position and the full track length as its distance,
        // so the stretch back to the anchor is interpolated like the others.
        if (next == anchor) {
            track->looping = true;
            break;
        }
        visited.insert(next->getID());
        current = next;
    }
    // A track without length has nowhere to go (and nothing to wrap by).
    if (!(track->length > 0.0f))
        return;
    // Published only when complete; the early returns above leave m_track null, so no half-built
    // track is ever used.
    m_track = track;
}

Coord3D RailroadBehavior::getTrackPoint(float d, bool fireEvents)
{
    // This flag is worked out afresh on each call, while m_pastEnd is only ever set here and stays
    // set. Since placeOnTrack asks for the rear last, m_beforeStart ends up telling whether the
    // car's rear is still short of the start.
    m_beforeStart = false;
    const RailroadTrack& track = *m_track;
    const float length = track.length;
    if (track.looping) {
        d = wrap(d);
    } else {
        if (d < 0.0f)
            m_beforeStart = true;
        if (d >= length)
            m_pastEnd = true;
        d = std::clamp(d, 0.0f, length);
    }

    const std::vector<RailroadTrackPoint>& points = track.points;
    const RailroadTrackPoint* segmentStart = nullptr;
    Coord3D result = points.front().position;
    for (size_t index = 0; index + 1 < points.size(); ++index) {
        const RailroadTrackPoint& p = points[index];
        const RailroadTrackPoint& q = points[index + 1];
        // With points at 0, 100 and 150, d = 120 falls in the second segment, 20 past the point at
        // 100.
        if (p.distance < d && q.distance > d) {
            Coord3D step{q.position.x - p.position.x, q.position.y - p.position.y, q.position.z - p.position.z};
            if (const float span = length3(step); span > 0.0f)
                step = {step.x / span, step.y / span, step.z / span};
            const float along = d - p.distance;
            result = {p.position.x + step.x * along, p.position.y + step.y * along, p.position.z + step.z * along};
            segmentStart = &p;
            break;
        }
    }
    if (segmentStart == nullptr) {
        // The last point short of d; at the very start (no point short of it) the first point.
        for (const RailroadTrackPoint& p : points)
            if (p.distance < d)
                result = p.position;
    }

    // Events belong to the point that begins the segment. placeOnTrack turns them on for the rear
    // distance alone, so a station takes effect when the locomotive's rear passes it, not its
    // nose.
    if (fireEvents && segmentStart != nullptr) {
        const RailroadTrackPoint& p = *segmentStart;
        m_inTunnel = p.tunnel;
        // Remembering the id makes a stop fire once. Without it the train would be put back into
        // braking on each frame spent in the segment and could not depart.
        if (m_isLocomotive && p.waypointID != m_lastWaypointID) {
            m_lastWaypointID = p.waypointID;
            // Where a point has several marks, station goes before disembark and disembark before
            // pingPong. A plain station stop also cancels a pending order for passengers to leave.
            if (p.station) {
                m_disembarkPending = false;
                m_stationState = STATION_BRAKING;
                removeRunningSound();
            } else if (p.disembark) {
                m_disembarkPending = true;
                m_stationState = STATION_BRAKING;
                removeRunningSound();
            } else if (p.pingPong && p.waypointID != m_front.lastPingPongWaypoint) {
                // Keeps the same waypoint from turning the train round twice in succession.
                m_front.lastPingPongWaypoint = p.waypointID;
                m_stationState = STATION_BRAKING;
                m_disembarkPending = false;
                removeRunningSound();
                // Only the direction flips here. The train still rolls the old way while it
                // brakes, and leaves the new way because the departure speed is multiplied by
                // direction.
                m_front.direction = -m_front.direction;
            }
        }
        // Cars keep this id separately from the stop id, so carriages clack too. The volume is a
        // tenth of the speed: 5 gives 0.5.
        if (p.waypointID != m_lastClackWaypointID) {
            m_lastClackWaypointID = p.waypointID;
            if (!m_inTunnel) {
                AudioEventRTS clack(getData().clicketyClackSound);
                queueSound(clack, getObject()->getPosition(), m_front.speed / 10.0f);
            }
        }
    }
    return result;
}

void RailroadBehavior::placeOnTrack(RailroadConductor& front, RailroadConductor& rear)
{
    Object* object = getObject();
    const float radius = object->getGeometryInfo().getBoundingSphereRadius();
    // The bounding sphere's diameter serves as the car's length: with radius 20 and the front at
    // 100, the rear is at 60.
    rear.distance = front.distance - 2.0f * radius;
    rear.speed = front.speed;
    rear.direction = front.direction;
    rear.point = getTrackPoint(rear.distance, false);
    // Asks for the same distance again, now with events. This must precede the choice of height
    // below, because it refreshes m_inTunnel; in a tunnel the old height is kept instead of the
    // ground's.
    const Coord3D rearPoint = getTrackPoint(rear.distance, true);

    const Coord3D& at = *object->getPosition();
    const Coord3D& facing = *object->facingDirection2D();
    const Coord3D pivot{at.x - radius * facing.x, at.y - radius * facing.y, at.z};
    // The car's present rear, one radius behind its centre, is the hinge; the car is turned until
    // it points from there to the front point.
    const float heading = GameMath::atan2(front.point.y - pivot.y, front.point.x - pivot.x);
    const float turn = normalizeAngle(heading - object->getOrientation());
    const float angle = object->getOrientation() + turn;
    // Turned about the pivot, then the pivot moved onto the rear point.
    const float z =
        m_inTunnel || TheTerrainLogic == nullptr ? at.z : TheTerrainLogic->getGroundHeight(pivot.x, pivot.y);
    object->setFacingAngle(angle);
    // The centre lies one radius ahead of the rear point along the new heading: a rear at (60, 0),
    // radius 20 and angle 0 give (80, 0).
    object->setPosition({rearPoint.x + radius * GameMath::cos(angle), rearPoint.y + radius * GameMath::sin(angle), z});
    object->refreshSighting();
}

Object* RailroadBehavior::findCarBehind() const
{
    const Object* object = getObject();
    // A saved link takes priority over the search, so after a load the chain is joined in its old
    // order.
    if (Object* saved = findObject(m_nextCarID))
        return saved;
    if (ThePartitionManager == nullptr)
        return nullptr;
    const float radius = object->getGeometryInfo().getBoundingSphereRadius();
    const Coord3D& at = *object->getPosition();
    const Coord3D& facing = *object->facingDirection2D();
    // The search is centred one car length behind. For radius 20, at x = 100 and facing +x, it
    // covers 20 to 100 along the track.
    const Coord3D search{at.x - 2.0f * radius * facing.x, at.y - 2.0f * radius * facing.y, at.z};
    PartitionFilterIsValidCarriage carriages(*object);
    PartitionFilter* filters[] = {&carriages, nullptr};
    return ThePartitionManager->closestObjectToPosition(search, 2.0f * radius, FROM_CENTER_2D, filters);
}

void RailroadBehavior::hitchCarriages()
{
    Object* object = getObject();
    const Data& data = getData();
    Object* candidate = findCarBehind();
    const ThingTemplate* first = !data.carriageTemplateNames.empty() && TheThingFactory != nullptr
                                     ? TheThingFactory->findTemplateByName(data.carriageTemplateNames.front())
                                     : nullptr;
    // Without a usable first template nothing is hitched, not even a car already standing behind.
    if (first != nullptr) {
        Object* behind = candidate;
        if (behind == nullptr)
            behind = TheThingFactory->createObject(first, object->getTeam());
        if (behind != nullptr) {
            behind->setProducer(object);
            m_nextCarID = behind->getID();
            if (RailroadBehavior* car = railroadOf(behind)) {
                // A car found in place brings its own followers. A newly created one used up
                // template 0, so the creation of the rest starts at position 1.
                if (candidate != nullptr)
                    car->attachExistingCarriage(object->getID(), m_track);
                else
                    car->attachCreatedCarriages(object->getID(), 1, m_track);
            }
        }
    }
    m_carriagesHitched = true;
}

void RailroadBehavior::attachExistingCarriage(ObjectID puller, const std::shared_ptr<RailroadTrack>& track)
{
    // A chain that leads back into the train ends where it meets it.
    if (m_isLocomotive || puller == INVALID_ID || findObject(puller) == nullptr || m_track == track)
        return;
    // Must be set before the recursion below: a car that already holds this track returns at once,
    // which ends a chain that closes on itself.
    m_track = track;
    m_attached = true;
    Object* object = getObject();
    if (Object* behind = findCarBehind()) {
        behind->setProducer(object);
        m_nextCarID = behind->getID();
        if (RailroadBehavior* car = railroadOf(behind))
            car->attachExistingCarriage(object->getID(), track);
    }
}

void RailroadBehavior::attachCreatedCarriages(ObjectID puller, size_t position,
                                              const std::shared_ptr<RailroadTrack>& track)
{
    const Object* locomotive = findObject(puller);
    // The list comes from the puller where possible, so its templates decide the make-up of the
    // whole train.
    const std::vector<AsciiString>& names = findObject(puller) != nullptr && railroadOf(locomotive) != nullptr
                                                ? railroadOf(locomotive)->getData().carriageTemplateNames
                                                : getData().carriageTemplateNames;
    RailroadBehavior* car = this;
    while (car != nullptr && !car->m_isLocomotive && locomotive != nullptr) {
        // Set before the size test, so that the last car gets its track too. With three names and
        // position 1, names[1] and names[2] are created, then the last car is set up and position
        // 3 ends the loop.
        car->m_track = track;
        car->m_attached = true;
        if (position >= names.size())
            return;
        const ThingTemplate* type =
            TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(names[position]) : nullptr;
        Object* created = type != nullptr ? TheThingFactory->createObject(type, locomotive->getTeam()) : nullptr;
        if (created == nullptr)
            return;
        // Created cars all name the locomotive as producer, whereas attachExistingCarriage names
        // the car directly ahead.
        created->setProducer(locomotive);
        car->m_nextCarID = created->getID();
        ++position;
        car = railroadOf(created);
    }
}

std::vector<RailroadBehavior*> RailroadBehavior::trainCars()
{
    std::vector<RailroadBehavior*> cars{this};
    for (RailroadBehavior* car = railroadOf(findObject(m_nextCarID)); car != nullptr && cars.size() < 4096;
         car = railroadOf(findObject(car->m_nextCarID))) {
        // Stops at a car already listed, so a closed chain of ids can't loop forever.
        if (std::find(cars.begin(), cars.end(), car) != cars.end())
            break;
        cars.push_back(car);
    }
    return cars;
}

void RailroadBehavior::pullCarriages()
{
    RailroadBehavior* puller = this;
    RailroadBehavior* car = railroadOf(findObject(m_nextCarID));
    std::set<RailroadBehavior*> pulled{this};
    // The insertion fails for a car already pulled in this pass, which ends a closed chain.
    while (car != nullptr && pulled.insert(car).second) {
        // Resetting the count on every pull is what keeps a coupled car from starting off alone in
        // update.
        car->m_detachedFrames = 0;
        if (car->m_track == nullptr)
            return;
        // The copy carries distance, speed and direction. With radius 20 throughout, a locomotive
        // front at 100 puts its rear at 60, the next car's front at 60 and its rear at 20. The
        // order from front to back matters, since each car needs the finished rear of the one
        // ahead.
        car->m_front = puller->m_rear;
        car->placeOnTrack(car->m_front, car->m_rear);
        RailroadBehavior* next = railroadOf(findObject(car->m_nextCarID));
        if (next != nullptr && next->m_track != nullptr) {
            puller = car;
            car = next;
            continue;
        }
        // Reached for the last car that can be pulled. Clearing a dead id makes it count as the
        // tail in isRailroadCollide.
        if (findObject(car->m_nextCarID) == nullptr) {
            car->m_nextCarID = INVALID_ID;
            // On an open track the train is removed from the back: once the tail is gone, the car
            // ahead finds its id dead and becomes the tail itself.
            if (car->m_pastEnd && TheGameLogic != nullptr)
                TheGameLogic->destroyObject(car->getObject());
        }
        return;
    }
}

// --- Frame ---

void RailroadBehavior::stationStep()
{
    const Data& data = getData();
    switch (m_stationState) {
    case STATION_BRAKING:
        // The factor applies once per update: with braking 0.5, a speed of 1 goes to 0.5, 0.25,
        // 0.125 and 0.0625, which is below the limit and stops the train in the fourth update.
        m_front.speed *= data.braking;
        if (std::fabs(m_front.speed) < STOPPED_SPEED) {
            m_front.speed = 0.0f;
            m_waitFrames = static_cast<int32_t>(data.waitAtStationTime);
            m_stationState = STATION_WAITING;
            Pathfinder* finder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
            // The obstacle update covers the whole train and is matched by the one with false on
            // departure. Passengers are ordered out only if a disembark point caused the stop.
            for (RailroadBehavior* car : trainCars()) {
                if (finder != nullptr)
                    finder->updateObstacleForObject(*car->getObject(), true);
                if (m_disembarkPending)
                    if (ContainModuleInterface* contain = car->getObject()->getContain())
                        contain->orderAllPassengersToExit(CMD_FROM_AI, false);
            }
            m_disembarkPending = false;
        }
        break;
    case STATION_WAITING:
        --m_waitFrames;
        // While the train is held the count runs on below 1, so it leaves on the first update
        // after the hold ends.
        if (m_waitFrames < 1 && !m_heldAtStation) {
            m_stationState = RAILS_RUNNING;
            m_front.speed = m_front.direction * DEPARTURE_SPEED;
            removeRunningSound();
            m_runningHandle = queueAttached(data.runningSound);
            Pathfinder* finder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
            if (finder != nullptr)
                for (RailroadBehavior* car : trainCars())
                    finder->updateObstacleForObject(*car->getObject(), false);
        } else if (m_waitFrames == static_cast<int32_t>(data.waitAtStationTime / 4)) {
            // Sounds when a quarter of the wait is left: with 300 frames, at 75.
            m_whistleHandle = queueAttached(data.whistleSound);
        }
        break;
    case RAILS_RUNNING:
        // At speed 1, direction 1 and acceleration 1.01 the result is (1 + 0.02) * 1.01 = 1.0302.
        // The clamp covers both directions of travel.
        m_front.speed = std::clamp((m_front.speed + m_front.direction * SPEED_STEP) * data.acceleration, -data.speedMax,
                                   data.speedMax);
        if (TheLogicAudioQueue != nullptr && !TheLogicAudioQueue->isHandlePlaying(m_runningHandle))
            m_runningHandle = queueAttached(data.runningSound);
        break;
    default: break;
    }
}

void RailroadBehavior::motionStep()
{
    // This is how a detached carriage behaves; it rolls on with the speed it last took over from
    // its puller.
    if (m_stationState == RAILS_COASTING) {
        m_front.speed *= getData().friction;
        removeRunningSound();
    }
    m_front.distance += m_front.speed;
    if (m_track->looping)
        m_front.distance = wrap(m_front.distance);
    // placeOnTrack takes its heading from this point, so it has to be refreshed after the distance
    // changes.
    m_front.point = getTrackPoint(m_front.distance, false);
    placeOnTrack(m_front, m_rear);
    const Object* next = findObject(m_nextCarID);
    if (next != nullptr) {
        if (railroadOf(next) != nullptr)
            pullCarriages();
        // While something is still linked behind, this car is not removed, even past the end of
        // the track.
        return;
    }
    m_nextCarID = INVALID_ID;
    if (m_pastEnd && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(getObject());
}

void RailroadBehavior::updateDrawable()
{
    Object* object = getObject();
    // A looping track has no ends to hide behind. The drawable is told only when the state
    // changes.
    if (m_track != nullptr && !m_track->looping) {
        const bool hidden = m_beforeStart || m_pastEnd;
        if (hidden != m_drawableHidden)
            object->tellDrawable(DrawableRequest::SET_HIDDEN, hidden);
        m_drawableHidden = hidden;
    }
    // The logic's own height stands for the drawable's: the rules never read the client.
    const Coord3D& at = *object->getPosition();
    const float ground = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(at.x, at.y) : 0.0f;
    static const int overWater = ModelConditionFlags::bitOf("OVER_WATER");
    // With ground at 10, a height of 6 counts as over water and a height of 8 does not.
    const bool over = at.z < ground - OVER_WATER_DEPTH;
    if (over != object->getModelConditionFlags().test(overWater)) {
        if (over)
            object->setModelConditionState(overWater);
        else
            object->clearModelConditionState(overWater);
    }
}

UpdateSleepTime RailroadBehavior::update()
{
    if (m_isLocomotive && !m_trackBuilt) {
        buildTrack();
        if (m_track != nullptr)
            hitchCarriages();
        // Set whether or not a track was found, so the build is tried once until a load clears the
        // flag.
        m_trackBuilt = true;
    }
    if (m_track == nullptr)
        return UPDATE_SLEEP_NONE;
    if (m_isLocomotive)
        stationStep();
    // A car that is not pulled counts 1, 2, 3 over three updates and starts on the fourth. The
    // margin allows for the count reaching 1 between two pulls.
    if (m_detachedFrames > 2)
        m_started = true;
    if (!m_started) {
        if (m_detachedFrames <= 2)
            ++m_detachedFrames;
    } else {
        motionStep();
        // motionStep may have destroyed this very object at the end of the track, so nothing more
        // is done with it.
        if (getObject()->testStatus(OBJECT_STATUS_DESTROYED))
            return UPDATE_SLEEP_NONE;
    }
    updateDrawable();
    return UPDATE_SLEEP_NONE;
}

// --- Collisions ---

void RailroadBehavior::onCollide(Object* other, const Coord3D* location, const Coord3D* normal)
{
    Object* object = getObject();
    // A train outside the ends of its track, where it is also hidden, hits nothing.
    if (other == nullptr || location == nullptr || normal == nullptr || m_beforeStart || m_pastEnd)
        return;
    const Data& data = getData();

    for (BehaviorModule* module : other->getModules())
        if (CollideModuleInterface* collide = module->getCollide();
            collide != nullptr && collide->isRailroadCollide()) {
            // A locomotive destroys the train part it meets, and a carriage moving by itself
            // destroys both. A pulled carriage does nothing, but still returns, so train parts are
            // never pushed by the code below.
            if (m_isLocomotive) {
                other->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
            } else if (m_started) {
                other->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
                object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
            }
            return;
        }

    if (hasKindNamed(*other, "STRUCTURE")) {
        // Structures of these kinds fall at any speed. Other structures go on to the trap test and
        // then need physics to be affected.
        for (const char* kind : {"FS_POWER", "FS_FACTORY", "FS_BASE_DEFENSE", "FS_TECHNOLOGY", "REBUILD_HOLE"})
            if (hasKindNamed(*other, kind)) {
                playBounceSound(*other, *location);
                other->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
                return;
            }
        for (BehaviorModule* module : other->getModules())
            if (dynamic_cast<DemoTrapUpdate*>(module) != nullptr) {
                // A finished trap takes the car with it; one still under construction is destroyed
                // alone.
                if (!other->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
                    object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
                playBounceSound(*other, *location);
                other->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
                return;
            }
    }

    PhysicsBehaviorInterface* otherPhysics = physicsOf(*other);
    if (otherPhysics == nullptr)
        return;
    const float speed = m_front.speed;
    // A unit on its way into this very car is left alone while the train waits, otherwise boarding
    // passengers would be shoved away.
    if (m_stationState == STATION_WAITING && speed < data.runningGarrisonSpeedMax)
        if (const AIUpdate* ai = aiUpdateOf(other); ai != nullptr && ai->getStateMachine() != nullptr &&
                                                    ai->currentStateId() == AI_ENTER &&
                                                    ai->getStateMachine()->getGoalObjectID() == object->getID())
            return;
    if (other->getContainedBy() == object)
        return;

    if (TheLogicAudioQueue != nullptr && !TheLogicAudioQueue->isHandlePlaying(m_whistleHandle))
        m_whistleHandle = queueAttached(data.whistleSound);
    const Coord3D& at = *object->getPosition();
    const Coord3D& otherAt = *other->getPosition();
    // Points from this car to the other object. If both centres coincide it stays zero, which
    // avoids a division by zero.
    Coord3D n{otherAt.x - at.x, otherAt.y - at.y, otherAt.z - at.z};
    const float distance = length3(n);
    if (distance > 0.0f)
        n = {n.x / distance, n.y / distance, n.z / distance};
    if (!hasKindNamed(*other, "INFANTRY")) {
        // A quarter of the overlap plus one: radii 20 and 10 at distance 26 give (30 - 26 + 1) *
        // 0.25 = 1.25.
        const float push = (other->getGeometryInfo().getBoundingSphereRadius() +
                            object->getGeometryInfo().getBoundingSphereRadius() - distance + 1.0f) *
                           PUSH_SHARE;
        other->setPosition({otherAt.x + n.x * push, otherAt.y + n.y * push, otherAt.z + n.z * push});
    }
    // Waiting trains, slow coasting ones and all carriages stop at the push; damage and impulse
    // come from a moving locomotive.
    if (m_stationState == STATION_WAITING ||
        (m_stationState == RAILS_COASTING && speed < data.runningGarrisonSpeedMax) || !m_isLocomotive)
        return;

    const Coord3D& facing = *object->facingDirection2D();
    // 1 for an object straight ahead, 0 for one exactly at the side, negative for one behind the
    // centre.
    const float dot = n.x * facing.x + n.y * facing.y;
    // At speed 3 the share is 1.98, capped to 1.4 for a living object and 0.3 for a dead one; at
    // speed 1 a living object gets 0.66.
    const float force =
        std::min(speed * IMPULSE_SHARE, other->isEffectivelyDead() ? DEAD_IMPULSE_CAP : LIVE_IMPULSE_CAP);
    const Coord3D v{n.x * force, n.y * force, n.z * force};
    if (!other->isEffectivelyDead()) {
        // At or above the kill speed the object dies and tumbles. Below it the crush damage grows
        // with speed: 2 gives 20.
        if (speed >= data.killSpeedMin) {
            other->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
            otherPhysics->setThirdAngularRate(getLogicRandomReal(-SPIN_RANGE, SPIN_RANGE, __FILE__, __LINE__));
            otherPhysics->setSecondAngularRate(getLogicRandomReal(-SPIN_RANGE, SPIN_RANGE, __FILE__, __LINE__));
        } else {
            playBounceSound(*other, *location);
            DamageInfo damage;
            damage.in.damageType = DAMAGE_CRUSH;
            damage.in.deathType = DEATH_CRUSHED;
            damage.in.amount = CRUSH_PER_SPEED * speed;
            damage.in.sourceID = object->getID();
            other->attemptDamage(damage);
        }
    }

    // Read again after the push above, so the lift starts from the new place. An object already
    // higher than the limit keeps its height.
    const Coord3D& lifted = *other->getPosition();
    const float ground = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(lifted.x, lifted.y) : 0.0f;
    if (lifted.z < ground + LIFT_ABOVE_GROUND)
        other->setPosition({lifted.x, lifted.y, ground + LIFT_ABOVE_GROUND});
    // Below a speed of 0.5 the range's ends swap: they are ordered before the draw.
    const float low = std::min(0.05f, speed / 10.0f), high = std::max(0.05f, speed / 10.0f);
    // At speed 3 the draw lies between 0.05 and 0.3.
    const float up = getLogicRandomReal(low, high, __FILE__, __LINE__);
    const Coord3D impulse{v.x * dot, v.y * dot, up * dot};
    // Infantry already flying faster than the limit gets no further velocity, so repeated contact
    // does not keep speeding it up.
    const bool fastInfantry = hasKindNamed(*other, "INFANTRY") && otherPhysics->speedMagnitude() > FAST_INFANTRY;
    if (!fastInfantry)
        if (auto* body = dynamic_cast<PhysicsBehavior*>(otherPhysics))
            body->addVelocity(impulse);
    otherPhysics->setAllowBouncing(true);
    otherPhysics->setAllowAirborneFriction(true);
    otherPhysics->setAllowToFall(true);
    if (dot > 0.0f) {
        const float magnitude = length3(impulse);
        const Coord3D m =
            magnitude > 0.0f ? Coord3D{impulse.x / magnitude, impulse.y / magnitude, impulse.z / magnitude} : Coord3D{};
        // The sign depends on the side the impulse goes to, so objects thrown left and right spin
        // opposite ways. Facing +x with m.y = 0.5 and speed 2 gives 0.06.
        otherPhysics->setFirstAngularRate((facing.y * m.x - facing.x * m.y) * -0.06f * speed);
    }
}

// --- Save ---

void RailroadBehavior::xfer(Xfer& xfer)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    // A version 1 record holds nothing further to read here, not even the physics part, so the
    // fields keep their present values.
    if (version < 2)
        return;
    PhysicsBehavior::xfer(xfer);
    xfer.xferUser(&m_spareWord, sizeof(m_spareWord));
    xfer.xferObjectID(m_nextCarID);
    xfer.xferInt(m_lastWaypointID);
    xfer.xferInt(m_waitFrames);
    xfer.xferBool(m_carriagesHitched);
    xfer.xferBool(m_attached);
    xfer.xferBool(m_beforeStart);
    xfer.xferBool(m_pastEnd);
    xfer.xferBool(m_isLocomotive);
    xfer.xferBool(m_started);
    xfer.xferInt(m_detachedFrames);
    xfer.xferBool(m_disembarkPending);
    xfer.xferBool(m_inTunnel);
    int32_t state = m_stationState;
    xfer.xferUser(&state, sizeof(state));
    // Tested on the plain integer, before the cast can bring an invalid state into stationStep.
    if (loading && (state < STATION_BRAKING || state > RAILS_COASTING))
        throw XFER_STATUS_BAD_VALUE;
    m_stationState = static_cast<RailroadStationState>(state);
    xfer.xferUser(&m_anchorWaypointID, sizeof(m_anchorWaypointID));
    // An anchor the map doesn't know would leave the train without a track. An unchosen one is
    // valid, since buildTrack then picks the nearest waypoint.
    if (loading && m_anchorWaypointID != ANCHOR_NOT_CHOSEN && TheTerrainLogic != nullptr &&
        TheTerrainLogic->getWaypointByID(m_anchorWaypointID) == nullptr)
        throw XFER_STATUS_BAD_VALUE;
    // The rear comes before the front in the save, and swapping the calls would exchange the two
    // ends of older saves.
    m_rear.xfer(xfer);
    m_front.xfer(xfer);
    // A version 2 save lacks this flag, which then keeps its value.
    if (version >= 3)
        xfer.xferBool(m_heldAtStation);
}

void RailroadBehavior::loadPostProcess()
{
    PhysicsBehavior::loadPostProcess();
    // The locomotive builds the track again from the saved anchor and re-attaches its saved chain;
    // the carriages wait for it.
    m_trackBuilt = false;
    m_track.reset();
    // Handles are not saved, so old values must not be used to stop or query a sound after the
    // load.
    m_runningHandle = 0;
    m_whistleHandle = 0;
    // A train off the ends of its track differs from this value, so the next updateDrawable sends
    // the hide request again.
    m_drawableHidden = false;
}
