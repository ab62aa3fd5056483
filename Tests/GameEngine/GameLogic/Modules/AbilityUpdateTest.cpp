// Special abilities on a real grid: the cash hack's approach, preparation and theft, the stop on a
// player's order, the approach to a location, and the save.

#include "GameEngine/GameLogic/Object/Update/AbilityUpdate.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/NamedParticleSystems.h"
#include "Tests/Support/ObjectCreationFakes.h"
#include "Tests/Support/RecordingDamageParticles.h"
#include "Tests/Support/RecordingLogicAudio.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Tests::findModuleByTag;
using Tests::ScenarioRunner;

// PreparationTime 300 ms: 9 frames.
const char* const HACK_POWER = "SpecialPower PowerCashHack\n  Enum = SPECIAL_BLACKLOTUS_STEAL_CASH_HACK\n"
                               "  ReloadTime = 1000\nEnd\n";
// Keeps the name PowerCashHack although the power is another one: HackWorld::initiate looks that
// name up and the Hacker type refers to it, so a test changes the kind of ability by the Enum line
// alone.
const char* const CHARGE_POWER = "SpecialPower PowerCashHack\n  Enum = SPECIAL_REMOTE_CHARGES\nEnd\n"
                                 "Object Charge\n  KindOf = MINE\n"
                                 "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n    InitialHealth = 1\n  End\n"
                                 "  Behavior = StickyBombUpdate ModuleTag_Sticky\n  End\nEnd\n";

// Builds the Hacker and Bank types. `abilityLines` lands at the end of the ability's block, after
// the defaults, so a repeated field such as "PreparationTime = 10000" replaces the 300 above it.
// `moreModules` lands at object level and must bring complete blocks with their own End. Both need
// a newline after their last line, because the next text is joined straight on.
std::string hackerType(const std::string& abilityLines, const std::string& moreModules)
{
    return "Object Hacker\n  KindOf = INFANTRY\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerCashHack\n"
           "    UpdateModuleStartsAttack = Yes\n  End\n"
           "  Behavior = SpecialAbilityUpdate ModuleTag_Ability\n    SpecialPowerTemplate = PowerCashHack\n"
           "    StartAbilityRange = 40\n    PreparationTime = 300\n" +
           abilityLines + "  End\n" + moreModules +
           "  Locomotor = SET_NORMAL Legs\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 5\nEnd\n"
           "Object Bank\n  KindOf = STRUCTURE\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n    InitialHealth = 500\n  End\n"
           "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\nEnd\n";
}

// A recording audio target behind the logic-audio queue while it lives.
struct InstalledAudio {
    // By the time this body runs, the initialiser of `previous` has already stored the old queue,
    // so the destructor can put it back. Setting the global in a member initialiser ahead of
    // `previous` would lose the old pointer.
    InstalledAudio() { TheLogicAudioQueue = &queue; }
    ~InstalledAudio() { TheLogicAudioQueue = previous; }
    // The global points at this object's own `queue`. A copy would have a second destructor that
    // resets the global while the first object still lives.
    InstalledAudio(const InstalledAudio&) = delete;
    InstalledAudio& operator=(const InstalledAudio&) = delete;

    // Declared ahead of `queue`, which is constructed from it: members are built in declaration
    // order and destroyed in reverse.
    Tests::RecordingAudio audio;
    LogicAudioQueue queue{audio};
    LogicAudioQueue* const previous = TheLogicAudioQueue;
};

// The world most tests share: player 1's hacker and player 2's bank on a flat map, with the stores
// they need. The stores are never handed to the runner, yet the definitions it loads end up in
// them, as the lookup in initiate() shows. That is why they are members declared before `s`: they
// exist before it and outlive it.
struct HackWorld {
    explicit HackWorld(const std::string& abilityLines = "", const std::string& power = HACK_POWER,
                       const std::string& moreModules = "")
    {
        // The load order follows the references. Module kinds must be known before a type names a
        // Behavior, the Legs locomotor and the power come before the Hacker that uses them, and
        // the objects are placed last, when their types and the map exist.
        Tests::useLogicModuleKinds(s.h.logic.modules);
        s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\n  TurnRate = 500\n"
                         "  Acceleration = 100\n  Braking = 100\nEnd\n");
        s.loadTypes(power);
        s.loadTypes(hackerType(abilityLines, moreModules));
        s.setFlatMap(64, 64);
        // Both stand at y = 300, so the approach runs straight along +x. The test that watches the
        // walk relies on a positive x velocity.
        hacker = s.place("Hacker", 1, 100.0f, 300.0f);
        bank = s.place("Bank", 2, 300.0f, 300.0f);
        // The thief starts with nothing, so player 1's money is exactly what has been stolen. The
        // victim's 5000 lies well above the 1000 that one theft takes.
        s.h.logic.players.player(2).money = 5000;
        s.h.logic.players.player(1).money = 0;
    }
    SpecialAbilityUpdate* ability() const
    {
        // Looked up by tag and not by type, because a test may give the hacker a second
        // SpecialAbilityUpdate. The result is null if the tag is absent or names another class,
        // and callers use it unchecked.
        return dynamic_cast<SpecialAbilityUpdate*>(findModuleByTag(*hacker, "ModuleTag_Ability"));
    }
    // Starts the ability at the update module itself, without going through the SpecialAbility
    // module's own entry as the saboteur test does. Both `target` and `location` may be null: the
    // remote charge test uses that form to set its charges off. Returns whether the ability
    // accepted the request.
    bool initiate(const Object* target, const Coord3D* location = nullptr) const
    {
        return ability()->initiateIntentToDoSpecialPower(powers.findTemplate("PowerCashHack"), target, location,
                                                         nullptr, 0);
    }
    // Runs until the ability ends, at most `frames` frames; the frames it took.
    uint32_t runUntilDone(uint32_t frames)
    {
        // The frame is advanced before the check, so an ability that ends in the first frame gives
        // 1. A result equal to `frames` may mean the end came in the last frame or not at all,
        // which is why callers test for less than the limit.
        for (uint32_t i = 0; i < frames; ++i) {
            s.advance();
            if (!ability()->isActive())
                return i + 1;
        }
        return frames;
    }

    SpecialPowerStore powers;
    ScienceStore sciences;
    WeaponStore weapons;
    ScenarioRunner s;
    GlobalData globalData;
    Object* hacker = nullptr;
    Object* bank = nullptr;
};

