// Dead buildings going down: the collapse into the ground and the topple onto the side, with their
// die conditions, draws, crushing weapon and saves.

#include "GameEngine/GameLogic/Object/Update/StructureCollapseUpdate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/StructureToppleUpdate.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Tests::DamageTestHarness;

// The tests depend on these numbers: the Workshop is 20 high, the Silo and the Tower 60, and equal
// minimum and maximum delays leave nothing to chance. The Shed's DeathTypes start from NONE and
// add only CRUSHED, so an ordinary death must not collapse it. The Tower names a weapon that this
// text does not define, and its exempt status covers the time it is being built.
const char* const BUILDINGS =
    "Weapon CrushWeapon\n  PrimaryDamage = 50\n  PrimaryDamageRadius = 30\n  AttackRange = 10\n"
    "  DamageType = CRUSH\n  AntiGround = Yes\nEnd\n"
    "Object Workshop\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 30\n"
    "  GeometryMinorRadius = 40\n  GeometryHeight = 20\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = StructureCollapseUpdate ModuleTag_Collapse\n    MinCollapseDelay = 100\n    MaxCollapseDelay = 100\n"
    "    MinBurstDelay = 60\n    MaxBurstDelay = 60\n    MaxShudder = 2\n    BigBurstFrequency = 1\n"
    "    FXList = INITIAL FX_Start\n    FXList = BURST FX_Big\n    FXList = FINAL FX_Down\n  End\nEnd\n"
    "Object Shed\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryHeight = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = StructureCollapseUpdate ModuleTag_Collapse\n    DeathTypes = NONE +CRUSHED\n"
    "    FXList = INITIAL FX_Start\n  End\nEnd\n"
    "Object Silo\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 60\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = StructureToppleUpdate ModuleTag_Topple\n    MinToppleDelay = 100\n    MaxToppleDelay = 100\n"
    "    StructuralDecay = 0.9\n    ToppleStartFX = FX_Start\n    ToppleDoneFX = FX_Down\n"
    "    AngleFX = 45 FX_Half\n    CrushingWeaponName = CrushWeapon\n    CrushingFX = FX_Crush\n  End\nEnd\n"
    "Object Tower\n  KindOf = STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 60\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = StructureToppleUpdate ModuleTag_Topple\n    ExemptStatus = UNDER_CONSTRUCTION\n"
    "    ToppleStartFX = FX_Start\n    ToppleDoneFX = FX_Down\n    CrushingWeaponName = NoSuchWeapon\n  End\nEnd\n"
    "Object Tank\n  KindOf = VEHICLE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";

// One world per test: the harness with the types above loaded, and the global weapon store pointed
// at the harness's own. The destructor's body runs before the members are destroyed, so the global
// is put back while the harness's store still exists.
struct BuildingWorld {
    BuildingWorld() : previousWeapons(TheWeaponStore)
    {
        // The module kinds go in before the definitions, whose Behavior lines name them.
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(BUILDINGS);
        TheWeaponStore = &harness.weaponStore;
    }
    ~BuildingWorld() { TheWeaponStore = previousWeapons; }
    // Counts how often the named effect has played since the world was made, at a position or
    // otherwise. Effects wait in the queue until it is flushed, so a count taken without the flush
    // could miss the latest ones. Nothing here clears the lists, so a later count includes the
    // earlier effects.
    size_t effectsOf(const char* name)
    {
        harness.queue.flush();
        return std::count_if(harness.client.positionEffects.begin(), harness.client.positionEffects.end(),
                             [&](const auto& effect) { return effect.first == fx.fx(name); }) +
               std::count_if(harness.client.effects.begin(), harness.client.effects.end(),
                             [&](const auto& effect) { return effect.fx == fx.fx(name); });
    }
    // Deals 1000 explosion damage, ten times the health of the buildings here, so one call is
    // lethal. The death type alone decides whether a module with DeathTypes accepts the death.
    // Without a killer the source is id 9999, which stands for an object that no longer exists.
    void killFrom(Object* victim, const Object* killer, int32_t death = DEATH_NORMAL)
    {
        DamageInfo damage;
        damage.in.sourceID = killer != nullptr ? killer->getID() : static_cast<ObjectID>(9999);
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.deathType = death;
        damage.in.amount = 1000.0f;
        victim->attemptDamage(damage);
    }
    // Runs frames until the building killed `killer` lies as rubble (200 frames at most).
    StructureToppleUpdate& toppleToRest(Object* building, const Object* killer)
    {
        harness.runFrame();
        killFrom(building, killer);
        StructureToppleUpdate& topple = *DamageTestHarness::module<StructureToppleUpdate>(building);
        // The cap keeps a topple that never finishes from hanging the test. The module is returned
        // in either case, so callers check the state themselves.
        for (int frame = 0; frame < 200 && topple.getState() != StructureToppleUpdate::STRUCTURE_TOPPLE_DONE; ++frame)
            harness.runFrame();
        return topple;
    }
    Tests::NamedFXLists fx;
    DamageTestHarness harness;
    WeaponStore* previousWeapons;
};

