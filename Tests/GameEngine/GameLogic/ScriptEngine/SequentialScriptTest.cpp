// Sequential scripts of teams and named units: the advance on idle owners and frame counts, the
// repeats and the queue behind a running script, the wait steps, the removal of dead or missing
// owners, scripts that stop or disband their own team mid-step, and the table in the engine's save.
#include "GameEngine/GameLogic/ScriptEngine/SequentialScript.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/Settings/Xfer.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptDemoGame.h"
#include "Tests/Support/MatchSave.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace SequentialScripts {

using namespace Tests;

// ai() dereferences its cast without a check, so an object it is used on needs this TestAIUpdate
// module. Its idle flag is what the tests set to say whether an owner may advance.
const char* const UNIT_TYPES =
    "Object Grunt\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";

// The world the tests share: two active sides, "teamSquad" with the members a and b, "teamEmpty"
// without members, and the unit "Hero". Hero stands on the side's default team, so a script queued
// for it and one queued for the squad have different owners and land in different slots.
class SequentialWorld : public ScriptActionsFixture {
protected:
    SequentialWorld()
    {
        harness.load(UNIT_TYPES);
        twoActiveSides([this] {
            addTeam("teamSquad", "PlyrComputer", true);
            addTeam("teamEmpty", "PlyrComputer", true);
        });
        squad()->setActive();
        teamNamed("teamEmpty")->setActive();
        engine.newMap();
        hero = put(defaultTeam(computer()), "Hero");
        a = put(squad());
        b = put(squad());
    }

    // Null for a name without a prototype. The constructor and squad()'s callers use the result
    // unchecked, so the name has to be one added in the constructor.
    GameTeam* teamNamed(const char* name)
    {
        auto* factory = dynamic_cast<GameTeamFactory*>(TheTeamFactory);
        TeamPrototype* prototype = factory->findPrototype(AsciiString(name));
        return prototype != nullptr ? prototype->getFirstTeam() : nullptr;
    }
    GameTeam* squad() { return teamNamed("teamSquad"); }
    // Creates a Grunt on the team. A named one is also registered with the engine, for the steps
    // and runs that name their unit by string, such as "Hero".
    Object* put(Team* team, const char* name = nullptr)
    {
        Object* object = harness.create("Grunt", team);
        if (name != nullptr) {
            object->setName(AsciiString(name));
            engine.reassignDeadObjectName(object);
        }
        return object;
    }
    static TestAIUpdate& ai(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }
    // A waypoint of the path `label`.
    void pathPoint(int32_t id, const char* name, const Coord3D& at, const char* label)
    {
        NameKeyDictionary properties;
        properties.setInt(key("waypointID"), id);
        properties.setAsciiString(key("waypointName"), AsciiString(name));
        properties.setAsciiString(key("waypointPathLabel1"), AsciiString(label));
        harness.terrain.addWaypoint(MapObject(at, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
    }
    // A script only sequential runs use: no conditions, so the side's pass never runs it.
    void seq(const char* name, std::initializer_list<ScriptAction*> steps) { script(2, name, {}, steps); }
    ScriptAction* count(const char* counter = "runs") { return action("INCREMENT_COUNTER", {1, counter}); }
    // The counter's value; 0 before anything counted.
    int32_t counted(const char* counter = "runs") const
    {
        // counterValue() gives INT32_MIN for a counter that does not exist yet. Turning that into
        // 0 lets a test compare "before" and "after" without caring whether an earlier step
        // counted.
        const int32_t value = counterValue(counter);
        return value == INT32_MIN ? 0 : value;
    }
    // Runs n consecutive updates. The frame number carries on from one call to the next; m_frame
    // starts at 1 and is raised first, so the first update is frame 2.
    void frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            updateAt(++m_frame);
    }
    // Counts owners, not scripts: a second script for the same owner queues inside the existing
    // slot and leaves this number as it was.
    std::size_t slots() const { return engine.sequentialScripts().size(); }
    // The script debugger's lines of advancing sequential scripts.
    std::vector<std::string> advancing() const
    {
        std::vector<std::string> lines;
        // rfind with start position 0 can match only at the beginning of the line, which makes
        // this a prefix test. The lines pile up in `debug` until a test clears it, so clear it
        // before counting.
        for (const std::string& line : debug)
            if (line.rfind("Advancing SeqScript '", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // The front of a slot is the script that runs; those behind it wait. at() throws for a slot
    // that does not exist, so check slots() first where the script may already have ended.
    const SequentialScript& first(std::size_t slot = 0) const { return *engine.sequentialScripts().at(slot).front(); }

    Object* hero = nullptr;
    Object* a = nullptr;
    Object* b = nullptr;

private:
    uint32_t m_frame = 1;
};

class SequentialScriptTest : public SequentialWorld {};

TEST_F(SequentialScriptTest, AnEmptyListEndsAtOnceOrRepeatsAndAPositionIsVisited21TimesAFrame)
{
    seq("Empty", {});
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {"Hero", "Empty"});
    ASSERT_EQ(slots(), 1u);
    EXPECT_EQ(first().actionIndex, -1);
    EXPECT_EQ(first().waitFrames, -1);
    frames(1);
    EXPECT_EQ(slots(), 0u) << "no repeats: gone at the first advance";

    // A loop count of 0 means forever and is stored as -1, which keeps it apart from a plain run
    // that has no repeats left.
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"Hero", "Empty", 0});
    ASSERT_EQ(slots(), 1u);
    EXPECT_EQ(first().repeatsLeft, -1);
    frames(3);
    EXPECT_EQ(slots(), 1u) << "repeats forever without running anything";
    run("UNIT_STOP_SEQUENTIAL_SCRIPT", {"Hero"});
    EXPECT_EQ(slots(), 0u);

    // One action repeated forever: the 21 visits of a frame alternate a run and the list's end.
    seq("Count", {count()});
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"Hero", "Count", 0});
    frames(1);
    EXPECT_EQ(counted("runs"), 11) << "visits 1, 3, ..., 21 run the action";
    // The first frame stopped right after a run, so this one opens with the list's end and runs
    // the action on the even visits: 10 more, 11 + 10 = 21.
    frames(1);
    EXPECT_EQ(counted("runs"), 21) << "visits 2, 4, ..., 20 of the next frame";
}

