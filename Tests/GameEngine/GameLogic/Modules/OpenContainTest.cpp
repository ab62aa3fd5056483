// The open container: who may enter, an enemy walking in putting others out, the numbered exit
// paths and the door, the enter sound and the players-entered mask, death and deletion passed on
// to the passengers, a carried vehicle's riders, the fire-point limit, the starting passengers' type
// names, and its save.

#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ScopedBoneTable.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using Tests::DamageTestHarness;

// The types differ in what the container can do with them. A Trooper has an AI that records its
// commands, a Dummy has none and can only be moved directly, and a Jeep is there for the kind
// filters.
const char* const passengerTypes =
    "Object Trooper\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Dummy\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
    "Object Jeep\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";

// Wraps the given lines in the OpenContain block. An empty string gives a container with default
// data.
std::string bunkerType(const std::string& containLines)
{
    return "Object Bunker\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n    InitialHealth = 500\n  End\n"
           "  Behavior = OpenContain ModuleTag_Contain\n" +
           containLines + "  End\nEnd\n";
}

using Tests::ScopedBoneTable;

// Bones of the bunker while it lives.
struct BunkerBones : ScopedBoneTable {
    // The bones are filed under the type name Bunker. The tests create this object ahead of the
    // ContainWorld, so that the bones are known when the bunker is placed.
    explicit BunkerBones(std::vector<BoneTable::Bone> bones) { add("Bunker", std::move(bones)); }
};

BoneTable::Bone bone(const char* name, float x, float y)
{
    return ScopedBoneTable::bone(name, x, y);
}

struct ContainWorld {
    // The bunker belongs to player 0 and stands at the origin. Tests that need an outsider use
    // another player number.
    explicit ContainWorld(const std::string& containLines = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(std::string(passengerTypes) + bunkerType(containLines));
        bunker = harness.place("Bunker", 0, {});
        contain = bunker != nullptr ? dynamic_cast<OpenContain*>(bunker->getContain()) : nullptr;
        // A non-fatal check, since gtest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_NE(contain, nullptr);
    }
    // Units start 50 to the side of the bunker, so a later position at the origin or at a bone can
    // only come from the container.
    Object* unit(const char* type, int32_t player) { return harness.place(type, player, {50.0f, 0.0f, 0.0f}); }
    // Works for a Trooper only, the one passenger type with a TestAIUpdate. The reference is to
    // the module's own list and shows commands given later.
    static std::vector<AICommandRecord>& commands(Object* object)
    {
        return DamageTestHarness::module<Tests::TestAIUpdate>(object)->commands;
    }
    // Counts from the start of the world, so a test compares totals and not what a single step
    // added.
    size_t played(const std::string& name) const
    {
        return static_cast<size_t>(std::count(harness.audio.played.begin(), harness.audio.played.end(), name));
    }

    DamageTestHarness harness;
    Object* bunker = nullptr;
    OpenContain* contain = nullptr;
};

TEST(OpenContainTest, DefaultDataAdmitsEveryKindAndRelationshipAndTheFieldsNarrowIt)
{
    struct Case {
        const char* lines;
        const char* type;
        Relationship relation;
        bool admitted;
    };
    // The first three rows take each relationship and each type through the default data. The rest
    // set one field each, and two of them are counterparts showing that the field shuts out only
    // what it names.
    const Case cases[] = {
        {"", "Trooper", ENEMIES, true},
        {"", "Jeep", NEUTRAL, true},
        {"", "Dummy", ALLIES, true},
        {"    AllowEnemiesInside = No\n", "Trooper", ENEMIES, false},
        {"    AllowEnemiesInside = No\n", "Trooper", ALLIES, true},
        {"    AllowNeutralInside = No\n", "Trooper", NEUTRAL, false},
        {"    AllowAlliesInside = No\n", "Trooper", ALLIES, false},
        {"    AllowInsideKindOf = INFANTRY\n", "Jeep", ALLIES, false},
        {"    ForbidInsideKindOf = VEHICLE\n", "Jeep", ALLIES, false},
        {"    ForbidInsideKindOf = VEHICLE\n", "Trooper", ALLIES, true},
    };
    for (const Case& test : cases) {
        ContainWorld world(test.lines);
        // The relation runs from the entrant's player 1 to the bunker's player 0 and must be set
        // before the question is asked.
        world.harness.players.setRelation(1, 0, test.relation);
        Object* entrant = world.unit(test.type, 1);
        EXPECT_EQ(world.contain->isValidContainerFor(entrant, true), test.admitted) << test.lines << test.type;
        // No row sets a limit, and -1 stands for that: the fire-point test puts 33 units into a
        // container with the same default data.
        EXPECT_EQ(world.contain->getContainMax(), -1);
    }
}

