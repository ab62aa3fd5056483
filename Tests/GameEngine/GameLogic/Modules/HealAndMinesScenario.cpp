// The sample heal pad and mines in a small world: damaged troopers standing on the pad heal up to
// full health, and an enemy rover driven across two mines sets each off once. Contacts come from
// the pair contact pass after every frame; the run gives the same CRCs twice.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Behavior/MinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PairContactPass.h"
#include "Tests/Support/SampleTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tests::DamageTestHarness;

struct HealAndMinesRun {
    std::vector<float> trooperHealth;
    std::vector<uint32_t> minesLeft;
    std::vector<uint32_t> crcs;
};

HealAndMinesRun healAndCross()
{
    HealAndMinesRun run;
    SpecialPowerStore powers; // the power the sample workshop holds, by name
    DamageTestHarness harness;
    harness.loadDefinitions("SpecialPower SuperweaponSampleAirDrop\nEnd\n");
    Tests::useLogicModuleKinds(harness.modules);
    harness.players.setRelation(1, 2, ENEMIES);
    harness.players.setRelation(2, 1, ENEMIES);
    EXPECT_TRUE(Tests::loadSampleTypesWithoutAI(
        harness, {"Armor.ini", "Weapon.ini", "Object/SampleUnits.ini", "Object/SampleStructures.ini"}));
    harness.place("SampleHealPad", 1, {});
    std::vector<Object*> troopers;
    for (int index = 0; index < 3; ++index) {
        Object* trooper = harness.place("SampleTrooper", 1, {-10.0f + 10.0f * static_cast<float>(index), 5.0f, 0.0f});
        DamageInfo hurt;
        hurt.in.damageType = DAMAGE_UNRESISTABLE;
        hurt.in.amount = 30.0f + 10.0f * static_cast<float>(index);
        trooper->attemptDamage(hurt);
        troopers.push_back(trooper);
    }
    std::vector<Object*> mines = {harness.place("SampleMine", 1, {100.0f, 0.0f, 0.0f}),
                                  harness.place("SampleMine", 1, {160.0f, 0.0f, 0.0f})};
    Object* rover = harness.place("SampleRover", 2, {60.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 240; ++frame) {
        if (rover->getPosition()->x < DamageTestHarness::ORIGIN.x + 220.0f && !rover->isEffectivelyDead())
            rover->setPosition({rover->getPosition()->x + 1.0f, rover->getPosition()->y, 0.0f});
        harness.runCombatFrame();
        Tests::pairContactPass(harness.logic);
        run.crcs.push_back(harness.logic.getCRC());
    }
    for (const Object* trooper : troopers)
        run.trooperHealth.push_back(trooper->getBodyModule()->getHealth());
    for (const Object* mine : mines)
        run.minesLeft.push_back(DamageTestHarness::module<MinefieldBehavior>(mine)->getVirtualMinesLeft());
    return run;
}

TEST(HealAndMines, TroopersHealedAndRoverSetsOffMines)
{
    const HealAndMinesRun first = healAndCross();
    EXPECT_EQ(first.trooperHealth, (std::vector<float>{100.0f, 100.0f, 100.0f})) << "the pad heals them to full";
    EXPECT_EQ(first.minesLeft, (std::vector<uint32_t>{2u, 2u})) << "each mine went off once";
    EXPECT_EQ(healAndCross().crcs, first.crcs) << "the same run gives the same CRCs";
}

} // namespace
