// The spawner: when its first slaves and their replacements appear, a full exit, a rebuilt one-shot
// spawner, slaves that share its disabled states, aggregate health with the spawner destroyed with
// its last slave, the post-load name check and the save.

#include "GameEngine/GameLogic/Object/Behavior/SpawnBehavior.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tests/Support/WeaponTestModules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;
using Tests::findModuleByTag;

// `trooperModules`: further modules of the slave.
std::string spawnTypes(const std::string& spawnLines, const std::string& exitModule,
                       const std::string& trooperModules = "", const std::string& hutKinds = "STRUCTURE")
{
    return "Object Trooper\n  KindOf = INFANTRY\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "  Behavior = SlavedUpdate ModuleTag_Slaved\n  End\n" +
           trooperModules +
           "End\n"
           "Object Hut\n  KindOf = " +
           hutKinds +
           "\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 400\n    InitialHealth = 400\n  End\n"
           "  Behavior = SpawnBehavior ModuleTag_Spawn\n    SpawnTemplateName = Trooper\n" +
           spawnLines + "  End\n" + exitModule + "End\n";
}

const char* DEFAULT_EXIT = "  Behavior = DefaultProductionExitUpdate ModuleTag_Exit\n  End\n";

struct SpawnWorld {
    explicit SpawnWorld(const std::string& spawnLines, const std::string& exitModule = DEFAULT_EXIT,
                        const std::string& trooperModules = "", const std::string& hutKinds = "STRUCTURE")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(spawnTypes(spawnLines, exitModule, trooperModules, hutKinds));
        hut = harness.place("Hut", 1, {});
    }
    SpawnBehavior& spawn() const { return *dynamic_cast<SpawnBehavior*>(findModuleByTag(*hut, "ModuleTag_Spawn")); }
    size_t slaves() const { return spawn().getSlaveIDs().size(); }
    Object* slave(size_t index) const
    {
        auto it = spawn().getSlaveIDs().begin();
        std::advance(it, index);
        return harness.logic.findObjectByID(*it);
    }
    // Runs to the spawner's first update, which queues the first slaves and runs the first check.
    void runFirstUpdate()
    {
        while (spawn().getReplacementQueue().empty() && harness.frame() < 100)
            harness.runFrame();
    }
    // The frames run until the slave count reaches `count` (0: not within `limit`).
    uint32_t framesUntil(size_t count, uint32_t limit = 200)
    {
        for (uint32_t frames = 1; frames <= limit; ++frames) {
            harness.runFrame();
            if (slaves() == count)
                return frames;
        }
        return 0;
    }

    DamageTestHarness harness;
    Object* hut = nullptr;
};

TEST(SpawnBehaviorTest, FirstSlavesComeAtTheFirstCheckAfterTheirFrames)
{
    SpawnWorld world("    SpawnNumber = 3\n");
    // The first update (on the harness's frame 1) queues frames 0, 1 and 2 and checks at once: only
    // frame 0 is earlier. The next check, 15 frames later, makes the other two.
    world.runFirstUpdate();
    EXPECT_EQ(world.harness.frame(), 2u);
    EXPECT_EQ(world.slaves(), 1u);
    EXPECT_EQ(world.spawn().getReplacementQueue(), (IntList{1, 2}));
    EXPECT_EQ(world.framesUntil(3), 15u);
    EXPECT_TRUE(world.spawn().getReplacementQueue().empty());
    EXPECT_EQ(world.spawn().getSlaveCount(), 3);
    Object* first = world.slave(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getProducerID(), world.hut->getID());
    EXPECT_TRUE(first->testStatus(OBJECT_STATUS_UNSELECTABLE)) << "attached to its master";
}

TEST(SpawnBehaviorTest, ReplacementComesAtTheFirstCheckAfterTheDelay)
{
    SpawnWorld world("    SpawnNumber = 2\n    SpawnReplaceDelay = 1000\n");
    world.runFirstUpdate();
    ASSERT_EQ(world.framesUntil(2), 15u);
    world.harness.runFrame(); // one frame after that check
    world.slave(0)->kill();
    ASSERT_EQ(world.slaves(), 1u);
    // Due 30 frames after the death: the checks 14 and 29 frames later are too early, the one 44
    // frames later makes it.
    EXPECT_EQ(world.framesUntil(2), 44u);
}

TEST(SpawnBehaviorTest, FullExitKeepsTheQueueEntry)
{
    SpawnWorld world("    SpawnNumber = 2\n",
                     "  Behavior = QueueProductionExitUpdate ModuleTag_Exit\n    ExitDelay = 1000\n  End\n");
    ASSERT_NE(world.framesUntil(1), 0u);
    EXPECT_EQ(world.spawn().getReplacementQueue().size(), 1u) << "the second waits for the door";
    EXPECT_NE(world.framesUntil(2), 0u);
    EXPECT_TRUE(world.spawn().getReplacementQueue().empty());
}

