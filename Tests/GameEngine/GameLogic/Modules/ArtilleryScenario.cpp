// The sample artillery's gun shells a target behind the ridge of the ridge-lake map: the shell flies its arc over the ridge and lands on the target; a run whose shell is saved
// and loaded in mid-flight lands it on the same frame with the same CRCs.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Behavior/DumbProjectileBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ShellRun {
    std::vector<uint32_t> crcs;
    uint32_t launchFrame = 0;
    uint32_t landingFrame = 0;
    float highest = -1.0e9f;
    float targetHealth = 0.0f;
};

// The first shell in the world; null when none flies.
Object* findShell(Tests::ScenarioRunner& s)
{
    for (Object* object : s.h.logic.partition.objects)
        if (object->getTemplate()->getName() == "SampleShell" && !object->testStatus(OBJECT_STATUS_DESTROYED))
            return object;
    return nullptr;
}

// Every module of the object saved and loaded back, as a game load would.
void reloadModules(Tests::ScenarioRunner& s, Object& object)
{
    const std::vector<UpdateModule*> heap = s.h.logic.logic.getSleepyHeap();
    for (BehaviorModule* module : object.getModules()) {
        const std::vector<uint8_t> bytes = Tests::savedBytes(*module);
        Tests::loadBytes(*module, bytes);
        module->loadPostProcess();
    }
    s.h.logic.logic.rebuildSleepyHeap(heap);
}

ShellRun shellOverTheRidge(const char* source, int reloadAfterLaunch)
{
    ShellRun run;
    Tests::ScenarioRunner s;
    GlobalData globalData;
    WeaponStore weapons;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.loadLocomotors(Tests::sampleFile(source, "Locomotor.ini"));
    std::string message;
    EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), Tests::sampleFile(source, "Weapon.ini"), &message,
                                        INI_LOAD_NORMAL, "Weapon.ini"),
              ErrorCode{})
        << message;
    s.h.logic.upgrades.addUpgrade("Upgrade_SampleArmor"); // the rover's armour upgrade
    const std::string units = Tests::sampleFile(source, "Object/SampleUnits.ini");
    s.loadTypes(Tests::objectBlock(units, "SampleArtillery") + Tests::objectBlock(units, "SampleShell") +
                Tests::objectBlock(units, "SampleRover"));
    weapons.postProcessLoad(); // the shell gun finds its shell type
    s.setMap(SampleMaps::ridgeLake());

    s.h.logic.players.setRelation(0, 1, ENEMIES);
    s.h.logic.players.setRelation(1, 0, ENEMIES);
    // West of the ridge (x 180 to 200, 100 high) and east of it, in the ridge's solid part.
    Object* gun = s.place("SampleArtillery", 0, 90.0f, 80.0f);
    Object* target = s.place("SampleRover", 1, 290.0f, 80.0f, PI);
    // The gun's own weapon fires one shell.
    s.at(2, [&] {
        Weapon* weapon = gun->getCurrentWeapon();
        ASSERT_NE(weapon, nullptr);
        weapon->loadAmmoNow(gun);
        ObjectID shell = INVALID_ID;
        weapon->fireWeapon(gun, target, &shell);
        EXPECT_NE(shell, INVALID_ID) << "the gun fired no shell";
    });
    ObjectID shellId = INVALID_ID;
    for (int frame = 0; frame < 300 && run.landingFrame == 0; ++frame) {
        run.crcs.push_back(s.step());
        if (shellId == INVALID_ID) {
            if (const Object* shell = findShell(s)) {
                shellId = shell->getID();
                run.launchFrame = s.frame();
            }
            continue;
        }
        Object* shell = s.h.logic.logic.findObjectByID(shellId);
        if (shell == nullptr || shell->testStatus(OBJECT_STATUS_DESTROYED)) {
            run.landingFrame = s.frame();
            break;
        }
        run.highest = std::max(run.highest, shell->getPosition()->z);
        if (reloadAfterLaunch > 0 && s.frame() == run.launchFrame + static_cast<uint32_t>(reloadAfterLaunch))
            reloadModules(s, *shell);
    }
    for (int frame = 0; frame < 5; ++frame)
        run.crcs.push_back(s.step());
    run.targetHealth = target->getBodyModule()->getHealth();
    return run;
}

TEST(Artillery, ShellArcsOverTheRidgeAndSavedFlightLandsAlike)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const ShellRun straight = shellOverTheRidge(source, 0);
    ASSERT_NE(straight.launchFrame, 0u) << "the artillery never fired";
    ASSERT_NE(straight.landingFrame, 0u) << "the shell never landed";
    EXPECT_GT(straight.landingFrame, straight.launchFrame + 10) << "one arc point a frame";
    EXPECT_GT(straight.highest, 100.0f) << "the arc clears the ridge";
    EXPECT_LT(straight.targetHealth, 400.0f) << "the shell hit the target";

    const ShellRun reloaded = shellOverTheRidge(source, 8);
    EXPECT_EQ(reloaded.launchFrame, straight.launchFrame);
    EXPECT_EQ(reloaded.landingFrame, straight.landingFrame);
    EXPECT_EQ(reloaded.targetHealth, straight.targetHealth);
    EXPECT_EQ(reloaded.crcs, straight.crcs);
}

} // namespace
