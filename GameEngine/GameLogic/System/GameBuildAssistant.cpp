/*
 * Judges whether something may be built at a spot, builds it, and runs the sale of structures.
 * checkPlacement returns the code of the first test that fails, using checkObjectsAtSite for
 * collisions and sampleFootprint for the ground. buildObjectNow clears the site, then creates the
 * object at once or hands the job to a dozer's AI; buildObjectLineNow repeats that along a line
 * and takes the money. sellObject puts a structure on m_sellList, and update counts it down, pays
 * the refund and removes it. m_linePositions is a shared buffer that each computeLinePositions
 * call overwrites.
 */
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProductionUpdate.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionGeometry.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/CommandSetLookup.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Named, not anonymous: the library builds in unity chunks.
namespace BuildSite {

// The kind-of bits the assistant tests, looked up by name once.
struct BuildKinds {
    KindOfType alwaysSelectable = KindOfMaskType::bitOf("ALWAYS_SELECTABLE");
    KindOfType cannotBuildNearSupplies = KindOfMaskType::bitOf("CANNOT_BUILD_NEAR_SUPPLIES");
    KindOfType clearedByBuild = KindOfMaskType::bitOf("CLEARED_BY_BUILD");
    KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    KindOfType inert = KindOfMaskType::bitOf("INERT");
    KindOfType lineBuild = KindOfMaskType::bitOf("LINEBUILD");
    KindOfType mine = KindOfMaskType::bitOf("MINE");
    KindOfType shrubbery = KindOfMaskType::bitOf("SHRUBBERY");
    KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    KindOfType supplySource = KindOfMaskType::bitOf("SUPPLY_SOURCE");

