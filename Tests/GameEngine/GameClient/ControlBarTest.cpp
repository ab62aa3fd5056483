// The command bar over the in-game interface's world: contexts chosen from the selection, the
// availability of command buttons and what their clicks put on the message stream.

#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/GadgetScript.h"
#include "Tests/Support/ProductionTestModules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Fort and House both contain, but only Fort names a command set, so the pair shows which of the
// two decides the context. Relic cannot be built and serves the rule that hides such a button.
const char* const BarTypes = "Object Factory\n  KindOf = SELECTABLE STRUCTURE\n  CommandSet = FactorySet\n"
                             "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n"
                             "Object Fort\n  KindOf = SELECTABLE STRUCTURE\n  CommandSet = FortSet\n"
                             "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
                             "Object House\n  KindOf = SELECTABLE STRUCTURE\n"
                             "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
                             "Object Rifleman\n  KindOf = SELECTABLE INFANTRY\nEnd\n"
                             "Object Relic\n  KindOf = SELECTABLE VEHICLE\n  Buildable = No\nEnd\n";

// Command_Guard and Command_GuardToo issue the same command but are separate buttons, which is
// what the merge of TankSet and JeepSet must notice. Attack move sits in slot 1 of one set and
// slot 4 of the other, while Stop shares slot 2. CarrierSet has six exits so that a smaller
// capacity leaves some over.
const char* const BarButtons =
    "CommandButton Command_Exit\n  Command = EXIT_CONTAINER\nEnd\n"
    "CommandButton Command_AttackMove\n  Command = ATTACK_MOVE\n  Options = OK_FOR_MULTI_SELECT\nEnd\n"
    "CommandButton Command_Stop\n  Command = STOP\n  Options = OK_FOR_MULTI_SELECT\nEnd\n"
    "CommandButton Command_Guard\n  Command = GUARD\n  Options = OK_FOR_MULTI_SELECT\nEnd\n"
    "CommandButton Command_GuardToo\n  Command = GUARD\n  Options = OK_FOR_MULTI_SELECT\nEnd\n"
    "CommandButton Command_CancelUnitCreate\n  Command = CANCEL_UNIT_BUILD\nEnd\n"
    "CommandSet FactorySet\n  1 = Command_Stop\nEnd\n"
    "CommandSet CarrierSet\n  1 = Command_Exit\n  2 = Command_Exit\n  3 = Command_Exit\n  4 = Command_Exit\n"
    "  5 = Command_Exit\n  6 = Command_Exit\n  7 = Command_Stop\nEnd\n"
    "CommandSet TankSet\n  1 = Command_AttackMove\n  2 = Command_Stop\n  3 = Command_Guard\nEnd\n"
    "CommandSet JeepSet\n  2 = Command_Stop\n  3 = Command_GuardToo\n  4 = Command_AttackMove\nEnd\n";

// Marker is a bare object that the beacon test counts. Carrier combines a container with a command
// set, so its exits appear in the command context and not in the garrison one.
const char* const CarrierTypes = "Object Marker\n  KindOf = SELECTABLE\nEnd\n"
                                 "Object Carrier\n  KindOf = SELECTABLE VEHICLE\n  CommandSet = CarrierSet\n"
                                 "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n";

// The bar's windows the contexts fill: 18 command buttons, 9 queue buttons, the timer's texts.
std::string barLayout()
{
    std::string text = "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n";
    // Takes a position and a size and writes the two corners the layout format wants. A 40 by 20
    // button at 60, 470 becomes UPPERLEFT 60 470 and BOTTOMRIGHT 100 490. The prefix
    // "ControlBar.wnd:" is part of each name, as the windows are looked up by the full one.
    auto window = [&text](const char* type, const std::string& name, int x, int y, int w, int h, const char* status) {
        text += "WINDOW\n  WINDOWTYPE = " + std::string(type) + ";\n  SCREENRECT = UPPERLEFT: " + std::to_string(x) +
                " " + std::to_string(y) + ", BOTTOMRIGHT: " + std::to_string(x + w) + " " + std::to_string(y + h) +
                ", CREATIONRESOLUTION: 800 600;\n  NAME = \"ControlBar.wnd:" + name + "\";\n  STATUS = " + status +
                ";\nEND\n";
    };
    window("USER", "ControlBarParent", 0, 462, 800, 138, "ENABLED");
    window("USER", "CommandWindow", 200, 466, 280, 124, "ENABLED");
    // The queue and the timer begin hidden, so a test that finds one of them visible knows the bar
    // has shown it.
    window("USER", "ProductionQueueWindow", 200, 556, 280, 30, "ENABLED+HIDDEN");
    window("USER", "OCLTimerWindow", 200, 466, 280, 124, "ENABLED+HIDDEN");
    window("STATICTEXT", "OCLTimerStaticText", 200, 470, 200, 16, "ENABLED");
    window("PUSHBUTTON", "ButtonPlaceBeacon", 60, 470, 40, 20, "ENABLED");
    window("PROGRESSBAR", "OCLTimerProgressBar", 200, 490, 200, 10, "ENABLED");
    // Three rows of six, 46 apart across and 40 down. Button 8, for example, has index 7: column 1
    // and row 1, so it lies at 246, 510. The two-digit number is part of the window's name:
    // "ButtonCommand08", not "ButtonCommand8".
    for (int i = 1; i <= 18; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ButtonCommand%02d", i);
        window("PUSHBUTTON", name, 200 + (i - 1) % 6 * 46, 470 + (i - 1) / 6 * 40, 44, 36, "ENABLED");
    }
    for (int i = 1; i <= 9; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "ButtonQueue%02d", i);
        window("PUSHBUTTON", name, 200 + (i - 1) * 30, 556, 28, 28, "ENABLED");
    }
    return text;
}

