// Airfield aircraft on a real grid: orders to parked and flying aircraft, the lock-on window and
// its cursor requests, the idle return and re-arming (with two racks: only once both are empty),
// the runway states' rules and the saves.
//
// The grid harness keeps every body on the ground, so "flying" here is the module's FLYING flag
// with the aircraft held at a height, not a flight.

#include "GameEngine/GameLogic/Object/Update/JetAIUpdate.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/GameLogic/Object/Behavior/ParkingPlaceBehavior.h"
#include "GameEngine/GameLogic/Object/Update/JetAIStates.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/AirfieldFixtures.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/MovementHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// The client's end of the lock-on cursor, recorded.
class CursorLog : public RecordingClient {
public:
    void aircraftLockonCursor(ObjectID aircraft, const AircraftLockonCursor& look) override
    {
        looks.push_back({aircraft, look});
    }
    void aircraftLockonCursorEnd(ObjectID aircraft) override { ends.push_back(aircraft); }
    std::vector<std::pair<ObjectID, AircraftLockonCursor>> looks;
    std::vector<ObjectID> ends;
};

std::string aircraftType(const char* name, const char* kinds, const std::string& jetLines)
{
    return std::string("Object ") + name + "\n  KindOf = " + kinds +
           "\n  VisionRange = 100\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "  Behavior = JetAIUpdate ModuleTag_AI\n" +
           jetLines + "  End\n  Locomotor = SET_NORMAL Wings\n  Locomotor = SET_TAXIING Tracks\nEnd\n";
}

class JetWorld : public ::testing::Test {
protected:
    // "Jet" with `jetLines`, "Heli" with `heliLines` and "PlainJet" with the defaults.
    explicit JetWorld(const std::string& jetLines = "", const std::string& heliLines = "    NeedsRunway = No\n")
    {
        addAirfieldBones(bones, "Airfield");
        // Bodies with health, the airfield's modules and the aircraft's AI are the real ones; the
        // grid's physics stays the harness's.
        for (const char* kind : {"ActiveBody", "ProductionUpdate", "ParkingPlaceBehavior"})
            useLogicModuleKind(m.h.logic.modules, kind);
        useLogicModuleKind(m.h.logic.modules, "JetAIUpdate");
        m.h.logic.load(airfieldDefinitions() + aircraftType("Jet", "AIRCRAFT VEHICLE", jetLines) +
                       aircraftType("Heli", "AIRCRAFT VEHICLE PRODUCED_AT_HELIPAD", heliLines) +
                       aircraftType("PlainJet", "AIRCRAFT VEHICLE", "") +
                       "Object Cursor\n  KindOf = IGNORED_IN_GUI\nEnd\n"
                       "Object Attacker\n  KindOf = VEHICLE\n  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n");
        m.setFlatMap(60, 60);
    }

    Object* placeAirfield(float x = 200.0f, float y = 200.0f)
    {
        Object* airfield = m.h.logic.create("Airfield", m.h.logic.players.player(0).getDefaultTeam());
        airfield->setPosition({x, y, 0.0f});
        return airfield;
    }
    static ParkingPlaceBehavior& parking(Object* airfield)
    {
        return *DamageTestHarness::module<ParkingPlaceBehavior>(airfield);
    }

