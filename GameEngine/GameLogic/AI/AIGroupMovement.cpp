// Group movement: the move order of a group, the shared ground path, infantry and vehicle columns
// along it, formations and the tighten order.
//
// A large or strung-out group travels along one shared wide path: infantry in three columns (five
// at the destination once there are 16), ground vehicles in two (three at the destination from 5
// on), front-movers ahead. Members not taken by a column are sent individually, the nearest one to
// the destination itself and every other keeping its direction from the nearest at up to six body
// radii. Every value is a 32-bit float computed in the order written, and members are walked in
// list order or in the stable sorts of SimpleObjectIterator, so every peer gives the same orders.

#include "GameEngine/GameLogic/AI/AIGroup.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

// Path nodes closer than this (60 units, squared) are skipped.
constexpr float NODE_SPACING_SQUARED = 3600.0f;
// Serves both as the radius of the first spiral turn and as the growth per turn, and as the arc
// length between neighbours on the later turns.
constexpr float SPIRAL_RING = 70.0f;
// Margins of the map clamps: of the group destination beyond the largest member, of each column point.
constexpr float MAP_MARGIN = 40.0f;
constexpr float POINT_MARGIN = 10.0f;
constexpr float AIRCRAFT_MARGIN = 100.0f;

// Scales a vector to length one. A zero vector comes back unchanged instead of being divided by
// zero, so callers that multiply by the result then add no offset at all.
Coord2D unit2D(float x, float y)
{
    const float length = GameMath::sqrt(x * x + y * y);
    if (length == 0.0f)
        return {x, y};
    return {x / length, y / length};
}

const GlobalData* globals()
{
    return TheWritableGlobalData;
}

// What the pathfinder moves the member with: its locomotor set's surfaces, the ground without one.
PathfindMover moverOf(const Object& member)
{
    // The surfaces come from the whole locomotor set, not from the locomotor in use at the moment,
    // so a member that can switch locomotors is judged by all of them.
    if (const AIUpdate* ai = aiUpdateOf(&member))
        return PathfindMover::of(ai->getLocomotorSet());
    PathfindMover mover;
    mover.surfaces = LOCOMOTORSURFACE_GROUND;
    return mover;
}

// The member's current locomotor's GroupMovementPriority; MOVES_MIDDLE without one.
int32_t movePriorityOf(const Object& member)
{
    const Locomotor* locomotor = member.getAI() != nullptr ? member.getAI()->getCurLocomotor() : nullptr;
    return locomotor != nullptr ? locomotor->values().movePriority : LOCO_MOVES_MIDDLE;
}

// Picks the layer whose height is closest to the position's z, so a goal on a raised layer keeps
// the targets around it on that layer. Without terrain everything is on the ground layer.
int32_t destinationLayerFor(const Coord3D& position)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->layerClosestToHeight(position) : LAYER_GROUND;
}

float layerHeightAt(float x, float y, int32_t layer)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getLayerHeight(x, y, layer) : 0.0f;
}

// The part of a shared path the columns and formations follow: from the first node farther than
// 60 units from the path's start to the last node farther than 60 units from its end. It walks a
// copy of the node positions: a member's state reading the speed of a group whose membership
// changed meanwhile releases the group's path while the order still hands out waypoints.
struct PathSection {
    std::vector<Coord3D> nodes;
    // Indices into nodes, with -1 for not found. On a short path end can lie before start: two
    // nodes 100 units apart give start 1 and end 0, so loops from start must also stop at the node
    // count.
    int32_t start = -1;
    int32_t end = -1;
    // Unit directions of travel at both ends of the path: from the first node to start, and from
    // end to the last node. The perpendiculars are these turned a quarter turn counter-clockwise,
    // so (1, 0) gives (0, 1).
    Coord2D dirStart{};
    Coord2D dirEnd{};
    Coord2D perpStart{};
    Coord2D perpEnd{};
    bool isValid() const { return start >= 0 && end >= 0; }
    int32_t count() const { return static_cast<int32_t>(nodes.size()); }
};

