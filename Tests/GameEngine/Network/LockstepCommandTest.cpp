// Lockstep commands, command lists and the packing of game messages.
#include "GameEngine/Network/GameMessageParser.h"
#include "GameEngine/Network/NetCommandList.h"
#include "GameEngine/Network/NetCommandMsg.h"
#include "Tests/Support/LockstepSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Tests::CommandHandle;
using Tests::gameCommand;

// The handle takes over the reference the new command starts with, so the command lives until the
// handle and every list holding it have let go.
CommandHandle frameCommand(uint32_t player, uint16_t id)
{
    CommandHandle command(new NetFrameCommandMsg);
    command->setPlayerSlot(player);
    command->setCommandId(id);
    return command;
}

// Reads sortNumber rather than the command id, so that acknowledgements show up under the id they
// acknowledge. Only the forward links are walked.
std::vector<uint16_t> idsOf(const NetCommandList& list)
{
    std::vector<uint16_t> ids;
    for (const NetCommandRef* at = list.getFirstMessage(); at != nullptr; at = at->getNext())
        ids.push_back(at->getCommand()->sortNumber());
    return ids;
}

// Stands in for the lookup from side name to player index: slot 2 asks for "player2" and gets 6,
// any other side gets -1.
int32_t sideOfPlayerTwo(const char* side)
{
    return std::strcmp(side, "player2") == 0 ? 6 : -1;
}

// ---- Commands.

