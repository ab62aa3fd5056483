#include "GameEngine/Network/PortMapper/Upnp.h"
#include "Tests/GameEngine/Network/PortMapper/PortMapperFixture.h"
#include "Tests/Support/FakeSockets.h"
#include "Tests/Support/FakeUpnp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

using Tests::FakeService;
using Tests::FakeSsdpResponder;
using Tests::FakeUpnpDevice;

const std::string DeviceLocation = "http://127.0.0.3:49000/igd.xml";
const std::string ControlPath = "/ctl/IPConn";
const std::string FirewallPath = "/ctl/IP6FCtl";

bool upnpLogHas(const PortMapper& mapper, const std::string& line)
{
    const std::vector<std::string> log = mapper.copyLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

std::size_t upnpLogCount(const PortMapper& mapper, const std::string& prefix)
{
    const std::vector<std::string> log = mapper.copyLog();
    return std::size_t(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

PortMapperSettings upnpSettings()
{
    PortMapperSettings settings = Tests::gatewaySettings();
    settings.gateway = Tests::UpnpDeviceAddress;
    settings.ssdpAddress = Tests::UpnpDeviceAddress;
    settings.useNatPmp = false;
    settings.timeoutMs = 1500;
    settings.firewallReport = false;
    return settings;
}

// The value of the first element `name` of each call of `action`.
std::vector<std::string> sentValues(const FakeUpnpDevice& device, const std::string& action, const std::string& name)
{
    std::vector<std::string> values;
    for (const FakeUpnpDevice::Call& call : device.calls()) {
        if (call.action != action)
            continue;
        values.push_back(xmlElementText(call.body, name).value_or("(none)"));
    }
    return values;
}

// A mapper whose start sets everything up but runs no worker: the test drives the UPnP steps itself.
class UpnpSteps : public testing::Test {
protected:
    UpnpSteps()
    {
        PortMapperServices services;
        services.upnp = &client;
        services.startThread = [](std::function<void()>) { return std::thread(); };
        mapper.setServices(services);
        device.setDescription(
            "/igd.xml", Tests::fakeDescription({{Tests::WanIp1, ControlPath}, {Tests::Ipv6Firewall, FirewallPath}}));
    }
    void startWith(PortMapperSettings settings) { mapper.start(settings); }

    UpnpClient client;
    PortMapper mapper;
    FakeUpnpDevice device;
};

class UpnpDiscoveryTest : public UpnpSteps {};

TEST_F(UpnpDiscoveryTest, UnansweredSearchIsPinnedSetsMulticastOptionsAndProbes)
{
    // The search socket is gone when the search returns: keep copies of what it saw.
    Tests::FakeSocketFactory sockets;
    int createdSockets = 0;
    std::vector<std::pair<Os::SocketOption, int>> options;
    std::vector<Tests::FakeDatagramSocket::Sent> sent;
    sockets.prepare = [&](Tests::FakeDatagramSocket& socket) {
        ++createdSockets;
        socket.idleWait = [](uint32_t ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20u)));
        };
        socket.onSend = [&](Tests::FakeDatagramSocket& self, const Tests::FakeDatagramSocket::Sent& datagram) {
            options = self.options;
            sent.push_back(datagram);
        };
    };
    PortMapper fakeMapper;
    PortMapperServices services;
    services.sockets = &sockets;
    services.upnp = &client;
    services.startThread = [](std::function<void()>) { return std::thread(); };
    fakeMapper.setServices(services);
    PortMapperSettings settings = upnpSettings();
    settings.timeoutMs = 500;
    fakeMapper.start(settings);

    EXPECT_FALSE(UpnpClient::ssdpSearch(fakeMapper));
    ASSERT_EQ(createdSockets, 1);
    using Option = std::pair<Os::SocketOption, int>;
    EXPECT_NE(std::find(options.begin(), options.end(), Option{Os::SocketOption::MulticastInterface, 0x7F000001}),
              options.end());
    EXPECT_NE(std::find(options.begin(), options.end(), Option{Os::SocketOption::MulticastTimeToLive, 2}),
              options.end());
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(std::string(sent[0].bytes.begin(), sent[0].bytes.end()),
              "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
              "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n");
    EXPECT_EQ(sent[3].to.port, 1900);
    EXPECT_EQ(sent[3].to.address[0], 127);
    EXPECT_EQ(sent[3].to.address[3], 3);
    for (int index = 0; index < 4; ++index) {
        const std::string text(sent[std::size_t(index)].bytes.begin(), sent[std::size_t(index)].bytes.end());
        EXPECT_NE(text.find(std::string("ST: ") + std::string(searchTarget(index)) + "\r\n"), std::string::npos);
    }
    EXPECT_TRUE(upnpLogHas(fakeMapper, "UPnP search: no answer within 500 ms"));
    EXPECT_TRUE(
        upnpLogHas(fakeMapper, "UPnP: asking the gateway 127.0.0.3 directly where routers keep their description"));
    EXPECT_EQ(fakeMapper.searchResult(), 3);
}