// Copies the node positions, then searches forward for start and backward for end. Nodes at x = 0,
// 50, 100, 150 and 200 give index 2 for both, since 50 and 150 lie within 60 units of an end. A
// path whose nodes all lie within 60 units of its ends stays invalid, with the directions left at
// zero.
PathSection sectionOf(const Path& path)
{
    PathSection section;
    for (const PathNode* node = path.getFirstNode(); node != nullptr; node = node->getNext())
        section.nodes.push_back(node->getPosition());
    if (section.nodes.empty())
        return section;
    const Coord3D& first = section.nodes.front();
    const Coord3D& last = section.nodes.back();
    // Distances are measured straight from the first node, not along the path, so a path that
    // curls back near its origin is still followed from the first node that got far enough away.
    for (int32_t i = 0; i < section.count() && section.start < 0; ++i)
        if (AIGroup::distanceSquared2D(section.nodes[static_cast<std::size_t>(i)], first) > NODE_SPACING_SQUARED)
            section.start = i;
    for (int32_t i = section.count() - 1; i >= 0 && section.end < 0; --i)
        if (AIGroup::distanceSquared2D(section.nodes[static_cast<std::size_t>(i)], last) > NODE_SPACING_SQUARED)
            section.end = i;
    if (!section.isValid())
        return section;
    const Coord3D& start = section.nodes[static_cast<std::size_t>(section.start)];
    const Coord3D& end = section.nodes[static_cast<std::size_t>(section.end)];
    section.dirStart = unit2D(start.x - first.x, start.y - first.y);
    section.dirEnd = unit2D(last.x - end.x, last.y - end.y);
    section.perpStart = unit2D(-section.dirStart.y, section.dirStart.x);
    section.perpEnd = unit2D(-section.dirEnd.y, section.dirEnd.x);
    return section;
}

// The column among `columns` with the smallest count (capped at 10000) nearest to `current`;
// equal distances take the lowest column. Its count grows.
int32_t balanceColumn(std::array<int32_t, 5>& counts, const std::vector<int32_t>& columns, int32_t current)
{
    // Columns run from -2 to 2 and are stored at column + 2. The cap means that once every count
    // exceeds 10000 no column matches, and the first one in the list is then used.
    int32_t smallest = 10000;
    for (int32_t column : columns)
        smallest = std::min(smallest, counts[static_cast<std::size_t>(column + 2)]);
    int32_t chosen = columns.front();
    int32_t bestDistance = 0x7FFFFFFF;
    for (int32_t column : columns) {
        if (counts[static_cast<std::size_t>(column + 2)] != smallest)
            continue;
        // Keeps a member close to the column the layout gave it. With counts 1, 0, 0 for columns
        // -1, 0, 1 and a current column of -1, columns 0 and 1 tie on count and 0 wins at distance
        // 1 against 2.
        const int32_t distance = std::abs(column - current);
        if (distance < bestDistance) {
            bestDistance = distance;
            chosen = column;
        }
    }
    ++counts[static_cast<std::size_t>(chosen + 2)];
    return chosen;
}

// Puts the destination column in the upper 16 bits and the path lane in the lower 16. The mask
// keeps a negative lane's sign bits out of the upper half: high 1 and low -1 give 0x0001FFFF.
int32_t packColumns(int32_t high, int32_t low)
{
    return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFFu));
}

} // namespace

// ---- The move order

