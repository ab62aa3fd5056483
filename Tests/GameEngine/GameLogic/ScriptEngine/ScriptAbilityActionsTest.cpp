// Command buttons and special powers used by scripts: a named unit's own slots, a team's share of
// able members, target searches by relationship, kind and object-type list, hunting with a button
// and its refusals, and a named unit's countdown and firing.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Power/PowerModule.h"
#include "GameEngine/GameLogic/Object/Update/CommandButtonHuntUpdate.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace ScriptAbilityActions {

using namespace Tests;

// "Blast" acts on structures and ground vehicles (a power on an object); "Rally" needs no target;
// "Strike" has a recharge of 10 s.
const char* const ABILITY_TYPES =
    "SpecialPower PowerBlast\n  Enum = SPECIAL_TANKHUNTER_TNT_ATTACK\nEnd\n"
    "SpecialPower PowerRally\n  Enum = SPECIAL_CHANGE_BATTLE_PLANS\nEnd\n"
    "SpecialPower PowerStrike\n  Enum = SPECIAL_ARTILLERY_BARRAGE\n  ReloadTime = 10000\nEnd\n"
    "CommandButton Command_Shoot\n  Command = FIRE_WEAPON\n  WeaponSlot = PRIMARY\nEnd\n"
    "CommandButton Command_ShootAt\n  Command = FIRE_WEAPON\n  Options = NEED_TARGET_POS\nEnd\n"
    "CommandButton Command_ShootUnit\n  Command = FIRE_WEAPON\n  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
    "CommandButton Command_Blast\n  Command = SPECIAL_POWER\n  SpecialPower = PowerBlast\n"
    "  Options = NEED_TARGET_ENEMY_OBJECT NEED_TARGET_NEUTRAL_OBJECT\nEnd\n"
    "CommandButton Command_BlastAlong\n  Command = SPECIAL_POWER\n  SpecialPower = PowerBlast\n"
    "  Options = CAN_USE_WAYPOINTS\nEnd\n"
    "CommandButton Command_BlastNoTarget\n  Command = SPECIAL_POWER\n  SpecialPower = PowerBlast\nEnd\n"
    "CommandButton Command_PowerlessSpecial\n  Command = SPECIAL_POWER\n  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
    "CommandButton Command_Rally\n  Command = SPECIAL_POWER\n  SpecialPower = PowerRally\nEnd\n"
    "CommandButton Command_Hijack\n  Command = HIJACK_VEHICLE\n  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
    "CommandButton Command_Sabotage\n  Command = SABOTAGE_BUILDING\n  Options = NEED_TARGET_ENEMY_OBJECT\nEnd\n"
    "CommandButton Command_Switch\n  Command = SWITCH_WEAPON\n  WeaponSlot = SECONDARY\nEnd\n"
    "CommandButton Command_Stop\n  Command = STOP\nEnd\n"
    "CommandSet ShooterSet\n  2 = Command_Shoot\n  4 = Command_ShootAt\n  7 = Command_Shoot\n  9 = Command_Sabotage\nEnd\n"
    "CommandSet BlasterSet\n  1 = Command_Blast\n  5 = Command_BlastAlong\n  2 = Command_Rally\n  3 = Command_Sabotage\nEnd\n"
    "Object Shooter\n  KindOf = INFANTRY\n  CommandSet = ShooterSet\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = CommandButtonHuntUpdate ModuleTag_Hunt\n  End\nEnd\n"
    "Object Plain\n  KindOf = INFANTRY\n  CommandSet = ShooterSet\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Blaster\n  KindOf = INFANTRY\n  CommandSet = BlasterSet\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Blast\n    SpecialPowerTemplate = PowerBlast\n  End\n"
    "  Behavior = TestSpecialPower ModuleTag_Rally\n    SpecialPowerTemplate = PowerRally\n  End\nEnd\n"
    "Object Gunner\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Launcher\n  KindOf = STRUCTURE\n"
    "  Behavior = SpecialAbility ModuleTag_Strike\n    SpecialPowerTemplate = PowerStrike\n  End\nEnd\n"
    "Object Caster\n  KindOf = INFANTRY\n"
    "  Behavior = TestSpecialPower ModuleTag_Strike\n    SpecialPowerTemplate = PowerStrike\n  End\nEnd\n"
    "Object Hut\n  KindOf = STRUCTURE\nEnd\n"
    "Object Bunker\n  KindOf = STRUCTURE\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
    "Object Tank\n  KindOf = VEHICLE\nEnd\n"
    "Object Truck\n  KindOf = VEHICLE\nEnd\n";

