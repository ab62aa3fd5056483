#pragma once
// TerrainLogic (TheTerrainLogic): the simulation's view of the map surface. For any point of the
// map it answers the ground height and normal, the height of a path layer (ground, a bridge deck,
// wall tops), which layer a point stands on, and water. It owns the map's waypoints, the boundaries
// with the active one, timed water-level changes with their drowning damage, the water-grid switch
// and the two terrain-shaping operations.
//
// TerrainLogic itself answers neutral values (no map); Y3DTerrainLogic answers from the logic height
// field read from the map, the same on every peer with or without a display. A null slot means no
// terrain logic: objects are never outside the boundary.
//
// Units: world units; a height sample and a pathfinding cell are 10 units wide; a raw height unit
// is 0.625 units. Logic thread only.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class ChunkFileReader;
class Drawable;
class NameKeyDictionary;
struct DataChunkInfo;
class Object;
struct RoadBridgePoints;
class Waypoint;
class WorldHeightMap;
struct WaterGridSetting;

// What the terrain logic asks of the client (terrain visual, view, lighting). Reached only through
// LogicToClient closures, run on the main thread after the logic step; nothing comes back to the
// logic. Contract for the game client; null while there is none (headless).
class TerrainClient {
public:
    virtual ~TerrainClient() = default;
    virtual void loadTerrainVisual(const AsciiString& mapFile) = 0;
    virtual void newMap() = 0;
    virtual void setTimeOfDay(int32_t timeOfDay) = 0;
    // The vertex water grid's settings, then whether it shows.
    virtual void setWaterGrid(const WaterGridSetting& setting) = 0;
    virtual void enableWaterGrid(bool enable) = 0;
    // The sky box's five textures (north, east, south, west, top) change from `oldNames` to `newNames`.
    virtual void replaceSkyboxTextures(const std::array<AsciiString, 5>& oldNames,
                                       const std::array<AsciiString, 5>& newNames)
    {}
    // A raw height sample of the visual's height field was lowered to `height` (array cell x, y).
    virtual void lowerHeightSample(int32_t x, int32_t y, uint8_t height) = 0;
    // The tactical view recomputes its camera area for a new map extent.
    virtual void refitCamera() = 0;
    // A flood wave pushes the water surface at (x, y) with `velocity` toward `preferredHeight`.
    virtual void pushWaterSurface(float x, float y, float velocity, float preferredHeight) = 0;
};

// One timed water-level change.
struct WaterChange {
    const WaterHandle* waterHandle = nullptr;
    float changePerFrame = 0.0f;
    float targetHeight = 0.0f;
    float damageAmount = 0.0f;
    float currentHeight = 0.0f;
};

class TerrainLogic : public Snapshot, public SubsystemInterface {
public:
    static constexpr int32_t MAX_DYNAMIC_WATER = 64;
    // Frames per second of the logic: timed changes run over seconds x 30 frames and damage on
    // frames divisible by 30.
    static constexpr int32_t LOGIC_FRAMES_PER_SECOND = 30;

    TerrainLogic();
    ~TerrainLogic() override;

    // --- Snapshot: version 2 (active boundary, pending water changes).
    void crc(Xfer& xfer) override {}
    void xfer(Xfer& xfer) override;
    // Deletes bridges whose object is gone.
    void loadPostProcess() override;

    // --- Subsystem.
    void reset() override;
    // Clears the bridge flag and steps the pending water changes.
    void update() override;

    // --- Map.
    // Keeps the name, makes the waypoints of the map's object list, reads the waypoint links of the
    // file, and (unless `query`) asks the client to load the terrain visual. False for an empty name
    // or a failing link chunk.
    virtual bool loadMap(const AsciiString& filename, bool query);
    // Puts the waypoints on the ground and switches the water grid ("WaveGuide1").
    virtual void newMap(bool query);
    const AsciiString& getSourceFilename() const { return m_sourceFilename; }
    // Why the last loadMap refused a damaged map (empty when it did not).
    const std::string& mapRefusal() const { return m_mapRefusal; }
    // After the map's own definitions: when their water transparency names other sky box textures
    // than the base setting, asks the client (through the queue) to put them on the sky box.
    void requestMapSkyboxTextures() const;

