// The lobby while a network game runs: the host's feed of the running replay to its feed peers, the
// start told again to a member that missed it, and spectators (their admission at the host, the
// watched file and its live playback).

#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Lobby/LobbyMatchStart.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "Tests/GameEngine/Network/Lobby/LobbySessionWorld.h"
#include "Tests/Support/NetworkStub.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Tests::SessionWorld;
using Tests::TestLobby;

constexpr uint32_t SpectatorAddress = 0x7F000003u;

// The running game around the lobbies of this process: the host's recording is a file the test
// grows, the logic frame is the test's, and the live playback is recorded.
class FeedGame final : public LobbyMatchStart {
public:
    FeedGame() { setLobbyMatchStart(this); }
    ~FeedGame() override { setLobbyMatchStart(nullptr); }
    std::unique_ptr<NetworkInterface> makeNetwork() override { return nullptr; }
    void setMatchRecord(GameInfo*) override {}
    void endRunningGame() override {}
    void postNewGame() override {}
    std::string recordingPath() override { return recording; }
    std::string replayFolder() override { return folder.path("Replays/"); }
    uint32_t logicFrame() override { return frame; }
    bool replaySetupText(const std::string& path, std::string& text) override
    {
        if (path != replayFolder() + "WatchedGame.rep")
            return false;
        text = setupText;
        return true;
    }
    bool startLivePlayback(const std::string& path) override
    {
        livePaths.push_back(path);
        liveRunning = true;
        return true;
    }
    void setLiveProgress(uint32_t frames, bool finished) override
    {
        liveFrames = frames;
        liveFinished = liveFinished || finished;
    }
    bool isLivePlaybackRunning() override { return liveRunning; }

    // Appends `count` bytes to the recording (made from their offsets).
    void grow(uint32_t count)
    {
        std::ofstream file(recording, std::ios::binary | std::ios::app);
        for (uint32_t i = 0; i < count; ++i, ++written)
            file.put(char(written * 7 + written / 251));
        bytes = written;
    }
    std::string recordedBytes() const { return readAll(recording); }
    std::string watchedBytes() const { return readAll(folder.path("Replays/WatchedGame.rep")); }
    static std::string readAll(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    Tests::TempFolder folder;
    std::string recording = folder.path("host.rep");
    uint32_t frame = 0;
    uint32_t written = 0;
    uint32_t bytes = 0;
    std::string setupText;
    std::vector<std::string> livePaths;
    bool liveRunning = false;
    uint32_t liveFrames = 0;
    bool liveFinished = false;
};

// The running match's network at the host: chat lines recorded, seats connected or held for a
// return as the test says.
class FeedNetwork final : public Tests::NetworkStub {
public:
    void sendChat(const UnicodeString& text, uint8_t mask) override { chats.emplace_back(text.str(), mask); }
    bool isPlayerConnected(int32_t slot) const override { return connected[std::size_t(slot)]; }
    bool canPlayerReturn(int32_t slot) override { return returnable[std::size_t(slot)]; }
    bool areAllQueuesEmpty() const override { return true; }

    std::vector<std::pair<std::u16string, uint8_t>> chats;
    std::array<bool, 8> connected{true, true, true, true, true, true, true, true};
    std::array<bool, 8> returnable{};
};

class InGameWorld : public SessionWorld {
protected:
    InGameWorld()
    {
        setString("Network.AllowSpectators", AsciiString("yes"));
        setSettingInt("Network.SpectatorDelay", 0);
        game.grow(0);
    }

