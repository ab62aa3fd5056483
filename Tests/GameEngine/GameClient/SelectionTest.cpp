// The interface's selection: the limit and its message, the area filters, matching, the group
// messages (and their split at 254 ids), the idle workers and their button.
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/GarrisonContain.h"

#include <gtest/gtest.h>

namespace {

using Tests::InGameUIWorld;
using Tests::TestInGameUI;

// Adds two helpers to the world fixture: a mask holding the vehicle kind, and a bulk select that
// goes through the interface. The tests run the selection methods and read the result back from
// the selected drawables, the text lines on the screen, and the messages, which come as strings of
// a number, a flag and then the ids.
class SelectionTest : public InGameUIWorld {
protected:
    static KindOfMaskType vehicles()
    {
        KindOfMaskType mask;
        mask.set(KindOfMaskType::bitOf("VEHICLE"));
        return mask;
    }
    // Selects the drawables one after another through the interface itself, so a test that goes on
    // to check messages must first drop what is queued with takeMessages().
    void selectAll(const std::vector<Object*>& objects)
    {
        for (Object* object : objects)
            ui->selectDrawable(drawableOf(object));
    }
};

// Four Tanks are selected and the limit is 5, so of the ten matching Jeeps one still fits: the
// query returns 1, the number added, and the selection ends at 4 + 1 = 5. Objects that are already
// selected are not part of the returned count.
TEST_F(SelectionTest, TheLimitAddsUpToItShowsItsMessageOnceAndSendsOneGroup)
{
    TestInGameUI& interface = begin();
    interface.data().maxSelectionSize = 5;
    table.texts["GUI:MaxSelectionSize"] = u"At most %d";
    std::vector<Object*> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(place("Tank", OWN, 10.0f + 10.0f * i, 10.0f));
    selectAll(held);
    std::vector<ObjectID> candidates;
    for (int i = 0; i < 10; ++i)
        candidates.push_back(place("Jeep", OWN, 100.0f + 10.0f * i, 100.0f)->getID());
    // Drops what the setup queued, so that the next takeMessages() returns the messages of the
    // query alone.
    takeMessages();

    EXPECT_EQ(interface.selectAllUnitsByTypeAcrossScreen(vehicles(), KindOfMaskType()), 1);
    EXPECT_EQ(interface.getSelectCount(), 5);
    const std::vector<std::string> sent = takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    // In a message such as "1001 false 12", the search from position 5 steps over the space behind
    // the number and finds the one behind the flag, at position 10. The prefix compared is
    // therefore "1001 false", whatever the id is.
    EXPECT_EQ(sent[0].substr(0, sent[0].find(' ', 5)), "1001 false");
    EXPECT_EQ(std::count(sent[0].begin(), sent[0].end(), ' '), 2) << "the flag and one id";
    int limitLines = 0;
    // Searches all the message lines, so the check holds wherever the text lands and fails if the
    // nine Jeeps left out each bring a message of their own.
    for (int32_t index = 0; index < ClientInGameUI::MESSAGE_LINES; ++index)
        limitLines += line(index) == u"At most 5" ? 1 : 0;
    EXPECT_EQ(limitLines, 1);
    EXPECT_FALSE(interface.getDisplayedMaxWarning()) << "the query resets the flag";

    // Both -1 and 0 mean no limit: 4 Tanks and 10 Jeeps give 14. The selection is emptied first in
    // each round, because objects still selected would not be counted again.
    for (const int32_t limit : {-1, 0}) {
        interface.deselectAllDrawables(false);
        interface.data().maxSelectionSize = limit;
        EXPECT_EQ(interface.selectAllUnitsByTypeAcrossMap(vehicles(), KindOfMaskType()), 14) << limit;
    }
}

// Six objects are placed and one may be selected. Each of the others fails for a reason of its
// own: the enemy Transport and Tank by owner, the rider by being contained, one Tank by being off
// the map, and the Bunker by being a structure.
TEST_F(SelectionTest, PassengersUnitsOffTheMapStructuresAndEnemiesAreNeverAdded)
{
    TestInGameUI& interface = begin();
    Object* transport = place("Transport", ENEMY, 50.0f, 50.0f);
    Object* rider = place("Tank", OWN, 50.0f, 50.0f);
    rider->friend_setContainedBy(transport);
    place("Tank", OWN, 60.0f, 60.0f)->setOffMap(true);
    place("Bunker", OWN, 70.0f, 70.0f);
    place("Tank", ENEMY, 80.0f, 80.0f);
    Object* free = place("Tank", OWN, 90.0f, 90.0f);
    // The mask stays empty and so asks for no kind at all. The Bunker is thus kept out by the
    // query's own rule and not by the mask.
    KindOfMaskType any;
    EXPECT_EQ(interface.selectAllUnitsByTypeAcrossMap(any, KindOfMaskType()), 1);
    ASSERT_EQ(interface.getSelectCount(), 1);
    EXPECT_EQ(interface.firstSelectedDrawable(), drawableOf(free));
}

// The same query runs twice on an unmoved Tank, and just the bar's hidden state changes in
// between. The result going from 0 to 1 therefore comes from the bar covering that spot of the
// screen.
TEST_F(SelectionTest, AUnitUnderTheShownBarIsSkippedOnTheScreenAndAddedWithTheBarHidden)
{
    TestInGameUI& interface = begin();
    Object* under = place("Tank", OWN, 400.0f, 500.0f);
    EXPECT_EQ(interface.selectAllUnitsByTypeAcrossScreen(vehicles(), KindOfMaskType()), 0);
    barWindow("ControlBarParent")->hide(true);
    EXPECT_EQ(interface.selectAllUnitsByTypeAcrossScreen(vehicles(), KindOfMaskType()), 1);
    EXPECT_TRUE(drawableOf(under)->isSelected());
}

// With no own object selected, the match returns -1 and shows a message, which callers can tell
// apart from a count. With a car bomb selected, two rules add up: objects of the same type match,
// and so do car bombs of whatever type.
TEST_F(SelectionTest, MatchingWithOnlyEnemiesIsMinusOneAndACarBombBringsEveryCarBomb)
{
    TestInGameUI& interface = begin();
    table.texts["GUI:NothingSelected"] = u"Nothing";
    Object* enemy = place("Tank", ENEMY);
    interface.selectDrawable(drawableOf(enemy));
    EXPECT_EQ(interface.selectMatchingAcrossMap(), -1);
    EXPECT_EQ(line(0), u"Nothing");

    interface.deselectAllDrawables(false);
    // The status number is a bit position in a 64-bit mask. The one is widened before the shift,
    // since shifting a plain int would be undefined for high positions.
    const uint64_t carBomb = uint64_t{1} << OBJECT_STATUS_IS_CARBOMB;
    Object* bomb = place("Jeep", OWN, 10.0f, 10.0f, carBomb);
    Object* otherBomb = place("Truck", OWN, 20.0f, 10.0f, carBomb);
    Object* sameType = place("Jeep", OWN, 30.0f, 10.0f);
    Object* plain = place("Tank", OWN, 40.0f, 10.0f);
    interface.selectDrawable(drawableOf(bomb));
    takeMessages();
    // Two objects are new: the Truck through its car bomb status and the second Jeep through its
    // type. The Jeep selected beforehand is not counted, and the Tank shares neither property.
    EXPECT_EQ(interface.selectMatchingAcrossMap(), 2);
    EXPECT_TRUE(drawableOf(otherBomb)->isSelected()) << "a car bomb of another type";
    EXPECT_TRUE(drawableOf(sameType)->isSelected());
    EXPECT_FALSE(drawableOf(plain)->isSelected());
    const std::vector<std::string> sent = takeMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 10), "1002 false");
}

