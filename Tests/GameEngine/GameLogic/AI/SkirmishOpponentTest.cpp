// The skirmish opponent: the enemy choice, the base layout turned about its command centre, base
// defences along the approach paths (their angle bounds and the bounded search), the specific-building
// request, and the save block (round trip, the first version, a refused enemy index).

#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AISkirmishPlayer.h"
#include "GameEngine/GameLogic/Object/Interfaces/DozerAIInterface.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Adds three structure types and a skirmish opponent to the shared fixture. Hall is a command
// centre, Post a plain structure of radius 10, and Flag has radius 0, which leaves the defence
// search no step. Tests call twoSides() and set the relations first, then go through skirmish().
class SkirmishFixture : public MissionOpponentFixture {
public:
    SkirmishFixture()
    {
        harness.load(
            "Object Hall\n  KindOf = STRUCTURE COMMANDCENTER\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\nEnd\n"
            "Object Post\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\nEnd\n"
            "Object Flag\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 0\nEnd\n");
    }
    // The computer plays as a skirmish opponent.
    AISkirmishPlayer& skirmish()
    {
        // The opponent is made at the first call and reused after that, so its enemy, angles and
        // counters carry over within a test. A test that needs a clean state makes its own
        // AISkirmishPlayer.
        if (m_skirmish == nullptr) {
            auto made = std::make_unique<AISkirmishPlayer>(computer().getPlayerIndex(), 0, 0, 1, &computer());
            // The raw pointer has to be taken before the move, which leaves made empty. Ownership
            // goes to the computer player, so the pointer is good while that player keeps the
            // opponent.
            m_skirmish = made.get();
            computer().installComputerOpponent(std::move(made));
        }
        return *m_skirmish;
    }
    static BuildListInfo* entry(const char* type, float x, float y)
    {
        auto* made = new BuildListInfo();
        made->templateName = AsciiString(type);
        made->location = {x, y, 0.0f};
        return made;
    }

private:
    AISkirmishPlayer* m_skirmish = nullptr;
};

class SkirmishOpponentTest : public ::testing::Test, public SkirmishFixture {};

TEST_F(SkirmishOpponentTest, AloneWithAlliesItKeepsNoEnemyAndNamesTheFirstHuman)
{
    twoSides();
    computer().setPlayerRelationship(&human(), ALLIES);
    harness.create("Soldier", defaultTeam(human()));
    // This call does the choosing, at frame 0. Finding nobody still counts as a choice, so the
    // next one is due at 150 and not at the next query. enemyPlayerIndex() falls back to the human
    // even though that player is an ally.
    EXPECT_EQ(skirmish().getAIEnemy(), nullptr);
    EXPECT_EQ(skirmish().getCurrentAIEnemy(), nullptr);
    EXPECT_EQ(skirmish().enemyPlayerIndex(), human().getPlayerIndex());
    EXPECT_EQ(skirmish().getNextEnemyChoiceFrame(), 150u);
}

TEST_F(SkirmishOpponentTest, AnEnemyThatCanStillFightIsChosenAndKept)
{
    twoSides();
    computer().setPlayerRelationship(&human(), ENEMIES);
    harness.create("Hall", defaultTeam(human()));
    harness.create("Soldier", defaultTeam(human()));
    EXPECT_EQ(skirmish().getAIEnemy(), &human());
    EXPECT_TRUE(saw("PlyrComputer acquiring target enemy player: PlyrHuman"));
}

