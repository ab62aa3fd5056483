// The script engine's frame: when scripts are evaluated and what their actions change, the names
// scripts use, the variables, the notices and the engine's save block.
#include "GameEngine/Common/Audio/MediaLengthLookup.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptEngineFixture.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace Tests;

// Drives the script engine frame by frame and checks what its scripts leave behind. A case usually
// attaches scripts to a side, calls newMap, which prepares them, and then calls updateAt once per
// logic frame; the results are read from counters, flags, debug texts and the teams recorded by
// the condition evaluator. The suites for names, variables, notices and saving derive from this
// class and share its two sides and two multi-instance teams. Cases that point an engine global at
// a local object must put the old one back before that object dies.
class ScriptEvaluationTest : public ScriptEngineFixture {
protected:
    ScriptEvaluationTest()
    {
        twoSides([&] {
            // Side 1 is the human player and side 2 the computer. The start index of 2 is what the
            // skirmish perimeter case turns into area number 3.
            sides.getSideInfo(1)->getDict().setInt(key("multiplayerStartIndex"), 2);
            for (const char* name : {"teamRaid", "teamPatrol"})
                addTeam(name, "PlyrComputer", false,
                        [](NameKeyDictionary& team) { team.setInt(key("teamMaxInstances"), 5); });
        });
    }
    // The amount comes first and the name second, unlike SET_COUNTER. A counter exists only once
    // an action has named it, so counterValue gives INT32_MIN, not 0, when no such script ran.
    ScriptAction* count(const char* counter) { return action("INCREMENT_COUNTER", {1, counter}); }
};

TEST_F(ScriptEvaluationTest, AScriptWithAnIntervalIsEvaluatedAgainAfterItWhateverItsResult)
{
    Script& onTrue = script(1, "true", {condition("CONDITION_TRUE")}, {count("trueRuns")});
    Script& onFalse = script(1, "false", {condition("CONDITION_FALSE")}, {}, {count("falseRuns")});
    // Two seconds are 60 frames at 30 frames a second, so an evaluation at frame 100 makes the
    // next one due at 160.
    onTrue.intervalSeconds = onFalse.intervalSeconds = 2;
    engine.newMap();
    for (Script* s : {&onTrue, &onFalse}) {
        EXPECT_LE(s->nextEvaluationFrame, 60u) << "the first evaluation is spread over frames 0..60";
        // Drops the spread start, so that both scripts are due at the first update and the frames
        // below can be exact.
        s->nextEvaluationFrame = 0;
    }
    updateAt(100);
    EXPECT_EQ(onTrue.nextEvaluationFrame, 160u);
    EXPECT_EQ(onFalse.nextEvaluationFrame, 160u);
    // Covers frames 101 to 159, in which neither script may run. The counters checked afterwards
    // still hold the single run of frame 100.
    for (uint32_t frame = 101; frame < 160; ++frame)
        updateAt(frame);
    EXPECT_EQ(counterValue("trueRuns"), 1);
    EXPECT_EQ(counterValue("falseRuns"), 1);
    updateAt(160);
    EXPECT_EQ(counterValue("trueRuns"), 2);
    EXPECT_EQ(counterValue("falseRuns"), 2);
}

// A side's top-level scripts run before the scripts of its groups: the group's script, set up
// first, still sets the counter last.
TEST_F(ScriptEvaluationTest, TopLevelScriptsRunBeforeTheGroups)
{
    // Built by hand because script() appends to the top level only. The group is also appended
    // before the top-level script, so the order of setting up cannot explain the result.
    auto* group = new ScriptGroup("Later");
    group->scripts = new Script();
    group->scripts->name = "inGroup";
    group->scripts->oneShot = false;
    group->scripts->orConditions = new OrCondition();
    group->scripts->orConditions->firstAnd = condition("CONDITION_TRUE");
    group->scripts->trueActions = action("SET_COUNTER", {"order", 2});
    listOf(1).appendGroup(group);
    script(1, "topLevel", {condition("CONDITION_TRUE")}, {action("SET_COUNTER", {"order", 1})});
    engine.newMap();
    updateAt(1);
    // Both scripts write the same counter in one update, so the last writer shows: 1 from the top
    // level, then 2 from the group.
    EXPECT_EQ(counterValue("order"), 2);
}

TEST_F(ScriptEvaluationTest, AOneShotScriptEndsWithItsFalseActionsOnlyWhenItHasSome)
{
    // Its condition fails at frame 1, the false actions run and the script goes inactive, so three
    // updates give one run, not three.
    Script& withFalse =
        script(1, "withFalse", {condition("CONDITION_FALSE")}, {count("trueRuns")}, {count("falseRuns")});
    // With no false actions a failed condition does not use up the one shot; the script stays
    // active and can still fire when the condition turns true.
    Script& withoutFalse = script(1, "withoutFalse", {condition("CONDITION_FALSE")}, {count("trueRuns")});
    withFalse.oneShot = withoutFalse.oneShot = true;
    engine.newMap();
    for (uint32_t frame = 1; frame <= 3; ++frame)
        updateAt(frame);
    EXPECT_EQ(counterValue("falseRuns"), 1);
    EXPECT_FALSE(withFalse.active);
    EXPECT_TRUE(withoutFalse.active);
    EXPECT_EQ(counterValue("trueRuns"), INT32_MIN) << "never run, so never named";
}

