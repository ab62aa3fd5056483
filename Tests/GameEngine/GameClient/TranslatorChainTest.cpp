// The selection, command and placement translators in the client's chain: raw mouse messages go
// into the stream, the whole chain runs, and a watch behind the command translator keeps what
// reached it (orders and hints) as lines "type arg arg ...".
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameClient/Input/SelectionTranslator.h"
#include "GameEngine/GameClient/Input/Win32Mouse.h"
#include "GameEngine/GameClient/SelectionHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Platform/Os/MessagePump.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ServerInputEvents.h"
#include "Tests/Support/WindowInputDriver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tests::InGameUIWorld;

// Pickable kinds: the fixture's types have no footprint.
const char* const ChainTypes = "Object TTank\n  KindOf = SELECTABLE VEHICLE CAN_ATTACK\n  Geometry = CYLINDER\n"
                               "  GeometryMajorRadius = 8\n  GeometryHeight = 5\n  VoiceMove = TTankMove\n"
                               "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n"
                               "Object TDepot\n  KindOf = SELECTABLE STRUCTURE\n  Geometry = CYLINDER\n"
                               "  GeometryMajorRadius = 8\n  GeometryHeight = 5\nEnd\n"
                               "Object TDozer\n  KindOf = SELECTABLE VEHICLE DOZER\n  Geometry = CYLINDER\n"
                               "  GeometryMajorRadius = 8\n  GeometryHeight = 5\n"
                               "  UnitSpecificSounds\n    VoiceNoBuild = TDozerNoBuild\n"
                               "    VoiceBuildResponse = TDozerBuilds\n  End\nEnd\n";

// A player apart from the own, enemy and ally sides; the fixture below makes it neutral to all
// three.
constexpr int32_t NEUTRAL_SIDE = 4;

// Stands in for the build rules. A test sets the answers in the public fields, and the defaults
// permit building. The options of the latest placement check are kept for the test to read.
class Assistant : public BuildAssistant {
public:
    void update() override {}
    int32_t canMakeUnit(const Object*, const ThingTemplate*) const override { return canMake; }
    int32_t checkPlacement(const Coord3D&, const ThingTemplate*, float, uint32_t options, const Object*,
                           const Player*) override
    {
        checkedOptions = options;
        return legal;
    }
    bool isLineTemplate(const ThingTemplate*) const override { return line; }
    int32_t canMake = CANMAKE_OK;
    int32_t legal = LBC_OK;
    bool line = false;
    uint32_t checkedOptions = 0;
};

// The marks # and d keep object and drawable ids apart from plain integers. Locations lose their
// height and are cut to whole units, so (300.7, 200.2) reads (300,200). Argument types without a
// case become a question mark.
std::string argumentText(const GameMessage& message, int n)
{
    switch (message.argumentTypeAt(n)) {
    case ARG_BOOLEAN: return message.booleanAt(n) ? "true" : "false";
    case ARG_OBJECT_ID: return "#" + std::to_string(message.objectIdAt(n));
    case ARG_DRAWABLE_ID: return "d" + std::to_string(message.drawableIdAt(n));
    case ARG_INTEGER: return std::to_string(message.integerAt(n));
    case ARG_LOCATION: {
        const Coord3D at = message.locationAt(n);
        return "(" + std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)) + ")";
    }
    default: return "?";
    }
}

// Records messages into a vector owned by the fixture and keeps each message, so translators
// behind it still see the full stream.
class Watch : public GameMessageTranslator {
public:
    explicit Watch(std::vector<std::string>& lines) : m_lines(lines) {}
    TranslatorVerdict translate(GameMessage& message) override
    {
        const int32_t type = message.getType();
        // Frame ticks and the mouse messages themselves are left out, so a test can compare the
        // lines with just the orders and hints it expects.
        if (type == MSG_FRAME_TICK || (type >= MSG_RAW_MOUSE_BEGIN && type <= MSG_MOUSE_RIGHT_DOUBLE_CLICK))
            return VERDICT_KEEP;
        std::string line = std::to_string(type);
        for (int n = 0; n < message.getArgumentCount(); ++n)
            line += " " + argumentText(message, n);
        m_lines.push_back(line);
        return VERDICT_KEEP;
    }

private:
    std::vector<std::string>& m_lines;
};

