// The orbital beam cannon: its charge phases, the damage and scorches of a firing, an EMP ending it,
// steering, the script's sweep and waypoints, selling, the node-bone check, the effects' visibility
// to the local player, the save, and a beam's damage that never depends on what a peer draws.

#include "GameEngine/GameLogic/Object/Update/ParticleUplinkCannonUpdate.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingUplinkClient.h"
#include "Tests/Support/ScopedBoneTable.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tests/Support/UplinkFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Tests::DamageTestHarness;
using Tests::findModuleByTag;
using Tests::RecordingUplinkClient;

// Every time is a whole number of seconds: 1000 ms is 30 frames. The power recharges in 180 frames,
// so the cannon charges from frame 90, prepares from 120, is almost ready from 150 and ready at 180.
const char* const UPLINK_POWER = "SpecialPower PowerUplink\n  ReloadTime = 6000\nEnd\n";
// uplinkObjects puts these lines ahead of a test's extra fields, so a field named again there,
// such as TotalFiringTime, takes the later value. The speeds are per second: 30 and 300 become 1
// and 10 units a frame.
const char* const UPLINK_FIELDS =
    "    BeginChargeTime = 1000\n    RaiseAntennaTime = 1000\n    ReadyDelayTime = 1000\n"
    "    WidthGrowTime = 1000\n    BeamTravelTime = 1000\n    TotalFiringTime = 10000\n"
    "    OuterEffectBoneName = Node\n    OuterEffectNumBones = 16\n"
    "    OuterNodesLightFlareParticleSystem = NodeLight\n"
    "    OuterNodesMediumFlareParticleSystem = NodeMedium\n"
    "    OuterNodesIntenseFlareParticleSystem = NodeIntense\n"
    "    ConnectorBoneName = Connector\n    FireBoneName = Muzzle\n"
    "    ConnectorMediumLaserName = LinkMedium\n    ConnectorIntenseLaserName = LinkIntense\n"
    "    ConnectorMediumFlare = LinkFlareMedium\n    ConnectorIntenseFlare = LinkFlareIntense\n"
    "    LaserBaseLightFlareParticleSystemName = BaseLight\n"
    "    LaserBaseMediumFlareParticleSystemName = BaseMedium\n"
    "    LaserBaseIntenseFlareParticleSystemName = BaseIntense\n"
    "    ParticleBeamLaserName = BeamLaser\n"
    "    TotalDamagePulses = 5\n    DamagePerSecond = 100\n    DamageRadiusScalar = 40\n"
    "    TotalScorchMarks = 4\n    RevealRange = 60\n"
    "    ManualDrivingSpeed = 30\n    ManualFastDrivingSpeed = 300\n"
    "    DoubleClickToFastDriveDelay = 500\n"
    "    DamagePulseRemnantObjectName = Remnant\n";

// ReloadTime of 6000 ms at 30 frames a second. This and the three constants below restate the
// definition text by hand, so a change to one of those fields needs the same change here.
constexpr uint32_t READY_FRAME = 180;
constexpr uint32_t TRAVEL = 30;  // BeamTravelTime
constexpr uint32_t GROW = 30;    // WidthGrowTime
// Counted from the fire frame, before the beam has come down. The beam itself lives on for TRAVEL
// and GROW after it, so it is gone at fire frame + 300 + 30 + 30 = 360.
constexpr uint32_t FIRING = 300; // TotalFiringTime

// The object types; the power is read first (uplinkTypes gives both).
std::string uplinkObjects(const std::string& extraFields)
{
    // The trailing "End" pair closes the uplink behavior and then the object, so the extra fields
    // must belong to that behavior. The tank's 100000 health is far above what a firing deals (5
    // pulses of 200 are 1000), which keeps it alive to record each hit.
    return std::string(
               "Object Remnant\nEnd\n"
               "Object Tank\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100000\n  End\nEnd\n"
               "Object Uplink\n  KindOf = STRUCTURE\n"
               "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerUplink\n"
               "    UpdateModuleStartsAttack = Yes\n  End\n"
               "  Behavior = ParticleUplinkCannonUpdate ModuleTag_Uplink\n    SpecialPowerTemplate = PowerUplink\n") +
           UPLINK_FIELDS + extraFields + "  End\nEnd\n";
}

// Both behaviors of the Uplink name PowerUplink, so the power's block has to stand ahead of the
// objects in the text.
std::string uplinkTypes(const std::string& extraFields)
{
    return std::string(UPLINK_POWER) + uplinkObjects(extraFields);
}