    // An aircraft at (x, y, z); with `airfield` it is that airfield's and holds a space there
    // (parked), without it it starts flying.
    JetAIUpdate& aircraft(const char* type, Object* airfield, float x = 100.0f, float y = 100.0f, float z = 0.0f)
    {
        Object* object = m.h.logic.create(type, m.h.logic.players.player(0).getDefaultTeam());
        object->setPosition({x, y, z});
        JetAIUpdate* jet = jetAIOf(object);
        EXPECT_NE(jet, nullptr);
        if (airfield != nullptr) {
            object->setProducer(airfield);
            EXPECT_TRUE(parking(airfield).reserveSpace(object->getID(), 0.0f, nullptr));
        }
        return *jet;
    }
    // A flying aircraft whose airfield is `airfield` (given after its first update).
    JetAIUpdate& flying(const char* type, Object* airfield)
    {
        JetAIUpdate& jet = aircraft(type, nullptr, 100.0f, 100.0f, 40.0f);
        // A module created during a frame first runs in the frame after the next.
        for (int n = 0; n < 3 && !jet.testFlag(JetAIUpdate::INITIALIZED); ++n)
            m.step();
        EXPECT_TRUE(jet.testFlag(JetAIUpdate::FLYING));
        lift(jet);
        jet.getObject()->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
        if (airfield != nullptr)
            jet.getObject()->setProducer(airfield);
        return jet;
    }
    // The grid's bodies stay on the ground; an aircraft asked about its height is put back up.
    static void lift(JetAIUpdate& jet)
    {
        const Coord3D at = *jet.getObject()->getPosition();
        jet.getObject()->setPosition({at.x, at.y, 40.0f});
    }
    // A unit to aim at the aircraft (of a type read with the real body).
    Object& attacker(float x, float y)
    {
        Object* object = m.h.logic.create("Attacker", m.h.logic.players.player(1).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return *object;
    }
    std::size_t objectCount() const
    {
        std::size_t count = 0;
        for (Object* object = m.h.logic.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            ++count;
        return count;
    }
    static void order(JetAIUpdate& jet, AICommandType kind, Object* target = nullptr, Coord3D position = {})
    {
        AICommandRecord command(kind, CMD_FROM_PLAYER);
        command.object = target;
        command.position = position;
        jet.dispatchCommand(command);
    }
    void run(int frames)
    {
        for (int n = 0; n < frames; ++n)
            m.step();
    }

    ScopedBoneTable bones;
    MovementHarness m;
    ActionManager actions;
};

// --- Orders ---

class JetOrdersTest : public JetWorld {};

TEST_F(JetOrdersTest, IdleSendsAFlyingJetHomeAndLeavesAHelicopterHovering)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& jet = flying("Jet", airfield);
    order(jet, AICMD_IDLE);
    EXPECT_EQ(jet.stateId(), 1011u) << "home to land";
    EXPECT_EQ(jet.getLastCommandSource(), CMD_FROM_AI);

    JetAIUpdate& heli = flying("Heli", airfield);
    order(heli, AICMD_IDLE);
    EXPECT_EQ(heli.stateId(), static_cast<uint32_t>(AI_IDLE)) << "a helicopter hovers";
}

TEST_F(JetOrdersTest, AParkedJetTakesOffFirstAndTheLatestOrderWaits)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& jet = aircraft("Jet", airfield);
    order(jet, AICMD_MOVE_TO_POSITION, nullptr, {300.0f, 300.0f, 0.0f});
    EXPECT_FALSE(jet.testFlag(JetAIUpdate::FLYING)) << "the space held decides: parked";
    EXPECT_EQ(jet.stateId(), 1002u);
    EXPECT_EQ(jet.pendingCommandKind(), AICMD_MOVE_TO_POSITION);
    EXPECT_FALSE(jet.isIdle()) << "an order waits";

    // During the take-off a second order replaces the stored one and waits too.
    ASSERT_TRUE(jet.testFlag(JetAIUpdate::TAKING_OFF));
    order(jet, AICMD_MOVE_TO_POSITION, nullptr, {320.0f, 100.0f, 0.0f});
    EXPECT_EQ(jet.pendingCommandKind(), AICMD_MOVE_TO_POSITION);
    EXPECT_EQ(jet.stateId(), 1002u);
    EXPECT_EQ(jet.getStoredCommand().position.x, 320.0f);

    // The airfield is sold: the outbound states succeed at once, the jet idles in the air and the
    // stored order runs.
    airfield->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), true);
    run(3);
    EXPECT_TRUE(jet.testFlag(JetAIUpdate::FLYING));
    EXPECT_EQ(jet.pendingCommandKind(), -1);
    EXPECT_EQ(jet.stateId(), static_cast<uint32_t>(AI_MOVE_TO));
    EXPECT_EQ(jet.getStateMachine()->getGoalPosition()->x, 320.0f);
}