// Starts an interface whose bar uses the generated layout and the definitions above. Tests place
// objects, select them and advance a frame so that the bar picks its context, then read the bar's
// windows or click them and read the message stream with drain(). The button and set stores are
// global, so the fixture swaps its own in and puts the old ones back.
class ControlBarWorld : public InGameUIWorld {
protected:
    ControlBarWorld() : m_sets(m_buttons), m_savedStores{TheCommandButtonStore, TheCommandSetStore}
    {
        // Has to come before BarButtons is loaded, so that the definitions land in this fixture's
        // stores and not in those found on entry.
        TheCommandButtonStore = &m_buttons;
        TheCommandSetStore = &m_sets;
        // The types name test behaviours, so the modules must be known before the definitions are
        // read.
        registerProductionTestModules(c.h.modules);
        c.h.load(BarTypes);
        c.h.load(CarrierTypes);
        c.h.load(BarButtons);
        // Written before begin(), which builds the interface from it; the bar is picked up from
        // the global once that is done.
        write("ControlBar.wnd", barLayout().c_str());
        begin();
        bar = TheControlBar;
    }
    // This body runs before the members are destroyed, so the globals let go of m_buttons and
    // m_sets while both still exist.
    ~ControlBarWorld() override
    {
        TheCommandButtonStore = m_savedStores.buttons;
        TheCommandSetStore = m_savedStores.sets;
    }
    // For types with the TestContain behaviour: Fort, House and Carrier. The cast is not checked,
    // so an object with a different container or none would be dereferenced as null.
    TestContain& containOf(Object* object) { return *dynamic_cast<TestContain*>(object->getContain()); }
    // A carrier that shows its occupants on the bar, with room for `capacity` and that many riflemen.
    Object* carrierWith(int32_t capacity, int32_t occupants)
    {
        Object* carrier = place("Carrier", OWN);
        TestContain& contain = containOf(carrier);
        contain.containMax = capacity;
        contain.shownOnControlBar = true;
        // The riflemen go straight into the list, past the logic that loads a container. The
        // capacity does not limit them here, so a caller must keep occupants within it if the test
        // depends on that.
        for (int32_t i = 0; i < occupants; ++i)
            contain.contained.push_back(place("Rifleman", OWN));
        return carrier;
    }
    // The command windows 1..18 as "h" hidden, "d" disabled, "e" enabled.
    std::string commandLook()
    {
        std::string look;
        for (int32_t i = 0; i < ControlBar::COMMAND_WINDOW_COUNT; ++i) {
            // Hidden is tested before enabled, so the letter for a hidden window says nothing
            // about its enabled state. "?" keeps a missing window from being taken for a hidden
            // one.
            const GameWindow* window = bar->commandWindow(i);
            look += window == nullptr ? "?" : window->isHidden() ? "h" : window->isEnabledBit() ? "e" : "d";
        }
        return look;
    }

    // The occupants belong to the same player as the building, so the garrison agrees with its
    // owner unless a test sets apparentPlayer afterwards.
    Object* house(int32_t player, bool garrisonable, int32_t occupants)
    {
        Object* building = place("House", player);
        auto* contain = dynamic_cast<TestContain*>(building->getContain());
        contain->garrisonable = garrisonable;
        for (int32_t i = 0; i < occupants; ++i)
            contain->contained.push_back(place("Rifleman", player));
        return building;
    }
    // Replaces the selection and lets one frame pass, since the bar looks at the selection in its
    // update and not at the moment of selecting. The answer is therefore the context after that
    // update, including what the same frame changed.
    ControlBarContext contextAfterSelecting(Object* object)
    {
        ui->deselectAllDrawables(false);
        ui->selectDrawable(drawableOf(object));
        advance(1);
        return bar->getCurrentContext();
    }
    // A button of that kind and options, owned by the test.
    const CommandButton* button(int32_t kind, uint32_t options = 0, const char* thing = nullptr)
    {
        // Held by unique_ptr so that the returned pointer stays good when a later call makes the
        // vector grow; windows and tests keep such pointers for the rest of the test.
        m_ownButtons.push_back(std::make_unique<CommandButton>(AsciiString("TestButton")));
        CommandButtonDefinition& definition = m_ownButtons.back()->definition();
        definition.command = kind;
        definition.options = options;
        if (thing != nullptr)
            definition.thingTemplate = c.h.thing(thing);
        return m_ownButtons.back().get();
    }
    // A push button of the bar showing `command`.
    GameWindow* pushButton(const CommandButton* command)
    {
        WinInstanceData data = GadgetScene::instance(GWS_PUSH_BUTTON);
        GameWindow* window =
            world.manager.createPushButton(nullptr, WIN_STATUS_ENABLED, 0, 0, 40, 40, &data, nullptr, false);
        // Sets the command directly, without bindCommandButton(), so the window carries what a
        // click needs but not the look the bar would give it. The window holds a bare pointer,
        // which is why the buttons live in m_ownButtons.
        pushButtonSetCommand(window, command);
        return window; // goes with the fixture's windows
    }
    // The stream's messages as "type int int ... #objectId" lines; the stream is emptied.
    std::vector<std::string> drain()
    {
        std::vector<std::string> lines;
        // Deleting a message also takes it off the stream, so the next call returns the one behind
        // it and the loop ends on null.
        while (GameMessage* message = stream.getFirstMessage()) {
            std::string text = std::to_string(message->getType());
            for (int n = 0; n < message->getArgumentCount(); ++n) {
                // Arguments of other types leave no trace in the line. A test that expects one of
                // them would compare equal without it.
                if (message->argumentTypeAt(n) == ARG_INTEGER)
                    text += " " + std::to_string(message->integerAt(n));
                else if (message->argumentTypeAt(n) == ARG_OBJECT_ID)
                    text += " #" + std::to_string(message->objectIdAt(n));
            }
            lines.push_back(text);
            delete message;
        }
        return lines;
    }

