// The collide modules: a crushing vehicle squishing infantry, a weapon fired on contact.

#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/GameLogic/Object/Collide/CollideModule.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// Named as the hijack kind: the squish test looks for a module of that name.
class HijackerUpdate : public BehaviorModule {
    // The first string is the module name, used by the definitions below and by the squish test.
    // The second names the memory pool, which needs a size row of its own before an instance can
    // be created.
    MODULE_GLUE_WITH_NAMES(HijackerUpdate, ModuleData, "HijackerUpdate", "TestHijackerUpdate")
public:
    HijackerUpdate(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
};

// Only the Tank has a CrusherLevel; the Jeep has the same box and physics without one, so the two
// differ in nothing else that matters to a squish. The Hijacker is a Trooper with an AI, to hold a
// goal, and the hijack module.
const char* const SquishTypes =
    "Object Trooper\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = SquishCollide ModuleTag_Squish\n  End\nEnd\n"
    "Object Hijacker\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 10\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n  Behavior = HijackerUpdate ModuleTag_Hijack\n  End\n"
    "  Behavior = SquishCollide ModuleTag_Squish\n  End\nEnd\n"
    "Object Tank\n  KindOf = VEHICLE\n  CrusherLevel = 2\n  Geometry = BOX\n  GeometryMajorRadius = 10\n"
    "  GeometryMinorRadius = 4\n  GeometryHeight = 8\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n"
    "Object Jeep\n  KindOf = VEHICLE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n"
    "  GeometryMinorRadius = 4\n  GeometryHeight = 8\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n";

struct SquishWorld {
    SquishWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        // The pool registry is not part of the harness and outlives it, while the tests build many
        // worlds in one process. The row is therefore added only the first time.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestHijackerUpdate"))
            theMemoryPoolRegistry().addPoolSizeRow("TestHijackerUpdate", 32, 32);
        // This has to come before the load, because the Hijacker definition names the kind.
        harness.modules.registerModuleKind(&HijackerUpdate::createInstance, &createModuleDataOf<ModuleData>,
                                           MODULE_KIND_BEHAVIOR, "HijackerUpdate", 0);
        harness.load(SquishTypes);
        // Relations are stored per direction, so both are set to make the two players enemies of
        // each other.
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
    }
    // The crusher of `type` of `player` at `offset` facing +x, moving with `velocity`.
    Object* crusher(const char* type, int32_t player, const Coord3D& offset, float velocityX)
    {
        Object* vehicle = harness.place(type, player, offset);
        DamageTestHarness::module<::PhysicsBehavior>(vehicle)->addVelocity({velocityX, 0.0f, 0.0f});
        return vehicle;
    }
    // The victim's module is called directly, with no collision detection involved. Whether the
    // vehicle really covers the victim is thus left entirely to the module's own test.
    static void touch(Object* victim, Object* other)
    {
        DamageTestHarness::module<SquishCollide>(victim)->onCollide(other, victim->getPosition(), nullptr);
    }
    DamageTestHarness harness;
};

