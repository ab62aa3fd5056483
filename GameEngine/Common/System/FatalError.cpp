/*
 * Holds the process exit code and carries out the fatal exit. releaseCrash logs the message,
 * writes the crash report, shows the message through the installed function or on standard error,
 * then records the exit code and ends the process. The state is kept in atomics, so it can be set
 * and read from different threads.
 */
#include "GameEngine/Common/System/FatalError.h"

#include "GameEngine/Common/System/CrashHandler.h"
#include "GameEngine/Common/System/EngineLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> g_exitCode{0};
std::atomic<FatalMessageFunction> g_messageFunction{nullptr};
std::atomic<bool> g_inReleaseCrash{false};

void writeToStandardError(const char* title, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
}

} // namespace

int processExitCode()
{
    return g_exitCode.load();
}

void setProcessExitCode(int code)
{
    g_exitCode.store(code);
}

int finishProcessExitCode()
{
    const int code = processExitCode();
    logFormat(LogCategory::Engine, LogLevel::Info, "EXIT code %d", code);
    return code;
}

void setFatalMessageFunction(FatalMessageFunction function)
{
    g_messageFunction.store(function);
}

void releaseCrash(const char* message, FatalCause cause)
{
    // exchange returns false to the first caller alone; a later call, from another thread or from
    // a step below, exits at once instead of starting a second report.
    if (g_inReleaseCrash.exchange(true))
        std::_Exit(ReleaseCrashExitCode);
    const char* text = message ? message : "";
    logFormat(LogCategory::Engine, LogLevel::Error, "FATAL %s", text);
    writeCrashReport("Fatal error", text,
                     cause == FatalCause::Data ? CrashReportKind::DataError : CrashReportKind::Full);

    const FatalMessageFunction show = g_messageFunction.load();
    (show ? show : writeToStandardError)("Fatal error", text);

    // Stored first, because finishProcessExitCode reads it back for the EXIT line.
    setProcessExitCode(ReleaseCrashExitCode);
    finishProcessExitCode();
    std::_Exit(ReleaseCrashExitCode);
}
