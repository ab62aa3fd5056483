/*
 * Drives a server list through the text files it reads and writes, and through address lookups
 * answered by the test itself. The fixture owns a temporary folder, a fake clock, a resolver and
 * the list's sources; a test fills the files and sources first, then builds a list that loads
 * them. Edits are checked twice, in the list's memory and in the file text left on the disk.
 * Number results of adding and removing are codes, with 0 for success.
 */
#include "GameEngine/Network/Lobby/RendezvousServerList.h"

#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Settings/SettingsFiles.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RendezvousServerListTest : public ::testing::Test {
protected:
    RendezvousServerListTest()
        : resolver(clock, [](std::string_view host, uint8_t family) -> std::vector<NetAddress> {
              if (host == "named.example" && family == NetFamilyIPv4)
                  return {makeIPv4Address(0xCB007101u, 0)};
              return {};
          })
    {
        sources.userFolder = folder.path() + "/";
        sources.shippedListPath = folder.path("Shipped.txt");
    }

    void write(const std::string& name, const std::string& text)
    {
        // A failed ASSERT leaves only this helper; the calling test runs on and then fails at its
        // own checks.
        ASSERT_TRUE(writeFileReplacing(folder.path(name), text));
    }
    std::string read(const std::string& name) const { return readWholeFile(folder.path(name)); }
    // Sources and files have to be in place before the call, since the one reload happens here.
    RendezvousServerList makeList()
    {
        RendezvousServerList list(sources, resolver);
        list.reload();
        return list;
    }

    Tests::TempFolder folder;
    Tests::FakeClock clock;
    HostResolver resolver;
    RendezvousServerSources sources;
};

TEST_F(RendezvousServerListTest, ReadsLinesWithCommentsBlanksAndLineEnds)
{
    // A name of 97 characters is over the length taken: the parser drops its line, and addServer()
    // refuses it below.
    const std::string host97(97, 'a');
    // A '#' ends the useful part of a line and the blanks around the entry are cut, so three lines
    // leave one entry.
    EXPECT_EQ(RendezvousServerList::parseListText(" \t rv.example.net:9000 \t # the club's\n# only a comment\n   \n"),
              std::vector<std::string>{"rv.example.net:9000"});
    // CR LF ends are taken off, the malformed and the overlong name are skipped without stopping
    // the reading, and the second one.example is dropped as a duplicate.
    EXPECT_EQ(RendezvousServerList::parseListText("one.example\r\n203.0.113.9:7\r\nbad_name!\r\n" + host97 +
                                                  "\r\none.example\r\n"),
              (std::vector<std::string>{"one.example", "203.0.113.9:7"}));

    RendezvousServerList list(sources, resolver);
    // Code 1 is the refusal of text that is no valid server; nothing reaches the user's file.
    EXPECT_EQ(list.addServer(host97), 1);
    EXPECT_EQ(read("Rendezvous.txt"), "");
}

TEST_F(RendezvousServerListTest, SourcesInOrderWithinTheCap)
{
    write("Rendezvous.txt", "user.example\nshared.example\n");
    write("Shipped.txt", "shipped.example\nshared.example\n");
    write("RendezvousFound.txt", "learned.example\n");
    // The switch text is split at semicolons and trimmed. shared.example stands in both the user's
    // and the shipped file and is listed once, at the place of its first source.
    sources.switchText = "switch.example ; 198.51.100.2:9";
    EXPECT_EQ(makeList().servers(), (std::vector<std::string>{"switch.example", "198.51.100.2:9", "user.example",
                                                              "shared.example", "shipped.example", "learned.example"}));

    std::string switchText;
    for (int i = 0; i < 100; ++i)
        switchText += "s" + std::to_string(i) + ".example;";
    // 100 switch entries and 28 user entries make exactly 128. The shipped and learned files
    // written above are still there, so u27.example as the last entry shows that the cap cuts the
    // later sources.
    std::string userText;
    for (int i = 0; i < 28; ++i)
        userText += "u" + std::to_string(i) + ".example\n";
    sources.switchText = switchText;
    write("Rendezvous.txt", userText);
    const std::vector<std::string> full = makeList().servers();
    ASSERT_EQ(full.size(), 128u);
    EXPECT_EQ(full.back(), "u27.example");

    // The flag empties the list even though the switch text and all three files still name
    // servers.
    sources.noRendezvous = true;
    EXPECT_TRUE(makeList().servers().empty());
}

