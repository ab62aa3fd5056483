// The lobby form of LockstepPeer: the real lobby object on the system's sockets, inside the headless
// engine (its global data, map cache and string files), driven by a command script as the LAN lobby
// and setup screens would drive it (ScriptedLobbyScreens stand for the screens).
//
//   LockstepPeer --lobby SCRIPT [--seconds N] -- -netzLokal N <other engine switches>
//
// Script lines, run in order (blank lines and lines starting with '#' skipped):
//   name TEXT         the player name, as typed into the lobby screen
//   chat TEXT         a chat line (or a command starting with '/')
//   wait-player NAME  until the player list holds NAME
//   wait-gone NAME    until it no longer does
//   wait-chat TEXT    until the chat list shows TEXT ("[Name] line" for a normal line)
//   host FILE [MAP]   hosts a game (on MAP, its seats opened as the setup screen's map choice does)
//                     and writes the host's join code to FILE
//   join-listed       joins the first game of the list once one is listed; waits for the result
//   join-address IPV4 FILE   joins the host at that address, expecting the join code FILE holds
//   mode internet     the internet lobby (games come from the rendezvous servers)
//   invite FILE       (host) until a rendezvous server confirmed the game; writes its invite text
//   wait-game         until a game is listed; prints "GAME <its join text>"
//   join-text FILE    joins by the invite text FILE holds; waits for the result
//   wait-seated N     (host) until N humans are seated; prints the setup text
//   wait-links N      until N peer links are confirmed
//   wait-file FILE    until FILE exists;   mark FILE   writes it
//   user-map NAME     writes the two-player sample ground as the user map NAME (the user map folder's
//                     "NAME/NAME.map") and refreshes the map cache; "host FILE @user" then hosts on it
//   wish TEXT         (member) a setup wish ("Color=2", "Team=1") as the setup screen sends it
//   cash N            (host) the starting money, sent to the members with the setup
//   accept            the setup screen's accept button
//   wait-accepted N   (host) until N members accepted
//   start             (host) starts the match at once (the countdown's end)
//   countdown N       (host) starts the countdown of N seconds; the match starts at its end
//   play FRAMES       until the lobby started the match, then plays it with the order bot to logic
//                     frame FRAMES; prints "END <frame> <crc>" there and leaves the match (a host
//                     once its spectators have the whole feed)
//   drop-start N      the next N StartGame messages of the host are dropped as if lost
//   setting KEY TEXT  a setting's value ("Network.SpectatorDelay 10")
//   disconnect-times SCREEN,TIMEOUT,NOTIFY   the match's disconnect times in ms (shorter than a
//                     player's, so that a vanished peer is dropped soon)
//   vanish-at FRAME   the next "play" kills the peer (SIGKILL) once its logic reaches FRAME
//   watch-return SLOT FILE   the next "play" writes FILE.open when the slot's player may return to
//                     the match, and FILE.closed when it no longer may after that
//   return            "/return" in the lobby; until the return runs or a join result came
//   watch IPV4 FRAMES [vanish]  watches the game the host at that address runs (the lobby's live
//                     playback of its feed); prints "END <frame> <crc>" at logic frame FRAMES (and is
//                     killed there with "vanish") and "WATCHED" when the watch has ended
//   stay MS           keeps the lobby running that long
//   leave             the lobby screen's back button: the lobby is deleted (it says goodbye), exit 0
//   vanish            killed at once (SIGKILL): nobody hears a goodbye
//   quit              as leave, without the goodbye being the point
// Printed lines, with times of the system's steady millisecond timer (the same in every process):
// "START <time>" once the lobby is open, "LISTED <name> <time>", "GONE <name> <time> <ms since last
// heard>", "CHAT <line>", "CREATED <result>", "RESULT <join result>", "SEATED <slot> <name>",
// "SETUP <setup text>", "LINK <slot> confirmed", "STARTED <slot>", "MATCH SC=<starting money>" and
// "MATCH <slot> <name> <colour> <team>" for each human of the started match, "END <frame> <crc>", "LEFT",
// "GUARD <refused sends>" at a normal end, "AT <frame> <time>" every 30 logic frames of a match or a watch,
// "DROPPED StartGame", "PLAYING <frame bound> <time>" when a watch's playback runs, "NOTICE <text>" for a notice of the lobby to the match's players,
// "MESSAGE <text>" for a message box, "RETURNING" when a return runs, "BACK <frame>" when a returned match left its streamed frames and plays live,
// "FAIL <what>" (exit 3).

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/DatagramSocket.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/ScriptedLobbyScreens.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

