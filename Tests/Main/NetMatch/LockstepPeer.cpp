// One peer of a multi-process network match: the headless engine of the match driver, started as the
// lobby starts a match (Tests/Support/TestLobbyStart.h), with the order bot ordering the local slot's
// player. It prints "CRC <frame> <crc>" every 30 logic frames and "END <frame> <crc>" at the last
// frame, then copies its replay and CRC log to the output folder (the engine's logs are in the user
// data folder the launcher names with "-benutzerdaten").
//
//   LockstepPeer --setup FILE --address 127.0.0.2 [--keys FILE] --frames 900 --out DIR
//                [--perturb FRAME] [--leave FRAME] [--vanish FRAME] [--returning SLOT] [--rejoin]
//                [--seconds N] -- <engine switches>
//
//   LockstepPeer --lobby SCRIPT [--seconds N] -- -netzLokal N ...   (the lobby form: LobbyPeer.cpp)
//
// --perturb changes one unit's health at that frame (a deliberate desync); --leave makes the local
// player leave the match at that frame (its network delivers what it queued, then quits); --vanish kills the peer (SIGKILL, no goodbye to anyone) once
// it printed the CRC line of that frame.
//
// A vanished player comes back with a new key pair, the files of the output folder standing in for
// the lobby. Every other peer (--returning SLOT) agrees the slot's new session keys with the public
// key "peer<SLOT>.return.pub" there. The slot's program, started again with --rejoin and its new key
// file, streams the router's running replay, whose path the router wrote to "router.replay", and says
// "peer<SLOT>.ready"; the router (slot 0, the host) then sends the slot's return, writes "return.txt"
// ("<return frame> <recent frames>") and, once it has it, the slot's return snapshot
// "return.snapshot". The newcomer takes the start and the snapshot from there, plays the streamed
// frames to the start frame and goes on live; it prints "STREAMED <frames>" when it does.
//
// The setup file holds the setup text on its first line and may add
// "DisconnectTimes=<screen ms>,<time-out ms>,<notify ms>". Every lockstep event is printed as
// an "EVENT <what> ... at <frame>" line. Exit codes: 0 END reached, 2 the peer left or its match
// ended early as asked, 3 a failure (printed as "FAIL <what>").

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/LockstepEvents.h"
#include "GameEngine/Network/NetCommandMsg.h"
#include "GameEngine/Network/Network.h"
#include "Platform/Os/DatagramSocket.h"
#include "Tests/Support/HeadlessMatch.h"
#include "Tests/Support/RunningReplayFeed.h"
#include "Tests/Support/TestLobbyStart.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PeerOptions {
    std::string setupFile;
    std::string keyFile;
    std::string outFolder;
    uint32_t address = 0;
    uint32_t frames = 900;
    int64_t perturbFrame = -1;
    int64_t leaveFrame = -1;
    int64_t vanishFrame = -1;
    int returningSlot = -1;
    bool rejoin = false;
    int seconds = 110;
    std::vector<std::string> engineArguments;
};

bool parseOptions(int argc, char** argv, PeerOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--rejoin") {
            options.rejoin = true;
            continue;
        }
        if (name == "--") {
            for (int j = i + 1; j < argc; ++j)
                options.engineArguments.emplace_back(argv[j]);
            break;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        if (name == "--setup")
            options.setupFile = value;
        else if (name == "--keys")
            options.keyFile = value;
        else if (name == "--out")
            options.outFolder = value;
        else if (name == "--address") {
            in_addr parsed{};
            if (::inet_pton(AF_INET, value.c_str(), &parsed) != 1)
                return false;
            options.address = ntohl(parsed.s_addr);
        } else if (name == "--frames")
            options.frames = uint32_t(std::stoul(value));
        else if (name == "--perturb")
            options.perturbFrame = std::stoll(value);
        else if (name == "--leave")
            options.leaveFrame = std::stoll(value);
        else if (name == "--vanish")
            options.vanishFrame = std::stoll(value);
        else if (name == "--returning")
            options.returningSlot = std::stoi(value);
        else if (name == "--seconds")
            options.seconds = std::stoi(value);
        else
            return false;
    }
    return !options.setupFile.empty() && options.address != 0 && !options.outFolder.empty();
}

} // namespace

