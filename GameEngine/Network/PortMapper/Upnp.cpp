/*
 * Turns a request to open ports into HTTP exchanges with the router and records the outcome in the
 * PortMapper passed to each call; UpnpClient itself has no fields. Both upnpForward and
 * openPinholes start from ssdpSearch, which fills m_devices once, then pick a service from the
 * stored descriptions and remember its type and control URL in the mapper. Later renewals and
 * deletions depend on that remembered choice. Actions whose answer matters go through soapCall,
 * where a true return means only that an answer was read, so callers also test statusOk. Opening
 * work passes m_stopRequested to its exchanges, while closePinholes and removeMappings pass
 * m_neverStop.
 */
#include "GameEngine/Network/PortMapper/Upnp.h"

#include "GameEngine/Network/NetAddress.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace UpnpDetail {

// Packs the four address bytes with the first one highest, so bytes 10, 0, 0, 1 give 0x0A000001. A
// sender that is not IPv4 gives 0, which urlPointsAt never matches, so its answer is ignored.
uint32_t senderAddress(const Os::ReceivedDatagram& from)
{
    if (from.source.family != Os::SocketFamily::IPv4)
        return 0;
    return (uint32_t(from.source.address[0]) << 24) | (uint32_t(from.source.address[1]) << 16) |
           (uint32_t(from.source.address[2]) << 8) | uint32_t(from.source.address[3]);
}

void logServices(PortMapper& mapper, const std::vector<UpnpService>& services)
{
    for (const UpnpService& service : services)
        mapper.logf("  service %s at %s", service.type.c_str(), service.controlUrl.c_str());
}

} // namespace UpnpDetail

using namespace UpnpDetail;

bool urlPointsAt(std::string_view url, uint32_t address)
{
    HttpUrl parsed;
    if (!parseHttpUrl(url, parsed))
        return false;
    const uint32_t host = resolveUrlHost(parsed);
    // A host of 0 counts as unresolved. Without the first test, an unresolved host would match an
    // unknown sender, since both are 0.
    return host != 0 && host == address;
}

// Returns true as soon as the exchange succeeds, even if the answer can't be parsed; status then
// stays 0 and body is untouched. Callers must therefore check for status 200 before they use body.
bool UpnpClient::downloadDescription(PortMapper& mapper, const HttpUrl& url, uint32_t timeoutMs, std::string& body,
                                     int32_t& status, std::string& error)
{
    std::string answer;
    status = 0;
    if (!httpExchange(mapper.io(), mapper.m_settings.localAddress, url, buildGetRequest(url), answer, timeoutMs,
                      mapper.m_stopRequested, &error))
        return false;
    HttpResponse response;
    if (parseHttpResponse(answer, response)) {
        status = response.status;
        body = std::move(response.body);
    }
    return true;
}

