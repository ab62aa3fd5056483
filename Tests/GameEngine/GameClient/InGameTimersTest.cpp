// The superweapon timers (order, shared timers, the bottom limit, announcements, team changes),
// the named timers' texts, the grace-period timer, and the interface's save block.
#include "GameEngine/GameClient/Eva.h"
#include "GameEngine/GameClient/EvaMessages.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/GameEngine/GameClient/InGameUIWorldFixture.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using Tests::InGameUIWorld;
using Tests::MeasuredDisplayString;
using Tests::TestInGameUI;

// The cast is unchecked. It holds because the fixture's display strings are of this type, which
// records how often and where each was drawn.
const MeasuredDisplayString* measured(const DisplayString* string)
{
    return static_cast<const MeasuredDisplayString*>(string);
}

class InGameTimersTest : public InGameUIWorld {
protected:
    // A building of the player whose timer stands in the interface, ready at `readyFrame`.
    Object* superweapon(const char* type, int32_t player, uint32_t readyFrame = 0, float percentReady = 1.0f)
    {
        Object* object = place(type, player);
        // Takes the object's last behaviour module as its special power, so a type used here must
        // list that module last.
        auto* power = dynamic_cast<Tests::TestSpecialPower*>(object->getModules().back());
        // The power's state is set before the timer is added, so the interface never meets it half
        // prepared. The defaults describe a weapon that is ready at once.
        power->readyFrame = readyFrame;
        power->percentReady = percentReady;
        ui->addSuperweapon(player, power->getSpecialPowerTemplate()->getName(), object->getID(),
                           power->getSpecialPowerTemplate());
        return object;
    }
    // Uses at() at both levels, so a missing power name or index throws and fails the test instead
    // of reading a wrong entry.
    const SuperweaponInfo& entry(int32_t player, const char* name, std::size_t index = 0) const
    {
        return *ui->superweapons(player).at(name).at(index);
    }
};

TEST_F(InGameTimersTest, AReadyMessageRaisesTheAnnouncersMessageOfItsName)
{
    begin();
    // The local announcer is installed only for the next three calls, and the saved pointer is
    // back before it goes out of scope.
    Eva announcer;
    Eva* saved = TheEva;
    TheEva = &announcer;
    ui->announceThroughTheAnnouncer(SUPERWEAPONREADY_ENEMY_NUKE);
    ui->announceThroughTheAnnouncer(SUPERWEAPONREADY_OWN_PARTICLECANNON);
    ui->announceThroughTheAnnouncer(SUPERWEAPONREADY_NONE);
    TheEva = saved;
    // Counts over all messages, not just the two expected ones. Three calls raising two messages
    // shows that SUPERWEAPONREADY_NONE raises nothing and that no call raises an extra one.
    int32_t raised = 0;
    for (int32_t message = 0; message < EVA_MESSAGE_COUNT; ++message)
        raised += announcer.isRaised(message) ? 1 : 0;
    EXPECT_EQ(raised, 2);
    // The two lookups spell their names in different letter case, and both have to find their
    // message.
    EXPECT_TRUE(announcer.isRaised(evaMessageFromName("SuperweaponReady_Enemy_Nuke")));
    EXPECT_TRUE(announcer.isRaised(evaMessageFromName("SUPERWEAPONREADY_OWN_PARTICLECANNON")));
    ui->announceThroughTheAnnouncer(SUPERWEAPONREADY_ALLY_SCUDSTORM); // no announcer: nothing happens
}

