// The commander opponent's frame: the switched-off features line, the decision steps by difficulty,
// the opening by starting money and personality, the player's choice of opponent, and the save block.

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tests;

class CommanderFixture : public ::testing::Test, public MissionOpponentFixture {
protected:
    CommanderFixture()
    {
        m_previousSetup = TheGameInfo;
        twoSides();
    }
    ~CommanderFixture() override
    {
        computer().installComputerOpponent(nullptr);
        TheGameInfo = m_previousSetup;
    }
    // A game setup with this starting money for the commanders made from now on.
    void useSetup(uint32_t money, std::optional<uint32_t> featuresOff = std::nullopt)
    {
        m_setup = std::make_unique<SkirmishGameInfo>();
        m_setup->setStartingMoney(Money(money, 0));
        if (featuresOff)
            m_setup->setAiFeaturesOff(*featuresOff);
        TheGameInfo = m_setup.get();
    }
    // A commander for the computer (player 2), made at the current frame.
    AICommanderPlayer& commander(int32_t personality = 0, int32_t difficulty = 2)
    {
        auto made = std::make_unique<AICommanderPlayer>(computer().getPlayerIndex(), personality, difficulty, &computer());
        made->setPersonality(personality);
        AICommanderPlayer& kept = *made;
        computer().installComputerOpponent(std::move(made));
        return kept;
    }
    // Another commander of the computer, not installed (it lives as long as the test).
    AICommanderPlayer& spare()
    {
        m_spares.push_back(std::make_unique<AICommanderPlayer>(computer().getPlayerIndex(), 0, 2, &computer()));
        return *m_spares.back();
    }
    // Updates frame by frame up to `last`; the frames whose update took a decision step.
    std::vector<uint32_t> run(AICommanderPlayer& player, uint32_t last)
    {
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
    std::vector<std::string> linesStarting(const char* prefix)
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines())
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    PlannerLog log;

private:
    std::vector<std::unique_ptr<AICommanderPlayer>> m_spares;
    GameInfo* m_previousSetup = nullptr;
    std::unique_ptr<SkirmishGameInfo> m_setup;
};

using CommanderFrameTest = CommanderFixture;

TEST_F(CommanderFrameTest, TheSwitchedOffFeaturesAreLoggedFromTheSetupsWord)
{
    commander();
    EXPECT_EQ(linesStarting("KIOHNE "), (std::vector<std::string>{"KIOHNE 0 spieler 2 teile 14336"}));

    log.global.aiFeaturesOff = 0; // every feature on: no line
    commander();
    EXPECT_TRUE(linesStarting("KIOHNE ").empty());

    // A setup carries the host's word, whatever this machine's switches say.
    useSetup(10000, 0x40);
    commander();
    EXPECT_EQ(linesStarting("KIOHNE "), (std::vector<std::string>{"KIOHNE 0 spieler 2 teile 64"}));
}

TEST_F(CommanderFrameTest, DecisionStepsComeSixtyFramesPlusTheIndexAfterCreationThenByDifficulty)
{
    AICommanderPlayer& hard = commander(0, 2);
    EXPECT_EQ(run(hard, 200), (std::vector<uint32_t>{62, 122, 182}));

    harness.logic.setFrame(1000);
    AICommanderPlayer& easy = commander(0, 0);
    EXPECT_EQ(run(easy, 1400), (std::vector<uint32_t>{1062, 1302}));
}

TEST_F(CommanderFrameTest, TheOpeningNamesTheMoneyClassAndThePersonalityOnce)
{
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
    for (const Case& c : cases) {
        if (c.money)
            useSetup(*c.money);
        else
            TheGameInfo = nullptr;
        harness.logic.setFrame(0);
        AICommanderPlayer& player = commander();
        run(player, 200);
        EXPECT_TRUE(player.isOpeningDone());
        EXPECT_EQ(linesStarting("KIEROEFFNUNG "), (std::vector<std::string>{c.line})) << c.line;
        EXPECT_TRUE(linesStarting("KIPERSOENLICHKEIT ").empty());
    }

    harness.logic.setFrame(0);
    AICommanderPlayer& turtle = commander(3);
    run(turtle, 200);
    EXPECT_EQ(linesStarting("KIPERSOENLICHKEIT "), (std::vector<std::string>{"KIPERSOENLICHKEIT 62 spieler 2 art igel"}));
    turtle.setPersonality(4);
    EXPECT_EQ(turtle.getCommanderPersonality(), 0);
}

