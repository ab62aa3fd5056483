/*
 * Runs the port mapper's life cycle: start resets the state and launches one worker, run forwards
 * the ports, opens pinholes, then sleeps and renews until a stop is requested, and removes what it
 * made. NAT-PMP is tried first and UPnP only if that fails; renewals stay with the method that
 * succeeded. Worker and caller share atomics for status, a mutex-guarded log and the stop request.
 * stop joins the worker, so start and setServices can touch the plain fields without a lock once
 * no worker exists.
 */
#include "GameEngine/Network/PortMapper/PortMapper.h"

#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/PortMapper/FirewallReport.h"
#include "GameEngine/Network/PortMapper/NatPmp.h"

#include <algorithm>
#include <chrono>

namespace {

std::mutex g_instanceMutex;
std::unique_ptr<PortMapper> g_instance;

constexpr uint32_t RemovalTimeoutCapMs = 1000;
constexpr uint32_t ShortLeaseSeconds = 120;
constexpr uint32_t ShortLeaseRenewalSeconds = 60;

} // namespace

uint32_t findDefaultGateway(uint32_t localAddress, Os::RouteQuery& routes)
{
    const uint32_t hop = routes.defaultGatewayFor(localAddress);
    return hop == localAddress ? 0 : hop;
}

PortMapper& PortMapper::instance()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<PortMapper>();
    return *g_instance;
}

void PortMapper::destroyInstance()
{
    // Declared outside the locked block so that the mapper is destroyed after the mutex is
    // released; its destructor may block on the worker while mappings are removed, and instance()
    // should not wait for that.
    std::unique_ptr<PortMapper> released;
    {
        std::lock_guard lock(g_instanceMutex);
        released = std::move(g_instance);
    }
    // The destructor stops the worker before the thread object goes.
}

PortMapper::PortMapper()
    : m_sockets(&Os::systemSocketFactory()), m_clock(&Os::systemClock()), m_routes(&Os::systemRouteQuery())
{}

PortMapper::~PortMapper()
{
    stop();
}

void PortMapper::setServices(const PortMapperServices& services)
{
    // The worker reads these members without a lock, so they may not change while it exists.
    if (m_worker.joinable())
        return;
    if (services.sockets != nullptr)
        m_sockets = services.sockets;
    if (services.clock != nullptr)
        m_clock = services.clock;
    if (services.routes != nullptr)
        m_routes = services.routes;
    // Copied even when empty: a null upnp means no UPnP, and an empty startThread makes start use
    // std::thread.
    m_upnp = services.upnp;
    m_startThread = services.startThread;
}

void PortMapper::start(const PortMapperSettings& settings)
{
    if (m_worker.joinable()) {
        if (m_settings.localAddress == settings.localAddress)
            return;
        stop();
    }
    m_settings = settings;
    // Keeps every later loop over ports within the array: 7 becomes 4 and -1 becomes 0.
    m_settings.portCount = std::clamp(m_settings.portCount, 0, int32_t(m_settings.ports.size()));

    {
        std::lock_guard lock(m_logMutex);
        m_log.clear();
    }
    const uint16_t first = m_settings.portCount > 0 ? m_settings.ports[0] : 0;
    const uint16_t second = m_settings.portCount > 1 ? m_settings.ports[1] : 0;
    logf("this computer %s, UDP ports %u and %u, IPv6 %s", formatIPv4(m_settings.localAddress).c_str(), first, second,
         m_settings.ipv6Address.empty() ? "none" : m_settings.ipv6Address.c_str());

    // An earlier stop leaves the flag set; a worker started with it set would give up at once. All
    // the resets come before the thread is made, so the worker sees them.
    m_stopRequested.store(false);
    m_ipv4Method.store(MethodNone);
    m_externalAddress.store(0);
    m_failureKind.store(FailureNone);
    m_errorCode.store(0);
    m_routerAnswered = false;
    m_ipv6ErrorCode.store(0);
    m_searchResult.store(0);
    m_gatewayAddress = 0;
    m_searchDone = false;
    m_devices.clear();
    m_wanServiceType.clear();
    m_wanControlUrl.clear();
    m_permanentLeaseOnly = false;
    m_firewallServiceType.clear();
    m_firewallControlUrl.clear();
    m_pinholeCount = 0;
    m_ipv6State.store(m_settings.ipv6Address.empty() ? Ipv6NotAsked : Ipv6Working);

    // Set before the thread exists; set afterwards, it could overwrite a result the worker had
    // already published.
    setIpv4State(Ipv4Working);
    try {
        auto body = [this] { run(); };
        m_worker = m_startThread ? m_startThread(body) : std::thread(body);
    } catch (...) {
        // Without a worker nothing would ever move the state on from "working".
        setIpv4State(Ipv4NotForwarded);
        throw;
    }
}