TEST_F(SequentialScriptTest, LoopCountsStoreOneLessAndRunTheListThatOftenOrUntilTheUnitDies)
{
    seq("Count", {count()});
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"Hero", "Count", 3});
    ASSERT_EQ(slots(), 1u);
    // The stored number is what follows the first run: a count of 3 is kept as 2, and 1 + 2 gives
    // the three runs checked below.
    EXPECT_EQ(first().repeatsLeft, 2);
    EXPECT_EQ(first().unitId, hero->getID());
    frames(2);
    EXPECT_EQ(counted("runs"), 3);
    EXPECT_EQ(slots(), 0u);

    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"teamSquad", "Count", 0});
    EXPECT_EQ(first().repeatsLeft, -1);
    EXPECT_EQ(first().teamId, squad()->getTeamID());
    run("TEAM_STOP_SEQUENTIAL_SCRIPT", {"teamSquad"});

    // Forever, until the unit dies: removed after its current action once it reports idle.
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"Hero", "Count", 0});
    frames(1);
    // 3 from the counted loop above plus the 11 runs of a fresh loop's first frame.
    EXPECT_EQ(counted("runs"), 14);
    // Death alone removes nothing. An owner has to report idle before its slot moves at all, so
    // the dead unit that is still marked busy keeps both the count of 14 and its slot.
    hero->setEffectivelyDead(true);
    ai(hero).idle = false;
    frames(2);
    EXPECT_EQ(counted("runs"), 14);
    EXPECT_EQ(slots(), 1u) << "a dead unit that is busy keeps its script";
    ai(hero).idle = true;
    frames(1);
    EXPECT_EQ(counted("runs"), 15) << "one more action, then the dead owner is removed";
    EXPECT_EQ(slots(), 0u);
}

TEST_F(SequentialScriptTest, AQueuedScriptWaitsForTheRunningOneAndRepeatsAlternate)
{
    seq("A", {action("TEAM_SPIN_FOR_FRAMECOUNT", {"teamSquad", 3})});
    seq("B", {count("b")});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "A"});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "B"});
    ASSERT_EQ(slots(), 1u) << "one slot per owner";
    EXPECT_EQ(engine.sequentialScripts()[0].size(), 2u);
    // A spin of n gives way at visit n + 1. Three frames therefore hold A, and the fourth ends it
    // and still has visits left to run B and empty the slot.
    frames(3);
    EXPECT_EQ(counted("b"), 0) << "B waits while A counts its frames down";
    frames(1);
    EXPECT_EQ(counted("b"), 1);
    EXPECT_EQ(slots(), 0u);

    // Both repeating: each run goes behind the other's.
    debug.clear();
    seq("C", {count("c")});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"teamSquad", "B", 0});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"teamSquad", "C", 0});
    frames(1);
    std::vector<char> order;
    // The prefix "Advancing SeqScript '" is 21 characters long, so index 21 is the first letter of
    // the script's name. The check works because the two names differ in that letter.
    for (const std::string& line : advancing())
        order.push_back(line[21]);
    // The 21 visits of one frame again split into 11 runs and 10 list ends. At each end the
    // finished script goes to the back of the queue, so B, which was queued first, gets 6 runs and
    // C gets 5.
    EXPECT_EQ(order, (std::vector<char>{'B', 'C', 'B', 'C', 'B', 'C', 'B', 'C', 'B', 'C', 'B'}));
    ASSERT_FALSE(advancing().empty());
    EXPECT_EQ(advancing().front().rfind("Advancing SeqScript 'B' on teamSquad -- ", 0), 0u) << advancing().front();
}

