/*
 * Holds a unit's route as a doubly linked list of nodes and answers where to steer along it. A
 * second chain of links runs over the same nodes: an optimise pass sets them so that nodes a
 * straight line can pass over are skipped, and each link stores its length and 2D direction. The
 * position queries follow that second chain, so nodes are added first, then optimised, then
 * queried. Two pieces of state outlive a query, the last steering answer and the segment reached,
 * and saving carries both along with the nodes.
 */
#include "GameEngine/GameLogic/AI/Path.h"

#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using LogicHelpers::distance2D;

// The grid direction of the step from `node` to the next: 0 horizontal, 1 vertical, 2 diagonal,
// 3 anti-diagonal, -1 none of them.
int32_t stepDirection(const PathNode* node)
{
    // The node must have a successor. The comparisons are exact, so only steps that lie precisely
    // on the grid directions count, and a step of zero length comes out as horizontal.
    const PathNode* next = node->getNext();
    const float dx = next->getPosition().x - node->getPosition().x;
    const float dy = next->getPosition().y - node->getPosition().y;
    if (dy == 0.0f)
        return 0;
    if (dx == 0.0f)
        return 1;
    if (dx == dy)
        return 2;
    if (dx == -dy)
        return 3;
    return -1;
}

// Every step from `from` to `to` runs in one grid direction (all horizontal, vertical, diagonal or
// anti-diagonal).
bool isStraightGridRun(const PathNode* from, const PathNode* to)
{
    // -1 means no direction fixed yet: the first step sets it and later steps must match. With
    // `from` equal to `to` the loop does not run and the answer is true.
    int32_t direction = -1;
    for (const PathNode* node = from; node != to; node = node->getNext()) {
        const int32_t step = stepDirection(node);
        if (step == -1 || (direction != -1 && step != direction))
            return false;
        direction = step;
    }
    return true;
}

// isStraightGridRun for the nodes of one path by their positions in it, asked in constant time: per
// node, the position up to which the steps after it keep its first step's direction.
class StraightRuns {
public:
    // Stores one entry per node, filled from the back so that a node can take over the run end of
    // its successor. Step directions 0, 0, 2 over four nodes give the run ends 2, 2, 3, 3: nodes 0
    // to 2 are straight, nodes 0 to 3 are not.
    explicit StraightRuns(const PathNode* head)
    {
        std::vector<int32_t> directions;
        for (const PathNode* node = head; node != nullptr && node->getNext() != nullptr; node = node->getNext())
            directions.push_back(stepDirection(node));
        m_runEnd.resize(directions.size() + 1);
        // The last node has no step after it, so its run ends at itself. This entry also exists
        // for an empty path, which has no directions at all.
        m_runEnd[directions.size()] = directions.size();
        for (std::size_t i = directions.size(); i-- > 0;) {
            // A step off the grid directions ends its run at once, so even the next node is not
            // straight from here, just as isStraightGridRun refuses such a step.
            if (directions[i] == -1)
                m_runEnd[i] = i;
            else if (i + 1 < directions.size() && directions[i + 1] == directions[i])
                m_runEnd[i] = m_runEnd[i + 1];
            else
                m_runEnd[i] = i + 1;
        }
    }
    bool isStraight(std::size_t from, std::size_t to) const { return to <= m_runEnd[from]; }

private:
    std::vector<std::size_t> m_runEnd;
};

// True only for an offset of exactly one cell on both axes. Neighbouring nodes on a diagonal are
// thereby accepted by the optimise passes without depending on a line test.
bool isOneDiagonalCell(const PathNode* from, const PathNode* to)
{
    return std::fabs(to->getPosition().x - from->getPosition().x) == PATHFIND_CELL_SIZE &&
           std::fabs(to->getPosition().y - from->getPosition().y) == PATHFIND_CELL_SIZE;
}

} // namespace

