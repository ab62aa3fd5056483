#pragma once
// Fixtures of the orbital beam cannon's tests and fuzzer: the bones of its model (the outer nodes
// "Node01".. on a ring, "Connector" and "Muzzle" above the centre) and waypoints on the harness
// terrain.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/ScopedBoneTable.h"
#include "Tests/Support/WaypointFixtures.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Tests {

// `nodes` outer node bones (16 for a working cannon), the connector and the muzzle of type `thing`.
inline void addUplinkBones(ScopedBoneTable& bones, const char* thing, int nodes)
{
    std::vector<BoneTable::Bone> list;
    for (int node = 1; node <= nodes; ++node) {
        char name[16];
        std::snprintf(name, sizeof(name), "Node%02d", node);
        const float angle = static_cast<float>(node) * 0.39f;
        list.push_back(ScopedBoneTable::bone(name, 30.0f * std::cos(angle), 30.0f * std::sin(angle), 10.0f));
    }
    list.push_back(ScopedBoneTable::bone("Connector", 0.0f, 0.0f, 40.0f));
    list.push_back(ScopedBoneTable::bone("Muzzle", 0.0f, 0.0f, 60.0f));
    bones.add(thing, std::move(list));
}

// A waypoint "W<id>" at the position, as a map's waypoint object makes one.
inline Waypoint* addWaypoint(FlatTerrain& terrain, int32_t id, const Coord3D& at)
{
    return addNamedWaypoint(terrain, id, ("W" + std::to_string(id)).c_str(), at);
}

} // namespace Tests