TEST_F(InGameTimersTest, TimersDrawByPlayerIndexAndASharedTimerShowsOnce)
{
    begin();
    frame = 30;
    // The enemy's timer is added first on purpose, so the order of drawing cannot simply be the
    // order of adding. At 30 frames a second, 65 * 30 frames from now reads "1:05" and 600 * 30
    // reads "10:00".
    superweapon("Uplink", ENEMY, 30 + 65 * 30, 0.5f);
    superweapon("Uplink", OWN, 30 + 600 * 30, 0.5f);
    for (int i = 0; i < 3; ++i)
        superweapon("Silo", OWN, 30 + 125 * 30, 0.5f);
    ui->postDraw();
    const SuperweaponInfo& own = entry(OWN, "UplinkPower");
    const SuperweaponInfo& enemy = entry(ENEMY, "UplinkPower");
    EXPECT_EQ(std::u16string(own.timeText.str()), u"10:00");
    EXPECT_EQ(std::u16string(enemy.timeText.str()), u"1:05");
    EXPECT_LT(measured(own.timeString)->lastDraw.y, measured(enemy.timeString)->lastDraw.y) << "player 1 before 2";
    // The view is 800 wide, and 0.7 * 800 = 560.
    EXPECT_EQ(measured(own.timeString)->lastDraw.x, 560) << "times start at 0.7 of the width";
    // Each of the three silos has an entry of its own under the shared power, but only the first
    // one's string is drawn.
    EXPECT_EQ(measured(entry(OWN, "SharedPower", 0).timeString)->drawCount, 1);
    EXPECT_EQ(measured(entry(OWN, "SharedPower", 1).timeString)->drawCount, 0) << "one shared timer a player";
    EXPECT_EQ(measured(entry(OWN, "SharedPower", 2).timeString)->drawCount, 0);
}

TEST_F(InGameTimersTest, AtTheBottomLimitOneEllipsisIsDrawnAndTheHiddenTimersAreStillAnnounced)
{
    begin();
    for (int i = 0; i < 10; ++i)
        superweapon("Uplink", OWN);
    ui->postDraw();
    EXPECT_TRUE(ui->announced.empty()) << "nothing is drawn or announced at frame 0";

    frame = 10;
    ui->postDraw();
    // Lines of 10 pixels from y 420; the limit is 0.82 of the view's 600.
    for (std::size_t index = 0; index < 8; ++index)
        EXPECT_EQ(std::u16string(entry(OWN, "UplinkPower", index).timeText.str()), u"0:00") << index;
    // The limit is 0.82 * 600 = 492. The line with index 7 stands at 420 + 70 = 490 and still
    // fits; index 8 would stand at 500 and does not. Both remaining entries have their ellipsis at
    // that same place, so the position stops moving on there.
    for (std::size_t index = 8; index < 10; ++index) {
        const SuperweaponInfo& hidden = entry(OWN, "UplinkPower", index);
        EXPECT_EQ(std::u16string(hidden.timeText.str()), u"...") << index;
        EXPECT_EQ(measured(hidden.timeString)->lastDraw, (ICoord2D{560, 500}));
    }
    // Ten announcements for eight visible times: the two hidden entries count as well.
    EXPECT_EQ(ui->announced, std::vector<SuperweaponReadyMessage>(10, SUPERWEAPONREADY_OWN_PARTICLECANNON));
    ui->postDraw();
    EXPECT_EQ(ui->announced.size(), 10u) << "each readiness once";
}

TEST_F(InGameTimersTest, ATeamChangeMovesTheEntryAndScriptsHideIt)
{
    begin();
    Object* uplink = superweapon("Uplink", OWN);
    // The old player's list must be empty afterwards, so the power's name goes along with its last
    // entry instead of staying behind with nothing under it.
    ui->objectChangedTeam(uplink->getID(), OWN, ENEMY);
    EXPECT_TRUE(ui->superweapons(OWN).empty());
    ASSERT_EQ(ui->superweapons(ENEMY).at("UplinkPower").size(), 1u);
    // Takes only the object's id and no player, so it has to find the entry under the new owner.
    ui->setObjectSuperweaponHiddenByScript(uplink->getID(), true);
    EXPECT_TRUE(entry(ENEMY, "UplinkPower").hiddenByScript);
    EXPECT_TRUE(ui->eraseSuperweapon(ENEMY, AsciiString("UplinkPower"), uplink->getID()));
    EXPECT_TRUE(ui->superweapons(ENEMY).empty());
    // Erasing an entry that is already gone is harmless and is reported as false.
    EXPECT_FALSE(ui->eraseSuperweapon(ENEMY, AsciiString("UplinkPower"), uplink->getID()));
}