// The world shared by both groups of tests: a neutral side, a human enemy and a computer player
// whose team "teamSquad" receives the script orders. Test modules on most unit types record what
// they are told to do, so the tests check orders and not their effects.
class AbilitiesWorld : public ScriptActionsFixture {
protected:
    AbilitiesWorld()
    {
        m_savedButtons = TheCommandButtonStore;
        m_savedSets = TheCommandSetStore;
        // The stores are installed before the types are loaded, because the definitions fill them
        // with buttons and sets.
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        // The flag chooses between two sets of script rules. Each test starts with it off,
        // whatever its value was before, and the destructor gives the old value back.
        m_savedValdors = TheWritableGlobalData->scriptsLikeValdors;
        TheWritableGlobalData->scriptsLikeValdors = false;
        harness.load(ABILITY_TYPES);
        // The side with the empty name is added first and so becomes player 0, which is the one
        // neutral() asks for.
        addSide("", false);
        addSide("PlyrHuman", true);
        addTeam("teamPlyrHuman", "PlyrHuman", true);
        addSide("PlyrComputer", false);
        addTeam("teamSquad", "PlyrComputer", true);
        players.newGame();
        for (GameTeam* team : {defaultTeam(human()), defaultTeam(computer()), neutral()})
            team->setActive();
        squad()->setActive();
        // Hostility is set from both sides, since each call only states how one player regards the
        // other.
        computer().setPlayerRelationship(&human(), ENEMIES);
        human().setPlayerRelationship(&computer(), ENEMIES);
        engine.newMap();
        updateAt(1);
        // Messages from the set-up are dropped, because some tests compare the whole list of debug
        // messages exactly.
        debug.clear();
        addWaypoint("Spot", 30, {50.0f, 60.0f, 0.0f});
    }
    ~AbilitiesWorld() override
    {
        // The objects go first, while the stores their types refer to are still installed. The
        // flag is restored here in the body because the global data is a member and is destroyed
        // only afterwards.
        harness.logic.reset();
        TheWritableGlobalData->scriptsLikeValdors = m_savedValdors;
        TheCommandButtonStore = m_savedButtons;
        TheCommandSetStore = m_savedSets;
    }

    // Finds the team anew at each call, as the first team made from the prototype. The result is
    // null when there is no such prototype or team; the tests use it without a check because the
    // constructor has set it up.
    GameTeam* squad()
    {
        auto* factory = dynamic_cast<GameTeamFactory*>(TheTeamFactory);
        TeamPrototype* prototype = factory->findPrototype(AsciiString("teamSquad"));
        return prototype != nullptr ? dynamic_cast<GameTeam*>(prototype->getFirstTeam()) : nullptr;
    }
    GameTeam* neutral() { return defaultTeam(*players.playerAt(0)); }
    GameTeam* enemy() { return defaultTeam(human()); }
    // Creates an object at ground level and marks it as being on the map. With a name, the object
    // is also made known to the script engine, which the actions on named units need; without one
    // it can be reached only through its team or a search.
    Object* put(const char* type, Team* team, float x, float y, const char* name = nullptr)
    {
        Object* object = harness.create(type, team);
        object->setPosition({x, y, 0.0f});
        object->setOffMap(false);
        if (name != nullptr) {
            object->setName(AsciiString(name));
            engine.reassignDeadObjectName(object);
        }
        return object;
    }
    // The object must be of a type with the TestAIUpdate module, such as Shooter, Plain, Blaster
    // or Gunner. The cast is not checked, so it must not be used on a Caster, a Launcher, a
    // building or a vehicle.
    static TestAIUpdate& ai(Object* object) { return *dynamic_cast<TestAIUpdate*>(object->getAI()); }
    // Picks the recording module by the name of its power, since a Blaster has two of them. It
    // throws when none fits, which ends the test with a clear message; a Launcher has the real
    // SpecialAbility module and would end there too.
    static TestSpecialPower& power(Object* object, const char* name)
    {
        for (BehaviorModule* module : object->getModules())
            if (auto* found = dynamic_cast<TestSpecialPower*>(module);
                found != nullptr && found->getSpecialPowerTemplate()->getName() == name)
                return *found;
        throw std::runtime_error("no such power module");
    }
    // The targets the unit's Blast module was used on, in order.
    static std::vector<Object*> blasted(Object* object)
    {
        // Each use adds one entry, so a target that was hit twice appears twice and the vectors
        // compared in the tests also check the number of uses.
        std::vector<Object*> targets;
        for (const TestSpecialPower::Use& use : power(object, "PowerBlast").uses)
            targets.push_back(use.target);
        return targets;
    }
    // The change lasts until the next call or the end of the test, when the destructor restores
    // the saved value.
    void valdors(bool on) { TheWritableGlobalData->scriptsLikeValdors = on; }

