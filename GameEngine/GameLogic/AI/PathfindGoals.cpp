// GridPathfinder: the goal and position reservations of units, the adjustments that move a goal
// to a nearby cell where the unit fits, the requests that ask allies to step aside, and the plain
// path cost that group goals are judged by.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LatchRestore.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Looks the bit up by name on each call, unlike isImmobileObstacle below, which keeps it.
bool hasKind(const Object& object, const char* name)
{
    return object.hasKindOf(KindOfMaskType::bitOf(name));
}

bool isImmobileObstacle(const Object& object)
{
    static const KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    return object.hasKindOf(immobile);
}

using LogicHelpers::findObject;

// Stands for "nothing reserved". Readers test for a negative x or y instead of comparing with this
// value.
constexpr ICoord2D NO_CELL{-1, -1};

// The deepest nesting of move-aside requests.
constexpr int32_t MAX_MOVE_ASIDE_DEPTH = 2;

} // namespace

// Tests the centre, then winds outwards and stops at the first cell accepted, so near cells win
// over far ones. The test is also called for cells off the map and must refuse them itself.
// Whatever the test writes on success, such as a new goal, is the caller's result.
bool GridPathfinder::spiralSearch(ICoord2D centre, const std::function<bool(int32_t x, int32_t y)>& test)
{
    if (test(centre.x, centre.y))
        return true;
    int32_t x = centre.x;
    int32_t y = centre.y;
    int32_t tested = 0;
    const auto leg = [&](int32_t steps, int32_t dx, int32_t dy) {
        for (int32_t s = 0; s < steps; ++s) {
            x += dx;
            y += dy;
            ++tested;
            if (test(x, y))
                return true;
        }
        return false;
    };
    // The legs of the first round are 1, 1, 2 and 2 steps long, those of the next 3, 3, 4 and 4.
    // From (0, 0) this visits (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1). The budget is
    // checked between rounds, so a round once begun is finished and the number of tests can pass
    // it.
    for (int32_t i = 1; tested < SPIRAL_BUDGET; i += 2)
        if (leg(i, 1, 0) || leg(i, 0, 1) || leg(i + 1, -1, 0) || leg(i + 1, 0, -1))
            return true;
    return false;
}

// An even footprint is centred on the nearest cell corner. At 3.7 cells the half-cell shift gives
// 4.2, so cell 4; with radius 1 the footprint covers cells 3 and 4, which meet at 4.0.
ICoord2D GridPathfinder::footprintCentre(const PathfindFootprint& footprint, const Coord3D& pos)
{
    const float shift = footprint.centerInCell ? 0.0f : PATHFIND_CELL_SIZE / 2.0f;
    return {cellCoordinate(pos.x + shift), cellCoordinate(pos.y + shift)};
}

ICoord2D GridPathfinder::goalCentre(const PathfindFootprint& footprint, const Coord3D& pos) const
{
    ICoord2D cell = footprintCentre(footprint, pos);
    // The inner max keeps the upper bound from falling below the lower one on an empty extent,
    // which std::clamp does not allow.
    cell.x = std::clamp(cell.x, m_extent.lo.x, std::max(m_extent.lo.x, m_extent.hi.x));
    cell.y = std::clamp(cell.y, m_extent.lo.y, std::max(m_extent.lo.y, m_extent.hi.y));
    return cell;
}

// Units on a bridge end touch the ground as well, so the reservations use this to decide whether
// to mark the ground cells too.
bool GridPathfinder::atBridgeEnd(const Object& object, int32_t layer)
{
    return layer != LAYER_GROUND && TheTerrainLogic != nullptr &&
           TheTerrainLogic->objectInteractsWithBridgeEnd(object, layer);
}

// Cuts the square to the map. A square wholly outside comes back with its upper bound below its
// lower one, so loops over it do nothing.
IRegion2D GridPathfinder::squareOnMap(ICoord2D centre, int32_t below, int32_t above) const
{
    // The sums are made in 64 bits, so a centre near the int32_t limits cannot overflow before it
    // is cut.
    const auto from = [](int64_t value, int32_t lo) { return static_cast<int32_t>(std::max<int64_t>(value, lo)); };
    const auto to = [](int64_t value, int32_t hi) { return static_cast<int32_t>(std::min<int64_t>(value, hi)); };
    return {{from(int64_t{centre.x} - below, m_extent.lo.x), from(int64_t{centre.y} - below, m_extent.lo.y)},
            {to(int64_t{centre.x} + above, m_extent.hi.x), to(int64_t{centre.y} + above, m_extent.hi.y)}};
}

