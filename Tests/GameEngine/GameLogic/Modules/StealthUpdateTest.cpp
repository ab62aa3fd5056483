// Stealth: hiding and its forbidding conditions, reveals, containers, detectors, the stealth field,
// and the saves of the three modules.

#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Tests::DamageTestHarness;

// Checks hiding, revealing and detecting by running frames in a small world and reading two status
// bits, STEALTHED and DETECTED, plus the frame a reveal lasts until. The builders below turn field
// text into object definitions, and StealthWorld loads them with players 0 and 1 as mutual
// enemies. A test then places units, damages, contains or disguises them, and steps to the frame
// before and after an expected change. Detector tests look at the hidden unit rather than the
// detector, and at the notices that reach the client once the queue is flushed. The save tests
// round-trip the modules and feed altered bytes to the loader.
const std::string BODY = "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n";

// The fields must be whole lines ending in a newline, because End follows them directly. Kinds is
// a space-separated list, so a test can add STEALTH_GARRISON to INFANTRY.
std::string stealthUnit(const std::string& name, const std::string& fields, const std::string& kinds = "INFANTRY")
{
    return "Object " + name + "\n  KindOf = " + kinds + "\n  VisionRange = 100\n" + BODY +
           "  Behavior = StealthUpdate ModuleTag_Stealth\n" + fields + "  End\nEnd\n";
}

// Built during static initialization from BODY, which is ready because it is defined earlier in
// the same source file. Moving this above BODY would read a string that is not yet constructed.
const std::string CONTAINERS = "Object Carrier\n  KindOf = VEHICLE\n" + BODY +
                               "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 5\n  End\nEnd\n"
                               "Object House\n  KindOf = STRUCTURE\n" +
                               BODY +
                               "  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 5\n  End\nEnd\n";

// The vision range of 150 comfortably covers the hidden units, which the tests place 60 away from
// the detector.
std::string detector(const std::string& name, const std::string& fields)
{
    return "Object " + name + "\n  KindOf = STRUCTURE\n  VisionRange = 150\n" + BODY +
           "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n" + fields + "  End\nEnd\n";
}