    static const BuildKinds& get()
    {
        // Filled on the first call and kept from then on, so the kind names must be known to
        // KindOfMaskType by that time.
        static const BuildKinds kinds;
        return kinds;
    }
};

int modelCondition(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

bool isKind(const Object& object, KindOfType kind)
{
    // An object without a template is of no kind, so the tests built on this treat it as an
    // ordinary one.
    const ThingTemplate* thing = object.getTemplate();
    return thing != nullptr && thing->isKindOf(kind);
}

// Trees, CLEARED_BY_BUILD objects and the dead (never an INERT one) go when a structure is placed
// over them.
bool isRemovable(const Object& object)
{
    const BuildKinds& kinds = BuildKinds::get();
    return !isKind(object, kinds.inert) &&
           (isKind(object, kinds.shrubbery) || isKind(object, kinds.clearedByBuild) || object.isEffectivelyDead());
}

// Non-allied, stealthed and neither detected nor disguised.
bool isHiddenFrom(const Object& object, Relationship relationship)
{
    return relationship != ALLIES && object.testStatus(OBJECT_STATUS_STEALTHED) &&
           !object.testStatus(OBJECT_STATUS_DETECTED) && !object.testStatus(OBJECT_STATUS_DISGUISED);
}

Relationship relationshipOf(const Object* builder, const Object& object)
{
    // Without a builder everybody is neutral, so the site tests then see neither allies nor
    // enemies.
    return builder != nullptr ? builder->getRelationshipTo(&object) : NEUTRAL;
}

const GlobalData* globalData()
{
    return TheWritableGlobalData;
}

uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

const ProductionPlayer* productionSide(const Player* player)
{
    // Null for a null player or one that is not a ProductionPlayer; the cost calls receive that
    // null as it is.
    return dynamic_cast<const ProductionPlayer*>(player);
}

// Calls visit for each object that may collide with the footprint until visit returns false. The
// visitors here that want to destroy or move objects collect them first and act after the walk, so
// the iterator is not disturbed midway.
template <typename Visit>
void forEachCollision(const Coord3D& position, const GeometryInfo& geometry, float angle, Visit visit)
{
    if (ThePartitionManager == nullptr)
        return;
    std::unique_ptr<SimpleObjectIterator> found(
        ThePartitionManager->iteratePotentialCollisions(position, geometry, angle));
    if (found == nullptr)
        return;
    for (Object* other = found->first(); other != nullptr; other = found->next())
        if (!visit(*other))
            return;
}

// The footprint of a structure with its bib, and its factory exit lane (exit width 0: none).
struct FootprintAndExit {
    PlacedGeometry footprint;
    PlacedGeometry exitLane;
    bool hasExit = false;
};

// Builds the two shapes the exit and bib test compares. A round structure becomes a square: major
// radius 20 and bib 5 give a box reaching 25 to each side. A boxed one keeps its proportions and
// grows by the bib on both axes.
FootprintAndExit footprintAndExit(const GeometryInfo& own, const Coord3D& position, float angle, float exitWidth,
                                  float bib)
{
    FootprintAndExit result;
    const float major = own.getMajorRadius();
    result.footprint.position = position;
    result.footprint.angle = angle;
    if (own.getGeomType() == GEOMETRY_BOX)
        result.footprint.geometry =
            GeometryInfo(GEOMETRY_BOX, own.getIsSmall(), own.getHeight(), major + bib, own.getMinorRadius() + bib);
    else
        result.footprint.geometry = GeometryInfo(GEOMETRY_BOX, own.getIsSmall(), 40.0f, major + bib, major + bib);

    // Without an exit the lane is still filled in, with no width and at the structure's centre, so
    // callers must look at hasExit before they compare it.
    result.hasExit = exitWidth > 0.0f;
    GeometryInfo lane = own;
    if (own.getGeomType() != GEOMETRY_BOX)
        lane = GeometryInfo(own.getGeomType(), own.getIsSmall(), own.getHeight(), major, major);
    lane =
        GeometryInfo(lane.getGeomType(), lane.getIsSmall(), lane.getHeight(), exitWidth * 0.5f, lane.getMinorRadius());
    result.exitLane.geometry = lane;
    result.exitLane.angle = angle;
    result.exitLane.position = position;
    if (result.hasExit) {
        // Puts the lane directly in front of the structure along its facing. With major radius 20
        // and exit width 10 the centre lies 25 out and the lane covers 20 to 30. The bib is not
        // part of this distance.
        const float reach = exitWidth * 0.5f + major;
        result.exitLane.position.x += GameMath::cos(angle) * reach;
        result.exitLane.position.y += GameMath::sin(angle) * reach;
    }
    return result;
}

bool overlap(const PlacedGeometry& a, const PlacedGeometry& b)
{
    return placedGeometriesCollide(a, b, nullptr);
}

void highlightFoundation(const Object& object, float border)
{
    // The border is 0 for an object that is simply in the way, and the supply border when the zone
    // around a supply source is meant.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->terrainHighlightFoundation(object.getID(), border);
}

void runBuildCompleteCalls(Object& object)
{
    for (BehaviorModule* module : object.getModules())
        if (CreateModuleInterface* create = module->getCreate())
            create->onBuildComplete();
}

} // namespace BuildSite

GameBuildAssistant::GameBuildAssistant()
{
    // The first assistant created takes the global slot; a second one leaves it alone.
    if (TheBuildAssistant == nullptr)
        TheBuildAssistant = this;
}

GameBuildAssistant::~GameBuildAssistant()
{
    clearSingleton(TheBuildAssistant, static_cast<BuildAssistant*>(this));
}

void GameBuildAssistant::init()
{
    const GlobalData* data = BuildSite::globalData();
    // Reserves room for the longest line the settings allow, at least one entry, so the buffer
    // seldom has to grow later. The global data must be read before this to have an effect.
    m_linePositions.reserve(static_cast<std::size_t>(std::max(data != nullptr ? data->maxLineBuildObjects : 0, 1)));
}

void GameBuildAssistant::reset()
{
    // Sales in progress are forgotten without a refund; the objects themselves are not touched.
    m_sellList.clear();
}

// -------------------------------------------------------------------------------------------------
// Placement

int32_t GameBuildAssistant::checkPlacement(const Coord3D& position, const ThingTemplate* thing, float angle,
                                           uint32_t options, const Object* builder, const Player* player)
{
    // The tests run in a fixed order and the first failure decides the code: map extent, shroud,
    // objects, supplies, path, terrain. Extent and supplies are tested whatever the options say;
    // the others need their option bit.
    if (thing == nullptr)
        return LBC_RESTRICTED_TERRAIN;
    const BuildSite::BuildKinds& kinds = BuildSite::BuildKinds::get();
    const GlobalData* data = BuildSite::globalData();

    if (TheTerrainLogic != nullptr) {
        Region3D extent{};
        TheTerrainLogic->getLargestExtent(extent);
        // The comparisons are strict, so a point exactly on the edge is refused. Written as a
        // negated "inside" test, it also refuses a coordinate that is not a number.
        if (!(position.x > extent.lo.x && position.x < extent.hi.x && position.y > extent.lo.y &&
              position.y < extent.hi.y))
            return LBC_RESTRICTED_TERRAIN;
    }

    if ((options & SHROUD_REVEALED) != 0) {
        // The viewer is the builder's player, not the player argument. Without a builder the index
        // is -1, which counts as shrouded when there is no partition manager to ask.
        const Player* owner = builder != nullptr ? builder->getControllingPlayer() : nullptr;
        const int32_t index = owner != nullptr ? owner->getPlayerIndex() : -1;
        const PartitionManager* cells = ThePartitionManager;
        const int32_t status = cells != nullptr ? cells->shroudStatusAtCell(index, position)
                                                : (index < 0 ? CELL_STATUS_SHROUDED : CELL_STATUS_CLEAR);
        if (status != CELL_STATUS_CLEAR)
            return LBC_SHROUD;
    }

    // Both overlap options lead to the same method, which reads from the options how strict it has
    // to be.
    if ((options & NO_OBJECT_OVERLAP) != 0)
        if (const int32_t code = checkObjectsAtSite(position, thing, angle, builder, options, player); code != LBC_OK)
            return code;
    if ((options & NO_ENEMY_OBJECT_OVERLAP) != 0)
        if (const int32_t code = checkObjectsAtSite(position, thing, angle, builder, options, player); code != LBC_OK)
            return code;

    // A border of 0 switches the supply rule off.
    const float border = data != nullptr ? data->supplyBuildBorder : 0.0f;
    if (thing->isKindOf(kinds.cannotBuildNearSupplies) && border > 0.0f && ThePartitionManager != nullptr) {
        KindOfMaskType supplies;
        supplies.set(kinds.supplySource);
        PartitionFilterAcceptByKindOf onlySupplies(supplies, KindOfMaskType());
        PartitionFilter* filters[] = {&onlySupplies, nullptr};
        // This range only finds the nearest candidate; the overlap below decides. With a border of
        // 20 and a bounding radius of 50 the search reaches 90.
        const float range = 2.0f * border + thing->getTemplateGeometryInfo().getBoundingCircleRadius();
        if (Object* supply =
                ThePartitionManager->closestObjectToPosition(position, range, FROM_BOUNDINGSPHERE_2D, filters)) {
            // The source's footprint is widened by the border on a local copy, then compared with
            // the planned, unwidened footprint. The source object itself keeps its geometry.
            PlacedGeometry widened{*supply->getPosition(), supply->getGeometryInfo(), supply->getOrientation()};
            widened.geometry.expandFootprint(border);
            const PlacedGeometry planned{position, thing->getTemplateGeometryInfo(), angle};
            if (BuildSite::overlap(widened, planned)) {
                if ((options & NO_PLACEMENT_MARKS) == 0)
                    BuildSite::highlightFoundation(*supply, border);
                return LBC_TOO_CLOSE_TO_SUPPLIES;
            }
        }
    }

    // An immobile builder has no way to walk and skips this test. A mobile one without an AI fails
    // it.
    if ((options & CLEAR_PATH) != 0 && builder != nullptr && !BuildSite::isKind(*builder, kinds.immobile)) {
        const AIUpdate* ai = aiUpdateOf(builder);
        if (ai == nullptr || !ai->isPositionReachable(&position))
            return LBC_NO_CLEAR_PATH;
    }

    // Without this option water, cliffs, slopes and the distance to the map edge are not looked
    // at.
    if ((options & TERRAIN_RESTRICTIONS) == 0)
        return LBC_OK;

    // A height nearer to another layer than to the ground, such as a bridge, is no building site.
    if (TheTerrainLogic != nullptr && TheTerrainLogic->layerClosestToHeight(position) != LAYER_GROUND)
        return LBC_RESTRICTED_TERRAIN;

    // The height range starts from the terrain's own extent, inverted, and gathers both passes.
    Region3D extent{};
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->getExtent(extent);
    // Starting inverted lets the first sample set both ends. Samples of 10, 14 and 12 end as 10
    // and 14, a difference of 4. A shape without samples leaves the difference at zero or below.
    float lowest = extent.hi.z;
    float highest = extent.lo.z;
    const float allowed = data != nullptr ? data->allowedHeightVariationForBuilding : 0.0f;
    // Both passes feed the same range, so the second can only widen it, and a site that fails in
    // the first pass is never sampled in the second.
    for (const float step : {COARSE_SAMPLE_STEP, FINE_SAMPLE_STEP}) {
        if (!sampleFootprint(position, *thing, angle, step, lowest, highest))
            return LBC_RESTRICTED_TERRAIN;
        if (highest - lowest > allowed)
            return LBC_NOT_FLAT_ENOUGH;
    }
    return LBC_OK;
}

// Walks a grid laid along the structure's own axes, turns each point into map coordinates and
// widens lowest and highest by the ground there. Returns false at the first bad point; the range
// then covers only the points before it. Shapes other than box, sphere and cylinder pass without a
// sample.
bool GameBuildAssistant::sampleFootprint(const Coord3D& position, const ThingTemplate& thing, float angle, float step,
                                         float& lowest, float& highest) const
{
    const GeometryInfo& geometry = thing.getTemplateGeometryInfo();
    float radiusX = 0.0f;
    float radiusY = 0.0f;
    bool round = false;
    switch (geometry.getGeomType()) {
    case GEOMETRY_BOX:
        radiusX = geometry.getMajorRadius();
        radiusY = geometry.getMinorRadius();
        break;
    case GEOMETRY_SPHERE:
    case GEOMETRY_CYLINDER:
        radiusX = radiusY = geometry.getBoundingCircleRadius();
        round = true;
        break;
    default: return true;
    }
    const float c = GameMath::cos(angle);
    const float s = GameMath::sin(angle);
    // Each axis runs from -r in steps of the grid; its last sample is clamped to +r.
    const auto axis = [step](float r) {
        std::vector<float> values;
        // For a radius of 12 and a step of 10 this gives -12, -2, 8 and 12, so both edges are
        // sampled even when the step does not divide the width. A radius of 0 gives one sample.
        // The step must be above zero or the loop would not end.
        for (float v = -r;; v += step) {
            if (v >= r) {
                values.push_back(r);
                break;
            }
            values.push_back(v);
        }
        return values;
    };
    const std::vector<float> xs = axis(radiusX);
    const std::vector<float> ys = axis(radiusY);
    for (const float lx : xs) {
        for (const float ly : ys) {
            // The grid is square, so its corners lie outside a round footprint. With radius 10 the
            // point (8, 8) has a squared distance of 128, more than 100, and is skipped.
            if (round && lx * lx + ly * ly > radiusX * radiusX)
                continue;
            // Rotation about the site's centre: at a quarter turn the local point (10, 0) lands 10
            // units along the map's y axis.
            Coord3D point{position.x + lx * c - ly * s, position.y + lx * s + ly * c, 0.0f};
            point.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(point.x, point.y) : 0.0f;
            if (isBadSample(point))
                return false;
            lowest = std::min(lowest, point.z);
            highest = std::max(highest, point.z);
        }
    }
    return true;
}

// A point is bad when its terrain type forbids construction, when its path cell is missing, water,
// cliff or impassable, or when it is too near the edge of the active map. A test whose subsystem
// does not exist is passed over.
bool GameBuildAssistant::isBadSample(const Coord3D& point) const
{
    if (TheTerrainLogic != nullptr)
        if (const TerrainType* type = TheTerrainLogic->getTerrainTypeAt(point.x, point.y);
            type != nullptr && type->getRestrictConstruction())
            return true;
    if (Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr) {
        // Floor matters for coordinates below zero: just under 0 belongs to cell -1, while a plain
        // cast would put it in cell 0.
        const PathfindCell* cell =
            pathfinder->cellAt(LAYER_GROUND, static_cast<int32_t>(std::floor(point.x / PATHFIND_CELL_SIZE)),
                               static_cast<int32_t>(std::floor(point.y / PATHFIND_CELL_SIZE)));
        // No cell means the point lies outside the path grid.
        if (cell == nullptr)
            return true;
        const PathfindCellType type = cell->getType();
        if (type == CELL_WATER || type == CELL_CLIFF || type == CELL_IMPASSABLE)
            return true;
    }
    const GlobalData* data = BuildSite::globalData();
    const float edge = data != nullptr ? data->minDistFromEdgeOfMapForBuild : 0.0f;
    if (edge > 0.0f && TheTerrainLogic != nullptr) {
        const Region2D boundary = TheTerrainLogic->getActiveBoundary();
        // With a distance of 30 and a boundary from 0 to 1000, points from 30 to 970 are accepted,
        // both ends included. This uses the active boundary, whereas checkPlacement starts with
        // the largest extent.
        if (point.x < boundary.lo.x + edge || point.x > boundary.hi.x - edge || point.y < boundary.lo.y + edge ||
            point.y > boundary.hi.y - edge)
            return true;
    }
    return false;
}

// Works in two stages. The first looks at everything colliding with the bare footprint; the
// second, skipped in lenient mode, compares nearby structures including bibs and factory exit
// lanes. Both stop at the first blocker, so at most one object is highlighted.
int32_t GameBuildAssistant::checkObjectsAtSite(const Coord3D& position, const ThingTemplate* thing, float angle,
                                               const Object* builder, uint32_t options, const Player* player)
{
    if (thing == nullptr)
        return LBC_OBJECTS_IN_THE_WAY;
    const BuildSite::BuildKinds& kinds = BuildSite::BuildKinds::get();
    // Lenient only when the enemy-overlap bit stands alone, apart from the marks bit. Any further
    // option, shroud for example, makes the check strict.
    const bool lenient = (options & ~uint32_t{NO_PLACEMENT_MARKS}) == NO_ENEMY_OBJECT_OVERLAP;
    const bool marks = (options & NO_PLACEMENT_MARKS) == 0;
    const bool ignoreHidden = (options & IGNORE_STEALTHED) != 0;
    const bool reportHidden = (options & FAIL_STEALTHED_WITHOUT_FEEDBACK) != 0;

    int32_t result = LBC_OK;
    BuildSite::forEachCollision(position, thing->getTemplateGeometryInfo(), angle, [&](Object& other) {
        const Relationship relationship = BuildSite::relationshipOf(builder, other);
        bool highlight = true;
        // A hidden object is passed over, unless the caller asked for silent failure. Then it goes
        // through the same tests, but a block is reported as LBC_HIDDEN_OBJECT and nothing is
        // highlighted, so the player's view does not give it away.
        if (ignoreHidden && BuildSite::isHiddenFrom(other, relationship)) {
            if (!reportHidden)
                return true;
            highlight = false;
        }
        if (relationship == ALLIES) {
            const AIUpdateInterface* ai = other.getAI();
            // Tested before the removable kinds: an ally in the middle of an ability or a busy AI
            // task blocks the site even if it could otherwise be cleared or told to move. It gets
            // no highlight.
            if (other.testStatus(OBJECT_STATUS_USING_ABILITY) || (ai != nullptr && ai->isBusy())) {
                result = LBC_OBJECTS_IN_THE_WAY;
                return false;
            }
        }
        // These do not stand in the way: buildObjectNow destroys the removable ones, and clearSite
        // leaves mines and inert objects where they are.
        if (BuildSite::isRemovable(other) || BuildSite::isKind(other, kinds.mine) ||
            BuildSite::isKind(other, kinds.inert))
            return true;
        bool blocks = false;
        // Immobile objects block, except that in lenient mode with a builder only enemy ones do. A
        // disabled mobile object blocks whoever owns it. Other mobile objects block only as
        // enemies of the builder; the rest may pass because clearSite can order them away.
        if (BuildSite::isKind(other, kinds.immobile))
            blocks = !(lenient && builder != nullptr) || relationship == ENEMIES;
        else if (other.isDisabled())
            blocks = true;
        else
            blocks = builder != nullptr && relationship == ENEMIES;
        if (!blocks)
            return true;
        if (highlight) {
            if (marks)
                BuildSite::highlightFoundation(other, 0.0f);
            result = LBC_OBJECTS_IN_THE_WAY;
        } else {
            result = LBC_HIDDEN_OBJECT;
        }
        return false;
    });
    // A lenient check ends here and never compares bibs or exits.
    if (result != LBC_OK || lenient)
        return result;

    // Factory exits and bibs.
    float exitWidth = thing->getFactoryExitWidth();
    float bib = thing->getFactoryExtraBibWidth();
    // For a skirmish AI player the bib is raised to SKIRMISH_BIB and the exit narrowed by the same
    // amount, not below zero. An exit no wider than that disappears, and its lane is no longer
    // tested.
    if (player != nullptr && player->isSkirmishAIPlayer() && bib < SKIRMISH_BIB) {
        bib = SKIRMISH_BIB;
        exitWidth = std::max(0.0f, exitWidth - SKIRMISH_BIB);
    }
    const GeometryInfo& own = thing->getTemplateGeometryInfo();
    const BuildSite::FootprintAndExit planned = BuildSite::footprintAndExit(own, position, angle, exitWidth, bib);
    if (ThePartitionManager == nullptr)
        return LBC_OK;
    KindOfMaskType structures;
    structures.set(kinds.structure);
    PartitionFilterAcceptByKindOf onlyStructures(structures, KindOfMaskType());
    PartitionFilter* filters[] = {&onlyStructures, nullptr};
    // Only a preselection; the shapes decide. Radii of 30 and 20 search a range of 100.
    const float range = 2.0f * (own.getMajorRadius() + own.getMinorRadius());
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        position, range, FROM_BOUNDINGSPHERE_2D, filters, ITER_FASTEST));
    if (found == nullptr)
        return LBC_OK;
    for (Object* other = found->first(); other != nullptr; other = found->next()) {
        if (ignoreHidden && BuildSite::isHiddenFrom(*other, BuildSite::relationshipOf(builder, *other)))
            continue;
        if (BuildSite::isRemovable(*other))
            continue;
        const ThingTemplate* otherType = other->getTemplate();
        if (otherType == nullptr)
            continue;
        // The standing structure is measured with its template's own exit and bib; the skirmish
        // adjustment applies to the planned one alone.
        const float otherExit = otherType->getFactoryExitWidth();
        const float otherBib = otherType->getFactoryExtraBibWidth();
        const BuildSite::FootprintAndExit existing = BuildSite::footprintAndExit(
            other->getGeometryInfo(), *other->getPosition(), other->getOrientation(), otherExit, otherBib);
        // The widened footprints are compared for each structure found. Exit lanes count only
        // against immobile ones, and only when one side has an exit or a bib at all.
        bool blocks = BuildSite::overlap(existing.footprint, planned.footprint);
        if (!blocks && BuildSite::isKind(*other, kinds.immobile) &&
            (exitWidth != 0.0f || otherExit != 0.0f || bib != 0.0f || otherBib != 0.0f)) {
            // Three ways to be in the way: the new lane runs into the old footprint, the old lane
            // into the new footprint, or the two lanes cross. Each lane is used only if its owner
            // has an exit.
            blocks = (planned.hasExit && BuildSite::overlap(existing.footprint, planned.exitLane)) ||
                     (existing.hasExit && BuildSite::overlap(existing.exitLane, planned.footprint)) ||
                     (planned.hasExit && existing.hasExit && BuildSite::overlap(existing.exitLane, planned.exitLane));
        }
        if (blocks) {
            if (marks)
                BuildSite::highlightFoundation(*other, 0.0f);
            return LBC_OBJECTS_IN_THE_WAY;
        }
    }
    return LBC_OK;
}

