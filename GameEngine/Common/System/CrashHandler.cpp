#include "GameEngine/Common/System/CrashHandler.h"

#include "GameEngine/Common/System/CrashReportText.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "Platform/Os/Processes.h"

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
#include <link.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr std::size_t PathCapacity = 4096;
constexpr std::size_t MaxConfiguredPath = 3000;
constexpr int MaxFrames = 64;
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the signal path needs exists before a crash: these buffers and the alternate stack.
// The two paths are written on the main thread outside a crash; the handler only reads them.
char g_baseFolder[PathCapacity];
char g_replayPath[PathCapacity];
alignas(16) unsigned char g_alternateStack[64 * 1024];
bool g_installed = false;

// 0 no report running, 1 a report is being written, 2 a signal report was written (the process is
// dying). g_reportingThread holds the writer's thread id while state is 1.
std::atomic<int> g_reportState{0};
std::atomic<long> g_reportingThread{0};

// Scratch space of one report; only the thread that won g_reportState uses it.
struct ReportScratch {
    CrashText<PathCapacity> folder;
    CrashText<PathCapacity> file;
    CrashText<8192> summary;
    CrashText<1024> line;
    void* frames[MaxFrames];
    char copyBuffer[4096];
};
ReportScratch g_scratch;

long currentThreadId() noexcept
{
    return static_cast<long>(::syscall(SYS_gettid));
}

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
    for (std::size_t i = 1; i <= length; ++i) {
        if (path[i] == '/' || path[i] == '\0') {
            std::memcpy(partial, path, i);
            partial[i] = '\0';
            ::mkdir(partial, 0755);
        }
    }
    struct stat info;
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
        if (folder.truncated())
            return false;
        if (::mkdir(folder.c_str(), 0755) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void writeStack(const char* folder, void* const* frames, int frameCount) noexcept
{
    const int fd = ::open(filePathIn(folder, "Stack.txt"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    for (int i = 0; i < frameCount; ++i) {
        CrashText<1024>& line = g_scratch.line;
        line.clear();
        line.append("#");
        line.appendDecimal(static_cast<uint64_t>(i), 2);
        line.append(" ");
        const auto address = reinterpret_cast<uintptr_t>(frames[i]);
        line.appendHex(address, 16);
        Dl_info info{};
        if (::dladdr(frames[i], &info) != 0) {
            line.append(" ");
            appendModuleBaseName(line, info.dli_fname);
            line.append("+");
            line.appendHex(address - reinterpret_cast<uintptr_t>(info.dli_fbase));
            if (info.dli_sname != nullptr) {
                line.append(" ");
                line.append(info.dli_sname);
                line.append("+");
                line.appendHex(address - reinterpret_cast<uintptr_t>(info.dli_saddr));
            }
        } else {
            line.append(" ?");
        }
        line.append("\n");
        writeAllToFd(fd, line.c_str(), line.length());
    }
    ::close(fd);
}

void writeRegisters(const char* folder, const ucontext_t* context) noexcept
{
    CrashText<1024>& text = g_scratch.line;
    text.clear();
    if (context == nullptr) {
        text.append("No register state: the report was not caused by a processor fault.\n");
    } else {
        static constexpr struct {
            const char* name;
            int index;
        } Registers[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX},
                         {"RSI", REG_RSI}, {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP},
                         {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
                         {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15},
                         {"RIP", REG_RIP}, {"EFL", REG_EFL}, {"ERR", REG_ERR}, {"TRAPNO", REG_TRAPNO},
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
                        const ucontext_t* context) noexcept
{
    struct timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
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
        if (info != nullptr && signal != SIGABRT) {
            summary.append("Fault address: ");
            summary.appendHex(reinterpret_cast<uintptr_t>(info->si_addr), 16);
            summary.append("\n");
        }
    }
    if (context != nullptr) {
        summary.append("Instruction: ");
        summary.appendHex(static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]), 16);
        summary.append("\n");
    }
    char threadName[17] = {};
    ::prctl(PR_GET_NAME, threadName, 0, 0, 0);
    summary.append("Thread: ");
    summary.append(threadName);
    summary.append(" (");
    summary.appendDecimal(static_cast<uint64_t>(currentThreadId()));
    summary.append(")\nProcess id: ");
    summary.appendDecimal(static_cast<uint64_t>(::getpid()));
    char program[PathCapacity];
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
        writeTextFile(filePathIn(folder, "Summary.txt"), summary.c_str(), summary.length());
        writeStack(folder, g_scratch.frames, frameCount);
        writeRegisters(folder, context);
        const int log = ::open(filePathIn(folder, "EngineLog.txt"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log >= 0) {
            theEngineLog().writeRecentLines(log);
            ::close(log);
        }
        const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps >= 0) {
            const int modules = ::open(filePathIn(folder, "Modules.txt"), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (modules >= 0) {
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
    if (makeFolders(g_baseFolder))
        writeTextFile(filePathIn(g_baseFolder, "ReleaseCrashInfo.txt"), summary.c_str(), summary.length());

    writeAllToFd(STDERR_FILENO, "Crash report: ", 14);
    writeAllToFd(STDERR_FILENO, haveFolder ? folder : g_baseFolder, std::strlen(haveFolder ? folder : g_baseFolder));
    writeAllToFd(STDERR_FILENO, "\n", 1);
    return haveFolder ? folder : nullptr;
}

void dieOfSignal(int signal) noexcept
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

void onFaultSignal(int signal, siginfo_t* info, void* context)
{
    int expected = 0;
    if (g_reportState.compare_exchange_strong(expected, 1)) {
        g_reportingThread.store(currentThreadId());
        writeReport("Crash", nullptr, signal, info, static_cast<const ucontext_t*>(context));
        g_reportState.store(2);
    } else if (g_reportingThread.load() != currentThreadId()) {
        // Another thread is writing a report: let it finish (at most 10 s) before the process dies.
        const struct timespec pause{0, 10'000'000};
        for (int i = 0; i < 1000 && g_reportState.load() == 1; ++i)
            ::nanosleep(&pause, nullptr);
    }
    dieOfSignal(signal);
}

void onTerminate()
{
    char detail[512] = "no active exception";
    if (const std::exception_ptr current = std::current_exception()) {
        try {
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
    logFormat(LogCategory::Engine, LogLevel::Error, "TERMINATE %s", detail);
    writeCrashReport("Unhandled exception", detail);
    dieOfSignal(SIGABRT);
    std::_Exit(EXIT_FAILURE);
}

bool storePath(char* target, std::string_view path)
{
    if (path.size() > MaxConfiguredPath)
        return false;
    std::memcpy(target, path.data(), path.size());
    target[path.size()] = '\0';
    return true;
}

std::string demangled(const char* name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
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
    std::string mainName;
    uintptr_t base = 0;
    bool found = false;
};

int findModule(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<ModuleSearch*>(data);
    const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
    const std::string_view name = path.empty() ? std::string_view(search->mainName) : path.substr(path.rfind('/') + 1);
    if (name != search->name)
        return 0;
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

    if (g_baseFolder[0] == '\0') {
        const std::string programFolder = Os::programFolder();
        storePath(g_baseFolder, programFolder.empty() ? "." : programFolder);
    }

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof(g_alternateStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = onFaultSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : FaultSignals)
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
}

bool setCrashBaseFolder(std::string_view folder)
{
    if (folder.empty())
        return false;
    return storePath(g_baseFolder, folder);
}

std::string crashBaseFolder()
{
    return g_baseFolder;
}

bool setCrashReplayPath(std::string_view path)
{
    return storePath(g_replayPath, path);
}

std::string writeCrashReport(std::string_view reason, std::string_view detail)
{
    int expected = 0;
    if (!g_reportState.compare_exchange_strong(expected, 1))
        return {};
    g_reportingThread.store(currentThreadId());
    const std::string reasonText(reason);
    const std::string detailText(detail);
    if (g_baseFolder[0] == '\0')
        storePath(g_baseFolder, ".");
    const char* folder = writeReport(reasonText.c_str(), detailText.c_str(), 0, nullptr, nullptr);
    std::string result = folder ? folder : "";
    g_reportingThread.store(0);
    g_reportState.store(0);
    return result;
}

std::string writeHangReport(const char* subjectName, uint32_t silentMs)
{
    CrashText<160> detail;
    detail.append(subjectName ? subjectName : "?");
    detail.append(" silent for ");
    detail.appendDecimal(silentMs);
    detail.append(" ms");
    logFormat(LogCategory::Engine, LogLevel::Error, "HANG %s", detail.c_str());
    return writeCrashReport("Hang", detail.c_str());
}

std::string describeCodeAddress(uintptr_t address)
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr)
        return hexText(address) + " ?";
    CrashText<1024> module;
    appendModuleBaseName(module, info.dli_fname);
    std::string text = std::string(module.c_str()) + "+" + hexText(address - reinterpret_cast<uintptr_t>(info.dli_fbase));
    if (info.dli_sname != nullptr)
        text += " " + demangled(info.dli_sname) + "+" + hexText(address - reinterpret_cast<uintptr_t>(info.dli_saddr));
    return text;
}

std::string resolveCodeAddressText(std::string_view text)
{
    const std::string failed = "? " + std::string(text);
    const std::size_t plus = text.rfind('+');
    const std::string_view number = plus == std::string_view::npos ? text : text.substr(plus + 1);
    if (number.size() < 3 || number.size() > 18 || number[0] != '0' || (number[1] != 'x' && number[1] != 'X'))
        return failed;
    uintptr_t value = 0;
    for (char c : number.substr(2)) {
        const int digit = (c >= '0' && c <= '9') ? c - '0'
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                   : -1;
        if (digit < 0)
            return failed;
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
    return describeCodeAddress(search.base + value);
}