// Sets the link together with its cached length and direction, which the position queries read
// without recomputing. Whenever either end of a link moves, this has to be called again. Height is
// ignored.
void PathNode::setNextOptimized(PathNode* node)
{
    m_nextOptimized = node;
    if (node == nullptr) {
        m_distToNextOptimized = 0.0f;
        return;
    }
    const float dx = node->m_pos.x - m_pos.x;
    const float dy = node->m_pos.y - m_pos.y;
    const float length = GameMath::sqrt(dx * dx + dy * dy);
    // Two nodes at the same x and y have no direction, and dividing by their distance would divide
    // by zero. The zero direction makes each projection on this link 0, and the small length keeps
    // it above zero.
    if (length == 0.0f) {
        m_distToNextOptimized = 0.01f;
        m_dirToNextOptimized = {0.0f, 0.0f};
        return;
    }
    m_distToNextOptimized = length;
    m_dirToNextOptimized = {dx / length, dy / length};
}

// Links the node behind this one. The old successor is read before m_next is overwritten,
// otherwise the rest of the list would be lost. The path's tail is not touched here; appendNode
// moves it.
void PathNode::insertAfter(PathNode* node)
{
    node->m_prev = this;
    node->m_next = m_next;
    if (m_next != nullptr)
        m_next->m_prev = node;
    m_next = node;
}

Path::~Path()
{
    deleteNodes();
}

// Frees the nodes by the plain list, which reaches those the optimised chain skips too. The
// segment mark points into the list and must be cleared with it; the kept answer is left for the
// caller to invalidate.
void Path::deleteNodes()
{
    for (PathNode* node = m_head; node != nullptr;) {
        // The successor is read before the node that holds it is freed.
        PathNode* next = node->m_next;
        delete node;
        node = next;
    }
    m_head = m_tail = nullptr;
    m_currentSegment = nullptr;
}

// Adds a node at the end. An already optimised path stays optimised: the new node is linked into
// the chain as well, and a position with the tail's x and y is dropped, whatever its height or
// layer. A path not yet optimised keeps such duplicates.
void Path::appendNode(const Coord3D& pos, int32_t layer)
{
    if (m_isOptimized && m_tail != nullptr && m_tail->m_pos.x == pos.x && m_tail->m_pos.y == pos.y)
        return;
    PathNode* node = new PathNode;
    node->m_pos = pos;
    node->m_layer = layer;
    if (m_head == nullptr) {
        m_head = m_tail = node;
        return;
    }
    // The tail is the last node of the list: nodes are only ever added at either end.
    m_tail->insertAfter(node);
    // m_tail is still the former tail here, so this link leads from it to the new node. Without it
    // the queries would stop one node early.
    if (m_isOptimized)
        m_tail->setNextOptimized(node);
    m_tail = node;
}

// Adds a node at the front. It has no optimised link, so the chain no longer starts at the head
// and the path counts as not optimised until a pass runs again or a load restores the flag.
void Path::prependNode(const Coord3D& pos, int32_t layer)
{
    PathNode* node = new PathNode;
    node->m_pos = pos;
    node->m_layer = layer;
    node->m_next = m_head;
    if (m_head != nullptr)
        m_head->m_prev = node;
    m_head = node;
    if (m_tail == nullptr)
        m_tail = node;
    m_isOptimized = false;
}

void Path::updateLastNode(const Coord3D& pos, int32_t layer)
{
    if (m_tail == nullptr)
        return;
    m_tail->m_pos = pos;
    m_tail->m_layer = layer;
    if (!m_isOptimized)
        return;
    // Links to the tail hold the length and direction of its old place. The whole list is searched
    // because several nodes can link to it: one skipped by the thinning in optimizeGroundPath
    // keeps its own link.
    for (PathNode* node = m_head; node != nullptr; node = node->m_next)
        if (node->m_nextOptimized == m_tail)
            node->setNextOptimized(m_tail);
}

// Finds the farthest node worth trying from the anchor, which must have a successor. `steps`
// receives its distance in nodes. `layer` must not be null and is written only when the anchor is
// on the ground and a layer change is met, so the caller sets its starting value.
PathNode* Path::lookAhead(PathNode* anchor, bool stopAtNoOptimize, int32_t* layer, std::size_t* steps) const
{
    PathNode* r = anchor->m_next;
    int32_t i = 1;
    for (;; r = r->m_next, ++i) {
        if (anchor->m_layer == LAYER_GROUND) {
            // From the ground, a change within the first three steps is noted but walked past;
            // from the fourth step on it ends the search at the first node of the new layer. From
            // any other layer the search ends one node earlier, at the last node before the
            // change.
            if (r->m_layer != r->m_prev->m_layer) {
                *layer = r->m_layer;
                if (i > 3)
                    break;
            }
        } else if (r->m_next != nullptr && r->m_next->m_layer != r->m_layer && i > 3) {
            break;
        }
        if (r->m_next == nullptr || (stopAtNoOptimize && !r->m_canOptimize))
            break;
    }
    if (steps != nullptr)
        *steps = static_cast<std::size_t>(i);
    return r;
}