// One building with its cannon in a running game, seen from the building: the helpers take offsets
// from it and turn them into map positions. Frame numbers are absolute and start with the world,
// so READY_FRAME can be used directly.
struct UplinkWorld {
    explicit UplinkWorld(const std::string& extraFields = "", int nodeBones = 16)
    {
        // The module kinds and the bones have to be in place first: the definitions name the
        // modules, and the cannon compares its node bones with OuterEffectNumBones when the
        // building is created.
        Tests::useLogicModuleKinds(harness.modules);
        Tests::addUplinkBones(bones, "Uplink", nodeBones);
        harness.loadDefinitions(uplinkTypes(extraFields));
        building = harness.place("Uplink", 1, {});
    }
    ParticleUplinkCannonUpdate& uplink() const
    {
        // The result is dereferenced unchecked, so the tag here must stay equal to the one written
        // in uplinkObjects.
        return *dynamic_cast<ParticleUplinkCannonUpdate*>(findModuleByTag(*building, "ModuleTag_Uplink"));
    }
    const SpecialPowerTemplate* power() const { return powers.findTemplate("PowerUplink"); }
    SpecialPowerModuleInterface& powerModule() const { return *building->findSpecialPowerModule(power()); }
    // One logic frame, then the client's turn.
    void step()
    {
        harness.runFrame();
        // Flushed after the frame, so that what the frame queued for the client has happened
        // before a test looks at the effects.
        harness.queue.flush();
    }
    void runTo(uint32_t frame)
    {
        // frame() is the number of the frame the next step will run. To see the result of frame 90
        // a test therefore runs to 91. A frame already passed runs nothing; time does not go back.
        while (harness.frame() < frame)
            step();
    }
    // A player's firing at the offset (from the building) once the power is ready; the fire frame.
    uint32_t fireAt(const Coord3D& offset)
    {
        // One past the ready frame, so that the update of frame 180 has already made the cannon
        // ready. The firing is ordered at frame 181, and the returned frame is one that has not
        // run yet.
        runTo(READY_FRAME + 1);
        const Coord3D target = DamageTestHarness::at(offset);
        // The last argument, 0, carries no command options, which makes this a player's order;
        // fireByScript differs by passing COMMAND_OPTION_DO_NOT_USE.
        EXPECT_TRUE(uplink().initiateIntentToDoSpecialPower(power(), nullptr, &target, nullptr, 0));
        return harness.frame();
    }
    bool fireByScript(const Coord3D* location, const Waypoint* path)
    {
        // Nothing waits for the power here, since a script's firing readies the cannon itself. The
        // result is handed back, so the caller has to check it. Either the location or the path
        // may be null.
        return uplink().initiateIntentToDoSpecialPower(power(), nullptr, location, path, COMMAND_OPTION_DO_NOT_USE);
    }
    Waypoint* addWaypoint(int32_t id, const Coord3D& offset)
    {
        return Tests::addWaypoint(harness.terrain, id, DamageTestHarness::at(offset));
    }
    // The local player's view of the building: 1 fully clear, 3 fogged.
    void setLocalShroudStatus(int32_t status)
    {
        harness.partition.records[building]->shroudedStatus[static_cast<std::size_t>(harness.players.localIndex)] =
            status;
    }
    // Loads a save block into the live cannon and puts it back in its place in the wake-up heap, as
    // a game load does.
    void load(const std::vector<uint8_t>& bytes)
    {
        // The heap's modules are copied before the bytes are read, and the heap is rebuilt only
        // after loadPostProcess, so that the order is made from the loaded state and not from the
        // one it replaces.
        const std::vector<UpdateModule*> heap = harness.logic.getSleepyHeap();
        Tests::loadBytes(uplink(), bytes);
        uplink().loadPostProcess();
        harness.logic.rebuildSleepyHeap(heap);
    }
    Coord3D beamOffset() const
    {
        // Only x and y are made relative to the building; z stays the beam's height on the map.
        const Coord3D& beam = uplink().getBeamPosition();
        return {beam.x - DamageTestHarness::ORIGIN.x, beam.y - DamageTestHarness::ORIGIN.y, beam.z};
    }

    // Declaration order matters: the stores and the bones are built before the harness and
    // destroyed after it, so they are there for as long as the harness and its objects can use
    // them.
    SpecialPowerStore powers;
    ScienceStore sciences;
    Tests::ScopedBoneTable bones;
    DamageTestHarness harness;
    Object* building = nullptr;
};

bool hasCondition(const Object& object, const char* name)
{
    return object.getModelConditionFlags().test(ModelConditionFlags::bitOf(name));
}