void AIGroup::groupMoveToPosition(const Coord3D& destination, bool addWaypoint, CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    Coord3D goal = destination;
    Coord2D min;
    Coord2D max;
    Coord3D centre{0.0f, 0.0f, 0.0f};
    const bool inFormation = getMinMaxAndCenter(min, max, centre);
    // A waypoint order is handled member by member, even for a group that stands in formation.
    bool formation = inFormation && !addWaypoint;
    bool infantryMoved = false;
    bool vehiclesMoved = false;
    // The result of the path search is not needed here: the column calls test the stored path
    // themselves and return false without one. Whoever they do not take is picked up by the
    // individual orders further down.
    if (!addWaypoint && !formation) {
        computeSharedPath(goal, source);
        infantryMoved = moveInfantryColumns(goal, source);
        vehiclesMoved = moveVehicleColumns(goal, source);
    }
    if (m_dirty)
        recomputeGroupSpeed();

    const GlobalData* data = globals();
    bool tighten = false;
    // A factor of zero, also used when there is no global data, switches the gather test off.
    const float gatherFactor = data != nullptr ? data->groupMoveClickToGatherAreaFactor : 0.0f;
    if (!formation && source == CMD_FROM_PLAYER && gatherFactor > 0.0f) {
        // Grows the group's bounding box about its middle. A factor of 2 turns an x range of 100
        // to 200 into 50 to 250, a factor of 1 leaves it as it is, and one below 1 shrinks it.
        const float growX = (max.x - min.x) * (gatherFactor - 1.0f) * 0.5f;
        const float growY = (max.y - min.y) * (gatherFactor - 1.0f) * 0.5f;
        min.x -= growX;
        max.x += growX;
        min.y -= growY;
        max.y += growY;
        // A player's click inside the grown box means gather here. The test uses the goal as
        // ordered, before the map clamp below can move it.
        tighten = goal.x >= min.x && goal.x <= max.x && goal.y >= min.y && goal.y <= max.y;
    }

    float margin = 0.0f;
    for (const Object* member : m_members) {
        if (hasKind(*member, "PRODUCED_AT_HELIPAD")) {
            // One helipad-built member breaks the formation for the whole group but still allows
            // tightening, which has its own spiral for such units. An airborne aircraft rules out
            // both.
            formation = false;
            margin = std::max(margin, member->getGeometryInfo().getMajorRadius());
        } else if (hasKind(*member, "AIRCRAFT")) {
            if (member->getAI() != nullptr && !member->getAI()->isDoingGroundMovement()) {
                tighten = false;
                formation = false;
            }
            margin = std::max(margin, AIRCRAFT_MARGIN);
        }
    }

    if (data != nullptr && data->groupMovesClampedToMap && TheTerrainLogic != nullptr) {
        Region3D extent{};
        TheTerrainLogic->getExtent(extent);
        // The margin is cut to whole units before use, so a radius of 12.7 plus 40 shrinks the map
        // by 52 on each side.
        const float shrink = static_cast<float>(static_cast<int32_t>(margin + MAP_MARGIN));
        const float loX = extent.lo.x + shrink;
        const float hiX = extent.hi.x - shrink;
        const float loY = extent.lo.y + shrink;
        const float hiY = extent.hi.y - shrink;
        if (!(goal.x > loX && goal.x < hiX && goal.y > loY && goal.y < hiY)) {
            // The inner maximum keeps the upper bound from falling below the lower one on a map
            // narrower than two margins; std::clamp has undefined behaviour with reversed bounds.
            goal.x = std::clamp(goal.x, loX, std::max(loX, hiX));
            goal.y = std::clamp(goal.y, loY, std::max(loY, hiY));
            // The old height belonged to the point before it was moved, so it is read again from
            // the ground.
            goal.z = TheTerrainLogic->getGroundHeight(goal.x, goal.y);
        }
    }

    if (tighten) {
        // Width of the grown box in steps of ten units; only x counts. The squared test passes up
        // to a span of 44 (1936) and fails from 45 (2025), so a box 450 units wide or more falls
        // through to individual orders.
        const int32_t span = static_cast<int32_t>((max.x - min.x) / 10.0f);
        if (!addWaypoint && span * span < 2000) {
            groupTightenToPosition(goal, false, source);
            return;
        }
    } else if (formation) {
        // The path was not computed above for a formation, and it has to be sought now, after the
        // clamp, so that it leads to the final goal.
        computeSharedPath(goal, source);
        moveFormation(goal, source);
        return;
    }

    GridPathfinder* grid = GridPathfinder::installed();
    std::unique_ptr<SimpleObjectIterator> sorted(new SimpleObjectIterator);
    for (Object* member : m_members) {
        if (isHeld(*member) || hasKind(*member, "IMMOBILE") || member->getAI() == nullptr)
            continue;
        // The columns have already given these members their orders; a second one here would
        // replace the column path.
        if (infantryMoved && hasKind(*member, "INFANTRY"))
            continue;
        if (vehiclesMoved && hasKind(*member, "VEHICLE") && member->getAI()->isDoingGroundMovement() &&
            !hasKind(*member, "CLIFF_JUMPER"))
            continue;
        // Old goal reservations are dropped in this first loop and new ones made in the second, so
        // no member is placed around a cell that a later member is about to give up.
        if (grid != nullptr)
            grid->removeGoalReservation(*member);
        sorted->insert(member, distanceSquared2D(*member->getPosition(), goal));
    }
    const std::vector<Object*> order = inOrder(*sorted, ITER_SORTED_NEAR_TO_FAR);
    if (order.empty())
        return;
    // A copy of the nearest member's position. That member has distance zero from it and so gets
    // the goal itself, and the others are laid out relative to this fixed point.
    const Coord3D anchor = *order.front()->getPosition();
    const int32_t layer = destinationLayerFor(goal);
    for (Object* member : order) {
        // An individual order dissolves the formation the member belonged to.
        member->setFormationId(0);
        const Coord3D* position = member->getPosition();
        float ux = position->x - anchor.x;
        float uy = position->y - anchor.y;
        const float distance = GameMath::sqrt(ux * ux + uy * uy);
        if (distance != 0.0f) {
            ux /= distance;
            uy /= distance;
        }
        // The spacing is never more than the member has now. With a radius of 5, a member at (30,
        // 40) from the anchor is 50 away, keeps 30 of that and is sent to the goal plus (18, 24).
        const float length = std::min(6.0f * member->getGeometryInfo().getBoundingCircleRadius(), distance);
        Coord3D target{goal.x + ux * length, goal.y + uy * length, 0.0f};
        target.z = layerHeightAt(target.x, target.y, layer);
        // Only ground movers occupy cells. The reservation made here is seen when the next member
        // is placed, which is why the order from near to far matters.
        if (grid != nullptr && member->getAI()->isDoingGroundMovement()) {
            grid->adjustGoalNearby(*member, moverOf(*member), target, &goal);
            grid->reserveGoalCells(*member, target, layer);
        }
        applyStealthDelay(*member, source);
        AICommandRecord command(addWaypoint ? AICMD_ADD_WAYPOINT : AICMD_MOVE_TO_POSITION, source);
        command.position = target;
        if (AICommandInterface* commands = commandInterfaceOf(*member))
            commands->dispatchCommand(command);
    }
}

