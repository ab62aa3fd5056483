// The sample dozer with the real players: ordered through the build assistant, it drives to the
// site and puts up the sample workshop in its build time; the workshop is then sold, refunded and
// removed on the sale's timeline. A save in the middle of the construction loads and runs on with
// the unsaved run's checksums, and the run without drawables has the same checksums.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIStates.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/TwoSideScenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Tests;

constexpr uint32_t SAVE_AFTER_BUILDING_FRAMES = 300;
constexpr uint32_t SELL_AFTER_COMPLETION_FRAMES = 10;

// What one run saw: the per-frame checksums and the frames of its events.
struct BuildRun {
    std::vector<uint32_t> crcs;
    uint32_t firstBuildingFrame = 0;
    uint32_t completionFrame = 0;
    uint32_t sellFrame = 0;
    uint32_t removalFrame = 0;
    uint32_t moneyAfterBuild = 0;
    uint32_t moneyAtEnd = 0;
    std::vector<uint8_t> players;
    std::vector<uint8_t> match;
    uint32_t saveFrame = 0;
};

class DozerMatch : public TwoSideScenario {
public:
    DozerMatch(const char* source, bool drawables)
    {
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        useLogicModuleKinds(s.h.logic.modules);
        for (const char* upgrade : {"Upgrade_SampleArmor", "Upgrade_SampleRadar", "Upgrade_SampleControlRods"})
            s.h.logic.upgrades.addUpgrade(upgrade);
        s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
        s.loadTypes("SpecialPower SuperweaponSampleAirDrop\nEnd\n");
        const std::string types = objectBlock(sampleFile(source, "Object/SampleStructures.ini"), "SampleWorkshop") +
                                  objectBlock(sampleFile(source, "Object/SampleStructures.ini"), "SamplePowerPlant") +
                                  objectBlock(sampleFile(source, "Object/SampleUnits.ini"), "SampleDozer") +
                                  sampleButtonsAndSetsWithoutPurchases(source);
        startMatch("PlayerTemplate FactionBlue\n  Side = Blue\n  StartMoney = 5000\nEnd\n", types.c_str(), 64, 64);
        s.h.terrain.largestExtent = s.h.terrain.extent;
        TheWritableGlobalData->sellPercentage = 0.5f;
        m_client = TheThingClient;
        if (!drawables)
            TheThingClient = nullptr;
    }
    ~DozerMatch()
    {
        TheThingClient = m_client;
        s.h.logic.logic.reset();
        TheBuildAssistant = nullptr;
        TheCommandButtonStore = nullptr;
        TheCommandSetStore = nullptr;
    }
    DozerMatch(const DozerMatch&) = delete;
    DozerMatch& operator=(const DozerMatch&) = delete;

    // One frame: the sales, then the frame of the runner; its checksum.
    uint32_t frame()
    {
        assistant.update();
        s.advance();
        return s.h.logic.logic.getCRC();
    }
    Object* find(ObjectID id) const { return s.h.logic.logic.findObjectByID(id); }

    SpecialPowerStore powers;
    CommandButtonStore buttons;
    CommandSetStore sets{buttons};
    GameBuildAssistant assistant;

private:
    ThingClientInterface* m_client = nullptr;
};

// The dozer of player A and the workshop it is ordered to build; ids are the same in every run.
struct Placed {
    ObjectID dozer = INVALID_ID;
    ObjectID workshop = INVALID_ID;
};

Placed startBuilding(DozerMatch& game)
{
    game.frame();                                     // an order of frame 0 is never the most recent task
    game.make("SamplePowerPlant", 1, 500.0f, 500.0f); // full power: no low-energy slowdown
    Object* dozer = game.make("SampleDozer", 1, 150.0f, 150.0f);
    Object* workshop = TheBuildAssistant->buildObjectNow(dozer, game.s.h.logic.thing("SampleWorkshop"),
                                                         {300.0f, 300.0f, 0.0f}, 0.0f, &game.player(1));
    EXPECT_NE(workshop, nullptr) << "the assistant hands the workshop to the dozer";
    return {dozer->getID(), workshop != nullptr ? workshop->getID() : INVALID_ID};
}