    GlobalData globalData; // installs itself while no global data exists
    SpecialPowerStore powers;
    CommandButtonStore buttons;
    // This must follow the button store, on which it is built.
    CommandSetStore sets{buttons};
    ActionManager actionManager;

private:
    CommandButtonStore* m_savedButtons = nullptr;
    CommandSetStore* m_savedSets = nullptr;
    bool m_savedValdors = false;
};

class ScriptAbilityActionsTest : public AbilitiesWorld {};

TEST_F(ScriptAbilityActionsTest, ANamedUnitPressesEverySlotOfTheExactNameOnly)
{
    Object* shooter = put("Shooter", squad(), 0.0f, 0.0f, "Shooter1");
    run("NAMED_USE_COMMANDBUTTON_ABILITY", {"Shooter1", "command_shoot"});
    EXPECT_TRUE(ai(shooter).commands.empty()) << "the letter case counts";
    run("NAMED_USE_COMMANDBUTTON_ABILITY", {"Shooter1", "Command_Shoot"});
    ASSERT_EQ(ai(shooter).commands.size(), 2u) << "slots 2 and 7 both hold the button";
    for (const AICommandRecord& command : ai(shooter).commands) {
        // The button asks for no target, yet a weapon order needs one, so it arrives as an attack
        // on a position.
        EXPECT_EQ(command.command, AICMD_ATTACK_POSITION);
        EXPECT_EQ(command.source, CMD_FROM_SCRIPT);
    }
    // Neither an unknown unit nor a button missing from the unit's set may give an order, so the
    // count stays at 2.
    run("NAMED_USE_COMMANDBUTTON_ABILITY", {"Nobody", "Command_Shoot"});
    run("NAMED_USE_COMMANDBUTTON_ABILITY", {"Shooter1", "Command_Stop"}); // not in its set
    EXPECT_EQ(ai(shooter).commands.size(), 2u);

    Object* blaster = put("Blaster", squad(), 0.0f, 0.0f, "Blaster1");
    Object* tank = put("Tank", enemy(), 100.0f, 0.0f, "Tank1");
    run("NAMED_USE_COMMANDBUTTON_ABILITY_ON_NAMED", {"Blaster1", "Command_Blast", "Tank1"});
    EXPECT_EQ(blasted(blaster), std::vector<Object*>{tank});
    // Only the bit that marks a use by a script is compared; other option bits may be set beside
    // it.
    EXPECT_EQ(power(blaster, "PowerBlast").uses.back().options & 0x40000u, 0x40000u);

    // Along a path: from the labelled waypoint nearest the unit, the label in any letter case.
    for (const auto& [id, name, x] : {std::tuple{40, "Near", 30.0f}, std::tuple{41, "Far", 900.0f}}) {
        // Both waypoints carry the same path label, placed in the second label property to show
        // that it is searched too. The blaster stands at x 0, so "Near" at 30 must win over "Far"
        // at 900.
        NameKeyDictionary properties;
        properties.setInt(key("waypointID"), id);
        properties.setAsciiString(key("waypointName"), AsciiString(name));
        properties.setAsciiString(key("waypointPathLabel2"), AsciiString("Lane"));
        harness.terrain.addWaypoint(
            MapObject({x, 0.0f, 0.0f}, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr));
    }
    run("NAMED_USE_COMMANDBUTTON_ABILITY_USING_WAYPOINT_PATH", {"Blaster1", "Command_BlastAlong", "LANE"});
    // The first use is the blast on the tank; the second is the one along the path.
    ASSERT_EQ(power(blaster, "PowerBlast").uses.size(), 2u);
    ASSERT_NE(power(blaster, "PowerBlast").uses.back().path, nullptr);
    EXPECT_EQ(power(blaster, "PowerBlast").uses.back().path->getName(), "Near");
}

