#pragma once
// The economy world grown for the commander's growth step, technology capture and raids: a raid
// barracks whose set offers two transports that do not qualify (Bus: riders may not fire; Van: 2
// slots), the Carrier (8 slots, riders fire, 800) and a rider (200) of a transport slot count the
// test picks (Raider0, Raider1, Raider2); a neutral technology building (Lab) and a paying one
// (Derrick); Sapper infantry with a capture button that needs the player upgrade Upgrade_Capture
// (500) unless a test makes it free; every unit here has an AI. The commander's raid, capture and
// beacon state is set directly. Supply: a Depot is a supply centre, a Warehouse a source (100 a box);
// the Den makes Hackers (600), the Shed Harvesters (400); the Builder builds a DropZone (1,000).

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "Tests/GameEngine/GameLogic/AI/CommanderEconomyFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace Tests {

class GrowthCommander : public BenchCommander {
public:
    using AISkirmishPlayer::setCurrentAIEnemy;
    using BenchCommander::BenchCommander;
    void raid(int32_t state, ObjectID transport, const std::vector<ObjectID>& riders, uint32_t stateFrame)
    {
        m_raidState = state;
        m_raidTransportId = transport;
        m_raidRiders = riders;
        m_raidStateFrame = stateFrame;
    }
    void raidOrder(const char* transport, const char* rider, int32_t wanted)
    {
        m_raidTransportTemplate = AsciiString(transport);
        m_raidRiderTemplate = AsciiString(rider);
        m_raidRidersWanted = wanted;
    }
    void followBeacon(int32_t enemy, const Coord3D& position, uint32_t frame)
    {
        m_followBeaconEnemy = enemy;
        m_followBeaconPosition = position;
        m_followBeaconFrame = frame;
    }
    void sees(const Object& object)
    {
        Sighting sighting;
        sighting.id = object.getID();
        sighting.ownerIndex = object.getControllingPlayer()->getPlayerIndex();
        sighting.position = *object.getPosition();
        m_sightings.push_back(sighting);
    }
    void plan(const PlannerResult& result) { m_planner.adoptResult(result); }
    void capture(ObjectID unit, ObjectID target, uint32_t frame)
    {
        m_captureUnitId = unit;
        m_captureTargetId = target;
        m_captureStartFrame = frame;
    }
    uint32_t raidStateFrame() const { return m_raidStateFrame; }
};

