/*
 * Writes crash reports to disk for fault signals, std::terminate and direct calls such as the hang
 * report, all of which end in writeReport. The atomic g_reportState admits one writer at a time,
 * and that writer alone uses the static g_scratch buffers. A signal report ends with the death of
 * the process, while a report outside a signal frees the state for the next one.
 * installCrashHandler has to run first, because it loads the unwinder, creates the log and fills
 * the module map that the signal path reads. The functions at the end turn code addresses into
 * module and symbol text, also from the text of an earlier report.
 */
#include "GameEngine/Common/System/CrashHandler.h"

#include "GameEngine/Common/System/CrashReportText.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/Threads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t PathCapacity = 4096;
// The gap up to PathCapacity leaves 1,096 bytes for what a report appends: "/Crash-" with time and
// suffix, then "/" and a file name. Raising this limit alone would let those paths be cut off.
constexpr std::size_t MaxConfiguredPath = 3000;
constexpr int MaxFrames = 64;
// SIGABRT is in the list so that a plain abort() is reported as well as the processor faults.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr uint32_t HungThreadAnswerMs = 1000; // how long a hang report waits for the hung thread's stack

// Everything the signal path needs exists before a crash: these buffers and the alternate stack.
// The two paths are written on the main thread outside a crash; the handler only reads them.
char g_baseFolder[PathCapacity];
char g_replayPath[PathCapacity];
bool g_installed = false;

// 0 no report running, 1 a report is being written, 2 a signal report was written (the process is
// dying). g_reportingThread holds the writer's thread id while state is 1.
std::atomic<int> g_reportState{0};
// onFaultSignal compares this with its own id to tell a fault inside the report writer, which must
// not wait for itself, from a fault in another thread.
std::atomic<long> g_reportingThread{0};

// Scratch space of one report; only the thread that won g_reportState uses it.
struct ReportScratch {
    CrashText<PathCapacity> folder;
    CrashText<PathCapacity> file;
    CrashText<8192> summary;
    // Holds one stack line at a time and later the whole of Registers.txt, so its size bounds
    // both.
    CrashText<1024> line;
    void* frames[MaxFrames];
    char copyBuffer[4096];
    // A hang report's hung thread: its frames go first in Stack.txt.
    const char* otherThreadTitle = nullptr;
    void* otherFrames[MaxFrames];
    int otherFrameCount = 0;
};
// Static because a signal report runs on the alternate stack: as locals these buffers would take
// more than 20 KB of it.
ReportScratch g_scratch;

// The loaded modules' address ranges, for naming code addresses inside a signal handler (the
// loader's own lookup takes locks). Two tables: a refresh fills the one not in use, then switches.
struct ModuleRange {
    uintptr_t low = 0;
    uintptr_t high = 0;  // one past the last byte
    uintptr_t base = 0;  // what offsets are taken from (as the loader reports a module's base)
    char name[128] = {}; // file name without folder
};
constexpr int MaxModuleRanges = 256;
struct ModuleMap {
    // Only the first `count` ranges are valid. It is 0 until the first refresh, and a signal
    // report then writes every address as "?".
    int count = 0;
    ModuleRange ranges[MaxModuleRanges];
};
ModuleMap g_moduleMaps[2];
std::atomic<int> g_activeModuleMap{0};
std::mutex g_moduleMapRefresh;

// A request for another thread's stack: 0 idle, 1 asked, 2 being written, 3 written.
struct StackRequest {
    // captureThreadStack moves it 0 to 1, the signalled thread 1 to 2 to 3, and captureThreadStack
    // back to 0. The requester can also take 1 back to 0 to withdraw an unanswered request.
    std::atomic<int> state{0};
    void* frames[MaxFrames];
    int count = 0;
};
StackRequest g_stackRequest;
// There is one buffer for all requests, so a second caller waits here until the first has copied
// its frames out.
std::mutex g_stackRequestLock;
int g_stackSignal = 0;

long currentThreadId() noexcept
{
    // The kernel's thread id, not the pthread_t: it is a plain number that can be stored in an
    // atomic and printed in the summary.
    return static_cast<long>(::syscall(SYS_gettid));
}

// Keeps what follows the last slash: "/usr/lib/libm.so.6" gives "libm.so.6", and a path without a
// slash is taken whole. A null or empty path gives "?".
void appendModuleBaseName(CrashText<1024>& out, const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        out.append("?");
        return;
    }
    const char* slash = std::strrchr(path, '/');
    out.append(slash ? slash + 1 : path);
}

