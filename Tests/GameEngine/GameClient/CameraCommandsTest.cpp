// The look-at, GUI-command and hint translators, the hot keys and the command translator's meta
// commands on the interface's world: messages go straight to the translator under test.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessageTypes.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/HeadlessDisplay.h"
#include "GameEngine/GameClient/Input/CommandTranslator.h"
#include "GameEngine/GameClient/Input/GUICommandTranslator.h"
#include "GameEngine/GameClient/Input/HintSpyTranslator.h"
#include "GameEngine/GameClient/Input/HotKey.h"
#include "GameEngine/GameClient/Input/Keyboard.h"
#include "GameEngine/GameClient/Input/LookAtTranslator.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Tests::InGameUIWorld;

// The interface world with its global data, display and audio swapped for the fixture's own, and
// an engine clock that moves only when a test advances it. Frame times are therefore exact and no
// test depends on real time.
class CameraCommands : public InGameUIWorld {
protected:
    // The initializer list saves the three globals before the body overwrites them; its order must
    // match the fields of m_saved. All replacements are in place before begin() brings the
    // interface up.
    CameraCommands() : m_saved{TheWritableGlobalData, TheDisplay, TheAudio}
    {
        TheWritableGlobalData = &global;
        TheDisplay = &display;
        TheAudio = &audio;
        display.setWidth(800);
        display.setHeight(600);
        setEngineClock(&clock);
        begin();
    }
    // The interface is ended while the replacement globals are still installed, and only then are
    // the saved ones put back. In the other order the shutdown would run against a different
    // display and audio than the start did.
    ~CameraCommands() override
    {
        setEngineClock(nullptr);
        endInterface();
        TheWritableGlobalData = m_saved.global;
        TheDisplay = m_saved.display;
        TheAudio = m_saved.audio;
    }

    // Builds the message with the arguments its type carries: a key and a state of 0 for raw keys,
    // otherwise a pixel and an integer. For keys `at` is ignored, and for the rest `value` is the
    // second argument. The message lives on the stack and skips the stream, so the returned
    // verdict is the translator's own.
    TranslatorVerdict send(GameMessageTranslator& translator, int32_t type, ICoord2D at = {400, 300}, int32_t value = 0)
    {
        GameMessage message(type, 0);
        if (type >= MSG_RAW_KEY_DOWN && type <= MSG_RAW_KEY_UP) {
            message.pushInteger(value);
            message.pushInteger(0);
        } else {
            message.pushPixel(at);
            message.pushInteger(value);
        }
        return translator.translate(message);
    }
    // A frame tick `microseconds` after the previous one.
    void tick(LookAtTranslator& lookAt, uint64_t microseconds)
    {
        // The clock moves first, so the translator sees the new time while it handles the tick.
        clock.advanceMicroseconds(microseconds);
        GameMessage message(MSG_FRAME_TICK, 0);
        lookAt.translate(message);
    }
    Coord3D cameraAt() const
    {
        Coord3D at{};
        view.position(&at);
        return at;
    }
    // Stream messages as "type" lines (emptied).
    std::vector<int32_t> streamTypes()
    {
        std::vector<int32_t> types;
        // The loop takes the first message each time, so it ends only because deleting a message
        // also takes it off the stream. Tests also call this just to discard what earlier steps
        // left behind.
        while (GameMessage* message = stream.getFirstMessage()) {
            types.push_back(message->getType());
            delete message;
        }
        return types;
    }

    GlobalData global;
    HeadlessDisplay display;
    Tests::PlayedEventsAudio audio;
    Tests::FakeClock clock;

private:
    struct {
        GlobalData* global;
        Display* display;
        AudioManager* audio;
    } m_saved;
};

// ---- The look-at translator.

using LookAtTranslatorTest = CameraCommands;