TEST_F(ScriptAbilityActionsTest, WaypointAndTeamButtonsReachTheMembersAsScriptOrders)
{
    Object* shooter = put("Shooter", squad(), 0.0f, 0.0f, "Shooter1");
    Object* plain = put("Plain", squad(), 10.0f, 0.0f);
    Object* tank = put("Tank", enemy(), 100.0f, 0.0f, "Tank1");
    // The lower-case name finds no waypoint, so nothing is ordered. This differs from path labels,
    // which match in any letter case.
    run("NAMED_USE_COMMANDBUTTON_ABILITY_AT_WAYPOINT", {"Shooter1", "Command_ShootAt", "spot"});
    EXPECT_TRUE(ai(shooter).commands.empty()) << "the waypoint's letter case counts";
    run("NAMED_USE_COMMANDBUTTON_ABILITY_AT_WAYPOINT", {"Shooter1", "Command_ShootAt", "Spot"});
    ASSERT_EQ(ai(shooter).commands.size(), 1u);
    EXPECT_EQ(ai(shooter).commands[0].position.x, 50.0f);
    EXPECT_EQ(ai(shooter).commands[0].position.y, 60.0f);

    run("TEAM_USE_COMMANDBUTTON_ABILITY_AT_WAYPOINT", {"teamSquad", "Command_ShootAt", "Spot"});
    // This button is not in ShooterSet, and both members still receive its order. A team action
    // does not ask for the button in the member's own set, unlike the action on a single named
    // unit.
    run("TEAM_USE_COMMANDBUTTON_ABILITY_ON_NAMED", {"teamSquad", "Command_ShootUnit", "Tank1"});
    run("TEAM_USE_COMMANDBUTTON_ABILITY", {"teamSquad", "Command_Shoot"});
    run("TEAM_USE_COMMANDBUTTON_ABILITY", {"teamSquad", "Command_NoSuchButton"});
    for (Object* member : {shooter, plain}) {
        const std::vector<AICommandRecord>& commands = ai(member).commands;
        // The shooter already had its own waypoint order and so ends with 4, while the plain unit
        // has the 3 team orders. The unknown button adds nothing to either.
        ASSERT_EQ(commands.size(), member == shooter ? 4u : 3u);
        // Counting from the end skips the shooter's earlier order: the team orders start at index
        // 1 for the shooter and at 0 for the plain unit.
        const std::size_t first = commands.size() - 3;
        EXPECT_EQ(commands[first].command, AICMD_ATTACK_POSITION);
        EXPECT_EQ(commands[first + 1].command, AICMD_ATTACK_OBJECT);
        EXPECT_EQ(commands[first + 1].object, tank);
        EXPECT_EQ(commands[first + 2].command, AICMD_ATTACK_POSITION);
        // Without a target the position is the member's own, so the two members get different
        // positions from the same action.
        EXPECT_EQ(commands[first + 2].position.x, member->getPosition()->x) << "a weapon button without target";
        for (const AICommandRecord& command : commands)
            EXPECT_EQ(command.source, CMD_FROM_SCRIPT);
    }
}

