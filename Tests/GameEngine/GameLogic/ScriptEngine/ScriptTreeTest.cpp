/*
 * Builds small script trees by hand and checks what the tree types do with them: qualified and
 * plain copying, display text, saving and loading run state, destruction of long chains, insertion
 * by position and template lookup. A list holds scripts and groups, a group holds scripts, and a
 * script holds linked actions and conditions whose parameters come from templates chosen by
 * number. The tests walk the public `next` links directly, so they depend on the order in which
 * nodes are linked. Nodes are allocated raw and handed to an owning parent, which frees them.
 */
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ScriptTestFixture.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <numbers>

namespace {

class ScriptTreeTest : public Tests::ScriptTestFixture {
protected:
    // Writes into the element's own slot, so the tree is changed in place. The slot is used
    // without a null check, so `index` must exist in the element's template.
    static Parameter* parameter(ParameterSlots& element, int32_t index, const char* text)
    {
        Parameter* slot = element.getParameter(index);
        slot->string = text;
        return slot;
    }
};

TEST_F(ScriptTreeTest, QualifiedCopyRenamesAndSharesNothing)
{
    std::unique_ptr<ScriptList> list(new ScriptList);
    auto* script = new Script;
    script->name = "Attack";
    script->trueActions = new ScriptAction(templates(), 1); // SET_FLAG
    parameter(*script->trueActions, 0, "ready");
    auto* team = new ScriptAction(templates(), 46); // TEAM_SET_ATTITUDE
    parameter(*team, 0, "teamA");
    script->trueActions->next = team;
    // A placeholder name, which the qualified copy must leave without a suffix.
    auto* thisTeam = new ScriptAction(templates(), 46);
    parameter(*thisTeam, 0, "<This Team>");
    team->next = thisTeam;
    script->orConditions = new OrCondition;
    script->orConditions->firstAnd = new Condition(templates(), 1); // COUNTER
    parameter(*script->orConditions->firstAnd, 0, "waves");
    auto* player = new Condition(templates(), 26); // PLAYER_HAS_CREDITS
    parameter(*player, 2, "Plyr");
    script->orConditions->firstAnd->next = player;
    auto* other = new Condition(templates(), 26);
    parameter(*other, 2, "Other");
    player->next = other;
    list->appendScript(script);
    auto* group = new ScriptGroup("Waves");
    // The duplicate is taken after the script is complete, so the group's script also carries the
    // actions and conditions of "Attack". The false action is added to the duplicate alone.
    group->scripts = script->duplicate();
    group->scripts->name = "Call";
    group->scripts->falseActions = new ScriptAction(templates(), 10); // CALL_SUBROUTINE
    parameter(*group->scripts->falseActions, 0, "Sub");
    list->appendGroup(group);

    // Script, group, flag, counter, team and subroutine names gain the suffix "3". Players go by
    // the other two arguments: "Plyr" with the suffix is "Plyr3" and becomes "PlyrNew", while
    // "Other" has no match and stays as it was, without a suffix.
    std::unique_ptr<ScriptList> copy(list->duplicateWithQualifier("3", "Plyr3", "PlyrNew"));
    const Script& s = *copy->scripts;
    EXPECT_STREQ(s.name.str(), "Attack3");
    EXPECT_STREQ(s.trueActions->getParameter(0)->string.str(), "ready3");
    EXPECT_STREQ(s.trueActions->next->getParameter(0)->string.str(), "teamA3");
    EXPECT_STREQ(s.trueActions->next->next->getParameter(0)->string.str(), "<This Team>");
    const Condition* first = s.orConditions->firstAnd;
    EXPECT_STREQ(first->getParameter(0)->string.str(), "waves3");
    EXPECT_STREQ(first->next->getParameter(2)->string.str(), "PlyrNew");
    EXPECT_STREQ(first->next->next->getParameter(2)->string.str(), "Other");
    EXPECT_STREQ(copy->groups->name.str(), "Waves3");
    EXPECT_STREQ(copy->groups->scripts->name.str(), "Call3");
    EXPECT_STREQ(copy->groups->scripts->falseActions->getParameter(0)->string.str(), "Sub3");

    // A deep copy: nothing of the source is shared or changed.
    std::unique_ptr<ScriptList> plain(list->duplicate());
    EXPECT_NE(plain->scripts, list->scripts);
    EXPECT_NE(plain->scripts->trueActions->getParameter(0), list->scripts->trueActions->getParameter(0));
    // Different pointers alone would not show that the text is separate, so the copy is written to
    // and the source read back.
    plain->scripts->trueActions->getParameter(0)->string = "changed";
    EXPECT_STREQ(list->scripts->trueActions->getParameter(0)->string.str(), "ready");
    EXPECT_STREQ(plain->scripts->orConditions->firstAnd->next->getParameter(2)->string.str(), "Plyr");
}

TEST_F(ScriptTreeTest, DisplayTexts)
{
    // Which field counts depends on the type: angles and percentages read `realValue`, names read
    // `text`, and the enumerated types and the colour read `intValue`.
    struct Row {
        ParameterType type;
        int32_t intValue;
        float realValue;
        const char* text;
        const char* shown;
    };
    const Row rows[] = {
        {PARAM_ANGLE, 0, std::numbers::pi_v<float>, "", "180.00 degrees"},
        {PARAM_BOUNDARY, 9, 0.0f, "", "Boundary Green"},
        {PARAM_BOUNDARY, -1, 0.0f, "", "Boundary Pink"},
        {PARAM_KIND, 200, 0.0f, "", "Kind is '\?\?\?'"},
        {PARAM_TEAM, 0, 0.0f, "", "Team '\?\?\?'"},
        {PARAM_COMPARISON, 5, 0.0f, "", "Not Equal To"},
        {PARAM_ATTITUDE, -2, 0.0f, "", "Sleep"},
        {PARAM_PERCENT, 0, 0.5f, "", "50.00%"},
        {PARAM_COLOR, 0x10FF20, 0.0f, "", " R:16 G:255 B:32 "},
        {PARAM_SURFACES_ALLOWED, 4, 0.0f, "", "Surfaces Allowed: ???"},
        {PARAM_EXIT_SIDE, 9, 0.0f, "", "unspecified"},
        {PARAM_SOUND, 0, 0.0f, "Boom %s", "Sound 'Boom %s'"},
    };
    for (const Row& row : rows) {
        Parameter value(row.type, row.intValue);
        value.realValue = row.realValue;
        value.string = row.text;
        EXPECT_STREQ(value.displayText().str(), row.shown);
    }
    ScriptAction action(templates(), 1);
    action.getParameter(0)->string = "ready";
    EXPECT_STREQ(action.displayText(templates()).str(), "Set Flag named 'ready' to FALSE");
}

TEST_F(ScriptTreeTest, RunStateSavesAndLoads)
{
    // Loading fills an existing tree and does not build one, so the saved and the loading list
    // must have the same shape.
    const auto makeList = [] {
        std::unique_ptr<ScriptList> list(new ScriptList);
        for (int i = 0; i < 2; ++i)
            list->appendScript(new Script);
        auto* group = new ScriptGroup("G");
        group->scripts = new Script;
        group->scripts->next = new Script;
        list->appendGroup(group);
        return list;
    };
    std::unique_ptr<ScriptList> list = makeList();
    list->scripts->next->active = false;
    list->groups->active = false;
    list->groups->scripts->active = false;
    Tests::RecordingXfer save;
    list->xfer(save);
    std::unique_ptr<ScriptList> loaded = makeList();
    Tests::ReplayXfer load(save.bytes());
    loaded->xfer(load);
    EXPECT_FALSE(loaded->scripts->next->active);
    EXPECT_FALSE(loaded->groups->active);
    EXPECT_FALSE(loaded->groups->scripts->active);
    // Saving the loaded list again also compares the state that the three checks above don't name.
    Tests::RecordingXfer again;
    loaded->xfer(again);
    EXPECT_EQ(again.bytes(), save.bytes());

    // A group saved with three scripts, loaded into a group of two: the third goes to the scratch.
    ScriptGroup three("Three");
    three.scripts = new Script;
    three.scripts->next = new Script;
    three.scripts->next->next = new Script;
    three.scripts->next->next->active = false;
    Tests::RecordingXfer groupSave;
    three.xfer(groupSave);
    ScriptGroup two("Two");
    two.scripts = new Script;
    two.scripts->next = new Script;
    ScriptScratch scratch;
    Tests::ReplayXfer groupLoad(groupSave.bytes());
    two.xfer(groupLoad, scratch);
    // Only the third saved script was inactive, so this flag can only come from the surplus
    // record. The group itself must not grow.
    EXPECT_FALSE(scratch.script->active);
    EXPECT_EQ(two.scripts->next->next, nullptr);
}

TEST_F(ScriptTreeTest, LongChainsAreDestroyedIteratively)
{
    auto* alternative = new OrCondition;
    // Points at the link to fill next, so each append takes constant time instead of a walk along
    // the chain.
    Condition** link = &alternative->firstAnd;
    for (int i = 0; i < 1000000; ++i) {
        *link = new Condition;
        link = &(*link)->next;
    }
    delete alternative; // recursing once per condition would overflow the stack
    SUCCEED();
}

TEST_F(ScriptTreeTest, InsertScriptPlacesByPosition)
{
    ScriptList list;
    const auto named = [](const char* name) {
        auto* script = new Script;
        script->name = name;
        return script;
    };
    // The answer is the script that now follows the inserted one, or null at the end. A position
    // past the end appends: "c" at 9 goes last, while "ab" at 1 lands between "a" and "b".
    EXPECT_EQ(list.insertScript(named("b"), 5), nullptr);
    EXPECT_STREQ(list.insertScript(named("a"), 0)->name.str(), "b");
    EXPECT_EQ(list.insertScript(named("c"), 9), nullptr);
    EXPECT_STREQ(list.insertScript(named("ab"), 1)->name.str(), "b");
    std::string order;
    for (const Script* s = list.scripts; s != nullptr; s = s->next)
        order += std::string(s->name.str()) + " ";
    EXPECT_EQ(order, "a ab b c ");
}

TEST_F(ScriptTreeTest, TemplatesAnswerTemplateZeroOutOfRange)
{
    EXPECT_EQ(templates().actionTemplate(344), templates().actionTemplate(0));
    // The largest unsigned value, which is also what -1 turns into when converted.
    EXPECT_EQ(templates().actionTemplate(0xFFFFFFFFu), templates().actionTemplate(0));
    EXPECT_EQ(templates().conditionTemplate(109), templates().conditionTemplate(0));
    EXPECT_STREQ(templates().actionTemplate(5)->internalName.str(), "NO_OP");
    EXPECT_STREQ(templates().conditionTemplate(0)->internalName.str(), "CONDITION_FALSE");
    EXPECT_TRUE(templates().actionTemplate(252)->internalName.isEmpty());
    EXPECT_EQ(templates().actionTemplate(262)->numParameters, 3);
    // A round trip: the key of template 14's internal name must lead back to index 14.
    EXPECT_EQ(templates().findActionByKey(templates().actionTemplate(14)->internalNameKey), 14);
}

} // namespace