// One message carries at most 254 ids, so 300 objects need two: 254 + 46. The first has the flag
// true and starts a new group, as nothing was selected before. The second must have false, or it
// would replace the first 254 instead of joining them.
TEST_F(SelectionTest, ThreeHundredObjectsGoAsOneGroupOf254IdsAndOneOf46)
{
    TestInGameUI& interface = begin();
    for (int i = 0; i < 300; ++i)
        place("Tank", OWN, 1.0f + 3.0f * static_cast<float>(i), 10.0f);
    takeMessages();
    EXPECT_EQ(interface.selectAllUnitsByTypeAcrossMap(vehicles(), KindOfMaskType()), 300);
    const std::vector<std::string> sent = takeMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].substr(0, 9), "1001 true");
    // One space stands before the flag and one before each id, which makes 1 + 254 = 255 here and
    // 1 + 46 = 47 in the second message.
    EXPECT_EQ(std::count(sent[0].begin(), sent[0].end(), ' '), 255);
    EXPECT_EQ(sent[1].substr(0, 10), "1001 false") << "the rest adds to the group";
    EXPECT_EQ(std::count(sent[1].begin(), sent[1].end(), ' '), 47);
}

// Selecting a drawable twice leaves it in the selection once, so three calls give a count of 2. A
// newly selected drawable goes to the front, which decides what firstSelectedDrawable() returns.
TEST_F(SelectionTest, SelectionOrderDeselectAllAndTheSoleMobNexus)
{
    TestInGameUI& interface = begin();
    Object* a = place("Tank", OWN);
    Object* b = place("Jeep", OWN);
    interface.selectDrawable(drawableOf(a));
    interface.selectDrawable(drawableOf(b));
    interface.selectDrawable(drawableOf(b));
    EXPECT_EQ(interface.getSelectCount(), 2);
    EXPECT_EQ(interface.firstSelectedDrawable(), drawableOf(b)) << "the most recent first";
    EXPECT_TRUE(interface.isDrawableSelected(drawableOf(a)->drawableId()));
    takeMessages();
    interface.deselectAllDrawables(true);
    EXPECT_EQ(interface.getSelectCount(), 0);
    EXPECT_FALSE(drawableOf(a)->isSelected());
    EXPECT_EQ(takeMessages(), std::vector<std::string>{"1003 true"});
}

