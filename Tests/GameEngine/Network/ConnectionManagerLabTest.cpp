// Four peers through their connection managers over a lossy in-memory network: every peer hands
// over the same commands for every frame, and those are exactly what the senders sent. Some game
// commands (255 arguments) and every chat (255 units) are too large for one packet and travel split.
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/LockstepLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <tuple>
#include <vector>

using namespace Tests;

namespace {

constexpr int Peers = 4;
constexpr uint32_t Frames = 3000;
// Frames 0 to 29 carry no commands; the first frame a peer issues for is 30.
constexpr uint32_t RunAhead = 30;

// (issuer, frame, message type, first argument, digest of every argument)
using Entry = std::tuple<uint32_t, uint32_t, int32_t, int32_t, uint32_t>;

// Reduces a command to comparable values. The cast is unchecked, so the caller must pass game
// commands only. Multiplying the digest by 31 at each step makes the order of the arguments count,
// and starting from their number makes a lost one show.
Entry entryOf(const NetCommandMsg& command)
{
    const auto& game = static_cast<const NetGameCommandMsg&>(command);
    const GameMessageArgument* first = game.getFirstArgument();
    uint32_t digest = uint32_t(game.getArgumentCount());
    for (const GameMessageArgument* a = first; a != nullptr; a = a->next) {
        uint32_t value = uint32_t(a->value.integer());
        if (a->type == ARG_LOCATION) {
            const Coord3D where = a->value.location(); // whole numbers below 4000
            // The different factors tell x from y: (2, 3) gives 14 + 39 = 53, while (3, 2) gives
            // 21 + 26 = 47. The height is left out because every location in this test has 0
            // there.
            value = uint32_t(where.x) * 7 + uint32_t(where.y) * 13;
        }
        digest = digest * 31 + uint32_t(a->type) + value;
    }
    return {command.getPlayerSlot(), command.getExecutionFrame(), game.getMessageType(),
            first != nullptr ? first->value.integer() : -1, digest};
}

// A chat line of 255 units beginning with its marker.
UnicodeString chatText(const std::string& marker)
{
    // Widens the marker unit by unit, which is enough for its plain ASCII text, and pads it to the
    // full length.
    std::u16string text(marker.begin(), marker.end());
    text.resize(255, u'x');
    return UnicodeString(text.c_str());
}

// Folds each field in with an exclusive-or and a multiplication that wraps, so the result depends
// on the order of the entries. The signed fields pass through uint32_t first, which keeps a
// negative value from filling the upper 32 bits. The hash is only printed; the checks compare the
// logs themselves.
uint64_t hashOf(const std::vector<Entry>& log)
{
    uint64_t hash = 1469598103934665603ull;
    for (const Entry& e : log)
        for (uint64_t v : {uint64_t(std::get<0>(e)), uint64_t(std::get<1>(e)), uint64_t(uint32_t(std::get<2>(e))),
                           uint64_t(uint32_t(std::get<3>(e))), uint64_t(std::get<4>(e))})
            hash = (hash ^ v) * 1099511628211ull;
    return hash;
}

} // namespace

