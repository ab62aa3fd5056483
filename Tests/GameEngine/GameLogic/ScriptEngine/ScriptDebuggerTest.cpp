// The script engine's side of the script debugger (a debugger given as its entries) and the
// script trace file.
#include "GameEngine/Common/Singletons.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptEngineFixture.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/TempFolder.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace Tests;

// What the debugger entries were told and what they answer.
struct DebuggerRecord {
    // Creation, destruction and text messages share one list in call order, so "create" from
    // attaching sits at index 0 and the first script text at index 1.
    std::vector<std::string> calls;
    std::vector<int32_t> frames;
    // Holds the last value reported for each name; a later report overwrites the earlier one.
    std::map<std::string, std::string> variables;
    bool canContinue = true;
    bool runFast = false;
    // Counts the calls of CanAppContinue, which is how a test tells a remembered answer from a new
    // question.
    int32_t holdQuestions = 0;
};
// Global because the entries are plain function pointers and cannot carry a pointer to the test.
DebuggerRecord g_debugger;

// Plays the part of a library's symbol lookup: an entry name goes in, an untyped function pointer
// comes out. The unary plus and the static_cast both turn a captureless lambda into a function
// pointer, which reinterpret_cast needs; a lambda with a capture would not compile here.
void* debuggerEntry(const char* name)
{
    using Text = void (*)(const char*);
    using Answer = bool (*)();
    const std::string entry = name;
    if (entry == "CreateDebugDialog")
        return reinterpret_cast<void*>(+[] { g_debugger.calls.push_back("create"); });
    if (entry == "DestroyDebugDialog")
        return reinterpret_cast<void*>(+[] { g_debugger.calls.push_back("destroy"); });
    if (entry == "AppendMessage")
        return reinterpret_cast<void*>(static_cast<Text>([](const char* text) { g_debugger.calls.push_back(text); }));
    // The prefix keeps pausing texts apart from plain ones in the shared list.
    if (entry == "AppendMessageAndPause")
        return reinterpret_cast<void*>(
            static_cast<Text>([](const char* text) { g_debugger.calls.push_back(std::string("pause ") + text); }));
    if (entry == "AdjustVariable")
        return reinterpret_cast<void*>(
            +[](const char* variable, const char* value) { g_debugger.variables[variable] = value; });
    if (entry == "CanAppContinue")
        return reinterpret_cast<void*>(static_cast<Answer>([] {
            ++g_debugger.holdQuestions;
            return g_debugger.canContinue;
        }));
    if (entry == "RunAppFast")
        return reinterpret_cast<void*>(static_cast<Answer>([] { return g_debugger.runFast; }));
    if (entry == "SetFrameNumber")
        return reinterpret_cast<void*>(+[](int32_t frame) { g_debugger.frames.push_back(frame); });
    return nullptr;
}

class ScriptDebuggerTest : public ScriptEngineFixture {
protected:
    ScriptDebuggerTest()
    {
        // The record outlives each test, so it is emptied here before anything is attached.
        g_debugger = DebuggerRecord();
        twoSides();
        m_savedRecorder = TheRecorder;
        TheRecorder = &recorder;
        // The lambda reads traceVariable when it is called, so a test can still set it after this
        // constructor, as long as that happens before the engine first asks. It ignores the name
        // it is asked for.
        engine.debugLink().setEnvironment([this](const char*) { return traceVariable; });
        engine.newMap();
    }
    // The body runs before the members are destroyed, so the global never points at a dead
    // recorder.
    ~ScriptDebuggerTest() override { TheRecorder = m_savedRecorder; }

