// The damage modules: effects played when the damage state worsens, filtered by the body's last
// damage, and the particle systems of a state removed when the object leaves it.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingDamageParticles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

using Tests::RecordingDamageParticles;

// One Depot with a TransitionDamageFX module, plus the means to push it through a state change and
// see what it played. The body is a parameter because the module consults the body's stored
// damage.
struct TransitionWorld {
    static constexpr const char* ACTIVE_BODY = "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
                                               "    InitialHealth = 100\n  End\n";
    explicit TransitionWorld(const std::string& lines, const char* body = ACTIVE_BODY)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(definition(lines, body));
        depot = harness.place("Depot", 0, {});
        module = DamageTestHarness::module<TransitionDamageFX>(depot);
    }
    // Static, so that tests can get the object text without building a world, as the error and
    // save tests do.
    static std::string definition(const std::string& lines, const char* body = ACTIVE_BODY)
    {
        return std::string("Object Depot\n  KindOf = STRUCTURE\n") + body +
               "  Behavior = TransitionDamageFX ModuleTag_FX\n" + lines + "  End\nEnd\n";
    }
    // Tells the module of a change directly; the body's own state is untouched. Effects wait in a
    // queue, so without the flush nothing would have been played yet.
    void change(BodyDamageType from, BodyDamageType to)
    {
        DamageInfo damage;
        module->onBodyDamageStateChange(&damage, from, to);
        harness.queue.flush();
    }
    // The x of each list played at a position, relative to the depot.
    std::vector<int> playedAt() const
    {
        // The entries share the list FX_A, so their x offset is what identifies them: a result of
        // {1, 2} means the entries written with X:1 and X:2. Effects accumulate over the life of
        // the world.
        std::vector<int> xs;
        for (const auto& played : harness.client.positionEffects)
            xs.push_back(static_cast<int>(played.second.x - depot->getPosition()->x));
        return xs;
    }
    // Declared before the harness so that FX_A can be resolved while definitions load and stays
    // valid until the harness is gone.
    Tests::NamedFXLists lists;
    DamageTestHarness harness;
    Object* depot = nullptr;
    TransitionDamageFX* module = nullptr;
};

// Each entry has its own x, from 1 to 6. The damaged state uses slots 1 and 12, so a loop that
// stops short of the twelfth slot would lose the 2.
const char* const EveryState = "    DamagedFXList1 = loc X:1 Y:0 Z:0 fxlist FX_A\n"
                               "    DamagedFXList12 = loc X:2 Y:0 Z:0 fxlist FX_A\n"
                               "    ReallyDamagedFXList1 = loc X:3 Y:0 Z:0 fxlist FX_A\n"
                               "    RubbleFXList1 = loc X:4 Y:0 Z:0 fxlist FX_A\n"
                               "    ReallyDamagedParticleSystem2 = loc X:5 Y:0 Z:0 psys Smoke\n"
                               "    RubbleParticleSystem1 = loc X:6 Y:0 Z:0 psys Fire\n";

// States appear in the recorded calls as numbers, from 0 for pristine to 3 for rubble. Going from
// pristine straight to rubble plays 4 alone, skipping the entries of the states between, removes
// the systems of state 0 and attaches Fire at 6. Healing plays nothing but still removes the
// systems of the state left.
TEST(TransitionDamageFXTest, PlaysOnlyTheNewStatesEntriesOnTheWayDownAndRemovesTheLeftStatesSystems)
{
    struct Case {
        const char* name;
        BodyDamageType from;
        BodyDamageType to;
        std::vector<int> played;
        std::vector<std::string> particles;
    };
    const Case cases[] = {
        {"pristine to damaged", BODY_PRISTINE, BODY_DAMAGED, {1, 2}, {"remove 0"}},
        {"pristine straight to rubble", BODY_PRISTINE, BODY_RUBBLE, {4}, {"remove 0", "attach 3 Fire 6"}},
        {"damaged to really damaged", BODY_DAMAGED, BODY_REALLYDAMAGED, {3}, {"remove 1", "attach 2 Smoke 5"}},
        {"healed from really damaged", BODY_REALLYDAMAGED, BODY_DAMAGED, {}, {"remove 2"}},
    };
    for (const Case& c : cases) {
        // Created before the world so that it is in place for the module's calls and outlives the
        // module.
        RecordingDamageParticles particles;
        TransitionWorld world(EveryState);
        ASSERT_NE(world.module, nullptr);
        world.change(c.from, c.to);
        EXPECT_EQ(world.playedAt(), c.played) << c.name;
        EXPECT_EQ(particles.calls, c.particles) << c.name;
    }
}