TEST_F(UpnpDiscoveryTest, RepeatedAndForeignLocationsAreNotFetched)
{
    const std::string foreign = "http://127.0.0.4:49000/igd.xml";
    FakeSsdpResponder responder({{FakeSsdpResponder::answerFor(DeviceLocation)},
                                 {FakeSsdpResponder::answerFor(DeviceLocation)},
                                 {FakeSsdpResponder::answerFor(foreign)}});
    startWith(upnpSettings());

    EXPECT_TRUE(UpnpClient::ssdpSearch(mapper));
    EXPECT_EQ(upnpLogCount(mapper, "UPnP search: answer from 127.0.0.3, " + DeviceLocation), 1u);
    EXPECT_TRUE(upnpLogHas(
        mapper, "UPnP search: answer from 127.0.0.3, " + foreign +
                    ", router \"Test/1.0 UPnP/1.0 FakeRouter/2\" -- ignored: the description is on another computer"));
    EXPECT_TRUE(upnpLogHas(mapper, "description " + DeviceLocation + ": 1 connection services, IPv6 firewall service"));
    EXPECT_TRUE(upnpLogHas(mapper, "  service " + Tests::WanIp1 + " at http://127.0.0.3:49000" + ControlPath));
    EXPECT_EQ(device.callLog(), std::vector<std::string>{"GET /igd.xml"});
    EXPECT_EQ(mapper.searchResult(), 1);

    // Later searches of the same start answer from the devices kept.
    const std::size_t searches = responder.requests().size();
    EXPECT_TRUE(UpnpClient::ssdpSearch(mapper));
    EXPECT_EQ(responder.requests().size(), searches);
    EXPECT_EQ(device.callLog().size(), 1u);
}

TEST_F(UpnpDiscoveryTest, CollectionEndsAtEightLocations)
{
    std::vector<FakeSsdpResponder::Answer> answers;
    for (int index = 1; index <= 9; ++index)
        answers.push_back({FakeSsdpResponder::answerFor("http://127.0.0.3:49000/d" + std::to_string(index) + ".xml")});
    FakeSsdpResponder responder(answers);
    startWith(upnpSettings());

    EXPECT_FALSE(UpnpClient::ssdpSearch(mapper)); // none of them has a description: 404
    const std::vector<std::string> calls = device.callLog();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls.back(), "GET /d8.xml");
    EXPECT_TRUE(upnpLogHas(mapper, "description http://127.0.0.3:49000/d1.xml: HTTP 404"));
    EXPECT_EQ(mapper.searchResult(), 1);
}