    // Gives an empty string when the file does not exist.
    std::string traceText() const
    {
        std::ifstream in(folder.path("trace.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FakeRecorder recorder;
    TempFolder folder;
    std::optional<std::string> traceVariable;

private:
    RecorderClass* m_savedRecorder = nullptr;
};

TEST_F(ScriptDebuggerTest, WithoutTheSwitchNothingLoadsAndNothingHolds)
{
    // The three pairs with at least one switch off; the pair with both on is tried separately
    // below.
    for (const auto& [windowed, scriptDebug] :
         {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
        ScriptDebugLink link;
        link.open(windowed, scriptDebug);
        EXPECT_FALSE(link.isLoaded());
        EXPECT_FALSE(link.isHeld(1));
        EXPECT_FALSE(link.skipDraw(3));
    }
    // Asked for, the library is absent here: the engine runs as without it.
    ScriptDebugLink link;
    link.open(true, true);
    EXPECT_FALSE(link.isLoaded());
    EXPECT_FALSE(engine.isHeldByDebugWindow());
    EXPECT_FALSE(engine.skipDrawForDebugWindow());
}

TEST_F(ScriptDebuggerTest, AHoldStopsTheScriptsAndIsAskedOncePerScriptFrame)
{
    engine.debugLink().attach(debuggerEntry);
    EXPECT_EQ(g_debugger.calls, (std::vector<std::string>{"create"}));
    script(1, "Count", {condition("CONDITION_TRUE")}, {action("INCREMENT_COUNTER", {1, "runs"})});
    updateAt(1);
    EXPECT_EQ(counterValue("runs"), 1);
    EXPECT_EQ(g_debugger.variables["runs"], "1") << "the counters are reported after the update";

    g_debugger.canContinue = false;
    EXPECT_TRUE(engine.isHeldByDebugWindow());
    // Taken after the first question, so the check does not depend on how many were asked during
    // the earlier update.
    const int32_t asked = g_debugger.holdQuestions;
    EXPECT_TRUE(engine.isHeldByDebugWindow());
    EXPECT_EQ(g_debugger.holdQuestions, asked) << "one question per script frame";
    updateAt(2);
    updateAt(3);
    EXPECT_EQ(counterValue("runs"), 1) << "held";
    // Frames 2 and 3 are lost, not caught up: the counter goes from 1 to 2 at frame 4, not to 4.
    g_debugger.canContinue = true;
    updateAt(4);
    EXPECT_EQ(counterValue("runs"), 2) << "a held update asks again next time";
}

TEST_F(ScriptDebuggerTest, RunningFastSendsAndDrawsEveryTenthFrame)
{
    engine.debugLink().attach(debuggerEntry);
    g_debugger.runFast = true;
    std::vector<uint32_t> drawn;
    for (uint32_t frame = 0; frame <= 25; ++frame) {
        updateAt(frame);
        // Asked after the update of the same frame, so sending and drawing are compared for one
        // frame number.
        if (!engine.skipDrawForDebugWindow())
            drawn.push_back(frame);
    }
    EXPECT_EQ(g_debugger.frames, (std::vector<int32_t>{0, 10, 20}));
    EXPECT_EQ(drawn, (std::vector<uint32_t>{0, 10, 20}));
    g_debugger.runFast = false;
    // 26 is no multiple of ten, so its arrival shows that frames are sent singly again.
    updateAt(26);
    EXPECT_EQ(g_debugger.frames.back(), 26);
    EXPECT_FALSE(engine.skipDrawForDebugWindow());
}

TEST_F(ScriptDebuggerTest, NetworkGamesAndReplaysNeverHonourTheHold)
{
    engine.debugLink().attach(debuggerEntry);
    g_debugger.canContinue = false;
    script(1, "Count", {condition("CONDITION_TRUE")}, {action("INCREMENT_COUNTER", {1, "runs"})});
    recorder.multiplayer = true;
    EXPECT_FALSE(engine.isHeldByDebugWindow());
    updateAt(1);
    // Cleared first, so the second half shows that playback alone is enough to ignore the hold.
    // One run in each half makes the 2 below.
    recorder.multiplayer = false;
    recorder.mode = RecorderClass::PLAYBACK;
    EXPECT_FALSE(engine.isHeldByDebugWindow());
    updateAt(2);
    EXPECT_EQ(counterValue("runs"), 2);
}

TEST_F(ScriptDebuggerTest, TheTraceWritesOneLinePerRunAndDebugTextsCarryTheFrame)
{
    traceVariable = folder.path("trace.txt");
    engine.debugLink().attach(debuggerEntry);
    // The percent signs must come through literally; a name used as a format string would garble
    // both the trace and the debug text.
    script(1, "Opening %s %n", {condition("CONDITION_TRUE")}, {action("NO_OP")});
    // False and without a second action list, so it leaves neither a trace line nor a debug text.
    script(1, "Quiet", {condition("CONDITION_FALSE")}, {action("NO_OP")});
    // The second list holds the actions for a false condition; having one is what earns the F
    // line.
    script(1, "Else", {condition("CONDITION_FALSE")}, {action("NO_OP")}, {action("NO_OP")});
    updateAt(42);
    EXPECT_EQ(traceText(), "42 T Opening %s %n\n42 F Else\n");
    EXPECT_EQ(g_debugger.calls[1], "42 Run script - Opening %s %n");
    EXPECT_EQ(g_debugger.calls[2], "42 Run script false -Else");
    EXPECT_TRUE(engine.suppressesPopupMessages());

    // The variable is read once: a later change is not seen.
    traceVariable = std::nullopt;
    // The file is added to, not rewritten: the two lines of frame 42 stay in front of those of
    // frame 43.
    updateAt(43);
    EXPECT_EQ(traceText(), "42 T Opening %s %n\n42 F Else\n43 T Opening %s %n\n43 F Else\n");
}

TEST_F(ScriptDebuggerTest, AnEmptyTraceVariableWritesNothingButSilencesPopups)
{
    // Set but empty, which differs from std::nullopt, the answer for an undefined variable.
    traceVariable = std::string();
    script(1, "Opening", {condition("CONDITION_TRUE")}, {action("NO_OP")});
    updateAt(1);
    EXPECT_TRUE(engine.suppressesPopupMessages());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // A fresh engine, because the fixture's one has already read its variable.
    GameScriptEngine other;
    other.debugLink().setEnvironment([](const char*) { return std::optional<std::string>(); });
    EXPECT_FALSE(other.suppressesPopupMessages()) << "undefined: popups show";
}

} // namespace
