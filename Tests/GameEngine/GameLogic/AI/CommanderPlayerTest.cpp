// The commander opponent's frame: the switched-off features line, the decision steps by difficulty,
// the opening by starting money and personality, the player's choice of opponent, and the save block.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameLogic/AI/CommanderWorld.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"
#include "Tests/Support/CommanderBlockWriter.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using namespace Tests;

// Base of the commander tests: sets up one human and one computer side, points the game's global
// stores at its own objects for the length of a test, and makes commanders for the computer.
// TheGameInfo stays as found until useSetup replaces it.
class CommanderFixture : public ::testing::Test, public MissionOpponentFixture {
protected:
    // The computer plays a faction whose beacons are "Beacon"; the human's faction has none.
    CommanderFixture()
    {
        // Both globals are remembered before either is replaced, so the destructor can put them
        // back and the next test starts with the pointers this one found.
        m_previousSetup = TheGameInfo;
        m_previousFactions = ThePlayerTemplateStore;
        ThePlayerTemplateStore = &m_factions;
        // The definitions are loaded after the store is switched and before the sides are added,
        // because the computer's side names FactionRed. An empty string from loadDefinitions means
        // it reported no error.
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionRed\n  Side = Red\n  BeaconName = Beacon\nEnd\n"), "");
        harness.load("Object Beacon\n  KindOf = IMMOBILE\nEnd\n");
        // The order of the sides gives the player indices: the unnamed side is 0, the human 1 and
        // the computer 2, the "spieler 2" of the log lines.
        addSide("", false);
        addSide("PlyrHuman", true);
        addSide("PlyrComputer", false, "FactionRed");
        players.newGame();
    }
    ~CommanderFixture() override
    {
        // The installed commander goes first, while the setup and the factions of the fixture are
        // still reachable through the globals. The members themselves die after this body, when
        // nothing global points at them any more.
        computer().installComputerOpponent(nullptr);
        TheGameInfo = m_previousSetup;
        ThePlayerTemplateStore = m_previousFactions;
    }
    // A game setup with this starting money for the commanders made from now on.
    void useSetup(uint32_t money, std::optional<uint32_t> featuresOff = std::nullopt)
    {
        // Each call makes a new setup and drops the previous one, so TheGameInfo has to be pointed
        // at the new object before the call ends. Without a features word the setup keeps the
        // value it was built with.
        m_setup = std::make_unique<SkirmishGameInfo>();
        m_setup->setStartingMoney(Money(money, 0));
        if (featuresOff)
            m_setup->setAiFeaturesOff(*featuresOff);
        TheGameInfo = m_setup.get();
    }
    // A commander for the computer (player 2), made at the current frame.
    AICommanderPlayer& commander(int32_t personality = 0, int32_t difficulty = 2)
    {
        // The computer owns the commander after the move and `made` is then empty, which is why
        // the reference is taken first. A test that needs a second commander beside this one uses
        // spare() instead.
        auto made =
            std::make_unique<AICommanderPlayer>(computer().getPlayerIndex(), personality, difficulty, &computer());
        made->setPersonality(personality);
        AICommanderPlayer& kept = *made;
        computer().installComputerOpponent(std::move(made));
        return kept;
    }
    // Another commander of the computer, not installed (it lives as long as the test).
    AICommanderPlayer& spare()
    {
        // Held by pointer, so a reference handed out earlier stays valid when the vector grows.
        // Personality 0 and difficulty 2 are fixed here, so a loaded value that differs from them
        // must have come from the block.
        m_spares.push_back(std::make_unique<AICommanderPlayer>(computer().getPlayerIndex(), 0, 2, &computer()));
        return *m_spares.back();
    }
    // Updates frame by frame up to `last`; the frames whose update took a decision step.
    std::vector<uint32_t> run(AICommanderPlayer& player, uint32_t last)
    {
        // A step is recognised by its effect: it moves the next step frame, so a change across
        // update() marks the frame. Counting starts at the logic's current frame, inclusive, and
        // leaves the logic at `last`; if `last` is already past, no update runs.
        std::vector<uint32_t> steps;
        for (uint32_t frame = harness.logic.getFrame(); frame <= last; ++frame) {
            harness.logic.setFrame(frame);
            const uint32_t before = player.getNextStepFrame();
            player.update();
            if (player.getNextStepFrame() != before)
                steps.push_back(frame);
        }
        return steps;
    }
    // The expectations count on a call showing what was logged with the prefix since it was last
    // asked for. A line already read does not turn up again, so a test can read, act and then
    // check for new lines or for none.
    std::vector<std::string> linesStarting(const char* prefix) { return log.linesStarting(prefix); }

    // Also carries the machine's own switches in log.global, which a commander falls back on when
    // there is no game setup.
    PlannerLog log;
    MultiplayerSettings multiplayer; // three beacons a player

private:
    // Loads go into these rather than into an installed commander, so the commander that wrote the
    // block stays alive for comparison.
    std::vector<std::unique_ptr<AICommanderPlayer>> m_spares;
    GameInfo* m_previousSetup = nullptr;
    PlayerTemplateStore m_factions;
    PlayerTemplateStore* m_previousFactions = nullptr;
    // Owns the setup; TheGameInfo merely borrows it and is restored before this member is
    // destroyed.
    std::unique_ptr<SkirmishGameInfo> m_setup;
};

using CommanderFrameTest = CommanderFixture;

TEST_F(CommanderFrameTest, TheSwitchedOffFeaturesAreLoggedFromTheSetupsWord)
{
    // No setup exists yet, so the word comes from the machine's switches. 14336 is 0x3800, that is
    // bits 11, 12 and 13.
    commander();
    EXPECT_EQ(linesStarting("KIOHNE "), (std::vector<std::string>{"KIOHNE 0 spieler 2 teile 14336"}));

    log.global.aiFeaturesOff = 0; // every feature on: no line
    commander();
    EXPECT_TRUE(linesStarting("KIOHNE ").empty());

    // A setup carries the host's word, whatever this machine's switches say.
    useSetup(10000, 0x40);
    // The machine's switches are still 0 from the step before, so the 64 (0x40) in the line can
    // come from nowhere but the setup.
    commander();
    EXPECT_EQ(linesStarting("KIOHNE "), (std::vector<std::string>{"KIOHNE 0 spieler 2 teile 64"}));
}

