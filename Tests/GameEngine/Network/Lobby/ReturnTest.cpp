// Returning to a running game between lobbies on the switch: the host's admission of a returning
// player (refusals, the feed, the network's ticket and state, the confirmation) and the returning
// side (the feed's copy, the game started from it, the stream feed that hands its frames over).

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/Lobby/LobbyMatchStart.h"
#include "GameEngine/Network/Lobby/RejoinRecord.h"
#include "GameEngine/Network/Network.h"
#include "GameEngine/Network/ReturnSnapshot.h"
#include "Tests/GameEngine/Network/Lobby/LobbySessionWorld.h"
#include "Tests/Support/FakeLockstepHost.h"
#include "Tests/Support/NetworkStub.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Tests::SessionWorld;
using Tests::TestLobby;

// The lockstep network of either side: the host's admits seat returns as the test says, the
// returning side's records what the lobby hands it.
class ReturnNetwork final : public Tests::NetworkStub {
public:
    void sendChat(const UnicodeString& text, uint8_t) override { chats.emplace_back(text.str()); }
    // Seat 1 starts as not connected, the state of a dropped player; a test sets it to true to
    // play the moment the seat is live again.
    bool isPlayerConnected(int32_t slot) const override { return connected[std::size_t(slot)]; }
    bool canPlayerReturn(int32_t slot) override { return returnable[std::size_t(slot)]; }
    bool areAllQueuesEmpty() const override { return true; }
    int32_t getPacketRouterSlot() const override { return 2; }
    // Stands for the admission: it notes the seat, gives 90 as the frame count and returns the
    // ticket. A ticket of 0 is the network's refusal.
    uint32_t sendPlayerReturn(int32_t slot, const uint8_t*, uint16_t, const ReturnEndpoint&, uint32_t& count) override
    {
        admissions.push_back(slot);
        count = 90;
        return ticket;
    }
    // While snapshotReady is false the destination is left untouched, so a caller may use the
    // bytes only after true.
    bool getReturnSnapshot(int32_t, uint8_t* destination) const override
    {
        if (!snapshotReady)
            return false;
        snapshot.toBytes(destination);
        return true;
    }
    bool isStreaming() const override { return streaming; }
    // The feed is only pointed at, not owned; streaming stays true until a test clears it to play
    // the end of catching up.
    void beginStream(ReturnFeed* source) override
    {
        feed = source;
        streaming = true;
    }
    // The three numbers are kept as one row per call, so a test can check the values and also how
    // often they were handed over.
    void setStreamStart(uint32_t startFrame, uint32_t frameCount, int32_t router) override
    {
        starts.push_back({startFrame, frameCount, uint32_t(router)});
    }
    void applyStreamSnapshot(const ReturnSnapshot& applied) override { snapshots.push_back(applied); }
    // Takes ownership of the bare pointer; a transport attached earlier is destroyed.
    void attachTransport(Transport* transport) override { attached.reset(transport); }

    std::vector<std::u16string> chats;
    std::array<bool, 8> connected{true, false, true, true, true, true, true, true};
    // Seats not named here are false, so only seat 1 may return.
    std::array<bool, 8> returnable{false, true};
    std::vector<int32_t> admissions;
    uint32_t ticket = 700;
    bool snapshotReady = true;
    ReturnSnapshot snapshot;
    bool streaming = false;
    ReturnFeed* feed = nullptr;
    std::vector<std::array<uint32_t, 3>> starts;
    std::vector<ReturnSnapshot> snapshots;
    std::unique_ptr<Transport> attached;
};