struct StealthWorld {
    explicit StealthWorld(const std::string& definitions)
    {
        // The module kinds come first, since the definitions name the modules they use.
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        harness.loadDefinitions(definitions);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    static StealthUpdate* stealth(const Object* object) { return DamageTestHarness::module<StealthUpdate>(object); }
    // Hidden and detected are separate bits: a revealed unit can keep STEALTHED and gain DETECTED,
    // so a false result from one says nothing about the other.
    static bool hidden(const Object* object) { return object->testStatus(OBJECT_STATUS_STEALTHED); }
    static bool detected(const Object* object) { return object->testStatus(OBJECT_STATUS_DETECTED); }
    // One point out of 100 health, so the unit survives and what changes is the reaction to the
    // damage type.
    void damage(Object* object, int32_t type)
    {
        DamageInfo info;
        info.in.damageType = type;
        info.in.deathType = DEATH_NORMAL;
        info.in.amount = 1.0f;
        object->attemptDamage(info);
    }
    DamageTestHarness harness;
};

TEST(StealthUpdateTest, TheDefaultDelayHidesOnTheFirstAllowedFrame)
{
    StealthWorld world(stealthUnit("Sneak", ""));
    Object* sneak = world.harness.place("Sneak", 0, {});
    EXPECT_TRUE(sneak->testStatus(OBJECT_STATUS_CAN_STEALTH));
    // A frame's run covers the frame it was woken for: the module first runs in the second.
    world.run(1);
    EXPECT_FALSE(StealthWorld::hidden(sneak));
    world.run(1);
    EXPECT_TRUE(StealthWorld::hidden(sneak));
    EXPECT_FALSE(StealthWorld::detected(sneak));
}

TEST(StealthUpdateTest, DamageRevealsForItsFrameAndTheNextThenTheDelayRuns)
{
    StealthWorld world(
        stealthUnit("Sneak", "    StealthDelay = 2000\n    StealthForbiddenConditions = TAKING_DAMAGE\n"));
    Object* sneak = world.harness.place("Sneak", 0, {});
    // 60 frames of delay (2000 ms) plus the first frame, in which the module does not run yet.
    world.run(61);
    ASSERT_TRUE(StealthWorld::hidden(sneak));

    // Healing leaves it hidden.
    world.damage(sneak, DAMAGE_HEALING);
    world.run(3);
    EXPECT_TRUE(StealthWorld::hidden(sneak));

    world.damage(sneak, DAMAGE_EXPLOSION);
    world.run(1);
    EXPECT_FALSE(StealthWorld::hidden(sneak));
    // The damage forbids on its frame and the next; the 60-frame wait starts after that.
    world.run(60);
    // 61 frames after the explosion the unit is still visible; the 62nd hides it, which is the 2
    // forbidden frames plus the 60 of the delay.
    EXPECT_FALSE(StealthWorld::hidden(sneak));
    world.run(1);
    EXPECT_TRUE(StealthWorld::hidden(sneak));
}

TEST(StealthUpdateTest, RevealsReplaceOrExtend)
{
    StealthWorld world(stealthUnit("Sneak", "    StealthDelay = 1000\n"));
    Object* sneak = world.harness.place("Sneak", 0, {});
    world.run(31);
    StealthUpdate* stealth = StealthWorld::stealth(sneak);
    const uint32_t now = world.harness.frame();

    // With now = 31 the three calls give 131, 131 and 61: a shorter reveal does not cut a longer
    // one, but 0 stands for the StealthDelay of 30 frames and overwrites whatever was set.
    stealth->markRevealed(100);
    EXPECT_EQ(stealth->getRevealedUntilFrame(), now + 100);
    stealth->markRevealed(10); // only extends
    EXPECT_EQ(stealth->getRevealedUntilFrame(), now + 100);
    stealth->markRevealed(0); // the delay from now, replacing the longer reveal
    EXPECT_EQ(stealth->getRevealedUntilFrame(), now + 30);

    world.run(1);
    // A timed reveal adds DETECTED and leaves STEALTHED in place, so the unit does not have to
    // wait out its delay again when the reveal ends.
    EXPECT_TRUE(StealthWorld::hidden(sneak));
    EXPECT_TRUE(StealthWorld::detected(sneak));
    world.run(30);
    EXPECT_FALSE(StealthWorld::detected(sneak));
}

TEST(StealthUpdateTest, StatusRulesDecideWhetherItMayHide)
{
    StealthWorld world(stealthUnit("NeedsUpgrade", "    RequiredStatus = DISGUISED\n") +
                       stealthUnit("NotWhileSold", "    ForbiddenStatus = SOLD\n"));
    Object* needs = world.harness.place("NeedsUpgrade", 0, {});
    Object* sold = world.harness.place("NotWhileSold", 0, {40.0f, 0.0f, 0.0f});
    sold->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), true);
    // Without a delay a unit hides in its second frame, so after five frames it is the status
    // rules that keep both visible. Neither unit needs more than one frame once its status
    // changes.
    world.run(5);
    EXPECT_FALSE(StealthWorld::hidden(needs));
    EXPECT_FALSE(StealthWorld::hidden(sold));
    needs->setStatus(objectStatusBit(OBJECT_STATUS_DISGUISED), true);
    sold->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), false);
    world.run(1);
    EXPECT_TRUE(StealthWorld::hidden(needs));
    EXPECT_TRUE(StealthWorld::hidden(sold));
}

TEST(StealthUpdateTest, ATransportKeepsItVisibleAGarrisonDoesNot)
{
    StealthWorld world(stealthUnit("Sneak", "") + CONTAINERS);
    Object* carrier = world.harness.place("Carrier", 0, {});
    Object* house = world.harness.place("House", 0, {100.0f, 0.0f, 0.0f});
    Object* riding = world.harness.place("Sneak", 0, {10.0f, 0.0f, 0.0f});
    Object* sitting = world.harness.place("Sneak", 0, {110.0f, 0.0f, 0.0f});
    // Both passengers are the same type and enter before the first frame, which leaves the kind of
    // container as the one difference between them.
    carrier->getContain()->addToContain(riding);
    house->getContain()->addToContain(sitting);
    world.run(3);
    EXPECT_FALSE(StealthWorld::hidden(riding));
    EXPECT_TRUE(StealthWorld::hidden(sitting));
}

TEST(StealthUpdateTest, GrantedStealthSleepsUntilGrantedAndEndsWithItsCount)
{
    StealthWorld world(stealthUnit("Granted", "    GrantedBySpecialPower = Yes\n    InnateStealth = No\n"));
    Object* unit = world.harness.place("Granted", 0, {});
    world.run(3);
    EXPECT_FALSE(StealthWorld::hidden(unit));
    // The grant hides the unit within the call, before a frame is run. The 5 counts updates: five
    // frames run hold four of them, the sixth holds the fifth, and then the ability to hide goes
    // along with the stealth itself.
    StealthWorld::stealth(unit)->grantStealth(true, 5);
    EXPECT_TRUE(StealthWorld::hidden(unit));
    // Five updates, the first in the second frame run.
    world.run(5);
    EXPECT_TRUE(StealthWorld::hidden(unit));
    world.run(1);
    EXPECT_FALSE(StealthWorld::hidden(unit));
    EXPECT_FALSE(unit->testStatus(OBJECT_STATUS_CAN_STEALTH));
}

