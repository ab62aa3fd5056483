// Hunting with a command button on the real unit AI: the button looked up in the command set, weapon
// hunts, special-power targets by score, the end on a player's order, and the save.

#include "GameEngine/GameLogic/Object/Update/CommandButtonHuntUpdate.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "Tests/Support/CombatWorld.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SearchArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// A special-power update whose power is being carried out while `active` is set.
class TestAbilityUpdate : public BehaviorModule, public SpecialPowerUpdateInterface {
    // Fields are read through Tests::TestSpecialPowerData, the same data type TestSpecialPower's
    // block uses for its SpecialPowerTemplate line, so getData().power needs no data class of its
    // own.
    MODULE_GLUE(TestAbilityUpdate, Tests::TestSpecialPowerData)
public:
    TestAbilityUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    SpecialPowerUpdateInterface* getSpecialPowerUpdate() override { return this; }
    bool isSpecialAbility() const override { return true; }
    bool isActive() const override { return active; }
    bool hasOverridableDestination() const override { return false; }
    void setSpecialPowerOverridableDestination(const Coord3D*) override {}
    // The button is ignored: one flag answers both this and isActive, so a test switches the whole
    // ability between busy and free with a single assignment.
    bool isPowerCurrentlyInUse(const CommandButton*) const override { return active; }
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().power; }
    // Public and false at the start, so the power is free unless a test sets it between frames.
    bool active = false;
};

// Gun and Cannon reach 100; the missiles hit enemy vehicles. ScanRate 300 ms: 9 frames.
const char* const HUNT_TYPES =
    "SpecialPower PowerMissiles\n  Enum = SPECIAL_MISSILE_DEFENDER_LASER_GUIDED_MISSILES\nEnd\n"
    "Weapon Gun\n  PrimaryDamage = 1\n  AttackRange = 100\n  DamageType = EXPLOSION\nEnd\n"
    "Weapon Cannon\n  PrimaryDamage = 1\n  AttackRange = 100\n  DamageType = EXPLOSION\nEnd\n"
    "CommandButton Command_HuntCannon\n  Command = FIRE_WEAPON\n  WeaponSlot = SECONDARY\n"
    "  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
    "CommandButton Command_HuntMissiles\n  Command = SPECIAL_POWER\n  SpecialPower = PowerMissiles\n"
    "  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
    "CommandButton Command_Elsewhere\n  Command = FIRE_WEAPON\nEnd\n"
    "CommandSet HunterSet\n  1 = Command_HuntCannon\n  3 = Command_HuntMissiles\nEnd\n"
    "Object Hunter\n  KindOf = INFANTRY\n  CommandSet = HunterSet\n  VisionRange = 200\n"
    "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Gun\n    Weapon = SECONDARY Cannon\n  End\n"
    "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Power\n    SpecialPowerTemplate = PowerMissiles\n  End\n"
    "  Behavior = TestAbilityUpdate ModuleTag_Ability\n    SpecialPowerTemplate = PowerMissiles\n  End\n"
    "  Behavior = CommandButtonHuntUpdate ModuleTag_Hunt\n    ScanRate = 300\n    ScanRange = 300\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n"
    "Object Buggy\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
    "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n"
    "Object Truck\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
    "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n";