const char* signalName(int signal) noexcept
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic fault)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (abort)";
    default: return "signal";
    }
}

// Creates every folder of `path` (absolute or relative); true when it exists as a folder after.
bool makeFolders(const char* path) noexcept
{
    char partial[PathCapacity];
    const std::size_t length = std::strlen(path);
    if (length == 0 || length >= PathCapacity)
        return false;
    // Each slash and the final terminator end one prefix to create: "/a/b" makes "/a" at i = 2 and
    // "/a/b" at i = 4. Starting at 1 skips the leading slash, which would give an empty prefix.
    for (std::size_t i = 1; i <= length; ++i) {
        if (path[i] == '/' || path[i] == '\0') {
            std::memcpy(partial, path, i);
            partial[i] = '\0';
            ::mkdir(partial, 0755);
        }
    }
    struct stat info;
    // The mkdir results are ignored because a folder that already exists makes mkdir fail too.
    // This check alone decides, and it also refuses a plain file of that name.
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeTextFile(const char* path, const char* data, std::size_t length) noexcept
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    writeAllToFd(fd, data, length);
    ::close(fd);
    return true;
}

void copyFdToFd(int from, int to, char* buffer, std::size_t capacity) noexcept
{
    for (;;) {
        const ssize_t count = ::read(from, buffer, capacity);
        // A signal may interrupt the read before any data arrived; that is neither the end of the
        // file nor an error, so the read is repeated.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        writeAllToFd(to, buffer, static_cast<std::size_t>(count));
    }
}

void copyFile(const char* from, const char* to, char* buffer, std::size_t capacity) noexcept
{
    const int source = ::open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return;
    // The target is opened only once the source is open, so a missing source leaves no empty copy
    // behind.
    const int target = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target >= 0) {
        copyFdToFd(source, target, buffer, capacity);
        ::close(target);
    }
    ::close(source);
}

// folder + "/" + name into g_scratch.file.
const char* filePathIn(const char* folder, const char* name) noexcept
{
    // The result points into a shared buffer and holds only until the next call. `folder` must
    // therefore not be an earlier result of this function; callers pass g_scratch.folder or
    // g_baseFolder, which are separate buffers.
    g_scratch.file.clear();
    g_scratch.file.append(folder);
    g_scratch.file.append("/");
    g_scratch.file.append(name);
    return g_scratch.file.c_str();
}