TEST_F(CommanderFrameTest, DecisionStepsComeSixtyFramesPlusTheIndexAfterCreationThenByDifficulty)
{
    // Player index 2 puts the first step at 0 + 60 + 2 = 62. Difficulty 2 then repeats every 60
    // frames: 122, 182, and the next at 242 lies past the run.
    AICommanderPlayer& hard = commander(0, 2);
    EXPECT_EQ(run(hard, 200), (std::vector<uint32_t>{62, 122, 182}));

    // The first step counts from the frame of creation, not from frame 0: 1000 + 60 + 2 = 1062.
    // Difficulty 0 waits 240 frames, giving 1302; 1542 is past the run.
    harness.logic.setFrame(1000);
    AICommanderPlayer& easy = commander(0, 0);
    EXPECT_EQ(run(easy, 1400), (std::vector<uint32_t>{1062, 1302}));
}

TEST_F(CommanderFrameTest, TheOpeningNamesTheMoneyClassAndThePersonalityOnce)
{
    // The cases fit a factor of money over 10,000 outside the standard class and a flat 1.00
    // inside it: 7,500 gives 0.75, 20,000 gives 2.00, and 70,000 is held at 5.00 instead of 7.00.
    // At 7,501, one above the edge of "knapp", the factor is 1.00 and not 0.75.
    struct Case {
        std::optional<uint32_t> money; // none: no game setup
        const char* line;
    };
    const Case cases[] = {
        {7500, "KIEROEFFNUNG 62 spieler 2 startkapital 7500 klasse knapp geldfaktor 0.75"},
        {7501, "KIEROEFFNUNG 62 spieler 2 startkapital 7501 klasse standard geldfaktor 1.00"},
        {20000, "KIEROEFFNUNG 62 spieler 2 startkapital 20000 klasse reich geldfaktor 2.00"},
        {70000, "KIEROEFFNUNG 62 spieler 2 startkapital 70000 klasse reich geldfaktor 5.00"},
        {std::nullopt, "KIEROEFFNUNG 62 spieler 2 startkapital 10000 klasse standard geldfaktor 1.00"},
    };
    // The setup is chosen before the commander is made, and the frame goes back to 0 so that each
    // case opens at frame 62. Without a setup the opening counts 10,000 of starting money.
    for (const Case& c : cases) {
        if (c.money)
            useSetup(*c.money);
        else
            TheGameInfo = nullptr;
        harness.logic.setFrame(0);
        AICommanderPlayer& player = commander();
        // Frame 200 covers three decision steps (62, 122, 182), yet one opening line is expected:
        // the later steps must not write it again.
        run(player, 200);
        EXPECT_TRUE(player.isOpeningDone());
        EXPECT_EQ(linesStarting("KIEROEFFNUNG "), (std::vector<std::string>{c.line})) << c.line;
        EXPECT_TRUE(linesStarting("KIPERSOENLICHKEIT ").empty());
    }

    // A personality other than 0 adds its own line at the first step. Personality 0, used in the
    // cases above, writes none.
    harness.logic.setFrame(0);
    AICommanderPlayer& turtle = commander(3);
    run(turtle, 200);
    EXPECT_EQ(linesStarting("KIPERSOENLICHKEIT "),
              (std::vector<std::string>{"KIPERSOENLICHKEIT 62 spieler 2 art igel"}));
    // A personality outside the known range falls back to 0 instead of being kept or refused.
    turtle.setPersonality(4);
    EXPECT_EQ(turtle.getCommanderPersonality(), 0);
}

TEST_F(CommanderFrameTest, ASkirmishComputerOfKindOneGetsTheCommander)
{
    // The third argument picks the kind of opponent and the fourth its personality, which has to
    // reach both the player and the commander.
    computer().setPlayerType(PLAYER_COMPUTER, true, AIPlayer::KIND_COMMANDER, 3);
    auto* made = dynamic_cast<AICommanderPlayer*>(computer().getComputerOpponent());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getCommanderPersonality(), 3);
    EXPECT_EQ(computer().getPersonality(), 3);
    computer().setPlayerType(PLAYER_COMPUTER, true, 0, 0);
    // Both casts are needed. A commander is itself an AISkirmishPlayer, so the second cast alone
    // would also succeed if the commander were still in place.
    EXPECT_EQ(dynamic_cast<AICommanderPlayer*>(computer().getComputerOpponent()), nullptr);
    EXPECT_NE(dynamic_cast<AISkirmishPlayer*>(computer().getComputerOpponent()), nullptr);
}

using CommanderSaveTest = CommanderFixture;

// Goes through the same xfer as a load, with a writing stream. Byte 0 of the result is the block's
// version, which the tests overwrite to imitate older saves.
std::vector<uint8_t> savedBlock(AIPlayer& player)
{
    SaveMemoryXfer out;
    player.xfer(out);
    return out.bytes();
}

// A block that is refused ends xfer by a thrown status, part way through reading. The player may
// then be half filled, so each refused block below is read into a spare of its own. Any other
// exception passes through and fails the test.
XferStatus loadBlock(AIPlayer& player, const std::vector<uint8_t>& bytes)
{
    try {
        LoadMemoryXfer in(bytes);
        player.xfer(in);
    } catch (XferStatus status) {
        return status;
    }
    return XFER_STATUS_OK;
}