class TranslatorChain : public InGameUIWorld {
protected:
    // The global pointers are saved in the initialiser list, before the body puts the fixture's
    // own objects in their place.
    TranslatorChain() : m_saved{TheWritableGlobalData, TheBuildAssistant, TheAudio}
    {
        c.h.load(ChainTypes);
        // A relation runs one way, so each pair is set in both directions.
        for (int32_t side : {OWN, ENEMY, ALLY}) {
            c.h.players.setRelation(side, NEUTRAL_SIDE, NEUTRAL);
            c.h.players.setRelation(NEUTRAL_SIDE, side, NEUTRAL);
        }
        TheWritableGlobalData = &global;
        TheBuildAssistant = &assistant;
        TheAudio = &audio;
        // The pixel distances in the tests rest on these values: 4 pixels still make a click, 5
        // make a drag.
        mouse.settings().dragTolerance = 4;
        mouse.settings().dragTolerance3D = 8;
        mouse.settings().dragToleranceMs = 200;
        begin();
        client.registerTranslators();
        stream.addTranslator(std::make_unique<Watch>(lines), 99); // before the hint spy
    }
    // The interface ends while the globals still point at this fixture's objects. They are
    // restored afterwards, before those members are destroyed.
    ~TranslatorChain() override
    {
        endInterface();
        TheWritableGlobalData = m_saved.global;
        TheBuildAssistant = m_saved.assistant;
        TheAudio = m_saved.audio;
    }

    // Queues a message without running the chain. The arguments must keep this order: pixel,
    // modifiers and, for buttons only, the time. The time grows by 10 ms with each button message,
    // so a press and its release stay far below the 200 ms limit.
    void raw(int32_t type, ICoord2D at, uint32_t modifiers = 0)
    {
        GameMessage* message = stream.newMessage(type);
        message->pushPixel(at);
        message->pushInteger(static_cast<int32_t>(modifiers));
        if (type != MSG_RAW_MOUSE_POSITION)
            message->pushInteger(static_cast<int32_t>(m_time += 10));
    }
    void run() { stream.runTranslators(); }
    void moveTo(ICoord2D at)
    {
        raw(MSG_RAW_MOUSE_POSITION, at);
        run();
    }
    void leftClick(ICoord2D at)
    {
        raw(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, at);
        raw(MSG_RAW_MOUSE_LEFT_BUTTON_UP, at);
        run();
    }
    // The whole gesture is queued first and passes through the chain in a single run.
    void drag(ICoord2D from, ICoord2D to)
    {
        raw(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, from);
        raw(MSG_RAW_MOUSE_POSITION, to);
        raw(MSG_RAW_MOUSE_LEFT_BUTTON_UP, to);
        run();
    }
    void rightClick(ICoord2D at)
    {
        raw(MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, at);
        raw(MSG_RAW_MOUSE_RIGHT_BUTTON_UP, at);
        run();
    }
    // The lines of one type since the last call (every line is taken).
    std::vector<std::string> linesOf(int32_t type)
    {
        std::vector<std::string> found;
        // The space after the number keeps one type from matching a longer one that starts with
        // the same digits, as 100 would match 1001.
        const std::string prefix = std::to_string(type);
        for (const std::string& line : lines)
            if (line == prefix || line.rfind(prefix + " ", 0) == 0)
                found.push_back(line);
        // Lines of other types go too. A test that needs several types from one run must read the
        // vector directly.
        lines.clear();
        return found;
    }
    std::string id(const Object* object) const { return "#" + std::to_string(object->getID()); }
    // The interface selects the object and the logic is told (the group is known).
    void selectWithGroup(Object* object)
    {
        ui->selectDrawable(drawableOf(object));
        // The command translator sends a move order only after a group message has passed it;
        // selecting in the interface is not enough.
        GameMessage* group = stream.newMessage(MSG_CREATE_SELECTED_GROUP);
        group->pushBoolean(true);
        group->pushObjectId(object->getID());
        run();
        // Drops the group message's own line, so a test starts with no lines.
        lines.clear();
    }
    std::vector<const Object*> selectedObjects() const
    {
        std::vector<const Object*> objects;
        for (const Drawable* drawable : ui->selectedDrawables())
            objects.push_back(drawable->getObject());
        return objects;
    }

    GlobalData global;
    Assistant assistant;
    Tests::PlayedEventsAudio audio;
    std::vector<std::string> lines;

private:
    // Advanced by each raw button message, so the first one carries 1010.
    uint32_t m_time = 1000;
    struct {
        GlobalData* global;
        BuildAssistant* assistant;
        AudioManager* audio;
    } m_saved;
};

