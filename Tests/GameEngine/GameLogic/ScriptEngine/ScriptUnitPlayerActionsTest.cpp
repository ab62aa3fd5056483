// The actions that damage, remove and flag units and teams (held, unmanned, booby traps, priority)
// and the actions on whole players: money, rank, sciences, skill sets, transfers and relationships.
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/Object/Update/RailroadGuideAIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptActionsFixture.h"
#include "Tests/Support/RecordingLogicAudio.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Grunts, a tech lab, a carrier of five slots, a train car, a booby trap and a
// box-shaped and a round target (the harness's bodies record every request).
const char* unitTypes()
{
    // The Crate's radii 12 and 6 are repeated as literals in the booby trap test, so change both
    // together. Trap and Car need their behaviour modules, because the tests look these up by
    // name.
    return "Object Grunt\n  KindOf = INFANTRY SELECTABLE\n  TransportSlotCount = 1\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
           "Object Lab\n  KindOf = STRUCTURE TECH_BUILDING\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
           "Object Carrier\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 5\n  End\nEnd\n"
           "Object Car\n  KindOf = VEHICLE\n  Geometry = SPHERE\n  GeometryMajorRadius = 10\n"
           "  Behavior = RailroadBehavior ModuleTag_Rail\n  End\nEnd\n"
           "Object Trap\n  KindOf = BOOBY_TRAP\n  Behavior = StickyBombUpdate ModuleTag_Sticky\n  End\nEnd\n"
           "Object Crate\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 12\n"
           "  GeometryMinorRadius = 6\n  GeometryHeight = 8\nEnd\n"
           "Object Drum\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\nEnd\n";
}