TEST(OpenContainTest, AnEnemyWalkingInPutsTheOtherPlayersOccupantsOut)
{
    ContainWorld world;
    Object* walker = world.unit("Trooper", 1);
    Object* dummy = world.unit("Dummy", 1);
    // addToContain places the units inside directly, without the entering wish that onCollide asks
    // for.
    world.contain->addToContain(walker);
    world.contain->addToContain(dummy);
    ASSERT_EQ(world.contain->getContainCount(), 2u);
    EXPECT_TRUE(walker->testStatus(OBJECT_STATUS_MASKED));

    Object* enemy = world.unit("Trooper", 2);
    // Merely touching the bunker changes nothing. The same call is repeated below with the wish
    // noted, so the wish is the only difference.
    world.contain->onCollide(enemy, nullptr, nullptr);
    EXPECT_EQ(enemy->getContainedBy(), nullptr) << "only a unit announced as entering walks in";

    world.contain->noteEntryOrExitWish(enemy, WISH_TO_ENTER);
    world.contain->onCollide(enemy, nullptr, nullptr);
    ASSERT_FALSE(ContainWorld::commands(walker).empty());
    EXPECT_EQ(ContainWorld::commands(walker).back().command, AICMD_EXIT) << "a unit with an AI walks out";
    EXPECT_EQ(ContainWorld::commands(walker).back().object, world.bunker);
    // The order to leave has been given but not carried out, since the test AI only records it.
    // The walker therefore still counts as an occupant.
    EXPECT_EQ(walker->getContainedBy(), world.bunker);
    EXPECT_EQ(dummy->getContainedBy(), nullptr) << "one without an AI is put out at once";
    // Being put out also has to undo the states of being inside, or the unit would stand in the
    // open and could not be selected.
    EXPECT_FALSE(dummy->testStatus(OBJECT_STATUS_UNSELECTABLE));
    EXPECT_EQ(enemy->getContainedBy(), world.bunker);
    // Two before, less the dummy, plus the enemy; the walker is still inside.
    EXPECT_EQ(world.contain->getContainCount(), 2u);
}

