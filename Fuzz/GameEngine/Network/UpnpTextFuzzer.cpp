// Texts from UPnP routers: SSDP answers, device descriptions and SOAP answers. The first byte picks
// the reader; the readers never crash or read past the text, and what they return keeps their rules.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/PortMapper/HttpClient.h"
#include "GameEngine/Network/PortMapper/UpnpText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using Fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0:
        for (const char* name : {"LOCATION:", "SERVER:"}) {
            if (const std::optional<std::string> value = ssdpHeaderValue(text, name))
                check(!value->empty() && value->size() <= UpnpValueMaxLength);
        }
        break;
    case 1: {
        // A first line of the text is the location the description was read from.
        const std::size_t newline = text.find('\n');
        const std::string location =
            newline == std::string::npos ? "http://192.168.1.1:5000/d.xml" : text.substr(0, newline);
        const std::string description = newline == std::string::npos ? text : text.substr(newline + 1);
        for (const UpnpService& service : listConnectionServices(description, location)) {
            HttpUrl url;
            check(parseHttpUrl(service.controlUrl, url));
            check(service.type.rfind("urn:schemas-upnp-org:service:WAN", 0) == 0);
        }
        if (const std::optional<UpnpService> firewall = findFirewallService(description, location))
            check(firewall->type == UpnpFirewallServiceType && !firewall->controlUrl.empty());
        break;
    }
    default: {
        HttpResponse response;
        if (!parseHttpResponse(text, response))
            break;
        SoapResult result;
        if (readSoapResult(response, result)) {
            check(result.errorCode >= 0 && result.errorCode <= 9999);
            check(result.uniqueId >= -1 && result.uniqueId <= 65535);
            check(result.firewallEnabled >= -1 && result.firewallEnabled <= 1);
            check(result.inboundPinholeAllowed >= -1 && result.inboundPinholeAllowed <= 1);
        }
        break;
    }
    }
    return 0;
}
