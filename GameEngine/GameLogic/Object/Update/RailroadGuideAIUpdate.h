#pragma once
// RailroadBehavior: trains on waypoint tracks (module kind "RailroadBehavior"). The locomotive
// ("IsLocomotive") builds the track from its anchor waypoint (the nearest waypoint, found once and
// saved) along each waypoint's first link, collects or creates its carriages and drives the train;
// a carriage carries the same module without the flag and is pulled. The module is a physics
// module whose own update replaces the physics step: a car's place comes from its distance along
// the track.
//
// Track: a walk back to the anchor makes a looping track (distances wrap, with a remainder); the
// walk stops at a waypoint without links or at one already visited (an open track). A track whose
// length is not above 0 is no track. Point flags come from name suffixes (case-sensitive): the
// segment's end waypoint ending "Tunnel" or "Station", its start ending "Disembark" or "PingPong".
//
// Stations: braking ("Braking" a frame) to below 0.1, waiting "WaitAtStationTime" frames (the
// whistle at a quarter left), then running ("Acceleration", capped at "SpeedMax"); a held train
// stays while held. A ping-pong point reverses the train through the same cycle. A car that runs
// off an open track is hidden and destroyed once it pulls nothing, so a train vanishes from the
// back.
//
// Sounds go through the logic audio queue only; each car queues its clickety-clack once per
// waypoint passed outside tunnels (the car's last clack waypoint is sound state, not saved).
//
// Save (version 3): the physics block, a spare word, next car, last waypoint id, wait frames, the
// flags, detached frames, station state, anchor waypoint id, the rear and the front conductor
// (each: version 1, direction, speed, distance, point, last ping-pong id, two identifiers), held at
// station. A station state outside 0..3 or an anchor id naming no waypoint (while waypoints are
// known) is XFER_STATUS_BAD_VALUE. The track is not saved: loadPostProcess lets the locomotive
// rebuild it from the anchor and re-attach the saved chain of cars on its next update.
//
// Logic thread only; random draws use the logic generator.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

#include <cstdint>
#include <memory>
#include <vector>

class Xfer;

class RailroadBehaviorModuleData : public PhysicsBehaviorModuleData {
public:
    RailroadBehaviorModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString pathPrefixName;      // read and kept
    AsciiString crashFXTemplateName; // read and kept
    bool isLocomotive = false;
    std::vector<AsciiString> carriageTemplateNames;
    AudioEventRTS bigMetalBounceSound;
    AudioEventRTS smallMetalBounceSound;
    AudioEventRTS meatyBounceSound;
    float runningGarrisonSpeedMax = 1.0f;
    float killSpeedMin = 1.0f;
    float speedMax = 4.0f;
    float acceleration = 1.01f;
    float braking = 0.99f;
    uint32_t waitAtStationTime = 150; // frames
    AudioEventRTS runningSound;
    AudioEventRTS clicketyClackSound;
    AudioEventRTS whistleSound;
    float friction = 0.97f;
};

struct RailroadTrackPoint {
    static constexpr int32_t NO_WAYPOINT = 0xFACADE;
    Coord3D position{};
    float segmentLength = 0.0f;
    float distance = 0.0f;
    int32_t waypointID = NO_WAYPOINT;
    bool tunnel = false;
    bool station = false;
    bool disembark = false;
    bool pingPong = false;
};

// One train's track, shared by its cars (freed with the last of them); never saved.
struct RailroadTrack {
    bool looping = false;
    float length = 0.0f;
    std::vector<RailroadTrackPoint> points;
};

struct RailroadConductor {
    static constexpr uint8_t CURRENT_VERSION = 1;
    float direction = 1.0f;
    float speed = 0.0f; // per frame, signed
    float distance = 0.0f;
    Coord3D point{};
    int32_t lastPingPongWaypoint = RailroadTrackPoint::NO_WAYPOINT;
    uint32_t firstIdentifier = RailroadTrackPoint::NO_WAYPOINT;
    uint32_t secondIdentifier = RailroadTrackPoint::NO_WAYPOINT;
    void xfer(Xfer& xfer);
};

