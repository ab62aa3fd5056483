// The translator chain: order by priority and addition, messages made during a pass, destroyed
// messages, the dispatcher's filter into the command list, and translator ids.

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records "<name>:<type>" for every message it sees and answers what `decide` says.
class RecordingTranslator : public GameMessageTranslator {
public:
    using Decision = std::function<TranslatorVerdict(GameMessage&)>;
    // `log` is kept by reference, so all translators of a test write into one log and the order
    // between them can be checked. Without a `decide` function the translator only records.
    RecordingTranslator(std::string name, std::vector<std::string>& log, Decision decide = nullptr)
        : m_name(std::move(name)), m_log(log), m_decide(std::move(decide))
    {}
    TranslatorVerdict translate(GameMessage& message) override
    {
        // Recorded before `decide` runs, so a message that is then destroyed still appears, and it
        // appears ahead of those made in response to it.
        m_log.push_back(m_name + ":" + std::to_string(message.getType()));
        return m_decide ? m_decide(message) : VERDICT_KEEP;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    Decision m_decide;
};

class MessageStreamTest : public ::testing::Test {
protected:
    // Both install themselves in their empty slots.
    CommandList commands;
    // Declared after `commands` and so destroyed before it: the list that a pass moves messages
    // into outlives the stream.
    MessageStream stream;
    // Destroyed before `stream`, which owns the translators, so a translator must not write to the
    // log from its destructor.
    std::vector<std::string> log;