int32_t playerIndexOfSlot(int slot); // LockstepPeer.cpp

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

// The lobby as the shell sees it: every result and seating printed.
class PeerLobby final : public GameLobby {
public:
    using GameLobby::GameLobby;
    void onJoinResult(int32_t result, LANGameInfo* game) override
    {
        std::printf("RESULT %d\n", result);
        lastResult = result;
        GameLobby::onJoinResult(result, game);
    }
    void onCreateResult(int32_t result) override
    {
        std::printf("CREATED %d\n", result);
        GameLobby::onCreateResult(result);
    }
    void onPlayerSeated(int slot, const UnicodeString& name) override
    {
        std::printf("SEATED %d %s\n", slot, utf8FromUnicode(name).c_str());
        GameLobby::onPlayerSeated(slot, name);
    }
    void handleHostMessage(const LobbyMessage& message, const RawDatagram& datagram) override
    {
        if (message.type == LobbyKind::StartGame && startsToDrop > 0) {
            --startsToDrop;
            std::printf("DROPPED StartGame\n");
            return;
        }
        GameLobby::handleHostMessage(message, datagram);
    }
    void noticeToPlayers(const UnicodeString& text) override
    {
        std::printf("NOTICE %s\n", utf8FromUnicode(text).c_str());
        GameLobby::noticeToPlayers(text);
    }
    int lastResult = -1;
    int startsToDrop = 0;
};

class ScriptedPeer {
public:
    ScriptedPeer(int instance, int seconds) : m_seconds(seconds)
    {
        GameLobbyEnvironment environment = GameLobbyEnvironment::fromEngine();
        environment.localInstance = instance; // the engine read it from -netzLokal too
        m_lobby = std::make_unique<PeerLobby>(environment);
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
    template <typename Done>
    bool runUntil(const Done& done)
    {
        for (report(); !done(); report()) {
            if (elapsed() > uint32_t(m_seconds) * 1000u)
                return false;
            m_screens.pending = false; // the screens the lobby asks for come up at once
            m_lobby->update();
            m_lobby->serviceInGame(); // as the engine's update calls it
            Os::systemClock().sleepMilliseconds(10);
        }
        return true;
    }

    bool listed(const std::string& name) const { return m_listed.count(name) != 0; }
    bool chatShown(const std::string& text) const { return m_chat.count(text) != 0; }
    PeerLobby& lobby() { return *m_lobby; }
    int confirmedLinks() const
    {
        int count = 0;
        for (int i = 0; i < LobbyPeerTable::EntryCount; ++i)
            count += m_lobby->peerTable().entry(i).link.confirmed() ? 1 : 0;
        return count;
    }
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
                std::printf("GONE %s %u %d\n", name.c_str(), m_clock.multimediaTimeMs(),
                            int32_t(m_clock.multimediaTimeMs() - heard));
        m_listed = now;
        for (int i = 0; i < LobbyPeerTable::EntryCount; ++i)
            if (m_lobby->peerTable().entry(i).link.confirmed() && !m_linked[std::size_t(i)]) {
                m_linked[std::size_t(i)] = true;
                std::printf("LINK %d confirmed\n", i);
            }
        for (; m_messagesSeen < m_screens.messages.size(); ++m_messagesSeen)
            std::printf("MESSAGE %s\n", utf8Of(m_screens.messages[m_messagesSeen]).c_str());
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
    std::unique_ptr<PeerLobby> m_lobby;
    std::array<bool, LobbyPeerTable::EntryCount> m_linked{};
    uint32_t m_start = 0;
    bool m_ok = false;
    std::map<std::string, uint32_t> m_listed; // name -> last heard
    std::set<std::string> m_chat;
    std::size_t m_chatSeen = 0;
    std::size_t m_messagesSeen = 0;
};

// One engine update (the lobby's in-game service included); "AT <frame> <time>" each time the logic
// reaches a multiple of 30. The update's checksum, or `lastCrc` when it gave none.
uint32_t stepLogged(Tests::HeadlessMatch& engine, uint32_t lastCrc)
{
    const uint32_t before = TheGameLogic->getFrame();
    const std::vector<uint32_t> crcs = engine.run(1);
    const uint32_t after = TheGameLogic->getFrame();
    if (after != before && after % 30 == 0 && TheGameLogic->isInGame())
        std::printf("AT %u %u\n", after, Os::systemClock().multimediaTimeMs());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return crcs.empty() ? lastCrc : crcs.back();
}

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

