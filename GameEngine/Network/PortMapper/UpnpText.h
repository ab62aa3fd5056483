#pragma once
// The texts the port mapper exchanges with UPnP routers: the SSDP search datagram and its answers,
// device descriptions and SOAP requests and answers. Everything read here comes from other machines
// on the local network: it is searched as plain text (no XML parser, no namespaces, no entities),
// every position stays within the text, and values longer than 512 characters count as absent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HttpResponse;

inline constexpr std::size_t UpnpValueMaxLength = 512;
inline constexpr std::size_t SsdpDatagramMaxBytes = 1500;
inline constexpr std::size_t SsdpMaxLocations = 8;
inline constexpr int32_t UpnpErrorPermanentLeaseOnly = 725;
inline constexpr int32_t UpnpErrorFirewallDisabled = 702;
inline constexpr int32_t UpnpErrorPinholeNotAllowed = 704;
inline constexpr uint32_t PinholeLeaseMaxSeconds = 86400;

inline constexpr std::array<std::string_view, 4> SsdpSearchTargets = {
    "urn:schemas-upnp-org:device:InternetGatewayDevice:1", "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
    "urn:schemas-upnp-org:service:WANIPConnection:1", "urn:schemas-upnp-org:service:WANPPPConnection:1"};
// In order of preference.
inline constexpr std::array<std::string_view, 3> UpnpConnectionServiceTypes = {
    "urn:schemas-upnp-org:service:WANIPConnection:2", "urn:schemas-upnp-org:service:WANIPConnection:1",
    "urn:schemas-upnp-org:service:WANPPPConnection:1"};
inline constexpr std::string_view UpnpFirewallServiceType = "urn:schemas-upnp-org:service:WANIPv6FirewallControl:1";

// One router found by the search or the direct probe.
struct UpnpDevice {
    std::string location;    // absolute http URL of the description
    uint32_t address = 0;    // host order: the sender of the answer, or the probed gateway
    std::string description; // the description as received
};

// A service of a description with its absolute control URL.
struct UpnpService {
    std::string type;
    std::string controlUrl;
};

// The M-SEARCH datagram for one search target (its HOST line always names the standard group).
std::string buildSearchRequest(std::string_view target);
// Search target 0 to 3; any other index gives the first.
std::string_view searchTarget(int index);

// The value of a header ("LOCATION:" with its colon) of an SSDP answer with status 200: the first
// line that begins with the name (ASCII case ignored), trimmed, when it has 1 to 512 characters.
std::optional<std::string> ssdpHeaderValue(std::string_view datagram, std::string_view name);

struct XmlElementSpan {
    std::size_t contentStart = 0;
    std::size_t contentEnd = 0;
    std::size_t next = 0; // after the end tag
};
// The next element `name` starting at or after `start` whose start and end tags lie before `end`.
std::optional<XmlElementSpan> findXmlElement(std::string_view text, std::size_t start, std::size_t end,
                                             std::string_view name);
// The trimmed content of the first element `name` in text[start, end) when it has at most 512 characters.
std::optional<std::string> xmlElementText(std::string_view text, std::size_t start, std::size_t end,
                                          std::string_view name);
std::optional<std::string> xmlElementText(std::string_view text, std::string_view name);

// The accepted connection services of a description read from `location`, in order of preference.
std::vector<UpnpService> listConnectionServices(std::string_view description, std::string_view location);
// The first IPv6 firewall service of a description, with its absolute control URL.
std::optional<UpnpService> findFirewallService(std::string_view description, std::string_view location);

// The values read from one SOAP answer.
struct SoapResult {
    bool statusOk = false;
    int32_t errorCode = 0;
    uint32_t externalAddress = 0; // host order
    int32_t uniqueId = -1;
    int32_t firewallEnabled = -1;
    int32_t inboundPinholeAllowed = -1;
};

std::string xmlEscape(std::string_view value);
std::string xmlElement(std::string_view name, std::string_view value);
std::string buildSoapEnvelope(std::string_view serviceType, std::string_view action, std::string_view arguments);

std::string buildGetExternalIPAddress(std::string_view serviceType);
std::string buildAddPortMapping(std::string_view serviceType, uint16_t port, uint32_t localAddress,
                                uint32_t leaseSeconds);
std::string buildDeletePortMapping(std::string_view serviceType, uint16_t port);
std::string buildGetFirewallStatus(std::string_view serviceType);
std::string buildAddPinhole(std::string_view serviceType, std::string_view ipv6Address, uint16_t port,
                            uint32_t leaseSeconds);
std::string buildUpdatePinhole(std::string_view serviceType, int32_t uniqueId, uint32_t leaseSeconds);
std::string buildDeletePinhole(std::string_view serviceType, int32_t uniqueId);
// The lease sent for pinholes: the lease when it lies in 1 to 86400, else 86400.
uint32_t pinholeLease(uint32_t leaseSeconds);

// Fills `result` from an answer; false when the answer has no status.
bool readSoapResult(const HttpResponse& response, SoapResult& result);
// 1 for "1", "true" or "yes", 0 for "0", "false" or "no" (trimmed, ASCII case ignored), else -1.
int32_t parseBoolText(std::string_view text);
// Exactly four dot-separated parts of 1 to 3 digits, each at most 255; the first is the top byte.
bool parseDottedIPv4(std::string_view text, uint32_t& address);
