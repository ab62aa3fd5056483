#pragma once
// Radar ("TheRadar"): the device-independent minimap. It keeps which objects show on the radar and
// in which colour (two lists sorted by rising radar priority, the local player's objects and the
// others), a ring of 64 timed event markers with their two colours, converts between world
// positions, radar cells and points of the radar window, and announces attacks and infiltrations
// on the local player's objects (a message line, a sound and, for base structures, the announcer).
//
// The grid is 128 x 128 cells laid over the map's extent: a cell is x scale (map width / 128) by
// y scale (map height / 128) world units. A map without extent has scales of 0; every conversion
// then answers cell 0 or no cell, never a division by zero.
//
// The engine makes the radar at its "TheRadar" step in every run and updates it each engine pass
// before the audio and the client. The device layer's radar derives from this class and draws the
// terrain image, the objects, the shroud and the events; the base draws nothing.
//
// Objects are keyed by id: a tracked object's entry is found (and unlinked) by its id even after
// the object itself is gone, since the logic's requests reach the radar after the logic step.
//
// Save block "CHUNK_Radar", version 1: hidden flag, forced flag, the local list, the other list
// (each: version 1, count as unsigned 16 bits, per entry version 1, object id, colour), the event
// count as unsigned 16 bits (always 64), per event: kind (4 raw bytes), active, creation, end and
// fade frames, colour 1 and colour 2 (R, G, B, A as 32-bit integers), world position, cell x and
// y, sound-played; then the next event slot and the last event as integers.
//
// The radar is client state: it reads the logic (frame, objects, players, terrain) and never feeds
// it. Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <map>

class AudioEventRTS;
class MiscAudio;
class GameWindow;
class Object;
class Player;
class TerrainLogic;

enum RadarEventType : int32_t {
    RADAR_EVENT_INVALID = 0,
    RADAR_EVENT_BUILDING_DONE = 1,
    RADAR_EVENT_PRODUCTION_DONE = 2,
    RADAR_EVENT_ATTACKED = 3,
    RADAR_EVENT_NOTICE = 4,
    RADAR_EVENT_BEACON = 5,
    RADAR_EVENT_INFILTRATED = 6,
    RADAR_EVENT_PLAN_CHANGE = 7,
    RADAR_EVENT_STEALTH_FOUND = 8,
    RADAR_EVENT_STEALTH_LOST = 9,
    RADAR_EVENT_UNIT_LOST = 10,
};

// One tracked object (pool "RadarObject"). The colour is 32-bit ARGB, -1 (all bits) until set.
class RadarObject : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(RadarObject, "RadarObject")
    friend class Radar; // links entries into its lists
public:
    RadarObject() = default;

    ObjectID objectId() const { return m_objectId; }
    // The object by id from the game logic; null when it is gone.
    Object* object() const;
    void setObjectId(ObjectID id) { m_objectId = id; }
    RadarObject* next() const { return m_next; }
    void setNext(RadarObject* next) { m_next = next; }
    Color colour() const { return m_colour; }
    void setColour(Color colour) { m_colour = colour; }
    // The priority the entry was sorted by (kept so an entry of a vanished object still sorts).
    int32_t priority() const { return m_priority; }
    void setPriority(int32_t priority) { m_priority = priority; }
    // The object's drawable is hidden, hidden by stealth or drawn fully invisible; an object
    // without a drawable is not hidden.
    bool isHiddenFromRadar() const;

    void crc(Xfer& xfer) override { (void)xfer; }
    // Version 1: the object's id (0 for none) and the colour. Loading keeps the id; the radar checks
    // that it names an object.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    ObjectID m_objectId = INVALID_ID;
    RadarObject* m_next = nullptr;
    Color m_colour = static_cast<Color>(-1);
    int32_t m_priority = 0;
};

// One event marker. Frames are logic frames; colours are R, G, B, A from 0 to 255.
struct RadarEvent {
    int32_t kind = RADAR_EVENT_INVALID;
    bool active = false;
    uint32_t createFrame = 0;
    uint32_t dieFrame = 0;
    uint32_t fadeFrame = 0;
    RGBAColorInt colour1{};
    RGBAColorInt colour2{};
    Coord3D worldPosition{};
    ICoord2D cell{};
    bool soundPlayed = false;
};