template <typename Module>
Module* moduleOf(const Object* object)
{
    return DamageTestHarness::module<Module>(object);
}

bool hasCondition(const Object* object, const char* name)
{
    return object->getModelConditionFlags().test(ModelConditionFlags::bitOf(name));
}

// Covers both ways a death can be refused, by death type and by object status, and then an
// accepted death as the counterpart.
TEST(StructureCollapseUpdateTest, ARejectedDeathLeavesTheBuildingUntouchedAndAsleep)
{
    BuildingWorld world;
    Object* shed = world.harness.place("Shed", 0, {});
    Object* tower = world.harness.place("Tower", 0, {100.0f, 0.0f, 0.0f});
    // Set before the kill, because the death is judged with the status the tower has at that
    // moment.
    tower->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), true);
    world.killFrom(shed, nullptr, DEATH_NORMAL);  // only a crushing death collapses the shed
    world.killFrom(tower, nullptr, DEATH_NORMAL); // a tower under construction is exempt
    // Ten frames give a wrongly accepted death time to show itself as a state change or an effect.
    for (int frame = 0; frame < 10; ++frame)
        world.harness.runFrame();
    EXPECT_EQ(moduleOf<StructureCollapseUpdate>(shed)->getState(), StructureCollapseUpdate::COLLAPSE_IDLE);
    // A wake delay above a million frames stands for a module that sleeps until something wakes
    // it.
    EXPECT_GT(moduleOf<StructureCollapseUpdate>(shed)->getWakeFrameDelay(), 1000000);
    EXPECT_EQ(moduleOf<StructureToppleUpdate>(tower)->getState(), StructureToppleUpdate::STRUCTURE_TOPPLE_IDLE);
    EXPECT_GT(moduleOf<StructureToppleUpdate>(tower)->getWakeFrameDelay(), 1000000);
    // 0.001 is the tilt of a tower that has not begun to fall, so an unchanged value shows the
    // topple never started.
    EXPECT_FLOAT_EQ(moduleOf<StructureToppleUpdate>(tower)->getTiltAngle(), 0.001f);
    // Shed and Tower share this start effect, so a single zero covers both.
    EXPECT_EQ(world.effectsOf("FX_Start"), 0u);
    EXPECT_FALSE(hasCondition(shed, "POST_COLLAPSE"));

    // The first shed has already taken its lethal damage, so the accepted death needs a fresh one.
    Object* crushed = world.harness.place("Shed", 0, {0.0f, 100.0f, 0.0f});
    world.killFrom(crushed, nullptr, DEATH_CRUSHED);
    // No frame runs between the kill and this check: the module enters its waiting state within
    // the damage call itself.
    EXPECT_EQ(moduleOf<StructureCollapseUpdate>(crushed)->getState(), StructureCollapseUpdate::COLLAPSE_WAITING);
    EXPECT_EQ(world.effectsOf("FX_Start"), 1u) << "the accepted death plays its first phase";
}