// Runs the four combinations that matter: full screen scrolls, a plain window does not, a window
// with the setting does, and a borderless window behaves like full screen.
TEST_F(LookAtTranslatorTest, TheBorderScrollsFullScreenAndInAWindowOnlyWithTheSetting)
{
    struct Case {
        bool windowed;
        bool borderless;
        bool inWindow;
        bool scrolls;
    } const cases[] = {
        {false, false, false, true}, {true, false, false, false}, {true, false, true, true}, {true, true, false, true}};
    for (const Case& test : cases) {
        global.windowed = test.windowed;
        global.borderless = test.borderless;
        global.edgeScrollInWindow = test.inWindow;
        // A new translator for each case, so no scroll state or tick time carries over from the
        // one before.
        LookAtTranslator lookAt;
        const Coord3D before = cameraAt();
        // Two pixels from the left edge and half way down, so only the left border is touched and
        // the camera can only move towards smaller x.
        send(lookAt, MSG_RAW_MOUSE_POSITION, {2, 300});
        // Two ticks are needed: the first gives the translator a starting time, the second has a
        // duration to scroll by.
        tick(lookAt, 33333);
        tick(lookAt, 33333);
        EXPECT_EQ(cameraAt().x < before.x, test.scrolls) << test.windowed << test.borderless << test.inWindow;
        send(lookAt, MSG_RAW_MOUSE_POSITION, {400, 300});
        EXPECT_FALSE(lookAt.isScrolling());
    }
}

TEST_F(LookAtTranslatorTest, TheFrameTimeScalesTheScrollAndBrokenTimesCountAsOneFrame)
{
    struct Case {
        double microseconds;
        float scale;
    } const cases[] = {{0.0, 1.0f},
                       {500000.0, 1.0f},
                       {250001.0, 1.0f},
                       {33333.333, 1.0f},
                       {66666.667, 2.0f},
                       {-40000.0, 1.0f},
                       {std::numeric_limits<double>::quiet_NaN(), 1.0f},
                       {std::numeric_limits<double>::infinity(), 1.0f}};
    // The scale is the time divided by 1/30 s: 66666.667 gives 2. Zero, negative, not-a-number and
    // infinite times give 1, and so do long gaps: 250001 would be about 7.5 frames but counts as
    // one, so a stall does not fling the camera away.
    for (const Case& test : cases)
        EXPECT_NEAR(LookAtTranslator::timeScaleOf(test.microseconds), test.scale, 1e-4f) << test.microseconds;

    // The arrow keys at speed 1 scroll the full factor x 100 per 1/30 s, twice that in 1/15 s.
    global.keyboardScrollSpeed = 1.0f;
    LookAtTranslator lookAt;
    send(lookAt, MSG_RAW_KEY_DOWN, {}, KEY_RIGHT);
    ASSERT_TRUE(lookAt.isScrolling());
    tick(lookAt, 10); // the first tick measures nothing
    float x = cameraAt().x;
    tick(lookAt, 33333);
    // The tolerance covers the clock's whole microseconds: 33333 is slightly less than 1/30 s.
    EXPECT_NEAR(cameraAt().x - x, 100.0f, 0.1f);
    x = cameraAt().x;
    tick(lookAt, 66667);
    EXPECT_NEAR(cameraAt().x - x, 200.0f, 0.1f);
    x = cameraAt().x;
    // Half a second would be 15 frames, or 1500 units; it is taken as a broken time and moves the
    // camera by one frame's 100.
    tick(lookAt, 500000);
    EXPECT_NEAR(cameraAt().x - x, 100.0f, 0.1f);
    // The same translator goes on with the key still held, so this also shows that the speed is
    // read on each tick and not stored at the press.
    global.keyboardScrollSpeed = 0.0f;
    x = cameraAt().x;
    tick(lookAt, 33333);
    EXPECT_EQ(cameraAt().x, x) << "speed 0 scrolls nothing";
    send(lookAt, MSG_RAW_KEY_UP, {}, KEY_RIGHT);
    EXPECT_FALSE(lookAt.isScrolling());
}

TEST_F(LookAtTranslatorTest, AMiddleClickResetsTheCameraAndAMoveOfSixPixelsDoesNot)
{
    // The reset takes the camera to this height, which differs from the 120 set below so that the
    // change can be seen.
    global.maxCameraHeight = 300.0f;
    // Zero and five pixels of movement still count as a click; six is the first distance that
    // makes it a drag.
    for (const int32_t move : {0, 5, 6}) {
        LookAtTranslator lookAt;
        view.setAngle(0.5f);
        view.setPitch(0.3f);
        view.setHeightAboveGround(120.0f);
        send(lookAt, MSG_RAW_MOUSE_MIDDLE_BUTTON_DOWN, {400, 300});
        send(lookAt, MSG_RAW_MOUSE_POSITION, {400, 300 + move});
        // Taken after the move and before the release, since the drag itself may have turned the
        // view. In the six-pixel case the release must leave exactly this angle.
        const float turned = view.getAngle();
        send(lookAt, MSG_RAW_MOUSE_MIDDLE_BUTTON_UP, {400, 300 + move});
        const bool reset = move <= 5;
        EXPECT_EQ(view.getAngle() == 0.0f && view.getPitch() == 0.0f, reset) << move;
        EXPECT_EQ(view.getHeightAboveGround() == 300.0f, reset) << move;
        if (!reset) {
            EXPECT_EQ(view.getAngle(), turned);
        }
    }
}