TEST_F(ScriptAbilityActionsTest, PartialUseCountsOnlyAbleMembersAndBoundsThePercentage)
{
    std::vector<Object*> able;
    for (int i = 0; i < 3; ++i)
        able.push_back(put("Blaster", squad(), 10.0f * static_cast<float>(i), 0.0f));
    // The shooter has no Rally module and must not count towards the total. The share is then
    // taken of 3 members; with 4, half would be 2 under either rule and the cases below would not
    // tell them apart.
    Object* unable = put("Shooter", squad(), 50.0f, 0.0f);
    // Adds up the uses of the able members and clears them, so that each case starts again from
    // zero.
    const auto ordered = [&] {
        int32_t count = 0;
        for (Object* member : able) {
            count += static_cast<int32_t>(power(member, "PowerRally").uses.size());
            power(member, "PowerRally").uses.clear();
        }
        return count;
    };
    struct Case {
        float percent;
        bool valdors;
        int32_t expected;
    };
    // Half of 3 is 1.5, which gives 1 with the flag off and 2 with it on. The other cases check
    // the limits: 150 % and infinity give all 3, while -10 % and a value that is not a number give
    // none, whichever rule applies.
    for (const Case& c : {Case{50.0f, false, 1}, Case{50.0f, true, 2}, Case{150.0f, false, 3}, Case{-10.0f, false, 0},
                          Case{-10.0f, true, 0}, Case{std::numeric_limits<float>::quiet_NaN(), true, 0},
                          Case{std::numeric_limits<float>::infinity(), false, 3}}) {
        valdors(c.valdors);
        run("TEAM_PARTIAL_USE_COMMANDBUTTON", {c.percent, "teamSquad", "Command_Rally"});
        EXPECT_EQ(ordered(), c.expected) << c.percent << " % with base rules " << c.valdors;
    }
    EXPECT_TRUE(ai(unable).commands.empty());
    valdors(false);
    run("TEAM_PARTIAL_USE_COMMANDBUTTON", {50.0f, "teamSquad", "Command_Rally"});
    // The team list does not follow the order of creation, so the first able member has to be
    // found by walking it. The shooter, which was added last, is passed over.
    Object* first = squad()->getFirstMember();
    while (first != nullptr && first == unable)
        first = first->getNextTeamMember();
    ASSERT_NE(first, nullptr);
    // The uses were cleared after the last case, so this single use comes from the run just
    // before.
    EXPECT_EQ(power(first, "PowerRally").uses.size(), 1u) << "the first able member in team order";
}

TEST_F(ScriptAbilityActionsTest, FoundTargetsFollowRelationshipKindAndTheButtonsValidity)
{
    // The shooter (first in team order) has neither the power nor a button of its command type:
    // the blaster is the user.
    Object* blaster = put("Blaster", squad(), 0.0f, 0.0f);
    Object* shooter = put("Shooter", squad(), 0.0f, 0.0f);
    ASSERT_EQ(squad()->getFirstMember(), shooter);
    // The Blast button accepts neutral targets as well, so this hut is kept out by the search for
    // an enemy and not by the button.
    put("Hut", neutral(), 20.0f, 0.0f);                    // nearer, but neutral
    Object* tank = put("Tank", enemy(), 200.0f, 0.0f);     // enemy vehicle
    Object* hut = put("Hut", enemy(), 300.0f, 0.0f);       // enemy structure
    Object* bunker = put("Bunker", enemy(), 400.0f, 0.0f); // enemy, garrisonable
    put("Gunner", enemy(), 50.0f, 0.0f);                   // infantry: no target for a blast
    // The module must say that it can be garrisoned. The plain hut at 300 has no such module,
    // which is why the third search goes past it to the bunker at 400.
    dynamic_cast<TestContain*>(bunker->getContain())->garrisonable = true;

    // The gunner at 50 is the nearest enemy unit but no valid target for the power, so the search
    // goes on to the tank at 200. A target must both match the search and be allowed by the
    // button.
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_UNIT", {"teamSquad", "Command_Blast"});
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_BUILDING", {"teamSquad", "Command_Blast"});
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_GARRISONED_BUILDING", {"teamSquad", "Command_Blast"});
    EXPECT_EQ(blasted(blaster), (std::vector<Object*>{tank, hut, bunker}));

    power(blaster, "PowerBlast").uses.clear();
    // The action takes the kind as its bit number, so it is looked up by name here and stays right
    // if the list of kinds changes.
    const int32_t vehicle = static_cast<int32_t>(KindOfMaskType::bitOf("VEHICLE"));
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_KINDOF", {"teamSquad", "Command_Blast", vehicle});
    // Asking for an enemy building that is also a vehicle matches nothing here: the tank is no
    // structure, and the hut and the bunker are no vehicles.
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_ENEMY_BUILDING_CLASS", {"teamSquad", "Command_Blast", vehicle});
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_KINDOF", {"teamSquad", "Command_Blast", 116});
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_KINDOF", {"teamSquad", "Command_Blast", -1});
    EXPECT_EQ(blasted(blaster), std::vector<Object*>{tank}) << "no structure is a vehicle; 116 and -1 find nothing";

    power(blaster, "PowerBlast").uses.clear();
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NAMED", {"teamSquad", "Command_Blast", "Nobody"});
    put("Gunner", enemy(), 60.0f, 0.0f, "Soldier");
    // Naming a target does not get round the button's check: the soldier is refused just as in a
    // search, and only the truck is blasted.
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NAMED", {"teamSquad", "Command_Blast", "Soldier"});
    put("Truck", enemy(), 70.0f, 0.0f, "Lorry");
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NAMED", {"teamSquad", "Command_Blast", "Lorry"});
    ASSERT_EQ(blasted(blaster).size(), 1u) << "infantry is no valid target";
    EXPECT_EQ(blasted(blaster)[0]->getName(), "Lorry");

    EXPECT_TRUE(ai(shooter).commands.empty());
}