// Checks that a theft takes the smaller of the cap and what the victim owns: 1000 of 5000, 300 of
// 300, 0 of 0. No line of the definitions sets an amount, so the 1000 is the ability's default.
TEST(SpecialAbilityUpdateTest, ACashHackWalksUpPreparesAndStealsAtMostItsCap)
{
    struct Case {
        const char* name;
        uint32_t victimMoney;
        uint32_t stolen;
    };
    const Case cases[] = {
        {"rich victim: the cap", 5000, 1000},
        {"poor victim: what it has", 300, 300},
        {"broke victim: nothing", 0, 0},
    };
    for (const Case& test : cases) {
        HackWorld world;
        // Replaces the 5000 that the constructor gave the victim; it has to happen before the
        // trigger, which reads the balance.
        world.s.h.logic.players.player(2).money = test.victimMoney;
        ASSERT_TRUE(world.initiate(world.bank)) << test.name;
        EXPECT_TRUE(world.ability()->isActive());
        EXPECT_EQ(world.ability()->getPackState(), PACK_STATE_UNPACKED) << "nothing to unpack";
        const uint32_t frames = world.runUntilDone(600);
        EXPECT_LT(frames, 600u) << test.name << ": the ability ends";
        EXPECT_EQ(world.s.h.logic.players.player(1).money, test.stolen) << test.name;
        // The victim loses exactly what the thief gains, so no money appears or vanishes. The
        // broke victim also shows that a theft of nothing still lets the ability run to its end.
        EXPECT_EQ(world.s.h.logic.players.player(2).money, test.victimMoney - test.stolen) << test.name;
        EXPECT_FALSE(world.hacker->testStatus(OBJECT_STATUS_USING_ABILITY)) << test.name;
        EXPECT_EQ(world.ability()->getPackState(), PACK_STATE_NONE) << test.name;
    }
}

TEST(SpecialAbilityUpdateTest, APersistentAbilityRepeatsAndWithRechargeOnlyWhenThePowerIsReadyAgain)
{
    // PersistentPrepTime 300 ms: 9 frames; the power recharges in 30.
    for (bool recharge : {false, true}) {
        HackWorld world(std::string("    PersistentPrepTime = 300\n    PersistenceRequiresRecharge = ") +
                        (recharge ? "Yes\n" : "No\n"));
        // Enough that the victim cannot run dry. With a theft every 9 frames, 700 frames hold at
        // most 77 of them, or 77000. An empty account would end the changes in money by which the
        // loop below recognises a theft.
        world.s.h.logic.players.player(2).money = 100000;
        ASSERT_TRUE(world.initiate(world.bank));
        std::vector<uint32_t> thefts;
        uint32_t money = 0;
        // Runs a fixed number of frames instead of runUntilDone, since a persistent ability stays
        // active after its trigger. The 700 frames cover the walk and leave room for the three
        // thefts required below.
        for (int i = 0; i < 700; ++i) {
            world.s.advance();
            // A theft is seen as a change in player 1's money, and its frame is noted. Two thefts
            // in one frame would count as one, which the gap of at least 9 frames rules out.
            if (world.s.h.logic.players.player(1).money != money) {
                money = world.s.h.logic.players.player(1).money;
                thefts.push_back(world.s.frame());
            }
        }
        ASSERT_GE(thefts.size(), 3u) << "recharge " << recharge << ": the theft repeats";
        EXPECT_TRUE(world.ability()->isActive());
        for (size_t i = 1; i < thefts.size(); ++i) {
            // Without the recharge rule the gap is exactly the persistent preparation of 9 frames.
            // With it, the 1000 ms reload, 30 frames, is the lower bound; the check leaves room
            // for a later trigger, as the order of recharge and preparation is not its subject.
            const uint32_t gap = thefts[i] - thefts[i - 1];
            if (recharge)
                EXPECT_GE(gap, 30u) << "theft " << i << " waits for the recharge";
            else
                EXPECT_EQ(gap, 9u) << "theft " << i;
        }
    }
}

TEST(SpecialAbilityUpdateTest, TheTriggerRevealsAStealthyUnitOnlyWithLoseStealthOnTrigger)
{
    // Both runs use the same stealth module and differ in one line, so a difference in the reveal
    // frame comes from LoseStealthOnTrigger.
    for (bool loseStealth : {false, true}) {
        HackWorld world(std::string("    LoseStealthOnTrigger = ") + (loseStealth ? "Yes\n" : "No\n"), HACK_POWER,
                        "  Behavior = StealthUpdate ModuleTag_Stealth\n    StealthDelay = 2000\n  End\n");
        auto* stealth = dynamic_cast<StealthUpdate*>(findModuleByTag(*world.hacker, "ModuleTag_Stealth"));
        ASSERT_NE(stealth, nullptr);
        ASSERT_TRUE(world.initiate(world.bank));
        EXPECT_LT(world.runUntilDone(600), 600u);
        // Proves that the trigger really fired. Without it, the run that expects no reveal would
        // also pass if the hacker had never reached the bank.
        ASSERT_EQ(world.s.h.logic.players.player(1).money, 1000u);
        // StealthDelay 2000 ms is 60 frames, counted from the trigger. The test looks a little
        // later, when the ability has ended, so the bound gives 2 frames of slack. A unit that was
        // never revealed keeps 0.
        if (loseStealth)
            EXPECT_GE(stealth->getRevealedUntilFrame(), world.s.frame() + 60 - 2) << "revealed for its delay";
        else
            EXPECT_EQ(stealth->getRevealedUntilFrame(), 0u);
    }
}

TEST(SpecialAbilityUpdateTest, ASecondChargeOrHackAbilityStopsTheRunningOne)
{
    // The long preparation, 10000 ms or 300 frames, keeps the hack running while the second
    // ability starts. The second power needs its own pair of modules, SpecialAbility and
    // SpecialAbilityUpdate, both naming PowerCharge.
    HackWorld world(
        "    PreparationTime = 10000\n",
        std::string(HACK_POWER) + "SpecialPower PowerCharge\n  Enum = SPECIAL_TIMED_CHARGES\nEnd\n",
        "  Behavior = SpecialAbility ModuleTag_ChargePower\n    SpecialPowerTemplate = PowerCharge\n  End\n"
        "  Behavior = SpecialAbilityUpdate ModuleTag_Charge\n    SpecialPowerTemplate = PowerCharge\n  End\n");
    ASSERT_TRUE(world.initiate(world.bank));
    // Waits for the preparation to begin: the frames left are 0 during the walk and become
    // positive once the unit prepares. The limit of 600 keeps a hacker that never arrives from
    // hanging the test, and the assertion after the loop then reports it.
    for (int i = 0; i < 600 && world.ability()->getPrepFramesLeft() == 0; ++i)
        world.s.advance();
    ASSERT_GT(world.ability()->getPrepFramesLeft(), 0u);
    auto* charge = dynamic_cast<SpecialAbilityUpdate*>(findModuleByTag(*world.hacker, "ModuleTag_Charge"));
    // No frame is advanced between this call and the checks below, so the running hack must be
    // stopped within the initiation itself, including the USING_ABILITY status it had set.
    ASSERT_TRUE(charge->initiateIntentToDoSpecialPower(world.powers.findTemplate("PowerCharge"), world.bank, nullptr,
                                                       nullptr, 0));
    EXPECT_TRUE(charge->isActive());
    EXPECT_FALSE(world.ability()->isActive()) << "the cash hack stopped";
    EXPECT_FALSE(world.hacker->testStatus(OBJECT_STATUS_USING_ABILITY));
}