// Marks the immobile structures around a planned site and changes nothing in the logic. It does
// not judge the placement, so marks appear for a valid site too.
void GameBuildAssistant::highlightNearbyFoundations(const Coord3D& position, const ThingTemplate* thing)
{
    if (thing == nullptr || ThePartitionManager == nullptr)
        return;
    const BuildSite::BuildKinds& kinds = BuildSite::BuildKinds::get();
    KindOfMaskType structures;
    structures.set(kinds.structure);
    PartitionFilterAcceptByKindOf onlyStructures(structures, KindOfMaskType());
    PartitionFilter* filters[] = {&onlyStructures, nullptr};
    // A major radius of 20 and a vision range of 100 mark foundations within 160.
    const float range = 3.0f * thing->getTemplateGeometryInfo().getMajorRadius() + thing->getVisionRange();
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        position, range, FROM_BOUNDINGSPHERE_2D, filters, ITER_FASTEST));
    if (found == nullptr)
        return;
    // Structures that placing would simply clear away get no mark; inert ones do.
    for (Object* other = found->first(); other != nullptr; other = found->next())
        if (BuildSite::isKind(*other, kinds.immobile) &&
            (BuildSite::isKind(*other, kinds.inert) || !BuildSite::isRemovable(*other)))
            BuildSite::highlightFoundation(*other, 0.0f);
}

