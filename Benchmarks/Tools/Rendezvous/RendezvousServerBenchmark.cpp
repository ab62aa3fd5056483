// Address requests (64 bytes) and game list requests (1,100 bytes, 16 listed games) a second through
// the rendezvous server on a loopback socket, and the same datagrams through a raw socket that only
// echoes them, measured in one run with the same client: 32 requests in flight, one second each.
// Prints both rates and the ratio server / echo for each request kind.
#include "Tests/Tools/Rendezvous/RendezvousRequests.h"
#include "Tools/Rendezvous/RendezvousService.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int InFlight = 32;
constexpr double Seconds = 1.0;

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int openSocket(uint16_t port, int timeoutMs)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    timeval timeout{0, timeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t portOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Answers received a second for `request` sent to `port`, `InFlight` at a time.
double answersPerSecond(const std::vector<uint8_t>& request, uint16_t port)
{
    const int fd = openSocket(0, 200);
    const sockaddr_in to = loopback(port);
    uint8_t buffer[2048];
    uint64_t answers = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < Seconds) {
        for (int i = 0; i < InFlight; ++i)
            ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        for (int i = 0; i < InFlight; ++i) {
            if (::recv(fd, buffer, sizeof(buffer), 0) <= 0)
                break; // lost: the next window goes out
            ++answers;
        }
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ::close(fd);
    return double(answers) / elapsed;
}

} // namespace

int main()
{
    // The echo socket: every datagram straight back.
    const int echo = openSocket(0, 100);
    std::atomic<bool> stop{false};
    std::thread echoThread([&] {
        uint8_t buffer[2048];
        while (!stop.load()) {
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t received =
                ::recvfrom(echo, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (received > 0)
                ::sendto(echo, buffer, std::size_t(received), 0, reinterpret_cast<const sockaddr*>(&from), length);
        }
    });

    // The server, without its per-source limit (one client sends everything), with 16 listed games.
    UdpSocket socket;
    if (echo < 0 || !socket.open(0x7F000001u, 0, false)) {
        std::fprintf(stderr, "no loopback sockets\n");
        stop = true;
        echoThread.join();
        return 1;
    }
    UdpDatagramSink sink(socket);
    RendezvousServerConfig config;
    config.sourceRate = 0;
    RendezvousServer server(Os::systemClock(), sink, {}, config);
    for (int i = 0; i < 16; ++i) {
        const std::vector<uint8_t> registration =
            Tests::encoded(Tests::registrationRequest("G" + std::to_string(i), 1, true, "Game " + std::to_string(i)));
        server.handleDatagram(registration.data(), registration.size(),
                              makeIPv4Address(0x7F000002u, uint16_t(9000 + i)));
    }
    std::thread serverThread([&] { runRendezvousLoop(socket, server, Os::systemClock(), stop); });

    const struct {
        const char* name;
        std::vector<uint8_t> request;
    } kinds[] = {
        {"address requests", Tests::encoded(Tests::paddedRequest(1, 64))},
        {"list requests", Tests::encoded(Tests::paddedRequest(9, 1100))},
    };
    for (const auto& kind : kinds) {
        const double served = answersPerSecond(kind.request, socket.port());
        const double echoed = answersPerSecond(kind.request, portOf(echo));
        std::printf("%-16s server %10.0f/s  echo %10.0f/s  ratio %.2f\n", kind.name, served, echoed,
                    echoed > 0 ? served / echoed : 0.0);
    }
    stop = true;
    serverThread.join();
    echoThread.join();
    ::close(echo);
    return 0;
}
