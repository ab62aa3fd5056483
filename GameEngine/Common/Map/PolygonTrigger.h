#pragma once
// PolygonTrigger: a named area of the map, a polygon of integer points in world units. Scripts use it
// as a trigger area, the partition as a polygon filter, the terrain logic as a water area. All
// triggers of the loaded map form one list in file order, read from the map chunk
// "PolygonTriggers" and deleted when the next map is read or the terrain logic resets.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <vector>

class ChunkFileReader;
struct DataChunkInfo;
class PolygonTrigger;

// The identity of a water area handed to water operations: it points back to its trigger.
struct WaterHandle {
    PolygonTrigger* polygon = nullptr;
};

class PolygonTrigger : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(PolygonTrigger, "PolygonTrigger")
public:
    // Room for `initialCapacity` points; takes the next identifier.
    explicit PolygonTrigger(int32_t initialCapacity = 2);
    ~PolygonTrigger() override; // deletes the triggers after this one
    PolygonTrigger(const PolygonTrigger&) = delete;
    PolygonTrigger& operator=(const PolygonTrigger&) = delete;

    // Appends.
    void addPoint(const ICoord3D& point);
    // index == point count appends; below it replaces; anything else does nothing.
    void setPoint(const ICoord3D& point, int32_t index);
    const ICoord3D* getPoint(int32_t index) const;
    int32_t getNumPoints() const { return static_cast<int32_t>(m_points.size()); }

    // Crossing test with inclusive bounds: of a square's border, the right and top edges are inside,
    // the left and bottom edges outside. z is ignored.
    bool containsPoint(const ICoord3D& point) const;
    // The hook of the logic's trigger-area tracking: whole world units.
    virtual bool pointInTrigger(int32_t x, int32_t y) const { return containsPoint({x, y, 0}); }
    // Centre of the bounds; z is the terrain logic's ground height there (0 without terrain).
    Coord3D getCenterPoint() const;
    // Half the diagonal of the bounds.
    float getRadius() const;
    IRegion2D getBounds() const;

    const AsciiString& getTriggerName() const { return m_triggerName; }
    void setTriggerName(const AsciiString& name) { m_triggerName = name; }
    const AsciiString& getLayerName() const { return m_layerName; }
    void setLayerName(const AsciiString& name) { m_layerName = name; }
    int32_t getID() const { return m_triggerID; }
    void setID(int32_t id) { m_triggerID = id; }
    bool isWaterArea() const { return m_isWaterArea; }
    void setWaterArea(bool water) { m_isWaterArea = water; }
    bool isRiver() const { return m_isRiver; }
    void setRiver(bool river) { m_isRiver = river; }
    int32_t getRiverStart() const { return m_riverStart; }
    void setRiverStart(int32_t start) { m_riverStart = start; }
    // The water handle when this is a water area, else null.
    const WaterHandle* getWaterHandle() const { return m_isWaterArea ? &m_waterHandle : nullptr; }

    PolygonTrigger* getNext() const { return m_next; }
    void setNext(PolygonTrigger* next) { m_next = next; }

    // The global list.
    static PolygonTrigger* getFirstPolygonTrigger();
    static PolygonTrigger* getPolygonTriggerByID(int32_t id);
    // Puts `trigger` at the head unless it is in the list already.
    static void addPolygonTrigger(PolygonTrigger* trigger);
    // Deletes the list; the next identifier becomes 1.
    static void deleteTriggers();

    // The chunk parser of "PolygonTriggers" (user data unused). Throws ERROR_CORRUPT_FILE for a
    // negative count or a count larger than the chunk can hold.
    static bool parsePolygonTriggersDataChunk(ChunkFileReader& file, DataChunkInfo* info, void* userData);

    // Snapshot: points, bounds, radius and the dirty flag, version 1. Loading a point count above
    // the trigger's capacity is SaveCode 6 (the triggers come from the map, so counts match).
    void crc(Xfer& xfer) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void updateBounds() const;

    PolygonTrigger* m_next = nullptr;
    AsciiString m_triggerName;
    AsciiString m_layerName;
    int32_t m_triggerID = 0;
    WaterHandle m_waterHandle;
    std::vector<ICoord3D> m_points;
    mutable IRegion2D m_bounds;
    mutable float m_radius = 0.0f;
    mutable bool m_boundsDirty = true;
    bool m_isWaterArea = false;
    bool m_isRiver = false;
    int32_t m_riverStart = 0;
};