// The running game around the lobbies: the host's recording is a file the test writes ("HDR" and
// the setup text up to a line end, then records of a 32-bit frame number, a length byte and that
// many bytes); the returning side's network is a ReturnNetwork.
class ReturnGame final : public LobbyMatchStart {
public:
    // The lobbies reach the match through this one registered object. The destructor takes it out
    // again, so no pointer to a dead game stays behind for the next test.
    ReturnGame() { setLobbyMatchStart(this); }
    ~ReturnGame() override { setLobbyMatchStart(nullptr); }
    std::unique_ptr<NetworkInterface> makeNetwork() override
    {
        // Ownership goes to the caller, and returning is a plain pointer to the newest network,
        // usable only as long as its new owner keeps it.
        auto made = std::make_unique<ReturnNetwork>();
        returning = made.get();
        return made;
    }
    void setMatchRecord(GameInfo*) override {}
    void endRunningGame() override {}
    void postNewGame() override { ++newGames; }
    std::string recordingPath() override { return recording; }
    std::string replayFolder() override { return folder.path("Replays/"); }
    uint32_t logicFrame() override { return frame; }
    void showInGameMessage(const UnicodeString& text) override { inGameLines.emplace_back(text.str()); }
    bool readReplayStart(std::FILE* file, std::string& setupText) override
    {
        // A header line still being copied has no line end yet and is answered with false, so it
        // counts only once it is whole. "HDRabc" and a line end are 7 characters; less 4 for the
        // mark and the line end, the 3 of "abc" remain.
        char line[1024];
        if (std::fgets(line, sizeof line, file) == nullptr || std::string(line).rfind("HDR", 0) != 0 ||
            std::string(line).back() != '\n')
            return false;
        setupText.assign(line + 3, std::string(line).size() - 4);
        return true;
    }
    bool readRecordedCommand(std::FILE* file, CommandList&) override
    {
        // Reading starts at the length byte, so the frame number in front of it must already have
        // been taken from the file. At the end of the file length is negative: the buffer is then
        // made empty and the call fails. A record of length 0 is valid and adds an empty command.
        const int length = std::fgetc(file);
        std::string bytes(std::size_t(std::max(length, 0)), '\0');
        if (length < 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
            return false;
        commands.push_back(bytes);
        return true;
    }
    // True from the first new game until the clearing; cleared is never reset, so a later new game
    // would not count as running.
    bool isGameRunning() override { return newGames > 0 && !cleared; }
    void postClearGameData() override { cleared = true; }

    // Appends and closes at once, so the bytes are in the file when a lobby next reads it.
    void write(const std::string& bytes) { std::ofstream(recording, std::ios::binary | std::ios::app) << bytes; }
    // Frame number in four bytes, lowest first, then the length: record(3, "bc") is 03 00 00 00 02
    // and the two letters.
    static std::string record(uint32_t frameNumber, const std::string& bytes)
    {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[std::size_t(i)] = char(frameNumber >> (8 * i));
        return out + char(bytes.size()) + bytes;
    }

    Tests::TempFolder folder;
    // Built from folder, which therefore has to be declared above it.
    std::string recording = folder.path("host.rep");
    uint32_t frame = 0;
    int newGames = 0;
    bool cleared = false;
    std::vector<std::u16string> inGameLines;
    std::vector<std::string> commands;
    ReturnNetwork* returning = nullptr;
};

// The host runs the match, Bo is the player who dropped out, and Cy plays Bo's restarted program.
// Cy finds Bo's record because the user data folder is common to the lobbies of the world.
class ReturnWorld : public SessionWorld {
protected:
    // Bo seated in the host's game and his record written; the match started with Bo dropped.
    ReturnWorld()
    {
        // EXPECT and not ASSERT, because a constructor cannot hold the return statement of an
        // ASSERT.
        EXPECT_TRUE(join(*bo, *hostLobby));
        // The record has to be written while Bo is still seated, before the host's match starts
        // without him.
        as(*bo, [&] { bo->writeRejoinRecord(); });
        token = bo->m_returnToken;
        as(*hostLobby, [&] {
            auto owned = std::make_unique<ReturnNetwork>();
            // The plain pointer is taken before ownership moves to the lobby, so tests can go on
            // steering the host's network.
            network = owned.get();
            hostLobby->m_network = std::move(owned);
            hostLobby->currentGame()->setLocalKeyPair(reinterpret_cast<const uint8_t*>(&hostLobby->m_identityKeys));
            hostLobby->currentGame()->startGame(0);
            // With the lobby screen off and a start time stamped, the host behaves as in a running
            // match without going through a real start.
            hostLobby->m_lobbyScreenActive = false;
            hostLobby->m_matchStartTime = GameLobby::stampTime(clock.multimediaTimeMs());
        });
        // The recording begins with the setup text of the host's game, followed by commands at
        // frames 0 and 3, while the logic stands at frame 4.
        game.write("HDR" + std::string(formatGameInfoText(hostLobby->currentGame()).str()) + "\n");
        game.write(ReturnGame::record(0, "a") + ReturnGame::record(3, "bc"));
        game.frame = 4;
    }

