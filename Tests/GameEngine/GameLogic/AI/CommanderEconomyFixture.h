#pragma once
// The commander's economy world: the computer (player 2) with factories and a dozer whose command
// sets offer units, player upgrades and structures, a build assistant that allows every unit but the
// refused ones and answers placements through a test's rule, and a commander whose enemy model,
// planner result and reserves a test sets.
//
// Unit types (cost): Rifle 300 (infantry), Tank 900, Heavy 1500, Flak 700 (hits aircraft only),
// Seeker 600 (a detector), Harvester 400 (no combat unit), all armed but the harvester. Factory
// slots: 1 Rifle, 2 Tank, 3 Heavy, 4 Flak, 5 Seeker, 6 Harvester, 7 the armour upgrade (1,000).
// Dozer slots: 1 Turret 500 (a base defence), 2 Tower 800 (a detector), 3 Plant 2,000 (a war
// factory).

#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/GameLogic/AI/MissionOpponentFixture.h"
#include "Tests/GameEngine/GameLogic/AI/OpenCommander.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"
#include "Tests/Support/CommandStores.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Tests {

// The commander with the state its steps read opened up for tests.
class BenchCommander : public OpenCommander {
public:
    using OpenCommander::OpenCommander;
    void enemyModel(bool air, bool stealth, float airShare = 0.0f)
    {
        m_enemyUsesAir = air;
        m_enemyUsesStealth = stealth;
        m_enemyAirShare = airShare;
    }
    // A plan whose counter list ranks the types of these names with these scores.
    void counterScores(std::initializer_list<std::pair<const ThingTemplate*, float>> scores)
    {
        PlannerResult result;
        for (const auto& [type, score] : scores)
            result.counterScores.push_back({m_planner.typeIndexOf(type), score});
        m_planner.adoptResult(result);
    }
    void reserves(int32_t income, int32_t units)
    {
        m_incomeOrderReserve = income;
        m_unitOrderReserve = units;
    }
    int32_t structureTimer() const { return m_structureTimer; }
    void setStructureTimer(int32_t frames) { m_structureTimer = frames; }
};

// Allows every unit at every factory but the refused types; placements through `placement`.
class EconomyAssistant : public BuildAssistant {
public:
    void update() override {}
    int32_t canMakeUnit(const Object*, const ThingTemplate* thing) const override
    {
        return refused.count(thing->getName().str()) != 0 ? CANMAKE_NO_PREREQ : CANMAKE_OK;
    }
    int32_t checkPlacement(const Coord3D& position, const ThingTemplate* thing, float, uint32_t options,
                           const Object* builder, const Player*) override
    {
        checks.push_back({position, options, builder});
        return placement ? placement(position, *thing) : LBC_OK;
    }
    struct Check {
        Coord3D position;
        uint32_t options;
        const Object* builder;
    };
    std::set<std::string> refused;
    std::function<int32_t(const Coord3D&, const ThingTemplate&)> placement;
    std::vector<Check> checks;
};