TEST_F(ScriptEvaluationTest, AOneShotTeamScriptRunsForEveryInstanceInOnePass)
{
    std::vector<GameTeam*> raids;
    for (int i = 0; i < 3; ++i)
        raids.push_back(teams.createActiveTeam(AsciiString("teamRaid")));
    // The condition names a team that can have several instances, which ties the script to that
    // team: it is evaluated once per instance. Going inactive after the first instance would leave
    // the counter at 1.
    Script& perTeam = script(2, "perTeam", {teamCondition({"teamRaid"})}, {count("runs")});
    perTeam.oneShot = true;
    engine.newMap();
    EXPECT_EQ(perTeam.teamName, "teamRaid");
    // "<This Team>" is each instance in turn, in the prototype's order.
    std::vector<Team*> expected;
    // The expected order is read from the prototype's own chain and not from the order of
    // creation, since the engine walks this chain. It is collected before the update, which
    // removes empty teams.
    for (GameTeam* team = teams.findPrototype(AsciiString("teamRaid"))->getFirstTeam(); team != nullptr;
         team = team->getNextTeam())
        expected.push_back(team);
    updateAt(1);
    EXPECT_EQ(counterValue("runs"), 3);
    EXPECT_FALSE(perTeam.active);
    EXPECT_EQ(conditions.thisTeams, expected);
    // Checks that the chain held all three created teams; without it a short chain would match an
    // equally short record.
    EXPECT_EQ(expected.size(), raids.size());
}

TEST_F(ScriptEvaluationTest, TheTeamsUpdateAfterTheScripts)
{
    // An empty active team goes in the teams' update; the scripts of that frame still see it.
    GameTeam* raid = teams.createActiveTeam(AsciiString("teamRaid"));
    script(2, "perTeam", {teamCondition({"teamRaid"})}, {count("runs")});
    engine.newMap();
    updateAt(1);
    ASSERT_EQ(conditions.thisTeams.size(), 1u);
    // Only the pointer value is compared. The team has left its prototype by now, so it must not
    // be looked into.
    EXPECT_EQ(conditions.thisTeams[0], raid);
    EXPECT_EQ(teams.findPrototype(AsciiString("teamRaid"))->getFirstTeam(), nullptr) << "the teams' update ran";
    updateAt(2);
    ASSERT_EQ(conditions.thisTeams.size(), 2u);
    EXPECT_EQ(conditions.thisTeams[1], nullptr) << "without an instance the script is evaluated once without a team";
}

TEST_F(ScriptEvaluationTest, GlobalDifficultyChoosesTheScriptsOfASideWithoutOpponent)
{
    struct Case {
        const char* name;
        bool easy, normal, hard;
    };
    // Each script is enabled for one difficulty and counts under its own name, so the counters
    // tell which of the three was chosen.
    for (const Case& c : {Case{"easyRuns", true, false, false}, Case{"normalRuns", false, true, false},
                          Case{"hardRuns", false, false, true}}) {
        Script& s = script(1, c.name, {condition("CONDITION_TRUE")}, {count(c.name)});
        s.easy = c.easy;
        s.normal = c.normal;
        s.hard = c.hard;
    }
    // Set before newMap, so the new map starts with it. Value 2 selects the scripts marked hard.
    engine.setGlobalDifficulty(2);
    engine.newMap();
    updateAt(1);
    EXPECT_EQ(counterValue("hardRuns"), 1);
    EXPECT_EQ(counterValue("easyRuns"), INT32_MIN) << "never run, so never named";
    EXPECT_EQ(counterValue("normalRuns"), INT32_MIN);
    EXPECT_EQ(human().getDifficulty(), 2) << "a player without opponent takes the global difficulty";
}

TEST_F(ScriptEvaluationTest, TwoMultiInstanceTeamsKeepTheFirstAndWarn)
{
    // A script can follow the instances of one team only. The conditions are searched in order, so
    // teamRaid wins and teamPatrol is the name reported.
    Script& s = script(2, "twoTeams", {teamCondition({"teamRaid"}), teamCondition({"teamPatrol"})}, {});
    engine.newMap();
    EXPECT_EQ(s.teamName, "teamRaid");
    EXPECT_EQ(debugCount("***WARNING: Script contains multiple non-singleton team conditions::***"), 1);
    // The warning and the team's name arrive as separate debug texts, and debugCount compares
    // whole texts, so each is counted by itself.
    EXPECT_EQ(debugCount("teamPatrol"), 1);
}