TEST_F(JetOrdersTest, EnterOrdersToTheOwnOrAFullAirfieldChangeNothing)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& parked = aircraft("Jet", airfield);
    order(parked, AICMD_ENTER, airfield);
    EXPECT_EQ(parked.stateId(), static_cast<uint32_t>(AI_IDLE)) << "already there";
    EXPECT_EQ(parked.pendingCommandKind(), -1);

    // A flying jet sent to a full airfield keeps its own.
    Object* full = placeAirfield(400.0f, 200.0f);
    for (int n = 0; n < 4; ++n)
        aircraft("PlainJet", full, 300.0f + 10.0f * static_cast<float>(n), 100.0f);
    JetAIUpdate& jet = flying("Jet", airfield);
    order(jet, AICMD_ENTER, full);
    EXPECT_EQ(jet.getObject()->getProducerID(), airfield->getID());
    EXPECT_NE(jet.stateId(), 1011u);

    // One with a free space takes it and flies there.
    Object* other = placeAirfield(200.0f, 400.0f);
    order(jet, AICMD_ENTER, other);
    EXPECT_EQ(jet.getObject()->getProducerID(), other->getID());
    EXPECT_TRUE(parking(other).hasReservedSpace(jet.getObject()->getID()));
    EXPECT_EQ(jet.stateId(), 1011u);
}

TEST_F(JetOrdersTest, AHelicopterSentToAnAirfieldFliesToASpotNearIt)
{
    Object* home = placeAirfield();
    Object* other = placeAirfield(400.0f, 400.0f);
    JetAIUpdate& heli = flying("Heli", home);
    DamageInfo damage; // only a damaged aircraft is sent to be repaired
    damage.in.damageType = DAMAGE_UNRESISTABLE;
    damage.in.amount = 10.0f;
    heli.getObject()->attemptDamage(damage);
    order(heli, AICMD_GET_REPAIRED, other);
    EXPECT_EQ(heli.getObject()->getProducerID(), other->getID());
    EXPECT_EQ(heli.stateId(), 1011u);
    const Coord3D& spot = heli.getLandingSpot();
    const float reach = 10.0f * other->getGeometryInfo().getBoundingCircleRadius();
    EXPECT_LE(std::hypot(spot.x - 400.0f, spot.y - 400.0f), reach) << "within ten radii of the airfield";
}

// --- Lock-on ---

class JetLockonTest : public JetWorld {
protected:
    JetLockonTest() : JetWorld("    LockonTime = 1000\n    LockonCursor = Cursor\n    LockonBlinky = Yes\n") {}
};

TEST_F(JetLockonTest, TheFirstAttackerStartsAWindowOfThirtyFrames)
{
    CursorLog log;
    m.h.logic.queue.setTarget(&log);
    JetAIUpdate& jet = flying("Jet", nullptr);
    Object& first = attacker(300.0f, 300.0f);
    Object& second = attacker(320.0f, 300.0f);
    const std::size_t objects = objectCount();

    const uint32_t start = m.frame();
    jet.notifyTargetedBy(&first, true);
    EXPECT_EQ(jet.getLockonEndFrame(), start + 30);
    run(10);
    jet.notifyTargetedBy(&second, true);
    EXPECT_EQ(jet.getLockonEndFrame(), start + 30) << "a second attacker does not extend it";
    while (m.frame() < start + 29) {
        EXPECT_TRUE(jet.asksAttackersToHoldFire()) << m.frame() - start;
        m.step();
    }
    EXPECT_TRUE(jet.asksAttackersToHoldFire());
    m.step();
    EXPECT_EQ(m.frame(), start + 30);
    EXPECT_FALSE(jet.asksAttackersToHoldFire()) << "aims complete from start + 30";
    m.step();

    // The cursor lived only in the requests: looks for this aircraft, one end, no new object.
    EXPECT_EQ(objectCount(), objects);
    ASSERT_FALSE(log.looks.empty());
    for (const auto& [id, look] : log.looks) {
        EXPECT_EQ(id, jet.getObject()->getID());
        EXPECT_EQ(std::string(look.cursorTemplate.str()), "Cursor");
    }
    bool blinked = false;
    for (const auto& entry : log.looks)
        blinked = blinked || !entry.second.shown;
    EXPECT_TRUE(blinked) << "a blinking cursor is hidden between ticks";
    EXPECT_EQ(log.ends, std::vector<ObjectID>{jet.getObject()->getID()});
    m.h.logic.queue.setTarget(&m.h.logic.client);
}

