#pragma once
// A scripted NAT-PMP gateway on a loopback address (127.0.0.2:5351 by default), on a thread of its
// own. It answers the external address request and every UDP mapping request by the script, logs
// every request, and can stay silent, answer from another source port, answer with 8 bytes only or
// with the TCP mapping opcode. Loopback only: it binds 127.0.0.x and answers whoever asked.

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Tests {

class FakeNatPmpGateway {
public:
    struct Request {
        std::vector<uint8_t> bytes;
        uint16_t fromPort = 0;
    };
    struct Reply {
        std::vector<uint8_t> bytes;
        bool fromOtherPort = false; // sent from the gateway's address but another port
    };
    // The replies to one request (none: silence). Runs on the gateway's thread.
    using Script = std::function<std::vector<Reply>(const std::vector<uint8_t>& request)>;

    explicit FakeNatPmpGateway(uint32_t address = 0x7F000002, uint16_t port = 5351)
    {
        m_socket = openSocket(address, port);
        m_otherSocket = openSocket(address, 0);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeNatPmpGateway()
    {
        m_stop.store(true);
        m_thread.join();
        ::close(m_socket);
        ::close(m_otherSocket);
    }
    FakeNatPmpGateway(const FakeNatPmpGateway&) = delete;
    FakeNatPmpGateway& operator=(const FakeNatPmpGateway&) = delete;

    void setScript(Script script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    std::vector<Request> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Requests whose bytes match: mapping requests (opcode 1) with lifetime 0 are deletions.
    std::vector<Request> deletions() const
    {
        std::vector<Request> found;
        for (const Request& request : requests()) {
            if (request.bytes.size() == 12 && request.bytes[1] == 1 && request.bytes[8] == 0 && request.bytes[9] == 0 &&
                request.bytes[10] == 0 && request.bytes[11] == 0)
                found.push_back(request);
        }
        return found;
    }

    // The usual answers: external address (result `addressResult`) and every mapping granted on
    // the port asked for, with the lifetime asked for.
    static Script answering(uint32_t externalAddress, uint16_t addressResult = 0)
    {
        return [=](const std::vector<uint8_t>& request) -> std::vector<Reply> {
            if (request.size() == 2 && request[1] == 0)
                return {{addressAnswer(addressResult, externalAddress)}};
            if (request.size() == 12 && request[1] == 1) {
                const uint16_t port = uint16_t((request[4] << 8) | request[5]);
                const uint16_t external = uint16_t((request[6] << 8) | request[7]);
                const uint32_t lifetime =
                    uint32_t(request[8]) << 24 | uint32_t(request[9]) << 16 | uint32_t(request[10]) << 8 | request[11];
                return {{mapAnswer(129, 0, port, external, lifetime)}};
            }
            return {};
        };
    }

    static std::vector<uint8_t> header(uint8_t opcode, uint16_t result)
    {
        return {0, opcode, uint8_t(result >> 8), uint8_t(result), 0, 0, 0x10, 0};
    }
    static std::vector<uint8_t> addressAnswer(uint16_t result, uint32_t address)
    {
        std::vector<uint8_t> bytes = header(128, result);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(address >> shift));
        return bytes;
    }
    static std::vector<uint8_t> mapAnswer(uint8_t opcode, uint16_t result, uint16_t internal, uint16_t external,
                                          uint32_t lifetime)
    {
        std::vector<uint8_t> bytes = header(opcode, result);
        for (uint16_t value : {internal, external}) {
            bytes.push_back(uint8_t(value >> 8));
            bytes.push_back(uint8_t(value));
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(lifetime >> shift));
        return bytes;
    }

private:
    static int openSocket(uint32_t address, uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(address);
        local.sin_port = htons(port);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
            throw std::runtime_error("the fake NAT-PMP gateway cannot bind its loopback address");
        return fd;
    }

    void serve()
    {
        while (!m_stop.load()) {
            pollfd entry{m_socket, POLLIN, 0};
            if (::poll(&entry, 1, 10) <= 0)
                continue;
            uint8_t buffer[256];
            sockaddr_in from{};
            socklen_t fromLength = sizeof(from);
            const ssize_t got =
                ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (got < 0 || ntohl(from.sin_addr.s_addr) >> 24 != 127)
                continue;
            std::vector<uint8_t> request(buffer, buffer + got);
            Script script;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back({request, ntohs(from.sin_port)});
                script = m_script;
            }
            if (!script)
                continue;
            for (const Reply& reply : script(request)) {
                ::sendto(reply.fromOtherPort ? m_otherSocket : m_socket, reply.bytes.data(), reply.bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&from), sizeof(from));
            }
        }
    }

    int m_socket = -1;
    int m_otherSocket = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Script m_script;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

} // namespace Tests
