#pragma once
// The engine log: one log for the whole process, kept in memory from the first line and written to
// "EngineLog.txt" in the user data folder once that folder is known.
//
// A line reads "[{:>8}] {:<5} {:<6} {:<11} {}": milliseconds since the log started, level,
// category, thread name, and the text cut to 191 characters. Each category has its own level; the
// global level is a floor under all of them (a line passes when its level is at least both). Both
// default to INFO.
//
// Thread-safe: lines are queued under one mutex. The last RecentLineCount lines are also kept in a
// fixed ring that the crash handler copies out with write(2) and no lock (writeRecentLines).
//
// The time column comes from the log's clock (the system clock unless a test installs another);
// like every clock reading it must never reach the simulation.

#include "GameEngine/Common/System/StringFormat.h"
#include "Platform/Os/Clock.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

enum class LogCategory : uint8_t { Engine, Logic, Client, Net, Audio, IO, Job, Memory };
inline constexpr std::size_t LogCategoryCount = 8;

enum class LogLevel : uint8_t { Trace, Debug, Info, Warn, Error };

// "Engine", "Logic", "Client", "Net", "Audio", "IO", "Job", "Memory".
const char* logCategoryName(LogCategory category);
// "TRACE", "DEBUG", "INFO", "WARN", "ERROR".
const char* logLevelName(LogLevel level);

class EngineLog {
public:
    static constexpr std::size_t MaxTextLength = 191;    // characters of text kept per line
    static constexpr std::size_t RecentLineCount = 256;  // lines kept for crash reports
    static constexpr std::size_t MaxLineLength = 255;    // longest formatted line, without line feed
    static constexpr std::size_t MaxPendingLines = 4096; // lines held in memory until the file opens
    static constexpr const char* FileName = "EngineLog.txt";
    static constexpr int MaxLogFiles = 64; // EngineLog.txt and EngineLog-2.txt .. EngineLog-64.txt

    EngineLog();
    ~EngineLog();
    EngineLog(const EngineLog&) = delete;
    EngineLog& operator=(const EngineLog&) = delete;

    // Clock of the time column (null: the system clock); the column restarts at 0. The clock must
    // outlive its installation.
    void setClock(Os::Clock* clock);

    void setGlobalLevel(LogLevel level);
    void setCategoryLevel(LogCategory category, LogLevel level);
    // True when a line of this category and level is written.
    bool isEnabled(LogCategory category, LogLevel level) const;

    // Writes one line (when enabled). Line feeds in the text become blanks.
    void write(LogCategory category, LogLevel level, std::string_view text);

    // Writes one line formatted by the engine's checked formatter (StringFormat.h).
    template <typename... Args>
    void format(LogCategory category, LogLevel level, const char* formatText, const Args&... args)
    {
        if (!isEnabled(category, level))
            return;
        char text[MaxTextLength + 1];
        const std::size_t length = formatChecked(text, sizeof(text), formatText, args...);
        write(category, level, std::string_view(text, length));
    }

    // Creates `folder` when needed and opens the first log file there that no other engine log
    // holds: EngineLog.txt, else EngineLog-2.txt, EngineLog-3.txt ... up to MaxLogFiles. The file
    // is held with an exclusive flock while open, so two processes (or two logs) never write one
    // file; the file taken is emptied. The lines held in memory are written first, every later
    // line at once. False (and the lines stay in memory) when no file could be opened; `error`
    // then says why ("<path>: <reason>"). A file already open is closed first.
    bool openFile(std::string_view folder, std::string* error = nullptr);
    void closeFile();
    // The open file's path; empty while no file is open.
    std::string filePath() const;

    // The last lines (at most RecentLineCount), oldest first, without line feeds.
    std::vector<std::string> recentLines() const;

    // Crash handler: copies the recent lines to `fd` with write(2), each with a line feed. Takes no
    // lock and allocates nothing; a line being written at that moment may come out torn.
    void writeRecentLines(int fd) const noexcept;

private:
    std::size_t formatLine(char* out, LogCategory category, LogLevel level, std::string_view text) const;
    void writeToFile(const char* line, std::size_t length);

    std::atomic<uint8_t> m_globalLevel;
    std::array<std::atomic<uint8_t>, LogCategoryCount> m_categoryLevels;

    mutable std::mutex m_mutex;
    Os::Clock* m_clock;
    uint64_t m_originNanoseconds;
    std::deque<std::string> m_pending; // lines written before the file opened
    std::size_t m_droppedPending = 0;
    int m_fd = -1;
    std::string m_filePath;

    // Ring of recent lines: slot i holds line number (m_recentCount - RecentLineCount + i) mod N.
    struct RecentLine {
        std::atomic<uint16_t> length{0};
        char text[MaxLineLength + 1];
    };
    std::array<RecentLine, RecentLineCount> m_recent;
    std::atomic<uint64_t> m_recentCount{0};
};

// The process's engine log. It exists from the first call to the end of the process.
EngineLog& theEngineLog();

// Shorthands on the process log.
template <typename... Args>
void logFormat(LogCategory category, LogLevel level, const char* formatText, const Args&... args)
{
    theEngineLog().format(category, level, formatText, args...);
}
inline void logText(LogCategory category, LogLevel level, std::string_view text)
{
    theEngineLog().write(category, level, text);
}
