/*
 * Sorts both lists in place, then makes one greedy pass that keeps the room left per transport
 * beside the sorted list, by index.
 */
#include "GameEngine/GameLogic/AI/TransportLoadPlan.h"

#include <algorithm>

void TransportLoadPlan::compute()
{
    m_assignments.clear();
    const auto largestFirst = [](const Entry& a, const Entry& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    std::stable_sort(m_passengers.begin(), m_passengers.end(), largestFirst);
    std::stable_sort(m_transports.begin(), m_transports.end(), largestFirst);
    if (m_mode != 0)
        return;
    std::vector<uint32_t> room;
    room.reserve(m_transports.size());
    for (const Entry& transport : m_transports)
        room.push_back(transport.second);
    // With sizes 3, 2, 2 and capacities 4, 3, the first passenger leaves rooms 1 and 3, the second
    // takes the other transport, and the last gets no pair.
    for (const Entry& passenger : m_passengers) {
        for (std::size_t index = 0; index < m_transports.size(); ++index) {
            if (room[index] >= passenger.second) {
                room[index] -= passenger.second;
                m_assignments.emplace_back(passenger.first, m_transports[index].first);
                break;
            }
        }
    }
}