// -------------------------------------------------------------------------------------------------
// Building

void GameBuildAssistant::removeShrubbery(const ThingTemplate& thing, const Coord3D& position, float angle) const
{
    const BuildSite::BuildKinds& kinds = BuildSite::BuildKinds::get();
    // Collected first and destroyed after the walk, because the iterator is still reading these
    // objects.
    std::vector<Object*> doomed;
    BuildSite::forEachCollision(position, thing.getTemplateGeometryInfo(), angle, [&](Object& other) {
        // An object that can always be selected survives even when it is of a removable kind or
        // dead.
        if (BuildSite::isRemovable(other) && !BuildSite::isKind(other, kinds.alwaysSelectable))
            doomed.push_back(&other);
        return true;
    });
    if (TheGameLogic != nullptr)
        for (Object* object : doomed)
            TheGameLogic->destroyObject(object);
    // Props belong to the client and are removed there by the same footprint, even if no object
    // was found.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->terrainRemovePropsInFootprint(&thing, position, angle);
}

// Orders movable neighbours off the site and tells whether nothing immovable or hostile was found.
// It does not wait for them to leave, and the orders go out even when the answer is false.
bool GameBuildAssistant::clearSite(const ThingTemplate* thing, const Coord3D& position, float angle, Player* owner)
{
    if (thing == nullptr)
        return false;
    const BuildSite::BuildKinds& kinds = BuildSite::BuildKinds::get();
    const GeometryInfo& own = thing->getTemplateGeometryInfo();
    const GeometryInfo footprint =
        own.getGeomType() == GEOMETRY_BOX
            ? own
            : GeometryInfo(GEOMETRY_BOX, false, 10.0f, own.getMajorRadius(), own.getMajorRadius());
    // Units are sent to a distance based on the footprint's half diagonal. Radii of 40 and 30 have
    // a diagonal of 50, giving 70; the random scale spreads that over 35 to 105.
    const float radius = 1.4f * GameMath::sqrt(footprint.getMajorRadius() * footprint.getMajorRadius() +
                                               footprint.getMinorRadius() * footprint.getMinorRadius());
    std::vector<Object*> movers;
    bool failed = false;
    BuildSite::forEachCollision(position, footprint, angle, [&](Object& other) {
        // These neither move nor make the clearing fail.
        if (BuildSite::isKind(other, kinds.mine) || BuildSite::isKind(other, kinds.inert) ||
            BuildSite::isKind(other, kinds.alwaysSelectable) || BuildSite::isRemovable(other))
            return true;
        const Relationship relationship = owner != nullptr ? owner->relationWithTeam(other.getTeam()) : NEUTRAL;
        // Neutral or allied objects with an AI can be asked to move. An enemy, or anything without
        // an AI, makes the clearing fail. Without an owner everyone counts as neutral.
        if ((relationship == NEUTRAL || relationship == ALLIES) && other.getAI() != nullptr)
            movers.push_back(&other);
        else
            failed = true;
        return true;
    });
    for (Object* mover : movers) {
        // The scale is drawn first, then the angle.
        const float scale = getLogicRandomReal(0.5f, 1.5f, __FILE__, __LINE__);
        const float direction = getLogicRandomReal(-PI, PI, __FILE__, __LINE__);
        AICommandRecord move(AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING, CMD_FROM_AI);
        move.position = {position.x + GameMath::cos(direction) * radius * scale,
                         position.y + GameMath::sin(direction) * radius * scale, position.z};
        if (auto* orders = dynamic_cast<AICommandInterface*>(mover->getAI()))
            orders->dispatchCommand(move);
    }
    return !failed;
}