    ControlBar* bar = nullptr;
    // Keeps the buttons made by button() and by the tests alive. They are in order of creation, so
    // front() is the first one a test made.
    std::vector<std::unique_ptr<CommandButton>> m_ownButtons;

private:
    CommandButtonStore m_buttons;
    CommandSetStore m_sets;
    // What the globals held on entry, read before the constructor body replaces them.
    struct {
        CommandButtonStore* buttons;
        CommandSetStore* sets;
    } m_savedStores;
};

// ---- Contexts.

class ControlBarContextTest : public ControlBarWorld {};

TEST_F(ControlBarContextTest, AnotherPlayersBuildingShowsItsGarrisonOnlyWhileOccupiedAndNeutral)
{
    constexpr int32_t NEUTRAL_PLAYER = 4;
    // A new building is placed and selected for each case, so no case inherits occupants or a
    // context from the one before.
    EXPECT_EQ(contextAfterSelecting(house(NEUTRAL_PLAYER, true, 0)), CONTEXT_NONE);
    EXPECT_EQ(contextAfterSelecting(house(NEUTRAL_PLAYER, true, 2)), CONTEXT_GARRISON);
    EXPECT_EQ(contextAfterSelecting(house(ENEMY, true, 2)), CONTEXT_NONE);
    EXPECT_EQ(contextAfterSelecting(house(ALLY, true, 2)), CONTEXT_NONE);
    // The occupants' player (the apparent controller) must be neutral as well.
    Object* shown = house(NEUTRAL_PLAYER, true, 1);
    // The building still belongs to the neutral player; only the player its occupants appear to
    // serve is changed. That alone turns the garrison context into none.
    dynamic_cast<TestContain*>(shown->getContain())->apparentPlayer = &c.h.players.player(ENEMY);
    EXPECT_EQ(contextAfterSelecting(shown), CONTEXT_NONE);
    // The context is none, yet the bar remembers what was selected, in contrast to a lost object,
    // which clears both.
    EXPECT_EQ(bar->getContextDrawable(), drawableOf(shown)); // its portrait
}

TEST_F(ControlBarContextTest, TheObjectDecidesTheContext)
{
    EXPECT_EQ(contextAfterSelecting(place("Factory", OWN)), CONTEXT_COMMAND);
    EXPECT_EQ(contextAfterSelecting(house(OWN, true, 0)), CONTEXT_GARRISON);
    // The garrison flag is switched on by hand so that this object qualifies for both contexts at
    // once.
    Object* fort = place("Fort", OWN);
    dynamic_cast<TestContain*>(fort->getContain())->garrisonable = true;
    EXPECT_EQ(contextAfterSelecting(fort), CONTEXT_COMMAND); // its own set wins over the garrison
    // The status is passed as a mask, hence the shift of a 64-bit one. The same Factory that gave
    // the command context above now gives another, so the status is judged before the command set.
    EXPECT_EQ(contextAfterSelecting(place("Factory", OWN, 500.0f, 300.0f, 1ull << OBJECT_STATUS_UNDER_CONSTRUCTION)),
              CONTEXT_UNDER_CONSTRUCTION);
    EXPECT_EQ(contextAfterSelecting(place("Factory", OWN, 500.0f, 300.0f, 1ull << OBJECT_STATUS_SOLD)), CONTEXT_NONE);
    EXPECT_EQ(contextAfterSelecting(place("Tank", OWN)), CONTEXT_NONE);
}

TEST_F(ControlBarContextTest, AMultiSelectionShowsItsSoleNexusOrTheMerge)
{
    Object* tank = place("Tank", OWN);
    Object* jeep = place("Jeep", OWN);
    ui->selectDrawable(drawableOf(tank));
    ui->selectDrawable(drawableOf(jeep));
    advance(1);
    EXPECT_EQ(bar->getCurrentContext(), CONTEXT_MULTI_SELECT);
    // Several objects share this context, so no single drawable stands for it.
    EXPECT_EQ(bar->getContextDrawable(), nullptr);
}