// A map with one hunter of player 1 and the global button and set stores swapped for its own.
// Construction order matters: stores first, then the world, then the module kind, then the types
// that name them.
struct HuntWorld {
    HuntWorld()
    {
        // The old globals are kept so that the destructor can put them back; otherwise they would
        // point at dead stores once this object is gone.
        m_previousButtons = TheCommandButtonStore;
        m_previousSets = TheCommandSetStore;
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        // The registry outlives one HuntWorld, and the tests build many, so the pool row is added
        // just the first time.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestAbilityUpdate"))
            theMemoryPoolRegistry().addPoolSizeRow("TestAbilityUpdate", 32, 32);
        // Created here instead of with the other members, so the world comes into being with the
        // global stores already swapped.
        world.emplace();
        // Has to come before loadTypes, because the Hunter definition names TestAbilityUpdate as a
        // behavior.
        world->h.modules.registerModuleKind(&TestAbilityUpdate::createInstance,
                                            &createModuleDataOf<Tests::TestSpecialPowerData>, MODULE_KIND_BEHAVIOR,
                                            "TestAbilityUpdate", 0);
        // Relations are set one direction at a time. Targets in these tests belong to player 2.
        world->h.players.setRelation(1, 2, ENEMIES);
        world->h.players.setRelation(2, 1, ENEMIES);
        world->loadTypes(HUNT_TYPES);
        world->setFlatMap(80, 80);
        // The targets' distances in the tests are measured from this spot.
        hunter = world->place("Hunter", 1, 100.0f, 100.0f);
    }
    ~HuntWorld()
    {
        // The world goes first, while the globals still point at this object's stores, so its
        // objects never outlive the stores they were defined from.
        world.reset();
        TheCommandButtonStore = m_previousButtons;
        TheCommandSetStore = m_previousSets;
    }
    CommandButtonHuntUpdate* hunt() const { return DamageTestHarness::module<CommandButtonHuntUpdate>(hunter); }
    Tests::TestSpecialPower* power() const { return DamageTestHarness::module<Tests::TestSpecialPower>(hunter); }
    TestAbilityUpdate* ability() const { return DamageTestHarness::module<TestAbilityUpdate>(hunter); }
    AIUpdate& ai() const { return Tests::CombatWorld::ai(hunter); }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            world->step();
    }
    // The targets the missiles were used on, in order.
    std::vector<Object*> missileTargets() const
    {
        std::vector<Object*> targets;
        for (const auto& use : power()->uses)
            targets.push_back(use.target);
        return targets;
    }

    // Members are built from top to bottom, so these stores and the action manager exist before
    // the constructor body creates the world.
    SpecialPowerStore powers;
    CommandButtonStore buttons;
    // Holds on to buttons from its construction and must stay declared after it.
    CommandSetStore sets{buttons};
    ActionManager actions;
    std::optional<Tests::CombatWorld> world;
    Object* hunter = nullptr;

private:
    CommandButtonStore* m_previousButtons = nullptr;
    CommandSetStore* m_previousSets = nullptr;
};

// Command_Elsewhere is defined as a button, but HunterSet lists just Command_HuntCannon and
// Command_HuntMissiles. The lookup goes through the unit's set, so the name is kept while the
// button stays null.
TEST(CommandButtonHuntUpdateTest, AButtonMissingFromTheCommandSetLeavesTheModuleDormant)
{
    HuntWorld w;
    // A move is under way before the button is set, so an order given by mistake would show as an
    // interrupted move. It comes from the AI because a player's order would itself end a hunt.
    w.ai().commandMoveToPosition({300.0f, 100.0f, 0.0f}, CMD_FROM_AI);
    w.run(2);
    w.hunt()->setCommandButton(AsciiString("Command_Elsewhere")); // a button, but not in the set
    EXPECT_EQ(w.hunt()->getCommandButton(), nullptr);
    EXPECT_EQ(w.hunt()->getCommandButtonName(), AsciiString("Command_Elsewhere"));
    EXPECT_FALSE(w.ai().isIdle()) << "no idle order: the move goes on";
}