// Creates base/Crash-<UTC time>[-n] and leaves its path in g_scratch.folder.
bool createCrashFolder(const struct timespec& now) noexcept
{
    if (!makeFolders(g_baseFolder))
        return false;
    // The first attempt has no suffix and the following ones get "-2" up to "-99", so at most 99
    // folders can share one second.
    for (int attempt = 1; attempt < 100; ++attempt) {
        CrashText<PathCapacity>& folder = g_scratch.folder;
        folder.clear();
        folder.append(g_baseFolder);
        folder.append("/Crash-");
        appendUtcTime(folder, now.tv_sec, "_", '-');
        if (attempt > 1) {
            folder.append("-");
            folder.appendDecimal(static_cast<uint64_t>(attempt));
        }
        // A path that was cut off would name a different folder, so the attempt is given up before
        // anything is created.
        if (folder.truncated())
            return false;
        // mkdir both tests and claims the name in one step, so two processes crashing in the same
        // second cannot end up with the same folder.
        if (::mkdir(folder.c_str(), 0755) == 0)
            return true;
        // Only a name clash is worth another attempt; a full disk or a missing permission would
        // fail for the next suffix too.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// One frame line: number, address and either the loader's module and symbol (outside a signal
// handler) or the module and offset from the module map (inside one).
void appendFrame(CrashText<1024>& line, int index, void* frame, bool inSignalHandler) noexcept
{
    line.clear();
    line.append("#");
    line.appendDecimal(static_cast<uint64_t>(index), 2);
    line.append(" ");
    const auto address = reinterpret_cast<uintptr_t>(frame);
    line.appendHex(address, 16);
    if (inSignalHandler) {
        // The acquire load pairs with the release store in refreshCrashModuleMap: whoever sees the
        // new index also sees the finished table behind it.
        const ModuleMap& map = g_moduleMaps[g_activeModuleMap.load(std::memory_order_acquire)];
        const ModuleRange* found = nullptr;
        for (int i = 0; i < map.count && found == nullptr; ++i)
            if (address >= map.ranges[i].low && address < map.ranges[i].high)
                found = &map.ranges[i];
        if (found != nullptr) {
            line.append(" ");
            line.append(found->name);
            line.append("+");
            // With a base of 0x7f0000000000, the address 0x7f0000001a2b is written as "+0x1a2b".
            // Unlike the address, the offset stays the same when the module is loaded elsewhere,
            // which is what resolveCodeAddressText relies on.
            line.appendHex(address - found->base);
        } else {
            line.append(" ?");
        }
    } else {
        Dl_info info{};
        // dladdr returns 0 on failure, unlike most system calls.
        if (::dladdr(frame, &info) != 0) {
            line.append(" ");
            appendModuleBaseName(line, info.dli_fname);
            line.append("+");
            line.appendHex(address - reinterpret_cast<uintptr_t>(info.dli_fbase));
            // A module can be known without a symbol, for instance for a static function that is
            // not in the dynamic symbol table. The line then ends after the module offset.
            if (info.dli_sname != nullptr) {
                line.append(" ");
                line.append(info.dli_sname);
                line.append("+");
                line.appendHex(address - reinterpret_cast<uintptr_t>(info.dli_saddr));
            }
        } else {
            line.append(" ?");
        }
    }
    line.append("\n");
}

void writeFrames(int fd, void* const* frames, int frameCount, bool inSignalHandler) noexcept
{
    for (int i = 0; i < frameCount; ++i) {
        // The line buffer is reused for each frame and written out at once, so a fault in a later
        // frame does not lose the earlier ones.
        appendFrame(g_scratch.line, i, frames[i], inSignalHandler);
        writeAllToFd(fd, g_scratch.line.c_str(), g_scratch.line.length());
    }
}

void writeStack(const char* folder, void* const* frames, int frameCount, bool inSignalHandler) noexcept
{
    const int fd = ::open(filePathIn(folder, "Stack.txt"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Set only by a report outside a signal that was given another thread's title; otherwise the
    // file starts directly with the reporting thread's frames.
    if (g_scratch.otherThreadTitle != nullptr) {
        writeAllToFd(fd, g_scratch.otherThreadTitle, std::strlen(g_scratch.otherThreadTitle));
        writeFrames(fd, g_scratch.otherFrames, g_scratch.otherFrameCount, inSignalHandler);
        const char* own = "\nReporting thread:\n";
        writeAllToFd(fd, own, std::strlen(own));
    }
    writeFrames(fd, frames, frameCount, inSignalHandler);
    ::close(fd);
}

void writeRegisters(const char* folder, const ucontext_t* context) noexcept
{
    // Borrows the stack line buffer, which is free again because writeStack has finished. The 21
    // lines below need less than 600 of its 1,024 bytes.
    CrashText<1024>& text = g_scratch.line;
    text.clear();
    if (context == nullptr) {
        text.append("No register state: the report was not caused by a processor fault.\n");
    } else {
        // The REG_ constants are indexes into gregs and exist only for x86-64 Linux; another
        // processor needs its own table here and another name for REG_RIP in writeReport.
        static constexpr struct {
            const char* name;
            int index;
        } Registers[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX}, {"RSI", REG_RSI},
                         {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP}, {"R8", REG_R8},   {"R9", REG_R9},
                         {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14},
                         {"R15", REG_R15}, {"RIP", REG_RIP}, {"EFL", REG_EFL}, {"ERR", REG_ERR}, {"TRAPNO", REG_TRAPNO},
                         {"CR2", REG_CR2}};
        for (const auto& reg : Registers) {
            text.append(reg.name);
            text.append(" = ");
            text.appendHex(static_cast<uint64_t>(context->uc_mcontext.gregs[reg.index]), 16);
            text.append("\n");
        }
    }
    writeTextFile(filePathIn(folder, "Registers.txt"), text.c_str(), text.length());
}

// The report itself. Called by the thread that set g_reportState to 1.
const char* writeReport(const char* reason, const char* detail, int signal, const siginfo_t* info,
                        const ucontext_t* context, bool inSignalHandler, bool dataError = false) noexcept
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The walk starts in this function, so the first frames are those of the report code itself
    // and the place of the crash follows below them. At most 64 frames are kept.
    const int frameCount = ::backtrace(g_scratch.frames, MaxFrames);
    const bool haveFolder = createCrashFolder(now);
    const char* folder = g_scratch.folder.c_str();

    CrashText<8192>& summary = g_scratch.summary;
    summary.clear();
    summary.append("Crash report\nReason: ");
    summary.append(reason);
    summary.append("\n");
    if (detail != nullptr && detail[0] != '\0') {
        summary.append("Detail: ");
        summary.append(detail);
        summary.append("\n");
    }
    if (signal != 0) {
        summary.append("Signal: ");
        summary.appendDecimal(static_cast<uint64_t>(signal));
        summary.append(" ");
        summary.append(signalName(signal));
        summary.append("\n");
        // Linux gives faults found by the kernel a positive si_code, while kill, raise and queued
        // signals have 0 or less. Only in the second case does si_pid hold a sender; for a fault
        // the same memory holds other fields.
        if (info != nullptr && info->si_code <= 0) {
            // Sent (kill, raise, abort, a queued signal), not caused by a fault: no fault address.
            if (info->si_pid == ::getpid()) {
                summary.append("Raised by this process\n");
            } else {
                summary.append("Sent by: process ");
                summary.appendDecimal(static_cast<uint64_t>(info->si_pid));
                summary.append("\n");
            }
        } else if (info != nullptr && signal != SIGABRT) {
            summary.append("Fault address: ");
            summary.appendHex(reinterpret_cast<uintptr_t>(info->si_addr), 16);
            summary.append("\n");
        }
    }
    // Every signal report has a context, also one for SIGABRT; reports outside a signal pass null.
    if (context != nullptr) {
        summary.append("Instruction: ");
        summary.appendHex(static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]), 16);
        summary.append("\n");
    }
    // Linux thread names take at most 16 bytes with their terminator, so this always stays
    // terminated.
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    summary.append("Thread: ");
    summary.append(threadName);
    summary.append(" (");
    summary.appendDecimal(static_cast<uint64_t>(currentThreadId()));
    summary.append(")\nProcess id: ");
    summary.appendDecimal(static_cast<uint64_t>(::getpid()));
    char program[PathCapacity];
    // readlink adds no terminator, so one byte is kept back for it. On failure it returns -1, and
    // the next line then makes the text empty.
    const ssize_t programLength = ::readlink("/proc/self/exe", program, sizeof(program) - 1);
    program[programLength > 0 ? programLength : 0] = '\0';
    summary.append("\nProgram: ");
    summary.append(program);
    summary.append("\nTime (UTC): ");
    appendUtcTime(summary, now.tv_sec, " ", ':');
    summary.append("\nRunning replay: ");
    summary.append(g_replayPath[0] != '\0' ? g_replayPath : "(none)");
    summary.append("\nCrash folder: ");
    summary.append(haveFolder ? folder : "(could not be created)");
    summary.append("\n");

    if (haveFolder) {
        // The summary goes first: if a later step faults again, the reason and the address are
        // already on disk.
        writeTextFile(filePathIn(folder, "Summary.txt"), summary.c_str(), summary.length());
        // Bad game data is not a fault of the code, so stack, registers and, further down, the
        // module map are left out.
        if (!dataError) {
            writeStack(folder, g_scratch.frames, frameCount, inSignalHandler);
            writeRegisters(folder, context);
        }
        const int log = ::open(filePathIn(folder, "EngineLog.txt"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log >= 0) {
            theEngineLog().writeRecentLines(log);
            ::close(log);
        }
        const int maps = dataError ? -1 : ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps >= 0) {
            const int modules =
                ::open(filePathIn(folder, "Modules.txt"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (modules >= 0) {
                // Files under /proc have no size known in advance and come in pieces, so the map
                // is copied until a read returns nothing.
                copyFdToFd(maps, modules, g_scratch.copyBuffer, sizeof(g_scratch.copyBuffer));
                ::close(modules);
            }
            ::close(maps);
        }
        if (g_replayPath[0] != '\0') {
            const char* slash = std::strrchr(g_replayPath, '/');
            copyFile(g_replayPath, filePathIn(folder, slash ? slash + 1 : g_replayPath), g_scratch.copyBuffer,
                     sizeof(g_scratch.copyBuffer));
        }
    }
    // Runs also when no crash folder could be made, so the summary still has a chance to be kept.
    // The file is overwritten by each report.
    if (makeFolders(g_baseFolder))
        writeTextFile(filePathIn(g_baseFolder, "ReleaseCrashInfo.txt"), summary.c_str(), summary.length());

    writeAllToFd(STDERR_FILENO, "Crash report: ", 14);
    writeAllToFd(STDERR_FILENO, haveFolder ? folder : g_baseFolder, std::strlen(haveFolder ? folder : g_baseFolder));
    writeAllToFd(STDERR_FILENO, "\n", 1);
    // The pointer leads into g_scratch.folder, so a caller has to copy the text before it gives up
    // g_reportState.
    return haveFolder ? folder : nullptr;
}

void dieOfSignal(int signal) noexcept
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    // While a handler runs, its own signal is blocked, and raise would only leave it pending.
    // Unblocking it with the default action restored makes raise end the process with the original
    // signal as its cause.
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

// The first faulting thread writes the report. A thread that faults while it is itself writing one
// skips both branches and dies at once, since waiting for its own report would only use up the 10
// s.
void onFaultSignal(int signal, siginfo_t* info, void* context)
{
    int expected = 0;
    if (g_reportState.compare_exchange_strong(expected, 1)) {
        g_reportingThread.store(currentThreadId());
        writeReport("Crash", nullptr, signal, info, static_cast<const ucontext_t*>(context), true);
        // State 2 is never reset: it releases threads waiting in the loop below and refuses any
        // further report while the process dies.
        g_reportState.store(2);
    } else if (g_reportingThread.load() != currentThreadId()) {
        // Another thread is writing a report: let it finish (at most 10 s) before the process dies.
        const struct timespec pause {
            0, 10'000'000
        };
        for (int i = 0; i < 1000 && g_reportState.load() == 1; ++i)
            ::nanosleep(&pause, nullptr);
    }
    dieOfSignal(signal);
}

void onTerminate()
{
    // The rest of the array is zero and the copies below stop one byte short of its end, so the
    // text stays terminated even when strncpy fills it.
    char detail[512] = "no active exception";
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            // Throwing the exception again is the way to learn its type from an exception_ptr; the
            // handlers below sort it.
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            std::strncpy(detail, error.what(), sizeof(detail) - 1);
        } catch (ErrorCode code) {
            std::snprintf(detail, sizeof(detail), "error code 0x%08X (%s)", static_cast<unsigned>(code),
                          errorCodeDescription(code));
        } catch (...) {
            std::strncpy(detail, "an exception of unknown type", sizeof(detail) - 1);
        }
    }
    // Logged before the report is written, so that the line is part of the log excerpt in the
    // crash folder.
    logFormat(LogCategory::Engine, LogLevel::Error, "TERMINATE %s", detail);
    writeCrashReport("Unhandled exception", detail);
    // The report above has set the state back to 0, so a plain abort() would enter onFaultSignal
    // and write a second report. dieOfSignal restores the default action first.
    dieOfSignal(SIGABRT);
    // A terminate handler must not return, so this ends the process should the signal not have
    // done so.
    std::_Exit(EXIT_FAILURE);
}