// ---- The pick kinds and the click analysis.

using PickContextTest = TranslatorChain;

TEST_F(PickContextTest, PickKindsFollowThePendingCommandAndForceAttack)
{
    // Only buttons that wait for a target become pending.
    CommandButton plain{AsciiString("Plain")};
    plain.definition().options = NEED_TARGET_POS;
    CommandButton shrubs{AsciiString("Shrubs")};
    shrubs.definition().options = NEED_TARGET_POS | ALLOW_SHRUBBERY_TARGET;
    CommandButton both{AsciiString("Both")};
    both.definition().options = NEED_TARGET_POS | ALLOW_SHRUBBERY_TARGET | ALLOW_MINE_TARGET;
    // The masks are sums of bits: 4 is always present, force attack adds 32, shrubbery 8 and mines
    // 16. The button with both options therefore gives 4 + 8 + 16 = 28.
    struct Case {
        const CommandButton* pending;
        bool forceAttack;
        uint32_t mask;
    } const cases[] = {
        {nullptr, false, 4}, {nullptr, true, 36}, {&plain, false, 4}, {&shrubs, false, 12}, {&both, false, 28}};
    for (const Case& test : cases) {
        ui->setGUICommand(test.pending);
        EXPECT_EQ(client.pickKindsForContext(test.forceAttack), test.mask)
            << (test.pending != nullptr ? test.pending->getName().str() : "none") << " " << test.forceAttack;
    }
    // The interface keeps a pointer to the pending button, and the buttons are locals of this
    // test. It must be cleared before they go.
    ui->setGUICommand(nullptr);
}

TEST_F(PickContextTest, ClickAnalysisCountsOwnAllyEnemyAndNeutralUnderThePoint)
{
    Object* own = place("TTank", OWN, 100.0f, 100.0f);
    ui->selectDrawable(drawableOf(own));
    std::vector<Drawable*> candidates{drawableOf(place("TTank", OWN)), drawableOf(place("TTank", ALLY)),
                                      drawableOf(place("TTank", ENEMY)), drawableOf(place("TTank", ENEMY)),
                                      drawableOf(place("TTank", NEUTRAL_SIDE))};
    SelectionCounts counts;
    // The selected tank is not among the candidates, so the own unit counted under the point is a
    // different one.
    client.clickAnalysis(&ui->selectedDrawables(), &candidates, &counts, true);
    EXPECT_EQ(counts.selectedOwn, 1);
    EXPECT_EQ(counts.candidateOwn, 1);
    EXPECT_EQ(counts.candidateAllies, 1);
    EXPECT_EQ(counts.candidateEnemies, 2);
    EXPECT_EQ(counts.candidateNeutrals, 1);
}

// ---- The selection translator.

using SelectionTranslatorTest = TranslatorChain;

TEST_F(SelectionTranslatorTest, TheBoxOpensOnePixelPastTheDragTolerance)
{
    raw(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, {100, 100});
    // Both axes move by 4, which is more than 5 pixels along the diagonal. The box stays closed
    // because each axis is measured by itself.
    raw(MSG_RAW_MOUSE_POSITION, {104, 96});
    run();
    EXPECT_FALSE(ui->isSelecting()) << "4 pixels is the tolerance itself";
    EXPECT_TRUE(linesOf(MSG_AREA_SELECTION_HINT).empty());
    moveTo({100, 105});
    EXPECT_TRUE(ui->isSelecting());
    EXPECT_TRUE(view.isMouseLocked());
    EXPECT_EQ(linesOf(MSG_AREA_SELECTION_HINT).size(), 1u);
}

TEST_F(SelectionTranslatorTest, ABoxTakesTheUnitsNotTheBuildingsAndAClickTakesOneBuilding)
{
    Object* first = place("TTank", OWN, 100.0f, 100.0f);
    Object* second = place("TTank", OWN, 140.0f, 110.0f);
    Object* depot = place("TDepot", OWN, 120.0f, 150.0f);
    place("TDepot", OWN, 160.0f, 150.0f);
    // The box covers two tanks and two depots. In these tests a ground position and its pixel have
    // the same numbers, so objects can be aimed at by their coordinates.
    drag({80, 80}, {180, 170});
    EXPECT_EQ(selectedObjects().size(), 2u);
    EXPECT_NE(std::find(selectedObjects().begin(), selectedObjects().end(), first), selectedObjects().end());
    EXPECT_NE(std::find(selectedObjects().begin(), selectedObjects().end(), second), selectedObjects().end());
    const std::vector<std::string> groups = linesOf(MSG_CREATE_SELECTED_GROUP);
    ASSERT_EQ(groups.size(), 1u);
    // Only the type and the flag are compared; the ids of the two tanks follow them.
    EXPECT_EQ(groups[0].substr(0, 9), "1001 true");
    EXPECT_FALSE(ui->isSelecting()) << "the release closes the box";

    // A plain click replaces the selection, so the two tanks are dropped for the depot.
    leftClick({120, 150});
    ASSERT_EQ(selectedObjects().size(), 1u);
    EXPECT_EQ(selectedObjects()[0], depot);
    EXPECT_EQ(linesOf(MSG_CREATE_SELECTED_GROUP), (std::vector<std::string>{"1001 true " + id(depot)}));
}

