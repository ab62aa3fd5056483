#pragma once
// Lobby games between lobby objects on the datagram switch. Each lobby stands for a process of its
// own: a pass makes it TheGameLobby with its own screens.

#include "Tests/GameEngine/Network/Lobby/LobbyTestWorld.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Tests {

inline constexpr uint32_t HostAddress = 0x7F000001u;

class SessionWorld : public LobbyWorld {
protected:
    struct Station {
        std::unique_ptr<ScriptedLobbyScreens> screens;
        std::unique_ptr<TestLobby> lobby;
    };

    ~SessionWorld() override
    {
        for (auto& station : stations) {
            activate(station);
            station.lobby.reset();
        }
        TheLobbyScreens = &screens;
    }

    // Lobby instance `instance` (127.0.0.instance) with a player name, as the LAN lobby screen makes it.
    TestLobby& station(int instance, const char16_t* name)
    {
        Station& added = stations.emplace_back();
        added.screens = std::make_unique<ScriptedLobbyScreens>();
        GameLobbyEnvironment environment;
        environment.clock = &clock;
        environment.sockets = &net;
        environment.interfaces = &interfaces;
        environment.localInstance = instance;
        added.lobby = std::make_unique<TestLobby>(environment);
        activate(added);
        added.lobby->init();
        added.lobby->setBindAddress(localInstanceAddress(instance));
        added.lobby->setPlayerName(name);
        return *added.lobby;
    }
    void activate(Station& station)
    {
        TheGameLobby = station.lobby.get();
        TheLobbyScreens = station.screens.get();
    }
    Station& stationOf(const TestLobby& lobby)
    {
        return *std::find_if(stations.begin(), stations.end(),
                             [&](const Station& s) { return s.lobby.get() == &lobby; });
    }
    ScriptedLobbyScreens& screensOf(const TestLobby& lobby) { return *stationOf(lobby).screens; }
    // Runs `work` as the lobby's own process would.
    template <typename Work>
    void as(TestLobby& lobby, const Work& work)
    {
        activate(stationOf(lobby));
        work();
    }

    // Advances the clock and runs one pass of every lobby.
    void step(uint32_t milliseconds = GameLobby::PassIntervalMs)
    {
        clock.advanceMilliseconds(milliseconds);
        for (auto& s : stations) {
            activate(s);
            s.lobby->update();
        }
    }
    template <typename Done>
    bool stepUntil(const Done& done, int passes = 400)
    {
        for (int i = 0; i < passes && !done(); ++i)
            step();
        return done();
    }
    // One engine update of every lobby but `idle` while games run: the lobby screens' pass where they
    // are up, then the in-game service.
    void serviceStep(uint32_t milliseconds = GameLobby::PassIntervalMs, const TestLobby* idle = nullptr)
    {
        clock.advanceMilliseconds(milliseconds);
        for (auto& s : stations) {
            if (s.lobby.get() == idle)
                continue;
            activate(s);
            if (s.lobby->m_lobbyScreenActive)
                s.lobby->update();
            s.lobby->serviceInGame();
        }
    }

    // The host's game, hosted on the two-player sample map.
    TestLobby& hostGame(bool isPrivate = false)
    {
        TestLobby& host = station(1, u"Host");
        as(host, [&] { host.createGame(u"", isPrivate); });
        EXPECT_EQ(host.createResults, std::vector<int>{0});
        if (host.currentGame() != nullptr) {
            host.currentGame()->setMap(FOO_MAP);
            host.currentGame()->adjustSlotsForMap();
        }
        return host;
    }
    // `member` joins the host by address; true once it sits in the game.
    bool join(TestLobby& member, TestLobby& host)
    {
        as(member, [&] { member.joinByPeerId(HostAddress); });
        stepUntil([&] { return !member.joinResults.empty(); });
        return !member.joinResults.empty() && member.joinResults.back() == 0 && member.currentGame() != nullptr &&
               host.slotOfPlayer(member.localId()) >= 1;
    }
    int humans(TestLobby& lobby)
    {
        int count = 0;
        for (int i = 0; i < MAX_SLOTS; ++i)
            count += lobby.currentGame()->slotAt(i)->isHumanPlayer() ? 1 : 0;
        return count;
    }
    // Sends a session message sealed from `from` to `to` as `from` would.
    void sendSession(TestLobby& from, const LobbyMessage& message, uint32_t toId)
    {
        as(from, [&] { from.sendToPeer(message, toId); });
    }
    static LobbyMessage ofKind(uint8_t kind)
    {
        LobbyMessage message;
        message.type = kind;
        return message;
    }

    std::vector<Station> stations;
};

} // namespace Tests