    // The host's game on the sample map with Bo seated (his lobby joined), then started.
    void startMatch()
    {
        TestLobby& host = *hostLobby;
        ASSERT_TRUE(join(*bo, host));
        as(host, [&] {
            auto owned = std::make_unique<FeedNetwork>();
            network = owned.get();
            host.m_network = std::move(owned);
            host.currentGame()->startGame(0);
            host.m_lobbyScreenActive = false;
            host.m_matchStartTime = GameLobby::stampTime(clock.multimediaTimeMs());
        });
    }
    void tick(uint32_t milliseconds = GameLobby::PassIntervalMs, const TestLobby* idle = nullptr)
    {
        serviceStep(milliseconds, idle);
    }
    template <typename Done>
    bool tickUntil(const Done& done, int passes = 400)
    {
        for (int i = 0; i < passes && !done(); ++i)
            tick();
        return done();
    }
    // A watch request of `spectator` by the host's address; the join result, or 0 once it watches.
    int watch(TestLobby& spectator)
    {
        spectator.joinResults.clear();
        as(spectator, [&] { spectator.joinByPeerId(Tests::HostAddress); });
        tickUntil([&] { return spectator.isWatching() || !spectator.joinResults.empty(); });
        return spectator.isWatching() ? 0 : spectator.joinResults.empty() ? -1 : spectator.joinResults.back();
    }
    // A chat line of the lobby's screens holds `text`.
    bool hasScreenLine(TestLobby& lobby, const std::u16string& text)
    {
        const std::vector<std::u16string> lines = screensOf(lobby).chatTexts();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::u16string& line) { return line.find(text) != std::u16string::npos; });
    }
    bool noticed(const std::u16string& text) const
    {
        return std::any_of(network->chats.begin(), network->chats.end(),
                           [&](const auto& chat) { return chat.first == text; });
    }
    static uint32_t peerIdOf(const TestLobby& lobby) { return peerIdentityFromKey(lobby.m_identityKeys.publicKey); }
    // A feed peer that is none of the lobbies here (its slot: -1 a spectator, else a returning seat).
    void addFeedPeer(uint32_t peerId, int32_t slot)
    {
        GameLobby::FeedPeer peer;
        peer.peerId = peerId;
        peer.slot = slot;
        peer.lastHeard = clock.multimediaTimeMs();
        hostLobby->m_feedPeers.push_back(peer);
    }

    FeedGame game;
    TestLobby* hostLobby = &hostGame();
    TestLobby* bo = &station(2, u"Bo");
    TestLobby* cy = &station(3, u"Cy");
    FeedNetwork* network = nullptr;
};

// ---- The feed

class GameFeedServeTest : public InGameWorld {};