TEST(SpawnBehaviorTest, OneShotSpawnerRebuiltFromAHoleSpawnsNothing)
{
    SpawnWorld world("    SpawnNumber = 2\n    OneShot = Yes\n");
    world.hut->setStatus(objectStatusBit(OBJECT_STATUS_RECONSTRUCTING), true);
    EXPECT_EQ(world.framesUntil(1, 100), 0u);
    EXPECT_FALSE(world.spawn().isActive());
}

TEST(SpawnBehaviorTest, SlavesAreAllStealthedOnlyWhenEachMayHideAndAreRevealedTogether)
{
    SpawnWorld plain("    SpawnNumber = 2\n");
    EXPECT_TRUE(plain.spawn().allSlavesStealthed()) << "no slaves yet";
    ASSERT_NE(plain.framesUntil(2), 0u);
    EXPECT_FALSE(plain.spawn().allSlavesStealthed()) << "slaves without a stealth module";

    SpawnWorld world("    SpawnNumber = 2\n", DEFAULT_EXIT,
                     "  Behavior = StealthUpdate ModuleTag_Stealth\n    StealthDelay = 1000\n  End\n");
    ASSERT_NE(world.framesUntil(2), 0u);
    EXPECT_TRUE(world.spawn().allSlavesStealthed());
    world.slave(1)->setStatus(objectStatusBit(OBJECT_STATUS_CAN_STEALTH), false);
    EXPECT_FALSE(world.spawn().allSlavesStealthed());

    world.spawn().exposeSlaves();
    for (size_t index = 0; index < 2; ++index) {
        const auto* stealth = DamageTestHarness::module<StealthUpdate>(world.slave(index));
        EXPECT_EQ(stealth->getRevealedUntilFrame(), world.harness.frame() + 30) << index;
    }
}

TEST(SpawnBehaviorTest, SlavesThatAreTheSpawnersWeaponsShareItsDisabledStates)
{
    for (const char* kinds : {"STRUCTURE SPAWNS_ARE_THE_WEAPONS", "STRUCTURE"}) {
        const bool follow = std::strstr(kinds, "SPAWNS_ARE_THE_WEAPONS") != nullptr;
        SpawnWorld world("    SpawnNumber = 2\n", DEFAULT_EXIT, "", kinds);
        ASSERT_NE(world.framesUntil(2), 0u) << kinds;
        std::vector<Object*> slaves = {world.slave(0), world.slave(1)};
        for (Object* slave : slaves)
            Tests::findTestModule<Tests::TestAIUpdate>(slave)->log.clear();

        const uint32_t until = world.harness.frame() + 30;
        world.hut->setDisabledUntil(DISABLED_EMP, until);
        for (Object* slave : slaves) {
            EXPECT_EQ(slave->isDisabledByType(DISABLED_EMP), follow) << kinds;
            EXPECT_EQ(slave->getDisabledUntil(DISABLED_EMP), follow ? until : 0u) << kinds;
            const std::vector<std::string>& log = Tests::findTestModule<Tests::TestAIUpdate>(slave)->log;
            EXPECT_EQ(log, follow ? std::vector<std::string>{"idle 2"} : std::vector<std::string>{}) << kinds;
        }
        // The spawner's state runs out on its frame; the slaves' end with it.
        while (world.harness.frame() < until)
            world.harness.runFrame();
        world.hut->checkDisabledStatus();
        ASSERT_FALSE(world.hut->isDisabled());
        for (Object* slave : slaves)
            EXPECT_FALSE(slave->isDisabled()) << kinds;

        // A state held until cleared leaves the slaves when the spawner's is cleared.
        world.hut->setDisabled(DISABLED_HACKED);
        EXPECT_EQ(slaves[1]->isDisabledByType(DISABLED_HACKED), follow) << kinds;
        world.hut->clearDisabled(DISABLED_HACKED);
        for (Object* slave : slaves)
            EXPECT_FALSE(slave->isDisabled()) << kinds;
    }
}

TEST(SpawnBehaviorTest, AggregateHealthShowsTheGroupAndDiesWithTheLastSlave)
{
    SpawnWorld world("    SpawnNumber = 4\n    SpawnReplaceDelay = 100000\n    AggregateHealth = Yes\n");
    ASSERT_NE(world.framesUntil(4), 0u);
    world.slave(0)->kill();
    world.slave(0)->kill();
    world.harness.runFrame();
    EXPECT_FLOAT_EQ(world.hut->getBodyModule()->getHealth(), 200.0f) << "two of four at full health: 50%";
    EXPECT_TRUE(world.hut->testStatus(OBJECT_STATUS_MASKED));

    const ObjectID hut = world.hut->getID();
    DamageInfo killing;
    killing.in.damageType = DAMAGE_UNRESISTABLE;
    killing.in.amount = 1000.0f;
    world.slave(0)->attemptDamage(killing);
    EXPECT_NE(world.harness.logic.findObjectByID(hut), nullptr) << "one slave left";
    world.slave(0)->attemptDamage(killing);
    world.harness.runFrame();
    EXPECT_EQ(world.harness.logic.findObjectByID(hut), nullptr) << "gone with its last slave";
}