bool storePath(char* target, std::string_view path)
{
    // Checked before anything is written, so a refused path leaves the old one in place.
    if (path.size() > MaxConfiguredPath)
        return false;
    if (!path.empty()) // an empty view may have no data at all
        std::memcpy(target, path.data(), path.size());
    target[path.size()] = '\0';
    return true;
}

std::string demangled(const char* name)
{
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    // Names that are not mangled, such as those of C functions, make the call fail and are
    // returned as they are.
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

std::string hexText(uintptr_t value)
{
    CrashText<32> text;
    text.appendHex(value);
    return text.c_str();
}

struct ModuleSearch {
    std::string_view name;
    // The loader reports the program itself with an empty name, so its file name has to be
    // supplied here.
    std::string mainName;
    uintptr_t base = 0;
    bool found = false;
};

// Callback of dl_iterate_phdr: 0 goes on to the next module, any other value ends the walk, so the
// first module of that name wins.
int findModule(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<ModuleSearch*>(data);
    const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
    const std::string_view name = path.empty() ? std::string_view(search->mainName) : path.substr(path.rfind('/') + 1);
    if (name != search->name)
        return 0;
    // The base is the load address plus the lowest loaded segment, as dladdr reports it. A program
    // linked to a fixed address has a load address of 0 and, say, a lowest segment at 0x400000;
    // without the addition its offsets would be off by that much.
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
    }
    search->base = info->dlpi_addr + (lowest == UINTPTR_MAX ? 0 : lowest);
    search->found = true;
    return 1;
}

} // namespace