TEST(SpecialAbilityUpdateTest, ThePreparationLoopStopsWithThePreparationAndPackingPlaysTheCompletionVoice)
{
    // Lives outside the inner block so that the world and its objects are destroyed while the
    // audio queue is still installed.
    InstalledAudio installed;
    Tests::RecordingAudio& audio = installed.audio;
    LogicAudioQueue& queue = installed.queue;
    for (const char* sound : {"HackLoop", "HackDone"})
        audio.known.insert(sound);
    {
        // PackTime gives the ability a packing phase, to which the completion voice belongs. The
        // voice itself is looked up in the unit's UnitSpecificSounds, hence the extra block at
        // object level.
        HackWorld world("    PrepSoundLoop = HackLoop\n    PackTime = 300\n", HACK_POWER,
                        "  UnitSpecificSounds\n    VoiceStealCashComplete = HackDone\n  End\n");
        ASSERT_TRUE(world.initiate(world.bank));
        for (int i = 0; i < 600 && world.ability()->getPrepFramesLeft() == 0; ++i)
            world.s.advance();
        // Sounds wait in the queue until it is flushed, so each check of the recording needs a
        // flush first. Here the unit has just begun to prepare, and the loop must have been
        // requested once.
        queue.flush();
        EXPECT_EQ(audio.played, std::vector<std::string>{"HackLoop"});
        EXPECT_EQ(audio.playing.size(), 1u) << "the loop plays while the unit prepares";
        EXPECT_LT(world.runUntilDone(600), 600u);
        queue.flush();
        // `played` keeps growing over the test, so the full list shows the order as well as the
        // fact that the loop was started once and not again in each frame of the preparation.
        EXPECT_EQ(audio.played, (std::vector<std::string>{"HackLoop", "HackDone"})) << "then the completion voice";
        EXPECT_EQ(audio.removed.size(), 1u) << "the loop stopped with the preparation";
    }
}

TEST(SpecialAbilityUpdateTest, APlayersOrderStopsTheAbilityWhilePreparing)
{
    // 300 frames of preparation, so the order below arrives long before the trigger and the zero
    // balance at the end means a real stop.
    HackWorld world("    PreparationTime = 10000\n");
    ASSERT_TRUE(world.initiate(world.bank));
    for (int i = 0; i < 600 && world.ability()->getPrepFramesLeft() == 0; ++i)
        world.s.advance();
    ASSERT_GT(world.ability()->getPrepFramesLeft(), 0u) << "the hacker reached the bank and prepares";
    EXPECT_TRUE(world.hacker->testStatus(OBJECT_STATUS_USING_ABILITY));
    // The source CMD_FROM_PLAYER is what matters here: the ability moves the unit itself while it
    // approaches, and such movement must not end it.
    ScenarioRunner::ai(*world.hacker).commandMoveToPosition({100.0f, 100.0f, 0.0f}, CMD_FROM_PLAYER);
    // The order is given between frames; the ability is expected to notice it in its next update,
    // so one frame has to pass before the checks.
    world.s.advance();
    EXPECT_FALSE(world.ability()->isActive());
    EXPECT_EQ(world.ability()->getPrepFramesLeft(), 0u);
    EXPECT_FALSE(world.hacker->testStatus(OBJECT_STATUS_USING_ABILITY));
    EXPECT_EQ(world.s.h.logic.players.player(1).money, 0u) << "nothing was stolen";
}

TEST(SpecialAbilityUpdateTest, AnApproachToALocationEndsDespiteTheLineOfSightRule)
{
    // The line-of-sight rule is switched on while the ability has no target object, just a point.
    // The approach must still come to an end instead of waiting for a sight check.
    HackWorld world("    ApproachRequiresLOS = Yes\n");
    const Coord3D spot{200.0f, 300.0f, 0.0f};
    ASSERT_TRUE(world.initiate(nullptr, &spot));
    bool reached = false;
    for (int i = 0; i < 600 && !reached; ++i) {
        world.s.advance();
        // Tests the end of the approach and not the end of the ability, as what happens at the
        // spot is not the subject here.
        reached = world.ability()->isWithinRange();
    }
    EXPECT_TRUE(reached) << "the approach to the spot ends";
    // The range of 40 with 5 units of slack. The hacker starts 100 away from the spot, so it must
    // have walked at least 55 to pass; a range check that succeeded at once would fail here.
    EXPECT_LT(std::abs(world.hacker->getPosition()->x - spot.x), 45.0f);
}

TEST(SpecialAbilityUpdateTest, RemoteChargesStickToTheirTargetsAndAnOrderWithoutATargetDetonatesThemAll)
{
    // SpecialObjectsPersistent keeps the charges after the ability that placed them has ended, and
    // a maximum of 2 lets the second placement leave the first charge in place.
    HackWorld world("    SpecialObject = Charge\n    MaxSpecialObjects = 2\n    SpecialObjectsPersistent = Yes\n",
                    CHARGE_POWER);
    // A second Bank 100 units from the first, so that each charge has a target of its own and the
    // lookup by target can tell them apart.
    Object* vault = world.s.place("Bank", 2, 300.0f, 200.0f);
    // The ability must finish on one target before it is started on the next: the same module
    // serves both, and its list of special objects carries over between the runs.
    for (Object* target : {world.bank, vault}) {
        ASSERT_TRUE(world.initiate(target));
        EXPECT_LT(world.runUntilDone(600), 600u);
    }
    SpecialAbilityUpdate* ability = world.ability();
    ASSERT_EQ(ability->getSpecialObjectCount(), 2u);
    // Kept for the detonation check below, since the lookup by target no longer returns a charge
    // once it has gone off.
    Object* charge = ability->findSpecialObjectOnTarget(world.bank);
    ASSERT_NE(charge, nullptr) << "the first charge sits on the bank";
    EXPECT_NE(ability->findSpecialObjectOnTarget(vault), charge);
    EXPECT_EQ(ability->findSpecialObjectOnTarget(world.hacker), nullptr);

    // Neither target nor location: for remote charges this request means detonation, and it covers
    // all charges placed so far, not just the latest.
    ASSERT_TRUE(world.initiate(nullptr));
    EXPECT_LT(world.runUntilDone(600), 600u);
    EXPECT_TRUE(charge->isEffectivelyDead()) << "the charges went off";
    EXPECT_EQ(ability->findSpecialObjectOnTarget(world.bank), nullptr);
    EXPECT_EQ(ability->findSpecialObjectOnTarget(vault), nullptr);
}