TEST_F(SkirmishOpponentTest, EqualDistancesGoToTheFirstInPlayerOrderAndAFarEnemyOnlyWithoutOthers)
{
    twoSides([&] { addSide("PlyrThird", true); });
    GamePlayer& third = *players.playerAt(3);
    for (GamePlayer* enemy : {&human(), &third})
        computer().setPlayerRelationship(enemy, ENEMIES);
    // The third player has only a structure that is neither a prerequisite nor a command centre.
    harness.create("Post", defaultTeam(third))->setPosition({100.0f, 0.0f, 0.0f});
    // The human owns nothing yet and the third player just one Post, so neither can fight; the
    // Post still makes its owner the fallback.
    EXPECT_EQ(skirmish().getAIEnemy(), &third) << "a far enemy when no other qualifies";

    // The choice made at frame 0 stands until frame 150. Without this jump getAIEnemy would go on
    // returning the third player, whatever the human gets below.
    harness.logic.setFrame(150);
    Object* near = harness.create("Hall", defaultTeam(human()));
    near->setPosition({0.0f, 100.0f, 0.0f});
    harness.create("Soldier", defaultTeam(human()));
    harness.create("Soldier", defaultTeam(third));
    EXPECT_EQ(skirmish().getAIEnemy(), &human()) << "the one that can still fight";

    // Both at the same distance from the base centre (0, 0): the first in player order.
    AISkirmishPlayer fresh(computer().getPlayerIndex(), 0, 0, 1, &computer());
    // fresh has no earlier enemy to keep, so distance and order decide. The Halls stand at (0,
    // 100) and (100, 0), both 100 from the base centre, and the tie goes to the human.
    Object* other = harness.create("Hall", defaultTeam(third));
    other->setPosition({100.0f, 0.0f, 0.0f});
    EXPECT_EQ(fresh.getAIEnemy(), &human());
}

