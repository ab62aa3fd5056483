#pragma once
// The lobby of a fuzz target on the datagram switch: no network interfaces, a fake clock shortly
// before the 32-bit timer wraps, local instance 1, bound and named "Fuzz". One lobby serves the
// whole run (its transport is large); resetLobby makes it fresh for the next input.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "Platform/Os/LocalInterfaces.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LockstepLab.h"

#include <memory>
#include <optional>
#include <vector>

namespace Fuzz {

class NoInterfaces final : public Os::InterfaceQuery {
public:
    std::vector<Os::InterfaceAddress> ipv4Addresses() override { return {}; }
    std::vector<Os::InterfaceAddress> ipv6Addresses() override { return {}; }
    std::optional<uint32_t> preferredIPv4Source() override { return std::nullopt; }
};

template <typename Lobby>
struct LobbyHarness {
    Tests::FakeClock clock;
    Tests::DatagramSwitch net{clock};
    NoInterfaces interfaces;
    std::unique_ptr<Lobby> lobby;

    LobbyHarness()
    {
        clock.setMultimediaTimeMs(0xFFFFF000u);
        GameLobbyEnvironment environment;
        environment.clock = &clock;
        environment.sockets = &net;
        environment.interfaces = &interfaces;
        environment.localInstance = 1;
        lobby = std::make_unique<Lobby>(environment);
        TheGameLobby = lobby.get();
        lobby->init();
        lobby->setBindAddress(localInstanceAddress(1));
        lobby->setPlayerName(u"Fuzz");
    }

    // The lobby reset; the goodbye of the reset came back to its own socket and is read away, or it
    // piles up.
    void resetLobby()
    {
        lobby->reset();
        lobby->lobbyTransport().receive();
        for (RawDatagram waiting; lobby->lobbyTransport().popRawDatagram(waiting);) {
        }
        net.clearLog();
        clock.advanceMilliseconds(1);
    }
};

} // namespace Fuzz