TEST_F(CommanderSaveTest, TheBlockRoundTripsAndOlderVersionsLoad)
{
    // Personality 2 differs from a spare's 0, so the loaded value proves that the field was read.
    AICommanderPlayer& original = commander(2);
    run(original, 100); // the planner has started and applied, the first step has run
    // Without a valid result the comparison of checksums below would prove nothing about the
    // planner's block.
    ASSERT_TRUE(original.planner().isResultValid());
    const std::vector<uint8_t> bytes = savedBlock(original);
    EXPECT_EQ(bytes[0], 20);

    AICommanderPlayer& loaded = spare();
    ASSERT_EQ(loadBlock(loaded, bytes), XFER_STATUS_OK);
    // Saving the loaded commander again must give the same bytes, which catches a field that is
    // read but dropped, or read into the wrong place, without naming each one.
    EXPECT_EQ(savedBlock(loaded), bytes);
    EXPECT_EQ(loaded.getNextStepFrame(), original.getNextStepFrame());
    EXPECT_EQ(loaded.getCommanderPersonality(), 2);
    EXPECT_EQ(loaded.planner().appliedResult().inputChecksum, original.planner().appliedResult().inputChecksum);
    EXPECT_FALSE(loaded.isOpeningDone()) << "the opening is written again after a load";

    // Version 19: without the air share and the guards (a float and an empty list).
    std::vector<uint8_t> older(bytes.begin(), bytes.end() - 6);
    // The last 6 bytes are a 4-byte float and a 2-byte count of 0. With them cut off, the version
    // byte has to say 19, or the reader would ask for bytes that are gone.
    older[0] = 19;
    ASSERT_EQ(loadBlock(spare(), older), XFER_STATUS_OK);

    // Version 1: the skirmish block, then the help fields with an empty unit list.
    SaveMemoryXfer skirmish;
    // The qualified call skips the commander's override and writes the base part alone. Its length
    // gives the offset at which the commander's own fields begin.
    original.AISkirmishPlayer::xfer(skirmish);
    const std::size_t skirmishBytes = skirmish.bytes().size();
    std::vector<uint8_t> first(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(1 + skirmishBytes + 58));
    // The slice keeps the version byte, the skirmish part and 58 bytes of help fields, the last 2
    // of which are the list's count (offset 56).
    first[0] = 1;
    AICommanderPlayer& fromFirst = spare();
    ASSERT_EQ(loadBlock(fromFirst, first), XFER_STATUS_OK);
    EXPECT_EQ(fromFirst.getNextStepFrame(), original.getNextStepFrame());
    EXPECT_FALSE(fromFirst.planner().isResultValid()) << "no planner block before version 5";

    // A list count beyond the block, a beacon kind outside 0..3.
    std::vector<uint8_t> longList = bytes;
    // Written over the 2-byte count of the help units. The block does not hold 60,000 ids, so the
    // load has to refuse the count instead of trusting it.
    const uint16_t many = 60000;
    std::memcpy(longList.data() + 1 + skirmishBytes + 56, &many, 2);
    EXPECT_EQ(loadBlock(spare(), longList), XFER_STATUS_BAD_VALUE);
    std::vector<uint8_t> badKind = bytes;
    // The kind takes 4 bytes starting 14 before the end, ahead of the 6 bytes that version 20
    // added. Valid kinds run from 0 to 3, so 4 is the first one refused. memcpy is used because
    // the offset need not be aligned.
    const int32_t kind = 4;
    std::memcpy(badKind.data() + badKind.size() - 14, &kind, 4);
    EXPECT_EQ(loadBlock(spare(), badKind), XFER_STATUS_BAD_VALUE);
    // The counter-check: the same 4 bytes with a valid kind load and show up as the beacon kind.
    // So the offset is right, and it was the value 4 that was refused.
    const int32_t retreat = 2;
    std::memcpy(badKind.data() + badKind.size() - 14, &retreat, 4);
    AICommanderPlayer& retreating = spare();
    ASSERT_EQ(loadBlock(retreating, badKind), XFER_STATUS_OK);
    EXPECT_EQ(retreating.getOwnBeaconKind(), 2);
}

// Every saved field of `state` gets a value of its own (n counts the fields), so a field read from
// another's place shows; the personality and the beacon kind take valid values.
void giveDistinctValues(CommanderState& state)
{
    // Fields are 10 apart and use at most v + 5.5 within themselves, so neighbours never overlap:
    // field 1 has 1010 to 1015.5, field 2 starts at 1020. The quarter and half fractions are exact
    // in a float, so they can be compared with ==.
    uint32_t n = 0;
    for (const CommanderState::Field& field : CommanderState::layout()) {
        n += 1;
        const uint32_t v = 1000 + 10 * n;
        const Coord3D at{static_cast<float>(v), v + 0.25f, v + 0.5f};
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                // The branch is chosen by the exact type of the member pointer. A type without a
                // branch leaves its field untouched, so a new kind of saved field needs one here.
                // Signed values are negative to stand apart from the unsigned ones; bools can do
                // no more than all be true.
                if constexpr (std::is_same_v<M, int32_t AICommanderPlayer::*>)
                    state.*member = -static_cast<int32_t>(v);
                else if constexpr (std::is_same_v<M, uint32_t AICommanderPlayer::*>)
                    state.*member = v;
                else if constexpr (std::is_same_v<M, float AICommanderPlayer::*>)
                    state.*member = v + 0.75f;
                else if constexpr (std::is_same_v<M, bool AICommanderPlayer::*>)
                    state.*member = true;
                else if constexpr (std::is_same_v<M, ObjectID AICommanderPlayer::*>)
                    state.*member = static_cast<ObjectID>(v);
                else if constexpr (std::is_same_v<M, Coord3D AICommanderPlayer::*>)
                    state.*member = at;
                else if constexpr (std::is_same_v<M, AsciiString AICommanderPlayer::*>)
                    state.*member = AsciiString(("Type" + std::to_string(v)).c_str());
                else if constexpr (std::is_same_v<M, std::vector<ObjectID> AICommanderPlayer::*>)
                    state.*member = {static_cast<ObjectID>(v), static_cast<ObjectID>(v + 1)};
                else if constexpr (std::is_same_v<M, std::vector<AICommanderPlayer::Sighting> AICommanderPlayer::*>)
                    state.*member = {{static_cast<ObjectID>(v), 1, at, v + 1, v + 2.5f, true},
                                     {static_cast<ObjectID>(v + 3), 3, at, v + 4, v + 5.5f, false}};
                else if constexpr (std::is_same_v<M, std::vector<AICommanderPlayer::DefenseSite> AICommanderPlayer::*>)
                    state.*member = {{at, v + 1}, {at, v + 2}};
                else if constexpr (std::is_same_v<M, std::vector<AICommanderPlayer::BuildOrder> AICommanderPlayer::*>)
                    state.*member = {{AsciiString("Gun"), at, v + 1}, {AsciiString(""), at, v + 2}};
            },
            field.member);
    }
    // These come after the loop, which has just given the int fields large negative values. A load
    // accepts kinds 0 to 3 and turns an unknown personality into 0, so the two need values that
    // survive the trip.
    state.m_commanderPersonality = 3;
    state.m_ownBeaconKind = 2;
}

