// A game whose scripts lean on the evaluator's caches (a watched transport, a special power's ready
// frame, a permanent answer, an interval) saved at frame 150 and loaded into a fresh game runs on
// to frame 300 as the unsaved one: every true script pays its side money through an action row the
// test registers, so a different answer shows in the per-frame state.
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptDemoGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Compares a game run straight to frame 300 with one that is saved, rebuilt and continued, frame
// by frame. CacheGame sets up the world and four paying scripts, and runTo() advances the frame,
// changes the world at fixed frames, updates the engine and appends a PaidState. Only the engine
// and the sides go through save blocks; the frame number, the objects and the money are restored
// by hand in the new game. Money is part of the state because it shows which scripts were true.
struct PaidState {
    uint32_t crc;
    uint32_t money;
    bool operator==(const PaidState&) const = default;
};

constexpr uint32_t SAVE_FRAME = 150;
// The first frame after the save: the emptying is noticed only if the passenger count seen at
// frame 150 came through the load.
constexpr uint32_t EMPTY_FRAME = 151;
// Late enough that the scripts have had their first, negative answers, and before the save, so a
// loaded game needs the same objects made for it.
constexpr uint32_t WORLD_FRAME = 100;

// Replaces the global engine, evaluator and actions while it lives, so two of these games must not
// overlap.
class CacheGame : public TeamFixture {
public:
    CacheGame()
    {
        TheGameLogic = &harness.logic;
        harness.load(
            "SpecialPower PowerX\nEnd\n"
            "Object Carrier\n  KindOf = VEHICLE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
            "Object Lab\n  KindOf = STRUCTURE TECH_BUILDING\nEnd\n"
            "Object Caster\n  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = PowerX\n  End\nEnd\n");
        m_savedConditions = TheScriptConditions;
        m_savedActions = TheScriptActions;
        TheScriptConditions = &conditions;
        TheScriptActions = &actions;
        // The row pays the money its first parameter names to the script's player.
        actions.setRow(ScriptActionType::PLAYER_GIVE_MONEY, [this](ScriptAction& action) {
            // Without a current player nothing is paid.
            if (Player* player = engine.getCurrentPlayer())
                player->depositMoney(static_cast<uint32_t>(ScriptParameters::intOf(action, 0)), false);
        });
        engine.init();
        TheScriptEngine = &engine;
        twoSides();
        defaultTeam(human())->setActive();
        addScripts();
        auto* square = new PolygonTrigger(4);
        square->setTriggerName(AsciiString("Square"));
        for (const ICoord3D& corner :
             {ICoord3D{0, 0, 0}, ICoord3D{100, 0, 0}, ICoord3D{100, 100, 0}, ICoord3D{0, 100, 0}})
            square->addPoint(corner);
        PolygonTrigger::addPolygonTrigger(square);

        Object* truck = harness.create("Carrier", defaultTeam(human()));
        truck->setName(AsciiString("Truck"));
        m_hold = dynamic_cast<TestContain*>(truck->getContain());
        for (int i = 0; i < 3; ++i)
            m_hold->contained.push_back(harness.create("Soldier", defaultTeam(human())));
    }
    // The objects go before the triggers they may hold records of, and the globals are put back
    // before the members they point at are destroyed.
    ~CacheGame()
    {
        harness.logic.reset();
        PolygonTrigger::deleteTriggers();
        TheScriptEngine = &harness.scripts;
        TheScriptConditions = m_savedConditions;
        TheScriptActions = m_savedActions;
    }

