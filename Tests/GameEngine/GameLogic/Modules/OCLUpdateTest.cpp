// Timed object creation: the interval and its first pass, zero delays, the faction table, a change
// of owner, and the save.

#include "GameEngine/GameLogic/Object/Update/OCLUpdate.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// Each list creates one type of its own, so counting Crates and Barrels tells which list has run.
const char* const LISTS = "Object Crate\n  KindOf = CRATE\nEnd\n"
                          "Object Barrel\n  KindOf = CRATE\nEnd\n"
                          "ObjectCreationList OCL_Crate\n  CreateObject\n    ObjectNames = Crate\n  End\nEnd\n"
                          "ObjectCreationList OCL_Barrel\n  CreateObject\n    ObjectNames = Barrel\n  End\nEnd\n";

// The lines land inside the OCLUpdate block and need their own indentation and newlines; the End
// lines are added here.
std::string zone(const char* lines)
{
    return std::string("Object Zone\n  KindOf = STRUCTURE\n  Behavior = OCLUpdate ModuleTag_OCL\n") + lines +
           "  End\nEnd\n";
}

struct DropWorld {
    explicit DropWorld(const char* lines)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(std::string(LISTS) + zone(lines));
        object = harness.place("Zone", 0, {});
        module = DamageTestHarness::module<OCLUpdate>(object);
    }
    // Walks the logic's whole object list and compares template names. It counts what exists now,
    // not what was ever created.
    int count(const char* name)
    {
        int found = 0;
        for (Object* o = harness.logic.getFirstObject(); o != nullptr; o = o->getNextObject())
            if (o->getTemplate()->getName() == name)
                ++found;
        return found;
    }
    // The frames (counted from the first update) in which `name` objects appeared.
    std::vector<uint32_t> creationFrames(const char* name, uint32_t frames)
    {
        std::vector<uint32_t> result;
        for (uint32_t frame = 1; frame <= frames; ++frame) {
            const int before = count(name);
            harness.runFrame();
            if (count(name) != before)
                result.push_back(frame);
        }
        return result;
    }

    // Declared ahead of the harness, so it is constructed first and destroyed last. The lists
    // defined in the constructor need a store that already exists.
    ObjectCreationListStore creationLists;
    DamageTestHarness harness;
    Object* object = nullptr;
    OCLUpdate* module = nullptr;
};

TEST(OCLUpdateTest, CreationsComeOneFullIntervalApart)
{
    struct Case {
        const char* lines;
        std::vector<uint32_t> frames;
    };
    // The module first runs in the second frame (the frame after its object's creation).
    const Case cases[] = {
        {"    OCL = OCL_Crate\n    MinDelay = 3000\n    MaxDelay = 3000\n", {92, 182}},
        {"    OCL = OCL_Crate\n", {3, 4, 5, 6}},
    };
    for (const Case& test : cases) {
        DropWorld world(test.lines);
        // The run ends on the last expected creation. One too many, or one too early, also shows,
        // because the whole list is compared.
        const uint32_t frames = test.frames.back();
        EXPECT_EQ(world.creationFrames("Crate", frames), test.frames) << test.lines;
    }
}

TEST(OCLUpdateTest, TheFactionTableGivesTheFirstListOfTheOwnersFaction)
{
    // Both lines match the owner's faction. Barrels without a single Crate show that the search
    // stops at the first match instead of running both lists.
    DropWorld world("    FactionTriggered = Yes\n    FactionOCL = Faction:FactionTest OCL:OCL_Barrel\n"
                    "    FactionOCL = Faction:FactionTest OCL:OCL_Crate\n");
    world.creationFrames("Barrel", 5);
    EXPECT_GT(world.count("Barrel"), 0);
    EXPECT_EQ(world.count("Crate"), 0);

    // 100 milliseconds are 3 frames, so the ten frames below span several intervals. The only line
    // names another faction, so each of them passes without a creation.
    DropWorld other("    FactionTriggered = Yes\n    MinDelay = 100\n    MaxDelay = 100\n"
                    "    FactionOCL = Faction:FactionElse OCL:OCL_Crate\n");
    other.harness.runFrame();
    const uint32_t first = other.module->getNextCreationFrame();
    other.creationFrames("Crate", 10);
    EXPECT_EQ(other.count("Crate"), 0) << "no line for the owner's faction";
    EXPECT_GT(other.module->getNextCreationFrame(), first) << "the intervals keep coming";
}

