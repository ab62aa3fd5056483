// The in-game chat over the sample "InGameChat.wnd", the harness's players and a network fake that
// records chat lines and removal votes.
#include "GameEngine/GameClient/InGameChat.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "Tests/Support/LayoutFixtures.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/ShownMessages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Tests {

namespace {

// Cuts each UTF-16 unit to one char and stops at the terminating zero. That is exact for ASCII
// only, so texts compared through it should stay ASCII.
std::string narrow(const UnicodeString& text)
{
    std::string out;
    for (const char16_t* c = text.str(); *c != 0; ++c)
        out.push_back(static_cast<char>(*c));
    return out;
}

// Keeps what the chat hands to the network instead of sending it. A vote is recorded before the
// answer is given, so a refused vote appears in the list too.
class ChatNetwork : public FakeNetwork {
public:
    void sendChat(const UnicodeString& text, uint8_t mask) override { sent.push_back({narrow(text), mask}); }
    bool voteToRemovePlayer(int32_t slot) override
    {
        votes.push_back(slot);
        return refuse ? false : true;
    }
    // Slot 1 is the local player throughout: the name "Me", the expected masks and the relations
    // set in the tests all rest on it.
    int32_t getLocalPlayerSlot() const override { return 1; }
    struct Line {
        std::string text;
        uint8_t mask;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> sent;
    std::vector<int32_t> votes;
    bool refuse = false;
};

class InGameChatTest : public WindowLayoutTest {
protected:
    // m_saved is the last member, so it is filled after the harness and the fakes are built and
    // holds the pointers that stood at that moment. The body then replaces them, and the
    // destructor puts them back.
    InGameChatTest() : m_saved{TheNetwork, TheGameInfo, TheInGameUI}
    {
        std::ifstream sample(ORVANE_SAMPLE_DATA "/Window/InGameChat.wnd", std::ios::binary);
        std::stringstream layout;
        layout << sample.rdbuf();
        write("InGameChat.wnd", layout.str());
        TheNetwork = &network;
        TheGameInfo = &setup;
        TheInGameUI = &ui;
        // Apart from Bertha, the names here differ from those given to the network fake below.
        // Slot 3 is "Someone" in the game info and "Carl" on the network, so a vote against Carl
        // can only be found through the network's name.
        for (int slot = 0; slot < 4; ++slot)
            setup.slotAt(slot)->setState(SLOT_PLAYER, UnicodeString(slot == 2 ? u"Bertha" : u"Someone"), 0);
        network.names[2] = UnicodeString(u"Bertha");
        network.connected[2] = true;
        network.connected[3] = true;
        network.names[3] = UnicodeString(u"Carl");
        network.names[1] = UnicodeString(u"Me"); // the local slot
        network.connected[1] = true;
        network.names[0] = UnicodeString(u"Gone"); // not connected
    }
    ~InGameChatTest() override
    {
        // The chat goes first, while the fakes it was opened with are still installed and the
        // fixture's window manager still exists.
        destroyInGameChat();
        TheNetwork = m_saved.network;
        TheGameInfo = m_saved.info;
        TheInGameUI = m_saved.ui;
    }

    GameWindow* find(const char* name) const
    {
        return world.manager.getWindowById(nullptr, TheNameKeyGenerator->nameToKey(name));
    }
    GameWindow* entry() const { return find("InGameChat.wnd:TextEntryChat"); }
    void type(const char16_t* line) { textEntryPut(entry(), UnicodeString(line)); }
    // Enter in the entry, then the same key press seen by the key bindings.
    void pressEnter()
    {
        // The order matters. The entry's message sends the line and closes the chat, and
        // sendInGameChat opens a closed chat, so the second call checks that one key press does
        // not open it again.
        InGameChatSystem(find("InGameChat.wnd:InGameChatParent"), WMSG_ENTRY_DONE, pointerParameter(entry()), 0);
        sendInGameChat();
    }
    std::string label() const { return narrow(staticTextContents(find("InGameChat.wnd:StaticTextChatType"))); }

    LogicTestHarness h;
    ChatNetwork network;
    SkirmishGameInfo setup;
    ShownMessages ui;

private:
    struct {
        NetworkInterface* network;
        GameInfo* info;
        InGameUI* ui;
    } m_saved;
};

TEST_F(InGameChatTest, EnterSendsTheLineOnceClosesTheChatAndDoesNotReopenIt)
{
    sendInGameChat(); // a chat key opens it
    ASSERT_TRUE(isInGameChatOpen());
    EXPECT_EQ(label(), "Chat:Everyone");
    // The spaces around the line must be gone in what is sent, while the one between the words
    // stays.
    type(u"  hello there ");
    pressEnter();
    EXPECT_FALSE(isInGameChatOpen());
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].text, "hello there");
    // The next press opens it again, empty.
    sendInGameChat();
    EXPECT_TRUE(isInGameChatOpen());
    EXPECT_EQ(narrow(textEntryContents(entry())), "");
}

