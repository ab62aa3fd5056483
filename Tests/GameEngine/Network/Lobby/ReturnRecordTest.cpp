// The values a member keeps protected on its disk, and its return record: what is written at a
// match start, when the lobby offers the return, and what "/return" refuses.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "GameEngine/Network/Lobby/RejoinRecord.h"
#include "Platform/Os/UserSecrets.h"
#include "Tests/GameEngine/Network/Lobby/LobbySessionWorld.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Tests::SessionWorld;
using Tests::TestLobby;

// A missing file reads as an empty string, just like an empty one, so tests that need the file
// check that the text is not empty.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The stream is a temporary that closes at the end of the statement, so the text is on the disk
// before the next read. Binary mode keeps line ends as given.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Returns the nine permission bits, or 0 when the file cannot be looked up, which no expected mode
// equals.
unsigned modeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? unsigned(status.st_mode & 0777) : 0u;
}

// ---- Protected values

class UserSecretsTest : public ::testing::Test {
protected:
    // The slash at the end is needed because file names are appended to the folder directly.
    std::string folderA() const { return a.path() + "/"; }
    std::string folderB() const { return b.path() + "/"; }
    // Two folders give two independent key files, so a value of one can be tried against the key
    // of the other.
    Tests::TempFolder a, b;
};

TEST_F(UserSecretsTest, ValuesRoundTripUnderOneKeyFileMadeOnceForTheOwnerOnly)
{
    const std::optional<std::string> first = Os::protectForUser(folderA(), "0123456789abcdef");
    ASSERT_TRUE(first);
    const std::string keyFile = folderA() + "UserSecrets.key";
    // 0600 lets the owner read and write and gives group and others nothing.
    EXPECT_EQ(modeOf(keyFile), 0600u);
    const std::string key = readFile(keyFile);
    EXPECT_EQ(key.size(), 32u);

    // The same text is protected again in the same folder: the key must stay, or the first value
    // could no longer be read, while the result must differ.
    const std::optional<std::string> second = Os::protectForUser(folderA(), "0123456789abcdef");
    ASSERT_TRUE(second);
    EXPECT_EQ(readFile(keyFile), key) << "the key file is made once";
    EXPECT_NE(*first, *second) << "every value gets its own nonce";
    EXPECT_EQ(first->find("0123456789abcdef"), std::string::npos);
    // Lower-case hex digits only, so a value can stand in a "key=value" line without bringing an
    // equals sign or a line end of its own.
    EXPECT_TRUE(std::all_of(first->begin(), first->end(),
                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }));
    EXPECT_EQ(Os::unprotectForUser(folderA(), *first), "0123456789abcdef");
    EXPECT_EQ(Os::unprotectForUser(folderA(), *second), "0123456789abcdef");
}

TEST_F(UserSecretsTest, AValueOfAnotherKeyFileOrACutOrAlteredValueReadsAsMissing)
{
    const std::string value = Os::protectForUser(folderA(), "seat token").value_or("");
    ASSERT_FALSE(value.empty());
    // This check has to come before folder B gets its key file below; the two steps cover a
    // missing key and a wrong key separately.
    EXPECT_FALSE(Os::unprotectForUser(folderB(), value)) << "no key file there";
    ASSERT_TRUE(Os::protectForUser(folderB(), "other"));
    EXPECT_FALSE(Os::unprotectForUser(folderB(), value)) << "another key";

    std::string altered = value;
    // One hex digit in the middle is swapped for another valid one, so the length and the alphabet
    // stay right and only the content is wrong.
    altered[value.size() / 2] = altered[value.size() / 2] == '0' ? '1' : '0';
    // Upper-case digits would stand for the same bytes, yet only the form that was written is
    // accepted.
    std::string upper = value;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(c)); });
    // The cuts take a whole byte (two digits) and then half a byte, which leaves an odd length;
    // "00" adds a byte at the end, and the empty string is the value of a missing entry.
    for (const std::string& damaged : {value.substr(0, value.size() - 2), value.substr(0, value.size() - 1), altered,
                                       value + "00", upper, std::string()})
        EXPECT_FALSE(Os::unprotectForUser(folderA(), damaged)) << damaged;
    // The untouched value still reads, so the failed attempts have not replaced the key file.
    EXPECT_EQ(Os::unprotectForUser(folderA(), value), "seat token");
}

// ---- The record