TEST(OCLUpdateTest, ACaptureRestartsOnlyAFactionTriggeredCountdown)
{
    for (bool triggered : {true, false}) {
        DropWorld world(triggered ? "    FactionTriggered = Yes\n    MinDelay = 3000\n    MaxDelay = 3000\n"
                                    "    FactionOCL = Faction:FactionTest OCL:OCL_Crate\n"
                                  : "    OCL = OCL_Crate\n    MinDelay = 3000\n    MaxDelay = 3000\n");
        // With equal colours, a capture recognised by colour alone would go unnoticed; the restart
        // has to come from the change of player.
        world.harness.players.player(1).colour = world.harness.players.player(0).colour; // same colour
        // The module first runs in the second frame, so both frames are needed before its
        // countdown can be read.
        world.harness.runFrame();
        world.harness.runFrame();
        const uint32_t before = world.module->getNextCreationFrame();
        // These frames separate the two outcomes: a countdown restarted now must end later than
        // the one read before.
        for (int frame = 0; frame < 10; ++frame)
            world.harness.runFrame();
        world.object->setTeam(world.harness.players.player(1).getDefaultTeam());
        // Read after the change of team and before the next frame, in which the module notices it.
        // The expected restart is this frame plus 90, the 3000 milliseconds.
        const uint32_t captured = world.harness.frame();
        world.harness.runFrame();
        if (triggered)
            EXPECT_EQ(world.module->getNextCreationFrame(), captured + 90) << "restarted at the capture";
        else
            EXPECT_EQ(world.module->getNextCreationFrame(), before);
    }
}

TEST(OCLUpdateTest, FactionOCLLinesOfAnotherShapeAreRefused)
{
    struct Case {
        const char* line;
        ErrorCode code;
    };
    // The first line shows that the keywords may be in lower case and that an equals sign
    // separates as well as the colon used elsewhere. The others lack the list, start with a wrong
    // first keyword, or have a wrong second one.
    const Case cases[] = {
        {"faction = FactionTest ocl = OCL_Crate", ErrorCode(0)},
        {"Faction FactionTest", ERROR_BAD_INI},
        {"Side FactionTest OCL OCL_Crate", ERROR_BAD_INI},
        {"Faction FactionTest List OCL_Crate", ERROR_BAD_INI},
    };
    for (const Case& test : cases) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        ObjectCreationListStore lists;
        // Only the zone is loaded, without the creation lists. The accepted line still loads, so
        // an undefined list name is no error at this point.
        const std::string text = zone((std::string("    FactionOCL = ") + test.line + "\n").c_str());
        std::string message;
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), text, &message, INI_LOAD_NORMAL, "Object.ini"),
                  test.code)
            << test.line << ": " << message;
    }
}

TEST(ProductionModuleSaveTest, AnOlderTimedCreationBlockFindsItsOwnerByColour)
{
    DropWorld world("    FactionTriggered = Yes\n    MinDelay = 3000\n    MaxDelay = 3000\n"
                    "    FactionOCL = Faction:FactionTest OCL:OCL_Crate\n");
    // A colour of its own makes player 3 the one to be found by it. It is set before the team
    // changes hands and before the module runs, so that it is the colour saved.
    world.harness.players.player(3).colour = 0xFF123456u;
    world.object->setTeam(world.harness.players.player(3).getDefaultTeam());
    world.harness.runFrame();
    world.harness.runFrame();
    const uint32_t next = world.module->getNextCreationFrame();
    // Version 1: the same block without the owner's index at its end.
    const std::vector<uint8_t> saved = Tests::savedBytes(*world.module);
    // The owner's index takes the last four bytes, and the first byte is the version. Cutting the
    // one and lowering the other turns the current block into the older form.
    std::vector<uint8_t> older(saved.begin(), saved.end() - 4);
    older[0] = 1;
    // The list of modules is taken before the load and the heap rebuilt from it afterwards, so
    // that the next frame runs with a heap ordered by the loaded state.
    const std::vector<UpdateModule*> heap = world.harness.logic.getSleepyHeap();
    Tests::loadBytes(*world.module, older);
    world.harness.logic.rebuildSleepyHeap(heap);
    // Saving again writes the current form, index included. Equal bytes therefore mean that the
    // index missing from the older block was worked out again as player 3.
    EXPECT_EQ(Tests::savedBytes(*world.module), saved) << "the index found by the colour";
    world.harness.runFrame();
    // A faction-triggered countdown restarts when the owner changes, so a wrongly found owner
    // would move this frame.
    EXPECT_EQ(world.module->getNextCreationFrame(), next) << "no restart: the same owner";
}

TEST(ProductionModuleSaveTest, TimedCreationContinuesIdenticallyAfterALoad)
{
    // The two delays differ, so the intervals may vary: 6 to 27 frames in the first case, 9 to 18
    // in the second. The 60 frames after the load hold at least two intervals, which must fall the
    // same way as without the save.
    for (const char* lines : {"    OCL = OCL_Crate\n    MinDelay = 200\n    MaxDelay = 900\n",
                              "    FactionTriggered = Yes\n    MinDelay = 300\n    MaxDelay = 600\n"
                              "    FactionOCL = Faction:FactionTest OCL:OCL_Crate\n"}) {
        // Made before the bench loads its definitions, which include creation lists, and kept
        // until the round trip is over.
        ObjectCreationListStore lists;
        Tests::ModuleBenchCase bench;
        bench.definitions = std::string(LISTS) + zone(lines);
        bench.typeName = "Zone";
        bench.moduleTag = "ModuleTag_OCL";
        bench.framesBefore = 12;
        bench.framesAfter = 60;
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
