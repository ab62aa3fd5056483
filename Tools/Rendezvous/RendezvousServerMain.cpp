// RendezvousServer --bind <address> [--port <port>] --servers <file> [--lease <seconds>] [--stats <seconds>]
// Serves rendezvous requests and relays on one UDP port until SIGINT or SIGTERM; logs to standard
// output.
#include "Tools/Rendezvous/RendezvousService.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

// Polled by runRendezvousLoop before each receive, so a signal ends the program through main's
// normal return and the last counter line still gets written.
std::atomic<bool> stopRequested{false};

// Runs in signal context, where printing or taking a lock is not allowed, so it does nothing
// beyond the atomic store.
void requestStop(int)
{
    stopRequested.store(true);
}

void logLine(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    // Standard output into a file or pipe is block-buffered; without the flush, lines would appear
    // late or be lost if the process is killed.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage =
        "usage: RendezvousServer --bind <address> [--port <port>] --servers <file> [--lease <seconds>] "
        "[--stats <seconds>]\n  --port defaults to " +
        std::to_string(RendezvousServerPort) +
        ", --lease to 60, --stats to 30; the servers file holds one address or host name\n"
        "  (with an optional :port) a line\n";
    // Handled before the parser, which expects a value after each option and would answer a lone
    // --help with "missing value after --help".
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::printf("%s", usage.c_str());
        return 0;
    }
    std::string error;
    const std::optional<RendezvousCommandLine> line =
        parseRendezvousCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line) {
        std::fprintf(stderr, "RendezvousServer: %s\n%s", error.c_str(), usage.c_str());
        return 2;
    }
    std::ifstream file(line->serversFile, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "RendezvousServer: cannot read %s\n", line->serversFile.c_str());
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::vector<std::string> rejected;
    RendezvousServerConfig config;
    config.servers = readServerList(text.str(), rejected);
    // The parser caps both periods at 86400 seconds, so the product is at most 86,400,000 and fits
    // 32 bits.
    config.leaseMilliseconds = line->leaseSeconds * 1000;
    config.statsMilliseconds = line->statsSeconds * 1000;
    // A bad line only costs its own entry: the server still starts with the remaining ones.
    for (const std::string& entry : rejected) {
        const std::string warning =
            "server list: left out \"" + entry + "\": not an address or host name with an optional port";
        logLine(warning);
        std::fprintf(stderr, "Warning: %s\n", warning.c_str());
    }

    // Installed before the socket opens, so a signal during start-up is remembered and the loop
    // ends at its first check.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    UdpSocket socket;
    // Bound to every address, it serves IPv6 on the same port as well.
    if (!socket.open(ipv4Value(line->bind), line->port, ipv4Value(line->bind) == 0)) {
        std::fprintf(stderr, "RendezvousServer: cannot open UDP port %u on %s\n", unsigned(line->port),
                     formatNetAddress(line->bind, false).c_str());
        return 1;
    }
    // The server keeps a reference to the sink, and the sink one to the socket; this declaration
    // order destroys them in reverse, users first.
    UdpDatagramSink sink(socket);
    RendezvousServer server(Os::systemClock(), sink, logLine, config);
    logLine("rendezvous server on " + formatNetAddress(line->bind, false) + ":" + std::to_string(socket.port()) + ", " +
            std::to_string(config.servers.size()) + " servers listed");
    runRendezvousLoop(socket, server, Os::systemClock(), stopRequested);
    // update() logs only at intervals, so this line covers what was counted since the last one.
    logLine(server.counterLine());
    return 0;
}
