#pragma once
// ScriptDebugLink: the script engine's side of the optional script debugger and of the script
// trace file.
//
// Debugger: a separate library with its own dialog, opened only when the game runs windowed with
// "-scriptDebug" (Os::ScriptDebuggerLibraryName; absent, the engine runs exactly as without it).
// Every entry is looked up by name each time it is used and skipped when missing:
//   "CreateDebugDialog" ()                  once after opening
//   "DestroyDebugDialog" ()                 before the library is released
//   "AppendMessage" (text)                  a line for the debugger's log
//   "AppendMessageAndPause" (text)          the same, asking the debugger to hold the game
//   "AdjustVariable" (name, value text)     a counter's or flag's value
//   "CanAppContinue" () -> bool             false while the debugger holds the game
//   "RunAppFast" () -> bool                 true while the debugger wants the game to run fast
//   "SetFrameNumber" (int32)                the current logic frame
//   "ForceAppContinue" ()                   releases a hold
// Texts from maps are passed as arguments, never as formats. The debugger's hold stops one
// machine's scripts, so it is not honoured in network games and replays (the holder says which).
//
// Trace: the file named by the environment variable VALDORS_SCRIPT_TRACE, read on the first traced
// script run of this link; one line "%u %c %s" (frame, T or F, script name) per run, flushed. While
// the variable is defined at all (even empty) popup messages show nothing. A file that cannot be
// opened switches the trace off for good.
//
// Logic thread, except isHeld and skipDraw, which the client and display also call between logic
// steps.

#include "GameEngine/Common/System/AsciiString.h"
#include "Platform/Os/DynamicLibrary.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ScriptDebugLink {
public:
    static constexpr const char* TRACE_VARIABLE = "VALDORS_SCRIPT_TRACE";
    // The debugger's entries by name; null for a missing entry.
    using EntryLookup = std::function<void*(const char* name)>;
    // The environment (null for an undefined variable); tests install their own.
    using Environment = std::function<std::optional<std::string>(const char* name)>;

    ScriptDebugLink();
    ~ScriptDebugLink();
    ScriptDebugLink(const ScriptDebugLink&) = delete;
    ScriptDebugLink& operator=(const ScriptDebugLink&) = delete;

    // Opens the library when `windowed` and `scriptDebug` are both set, then creates its dialog.
    void open(bool windowed, bool scriptDebug);
    // A debugger given as its entries (tests); creates its dialog.
    void attach(EntryLookup entries);
    // Destroys the dialog and releases the library.
    void close();
    bool isLoaded() const { return static_cast<bool>(m_entries); }

    void setEnvironment(Environment environment) { m_environment = std::move(environment); }

    // "<frame> <text>" to the debugger's log (and a hold request with `pause`).
    void appendMessage(uint32_t frame, const AsciiString& text, bool pause);
    // A script's true (false) actions are about to run: the trace line and the debugger's
    // "Run script - " ("Run script false -") line.
    void traceScriptRun(uint32_t frame, const AsciiString& scriptName, bool trueActions, bool pause);
    // Start of a script update: the run-fast answer and the frame number (every tenth frame while
    // running fast).
    void updateFrame(uint32_t frame);
    // Whether the debugger holds the game; asked of the debugger once per script frame.
    bool isHeld(uint32_t scriptFrameCount);
    // A held script update asks again on its next call.
    void askAgain(uint32_t scriptFrameCount) { m_lastHoldQueryFrame = scriptFrameCount - 1; }
    // While running fast only every tenth frame is drawn.
    bool skipDraw(uint32_t frame);
    void forceContinue();
    void adjustVariable(const AsciiString& name, const std::string& value);
    bool isRunningFast() const { return m_runningFast; }

    // True while the trace variable is defined (popup messages then show nothing).
    bool suppressesPopups();

private:
    template <typename Function>
    Function entry(const char* name) const
    {
        return m_entries ? reinterpret_cast<Function>(m_entries(name)) : nullptr;
    }
    void send(const std::string& text, bool pause) const;
    void checkTrace();
    std::optional<std::string> environmentValue() const;

    Os::DynamicLibrary m_library;
    EntryLookup m_entries;
    Environment m_environment;
    uint32_t m_lastHoldQueryFrame = 0;
    bool m_canContinue = true;
    bool m_runningFast = false;
    bool m_traceChecked = false;
    bool m_traceDefined = false;
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_traceFile;
};