TEST(SpecialAbilityUpdateTest, ACaptureTakesTheBuildingOverButOnlyEmptiesAGarrisonedOne)
{
    // Again the name PowerCashHack with another Enum. The Barracks has TestContain, whose
    // `garrisonable` flag the test can set, so both outcomes of a capture can be tried without
    // putting real units inside.
    const char* const capturePower = "SpecialPower PowerCashHack\n  Enum = SPECIAL_INFANTRY_CAPTURE_BUILDING\nEnd\n"
                                     "Object Barracks\n  KindOf = STRUCTURE\n"
                                     "  Behavior = TestContain ModuleTag_Contain\n  End\n"
                                     "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n"
                                     "  GeometryHeight = 10\nEnd\n";
    for (bool garrisoned : {false, true}) {
        HackWorld world("", capturePower);
        // Placed on the same spot as the world's own Bank. The target is named explicitly in the
        // initiation, so the capture concerns the Barracks alone.
        Object* building = world.s.place("Barracks", 2, 300.0f, 300.0f);
        dynamic_cast<Tests::TestContain*>(findModuleByTag(*building, "ModuleTag_Contain"))->garrisonable = garrisoned;
        // Taken before the capture, because the comparison afterwards needs the original team.
        Team* owner = building->getTeam();
        ASSERT_TRUE(world.initiate(building));
        // The ability has to end in both cases. For the garrisoned building that matters most, as
        // its unchanged team would look the same if the hacker had never arrived.
        EXPECT_LT(world.runUntilDone(600), 600u);
        if (garrisoned)
            EXPECT_EQ(building->getTeam(), owner) << "a garrisoned building keeps its owner";
        else
            EXPECT_EQ(building->getTeam(), world.hacker->getControllingPlayer()->getDefaultTeam());
    }
}

TEST(SpecialAbilityUpdateTest, TheSampleSaboteurCapturesABuildingAfterItsPreparation)
{
    // The sample definitions are read from a source tree named by this environment variable; the
    // test fails at once when it is not set.
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    SpecialPowerStore powers;
    ScenarioRunner s;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.h.logic.upgrades.addUpgrade("Upgrade_SampleArmor");
    s.loadLocomotors(Tests::sampleFile(source, "Locomotor.ini"));
    // Takes just the one power and, below, just the two objects out of the sample files, so that
    // other definitions there need none of their references loaded. The power comes first because
    // the saboteur's modules name it.
    s.loadTypes(Tests::definitionBlock(Tests::sampleFile(source, "SpecialPower.ini"), "SpecialPower",
                                       "SpecialAbilitySampleCapture"));
    s.loadTypes(Tests::objectBlock(Tests::sampleFile(source, "Object/SampleUnits.ini"), "SampleSaboteur") +
                Tests::objectBlock(Tests::sampleFile(source, "Object/SampleStructures.ini"), "SampleDerrick"));
    s.setFlatMap(64, 64);
    Object* saboteur = s.place("SampleSaboteur", 1, 150.0f, 300.0f);
    Object* derrick = s.place("SampleDerrick", 2, 300.0f, 300.0f);
    Team* owner = derrick->getTeam();
    const SpecialPowerTemplate* capture = powers.findTemplate("SpecialAbilitySampleCapture");
    SpecialPowerModuleInterface* power = saboteur->findSpecialPowerModule(capture);
    ASSERT_NE(power, nullptr);
    s.run(40); // the power has recharged since the saboteur's creation
    ASSERT_TRUE(power->isReady());
    // Goes through the power module, unlike HackWorld::initiate. This covers the whole chain: the
    // module accepts the order, the update approaches, prepares and captures, and the power starts
    // to recharge.
    ASSERT_TRUE(power->doSpecialPowerAtObject(derrick, 0));

    uint32_t preparationStart = 0;
    uint32_t captured = 0;
    // Notes two frames: the first with the USING_ABILITY status, which marks the start of the
    // preparation, and the first in which the derrick's team has changed. The guard on zero keeps
    // the first from being overwritten, and the loop ends with the capture.
    for (int frame = 0; frame < 1200 && captured == 0; ++frame) {
        s.advance();
        if (preparationStart == 0 && saboteur->testStatus(OBJECT_STATUS_USING_ABILITY))
            preparationStart = s.frame();
        if (derrick->getTeam() != owner)
            captured = s.frame();
    }
    ASSERT_GT(preparationStart, 0u) << "the saboteur reached the derrick";
    ASSERT_GT(captured, 0u);
    EXPECT_EQ(derrick->getTeam(), saboteur->getControllingPlayer()->getDefaultTeam());
    // Five seconds are 150 frames at 30 a second. One frame less is allowed, since both moments
    // are observed after a whole frame has run. The walk is not part of the difference.
    EXPECT_GE(captured - preparationStart, 150u - 1) << "five seconds of preparation first";
    EXPECT_FALSE(power->isReady()) << "the capture recharges the power";
}

TEST(SpecialAbilityUpdateTest, ATriggerGivesItsSkillPointsToThePlayer)
{
    struct Case {
        const char* lines;
        int32_t points;
    };
    // Without SkillPointsForTriggering the player gets the experience amount, 50. A given value
    // replaces it, 20 in the second case, and an explicit 0 means no points. So "not set" has to
    // be kept apart from zero inside the ability.
    const Case cases[] = {
        {"    AwardXPForTriggering = 50\n", 50},
        {"    AwardXPForTriggering = 50\n    SkillPointsForTriggering = 20\n", 20},
        {"    AwardXPForTriggering = 50\n    SkillPointsForTriggering = 0\n", 0},
    };
    for (const Case& test : cases) {
        HackWorld world(test.lines);
        ASSERT_TRUE(world.initiate(world.bank));
        EXPECT_LT(world.runUntilDone(600), 600u);
        // Shows that the trigger happened, which the case expecting 0 points could not show by
        // itself.
        ASSERT_EQ(world.s.h.logic.players.player(1).money, 1000u) << test.lines;
        EXPECT_EQ(world.s.h.logic.players.player(1).skillPoints, test.points) << test.lines;
    }
}

TEST(SpecialAbilityUpdateTest, AnInitiationForAnotherPowerIsRefused)
{
    HackWorld world;
    // A default-built template that is not the one the module was configured with. The request
    // must be refused and must leave the ability inactive.
    SpecialPowerTemplate other;
    EXPECT_FALSE(world.ability()->initiateIntentToDoSpecialPower(&other, world.bank, nullptr, nullptr, 0));
    EXPECT_FALSE(world.ability()->isActive());
}