TEST_F(UpnpDiscoveryTest, DirectProbeSucceedsAtTheThirdPair)
{
    PortMapperSettings settings = upnpSettings();
    settings.timeoutMs = 500;
    settings.probeList = {{49000, "/a.xml"}, {49000, "/b.xml"}, {49000, "/igd.xml"}, {49000, "/c.xml"}};
    startWith(settings);

    EXPECT_TRUE(UpnpClient::ssdpSearch(mapper));
    EXPECT_EQ(mapper.searchResult(), 2);
    EXPECT_EQ(device.callLog(), (std::vector<std::string>{"GET /a.xml", "GET /b.xml", "GET /igd.xml"}));
    EXPECT_TRUE(
        upnpLogHas(mapper, "  " + DeviceLocation +
                               " answers: UPnP is on in the router, but its search answers did not arrive -- most "
                               "likely a firewall on this computer drops them"));
}

struct ServiceCase {
    const char* name;
    std::string description;
    std::string location;
    std::vector<std::string> expected; // "type at URL"
};

TEST(UpnpDescriptionTest, ConnectionServicesAndControlUrls)
{
    const std::string longUrl = "/" + std::string(512, 'a');
    const std::vector<ServiceCase> cases = {
        {"URLBase host and port",
         Tests::fakeDescription({{Tests::WanIp1, "/ctl"}}, "http://10.0.0.9:5000/"),
         "http://10.0.0.1:49000/d.xml",
         {Tests::WanIp1 + " at http://10.0.0.9:5000/ctl"}},
        {"location with port 80",
         Tests::fakeDescription({{Tests::WanIp1, "/ctl"}}),
         "http://10.0.0.1/d.xml",
         {Tests::WanIp1 + " at http://10.0.0.1:80/ctl"}},
        {"preference order",
         Tests::fakeDescription({{Tests::WanPpp1, "/ppp"},
                                 {Tests::WanIp1, "/ip1"},
                                 {Tests::Ipv6Firewall, "/fw"},
                                 {Tests::WanIp2, "/ip2"}}),
         "http://10.0.0.1:5000/",
         {Tests::WanIp2 + " at http://10.0.0.1:5000/ip2", Tests::WanIp1 + " at http://10.0.0.1:5000/ip1",
          Tests::WanPpp1 + " at http://10.0.0.1:5000/ppp"}},
        {"longer name is not serviceType",
         "<service><serviceTypeX>" + Tests::WanIp1 + "</serviceTypeX><controlURL>/c</controlURL></service>",
         "http://10.0.0.1:5000/",
         {}},
        {"blank in the start tag",
         "<service >\n<serviceType> " + Tests::WanIp1 + " </serviceType><controlURL>/c</controlURL></service>",
         "http://10.0.0.1:5000/",
         {Tests::WanIp1 + " at http://10.0.0.1:5000/c"}},
        {"513 characters are absent", Tests::fakeDescription({{Tests::WanIp1, longUrl}}), "http://10.0.0.1:5000/", {}},
        {"type in another case",
         Tests::fakeDescription({{"urn:schemas-upnp-org:service:wanipconnection:1", "/c"}}),
         "http://10.0.0.1:5000/",
         {}},
        {"unclosed service",
         "<service><serviceType>" + Tests::WanIp1 + "</serviceType><controlURL>/c</controlURL>",
         "http://10.0.0.1:5000/",
         {}},
    };
    for (const ServiceCase& test : cases) {
        std::vector<std::string> found;
        for (const UpnpService& service : listConnectionServices(test.description, test.location))
            found.push_back(service.type + " at " + service.controlUrl);
        EXPECT_EQ(found, test.expected) << test.name;
    }
}

TEST(UpnpDescriptionTest, FirewallTypeMustMatchAllCharacters)
{
    EXPECT_EQ(xmlElementText("<a> " + std::string(510, 'x') + " </a>", "a"), std::string(510, 'x'));
    EXPECT_FALSE(xmlElementText("<a>" + std::string(513, 'x') + "</a>", "a"));

    const std::string shortType = Tests::Ipv6Firewall.substr(0, Tests::Ipv6Firewall.size() - 1);
    ASSERT_EQ(Tests::Ipv6Firewall.size(), 53u);
    EXPECT_FALSE(findFirewallService(Tests::fakeDescription({{shortType, "/fw"}}), "http://10.0.0.1:5000/"));
    const std::optional<UpnpService> found = findFirewallService(
        Tests::fakeDescription({{Tests::WanIp1, "/c"}, {Tests::Ipv6Firewall, "/fw"}, {Tests::Ipv6Firewall, "/fw2"}}),
        "http://10.0.0.1:5000/");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->controlUrl, "http://10.0.0.1:5000/fw");
}

