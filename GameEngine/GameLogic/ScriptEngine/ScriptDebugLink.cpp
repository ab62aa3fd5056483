/*
 * Connects the script engine to an optional debugger library and to a trace file, which work
 * independently of each other. Both open and attach leave a lookup in m_entries, and its presence
 * alone is what counts as loaded; every call into the debugger fetches its entry through it and
 * does nothing when the entry is null. The run-fast answer is asked for by both updateFrame and
 * skipDraw, while isHeld keeps one answer per script frame. The trace is set up by checkTrace on
 * first need.
 */
#include "GameEngine/GameLogic/ScriptEngine/ScriptDebugLink.h"

#include <cstdlib>

namespace {

using VoidEntry = void (*)();
using TextEntry = void (*)(const char* text);
using VariableEntry = void (*)(const char* name, const char* value);
using AnswerEntry = bool (*)();
using FrameEntry = void (*)(int32_t frame);

constexpr uint32_t FAST_FRAME_STEP = 10;

std::optional<std::string> processEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

ScriptDebugLink::ScriptDebugLink() : m_environment(processEnvironment) {}

ScriptDebugLink::~ScriptDebugLink()
{
    close();
}

void ScriptDebugLink::open(bool windowed, bool scriptDebug)
{
    if (!windowed || !scriptDebug || isLoaded())
        return;
    Os::DynamicLibrary library = Os::DynamicLibrary::open(Os::ScriptDebuggerLibraryName);
    if (!library.isLoaded())
        return;
    // The library has to sit in the member before attach runs: the lambda reads m_library at each
    // lookup, and attach looks up its first entry at once.
    m_library = std::move(library);
    attach([this](const char* name) { return m_library.symbol(name); });
}

void ScriptDebugLink::attach(EntryLookup entries)
{
    m_entries = std::move(entries);
    if (auto create = entry<VoidEntry>("CreateDebugDialog"))
        create();
}

void ScriptDebugLink::close()
{
    if (!isLoaded())
        return;
    if (auto destroy = entry<VoidEntry>("DestroyDebugDialog"))
        destroy();
    // The lookup goes before the library it reads from. Clearing it also makes isLoaded false, so
    // the destructor's close after an explicit one returns early.
    m_entries = nullptr;
    m_library = Os::DynamicLibrary();
}

void ScriptDebugLink::send(const std::string& text, bool pause) const
{
    if (auto append = entry<TextEntry>(pause ? "AppendMessageAndPause" : "AppendMessage"))
        append(text.c_str());
}

void ScriptDebugLink::appendMessage(uint32_t frame, const AsciiString& text, bool pause)
{
    if (isLoaded())
        send(std::to_string(static_cast<int32_t>(frame)) + " " + text.str(), pause);
}

std::optional<std::string> ScriptDebugLink::environmentValue() const
{
    return m_environment ? m_environment(TRACE_VARIABLE) : std::nullopt;
}

void ScriptDebugLink::checkTrace()
{
    if (m_traceChecked)
        return;
    // Set before the work, so neither an undefined variable nor a failed fopen is tried again.
    m_traceChecked = true;
    const std::optional<std::string> value = environmentValue();
    m_traceDefined = value.has_value();
    if (value && !value->empty())
        m_traceFile.reset(std::fopen(value->c_str(), "w"));
}

bool ScriptDebugLink::suppressesPopups()
{
    checkTrace();
    return m_traceDefined;
}

void ScriptDebugLink::traceScriptRun(uint32_t frame, const AsciiString& scriptName, bool trueActions, bool pause)
{
    checkTrace();
    if (m_traceFile) {
        // The name is an argument: a map's text never becomes a format.
        std::fprintf(m_traceFile.get(), "%u %c %s\n", frame, trueActions ? 'T' : 'F', scriptName.str());
        // Written out per line, so the trace still ends at the last script run if the game
        // crashes.
        std::fflush(m_traceFile.get());
    }
    if (isLoaded())
        send(std::to_string(static_cast<int32_t>(frame)) + " " +
                 (trueActions ? "Run script - " : "Run script false -") + scriptName.str(),
             pause);
}

void ScriptDebugLink::updateFrame(uint32_t frame)
{
    if (!isLoaded())
        return;
    if (auto fast = entry<AnswerEntry>("RunAppFast"); fast != nullptr && fast()) {
        m_runningFast = true;
        // Frame 20 is passed on; 21 to 29 stop here.
        if (frame % FAST_FRAME_STEP != 0)
            return;
    } else {
        m_runningFast = false;
    }
    if (auto setFrame = entry<FrameEntry>("SetFrameNumber"))
        setFrame(static_cast<int32_t>(frame));
}

bool ScriptDebugLink::isHeld(uint32_t scriptFrameCount)
{
    if (!isLoaded())
        return false;
    // Repeated calls within one script frame reuse the stored answer. askAgain(7) stores 6, so the
    // next isHeld(7) gets past this test.
    if (m_lastHoldQueryFrame == scriptFrameCount)
        return !m_canContinue;
    m_lastHoldQueryFrame = scriptFrameCount;
    // Without the entry the previous answer stays, which starts as "can continue".
    if (auto canContinue = entry<AnswerEntry>("CanAppContinue"))
        m_canContinue = canContinue();
    return !m_canContinue;
}

bool ScriptDebugLink::skipDraw(uint32_t frame)
{
    if (!isLoaded())
        return false;
    if (auto fast = entry<AnswerEntry>("RunAppFast"); fast != nullptr && fast()) {
        m_runningFast = true;
        return frame % FAST_FRAME_STEP != 0;
    }
    m_runningFast = false;
    return false;
}

void ScriptDebugLink::forceContinue()
{
    if (auto release = entry<VoidEntry>("ForceAppContinue"))
        release();
}

void ScriptDebugLink::adjustVariable(const AsciiString& name, const std::string& value)
{
    if (auto adjust = entry<VariableEntry>("AdjustVariable"))
        adjust(name.str(), value.c_str());
}