    // Bo's program is gone; Cy is the restarted one.
    void tick() { serviceStep(GameLobby::PassIntervalMs, bo); }
    // The condition is tested before every pass, so one that already holds costs no time, and once
    // more at the end. It may run many times and must not change anything.
    template <typename Done>
    bool tickUntil(const Done& done, int passes = 400)
    {
        for (int i = 0; i < passes && !done(); ++i)
            tick();
        return done();
    }
    // Cy, Bo's program started again, runs "/return" from Bo's record; `change` runs once the join
    // is under way. The join result, or 0 once Cy returns.
    template <typename Change>
    int returnCy(const Change& change)
    {
        // Old results are dropped, or a refusal from an earlier case would end the wait at once.
        cy->joinResults.clear();
        as(*cy, [&] { EXPECT_TRUE(cy->returnFromRejoinRecord()); });
        // Runs after the record was read and before any pass, so a change to Cy's token affects
        // the request and is not overwritten by the record.
        change();
        tickUntil([&] { return cy->isReturning() || !cy->joinResults.empty(); });
        // 0 means the return was accepted, -1 that neither side decided within the passes, and any
        // other number is the last join result.
        return cy->isReturning() ? 0 : cy->joinResults.empty() ? -1 : cy->joinResults.back();
    }
    int returnCy()
    {
        return returnCy([] {});
    }
    // The transport's peer id follows from the public key, so Cy has an id of its own, different
    // from Bo's.
    static uint32_t peerIdOf(const TestLobby& lobby) { return peerIdentityFromKey(lobby.m_identityKeys.publicKey); }
    // Looks at what the host's network was asked to send as chat, which is how the players learn
    // of a return.
    bool noticed(const std::u16string& text) const
    {
        return std::count(network->chats.begin(), network->chats.end(), text) != 0;
    }
    bool recordKept() const
    {
        std::ifstream file(global.getUserDataFolder() + "Rejoin.ini");
        return file.good();
    }

