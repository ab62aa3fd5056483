// Rendezvous server answers (kinds 2, 4, 7, 8, 10, 12, 14, 16, 17 and anything else) into a lobby
// that hosts a registered game or joins by invite text, on a fake clock (input form in
// RendezvousAnswerFuzzer.h). Nothing crashes, and the lists stay within their bounds: at most 256
// internet games, 64 listed games, 128 servers, 12 opening targets and 3 join targets.
#include "Fuzz/GameEngine/Network/RendezvousAnswerFuzzer.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/LobbyFuzzHarness.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "Platform/Os/LocalInterfaces.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LockstepLab.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using Fuzz::check;

// Opens up two parts of GameLobby to the fuzzer: dispatchDatagram, so a datagram can be handed
// over without passing through a socket, and the size of the join attempt's target list.
class AnswerLobby final : public GameLobby {
public:
    using GameLobby::dispatchDatagram;
    using GameLobby::GameLobby;
    std::size_t targetCount() const { return m_joinAttempt.targets.size(); }
};

// Built once and kept for the whole run. The member order matters: clock, net, interfaces and
// resolver are handed to the lobby by address, so they are declared before it and destroyed after
// it.
struct Harness {
    Tests::FakeClock clock;
    Tests::DatagramSwitch net{clock};
    Fuzz::NoInterfaces interfaces;
    HostResolver resolver{clock, [](std::string_view, uint8_t) { return std::vector<NetAddress>{}; }};
    std::unique_ptr<AnswerLobby> lobby;

    Harness()
    {
        // This is 4096 ms below 2^32. Each non-empty input adds at least 100 ms, so a 32-bit
        // millisecond count wraps by the 41st such input.
        clock.setMultimediaTimeMs(0xFFFFF000u);
        net.setCapture(true);
        GameLobbyEnvironment environment;
        environment.clock = &clock;
        environment.sockets = &net;
        environment.interfaces = &interfaces;
        environment.localInstance = 1;
        environment.resolver = &resolver;
        environment.serverSources.switchText = "127.0.0.9";
        lobby = std::make_unique<AnswerLobby>(environment);
        TheGameLobby = lobby.get();
        lobby->init();
        lobby->setBindAddress(localInstanceAddress(1));
        lobby->setPlayerName(u"Fuzz");
    }

    // The last rendezvous message the lobby sent to the server.
    bool lastRequest(RendezvousMessage& request) const
    {
        // Searches newest first and skips datagrams to other addresses or that don't decode.
        // request is meaningful only when this returns true.
        const auto& sent = net.captured();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->to == Fuzz::RendezvousAnswerServer &&
                decodeRendezvousMessage(it->bytes.data(), it->bytes.size(), request))
                return true;
        return false;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // Comes before the harness is built, so that lines logged during lobby construction go to the
    // scratch file too.
    Fuzz::useScratchEngineLog();
    static Harness harness;
    if (size < 1)
        return 0;
    AnswerLobby& lobby = *harness.lobby;
    // The lobby outlives each input, so its state, waiting datagrams and the captured sends are
    // emptied here. Clearing the captures after reset keeps lastRequest from finding a message of
    // an earlier input.
    lobby.reset();
    lobby.lobbyTransport().receive();
    for (RawDatagram waiting; lobby.lobbyTransport().popRawDatagram(waiting);) {
    }
    harness.net.clearLog();
    harness.net.clearCaptured();
    harness.clock.advanceMilliseconds(100);
    const bool hosting = (data[0] & 1) != 0;
    if (hosting) {
        lobby.createGame(UnicodeString(), false);
        harness.clock.advanceMilliseconds(GameLobby::PassIntervalMs);
        lobby.update(); // sends the registration
    } else {
        lobby.setMode((data[0] & 2) != 0 ? 1 : 0);
        lobby.update(); // the internet mode queries the list
        lobby.joinByText("AB12-ABCDEFGH@127.0.0.9");
    }

    std::size_t at = 1;
    // at never passes size, so the subtraction can't wrap. One or two leftover bytes are ignored.
    while (size - at >= 3) {
        const uint8_t flags = data[at];
        const std::size_t wanted = std::size_t(data[at + 1]) | std::size_t(data[at + 2]) << 8;
        at += 3;
        // A record claiming 300 bytes with 10 left yields 10. Where MaxRawDatagramBytes does the
        // cutting, the bytes beyond it are read as the next record.
        const std::size_t length = std::min({wanted, size - at, MaxRawDatagramBytes});
        RawDatagram datagram;
        std::memcpy(datagram.bytes, data + at, length);
        at += length;
        datagram.length = int32_t(length);
        RendezvousMessage answer, request;
        if ((flags & Fuzz::AnswerMatchesRequest) != 0 && decodeRendezvousMessage(datagram.bytes, length, answer) &&
            harness.lastRequest(request)) {
            answer.requestId = request.requestId;
            if (!request.code.empty())
                answer.code = request.code;
            // A group id of 1 in the input stands for the request's own group; other values stay,
            // so differing groups are reached as well.
            answer.relayGroupId = answer.relayGroupId == 1 ? request.relayGroupId : answer.relayGroupId;
            // Encoding overwrites the input's bytes, so the length is taken again.
            datagram.length = int32_t(encodeRendezvousMessage(answer, datagram.bytes, sizeof datagram.bytes));
        }
        const uint32_t source =
            (flags & Fuzz::AnswerFromOther) != 0 ? Fuzz::RendezvousAnswerServer + 1 : Fuzz::RendezvousAnswerServer;
        datagram.source = makeIPv4Address(source, 8090);
        datagram.peerId = source;
        lobby.dispatchDatagram(datagram, (flags & Fuzz::AnswerOverGame) != 0 ? 1 : 0);
        // The upper four bits are a delay of 0 to 15 ms and bit 3 asks for an update: flags 0x3C
        // waits 3 ms, then a pass interval, then updates.
        harness.clock.advanceMilliseconds(flags >> 4);
        if ((flags & 8) != 0) {
            harness.clock.advanceMilliseconds(GameLobby::PassIntervalMs);
            lobby.update();
        }
    }

    check(lobby.internetGames().games().size() <= InternetGameList::MaxGames);
    check(lobby.lists().gameCount() <= LobbyLists::MAX_GAMES);
    check(lobby.serverList().servers().size() <= RendezvousServerList::MaxServers);
    check(lobby.registration().punchTargetCount() <= HostedGameRegistration::MaxPunchTargets);
    check(lobby.targetCount() <= 3);
    return 0;
}
