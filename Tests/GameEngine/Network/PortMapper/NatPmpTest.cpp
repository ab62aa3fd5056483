/*
 * Checks NAT-PMP at three levels: the bytes of requests and answers, a single exchange with its
 * repeats and its filter for foreign answers, and the port mapper's reaction to a gateway that
 * refuses. The fake gateway answers from a script, a function from request bytes to replies, and
 * records what it was asked. Tests of the mapper set the script first, start the worker and wait
 * for its first attempt before they read state, log and requests.
 */
#include "GameEngine/Network/PortMapper/NatPmp.h"
#include "Tests/GameEngine/Network/PortMapper/PortMapperFixture.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeSockets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Tests::FakeNatPmpGateway;

// Members are destroyed in reverse order, so the mapper goes while the gateway still exists. The
// stop flag serves only the direct exchanges.
class NatPmpTest : public testing::Test {
protected:
    // One mapping exchange for port 4000 from 127.0.0.1 to the fake gateway.
    bool exchange(uint32_t timeoutMs)
    {
        std::unique_ptr<Os::DatagramSocket> socket;
        EXPECT_TRUE(openBoundSocket(Os::systemSocketFactory(), Tests::MapperLocal, socket));
        uint8_t request[12];
        const std::size_t length = buildMapRequest(request, 4000, 4000, 60);
        return natPmpExchange(*socket, Os::systemClock(), Tests::MapperGateway, 5351, request, length,
                              NatPmpOpcodeMapUdp, 4000, response, timeoutMs, stop);
    }

    // The mapper's first attempt against the scripted gateway.
    void run(FakeNatPmpGateway::Script script)
    {
        // The script has to be in place before the start, because the worker may ask at once.
        gateway.setScript(std::move(script));
        mapper.start(Tests::gatewaySettings());
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    }

    FakeNatPmpGateway gateway;
    NatPmpResponse response;
    std::atomic<bool> stop{false};
    PortMapper mapper;
};

