/*
 * Checks the invite text in both directions: cleaning and making codes, writing an invite from
 * room code, join code and server, and reading it back into a DirectConnectTarget. The first cases
 * pin single rules with fixed texts, among them that a refused text leaves its target alone. The
 * last case then ties writer and reader together by building random targets, writing them and
 * demanding an equal record back. The expected record is adjusted first, since a rendezvous port
 * of 8090 is left out of the text.
 */
#include "GameEngine/Network/Lobby/InviteText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

TEST(InviteTextTest, CodesAreNormalisedOrRefused)
{
    // Look-alikes are folded as well as case: o becomes 0, and i and l become 1.
    EXPECT_EQ(normaliseCode("o1il", 4), "0111");
    EXPECT_EQ(normaliseCode("ab7z", 4), "AB7Z");
    EXPECT_EQ(normaliseCode("AB1U", 4), ""); // U is not in the alphabet
    EXPECT_EQ(normaliseCode("AB1", 4), "");
    EXPECT_EQ(normaliseCode("AB 1", 4), "");
    EXPECT_EQ(normaliseCode("AB-1", 4), "");

    EXPECT_EQ(roomCodeFromValue(0), "0000");
    EXPECT_EQ(roomCodeFromValue(0xFFFFF), "ZZZZ");
    EXPECT_EQ(roomCodeFromValue(0xFFF00001), "0001"); // bits above the 20th are ignored
    // Each character holds five bits, so four cover 20; 0x08421 is 00001 four times over.
    EXPECT_EQ(roomCodeFromValue(0x08421), "1111");
}

TEST(InviteTextTest, WritingLeavesOutTheRendezvousPortAndBracketsOnce)
{
    // Without a server there is nothing for the port to belong to, so 7000 is dropped. With one,
    // 8090 and 0 are both left out.
    EXPECT_EQ(inviteText("AB12", "CDEFGH12", "", 7000), "AB12-CDEFGH12");
    EXPECT_EQ(inviteText("AB12", "CDEFGH12", "rv.example.net", 8090), "AB12-CDEFGH12@rv.example.net");
    EXPECT_EQ(inviteText("AB12", "CDEFGH12", "rv.example.net", 0), "AB12-CDEFGH12@rv.example.net");
    EXPECT_EQ(inviteText("AB12", "CDEFGH12", "rv.example.net", 7000), "AB12-CDEFGH12@rv.example.net:7000");
    // An IPv6 address is full of colons, so it needs brackets to set the port apart; one that
    // already has them must not get a second pair.
    EXPECT_EQ(inviteText("AB12", "CDEFGH12", "2001:db8::1", 7000), "AB12-CDEFGH12@[2001:db8::1]:7000");
    EXPECT_EQ(inviteText("AB12", "CDEFGH12", "[2001:db8::1]", 7000), "AB12-CDEFGH12@[2001:db8::1]:7000");
}

