#pragma once
// TunnelTracker: the shared interior of one tunnel or cave network. Every building of the network is
// a door into the same space, so the passengers belong to the tracker, not to a single building.
// A player owns one for its tunnels; the cave system owns one per cave index.
//
// The tunnel count is the length of the id list, and a lost tunnel hands its passengers to the first
// registered tunnel that still exists (with none they die as with the last tunnel), so a stale id
// or the removal of a tunnel never added cannot leave passengers in no container.
//
// Save block, version 2: version byte; the tunnel ids as an object-id list; the passenger count
// (int); one object id per passenger, in entry order; the tunnel count (unsigned int); from version
// 2 the shared target's id and the frame it was set (a version-1 network loads without one).
//
// Logic thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

class Object;

class TunnelTracker : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(TunnelTracker, "TunnelTracker")

public:
    static constexpr uint8_t SAVE_VERSION = 2;

    TunnelTracker() = default;
    ~TunnelTracker() override = default;

    // The tunnel's id joins the registration list.
    void addTunnel(const Object& tunnel);
    // The tunnel's ids leave the list; its passengers move to the first remaining tunnel, or, when
    // none remains, leave their container and are destroyed. A tunnel never added changes nothing.
    void removeTunnel(const Object& tunnel);
    // False for no object and for an AIRCRAFT; with the capacity test, true only below capacity().
    bool canAdmit(const Object* object, bool checkCapacity) const;
    // The global data's MaxTunnelCapacity (0 without global data).
    static int32_t capacity();
    // Forward: first to last, the next entry taken before each call (the visitor may remove the
    // passenger it is given). Reverse: last to first, the visitor must leave the passengers as they are.
    void forEachPassenger(const std::function<void(Object&)>& visit, bool reverse = false);
    // Each passenger with a body heals its maximum health / fullHealFrames, or all of it once it has
    // been inside that long (0 heals at once). Called once per tunnel of the network each frame.
    void healPassengers(float fullHealFrames);
    // Appended to the passengers (the caller asked the network whether it admits the object).
    void addPassenger(Object& passenger);
    // The first entry of the object leaves; nothing when it is not inside.
    void removePassenger(const Object& passenger);
    bool hasPassenger(const Object& passenger) const;

    // The number of objects inside the network.
    int32_t getContainCount() const { return m_passengerCount; }
    uint32_t getTunnelCount() const { return m_tunnelCount; }
    const ObjectIDList& getTunnelIds() const { return m_tunnelIds; }
    const std::vector<Object*>& getPassengers() const { return m_passengers; }

    // The target the network's guards share: the object set by the last updateSharedTarget while it
    // lives and was set less than SHARED_TARGET_FRAMES frames ago; else null.
    static constexpr uint32_t SHARED_TARGET_FRAMES = 120;
    Object* getSharedTarget() const;
    // Null clears the shared target.
    void updateSharedTarget(const Object* target);

    void crc(Xfer&) override {}
    // SaveCode 6 for a negative passenger count or one beyond the remaining data's reach.
    void xfer(Xfer& xfer) override;
    // Resolves the loaded passenger ids: each passenger leaves the partition, hides its drawable and
    // leaves the pathfinding map. SaveCode 6 when the tracker already holds passengers, or for an
    // id of 0 or one that names no object.
    void loadPostProcess() override;

private:
    ObjectIDList m_tunnelIds;
    std::vector<Object*> m_passengers;
    std::vector<ObjectID> m_pendingPassengerIds;
    int32_t m_passengerCount = 0;
    uint32_t m_tunnelCount = 0;
    ObjectID m_sharedTargetId = INVALID_ID;
    uint32_t m_sharedTargetFrame = 0;
};