TEST(StructureCollapseUpdateTest, ACollapseWaitsSinksFasterAndRestsAsRubble)
{
    BuildingWorld world;
    Object* workshop = world.harness.place("Workshop", 0, {});
    StructureCollapseUpdate& collapse = *moduleOf<StructureCollapseUpdate>(workshop);
    world.harness.runFrame();
    // Read just before the kill, since the collapse frame is counted from the frame of the death.
    const uint32_t death = world.harness.logic.getFrame();
    workshop->kill();
    EXPECT_EQ(collapse.getCollapseFrame(), death + 3) << "100 ms is 3 frames";
    EXPECT_EQ(world.effectsOf("FX_Start"), 1u);

    std::vector<float> depths;
    for (int frame = 0; frame < 40 && collapse.getState() != StructureCollapseUpdate::COLLAPSE_DONE; ++frame) {
        world.harness.runFrame();
        // Waiting frames are left out, so the first depth belongs to the frame that starts the
        // sinking and the last to the frame that ends it.
        if (collapse.getState() != StructureCollapseUpdate::COLLAPSE_WAITING)
            depths.push_back(collapse.getSinkDepth());
    }
    ASSERT_EQ(collapse.getState(), StructureCollapseUpdate::COLLAPSE_DONE);
    // Gravity -1 undamped: the depth falls by 0, 1, 2, 3 ... until the 20 high box is under.
    ASSERT_GE(depths.size(), 3u);
    // Compares two successive steps, so it holds wherever the series starts. Steps of 0, 1, 2, 3,
    // 4, 5 and 6 add up to 21: the roof is still showing at -15 and is under at -21, which the
    // next two checks bracket around -20.
    EXPECT_FLOAT_EQ(depths[1] - depths[2], 1.0f + (depths[0] - depths[1])) << "the sinking speeds up by gravity";
    EXPECT_LE(depths.back(), -20.0f);
    EXPECT_GT(depths[depths.size() - 2], -20.0f) << "done on the first frame the roof is under";
    EXPECT_EQ(world.effectsOf("FX_Down"), 1u);
    EXPECT_GE(world.effectsOf("FX_Big"), 2u) << "the start of the sinking and bursts of frequency 1 are big";
    EXPECT_TRUE(hasCondition(workshop, "POST_COLLAPSE"));
    // The finished look is POST_COLLAPSE alone; the separate RUBBLE condition must stay off.
    EXPECT_FALSE(hasCondition(workshop, "RUBBLE"));
    EXPECT_FALSE(workshop->testStatus(OBJECT_STATUS_DESTROYED)) << "the rubble stays";
    EXPECT_GT(collapse.getWakeFrameDelay(), 1000000) << "asleep for ever";
}

TEST(StructureCollapseUpdateTest, ReversedBurstDelaysDrawTheLogicGeneratorsValue)
{
    // The defaults 9999 and 0: whatever the logic generator's integer draw gives for that range, the
    // same on every peer.
    const char* const plain =
        "Object Hut\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n"
        "  Behavior = StructureCollapseUpdate ModuleTag_Collapse\n  End\nEnd\n";
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions(plain);
    Object* hut = harness.place("Hut", 0, {});
    harness.runFrame();
    // Seeded directly before the kill, so that draws made while placing the hut or running the
    // first frame cannot shift the sequence.
    seedLogicRandom(1234);
    hut->kill();
    const StructureCollapseUpdate& collapse = *moduleOf<StructureCollapseUpdate>(hut);
    uint32_t sinking = 0; // the frame whose update starts the sinking
    for (int frame = 0; frame < 3 && collapse.getState() == StructureCollapseUpdate::COLLAPSE_WAITING; ++frame) {
        // Read before the frame runs, so when the loop ends it holds the frame in which the module
        // left its waiting state. The burst delay is added to that frame.
        sinking = harness.logic.getFrame();
        harness.runFrame();
    }
    ASSERT_EQ(collapse.getState(), StructureCollapseUpdate::COLLAPSE_SINKING);
    seedLogicRandom(1234);
    // The replay makes the same calls in the same order as the module: first the collapse delay,
    // then the burst delay. Keeping the one-value draw means the test need not know whether such a
    // range advances the generator.
    getLogicRandomInt(0, 0); // the collapse delay
    const int expected = getLogicRandomInt(9999, 0);
    // The sum is unsigned, so even a negative draw would wrap the same way on both sides. The loop
    // stopped at the first sinking frame, before a later burst could replace the value.
    EXPECT_EQ(collapse.getNextBurstFrame(), sinking + static_cast<uint32_t>(expected));
}