// The phases count back from the ready frame 180 in steps of 30: 180 - 30 = 150 almost ready, 150
// - 30 = 120 preparing, 120 - 30 = 90 charging.
TEST(ParticleUplinkCannonUpdateTest, TheChargePhasesFollowThePowersReadyFrameAndAPushedBackPowerPacks)
{
    UplinkWorld world;
    // Declared after the world, so it is destroyed first and the world is still whole when the
    // client goes.
    RecordingUplinkClient client;
    struct Phase {
        uint32_t frame;
        int32_t status;
        const char* condition; // set in this phase
        int liveEffects;       // 16 nodes, 16 connector lasers and flares as the phase shows them
    };
    // The rows must stay in rising frame order, because runTo cannot go back. Frame 89 is the last
    // idle one. The count rises by 17 at almost ready, and by one more when the cannon is ready.
    const Phase phases[] = {
        {89, UPLINK_IDLE, nullptr, 0},
        {90, UPLINK_CHARGING, nullptr, 16},
        {120, UPLINK_PREPARING, "UNPACKING", 16},
        {150, UPLINK_ALMOST_READY, "DEPLOYED", 33},
        {180, UPLINK_READY, "DEPLOYED", 34},
    };
    for (const Phase& phase : phases) {
        // Runs the phase's own frame too: with phase.frame + 1 as the limit, the last update made
        // is that of phase.frame.
        world.runTo(phase.frame + 1);
        EXPECT_EQ(world.uplink().getStatus(), phase.status) << "frame " << phase.frame;
        if (phase.condition != nullptr) {
            EXPECT_TRUE(hasCondition(*world.building, phase.condition)) << "frame " << phase.frame;
        }
        EXPECT_EQ(client.count(world.building->getID()), phase.liveEffects) << "frame " << phase.frame;
    }
    // A ready cannon counts as active, yet its power is not in use until it fires.
    EXPECT_TRUE(world.uplink().isActive());
    EXPECT_FALSE(world.uplink().isPowerCurrentlyInUse(nullptr));

    // 1000 frames is far more than the 90 before readiness in which the cannon charges, so the
    // deployed cannon has to pack up again on the very next update.
    world.powerModule().setReadyFrame(world.harness.frame() + 1000);
    world.step();
    EXPECT_EQ(world.uplink().getStatus(), UPLINK_PACKING);
    EXPECT_TRUE(hasCondition(*world.building, "PACKING"));
    EXPECT_FALSE(hasCondition(*world.building, "DEPLOYED"));
}

// Damage per pulse is the whole seconds of firing times DamagePerSecond over the pulses: 10 x 100
// / 5 = 200. With 10500 ms the half second is dropped, and the result is again 200. Zero pulses,
// zero scorches or a zero time must end in no hits rather than a division.
TEST(ParticleUplinkCannonUpdateTest, APulseDealsTheWholeFiringSecondsOverThePulsesAndZeroCountsDivideNothing)
{
    struct Case {
        const char* name;
        const char* fields;
        float perPulse;
        size_t pulses;
        size_t scorches;
    };
    const Case cases[] = {
        {"10 s, 5 pulses at 100/s", "", 200.0f, 5, 4},
        {"10.5 s still counts 10 whole seconds", "    TotalFiringTime = 10500\n", 200.0f, 5, 4},
        {"no pulses, no scorches", "    TotalDamagePulses = 0\n    TotalScorchMarks = 0\n", 0.0f, 0, 0},
        {"a beam without any time: nothing", "    TotalFiringTime = 0\n    WidthGrowTime = 0\n    BeamTravelTime = 0\n",
         0.0f, 0, 0},
    };
    for (const Case& test : cases) {
        UplinkWorld world(test.fields);
        // The tank stands exactly on the target. Anywhere else it would miss the first pulse,
        // which has no width yet, and the count would fall short of the case's pulses.
        Object* tank = world.harness.place("Tank", 2, {120.0f, 0.0f, 0.0f});
        world.fireAt({120.0f, 0.0f, 0.0f});
        // The beam is gone 360 frames after the fire frame, or 375 with the 10500 ms firing, so
        // 400 frames cover the whole life of the beam in each case.
        world.runTo(world.harness.frame() + FIRING + 100);
        EXPECT_FALSE(world.uplink().isPowerCurrentlyInUse(nullptr)) << test.name << ": the firing is over";
        const auto& received = DamageTestHarness::body(tank)->received;
        // The first pulse comes as the beam arrives, at width 0: only what stands right under it.
        ASSERT_EQ(received.size(), test.pulses) << test.name;
        for (const DamageInfo& damage : received) {
            EXPECT_FLOAT_EQ(damage.in.amount, test.perPulse) << test.name;
            EXPECT_EQ(damage.in.damageType, DAMAGE_LASER) << test.name;
            EXPECT_EQ(damage.in.deathType, DEATH_LASERED) << test.name;
            EXPECT_EQ(damage.in.sourceID, world.building->getID()) << test.name;
        }
        size_t reveals = 0;
        // The building's 200, 200 plus the offset of 120 gives 320, 200, and 60 is RevealRange.
        // rfind with position 0 matches only at the start of the entry, so whatever follows the
        // radius is ignored.
        for (const std::string& call : world.harness.partition.areaCalls)
            reveals += call.rfind("look 320.0 200.0 60.0", 0) == 0 ? 1 : 0;
        EXPECT_EQ(reveals, test.scorches) << test.name << ": each scorch explores around the beam";
        size_t remnants = 0;
        // Remnant is defined without modules, so nothing in its definition ends it and those of
        // the whole firing can be counted at the end.
        for (Object* object : world.harness.partition.objects)
            remnants += object->getTemplate()->getName() == AsciiString("Remnant") ? 1 : 0;
        EXPECT_EQ(remnants, test.pulses) << test.name << ": a remnant where each pulse hit";
    }
}