void PortMapper::stop()
{
    if (!m_worker.joinable())
        return;
    {
        // The flag changes under the mutex that waitForStop holds between testing it and sleeping,
        // so the notification cannot fall into that gap.
        std::lock_guard lock(m_stateMutex);
        m_stopRequested.store(true);
    }
    m_stopChanged.notify_all();
    // The states are reset after the join, since the worker could still write its own. The IPv6
    // state goes first because setIpv4State then raises the change count for both.
    m_worker.join();
    m_ipv6State.store(Ipv6NotAsked);
    setIpv4State(Ipv4Idle);
}

std::vector<std::string> PortMapper::copyLog() const
{
    std::lock_guard lock(m_logMutex);
    return m_log;
}

void PortMapper::appendLog(const char* line)
{
    std::lock_guard lock(m_logMutex);
    if (m_log.size() < LogLineLimit)
        m_log.emplace_back(line);
}

void PortMapper::setIpv4State(int32_t state)
{
    // State before count: a poller that sees the new count also reads the new state.
    m_ipv4State.store(state);
    m_changeCount.fetch_add(1);
}

// The signed difference survives a wrap of the timer: from 0xFFFFFF00, 1000 ms lead to 0x2E8 and
// 1000 are still left. The wait must therefore be below 2^31 ms. Sleeping in slices lets the
// injected clock, not the real one, decide when the time is up.
bool PortMapper::waitForStop(uint32_t milliseconds)
{
    const uint32_t deadline = m_clock->multimediaTimeMs() + milliseconds;
    std::unique_lock lock(m_stateMutex);
    while (!m_stopRequested.load()) {
        const int32_t left = int32_t(deadline - m_clock->multimediaTimeMs());
        if (left <= 0)
            return false;
        m_stopChanged.wait_for(lock, std::chrono::milliseconds(std::min<uint32_t>(uint32_t(left), SocketWaitSliceMs)));
    }
    return true;
}

// The two rules meet at the limit: 121 s gives 60, as 120 s does, and 3600 s gives 1800. A lease
// of 0 still gives 60, so the renewal loop never spins.
uint32_t PortMapper::renewalIntervalSeconds(uint32_t leaseSeconds)
{
    return leaseSeconds > ShortLeaseSeconds ? leaseSeconds / 2 : ShortLeaseRenewalSeconds;
}

uint32_t PortMapper::gateway()
{
    if (m_gatewayAddress == 0) {
        m_gatewayAddress =
            m_settings.gateway != 0 ? m_settings.gateway : findDefaultGateway(m_settings.localAddress, *m_routes);
    }
    return m_gatewayAddress;
}

bool PortMapper::forwardAgain(uint32_t leaseSeconds)
{
    if (m_ipv4Method.load() == MethodNatPmp)
        return natPmpForward(*this, leaseSeconds);
    return m_upnp != nullptr && m_upnp->forward(*this, leaseSeconds);
}

