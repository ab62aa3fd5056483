// The action executor's table: numbers inside and outside it, rows that do nothing, shared rows,
// the report of a row no group filled, and the result window.
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptEngineFixture.h"

#include <string>

namespace {

using namespace Tests;

// The harness's client, recording the windows it is asked to destroy.
class WindowClient : public RecordingClient {
public:
    void uiDestroyWindow(GameWindow* window) override { destroyed.push_back(window); }
    std::vector<GameWindow*> destroyed;
};

class ScriptDispatchTest : public ScriptEngineFixture {
protected:
    ScriptDispatchTest()
    {
        twoSides();
        TheLogicToClient = &queue;
    }
    ~ScriptDispatchTest() override { TheLogicToClient = &harness.queue; }

    // Lines of the engine log that report action `number` as not performed.
    static int32_t reports(int32_t number)
    {
        const std::string text = "script action " + std::to_string(number) + " ";
        int32_t count = 0;
        for (const std::string& line : theEngineLog().recentLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    void run(int32_t number)
    {
        ScriptAction made;
        made.type = number;
        actions.executeAction(made);
    }
    // A result window as the client would make it; the client here never touches it.
    GameWindow* window() { return reinterpret_cast<GameWindow*>(&m_windowToken); }
    ScriptActions::WindowMaker maker()
    {
        return [this] {
            ++made;
            return window();
        };
    }

    ScriptActions actions;
    WindowClient windows;
    LogicToClient queue{&windows};
    int32_t made = 0;

private:
    int m_windowToken = 0;
};

TEST_F(ScriptDispatchTest, EveryNumberOfTheTableIsAcceptedAndOthersDoNothing)
{
    for (int32_t number = 0; number < 344; ++number)
        run(number);
    for (int32_t number : {344, 345, 100000, -1}) {
        const int32_t before = reports(number);
        run(number);
        EXPECT_EQ(reports(number), before) << number;
    }
    EXPECT_FALSE(actions.isRowFilled(344));
}

TEST_F(ScriptDispatchTest, NumbersThatDoNothingHereAreNeverReported)
{
    // The runner's own numbers, the wait steps and the numbers without effect.
    for (int32_t number : {1, 2, 5, 6, 10, 20, 100, 121, 129, 152, 259, 260, 279, 280, 68, 92, 140, 216, 271}) {
        EXPECT_TRUE(actions.isRowFilled(number)) << number;
        const int32_t before = reports(number);
        run(number);
        EXPECT_EQ(reports(number), before) << number;
    }
    // A SET_FLAG that reaches the executor sets nothing.
    std::unique_ptr<ScriptAction> setFlag(action("SET_FLAG", {"ready", 1}));
    actions.executeAction(*setFlag);
    EXPECT_EQ(engine.getNumFlags(), 1);
}

TEST_F(ScriptDispatchTest, AnUnfilledRowIsReportedOnce)
{
    // Emptied here, so the case does not depend on which rows the action groups fill.
    actions.setRow(164, {});
    ASSERT_FALSE(actions.isRowFilled(164));
    const int32_t before = reports(164);
    run(164);
    run(164);
    EXPECT_EQ(reports(164), before + 1);
    ScriptActions other;
    other.setRow(164, {});
    ScriptAction made;
    made.type = 164;
    other.executeAction(made);
    EXPECT_EQ(reports(164), before + 2) << "once per executor";
}

TEST_F(ScriptDispatchTest, GuardingAndIdlingForFramesShareOneRow)
{
    std::vector<int32_t> ran;
    actions.setRow(195, [&ran](ScriptAction& performed) { ran.push_back(performed.type); });
    run(195);
    run(196);
    EXPECT_EQ(ran, (std::vector<int32_t>{195, 196}));
    EXPECT_TRUE(actions.isRowFilled(196));
}

TEST_F(ScriptDispatchTest, TheThreeParameterTargetRowReadsItsThirdParameter)
{
    Object* target = harness.create("Tank", defaultTeam(computer()));
    target->setName(AsciiString("Target"));
    engine.newMap();
    updateAt(1);
    Object* found = nullptr;
    actions.setRow(262, [&found, this](ScriptAction& performed) {
        found = performed.getParameter(2) != nullptr ? engine.findObject(performed.getParameter(2)->string) : nullptr;
    });
    std::unique_ptr<ScriptAction> made(
        action("TEAM_ALL_USE_COMMANDBUTTON_ON_NAMED", {"teamPlyrHuman", "Command_Fire", "Target"}));
    ASSERT_EQ(made->getNumParameters(), 3);
    actions.executeAction(*made);
    EXPECT_EQ(found, target);
}

TEST_F(ScriptDispatchTest, ResetAfterAVictoryRemovesTheWindowAndTheSuppression)
{
    actions.openEndWindow(maker());
    EXPECT_TRUE(actions.hasEndWindow());
    queue.flush();
    EXPECT_EQ(made, 1) << "the window is made on the client's side";
    actions.closeWindows(true);
    actions.reset();
    EXPECT_FALSE(actions.areWindowsSuppressed());
    EXPECT_FALSE(actions.hasEndWindow());
    queue.flush();
    EXPECT_EQ(windows.destroyed, (std::vector<GameWindow*>{window()}));
}

TEST_F(ScriptDispatchTest, AMismatchKeepsLaterResultWindowsClosed)
{
    actions.openEndWindow(maker());
    queue.flush();
    actions.suppressWindows();
    queue.flush();
    EXPECT_EQ(windows.destroyed.size(), 1u) << "the open window is closed";
    actions.openEndWindow(maker());
    queue.flush();
    EXPECT_EQ(made, 1) << "no second window is queued";
    EXPECT_FALSE(actions.hasEndWindow());
    actions.reset();
    actions.openEndWindow(maker());
    queue.flush();
    EXPECT_EQ(made, 2) << "the next game shows its result";
}

} // namespace
