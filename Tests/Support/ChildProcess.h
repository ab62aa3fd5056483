#pragma once
// Runs a built program as a child process: its arguments, changes to its environment, a time-out,
// and its exit code with standard output and standard error, each captured in a file of its own.

#include "Tests/Support/FileText.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Tests {

struct ChildRun {
    std::string program;
    std::vector<std::string> arguments;                            // after the program's own name
    std::map<std::string, std::optional<std::string>> environment; // set, or unset when none
    std::string outputFile;                                        // standard output
    std::string errorFile;                                         // standard error; "": with the output
    int timeoutSeconds = 60;
    int signalAfterMs = -1; // >= 0: `signal` is sent after that time
    int signal = SIGSEGV;
};

struct ChildResult {
    int exitCode = -1; // 128 + the signal for a child ended by a signal
    bool timedOut = false;
    std::string output;
    std::string error;
};

inline ChildResult runChild(const ChildRun& run)
{
    // Everything the child needs is made before the fork: a test may start children from several
    // threads at once, and a child of a threaded process may only call what is safe after a fork
    // (another thread may have held the allocator's lock at that moment) until it runs the program.
    std::vector<std::string> arguments = run.arguments;
    arguments.insert(arguments.begin(), run.program);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (run.environment.count(text.substr(0, text.find('='))) == 0)
            environment.push_back(text);
    }
    for (const auto& [name, value] : run.environment)
        if (value)
            environment.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(run.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = run.errorFile.empty() ? out : ::open(run.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(run.program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(run.timeoutSeconds);
    const auto signalAt = start + std::chrono::milliseconds(run.signalAfterMs);
    bool signalSent = run.signalAfterMs < 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (!signalSent && std::chrono::steady_clock::now() >= signalAt) {
            ::kill(child, run.signal);
            signalSent = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = readFileText(run.outputFile);
    if (!run.errorFile.empty())
        result.error = readFileText(run.errorFile);
    return result;
}

} // namespace Tests