TEST(UpnpDescriptionTest, SsdpHeaders)
{
    struct HeaderCase {
        std::string datagram;
        std::optional<std::string> expected;
    };
    const std::vector<HeaderCase> cases = {
        {"http/1.1 200 ok\r\nlocation:  http://a/ \r\n", "http://a/"},
        {"HTTP/1.0 200 OK\nLOCATION: first\nLocation: second\n", "first"},
        {"HTTP/1.1 200 OK\r\nLOCATION: " + std::string(513, 'x') + "\r\nLOCATION: short\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nLOCATION: " + std::string(512, 'x') + "\r\n", std::string(512, 'x')},
        {"HTTP/1.1 404 Not Found\r\nLOCATION: x\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nLOCATION:   \r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nX-LOCATION: x\r\n", std::nullopt},
        {"HTTP/1.1 200 OK\r\nLOCATION: at the end", "at the end"},
    };
    for (const HeaderCase& test : cases)
        EXPECT_EQ(ssdpHeaderValue(test.datagram, "LOCATION:"), test.expected) << test.datagram.substr(0, 60);
}

TEST(SoapTest, AddPortMappingEnvelopeIsPinned)
{
    EXPECT_EQ(
        buildAddPortMapping(Tests::WanIp1, 4000, 0xC0A8010A, 3600),
        "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:AddPortMapping "
        "xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"><NewRemoteHost></NewRemoteHost>"
        "<NewExternalPort>4000</NewExternalPort><NewProtocol>UDP</NewProtocol><NewInternalPort>4000</NewInternalPort>"
        "<NewInternalClient>192.168.1.10</NewInternalClient><NewEnabled>1</NewEnabled>"
        "<NewPortMappingDescription>Orvane</NewPortMappingDescription><NewLeaseDuration>3600</NewLeaseDuration>"
        "</u:AddPortMapping></s:Body></s:Envelope>\r\n");
    EXPECT_EQ(xmlElement("v", "a&b<c'd\">"), "<v>a&amp;b&lt;c'd&quot;&gt;</v>");
    EXPECT_EQ(buildDeletePinhole("t", 7), buildSoapEnvelope("t", "DeletePinhole", "<UniqueID>7</UniqueID>"));
}

TEST(SoapTest, AnswerValues)
{
    const auto read = [](int status, const std::string& body) {
        HttpResponse response;
        response.status = status;
        response.body = body;
        SoapResult result;
        result.uniqueId = 99;
        EXPECT_TRUE(readSoapResult(response, result));
        return result;
    };
    EXPECT_EQ(read(500, "<errorCode> 725 </errorCode>").errorCode, 725);
    EXPECT_FALSE(read(500, "<errorCode>725</errorCode>").statusOk);
    EXPECT_EQ(read(500, "<errorCode>99999</errorCode>").errorCode, 0);
    EXPECT_EQ(read(500, "<errorCode>-5</errorCode>").errorCode, 0);
    EXPECT_EQ(read(200, "<UniqueID>65536</UniqueID>").uniqueId, -1);
    EXPECT_EQ(read(200, "<UniqueID>65535</UniqueID>").uniqueId, 65535);
    EXPECT_EQ(read(200, "").uniqueId, -1);
    const SoapResult address = read(200, "<NewExternalIPAddress>198.51.100.7</NewExternalIPAddress>");
    EXPECT_TRUE(address.statusOk);
    EXPECT_EQ(address.externalAddress, 0xC6336407u);
    const SoapResult firewall =
        read(200, "<FirewallEnabled>false</FirewallEnabled><InboundPinholeAllowed>x</InboundPinholeAllowed>");
    EXPECT_EQ(firewall.firewallEnabled, 0);
    EXPECT_EQ(firewall.inboundPinholeAllowed, -1);
    SoapResult none;
    EXPECT_FALSE(readSoapResult(HttpResponse{}, none));

    EXPECT_EQ(parseBoolText(" YES "), 1);
    EXPECT_EQ(parseBoolText("no"), 0);
    EXPECT_EQ(parseBoolText("2"), -1);
    uint32_t parsed = 0;
    EXPECT_TRUE(parseDottedIPv4("10.0.255.1", parsed));
    EXPECT_EQ(parsed, 0x0A00FF01u);
    for (const char* bad : {"1.2.3", "256.1.1.1", "1.2.3.4.5", "1..2.3", "1.2.3.0004", " 1.2.3.4", "1.2.3.x"})
        EXPECT_FALSE(parseDottedIPv4(bad, parsed)) << bad;
}