void installCrashHandler()
{
    if (g_installed)
        return;
    g_installed = true;
    theEngineLog(); // exists before any crash
    void* warmUp[2];
    ::backtrace(warmUp, 2); // loads the unwinder now, not inside a signal handler

    // A folder chosen by setCrashBaseFolder before the installation is kept.
    if (g_baseFolder[0] == '\0') {
        const std::string programFolder = Os::programFolder();
        storePath(g_baseFolder, programFolder.empty() ? "." : programFolder);
    }

    Os::ensureAlternateSignalStack(); // every engine thread takes its own as it starts
    refreshCrashModuleMap();
    installStackSignalHandler();

    struct sigaction action {};
    action.sa_sigaction = onFaultSignal;
    // SA_SIGINFO passes the fault details and registers to the handler. SA_ONSTACK moves it to the
    // alternate stack, without which a stack overflow would leave it no room to run.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : FaultSignals)
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

bool setCrashBaseFolder(std::string_view folder)
{
    // An empty folder is refused here, while setCrashReplayPath accepts an empty path as "no
    // replay".
    if (folder.empty() || !storePath(g_baseFolder, folder))
        return false;
    pruneCrashFolders();
    return true;
}

std::string crashBaseFolder()
{
    return g_baseFolder;
}

bool setCrashReplayPath(std::string_view path)
{
    return storePath(g_replayPath, path);
}

namespace {

// writeCrashReport, with the frames of another thread to put first in Stack.txt.
std::string writeReportOutsideSignal(std::string_view reason, std::string_view detail, const char* otherTitle,
                                     void* const* otherFrames, int otherCount, bool dataError = false)
{
    int expected = 0;
    // Another report is being written or the process is already dying: this one is dropped instead
    // of waiting.
    if (!g_reportState.compare_exchange_strong(expected, 1))
        return {};
    g_reportingThread.store(currentThreadId());
    // A string_view need not end in a zero byte, but writeReport takes C strings, so both texts
    // are copied.
    const std::string reasonText(reason);
    const std::string detailText(detail);
    if (g_baseFolder[0] == '\0')
        storePath(g_baseFolder, ".");
    g_scratch.otherThreadTitle = otherTitle;
    // Bounds the copy to the scratch array, whatever count the caller gives.
    g_scratch.otherFrameCount = std::min(otherCount, MaxFrames);
    for (int i = 0; i < g_scratch.otherFrameCount; ++i)
        g_scratch.otherFrames[i] = otherFrames[i];
    const char* folder = writeReport(reasonText.c_str(), detailText.c_str(), 0, nullptr, nullptr, false, dataError);
    // The title belongs to the caller and may be gone after the return; a later signal report must
    // not find the pointer still set.
    g_scratch.otherThreadTitle = nullptr;
    // Copied while the state is still 1, because the next report may overwrite the scratch buffer
    // as soon as the state is 0.
    std::string result = folder ? folder : "";
    pruneCrashFolders();
    g_reportingThread.store(0);
    g_reportState.store(0);
    return result;
}

// The handler of the stack request signal: the signalled thread writes its own frames.
void onStackSignal(int)
{
    // The signal can arrive between a failed call and the check of errno in the interrupted code,
    // so the value must survive the handler.
    const int savedErrno = errno;
    int asked = 1;
    // Answers only an open request. A signal that arrives after the requester withdrew finds 0
    // here and leaves the buffer alone.
    if (g_stackRequest.state.compare_exchange_strong(asked, 2)) {
        g_stackRequest.count = ::backtrace(g_stackRequest.frames, MaxFrames);
        // The release store comes after frames and count, so the requester that reads 3 with
        // acquire sees both complete.
        g_stackRequest.state.store(3, std::memory_order_release);
    }
    errno = savedErrno;
}

int collectModuleRange(dl_phdr_info* info, size_t, void* data)
{
    auto* map = static_cast<ModuleMap*>(data);
    const char* path = info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name : nullptr;
    uintptr_t lowest = UINTPTR_MAX;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
    const uintptr_t base = info->dlpi_addr + (lowest == UINTPTR_MAX ? 0 : lowest);
    // Ranges beyond the 256th are left out, and signal reports write addresses in them as "?".
    for (int i = 0; i < info->dlpi_phnum && map->count < MaxModuleRanges; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0)
            continue; // only code is named
        ModuleRange& range = map->ranges[map->count++];
        range.low = info->dlpi_addr + header.p_vaddr;
        range.high = range.low + header.p_memsz;
        range.base = base;
        // Building the name allocates memory, which is why the table is made ahead of time and not
        // by the signal handler.
        std::string name;
        if (path != nullptr) {
            name = path;
        } else {
            name = Os::executablePath(); // the program itself
        }
        name = name.substr(name.find_last_of('/') + 1);
        // snprintf cuts a long name to 127 characters and always terminates it.
        std::snprintf(range.name, sizeof(range.name), "%s", name.c_str());
    }
    return 0;
}

} // namespace

