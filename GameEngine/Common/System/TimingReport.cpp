/*
 * Collects tick and frame durations in memory and turns them into two CSV tables on request.
 * recordTick and recordFrame fill their vectors up to MaxRows and after that only count;
 * writeTables logs those counts, then writes what tableText builds. An empty base name turns off
 * recording and table writing, but writeLogicTimingLines does not depend on it.
 */
#include "GameEngine/Common/System/TimingReport.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogLine.h"
#include "Platform/Os/NativeFiles.h"

#include <cstdio>

namespace {

void appendMilliseconds(std::string& out, uint64_t nanoseconds)
{
    char text[32];
    // Both divisions truncate, so times are never rounded up: 1005999 ns gives 1 and 1005 % 1000 =
    // 5, printed as "1.005". Without the zero padding it would read "1.5".
    std::snprintf(text, sizeof(text), "%llu.%03llu", static_cast<unsigned long long>(nanoseconds / 1'000'000u),
                  static_cast<unsigned long long>(nanoseconds / 1'000u % 1'000u));
    out += text;
}

} // namespace

TimingReport::TimingReport(std::string diagnosticLogName) : m_baseName(std::move(diagnosticLogName)) {}

void TimingReport::recordTick(uint32_t logicFrame, uint64_t nanoseconds)
{
    if (!enabled())
        return;
    // The earliest rows are the ones kept, so a long run loses its end, not its start.
    if (m_ticks.size() < MaxRows)
        m_ticks.push_back({logicFrame, nanoseconds});
    else
        ++m_droppedTicks;
}

void TimingReport::recordFrame(uint32_t drawKind, uint64_t nanoseconds)
{
    if (!enabled())
        return;
    if (m_frames.size() < MaxRows)
        m_frames.push_back({drawKind, nanoseconds});
    else
        ++m_droppedFrames;
}

void TimingReport::writeLogicTimingLines(const std::vector<std::string>& lines) const
{
    for (const std::string& line : lines) {
        writeLogLine(line.c_str());
        logText(LogCategory::Engine, LogLevel::Info, line);
    }
}

std::string TimingReport::tableText(const char* header, const std::vector<Row>& rows)
{
    std::string text = header;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first column is the position in the vector, counted from 0 in recording order.
        text += std::to_string(i) + "," + std::to_string(rows[i].first) + ",";
        appendMilliseconds(text, rows[i].nanoseconds);
        text += '\n';
    }
    return text;
}

std::string TimingReport::ticksTable() const
{
    return tableText("tick,frame,ms\n", m_ticks);
}

std::string TimingReport::framesTable() const
{
    return tableText("frame,kind,ms\n", m_frames);
}

bool TimingReport::writeTables() const
{
    bool written = true;
    if (m_droppedTicks > 0 || m_droppedFrames > 0)
        logFormat(LogCategory::Engine, LogLevel::Warn, "TIMING %llu ticks and %llu frames not kept",
                  static_cast<unsigned long long>(m_droppedTicks), static_cast<unsigned long long>(m_droppedFrames));
    if (!enabled())
        return written;
    // Both tables, each with its header even when no row came (a run that drew no frame).
    written = Os::writeFileAtomically(m_baseName + ".ticks.csv", ticksTable()) && written;
    // The write stands left of && so that it still runs after the first table failed; with the
    // operands swapped, a false written would skip it.
    written = Os::writeFileAtomically(m_baseName + ".frames.csv", framesTable()) && written;
    return written;
}
