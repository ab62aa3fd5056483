// MinefieldBehavior on real bodies: virtual mines spent by contacts and by damage, repeat contacts,
// mine clearers, regeneration, the creator's death and decay, scooting, the disarm shot and the
// save.

#include "GameEngine/GameLogic/Object/Behavior/MinefieldBehavior.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Drives a minefield through contacts, damage, healing, decay and disarming, and reads the outcome
// from its health and from the units near it. The mine has 300 health for three virtual mines, so
// each one is a share of 100, and a detonation takes one share and fires a weapon that costs a
// walker 10 of its 100 health. Most numbers below follow from these two. The world struct loads
// the types, sets the two players against each other and places one mine; tests call its collision
// handler directly, so a contact happens only where a test asks for it.
constexpr int32_t LAYER = 1;
constexpr int32_t ENEMY = 2;

// MineBlast reaches 20 units, which covers the default enemy 3 units from the mine. Sweep has
// AntiMine, which a unit needs to count as a mine clearer. Pliers does no damage at all, so what
// it achieves comes from the DISARM type, and its clip of 2 allows one weapon to serve two
// targets.
const char* const MINE_TYPES =
    "Weapon MineBlast\n  PrimaryDamage = 10\n  PrimaryDamageRadius = 20\n  AttackRange = 5\n  DamageType = EXPLOSION\nEnd\n"
    "Weapon Sweep\n  PrimaryDamage = 1\n  AttackRange = 50\n  DamageType = EXPLOSION\n  AntiMine = Yes\n  AntiGround = Yes\nEnd\n"
    "Weapon Pliers\n  PrimaryDamage = 0\n  AttackRange = 50\n  DamageType = DISARM\n  ClipSize = 2\nEnd\n"
    "Object Walker\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
    "    InitialHealth = 100\n  End\nEnd\n"
    "Object Sweeper\n  KindOf = INFANTRY\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Sweep\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n"
    "Object Trap\n  KindOf = BOOBY_TRAP\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n"
    "    InitialHealth = 10\n  End\nEnd\n"
    "Object Crater\nEnd\n"
    "ObjectCreationList OCL_Crater\n  CreateObject\n    ObjectNames = Crater\n  End\nEnd\n";

// The extra lines come after the defaults inside the module block, so a field repeated there is
// read last: the test with no virtual mines gives NumVirtualMines = 0 after the 3 written here.
std::string mineType(const std::string& lines)
{
    return "Object Mine\n  KindOf = MINE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 1\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
           "  Behavior = MinefieldBehavior ModuleTag_Mine\n    DetonationWeapon = MineBlast\n    NumVirtualMines = 3\n" +
           lines + "  End\nEnd\n";
}

