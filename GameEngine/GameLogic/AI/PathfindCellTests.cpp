// GridPathfinder: the single-cell tests, footprints and the stepped line walk with its line tests.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RegionClip.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool isInfantry(const Object& object)
{
    // Being static, the kind bit is looked up by name on the first call and kept, which matters
    // because checkForMovement asks this inside its cell loop.
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    return object.hasKindOf(infantry);
}

// The crush test at relationship level 2: the mover's crusher level beats the other's crushable
// level.
bool canCrush(const Object& mover, const Object& other)
{
    // A mover at level 0 crushes nothing, and equal levels do not crush either: level 2 against
    // crushable level 2 fails, against 1 it passes.
    return mover.getCrusherLevel() > 0 && mover.getCrusherLevel() > other.getCrushableLevel();
}

using LogicHelpers::findObject;

// Gives INVALID_ID for a null object or one without an AI, so callers need no checks of their own.
// They must still keep INVALID_ID from matching a cell that carries no id.
ObjectID ignoredObstacleOf(const Object* object)
{
    return object != nullptr && object->getAI() != nullptr ? object->getAI()->getIgnoredObstacleID() : INVALID_ID;
}

} // namespace

// Turns the bounding circle into a square of whole cells, at most five wide. The width is 2 *
// radius, plus one when centerInCell is set: {1, false} is two cells wide and {1, true} is three.
// An even width has no middle cell, so its centre lies on a cell corner.
PathfindFootprint GridPathfinder::footprintOf(const Object* object)
{
    if (object == nullptr)
        return {0, true};
    float diameter = 2.0f * object->getGeometryInfo().getBoundingCircleRadius();
    // A unit wider than one cell is measured as at least 20 units across; smaller ones keep their
    // real diameter.
    if (diameter > PATHFIND_CELL_SIZE)
        diameter = std::max(diameter, 20.0f);
    // Adding 0.3 before the floor rounds up from a fraction of 0.7: a diameter of 2.5 cells gives
    // floor(2.8) = 2, and 2.8 cells gives floor(3.1) = 3.
    int32_t cells = static_cast<int32_t>(std::floor(diameter / PATHFIND_CELL_SIZE + 0.3f));
    if (cells <= 0)
        cells = 1;
    // An odd count has a middle cell. Two cells give {1, false}, three give {1, true} and five
    // give {2, true}.
    PathfindFootprint footprint{cells / 2, (cells & 1) != 0};
    // Six cells would give radius 3, so that and anything larger is cut to the five-cell footprint
    // {2, true}.
    if (footprint.radius > 2)
        footprint = {2, true};
    return footprint;
}

Coord3D GridPathfinder::cellPosition(int32_t x, int32_t y, bool centerInCell, int32_t layer) const
{
    const float offset = centerInCell ? 0.5f : 0.05f;
    Coord3D pos{(static_cast<float>(x) + offset) * PATHFIND_CELL_SIZE,
                (static_cast<float>(y) + offset) * PATHFIND_CELL_SIZE, 0.0f};
    // Without terrain logic the height stays 0.
    if (TheTerrainLogic != nullptr)
        pos.z = TheTerrainLogic->getLayerHeight(pos.x, pos.y, layer);
    return pos;
}

PathfindCell* GridPathfinder::cellAtClampedPosition(int32_t layer, const Coord3D& pos)
{
    ICoord2D cell;
    worldToCell(pos, &cell);
    return cellAt(layer, cell.x, cell.y);
}

// Works on whole cells, so an end whose cell the clipping leaves alone keeps its exact position.
// An end that is moved lands near the low corner of its new cell, and its z is not adjusted.
void GridPathfinder::clipToMap(Coord3D* from, Coord3D* to) const
{
    const ICoord2D fromCell{cellCoordinate(from->x), cellCoordinate(from->y)};
    const ICoord2D toCell{cellCoordinate(to->x), cellCoordinate(to->y)};
    ICoord2D clippedFrom;
    ICoord2D clippedTo;
    // When clipping reports failure, both points stay as the caller gave them.
    if (!clipLineToRegion(fromCell, toCell, clippedFrom, clippedTo, m_extent))
        return;
    const auto moveTo = [](Coord3D* point, const ICoord2D& cell) {
        point->x = (static_cast<float>(cell.x) + 0.05f) * PATHFIND_CELL_SIZE;
        point->y = (static_cast<float>(cell.y) + 0.05f) * PATHFIND_CELL_SIZE;
    };
    if (clippedFrom != fromCell)
        moveTo(from, clippedFrom);
    if (clippedTo != toCell)
        moveTo(to, clippedTo);
}

