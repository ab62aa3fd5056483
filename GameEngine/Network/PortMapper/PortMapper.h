#pragma once
// The port mapper makes a hosted game reachable through a home router: it asks the router to
// forward the lobby's UDP ports to this computer (NAT-PMP first, then UPnP), opens IPv6 pinholes
// through UPnP, renews both and removes them when it stops. All protocol work runs on one worker
// thread per process. The lobby starts and stops it, polls `changeCount` (then the other status
// values) and copies the log.
//
// Threads: the caller (the lobby, on the main thread) calls instance, start, stop, copyLog and the
// status getters. Status values are atomics written by the worker; the state mutex guards only the
// stop request for the condition wait, the log mutex the log. The rest is touched only by the
// worker, and by start while no worker exists. stop blocks while the worker removes its mappings
// (about 0.5 s per port with NAT-PMP at most).
//
// Time comes from the injected clock (waits read it at least every 100 ms), sockets from the
// injected factory, so tests drive renewals with a fake clock.

#include "GameEngine/Common/System/StringFormat.h"
#include "GameEngine/Network/PortMapper/HttpClient.h"
#include "GameEngine/Network/PortMapper/UpnpText.h"
#include "Platform/Os/LocalInterfaces.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PortMapper;

struct PortMapperProbe {
    uint16_t port = 0;
    std::string path;
};

struct PortMapperSettings {
    uint32_t localAddress = 0;       // host order; every socket is bound to it
    std::array<uint16_t, 4> ports{}; // UDP ports, each asked for as external and internal port
    int32_t portCount = 0;           // valid entries of ports; start keeps it within 0 to 4
    uint32_t gateway = 0;            // host order; 0: the default gateway of localAddress
    uint16_t natPmpPort = 5351;
    uint32_t ssdpAddress = 0xEFFFFFFA; // 239.255.255.250
    uint16_t ssdpPort = 1900;
    uint32_t leaseSeconds = 3600; // lifetime asked for every mapping and pinhole
    uint32_t timeoutMs = 2000;    // one protocol exchange
    bool useNatPmp = true;
    bool useUpnp = true;
    std::string ipv6Address;                // empty: no pinholes
    std::vector<PortMapperProbe> probeList; // empty: the built-in probe addresses
    bool firewallReport = true;
};

// The UPnP side of the mapper: IPv4 mappings through the router's connection service and IPv6
// pinholes. Without one installed the worker behaves as against a router without UPnP: forwarding
// through it fails and no router offers pinholes.
class UpnpCalls {
public:
    virtual ~UpnpCalls() = default;
    virtual bool forward(PortMapper& mapper, uint32_t leaseSeconds) = 0;
    virtual bool openPinholes(PortMapper& mapper, uint32_t leaseSeconds) = 0;
    virtual bool refreshPinholes(PortMapper& mapper, uint32_t leaseSeconds) = 0;
    virtual void closePinholes(PortMapper& mapper, uint32_t timeoutMs) = 0;
    virtual void removeMappings(PortMapper& mapper, uint32_t timeoutMs) = 0;
};

// What the mapper talks through. Defaults: the system's sockets, clock and routes, no UPnP, and
// std::thread for the worker.
struct PortMapperServices {
    Os::SocketFactory* sockets = nullptr;
    const Os::Clock* clock = nullptr;
    Os::RouteQuery* routes = nullptr;
    UpnpCalls* upnp = nullptr;
    std::function<std::thread(std::function<void()>)> startThread;
};

// The default gateway (host order) seen from the local IPv4 address; 0 when there is none or the
// next hop is the local address itself (the destination is on the link).
uint32_t findDefaultGateway(uint32_t localAddress, Os::RouteQuery& routes = Os::systemRouteQuery());

class PortMapper {
public:
    static constexpr std::size_t LogLineLimit = 200;
    static constexpr std::size_t LogLineBytes = 400; // 399 characters and the terminator

    // ipv4State
    static constexpr int32_t Ipv4Idle = 0, Ipv4Working = 1, Ipv4Forwarded = 2, Ipv4NotForwarded = 3;
    // ipv4Method
    static constexpr int32_t MethodNone = 0, MethodNatPmp = 1, MethodUpnp = 2;
    // failureKind
    static constexpr int32_t FailureNone = 0, FailureNoRouter = 1, FailureRefused = 2;
    // ipv6State
    static constexpr int32_t Ipv6NotAsked = 0, Ipv6Working = 1, Ipv6Open = 2, Ipv6NotNeeded = 3, Ipv6NoRouter = 4,
                             Ipv6Refused = 5;

