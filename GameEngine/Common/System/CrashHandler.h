#pragma once
// Crash reports. The entry function installs the crash handler first thing; from then on a
// processor fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL), an abort (SIGABRT) or std::terminate writes a
// crash folder, and the fatal-error report (releaseCrash) and the watchdog write the same folder.
//
// Layout, under the crash base folder (the user data folder once known, before that the program's
// folder):
//   Crash-YYYY-MM-DD_HH-MM-SS/       one folder per crash, UTC time ("-2", "-3" ... on a clash)
//     Summary.txt                    reason, signal and fault address, thread, program, time
//     Stack.txt                      the crashing thread's frames: address, module+offset, symbol
//     Modules.txt                    the module map (/proc/self/maps)
//     Registers.txt                  general registers at the fault (processor faults only)
//     EngineLog.txt                  the engine log's last lines
//     <replay file name>             a copy of the running replay, when one is recorded
//   ReleaseCrashInfo.txt             the latest summary and the path of its crash folder
// A fatal error caused by bad game data writes only Summary.txt, EngineLog.txt and the replay copy.
// The newest 10 crash folders are kept: older ones go when the base folder is set and after each
// report written outside a signal handler.
//
// The signal path is written async-signal-careful: every buffer is allocated beforehand, files are
// written with open/write/close, nothing locks. The process then dies of the original signal.
// In a signal report, stack lines name the module and offset from a module table made before the
// crash; other reports (fatal error, hang, unhandled exception) add the symbol from the dynamic
// symbol table (dladdr). Module+offset lines can be resolved later with resolveCodeAddressText (-DX).

#include "Platform/Os/Threads.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Installs the signal handlers (on an alternate stack, so a stack overflow is reported too) and the
// terminate handler. Idempotent. Sets the crash base folder to the program's folder when none is
// set yet.
void installCrashHandler();

// Where crash folders go (created when needed at the crash). Paths longer than 3,000 bytes are
// refused (false). Main thread, outside a crash.
bool setCrashBaseFolder(std::string_view folder);
std::string crashBaseFolder();

// The running replay file (being recorded or played back) that reports name and copy into their
// crash folders; empty for none. The recorder sets it from the logic step, so the simulation thread
// may set it too while the main thread waits. Same length limit as above.
bool setCrashReplayPath(std::string_view path);

// Writes a crash folder for a report that is not a signal: `reason` is the summary's first line
// ("Fatal error", "Hang"), `detail` the message. The stack is the calling thread's. Returns the
// folder's path, empty when it could not be written. Thread-safe against a concurrent crash (the
// first report wins; a later one while it is written returns empty).
enum class CrashReportKind { Full, DataError };
std::string writeCrashReport(std::string_view reason, std::string_view detail,
                             CrashReportKind kind = CrashReportKind::Full);

// How many crash folders (the newest by name) are kept in the crash base folder.
inline constexpr int KeptCrashFolders = 10;
// Removes the crash folders of the base folder beyond the newest KeptCrashFolders. Main thread,
// outside a crash.
void pruneCrashFolders();

// The watchdog's hang report: reason "Hang", with the subject and its silence in milliseconds. With
// the hung thread given, Stack.txt holds that thread's stack first (see captureThreadStack; waited
// for at most 1 s), then the reporting thread's own.
std::string writeHangReport(const char* subjectName, uint32_t silentMs,
                            std::optional<Os::ThreadHandle> hungThread = std::nullopt);

// Takes the stack of another thread of this process: a real-time signal makes that thread write
// its own frames into a buffer set aside beforehand (signal-safe). Returns the number of frames,
// 0 when the thread did not answer within `timeoutMs` (it blocks the signal, or has ended).
int captureThreadStack(Os::ThreadHandle thread, void** frames, int capacity, uint32_t timeoutMs);

// Rebuilds the table of loaded code modules by which the signal path names addresses (it must not
// ask the loader during a crash). installCrashHandler builds it; call it again after libraries were
// loaded. Addresses outside the table are written as "?" (Modules.txt still places them).
void refreshCrashModuleMap();
// Installs the handler of captureThreadStack's signal (idempotent; installCrashHandler does it).
void installStackSignalHandler();

// Describes a code address of this process: "module+0xOFFSET symbol+0xOFFSET" (demangled), or
// "0xADDRESS ?" when no module holds it.
std::string describeCodeAddress(uintptr_t address);

// Resolves one address text of a crash report against this process: "0x55d0c0de" (an address of
// this run) or "Orvane+0x1a2b" (a module's file name and an offset, as Stack.txt writes it). Gives
// the description above, or "? <text>" when the text names nothing.
std::string resolveCodeAddressText(std::string_view text);
