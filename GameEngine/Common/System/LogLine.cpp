/*
 * Writes diagnostic text lines to one file shared by all callers. logAction formats a line and
 * passes it to writeLogLine, which takes the lock, asks the installed source for the settings and
 * opens the file if needed. closeDiagnosticLogFile takes the same lock, so it cannot close the
 * file in the middle of a line.
 */
#include "GameEngine/Common/System/LogLine.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The open diagnostic log and the lock that every writer takes.
struct DiagnosticLog {
    std::mutex lock;
    std::unique_ptr<std::FILE, FileCloser> file;
};

DiagnosticLog& diagnosticLog()
{
    static DiagnosticLog log;
    return log;
}

std::atomic<LogLineSettingsSource> settingsSource{nullptr};

bool readSettings(LogLineSettings& settings)
{
    // The pointer is loaded once, so the null test and the call use the same source even if
    // another thread replaces it in between.
    const LogLineSettingsSource source = settingsSource.load();
    return source != nullptr && source(settings);
}

constexpr size_t ACTION_LINE_SIZE = 256; // bytes including the terminating zero

} // namespace

void setLogLineSettingsSource(LogLineSettingsSource source)
{
    settingsSource.store(source);
}

void writeLogLine(const char* text)
{
    DiagnosticLog& log = diagnosticLog();
    const std::lock_guard<std::mutex> guard(log.lock);
    LogLineSettings settings;
    if (!readSettings(settings) || settings.diagnosticLogFile.empty()) {
        return;
    }
    if (!log.file) {
        // A string_view need not end in a zero, which fopen requires, hence the std::string copy.
        log.file.reset(std::fopen(std::string(settings.diagnosticLogFile).c_str(), "w"));
        if (!log.file) {
            return; // the next line tries again
        }
    }
    std::fputs(text != nullptr ? text : "", log.file.get());
    std::fputc('\n', log.file.get());
    std::fflush(log.file.get());
}

void logAction(uint32_t frame, const char* kind, const char* templateName, float x, float y, float z)
{
    LogLineSettings settings;
    if (!readSettings(settings) || !settings.logActions) {
        return;
    }
    char line[ACTION_LINE_SIZE];
    std::snprintf(line, sizeof(line), "ACTION %u %s %s %.1f %.1f %.1f", frame, kind != nullptr ? kind : "",
                  templateName != nullptr ? templateName : "", static_cast<double>(x), static_cast<double>(y),
                  static_cast<double>(z));
    // Called without the lock held: writeLogLine takes it, and one thread cannot lock a std::mutex
    // twice.
    writeLogLine(line);
}

void closeDiagnosticLogFile()
{
    DiagnosticLog& log = diagnosticLog();
    const std::lock_guard<std::mutex> guard(log.lock);
    log.file.reset();
}