TEST_F(ControlBarContextTest, ALostObjectReturnsTheBarToNone)
{
    Object* factory = place("Factory", OWN);
    ASSERT_EQ(contextAfterSelecting(factory), CONTEXT_COMMAND);
    // Cuts the tie between drawable and object while the selection stays as it was. The bar must
    // notice by itself, in its next update, that its object is gone.
    drawableOf(factory)->bindToObject(nullptr);
    advance(1);
    EXPECT_EQ(bar->getCurrentContext(), CONTEXT_NONE);
    EXPECT_EQ(bar->getContextDrawable(), nullptr);
    drawableOf(factory)->bindToObject(factory); // the logic's clean-up finds its drawable again
}

TEST_F(ControlBarContextTest, BarStagesToggleAndIgnoreOtherValues)
{
    // The toggle switches between stages 0 and 2 and passes over the others.
    bar->toggleBarStage();
    EXPECT_EQ(bar->getBarStage(), 2);
    bar->toggleBarStage();
    EXPECT_EQ(bar->getBarStage(), 0);
    // Stage 1 is refused without a change, so 0 remains, while 3 is taken although the toggle does
    // not lead there.
    bar->setBarStage(1);
    EXPECT_EQ(bar->getBarStage(), 0);
    bar->setBarStage(3);
    EXPECT_EQ(bar->getBarStage(), 3);
}

TEST_F(ControlBarContextTest, NoneForgetsTheRallyPointMarker)
{
    bar->setRallyPointDrawableId(static_cast<DrawableID>(777)); // no such drawable: only the id goes
    bar->showContext(CONTEXT_NONE, nullptr);
    EXPECT_EQ(bar->getRallyPointDrawableId(), INVALID_DRAWABLE_ID);
}

TEST_F(ControlBarContextTest, AQueueOfTwelveShowsTheFirstNine)
{
    Object* factory = place("Factory", OWN);
    auto* production = dynamic_cast<TestProduction*>(factory->findProductionUpdate());
    // The entries are written directly and get the numbers 100 to 111, so a number tells which
    // entry a window shows: window 4 must carry 104.
    production->entries.resize(12);
    for (uint32_t i = 0; i < 12; ++i) {
        production->entries[i].type = PRODUCTION_UNIT;
        production->entries[i].thing = c.h.thing("Rifleman");
        production->entries[i].productionId = 100 + i;
    }
    ASSERT_EQ(contextAfterSelecting(factory), CONTEXT_COMMAND);
    EXPECT_FALSE(barWindow("ProductionQueueWindow")->isHidden());
    for (int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        // Checks that the windows follow the queue from its front. The three entries beyond the
        // ninth have no window, and the last line of the loop shows that the windows are bound to
        // the cancel command, not to the unit's own button.
        EXPECT_EQ(bar->queueButton(i).kind, 1);
        EXPECT_EQ(bar->queueButton(i).productionId, 100u + static_cast<uint32_t>(i));
        EXPECT_TRUE(bar->queueWindow(i)->isEnabledBit());
        EXPECT_EQ(pushButtonCommand(bar->queueWindow(i))->getName(), "Command_CancelUnitCreate");
    }
    // Counts the entries of the queue, not the nine windows that show them.
    EXPECT_EQ(bar->displayedQueueCount(), 12);
    // A click on a queue button cancels that entry.
    drain();
    EXPECT_EQ(bar->onCommandButtonClicked(bar->queueWindow(4)), 1);
    // The line consists of the message type and its one integer, the number of the entry in window
    // 4: 100 + 4.
    EXPECT_EQ(drain(), std::vector<std::string>{std::to_string(MSG_CANCEL_UNIT_CREATE) + " 104"});
    // The queue empties: the window goes, the portrait comes back.
    production->entries.clear();
    // The selection does not change, so it is the update in this frame that has to notice the
    // empty queue.
    advance(1);
    EXPECT_TRUE(barWindow("ProductionQueueWindow")->isHidden());
}

TEST_F(ControlBarContextTest, ExitSlotsFollowTheCapacityAndTheOccupants)
{
    // Room for three and two riders give the three kinds of exit button: taken, empty and beyond
    // the capacity.
    Object* carrier = carrierWith(3, 2);
    TestContain& contain = containOf(carrier);
    Object* first = contain.contained.front();
    Object* second = contain.contained.back();
    ASSERT_EQ(contextAfterSelecting(carrier), CONTEXT_COMMAND);
    // Three of the six exit buttons; the third, without an occupant, stays disabled; Stop enabled.
    EXPECT_EQ(commandLook(), "eedhhhehhhhhhhhhhh");
    // The slots hold object ids in the order of the contained list, and the free one holds
    // INVALID_ID. The click below reads its target from here.
    EXPECT_EQ(bar->exitSlot(0).object, first->getID());
    EXPECT_EQ(bar->exitSlot(1).object, second->getID());
    EXPECT_EQ(bar->exitSlot(2).object, INVALID_ID);
    EXPECT_EQ(bar->displayedOccupantCount(), 2);

    // Selecting the carrier may have left messages, so the stream is emptied before the click to
    // leave just its own.
    drain();
    EXPECT_EQ(bar->onCommandButtonClicked(bar->commandWindow(1)), 1);
    EXPECT_EQ(drain(), std::vector<std::string>{std::to_string(MSG_EXIT) + " #" + std::to_string(second->getID())});
    // The empty slot names nothing.
    EXPECT_EQ(bar->onCommandButtonClicked(bar->commandWindow(2)), 1);
    // The click still answers 1, because the bar did handle it; sending nothing is the correct
    // result for a slot without an occupant.
    EXPECT_TRUE(drain().empty());

    carrier->setDisabled(DISABLED_UNMANNED);
    // Neither the selection nor the number of riders has changed, so the bar is told explicitly to
    // judge its buttons again. Being unmanned then hides all six exit windows, the taken ones
    // included.
    bar->markUIDirty();
    advance(1);
    EXPECT_EQ(commandLook().substr(0, 6), "hhhhhh");
}

