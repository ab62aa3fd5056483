/*
 * Filters lines by level, formats them on the stack and stores each under one mutex in two places:
 * a ring of recent lines, and either the open file or a queue that waits for one. openFile claims
 * a numbered file with flock, then writes the queue to it before releasing the mutex, so the file
 * keeps the order of writing. After closeFile, lines go to the queue again. Levels are atomics
 * read without the mutex; writeRecentLines reads the ring without it too, relying on the order in
 * which write fills a slot and raises the count.
 */
#include "GameEngine/Common/System/EngineLog.h"

#include "GameEngine/Common/System/CrashReportText.h"

#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/Threads.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed by the enumerator's value, so the order must follow LogCategory; a new category needs
// its name here and a higher LogCategoryCount.
constexpr const char* CategoryNames[LogCategoryCount] = {"Engine", "Logic", "Client", "Net",
                                                         "Audio",  "IO",    "Job",    "Memory"};
constexpr const char* LevelNames[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};

} // namespace

const char* logCategoryName(LogCategory category)
{
    const auto index = static_cast<std::size_t>(category);
    return index < LogCategoryCount ? CategoryNames[index] : "?";
}

const char* logLevelName(LogLevel level)
{
    const auto index = static_cast<std::size_t>(level);
    return index < std::size(LevelNames) ? LevelNames[index] : "?";
}

EngineLog::EngineLog()
    : m_globalLevel(static_cast<uint8_t>(LogLevel::Info)), m_clock(&Os::systemClock()),
      m_originNanoseconds(m_clock->monotonicNanoseconds())
{
    for (auto& level : m_categoryLevels)
        level.store(static_cast<uint8_t>(LogLevel::Info));
}

EngineLog::~EngineLog()
{
    closeFile();
}

void EngineLog::setClock(Os::Clock* clock)
{
    // The clock and its origin change together under the mutex, because formatLine subtracts one
    // from the other's reading.
    std::lock_guard lock(m_mutex);
    m_clock = clock ? clock : &Os::systemClock();
    m_originNanoseconds = m_clock->monotonicNanoseconds();
}

void EngineLog::setGlobalLevel(LogLevel level)
{
    m_globalLevel.store(static_cast<uint8_t>(level));
}

void EngineLog::setCategoryLevel(LogCategory category, LogLevel level)
{
    const auto index = static_cast<std::size_t>(category);
    if (index < LogCategoryCount)
        m_categoryLevels[index].store(static_cast<uint8_t>(level));
}

bool EngineLog::isEnabled(LogCategory category, LogLevel level) const
{
    const auto index = static_cast<std::size_t>(category);
    if (index >= LogCategoryCount)
        return false;
    // The higher of the two levels decides: with the global level at Warn, a category set to Debug
    // still drops Info lines.
    const auto value = static_cast<uint8_t>(level);
    return value >= m_globalLevel.load(std::memory_order_relaxed) &&
           value >= m_categoryLevels[index].load(std::memory_order_relaxed);
}

// Call with m_mutex held, since the clock and origin are plain members; `out` needs MaxLineLength
// + 1 bytes.
std::size_t EngineLog::formatLine(char* out, LogCategory category, LogLevel level, std::string_view text) const
{
    const uint64_t milliseconds = (m_clock->monotonicNanoseconds() - m_originNanoseconds) / 1'000'000u;
    const std::string threadName = Os::currentThreadName();
    const int prefix =
        std::snprintf(out, MaxLineLength + 1, "[%8llu] %-5s %-6s %-11s ", static_cast<unsigned long long>(milliseconds),
                      logLevelName(level), logCategoryName(category), threadName.c_str());
    // snprintf returns the length it wanted, not the length it stored, so a very long thread name
    // must be cut back to MaxLineLength. A failure counts as an empty prefix.
    std::size_t length = prefix > 0 ? std::min<std::size_t>(static_cast<std::size_t>(prefix), MaxLineLength) : 0;
    // A normal prefix is 36 characters, which leaves 219, so the limit of 191 decides. The room
    // left in the line matters only once the prefix passes 64.
    const std::size_t textLength = std::min({text.size(), MaxTextLength, MaxLineLength - length});
    for (std::size_t i = 0; i < textLength; ++i) {
        const char c = text[i];
        out[length++] = (c == '\n' || c == '\r') ? ' ' : c;
    }
    out[length] = '\0';
    return length;
}

void EngineLog::write(LogCategory category, LogLevel level, std::string_view text)
{
    if (!isEnabled(category, level))
        return;
    std::lock_guard lock(m_mutex);
    char line[MaxLineLength + 1];
    const std::size_t length = formatLine(line, category, level, text);

    const uint64_t number = m_recentCount.load(std::memory_order_relaxed);
    RecentLine& slot = m_recent[number % RecentLineCount];
    std::memcpy(slot.text, line, length);
    slot.length.store(static_cast<uint16_t>(length), std::memory_order_release);
    // The count is raised last, with release order, so a lock-free reader that sees the new number
    // also sees that line's text and length.
    m_recentCount.store(number + 1, std::memory_order_release);

    if (m_fd >= 0) {
        writeToFile(line, length);
        return;
    }
    // A full queue gives up its oldest line and counts it; openFile reports that count at the top
    // of the file.
    if (m_pending.size() == MaxPendingLines) {
        m_pending.pop_front();
        ++m_droppedPending;
    }
    m_pending.emplace_back(line, length);
}

