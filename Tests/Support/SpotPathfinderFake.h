#pragma once
// A pathfinder that answers cell types and reachability for the free-spot tests: every cell of
// every layer has `defaultType` unless listed in `types`; `unreachable` lists the cells no object
// can reach. Each cell asked for is logged.

#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace Tests {

class SpotPathfinderFake : public Pathfinder {
public:
    void addWallPiece(Object&) override {}
    void removeWallPiece(Object&) override {}
    void updateObjectCells(Object&, const Coord3D&) override {}
    void removeObjectCells(Object&) override {}
    void updateObstacleForObject(Object&, bool) override {}
    bool isCellUsableForSurfaces(int32_t, const Locomotor&, const Coord3D&) override { return true; }

    PathfindCell* cellAt(int32_t layer, int32_t x, int32_t y) override
    {
        asked.emplace_back(layer, x, y);
        const auto listed = types.find(std::make_pair(x, y));
        m_cell.setType(listed != types.end() ? listed->second : defaultType);
        return &m_cell;
    }
    bool isGoalReachable(const Object&, const Coord3D&, const Coord3D& to) override
    {
        return unreachable.count(std::make_pair(cellCoordinate(to.x), cellCoordinate(to.y))) == 0;
    }

    PathfindCellType defaultType = CELL_CLEAR;
    std::map<std::pair<int32_t, int32_t>, PathfindCellType> types;
    std::set<std::pair<int32_t, int32_t>> unreachable;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> asked;

private:
    PathfindCell m_cell;
};

} // namespace Tests