// Creates the object on the owner's default team and reports it to the owner in the same call,
// with no building time. Permission, site and money are the callers' business. Null when there is
// no factory or creation fails.
Object* GameBuildAssistant::placeObjectNow(Object* builder, const ThingTemplate& thing, const Coord3D& position,
                                           float angle, Player& owner) const
{
    const BuildSite::BuildKinds& kinds = BuildSite::BuildKinds::get();
    const bool structure = thing.isKindOf(kinds.structure);
    Object* object =
        TheThingFactory != nullptr
            ? TheThingFactory->createObject(&thing, owner.getDefaultTeam(),
                                            structure ? objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION) : 0)
            : nullptr;
    if (object == nullptr)
        return nullptr;
    object->setProducer(builder);
    Coord3D placed = position;
    // The given height is replaced by the ground height, so callers need a correct x and y only.
    if (TheTerrainLogic != nullptr)
        placed.z = TheTerrainLogic->getGroundHeight(placed.x, placed.y);
    object->setPosition(placed);
    object->setFacingAngle(angle);
    // Must come after position and angle are set, since the obstacle is entered where the object
    // stands.
    if (Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr)
        pathfinder->updateObstacleForObject(*object, true);
    if (structure) {
        owner.logBuildOrder(builder, object);
        owner.onStructureCompleted(builder, *object, false);
    } else {
        owner.onUnitProduced(builder, *object);
        playLogicSoundAttached(thing.findPerUnitSound(AsciiString("VoiceCreated")), *object);
    }
    BuildSite::runBuildCompleteCalls(*object);
    // Sight is refreshed last, once the object has its place, owner and finished modules.
    object->refreshSighting();
    return object;
}