// An EMP at frame E moves the fire end to E. The beam keeps its full course from there: it starts
// shrinking at E + 30 and is gone at E + 60, just as after a firing that ran its time.
TEST(ParticleUplinkCannonUpdateTest, AnEMPEndsTheFiringAndTheBeamIsGoneTravelAndGrowTimeLater)
{
    UplinkWorld world;
    RecordingUplinkClient client;
    const uint32_t fired = world.fireAt({100.0f, 0.0f, 0.0f});
    // 100 frames in, the beam has arrived (30) and is fully grown (60), while the regular fire end
    // at 300 is still far off. A fire end equal to the EMP's frame can thus come only from the
    // EMP.
    world.runTo(fired + 100);
    ASSERT_EQ(world.uplink().getStatus(), UPLINK_FIRING);
    // Makes sure that the laser was there, so that its absence at the end means it was removed.
    ASSERT_NE(client.find(world.building->getID(), UPLINK_SLOT_BEAM_LASER), nullptr);
    const uint32_t emp = world.harness.frame();
    // Disabled for 1000 frames, well past the 60 the test runs on, so the building does not
    // recover meanwhile.
    world.building->setDisabledUntil(DISABLED_EMP, emp + 1000);
    world.step();
    EXPECT_EQ(world.uplink().getFireEnd(), emp);
    EXPECT_EQ(world.uplink().getStatus(), UPLINK_POST_FIRE);
    world.runTo(emp + TRAVEL + 1);
    EXPECT_EQ(world.uplink().getBeamState(), UPLINK_BEAM_SHRINKING);
    EXPECT_EQ(client.find(world.building->getID(), UPLINK_SLOT_BEAM_LASER)->fadeOutFrames, GROW);
    // The last frame run here is emp + 59. The step below runs emp + 60, which is the one that
    // ends the beam.
    world.runTo(emp + TRAVEL + GROW);
    EXPECT_EQ(world.uplink().getBeamState(), UPLINK_BEAM_SHRINKING) << "one frame before the end";
    world.step();
    EXPECT_EQ(world.uplink().getBeamState(), UPLINK_BEAM_GONE);
    EXPECT_EQ(world.uplink().getStatus(), UPLINK_IDLE);
    EXPECT_EQ(client.find(world.building->getID(), UPLINK_SLOT_BEAM_LASER), nullptr);
}

TEST(ParticleUplinkCannonUpdateTest, APlayersBeamHoldsAtTheTargetAndTwoQuickOrdersDriveItFast)
{
    // Speeds of 30 and 300 per second are 1 and 10 a frame; 500 ms between orders is 15 frames.
    struct Case {
        uint32_t gap;
        float perFrame;
    };
    // 5 frames lie within the 15 of DoubleClickToFastDriveDelay, so the second order drives fast;
    // 20 lie outside it, so it counts as a new single order.
    for (const Case test : {Case{5, 10.0f}, Case{20, 1.0f}}) {
        UplinkWorld world;
        const uint32_t fired = world.fireAt({100.0f, 0.0f, 0.0f});
        world.runTo(fired + 60);
        EXPECT_FLOAT_EQ(world.beamOffset().x, 100.0f) << "held at the target until steered";
        // Straight along y and 200 away: x must not change, and even 20 slow frames during the gap
        // cover only a tenth of the way, so the beam is still moving when it is measured.
        const Coord3D away = DamageTestHarness::at({100.0f, 200.0f, 0.0f});
        world.uplink().setSpecialPowerOverridableDestination(&away);
        world.runTo(world.harness.frame() + test.gap);
        world.uplink().setSpecialPowerOverridableDestination(&away);
        // Read after the second order, so the distance driven slowly during the gap does not count
        // and only one frame at the new speed is measured.
        const float before = world.beamOffset().y;
        world.step();
        EXPECT_NEAR(world.beamOffset().y - before, test.perFrame, 1e-3f) << "gap " << test.gap;
        EXPECT_FLOAT_EQ(world.beamOffset().x, 100.0f);
    }
}