TEST_F(ScriptEvaluationTest, NoScriptRunsAfterTheEndOfGameCountdownAndTheGameEndsOnce)
{
    MessageStream* savedStream = TheMessageStream;
    TheMessageStream = nullptr;
    {
        // The inner block ends the stream's life before the saved pointer is put back.
        MessageStream stream;
        script(1, "every", {condition("CONDITION_TRUE")}, {count("runs")});
        engine.newMap();
        updateAt(1);
        engine.beginEndOfGameCountdown();
        int clears = 0;
        // Runs 130 updates, frames 2 to 131. The countdown ends in its 120th, frame 121, and the
        // ten updates after it would reveal a second end message.
        for (uint32_t frame = 2; frame < 2 + 130; ++frame) {
            updateAt(frame);
            harness.queue.flush();
            int now = 0;
            // Counts the whole stream anew each frame, as nothing here takes messages out. The
            // total therefore changes only in a frame that added one.
            for (const GameMessage* m = stream.getFirstMessage(); m != nullptr; m = m->next())
                now += m->getType() == MSG_CLEAR_GAME_DATA ? 1 : 0;
            if (now != clears) {
                EXPECT_EQ(frame, 2u + 119u) << "the 120th update of the countdown ends the game";
                clears = now;
            }
        }
        EXPECT_EQ(clears, 1);
        // The one run is that of frame 1, before the countdown began.
        EXPECT_EQ(counterValue("runs"), 1);
    }
    TheMessageStream = savedStream;
}

TEST_F(ScriptEvaluationTest, ATimerCountsDownToMinusOneAndStays)
{
    // One-shot, because a script running each frame would set the timer back to 3 every time.
    script(1, "start", {condition("CONDITION_TRUE")}, {action("SET_TIMER", {"t", 3})}).oneShot = true;
    engine.newMap();
    updateAt(1);
    std::vector<int32_t> values;
    for (uint32_t frame = 2; frame <= 6; ++frame) {
        updateAt(frame);
        values.push_back(counterValue("t"));
    }
    // The first value is 2, so the update at frame 1 set the timer without counting it down. From
    // there it loses one per update, and -1 is the floor: the last two values are equal.
    EXPECT_EQ(values, (std::vector<int32_t>{2, 1, 0, -1, -1}));
}

TEST_F(ScriptEvaluationTest, AFadeRisesHoldsFallsAndEnds)
{
    // Ten frames up from 0 to 1, five held and ten down, 25 in all. This is why the loop below
    // makes 26 updates, the last to see the fade switched off.
    script(1, "fade", {condition("CONDITION_TRUE")}, {action("CAMERA_FADE_ADD", {0.0f, 1.0f, 10, 5, 10})}).oneShot =
        true;
    engine.newMap();
    // The new map fades in from black over 33 frames.
    EXPECT_EQ(engine.fade().type, GameScriptEngine::FADE_MULTIPLY);
    EXPECT_EQ(engine.fade().decreaseFrames, 33);
    updateAt(1); // the fade starts in this update (after this update's advance)
    std::vector<float> seen;
    for (uint32_t update = 1; update <= 26; ++update) {
        updateAt(1 + update);
        // -1 marks a fade that is off, since 0 could also be a real strength.
        seen.push_back(engine.fade().type != 0 ? engine.fade().current : -1.0f);
    }
    // Index 9 is the tenth update and the end of the rise; indices 10 to 14 are the hold.
    EXPECT_FLOAT_EQ(seen[9], 1.0f);
    for (int i = 10; i < 15; ++i)
        EXPECT_FLOAT_EQ(seen[static_cast<std::size_t>(i)], 1.0f) << "hold " << i;
    // The fall goes in steps of 1/11, one part more than its ten frames. After ten steps 1/11 is
    // left, so the fade is switched off without having shown 0.
    EXPECT_FLOAT_EQ(seen[24], 1.0f / 11.0f);
    EXPECT_EQ(seen[25], -1.0f) << "off at the 26th update";
}

// --- Names ---

class ScriptNamesTest : public ScriptEvaluationTest {};

TEST_F(ScriptNamesTest, ADeadNamedObjectsEntryIsReusedWithOneDebugText)
{
    engine.newMap();
    Object* first = harness.create("Tank", defaultTeam(human()));
    first->setName(AsciiString("Hero"));
    updateAt(1); // the list is rebuilt from the live objects
    EXPECT_EQ(engine.findObject(AsciiString("Hero")), first);
    engine.notifyOfObjectDestruction(*first);
    // The entry outlives its object: the name is still known, but it leads to no object. This is
    // what tells a dead name from an unknown one.
    EXPECT_TRUE(engine.isNamedObjectDead(AsciiString("Hero")));
    EXPECT_EQ(engine.findObject(AsciiString("Hero")), nullptr);

    Object* second = harness.create("Tank", defaultTeam(human()));
    second->setName(AsciiString("Hero"));
    engine.reassignDeadObjectName(second);
    // The second call finds the name alive again and must neither add an entry nor write another
    // text.
    engine.reassignDeadObjectName(second);
    EXPECT_FALSE(engine.isNamedObjectDead(AsciiString("Hero")));
    EXPECT_EQ(engine.findObject(AsciiString("Hero")), second);
    EXPECT_EQ(engine.namedObjects().size(), 1u);
    int reassigned = 0;
    for (const std::string& line : debug)
        reassigned += line.rfind("Reassigning dead object's name 'Hero' to object (", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reassigned, 1);

    // A name nobody registered is not found until it is.
    Object* third = harness.create("Tank", defaultTeam(human()));
    // Giving a name changes an existing entry only, so a name without one stays unknown here.
    engine.giveObjectScriptName(AsciiString("Nobody"), third);
    EXPECT_EQ(engine.findObject(AsciiString("Nobody")), nullptr);
}