// Whether `loaded` holds `expected`'s value of the field (the special entries are checked apart).
bool sameField(const CommanderState::Member& member, const CommanderState& loaded, const CommanderState& expected)
{
    // Answers for one layout entry. An entry that is not a data member matches none of the
    // comparisons and counts as equal here, so the caller must check it by itself.
    return std::visit(
        [&](auto m) {
            using M = decltype(m);
            // The four-iterator form of std::equal also fails when the lengths differ, so a list
            // that was cut short or left empty is noticed.
            if constexpr (std::is_same_v<M, std::vector<AICommanderPlayer::Sighting> AICommanderPlayer::*>)
                return std::equal((loaded.*m).begin(), (loaded.*m).end(), (expected.*m).begin(), (expected.*m).end(),
                                  [](const auto& a, const auto& b) {
                                      // Exact comparison is right for the floats: they are stored
                                      // and read back, not computed. A new member of the struct
                                      // has to be added here to be checked.
                                      return a.id == b.id && a.ownerIndex == b.ownerIndex && a.position == b.position &&
                                             a.frameSeen == b.frameSeen && a.value == b.value &&
                                             a.isStructure == b.isStructure;
                                  });
            else if constexpr (std::is_same_v<M, std::vector<AICommanderPlayer::DefenseSite> AICommanderPlayer::*>)
                return std::equal((loaded.*m).begin(), (loaded.*m).end(), (expected.*m).begin(), (expected.*m).end(),
                                  [](const auto& a, const auto& b) {
                                      return a.position == b.position && a.orderFrame == b.orderFrame;
                                  });
            else if constexpr (std::is_same_v<M, std::vector<AICommanderPlayer::BuildOrder> AICommanderPlayer::*>)
                return std::equal((loaded.*m).begin(), (loaded.*m).end(), (expected.*m).begin(), (expected.*m).end(),
                                  [](const auto& a, const auto& b) {
                                      // The second order written by giveDistinctValues has an
                                      // empty template name, so an empty string must come through
                                      // the block as well.
                                      return a.templateName == b.templateName && a.location == b.location &&
                                             a.waitFrame == b.waitFrame;
                                  });
            else if constexpr (std::is_member_object_pointer_v<M>)
                return loaded.*m == expected.*m;
            else
                return true;
        },
        member);
}

TEST_F(CommanderSaveTest, BlocksOfEveryVersionLoadTheFieldsTheyHold)
{
    // The run comes before the distinct values: its decision steps change the commander's own
    // fields, such as the next step frame, and would overwrite them.
    CommanderState source(computer().getPlayerIndex(), 0, 2, &computer());
    run(source, 100); // a planner block with a result
    ASSERT_TRUE(source.planner().isResultValid());
    giveDistinctValues(source);
    // Never loaded, so it shows the defaults that a field must keep when the block's version does
    // not hold it.
    const CommanderState fresh(computer().getPlayerIndex(), 0, 2, &computer());

    for (int version = 1; version <= 20; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        // The extras steer what the writer puts into a block beyond the fields of `source`, here
        // above all whether a version that knows just a help flag says yes or no.
        CommanderState::Extras extras;
        // 16 and 18 say "help", 17 not; 19 names kind 2 after a "help", 20 after "no help" as a save does.
        extras.helpBeacon = version != 17 && version != 20;
        extras.dropped = 0x5A5A5A5A;
        const std::vector<uint8_t> bytes = source.writeBlock(version, extras);

        CommanderState loaded(computer().getPlayerIndex(), 0, 2, &computer());
        loaded.m_ownBeaconKind = 3; // a kind only a block holding one replaces
        LoadMemoryXfer in(bytes);
        ASSERT_NO_THROW(loaded.xfer(in));
        // Nothing may be left over. A field read with the wrong size would either throw or leave
        // bytes behind, even if the values happened to agree.
        EXPECT_EQ(in.remaining(), 0u);

        for (const CommanderState::Field& field : CommanderState::layout()) {
            // Both ends are inclusive: a field with since 5 and last 18 would be expected from
            // versions 5 to 18 and keep its default in 4 and 19.
            const bool held = field.since <= version && version <= field.last;
            EXPECT_TRUE(sameField(field.member, loaded, held ? source : fresh))
                << field.name << (held ? " keeps the written value" : " keeps its default");
        }
        EXPECT_EQ(loaded.planner().isResultValid(), version >= 5);
        if (version >= 5) {
            EXPECT_EQ(loaded.planner().appliedResult().inputChecksum, source.planner().appliedResult().inputChecksum);
        }
        // Below 16 the block has no kind and the preset 3 stays. Versions 16 to 18 hold a flag
        // that becomes 1 for help and 0 for none, so 16 and 18 give 1 and 17 gives 0. From 19 on
        // the kind itself is stored, the 2 of giveDistinctValues.
        const int32_t kind = version < 16 ? 3 : (version < 19 ? (extras.helpBeacon ? 1 : 0) : 2);
        EXPECT_EQ(loaded.getOwnBeaconKind(), kind);
        // A save always writes the current version, so byte equality can hold for version 20
        // alone. It also ties the hand-written layout to what the commander really saves.
        if (version == 20) {
            EXPECT_EQ(savedBlock(loaded), bytes) << "the commander saves the block as laid out";
        }
    }
}

} // namespace