TEST_F(SequentialScriptTest, SpinFor90AdvancesAtThe91stVisitWhateverTheTeamDoes)
{
    seq("Spin", {action("TEAM_SPIN_FOR_FRAMECOUNT", {"teamSquad", 90}), count()});
    struct Case {
        const char* what;
        int32_t idleFrom; // the frame of the spin from which the members are idle again; 0 never busy
    };
    for (const Case& c :
         {Case{"idle throughout", 0}, Case{"idle again at frame 10", 10}, Case{"never idle again", 1000}}) {
        // The counter is not reset between cases, so each case compares with its own starting
        // value.
        const int32_t before = counted("runs");
        run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "Spin"});
        for (int32_t frame = 1; frame <= 91; ++frame) {
            frames(1);
            // This is set after the update and so takes effect at the next one. With idleFrom 10
            // the members are busy after frames 1 to 9 and idle from then on; 1000 lies beyond the
            // 91 frames, so they stay busy throughout the loop.
            const bool busy = c.idleFrom != 0 && frame < c.idleFrom;
            ai(a).idle = !busy;
            ai(b).idle = !busy;
            if (frame == 90) {
                EXPECT_EQ(counted("runs"), before) << c.what;
            }
        }
        EXPECT_EQ(counted("runs"), before + 1) << c.what << ": the count ends at the 91st visit";
        // The last case leaves both members busy, and a busy owner holds its slot even when the
        // list has no step left. Without this the slot would still be there at the check below.
        ai(a).idle = ai(b).idle = true;
        frames(1);
        EXPECT_EQ(slots(), 0u);
    }
    // A team without a running script: nothing changes.
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "Spin"});
    // Comparing the saved bytes catches a change anywhere in the state the engine saves. The
    // squad's queued "Spin" is part of it, so a wait given to another owner must not end up on
    // that script either.
    const std::vector<uint8_t> before = snapshotBytes(engine);
    run("TEAM_SPIN_FOR_FRAMECOUNT", {"teamEmpty", 90});
    run("UNIT_IDLE_FOR_FRAMECOUNT", {"Hero", 90});
    EXPECT_EQ(snapshotBytes(engine), before);
}

TEST_F(SequentialScriptTest, AnOrderThatLeavesTheUnitIdleLetsTheNextActionRunInTheSameFrame)
{
    // The unit reports idle after every command except a hunt. NAMED_STOP thus leaves it ready,
    // and the count that follows runs at a later visit of the same frame, while NAMED_HUNT holds
    // the list until the test sets idle by hand.
    ai(hero).onCommand = [this](const AICommandRecord& command) { ai(hero).idle = command.command != AICMD_HUNT; };
    seq("Stop", {action("NAMED_STOP", {"Hero"}), count()});
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {"Hero", "Stop"});
    frames(1);
    EXPECT_EQ(counted("runs"), 1);

    seq("Hunt", {action("NAMED_HUNT", {"Hero"}), count()});
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {"Hero", "Hunt"});
    frames(3);
    EXPECT_EQ(counted("runs"), 1) << "the hunting unit is not idle";
    ai(hero).idle = true;
    frames(1);
    EXPECT_EQ(counted("runs"), 2);
}

