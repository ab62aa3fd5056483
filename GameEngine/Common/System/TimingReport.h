#pragma once
// The timing report written at exit: the logic timing lines (LOGIKPHASEN, LOGIKMODULE, LOGIKSPITZE)
// and two frame-timing tables.
//
// The report sits beside the diagnostic log (-crcLog <name>): the logic timing lines go into that
// file and the engine log, the tables to "<name>.ticks.csv" (one row per logic step:
// "tick,frame,ms") and "<name>.frames.csv" (one row per rendered frame: "frame,kind,ms", kind as the
// display's draw kind). Without a name nothing is kept and no table is written. Times are
// milliseconds with three decimals, measured on the steady clock by the caller; timing never feeds
// the simulation.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TimingReport {
public:
    // Rows kept per table; later rows are counted but not kept.
    static constexpr std::size_t MaxRows = 1u << 20;

    explicit TimingReport(std::string diagnosticLogName);

    bool enabled() const { return !m_baseName.empty(); }

    void recordTick(uint32_t logicFrame, uint64_t nanoseconds);
    void recordFrame(uint32_t drawKind, uint64_t nanoseconds);
    std::size_t tickRows() const { return m_ticks.size(); }
    std::size_t frameRows() const { return m_frames.size(); }

    // Writes each line through writeLogLine and to the engine log (Engine, INFO).
    void writeLogicTimingLines(const std::vector<std::string>& lines) const;

    // Writes the two tables (each through a temporary file; a table without rows as its header line
    // alone); nothing without a diagnostic log.
    // False when a table could not be written.
    bool writeTables() const;

    // The text of the tables (header line and one line per row).
    std::string ticksTable() const;
    std::string framesTable() const;

private:
    struct Row {
        uint32_t first; // tick: logic frame; frame: draw kind
        uint64_t nanoseconds;
    };
    static std::string tableText(const char* header, const std::vector<Row>& rows);

    std::string m_baseName;
    std::vector<Row> m_ticks;
    std::vector<Row> m_frames;
    uint64_t m_droppedTicks = 0;
    uint64_t m_droppedFrames = 0;
};
