// The setup record's text form: the exact text of a one-human setup and its round trip, the keys'
// reading rules, the slot entries with their range and start-position rules, the sharing of the
// name budget, Windows-1252 names, and rejected texts leaving the record as it was.

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "Tests/GameEngine/Common/GameSetup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using GameSetupTextTest = Tests::SetupWorld;

// The digits after M= are the content mask, 07, followed by the map folder. The checksum and the
// player's address are hexadecimal, so A000005 is 0xA000005, while size, seed and port are
// decimal. TT stands for accepted and has-map; then come colour 2, template, start position, team
// and NAT behaviour. S holds eight entries, each closed by a colon, X being a closed slot.
constexpr const char* ONE_HUMAN_TEXT = "US=1;M=07maps/foo;MC=1A2B;MS=512;SD=42;C=100;SR=0;SC=10000;O=N;"
                                       "S=HPlayer,A000005,8088,TT,2,-1,-1,-1,1:X:X:X:X:X:X:X:;";

// "US=1;M=00Maps/Foo;...;S=" + `slots` + ";" with every required key.
std::string minimalText(const std::string& extra = "", const std::string& slots = "X:X:X:X:X:X:X:X:")
{
    // The extra text goes between the other keys and S, so a key repeated in it comes later than
    // the base entry and overrides it.
    return "US=1;M=00Maps/Foo;MC=0;MS=0;SD=0;C=250;SR=0;SC=0;O=N;" + extra + "S=" + slots + ";";
}

TEST_F(GameSetupTextTest, WritesTheOneHumanSetupExactlyAndReadsItBack)
{
    ReplayGameInfo info;
    info.setMap(FOO_MAP);
    info.setMapContentMask(7);
    info.setMapChecksum(FOO_CRC);
    info.setMapFileSize(512);
    info.setSeed(42);
    GameSlot& human = *info.slotAt(0);
    human.setState(SLOT_PLAYER, u"Player", 0xA000005);
    human.setPort(8088);
    human.setAccepted();
    human.setColor(2);
    info.closeOpenSlots();

    const AsciiString text = formatGameInfoText(&info);
    EXPECT_STREQ(text.str(), ONE_HUMAN_TEXT);

    ReplayGameInfo read;
    ASSERT_TRUE(parseGameInfoText(&read, text.str()));
    EXPECT_STREQ(formatGameInfoText(&read).str(), ONE_HUMAN_TEXT);
    EXPECT_EQ(read.slotAt(0)->getName(), UnicodeString(u"Player"));
    EXPECT_EQ(read.slotAt(0)->getAddress(), 0xA000005u);
    EXPECT_EQ(read.slotAt(0)->getPort(), 8088);
    EXPECT_EQ(read.getMapContentMask(), 7);
    EXPECT_EQ(formatGameInfoText(nullptr), "");
}

TEST_F(GameSetupTextTest, TheMinimalTextIsValidAndTheRequiredKeysDecide)
{
    ReplayGameInfo info;
    ASSERT_TRUE(parseGameInfoText(&info, minimalText()));
    EXPECT_EQ(info.getCRCInterval(), 100);          // 250, at most 100
    EXPECT_EQ(info.getMap(), "maps\\foo\\foo.map"); // after the real-path step
    // The last folder name is repeated as the file name, and runs of either slash become one
    // backslash: a\b//c turns into a\b\c\c.map.
    EXPECT_EQ(mapPathFromSetupFolder("Maps/Foo"), "Maps\\Foo\\Foo.map");
    EXPECT_EQ(mapPathFromSetupFolder("a\\b//c"), "a\\b\\c\\c.map");

    EXPECT_FALSE(parseGameInfoText(&info, minimalText().substr(5))) << "without US";
    EXPECT_TRUE(parseGameInfoText(&info, minimalText("QQ=1;"))) << "unknown two-letter key";
    EXPECT_FALSE(parseGameInfoText(&info, minimalText("Q=1;"))) << "unknown one-letter key";
    EXPECT_FALSE(parseGameInfoText(&info, minimalText("OR=;"))) << "empty value";
    EXPECT_FALSE(parseGameInfoText(&info, minimalText("OR;"))) << "no value";
    EXPECT_TRUE(parseGameInfoText(nullptr, minimalText())) << "validation only";
    // The explicit length keeps the NUL inside the string; without it the literal would end there
    // and add nothing. The Q=1 behind it would be refused if it were read.
    EXPECT_TRUE(parseGameInfoText(nullptr, minimalText() + std::string("\0Q=1;", 5))) << "the text ends at a NUL";
}