// ---- The shared path

bool AIGroup::computeSharedPath(const Coord3D& destination, CommandSourceType)
{
    // Dropping the old path first means that each early return below leaves the group without one,
    // and a null path is what the column and formation code tests for.
    releaseSharedPath();
    if (m_dirty)
        recomputeGroupSpeed();
    // This debug setting turns shared paths off, so groups move by individual orders.
    if (globals() != nullptr && globals()->debugAI == 2)
        return false;
    Coord2D min;
    Coord2D max;
    Coord3D centre{0.0f, 0.0f, 0.0f};
    getMinMaxAndCenter(min, max, centre);

    // Without the AI data both distances are zero: the minimum distance test then cannot reject a
    // move, and a spread above zero makes the group count as large.
    const float requiredDistance = TheAI != nullptr ? TheAI->getAiData().distanceRequiresGroup : 0.0f;
    const float minDistance = TheAI != nullptr ? TheAI->getAiData().minDistanceForGroup : 0.0f;
    const float requiresSquared = requiredDistance * requiredDistance;
    GridPathfinder* grid = GridPathfinder::installed();
    int32_t infantry = 0;
    int32_t vehicles = 0;
    // Starts at the square of twice the required distance, which caps the value when the whole
    // group is farther away than that.
    float closest = 4.0f * requiresSquared;
    Object* leader = nullptr;
    float leaderDistance = 0.0f;
    for (Object* member : m_members) {
        if (grid != nullptr)
            grid->removeGoalReservation(*member);
        if (isHeld(*member) || member->getAI() == nullptr)
            continue;
        // Members that are neither infantry nor non-aircraft vehicles are neither counted nor
        // eligible as leader, so a group made only of them gets no shared path.
        if (hasKind(*member, "INFANTRY"))
            ++infantry;
        else if (hasKind(*member, "VEHICLE") && !hasKind(*member, "AIRCRAFT"))
            ++vehicles;
        else
            continue;
        closest = std::min(closest, distanceSquared2D(*member->getPosition(), destination));
        // The leader is the member nearest the group's centre, the first in list order on a tie.
        // The path starts at its position, so it should not begin at the edge of the crowd.
        const float toCentre = distanceSquared2D(*member->getPosition(), centre);
        if (leader == nullptr || toCentre < leaderDistance) {
            leader = member;
            leaderDistance = toCentre;
        }
    }
    if (leader == nullptr)
        return false;
    const float dx = max.x - min.x;
    const float dy = max.y - min.y;
    const float diagonal = dx * dx + dy * dy;
    // A strung-out group is judged by its own size, a compact one by how far its closest member
    // must go. With a required distance of 300, a 300 by 100 box gives 100000 against 90000 and
    // its diagonal counts; a 200 by 200 box gives 80000 and the distance counts.
    const float spread = diagonal > requiresSquared ? diagonal : closest;
    if (minDistance * minDistance > spread)
        return false;
    if (grid == nullptr)
        return false;
    // More than 6 infantry or more than 4 vehicles are enough on their own, however short the way
    // is.
    const bool large = spread > requiresSquared || infantry > 6 || vehicles > 4;
    // In a small group one infantryman without a clear straight line to the leader cancels the
    // shared path, since he could not simply join it. Large groups skip this check.
    if (!large) {
        for (Object* member : m_members) {
            if (!hasKind(*member, "INFANTRY") || member->getAI() == nullptr)
                continue;
            if (!grid->isLinePassable(member, moverOf(*member).surfaces, member->getLayer(), *member->getPosition(),
                                      *leader->getPosition(), 0, false, false, false))
                return false;
        }
    }
    // The leader's route, six cells wide, shared by the whole group.
    m_path = grid->findGroundPath(*leader->getPosition(), destination, 6, false);
    return m_path != nullptr;
}

// ---- Columns

bool AIGroup::moveInfantryColumns(const Coord3D& destination, CommandSourceType source)
{
    return moveColumns(destination, source, true);
}

bool AIGroup::moveVehicleColumns(const Coord3D& destination, CommandSourceType source)
{
    return moveColumns(destination, source, false);
}