// Writes one id into the position or goal slot of the footprint's cells. INVALID_ID as id clears
// them. With onlyWhere set, just the cells that hold that id are changed, so clearing does not
// wipe out what another unit has since reserved.
void GridPathfinder::paintFootprint(const PathfindFootprint& footprint, ICoord2D centre, int32_t layer, bool useLayer,
                                    bool useGround, bool position, ObjectID id, ObjectID onlyWhere)
{
    const int32_t span = footprint.radius - 1 + (footprint.centerInCell ? 1 : 0);
    const auto paint = [&](PathfindCell* cell, int32_t x, int32_t y) {
        if (cell == nullptr)
            return;
        if (onlyWhere != INVALID_ID &&
            (position ? cell->getPosUnitID(m_pool) : cell->getGoalUnitID(m_pool)) != onlyWhere)
            return;
        if (position)
            cell->setPosUnit(m_pool, id, x, y);
        else
            cell->setGoalUnit(m_pool, id, x, y);
    };
    const IRegion2D square = squareOnMap(centre, footprint.radius, span);
    for (int32_t x = square.lo.x; x <= square.hi.x; ++x)
        for (int32_t y = square.lo.y; y <= square.hi.y; ++y) {
            PathfindCell* ground = groundCell(x, y);
            PathfindCell* onLayer = useLayer ? layerOrGroundCell(layer, x, y) : nullptr;
            if (onLayer != nullptr)
                paint(onLayer, x, y);
            // layerOrGroundCell can hand back the ground cell itself; the comparison keeps it from
            // being painted twice.
            if (useGround && ground != onLayer)
                paint(ground, x, y);
        }
}

// Moves a ground unit's goal marks to the new place. The AI remembers the centre cell and the
// object remembers the layer; both are needed later to find the marks again.
void GridPathfinder::reserveGoalCells(Object& object, const Coord3D& position, int32_t layer)
{
    AIUpdateInterface* ai = object.getAI();
    if (isImmobileObstacle(object) || ai == nullptr || !m_mapReady)
        return;
    // Units that do not move on the ground pin a landing spot instead. The exception is an
    // unmanned unit produced at a helipad, which reserves ground cells like a ground unit.
    if (!ai->isDoingGroundMovement() &&
        !(hasKind(object, "PRODUCED_AT_HELIPAD") && object.isDisabledByType(DISABLED_UNMANNED))) {
        reservePinnedGoalCells(object, position);
        return;
    }
    const bool useLayer = layer != LAYER_GROUND;
    const bool useGround = layer == LAYER_GROUND || atBridgeEnd(object, layer);
    const PathfindFootprint footprint = footprintOf(&object);
    const ICoord2D centre = footprintCentre(footprint, position);
    // The same cell on the same layer is already marked, so repeated calls for an unchanged goal
    // cost little.
    if (layer == object.getDestinationLayer() && centre == ai->getReservedGoalCell())
        return;
    // Must come before the two setters: it reads the old layer and the old cell to find the marks.
    // Called after them, it would search the new place and leave the old marks behind.
    removeGoalReservation(object);
    object.setDestinationLayer(layer);
    ai->setReservedGoalCell(centre);
    paintFootprint(footprint, centre, layer, useLayer, useGround, false, object.getID(), INVALID_ID);
}

// The old reservation is dropped first, even if the unit then turns out not to land, so a flying
// unit that does not land ends with no goal marks at all.
void GridPathfinder::reservePinnedGoalCells(Object& object, const Coord3D& position)
{
    if (isImmobileObstacle(object) || !m_mapReady)
        return;
    removeGoalReservation(object);
    AIUpdateInterface* ai = object.getAI();
    if (ai == nullptr || ai->isDoingGroundMovement() || !ai->landsAtDestination())
        return;
    const PathfindFootprint footprint = footprintOf(&object);
    const ICoord2D centre = footprintCentre(footprint, position);
    ai->setReservedGoalCell(centre);
    const int32_t span = footprint.radius - 1 + (footprint.centerInCell ? 1 : 0);
    for (int32_t x = centre.x - footprint.radius; x <= centre.x + span; ++x)
        for (int32_t y = centre.y - footprint.radius; y <= centre.y + span; ++y)
            if (insideExtent(x, y))
                groundCell(x, y)->setPinnedUnit(m_pool, object.getID(), x, y);
}

