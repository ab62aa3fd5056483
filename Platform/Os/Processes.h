#pragma once
// Process services: the program's own path and folder, starting programs (the program itself again
// after a restart request, the setup program) and the debugger-attached test of the watchdog.
// Programs start directly, never through a shell: arguments reach them exactly as given.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Os {

// Absolute path of the running program; "" when the system does not tell.
std::string executablePath();

// The folder holding the running program.
std::string programFolder();

// The process command line (argv, argv[0] first) as the entry function stored it; empty before.
// Layers that read raw switches (the engine's option tables, the Vulkan back end's
// "-vulkanSeriell") all read these words. Set once at start-up, before other threads run.
void setProcessArguments(std::vector<std::string> words);
const std::vector<std::string>& processArguments();

// Makes the program's folder the working folder; false when it cannot.
bool makeProgramFolderWorkingFolder();

// Starts `program` (a path, not searched in PATH) with `arguments` as its argv (arguments[0] is the
// name the program sees) and this process's environment. The process id, or none when it could not
// start; `errorText` (when given) then receives "cannot start <program>: <reason>".
std::optional<int> spawnProcess(const std::string& program, const std::vector<std::string>& arguments,
                                std::string* errorText = nullptr);

// Starts the running program again with `arguments` (the original argv).
std::optional<int> relaunchProgram(const std::vector<std::string>& arguments, std::string* errorText = nullptr);

// Waits for a started process to end: its exit code, or 128 + signal number when a signal ended
// it, or -1 when `processId` is not a child of this process.
int waitForProcess(int processId);

// True when a debugger (any tracer) is attached to this process.
bool isDebuggerAttached();

// The TracerPid value of a /proc/<pid>/status text; 0 when absent.
int tracerPidFromStatus(std::string_view statusText);

// From now on SIGTERM and SIGINT only note that the process was asked to end (the program's loop
// ends the run cleanly); terminationRequested() tells the signal's number, 0 before any.
void watchTerminationRequests();
int terminationRequested();

} // namespace Os