TEST(StealthUpdateTest, ADisguiseCopiesADisguisedTargetAndARevealFadesItOut)
{
    StealthWorld world(stealthUnit("Spy", "    DisguisesAsTeam = Yes\n    DisguiseTransitionTime = 200\n"
                                          "    DisguiseRevealTransitionTime = 400\n") +
                       stealthUnit("Guard", "    StealthForbiddenConditions = ATTACKING\n"));
    Object* spy = world.harness.place("Spy", 0, {});
    Object* guard = world.harness.place("Guard", 1, {50.0f, 0.0f, 0.0f});
    StealthUpdate* stealth = StealthWorld::stealth(spy);
    world.run(2);
    // A disguising unit does not hide by itself: the module stays disabled until startDisguise
    // gives it a look to copy.
    EXPECT_FALSE(stealth->isEnabled());
    EXPECT_FALSE(StealthWorld::hidden(spy));

    // The template and the player are recorded at once, while the status bits wait for the fade.
    // 200 ms is 6 frames, so the eight frames run below contain seven updates and carry the fade
    // past its end.
    stealth->startDisguise(guard);
    EXPECT_EQ(stealth->getDisguisedTemplate(), guard->getTemplate());
    EXPECT_EQ(stealth->getDisguisedPlayerIndex(), 1);
    // The look changes halfway through the six-frame fade (the third update, in the fourth frame
    // run); DISGUISED follows it.
    world.run(3);
    EXPECT_FALSE(spy->testStatus(OBJECT_STATUS_DISGUISED));
    world.run(1);
    EXPECT_TRUE(spy->testStatus(OBJECT_STATUS_DISGUISED));
    EXPECT_TRUE(stealth->isDisguised());
    world.run(4);
    EXPECT_TRUE(StealthWorld::hidden(spy));

    // A second spy copying the disguised one takes the guard's look, not the spy's.
    Object* copier = world.harness.place("Spy", 0, {20.0f, 0.0f, 0.0f});
    // Copying resolves to what the target appears to be, for the player as well as the type;
    // otherwise the copier would look like a spy of player 0.
    StealthWorld::stealth(copier)->startDisguise(spy);
    EXPECT_EQ(StealthWorld::stealth(copier)->getDisguisedTemplate(), guard->getTemplate());
    EXPECT_EQ(StealthWorld::stealth(copier)->getDisguisedPlayerIndex(), 1);

    // A reveal makes a disguised unit fade back over its own time, 400 ms or 12 frames. The look
    // changes at the halfway point, frame 6, and the remaining 6 frames finish the fade and
    // disable the module again.
    stealth->markRevealed(31);
    EXPECT_EQ(stealth->getTransitionFrames(), 12u);
    world.run(5);
    EXPECT_TRUE(spy->testStatus(OBJECT_STATUS_DISGUISED));
    world.run(1);
    EXPECT_FALSE(spy->testStatus(OBJECT_STATUS_DISGUISED));
    world.run(6);
    EXPECT_FALSE(stealth->isEnabled());
    EXPECT_FALSE(StealthWorld::hidden(spy));
    EXPECT_FALSE(StealthWorld::detected(spy));
}

TEST(StealthUpdateTest, AGarrisonRevealsItsStealthGarrisonPassengers)
{
    StealthWorld world(stealthUnit("Sneak", "    StealthDelay = 1000\n", "INFANTRY STEALTH_GARRISON") + CONTAINERS);
    Object* house = world.harness.place("House", 0, {});
    Object* sneak = world.harness.place("Sneak", 0, {10.0f, 0.0f, 0.0f});
    house->getContain()->addToContain(sneak);
    world.run(31);
    ASSERT_TRUE(StealthWorld::hidden(sneak));
    // Passengers are revealed for their own StealthDelay, 1000 ms or 30 frames from now, the same
    // length that markRevealed(0) gives.
    house->getContain()->markAllPassengersDetected();
    EXPECT_EQ(StealthWorld::stealth(sneak)->getRevealedUntilFrame(), world.harness.frame() + 30);
    house->getContain()->removeFromContain(sneak, true);
    world.run(31);
    // The reveal was set to the old frame + 30 and 31 frames have run, so it now lies one frame
    // back. Leaving the building neither extended nor cleared it.
    EXPECT_EQ(StealthWorld::stealth(sneak)->getRevealedUntilFrame(), world.harness.frame() - 1);
}

