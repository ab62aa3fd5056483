/*
 * Builds the texts sent to a router and reads the ones it sends back, without any network access
 * or stored state. Search answers are read line by line by ssdpHeaderValue. Descriptions and SOAP
 * answers go through findXmlElement, a plain tag search rather than a full XML parser, on which
 * the service lists and readSoapResult are built. Requests are put together from xmlElement, which
 * escapes values, and buildSoapEnvelope, which does not. Input that can't be read gives an empty
 * optional or a neutral value such as 0 or -1, and the caller decides what follows.
 */
#include "GameEngine/Network/PortMapper/UpnpText.h"

#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/PortMapper/HttpClient.h"

#include <algorithm>

namespace UpnpTextDetail {

// The value of 1 to `maxDigits` decimal digits and nothing else; nothing otherwise.
std::optional<uint64_t> digitsValue(std::string_view text, std::size_t maxDigits)
{
    // The length limit also prevents overflow: the callers here allow at most 10 digits, and
    // 9999999999 fits easily in 64 bits. Signs and spaces are rejected, so "+5" has no value.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

// The base of a description's relative URLs: its non-empty URLBase, else where it was read from.
std::string descriptionBase(std::string_view description, std::string_view location)
{
    // URLBase is the device's own claim and may name another host, so a control URL built from it
    // still has to pass urlPointsAt before use.
    const std::optional<std::string> base = xmlElementText(description, "URLBase");
    return base && !base->empty() ? *base : std::string(location);
}

// Calls `take` with each "service" element's type and absolute control URL, in document order,
// until it returns false.
template <typename Take>
void walkServices(std::string_view description, std::string_view location, Take take)
{
    const std::string base = descriptionBase(description, location);
    std::size_t position = 0;
    while (const std::optional<XmlElementSpan> service =
               findXmlElement(description, position, description.size(), "service")) {
        // Moved on before any of the checks below, so a service that is skipped can't be found
        // again and loop forever.
        position = service->next;
        const std::optional<std::string> type =
            xmlElementText(description, service->contentStart, service->contentEnd, "serviceType");
        const std::optional<std::string> control =
            xmlElementText(description, service->contentStart, service->contentEnd, "controlURL");
        if (!type || !control)
            continue;
        std::string url = resolveUrl(base, *control);
        if (url.empty())
            continue;
        // The callback takes over the URL and ends the walk by returning false.
        if (!take(*type, std::move(url)))
            return;
    }
}

std::string numberText(uint64_t value)
{
    return std::to_string(value);
}

} // namespace UpnpTextDetail

using namespace UpnpTextDetail;

// MX: 1 lets devices delay their answer by up to a second, so a shorter listening time can miss
// some. The empty line at the end completes the request, which has no body.
std::string buildSearchRequest(std::string_view target)
{
    std::string request =
        "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\nST: ";
    request.append(target);
    request.append("\r\n\r\n");
    return request;
}

// An index outside the list, such as -1, falls back to the first target instead of reading past
// the array.
std::string_view searchTarget(int index)
{
    return index >= 0 && index < int(SsdpSearchTargets.size()) ? SsdpSearchTargets[std::size_t(index)]
                                                               : SsdpSearchTargets[0];
}

// The name must include its colon, as in "LOCATION:", because it is compared as a plain prefix of
// the line. Only answers with status 200 are read, so search requests and announcements from other
// devices give nothing.
std::optional<std::string> ssdpHeaderValue(std::string_view datagram, std::string_view name)
{
    if (!startsWithNoCase(datagram, "HTTP/1.1 200") && !startsWithNoCase(datagram, "HTTP/1.0 200"))
        return std::nullopt;
    std::size_t lineStart = datagram.find('\n');
    while (lineStart != std::string_view::npos) {
        ++lineStart;
        // For a last line without a line break, find returns npos and min turns that into the end
        // of the datagram, so the line is still read.
        const std::size_t lineEnd = std::min(datagram.find('\n', lineStart), datagram.size());
        const std::string_view line = datagram.substr(lineStart, lineEnd - lineStart);
        if (startsWithNoCase(line, name)) {
            std::string value = trimSpace(line.substr(name.size()));
            // The first matching line decides: an empty or overlong value ends the search, even if
            // the same header appears again further down.
            if (value.empty() || value.size() > UpnpValueMaxLength)
                return std::nullopt;
            return value;
        }
        lineStart = lineEnd < datagram.size() ? lineEnd : std::string_view::npos;
    }
    return std::nullopt;
}

// Offsets are counted from the beginning of text, not from start. For "<a>hi</a>" and the name
// "a", the content runs from 3 to 5 and next is 9. Names must match exactly, including case and
// any prefix, and the first closing tag ends the element, so an element nested in one of the same
// name is not supported.
std::optional<XmlElementSpan> findXmlElement(std::string_view text, std::size_t start, std::size_t end,
                                             std::string_view name)
{
    end = std::min(end, text.size());
    const std::string open = "<" + std::string(name);
    const std::string close = "</" + std::string(name) + ">";
    std::size_t search = start;
    while (true) {
        const std::size_t at = text.find(open, search);
        if (at == std::string_view::npos || at >= end)
            return std::nullopt;
        const std::size_t after = at + open.size();
        if (after >= text.size())
            return std::nullopt;
        const char next = text[after];
        // The opening text is also the beginning of longer names: "<service" matches
        // "<serviceList>" and "<serviceType>". Only '>' or white space after it shows that the
        // name ends there.
        if (next != '>' && next != ' ' && next != '\t' && next != '\r' && next != '\n') {
            search = at + 1;
            continue;
        }
        const std::size_t tagEnd = text.find('>', after);
        if (tagEnd == std::string_view::npos || tagEnd >= end)
            return std::nullopt;
        const std::size_t contentStart = tagEnd + 1;
        const std::size_t closeAt = text.find(close, contentStart);
        // The closing tag must lie within the range too, so a search inside one service can't run
        // on into the next.
        if (closeAt == std::string_view::npos || closeAt + close.size() > end)
            return std::nullopt;
        return XmlElementSpan{contentStart, closeAt, closeAt + close.size()};
    }
}

std::optional<std::string> xmlElementText(std::string_view text, std::size_t start, std::size_t end,
                                          std::string_view name)
{
    const std::optional<XmlElementSpan> span = findXmlElement(text, start, end, name);
    // The limit applies to the raw content before trimming, so surrounding white space counts
    // towards it.
    if (!span || span->contentEnd - span->contentStart > UpnpValueMaxLength)
        return std::nullopt;
    return trimSpace(text.substr(span->contentStart, span->contentEnd - span->contentStart));
}

std::optional<std::string> xmlElementText(std::string_view text, std::string_view name)
{
    return xmlElementText(text, 0, text.size(), name);
}

std::vector<UpnpService> listConnectionServices(std::string_view description, std::string_view location)
{
    // One list per known type puts the result in the order of UpnpConnectionServiceTypes, and in
    // document order within a type. A service of the first type thus comes before one of the
    // second, even if the description lists it later. upnpForward tries them in this order.
    std::array<std::vector<UpnpService>, UpnpConnectionServiceTypes.size()> byType;
    walkServices(description, location, [&](const std::string& type, std::string url) {
        const auto found = std::find(UpnpConnectionServiceTypes.begin(), UpnpConnectionServiceTypes.end(), type);
        if (found != UpnpConnectionServiceTypes.end())
            byType[std::size_t(found - UpnpConnectionServiceTypes.begin())].push_back({type, std::move(url)});
        return true;
    });
    std::vector<UpnpService> services;
    for (std::vector<UpnpService>& list : byType)
        services.insert(services.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    return services;
}

// Returns the first firewall service with a usable control URL; returning false from the callback
// ends the walk there.
std::optional<UpnpService> findFirewallService(std::string_view description, std::string_view location)
{
    std::optional<UpnpService> found;
    walkServices(description, location, [&](const std::string& type, std::string url) {
        if (type != UpnpFirewallServiceType)
            return true;
        found = UpnpService{type, std::move(url)};
        return false;
    });
    return found;
}

// Expects raw text, since each '&' is escaped: "a<b" becomes "a&lt;b", but "&lt;" becomes
// "&amp;lt;". Escaping a value twice would change what the router reads.
std::string xmlEscape(std::string_view value)
{
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '"': escaped += "&quot;"; break;
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string xmlElement(std::string_view name, std::string_view value)
{
    std::string element = "<";
    element.append(name);
    element += '>';
    element += xmlEscape(value);
    element += "</";
    element.append(name);
    element += '>';
    return element;
}

// The arguments must already be finished XML, as xmlElement makes it, because they are inserted
// unchanged. Action and service type are not escaped either; the types taken from a description
// have matched a known constant exactly. The action name must be the same in the opening and the
// closing tag.
std::string buildSoapEnvelope(std::string_view serviceType, std::string_view action, std::string_view arguments)
{
    std::string envelope = "<?xml version=\"1.0\"?>\r\n"
                           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:";
    envelope.append(action);
    envelope += " xmlns:u=\"";
    envelope.append(serviceType);
    envelope += "\">";
    envelope.append(arguments);
    envelope += "</u:";
    envelope.append(action);
    envelope += "></s:Body></s:Envelope>\r\n";
    return envelope;
}

std::string buildGetExternalIPAddress(std::string_view serviceType)
{
    return buildSoapEnvelope(serviceType, "GetExternalIPAddress", "");
}

// The same port number is used outside and inside, and the empty remote host admits any sender. A
// lease of 0 asks for a mapping that doesn't expire, which upnpAddMappings uses for routers that
// accept nothing else.
std::string buildAddPortMapping(std::string_view serviceType, uint16_t port, uint32_t localAddress,
                                uint32_t leaseSeconds)
{
    const std::string portText = numberText(port);
    return buildSoapEnvelope(serviceType, "AddPortMapping",
                             xmlElement("NewRemoteHost", "") + xmlElement("NewExternalPort", portText) +
                                 xmlElement("NewProtocol", "UDP") + xmlElement("NewInternalPort", portText) +
                                 xmlElement("NewInternalClient", formatIPv4(localAddress)) +
                                 xmlElement("NewEnabled", "1") + xmlElement("NewPortMappingDescription", "Orvane") +
                                 xmlElement("NewLeaseDuration", numberText(leaseSeconds)));
}

// Remote host, external port and protocol together identify a mapping, so these three must match
// what buildAddPortMapping sent.
std::string buildDeletePortMapping(std::string_view serviceType, uint16_t port)
{
    return buildSoapEnvelope(serviceType, "DeletePortMapping",
                             xmlElement("NewRemoteHost", "") + xmlElement("NewExternalPort", numberText(port)) +
                                 xmlElement("NewProtocol", "UDP"));
}

std::string buildGetFirewallStatus(std::string_view serviceType)
{
    return buildSoapEnvelope(serviceType, "GetFirewallStatus", "");
}

// Pinholes have no permanent lease, so 0 becomes the maximum, as does any value above
// PinholeLeaseMaxSeconds. Values from 1 to the maximum pass unchanged.
uint32_t pinholeLease(uint32_t leaseSeconds)
{
    return leaseSeconds >= 1 && leaseSeconds <= PinholeLeaseMaxSeconds ? leaseSeconds : PinholeLeaseMaxSeconds;
}

// The empty remote host and remote port 0 act as wildcards. The protocol is given as its IP
// number, 17 for UDP, where AddPortMapping takes the name.
std::string buildAddPinhole(std::string_view serviceType, std::string_view ipv6Address, uint16_t port,
                            uint32_t leaseSeconds)
{
    return buildSoapEnvelope(serviceType, "AddPinhole",
                             xmlElement("RemoteHost", "") + xmlElement("RemotePort", "0") +
                                 xmlElement("InternalClient", ipv6Address) +
                                 xmlElement("InternalPort", numberText(port)) + xmlElement("Protocol", "17") +
                                 xmlElement("LeaseTime", numberText(pinholeLease(leaseSeconds))));
}

// The id must not be negative: the cast would turn -1 into 4294967295. openPinholes stores only
// ids of 0 or more. The lease argument is called NewLeaseTime here, but LeaseTime in AddPinhole.
std::string buildUpdatePinhole(std::string_view serviceType, int32_t uniqueId, uint32_t leaseSeconds)
{
    return buildSoapEnvelope(serviceType, "UpdatePinhole",
                             xmlElement("UniqueID", numberText(uint32_t(uniqueId))) +
                                 xmlElement("NewLeaseTime", numberText(pinholeLease(leaseSeconds))));
}

std::string buildDeletePinhole(std::string_view serviceType, int32_t uniqueId)
{
    return buildSoapEnvelope(serviceType, "DeletePinhole", xmlElement("UniqueID", numberText(uint32_t(uniqueId))));
}

// Reads the answer to any action by looking for each known element; one that is missing keeps its
// default from SoapResult. Only status 0 makes it fail, so HTTP errors pass through with their
// UPnP error code.
bool readSoapResult(const HttpResponse& response, SoapResult& result)
{
    result = SoapResult{};
    if (response.status == 0)
        return false;
    result.statusOk = response.status == 200;
    const std::string_view body = response.body;
    if (const std::optional<std::string> text = xmlElementText(body, "errorCode")) {
        const std::optional<uint64_t> value = digitsValue(*text, 10);
        // "718" gives 718, while "12345" or text that isn't a number gives 0, the same as no error
        // code. Success must therefore be judged by statusOk.
        result.errorCode = value && *value <= 9999 ? int32_t(*value) : 0;
    }
    if (const std::optional<std::string> text = xmlElementText(body, "NewExternalIPAddress")) {
        uint32_t address = 0;
        result.externalAddress = parseDottedIPv4(*text, address) ? address : 0;
    }
    if (const std::optional<std::string> text = xmlElementText(body, "UniqueID")) {
        const std::optional<uint64_t> value = digitsValue(*text, 10);
        // Ids are 16-bit values: 65535 is accepted and 65536 gives -1, which openPinholes treats
        // as a failed request.
        result.uniqueId = value && *value <= 65535 ? int32_t(*value) : -1;
    }
    if (const std::optional<std::string> text = xmlElementText(body, "FirewallEnabled"))
        result.firewallEnabled = parseBoolText(*text);
    if (const std::optional<std::string> text = xmlElementText(body, "InboundPinholeAllowed"))
        result.inboundPinholeAllowed = parseBoolText(*text);
    return true;
}

// Returns -1 for anything unknown, so that callers can tell an unclear answer from a clear no.
int32_t parseBoolText(std::string_view text)
{
    std::string folded = trimSpace(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), lowerAscii);
    if (folded == "1" || folded == "true" || folded == "yes")
        return 1;
    if (folded == "0" || folded == "false" || folded == "no")
        return 0;
    return -1;
}

// The address is written only when the whole text is valid. Each part takes one to three digits up
// to 255, and leading zeros are read as decimal, so "010" is 10.
bool parseDottedIPv4(std::string_view text, uint32_t& address)
{
    uint32_t value = 0;
    std::size_t start = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part runs to the end of the text, so a fifth part or trailing characters end up
        // in it and fail the digit check.
        const std::size_t dot = part < 3 ? text.find('.', start) : text.size();
        if (dot == std::string_view::npos)
            return false;
        const std::optional<uint64_t> number = digitsValue(text.substr(start, dot - start), 3);
        if (!number || *number > 255)
            return false;
        // The parts 10, 0, 2 and 15 take the value through 0x0A, 0x0A00 and 0x0A0002 to
        // 0x0A00020F, the same byte order senderAddress uses.
        value = (value << 8) | uint32_t(*number);
        start = dot + 1;
    }
    address = value;
    return true;
}
