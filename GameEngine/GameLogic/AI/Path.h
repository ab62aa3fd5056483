#pragma once
// Path and PathNode: the result of a path search, a doubly linked list of nodes from the start to
// the goal with the optimised chain that units steer along (each node's `nextOptimized` can be
// reached from it in a straight line).
//
// The steering point (computePointOnPath) is cached: for positions within 0.1 of the last one the
// cached answer is returned at most 20 times in a row. prependNode does not invalidate the cache,
// so callers that rebuild a path create a new one.
//
// Saves: version byte 1, the node count, per node from the tail back to the head its id (the tail
// the count, the head 1), position, layer (4 raw bytes), canOptimize and the id of its optimised
// successor (-1 none); then isOptimized, an int32 0, an unsigned int32 0 and blockedByAllies. A
// load checks the count, the layers and the successor ids and throws SAVE_CODE_INVALID_DATA for
// bad ones.
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstddef>
#include <cstdint>

class GridPathfinder;
class LocomotorSet;
class Object;

class PathNode : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(PathNode, "PathNodePool")
public:
    PathNode() = default;
    ~PathNode() override = default;
    PathNode(const PathNode&) = delete;
    PathNode& operator=(const PathNode&) = delete;

    const Coord3D& getPosition() const { return m_pos; }
    void setPosition(const Coord3D& pos) { m_pos = pos; }
    int32_t getLayer() const { return m_layer; }
    void setLayer(int32_t layer) { m_layer = layer; }
    bool getCanOptimize() const { return m_canOptimize; }
    void setCanOptimize(bool canOptimize) { m_canOptimize = canOptimize; }
    PathNode* getNext() const { return m_next; }
    PathNode* getPrevious() const { return m_prev; }
    PathNode* getNextOptimized() const { return m_nextOptimized; }
    // 2D distance to the optimised successor (0.01 for none apart, 0 without one) and the unit
    // direction toward it.
    float getOptimizedDistance() const { return m_distToNextOptimized; }
    const Coord2D& getOptimizedDirection() const { return m_dirToNextOptimized; }
    void setNextOptimized(PathNode* node);
    // Links `node` between this node and its next.
    void insertAfter(PathNode* node);

private:
    friend class Path;

    int32_t m_id = -1;
    PathNode* m_nextOptimized = nullptr;
    PathNode* m_next = nullptr;
    PathNode* m_prev = nullptr;
    Coord3D m_pos;
    int32_t m_layer = 0;
    bool m_canOptimize = false;
    float m_distToNextOptimized = 0.0f;
    Coord2D m_dirToNextOptimized;
};

struct PathPointResult {
    float distAlongPath = 0.0f;
    Coord3D posOnPath;
    int32_t layer = 1;
};

class Path : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Path, "PathPool")
public:
    static constexpr int32_t CACHE_ANSWERS = 20;
    static constexpr float CACHE_TOLERANCE = 0.1f;
    // A saved path holds at most this many nodes.
    static constexpr int32_t MAX_SAVED_NODES = 1000000;
    // 2: the kept answer of computePointOnPath and the segment computeRemainingDistance reached.
    static constexpr uint8_t SAVE_VERSION = 2;

    Path() = default;
    ~Path() override;
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    PathNode* getFirstNode() const { return m_head; }
    PathNode* getLastNode() const { return m_tail; }
    bool isOptimized() const { return m_isOptimized; }
    bool isBlockedByAllies() const { return m_blockedByAllies; }
    void setBlockedByAllies(bool blocked) { m_blockedByAllies = blocked; }
    // For a caller that linked the optimised chain itself.
    void markOptimized() { m_isOptimized = true; }

    // Adds a node after the last; on an optimised path a point with the tail's x and y adds nothing.
    void appendNode(const Coord3D& pos, int32_t layer);
    // Adds a node before the head and clears the optimised flag.
    void prependNode(const Coord3D& pos, int32_t layer);
    // Moves the tail to `pos` on `layer` (the terrain's layer closest to pos's height).
    void updateLastNode(const Coord3D& pos, int32_t layer);

    // Links every node to the farthest node it reaches in a straight line (see the file comment of
    // GridPathfinder for the line test); `blocked` makes the line test consider transient units.
    void optimize(GridPathfinder& pathfinder, const Object* object, uint32_t surfaces, bool blocked);
    // The group movement form: lines must keep `width` cells clear; then links shorter than
    // sqrt(390) are skipped.
    void optimizeGroundPath(GridPathfinder& pathfinder, bool isCrusher, int32_t width);

    // The point an object at `pos` steers toward.
    void computePointOnPath(GridPathfinder& pathfinder, const Object* object, const LocomotorSet& locomotorSet,
                            const Coord3D& pos, PathPointResult& result);
    // The same answer without touching the cache, for onlookers such as drawing (false on an empty
    // path). Outside a line-test memo scope the pathfinder is only read.
    bool peekPointOnPath(GridPathfinder& pathfinder, const Object* object, const LocomotorSet& locomotorSet,
                         const Coord3D& pos, PathPointResult& result) const;
    // The distance left along the optimised chain from `pos`; `nextPoint` receives the first node
    // ahead.
    float computeRemainingDistance(const Coord3D& pos, Coord3D* nextPoint);

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void deleteNodes();
    // Whether the cached answer serves an object at `pos`.
    bool cacheAnswers(const Coord3D& pos) const;
    // The steering point computed afresh (the path has a head).
    void findPointOnPath(GridPathfinder& pathfinder, const Object* object, const LocomotorSet& locomotorSet,
                         const Coord3D& pos, PathPointResult& result) const;
    // The look-ahead of the optimisers: the farthest candidate after `anchor` and the layer of the
    // line test; `steps` (when given) receives how many nodes after the anchor the candidate lies.
    PathNode* lookAhead(PathNode* anchor, bool stopAtNoOptimize, int32_t* layer, std::size_t* steps = nullptr) const;
    // The total length of the optimised chain.
    float optimizedLength() const;

    PathNode* m_head = nullptr;
    PathNode* m_tail = nullptr;
    bool m_isOptimized = false;
    bool m_blockedByAllies = false;
    bool m_cacheValid = false;
    int32_t m_cacheCountdown = CACHE_ANSWERS;
    Coord3D m_cachedPos;
    PathPointResult m_cachedResult;
    int32_t m_cachedLayer = 1;
    PathNode* m_currentSegment = nullptr;
};