// Lays the taken members out in columns, evens the columns out and gives each a path of its own
// beside the shared one. True means orders were given; on false the caller still has to move these
// members itself.
bool AIGroup::moveColumns(const Coord3D& destination, CommandSourceType source, bool infantry)
{
    Coord3D centre{0.0f, 0.0f, 0.0f};
    if (m_path == nullptr || !getCenter(centre))
        return false;
    const PathSection section = sectionOf(*m_path);
    if (!section.isValid()) {
        // Released so that a following call for the other kind of unit stops at the null test
        // instead of cutting up the same short path again.
        releaseSharedPath();
        return false;
    }
    AIGroupOrderScope scope(*this);
    GridPathfinder* grid = GridPathfinder::installed();
    const std::vector<Coord3D>& nodes = section.nodes;
    const Coord3D& firstPoint = nodes.front();
    const Coord3D& lastPoint = nodes.back();

    // Decides which map extent the points are clamped to. The last member taken sets it for all.
    int32_t playerType = PLAYER_COMPUTER;
    bool nearEnd = false;
    std::unique_ptr<SimpleObjectIterator> across(new SimpleObjectIterator);
    std::vector<Object*> taken;
    for (Object* member : m_members) {
        if (isHeld(*member) || member->getAI() == nullptr)
            continue;
        if (infantry) {
            if (!hasKind(*member, "INFANTRY"))
                continue;
            // One such member cancels infantry columns for the group, and the infantry then moves
            // by individual orders.
            if (hasKind(*member, "MOB_NEXUS"))
                return false;
        } else if (!hasKind(*member, "VEHICLE") || !member->getAI()->isDoingGroundMovement()) {
            continue;
        }
        const Player* player = member->getControllingPlayer();
        playerType = player != nullptr ? player->getPlayerType() : PLAYER_COMPUTER;
        if (grid != nullptr)
            grid->removeGoalReservation(*member);
        const Coord3D* position = member->getPosition();
        // The key is the signed distance from the centre across the path. For a path heading along
        // (1, 0), a member 30 units to the positive y side gets 30.
        across->insert(member,
                       (position->x - centre.x) * section.perpStart.x + (position->y - centre.y) * section.perpStart.y);
        // One member closer to the end than to the start is enough to lay the whole group out by
        // the direction at the end.
        if (distanceSquared2D(*position, lastPoint) < distanceSquared2D(*position, firstPoint))
            nearEnd = true;
        taken.push_back(member);
    }
    const int32_t count = static_cast<int32_t>(taken.size());
    const int32_t minimum =
        TheAI != nullptr ? (infantry ? TheAI->getAiData().minInfantryForGroup : TheAI->getAiData().minVehiclesForGroup)
                         : 0;
    // The test for zero is needed as well, because the minimum can be zero and an empty set must
    // not be reported as moved.
    if (count < minimum || count == 0)
        return false;
    Coord2D dir = section.dirStart;
    if (nearEnd) {
        dir = section.dirEnd;
        // The keys so far were measured across the path's start, so they are rebuilt for the
        // direction at its end.
        across->makeEmpty();
        for (Object* member : taken) {
            const Coord3D* position = member->getPosition();
            across->insert(member,
                           (position->x - centre.x) * section.perpEnd.x + (position->y - centre.y) * section.perpEnd.y);
        }
    }

    // Across the path, largest key first: the first column layout, then the key along the way.
    struct Mover {
        Object* object;
        // The lane along the path, later multiplied by the lane spacing; high is the column at the
        // destination, which can use more columns.
        int32_t low;
        int32_t high;
        int32_t priority;
    };
    std::vector<Mover> movers;
    std::unique_ptr<SimpleObjectIterator> along(new SimpleObjectIterator);
    int32_t index = 0;
    for (Object* member : inOrder(*across, ITER_SORTED_FAR_TO_NEAR)) {
        int32_t low;
        int32_t high;
        // Splits the sorted members into three runs. With 7 members a run is 2 long: 0 and 1 go to
        // column 1, 2 and 3 to column 0, and 4 to 6 to column -1, where the lower limit catches
        // the remainder.
        const int32_t c3 = std::max(1 - index / std::max((count + 1) / 3, 1), -1);
        if (infantry) {
            // The same split for five columns. With 16 members a run is 3 long, so 0 to 2 go to
            // column 2 and 12 to 15 to column -2.
            const int32_t c5 = std::max(2 - index / std::max((count + 3) / 5, 1), -2);
            low = c3;
            high = count >= 16 ? c5 : c3;
        } else {
            // Two columns have no middle, so a result of 0 becomes -1. With 5 vehicles, 0 to 2
            // take column 1, and 3 and 4 take column -1.
            int32_t c2 = 1 - index / std::max((count + 1) / 2, 1);
            if (c2 == 0)
                c2 = -1;
            low = c2;
            high = count >= 5 ? c3 : c2;
        }
        if (AIUpdate* ai = aiUpdateOf(member))
            ai->setGroupColumns(packColumns(high, low));
        const int32_t priority = movePriorityOf(*member);
        // The steps of 1000 outweigh positions in a group of ordinary length, so infantry that
        // moves in front sorts ahead of the middle and back even when it stands behind them.
        float bias = 0.0f;
        if (infantry)
            bias = priority == LOCO_MOVES_BACK ? -2000.0f : priority == LOCO_MOVES_MIDDLE ? -1000.0f : 0.0f;
        const Coord3D* position = member->getPosition();
        along->insert(member, dir.x * (position->x - centre.x) + bias + dir.y * (position->y - centre.y));
        movers.push_back({member, low, high, priority});
        ++index;
    }
    std::vector<Mover> front;
    // The movers were stored in order across the path; this puts them in order along it, foremost
    // first, which later decides who gets the front rows.
    for (Object* member : inOrder(*along, ITER_SORTED_FAR_TO_NEAR))
        front.push_back(
            *std::find_if(movers.begin(), movers.end(), [member](const Mover& m) { return m.object == member; }));

    // Balancing: front-movers first, each to the least used column nearest to its own.
    const std::vector<int32_t> pathColumns = infantry ? std::vector<int32_t>{-1, 0, 1} : std::vector<int32_t>{-1, 1};
    // The destination columns the layout above uses: five (three for vehicles) only in a large group.
    const bool wide = infantry ? count >= 16 : count >= 5;
    const std::vector<int32_t> goalColumns = infantry ? (wide ? std::vector<int32_t>{-2, -1, 0, 1, 2} : pathColumns)
                                                      : (wide ? std::vector<int32_t>{-1, 0, 1} : pathColumns);
    std::array<int32_t, 5> pathCounts{};
    std::array<int32_t, 5> goalCounts{};
    // The passes count down from front to back, so front-movers choose while the columns are still
    // empty. Within a pass the order along the path holds.
    for (int32_t pass = LOCO_MOVES_FRONT; pass >= LOCO_MOVES_BACK; --pass)
        for (Mover& mover : front) {
            if (mover.priority != pass)
                continue;
            // Lanes and destination columns are counted separately, so a member can switch sides
            // between the way and the goal.
            mover.low = balanceColumn(pathCounts, pathColumns, mover.low);
            mover.high = balanceColumn(goalCounts, goalColumns, mover.high);
            if (AIUpdate* ai = aiUpdateOf(mover.object))
                ai->setGroupColumns(packColumns(mover.high, mover.low));
        }

    const int32_t layer = destinationLayerFor(destination);
    const float laneSpacing = infantry ? 21.0f : 15.0f;
    const float goalSpacing = infantry ? 22.0f : (count < 5 ? 15.0f : 32.0f);
    const int32_t widest = infantry ? 2 : 3;
    // One row counter per column, stored at column + 3.
    std::array<int32_t, 7> rows{};
    for (const Mover& mover : front) {
        Object& member = *mover.object;
        const int32_t column = mover.high;
        const int32_t lane = mover.low;
        // The number of members already placed in this column, so the foremost gets row 0 and each
        // later one stands further back.
        const int32_t row = rows[static_cast<std::size_t>(column + 3)]++;
        const bool odd = (row & 1) != 0;

        std::vector<Coord3D> points;
        // The node from which the direction of travel is measured. It trails behind the current
        // node, which smooths the perpendicular over bends.
        std::size_t ref = 0;
        Coord3D last = *member.getPosition();
        for (std::size_t current = static_cast<std::size_t>(section.start); current < nodes.size(); ++current) {
            // Skips nodes too close to the current one, as a direction taken over a few units
            // would swing the lanes about.
            std::size_t next = current + 1;
            while (next < nodes.size() && distanceSquared2D(nodes[next], nodes[current]) <= NODE_SPACING_SQUARED)
                ++next;
            // No node far enough ahead is left; the rest of the way is covered by the goal point
            // added after the loop.
            if (next == nodes.size())
                break;
            const Coord3D& cur = nodes[current];
            const Coord2D seg{nodes[next].x - nodes[ref].x, nodes[next].y - nodes[ref].y};
            const Coord2D perp = unit2D(-seg.y, seg.x);
            const float offset = static_cast<float>(lane) * laneSpacing;
            const float stagger = odd ? 5.0f : -5.0f;
            // Shifts the node sideways by lane and then by row. In lane 1 of the infantry an even
            // row walks 21 - 5 = 16 units out and an odd one 26, so followers do not tread in the
            // same line.
            Coord3D point{cur.x + perp.x * offset + perp.x * stagger, cur.y + perp.y * offset + perp.y * stagger,
                          cur.z};
            // Measured from the last point kept, at first the member's own position. Points behind
            // the member are left out, so nobody walks back to the path's start. The test comes
            // before the clamp, which may move the point.
            const bool ahead = (point.x - last.x) * seg.x + (point.y - last.y) * seg.y > 0.0f;
            clampToMap(point, playerType);
            if (ahead) {
                points.push_back(point);
                last = point;
            }
            // ref moves up to the last node before cur's successor that lies over 60 units from it.
            const std::size_t successor = current + 1;
            for (std::size_t node = ref + 1; node < successor && successor < nodes.size(); ++node)
                if (distanceSquared2D(nodes[node], nodes[successor]) > NODE_SPACING_SQUARED)
                    ref = node;
        }

        const float side = static_cast<float>(std::clamp(column, -widest, widest)) * goalSpacing;
        Coord3D goal{destination.x + section.perpEnd.x * side, destination.y + section.perpEnd.y * side, 0.0f};
        // Odd rows are shifted 10 units sideways, so members stand in the gaps of the row before
        // them.
        if (odd) {
            goal.x += section.perpEnd.x * 10.0f;
            goal.y += section.perpEnd.y * 10.0f;
        }
        if (infantry) {
            // Each step of priority stands 10 units further along the final direction.
            const float ahead = static_cast<float>(mover.priority - 2) * 10.0f;
            goal.x += section.dirEnd.x * ahead;
            goal.y += section.dirEnd.y * ahead;
        }
        // Rows trail back from the goal. With a final direction of (1, 0), infantry in column 1,
        // row 1 and priority 2 stops at the destination plus (-22, 32): 22 back, and 22 + 10 to
        // the side.
        const float back = static_cast<float>(row) * goalSpacing;
        goal.x -= section.dirEnd.x * back;
        goal.y -= section.dirEnd.y * back;
        goal.z = layerHeightAt(goal.x, goal.y, layer);
        // Waypoints level with the goal or beyond it are dropped, otherwise a member in a rear row
        // would overshoot and turn round.
        while (!points.empty() &&
               (goal.x - points.back().x) * section.dirEnd.x + (goal.y - points.back().y) * section.dirEnd.y <= 0.0f)
            points.pop_back();
        clampToMap(goal, playerType);
        if (grid != nullptr) {
            grid->adjustGoalNearby(member, moverOf(member), goal, nullptr);
            grid->reserveGoalCells(member, goal, layer);
        }
        // The goal closes the list, so the path order holds at least one point even when every
        // waypoint was dropped.
        points.push_back(goal);
        AICommandRecord command(AICMD_FOLLOW_PATH, source);
        command.positionList = std::move(points);
        if (AICommandInterface* commands = commandInterfaceOf(member))
            commands->dispatchCommand(command);
    }
    return true;
}