enum RailroadStationState : int32_t {
    STATION_BRAKING = 0,
    STATION_WAITING = 1,
    RAILS_RUNNING = 2,
    RAILS_COASTING = 3,
};

class RailroadBehavior : public ::PhysicsBehavior, public RailroadBehaviorInterface {
    MODULE_GLUE(RailroadBehavior, RailroadBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    static constexpr int32_t ANCHOR_NOT_CHOSEN = 0x7FFFFFFF;

    RailroadBehavior(Thing* thing, const ModuleData* moduleData);
    ~RailroadBehavior() override;

    UpdateSleepTime update() override;
    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    bool isRailroadCollide() const override; // the car is live on its track
    bool isAttachedToTrain() const override { return m_attached; }

    void setHeldAtStation(bool held) { m_heldAtStation = held; }
    bool isHeldAtStation() const { return m_heldAtStation; }
    RailroadStationState getStationState() const { return m_stationState; }
    const RailroadConductor& getFrontConductor() const { return m_front; }
    const std::shared_ptr<RailroadTrack>& getTrack() const { return m_track; }
    ObjectID getNextCarID() const { return m_nextCarID; }
    int32_t getAnchorWaypointID() const { return m_anchorWaypointID; }
    int32_t getWaitFrames() const { return m_waitFrames; }
    bool isPastEnd() const { return m_pastEnd; }
    bool isBeforeStart() const { return m_beforeStart; }
    bool hasStarted() const { return m_started; }

    // The point at distance `d` along the track (see the file comment); with `fireEvents` the
    // station, tunnel and sound events of the segment run.
    Coord3D getTrackPoint(float d, bool fireEvents);

    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    void buildTrack();
    void hitchCarriages();
    // The car behind `this` (its saved next car, else the nearest unattached allied carriage within
    // 2 radii of the point 2 radii behind it), or null.
    Object* findCarBehind() const;
    void attachExistingCarriage(ObjectID puller, const std::shared_ptr<RailroadTrack>& track);
    void attachCreatedCarriages(ObjectID puller, size_t position, const std::shared_ptr<RailroadTrack>& track);
    void placeOnTrack(RailroadConductor& front, RailroadConductor& rear);
    void pullCarriages();
    void stationStep();
    void motionStep();
    void updateDrawable();
    // Every car of the train, this one first.
    std::vector<RailroadBehavior*> trainCars();
    void playBounceSound(Object& other, const Coord3D& position);
    void queueSound(AudioEventRTS& sound, const Coord3D* at, float volume);
    AudioHandle queueAttached(const AudioEventRTS& sound);
    void removeRunningSound();
    float wrap(float d) const;

    uint32_t m_spareWord = 0;
    ObjectID m_nextCarID = INVALID_ID;
    RailroadConductor m_front;
    RailroadConductor m_rear;
    std::shared_ptr<RailroadTrack> m_track;
    int32_t m_lastWaypointID = RailroadTrackPoint::NO_WAYPOINT;
    int32_t m_waitFrames = 0;
    bool m_carriagesHitched = false;
    bool m_attached = false;
    bool m_trackBuilt = false;
    bool m_beforeStart = true;
    bool m_pastEnd = false;
    bool m_isLocomotive = false;
    bool m_started = false;
    int32_t m_detachedFrames = 0;
    bool m_disembarkPending = false;
    bool m_inTunnel = false;
    bool m_heldAtStation = false;
    RailroadStationState m_stationState = RAILS_COASTING;
    int32_t m_anchorWaypointID = ANCHOR_NOT_CHOSEN;
    // Sound state only (not saved, never read by the rules).
    AudioHandle m_runningHandle = 0;
    AudioHandle m_whistleHandle = 0;
    int32_t m_lastClackWaypointID = RailroadTrackPoint::NO_WAYPOINT;
    bool m_drawableHidden = false; // what the drawable was last told
};