bool UpnpClient::ssdpSearch(PortMapper& mapper)
{
    if (mapper.m_searchDone)
        return !mapper.m_devices.empty();
    // Set before any work is done, so a search that fails early is not repeated either; later
    // calls only report whether m_devices has entries.
    mapper.m_searchDone = true;

    const PortMapperSettings& settings = mapper.m_settings;
    const Os::Clock& clock = mapper.io().clock;
    std::unique_ptr<Os::DatagramSocket> socket;
    if (!openBoundSocket(mapper.io().sockets, settings.localAddress, socket))
        return false;
    socket->setOption(Os::SocketOption::MulticastInterface, int(settings.localAddress));
    // A time to live of 2 lets the request cross at most one router, which keeps the search close
    // to the local network.
    socket->setOption(Os::SocketOption::MulticastTimeToLive, 2);

    const Os::SocketAddress group = ipv4SocketAddress(settings.ssdpAddress, settings.ssdpPort);
    // One request goes out per search target, and all are sent before the first read. Send results
    // are not checked: a lost request just means fewer answers.
    for (int index = 0; index < int(SsdpSearchTargets.size()); ++index) {
        const std::string request = buildSearchRequest(searchTarget(index));
        socket->send(reinterpret_cast<const uint8_t*>(request.data()), request.size(), group, nullptr);
    }

    struct Kept {
        std::string location;
        uint32_t sender;
    };
    std::vector<Kept> kept;
    int answers = 0;
    const uint32_t deadline = clock.multimediaTimeMs() + settings.timeoutMs;
    uint8_t buffer[SsdpDatagramMaxBytes];
    // One deadline covers the whole wait, so a steady stream of answers can't extend it. The loop
    // also ends once SsdpMaxLocations different locations are kept.
    while (kept.size() < SsdpMaxLocations &&
           waitForSocket(*socket, Os::SocketWait::Readable, deadline, mapper.m_stopRequested, clock)) {
        Os::ReceivedDatagram from;
        const int got = socket->receive(buffer, sizeof(buffer), from);
        if (got < 0)
            continue;
        const std::string_view datagram(reinterpret_cast<const char*>(buffer), std::size_t(got));
        const std::optional<std::string> location = ssdpHeaderValue(datagram, "LOCATION:");
        if (!location)
            continue;
        // Counted before the duplicate and sender checks, so an answer that is later ignored still
        // counts as proof that search answers arrive, and the direct probe is not run.
        ++answers;
        // A device may answer several of the search targets with the same location; its
        // description needs to be downloaded only once.
        if (std::any_of(kept.begin(), kept.end(), [&](const Kept& entry) { return entry.location == *location; }))
            continue;
        const uint32_t sender = senderAddress(from);
        const std::string server = ssdpHeaderValue(datagram, "SERVER:").value_or("");
        const bool atSender = urlPointsAt(*location, sender);
        mapper.logf("UPnP search: answer from %s, %s, router \"%s\"%s", formatIPv4(sender).c_str(), location->c_str(),
                    server.c_str(), atSender ? "" : " -- ignored: the description is on another computer");
        if (atSender)
            kept.push_back({*location, sender});
    }
    if (answers == 0)
        mapper.logf("UPnP search: no answer within %u ms", settings.timeoutMs);

    // Downloads begin only after the listening has ended, so a slow device can't use up the time
    // in which others may answer.
    for (const Kept& entry : kept) {
        if (mapper.m_stopRequested.load())
            break;
        HttpUrl url;
        if (!parseHttpUrl(entry.location, url))
            continue;
        std::string body, error;
        int32_t status = 0;
        if (!downloadDescription(mapper, url, settings.timeoutMs, body, status, error)) {
            mapper.logf("description %s: %s", entry.location.c_str(), error.empty() ? "failed" : error.c_str());
            continue;
        }
        if (status != 200) {
            mapper.logf("description %s: HTTP %d", entry.location.c_str(), status);
            continue;
        }
        const std::vector<UpnpService> services = listConnectionServices(body, entry.location);
        const bool firewall = findFirewallService(body, entry.location).has_value();
        mapper.logf("description %s: %u connection services%s", entry.location.c_str(), unsigned(services.size()),
                    firewall ? ", IPv6 firewall service" : ", no IPv6 firewall service");
        logServices(mapper, services);
        // The body is moved, so this has to stay after the service listing and the logging above.
        // The sender's address is stored with it because later control URLs are checked against
        // that address.
        mapper.m_devices.push_back({entry.location, entry.sender, std::move(body)});
    }

    // The result is 1 when any answer with a location arrived, 2 when none did but the gateway
    // answered a direct probe, and 3 when both failed. It is left unchanged if a stop was
    // requested before the probe, or if the socket could not be opened.
    if (answers > 0)
        mapper.m_searchResult.store(1);
    else if (!mapper.m_stopRequested.load())
        mapper.m_searchResult.store(probeGatewayDirectly(mapper) ? 2 : 3);
    return !mapper.m_devices.empty();
}