TEST_F(SelectionTranslatorTest, WithNothingOwnSelectedALoneEnemyIsSelectedAndAMixedBoxNothing)
{
    Object* enemy = place("TTank", ENEMY, 300.0f, 100.0f);
    leftClick({300, 100});
    ASSERT_EQ(selectedObjects().size(), 1u);
    EXPECT_EQ(selectedObjects()[0], enemy);

    // The enemy must be deselected first, or it would still be selected when the box is checked.
    ui->deselectAllDrawables(false);
    place("TTank", NEUTRAL_SIDE, 320.0f, 100.0f);
    place("TTank", ALLY, 340.0f, 100.0f);
    // Removes the group line of the first click, so the check below sees only what the box sent.
    lines.clear();
    drag({280, 80}, {360, 120});
    EXPECT_TRUE(selectedObjects().empty());
    EXPECT_TRUE(linesOf(MSG_CREATE_SELECTED_GROUP).empty());
}

TEST_F(SelectionTranslatorTest, PreferSelectionClickOnASelectedUnitRemovesIt)
{
    Object* tank = place("TTank", OWN, 100.0f, 100.0f);
    Object* other = place("TTank", OWN, 200.0f, 100.0f);
    ui->selectDrawable(drawableOf(tank));
    ui->selectDrawable(drawableOf(other));
    // With this key held, a click on a selected unit takes out that unit alone, and the message
    // names only the unit removed.
    ui->setCommandKey(COMMAND_KEY_PREFER_SELECTION, true);
    leftClick({100, 100});
    EXPECT_EQ(linesOf(MSG_REMOVE_FROM_SELECTED_GROUP), (std::vector<std::string>{"1004 " + id(tank)}));
    EXPECT_EQ(selectedObjects(), (std::vector<const Object*>{other}));
}

TEST_F(SelectionTranslatorTest, ARightClickCancelsAPendingCommandAndARightDragChangesNothing)
{
    CommandButton fire{AsciiString("Fire")};
    fire.definition().command = GUI_COMMAND_FIRE_WEAPON;
    fire.definition().options = NEED_TARGET_ENEMY_OBJECT;
    Object* tank = place("TTank", OWN, 100.0f, 100.0f);
    ui->selectDrawable(drawableOf(tank));

    ui->setGUICommand(&fire);
    ASSERT_EQ(ui->getGUICommand(), &fire);
    // Press and release hit the same pixel 10 ms apart, so neither distance nor time makes this a
    // drag. The movement of the camera in between does.
    raw(MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, {300, 300});
    run();
    view.lookAt({600.0f, 400.0f, 0.0f}); // the camera moved on (a right drag scrolls it)
    raw(MSG_RAW_MOUSE_RIGHT_BUTTON_UP, {300, 300});
    run();
    EXPECT_EQ(ui->getGUICommand(), &fire) << "a drag is no click";
    EXPECT_EQ(ui->getSelectCount(), 1);

    // With the camera still, the same two messages are a click. It is used up by the cancelling,
    // so a second click would be needed to act on the selection.
    rightClick({300, 300});
    EXPECT_EQ(ui->getGUICommand(), nullptr);
    EXPECT_EQ(ui->getSelectCount(), 1) << "the cancelling click is destroyed and leaves the selection";
}