// Answers for the single cell under the position and not for a footprint. A position without a
// cell is refused.
bool GridPathfinder::isCellUsableForSurfaces(int32_t layer, const Locomotor& locomotor, const Coord3D& position)
{
    const PathfindCell* cell = cellAtWorld(layer, position);
    if (cell == nullptr)
        return false;
    // These two types are accepted before the locomotor is asked, so a true result does not prove
    // that its surfaces cover the cell.
    if (cell->getType() == CELL_OBSTACLE || cell->getType() == CELL_IMPASSABLE)
        return true;
    // One shared surface bit is enough; the locomotor need not cover all the surfaces of the cell
    // type.
    return (locomotor.getLegalSurfaces() & surfacesForCellType(cell->getType())) != 0;
}

Locomotor* GridPathfinder::chooseLocomotorForCell(int32_t layer, const LocomotorSet& set, const Coord3D& position)
{
    const PathfindCell* cell = cellAtWorld(layer, position);
    // Where there is no cell, the choice is made as if for ground and air surfaces.
    const uint32_t surfaces = cell != nullptr ? surfacesForCellType(cell->getType()) : SURFACE_GROUND | SURFACE_AIR;
    return set.findBySurfaces(surfaces);
}

// The result and the fields of check must be read together. False means that a footprint cell is
// missing or that an ally without an AI stands there. True means just that the scan finished:
// allies, blockers and reserved goals are reported in the fields, and the caller decides which of
// them matter.
bool GridPathfinder::checkForMovement(const Object* object, MovementCheck& check)
{
    // The findings are reset before any return, so a check that is used again cannot carry old
    // results.
    check.alliesFound = 0;
    check.blocked = false;
    check.allyMovingThrough = false;
    check.goalReserved = false;
    if (object == nullptr)
        return true;
    // The footprint runs from centre - radius to centre + span. Radius 1 covers x - 1 to x when it
    // is even (span 0), and x - 1 to x + 1 when it has a middle cell (span 1).
    const int32_t span = check.radius - 1 + (check.centerInCell ? 1 : 0);
    // Most footprints lie on the ground inside the map and hold no units: the grid's unit bits say so.
    if (footprintHoldsNoUnits(check.layer, check.cellX, check.cellY, check.radius, check.centerInCell))
        return true;
    // Asked of the unit's AI only once a cell holds units: most footprints are empty.
    ObjectID ignoreID = INVALID_ID;
    // A separate flag is needed because INVALID_ID is itself a possible answer and cannot mean
    // "not asked yet".
    bool ignoreKnown = false;
    ObjectID allies[5]; // only the first rememberedAllies are read
    int32_t rememberedAllies = 0;
    for (int32_t x = check.cellX - check.radius; x <= check.cellX + span; ++x)
        for (int32_t y = check.cellY - check.radius; y <= check.cellY + span; ++y) {
            const PathfindCell* cell = layerOrGroundCell(check.layer, x, y);
            if (cell == nullptr)
                return false;
            const PathfindCellUnits units = cell->getUnits();
            if (units == UNITS_NONE)
                continue;
            // Noted before the unit is identified, so a goal cell counts whoever reserved it, the
            // mover included.
            if (units == UNITS_GOAL || units == UNITS_GOAL_OTHER_PRESENT)
                check.goalReserved = true;
            if (!ignoreKnown) {
                ignoreID = ignoredObstacleOf(object);
                ignoreKnown = true;
            }
            const ObjectID standing = cell->getPosUnitID(m_pool);
            if (standing == object->getID() || standing == ignoreID)
                continue;
            const Object* unit = findObject(standing);
            // A unit standing on its own goal is always considered. One that is present without
            // that counts when considerTransient is set. A cell that is just a goal leaves this
            // false and goes no further.
            bool considered = units == UNITS_GOAL_AND_PRESENT;
            if (units == UNITS_PRESENT || units == UNITS_GOAL_OTHER_PRESENT) {
                // Noted even when considerTransient is off, so the caller still learns that an
                // ally is passing through.
                if (unit != nullptr && object->getRelationshipTo(unit) == ALLIES)
                    check.allyMovingThrough = true;
                considered = check.considerTransient;
            }
            // Infantry does not hinder infantry, friend or foe. A standing id whose object can no
            // longer be found is skipped as well.
            if (!considered || unit == nullptr || unit->getID() == ignoreID ||
                (isInfantry(*unit) && isInfantry(*object)))
                continue;
            if (object->getRelationshipTo(unit) == ALLIES) {
                // Such an ally ends the whole scan, so the fields may then cover just part of the
                // footprint.
                if (unit->getAI() == nullptr)
                    return false;
                // A wide ally covers several cells; remembering its id keeps it from being counted
                // for each of them. An ally on four cells adds 1, as long as it is among the five
                // remembered.
                const bool known =
                    std::find(allies, allies + rememberedAllies, unit->getID()) != allies + rememberedAllies;
                if (!known) {
                    ++check.alliesFound;
                    if (rememberedAllies < 5)
                        allies[rememberedAllies++] = unit->getID();
                }
            } else if (!canCrush(*object, *unit)) {
                // The scan goes on after a blocker, so the ally count and the other flags still
                // cover the remaining cells.
                check.blocked = true;
            }
        }
    return true;
}