TEST(CommandButtonHuntUpdateTest, AWeaponButtonKeepsTheUnitHuntingWithItsSlotLocked)
{
    HuntWorld w;
    // About 707 from the hunter (500 on each axis), far beyond the ScanRange of 300 and the weapon
    // reach of 100, so the hunt lasts through the 60 frames instead of ending in a kill.
    w.world->place("Buggy", 2, 600.0f, 600.0f);
    w.hunt()->setCommandButton(AsciiString("Command_HuntCannon"));
    ASSERT_NE(w.hunt()->getCommandButton(), nullptr);
    // Checked frame by frame: 60 frames span six scans of 9 frames, and a lock dropped for a
    // single frame between two hunt orders would be caught.
    for (int i = 0; i < 60; ++i) {
        w.run(1);
        EXPECT_EQ(w.hunter->getWeaponSet()->getCurrentSlot(), SECONDARY_WEAPON) << "frame " << i;
        EXPECT_TRUE(w.hunter->getWeaponSet()->isCurrentlyLocked());
    }
    EXPECT_EQ(w.ai().currentStateId(), static_cast<uint32_t>(AI_HUNT));
    // The hunt's own orders carry the AI as their source, which is what sets them apart from the
    // player's order given next.
    EXPECT_EQ(w.ai().getLastCommandSource(), CMD_FROM_AI);

    // A player's order ends the hunt for good: no more hunt orders, the button is forgotten.
    w.ai().commandMoveToPosition({150.0f, 150.0f, 0.0f}, CMD_FROM_PLAYER);
    w.run(1);
    EXPECT_EQ(w.hunt()->getCommandButton(), nullptr);
    EXPECT_TRUE(w.hunt()->getCommandButtonName().isEmpty());
    // The limit of 200 frames turns a unit that never arrives into a failed assertion instead of
    // an endless loop.
    for (int i = 0; i < 200 && !w.ai().isIdle(); ++i)
        w.run(1);
    ASSERT_TRUE(w.ai().isIdle()) << "the unit arrived";
    // More than six scan intervals pass, enough for a hunt that was merely paused to give another
    // order.
    w.run(60);
    EXPECT_TRUE(w.ai().isIdle()) << "the hunt does not start again";
}

// The buggy stands 100 away, well inside the ScanRange of 300, so the ability's active flag is the
// one thing holding the missiles back.
TEST(CommandButtonHuntUpdateTest, APowerStillBeingCarriedOutIsNotTriggeredAgain)
{
    HuntWorld w;
    Object* buggy = w.world->place("Buggy", 2, 200.0f, 100.0f);
    w.ability()->active = true;
    w.hunt()->setCommandButton(AsciiString("Command_HuntMissiles"));
    // Three scans of 9 frames fit into 30, so the power is held back repeatedly and not just at
    // the first look.
    w.run(30);
    EXPECT_TRUE(w.missileTargets().empty()) << "busy with the power";
    w.ability()->active = false;
    w.run(9); // the next check comes within ScanRate frames
    EXPECT_EQ(w.missileTargets(), std::vector<Object*>{buggy});
    EXPECT_EQ(w.power()->uses.size(), 1u);
}