TEST(SpecialAbilityUpdateTest, TheSaveResumesAndRefusesABadPackStateOrObjectCount)
{
    // Declared here, outside any harness, because the test builds several harnesses one after
    // another and the power has to stay findable in all of them.
    SpecialPowerStore powers;
    ScienceStore sciences;
    // A temporary harness that serves to parse the power and is gone after this line. The
    // definition stays in `powers`, so `bench.definitions` below can name PowerCashHack without
    // defining it.
    Tests::DamageTestHarness().loadDefinitions(HACK_POWER);
    Tests::ModuleBenchCase bench;
    // Runs for each harness that is set up, while the pool registry is shared between them. The
    // row is therefore added only when it is missing.
    bench.beforeLoad = [](Tests::DamageTestHarness& harness) {
        if (!theMemoryPoolRegistry().hasPoolSizeRow("CommandRecordingAI"))
            theMemoryPoolRegistry().addPoolSizeRow("CommandRecordingAI", 256, 256);
        Tests::registerCreationFake<Tests::CommandRecordingAI>(harness.modules, MODULE_IFACE_UPDATE);
    };
    bench.definitions =
        "Object Hacker\n  KindOf = INFANTRY\n"
        "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerCashHack\n  End\n"
        "  Behavior = SpecialAbilityUpdate ModuleTag_Ability\n    SpecialPowerTemplate = PowerCashHack\n"
        "    PreparationTime = 10000\n    PackTime = 300\n  End\n"
        "  Behavior = TestCommandAI ModuleTag_AI\n  End\nEnd\n"
        "Object Bank\n  KindOf = STRUCTURE\nEnd\n";
    bench.typeName = "Hacker";
    bench.moduleTag = "ModuleTag_Ability";
    bench.setup = [](Tests::DamageTestHarness& harness, Object& hacker) {
        Object* bank = harness.place("Bank", 2, {20.0f, 0.0f, 0.0f});
        auto* ability = Tests::DamageTestHarness::module<SpecialAbilityUpdate>(&hacker);
        // An ASSERT inside the lambda leaves the lambda alone, not the test, and compiles because
        // the lambda returns nothing.
        ASSERT_TRUE(ability->initiateIntentToDoSpecialPower(TheSpecialPowerStore->findTemplate("PowerCashHack"), bank,
                                                            nullptr, nullptr, 0));
    };
    Tests::checkSaveRoundTrip(bench);

    const std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;
    // From the end: the flash phase, four flags, the pack state, the no-target flag, the count.
    const size_t packState = saved.size() - 12;
    const size_t count = saved.size() - 17;
    // Guards the offset: if the layout changes, this fails rather than letting the cases below
    // damage some other field unnoticed. It reads the lowest byte, which comes first in the save.
    ASSERT_EQ(saved[packState], static_cast<uint8_t>(PACK_STATE_UNPACKED));
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // The values are written lowest byte first: 05 00 00 00 is 5 and four FF bytes are -1, so the
    // pack state is tried beyond both ends of its range. The last case claims one special object
    // while the saved list holds none.
    const Case cases[] = {
        {"pack state 5", packState, {0x05, 0x00, 0x00, 0x00}},
        {"negative pack state", packState, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"a count the empty list disagrees with", count, {0x01, 0x00, 0x00, 0x00}},
    };
    for (const Case& test : cases) {
        std::vector<uint8_t> bad = saved;
        // Overwrites four bytes in place. The length of the save stays the same, so the refusal
        // comes from the value and not from data that ends too soon.
        std::copy(test.bytes.begin(), test.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(test.offset));
        // A new harness for each case, so that a load broken off halfway cannot influence the next
        // one.
        Tests::DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        // The bench normally makes this call itself. Here the harness is built by hand, so the
        // fake AI must be registered before the definitions that name TestCommandAI are loaded.
        bench.beforeLoad(harness);
        harness.loadDefinitions(bench.definitions);
        auto* ability = Tests::DamageTestHarness::module<SpecialAbilityUpdate>(harness.place("Hacker", 1, {}));
        EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*ability, bad); }), XFER_STATUS_BAD_VALUE)
            << test.name;
    }
}

TEST(SpecialAbilityUpdateTest, TheApproachPassesThroughTheTargetAndTheFacingOrderHaltsTheUnit)
{
    HackWorld world;
    ASSERT_TRUE(world.initiate(world.bank));
    const AIUpdate* ai = aiUpdateOf(world.hacker);
    bool ignoredOnTheWay = false;
    for (int i = 0; i < 600 && !world.ability()->isWithinRange(); ++i) {
        world.s.advance();
        // Looks at the ignored obstacle just in frames where the unit moves towards the bank. The
        // flag is overwritten each time, so it ends up with the state in the last moving frame,
        // not merely at some point of the walk.
        if (physicsOf(*world.hacker)->getVelocity().x > 0.0f)
            ignoredOnTheWay = ai->getIgnoredObstacleID() == world.bank->getID();
    }
    ASSERT_TRUE(world.ability()->isWithinRange());
    EXPECT_TRUE(ignoredOnTheWay) << "the walk to the bank may pass its cells";
    // Read directly after the frame in which the range was reached. The unit must already stand
    // still, with no coasting or gradual braking, which is why the comparison with zero is exact.
    const Coord3D velocity = physicsOf(*world.hacker)->getVelocity();
    EXPECT_EQ(velocity.x, 0.0f) << "stopped where the approach ended";
    EXPECT_EQ(velocity.y, 0.0f);
}

TEST(SpecialAbilityUpdateTest, TheFlightAfterwardsStepsPastTheUnitsOwnClosestMine)
{
    // Must equal FleeRangeAfterCompletion in the definitions below; the expected goal is computed
    // from it.
    constexpr float FLEE = 30.0f;
    struct Case {
        const char* name;
        int mineOwner; // 0: no mine
        bool steps;
    };
    const Case cases[] = {
        {"no mine", 0, false},
        {"an own mine by the flee point", 1, true},
        {"the victim's mine there", 2, false},
    };
    for (const Case& test : cases) {
        // A preparation of 1000 ms, 30 frames, leaves time to place the mine once the unit has
        // stopped and faces the bank, before it flees.
        HackWorld world("    PreparationTime = 1000\n    FleeRangeAfterCompletion = 30\n",
                        std::string(HACK_POWER) + "Object Mine\n  KindOf = MINE\n  Geometry = CYLINDER\n"
                                                  "  GeometryMajorRadius = 2\n  GeometryHeight = 2\nEnd\n");
        ASSERT_TRUE(world.initiate(world.bank));
        Coord3D mine{};
        for (int i = 0; i < 600 && world.ability()->getPrepFramesLeft() == 0; ++i)
            world.s.advance();
        ASSERT_GT(world.ability()->getPrepFramesLeft(), 0u) << test.name;
        if (test.mineOwner != 0) {
            // Beside the point the unit would flee to from where it prepares.
            const Coord3D& at = *world.hacker->getPosition();
            const float angle = world.hacker->getOrientation();
            // The flee point lies 30 units straight behind the unit. The offset (6, 8) puts the
            // mine 10 units from that point, since 6² + 8² = 10², close enough to matter but not
            // on top of it.
            mine = {at.x - FLEE * std::cos(angle) + 6.0f, at.y - FLEE * std::sin(angle) + 8.0f, 0.0f};
            world.s.place("Mine", test.mineOwner, mine.x, mine.y);
        }
        EXPECT_LT(world.runUntilDone(600), 600u) << test.name;
        const Coord3D& at = *world.hacker->getPosition();
        // Read again after the run, so that the expectation rests on where the unit stands and
        // faces when the flight begins.
        const float angle = world.hacker->getOrientation();
        Coord3D expected{at.x - FLEE * std::cos(angle), at.y - FLEE * std::sin(angle), 0.0f};
        if (test.steps) {
            // The goal moves 30 units from the mine, in the direction from the mine to the flee
            // point. If the unit kept its place, that direction is (-6, -8) / 10, which gives mine
            // + (-18, -24), or 20 units beyond the original flee point.
            const float dx = expected.x - mine.x, dy = expected.y - mine.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            expected = {mine.x + dx / length * FLEE, mine.y + dy / length * FLEE, 0.0f};
        }
        const AIUpdate* ai = aiUpdateOf(world.hacker);
        // The end of the ability gives the move order, so the goal is already set although the
        // unit has hardly moved. The test compares this goal instead of waiting for the arrival.
        const Coord3D* goal = ai->getStateMachine()->getGoalPosition();
        ASSERT_NE(goal, nullptr) << test.name;
        EXPECT_NEAR(goal->x, expected.x, 0.01f) << test.name;
        EXPECT_NEAR(goal->y, expected.y, 0.01f) << test.name;
        EXPECT_EQ(ai->getIgnoredObstacleID(), world.bank->getID()) << test.name << ": it flees through the bank";
        EXPECT_TRUE(physicsOf(*world.hacker)->isDrivingForceActive()) << test.name << ": the flight starts from rest";
    }
}