TEST_F(SkirmishOpponentTest, TheBuildListTurnsAboutItsCommandCentreOntoTheOldCentresSpot)
{
    twoSides();
    // The turn of 3 pi / 4 expected below belongs to this flag being off, so a changed default
    // stops the test here.
    ASSERT_FALSE(harness.ai.data.rotateSkirmishBases);
    Object* old = harness.create("Hall", defaultTeam(computer()));
    old->setPosition({100.0f, 50.0f, 0.0f});
    BuildListInfo* list = entry("Hall", 10.0f, 10.0f);
    list->appendToList(entry("Post", 20.0f, 10.0f));
    list->appendToList(entry("NoSuchType", 20.0f, 10.0f));
    skirmish().adjustBuildList(list);
    EXPECT_TRUE(old->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_TRUE(list->isInitiallyBuilt);
    EXPECT_FLOAT_EQ(list->location.x, 100.0f);
    EXPECT_FLOAT_EQ(list->location.y, 50.0f);
    // 10 units along x turned by 3 pi / 4.
    EXPECT_NEAR(list->getNext()->location.x, 100.0f - 7.0710678f, 1e-4f);
    // The cosine and sine of 3 pi / 4 are -0.7071 and 0.7071, so Post's offset (10, 0) from the
    // Hall entry becomes (-7.07, 7.07) and Post ends near (92.93, 57.07).
    EXPECT_NEAR(list->getNext()->location.y, 50.0f + 7.0710678f, 1e-4f);
    EXPECT_FLOAT_EQ(list->getNext()->getNext()->location.x, 20.0f) << "an entry of no known type stays";
    delete list;
}

TEST_F(SkirmishOpponentTest, PastAThirdOfPiEachCallTriesAtMostOneNegativePlace)
{
    twoSides();
    harness.ai.data.skirmishBaseDefenseExtraDistance = 100.0f; // step 4 x 10 / (2 pi 100) x 2 pi = 0.4
    skirmish().buildAIBaseDefenseStructure(AsciiString("Post"), false);
    // 0, -0.4, 0.4, -0.8, 0.8, -1.2 tried; 1.2 lies beyond pi / 3.
    EXPECT_EQ(skirmish().getCenterDefenseCount(), 6);
    // 1.2 is past pi / 3 (about 1.047) and is not tried, yet the positive angle moves one more
    // step, to 1.6. The negative side was not stopped at -1.2, which is the sixth place counted.
    EXPECT_NEAR(skirmish().getCenterAnglePositive(), 1.6f, 1e-5f);
    int32_t before = skirmish().getCenterDefenseCount();
    for (int call = 0; call < 3; ++call) {
        skirmish().buildAIBaseDefenseStructure(AsciiString("Post"), false);
        EXPECT_LE(skirmish().getCenterDefenseCount() - before, 1) << call;
        before = skirmish().getCenterDefenseCount();
    }
    EXPECT_EQ(computer().getBuildList(), nullptr) << "no place was legal";
}

TEST_F(SkirmishOpponentTest, ADefenceSearchWithoutAFiniteStepEndsAtOnce)
{
    twoSides();
    struct Case {
        const char* type;
        float extraDistance;
    };
    // The step is 4 x radius / distance. Flag gives 0 / 100 = 0, which would not advance the
    // angle; Post gives 40 / 0 = infinity, 40 / -5 = -8, which runs the wrong way, and NaN, which
    // compares false with each bound.
    for (const Case& c : {Case{"Flag", 100.0f}, Case{"Post", 0.0f}, Case{"Post", -5.0f},
                          Case{"Post", std::numeric_limits<float>::quiet_NaN()}}) {
        harness.ai.data.skirmishBaseDefenseExtraDistance = c.extraDistance;
        AISkirmishPlayer opponent(computer().getPlayerIndex(), 0, 0, 1, &computer());
        opponent.buildAIBaseDefenseStructure(AsciiString(c.type), false);
        EXPECT_EQ(opponent.getCenterDefenseCount(), 0) << c.type << " " << c.extraDistance;
    }
    // No flank waypoints: no flank defence.
    harness.ai.data.skirmishBaseDefenseExtraDistance = 100.0f;
    // The distance gives a valid step again, so the count of 0 comes from the missing waypoints
    // and not from the step check.
    skirmish().buildAIBaseDefenseStructure(AsciiString("Post"), true);
    EXPECT_EQ(skirmish().getFlankDefenseCount(), 0);
}

// Every place is legal.
class OpenGroundAssistant : public BarracksAssistant {
public:
    // The arguments are ignored, so a search accepts the first place it tries and the resulting
    // position shows the aim itself.
    int32_t checkPlacement(const Coord3D&, const ThingTemplate*, float, uint32_t, const Object*, const Player*) override
    {
        return LBC_OK;
    }
};

TEST_F(SkirmishOpponentTest, WithoutPathWaypointsTheCentreAimsAtTheEnemysStructuresAndNoFlankIsDefended)
{
    OpenGroundAssistant open;
    TheBuildAssistant = &open;
    twoSides([&] { addSide("PlyrThird", true); });
    GamePlayer& third = *players.playerAt(3);
    // The first human is the ally at (0, 100), the enemy stands at (100, 0). Aiming at the wrong
    // one would put the defence near (0, 200) instead of (200, 0).
    computer().setPlayerRelationship(&human(), ALLIES);
    computer().setPlayerRelationship(&third, ENEMIES);
    // The first human (an ally) north, the enemy east of the base centre (0, 0).
    harness.create("Hall", defaultTeam(human()))->setPosition({0.0f, 100.0f, 0.0f});
    harness.create("Hall", defaultTeam(third))->setPosition({100.0f, 0.0f, 0.0f});
    harness.create("Soldier", defaultTeam(third));
    ASSERT_EQ(skirmish().getAIEnemy(), &third);
    harness.ai.data.skirmishBaseDefenseExtraDistance = 200.0f;
    // The flank is asked for first, while the build list is still empty, so the entry found later
    // must come from the centre call.
    skirmish().buildAIBaseDefenseStructure(AsciiString("Post"), true);
    EXPECT_EQ(skirmish().getFlankDefenseCount(), 0);
    EXPECT_EQ(computer().getBuildList(), nullptr) << "no flank defence";
    skirmish().buildAIBaseDefenseStructure(AsciiString("Post"), false);
    const BuildListInfo* placed = computer().getBuildList();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->templateName, AsciiString("Post"));
    EXPECT_TRUE(placed->priorityBuild);
    // The first angle tried is the aim, 0 for an enemy due east, which gives 200 x (cos 0, sin 0)
    // = (200, 0) from the base centre.
    EXPECT_NEAR(placed->location.x, 200.0f, 1e-3f) << "200 towards the enemy's structures";
    EXPECT_NEAR(placed->location.y, 0.0f, 1e-3f);
    // open is a local object, so the global has to point back at the fixture's assistant before
    // the test ends.
    TheBuildAssistant = &assistant;
}