// Makes the same right press twice, first with a drag box open and then without, so the open box
// is the only thing that can explain the missing scroll.
TEST_F(LookAtTranslatorTest, ARightPressWithADragBoxOpenStartsNoScroll)
{
    LookAtTranslator lookAt;
    ui->setSelecting(true);
    send(lookAt, MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, {300, 300});
    EXPECT_FALSE(lookAt.isScrolling());
    EXPECT_FALSE(lookAt.getRMBScrollAnchor().has_value());
    ui->setSelecting(false);
    send(lookAt, MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, {300, 300});
    // Fatal, because the next line reads through the optional.
    ASSERT_TRUE(lookAt.getRMBScrollAnchor().has_value());
    EXPECT_EQ(lookAt.getRMBScrollAnchor()->x, 300);
    send(lookAt, MSG_RAW_MOUSE_RIGHT_BUTTON_UP, {300, 300});
    EXPECT_FALSE(lookAt.isScrolling());
}

TEST_F(LookAtTranslatorTest, EightBookmarksStoreAndRestoreAndAnUnsetOneChangesNothing)
{
    LookAtTranslator lookAt;
    // Fills seven of the eight slots, each with its own position and angle, and leaves the eighth
    // unset for the check below. Adding n to the first message type relies on the eight types
    // being consecutive.
    for (int32_t n = 0; n < 7; ++n) {
        view.lookAt({100.0f * static_cast<float>(n + 1), 50.0f, 0.0f});
        view.setAngle(0.1f * static_cast<float>(n));
        EXPECT_EQ(send(lookAt, MSG_META_SAVE_VIEW1 + n), VERDICT_DESTROY);
    }
    EXPECT_EQ(line(0), u"GUI:BookmarkXSet") << "the label's text (the table has none here)";
    view.lookAt({5.0f, 5.0f, 0.0f});
    // Noted after the view was moved off every stored position, so a jump to any bookmark would
    // show up as a different x.
    const Coord3D unset = cameraAt();
    EXPECT_EQ(send(lookAt, MSG_META_VIEW_VIEW8), VERDICT_DESTROY);
    EXPECT_EQ(cameraAt().x, unset.x);
    for (int32_t n = 6; n >= 0; --n) {
        // The first restore brings back the slot's angle. Looking at the slot's point under that
        // angle then gives the camera position to expect, and the second restore has to land on
        // it. For n = 6 that is x = 700 at angle 0.6.
        send(lookAt, MSG_META_VIEW_VIEW1 + n);
        view.lookAt({100.0f * static_cast<float>(n + 1), 50.0f, 0.0f});
        const Coord3D expected = cameraAt();
        send(lookAt, MSG_META_VIEW_VIEW1 + n);
        EXPECT_EQ(cameraAt().x, expected.x) << n;
        EXPECT_FLOAT_EQ(view.getAngle(), 0.1f * static_cast<float>(n)) << n;
    }
}