// ---- Formations

void AIGroup::moveFormation(const Coord3D& destination, CommandSourceType source)
{
    Coord3D centre{0.0f, 0.0f, 0.0f};
    if (!getCenter(centre))
        return;
    AIGroupOrderScope scope(*this);
    Coord3D end = destination;
    PathSection section;
    if (m_path != nullptr) {
        section = sectionOf(*m_path);
        // The path may end elsewhere than the requested point, and the offsets have to be added to
        // where it really ends.
        if (!section.nodes.empty())
            end = section.nodes.back();
        if (!section.isValid())
            releaseSharedPath();
    }
    GridPathfinder* grid = GridPathfinder::installed();
    const int32_t layer = destinationLayerFor(end);
    // Walks a snapshot, so a change of membership caused by an order does not disturb the loop.
    for (Object* member : snapshotMembers()) {
        AICommandInterface* commands = commandInterfaceOf(*member);
        if (isHeld(*member) || commands == nullptr)
            continue;
        const Coord2D& offset = member->getFormationOffset();
        if (section.isValid()) {
            std::vector<Coord3D> points;
            // Shifts each node by the member's offset, which moves the whole formation in parallel
            // without turning it. If end lies before start the loop runs on to the last node.
            for (int32_t node = section.start; node < section.count(); ++node) {
                const Coord3D& at = section.nodes[static_cast<std::size_t>(node)];
                points.push_back({at.x + offset.x, at.y + offset.y, at.z});
                if (node == section.end)
                    break;
            }
            Coord3D final{end.x + offset.x, end.y + offset.y, end.z};
            if (grid != nullptr) {
                grid->adjustGoalNearby(*member, moverOf(*member), final, nullptr);
                grid->reserveGoalCells(*member, final, layer);
            }
            points.push_back(final);
            AICommandRecord command(AICMD_FOLLOW_PATH, source);
            command.positionList = std::move(points);
            commands->dispatchCommand(command);
        } else {
            // Without a usable path each member goes straight to its own place in the formation.
            AICommandRecord command(AICMD_MOVE_TO_POSITION, source);
            command.position = {end.x + offset.x, end.y + offset.y, end.z};
            commands->dispatchCommand(command);
        }
    }
}