    // Makes at frame WORLD_FRAME what the game has from then on: a tech building in the square and
    // a unit of the human's whose power is ready.
    void makeTheWorldOfFrame100()
    {
        harness.create("Lab")->setPosition(Coord3D{50.0f, 50.0f, 0.0f});
        harness.create("Caster", defaultTeam(human()));
    }
    // Continues from the current frame and appends one state a frame; started at 0, states[i]
    // belongs to frame i + 1.
    void runTo(uint32_t frame, std::vector<PaidState>& states)
    {
        while (harness.logic.getFrame() < frame) {
            const uint32_t next = harness.logic.getFrame() + 1;
            harness.logic.setFrame(next);
            if (next == WORLD_FRAME)
                makeTheWorldOfFrame100();
            // World changes come before the update, so the scripts of frame 151 already see the
            // empty hold. The soldiers leave the list but are not destroyed.
            if (next == EMPTY_FRAME)
                m_hold->contained.clear();
            engine.update();
            states.push_back({harness.logic.getCRC(), human().getMoneyAmount()});
        }
    }
    GameScriptEngine engine;
    ScriptConditions conditions;
    ScriptActions actions;
    SpecialPowerStore powers;

private:
    void addScripts()
    {
        const ScriptTemplates& templates = engine.templates();
        // Fills string and integer by position; a real value has to be set on the condition
        // afterwards, as for the tech building's distance.
        const auto conditionOf = [&](const char* name, std::initializer_list<std::pair<const char*, int32_t>> args) {
            auto* made = new Condition(templates, templates.findConditionByKey(TheNameKeyGenerator->nameToKey(name)));
            int32_t i = 0;
            for (const auto& [text, number] : args) {
                made->getParameter(i)->string = AsciiString(text);
                made->getParameter(i)->intValue = number;
                ++i;
            }
            return made;
        };
        const auto pay = [&](int32_t amount) {
            auto* made = new ScriptAction(templates, ScriptActionType::PLAYER_GIVE_MONEY);
            made->getParameter(0)->intValue = amount;
            return made;
        };
        auto* list = new ScriptList();
        const auto add = [&](const char* name, Condition* condition, int32_t amount) {
            auto* made = new Script();
            made->name = AsciiString(name);
            // A repeating script pays in each frame it is true, so the total counts the true
            // frames.
            made->oneShot = false;
            made->orConditions = new OrCondition();
            made->orConditions->firstAnd = condition;
            made->trueActions = pay(amount);
            list->appendScript(made);
        };
        // The amounts differ by a factor of ten, so a change in one frame's money points to the
        // script behind it.
        add("Emptied", conditionOf("UNIT_EMPTIED", {{"Truck", 0}}), 1000);
        // First asked at frame 1 with no caster, it waits 300 frames, until 301, past the end of
        // the run. If the load lost that wait, the caster made at frame 100 would start paying 100
        // a frame.
        add("PowerReady", conditionOf("SKIRMISH_SPECIAL_POWER_READY", {{"PlyrHuman", 0}, {"PowerX", 0}}), 100);
        Condition* tech =
            conditionOf("SKIRMISH_TECH_BUILDING_WITHIN_DISTANCE", {{"PlyrHuman", 0}, {"", 0}, {"Square", 0}});
        tech->getParameter(1)->realValue = 10.0f;
        add("TechNear", tech, 10);
        add("SupplySafe", conditionOf("SUPPLY_SOURCE_SAFE", {{"PlyrHuman", 0}, {"", 0}}), 1);
        sides.getSideInfo(1)->setScriptList(list);
    }

    // Belongs to the truck; valid until the logic is reset.
    TestContain* m_hold = nullptr;
    ScriptConditionsInterface* m_savedConditions = nullptr;
    ScriptActionsInterface* m_savedActions = nullptr;
};

TEST(ScriptConditionsResume, CachedAnswersSurviveALoad)
{
    std::vector<PaidState> unsaved;
    {
        CacheGame game;
        game.engine.newMap();
        game.runTo(300, unsaved);
        // The transport's emptying was seen once, the power's wait and the first answer about the
        // tech building held, and the supply source was safe at every frame.
        EXPECT_EQ(unsaved.back().money, 1000u + 300u);
    }

    std::vector<uint8_t> engineBlock;
    std::vector<uint8_t> sidesBlock;
    std::vector<PaidState> before;
    {
        CacheGame game;
        game.engine.newMap();
        game.runTo(SAVE_FRAME, before);
        engineBlock = saveBlock(game.engine);
        sidesBlock = saveBlock(game.sides);
    }
    // The second game must repeat frames 1 to 150 exactly, or a difference after the load would
    // say nothing about the load.
    ASSERT_EQ(before, std::vector<PaidState>(unsaved.begin(), unsaved.begin() + SAVE_FRAME));

    CacheGame loaded;
    loaded.harness.logic.setFrame(SAVE_FRAME);
    // The lab and the caster are not in the saved blocks. With them present, a lost cache would
    // give a different answer.
    loaded.makeTheWorldOfFrame100();
    // At frame 150 this is 150, one for each frame the supply source was safe.
    loaded.human().depositMoney(before.back().money, false);
    loadBlock(loaded.sides, sidesBlock);
    loadBlock(loaded.engine, engineBlock);
    std::vector<PaidState> after;
    loaded.runTo(300, after);
    ASSERT_EQ(after.size(), unsaved.size() - SAVE_FRAME);
    // after[0] and unsaved[150] are both frame 151. The assertion stops at the first difference,
    // so its message names the frame where the games part.
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ(after[i], unsaved[SAVE_FRAME + i]) << "frame " << SAVE_FRAME + 1 + i;
}

} // namespace
