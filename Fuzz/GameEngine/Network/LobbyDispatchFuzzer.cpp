// Received datagrams into the lobby's dispatcher in one of four states, chosen by the first byte: idle
// in the LAN lobby, joining 127.0.0.2, hosting a game, or sitting in 127.0.0.2's game as a member.
// Keys, nonce, game id and cookie secret are fixed (Fuzz/Support/FixedKeyPair.h: the lobby's own pair
// is seed 1 while it hosts and seed 2 while it joins; the other side has the other one), so the seeds
// carry challenges, join requests and session messages that pass every check. Then a run of records:
// a channel byte (bit 0 sealed, bit 1 through the relay, bit 2 the game transport; bits 3-4 the
// sender: 127.0.0.2, the lobby's own address, or one of 32 LAN addresses picked by bits 5-7 and the
// sender byte), a sender byte, a 16-bit length (up to one byte more than a received datagram can
// have) and the bytes. A sealed datagram from 127.0.0.2 comes from the other side's identity.
// Nothing crashes, and the tables stay within their bounds: at most 64 games, 128 players, four
// games per source address, 8 early messages, 3 join targets.
#include "Fuzz/Support/FixedKeyPair.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/LobbyFuzzHarness.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/GameLobby.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

using Fuzz::check;

constexpr uint32_t Other = 0x7F000002u;
constexpr uint64_t FixedGameId = 0x1122334455667788ull;

class FuzzLobby final : public GameLobby {
public:
    using GameLobby::GameLobby;

    // 0 idle, 1 joining, 2 hosting, 3 a member.
    void enterState(int state)
    {
        if (state == 1) {
            joinByPeerId(Other);
            m_identityKeys = Fuzz::fixedKeyPair(2);
            m_joinAttempt.nonce = {1, 2, 3, 4, 5, 6, 7, 8};
        } else if (state == 2) {
            createGame(UnicodeString(), false);
            if (m_currentGame == nullptr)
                return;
            m_identityKeys = Fuzz::fixedKeyPair(1);
            m_hostState.cookieSecret.fill(0x5A);
            m_hostState.previousSecret = m_hostState.cookieSecret;
            m_sessionId = FixedGameId;
            m_localId = peerIdentityFromKey(m_identityKeys.publicKey);
            m_currentGame->getLANSlot(0)->setState(SLOT_PLAYER, u"Host", m_localId);
            for (int slot = 1; slot < 4; ++slot)
                m_currentGame->getLANSlot(slot)->setState(SLOT_OPEN);
            updatePeerTableContext();
            m_peerTable.setPeer(0, m_localId, m_identityKeys.publicKey, now());
        } else if (state == 3) {
            const KeyPair host = Fuzz::fixedKeyPair(1);
            m_identityKeys = Fuzz::fixedKeyPair(2);
            m_sessionId = FixedGameId;
            m_localId = peerIdentityFromKey(m_identityKeys.publicKey);
            auto game = std::make_unique<LANGameInfo>();
            game->gameName = gameIdText(FixedGameId);
            game->enterSetup();
            game->getLANSlot(0)->setState(SLOT_PLAYER, u"Host", peerIdentityFromKey(host.publicKey));
            game->getLANSlot(1)->setState(SLOT_PLAYER, u"Fuzz", m_localId);
            game->setLocalAddress(m_localId);
            m_currentGame = m_games.addGame(std::move(game));
            m_inLobby = false;
            updatePeerTableContext();
            m_peerTable.setPeer(0, peerIdentityFromKey(host.publicKey), host.publicKey, now());
        }
    }
    // The sender id a sealed datagram from 127.0.0.2 carries: the other side's identity.
    uint32_t otherId(int state) const { return peerIdentityFromKey(Fuzz::fixedKeyPair(state == 2 ? 2 : 1).publicKey); }
    std::size_t earlyCount() const { return m_joinAttempt.earlyMessages.size(); }
    std::size_t targetCount() const { return m_joinAttempt.targets.size(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static Fuzz::LobbyHarness<FuzzLobby> harness;
    if (size < 1)
        return 0;
    FuzzLobby& lobby = *harness.lobby;
    harness.resetLobby();
    const int state = data[0] & 3;
    lobby.enterState(state);

    std::size_t at = 1;
    while (size - at >= 4) {
        const uint8_t flags = data[at];
        const uint8_t sender = data[at + 1];
        const std::size_t wanted = std::size_t(data[at + 2]) | std::size_t(data[at + 3]) << 8;
        at += 4;
        RawDatagram datagram;
        datagram.wasSealed = (flags & 1) != 0;
        datagram.viaRelay = (flags & 2) != 0;
        const int index = (flags & 4) != 0 ? 1 : 0;
        uint32_t source = 0x7F000002u;
        switch ((flags >> 3) & 3) {
        case 1: source = localInstanceAddress(1); break;
        case 2:
        case 3: source = 0x0A000000u + ((flags >> 5) | ((sender & 3u) << 3)); break;
        default: break;
        }
        datagram.source = makeIPv4Address(source, GameLobby::LobbyPort);
        datagram.peerId = datagram.wasSealed && source == Other ? lobby.otherId(state) : source;
        const std::size_t length = std::min({wanted, size - at, sizeof datagram.bytes + 1});
        std::memcpy(datagram.bytes, data + at, std::min(length, sizeof datagram.bytes));
        at += std::min(length, size - at);
        datagram.length = static_cast<int32_t>(length);
        lobby.dispatchDatagram(datagram, index);
        harness.clock.advanceMilliseconds(sender >> 4);
    }

    const LobbyLists& lists = lobby.lists();
    check(lists.gameCount() <= LobbyLists::MAX_GAMES);
    check(lists.playerCount() <= LobbyLists::MAX_PLAYERS);
    std::map<uint32_t, int> perSource;
    for (const LANGameInfo* game = lists.firstGame(); game != nullptr; game = game->nextGame)
        check(++perSource[ipv4Value(game->hostAddress)] <= int(GameLobby::MaxGamesPerSource));
    check(lobby.earlyCount() <= GameLobby::MaxEarlyMessages);
    check(lobby.targetCount() <= 3);
    return 0;
}
