#pragma once
// A contact pass for logic tests without the cell partition: every pair of live objects (in
// object-list order) whose ground circles overlap and whose heights lie within `heightReach` meets,
// each told of the other as the partition's pass tells them (the first, then the second unless the
// contact destroyed either).

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tests {

inline void pairContactPass(GameLogic& logic, float heightReach = 1.0e9f)
{
    std::vector<Object*> objects;
    for (Object* object = logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        if (!object->testStatus(OBJECT_STATUS_DESTROYED))
            objects.push_back(object);
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (std::size_t j = i + 1; j < objects.size(); ++j) {
            Object* a = objects[i];
            Object* b = objects[j];
            if (a->testStatus(OBJECT_STATUS_DESTROYED) || b->testStatus(OBJECT_STATUS_DESTROYED))
                continue;
            const Coord3D& pa = *a->getPosition();
            const Coord3D& pb = *b->getPosition();
            const float reach =
                a->getGeometryInfo().getBoundingCircleRadius() + b->getGeometryInfo().getBoundingCircleRadius();
            const float dx = pb.x - pa.x;
            const float dy = pb.y - pa.y;
            if (dx * dx + dy * dy >= reach * reach || std::fabs(pa.z - pb.z) > heightReach)
                continue;
            const float length = std::max(0.001f, std::sqrt(dx * dx + dy * dy));
            const Coord3D at{(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, (pa.z + pb.z) * 0.5f};
            const Coord3D normal{dx / length, dy / length, 0.0f};
            const Coord3D reverse{-normal.x, -normal.y, 0.0f};
            a->notifyCollision(b, &at, &normal);
            if (!a->testStatus(OBJECT_STATUS_DESTROYED) && !b->testStatus(OBJECT_STATUS_DESTROYED))
                b->notifyCollision(a, &at, &reverse);
        }
}

} // namespace Tests