TEST(StructureCollapseUpdateTest, AToppleFallsAwayFromTheKillerOrAnyWayWhenTheKillerIsGone)
{
    BuildingWorld world;
    Object* silo = world.harness.place("Silo", 0, {});
    const Object* tank = world.harness.place("Tank", 1, {-100.0f, 0.0f, 0.0f});
    world.harness.runFrame();
    world.killFrom(silo, tank);
    const Coord2D away = moduleOf<StructureToppleUpdate>(silo)->getDirection();
    // The tank stands at x = -100 and the silo at 0, so straight away is (1, 0). For a unit
    // vector, x above cos(pi/8), about 0.924, bounds the angle on both sides; the next check
    // confirms the length.
    EXPECT_GT(away.x, std::cos(PI / 8.0f) - 1e-4f) << "within pi/8 of straight away from the tank";
    EXPECT_NEAR(away.x * away.x + away.y * away.y, 1.0f, 1e-5f);
    const Coord3D& point = moduleOf<StructureToppleUpdate>(silo)->getTopplePoint();
    EXPECT_NEAR(std::hypot(point.x - silo->getPosition()->x, point.y - silo->getPosition()->y), 0.9f * 20.0f / 2.0f,
                1e-3f);

    Object* other = world.harness.place("Silo", 0, {0.0f, 200.0f, 0.0f});
    seedLogicRandom(99);
    world.killFrom(other, nullptr); // a killer id that names no object
    // Reseeding replays the module's draws: the delay, 3 to 3 frames for 100 ms, and then the
    // angle over a full turn. A changed draw order in the module has to be followed here.
    seedLogicRandom(99);
    getLogicRandomInt(3, 3); // the topple delay
    const float angle = getLogicRandomReal(0.0f, 2.0f * PI);
    const Coord2D random = moduleOf<StructureToppleUpdate>(other)->getDirection();
    EXPECT_NEAR(random.x, std::cos(angle), 1e-5f);
    EXPECT_NEAR(random.y, std::sin(angle), 1e-5f);
}

TEST(StructureCollapseUpdateTest, AToppleCrushesItsLandingStripAndLiesAsRubble)
{
    BuildingWorld world;
    Object* silo = world.harness.place("Silo", 0, {});
    const Object* killer = world.harness.place("Tank", 1, {-200.0f, 0.0f, 0.0f});
    StructureToppleUpdate& topple = world.toppleToRest(silo, killer);
    ASSERT_EQ(topple.getState(), StructureToppleUpdate::STRUCTURE_TOPPLE_DONE);
    // An exact quarter turn: the tilt must not stay wherever the last step's speed carried it.
    EXPECT_FLOAT_EQ(topple.getTiltAngle(), PI / 2.0f);
    // The weapon is fired (and its effect played) on strips 25 apart along the fall, out to about
    // the silo's height, each from one side of the strip to the other (half its width, 5); nothing
    // behind it.
    world.harness.queue.flush();
    const Coord2D fall = topple.getDirection();
    float farthest = 0.0f;
    size_t crushed = 0;
    for (const auto& [fx, point] : world.harness.client.positionEffects) {
        if (fx != world.fx.fx("FX_Crush"))
            continue;
        ++crushed;
        // The dot product with the unit fall direction gives the signed distance from the silo
        // along the fall. With a fall of (1, 0), a point 25 ahead and 5 to the side gives 25, so
        // the sideways offset drops out.
        const float along = (point.x - silo->getPosition()->x) * fall.x + (point.y - silo->getPosition()->y) * fall.y;
        EXPECT_GE(along, -5.01f);
        farthest = std::max(farthest, along);
    }
    EXPECT_GE(crushed, 6u);
    EXPECT_GT(farthest, 55.0f) << "the last strips reach the full height";
    EXPECT_LT(farthest, 80.0f);
    EXPECT_EQ(world.effectsOf("FX_Start"), 1u);
    EXPECT_EQ(world.effectsOf("FX_Half"), 1u) << "the angle effect plays once, as the tilt passes 45 degrees";
    EXPECT_EQ(world.effectsOf("FX_Down"), 1u);
    EXPECT_TRUE(hasCondition(silo, "POST_COLLAPSE"));
    EXPECT_FALSE(silo->testStatus(OBJECT_STATUS_DESTROYED));
}

