// The evaluator's short cuts: counts kept until objects change or a team crosses an area, the
// permanent answer, and the rows answered from clocks and the selection every peer keeps.
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptConditionsFixture.h"

namespace {

using namespace Tests;

// Asks a condition, changes the world with or without a notice, and asks again to see whether the
// old answer stands. Kept answers sit in the Condition, so the tests of a cache hold one in a
// unique_ptr, while ask() by name builds a new one that remembers nothing. Frames are set by hand,
// since a cache is judged by the frame of the last change. The constructor adds the tech building
// type and makes the human the local player, whose selection NAMED_SELECTED reads.
class ScriptConditionCacheTest : public ScriptConditionsFixture {
protected:
    ScriptConditionCacheTest()
    {
        harness.load("Object Lab\n  KindOf = STRUCTURE TECH_BUILDING\nEnd\n");
        players.setLocalPlayer(&human());
    }
};

TEST_F(ScriptConditionCacheTest, ACountIsKeptUntilObjectsChange)
{
    harness.logic.setFrame(5);
    engine.markObjectsChanged();
    // Counted without the tanks under construction: none.
    Object* tank = harness.create("Tank", defaultTeam(human()), objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION));
    std::unique_ptr<Condition> made(condition("PLAYER_HAS_OBJECT_COMPARISON", {"PlyrHuman", 3, 1, "Tank"}));
    EXPECT_FALSE(ask(*made));
    // A false answer is kept as -1, which tells it from a condition that has no answer yet.
    EXPECT_EQ(made->cachedResult, -1);
    // The count would now be 1 and pass the comparison with 1, but a status change sends no
    // notice.
    tank->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), false);
    harness.logic.setFrame(9);
    EXPECT_FALSE(ask(*made)) << "nothing changed ownership or existence: the count is not made again";
    engine.markObjectsChanged();
    EXPECT_TRUE(ask(*made));
    EXPECT_EQ(made->cachedFrame, 9u);
}

TEST_F(ScriptConditionCacheTest, AnAreaCountIsMadeAgainWhenATeamCrossesAnArea)
{
    harness.logic.setFrame(5);
    Object* tank = harness.create("Tank", defaultTeam(human()));
    tank->setPosition(Coord3D{50.0f, 50.0f, 0.0f});
    tank->updateTriggerAreas(); // enters the square: objects changed at frame 5
    harness.logic.setFrame(6);
    // A flag left over from entering the square would force a new count below and hide whether the
    // old one is kept.
    defaultTeam(human())->updateState(); // the frame's crossing flag is cleared
    std::unique_ptr<Condition> made(
        condition("PLAYER_HAS_COMPARISON_UNIT_TYPE_IN_TRIGGER_AREA", {"PlyrHuman", 3, 1, "Tank", "Square"}));
    EXPECT_TRUE(ask(*made));
    harness.logic.setFrame(7);
    tank->setEffectivelyDead(true); // no change notice
    EXPECT_TRUE(ask(*made)) << "neither an object change nor a crossing: the count is kept";
    // Set by hand, without a move. The new count leaves out the dead tank, so 0 is compared with
    // 1.
    defaultTeam(human())->setEnteredOrExited();
    EXPECT_FALSE(ask(*made)) << "a team of the player crossed an area";
    EXPECT_FALSE(ask("PLAYER_HAS_COMPARISON_UNIT_TYPE_IN_TRIGGER_AREA", {"PlyrHuman", 3, 0, "Tank"}))
        << "four parameters are too few";
}

TEST_F(ScriptConditionCacheTest, TheTechBuildingRowKeepsItsFirstAnswer)
{
    std::unique_ptr<Condition> made(
        condition("SKIRMISH_TECH_BUILDING_WITHIN_DISTANCE", {"PlyrHuman", 50.0f, "Square"}));
    EXPECT_FALSE(ask(*made));
    Object* lab = harness.create("Lab");
    lab->setPosition(Coord3D{50.0f, 50.0f, 0.0f});
    EXPECT_FALSE(ask(*made)) << "answered for the rest of the game";
    // A new Condition has no stored answer, so it finds the lab at (50, 50) inside the square.
    EXPECT_TRUE(ask("SKIRMISH_TECH_BUILDING_WITHIN_DISTANCE", {"PlyrHuman", 50.0f, "Square"}));
}

TEST_F(ScriptConditionCacheTest, CameraMovementFollowsTheEnginesCameraClock)
{
    // No view exists here; the answer is the same on a peer with one.
    EXPECT_TRUE(ask("CAMERA_MOVEMENT_FINISHED", {})) << "idle until a camera action sets the clock";
    harness.logic.setFrame(10);
    engine.setCameraMovementEnd(40);
    EXPECT_FALSE(ask("CAMERA_MOVEMENT_FINISHED", {}));
    harness.logic.setFrame(39);
    EXPECT_FALSE(ask("CAMERA_MOVEMENT_FINISHED", {}));
    // The end frame itself counts as finished: false at 39, true at 40. Each ask uses a new
    // Condition, so no kept answer takes part.
    harness.logic.setFrame(40);
    EXPECT_TRUE(ask("CAMERA_MOVEMENT_FINISHED", {}));
}

TEST_F(ScriptConditionCacheTest, NamedSelectedFollowsTheLocalPlayersSelection)
{
    Object* hero = named("Tank", "Hero", defaultTeam(human()));
    Object* other = harness.create("Tank", defaultTeam(human()));
    std::unique_ptr<Condition> made(condition("NAMED_SELECTED", {"Hero"}));
    harness.logic.setFrame(3);
    human().setCurrentSelection(std::vector<ObjectID>{hero->getID()});
    EXPECT_TRUE(ask(*made));
    // Renaming does not change the selection: the cached answer stands.
    hero->setName(AsciiString("Renamed"));
    EXPECT_TRUE(ask(*made));
    harness.logic.setFrame(4);
    // A new selection in a later frame makes the kept answer give way.
    human().setCurrentSelection(std::vector<ObjectID>{other->getID()});
    EXPECT_FALSE(ask(*made));
    // The computer's selection is not the local player's.
    computer().setCurrentSelection(std::vector<ObjectID>{hero->getID()});
    // The name is given back so that "Hero" resolves again; the false answer then comes from the
    // selection and not from a missing unit.
    hero->setName(AsciiString("Hero"));
    EXPECT_FALSE(ask(*made));
}

TEST_F(ScriptConditionCacheTest, MusicAndMoviesAnswerFromTheirClocks)
{
    EXPECT_FALSE(ask("MUSIC_TRACK_HAS_COMPLETED", {"Theme", 1})) << "false until the music actions keep a clock";
    engine.setMusicPlays(AsciiString("Theme"), 2);
    // Two plays are on the clock, enough for a request of 2 and too few for 3.
    EXPECT_TRUE(ask("MUSIC_TRACK_HAS_COMPLETED", {"Theme", 2}));
    EXPECT_FALSE(ask("MUSIC_TRACK_HAS_COMPLETED", {"Theme", 3}));

    engine.startMovieClock(AsciiString("Intro"), 20);
    updateAt(19);
    EXPECT_FALSE(ask("HAS_FINISHED_VIDEO", {"Intro"}));
    updateAt(20);
    EXPECT_TRUE(ask("HAS_FINISHED_VIDEO", {"Intro"}));
    // The second ask has a Condition of its own, so the notice is used up in the engine and not in
    // the condition.
    EXPECT_FALSE(ask("HAS_FINISHED_VIDEO", {"Intro"})) << "the notice is consumed";
}

} // namespace