TEST_F(JetLockonTest, LockonTimeZeroTracksNothing)
{
    JetAIUpdate& jet = flying("PlainJet", nullptr);
    Object& aiming = attacker(300.0f, 300.0f);
    jet.notifyTargetedBy(&aiming, true);
    EXPECT_TRUE(jet.getAimingAttackers().empty());
    EXPECT_EQ(jet.getLockonEndFrame(), 0u);
    EXPECT_FALSE(jet.asksAttackersToHoldFire());
}

// --- Idle return and re-arming ---

class JetIdleAndRearmTest : public JetWorld {
protected:
    JetIdleAndRearmTest() : JetWorld("    ReturnToBaseIdleTime = 10000\n") {}
};

TEST_F(JetIdleAndRearmTest, WithoutAnIdleTimeAFlyingJetStaysOut)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& jet = flying("PlainJet", airfield);
    run(400);
    EXPECT_EQ(jet.stateId(), static_cast<uint32_t>(AI_IDLE));
    EXPECT_EQ(jet.getReturnToBaseFrame(), 0u);
}

TEST_F(JetIdleAndRearmTest, TenSecondsIdleSendsAJetHomeAndAnOrderRestartsTheCount)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& jet = flying("Jet", airfield);
    const uint32_t firstDeadline = jet.getReturnToBaseFrame();
    ASSERT_NE(firstDeadline, 0u);
    run(150);
    // An order in between: its busy frames clear the count, which starts again once idle.
    order(jet, AICMD_BUSY);
    m.step();
    EXPECT_EQ(jet.getReturnToBaseFrame(), 0u);
    run(20);
    EXPECT_EQ(jet.getReturnToBaseFrame(), 0u);
    // Idle again (an idle order that keeps it out: the jet counts as not airborne for it).
    jet.getObject()->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), false);
    order(jet, AICMD_IDLE);
    for (int n = 0; n < 5 && jet.getReturnToBaseFrame() == 0; ++n)
        m.step();
    const uint32_t deadline = jet.getReturnToBaseFrame();
    ASSERT_NE(deadline, 0u);
    EXPECT_GE(deadline, firstDeadline + 170);
    while (m.frame() < deadline) {
        ASSERT_NE(jet.stateId(), 1011u) << m.frame();
        m.step();
    }
    m.step();
    EXPECT_EQ(jet.stateId(), 1011u) << "300 idle frames after the order";
}

TEST_F(JetIdleAndRearmTest, AParkedHelicopterTakesOffOnceHealed)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& heli = aircraft("Heli", airfield);
    Object& body = *heli.getObject();
    DamageInfo damage;
    damage.in.damageType = DAMAGE_UNRESISTABLE;
    damage.in.amount = 50.0f;
    body.attemptDamage(damage);
    run(5);
    EXPECT_FALSE(heli.testFlag(JetAIUpdate::FLYING)) << "hurt: stays parked on the repair list";
    EXPECT_EQ(heli.stateId(), static_cast<uint32_t>(AI_IDLE));

    DamageInfo healing;
    healing.in.damageType = DAMAGE_HEALING;
    healing.in.amount = 50.0f;
    body.getBodyModule()->attemptHealing(healing);
    ASSERT_EQ(body.getBodyModule()->getHealth(), 100.0f);
    run(2);
    EXPECT_TRUE(heli.testFlag(JetAIUpdate::FLYING)) << "healed: it lifts off by itself";
    EXPECT_TRUE(heli.stateId() == 1005u || heli.stateId() == static_cast<uint32_t>(AI_IDLE)) << heli.stateId();
}