TEST_F(ScriptNamesTest, AnUnspecificTeamIsItsFirstInstanceWithAtMostTenWarnings)
{
    for (int i = 0; i < 3; ++i)
        teams.createActiveTeam(AsciiString("teamRaid"));
    GameTeam* first = teams.findPrototype(AsciiString("teamRaid"))->getFirstTeam();
    // Twelve lookups against a limit of ten warnings. The last two still return the first
    // instance, so the limit silences the text and not the lookup.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(engine.findTeam(AsciiString("teamRaid")), first);
    EXPECT_EQ(debugCount("***Referencing multiple team by unspecific instance:***"), 10);
}

TEST_F(ScriptNamesTest, SkirmishPerimetersAndSpecialNames)
{
    engine.newMap();
    // Looked up with the human (start index 2) as the current player: the area is numbered from 1.
    struct Probe : ScriptConditionsInterface {
        bool evaluateCondition(Condition&) override
        {
            // The lookup has to happen inside an evaluation, since the current player is set only
            // while a script is being run. The area does not exist in this setup, so the name
            // worked out for it is read from the warning.
            dynamic_cast<GameScriptEngine*>(TheScriptEngine)
                ->findTriggerArea(AsciiString("[Skirmish]MyOuterPerimeter"));
            return false;
        }
    } probe;
    TheScriptConditions = &probe;
    // With no team named, the script is evaluated once, which gives exactly one warning. The
    // condition's type still sends it to the probe.
    script(1, "area", {teamCondition({})}, {});
    updateAt(1);
    // The probe is local to this case, so the global must leave it before the case ends.
    TheScriptConditions = &conditions;
    EXPECT_EQ(debugCount("!!!WARNING!!! Trigger area 'OuterPerimeter3' not found."), 1);

    const std::size_t before = debug.size();
    engine.callSubroutine(AsciiString("<none>"), nullptr);
    EXPECT_EQ(debug.size(), before) << "<none> calls nothing and says nothing";
    EXPECT_EQ(engine.findPlayer(AsciiString("ThePlayer")), nullptr) << "an ordinary side name outside a challenge";
    EXPECT_EQ(engine.findPlayer(AsciiString("PlyrHuman")), &human());
}

TEST_F(ScriptNamesTest, ASubroutineRunsItsActionsForTheCallersTeamAndTheContextComesBack)
{
    struct TeamOfActions : ScriptActionsInterface {
        void closeWindows(bool) override {}
        void executeAction(ScriptAction&) override
        {
            // Records the current team for actions that reach the executor. Of the subroutine's
            // two actions only the message box does; the counter is changed by the engine itself.
            seen.push_back(dynamic_cast<GameScriptEngine*>(TheScriptEngine)->getCurrentTeam());
        }
        std::vector<Team*> seen;
    } actions;
    ScriptActionsInterface* saved = TheScriptActions;
    TheScriptActions = &actions;
    // Not one-shot, as script() sets it, so the subroutine is still active for the second call
    // below.
    Script& sub =
        script(2, "sub", {condition("CONDITION_TRUE")}, {count("subRuns"), action("DEBUG_MESSAGE_BOX", {"x"})});
    sub.subroutine = true;
    script(2, "caller", {condition("CONDITION_TRUE")},
           {action("CALL_SUBROUTINE", {"sub"}), action("CALL_SUBROUTINE", {"missing"})});
    engine.newMap();
    updateAt(1);
    EXPECT_EQ(counterValue("subRuns"), 1) << "a subroutine runs only when called";
    EXPECT_EQ(debugCount("***Script not defined:***"), 1);
    GameTeam* team = defaultTeam(computer());
    engine.callSubroutine(AsciiString("sub"), team);
    // The first entry comes from the caller script, which had no team, and the second from the
    // direct call with the computer's team.
    EXPECT_EQ(actions.seen, (std::vector<Team*>{nullptr, team}));
    // Outside a script there is no current team or player; a context left behind would make later
    // lookups answer for the wrong side.
    EXPECT_EQ(engine.getCurrentTeam(), nullptr);
    EXPECT_EQ(engine.getCurrentPlayer(), nullptr);
    TheScriptActions = saved;
}

// --- Variables ---

class ScriptVariablesTest : public ScriptEvaluationTest {};