TEST(OpenContainTest, ExitPathsAreUsedInTurnAndNoPathLeavesAtTheContainer)
{
    // Numbered bones serve a container with several paths, the pair without numbers one with a
    // single path. Each start lies at a different place, so the position alone tells which path
    // was used.
    BunkerBones bones({bone("ExitStart01", 10, 0), bone("ExitEnd01", 20, 0), bone("ExitStart02", 0, 10),
                       bone("ExitEnd02", 0, 20), bone("ExitStart03", -10, 0), bone("ExitEnd03", -20, 0),
                       bone("ExitStart", 5, 5), bone("ExitEnd", 6, 6)});
    struct Case {
        const char* lines;
        std::vector<Coord3D> starts;
    };
    // With three paths the fourth unit is back at the first start. The default uses the unnumbered
    // pair each time, and with zero paths a unit appears at the container itself, although the
    // bones exist.
    const Case cases[] = {
        {"    NumberOfExitPaths = 3\n", {{10, 0, 0}, {0, 10, 0}, {-10, 0, 0}, {10, 0, 0}}},
        {"", {{5, 5, 0}, {5, 5, 0}}},
        {"    NumberOfExitPaths = 0\n", {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& test : cases) {
        ContainWorld world(test.lines);
        for (size_t exit = 0; exit < test.starts.size(); ++exit) {
            // A Dummy has no AI to walk on with, so it stays where the exit put it and its
            // position can be read as the start of the path.
            Object* dummy = world.unit("Dummy", 0);
            world.contain->addToContain(dummy);
            world.contain->exitObjectThroughDoor(dummy, 0);
            const Coord3D expected = DamageTestHarness::at(test.starts[exit]);
            EXPECT_FLOAT_EQ(dummy->getPosition()->x, expected.x) << test.lines << exit;
            EXPECT_FLOAT_EQ(dummy->getPosition()->y, expected.y) << test.lines << exit;
            EXPECT_EQ(dummy->getContainedBy(), nullptr);
        }
    }
    // The second half of a path needs an AI. The unit is placed at the start bone and ordered
    // along a path with one point, the end bone: for the first exit ExitEnd01, 20 along x.
    ContainWorld walking("    NumberOfExitPaths = 3\n");
    Object* trooper = walking.unit("Trooper", 0);
    walking.contain->addToContain(trooper);
    walking.contain->exitObjectThroughDoor(trooper, 0);
    const AICommandRecord& path = ContainWorld::commands(trooper).back();
    EXPECT_EQ(path.command, AICMD_FOLLOW_PATH);
    ASSERT_EQ(path.positionList.size(), 1u);
    EXPECT_FLOAT_EQ(path.positionList[0].x, DamageTestHarness::at({20, 0, 0}).x) << "on to the end bone";
}

TEST(OpenContainTest, AUnitLeavingByEitherExitIsNotBlockedByOthersFor30Frames)
{
    // Both ways out are run through the same steps, because each has to set the grace period
    // itself.
    for (const bool direct : {false, true}) {
        ContainWorld world;
        // The recording test AI is replaced by the real AI module, whose collision deadline is
        // read below.
        world.harness.load(
            "Object Walker\n  KindOf = INFANTRY\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
        Object* walker = world.unit("Walker", 0);
        // Frames run before and after the entry, so the frame counter has moved on and a deadline
        // counted from zero would not match.
        world.harness.runFrame();
        world.contain->addToContain(walker);
        world.harness.runFrame();
        if (direct)
            world.contain->exitObjectDirectly(walker);
        else
            world.contain->exitObjectThroughDoor(walker, 0);
        const auto* ai = dynamic_cast<const AIUpdate*>(walker->getAI());
        ASSERT_NE(ai, nullptr);
        // The deadline is an absolute frame: the current one, which has not advanced since the
        // exit, plus 30.
        EXPECT_EQ(ai->getIgnoreCollisionsUntil(), world.harness.logic.getFrame() + 30) << direct;
    }
}

TEST(OpenContainTest, TheDoorOpensForItsTimeAndATimeOfZeroLeavesItAlone)
{
    // The flags are looked up by name once; the result is the position of the bit that test()
    // expects.
    const int opening = ModelConditionFlags::bitOf("DOOR_1_OPENING");
    const int closing = ModelConditionFlags::bitOf("DOOR_1_CLOSING");
    for (bool zero : {false, true}) {
        // 100 milliseconds are 3 frames, so the ten frames below run well past the end of the
        // opening.
        ContainWorld world(zero ? "    DoorOpenTime = 0\n" : "    DoorOpenTime = 100\n");
        Object* dummy = world.unit("Dummy", 0);
        world.contain->addToContain(dummy);
        world.contain->exitObjectThroughDoor(dummy, 0);
        // Read before a frame has run: it is the exit itself that opens the door, not a later
        // update.
        EXPECT_EQ(world.bunker->getModelConditionFlags().test(opening), !zero) << zero;
        for (int frame = 0; frame < 10; ++frame)
            world.harness.runFrame();
        EXPECT_FALSE(world.bunker->getModelConditionFlags().test(opening)) << zero;
        // With a time of zero neither flag ever appears in these checks: a door that was not
        // opened is not closed either.
        EXPECT_EQ(world.bunker->getModelConditionFlags().test(closing), !zero) << zero;
    }
}

TEST(OpenContainTest, TwoEntriesInOneFramePlayOneSoundAndTheMaskHoldsTheLastPlayer)
{
    ContainWorld world("    EnterSound = BunkerEnter\n");
    world.harness.runFrame();
    world.contain->addToContain(world.unit("Dummy", 1));
    world.contain->addToContain(world.unit("Dummy", 3));
    EXPECT_EQ(world.played("BunkerEnter"), 1u);
    // The value is 8, the bit of player 3 alone, and not 10 for players 1 and 3: the second entry
    // replaces the mask instead of adding to it.
    EXPECT_EQ(world.contain->getPlayersEnteredMask(), 1u << 3);
    world.harness.runFrame();
    // The mask covers one frame only; an update without an entry clears it.
    EXPECT_EQ(world.contain->getPlayersEnteredMask(), 0u);
    world.contain->addToContain(world.unit("Dummy", 2));
    EXPECT_EQ(world.played("BunkerEnter"), 2u) << "a later frame plays again";
}

TEST(OpenContainTest, TheContainersDeathHurtsAndReleasesItsPassengers)
{
    struct Case {
        const char* lines;
        bool dead;
    };
    // The damage is a share of the passenger's health of 100: 100% kills, 50% leaves the 50
    // checked below.
    for (const Case& test :
         {Case{"    DamagePercentToUnits = 100%\n", true}, Case{"    DamagePercentToUnits = 50%\n", false}}) {
        ContainWorld world(test.lines);
        Object* first = world.unit("Dummy", 0);
        Object* second = world.unit("Trooper", 0);
        world.contain->addToContain(first);
        world.contain->addToContain(second);
        // The passengers are hurt and released within this call. No frame runs before the checks,
        // so even the dead ones can still be read through their pointers.
        world.bunker->kill();
        for (Object* passenger : {first, second}) {
            EXPECT_EQ(passenger->isEffectivelyDead(), test.dead) << test.lines;
            EXPECT_EQ(passenger->getContainedBy(), nullptr) << test.lines;
            // They were placed 50 to the side, so standing at the origin means that the release
            // moved them.
            EXPECT_FLOAT_EQ(passenger->getPosition()->x, DamageTestHarness::ORIGIN.x) << "released at the container";
            if (!test.dead) {
                EXPECT_FLOAT_EQ(passenger->getBodyModule()->getHealth(), 50.0f);
            }
        }
        EXPECT_EQ(world.contain->getContainCount(), 0u);
    }
}

TEST(OpenContainTest, DeletionDestroysThePassengersAndARejectedDeathKeepsThemInside)
{
    {
        ContainWorld world;
        Object* dummy = world.unit("Dummy", 0);
        world.contain->addToContain(dummy);
        // The id outlives the object. After the deletion the pointer must not be used, and only a
        // lookup by id can show that the passenger is gone.
        const ObjectID id = dummy->getID();
        world.harness.logic.destroyObject(world.bunker);
        // Destruction is completed by the next frame, so the lookup waits for it.
        world.harness.runFrame();
        EXPECT_EQ(world.harness.logic.findObjectByID(id), nullptr);
    }
    // Only death by crushing is accepted here, and a plain kill() is not one. The release that
    // normally follows the container's death therefore does not happen.
    ContainWorld world("    DeathTypes = NONE +CRUSHED\n");
    Object* dummy = world.unit("Dummy", 0);
    world.contain->addToContain(dummy);
    const ObjectID id = dummy->getID();
    world.bunker->kill();
    world.harness.runFrame();
    EXPECT_EQ(dummy->getContainedBy(), world.bunker) << "a death the conditions reject keeps them inside";
    // The deletion is not subject to the death conditions: the passenger that the rejected death
    // kept inside is destroyed along with its container.
    world.harness.logic.destroyObject(world.bunker);
    world.harness.runFrame();
    EXPECT_EQ(world.harness.logic.findObjectByID(id), nullptr);
}

TEST(OpenContainTest, AVehicleCarriedInsideTakesItsVisibleRidersOutOfTheWorldAndBack)
{
    // A rider that is visible on the vehicle is in the partition itself; an enclosed one is not,
    // and must not be put there by mistake.
    for (const bool enclosed : {false, true}) {
        ContainWorld world;
        world.harness.load(
            "Object Pickup\n  KindOf = VEHICLE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n");
        Object* pickup = world.unit("Pickup", 0);
        auto* bed = dynamic_cast<Tests::TestContain*>(pickup->getContain());
        ASSERT_NE(bed, nullptr);
        Object* rider = world.unit("Dummy", 0);
        // The rider is written straight into the test container's list, which skips what a real
        // entry does to the partition. For the enclosed case that step is made up for by hand
        // below.
        bed->contained = {rider};
        bed->enclosing = enclosed;
        if (enclosed)
            world.harness.partition.removeObject(*rider); // out of the world while it rides inside
        // Looks through the partition's current objects by pointer, so it answers for this moment,
        // not for the past.
        const auto inPartition = [&](const Object* object) {
            const auto& objects = world.harness.partition.objects;
            return std::find(objects.begin(), objects.end(), object) != objects.end();
        };
        // The list of additions only grows, so the additions of this test are the difference from
        // here.
        const size_t addsBefore = world.harness.partition.added.size();

        world.contain->addToContain(pickup);
        EXPECT_FALSE(inPartition(pickup));
        // True in both cases for different reasons: the visible rider was taken out together with
        // the vehicle, the enclosed one was out already.
        EXPECT_FALSE(inPartition(rider)) << enclosed;
        world.contain->removeFromContain(pickup, false);
        EXPECT_TRUE(inPartition(pickup));
        EXPECT_EQ(inPartition(rider), !enclosed)
            << "a visible rider comes back with the vehicle, an enclosed one stays out";
        // The vehicle alone, or the vehicle and its rider. Counting also catches an object added
        // twice, which a search for its presence would not.
        EXPECT_EQ(world.harness.partition.added.size() - addsBefore, enclosed ? 1u : 2u);
    }
}

TEST(OpenContainTest, OnlyTheFirst32FirePointsAreUsed)
{
    std::vector<BoneTable::Bone> points;
    // Bone number n lies n along x, so a passenger's position names its fire point. The names run
    // from FIREPOINT01 to FIREPOINT33, at most 12 characters with the terminator, which fits the
    // buffer.
    for (int index = 1; index <= 33; ++index) {
        char name[16];
        std::snprintf(name, sizeof(name), "FIREPOINT%02d", index);
        points.push_back(bone(name, static_cast<float>(index), 0.0f));
    }
    // Declared ahead of the world, so the bones are in place when the bunker counts its fire
    // points.
    BunkerBones bones(points);
    ContainWorld world;
    std::vector<Object*> passengers;
    for (int index = 0; index < 33; ++index) {
        passengers.push_back(world.unit("Dummy", 0));
        world.contain->addToContain(passengers.back());
    }
    EXPECT_EQ(world.contain->getFirePointCount(), 32);
    // Index 31 is the 32nd passenger and takes bone 32. The next one would stand at 33 if the last
    // bone were used, but comes back to bone 1.
    EXPECT_FLOAT_EQ(passengers[31]->getPosition()->x, DamageTestHarness::ORIGIN.x + 32.0f);
    EXPECT_FLOAT_EQ(passengers[32]->getPosition()->x, DamageTestHarness::ORIGIN.x + 1.0f)
        << "the 33rd goes back to the first";
}

// --- Save ---

Tests::ModuleBenchCase openContainBench()
{
    Tests::ModuleBenchCase bench;
    bench.definitions = std::string(passengerTypes) + bunkerType("    NumberOfExitPaths = 2\n    DoorOpenTime = 500\n");
    bench.typeName = "Bunker";
    bench.moduleTag = "ModuleTag_Contain";
    // Three units enter and one leaves, so the save holds a shortened passenger list, an exit path
    // that has moved on and a door in motion.
    bench.setup = [](DamageTestHarness& harness, Object& bunker) {
        for (const char* type : {"Dummy", "Trooper", "Dummy"})
            bunker.getContain()->addToContain(harness.place(type, 0, {30.0f, 0.0f, 0.0f}));
        bunker.getContain()->getContainExitInterface()->exitObjectThroughDoor(
            bunker.getContain()->getContainedItemsList()->front(), 0);
    };
    // The door time of 500 milliseconds is 15 frames. The save at frame 3 falls within it, and the
    // 20 frames that follow run past its end, so the closing must happen on time after the load
    // too.
    bench.framesBefore = 3;
    bench.framesAfter = 20;
    return bench;
}

TEST(OpenContainTest, AStartingPassengerTypeNamingNoTypeIsADefinitionErrorAfterLoading)
{
    struct Case {
        const char* name;
        // A printf format with one %s, which takes the type's name.
        const char* block; // the holder's lines start at line 3
        const char* line;  // of the type's name
    };
    const Case cases[] = {
        {"a transport's payload",
         "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 2\n    InitialPayload = %s 2\n", "(Line: 5)"},
        {"a garrison's roster", "  Behavior = GarrisonContain ModuleTag_Contain\n    InitialRoster = %s\n",
         "(Line: 4)"},
    };
    for (const Case& test : cases) {
        for (const char* type : {"Trooper", "Nobody"}) {
            DamageTestHarness harness;
            Tests::useLogicModuleKinds(harness.modules);
            char block[256];
            std::snprintf(block, sizeof(block), test.block, type);
            // The passenger types come after the holder, so the name cannot be resolved while the
            // holder is being read. That is why the check belongs to postProcessLoad.
            harness.load(std::string("Object Holder\n  KindOf = STRUCTURE\n") + block + "  End\nEnd\n" +
                         passengerTypes);
            // The counterpart with a type that exists: the same block must pass, so the error
            // below is due to the name alone.
            if (std::string(type) == "Trooper") {
                EXPECT_NO_THROW(harness.modules.postProcessLoad()) << test.name;
                continue;
            }
            try {
                harness.modules.postProcessLoad();
                // Reached only if nothing was thrown. Without it a missing error would let the
                // test pass in silence.
                ADD_FAILURE() << test.name << ": a missing type passed";
            } catch (const INIException& error) {
                const std::string text = error.what();
                EXPECT_NE(text.find("no object type named 'Nobody'"), std::string::npos) << text;
                // The error arises after the reading is over, yet must still name the line on
                // which the type was written.
                EXPECT_NE(text.find(test.line), std::string::npos) << test.name << ": " << text;
            }
        }
    }
}

TEST(ContainModuleSaveTest, AnOpenContainerResumesIdenticallyFromItsSave)
{
    Tests::checkSaveRoundTrip(openContainBench());
}

TEST(ContainModuleSaveTest, BadPassengersAndValuesAreRefused)
{
    ContainWorld world("    NumberOfExitPaths = 2\n");
    Object* dummy = world.unit("Dummy", 0);
    world.contain->addToContain(dummy);
    const std::vector<uint8_t> saved = Tests::savedBytes(*world.contain);

    // The last five bytes are the next exit path and the passengers-may-fire flag.
    std::vector<uint8_t> badPath = saved;
    // Five from the end is the lowest byte of the four-byte path number, followed by one byte for
    // the flag. The value 3 lies above the two paths of this container and is refused during the
    // load itself.
    badPath[badPath.size() - 5] = 3;
    EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*world.contain, badPath); }), SAVE_CODE_INVALID_DATA);

    // Taken out first and then destroyed, so that the container survives while the id in the saved
    // bytes no longer belongs to an object.
    world.contain->removeFromContain(dummy, false);
    world.harness.logic.destroyObject(dummy);
    world.harness.runFrame();
    // This load succeeds: the ids are only read here and are looked up in loadPostProcess, where
    // the error is expected.
    Tests::loadBytes(*world.contain, saved);
    EXPECT_EQ(Tests::thrownXferStatus([&] { world.contain->loadPostProcess(); }), XFER_STATUS_BAD_VALUE)
        << "a passenger id naming nothing";
}