class ScriptDamageStateActionsTest : public ScriptActionsFixture {
protected:
    // Runs before each test: the unit types are loaded, the sides and teams are made, and only
    // then is the squad created from its prototype and the engine started on the map.
    ScriptDamageStateActionsTest()
    {
        harness.load(unitTypes());
        twoActiveSides([this] {
            addTeam("teamSquad", "PlyrComputer", true, [](NameKeyDictionary& team) {
                // Only the increase for success and the starting priority are set. The decrease
                // for failure is left out on purpose, because the priority test relies on its
                // absence.
                team.setInt(key("teamProductionPrioritySuccessIncrease"), 7);
                team.setInt(key("teamProductionPriority"), 95);
            });
        });
        squad = teams.createActiveTeam(AsciiString("teamSquad"));
        engine.newMap();
        updateAt(1);
    }
    // Actions find a unit by its script name, so the engine is told of the object once the name is
    // set. In the opposite order it would be handed an object that has no name yet.
    Object* named(const char* type, const char* name, GameTeam* team)
    {
        Object* object = harness.create(type, team);
        object->setName(AsciiString(name));
        engine.reassignDeadObjectName(object);
        return object;
    }
    // Five mixed members of the squad, the third already dying.
    std::vector<Object*> fiveMembers()
    {
        // The tests rely on the positions: index 1 is the Crate, 2 the dying Grunt and 3 the Drum.
        std::vector<Object*> made;
        for (const char* type : {"Grunt", "Crate", "Grunt", "Drum", "Grunt"})
            made.push_back(harness.create(type, squad));
        made[2]->setEffectivelyDead(true);
        return made;
    }
    // Gives null when the object's body is not a recording one. The callers dereference the result
    // directly, so use it just for types that declare a body, such as Grunt and Lab.
    static RecordingBody* body(const Object* object) { return dynamic_cast<RecordingBody*>(object->getBodyModule()); }
    GameTeam* neutralTeam() { return defaultTeam(*players.playerAt(0)); }
    // The booby traps stuck to `target`.
    std::vector<Object*> trapsOn(const Object* target)
    {
        // Walks every object in the logic and keeps the traps whose sticky module targets
        // `target`. The target is known to the module alone, so the module has to be found by its
        // name key first.
        std::vector<Object*> found;
        for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            if (object->getTemplate()->getName() == "Trap")
                if (auto* sticky = dynamic_cast<::StickyBombUpdate*>(
                        object->findModuleByNameKey(TheNameKeyGenerator->nameToKey("StickyBombUpdate"))))
                    if (sticky->getTargetObject() == target)
                        found.push_back(object);
        return found;
    }
    int32_t count(const char* type) const
    {
        // Counts by template name alone and does not skip objects already marked as destroyed.
        int32_t found = 0;
        for (const Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            found += object->getTemplate()->getName() == type ? 1 : 0;
        return found;
    }

    GameTeam* squad = nullptr;
};

TEST_F(ScriptDamageStateActionsTest, DamageKillAndDeleteReachTheBodyAndTheDestroyList)
{
    Object* grunt = named("Grunt", "Grunt1", squad);
    run("NAMED_DAMAGE", {"Grunt1", -50});
    ASSERT_EQ(body(grunt)->damageTaken.size(), 1u);
    // Refers into the recorded vector. The kill below appends to that vector and may move its
    // contents, so `hit` must not be read after that point.
    const DamageInfoInput& hit = body(grunt)->damageTaken.back().in;
    EXPECT_EQ(hit.amount, -50.0f) << "a negative amount is the body's to handle";
    EXPECT_EQ(hit.damageType, 11);
    EXPECT_EQ(hit.deathType, 0);
    EXPECT_EQ(hit.sourceID, INVALID_ID);
    EXPECT_FALSE(hit.kill);

    // A kill takes the same path as damage: the body gets a second record, told apart by its
    // `kill` flag.
    run("NAMED_KILL", {"Grunt1"});
    ASSERT_EQ(body(grunt)->damageTaken.size(), 2u);
    EXPECT_TRUE(body(grunt)->damageTaken.back().in.kill);
    run("NAMED_DELETE", {"Grunt1"});
    // The object can still be read after the delete, because the action marks it as destroyed and
    // does not free it at once.
    EXPECT_TRUE(grunt->testStatus(OBJECT_STATUS_DESTROYED));
    // An unknown name must be passed over quietly. There is nothing to check beyond the call
    // returning.
    run("NAMED_DELETE", {"Nobody"});
}

TEST_F(ScriptDamageStateActionsTest, DeletingLivingMembersLeavesTheDyingOneAndTheDefaultTeamLetsRidersOut)
{
    const std::vector<Object*> members = fiveMembers();
    run("TEAM_DELETE_LIVING", {"teamSquad"});
    // Members 0, 1, 3 and 4 must be marked as destroyed, while member 2, the dying one, must not.
    for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(members[i]->testStatus(OBJECT_STATUS_DESTROYED), i != 2) << i;
    run("TEAM_DELETE", {"teamSquad"});
    EXPECT_TRUE(members[2]->testStatus(OBJECT_STATUS_DESTROYED)) << "the plain form takes the dying too";

    // A carrier of the computer's default team: its rider gets out before the carrier goes.
    Object* carrier = harness.create("Carrier", defaultTeam(computer()));
    Object* rider = harness.create("Grunt", defaultTeam(computer()));
    // Checked first so that a refused rider fails here, and not later as a misleading result of
    // the delete.
    ASSERT_TRUE(carrier->getContain()->isValidContainerFor(rider, true));
    carrier->getContain()->addToContain(rider);
    ASSERT_EQ(rider->getContainedBy(), carrier);
    // The default team is named "team" followed by the player's name. Both units belong to it, so
    // the rider must be let out even though it is a member of the same team.
    run("TEAM_DELETE", {"teamPlyrComputer"});
    EXPECT_EQ(rider->getContainedBy(), nullptr);
    EXPECT_TRUE(carrier->testStatus(OBJECT_STATUS_DESTROYED));
}

TEST_F(ScriptDamageStateActionsTest, KillingATeamSparesTheTechBuildingForTheNeutralSide)
{
    Object* grunt = harness.create("Grunt", squad);
    Object* lab = harness.create("Lab", squad);
    run("TEAM_KILL", {"teamSquad"});
    ASSERT_EQ(body(grunt)->damageTaken.size(), 1u);
    EXPECT_TRUE(body(grunt)->damageTaken.back().in.kill);
    // The Lab is of kind TECH_BUILDING: it gets no damage request at all and changes team instead,
    // while the Grunt beside it gets the kill.
    EXPECT_TRUE(body(lab)->damageTaken.empty());
    EXPECT_EQ(lab->getTeam(), neutralTeam());
}

TEST_F(ScriptDamageStateActionsTest, UnmanningATeamEmptiesItAndQueuesOneDeselectPerMember)
{
    const std::vector<Object*> members = fiveMembers();
    // Puts the members into the player's selection first, since their removal from it could not be
    // seen otherwise.
    for (Object* member : members)
        computer().getSelectionSquad()->addObject(member);
    // Throws away requests left by the set-up, so that the count at the end covers this action
    // alone.
    takeRequests();
    run("TEAM_SET_UNMANNED_STATUS", {"teamSquad"});
    EXPECT_TRUE(harness.client.interfaceRequests.empty()) << "nothing of the interface runs in the logic step";
    EXPECT_EQ(squad->getFirstMember(), nullptr);
    // The requests only come out here, after the check above has shown that none reached the
    // client during the action. The squad is already empty by now, so the loop goes over the saved
    // `members`.
    const std::vector<std::string> requests = takeRequests();
    for (Object* member : members) {
        EXPECT_EQ(member->getTeam(), neutralTeam());
        EXPECT_TRUE(member->isDisabledByType(DISABLED_UNMANNED));
        EXPECT_FALSE(computer().getSelectionSquad()->contains(member));
        EXPECT_TRUE(contains(requests, "deselect " + std::to_string(member->getID()))) << member->getID();
    }
    // Together with the check per member this rules out duplicates: five members, the dying one
    // included, give exactly five requests.
    EXPECT_EQ(requests.size(), members.size());
}

TEST_F(ScriptDamageStateActionsTest, FlagsOnOneUnitSwitchOnAndOff)
{
    Object* grunt = named("Grunt", "Grunt1", squad);
    Object* car = named("Car", "Car1", squad);
    run("NAMED_SET_HELD", {"Grunt1", 1});
    EXPECT_TRUE(grunt->isDisabledByType(DISABLED_HELD));
    EXPECT_EQ(grunt->getDisabledUntil(DISABLED_HELD), 0x3FFFFFFFu);
    run("NAMED_SET_HELD", {"Grunt1", 0});
    EXPECT_FALSE(grunt->isDisabledByType(DISABLED_HELD));

    // The team form must reach both units. The named form then clears the flag on the Grunt alone.
    run("TEAM_SET_REPULSOR", {"teamSquad", 1});
    EXPECT_TRUE(grunt->testStatus(OBJECT_STATUS_REPULSOR));
    EXPECT_TRUE(car->testStatus(OBJECT_STATUS_REPULSOR));
    run("NAMED_SET_REPULSOR", {"Grunt1", 0});
    EXPECT_FALSE(grunt->testStatus(OBJECT_STATUS_REPULSOR));

    // The sense is inverted: bit 8 of the script status means that stealth is off. Enabled 0
    // therefore sets the bit and enabled 1 clears it.
    run("TEAM_SET_STEALTH_ENABLED", {"teamSquad", 0});
    EXPECT_EQ(grunt->getScriptStatus() & 8, 8);
    run("NAMED_SET_STEALTH_ENABLED", {"Grunt1", 1});
    EXPECT_EQ(grunt->getScriptStatus() & 8, 0);

    auto* rail =
        dynamic_cast<RailroadBehavior*>(car->findModuleByNameKey(TheNameKeyGenerator->nameToKey("RailroadBehavior")));
    // Stops the test here if the module is missing, because `rail` is dereferenced below.
    ASSERT_NE(rail, nullptr);
    run("SET_TRAIN_HELD", {"Car1", 1});
    EXPECT_TRUE(rail->isHeldAtStation());
    run("SET_TRAIN_HELD", {"Car1", 0});
    EXPECT_FALSE(rail->isHeldAtStation());
    run("SET_TRAIN_HELD", {"Grunt1", 1}); // no railroad module: nothing
}

TEST_F(ScriptDamageStateActionsTest, BoobyTrapsStickToEveryMemberAtItsFootprint)
{
    const std::vector<Object*> members = fiveMembers();
    // The Crate and the Drum get separate places with different x and y, so a trap put at the
    // wrong member or with swapped axes would show.
    members[1]->setPosition({100.0f, 200.0f, 0.0f});
    members[3]->setPosition({300.0f, 50.0f, 0.0f});
    // The trap's type comes first and the team second. An unknown type must create nothing, which
    // also makes the count of five below belong to the second call alone.
    run("TEAM_SET_BOOBYTRAPPED", {"NoSuchTrap", "teamSquad"});
    EXPECT_EQ(count("Trap"), 0);
    run("TEAM_SET_BOOBYTRAPPED", {"Trap", "teamSquad"});
    EXPECT_EQ(count("Trap"), 5);
    for (Object* member : members) {
        const std::vector<Object*> traps = trapsOn(member);
        ASSERT_EQ(traps.size(), 1u) << member->getID();
        // The trap joins the team of the unit it sticks to.
        EXPECT_EQ(traps[0]->getTeam(), member->getTeam());
        EXPECT_TRUE(member->testStatus(OBJECT_STATUS_BOOBY_TRAPPED));
    }
    // The box: a point of its edge (half length 12, half width 6) around (100, 200).
    const Coord3D* onBox = trapsOn(members[1])[0]->getPosition();
    // Taking absolute distances folds the four sides of the box into one corner. A point at (112,
    // 203) gives 12 and 3 and lies on a long end, (95, 206) gives 5 and 6 and lies on a side, and
    // an inner point such as (105, 202) gives 5 and 2 and fails both halves.
    const float dx = std::fabs(onBox->x - 100.0f);
    const float dy = std::fabs(onBox->y - 200.0f);
    EXPECT_TRUE((std::fabs(dx - 12.0f) < 1e-3f && dy <= 6.0f + 1e-3f) ||
                (std::fabs(dy - 6.0f) < 1e-3f && dx <= 12.0f + 1e-3f))
        << dx << " " << dy;
    // The round footprint: its centre.
    const Coord3D* onDrum = trapsOn(members[3])[0]->getPosition();
    EXPECT_EQ(onDrum->x, 300.0f);
    EXPECT_EQ(onDrum->y, 50.0f);
}

TEST_F(ScriptDamageStateActionsTest, AFixedSeedGivesAFixedPointOnTheBox)
{
    Object* crate = named("Crate", "Crate1", squad);
    crate->setPosition({100.0f, 200.0f, 0.0f});
    std::vector<Coord3D> points;
    for (int i = 0; i < 2; ++i) {
        // The seed has to be set again in each round. Seeded once before the loop, the second trap
        // would draw the next numbers of the sequence and could land elsewhere on the edge.
        seedLogicRandom(1234);
        run("NAMED_SET_BOOBYTRAPPED", {"Trap", "Crate1"});
        points.push_back(*trapsOn(crate).back()->getPosition());
    }
    EXPECT_EQ(points[0].x, points[1].x);
    EXPECT_EQ(points[0].y, points[1].y);
}

TEST_F(ScriptDamageStateActionsTest, PriorityRisesWithoutBoundAndIsReportedEachTime)
{
    TeamPrototype& prototype = squad->getPrototype();
    // Copied by value before the actions run, because they change the prototype's own template
    // info.
    const int32_t start = prototype.getTemplateInfo().productionPriority;
    for (int i = 0; i < 3; ++i)
        run("TEAM_INCREASE_PRIORITY", {"teamSquad"});
    EXPECT_EQ(start, 95);
    // Three steps of 7 from 95: 102, 109, 116.
    EXPECT_EQ(prototype.getTemplateInfo().productionPriority, 116) << "no cap at 100 or anywhere";
    EXPECT_EQ(debugCount("Team 'teamSquad' priority increased to " + std::to_string(start + 7) + " for success."), 1);
    EXPECT_EQ(debugCount("Team 'teamSquad' priority increased to 116 for success."), 1);
    // With no decrease set, 0 is taken off and 116 stays, yet the change is still reported.
    run("TEAM_DECREASE_PRIORITY", {"teamSquad"});
    EXPECT_EQ(debugCount("Team 'teamSquad' priority decreased to 116 for failure."), 1) << "no failure decrease set";
    run("TEAM_AVAILABLE_FOR_RECRUITMENT", {"teamSquad", 0});
    EXPECT_FALSE(squad->isRecruitable());
}

// --- Players ---

class ScriptPlayerActionsTest : public ScriptActionsFixture {
protected:
    // Builds the sides by hand because the computer needs a faction. The faction template is
    // loaded first, since the side refers to it by name, and `players.newGame()` follows once all
    // sides and teams are in place.
    ScriptPlayerActionsTest()
    {
        harness.load(unitTypes());
        harness.load("Object Beacon\n  KindOf = IMMOBILE\nEnd\n");
        // `loadDefinitions` answers with an error text, so an empty result means that the
        // definitions were accepted.
        EXPECT_EQ(loadDefinitions("PlayerTemplate FactionRed\n  Side = Red\n  BeaconName = Beacon\nEnd\n"), "");
        // The computer plays the faction whose beacons are "Beacon".
        addSide("", false);
        addSide("PlyrHuman", true);
        NameKeyDictionary side;
        side.setAsciiString(key("playerName"), AsciiString("PlyrComputer"));
        side.setBool(key("playerIsHuman"), false);
        side.setAsciiString(key("playerFaction"), AsciiString("FactionRed"));
        sides.addSide(side);
        addTeam("teamPlyrComputer", "PlyrComputer", true);
        addTeam("teamSquad", "PlyrComputer", true);
        players.newGame();
        defaultTeam(human())->setActive();
        defaultTeam(computer())->setActive();
        squad = teams.createActiveTeam(AsciiString("teamSquad"));
        engine.newMap();
        updateAt(1);
        computer().depositMoney(2000, false);
        // Distinct event names let the tests tell a withdrawal from a deposit in the recorded
        // sounds.
        audio.sounds.moneyDepositSound.setEventName(AsciiString("Deposit"));
        audio.sounds.moneyWithdrawSound.setEventName(AsciiString("Withdraw"));
        // The global queue is swapped for the fixture's own so that sounds end up in `audio`. The
        // old pointer is kept for the destructor.
        m_savedAudio = TheLogicAudioQueue;
        TheLogicAudioQueue = &audioQueue;
    }
    // The destructor's body runs before the members are destroyed, so the global never points at a
    // dead `audioQueue`.
    ~ScriptPlayerActionsTest() override { TheLogicAudioQueue = m_savedAudio; }
    // The sounds queued since the last call.
    std::vector<std::string> sounds()
    {
        // Sounds wait in the queue until it is flushed to the recorder. The swap then leaves the
        // recorder empty, so each call returns new sounds only.
        audioQueue.flush();
        std::vector<std::string> taken;
        taken.swap(audio.played);
        return taken;
    }