bool UpnpClient::probeGatewayDirectly(PortMapper& mapper)
{
    const uint32_t gateway = mapper.gateway();
    if (gateway == 0) {
        mapper.logf("UPnP: no default gateway to ask directly");
        return false;
    }
    const PortMapperSettings& settings = mapper.m_settings;
    // A configured probe list replaces the built-in one completely; the two are not merged.
    std::vector<PortMapperProbe> probes = settings.probeList;
    if (probes.empty()) {
        for (const UpnpProbeAddress& probe : UpnpBuiltInProbes)
            probes.push_back({probe.port, std::string(probe.path)});
    }
    mapper.logf("UPnP: asking the gateway %s directly where routers keep their description",
                formatIPv4(gateway).c_str());
    // Probes run one after another and each may use its full timeout. With the ten built-in
    // entries and the 600 ms cap, the timeouts add up to at most 6 seconds.
    const uint32_t timeout = std::min(settings.timeoutMs, UpnpProbeTimeoutCapMs);
    for (const PortMapperProbe& probe : probes) {
        if (mapper.m_stopRequested.load())
            return false;
        // No slash is inserted between port and path, so a configured path has to begin with its
        // own.
        const std::string location = "http://" + formatIPv4(gateway) + ":" + std::to_string(probe.port) + probe.path;
        HttpUrl url;
        if (!parseHttpUrl(location, url))
            continue;
        std::string body, error;
        int32_t status = 0;
        if (!downloadDescription(mapper, url, timeout, body, status, error) || status != 200)
            continue;
        const std::vector<UpnpService> services = listConnectionServices(body, location);
        // A page that loads with status 200 is not enough: it must list a connection service or a
        // firewall service. Otherwise any web page at that address would end the probing.
        if (services.empty() && !findFirewallService(body, location))
            continue;
        mapper.logf("  %s answers: UPnP is on in the router, but its search answers did not arrive -- most likely "
                    "a firewall on this computer drops them",
                    location.c_str());
        logServices(mapper, services);
        // The first usable description ends the probing. The gateway's address is stored as the
        // device address, so its control URLs must point at the gateway too.
        mapper.m_devices.push_back({location, gateway, std::move(body)});
        return true;
    }
    mapper.logf("  no answer at the usual addresses either: UPnP is probably off in the router (or it keeps its "
                "description elsewhere)");
    return false;
}

// An HTTP error that carries a UPnP error still returns true. For example, HTTP 500 with errorCode
// 718 gives statusOk false and errorCode 718. The result is reset on entry, so a failed exchange
// leaves no values from an earlier call.
bool UpnpClient::soapCall(PortMapper& mapper, std::string_view controlUrl, std::string_view serviceType,
                          std::string_view action, std::string_view envelope, uint32_t timeoutMs,
                          const std::atomic<bool>& stop, SoapResult& result)
{
    result = SoapResult{};
    HttpUrl url;
    if (!parseHttpUrl(controlUrl, url))
        return false;
    const std::string actionName(action);
    std::string answer, error;
    if (!httpExchange(mapper.io(), mapper.m_settings.localAddress, url,
                      buildPostRequest(url, serviceType, action, envelope), answer, timeoutMs, stop, &error)) {
        mapper.logf("%s: %s", actionName.c_str(), error.empty() ? "failed" : error.c_str());
        return false;
    }
    HttpResponse response;
    if (!parseHttpResponse(answer, response) || !readSoapResult(response, result)) {
        mapper.logf("%s: unreadable answer", actionName.c_str());
        return false;
    }
    const std::string upnpError =
        result.errorCode != 0 ? ", UPnP error " + std::to_string(result.errorCode) : std::string();
    mapper.logf("%s: HTTP %d%s", actionName.c_str(), response.status, upnpError.c_str());
    return true;
}

// Serves the rollback in upnpAddMappings, where the failure has already been logged and a refused
// deletion changes nothing.
bool UpnpClient::soapCallNoLog(PortMapper& mapper, std::string_view action, std::string_view envelope)
{
    HttpUrl url;
    if (!parseHttpUrl(mapper.m_wanControlUrl, url))
        return false;
    std::string answer;
    return httpExchange(mapper.io(), mapper.m_settings.localAddress, url,
                        buildPostRequest(url, mapper.m_wanServiceType, action, envelope), answer,
                        mapper.m_settings.timeoutMs, mapper.m_stopRequested, nullptr);
}