// Tells whether the footprint centred on (x0, y0) could be a stopping place. It looks at who has
// reserved a cell as goal, not at who merely stands on it. A null object is allowed and gives the
// strictest answer: no obstacle is ignored and another unit's goal refuses, whatever the
// relationship.
bool GridPathfinder::checkDestination(const Object* object, int32_t x0, int32_t y0, int32_t layer, int32_t radius,
                                      bool centerInCell)
{
    const ObjectID ignoreID = ignoredObstacleOf(object);
    const ObjectID self = object != nullptr ? object->getID() : INVALID_ID;
    // Aircraft and hovercraft land over anything; only another unit's pinned landing spot refuses them.
    const bool lands = object != nullptr && object->getAI() != nullptr && object->getAI()->landsAtDestination();
    const int32_t span = radius - 1 + (centerInCell ? 1 : 0);
    for (int32_t x = x0 - radius; x <= x0 + span; ++x)
        for (int32_t y = y0 - radius; y <= y0 + span; ++y) {
            const PathfindCell* cell = layerOrGroundCell(layer, x, y);
            if (cell == nullptr)
                return false;
            if (lands) {
                // For a landing unit this is the whole test: cell type, obstacles and ground goals
                // are not looked at, but the cell must exist.
                if (cell->isPinned() && cell->getPinnedUnitID(m_pool) != self)
                    return false;
                continue;
            }
            const PathfindCellType type = cell->getType();
            // An obstacle passes just when it is the one the unit was told to ignore. The
            // INVALID_ID check stops a unit with nothing to ignore from matching an obstacle cell
            // without an id.
            if (type == CELL_OBSTACLE && !(ignoreID != INVALID_ID && cell->getObstacleID(m_pool) == ignoreID))
                return false;
            if (type == CELL_BRIDGE_IMPASSABLE || type == CELL_IMPASSABLE)
                return false;
            if (cell->getUnits() == UNITS_NONE)
                continue;
            const ObjectID goal = cell->getGoalUnitID(m_pool);
            if (goal == INVALID_ID || goal == self || goal == ignoreID)
                continue;
            // Without an object there is no relationship to ask about, so any goal held here
            // refuses.
            if (object == nullptr)
                return false;
            const Object* other = findObject(goal);
            // A goal left by an object that no longer exists holds nothing.
            if (other == nullptr)
                continue;
            // An ally's goal refuses even while the ally is still on its way. Another side's goal
            // refuses once its unit stands on it and cannot be crushed.
            if (object->getRelationshipTo(other) == ALLIES)
                return false;
            if (cell->getUnits() == UNITS_GOAL_AND_PRESENT && !canCrush(*object, *other))
                return false;
        }
    return true;
}