// --- Re-arming with two racks ---

// "ArmedJet": two missile racks, both reloaded only at the airfield.
class JetTwoRacksTest : public JetWorld {
protected:
    JetTwoRacksTest()
    {
        std::string message;
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(),
                                     "Weapon Rack\n  AttackRange = 150.0\n  DelayBetweenShots = 500\n  ClipSize = 2\n"
                                     "  ClipReloadTime = 4000\n  AutoReloadsClip = RETURN_TO_BASE\nEnd\n",
                                     &message, INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        weapons.postProcessLoad();
        std::string armed = aircraftType("ArmedJet", "AIRCRAFT VEHICLE", "");
        armed.insert(armed.size() - 4, "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rack\n"
                                       "    Weapon = SECONDARY Rack\n  End\n");
        m.h.logic.load(armed);
    }
    WeaponStore weapons;
};

TEST_F(JetTwoRacksTest, AFlyingJetTurnsHomeToReArmOnlyOnceBothRacksAreEmpty)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& jet = flying("ArmedJet", airfield);
    const WeaponSet* set = jet.getObject()->getWeaponSet();
    Weapon* primary = set->weaponInSlot(PRIMARY_WEAPON);
    Weapon* secondary = set->weaponInSlot(SECONDARY_WEAPON);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    ASSERT_EQ(primary->getTemplate()->getReloadType(), RETURN_TO_BASE_TO_RELOAD);

    primary->setClipPercentFull(0.0f, true);
    run(30);
    EXPECT_NE(jet.stateId(), static_cast<uint32_t>(JET_RETURN_FOR_LANDING)) << "the second rack still holds 2 rounds";
    EXPECT_FALSE(jet.testFlag(JetAIUpdate::RETURNING_FOR_AMMO));

    secondary->setClipPercentFull(0.0f, true);
    run(2);
    EXPECT_EQ(jet.stateId(), static_cast<uint32_t>(JET_RETURN_FOR_LANDING));
    EXPECT_TRUE(jet.testFlag(JetAIUpdate::RETURNING_FOR_AMMO));
}

// --- Runway states ---

class RunwayStatesTest : public JetWorld {
protected:
    RunwayStatesTest() : JetWorld("    OutOfAmmoDamagePerSecond = 10%\n") {}
};

TEST_F(RunwayStatesTest, TheLiftRampIsFiniteForEveryDivisor)
{
    // Speed ramp: half the speed for full lift.
    EXPECT_FLOAT_EQ(takeoffLiftCap(10.0f, 20.0f, 0.5f, 5.0f, 0.0f, 100.0f), 5.0f);
    // Distance ramp: (1 - 25 / 100)^2 = 0.5625.
    EXPECT_FLOAT_EQ(takeoffLiftCap(10.0f, 20.0f, 0.0f, 0.0f, 25.0f, 100.0f), 5.625f);
    const struct {
        float maxSpeed, speedRamp, runwayLength;
    } zeroes[] = {{0.0f, 0.5f, 100.0f}, {20.0f, 0.0f, 0.0f}, {-1.0f, 0.5f, 100.0f}, {20.0f, 0.0f, -5.0f}};
    for (const auto& z : zeroes) {
        const float cap = takeoffLiftCap(10.0f, z.maxSpeed, z.speedRamp, 3.0f, 40.0f, z.runwayLength);
        EXPECT_TRUE(std::isfinite(cap));
        EXPECT_FLOAT_EQ(cap, 10.0f) << "a divisor not above 0 gives full lift";
    }
}