bool UpnpClient::upnpForward(PortMapper& mapper, uint32_t leaseSeconds)
{
    // Once a service is chosen, a renewal goes straight to it. If that fails, the call returns
    // false and the choice stays; other services are not tried.
    if (!mapper.m_wanControlUrl.empty())
        return upnpAddMappings(mapper, leaseSeconds);
    if (!ssdpSearch(mapper))
        return false;
    // Two descriptions can list the same service, for example when one router announces two
    // locations. Type and control URL together identify it, so a refusal is not asked for twice.
    std::vector<std::string> tried;
    for (const UpnpDevice& device : mapper.m_devices) {
        for (const UpnpService& service : listConnectionServices(device.description, device.location)) {
            const std::string key = service.type + " " + service.controlUrl;
            if (std::find(tried.begin(), tried.end(), key) != tried.end())
                continue;
            // Checked before the key is recorded, so a service rejected for one device can still
            // be tried when another device lists it and its address matches.
            if (mapper.m_stopRequested.load() || !urlPointsAt(service.controlUrl, device.address))
                continue;
            tried.push_back(key);
            mapper.m_wanServiceType = service.type;
            mapper.m_wanControlUrl = service.controlUrl;
            // Lease support was learned from the service tried before and says nothing about this
            // one, so the first attempt asks for a timed lease again.
            mapper.m_permanentLeaseOnly = false;
            mapper.logf("UPnP: trying %s", service.controlUrl.c_str());
            if (upnpAddMappings(mapper, leaseSeconds))
                return true;
        }
    }
    // An empty control URL makes the next call choose again from the devices already found.
    mapper.m_wanServiceType.clear();
    mapper.m_wanControlUrl.clear();
    return false;
}

bool UpnpClient::upnpAddMappings(PortMapper& mapper, uint32_t leaseSeconds)
{
    const PortMapperSettings& settings = mapper.m_settings;
    const std::string& type = mapper.m_wanServiceType;
    const auto call = [&](const char* action, const std::string& envelope, SoapResult& result) {
        return soapCall(mapper, mapper.m_wanControlUrl, type, action, envelope, settings.timeoutMs,
                        mapper.m_stopRequested, result);
    };

    SoapResult result;
    // The external address is only informative: if the router doesn't give it, the mapping goes on
    // and the stored address keeps its earlier value.
    if (call("GetExternalIPAddress", buildGetExternalIPAddress(type), result) && result.statusOk &&
        result.externalAddress != 0) {
        mapper.m_externalAddress.store(result.externalAddress);
        mapper.logf("  external address %s", formatIPv4(result.externalAddress).c_str());
    }

    for (int index = 0; index < settings.portCount; ++index) {
        const uint16_t port = settings.ports[std::size_t(index)];
        bool mapped = false;
        bool portAnswered = false; // the last AddPortMapping of this port read an answer
        // The second attempt exists only for routers that refuse timed leases. With leaseSeconds
        // 3600, the first request asks for 3600, the permanent-only error sets the flag, and the
        // second asks for 0. The flag stays set, so the remaining ports and later renewals on this
        // service begin with 0.
        for (int attempt = 0; attempt < 2 && !mapper.m_stopRequested.load(); ++attempt) {
            const uint32_t lease = mapper.m_permanentLeaseOnly ? 0 : leaseSeconds;
            portAnswered =
                call("AddPortMapping", buildAddPortMapping(type, port, settings.localAddress, lease), result);
            if (portAnswered && result.statusOk) {
                mapped = true;
                break;
            }
            // If the flag was already set, the refused request had asked for lease 0, and
            // repeating it would send the same thing again.
            if (!portAnswered || result.errorCode != UpnpErrorPermanentLeaseOnly || mapper.m_permanentLeaseOnly)
                break;
            mapper.m_permanentLeaseOnly = true;
        }
        if (mapped)
            continue;
        mapper.logf("  port %u not forwarded (UPnP error %d)", port, result.errorCode);
        // Without an answer there is no router error to report, so the stored code is left alone.
        if (portAnswered) {
            mapper.m_routerAnswered = true;
            mapper.m_errorCode.store(result.errorCode);
        }
        // Only the ports before the failed one were mapped in this call. If index 2 fails, ports 0
        // and 1 are deleted.
        for (int undo = 0; undo < index; ++undo)
            soapCallNoLog(mapper, "DeletePortMapping", buildDeletePortMapping(type, settings.ports[std::size_t(undo)]));
        return false;
    }
    return true;
}

