// Received datagrams into the in-game intake of a lobby that hosts a running game with two feed
// peers (a spectator and a returning player) and serves its feed from a small running recording.
// Keys, game id and cookie secret are fixed (Fuzz/Support/FixedKeyPair.h: the host is seed 1).
// The input is a run of records: a channel byte (bit 0 sealed, bit 1 through the relay, bits 2-3 the
// sender: the spectator, the returning player, the seated member or a stranger; bit 4 a serving pass
// after the datagram), a byte of milliseconds to let pass, a 16-bit length (up to one byte more than
// a received datagram can have) and the bytes.
// Nothing crashes; at most eight feed peers, none acknowledged beyond what it was sent, and the
// feed's buffer within its limit.
#include "Fuzz/Support/FixedKeyPair.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/LobbyFuzzHarness.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "GameEngine/Network/Lobby/LobbyMatchStart.h"
#include "Tests/Support/TempFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Fuzz::check;

constexpr uint64_t FixedGameId = 0x1122334455667788ull;
constexpr uint32_t SpectatorId = 0xF0000101u;
constexpr uint32_t ReturningId = 0xF0000102u;
constexpr uint32_t MemberId = 0xF0000103u;
constexpr uint32_t StrangerId = 0xF0000104u;

// The running game: its recording is a scratch file of a few kilobytes, its frame grows with time.
class FuzzGame final : public LobbyMatchStart {
public:
    FuzzGame()
    {
        path = folder.path("running.rep");
        if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
            for (int i = 0; i < 5'000; ++i)
                std::fputc(i * 7, out);
            std::fclose(out);
        }
    }
    std::unique_ptr<NetworkInterface> makeNetwork() override { return nullptr; }
    void setMatchRecord(GameInfo*) override {}
    void endRunningGame() override {}
    void postNewGame() override {}
    std::string recordingPath() override { return path; }
    uint32_t logicFrame() override { return frame; }

    Tests::TempFolder folder;
    std::string path;
    uint32_t frame = 0;
};

class FuzzLobby final : public GameLobby {
public:
    using GameLobby::GameLobby;

    void hostRunningGame()
    {
        createGame(UnicodeString(), false);
        if (m_currentGame == nullptr)
            return;
        m_identityKeys = Fuzz::fixedKeyPair(1);
        m_hostState.cookieSecret.fill(0x5A);
        m_hostState.previousSecret = m_hostState.cookieSecret;
        m_sessionId = FixedGameId;
        m_localId = peerIdentityFromKey(m_identityKeys.publicKey);
        m_currentGame->getLANSlot(0)->setState(SLOT_PLAYER, u"Host", m_localId);
        m_currentGame->getLANSlot(1)->setState(SLOT_PLAYER, u"Member", MemberId);
        m_currentGame->startGame(0);
        m_lobbyScreenActive = false;
        m_matchStartTime = stampTime(now());
        updatePeerTableContext();
        for (const auto& [id, slot] : {std::pair{SpectatorId, -1}, {ReturningId, 1}}) {
            FeedPeer& peer = m_feedPeers.emplace_back();
            peer.peerId = id;
            peer.slot = slot;
            peer.ticket = slot >= 1 ? 7 : 0;
            peer.lastHeard = stampTime(now());
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static FuzzGame game;
    static Fuzz::LobbyHarness<FuzzLobby> harness;
    setLobbyMatchStart(&game);
    FuzzLobby& lobby = *harness.lobby;
    harness.resetLobby();
    game.frame = 0;
    lobby.hostRunningGame();

    std::size_t at = 0;
    while (size - at >= 4) {
        const uint8_t flags = data[at];
        const uint8_t wait = data[at + 1];
        const std::size_t wanted = std::size_t(data[at + 2]) | std::size_t(data[at + 3]) << 8;
        at += 4;
        RawDatagram datagram;
        datagram.wasSealed = (flags & 1) != 0;
        datagram.viaRelay = (flags & 2) != 0;
        const uint32_t senders[] = {SpectatorId, ReturningId, MemberId, StrangerId};
        datagram.peerId = senders[(flags >> 2) & 3];
        datagram.source = makeIPv4Address(0x7F000002u + ((flags >> 2) & 3), GameLobby::LobbyPort);
        const std::size_t length = std::min({wanted, size - at, sizeof datagram.bytes + 1});
        std::memcpy(datagram.bytes, data + at, std::min(length, sizeof datagram.bytes));
        at += std::min(length, size - at);
        datagram.length = static_cast<int32_t>(length);
        lobby.takeInGameDatagram(datagram);
        harness.clock.advanceMilliseconds(wait);
        game.frame += wait / 33u;
        if ((flags & 16) != 0)
            lobby.serveGameFeed(harness.clock.multimediaTimeMs());
    }
    lobby.serveGameFeed(harness.clock.multimediaTimeMs());

    check(lobby.feedPeers().size() <= GameLobby::MaxFeedPeers);
    for (const GameLobby::FeedPeer& peer : lobby.feedPeers())
        check(peer.sender.acked <= peer.sender.highest && peer.sender.highest <= lobby.feedBytes());
    check(lobby.feedBytes() <= GameLobby::FeedBufferLimit);
    return 0;
}
