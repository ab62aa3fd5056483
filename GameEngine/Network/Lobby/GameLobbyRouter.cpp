// The lobby's view of the home router: the port mapping it asks for, the system lines the port
// mapper's published values give, the router log for support and the text internet players join
// with. The lobby never waits for the router: lines appear when the mapper's thread publishes.

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/UdpSocket.h"
#include "GameEngine/Settings/SettingsFiles.h"

namespace {

constexpr const char* RouterLogName = "RouterLog.txt";

// True when the run is driven by a runner, a frame limit, a quit frame or a replay.
// showInternetJoin asks it before it touches the clipboard. Without global data the run counts as
// an ordinary one.
bool automatedRun()
{
    return TheWritableGlobalData != nullptr &&
           (TheWritableGlobalData->runnerMode || TheWritableGlobalData->maxFrames > 0 ||
            TheWritableGlobalData->quitAfterFrame > 0 || !TheWritableGlobalData->replayFile.empty());
}

} // namespace

// The values are read one call at a time, so a publication in between can mix old and new ones. As
// the count is taken before them, such a publication leaves a count that differs from the next one
// read, and checkRouterStatus then looks again.
GameLobby::MapperStatus GameLobby::mapperStatus() const
{
    const PortMapper& mapper = PortMapper::instance();
    MapperStatus status;
    status.changeCount = mapper.changeCount(); // first: the values below are at least as new
    status.ipv4State = mapper.ipv4State();
    status.ipv4Method = mapper.ipv4Method();
    status.externalAddress = mapper.externalAddress();
    status.failureKind = mapper.failureKind();
    status.errorCode = mapper.errorCode();
    status.ipv6State = mapper.ipv6State();
    status.ipv6ErrorCode = mapper.ipv6ErrorCode();
    status.searchResult = mapper.searchResult();
    return status;
}

std::vector<std::string> GameLobby::mapperLog() const
{
    return PortMapper::instance().copyLog();
}

void GameLobby::startPortMapper(const PortMapperSettings& settings)
{
    PortMapper::instance().start(settings);
}

NetAddress GameLobby::globalIPv6Address() const
{
    return bestGlobalIPv6Address(m_interfaces);
}

void GameLobby::requestPortMapping()
{
    const bool noMapping = TheWritableGlobalData != nullptr && TheWritableGlobalData->netNoPortMapping;
    const uint32_t local = defaultLocalAddress();
    // A mapping is asked for when it is not switched off, this is instance 0 and the local IPv4
    // address is private. Otherwise the mapper is not started from here, and no router lines
    // follow from this call.
    if (noMapping || m_localInstance != 0 || !isPrivateIPv4(local))
        return;
    PortMapperSettings settings;
    settings.localAddress = local;
    // The lobby and game ports fill the first two of four entries. portCount has to change
    // together with the list.
    settings.ports = {m_lobbyPort, m_gamePort, 0, 0};
    settings.portCount = 2;
    settings.natPmpPort = 5351;
    settings.ssdpAddress = 0xEFFFFFFAu;
    settings.ssdpPort = 1900;
    settings.leaseSeconds = 3600;
    settings.timeoutMs = 2000;
    settings.useNatPmp = true;
    settings.useUpnp = true;
    settings.firewallReport = true;
    if (m_lobbyTransport && m_lobbyTransport->isOpen()) {
        const NetAddress ipv6 = globalIPv6Address();
        if (ipv6.family == NetFamilyIPv6)
            settings.ipv6Address = formatNetAddress(ipv6, false);
    }
    startPortMapper(settings);
}

// Two filters run in a row. A new change count brings the pinhole line and the log up to date,
// while the IPv4 lines also need a new ipv4State. An IPv6 result that arrives after the ports were
// forwarded therefore does not repeat the IPv4 lines.
void GameLobby::checkRouterStatus()
{
    const MapperStatus status = mapperStatus();
    if (status.changeCount == m_mapperChangeSeen)
        return;
    m_mapperChangeSeen = status.changeCount;
    reportPinholes(status);
    writeRouterLog(status);
    if (status.ipv4State == m_mapperStateSeen)
        return;
    // Recorded before the test for a final state, so working states count as seen too. Forwarded,
    // working, forwarded again gives the IPv4 lines twice.
    m_mapperStateSeen = status.ipv4State;
    if (status.ipv4State != PortMapper::Ipv4Forwarded && status.ipv4State != PortMapper::Ipv4NotForwarded)
        return;
    if (status.searchResult == 2)
        showSystemLine(gameText("ORV:LanSearchFiltered"));
    else if (status.searchResult == 3 && status.ipv4State == PortMapper::Ipv4NotForwarded)
        showSystemLine(gameText("ORV:LanUpnpOff"));
    UnicodeString line;
    // Tested before the forwarded state: a router whose own external address is not public cannot
    // be reached from the internet, even if it opened the ports. Zero means that no external
    // address is known.
    if (status.externalAddress != 0 && !isPublicIPv4(status.externalAddress)) {
        showSystemLineWith("ORV:LanNoPublicIPv4", AsciiString(formatIPv4(status.externalAddress).c_str()));
    } else if (status.ipv4State == PortMapper::Ipv4Forwarded) {
        line.format(gameText("ORV:LanPortsOpened"), int(m_lobbyPort), int(m_gamePort),
                    status.ipv4Method == PortMapper::MethodNatPmp ? "NAT-PMP" : "UPnP");
        showSystemLine(line);
        showInternetJoin(false);
    } else if (status.failureKind == PortMapper::FailureRefused) {
        line.format(gameText("ORV:LanPortsRefused"), int(m_lobbyPort), int(m_gamePort), int(status.errorCode));
        showSystemLine(line);
    } else {
        line.format(gameText("ORV:LanPortsNoRouter"), int(m_lobbyPort), int(m_gamePort));
        showSystemLine(line);
    }
}