// Clears both goal marks and pins, since either kind may have been made under the same remembered
// cell. The object's destination layer must still be the one the goal was reserved on.
void GridPathfinder::removeGoalReservation(Object& object)
{
    AIUpdateInterface* ai = object.getAI();
    if (isImmobileObstacle(object) || ai == nullptr)
        return;
    const ICoord2D old = ai->getReservedGoalCell();
    // Forgotten before the early return, so the AI holds no goal cell even when the map is not
    // ready and no cell can be cleared.
    ai->setReservedGoalCell(NO_CELL);
    if (old.x < 0 || old.y < 0 || !m_mapReady)
        return;
    const PathfindFootprint footprint = footprintOf(&object);
    // Searches with a radius of at least 1. A single-cell unit therefore has the 3 x 3 cells
    // around its goal checked; the id tests below keep other units' marks in place.
    const int32_t d = std::max(footprint.radius, 1);
    const int32_t span = d - 1 + (footprint.centerInCell ? 1 : 0);
    const ObjectID self = object.getID();
    const int32_t layer = object.getDestinationLayer();
    const IRegion2D square = squareOnMap(old, d, span);
    for (int32_t x = square.lo.x; x <= square.hi.x; ++x)
        for (int32_t y = square.lo.y; y <= square.hi.y; ++y) {
            PathfindCell* ground = groundCell(x, y);
            if (ground->getGoalUnitID(m_pool) == self)
                ground->setGoalUnit(m_pool, INVALID_ID, x, y);
            if (ground->getPinnedUnitID(m_pool) == self)
                ground->setPinnedUnit(m_pool, INVALID_ID, x, y);
            // A goal on a raised layer may also have been marked on the ground at a bridge end, so
            // both cells are looked at.
            if (layer != LAYER_GROUND) {
                PathfindCell* onLayer = layerOrGroundCell(layer, x, y);
                if (onLayer != nullptr && onLayer->getGoalUnitID(m_pool) == self)
                    onLayer->setGoalUnit(m_pool, INVALID_ID, x, y);
            }
        }
}

// Keeps the marks of where the unit stands in step with its position. Units moving on the ground
// are marked; others have any mark left from earlier ground movement removed.
void GridPathfinder::updateObjectCells(Object& object, const Coord3D& position)
{
    AIUpdateInterface* ai = object.getAI();
    if (isImmobileObstacle(object) || !m_mapReady || ai == nullptr)
        return;
    if (!ai->isDoingGroundMovement()) {
        const ICoord2D reserved = ai->getReservedPositionCell();
        if (reserved.x >= 0 && reserved.y >= 0)
            removePositionReservation(object);
        return;
    }
    reservePositionCell(object, footprintCentre(footprintOf(&object), position));
}

// Takes the cell from the caller instead of working it out from the position; otherwise it follows
// the same path as updateObjectCells.
void GridPathfinder::restorePositionReservation(Object& object, const ICoord2D& cell)
{
    if (isImmobileObstacle(object) || !m_mapReady || object.getAI() == nullptr)
        return;
    reservePositionCell(object, cell);
}

// Needs an object with an AI and a ready map, which both callers check first.
void GridPathfinder::reservePositionCell(Object& object, const ICoord2D& centre)
{
    AIUpdateInterface* ai = object.getAI();
    const PathfindFootprint footprint = footprintOf(&object);
    const ICoord2D old = ai->getReservedPositionCell();
    // Moving within the same cell changes no marks.
    if (centre == old)
        return;
    const int32_t layer = object.getLayer();
    const bool useLayer = layer != LAYER_GROUND;
    const bool useGround = layer == LAYER_GROUND || atBridgeEnd(object, layer);
    ai->setReservedPositionCell(centre);
    // The old marks are cleared before the new ones are painted. In the other order, cells shared
    // by both footprints would lose their new mark, as they already carry this unit's id.
    if (old.x >= 0 && old.y >= 0)
        paintFootprint(footprint, old, layer, true, layer != LAYER_GROUND, true, INVALID_ID, object.getID());
    // Painted without a condition: a cell that another unit holds as its position is taken over by
    // this one.
    paintFootprint(footprint, centre, layer, useLayer, useGround, true, object.getID(), INVALID_ID);
}

void GridPathfinder::removePositionReservation(Object& object)
{
    AIUpdateInterface* ai = object.getAI();
    if (isImmobileObstacle(object) || !m_mapReady || ai == nullptr)
        return;
    const ICoord2D old = ai->getReservedPositionCell();
    // Forgotten before the test below, so a second call finds nothing and does no work.
    ai->setReservedPositionCell(NO_CELL);
    if (old.x < 0 || old.y < 0)
        return;
    const int32_t layer = object.getLayer();
    paintFootprint(footprintOf(&object), old, layer, true, layer != LAYER_GROUND, true, INVALID_ID, object.getID());
}