struct MineWorld {
    explicit MineWorld(const std::string& lines = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(LAYER, ENEMY, ENEMIES);
        // A relation is one-sided, so each player needs an entry for the other.
        harness.players.setRelation(ENEMY, LAYER, ENEMIES);
        harness.loadDefinitions(MINE_TYPES + mineType(lines));
        mine = harness.place("Mine", LAYER, {});
        mineID = mine->getID();
    }
    // The mine's module, looked up by the mine's id: a mine that went off for the last time is freed
    // with the next frame, so a test that goes on after a failure must not use a kept pointer.
    MinefieldBehavior* module(const Object* of = nullptr) const
    {
        // Without an argument the mine is looked up anew on every call, and the result is null
        // once it has been removed; callers that dereference it rely on the mine being there.
        const Object* object = of != nullptr ? of : harness.logic.findObjectByID(mineID);
        return object != nullptr ? DamageTestHarness::module<MinefieldBehavior>(object) : nullptr;
    }
    // The mine's health; -1 once it is removed.
    float health() const
    {
        const Object* object = harness.logic.findObjectByID(mineID);
        return object != nullptr ? health(object) : -1.0f;
    }
    static float health(const Object* object) { return object->getBodyModule()->getHealth(); }
    Object* enemy(const char* type = "Walker", float x = 3.0f) { return harness.place(type, ENEMY, {x, 0.0f, 0.0f}); }
    void touch(Object* other)
    {
        MinefieldBehavior* mineModule = module();
        // A fatal assertion leaves only this function, not the test that called it, so the test
        // runs on after a contact with a missing mine.
        ASSERT_NE(mineModule, nullptr) << "the mine is gone";
        mineModule->onCollide(other, other->getPosition(), nullptr);
    }
    // Removed, or on its way out (the object is freed at the end of the frame).
    bool gone() const
    {
        const Object* found = harness.logic.findObjectByID(mineID);
        return found == nullptr || found->testStatus(OBJECT_STATUS_DESTROYED);
    }
    // A mine clearer attacking toward a goal with its anti-mine weapon.
    Object* sweeper(float x)
    {
        Object* unit = enemy("Sweeper", x);
        // Carrying the weapon is not enough: the unit must also be attacking and have a goal.
        // Dropping this one status later turns the same unit back into an ordinary enemy.
        unit->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING));
        DamageTestHarness::module<AIUpdate>(unit)->forceGoalObject(mine);
        return unit;
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    DamageTestHarness harness;
    // Members are built before the constructor's body runs, so this store exists by the time
    // OCL_Crater is loaded.
    ObjectCreationListStore creationLists;
    Object* mine = nullptr;
    ObjectID mineID = INVALID_ID;
};

TEST(MinefieldBehaviorTest, ThreeEnemiesSpendTheThreeVirtualMines)
{
    MineWorld world;
    EXPECT_TRUE(world.mine->testStatus(OBJECT_STATUS_NO_ATTACK_FROM_AI));
    // Two entries for three mines: 300 falls to 200 and then 100, while the third contact removes
    // the mine and is checked separately. Each walker is new and is read right after its own
    // contact, before later blasts can reach it.
    const float expected[] = {200.0f, 100.0f};
    for (float health : expected) {
        Object* walker = world.enemy();
        world.touch(walker);
        EXPECT_EQ(MineWorld::health(walker), 90.0f) << "the detonation weapon fires at the contact";
        EXPECT_EQ(world.health(), health);
    }
    world.touch(world.enemy());
    EXPECT_TRUE(world.gone()) << "the last virtual mine removes the mine";
}

TEST(MinefieldBehaviorTest, TheRelationshipMaskAndWorkersChooseWhoSetsItOff)
{
    struct Case {
        const char* lines;
        int32_t player;
        const char* kinds;
        bool detonates;
    };
    // The first three rows show the default: enemies and neutrals set the mine off, its own side
    // does not. DetonatedBy replaces that choice and does not add to it, since an enemy no longer
    // counts under ALLIES. A DOZER is spared, even as an enemy, until WorkersDetonate is given.
    const Case cases[] = {
        {"", ENEMY, "INFANTRY", true},
        {"", 0, "INFANTRY", true}, // neutral
        {"", LAYER, "INFANTRY", false},
        {"    DetonatedBy = ALLIES\n", LAYER, "INFANTRY", true},
        {"    DetonatedBy = ALLIES\n", ENEMY, "INFANTRY", false},
        {"", ENEMY, "INFANTRY DOZER", false},
        {"    WorkersDetonate = Yes\n", ENEMY, "INFANTRY DOZER", true},
    };
    for (const Case& test : cases) {
        MineWorld world(test.lines);
        world.harness.loadDefinitions(std::string("Object Unit\n  KindOf = ") + test.kinds +
                                      "\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n");
        world.touch(world.harness.place("Unit", test.player, {}));
        EXPECT_EQ(world.health() < 300.0f, test.detonates)
            << test.lines << " player " << test.player << " " << test.kinds;
    }
}