void refreshCrashModuleMap()
{
    std::lock_guard lock(g_moduleMapRefresh);
    // Fills the table that signal handlers do not read at the moment, so a crash during the
    // refresh still finds the old one whole.
    const int next = 1 - g_activeModuleMap.load();
    ModuleMap& map = g_moduleMaps[next];
    map.count = 0;
    ::dl_iterate_phdr(collectModuleRange, &map);
    g_activeModuleMap.store(next, std::memory_order_release);
}

void installStackSignalHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_stackSignal = SIGRTMIN + 2; // the first real-time signals are the thread library's own
        struct sigaction action {};
        action.sa_handler = onStackSignal;
        // SA_RESTART lets many system calls of the interrupted thread carry on instead of failing
        // with EINTR just because its stack was asked for.
        action.sa_flags = SA_RESTART | SA_ONSTACK;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(g_stackSignal, &action, nullptr);
    });
}

int captureThreadStack(Os::ThreadHandle thread, void** frames, int capacity, uint32_t timeoutMs)
{
    installStackSignalHandler();
    std::lock_guard lock(g_stackRequestLock);
    // Has to come before the signal is sent, since the handler does nothing unless it finds 1.
    g_stackRequest.state.store(1);
    if (::pthread_kill(static_cast<pthread_t>(thread), g_stackSignal) != 0) {
        g_stackRequest.state.store(0);
        return 0;
    }
    const struct timespec pause {
        0, 1'000'000
    };
    // Each round sleeps at least 1 ms, so the number of rounds stands for the milliseconds waited;
    // the real time can be somewhat longer.
    for (uint32_t waited = 0; waited < timeoutMs && g_stackRequest.state.load(std::memory_order_acquire) != 3; ++waited)
        ::nanosleep(&pause, nullptr);
    int asked = 1;
    // The exchange settles the race at the timeout: either the request is withdrawn before the
    // thread starts, or the thread already holds the buffer and has to finish before it can be
    // used again.
    if (g_stackRequest.state.compare_exchange_strong(asked, 0))
        return 0; // no answer: the thread does not run signal handlers now
    while (g_stackRequest.state.load(std::memory_order_acquire) != 3) // it is writing them
        ::nanosleep(&pause, nullptr);
    // The handler may have stored up to 64 frames, but the caller's array takes only `capacity`.
    const int count = std::min(g_stackRequest.count, capacity);
    for (int i = 0; i < count; ++i)
        frames[i] = g_stackRequest.frames[i];
    g_stackRequest.state.store(0);
    return count;
}