TEST_F(ScriptVariablesTest, CountersAreNumberedFromOneAndTheFullTableSharesIndexZero)
{
    engine.newMap();
    EXPECT_EQ(engine.findOrCreateCounter(AsciiString("a")), 1);
    EXPECT_EQ(engine.findOrCreateCounter(AsciiString("b")), 2);
    EXPECT_EQ(engine.findOrCreateCounter(AsciiString("a")), 1);
    // Names c3 to c255 fill the table: with a and b that makes 255 counters, numbered 1 to 255.
    // Index 0 is left for names that no longer fit.
    for (int i = 3; i < 256; ++i)
        engine.findOrCreateCounter(AsciiString(("c" + std::to_string(i)).c_str()));
    EXPECT_EQ(engine.findOrCreateCounter(AsciiString("overflow1")), 0);
    EXPECT_EQ(engine.findOrCreateCounter(AsciiString("overflow2")), 0);
    // Index 0 is shared and never counted down.
    script(1, "t", {condition("CONDITION_TRUE")}, {action("SET_TIMER", {"overflow1", 5})}).oneShot = true;
    updateAt(1);
    updateAt(2);
    updateAt(3);
    // The timer was set to 5 in the first update, and the two updates after it would have brought
    // an ordinary timer to 3.
    EXPECT_EQ(engine.counter(0).value, 5);
}

TEST_F(ScriptVariablesTest, SecondsBecomeFramesRoundedUpAndSaturated)
{
    struct Case {
        float seconds;
        int32_t frames;
    };
    // At 30 frames a second 1.5 gives 45, and 0.01 gives 0.3, rounded up to 1. A thousand million
    // seconds would be 3e10 frames, beyond int32_t, so the result stays at the limit of its sign.
    for (const Case& c :
         {Case{1.5f, 45}, Case{0.01f, 1}, Case{-1.0f, -30}, Case{1.0e9f, INT32_MAX}, Case{-1.0e9f, INT32_MIN}})
        EXPECT_EQ(GameScriptEngine::secondsToFrames(c.seconds), c.frames) << c.seconds;
}

TEST_F(ScriptVariablesTest, TimerActions)
{
    // The timer gets 20 frames and loses one second, 30 frames, which leaves -10. The actions run
    // in order, so each one sees what those before it did.
    script(1, "t", {condition("CONDITION_TRUE")},
           {action("SET_TIMER", {"sub", 20}), action("SUB_FROM_MSEC_TIMER", {1.0f, "sub"}),
            action("SET_COUNTER", {"stopped", 0}), action("SET_TIMER", {"stopped", 0}),
            action("STOP_TIMER", {"stopped"}), action("RESTART_TIMER", {"stopped"}),
            action("SET_RANDOM_TIMER", {"random", 40, 30})})
        .oneShot = true;
    // Attached after the script that sets the timer, so it already sees the expired timer in the
    // same update.
    Script& expired =
        script(1, "expired", {condition("TIMER_EXPIRED", {"sub"})}, {action("SET_FLAG", {"subExpired", 1})});
    expired.oneShot = true;
    engine.newMap();
    updateAt(1);
    EXPECT_EQ(counterValue("sub"), -10);
    EXPECT_EQ(engine.flag(engine.findOrCreateFlag(AsciiString("subExpired"))).value, true);
    const GameScriptEngine::Counter* stopped = engine.getCounterByName(AsciiString("stopped"));
    EXPECT_FALSE(stopped->countsDown) << "a stopped timer at 0 stays stopped";
    const int32_t random = counterValue("random");
    EXPECT_GE(random, 30) << "low and high given the wrong way round are swapped";
    EXPECT_LE(random, 40);
}

TEST_F(ScriptVariablesTest, AFlagConditionHoldsInTheFrameOfAShellEventOfItsName)
{
    script(1, "shell", {condition("FLAG", {"ShellSkirmishOpened", 1})}, {count("runs")});
    engine.newMap();
    updateAt(1);
    EXPECT_EQ(counterValue("runs"), INT32_MIN);
    // No action sets a flag of this name. The condition also accepts a shell event whose name
    // matches, and number 23 is the event called ShellSkirmishOpened.
    signalShellEvent(23);
    updateAt(2);
    EXPECT_EQ(counterValue("runs"), 1);
    updateAt(3);
    EXPECT_EQ(counterValue("runs"), 1) << "the event is gone after one update";
}

TEST_F(ScriptVariablesTest, AttackPrioritySets)
{
    // The second definition overrides the first, so one name has two template objects. The
    // priority must be found through either of them.
    harness.load("Object Tower\nEnd\nObject Tower\n  KindOf = STRUCTURE\nEnd\n");
    const ThingTemplate* tower = harness.thing("Tower");
    script(1, "p", {condition("CONDITION_TRUE")},
           {action("SET_ATTACK_PRIORITY_THING", {"set", "Tower", 7}), action("SET_DEFAULT_ATTACK_PRIORITY", {"set", 3}),
            action("SET_ATTACK_PRIORITY_KIND_OF", {"bad", 116, 9})})
        .oneShot = true;
    engine.newMap();
    updateAt(1);
    const AttackPrioritySet* set = engine.findAttackPrioritySet(AsciiString("set"));
    EXPECT_EQ(set->getName(), "set");
    EXPECT_EQ(set->priorityOf(tower), 7);
    EXPECT_EQ(set->priorityOf(tower->getFinalOverride()), 7);
    // A null template falls back to the set's own default, which the script changed to 3.
    EXPECT_EQ(set->priorityOf(nullptr), 3);
    EXPECT_FALSE(engine.findAttackPrioritySet(AsciiString("bad"))->hasEntries()) << "kind 116 changes nothing";
    const AttackPrioritySet* unknown = engine.findAttackPrioritySet(AsciiString("never"));
    // An unknown name gives the engine's default set and not null. Its priority of 1 for the tower
    // shows that the edits to "set" did not reach it.
    EXPECT_EQ(unknown, engine.getDefaultAttackPrioritySet());
    EXPECT_EQ(unknown->priorityOf(tower), 1);
}