TEST_F(SkirmishOpponentTest, AnUnknownBuildingIsReportedAndChangesNothing)
{
    twoSides();
    computer().setBuildList(entry("Post", 0.0f, 0.0f));
    skirmish().buildSpecificAIBuilding(AsciiString("Tower"));
    EXPECT_TRUE(saw("Error - could not find building 'Tower' in the building template list."));
    EXPECT_FALSE(computer().getBuildList()->priorityBuild);
    skirmish().buildSpecificAIBuilding(AsciiString("Post"));
    EXPECT_TRUE(saw("Queueing building 'Post' for construction."));
    EXPECT_TRUE(computer().getBuildList()->priorityBuild);
    // The single Post entry was marked by the request before, so no instance is left to queue and
    // the answer is a warning.
    skirmish().buildSpecificAIBuilding(AsciiString("Post"));
    EXPECT_TRUE(saw("Warning - all instances of building 'Post' are already built or queued for build, not queueing."));
}

// A dozer that starts whatever it is told to build at once, as a structure under construction.
class TestBuilderAI : public TestAIUpdate, public DozerAIInterface {
    MODULE_GLUE(TestBuilderAI, TestAIUpdateData)
public:
    TestBuilderAI(Thing* thing, const ModuleData* data) : TestAIUpdate(thing, data) {}
    DozerAIInterface* getDozerInterface() override { return this; }
    // Place, player and flag are ignored; the callback decides what comes to stand. Without a
    // callback nothing is built and the caller gets null.
    Object* buildStructureAt(const ThingTemplate* what, const Coord3D&, float, Player*, bool) override
    {
        return build ? build(what) : nullptr;
    }
    // These three answers describe an idle dozer, so a job just started does not keep it from the
    // next one.
    int32_t getCurrentTask() const override { return DOZER_TASK_INVALID; }
    bool isTaskPending(int32_t) const override { return false; }
    bool isAnyTaskPending() const override { return false; }
    void cancelTask(int32_t) override {}

    // Static because the modules are created from the object definition, where a test has no
    // instance to give a callback to. One callback serves every builder, and it must be cleared at
    // the end of a test whose locals it captures.
    static inline std::function<Object*(const ThingTemplate*)> build;
};

