// Key bindings and the meta-event translator: the CommandMap blocks, which bindings fire for which
// key messages, and the click messages put behind button releases.

#include "GameEngine/GameClient/MetaMap.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/MetaEventTranslator.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FakeGameText.h"
#include "Tests/Support/ShownMessages.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace MetaMapTests {

using Tests::loadDefinitions;

// The code and detail of a failed load ("0xDEAD0006 | line 4 of '...': ..."); empty on success.
std::string loadFailure(const std::string& text, const char* name = "Data\\INI\\CommandMap.ini")
{
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(Tests::memoryFile(text, name), name, INI_LOAD_NORMAL, nullptr);
    } catch (const INIException& error) {
        char code[16];
        std::snprintf(code, sizeof(code), "0x%08X", static_cast<unsigned>(error.code()));
        return std::string(code) + " | " + ini.errorDetail();
    }
    return {};
}

// What reaches the end of the translator chain, one line a message: the type, then for a click its
// region and modifiers.
class Recorder final : public GameMessageTranslator {
public:
    explicit Recorder(std::vector<std::string>& lines) : m_lines(lines) {}
    TranslatorVerdict translate(GameMessage& message) override
    {
        std::string line = std::to_string(message.getType());
        if (message.getArgumentCount() == 2 && message.argumentTypeAt(0) == ARG_PIXEL_REGION) {
            const IRegion2D region = message.pixelRegionAt(0);
            line += " " + std::to_string(region.lo.x) + "," + std::to_string(region.lo.y) + "-" +
                    std::to_string(region.hi.x) + "," + std::to_string(region.hi.y) + " " +
                    std::to_string(message.integerAt(1));
        }
        m_lines.push_back(line);
        return VERDICT_DESTROY;
    }

private:
    std::vector<std::string>& m_lines;
};

class PlainMouse final : public Mouse {
public:
    bool getVisibility() const override { return true; }
    void setVisibility(bool) override {}
    void setCursor(int32_t) override {}
};

// A map, a stream with the meta-event translator and a recorder behind it, and a mouse.
class MetaMapTest : public ::testing::Test {
protected:
    MetaMapTest() : m_savedMap(TheMetaMap), m_savedStream(TheMessageStream), m_savedMouse(TheMouse)
    {
        TheMetaMap = nullptr;
        TheMessageStream = nullptr;
        map = std::make_unique<MetaMap>();
        stream = std::make_unique<MessageStream>();
        stream->addTranslator(std::make_unique<MetaEventTranslator>(), MetaEventTranslator::PRIORITY);
        stream->addTranslator(std::make_unique<Recorder>(seen), 1000);
        TheMouse = &mouse;
    }
    ~MetaMapTest() override
    {
        stream.reset();
        map.reset();
        TheMetaMap = m_savedMap;
        TheMessageStream = m_savedStream;
        TheMouse = m_savedMouse;
    }

    // The messages that came out of one key message.
    std::vector<std::string> key(int32_t type, int32_t code, uint32_t state)
    {
        GameMessage* message = stream->newMessage(type);
        message->pushInteger(code);
        message->pushInteger(static_cast<int32_t>(state));
        return run();
    }
    std::vector<std::string> press(int32_t code, uint32_t modifiers = 0)
    {
        return key(MSG_RAW_KEY_DOWN, code, KEY_BIT_DOWN | modifiers);
    }
    std::vector<std::string> release(int32_t code, uint32_t modifiers = 0)
    {
        return key(MSG_RAW_KEY_UP, code, KEY_BIT_UP | modifiers);
    }
    void button(int32_t type, int32_t x, int32_t y, uint32_t modifiers = 0)
    {
        GameMessage* message = stream->newMessage(type);
        message->pushPixel(ICoord2D{x, y});
        message->pushInteger(static_cast<int32_t>(modifiers));
        message->pushInteger(0);
    }
    std::vector<std::string> run()
    {
        seen.clear();
        stream->runTranslators();
        return seen;
    }
    static std::string id(int32_t type) { return std::to_string(type); }

    std::unique_ptr<MetaMap> map;
    std::unique_ptr<MessageStream> stream;
    PlainMouse mouse;
    std::vector<std::string> seen;

private:
    MetaMap* m_savedMap;
    MessageStream* m_savedStream;
    Mouse* m_savedMouse;
};

using Lines = std::vector<std::string>;

