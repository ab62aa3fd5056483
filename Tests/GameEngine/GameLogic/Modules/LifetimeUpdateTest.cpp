// Timed removal: when LifetimeUpdate kills and DeletionUpdate removes their object, the hulk
// override, re-arming, disabled objects and the save.

#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Checks the modules that end an object after a set time, by loading a small object definition and
// running logic frames until the object can no longer be found. One helper wraps a module block
// into a complete object, another writes the block, and the world struct loads, places and counts.
// The tests compare the end frame a module reports with the frame in which its object really goes,
// and check that a save carries that frame. Times in the definitions are milliseconds, at 30 logic
// frames a second.
std::string timedType(const char* name, const char* kindOf, const std::string& module)
{
    return std::string("Object ") + name + "\n  KindOf = " + kindOf +
           "\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = DestroyDie ModuleTag_Destroy\n  End\n" +
           module + "End\n";
}

std::string lifetime(const char* lines)
{
    return std::string("  Behavior = LifetimeUpdate ModuleTag_Lifetime\n") + lines + "  End\n";
}

struct LifetimeWorld {
    LifetimeWorld() { Tests::useLogicModuleKinds(harness.modules); }
    Object* make(const std::string& module, const char* kindOf = "VEHICLE")
    {
        harness.load(timedType("Timed", kindOf, module));
        return harness.place("Timed", 0, {});
    }
    // The frames from now to the frame in which the object is removed (0: not within `limit`).
    uint32_t framesUntilGone(Object* object, uint32_t limit = 400)
    {
        // The id is kept because the pointer may dangle once the object is removed; afterwards the
        // object is only looked up.
        const ObjectID id = object->getID();
        const uint32_t start = harness.frame();
        while (harness.frame() - start <= limit) {
            // Read before the frame runs, so the result names the frame in which the object
            // vanished and not the counter after it: with a start of 5 and a removal while frame 8
            // runs, the result is 3.
            const uint32_t running = harness.frame();
            harness.runFrame();
            if (harness.logic.findObjectByID(id) == nullptr)
                return running - start;
        }
        return 0;
    }
    DamageTestHarness harness;
};

TEST(LifetimeUpdateTest, LifetimesInFramesAsATable)
{
    struct Case {
        const char* name;
        const char* lines;
        int32_t hulkOverride;
        const char* kindOf;
        uint32_t frames;
    };
    // At 30 frames a second 1000 ms is 30 frames, and 1010 ms is 30.3, rounded up to 31. An
    // override of -1 means none, while 0 is a real value; both it and a missing range end in frame
    // 1, not in frame 0.
    const Case cases[] = {
        {"no range: the frame after creation", "", -1, "VEHICLE", 1},
        {"1000 ms", "    MinLifetime = 1000\n    MaxLifetime = 1000\n", -1, "VEHICLE", 30},
        {"1010 ms rounds up", "    MinLifetime = 1010\n    MaxLifetime = 1010\n", -1, "VEHICLE", 31},
        {"hulk override 0", "    MinLifetime = 1000\n    MaxLifetime = 1000\n", 0, "HULK", 1},
        {"hulk override 7", "    MinLifetime = 1000\n    MaxLifetime = 1000\n", 7, "HULK", 7},
        {"hulk without override", "    MinLifetime = 1000\n    MaxLifetime = 1000\n", -1, "HULK", 30},
        {"override on a non-hulk", "    MinLifetime = 1000\n    MaxLifetime = 1000\n", 7, "VEHICLE", 30},
        {"minimum above maximum", "    MinLifetime = 1000\n    MaxLifetime = 0\n", -1, "VEHICLE", 0},
    };
    for (const Case& test : cases) {
        LifetimeWorld world;
        // Set before the object is made, because the die frame is already fixed when make returns:
        // it is read below before a frame has run.
        world.harness.logic.setHulkLifetimeOverride(test.hulkOverride);
        const uint32_t created = world.harness.frame();
        Object* object = world.make(lifetime(test.lines), test.kindOf);
        ASSERT_NE(object, nullptr) << test.name;
        auto* module = DamageTestHarness::module<LifetimeUpdate>(object);
        // 0 marks the row without a single right answer: bounds of 1000 and 0 ms may give 1 to 30
        // frames, so just the limits are checked.
        if (test.frames == 0) {
            EXPECT_GE(module->getDieFrame() - created, 1u) << test.name;
            EXPECT_LE(module->getDieFrame() - created, 30u) << test.name;
            continue;
        }
        EXPECT_EQ(module->getDieFrame() - created, test.frames) << test.name;
        EXPECT_EQ(world.framesUntilGone(object), test.frames) << test.name;
    }
}