    // --- Heights. Both two-argument forms are what object code calls.
    virtual float getGroundHeight(float x, float y, Coord3D* normal) const;
    virtual float getGroundHeight(float x, float y) const { return getGroundHeight(x, y, nullptr); }
    virtual float getLayerHeight(float x, float y, int32_t layer, Coord3D* normal, bool clip) const;
    virtual float getLayerHeight(float x, float y, int32_t layer) const
    {
        return getLayerHeight(x, y, layer, nullptr, true);
    }
    virtual bool isClearLineOfSight(const Coord3D& from, const Coord3D& to) const { return false; }
    virtual bool isCliffCell(float x, float y) const { return false; }
    // The terrain type of the map cell under world (x, y) (clamped into the map); null without a map.
    virtual const class TerrainType* getTerrainTypeAt(float x, float y) const { return nullptr; }
    // Chooses the layer as layerClosestToHeight, writes the transform that follows the layer's
    // normal and faces `angle`; returns the layer.
    virtual int32_t alignOnTerrain(float angle, const Coord3D& position, bool stickToGround, Matrix3D& transform) const;

    // --- Extents (world units).
    virtual void getExtent(Region3D& extent) const {}
    // The map's height field the pathfinder and the terrain picture read; null while no map is
    // loaded and for terrain without one.
    virtual const WorldHeightMap* getHeightMap() const { return nullptr; }
    virtual void getMaximumPathfindExtent(Region3D& extent) const {}
    virtual void getLargestExtent(Region3D& extent) const {}
    // The active boundary in the map plane; without a map, every point is inside.
    virtual Region2D getActiveBoundary() const;
    void findClosestEdgePoint(Coord3D* out, const Coord3D& position) const;
    void findFarthestEdgePoint(Coord3D* out, const Coord3D& position) const;
    const std::vector<ICoord2D>& getBoundaries() const { return m_boundaries; }
    int32_t getActiveBoundaryIndex() const { return m_activeBoundary; }
    // Ignored for a negative or unknown index, the current one, or a boundary of zero size.
    void setActiveBoundary(int32_t index);

    // --- Layers.
    int32_t layerClosestToHeight(const Coord3D& position) const;
    // Virtual so that tests can place objects on layers without building bridges.
    virtual int32_t chooseLayerAtDestination(const Coord3D& position, bool ignoreBrokenBridges) const;
    // The two points at which a BRIDGE object is attacked: the deck's end points, each moved half
    // the deck width inward; both the object's position when no bridge matches.
    virtual void getBridgeAttackPoints(const Object& bridge, Coord3D& first, Coord3D& second) const;

    // --- Bridges (newest first).
    Bridge* getFirstBridge() const { return m_bridges; }
    // The first bridge whose deck covers the point.
    Bridge* findBridgeAt(const Coord3D& position) const;
    // The first bridge of `layer` (null for the ground); with `clip` only when its deck covers the point.
    Bridge* findBridgeLayerAt(const Coord3D& position, int32_t layer, bool clip) const;
    // Whether the object stands on the layer's deck or its end lines within 10 units of the deck
    // height (with `ignoreBroken`, never on rubble); layer 15 is the wall tops.
    bool objectInteractsWithBridgeLayer(const Object& object, int32_t layer, bool ignoreBroken) const;
    // Whether the object's square touches the end lines of the layer's bridge within 10 units of the deck.
    bool objectInteractsWithBridgeEnd(const Object& object, int32_t layer) const;
    // The drawable of the first bridge with a live object whose deck the line from `from` to `to`
    // meets, with the meeting point; null (and the last covered crossing or 0) without one.
    Drawable* findBridgeCrossedBySegment(const Coord3D& from, const Coord3D& to, Coord3D& point) const;
    // The map's road bridges, read by the logic itself (every peer builds the same decks): each
    // whose bridge type the road collection lists becomes a road bridge; then the damage states
    // are taken from the bridge objects.
    void addRoadBridges(const std::vector<RoadBridgePoints>& bridges);
    // A road bridge of the map, with a "GenericBridge" object when that type exists.
    void addBridgeToLogic(const BridgeInfo& info, const NameKeyDictionary* properties, const AsciiString& templateName);
    // A landmark bridge object's deck, with the towers its bridge type names.
    void addLandmarkBridgeToLogic(Object& bridgeObject);
    // Unlinks the bridge, closes its layer, destroys its object and frees it.
    void deleteBridge(Bridge* bridge);
    // Follows the bridge objects' damage states; a bridge turned to rubble closes its layer and
    // kills what stands on it, one back from rubble opens it again unless its scaffold still stands.
    void updateBridgeDamageStates();
    bool bridgeJustBroke(const Object* bridgeObject) const;
    bool bridgeJustRepaired(const Object* bridgeObject) const;
    bool bridgeDamageStatesChanged() const { return m_bridgeDamageStatesChanged; }

