// The partition's free-spot search and its terrain line of sight.
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include <algorithm>
#include <cmath>

namespace {

// Rings of a search lie this far apart.
constexpr float RING_SPACING = 5.0f;
// The probe that stands for "something at this spot" in the object test.
constexpr float PROBE_RADIUS = 5.0f;
constexpr float PROBE_HEIGHT = 5.0f;
// The height from which a spot with layers allowed picks its layer: above every surface.
constexpr float LAYER_CHOICE_HEIGHT = 99999.0f;

// Gives null when there is no AI; the search then leaves out its cell and reachability tests
// instead of failing.
Pathfinder* currentPathfinder()
{
    return TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
}

// Whether the ignore flags let `candidate` stand in the spot, seen from `judge`.
bool ignoredByRelationship(const Object& judge, const Object& candidate, int32_t flags)
{
    // The kind bits are looked up by name once and kept for later calls.
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    // The relationship is taken from the judge's side towards the candidate.
    const Relationship relationship = judge.getRelationshipTo(&candidate);
    const bool enemy = relationship == ENEMIES;
    const bool nonEnemy = relationship == NEUTRAL || relationship == ALLIES;
    const bool unit = candidate.hasKindOf(infantry) || candidate.hasKindOf(vehicle);
    const bool building = candidate.hasKindOf(structure);
    // The kind of object and the relationship must both match a set flag. An allied tank still
    // blocks when the only flag is SPOT_IGNORE_ENEMY_UNITS, and an object that is neither
    // infantry, vehicle nor structure is not ignored whatever the flags say.
    return (unit && nonEnemy && (flags & SPOT_IGNORE_NON_ENEMY_UNITS) != 0) ||
           (building && nonEnemy && (flags & SPOT_IGNORE_NON_ENEMY_STRUCTURES) != 0) ||
           (unit && enemy && (flags & SPOT_IGNORE_ENEMY_UNITS) != 0) ||
           (building && enemy && (flags & SPOT_IGNORE_ENEMY_STRUCTURES) != 0);
}

} // namespace

// Walks rings outwards from the centre and stops at the first spot that footprintFitsAt accepts,
// so nearer rings win over farther ones. The result is written only when true is returned.
bool CellPartitionManager::findClearPositionInRings(const Coord3D* centre, const SpotSearchOptions* options,
                                                    Coord3D* result)
{
    if (centre == nullptr || options == nullptr || result == nullptr)
        return false;
    Region3D extent{};
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->getLargestExtent(extent);
    // A centre on or beyond the map's edge is handed back untested. The negated form also catches
    // NaN coordinates, and without terrain the empty extent sends every centre this way.
    if (!(centre->x > extent.lo.x && centre->x < extent.hi.x && centre->y > extent.lo.y && centre->y < extent.hi.y)) {
        *result = *centre;
        return true;
    }
    // The logic random sequence advances only when a random start is asked for, and only for a
    // centre inside the map.
    const float start = options->startAngle == SpotSearchOptions::RANDOM_START_ANGLE
                            ? getLogicRandomReal(0.0f, TWO_PI, __FILE__, __LINE__)
                            : options->startAngle;
    const float minimum = options->minRadius, maximum = options->maxRadius;
    // Non-finite radii describe no ring that could be walked.
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum > maximum)
        return false;
    int32_t tested = 0;
    // Counts each spot tried, fitting or not, so that both loops share one limit.
    const auto fits = [&](float radius, float angle) {
        ++tested;
        return footprintFitsAt(*centre, radius, angle, *options, result);
    };
    // The cap also ends a search whose radius no longer grows by a ring spacing in float.
    for (float radius = minimum; radius <= maximum && tested < MAX_SPOTS_TESTED; radius += RING_SPACING) {
        // The first ring gets a single spot, since PI / TWO_PI rounds up to 1. Later rings keep
        // their spots about five units apart along the arc: at radius 5 the step is 5 / 6 * PI /
        // 3, about 0.87, which gives 4 values of i and so 7 spots.
        const float step = radius == minimum ? TWO_PI : RING_SPACING / (radius + 1.0f) * (PI / 3.0f);
        // The limit is applied while the count is still a double, which keeps the cast to int32_t
        // in range for a tiny step.
        const double angles = std::min<double>(std::ceil(PI / step), MAX_SPOTS_TESTED);
        // Spots fan out on both sides of the start angle: start, one step up, one step down, two
        // steps up and so on. Directions near the start angle are therefore preferred within a
        // ring.
        for (int32_t i = 0; i < static_cast<int32_t>(angles) && tested < MAX_SPOTS_TESTED; ++i) {
            if (fits(radius, start + static_cast<float>(i) * step))
                return true;
            // With i at 0 both sides are the same spot, so it is tried once. The limit is checked
            // again because the call above may have used the last try.
            if (i > 0 && tested < MAX_SPOTS_TESTED && fits(radius, start - static_cast<float>(i) * step))
                return true;
        }
    }
    return false;
}