void AIGroup::groupCreateFormation(CommandSourceType)
{
    Coord2D min;
    Coord2D max;
    Coord3D centre{0.0f, 0.0f, 0.0f};
    const bool inFormation = getMinMaxAndCenter(min, max, centre);
    const uint32_t id = TheAI != nullptr ? TheAI->takeFormationId() : 0;
    // The order works as a switch: a group already in formation gets id 0 and is dissolved,
    // another gets the fresh id. A single member that has an id is released in the same way.
    uint32_t newId = inFormation ? 0 : id;
    if (m_members.size() == 1 && m_members.front()->getFormationId() != 0)
        newId = 0;
    for (Object* member : m_members) {
        if (member->getAI() == nullptr)
            continue;
        const Coord3D* position = member->getPosition();
        // The place relative to the centre, which moveFormation later adds to the path. With the
        // centre at (100, 100), a member at (120, 90) stores (20, -10).
        member->setFormationOffset({position->x - centre.x, position->y - centre.y});
        member->setFormationId(newId);
    }
}

// ---- Tighten

void AIGroup::groupTightenToPosition(const Coord3D& destination, bool addWaypoint, CommandSourceType source)
{
    AIGroupOrderScope scope(*this);
    std::unique_ptr<SimpleObjectIterator> sorted(new SimpleObjectIterator);
    for (Object* member : m_members)
        if (!isHeld(*member) && !hasKind(*member, "IMMOBILE") && member->getAI() != nullptr)
            sorted->insert(member, distanceSquared2D(*member->getPosition(), destination));
    // Near to far, so the helicopter closest to the point takes the first place on the spiral.
    const std::vector<Object*> order = inOrder(*sorted, ITER_SORTED_NEAR_TO_FAR);
    int32_t spiralIndex = 0;
    for (Object* member : order) {
        AICommandInterface* commands = commandInterfaceOf(*member);
        if (commands == nullptr)
            continue;
        if (addWaypoint) {
            AICommandRecord command(AICMD_ADD_WAYPOINT, source);
            command.position = destination;
            commands->dispatchCommand(command);
        } else if (hasKind(*member, "PRODUCED_AT_HELIPAD")) {
            // Helicopters settle on a spiral around the point, whoever ordered them.
            AICommandRecord command(AICMD_TIGHTEN_TO_POSITION, CMD_FROM_AI);
            command.position = destination;
            // The index counts only helicopters that get an order; the first has index 0 and keeps
            // the point itself.
            spiralOffset(command.position, spiralIndex++);
            commands->dispatchCommand(command);
        } else {
            AICommandRecord command(AICMD_TIGHTEN_TO_POSITION, source);
            command.position = destination;
            commands->dispatchCommand(command);
        }
    }
    // Runs after the orders are out and refreshes the cells each ordered member occupies where it
    // stands now.
    if (Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr)
        for (Object* member : order)
            pathfinder->updateObjectCells(*member, *member->getPosition());
}