TEST_F(SequentialScriptTest, WaitStepsHoldWhileTheirTestSaysSo)
{
    // The fixture's own `conditions` object is replaced by a real one, so that the wait steps
    // below are decided by the game's own tests of the team.
    ScriptConditions real;
    TheScriptConditions = &real;
    // Another Grunt stands in for the container. The cases just point a member's contained-by link
    // at it and clear the link again.
    Object* truck = put(defaultTeam(human()));
    struct Case {
        const char* step;
        const char* team;
        std::vector<Object*> inside;
        bool holds;
    };
    // The ALL step holds while every member is inside, the PARTIAL step while at least one is. A
    // team that is empty or unknown does not hold either step, even though a and b are inside in
    // those rows, because they belong to the squad.
    const std::vector<Case> cases = {
        {"TEAM_WAIT_FOR_NOT_CONTAINED_ALL", "teamSquad", {a, b}, true},
        {"TEAM_WAIT_FOR_NOT_CONTAINED_ALL", "teamSquad", {a}, false},
        {"TEAM_WAIT_FOR_NOT_CONTAINED_PARTIAL", "teamSquad", {a}, true},
        {"TEAM_WAIT_FOR_NOT_CONTAINED_PARTIAL", "teamSquad", {}, false},
        {"TEAM_WAIT_FOR_NOT_CONTAINED_ALL", "teamEmpty", {a, b}, false},
        {"TEAM_WAIT_FOR_NOT_CONTAINED_PARTIAL", "teamEmpty", {a, b}, false},
        {"TEAM_WAIT_FOR_NOT_CONTAINED_ALL", "teamNobody", {a, b}, false},
        {"TEAM_WAIT_FOR_NOT_CONTAINED_PARTIAL", "teamNobody", {a, b}, false},
    };
    int32_t n = 0;
    for (const Case& c : cases) {
        // Scripts are looked up by name and those of earlier cases stay in the side's list, so
        // each case needs a name of its own: "Wait0", "Wait1" and so on.
        const std::string name = "Wait" + std::to_string(n++);
        seq(name.c_str(), {action(c.step, {c.team}), count()});
        for (Object* member : c.inside)
            member->friend_setContainedBy(truck);
        const int32_t before = counted("runs");
        debug.clear();
        // Hero owns the script while the step tests a team: the tested team need not be the owner,
        // and the members' state does not decide whether the owner is idle.
        run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {"Hero", name.c_str()});
        frames(3);
        EXPECT_EQ(counted("runs"), before + (c.holds ? 0 : 1)) << c.step << " " << c.team << " " << c.inside.size();
        // One line belongs to the wait step and the second to the count after it, so the number of
        // lines also shows how far the list got.
        EXPECT_EQ(advancing().size(), c.holds ? 1u : 2u) << "a held step is reported once";
        for (Object* member : {a, b})
            member->friend_setContainedBy(nullptr);
        frames(1);
        // This fits both kinds of case: a held script counts now, and one that went straight
        // through counted earlier and has already ended.
        EXPECT_EQ(counted("runs"), before + 1) << "released once nobody is inside";
    }

    // The command-ability waits hold while the team or the button is unknown.
    for (const char* step :
         {"SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_ALL", "SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_PARTIAL"})
        for (const char* team : {"teamSquad", "teamNobody"}) {
            const std::string name = std::string(step) + team;
            seq(name.c_str(), {action(step, {"PlyrComputer", team, "NoSuchButton"}), count()});
            const int32_t before = counted("runs");
            run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", name.c_str()});
            frames(3);
            EXPECT_EQ(counted("runs"), before) << step << " " << team;
            // A step that holds would stay at the front of the squad's slot for good, and the next
            // round's script would queue behind it and not be tested.
            run("TEAM_STOP_SEQUENTIAL_SCRIPT", {"teamSquad"});
        }
    // A known button: a team without members has it ready on every member that can use it, so the
    // every-member wait goes on and the one-member wait holds.
    CommandButtonStore buttons;
    // Kept so that the global can be put back below, before the local `buttons` goes out of scope.
    CommandButtonStore* const previousButtons = TheCommandButtonStore;
    TheCommandButtonStore = &buttons;
    harness.load("CommandButton Command_Stop\n  Command = STOP\nEnd\n");
    for (const auto& [step, holds] : {std::pair{"SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_ALL", false},
                                      std::pair{"SKIRMISH_WAIT_FOR_COMMANDBUTTON_AVAILABLE_PARTIAL", true}}) {
        const std::string name = std::string(step) + "Empty";
        seq(name.c_str(), {action(step, {"PlyrComputer", "teamEmpty", "Command_Stop"}), count()});
        const int32_t before = counted();
        run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", name.c_str()});
        frames(2);
        EXPECT_EQ(counted(), before + (holds ? 0 : 1)) << step << " on a team without members";
        run("TEAM_STOP_SEQUENTIAL_SCRIPT", {"teamSquad"});
    }
    TheCommandButtonStore = previousButtons;
    // Outside a sequential script the steps do nothing.
    run("TEAM_WAIT_FOR_NOT_CONTAINED_ALL", {"teamSquad"});
    // `real` ends with this function, so the global must point back to the fixture's object first.
    // The checks in this test are EXPECTs, which carry on after a failure; an ASSERT would return
    // early and leave both globals pointing at dead locals.
    TheScriptConditions = &conditions;
}

