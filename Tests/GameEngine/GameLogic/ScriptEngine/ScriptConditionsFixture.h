#pragma once
// The script engine with the real condition evaluator over the team fixture: a neutral side, a
// human "PlyrHuman" (index 1) and a computer "PlyrComputer" (index 2), the types of the logic
// harness plus a structure ("Hut"), a container ("Carrier") and a unit whose special power "PowerX"
// is always ready ("Caster", used by the command button "Command_X"),
// and a square trigger area "Square" from (0,0) to (100,100).

#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptEngineFixture.h"

namespace Tests {

class ScriptConditionsFixture : public ScriptEngineFixture {
protected:
    ScriptConditionsFixture()
    {
        m_savedButtons = TheCommandButtonStore;
        TheCommandButtonStore = &buttons;
        harness.load(
            "SpecialPower PowerX\n  Enum = SPECIAL_MISSILE_DEFENDER_LASER_GUIDED_MISSILES\nEnd\n"
            "CommandButton Command_X\n  Command = SPECIAL_POWER\n  SpecialPower = PowerX\nEnd\n"
            "Object Caster\n  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = PowerX\n  End\nEnd\n"
            "Object Hut\n  KindOf = STRUCTURE\nEnd\n"
            "Object Carrier\n  KindOf = VEHICLE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n");
        TheScriptConditions = &evaluator;
        twoSides();
        for (GamePlayer* player : {&human(), &computer()})
            defaultTeam(*player)->setActive();
        engine.newMap();
        square = new PolygonTrigger(4);
        square->setTriggerName(AsciiString("Square"));
        for (const ICoord3D& corner :
             {ICoord3D{0, 0, 0}, ICoord3D{100, 0, 0}, ICoord3D{100, 100, 0}, ICoord3D{0, 100, 0}})
            square->addPoint(corner);
        PolygonTrigger::addPolygonTrigger(square);
        harness.terrain.triggers.push_back(square);
    }
    ~ScriptConditionsFixture() override
    {
        harness.logic.reset(); // the objects' trigger records go before the triggers
        harness.terrain.triggers.clear();
        PolygonTrigger::deleteTriggers();
        TheScriptConditions = &conditions;
        TheCommandButtonStore = m_savedButtons;
    }

    // Evaluates the condition as the engine would for a script of `player` (none: no current
    // player) at the current frame.
    bool ask(Condition& made, GamePlayer* player = nullptr)
    {
        Script holder;
        holder.orConditions = new OrCondition();
        holder.orConditions->firstAnd = &made;
        const bool answer = engine.evaluateConditions(holder, nullptr, player);
        holder.orConditions->firstAnd = nullptr;
        return answer;
    }
    bool ask(const char* name, std::initializer_list<Arg> args, GamePlayer* player = nullptr)
    {
        std::unique_ptr<Condition> made(condition(name, args));
        return ask(*made, player);
    }
    // An object the engine finds by `name` (the named-object list is made again).
    Object* named(const char* type, const char* name, GameTeam* team)
    {
        Object* made = harness.create(type, team);
        made->setName(AsciiString(name));
        engine.newMap();
        updateAt(harness.logic.getFrame());
        return made;
    }

    SpecialPowerStore powers;
    CommandButtonStore buttons;
    ScriptConditions evaluator;
    PolygonTrigger* square = nullptr; // owned by the trigger list

private:
    CommandButtonStore* m_savedButtons = nullptr;
};

} // namespace Tests