    PlayerTemplateStore factions;
    // Must be declared before `audioQueue`, which is built with a reference to it: members are
    // constructed in this order and destroyed in reverse.
    RecordingAudio audio;
    LogicAudioQueue audioQueue{audio};
    GameTeam* squad = nullptr;

private:
    LogicAudioQueue* m_savedAudio = nullptr;
};

TEST_F(ScriptPlayerActionsTest, SettingAndGivingMoney)
{
    // Setting money works as a withdrawal of what is held followed by a deposit of the new amount,
    // which is why both sounds are heard, in that order.
    run("PLAYER_SET_MONEY", {"PlyrComputer", 500});
    EXPECT_EQ(computer().getMoneyAmount(), 500u);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Withdraw", "Deposit"}));
    computer().getMoney().setFrozen(true);
    // The withdrawal is refused while the deposit still goes through: 500 + 2000 = 2500.
    run("PLAYER_SET_MONEY", {"PlyrComputer", 2000});
    EXPECT_EQ(computer().getMoneyAmount(), 2500u) << "frozen money gives nothing up";
    computer().getMoney().setFrozen(false);

    // The balance is unsigned, so -5 converted directly would become 4294967291.
    run("PLAYER_SET_MONEY", {"PlyrComputer", -5});
    EXPECT_EQ(computer().getMoneyAmount(), 0u) << "a negative amount does not wrap";

    struct Case {
        uint32_t held;
        int32_t amount;
        uint32_t left;
    };
    // Taking 300 from 100 stops at 0. INT32_MIN is included because it has no positive counterpart
    // in 32 bits, so simply negating it would overflow.
    for (const Case& c : {Case{100, -300, 0}, Case{100, 0, 100}, Case{100, 50, 150}, Case{100, INT32_MIN, 0}}) {
        // Brings the balance to exactly `held`, whatever the last case left, and the sounds are
        // then drained so that only the action's own are counted.
        computer().withdrawMoney(computer().getMoneyAmount(), false);
        computer().depositMoney(c.held, false);
        sounds();
        run("PLAYER_GIVE_MONEY", {"PlyrComputer", c.amount});
        EXPECT_EQ(computer().getMoneyAmount(), c.left) << c.amount;
        EXPECT_EQ(sounds().size(), c.amount == 0 ? 0u : 1u) << c.amount;
    }
}

TEST_F(ScriptPlayerActionsTest, RankLimitsAndSkillSets)
{
    // A limit of 0 is raised to 1, the lowest allowed.
    run("PLAYER_SET_RANKLEVELLIMIT", {0});
    EXPECT_EQ(harness.logic.getRankLevelLimit(), 1);
    run("PLAYER_SET_RANKLEVELLIMIT", {5});
    run("PLAYER_SET_RANKLEVEL", {"PlyrComputer", 99});
    EXPECT_LE(computer().getRankLevel(), 5) << "clamped by the rank operation";

    run("PLAYER_AFFECT_RECEIVING_EXPERIENCE", {"PlyrComputer", 0.5f});
    EXPECT_EQ(computer().getSkillPointsModifier(), 0.5f);

    ASSERT_NE(computer().getComputerOpponent(), nullptr);
    // Scripts count skill sets from 1 and the selector counts from 0, so 1 becomes 0.
    run("PLAYER_SELECT_SKILLSET", {"PlyrComputer", 1});
    EXPECT_EQ(computer().getComputerOpponent()->getSkillsetSelector(), 0);
    run("PLAYER_SELECT_SKILLSET", {"PlyrHuman", 1}); // no opponent: nothing
    EXPECT_EQ(human().getComputerOpponent(), nullptr);
}

TEST_F(ScriptPlayerActionsTest, SciencesByNameAndAvailability)
{
    // The store must exist before the definitions are loaded and stay alive for the whole test, as
    // the actions look sciences up by name.
    ScienceStore sciences;
    ASSERT_EQ(loadDefinitions("Science SCIENCE_Gift\n  IsGrantable = Yes\nEnd\n"
                              "Science SCIENCE_Kept\n  IsGrantable = No\nEnd\n"
                              "Science SCIENCE_Bought\n  SciencePurchasePointCost = 1\nEnd\n"),
              "");
    const ScienceType gift = sciences.scienceTypeOfName(AsciiString("SCIENCE_Gift"));
    const ScienceType kept = sciences.scienceTypeOfName(AsciiString("SCIENCE_Kept"));
    const ScienceType bought = sciences.scienceTypeOfName(AsciiString("SCIENCE_Bought"));
    // Of the three grants just the first may work: the second science is not grantable and the
    // third name is unknown.
    run("PLAYER_GRANT_SCIENCE", {"PlyrComputer", "SCIENCE_Gift"});
    run("PLAYER_GRANT_SCIENCE", {"PlyrComputer", "SCIENCE_Kept"});
    run("PLAYER_GRANT_SCIENCE", {"PlyrComputer", "SCIENCE_Nothing"});
    EXPECT_TRUE(computer().hasScience(gift));
    EXPECT_FALSE(computer().hasScience(kept));
    // Exactly the cost of SCIENCE_Bought, so the purchase is just affordable.
    computer().addSciencePurchasePoints(1);
    run("PLAYER_PURCHASE_SCIENCE", {"PlyrComputer", "SCIENCE_Bought"});
    EXPECT_TRUE(computer().hasScience(bought));

    // The odd capitals show that the availability name is matched without regard to case.
    run("PLAYER_SCIENCE_AVAILABILITY", {"PlyrComputer", "SCIENCE_Kept", "hIdDeN"});
    EXPECT_TRUE(computer().isScienceHidden(kept));
    run("PLAYER_SCIENCE_AVAILABILITY", {"PlyrComputer", "SCIENCE_Kept", "Gone"});
    EXPECT_TRUE(computer().isScienceHidden(kept)) << "an invalid availability does nothing";
    // A new availability replaces the old one: the science is no longer hidden once it is
    // disabled.
    run("PLAYER_SCIENCE_AVAILABILITY", {"PlyrComputer", "SCIENCE_Kept", "Disabled"});
    EXPECT_FALSE(computer().isScienceHidden(kept));
    EXPECT_TRUE(computer().isScienceDisabled(kept));
}

TEST_F(ScriptPlayerActionsTest, PermissionsAndFactories)
{
    Object* lab = harness.create("Lab", squad);
    run("PLAYER_DISABLE_BASE_CONSTRUCTION", {"PlyrComputer"});
    run("PLAYER_ENABLE_UNIT_CONSTRUCTION", {"PlyrComputer"});
    EXPECT_FALSE(computer().getCanBuildBase());
    EXPECT_TRUE(computer().getCanBuildUnits());
    // Factories are chosen by player and object type, so the Lab is affected through its template
    // name and needs no script name.
    run("PLAYER_DISABLE_FACTORIES", {"PlyrComputer", "Lab"});
    EXPECT_TRUE(lab->isDisabledByType(DISABLED_SCRIPT_DISABLED));
    run("PLAYER_ENABLE_FACTORIES", {"PlyrComputer", "Lab"});
    EXPECT_FALSE(lab->isDisabledByType(DISABLED_SCRIPT_DISABLED));
    run("PLAYER_KILL", {"PlyrComputer"});
    EXPECT_TRUE(computer().isPlayerDead());
}

TEST_F(ScriptPlayerActionsTest, TransferMovesAllButTheBeaconsAndTheWholeMoney)
{
    // The Beacon stays behind only because the faction names its template, so this is checked
    // before anything is transferred.
    ASSERT_EQ(computer().getBeaconTemplateName(), "Beacon");
    Object* grunt = harness.create("Grunt", squad);
    Object* lab = harness.create("Lab", defaultTeam(computer()));
    Object* beacon = harness.create("Beacon", defaultTeam(computer()));
    // Read before the transfer empties the account. With the 2000 from the set-up the human ends
    // with 300 + 2000 = 2300.
    const uint32_t given = computer().getMoneyAmount();
    human().depositMoney(300, false);
    sounds();
    run("PLAYER_TRANSFER_OWNERSHIP_PLAYER", {"PlyrComputer", "PlyrHuman"});
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Withdraw", "Deposit"}));
    EXPECT_EQ(grunt->getTeam(), defaultTeam(human()));
    EXPECT_EQ(lab->getTeam(), defaultTeam(human()));
    EXPECT_EQ(beacon->getTeam(), defaultTeam(computer()));
    EXPECT_EQ(human().getMoneyAmount(), 300u + given);
    EXPECT_EQ(computer().getMoneyAmount(), 0u);
}

TEST_F(ScriptPlayerActionsTest, RelationsByNameKeyIgnoreTheSpecialNames)
{
    // A script of the computer's side: "<This Player>" is the computer, which the relation action
    // resolves and the team action toward a player does not.
    script(2, "Relate", {condition("CONDITION_TRUE")},
           {action("TEAM_SET_OVERRIDE_RELATION_TO_PLAYER", {"teamSquad", "<This Player>", 2}),
            action("PLAYER_RELATES_PLAYER", {"PlyrHuman", "<This Player>", 2})});
    // The script runs in this update, and only there does "<This Player>" have a player to stand
    // for.
    updateAt(2);
    // The remove calls serve as probes: they answer whether an override was there. When one was,
    // they also take it away, so each probe leaves a clean state for the next step.
    EXPECT_FALSE(squad->removeOverridePlayerRelationship(computer().getPlayerIndex()));
    EXPECT_EQ(human().relationWithTeam(defaultTeam(computer())), ALLIES);

    GameTeam* humans = defaultTeam(human());
    run("TEAM_SET_OVERRIDE_RELATION_TO_PLAYER", {"teamSquad", "PlyrHuman", 1});
    EXPECT_TRUE(squad->removeOverridePlayerRelationship(human().getPlayerIndex()));
    run("TEAM_SET_OVERRIDE_RELATION_TO_TEAM", {"teamSquad", "teamPlyrHuman", 2});
    EXPECT_EQ(squad->relationWithTeam(humans), ALLIES);
    run("TEAM_REMOVE_OVERRIDE_RELATION_TO_TEAM", {"teamSquad", "teamPlyrHuman"});
    EXPECT_FALSE(squad->removeOverrideTeamRelationship(humans->getTeamID()));

    // Removing all overrides takes those toward teams and those toward players.
    run("TEAM_SET_OVERRIDE_RELATION_TO_TEAM", {"teamSquad", "teamPlyrHuman", 0});
    run("TEAM_SET_OVERRIDE_RELATION_TO_PLAYER", {"teamSquad", "PlyrHuman", 1});
    run("TEAM_SET_OVERRIDE_RELATION_TO_PLAYER", {"teamSquad", "", 1});
    run("TEAM_REMOVE_ALL_OVERRIDE_RELATIONS", {"teamSquad"});
    EXPECT_FALSE(squad->removeOverrideTeamRelationship(0)) << "no team override is left";
    EXPECT_FALSE(squad->removeOverridePlayerRelationship(-1)) << "no player override is left";

    run("PLAYER_SET_OVERRIDE_RELATION_TO_TEAM", {"<This Player>", "teamPlyrHuman", 1});
    EXPECT_FALSE(computer().removeTeamRelationship(humans));
    // The same action with the player's real name does set the relation, which shows that the
    // special name was the reason for the failure above.
    run("PLAYER_SET_OVERRIDE_RELATION_TO_TEAM", {"PlyrComputer", "teamPlyrHuman", 1});
    EXPECT_TRUE(computer().removeTeamRelationship(humans));
}

} // namespace