void GridPathfinder::removeUnitReservations(Object& object)
{
    removePositionReservation(object);
    removeGoalReservation(object);
}

// Leaves the goal reservation alone; removeUnitReservations drops both.
void GridPathfinder::removeObjectCells(Object& object)
{
    removePositionReservation(object);
}

// --- Goal adjustment ---

bool GridPathfinder::adjustGoalNearby(Object& object, const LocomotorSet& locomotorSet, Coord3D& goal,
                                      const Coord3D* groupDestination)
{
    return adjustGoalNearby(object, PathfindMover::of(locomotorSet), goal, groupDestination);
}

// Searches outwards from the goal for a cell that passes checkGoalCandidate, which writes the new
// goal. If nothing fits, the goal is left as it was and the result is false. Projectiles keep
// their goal unchanged.
bool GridPathfinder::adjustGoalNearby(Object& object, const PathfindMover& mover, Coord3D& goal,
                                      const Coord3D* groupDestination)
{
    if (hasKind(object, "PROJECTILE"))
        return true;
    if (!m_mapReady)
        return false;
    const bool isHuman = isHumanMover(&object);
    const PathfindFootprint footprint = footprintOf(&object);
    // For a group the layer is taken from the shared destination, so members whose own goals
    // differ in height look on the same layer.
    const int32_t layer = layerClosestTo(groupDestination != nullptr ? *groupDestination : goal);
    const bool found = spiralSearch(goalCentre(footprint, goal), [&](int32_t x, int32_t y) {
        return checkGoalCandidate(object, mover, isHuman, x, y, layer, footprint, goal, groupDestination);
    });
    if (found)
        return true;
    // A group search that finds nothing is repeated once as a plain search, without the slide and
    // the cost limit. The null destination ends the recursion there.
    return groupDestination != nullptr && adjustGoalNearby(object, mover, goal, nullptr);
}

// Runs the cheap cell tests first, then the footprint, the reachability and, for groups, the path
// cost. The goal passed in is the point the candidate is compared with, and it is overwritten once
// all tests have passed.
bool GridPathfinder::checkGoalCandidate(Object& object, const PathfindMover& mover, bool isHuman, int32_t x, int32_t y,
                                        int32_t layer, const PathfindFootprint& footprint, Coord3D& goal,
                                        const Coord3D* groupDestination)
{
    const PathfindCell* cell = cellAt(layer, x, y);
    if (cell == nullptr || cell->getType() == CELL_CLIFF || (isHuman && !insideActiveExtent(x, y)))
        return false;
    if (!checkDestination(&object, x, y, layer, footprint.radius, footprint.centerInCell))
        return false;
    Coord3D candidate = cellPosition(x, y, footprint.centerInCell, cell->getLayer());
    if (!hasKind(object, "AIRCRAFT")) {
        const Coord3D& from = *object.getPosition();
        const bool goalReachable = isGoalReachable(mover, from, goal);
        const bool candidateReachable = isGoalReachable(mover, from, candidate);
        // If the unit can reach the goal, it must also reach the candidate. If it cannot, the
        // candidate may be reachable either from the goal or from the unit, so a unit sent to a
        // closed area still gets a place near its goal.
        if (goalReachable ? !candidateReachable : !(isGoalReachable(mover, goal, candidate) || candidateReachable))
            return false;
    }
    if (groupDestination != nullptr) {
        // The candidate may move here, so the cost below is that of the place after the slide.
        slideGoalTowards(object, mover, candidate, *groupDestination);
        // Both distances lose their fraction: 30.6 and 20.2 give 30 + 20 = 50, so a path cost
        // above 70 refuses the candidate. This turns down places that are near the destination but
        // a long way round.
        const float manhattan = std::trunc(std::fabs(groupDestination->x - candidate.x)) +
                                std::trunc(std::fabs(groupDestination->y - candidate.y));
        const int32_t cost = checkPathCost(&object, mover, *groupDestination, candidate);
        if (static_cast<float>(cost) > manhattan * 1.4f)
            return false;
    }
    goal = candidate;
    return true;
}