TEST(LifetimeUpdateTest, ADisabledObjectOutlivesItsFrameAndALaterRangeReplacesIt)
{
    LifetimeWorld world;
    Object* object = world.make(lifetime("    MinLifetime = 100\n    MaxLifetime = 100\n"));
    auto* module = DamageTestHarness::module<LifetimeUpdate>(object);
    const uint32_t now = world.harness.frame();
    // This range counts frames, not milliseconds, and starts at the current frame; it replaces the
    // 3 frames that 100 ms gave.
    module->setLifetimeRange(10, 10);
    EXPECT_EQ(module->getDieFrame(), now + 10);
    object->setDisabled(DISABLED_EMP);
    // Twenty frames run well past the end at now + 10, so the object survives through its disabled
    // state alone.
    for (int frame = 0; frame < 20; ++frame)
        world.harness.runFrame();
    ASSERT_NE(world.harness.logic.findObjectByID(object->getID()), nullptr) << "disabled: not killed";
    EXPECT_FALSE(object->isEffectivelyDead());
    object->clearDisabled(DISABLED_EMP);
    EXPECT_EQ(world.framesUntilGone(object, 2), 0u) << "killed in the first frame run after the enable";
}

TEST(LifetimeUpdateTest, LifetimeKillsButDeletionRemovesWithoutADeath)
{
    Tests::NamedFXLists lists;
    for (const char* module : {"LifetimeUpdate", "DeletionUpdate"}) {
        LifetimeWorld world;
        // FXListDie plays its effect when the object dies, so the client's effect list tells a
        // death from a plain removal.
        Object* object = world.make(std::string("  Behavior = FXListDie ModuleTag_Die\n    DeathFX = FX_Death\n  End\n"
                                                "  Behavior = ") +
                                    module + " ModuleTag_Timed\n    MinLifetime = 100\n    MaxLifetime = 100\n  End\n");
        EXPECT_EQ(world.framesUntilGone(object), 3u) << module;
        // Effects reach the client through the queue, so they can be counted only after a flush.
        world.harness.queue.flush();
        EXPECT_EQ(world.harness.client.effects.size(), std::string(module) == "LifetimeUpdate" ? 1u : 0u) << module;
    }
}

TEST(DieModuleSaveTest, TimedRemovalContinuesIdenticallyAfterALoad)
{
    for (const char* module : {"LifetimeUpdate", "DeletionUpdate"}) {
        Tests::ModuleBenchCase bench;
        // With two different bounds the end is a draw, so a load has to restore it from the bytes.
        bench.definitions = timedType("Timed", "VEHICLE",
                                      std::string("  Behavior = ") + module +
                                          " ModuleTag_Timed\n    MinLifetime = 1000\n    MaxLifetime = 2000\n  End\n");
        bench.typeName = "Timed";
        bench.moduleTag = "ModuleTag_Timed";
        // The bench reads the module after every frame: the drawn end (30 to 60 frames) lies beyond.
        Tests::checkSaveRoundTrip(bench);
    }
}

TEST(DieModuleSaveTest, TimedRemovalSavesOneVersionByteAndReadsTheOlderTwoByteForm)
{
    for (const char* module : {"LifetimeUpdate", "DeletionUpdate"}) {
        LifetimeWorld world;
        Object* object = world.make(std::string("  Behavior = ") + module +
                                    " ModuleTag_Timed\n    MinLifetime = 3000\n    MaxLifetime = 3000\n  End\n");
        auto* timed = dynamic_cast<TimedEndUpdate*>(Tests::findModuleByTag(*object, "ModuleTag_Timed"));
        ASSERT_NE(timed, nullptr) << module;
        world.harness.runFrame();
        const std::vector<uint8_t> saved = Tests::savedBytes(*timed);
        ASSERT_GE(saved.size(), 6u) << module;
        EXPECT_EQ(saved[0], 2) << module;
        uint32_t dieFrame = 0;
        std::memcpy(&dieFrame, saved.data() + saved.size() - 4, 4);
        EXPECT_EQ(dieFrame, timed->getDieFrame()) << "the end frame follows the update part at once";

        // Version 1: a second version byte before the update part.
        std::vector<uint8_t> older = saved;
        older[0] = 1;
        // The bytes are now 1, 1 and then everything that followed the old version byte, shifted
        // by one but unchanged.
        older.insert(older.begin() + 1, 1);
        // Placed a frame later than the first, this object has a later end of its own; an equal
        // value after the load must come from the bytes.
        Object* other = world.harness.place("Timed", 0, {});
        auto* loaded = dynamic_cast<TimedEndUpdate*>(Tests::findModuleByTag(*other, "ModuleTag_Timed"));
        ASSERT_NE(loaded, nullptr) << module;
        Tests::loadBytes(*loaded, older);
        EXPECT_EQ(loaded->getDieFrame(), timed->getDieFrame()) << module;
        EXPECT_EQ(Tests::savedBytes(*loaded), saved) << module;
    }
}

} // namespace