TEST_F(MetaMapTest, BlocksFieldsAndNames)
{
    ASSERT_EQ(loadDefinitions("CommandMap SELECT_ALL\n  Key = KEY_Q\n  Transition = UP\n  Modifiers = SHIFT_ALT\n"
                              "  UseableIn = SHELL GAME\n  Category = TEAM\nEnd\n"
                              "CommandMap delete_beacon\n  Key = KEY_KPSLASH\nEnd\n"
                              "CommandMap TESTHILFE_SIEG\n  Key = KEY_F12\n  Transition = DOUBLEDOWN\nEnd\n"
                              "CommandMap SELECT_ALL\n  Key = KEY_W\n  Category = DEBUG\nEnd\n"),
              "");
    // One record per message, the most recently created first.
    ASSERT_EQ(map->recordCount(), 3);
    const MetaMapRec* record = map->getFirstMetaMapRec();
    EXPECT_EQ(record->metaMessage, 152); // the test aid "win"
    EXPECT_EQ(record->key, 88);
    EXPECT_EQ(record->transition, 2);
    record = record->next;
    EXPECT_EQ(record->metaMessage, 154); // the beacon removal, its name ignoring case
    EXPECT_EQ(record->key, 181);
    EXPECT_EQ(record->transition, 0);
    EXPECT_EQ(record->modifiers, 0);
    EXPECT_EQ(record->usableIn, 0u);
    EXPECT_EQ(record->category, 6);
    // The second block changed the fields it names and kept the others.
    record = record->next;
    EXPECT_EQ(record->metaMessage, 94);
    EXPECT_EQ(record->key, 17);
    EXPECT_EQ(record->transition, 1);
    EXPECT_EQ(record->modifiers, 80);
    EXPECT_EQ(record->usableIn, 3u);
    EXPECT_EQ(record->category, 7);

    struct Name {
        const char* name;
        int32_t message;
    };
    for (const Name n : {Name{"SAVE_VIEW1", 30}, Name{"demo_instant_quit", 132}, Name{"TESTHILFE_MENUE", 133},
                         Name{"TESTHILFE_VALDORSPUNKT", 143}, Name{"PLACE_BEACON", 153}, Name{"REMOVE_BEACON", 0},
                         Name{"TOGGLE_ATTACKMOVE", 0}, Name{"TEST_AID_MENU", 0}, Name{"", 0}})
        EXPECT_EQ(findMetaMessageByName(n.name), n.message) << n.name;
}

TEST_F(MetaMapTest, AnUnknownNameIsBadDataWithFileAndLine)
{
    EXPECT_EQ(loadFailure("CommandMap STOP\n  Key = KEY_S\nEnd\nCommandMap TOGGLE_ATTACKMOVE\n  Key = KEY_A\nEnd\n"),
              "0xDEAD0006 | line 4 of 'Data\\INI\\CommandMap.ini': 0xDEAD0006: bad definition data");
    for (const char* text : {"CommandMap STOP\n  Key = KEY_NOPE\nEnd\n", "CommandMap STOP\n  Modifiers = META\nEnd\n",
                             "CommandMap STOP\n  UseableIn = LOBBY\nEnd\n"})
        EXPECT_EQ(loadFailure(text).substr(0, 10), "0xDEAD0006") << text;
}

TEST_F(MetaMapTest, ModifierBindingsFireOnAChangeOfModifiers)
{
    ASSERT_EQ(loadDefinitions("CommandMap BEGIN_FORCEATTACK\n  Key = KEY_NONE\n  Modifiers = CTRL\n"
                              "  UseableIn = GAME SHELL\nEnd\n"
                              "CommandMap END_FORCEATTACK\n  Key = KEY_NONE\n  Transition = UP\n  Modifiers = CTRL\n"
                              "  UseableIn = GAME SHELL\nEnd\n"),
              "");
    const uint32_t leftCtrl = KEY_BIT_LCTRL;
    // The press of Ctrl makes the modifiers CTRL: the DOWN binding fires once and its key message goes.
    EXPECT_EQ(press(0x1D, leftCtrl), (Lines{id(MSG_META_BEGIN_FORCEATTACK)}));
    // Held: the repeats and another key with Ctrl change nothing.
    EXPECT_EQ(key(MSG_RAW_KEY_DOWN, 0x1D, KEY_BIT_DOWN | KEY_BIT_REPEAT | leftCtrl), (Lines{id(MSG_RAW_KEY_DOWN)}));
    EXPECT_EQ(press(KEY_S, leftCtrl), (Lines{id(MSG_RAW_KEY_DOWN)}));
    // The release of Ctrl makes them NONE: the UP binding fires with the old modifiers.
    EXPECT_EQ(release(0x1D), (Lines{id(MSG_META_END_FORCEATTACK)}));
    EXPECT_EQ(release(KEY_S), (Lines{id(MSG_RAW_KEY_UP)}));
    // Right Ctrl counts the same; Ctrl with Shift is another combination.
    EXPECT_EQ(press(0x9D, KEY_BIT_RCTRL), (Lines{id(MSG_META_BEGIN_FORCEATTACK)}));
    // Shift joining makes them SHIFT_CTRL: CTRL were the old ones, so the UP binding fires.
    EXPECT_EQ(press(0x2A, KEY_BIT_RCTRL | KEY_BIT_LSHIFT), (Lines{id(MSG_META_END_FORCEATTACK)}));
    EXPECT_EQ(press(KEY_A, KEY_BIT_RCTRL | KEY_BIT_LSHIFT), (Lines{id(MSG_RAW_KEY_DOWN)}));
}