// Checks the command set, clears the site and then builds at once or through the dozer. It takes
// no money; buildObjectLineNow does that before each call. Null means refused, failed, or whatever
// null the dozer's AI returned.
Object* GameBuildAssistant::buildObjectNow(Object* builder, const ThingTemplate* thing, const Coord3D& position,
                                           float angle, Player* owner)
{
    if (thing == nullptr || owner == nullptr)
        return nullptr;
    // Without a builder no command set is consulted.
    if (builder != nullptr && !isBuildableFromCommandSet(builder, thing))
        return nullptr;
    removeShrubbery(*thing, position, angle);
    // A site that cannot be cleared stops a human player only; for others the build goes on. By
    // now the shrubbery is gone in either case.
    if (!clearSite(thing, position, angle, owner) && owner->getPlayerType() == PLAYER_HUMAN)
        return nullptr;

    // Dozers build ordinary structures themselves over time. Line pieces such as walls are placed
    // at once even when a dozer gives the order.
    if (builder == nullptr || !BuildSite::isKind(*builder, BuildSite::BuildKinds::get().dozer) || isLineTemplate(thing))
        return placeObjectNow(builder, *thing, position, angle, *owner);

    AIUpdateInterface* ai = builder->getAI();
    if (ai == nullptr)
        return nullptr;
    // The dozer is put to idle first, so the new task does not start on top of its old one.
    ai->aiIdle(CMD_FROM_AI);
    return ai->buildStructureAt(thing, position, angle, owner, false);
}

bool GameBuildAssistant::isLineTemplate(const ThingTemplate* thing) const
{
    return thing != nullptr && thing->isKindOf(BuildSite::BuildKinds::get().lineBuild);
}

// Returns the shared buffer by reference: the next call overwrites it, so a caller that keeps the
// positions must copy them. The start is entered without a placement check; the later positions
// are checked one by one. A maxCount of 0 or less gives an empty list.
const std::vector<Coord3D>& GameBuildAssistant::computeLinePositions(const ThingTemplate* thing, float angle,
                                                                     const Coord3D& start, const Coord3D& end,
                                                                     float tileSize, int32_t maxCount,
                                                                     const Object* builder)
{
    m_linePositions.clear();
    if (maxCount <= 0)
        return m_linePositions;
    if (static_cast<std::size_t>(maxCount) > m_linePositions.capacity())
        m_linePositions.reserve(static_cast<std::size_t>(maxCount));
    m_linePositions.push_back(start);
    // A tile of no length makes no line: the start stands alone.
    if (!(tileSize > 0.0f))
        return m_linePositions;
    Coord3D direction{end.x - start.x, end.y - start.y, 0.0f};
    const float length = GameMath::sqrt(direction.x * direction.x + direction.y * direction.y);
    // When start and end coincide the direction stays zero, the count below becomes 1 and only the
    // start is returned.
    if (length > 0.0f) {
        direction.x /= length;
        direction.y /= length;
    }
    // A length of 95 and tiles of 20 give 4 whole steps plus the start, so 5 positions at 0, 20,
    // 40, 60 and 80. The limit is applied while still in double, so a very long line cannot
    // overflow the integer.
    const double tiles = std::floor(static_cast<double>(length) / static_cast<double>(tileSize)) + 1.0;
    const int32_t count = static_cast<int32_t>(std::min(static_cast<double>(maxCount), tiles));
    for (int32_t i = 1; i < count; ++i) {
        const float along = static_cast<float>(i) * tileSize;
        Coord3D position{start.x + along * direction.x, start.y + along * direction.y, 0.0f};
        position.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(position.x, position.y) : 0.0f;
        // The line ends at the first spot that fails instead of skipping it, so the pieces form an
        // unbroken row.
        if (checkPlacement(position, thing, angle, 0x1F, builder, nullptr) != LBC_OK)
            break;
        m_linePositions.push_back(position);
    }
    return m_linePositions;
}

