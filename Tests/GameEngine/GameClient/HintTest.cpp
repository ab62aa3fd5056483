// The hints: the moused-over drawable and its tooltip, the cursors of the command hints, the ring of
// move markers and the held guard cursor after a double-click guard order.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tests::InGameUIWorld;

const char* const HintTypes = "Object Mobster\n  KindOf = SELECTABLE INFANTRY IGNORED_IN_GUI\n"
                              "  Behavior = MobMemberSlavedUpdate ModuleTag_Mob\n  End\nEnd\n"
                              "Object Nexus\n  KindOf = SELECTABLE MOB_NEXUS\nEnd\n"
                              "Object Guard\n  KindOf = SELECTABLE INFANTRY\n  VisionRange = 100\n"
                              "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n";

// Each test fills in its types and texts, calls begin() and then drives the interface with the
// messages built here. Cursors and tooltips are read back from the recording mouse.
class HintTest : public InGameUIWorld {
protected:
    HintTest() : m_savedGlobal(TheWritableGlobalData)
    {
        c.h.load(HintTypes);
        TheWritableGlobalData = &global;
    }
    // The interface is ended while the global data pointer still leads to this fixture's data. The
    // pointer must then go back, because the member it points to dies right after this body.
    ~HintTest() override
    {
        endInterface();
        TheWritableGlobalData = m_savedGlobal;
    }
    // The object must have a drawable, since the message carries the drawable's id rather than the
    // object.
    void mouseOver(const Object* object)
    {
        std::unique_ptr<GameMessage> message(new GameMessage(MSG_MOUSEOVER_DRAWABLE_HINT));
        message->pushDrawableId(object->getDrawable()->drawableId());
        ui->buildObjectTooltip(*message);
    }
    void hint(int32_t type)
    {
        std::unique_ptr<GameMessage> message(new GameMessage(type));
        ui->createCommandHint(*message);
    }
    void moveHint(const Coord3D& at)
    {
        std::unique_ptr<GameMessage> message(new GameMessage(MSG_DO_MOVETO_HINT));
        message->pushLocation(at);
        ui->createMoveHint(*message);
    }
    // Looks through the whole recorded history, not just the latest tooltip. A test that wants to
    // know about one hover must clear the list first.
    bool anyTooltip() const
    {
        return std::any_of(mouse.tooltips.begin(), mouse.tooltips.end(),
                           [](const std::u16string& text) { return !text.empty(); });
    }

    GlobalData global;

private:
    GlobalData* m_savedGlobal;
};

TEST_F(HintTest, APropShowsNoTooltipButIsMousedOverAndAMobMemberStandsForItsMaster)
{
    begin();
    // Texts exist under both labels, so the missing tooltip below can't be put down to a missing
    // name.
    table.texts["OBJECT:Prop"] = u"Prop";
    table.texts["ThingTemplate:Prop"] = u"Prop";
    Object* prop = place("Prop", OWN);
    mouseOver(prop);
    EXPECT_EQ(ui->getMousedOverDrawableID(), prop->getDrawable()->drawableId());
    EXPECT_FALSE(anyTooltip());

    Object* tank = place("Tank", OWN);
    mouseOver(tank);
    EXPECT_TRUE(anyTooltip()) << "an ordinary object shows its name";

    Object* nexus = place("Nexus", OWN);
    Object* member = place("Mobster", OWN);
    // The module that offers the slaved interface is found by asking each one; the others answer
    // null and are passed over.
    for (BehaviorModule* module : member->getModules())
        if (SlavedUpdateInterface* slaved = module->getSlavedUpdate())
            slaved->attachToMaster(nexus);
    // Without this the tank's text, still in the list, would satisfy the check for the member.
    mouse.tooltips.clear();
    mouseOver(member);
    EXPECT_EQ(ui->getMousedOverDrawableID(), nexus->getDrawable()->drawableId());
    EXPECT_TRUE(anyTooltip()) << "the member's own tooltip";

    ui->clearMouseOverHint();
    EXPECT_EQ(ui->getMousedOverDrawableID(), INVALID_DRAWABLE_ID);
    ASSERT_FALSE(mouse.tooltips.empty());
    EXPECT_TRUE(mouse.tooltips.back().empty()) << "the tooltip goes with the hint";
}

TEST_F(HintTest, OutOfRangeAndFullyShroudedEnemies)
{
    begin();
    ui->selectDrawable(drawableOf(place("Tank", OWN)));
    Object* enemy = place("Tank", ENEMY, 300.0f, 300.0f);
    mouseOver(enemy);
    hint(MSG_DO_ATTACK_OBJECT_AFTER_MOVING_HINT);
    EXPECT_EQ(mouse.getCursor(), 35);
    hint(MSG_DO_ATTACK_OBJECT_HINT);
    EXPECT_EQ(mouse.getCursor(), 7);
    // Changes the shroud status for the local player alone. The same attack hint that gave cursor
    // 7 just before must now give 5, the move cursor.
    c.h.partition.records.at(enemy)->shroudedStatus[OWN] = 4;
    hint(MSG_DO_ATTACK_OBJECT_HINT);
    EXPECT_EQ(mouse.getCursor(), 5) << "a shrouded target is a move";
}