TEST(CollideModulesTest, SquishNeedsTheCentreCoveredByAnEnemyCrusherMovingTowardIt)
{
    struct Case {
        const char* name;
        const char* type;
        int32_t player;
        Coord3D offset;
        float velocityX;
        bool killed;
    };
    // The victim stands at the origin. A tank at x = -5 with half-length 10 and half-width 4
    // covers x from -15 to 5 and y from -4 to 4, so the origin is inside. Moved to y = 7 it covers
    // y from 3 to 11 and misses it. Each later row changes one thing from the first, so a failure
    // names its condition.
    const Case cases[] = {
        {"covering the centre, moving toward it", "Tank", 2, {-5.0f, 0.0f, 0.0f}, 1.0f, true},
        {"passing beside the centre", "Tank", 2, {-5.0f, 7.0f, 0.0f}, 1.0f, false},
        {"covering the centre, moving away", "Tank", 2, {-5.0f, 0.0f, 0.0f}, -1.0f, false},
        {"standing on the centre", "Tank", 2, {-5.0f, 0.0f, 0.0f}, 0.0f, false},
        {"an ally", "Tank", 1, {-5.0f, 0.0f, 0.0f}, 1.0f, false},
        {"crusher level 0", "Jeep", 2, {-5.0f, 0.0f, 0.0f}, 1.0f, false},
    };
    for (const Case& test : cases) {
        SquishWorld world;
        Object* trooper = world.harness.place("Trooper", 1, {});
        Object* vehicle = world.crusher(test.type, test.player, test.offset, test.velocityX);
        // Only the ally row needs this, as its tank belongs to the trooper's own player.
        if (test.player == 1)
            world.harness.players.setRelation(1, 1, ALLIES);
        SquishWorld::touch(trooper, vehicle);
        // Both outcomes are checked by one comparison: health has to be exactly 0 when a kill is
        // expected and anything else when it is not.
        EXPECT_EQ(trooper->getBodyModule()->getHealth() == 0.0f, test.killed) << test.name;
        if (test.killed) {
            // The kill has to be recorded as crushing, with the vehicle as its source, not merely
            // as lost health.
            const DamageInfo* last = trooper->getBodyModule()->getLastDamageInfo();
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->in.damageType, DAMAGE_CRUSH);
            EXPECT_EQ(last->in.deathType, DEATH_CRUSHED);
            EXPECT_EQ(last->in.sourceID, vehicle->getID());
        }
    }
}

TEST(CollideModulesTest, AHijackerRunningAtTheVehicleIsSparedByItButNotByAnother)
{
    SquishWorld world;
    // Both tanks have the same place, heading and speed, and either would crush the hijacker. The
    // only difference left is which one is his goal.
    Object* target = world.crusher("Tank", 2, {-5.0f, 0.0f, 0.0f}, 1.0f);
    Object* other = world.crusher("Tank", 2, {-5.0f, 0.0f, 0.0f}, 1.0f);
    Object* hijacker = world.harness.place("Hijacker", 1, {});
    auto* ai = DamageTestHarness::module<AIUpdate>(hijacker);
    ASSERT_NE(ai, nullptr);
    ai->forceGoalObject(target);
    // The sparing touch has to come first, since the second one kills him.
    SquishWorld::touch(hijacker, target);
    EXPECT_EQ(hijacker->getBodyModule()->getHealth(), 100.0f);
    SquishWorld::touch(hijacker, other);
    EXPECT_EQ(hijacker->getBodyModule()->getHealth(), 0.0f);
}

// Zap does 10 damage to a Walker with 100 health, so the health counts the shots: 100 is none, 90
// one and 80 two.
const char* const MineTypes =
    "Weapon Zap\n  PrimaryDamage = 10\n  AttackRange = 150\n  DamageType = EXPLOSION\n  AntiGround = Yes\nEnd\n"
    "Object Walker\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
    "    InitialHealth = 100\n  End\nEnd\n";

// The extra lines land inside the FireWeaponCollide block, before its End. Each has to finish with
// a newline, or it would run into that End; an empty string gives a mine with no extra conditions.
std::string mine(const char* lines)
{
    return std::string("Object Mine\n  KindOf = MINE\n  Behavior = FireWeaponCollide ModuleTag_Collide\n"
                       "    CollideWeapon = Zap\n") +
           lines + "  End\nEnd\n";
}

struct MineWorld {
    // The walker stands 3 from the mine, well inside the weapon's range of 150, so a contact that
    // leaves its health unchanged means that the weapon did not fire.
    explicit MineWorld(const char* lines)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(MineTypes + mine(lines));
        trap = harness.place("Mine", 2, {});
        walker = harness.place("Walker", 1, {3.0f, 0.0f, 0.0f});
    }
    FireWeaponCollide* module() const { return DamageTestHarness::module<FireWeaponCollide>(trap); }
    float walkerHealth() const { return walker->getBodyModule()->getHealth(); }
    DamageTestHarness harness;
    Object* trap = nullptr;
    Object* walker = nullptr;
};