std::string writeCrashReport(std::string_view reason, std::string_view detail, CrashReportKind kind)
{
    return writeReportOutsideSignal(reason, detail, nullptr, nullptr, 0, kind == CrashReportKind::DataError);
}

void pruneCrashFolders()
{
    // Folder names hold the UTC time, so the name orders them; a clash suffix ("-2", "-10") is
    // compared as a number after the time.
    const auto order = [](const std::string& name) {
        // The 25 characters of prefix and time. A suffix starts after one more for the dash, at
        // index 26.
        constexpr std::size_t TimeLength = std::string_view("Crash-YYYY-MM-DD_HH-MM-SS").size();
        const std::string time = name.substr(0, TimeLength);
        // The first folder of a second has no suffix and counts as 1, so it sorts before "-2", and
        // "-2" before "-10".
        const std::string suffix = name.size() > TimeLength + 1 ? name.substr(TimeLength + 1) : "1";
        return std::make_pair(time, std::strtoul(suffix.c_str(), nullptr, 10));
    };
    std::vector<std::pair<std::pair<std::string, unsigned long>, std::filesystem::path>> folders;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(g_baseFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.starts_with("Crash-") && entry->is_directory(error))
            folders.emplace_back(order(name), entry->path());
    }
    if (folders.size() <= static_cast<std::size_t>(KeptCrashFolders))
        return;
    std::sort(folders.begin(), folders.end());
    // Sorted oldest first: with 12 folders, i = 0 and i = 1 pass the test and are removed, and the
    // newest 10 stay.
    for (std::size_t i = 0; i + KeptCrashFolders < folders.size(); ++i) {
        std::filesystem::remove_all(folders[i].second, error);
        // A folder that cannot be removed is logged and passed over, so the others still go.
        if (error)
            logFormat(LogCategory::Engine, LogLevel::Warn, "old crash folder %s could not be removed: %s",
                      folders[i].second.string().c_str(), error.message().c_str());
    }
}

