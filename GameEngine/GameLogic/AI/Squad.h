#pragma once
// Squad: a saved list of object ids (a player's numbered squads, the current selection, the team a
// unit was ordered to attack) with a cache of the members that are still alive and selectable.
// Ids keep insertion order and may repeat. The cache is rebuilt on demand and never saved.
//
// Logic thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <vector>

class AIGroup;
class Object;
class Team;

class Squad : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Squad, "Squad")
public:
    Squad() = default;
    ~Squad() override = default;
    Squad(const Squad&) = delete;
    Squad& operator=(const Squad&) = delete;

    // Appends the object's id; null is ignored.
    void addObject(const Object* object);
    void addObjectId(ObjectID id);
    // Removes the first entry equal to the object's id; null is ignored.
    void removeObject(const Object* object);
    // Whether the object's id is a member (selectable or not).
    bool contains(const Object* object) const;
    // Empties the ids and the cache.
    void clear();
    // Appends the id of every member of the team, following its member chain; `clearFirst` empties
    // the ids first. A null team is ignored.
    void setFromTeam(const Team* team, bool clearFirst);

    // Replaces the ids with those of the group's members, in the group's order. A null group is
    // ignored.
    void setFromGroup(const AIGroup* group);

    // Rebuilds the cache: ids of 0 and ids that no longer name an object are forgotten for good;
    // objects that are not selectable stay members but are left out of the result.
    const std::vector<Object*>& collectLiveMembers();

    // Rebuilds the cache as collectLiveMembers does and adds every cached object to the group. A
    // null group is ignored (and the cache is left as it was).
    void addLiveMembersToGroup(AIGroup* group);

    const std::vector<ObjectID>& getMemberIds() const { return m_memberIds; }

    // Saving and loading: version 1, the id count (unsigned 16-bit) and the ids; loading appends
    // and fails with SaveCode 6 while the cache holds objects. A checksum pass feeds the count and
    // the ids only and changes nothing.
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    std::vector<ObjectID> m_memberIds;
    std::vector<Object*> m_liveMembers;
};

// Live members of the squad (selectable or not); nothing without a squad.
class PartitionFilterAcceptOnSquad : public PartitionFilter {
public:
    explicit PartitionFilterAcceptOnSquad(const Squad* squad) : m_squad(squad) {}
    bool allow(const Object& other) const override;

private:
    const Squad* m_squad;
};
