// The skirmish setup in save games: save -> load -> save gives the same bytes; out-of-range slot
// values refuse the file; files of older versions load with the defaults of what they lack.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Settings/XferLoad.h"
#include "GameEngine/Settings/XferSave.h"
#include "Tests/GameEngine/Common/GameSetup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// The fixture works on real files in the temporary folder of the world, so what is compared is
// what the two Xfer classes wrote and read. Current files come from the snapshot itself, older
// ones are written field by field, and that hand-written order must stay in step with what the
// loader reads for each version.
class SkirmishGameInfoSaveTest : public Tests::SetupWorld {
protected:
    std::string save(SkirmishGameInfo& info, const char* name)
    {
        const std::string path = documents.path(name);
        XferSave xfer;
        xfer.open(path.c_str());
        xfer.xferSnapshot(&info);
        xfer.close();
        return path;
    }

    // An exception from xferSnapshot skips close() and passes straight to the caller, which is how
    // the refusal test gets its status.
    static void load(SkirmishGameInfo& info, const std::string& path)
    {
        XferLoad xfer;
        xfer.open(path.c_str());
        xfer.xferSnapshot(&info);
        xfer.close();
    }

    // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
    // cannot be opened gives an empty string, not an error.
    static std::string bytesOf(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // A file of an older layout: slot 0 as given, the other slots closed, map Foo, seed 42.
    struct OldSlot {
        int32_t state = SLOT_CLOSED;
        UnicodeString name;
        int32_t computerKind = 0;
    };
    // Each version gate adds fields: the slot name from 2, superweapons and money from 3, the
    // computer kind from 5 and the grace period from 6. An argument the version lacks is ignored,
    // so version 2 writes the name but none of the last three arguments.
    std::string writeOlderFile(XferVersion version, const OldSlot& first, uint16_t superweapons, uint32_t money,
                               uint16_t grace)
    {
        const std::string path = documents.path("old.sav");
        XferSave xfer;
        xfer.open(path.c_str());
        XferVersion stored = version;
        xfer.xferVersion(stored, version);
        // The slot count written here must agree with MAX_SLOTS, which sets how many slot records
        // follow.
        int32_t preorder = 0, interval = 100, gameId = 0, slots = 8;
        bool no = false;
        xfer.xferInt(preorder);
        xfer.xferInt(interval);
        xfer.xferBool(no);
        xfer.xferBool(no);
        xfer.xferBool(no);
        xfer.xferInt(gameId);
        xfer.xferInt(slots);
        for (int i = 0; i < MAX_SLOTS; ++i) {
            OldSlot slot = i == 0 ? first : OldSlot{};
            xfer.xferInt(slot.state);
            if (version >= 2)
                xfer.xferUnicodeString(slot.name);
            bool accepted = true, muted = false;
            xfer.xferBool(accepted);
            xfer.xferBool(muted);
            for (int choice = 0; choice < 7; ++choice) {
                // The choices are all -1, which the range checks on load have to let through,
                // unlike the -2 in the refusal test.
                int32_t none = -1;
                xfer.xferInt(none);
            }
            if (version >= 5)
                xfer.xferInt(slot.computerKind);
        }
        uint32_t address = 0, crc = FOO_CRC, size = 512;
        int32_t mask = 7, seed = 42;
        AsciiString map = "maps\\foo\\foo.map";
        xfer.xferUnsignedInt(address);
        xfer.xferAsciiString(map);
        xfer.xferUnsignedInt(crc);
        xfer.xferUnsignedInt(size);
        xfer.xferInt(mask);
        xfer.xferInt(seed);
        if (version >= 3) {
            xfer.xferUnsignedShort(superweapons);
            // Money is a snapshot of its own, so it is written through xferSnapshot and not as a
            // bare integer.
            Money stake(money, 0);
            xfer.xferSnapshot(&stake);
        }
        if (version >= 6)
            xfer.xferUnsignedShort(grace);
        xfer.close();
        return path;
    }
};

// The money, grace period, deadlock fix, parallel CRC and feature word differ from the defaults
// the older files load with, so a value lost on load would change the second file.
TEST_F(SkirmishGameInfoSaveTest, SaveLoadSaveGivesTheSameBytes)
{
    SkirmishGameInfo original;
    original.enterSetup();
    original.setMap(FOO_MAP);
    original.setMapChecksum(FOO_CRC);
    original.setSeed(-12345);
    original.setLimitSuperweapons(1);
    original.setGracePeriodMinutes(3);
    original.setStartingMoney(Money(5000, 0));
    original.slotAt(0)->setState(SLOT_PLAYER, u"Host \u00e9", 0);
    original.slotAt(0)->setColor(2);
    original.slotAt(0)->setAccepted();
    original.slotAt(1)->setState(SLOT_BRUTAL_AI);
    original.slotAt(1)->setComputerKind(COMPUTER_KIND_NEW);
    original.slotAt(1)->setComputerPersonality(PERSONALITY_TURTLE);
    original.slotAt(1)->setPlayerTemplate(2);
    original.slotAt(1)->setStartPosition(1);
    original.slotAt(1)->setTeam(1);
    // This comes after the template, position and team are set, so those are the values the slot
    // holds when the request is saved.
    original.slotAt(1)->saveRequestedChoices();
    original.slotAt(2)->setState(SLOT_PLAYER, u"Watcher", 0);
    original.slotAt(2)->setRequestedChoices(-1, -1, PLAYERTEMPLATE_OBSERVER);
    original.slotAt(2)->setPlayerTemplate(PLAYERTEMPLATE_OBSERVER);
    original.slotAt(2)->setMuted(true);
    original.closeOpenSlots(); // the others closed as the skirmish screen leaves them
    original.setDeadlockFix(false, 1200);
    original.setParallelCRC(true);
    // The top bit is set, so the value does not fit a signed 32-bit integer and a wrong conversion
    // on the way would show.
    original.setAiFeaturesOff(0x80000041);

    const std::string first = save(original, "first.sav");
    SkirmishGameInfo loaded;
    load(loaded, first);
    const std::string second = save(loaded, "second.sav");

    // Equal bytes alone would also pass if both saves left a field out; the getters below catch
    // that case.
    EXPECT_EQ(bytesOf(first), bytesOf(second));
    EXPECT_EQ(loaded.getMap(), "maps\\foo\\foo.map");
    EXPECT_EQ(loaded.getSeed(), -12345);
    EXPECT_EQ(loaded.getGracePeriodMinutes(), 3);
    EXPECT_EQ(loaded.getStartingMoney().countMoney(), 5000u);
    // A computer slot has no typed name. Its text is put together from the state, the computer
    // kind and the personality.
    EXPECT_EQ(loaded.slotAt(1)->getName(), UnicodeString(u"GUI:HardAI ORV:NewAISuffix, ORV:AIPersonalityTurtle"));
    EXPECT_EQ(loaded.slotAt(1)->getStartPosition(), 1);
    EXPECT_TRUE(loaded.slotAt(2)->isMuted());
    EXPECT_FALSE(loaded.isDeadlockFixEnabled());
    EXPECT_EQ(loaded.getDeadlockFixFromFrame(), 1200);
    EXPECT_TRUE(loaded.isParallelCRC());
    EXPECT_EQ(loaded.getAiFeaturesOff(), 0x80000041u);
}

// Each case spoils one value of slot 4, mostly by one past its limit: with three templates the
// indices are 0 to 2, so 3 is refused. The setters and the save accept the value; the load is what
// throws.
TEST_F(SkirmishGameInfoSaveTest, AnOutOfRangeSlotValueRefusesTheFile)
{
    struct Case {
        const char* what;
        void (*spoil)(GameSlot&);
    } cases[] = {
        {"team 4", [](GameSlot& s) { s.setTeam(4); }},
        {"colour 4 of four colours", [](GameSlot& s) { s.setColor(4); }},
        {"player template 3 of three", [](GameSlot& s) { s.setPlayerTemplate(3); }},
        {"start position 8", [](GameSlot& s) { s.setStartPosition(8); }},
        {"requested colour -2", [](GameSlot& s) { s.setRequestedChoices(-2, -1, -1); }},
    };
    for (const Case& c : cases) {
        SkirmishGameInfo spoiled;
        spoiled.slotAt(4)->setState(SLOT_EASY_AI);
        c.spoil(*spoiled.slotAt(4));
        const std::string path = save(spoiled, "spoiled.sav");
        SkirmishGameInfo target;
        // The status starts as OK, so a load that does not throw fails the check below.
        XferStatus status = XFER_STATUS_OK;
        try {
            load(target, path);
        } catch (XferStatus thrown) {
            status = thrown;
        }
        EXPECT_EQ(status, XFER_STATUS_NO_SNAPSHOT) << c.what;
    }
}

// The setters before the load give the opposite of the expected defaults, which proves that the
// load resets them and does not merely leave them alone. The stored slot name is not used, because
// the name of a computer slot follows from its state and kind.
TEST_F(SkirmishGameInfoSaveTest, AVersionSixFileHasNoPersonalityButItsGracePeriod)
{
    const std::string path = writeOlderFile(6, {SLOT_MED_AI, u"ignored", COMPUTER_KIND_NEW}, 1, 2500, 9);
    SkirmishGameInfo info;
    info.setDeadlockFix(false, 300);
    info.setParallelCRC(true);
    info.setAiFeaturesOff(0);
    load(info, path);
    EXPECT_EQ(info.getAiFeaturesOff(), 0x3800u) << "older files: the default feature word";
    EXPECT_TRUE(info.isDeadlockFixEnabled()) << "older files: the fix on from frame 0";
    EXPECT_FALSE(info.isParallelCRC()) << "older files: the plain CRC form";
    EXPECT_EQ(info.getDeadlockFixFromFrame(), 0);
    EXPECT_EQ(info.slotAt(0)->getComputerKind(), COMPUTER_KIND_NEW);
    EXPECT_EQ(info.slotAt(0)->getPersonality(), PERSONALITY_NONE);
    EXPECT_EQ(info.slotAt(0)->getName(), UnicodeString(u"GUI:MediumAI ORV:NewAISuffix"));
    EXPECT_EQ(info.getGracePeriodMinutes(), 9);
    EXPECT_EQ(info.getSuperweaponRestriction(), 1);
    EXPECT_EQ(info.getStartingMoney().countMoney(), 2500u);
    EXPECT_EQ(info.getSeed(), 42);
}

// The superweapon limit, money and grace period are set first and are not in the file, so the load
// itself has to put the defaults back. The 10000 is the default starting cash of the global data.
TEST_F(SkirmishGameInfoSaveTest, AVersionTwoFileHasNoSuperweaponLimitAndTheDefaultMoney)
{
    SkirmishGameInfo info;
    info.setLimitSuperweapons(1);
    info.setGracePeriodMinutes(4);
    info.setStartingMoney(Money(1, 0));
    const std::string path = writeOlderFile(2, {SLOT_PLAYER, u"Veteran", 0}, 0, 0, 0);
    load(info, path);
    EXPECT_EQ(info.getSuperweaponRestriction(), 0);
    EXPECT_EQ(info.getStartingMoney().countMoney(), 10000u);
    EXPECT_EQ(info.getGracePeriodMinutes(), 0);
    EXPECT_EQ(info.slotAt(0)->getName(), UnicodeString(u"Veteran"));
    EXPECT_TRUE(info.slotAt(0)->isAccepted());
}

} // namespace