// Where the radar and the announcer hand their sounds: the audio manager (TheAudio) unless a test
// installs another. Each event already carries the local player's index.
class ClientSoundSink {
public:
    virtual ~ClientSoundSink() = default;
    // The handle of the started sound (0 when none started).
    virtual uint32_t play(const AudioEventRTS& event);
    virtual bool isPlaying(uint32_t handle) const;
    // The miscellaneous sounds (null without an audio manager).
    virtual const MiscAudio* miscAudio() const;
};

class Radar : public Snapshot, public SubsystemInterface, public ShroudTarget {
public:
    static constexpr int32_t CELLS = 128;
    static constexpr int32_t MAX_EVENTS = 64;
    static constexpr uint32_t FADE_FRAMES = 15;           // half a second before the end
    static constexpr float EVENT_NEAR_DISTANCE = 250.0f;  // tryEvent and the attack report
    static constexpr uint32_t EVENT_NEAR_FRAMES = 300;    // ... within this many frames
    static constexpr uint32_t TERRAIN_REFRESH_DELAY = 90; // frames after the request
    static constexpr float DEFAULT_EVENT_SECONDS = 4.0f;

    Radar();
    ~Radar() override;
    Radar(const Radar&) = delete;
    Radar& operator=(const Radar&) = delete;

    // ---- Snapshot.
    void crc(Xfer& xfer) override { (void)xfer; }
    void xfer(Xfer& xfer) override;
    // A loaded game rebuilds the terrain image.
    void loadPostProcess() override;

    // ---- Subsystem.
    void init() override {}
    // Frees every entry, clears the events and the forced flag; the hidden flag stays.
    void reset() override;
    // Expires events whose end frame has passed; a terrain refresh requested more than 90 frames
    // ago runs.
    void update() override;

    // ---- ShroudTarget (the device layer's radar keeps a shroud; the base keeps none).
    void clearShroud() override {}
    void setShroudCell(int16_t x, int16_t y, int32_t status) override
    {
        (void)x;
        (void)y;
        (void)status;
    }

    // ---- Terrain.
    // The base only clears the pending refresh; the device layer rebuilds its terrain image first.
    virtual void refreshTerrain(TerrainLogic* terrain);
    // The pending refresh becomes the current logic frame.
    virtual void queueTerrainRefresh();
    // Finds the radar window, resets, takes the extent and scales, and averages the dry and the wet
    // terrain heights over 64 x 64 points.
    virtual void newMap(TerrainLogic* terrain);
    // Draws the radar into the rectangle (device layer; nothing here). The subsystem draw stays.
    using SubsystemInterface::draw;
    virtual void draw(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }

    // ---- Objects.
    void trackObject(const Object* object);
    // By id: the entry goes even when its object is gone.
    void untrackObject(ObjectID id);
    void untrackObject(const Object* object);
    bool isTracked(ObjectID id) const { return m_byObject.count(id) != 0; }
    const RadarObject* localObjects() const { return m_localObjects; }
    const RadarObject* otherObjects() const { return m_otherObjects; }

    // ---- Events.
    void addEvent(int32_t kind, const Coord3D* position, float seconds);
    void addEventInColours(const Coord3D* position, int32_t kind, float seconds, const RGBAColorInt& colour1,
                           const RGBAColorInt& colour2);
    void addEventInPlayerColour(const Player* player, const Coord3D* position, int32_t kind, float seconds);
    // True when the event was added (kinds 1 to 10; nothing near of the same kind recently).
    bool tryEvent(int32_t kind, const Coord3D* position);
    // The logic's under-attack notice: reported when the object is on the radar.
    void tryUnderAttackEvent(const Object* object);
    void reportUnderAttack(const Object* object);
    void reportInfiltration(const Object* object);
    // False without a last event.
    bool lastEventPosition(Coord3D* position) const;
    const RadarEvent& event(int32_t slot) const { return m_events[static_cast<std::size_t>(slot)]; }
    int32_t nextEventSlot() const { return m_nextFreeEvent; }
    int32_t lastEventSlot() const { return m_lastEvent; }