// The damage goes through attemptDamage here, since the body has to store it. Each row deals 60 in
// total and leaves 40 of 100 health, so the rows differ just in type and order.
TEST(TransitionDamageFXTest, TheBodysStoredLastDamageDecidesWhichEntriesPlay)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, float>> damages; // type and amount, dealt in one frame
        bool played;
    };
    const Case cases[] = {
        {"flame", {{DAMAGE_FLAME, 60.0f}}, true},
        {"explosion", {{DAMAGE_EXPLOSION, 60.0f}}, false},
        // The second damage within two frames changes the state but does not replace the stored one.
        {"a little flame, then explosion", {{DAMAGE_FLAME, 5.0f}, {DAMAGE_EXPLOSION, 55.0f}}, true},
        {"a little explosion, then flame", {{DAMAGE_EXPLOSION, 5.0f}, {DAMAGE_FLAME, 55.0f}}, false},
    };
    for (const Case& c : cases) {
        // Both the damaged and the really damaged state have an entry, so the check does not hinge
        // on which of them 40 health falls into.
        TransitionWorld world("    DamageFXTypes = NONE +FLAME\n    DamagedFXList1 = loc X:1 Y:0 Z:0 fxlist FX_A\n"
                              "    ReallyDamagedFXList1 = loc X:3 Y:0 Z:0 fxlist FX_A\n");
        for (const auto& [type, amount] : c.damages) {
            DamageInfo damage;
            damage.in.damageType = type;
            damage.in.deathType = DEATH_NORMAL;
            damage.in.amount = amount;
            world.depot->attemptDamage(damage);
        }
        world.harness.queue.flush();
        EXPECT_EQ(!world.playedAt().empty(), c.played) << c.name;
    }
    // Without a stored damage every entry plays.
    TransitionWorld fresh("    DamageFXTypes = NONE +FLAME\n    DamagedFXList1 = loc X:1 Y:0 Z:0 fxlist FX_A\n",
                          "  Body = InactiveBody ModuleTag_Body\n  End\n");
    // Calls the module directly because change always passes a DamageInfo, and this case needs a
    // null one.
    fresh.module->onBodyDamageStateChange(nullptr, BODY_PRISTINE, BODY_DAMAGED);
    fresh.harness.queue.flush();
    EXPECT_EQ(fresh.playedAt(), std::vector<int>{1});
}

// The first two lines lack the fxlist keyword, the third starts with neither loc nor bone, and the
// fourth names the wrong kind of list for its field.
TEST(TransitionDamageFXTest, ALocationWithoutItsKeywordIsADefinitionError)
{
    for (const char* line :
         {"    DamagedFXList1 = loc X:1 Y:0 Z:0 FX_A\n", "    DamagedFXList1 = bone Fire FX_A\n",
          "    DamagedOCL1 = somewhere ocl OCL_A\n", "    DamagedOCL1 = loc X:1 Y:0 Z:0 fxlist OCL_A\n"}) {
        // A bare harness, because TransitionWorld would load the broken text in its constructor
        // and then look for a module.
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        std::string message;
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), TransitionWorld::definition(line), &message,
                                            INI_LOAD_NORMAL, "Object.ini"),
                  ERROR_BAD_INI)
            << line;
        EXPECT_NE(message.find("Line"), std::string::npos) << message;
    }
}

TEST(TransitionDamageFXTest, RandomBoneIsTheSameWithoutADrawable)
{
    Matrix3D bone;
    BoneTable table;
    std::vector<BoneTable::Bone> bones;
    // Gives Fire01, Fire02 and Fire03 the x positions 10, 20 and 30, so the position played tells
    // which bone was picked.
    for (int index = 1; index <= 3; ++index) {
        bone.Set_Translation({10.0f * static_cast<float>(index), 0.0f, 0.0f});
        bones.push_back({AsciiString(("Fire0" + std::to_string(index)).c_str()), bone});
    }
    // Reuses the matrix as the loop left it, which puts Smoke at 30.
    bones.push_back({"Smoke", bone});
    table.addState({"Depot", {}, bones, {}, {}});
    TheBoneSource = &table;
    TransitionWorld world("    DamagedFXList1 = bone Fire randombone Yes fxlist FX_A\n"
                          "    DamagedFXList2 = bone Smoke randombone No fxlist FX_A\n"
                          "    DamagedFXList3 = bone Missing randombone No fxlist FX_A\n");
    seedLogicRandom(7);
    // Predicts the module's choice: a draw of 1, for instance, means the second bone, Fire02, at
    // 20. Seeding again below lets the module make the same draw.
    const int expected = 10 * (getLogicRandomInt(0, 2) + 1);
    const RandomState afterOneDraw = getLogicRandomState();
    seedLogicRandom(7);
    world.change(BODY_PRISTINE, BODY_DAMAGED);
    // The table is a local, so the global must not keep pointing at it after the test.
    TheBoneSource = nullptr;
    // Equal states mean that neither Smoke, with randombone No, nor the missing bone used up a
    // draw. Extra logic draws would shift every later random result.
    EXPECT_EQ(getLogicRandomState(), afterOneDraw) << "one logic draw for the random bone";
    // The named bone, then the fixed point (0) for a bone the model does not have.
    EXPECT_EQ(world.playedAt(), (std::vector<int>{expected, 30, 0}));
}

TEST(DamageModuleSaveTest, TransitionDamageFXKeepsItsLayoutWithNoParticleIdsAndDropsLoadedOnes)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = TransitionWorld::definition(EveryState);
    bench.typeName = "Depot";
    bench.moduleTag = "ModuleTag_FX";
    Tests::checkSaveRoundTrip(bench);
    const Tests::ModuleBenchRun run = Tests::runModuleBench(bench);
    // Its version and the four base versions (damage, behaviour, object and plain module), then 48
    // particle-system ids of 0.
    std::vector<uint8_t> expected{1, 1, 1, 1, 1};
    // Five version bytes and 48 ids of four bytes make 197 bytes in all.
    expected.resize(5 + 48 * 4, 0);
    ASSERT_EQ(run.savedAtSplit, expected);

    std::vector<uint8_t> withIds = expected;
    // Index 5 is the first byte after the versions, so the first id is no longer zero.
    withIds[5] = 7; // a particle-system id of an older save: read and dropped
    TransitionWorld world(EveryState);
    Tests::loadBytes(*world.module, withIds);
    // Saving again gives zeros, so the loaded id was read to keep the layout in step but not kept.
    EXPECT_EQ(Tests::savedBytes(*world.module), expected);
}

} // namespace
