#pragma once
// The game's script engine over the real sides list, player list and team factory: scripts are
// built in code from the engine's templates by internal name and attached to a side; a condition
// evaluator stands in for every condition above 4 and records "<This Team>" as it is asked.

#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/Support/TeamFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace Tests {

// A condition evaluator that answers `answer` and records the team "<This Team>" names each time.
class RecordingConditions : public ScriptConditionsInterface {
public:
    bool evaluateCondition(Condition&) override
    {
        auto* engine = dynamic_cast<GameScriptEngine*>(TheScriptEngine);
        thisTeams.push_back(engine != nullptr ? engine->findTeam(AsciiString("<This Team>")) : nullptr);
        return answer;
    }
    bool answer = true;
    std::vector<Team*> thisTeams;
};

// A parameter's value: its text, integer and real.
struct Arg {
    Arg(const char* value) : text(value) {}
    Arg(int32_t value) : integer(value) {}
    Arg(float value) : real(value) {}
    std::string text;
    int32_t integer = 0;
    float real = 0.0f;
};

class ScriptEngineFixture : public ::testing::Test, public TeamFixture {
protected:
    ScriptEngineFixture()
    {
        TheGameLogic = &harness.logic;
        m_savedConditions = TheScriptConditions;
        TheScriptConditions = &conditions;
        engine.init();
        engine.setDebugSink([this](const AsciiString& text) { debug.emplace_back(text.str()); });
        TheScriptEngine = &engine;
    }
    ~ScriptEngineFixture() override
    {
        TheScriptEngine = &harness.scripts;
        TheScriptConditions = m_savedConditions;
    }

    int32_t actionNumber(const char* name) const
    {
        return engine.templates().findActionByKey(TheNameKeyGenerator->nameToKey(name));
    }
    int32_t conditionNumber(const char* name) const
    {
        return engine.templates().findConditionByKey(TheNameKeyGenerator->nameToKey(name));
    }
    template <typename Element>
    static Element* withArgs(Element* element, std::initializer_list<Arg> args)
    {
        int32_t i = 0;
        for (const Arg& arg : args) {
            Parameter* parameter = element->getParameter(i++);
            EXPECT_NE(parameter, nullptr) << "more arguments than parameters";
            if (parameter == nullptr)
                break;
            parameter->string = AsciiString(arg.text.c_str());
            parameter->intValue = arg.integer;
            parameter->realValue = arg.real;
        }
        return element;
    }
    ScriptAction* action(const char* name, std::initializer_list<Arg> args = {})
    {
        return withArgs(new ScriptAction(engine.templates(), actionNumber(name)), args);
    }
    Condition* condition(const char* name, std::initializer_list<Arg> args = {})
    {
        return withArgs(new Condition(engine.templates(), conditionNumber(name)), args);
    }
    // A condition the recording evaluator answers, naming the teams (PARAM_TEAM parameters).
    Condition* teamCondition(std::initializer_list<const char*> teamNames)
    {
        auto* made = new Condition(engine.templates(), conditionNumber("CONDITION_TRUE"));
        made->type = 5; // above the engine's own numbers: the evaluator answers
        for (const char* team : teamNames) {
            auto parameter = std::make_unique<Parameter>(PARAM_TEAM);
            parameter->string = AsciiString(team);
            made->parameters[static_cast<std::size_t>(made->numParameters++)] = std::move(parameter);
        }
        return made;
    }
    // A chain of the elements in order.
    template <typename Element>
    static Element* chain(std::initializer_list<Element*> elements)
    {
        Element* first = nullptr;
        Element** tail = &first;
        for (Element* element : elements) {
            *tail = element;
            tail = &element->next;
        }
        return first;
    }
    // A script on side `side` (top level) with one AND-list of `conditions` (none: no alternative).
    Script& script(int32_t side, const char* name, std::initializer_list<Condition*> conditions,
                   std::initializer_list<ScriptAction*> trueActions,
                   std::initializer_list<ScriptAction*> falseActions = {})
    {
        auto* made = new Script();
        made->name = AsciiString(name);
        made->oneShot = false;
        if (conditions.size() > 0) {
            made->orConditions = new OrCondition();
            made->orConditions->firstAnd = chain(conditions);
        }
        made->trueActions = chain(trueActions);
        made->falseActions = chain(falseActions);
        listOf(side).appendScript(made);
        return *made;
    }
    ScriptList& listOf(int32_t side)
    {
        SideEntry* entry = sides.getSideInfo(side);
        if (entry->getScriptList() == nullptr)
            entry->setScriptList(new ScriptList());
        return *entry->getScriptList();
    }
    // One script update at logic frame `frame`.
    void updateAt(uint32_t frame)
    {
        harness.logic.setFrame(frame);
        engine.update();
    }
    int32_t counterValue(const char* name) const
    {
        const GameScriptEngine::Counter* found = engine.getCounterByName(AsciiString(name));
        return found != nullptr ? found->value : INT32_MIN;
    }
    int32_t debugCount(const std::string& text) const
    {
        int32_t count = 0;
        for (const std::string& line : debug)
            count += line == text ? 1 : 0;
        return count;
    }

    GameScriptEngine engine;
    RecordingConditions conditions;
    std::vector<std::string> debug;

private:
    ScriptConditionsInterface* m_savedConditions = nullptr;
};

} // namespace Tests