TEST_F(SequentialScriptTest, DeadAndMissingOwnersAreRemoved)
{
    seq("Count", {count()});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"teamSquad", "Count", 0});
    frames(1);
    const int32_t runs = counted("runs");
    // A team counts as alive while one member lives, so the loop keeps its full pace through the
    // next frame.
    a->setEffectivelyDead(true);
    frames(1);
    EXPECT_EQ(slots(), 1u) << "one member still lives";
    b->setEffectivelyDead(true);
    frames(1);
    EXPECT_EQ(slots(), 0u);
    // The 10 are the even visits of the frame in which b still lived. That frame closed on the
    // list's end, so the next one opens with a run, the + 1, and the dead team is removed after
    // it.
    EXPECT_EQ(counted("runs"), runs + 10 + 1) << "one action after the last member died";

    // A unit id that names nothing, without a team: gone at the next visit, nothing run.
    SequentialScript model;
    model.unitId = static_cast<ObjectID>(9999);
    model.script = engine.findScript(AsciiString("Count"));
    engine.queueSequentialScript(model);
    debug.clear();
    frames(1);
    EXPECT_EQ(slots(), 0u);
    // No line is reported either: the missing owner is found before any step is started.
    EXPECT_TRUE(advancing().empty());
}

TEST_F(SequentialScriptTest, AStepThatStopsOrDisbandsItsOwnTeamRunsClean)
{
    // "<This Team>" stands for the team whose script is running. The step thus removes the very
    // record the runner is working on, together with "Later" queued behind it, and the runner must
    // not go on to the count.
    seq("Stop", {action("TEAM_STOP_SEQUENTIAL_SCRIPT", {"<This Team>"}), count()});
    seq("Later", {count("later")});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "Stop"});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "Later"});
    frames(2);
    EXPECT_EQ(slots(), 0u);
    EXPECT_EQ(counted("runs"), 0);
    EXPECT_EQ(counted("later"), 0) << "the whole queue went";

    // Disbanding leaves the team without members: its scripts go after the step, the unit's run.
    seq("Disband", {action("TEAM_STOP_AND_DISBAND", {"teamSquad"}), count()});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "Disband"});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "Later"});
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {"Hero", "Later"});
    frames(2);
    EXPECT_EQ(squad()->getFirstMember(), nullptr);
    EXPECT_EQ(counted(), 0);
    EXPECT_EQ(counted("later"), 1) << "only the unit's script ran";
    EXPECT_EQ(slots(), 0u);

    // The notice a team's destruction sends, arriving while the team's own step runs (a step that
    // ends its team), with a script of another owner queued after it.
    actions.setRow(ScriptActionType::TEAM_HUNT, [this](ScriptAction&) { engine.notifyOfTeamDestruction(*squad()); });
    // The disband above left the squad empty. With a living member again, the script can go only
    // because of the notice and not because its team has nobody left.
    put(squad());
    seq("End", {action("TEAM_HUNT", {"teamSquad"}), count()});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"teamSquad", "End", 0});
    run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {"Hero", "Later"});
    frames(1);
    EXPECT_EQ(counted(), 0);
    // 1 from the disband part plus this run: taking the squad's slot out in the middle of the pass
    // must not skip the slot queued after it.
    EXPECT_EQ(counted("later"), 2);
    EXPECT_EQ(slots(), 0u);
    // The running team's reference has to be cleared after the pass even though the script that
    // set it vanished during its own step.
    EXPECT_EQ(engine.findTeam(AsciiString("<This Team>")), nullptr);
}

// --- Save ---

