#pragma once
// The port mapper's UPnP side: the SSDP search for Internet gateway devices (with a direct probe of
// the default gateway when no search answer arrives), the download of their descriptions, and the
// SOAP actions that add, renew and delete the IPv4 port mappings and the IPv6 pinholes. Runs on the
// port mapper's worker and logs through its log; router texts reach the log only as arguments.
//
// A description is fetched only from the computer that answered the search, and a control URL is
// used only when it points at the device that described it.

#include "GameEngine/Network/PortMapper/PortMapper.h"
#include "GameEngine/Network/PortMapper/UpnpText.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

struct UpnpProbeAddress {
    uint16_t port;
    std::string_view path;
};

// Where routers usually keep their description, asked in this order.
inline constexpr std::array<UpnpProbeAddress, 10> UpnpBuiltInProbes = {{{49000, "/igddesc.xml"},
                                                                        {49000, "/igd2desc.xml"},
                                                                        {5000, "/rootDesc.xml"},
                                                                        {5555, "/rootDesc.xml"},
                                                                        {1900, "/igd.xml"},
                                                                        {1900, "/gatedesc.xml"},
                                                                        {1900, "/rootDesc.xml"},
                                                                        {52869, "/picsdesc.xml"},
                                                                        {2048, "/etc/linuxigd/gatedesc.xml"},
                                                                        {80, "/igd.xml"}}};
inline constexpr uint32_t UpnpProbeTimeoutCapMs = 600;

// True when the URL parses and its host resolves to the IPv4 address (host order).
bool urlPointsAt(std::string_view url, uint32_t address);

class UpnpClient final : public UpnpCalls {
public:
    // UpnpCalls, for the worker.
    bool forward(PortMapper& mapper, uint32_t leaseSeconds) override { return upnpForward(mapper, leaseSeconds); }
    bool openPinholes(PortMapper& mapper, uint32_t leaseSeconds) override;
    bool refreshPinholes(PortMapper& mapper, uint32_t leaseSeconds) override;
    void closePinholes(PortMapper& mapper, uint32_t timeoutMs) override;
    // Deletes the mapping of every port on the chosen service; answers are ignored, nothing is logged.
    void removeMappings(PortMapper& mapper, uint32_t timeoutMs) override;

    // Searches once per start (later calls answer from the devices kept); true when a device is known.
    static bool ssdpSearch(PortMapper& mapper);
    // Asks the gateway for a description at the probe addresses; true (and a device) when one is usable.
    static bool probeGatewayDirectly(PortMapper& mapper);

    // Maps every port, choosing a connection service first when none is chosen.
    static bool upnpForward(PortMapper& mapper, uint32_t leaseSeconds);
    // Maps every port on the chosen service; all or nothing.
    static bool upnpAddMappings(PortMapper& mapper, uint32_t leaseSeconds);

    // One SOAP action; true when an answer was read (whatever its status). Logs one line.
    static bool soapCall(PortMapper& mapper, std::string_view controlUrl, std::string_view serviceType,
                         std::string_view action, std::string_view envelope, uint32_t timeoutMs,
                         const std::atomic<bool>& stop, SoapResult& result);
    // One action on the chosen connection service; true when the exchange succeeded. Reads nothing, logs nothing.
    static bool soapCallNoLog(PortMapper& mapper, std::string_view action, std::string_view envelope);

private:
    static bool downloadDescription(PortMapper& mapper, const HttpUrl& url, uint32_t timeoutMs, std::string& body,
                                    int32_t& status, std::string& error);
    static void setIpv6State(PortMapper& mapper, int32_t state, int32_t code);
    static bool firewallCall(PortMapper& mapper, std::string_view action, std::string_view envelope,
                             SoapResult& result);
};