TEST_F(ScriptVariablesTest, ObjectTypeLists)
{
    engine.editObjectTypeList(AsciiString("list"), AsciiString("Tank"), true);
    engine.editObjectTypeList(AsciiString("list"), AsciiString("Tank"), true);
    // Names differ by case here: the repeated "Tank" is ignored while "tank" counts as a second
    // name, giving two.
    engine.editObjectTypeList(AsciiString("list"), AsciiString("tank"), true);
    ASSERT_NE(engine.getObjectTypeList(AsciiString("list")), nullptr);
    EXPECT_EQ(engine.getObjectTypeList(AsciiString("list"))->typeNames().size(), 2u);
    engine.editObjectTypeList(AsciiString("list"), AsciiString("tank"), false);
    engine.editObjectTypeList(AsciiString("list"), AsciiString("Tank"), false);
    EXPECT_EQ(engine.getObjectTypeList(AsciiString("list")), nullptr) << "removing the last name deletes the list";
    // Removing from a list that does not exist must not create an empty one.
    engine.editObjectTypeList(AsciiString("other"), AsciiString("Tank"), false);
    EXPECT_TRUE(engine.objectTypeLists().empty());
}

TEST_F(ScriptVariablesTest, NamedRevealsNeedTheirWaypointAndPlayer)
{
    NameKeyDictionary properties;
    properties.setInt(key("waypointID"), 3);
    properties.setAsciiString(key("waypointName"), AsciiString("Hill"));
    MapObject mark({40.0f, 60.0f, 0.0f}, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr);
    harness.terrain.addWaypoint(mark);
    engine.addNamedReveal({AsciiString("hill"), AsciiString("Hill"), 25.0f, AsciiString("PlyrComputer")});
    engine.addNamedReveal({AsciiString("hill"), AsciiString("Elsewhere"), 5.0f,
                           AsciiString("PlyrHuman")}); // a second of the name: ignored
    engine.addNamedReveal({AsciiString("nowhere"), AsciiString("Missing"), 25.0f, AsciiString("PlyrHuman")});
    // Forgets the calls made so far, so the comparison below sees only those of the reveals.
    harness.partition.areaCalls.clear();
    // Of the five calls two reach the partition: applying "hill" looks, undoing it unlooks.
    // "nowhere" has no waypoint, and the last apply comes after "hill" was removed. The radius of
    // 25 shows that the first entry of the name was kept.
    engine.applyNamedReveal(AsciiString("hill"));
    engine.applyNamedReveal(AsciiString("nowhere"));
    engine.undoNamedReveal(AsciiString("hill"));
    engine.removeNamedReveal(AsciiString("hill"));
    engine.applyNamedReveal(AsciiString("hill"));
    // The computer is player 2: mask 1 << 2.
    EXPECT_EQ(harness.partition.areaCalls,
              (std::vector<std::string>{"look 40.0 60.0 25.0 0 0004", "unlook 40.0 60.0 25.0 0 0004"}));
}

TEST_F(ScriptVariablesTest, LostObjectCountsArePerPlayerInPlay)
{
    engine.setLostObjectCount(2, AsciiString("Tank"), 4);
    // Player indices run from 0 to 15, so 16 is dropped on writing and reads as 0.
    engine.setLostObjectCount(16, AsciiString("Tank"), 9);
    EXPECT_EQ(engine.getLostObjectCount(2, AsciiString("Tank")), 4);
    EXPECT_EQ(engine.getLostObjectCount(2, AsciiString("Crate")), 0);
    EXPECT_EQ(engine.getLostObjectCount(16, AsciiString("Tank")), 0);
    computer().markDefeated();
    EXPECT_EQ(engine.getLostObjectCount(2, AsciiString("Tank")), 0) << "a defeated player is not in play";
}

// --- Notices ---

class FixedLengths : public MediaLengthLookup {
public:
    // 3000 ms are 90 frames, so a speech first asked about at frame 100 is over at frame 190 and
    // not yet at 189.
    uint32_t soundLengthMs(const AsciiString& name) const override { return name == "Speech" ? 3000u : 0u; }
    uint32_t movieLengthMs(const AsciiString&) const override { return 0; }
};

class ScriptNoticesTest : public ScriptEvaluationTest {};