// The change count rises only when state or code really differs. It is raised last, after both
// values are stored, so a reader that sees the new count can read the matching pair.
void UpnpClient::setIpv6State(PortMapper& mapper, int32_t state, int32_t code)
{
    if (mapper.m_ipv6State.load() == state && mapper.m_ipv6ErrorCode.load() == code)
        return;
    mapper.m_ipv6ErrorCode.store(code);
    mapper.m_ipv6State.store(state);
    mapper.m_changeCount.fetch_add(1);
}

bool UpnpClient::firewallCall(PortMapper& mapper, std::string_view action, std::string_view envelope,
                              SoapResult& result)
{
    return soapCall(mapper, mapper.m_firewallControlUrl, mapper.m_firewallServiceType, action, envelope,
                    mapper.m_settings.timeoutMs, mapper.m_stopRequested, result);
}

bool UpnpClient::openPinholes(PortMapper& mapper, uint32_t leaseSeconds)
{
    const PortMapperSettings& settings = mapper.m_settings;
    // New ids are appended at m_pinholeCount, so the old pinholes must be deleted and the count
    // set back to 0 first. This uses the firewall service remembered from the earlier call.
    closePinholes(mapper, settings.timeoutMs);
    if (mapper.m_firewallControlUrl.empty() && ssdpSearch(mapper)) {
        for (const UpnpDevice& device : mapper.m_devices) {
            const std::optional<UpnpService> firewall = findFirewallService(device.description, device.location);
            if (firewall && urlPointsAt(firewall->controlUrl, device.address)) {
                mapper.m_firewallServiceType = firewall->type;
                mapper.m_firewallControlUrl = firewall->controlUrl;
                break;
            }
        }
    }
    if (mapper.m_firewallControlUrl.empty()) {
        mapper.logf("IPv6: no router offers pinholes over UPnP");
        setIpv6State(mapper, PortMapper::Ipv6NoRouter, 0);
        return false;
    }

    const std::string& type = mapper.m_firewallServiceType;
    SoapResult result;
    // The status query is optional: if it fails, pinholes are requested anyway. Only a clear 0
    // stops here; an unreadable value is read as -1 and also goes on, leaving the decision to
    // AddPinhole.
    if (firewallCall(mapper, "GetFirewallStatus", buildGetFirewallStatus(type), result) && result.statusOk) {
        mapper.logf("IPv6 firewall: %s, incoming pinholes %s", result.firewallEnabled == 0 ? "off" : "on",
                    result.inboundPinholeAllowed == 0 ? "not allowed" : "allowed");
        if (result.firewallEnabled == 0) {
            setIpv6State(mapper, PortMapper::Ipv6NotNeeded, 0);
            return false;
        }
        if (result.inboundPinholeAllowed == 0) {
            setIpv6State(mapper, PortMapper::Ipv6Refused, UpnpErrorPinholeNotAllowed);
            return false;
        }
    }

    for (int index = 0; index < settings.portCount && !mapper.m_stopRequested.load(); ++index) {
        const uint16_t port = settings.ports[std::size_t(index)];
        // An id is required as well as success, because UpdatePinhole and DeletePinhole can name a
        // pinhole only by its id.
        if (firewallCall(mapper, "AddPinhole", buildAddPinhole(type, settings.ipv6Address, port, leaseSeconds),
                         result) &&
            result.statusOk && result.uniqueId >= 0) {
            mapper.m_pinholeIds[std::size_t(mapper.m_pinholeCount++)] = result.uniqueId;
            continue;
        }
        const int32_t code = result.errorCode;
        mapper.logf("IPv6: no pinhole for port %u (UPnP error %d)", port, code);
        // Pinholes are all or nothing: those opened for earlier ports are closed when a later port
        // is refused.
        closePinholes(mapper, settings.timeoutMs);
        if (code == UpnpErrorFirewallDisabled)
            setIpv6State(mapper, PortMapper::Ipv6NotNeeded, 0);
        else
            setIpv6State(mapper, PortMapper::Ipv6Refused, code);
        return false;
    }
    // On a stop, the ids gathered so far are kept, so closePinholes can still delete those
    // pinholes. The IPv6 state is not changed.
    if (mapper.m_stopRequested.load())
        return false;
    mapper.logf("IPv6: pinholes open for %s", settings.ipv6Address.c_str());
    setIpv6State(mapper, PortMapper::Ipv6Open, 0);
    return true;
}

