#pragma once
// Waypoints for tests, made as a map's waypoint objects make them.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"

namespace Tests {

// The waypoint `name` with the id at the position; null when the terrain did not keep it.
inline Waypoint* addNamedWaypoint(TerrainLogic& terrain, int32_t id, const char* name, const Coord3D& at)
{
    NameKeyDictionary properties;
    properties.setInt(TheNameKeyGenerator->nameToKey("waypointID"), id);
    properties.setAsciiString(TheNameKeyGenerator->nameToKey("waypointName"), AsciiString(name));
    terrain.addWaypoint(MapObject(at, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
    return terrain.getWaypointByID(id);
}

} // namespace Tests