// Places pieces along the line, spaced by twice the major radius: a radius of 10 puts one every 20
// units. Without global data the maximum is 0 and nothing is built.
void GameBuildAssistant::buildObjectLineNow(Object* builder, const ThingTemplate* thing, const Coord3D& start,
                                            const Coord3D& end, float angle, Player* owner)
{
    if (thing == nullptr || owner == nullptr)
        return;
    const GlobalData* data = BuildSite::globalData();
    const int32_t maxCount = data != nullptr ? data->maxLineBuildObjects : 0;
    // A copy: building may compute placements again.
    const std::vector<Coord3D> positions = computeLinePositions(
        thing, angle, start, end, 2.0f * thing->getTemplateGeometryInfo().getMajorRadius(), maxCount, builder);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (builder != nullptr) {
            // Asked again for each piece because the one before has cost money. When the money
            // runs out midway, the pieces already placed stay and the rest are dropped.
            if (canMakeUnit(builder, thing) != CANMAKE_OK)
                return;
            // computeLinePositions takes the start unchecked, so it is tested here, before any
            // money is taken.
            if (i == 0 && checkPlacement(positions[0], thing, angle, 0x1F, builder, nullptr) != LBC_OK)
                return;
            // Paid only when there is a builder; a line without one is free and skips these
            // checks.
            owner->withdrawMoney(thing->calcCostForPlayer(BuildSite::productionSide(owner)), true);
        }
        buildObjectNow(builder, thing, positions[i], angle, owner);
    }
}

// -------------------------------------------------------------------------------------------------
// Permission

bool GameBuildAssistant::isBuildableFromCommandSet(const Object* builder, const ThingTemplate* thing) const
{
    if (builder == nullptr || thing == nullptr)
        return false;
    const CommandSet* set = findLogicCommandSet(builder->getCommandSetString());
    if (set == nullptr)
        return false;
    // Both sides are compared by final override, so a button naming the base template still
    // matches after a map has overridden it.
    const ThingTemplate* wanted = thing->getFinalOverride();
    bool offered = false;
    for (int32_t slot = 0; slot < CommandSet::SLOT_COUNT && !offered; ++slot) {
        const CommandButton* button = set->buttonAt(slot);
        if (button == nullptr)
            continue;
        const CommandButtonDefinition& definition = button->definition();
        // Only the two building commands count; a button that names the template for another
        // purpose does not offer it.
        if (definition.command != GUI_COMMAND_DOZER_CONSTRUCT && definition.command != GUI_COMMAND_UNIT_BUILD)
            continue;
        offered = definition.thingTemplate != nullptr && definition.thingTemplate->getFinalOverride() == wanted;
    }
    const Player* player = builder->getControllingPlayer();
    // Being on a button is not enough: the controlling player must also be allowed to build it.
    return offered && player != nullptr && player->canBuild(thing);
}

// The first failing test decides the code: disabled builder, owner, build limit, command set,
// queue, then money. Money comes last, so CANMAKE_NO_MONEY means that nothing else stands in the
// way.
int32_t GameBuildAssistant::canMakeUnit(const Object* builder, const ThingTemplate* thing) const
{
    if (builder == nullptr || thing == nullptr)
        return CANMAKE_NO_PREREQ;
    if (builder->isDisabledByType(DISABLED_SCRIPT_DISABLED) || builder->isDisabledByType(DISABLED_SCRIPT_UNDERPOWERED))
        return CANMAKE_FACTORY_IS_DISABLED;
    const Player* player = builder->getControllingPlayer();
    if (player == nullptr)
        return CANMAKE_NO_PREREQ;
    const ProductionUpdateInterface* production = builder->findProductionUpdate();
    const ThingTemplate* wanted = thing->getFinalOverride();
    // A type already in this builder's queue is answered with OK at once, before the limit,
    // command set, queue and money are looked at.
    if (production != nullptr)
        for (const ProductionEntry* entry = production->firstProduction(); entry != nullptr;
             entry = production->nextProduction(entry))
            if (entry->thing != nullptr && entry->thing->getFinalOverride() == wanted)
                return CANMAKE_OK;
    if (!player->canBuildMoreOfType(thing))
        return CANMAKE_MISSING_PREREQS;
    if (!isBuildableFromCommandSet(builder, thing))
        return CANMAKE_NO_PREREQ;
    // Any code other than 0 from the queue is handed to the caller unchanged.
    if (production != nullptr)
        if (const int32_t code = production->canQueueCreateUnit(thing); code != 0)
            return code;
    // Money equal to the cost is enough.
    if (player->getMoneyAmount() < thing->calcCostForPlayer(BuildSite::productionSide(player)))
        return CANMAKE_NO_MONEY;
    return CANMAKE_OK;
}

// -------------------------------------------------------------------------------------------------
// Selling

void GameBuildAssistant::setAnimationFrames(const Object& object, int32_t frames)
{
    if (TheLogicToClient == nullptr || object.getDrawable() == nullptr)
        return;
    DrawableRequest request;
    request.kind = DrawableRequest::SET_ANIMATION_FRAMES;
    request.values[0] = frames;
    TheLogicToClient->drawableRequest(object.getDrawable(), request);
}