class CommanderGrowthFixture : public CommanderEconomyFixture {
protected:
    CommanderGrowthFixture()
    {
        useLogicModuleKind(harness.modules, "TransportContain");
        useLogicModuleKind(harness.modules, "AutoDepositUpdate");
        const std::string ai = "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n";
        harness.load("SpecialPower SpecialAbilityCapture\n  Enum = SPECIAL_INFANTRY_CAPTURE_BUILDING\nEnd\n" +
                     unit("Raider0", "INFANTRY", 200, "Gun", ai.c_str()) +
                     unit("Raider1", "INFANTRY", 200, "Gun", ("  TransportSlotCount = 1\n" + ai).c_str()) +
                     unit("Raider2", "INFANTRY", 200, "Gun", ("  TransportSlotCount = 2\n" + ai).c_str()) +
                     unit("Sapper", "INFANTRY", 250, "Gun", ("  CommandSet = SapperSet\n" + ai).c_str()) +
                     transport("Bus", 100, 8, false) + transport("Van", 200, 2, true) +
                     transport("Carrier", 800, 8, true));
        harness.load("Object Lab\n  KindOf = STRUCTURE TECH_BUILDING CAPTURABLE\nEnd\n"
                     "Object Derrick\n  KindOf = STRUCTURE TECH_BUILDING CAPTURABLE\n"
                     "  Behavior = AutoDepositUpdate ModuleTag_Deposit\n  End\nEnd\n");
        useLogicModuleKind(harness.modules, "SupplyWarehouseDockUpdate");
        log.global.valuePerSupplyBox = 100;
        harness.load(unit("Hacker", "INFANTRY MONEY_HACKER", 600, nullptr, ai.c_str()) +
                     "Object Depot\n  KindOf = STRUCTURE CASH_GENERATOR\nEnd\n"
                     "Object Warehouse\n  KindOf = STRUCTURE SUPPLY_SOURCE\n"
                     "  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n    StartingBoxes = 50\n  End\nEnd\n"
                     "Object Den\n  KindOf = STRUCTURE\n  CommandSet = HackerSet\n"
                     "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n"
                     "Object DropZone\n  KindOf = STRUCTURE FS_SUPPLY_DROPZONE\n  BuildCost = 1000\nEnd\n"
                     "Object Builder\n  KindOf = VEHICLE DOZER\n  CommandSet = BuilderSet\nEnd\n"
                     "Object Shed\n  KindOf = STRUCTURE\n  CommandSet = ShedSet\n"
                     "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n");
        harness.load("Object RaidYard\n  KindOf = STRUCTURE\n  CommandSet = RaidSet2\n"
                     "  Behavior = TestProduction ModuleTag_Production\n  End\nEnd\n");
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(),
                                     "Upgrade Upgrade_Capture\n  Type = PLAYER\n  BuildCost = 500\nEnd\n", &message,
                                     INI_LOAD_NORMAL, "Upgrade.ini"),
                  ErrorCode{})
            << message;
        captureUpgrade = upgradeCenter.findUpgrade(AsciiString("Upgrade_Capture"));
        for (const char* rider : {"Raider0", "Raider1", "Raider2"}) {
            CommandSet& set = commands.set(std::string("RaidSet") + rider[6]);
            int32_t slot = 0;
            for (const char* type : {"Bus", "Van", "Carrier", rider})
                set.setButton(slot++, &button(type, GUI_COMMAND_UNIT_BUILD));
        }
        CommandButton& captureButton =
            *buttons.emplace_back(std::make_unique<CommandButton>(AsciiString("CaptureButton")));
        captureButton.definition().command = GUI_COMMAND_SPECIAL_POWER;
        captureButton.definition().specialPower =
            TheSpecialPowerStore->findTemplate(AsciiString("SpecialAbilityCapture"));
        captureButton.definition().options |= NEED_UPGRADE;
        captureButton.definition().upgradeTemplate = captureUpgrade;
        capture = &captureButton;
        CommandSet& hackerSet = commands.set("HackerSet");
        hackerSet.setButton(0, &button("Hacker", GUI_COMMAND_UNIT_BUILD));
        CommandSet& builderSet = commands.set("BuilderSet");
        builderSet.setButton(0, &button("DropZone", GUI_COMMAND_DOZER_CONSTRUCT));
        CommandSet& shedSet = commands.set("ShedSet");
        shedSet.setButton(0, &button("Harvester", GUI_COMMAND_UNIT_BUILD));
        defaultTeam(computer())->setActive();
        CommandSet& sapperSet = commands.set("SapperSet");
        sapperSet.setButton(0, &captureButton);
    }

    static std::string transport(const char* name, int32_t cost, int32_t slots, bool ridersFire)
    {
        const std::string more =
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n  Behavior = TransportContain ModuleTag_Contain\n    Slots = " +
            std::to_string(slots) + "\n    PassengersAllowedToFire = " + (ridersFire ? "Yes" : "No") + "\n  End\n";
        return unit(name, "VEHICLE TRANSPORT", cost, nullptr, more.c_str());
    }
    // An id that names no object.
    static ObjectID unknown(uint32_t id) { return static_cast<ObjectID>(id); }
    // A commander of the computer made at the current frame and installed, its base at (1000, 1000)
    // of radius 200; the human is its current enemy.
    GrowthCommander& grower(int32_t difficulty = 2)
    {
        computer().installComputerOpponent(nullptr);
        auto made = std::make_unique<GrowthCommander>(computer().getPlayerIndex(), 0, difficulty, &computer());
        made->placeBase({1000.0f, 1000.0f, 0.0f}, 200.0f);
        made->setCurrentAIEnemy(&human());
        GrowthCommander& kept = *made;
        computer().installComputerOpponent(std::move(made));
        return kept;
    }
    Object* theirs(const char* type, float x, float y)
    {
        Object* made = harness.create(type, defaultTeam(human()));
        made->setPosition({x, y, 0.0f});
        return made;
    }
    Object* neutral(const char* type, float x, float y)
    {
        Object* made = harness.create(type, defaultTeam(*players.playerAt(0)));
        made->setPosition({x, y, 0.0f});
        return made;
    }
    // A warehouse holding this supply (in money).
    Object* warehouse(float x, float y, int32_t supply)
    {
        Object* made = neutral("Warehouse", x, y);
        holds(made, supply);
        return made;
    }
    static void holds(Object* warehouse, int32_t supply)
    {
        auto* dock = dynamic_cast<SupplyWarehouseDockUpdate*>(
            warehouse->findModuleByNameKey(LogicHelpers::key("SupplyWarehouseDockUpdate")));
        ASSERT_NE(dock, nullptr);
        dock->setCashValue(supply);
    }
    // The rider boards the transport at once.
    static void board(Object* transport, Object* rider) { transport->getContain()->addToContain(rider); }
    void at(uint32_t frame) { harness.logic.setFrame(frame); }
    // The last of the lines with the prefix written since the last look; empty for none.
    std::string lastLine(const char* prefix)
    {
        const std::vector<std::string> found = linesStarting(prefix);
        return found.empty() ? std::string() : found.back();
    }
    static TestAIUpdate& aiOf(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }

    SpecialPowerStore powers;
    const UpgradeTemplate* captureUpgrade = nullptr;
    CommandButton* capture = nullptr;
};

} // namespace Tests