// ---------------------------------------------------------------------------------------------
// Detectors

TEST(StealthDetectorUpdateTest, ARevealOutlastsThePeriodSoNoGapOpens)
{
    StealthWorld world(stealthUnit("Sneak", "") + detector("Tower", "    DetectionRate = 1000\n"));
    world.harness.place("Tower", 0, {});
    Object* sneak = world.harness.place("Sneak", 1, {60.0f, 0.0f, 0.0f});
    world.run(31);
    ASSERT_TRUE(StealthWorld::hidden(sneak));
    // 90 frames span three detection periods of 30, and checking after every frame would catch
    // even a one-frame gap between two scans.
    for (int frame = 0; frame < 90; ++frame) {
        world.run(1);
        EXPECT_TRUE(StealthWorld::detected(sneak)) << "frame " << world.harness.frame();
    }
    // The subtraction is unsigned, so a reveal that had already run out would wrap to a huge
    // number and fail as well. The bound also keeps reveals from piling up over repeated scans.
    EXPECT_EQ(StealthWorld::stealth(sneak)->getRevealedUntilFrame() - world.harness.frame() <= 31u, true);
}

TEST(StealthDetectorUpdateTest, ContainedDetectorsWorkOnlyWithTheirFlags)
{
    struct Case {
        const char* flags;
        const char* container;
        bool detects;
    };
    // The two flags are not interchangeable: CanDetectWhileContained works in the transport but
    // not in the garrison, which needs CanDetectWhileGarrisoned.
    const Case cases[] = {
        {"", "Carrier", false},
        {"    CanDetectWhileContained = Yes\n", "Carrier", true},
        {"    CanDetectWhileContained = Yes\n", "House", false},
        {"    CanDetectWhileGarrisoned = Yes\n", "House", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.flags) + test.container);
        StealthWorld world(stealthUnit("Sneak", "") + "Object Scanner\n  KindOf = INFANTRY\n  VisionRange = 150\n" +
                           BODY + "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n    DetectionRate = 100\n" +
                           test.flags + "  End\nEnd\n" + CONTAINERS);
        Object* container = world.harness.place(test.container, 0, {});
        container->getContain()->addToContain(world.harness.place("Scanner", 0, {5.0f, 0.0f, 0.0f}));
        Object* sneak = world.harness.place("Sneak", 1, {60.0f, 0.0f, 0.0f});
        // A rate of 100 ms is 3 frames, so ten frames give several scans and a false result is not
        // just a scan that has yet to come.
        world.run(10);
        EXPECT_EQ(StealthWorld::detected(sneak), test.detects);
    }
}

TEST(StealthDetectorUpdateTest, GarrisonedHiddenUnitsAreRevealedNotTheBuilding)
{
    StealthWorld world(stealthUnit("Sneak", "", "INFANTRY STEALTH_GARRISON") +
                       detector("Tower", "    DetectionRate = 1000\n") + CONTAINERS);
    Object* house = world.harness.place("House", 1, {60.0f, 0.0f, 0.0f});
    Object* sneak = world.harness.place("Sneak", 1, {70.0f, 0.0f, 0.0f});
    house->getContain()->addToContain(sneak);
    // The tower is placed after these two frames, so the passenger is already hidden inside the
    // house before the first scan.
    world.run(2);
    world.harness.place("Tower", 0, {});
    uint32_t revealedAt = 0;
    // Stops at the first reveal. The limit of 40 exceeds the 30-frame period, so a scan falls
    // within it wherever the first one lands; 0 means that no reveal has been seen yet.
    for (int frame = 0; frame < 40 && revealedAt == 0; ++frame) {
        world.run(1);
        if (StealthWorld::stealth(sneak)->getRevealedUntilFrame() > world.harness.frame())
            revealedAt = world.harness.frame();
    }
    // The reveal lasts the 30-frame period plus 2 frames, which gives the 32 below and lets it
    // overlap the next scan.
    ASSERT_NE(revealedAt, 0u);
    // Revealed in the frame before the one counted.
    EXPECT_EQ(StealthWorld::stealth(sneak)->getRevealedUntilFrame(), revealedAt - 1 + 32);
    EXPECT_FALSE(StealthWorld::detected(house));
}