class CommanderEconomyFixture : public ::testing::Test, public MissionOpponentFixture {
protected:
    CommanderEconomyFixture()
    {
        m_previousSetup = TheGameInfo;
        m_previousUpgrades = TheUpgradeCenter;
        TheUpgradeCenter = &upgradeCenter;
        TheBuildAssistant = &economy;
        TheGameInfo = nullptr;
        useLogicModuleKind(harness.modules, "StealthDetectorUpdate");
        harness.load(
            "Weapon Gun\n  PrimaryDamage = 10\n  AttackRange = 100\n  DelayBetweenShots = 1000\nEnd\n"
            "Weapon FlakGun\n  PrimaryDamage = 20\n  AttackRange = 300\n  DelayBetweenShots = 1000\n"
            "  AntiAirborneVehicle = Yes\n  AntiGround = No\nEnd\n" +
            unit("Rifle", "INFANTRY", 300, "Gun") + unit("Tank", "VEHICLE", 900, "Gun") +
            unit("Heavy", "VEHICLE", 1500, "Gun") + unit("Flak", "VEHICLE", 700, "FlakGun") +
            unit("Seeker", "VEHICLE", 600, "Gun", "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n  End\n") +
            unit("Harvester", "VEHICLE HARVESTER", 400, nullptr) +
            "Object Factory\n  KindOf = STRUCTURE\n  CommandSet = FactorySet\n"
            "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n"
            "Object Dozer\n  KindOf = VEHICLE DOZER\n  CommandSet = DozerSet\nEnd\n"
            "Object Turret\n  KindOf = STRUCTURE FS_BASE_DEFENSE\n  BuildCost = 500\nEnd\n"
            "Object Tower\n  KindOf = STRUCTURE\n  BuildCost = 800\n"
            "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n  End\nEnd\n"
            "Object Plant\n  KindOf = STRUCTURE FS_WARFACTORY\n  BuildCost = 2000\n  CommandSet = FactorySet\n"
            "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n");
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(),
                                     "Upgrade Upgrade_Armour\n  Type = PLAYER\n  BuildCost = 1000\nEnd\n", &message,
                                     INI_LOAD_NORMAL, "Upgrade.ini"),
                  ErrorCode{})
            << message;
        armour = upgradeCenter.findUpgrade(AsciiString("Upgrade_Armour"));
        CommandSet& factorySet = commands.set("FactorySet");
        int32_t slot = 0;
        for (const char* name : {"Rifle", "Tank", "Heavy", "Flak", "Seeker", "Harvester"})
            factorySet.setButton(slot++, &button(name, GUI_COMMAND_UNIT_BUILD));
        CommandButton& upgrade = *buttons.emplace_back(std::make_unique<CommandButton>(AsciiString("ArmourButton")));
        upgrade.definition().command = GUI_COMMAND_PLAYER_UPGRADE;
        upgrade.definition().upgradeTemplate = armour;
        factorySet.setButton(6, &upgrade);
        CommandSet& dozerSet = commands.set("DozerSet");
        dozerSet.setButton(0, &button("Turret", GUI_COMMAND_DOZER_CONSTRUCT));
        dozerSet.setButton(1, &button("Tower", GUI_COMMAND_DOZER_CONSTRUCT));
        dozerSet.setButton(2, &button("Plant", GUI_COMMAND_DOZER_CONSTRUCT));
        twoSides();
        computer().setPlayerRelationship(&human(), ENEMIES);
    }
    ~CommanderEconomyFixture() override
    {
        computer().installComputerOpponent(nullptr);
        harness.logic.reset();
        TheGameInfo = m_previousSetup;
        TheUpgradeCenter = m_previousUpgrades;
    }

    static std::string unit(const char* name, const char* kinds, int32_t cost, const char* weapon,
                            const char* more = "")
    {
        std::string text = std::string("Object ") + name + "\n  KindOf = " + kinds +
                           (weapon != nullptr ? " CAN_ATTACK" : "") + "\n  BuildCost = " + std::to_string(cost) + "\n" +
                           more;
        if (weapon != nullptr)
            text += std::string("  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY ") + weapon + "\n  End\n";
        return text + "End\n";
    }
    CommandButton& button(const char* type, int32_t command)
    {
        CommandButton& made =
            *buttons.emplace_back(std::make_unique<CommandButton>(AsciiString((std::string(type) + "Button").c_str())));
        made.definition().command = command;
        made.definition().thingTemplate = harness.thing(type);
        return made;
    }

    // A game setup with this starting money (and feature word) for what follows.
    void useSetup(uint32_t money, uint32_t featuresOff = GameInfo::DEFAULT_AI_FEATURES_OFF)
    {
        m_setup = std::make_unique<SkirmishGameInfo>();
        m_setup->setStartingMoney(Money(money, 0));
        m_setup->setAiFeaturesOff(featuresOff);
        TheGameInfo = m_setup.get();
    }
    // A commander of the computer made at the current frame and installed, its base at (1000, 1000)
    // of radius 200.
    BenchCommander& commander(int32_t personality = 0, int32_t difficulty = 2)
    {
        computer().installComputerOpponent(nullptr);
        auto made = std::make_unique<BenchCommander>(computer().getPlayerIndex(), personality, difficulty, &computer());
        made->setPersonality(personality);
        made->placeBase({1000.0f, 1000.0f, 0.0f}, 200.0f);
        BenchCommander& kept = *made;
        computer().installComputerOpponent(std::move(made));
        return kept;
    }
    void money(uint32_t amount) { computer().getMoney().setAmount(amount); }
    Object* own(const char* type, float x = 0.0f, float y = 0.0f)
    {
        Object* made = harness.create(type, defaultTeam(computer()));
        made->setPosition({x, y, 0.0f});
        return made;
    }
    // `count` objects of the type, in the order the commander's walks over the live objects meet them.
    std::vector<Object*> own(const char* type, int count)
    {
        std::vector<Object*> made;
        for (int i = 0; i < count; ++i)
            made.push_back(own(type));
        std::vector<Object*> met;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (std::find(made.begin(), made.end(), object) != made.end())
                met.push_back(object);
        return met;
    }
    void destroy(Object* object)
    {
        harness.logic.destroyObject(object);
        harness.logic.processDestroyList();
    }
    // The names of the units queued at the factory, in order.
    static std::vector<std::string> queuedAt(Object* factory)
    {
        std::vector<std::string> names;
        for (const auto& [type, id] : production(factory).units)
            names.push_back(type->getName().str());
        return names;
    }
    // A build-list entry of the computer at the list's end.
    BuildListInfo& entry(const char* type, const Coord3D& at, bool priority, uint32_t rebuilds = 1)
    {
        auto* made = new BuildListInfo();
        made->templateName = AsciiString(type);
        made->location = at;
        made->priorityBuild = priority;
        made->numRebuilds = rebuilds;
        if (BuildListInfo* list = computer().getBuildList())
            list->appendToList(made);
        else
            computer().setBuildList(made);
        return *made;
    }
    // Updates the commander frame by frame from the current frame up to `last`.
    void run(AICommanderPlayer& player, uint32_t last)
    {
        for (uint32_t frame = harness.logic.getFrame(); frame <= last; ++frame) {
            harness.logic.setFrame(frame);
            player.update();
        }
    }
    std::vector<std::string> linesStarting(const char* prefix) { return log.linesStarting(prefix); }

    PlannerLog log;
    WeaponStore weaponStore;
    EconomyAssistant economy;
    CommandStores commands;
    TestUpgradeCenter upgradeCenter;
    std::vector<std::unique_ptr<CommandButton>> buttons;
    const UpgradeTemplate* armour = nullptr;

private:
    GameInfo* m_previousSetup = nullptr;
    UpgradeCenter* m_previousUpgrades = nullptr;
    std::unique_ptr<SkirmishGameInfo> m_setup;
};

} // namespace Tests
