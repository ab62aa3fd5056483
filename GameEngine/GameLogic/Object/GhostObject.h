#pragma once
// GhostObject and GhostObjectManager: the logic's bases of the fogged-building pictures. The
// partition asks the manager (TheGhostObjectManager) for a ghost when it binds an IMMOBILE object
// not drawn by "Y3DDefaultDraw", tells a ghost when its building turns fogged or stops being fogged
// for a player, and hands a destroyed building's partition entry to its ghost while some player
// still sees it fogged. The device layer derives the classes that keep and draw the pictures; the
// base manager makes no ghosts.
//
// Saved in "CHUNK_GhostObject". Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class Object;
class PartitionData;

class GhostObject : public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    GhostObject() = default;
    ~GhostObject() override = default;

    void crc(Xfer&) override {}
    // Version 1: parent object id (0 none; a loaded id that names no object is 0xDEAD0006), shape
    // kind (4 raw bytes), small flag (1 byte), major and minor radius, angle, position.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    virtual void captureForPlayer(int32_t playerIndex) = 0;
    // The entry the ghost owns from now on (object none after a hand-over).
    virtual void updateOwner(Object* object, PartitionData* entry) = 0;
    virtual void releaseForPlayer(int32_t playerIndex) = 0;

    Object* getParentObject() const { return m_parentObject; }
    GeometryType getGeometryType() const { return m_geometryType; }
    bool getGeometrySmall() const { return m_geometrySmall; }
    float getGeometryMajorRadius() const { return m_geometryMajorRadius; }
    float getGeometryMinorRadius() const { return m_geometryMinorRadius; }
    float getGeometryAngle() const { return m_geometryAngle; }
    const Coord3D& getPosition() const { return m_position; }
    PartitionData* friend_getPartitionData() const { return m_partitionData; }
    void friend_setPartitionData(PartitionData* entry) { m_partitionData = entry; }

protected:
    Object* m_parentObject = nullptr;
    GeometryType m_geometryType = GEOMETRY_SPHERE;
    bool m_geometrySmall = false;
    float m_geometryMajorRadius = 0.0f;
    float m_geometryMinorRadius = 0.0f;
    float m_geometryAngle = 0.0f;
    Coord3D m_position{};
    PartitionData* m_partitionData = nullptr;
};

class GhostObjectManager : public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    GhostObjectManager() = default;
    ~GhostObjectManager() override = default;

    void crc(Xfer&) override {}
    // Version 1: the manager part (its own version 1 and the local player index), then the ghost
    // count as 16 bits (none here) and the ghosts. A manager that keeps no pictures (no 3D scene)
    // reads the versions and the index and steps over whatever a display peer saved after them. A
    // block of the first layout (the version and the index alone) loads as well.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    virtual void reset() {}
    // The base makes no ghost.
    virtual GhostObject* createGhostFor(Object& object, PartitionData& entry);
    virtual void destroyGhost(GhostObject* ghost);
    virtual void changeLocalPlayer(int32_t playerIndex) { m_localPlayerIndex = playerIndex; }
    virtual void refreshOrphans() {}
    virtual void releaseAllPartitionData() {}
    virtual void restoreAllPartitionData() {}

    int32_t getLocalPlayerIndex() const { return m_localPlayerIndex; }
    // Set by the terrain logic while it re-registers objects across a change of the active boundary:
    // no ghost is made meanwhile.
    virtual void setUpdatingMapBoundary(bool updating) { m_updatingMapBoundary = updating; }
    bool isUpdatingMapBoundary() const { return m_updatingMapBoundary; }
    // Set while a saved game loads its objects (the ghosts come from the manager's own block, which
    // clears it); no ghost is made meanwhile.
    void setLoadLock(bool locked) { m_loadLock = locked; }
    bool isLoadLocked() const { return m_loadLock; }

protected:
    // The block's version and the manager part; false (nothing follows) for a block of the first
    // layout. Loading clears the load lock.
    bool xferManagerPart(Xfer& xfer);

    int32_t m_localPlayerIndex = 0;
    bool m_updatingMapBoundary = false;
    bool m_loadLock = false;
};