// Greedy pass: from each anchor it takes the farthest candidate and steps back until one is
// accepted, links to it and continues from there. If node 0 looks ahead to node 7 and node 5 is
// the first accepted, nodes 1 to 4 stay in the list but leave the chain.
void Path::optimize(GridPathfinder& pathfinder, const Object* object, uint32_t surfaces, bool blocked)
{
    if (m_head == nullptr)
        return;
    const PathfindFootprint footprint = GridPathfinder::footprintOf(object);
    // Candidates of every anchor cross the same cells again and again, and are the same nodes.
    const GridPathfinder::LineTestMemoScope memo(pathfinder);
    std::size_t count = 0;
    for (const PathNode* node = m_head; node != nullptr; node = node->m_next)
        ++count;
    std::vector<int8_t> groundCliff(count, -1); // per node on the ground: -1 not asked yet
    // A node that ends lines ends many: its cell is found once, when first asked.
    constexpr ICoord2D NOT_ASKED{INT32_MIN, INT32_MIN};
    std::vector<ICoord2D> cells(count, NOT_ASKED);
    const auto cellOf = [&](const PathNode* node, std::size_t index) {
        // A reference, so the cell found is stored in the table for the next request.
        ICoord2D& cell = cells[index];
        if (cell == NOT_ASKED)
            pathfinder.worldToCell(node->m_pos, &cell);
        return cell;
    };
    const StraightRuns straightRuns(m_head);
    const auto isTerrainCliff = [&](const PathNode* node, std::size_t index, int32_t layer) {
        // Only ground answers are remembered, since the line layer can change between anchors and
        // the same node may be asked about on another layer.
        if (layer == LAYER_GROUND && groundCliff[index] >= 0)
            return groundCliff[index] != 0;
        const PathfindCell* cell = pathfinder.cellAtWorld(layer, node->m_pos);
        const bool cliff = cell != nullptr && cell->getType() == CELL_CLIFF && !cell->isNearCliff();
        if (layer == LAYER_GROUND)
            groundCliff[index] = cliff ? 1 : 0;
        return cliff;
    };
    int32_t lineLayer = m_head->m_layer;
    std::size_t anchorIndex = 0;
    for (PathNode* anchor = m_head; anchor->m_next != nullptr;) {
        int32_t lookLayer = lineLayer;
        std::size_t steps = 0;
        PathNode* candidate = lookAhead(anchor, true, &lookLayer, &steps);
        std::size_t candidateIndex = anchorIndex + steps;
        // If every candidate is refused, the link goes to the direct successor, so each round
        // advances by at least one node and the loop ends.
        PathNode* accepted = anchor->m_next;
        std::size_t acceptedIndex = anchorIndex + 1;
        const ICoord2D anchorCell = cellOf(anchor, anchorIndex);
        for (; candidate != anchor; candidate = candidate->m_prev, --candidateIndex) {
            // Any of the four accepts the candidate; the line test, the dearest, is asked last.
            if (isOneDiagonalCell(anchor, candidate) || isTerrainCliff(candidate, candidateIndex, lineLayer) ||
                straightRuns.isStraight(anchorIndex, candidateIndex) ||
                pathfinder.isLinePassable(object, surfaces, lineLayer, anchorCell, cellOf(candidate, candidateIndex),
                                          footprint.radius, footprint.centerInCell, blocked, false)) {
                accepted = candidate;
                acceptedIndex = candidateIndex;
                break;
            }
        }
        anchor->setNextOptimized(accepted);
        // The layer seen while looking ahead applies from the next anchor on; the candidates of
        // this anchor were tested on the previous one.
        lineLayer = lookLayer;
        anchor = accepted;
        anchorIndex = acceptedIndex;
    }
    m_isOptimized = true;
}

