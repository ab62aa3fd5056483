#pragma once
// The path search's reference maps and queries, shared by the path search benchmark and the test
// that pins its results: four grids (open 256 x 256, 30 % blobs 512 x 512, a maze 256 x 256 of
// 3-cell corridors, a river 256 x 256 without bridges) with 200 start/goal pairs each from a fixed
// seed, the query with a unit (a 2 x 2 crusher that reserves its position and its goal, as a moving
// unit does), and a hash over every node and link of the paths found.

#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/PathfindFixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace Tests {

enum PathSearchMapKind { OPEN_256, BLOBS_512, MAZE_256, RIVER_256, PATH_SEARCH_MAP_COUNT };

constexpr int32_t PATH_SEARCH_PAIRS = 200;
constexpr PathfindMover PATH_SEARCH_MOVER{LOCOMOTORSURFACE_GROUND, false};

inline int32_t pathSearchMapSide(PathSearchMapKind kind)
{
    return kind == BLOBS_512 ? 512 : 256;
}

// The centre of a cell.
inline Coord3D cellCentre(ICoord2D cell)
{
    return {static_cast<float>(cell.x) * 10.0f + 5.0f, static_cast<float>(cell.y) * 10.0f + 5.0f, 0.0f};
}

// Where the unit of the queries with a unit stands and aims on its cells.
enum class UnitPlacement { Corner, Centre };