class RejoinRecordTest : public SessionWorld {
protected:
    // Every category is opened down to Trace, so that a secret written to the log at any level
    // would appear in the lines the first test searches.
    RejoinRecordTest()
    {
        EngineLog& log = theEngineLog();
        log.setGlobalLevel(LogLevel::Trace);
        for (std::size_t category = 0; category < LogCategoryCount; ++category)
            log.setCategoryLevel(LogCategory(category), LogLevel::Trace);
    }
    // The log is shared by the whole test program, so the levels go back to Info for the tests
    // that follow.
    ~RejoinRecordTest() override
    {
        EngineLog& log = theEngineLog();
        log.setGlobalLevel(LogLevel::Info);
        for (std::size_t category = 0; category < LogCategoryCount; ++category)
            log.setCategoryLevel(LogCategory(category), LogLevel::Info);
    }

    std::string folder() const { return global.getUserDataFolder(); }
    std::string recordPath() const { return folder() + "Rejoin.ini"; }

    // Bo seated in the host's game, then his record written as at the match start.
    void seatBoAndWrite(int64_t seconds = 1'900'000'000)
    {
        // Seating comes first, since the record describes the seat and token Bo gets by joining. A
        // failed ASSERT leaves only this helper, not the test.
        ASSERT_TRUE(join(*bo, *hostLobby));
        bo->wallSeconds = seconds;
        as(*bo, [&] { bo->writeRejoinRecord(); });
        ASSERT_FALSE(readFile(recordPath()).empty());
    }
    // Uses the key file of the record's own folder, so a value made here can be decrypted and only
    // its plain text is wrong.
    std::string protect(const std::string& plain) { return Os::protectForUser(folder(), plain).value_or(""); }
    // Bo back in an idle lobby (his game gone), then "/return".
    void returnBo()
    {
        // The chat is cleared after quitting and before the command, so a refusal line found later
        // belongs to this "/return" and not to an earlier round.
        as(*bo, [&] {
            bo->quitGame();
            screensOf(*bo).chat.clear();
            bo->sendChat(u"/return", 0);
        });
    }
    bool boShows(const std::u16string& text)
    {
        const std::vector<std::u16string> lines = screensOf(*bo).chatTexts();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::u16string& line) { return line.find(text) != std::u16string::npos; });
    }

    // These initialisers run before the constructor's body, so both lobbies exist before the log
    // levels are raised.
    TestLobby* hostLobby = &hostGame();
    TestLobby* bo = &station(2, u"Bo");
};