// The same greedy walk as optimize, but with a line test for a given width, without stopping at
// nodes marked as not to be optimised, and with the layer taken afresh from each anchor. A second
// walk then thins out links that are too short.
void Path::optimizeGroundPath(GridPathfinder& pathfinder, bool isCrusher, int32_t width)
{
    if (m_head == nullptr)
        return;
    for (PathNode* anchor = m_head; anchor->m_next != nullptr;) {
        int32_t lookLayer = anchor->m_layer;
        PathNode* candidate = lookAhead(anchor, false, &lookLayer);
        PathNode* accepted = anchor->m_next;
        for (; candidate != anchor; candidate = candidate->m_prev)
            if (pathfinder.isLineClearForWidth(isCrusher, anchor->m_pos, lookLayer, candidate->m_pos, width) ||
                isOneDiagonalCell(anchor, candidate) || isStraightGridRun(anchor, candidate)) {
                accepted = candidate;
                break;
            }
        anchor->setNextOptimized(accepted);
        anchor = accepted;
    }
    // Thinning: a successor closer than sqrt(390) that has a successor itself is skipped.
    for (PathNode* node = m_head; node != nullptr && node->m_nextOptimized != nullptr;) {
        PathNode* next = node->m_nextOptimized;
        const float dx = next->m_pos.x - node->m_pos.x;
        const float dy = next->m_pos.y - node->m_pos.y;
        // A successor 19 away (361) is skipped, one 20 away (400) stays. The last node is never
        // skipped, so the chain still ends at the goal.
        if (dx * dx + dy * dy < 390.0f && next->m_nextOptimized != nullptr) {
            node->setNextOptimized(next->m_nextOptimized);
            // Moves on to the new successor rather than measuring again from this node, so at most
            // one node is skipped per link.
            node = node->m_nextOptimized;
            continue;
        }
        node = next;
    }
    m_isOptimized = true;
}

float Path::optimizedLength() const
{
    float total = 0.0f;
    for (const PathNode* node = m_head; node != nullptr && node->m_nextOptimized != nullptr;
         node = node->m_nextOptimized)
        total += node->m_distToNextOptimized;
    return total;
}

// Compares each axis separately against the position the answer was computed for, not the last one
// asked. Slow movement therefore adds up until it leaves the tolerance.
bool Path::cacheAnswers(const Coord3D& pos) const
{
    return m_cacheValid && m_cacheCountdown > 0 && std::fabs(pos.x - m_cachedPos.x) <= CACHE_TOLERANCE &&
           std::fabs(pos.y - m_cachedPos.y) <= CACHE_TOLERANCE && std::fabs(pos.z - m_cachedPos.z) <= CACHE_TOLERANCE;
}

void Path::computePointOnPath(GridPathfinder& pathfinder, const Object* object, const LocomotorSet& locomotorSet,
                              const Coord3D& pos, PathPointResult& result)
{
    result = PathPointResult{};
    if (m_head == nullptr) {
        m_cacheValid = false;
        return;
    }
    if (cacheAnswers(pos)) {
        result = m_cachedResult;
        result.layer = m_cachedLayer;
        // Each reuse spends one answer; at zero the next call computes afresh even for a unit that
        // has not moved.
        --m_cacheCountdown;
        return;
    }
    m_cacheCountdown = CACHE_ANSWERS;
    findPointOnPath(pathfinder, object, locomotorSet, pos, result);
    m_cachedPos = pos;
    m_cachedResult = result;
    m_cachedLayer = result.layer;
    m_cacheValid = true;
}

// Gives the answer computePointOnPath would give but changes nothing: it neither spends a kept
// answer nor stores a new one. False means the path is empty.
bool Path::peekPointOnPath(GridPathfinder& pathfinder, const Object* object, const LocomotorSet& locomotorSet,
                           const Coord3D& pos, PathPointResult& result) const
{
    result = PathPointResult{};
    if (m_head == nullptr)
        return false;
    if (cacheAnswers(pos)) {
        result = m_cachedResult;
        result.layer = m_cachedLayer;
        return true;
    }
    findPointOnPath(pathfinder, object, locomotorSet, pos, result);
    return true;
}

