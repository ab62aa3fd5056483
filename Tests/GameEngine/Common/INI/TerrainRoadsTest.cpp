// Road and bridge types: the edges of lookup, ids, transition effect numbers and duplicate bridges.
#include "DefinitionTestSupport.h"

#include "GameEngine/Common/INI/TerrainRoads.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::loadDefinitions;

// loadDefinitions gets no collection as an argument: the blocks reach the one that is alive, so it
// must be constructed before the text is loaded.
TEST(TerrainRoadsTest, LookupIsCaseSensitiveAndIdsStartAtOneInEveryNewCollection)
{
    {
        TerrainRoadCollection roads;
        ASSERT_EQ(loadDefinitions("Road DefaultRoad\nEnd\nRoad Sand\nEnd\nBridge Plank\nEnd\n"), "");
        EXPECT_NE(roads.findRoad("DefaultRoad"), nullptr);
        EXPECT_EQ(roads.findRoad("defaultroad"), nullptr);
        EXPECT_EQ(roads.findBridge("plank"), nullptr);
        EXPECT_EQ(roads.findRoad("Plank"), nullptr) << "roads and bridges are separate lists";
        // Roads and bridges draw from one counter: DefaultRoad takes 1, Sand 2 and Plank 3.
        EXPECT_EQ(roads.findBridge("Plank")->getID(), 3);
    }
    // The first collection ended with the inner scope, so Plank gets 1 here and not 4.
    TerrainRoadCollection again;
    ASSERT_EQ(loadDefinitions("Bridge Plank\nEnd\n"), "");
    EXPECT_EQ(again.findBridge("Plank")->getID(), 1);
}

TEST(TerrainRoadsTest, EffectNumbersOutsideOneToThreeAndADuplicateBridgeAreRefusedWithFileAndLine)
{
    TerrainRoadCollection roads;
    // The reader names the file and the block's first line.
    for (const std::string number : {"0", "4", "-1"}) {
        // Every pass has its own bridge name (Bad0, Bad4, Bad-1), so a failure can't come from a
        // duplicate of an earlier pass.
        const std::string text = "Bridge Bad" + number +
                                 "\n  TransitionToOCL = Transition:Damage ToState:DAMAGED EffectNum:" + number +
                                 " OCL:Debris\nEnd\n";
        EXPECT_EQ(loadDefinitions(text, INI_LOAD_NORMAL, "fx.ini"),
                  "Error parsing INI file 'fx.ini' (Line: 'Bridge Bad" + number + "')\n");
    }
    ASSERT_EQ(
        loadDefinitions("Bridge Plank\n  TransitionToFX = Transition:Damage ToState:RUBBLE EffectNum:1 FX:Dust\nEnd\n"),
        "");
    // EffectNum counts from 1 and the array from 0, so EffectNum:1 lands at [0].
    EXPECT_EQ(roads.findBridge("Plank")->damageToFX[BODY_RUBBLE][0], "Dust");
    EXPECT_EQ(loadDefinitions("Bridge Plank\nEnd\n", INI_LOAD_NORMAL, "Roads.ini"),
              "Error parsing INI file 'Roads.ini' (Line: 'Bridge Plank')\n");
    // Override mode doesn't lift the refusal: a second Plank fails there too.
    EXPECT_EQ(loadDefinitions("Bridge Plank\nEnd\n", INI_LOAD_OVERRIDE, "map.ini"),
              "Error parsing INI file 'map.ini' (Line: 'Bridge Plank')\n");
}

} // namespace
