/*
 * Lets a test run UPnP discovery and control against scripted peers. The test loads a
 * FakeUpnpDevice with texts from fakeDescription and gives a FakeSsdpResponder datagrams that can
 * be built by answerFor from the device's url; a client then searches, fetches the description and
 * posts SOAP actions. Requests arrive on background threads while the test reads the records, so
 * both classes guard them with a mutex and hand out copies. The device's port is fixed, so its
 * address must be free when it is constructed.
 */
#pragma once
// A scripted UPnP router on loopback addresses: an SSDP responder on 127.0.0.3:1900 that answers the
// first datagram of each search (the one for InternetGatewayDevice:1) with given datagrams sent from given addresses, and a device server on
// 127.0.0.3:49000 (the scripted HTTP server) with descriptions per path, SOAP answers per action and
// a call log ("GET /igd.xml", "AddPortMapping 4000", "DeletePinhole 7", ...).

#include "Tests/Support/FakeHttpServer.h"

#include <arpa/inet.h>
#include <map>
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

// Host order; openFakeUdpSocket converts with htonl before binding.
inline constexpr uint32_t UpnpDeviceAddress = 0x7F000003;
inline constexpr uint16_t UpnpDevicePort = 49000;

// Returns a bound IPv4 datagram socket that the caller must close. Address and port are in host
// order, and port 0 lets the system pick a free one, which serve relies on for its answers.
inline int openFakeUdpSocket(uint32_t address, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    // One check covers both failures: with a negative descriptor the setsockopt call above merely
    // fails, and bind is not attempted.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
        throw std::runtime_error("the fake UPnP router cannot bind its loopback address");
    return fd;
}

class FakeSsdpResponder {
public:
    struct Answer {
        std::string datagram;
        // Must be an address this machine can bind, since serve opens a socket on it to send the
        // answer.
        uint32_t from = UpnpDeviceAddress; // host order
    };