    // ---- Conversions (cells 0 to 127; cell y of a window point counts from the window's bottom).
    bool worldToRadar(const Coord3D* world, ICoord2D* cell) const;
    bool radarToWorld2D(const ICoord2D* cell, Coord3D* world) const;
    // radarToWorld2D with z the ground height there.
    bool radarToWorld(const ICoord2D* cell, Coord3D* world) const;
    // False outside the fitted map image (edges count as outside) and for an empty window or map.
    bool windowPointToRadar(const ICoord2D* point, ICoord2D* cell) const;
    // False without a radar window.
    bool screenToWorld(const ICoord2D* screen, Coord3D* world) const;
    // The map image fitted into a window of that size at that position, keeping the map's shape.
    void fitImageInWindow(const ICoord2D* position, const ICoord2D* size, ICoord2D* upperLeft,
                          ICoord2D* lowerRight) const;

    // ---- Flags and map data.
    void hide(bool hidden) { m_hidden = hidden; }
    bool isHidden() const { return m_hidden; }
    void forceOn(bool on) { m_forced = on; }
    bool isForced() const { return m_forced; }
    float xScale() const { return m_xScale; }
    float yScale() const { return m_yScale; }
    float averageDryHeight() const { return m_averageDryHeight; }
    float averageWetHeight() const { return m_averageWetHeight; }
    const Region3D& mapExtent() const { return m_extent; }
    uint32_t pendingTerrainRefresh() const { return m_pendingRefreshFrame; }
    GameWindow* radarWindow() const { return m_radarWindow; }
    // The window the radar draws in (newMap finds "ControlBar.wnd:LeftHUD").
    void setRadarWindow(GameWindow* window) { m_radarWindow = window; }

    // Where sounds go (null: the audio manager). Not owned; it must outlive the radar's use.
    void setSoundSink(ClientSoundSink* sink) { m_sounds = sink; }

    // The two colours of an event kind (white for a kind outside the table).
    static void kindColours(int32_t kind, RGBAColorInt& colour1, RGBAColorInt& colour2);

protected:
    // The device layer's radar plays an event's sound once when it first draws its marker.
    void markEventSoundPlayed(int32_t slot)
    {
        if (slot >= 0 && slot < MAX_EVENTS)
            m_events[static_cast<std::size_t>(slot)].soundPlayed = true;
    }
    // The two fitted corners relative to the window, for a window of that size.
    void fitImage(int32_t width, int32_t height, ICoord2D& upperLeft, ICoord2D& lowerRight) const;

private:
    void clearEvents();
    void freeObjects();
    void unlink(RadarObject*& head, RadarObject* entry);
    void xferObjectList(Xfer& xfer, RadarObject*& head);
    // An event of the kind near the position, created fewer than 300 frames ago.
    bool recentEventNear(int32_t kind, const Coord3D& position) const;
    // The miscellaneous sound `member` with the local player's index; nothing when it has no name.
    void playSound(AudioEventRTS MiscAudio::*member) const;
    void showMessage(const char* label) const;
    static uint32_t logicFrame();

    bool m_hidden = false;
    bool m_forced = false;
    RadarObject* m_otherObjects = nullptr;
    RadarObject* m_localObjects = nullptr;
    std::map<ObjectID, RadarObject*> m_byObject;
    float m_averageDryHeight = 0.0f;
    float m_averageWetHeight = 0.0f;
    float m_xScale = 0.0f;
    float m_yScale = 0.0f;
    std::array<RadarEvent, MAX_EVENTS> m_events{};
    int32_t m_nextFreeEvent = 0;
    int32_t m_lastEvent = -1;
    GameWindow* m_radarWindow = nullptr;
    Region3D m_extent{};
    uint32_t m_pendingRefreshFrame = 0;
    ClientSoundSink* m_sounds = nullptr;
};