// Runs the terrain, cell, water, object and reachability tests in turn and leaves at the first
// failure. The result is set after the last of them, so a rejected spot leaves it untouched.
bool CellPartitionManager::footprintFitsAt(const Coord3D& centre, float radius, float angle,
                                           const SpotSearchOptions& options, Coord3D* result)
{
    const float x = centre.x + radius * GameMath::cos(angle);
    const float y = centre.y + radius * GameMath::sin(angle);
    const int32_t flags = options.flags;

    int32_t layer = LAYER_GROUND;
    float height = 0.0f;
    if (TheTerrainLogic != nullptr) {
        if ((flags & SPOT_ALLOW_LAYERS) != 0) {
            // A broken deck is no place to put anything.
            layer = TheTerrainLogic->chooseLayerAtDestination({x, y, LAYER_CHOICE_HEIGHT}, true);
            // Off the ground the spot is lifted one unit above the layer's surface, and that lift
            // counts in the height test below: a deck at 30 gives 31, which is 6 away from a
            // centre at 25.
            height = TheTerrainLogic->getLayerHeight(x, y, layer);
            if (layer != LAYER_GROUND)
                height += 1.0f;
        } else {
            height = TheTerrainLogic->getGroundHeight(x, y);
        }
    }
    // The limit holds upwards and downwards alike, measured from the centre's own z and not from
    // the terrain beneath it.
    if (std::fabs(height - centre.z) > options.maxHeightDifference)
        return false;
    // Cliffs belong to the ground, so a spot on another layer above one is still allowed.
    if (layer == LAYER_GROUND && TheTerrainLogic != nullptr && TheTerrainLogic->isCliffCell(x, y))
        return false;

    Pathfinder* pathfinder = currentPathfinder();
    if (pathfinder != nullptr) {
        // The cell is read on the chosen layer, so a deck is judged by its own cell and not by the
        // ground below. A spot without a cell is refused.
        const PathfindCell* cell = pathfinder->cellAt(layer, cellCoordinate(x), cellCoordinate(y));
        if (cell == nullptr || cell->getType() == CELL_IMPASSABLE)
            return false;
        if ((flags & SPOT_CLEAR_CELLS_ONLY) != 0 && cell->getType() != CELL_CLEAR)
            return false;
    }

    if ((flags & SPOT_SKIP_WATER_TEST) == 0) {
        // Only a ground spot can count as underwater; a deck over a river is dry.
        const bool underwater = TheTerrainLogic != nullptr && TheTerrainLogic->isUnderwater(x, y, nullptr, nullptr) &&
                                layer == LAYER_GROUND;
        // Without SPOT_WATER_ONLY wet spots are refused, and with it dry ones are.
        if (underwater != ((flags & SPOT_WATER_ONLY) != 0))
            return false;
    }

    const Coord3D spot{x, y, height};
    if ((flags & SPOT_SKIP_OBJECTS) == 0) {
        // The probe has a fixed size; the placed object's own geometry plays no part in this test.
        const GeometryInfo probe(GEOMETRY_SPHERE, true, PROBE_HEIGHT, PROBE_RADIUS, PROBE_RADIUS);
        SimpleObjectIterator* touching = iteratePotentialCollisions(spot, probe, angle, true);
        bool blocked = false;
        for (Object* other = touching->first(); other != nullptr && !blocked; other = touching->next()) {
            if (other == options.ignoredObject || other == options.placedObject)
                continue;
            // Without a relationship object the four ignore flags have no effect, and whatever
            // else touches the probe blocks the spot.
            if (options.relationshipObject != nullptr &&
                ignoredByRelationship(*options.relationshipObject, *other, flags))
                continue;
            blocked = true;
        }
        // The iterator is owned here and must be deleted before either way out.
        delete touching;
        if (blocked)
            return false;
    }

    // Reachability is asked only for a placed object with an AI, from where it stands now, and
    // comes last, once the other tests have passed.
    if (options.placedObject != nullptr && options.placedObject->getAI() != nullptr && pathfinder != nullptr &&
        !pathfinder->isGoalReachable(*options.placedObject, *options.placedObject->getPosition(), spot))
        return false;

    *result = spot;
    return true;
}

// An end given as an object is taken from the object, and the position passed beside it is then
// ignored.
bool CellPartitionManager::isClearLineOfSight(const Object* objectA, const Coord3D& positionA, const Object* objectB,
                                              const Coord3D& positionB) const
{
    const auto end = [](const Object* object, const Coord3D& position) {
        if (object == nullptr)
            return position;
        // The sight line starts at the object's top: at z 10 with 12 units of height above its
        // position it starts at 22. A bare position gets no height added.
        Coord3D top = *object->getPosition();
        top.z += object->getGeometryInfo().getMaxHeightAbovePosition();
        return top;
    };
    // Without terrain nothing stands between the two ends.
    return TheTerrainLogic == nullptr ||
           TheTerrainLogic->isClearLineOfSight(end(objectA, positionA), end(objectB, positionB));
}