TEST_F(GameFeedServeTest, TheDelayHoldsTheFeedBackUntilAnOldEnoughMarkAndTheEndReleasesEverything)
{
    setSettingInt("Network.SpectatorDelay", 10);
    startMatch();
    game.setupText = formatGameInfoText(hostLobby->currentGame()).str();
    game.grow(5'000);
    game.frame = 200;
    ASSERT_EQ(watch(*cy), 0);
    for (int i = 0; i < 20; ++i)
        tick();
    // Ten seconds are 300 frames: at frame 200 no mark is old enough, only empty chunks come.
    EXPECT_EQ(cy->watchReceiver().received, 0u);
    EXPECT_EQ(cy->watchReceiver().lastMark, (FrameMark{0, 0}));
    EXPECT_EQ(cy->watchReceiver().frameBound, 0u);
    EXPECT_TRUE(game.watchedBytes().empty());
    EXPECT_TRUE(game.livePaths.empty());

    game.grow(3'000);
    game.frame = 450;
    tick();
    game.frame = 499;
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(cy->watchReceiver().received, 0u) << "frame 499 is not yet 300 frames past frame 200";
    game.frame = 500;
    ASSERT_TRUE(tickUntil([&] { return cy->watchReceiver().received == 5'000; }));
    EXPECT_EQ(cy->watchReceiver().frameBound, 200u);
    ASSERT_EQ(game.livePaths.size(), 1u);
    EXPECT_EQ(game.livePaths[0], game.folder.path("Replays/WatchedGame.rep"));

    // The recording ends: the rest at once, with a frame no lower than the host's.
    game.grow(1'000);
    game.recording.clear();
    game.frame = 520;
    ASSERT_TRUE(tickUntil([&] { return cy->watchReceiver().received == 9'000; }));
    tick();
    EXPECT_GE(cy->watchReceiver().frameBound, 520u);
    EXPECT_EQ(game.liveFrames, cy->watchReceiver().frameBound);
    EXPECT_TRUE(game.liveFinished);
    EXPECT_EQ(game.watchedBytes(), FeedGame::readAll(game.folder.path("host.rep")));
}

TEST_F(GameFeedServeTest, ASpectatorGetsTheDelayedMarkAReturningPlayerTheNewest)
{
    setSettingInt("Network.SpectatorDelay", 10);
    startMatch();
    ASSERT_EQ(watch(*cy), 0);
    addFeedPeer(0xF00000AAu, 1);
    for (const auto& [bytes, frame] : {std::pair{4'000u, 100u}, {2'000u, 300u}, {3'000u, 450u}}) {
        game.grow(bytes);
        game.frame = frame;
        tick();
    }
    const std::vector<GameLobby::FeedPeer>& peers = hostLobby->feedPeers();
    ASSERT_EQ(peers.size(), 2u);
    EXPECT_EQ(peers[0].slot, -1);
    EXPECT_EQ(peers[0].sender.highest, 4'000u) << "the mark at frame 100, 350 frames behind";
    EXPECT_EQ(peers[1].sender.highest, 9'000u) << "the newest mark";
}

TEST_F(GameFeedServeTest, AnAcknowledgingPeerStaysASilentOneIsDroppedWithALeave)
{
    startMatch();
    game.setupText = formatGameInfoText(hostLobby->currentGame()).str();
    game.grow(2'000);
    game.frame = 40;
    ASSERT_EQ(watch(*cy), 0);
    // An idle peer whose every byte is acknowledged: only acknowledgements come from it.
    for (int i = 0; i < 400; ++i)
        tick();
    ASSERT_EQ(hostLobby->feedPeers().size(), 1u) << "20 s of acknowledgements keep it";
    EXPECT_EQ(cy->watchReceiver().received, 2'000u);
    // Idle: an empty chunk every 250 ms brings it the mark and keeps it hearing from the host.
    std::vector<uint32_t> sent;
    for (int i = 0; i < 40; ++i) {
        tick();
        if (sent.empty() || sent.back() != hostLobby->feedPeers()[0].lastSent)
            sent.push_back(hostLobby->feedPeers()[0].lastSent);
    }
    ASSERT_GE(sent.size(), 3u);
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i] - sent[i - 1], 250u);

    // Cy goes silent; the host drops it 15,001 ms after it was last heard and tells it.
    tick(GameLobby::PassIntervalMs, cy);
    const uint32_t heard = hostLobby->feedPeers()[0].lastHeard;
    as(*hostLobby, [&] {
        hostLobby->serveGameFeed(heard + 15'000);
        EXPECT_EQ(hostLobby->feedPeers().size(), 1u);
        hostLobby->serveGameFeed(heard + 15'001);
    });
    EXPECT_TRUE(hostLobby->feedPeers().empty());
    EXPECT_FALSE(hostLobby->lobbyTransport().hasPeerSession(peerIdOf(*cy)));
    EXPECT_TRUE(noticed(u"ORV:WatchStopped"));
    const uint32_t watchedHost = cy->m_watch.hostId;
    ASSERT_NE(watchedHost, 0u);
    tick();
    EXPECT_EQ(cy->m_watch.hostId, 0u) << "the Leave reached the spectator";
}

TEST_F(GameFeedServeTest, SealedMessagesOfOthersThanFeedPeersChangeNothing)
{
    startMatch();
    ASSERT_EQ(watch(*cy), 0);
    const uint32_t hostId = peerIdOf(*hostLobby);
    // Bo is seated, not a feed peer: his Leave and acknowledgement are not the spectator's.
    LobbyMessage ack = SessionWorld::ofKind(LobbyKind::StreamAck);
    ack.values[0] = 100'000;
    sendSession(*bo, ack, hostId);
    sendSession(*bo, SessionWorld::ofKind(LobbyKind::Leave), hostId);
    tick();
    ASSERT_EQ(hostLobby->feedPeers().size(), 1u);
    EXPECT_EQ(hostLobby->feedPeers()[0].peerId, peerIdOf(*cy));
    EXPECT_EQ(hostLobby->feedPeers()[0].sender.acked, 0u);
    EXPECT_EQ(hostLobby->slotOfPlayer(bo->localId()), 1);
}

TEST_F(GameFeedServeTest, AMemberThatMissedTheStartIsToldAgainForThirtySecondsWhileItsSeatIsHeld)
{
    startMatch();
    const uint32_t hostId = peerIdOf(*hostLobby);
    const uint32_t started = hostLobby->m_matchStartTime;
    // Bo's setup keep-alives still come: he did not start. The host takes Bo's keep-alive at
    // `sinceStart` ms after the start; its StartGame answers are counted at Bo.
    const auto startsToldAt = [&](uint32_t sinceStart) {
        clock.advanceMilliseconds(started + sinceStart - GameLobby::PassIntervalMs - clock.multimediaTimeMs());
        bo->hostKinds.clear();
        LobbyMessage keepAlive = SessionWorld::ofKind(LobbyKind::KeepAlive);
        keepAlive.values[0] = 5;
        sendSession(*bo, keepAlive, hostId);
        tick();
        tick();
        return std::count(bo->hostKinds.begin(), bo->hostKinds.end(), LobbyKind::StartGame);
    };
    network->connected[1] = false; // the match's network dropped the seat
    EXPECT_EQ(startsToldAt(1'000), 0);
    network->connected[1] = true;
    EXPECT_GE(startsToldAt(2'000), 1);
    EXPECT_GE(startsToldAt(29'950), 1);
    EXPECT_EQ(startsToldAt(30'000), 0);
}

// ---- Spectators

class SpectatorTest : public InGameWorld {};

TEST_F(SpectatorTest, AWatchRequestIsRefusedForEachMissingCondition)
{
    startMatch();
    struct Case {
        const char* allow;
        bool recording;
        int otherPeers;
        bool seatHeld;
        int result; // 0: watching
    } cases[] = {
        {"No", true, 0, false, 6},    {"yes", false, 0, false, 8}, // the recording ended and its file is closed
        {"yes", true, 8, false, 2},                                // a ninth receiver
        {"yes", true, 7, true, 2},                                 // the eighth place is held for the seat's return
        {"maybe", true, 7, false, 0},
    };
    const std::string recording = game.recording;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.allow) + " " + std::to_string(c.otherPeers));
        setString("Network.AllowSpectators", AsciiString(c.allow));
        game.recording = c.recording ? recording : std::string();
        hostLobby->m_feedPeers.clear();
        for (int i = 0; i < c.otherPeers; ++i)
            addFeedPeer(0xF0000100u + uint32_t(i), i % 2 == 0 ? -1 : 2);
        network->returnable[1] = c.seatHeld;
        EXPECT_EQ(watch(*cy), c.result);
        tick(10'000); // the refusals' limiter and the admission spacing
    }
    EXPECT_EQ(hostLobby->feedPeers().size(), 8u);
    EXPECT_TRUE(noticed(u"ORV:WatchStarted"));
}

TEST_F(SpectatorTest, OneAddressIsAdmittedOnceInTenSecondsAndARepeatedRequestIsAcceptedAgain)
{
    startMatch();
    // Cy's request as it went out, kept to send the very datagram again.
    as(*cy, [&] { cy->joinByPeerId(Tests::HostAddress); });
    std::vector<uint8_t> request;
    tickUntil([&] {
        if (!cy->m_joinAttempt.request.empty())
            request = cy->m_joinAttempt.request;
        return cy->isWatching();
    });
    ASSERT_TRUE(cy->isWatching());
    ASSERT_FALSE(request.empty());
    // The same request again: the same acceptance, sealed, and no second feed place.
    cy->lobbyTransport().sendRaw(makeIPv4Address(Tests::HostAddress, GameLobby::LobbyPort), request.data(),
                                 request.size());
    tick(GameLobby::PassIntervalMs, cy);
    EXPECT_EQ(hostLobby->feedPeers().size(), 1u);
    int acceptances = 0;
    cy->lobbyTransport().receive();
    for (RawDatagram datagram; cy->lobbyTransport().popRawDatagram(datagram);) {
        LobbyMessage message;
        if (datagram.wasSealed && decodeLobbyMessage(datagram.bytes, std::size_t(datagram.length), message) &&
            message.type == LobbyKind::JoinAccepted && message.slot == 255 && message.peerId == peerIdOf(*cy))
            ++acceptances;
    }
    EXPECT_EQ(acceptances, 1);

    as(*cy, [&] { cy->stopWatching(true); });
    tick();
    EXPECT_TRUE(hostLobby->feedPeers().empty());
    EXPECT_EQ(watch(*cy), 2) << "within 10 s of its admission";
    tick(10'000);
    EXPECT_EQ(watch(*cy), 0);
    EXPECT_EQ(hostLobby->feedPeers().size(), 1u);
}

TEST_F(SpectatorTest, WithoutDelayThePlaybackStartsAtTheFirstMarkAndFollowsTheFeed)
{
    startMatch();
    game.setupText = formatGameInfoText(hostLobby->currentGame()).str();
    game.grow(3'000);
    game.frame = 60;
    ASSERT_EQ(watch(*cy), 0);
    EXPECT_TRUE(hasScreenLine(*cy, u"ORV:WatchJoined"));
    ASSERT_TRUE(tickUntil([&] { return !game.livePaths.empty(); }));
    EXPECT_EQ(cy->watchReceiver().frameBound, 60u);
    EXPECT_FALSE(cy->m_lobbyScreenActive);
    game.grow(70'000);
    game.frame = 90;
    ASSERT_TRUE(tickUntil([&] { return game.liveFrames == 90; }));
    EXPECT_EQ(game.watchedBytes(), game.recordedBytes());
    EXPECT_FALSE(game.liveFinished);
    // The playback ends: so does the watch, and the host hears of it.
    game.liveRunning = false;
    tick();
    EXPECT_FALSE(cy->isWatching());
    tick();
    EXPECT_TRUE(hostLobby->feedPeers().empty());
}

TEST_F(SpectatorTest, ChunksAreWrittenOnceInStreamOrder)
{
    startMatch();
    ASSERT_EQ(watch(*cy), 0);
    const std::string bytes = [] {
        std::string made;
        for (int i = 0; i < 1'792; ++i)
            made.push_back(char(i * 13));
        return made;
    }();
    RawDatagram from;
    from.wasSealed = true;
    from.peerId = cy->m_watch.hostId;
    const auto chunk = [&](uint32_t offset) {
        LobbyMessage data = SessionWorld::ofKind(LobbyKind::StreamData);
        data.values = {offset, 0, 0};
        data.streamData.assign(bytes.begin() + offset, bytes.begin() + offset + 896);
        as(*cy, [&] { cy->onWatchStreamMessage(data, from); });
        return game.watchedBytes().size();
    };
    EXPECT_EQ(chunk(896), 0u) << "early: held until the gap is filled";
    EXPECT_EQ(chunk(0), 1'792u);
    EXPECT_EQ(chunk(0), 1'792u) << "a repeat writes nothing";
    EXPECT_EQ(game.watchedBytes(), bytes);
}

TEST_F(SpectatorTest, ALeaveBeforeAnyByteEndsTheWatchWithoutAnswer)
{
    startMatch();
    game.recording = game.folder.path("empty.rep");
    std::ofstream(game.recording).flush();
    ASSERT_EQ(watch(*cy), 0);
    RawDatagram from;
    from.wasSealed = true;
    from.peerId = cy->m_watch.hostId;
    as(*cy, [&] { cy->onWatchStreamMessage(SessionWorld::ofKind(LobbyKind::Leave), from); });
    const int32_t sent = cy->messagesSent();
    tick(GameLobby::PassIntervalMs, hostLobby);
    EXPECT_FALSE(cy->isWatching());
    EXPECT_TRUE(hasScreenLine(*cy, u"ORV:WatchLostBeforeStart"));
    EXPECT_EQ(cy->messagesSent(), sent);
}

TEST_F(SpectatorTest, ASpectatorWithoutTheMapStopsAndTheHostDropsIt)
{
    startMatch();
    LANGameInfo other;
    other.enterSetup();
    other.setMap("Maps\\Gone\\Gone.map");
    other.getLANSlot(0)->setState(SLOT_PLAYER, u"Ann", 0x0A000001);
    game.setupText = formatGameInfoText(&other).str();
    game.grow(1'000);
    game.frame = 30;
    as(*cy, [&] { cy->joinByPeerId(Tests::HostAddress); });
    ASSERT_TRUE(tickUntil([&] { return hasScreenLine(*cy, u"ORV:WatchJoined"); }));
    ASSERT_TRUE(tickUntil([&] { return !cy->isWatching(); }));
    EXPECT_TRUE(hasScreenLine(*cy, u"ORV:WatchNoMap"));
    EXPECT_TRUE(game.livePaths.empty());
    ASSERT_TRUE(tickUntil([&] { return hostLobby->feedPeers().empty(); }, 5));
    EXPECT_TRUE(noticed(u"ORV:WatchStopped"));
}

} // namespace