// Tries squares around the cell from width downwards in steps of two and returns the first that is
// clear. For width 4 it tries 4 x 4, then 2 x 2, then the cell alone, giving 4, 2 or 1; 0 means
// that even the cell is blocked.
int32_t GridPathfinder::clearanceAt(bool isCrusher, int32_t x0, int32_t y0, int32_t layer, int32_t width)
{
    for (int32_t n = width; n >= 0; n -= 2) {
        const int32_t h = n / 2;
        // The square runs from x0 - h to x0 + e - 1. The lower bound of 1 on e keeps the cell
        // itself in the scan when h is 0.
        const int32_t e = std::max(h, 1);
        bool blocked = false;
        for (int32_t x = x0 - h; x <= x0 + e - 1 && !blocked; ++x)
            for (int32_t y = y0 - h; y <= y0 + e - 1; ++y) {
                // Corners are left out from 4 x 4 upwards, so that square tests 12 cells. The 2 x
                // 2 square tests all four, since each of its cells is a corner.
                const bool corner = (x == x0 - h || x == x0 + e - 1) && (y == y0 - h || y == y0 + e - 1);
                if (h > 1 && corner)
                    continue;
                const PathfindCell* cell = layerOrGroundCell(layer, x, y);
                // A square that leaves the map ends the search with 0 at once; smaller squares
                // that would fit are not tried.
                if (cell == nullptr)
                    return 0;
                // A crusher may pass a fence obstacle. Any other cell that is not clear blocks.
                bool blocks = cell->getType() != CELL_CLEAR &&
                              !(isCrusher && cell->getType() == CELL_OBSTACLE && cell->isObstacleFence(m_pool));
                // Units count when they stand on their own goal, and just for squares wider than
                // one cell; the last, single-cell try looks at the terrain alone.
                if (!blocks && n > 1 && cell->getUnits() == UNITS_GOAL_AND_PRESENT)
                    if (const Object* unit = findObject(cell->getPosUnitID(m_pool)))
                        blocks = isCrusher ? unit->getCrushableLevel() > 1 : unit->getCrushableLevel() != 0;
                if (blocks) {
                    blocked = true;
                    break;
                }
            }
        if (!blocked)
            return h == 0 ? 1 : 2 * h;
    }
    return 0;
}

// Starts an empty memo for line tests. The memo is indexed by cell alone, so answers may be shared
// just between tests that agree on object, surfaces, footprint and flags. Opening a scope inside
// another empties the memo, and the inner end turns it off for both.
GridPathfinder::LineTestMemoScope::LineTestMemoScope(GridPathfinder& pathfinder) : m_pathfinder(pathfinder)
{
    // One bit per cell, rounded up to whole words: 130 cells need (130 + 63) / 64 = 3 words.
    const std::size_t words = (pathfinder.m_map.size() + 63) / 64;
    // With an unchanged map size, just the words written since the last clearing are zeroed, which
    // spares a pass over the whole map.
    if (pathfinder.m_lineTestKnown.size() == words) {
        for (const uint32_t word : pathfinder.m_lineTestKnownWords)
            pathfinder.m_lineTestKnown[word] = 0;
    } else {
        pathfinder.m_lineTestKnown.assign(words, 0);
    }
    pathfinder.m_lineTestKnownWords.clear();
    // The blocked bits need no clearing, because they are read after the matching known bit has
    // been set, and that step writes them.
    pathfinder.m_lineTestBlocked.resize(words);
    pathfinder.m_lineTestMemoOn = true;
    pathfinder.m_lineTestKeySet = false;
    // Forgets the old blockers, so walkLineTest does not begin with cells found under another
    // query.
    pathfinder.m_lineTestBlockerCount = 0;
}