TEST_F(SelectionTranslatorTest, GroupKeysSelectAddAndViewAndASecondPressInTimeOnlyCentresTheCamera)
{
    Object* near = place("TTank", OWN, 100.0f, 100.0f);
    Object* far = place("TTank", OWN, 300.0f, 200.0f);
    // Lets the given number of logic frames pass before the key. The gap decides whether a press
    // counts as the second of a pair.
    const auto press = [&](int32_t type, int32_t framesBefore) {
        for (int32_t i = 0; i < framesBefore; ++i)
            c.h.runFrame();
        stream.newMessage(type);
        run();
    };
    Coord3D camera{};
    for (int32_t group = 0; group < 10; ++group) {
        c.h.players.player(OWN).setHotkeyTeam(group, {near->getID(), far->getID()});
        ui->deselectAllDrawables(false);
        lines.clear();
        // The message types of the ten groups follow one another, so the group number is added to
        // the first. A gap of 20 frames keeps the press from pairing with an earlier one.
        press(MSG_META_SELECT_TEAM0 + group, 20);
        EXPECT_EQ(ui->getSelectCount(), 2) << group;
        EXPECT_EQ(linesOf(MSG_SELECT_TEAM0 + group).size(), 1u) << group;
        // Emptied again, so the count of 2 after the next key comes from adding alone.
        ui->deselectAllDrawables(false);
        press(MSG_META_ADD_TEAM0 + group, 20);
        EXPECT_EQ(ui->getSelectCount(), 2) << group;
        EXPECT_EQ(linesOf(MSG_ADD_TEAM0 + group).size(), 1u) << group;
        // Moves the camera off the group, so the position read below can only come from the view
        // key.
        view.lookAt({0.0f, 0.0f, 0.0f});
        press(MSG_META_VIEW_TEAM0 + group, 0);
        view.position(&camera);
        // The view's position lies 400 to the left of the point it centres on, so looking at x =
        // 300 gives -100.
        EXPECT_EQ(camera.x, 300.0f - 400.0f) << "centred on the group's last member, " << group;
    }

    ui->deselectAllDrawables(false);
    press(MSG_META_SELECT_TEAM3, 20);
    // One tank is taken out so that a new selection would show: the count would return from 1 to
    // 2.
    ui->deselectDrawable(drawableOf(near));
    view.lookAt({0.0f, 0.0f, 0.0f});
    press(MSG_META_SELECT_TEAM3, 19);
    EXPECT_EQ(ui->getSelectCount(), 1) << "the second press within 19 frames leaves the selection";
    view.position(&camera);
    EXPECT_EQ(camera.y, 200.0f - 300.0f);
    press(MSG_META_SELECT_TEAM3, 20);
    EXPECT_EQ(ui->getSelectCount(), 2) << "20 frames on it selects again";
}

// ---- The command translator.

using CommandTranslatorTest = TranslatorChain;

TEST_F(CommandTranslatorTest, WithInputOffOrdersAreDestroyedAndTheFrameMessagesPass)
{
    ui->setInputEnabled(false);
    // The two orders stand between the other messages. The three that pass must arrive in the
    // order in which they were sent.
    for (int32_t type : {MSG_DO_MOVETO, MSG_LOGIC_CRC, MSG_NEW_GAME, MSG_DO_STOP, MSG_CLEAR_GAME_DATA})
        stream.newMessage(type);
    run();
    EXPECT_EQ(lines, (std::vector<std::string>{"1095", "28", "27"}));
}

TEST_F(CommandTranslatorTest, ForceMoveOnAnEnemyMovesToTheGroundPoint)
{
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f));
    place("TTank", ENEMY, 300.0f, 200.0f);
    // The key makes the click ignore the enemy under it: the order carries the ground point and no
    // object.
    ui->setCommandKey(COMMAND_KEY_FORCE_MOVE, true);
    leftClick({300, 200});
    EXPECT_EQ(linesOf(MSG_DO_FORCEMOVETO), (std::vector<std::string>{"1070 (300,200)"}));
}

TEST_F(CommandTranslatorTest, BeforeAnyGroupMessageAMoveClickSpeaksAndSendsNothing)
{
    // Selected in the interface only, without a group message. The click still plays the unit's
    // voice, but no order leaves.
    ui->selectDrawable(drawableOf(place("TTank", OWN, 100.0f, 100.0f)));
    leftClick({300, 200});
    EXPECT_TRUE(linesOf(MSG_DO_MOVETO).empty());
    EXPECT_EQ(audio.played, (std::vector<std::string>{"TTankMove"}));

    // The same tank and the same click, now after a group message, give the order.
    audio.played.clear();
    selectWithGroup(ui->firstSelectedDrawable()->getObject());
    leftClick({300, 200});
    EXPECT_EQ(linesOf(MSG_DO_MOVETO), (std::vector<std::string>{"1068 (300,200)"}));
}

