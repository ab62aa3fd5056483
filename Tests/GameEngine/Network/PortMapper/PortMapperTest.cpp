/*
 * Runs whole port mappers against the fake gateway and checks their life cycle: start, repeated
 * start, renewal, stop and release. The mapper works on a thread of its own, so the tests wait for
 * a state or a request count before they compare anything. Clock, route lookup and thread start
 * can be replaced through the services, which are set before the start. A deletion seen at the
 * gateway is the proof that a worker cleaned up its mappings. The remaining tests cover the
 * bounded log, the choice of default gateway and the firewall report.
 */
#include "GameEngine/Network/PortMapper/FirewallReport.h"
#include "GameEngine/Network/UdpSocket.h"
#include "Tests/GameEngine/Network/PortMapper/PortMapperFixture.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <system_error>

namespace {

using Tests::FakeNatPmpGateway;

// Compares whole lines, so a line that merely contains the text does not count.
bool logHas(const PortMapper& mapper, const std::string& line)
{
    const std::vector<std::string> log = mapper.copyLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The gateway is declared first and so outlives the mapper, whose worker may still be talking to
// it.
class PortMapperTest : public testing::Test {
protected:
    FakeNatPmpGateway gateway;
    PortMapper mapper;
};

TEST_F(PortMapperTest, ARepeatedStartWithTheSameAddressChangesNothing)
{
    // Nothing answers: the worker gives up and ends by itself, but is not joined yet.
    mapper.start(Tests::gatewaySettings());
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4NotForwarded);
    EXPECT_EQ(mapper.failureKind(), PortMapper::FailureNoRouter);
    EXPECT_TRUE(logHas(mapper, "NAT-PMP: gateway 127.0.0.2 does not answer (most routers only speak UPnP)"));
    EXPECT_TRUE(logHas(mapper, "IPv4: no forwarding (no router answered, code 0)"));
    EXPECT_TRUE(logHas(mapper, "security software: COM not available"));
    // Taken once the attempt is over, as the reference for the comparison after the second start.
    const std::vector<std::string> log = mapper.copyLog();
    const int32_t changes = mapper.changeCount();
    const std::size_t requests = gateway.requests().size();

    PortMapperSettings other = Tests::gatewaySettings();
    // Only the ports differ. A start is recognised as a repeat by its local address, so the new
    // ports are not taken up.
    other.ports = {5000, 5001, 0, 0};
    // The gateway would answer now, so a second attempt could not go unnoticed: it would add
    // requests and change the state.
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    mapper.start(other);
    // Gives a worker started by mistake the time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mapper.copyLog(), log);
    EXPECT_EQ(mapper.changeCount(), changes);
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4NotForwarded);
    EXPECT_EQ(gateway.requests().size(), requests);
}

TEST_F(PortMapperTest, AnotherAddressStopsTheOldWorkerAndRemovesItsMappings)
{
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    mapper.start(Tests::gatewaySettings());
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    ASSERT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);

    PortMapperSettings moved = Tests::gatewaySettings();
    moved.localAddress = 0x7F000005;
    mapper.start(moved);
    // No waiting is needed: start() returns only after the old worker has sent its deletions and
    // ended.
    EXPECT_EQ(gateway.deletions().size(), 2u); // the old worker was joined first
    // The log begins anew with each accepted start; its first line already names the new address.
    EXPECT_EQ(mapper.copyLog().front(), "this computer 127.0.0.5, UDP ports 4000 and 4001, IPv6 none");
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);
    mapper.stop();
}

TEST_F(PortMapperTest, PortCountIsKeptWithinFour)
{
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    PortMapperSettings settings = Tests::gatewaySettings();
    settings.ports = {4000, 4001, 4002, 4003};
    // One more than the settings have room for; it must be cut to four before the ports are read.
    settings.portCount = 5;
    mapper.start(settings);
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    // One request for the external address and one for each port.
    EXPECT_EQ(gateway.requests().size(), 1u + 4u);
    mapper.stop();
    EXPECT_EQ(gateway.deletions().size(), 4u);

    // No ports: the line shows 0 and 0, and an answering gateway counts as forwarded.
    settings.portCount = 0;
    // The address is the same as before, but after a stop() it counts as a new start.
    mapper.start(settings);
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    EXPECT_EQ(mapper.copyLog().front(), "this computer 127.0.0.1, UDP ports 0 and 0, IPv6 none");
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);
    // Five requests of the first run, its four deletions, and a single address request now that
    // there is no port to map.
    EXPECT_EQ(gateway.requests().size(), 5u + 4u + 1u);
    mapper.stop();
}