TEST_F(ControlBarContextTest, TheSchemesMarkerShowsOnTheFourExitCommandsAndItsArrowIsTheBars)
{
    // The images stay empty, as they are compared by address alone. They are locals of the test,
    // and the scheme merely points at them.
    Image marker, arrow, own;
    ControlBarScheme scheme;
    scheme.commandMarkerImage = &marker;
    scheme.genArrow = &arrow;
    scheme.apply();
    EXPECT_EQ(bar->getGenArrowImage(), &arrow);

    // Goes through bindCommandButton(), because that is where the marker replaces the button's
    // image. The window starts without a command, so the image it returns can come only from this
    // binding.
    const auto shownFor = [this, &own](const char* name) {
        m_ownButtons.push_back(std::make_unique<CommandButton>(AsciiString(name)));
        m_ownButtons.back()->definition().buttonImage = &own;
        GameWindow* window = pushButton(nullptr);
        bar->bindCommandButton(window, m_ownButtons.back().get());
        return window->getInstanceData()->m_enabledDrawData[0].image;
    };
    for (const char* exit :
         {"Command_StructureExit", "Command_TransportExit", "Command_BunkerExit", "Command_FireBaseExit"})
        EXPECT_EQ(shownFor(exit), &marker) << exit;
    // The replacement depends on the exact name: this button is an exit command too, but not one
    // of the four, and keeps its own image.
    EXPECT_EQ(shownFor("Command_Exit"), &own);
    // The definitions keep their own images, which a scheme without a marker shows.
    EXPECT_EQ(m_ownButtons.front()->definition().buttonImage, &own);
    // A scheme without marker and arrow must take back what the one before it set; applying it
    // clears both and does not leave the old images in place.
    ControlBarScheme plain;
    plain.apply();
    EXPECT_EQ(shownFor("Command_TransportExit"), &own);
    EXPECT_EQ(bar->getGenArrowImage(), nullptr);
    // Puts the arrow back first, so that the reset has something to forget.
    scheme.apply();
    bar->reset();
    EXPECT_EQ(bar->getGenArrowImage(), nullptr) << "a reset forgets the arrow";
}

TEST_F(ControlBarContextTest, AStaleExitSlotClickSendsNothing)
{
    Object* carrier = carrierWith(2, 1);
    TestContain& contain = containOf(carrier);
    Object* rider = contain.contained.front();
    ASSERT_EQ(contextAfterSelecting(carrier), CONTEXT_COMMAND);
    // The bar has not updated since the selection, so exit slot 0 still holds the rider's id.
    contain.contained.clear(); // it left and died before the bar looked again
    c.h.logic.destroyObject(rider);
    // Runs the logic so that the destroyed rider is really gone. The stale id in the slot then
    // leads to no object, which is the case the click below must survive.
    c.h.runFrame();
    drain();
    // The answer 1 means the click was handled; the lookup of the dead rider simply ends without a
    // message.
    EXPECT_EQ(bar->onCommandButtonClicked(bar->commandWindow(0)), 1);
    EXPECT_TRUE(drain().empty());
}

TEST_F(ControlBarContextTest, TheGarrisonShowsItsCapacityWithStopAndEvacuate)
{
    Object* building = house(OWN, true, 0);
    containOf(building).containMax = 4;
    ASSERT_EQ(contextAfterSelecting(building), CONTEXT_GARRISON);
    // Four places from the capacity, six hidden windows, then Stop and Evacuate in windows 10 and
    // 11. An empty garrison shows both of them but disabled, as there is nobody to command.
    EXPECT_EQ(commandLook(), "ddddhhhhhhddhhhhhh");
    containOf(building).contained = {place("Rifleman", OWN)};
    advance(1); // the count changed: filled again
    // One rifleman enables the first place, and with it both Stop and Evacuate; the three free
    // places stay disabled.
    EXPECT_EQ(commandLook(), "edddhhhhhheehhhhhh");
}