std::string writeHangReport(const char* subjectName, uint32_t silentMs, std::optional<Os::ThreadHandle> hungThread)
{
    CrashText<160> detail;
    detail.append(subjectName ? subjectName : "?");
    detail.append(" silent for ");
    detail.appendDecimal(silentMs);
    detail.append(" ms");
    logFormat(LogCategory::Engine, LogLevel::Error, "HANG %s", detail.c_str());

    // Left uninitialized on purpose: only the first `count` entries are read, and that is 0
    // without an answer.
    void* frames[MaxFrames];
    int count = 0;
    std::string title;
    if (hungThread) {
        // Taken before the report claims g_reportState, so the wait of up to a second does not
        // shut out a crash report of another thread.
        count = captureThreadStack(*hungThread, frames, MaxFrames, HungThreadAnswerMs);
        title = std::string("Hung thread (") + (subjectName ? subjectName : "?") + "):\n";
        if (count == 0)
            title += "(its stack could not be taken: the thread did not answer)\n";
    }
    // `title` lives until the call returns, as the report keeps only a pointer to its text while
    // writing.
    return writeReportOutsideSignal("Hang", detail.c_str(), hungThread ? title.c_str() : nullptr, frames, count);
}

std::string describeCodeAddress(uintptr_t address)
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr)
        return hexText(address) + " ?";
    CrashText<1024> module;
    appendModuleBaseName(module, info.dli_fname);
    std::string text =
        std::string(module.c_str()) + "+" + hexText(address - reinterpret_cast<uintptr_t>(info.dli_fbase));
    // Adds the distance from the start of the symbol, so an address 0x10 bytes into a function
    // ends in "+0x10".
    if (info.dli_sname != nullptr)
        text += " " + demangled(info.dli_sname) + "+" + hexText(address - reinterpret_cast<uintptr_t>(info.dli_saddr));
    return text;
}

std::string resolveCodeAddressText(std::string_view text)
{
    const std::string failed = "? " + std::string(text);
    // The last plus is taken because module names can contain the sign themselves:
    // "libstdc++.so.6+0x1a2b" splits before "0x1a2b". A stack line's symbol part must not be
    // passed along, or its plus would be found instead.
    const std::size_t plus = text.rfind('+');
    const std::string_view number = plus == std::string_view::npos ? text : text.substr(plus + 1);
    // "0x" and 1 to 16 hexadecimal digits: 3 to 18 characters, which is what fits into 64 bits, so
    // the loop below cannot overflow.
    if (number.size() < 3 || number.size() > 18 || number[0] != '0' || (number[1] != 'x' && number[1] != 'X'))
        return failed;
    uintptr_t value = 0;
    for (char c : number.substr(2)) {
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0)
            return failed;
        // Shifts the earlier digits up by one place: "0x1F" gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<uintptr_t>(digit);
    }
    if (plus == std::string_view::npos)
        return describeCodeAddress(value);

    ModuleSearch search;
    search.name = text.substr(0, plus);
    const std::string program = Os::executablePath();
    search.mainName = program.substr(program.find_last_of('/') + 1);
    ::dl_iterate_phdr(findModule, &search);
    if (!search.found)
        return failed;
    // The offset is added to where the module lies in this run, so an offset from another run
    // resolves correctly only if the module is the same build.
    return describeCodeAddress(search.base + value);
}