TEST_F(CommandTranslatorTest, TheAlternateMouseOrdersWithTheRightButtonOtherwiseItOnlyCancelsAPlacement)
{
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f));
    global.useAlternateMouse = true;
    rightClick({300, 200});
    EXPECT_EQ(linesOf(MSG_DO_MOVETO), (std::vector<std::string>{"1068 (300,200)"}));
    // Clear ground again, now with the left button, which gives orders only when the alternate
    // mouse is off.
    leftClick({320, 220});
    EXPECT_TRUE(linesOf(MSG_DO_MOVETO).empty()) << "the left button only selects";

    global.useAlternateMouse = false;
    // A tank is selected again, so there is a unit that could take an order. The missing move then
    // comes from the mouse setting.
    selectWithGroup(place("TTank", OWN, 110.0f, 100.0f));
    ui->placeBuildAvailable(c.h.thing("TDepot"), nullptr);
    rightClick({300, 200});
    EXPECT_TRUE(linesOf(MSG_DO_MOVETO).empty());
    EXPECT_EQ(ui->getPendingPlaceType(), nullptr);
}

// The windowed game's whole way: SDL's events through the platform's pump and the window's mouse
// into the chain, a client frame at a time. The pump reads the release of a right button held
// 150 ms only in the next frame, 400 ms after the press was read: it is still a click and orders.
TEST_F(CommandTranslatorTest, ARightClickWhoseReleaseIsReadASlowFrameLaterStillOrdersTheMove)
{
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f));
    global.useAlternateMouse = true;
    // The dummy driver needs no display. The final 0 leaves a driver already chosen in the
    // environment as it is.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Tests::FakeClock clock;
    Os::MessagePump pump(clock);
    Win32Mouse windowMouse;
    // Uses the fixture's tolerances, so the 200 ms limit holds for this mouse as well.
    windowMouse.settings() = mouse.settings();
    windowMouse.init();
    // The global now points at a local object, so it must be set back before the test returns.
    TheMouse = &windowMouse;
    // Passes on mouse messages only; other window messages are dropped with the result 0.
    pump.setWindowProcedure([&](const Os::WindowMessage& message) -> int64_t {
        if (message.message >= Os::WM_MOUSEMOVE && message.message <= Os::WM_MBUTTONDBLCLK)
            windowMouse.onMouseMessage(message);
        return 0;
    });
    // Empties the queue of what starting SDL left there, so the first client frame reads only the
    // events pushed below.
    pump.pumpPending();
    // Motion and button events keep their coordinates in different members of SDL's union, so the
    // type decides which are filled.
    const auto push = [](uint32_t type) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = 300;
            event.motion.y = 200;
        } else {
            event.button.button = SDL_BUTTON_RIGHT;
            event.button.x = 300;
            event.button.y = 200;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    };
    // The order matters: the clock is set before the pump reads events, the mouse takes them in,
    // its raw messages enter the stream, and then the chain runs.
    const auto clientFrame = [&](uint32_t readTime) {
        clock.setMultimediaTimeMs(readTime);
        pump.pumpPending();
        windowMouse.update();
        windowMouse.postRawMessages();
        run();
    };
    Tests::pushServerInput(Tests::ServerInput::Motion, 5'000);
    push(SDL_MOUSEMOTION);
    // Pressed at 5300 and released at 5450, the button was down for 150 ms, within the limit of
    // 200. The reading times, 10000 and 10400, lie 400 ms apart and would make it a drag.
    Tests::pushServerInput(Tests::ServerInput::Press, 5'300);
    push(SDL_MOUSEBUTTONDOWN);
    clientFrame(10'000);
    Tests::pushServerInput(Tests::ServerInput::Release, 5'450);
    push(SDL_MOUSEBUTTONUP);
    clientFrame(10'400);
    EXPECT_EQ(linesOf(MSG_DO_MOVETO), (std::vector<std::string>{"1068 (300,200)"}));
    TheMouse = &mouse;
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(CommandTranslatorTest, ABoxAndAPreferSelectionClickOnAnOwnUnitGiveNoOrder)
{
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f));
    // The box lies on empty ground, where a plain left click would order a move. Its release must
    // not count as one.
    drag({300, 200}, {360, 260});
    EXPECT_TRUE(linesOf(MSG_DO_MOVETO).empty()) << "a box is no order";

    place("TTank", OWN, 400.0f, 200.0f);
    ui->setCommandKey(COMMAND_KEY_PREFER_SELECTION, true);
    leftClick({400, 200});
    // Several types are ruled out at once, so the lines are read directly; 1068 is the move order.
    for (const std::string& line : lines)
        EXPECT_TRUE(line.rfind("1068", 0) != 0 && line.rfind("1059", 0) != 0 && line.rfind("1066", 0) != 0) << line;
}

TEST_F(CommandTranslatorTest, APendingWeaponOnAnInvalidTargetStaysWithTheInvalidHint)
{
    CommandButton fire{AsciiString("Fire")};
    fire.definition().command = GUI_COMMAND_FIRE_WEAPON;
    fire.definition().options = CONTEXTMODE_COMMAND | NEED_TARGET_ENEMY_OBJECT; // waits for the click's target
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f));
    place("TTank", OWN, 400.0f, 200.0f);
    ui->setGUICommand(&fire);
    leftClick({400, 200});
    // The hint carries object id 0 in place of the unit clicked. The command stays pending, so
    // another target can still be chosen.
    EXPECT_EQ(linesOf(MSG_INVALID_GUICOMMAND_HINT), (std::vector<std::string>{"159 #0"})) << "an own unit is no enemy";
    EXPECT_EQ(ui->getGUICommand(), &fire);
    // The button is a local, so the interface must let go of it before the test ends.
    ui->setGUICommand(nullptr);
}

TEST_F(CommandTranslatorTest, ClearGroundNoSelectedUnitCanReachShowsTheInvalidHint)
{
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f)); // its AI has no locomotor
    // Only the pointer moves, no button is pressed. The hint does not block orders: in other tests
    // a click on clear ground still sends this kind of tank a move.
    moveTo({400, 200});
    EXPECT_EQ(linesOf(MSG_DO_INVALID_HINT), (std::vector<std::string>{"184 (400,200)"}));
}