void EngineLog::writeToFile(const char* line, std::size_t length)
{
    // One byte more than the longest line, for the line feed. Line and feed go out in one buffer,
    // so they normally need just one write call. The caller holds m_mutex and has checked m_fd.
    char buffer[MaxLineLength + 2];
    std::memcpy(buffer, line, length);
    buffer[length] = '\n';
    writeAllToFd(m_fd, buffer, length + 1);
}

namespace {

// Why `folder` could not be made: the first part of it that is missing and cannot be created, or
// is a file.
std::string folderError(const std::string& folder)
{
    // Tries each leading part in turn, starting the search at 1 to skip a root slash: "/a/b" gives
    // "/a", then "/a/b". At the last part `end` is npos and substr takes the whole name.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        struct stat info {};
        if (::stat(part.c_str(), &info) == 0) {
            // Missing parts are really created on the way, so the first mkdir that fails names the
            // part at fault.
            if (!S_ISDIR(info.st_mode))
                return part + ": a file of that name is in the way";
        } else if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            return part + ": " + std::strerror(errno);
        }
        if (end == std::string::npos)
            return folder + ": could not be created";
    }
}

// The log file's name for number `number` (1: EngineLog.txt, n: EngineLog-n.txt).
std::string logFileName(int number)
{
    if (number == 1)
        return EngineLog::FileName;
    const std::string_view name = EngineLog::FileName;
    const std::size_t dot = name.rfind('.');
    return std::string(name.substr(0, dot)) + "-" + std::to_string(number) + std::string(name.substr(dot));
}

} // namespace

bool EngineLog::openFile(std::string_view folder, std::string* error)
{
    // The old file is given up before the new folder is tried; if opening fails, later lines are
    // queued in memory.
    closeFile();
    std::string base(folder);
    if (!Os::createFolders(base)) {
        if (error != nullptr)
            *error = folderError(base);
        return false;
    }
    // An empty folder stays empty, so the file name is then relative to the working directory.
    if (!base.empty() && base.back() != '/')
        base += '/';
    int fd = -1;
    std::string path;
    std::string failure;
    for (int number = 1; number <= MaxLogFiles && fd < 0; ++number) {
        path = base + logFileName(number);
        // No O_TRUNC here: the file may belong to another running log, and must not be emptied
        // before the lock is won. O_CLOEXEC keeps programs started by this process from inheriting
        // the descriptor and, with it, the lock.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int reason = errno;
            if (failure.empty())
                failure = path + ": " + std::strerror(reason);
            if (reason != EACCES && reason != EISDIR)
                break; // the folder itself is the problem: every other number fails the same way
            continue;  // this one file is not ours: take the next number
        }
        int locked = 0;
        // LOCK_NB makes a held lock fail at once instead of waiting; only an interrupted call is
        // repeated.
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            // Another log holds this file: take the next number.
            failure = base + ": all " + std::to_string(MaxLogFiles) + " engine log files are in use";
            ::close(fd);
            // The loop runs on while fd is negative, so this reset is what moves it to the next
            // number.
            fd = -1;
        }
    }
    if (fd < 0) {
        if (error != nullptr)
            *error = failure;
        return false;
    }
    // The lock is ours by now, so the previous run's text can go.
    if (::ftruncate(fd, 0) != 0) {
        if (error != nullptr)
            *error = path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }

    // Taken only now, so other threads can go on logging to the queue during the file search. From
    // here to the return they wait, and their lines land after the queued ones.
    std::lock_guard lock(m_mutex);
    m_fd = fd;
    m_filePath = path;
    if (m_droppedPending > 0) {
        char note[96];
        const int length = std::snprintf(note, sizeof(note), "(%zu earlier lines not kept)", m_droppedPending);
        writeToFile(note, static_cast<std::size_t>(length));
    }
    for (const std::string& line : m_pending)
        writeToFile(line.data(), line.size());
    m_pending.clear();
    m_droppedPending = 0;
    return true;
}

void EngineLog::closeFile()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_filePath.clear();
}

std::string EngineLog::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

std::vector<std::string> EngineLog::recentLines() const
{
    std::lock_guard lock(m_mutex);
    const uint64_t count = m_recentCount.load();
    const uint64_t first = count > RecentLineCount ? count - RecentLineCount : 0;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count - first));
    for (uint64_t number = first; number < count; ++number) {
        const RecentLine& slot = m_recent[number % RecentLineCount];
        lines.emplace_back(slot.text, slot.length.load());
    }
    return lines;
}

void EngineLog::writeRecentLines(int fd) const noexcept
{
    // Acquire pairs with the release store in write: the lines below this count were completely
    // stored before it was raised, though a newer line may be overwriting the oldest slot.
    const uint64_t count = m_recentCount.load(std::memory_order_acquire);
    const uint64_t first = count > RecentLineCount ? count - RecentLineCount : 0;
    for (uint64_t number = first; number < count; ++number) {
        const RecentLine& slot = m_recent[number % RecentLineCount];
        const std::size_t length = std::min<std::size_t>(slot.length.load(std::memory_order_acquire), MaxLineLength);
        writeAllToFd(fd, slot.text, length);
        writeAllToFd(fd, "\n", 1);
    }
}

EngineLog& theEngineLog()
{
    // Never destroyed: lines may still be written by static destructors and the crash handler.
    alignas(EngineLog) static unsigned char storage[sizeof(EngineLog)];
    // The static pointer's initialisation runs the constructor once, even when several threads
    // arrive together. No destructor is registered, because the storage is a plain byte array.
    static EngineLog* const log = ::new (static_cast<void*>(storage)) EngineLog();
    return *log;
}