TEST_F(MetaMapTest, KeyBindingsRepeatsAndTransitions)
{
    ASSERT_EQ(
        loadDefinitions("CommandMap STOP\n  Key = KEY_S\n  Modifiers = SHIFT_ALT\n  UseableIn = GAME SHELL\nEnd\n"
                        "CommandMap SCATTER\n  Key = KEY_X\n  Transition = UP\n  UseableIn = GAME SHELL\nEnd\n"
                        "CommandMap DEPLOY\n  Key = KEY_D\n  Transition = DOUBLEDOWN\n  UseableIn = GAME SHELL\nEnd\n"
                        "CommandMap SELECT_ALL\n  Key = KEY_Q\n  UseableIn = GAME\nEnd\n"),
        "");
    const uint32_t shiftAlt = KEY_BIT_SHIFT2 | KEY_BIT_RALT;
    EXPECT_EQ(press(KEY_S, shiftAlt), (Lines{id(MSG_META_STOP)}));
    // A held key's repeats are destroyed without a new meta message.
    EXPECT_EQ(key(MSG_RAW_KEY_DOWN, KEY_S, KEY_BIT_DOWN | KEY_BIT_REPEAT | shiftAlt), Lines{});
    EXPECT_EQ(key(MSG_RAW_KEY_DOWN, KEY_S, KEY_BIT_DOWN | KEY_BIT_REPEAT | shiftAlt), Lines{});
    // The release of a DOWN binding's key and the key with other modifiers go on.
    EXPECT_EQ(release(KEY_S, shiftAlt), (Lines{id(MSG_RAW_KEY_UP)}));
    EXPECT_EQ(press(KEY_S, KEY_BIT_LALT), (Lines{id(MSG_RAW_KEY_DOWN)}));
    EXPECT_EQ(release(KEY_S, KEY_BIT_LALT), (Lines{id(MSG_RAW_KEY_UP)}));
    // An UP binding takes the release only.
    EXPECT_EQ(press(KEY_X), (Lines{id(MSG_RAW_KEY_DOWN)}));
    EXPECT_EQ(release(KEY_X), (Lines{id(MSG_META_SCATTER)}));
    // DOUBLEDOWN was read and kept but never fires.
    EXPECT_EQ(press(KEY_D), (Lines{id(MSG_RAW_KEY_DOWN)}));
    EXPECT_EQ(press(KEY_D), (Lines{id(MSG_RAW_KEY_DOWN)}));
    // A GAME-only binding needs a running game (there is none: the client's frame is 0).
    EXPECT_EQ(press(KEY_Q), (Lines{id(MSG_RAW_KEY_DOWN)}));
}

TEST_F(MetaMapTest, FastForwardOutsideAReplayLeavesTheKeyMessage)
{
    ASSERT_EQ(loadDefinitions("CommandMap TOGGLE_FAST_FORWARD_REPLAY\n  Key = KEY_F\n  UseableIn = GAME SHELL\nEnd\n"),
              "");
    ASSERT_EQ(TheRecorder, nullptr);
    EXPECT_EQ(press(KEY_F), (Lines{id(MSG_RAW_KEY_DOWN)}));
}

// A replay playing back, and an interface that keeps the texts it shows.
class PlaybackRecorder final : public RecorderClass {
public:
    int32_t getMode() const override { return PLAYBACK; }
    bool isMultiplayer() const override { return false; }
    int32_t getReplayCRCInterval() const override { return 100; }
    int32_t getPlaybackGameMode() const override { return 0; }
    void update() override {}
};

using ShownTexts = Tests::ShownMessages;