// Walks from the candidate to the destination and keeps the last cell that passes. The nested
// check gets no group destination, so it does not slide again.
void GridPathfinder::slideGoalTowards(Object& object, const PathfindMover& mover, Coord3D& candidate,
                                      const Coord3D& destination)
{
    const int32_t layer = layerClosestTo(candidate);
    const PathfindFootprint footprint = footprintOf(&object);
    Coord3D best = candidate;
    bool first = true;
    iterateCellsAlongLine(candidate, destination, layer, [&](PathfindCell*, PathfindCell* cell, int32_t x, int32_t y) {
        // The first cell is the candidate's own, which has already passed.
        if (first) {
            first = false;
            return 0;
        }
        // checkGoalCandidate reads this point as its goal and overwrites it on success, so each
        // cell starts again from the unmoved candidate.
        Coord3D at = candidate;
        if (cell->getLayer() == layer && checkGoalCandidate(object, mover, true, x, y, layer, footprint, at, nullptr))
            best = at;
        // The walk goes on past cells that fail, so the result can lie beyond a gap of occupied
        // cells.
        return 0;
    });
    candidate = best;
}

// Looks for a cell to attack from that lies in the same zone as the unit, and so needs no path
// search to judge whether it can be reached. A goal whose centre is off the map fails at once; it
// is not pulled back inside.
bool GridPathfinder::adjustGoalForAttack(Object& object, const PathfindMover& mover, Coord3D& goal)
{
    if (!m_mapReady)
        return false;
    const PathfindFootprint footprint = footprintOf(&object);
    const ICoord2D centre = footprintCentre(footprint, goal);
    if (!insideExtent(centre.x, centre.y))
        return false;
    const int32_t goalLayer = layerClosestTo(goal);
    const PathfindCell* goalCell = cellAt(goalLayer, centre.x, centre.y);
    const PathfindCell* ownCell = cellAtClampedPosition(object.getLayer(), *object.getPosition());
    if (goalCell == nullptr || ownCell == nullptr)
        return false;
    const bool isCrusher = object.getCrusherLevel() > 0;
    // A unit standing in an obstacle cell compares zones as if obstacles were absent. Both sides
    // of each comparison go through zoneOf, so they are always mapped alike.
    const bool throughObstacles = ownCell->getType() == CELL_OBSTACLE;
    const auto zoneOf = [&](uint16_t zone) {
        if (throughObstacles)
            zone = m_zones.zoneIgnoringObstacles(zone);
        return m_zones.effectiveZone(mover.surfaces, isCrusher, zone);
    };
    const uint16_t own = zoneOf(ownCell->getZone());
    // A goal that already fits is kept exactly, without being moved to the cell's centre.
    if (zoneOf(goalCell->getZone()) == own &&
        checkDestination(&object, centre.x, centre.y, goalLayer, footprint.radius, footprint.centerInCell))
        return true;
    return spiralSearch(centre, [&](int32_t x, int32_t y) {
        const PathfindCell* cell = cellAt(goalLayer, x, y);
        if (cell == nullptr)
            return false;
        const PathfindCellType type = cell->getType();
        if (type == CELL_OBSTACLE || type == CELL_BRIDGE_IMPASSABLE || type == CELL_IMPASSABLE ||
            zoneOf(cell->getZone()) != own)
            return false;
        // Written before the last test, so after a failed search the goal may hold a refused cell.
        // Its value counts when the result is true.
        goal = cellPosition(x, y, footprint.centerInCell, goalLayer);
        return checkDestination(&object, x, y, goalLayer, footprint.radius, footprint.centerInCell);
    });
}

// Searches for a landing place on the layer nearest to the position. The position is changed when
// a cell is accepted.
bool GridPathfinder::adjustToLandingDestination(Object& object, Coord3D& position)
{
    if (!m_mapReady)
        return false;
    if (TheTerrainLogic != nullptr) {
        Region3D largest{};
        TheTerrainLogic->getLargestExtent(largest);
        const auto inside = [&](const Coord3D& p) {
            return p.x >= largest.lo.x && p.y >= largest.lo.y && p.x <= largest.hi.x && p.y <= largest.hi.y;
        };
        // When both the target and the unit are beyond the largest extent, the position is
        // accepted untouched. An extent without width is ignored.
        if (largest.hi.x > largest.lo.x && !inside(position) && !inside(*object.getPosition()))
            return true;
    }
    const PathfindFootprint footprint = footprintOf(&object);
    const int32_t layer = layerClosestTo(position);
    return spiralSearch(goalCentre(footprint, position), [&](int32_t x, int32_t y) {
        const PathfindCell* cell = cellAt(layer, x, y);
        if (cell == nullptr)
            return false;
        const PathfindCellType type = cell->getType();
        if (type == CELL_WATER || type == CELL_CLIFF || type == CELL_IMPASSABLE)
            return false;
        // Asked without the object on purpose of strictness: a landing unit would have just pins
        // checked, while a null object is also refused by obstacles and by any reserved goal.
        if (!checkDestination(nullptr, x, y, layer, footprint.radius, footprint.centerInCell))
            return false;
        position = cellPosition(x, y, footprint.centerInCell, cell->getLayer());
        return true;
    });
}

