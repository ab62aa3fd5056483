/*
 * Finds the running program, starts and awaits other processes, and notes requests to end. The
 * path comes from /proc/self/exe and feeds both programFolder and relaunchProgram. Two pieces of
 * state last for the whole process: the stored argument words and the number of the last
 * termination signal, which a signal handler writes and the program polls.
 */
#include "Platform/Os/Processes.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Os {

std::string executablePath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink cuts a long path silently and adds no terminating zero, so a completely filled
    // buffer counts as failure and the length is passed on explicitly.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return {};
    return std::string(path, static_cast<std::size_t>(length));
}

namespace {
std::vector<std::string>& storedArguments()
{
    // Built on first use, so static initialisers of other files may call in any order.
    static std::vector<std::string> words;
    return words;
}
} // namespace

void setProcessArguments(std::vector<std::string> words)
{
    storedArguments() = std::move(words);
}

const std::vector<std::string>& processArguments()
{
    return storedArguments();
}

std::string programFolder()
{
    const std::string path = executablePath();
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // For "/game" the slash is at 0, and cutting there would give "" instead of the root folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool makeProgramFolderWorkingFolder()
{
    const std::string folder = programFolder();
    return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

std::optional<int> spawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                                std::string* errorText)
{
    std::vector<char*> argv;
    // Room for the words, the closing null and the program name that stands in when there are no
    // words. The pointers refer to the caller's strings, which outlive the call.
    argv.reserve(arguments.size() + 2);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    if (argv.empty())
        argv.push_back(const_cast<char*>(program.c_str()));
    argv.push_back(nullptr);
    pid_t processId = 0;
    // posix_spawn returns the error number itself; errno is not the place to look.
    const int error = ::posix_spawn(&processId, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        if (errorText != nullptr)
            *errorText = "cannot start " + program + ": " + std::strerror(error);
        return std::nullopt;
    }
    return processId;
}

std::optional<int> relaunchProgram(const std::vector<std::string>& arguments, std::string* errorText)
{
    return spawnProcess(executablePath(), arguments, errorText);
}

int waitForProcess(int processId)
{
    int status = 0;
    pid_t result = 0;
    // A signal merely interrupts the wait, so it is resumed. Success also reaps the child: asking
    // again for the same id gives -1.
    while ((result = ::waitpid(processId, &status, 0)) < 0 && errno == EINTR) {
    }
    if (result != processId)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int tracerPidFromStatus(std::string_view statusText)
{
    std::istringstream lines{std::string(statusText)};
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("TracerPid:", 0) == 0) {
            // The value follows the ten characters of "TracerPid:"; reading an int skips the tab
            // before it.
            std::istringstream value(line.substr(10));
            int tracer = 0;
            value >> tracer;
            return tracer;
        }
    }
    return 0;
}

bool isDebuggerAttached()
{
    // If the file cannot be read, the text stays empty and the answer is false.
    std::ifstream in("/proc/self/status");
    std::ostringstream text;
    text << in.rdbuf();
    return tracerPidFromStatus(text.str()) != 0;
}

namespace {

// The handler may do no more than store into an object of this type; locks, allocation and output
// are off limits there.
volatile std::sig_atomic_t g_terminationSignal = 0;

void noteTermination(int signal)
{
    g_terminationSignal = signal;
}

} // namespace

void watchTerminationRequests()
{
    // The flags stay zero, without SA_RESTART, so a blocking call can return with EINTR when a
    // signal arrives.
    struct sigaction action {};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT})
        sigaction(signal, &action, nullptr);
}

int terminationRequested()
{
    return static_cast<int>(g_terminationSignal);
}

} // namespace Os
