/*
 * Drives a HostResolver through Pending, Found and Failed with a scripted lookup and a clock moved
 * by hand. A first resolve() only queues the question; waitUntilIdle() lets the worker finish, and
 * the next resolve() reads the stored answer. The lookup's call count shows whether an answer came
 * from the store or was asked anew. Test and worker share the lookup's state under its mutex.
 */
#include "GameEngine/Network/HostResolver.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// A lookup that counts its calls and answers 192.0.2.1 for "known.example" only; while `hold` is set
// it blocks until the test releases it.
struct FakeLookup {
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool hold = false;
        bool entered = false;
        std::atomic<int> calls{0};
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    HostResolver::Lookup function() const
    {
        // The closure holds its own shared_ptr to the state, so a worker still blocked in here
        // keeps the mutex and condition variable alive.
        return [state = state](std::string_view host, uint8_t family) -> std::vector<NetAddress> {
            ++state->calls;
            std::unique_lock<std::mutex> lock(state->mutex);
            state->entered = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return !state->hold; });
            if (host == "known.example" && family == NetFamilyIPv4)
                return {makeIPv4Address(0xC0000201u, 0)};
            return {};
        };
    }
};

TEST(HostResolverTest, AnswersAfterPendingAndKeepsFailuresForSixtySeconds)
{
    Tests::FakeClock clock;
    clock.setMultimediaTimeMs(1000);
    FakeLookup lookup;
    HostResolver resolver(clock, lookup.function());

    EXPECT_EQ(resolver.resolve("known.example", false).state, HostLookupState::Pending);
    resolver.waitUntilIdle();
    const HostLookupAnswer found = resolver.resolve("known.example", false);
    ASSERT_EQ(found.state, HostLookupState::Found);
    EXPECT_EQ(ipv4Value(found.address), 0xC0000201u);

    const int before = lookup.state->calls;
    EXPECT_EQ(resolver.resolve("dead.example", false).state, HostLookupState::Pending);
    resolver.waitUntilIdle();
    EXPECT_EQ(lookup.state->calls, before + 1);
    clock.advanceMilliseconds(60'000);
    EXPECT_EQ(resolver.resolve("dead.example", false).state, HostLookupState::Failed);
    resolver.waitUntilIdle();
    EXPECT_EQ(lookup.state->calls, before + 1) << "a failure is kept for 60 s";
    // The failure was stored at 1,000 ms, so it still answers at 61,000 and has expired at 61,001.
    clock.advanceMilliseconds(1);
    EXPECT_EQ(resolver.resolve("dead.example", false).state, HostLookupState::Pending);
    resolver.waitUntilIdle();
    EXPECT_EQ(lookup.state->calls, before + 2) << "asked again at 60,001 ms";
}

TEST(HostResolverTest, IPv6IsAskedOnlyWhenAllowedAndStopsWithALookupOutstanding)
{
    Tests::FakeClock clock;
    FakeLookup lookup;
    {
        HostResolver resolver(clock, lookup.function());
        resolver.resolve("v6only.example", false);
        resolver.waitUntilIdle();
        EXPECT_EQ(lookup.state->calls, 1);
        resolver.resolve("v6only.example", true);
        resolver.waitUntilIdle();
        // The stored IPv4-only failure does not answer a question that allows IPv6: both families
        // are asked, 1 + 2 calls.
        EXPECT_EQ(lookup.state->calls, 3) << "IPv4, then IPv6";

        {
            std::lock_guard<std::mutex> lock(lookup.state->mutex);
            lookup.state->hold = true;
            // Earlier lookups left this set; without the reset the wait below could end before the
            // slow lookup has begun.
            lookup.state->entered = false;
        }
        resolver.resolve("slow.example", false);
        // Declared after the resolver, so the mutex is released before the resolver's destructor
        // runs. That destructor must not wait for the lookup: `hold` is cleared only after this
        // block.
        std::unique_lock<std::mutex> lock(lookup.state->mutex);
        lookup.state->changed.wait(lock, [&] { return lookup.state->entered; });
    } // the resolver ends while its worker waits in the lookup
    {
        std::lock_guard<std::mutex> lock(lookup.state->mutex);
        lookup.state->hold = false;
    }
    lookup.state->changed.notify_all();
}

} // namespace