TEST(StructureCollapseUpdateTest, AToppleWithoutItsCrushingWeaponStillFallsAndPlays)
{
    BuildingWorld world;
    Object* tower = world.harness.place("Tower", 0, {});
    // The tank is 30 away, within reach of a tower 60 high, and must keep its full health
    // whichever way the fall goes. With no killer, that direction is drawn at random.
    const Object* nearby = world.harness.place("Tank", 1, {30.0f, 0.0f, 0.0f});
    StructureToppleUpdate& topple = world.toppleToRest(tower, nullptr);
    EXPECT_EQ(topple.getState(), StructureToppleUpdate::STRUCTURE_TOPPLE_DONE);
    EXPECT_EQ(world.effectsOf("FX_Start"), 1u);
    EXPECT_EQ(world.effectsOf("FX_Down"), 1u);
    EXPECT_TRUE(hasCondition(tower, "POST_COLLAPSE"));
    EXPECT_FLOAT_EQ(nearby->getBodyModule()->getHealth(), 100.0f);
}

// --- Saves ---

TEST(StructureCollapseUpdateTest, BothKindsRoundTripTheirSaveMidFall)
{
    const struct {
        const char* type;
        const char* tag;
    } kinds[] = {{"Workshop", "ModuleTag_Collapse"}, {"Silo", "ModuleTag_Topple"}};
    for (const auto& kind : kinds) {
        Tests::ModuleBenchCase bench;
        bench.definitions = BUILDINGS;
        bench.typeName = kind.type;
        bench.moduleTag = kind.tag;
        // Killing the object first puts the module past its idle state, so the save carries a fall
        // in progress and not just starting values.
        bench.setup = [](DamageTestHarness&, Object& object) { object.kill(); };
        SCOPED_TRACE(kind.type);
        Tests::checkSaveRoundTrip(bench);
    }
}

// Overwrites the state inside a module's saved bytes and loads them back. `stateFromEnd` is the
// distance from the first byte of the state to the end of the save, so it includes the state's own
// four bytes.
template <typename Module>
void expectStateRefused(Module& module, size_t stateFromEnd, int32_t lastState)
{
    for (int32_t state : {-1, lastState + 1}) {
        // Saved afresh for each value, so the state is the only thing wrong with the bytes.
        std::vector<uint8_t> bytes = Tests::savedBytes(module);
        std::memcpy(bytes.data() + bytes.size() - stateFromEnd, &state, sizeof(state));
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(module, bytes); }), SAVE_CODE_INVALID_DATA) << state;
    }
    // The last legal state must load and read back. This also proves that the offset really hits
    // the state: with a wrong offset, the refusals above could come from some other field.
    std::vector<uint8_t> bytes = Tests::savedBytes(module);
    std::memcpy(bytes.data() + bytes.size() - stateFromEnd, &lastState, sizeof(lastState));
    Tests::loadBytes(module, bytes);
    EXPECT_EQ(module.getState(), lastState);
}

TEST(StructureCollapseUpdateTest, LoadRefusesAStateOutsideItsRange)
{
    BuildingWorld world;
    // After the state: the sink speed and depth; the angular speed, tilt, integrity, crush
    // progress, next burst frame and topple point.
    expectStateRefused(*moduleOf<StructureCollapseUpdate>(world.harness.place("Workshop", 0, {})), 12,
                       StructureCollapseUpdate::COLLAPSE_DONE);
    // 36 bytes are the state (4), five four-byte values (20) and the three coordinates of the
    // topple point (12). The collapse's 12 are the state, speed and depth. A field saved after the
    // state changes these numbers.
    expectStateRefused(*moduleOf<StructureToppleUpdate>(world.harness.place("Silo", 0, {})), 36,
                       StructureToppleUpdate::STRUCTURE_TOPPLE_DONE);
}

} // namespace