TEST(ParticleUplinkCannonUpdateTest, AScriptsBeamSweepsAcrossTheTargetOrFollowsTheWaypointLinks)
{
    // Also after a player's steered firing: its steering does not carry over into the sweep.
    for (bool afterPlayer : {false, true}) {
        SCOPED_TRACE(afterPlayer ? "after a player's firing" : "first firing");
        UplinkWorld world("    SwathOfDeathDistance = 200\n    SwathOfDeathAmplitude = 50\n");
        if (afterPlayer) {
            const uint32_t steered = world.fireAt({100.0f, 0.0f, 0.0f});
            const Coord3D away = DamageTestHarness::at({100.0f, 100.0f, 0.0f});
            world.uplink().setSpecialPowerOverridableDestination(&away);
            // 361 frames after the order the update of frame steered + 360 has run, which ends the
            // beam; the script can then start a new firing.
            world.runTo(steered + FIRING + TRAVEL + GROW + 1);
            ASSERT_FALSE(world.uplink().isPowerCurrentlyInUse(nullptr));
        }
        const Coord3D target = DamageTestHarness::at({300.0f, 0.0f, 0.0f});
        // In the first round the world is still at its first frame, long before the power is
        // ready, and the script's order must be accepted all the same.
        ASSERT_TRUE(world.fireByScript(&target, nullptr));
        EXPECT_EQ(world.uplink().getStatus(), UPLINK_READY) << "a script's firing readies the cannon";
        const uint32_t fired = world.harness.frame();
        float nearest = 1e9f, farthest = -1e9f, widest = 0.0f;
        world.runTo(fired + TRAVEL);
        // Until the beam exists its position says nothing about the sweep, so sampling waits for
        // it. The frame limits on both loops stop the test from hanging if a state is not reached.
        while (world.uplink().getBeamState() == UPLINK_BEAM_NONE && world.harness.frame() < fired + 100)
            world.step();
        while (world.uplink().getBeamState() != UPLINK_BEAM_GONE && world.harness.frame() < fired + 1000) {
            nearest = std::min(nearest, world.beamOffset().x);
            farthest = std::max(farthest, world.beamOffset().x);
            widest = std::max(widest, std::fabs(world.beamOffset().y));
            world.step();
        }
        // The swath of 200 is centred on the target at 300, so the beam runs from 300 - 100 = 200
        // to 300 + 100 = 400.
        EXPECT_NEAR(nearest, 200.0f, 1.0f) << "half the swath before the target";
        EXPECT_NEAR(farthest, 400.0f, 3.0f) << "half the swath beyond it";
        EXPECT_NEAR(widest, 50.0f, 1.0f) << "swinging by the amplitude";
    }
    {
        UplinkWorld world;
        Waypoint* start = world.addWaypoint(1, {100.0f, 0.0f, 0.0f});
        Waypoint* next = world.addWaypoint(2, {100.0f, 100.0f, 0.0f});
        start->addLink(next);
        ASSERT_TRUE(world.fireByScript(nullptr, start));
        // The last frame run is 31 after the order, one after the arrival at 30. The beam has made
        // a single move of 10, the fast speed per frame, from y = 0.
        world.runTo(world.harness.frame() + TRAVEL + 2);
        EXPECT_NEAR(world.beamOffset().y, 10.0f, 1e-3f) << "heading for the link at the fast speed";
        // The link is 100 away, ten moves in all. Thirty more frames leave about twenty after the
        // arrival, in which an unheld beam would drift off.
        world.runTo(world.harness.frame() + 30);
        EXPECT_NEAR(world.beamOffset().y, 100.0f, 1e-3f) << "a waypoint without links holds the beam";
    }
}

TEST(ParticleUplinkCannonUpdateTest, SellingInAnyPhaseReturnsToIdleAndRemovesEveryEffect)
{
    struct Case {
        const char* name;
        uint32_t framesAfterReady; // firing 1 frame after ready
        bool fire;
    };
    // For the cases that fire, the number counts from the fire frame. The post-fire one, 300 + 30
    // + 5 = 335, falls in the shrinking, which lasts from 330 to 360.
    const Case cases[] = {
        {"charging", 0, false}, {"ready", 5, false}, {"firing", 100, true}, {"post-fire", FIRING + TRAVEL + 5, true}};
    for (const Case& test : cases) {
        UplinkWorld world;
        RecordingUplinkClient client;
        if (test.fire) {
            const uint32_t fired = world.fireAt({100.0f, 0.0f, 0.0f});
            world.runTo(fired + test.framesAfterReady);
        } else {
            // Here 0 does not mean the ready frame but picks frame 100, inside the charging phase
            // from 90 to 120.
            world.runTo(test.framesAfterReady == 0 ? 100 : READY_FRAME + test.framesAfterReady);
        }
        // Both asserts are needed for the checks below to mean something: an idle cannon without
        // effects would pass them without the sale doing anything.
        ASSERT_NE(world.uplink().getStatus(), UPLINK_IDLE) << test.name;
        ASSERT_GT(client.count(world.building->getID()), 0) << test.name;
        world.building->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), true);
        world.step();
        EXPECT_EQ(world.uplink().getStatus(), UPLINK_IDLE) << test.name;
        EXPECT_EQ(client.count(world.building->getID()), 0) << test.name;
        EXPECT_FALSE(hasCondition(*world.building, "DEPLOYED")) << test.name;
    }
}