TEST_F(MetaMapTest, FastForwardDuringPlaybackTogglesAndShowsItsState)
{
    ASSERT_EQ(loadDefinitions("CommandMap TOGGLE_FAST_FORWARD_REPLAY\n  Key = KEY_F\n  UseableIn = GAME SHELL\nEnd\n"),
              "");
    Tests::TempFolder folder;
    GlobalData* const savedData = TheWritableGlobalData;
    RecorderClass* const savedRecorder = TheRecorder;
    InGameUI* const savedInterface = TheInGameUI;
    GameTextInterface* const savedText = TheGameText;
    TheWritableGlobalData = nullptr;
    {
        GlobalData data(Tests::testEnvironment(folder.path()));
        PlaybackRecorder recorder;
        ShownTexts shown;
        Tests::FakeGameText text;
        TheRecorder = &recorder;
        TheInGameUI = &shown;
        TheGameText = &text;
        ASSERT_FALSE(data.replayFastForward);
        // Carried out here: the key message goes on; its repeat changes nothing.
        EXPECT_EQ(press(KEY_F), (Lines{id(MSG_RAW_KEY_DOWN)}));
        EXPECT_TRUE(data.replayFastForward);
        EXPECT_EQ(key(MSG_RAW_KEY_DOWN, KEY_F, KEY_BIT_DOWN | KEY_BIT_REPEAT), (Lines{id(MSG_RAW_KEY_DOWN)}));
        EXPECT_TRUE(data.replayFastForward);
        EXPECT_EQ(press(KEY_F), (Lines{id(MSG_RAW_KEY_DOWN)}));
        EXPECT_FALSE(data.replayFastForward);
        EXPECT_EQ(shown.shown, (std::vector<std::string>{"GUI:FF_ON", "GUI:FF_OFF"}));
    }
    TheWritableGlobalData = savedData;
    TheRecorder = savedRecorder;
    TheInGameUI = savedInterface;
    TheGameText = savedText;
}

using ClickSynthesisTest = MetaMapTest;

TEST_F(ClickSynthesisTest, AClickFollowsItsReleaseWithTheRegionOfTheMovement)
{
    mouse.settings().dragTolerance = 5;
    struct Case {
        int32_t fromX, fromY, toX, toY;
        const char* region;
    };
    // Less than the tolerance in both directions: the low corner alone. Exactly the tolerance in
    // one direction keeps the region, low corner first.
    for (const Case c : {Case{100, 100, 104, 96, "100,96-100,96"}, Case{100, 100, 105, 100, "100,100-105,100"},
                         Case{100, 100, 100, 95, "100,95-100,100"}, Case{50, 60, 20, 10, "20,10-50,60"}}) {
        button(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, c.fromX, c.fromY);
        button(MSG_RAW_MOUSE_LEFT_BUTTON_UP, c.toX, c.toY, KEY_BIT_LSHIFT);
        button(MSG_RAW_MOUSE_POSITION, c.toX, c.toY);
        EXPECT_EQ(run(), (Lines{id(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN), id(MSG_RAW_MOUSE_LEFT_BUTTON_UP),
                                id(MSG_MOUSE_LEFT_CLICK) + " " + c.region + " 16", id(MSG_RAW_MOUSE_POSITION)}))
            << c.region;
    }
}

TEST_F(ClickSynthesisTest, DoubleClicksPerButton)
{
    mouse.settings().dragTolerance = 5;
    button(MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, 10, 10);
    button(MSG_RAW_MOUSE_RIGHT_DOUBLE_CLICK, 10, 10);
    button(MSG_RAW_MOUSE_MIDDLE_BUTTON_DOWN, 30, 30);
    button(MSG_RAW_MOUSE_MIDDLE_BUTTON_UP, 30, 30);
    button(MSG_RAW_MOUSE_RIGHT_BUTTON_UP, 10, 10);
    button(MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, 10, 10);
    button(MSG_RAW_MOUSE_RIGHT_BUTTON_UP, 10, 10);
    EXPECT_EQ(run(), (Lines{id(MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN), id(MSG_RAW_MOUSE_RIGHT_DOUBLE_CLICK),
                            id(MSG_RAW_MOUSE_MIDDLE_BUTTON_DOWN), id(MSG_RAW_MOUSE_MIDDLE_BUTTON_UP),
                            id(MSG_MOUSE_MIDDLE_CLICK) + " 30,30-30,30 0", id(MSG_RAW_MOUSE_RIGHT_BUTTON_UP),
                            id(MSG_MOUSE_RIGHT_DOUBLE_CLICK) + " 10,10-10,10 0", id(MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN),
                            id(MSG_RAW_MOUSE_RIGHT_BUTTON_UP), id(MSG_MOUSE_RIGHT_CLICK) + " 10,10-10,10 0"}));
}

} // namespace MetaMapTests