TEST(InviteTextTest, ReadingAcceptsTheWrittenFormsAndRefusesTheRest)
{
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"AB12-CDEFGH12", true},
        {"  ab12-cdef-gh12\t", true}, // the join code's own "-" at index 4
        {"ab12cdefgh12", true},       // twelve characters without "-"
        {"AB12-CDEFG-H12", false},    // second "-" not at index 4 of the join code
        {"AB12-CDEF-GH-12", false},   // a third "-"
        {"AB12CDEFGH1", false},       // eleven characters without "-"
        {"AB12-CDEF GH12", false},    // a blank inside the code part
        {"AB12-CDEFGH12@", false},    // "@" followed by nothing
        {"AB12-CDEFGH12@rv.example.net:7000", true},
        {"AB12-CDEFGH12@[2001:db8::1]:7000", true},
        {"AB12-CDEFGHU2", false},
        {"", false},
    };
    for (const auto& test : cases) {
        DirectConnectTarget target;
        EXPECT_EQ(parseInviteText(test.text, target), test.valid) << test.text;
    }

    DirectConnectTarget dashed;
    DirectConnectTarget plain;
    ASSERT_TRUE(parseInviteText("ab12-cdef-gh12", dashed));
    ASSERT_TRUE(parseInviteText("AB12CDEFGH12", plain));
    EXPECT_EQ(dashed, plain);
    EXPECT_EQ(plain.roomCode, "AB12");
    EXPECT_EQ(plain.joinCode, "CDEFGH12");
    EXPECT_EQ(plain.serverKind, NetEndpointInvalid);

    DirectConnectTarget server;
    ASSERT_TRUE(parseInviteText("AB12-CDEFGH12@[2001:db8::1]:7000", server));
    EXPECT_EQ(server.serverKind, NetEndpointAddress);
    EXPECT_EQ(server.serverAddress.family, NetFamilyIPv6);
    EXPECT_EQ(server.serverPort, 7000);

    // 301 bytes after trimming fail although the text is otherwise valid (the endpoint reader skips the
    // blanks after "@"); 300 pass.
    const std::string head = "AB12-CDEFGH12@";
    const std::string tail = "rv.example.net";
    // Head and tail have 14 bytes each, so 272 blanks fill the text to 300. The limit applies
    // after trimming: the first text below has 302 bytes with its outer blank and tab, yet passes.
    const std::string text300 = head + std::string(300 - head.size() - tail.size(), ' ') + tail;
    DirectConnectTarget longest;
    EXPECT_TRUE(parseInviteText(" " + text300 + "\t", longest));
    EXPECT_EQ(longest.serverHost, tail);
    DirectConnectTarget refused;
    refused.roomCode = "KEEP";
    EXPECT_FALSE(parseInviteText(head + " " + text300.substr(head.size()), refused));
    EXPECT_EQ(refused.roomCode, "KEEP"); // a refused text leaves the record untouched
}

TEST(InviteTextTest, RandomTextsReadBackAsWritten)
{
    constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(96);
    const auto code = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text.push_back(alphabet[random() % alphabet.size()]);
        return text;
    };
    for (int i = 0; i < 10000; ++i) {
        DirectConnectTarget expected;
        expected.roomCode = code(4);
        expected.joinCode = code(8);
        std::string server;
        // About a third of the ports are 8090, so the left-out port is met often; the others lie
        // in 1 to 65535, never 0.
        const uint16_t port = static_cast<uint16_t>(random() % 3 == 0 ? 8090 : 1 + random() % 65535);
        switch (random() % 4) {
        case 0: break;
        case 1:
            expected.serverKind = NetEndpointAddress;
            expected.serverAddress = makeIPv4Address(static_cast<uint32_t>(random()), port);
            server = formatNetAddress(expected.serverAddress, false);
            break;
        case 2: {
            uint8_t bytes[16];
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
            // A mapped address starts with zero bytes and could read back as IPv4, which would not
            // equal the record written.
            bytes[0] = 0x20; // never IPv4-mapped
            expected.serverKind = NetEndpointAddress;
            expected.serverAddress = addressFromIPv6Bytes(bytes, port);
            server = formatNetAddress(expected.serverAddress, false);
            break;
        }
        default:
            expected.serverKind = NetEndpointHostName;
            expected.serverHost = "rv" + std::to_string(random() % 1000) + ".example.net";
            server = expected.serverHost;
            break;
        }
        if (expected.serverKind != NetEndpointInvalid) {
            // The rendezvous port is not written, so it reads back as "none given".
            expected.serverPort = port == 8090 ? 0 : port;
            // The port is kept in two places, and the address still holds the one it was made
            // with. Both must change or the comparison fails for 8090.
            if (expected.serverKind == NetEndpointAddress)
                expected.serverAddress.port = expected.serverPort;
        }
        const std::string text = inviteText(expected.roomCode, expected.joinCode, server, port);
        DirectConnectTarget read;
        ASSERT_TRUE(parseInviteText(text, read)) << text;
        ASSERT_EQ(read, expected) << text;
    }
}