TEST_F(ControlBarContextTest, ANeutralGarrisonTurningEnemyIsDeselected)
{
    constexpr int32_t NEUTRAL_PLAYER = 4;
    Object* building = house(NEUTRAL_PLAYER, true, 2);
    ASSERT_EQ(contextAfterSelecting(building), CONTEXT_GARRISON);
    // A whole frame passes with the neutral garrison selected, to show that the bar does not drop
    // it by itself and that the new relation is what does so later.
    advance(1);
    EXPECT_EQ(ui->getSelectCount(), 1);
    // Changes how the local player sees the neutral one, while the building, its occupants and its
    // owner remain the same.
    c.h.players.setRelation(OWN, NEUTRAL_PLAYER, ENEMIES);
    advance(1);
    EXPECT_EQ(ui->getSelectCount(), 0);
}

TEST_F(ControlBarContextTest, TheMergeKeepsCommonButtonsAndAttackMove)
{
    Object* tank = place("Tank", OWN);
    // The override gives this one object a command set and leaves its type alone, so the merge has
    // two known sets to compare.
    tank->setCommandSetOverride(AsciiString("TankSet"));
    Object* jeep = place("Jeep", OWN);
    jeep->setCommandSetOverride(AsciiString("JeepSet"));
    ui->selectDrawable(drawableOf(tank));
    ui->selectDrawable(drawableOf(jeep));
    advance(1);
    ASSERT_EQ(bar->getCurrentContext(), CONTEXT_MULTI_SELECT);
    // Attack move of the first and of the second, the shared Stop; the two guards differ.
    EXPECT_EQ(commandLook(), "eehehhhhhhhhhhhhhh");
    // The merge goes slot by slot. Slot 1 holds attack move in the tank's set and nothing in the
    // jeep's, but attack move is kept even when just one side offers it. Slot 2 has the same Stop
    // on both sides. Slot 3 has two different guard buttons and ends up empty. Slot 4 repeats the
    // attack move case with the jeep's set.
    EXPECT_EQ(bar->commandSlot(0)->getName(), "Command_AttackMove");
    EXPECT_EQ(bar->commandSlot(1)->getName(), "Command_Stop");
    EXPECT_EQ(bar->commandSlot(2), nullptr);
    EXPECT_EQ(bar->commandSlot(3)->getName(), "Command_AttackMove");
    // Without command sets nothing shows.
    ui->deselectAllDrawables(false);
    ui->selectDrawable(drawableOf(place("Truck", OWN)));
    ui->selectDrawable(drawableOf(place("Bunker", OWN)));
    advance(1);
    EXPECT_EQ(commandLook(), std::string(18, 'h'));
}

TEST_F(ControlBarContextTest, TheTimerTextChangesOnlyWithItsWholeSeconds)
{
    // Two formats for minutes and seconds: the second adds the zero that a single digit of seconds
    // needs.
    table.texts["CONTROLBAR:OCLTimerDesc"] = u"%d:%d";
    table.texts["CONTROLBAR:OCLTimerDescWithPadding"] = u"%d:0%d";
    GameWindow* text = barWindow("OCLTimerStaticText");
    // Integer division turns 605 frames into 20 whole seconds, and two digits select the format
    // without the extra zero. The share 0.25 fills a quarter of the progress bar.
    bar->showOclTimer(605 / 30, 0.25f);
    EXPECT_EQ(std::u16string(staticTextContents(text).str()), u"0:20");
    EXPECT_EQ(progressBarPercent(barWindow("OCLTimerProgressBar")), 25);
    bar->showOclTimer(270 / 30, 1.0f);
    // 270 / 30 = 9 seconds is below ten, so the padded format applies and gives 0:09 instead of
    // 0:9.
    EXPECT_EQ(std::u16string(staticTextContents(text).str()), u"0:09");
    EXPECT_EQ(bar->displayedOclSeconds(), 9u);
}

TEST_F(ControlBarContextTest, ThePlaceBeaconButtonFollowsTheBeaconLimit)
{
    MultiplayerSettings settings;
    settings.maxBeaconsPerPlayer = 1;
    // The settings are a local variable, so the old pointer has to be put back before the test
    // ends. The checks in between are EXPECTs, which go on after a failure and thus still reach
    // that line.
    MultiplayerSettings* const saved = TheMultiplayerSettings;
    TheMultiplayerSettings = &settings;
    // The name of the type that counts as this player's beacon; the Marker placed below therefore
    // uses up the limit of one.
    c.h.players.player(OWN).beaconName = "Marker";
    GameWindow* button = barWindow("ButtonPlaceBeacon");
    advance(1);
    EXPECT_TRUE(button->isEnabledBit());
    place("Marker", OWN);
    // Placing the beacon does not touch the button; the update in this frame counts again and
    // finds 1 of 1.
    advance(1);
    EXPECT_FALSE(button->isEnabledBit());
    TheMultiplayerSettings = saved;
}

// ---- Availability.

constexpr uint32_t IGNORES_UNDERPOWERED = 0x100000;
constexpr uint32_t SINGLE_USE = 0x20000;
constexpr uint32_t NOT_QUEUEABLE = 0x10000;

// Command numbers as a button stores them. The enum is unscoped and based on int32_t, so its names
// can be passed directly to button() and put into the rows.
enum Kind : int32_t { UNIT_BUILD = 3, ATTACK_MOVE = 8, STOP = 12, EXIT_CONTAINER = 14, SELL = 19 };