TEST(SpecialAbilityUpdateTest, ASpecialObjectTakesItsPitchRateFromItsPhysics)
{
    // Persistence keeps the bomb in the ability's list, so the count can be checked after it has
    // been created.
    HackWorld world("    SpecialObject = Bomb\n    SpecialObjectsPersistent = Yes\n",
                    "SpecialPower PowerCashHack\n  Enum = SPECIAL_HELIX_NAPALM_BOMB\nEnd\n"
                    "Object Bomb\n  KindOf = PROJECTILE\n"
                    "  Behavior = PhysicsBehavior ModuleTag_Physics\n    CenterOfMassOffset = 0.25\n  End\nEnd\n");
    ASSERT_TRUE(world.initiate(world.bank));
    for (int i = 0; i < 600 && world.ability()->getSpecialObjectCount() == 0; ++i)
        world.s.advance();
    ASSERT_EQ(world.ability()->getSpecialObjectCount(), 1u);
    // The ability gives no access to the bomb without a target lookup, so the test walks the list
    // of all objects and picks it by its type name. The pointer stays null if there is none.
    const PhysicsBehavior* physics = nullptr;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getTemplate()->getName() == "Bomb")
            physics = dynamic_cast<const PhysicsBehavior*>(object->getPhysics());
    ASSERT_NE(physics, nullptr);
    // 0.25 is exact in binary, so plain equality is fine. The bomb receives its own
    // CenterOfMassOffset as pitch rate, and the 2D friction flag for airborne objects must be off.
    EXPECT_EQ(physics->getPitchRate(), 0.25f);
    EXPECT_EQ(physics->getFlags() & PhysicsBehavior::APPLY_2D_FRICTION_WHEN_AIRBORNE, 0u);
}

TEST(SpecialAbilityUpdateTest, ACaptureFlashesTheBuildingInTheCapturersColourWithATick)
{
    InstalledAudio installed;
    Tests::RecordingAudio& audio = installed.audio;
    // Gives the tick an event name, so that it can be counted in the recording. The same sound
    // serves the flashes of the capture and the one of the defection.
    audio.sounds.defectorTimerTickSound.setEventName("Tick");
    audio.known.insert("Tick");
    {
        // 3000 ms are 90 frames of preparation, long enough for several flashes; the run's limit
        // is raised to 900 frames to match.
        HackWorld world("    PreparationTime = 3000\n    DoCaptureFX = Yes\n",
                        "SpecialPower PowerCashHack\n  Enum = SPECIAL_INFANTRY_CAPTURE_BUILDING\nEnd\n");
        world.globalData.selectionFlashSaturationFactor = 0.8f;
        // Red 255, green 128, blue 0: three different components, so that swapped channels or a
        // missing conversion would show.
        world.s.h.logic.players.player(1).colour = 0xFFFF8000u;
        ASSERT_TRUE(world.initiate(world.bank));
        EXPECT_LT(world.runUntilDone(900), 900u);
        installed.queue.flush();
        ASSERT_EQ(world.bank->getTeam(), world.hacker->getControllingPlayer()->getDefaultTeam());
        const Tests::RecordingDrawable& drawable = *Tests::RecordingClient::fromHandle(world.bank->getDrawable());
        const std::vector<std::optional<RGBColor>>& colours = drawable.flashColours;
        // The defection's own flash comes last, in the building's colour.
        ASSERT_GE(colours.size(), 4u) << "the building flashes while it is captured";
        const size_t captureFlashes = colours.size() - 1;
        // Each component is scaled by the saturation factor 0.8 and lowered by half of it, 0.4.
        // Red gives 0.8 - 0.4 = 0.4, green 0.8 * 128 / 255 - 0.4, about 0.0016, and blue 0 - 0.4 =
        // -0.4. Negative values are expected and are not clamped.
        for (size_t i = 0; i < captureFlashes; ++i) {
            ASSERT_TRUE(colours[i].has_value()) << i;
            EXPECT_NEAR(colours[i]->red, 0.4f, 1e-4f) << i;
            EXPECT_NEAR(colours[i]->green, 0.8f * 128.0f / 255.0f - 0.4f, 1e-4f) << i;
            EXPECT_NEAR(colours[i]->blue, -0.4f, 1e-4f) << i;
        }
        EXPECT_EQ(static_cast<size_t>(std::count(audio.played.begin(), audio.played.end(), "Tick")), captureFlashes + 1)
            << "a tick with each flash, and the defection's";
    }
}