TEST_F(ScriptAbilityActionsTest, NearestObjectTypeSearchesAListUnlessScriptsRunLikeTheBaseGame)
{
    Object* blaster = put("Blaster", squad(), 0.0f, 0.0f);
    Object* hut = put("Hut", neutral(), 300.0f, 0.0f);
    Object* truck = put("Truck", enemy(), 200.0f, 0.0f);
    Object* tank = put("Tank", enemy(), -300.0f, 0.0f);
    // The unknown type stands between two known ones, so the test also shows that it is skipped
    // and that the types after it are still searched.
    for (const char* type : {"Hut", "NoSuchType", "Truck"})
        engine.editObjectTypeList(AsciiString("Targets"), AsciiString(type), true);
    // The tank's type is listed first and the tank stands at -300, as far away as the hut at 300.
    // A later type must be strictly nearer to replace what was found before, so the tank stays.
    for (const char* type : {"Tank", "Hut"})
        engine.editObjectTypeList(AsciiString("Level"), AsciiString(type), true);

    // "Hut" names a type and no list. The truck and the relationship play no part: the neutral hut
    // at 300 is the only object of that type.
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_OBJECTTYPE", {"teamSquad", "Command_Blast", "Hut"});
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_OBJECTTYPE", {"teamSquad", "Command_Blast", "Targets"});
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_OBJECTTYPE", {"teamSquad", "Command_Blast", "Level"});
    EXPECT_EQ(blasted(blaster), (std::vector<Object*>{hut, truck, tank}))
        << "a neutral hut by type; the truck nearer than the listed hut; equal distances keep the first type's find";

    power(blaster, "PowerBlast").uses.clear();
    valdors(true);
    // With the flag on, the name of a list is no longer looked up as one and so finds nothing,
    // while the name of a single type goes on working.
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_OBJECTTYPE", {"teamSquad", "Command_Blast", "Targets"});
    EXPECT_TRUE(blasted(blaster).empty());
    run("TEAM_ALL_USE_COMMANDBUTTON_ON_NEAREST_OBJECTTYPE", {"teamSquad", "Command_Blast", "Truck"});
    EXPECT_EQ(blasted(blaster), std::vector<Object*>{truck});
}