// Stops at the first pinhole that can't be renewed and leaves ids and state as they are. Calling
// openPinholes afterwards deletes the old set before it asks for a new one.
bool UpnpClient::refreshPinholes(PortMapper& mapper, uint32_t leaseSeconds)
{
    if (mapper.m_pinholeCount == 0)
        return false;
    SoapResult result;
    for (int index = 0; index < mapper.m_pinholeCount; ++index) {
        const int32_t id = mapper.m_pinholeIds[std::size_t(index)];
        if (!firewallCall(mapper, "UpdatePinhole", buildUpdatePinhole(mapper.m_firewallServiceType, id, leaseSeconds),
                          result) ||
            !result.statusOk)
            return false;
    }
    if (mapper.m_ipv6State.load() != PortMapper::Ipv6Open) {
        mapper.m_ipv6ErrorCode.store(0);
        mapper.m_ipv6State.store(PortMapper::Ipv6Open);
        mapper.m_changeCount.fetch_add(1);
    }
    return true;
}

// Uses m_neverStop because it also has to work after a stop was requested. The timeout applies to
// each pinhole, so three pinholes at 500 ms can take 1.5 seconds. The count becomes 0 whatever the
// router answers, so a failed deletion is not retried.
void UpnpClient::closePinholes(PortMapper& mapper, uint32_t timeoutMs)
{
    SoapResult ignored;
    for (int index = 0; index < mapper.m_pinholeCount; ++index) {
        const int32_t id = mapper.m_pinholeIds[std::size_t(index)];
        soapCall(mapper, mapper.m_firewallControlUrl, mapper.m_firewallServiceType, "DeletePinhole",
                 buildDeletePinhole(mapper.m_firewallServiceType, id), timeoutMs, mapper.m_neverStop, ignored);
    }
    mapper.m_pinholeCount = 0;
}

// Does nothing if the control URL can't be parsed. It ignores the stop flag, takes the timeout per
// port, and goes on to the next port after a failure. The chosen service stays remembered.
void UpnpClient::removeMappings(PortMapper& mapper, uint32_t timeoutMs)
{
    HttpUrl url;
    if (!parseHttpUrl(mapper.m_wanControlUrl, url))
        return;
    const PortMapperSettings& settings = mapper.m_settings;
    for (int index = 0; index < settings.portCount; ++index) {
        const std::string request =
            buildPostRequest(url, mapper.m_wanServiceType, "DeletePortMapping",
                             buildDeletePortMapping(mapper.m_wanServiceType, settings.ports[std::size_t(index)]));
        std::string answer;
        httpExchange(mapper.io(), settings.localAddress, url, request, answer, timeoutMs, mapper.m_neverStop, nullptr);
    }
}