    // The process's mapper, made with default settings on the first call (safe against concurrent
    // first calls).
    static PortMapper& instance();
    // Stops the worker and frees the mapper; the next instance() makes a new one.
    static void destroyInstance();

    PortMapper();
    ~PortMapper();
    PortMapper(const PortMapper&) = delete;
    PortMapper& operator=(const PortMapper&) = delete;

    // Only while no worker exists; empty fields keep the system's service.
    void setServices(const PortMapperServices& services);

    // (Re)starts the worker and returns at once. While a worker exists (also one that has ended by
    // itself) a start with the same local address changes nothing; another address stops it first.
    // Throws std::system_error when the thread cannot be made (ipv4State is then 3).
    void start(const PortMapperSettings& settings);
    // Ends the worker and waits for it (it removes its mappings first); nothing without a worker.
    void stop();

    std::vector<std::string> copyLog() const;

    int32_t ipv4State() const { return m_ipv4State.load(); }
    int32_t ipv4Method() const { return m_ipv4Method.load(); }
    uint32_t externalAddress() const { return m_externalAddress.load(); }
    int32_t failureKind() const { return m_failureKind.load(); }
    int32_t errorCode() const { return m_errorCode.load(); }
    int32_t ipv6State() const { return m_ipv6State.load(); }
    int32_t ipv6ErrorCode() const { return m_ipv6ErrorCode.load(); }
    int32_t searchResult() const { return m_searchResult.load(); }
    int32_t changeCount() const { return m_changeCount.load(); }

    // Appends one line (printf rules through the checked formatter, cut to 399 characters); dropped
    // once the log holds 200 lines. Texts from routers are arguments, never the format.
    template <typename... Args>
    void logf(const char* format, const Args&... args)
    {
        char line[LogLineBytes];
        formatChecked(line, sizeof(line), format, args...);
        appendLog(line);
    }

    // Waits until stop is requested or `milliseconds` of the clock have passed; true when stop was
    // requested.
    bool waitForStop(uint32_t milliseconds);

    // The renewal interval in seconds: half the lease when it is above 120 s, else 60 s.
    static uint32_t renewalIntervalSeconds(uint32_t leaseSeconds);

private:
    friend bool natPmpForward(PortMapper& mapper, uint32_t leaseSeconds);
    friend class UpnpClient;

    void run();
    void removeMappings();
    // The gateway to ask: found once and kept; 0 (not kept) when there is none yet.
    uint32_t gateway();
    bool forwardAgain(uint32_t leaseSeconds);
    void appendLog(const char* line);
    void setIpv4State(int32_t state);

    PortMapperIo io() const { return {*m_sockets, *m_clock}; }

    Os::SocketFactory* m_sockets;
    const Os::Clock* m_clock;
    Os::RouteQuery* m_routes;
    UpnpCalls* m_upnp = nullptr;
    std::function<std::thread(std::function<void()>)> m_startThread;

    PortMapperSettings m_settings;
    std::thread m_worker;
    std::mutex m_stateMutex;
    std::condition_variable m_stopChanged;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_neverStop{false}; // the stop flag of the final removals
    mutable std::mutex m_logMutex;
    std::vector<std::string> m_log;

    uint32_t m_gatewayAddress = 0;
    bool m_routerAnswered = false;

    // UPnP state of one start (UpnpClient): the devices found, the chosen connection service, the
    // IPv6 firewall service and the pinholes open on it.
    bool m_searchDone = false;
    std::vector<UpnpDevice> m_devices;
    std::string m_wanServiceType;
    std::string m_wanControlUrl;
    bool m_permanentLeaseOnly = false;
    std::string m_firewallServiceType;
    std::string m_firewallControlUrl;
    std::array<int32_t, 4> m_pinholeIds{};
    int32_t m_pinholeCount = 0;

    std::atomic<int32_t> m_ipv4State{Ipv4Idle};
    std::atomic<int32_t> m_ipv4Method{MethodNone};
    std::atomic<uint32_t> m_externalAddress{0};
    std::atomic<int32_t> m_failureKind{FailureNone};
    std::atomic<int32_t> m_errorCode{0};
    std::atomic<int32_t> m_ipv6State{Ipv6NotAsked};
    std::atomic<int32_t> m_ipv6ErrorCode{0};
    std::atomic<int32_t> m_searchResult{0};
    std::atomic<int32_t> m_changeCount{0};
};
