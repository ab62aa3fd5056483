#pragma once
// ParkingSpaces<Space>: the parking spaces of an airfield (ParkingPlaceBehavior) or a carrier deck
// (FlightDeckBehavior) and the aircraft that hold them: reservation, lookup by aircraft, the purge
// of aircraft that no longer live, and the spaces' part of a save. The owner builds the spaces
// from its bones (clear, add, setBuilt) and keeps what is its own in its Space record, which has
// `ObjectID occupant` and `bool isFree() const` (no occupant, and whatever else the owner holds a
// space for).
//
// Logic thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/SaveCode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Object;
class Xfer;

// The object of that id unless it is gone or destroyed.
Object* findLivingAircraft(ObjectID id);

// A count of an airfield save: a byte, or 16 bits when `wide`; the loaded count is answered (a
// save of a count that does not fit is refused with SAVE_CODE_INVALID_DATA).
uint32_t xferParkingCount(Xfer& xfer, bool wide, std::size_t count);

template <class Space>
class ParkingSpaces {
public:
    // Whether the owner has built its spaces (a load builds them again).
    bool isBuilt() const { return m_built; }
    void setBuilt(bool built) { m_built = built; }
    void clear() { m_spaces.clear(); }
    void add(const Space& space) { m_spaces.push_back(space); }

    std::size_t size() const { return m_spaces.size(); }
    Space& operator[](std::size_t index) { return m_spaces[index]; }
    const Space& operator[](std::size_t index) const { return m_spaces[index]; }
    auto begin() { return m_spaces.begin(); }
    auto end() { return m_spaces.end(); }
    auto begin() const { return m_spaces.begin(); }
    auto end() const { return m_spaces.end(); }

    // The space the aircraft holds; null for INVALID_ID or an aircraft without one.
    Space* find(ObjectID aircraft)
    {
        if (aircraft == INVALID_ID)
            return nullptr;
        for (Space& space : m_spaces)
            if (space.occupant == aircraft)
                return &space;
        return nullptr;
    }
    const Space* find(ObjectID aircraft) const { return const_cast<ParkingSpaces*>(this)->find(aircraft); }
    // The first free space, or null.
    Space* findFree()
    {
        for (Space& space : m_spaces)
            if (space.isFree())
                return &space;
        return nullptr;
    }
    // The number of the space the aircraft holds, or -1.
    int32_t indexOf(ObjectID aircraft) const
    {
        const Space* space = find(aircraft);
        return space != nullptr ? static_cast<int32_t>(space - m_spaces.data()) : -1;
    }
    std::size_t indexOf(const Space& space) const { return static_cast<std::size_t>(&space - m_spaces.data()); }

    // The aircraft's own space, else the first free one, now held by the aircraft; null when
    // neither exists.
    Space* reserve(ObjectID aircraft)
    {
        Space* space = find(aircraft);
        if (space == nullptr)
            space = findFree();
        if (space != nullptr)
            space->occupant = aircraft;
        return space;
    }
    // Frees every space the aircraft holds; `freed(space)` then lets go of the owner's own hold.
    template <class Freed>
    void release(ObjectID aircraft, Freed&& freed)
    {
        if (aircraft == INVALID_ID)
            return;
        for (Space& space : m_spaces)
            if (space.occupant == aircraft) {
                space.occupant = INVALID_ID;
                freed(space);
            }
    }
    void release(ObjectID aircraft)
    {
        release(aircraft, [](Space&) {});
    }
    // Frees the spaces of aircraft that no longer live, as release does.
    template <class Freed>
    void purgeDead(Freed&& freed)
    {
        for (Space& space : m_spaces)
            if (space.occupant != INVALID_ID && findLivingAircraft(space.occupant) == nullptr) {
                space.occupant = INVALID_ID;
                freed(space);
            }
    }
    void purgeDead()
    {
        purgeDead([](Space&) {});
    }

    // The aircraft that hold a space, in space order.
    std::vector<ObjectID> occupants() const
    {
        std::vector<ObjectID> ids;
        for (const Space& space : m_spaces)
            if (space.occupant != INVALID_ID)
                ids.push_back(space.occupant);
        return ids;
    }
    bool hasOccupants() const
    {
        for (const Space& space : m_spaces)
            if (space.occupant != INVALID_ID)
                return true;
        return false;
    }

    // The count (see xferParkingCount), then `each(space)` for every space. A load must find the
    // count of the spaces it built (else SAVE_CODE_INVALID_DATA).
    template <class Each>
    void xfer(Xfer& xfer, bool wide, bool loading, Each&& each)
    {
        const uint32_t count = xferParkingCount(xfer, wide, m_spaces.size());
        if (loading && count != m_spaces.size())
            throw SAVE_CODE_INVALID_DATA;
        for (Space& space : m_spaces)
            each(space);
    }

private:
    std::vector<Space> m_spaces;
    bool m_built = false;
};
