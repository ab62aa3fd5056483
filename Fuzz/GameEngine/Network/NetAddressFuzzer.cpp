// Typed and received address text: the parsers never crash, and a parsed address formats and parses
// back to the same address.
#include "Fuzz/Support/FuzzCheck.h"
#include "GameEngine/Network/NetAddress.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Fuzz::check;

// Shared by the three parsers below. It compares address values rather than texts, so input
// spelled differently from the formatter's output still passes.
void checkRoundTrip(const NetAddress& address)
{
    check(address.family == NetFamilyIPv4 || address.family == NetFamilyIPv6);
    const std::string text = formatNetAddress(address, true);
    const std::optional<NetAddress> again = parseNetAddress(text);
    // The has_value test must come first, since an empty optional must not be dereferenced.
    check(again.has_value() && sameAddress(*again, address));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The input has no terminating zero and may contain zero bytes, so the parsers must go by the
    // view's length.
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<NetAddress> address = parseNetAddress(text))
        checkRoundTrip(*address);

    const NetEndpoint endpoint = parseNetEndpoint(text);
    if (endpoint.kind == NetEndpointAddress) {
        checkRoundTrip(endpoint.address);
        // The port is held in both the endpoint and its address, and the two must agree.
        check(endpoint.port == endpoint.address.port);
    } else if (endpoint.kind == NetEndpointHostName) {
        check(!endpoint.hostName.empty() && endpoint.hostName.size() <= 254 &&
              endpoint.address.family == NetFamilyNone);
    } else {
        // Any other kind, refused text included, must carry neither port nor host name.
        check(endpoint.port == 0 && endpoint.hostName.empty());
    }

    if (const std::optional<std::array<uint8_t, 16>> bytes = parseIPv6Text(text)) {
        const NetAddress address = addressFromIPv6Bytes(bytes->data(), 1);
        checkRoundTrip(address);
    }
    return 0;
}
