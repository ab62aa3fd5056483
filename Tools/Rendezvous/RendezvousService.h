#pragma once
// The rendezvous server over a UdpSocket: the server's command line, the server list file, and the
// receive loop that feeds the handler until asked to stop.

#include "GameEngine/Network/UdpSocket.h"
#include "Tools/Rendezvous/RendezvousServer.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

// Sends the handler's datagrams through a socket.
class UdpDatagramSink final : public DatagramSink {
public:
    explicit UdpDatagramSink(UdpSocket& socket) : m_socket(socket) {}
    void sendDatagram(const uint8_t* bytes, std::size_t length, const NetAddress& to) override
    {
        m_socket.send(bytes, length, to);
    }

private:
    UdpSocket& m_socket;
};

struct RendezvousCommandLine {
    NetAddress bind; // IPv4, port 0; 0.0.0.0 serves IPv6 as well
    uint16_t port = RendezvousServerPort;
    std::string serversFile;
    uint32_t leaseSeconds = 60;
    uint32_t statsSeconds = 30;
};

// --bind <address> --port <port> --servers <file> [--lease <seconds>] [--stats <seconds>]; --bind and
// --servers are required. On failure `error` names the problem.
std::optional<RendezvousCommandLine> parseRendezvousCommandLine(const std::vector<std::string>& arguments,
                                                                std::string& error);

// The endpoint texts of a server list file: one a line, blanks around ignored, empty lines and lines
// starting with '#' skipped; a line that is no endpoint or longer than 96 bytes is left out and named
// in `rejected`; at most 16 are kept.
std::vector<std::string> readServerList(const std::string& text, std::vector<std::string>& rejected);

// Receives and handles datagrams until `stop` is set; waits 1 ms when none is waiting.
void runRendezvousLoop(UdpSocket& socket, RendezvousServer& server, Os::Clock& clock, const std::atomic<bool>& stop);