    // Declared before the lobbies, so the match object is registered by the time they are fetched,
    // and it is destroyed after the members below it.
    ReturnGame game;
    TestLobby* hostLobby = &hostGame();
    TestLobby* bo = &station(2, u"Bo");
    TestLobby* cy = &station(3, u"Cy");
    ReturnNetwork* network = nullptr;
    std::array<uint8_t, 16> token{};
};

// ---- The host

class ReturnHostTest : public ReturnWorld {};

TEST_F(ReturnHostTest, ReturnsAreRefusedWithoutTheSeatsTokenConsentFeedOrPlaceAndTheRecordStays)
{
    // Result 8 is a refusal of the return itself, result 2 a lack of room.
    struct Case {
        const char* name;
        int result;
        std::function<void()> change, undo;
    };
    // Lives outside the case because change fills it and undo needs it to take the same sessions
    // away again.
    std::vector<uint32_t> filled;
    // The wrong token byte needs no undo: the next return reads the token from the record again.
    // An empty recording path is how the match says that its recording has ended.
    const Case cases[] = {
        {"one wrong token byte", 8, [&] { cy->m_returnToken[9] ^= 0x01; }, [] {}},
        {"the network refuses", 8, [&] { network->returnable[1] = false; }, [&] { network->returnable[1] = true; }},
        {"the recording ended", 8, [&] { game.recording.clear(); },
         [&] { game.recording = game.folder.path("host.rep"); }},
        {"the seat is fed already", 8,
         [&] {
             GameLobby::FeedPeer peer;
             peer.peerId = 0xF00000AAu;
             peer.slot = 1;
             // Stamped with the present time, so the entry does not count as long silent before
             // Cy's request arrives.
             peer.lastHeard = clock.multimediaTimeMs();
             hostLobby->m_feedPeers.push_back(peer);
         },
         [&] { hostLobby->m_feedPeers.clear(); }},
        {"no free transport peer", 2,
         [&] {
             uint8_t keys[64];
             // Sessions are added until the transport takes no more. Only ids that were accepted
             // are noted, and each gets its own key bytes.
             for (uint32_t id = 0x100; id < 0x200; ++id) {
                 std::fill_n(keys, 64, uint8_t(id));
                 if (!hostLobby->lobbyTransport().addPeerSession(id, GameLobby::LobbyPort, keys))
                     break;
                 filled.push_back(id);
             }
         },
         [&] {
             for (uint32_t id : filled)
                 hostLobby->lobbyTransport().removePeerSession(id);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(returnCy(c.change), c.result) << c.name;
        c.undo();
        EXPECT_TRUE(recordKept()) << c.name << ": a refusal never deletes the record";
        EXPECT_TRUE(std::none_of(hostLobby->feedPeers().begin(), hostLobby->feedPeers().end(),
                                 [&](const GameLobby::FeedPeer& peer) { return peer.peerId == peerIdOf(*cy); }))
            << c.name;
    }
    // None of the refusals was announced to the players.
    EXPECT_TRUE(network->chats.empty());
    // With everything put back the same return succeeds, so no case left a lasting obstacle.
    EXPECT_EQ(returnCy(), 0) << "each refusal had its own reason";
}

TEST_F(ReturnHostTest, ARepeatedRequestOfTheFedPeerGetsItsAcceptanceAgainNotASecondPlace)
{
    cy->joinResults.clear();
    as(*cy, [&] { ASSERT_TRUE(cy->returnFromRejoinRecord()); });
    ASSERT_TRUE(tickUntil([&] { return !cy->m_joinAttempt.request.empty(); }));
    // The request's exact bytes are copied while the join attempt still holds them, to be sent
    // once more after the acceptance.
    const std::vector<uint8_t> request = cy->m_joinAttempt.request;
    ASSERT_TRUE(tickUntil([&] { return cy->isReturning(); }));
    ASSERT_EQ(hostLobby->feedPeers().size(), 1u);
    const GameLobby::FeedPeer& peer = hostLobby->feedPeers()[0];
    EXPECT_EQ(peer.slot, 1);
    EXPECT_EQ(peer.peerId, peerIdOf(*cy));
    // The seat's name is shown, not that of Cy's own lobby.
    EXPECT_EQ(peer.name, UnicodeString(u"Bo"));
    EXPECT_EQ(peer.endpoint.port, GameLobby::GamePort);
    EXPECT_TRUE(noticed(u"ORV:ReturnComing"));

    const int32_t sentBefore = hostLobby->messagesSent();
    as(*cy, [&] {
        // Sent from Cy's own transport, so the copy comes from the peer that is already being fed.
        cy->lobbyTransport().sendRaw(makeIPv4Address(Tests::HostAddress, 8086), request.data(), request.size());
    });
    tick();
    EXPECT_EQ(hostLobby->feedPeers().size(), 1u);
    // The players hear of the return once, however often the request arrives.
    EXPECT_EQ(std::count(network->chats.begin(), network->chats.end(), u"ORV:ReturnComing"), 1);
    EXPECT_GT(hostLobby->messagesSent(), sentBefore) << "the acceptance went out again";
}

TEST_F(ReturnHostTest, ACaughtUpPlayerIsAdmittedOnceGetsTicketAndStateUntilItConfirmsAndLeavesSilently)
{
    // The state the host's network will hand out, with values unlike the defaults where the test
    // compares them. Its frame is not set here: the 700 expected later is the ticket.
    network->snapshot.connectedMask = 0x07;
    network->snapshot.packetRouter = 0;
    network->snapshot.windowStarts[1] = 33;
    network->snapshot.runAhead = 12;
    network->snapshot.frameRate = 30;
    ASSERT_EQ(returnCy(), 0);
    // The feed's copy arrives, the header is read and the game starts 600 ms later.
    ASSERT_TRUE(tickUntil([&] { return cy->m_rejoin.gameStarted; }));
    ASSERT_NE(game.returning, nullptr);
    // The new game's network reads from the feed object of Cy's lobby, through which the recorded
    // frames come.
    EXPECT_EQ(game.returning->feed, &cy->streamFeed());
    EXPECT_EQ(cy->currentGame()->getLocalSlot(), 1);

    // Within 15 frames of the feed: caught up, admitted at the ticket the network gives.
    ASSERT_TRUE(tickUntil([&] { return !network->admissions.empty(); }));
    EXPECT_EQ(network->admissions, std::vector<int32_t>{1});
    EXPECT_EQ(hostLobby->feedPeers()[0].ticket, 700u);
    // The seat belonged to Bo's key until now; the host must exchange it at admission, or the keys
    // of the pair would not fit the restarted program.
    const uint8_t* seatKey = hostLobby->currentGame()->peerPublicKey(1);
    ASSERT_NE(seatKey, nullptr);
    EXPECT_TRUE(std::equal(seatKey, seatKey + 32, cy->m_identityKeys.publicKey))
        << "the seat's keys come from the new key";
    EXPECT_NE(hostLobby->currentGame()->pairKey(1), nullptr);
    // Twenty more passes with the seat still not connected: the ticket is held back and no second
    // admission follows.
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_TRUE(game.returning->starts.empty()) << "no ticket before the seat is live";
    EXPECT_EQ(network->admissions.size(), 1u) << "a later catch-up is not admitted again";

    // The network now reports the seat as live, which releases the ticket and the state. The loop
    // ends when Cy's confirmation has come back.
    network->connected[1] = true;
    ASSERT_TRUE(tickUntil([&] { return hostLobby->feedPeers()[0].confirmed; }));
    EXPECT_EQ(hostLobby->peerTable().entry(1).peerId, peerIdOf(*cy));
    ASSERT_EQ(game.returning->starts.size(), 1u);
    // 700 is the ticket, 90 the frame count of the admission, and 2 the seat getPacketRouterSlot()
    // names on the host's side.
    EXPECT_EQ(game.returning->starts[0], (std::array<uint32_t, 3>{700, 90, 2}));
    // One call only, although the host repeats ticket and state until it hears the confirmation.
    ASSERT_EQ(game.returning->snapshots.size(), 1u);
    const ReturnSnapshot& applied = game.returning->snapshots[0];
    EXPECT_EQ(applied.frame, 700u);
    EXPECT_EQ(applied.connectedMask, 0x07);
    EXPECT_EQ(applied.windowStarts[1], 33u);
    EXPECT_EQ(applied.runAhead, 12);
    EXPECT_EQ(applied.frameRate, 30);

    // Confirmed: only the feed goes on. Back in the game, the player leaves; no line for the players.
    const std::size_t chats = network->chats.size();
    // The end of streaming tells Cy's lobby that the player has caught up; it leaves the feed, and
    // the host drops the feed entry.
    game.returning->streaming = false;
    ASSERT_TRUE(tickUntil([&] { return hostLobby->feedPeers().empty(); }));
    EXPECT_FALSE(cy->isReturning());
    EXPECT_EQ(game.inGameLines, std::vector<std::u16string>{u"ORV:ReturnBack"});
    EXPECT_EQ(network->chats.size(), chats);
    // The game has to go on here; clearing it is the outcome of a return that failed.
    EXPECT_FALSE(game.cleared);
}

TEST_F(ReturnHostTest, ANetworkThatRefusesTheAdmissionEndsTheReturnWithALeave)
{
    // The join itself is still accepted, so returnCy() gives 0; the refusal comes only when Cy has
    // caught up and the host asks its network for a ticket.
    network->ticket = 0;
    ASSERT_EQ(returnCy(), 0);
    ASSERT_TRUE(tickUntil([&] { return !cy->isReturning(); }));
    EXPECT_TRUE(hostLobby->feedPeers().empty());
    EXPECT_EQ(game.inGameLines, std::vector<std::u16string>{u"ORV:ReturnRefused"});
    EXPECT_TRUE(game.cleared) << "the half-joined game ends";
}

// ---- The returning side

class ReturningSideTest : public ReturnWorld {
protected:
    // Gathers what a message from the host could change on Cy's side, so that one comparison shows
    // that a message had no effect.
    struct Seen {
        uint32_t ticket;
        bool completed;
        uint32_t received;
        uint32_t frameBound;
        std::size_t starts;
        std::size_t snapshots;
        bool operator==(const Seen&) const = default;
    };
    // Before the game has started there is no returning network, and the two counts are then 0.
    Seen seen() const
    {
        return {cy->m_rejoin.ticket,
                cy->m_rejoin.completed,
                cy->m_rejoin.receiver.received,
                cy->m_rejoin.receiver.frameBound,
                game.returning != nullptr ? game.returning->starts.size() : 0,
                game.returning != nullptr ? game.returning->snapshots.size() : 0};
    }
    // A sealed datagram of `message` from `sender` into Cy's in-game intake.
    void deliver(const LobbyMessage& message, uint32_t sender)
    {
        RawDatagram datagram;
        datagram.length = int32_t(encodeLobbyMessage(message, datagram.bytes, sizeof datagram.bytes));
        datagram.source = makeIPv4Address(Tests::HostAddress, 8086);
        // Only the peer id tells the senders apart: the source address is the host's in every
        // case, and the datagram is marked as sealed.
        datagram.peerId = sender;
        datagram.wasSealed = true;
        as(*cy, [&] { cy->takeInGameDatagram(datagram); });
    }
};

TEST_F(ReturningSideTest, TheStreamFeedHandsOverNothingPastTheAskedFrameAndKeepsThatFramePending)
{
    // A third record at frame 9 is added and the logic moved to 10, so that the feed covers ten
    // frames, three of them with commands.
    game.write(ReturnGame::record(9, "d"));
    game.frame = 10;
    ASSERT_EQ(returnCy(), 0);
    // Waits until the bound has reached 10 as well, because the game can start before the whole
    // recording has arrived.
    ASSERT_TRUE(tickUntil([&] { return cy->m_rejoin.gameStarted && cy->m_rejoin.receiver.frameBound == 10; }));
    ReturnFeed& feed = cy->streamFeed();
    EXPECT_EQ(feed.availableFrames(), 10u);
    CommandList commands;
    Tests::FakeLockstepHost lockstepHost;
    ConnectionManager manager(lockstepHost);
    // Frame 0 is handed over. The next frame number read is 3, past the asked 2; it is already
    // taken from the file, so it must be remembered or its command would be lost.
    feed.appendFrames(2, commands, manager);
    EXPECT_EQ(game.commands, std::vector<std::string>{"a"});
    EXPECT_TRUE(cy->m_rejoin.framePending);
    EXPECT_EQ(cy->m_rejoin.pendingFrame, 3u);
    feed.appendFrames(2, commands, manager);
    EXPECT_EQ(game.commands, std::vector<std::string>{"a"}) << "asked again: the pending frame stays";
    // Asking far past the last record yields all that is left, "bc" first from the pending frame.
    // Running out of records is not an error, so broken stays false.
    feed.appendFrames(40, commands, manager);
    EXPECT_EQ(game.commands, (std::vector<std::string>{"a", "bc", "d"}));
    EXPECT_FALSE(cy->m_rejoin.framePending);
    EXPECT_FALSE(cy->m_rejoin.broken);
}

// The host speaks to the returned seat under the match's keys agreed from Cy's new public key: the
// game port Cy's network takes over must accept those keys for the host, not keep the sessions its
// peer links sealed with their own keys.
TEST_F(ReturningSideTest, TheReturnedGamesPortTakesTheMatchsKeysForTheHost)
{
    ASSERT_EQ(returnCy(), 0);
    ASSERT_TRUE(tickUntil([&] { return cy->m_rejoin.gameStarted; }));
    ASSERT_NE(game.returning, nullptr);
    // This is the port the lobby gave to Cy's network through attachTransport(); the network still
    // owns it.
    Transport* port = game.returning->attached.get();
    ASSERT_NE(port, nullptr);
    LANGameInfo* returned = cy->currentGame();
    ASSERT_NE(returned, nullptr);
    // Seat 0 is the host's, so these are the keys the returned game agreed for the pair of Cy and
    // the host.
    const uint8_t* hostKeys = returned->pairKey(0);
    ASSERT_NE(hostKeys, nullptr);
    EXPECT_TRUE(port->addPeerSession(cy->m_rejoin.hostId, 8088, hostKeys));
}

TEST_F(ReturningSideTest, AStateOfAnotherTicketATicketOfAnotherSenderAndAChunkBeyondTheWindowChangeNothing)
{
    ASSERT_EQ(returnCy(), 0);
    // The admission is waited for, but seat 1 is never set to connected, so the real host sends no
    // ticket and the only ones Cy sees are those delivered here.
    ASSERT_TRUE(tickUntil([&] { return cy->m_rejoin.gameStarted && !network->admissions.empty(); }));
    const uint32_t hostId = cy->m_rejoin.hostId;

    LobbyMessage ticket;
    ticket.type = LobbyKind::ReturnTicket;
    // Ticket 555, a count of 90 frames and router seat 0, in the order the message carries them.
    ticket.values = {555, 90, 0};
    const Seen before = seen();
    deliver(ticket, 0xF00000BBu);
    EXPECT_EQ(seen(), before) << "a ticket from another sender";

    LobbyMessage chunk;
    chunk.type = LobbyKind::StreamData;
    // The offset lies 4,000,000 bytes past what was received, while the other two values are Cy's
    // present ones, so the offset alone is wrong.
    chunk.values = {cy->m_rejoin.receiver.received + 4'000'000u, cy->m_rejoin.receiver.received,
                    cy->m_rejoin.receiver.frameBound};
    chunk.streamData.assign(100, 0x5A);
    deliver(chunk, hostId);
    EXPECT_EQ(seen(), before) << "a chunk beyond the window";

    // The same message from the host is taken, which shows that it was the sender that mattered
    // above.
    deliver(ticket, hostId);
    const Seen ticketed = seen();
    EXPECT_EQ(ticketed.ticket, 555u);
    LobbyMessage state;
    state.type = LobbyKind::ReturnState;
    // A state counts only with the ticket it belongs to: 556 does not fit the 555 taken before.
    state.values[0] = 556;
    deliver(state, hostId);
    EXPECT_EQ(seen(), ticketed) << "a state of another ticket";
    state.values[0] = 555;
    deliver(state, hostId);
    EXPECT_TRUE(cy->m_rejoin.completed);
    // The host repeats its state until it is confirmed, so a second copy is normal and must not be
    // applied again.
    deliver(state, hostId);
    EXPECT_EQ(game.returning->snapshots.size(), 1u) << "the state goes to the network once";
}

TEST_F(ReturningSideTest, ARefusalOfTheReturnKeepsTheRecordAHostSilentBeforeTheStartEndsItAndDeletesIt)
{
    // The altered token is refused by the host with 8. The record stays, so the player can try
    // again.
    EXPECT_EQ(returnCy([&] { cy->m_returnToken[0] ^= 0x80; }), 8);
    EXPECT_TRUE(recordKept());

    std::ofstream(game.recording, std::ios::trunc).close(); // no feed ever comes: the header is never read
    // Being accepted does not depend on the header, so Cy is returning although its game can never
    // start.
    ASSERT_EQ(returnCy(), 0);
    // The host falls silent: Cy alone goes on, and gives up 15,001 ms after it last heard of it.
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        // The clock is moved by hand and only Cy is served, unlike in tick(), which would let the
        // host speak again. The 400 passes merely bound the loop.
        clock.advanceMilliseconds(GameLobby::PassIntervalMs);
        as(*cy, [&] { cy->serviceInGame(); });
        gone = !cy->isReturning();
    }
    ASSERT_TRUE(gone);
    EXPECT_FALSE(recordKept()) << "a return that ends before its game started deletes the record";
}

} // namespace