namespace {

using BasedCommander = TestCommander;

// The computer (player 2) against the human (player 1) on a cell partition of 50-unit cells over a
// 2,000 x 2,000 map, everything fogged for the computer until a test reveals an area.
class CommanderSightingsTest : public CommanderFixture {
protected:
    // The build costs are what the tests count as army and defence values, so changing one shifts
    // their expectations. Rover and Flyer carry a TestAIUpdate that records commands; the other
    // types have none.
    CommanderSightingsTest()
    {
        harness.load("Object Tank\n  KindOf = VEHICLE CAN_ATTACK\n  BuildCost = 900\nEnd\n"
                     "Object Trooper\n  KindOf = INFANTRY CAN_ATTACK\n  BuildCost = 1333\nEnd\n"
                     "Object Jet\n  KindOf = AIRCRAFT VEHICLE CAN_ATTACK\n  BuildCost = 500\nEnd\n"
                     "Object Hut\n  KindOf = STRUCTURE\n  BuildCost = 400\nEnd\n"
                     "Object Mine\n  KindOf = STRUCTURE MINE\n  BuildCost = 400\nEnd\n"
                     "Object Gun\n  KindOf = STRUCTURE CAN_ATTACK\n  BuildCost = 2000\nEnd\n"
                     "Object Post\n  KindOf = STRUCTURE CAN_ATTACK\n  BuildCost = 1999\nEnd\n"
                     "Object Rover\n  KindOf = VEHICLE CAN_ATTACK\n  BuildCost = 900\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
                     "Object Flyer\n  KindOf = AIRCRAFT VEHICLE CAN_ATTACK\n  BuildCost = 900\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
        computer().setPlayerRelationship(&human(), ENEMIES);
        m_previousPartition = ThePartitionManager;
        m_previousClient = TheThingClient;
        // The bounds must be set before initGrid, which is given nothing but the cell size. 2,000
        // units in cells of 50 make 40 by 40 cells.
        harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {2000.0f, 2000.0f, 100.0f}};
        harness.terrain.boundary = Region2D{{0.0f, 0.0f}, {2000.0f, 2000.0f}};
        ThePartitionManager = &grid;
        // Objects are made without drawables unless a test calls withDrawables() first.
        TheThingClient = nullptr;
        grid.initGrid(50.0f);
        grid.exploreAllCellsForPlayer(computer().getPlayerIndex());
        // Not installed with the computer: the tests call its single steps themselves, so no
        // decision step runs in between.
        m_commander = std::make_unique<BasedCommander>(computer().getPlayerIndex(), 0, 2, &computer());
    }
    ~CommanderSightingsTest() override
    {
        // The commander and the objects go while ThePartitionManager still points at the grid they
        // were placed in; the globals are restored after that. The grid is a member and outlives
        // this body.
        m_commander.reset();
        harness.logic.reset();
        ThePartitionManager = m_previousPartition;
        TheThingClient = m_previousClient;
    }
    // `status` is a mask of bits, not a status number: a stealthed unit passes 1 shifted by
    // OBJECT_STATUS_STEALTHED.
    Object* enemy(const char* type, float x, float y, uint64_t status = 0)
    {
        Object* made = harness.create(type, defaultTeam(human()), status);
        made->setPosition({x, y, 0.0f});
        return made;
    }
    // A unit of the computer's default team with a unit AI.
    Object* own(const char* type, float x, float y)
    {
        Object* made = harness.create(type, defaultTeam(computer()));
        made->setPosition({x, y, 0.0f});
        return made;
    }
    // For units with a TestAIUpdate, such as Rover and Flyer. On any other type the cast gives
    // null and the dereference is undefined.
    static TestAIUpdate& aiOf(Object* unit) { return *dynamic_cast<TestAIUpdate*>(unit->getAI()); }
    // One bit for each player: index 2 gives 1 << 2 = 4.
    uint16_t mask() { return static_cast<uint16_t>(1u << computer().getPlayerIndex()); }
    // A reveal stays until unsee() takes it back, so the two are used in pairs with the same
    // coordinates.
    void see(float x, float y) { grid.revealAreaForPlayerMask(x, y, 100.0f, mask()); }
    void unsee(float x, float y) { grid.undoRevealAreaForPlayerMask(x, y, 100.0f, mask()); }
    // One decision step's sightings and model at `frame`.
    void stepAt(uint32_t frame)
    {
        // The sightings are brought up to date before the model, which is expected to reflect what
        // is in view at this very frame.
        harness.logic.setFrame(frame);
        m_commander->updateSightings();
        m_commander->updateEnemyModel();
    }
    // Compares ids but reads the id from the object, so it must not be asked about an object that
    // processDestroyList has already removed. The tests look at the size of the sightings then.
    bool remembers(const Object* object) const
    {
        for (const AICommanderPlayer::Sighting& sighting : m_commander->getSightings())
            if (sighting.id == object->getID())
                return true;
        return false;
    }

    // Objects made from now on get drawables of the recording client.
    void withDrawables() { TheThingClient = m_previousClient; }