// One case of the table: a button described by kind, options and thing, the state its object is
// in, and the answer the bar must give. A row that differs from its neighbour in one field shows
// the effect of that field.
struct AvailabilityRow {
    const char* name;
    int32_t kind;
    uint32_t options;
    // Null for commands that do not build; otherwise the name of a type from BarTypes.
    const char* thing;
    // These states are set together on the object, so a row can test how two of them combine.
    std::vector<DisabledType> disabled;
    // Zero leaves the object's script status alone; another value is switched on as it stands.
    uint8_t scriptStatus;
    int32_t queued;
    CommandAvailability expected;
};

class CommandAvailabilityTest : public ControlBarWorld, public ::testing::WithParamInterface<AvailabilityRow> {};

// Each row gets a new Factory, puts it into the described state and asks for a verdict. The object
// is not selected, so the answer rests on the arguments and not on the bar's context.
TEST_P(CommandAvailabilityTest, JudgesTheButtonForTheObject)
{
    const AvailabilityRow& row = GetParam();
    Object* factory = place("Factory", OWN);
    for (DisabledType type : row.disabled)
        factory->setDisabled(type);
    if (row.scriptStatus != 0)
        factory->setScriptStatus(row.scriptStatus, true);
    auto* production = dynamic_cast<TestProduction*>(factory->findProductionUpdate());
    // The units are numbered from 1, and their number is what the bar may judge: with three of
    // them and queueFull set, a build button must still be available.
    for (int32_t i = 0; i < row.queued; ++i)
        production->units.emplace_back(c.h.thing("Rifleman"), static_cast<uint32_t>(i + 1));
    production->queueFull = row.queued > 0; // the queue's own limit says nothing to the bar below nine
    EXPECT_EQ(bar->commandAvailability(button(row.kind, row.options, row.thing), factory, nullptr, nullptr, false),
              row.expected);
}

// The rows show which rule wins. An unbuildable unit is hidden even where being subdued would
// merely restrict it. The option that ignores low power helps while that is the single disabled
// state, and an added EMP restricts again. Subdued spares Stop but not exit or unit build. The row
// names become part of the test names, so they must be unique and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandAvailabilityTest,
    ::testing::Values(
        AvailabilityRow{"SellIsAvailable", SELL, 0, nullptr, {}, 0, 0, CMD_AVAILABLE},
        AvailabilityRow{"UnsellableSellIsHidden", SELL, 0, nullptr, {}, 4, 0, CMD_HIDDEN},
        AvailabilityRow{"ScriptDisabledHidesEverything", ATTACK_MOVE, 0, nullptr, {}, 1, 0, CMD_HIDDEN},
        AvailabilityRow{"UnmannedHidesEverything", STOP, 0, nullptr, {DISABLED_UNMANNED}, 0, 0, CMD_HIDDEN},
        AvailabilityRow{
            "UnderpoweredRestricts", ATTACK_MOVE, 0, nullptr, {DISABLED_UNDERPOWERED}, 0, 0, CMD_RESTRICTED},
        AvailabilityRow{"UnderpoweredKeepsIgnoresUnderpowered",
                        ATTACK_MOVE,
                        IGNORES_UNDERPOWERED,
                        nullptr,
                        {DISABLED_UNDERPOWERED},
                        0,
                        0,
                        CMD_AVAILABLE},
        AvailabilityRow{"ASecondDisabledStateRestricts",
                        ATTACK_MOVE,
                        IGNORES_UNDERPOWERED,
                        nullptr,
                        {DISABLED_UNDERPOWERED, DISABLED_EMP},
                        0,
                        0,
                        CMD_RESTRICTED},
        AvailabilityRow{"SubduedKeepsStop", STOP, 0, nullptr, {DISABLED_SUBDUED}, 0, 0, CMD_AVAILABLE},
        AvailabilityRow{"SubduedRestrictsExit", EXIT_CONTAINER, 0, nullptr, {DISABLED_SUBDUED}, 0, 0, CMD_RESTRICTED},
        AvailabilityRow{
            "SubduedRestrictsUnitBuild", UNIT_BUILD, 0, "Rifleman", {DISABLED_SUBDUED}, 0, 0, CMD_RESTRICTED},
        AvailabilityRow{"SubduedHidesAnUnbuildableUnit", UNIT_BUILD, 0, "Relic", {DISABLED_SUBDUED}, 0, 0, CMD_HIDDEN},
        AvailabilityRow{
            "QueueAtItsOwnLimitBelowNineLeavesUnitBuild", UNIT_BUILD, 0, "Rifleman", {}, 0, 3, CMD_AVAILABLE},
        AvailabilityRow{"QueueOfNineRestrictsUnitBuild", UNIT_BUILD, 0, "Rifleman", {}, 0, 9, CMD_RESTRICTED},
        AvailabilityRow{"AnEntryRestrictsNotQueueable", ATTACK_MOVE, NOT_QUEUEABLE, nullptr, {}, 0, 1, CMD_RESTRICTED}),
    [](const ::testing::TestParamInfo<AvailabilityRow>& info) { return std::string(info.param.name); });

// ---- Clicks.

