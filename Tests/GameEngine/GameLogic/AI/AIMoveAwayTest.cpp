// The unit AI's order to step aside: the two units remembered, the paths the search must avoid, the
// retry as a unit already stepping aside, and the allies on the new path asked to make room too.
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "Tests/Support/LocomotorFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tests;

// Answers every move-away search with a new two-node path (after `failures` refusals) and records
// the searches and the requests to clear a path.
class MoveAwayPathfinder : public RecordingPathfinder {
public:
    // One entry per call, with units kept by id and paths by address. Tests compare the addresses
    // to see whether the search was handed the very path another unit follows; nothing here reads
    // through the pointers.
    struct Search {
        ObjectID object;
        ObjectID other;
        const Path* path;
        const Path* secondPath;
    };
    Path* findMoveAwayPath(const Object* object, const LocomotorSet&, const Object* other, const Path* path,
                           const Path* secondPath) override
    {
        // Recorded before the refusal check, so refused searches count too: with failures at 1,
        // one order leaves two entries here but makes a single path.
        searches.push_back({object->getID(), other != nullptr ? other->getID() : INVALID_ID, path, secondPath});
        if (failures > 0) {
            --failures;
            return nullptr;
        }
        Path* made = new Path;
        made->appendNode(*object->getPosition(), LAYER_GROUND);
        made->appendNode({object->getPosition()->x + 10.0f, object->getPosition()->y, 0.0f}, LAYER_GROUND);
        // The path goes to the caller as a raw pointer. This list keeps its address for comparison
        // and does not delete it.
        found.push_back(made);
        return made;
    }
    bool moveAlliesAwayFromPath(Object& object, const Path& path) override
    {
        cleared.push_back({object.getID(), &path});
        return true;
    }
    std::vector<Search> searches;
    std::vector<const Path*> found;
    std::vector<std::pair<ObjectID, const Path*>> cleared;
    int32_t failures = 0;
};

class AIMoveAway : public ::testing::Test {
protected:
    AIMoveAway()
    {
        // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(h.loadLocomotors("Locomotor Wheels\n  Surfaces = GROUND\n  Speed = 20\nEnd\n"), ErrorCode{})
            << h.message;
        h.logic.load(unit("Jeep", "VEHICLE") + unit("Ghost", "VEHICLE NO_COLLIDE"));
        h.logic.ai.installedPathfinder = &pathfinder;
    }
    // Members are destroyed in reverse order, so pathfinder goes before h. Clearing the pointer
    // first keeps the harness from holding a destroyed pathfinder during its own teardown.
    ~AIMoveAway() override { h.logic.ai.installedPathfinder = nullptr; }

    static std::string unit(const char* name, const char* kinds)
    {
        return std::string("Object ") + name + "\n  KindOf = " + kinds + "\n" +
               "  Body = ActiveBody ModuleTag_Body\n  End\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n" +
               "  Locomotor = SET_NORMAL Wheels\nEnd\n";
    }
    Object* make(const char* name = "Jeep") { return h.logic.create(name, h.logic.players.player(0).getDefaultTeam()); }
    static AIUpdate& ai(Object* object) { return *aiUpdateOf(object); }

    LocomotorHarness h;
    MoveAwayPathfinder pathfinder;
};

TEST_F(AIMoveAway, TheSearchAvoidsTheOtherUnitsPathAndTheOneRememberedBefore)
{
    Object* a = make();
    Object* b = make();
    Object* c = make();
    Object* x = make();

    // b is ordered aside first so that it already has a path when a is asked to avoid it. This is
    // also why b's search is entry 0 and a's two searches are entries 1 and 2.
    ai(b).commandMoveOutOfTheWay(x, CMD_FROM_AI);
    ASSERT_EQ(pathfinder.found.size(), 1u);
    const Path* pathOfB = pathfinder.found[0];
    EXPECT_NE(ai(b).getStateMachine()->getTemporaryState(), nullptr) << "stepping aside runs in front";
    ASSERT_EQ(pathfinder.cleared.size(), 1u);
    EXPECT_EQ(pathfinder.cleared[0].second, pathOfB) << "allies on the new path are asked too";

    ai(a).commandMoveOutOfTheWay(b, CMD_FROM_AI);
    // No update runs between the two orders, so this one reaches a while it is still stepping
    // aside for b.
    ai(a).commandMoveOutOfTheWay(c, CMD_FROM_AI);
    ASSERT_EQ(pathfinder.searches.size(), 3u);
    const MoveAwayPathfinder::Search& first = pathfinder.searches[1];
    EXPECT_EQ(first.other, b->getID());
    EXPECT_EQ(first.path, pathOfB) << "b's current path";
    EXPECT_EQ(first.secondPath, nullptr) << "nobody remembered before b";
    const MoveAwayPathfinder::Search& second = pathfinder.searches[2];
    EXPECT_EQ(second.other, c->getID());
    EXPECT_EQ(second.path, nullptr) << "c has no path";
    EXPECT_EQ(second.secondPath, pathOfB) << "b is now the unit remembered before c";
    // The mark stays clear when the first search succeeds. The next test shows it set once a
    // search was refused.
    EXPECT_FALSE(ai(a).isMovingAway());
    EXPECT_EQ(ai(a).getStateMachine()->getTemporaryStateID(), AI_MOVE_OUT_OF_THE_WAY)
        << "a second step aside replaces the first one with its own path";

    // A unit that passes through others asks nobody to clear its path.
    Object* ghost = make("Ghost");
    ai(ghost).commandMoveOutOfTheWay(x, CMD_FROM_AI);
    // Four paths exist now: b's, the two of a, and the ghost's. The requests to clear a path stay
    // at the three made before the ghost's order.
    EXPECT_EQ(pathfinder.found.size(), 4u);
    EXPECT_EQ(pathfinder.cleared.size(), 3u);
}

TEST_F(AIMoveAway, AFailedSearchIsTriedOnceMoreAsAUnitSteppingAside)
{
    struct Case {
        int32_t failures;
        std::size_t searches;
        bool pathTaken;
    };
    // One refusal: the first search fails, failures drops to 0 and the second search gets a path.
    // Two refusals: both fail and no third is tried, so no path is taken and no ally is asked.
    for (const Case c : {Case{1, 2, true}, Case{2, 2, false}}) {
        // New units for each case, since the moving-away mark of the previous case would otherwise
        // still be set.
        Object* unit = make();
        Object* other = make();
        pathfinder.searches.clear();
        pathfinder.cleared.clear();
        pathfinder.failures = c.failures;
        ai(unit).commandMoveOutOfTheWay(other, CMD_FROM_AI);
        EXPECT_EQ(pathfinder.searches.size(), c.searches) << c.failures;
        EXPECT_TRUE(ai(unit).isMovingAway()) << c.failures;
        EXPECT_EQ(ai(unit).getStateMachine()->getTemporaryState() != nullptr, c.pathTaken) << c.failures;
        EXPECT_EQ(pathfinder.cleared.size(), c.pathTaken ? 1u : 0u) << c.failures;
    }
}

TEST_F(AIMoveAway, NoOtherUnitOrADeadUnitStepsNowhere)
{
    Object* unit = make();
    ai(unit).commandMoveOutOfTheWay(nullptr, CMD_FROM_AI);
    Object* dying = make();
    // The unit must be dead before the order arrives; the order then ends without a search, just
    // like the one with no other unit.
    ai(dying).markAsDead();
    ai(dying).commandMoveOutOfTheWay(unit, CMD_FROM_AI);
    EXPECT_TRUE(pathfinder.searches.empty());
}

} // namespace
