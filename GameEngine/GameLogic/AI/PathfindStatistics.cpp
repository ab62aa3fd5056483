/*
 * Collects timings of path queries and turns the gathered figures into two log texts. A
 * PathfindTimingScope brackets a search: its constructor notes the cell counter and, if it is the
 * outermost scope, the clock; its destructor books the differences under its kind. Scopes share
 * queryDepth, so a search that runs inside another is booked once, under the outer kind. The two
 * formatters read the figures and write into the caller's buffer, leaving the statistics
 * unchanged.
 */
#include "GameEngine/GameLogic/AI/PathfindStatistics.h"

#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/StringFormat.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by PathfindQueryKind, so the order must follow the enum; a name left out would leave a
// null pointer for the %s below.
constexpr const char* KIND_NAMES[PATHFIND_QUERY_KIND_COUNT] = {
    "pfad", "naechster", "angriff", "sicher", "flicken", "kosten", "boden", "hierarchisch", "ausweichen"};

} // namespace

void PathfindStatistics::formatKindStatistics(char* buffer, std::size_t length, uint32_t failedTakes) const
{
    if (length == 0)
        return;
    std::size_t used = formatChecked(buffer, length, "PFADSUCHE_ARTEN");
    for (int32_t i = 0; i < PATHFIND_QUERY_KIND_COUNT; ++i) {
        const Kind& kind = kinds[static_cast<std::size_t>(i)];
        if (kind.count == 0)
            continue;
        // Room for one character beside the terminator is needed: with length 64 and used 63 the
        // loop stops.
        if (used + 1 >= length)
            break;
        used += formatChecked(buffer + used, length - used, " %s %u zellen %.0f ms %.1f hoechstens %.2f", KIND_NAMES[i],
                              kind.count, kind.cells, kind.milliseconds, kind.longestMilliseconds);
    }
    if (used + 1 >= length)
        return;
    const double meanFree = freeAtStartCount > 0 ? freeAtStartSum / freeAtStartCount : 0.0;
    // Without a sample the field still holds its start value 0xFFFFFFFF, so 0 is printed instead.
    const uint32_t smallestFree = freeAtStartCount > 0 ? smallestFreeAtStart : 0;
    const double meanFreeAtEmpty = failuresWhileEmpty > 0 ? freeAtEmptyFailureSum / failuresWhileEmpty : 0.0;
    formatChecked(
        buffer + used, length - used,
        " sichtlinie %.0f schritte %.0f abbrueche %.0f vorrat_leer %u pfad_fehlschlaege %u davon_vorrat_leer %u"
        " wiederholt %u frei_beim_start mittel %.0f kleinste %u frei_bei_vorrat_leer %.0f",
        lineRuns, lineSteps, lineAborts, failedTakes, pathFailures, failuresWhileEmpty, repeatedFailures, meanFree,
        smallestFree, meanFreeAtEmpty);
}

void PathfindStatistics::formatQueueStatistics(char* buffer, std::size_t length) const
{
    if (length == 0)
        return;
    // Set before the early return, so the caller gets an empty text when no tick held requests.
    buffer[0] = '\0';
    if (ticksWithRequests == 0)
        return;
    // Means are taken over ticks that held requests, so idle ticks do not lower them.
    const double ticks = ticksWithRequests;
    formatChecked(buffer, length,
                  "PFADSUCHE %.4f ms je Tick mit Anfragen (%u Ticks, hoechstens %.3f ms) anfragen %u zellen %.0f"
                  " warteschlange %.1f hoechstens %u rest %.2f anfragen_je_tick %u %u %u %u einzeln_hoechstens %.3f ms",
                  queueMilliseconds / ticks, ticksWithRequests, longestTickMilliseconds, requestsServed, queueCells,
                  queueLengthSum / ticks, longestQueue, remainingLengthSum / ticks, servedPerTick[0], servedPerTick[1],
                  servedPerTick[2], servedPerTick[3], longestRequestMilliseconds);
}

PathfindTimingScope::PathfindTimingScope(PathfindStatistics& statistics, PathfindQueryKind kind)
    : m_statistics(statistics), m_kind(kind), m_recording(statistics.queryDepth == 0),
      m_cellsAtStart(statistics.cellsExamined), m_startMicroseconds(m_recording ? steadyMicroseconds() : 0)
{
    // Raised after m_recording was initialised from the old depth; the outermost scope therefore
    // saw 0.
    ++m_statistics.queryDepth;
}

PathfindTimingScope::~PathfindTimingScope()
{
    // Nested scopes must undo their increment too, hence before the return.
    --m_statistics.queryDepth;
    if (!m_recording)
        return;
    const double milliseconds = static_cast<double>(steadyMicroseconds() - m_startMicroseconds) / 1000.0;
    PathfindStatistics::Kind& kind = m_statistics.kinds[static_cast<std::size_t>(m_kind)];
    ++kind.count;
    kind.cells += m_statistics.cellsExamined - m_cellsAtStart;
    kind.milliseconds += milliseconds;
    kind.longestMilliseconds = std::max(kind.longestMilliseconds, milliseconds);
}