// The index of the player of a slot ("player<slot>"); -1 when there is none.
int32_t playerIndexOfSlot(int slot)
{
    char name[16];
    std::snprintf(name, sizeof(name), "player%d", slot);
    for (int32_t i = 0; ThePlayerList != nullptr && i < ThePlayerList->getPlayerCount(); ++i)
        if (const Player* player = ThePlayerList->getNthPlayer(i);
            player != nullptr && player->getPlayerName() == AsciiString(name))
            return player->getPlayerIndex();
    return -1;
}

namespace {

// One unit's health changes here only: this peer's state differs from the others' from now on.
void perturbOneUnit()
{
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (BodyModuleInterface* body = object->getBodyModule(); body != nullptr && body->getHealth() > 1.0f) {
            body->changeHealth(-1.0f);
            return;
        }
}

void copyIfPresent(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code ignored;
    if (std::filesystem::exists(from, ignored))
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ignored);
}

// A peer that reached the end keeps playing for a while: the others may still need the commands it
// relays or resends for their last frames (a peer that goes away stalls them until their disconnect
// handling drops it).
void lingerForOthers(Tests::HeadlessMatch& match)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until && match.fatal().empty() && TheGameLogic->isInGame()) {
        const uint32_t before = TheGameLogic->getFrame();
        match.run(1);
        if (TheGameLogic->getFrame() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A player who leaves has its game end at once, while what its network queued (its last frame
// counts, its leave and, on the router, the others' commands it relays) may still be on the way:
// the network tells the others it is gone (they drop it at one agreed frame), goes on delivering
// until every queue is empty (at most ten seconds), then quits.
void deliverThenQuit(Network& network)
{
    ConnectionManager* manager = network.getConnectionManager();
    if (manager != nullptr) {
        // Queued like any command, so it comes again until every peer has it.
        auto* goodbye = new NetDisconnectPlayerCommandMsg();
        goodbye->setTargetSlot(uint8_t(manager->getLocalSlot()));
        manager->sendNew(goodbye, manager->allButLocalMask(), true);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (manager != nullptr && !manager->areAllQueuesEmpty() && std::chrono::steady_clock::now() < until) {
        manager->update(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    network.quitGame();
}

// Prints every lockstep event with the logic frame it came at.
class PrintedLockstepEvents final : public LockstepEvents {
public:
    void playerLeft(int slot, const UnicodeString&) override { print("playerLeft", slot); }
    void refreshPlayerList() override {}
    void chatReceived(int fromSlot, uint8_t, int, const UnicodeString&) override { print("chat", fromSlot); }
    void disconnectChatReceived(const UnicodeString&) override { print("disconnectChat", -1); }
    void fileTransferNotice(const AsciiString&) override { print("fileTransfer", -1); }
    void showDisconnectScreen(bool show) override
    {
        print(show ? "disconnectScreenShown" : "disconnectScreenHidden", -1);
    }
    void setPlayerNameAndVotes(int slot, const UnicodeString&, int32_t votes) override { print("votes", slot, votes); }
    void setPlayerTimeout(int slot, int32_t milliseconds) override
    {
        // One line per slot and whole second, not one per update.
        if (slot >= 0 && slot < 8 && milliseconds / 1000 != m_lastSecond[std::size_t(slot)]) {
            m_lastSecond[std::size_t(slot)] = milliseconds / 1000;
            print("timeout", slot, milliseconds / 1000);
        }
    }
    void shutdown() override {}
    void removeVoteCast(int, int targetSlot, int32_t votes, int32_t) override
    {
        print("removeVote", targetSlot, votes);
    }
    void removedByVote(int slot, const UnicodeString&) override { print("removedByVote", slot); }
    void playerReturned(int slot, const UnicodeString&) override { print("playerReturned", slot); }
    void returnClosed(int slot) override { print("returnClosed", slot); }

private:
    static void print(const char* what, int slot, int32_t value = 0)
    {
        std::printf("EVENT %s %d %d at %u\n", what, slot, value,
                    TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0);
        std::fflush(stdout);
    }
    std::array<int32_t, 8> m_lastSecond{-1, -1, -1, -1, -1, -1, -1, -1};
};

// "DisconnectTimes=a,b,c" of the setup file into the global data.
void applyDisconnectTimes(const std::string& line)
{
    int screen = 0, timeout = 0, notify = 0;
    if (TheWritableGlobalData == nullptr ||
        std::sscanf(line.c_str(), "DisconnectTimes=%d,%d,%d", &screen, &timeout, &notify) != 3)
        return;
    TheWritableGlobalData->networkDisconnectTime = screen;
    TheWritableGlobalData->networkPlayerTimeoutTime = timeout;
    TheWritableGlobalData->networkDisconnectScreenNotifyTime = notify;
}

// The router's side of a return: once the slot's program is back (its ready file) and the slot may
// return, the return goes out to every peer; the return frame, the recent frames and later the slot's
// snapshot are written for the newcomer.
class Readmission {
public:
    // `identity` is the returning player's new public key. A player named by its identity listens on
    // this peer's address.
    Readmission(std::filesystem::path out, int slot, const GameSlot& record, uint32_t localAddress,
                std::string identity)
        : m_out(std::move(out)), m_slot(slot),
          m_address(record.getAddress() >= FirstPeerIdentity ? localAddress : record.getAddress()),
          m_port(record.getPort()), m_identity(std::move(identity))
    {}

    void update(Network& network)
    {
        const std::string tag = "peer" + std::to_string(m_slot);
        if (m_returnFrame == 0 && std::filesystem::exists(m_out / (tag + ".ready")) &&
            network.canPlayerReturn(m_slot)) {
            ReturnEndpoint endpoint;
            endpoint.family = 4;
            endpoint.address = {uint8_t(m_address >> 24), uint8_t(m_address >> 16), uint8_t(m_address >> 8),
                                uint8_t(m_address)};
            endpoint.port = m_port;
            uint32_t recent = 0;
            m_returnFrame = network.sendPlayerReturn(m_slot, reinterpret_cast<const uint8_t*>(m_identity.data()),
                                                     m_port, endpoint, recent);
            if (m_returnFrame != 0) {
                std::printf("RETURN %d at %u recent %u\n", m_slot, m_returnFrame, recent);
                Os::writeFileAtomically((m_out / "return.txt").string(),
                                        std::to_string(m_returnFrame) + " " + std::to_string(recent) + "\n");
            }
        }
        uint8_t snapshot[ReturnSnapshot::BYTES];
        if (m_returnFrame != 0 && !m_snapshotWritten && network.getReturnSnapshot(m_slot, snapshot)) {
            Os::writeFileAtomically((m_out / "return.snapshot").string(),
                                    std::string(reinterpret_cast<const char*>(snapshot), sizeof(snapshot)));
            m_snapshotWritten = true;
        }
    }

private:
    std::filesystem::path m_out;
    int m_slot;
    uint32_t m_address;
    uint16_t m_port;
    std::string m_identity;
    uint32_t m_returnFrame = 0;
    bool m_snapshotWritten = false;
};

// The newcomer's side: the router's running replay feeds the streamed frames; the start and the
// snapshot are taken from the router's files as they appear.
class StreamedReturn {
public:
    StreamedReturn(std::filesystem::path out, std::string replayPath)
        : m_out(std::move(out)), m_feed(std::move(replayPath))
    {}

    void begin(Network& network, int slot)
    {
        network.beginStream(&m_feed);
        Os::writeFileAtomically((m_out / ("peer" + std::to_string(slot) + ".ready")).string(), "ready\n");
    }

    void update(Network& network)
    {
        std::string text;
        if (network.getStreamStartFrame() == 0 &&
            Os::readRegularFile((m_out / "return.txt").string(), 256, text) == Os::RegularFileRead::Read) {
            unsigned start = 0, recent = 0;
            if (std::sscanf(text.c_str(), "%u %u", &start, &recent) == 2)
                network.setStreamStart(start, recent, 0);
        }
        if (network.getStreamStartFrame() != 0 && !m_snapshotApplied &&
            Os::readRegularFile((m_out / "return.snapshot").string(), 256, text) == Os::RegularFileRead::Read &&
            text.size() == ReturnSnapshot::BYTES) {
            network.applyStreamSnapshot(ReturnSnapshot::fromBytes(reinterpret_cast<const uint8_t*>(text.data())));
            m_snapshotApplied = true;
        }
        if (!m_live && m_snapshotApplied && !network.isStreaming()) {
            m_live = true;
            std::printf("STREAMED %u frames, live at %u, %.0f frames a second\n", network.getStreamStartFrame(),
                        TheGameLogic->getFrame(), double(network.getStreamedFramesPerSecond()));
        }
    }

    bool isLive() const { return m_live; }

private:
    std::filesystem::path m_out;
    Tests::RunningReplayFeed m_feed;
    bool m_snapshotApplied = false;
    bool m_live = false;
};

int fail(const char* what)
{
    std::printf("FAIL %s\n", what);
    std::fflush(stdout);
    return 3;
}

} // namespace

int runLobbyPeer(const std::string& scriptPath, int seconds, const std::vector<std::string>& engineArguments);

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "--lobby") {
        int seconds = 60;
        std::vector<std::string> engineArguments;
        for (int i = 3; i < argc; ++i) {
            const std::string name = argv[i];
            if (name == "--seconds" && i + 1 < argc)
                seconds = std::atoi(argv[++i]);
            else if (name == "--")
                engineArguments.assign(argv + i + 1, argv + argc);
            if (name == "--")
                break;
        }
        return runLobbyPeer(argv[2], seconds, engineArguments);
    }
    PeerOptions options;
    if (!parseOptions(argc, argv, options))
        return fail("usage: --setup FILE --address IPV4 --out DIR [--keys FILE] [--frames N] -- <engine switches>");
    Os::setLoopbackOnly(true);
    std::string setupText;
    if (Os::readRegularFile(options.setupFile, 1 << 16, setupText) != Os::RegularFileRead::Read)
        return fail("the setup file cannot be read");
    std::string extraLines;
    if (const std::size_t end = setupText.find('\n'); end != std::string::npos) {
        extraLines = setupText.substr(end + 1);
        setupText.resize(end);
    }
    const std::filesystem::path out = std::filesystem::absolute(options.outFolder);

    int exitCode = 0;
    {
        Tests::HeadlessMatch match(options.engineArguments);
        if (!match.fatal().empty())
            return fail("the engine did not start");
        // The ridge lake ground with four start spots, for matches of more than two players.
        MapWriter fourSpots = SampleMaps::ridgeLake();
        fourSpots.addWaypoint({"Player_3_Start", 90.0f, 330.0f, {}, false});
        fourSpots.addWaypoint({"Player_4_Start", 300.0f, 330.0f, {}, false});
        std::filesystem::create_directories(match.folder.path("Maps/RidgeLakeFour"));
        if (!fourSpots.writeFile(match.folder.path("Maps/RidgeLakeFour/RidgeLakeFour.map")))
            return fail("the four-spot map cannot be written");
        std::istringstream extra(extraLines);
        for (std::string line; std::getline(extra, line);)
            applyDisconnectTimes(line);
        PrintedLockstepEvents printedEvents; // outlives the lobby's network
        Tests::TestLobbyStart lobby;
        std::string error;
        // The launcher knows no faction indices: human slots play the two sample factions in turn.
        const auto factions = [](GameInfo& setup) {
            for (int i = 0; i < MAX_SLOTS; ++i)
                if (GameSlot* record = setup.slotAt(i); record != nullptr && record->isHumanPlayer() &&
                                                        record->getPlayerTemplate() != PLAYERTEMPLATE_OBSERVER)
                    record->setPlayerTemplate(
                        ThePlayerTemplateStore->indexOfName(AsciiString(i % 2 == 0 ? "SampleBlue" : "SampleRed")));
        };
        if (!lobby.start(match.engine().startServices(), setupText, options.address, options.keyFile, error, factions))
            return fail(error.c_str());
        const int slot = lobby.localSlot();
        lobby.network()->setLockstepEvents(&printedEvents);

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
        std::error_code ignored;
        std::filesystem::create_directories(out, ignored);
        std::unique_ptr<Readmission> readmission;
        if (options.returningSlot >= 0 && options.returningSlot < MAX_SLOTS && !options.keyFile.empty()) {
            std::string identity;
            const std::string path = (out / ("peer" + std::to_string(options.returningSlot) + ".return.pub")).string();
            if (Os::readRegularFile(path, 64, identity) != Os::RegularFileRead::Read || identity.size() != KeyBytes ||
                !lobby.agreeReturningKey(options.keyFile, options.returningSlot,
                                         reinterpret_cast<const uint8_t*>(identity.data())))
                return fail("the returning player's keys cannot be agreed");
            if (slot == 0)
                readmission = std::make_unique<Readmission>(out, options.returningSlot,
                                                            *lobby.setup().slotAt(options.returningSlot),
                                                            options.address, identity);
        }
        std::unique_ptr<StreamedReturn> streamed;
        if (options.rejoin) {
            std::string replayPath;
            while (Os::readRegularFile((out / "router.replay").string(), 4096, replayPath) !=
                       Os::RegularFileRead::Read &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (replayPath.empty())
                return fail("the router's running replay is not named");
            streamed = std::make_unique<StreamedReturn>(out, replayPath);
            streamed->begin(*lobby.network(), slot);
        }
        uint32_t lastFrame = 0;
        uint32_t lastCrc = 0;
        bool botSet = false;
        bool perturbed = false;
        bool leaving = false;
        bool mismatchSeen = false;
        while (match.fatal().empty()) {
            if (std::chrono::steady_clock::now() > deadline) {
                exitCode = fail("time-out");
                break;
            }
            const uint32_t frame = TheGameLogic->getFrame();
            if (!botSet && TheGameLogic->isInGame() && frame >= 1 && (!streamed || streamed->isLive())) {
                const int32_t player = playerIndexOfSlot(slot);
                if (player >= 0)
                    match.bot({player}, 30);
                botSet = true;
                // The start waited for every player's load report, or gave up on one.
                for (const std::string& line : theEngineLog().recentLines())
                    if (line.find("sent no load report") != std::string::npos)
                        std::printf("LOAD WAIT timed out\n");
                if (readmission)
                    Os::writeFileAtomically((out / "router.replay").string(),
                                            std::filesystem::absolute(match.replayPath()).string());
            }
            if (readmission)
                readmission->update(*lobby.network());
            if (streamed)
                streamed->update(*lobby.network());
            if (!perturbed && options.perturbFrame >= 0 && frame == uint32_t(options.perturbFrame)) {
                perturbOneUnit();
                perturbed = true;
            }
            if (!leaving && options.leaveFrame >= 0 && frame >= uint32_t(options.leaveFrame)) {
                TheMessageStream->newMessage(MSG_CLEAR_GAME_DATA);
                leaving = true;
            }
            const std::vector<uint32_t> crcs = match.run(1);
            if (!TheGameLogic->isInGame() && botSet) {
                // The engine's last lines go to standard error for the launcher's report.
                for (const std::string& line : theEngineLog().recentLines())
                    std::fprintf(stderr, "%s\n", line.c_str());
                // The game ended in the frame this update began with; the checksum is its last frame's.
                std::printf("ENDED %u %08X%s\n", frame, lastCrc,
                            TheNetwork != nullptr && TheNetwork->sawCRCMismatch() ? " MISMATCH" : "");
                if (leaving && lobby.network() != nullptr)
                    deliverThenQuit(*lobby.network());
                exitCode = 2;
                break;
            }
            const uint32_t now = TheGameLogic->getFrame();
            if (!mismatchSeen && TheNetwork != nullptr && TheNetwork->sawCRCMismatch()) {
                std::printf("MISMATCH at %u\n", now);
                mismatchSeen = true;
            }
            if (now != lastFrame) {
                lastFrame = now;
                lastCrc = crcs.empty() ? 0 : crcs.back();
                if (now % 30 == 0)
                    std::printf("CRC %u %08X\n", now, lastCrc);
                if (options.vanishFrame >= 0 && now >= uint32_t(options.vanishFrame)) {
                    std::fflush(stdout);
                    ::kill(::getpid(), SIGKILL);
                }
                if (now >= options.frames) {
                    std::printf("END %u %08X\n", now, lastCrc);
                    std::fflush(stdout);
                    lingerForOthers(match);
                    break;
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::fflush(stdout);
        }
        if (TheNetwork != nullptr && TheNetwork->sawCRCMismatch())
            std::printf("MISMATCH seen\n");
        if (!match.fatal().empty())
            exitCode = fail(match.fatal().c_str());
        if (TheGameLogic->isInGame())
            match.finish();
        const std::string tag = "peer" + std::to_string(slot);
        if (const std::string replay = match.replayBytes(); !replay.empty())
            std::ofstream(out / (tag + ".rep"), std::ios::binary) << replay;
        copyIfPresent(match.folder.path("crc.txt"), out / (tag + ".crc.txt"));
        // The replay's playback needs the ground it was played on.
        std::filesystem::create_directories(out / (tag + ".maps") / "RidgeLakeFour", ignored);
        copyIfPresent(match.folder.path("Maps/RidgeLakeFour/RidgeLakeFour.map"),
                      out / (tag + ".maps") / "RidgeLakeFour" / "RidgeLakeFour.map");
        lobby.stop();
    }
    std::fflush(stdout);
    return exitCode;
}
