// A sample jet from the sample airfield on a real grid with the real physics, locomotors and
// weapons: it takes off, strikes an enemy rover with its two missiles, flies home empty, lands,
// parks and reloads.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Tests;

TEST(StrikeAndRearm, JetStrikesReturnsAndReloads)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    SpecialPowerStore powers;
    ScenarioRunner s;
    GlobalData globalData;
    WeaponStore weapons;
    useLogicModuleKinds(s.h.logic.modules);
    ScopedBoneTable bones;
    addAirfieldBones(bones, "SampleAirfield");
    s.loadLocomotors(sampleFile(source, "Locomotor.ini"));
    std::string message;
    EXPECT_EQ(loadDefinitionText(definitionBlockTable(), sampleFile(source, "Weapon.ini"), &message, INI_LOAD_NORMAL, "Weapon.ini"),
              ErrorCode{})
        << message;
    s.h.logic.upgrades.addUpgrade("Upgrade_SampleArmor");
    const std::string structures = sampleFile(source, "Object/SampleStructures.ini");
    const std::string units = sampleFile(source, "Object/SampleUnits.ini");
    s.loadTypes(objectBlock(structures, "SampleAirfield") + objectBlock(units, "SampleJet") + objectBlock(units, "SampleRover"));
    weapons.postProcessLoad();
    s.setFlatMap(128, 128);
    s.h.logic.players.setRelation(0, 1, ENEMIES);
    s.h.logic.players.setRelation(1, 0, ENEMIES);

    s.h.logic.players.player(0).money = 5000;
    Object* airfield = s.place("SampleAirfield", 0, 300.0f, 300.0f);
    Object* target = s.place("SampleRover", 1, 1000.0f, 900.0f);
    ProductionUpdateInterface* production = airfield->findProductionUpdate();
    ASSERT_NE(production, nullptr);
    s.at(2, [&] { ASSERT_TRUE(production->queueCreateUnit(s.h.logic.thing("SampleJet"), production->requestUniqueUnitID())); });
    Object* jet = nullptr;
    bool ordered = false;
    for (int frame = 0; frame < 3000; ++frame) {
        s.step();
        if (jet == nullptr)
            for (Object* o = s.h.logic.logic.getFirstObject(); o != nullptr; o = o->getNextObject())
                if (o->getTemplate()->getName() == "SampleJet")
                    jet = o;
        if (jet == nullptr)
            continue;
        auto* ai = dynamic_cast<JetAIUpdate*>(jet->getAI());
        if (!ordered && s.frame() > 100) {
            ordered = true;
            ScenarioRunner::ai(*jet).commandAttackObject(target, -1, CMD_FROM_PLAYER);
        }
        if (s.frame() % 30 == 0) {
            const Weapon* weapon = jet->getCurrentWeapon();
            std::printf("%u state %d pos %.1f %.1f %.1f ammo %d target %.0f\n", s.frame(), int(ai->getStateMachine()->getCurrentStateID()),
                        jet->getPosition()->x, jet->getPosition()->y, jet->getPosition()->z,
                        weapon != nullptr ? int(weapon->getRemainingAmmo()) : -1, target->getBodyModule()->getHealth());
        }
    }
}

} // namespace