TEST_F(ScriptNoticesTest, ASpeechIsDoneItsLengthAfterTheFirstAsk)
{
    FixedLengths lengths;
    MediaLengthLookup* saved = TheMediaLengthLookup;
    TheMediaLengthLookup = &lengths;
    engine.newMap();
    harness.logic.setFrame(100);
    EXPECT_FALSE(engine.hasSpeechFinished(AsciiString("Speech"), true));
    harness.logic.setFrame(189);
    EXPECT_FALSE(engine.hasSpeechFinished(AsciiString("Speech"), true));
    harness.logic.setFrame(190);
    EXPECT_TRUE(engine.hasSpeechFinished(AsciiString("Speech"), true));
    EXPECT_FALSE(engine.hasSpeechFinished(AsciiString("Speech"), true)) << "asking again starts a new clock";
    // The lookup is a local object, so the global must not keep pointing at it.
    TheMediaLengthLookup = saved;
}

TEST_F(ScriptNoticesTest, PowerNoticesAndPlayerIndices)
{
    engine.recordSpecialPowerStarted(3, AsciiString("Strike"), static_cast<ObjectID>(11));
    engine.recordSpecialPowerStarted(3, AsciiString("Strike"), static_cast<ObjectID>(12));
    // INVALID_ID asks for any source object, and the true before it removes the notice that
    // matched. The oldest one, from object 11, goes first, so only the one from object 12 is left.
    EXPECT_TRUE(engine.hasSpecialPowerStarted(3, AsciiString("Strike"), true, INVALID_ID));
    EXPECT_FALSE(engine.hasSpecialPowerStarted(3, AsciiString("Strike"), false, static_cast<ObjectID>(11)))
        << "the first went";
    EXPECT_TRUE(engine.hasSpecialPowerStarted(3, AsciiString("Strike"), false, static_cast<ObjectID>(12)));
    // One index just past the last player and one below the first. Recording must do nothing, and
    // asking must answer false without reaching outside the per-player lists.
    for (const int32_t index : {16, -1}) {
        engine.recordUpgradeBuilt(index, AsciiString("Up"), INVALID_ID);
        engine.recordScienceGained(index, static_cast<ScienceType>(4));
        EXPECT_FALSE(engine.hasUpgradeBeenBuilt(index, AsciiString("Up"), false, INVALID_ID)) << index;
        EXPECT_FALSE(engine.hasScienceBeenGained(index, static_cast<ScienceType>(4), false)) << index;
    }
}

TEST_F(ScriptNoticesTest, ToppleDirectionsAreUnitLength)
{
    Object* tree = harness.create("Tank", defaultTeam(human()));
    tree->setName(AsciiString("Tree"));
    const Coord3D direction{3.0f, 4.0f, 0.0f};
    // The vector (3, 4, 0) has length 5, so dividing by it gives (0.6, 0.8, 0).
    engine.setToppleDirectionFor(AsciiString("Tree"), &direction);
    Coord3D out{};
    engine.toppleDirectionFor(*tree, &out);
    EXPECT_FLOAT_EQ(out.x, 0.6f);
    EXPECT_FLOAT_EQ(out.y, 0.8f);
    EXPECT_FLOAT_EQ(out.z, 0.0f);
}

// --- Save ---

class ScriptEngineSaveTest : public ScriptEvaluationTest {
protected:
    std::vector<uint8_t> save()
    {
        SaveMemoryXfer out;
        out.xferSnapshot(&engine);
        return out.bytes();
    }
    // A refused block is reported by a thrown XferStatus, which passes through here to the caller.
    void load(GameScriptEngine& into, const std::vector<uint8_t>& bytes)
    {
        LoadMemoryXfer in(bytes);
        in.xferSnapshot(&into);
    }
    // A game with some of everything the block carries.
    void play()
    {
        harness.load("Object Tower\nEnd\n");
        script(1, "vars", {condition("CONDITION_TRUE")},
               {action("SET_COUNTER", {"c", 4}), action("SET_TIMER", {"t", 90}), action("SET_FLAG", {"f", 1}),
                action("SET_ATTACK_PRIORITY_THING", {"set", "Tower", 7}),
                action("SET_TREE_SWAY", {0.5f, 0.1f, 0.2f, 40, 0.3f})})
            .oneShot = true;
        engine.newMap();
        // Created and named before the update, as the update rebuilds the list of names from the
        // live objects; the hero would otherwise be missing from the block.
        Object* hero = harness.create("Tank", defaultTeam(human()));
        hero->setName(AsciiString("Hero"));
        updateAt(1);
        // Recorded after the only update, so no later one can change these entries before the
        // block is saved.
        engine.recordSpecialPowerStarted(1, AsciiString("Strike"), hero->getID());
        engine.editObjectTypeList(AsciiString("list"), AsciiString("Tank"), true);
        engine.addNamedReveal({AsciiString("r"), AsciiString("w"), 50.0f, AsciiString("PlyrHuman")});
        const Coord3D direction{1.0f, 0.0f, 0.0f};
        engine.setToppleDirectionFor(AsciiString("Hero"), &direction);
    }
};