TEST_F(LookAtTranslatorTest, TheReplayCameraLeavesTheCursorAloneWhileTheMouseWasUsedWithinThirtyFrames)
{
    LookAtTranslator lookAt;
    ASSERT_EQ(LookAtTranslator::instance(), &lookAt);
    mouse.setVisibility(true);
    mouse.setCursor(1);
    c.h.logic.setFrame(100);
    // Stamps the mouse move at frame 100. At 130 it is 30 frames old and still counts as recent;
    // at 131 it no longer does.
    send(lookAt, MSG_RAW_MOUSE_POSITION, {10, 10});
    c.h.logic.setFrame(130);
    client.replayCamera({300.0f, 200.0f, 0.0f}, 0.2f, 0.1f, 1.0f, 7, {50, 60});
    EXPECT_EQ(cameraAt().x, 300.0f) << "the view follows the recording";
    EXPECT_FLOAT_EQ(view.getAngle(), 0.2f);
    EXPECT_EQ(mouse.getCursor(), 1) << "30 frames after a move the mouse counts as in use";
    c.h.logic.setFrame(131);
    // The mouse is free by now, so only the number 40 can keep the cursor at 1. The next call
    // differs in using 7, which is accepted.
    client.replayCamera({310.0f, 200.0f, 0.0f}, 0.2f, 0.1f, 1.0f, 40, {50, 60});
    EXPECT_EQ(mouse.getCursor(), 1) << "cursor numbers above 39 are ignored";
    client.replayCamera({320.0f, 200.0f, 0.0f}, 0.2f, 0.1f, 1.0f, 7, {50, 60});
    EXPECT_EQ(mouse.getCursor(), 7);
    EXPECT_EQ(mouse.state().x, 50);
    // Frame 40 lies before the stamp of 100. The age would be negative, so the stamp has to be
    // dropped instead of counting as recent.
    c.h.logic.setFrame(40);
    EXPECT_FALSE(lookAt.hasMouseMovedRecently()) << "a stamp ahead of the frame (a new game) is forgotten";
}

// ---- The GUI-command and hint translators.

using GUICommandTranslatorTest = CameraCommands;

TEST_F(GUICommandTranslatorTest, APendingAttackMoveClickSendsTheOrderAndKeepsTheSelection)
{
    Object* tank = place("Tank", OWN, 400.0f, 300.0f);
    ui->selectDrawable(drawableOf(tank));
    CommandButton attackMove{AsciiString("AttackMove")};
    attackMove.definition().command = GUI_COMMAND_ATTACK_MOVE;
    // This option is what makes the command wait for a click on the ground.
    attackMove.definition().options = NEED_TARGET_POS;
    ui->setGUICommand(&attackMove);
    ASSERT_EQ(ui->getGUICommand(), &attackMove);
    // Throws away whatever the selection put on the stream, so that the order is the only message
    // compared later.
    streamTypes();
    GUICommandTranslator translator;
    EXPECT_EQ(send(translator, MSG_RAW_MOUSE_LEFT_BUTTON_DOWN), VERDICT_DESTROY) << "no drag box starts";
    GameMessage click(MSG_MOUSE_LEFT_CLICK, 0);
    // A click carries a region; equal corners make it a point and not a drag box.
    click.pushPixelRegion(ICoord2D{200, 200}, ICoord2D{200, 200});
    EXPECT_EQ(translator.translate(click), VERDICT_DESTROY);
    EXPECT_EQ(streamTypes(), (std::vector<int32_t>{MSG_DO_ATTACKMOVETO}));
    EXPECT_TRUE(ui->getKeepSelectionOnNextClick());
    EXPECT_EQ(ui->getGUICommand(), nullptr);
    // The same press that was swallowed above is now passed on, because the click used up the
    // pending command.
    EXPECT_EQ(send(translator, MSG_RAW_MOUSE_LEFT_BUTTON_DOWN), VERDICT_KEEP) << "nothing pending any more";
}

TEST_F(GUICommandTranslatorTest, GuardWithATargetPositionGuardsThePointElseTheFirstSelectedUnit)
{
    Object* tank = place("Tank", OWN, 610.0f, 420.0f);
    ui->selectDrawable(drawableOf(tank));
    GUICommandTranslator translator;
    for (const bool atPoint : {true, false}) {
        CommandButton guard{AsciiString("Guard")};
        guard.definition().command = 9; // GUARD
        guard.definition().options = atPoint ? NEED_TARGET_POS : 0u;
        ui->setGUICommand(&guard);
        if (ui->getGUICommand() == nullptr) // a command without a target option is not pending
            continue;
        // Clears the stream so that the first message found after the click is the guard order.
        streamTypes();
        GameMessage click(MSG_MOUSE_LEFT_CLICK, 0);
        click.pushPixelRegion(ICoord2D{100, 100}, ICoord2D{100, 100});
        translator.translate(click);
        GameMessage* order = stream.getFirstMessage();
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->getType(), MSG_DO_GUARD_POSITION);
        Coord3D ground{};
        const ICoord2D pixel{100, 100};
        // Turns the clicked pixel into ground through the same view, so the order's x can be
        // compared exactly.
        view.screenToTerrain(&pixel, &ground);
        const Coord3D at = order->locationAt(0);
        EXPECT_EQ(at.x, atPoint ? ground.x : 610.0f) << atPoint;
        EXPECT_EQ(order->integerAt(1), 0);
        streamTypes();
    }
}