TEST_F(HintTest, MoveMarkersSkipAnImmobileLoneSelectionAndWrapAt256)
{
    begin();
    // The lone Crawler's hint must leave the index at 0, so no slot is used up before the wrap is
    // counted.
    ui->selectDrawable(drawableOf(place("Crawler", OWN)));
    moveHint({1.0f, 2.0f, 0.0f});
    EXPECT_EQ(ui->moveHintIndex(), 0);
    ui->deselectAllDrawables(false);
    client.setFrame(7);
    // Hints 0 to 255 fill slots 0 to 255 and hint 256 lands in slot 0 again. The next index is
    // then 1, and slot 1 still holds x = 1 from the first round.
    for (int i = 0; i < 257; ++i)
        moveHint({static_cast<float>(i), 0.0f, 0.0f});
    EXPECT_EQ(ui->moveHintIndex(), 1);
    EXPECT_EQ(ui->moveHint(0).position.x, 256.0f) << "the 257th overwrites the oldest";
    EXPECT_EQ(ui->moveHint(1).position.x, 1.0f);
    EXPECT_EQ(ui->moveHint(0).frame, 7u);
}

TEST_F(HintTest, TenHintsAfterADoubleClickGuardKeepTheGuardCursorAndRadius)
{
    global.doubleClickAttackMove = true;
    // Both modifiers get the same value, so the outcome doesn't hang on which of the two applies
    // to the local player.
    c.h.ai.data.guardOuterModifierHuman = 1.5f;
    c.h.ai.data.guardOuterModifierAI = 1.5f;
    begin();
    ui->data().radiusCursorTemplates[4].texture = AsciiString("Guard");
    ui->selectDrawable(drawableOf(place("Guard", OWN)));
    ui->holdRadiusCursorAtMouse();
    // The hold is counted in hints, not in time: ten move hints keep guard cursor 9 and radius
    // type 4, and the eleventh falls back to cursor 5 and type 0.
    for (int i = 0; i < 10; ++i) {
        hint(MSG_DO_MOVETO_HINT);
        EXPECT_EQ(mouse.getCursor(), 9) << i;
        EXPECT_EQ(ui->getRadiusCursorType(), 4) << i;
    }
    hint(MSG_DO_MOVETO_HINT);
    EXPECT_EQ(mouse.getCursor(), 5) << "the hold is over";
    EXPECT_EQ(ui->getRadiusCursorType(), 0);
}

TEST_F(HintTest, AMoveHintOverTheRadarShowsTheArrowWhileTheRadarCannotBeUsed)
{
    // The HUD's own input function comes with the control bar; any function bound to the name will do.
    FunctionLexicon lexicon;
    lexicon.init();
    ASSERT_TRUE(lexicon.bind(
        FunctionLexicon::TABLE_GAME_WIN_INPUT, "LeftHUDInput",
        +[](GameWindow*, uint32_t, WindowMsgData, WindowMsgData) { return MSG_IGNORED; }));
    // The global points at a local object from here on, so it has to be put back before the test
    // returns.
    FunctionLexicon* const savedLexicon = TheFunctionLexicon;
    TheFunctionLexicon = &lexicon;
    // The window covers 0 to 138 in both directions. The mouse at (400, 300) is therefore beside
    // it and at (60, 60) over it.
    write("Radar.wnd", "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n"
                       "WINDOW\n  WINDOWTYPE = USER;\n"
                       "  SCREENRECT = UPPERLEFT: 0 0, BOTTOMRIGHT: 138 138, CREATIONRESOLUTION: 800 600;\n"
                       "  NAME = \"ControlBar.wnd:LeftHUD\";\n  STATUS = ENABLED;\n"
                       "  INPUTCALLBACK = \"LeftHUDInput\";\nEND\n");
    begin();
    WindowLayout* layout = world.manager.loadLayout(AsciiString("Radar.wnd"));
    ASSERT_NE(layout, nullptr);
    ui->selectDrawable(drawableOf(place("Guard", OWN)));
    // 5 is the move cursor, 2 the arrow: over the radar window the arrow shows while no radar
    // exists, or it is hidden and not forced on (the local player has none either).
    mouse.setPosition(400, 300);
    hint(MSG_DO_MOVETO_HINT);
    EXPECT_EQ(mouse.getCursor(), 5) << "beside the radar";
    mouse.setPosition(60, 60);
    hint(MSG_DO_MOVETO_HINT);
    EXPECT_EQ(mouse.getCursor(), 2) << "no radar";
    {
        ASSERT_EQ(TheRadar, nullptr);
        Radar radar;
        struct Case {
            const char* what;
            bool hidden, forced;
            int32_t cursor;
        };
        // Forcing wins over hiding, so the first case shows the move cursor. In the other two the
        // radar isn't forced on, and the player has none, so the arrow stays.
        for (const Case& state : {Case{"forced on", true, true, 5}, Case{"hidden", true, false, 2},
                                  Case{"shown, but the player has no radar", false, false, 2}}) {
            radar.hide(state.hidden);
            radar.forceOn(state.forced);
            hint(MSG_DO_MOVETO_HINT);
            EXPECT_EQ(mouse.getCursor(), state.cursor) << state.what;
        }
    }
    // The windows go first, then the layout that lists them, both while the lexicon with their
    // input function is still installed.
    layout->destroyWindows();
    delete layout;
    TheFunctionLexicon = savedLexicon;
}

} // namespace