GridPathfinder::LineTestMemoScope::~LineTestMemoScope()
{
    // The bits stay as they are; the next scope clears them through the list of written words.
    m_pathfinder.m_lineTestMemoOn = false;
}

bool GridPathfinder::isLinePassable(const Object* object, uint32_t surfaces, int32_t layer, const Coord3D& from,
                                    const Coord3D& to, int32_t radius, bool centerInCell, bool considerTransient,
                                    bool allowNearCliff)
{
    ICoord2D fromCell;
    ICoord2D toCell;
    worldToCell(from, &fromCell);
    worldToCell(to, &toCell);
    return isLinePassable(object, surfaces, layer, fromCell, toCell, radius, centerInCell, considerTransient,
                          allowNearCliff);
}

bool GridPathfinder::walkLineTest(const Object* object, uint32_t surfaces, int32_t layer, ICoord2D fromCell,
                                  ICoord2D toCell, int32_t radius, bool centerInCell, bool considerTransient,
                                  bool allowNearCliff, bool memo)
{
    const bool isCrusher = object != nullptr && object->getCrusherLevel() > 0;
    // A ground line whose cells' footprints all lie inside the map (the line keeps to the box of its
    // ends): a footprint is looked up in the grid's unit bits, and one without units passes
    // checkForMovement finding nothing, so it is not asked.
    const int32_t span = radius - 1 + (centerInCell ? 1 : 0);
    const PathfindUnitCells& units = m_pool.unitCells();
    const PathfindUnitCells::Box footprint = units.box(radius, radius + span + 1, radius + span + 1);
    // The unit bits describe the ground grid, so the layers from LAYER_TOP to LAYER_LAST are left
    // out. Testing two opposite corners is enough, as the extent is a rectangle and the line stays
    // within the box of its ends.
    const bool unitBitsCover =
        footprint.readable && (layer < LAYER_TOP || layer > LAYER_LAST) && !m_map.empty() &&
        insideExtent(std::min(fromCell.x, toCell.x) - radius, std::min(fromCell.y, toCell.y) - radius) &&
        insideExtent(std::max(fromCell.x, toCell.x) + span, std::max(fromCell.y, toCell.y) + span);
    const auto unitsBlock = [&](int32_t x, int32_t y) {
        MovementCheck check;
        check.cellX = x;
        check.cellY = y;
        check.layer = layer;
        check.radius = radius;
        check.centerInCell = centerInCell;
        check.considerTransient = considerTransient;
        check.surfaces = surfaces;
        // Stricter than checkForMovement itself: a single ally or a reserved goal is enough to
        // refuse the line. An ally that is just moving through does not refuse it.
        return !checkForMovement(object, check) || check.alliesFound > 0 || check.blocked || check.goalReserved;
    };
    // Asked of every cell the walk meets: kept in the walk's loop.
    const auto blocks = [&](const PathfindCell* previous, const PathfindCell* cell, int32_t x, int32_t y)
        __attribute__((always_inline))
    {
        // Without a unit nothing stands in the way.
        if (object != nullptr &&
            !(unitBitsCover &&
              !units.anyAround(footprint, static_cast<std::size_t>(x) * static_cast<std::size_t>(m_columnHeight) +
                                              static_cast<std::size_t>(y))) &&
            unitsBlock(x, y))
            return true;
        if (cell->isNearCliff() && !allowNearCliff)
            return true;
        // Along a bridge or other raised layer, a clear cell that follows a cell of the same layer
        // passes without the surface test. The first cell, and one where the layer changes, still
        // take it.
        if (previous != nullptr && cell->getLayer() != LAYER_GROUND && previous->getLayer() == cell->getLayer() &&
            cell->getType() == CELL_CLEAR)
            return false;
        return !validMovementPosition(isCrusher, surfaces, cell);
    };
    // The memo's answer for the ground cell at (x, y), found and kept on first ask; a blocked cell
    // becomes the latest known blocker.
    const auto blocksKept = [&](const PathfindCell* previous, const PathfindCell* cell, int32_t x, int32_t y) {
        // A walk over the ground layer meets ground cells only: the index needs no look at the cell.
        const std::size_t index =
            static_cast<std::size_t>(x) * static_cast<std::size_t>(m_columnHeight) + static_cast<std::size_t>(y);
        // Cell index 130 is found in word 2 (130 / 64), bit 2 (130 % 64).
        const std::size_t word = index / 64;
        const uint64_t bit = uint64_t{1} << (index % 64);
        if ((m_lineTestKnown[word] & bit) == 0) {
            // The word is listed before its first bit is set, so it is listed once, and the next
            // scope knows to clear it.
            if (m_lineTestKnown[word] == 0)
                m_lineTestKnownWords.push_back(static_cast<uint32_t>(word));
            m_lineTestKnown[word] |= bit;
            if (blocks(previous, cell, x, y))
                m_lineTestBlocked[word] |= bit;
            else
                m_lineTestBlocked[word] &= ~bit;
        }
        if ((m_lineTestBlocked[word] & bit) == 0)
            return false;
        // The count keeps growing and its remainder picks the slot, so the newest blocker
        // overwrites the oldest once the array is full.
        m_lineTestBlockers[m_lineTestBlockerCount++ % LINE_TEST_BLOCKERS] = ICoord2D{x, y};
        return true;
    };
    // A line that passes beside the latest blocker mostly meets the obstacle it belongs to next to
    // it: the cells next to that blocker that lie on the line are asked first (a cell's answer does
    // not depend on the order the cells are asked in), and only a line that none of them refuses
    // is walked.
    if (memo && m_lineTestBlockerCount > 0) {
        static constexpr int32_t NEIGHBOURS[8][2] = {{1, 0}, {0, 1},  {-1, 0},  {0, -1},
                                                     {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
        // The count already points past the last entry, hence the - 1.
        const ICoord2D latest = m_lineTestBlockers[(m_lineTestBlockerCount - 1) % LINE_TEST_BLOCKERS];
        for (const auto& step : NEIGHBOURS) {
            const ICoord2D near{latest.x + step[0], latest.y + step[1]};
            // The map test comes first because groundCell is asked for the cell right after.
            // Passing no previous cell changes nothing here: it matters just for cells off the
            // ground layer.
            if (insideExtent(near.x, near.y) && lineVisitsCell(fromCell, toCell, near) &&
                blocksKept(nullptr, groundCell(near.x, near.y), near.x, near.y))
                return false;
        }
    }
    const int32_t blocked = iterateCellsAlongLine(
        fromCell, toCell, layer, [&](PathfindCell* previous, PathfindCell* cell, int32_t x, int32_t y) {
            if (!memo)
                return blocks(previous, cell, x, y) ? 1 : 0;
            return blocksKept(previous, cell, x, y) ? 1 : 0;
        });
    return blocked == 0;
}

// Walks the line and asks clearanceAt for the full width at each cell. Units and terrain are
// judged by that method's fixed crush limits, not by a particular object.
bool GridPathfinder::isLineClearForWidth(bool isCrusher, const Coord3D& from, int32_t layer, const Coord3D& to,
                                         int32_t width)
{
    const int32_t blocked =
        iterateCellsAlongLine(from, to, layer, [&](PathfindCell* previous, PathfindCell* cell, int32_t x, int32_t y) {
            if (clearanceAt(isCrusher, x, y, layer, width) >= width)
                return 0;
            // A cell that is too narrow is let through when it and the cell before lie on the same
            // raised layer. On the ground, at the first cell and where the layer changes, it stops
            // the line.
            if (previous == nullptr || cell->getLayer() == LAYER_GROUND || cell->getLayer() != previous->getLayer())
                return 1;
            return 0;
        });
    return blocked == 0;
}

namespace {

// The master of a slaved object (the first module that answers), else no id.
ObjectID slaverOf(const Object* object)
{
    if (object == nullptr)
        return INVALID_ID;
    // The first module with the interface decides, even if the master id it returns is INVALID_ID.
    for (BehaviorModule* module : object->getModules())
        if (SlavedUpdateInterface* slaved = module->getSlavedUpdate())
            return slaved->getMasterID();
    return INVALID_ID;
}

Coord3D geometryCentre(const Object& object)
{
    Coord3D centre = *object.getPosition();
    centre.z += object.getGeometryInfo().getZDeltaToCenterPosition();
    return centre;
}

} // namespace

// Looks for a hidden target in two stages: a line of sight between the two centres, then a walk
// over the cells for obstacles. True means blocked. Attackers without the line-of-sight kind, or
// with the rule switched off in the AI data, are never blocked.
bool GridPathfinder::isAttackViewBlockedByObstacle(const Object& attacker, const Coord3D& attackerPos,
                                                   const Object* victim, const Coord3D& victimPos)
{
    static const KindOfType needsLineOfSight = KindOfMaskType::bitOf("ATTACK_NEEDS_LINE_OF_SIGHT");
    static const KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    if (TheAI == nullptr || !TheAI->getAiData().attackUsesLineOfSight || !attacker.hasKindOf(needsLineOfSight))
        return false;
    // Unarmed and immobile attackers skip this stage and are judged by the obstacle walk alone.
    if (attacker.getCurrentWeapon() != nullptr && !attacker.hasKindOf(immobile) && ThePartitionManager != nullptr) {
        Coord3D eye = attackerPos;
        eye.z += attacker.getGeometryInfo().getZDeltaToCenterPosition();
        // With a victim, its present position is used here and victimPos is left for the cell
        // walk. Without one, the point is taken as it is, with no rise to a centre.
        const Coord3D target = victim != nullptr ? geometryCentre(*victim) : victimPos;
        if (!ThePartitionManager->isClearLineOfSight(nullptr, eye, nullptr, target))
            return true;
    }

    int32_t layer = victim != nullptr ? victim->getLayer() : LAYER_GROUND;
    int32_t cellsToSkip = 0;
    // An attacker off the ground does not have its first three cells tested. The walk uses the
    // victim's layer if that is raised, otherwise the attacker's.
    if (attacker.getLayer() != LAYER_GROUND) {
        cellsToSkip = 3;
        if (layer == LAYER_GROUND)
            layer = attacker.getLayer();
    }
    // Obstacles that belong to the fight itself never hide it.
    std::array<ObjectID, 6> seeThrough{attacker.getID(),
                                       victim != nullptr ? victim->getID() : INVALID_ID,
                                       slaverOf(victim),
                                       slaverOf(&attacker),
                                       attacker.getContainedBy() != nullptr ? attacker.getContainedBy()->getID()
                                                                            : INVALID_ID,
                                       INVALID_ID};
    // An obstacle recorded on the victim's own ground cell does not hide it, for example one that
    // the victim stands in.
    if (victim != nullptr)
        if (const PathfindCell* victimCell = cellAtWorld(LAYER_GROUND, *victim->getPosition()))
            seeThrough[5] = victimCell->getObstacleID(m_pool);
    const int32_t blocked =
        iterateCellsAlongLine(attackerPos, victimPos, layer, [&](PathfindCell*, PathfindCell* cell, int32_t, int32_t) {
            if (cellsToSkip > 0) {
                --cellsToSkip;
                return 0;
            }
            if (cell->getType() != CELL_OBSTACLE || cell->isObstacleSeeThrough(m_pool))
                return 0;
            const ObjectID obstacle = cell->getObstacleID(m_pool);
            // Unused slots of the list hold INVALID_ID, so an obstacle without an id would match
            // them. The second test keeps such an obstacle blocking.
            return std::find(seeThrough.begin(), seeThrough.end(), obstacle) != seeThrough.end() &&
                           obstacle != INVALID_ID
                       ? 0
                       : 1;
        });
    return blocked != 0;
}

bool GridPathfinder::isObjectViewBlockedByObstacle(const Object* attacker, const Object* victim)
{
    // With an attacker or victim missing there is nothing to block, and a victim high in the air
    // is not hidden by obstacles on the ground.
    if (attacker == nullptr || victim == nullptr || victim->isSignificantlyAirborne())
        return false;
    return isAttackViewBlockedByObstacle(*attacker, *attacker->getPosition(), victim, *victim->getPosition());
}