TEST(MinefieldBehaviorTest, EachDetonationRunsTheCreationList)
{
    MineWorld world("    CreationList = OCL_Crater\n");
    for (int contact = 0; contact < 3; ++contact)
        world.touch(world.enemy());
    int craters = 0;
    // The third detonation has already marked the mine for removal, but no frame has run since, so
    // the objects are counted in the state the contacts left.
    for (Object* object = world.harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getTemplate()->getName() == "Crater")
            ++craters;
    EXPECT_EQ(craters, 3) << "one for each of the three detonations";
}

TEST(MinefieldBehaviorTest, TheSameUnitMustMoveBeyondTheThresholdAlsoAcrossASave)
{
    MineWorld world("    RepeatDetonateMoveThresh = 2\n");
    Object* walker = world.enemy();
    world.touch(walker);
    world.touch(walker);
    EXPECT_EQ(world.health(), 200.0f) << "standing still sets it off once";
    walker->setPosition(DamageTestHarness::at({5.0f, 0.0f, 0.0f})); // exactly the threshold
    world.touch(walker);
    EXPECT_EQ(world.health(), 200.0f);
    ASSERT_FALSE(world.gone());

    // A mine loaded from this save knows the unit and where it stood.
    Object* second = world.harness.place("Mine", LAYER, {});
    // Only the module's bytes are copied, not the body, so the second mine keeps its full 300
    // health unless it goes off itself. The walker stands 2 units from where it detonated the
    // first mine, which is not beyond the threshold, so a restored record must hold the second one
    // back.
    Tests::loadBytes(*world.module(second), Tests::savedBytes(*world.module()));
    world.module(second)->onCollide(walker, walker->getPosition(), nullptr);
    EXPECT_EQ(MineWorld::health(second), 300.0f) << "the loaded mine forgot its detonator";

    // 5.5 is 2.5 units from the first contact at 3, beyond the threshold of 2, so the first mine
    // loses its second share.
    walker->setPosition(DamageTestHarness::at({5.5f, 0.0f, 0.0f}));
    world.touch(walker);
    EXPECT_EQ(world.health(), 100.0f);
}

TEST(MinefieldBehaviorTest, MineClearersPassThreeAtATimeAndLoseImmunityThreeFramesAfterContact)
{
    MineWorld world;
    // There are three immunity slots and four clearers: the fourth finds none free, and still it
    // does not set the mine off.
    Object* clearers[] = {world.sweeper(1.0f), world.sweeper(2.0f), world.sweeper(3.0f), world.sweeper(4.0f)};
    for (Object* clearer : clearers)
        world.touch(clearer);
    EXPECT_EQ(world.health(), 300.0f) << "a mine clearer set the mine off";
    const auto immune = world.module()->getImmuneIDs();
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(immune[slot], clearers[slot]->getID());

    // The contact is not renewed, so the slot runs out: it is still held after three frames and is
    // empty after the fourth.
    world.run(3);
    EXPECT_EQ(world.module()->getImmuneIDs()[0], clearers[0]->getID()) << "immunity ended too early";
    world.run(1);
    EXPECT_EQ(world.module()->getImmuneIDs()[0], INVALID_ID);

    // No longer clearing, the unit is an ordinary enemy.
    clearers[0]->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), false);
    world.touch(clearers[0]);
    EXPECT_EQ(world.health(), 200.0f);
}

TEST(MinefieldBehaviorTest, DamageSetsItOffOncePerShareAtTheMine)
{
    MineWorld world;
    Object* walker = world.enemy();
    DamageInfo shot;
    shot.in.damageType = DAMAGE_EXPLOSION;
    // 300 - 250 leaves 50 health, a part of one share that still counts as one virtual mine. Two
    // of the three are therefore spent by a single hit, and both blasts reach the walker: 100 - 2
    // * 10 = 80.
    shot.in.amount = 250.0f;
    world.mine->attemptDamage(shot);
    EXPECT_EQ(world.module()->getVirtualMinesLeft(), 1u);
    EXPECT_EQ(MineWorld::health(walker), 80.0f) << "two detonations";
    EXPECT_FALSE(world.gone());
}