// Runs until the workshop is gone (at most 3000 frames), selling it after completion and saving
// once the dozer has built for SAVE_AFTER_BUILDING_FRAMES; a loaded run comes with the frames it
// already knows.
BuildRun runMatch(DozerMatch& game, const Placed& placed, BuildRun run)
{
    const auto* dozerAI = dynamic_cast<DozerAIUpdate*>(aiUpdateOf(game.find(placed.dozer)));
    for (uint32_t n = 0; n < 3000; ++n) {
        const uint32_t now = game.s.frame();
        Object* workshop = game.find(placed.workshop);
        if (workshop == nullptr)
            break;
        if (run.completionFrame != 0 && run.sellFrame == 0 &&
            now == run.completionFrame + SELL_AFTER_COMPLETION_FRAMES) {
            run.sellFrame = now;
            TheBuildAssistant->sellObject(workshop);
        }
        run.crcs.push_back(game.frame());
        workshop = game.find(placed.workshop);
        if (run.firstBuildingFrame == 0 && workshop != nullptr && workshop->getConstructionPercent() > 0.0f)
            run.firstBuildingFrame = now;
        if (run.completionFrame == 0 && workshop != nullptr &&
            !workshop->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) {
            run.completionFrame = now;
            run.moneyAfterBuild = game.player(1).getMoney().countMoney();
        }
        if (run.removalFrame == 0 && (workshop == nullptr || workshop->testStatus(OBJECT_STATUS_DESTROYED)))
            run.removalFrame = now;
        if (run.saveFrame == 0 && run.firstBuildingFrame != 0 &&
            now == run.firstBuildingFrame + SAVE_AFTER_BUILDING_FRAMES) {
            SaveMemoryXfer out;
            out.xferSnapshot(&game.world.players);
            run.players = out.bytes();
            run.match = saveMatch(game.s.h.logic.logic);
            run.saveFrame = game.s.frame();
            EXPECT_TRUE(dozerAI == nullptr || dozerAI->isTaskPending(DOZER_TASK_BUILD)) << "saved mid-construction";
        }
    }
    run.moneyAtEnd = game.player(1).getMoney().countMoney();
    return run;
}

TEST(DozerBuildsAndSells, BuildSellAndResume)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    BuildRun first;
    Placed placed;
    {
        DozerMatch game(source, true);
        placed = startBuilding(game);
        ASSERT_NE(placed.workshop, INVALID_ID);
        EXPECT_EQ(game.player(1).getMoney().countMoney(), 5000u - 1500u) << "the workshop's cost is paid at the order";
        first = runMatch(game, placed, {});
    }
    std::printf("first building frame %u, completion %u, sold %u, removed %u, money %u -> %u\n",
                first.firstBuildingFrame, first.completionFrame, first.sellFrame, first.removalFrame,
                first.moneyAfterBuild, first.moneyAtEnd);
    ASSERT_NE(first.completionFrame, 0u);
    EXPECT_EQ(first.completionFrame - first.firstBuildingFrame + 1, 900u) << "BuildTime 30 s: 900 building frames";
    EXPECT_EQ(first.removalFrame, first.sellFrame + 179) << "the sale's timeline";
    EXPECT_EQ(first.moneyAtEnd - first.moneyAfterBuild, 750u) << "1500 x SellPercentage 0.5";

    {
        DozerMatch game(source, false);
        startBuilding(game);
        const BuildRun headless = runMatch(game, placed, {});
        EXPECT_EQ(headless.crcs, first.crcs) << "without drawables";
    }

    ASSERT_FALSE(first.match.empty());
    DozerMatch game(source, true);
    LoadMemoryXfer playersIn(first.players);
    playersIn.xferSnapshot(&game.world.players);
    loadMatch(game.s.h.logic, first.match);
    ASSERT_EQ(game.s.frame(), first.saveFrame);
    BuildRun resumed;
    resumed.firstBuildingFrame = first.firstBuildingFrame;
    resumed.saveFrame = first.saveFrame;
    resumed = runMatch(game, placed, resumed);
    ASSERT_EQ(resumed.removalFrame, first.removalFrame) << "the loaded run ends with the unsaved one";
    ASSERT_LT(resumed.crcs.size(), first.crcs.size());
    const std::size_t skipped = first.crcs.size() - resumed.crcs.size();
    for (std::size_t i = 0; i < resumed.crcs.size(); ++i)
        ASSERT_EQ(resumed.crcs[i], first.crcs[skipped + i]) << "frame " << first.saveFrame + i;
    EXPECT_EQ(resumed.completionFrame, first.completionFrame);
    EXPECT_EQ(resumed.moneyAtEnd, first.moneyAtEnd);
}

} // namespace