TEST_F(InGameChatTest, SlashKickOrRemoveWithANameStartsAVoteOtherLinesAreChat)
{
    // Each case names the line typed and what it must cause: slots voted on, chat lines sent and
    // message labels shown. An empty list means that nothing of that kind may happen.
    struct Case {
        const char16_t* line;
        std::vector<int32_t> votes;
        std::vector<std::string> sent;
        std::vector<std::string> messages;
    };
    // The command and the name match in any letter case, and extra spaces around the name are
    // ignored. The command must end at a space: "/kickbertha" goes out as ordinary chat, while
    // "/remove" alone is a command lacking its name and shows the usage text.
    const Case cases[] = {
        {u"/KICK bertha", {2}, {}, {}},
        {u"/remove   CARL ", {3}, {}, {}},
        {u"/kickbertha", {}, {"/kickbertha"}, {}},
        {u"/other bertha", {}, {"/other bertha"}, {}},
        {u"/remove", {}, {}, {"ORV:RemoveUsage"}},
        {u"/kick Nobody", {}, {}, {"ORV:RemoveUnknown"}},
        {u"/kick me", {}, {}, {"ORV:RemoveUnknown"}},   // the local slot never matches
        {u"/kick gone", {}, {}, {"ORV:RemoveUnknown"}}, // nor a slot whose player is not connected
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so the records are emptied first; otherwise a case would
        // also see the results of those before it.
        network.votes.clear();
        network.sent.clear();
        ui.shown.clear();
        openInGameChat();
        type(c.line);
        pressEnter();
        std::vector<std::string> sent;
        for (const ChatNetwork::Line& line : network.sent)
            sent.push_back(line.text);
        const std::string name = narrow(UnicodeString(c.line));
        EXPECT_EQ(network.votes, c.votes) << name;
        EXPECT_EQ(sent, c.sent) << name;
        EXPECT_EQ(ui.shown, c.messages) << name;
    }
    // The name is found and the vote is cast, but the network answers false, which has to give a
    // message of its own rather than the one for an unknown name.
    network.refuse = true;
    ui.shown.clear();
    openInGameChat();
    type(u"/kick Bertha");
    pressEnter();
    EXPECT_EQ(ui.shown, std::vector<std::string>{"ORV:RemoveRefused"});
}

TEST_F(InGameChatTest, EscKeepsTheTypedLineAndTheClearButtonEmptiesIt)
{
    openInGameChat();
    type(u"half a line");
    GameWindow* parent = find("InGameChat.wnd:InGameChatParent");
    EXPECT_EQ(InGameChatInput(parent, WMSG_KEY, KEY_ESC, KEY_BIT_DOWN), MSG_HANDLED);
    EXPECT_FALSE(isInGameChatOpen());
    openInGameChat();
    EXPECT_EQ(narrow(textEntryContents(entry())), "half a line");

    GameWindow* clear = find("InGameChat.wnd:ButtonClear");
    ASSERT_NE(clear, nullptr);
    // Imitates a click on the button: the parent's system callback gets the button's window as the
    // first value and its id as the second.
    InGameChatSystem(parent, WMSG_SELECTED, pointerParameter(clear), static_cast<WindowMsgData>(clear->getId()));
    EXPECT_EQ(narrow(textEntryContents(entry())), "");
    // Closing and reopening shows that clearing also holds for the next opening, and that the line
    // kept by Esc does not come back.
    closeInGameChat();
    openInGameChat();
    EXPECT_EQ(narrow(textEntryContents(entry())), "");
    // Keys typed into the chat never reach the game.
    EXPECT_EQ(InGameChatInput(parent, WMSG_KEY, 0x1E, KEY_BIT_DOWN), MSG_HANDLED);
}

TEST_F(InGameChatTest, ALineToEveryoneSkipsMutedSlotsAndOneToAlliesOnlyMutualAllies)
{
    // Mutes every slot but the local one. The mask has one bit for each slot, so only 1 << 1 =
    // 0x02 is left.
    for (int slot = 0; slot < 8; ++slot)
        setup.slotAt(slot)->setMuted(slot != 1);
    openInGameChat();
    type(u"hi all");
    pressEnter();
    ASSERT_EQ(network.sent.size(), 1u);
    EXPECT_EQ(network.sent[0].mask, 0x02) << "only the local slot";

    // Slots 1 and 2 are allied in both directions, slot 3 in one only, so the mask is 0x02 | 0x04
    // = 0x06. Slot 2 is still muted from above, which shows that muting does not narrow a line to
    // allies.
    h.players.setRelation(1, 2, ALLIES);
    h.players.setRelation(2, 1, ALLIES);
    h.players.setRelation(1, 3, ALLIES); // not mutual
    openInGameChat();
    // The type is changed while the chat is open, and the label has to follow without a reopening.
    setInGameChatType(INGAME_CHAT_ALLIES);
    EXPECT_EQ(label(), "Chat:Allies");
    type(u"hi friends");
    pressEnter();
    ASSERT_EQ(network.sent.size(), 2u);
    EXPECT_EQ(network.sent[1].mask, 0x06);
}

TEST_F(InGameChatTest, AnObserverSeesTheObserversLabelAndAReplaySendsNothing)
{
    h.players.player(1).observer = true;
    openInGameChat();
    EXPECT_EQ(label(), "Chat:Observers");
    closeInGameChat();

    // In a replay the chat key must not even open the window, so no line can be typed.
    h.logic.setGameMode(GAME_REPLAY);
    sendInGameChat();
    EXPECT_FALSE(isInGameChatOpen());
}

} // namespace
} // namespace Tests