TEST_F(RunwayStatesTest, AParkingOrientationWithinPiOver128GivesNoCorner)
{
    ParkingPlaceInfo info;
    info.parkingPosition = {0.0f, 0.0f, 0.0f};
    info.parkingOrientation = 0.0f;
    Coord3D corner{};
    const struct {
        float angle;
        bool hasCorner;
    } cases[] = {{0.0f, false}, {0.0245f, false}, {-0.0245f, false}, {0.0247f, true}, {0.5f, true}};
    for (const auto& c : cases) {
        // The prep point 10 away in the direction `angle`, raised by 2.
        info.prepPosition = {10.0f * std::cos(c.angle), 10.0f * std::sin(c.angle), 2.0f};
        EXPECT_EQ(taxiCorner(info, corner), c.hasCorner) << c.angle;
        if (c.hasCorner) {
            // On the space's line (y 0) straight across from the prep point, halfway up.
            EXPECT_NEAR(corner.x, info.prepPosition.x, 1e-4f);
            EXPECT_NEAR(corner.y, 0.0f, 1e-4f);
            EXPECT_FLOAT_EQ(corner.z, 1.0f);
        }
    }
}

TEST_F(RunwayStatesTest, CirclingLosesATenthASecondAndLooksEveryThirtyFrames)
{
    Object* dead = placeAirfield();
    JetAIUpdate& jet = flying("Jet", dead);
    dead->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), true);
    jet.getStateMachine()->setState(JET_CIRCLING_DEAD_AIRFIELD);
    ASSERT_EQ(jet.stateId(), 1013u);
    const float before = jet.getObject()->getBodyModule()->getHealth();
    run(30);
    EXPECT_NEAR(before - jet.getObject()->getBodyModule()->getHealth(), 10.0f, 0.01f);
    EXPECT_EQ(jet.stateId(), 1013u) << "nothing found at the first search";

    Object* fresh = placeAirfield(400.0f, 400.0f);
    int found = -1;
    for (int n = 1; n <= 31 && found < 0; ++n) {
        m.step();
        if (jet.getObject()->getProducerID() == fresh->getID())
            found = n;
    }
    EXPECT_EQ(found, 30) << "the next search, 30 frames after the first";
}

TEST_F(RunwayStatesTest, TheSecondJetOnARunwayTaxisOneOrTwoFramesIntoTheFirstsPause)
{
    Object* airfield = placeAirfield();
    // Spaces 0 and 2 share the first runway; the jets stand on their spaces.
    JetAIUpdate& first = aircraft("PlainJet", airfield);
    JetAIUpdate& other = aircraft("PlainJet", airfield);
    JetAIUpdate& second = aircraft("PlainJet", airfield);
    ASSERT_EQ(parking(airfield).getSpaceIndex(second.getObject()->getID()), 2);
    for (JetAIUpdate* jet : {&first, &other, &second}) {
        ParkingPlaceInfo info;
        parking(airfield).calcPPInfo(jet->getObject()->getID(), info);
        jet->getObject()->setPosition(info.parkingPosition);
        jet->getObject()->setFacingAngle(info.parkingOrientation);
    }
    run(2);
    order(first, AICMD_MOVE_TO_POSITION, nullptr, {500.0f, 500.0f, 0.0f});
    m.step();
    order(second, AICMD_MOVE_TO_POSITION, nullptr, {500.0f, 500.0f, 0.0f});
    int pauseFrame = -1;
    int taxiFrame = -1;
    for (int n = 0; n < 600 && (pauseFrame < 0 || taxiFrame < 0); ++n) {
        m.step();
        if (pauseFrame < 0 && first.stateId() == 1004u)
            pauseFrame = n;
        if (taxiFrame < 0 && second.stateId() == 1003u)
            taxiFrame = n;
        if (pauseFrame < 0) {
            ASSERT_NE(second.stateId(), 1003u) << "the second waits while the first taxis";
        }
    }
    ASSERT_GE(pauseFrame, 0) << "the first reaches its runway";
    ASSERT_GE(taxiFrame, 0);
    // The pause's first update comes the frame after it was entered; the runway is handed on one
    // frame later and the second jet takes it at its next update: one or two frames into the pause.
    EXPECT_GE(taxiFrame - pauseFrame - 1, 1);
    EXPECT_LE(taxiFrame - pauseFrame - 1, 2);
}

// --- Saves ---

class JetSaveTest : public JetWorld {
protected:
    JetSaveTest() : JetWorld("    LockonTime = 1000\n") {}
};