TEST(CollideModulesTest, FireOnceFiresAtTheFirstContactOnlyAlsoAcrossASave)
{
    MineWorld world("    FireOnce = Yes\n");
    // A null other object stands for the ground. It must not use up the single shot, which the
    // next contact needs.
    world.module()->onCollide(nullptr, nullptr, nullptr);
    EXPECT_FALSE(world.module()->hasFired()) << "the ground fires nothing";
    world.module()->onCollide(world.walker, nullptr, nullptr);
    EXPECT_EQ(world.walkerHealth(), 90.0f);
    world.module()->onCollide(world.walker, nullptr, nullptr);
    EXPECT_EQ(world.walkerHealth(), 90.0f);

    // A fresh mine loaded from the fired one's save stays quiet.
    const std::vector<uint8_t> saved = Tests::savedBytes(*world.module());
    // The second mine has never fired, so a true hasFired after the load can come only from the
    // saved bytes.
    Object* second = world.harness.place("Mine", 2, {});
    auto* fresh = DamageTestHarness::module<FireWeaponCollide>(second);
    Tests::loadBytes(*fresh, saved);
    EXPECT_TRUE(fresh->hasFired());
    fresh->onCollide(world.walker, nullptr, nullptr);
    EXPECT_EQ(world.walkerHealth(), 90.0f);

    // This control world shows that the shot is held back by FireOnce and not by something else,
    // such as a reload time: two contacts in a row take 100 down to 80.
    MineWorld repeating("");
    repeating.module()->onCollide(repeating.walker, nullptr, nullptr);
    repeating.module()->onCollide(repeating.walker, nullptr, nullptr);
    EXPECT_EQ(repeating.walkerHealth(), 80.0f) << "without FireOnce every contact fires";
}

TEST(CollideModulesTest, RequiredAndForbiddenStatusGateTheWeapon)
{
    MineWorld world("    RequiredStatus = STEALTHED\n    ForbiddenStatus = SOLD\n");
    world.module()->onCollide(world.walker, nullptr, nullptr);
    EXPECT_EQ(world.walkerHealth(), 100.0f) << "required status missing";
    // The statuses are set on the mine, not on the walker that touches it. Setting both at once
    // shows that a forbidden status outweighs the required one.
    world.trap->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED) | objectStatusBit(OBJECT_STATUS_SOLD));
    world.module()->onCollide(world.walker, nullptr, nullptr);
    EXPECT_EQ(world.walkerHealth(), 100.0f) << "forbidden status present";
    // The false argument clears SOLD alone, and STEALTHED stays set from before. Now both
    // conditions hold and the weapon fires.
    world.trap->setStatus(objectStatusBit(OBJECT_STATUS_SOLD), false);
    world.module()->onCollide(world.walker, nullptr, nullptr);
    EXPECT_EQ(world.walkerHealth(), 90.0f);
}

TEST(DieModuleSaveTest, FireWeaponCollideRefusesAWeaponBlockItCannotHold)
{
    MineWorld world("    FireOnce = Yes\n");
    std::vector<uint8_t> saved = Tests::savedBytes(*world.module());
    // Version bytes of the kind, the collide base and the three module bases, then the weapon flag.
    ASSERT_GT(saved.size(), 6u);
    // Five version bytes fill indexes 0 to 4, which puts the flag at index 5. Checking that it is
    // 1 makes a changed layout fail here, before the test alters some unrelated byte.
    ASSERT_EQ(saved[5], 1u);
    // The bytes now say that no weapon follows, while the module being loaded has one. Such a
    // mismatch has to end in an exception rather than in the rest of the data being read out of
    // step.
    saved[5] = 0;
    EXPECT_THROW(Tests::loadBytes(*world.module(), saved), SaveCode);
}

} // namespace
