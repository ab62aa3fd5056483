/*
 * Answers host name queries without blocking the caller, by handing each new name to one worker
 * thread. resolve returns a stored answer or queues a key and reports Pending; workerLoop takes
 * the keys in order, runs the lookup with the lock released and stores the answer for a later
 * resolve. The queue, the running key, the answers and the stop flag sit in one block under one
 * mutex, with one condition variable for new work and one for the idle state.
 */
#include "GameEngine/Network/HostResolver.h"

#include "GameEngine/Network/HostLookup.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// The same name asked with and without IPv6 gets two separate entries: "host" becomes "6host" or
// "4host". workerLoop splits the key again after its first character.
std::string cacheKey(std::string_view host, bool allowIPv6)
{
    std::string key(1, allowIPv6 ? '6' : '4');
    key.append(host);
    return key;
}

} // namespace

struct HostResolver::Shared {
    struct CachedAnswer {
        std::string key; // the flag byte, then the name
        HostLookupAnswer answer;
        uint32_t answeredAt = 0;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::string> queue; // keys
    std::string running;           // the key the worker looks up now; empty when none
    std::vector<CachedAnswer> answers;
    bool stopping = false;
    Lookup lookup;
    Os::Clock* clock = nullptr;
};

HostResolver::HostResolver(Os::Clock& clock, Lookup lookup) : m_clock(clock), m_shared(std::make_shared<Shared>())
{
    m_shared->lookup = lookup ? std::move(lookup) : Lookup(&lookupHostAddresses);
    m_shared->clock = &m_clock;
    m_worker = std::thread([shared = m_shared] { workerLoop(shared); });
}

HostResolver::~HostResolver()
{
    bool busy = false;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopping = true;
        m_shared->queue.clear();
        // Read under the lock that sets the stop flag: if no lookup runs now, the worker sees the
        // flag before it could start one, so the join below is short.
        busy = !m_shared->running.empty();
    }
    m_shared->wake.notify_all();
    // A lookup in the system resolver can take many seconds; the worker holds its own share of
    // the state and ends after it.
    if (busy)
        m_worker.detach();
    else
        m_worker.join();
}

void HostResolver::workerLoop(const std::shared_ptr<Shared>& shared)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
        if (shared->stopping)
            break;
        const std::string key = shared->queue.front();
        shared->queue.pop_front();
        shared->running = key;
        const bool allowIPv6 = key[0] == '6';
        const std::string host = key.substr(1);
        // The lookup runs unlocked so that resolve can go on meanwhile; `running` keeps the same
        // key from being queued a second time.
        lock.unlock();

        HostLookupAnswer answer;
        answer.state = HostLookupState::Failed;
        std::vector<NetAddress> found = shared->lookup(host, NetFamilyIPv4);
        if (found.empty() && allowIPv6)
            found = shared->lookup(host, NetFamilyIPv6);
        if (!found.empty()) {
            answer.state = HostLookupState::Found;
            answer.address = found.front();
            answer.address.port = 0;
        }

        lock.lock();
        shared->running.clear();
        // Tested before the clock is used: after the destructor has detached this thread, the
        // shared block still exists, but the clock is a plain pointer and may be gone.
        if (shared->stopping)
            break;
        const uint32_t now = shared->clock->multimediaTimeMs();
        // The unsigned difference, read as signed, survives a wrap of the millisecond counter:
        // answered at 0xFFFFFF00 and now 0x100 gives an age of 512 ms.
        std::erase_if(shared->answers, [&](const Shared::CachedAnswer& cached) {
            return cached.key == key || static_cast<int32_t>(now - cached.answeredAt) > static_cast<int32_t>(CacheMs);
        });
        // Answers are appended as they finish, so the front one is the oldest.
        if (shared->answers.size() >= MaxCachedNames)
            shared->answers.erase(shared->answers.begin());
        shared->answers.push_back({key, answer, now});
        if (shared->queue.empty())
            shared->idle.notify_all();
    }
    shared->running.clear();
    shared->idle.notify_all();
}

HostLookupAnswer HostResolver::resolve(std::string_view host, bool allowIPv6)
{
    if (host.empty())
        return {HostLookupState::Failed, {}};
    const std::string key = cacheKey(host, allowIPv6);
    // Taken before the lock, so the worker may stamp an answer slightly later than this; the
    // signed age is then negative and counts as fresh.
    const uint32_t now = m_clock.multimediaTimeMs();
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    for (const Shared::CachedAnswer& cached : m_shared->answers)
        if (cached.key == key && static_cast<int32_t>(now - cached.answeredAt) <= static_cast<int32_t>(CacheMs))
            return cached.answer;
    if (m_shared->running != key &&
        std::find(m_shared->queue.begin(), m_shared->queue.end(), key) == m_shared->queue.end()) {
        m_shared->queue.push_back(key);
        m_shared->wake.notify_one();
    }
    return {};
}

void HostResolver::clear()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->answers.clear();
}

void HostResolver::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->idle.wait(lock,
                        [&] { return m_shared->stopping || (m_shared->queue.empty() && m_shared->running.empty()); });
}

HostResolver& HostResolver::instance()
{
    static HostResolver resolver(Os::systemClock());
    return resolver;
}