class UpnpMappingTest : public UpnpSteps {
protected:
    FakeSsdpResponder responder{{{FakeSsdpResponder::answerFor(DeviceLocation)}}};
};

TEST_F(UpnpMappingTest, PermanentLeaseOnlyIsAskedAgainAndKept)
{
    device.setAnswerer([first = true](const std::string& action, const std::string& body) mutable {
        if (action == "AddPortMapping" && body.find("<NewLeaseDuration>0<") == std::string::npos && first) {
            first = false;
            return Tests::fakeSoapFault(725);
        }
        return std::string();
    });
    startWith(upnpSettings());
    ASSERT_TRUE(UpnpClient::upnpForward(mapper, 3600));
    EXPECT_EQ(mapper.externalAddress(), Tests::MapperExternal);
    ASSERT_TRUE(UpnpClient::upnpForward(mapper, 3600)); // a renewal
    EXPECT_EQ(sentValues(device, "AddPortMapping", "NewLeaseDuration"),
              (std::vector<std::string>{"3600", "0", "0", "0", "0"}));
    EXPECT_EQ(sentValues(device, "AddPortMapping", "NewExternalPort"),
              (std::vector<std::string>{"4000", "4000", "4001", "4000", "4001"}));
    EXPECT_TRUE(upnpLogHas(mapper, "AddPortMapping: HTTP 500, UPnP error 725"));
}

TEST_F(UpnpMappingTest, FailedSecondPortRollsBackTheFirst)
{
    device.setAnswerer([](const std::string& action, const std::string& body) {
        if (action == "AddPortMapping" && body.find("<NewExternalPort>4001<") != std::string::npos)
            return Tests::fakeSoapFault(718);
        return std::string();
    });
    PortMapperServices services;
    services.upnp = &client;
    PortMapper worker;
    worker.setServices(services);
    worker.start(upnpSettings());
    ASSERT_TRUE(Tests::firstAttemptOver(worker));
    EXPECT_EQ(worker.ipv4State(), PortMapper::Ipv4NotForwarded);
    EXPECT_EQ(worker.failureKind(), PortMapper::FailureRefused);
    EXPECT_EQ(worker.errorCode(), 718);
    EXPECT_TRUE(upnpLogHas(worker, "  port 4001 not forwarded (UPnP error 718)"));
    worker.stop();
    EXPECT_EQ(device.callLog(), (std::vector<std::string>{"GET /igd.xml", "GetExternalIPAddress", "AddPortMapping 4000",
                                                          "AddPortMapping 4001", "DeletePortMapping 4000"}));
}