TEST(MinefieldBehaviorTest, ASpentRegeneratingMineIsMaskedRubbleUntilHealed)
{
    MineWorld world("    Regenerates = Yes\n");
    for (int contact = 0; contact < 3; ++contact)
        world.touch(world.enemy());
    static const int rubble = ModelConditionFlags::bitOf("RUBBLE");
    EXPECT_FALSE(world.gone());
    // A regenerating mine is not removed with its last share but held at a small remainder of
    // health, so that it can be healed later; meanwhile it is masked and shown as rubble.
    EXPECT_NEAR(world.health(), MinefieldBehavior::SPENT_HEALTH, 1e-4f);
    EXPECT_TRUE(world.mine->testStatus(OBJECT_STATUS_MASKED));
    EXPECT_TRUE(world.mine->getModelConditionFlags().test(rubble));
    world.touch(world.enemy());
    EXPECT_NEAR(world.health(), MinefieldBehavior::SPENT_HEALTH, 1e-4f) << "a spent mine went off";

    // Healing counts only full shares: about 150 health gives one virtual mine, not two, whereas
    // after damage a remainder of 50 still counted as one. One mine is enough to end the masking
    // and the rubble.
    world.mine->attemptHealing(150.0f, nullptr);
    EXPECT_EQ(world.module()->getVirtualMinesLeft(), 1u);
    EXPECT_FALSE(world.mine->testStatus(OBJECT_STATUS_MASKED));
    EXPECT_FALSE(world.mine->getModelConditionFlags().test(rubble));
}

TEST(MinefieldBehaviorTest, ADeadCreatorsMineDecaysToDeathWithoutDetonating)
{
    // 10% of 300 is 30 health a second, or 1 a frame, so the mine lasts about 300 frames. After 2
    // + 280 frames it must still be there, and after 30 more it must be gone.
    MineWorld world("    Regenerates = Yes\n    DegenPercentPerSecondAfterCreatorDies = 10%\n");
    Object* creator = world.enemy("Walker", 500.0f);
    world.mine->setProducer(creator);
    // Stands inside the blast radius, so a detonation during the decay would show in its health.
    Object* walker = world.enemy("Walker", 3.0f);
    world.harness.logic.destroyObject(creator);
    world.run(2);
    EXPECT_TRUE(world.module()->isDecaying());
    EXPECT_FALSE(world.module()->isRegenerating());
    world.run(280);
    EXPECT_FALSE(world.gone());
    world.run(30);
    EXPECT_TRUE(world.gone());
    EXPECT_EQ(MineWorld::health(walker), 100.0f) << "decay set the mine off";
}

TEST(MinefieldBehaviorTest, AMineFallingFromAboveCannotGoOffBeforeItLands)
{
    MineWorld world;
    const Coord3D spot = DamageTestHarness::at({10.0f, 0.0f, 0.0f});
    // 50 units at the default gravity of 1 a frame squared: ceil(sqrt(100)) = 10 frames.
    world.module()->setScootParameters({spot.x, spot.y, 50.0f}, spot);
    EXPECT_TRUE(world.module()->isScooting());
    // While the mine is scooting a contact is ignored and costs no share; the same call after the
    // landing takes 100.
    world.touch(world.enemy());
    EXPECT_EQ(world.health(), 300.0f);
    world.run(10); // nine scoot frames: the first runs on the second frame
    EXPECT_TRUE(world.module()->isScooting());
    world.run(1);
    EXPECT_FALSE(world.module()->isScooting());
    EXPECT_FLOAT_EQ(world.mine->getPosition()->z, 0.0f);
    world.touch(world.enemy());
    EXPECT_EQ(world.health(), 200.0f);
}