TEST(ConnectionManagerLabTest, EveryPeerHandsOverWhatWasSent)
{
    NetConditionSettings conditions;
    conditions.loss = 10;
    conditions.duplicate = 5;
    conditions.reorder = 10;
    conditions.jitter = 30;
    conditions.seed = 91;
    ManagedLockstepLab lab(Peers, conditions);
    lab.setup();
    // No peer issues anything for these first frames. Without this step every peer would wait at
    // frame 0 for counts that nobody sends.
    for (int p = 0; p < Peers; ++p)
        lab.manager(p).zeroFrames(0, RunAhead);

    // Fixed seeds here and in the network conditions make the draws repeatable.
    std::mt19937 random(91);
    // Holds the last frame each peer has issued for. Starting at 29 makes the first increment give
    // frame 30.
    std::vector<uint32_t> issuedUpTo(Peers, RunAhead - 1);
    std::vector<std::vector<Entry>> handedOver(Peers);
    std::vector<Entry> sent;
    std::vector<std::string> chatsSent;
    int splitCommands = 0;
    int ticks = 0;
    auto allDone = [&] {
        for (int p = 0; p < Peers; ++p)
            if (lab.host(p).frame < Frames)
                return false;
        return true;
    };
    // Each peer issues its commands (and their count) for the frame run-ahead frames past its own,
    // before that frame can run.
    auto issue = [&](int p) {
        ConnectionManager& manager = lab.manager(p);
        const LabHost& host = lab.host(p);
        // At host frame 0 the loop issues frame 30 and stops, as 30 < 0 + 30 is false; at host
        // frame 1 it issues 31. The second condition ends issuing at frame 2999, the last one that
        // runs.
        while (issuedUpTo[p] < host.frame + RunAhead && issuedUpTo[p] + 1 < Frames) {
            const uint32_t frame = ++issuedUpTo[p];
            const int count = int(random() % 3);
            for (int c = 0; c < count; ++c) {
                auto* command = new NetGameCommandMsg();
                command->setMessageType(1000 + int32_t(random() % 50));
                const int32_t number = int32_t(random());
                command->addArgument(ARG_INTEGER, GameMessageArgumentValue::of(&number, sizeof(number)));
                // About one command in twenty is filled up to the argument limit. The loop starts
                // at 1 because the integer above is already the first argument. The coordinates
                // alone take 254 times 12 bytes, far more than one packet holds.
                if (random() % 20 == 0) {
                    ++splitCommands;
                    for (int l = 1; l < GameMessage::MAX_ARGUMENTS; ++l) {
                        // A braced list is evaluated from left to right, so x is drawn before y on
                        // every compiler.
                        const float where[3] = {float(random() % 4000), float(random() % 4000), 0.0f};
                        command->addArgument(ARG_LOCATION, GameMessageArgumentValue::of(where, sizeof(where)));
                    }
                }
                command->setPlayerSlot(uint32_t(p));
                command->setExecutionFrame(frame);
                // Recorded once slot and frame are set, since the entry holds both, and before the
                // command is handed to the manager.
                sent.push_back(entryOf(*command));
                manager.sendGameCommand(command, frame);
            }
            // Follows the frame's last command, because it announces how many there are. It is
            // sent for a frame with no commands as well, or the other peers could not tell that
            // the frame is complete.
            manager.sendFrameInfo(frame);
            if (frame % 97 == uint32_t(p)) {
                // The closing dash keeps one marker from being found inside another: without it,
                // "chat-0-97" would also match the line for frame 970.
                chatsSent.push_back("chat-" + std::to_string(p) + "-" + std::to_string(frame) + "-");
                manager.sendChat(chatText(chatsSent.back()), 0xFF, frame);
            }
        }
    };
    // The limit turns a stalled run into a failure instead of an endless loop. It allows 2000
    // seconds of simulated time.
    while (!allDone() && ticks < 200000) {
        ++ticks;
        lab.lab.clock().advanceMilliseconds(10);
        for (int p = 0; p < Peers; ++p) {
            ConnectionManager& manager = lab.manager(p);
            LabHost& host = lab.host(p);
            // Issuing before the update lets this tick's update send the new commands. It runs
            // again after each executed frame, because the frame to issue for moves along with the
            // host's own.
            issue(p);
            manager.update(true);
            // Several frames may run in one tick, so a peer that was held up by a lost packet can
            // catch up.
            while (host.frame < Frames && manager.allCommandsReady(host.frame, false)) {
                const std::unique_ptr<NetCommandList> commands = manager.getFrameCommandList(host.frame);
                for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext())
                    handedOver[p].push_back(entryOf(*ref->getCommand()));
                ++host.frame;
                issue(p);
            }
        }
    }
    // Ends the test here, as the comparisons below mean nothing for a run that did not finish.
    ASSERT_TRUE(allDone()) << "after " << ticks << " ticks";

    std::vector<Entry> expected = sent;
    const NetConditionSimulator::Statistics totals = [&] {
        NetConditionSimulator::Statistics total;
        for (int p = 0; p < Peers; ++p) {
            const NetConditionSimulator::Statistics& s = lab.manager(p).getTransport()->simulator().statistics();
            total.received += s.received;
            total.lost += s.lost;
            total.duplicated += s.duplicated;
        }
        return total;
    }();
    std::printf("%d split game commands, %zu chats\n", splitCommands, chatsSent.size());
    for (int p = 0; p < Peers; ++p) {
        // Every chat line shows once on every peer (the sender's own at once).
        std::vector<std::string> shown;
        // A line shown twice puts its marker into the list twice, so the comparison catches
        // repeats as well as lost lines.
        for (const std::string& call : lab.host(p).calls)
            for (const std::string& marker : chatsSent)
                if (call.find(marker) != std::string::npos)
                    shown.push_back(marker);
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> allChats = chatsSent;
        std::sort(allChats.begin(), allChats.end());
        EXPECT_EQ(shown, allChats) << "peer " << p;
        std::printf("peer %d: %zu commands handed over, log hash %016llx\n", p, handedOver[p].size(),
                    static_cast<unsigned long long>(hashOf(handedOver[p])));
        EXPECT_EQ(handedOver[p].size(), expected.size()) << "peer " << p;
        // Compared unsorted: all peers must hand the commands over in the same order, not merely
        // the same set of them.
        EXPECT_EQ(handedOver[p], handedOver[0]) << "peer " << p;
    }
    uint64_t resent = 0;
    for (int p = 0; p < Peers; ++p)
        for (int other = 0; other < Peers; ++other)
            if (const Connection* connection = lab.manager(p).getConnection(other))
                resent += connection->resentCount();
    std::printf("%d ticks, %llu datagrams received, %llu dropped, %llu duplicated, %llu commands resent\n", ticks,
                static_cast<unsigned long long>(totals.received), static_cast<unsigned long long>(totals.lost),
                static_cast<unsigned long long>(totals.duplicated), static_cast<unsigned long long>(resent));
    // What was handed over is what was sent (the hand-over order within a frame is the list's own).
    std::vector<Entry> handed = handedOver[0];
    // Peer 0 can stand for all, since the logs were compared with its log above. Sorting removes
    // the interleaving of the peers' sends.
    std::sort(handed.begin(), handed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(handed, expected);
}