TEST(SpecialAbilityUpdateTest, ACaptureOrTheftTellsTheVictimTheRadarAndTheAcademy)
{
    constexpr int32_t BUILDING_STOLEN = 42, CASH_STOLEN = 43, BUILDING_BEING_STOLEN = 45;
    struct Case {
        const char* kind;
        int32_t localPlayer;
        std::vector<int32_t> announced;
    };
    // Player 2 owns the bank and player 1 steals. The messages go to the victim alone, so the same
    // deed is run once with each of them as the local player. A capture announces itself twice, at
    // its start and at its success, a theft once.
    const Case cases[] = {
        {"SPECIAL_INFANTRY_CAPTURE_BUILDING", 2, {BUILDING_BEING_STOLEN, BUILDING_STOLEN}},
        {"SPECIAL_INFANTRY_CAPTURE_BUILDING", 1, {}},
        {"SPECIAL_BLACKLOTUS_STEAL_CASH_HACK", 2, {CASH_STOLEN}},
        {"SPECIAL_BLACKLOTUS_STEAL_CASH_HACK", 1, {}},
    };
    for (const Case& test : cases) {
        const std::string name = std::string(test.kind) + " seen by player " + std::to_string(test.localPlayer);
        HackWorld world("", std::string("SpecialPower PowerCashHack\n  Enum = ") + test.kind + "\nEnd\n");
        world.s.h.logic.players.localIndex = test.localPlayer;
        ASSERT_TRUE(world.initiate(world.bank)) << name;
        EXPECT_LT(world.runUntilDone(600), 600u) << name;
        std::vector<int32_t> announced;
        // Other announcements may arrive during the run; just the three numbers of interest are
        // kept, in their order.
        for (int32_t message : world.s.h.logic.client.announcements)
            if (message == BUILDING_STOLEN || message == CASH_STOLEN || message == BUILDING_BEING_STOLEN)
                announced.push_back(message);
        EXPECT_EQ(announced, test.announced) << name;
        // The radar entry and the academy counts below do not depend on who the local player is,
        // so they are expected in all four cases, the radar entry once per deed.
        EXPECT_EQ(world.s.h.logic.client.radarInfiltrations, std::vector<ObjectID>{world.bank->getID()}) << name;
        const Tests::FakePlayer& thief = world.s.h.logic.players.player(1);
        const bool capture = std::string(test.kind) == "SPECIAL_INFANTRY_CAPTURE_BUILDING";
        EXPECT_EQ(thief.academyBuildingsCaptured, capture ? 1 : 0) << name;
        EXPECT_EQ(thief.academyCashStolen, capture ? 0u : 1000u) << name;
    }
}

TEST(SpecialAbilityUpdateTest, TheUnitsAnimationsTakeTheUnpackPackAndFlagRaisingTimes)
{
    // UnpackTime 600 ms: 18 frames, PackTime 300 ms: 9, PreparationTime 9.
    HackWorld world("    UnpackTime = 600\n    PackTime = 300\n",
                    "SpecialPower PowerCashHack\n  Enum = SPECIAL_INFANTRY_CAPTURE_BUILDING\nEnd\n");
    ASSERT_TRUE(world.initiate(world.bank));
    EXPECT_LT(world.runUntilDone(600), 600u);
    ASSERT_EQ(world.bank->getTeam(), world.hacker->getControllingPlayer()->getDefaultTeam());
    std::vector<int32_t> frames;
    // The drawable records requests of many kinds. Filtering on the animation length leaves one
    // entry per phase in the order of the phases, with the frame count as the first value.
    for (const DrawableRequest& request : Tests::RecordingClient::fromHandle(world.hacker->getDrawable())->requests)
        if (request.kind == DrawableRequest::SET_ANIMATION_FRAMES)
            frames.push_back(request.values[0]);
    EXPECT_EQ(frames, (std::vector<int32_t>{18, 9, 9})) << "unpacking, raising the flag, packing";
}

TEST(SpecialAbilityUpdateTest, AHackBeamsAtTheTargetsCentreAndWorksAsWellWithoutTheBeamsDrawable)
{
    for (bool drawables : {true, false}) {
        HackWorld world("    SpecialObject = Laser\n    EffectDuration = 2000\n",
                        "SpecialPower PowerCashHack\n  Enum = SPECIAL_BLACKLOTUS_DISABLE_VEHICLE_HACK\nEnd\n"
                        "Object Laser\nEnd\n");
        ThingClientInterface* client = TheThingClient;
        // Removed after the world has been built, so the hacker and the bank were created as usual
        // and just the beam has to do without its drawable.
        if (!drawables)
            TheThingClient = nullptr;
        ASSERT_TRUE(world.initiate(world.bank));
        EXPECT_LT(world.runUntilDone(600), 600u) << "drawables " << drawables;
        // Put back before the checks and before the world is destroyed, as both may need the
        // client again.
        TheThingClient = client;
        EXPECT_TRUE(world.bank->isDisabledByType(DISABLED_HACKED)) << "drawables " << drawables;
        // The beam request is recorded by the logic's client and is expected in both runs. It ends
        // at the middle of the bank: the height is 10, so 5 above its base.
        const std::vector<LaserBeamRequest>& beams = world.s.h.logic.client.laserBeams;
        ASSERT_FALSE(beams.empty()) << "drawables " << drawables;
        EXPECT_EQ(beams.front().source, world.hacker->getID());
        EXPECT_EQ(beams.front().victim, world.bank->getID());
        EXPECT_FLOAT_EQ(beams.front().end.z, world.bank->getPosition()->z + 5.0f) << "half the bank's height up";
    }
}

// The hack's effect: on a vehicle each time for the effect's duration, on a small structure every
// other time for twice as long.
TEST(SpecialAbilityUpdateTest, AHackShowsItsEffectOnAVehicleEachTimeAndOnASmallStructureEveryOtherTime)
{
    Tests::NamedParticleSystems particles;
    Tests::RecordingDamageParticles effects;
    const std::string targets =
        "Object Tank\n  KindOf = VEHICLE\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n    InitialHealth = 500\n  End\n"
        "  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n"
        "  GeometryHeight = 5\nEnd\n"
        "Object Shed\n  KindOf = STRUCTURE\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n    InitialHealth = 500\n  End\n"
        "  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n"
        "  GeometryHeight = 5\nEnd\n";
    struct Case {
        const char* power;
        const char* target;
        std::vector<std::string> expected; // after the first and the second hack
    };
    // The empty string stands for a hack that disables the target without a visible effect: the
    // first one on the small structure. The vehicle shows the effect both times.
    const Case cases[] = {
        {"SPECIAL_BLACKLOTUS_DISABLE_VEHICLE_HACK", "Tank", {"attach 0 HackSparks", "attach 0 HackSparks"}},
        {"SPECIAL_HACKER_DISABLE_BUILDING", "Shed", {"", "attach 0 HackSparks"}},
    };
    for (const Case& test : cases) {
        HackWorld world("    EffectDuration = 2000\n    DisableFXParticleSystem = HackSparks\n",
                        std::string("SpecialPower PowerCashHack\n  Enum = ") + test.power + "\nEnd\n" + targets);
        Object* target = world.s.place(test.target, 2, 300.0f, 200.0f);
        // Both hacks run in the same world on the same target, since the alternation needs
        // something to remember between them. The recording is cleared before each, so that it
        // holds one hack's calls.
        for (const std::string& expected : test.expected) {
            effects.calls.clear();
            ASSERT_TRUE(world.initiate(target)) << test.target;
            EXPECT_LT(world.runUntilDone(600), 600u) << test.target;
            world.s.advance();
            ASSERT_TRUE(target->isDisabledByType(DISABLED_HACKED)) << test.target;
            if (expected.empty()) {
                EXPECT_TRUE(effects.calls.empty()) << test.target;
                continue;
            }
            ASSERT_EQ(effects.calls.size(), 1u) << test.target;
            const std::string& call = effects.calls.front();
            EXPECT_EQ(call.substr(0, expected.size()), expected) << test.target;
            // EffectDuration 2000 ms is 60 frames, and the structure shows its effect for 120,
            // which fills the hack it skips. The comparison with a std::string makes it one of
            // text, not of pointers.
            const std::string frames = test.target == std::string("Shed") ? " for 120" : " for 60";
            EXPECT_EQ(call.substr(call.size() - frames.size()), frames) << call;
        }
    }
}

