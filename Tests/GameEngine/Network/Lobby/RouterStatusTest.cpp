// The lobby's router status: when a mapping is asked for, the lines the port mapper's values give,
// the router log and the join text put on the clipboard.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Network/Lobby/EnumeratedIPList.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "Tests/GameEngine/Network/Lobby/LobbyTestWorld.h"
#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Tests set values on the mapper by hand, publish them, then count the chat lines that result.
// Nothing here waits on a real router: publish runs the lobby's status check itself, so the lines
// are there as soon as it returns.
class RouterStatusTest : public Tests::LobbyWorld {
protected:
    // How many chat lines hold `label` (the strings of the tests name missing labels).
    int linesWith(const char* label) const
    {
        int count = 0;
        // Counts lines, not occurrences: a line that holds the label twice still adds one.
        for (const auto& line : screens.chat)
            count += utf8FromUnicode(UnicodeString(line.shown().c_str())).find(label) != std::string::npos ? 1 : 0;
        return count;
    }
    // A change of the mapper's values, seen at the next check.
    void publish(Tests::TestLobby& lan, int32_t ipv4State, uint32_t external = 0, int32_t ipv6State = 0)
    {
        // The count rises on each call, even when the values repeat those of the call before. The
        // two defaulted values are written too, so an external address left by an earlier publish
        // goes back to 0. ipv4Method is not touched; a test that needs it sets it beforehand.
        ++lan.mapper.changeCount;
        lan.mapper.ipv4State = ipv4State;
        lan.mapper.externalAddress = external;
        lan.mapper.ipv6State = ipv6State;
        lan.checkRouterStatus();
    }
};

TEST_F(RouterStatusTest, AMappingIsAskedForPrivateAddressesOnly)
{
    Tests::TestLobby& lan = makeLobby(0, false);
    lan.setBindAddress(0xC0A80114u); // 192.168.1.20
    ASSERT_EQ(lan.mappingRequests.size(), 1u);
    const PortMapperSettings& asked = lan.mappingRequests[0];
    EXPECT_EQ(asked.localAddress, 0xC0A80114u);
    EXPECT_EQ(asked.portCount, 2);
    EXPECT_EQ(asked.ports[0], 8086);
    EXPECT_EQ(asked.ports[1], 8088);
    EXPECT_EQ(asked.leaseSeconds, 3600u);
    EXPECT_EQ(asked.timeoutMs, 2000u);
    // The first request stays in the list, so a size still at 1 means that the public address
    // added none.
    lan.setBindAddress(0xCB007107u); // 203.0.113.7
    EXPECT_EQ(lan.mappingRequests.size(), 1u);

    Tests::TestLobby& local = makeLobby(1);
    local.setBindAddress(0xC0A80114u);
    EXPECT_TRUE(local.mappingRequests.empty()) << "a local test instance";
}

TEST_F(RouterStatusTest, ASharedExternalAddressIsNoPublicOne)
{
    Tests::TestLobby& lan = makeLobby();
    publish(lan, PortMapper::Ipv4Forwarded, 0x64400506u); // 100.64.5.6
    EXPECT_EQ(linesWith("ORV:LanNoPublicIPv4"), 1);
    EXPECT_EQ(linesWith("ORV:LanPortsOpened"), 0);
    EXPECT_TRUE(screens.clipboard.empty());
}

TEST_F(RouterStatusTest, TheRouterLogLineIsShownOnceAcrossRenewals)
{
    Tests::TestLobby& lan = makeLobby();
    lan.mapperLines = {"natpmp: no answer from 192.168.1.1", "upnp: no answer"};
    publish(lan, PortMapper::Ipv4Working);
    EXPECT_EQ(linesWith("ORV:LanRouterLog"), 0);
    // Failed, renewed, failed again: the no-router line comes with each failure, the log line with
    // the first one only. The file holds the two mapper lines once, each ended by a newline.
    publish(lan, PortMapper::Ipv4NotForwarded);
    publish(lan, PortMapper::Ipv4Working);
    publish(lan, PortMapper::Ipv4NotForwarded);
    EXPECT_EQ(linesWith("ORV:LanRouterLog"), 1);
    EXPECT_EQ(linesWith("ORV:LanPortsNoRouter"), 2);
    const std::string log = TheWritableGlobalData->getUserDataFolder() + "RouterLog.txt";
    EXPECT_EQ(Tests::readFileText(log), "natpmp: no answer from 192.168.1.1\nupnp: no answer\n");
}

TEST_F(RouterStatusTest, TheHostsJoinTextGoesToTheClipboard)
{
    Tests::TestLobby& lan = makeLobby();
    LANGameInfo* game = lan.enterGame(lan.localId());
    KeyPair keys;
    ASSERT_TRUE(generateKeyPair(&keys));
    game->storePeerPublicKey(0, keys.publicKey);
    // The extra element holds the terminating zero, which the string concatenation below relies
    // on.
    char code[JoinCodeLength + 1] = {};
    formatJoinCode(keys.publicKey, code);

    // Set before publish, because publish runs the status check at once.
    lan.mapper.ipv4Method = PortMapper::MethodNatPmp;
    publish(lan, PortMapper::Ipv4Forwarded, 0xCB007107u);
    EXPECT_EQ(linesWith("ORV:LanPortsOpened"), 1);
    EXPECT_EQ(linesWith("ORV:LanInternetJoin"), 1);
    // The join text is the external address, a '#' and the code of the key in slot 0, here the
    // host's.
    EXPECT_EQ(utf8FromUnicode(UnicodeString(screens.clipboard.c_str())), std::string("203.0.113.7#") + code);
}

TEST(EnumeratedIPListTest, AddressesOfTheHostNameAscending)
{
    int lookups = 0;
    EnumeratedIPList list([] { return std::string("machine"); },
                          [&](std::string_view host, uint8_t family) {
                              ++lookups;
                              EXPECT_EQ(host, "machine");
                              EXPECT_EQ(family, NetFamilyIPv4);
                              return std::vector<NetAddress>{makeIPv4Address(0xC0A80005u, 0),
                                                             makeIPv4Address(0x0A000002u, 0),
                                                             makeIPv4Address(0xC0A80004u, 0)};
                          });
    const EnumeratedIP* first = list.addresses();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getIPstring().str(), "10.0.0.2");
    ASSERT_NE(first->getNext(), nullptr);
    EXPECT_EQ(first->getNext()->getIP(), 0xC0A80004u);
    EXPECT_STREQ(first->getNext()->getNext()->getIPstring().str(), "192.168.0.5");
    // The second call returns the same node and the resolver has still run once, so pointers from
    // the first call stay good.
    EXPECT_EQ(list.addresses(), first) << "built once";
    EXPECT_EQ(lookups, 1);
    EXPECT_STREQ(list.machineName().str(), "machine");

    // With no address found the list is a null pointer, not an empty entry, so callers must check
    // before they walk it.
    EnumeratedIPList none([] { return std::string(); },
                          [](std::string_view, uint8_t) { return std::vector<NetAddress>{}; });
    EXPECT_EQ(none.addresses(), nullptr);
}

} // namespace