TEST_F(ScriptAbilityActionsTest, HuntingWithAButtonChecksItsKindAndEachMembersSetAndModule)
{
    Object* hunter = put("Shooter", squad(), 0.0f, 0.0f);
    Object* plain = put("Plain", squad(), 10.0f, 0.0f);
    Object* blaster = put("Blaster", squad(), 20.0f, 0.0f);
    // Reads the button stored in the hunter's hunt module. An empty name means that there is no
    // module or that no button has been given to it.
    const auto hunting = [hunter] {
        return hunter->findModuleByNameKey(TheNameKeyGenerator->nameToKey("CommandButtonHuntUpdate")) != nullptr
                   ? dynamic_cast<CommandButtonHuntUpdate*>(
                         hunter->findModuleByNameKey(TheNameKeyGenerator->nameToKey("CommandButtonHuntUpdate")))
                         ->getCommandButtonName()
                   : AsciiString();
    };
    // All three members have this button in their sets, so what separates them is the hunt module,
    // which only the Shooter type has.
    run("TEAM_HUNT_WITH_COMMAND_BUTTON", {"teamSquad", "Command_Sabotage"});
    EXPECT_EQ(hunting(), "Command_Sabotage");
    // The blaster was added after the plain unit and is reported first, because the newest member
    // stands at the front of the team.
    EXPECT_EQ(debug,
              (std::vector<std::string>{
                  "Error - Team hunt with command button - unit type 'Blaster' requires CommandButtonHuntUpdate "
                  "in .ini definition to hunt with Command_Sabotage",
                  "Error - Team hunt with command button - unit type 'Plain' requires CommandButtonHuntUpdate in "
                  ".ini definition to hunt with Command_Sabotage"}))
        << "in team order, the walk going on past each";
    (void)plain;
    (void)blaster;

    debug.clear();
    run("TEAM_HUNT_WITH_COMMAND_BUTTON", {"teamSquad", "Command_Blast"});
    // Each member fails for its own reason: the shooter and the plain unit do not have the button
    // in their sets, and the blaster has it but lacks the hunt module.
    EXPECT_EQ(debug.size(), 3u);
    EXPECT_EQ(debugCount("Error - Team hunt with command button - unit type 'Shooter' is not valid for ability "
                         "Command_Blast"),
              1);

    debug.clear();
    // With the flag on, fewer kinds of button may hunt: Command_Sabotage, accepted above, is now
    // refused.
    valdors(true);
    // A button that cannot hunt is refused once for the whole team, before its members are looked
    // at, so three buttons give three messages and not nine.
    for (const char* refused : {"Command_Sabotage", "Command_Stop", "Command_BlastNoTarget"})
        run("TEAM_HUNT_WITH_COMMAND_BUTTON", {"teamSquad", refused});
    // The button names no power. The exact comparison below also proves that this call added no
    // message of its own.
    run("TEAM_HUNT_WITH_COMMAND_BUTTON", {"teamSquad", "Command_PowerlessSpecial"}); // silently nothing
    EXPECT_EQ(debug, (std::vector<std::string>{
                         "ERROR-Team hunt with command button - cannot hunt with ability Command_Sabotage",
                         "ERROR-Team hunt with command button - cannot hunt with ability Command_Stop",
                         "ERROR-Team hunt with command button - cannot hunt with ability Command_BlastNoTarget"}));
    // A refused button leaves an earlier hunt as it was; the hunter keeps the one from the first
    // call.
    EXPECT_EQ(hunting(), "Command_Sabotage");
}

class ScriptSpecialPowerActionsTest : public AbilitiesWorld {};

TEST_F(ScriptSpecialPowerActionsTest, CountdownsAreSetFromNowOrAddedToTheReadyFrame)
{
    Object* launcher = put("Launcher", squad(), 0.0f, 0.0f, "Launcher1");
    SpecialPowerModuleInterface* module =
        launcher->findSpecialPowerModule(TheSpecialPowerStore->findTemplate(AsciiString("PowerStrike")));
    ASSERT_NE(module, nullptr);
    // A frame other than 0 is needed to tell a countdown that starts now from one counted from the
    // beginning of the game.
    harness.logic.setFrame(300);
    run("NAMED_SET_SPECIAL_POWER_COUNTDOWN", {"Launcher1", "PowerStrike", 10});
    // 10 seconds are 300 frames at 30 frames a second, counted from frame 300.
    EXPECT_EQ(module->getReadyFrame(), 600u);
    module->setReadyFrame(900);
    run("NAMED_ADD_SPECIAL_POWER_COUNTDOWN", {"Launcher1", "PowerStrike", 10});
    // The 300 frames are added to the ready frame of 900. Counting from the current frame would
    // have given 600 again.
    EXPECT_EQ(module->getReadyFrame(), 1200u);
    run("NAMED_SET_SPECIAL_POWER_COUNTDOWN", {"Launcher1", "PowerStrike", -20});
    // 20 seconds back from frame 300 would be -300. The frame number is unsigned and would wrap to
    // a huge value, so the result is held at 0.
    EXPECT_EQ(module->getReadyFrame(), 0u) << "a countdown set into the past is ready";
    run("NAMED_SET_SPECIAL_POWER_COUNTDOWN", {"Launcher1", "NoSuchPower", 10});
    // The unit exists but has no such power, so the action must leave the power it does have
    // untouched.
    EXPECT_EQ(module->getReadyFrame(), 0u);
}