TEST(SpecialAbilityUpdateTest, GuidedMissilesAttackWithTheSecondaryWeaponOnlyWhenTheUnitHasOne)
{
    const char* const missilePower =
        "SpecialPower PowerCashHack\n  Enum = SPECIAL_MISSILE_DEFENDER_LASER_GUIDED_MISSILES\nEnd\n"
        "Weapon Rifle\n  PrimaryDamage = 1\n  AttackRange = 100\nEnd\n"
        "Weapon Missile\n  PrimaryDamage = 1\n  AttackRange = 100\nEnd\n"
        "Object Tank\n  KindOf = VEHICLE\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n    InitialHealth = 500\n  End\n"
        "  Geometry = BOX\n  GeometryMajorRadius = 5\n  GeometryMinorRadius = 5\n"
        "  GeometryHeight = 5\nEnd\n";
    // The missiles keep coming while the designator stays on: it triggers every 3 seconds.
    for (bool secondary : {true, false}) {
        // 3000 ms are 90 frames between triggers. The 12 frames run below pass the first trigger
        // after 9 and stay well ahead of the second, so the state seen is that of one attack.
        HackWorld world("    PersistentPrepTime = 3000\n", missilePower,
                        std::string("  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n") +
                            (secondary ? "    Weapon = SECONDARY Missile\n" : "") + "  End\n");
        Object* tank = world.s.place("Tank", 2, 300.0f, 200.0f);
        ASSERT_TRUE(world.initiate(tank));
        for (int i = 0; i < 600 && world.ability()->getPrepFramesLeft() == 0; ++i)
            world.s.advance();
        world.s.run(12); // the first trigger comes after the 9 frames of preparation
        ASSERT_TRUE(world.ability()->isActive()) << "secondary " << secondary;
        const WeaponSet* weapons = world.hacker->getWeaponSet();
        const AIUpdate* ai = aiUpdateOf(world.hacker);
        if (secondary) {
            // The ability selects the secondary slot and locks it temporarily, so that normal
            // weapon choice does not go back to the rifle while the missiles are guided.
            EXPECT_EQ(weapons->getCurrentSlot(), static_cast<int32_t>(SECONDARY_WEAPON));
            EXPECT_EQ(weapons->getWeaponLock(), LOCKED_TEMPORARILY);
            EXPECT_EQ(ai->getStateMachine()->getGoalObjectID(), tank->getID()) << "it attacks the tank";
        } else {
            // With no weapon in the secondary slot there is nothing to lock or fire, yet the
            // ability stays active, as checked above.
            EXPECT_EQ(weapons->getWeaponLock(), NOT_LOCKED);
            EXPECT_NE(ai->getStateMachine()->getGoalObjectID(), tank->getID()) << "no missiles: no attack";
        }
    }
}

TEST(SpecialAbilityUpdateTest, AnAbilityWithoutRangeWalksUntilItTouchesItsTarget)
{
    // Comes after the default of 40 and replaces it. With 2, the range is too small to stop short
    // of the bank, so the approach has to go on until the two touch.
    HackWorld world("    StartAbilityRange = 2\n");
    ASSERT_TRUE(world.initiate(world.bank));
    // A real distance is never negative, so -1 marks "not measured yet". It also makes the final
    // check fail if the preparation is never seen.
    float gapAtPreparation = -1.0f;
    for (int i = 0; i < 900 && world.ability()->isActive(); ++i) {
        world.s.advance();
        // Measures once, in the first frame of the preparation. The distance is taken between the
        // bounding circles and not the centres, so 0 means that they meet.
        if (gapAtPreparation < 0.0f && world.ability()->getPrepFramesLeft() > 0)
            gapAtPreparation =
                ThePartitionManager->distanceBetweenObjects(*world.hacker, *world.bank, FROM_BOUNDINGSPHERE_2D);
    }
    EXPECT_EQ(world.s.h.logic.players.player(1).money, 1000u) << "the theft happened";
    EXPECT_EQ(gapAtPreparation, 0.0f) << "touching the bank";
}

TEST(SpecialAbilityUpdateTest, APlayersOrderStopsTheAbilityWhileApproachingUnpackingOrPacking)
{
    struct Case {
        const char* phase;
        std::function<bool(const SpecialAbilityUpdate&)> reached;
    };
    // One test per phase, to stop the ability in each. The check runs together with isActive(),
    // since a range or pack state read from an ended ability would say nothing about the phase.
    const Case cases[] = {
        {"approaching", [](const SpecialAbilityUpdate& a) { return !a.isWithinRange(); }},
        {"unpacking", [](const SpecialAbilityUpdate& a) { return a.getPackState() == PACK_STATE_UNPACKING; }},
        {"packing", [](const SpecialAbilityUpdate& a) { return a.getPackState() == PACK_STATE_PACKING; }},
    };
    for (const Case& test : cases) {
        // 600 ms are 18 frames for unpacking and for packing, so each state lasts long enough to
        // be caught between two frames.
        HackWorld world("    UnpackTime = 600\n    PackTime = 600\n");
        ASSERT_TRUE(world.initiate(world.bank));
        bool reached = false;
        for (int i = 0; i < 600 && !reached; ++i) {
            world.s.advance();
            reached = world.ability()->isActive() && test.reached(*world.ability());
        }
        ASSERT_TRUE(reached) << test.phase;
        ScenarioRunner::ai(*world.hacker).commandMoveToPosition({100.0f, 100.0f, 0.0f}, CMD_FROM_PLAYER);
        world.s.advance();
        EXPECT_FALSE(world.ability()->isActive()) << test.phase;
        EXPECT_EQ(world.ability()->getPackState(), PACK_STATE_NONE) << test.phase;
        // A stop in mid-animation has to clear the matching model condition too, or the unit would
        // walk off still showing the pose. Both conditions are checked after each phase, whichever
        // was active.
        for (const char* condition : {"UNPACKING", "PACKING"})
            EXPECT_FALSE(world.hacker->getModelConditionFlags().test(ModelConditionFlags::bitOf(condition)))
                << test.phase << " " << condition;
    }
}

} // namespace