class SequentialScriptSaveTest : public SequentialWorld {
protected:
    std::vector<uint8_t> save() { return snapshotBytes(engine); }
    static void load(GameScriptEngine& into, const std::vector<uint8_t>& bytes)
    {
        EXPECT_EQ(loadSnapshotBytes(into, bytes), 0u);
    }
    // A unit running "A" with "B" and "C" queued behind it.
    void runningWithTwoQueued()
    {
        // Any command makes the unit busy, so A stays on its hunt step: its count does not run,
        // and B and C remain queued for the save.
        ai(hero).onCommand = [this](const AICommandRecord&) { ai(hero).idle = false; };
        for (const char* name : {"A", "B", "C"})
            seq(name, {action("NAMED_HUNT", {"Hero"}), count()});
        for (const char* name : {"A", "B", "C"})
            run("UNIT_EXECUTE_SEQUENTIAL_SCRIPT", {"Hero", name});
        frames(1);
        // An ASSERT in a helper returns from the helper alone. The calling test goes on, with the
        // failure recorded.
        ASSERT_EQ(first().actionIndex, 0);
    }
    static std::vector<std::string> names(const GameScriptEngine& from)
    {
        // Listed slot by slot and front to back, so within a slot the first name is the running
        // script.
        std::vector<std::string> found;
        for (const auto& slot : from.sequentialScripts())
            for (const auto& script : slot)
                found.emplace_back(script->script->name.str());
        return found;
    }
};

TEST_F(SequentialScriptSaveTest, QueuedScriptsReloadAndAnOlderBlockKeepsOnlyTheRunningOne)
{
    runningWithTwoQueued();
    const std::vector<uint8_t> bytes = save();
    {
        GameScriptEngine loaded; // not started: a start would delete the sides' scripts
        load(loaded, bytes);
        EXPECT_EQ(names(loaded), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(loaded.sequentialScripts()[0].front()->actionIndex, 0);
        EXPECT_EQ(loaded.sequentialScripts()[0].front()->unitId, hero->getID());
        EXPECT_EQ(snapshotBytes(loaded), bytes) << "save, load, save: the same bytes";
    }
    // The same game as a version 6 block: no queued rows (two records and their count) and no
    // camera freeze (two bools).
    const std::size_t record = 1 + 4 + 4 + 2 + 12 + 1; // a one-letter name
    // Cutting the tail works because both parts stand at the end of the block. A record is 1 + 4 +
    // 4 + 2 + 12 + 1 = 24 bytes, so 2 + 48 + 2 = 52 bytes go. Longer script names, or a new field
    // saved after these, change that sum.
    std::vector<uint8_t> older(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(2 + 2 * record + 2));
    // The version is the block's first byte. It has to be lowered along with the cut, or the
    // reader would look for the rows that were taken off.
    older[0] = 6;
    GameScriptEngine loaded;
    load(loaded, older);
    EXPECT_EQ(names(loaded), std::vector<std::string>{"A"});
}

TEST_F(SequentialScriptSaveTest, ATeamThatIsGoneIsRefusedAndAScriptThatIsGoneIsDropped)
{
    seq("A", {count()});
    run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "A"});
    std::vector<uint8_t> bytes = save();
    // version (1), slot count (2), the record's version (1), its team id (4)
    uint32_t team = 0;
    // 1 + 2 + 1 = 4 bytes stand before the team id. The check below confirms that offset on the
    // unchanged bytes before the copy is patched at the same place.
    std::memcpy(&team, bytes.data() + 4, 4);
    ASSERT_EQ(team, squad()->getTeamID());
    std::vector<uint8_t> gone = bytes;
    const uint32_t nobody = 0x7777;
    std::memcpy(gone.data() + 4, &nobody, 4);
    {
        GameScriptEngine loaded; // not started: a start would delete the sides' scripts
        try {
            load(loaded, gone);
            ADD_FAILURE() << "a team id that names no team loaded";
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
        }
        // The refused record must not stay behind half loaded: the table is empty after the throw.
        EXPECT_TRUE(loaded.sequentialScripts().empty());
    }

    // The map's script renamed: the record is dropped with one log line.
    engine.findScript(AsciiString("A"))->name = AsciiString("Renamed");
    // Earlier loads may have logged the same text, so the check is on one more line and not on a
    // total.
    const int32_t lines = logLines("names the script 'A'");
    GameScriptEngine loaded;
    load(loaded, bytes);
    EXPECT_TRUE(loaded.sequentialScripts().empty());
    EXPECT_EQ(logLines("names the script 'A'"), lines + 1);
}

// --- Resume ---

constexpr uint32_t SAVE_FRAME = 600;
// 1800 - 600 leaves 1200 frames after the save, the number of CRCs the resume test expects.
constexpr uint32_t LAST_FRAME = 1800;
const Coord3D ROAD_END{200.0f, 0.0f, 0.0f};
const Coord3D HOME{0.0f, 40.0f, 0.0f};
// The members' stand-in movement: this far per frame toward the path's end, idle on arrival.
constexpr float STEP = 2.0f;

