// The script demo map's trace: 300 frames with the trace variable naming a file give the lines of
// the fixture, on every run and on a run whose objects have no drawables.
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptDemoGame.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace Tests;

// The trace variable of this process, set for one run and removed after it.
class TraceVariable {
public:
    explicit TraceVariable(const std::string& path) { setenv(ScriptDebugLink::TRACE_VARIABLE, path.c_str(), 1); }
    ~TraceVariable() { unsetenv(ScriptDebugLink::TRACE_VARIABLE); }
    TraceVariable(const TraceVariable&) = delete;
    TraceVariable& operator=(const TraceVariable&) = delete;
};

std::string traceOfARun(const TempFolder& folder, const char* name, bool drawables)
{
    const std::string path = folder.path(name);
    const TraceVariable variable(path);
    DemoGame game(true);
    if (!drawables)
        TheThingClient = nullptr; // the harness puts the slot back
    std::vector<FrameState> states;
    game.runTo(300, states);
    return readFileText(path);
}

TEST(ScriptDemoTrace, MatchesTheFixture)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const TempFolder folder;
    const std::string traced = traceOfARun(folder, "first.txt", true);
    const std::string fixture = std::string(source) + "/Tests/Fixtures/GameEngine/ScriptDemo.trace.txt";
    if (std::getenv("ORVANE_WRITE_FIXTURES") != nullptr)
        std::ofstream(fixture, std::ios::binary) << traced;
    EXPECT_EQ(traced, readFileText(fixture));
    EXPECT_EQ(traceOfARun(folder, "second.txt", true), traced);
    EXPECT_EQ(traceOfARun(folder, "headless.txt", false), traced);
}

} // namespace