    CellPartitionManager grid;
    std::unique_ptr<BasedCommander> m_commander;

private:
    PartitionManager* m_previousPartition = nullptr;
    ThingClientInterface* m_previousClient = nullptr;
};

TEST_F(CommanderSightingsTest, UnitsAreForgottenAfterTheirTimeStructuresWhenTheirPlaceIsSeenEmpty)
{
    // All four stand in view of the two reveals of radius 100. The mine is left out for its kind,
    // although it is a structure, and the second tank because it is stealthed.
    Object* tank = enemy("Tank", 300.0f, 300.0f);
    Object* hut = enemy("Hut", 1500.0f, 1500.0f);
    Object* mine = enemy("Mine", 300.0f, 340.0f);
    Object* hidden = enemy("Tank", 340.0f, 300.0f, uint64_t{1} << OBJECT_STATUS_STEALTHED);
    see(300.0f, 300.0f);
    see(1500.0f, 1500.0f);
    stepAt(100);
    EXPECT_TRUE(remembers(tank));
    EXPECT_TRUE(remembers(hut));
    EXPECT_FALSE(remembers(mine));
    EXPECT_FALSE(remembers(hidden));
    // Out of view, the tank's sighting keeps frame 100 as its last. The limit is inclusive: 5,500
    // is 5,400 frames later and still counts, 5,501 does not. The hut has no such limit.
    unsee(300.0f, 300.0f);
    unsee(1500.0f, 1500.0f);
    stepAt(5500); // 5,400 frames later: still remembered
    EXPECT_TRUE(remembers(tank));
    stepAt(5501);
    EXPECT_FALSE(remembers(tank));
    EXPECT_TRUE(remembers(hut));
    // Destroyed while nobody looks: the commander must not learn of it until the place is seen
    // again.
    harness.logic.destroyObject(hut);
    harness.logic.processDestroyList();
    stepAt(9000);
    ASSERT_EQ(m_commander->getSightings().size(), 1u) << "an unseen place keeps its structure";
    see(1500.0f, 1500.0f);
    stepAt(9001);
    EXPECT_TRUE(m_commander->getSightings().empty());

    // A unit whose remembered place comes into view while it stands elsewhere.
    Object* scout = enemy("Tank", 800.0f, 800.0f);
    see(800.0f, 800.0f);
    stepAt(9100);
    ASSERT_TRUE(remembers(scout));
    // View is lost before the tank moves; otherwise the sighting would follow it to the new place.
    unsee(800.0f, 800.0f);
    scout->setPosition({1200.0f, 800.0f, 0.0f});
    stepAt(9200);
    EXPECT_TRUE(remembers(scout));
    // The tank now stands 400 from the revealed point, well outside the radius of 100. Its old
    // place is seen empty, so it is forgotten after 200 frames instead of 5,400.
    see(800.0f, 800.0f);
    stepAt(9300);
    EXPECT_FALSE(remembers(scout));
}

TEST_F(CommanderSightingsTest, TheEnemyModelsFlagsAndItsLine)
{
    // A rush: one unit at the base's edge after the grace period, before frame 14,400.
    m_commander->placeBase({1000.0f, 1000.0f, 0.0f}, 300.0f);
    harness.logic.setGraceEndFrame(1800);
    enemy("Tank", 1690.0f, 1000.0f); // 690 from the centre: within 300 + 400
    see(1690.0f, 1000.0f);
    // The steps run backwards on purpose: 14,400 is already too late for a rush, and one frame
    // earlier, with nothing else changed, the flag is set.
    stepAt(14400);
    EXPECT_FALSE(m_commander->enemyRushes());
    stepAt(14399);
    EXPECT_TRUE(m_commander->enemyRushes());
    EXPECT_EQ(
        linesStarting("KIGEGNERMODELL "),
        (std::vector<std::string>{"KIGEGNERMODELL 14399 spieler 2 ansturm 1 einigeln 0 luft 0 tarnung 0 armee 900 "
                                  "luftwert 0 abwehr 0 getarnt 0"}));
    // No new rush can be noticed after frame 14,400, so the flag set at 14,399 lasts on its own.
    // It holds for 5,399 frames and ends at 5,400, which the last step checks.
    stepAt(14399 + 5399);
    EXPECT_TRUE(linesStarting("KIGEGNERMODELL ").empty()) << "no change, no line";
    unsee(1690.0f, 1000.0f);
    stepAt(14399 + 5400);
    EXPECT_FALSE(m_commander->enemyRushes());
    EXPECT_EQ(linesStarting("KIGEGNERMODELL ").size(), 1u) << "the flag's expiry is a change";
}

TEST_F(CommanderSightingsTest, DefencesAgainstTheSeenArmyMakeATurtle)
{
    // The Gun's 2,000 lies above the 1,333 of one Trooper and below the 2,233 of a Trooper with a
    // Tank. The Post falls one short of 2,000 and does not make a turtle even with no army in
    // sight.
    struct Case {
        const char* defence;
        int32_t troopers; // of 1,333 each
        bool withTank;    // + 900
        bool turtle;
    };
    // 2,000 against 1,333 turtles; against 1,333 + 900 it does not; 1,999 never.
    const Case cases[] = {{"Gun", 1, false, true}, {"Gun", 1, true, false}, {"Post", 0, false, false}};
    // Well past frame 14,400, so the rush flag plays no part in these cases.
    uint32_t frame = 20000;
    for (const Case& c : cases) {
        // A fresh commander for each case, so that neither sightings nor a flag still running from
        // the case before can decide the result.
        m_commander = std::make_unique<BasedCommander>(computer().getPlayerIndex(), 0, 2, &computer());
        std::vector<Object*> made{enemy(c.defence, 500.0f, 500.0f)};
        for (int32_t i = 0; i < c.troopers; ++i)
            made.push_back(enemy("Trooper", 520.0f, 500.0f));
        if (c.withTank)
            made.push_back(enemy("Tank", 500.0f, 520.0f));
        see(500.0f, 500.0f);
        stepAt(frame += 10);
        EXPECT_EQ(m_commander->enemyTurtles(), c.turtle) << c.defence << " " << c.troopers << " " << c.withTank;
        unsee(500.0f, 500.0f);
        // The objects are removed for good before the next case, since all cases use the same
        // spot.
        for (Object* object : made)
            harness.logic.destroyObject(object);
        harness.logic.processDestroyList();
    }
}

} // namespace