TEST_F(GUICommandTranslatorTest, HintsEndAtTheInterfaceButTheSnipeAndFireBombHintsPass)
{
    HintSpyTranslator spy;
    struct Case {
        int32_t type;
        TranslatorVerdict verdict;
    } const cases[] = {{MSG_DO_MOVETO_HINT, VERDICT_DESTROY},
                       {162, VERDICT_DESTROY},
                       {182, VERDICT_DESTROY},
                       {MSG_SNIPE_VEHICLE_HINT, VERDICT_KEEP},
                       {MSG_FIREBOMB_HINT, VERDICT_KEEP},
                       {MSG_DO_INVALID_HINT, VERDICT_DESTROY},
                       {MSG_AREA_SELECTION_HINT, VERDICT_KEEP}};
    for (const Case& test : cases) {
        // The area hint carries a pixel region, the others a place in the world, so the arguments
        // are chosen by type before the spy sees the message.
        GameMessage hint(test.type, 0);
        if (test.type == MSG_AREA_SELECTION_HINT)
            hint.pushPixelRegion(ICoord2D{1, 1}, ICoord2D{50, 50});
        else
            hint.pushLocation({10.0f, 10.0f, 0.0f});
        EXPECT_EQ(spy.translate(hint), test.verdict) << test.type;
    }
}

// ---- Hot keys.

using HotKeyTest = CameraCommands;

// Only the first ampersand counts and there is no escape for a literal one, so "&&x" yields "&".
// An ampersand at the very end has no letter after it and gives an empty key, just like a title
// without any.
TEST_F(HotKeyTest, TitlesGiveTheLetterAfterTheFirstAmpersand)
{
    struct Case {
        const char16_t* title;
        const char* key;
    } const cases[] = {{u"&Build", "B"}, {u"Bu&ild", "i"}, {u"Build&", ""}, {u"Build", ""}, {u"&&x", "&"}, {u"", ""}};
    for (const Case& test : cases)
        EXPECT_STREQ(HotKeyManager::searchHotKey(UnicodeString(test.title)).str(), test.key);
}

TEST_F(HotKeyTest, TheFirstBinderKeepsTheKeyAndTheWindowStateDecides)
{
    GameWindow* money = barWindow("MoneyDisplay");
    GameWindow* power = barWindow("PowerWindow");
    ASSERT_NE(money, nullptr);
    ASSERT_NE(power, nullptr);
    HotKeyManager keys;
    keys.addHotKey(money, AsciiString("B"));
    // The same letter in the other case is the same key, so this second binding is dropped and the
    // list stays at one entry.
    keys.addHotKey(power, AsciiString("b"));
    ASSERT_EQ(keys.hotKeys().size(), 1u);
    EXPECT_TRUE(keys.executeHotKey(AsciiString("b")));
    EXPECT_EQ(audio.played, (std::vector<std::string>{"GUIClick"}));
    audio.played.clear();

    // Pressing the key of a disabled window fails but is heard, through a different sound.
    money->clearStatus(WIN_STATUS_ENABLED);
    EXPECT_FALSE(keys.executeHotKey(AsciiString("B")));
    EXPECT_EQ(audio.played, (std::vector<std::string>{"GUIClickDisabled"}));
    audio.played.clear();

    // Enabled is set again together with hidden, so hiding alone has to account for the refusal
    // and the silence.
    money->setStatus(WIN_STATUS_ENABLED | WIN_STATUS_HIDDEN);
    EXPECT_FALSE(keys.executeHotKey(AsciiString("b")));
    EXPECT_TRUE(audio.played.empty()) << "a hidden button is silent";
    EXPECT_FALSE(keys.executeHotKey(AsciiString("x")));

    // Binds a key of its own to the second window, since its earlier claim to B was refused.
    keys.addHotKey(power, AsciiString("p"));
    world.manager.winDestroy(power);
    world.manager.update();
    EXPECT_FALSE(keys.executeHotKey(AsciiString("p"))) << "a destroyed window answers false";
    EXPECT_TRUE(audio.played.empty());
    keys.reset();
    EXPECT_TRUE(keys.hotKeys().empty());
}

