// Received datagrams into the dispatcher of an idle LAN lobby. The input is a run of records: a
// channel byte (bit 0 sealed, bit 1 through the relay, bit 2 the game transport; bits 3-4 the sender:
// another instance, the lobby's own address, or one of 32 LAN addresses picked by bits 5-7 and the
// sender byte), a sender byte, a 16-bit length (up to one byte more than a received datagram can
// have) and the bytes. Nothing crashes, and the lists stay within their bounds: at most 64 games,
// 128 players, four games per source address.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "Platform/Os/LocalInterfaces.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LockstepLab.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>

namespace {

using Fuzz::check;

class NoInterfaces final : public Os::InterfaceQuery {
public:
    std::vector<Os::InterfaceAddress> ipv4Addresses() override { return {}; }
    std::vector<Os::InterfaceAddress> ipv6Addresses() override { return {}; }
    std::optional<uint32_t> preferredIPv4Source() override { return std::nullopt; }
};

// One lobby for the whole run (its transport is large), its lists emptied for every input.
struct Harness {
    Tests::FakeClock clock;
    Tests::DatagramSwitch net{clock};
    NoInterfaces interfaces;
    std::unique_ptr<GameLobby> lobby;

    Harness()
    {
        clock.setMultimediaTimeMs(0xFFFFF000u);
        GameLobbyEnvironment environment;
        environment.clock = &clock;
        environment.sockets = &net;
        environment.interfaces = &interfaces;
        environment.localInstance = 1;
        lobby = std::make_unique<GameLobby>(environment);
        TheGameLobby = lobby.get();
        lobby->init();
        lobby->setBindAddress(localInstanceAddress(1));
        lobby->setPlayerName(u"Fuzz");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Fuzz::useScratchEngineLog();
    static Harness harness;
    GameLobby& lobby = *harness.lobby;
    lobby.reset();
    // The goodbye of the reset came back to the lobby's own socket: read it away, or it piles up.
    lobby.lobbyTransport().receive();
    for (RawDatagram waiting; lobby.lobbyTransport().popRawDatagram(waiting);) {
    }
    harness.net.clearLog();
    harness.clock.advanceMilliseconds(1);

    std::size_t at = 0;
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
        case 1:
            source = localInstanceAddress(1);
            break;
        case 2:
        case 3:
            source = 0x0A000000u + ((flags >> 5) | ((sender & 3u) << 3));
            break;
        default:
            break;
        }
        datagram.source = makeIPv4Address(source, GameLobby::LobbyPort);
        datagram.peerId = source;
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
    check(lobby.currentGame() == nullptr);
    return 0;
}