    explicit FakeSsdpResponder(std::vector<Answer> answers, uint32_t address = UpnpDeviceAddress, uint16_t port = 1900)
        : m_answers(std::move(answers))
    {
        // Binding happens before the thread starts, so a search sent right after construction
        // waits in the socket's queue, and a bind failure reaches the test as an exception.
        m_socket = openFakeUdpSocket(address, port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeSsdpResponder()
    {
        // The order matters: the thread polls m_socket until it sees the flag, so the descriptor
        // may be closed only after the join.
        m_stop.store(true);
        m_thread.join();
        ::close(m_socket);
    }
    FakeSsdpResponder(const FakeSsdpResponder&) = delete;
    FakeSsdpResponder& operator=(const FakeSsdpResponder&) = delete;

    std::vector<std::string> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // An answer naming `location`, with a SERVER header.
    static std::string answerFor(const std::string& location)
    {
        return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
               "LOCATION: " +
               location + "\r\nSERVER: Test/1.0 UPnP/1.0 FakeRouter/2\r\nEXT:\r\n\r\n";
    }

private:
    void serve()
    {
        char buffer[2048];
        while (!m_stop.load()) {
            pollfd entry{m_socket, POLLIN, 0};
            // The 10 ms timeout bounds how long an idle thread takes to notice m_stop. A timeout
            // (0) and an error (-1) both just go round again.
            if (::poll(&entry, 1, 10) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof(from);
            const ssize_t got =
                ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0)
                continue;
            const std::string request(buffer, std::size_t(got));
            // The trailing line break makes the search target match in full, so a target ending in
            // "Device:10" does not count. Other datagrams are still recorded, but get no answer.
            const bool first = request.find("InternetGatewayDevice:1\r\n") != std::string::npos;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            if (!first)
                continue;
            // Runs without the lock, because m_answers does not change after construction;
            // requests() is not held up by the sending.
            for (const Answer& answer : m_answers) {
                // A fresh socket per answer makes the client see the scripted source address. The
                // answer goes back to the address and port the search came from.
                const int sender = openFakeUdpSocket(answer.from, 0);
                ::sendto(sender, answer.datagram.data(), answer.datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&from), length);
                ::close(sender);
            }
        }
    }

    std::vector<Answer> m_answers;
    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// One service of a description.
struct FakeService {
    std::string type;
    std::string controlUrl;
};

inline const std::string WanIp1 = "urn:schemas-upnp-org:service:WANIPConnection:1";
inline const std::string WanIp2 = "urn:schemas-upnp-org:service:WANIPConnection:2";
inline const std::string WanPpp1 = "urn:schemas-upnp-org:service:WANPPPConnection:1";
inline const std::string Ipv6Firewall = "urn:schemas-upnp-org:service:WANIPv6FirewallControl:1";

// Texts are inserted unescaped, so a control URL with an ampersand must come already escaped. With
// an empty urlBase the element is left out altogether, which leaves relative control URLs to be
// resolved against the description's own location.
inline std::string fakeDescription(const std::vector<FakeService>& services, const std::string& urlBase = "")
{
    std::string text = "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n";
    if (!urlBase.empty())
        text += "<URLBase>" + urlBase + "</URLBase>\r\n";
    text += "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>\r\n<serviceList>\r\n";
    for (const FakeService& service : services) {
        text += "<service>\r\n <serviceType>" + service.type +
                "</serviceType>\r\n <serviceId>urn:upnp-org:serviceId:x</serviceId>\r\n"
                " <controlURL>" +
                service.controlUrl + "</controlURL>\r\n <SCPDURL>/scpd.xml</SCPDURL>\r\n</service>\r\n";
    }
    text += "</serviceList></device>\r\n</root>\r\n";
    return text;
}

// The reason phrase only tells 200 from the rest; the number carries the meaning. Content-Length
// counts the bytes of the body.
inline std::string fakeHttpAnswer(int status, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Internal Server Error") +
           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A SOAP answer: status 200 with the action's response holding `values`, or a fault with `errorCode`.
inline std::string fakeSoapAnswer(const std::string& action, const std::string& values)
{
    return fakeHttpAnswer(
        200, "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
             "<s:Body><u:" +
                 action + "Response xmlns:u=\"x\">" + values + "</u:" + action + "Response></s:Body></s:Envelope>\r\n");
}
inline std::string fakeSoapFault(int errorCode)
{
    // Status 500 is what SOAP 1.1 over HTTP prescribes for a fault; the UPnP error code travels in
    // the detail element.
    return fakeHttpAnswer(
        500, "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
             "<s:Body><s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
             "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                 std::to_string(errorCode) +
                 "</errorCode><errorDescription>x</errorDescription></UPnPError></detail></s:Fault>"
                 "</s:Body></s:Envelope>\r\n");
}

class FakeUpnpDevice {
public:
    struct Call {
        std::string action; // "GET" for a description
        std::string body;   // the request body (SOAP envelope)
    };
    // The HTTP answer to one action (the whole text); empty: the default answer.
    using Answerer = std::function<std::string(const std::string& action, const std::string& body)>;

    FakeUpnpDevice() : m_server(UpnpDeviceAddress, UpnpDevicePort)
    {
        // The captured pointer stays valid because the mutex member makes the device neither
        // copyable nor movable.
        m_server.setResponder([this](const std::string& request) { return respond(request); });
    }

    void setDescription(const std::string& path, const std::string& text)
    {
        std::lock_guard lock(m_mutex);
        m_descriptions[path] = text;
    }
    void setAnswerer(Answerer answerer)
    {
        // The answerer is later called by respond with m_mutex held, so it must not call back into
        // this device's setters, calls() or callLog(): the mutex is not recursive.
        std::lock_guard lock(m_mutex);
        m_answerer = std::move(answerer);
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // One line per call: "GET /path", or the action and its port or pinhole id.
    std::vector<std::string> callLog() const
    {
        std::vector<std::string> lines;
        // Works on a copy, so the lock is not held while the lines are built.
        for (const Call& call : calls()) {
            std::string line = call.action;
            // The first name present wins. The opening bracket is part of the search, so
            // "InternalPort" does not match inside a NewInternalPort element.
            for (const char* name : {"NewExternalPort", "InternalPort", "UniqueID"}) {
                const std::string open = std::string("<") + name + ">";
                // For a body starting "<UniqueID>41</UniqueID>", at is 0, the tag is 10 long and
                // the next bracket is at 12, so 12 - 0 - 10 = 2 characters, "41", are appended.
                const std::size_t at = call.body.find(open);
                if (at != std::string::npos)
                    line += " " + call.body.substr(at + open.size(), call.body.find('<', at + 1) - at - open.size());
                if (at != std::string::npos)
                    break;
            }
            lines.push_back(line);
        }
        return lines;
    }
    std::string url(const std::string& path) const { return m_server.url(path); }

private:
    FakeHttpServer::Script respond(const std::string& request)
    {
        std::lock_guard lock(m_mutex);
        const std::size_t bodyAt = request.find("\r\n\r\n");
        const std::string body = bodyAt == std::string::npos ? std::string() : request.substr(bodyAt + 4);
        if (request.rfind("GET ", 0) == 0) {
            // In "GET /igd.xml HTTP/1.1" the second space is at 12, so 12 - 4 = 8 characters give
            // "/igd.xml".
            const std::string path = request.substr(4, request.find(' ', 4) - 4);
            // Logged before the lookup, so a fetch of an unknown path, answered with 404, shows up
            // too.
            m_calls.push_back({"GET " + path, ""});
            const auto found = m_descriptions.find(path);
            return {{found == m_descriptions.end() ? fakeHttpAnswer(404, "") : fakeHttpAnswer(200, found->second)}};
        }
        // The action is the text between the first '#' of the request and the next quote:
        // "...:1#AddPinhole" in quotes gives "AddPinhole". Without a '#' the action is empty, and
        // is still logged and answered.
        const std::size_t hash = request.find('#');
        const std::string action =
            hash == std::string::npos ? "" : request.substr(hash + 1, request.find('"', hash) - hash - 1);
        m_calls.push_back({action, body});
        if (m_answerer) {
            std::string answer = m_answerer(action, body);
            if (!answer.empty())
                return {{answer}};
        }
        return {{defaultAnswer(action)}};
    }

    std::string defaultAnswer(const std::string& action)
    {
        if (action == "GetExternalIPAddress")
            return fakeSoapAnswer(action, "<NewExternalIPAddress>198.51.100.7</NewExternalIPAddress>");
        if (action == "GetFirewallStatus")
            return fakeSoapAnswer(
                action, "<FirewallEnabled>1</FirewallEnabled><InboundPinholeAllowed>1</InboundPinholeAllowed>");
        // The counter is raised first, so the ids run 41, 42 and so on. An AddPinhole that the
        // answerer handles uses none up.
        if (action == "AddPinhole")
            return fakeSoapAnswer(action, "<UniqueID>" + std::to_string(++m_nextPinholeId) + "</UniqueID>");
        // Other actions, unknown or empty ones included, succeed with no values; a test that wants
        // a fault must supply it through the answerer.
        return fakeSoapAnswer(action, "");
    }

    // Guards the descriptions, the answerer, the calls and the pinhole counter.
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_descriptions;
    Answerer m_answerer;
    std::vector<Call> m_calls;
    int m_nextPinholeId = 40;
    FakeHttpServer m_server; // last: its thread stops before the rest goes
};

} // namespace Tests