// The idle list keeps the order of adding and takes a worker once, so three calls give 2 entries.
// Stepping to the next worker replaces the whole selection, as the count of 1 shows.
TEST_F(SelectionTest, IdleWorkersWrapAndTheButtonIsDisabledOnceInputIs)
{
    TestInGameUI& interface = begin();
    Object* first = place("Worker", OWN, 10.0f, 10.0f);
    Object* second = place("Worker", OWN, 20.0f, 20.0f);
    interface.addIdleWorker(*first);
    interface.addIdleWorker(*second);
    interface.addIdleWorker(*second);
    EXPECT_EQ(interface.getIdleWorkerCount(), 2);

    interface.selectDrawable(drawableOf(second));
    interface.selectNextIdleWorker();
    EXPECT_EQ(interface.firstSelectedDrawable(), drawableOf(first)) << "the last wraps to the first";
    EXPECT_EQ(interface.getSelectCount(), 1);
    // Adds to the selection that still holds the first worker, so the next step starts from two
    // selected objects and not from one.
    interface.selectDrawable(drawableOf(second));
    interface.selectNextIdleWorker();
    EXPECT_EQ(interface.firstSelectedDrawable(), drawableOf(first)) << "two selected: the first";

    // Two removals of the same id with different player numbers take away one entry in total; the
    // first worker stays listed.
    interface.removeIdleWorker(second->getID(), 99);
    interface.removeIdleWorker(second->getID(), OWN);
    EXPECT_EQ(interface.getIdleWorkerCount(), 1);
}

// The button follows the interface's updates: its enabled bit is read after advance() has run,
// both when it turns on and when it turns off.
TEST_F(SelectionTest, TheIdleWorkerButtonIsDisabledAsSoonAsInputIs)
{
    // Makes the button a child of the bar's parent window. Both names must stay as they are, since
    // barWindow() and the interface look the windows up by name.
    write("ControlBar.wnd", "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n"
                            "WINDOW\n  WINDOWTYPE = USER;\n"
                            "  SCREENRECT = UPPERLEFT: 0 462, BOTTOMRIGHT: 800 600, CREATIONRESOLUTION: 800 600;\n"
                            "  NAME = \"ControlBar.wnd:ControlBarParent\";\n  STATUS = ENABLED;\n"
                            "  CHILD\n"
                            "  WINDOW\n    WINDOWTYPE = USER;\n"
                            "    SCREENRECT = UPPERLEFT: 10 470, BOTTOMRIGHT: 40 500, CREATIONRESOLUTION: 800 600;\n"
                            "    NAME = \"ControlBar.wnd:ButtonIdleWorker\";\n    STATUS = ENABLED;\n  END\n"
                            "  ENDALLCHILDREN\nEND\n");
    TestInGameUI& interface = begin();
    interface.addIdleWorker(*place("Worker", OWN));
    advance(2); // the first update finds the button, the second enables it
    GameWindow* button = barWindow("ButtonIdleWorker");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(interface.idleWorkerButton(), button);
    EXPECT_TRUE(button->isEnabledBit());
    interface.setInputEnabled(false);
    advance(1);
    EXPECT_FALSE(button->isEnabledBit());
}

