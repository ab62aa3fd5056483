#pragma once
// Fatal errors and the process exit code.
//
// processExitCode is one engine-wide integer that the program returns when it ends. Values in use:
//   0 normal end, 1 the processor lacks AVX2, 2 a replay playback found a desync,
//   3 (StartFailedExitCode) a -replay playback could not start or a runner's playback ended on a
//   damaged record, or in a runner run the -karte game could not start, or the display of a windowed
//   run could not start, 4 (ReleaseCrashExitCode) the
//   program ended through
//   releaseCrash, 5 (NoGameDataExitCode) no game data was found and the set-up hint was given,
//   6 (InstanceRefusedExitCode) another instance of the same build runs, 7 (CommandLineExitCode)
//   a runner run that otherwise ended normally had an unknown switch or a bad argument, or
//   (CaptureLostExitCode) a run that asked for frame captures lost one, 128 + n a run that signal n
//   (SIGTERM, SIGINT) asked to end, which it did cleanly.
// A crash by signal ends the process by that signal, not by an exit code.

#include <string_view>

inline constexpr int StartFailedExitCode = 3;
inline constexpr int ReleaseCrashExitCode = 4;
inline constexpr int NoGameDataExitCode = 5;
inline constexpr int InstanceRefusedExitCode = 6;
inline constexpr int CommandLineExitCode = 7;
inline constexpr int CaptureLostExitCode = 7;

int processExitCode();
void setProcessExitCode(int code);

// Logs "EXIT code {:d}" with the current exit code and returns it; the program's last call before
// it returns from its entry function.
int finishProcessExitCode();

// Shows the fatal-error message to the user (a message box where a window system exists). The
// default writes "<title>: <text>" to standard error. The program installs its own once it can show
// one, and none that blocks in runner runs. Null restores the default.
using FatalMessageFunction = void (*)(const char* title, const char* text);
void setFatalMessageFunction(FatalMessageFunction function);

// What a fatal error came from: the program itself, or bad game data (whose crash folder holds only
// the summary and the engine log: the stack, registers and module map say nothing about a file).
enum class FatalCause { Program, Data };

// The fatal-error report: logs the message, writes a crash folder (reason "Fatal error") and
// ReleaseCrashInfo.txt, shows the message, logs "EXIT code 4" and ends the process at once with
// ReleaseCrashExitCode (no destructors run: the engine's state is not trusted any more). A call
// made while the report is being written (from the message function, say) ends the process at once.
[[noreturn]] void releaseCrash(const char* message, FatalCause cause = FatalCause::Program);
