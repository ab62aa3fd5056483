// The lobby form of LockstepPeer: the real lobby object on the system's sockets, driven by a command
// script as the LAN lobby screen would drive it (ScriptedLobbyScreens stand for the screens).
//
//   LockstepPeer --lobby SCRIPT [--seconds N] -- -netzLokal N <other engine switches>
//
// Script lines, run in order (blank lines and lines starting with '#' skipped):
//   name TEXT         the player name, as typed into the lobby screen
//   chat TEXT         a chat line (or a command starting with '/')
//   wait-player NAME  until the player list holds NAME
//   wait-gone NAME    until it no longer does
//   wait-chat TEXT    until the chat list shows TEXT ("[Name] line" for a normal line)
//   leave             the lobby screen's back button: the lobby is deleted (it says goodbye), exit 0
//   vanish            killed at once (SIGKILL): nobody hears a goodbye
//   quit              as leave, without the goodbye being the point
// Printed lines, with times of the system's steady millisecond timer (the same in every process):
// "START <time>" once the lobby is open, "LISTED <name> <time>", "GONE <name> <time> <ms since last
// heard>", "CHAT <line>", "LEFT", "GUARD <refused sends>" at a normal end, "FAIL <what>" (exit 3).

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/DatagramSocket.h"
#include "Tests/Support/ScriptedLobbyScreens.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

int lobbyFail(const std::string& what)
{
    std::printf("FAIL %s\n", what.c_str());
    std::fflush(stdout);
    return 3;
}

std::string utf8Of(const std::u16string& text)
{
    return utf8FromUnicode(UnicodeString(text.c_str()));
}

UnicodeString unicodeOf(const std::string& text)
{
    return unicodeFromUtf8(text);
}

class LobbyPeer {
public:
    LobbyPeer(int instance, int seconds) : m_seconds(seconds)
    {
        GameLobbyEnvironment environment = GameLobbyEnvironment::fromEngine();
        environment.localInstance = instance;
        m_lobby = std::make_unique<GameLobby>(environment);
        TheGameLobby = m_lobby.get();
        m_start = m_clock.multimediaTimeMs();
        // What the LAN lobby screen does on entry.
        m_lobby->init();
        m_ok = m_lobby->setBindAddress(localInstanceAddress(instance));
        m_lobby->queryGames();
        std::printf("START %u\n", m_clock.multimediaTimeMs());
    }

    bool opened() const { return m_ok; }

    // Runs the lobby until `done` holds; false when the time is up first.
    template <typename Done> bool runUntil(const Done& done)
    {
        for (report(); !done(); report()) {
            if (elapsed() > uint32_t(m_seconds) * 1000u)
                return false;
            m_lobby->update();
            Os::systemClock().sleepMilliseconds(10);
        }
        return true;
    }

    bool listed(const std::string& name) const { return m_listed.count(name) != 0; }
    bool chatShown(const std::string& text) const { return m_chat.count(text) != 0; }
    GameLobby& lobby() { return *m_lobby; }
    void end()
    {
        report();
        m_lobby.reset();
    }

private:
    uint32_t elapsed() const { return m_clock.multimediaTimeMs() - m_start; }

    void report()
    {
        std::map<std::string, uint32_t> now;
        for (const LobbyPlayer* player = m_lobby->lists().firstPlayer(); player != nullptr; player = player->next)
            if (player->address != m_lobby->localId())
                now[utf8Of(player->name.str())] = player->lastHeard;
        for (const auto& [name, heard] : now)
            if (m_listed.count(name) == 0)
                std::printf("LISTED %s %u\n", name.c_str(), m_clock.multimediaTimeMs());
        for (const auto& [name, heard] : m_listed)
            if (now.count(name) == 0)
                std::printf("GONE %s %u %d\n", name.c_str(), m_clock.multimediaTimeMs(), int32_t(m_clock.multimediaTimeMs() - heard));
        m_listed = now;
        for (; m_chatSeen < m_screens.chat.size(); ++m_chatSeen) {
            const std::string line = utf8Of(m_screens.chat[m_chatSeen].shown());
            std::printf("CHAT %s\n", line.c_str());
            m_chat.insert(line);
        }
        std::fflush(stdout);
    }

    Os::Clock& m_clock = Os::systemClock();
    int m_seconds = 60;
    Tests::ScriptedLobbyScreens m_screens;
    std::unique_ptr<GameLobby> m_lobby;
    uint32_t m_start = 0;
    bool m_ok = false;
    std::map<std::string, uint32_t> m_listed; // name -> last heard
    std::set<std::string> m_chat;
    std::size_t m_chatSeen = 0;
};

} // namespace

int runLobbyPeer(const std::string& scriptPath, int seconds, const std::vector<std::string>& engineArguments)
{
    Os::setLoopbackOnly(true);
    int instance = 0;
    for (std::size_t i = 0; i + 1 < engineArguments.size(); ++i)
        if (engineArguments[i] == "-netzLokal")
            instance = std::atoi(engineArguments[i + 1].c_str());
    if (localInstanceAddress(instance) == 0)
        return lobbyFail("a lobby peer needs -netzLokal 1..8");
    std::ifstream script(scriptPath);
    if (!script)
        return lobbyFail("the script cannot be read");

    LobbyPeer peer(instance, seconds);
    if (!peer.opened())
        return lobbyFail("the lobby transport did not open");
    for (std::string line; std::getline(script, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
        bool reached = true;
        if (command == "name") {
            peer.lobby().setPlayerName(unicodeOf(argument));
        } else if (command == "chat") {
            peer.lobby().sendChat(unicodeOf(argument), 0);
        } else if (command == "wait-player") {
            reached = peer.runUntil([&] { return peer.listed(argument); });
        } else if (command == "wait-gone") {
            reached = peer.runUntil([&] { return !peer.listed(argument); });
        } else if (command == "wait-chat") {
            reached = peer.runUntil([&] { return peer.chatShown(argument); });
        } else if (command == "leave" || command == "quit") {
            peer.end();
            std::printf("LEFT\nGUARD %llu\n", static_cast<unsigned long long>(Os::loopbackGuardRefusals()));
            std::fflush(stdout);
            return 0;
        } else if (command == "vanish") {
            std::printf("VANISH\n");
            std::fflush(stdout);
            std::raise(SIGKILL);
        } else {
            return lobbyFail("unknown script line: " + line);
        }
        if (!reached)
            return lobbyFail("time is up at: " + line);
    }
    return lobbyFail("the script ended without leave or quit");
}