TEST_F(CommandTranslatorTest, ACarBombsMoveAddsTheCarBombSound)
{
    // The status argument is a bit mask while the enum gives a bit number, hence the shift.
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f, 1ull << OBJECT_STATUS_IS_CARBOMB));
    leftClick({300, 200});
    ASSERT_EQ(audio.played.size(), 2u) << "the voice and the car bomb's movement sound";
    EXPECT_EQ(audio.played[0], "TTankMove");

    audio.played.clear();
    // The car bomb has to leave the selection first, or its sound would be played for the next
    // move as well.
    ui->deselectAllDrawables(false);
    selectWithGroup(place("TTank", OWN, 120.0f, 100.0f));
    leftClick({300, 200});
    EXPECT_EQ(audio.played, (std::vector<std::string>{"TTankMove"}));
}

TEST_F(CommandTranslatorTest, AHintForADrawableGoneSinceIsNone)
{
    selectWithGroup(place("TTank", OWN, 100.0f, 100.0f));
    Object* enemy = place("TTank", ENEMY, 300.0f, 200.0f);
    // The id is read while the drawable still exists; the message below then names one that is
    // gone.
    const DrawableID gone = drawableOf(enemy)->drawableId();
    client.discardDrawable(drawableOf(enemy));
    stream.newMessage(MSG_MOUSEOVER_DRAWABLE_HINT)->pushDrawableId(gone);
    run();
    // The message itself passes and is recorded. A hint made from it would add a second line.
    EXPECT_EQ(lines, (std::vector<std::string>{"156 d" + std::to_string(gone)})) << "no hint made for it";
}

// ---- The placement translator.

class PlaceEventTranslatorTest : public TranslatorChain {
protected:
    // A dozer of the local player with a pending placement of `type`.
    Object* pendingPlacement(const char* type = "TDepot")
    {
        Object* dozer = place("TDozer", OWN, 100.0f, 100.0f);
        // The worker is handed over as its drawable, which is how a placement learns who is to
        // build.
        ui->placeBuildAvailable(c.h.thing(type), drawableOf(dozer));
        return dozer;
    }
};

TEST_F(PlaceEventTranslatorTest, TheEndPointFollowsFromFivePixels)
{
    pendingPlacement();
    raw(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, {300, 300});
    run();
    ASSERT_TRUE(ui->isPlacementAnchored());
    ICoord2D start{};
    ICoord2D end{};
    // 4 pixels from the anchor is too near, so the end stays on the start.
    moveTo({304, 300});
    ui->getPlacementPoints(&start, &end);
    EXPECT_EQ(end, (ICoord2D{300, 300}));
    // 3 across and 4 down is a distance of exactly 5, which is enough. Distance is measured along
    // the diagonal here, unlike for the selection box, which measures each axis.
    moveTo({303, 304});
    ui->getPlacementPoints(&start, &end);
    EXPECT_EQ(end, (ICoord2D{303, 304}));
}

