// The map actions over a real cell partition: looks taken back at once, whole-map looks, named
// reveals, the border switch; water heights, buildability, command-bar slot overrides, object-type
// lists and the score screen.
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"

namespace {

using namespace Tests;

// The three answers statusAt gives in these tests: CLEAR while a look covers the cell, FOGGED once
// the look has gone, SHROUDED for a cell not yet seen or shrouded again.
constexpr int32_t CLEAR = 0;
constexpr int32_t FOGGED = 1;
constexpr int32_t SHROUDED = 2;

// Runs the map actions against a real CellPartitionManager, so a test reads the outcome from the
// cells per player and not from recorded calls.
class MapActionsTest : public ScriptActionsFixture {
protected:
    MapActionsTest()
    {
        // The callback adds a third side next to the human and the computer; observer() below
        // relies on it ending up at player index 3.
        twoActiveSides([this] { addSide("ReplayObserver", false); });
        // The actions reach the partition through this global, so it has to point at grid before
        // any test body runs an action.
        ThePartitionManager = &grid;
        grid.initGrid(20.0f);
        addWaypoint("Hill", 1, {200.0f, 200.0f, 0.0f});
        engine.newMap();
        updateAt(1);
    }
    // The grid member is destroyed right after this body, before the base fixture, so the global
    // must go back to the harness partition here or it would dangle during the rest of the
    // teardown.
    ~MapActionsTest() override { ThePartitionManager = &harness.partition; }

    int32_t statusAt(GamePlayer& player, float x, float y) const
    {
        return grid.shroudStatusAtCell(player.getPlayerIndex(), {x, y, 0.0f});
    }
    GamePlayer& observer() { return *players.playerAt(3); }