TEST_F(JetSaveTest, RoundTripAndVersionOne)
{
    Object* airfield = placeAirfield();
    JetAIUpdate& jet = aircraft("Jet", airfield);
    order(jet, AICMD_MOVE_TO_POSITION, nullptr, {300.0f, 300.0f, 0.0f});
    run(3);
    const std::vector<uint8_t> saved = savedBytes([&](Xfer& xfer) { jet.xfer(xfer); });
    JetAIUpdate& copy = aircraft("Jet", airfield, 120.0f, 100.0f);
    loadBytes(saved, [&](Xfer& xfer) { copy.xfer(xfer); });
    EXPECT_EQ(savedBytes([&](Xfer& xfer) { copy.xfer(xfer); }), saved);
    EXPECT_EQ(copy.getFlags(), jet.getFlags());

    // Version 1 ends with the flags and derives the ambient sound: off for a parked jet, on for a
    // helicopter. The parked jet's save: the version byte, then the rest up to the flags.
    JetAIUpdate& parked = aircraft("Jet", airfield, 140.0f, 100.0f);
    JetAIUpdate& heli = aircraft("Heli", airfield, 160.0f, 100.0f);
    run(2);
    for (JetAIUpdate* subject : {&parked, &heli}) {
        std::vector<uint8_t> bytes = savedBytes([&](Xfer& xfer) { subject->xfer(xfer); });
        bytes[0] = 1;
        bytes.resize(bytes.size() - 13); // ambient on (1) and the landing spot (12)
        JetAIUpdate& loaded = aircraft(subject == &heli ? "Heli" : "Jet", nullptr, 180.0f, 120.0f);
        loadBytes(bytes, [&](Xfer& xfer) { loaded.xfer(xfer); });
        EXPECT_EQ(loaded.isAmbientOn(), subject == &heli) << (subject == &heli ? "helicopter" : "parked jet");
    }
}

TEST_F(JetSaveTest, RefusesUnknownFlags)
{
    JetAIUpdate& jet = flying("Jet", nullptr);
    const std::vector<uint8_t> saved = savedBytes([&](Xfer& xfer) { jet.xfer(xfer); });
    JetAIUpdate& copy = aircraft("Jet", nullptr, 150.0f, 150.0f);
    // The flags stand 17 bytes from the end: flags (4), ambient on (1), landing spot (12).
    std::vector<uint8_t> bytes = saved;
    bytes[bytes.size() - 17 + 1] |= 0x02; // bit 9: unknown
    XferStatus status = XFER_STATUS_OK;
    try {
        loadBytes(bytes, [&](Xfer& xfer) { copy.xfer(xfer); });
    } catch (XferStatus thrown) {
        status = thrown;
    }
    EXPECT_EQ(status, XFER_STATUS_BAD_VALUE) << "unknown flag bit";
}

TEST_F(JetSaveTest, AnAttackerThatNamesNothingIsRefused)
{
    JetAIUpdate& jet = flying("Jet", nullptr);
    Object& aiming = attacker(300.0f, 300.0f);
    jet.notifyTargetedBy(&aiming, true);
    const std::vector<uint8_t> withAttacker = savedBytes([&](Xfer& xfer) { jet.xfer(xfer); });
    m.h.logic.logic.destroyObject(&aiming);
    run(1);
    // The attacker is gone: it is written as no object and loads again.
    const std::vector<uint8_t> gone = savedBytes([&](Xfer& xfer) { jet.xfer(xfer); });
    JetAIUpdate& copy = aircraft("Jet", nullptr, 150.0f, 150.0f);
    loadBytes(gone, [&](Xfer& xfer) { copy.xfer(xfer); });
    EXPECT_NO_THROW(copy.loadPostProcess());
    EXPECT_EQ(copy.getAimingAttackers().size(), 1u) << "the list keeps its length";

    loadBytes(withAttacker, [&](Xfer& xfer) { copy.xfer(xfer); });
    XferStatus status = XFER_STATUS_OK;
    try {
        copy.loadPostProcess();
    } catch (XferStatus thrown) {
        status = thrown;
    }
    EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
}

} // namespace