// The state is stored before the switch, so a state without a line counts as seen as well. The
// default case returns early, or an empty system line would be shown.
void GameLobby::reportPinholes(const MapperStatus& status)
{
    if (status.ipv6State == m_pinholeStateSeen)
        return;
    m_pinholeStateSeen = status.ipv6State;
    UnicodeString line;
    switch (status.ipv6State) {
    case PortMapper::Ipv6Open: line.format(gameText("ORV:LanPinholesOpen"), int(m_lobbyPort), int(m_gamePort)); break;
    case PortMapper::Ipv6NotNeeded: line = gameText("ORV:LanPinholesNotNeeded"); break;
    case PortMapper::Ipv6NoRouter:
        line.format(gameText("ORV:LanPinholesNoService"), int(m_lobbyPort), int(m_gamePort));
        break;
    case PortMapper::Ipv6Refused:
        line.format(gameText("ORV:LanPinholesRefused"), int(m_lobbyPort), int(m_gamePort), int(status.ipv6ErrorCode));
        break;
    default: return;
    }
    showSystemLine(line);
}

void GameLobby::writeRouterLog(const MapperStatus& status)
{
    // While either address family is still working nothing is written. The whole file is then
    // replaced at each later publication, so it holds the mapper's complete log and not an
    // addition to the last one.
    if (status.ipv4State == PortMapper::Ipv4Idle || status.ipv4State == PortMapper::Ipv4Working ||
        status.ipv6State == PortMapper::Ipv6Working || TheWritableGlobalData == nullptr ||
        TheWritableGlobalData->getUserDataFolder().empty())
        return;
    const std::string path = TheWritableGlobalData->getUserDataFolder() + RouterLogName;
    std::string text;
    for (const std::string& line : mapperLog())
        text += line + "\n";
    if (!writeFileReplacing(path, text))
        return; // support's file only: the lobby goes on without it
    const bool trouble = status.ipv4State == PortMapper::Ipv4NotForwarded ||
                         (status.ipv6State != PortMapper::Ipv6NotAsked && status.ipv6State != PortMapper::Ipv6Open &&
                          status.ipv6State != PortMapper::Ipv6NotNeeded);
    // The path is shown at the first trouble, and the flag suppresses it at later ones while the
    // file goes on being rewritten. This stands after the write, so the line does not name a file
    // that could not be written.
    if (trouble && !m_routerLogShown) {
        m_routerLogShown = true;
        showSystemLineWith("ORV:LanRouterLog", AsciiString(path.c_str()));
    }
}

// Shows how to reach this lobby and copies one join text. The code exists just for a host in its
// own game with a key in seat 0; without it a public IPv4 address is shown alone and nothing is
// copied.
void GameLobby::showInternetJoin(bool withIPv6)
{
    std::string code;
    if (m_currentGame != nullptr && !m_inLobby && isHost())
        if (const uint8_t* key = m_currentGame->peerPublicKey(0)) {
            char text[JoinCodeLength + 1] = {};
            formatJoinCode(key, text);
            code = text;
        }
    const MapperStatus status = mapperStatus();
    std::string joinText;
    if (status.ipv4State == PortMapper::Ipv4Forwarded && isPublicIPv4(status.externalAddress)) {
        const std::string address = formatIPv4(status.externalAddress);
        if (!code.empty()) {
            UnicodeString line;
            line.format(gameText("ORV:LanInternetJoin"), address.c_str(), code.c_str());
            showSystemLine(line);
            joinText = address + "#" + code;
        } else {
            showSystemLineWith("ORV:LanInternetAddress", AsciiString(address.c_str()));
        }
    }
    if (withIPv6 && !code.empty() && m_lobbyTransport && m_lobbyTransport->isOpen()) {
        const NetAddress ipv6 = globalIPv6Address();
        if (ipv6.family == NetFamilyIPv6) {
            const std::string bracketed = "[" + formatNetAddress(ipv6, false) + "]";
            UnicodeString line;
            line.format(gameText("ORV:LanInternetJoinV6"), bracketed.c_str(), code.c_str(), int(m_lobbyPort),
                        int(m_gamePort));
            showSystemLine(line);
            // IPv4 wins the clipboard: the IPv6 text is copied when no IPv4 text was made, though
            // both lines can be shown.
            if (joinText.empty())
                joinText = bracketed + "#" + code;
        }
    }
    if (joinText.empty() || automatedRun())
        return;
    screens().setClipboardText(unicodeFromUtf8(joinText));
    showSystemLineWith("ORV:LanJoinCopied", AsciiString(joinText.c_str()));
}
