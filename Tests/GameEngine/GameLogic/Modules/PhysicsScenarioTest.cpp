// The mixed unit-AI world on the logic's own physics module with a contact pass: two units driven
// into each other hand the contact to the unit AI; the forty-unit scenario gives the same checksums
// in two runs, and a run saved halfway and loaded into a fresh world goes on exactly as the unsaved
// one.
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "Tests/Support/MixedAIScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Tests::MixedAIWorld;
using Tests::WorldPhysics;

TEST(PhysicsScenarioTest, TwoUnitsDrivenIntoEachOtherReachTheUnitAI)
{
    MixedAIWorld w(WorldPhysics::REAL);
    w.setFlatMap(64, 64);
    Object* west = w.add("Truck", 1, 200.0f, 200.0f);
    Object* east = w.add("Truck", 1, 240.0f, 200.0f);
    east->setFacingAngle(PI);
    ASSERT_NE(dynamic_cast<PhysicsBehavior*>(west->getPhysics()), nullptr);
    w.order(MixedAIWorld::ai(west), 300.0f, 200.0f);
    w.order(MixedAIWorld::ai(east), 140.0f, 200.0f);
    int blocked = 0;
    float closest = 1000.0f;
    for (int frame = 0; frame < 90; ++frame) {
        w.advance();
        blocked += MixedAIWorld::ai(west).isBlockedThisFrame() || MixedAIWorld::ai(east).isBlockedThisFrame() ? 1 : 0;
        closest = std::min(closest, std::fabs(east->getPosition()->x - west->getPosition()->x));
    }
    EXPECT_GT(blocked, 0) << "the contact reached the unit AI";
    EXPECT_LT(closest, 8.0f + 1.0f) << "the trucks met";
}

TEST(PhysicsScenarioTest, FortyUnitsOnRealPhysicsRepeatAndResumeFromASave)
{
    std::vector<uint32_t> first, second;
    for (std::vector<uint32_t>* crcs : {&first, &second}) {
        MixedAIWorld w(WorldPhysics::REAL);
        const Tests::Forty f = Tests::setUp(w);
        Tests::ordersAfterTheSave(w, Tests::idsOf(f));
        *crcs = w.runTo(Tests::LAST_FRAME);
        // The marchers went out and came back on their own bodies.
        EXPECT_LT(f.marchers.front()->getPosition()->x, 200.0f);
    }
    ASSERT_EQ(first.size(), Tests::LAST_FRAME);
    EXPECT_EQ(first, second);

    std::vector<uint8_t> saved;
    Tests::Ids ids;
    {
        MixedAIWorld w(WorldPhysics::REAL);
        ids = Tests::idsOf(Tests::setUp(w));
        w.runTo(Tests::SAVE_FRAME);
        saved = w.save();
    }
    MixedAIWorld resumed(WorldPhysics::REAL);
    resumed.setFlatMap(64, 64);
    resumed.load(saved);
    ASSERT_EQ(resumed.frame(), Tests::SAVE_FRAME);
    EXPECT_EQ(resumed.h.logic.logic.getCRC(), first[Tests::SAVE_FRAME - 1]);
    Tests::ordersAfterTheSave(resumed, ids);
    const std::vector<uint32_t> rest = resumed.runTo(Tests::LAST_FRAME);
    ASSERT_EQ(rest.size(), Tests::LAST_FRAME - Tests::SAVE_FRAME);
    for (std::size_t i = 0; i < rest.size(); ++i)
        ASSERT_EQ(rest[i], first[Tests::SAVE_FRAME + i]) << "frame " << Tests::SAVE_FRAME + i + 1;
}

} // namespace
