// What the direct-connect screen makes of typed targets: the error, the join target, and the
// history a successful join stores. Each entry is printed with its result.

#include "GameEngine/GameClient/Menus/DirectConnectEntries.h"
#include "GameEngine/Network/HostResolver.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes the four numbers in written order, so ipv4(10, 0, 0, 7) is printed as 10.0.0.7. The other
// fields keep their defaults.
NetAddress ipv4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    NetAddress address;
    address.family = NetFamilyIPv4;
    address.address[0] = a;
    address.address[1] = b;
    address.address[2] = c;
    address.address[3] = d;
    return address;
}

// Runs the join decision against a resolver whose lookups are answered by a function in the
// constructor, so no test depends on a real network.
class DirectConnectEntriesTest : public ::testing::Test {
protected:
    // "lanhost" and "abcdefgh" resolve, in any case as names do; every other name fails.
    DirectConnectEntriesTest()
        : resolver(clock, [](std::string_view host, uint8_t family) {
              std::string name(host);
              // The cast to unsigned char is needed because tolower is undefined for negative
              // values, which a plain char may hold.
              for (char& c : name)
                  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
              std::vector<NetAddress> found;
              // Both names have an IPv4 address only; a lookup for the other family comes back
              // empty. "abcdefgh" is there so that a join code typed without its hyphen can prove
              // to be a host name.
              if (family == NetFamilyIPv4 && (name == "lanhost" || name == "abcdefgh"))
                  found.push_back(ipv4(10, 0, 0, 7));
              return found;
          })
    {}

    // The decision once the resolver has answered (a pending answer is asked again).
    DirectConnectDecision decide(const std::string& entry, bool ipv6 = true)
    {
        // An entry holding a literal address is decided in this call. A host name starts a lookup
        // and comes back pending, so the same question is put again once the resolver is idle.
        DirectConnectDecision decision = decideDirectJoin(entry, ipv6, resolver);
        if (decision.pending) {
            resolver.waitUntilIdle();
            decision = decideDirectJoin(entry, ipv6, resolver);
        }
        return decision;
    }

    // Declared before the resolver because members are built in this order and the resolver's
    // constructor takes the clock.
    Tests::FakeClock clock;
    HostResolver resolver;
};

TEST_F(DirectConnectEntriesTest, EntriesGiveTheirErrorOrTheirTargetAndHistory)
{
    // One row with a comment and one host name, so the cases can show that an entry replaces a row
    // that differs only in comment or letter case.
    const std::vector<std::string> history = {"10.0.0.9 (office)", "lanhost"};
    struct Case {
        const char* entry;
        bool ipv6Socket;
        const char* error;         // null: joins
        const char* target;        // the address joined
        const char* code;          // the join code handed on
        const char* storedHistory; // "Lan.RemoteIPs" after the join
    };
    const Case cases[] = {
        {"ABCD-EFGH", true, "ORV:DirectConnectKeyOnly", nullptr, nullptr, nullptr},
        {"ABCDEFGH", true, nullptr, "10.0.0.7", "", "ABCDEFGH;10.0.0.9 (office);lanhost"},
        {"192.168.1.5:8088", true, "ORV:DirectConnectBadAddress", nullptr, nullptr, nullptr},
        {"192.168.1.5 (home)", true, nullptr, "192.168.1.5", "", "192.168.1.5 (home);10.0.0.9 (office);lanhost"},
        {"fe80::1#ABCD-EFGH", true, nullptr, "fe80::1", "ABCD-EFGH", "[fe80::1]#ABCD-EFGH;10.0.0.9 (office);lanhost"},
        {"host#XYZ", true, "ORV:DirectConnectBadCode", nullptr, nullptr, nullptr},
        {"fe80::1", false, "ORV:DirectConnectNoIPv6", nullptr, nullptr, nullptr},
        {"nowhere.example", true, "ORV:DirectConnectNotFound", nullptr, nullptr, nullptr},
        {"LANHOST (again)", true, nullptr, "10.0.0.7", "", "LANHOST (again);10.0.0.9 (office)"},
        {"10.0.0.9", true, nullptr, "10.0.0.9", "", "10.0.0.9;lanhost"},
    };
    for (const Case& c : cases) {
        const DirectConnectDecision decision = decide(c.entry, c.ipv6Socket);
        // The history is worked out only for an entry that joins. Row -1 means that no row of the
        // list was selected.
        const std::string stored =
            decision.error == nullptr ? joinRemoteAddresses(rememberedRemoteAddresses(history, -1, c.entry)) : "";
        std::printf("%-20s -> %s\n", c.entry,
                    decision.error != nullptr ? decision.error
                                              : (formatNetAddress(decision.address, false) + " code '" +
                                                 decision.joinCode + "' history '" + stored + "'")
                                                    .c_str());
        if (c.error != nullptr) {
            ASSERT_NE(decision.error, nullptr) << c.entry;
            EXPECT_STREQ(decision.error, c.error) << c.entry;
            // Refused entries are also turned away by the history function itself, which returns
            // the list as it was given.
            EXPECT_EQ(rememberedRemoteAddresses(history, -1, "192.168.1.5:8088"), history)
                << "a refused entry leaves the history";
            continue;
        }
        // The message is built only when the assertion fails, and then the error is not null.
        ASSERT_EQ(decision.error, nullptr) << c.entry << ": " << decision.error;
        EXPECT_EQ(formatNetAddress(decision.address, false), c.target) << c.entry;
        EXPECT_EQ(decision.joinCode, c.code) << c.entry;
        EXPECT_EQ(stored, c.storedHistory) << c.entry;
    }
}

TEST_F(DirectConnectEntriesTest, AHostNameWaitsForTheResolverWithoutAnError)
{
    // Asks directly rather than through decide(), which would wait and hide the pending answer.
    const DirectConnectDecision first = decideDirectJoin("nowhere.example", true, resolver);
    EXPECT_TRUE(first.pending);
    EXPECT_EQ(first.error, nullptr) << "nothing shown while the lookup runs";
    resolver.waitUntilIdle();
    const DirectConnectDecision answered = decideDirectJoin("nowhere.example", true, resolver);
    EXPECT_FALSE(answered.pending);
    ASSERT_NE(answered.error, nullptr);
    EXPECT_STREQ(answered.error, "ORV:DirectConnectNotFound");
}

TEST_F(DirectConnectEntriesTest, TheSelectedRowMovesToTheFrontAndStoredHistoriesRoundTrip)
{
    // Four pieces give three rows, because the empty one between the two semicolons is dropped.
    const std::vector<std::string> rows = splitRemoteAddresses("10.0.0.1;10.0.0.2 (b);;10.0.0.3");
    ASSERT_EQ(rows, (std::vector<std::string>{"10.0.0.1", "10.0.0.2 (b)", "10.0.0.3"}));
    // Row 1 is the selected one and holds the same entry, so it moves to the front and is not
    // listed twice.
    EXPECT_EQ(joinRemoteAddresses(rememberedRemoteAddresses(rows, 1, "10.0.0.2 (b)")),
              "10.0.0.2 (b);10.0.0.1;10.0.0.3");
    EXPECT_EQ(entryBeforeComment("  10.0.0.2 (b) "), "10.0.0.2");
    // The spaces around the hash and at the end are dropped, but the letters keep their case.
    EXPECT_EQ(joinCodeOfEntry("host # abcd-efgh "), "abcd-efgh");
}

} // namespace