TEST(MinefieldBehaviorTest, ADisarmShotDisarmsAMineAndDestroysATrapOneClearanceEach)
{
    MineWorld world;
    Object* dozer = world.enemy("Walker", 20.0f);
    // From x = 20 the mine is 20 units away and the trap 10, both within the weapon's range of 50.
    Object* trap = world.harness.place("Trap", LAYER, {30.0f, 0.0f, 0.0f});
    std::unique_ptr<Weapon> pliers = world.harness.loadedWeapon("Pliers", dozer);
    EXPECT_FALSE(pliers->fireWeapon(dozer, world.mine, nullptr));
    EXPECT_TRUE(world.gone());
    EXPECT_EQ(world.harness.players.player(ENEMY).minesCleared, 1);
    pliers->fireWeapon(dozer, trap, nullptr);
    // The pointer may still be read because no frame has run: a destroyed object is only marked
    // until then.
    EXPECT_TRUE(trap->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_EQ(world.harness.players.player(ENEMY).minesCleared, 2);

    // With regeneration the shot spends all the virtual mines and leaves the mine masked, where
    // the plain mine above was removed.
    MineWorld regenerating("    Regenerates = Yes\n");
    Object* other = regenerating.enemy("Walker", 20.0f);
    regenerating.harness.loadedWeapon("Pliers", other)->fireWeapon(other, regenerating.mine, nullptr);
    EXPECT_FALSE(regenerating.gone());
    EXPECT_EQ(regenerating.module()->getVirtualMinesLeft(), 0u);
    EXPECT_TRUE(regenerating.mine->testStatus(OBJECT_STATUS_MASKED));
}

TEST(MinefieldBehaviorTest, SavesRoundTripAndRefuseAnotherImmuneSlotCount)
{
    Tests::ModuleBenchCase bench;
    bench.definitions =
        MINE_TYPES + mineType("    Regenerates = Yes\n    DegenPercentPerSecondAfterCreatorDies = 5%\n");
    bench.typeName = "Mine";
    bench.moduleTag = "ModuleTag_Mine";
    bench.framesBefore = 3;
    bench.framesAfter = 20;
    // Gives the module something to save: a dead creator starts the decay and the contact records
    // a detonator. The mine outlasts the run, since 5% of 300 a second is half a point a frame,
    // from the 200 health left after the contact.
    bench.setup = [](DamageTestHarness& harness, Object& mine) {
        harness.players.setRelation(0, 2, ENEMIES);
        Object* creator = harness.place("Walker", 2, {400.0f, 0.0f, 0.0f});
        mine.setProducer(creator);
        harness.logic.destroyObject(creator);
        Object* walker = harness.place("Walker", 2, {1.0f, 0.0f, 0.0f});
        DamageTestHarness::module<MinefieldBehavior>(&mine)->onCollide(walker, walker->getPosition(), nullptr);
    };
    Tests::checkSaveRoundTrip(bench);

    MineWorld world;
    std::vector<uint8_t> saved = Tests::savedBytes(*world.module());
    // The slot count precedes three slots of 8 bytes and the 2-byte detonator count.
    const std::size_t countAt = saved.size() - 2 - 3 * 8 - 1;
    ASSERT_EQ(saved[countAt], 3u);
    // The values lie on both sides of the right count of 3, so both fewer and more slots must be
    // refused.
    for (uint8_t count : {0, 2, 4}) {
        saved[countAt] = count;
        EXPECT_THROW(Tests::loadBytes(*world.module(), saved), SaveCode) << int(count);
    }
}

TEST(MinefieldBehaviorTest, ZeroVirtualMinesIsADefinitionErrorNamingItsFileAndBlock)
{
    // Built without the world struct, whose constructor loads and places a mine; here the load
    // itself has to fail.
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    std::string message;
    const ErrorCode code =
        Tests::loadDefinitionText(definitionBlockTable(), MINE_TYPES + mineType("    NumVirtualMines = 0\n"), &message,
                                  INI_LOAD_NORMAL, "Mines.ini");
    EXPECT_NE(code, ErrorCode{});
    EXPECT_NE(message.find("Mines.ini"), std::string::npos) << message;
    EXPECT_NE(message.find("Object Mine"), std::string::npos) << message;
}

} // namespace