TEST(StealthDetectorUpdateTest, AnAlreadyDetectedEnemyRaisesNoNewNotice)
{
    // The hidden unit belongs to this machine's player (1): its owner is told once per discovery.
    StealthWorld world(stealthUnit("Sneak", "") + detector("Tower", "    DetectionRate = 100\n"));
    world.harness.place("Tower", 0, {});
    world.harness.place("Sneak", 1, {60.0f, 0.0f, 0.0f});
    world.run(10);
    // Notices wait in the queue, so the client's list is compared after a flush. By now several
    // scans have passed with a single event, and 20 more frames add none.
    world.harness.queue.flush();
    ASSERT_EQ(world.harness.client.radarAddedEvents.size(), 1u);
    EXPECT_EQ(world.harness.client.radarAddedEvents[0].kind, 9);
    world.run(20);
    world.harness.queue.flush();
    EXPECT_EQ(world.harness.client.radarAddedEvents.size(), 1u);
}

TEST(StealthDetectorUpdateTest, TheOwnersAnnouncerMessageIsRaisedAtTheDiscovery)
{
    StealthWorld world(
        stealthUnit("Sneak", "    OwnDetectionEvaEvent = unitlost\n    EnemyDetectionEvaEvent = BuildingLost\n") +
        detector("Tower", "    DetectionRate = 100\n"));
    world.harness.place("Tower", 0, {});
    world.harness.place("Sneak", 1, {60.0f, 0.0f, 0.0f});
    world.run(10);
    // The first flush delivers the detection notices, and delivering them queues the announcement
    // that the second flush delivers. Comparing the whole list also proves that the enemy message
    // was not raised.
    world.harness.queue.flush();
    world.harness.queue.flush(); // what the notices queued
    EXPECT_EQ(world.harness.client.announcements, std::vector<int32_t>{39}) << "UNITLOST, for the owner only";
}