TEST_F(NatPmpTest, RequestsAndAnswersKeepTheirLayout)
{
    uint8_t request[12];
    ASSERT_EQ(buildExternalAddressRequest(request), 2u);
    EXPECT_EQ(std::vector<uint8_t>(request, request + 2), (std::vector<uint8_t>{0, 0}));
    ASSERT_EQ(buildMapRequest(request, 0x1234, 0x5678, 0x01020304), 12u);
    // Version 0, opcode 1 and two zero bytes, then the internal port, the external port and the
    // lifetime, each with its high byte first.
    EXPECT_EQ(std::vector<uint8_t>(request, request + 12),
              (std::vector<uint8_t>{0, 1, 0, 0, 0x12, 0x34, 0x56, 0x78, 1, 2, 3, 4}));

    struct Case {
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    // A valid answer except for its version byte, so nothing else can cause the refusal.
    std::vector<uint8_t> version1 = FakeNatPmpGateway::addressAnswer(0, 1);
    version1[0] = 1;
    // Seven bytes are one short of the header, and opcodes 127 and 131 lie on either side of the
    // accepted 128 to 130. A header alone is enough when it carries an error, as result 2 does;
    // with result 0 it is refused, because the address or port fields that success promises are
    // absent.
    const Case cases[] = {
        {{0, 129, 0, 0, 0, 0, 0}, false},
        {version1, false},
        {FakeNatPmpGateway::header(127, 2), false},
        {FakeNatPmpGateway::header(131, 2), false},
        {FakeNatPmpGateway::header(129, 2), true},
        {FakeNatPmpGateway::header(129, 0), false},
        {FakeNatPmpGateway::header(128, 0), false},
        {FakeNatPmpGateway::addressAnswer(0, 0x01020304), true},
        {FakeNatPmpGateway::mapAnswer(130, 0, 1, 2, 3), true},
    };
    for (const Case& c : cases) {
        NatPmpResponse response;
        EXPECT_EQ(parseNatPmpResponse(c.bytes.data(), c.bytes.size(), response), c.accepted)
            << int(c.bytes.size()) << " bytes, opcode " << (c.bytes.size() > 1 ? int(c.bytes[1]) : -1);
    }
    NatPmpResponse response;
    const std::vector<uint8_t> shortRefusal = FakeNatPmpGateway::header(129, 2);
    ASSERT_TRUE(parseNatPmpResponse(shortRefusal.data(), shortRefusal.size(), response));
    EXPECT_EQ(response.resultCode, 2);
    // The short refusal has no port field, so the value reads 0.
    EXPECT_EQ(response.mappedExternalPort, 0);
    const std::vector<uint8_t> mapped = FakeNatPmpGateway::mapAnswer(129, 0, 4000, 4001, 3600);
    ASSERT_TRUE(parseNatPmpResponse(mapped.data(), mapped.size(), response));
    EXPECT_EQ(response.internalPort, 4000);
    EXPECT_EQ(response.mappedExternalPort, 4001);
    EXPECT_EQ(response.lifetimeSeconds, 3600u);
    EXPECT_EQ(response.epochSeconds, 0x1000u);
}

TEST_F(NatPmpTest, AnswersFromElsewhereOrForAnotherRequestAreSkipped)
{
    // The lifetimes 11, 12, 13 and 60 serve as marks: whichever ends up in the response tells
    // which reply was taken.
    gateway.setScript([](const std::vector<uint8_t>&) -> std::vector<FakeNatPmpGateway::Reply> {
        return {{FakeNatPmpGateway::mapAnswer(129, 0, 4000, 4000, 11), true}, // another source port
                {FakeNatPmpGateway::mapAnswer(130, 0, 4000, 4000, 12)},       // the TCP opcode
                {FakeNatPmpGateway::mapAnswer(129, 0, 4001, 4001, 13)},       // another port, result 0
                {FakeNatPmpGateway::mapAnswer(129, 0, 4000, 4000, 60)}};
    });
    ASSERT_TRUE(exchange(2000));
    EXPECT_EQ(response.lifetimeSeconds, 60u);
    // Skipped replies do not set off a new request; the exchange just reads on.
    EXPECT_EQ(gateway.requests().size(), 1u);

    // Only the wrong source port answers: the wait goes on to the time-out.
    gateway.setScript([](const std::vector<uint8_t>&) -> std::vector<FakeNatPmpGateway::Reply> {
        return {{FakeNatPmpGateway::mapAnswer(129, 0, 4000, 4000, 11), true}};
    });
    // Clears the 60 left by the first exchange, so the zero checked below shows that nothing was
    // accepted.
    response = NatPmpResponse{};
    const uint32_t started = Os::systemClock().multimediaTimeMs();
    EXPECT_FALSE(exchange(400));
    // One millisecond of slack for the clock's rounding.
    EXPECT_GE(Os::elapsedMilliseconds(Os::systemClock().multimediaTimeMs(), started), 399u);
    EXPECT_EQ(response.lifetimeSeconds, 0u);
    EXPECT_GE(gateway.requests().size(), 2u); // this exchange asked at least once more
}

TEST_F(NatPmpTest, ASilentGatewayIsAskedAtDoublingIntervals)
{
    // The gaps between requests are 250, 500 and 1000 ms, giving sends at 0, 250, 750 and 1750. A
    // limit of 1000 ms leaves room for three and one of 2000 ms for four, as the fifth would be
    // due at 3750.
    for (const auto& [timeoutMs, requests] : {std::pair{1000u, 3u}, std::pair{2000u, 4u}}) {
        Tests::FakeClock clock;
        Tests::FakeDatagramSocket socket(Os::SocketFamily::IPv4);
        std::vector<uint32_t> sentAt;
        socket.idleWait = [&clock](uint32_t milliseconds) { clock.advanceMilliseconds(milliseconds); };
        socket.onSend = [&](Tests::FakeDatagramSocket&, const Tests::FakeDatagramSocket::Sent&) {
            sentAt.push_back(clock.multimediaTimeMs());
        };
        uint8_t request[2];
        // The request is built within the argument list: the call fills the buffer and returns its
        // length before the exchange starts.
        EXPECT_FALSE(natPmpExchange(socket, clock, Tests::MapperGateway, 5351, request,
                                    buildExternalAddressRequest(request), NatPmpOpcodeExternalAddress, 0, response,
                                    timeoutMs, stop));
        EXPECT_EQ(sentAt.size(), requests) << timeoutMs;
        std::vector<uint32_t> expected{0, 250, 750, 1750};
        expected.resize(requests);
        EXPECT_EQ(sentAt, expected);
        // The last wait is cut to the time left, 250 ms in both cases, so the exchange ends on its
        // limit and not after it.
        EXPECT_EQ(clock.multimediaTimeMs(), timeoutMs);
    }
}

TEST_F(NatPmpTest, AnAddressRefusalStillMapsThePortsButPublishesNoAddress)
{
    // Result 3 applies to the address request only; the mappings are still granted.
    run(FakeNatPmpGateway::answering(Tests::MapperExternal, 3));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);
    EXPECT_EQ(mapper.externalAddress(), 0u);
    const std::vector<FakeNatPmpGateway::Request> requests = gateway.requests();
    ASSERT_EQ(requests.size(), 3u);
    // Byte 5 is the low byte of the internal port: 4000 is 0x0FA0, so 0xA0 here and 0xA1 for 4001.
    EXPECT_EQ(requests[1].bytes[5], 4000 & 0xFF);
    EXPECT_EQ(requests[2].bytes[5], 4001 & 0xFF);
    EXPECT_EQ(mapper.copyLog()[1], "NAT-PMP: gateway 127.0.0.2 answers, result 3, external address 198.51.100.7");
}