// A keyboard with the preset character table and no queue.
class TableKeyboard : public Keyboard {
public:
    bool isCapsLockOn() const override { return false; }

protected:
    // An empty event means there is never a key waiting; the tests build their key messages
    // themselves.
    void nextQueuedKey(KeyEvent& event) override { event = KeyEvent{}; }
    Os::KeyboardLayoutNames activeLayoutNames() const override { return {}; }
};

TEST_F(HotKeyTest, OnlyAPlainReleaseOfTheLetterPressesTheButton)
{
    TableKeyboard keyboard;
    keyboard.fillCharacterTable();
    // Checked before the globals are swapped, because a fatal failure returns at once and would
    // otherwise skip the restore at the end.
    ASSERT_EQ(keyboard.characterOf(KEY_B, 0), u'b');
    Keyboard* savedKeyboard = TheKeyboard;
    HotKeyManager* savedKeys = TheHotKeyManager;
    HotKeyManager keys;
    // From here until the restore only EXPECT is used: leaving early would keep both globals
    // pointing at locals that are gone.
    TheKeyboard = &keyboard;
    TheHotKeyManager = &keys;
    keys.addHotKey(barWindow("MoneyDisplay"), HotKeyManager::searchHotKey(UnicodeString(u"&Build")));
    HotKeyTranslator translator;
    // send() cannot be used here, as it gives a raw key a state of 0, while these cases are all
    // about the state bits.
    const auto release = [&](int32_t type, int32_t state) {
        GameMessage message(type, 0);
        message.pushInteger(KEY_B);
        message.pushInteger(state);
        return translator.translate(message);
    };
    // Each modifier bit is tried alone with the release, so one that the translator overlooks is
    // named in the failure.
    for (const int32_t modifier :
         {KEY_BIT_LSHIFT, KEY_BIT_RSHIFT, KEY_BIT_SHIFT2, KEY_BIT_LCTRL, KEY_BIT_RCTRL, KEY_BIT_LALT, KEY_BIT_RALT})
        EXPECT_EQ(release(MSG_RAW_KEY_UP, KEY_BIT_UP | modifier), VERDICT_KEEP) << modifier;
    EXPECT_EQ(release(MSG_RAW_KEY_DOWN, KEY_BIT_DOWN), VERDICT_KEEP);
    EXPECT_TRUE(audio.played.empty());
    // Caps lock is a state and not a held modifier, so it does not block the press, and the
    // message is consumed.
    EXPECT_EQ(release(MSG_RAW_KEY_UP, KEY_BIT_UP | KEY_BIT_CAPSLOCK), VERDICT_DESTROY);
    EXPECT_EQ(audio.played, (std::vector<std::string>{"GUIClick"}));
    TheKeyboard = savedKeyboard;
    TheHotKeyManager = savedKeys;
}

// ---- Meta commands.

using MetaCommandTest = CameraCommands;

// The units are met in the order they were placed. The immobile Crawler and the enemy Tank are
// passed over, and the fourth step wraps from the third unit back to the first.
TEST_F(MetaCommandTest, NextAndPreviousUnitCycleThroughTheDrawableList)
{
    Object* first = place("Tank", OWN, 100.0f, 100.0f);
    place("Crawler", OWN, 150.0f, 100.0f); // immobile
    Object* second = place("Jeep", OWN, 200.0f, 100.0f);
    place("Tank", ENEMY, 250.0f, 100.0f);
    Object* third = place("Truck", OWN, 300.0f, 100.0f);
    CommandTranslator translator;
    // Gives null when nothing is selected, so a failed step is reported as a mismatch and does not
    // crash.
    const auto selected = [&]() -> const Object* {
        return ui->firstSelectedDrawable() != nullptr ? ui->firstSelectedDrawable()->getObject() : nullptr;
    };
    for (const Object* expected : {first, second, third, first}) {
        EXPECT_EQ(send(translator, MSG_META_SELECT_NEXT_UNIT), VERDICT_DESTROY);
        EXPECT_EQ(selected(), expected);
        EXPECT_EQ(ui->getSelectCount(), 1);
    }
    // Records where the camera stands when centred on the third unit, then moves it away, so the
    // last check can only pass if the command itself moved the camera.
    view.lookAt(*third->getPosition());
    const Coord3D centred = cameraAt();
    view.lookAt(*first->getPosition());
    ui->deselectAllDrawables(false);
    send(translator, MSG_META_SELECT_PREV_UNIT);
    EXPECT_EQ(selected(), third) << "without a selection: the newest";
    EXPECT_EQ(cameraAt().x, centred.x);
}