struct PathSearchMap {
    PathSearchMap(int32_t side, PathSearchMapKind kind) : side(side), field(side, side, 0)
    {
        h.pathfinder.setHeightMap(&field);
        h.pathfinder.newMap();
        std::mt19937 random(12345);
        const auto block = [&](int32_t x, int32_t y) {
            if (PathfindCell* cell = h.pathfinder.cellAt(LAYER_GROUND, x, y))
                cell->setType(CELL_IMPASSABLE);
        };
        if (kind == BLOBS_512) {
            // Random discs until 30 % of the cells are blocked.
            int64_t blocked = 0;
            const int64_t target = static_cast<int64_t>(side) * side * 3 / 10;
            std::vector<uint8_t> taken(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
            while (blocked < target) {
                const int32_t cx = static_cast<int32_t>(random() % static_cast<uint32_t>(side));
                const int32_t cy = static_cast<int32_t>(random() % static_cast<uint32_t>(side));
                const int32_t r = 2 + static_cast<int32_t>(random() % 9u);
                for (int32_t x = cx - r; x <= cx + r; ++x)
                    for (int32_t y = cy - r; y <= cy + r; ++y)
                        if (x >= 0 && y >= 0 && x < side && y < side &&
                            (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r &&
                            taken[static_cast<std::size_t>(x) * static_cast<std::size_t>(side) +
                                  static_cast<std::size_t>(y)] == 0) {
                            taken[static_cast<std::size_t>(x) * static_cast<std::size_t>(side) +
                                  static_cast<std::size_t>(y)] = 1;
                            block(x, y);
                            ++blocked;
                        }
            }
        } else if (kind == MAZE_256) {
            // A maze of 3-cell corridors and 1-cell walls, carved depth first.
            const int32_t rooms = side / 4;
            for (int32_t x = 0; x < side; ++x)
                for (int32_t y = 0; y < side; ++y)
                    if (x % 4 == 3 || y % 4 == 3)
                        block(x, y);
            std::vector<uint8_t> seen(static_cast<std::size_t>(rooms) * static_cast<std::size_t>(rooms), 0);
            std::vector<ICoord2D> stack{{0, 0}};
            seen[0] = 1;
            while (!stack.empty()) {
                const ICoord2D room = stack.back();
                ICoord2D options[4];
                int32_t count = 0;
                for (const ICoord2D d : {ICoord2D{1, 0}, ICoord2D{-1, 0}, ICoord2D{0, 1}, ICoord2D{0, -1}}) {
                    const ICoord2D next{room.x + d.x, room.y + d.y};
                    if (next.x >= 0 && next.y >= 0 && next.x < rooms && next.y < rooms &&
                        seen[static_cast<std::size_t>(next.x * rooms + next.y)] == 0)
                        options[count++] = next;
                }
                if (count == 0) {
                    stack.pop_back();
                    continue;
                }
                const ICoord2D next = options[random() % static_cast<uint32_t>(count)];
                seen[static_cast<std::size_t>(next.x * rooms + next.y)] = 1;
                // Open the wall between the two rooms.
                for (int32_t i = 0; i < 3; ++i) {
                    const int32_t wx = next.x != room.x ? std::max(room.x, next.x) * 4 - 1 : room.x * 4 + i;
                    const int32_t wy = next.y != room.y ? std::max(room.y, next.y) * 4 - 1 : room.y * 4 + i;
                    if (PathfindCell* cell = h.pathfinder.cellAt(LAYER_GROUND, wx, wy))
                        cell->setType(CELL_CLEAR);
                }
                stack.push_back(next);
            }
        } else if (kind == RIVER_256) {
            for (int32_t y = 0; y < side; ++y)
                for (int32_t x = side / 2 - 2; x < side / 2 + 2; ++x)
                    h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType(CELL_WATER);
        }
        h.pathfinder.calculateZones();
        // Random passable cells (across the river on that map).
        while (static_cast<int32_t>(pairs.size()) < PATH_SEARCH_PAIRS) {
            ICoord2D a{static_cast<int32_t>(random() % static_cast<uint32_t>(side)),
                       static_cast<int32_t>(random() % static_cast<uint32_t>(side))};
            ICoord2D b{static_cast<int32_t>(random() % static_cast<uint32_t>(side)),
                       static_cast<int32_t>(random() % static_cast<uint32_t>(side))};
            if (kind == RIVER_256) {
                a.x = a.x % (side / 2 - 4);
                b.x = side - 1 - b.x % (side / 2 - 4);
            }
            if (passable(a.x, a.y) && passable(b.x, b.y))
                pairs.push_back({a, b});
        }
    }

    bool passable(int32_t x, int32_t y)
    {
        return h.pathfinder.validMovementPosition(false, LOCOMOTORSURFACE_GROUND,
                                                  h.pathfinder.cellAt(LAYER_GROUND, x, y));
    }

    // The unit of the queries with a unit: a crusher with a 2 x 2 footprint, made on first use.
    Object& unit()
    {
        if (m_unit == nullptr) {
            m_unit = h.place("Buggy", 5.0f, 5.0f);
            m_unit->setGeometryInfo(GeometryInfo(GEOMETRY_CYLINDER, false, 4.0f, 6.0f, 6.0f));
        }
        return *m_unit;
    }
    // Where the unit stands on a cell and where a goal on that cell is placed for it: its 2 x 2
    // footprint is even, so at the cell's corner, as the engine's goal placement puts it (or, for
    // the identity test, at the cell's centre).
    Coord3D unitPosition(ICoord2D cell, UnitPlacement placement = UnitPlacement::Corner) const
    {
        return placement == UnitPlacement::Corner ? h.pathfinder.cellPosition(cell.x, cell.y, false, LAYER_GROUND)
                                                  : cellCentre(cell);
    }
    // The unit stands at `from` with its position reserved and its goal at `to` reserved; both
    // reservations go again after the query.
    Path* findPathWithUnit(ICoord2D from, ICoord2D to, UnitPlacement placement = UnitPlacement::Corner)
    {
        Object& mover = unit();
        const Coord3D start = unitPosition(from, placement);
        const Coord3D goal = unitPosition(to, placement);
        mover.setPosition(start);
        h.pathfinder.updateObjectCells(mover, start);
        h.pathfinder.reserveGoalCells(mover, goal, LAYER_GROUND);
        Path* path = h.pathfinder.findPath(&mover, PATH_SEARCH_MOVER, start, goal);
        h.pathfinder.removeUnitReservations(mover);
        return path;
    }

    int32_t side;
    PathfindHarness h;
    WorldHeightMap field;
    std::vector<std::pair<ICoord2D, ICoord2D>> pairs;

private:
    Object* m_unit = nullptr;
};

// FNV-1a over a path (or its absence): the node count, then per node its position (bit patterns),
// layer, optimisation flag and the index of its optimised successor (-1 for none), then whether it
// runs through allies.
inline uint64_t hashPath(uint64_t hash, const Path* path)
{
    const auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 0x100000001B3ull;
        }
    };
    const auto mixInt = [&mix](int32_t value) { mix(&value, sizeof value); };
    if (path == nullptr) {
        mixInt(-1);
        return hash;
    }
    std::vector<const PathNode*> nodes;
    for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNext())
        nodes.push_back(node);
    mixInt(static_cast<int32_t>(nodes.size()));
    for (const PathNode* node : nodes) {
        const Coord3D& pos = node->getPosition();
        mix(&pos.x, sizeof pos.x);
        mix(&pos.y, sizeof pos.y);
        mix(&pos.z, sizeof pos.z);
        mixInt(node->getLayer());
        mixInt(node->getCanOptimize() ? 1 : 0);
        const auto next = std::find(nodes.begin(), nodes.end(), node->getNextOptimized());
        mixInt(next == nodes.end() ? -1 : static_cast<int32_t>(next - nodes.begin()));
    }
    mixInt(path->isBlockedByAllies() ? 1 : 0);
    return hash;
}

constexpr uint64_t PATH_HASH_START = 0xCBF29CE484222325ull;

// The hash of every pair's path on the map, without a unit or with one placed as given.
inline uint64_t hashAllPaths(PathSearchMap& map, bool withUnit, UnitPlacement placement = UnitPlacement::Corner)
{
    uint64_t hash = PATH_HASH_START;
    for (const auto& [from, to] : map.pairs) {
        Path* path = withUnit ? map.findPathWithUnit(from, to, placement)
                              : map.h.pathfinder.findPath(nullptr, PATH_SEARCH_MOVER, cellCentre(from), cellCentre(to));
        hash = hashPath(hash, path);
        delete path;
    }
    return hash;
}

} // namespace Tests
