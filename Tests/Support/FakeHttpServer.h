#pragma once
// A scripted HTTP server on a loopback address (127.0.0.3 by default, an ephemeral port), on a thread
// of its own. For each connection it reads the request head, logs it, then sends the script's
// pieces one at a time with a pause between them, and closes the connection, or keeps it open
// until the client goes (`closeAtEnd` false: a server that stops talking).

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Tests {

class FakeHttpServer {
public:
    struct Script {
        std::vector<std::string> pieces; // sent in order
        int pauseMs = 0;                 // before each piece after the first
        bool closeAtEnd = true;
    };

    // The script for one request (head and body); when set it takes the place of the fixed script.
    using Responder = std::function<Script(const std::string& request)>;

    explicit FakeHttpServer(uint32_t address = 0x7F000003, uint16_t port = 0) : m_address(address)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(port);
        local.sin_addr.s_addr = htonl(address);
        socklen_t length = sizeof(local);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            throw std::runtime_error("the fake HTTP server cannot listen on its loopback address");
        m_port = ntohs(local.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeHttpServer()
    {
        m_stop.store(true);
        m_thread.join();
        ::close(m_listener);
    }
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    void setScript(Script script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }
    void setResponder(Responder responder)
    {
        std::lock_guard lock(m_mutex);
        m_responder = std::move(responder);
    }
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    uint16_t port() const { return m_port; }
    // "http://127.0.0.3:port" followed by `path`.
    std::string url(const std::string& path) const
    {
        return "http://" + std::to_string(m_address >> 24) + "." + std::to_string((m_address >> 16) & 0xFF) + "." +
               std::to_string((m_address >> 8) & 0xFF) + "." + std::to_string(m_address & 0xFF) + ":" +
               std::to_string(m_port) + path;
    }

private:
    bool readable(int fd, int milliseconds)
    {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) > 0;
    }

    void serve()
    {
        while (!m_stop.load()) {
            if (!readable(m_listener, 10))
                continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            handle(connection);
            ::close(connection);
        }
    }

    void handle(int connection)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && !m_stop.load()) {
            if (!readable(connection, 10))
                continue;
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            request.append(buffer, std::size_t(got));
        }
        // A body announced by Content-Length is read too.
        const std::size_t headEnd = request.find("\r\n\r\n");
        const std::size_t lengthAt = request.find("Content-Length:");
        if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd) {
            const std::size_t wanted = headEnd + 4 + std::strtoul(request.c_str() + lengthAt + 15, nullptr, 10);
            while (request.size() < wanted && !m_stop.load()) {
                if (!readable(connection, 10))
                    continue;
                const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, std::size_t(got));
            }
        }
        Script script;
        Responder responder;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            script = m_script;
            responder = m_responder;
        }
        if (responder)
            script = responder(request);
        for (std::size_t i = 0; i < script.pieces.size() && !m_stop.load(); ++i) {
            if (i > 0 && script.pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(script.pauseMs));
            ::send(connection, script.pieces[i].data(), script.pieces[i].size(), MSG_NOSIGNAL);
        }
        // Without a close, wait until the client gives up (its receive ends or the server stops).
        while (!script.closeAtEnd && !m_stop.load()) {
            if (readable(connection, 10) && ::recv(connection, buffer, sizeof(buffer), 0) <= 0)
                return;
        }
    }

    uint32_t m_address;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    Script m_script;
    Responder m_responder;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace Tests