TEST_F(PlaceEventTranslatorTest, APressAfterTheWorkerDiedCancels)
{
    Object* dozer = pendingPlacement();
    c.h.logic.destroyObject(dozer);
    // The logic needs a frame to finish removing the dozer. The press after it then finds no
    // worker and cancels where it would have set an anchor.
    c.h.runFrame();
    raw(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, {300, 300});
    run();
    EXPECT_EQ(ui->getPendingPlaceType(), nullptr);
    EXPECT_FALSE(ui->isPlacementAnchored());
}

TEST_F(PlaceEventTranslatorTest, WithoutMoneyThePlacementWaitsAndBuildsOnceThereIsMoney)
{
    // Supplies the text for the label, so the message line can be compared with known words.
    table.texts["GUI:NotEnoughMoneyToBuild"] = u"Not enough money";
    Object* dozer = pendingPlacement();
    // The refusal concerns money only, so the building stays pending and the same spot can be
    // tried again.
    assistant.canMake = BuildAssistant::CANMAKE_NO_MONEY;
    leftClick({300, 300});
    EXPECT_NE(ui->getPendingPlaceType(), nullptr);
    EXPECT_EQ(line(0), u"Not enough money");
    EXPECT_TRUE(linesOf(MSG_DOZER_CONSTRUCT).empty());

    assistant.canMake = BuildAssistant::CANMAKE_OK;
    ui->selectDrawable(drawableOf(dozer));
    leftClick({300, 300});
    const std::vector<std::string> built = linesOf(MSG_DOZER_CONSTRUCT);
    ASSERT_EQ(built.size(), 1u);
    // Compares the type, the building's template id and the location; arguments after these are
    // left open.
    EXPECT_EQ(built[0].rfind("1049 " + std::to_string(c.h.thing("TDepot")->getTemplateID()) + " (300,300)", 0), 0u)
        << built[0];
    // The fake assistant kept the options of its latest check. 0xDF is the low byte with every bit
    // but 0x20, so adding or dropping an option fails here.
    EXPECT_EQ(assistant.checkedOptions, 0xDFu);
    EXPECT_EQ(ui->getPendingPlaceType(), nullptr);
    EXPECT_NE(std::find(audio.played.begin(), audio.played.end(), "TDozerBuilds"), audio.played.end());
}

TEST_F(PlaceEventTranslatorTest, AnIllegalSpotSpeaksReleasesTheAnchorAndKeepsTheBuilding)
{
    pendingPlacement();
    assistant.legal = BuildAssistant::LBC_OBJECTS_IN_THE_WAY;
    leftClick({300, 300});
    // The order counts: the dozer's refusal first, then the general sound.
    EXPECT_EQ(audio.played, (std::vector<std::string>{"TDozerNoBuild", "NoCanDoSound"}));
    // With the anchor released and the building still pending, the next press can anchor at
    // another spot.
    EXPECT_FALSE(ui->isPlacementAnchored());
    EXPECT_EQ(ui->getPendingPlaceType(), c.h.thing("TDepot"));
    EXPECT_TRUE(linesOf(MSG_DOZER_CONSTRUCT).empty());
}

TEST_F(PlaceEventTranslatorTest, AWallSendsTheLineWithBothEnds)
{
    pendingPlacement();
    // Makes the assistant treat the depot as a building laid in a line, so the drag gives a start
    // and an end, not a single spot.
    assistant.line = true;
    raw(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, {300, 300});
    raw(MSG_RAW_MOUSE_POSITION, {380, 300});
    raw(MSG_RAW_MOUSE_LEFT_BUTTON_UP, {380, 300});
    run();
    const std::vector<std::string> built = linesOf(MSG_DOZER_CONSTRUCT_LINE);
    ASSERT_EQ(built.size(), 1u);
    // Both ends must appear in the order; their places among the arguments are not checked.
    EXPECT_NE(built[0].find("(300,300)"), std::string::npos) << built[0];
    EXPECT_NE(built[0].find("(380,300)"), std::string::npos) << built[0];
}

} // namespace
