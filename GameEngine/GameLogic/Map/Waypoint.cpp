/*
 * Builds a waypoint and keeps its links as plain pointers in a fixed array, in the order added.
 */
#include "GameEngine/GameLogic/Map/Waypoint.h"

Waypoint::Waypoint(int32_t id, const AsciiString& name, const Coord3D& position, const AsciiString& label1,
                   const AsciiString& label2, const AsciiString& label3, bool biDirectional)
    : m_id(id), m_name(name), m_pos(position), m_pathLabel1(label1), m_pathLabel2(label2), m_pathLabel3(label3),
      m_biDirectional(biDirectional)
{}

bool Waypoint::isLinkedTo(const Waypoint* other) const
{
    for (int32_t i = 0; i < m_numLinks; ++i)
        if (m_links[i] == other)
            return true;
    return false;
}

bool Waypoint::addLink(Waypoint* other)
{
    // A full array leaves m_numLinks unchanged. Repeats are not looked for here; isLinkedTo can
    // tell beforehand.
    if (m_numLinks >= MAX_LINKS)
        return false;
    m_links[m_numLinks++] = other;
    return true;
}