TEST_F(PortMapperTest, RenewalsFollowTheInjectedClock)
{
    // Half the lifetime, but at least 60 seconds: 100 would give 50 and is raised, 121 gives 60 in
    // whole numbers, and 3600 gives 1800.
    EXPECT_EQ(PortMapper::renewalIntervalSeconds(100), 60u);
    EXPECT_EQ(PortMapper::renewalIntervalSeconds(120), 60u);
    EXPECT_EQ(PortMapper::renewalIntervalSeconds(121), 60u);
    EXPECT_EQ(PortMapper::renewalIntervalSeconds(3600), 1800u);

    Tests::FakeClock clock;
    PortMapperServices services;
    // The mapper gets a pointer to a clock that lives only in this test's body, so the worker must
    // be stopped before the body ends.
    services.clock = &clock;
    mapper.setServices(services);
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    mapper.start(Tests::gatewaySettings());
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    ASSERT_EQ(gateway.requests().size(), 3u);

    // One second short of the 1800 second interval. The real pause lets the worker look at the
    // clock and find nothing to do.
    clock.advanceMilliseconds(1'799'000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(gateway.requests().size(), 3u);
    clock.advanceMilliseconds(1'000);
    // The renewal sends three requests again, as many as the first attempt.
    EXPECT_TRUE(Tests::eventually([&] { return gateway.requests().size() == 6u; }));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);

    // The next renewal goes unanswered (the fake clock stands still, so the exchange's deadline is
    // driven by hand as well).
    gateway.setScript({});
    const int32_t changes = mapper.changeCount();
    clock.advanceMilliseconds(1'800'000);
    // The request must be seen before the clock moves on. Advanced earlier, the clock would
    // already include that second when the exchange began, and its 400 ms would never run out.
    ASSERT_TRUE(Tests::eventually([&] { return gateway.requests().size() == 7u; }));
    clock.advanceMilliseconds(1'000);
    EXPECT_TRUE(Tests::eventually([&] { return mapper.ipv4State() == PortMapper::Ipv4NotForwarded; }));
    EXPECT_EQ(mapper.changeCount(), changes + 1);
    // A router that was forwarding and then falls silent is reported as a refusal, not as a
    // missing router.
    EXPECT_EQ(mapper.failureKind(), PortMapper::FailureRefused);
    EXPECT_TRUE(logHas(mapper, "renewing the forwarding failed"));

    // Answers again before the stop, because stop() sends the deletions and nothing moves the fake
    // clock any more.
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    mapper.stop();
    EXPECT_EQ(gateway.deletions().size(), 2u);
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Idle);
}

TEST_F(PortMapperTest, AStopDuringTheFirstAttemptNeverPublishesAFailure)
{
    PortMapperSettings settings = Tests::gatewaySettings();
    // Long enough that the attempt cannot time out by itself during the test.
    settings.timeoutMs = 60'000;
    const int32_t before = mapper.changeCount();
    mapper.start(settings);
    // The first request shows that the worker is inside its exchange, so the stop really meets a
    // wait.
    EXPECT_TRUE(Tests::eventually([&] { return !gateway.requests().empty(); }));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Working);
    mapper.stop();
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Idle);
    EXPECT_EQ(mapper.changeCount(), before + 2); // start and stop, no "not forwarded" between
    EXPECT_FALSE(logHas(mapper, "security software: COM not available"));
    // Nothing had been mapped yet, so there is nothing to take back.
    EXPECT_TRUE(gateway.deletions().empty());
}

TEST_F(PortMapperTest, WithoutUpnpNoRouterOffersPinholes)
{
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    PortMapperSettings settings = Tests::gatewaySettings();
    settings.ipv6Address = "2001:db8::5";
    mapper.start(settings);
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);
    // The two protocols are judged apart: NAT-PMP forwards the IPv4 ports, yet no router was found
    // to open IPv6.
    EXPECT_EQ(mapper.ipv6State(), PortMapper::Ipv6NoRouter);
    EXPECT_EQ(mapper.copyLog().front(), "this computer 127.0.0.1, UDP ports 4000 and 4001, IPv6 2001:db8::5");
    // The report on security software is written here although IPv4 succeeded.
    EXPECT_TRUE(logHas(mapper, "security software: COM not available"));
    mapper.stop();
    EXPECT_EQ(mapper.ipv6State(), PortMapper::Ipv6NotAsked);
}

TEST_F(PortMapperTest, TheLogIsBounded)
{
    mapper.logf("%s", std::string(500, 'x').c_str());
    mapper.logf("%s%d", "%n%s", 7); // router text as an argument stays text
    for (int i = 0; i < 250; ++i)
        mapper.logf("line %d", i);
    const std::vector<std::string> log = mapper.copyLog();
    ASSERT_EQ(log.size(), PortMapper::LogLineLimit);
    // A line is cut to 399 characters.
    EXPECT_EQ(log[0], std::string(399, 'x'));
    EXPECT_EQ(log[1], "%n%s7");
    EXPECT_EQ(log.back(), "line 197");
}