void PortMapper::run()
{
    const uint32_t lease = m_settings.leaseSeconds;
    // natPmpForward also returns false when it was interrupted, hence the test of the stop flag
    // before UPnP is tried.
    if (m_settings.useNatPmp && natPmpForward(*this, lease))
        m_ipv4Method.store(MethodNatPmp);
    else if (!m_stopRequested.load() && m_settings.useUpnp && m_upnp != nullptr && m_upnp->forward(*this, lease))
        m_ipv4Method.store(MethodUpnp);

    const int32_t method = m_ipv4Method.load();
    if (method != MethodNone) {
        logf("IPv4: ports forwarded by %s, external address %s", method == MethodNatPmp ? "NAT-PMP" : "UPnP",
             formatIPv4(m_externalAddress.load()).c_str());
    } else {
        logf("IPv4: no forwarding (%s, code %d)", m_routerAnswered ? "refused" : "no router answered",
             m_errorCode.load());
    }

    // Pinholes are tried whatever became of IPv4, and either success alone keeps the worker alive
    // for renewals.
    bool pinholesOpen = false;
    if (!m_stopRequested.load() && !m_settings.ipv6Address.empty() && m_settings.useUpnp) {
        if (m_upnp != nullptr) {
            pinholesOpen = m_upnp->openPinholes(*this, lease);
        } else {
            m_ipv6State.store(Ipv6NoRouter);
            m_changeCount.fetch_add(1);
        }
    }

    const int32_t ipv6 = m_ipv6State.load();
    const int32_t search = m_searchResult.load();
    // The report can also be wanted after a successful IPv4 forwarding, when the IPv6 side failed
    // or the search ended with 2 or 3.
    const bool reportWanted = method == MethodNone || ipv6 == Ipv6NoRouter || ipv6 == Ipv6Refused ||
                              (m_settings.useUpnp && (search == 2 || search == 3));
    if (reportWanted && m_settings.firewallReport && !m_stopRequested.load()) {
        // Logged before the final IPv4 state is published, so a caller that reacts to that state
        // finds these lines in the log. They are passed as arguments because a "%" in them must
        // not be read as a format.
        for (const std::string& line : buildFirewallReport())
            logf("%s", line.c_str());
    }

    if (method != MethodNone) {
        setIpv4State(Ipv4Forwarded);
    } else {
        // The reason is stored before the state that makes a poller look for it. On a stop request
        // the state is left alone, as stop sets it to idle.
        m_failureKind.store(m_routerAnswered ? FailureRefused : FailureNoRouter);
        if (!m_stopRequested.load())
            setIpv4State(Ipv4NotForwarded);
        // Nothing to renew or remove, so the worker ends here; its thread stays joinable until
        // stop.
        if (!pinholesOpen)
            return;
    }

    const uint32_t interval = renewalIntervalSeconds(lease) * 1000u;
    while (!waitForStop(interval)) {
        if (m_ipv4Method.load() != MethodNone) {
            const bool ok = forwardAgain(lease);
            // Acts only when the outcome changes. A first failed renewal logs and sets "not
            // forwarded", further failures are silent, and a later success logs once more;
            // repeating the line each round would use up the limited log.
            if (ok != (m_ipv4State.load() == Ipv4Forwarded)) {
                logf("renewing the forwarding %s", ok ? "works again" : "failed");
                m_failureKind.store(ok ? FailureNone : FailureRefused);
                setIpv4State(ok ? Ipv4Forwarded : Ipv4NotForwarded);
            }
        }
        // A failed refresh is answered by opening the pinholes anew. If that fails too,
        // pinholesOpen stays false and later rounds leave IPv6 alone.
        if (pinholesOpen && m_upnp != nullptr && !m_upnp->refreshPinholes(*this, lease) && !m_stopRequested.load())
            pinholesOpen = m_upnp->openPinholes(*this, lease);
    }

    removeMappings();
    if (m_upnp != nullptr)
        m_upnp->closePinholes(*this, std::min(m_settings.timeoutMs, RemovalTimeoutCapMs));
}

// Runs after the stop request, on the worker that stop is waiting for, so the time is kept short:
// a time-out of 2000 ms is capped to 1000, and each NAT-PMP port gets half, 500 ms, enough for
// sends at 0 and 250. Four silent ports thus take about 2 s.
void PortMapper::removeMappings()
{
    const uint32_t timeout = std::min(m_settings.timeoutMs, RemovalTimeoutCapMs);
    if (m_ipv4Method.load() == MethodNatPmp) {
        std::unique_ptr<Os::DatagramSocket> socket;
        if (!openBoundSocket(*m_sockets, m_settings.localAddress, socket))
            return;
        uint8_t request[NatPmpMapRequestBytes];
        for (int index = 0; index < m_settings.portCount; ++index) {
            const uint16_t port = m_settings.ports[std::size_t(index)];
            const std::size_t length = buildMapRequest(request, port, 0, 0);
            NatPmpResponse ignored;
            // Takes m_neverStop because m_stopRequested is already set here and would make the
            // exchange return before its first send. The answer is ignored, so one silent port
            // does not keep the others from being removed.
            natPmpExchange(*socket, *m_clock, gateway(), m_settings.natPmpPort, request, length, NatPmpOpcodeMapUdp,
                           port, ignored, timeout / 2, m_neverStop);
        }
    } else if (m_ipv4Method.load() == MethodUpnp && m_upnp != nullptr) {
        m_upnp->removeMappings(*this, timeout);
    }
}