TEST_F(RejoinRecordTest, TheRecordIsTheOwnersOnlyAndHoldsNoSeatSecretInTheClear)
{
    seatBoAndWrite();
    EXPECT_EQ(modeOf(recordPath()), 0600u);
    const std::string text = readFile(recordPath());
    const KeyValueList pairs = parseKeyValueText(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : pairs)
        keys.push_back(key);
    // The list is compared as a whole, so a new, missing or moved key fails here. Slot, Host,
    // Leader, Time and Invite are plain text; Session, Token and Key are protected.
    EXPECT_EQ(keys, (std::vector<std::string>{"Session", "Slot", "Token", "Host", "Key", "Invite", "Leader", "Time"}));
    // The host holds seat 0, so the first member to join has seat 1.
    EXPECT_EQ(*findKeyValue(pairs, "Slot"), "1");
    EXPECT_EQ(*findKeyValue(pairs, "Host"), "127.0.0.1:8086");
    EXPECT_EQ(*findKeyValue(pairs, "Leader"), "Host");
    EXPECT_EQ(*findKeyValue(pairs, "Time"), "1900000000");
    // The Invite line is written even when its value is empty; the lookup finds the key and yields
    // an empty text.
    EXPECT_EQ(*findKeyValue(pairs, "Invite"), "");

    uint8_t session[8];
    // The session id is laid out lowest byte first before it becomes hex: 0x0102030405060708 reads
    // "0807060504030201".
    for (int i = 0; i < 8; ++i)
        session[i] = uint8_t(bo->m_sessionId >> (8 * i));
    const std::string secrets[] = {hexLower(session, 8), hexLower(bo->m_returnToken.data(), 16),
                                   compactJoinCode(hostLobby->m_identityKeys.publicKey)};
    EXPECT_EQ(Os::unprotectForUser(folder(), *findKeyValue(pairs, "Session")), secrets[0]);
    EXPECT_EQ(Os::unprotectForUser(folder(), *findKeyValue(pairs, "Token")), secrets[1]);
    EXPECT_EQ(Os::unprotectForUser(folder(), *findKeyValue(pairs, "Key")), secrets[2]);
    // The return runs before the log is fetched, so the search covers the reading of the record as
    // well as its writing.
    returnBo();
    const std::vector<std::string> log = theEngineLog().recentLines();
    for (const std::string& secret : secrets) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
        for (const std::string& line : log)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(RejoinRecordTest, AHostAMemberWithoutTokenOrSeatZeroWriteNothingAndAnOlderFileStays)
{
    ASSERT_TRUE(join(*bo, *hostLobby));
    const uint32_t boId = bo->localId();
    // Each case bends one condition, tries to write and puts the condition back, so the next case
    // starts from a sound state.
    struct Case {
        const char* name;
        TestLobby* lobby;
        std::function<void()> change, undo;
    };
    // For seat 0, Bo's game is told that the host's id is the local one, which makes the host's
    // seat look like his own; boId restores it.
    const Case cases[] = {
        {"host", hostLobby, [] {}, [] {}},
        {"no token", bo, [&] { bo->m_hasReturnToken = false; }, [&] { bo->m_hasReturnToken = true; }},
        {"seat 0", bo, [&] { bo->currentGame()->setLocalAddress(hostLobby->localId()); },
         [&] { bo->currentGame()->setLocalAddress(boId); }},
    };
    for (const Case& c : cases) {
        // A recognisable older record is laid down first, so overwriting it and deleting it would
        // both be noticed.
        writeFile(recordPath(), "Slot=3\n");
        as(*c.lobby, [&] {
            c.change();
            c.lobby->writeRejoinRecord();
            c.undo();
        });
        EXPECT_EQ(readFile(recordPath()), "Slot=3\n") << c.name;
    }
    // The same call writes once all conditions are restored; without this the cases would also
    // pass if nothing were ever written.
    as(*bo, [&] { bo->writeRejoinRecord(); });
    EXPECT_NE(readFile(recordPath()), "Slot=3\n") << "the member itself writes";
}

TEST_F(RejoinRecordTest, TheReturnIsOfferedUpTo1800SecondsAfterWritingNeverForATimeAhead)
{
    seatBoAndWrite(1'900'000'000);
    struct Case {
        int64_t now;
        bool offered;
    };
    // The limit is inclusive: 1800 seconds after writing is still offered and 1801 is not, nor is
    // a clock one second behind the record.
    for (const Case c : {Case{1'900'000'000, true}, Case{1'900'001'800, true}, Case{1'900'001'801, false},
                         Case{1'899'999'999, false}}) {
        bo->wallSeconds = c.now;
        // A fresh string for each case, so the check below also shows that the leader's name stays
        // empty when nothing is offered.
        UnicodeString leader;
        EXPECT_EQ(bo->rejoinOffer(leader), c.offered) << c.now;
        EXPECT_EQ(std::u16string(leader.str()), c.offered ? u"Host" : u"");
    }
    const std::string text = readFile(recordPath());
    std::string zero = text;
    // Time is stored in the clear, so its ten digits can be replaced in place by ten zeros,
    // leaving the rest of the record as written.
    zero.replace(zero.find("Time=") + 5, 10, "0000000000");
    writeFile(recordPath(), zero);
    bo->wallSeconds = 1'900'000'000;
    UnicodeString leader;
    EXPECT_FALSE(bo->rejoinOffer(leader)) << "Time 0";

    // An old record is not offered, but "/return" still takes it.
    writeFile(recordPath(), text);
    // 100,000 seconds after writing, far beyond the 1800 of the offer.
    bo->wallSeconds = 1'900'100'000;
    returnBo();
    EXPECT_FALSE(boShows(u"ORV:ReturnNone"));
    // Join kind 3 is the return join, so the command got past the record and started joining.
    EXPECT_EQ(bo->m_joinAttempt.joinKind, 3);
}

TEST_F(RejoinRecordTest, AValidRecordStartsAReturnJoinToItsSeatWithItsToken)
{
    seatBoAndWrite();
    // Copied before returnBo(), which quits the game these values belong to; the join must bring
    // them back from the record.
    const uint64_t session = bo->m_sessionId;
    const std::array<uint8_t, 16> token = bo->m_returnToken;
    returnBo();
    EXPECT_FALSE(boShows(u"ORV:ReturnNone"));
    ASSERT_TRUE(bo->m_joinAttempt.active);
    EXPECT_EQ(bo->m_joinAttempt.joinKind, 3);
    EXPECT_EQ(bo->m_joinAttempt.expectedGameId, session);
    EXPECT_EQ(bo->m_joinAttempt.returningSlot, 1);
    EXPECT_EQ(bo->m_joinAttempt.expectedJoinCode, compactJoinCode(hostLobby->m_identityKeys.publicKey));
    EXPECT_EQ(bo->m_returnToken, token);

    // A second "/return" while that join runs: busy.
    bo->joinResults.clear();
    as(*bo, [&] { bo->sendChat(u"/return", 0); });
    // Code 9 reports a join already under way. Comparing the whole list shows that it is the only
    // result.
    EXPECT_EQ(bo->joinResults, std::vector<int>{9});
}

TEST_F(RejoinRecordTest, DamagedRecordsAreRefusedWithReturnNone)
{
    seatBoAndWrite();
    const std::string text = readFile(recordPath());
    const KeyValueList pairs = parseKeyValueText(text);
    const std::string session = Os::unprotectForUser(folder(), *findKeyValue(pairs, "Session")).value_or("");
    const std::string tokenLine = "Token=" + *findKeyValue(pairs, "Token") + "\n";
    // Rebuilds the record with one value exchanged and every other line as it was, so each case
    // has a single defect.
    const auto replaced = [&](const std::string& key, const std::string& value) {
        std::string out;
        for (const auto& [k, v] : pairs)
            out += k + "=" + (k == key ? value : v) + "\n";
        return out;
    };
    // The token is first emptied and then its line, the seven characters "Token=" and the line
    // end, is cut out, leaving no such key.
    std::string withoutToken = replaced("Token", "");
    withoutToken.erase(withoutToken.find("Token=\n"), 7);
    // The token's line as the tail of a longer one: a reader that splits long lines would find it.
    const std::string longLine = "Note=" + std::string(506, 'x') + tokenLine;
    // "Note=" and 506 letters are 511 characters, just what fgets() takes with a buffer of 512;
    // the next piece would then begin exactly at "Token=".
    ASSERT_EQ(longLine.find("Token="), 511u);
    // The key becomes "Token " with its blank, because keys are not trimmed, and so the token
    // counts as missing.
    std::string blankKey = text;
    blankKey.replace(blankKey.find("Token="), 6, "Token =");
    struct Case {
        const char* name;
        std::string record;
    };
    // The wrong sessions are properly protected, so they decrypt and it is the plain text that is
    // refused: it must be 16 digits and not all zeros. Slots 0 and 8 lie just outside the seats 1
    // to 7 a member can return to.
    const Case cases[] = {
        {"session of 15", replaced("Session", protect(session.substr(0, 15)))},
        {"session of 17", replaced("Session", protect(session + "0"))},
        {"session of zeros", replaced("Session", protect("0000000000000000"))},
        {"session in the clear", replaced("Session", session)},
        {"slot 0", replaced("Slot", "0")},
        {"slot 8", replaced("Slot", "8")},
        {"blank before the equals sign", blankKey},
        {"token in a long line", longLine + withoutToken},
        {"no host", replaced("Host", "")},
    };
    for (const Case& c : cases) {
        writeFile(recordPath(), c.record);
        returnBo();
        // Both are checked, since a refusal must tell the player and must also leave no join
        // running.
        EXPECT_TRUE(boShows(u"ORV:ReturnNone")) << c.name;
        EXPECT_FALSE(bo->m_joinAttempt.active) << c.name;
    }
    // The undamaged text is accepted last, which ties the refusals above to the damage in each
    // record.
    writeFile(recordPath(), text);
    returnBo();
    EXPECT_FALSE(boShows(u"ORV:ReturnNone"));
    EXPECT_TRUE(bo->m_joinAttempt.active);
}

TEST(KeyValueFileTest, LinesSplitAtTheFirstEqualsSignLoseCrAndLfAndTheFirstMatchCounts)
{
    const KeyValueList pairs =
        parseKeyValueText("a=1=2\r\n\nnoequals\nb= x \r\r\na=3\n=empty key\n" + std::string(511, 'c') +
                          "\nk=" + std::string(509, 'v') + "\nc" + std::string(511, 'c') + "=long\nlast=4");
    // Kept are a, b, the second a, the empty key, k and last. Empty lines, lines without an equals
    // sign and the overlong line give no pair.
    ASSERT_EQ(pairs.size(), 6u);
    // Only the first equals sign divides the line, so the value may hold more of them; the later
    // "a=3" stays in the list but is not found by name.
    EXPECT_EQ(*findKeyValue(pairs, "a"), "1=2");
    // All CRs at the end of the line go, here two of them, while the blanks of the value stay.
    EXPECT_EQ(*findKeyValue(pairs, "b"), " x ");
    // Keys are compared with their case.
    EXPECT_EQ(findKeyValue(pairs, "B"), nullptr);
    EXPECT_EQ(*findKeyValue(pairs, ""), "empty key");
    EXPECT_EQ(pairs[3].first.size(), 0u);
    EXPECT_EQ(findKeyValue(pairs, "k")->size(), 509u) << "a line of 511 characters is read";
    // The last line needs no line end to be read.
    EXPECT_EQ(*findKeyValue(pairs, "last"), "4");
    EXPECT_EQ(findKeyValue(pairs, "c" + std::string(511, 'c')), nullptr) << "a line of 513 characters is skipped";
}

} // namespace