// Starts a sale and returns; the refund and the removal follow in update. The structure is taken
// out of use here: it can no longer be selected, its production is refunded, its passengers are
// ordered out and its AI goes idle. Anything but a structure is ignored.
void GameBuildAssistant::sellObject(Object* object)
{
    const BuildSite::BuildKinds& kinds = BuildSite::BuildKinds::get();
    if (object == nullptr || !BuildSite::isKind(*object, kinds.structure))
        return;
    const ObjectID id = object->getID();
    // A second order for the same structure does nothing, so one sale pays one refund.
    // xferSellList relies on the ids being unique.
    if (std::any_of(m_sellList.begin(), m_sellList.end(), [id](const ObjectSellInfo& entry) { return entry.id == id; }))
        return;

    // The construction percentage serves as the countdown, and update lowers it from this value.
    object->setConstructionPercent(SELL_START_PERCENT);
    m_sellList.push_back({id, BuildSite::currentFrame()});

    object->setModelConditionState(BuildSite::modelCondition("PARTIALLY_CONSTRUCTED"));
    object->setModelConditionState(BuildSite::modelCondition("ACTIVELY_BEING_CONSTRUCTED"));
    object->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE) | objectStatusBit(OBJECT_STATUS_SOLD), true);

    if (ThePlayerList != nullptr)
        for (int32_t index = 0; index < ThePlayerList->getPlayerCount(); ++index) {
            Player* player = ThePlayerList->getNthPlayer(index);
            if (player == nullptr)
                continue;
            // Works on a copy and writes it back only when the structure was in it, so other
            // players' selections are not set anew.
            std::vector<ObjectID> selection = player->getCurrentSelection();
            const auto gone = std::remove(selection.begin(), selection.end(), id);
            if (gone != selection.end()) {
                selection.erase(gone, selection.end());
                player->setCurrentSelection(selection);
            }
        }
    // The client keeps a selection of its own, which has to drop the structure as well.
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiDeselectObject(id);
    setAnimationFrames(*object, static_cast<int32_t>(SELL_DELAY_FRAMES));

    if (ProductionUpdateInterface* production = object->findProductionUpdate())
        production->cancelAndRefundAllProduction();
    if (ContainModuleInterface* contain = object->getContain())
        contain->orderAllPassengersToExit(CMD_FROM_AI, false);
    if (AIUpdateInterface* ai = object->getAI())
        ai->aiIdle(CMD_FROM_AI);

    // Mines the structure laid go with it.
    if (TheGameLogic != nullptr) {
        // Gathered first, destroyed afterwards, because destroying while walking the object list
        // could break the walk. The producer id ties a mine to the structure that laid it.
        std::vector<Object*> mines;
        for (Object* other = TheGameLogic->getFirstObject(); other != nullptr; other = other->getNextObject())
            if (BuildSite::isKind(*other, kinds.mine) && other->getProducerID() == id)
                mines.push_back(other);
        for (Object* mine : mines)
            TheGameLogic->destroyObject(mine);
    }
}

// Runs the sales once per call: wait for the delay, then lower the percentage step by step, and at
// SELL_REMOVE_PERCENT pay the owner and destroy the structure. Erasing yields the next entry, so
// the iterator is advanced only for entries that stay.
void GameBuildAssistant::update()
{
    const uint32_t now = BuildSite::currentFrame();
    for (auto entry = m_sellList.begin(); entry != m_sellList.end();) {
        Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(entry->id) : nullptr;
        // The structure was lost in some other way during the sale; its entry goes without a
        // refund.
        if (object == nullptr) {
            entry = m_sellList.erase(entry);
            continue;
        }
        // A sale begun at frame 500 begins to sink at frame 500 plus SELL_DELAY_FRAMES and then
        // loses a fixed share with each update.
        if (static_cast<float>(now - entry->sellFrame) >= static_cast<float>(SELL_DELAY_FRAMES)) {
            const float before = object->getConstructionPercent();
            const float after = before - 100.0f / SELL_STEPS_TO_ZERO;
            object->setConstructionPercent(after);
            // True only in the step that crosses zero, so the change from the construction look to
            // SOLD happens once although the percentage goes on falling.
            if (before > 0.0f && after <= 0.0f) {
                object->clearModelConditionState(BuildSite::modelCondition("PARTIALLY_CONSTRUCTED"));
                object->clearModelConditionState(BuildSite::modelCondition("ACTIVELY_BEING_CONSTRUCTED"));
                object->setModelConditionState(BuildSite::modelCondition("SOLD"));
                setAnimationFrames(*object, static_cast<int32_t>(SELL_DELAY_FRAMES));
            }
        }
        if (object->getConstructionPercent() <= SELL_REMOVE_PERCENT) {
            // A structure without a controlling player is still removed, but nobody is paid.
            if (Player* player = object->getControllingPlayer()) {
                const ThingTemplate* thing = object->resolvedTemplate();
                const GlobalData* data = BuildSite::globalData();
                uint32_t refund = thing->getRefundValue();
                // A refund value of 0 means none was set, and a share of the cost is paid. At a
                // cost of 825 and a percentage of 0.5 that is 412, the fraction being cut off.
                // Without global data the full cost comes back.
                if (refund == 0)
                    refund = static_cast<uint32_t>(
                        static_cast<float>(thing->calcCostForPlayer(BuildSite::productionSide(player))) *
                        (data != nullptr ? data->sellPercentage : 1.0f));
                player->depositMoney(refund, true);
            }
            // Asked a second time, after the call in sellObject, for anything queued during the
            // countdown.
            if (ProductionUpdateInterface* production = object->findProductionUpdate())
                production->cancelAndRefundAllProduction();
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(object);
            entry = m_sellList.erase(entry);
            continue;
        }
        ++entry;
    }
}

// Writes or reads the count, then an id and a start frame for each sale. The percentage is not
// part of this block. On loading, the count from the stream replaces the one computed here.
void GameBuildAssistant::xferSellList(Xfer& xfer)
{
    uint32_t count = static_cast<uint32_t>(m_sellList.size());
    xfer.xferUnsignedInt(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (ObjectSellInfo& entry : m_sellList) {
            xfer.xferObjectID(entry.id);
            xfer.xferUnsignedInt(entry.sellFrame);
        }
        return;
    }
    m_sellList.clear();
    for (uint32_t i = 0; i < count; ++i) {
        ObjectSellInfo entry;
        xfer.xferObjectID(entry.id);
        xfer.xferUnsignedInt(entry.sellFrame);
        // The objects must be loaded before this list so that their ids can be found. Without a
        // game logic the ids are taken as they come.
        const bool known = TheGameLogic == nullptr || TheGameLogic->findObjectByID(entry.id) != nullptr;
        const bool twice = std::any_of(m_sellList.begin(), m_sellList.end(),
                                       [&entry](const ObjectSellInfo& other) { return other.id == entry.id; });
        // An unknown or repeated id ends the load with an error. A repeated one would count the
        // same structure down twice per update.
        if (!known || twice)
            throw XFER_STATUS_BAD_VALUE;
        m_sellList.push_back(entry);
    }
}