TEST_F(InGameTimersTest, NamedTimerTextsAndATimerWithoutItsCounter)
{
    begin();
    frame = 5;
    struct Case {
        int32_t frames;
        const char16_t* text;
    };
    // Counters are in frames, 30 to the second: 125 * 30 frames are 125 seconds, shown as 2:05
    // with the seconds padded to two digits. The clock is added again under the same name each
    // round, and its text has to follow the new counter.
    for (const Case& c : {Case{65 * 30, u"Left 1:05"}, Case{600 * 30, u"Left 10:00"}, Case{125 * 30, u"Left 2:05"}}) {
        ui->addNamedTimer(AsciiString("Clock"), UnicodeString(u"Left"), true);
        ui->counters["Clock"] = c.frames;
        ui->postDraw();
        EXPECT_EQ(std::u16string(ui->namedTimers().at("Clock")->shownText.str()), c.text);
    }
    // The last argument chooses how the counter is shown: as minutes and seconds when true, as the
    // plain number when false.
    ui->addNamedTimer(AsciiString("Score"), UnicodeString(u"Score"), false);
    ui->counters["Score"] = 42;
    // No counter is set for this name. The timer stays in the list, but it gets no text and is not
    // drawn.
    ui->addNamedTimer(AsciiString("Missing"), UnicodeString(u"Gone"), true);
    ui->postDraw();
    EXPECT_EQ(std::u16string(ui->namedTimers().at("Score")->shownText.str()), u"Score 42");
    EXPECT_EQ(measured(ui->namedTimers().at("Missing")->displayString)->drawCount, 0);
    EXPECT_TRUE(ui->namedTimers().at("Missing")->shownText.isEmpty());
}

TEST_F(InGameTimersTest, TheGracePeriodTimerEndsAtItsEndFrame)
{
    begin();
    table.texts["ORV:GracePeriodTimer"] = u"Grace";
    TheGameLogic->setGraceEndFrame(100 * 30);
    // The end is frame 3000 and this is frame 1050, which leaves 1950 frames or 65 seconds, hence
    // "1:05".
    frame = 100 * 30 - 65 * 30;
    ui->postDraw();
    ASSERT_NE(ui->gracePeriodText(), nullptr);
    EXPECT_EQ(std::u16string(ui->gracePeriodText()->str()), u"Grace 1:05");
    // One frame is left, so the text must still be there. At frame 3000 itself it is gone: the end
    // frame no longer belongs to the grace period.
    frame = 100 * 30 - 1;
    ui->postDraw();
    EXPECT_NE(ui->gracePeriodText(), nullptr);
    frame = 100 * 30;
    ui->postDraw();
    EXPECT_EQ(ui->gracePeriodText(), nullptr);
}

// ---- The save block.

class InGameUISave : public InGameTimersTest {
protected:
    // The same xfer method saves and loads; the kind of Xfer passed in decides the direction.
    static std::vector<uint8_t> save(ClientInGameUI& from)
    {
        Tests::SaveWideStringsXfer out;
        from.xfer(out);
        return out.bytes();
    }
    // Fills the block with both kinds of named timer, entries of two players, one hidden entry and
    // the display switched off. The fuzz seed is compared byte for byte with this state, so a
    // change here means writing the seed again.
    void fill()
    {
        ui->addNamedTimer(AsciiString("Clock"), UnicodeString(u"Left"), true);
        ui->addNamedTimer(AsciiString("Score"), UnicodeString(u"Score"), false);
        Object* a = superweapon("Uplink", OWN);
        superweapon("Uplink", ENEMY);
        superweapon("Silo", OWN);
        ui->setObjectSuperweaponHiddenByScript(a->getID(), true);
        ui->setSuperweaponDisplayEnabledByScript(false);
    }
};

