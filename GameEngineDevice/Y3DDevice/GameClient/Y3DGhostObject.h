#pragma once
// The device layer's fogged-building pictures. When the partition tells a building's ghost that the
// local player's view of it turned fogged, the ghost copies the building's render objects
// (Y3DRenderObjectSnapshot) and shows the copies in the 3D scene in place of the live ones, hiding
// the live building's drawable through its shroud-obscured flag; when the view clears, the copies go
// and the live building shows again. A ghost whose building was destroyed (an orphan) lives on in the
// partition until the local player sees its place again.
//
// Pictures are kept for the local player only, for sixteen player slots; they are display data: the
// logic never reads them, and a process without a 3D scene keeps the base manager, which steps over
// them in a save. Y3DGhostObjectManager is made where a device display runs (the engine answers
// GameLogic::createGhostObjectManager with it).
//
// Save block "CHUNK_GhostObject", version 1: the base part (version 1, local player index), the used
// ghost count (16 bits), per ghost the parent's id and the ghost's own record (see Y3DGhostObject).
// Loaders check every count against the bytes left before making anything.
//
// Main thread only (the logic's partition calls in on the main thread between client frames).

#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/DrawableRenderInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class Drawable;
class RenderObjClass;

// One copied render object of a ghost (one reference held).
class Y3DRenderObjectSnapshot : public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    Y3DRenderObjectSnapshot() = default;
    ~Y3DRenderObjectSnapshot() override;
    Y3DRenderObjectSnapshot(const Y3DRenderObjectSnapshot&) = delete;
    Y3DRenderObjectSnapshot& operator=(const Y3DRenderObjectSnapshot&) = delete;

    // Releases what was held; with `copy` holds a clone of the object with its house colour,
    // transform, animation and frame (the copy rules below applied), else the object itself. The
    // held object gets `info` as user data.
    void take(RenderObjClass* object, DrawableRenderInfo* info, bool copy);
    // Holds a render object made elsewhere (a load), taking over the caller's reference.
    void adopt(RenderObjClass* object, DrawableRenderInfo* info);
    RenderObjClass* renderObject() const { return m_object; }
    void addToScene();
    void removeFromScene();

    // What every copy gets: sub-meshes whose first material stage maps its texture by kind 1 take
    // the shared empty info record; sub-objects whose name contains "MUZZLEFX" are hidden.
    static void applyCopyRules(RenderObjClass& object);
    // The shared record with no drawable (never written).
    static DrawableRenderInfo* sharedEmptyInfo();

    void crc(Xfer&) override {}
    // Version 1: the transform (48 raw bytes), the sub-object count (32 bits), per sub-object its
    // name (empty without one), shown flag and transform. A count beyond the bytes left is
    // XFER_STATUS_BAD_VALUE; names a loaded object lacks are read and dropped.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    RenderObjClass* m_object = nullptr;
};

class Y3DGhostObject : public GhostObject {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t PLAYER_SLOTS = 16;
    using SnapshotList = std::vector<std::unique_ptr<Y3DRenderObjectSnapshot>>;

    Y3DGhostObject();
    ~Y3DGhostObject() override;

    // ---- GhostObject (landed names: take and drop the snapshot, set the parent).
    void captureForPlayer(int32_t playerIndex) override { takeSnapshot(playerIndex); }
    void releaseForPlayer(int32_t playerIndex) override { dropSnapshot(playerIndex); }
    void updateOwner(Object* object, PartitionData* entry) override { setParent(object, entry); }

    // For the local player only, not while the parent's drawable is hidden or stealth-invisible:
    // each draw module's render object, in module order, refreshes the snapshot at its place or
    // appends one; the copies replace the live objects in the 3D scene. With any snapshot the
    // parent's geometry, facing and position are copied.
    void takeSnapshot(int32_t playerIndex);
    // For the local player only: the copies leave the scene, the parent shows again.
    void dropSnapshot(int32_t playerIndex);
    void setParent(Object* object, PartitionData* entry);

    bool hasSnapshots(int32_t playerIndex) const;
    const SnapshotList& snapshots(int32_t playerIndex) const;
    DrawableRenderInfo& renderInfo() { return m_info; }
    void addSnapshotsToScene(int32_t playerIndex);
    void removeSnapshotsFromScene(int32_t playerIndex);
    // Deletes the player's snapshots (out of the scene first).
    void freeSnapshots(int32_t playerIndex);
    // The parent drawable's shroud-obscured flag set and its live render objects out of the scene;
    // showing clears the flag and puts back every live object that is in no scene.
    void hideParent();
    void showParent();

    // Version 1: the base part, the info record (id, render flags, drawable id), per player slot
    // the snapshot count (a byte; 256 or more is 0xDEAD0006) and per snapshot the model name,
    // scale, house colour and the snapshot's record; then the players with snapshots and the
    // partition entry's remembered shroudedness for each.
    void xfer(Xfer& xfer) override;
    // The remembered shroudedness a load read, handed to the partition entry once the ghost has
    // one (an orphan joins the partition after its record is read).
    void applyLoadedStatuses();

    // The manager's lists.
    Y3DGhostObject* m_nextGhost = nullptr;
    Y3DGhostObject* m_previousGhost = nullptr;

private:
    static int32_t localPlayerIndex();
    Drawable* parentDrawable() const;
    void loadSnapshots(Xfer& xfer, int32_t playerIndex, uint8_t count);

    static constexpr int32_t NO_STATUS = -1;
    std::array<SnapshotList, PLAYER_SLOTS> m_snapshots;
    DrawableRenderInfo m_info;
    std::array<int32_t, PLAYER_SLOTS> m_loadedStatuses = {
        NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS,
        NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS, NO_STATUS};
};

class Y3DGhostObjectManager : public GhostObjectManager {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    Y3DGhostObjectManager() = default;
    ~Y3DGhostObjectManager() override;
    Y3DGhostObjectManager(const Y3DGhostObjectManager&) = delete;
    Y3DGhostObjectManager& operator=(const Y3DGhostObjectManager&) = delete;

    // Landed names: createGhostFor = addGhost, destroyGhost = removeGhost, changeLocalPlayer =
    // setLocalPlayer, refreshOrphans = updateOrphans, release/restoreAllPartitionData =
    // detach/reattachPartitionData.
    // Orphans leave the partition first, then every ghost is removed.
    void reset() override;
    // Null under the creation or the load lock.
    GhostObject* createGhostFor(Object& object, PartitionData& entry) override;
    void destroyGhost(GhostObject* ghost) override;
    void changeLocalPlayer(int32_t playerIndex) override;
    void refreshOrphans() override;
    void releaseAllPartitionData() override;
    void restoreAllPartitionData() override;

    void xfer(Xfer& xfer) override;

    Y3DGhostObject* firstUsed() const { return m_usedList; }
    int32_t usedCount() const;
    int32_t freeCount() const;

private:
    // addGhost without the lock check (a load makes ghosts while nothing else may).
    Y3DGhostObject* addGhost(Object* object, PartitionData* entry);
    void removeGhost(Y3DGhostObject* ghost);

    Y3DGhostObject* m_freeList = nullptr;
    Y3DGhostObject* m_usedList = nullptr;
    std::vector<std::unique_ptr<Y3DGhostObject>> m_ghosts; // every ghost ever made, owned
};

// What a run with a 3D scene answers GameLogic::createGhostObjectManager with.
std::unique_ptr<GhostObjectManager> makeY3DGhostObjectManager();
