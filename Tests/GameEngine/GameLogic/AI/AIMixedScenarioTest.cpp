// Forty units at once (MixedAIScenario.h). Two runs give the same checksum in every frame, and a
// run saved halfway and loaded into a fresh world goes on exactly as the unsaved one.
#include "Tests/Support/MixedAIScenario.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Tests;

TEST(AIMixedScenarioTest, TwoRunsAndARunResumedFromItsSaveGiveTheSameChecksums)
{
    std::vector<uint32_t> first, second;
    for (std::vector<uint32_t>* crcs : {&first, &second}) {
        MixedAIWorld w;
        const Forty f = setUp(w);
        ordersAfterTheSave(w, idsOf(f));
        *crcs = w.runTo(LAST_FRAME);
        // The marchers went there and came back, every tank was hit, and the depot served two
        // trucks' full visits at least.
        EXPECT_LT(f.marchers.front()->getPosition()->x, 200.0f);
        for (Object* tank : f.tanks)
            EXPECT_FALSE(LocomotorHarness::body(*tank).damageTaken.empty()) << tank->getID();
        EXPECT_GE(dynamic_cast<QueueDock*>(f.depot->findDockUpdate())->actions, 2 * QueueDock::DOCK_ACTIONS);
    }
    ASSERT_EQ(first.size(), LAST_FRAME);
    EXPECT_EQ(first, second);

    std::vector<uint8_t> saved;
    Ids ids;
    {
        MixedAIWorld w;
        ids = idsOf(setUp(w));
        w.runTo(SAVE_FRAME);
        saved = w.save();
    }
    MixedAIWorld resumed;
    resumed.setFlatMap(64, 64);
    resumed.load(saved);
    ASSERT_EQ(resumed.frame(), SAVE_FRAME);
    EXPECT_EQ(resumed.h.logic.logic.getCRC(), first[SAVE_FRAME - 1]);
    ordersAfterTheSave(resumed, ids);
    const std::vector<uint32_t> rest = resumed.runTo(LAST_FRAME);
    ASSERT_EQ(rest.size(), LAST_FRAME - SAVE_FRAME);
    for (std::size_t i = 0; i < rest.size(); ++i)
        ASSERT_EQ(rest[i], first[SAVE_FRAME + i]) << "frame " << SAVE_FRAME + i + 1;
}

} // namespace