// Finds the nearest link of the chain, then picks a point ahead on it to steer for, and last the
// distance left. The path must not be empty; both callers check that. A path without links keeps
// the defaults set first, the head's layer and the tail's position.
void Path::findPointOnPath(GridPathfinder& pathfinder, const Object* object, const LocomotorSet& locomotorSet,
                           const Coord3D& pos, PathPointResult& result) const
{
    result.layer = m_head->m_layer;
    result.posOnPath = m_tail->m_pos;

    // The nearest point of the optimised chain.
    float best = 100000000.0f;
    float along = 0.0f;
    float alongToNearest = 0.0f;
    PathNode* nearest = nullptr;
    for (PathNode* s = m_head; s->m_nextOptimized != nullptr; s = s->m_nextOptimized) {
        PathNode* t = s->m_nextOptimized;
        const Coord2D& u = s->m_dirToNextOptimized;
        const float w = s->m_distToNextOptimized;
        // The distance along the link at which the position projects: below 0 it lies before the
        // start, above w beyond the end.
        const float m = (pos.x - s->m_pos.x) * u.x + (pos.y - s->m_pos.y) * u.y;
        Coord3D point;
        float offset;
        if (m < 0.0f) {
            point = s->m_pos;
            offset = 0.0f;
        } else if (m > w) {
            // Beyond the end of a link that is not the last, the following link covers the corner
            // with its own start. The length must still be added, because `continue` skips the
            // addition at the end of the loop.
            if (t->m_nextOptimized != nullptr) {
                along += w;
                continue;
            }
            point = t->m_pos;
            offset = w;
        } else {
            point = {s->m_pos.x + m * u.x, s->m_pos.y + m * u.y, 0.0f};
            offset = m;
        }
        const float dx = point.x - pos.x;
        const float dy = point.y - pos.y;
        // On a tie the earlier link wins. A position 10000 or more from every candidate point
        // leaves `nearest` null, and the tail stays the answer.
        if (dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            result.posOnPath = point;
            nearest = s;
            alongToNearest = along + offset;
        }
        along += w;
    }

    int32_t layer = result.layer;
    if (nearest != nullptr && nearest->m_nextOptimized != nullptr) {
        PathNode* p = nearest;
        PathNode* t = p->m_nextOptimized;
        // Later checks override earlier ones, so a link end above the ground decides over its
        // start. The line tests below use this layer, so it has to be settled before them.
        if (p->m_prev != nullptr && p->m_prev->m_layer > LAYER_GROUND)
            layer = p->m_layer;
        if (p->m_layer > LAYER_GROUND)
            layer = p->m_layer;
        if (t->m_layer > LAYER_GROUND)
            layer = t->m_layer;
        const Coord2D& u = p->m_dirToNextOptimized;
        const float w = p->m_distToNextOptimized;
        const float rx = pos.x - p->m_pos.x;
        const float ry = pos.y - p->m_pos.y;
        // f is the progress along the link, g the sideways distance from it and k the length left
        // to its end. k turns negative once the unit is past the end of the last link.
        const float f = std::max(0.0f, rx * u.x + ry * u.y);
        const float g = std::fabs(rx * u.y - ry * u.x);
        const float k = w - f;
        const PathfindFootprint footprint = GridPathfinder::footprintOf(object);
        const auto passable = [&](const Coord3D& to) {
            return pathfinder.isLinePassable(object, locomotorSet.getValidSurfaces(), layer, pos, to, footprint.radius,
                                             footprint.centerInCell, false, true);
        };
        Coord3D point;
        if (passable(t->m_pos)) {
            point = t->m_pos;
            PathNode* after = t->m_nextOptimized;
            const bool onGround = object != nullptr && object->getLayer() == LAYER_GROUND;
            // The end of the link can be reached directly. When it is less than 1 ahead, or on the
            // ground once half the link is done, the aim moves halfway towards the node after it,
            // which rounds the corner. The second case requires a clear line to that middle point.
            if (after != nullptr &&
                (k < 1.0f || (onGround && t->m_layer == p->m_layer && t->m_canOptimize && f > w * 0.5f))) {
                const Coord3D middle{(t->m_pos.x + after->m_pos.x) * 0.5f, (t->m_pos.y + after->m_pos.y) * 0.5f,
                                     t->m_pos.z};
                if (k < 1.0f || passable(middle))
                    point = middle;
            }
        } else {
            // The end cannot be reached directly, so the aim falls back along the link the farther
            // the unit has strayed: l grows from 0 on the link to 1 at 30 or more beside it.
            const float l = std::min(1.0f, g / 30.0f);
            bool found = false;
            // More than 15 off the link, the point halfway along the remaining part is tried
            // first.
            if (l > 0.5f) {
                const float ahead = k * 0.5f + f;
                const Coord3D trial{p->m_pos.x + ahead * u.x, p->m_pos.y + ahead * u.y, p->m_pos.z};
                if (passable(trial)) {
                    point = trial;
                    found = true;
                }
            }
            if (!found) {
                // With w 100, f 40 and g 6, l is 0.2 and the aim lies at 60 * 0.8 + 40 = 88 along
                // the link; with g 30 it is 40, straight beside the unit.
                const float ahead = k * (1.0f - l) + f;
                point = ahead > w ? t->m_pos : Coord3D{p->m_pos.x + ahead * u.x, p->m_pos.y + ahead * u.y, p->m_pos.z};
                // A point within 1 of the unit on both axes gives nothing to steer towards, so the
                // node after the link is taken if there is one.
                if (std::fabs(point.x - pos.x) <= 1.0f && std::fabs(point.y - pos.y) <= 1.0f &&
                    t->m_nextOptimized != nullptr)
                    point = t->m_nextOptimized->m_pos;
            }
        }
        result.posOnPath = point;
    }
    result.layer = layer;
    const float total = optimizedLength();
    result.distAlongPath = total - alongToNearest;
    // The distance left is raised to the straight distance to the steering point when that is
    // larger: 5 left with the point 20 away gives 20. A remainder of 1 or less is kept, so arrival
    // still shows.
    const float straight = distance2D(pos, result.posOnPath);
    if (straight > result.distAlongPath && result.distAlongPath > 1.0f)
        result.distAlongPath = straight;
}