// The passenger list of a save: its count, then the ids, four little-endian bytes each.
std::vector<uint8_t> passengerBytes(const std::vector<ObjectID>& ids)
{
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](uint32_t value) {
        // Each pass writes the lowest remaining byte first: 258, which is 1 * 256 + 2, becomes 2 1
        // 0 0.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    put(static_cast<uint32_t>(ids.size()));
    for (ObjectID id : ids)
        put(static_cast<uint32_t>(id));
    return bytes;
}

TEST(ContainModuleSaveTest, ASavedPassengerListThatBreaksTheContainmentTreeIsRefused)
{
    // SAVED is the control: its list is rebuilt with the same id and must load, which shows that
    // cutting and joining the bytes does no harm by itself.
    enum Listed { ITSELF, TWICE, ELSEWHERE, HOLDER, SAVED };
    const std::pair<Listed, const char*> cases[] = {
        {ITSELF, "the container itself"},
        {TWICE, "one passenger twice"},
        {ELSEWHERE, "a passenger of another container"},
        {HOLDER, "the container holding this one"},
        {SAVED, "the list as saved"},
    };
    for (const auto& [listed, name] : cases) {
        SCOPED_TRACE(name);
        ContainWorld world;
        Object* dummy = world.unit("Dummy", 0);
        Object* other = world.harness.place("Bunker", 0, {200.0f, 0.0f, 0.0f});
        Object* elsewhere = world.unit("Dummy", 0);
        ASSERT_NE(other, nullptr);
        // Puts the unit into the second bunker, so that its id names a living object that already
        // has another container.
        other->getContain()->addToContain(elsewhere);
        world.contain->addToContain(dummy);
        const std::vector<uint8_t> saved = Tests::savedBytes(*world.contain);
        const std::vector<uint8_t> list = passengerBytes({dummy->getID()});
        // The place of the list is found by its content, so the test does not depend on how many
        // bytes come before it. The assertion after it stops the test if the pattern does not
        // occur.
        const auto at = std::search(saved.begin(), saved.end(), list.begin(), list.end());
        ASSERT_NE(at, saved.end());

        std::vector<ObjectID> passengers = {dummy->getID()};
        if (listed == ITSELF)
            passengers = {world.bunker->getID()};
        else if (listed == TWICE)
            passengers = {dummy->getID(), dummy->getID()};
        else if (listed == ELSEWHERE)
            passengers = {elsewhere->getID()};
        else if (listed == HOLDER) {
            passengers = {other->getID()};
            // Only the link upwards is set; the other bunker does not list this one. Naming the
            // holder as a passenger would then close a circle in which each contains the other.
            world.bunker->friend_setContainedBy(other);
        }
        // The bytes are joined anew and not overwritten in place, because the list can change its
        // length: two ids take 12 bytes where the saved list takes 8. What follows the list is
        // copied unchanged.
        std::vector<uint8_t> bytes(saved.begin(), at);
        const std::vector<uint8_t> replaced = passengerBytes(passengers);
        bytes.insert(bytes.end(), replaced.begin(), replaced.end());
        bytes.insert(bytes.end(), at + static_cast<std::ptrdiff_t>(list.size()), saved.end());
        // Reading the bytes accepts each of these lists. The relations between objects are judged
        // in loadPostProcess.
        Tests::loadBytes(*world.contain, bytes);
        if (listed == SAVED) {
            world.contain->loadPostProcess();
            EXPECT_EQ(dummy->getContainedBy(), world.bunker);
        } else {
            EXPECT_EQ(Tests::thrownXferStatus([&] { world.contain->loadPostProcess(); }), XFER_STATUS_BAD_VALUE);
        }
        // Undoes the link set by hand for the HOLDER case before the world is taken down. In the
        // other cases the bunker has no container and nothing changes.
        world.bunker->friend_setContainedBy(nullptr);
    }
}

} // namespace