TEST(ParticleUplinkCannonUpdateTest, TheNodeBoneCountIsCheckedAtCreationFromTheLogicBones)
{
    // OuterEffectNumBones is 16, so a single missing bone makes the cannon inert: it stays idle
    // through its ready frame and refuses even a valid order.
    for (const auto& [bones, inert] : {std::pair{16, false}, std::pair{15, true}}) {
        UplinkWorld world("", bones);
        EXPECT_EQ(world.uplink().isInvalid(), inert) << bones << " node bones";
        world.runTo(READY_FRAME + 1);
        EXPECT_EQ(world.uplink().getStatus(), inert ? UPLINK_IDLE : UPLINK_READY) << bones << " node bones";
        const Coord3D target = DamageTestHarness::at({100.0f, 0.0f, 0.0f});
        EXPECT_EQ(world.uplink().initiateIntentToDoSpecialPower(world.power(), nullptr, &target, nullptr, 0), !inert);
    }
    UplinkWorld world;
    EXPECT_FALSE(world.uplink().initiateIntentToDoSpecialPower(world.power(), nullptr, nullptr, nullptr, 0))
        << "a player's firing needs a location";
}

TEST(ParticleUplinkCannonUpdateTest, EffectsExistOnlyWhileTheLocalPlayerSeesTheBuildingFullyAndComeBackAtOnce)
{
    UplinkWorld world;
    RecordingUplinkClient client;
    const ObjectID id = world.building->getID();
    const uint32_t fired = world.fireAt({100.0f, 0.0f, 0.0f});
    // After 5 frames the beam has not reached the ground, which takes 30, but the laser up to
    // orbit is already there.
    world.runTo(fired + 5);
    ASSERT_EQ(world.uplink().getStatus(), UPLINK_FIRING);
    ASSERT_NE(client.find(id, UPLINK_SLOT_ORBIT_LASER), nullptr);
    EXPECT_EQ(client.find(id, UPLINK_SLOT_ORBIT_LASER)->fadeInFrames, GROW) << "the orbit beam grows";
    EXPECT_EQ(client.find(id, UPLINK_SLOT_NODE_SYSTEM)->templateName, "NodeIntense");

    // Fogged is enough to hide the effects, although the building itself is still known to the
    // player. The cannon goes on firing; only what is drawn is removed.
    world.setLocalShroudStatus(3);
    world.step();
    EXPECT_TRUE(world.uplink().areEffectsHidden());
    EXPECT_EQ(client.find(id, UPLINK_SLOT_NODE_SYSTEM), nullptr);
    EXPECT_EQ(client.find(id, UPLINK_SLOT_ORBIT_LASER), nullptr);

    world.setLocalShroudStatus(1);
    world.step();
    EXPECT_FALSE(world.uplink().areEffectsHidden());
    ASSERT_NE(client.find(id, UPLINK_SLOT_ORBIT_LASER), nullptr);
    // The orbit laser is already part-way through its life, so being made again it must not repeat
    // the fade-in of 30 frames it had at first.
    EXPECT_EQ(client.find(id, UPLINK_SLOT_ORBIT_LASER)->fadeInFrames, 0u) << "shown again without growing";
    EXPECT_EQ(client.find(id, UPLINK_SLOT_NODE_SYSTEM)->templateName, "NodeIntense");
}

// Describes one run for checkSaveRoundTrip: framesBefore is where the save is taken, framesAfter
// how long play goes on from there. With fire set, the setup orders the firing at once.
Tests::ModuleBenchCase uplinkBench(uint32_t framesBefore, bool fire)
{
    Tests::ModuleBenchCase bench;
    // The power store outlives the bench's harnesses: the power is read once.
    bench.beforeLoad = [](DamageTestHarness& harness) {
        if (TheSpecialPowerStore->findTemplate("PowerUplink") == nullptr)
            harness.loadDefinitions(UPLINK_POWER);
    };
    // Without the power's text, which beforeLoad has already read; uplinkTypes would read it again
    // for each harness.
    bench.definitions = uplinkObjects("    SwathOfDeathDistance = 200\n    SwathOfDeathAmplitude = 50\n");
    bench.typeName = "Uplink";
    bench.moduleTag = "ModuleTag_Uplink";
    // fire is captured by value because the lambda is kept in the returned case and runs after
    // this function has ended.
    bench.setup = [fire](DamageTestHarness& harness, Object& building) {
        // Puts the building where DamageTestHarness::at measures from, so that the tank and the
        // target lie 150 from it.
        building.setPosition(DamageTestHarness::ORIGIN);
        harness.place("Tank", 2, {150.0f, 0.0f, 0.0f});
        if (!fire)
            return;
        const SpecialPowerTemplate* power = TheSpecialPowerStore->findTemplate("PowerUplink");
        const Coord3D target = DamageTestHarness::at({150.0f, 0.0f, 0.0f});
        // A script's order, because the setup runs long before the power's ready frame and a
        // script need not wait for it.
        findModuleByTag(building, "ModuleTag_Uplink")
            ->getSpecialPowerUpdate()
            ->initiateIntentToDoSpecialPower(power, nullptr, &target, nullptr, COMMAND_OPTION_DO_NOT_USE);
    };
    bench.framesBefore = framesBefore;
    bench.framesAfter = 60;
    return bench;
}