// Calls the window's system callback directly, with the message data a window would receive, and
// checks both the return value and the effect on the selection.
TEST_F(SelectionTest, TheIdleWorkerWindowSelectsFromItsButtonAndRefusesTheFocus)
{
    write("IdleWorker.wnd", "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n"
                            "WINDOW\n  WINDOWTYPE = USER;\n"
                            "  SCREENRECT = UPPERLEFT: 0 0, BOTTOMRIGHT: 40 40, CREATIONRESOLUTION: 800 600;\n"
                            "  NAME = \"IdleWorker.wnd:ButtonSelectNextIdleWorker\";\n  STATUS = ENABLED;\nEND\n");
    TestInGameUI& interface = begin();
    WindowLayout* layout = world.manager.loadLayout(AsciiString("IdleWorker.wnd"));
    ASSERT_NE(layout, nullptr);
    GameWindow* button = layout->getFirstWindow();
    ASSERT_NE(button, nullptr);
    Object* worker = place("Worker", OWN);
    interface.addIdleWorker(*worker);

    // Starts as true so that the false read below must have been written by the callback. The
    // answer goes back through the pointer passed as the second data value, while the return value
    // just says that the message was handled.
    bool accept = true;
    EXPECT_EQ(IdleWorkerSystem(button, WMSG_INPUT_FOCUS, 1, reinterpret_cast<WindowMsgData>(&accept)), MSG_HANDLED);
    EXPECT_FALSE(accept);
    // A click passes the clicked window as the first data value. The callback then selects the
    // next idle worker, here the single one in the list.
    EXPECT_EQ(IdleWorkerSystem(button, WMSG_SELECTED, reinterpret_cast<WindowMsgData>(button), 0), MSG_HANDLED);
    EXPECT_EQ(interface.firstSelectedDrawable(), drawableOf(worker));
    EXPECT_EQ(IdleWorkerSystem(button, WMSG_SELECTED_RIGHT, 0, 0), MSG_IGNORED);
    // The windows go before the layout that lists them, and the button pointer must not be used
    // from here on.
    layout->destroyWindows();
    delete layout;
}

// The selection is first empty, then holds an unarmed Tank and Jeep of the player, and stays so to
// the end. Each later result therefore comes from the arguments of the query.
TEST_F(SelectionTest, CapabilityQueriesAskEveryOrAnySelectedObject)
{
    ActionManager actions;
    TestInGameUI& interface = begin();
    Object* target = place("Tank", ENEMY);
    EXPECT_FALSE(interface.selectionCanDoAction(0, target, 1)) << "an empty selection cannot";
    EXPECT_EQ(interface.selectionActionRangeState(5, target, true, false), 0) << "an empty selection";
    interface.selectDrawable(drawableOf(place("Tank", OWN)));
    interface.selectDrawable(drawableOf(place("Jeep", OWN)));
    EXPECT_TRUE(interface.selectionCanDoAction(0, target, 0));
    EXPECT_TRUE(interface.selectionCanDoAction(0, target, 1));
    EXPECT_FALSE(interface.selectionCanDoAction(1, target, 0)) << "the never type";
    EXPECT_FALSE(interface.selectionCanDoAction(0, nullptr, 0)) << "a target is needed";
    EXPECT_FALSE(interface.selectionCanDoAction(15, target, 0)) << "a rally point takes none";
    EXPECT_FALSE(interface.selectionCanDoAction(18, target, 0));
    // The same call gave 0 on the empty selection. With two objects selected it gives 1, and
    // without a target it falls back to 0.
    EXPECT_EQ(interface.selectionActionRangeState(5, target, true, false), 1) << "not the attack type";
    EXPECT_EQ(interface.selectionActionRangeState(5, nullptr, true, false), 0) << "the target rule";
    EXPECT_EQ(interface.selectionActionRangeState(1, target, false, false), 0) << "unarmed vehicles";

    // Entering: the flag asks for room, which a vehicle without transport slots never finds.
    Tests::Garrison::registerWith(c.h);
    // The Garrison module is registered before this definition is read, because the Behavior line
    // refers to it by name.
    c.h.load("Object Barracks\n  KindOf = SELECTABLE STRUCTURE\n  Behavior = Garrison ModuleTag_Contain\n  End\nEnd\n");
    Object* barracks = place("Barracks", OWN);
    EXPECT_TRUE(interface.selectionCanDoAction(7, barracks, 1, false)) << "room is not asked for";
    EXPECT_FALSE(interface.selectionCanDoAction(7, barracks, 0, true)) << "no slot finds room";

    CommandButton fire{AsciiString("Fire")};
    // The options are left alone for the first two queries, so those turn on who owns the power.
    // The enemy target option is set for the last one.
    fire.definition().specialPower = powers.findTemplate(AsciiString("DownloadPower"));
    Object* hub = place("Hub", OWN);
    EXPECT_FALSE(interface.selectionCanUseSpecialPower(&fire, nullptr, nullptr, 0, 0, nullptr))
        << "the selected vehicles have no such power";
    // The Hub is not selected. Passing it as the source makes the query ask the Hub in place of
    // the two vehicles, which lack the power.
    EXPECT_TRUE(interface.selectionCanUseSpecialPower(&fire, nullptr, nullptr, 1, 0, hub)) << "the source alone";
    fire.definition().options = NEED_TARGET_ENEMY_OBJECT;
    EXPECT_FALSE(interface.selectionCanUseSpecialPower(&fire, nullptr, nullptr, 0, 0, hub)) << "no target given";
}

} // namespace
