#pragma once
// Host names looked up off the main thread. One worker runs the network layer's lookup
// (lookupHostAddresses: IPv4 first, then IPv6 when the caller allows it and IPv4 found nothing);
// callers ask again on later passes and get "pending" until the worker answered. Answers and failures
// are kept 60 s, so a dead name costs one lookup a minute however often it is asked for, and the
// main thread never waits for the system resolver.
//
// resolve and clear are for one thread (the main thread); the worker only touches the queue and the
// answers under the lock.

#include "GameEngine/Network/NetAddress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace Os {
class Clock;
}

enum class HostLookupState {
    Pending, // asked; the worker has not answered yet
    Found,
    Failed, // no address of an allowed family
};

struct HostLookupAnswer {
    HostLookupState state = HostLookupState::Pending;
    NetAddress address; // Found: the first IPv4 answer, else the first IPv6 answer; port 0
};

class HostResolver {
public:
    static constexpr uint32_t CacheMs = 60'000;
    static constexpr std::size_t MaxCachedNames = 256;

    // The lookup the worker runs; the system resolver unless a test gives its own. Called on the
    // worker thread only.
    using Lookup = std::function<std::vector<NetAddress>(std::string_view host, uint8_t family)>;

    explicit HostResolver(Os::Clock& clock, Lookup lookup = {});
    // Stops the worker. A lookup still running in the system resolver is left to end on its own: the
    // worker is detached then and drops its answer.
    ~HostResolver();
    HostResolver(const HostResolver&) = delete;
    HostResolver& operator=(const HostResolver&) = delete;

    // The answer for `host` (a name, not an address text): from the cache while it is younger than
    // 60 s, else the name is queued for the worker and the answer is Pending.
    HostLookupAnswer resolve(std::string_view host, bool allowIPv6);
    // Forgets every answer (a queued or running lookup still ends, its answer then kept).
    void clear();
    // Blocks until the worker has nothing queued or running; for shutdown paths and tests.
    void waitUntilIdle();

    // The process's resolver on the system clock and the system lookup, made on first use.
    static HostResolver& instance();

private:
    struct Shared;
    static void workerLoop(const std::shared_ptr<Shared>& shared);

    Os::Clock& m_clock;
    std::shared_ptr<Shared> m_shared;
    std::thread m_worker;
};