namespace {

using CommanderSharedTest = CommanderSightingsTest;

TEST_F(CommanderSharedTest, ArmyValuesCountAtLeastFiftyAndOnlyLivingMembers)
{
    // At a cost of 30 it lies under the floor and counts as 50, which makes a total of 50 + 900 +
    // 900 = 1,850 for the three.
    harness.load("Object Cheap\n  KindOf = INFANTRY CAN_ATTACK\n  BuildCost = 30\nEnd\n");
    Object* cheap = enemy("Cheap", 100.0f, 100.0f);
    Object* tank = enemy("Tank", 1100.0f, 100.0f);
    Object* gone = enemy("Tank", 600.0f, 900.0f);
    const std::vector<ObjectID> ids{cheap->getID(), tank->getID(), gone->getID()};
    // The radius of 10 around the cheap unit leaves both tanks outside: the total ignores the
    // radius, valueWithin does not.
    const AICommanderPlayer::ArmyValue before = AICommanderPlayer::armyValue(ids, {100.0f, 100.0f, 0.0f}, 10.0f);
    EXPECT_EQ(before.value, 50.0f + 900.0f + 900.0f);
    EXPECT_EQ(before.valueWithin, 50.0f);
    harness.logic.destroyObject(gone);
    harness.logic.processDestroyList();
    // The destroyed tank's id is still in the list and is passed over. The other tank stands
    // exactly 1,000 away and is counted, so the radius is inclusive.
    const AICommanderPlayer::ArmyValue after = AICommanderPlayer::armyValue(ids, {100.0f, 100.0f, 0.0f}, 1000.0f);
    EXPECT_EQ(after.value, 950.0f);
    EXPECT_EQ(after.valueWithin, 950.0f);
    // The centre is weighted by value, not by head count: (5,000 + 990,000) / 950 is about 1,047,
    // close to the tank, where a plain average would give 600.
    EXPECT_FLOAT_EQ(after.centre.x, (50.0f * 100.0f + 900.0f * 1100.0f) / 950.0f);
    EXPECT_FLOAT_EQ(after.centre.y, 100.0f);
}

TEST_F(CommanderSharedTest, TheBaseThreatWaitsForTheGracePeriodAndTheBaseCentre)
{
    enemy("Tank", 1100.0f, 1000.0f);
    enemy("Tank", 1000.0f, 1300.0f, uint64_t{1} << OBJECT_STATUS_STEALTHED); // unseen
    see(1100.0f, 1000.0f);
    see(1000.0f, 1300.0f);
    harness.logic.setGraceEndFrame(1800);
    // One frame before the grace period ends. The threat is 0 for two reasons in turn, first the
    // missing base centre and then the grace period, so each is checked apart.
    harness.logic.setFrame(1799);
    EXPECT_EQ(m_commander->ownBaseThreat(), 0.0f) << "no base centre";
    m_commander->placeBase({1000.0f, 1000.0f, 0.0f}, 100.0f);
    EXPECT_EQ(m_commander->ownBaseThreat(), 0.0f) << "the grace period";
    // The end frame itself is already outside the grace period. The stealthed tank adds nothing,
    // so the threat is 900 and not 1,800.
    harness.logic.setFrame(1800);
    EXPECT_EQ(m_commander->ownBaseThreat(), 900.0f);
    Coord3D centre{};
    // The tank is 100 away and the radius 50, so no value is found. The centre then falls back to
    // the given point, height included, rather than staying at zero.
    EXPECT_EQ(m_commander->enemyValueNear(computer(), {1000.0f, 1000.0f, 7.0f}, 50.0f, &centre), 0.0f);
    EXPECT_EQ(centre.x, 1000.0f) << "no value: the point itself";
    EXPECT_EQ(centre.z, 7.0f);
    unsee(1100.0f, 1000.0f);
    EXPECT_EQ(m_commander->ownBaseThreat(), 0.0f) << "a fogged enemy counts nothing";
}

TEST_F(CommanderSharedTest, LivingAlliesAreMutualAndHaveUnits)
{
    EXPECT_FALSE(m_commander->isLivingAlly(&human())) << "an enemy";
    // Each call sets one direction of the relationship. The conditions are met one after another,
    // so each check fails for exactly the reason that its message names.
    computer().setPlayerRelationship(&human(), ALLIES);
    EXPECT_FALSE(m_commander->isLivingAlly(&human())) << "one-sided";
    human().setPlayerRelationship(&computer(), ALLIES);
    EXPECT_FALSE(m_commander->isLivingAlly(&human())) << "no units";
    // enemy() just creates a unit for the human, who is an ally by now; this unit makes the ally a
    // living one.
    enemy("Tank", 100.0f, 100.0f);
    EXPECT_TRUE(m_commander->isLivingAlly(&human()));
    EXPECT_TRUE(m_commander->hasHumanAlly());
    EXPECT_FALSE(m_commander->isLivingAlly(&computer())) << "itself";
}

} // namespace