TEST_F(NatPmpTest, ASecondPortRefusedRollsBackBoth)
{
    const FakeNatPmpGateway::Script usual = FakeNatPmpGateway::answering(Tests::MapperExternal);
    run([usual](const std::vector<uint8_t>& request) -> std::vector<FakeNatPmpGateway::Reply> {
        // Twelve bytes mark a mapping request, and byte 11 is the low byte of its lifetime, zero
        // in a deletion. Deletions therefore go to the usual script. The test on one byte holds as
        // long as the lifetime asked for is not a multiple of 256.
        const bool secondPortMapped = request.size() == 12 && request[5] == (4001 & 0xFF) && request[11] != 0;
        if (secondPortMapped)
            return {{FakeNatPmpGateway::header(129, 2)}}; // 8 bytes: refused, not authorised
        return usual(request);
    });
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4NotForwarded);
    EXPECT_EQ(mapper.failureKind(), PortMapper::FailureRefused);
    EXPECT_EQ(mapper.errorCode(), 2);
    const std::vector<FakeNatPmpGateway::Request> deletions = gateway.deletions();
    ASSERT_EQ(deletions.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // Both ports are deleted, including the refused one: 0x0FA0 and 0x0FA1, each with external
        // port 0 and lifetime 0.
        EXPECT_EQ(deletions[i].bytes, (std::vector<uint8_t>{0, 1, 0, 0, 0x0F, uint8_t(0xA0 + i), 0, 0, 0, 0, 0, 0}));
    }
    const std::vector<std::string> log = mapper.copyLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "NAT-PMP: port 4001 not forwarded (result 2, external port 0)"),
              log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "IPv4: no forwarding (refused, code 2)"), log.end());
}

TEST_F(NatPmpTest, AnotherExternalPortIsARefusal)
{
    const FakeNatPmpGateway::Script usual = FakeNatPmpGateway::answering(Tests::MapperExternal);
    run([usual](const std::vector<uint8_t>& request) -> std::vector<FakeNatPmpGateway::Reply> {
        // Grants each mapping with result 0, but on external port 4005 instead of the one asked
        // for.
        if (request.size() == 12 && request[11] != 0)
            return {{FakeNatPmpGateway::mapAnswer(129, 0, 4000, 4005, 3600)}};
        return usual(request);
    });
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4NotForwarded);
    // The code repeats the gateway's result, which was 0, so a zero code does not mean success.
    EXPECT_EQ(mapper.errorCode(), 0);
    // Only port 4000 is taken back.
    EXPECT_EQ(gateway.deletions().size(), 1u);
    EXPECT_EQ(mapper.copyLog()[2], "NAT-PMP: port 4000 not forwarded (result 0, external port 4005)");
}

} // namespace