TEST_F(UpnpMappingTest, ServiceThatFailsARenewalStaysChosen)
{
    startWith(upnpSettings());
    ASSERT_TRUE(UpnpClient::upnpForward(mapper, 3600));
    device.setAnswerer([](const std::string& action, const std::string&) {
        return action == "AddPortMapping" ? Tests::fakeSoapFault(501) : std::string();
    });
    EXPECT_FALSE(UpnpClient::upnpForward(mapper, 3600));
    device.setAnswerer(nullptr);
    EXPECT_TRUE(UpnpClient::upnpForward(mapper, 3600));
    EXPECT_EQ(upnpLogCount(mapper, "UPnP: trying "), 1u);
    const std::vector<std::string> calls = device.callLog();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "GET /igd.xml"), 1);
    EXPECT_EQ(calls.back(), "AddPortMapping 4001");
}

class PinholeTest : public UpnpSteps {
protected:
    PinholeTest() { settings.ipv6Address = "2001:db8::5"; }
    FakeSsdpResponder responder{{{FakeSsdpResponder::answerFor(DeviceLocation)}}};
    PortMapperSettings settings = upnpSettings();
};

TEST_F(PinholeTest, FirewallStatusDecides)
{
    struct StatusCase {
        std::string values;
        int32_t state;
        int32_t code;
        std::string line;
        bool pinholesAsked;
    };
    const std::vector<StatusCase> cases = {
        {"<FirewallEnabled>0</FirewallEnabled><InboundPinholeAllowed>1</InboundPinholeAllowed>",
         PortMapper::Ipv6NotNeeded, 0, "IPv6 firewall: off, incoming pinholes allowed", false},
        {"<FirewallEnabled>1</FirewallEnabled><InboundPinholeAllowed>0</InboundPinholeAllowed>",
         PortMapper::Ipv6Refused, 704, "IPv6 firewall: on, incoming pinholes not allowed", false},
        {"", PortMapper::Ipv6Open, 0, "IPv6 firewall: on, incoming pinholes allowed", true},
    };
    std::size_t pinholesBefore = 0;
    for (const StatusCase& test : cases) {
        device.setAnswerer([&](const std::string& action, const std::string&) {
            return action == "GetFirewallStatus" ? Tests::fakeSoapAnswer(action, test.values) : std::string();
        });
        startWith(settings);
        EXPECT_EQ(client.openPinholes(mapper, 3600), test.pinholesAsked) << test.values;
        EXPECT_EQ(mapper.ipv6State(), test.state) << test.values;
        EXPECT_EQ(mapper.ipv6ErrorCode(), test.code) << test.values;
        EXPECT_TRUE(upnpLogHas(mapper, test.line)) << test.values;
        const std::size_t pinholes = sentValues(device, "AddPinhole", "InternalPort").size();
        EXPECT_EQ(pinholes - pinholesBefore, test.pinholesAsked ? 2u : 0u) << test.values;
        pinholesBefore = pinholes;
        client.closePinholes(mapper, 500);
    }
}

TEST_F(PinholeTest, AnswerWithoutUniqueIdFailsAndClosesTheRest)
{
    device.setAnswerer([](const std::string& action, const std::string& body) {
        if (action == "AddPinhole" && body.find("<InternalPort>4001<") != std::string::npos)
            return Tests::fakeSoapAnswer(action, "");
        return std::string();
    });
    startWith(settings);
    EXPECT_FALSE(client.openPinholes(mapper, 3600));
    EXPECT_EQ(mapper.ipv6State(), PortMapper::Ipv6Refused);
    EXPECT_EQ(mapper.ipv6ErrorCode(), 0);
    EXPECT_TRUE(upnpLogHas(mapper, "IPv6: no pinhole for port 4001 (UPnP error 0)"));
    const std::vector<std::string> calls = device.callLog();
    EXPECT_EQ(calls.back(), "DeletePinhole 41");

    const int32_t changes = mapper.changeCount();
    EXPECT_FALSE(client.openPinholes(mapper, 3600));
    EXPECT_EQ(mapper.changeCount(), changes);
    EXPECT_EQ(device.callLog().back(), "DeletePinhole 42");
}