TEST(SpawnBehaviorTest, SpawnTemplateNamingNoTypeIsADefinitionErrorAfterLoading)
{
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.load("Object Hut\n  Behavior = SpawnBehavior ModuleTag_Spawn\n    SpawnNumber = 1\n"
                 "    SpawnTemplateName = Nobody\n  End\nEnd\n");
    try {
        harness.modules.postProcessLoad();
        ADD_FAILURE() << "a missing spawn type passed";
    } catch (const INIException& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("no object type named 'Nobody'"), std::string::npos) << text;
        EXPECT_NE(text.find("(Line: 4)"), std::string::npos) << text;
    }
}

TEST(SpawnBehaviorTest, SaveRoundTripsAndRefusesAnUnknownTemplate)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = spawnTypes("    SpawnNumber = 3\n    SpawnReplaceDelay = 500\n", DEFAULT_EXIT);
    bench.typeName = "Hut";
    bench.moduleTag = "ModuleTag_Spawn";
    bench.framesBefore = 20;
    bench.framesAfter = 40;
    Tests::checkSaveRoundTrip(bench);

    SpawnWorld world("    SpawnNumber = 1\n");
    ASSERT_NE(world.framesUntil(1), 0u);
    std::vector<uint8_t> bytes = Tests::savedBytes(world.spawn());
    // The current template's name: "Trooper" becomes "Trooqer".
    const std::string name = "Trooper";
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    at[4] = 'q';
    EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(world.spawn(), bytes); }), SAVE_CODE_INVALID_DATA);
    // The countdown to the next check (after the name and the one-shot count) outside 0..15: one
    // below the lowest int would wrap on the next update.
    at[4] = 'p';
    for (const int32_t countdown : {-1, 16, INT32_MIN}) {
        std::vector<uint8_t> bad = bytes;
        const std::size_t offset = static_cast<std::size_t>(at - bytes.begin()) + name.size() + 4;
        std::memcpy(&bad[offset], &countdown, sizeof countdown);
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(world.spawn(), bad); }), SAVE_CODE_INVALID_DATA)
            << countdown;
    }
}

// The wake frame is saved: a spawner loaded into a world built at another frame runs its next
// check when the saved one would, not a frame late.
TEST(SpawnBehaviorTest, ALoadedSpawnerKeepsItsWakeFrame)
{
    SpawnWorld saved("    SpawnNumber = 1\n");
    for (int frame = 0; frame < 7; ++frame)
        saved.harness.runFrame();
    const std::vector<uint8_t> bytes = Tests::savedBytes(saved.spawn());
    SpawnWorld loaded("    SpawnNumber = 1\n");
    Tests::loadBytes(loaded.spawn(), bytes);
    EXPECT_EQ(loaded.spawn().getWakeFrame(), saved.spawn().getWakeFrame());
    EXPECT_EQ(Tests::savedBytes(loaded.spawn()), bytes);
}

} // namespace

// A hive body over the real spawner hands listed damage from an attacker to the spawned slave
// nearest that attacker and keeps its own health.
TEST(SpawnBehaviorTest, AHiveHandsListedDamageToTheSpawnedSlaveNearestTheAttacker)
{
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.load(
        spawnTypes("    SpawnNumber = 2\n", DEFAULT_EXIT) +
        "Object Hive\n  KindOf = STRUCTURE\n  Body = HiveStructureBody ModuleTag_Body\n"
        "    MaxHealth = 100\n    InitialHealth = 100\n"
        "    PropagateDamageTypesToSlavesWhenExisting = NONE +EXPLOSION\n  End\n"
        "  Behavior = SpawnBehavior ModuleTag_Spawn\n    SpawnTemplateName = Trooper\n    SpawnNumber = 2\n  End\n" +
        DEFAULT_EXIT + "End\n");
    Object* hive = harness.place("Hive", 1, {});
    const auto& spawn = *dynamic_cast<SpawnBehavior*>(findModuleByTag(*hive, "ModuleTag_Spawn"));
    for (int frame = 0; frame < 100 && spawn.getSlaveIDs().size() < 2; ++frame)
        harness.runFrame();
    ASSERT_EQ(spawn.getSlaveIDs().size(), 2u);
    std::vector<Object*> slaves;
    for (ObjectID id : spawn.getSlaveIDs())
        slaves.push_back(harness.logic.findObjectByID(id));
    // The slaves come out at one spot: one is moved beside the attacker, 40 away.
    Object* attacker = harness.place("Trooper", 2, {43.0f, 0.0f, 0.0f});
    Coord3D beside = *attacker->getPosition();
    beside.x -= 3.0f;
    slaves[1]->setPosition(beside);
    DamageInfo damage;
    damage.in.damageType = DAMAGE_EXPLOSION;
    damage.in.amount = 30.0f;
    damage.in.sourceID = attacker->getID();
    hive->attemptDamage(damage);
    EXPECT_EQ(hive->getBodyModule()->getHealth(), 100.0f);
    EXPECT_EQ(slaves[0]->getBodyModule()->getHealth(), 100.0f);
    EXPECT_EQ(slaves[1]->getBodyModule()->getHealth(), 70.0f);
}