TEST_F(SkirmishOpponentTest, WithoutPowerAndNoPlantUnderConstructionThePowerEntryGoesBeforeAPriorityEntry)
{
    // The registry is shared by the tests of one run and two of them need this row, so it is added
    // when still absent.
    if (!theMemoryPoolRegistry().hasPoolSizeRow("TestBuilderAI"))
        theMemoryPoolRegistry().addPoolSizeRow("TestBuilderAI", 64, 64);
    harness.modules.registerModuleKind(&TestBuilderAI::createInstance, &createModuleDataOf<TestAIUpdateData>,
                                       MODULE_KIND_BEHAVIOR, "TestBuilderAI", MODULE_IFACE_UPDATE);
    harness.load("Object Builder\n  KindOf = DOZER\n  Behavior = TestBuilderAI ModuleTag_AI\n  End\nEnd\n"
                 "Object Plant\n  KindOf = STRUCTURE FS_POWER\nEnd\n"
                 "Object Mill\n  KindOf = STRUCTURE FS_POWER CASH_GENERATOR\nEnd\n");
    OpenGroundAssistant open;
    TheBuildAssistant = &open;
    std::vector<std::string> started;
    // The new object stands under construction, which is the state the power rule looks for: once
    // Plant is started, the opponent may turn to the priority entry. started records the order.
    TestBuilderAI::build = [&](const ThingTemplate* thing) {
        started.push_back(thing->getName().str());
        return harness.create(thing->getName().str(), defaultTeam(computer()),
                              objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    };
    twoSides();
    computer().depositMoney(100000, false);
    computer().getEnergy().adjustConsumption(5);
    ASSERT_FALSE(computer().hasSufficientPower());
    harness.create("Builder", defaultTeam(computer()));
    // A cash generator that also makes power is no power plant.
    BuildListInfo* list = entry("Mill", 0.0f, 40.0f);
    list->appendToList(entry("Post", 0.0f, 80.0f));
    list->appendToList(entry("Plant", 0.0f, 120.0f));
    for (BuildListInfo* e = list; e != nullptr; e = e->getNext())
        e->numRebuilds = 1;
    // Plant has a rival on each count: Mill is first in the list and Post has the priority. Last
    // and unmarked, Plant can be started first just through the power rule.
    list->getNext()->priorityBuild = true;
    computer().setBuildList(list);
    // The plant first; once it stands under construction the priority entry comes next.
    for (uint32_t frame = 0; frame < 6000 && started.size() < 2; ++frame) {
        harness.logic.setFrame(frame);
        skirmish().update();
    }
    EXPECT_EQ(started, (std::vector<std::string>{"Plant", "Post"}));
    TestBuilderAI::build = nullptr;
    TheBuildAssistant = &assistant;
}

// The skirmish opponent's team step comes every 60 frames (a mission opponent's every 150).
TEST_F(SkirmishOpponentTest, TheTeamStepComesEverySixtyFrames)
{
    twoSides();
    // 400 frames cover several steps of 60 and also two of 150, so either interval would show as
    // the greatest timer value seen.
    int32_t longest = 0;
    for (uint32_t frame = 0; frame < 400; ++frame) {
        harness.logic.setFrame(frame);
        skirmish().update();
        longest = std::max(longest, skirmish().getTeamTimer());
    }
    EXPECT_EQ(longest, 60);
}

// With power enough, the first buildable entry of the list asked for is started, not a later one.
TEST_F(SkirmishOpponentTest, TheFirstBuildableEntryIsStartedFirst)
{
    if (!theMemoryPoolRegistry().hasPoolSizeRow("TestBuilderAI"))
        theMemoryPoolRegistry().addPoolSizeRow("TestBuilderAI", 64, 64);
    harness.modules.registerModuleKind(&TestBuilderAI::createInstance, &createModuleDataOf<TestAIUpdateData>,
                                       MODULE_KIND_BEHAVIOR, "TestBuilderAI", MODULE_IFACE_UPDATE);
    harness.load("Object Builder\n  KindOf = DOZER\n  Behavior = TestBuilderAI ModuleTag_AI\n  End\nEnd\n"
                 "Object Fence\n  KindOf = STRUCTURE\nEnd\n");
    OpenGroundAssistant open;
    TheBuildAssistant = &open;
    std::vector<std::string> started;
    TestBuilderAI::build = [&](const ThingTemplate* thing) {
        started.push_back(thing->getName().str());
        return harness.create(thing->getName().str(), defaultTeam(computer()),
                              objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    };
    twoSides();
    computer().depositMoney(100000, false);
    // A power shortage would bring the power rule into play; ruling it out here leaves the list
    // order as the thing tested.
    ASSERT_TRUE(computer().hasSufficientPower());
    harness.create("Builder", defaultTeam(computer()));
    BuildListInfo* list = entry("Fence", 0.0f, 40.0f);
    list->appendToList(entry("Post", 0.0f, 80.0f));
    for (BuildListInfo* e = list; e != nullptr; e = e->getNext()) {
        e->numRebuilds = 1;
        e->priorityBuild = true;
    }
    computer().setBuildList(list);
    for (uint32_t frame = 0; frame < 6000 && started.empty(); ++frame) {
        harness.logic.setFrame(frame);
        skirmish().update();
    }
    EXPECT_EQ(started, (std::vector<std::string>{"Fence"}));
    TestBuilderAI::build = nullptr;
    TheBuildAssistant = &assistant;
}

// --- Save -------------------------------------------------------------------------------------------

class SkirmishOpponentSaveTest : public ::testing::Test, public SkirmishFixture {
protected:
    // The computer against the human, its enemy chosen.
    void chosenEnemy()
    {
        twoSides();
        computer().setPlayerRelationship(&human(), ENEMIES);
        harness.create("Hall", defaultTeam(human()));
        harness.create("Soldier", defaultTeam(human()));
        // The query itself makes the choice, which sets both the enemy and the next choice frame
        // that the tests then save. A failed ASSERT leaves this helper but not the test that
        // called it.
        ASSERT_EQ(skirmish().getAIEnemy(), &human());
    }
};

TEST_F(SkirmishOpponentSaveTest, TheSecondVersionRoundTripsWithItsEnemy)
{
    chosenEnemy();
    const std::vector<uint8_t> bytes = saved(skirmish());
    AISkirmishPlayer loaded(computer().getPlayerIndex(), 0, 0, 1, &computer());
    ASSERT_EQ(load(loaded, bytes), XFER_STATUS_OK);
    // getCurrentAIEnemy reads the stored enemy without choosing, so this shows what came from the
    // block; getAIEnemy could have chosen the human afresh.
    EXPECT_EQ(loaded.getCurrentAIEnemy(), &human());
    EXPECT_EQ(loaded.getNextEnemyChoiceFrame(), 150u);
    EXPECT_EQ(saved(loaded), bytes);
}

TEST_F(SkirmishOpponentSaveTest, AFirstVersionBlockChoosesAnewAtTheNextQuery)
{
    chosenEnemy();
    std::vector<uint8_t> bytes = saved(skirmish());
    // Version 1: the same block without the enemy index and choice frame (8 bytes) at its end.
    bytes[0] = 1;
    // The size has to match the version byte: a block still marked as version 2 would be read for
    // 8 bytes that are gone.
    bytes.resize(bytes.size() - 8);
    AISkirmishPlayer loaded(computer().getPlayerIndex(), 0, 0, 1, &computer());
    ASSERT_EQ(load(loaded, bytes), XFER_STATUS_OK);
    EXPECT_EQ(loaded.getCurrentAIEnemy(), nullptr);
    // The older block carries no choice frame, so it stays 0 and a choice is already due, which
    // the getAIEnemy call below then makes.
    EXPECT_EQ(loaded.getNextEnemyChoiceFrame(), 0u);
    EXPECT_EQ(loaded.getAIEnemy(), &human()) << "the choice is due at once";
}

TEST_F(SkirmishOpponentSaveTest, AnEnemyIndexOutsideThePlayerListIsRefused)
{
    chosenEnemy();
    std::vector<uint8_t> bytes = saved(skirmish());
    // The enemy index is the first of the two 4-byte values that end the block; the choice frame
    // follows it.
    const std::size_t at = bytes.size() - 8;
    for (const int32_t index : {16, -2}) {
        std::memcpy(&bytes[at], &index, sizeof(index));
        AISkirmishPlayer loaded(computer().getPlayerIndex(), 0, 0, 1, &computer());
        EXPECT_EQ(load(loaded, bytes), XFER_STATUS_BAD_VALUE) << index;
    }
}

} // namespace
