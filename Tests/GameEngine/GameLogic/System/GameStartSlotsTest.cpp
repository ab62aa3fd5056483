// The slot choices of a new game: colour clashes, random factions and colours, start spots, and the
// setups that cannot be resolved.
#include "GameEngine/GameLogic/System/GameStartSlots.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/System/RandomValue.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

// Each test fills slots through player(), hands setup to the functions under test and reads their
// results back from slots. This works because setup is given pointers to the array's elements, so
// whatever is assigned through setup shows up there.
class GameStartSlotsTest : public ::testing::Test {
protected:
    GameStartSlotsTest()
    {
        for (int i = 0; i < MAX_SLOTS; ++i)
            setup.attachSlot(i, &slots[static_cast<std::size_t>(i)]);
        // A fixed seed makes the random draws the same on every run.
        seedRandom(77);
    }

    // The -1 defaults leave team, spot and colour open, while faction 0 is a definite choice. Slot
    // 0 becomes the human and the others computers. A second call for the same index overwrites
    // all these values, which lets one test arrange several setups in turn.
    GameSlot& player(int index, int32_t team = -1, int32_t start = -1, int32_t colour = -1, int32_t faction = 0)
    {
        GameSlot& slot = slots[static_cast<std::size_t>(index)];
        slot.setState(index == 0 ? SLOT_PLAYER : SLOT_MED_AI, UnicodeString(u"P"));
        slot.setTeam(team);
        slot.setPlayerTemplate(faction);
        slot.setStartPosition(start);
        slot.setColor(colour);
        return slot;
    }

    GameInfo setup;
    std::array<GameSlot, MAX_SLOTS> slots;
    std::string failure;
};

// Four spots on a square of side 100; spot 2 (index) has no waypoint when `missing` is set.
std::function<float(int32_t, int32_t)> squareMap(bool missingThird)
{
    return [missingThird](int32_t a, int32_t b) {
        // A pair that touches index 2 is put at a distance no real pair reaches, even when both
        // indexes are 2.
        if (missingThird && (a == 2 || b == 2))
            return 1000000.0f;
        // Read as columns, the spots are (0,0), (100,0), (0,100) and (100,100), so neighbours are
        // 100 apart and diagonals about 141.4. Only indexes 0 to 3 are valid.
        const float xs[4] = {0, 100, 0, 100};
        const float ys[4] = {0, 0, 100, 100};
        return std::hypot(xs[a] - xs[b], ys[a] - ys[b]);
    };
}

TEST_F(GameStartSlotsTest, TheLowerOfTwoSlotsKeepsAColourAndTheHigherDrawsAFreeOne)
{
    player(1, -1, -1, 3);
    player(4, -1, -1, 3);
    // This step settles the clash alone: slot 1 keeps colour 3 and slot 4 falls back to -1. The
    // draw of a new colour comes with the next call.
    assignSlotColours(setup, 8);
    EXPECT_EQ(slots[1].getColor(), 3);
    EXPECT_EQ(slots[4].getColor(), -1);
    ASSERT_TRUE(assignSlotFactionsAndColours(setup, {0}, 8, failure));
    EXPECT_NE(slots[4].getColor(), 3);
    EXPECT_GE(slots[4].getColor(), 0);
}

TEST_F(GameStartSlotsTest, EveryRandomSlotGetsTheOnePlayableFaction)
{
    player(0, -1, -1, 0, -1);
    player(2, -1, -1, 1, -1);
    // The observer's template differs from the random value -1, so the draw must leave it alone.
    player(3, -1, -1, 2, PLAYERTEMPLATE_OBSERVER);
    ASSERT_TRUE(assignSlotFactionsAndColours(setup, {5}, 8, failure));
    EXPECT_EQ(slots[0].getPlayerTemplate(), 5);
    EXPECT_EQ(slots[2].getPlayerTemplate(), 5);
    EXPECT_EQ(slots[3].getPlayerTemplate(), PLAYERTEMPLATE_OBSERVER);
}

TEST_F(GameStartSlotsTest, UnresolvableSetupsFailWithTheirCause)
{
    player(0, -1, -1, 0, -1);
    EXPECT_FALSE(assignSlotFactionsAndColours(setup, {}, 8, failure));
    EXPECT_EQ(failure, "no playable faction for a random slot");

    // Slot 0 now gets a definite faction and the only colour, 0. Slot 1 has nothing left to draw,
    // so the failure names the colour and no longer the faction.
    player(0, -1, -1, 0, 0);
    player(1, -1, -1, -1, 0);
    EXPECT_FALSE(assignSlotFactionsAndColours(setup, {0}, 1, failure)) << "colour 0 is the only one";
    EXPECT_EQ(failure, "no free colour left for slot 1");

    for (int i = 0; i < 5; ++i)
        player(i);
    EXPECT_FALSE(assignStartPositions(setup, 4, squareMap(false), failure));
    EXPECT_EQ(failure, "more players than the map's 4 start spots");
}

TEST_F(GameStartSlotsTest, AnAllyTakesTheFreeSpotClosestToItsTeamsSpot)
{
    // Spots 1 and 2 are both 100 from spot 0 and spot 3 is 141.4 away, so the ally gets 1. For
    // slot 2 the distances to the used spots 0 and 1 add up to 241.4 from either spot 2 or spot 3,
    // and the lower index wins.
    player(0, 1, 0);
    player(1, 1, -1);
    player(2, -1, -1);
    ASSERT_TRUE(assignStartPositions(setup, 4, squareMap(false), failure));
    EXPECT_EQ(slots[1].getStartPosition(), 1) << "first of the two closest spots";
    EXPECT_EQ(slots[2].getStartPosition(), 2) << "equal summed distances: the first free spot";
}

TEST_F(GameStartSlotsTest, ASpotWithoutWaypointCountsAsFarthestAndObserversTakeAUsedSpot)
{
    // Without the missing waypoint the diagonal spot 3 would be farthest from spot 0. The distance
    // of 1000000 makes it spot 2. The observer may share either player's spot, so both are
    // accepted.
    player(0, -1, 0);
    player(1, -1, -1);
    GameSlot& observer = player(5, -1, -1, -1, PLAYERTEMPLATE_OBSERVER);
    ASSERT_TRUE(assignStartPositions(setup, 4, squareMap(true), failure));
    EXPECT_EQ(slots[1].getStartPosition(), 2);
    EXPECT_TRUE(observer.getStartPosition() == 0 || observer.getStartPosition() == 2);
}

TEST(GameStartMapObjects, LegacyTypeNamesOfOldMapsAreRenamedAndOthersKept)
{
    // The last two rows guard the match: a name that is already current stays, and one that merely
    // begins with a legacy name is not renamed.
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"AmericaTankLeopard", "AmericaTankCrusader"},
        {"AmericaVehicleHumVee", "AmericaVehicleHumvee"},
        {"AmericaVehicleHumvee", "AmericaVehicleHumvee"},
        {"AmericaTankLeopardX", "AmericaTankLeopardX"},
    };
    for (const auto& c : cases) {
        MapObject mapObject(Coord3D{0.0f, 0.0f, 0.0f}, AsciiString(c.stored), 0.0f, 0, NameKeyDictionary(), nullptr);
        fixLegacyMapObjectName(mapObject);
        EXPECT_EQ(std::string(mapObject.getName().str()), c.expected) << c.stored;
    }
}

} // namespace