TEST_F(MetaCommandTest, WithoutACommandCentreTheCameraGoesToTheDearestStructure)
{
    c.h.load("Object Cheap\n  KindOf = STRUCTURE\n  BuildCost = 100\nEnd\n"
             "Object Dear\n  KindOf = STRUCTURE\n  BuildCost = 900\nEnd\n");
    place("Cheap", OWN, 100.0f, 100.0f);
    // Placed between the two cheap ones, so choosing the first or the last structure would give
    // the wrong position.
    Object* dear = place("Dear", OWN, 700.0f, 500.0f);
    place("Cheap", OWN, 300.0f, 100.0f);
    CommandTranslator translator;
    // Looks at the target once to learn the camera position to expect, then leaves it before the
    // command is sent.
    view.lookAt(*dear->getPosition());
    const Coord3D expected = cameraAt();
    view.lookAt({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(send(translator, MSG_META_VIEW_COMMAND_CENTER), VERDICT_DESTROY);
    EXPECT_EQ(cameraAt().x, expected.x);
    EXPECT_EQ(cameraAt().y, expected.y);
}

// A selected building is dropped and not kept alongside the units. The worker is the player's own
// and mobile too, yet it stays out of the selection.
TEST_F(MetaCommandTest, SelectAllWithABuildingSelectedDropsItAndSkipsWorkers)
{
    Object* bunker = place("Bunker", OWN, 100.0f, 100.0f);
    Object* tank = place("Tank", OWN, 200.0f, 100.0f);
    Object* worker = place("Worker", OWN, 300.0f, 100.0f);
    ui->selectDrawable(drawableOf(bunker));
    CommandTranslator translator;
    EXPECT_EQ(send(translator, MSG_META_SELECT_ALL), VERDICT_DESTROY);
    EXPECT_FALSE(ui->isDrawableSelected(drawableOf(bunker)->drawableId()));
    EXPECT_TRUE(ui->isDrawableSelected(drawableOf(tank)->drawableId()));
    EXPECT_FALSE(ui->isDrawableSelected(drawableOf(worker)->drawableId()));
}

TEST_F(MetaCommandTest, PlaceBeaconOutsideAGameWithAnotherHumanDoesNothing)
{
    CommandTranslator translator;
    // The key press is consumed although no beacon command becomes pending.
    EXPECT_EQ(send(translator, MSG_META_PLACE_BEACON), VERDICT_DESTROY);
    EXPECT_EQ(ui->getGUICommand(), nullptr);
}

TEST_F(MetaCommandTest, TwoPressesOfLowerDetailsRestoreEveryValue)
{
    // Values set by the test and not left at their defaults: 2500 particles must come back as
    // 2500, so the second press has to restore what the first one found.
    global.useShadowVolumes = true;
    global.useCloudMap = true;
    global.useLightMap = true;
    global.maxParticleCount = 2500;
    place("Tank", OWN, 100.0f, 100.0f);
    ASSERT_TRUE(c.h.logic.isOcclusionEnabled());
    // Taken with a unit in the world and before the first press, so the comparison shows that
    // switching occlusion leaves the CRC unchanged.
    const uint32_t crc = c.h.logic.getCRC();
    CommandTranslator translator;
    send(translator, MSG_META_TOGGLE_LOWER_DETAILS);
    EXPECT_FALSE(c.h.logic.isOcclusionEnabled());
    EXPECT_EQ(c.h.logic.getCRC(), crc) << "the occlusion switch is a drawing option, outside the CRC";
    EXPECT_FALSE(global.useShadowVolumes);
    EXPECT_FALSE(global.useCloudMap);
    EXPECT_FALSE(global.useLightMap);
    EXPECT_EQ(global.maxParticleCount, 1000);
    EXPECT_EQ(line(0), u"GUI:DetailsSetToLowest");
    send(translator, MSG_META_TOGGLE_LOWER_DETAILS);
    EXPECT_TRUE(global.useShadowVolumes);
    EXPECT_TRUE(global.useCloudMap);
    EXPECT_TRUE(global.useLightMap);
    EXPECT_EQ(global.maxParticleCount, 2500);
    EXPECT_TRUE(c.h.logic.isOcclusionEnabled());
    EXPECT_EQ(line(0), u"GUI:ReturnGraphicsToPreviousSettings");
}

} // namespace