TEST_F(RendezvousServerListTest, AddAndRemoveEditTheUsersFileOnly)
{
    // The last line has no line end on purpose: adding a server must first close that line, or the
    // two names would run together.
    write("Rendezvous.txt", "# my servers\nkeep.example # home\ntwice.example\ntwice.example  # again\nlast.example");
    write("Shipped.txt", "shipped.example\n");
    RendezvousServerList list = makeList();

    // Code 2 means the server is already listed, here despite the comment behind it in the file.
    EXPECT_EQ(list.addServer("keep.example"), 2);
    EXPECT_EQ(list.addServer("new.example:8100"), 0);
    EXPECT_EQ(
        read("Rendezvous.txt"),
        "# my servers\nkeep.example # home\ntwice.example\ntwice.example  # again\nlast.example\nnew.example:8100\n");
    EXPECT_EQ(list.servers().back(), "shipped.example");
    // twice.example counts once, so the user's entries are keep, twice, last and new; the added
    // one is at index 3, before the shipped server.
    EXPECT_EQ(list.servers()[3], "new.example:8100");

    // Code 3 is for a server that is listed but not from the user's file, code 2 for one that is
    // not listed at all.
    EXPECT_EQ(list.removeServer("shipped.example"), 3);
    EXPECT_EQ(list.removeServer("absent.example"), 2);
    // Both lines of the name go, with the comment behind the second; other lines and their
    // comments stay untouched.
    EXPECT_EQ(list.removeServer("twice.example"), 0);
    EXPECT_EQ(read("Rendezvous.txt"), "# my servers\nkeep.example # home\nlast.example\nnew.example:8100\n");
    EXPECT_EQ(list.servers(),
              (std::vector<std::string>{"keep.example", "last.example", "new.example:8100", "shipped.example"}));
}

TEST_F(RendezvousServerListTest, LearnedServersKeepTheNewestAndOnlyFromListedServers)
{
    // 60 old and 10 new names make 70 and the file keeps 64, so the six oldest, old0 to old5, fall
    // out at the front.
    std::string learned = "# old header\n";
    for (int i = 0; i < 60; ++i)
        learned += "old" + std::to_string(i) + ".example\n";
    write("RendezvousFound.txt", learned);
    sources.switchText = "switch.example";
    RendezvousServerList list = makeList();

    std::vector<std::string> named;
    for (int i = 0; i < 10; ++i)
        named.push_back("new" + std::to_string(i) + ".example");
    list.mergeLearnedServers("switch.example", named);
    const std::vector<std::string> file = RendezvousServerList::parseListText(read("RendezvousFound.txt"));
    ASSERT_EQ(file.size(), 64u);
    EXPECT_EQ(file.front(), "old6.example");
    EXPECT_EQ(file.back(), "new9.example");
    // rfind() with position 0 only tests the beginning of the text: the list writes its own header
    // in place of the old one.
    EXPECT_EQ(read("RendezvousFound.txt").rfind("# rendezvous servers named by other servers\nold6.example\n", 0), 0u);

    // A learned server names none; private, loopback and multicast addresses are not taken.
    list.mergeLearnedServers("old0.example", {"fromlearned.example"});
    // Each address is judged by itself: the refused ones do not stop the last, public one from
    // being taken.
    list.mergeLearnedServers("switch.example",
                             {"192.168.1.4:8090", "127.0.0.1", "224.0.0.1", "10.1.2.3", "fe80::1", "203.0.113.8"});
    const std::vector<std::string>& servers = list.servers();
    EXPECT_EQ(std::count(servers.begin(), servers.end(), "fromlearned.example"), 0);
    EXPECT_EQ(std::count(servers.begin(), servers.end(), "192.168.1.4:8090"), 0);
    EXPECT_EQ(std::count(servers.begin(), servers.end(), "10.1.2.3"), 0);
    EXPECT_EQ(std::count(servers.begin(), servers.end(), "fe80::1"), 0);
    EXPECT_EQ(servers.back(), "203.0.113.8");
}

TEST_F(RendezvousServerListTest, ResolvesWithDefaultPortAndKeepsSixtyFourAddresses)
{
    RendezvousServerList list(sources, resolver);
    NetAddress address;
    // The first call only starts the lookup and returns false; the answer is there for a second
    // call once the resolver is idle.
    EXPECT_FALSE(list.resolveServer("named.example", false, address)) << "pending counts as not yet";
    resolver.waitUntilIdle();
    ASSERT_TRUE(list.resolveServer("named.example", false, address));
    EXPECT_EQ(ipv4Value(address), 0xCB007101u);
    // The resolver's answer has port 0 and the name carries none, so the default 8090 is filled
    // in.
    EXPECT_EQ(address.port, 8090);
    EXPECT_TRUE(list.isResolvedServer(makeIPv4Address(0xCB007101u, 8090)));
    // The port is part of the match: the same address with 8091 is not a resolved server.
    EXPECT_FALSE(list.isResolvedServer(makeIPv4Address(0xCB007101u, 8091)));

    // An IPv6 literal is refused while the second argument is false and taken when it is true; the
    // brackets keep its colons apart from the port.
    EXPECT_FALSE(list.resolveServer("[2001:db8::5]:9000", false, address));
    ASSERT_TRUE(list.resolveServer("[2001:db8::5]:9000", true, address));
    EXPECT_EQ(address.port, 9000);

    for (int i = 0; i < 62; ++i) // 64 with the two above
        ASSERT_TRUE(list.resolveServer("198.51.100." + std::to_string(i + 1), false, address));
    EXPECT_TRUE(list.isResolvedServer(makeIPv4Address(0xCB007101u, 8090)));
    ASSERT_TRUE(list.resolveServer("198.51.100.200", false, address));
    EXPECT_FALSE(list.isResolvedServer(makeIPv4Address(0xCB007101u, 8090))) << "the 65th drops the first";
    EXPECT_TRUE(list.isResolvedServer(makeIPv4Address(0xC63364C8u, 8090)));
}

} // namespace