TEST(ParticleUplinkCannonUpdateTest, TheSaveRoundTripsInEveryPhaseAndContinuesWithEqualCRCs)
{
    // Kept outside the loop and ahead of the bench, because each run builds its own harnesses and
    // they share these.
    SpecialPowerStore powers;
    ScienceStore sciences;
    Tests::ScopedBoneTable bones;
    Tests::addUplinkBones(bones, "Uplink", 16);
    // Charging, ready, the beam's arrival, mid-sweep, the shrinking beam.
    for (const auto& [frames, fire] : {std::pair{100u, false}, std::pair{178u, false}, std::pair{25u, true},
                                       std::pair{150u, true}, std::pair{FIRING + TRAVEL + 10, true}}) {
        SCOPED_TRACE(testing::Message() << frames << " frames, firing " << fire);
        Tests::checkSaveRoundTrip(uplinkBench(frames, fire));
    }
}

TEST(ParticleUplinkCannonUpdateTest, TheSaveDropsClientIdsReadsOlderVersionsAndRefusesBadStates)
{
    UplinkWorld world;
    const uint32_t fired = world.fireAt({100.0f, 0.0f, 0.0f});
    // The last frame run is fired + 59, the last one before the beam is fully grown at 60. The
    // search below looks for the growing state, so this frame and that search belong together.
    world.runTo(fired + 60);
    ParticleUplinkCannonUpdate& uplink = world.uplink();
    const std::vector<uint8_t> saved = Tests::savedBytes(uplink);
    // The status and beam state words (found by their values) follow UpdateModule's part; after them
    // the reserved word, then 16 + 16 + 2 + 2 client ids.
    size_t at = saved.size();
    // Goes byte by byte, since the fields need not be aligned; memcpy reads them at any address.
    // If nothing matches, at stays the size of the save and the assert after the loop fails.
    for (size_t i = 0; i + 8 <= saved.size(); ++i) {
        int32_t s = 0, b = 0;
        std::memcpy(&s, &saved[i], 4);
        std::memcpy(&b, &saved[i + 4], 4);
        if (s == UPLINK_FIRING && b == UPLINK_BEAM_GROWING) {
            at = i;
            break;
        }
    }
    ASSERT_LT(at + 12 + 36 * 4, saved.size());
    // Skips three words of 4 bytes: the status, the beam state and the reserved one. The 36 ids
    // then take 144 bytes.
    const size_t idsAt = at + 12;
    for (size_t i = idsAt; i < idsAt + 36 * 4; ++i)
        ASSERT_EQ(saved[i], 0u) << "client id byte " << i - idsAt;

    std::vector<uint8_t> withIds = saved;
    for (size_t i = idsAt; i < idsAt + 36 * 4; ++i)
        withIds[i] = 0x5A;
    // Ids from a save belong to a client that no longer exists, so whatever stands there must be
    // read over and not kept. Saving again has to give zeros in their place.
    world.load(withIds);
    EXPECT_EQ(Tests::savedBytes(uplink), saved) << "loaded client ids are dropped";

    // Version 2 lacks the steering and waypoint fields (the last 6 bytes), version 1 also the fire
    // end (the 4 bytes before the two steering frames), which it derives from TotalFiringTime.
    std::vector<uint8_t> version2(saved.begin(), saved.end() - 6);
    // The first byte is the version. It has to be lowered along with the cut, or the load would
    // expect the fields that were removed.
    version2[0] = 2;
    std::vector<uint8_t> version1 = version2;
    // In the version 2 bytes the two steering frames are the last 8, so the fire end is the 4
    // bytes from 12 to 8 before the end.
    version1.erase(version1.end() - 12, version1.end() - 8);
    version1[0] = 1;
    for (const std::vector<uint8_t>* older : {&version2, &version1}) {
        // First the live cannon is made to differ from the save in just the fields the older
        // versions lack: steered, and with its fire end moved. A load that left them alone would
        // show up below.
        const Coord3D away = DamageTestHarness::at({100.0f, 300.0f, 0.0f});
        uplink.setSpecialPowerOverridableDestination(&away);
        world.building->setDisabledUntil(DISABLED_EMP, world.harness.frame() + 5);
        world.step(); // the EMP moves the fire end
        world.load(*older);
        // Version 2 stores the fire end. Version 1 has to arrive at the same frame by adding
        // TotalFiringTime, 300 frames, to the fire frame.
        EXPECT_EQ(uplink.getFireEnd(), fired + FIRING) << "version " << int((*older)[0]);
        world.runTo(world.harness.frame() + 10);
        // Steered, it would have gone 10 towards the order; the sweep keeps it on the target's line.
        EXPECT_LT(world.beamOffset().y, 1.0f) << "version " << int((*older)[0]) << ": not steered";
    }

    struct Bad {
        size_t offset;
        int32_t value;
    };
    // Offset 0 is the status and 4 the beam state. Each is tried above its range and below zero,
    // as a negative number would slip past a check of the upper end alone.
    for (const Bad bad : {Bad{0, 9}, Bad{0, -1}, Bad{4, 4}, Bad{4, -1}}) {
        std::vector<uint8_t> bytes = saved;
        std::memcpy(&bytes[at + bad.offset], &bad.value, 4);
        EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(uplink, bytes); }), XFER_STATUS_BAD_VALUE)
            << (bad.offset == 0 ? "status " : "beam state ") << bad.value;
    }
}