TEST_F(InGameUISave, SaveLoadSaveGivesTheSameBytes)
{
    begin();
    fill();
    const std::vector<uint8_t> first = save(*ui);
    // A fresh interface with nothing added to it, so whatever it holds after the load came from
    // the saved bytes.
    TestInGameUI other;
    other.setFrameClock([] { return 0u; });
    Tests::LoadWideStringsXfer in(first);
    other.xfer(in);
    EXPECT_EQ(other.namedTimers().size(), 2u);
    EXPECT_TRUE(other.isSuperweaponDisplayHiddenByScript());
    EXPECT_TRUE(other.superweapons(OWN).at("UplinkPower").at(0)->hiddenByScript);
    EXPECT_TRUE(other.superweapons(OWN).at("UplinkPower").at(0)->forceUpdate);
    // Comparing the second save with the first also covers the saved fields that are not checked
    // one by one above.
    EXPECT_EQ(save(other), first);
}

TEST_F(InGameUISave, AVersionOneBlockHasNoNamedTimersAndBadRecordsAreRefused)
{
    begin();
    // Version 1: superweapons hidden (true), then the end marker.
    const std::vector<uint8_t> versionOne{1, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    // The four 0xFF bytes read as the integer -1 where a player index would stand, which ends the
    // list before any entry.
    Tests::LoadWideStringsXfer in(versionOne);
    ui->xfer(in);
    EXPECT_TRUE(ui->namedTimers().empty());
    EXPECT_TRUE(ui->isSuperweaponDisplayHiddenByScript());

    struct Case {
        int32_t playerIndex;
        const char* power;
        XferStatus status;
    };
    // Each case breaks one field only: index 16 is refused although the power exists, and the
    // unknown power comes with a usable index. The status thus tells which check refused the
    // record.
    for (const Case& c :
         {Case{16, "UplinkPower", XFER_STATUS_BAD_VALUE}, Case{1, "NoSuchPower", XFER_STATUS_UNKNOWN_NAME}}) {
        TestInGameUI target;
        target.setFrameClock([] { return 0u; });
        // Writes the start of a version 1 block by hand, in the order the loader reads it:
        // version, hidden flag, player index, power name. It stops after the name, so the refusal
        // has to come from these fields.
        Tests::SaveWideStringsXfer out;
        XferVersion version = 1;
        out.xferVersion(version, 1);
        bool hidden = false;
        out.xferBool(hidden);
        int32_t index = c.playerIndex;
        out.xferInt(index);
        AsciiString power(c.power);
        out.xferAsciiString(power);
        Tests::LoadWideStringsXfer load(out.bytes());
        // A refused record is reported by throwing an XferStatus. Reaching the line after xfer
        // means that the bad record was accepted.
        try {
            target.xfer(load);
            ADD_FAILURE() << c.power << " loaded";
        } catch (XferStatus status) {
            EXPECT_EQ(status, c.status) << c.power;
        }
    }
}

TEST_F(InGameUISave, TheFuzzSeedIsASavedBlock)
{
    begin();
    fill();
    const std::vector<uint8_t> bytes = save(*ui);
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    const std::filesystem::path seed =
        std::filesystem::path(root != nullptr ? root : ".") / "Fuzz/Corpus/InGameUISaveFuzzer/SavedInGameUI.bin";
    // With the variable set, the seed is written first and then read back below, so the comparison
    // passes in the same run.
    if (std::getenv("ORVANE_WRITE_FUZZ_SEEDS") != nullptr) {
        std::filesystem::create_directories(seed.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened again for reading.
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::ifstream in(seed, std::ios::binary);
    // A missing seed file gives an empty vector, so the test fails with the hint on how to create
    // it.
    const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(committed, bytes) << "regenerate with ORVANE_WRITE_FUZZ_SEEDS=1";
}

} // namespace