// Walks the chain from the segment reached by earlier calls and moves that mark forward past nodes
// already behind the position. The mark does not move back when the unit does. With an empty path,
// or every node passed, the result is 0 and nextPoint is zero.
float Path::computeRemainingDistance(const Coord3D& pos, Coord3D* nextPoint)
{
    if (nextPoint != nullptr)
        *nextPoint = Coord3D{};
    if (m_head == nullptr)
        return 0.0f;
    float total = 0.0f;
    bool ahead = false;
    PathNode* q = m_currentSegment != nullptr ? m_currentSegment : m_head;
    for (PathNode* r = q->m_nextOptimized; r != nullptr; q = r, r = r->m_nextOptimized) {
        const Coord2D& u = q->m_dirToNextOptimized;
        // Measured from the position along the link's own direction: negative means the unit has
        // passed the plane through r.
        const float d = (r->m_pos.x - pos.x) * u.x + (r->m_pos.y - pos.y) * u.y;
        if (!ahead) {
            if (d < 0.0f) {
                m_currentSegment = r;
                continue;
            }
            ahead = true;
            if (nextPoint != nullptr)
                *nextPoint = r->m_pos;
        }
        // Once a node ahead is found, later links that run back past the position are left out of
        // the sum instead of reducing it, and they no longer move the mark.
        if (d >= 0.0f)
            total += d;
    }
    return total;
}

