#pragma once
// Waypoint: a named point the map's author placed, with up to 8 links to other waypoints and up to
// three path labels. Made from the map's waypoint objects when a map loads; not saved.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

class Waypoint : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Waypoint, "Waypoint")
public:
    static constexpr int32_t MAX_LINKS = 8;

    Waypoint(int32_t id, const AsciiString& name, const Coord3D& position, const AsciiString& label1,
             const AsciiString& label2, const AsciiString& label3, bool biDirectional);

    int32_t getID() const { return m_id; }
    const AsciiString& getName() const { return m_name; }
    const Coord3D* getLocation() const { return &m_pos; }
    void setLocation(const Coord3D& position) { m_pos = position; }
    int32_t getNumLinks() const { return m_numLinks; }
    Waypoint* getLink(int32_t i) const { return i >= 0 && i < m_numLinks ? m_links[i] : nullptr; }
    bool isLinkedTo(const Waypoint* other) const;
    // Adds a link unless 8 are there already; false when dropped.
    bool addLink(Waypoint* other);
    const AsciiString& getPathLabel1() const { return m_pathLabel1; }
    const AsciiString& getPathLabel2() const { return m_pathLabel2; }
    const AsciiString& getPathLabel3() const { return m_pathLabel3; }
    bool getBiDirectional() const { return m_biDirectional; }
    Waypoint* getNext() const { return m_next; }
    void setNext(Waypoint* next) { m_next = next; }

private:
    int32_t m_id;
    AsciiString m_name;
    Coord3D m_pos;
    Waypoint* m_next = nullptr;
    Waypoint* m_links[MAX_LINKS] = {};
    int32_t m_numLinks = 0;
    AsciiString m_pathLabel1;
    AsciiString m_pathLabel2;
    AsciiString m_pathLabel3;
    bool m_biDirectional;
};
