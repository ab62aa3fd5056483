// Object types and things read build speed, gravity and the occlusion delay from the global data in
// effect.
#include "GameEngine/Common/Thing/Thing.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The folder is declared before the global data because members are constructed in that order and
// the data's initializer already needs the folder's path.
class ThingGlobalsTest : public Tests::ThingTestBase {
protected:
    Tests::ScratchFolder documents;
    GlobalData global{Tests::testEnvironment(documents.path())};
};

class PlainThing : public Thing {
public:
    explicit PlainThing(const ThingTemplate* t) : Thing(t) {}
};

TEST_F(ThingGlobalsTest, GlobalValuesReachTemplatesAndThings)
{
    // Constructing the global data has made it the one in effect; otherwise the values written
    // below would not reach the templates.
    ASSERT_EQ(TheWritableGlobalData, &global);
    global.lowEnergyPenaltyModifier = 1.0f;
    global.minLowEnergyProductionSpeed = 0.2f;
    global.maxLowEnergyProductionSpeed = 0.8f;
    global.gravity = -2.0f;
    global.defaultOcclusionDelay = 45;
    ASSERT_EQ(load("Object Tank\nEnd\n"), 0u);

    Tests::FakeProductionPlayer player;
    player.energyRatio = 0.5f;
    // This overload takes its speed limits from the global data: speed 0.5 lies between 0.2 and
    // 0.8, so the default 30 frames become 60.
    EXPECT_EQ(thing("Tank").calcTimeForPlayer(player), 60);
    EXPECT_EQ(thing("Tank").getOcclusionDelay(), 45u);

    PlainThing t(&thing("Tank"));
    // With gravity at -2 a height of 18 is not yet airborne, but 18.5 is.
    t.setPosition({0.0f, 0.0f, 18.0f});
    EXPECT_FALSE(t.isSignificantlyAirborne());
    t.setPosition({0.0f, 0.0f, 18.5f});
    EXPECT_TRUE(t.isSignificantlyAirborne());
}

} // namespace