// Always leaves a goal on a cell position once the map is ready, and loosens its demands step by
// step: the goal's own cell, a free neighbour, then for single-cell units a cell no one else has
// as goal, and last a cell without a unit settled on its goal.
void GridPathfinder::snapGoalToFreeCell(Object& object, Coord3D& goal)
{
    if (!m_mapReady)
        return;
    const PathfindFootprint footprint = footprintOf(&object);
    const ICoord2D centre = goalCentre(footprint, goal);
    const int32_t layer = layerClosestTo(goal);
    const Coord3D own = cellPosition(centre.x, centre.y, footprint.centerInCell, LAYER_GROUND);
    // Set first, so that each later step that finds nothing falls back to this cell.
    goal = own;
    if (checkDestination(&object, centre.x, centre.y, layer, footprint.radius, footprint.centerInCell))
        return;
    // Takes the first fit in column order from the low corner, not the nearest one.
    for (int32_t x = centre.x - 1; x <= centre.x + 1; ++x)
        for (int32_t y = centre.y - 1; y <= centre.y + 1; ++y)
            if (checkDestination(&object, x, y, layer, footprint.radius, footprint.centerInCell)) {
                goal = cellPosition(x, y, footprint.centerInCell, LAYER_GROUND);
                return;
            }
    // Wider units stop here and keep the centre cell, because the looser tests below look at one
    // cell and not at a footprint.
    if (footprint.radius != 0)
        return;
    const auto firstOf = [&](const std::function<bool(const PathfindCell&)>& accept) {
        for (int32_t x = centre.x - 1; x <= centre.x + 1; ++x)
            for (int32_t y = centre.y - 1; y <= centre.y + 1; ++y) {
                const PathfindCell* cell = layerOrGroundCell(layer, x, y);
                if (cell != nullptr && accept(*cell)) {
                    goal = cellPosition(x, y, footprint.centerInCell, LAYER_GROUND);
                    return true;
                }
            }
        return false;
    };
    const ObjectID self = object.getID();
    if (firstOf([&](const PathfindCell& cell) {
            return !cell.hasInfo() || cell.getGoalUnitID(m_pool) == INVALID_ID || cell.getGoalUnitID(m_pool) == self;
        }))
        return;
    // The result is not needed: if this finds nothing either, the goal already holds its own cell.
    firstOf([](const PathfindCell& cell) { return cell.getUnits() != UNITS_GOAL_AND_PRESENT; });
}

// Works with no test of whether the cell is free. For even footprints the point is the one near
// the cell's low corner, and the height is that of the ground.
void GridPathfinder::snapToCellCentre(const Object& object, Coord3D& position) const
{
    const PathfindFootprint footprint = footprintOf(&object);
    const ICoord2D centre = goalCentre(footprint, position);
    position = cellPosition(centre.x, centre.y, footprint.centerInCell, LAYER_GROUND);
}

// On failure out is all zero, so the result must be checked before the point is used.
bool GridPathfinder::goalCellPosition(const Object& object, Coord3D& out) const
{
    out = Coord3D{0.0f, 0.0f, 0.0f};
    const AIUpdateInterface* ai = object.getAI();
    if (ai == nullptr)
        return false;
    const ICoord2D cell = ai->getReservedGoalCell();
    if (cell.x < 0 || cell.y < 0)
        return false;
    out = cellPosition(cell.x, cell.y, footprintOf(&object).centerInCell, LAYER_GROUND);
    return true;
}

// --- Asking allies to step aside ---

bool GridPathfinder::askToMoveAside(Object& object, const Object* unit, bool checkAttack)
{
    // The null test lets callers pass the result of findObject directly.
    if (unit == nullptr || unit == &object || object.getRelationshipTo(unit) != ALLIES)
        return false;
    AIUpdateInterface* ai = unit->getAI();
    // Units that are busy or already moving are left alone. Attacking ones are spared just when
    // checkAttack is set.
    if (ai == nullptr || ai->isBusyOrMoving() || ai->isBusy() || (checkAttack && ai->isAttacking()))
        return false;
    if (unit->testStatus(OBJECT_STATUS_USING_ABILITY))
        return false;
    // Not each AI takes commands; one that lacks the interface cannot be asked, and the answer is
    // false.
    auto* commands = dynamic_cast<AICommandInterface*>(ai);
    if (commands == nullptr)
        return false;
    commands->commandMoveOutOfTheWay(&object, CMD_FROM_AI);
    return true;
}