    // Walks the list without changing it, so a test can ask repeatedly.
    std::vector<int32_t> commandTypes() const
    {
        std::vector<int32_t> types;
        for (GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next())
            types.push_back(m->getType());
        return types;
    }
};

TEST_F(MessageStreamTest, TranslatorsRunByPriorityAndEqualOnesInAddOrder)
{
    // Added first but run last: the lower priority number goes first, whatever the order of
    // adding.
    stream.addTranslator(std::make_unique<RecordingTranslator>("late", log), 50);
    stream.addTranslator(std::make_unique<RecordingTranslator>("first", log), 10);
    stream.addTranslator(std::make_unique<RecordingTranslator>("second", log), 10);
    stream.newMessage(MSG_DO_STOP);

    stream.runTranslators();

    // 1074 is the number of `MSG_DO_STOP`.
    EXPECT_EQ(log, (std::vector<std::string>{"first:1074", "second:1074", "late:1074"}));
}

TEST_F(MessageStreamTest, MessagesMadeDuringAPassReachTheSameAndEveryLaterTranslator)
{
    // On the raw click the first translator appends an order at the end and inserts a hint right
    // behind the click.
    stream.addTranslator(std::make_unique<RecordingTranslator>("maker", log,
                                                               [this](GameMessage& message) {
                                                                   // The check on the type also ends the pass: the new
                                                                   // messages come back to this same translator, and if
                                                                   // they made further ones it would never reach the
                                                                   // end.
                                                                   if (message.getType() == MSG_RAW_MOUSE_LEFT_CLICK) {
                                                                       stream.newMessage(MSG_DO_MOVETO);
                                                                       stream.newMessageAfter(MSG_DO_MOVETO_HINT,
                                                                                              &message);
                                                                   }
                                                                   return VERDICT_KEEP;
                                                               }),
                         10);
    stream.addTranslator(std::make_unique<RecordingTranslator>("after", log), 20);
    stream.newMessage(MSG_RAW_MOUSE_LEFT_CLICK);
    stream.newMessage(MSG_FRAME_TICK);

    stream.runTranslators();

    // One translator sees the whole stream before the next one starts. The maker meets the hint
    // (171) directly after the click (7), then the tick (1) that was already waiting, then the
    // appended order (1068). The second translator finds all four in that final order.
    EXPECT_EQ(log, (std::vector<std::string>{"maker:7", "maker:171", "maker:1", "maker:1068", "after:7", "after:171",
                                             "after:1", "after:1068"}));
}

TEST_F(MessageStreamTest, ADestroyedMessageReachesNoLaterTranslatorNorTheCommandList)
{
    stream.addTranslator(
        std::make_unique<RecordingTranslator>(
            "eater", log, [](GameMessage& m) { return m.getType() == MSG_DO_STOP ? VERDICT_DESTROY : VERDICT_KEEP; }),
        10);
    stream.addTranslator(std::make_unique<RecordingTranslator>("after", log), 20);
    stream.newMessage(MSG_DO_STOP);
    stream.newMessage(MSG_DO_SCATTER);

    stream.runTranslators();

    // 1074 is missing for "after" because the verdict takes effect within the first translator's
    // turn. 1075 passes through both.
    EXPECT_EQ(log, (std::vector<std::string>{"eater:1074", "eater:1075", "after:1075"}));
    // No dispatcher is added in this test, so whatever survives the translators is moved to the
    // command list unfiltered.
    EXPECT_EQ(commandTypes(), std::vector<int32_t>{MSG_DO_SCATTER});
}

TEST_F(MessageStreamTest, TheDispatcherLeavesOnlyTheLogicsMessagesInEntryOrder)
{
    stream.addTranslator(std::make_unique<GameClientMessageDispatcher>(), GameClientMessageDispatcher::PRIORITY);
    // Wanted and unwanted types alternate, so the result also shows that removing messages does
    // not disturb the order of the others.
    const int32_t entered[] = {MSG_RAW_KEY_DOWN,
                               MSG_FRAME_TICK,
                               MSG_DO_MOVETO_HINT,
                               MSG_BEGIN_NETWORK_MESSAGES,
                               MSG_META_SELECT_ALL,
                               MSG_NEW_GAME,
                               MSG_SNIPE_VEHICLE_HINT,
                               1086,
                               MSG_CLEAR_GAME_DATA,
                               MSG_END_NETWORK_MESSAGES,
                               MSG_TIMESTAMP,
                               999,
                               MSG_INVALID};
    for (const int32_t type : entered)
        stream.newMessage(type);

    stream.runTranslators();

    // The pass leaves nothing behind: a message is either destroyed or moved to the command list.
    EXPECT_TRUE(stream.isEmpty());
    EXPECT_EQ(stream.getLastMessage(), nullptr);
    // The filter goes by number, not by whether a type has a name: the unnamed 1086 stays while
    // the unnamed 999 goes. A plain lower bound would not do either, because `MSG_FRAME_TICK` (1)
    // and `MSG_NEW_GAME` (28) stay although they are below 999.
    EXPECT_EQ(commandTypes(), (std::vector<int32_t>{MSG_FRAME_TICK, MSG_BEGIN_NETWORK_MESSAGES, MSG_NEW_GAME, 1086,
                                                    MSG_CLEAR_GAME_DATA, MSG_END_NETWORK_MESSAGES}));
    // The owner must change with the move, since unlinking goes by it.
    for (GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next())
        EXPECT_EQ(m->getOwner(), &commands);

    commands.reset();
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(MessageStreamTest, TranslatorIdsFindAndDropOnlyTheirOwnEntry)
{
    auto owned = std::make_unique<RecordingTranslator>("a", log);
    // Taken before the move below, which leaves `owned` empty.
    GameMessageTranslator* a = owned.get();
    const uint32_t idA = stream.addTranslator(std::move(owned), 10);
    const uint32_t idB = stream.addTranslator(std::make_unique<RecordingTranslator>("b", log), 10);
    // Ids count up from 1 in the order of adding and are separate from the priority, which is 10
    // for both.
    EXPECT_EQ(idA, 1u);
    EXPECT_EQ(idB, 2u);
    EXPECT_EQ(stream.translatorById(idA), a);

    // The pass that follows shows that both translators are still there, in their old order.
    stream.dropTranslator(77); // unknown: nothing changes
    stream.newMessage(MSG_DO_STOP);
    stream.runTranslators();
    EXPECT_EQ(log, (std::vector<std::string>{"a:1074", "b:1074"}));

    stream.dropTranslator(idA);
    EXPECT_EQ(stream.translatorById(idA), nullptr);
    EXPECT_NE(stream.translatorById(idB), nullptr);
    // Cleared so that the last check sees the second pass alone.
    log.clear();
    stream.newMessage(MSG_DO_STOP);
    stream.runTranslators();
    EXPECT_EQ(log, (std::vector<std::string>{"b:1074"}));
}

TEST_F(MessageStreamTest, TheStreamAndTheCommandListInstallAndClearTheirSlots)
{
    EXPECT_EQ(TheMessageStream, &stream);
    EXPECT_EQ(TheCommandList, &commands);
    {
        // The constructor fills the slot only when it is empty, so the fixture's stream stays
        // installed.
        MessageStream other; // slot taken: stays out of it
        EXPECT_EQ(TheMessageStream, &stream);
    }
    // The inner stream's destructor has run by now. It must leave a slot that holds another stream
    // alone, or `TheMessageStream` would be null here.
    EXPECT_EQ(TheMessageStream, &stream);
}

} // namespace