// Priority is the base of the score, and a positive modifier takes off distance divided by it. The
// truck is 100 farther, so at 50 it loses 2 more than the buggy: priority 6 against 5 ends one
// behind, 7 against 5 ends level and the higher priority wins. At -50 the same term would lift the
// truck by 2 past the buggy's lead of 1, so the last case shows the term is left out.
TEST(CommandButtonHuntUpdateTest, EqualScoresGoToTheHigherPriorityThenToTheNearer)
{
    // The buggy is 42 from the hunter (bounding circles), the truck 142.
    struct Case {
        const char* name;
        int32_t buggyPriority;
        int32_t truckPriority;
        float distanceModifier;
        bool buggyWins;
    };
    const Case cases[] = {
        {"equal priority: the nearer", 5, 5, 0.0f, true},
        {"a higher priority farther away", 5, 6, 0.0f, false},
        {"priority 0 is never a target", 0, 5, 0.0f, false},
        {"the distance term takes the farther one down", 5, 6, 50.0f, true},
        {"equal scores: the higher priority", 5, 7, 50.0f, false},
        {"a negative modifier adds no distance term", 6, 5, -50.0f, true},
    };
    for (const Case& test : cases) {
        // A new world for each case, so no earlier use of the power or leftover target affects the
        // result.
        HuntWorld w;
        Tests::NamedPrioritySet priorities;
        priorities.priorities = {{"Buggy", test.buggyPriority}, {"Truck", test.truckPriority}};
        w.ai().setAttackPriorityInfo(&priorities);
        // Priorities and modifier must be in place before the button is set, since the first
        // choice is made inside setCommandButton.
        w.world->h.ai.data.attackPriorityDistanceModifier = test.distanceModifier;
        Object* buggy = w.world->place("Buggy", 2, 150.0f, 100.0f);
        Object* truck = w.world->place("Truck", 2, 250.0f, 100.0f);
        w.hunt()->setCommandButton(AsciiString("Command_HuntMissiles"));
        // No frame has run since the button was set, so this use came from the call itself.
        ASSERT_FALSE(w.missileTargets().empty()) << test.name << ": used at once";
        EXPECT_EQ(w.missileTargets().front(), test.buggyWins ? buggy : truck) << test.name;
        EXPECT_EQ(w.missileTargets().size(), 1u);
    }

    // Without a set: nearness scores, so the nearer wins even against a distance term.
    HuntWorld w;
    // Placed before the buggy, so the buggy cannot win merely by being found first. Less the two
    // radii of 4, the truck is 172 away and the buggy 72.
    w.world->place("Truck", 2, 280.0f, 100.0f);
    Object* buggy = w.world->place("Buggy", 2, 180.0f, 100.0f);
    w.world->h.ai.data.attackPriorityDistanceModifier = 10.0f;
    w.hunt()->setCommandButton(AsciiString("Command_HuntMissiles"));
    ASSERT_FALSE(w.missileTargets().empty());
    EXPECT_EQ(w.missileTargets().front(), buggy);
}

// The save carries the button's name, and the button itself is found again in the command set
// after loading.
TEST(ProductionModuleSaveTest, ACommandButtonHuntResumesItsButtonAfterALoad)
{
    std::vector<uint8_t> bytes;
    {
        HuntWorld w;
        w.world->place("Buggy", 2, 600.0f, 600.0f);
        w.hunt()->setCommandButton(AsciiString("Command_HuntCannon"));
        w.run(5);
        bytes = Tests::savedBytes(*w.hunt());
    }
    {
        HuntWorld fresh;
        // No button was ever set in this world, so whatever the hunt holds afterwards comes from
        // the bytes.
        Tests::loadBytes(*fresh.hunt(), bytes);
        // Needed after the load: this step turns the loaded name back into a button.
        fresh.hunt()->loadPostProcess();
        EXPECT_EQ(fresh.hunt()->getCommandButtonName(), AsciiString("Command_HuntCannon"));
        ASSERT_NE(fresh.hunt()->getCommandButton(), nullptr) << "looked up again";
        EXPECT_EQ(fresh.hunt()->getCommandButton()->getName(), AsciiString("Command_HuntCannon"));
        // Saving again gives the same bytes, so nothing was lost or altered on the way through.
        EXPECT_EQ(Tests::savedBytes(*fresh.hunt()), bytes);
        EXPECT_TRUE(fresh.ai().isIdle()) << "a load gives no order";
    }
    // A name the set no longer holds loads as a dormant hunt.
    std::vector<uint8_t> renamed = bytes;
    const std::string name = "Command_HuntCannon";
    // The name lies in the save as plain characters. Offset 8 is the H after "Command_", so the
    // edit gives "Command_XuntCannon": the length is unchanged and the rest of the save still
    // reads correctly, but HunterSet has no such button.
    const auto at = std::search(renamed.begin(), renamed.end(), name.begin(), name.end());
    ASSERT_NE(at, renamed.end());
    *(at + 8) = 'X';
    HuntWorld other;
    Tests::loadBytes(*other.hunt(), renamed);
    other.hunt()->loadPostProcess();
    EXPECT_EQ(other.hunt()->getCommandButton(), nullptr);
}

} // namespace