TEST(NetCommandMsgTest, IdCounterStartsAt64001AndWrapsToZero)
{
    // A fresh process: other tests in this program draw ids too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test program anew for the child, so the counter has not been
    // drawn from yet. The child draws 64001 up to 65535, then expects 0 and 1. Its exit status
    // carries the result back to the parent, which sees none of the child's variables.
    EXPECT_EXIT(
        {
            bool ok = nextCommandId() == 64001;
            uint16_t id = 64001;
            while (id != 65535)
                id = nextCommandId();
            ok = ok && nextCommandId() == 0 && nextCommandId() == 1;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(NetCommandMsgTest, ConstructionDefaultsAndClassifications)
{
    NetRunAheadCommandMsg runAhead;
    EXPECT_EQ(runAhead.getRunAhead(), 20);
    EXPECT_EQ(runAhead.getFrameRate(), 30);
    // A new command already counts one reference, the creator's.
    EXPECT_EQ(runAhead.getRefCount(), 1);
    EXPECT_EQ(CommandHandle(new NetCommandMsg)->getCommandType(), -1);

    int idTypes = 0, direct = 0, frameBound = 0;
    // Starts at -1, the type of a plain NetCommandMsg, and runs on to 40 so that numbers without a
    // wire row are asked about too. Each predicate adds 0 or 1 to its total.
    for (int type = -1; type <= 40; ++type) {
        idTypes += needsCommandId(type);
        direct += bypassesRouter(type);
        frameBound += isFrameBound(type);
        // Exactly the types whose wire rows carry an id need one.
        const CommandWireFormat* row = findCommandWireFormat(type);
        EXPECT_EQ(needsCommandId(type), row != nullptr && std::strchr(row->packetOrder, 'C') != nullptr) << type;
        if (row != nullptr) {
            CommandHandle command = Tests::sampleCommand(type);
            EXPECT_EQ(command->getCommandType(), type);
        }
    }
    // These totals pin the classification: a new command type, or one moved to another class, has
    // to change them here as well.
    EXPECT_EQ(idTypes, 20);
    EXPECT_EQ(direct, 10);
    EXPECT_EQ(frameBound, 7);
    EXPECT_TRUE(bypassesRouter(NET_COMMAND_FILE) && !bypassesRouter(NET_COMMAND_GAME));
    EXPECT_TRUE(isFrameBound(NET_COMMAND_PLAYER_RETURN) && !isFrameBound(NET_COMMAND_CHAT));
}

TEST(NetCommandMsgTest, AcknowledgementSortsByTheAcknowledgedIdAndDescribesNothing)
{
    CommandHandle acked = gameCommand(4, 900);
    NetAckStage1CommandMsg ack(*acked);
    // The slot set here is the sender's. It leaves the acknowledged player alone, which stays 4,
    // taken from the command passed to the constructor.
    ack.setPlayerSlot(1);
    EXPECT_EQ(ack.getCommandId(), 0);
    EXPECT_EQ(ack.sortNumber(), 900);
    EXPECT_EQ(ack.getAckedPlayer(), 4);
    EXPECT_TRUE(ack.describe().isEmpty());

    auto* game = static_cast<NetGameCommandMsg*>(acked.get());
    game->setMessageType(MSG_LOGIC_CRC);
    EXPECT_EQ(game->describe(), "Type:MSG_LOGIC_CRC");
}

TEST(NetCommandMsgTest, GameMessageConversionKeepsArgumentsAndTakesThePlayerFromTheSide)
{
    // The message is made for player 0, a value none of the cases below expects back: the command
    // keeps the arguments, and the player is worked out anew from the slot.
    GameMessage message(MSG_SELF_DESTRUCT, 0);
    message.pushBoolean(true);
    message.pushLocation({1.0f, 2.0f, 3.0f});
    message.pushInteger(-5);
    NetGameCommandMsg command(message);
    EXPECT_EQ(command.getMessageType(), MSG_SELF_DESTRUCT);
    ASSERT_EQ(command.getArgumentCount(), 3);

    const struct {
        uint32_t slot;
        PlayerIndexBySideSource source;
        // Without a source the player is -1. With one, slot 2 becomes "player2" and so 6, while
        // slot 3 names a side the source doesn't know and gives -1.
        int32_t player;
    } cases[] = {{2, nullptr, -1}, {2, sideOfPlayerTwo, 6}, {3, sideOfPlayerTwo, -1}};
    for (const auto& c : cases) {
        setPlayerIndexBySideSource(c.source);
        command.setPlayerSlot(c.slot);
        // The caller owns the message toGameMessage returns. The source has to be set before this
        // call, since the player index is looked up during the conversion.
        std::unique_ptr<GameMessage> rebuilt(command.toGameMessage());
        EXPECT_EQ(rebuilt->getPlayerIndex(), c.player) << c.slot;
        ASSERT_EQ(rebuilt->getArgumentCount(), 3);
        EXPECT_TRUE(rebuilt->booleanAt(0));
        EXPECT_EQ(rebuilt->locationAt(1).z, 3.0f);
        EXPECT_EQ(rebuilt->integerAt(2), -5);
    }
    // The source is shared by the whole program, so it is cleared before other tests convert
    // commands.
    setPlayerIndexBySideSource(nullptr);

    // An argument of an unknown type is left out; no arguments give none.
    NetGameCommandMsg odd;
    // The timestamp added after the unknown argument ends up at index 0: the gap is closed, not
    // kept as an empty place.
    odd.addArgument(static_cast<GameMessageArgumentType>(12), GameMessageArgumentValue());
    odd.addArgument(ARG_TIMESTAMP, GameMessageArgumentValue());
    std::unique_ptr<GameMessage> rebuilt(odd.toGameMessage());
    EXPECT_EQ(rebuilt->getArgumentCount(), 1);
    EXPECT_EQ(rebuilt->argumentTypeAt(0), ARG_TIMESTAMP);
    EXPECT_EQ(std::unique_ptr<GameMessage>(NetGameCommandMsg().toGameMessage())->getArgumentCount(), 0);
}

TEST(NetCommandMsgTest, GameCommandHoldsNoMoreArgumentsThanAMessageTakes)
{
    NetGameCommandMsg command;
    for (int i = 0; i < GameMessage::MAX_ARGUMENTS; ++i)
        ASSERT_TRUE(command.addArgument(ARG_BOOLEAN, GameMessageArgumentValue()));
    // The limit is 255, so the 256th argument is refused with false and the 255 already held
    // remain. A run's count in the packed body is a single byte, which can't hold more either.
    EXPECT_FALSE(command.addArgument(ARG_BOOLEAN, GameMessageArgumentValue()));
    EXPECT_EQ(std::unique_ptr<GameMessage>(command.toGameMessage())->getArgumentCount(), 255);
}

TEST(NetCommandMsgTest, CommandHeldByAListAndItsCreatorDiesAtTheSecondRelease)
{
    MemoryPool* pool = NetChatCommandMsg::getClassMemoryPool();
    // Usage is compared with this starting value, as other commands may still hold blocks of the
    // pool.
    const std::size_t before = pool->getUsedBlockCount();
    // A raw pointer, not a handle, so that the creator's reference can be given up by hand below.
    // Creator and list make two; release leaves the list's one and the block stays in use; reset
    // drops that and the block returns to the pool.
    auto* chat = new NetChatCommandMsg;
    chat->setCommandId(5);
    auto list = std::make_unique<NetCommandList>();
    ASSERT_NE(list->addMessage(chat), nullptr);
    EXPECT_EQ(chat->getRefCount(), 2);
    chat->release();
    EXPECT_EQ(pool->getUsedBlockCount(), before + 1);
    list->reset();
    EXPECT_EQ(pool->getUsedBlockCount(), before);
}

TEST(NetCommandMsgTest, FilePathsAreHeldPortable)
{
    NetFileAnnounceCommandMsg announce;
    announce.setPath("Maps\\River Crossing\\River Crossing.map");
    EXPECT_EQ(announce.getPortablePath(), "maps\\river crossing\\river crossing.map");
    EXPECT_EQ(announce.getPath(), "maps\\river crossing\\river crossing.map");
    NetFileCommandMsg file;
    // setPortablePath stores the text as given, and the lower case appears only when getPath reads
    // it. setPath above lowers it on the way in, so there both getters agree.
    file.setPortablePath("Save\\x.map");
    EXPECT_EQ(file.getPortablePath(), "Save\\x.map");
    EXPECT_EQ(file.getPath(), "save\\x.map");
}

// ---- Lists.

TEST(NetCommandListTest, OrdersByTypePlayerAndId)
{
    NetCommandList list;
    CommandHandle a = gameCommand(1, 10), b = frameCommand(1, 11), c = gameCommand(1, 12);
    NetCommandRef* first = list.addMessage(a.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list.getFirstMessage(), first);
    EXPECT_EQ(list.getLastMessage(), first);
    EXPECT_EQ(list.getLastInserted(), first);
    list.addMessage(b.get());
    list.addMessage(c.get());
    // Type outranks id: the frame command with id 11 goes ahead of the game command with id 10,
    // though it was added later.
    EXPECT_EQ(idsOf(list), (std::vector<uint16_t>{11, 10, 12}));
    EXPECT_EQ(list.getFirstMessage()->getCommand()->getCommandType(), NET_COMMAND_FRAME);

    // Players order within a type.
    CommandHandle other = gameCommand(0, 50);
    // Id 50 of player 0 goes before id 10 of player 1, but stays behind player 1's frame command,
    // since type is compared before player.
    list.addMessage(other.get());
    EXPECT_EQ(idsOf(list), (std::vector<uint16_t>{11, 50, 10, 12}));

    // Acknowledgements order by the id they acknowledge, also where their own ids rise (a packet's
    // header state gives them whatever id it holds).
    NetCommandList acks;
    // The acknowledged command is a temporary that is gone after this statement, so the
    // acknowledgement has to keep the player and id as its own values.
    CommandHandle late(new NetAckBothCommandMsg(*gameCommand(1, 30)));
    CommandHandle early(new NetAckBothCommandMsg(*gameCommand(1, 20)));
    // Sorted by their own ids, 5 and 6, the two would come out as 30, 20.
    late->setCommandId(5);
    early->setCommandId(6);
    acks.addMessage(late.get());
    acks.addMessage(early.get());
    EXPECT_EQ(idsOf(acks), (std::vector<uint16_t>{20, 30}));
}

TEST(NetCommandListTest, RefusesDuplicatesAtTheirPlace)
{
    NetCommandList list;
    CommandHandle game = gameCommand(2, 40);
    ASSERT_NE(list.addMessage(game.get()), nullptr);
    EXPECT_EQ(game->getRefCount(), 2);
    EXPECT_EQ(list.addMessage(game.get()), nullptr);
    EXPECT_EQ(list.addMessage(nullptr), nullptr);
    EXPECT_EQ(list.length(), 1);
    // A refused command gains no reference, so the count is still the handle's and the list's.
    EXPECT_EQ(game->getRefCount(), 2);

    // Acknowledgements: equal by type, player, acked player and id.
    CommandHandle acked = gameCommand(1, 7);
    NetAckStage1CommandMsg* stage1 = new NetAckStage1CommandMsg(*acked);
    NetAckStage1CommandMsg* stage1Again = new NetAckStage1CommandMsg(*acked);
    NetAckBothCommandMsg* both = new NetAckBothCommandMsg(*acked);
    // The handles take over the creator's references. The raw pointers stay usable beside them for
    // calls that need the concrete type.
    CommandHandle h1(stage1), h2(stage1Again), h3(both);
    EXPECT_TRUE(isSameNetCommand(*stage1, *stage1Again));
    EXPECT_FALSE(isSameNetCommand(*stage1, *both));
    ASSERT_NE(list.addMessage(stage1), nullptr);
    EXPECT_EQ(list.addMessage(stage1Again), nullptr);
    // Same player and same acknowledged id as the entry already listed, but another type, so it is
    // no duplicate.
    EXPECT_NE(list.addMessage(both), nullptr);

    // Keep-alives are never equal; id and id-less commands never are.
    CommandHandle alive1(new NetKeepAliveCommandMsg), alive2(new NetKeepAliveCommandMsg);
    EXPECT_NE(list.addMessage(alive1.get()), nullptr);
    EXPECT_NE(list.addMessage(alive2.get()), nullptr);
    EXPECT_FALSE(isSameNetCommand(*alive1, *game));
    // One game command, two acknowledgements and two keep-alives; the three refused adds left
    // nothing behind.
    EXPECT_EQ(list.length(), 5);
}

TEST(NetCommandListTest, FindsByIdAndBySameness)
{
    NetCommandList list;
    CommandHandle frame = frameCommand(3, 20);
    CommandHandle acked = gameCommand(3, 21);
    CommandHandle ack(new NetAckBothCommandMsg(*acked));
    list.addMessage(ack.get());
    NetCommandRef* frameRef = list.addMessage(frame.get());

    // Id types match whatever their type; acknowledgements never match an id.
    EXPECT_EQ(list.findMessage(*gameCommand(3, 20)), frameRef);
    EXPECT_EQ(list.findMessage(*gameCommand(4, 20)), nullptr);
    // The id comes first and the player second here, the reverse of gameCommand and frameCommand.
    EXPECT_EQ(list.findCommandById(20, 3), frameRef);
    // Id 21 is present only as the id that the listed acknowledgement answers, and that doesn't
    // count as a match.
    EXPECT_EQ(list.findCommandById(21, 3), nullptr);
    EXPECT_EQ(list.findCommandById(20, 4), nullptr);
}

TEST(NetCommandListTest, RemovingTheLastInsertedMovesTheHint)
{
    NetCommandList list;
    // Added as 1, 3, 2, so the last one inserted lands in the middle and has a neighbour on both
    // sides when it is removed.
    CommandHandle a = gameCommand(1, 1), b = gameCommand(1, 3), c = gameCommand(1, 2);
    list.addMessage(a.get());
    list.addMessage(b.get());
    NetCommandRef* middle = list.addMessage(c.get());
    ASSERT_EQ(list.getLastInserted(), middle);
    // The hint moves on to the entry after the removed one, here id 3. Removal only unlinks and
    // clears the entry's links; the caller then owns it and must delete it.
    list.removeMessage(middle);
    EXPECT_EQ(list.getLastInserted()->getCommand()->getCommandId(), 3);
    EXPECT_EQ(middle->getNext(), nullptr);
    EXPECT_EQ(middle->getPrev(), nullptr);
    delete middle;
    NetCommandRef* last = list.getLastInserted();
    // Id 3 is at the end, so no entry follows and the hint becomes null although id 1 is still
    // listed.
    list.removeMessage(last);
    delete last;
    EXPECT_EQ(list.getLastInserted(), nullptr);
    EXPECT_EQ(list.getLastMessage()->getCommand()->getCommandId(), 1);

    // With no hint the walk still places every command.
    CommandHandle d = gameCommand(1, 0), e = gameCommand(1, 5);
    list.addMessage(e.get());
    list.addMessage(d.get());
    EXPECT_EQ(idsOf(list), (std::vector<uint16_t>{0, 1, 5}));
}

TEST(NetCommandListTest, IdsAcrossTheWrapKeepTheirOrderInEveryInsertionOrder)
{
    // Must start in ascending order: next_permutation stops after the highest arrangement, so any
    // other start would skip some of the 4! = 24 orders.
    std::array<uint16_t, 4> ids = {0, 1, 65534, 65535};
    int orders = 0;
    do {
        NetCommandList list;
        std::vector<CommandHandle> commands;
        for (uint16_t id : ids) {
            commands.push_back(gameCommand(1, id));
            ASSERT_NE(list.addMessage(commands.back().get()), nullptr);
        }
        // A plain numeric comparison would give 0, 1, 65534, 65535. Ids that have wrapped past
        // 65535 count as later than those just before it, whichever was added first.
        EXPECT_EQ(idsOf(list), (std::vector<uint16_t>{65534, 65535, 0, 1})) << ids[0] << ' ' << ids[1] << ' ' << ids[2];
        ++orders;
    } while (std::next_permutation(ids.begin(), ids.end()));
    EXPECT_EQ(orders, 24);
}

TEST(NetCommandListTest, AppendListCopiesRelayMasksAndSkipsDuplicates)
{
    NetCommandList source, target;
    CommandHandle a = gameCommand(1, 5), b = gameCommand(1, 6);
    source.addMessage(a.get())->setRelayMask(0x0C);
    source.addMessage(b.get())->setRelayMask(0x03);
    // Added without a mask, so the entry's relay mask is 0. The append meets the same command with
    // mask 0x0C and skips it whole: the masks are not merged.
    target.addMessage(a.get());
    target.appendList(source);
    EXPECT_EQ(target.length(), 2);
    EXPECT_EQ(target.getFirstMessage()->getRelayMask(), 0);
    EXPECT_EQ(target.getLastMessage()->getRelayMask(), 0x03);
    // Appending leaves the source's entries in place, and the target gets entries of its own for
    // the same commands.
    EXPECT_EQ(source.length(), 2);
}

// ---- Game message packing.

std::vector<uint8_t> gameBody(const GameMessage& message)
{
    NetGameCommandMsg command(message);
    // With no buffer the writer only counts, which gives the exact size for the second pass. Both
    // passes must go through the same function, or size and content would drift apart.
    CommandWriter measure(nullptr, 0);
    writeGameCommandBody(measure, command);
    std::vector<uint8_t> bytes(measure.length());
    CommandWriter writer(bytes.data(), bytes.size());
    writeGameCommandBody(writer, command);
    return bytes;
}

CommandHandle readBody(const std::vector<uint8_t>& bytes, std::size_t* consumed = nullptr)
{
    // The reader advances this variable as it goes, so it tells how far reading got even when the
    // body is refused and the command is null.
    std::size_t position = 0;
    CommandReader reader(bytes.data(), bytes.size(), position);
    CommandHandle command(readGameCommandBody(reader));
    if (consumed != nullptr)
        *consumed = position;
    return command;
}

std::vector<std::pair<int32_t, int32_t>> runsOf(const GameMessage& message)
{
    std::vector<std::pair<int32_t, int32_t>> runs;
    // The parser groups neighbouring arguments of equal type into a linked chain of runs. The
    // expectation after the walk checks that the stored count matches the chain for every message
    // passed in.
    const GameMessageParser parser(message);
    for (const GameMessageParserArgumentType* run = parser.getFirstRun(); run != nullptr; run = run->next)
        runs.emplace_back(run->argumentType, run->argumentCount);
    EXPECT_EQ(parser.getRunCount(), static_cast<int32_t>(runs.size()));
    return runs;
}

TEST(GameMessageParserTest, RunsAndBodySizes)
{
    GameMessage empty(MSG_LOGIC_CRC, 0);
    // Four bytes of message type and one for the number of runs, here zero.
    EXPECT_EQ(gameBody(empty).size(), 5u);
    EXPECT_TRUE(runsOf(empty).empty());

    GameMessage mixed(MSG_SELF_DESTRUCT, 0);
    mixed.pushInteger(1);
    mixed.pushInteger(2);
    mixed.pushReal(0.5f);
    mixed.pushBoolean(true);
    using Runs = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(runsOf(mixed), (Runs{{0, 2}, {1, 1}, {2, 1}}));
    const std::vector<uint8_t> body = gameBody(mixed);
    // 4 bytes of type, 1 for the run count and 3 runs of 2 bytes make 11; two integers, a real and
    // a boolean add 4 + 4 + 4 + 1 = 13. Byte 4 is the run count and byte 23 the boolean, the last
    // value.
    ASSERT_EQ(body.size(), 24u);
    EXPECT_EQ(body[4], 3);
    EXPECT_EQ(body[23], 1);

    GameMessage alternating(MSG_SELF_DESTRUCT, 0);
    alternating.pushInteger(1);
    alternating.pushReal(1.0f);
    alternating.pushInteger(2);
    // Only neighbours are joined: the two integers are split by the real and make a run each.
    EXPECT_EQ(runsOf(alternating).size(), 3u);

    GameMessage locations(MSG_SELF_DESTRUCT, 0);
    for (int i = 0; i < 255; ++i)
        locations.pushLocation({float(i), 0.0f, 1.0f});
    EXPECT_EQ(runsOf(locations), (Runs{{6, 255}}));
    const std::vector<uint8_t> long_body = gameBody(locations);
    // A location takes 12 bytes, so 255 of them take 3060, after the type, the run count and a
    // single run.
    EXPECT_EQ(long_body.size(), 4u + 1 + 2 + 3060);
    CommandHandle back = readBody(long_body);
    ASSERT_NE(back, nullptr);
    std::unique_ptr<GameMessage> rebuilt(static_cast<NetGameCommandMsg&>(*back).toGameMessage());
    EXPECT_EQ(rebuilt->getArgumentCount(), 255);
    EXPECT_EQ(rebuilt->locationAt(254).x, 254.0f);
}

TEST(GameMessageParserTest, ReaderRefusesShortBodiesAndTooManyArguments)
{
    MemoryPool* pool = NetGameCommandMsg::getClassMemoryPool();
    const std::size_t before = pool->getUsedBlockCount();

    GameMessage mixed(MSG_SELF_DESTRUCT, 0);
    mixed.pushInteger(1);
    mixed.pushReal(0.5f);
    std::vector<uint8_t> body = gameBody(mixed);
    // The last value, a real, is now one byte short, so the whole body is refused rather than read
    // in part.
    body.pop_back();
    EXPECT_EQ(readBody(body), nullptr);

    // Runs of 200 and 56 promise 256 arguments: refused before any value, although all are there.
    std::vector<uint8_t> tooMany = {0x10, 0x27, 0, 0, 2, ARG_BOOLEAN, 200, ARG_BOOLEAN, 56};
    tooMany.resize(tooMany.size() + 256, 1);
    std::size_t consumed = 0;
    EXPECT_EQ(readBody(tooMany, &consumed), nullptr);
    // 4 bytes of type, 1 run count and two runs of 2 bytes: reading stopped right after the runs,
    // before the first value.
    EXPECT_EQ(consumed, 9u);
    // 200 + 55 = 255 is just allowed. One of the 256 value bytes is then left over, and the reader
    // accepts that.
    tooMany[8] = 55;
    EXPECT_NE(readBody(tooMany), nullptr);

    // Refused bodies must give back any command taken from the pool while reading, and the
    // accepted one went with its temporary handle.
    EXPECT_EQ(pool->getUsedBlockCount(), before);
}

TEST(GameMessageParserTest, UnknownArgumentTypesTakeNoBytes)
{
    // Type 12 three times, then two booleans.
    const std::vector<uint8_t> body = {0x10, 0x27, 0, 0, 2, 12, 3, ARG_BOOLEAN, 2, 1, 0};
    std::size_t consumed = 0;
    CommandHandle command = readBody(body, &consumed);
    ASSERT_NE(command, nullptr);
    // 4 + 1 + 2 * 2 + 2 = 11 bytes. Had the three unknown arguments been given any bytes, the
    // booleans would have been read from the wrong place or run past the end.
    EXPECT_EQ(consumed, body.size());
    const auto& game = static_cast<NetGameCommandMsg&>(*command);
    EXPECT_EQ(game.getMessageType(), 10000);
    ASSERT_EQ(game.getArgumentCount(), 2);
    EXPECT_EQ(game.getFirstArgument()->type, ARG_BOOLEAN);
    EXPECT_TRUE(game.getFirstArgument()->value.boolean());
}

} // namespace