// The damage every tank took, frame by frame, while a swept beam crosses a row of ten.
std::vector<std::tuple<uint32_t, ObjectID, float>> damageLogOfASweep(bool recordingClient, bool hidden)
{
    // The sweep runs from 280 - 200 = 80 to 280 + 200 = 480, so it covers the tanks from 100 to
    // 460. Zero amplitude keeps it on their line, and 40 pulses spread hits over the row.
    UplinkWorld world("    SwathOfDeathDistance = 400\n    SwathOfDeathAmplitude = 0\n    TotalDamagePulses = 40\n");
    // Held by pointer so that a run can go without any client at all, not merely with one that
    // draws nothing.
    std::unique_ptr<RecordingUplinkClient> client =
        recordingClient ? std::make_unique<RecordingUplinkClient>() : nullptr;
    std::vector<Object*> tanks;
    for (int i = 0; i < 10; ++i)
        tanks.push_back(world.harness.place("Tank", 2, {100.0f + 40.0f * static_cast<float>(i), 0.0f, 0.0f}));
    if (hidden)
        world.setLocalShroudStatus(3);
    world.runTo(READY_FRAME + 1);
    const Coord3D target = DamageTestHarness::at({280.0f, 0.0f, 0.0f});
    EXPECT_TRUE(world.fireByScript(&target, nullptr));
    std::vector<std::tuple<uint32_t, ObjectID, float>> log;
    // How many of each tank's hits are already in the log, so that a frame adds only its new ones
    // and stamps them with its own number.
    std::vector<size_t> seen(tanks.size(), 0);
    // The beam is gone after 360 frames, so 420 take in the whole firing.
    for (int frame = 0; frame < 420; ++frame) {
        world.step();
        for (size_t i = 0; i < tanks.size(); ++i) {
            const auto& received = DamageTestHarness::body(tanks[i])->received;
            for (; seen[i] < received.size(); ++seen[i])
                log.emplace_back(world.harness.frame(), tanks[i]->getID(), received[seen[i]].in.amount);
        }
    }
    if (recordingClient) {
        EXPECT_GT(client->calls, 0) << "the recording client was asked to draw";
    }
    return log;
}

TEST(UplinkBeam, DamageLogIsTheSameWithoutADisplay)
{
    const auto drawn = damageLogOfASweep(true, false);
    // Three empty logs would be equal as well; this makes sure there is damage to compare.
    ASSERT_GE(drawn.size(), 10u) << "the beam reaches the tanks";
    // The tuples are compared exactly, floats included: the frame, the order and the amount of
    // each hit must agree, with no tolerance.
    EXPECT_EQ(damageLogOfASweep(false, false), drawn) << "without a client";
    EXPECT_EQ(damageLogOfASweep(true, true), drawn) << "with the building hidden from the local player";
}

TEST(UplinkBeam, TheDamageRadiusFollowsTheLogicWidthCurve)
{
    UplinkWorld world;
    const uint32_t fired = world.fireAt({100.0f, 0.0f, 0.0f});
    const uint32_t ground = fired + TRAVEL;
    struct Point {
        uint32_t frame;
        float width;
    };
    // Growing over 30 frames from the arrival, full while firing, shrinking after the firing's end
    // and the travel time.
    for (const Point point : {Point{ground + 15, 0.5f}, Point{ground + 30, 1.0f}, Point{fired + FIRING, 1.0f},
                              Point{fired + FIRING + TRAVEL + 15, 0.5f}}) {
        // Stops before the point's own frame has run, as the width is worked out for the current
        // frame number; the step below then runs that frame.
        world.runTo(point.frame);
        EXPECT_NEAR(world.uplink().currentBeamWidth(), point.width, 1e-5f) << "frame " << point.frame - fired;
        world.step();
    }
}

} // namespace