TEST_F(ScriptSpecialPowerActionsTest, FiringAtAWaypointHasNoFacingAndTheScriptBitAndWaitsWhilePaused)
{
    Object* launcher = put("Launcher", squad(), 0.0f, 0.0f, "Launcher1");
    auto* module = dynamic_cast<SpecialPowerModule*>(
        launcher->findSpecialPowerModule(TheSpecialPowerStore->findTemplate(AsciiString("PowerStrike"))));
    ASSERT_NE(module, nullptr);
    harness.logic.setFrame(300);
    // The power is made ready, so that the pause is the only thing that can hold back the first
    // attempt to fire.
    module->setReadyFrame(0);
    run("NAMED_STOP_SPECIAL_POWER_COUNTDOWN", {"Launcher1", "PowerStrike"});
    EXPECT_EQ(module->getPauseCount(), 1);
    run("NAMED_FIRE_SPECIAL_POWER_AT_WAYPOINT", {"Launcher1", "PowerStrike", "Spot"});
    // A firing would have moved the ready frame to 600, so the unchanged 0 shows that nothing
    // happened.
    EXPECT_EQ(module->getReadyFrame(), 0u) << "a paused power does not fire";
    run("NAMED_START_SPECIAL_POWER_COUNTDOWN", {"Launcher1", "PowerStrike"});
    // Stop and start work as a counted pair, and the power can fire again once the count is back
    // at 0.
    EXPECT_EQ(module->getPauseCount(), 0);
    run("NAMED_FIRE_SPECIAL_POWER_AT_WAYPOINT", {"Launcher1", "PowerStrike", "Spot"});
    EXPECT_EQ(module->getReadyFrame(), 600u) << "fired at frame 300: recharging for 10 s";

    // The launcher's real module shows the recharge; the caster's test module records the
    // arguments of each use, which the checks below need.
    Object* caster = put("Caster", squad(), 0.0f, 0.0f, "Caster1");
    Object* target = put("Hut", enemy(), 100.0f, 0.0f, "Target");
    run("NAMED_FIRE_SPECIAL_POWER_AT_WAYPOINT", {"Caster1", "PowerStrike", "spot"}); // the waypoint's case counts
    run("NAMED_FIRE_SPECIAL_POWER_AT_WAYPOINT", {"Caster1", "PowerStrike", "Spot"});
    run("NAMED_FIRE_SPECIAL_POWER_AT_NAMED", {"Caster1", "PowerStrike", "Target"});
    const std::vector<TestSpecialPower::Use>& uses = power(caster, "PowerStrike").uses;
    // Three calls give two uses: the misspelt "spot" finds no waypoint and the power is not used.
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].options, 0x40000u);
    // The waypoint gives a place but no direction, and this value is what the module receives in
    // place of an angle.
    EXPECT_EQ(uses[0].facing, -100.0f);
    ASSERT_TRUE(uses[0].position.has_value());
    EXPECT_EQ(uses[0].position->x, 50.0f);
    EXPECT_EQ(uses[0].position->y, 60.0f);
    // A use on a named object carries the same script bit as one at a waypoint, and passes the
    // object itself as its target.
    EXPECT_EQ(uses[1].options, 0x40000u);
    EXPECT_EQ(uses[1].target, target);
}

} // namespace ScriptAbilityActions