TEST_F(CommanderFrameTest, ASkirmishComputerOfKindOneGetsTheCommander)
{
    computer().setPlayerType(PLAYER_COMPUTER, true, AIPlayer::KIND_COMMANDER, 3);
    auto* made = dynamic_cast<AICommanderPlayer*>(computer().getComputerOpponent());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getCommanderPersonality(), 3);
    EXPECT_EQ(computer().getPersonality(), 3);
    computer().setPlayerType(PLAYER_COMPUTER, true, 0, 0);
    EXPECT_EQ(dynamic_cast<AICommanderPlayer*>(computer().getComputerOpponent()), nullptr);
    EXPECT_NE(dynamic_cast<AISkirmishPlayer*>(computer().getComputerOpponent()), nullptr);
}

using CommanderSaveTest = CommanderFixture;

std::vector<uint8_t> savedBlock(AIPlayer& player)
{
    SaveMemoryXfer out;
    player.xfer(out);
    return out.bytes();
}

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
    AICommanderPlayer& original = commander(2);
    run(original, 100); // the planner has started and applied, the first step has run
    ASSERT_TRUE(original.planner().isResultValid());
    const std::vector<uint8_t> bytes = savedBlock(original);
    EXPECT_EQ(bytes[0], 20);

    AICommanderPlayer& loaded = spare();
    ASSERT_EQ(loadBlock(loaded, bytes), XFER_STATUS_OK);
    EXPECT_EQ(savedBlock(loaded), bytes);
    EXPECT_EQ(loaded.getNextStepFrame(), original.getNextStepFrame());
    EXPECT_EQ(loaded.getCommanderPersonality(), 2);
    EXPECT_EQ(loaded.planner().appliedResult().inputChecksum, original.planner().appliedResult().inputChecksum);
    EXPECT_FALSE(loaded.isOpeningDone()) << "the opening is written again after a load";

    // Version 19: without the air share and the guards (a float and an empty list).
    std::vector<uint8_t> older(bytes.begin(), bytes.end() - 6);
    older[0] = 19;
    ASSERT_EQ(loadBlock(spare(), older), XFER_STATUS_OK);

    // Version 1: the skirmish block, then the help fields with an empty unit list.
    SaveMemoryXfer skirmish;
    original.AISkirmishPlayer::xfer(skirmish);
    const std::size_t skirmishBytes = skirmish.bytes().size();
    std::vector<uint8_t> first(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(1 + skirmishBytes + 58));
    first[0] = 1;
    AICommanderPlayer& fromFirst = spare();
    ASSERT_EQ(loadBlock(fromFirst, first), XFER_STATUS_OK);
    EXPECT_EQ(fromFirst.getNextStepFrame(), original.getNextStepFrame());
    EXPECT_FALSE(fromFirst.planner().isResultValid()) << "no planner block before version 5";

    // A list count beyond the block, a beacon kind outside 0..3.
    std::vector<uint8_t> longList = bytes;
    const uint16_t many = 60000;
    std::memcpy(longList.data() + 1 + skirmishBytes + 56, &many, 2);
    EXPECT_EQ(loadBlock(spare(), longList), XFER_STATUS_BAD_VALUE);
    std::vector<uint8_t> badKind = bytes;
    const int32_t kind = 4;
    std::memcpy(badKind.data() + badKind.size() - 14, &kind, 4);
    EXPECT_EQ(loadBlock(spare(), badKind), XFER_STATUS_BAD_VALUE);
    const int32_t retreat = 2;
    std::memcpy(badKind.data() + badKind.size() - 14, &retreat, 4);
    AICommanderPlayer& retreating = spare();
    ASSERT_EQ(loadBlock(retreating, badKind), XFER_STATUS_OK);
    EXPECT_EQ(retreating.getOwnBeaconKind(), 2);
}

} // namespace