    // --- Water.
    virtual bool isUnderwater(float x, float y, float* waterZ, float* groundZ) const;
    const WaterHandle* getWaterHandle(float x, float y) const;
    const WaterHandle* getWaterHandleByName(const AsciiString& name) const;
    float getWaterHeight(const WaterHandle* handle) const;
    void setWaterHeight(const WaterHandle* handle, float height, float damageAmount, bool forcePathfindUpdate);
    // Seconds <= 0 applies the height at once.
    void changeWaterHeightOverTime(const WaterHandle* handle, float finalHeight, float seconds, float damageAmount);
    void getWaterExtent(const WaterHandle* handle, Region3D& region) const;
    void enableWaterGrid(bool enable);
    bool isWaterGridEnabled() const { return m_waterGridEnabled; }
    int32_t getNumWaterChanges() const { return m_numWaterChanges; }
    const WaterChange& getWaterChange(int32_t i) const { return m_waterChanges[i]; }
    // The handle that stands for the vertex water grid ("Water Grid").
    static const WaterHandle* waterGridHandle();

    // --- Waypoints.
    Waypoint* getFirstWaypoint() const { return m_waypoints; }
    Waypoint* getWaypointByName(const AsciiString& name) const;
    Waypoint* getWaypointByID(int32_t id) const;
    Waypoint* getClosestWaypointOnPath(const Coord3D& position, const AsciiString& label) const;
    bool isPurposeOfPath(const Waypoint* waypoint, const AsciiString& label) const;
    // Makes a waypoint of a map object and puts it at the head of the list.
    void addWaypoint(const class MapObject& mapObject);
    // The parser of the map chunk "WaypointsList" (user data: the terrain logic): links between
    // the waypoints by id. A negative count or one beyond the chunk throws ERROR_CORRUPT_FILE.
    static bool parseWaypointsListChunk(ChunkFileReader& file, DataChunkInfo* info, void* terrainLogic);

    // --- Triggers.
    PolygonTrigger* getTriggerAreaByName(const AsciiString& name) const;
    // The map's polygon triggers, in map order.
    virtual const std::vector<const PolygonTrigger*>& getPolygonTriggers() const { return m_triggers; }

    // --- Shaping: lower the logic height field (and, through the client, the visual's).
    void flattenTerrain(const Object& object);
    void createCraterInTerrain(const Object& object);

    // The client the visual requests go to (null: none are queued).
    void setClient(TerrainClient* client) { m_client = client; }
    // Queues a push of the water surface (TerrainClient::pushWaterSurface).
    void pushWaterSurface(float x, float y, float velocity, float preferredHeight) const;

protected:
    // Raw sample access for shaping; the base has no height field.
    virtual bool getRawHeight(int32_t cellX, int32_t cellY, int32_t& height) const { return false; }
    virtual void lowerRawHeight(int32_t cellX, int32_t cellY, int32_t height) {}
    // The water grid's height at (x, y) when the point lies in the grid.
    bool gridHeightAt(float x, float y, float& height) const;
    // Queues a request for the client on the logic-to-client queue (nothing without a client).
    void toClient(std::function<void(TerrainClient&)> request) const;
    // Drowning damage of a rising water level, to one object under water.
    virtual void applyDrowningDamage(Object& object, float amount);
    void rebuildTriggerList();

    int32_t m_heightMapWidth = 0;
    int32_t m_heightMapHeight = 0;
    std::vector<ICoord2D> m_boundaries;
    int32_t m_activeBoundary = 0;
    Waypoint* m_waypoints = nullptr;
    Bridge* m_bridges = nullptr;
    bool m_bridgeDamageStatesChanged = false;
    AsciiString m_sourceFilename;
    bool m_waterGridEnabled = false;
    WaterChange m_waterChanges[MAX_DYNAMIC_WATER];
    int32_t m_numWaterChanges = 0;
    // The vertex water grid: its placement from the global data and its rest height.
    const WaterGridSetting* m_waterGrid = nullptr;
    float m_waterGridHeight = 0.0f;
    std::vector<const PolygonTrigger*> m_triggers;
    TerrainClient* m_client = nullptr;
    std::string m_mapRefusal;

private:
    void deleteWaypoints();
    void deleteBridges();
    Bridge* findBridgeOfObject(const Object* bridgeObject) const;
    // Puts the bridge at the head of the list and takes its layer from the pathfinder.
    void linkBridge(Bridge* bridge);
    // The generic road-bridge type, looked up once per map.
    const class ThingTemplate* m_genericBridge = nullptr;
    bool m_genericBridgeLookedUp = false;
    void readWaypointLinks(const AsciiString& filename);
    void removeWaterChange(int32_t index);
};