// What one play() leaves behind. The CRCs and reports start at frame 601, so crcs[0] belongs to
// that frame; the blocks, positions and generator state are filled only by a play that passes the
// save frame. The group flag starts true and can only be cleared.
struct ResumeRun {
    std::vector<uint32_t> crcs;                             // frames after the save frame
    std::vector<std::string> reports;                       // "Advancing SeqScript" lines after the save frame
    std::vector<uint8_t> sides, teams, players, ai, engine; // the blocks at the save frame
    std::vector<Coord3D> positions;                         // the members' positions then
    RandomState random{};                                   // the logic generator then
    bool oneGroupPerFollow = true;
};

// The squad loops "follow the road / idle 90 / follow home" with a second script queued behind. The
// members walk toward the end of the path their running step follows and report idle on arrival: a
// stand-in for the locomotion that depends only on saved state (their positions and the step).
class LoopGame : public SequentialWorld {
public:
    // With `start` false the same paths, scripts and units are built but nothing is queued. A
    // resumed game needs that ground, because the saved records refer to scripts by name and to
    // owners by id.
    explicit LoopGame(bool start)
    {
        // Each path is a single waypoint, so the path's end is that point, the same one move()
        // walks to.
        pathPoint(40, "Road", ROAD_END, "Road");
        pathPoint(41, "Home", HOME, "Home");
        seq("Patrol", {action("TEAM_FOLLOW_WAYPOINTS", {"teamSquad", "Road", 1}),
                       action("TEAM_IDLE_FOR_FRAMECOUNT", {"teamSquad", 90}),
                       action("TEAM_FOLLOW_WAYPOINTS", {"teamSquad", "Home", 1})});
        seq("Second", {count()});
        for (Object* member : {a, b})
            ai(member).onCommand = [member](const AICommandRecord& command) {
                // An order makes the member busy at once. If it stayed idle, the follow step would
                // count as done at the next visit of the same frame, before move() had taken a
                // step.
                if (command.command != AICMD_IDLE)
                    ai(member).idle = false;
            };
        seedLogicRandom(1612); // every run starts the generator alike
        if (start) {
            run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT_LOOPING", {"teamSquad", "Patrol", 0});
            run("TEAM_EXECUTE_SEQUENTIAL_SCRIPT", {"teamSquad", "Second"});
        }
    }
    // TestBody is pure virtual in the test base class. This empty one lets a test create the world
    // as a plain object, in which case the framework does not call SetUp or TearDown on it.
    void TestBody() override {}
    using SequentialWorld::counted;