TEST_F(ScriptEngineSaveTest, SaveLoadSaveGivesTheSameBytes)
{
    play();
    const std::vector<uint8_t> bytes = save();
    // A second engine beside the first, over the same harness objects. The saved object id
    // therefore leads to the same hero in both.
    GameScriptEngine loaded;
    loaded.init();
    loaded.newMap();
    load(loaded, bytes);
    SaveMemoryXfer again;
    again.xferSnapshot(&loaded);
    EXPECT_EQ(again.bytes(), bytes);
    EXPECT_EQ(loaded.getCounterByName(AsciiString("c"))->value, 4);
    EXPECT_EQ(loaded.findObject(AsciiString("Hero")), engine.findObject(AsciiString("Hero")));
    EXPECT_EQ(loaded.findAttackPrioritySet(AsciiString("set"))->priorityOf(harness.thing("Tower")), 7);
}

TEST_F(ScriptEngineSaveTest, ALoadedFadeThatIsOffRestartsTheFadeIn)
{
    engine.newMap();
    // Forty updates are more than the 33 frames of the opening fade, so the block is saved with
    // the fade off.
    for (uint32_t frame = 1; frame <= 40; ++frame)
        updateAt(frame);
    ASSERT_EQ(engine.fade().type, 0);
    const std::vector<uint8_t> bytes = save();
    GameScriptEngine loaded;
    loaded.init();
    // newMap is not called on this engine, so the fade found below is not the one a new map
    // starts.
    load(loaded, bytes);
    EXPECT_EQ(loaded.fade().type, GameScriptEngine::FADE_MULTIPLY);
    EXPECT_EQ(loaded.fade().decreaseFrames, 33);
    EXPECT_FLOAT_EQ(loaded.fade().minimum, 1.0f);
}

TEST_F(ScriptEngineSaveTest, RefusedLoadsLeaveTheEngineAsItWas)
{
    play();
    const std::vector<uint8_t> bytes = save();
    // Offsets in the block: version (1), sequential count (2), counter count (2).
    const auto patched = [&](std::size_t offset, std::initializer_list<uint8_t> values) {
        std::vector<uint8_t> copy = bytes;
        std::size_t i = offset;
        for (uint8_t v : values)
            copy[i++] = v;
        return copy;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"257 counters", patched(3, {0x01, 0x01})},
    };
    // A named object id that names nothing: find the hero's id in the block and change it.
    {
        const ObjectID hero = engine.namedObjects().front().id;
        std::vector<uint8_t> copy = bytes;
        // The id's four bytes may also turn up elsewhere in the block. The hero's entry is known
        // by its name right before the id: four letters, so the H lies four bytes back. An id
        // following "Strike" has an r there and is passed over.
        for (std::size_t i = 0; i + 4 <= copy.size(); ++i)
            if (std::memcmp(copy.data() + i, &hero, 4) == 0 && i > 4 && copy[i - 4] == 'H') {
                const uint32_t missing = 999;
                std::memcpy(copy.data() + i, &missing, 4);
                cases.push_back({"dead id", copy});
                break;
            }
    }
    // A per-player count of 15 in the triggered powers: the count 16 nearest before "Strike".
    {
        std::vector<uint8_t> copy = bytes;
        const std::string marker = "Strike";
        const auto at = std::search(copy.begin(), copy.end(), marker.begin(), marker.end());
        ASSERT_NE(at, copy.end());
        std::size_t i = static_cast<std::size_t>(at - copy.begin());
        // Walks back from the name to the nearest byte pair 10 00 in hexadecimal, the 16-bit
        // player count of 16.
        while (i >= 2 && !(copy[i - 2] == 16 && copy[i - 1] == 0))
            --i;
        copy[i - 2] = 15;
        cases.push_back({"15 players", copy});
    }
    // The dead-id case is added only when the search found its place, so a changed block layout
    // fails here instead of quietly dropping the case.
    ASSERT_EQ(cases.size(), 3u);
    for (const Case& c : cases) {
        GameScriptEngine loaded;
        loaded.init();
        loaded.newMap();
        // The state before the load, kept as bytes. Comparing it with a save made after the
        // refusal shows whether any part of the block had already been taken over.
        SaveMemoryXfer before;
        before.xferSnapshot(&loaded);
        try {
            load(loaded, c.bytes);
            // Records the failure without leaving the loop, so the remaining cases are still
            // tried.
            ADD_FAILURE() << c.what << " loaded";
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE) << c.what;
        }
        SaveMemoryXfer after;
        after.xferSnapshot(&loaded);
        EXPECT_EQ(after.bytes(), before.bytes()) << c.what;
    }
    // A list that is not empty before the load.
    engine.recordCompletedMovie(AsciiString("intro"));
    // The block itself is valid this time. The refusal comes from the engine, whose lists still
    // hold entries from play and the movie just recorded.
    try {
        load(engine, bytes);
        ADD_FAILURE() << "loaded over a non-empty list";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
    }
}

} // namespace
