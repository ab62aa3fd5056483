#pragma once
// TransportLoadPlan: which passenger rides in which transport, for the script actions that load a
// team. Mode 0 is first fit, largest first: passengers by size and transports by capacity, both in
// descending order (equal values by ascending object id, so every peer gets the same plan), each
// passenger into the first transport with room left (an unsigned comparison); a passenger that fits
// nowhere gets no pair. Any other mode assigns nothing.
//
// A plain value for one computation; any thread.

#include "GameEngine/Common/System/GameType.h"

#include <cstdint>
#include <utility>
#include <vector>

class TransportLoadPlan {
public:
    using Entry = std::pair<ObjectID, uint32_t>;      // object id, size or capacity
    using Assignment = std::pair<ObjectID, ObjectID>; // passenger id, transport id

    TransportLoadPlan(std::vector<Entry> passengers, std::vector<Entry> transports, int32_t mode = 0)
        : m_mode(mode), m_passengers(std::move(passengers)), m_transports(std::move(transports))
    {}

    // Fills the assignments anew.
    void compute();
    // In the order made.
    const std::vector<Assignment>& assignments() const { return m_assignments; }

private:
    int32_t m_mode = 0;
    std::vector<Entry> m_passengers;
    std::vector<Entry> m_transports;
    std::vector<Assignment> m_assignments;
};