TEST_F(PortMapperTest, AFailedThreadStartIsNotLeftWorking)
{
    PortMapperServices services;
    services.startThread = [](std::function<void()>) -> std::thread {
        // The same exception type that std::thread throws when the system cannot give it a thread.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    mapper.setServices(services);
    const int32_t before = mapper.changeCount();
    EXPECT_THROW(mapper.start(Tests::gatewaySettings()), std::system_error);
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4NotForwarded);
    // One change to "working" and one to "not forwarded"; the exception still reaches the caller
    // of start().
    EXPECT_EQ(mapper.changeCount(), before + 2);
}

TEST_F(PortMapperTest, ReleasingTheNetworkStopsARunningWorker)
{
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    PortMapper::instance().start(Tests::gatewaySettings());
    ASSERT_TRUE(Tests::firstAttemptOver(PortMapper::instance()));
    // Stops and joins the worker of the process-wide mapper, so both deletions can be counted
    // right after it.
    releaseNetworkStatics();
    EXPECT_EQ(gateway.deletions().size(), 2u);
    EXPECT_EQ(PortMapper::instance().ipv4State(), PortMapper::Ipv4Idle); // a new, idle mapper
    // The call to instance() above made a new mapper; it is removed so that later tests do not
    // find it.
    PortMapper::destroyInstance();
}

// Next hops by local address; no entry: no route.
class TableRouteQuery final : public Os::RouteQuery {
public:
    explicit TableRouteQuery(std::map<uint32_t, uint32_t> hops) : m_hops(std::move(hops)) {}
    uint32_t defaultGatewayFor(uint32_t localAddress) override
    {
        const auto found = m_hops.find(localAddress);
        // Zero stands for no route, which the gateway search passes on as no gateway.
        return found == m_hops.end() ? 0 : found->second;
    }

private:
    std::map<uint32_t, uint32_t> m_hops;
};

TEST(DefaultGatewayTest, TheNextHopUnlessItIsThisComputer)
{
    TableRouteQuery routes({{0xC0A80105, 0xC0A80101}, {0xC0A80205, 0xC0A80205}});
    EXPECT_EQ(findDefaultGateway(0xC0A80105, routes), 0xC0A80101u);
    EXPECT_EQ(findDefaultGateway(0xC0A80205, routes), 0u);
    EXPECT_EQ(findDefaultGateway(0x0A000001, routes), 0u);
}

TEST(DefaultGatewayTest, TheMapperAsksTheRoutesWhenNoGatewayIsSet)
{
    FakeNatPmpGateway gateway;
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    // Declared before the mapper that holds a pointer to it, so the table is destroyed after the
    // mapper.
    TableRouteQuery routes(std::map<uint32_t, uint32_t>{{Tests::MapperLocal, Tests::MapperGateway}});
    PortMapper mapper;
    PortMapperServices services;
    services.routes = &routes;
    mapper.setServices(services);
    PortMapperSettings settings = Tests::gatewaySettings();
    // Zero makes the mapper look up the gateway by its local address instead of using a given one.
    settings.gateway = 0;
    mapper.start(settings);
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);

    TableRouteQuery noRoute(std::map<uint32_t, uint32_t>{});
    PortMapper alone;
    services.routes = &noRoute;
    alone.setServices(services);
    alone.start(settings);
    ASSERT_TRUE(Tests::firstAttemptOver(alone));
    EXPECT_TRUE(logHas(alone, "NAT-PMP: no default gateway for this address"));
    // A missing route counts as the same kind of failure as a gateway that stays silent.
    EXPECT_EQ(alone.failureKind(), PortMapper::FailureNoRouter);
}

TEST(PortMapperNatPmpTest, ForwardsBothPortsAndRemovesThemAtStop)
{
    FakeNatPmpGateway gateway;
    gateway.setScript(FakeNatPmpGateway::answering(Tests::MapperExternal));
    PortMapper mapper;
    PortMapperSettings settings = Tests::gatewaySettings();
    settings.timeoutMs = 2000;
    mapper.start(settings);
    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    const std::vector<std::string> log = mapper.copyLog();
    for (const std::string& line : log)
        std::printf("%s\n", line.c_str());
    // Compares the complete log, so an extra line fails the test too. With IPv4 forwarded and no
    // IPv6 address set, no line on security software is written.
    EXPECT_EQ(log,
              (std::vector<std::string>{"this computer 127.0.0.1, UDP ports 4000 and 4001, IPv6 none",
                                        "NAT-PMP: gateway 127.0.0.2 answers, result 0, external address 198.51.100.7",
                                        "IPv4: ports forwarded by NAT-PMP, external address 198.51.100.7"}));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);
    EXPECT_EQ(mapper.ipv4Method(), PortMapper::MethodNatPmp);
    EXPECT_EQ(mapper.externalAddress(), Tests::MapperExternal);
    mapper.stop();
    EXPECT_EQ(gateway.deletions().size(), 2u);
}

TEST(FirewallReportTest, ThisPlatformReportsOneLine)
{
    // The same line that the mapper tests above look for in the log.
    EXPECT_EQ(buildFirewallReport(), std::vector<std::string>{"security software: COM not available"});
}

} // namespace
