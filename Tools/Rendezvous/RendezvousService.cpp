/*
 * Turns the command line and the server list file into checked values, then pumps datagrams from
 * the socket into the handler. Both parsers work on text already in memory and report problems
 * through an output parameter, leaving printing and exit codes to the caller. The loop runs on the
 * caller's thread and alternates between handling a datagram and letting the server do its timed
 * work.
 */
#include "Tools/Rendezvous/RendezvousService.h"

#include <charconv>

namespace RendezvousServiceDetail {

// Accepts only a text that is a number from end to end: "80x" stops early, while "", "+80" and "
// 80" do not parse, and a value beyond 32 bits is an error rather than wrapping. `out` is written
// only on success.
bool readNumber(const std::string& text, uint32_t low, uint32_t high, uint32_t& out)
{
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // The last position exists because a first one was found. For "  a b \r" first is 2 and last
    // is 4, so three characters, "a b", remain. Stripping '\r' matters for files with Windows line
    // ends.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace RendezvousServiceDetail

std::optional<RendezvousCommandLine> parseRendezvousCommandLine(const std::vector<std::string>& arguments,
                                                                std::string& error)
{
    using RendezvousServiceDetail::readNumber;
    RendezvousCommandLine line;
    bool haveBind = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Options come strictly in pairs, and the value is taken whatever it looks like: "--port
        // --bind" fails as a bad port. A repeated option overwrites the earlier value.
        if (i + 1 >= arguments.size()) {
            error = "missing value after " + name;
            return std::nullopt;
        }
        const std::string& value = arguments[++i];
        uint32_t number = 0;
        if (name == "--bind") {
            const std::optional<NetAddress> address = parseNetAddress(value);
            if (!address || address->family != NetFamilyIPv4 || address->port != 0) {
                error = "--bind needs an IPv4 address without a port";
                return std::nullopt;
            }
            line.bind = *address;
            haveBind = true;
        } else if (name == "--port") {
            if (!readNumber(value, 1, 65535, number)) {
                error = "--port needs a port from 1 to 65535";
                return std::nullopt;
            }
            line.port = uint16_t(number);
        } else if (name == "--servers") {
            line.serversFile = value;
        } else if (name == "--lease") {
            if (!readNumber(value, 1, 86'400, line.leaseSeconds)) {
                error = "--lease needs seconds from 1 to 86400";
                return std::nullopt;
            }
        } else if (name == "--stats") {
            if (!readNumber(value, 1, 86'400, line.statsSeconds)) {
                error = "--stats needs seconds from 1 to 86400";
                return std::nullopt;
            }
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    if (!haveBind || line.serversFile.empty()) {
        error = "--bind and --servers are required";
        return std::nullopt;
    }
    return line;
}

std::vector<std::string> readServerList(const std::string& text, std::vector<std::string>& rejected)
{
    std::vector<std::string> servers;
    std::size_t start = 0;
    // The `<=` allows a final pass at the end of the text, which sees an empty line and skips it.
    // For "a\nb" the passes start at 0 and 2, and the next start, 4, ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = RendezvousServiceDetail::trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        // Checked before the count limit, so bad lines are still reported once the list is full.
        // The cut to 96 bytes keeps an overlong line from flooding the log.
        if (line.size() > 96 || parseNetEndpoint(line).kind == NetEndpointInvalid) {
            rejected.push_back(line.substr(0, 96));
            continue;
        }
        if (servers.size() < MaxListedServers)
            servers.push_back(line);
    }
    return servers;
}

void runRendezvousLoop(UdpSocket& socket, RendezvousServer& server, Os::Clock& clock, const std::atomic<bool>& stop)
{
    uint8_t buffer[2048];
    // Relaxed order is enough, as the flag publishes no other data.
    while (!stop.load(std::memory_order_relaxed)) {
        NetAddress from;
        const int received = socket.receive(buffer, sizeof(buffer), from);
        if (received > 0)
            server.handleDatagram(buffer, std::size_t(received), from);
        // Called on idle passes too, so entries expire and counter lines appear without any
        // traffic.
        server.update();
        // Sleeping only after an empty receive lets a backlog drain without pauses.
        if (received <= 0)
            clock.sleepMilliseconds(1);
    }
}