// Checks the footprint at each path node, from the last back to but not including the first, and
// asks the allies found there to move. True means that the path was gone through, not that someone
// agreed to move.
bool GridPathfinder::moveAlliesAwayFromPath(Object& object, const Path& path)
{
    if (!m_mapReady)
        return false;
    // Dozers and harvesters always ask; other units do so when the path itself is marked as
    // blocked by allies.
    if (!hasKind(object, "DOZER") && !hasKind(object, "HARVESTER") && !path.isBlockedByAllies())
        return false;
    // The depth is put back when this leaves scope, on each return. With a limit of 2, a first
    // request and one nested in it run, while a third level reaches 3 and returns false, so units
    // cannot keep pushing each other without end.
    LatchRestore<int32_t> depth(m_moveAsideDepth, m_moveAsideDepth + 1);
    if (m_moveAsideDepth > MAX_MOVE_ASIDE_DEPTH)
        return false;
    const AIUpdateInterface* ownAI = object.getAI();
    const ObjectID ignored = ownAI != nullptr ? ownAI->getIgnoredObstacleID() : INVALID_ID;
    const PathfindFootprint footprint = footprintOf(&object);
    const bool infantry = hasKind(object, "INFANTRY");
    const int32_t span = footprint.radius - 1 + (footprint.centerInCell ? 1 : 0);
    // A unit covering several nodes or cells is found repeatedly, and askToMoveAside then decides
    // again from its current state.
    for (const PathNode* node = path.getLastNode(); node != nullptr && node != path.getFirstNode();
         node = node->getPrevious()) {
        const ICoord2D at{cellCoordinate(node->getPosition().x), cellCoordinate(node->getPosition().y)};
        for (int32_t x = at.x - footprint.radius; x <= at.x + span; ++x)
            for (int32_t y = at.y - footprint.radius; y <= at.y + span; ++y) {
                const PathfindCell* cell = layerOrGroundCell(node->getLayer(), x, y);
                if (cell == nullptr)
                    continue;
                const ObjectID standing = cell->getPosUnitID(m_pool);
                if (standing == INVALID_ID || standing == object.getID() || standing == ignored)
                    continue;
                const Object* unit = findObject(standing);
                if (unit == nullptr)
                    continue;
                const bool unitInfantry = hasKind(*unit, "INFANTRY");
                // Infantry never asks infantry, and asks other units just when the path is blocked
                // by allies. A mover that is not infantry asks both.
                if ((infantry && unitInfantry) || (infantry && !unitInfantry && !path.isBlockedByAllies()))
                    continue;
                // Passing true leaves allies in the middle of an attack where they are.
                askToMoveAside(object, unit, true);
            }
    }
    return true;
}

// Asks along the straight line to the goal, one cell wide, where moveAlliesAwayFromPath uses the
// nodes of a path and the whole footprint. Attacking allies are asked too.
void GridPathfinder::moveAlliesOffLine(Object& object, const Coord3D& goal)
{
    if (!m_mapReady)
        return;
    int32_t layer = object.getLayer();
    // From the ground the layer is taken from the goal, so a line leading onto a bridge finds the
    // units standing there.
    if (layer == LAYER_GROUND)
        layer = layerClosestTo(goal);
    const AIUpdateInterface* ownAI = object.getAI();
    const ObjectID ignored = ownAI != nullptr ? ownAI->getIgnoredObstacleID() : INVALID_ID;
    iterateCellsAlongLine(*object.getPosition(), goal, layer, [&](PathfindCell*, PathfindCell* cell, int32_t, int32_t) {
        const ObjectID standing = cell->getPosUnitID(m_pool);
        if (standing != INVALID_ID && standing != object.getID() && standing != ignored)
            askToMoveAside(object, findObject(standing), false);
        // Zero keeps the walk going, so all units on the line are asked and not just the first.
        return 0;
    });
}

// --- Path cost ---