class CommandClickTest : public ControlBarWorld {
protected:
    // A click is judged against the object of the current context, so the factory is selected
    // first. The messages of that selection are drained, which leaves the stream empty for the
    // test. If the ASSERT fails, the test body does not run.
    void SetUp() override
    {
        factory = place("Factory", OWN);
        ASSERT_EQ(contextAfterSelecting(factory), CONTEXT_COMMAND);
        drain();
    }
    Object* factory = nullptr;
};

TEST_F(CommandClickTest, EachKindPutsItsMessage)
{
    struct Row {
        int32_t kind;
        std::string expected;
    };
    // These commands send a message without integers or object ids, so the expected line is just
    // the message type.
    const std::vector<Row> rows = {
        {ATTACK_MOVE, std::to_string(MSG_META_TOGGLE_ATTACKMOVE)},
        {STOP, std::to_string(MSG_DO_STOP)},
        {SELL, std::to_string(MSG_SELL)},
        {15, std::to_string(MSG_EVACUATE)},
        {16, std::to_string(MSG_EXECUTE_RAILED_TRANSPORT)},
        {24, std::to_string(MSG_TOGGLE_OVERCHARGE)},
        {23, std::to_string(MSG_INTERNET_HACK)},
    };
    // The stream is emptied by the drain in each round, so a message left by one kind cannot
    // satisfy the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(bar->onCommandButtonClicked(pushButton(button(row.kind))), 1);
        EXPECT_EQ(drain(), std::vector<std::string>{row.expected});
    }
    // button() returns a const pointer, but the button itself was created non-const, so casting
    // the const away in order to finish its definition is allowed.
    CommandButton* weapon = const_cast<CommandButton*>(button(20));
    weapon->definition().weaponSlot = 1;
    weapon->definition().maxShotsToFire = 3;
    EXPECT_EQ(bar->onCommandButtonClicked(pushButton(weapon)), 1);
    // The two integers are the weapon slot and the number of shots, in that order.
    EXPECT_EQ(drain(), std::vector<std::string>{std::to_string(MSG_DO_WEAPON) + " 1 3"});
    // The kinds that do nothing from the bar answer 0.
    EXPECT_EQ(bar->onCommandButtonClicked(pushButton(button(27))), 0);
    EXPECT_TRUE(drain().empty());
}

TEST_F(CommandClickTest, TargetingButtonsWaitForTheirTarget)
{
    const CommandButton* attack = button(8, 0x1 | 0x200000); // an enemy object, mine-clearing weapons
    EXPECT_EQ(bar->onCommandButtonClicked(pushButton(attack)), 1);
    // The weapon switch goes out at once, but it is the single message: the attack itself has to
    // wait until a target is picked.
    EXPECT_EQ(drain(), std::vector<std::string>{std::to_string(MSG_SET_MINE_CLEARING_DETAIL)});
    // The interface keeps the very button that was clicked, so the later target can be matched
    // with its options.
    EXPECT_EQ(ui->pendingCommandButton(), attack);
}

TEST_F(CommandClickTest, PurchaseScienceWithEverythingOwnedSendsNothingAndReturnsToNone)
{
    CommandButton* purchase = const_cast<CommandButton*>(button(22));
    // The button offers a single science and the player is given the same one, so nothing is left
    // to buy.
    purchase->definition().sciences = {static_cast<ScienceType>(5)};
    c.h.players.player(OWN).sciences.insert(static_cast<ScienceType>(5));
    EXPECT_EQ(bar->onCommandButtonClicked(pushButton(purchase)), 1);
    EXPECT_TRUE(drain().empty());
    // The factory is still selected, but the click has closed its context. It still answered 1,
    // since it was handled.
    EXPECT_EQ(bar->getCurrentContext(), CONTEXT_NONE);
}

TEST_F(CommandClickTest, ASingleUseClickRestrictsEveryButtonOfTheObject)
{
    // The mark is placed on the object and not on the button: the Stop click restricts even Sell,
    // which does not carry the option. A second factory is untouched.
    EXPECT_EQ(bar->onCommandButtonClicked(pushButton(button(STOP, SINGLE_USE))), 1);
    EXPECT_EQ(bar->commandAvailability(button(SELL), factory, nullptr, nullptr, false), CMD_RESTRICTED);
    Object* other = place("Factory", OWN);
    EXPECT_EQ(bar->commandAvailability(button(SELL), other, nullptr, nullptr, false), CMD_AVAILABLE);
    // The mark is kept by the bar, so resetting the bar frees the factory without a change to the
    // object.
    bar->reset();
    EXPECT_EQ(bar->commandAvailability(button(SELL), factory, nullptr, nullptr, false), CMD_AVAILABLE);
}

TEST_F(CommandClickTest, AClickWithoutTheContextObjectGoesBackToNone)
{
    drawableOf(factory)->bindToObject(nullptr);
    // No frame has passed since the object was lost, so the click itself must discover it. It
    // answers 0, sends nothing and drops the context, without waiting for the next update.
    EXPECT_EQ(bar->onCommandButtonClicked(pushButton(button(STOP))), 0);
    EXPECT_EQ(bar->getCurrentContext(), CONTEXT_NONE);
    EXPECT_TRUE(drain().empty());
    // Restores the tie so that the fixture can take down object and drawable together.
    drawableOf(factory)->bindToObject(factory);
}

} // namespace