    CellPartitionManager grid;
};

TEST_F(MapActionsTest, ALookAtAWaypointForEveryHumanLeavesTheAreaFogged)
{
    // Checks the starting state: if the cell were already fogged, the FOGGED result below would
    // prove nothing.
    ASSERT_EQ(statusAt(human(), 200.0f, 200.0f), SHROUDED);
    // The look is given and dropped within the one action, which is why the cell ends up FOGGED
    // and not CLEAR.
    run("MAP_REVEAL_AT_WAYPOINT", {"Hill", 50.0f, ""});
    EXPECT_EQ(statusAt(human(), 200.0f, 200.0f), FOGGED) << "seen once, not kept clear";
    EXPECT_EQ(statusAt(human(), 600.0f, 600.0f), SHROUDED) << "outside the radius";
    EXPECT_EQ(statusAt(computer(), 200.0f, 200.0f), SHROUDED) << "no computer player";

    run("MAP_REVEAL_AT_WAYPOINT", {"Hill", 50.0f, "PlyrComputer"});
    EXPECT_EQ(statusAt(computer(), 200.0f, 200.0f), FOGGED);
    // No waypoint has this name; the action only has to return without doing harm.
    run("MAP_REVEAL_AT_WAYPOINT", {"Nowhere", 50.0f, ""});
}

TEST_F(MapActionsTest, AWholeMapLookGivenAndDroppedLeavesTheMapFogged)
{
    run("MAP_REVEAL_ALL_PERM", {"PlyrHuman"});
    EXPECT_EQ(statusAt(human(), 900.0f, 100.0f), CLEAR);
    EXPECT_EQ(statusAt(computer(), 900.0f, 100.0f), SHROUDED);
    // Dropping the look does not restore the shroud: cells that were seen stay explored, so the
    // result is FOGGED.
    run("MAP_REVEAL_ALL_UNDO_PERM", {"PlyrHuman"});
    EXPECT_EQ(statusAt(human(), 900.0f, 100.0f), FOGGED);

    // Without PERM a single action reaches the state that the reveal and its undo needed two for;
    // MAP_SHROUD_ALL then takes even the fogged state away.
    run("MAP_REVEAL_ALL", {"PlyrComputer"});
    EXPECT_EQ(statusAt(computer(), 900.0f, 100.0f), FOGGED);
    run("MAP_SHROUD_ALL", {"PlyrComputer"});
    EXPECT_EQ(statusAt(computer(), 900.0f, 100.0f), SHROUDED);
}

TEST_F(MapActionsTest, ANamedRevealUsedTwiceIsTakenAwayByOneUndo)
{
    run("MAP_REVEAL_PERMANENTLY_AT_WAYPOINT", {"Hill", 50.0f, "PlyrHuman", "lookout"});
    EXPECT_EQ(statusAt(human(), 200.0f, 200.0f), CLEAR);
    // If this second use of the name added a look of its own, the single undo would leave one
    // behind and the cell would still read CLEAR.
    run("MAP_REVEAL_PERMANENTLY_AT_WAYPOINT", {"Hill", 50.0f, "PlyrHuman", "lookout"});
    run("MAP_UNDO_REVEAL_PERMANENTLY_AT_WAYPOINT", {"lookout"});
    EXPECT_EQ(statusAt(human(), 200.0f, 200.0f), FOGGED) << "no second look stays behind";
    EXPECT_FALSE(engine.hasNamedReveal(AsciiString("lookout")));
}

TEST_F(MapActionsTest, AReplayObserverKeepsItsWholeMapLookAcrossTheBorderSwitch)
{
    // Guards the fixed index in observer(): if the order of the sides changed, the test would
    // otherwise examine the wrong player.
    ASSERT_EQ(observer().getPlayerNameKey(), key("ReplayObserver"));
    // Looks add up, so the test counts them: one is given here, the border switch must leave one
    // in place, and the single drop below must bring the cell to FOGGED. A switch that gave a
    // second look would leave it CLEAR.
    grid.revealAllCellsForPlayer(observer().getPlayerIndex());
    run("MAP_SWITCH_BORDER", {0});
    EXPECT_EQ(statusAt(observer(), 900.0f, 900.0f), CLEAR);
    grid.dropRevealOfAllCellsForPlayer(observer().getPlayerIndex());
    EXPECT_EQ(statusAt(observer(), 900.0f, 900.0f), FOGGED) << "exactly one whole-map look";
}

TEST_F(MapActionsTest, BuildabilityListsAndTheScoreScreen)
{
    run("TECHTREE_MODIFY_BUILDABILITY_OBJECT", {"Tank", 3});
    // Starts at a value the script does not set, so the 3 below can only come from the override.
    int32_t value = -1;
    ASSERT_TRUE(harness.logic.getBuildableStatusOverride(harness.thing("Tank"), value));
    EXPECT_EQ(value, 3);
    run("TECHTREE_MODIFY_BUILDABILITY_OBJECT", {"NoSuchType", 3});

    run("OBJECTLIST_ADDOBJECTTYPE", {"Targets", "Tank"});
    run("OBJECTLIST_ADDOBJECTTYPE", {"Targets", "Soldier"});
    // The list goes from Tank to Tank, Soldier and then to Soldier alone; removing one type must
    // keep the list and its other entries.
    run("OBJECTLIST_REMOVEOBJECTTYPE", {"Targets", "Tank"});
    const ObjectTypes* list = engine.getObjectTypeList(AsciiString("Targets"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->typeNames(), (std::vector<AsciiString>{AsciiString("Soldier")}));

    run("PLAYER_EXCLUDE_FROM_SCORE_SCREEN", {"PlyrComputer"});
    EXPECT_FALSE(computer().getListInScoreScreen());
    EXPECT_TRUE(human().getListInScoreScreen());
}

// Sets up one square water area, 100 units a side, whose surface the water actions find by its
// trigger name.
class WaterActionsTest : public ScriptActionsFixture {
protected:
    WaterActionsTest()
    {
        twoActiveSides();
        m_pond = new PolygonTrigger(4);
        m_pond->setTriggerName(AsciiString("Pond"));
        m_pond->setWaterArea(true);
        for (const ICoord3D& corner :
             {ICoord3D{0, 0, 10}, ICoord3D{100, 0, 10}, ICoord3D{100, 100, 10}, ICoord3D{0, 100, 10}})
            m_pond->addPoint(corner);
        // From here on the trigger list owns the pond; deleteTriggers in the destructor frees it,
        // so m_pond must not be deleted separately.
        PolygonTrigger::addPolygonTrigger(m_pond);
    }
    ~WaterActionsTest() override { PolygonTrigger::deleteTriggers(); }
    float pondHeight() const { return harness.terrain.getWaterHeight(m_pond->getWaterHandle()); }

private:
    PolygonTrigger* m_pond = nullptr; // owned by the trigger list
};

TEST_F(WaterActionsTest, WaterChangesAtOnceOrOverTheFramesAsked)
{
    run("WATER_CHANGE_HEIGHT", {"Pond", 20.0f});
    EXPECT_EQ(pondHeight(), 20.0f);
    run("WATER_CHANGE_HEIGHT", {"Lake", 50.0f});

    // The pond stands at 20 and has 30 units to rise in 30 frames, about one a frame. After 29
    // updates it is therefore near 49, which the bounds of 45 and 50 allow for.
    run("WATER_CHANGE_HEIGHT_OVER_TIME", {"Pond", 50.0f, 1.0f, 0.0f}); // 30 frames
    for (uint32_t frame = 1; frame <= 29; ++frame) {
        harness.logic.setFrame(frame);
        // The qualified name calls TerrainLogic's own update without virtual dispatch, so an
        // override in the harness terrain would not be used.
        harness.terrain.TerrainLogic::update();
    }
    EXPECT_GT(pondHeight(), 45.0f);
    EXPECT_LT(pondHeight(), 50.0f);
    // Runs two frames past the end of the rise, so an overshoot beyond 50 would show as well.
    for (uint32_t frame = 30; frame <= 32; ++frame) {
        harness.logic.setFrame(frame);
        harness.terrain.TerrainLogic::update();
    }
    EXPECT_EQ(pondHeight(), 50.0f);
}

class CommandBarActionsTest : public ScriptActionsFixture {
protected:
    CommandBarActionsTest()
    {
        // The globals are redirected before the load below, because the buttons and the set it
        // defines belong in this fixture's own stores.
        m_previousButtons = TheCommandButtonStore;
        m_previousSets = TheCommandSetStore;
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        // Stop sits in slots 2 and 5 of the set, which are 1 and 4 for overrideAt; Guard is
        // defined but sits in no slot.
        harness.load("Object Factory\n  CommandSet = FactorySet\nEnd\n"
                     "CommandButton Stop\n  Command = STOP\nEnd\n"
                     "CommandButton Guard\n  Command = GUARD\nEnd\n"
                     "CommandSet FactorySet\n  2 = Stop\n  5 = Stop\nEnd\n");
        twoActiveSides();
    }
    ~CommandBarActionsTest() override
    {
        TheCommandButtonStore = m_previousButtons;
        TheCommandSetStore = m_previousSets;
    }
    // The override of the slot (0-based), "none" for an emptied slot, "" without override.
    std::string overrideAt(int32_t slot) const
    {
        const CommandButton* button = nullptr;
        if (!harness.logic.getCommandButtonOverride(AsciiString("FactorySet"), slot, button))
            return "";
        return button != nullptr ? button->getName().str() : "none";
    }

    CommandButtonStore buttons;
    // Built from buttons, so it must stay declared after it: members are initialised in
    // declaration order.
    CommandSetStore sets{buttons};

private:
    CommandButtonStore* m_previousButtons = nullptr;
    CommandSetStore* m_previousSets = nullptr;
};

// Scripts count slots from 1 and the logic counts from 0, so slot 18 is index 17 and slot 1 is
// index 0.
TEST_F(CommandBarActionsTest, SlotsOneToEighteenAreTheSetsSlots)
{
    run("COMMANDBAR_ADD_BUTTON_OBJECTTYPE_SLOT", {"Guard", "Factory", 18});
    EXPECT_EQ(overrideAt(17), "Guard");
    // Just outside the range on both sides: unchecked, they would become the indices -1, 18 and
    // -2. The inner loop stops before 17, because that slot already holds Guard from the first
    // run.
    for (int32_t slot : {0, 19, -1}) {
        run("COMMANDBAR_ADD_BUTTON_OBJECTTYPE_SLOT", {"Guard", "Factory", slot});
        for (int32_t index = 0; index < 17; ++index)
            EXPECT_EQ(overrideAt(index), "") << slot << " " << index;
    }
    run("COMMANDBAR_ADD_BUTTON_OBJECTTYPE_SLOT", {"Guard", "Factory", 1});
    EXPECT_EQ(overrideAt(0), "Guard");
}

TEST_F(CommandBarActionsTest, RemovingAButtonEmptiesOnlyItsFirstSlot)
{
    run("COMMANDBAR_REMOVE_BUTTON_OBJECTTYPE", {"Stop", "Factory"});
    EXPECT_EQ(overrideAt(1), "none");
    EXPECT_EQ(overrideAt(4), "");
    // Guard is in no slot of the set and the next type does not exist, so neither run may touch
    // the Stop left at index 4.
    run("COMMANDBAR_REMOVE_BUTTON_OBJECTTYPE", {"Guard", "Factory"});
    run("COMMANDBAR_REMOVE_BUTTON_OBJECTTYPE", {"Stop", "NoSuchType"});
    EXPECT_EQ(overrideAt(4), "");
}

} // namespace