// ---- Map and spiral

void AIGroup::clampToMap(Coord3D& point, int32_t playerType)
{
    const GlobalData* data = globals();
    if (data == nullptr || !data->groupMovesClampedToMap || TheTerrainLogic == nullptr)
        return;
    Region3D box{};
    // Computer players may use the largest extent of the map, others the current one.
    if (playerType == PLAYER_COMPUTER)
        TheTerrainLogic->getLargestExtent(box);
    else
        TheTerrainLogic->getExtent(box);
    const float loX = box.lo.x + POINT_MARGIN;
    const float hiX = box.hi.x - POINT_MARGIN;
    const float loY = box.lo.y + POINT_MARGIN;
    const float hiY = box.hi.y - POINT_MARGIN;
    if (point.x > loX && point.x < hiX && point.y > loY && point.y < hiY)
        return;
    if (point.x < loX)
        point.x = loX;
    if (point.x > hiX)
        point.x = hiX;
    if (point.y < loY)
        point.y = loY;
    if (point.y > hiY)
        point.y = hiY;
}

// Moves the point to place k of a spiral. Place 0 is the point itself, place 1 lies 70 units along
// +y, and place 2 is one radian further at about (58.9, 37.8).
void AIGroup::spiralOffset(Coord3D& point, int32_t k)
{
    if (k <= 0)
        return;
    float step = 1.0f;
    float radius = SPIRAL_RING;
    float angle = 0.0f;
    for (int32_t i = 0; i < k - 1; ++i) {
        angle += step;
        if (angle > TWO_PI) {
            radius += SPIRAL_RING;
            // Works out to ring width divided by radius, an arc of 70 units. Place 8 is the first
            // on the second turn: the angle reaches 7, the radius becomes 140, the step 0.5 and
            // the remaining angle about 0.72.
            step = (SPIRAL_RING / (radius * TWO_PI)) * TWO_PI;
            angle -= TWO_PI;
        }
    }
    point.x += GameMath::sin(angle) * radius;
    point.y += GameMath::cos(angle) * radius;
}