    Tests::HeadlessMatch engine(engineArguments);
    if (!engine.fatal().empty())
        return lobbyFail("the engine did not start");
    ScriptedPeer peer(instance, seconds);
    if (!peer.opened())
        return lobbyFail("the lobby transport did not open");
    std::string userMap; // the map "user-map" wrote, in the engine's path form
    uint32_t vanishFrame = 0;
    int watchedSlot = -1;
    std::string watchedFile;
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
        } else if (command == "host") {
            const std::size_t split = argument.find(' ');
            std::string map = split == std::string::npos ? std::string() : argument.substr(split + 1);
            if (map == "@user")
                map = userMap;
            const std::string file = argument.substr(0, split);
            peer.lobby().createGame(UnicodeString(), false);
            LANGameInfo* game = peer.lobby().currentGame();
            if (game == nullptr || game->peerPublicKey(0) == nullptr)
                return lobbyFail("no game was created");
            if (!map.empty()) {
                // As the setup screen's map choice: the path, the cache's checksum and the seats.
                game->setMap(AsciiString(map.c_str()));
                if (const MapCacheEntry* entry = TheMapCache != nullptr ? TheMapCache->entryForPath(map) : nullptr)
                    game->setMapChecksum(entry->fileCRC);
                game->adjustSlotsForMap();
            }
            char code[JoinCodeLength + 1] = {};
            formatJoinCode(game->peerPublicKey(0), code);
            std::ofstream(file + ".part") << code;
            std::filesystem::rename(file + ".part", file);
        } else if (command == "join-listed") {
            reached = peer.runUntil([&] { return peer.lobby().gameAt(0) != nullptr; });
            if (reached) {
                peer.lobby().joinListedGame(peer.lobby().gameAt(0));
                reached = peer.runUntil([&] { return peer.lobby().lastResult >= 0; });
            }
        } else if (command == "join-address") {
            const std::size_t split = argument.find(' ');
            const std::string file = split == std::string::npos ? std::string() : argument.substr(split + 1);
            reached = peer.runUntil([&] { return std::filesystem::exists(file); });
            std::string code;
            std::ifstream(file) >> code;
            const std::optional<NetAddress> host = parseNetAddress(argument.substr(0, split));
            if (!host)
                return lobbyFail("not an address: " + line);
            peer.lobby().setExpectedHostKey(AsciiString(code.c_str()));
            peer.lobby().joinByPeerId(ipv4Value(*host));
            reached = reached && peer.runUntil([&] { return peer.lobby().lastResult >= 0; });
        } else if (command == "mode") {
            peer.lobby().setMode(argument == "internet" ? 1 : 0);
        } else if (command == "invite") {
            reached = peer.runUntil([&] { return !peer.lobby().inviteText().empty(); });
            if (reached) {
                std::printf("INVITE %s\n", peer.lobby().inviteText().c_str());
                std::ofstream(argument + ".part") << peer.lobby().inviteText();
                std::filesystem::rename(argument + ".part", argument);
            }
        } else if (command == "wait-game") {
            reached = peer.runUntil([&] { return peer.lobby().gameAt(0) != nullptr; });
            if (reached)
                std::printf("GAME %s\n", peer.lobby().gameAt(0)->connectText.str());
        } else if (command == "join-text") {
            reached = peer.runUntil([&] { return std::filesystem::exists(argument); });
            std::string text;
            std::ifstream(argument) >> text;
            if (!peer.lobby().joinByText(text))
                return lobbyFail("not an invite text: " + text);
            reached = reached && peer.runUntil([&] { return peer.lobby().lastResult >= 0; });
        } else if (command == "wait-seated") {
            const int wanted = std::atoi(argument.c_str());
            const auto seated = [&] {
                const LANGameInfo* game = peer.lobby().currentGame();
                int humans = 0;
                for (int i = 0; game != nullptr && i < MAX_SLOTS; ++i)
                    humans += game->slotAt(i)->isHumanPlayer() ? 1 : 0;
                return humans >= wanted;
            };
            reached = peer.runUntil(seated);
            if (reached)
                std::printf("SETUP %s\n", formatGameInfoText(peer.lobby().currentGame()).str());
        } else if (command == "wait-links") {
            const int wanted = std::atoi(argument.c_str());
            reached = peer.runUntil([&] { return peer.confirmedLinks() >= wanted; });
        } else if (command == "wait-file") {
            reached = peer.runUntil([&] { return std::filesystem::exists(argument); });
        } else if (command == "mark") {
            std::ofstream(argument) << "done\n";
        } else if (command == "stay") {
            const uint32_t until = Os::systemClock().multimediaTimeMs() + uint32_t(std::atoi(argument.c_str()));
            reached = peer.runUntil([&] { return int32_t(Os::systemClock().multimediaTimeMs() - until) >= 0; });
        } else if (command == "user-map") {
            const std::string folder = TheWritableGlobalData->getUserDataFolder() + "Maps/" + argument;
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            if (!SampleMaps::ridgeLake().writeFile(folder + "/" + argument + ".map"))
                return lobbyFail("the user map cannot be written");
            userMap = std::string(getUserMapDir().str()) + "\\" + argument + "\\" + argument + ".map";
            TheMapCache->refresh();
            if (TheMapCache->entryForPath(userMap) == nullptr)
                return lobbyFail("the map cache does not list " + userMap);
        } else if (command == "wish") {
            peer.lobby().sendSetupChange(AsciiString(argument.c_str()), false, 0);
        } else if (command == "cash") {
            if (LANGameInfo* game = peer.lobby().currentGame(); game != nullptr) {
                game->setStartingMoney(Money(uint32_t(std::atoi(argument.c_str())), 0));
                peer.lobby().sendSetupChange(hostSetupText(), false, 0);
            }
        } else if (command == "countdown") {
            peer.lobby().countdownTick(std::atoi(argument.c_str()));
        } else if (command == "accept") {
            peer.lobby().acceptSetup();
        } else if (command == "wait-accepted") {
            const int wanted = std::atoi(argument.c_str());
            reached = peer.runUntil([&] {
                const LANGameInfo* game = peer.lobby().currentGame();
                int accepted = 0;
                for (int i = 1; game != nullptr && i < MAX_SLOTS; ++i)
                    accepted += game->slotAt(i)->isHumanPlayer() && game->slotAt(i)->isAccepted() ? 1 : 0;
                return accepted >= wanted;
            });
        } else if (command == "start") {
            peer.lobby().startGameNow();
        } else if (command == "play") {
            reached = peer.runUntil([&] { return peer.lobby().matchNetwork() != nullptr; });
            if (!reached || peer.lobby().currentGame() == nullptr)
                return lobbyFail("the match did not start");
            const int slot = peer.lobby().currentGame()->getLocalSlot();
            std::printf("STARTED %d\n", slot);
            const LANGameInfo* game = peer.lobby().currentGame();
            std::printf("MATCH SC=%u\n", game->getStartingMoney().countMoney());
            for (int i = 0; i < MAX_SLOTS; ++i)
                if (const GameSlot* seat = game->slotAt(i); seat->isHumanPlayer())
                    std::printf("MATCH %d %s %d %d\n", i, utf8FromUnicode(seat->getName()).c_str(),
                                int(seat->getColor()), int(seat->getTeam()));
            const uint32_t frames = uint32_t(std::atoi(argument.c_str()));
            const uint32_t deadline = Os::systemClock().multimediaTimeMs() + uint32_t(seconds) * 1000u;
            bool botSet = false;
            uint32_t lastCrc = 0;
            bool returning = peer.lobby().isReturning();
            bool mayReturn = false;
            while (engine.fatal().empty() && TheGameLogic->getFrame() < frames) {
                if (int32_t(Os::systemClock().multimediaTimeMs() - deadline) >= 0)
                    return lobbyFail("time is up in the match at frame " + std::to_string(TheGameLogic->getFrame()));
                NetworkInterface* network = peer.lobby().matchNetwork();
                // A returned player orders nothing while its match plays the streamed frames.
                const bool live = network != nullptr && !network->isStreaming();
                if (!botSet && live && TheGameLogic->isInGame() && TheGameLogic->getFrame() >= 1) {
                    if (const int32_t player = playerIndexOfSlot(slot); player >= 0)
                        engine.bot({player}, 30);
                    botSet = true;
                }
                lastCrc = stepLogged(engine, lastCrc);
                if (returning && !peer.lobby().isReturning()) {
                    returning = false;
                    if (network != nullptr && !network->isStreaming())
                        std::printf("BACK %u\n", TheGameLogic->getFrame());
                }
                if (watchedSlot >= 0 && network != nullptr && network->canPlayerReturn(watchedSlot) != mayReturn) {
                    mayReturn = !mayReturn;
                    std::ofstream(watchedFile + (mayReturn ? ".open" : ".closed")) << TheGameLogic->getFrame() << "\n";
                }
                if (vanishFrame != 0 && TheGameLogic->getFrame() >= vanishFrame) {
                    std::printf("VANISH %u\n", TheGameLogic->getFrame());
                    std::fflush(stdout);
                    std::raise(SIGKILL);
                }
            }
            if (!engine.fatal().empty())
                return lobbyFail(engine.fatal());
            std::printf("END %u %08X\n", TheGameLogic->getFrame(), lastCrc);
            std::fflush(stdout);
            // The others reach the frame too before this peer's network goes.
            const uint32_t linger = Os::systemClock().multimediaTimeMs() + 3000;
            while (int32_t(Os::systemClock().multimediaTimeMs() - linger) < 0 && engine.fatal().empty())
                engine.run(1);
            engine.finish();
            // The recording has ended: a host serves its spectators the rest of the feed until they
            // are done with it (at most 30 s), as its lobby does behind the score screen.
            const uint32_t served = Os::systemClock().multimediaTimeMs() + 30'000;
            while (!peer.lobby().feedPeers().empty() && int32_t(Os::systemClock().multimediaTimeMs() - served) < 0 &&
                   engine.fatal().empty())
                stepLogged(engine, lastCrc);
            peer.lobby().leaveGame();
        } else if (command == "disconnect-times") {
            int screen = 0, timeout = 0, notify = 0;
            if (std::sscanf(argument.c_str(), "%d,%d,%d", &screen, &timeout, &notify) != 3)
                return lobbyFail("not three times: " + line);
            TheWritableGlobalData->networkDisconnectTime = screen;
            TheWritableGlobalData->networkPlayerTimeoutTime = timeout;
            TheWritableGlobalData->networkDisconnectScreenNotifyTime = notify;
        } else if (command == "vanish-at") {
            vanishFrame = uint32_t(std::atoi(argument.c_str()));
        } else if (command == "watch-return") {
            const std::size_t split = argument.find(' ');
            if (split == std::string::npos)
                return lobbyFail("not a slot and a file: " + line);
            watchedSlot = std::atoi(argument.c_str());
            watchedFile = argument.substr(split + 1);
        } else if (command == "return") {
            peer.lobby().lastResult = -1;
            peer.lobby().sendChat(unicodeOf("/return"), 0);
            reached = peer.runUntil([&] { return peer.lobby().isReturning() || peer.lobby().lastResult >= 0; });
            if (reached && peer.lobby().isReturning())
                std::printf("RETURNING\n");
        } else if (command == "drop-start") {
            peer.lobby().startsToDrop = std::atoi(argument.c_str());
        } else if (command == "setting") {
            const std::size_t split = argument.find(' ');
            if (split == std::string::npos ||
                !setString(argument.substr(0, split), AsciiString(argument.c_str() + split + 1)))
                return lobbyFail("not a setting: " + line);
        } else if (command == "watch") {
            const std::size_t split = argument.find(' ');
            const std::optional<NetAddress> host = parseNetAddress(argument.substr(0, split));
            if (!host || split == std::string::npos)
                return lobbyFail("not an address and a frame: " + line);
            const uint32_t frames = uint32_t(std::atoi(argument.c_str() + split + 1));
            const bool vanish = argument.size() > 7 && argument.compare(argument.size() - 7, 7, " vanish") == 0;
            peer.lobby().joinByPeerId(ipv4Value(*host));
            reached = peer.runUntil([&] { return peer.lobby().isWatching() || peer.lobby().lastResult >= 0; });
            if (!reached || !peer.lobby().isWatching())
                return lobbyFail("the watch was not accepted");
            std::printf("WATCHING\n");
            const uint32_t deadline = Os::systemClock().multimediaTimeMs() + uint32_t(seconds) * 1000u;
            bool ended = false;
            bool shownPlaying = false;
            uint32_t lastCrc = 0;
            while (engine.fatal().empty() && peer.lobby().isWatching()) {
                if (int32_t(Os::systemClock().multimediaTimeMs() - deadline) >= 0)
                    return lobbyFail("time is up in the watch at frame " + std::to_string(TheGameLogic->getFrame()));
                const bool playing = peer.lobby().isWatchPlaying() && TheGameLogic->isInGame() &&
                                     TheGameLogic->getGameMode() == GAME_REPLAY;
                if (playing && !shownPlaying) {
                    std::printf("PLAYING %u %u\n", peer.lobby().watchReceiver().frameBound,
                                Os::systemClock().multimediaTimeMs());
                    shownPlaying = true;
                }
                lastCrc = stepLogged(engine, lastCrc);
                if (playing && !ended && TheGameLogic->getFrame() >= frames) {
                    std::printf("END %u %08X\n", TheGameLogic->getFrame(), lastCrc);
                    ended = true;
                    if (vanish) {
                        std::printf("VANISH\n");
                        std::fflush(stdout);
                        std::raise(SIGKILL);
                    }
                }
            }
            if (!engine.fatal().empty())
                return lobbyFail(engine.fatal());
            std::printf("WATCHED\n");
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