    // Plays the frames `from` to `to`, both included, with explicit numbers instead of frames(),
    // so that a resumed game can go on at 601. Moving comes before the update: the members walk
    // for the step left running by the previous frame, which is also the state a save holds.
    void play(uint32_t from, uint32_t to, ResumeRun& out)
    {
        const AIGroup* following = nullptr;
        for (uint32_t frame = from; frame <= to; ++frame) {
            move();
            debug.clear();
            updateAt(frame);
            if (frame > SAVE_FRAME) {
                out.crcs.push_back(harness.logic.getCRC());
                for (const std::string& line : advancing())
                    out.reports.push_back(std::to_string(frame) + " " + line);
            }
            // While the road is followed the squad stays in the group its order made.
            if (target() == &ROAD_END) {
                // The first frame of a follow only records the group; later frames compare with
                // it. Leaving the road resets it, so the next round may have a different group.
                if (following != nullptr && a->getGroup() != following)
                    out.oneGroupPerFollow = false;
                following = a->getGroup();
            } else {
                following = nullptr;
            }
            // The save is taken after the frame's update, so the resumed game's first act is the
            // move of frame 601.
            if (frame == SAVE_FRAME) {
                out.sides = saveBlock(sides);
                out.teams = saved(teams);
                out.players = saved(players);
                out.ai = saved(harness.ai);
                out.engine = saveBlock(engine);
                out.positions = {*a->getPosition(), *b->getPosition()};
                out.random = getLogicRandomState();
            }
        }
    }
    // The order matters. The engine's records look up their team by id and their script by name,
    // so sides and teams are loaded before it. The generator comes last, so that nothing drawn
    // during the loading can shift it.
    void resumeFrom(const ResumeRun& saved)
    {
        a->setPosition(saved.positions[0]);
        b->setPosition(saved.positions[1]);
        loadBlock(sides, saved.sides);
        loaded(teams, saved.teams);
        loaded(players, saved.players);
        loaded(harness.ai, saved.ai);
        harness.upgrades.runPostProcess(); // the groups take their members
        loadBlock(engine, saved.engine);
        setLogicRandomState(saved.random);
    }

private:
    static std::vector<uint8_t> saved(Snapshot& snapshot) { return snapshotBytes(snapshot); }
    static void loaded(Snapshot& snapshot, const std::vector<uint8_t>& bytes)
    {
        EXPECT_EQ(loadSnapshotBytes(snapshot, bytes), 0u);
    }
    // The end of the path the squad's running step follows (null: none).
    const Coord3D* target() const
    {
        if (engine.sequentialScripts().empty())
            return nullptr;
        // The squad is the one owner with scripts in this game, so slot 0 is its slot. While
        // "Second" runs there is no goal.
        const SequentialScript& running = first();
        if (running.script == nullptr || running.script->name != "Patrol")
            return nullptr;
        // Index 0 is the road and 2 the way home; the idle step (1) and a list not yet begun (-1)
        // give null. The result is the address of the constant itself, which lets play() compare
        // pointers.
        return running.actionIndex == 0 ? &ROAD_END : running.actionIndex == 2 ? &HOME : nullptr;
    }
    void move()
    {
        const Coord3D* goal = target();
        for (Object* member : {a, b}) {
            if (goal == nullptr) {
                ai(member).idle = true;
                continue;
            }
            const Coord3D at = *member->getPosition();
            const float dx = goal->x - at.x;
            const float dy = goal->y - at.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // A member within one step is put exactly on the goal: from 3 away it moves to 1 away,
            // then snaps. This also keeps a distance of 0 from reaching the division below.
            if (distance <= STEP) {
                member->setPosition(*goal);
                ai(member).idle = true;
                continue;
            }
            member->setPosition({at.x + dx / distance * STEP, at.y + dy / distance * STEP, 0.0f});
            ai(member).idle = false;
        }
    }
};

TEST(SequentialScriptResume, LoopingTeamResumesWithTheSameReports)
{
    ResumeRun unsaved;
    {
        // The braces end each world before the next is built, since the tests work through globals
        // such as TheTeamFactory that a second living world would share.
        LoopGame game(true);
        game.play(2, LAST_FRAME, unsaved);
    }
    EXPECT_TRUE(unsaved.oneGroupPerFollow) << "the runner's idle test takes nobody out of the follow's group";
    ASSERT_EQ(unsaved.crcs.size(), 1200u);

    // A second game, played alike up to the save frame, supplies the blocks. The uninterrupted
    // game above stays the reference.
    ResumeRun first;
    {
        LoopGame game(true);
        game.play(2, SAVE_FRAME, first);
    }
    ResumeRun resumed;
    LoopGame loaded(false);
    loaded.resumeFrom(first);
    loaded.play(SAVE_FRAME + 1, LAST_FRAME, resumed);

    ASSERT_EQ(resumed.crcs.size(), unsaved.crcs.size());
    // Counts the matching frames from the start and stops at the first difference, so a failure at
    // frame 601 + equalCrcs can be read from the printed line.
    std::size_t equalCrcs = 0;
    while (equalCrcs < unsaved.crcs.size() && resumed.crcs[equalCrcs] == unsaved.crcs[equalCrcs])
        ++equalCrcs;
    std::size_t equalReports = 0;
    // The report lists may differ in length, so both ends are tested; the CRC lists were already
    // checked to be equally long.
    while (equalReports < unsaved.reports.size() && equalReports < resumed.reports.size() &&
           resumed.reports[equalReports] == unsaved.reports[equalReports])
        ++equalReports;
    std::printf("frames %u to %u after the load: %zu of %zu per-frame CRCs equal; %zu of %zu \"Advancing SeqScript\" "
                "reports match in order\n",
                SAVE_FRAME + 1, LAST_FRAME, equalCrcs, unsaved.crcs.size(), equalReports, unsaved.reports.size());
    EXPECT_EQ(equalCrcs, 1200u);
    EXPECT_EQ(resumed.reports, unsaved.reports);
    // Road end and home are about 204 apart, 102 frames at 2 per frame. A round takes roughly 102
    // + 90 + 102 = 294 frames, so 1200 frames hold about four rounds of three reports.
    EXPECT_GE(unsaved.reports.size(), 12u) << "several rounds of the loop after the save";
    EXPECT_GT(loaded.counted(), 0) << "the queued script ran";
}

} // namespace SequentialScripts