TEST_F(GameSetupTextTest, OptionValuesAreClampedAndRead)
{
    // Grace minutes are held between 0 and 60 (90 gives 60, -5 gives 0) and the zoom between 100
    // and 125. O=y turns the old factions on but O=yes does not, so the whole value counts. A mask
    // without a folder, a folder made of slashes and a mod list of 257 characters are refused. In
    // rows that are not valid the last three columns are unused.
    struct Case {
        std::string extra;
        bool valid;
        int grace;
        int zoom;
        bool oldFactions;
    } cases[] = {
        {"OR=90;", true, 60, 100, false},
        {"OR=-5;", true, 0, 100, false},
        {"ZM=50;", true, 0, 100, false},
        {"ZM=130;", true, 0, 125, false},
        {"ZM=110;", true, 0, 110, false},
        {"O=y;", true, 0, 100, true},
        {"O=yes;", true, 0, 100, false},
        {"O=Y;O=N;", true, 0, 100, false},
        {"M=07;", false, 0, 0, false},
        {"M=00//;", false, 0, 0, false}, // names no map
        {"MD=" + std::string(257, 'm') + ";", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        ReplayGameInfo info;
        // The later entry of a key replaces the earlier one, so the case's entries win over the base.
        const std::string text = minimalText().insert(minimalText().find(";S=") + 1, c.extra);
        ASSERT_EQ(parseGameInfoText(&info, text), c.valid) << c.extra;
        if (!c.valid)
            continue;
        EXPECT_EQ(info.getGracePeriodMinutes(), c.grace) << c.extra;
        EXPECT_EQ(info.getMaxZoom(), c.zoom) << c.extra;
        EXPECT_EQ(info.isOldFactionsOnly(), c.oldFactions) << c.extra;
    }
}

TEST_F(GameSetupTextTest, NumbersFollowTheirReadingRules)
{
    // Reading skips leading blanks and an optional 0x in either case, then stops at the first
    // character that is no hex digit: 12g4 gives 0x12 and zz gives 0. A value beyond 32 bits such
    // as 1FFFFFFFF gives 0, not its low bits.
    struct Case {
        const char* crc;
        uint32_t expected;
    } cases[] = {{"1FFFFFFFF", 0}, {"0x1f", 31}, {" \t0X1F", 31}, {"FFFFFFFF", 0xFFFFFFFF}, {"zz", 0}, {"12g4", 0x12}};
    for (const Case& c : cases) {
        ReplayGameInfo info;
        ASSERT_TRUE(parseGameInfoText(&info, minimalText(std::string("MC=") + c.crc + ";"))) << c.crc;
        EXPECT_EQ(info.getMapCRC(), c.expected) << c.crc;
    }
    ReplayGameInfo info;
    // Decimal keys skip blanks and stop at the first stray character, so -77x reads as -77. The
    // restriction keeps 16 bits: 65537 is 0x10001 and leaves 1.
    ASSERT_TRUE(parseGameInfoText(&info, minimalText("SD= -77x;SC=25000;SR=65537;")));
    EXPECT_EQ(info.getSeed(), -77);
    EXPECT_EQ(info.getStartingMoney().countMoney(), 25000u);
    EXPECT_EQ(info.getSuperweaponRestriction(), 1); // 16 bits
}

TEST_F(GameSetupTextTest, SlotEntriesAndTheirRules)
{
    // Eight non-empty entries are needed. The position check looks back from a computer entry to
    // the entries before it, so a computer may not take a used start position while a human may;
    // swapping the two entries changes the verdict. Upper limits come from the setup world, with
    // four colours (0 to 3) and three templates (0 to 2), and from the eight start positions (0 to
    // 7) and four teams (0 to 3). The lowest template value is -2, the observer.
    struct Case {
        std::string slots;
        bool valid;
    } cases[] = {
        {"X:X:X:X:X:X:X:", false},                                      // seven entries
        {"X:X:X:X:X:X:X:X:Zzz:", true},                                 // a ninth is ignored
        {"X::X:X:X:X:X:X:X:", true},                                    // empty entries are skipped
        {"CM,0,1,3,0:CE,1,1,3,1:X:X:X:X:X:X:", false},                  // two computers on start 3
        {"HA,1,1,TT,0,1,3,0,1:CE,1,1,3,1:X:X:X:X:X:X:", false},         // a human, then a computer on 3
        {"CE,1,1,3,1:HA,1,1,TT,0,1,3,0,1:X:X:X:X:X:X:", true},          // a computer, then a human on 3
        {"HA,1,1,TT,0,1,3,0,1:HB,2,1,TT,1,1,3,0,1:X:X:X:X:X:X:", true}, // two humans on 3
        {"HA,1,1,T,0,1,3,0,1:X:X:X:X:X:X:X:", false},                   // flag field of one character
        {"HA,1,1,TTT,0,1,3,0,1:X:X:X:X:X:X:X:", false},                 // of three
        {"HA,1,1,TT,0,1,3,0:X:X:X:X:X:X:X:", false},                    // NAT behaviour missing
        {"HA,1,1,TT,0,1,3,0,129:X:X:X:X:X:X:X:", false},                // NAT behaviour out of range
        {"CM,4,1,3,0:X:X:X:X:X:X:X:", false},                           // colour 4 of four
        {"CM,0,3,3,0:X:X:X:X:X:X:X:", false},                           // template 3 of three
        {"CM,0,-3,3,0:X:X:X:X:X:X:X:", false},                          // below observer
        {"CM,0,1,8,0:X:X:X:X:X:X:X:", false},                           // start position 8
        {"CM,0,1,3,4:X:X:X:X:X:X:X:", false},                           // team 4
        {"CX,0,1,3,0:X:X:X:X:X:X:X:", false},                           // no such difficulty
        {"C:X:X:X:X:X:X:X:", false},                                    // no difficulty at all
        {"O:O:X:X:X:X:X:X:", true},
        {"Q:X:X:X:X:X:X:X:", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseGameInfoText(nullptr, minimalText("", c.slots)), c.valid) << c.slots;
}

TEST_F(GameSetupTextTest, ComputerAndHumanEntriesFillTheirSlots)
{
    ReplayGameInfo info;
    ASSERT_TRUE(
        parseGameInfoText(&info, minimalText("", "CMNT,0,1,2,0:HBob,7F000001,70000,FT,1,-2,5,1,3:O:X:X:X:X:X:")));
    // CMNT reads letter by letter: C for a computer, M for medium, N for the new kind and T for
    // the technician. The numbers after it are colour 0, template 1, start position 2 and team 0.
    const GameSlot& computer = *info.slotAt(0);
    EXPECT_EQ(computer.getState(), SLOT_MED_AI);
    EXPECT_EQ(computer.getComputerKind(), COMPUTER_KIND_NEW);
    EXPECT_EQ(computer.getPersonality(), PERSONALITY_TECHNICIAN);
    EXPECT_EQ(computer.getName(), UnicodeString(u"GUI:MediumAI ORV:NewAISuffix, ORV:AIPersonalityTechnician"));
    EXPECT_EQ(computer.getPlayerTemplate(), 1);
    EXPECT_EQ(computer.getStartPosition(), 2);

    // FT means not accepted but has the map. The rest is colour 1, template -2 for the observer,
    // start position 5, team 1 and NAT behaviour 3; the position is dropped because of the
    // observer template.
    const GameSlot& human = *info.slotAt(1);
    EXPECT_EQ(human.getState(), SLOT_PLAYER);
    EXPECT_EQ(human.getAddress(), 0x7F000001u);
    // The port keeps its low 16 bits, so 70000 becomes 4464.
    EXPECT_EQ(human.getPort(), 70000 & 0xFFFF);
    EXPECT_FALSE(human.isAccepted());
    EXPECT_TRUE(human.hasMap());
    EXPECT_EQ(human.getPlayerTemplate(), PLAYERTEMPLATE_OBSERVER);
    EXPECT_EQ(human.getStartPosition(), -1); // an observer has none
    EXPECT_EQ(human.getNATBehavior(), 3);
    EXPECT_EQ(info.slotAt(2)->getState(), SLOT_OPEN);
    EXPECT_EQ(info.slotAt(2)->getName(), UnicodeString(u"GUI:Open"));

    // The host's slot is always accepted.
    ASSERT_TRUE(parseGameInfoText(&info, minimalText("", "HAl,1,1,FF,0,1,3,0,1:X:X:X:X:X:X:X:")));
    EXPECT_TRUE(info.slotAt(0)->isAccepted());
    EXPECT_TRUE(info.slotAt(0)->hasMap());
}

TEST_F(GameSetupTextTest, LongNamesShareWhatIsLeftOf398Characters)
{
    ReplayGameInfo info;
    info.setMap(FOO_MAP);
    for (int i = 0; i < MAX_SLOTS; ++i) {
        info.slotAt(i)->setState(SLOT_PLAYER, UnicodeString(std::u16string(100, u'a' + i).c_str()), i + 1);
        info.slotAt(i)->setStartPosition(i);
        info.slotAt(i)->setAccepted();
    }
    const std::string text = formatGameInfoText(&info).str();

    // Each name is cut to its share of what 398 characters leave after the text before it and its
    // own entry's fields (",<address>,...:"), whatever follows.
    std::size_t entry = text.find(";S=") + 3;
    const std::size_t header = entry;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        ASSERT_EQ(text[entry], 'H') << i;
        const std::size_t comma = text.find(',', entry);
        const std::size_t end = text.find(':', comma) + 1;
        const long long fields = static_cast<long long>(end - comma);
        // The space left is divided by the slots still to be written, this one included, so room
        // that an earlier name leaves goes to later ones. Signed arithmetic matters here: fields
        // and entry together can pass 398, and an unsigned difference would wrap round instead of
        // being raised to 0 by max.
        const long long share = std::max(0LL, (398 - fields - static_cast<long long>(entry)) / (MAX_SLOTS - i));
        EXPECT_EQ(static_cast<long long>(comma - entry - 1), std::min(100LL, share)) << i;
        entry = end;
    }
    // These fields take 21 characters. With a header of 65, for example, the first name would get
    // (398 - 21 - 65) / 8 = 39 letters.
    const std::size_t fields0 = std::string(",1,0,TT,-1,-1,0,-1,1:").size();
    EXPECT_EQ(text.substr(header, 1 + (398 - fields0 - header) / 8 + 1),
              "H" + std::string((398 - fields0 - header) / 8, 'a') + ",");

    ReplayGameInfo read;
    ASSERT_TRUE(parseGameInfoText(&read, text));
    // The cut names already fit their shares, so a second pass cuts nothing more and yields the
    // same text.
    EXPECT_STREQ(formatGameInfoText(&read).str(), text.c_str());

    // With no room left at all (a long mod list and map folder) the names are written empty.
    info.setModList(AsciiString(std::string(256, 'm').c_str()));
    info.setMap(("Maps\\" + std::string(200, 'f') + "\\x.map").c_str());
    const std::string crowded = formatGameInfoText(&info).str();
    // A comma straight after H means an empty name, and the parser accepts that form.
    EXPECT_NE(crowded.find(";S=H,1,0,TT"), std::string::npos) << crowded;
    EXPECT_TRUE(parseGameInfoText(nullptr, crowded));
}

TEST_F(GameSetupTextTest, NamesTravelInWindows1252)
{
    ReplayGameInfo info;
    info.setMap(FOO_MAP);
    info.slotAt(0)->setState(SLOT_PLAYER, u"Jos\u00e9\u03a9\u20ac", 1);
    const std::string text = formatGameInfoText(&info).str();
    // Windows-1252 has e acute at E9 and the euro sign at 80 but no omega, which is written as a
    // question mark and stays one after reading.
    EXPECT_NE(text.find("S=HJos\xE9?\x80,1,"), std::string::npos);
    ReplayGameInfo read;
    ASSERT_TRUE(parseGameInfoText(&read, text));
    EXPECT_EQ(read.slotAt(0)->getName(), UnicodeString(u"Jos\u00e9?\u20ac"));
}

TEST_F(GameSetupTextTest, TheDeadlockFixTravelsFromTheHostsSwitchesAndDefaultsToOnFromTheStart)
{
    // The host's switches fill the record it creates; its text carries them to every reader.
    global.deadlockFix = false;
    global.deadlockFixFromFrame = 0;
    ReplayGameInfo hosted;
    // Reset copies the global switches into the record, so they must be set beforehand; a negative
    // first frame, -5 below, is stored as 0.
    hosted.reset();
    EXPECT_FALSE(hosted.isDeadlockFixEnabled());
    global.deadlockFix = true;
    global.deadlockFixFromFrame = -5;
    hosted.reset();
    EXPECT_EQ(hosted.getDeadlockFixFromFrame(), 0);
    hosted.setMap(FOO_MAP);

    struct Case {
        bool enabled;
        int32_t fromFrame;
        const char* entry; // what the text carries; "" for none
    } cases[] = {{true, 0, ""}, {false, 0, "DL=0,0;"}, {true, 3000, "DL=1,3000;"}, {false, 90, "DL=0,90;"}};
    for (const Case& c : cases) {
        hosted.setDeadlockFix(c.enabled, c.fromFrame);
        const std::string text = formatGameInfoText(&hosted).str();
        const std::size_t at = text.find(";DL=");
        EXPECT_EQ(at == std::string::npos ? std::string() : text.substr(at + 1, text.find(';', at + 1) - at), c.entry);
        // A reader whose own switches differ still takes the host's values.
        global.deadlockFix = !c.enabled;
        global.deadlockFixFromFrame = c.fromFrame + 7;
        ReplayGameInfo read;
        // Reset loads the reader's differing switches first, so a match afterwards can come from
        // the text alone. In the first case the text has no DL key, and the reader must still end
        // up on from frame 0.
        read.reset();
        ASSERT_TRUE(parseGameInfoText(&read, text)) << text;
        EXPECT_EQ(read.isDeadlockFixEnabled(), c.enabled) << text;
        EXPECT_EQ(read.getDeadlockFixFromFrame(), c.fromFrame) << text;
    }

    // A text from before the key: on from frame 0, whatever the record or the switches held.
    ReplayGameInfo old;
    old.setDeadlockFix(false, 500);
    ASSERT_TRUE(parseGameInfoText(&old, ONE_HUMAN_TEXT));
    EXPECT_TRUE(old.isDeadlockFixEnabled());
    EXPECT_EQ(old.getDeadlockFixFromFrame(), 0);

    ASSERT_TRUE(parseGameInfoText(&old, minimalText("DL=1,-40;")));
    EXPECT_EQ(old.getDeadlockFixFromFrame(), 0) << "a negative first frame";
    for (const char* bad : {"DL=2,0;", "DL=1;", "DL=1,5,6;", "DL=yes,0;"})
        EXPECT_FALSE(parseGameInfoText(nullptr, minimalText(bad))) << bad;
}

TEST_F(GameSetupTextTest, TheCRCBlockFormTravelsOnlyWhenOnAndATextWithoutItMeansOff)
{
    global.parallelCRC = true;
    ReplayGameInfo hosted;
    hosted.reset();
    EXPECT_TRUE(hosted.isParallelCRC()) << "the host's switch fills the record it creates";
    hosted.setMap(FOO_MAP);
    for (const bool enabled : {false, true}) {
        hosted.setParallelCRC(enabled);
        const std::string text = formatGameInfoText(&hosted).str();
        EXPECT_EQ(text.find(";PC=1;") != std::string::npos, enabled) << text;
        // Together with the line above this rules out PC=0 as well: off is expressed by leaving
        // the key out.
        EXPECT_EQ(text.find("PC=") != std::string::npos, enabled) << text;
        // A reader whose own switch differs still takes the host's form.
        global.parallelCRC = !enabled;
        ReplayGameInfo read;
        read.reset();
        ASSERT_TRUE(parseGameInfoText(&read, text)) << text;
        EXPECT_EQ(read.isParallelCRC(), enabled) << text;
    }
    ReplayGameInfo old;
    // Set on beforehand so that the missing key is seen to switch it off, not merely to leave it
    // alone.
    old.setParallelCRC(true);
    ASSERT_TRUE(parseGameInfoText(&old, ONE_HUMAN_TEXT));
    EXPECT_FALSE(old.isParallelCRC()) << "a text without the key";
    ASSERT_TRUE(parseGameInfoText(&old, minimalText("PC=1;")));
    EXPECT_TRUE(old.isParallelCRC());
    for (const char* bad : {"PC=2;", "PC=;", "PC=yes;"})
        EXPECT_FALSE(parseGameInfoText(nullptr, minimalText(bad))) << bad;
}

TEST_F(GameSetupTextTest, TheCommandersFeatureWordTravelsAndATextWithoutItMeansTheDefault)
{
    global.aiFeaturesOff = 0x3800 | 0x40;
    ReplayGameInfo hosted;
    hosted.reset();
    EXPECT_EQ(hosted.getAiFeaturesOff(), 0x3840u) << "the host's word fills the record it creates";
    hosted.setMap(FOO_MAP);
    // 0x3800 is the default and is not written. A word of 0 has to be written as AF=00000000,
    // because a reader takes a missing key for 0x3800 and not for 0.
    struct Case {
        uint32_t word;
        const char* entry; // what the text carries; "" for none
    } cases[] = {{0x3800, ""}, {0, "AF=00000000;"}, {0x80001FFF, "AF=80001FFF;"}};
    for (const Case& c : cases) {
        hosted.setAiFeaturesOff(c.word);
        const std::string text = formatGameInfoText(&hosted).str();
        const std::size_t at = text.find(";AF=");
        EXPECT_EQ(at == std::string::npos ? std::string() : text.substr(at + 1, text.find(';', at + 1) - at), c.entry);
        // A peer whose own switches differ still takes the host's word.
        global.aiFeaturesOff = ~c.word;
        ReplayGameInfo read;
        read.reset();
        ASSERT_TRUE(parseGameInfoText(&read, text)) << text;
        EXPECT_EQ(read.getAiFeaturesOff(), c.word) << text;
    }
    ReplayGameInfo old;
    old.setAiFeaturesOff(0);
    ASSERT_TRUE(parseGameInfoText(&old, ONE_HUMAN_TEXT));
    EXPECT_EQ(old.getAiFeaturesOff(), 0x3800u) << "a text without the key";
    ASSERT_TRUE(parseGameInfoText(&old, minimalText("AF=0000ffff;")));
    EXPECT_EQ(old.getAiFeaturesOff(), 0xFFFFu);
    // Exactly eight hex digits are accepted, in either case: four, none, nine, a G and the 0x
    // prefix that MC allows are refused.
    for (const char* bad : {"AF=3800;", "AF=;", "AF=0000380G;", "AF=000003800;", "AF=0x003800;"})
        EXPECT_FALSE(parseGameInfoText(nullptr, minimalText(bad))) << bad;
}

TEST_F(GameSetupTextTest, ARejectedTextLeavesTheRecordUntouched)
{
    ReplayGameInfo info;
    ASSERT_TRUE(parseGameInfoText(&info, ONE_HUMAN_TEXT));
    const std::string before = formatGameInfoText(&info).str();
    for (const std::string& bad :
         {minimalText("", "CM,0,1,3,0:CE,1,1,3,1:X:X:X:X:X:X:"), minimalText("Q=1;"),
          std::string("US=2;M=00Maps/Bar;S=X:X:X:X:X:X:X:X:;"), std::string(";;;"), std::string("")}) {
        // Some texts begin with acceptable keys, such as US=2 and the Maps/Bar folder, before they
        // fail. The record must therefore stay untouched until the whole text has been accepted.
        EXPECT_FALSE(parseGameInfoText(&info, bad)) << bad;
        EXPECT_EQ(formatGameInfoText(&info).str(), before) << bad;
    }
}

} // namespace