TEST_F(PinholeTest, RefusedPinholeCodes)
{
    // 702: the router's IPv6 firewall is off, so nothing is needed; any other code is a refusal.
    for (const auto& [code, state, published] :
         {std::tuple{702, PortMapper::Ipv6NotNeeded, 0}, std::tuple{606, PortMapper::Ipv6Refused, 606}}) {
        device.setAnswerer([code = code](const std::string& action, const std::string&) {
            return action == "AddPinhole" ? Tests::fakeSoapFault(code) : std::string();
        });
        startWith(settings);
        EXPECT_FALSE(client.openPinholes(mapper, 3600)) << code;
        EXPECT_EQ(mapper.ipv6State(), state) << code;
        EXPECT_EQ(mapper.ipv6ErrorCode(), published) << code;
        EXPECT_TRUE(upnpLogHas(mapper, "IPv6: no pinhole for port 4000 (UPnP error " + std::to_string(code) + ")"));
    }
}

TEST_F(PinholeTest, PinholeLeasesAreCappedButMappingLeasesAreNot)
{
    startWith(settings);
    for (const uint32_t lease : {0u, 100000u}) {
        ASSERT_TRUE(client.openPinholes(mapper, lease));
        ASSERT_TRUE(client.refreshPinholes(mapper, lease));
        ASSERT_TRUE(UpnpClient::upnpForward(mapper, lease));
    }
    EXPECT_EQ(sentValues(device, "AddPinhole", "LeaseTime"), std::vector<std::string>(4, "86400"));
    EXPECT_EQ(sentValues(device, "UpdatePinhole", "NewLeaseTime"), std::vector<std::string>(4, "86400"));
    EXPECT_EQ(sentValues(device, "AddPortMapping", "NewLeaseDuration"),
              (std::vector<std::string>{"0", "0", "100000", "100000"}));
    EXPECT_EQ(sentValues(device, "AddPinhole", "InternalClient"), std::vector<std::string>(4, "2001:db8::5"));
}

TEST(UpnpEndToEndTest, SearchMappingsPinholesAndStop)
{
    Tests::FakeNatPmpGateway silent;
    FakeUpnpDevice device;
    device.setDescription("/igd.xml",
                          Tests::fakeDescription({{Tests::WanIp1, ControlPath}, {Tests::Ipv6Firewall, FirewallPath}}));
    FakeSsdpResponder responder({{FakeSsdpResponder::answerFor(DeviceLocation)}});
    UpnpClient client;
    PortMapperServices services;
    services.upnp = &client;
    PortMapper mapper;
    mapper.setServices(services);
    PortMapperSettings settings = upnpSettings();
    settings.useNatPmp = true;
    settings.gateway = Tests::MapperGateway;
    settings.ipv6Address = "2001:db8::5";
    mapper.start(settings);

    ASSERT_TRUE(Tests::firstAttemptOver(mapper));
    EXPECT_EQ(mapper.ipv4State(), PortMapper::Ipv4Forwarded);
    EXPECT_EQ(mapper.ipv4Method(), PortMapper::MethodUpnp);
    EXPECT_EQ(mapper.ipv6State(), PortMapper::Ipv6Open);
    EXPECT_EQ(mapper.searchResult(), 1);
    EXPECT_EQ(mapper.externalAddress(), Tests::MapperExternal);
    mapper.stop();

    const std::vector<std::string> calls = device.callLog();
    for (const std::string& line : calls)
        std::printf("device call: %s\n", line.c_str());
    EXPECT_EQ(calls, (std::vector<std::string>{"GET /igd.xml", "GetExternalIPAddress", "AddPortMapping 4000",
                                               "AddPortMapping 4001", "GetFirewallStatus", "AddPinhole 4000",
                                               "AddPinhole 4001", "DeletePortMapping 4000", "DeletePortMapping 4001",
                                               "DeletePinhole 41", "DeletePinhole 42"}));
    EXPECT_FALSE(silent.requests().empty());
}

} // namespace