TEST(StealthDetectorUpdateTest, TheFieldGrowsToItsEndAndGrantsLastingStealth)
{
    StealthWorld world(
        stealthUnit("Ally", "    GrantedBySpecialPower = Yes\n    InnateStealth = No\n") +
        "Object Field\n  KindOf = IMMOBILE\n  Behavior = GrantStealthBehavior ModuleTag_Field\n  End\nEnd\n");
    Object* field = world.harness.place("Field", 0, {});
    Object* near = world.harness.place("Ally", 0, {50.0f, 0.0f, 0.0f});
    // About 51 from the field, well inside the radius reached by frame 20, so it is the owner and
    // not the distance that leaves this unit visible.
    Object* enemy = world.harness.place("Ally", 1, {50.0f, 10.0f, 0.0f});
    auto* grant = DamageTestHarness::module<GrantStealthBehavior>(field);
    // The first update comes in the second frame run: 19 updates after 20.
    world.run(20);
    // The radius grows by 10 with each update: 19 updates give 190, and the next step ends the
    // field.
    EXPECT_FLOAT_EQ(grant->getCurrentRadius(), 190.0f);
    EXPECT_FALSE(field->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_TRUE(StealthWorld::hidden(near));
    EXPECT_FALSE(StealthWorld::hidden(enemy));
    // Taken while the field still exists, because the pointer may be dangling after the next
    // frame.
    const ObjectID fieldId = field->getID();
    world.run(1); // the field may be gone: only its id is asked about
    const Object* ended = world.harness.logic.findObjectByID(fieldId);
    EXPECT_TRUE(ended == nullptr || ended->testStatus(OBJECT_STATUS_DESTROYED));
    // The field is gone by now, so the ally's stealth does not depend on the object that granted
    // it.
    world.run(100);
    EXPECT_TRUE(StealthWorld::hidden(near));
}

// ---------------------------------------------------------------------------------------------
// Saves

TEST(StealthModuleSaveTest, EveryKindContinuesIdenticallyAfterALoad)
{
    // The times are chosen so that the save after 5 frames falls in the middle of something: 15
    // frames of hiding delay for Sneak and a 9-frame fade for Spy. The field, growing by 2 per
    // update, stays under a radius of 90 through all 45 frames.
    const std::string definitions =
        stealthUnit("Sneak", "    StealthDelay = 500\n    StealthForbiddenConditions = TAKING_DAMAGE NO_BLACK_MARKET\n"
                             "    BlackMarketCheckDelay = 300\n") +
        stealthUnit("Spy", "    DisguisesAsTeam = Yes\n    DisguiseTransitionTime = 300\n") +
        detector("Tower", "    DetectionRate = 300\n") +
        "Object Field\n  KindOf = IMMOBILE\n  Behavior = GrantStealthBehavior ModuleTag_Field\n"
        "    RadiusGrowRate = 2\n  End\nEnd\n";
    struct Case {
        const char* type;
        const char* tag;
    };
    for (const Case& test : {Case{"Sneak", "ModuleTag_Stealth"}, Case{"Spy", "ModuleTag_Stealth"},
                             Case{"Tower", "ModuleTag_Detector"}, Case{"Field", "ModuleTag_Field"}}) {
        SCOPED_TRACE(test.type);
        Tests::ModuleBenchCase bench;
        bench.definitions = definitions;
        bench.typeName = test.type;
        bench.moduleTag = test.tag;
        bench.setup = [](DamageTestHarness& harness, Object& object) {
            harness.players.setRelation(0, 1, ENEMIES);
            harness.players.setRelation(1, 0, ENEMIES);
            harness.place("Sneak", 1, {40.0f, 0.0f, 0.0f});
            Object* guard = harness.place("Sneak", 1, {60.0f, 0.0f, 0.0f});
            // The setup runs for every case. Sneak also has a StealthUpdate but no disguise
            // fields, so the type name is checked as well as the pointer.
            if (StealthUpdate* stealth = DamageTestHarness::module<StealthUpdate>(&object);
                stealth != nullptr && object.getTemplate()->getName() == "Spy")
                stealth->startDisguise(guard);
        };
        bench.framesBefore = 5;
        bench.framesAfter = 40;
        Tests::checkSaveRoundTrip(bench);
    }
}

TEST(StealthModuleSaveTest, AnUnknownDisguiseTypeIsRefused)
{
    StealthWorld world(stealthUnit("Spy", "    DisguisesAsTeam = Yes\n") + stealthUnit("Guard", ""));
    Object* spy = world.harness.place("Spy", 0, {});
    StealthWorld::stealth(spy)->startDisguise(world.harness.place("Guard", 1, {20.0f, 0.0f, 0.0f}));
    // The disguise type is saved by name, so its letters can be found in the bytes. Replacing the
    // first letter keeps the length, and with it the position of everything that follows; the
    // result names no loaded type.
    std::vector<uint8_t> saved = Tests::savedBytes(*StealthWorld::stealth(spy));
    const std::string name = "Guard";
    const auto at = std::search(saved.begin(), saved.end(), name.begin(), name.end());
    ASSERT_NE(at, saved.end());
    *at = 'Z';
    Object* other = world.harness.place("Spy", 0, {40.0f, 0.0f, 0.0f});
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*StealthWorld::stealth(other), saved); }),
              XFER_STATUS_UNKNOWN_NAME);

    // An older block (without the grant frames and the check frame) loads with their first values.
    std::vector<uint8_t> older = Tests::savedBytes(*StealthWorld::stealth(other));
    // The two values left out are the last 8 bytes of the block, and the first byte holds its
    // version. Both must change together, or the loader would expect values that are not there. An
    // exception while loading fails the test, so no check is needed.
    older.resize(older.size() - 8);
    older[0] = 1;
    Tests::loadBytes(*StealthWorld::stealth(other), older);

    // The memory transfer of the fuzz loaders reads the name into a string of its own: the refused
    // name never lands in the disguise type's own name.
    Tests::SnapshotXfer<Tests::RecordingXfer> recorded;
    // The same xfer method writes or reads depending on the transfer object it is given: this one
    // records, and the replay below feeds the altered bytes back into the same spy.
    StealthWorld::stealth(spy)->xfer(recorded);
    std::vector<uint8_t> replayed = recorded.bytes();
    *std::search(replayed.begin(), replayed.end(), name.begin(), name.end()) = 'Z';
    Tests::SnapshotXfer<Tests::ReplayXfer> replay(replayed);
    EXPECT_EQ(Tests::thrownXferStatus([&] { StealthWorld::stealth(spy)->xfer(replay); }), XFER_STATUS_UNKNOWN_NAME);
    // Finding the type under its old name and reading that name back shows that the refused text
    // did not overwrite the shared template.
    ASSERT_NE(world.harness.things->findTemplateByName("Guard"), nullptr);
    EXPECT_EQ(world.harness.things->findTemplateByName("Guard")->getName(), "Guard");
}

} // namespace