int32_t GridPathfinder::checkPathCost(const Object* object, const PathfindMover& mover, const Coord3D& from,
                                      const Coord3D& to)
{
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_COST);
    // Without a map the cost is 0 and not NO_PATH_COST, so a caller that compares costs does not
    // refuse the place for this reason.
    if (!m_mapReady)
        return 0;
    if (object == nullptr)
        return NO_PATH_COST;
    const bool isCrusher = object->getCrusherLevel() > 0;
    const int32_t layer = object->getLayer();
    PathfindCell* target = cellAtClampedPosition(layerClosestTo(to), to);
    PathfindCell* first = cellAtWorld(layer, from);
    // The start cell must itself be valid for the mover; the target is tested when the search
    // reaches it from a neighbour.
    if (target == nullptr || first == nullptr || !validMovementPosition(isCrusher, mover.surfaces, first))
        return NO_PATH_COST;
    ICoord2D targetAt;
    ICoord2D firstAt;
    worldToCell(to, &targetAt);
    worldToCell(from, &firstAt);
    if (!target->allocateInfo(m_pool, targetAt.x, targetAt.y))
        return NO_PATH_COST;
    if (!first->allocateInfo(m_pool, firstAt.x, firstAt.y)) {
        // The target's record was taken just before and must be given back on this way out too.
        target->releaseInfo(m_pool);
        return NO_PATH_COST;
    }
    const PathfindCellInfo& goal = *target->getInfo(m_pool);
    // The search goes by cost so far plus an estimate to the target. The target needs its record
    // beforehand because the estimate reads it.
    startOpenList(first->getInfo(m_pool), estimate(*first->getInfo(m_pool), goal));
    static constexpr int32_t DELTAS[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    int32_t taken = 0;
    int32_t result = NO_PATH_COST;
    bool outOfRecords = false;
    while (!m_openList.empty() && !outOfRecords) {
        PathfindCellInfo* parent = popBestOpen();
        putOnClosedList(parent);
        if (parent->cell == target) {
            // The estimate is part of totalCost; the number is copied here, before the records are
            // released.
            result = parent->totalCost;
            break;
        }
        // Past the limit no more cells are opened, but the open list is still emptied. A target
        // already on it can therefore still be found.
        if (taken > PATH_COST_RECORD_LIMIT)
            continue;
        bool passable[8] = {};
        const int32_t onLayer = parent->cell->getLayer();
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t nx = parent->x + DELTAS[i][0];
            const int32_t ny = parent->y + DELTAS[i][1];
            // A diagonal needs at least one of its two sides to be passable. Entry 4, (1, 1),
            // looks at sides 0 and 1; entry 7, (1, -1), looks at 3 and, through the remainder, 0.
            // The straight steps must come first in the table for this to work.
            if (i >= 4 && !passable[i - 4] && !passable[(i - 3) % 4])
                continue;
            PathfindCell* cell = onLayer >= LAYER_TOP ? cellAt(onLayer, nx, ny) : cellAt(LAYER_GROUND, nx, ny);
            if (cell == nullptr || !validMovementPosition(isCrusher, mover.surfaces, cell))
                continue;
            // Set before the closed test: a neighbour already dealt with still opens the way for
            // the diagonals beside it.
            passable[i] = true;
            if (const PathfindCellInfo* info = cell->getInfo(m_pool); info != nullptr && info->closed)
                continue;
            // Read before allocateInfo. The target has a record from the start without being open,
            // so having a record alone does not show that a cell was reached.
            const bool fresh = !cell->hasInfo() || !cell->getInfo(m_pool)->open;
            if (!cell->allocateInfo(m_pool, nx, ny)) {
                // With no records left the search stops without a result, but still passes through
                // the clean-up below.
                outOfRecords = true;
                break;
            }
            PathfindCellInfo* info = cell->getInfo(m_pool);
            const uint16_t cost = costTo(*info, parent, cell->isNearCliff());
            // A cell already open is changed just for a lower cost; on a tie the earlier parent
            // stays.
            if (!fresh && cost >= info->costSoFar)
                continue;
            if (fresh)
                ++taken;
            info->costSoFar = cost;
            info->parent = parent;
            // Capped to fit 16 bits: 65000 + 1000 becomes 65535 instead of wrapping round to 464,
            // which would move a costly cell to the front.
            info->totalCost = static_cast<uint16_t>(std::min<int32_t>(0xFFFF, cost + estimate(*info, goal)));
            // Taken off before it is put back, so a cell with a new cost moves to its new place
            // and is not listed twice.
            removeFromLists(info);
            putOnOpenList(info);
        }
    }
    // Each way out of the loop comes through here, so the records of both ends and of the lists
    // are given back whether or not a path was found.
    first->releaseInfo(m_pool);
    target->releaseInfo(m_pool);
    cleanOpenAndClosedLists();
    return result;
}