// Saves the nodes from tail to head with ids 1 at the head up to count at the tail, and stores
// links as ids. On load each link therefore points to a node that already exists.
void Path::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    int32_t count = 0;
    for (const PathNode* node = m_head; node != nullptr; node = node->m_next)
        ++count;
    xfer.xferInt(count);
    // Loaded nodes by count - id: the tail first.
    std::vector<PathNode*> loaded;
    // The id of the segment the remaining distance is measured from (0: the head).
    int32_t segmentId = 0;
    if (loading) {
        // Checked before the present nodes are deleted, so a bad count leaves the path as it was.
        if (count < 0 || count > MAX_SAVED_NODES)
            throw SAVE_CODE_INVALID_DATA;
        deleteNodes();
        m_cacheValid = false;
        try {
            for (int32_t expected = count; expected >= 1; --expected) {
                int32_t id = 0;
                Coord3D pos;
                int32_t layer = 0;
                bool canOptimize = false;
                int32_t nextId = -1;
                xfer.xferInt(id);
                xfer.xferCoord3D(pos);
                xfer.xferUser(&layer, 4);
                xfer.xferBool(canOptimize);
                xfer.xferInt(nextId);
                // A link is either -1 or an id above the node's own. That rule keeps the chain
                // running towards the tail and guarantees that the index into `loaded` below is
                // already filled.
                if (id != expected || layer < LAYER_INVALID || layer > LAYER_LAST || nextId == 0 || nextId < -1 ||
                    nextId > count || (nextId > 0 && nextId <= id))
                    throw SAVE_CODE_INVALID_DATA;
                // Nodes arrive tail first, so putting each in front restores the order.
                prependNode(pos, layer);
                m_head->m_id = id;
                m_head->m_canOptimize = canOptimize;
                // Length and direction are not in the save; they are computed again from the two
                // positions. With 5 nodes, id 5 is at index 0 and id 4 at index 1.
                if (nextId > 0)
                    m_head->setNextOptimized(loaded[static_cast<std::size_t>(count - nextId)]);
                loaded.push_back(m_head);
            }
        } catch (...) {
            deleteNodes(); // a path that fails to load is left empty, never half-read
            throw;
        }
        // Ids have a meaning only during the transfer and return to -1 afterwards.
        for (PathNode* node = m_head; node != nullptr; node = node->m_next)
            node->m_id = -1;
    } else {
        int32_t id = count;
        for (PathNode* node = m_tail; node != nullptr; node = node->m_prev)
            node->m_id = id--;
        // Must be read while the ids are assigned, before they are reset below.
        segmentId = m_currentSegment != nullptr ? m_currentSegment->m_id : 0;
        for (PathNode* node = m_tail; node != nullptr; node = node->m_prev) {
            int32_t nodeId = node->m_id;
            Coord3D pos = node->m_pos;
            int32_t layer = node->m_layer;
            bool canOptimize = node->m_canOptimize;
            int32_t nextId = node->m_nextOptimized != nullptr ? node->m_nextOptimized->m_id : -1;
            xfer.xferInt(nodeId);
            xfer.xferCoord3D(pos);
            xfer.xferUser(&layer, 4);
            xfer.xferBool(canOptimize);
            xfer.xferInt(nextId);
        }
        for (PathNode* node = m_head; node != nullptr; node = node->m_next)
            node->m_id = -1;
    }
    // Has to follow the nodes: on load, prependNode has cleared the flag for each of them.
    xfer.xferBool(m_isOptimized);
    int32_t unusedInt = 0;
    // This value and the next are written as 0 and ignored on load, but they hold their place in
    // the save; leaving one out would shift everything after it.
    xfer.xferInt(unusedInt);
    uint32_t unusedUnsigned = 0;
    xfer.xferUnsignedInt(unusedUnsigned);
    xfer.xferBool(m_blockedByAllies);
    if (version < 2)
        return; // older saves answer the next position afresh and measure from the head
    // The answer kept for positions close to the last one asked, and the segment reached: a unit
    // moving by less than the tolerance steers by the kept answer, so a loaded path must keep it.
    xfer.xferBool(m_cacheValid);
    xfer.xferInt(m_cacheCountdown);
    xfer.xferCoord3D(m_cachedPos);
    xfer.xferReal(m_cachedResult.distAlongPath);
    xfer.xferCoord3D(m_cachedResult.posOnPath);
    xfer.xferInt(m_cachedResult.layer);
    xfer.xferInt(m_cachedLayer);
    xfer.xferInt(segmentId);
    if (!loading)
        return;
    const auto badLayer = [](int32_t layer) { return layer < LAYER_INVALID || layer > LAYER_LAST; };
    // The kept answer is used without further checks after a load, so its countdown and layers are
    // checked here, and the segment id before it becomes an index. A bad value empties the path.
    if (m_cacheCountdown < 0 || m_cacheCountdown > CACHE_ANSWERS || badLayer(m_cachedResult.layer) ||
        badLayer(m_cachedLayer) || segmentId < 0 || segmentId > count) {
        deleteNodes();
        m_cacheValid = false;
        throw SAVE_CODE_INVALID_DATA;
    }
    // With 5 nodes, segment id 2 is found at index 3.
    m_currentSegment = segmentId > 0 ? loaded[static_cast<std::size_t>(count - segmentId)] : nullptr;
}
