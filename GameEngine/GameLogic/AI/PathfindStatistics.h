#pragma once
// Path query statistics: per query kind how many ran, the cells they examined and their time; the
// search counters (line-of-sight runs, failed record takes, path failures); the request queue's
// figures. Written as two log lines at the end of a run.
//
// Logic thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum PathfindQueryKind : int32_t {
    PATHFIND_QUERY_PATH = 0,
    PATHFIND_QUERY_CLOSEST,
    PATHFIND_QUERY_ATTACK,
    PATHFIND_QUERY_SAFE,
    PATHFIND_QUERY_PATCH,
    PATHFIND_QUERY_COST,
    PATHFIND_QUERY_GROUND,
    PATHFIND_QUERY_HIERARCHICAL,
    PATHFIND_QUERY_MOVE_AWAY,
    PATHFIND_QUERY_KIND_COUNT,
};

struct PathfindStatistics {
    struct Kind {
        uint32_t count = 0;
        double cells = 0.0;
        double milliseconds = 0.0;
        double longestMilliseconds = 0.0;
    };
    std::array<Kind, PATHFIND_QUERY_KIND_COUNT> kinds{};
    // Running count of the cells every search examined, and the nesting depth of running queries.
    double cellsExamined = 0.0;
    int32_t queryDepth = 0;

    double lineRuns = 0.0;
    double lineSteps = 0.0;
    double lineAborts = 0.0;
    uint32_t pathFailures = 0;
    uint32_t failuresWhileEmpty = 0;
    uint32_t repeatedFailures = 0;
    uint32_t smallestFreeAtStart = 0xFFFFFFFFu;
    double freeAtStartSum = 0.0;
    uint32_t freeAtStartCount = 0;
    double freeAtEmptyFailureSum = 0.0;

    // The request queue.
    double queueMilliseconds = 0.0;
    double longestTickMilliseconds = 0.0;
    double queueCells = 0.0;
    double queueLengthSum = 0.0;
    double remainingLengthSum = 0.0;
    uint32_t longestQueue = 0;
    double longestRequestMilliseconds = 0.0;
    std::array<uint32_t, 4> servedPerTick{}; // 1 or fewer, 2-3, 4-7, 8 and more
    uint32_t ticksWithRequests = 0;
    uint32_t requestsServed = 0;
    // Requests refused because the ring was full.
    uint32_t requestsRefused = 0;

    // "PFADSUCHE_ARTEN ..." into `buffer` of `length` characters (terminator included); the kinds
    // that ran stop once the buffer is full, the counter part follows.
    void formatKindStatistics(char* buffer, std::size_t length, uint32_t failedTakes) const;
    // "PFADSUCHE ..." or an empty text when no tick held requests.
    void formatQueueStatistics(char* buffer, std::size_t length) const;
};

// Records one query of a kind: only the outermost of nested queries counts, timed with the steady
// clock, with the cells examined while it ran.
class PathfindTimingScope {
public:
    PathfindTimingScope(PathfindStatistics& statistics, PathfindQueryKind kind);
    ~PathfindTimingScope();
    PathfindTimingScope(const PathfindTimingScope&) = delete;
    PathfindTimingScope& operator=(const PathfindTimingScope&) = delete;

private:
    PathfindStatistics& m_statistics;
    PathfindQueryKind m_kind;
    bool m_recording;
    double m_cellsAtStart;
    uint64_t m_startMicroseconds;
};