namespace {

TEST_F(CommanderSharedTest, AssignedUnitsAreNeverAvailable)
{
    GameTeam* home = defaultTeam(computer());
    BasedCommander& self = *m_commander;
    const auto rover = [&] { return harness.create("Rover", home); };
    // Made before the team is activated and available afterwards without being made anew: the
    // team's state is looked up when the question is asked.
    Object* free = rover();
    EXPECT_FALSE(self.isAvailableCombatUnit(*free)) << "its team is not active yet";
    home->setActive();
    EXPECT_TRUE(self.isAvailableCombatUnit(*free));
    EXPECT_FALSE(self.isAssignedUnit(free->getID()));

    // Every assignment list takes a unit.
    struct Case {
        const char* task;
        std::function<void(ObjectID)> assign;
    };
    // Each entry writes straight into one of the commander's assignment members, either a list or
    // a single id. A new kind of assignment needs an entry here.
    const Case cases[] = {
        {"help", [&](ObjectID id) { self.m_helpUnits.push_back(id); }},
        {"attack", [&](ObjectID id) { self.m_attackUnits.push_back(id); }},
        {"raid transport", [&](ObjectID id) { self.m_raidTransportId = id; }},
        {"raid rider", [&](ObjectID id) { self.m_raidRiders.push_back(id); }},
        {"scout", [&](ObjectID id) { self.m_scoutId = id; }},
    };
    // A new unit each time, so a unit taken by an earlier case cannot make a later one pass.
    for (const Case& c : cases) {
        Object* unit = rover();
        c.assign(unit->getID());
        EXPECT_TRUE(self.isAssignedUnit(unit->getID())) << c.task;
        EXPECT_FALSE(self.isAvailableCombatUnit(*unit)) << c.task;
    }
    // Both single slots are emptied before the check. INVALID_ID is their empty value, and
    // comparing an id with an empty slot must not count as a match.
    self.m_raidTransportId = INVALID_ID;
    self.m_scoutId = INVALID_ID;
    EXPECT_FALSE(self.isAssignedUnit(INVALID_ID)) << "no transport or scout is no assignment of id 0";

    Object* flyer = harness.create("Flyer", home);
    EXPECT_FALSE(self.isAvailableCombatUnit(*flyer)) << "aircraft";
    Object* stunned = rover();
    stunned->setDisabled(DISABLED_EMP);
    EXPECT_FALSE(self.isAvailableCombatUnit(*stunned)) << "disabled";
    Object* theirs = harness.create("Rover", defaultTeam(human()));
    EXPECT_FALSE(self.isAvailableCombatUnit(*theirs)) << "another player's";
}

TEST_F(CommanderSharedTest, TheSightingNearABeaconIsTheNearestWithin350)
{
    BasedCommander& self = *m_commander;
    self.m_followBeaconPosition = {1000.0f, 1000.0f, 0.0f};
    // Writes sightings directly, without objects or view, so that distances, owners and ids can be
    // chosen freely.
    const auto remember = [&](uint32_t id, int32_t owner, float x, float y, bool structure) {
        AICommanderPlayer::Sighting sighting;
        sighting.id = static_cast<ObjectID>(id);
        sighting.ownerIndex = owner;
        sighting.position = {x, y, 0.0f};
        sighting.isStructure = structure;
        self.m_sightings.push_back(sighting);
    };
    remember(9, 1, 1350.0f, 1000.0f, true);  // 350 away: outside
    remember(8, 2, 1010.0f, 1000.0f, false); // another player's
    remember(7, 1, 1000.0f, 1300.0f, false);
    remember(5, 1, 1300.0f, 1000.0f, true); // as near as 7: the lower id wins
    Coord3D position{};
    ObjectID id = INVALID_ID;
    // Sightings 7 and 5 are both 300 away. 5 was added last, so it wins by its id and not by its
    // place in the list.
    ASSERT_TRUE(self.findSightingNearBeacon(human(), position, id));
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(position.x, 1300.0f);
    // Takes away 5 and then 7. What is left is 9 at exactly 350, which is outside because the
    // limit is exclusive, and 8, which belongs to player 2.
    self.m_sightings.pop_back();
    self.m_sightings.pop_back();
    EXPECT_FALSE(self.findSightingNearBeacon(human(), position, id)) << "only one at exactly 350";
}

TEST_F(CommanderSharedTest, ReleasedUnitsGoHomeRecruitable)
{
    defaultTeam(computer())->setActive();
    BasedCommander& self = *m_commander;
    Object* first = own("Rover", 100.0f, 100.0f);
    Object* second = own("Rover", 200.0f, 100.0f);
    Object* theirs = harness.create("Rover", defaultTeam(human()));
    // The list mixes in an id without an object and a unit of the human. Both have to be passed
    // over without stopping the release of the units after them.
    std::vector<ObjectID> ids{first->getID(), static_cast<ObjectID>(4711), theirs->getID(), second->getID()};
    self.placeBase({1000.0f, 900.0f, 0.0f}, 300.0f);
    self.releaseAttackUnits(ids);
    EXPECT_TRUE(ids.empty());
    for (Object* unit : {first, second}) {
        const TestAIUpdate& ai = aiOf(unit);
        EXPECT_TRUE(ai.recruitable);
        ASSERT_EQ(ai.commands.size(), 1u);
        EXPECT_EQ(ai.commands[0].command, AICMD_ATTACK_MOVE_TO_POSITION);
        EXPECT_EQ(ai.commands[0].source, CMD_FROM_AI);
        EXPECT_EQ(ai.commands[0].integer, 2147483647);
        EXPECT_EQ(ai.commands[0].position.x, 1000.0f);
        EXPECT_EQ(ai.commands[0].position.y, 900.0f);
    }
    EXPECT_TRUE(aiOf(theirs).commands.empty()) << "another player's unit stays";
    EXPECT_FALSE(aiOf(theirs).recruitable);

    // Without a base centre the units idle.
    auto homeless = std::make_unique<BasedCommander>(computer().getPlayerIndex(), 0, 2, &computer());
    ids = {first->getID()};
    homeless->releaseAttackUnits(ids);
    // The command from the first release is still recorded, so the idle command is the second
    // entry.
    ASSERT_EQ(aiOf(first).commands.size(), 2u);
    EXPECT_EQ(aiOf(first).commands[1].command, AICMD_IDLE);
    EXPECT_EQ(aiOf(first).commands[1].source, CMD_FROM_AI);
}

TEST_F(CommanderSharedTest, ANewBeaconReplacesTheOldOneAndItsCaptionIsQueued)
{
    // Called before the first beacon is placed, because objects made earlier would have no
    // drawable.
    withDrawables();
    BasedCommander& self = *m_commander;
    harness.logic.setFrame(400);
    self.placeBeacon({500.0f, 600.0f, 0.0f}, 0, 0);
    const ObjectID first = self.m_ownBeaconId;
    ASSERT_NE(first, INVALID_ID);
    EXPECT_TRUE(AICommanderPlayer::isBeaconOfPlayer(*harness.logic.findObjectByID(first), computer()));
    EXPECT_FALSE(AICommanderPlayer::isBeaconOfPlayer(*harness.logic.findObjectByID(first), human()));
    EXPECT_TRUE(harness.client.interfaceRequests.empty()) << "the caption waits in the queue";
    // Placing the beacon queues the caption, and the flush carries it out. The request names the
    // beacon by its id.
    harness.queue.flush();
    EXPECT_NE(std::find(harness.client.interfaceRequests.begin(), harness.client.interfaceRequests.end(),
                        "caption " + std::to_string(first) + " ORV:AIBeaconAttack"),
              harness.client.interfaceRequests.end());

    harness.logic.setFrame(401);
    self.placeBeacon({-50.0f, 700.0f, 0.0f}, 2, 1001);
    // The old beacon can still be found because no destroy list has been processed yet; it is
    // merely marked as destroyed.
    EXPECT_TRUE(harness.logic.findObjectByID(first)->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_EQ(self.getOwnBeaconKind(), 2);
    const Object* second = harness.logic.findObjectByID(self.m_ownBeaconId);
    ASSERT_NE(second, nullptr);
    // Replacing writes the removal before the new placement. The x is read back from the beacon,
    // since the point at -50 was moved into the map, and is cut to a whole number as in the line.
    EXPECT_EQ(linesStarting("KIMARKIERUNG "),
              (std::vector<std::string>{"KIMARKIERUNG 400 spieler 2 setzt angriff ort 500 600",
                                        "KIMARKIERUNG 401 spieler 2 entfernt ersetzt",
                                        "KIMARKIERUNG 401 spieler 2 setzt rueckzug ort " +
                                            std::to_string(static_cast<int>(second->getPosition()->x)) + " 700"}));
    EXPECT_GE(second->getPosition()->x, 0.0f) << "moved into the map";

    // A vanished beacon is still reported removed.
    harness.logic.destroyObject(harness.logic.findObjectByID(self.m_ownBeaconId));
    harness.logic.processDestroyList();
    self.removeBeacon("abgelaufen");
    EXPECT_EQ(self.m_ownBeaconId, INVALID_ID);
    EXPECT_EQ(linesStarting("KIMARKIERUNG "),
              (std::vector<std::string>{"KIMARKIERUNG 401 spieler 2 entfernt abgelaufen"}));

    // The human's faction has no beacon type.
    BasedCommander other(human().getPlayerIndex(), 0, 2, &human());
    other.placeBeacon({500.0f, 600.0f, 0.0f}, 1, 0);
    EXPECT_EQ(other.m_ownBeaconId, INVALID_ID);
    EXPECT_EQ(linesStarting("KIMARKIERUNG "),
              (std::vector<std::string>{"KIMARKIERUNG 401 spieler 1 setzen_fehlgeschlagen hilfe"}));
}

} // namespace
