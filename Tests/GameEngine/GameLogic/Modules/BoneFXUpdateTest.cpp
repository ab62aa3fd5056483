// Effects on bones by damage state: once-only entries per entry into a state, the damage-type filter
// with running timers, the pairing of the update with its damage module, and the particle entries
// handed to the client.

#include "GameEngine/GameLogic/Object/Update/BoneFXUpdate.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingDamageParticles.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Builds one Object block holding only the modules under test. Whatever the flags, the body takes
// the first six lines, so the first effect module's block line is the seventh. When withUpdate is
// false, the given lines are dropped along with the update block.
std::string boneFXDefinition(const std::string& lines, bool withDamage = true, bool withUpdate = true)
{
    std::string text = "Object Depot\n  KindOf = STRUCTURE\n"
                       "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n";
    if (withUpdate)
        text += "  Behavior = BoneFXUpdate ModuleTag_BoneFX\n" + lines + "  End\n";
    if (withDamage)
        text += "  Behavior = BoneFXDamage ModuleTag_BoneFXDamage\n  End\n";
    return text + "End\n";
}

struct BoneFXWorld {
    // The module kinds are registered before the definitions load, because the loaded text names
    // those modules. The lists member is declared ahead of the harness, so the named effect lists
    // exist before anything is loaded and outlive every object in the harness.
    explicit BoneFXWorld(const std::string& lines)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(boneFXDefinition(lines));
        depot = harness.place("Depot", 0, {});
        module = DamageTestHarness::module<BoneFXUpdate>(depot);
    }
    // Goes through the depot's own damage handling, so the body changes its damage state and the
    // update learns of it as it would in play. The tests use 60 against 100 health, which takes
    // the depot from pristine to damaged without killing it.
    void damage(int32_t type, float amount)
    {
        DamageInfo info;
        info.in.damageType = type;
        info.in.deathType = DEATH_NORMAL;
        info.in.amount = amount;
        depot->attemptDamage(info);
    }
    // Runs the frames and answers how many effect lists played in them.
    size_t played(int frames)
    {
        // The client's record keeps growing over the whole test, so the count is taken as a
        // difference and earlier effects don't leak into it.
        const size_t before = harness.client.positionEffects.size();
        for (int frame = 0; frame < frames; ++frame) {
            harness.runFrame();
            // Effects reach the recording client through the queue, so each frame's queue is
            // flushed before the count is read.
            harness.queue.flush();
        }
        return harness.client.positionEffects.size() - before;
    }
    Tests::NamedFXLists lists;
    DamageTestHarness harness;
    Object* depot = nullptr;
    BoneFXUpdate* module = nullptr;
};

TEST(BoneFXUpdateTest, AnOnlyOnceEntryFiresOncePerEntryIntoItsState)
{
    // The same bone and list are entered under two states, so a second effect can only come from
    // the change of state, not from a different entry.
    BoneFXWorld world("    PristineFXList1 = bone:Fire01 onlyonce:yes 0 0 fxlist:FX_A\n"
                      "    DamagedFXList1 = bone:Fire01 onlyonce:yes 0 0 fxlist:FX_A\n");
    ASSERT_NE(world.module, nullptr);
    EXPECT_EQ(world.played(2), 1u) << "the first update in the pristine state";
    EXPECT_EQ(world.played(20), 0u) << "never again in that state";
    world.damage(DAMAGE_EXPLOSION, 60.0f);
    ASSERT_EQ(world.module->getCurrentBodyState(), BODY_DAMAGED);
    EXPECT_EQ(world.played(1), 1u);
    EXPECT_EQ(world.played(20), 0u);
    // Healing takes the depot back into the pristine state, which counts as a new entry and arms
    // that state's once-only entry again.
    world.depot->healCompletely();
    ASSERT_EQ(world.module->getCurrentBodyState(), BODY_PRISTINE);
    EXPECT_EQ(world.played(2), 1u) << "repaired: the pristine entry fires again";
    world.damage(DAMAGE_EXPLOSION, 60.0f);
    EXPECT_EQ(world.played(2), 1u) << "damaged again: the damaged entry fires again";
}

TEST(BoneFXUpdateTest, ARepeatingEntryIsRescheduledEvenWhenItsDamageTypeSilencesIt)
{
    // The active body always holds a damage record, so the filter decides from the start.
    for (const auto& [types, plays] : {std::pair{"ALL", 2u}, std::pair{"NONE", 0u}}) {
        // Minimum and maximum are both 1000 ms, so the delay is fixed at 30 frames and the
        // expected counts are exact.
        BoneFXWorld world(std::string("    DamageFXTypes = ") + types +
                          "\n    PristineFXList1 = bone:Fire01 onlyonce:no 1000 1000 fxlist:FX_A\n");
        // Two frames are enough for the first update to set the schedule; the count is not needed
        // here.
        world.played(2);
        // With this frame as s, a run of 60 frames passes s and s + 30 and leaves the entry
        // waiting at s + 60. That gives two effects under ALL. Under NONE nothing plays, yet the
        // timer must have moved just as far.
        const int32_t scheduled = world.module->getNextFrame(BoneFXUpdate::KIND_FX, BODY_PRISTINE, 0);
        EXPECT_EQ(world.played(60), plays) << types;
        EXPECT_EQ(world.module->getNextFrame(BoneFXUpdate::KIND_FX, BODY_PRISTINE, 0), scheduled + 60)
            << types << ": the timer runs every 30 frames";
    }
}

TEST(BoneFXUpdateTest, BonePositionsComeFromTheBoneSourceAndParticlesGoToTheClient)
{
    Matrix3D bone;
    bone.Set_Translation({12.0f, 0.0f, 0.0f});
    BoneTable table;
    table.addState({"Depot", {}, {{"Fire01", bone}}, {}, {}});
    // Set before the world exists, so the module finds the table when it resolves its bones.
    TheBoneSource = &table;
    Tests::RecordingDamageParticles particles;
    // The entry number in the keyword counts from one and the module's index from zero, so
    // PristineParticleSystem3 is entry 2 below.
    BoneFXWorld world("    PristineFXList1 = bone:Fire01 onlyonce:yes 0 0 fxlist:FX_A\n"
                      "    PristineParticleSystem3 = bone:Fire01 onlyonce:no 1000 2000 psys:Smoke\n"
                      "    DamagedParticleSystem1 = bone:Missing onlyonce:yes 0 0 psys:Fire\n");
    world.played(2);
    // Cleared ahead of the first ASSERT, which could leave the test early while the global still
    // pointed at the local table. The bone positions checked afterwards are the ones the module
    // stored for itself.
    TheBoneSource = nullptr;
    ASSERT_EQ(world.harness.client.positionEffects.size(), 1u);
    // The effect is recorded at a world position; taking off the depot's own x leaves the bone's
    // offset of 12.
    EXPECT_EQ(static_cast<int>(world.harness.client.positionEffects[0].second.x - world.depot->getPosition()->x), 12);
    EXPECT_EQ(world.module->getBonePosition(BoneFXUpdate::KIND_PARTICLE, BODY_PRISTINE, 2).x, 12.0f);
    world.damage(DAMAGE_EXPLOSION, 60.0f);
    world.harness.queue.flush();
    // Leaving the pristine state removes its particle entries before the damaged ones are
    // scheduled, so the order matters. Smoke's 1000 to 2000 ms arrive as 30 to 60 frames, and
    // Fire, whose bone is not in the table, is scheduled at 0.
    EXPECT_EQ(particles.calls,
              (std::vector<std::string>{"schedule Smoke 12 again 30 60", "remove 0", "schedule Fire 0 once 0 0"}));
}

TEST(BoneFXUpdateTest, EachOfThePairWithoutTheOtherIsRefusedWhenTheDefinitionsAreRead)
{
    struct Case {
        const char* name;
        bool withDamage;
        bool withUpdate;
        const char* missing;
    };
    const Case cases[] = {
        {"damage module alone", true, false, "BoneFXDamage needs a BoneFXUpdate"},
        {"update alone", false, true, "BoneFXUpdate needs a BoneFXDamage"},
        {"both", true, true, nullptr},
    };
    for (const Case& c : cases) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(std::string("\n") + boneFXDefinition("", c.withDamage, c.withUpdate));
        std::string message;
        // Only the post-processing is inside the try. One half of the pair loads without
        // complaint, since the partner could still follow; the pairing is judged once everything
        // has been read.
        try {
            harness.things->postProcessLoad();
        } catch (const INIException& error) {
            message = error.what();
        }
        if (c.missing == nullptr) {
            // The complete pair must pass, which shows that the check refuses a missing partner
            // and not the modules themselves.
            EXPECT_EQ(message, "") << c.name;
            continue;
        }
        EXPECT_NE(message.find(c.missing), std::string::npos) << c.name << ": " << message;
        // The module's own block line in the file read.
        EXPECT_NE(message.find("'Object.ini' (Line: 8)"), std::string::npos) << c.name << ": " << message;
    }
}

TEST(BoneFXUpdateTest, AMissingKeywordOrTokenIsADefinitionError)
{
    // Each line breaks a single thing: no "bone:" keyword, no "onlyonce:" keyword, "fxlist:" where
    // an OCL entry wants its own keyword, and one delay number instead of two.
    for (const char* line : {"    PristineFXList1 = Fire01 onlyonce:no 0 0 fxlist:FX_A\n",
                             "    PristineFXList1 = bone:Fire01 no 0 0 fxlist:FX_A\n",
                             "    PristineOCL1 = bone:Fire01 onlyonce:no 0 0 fxlist:OCL_A\n",
                             "    PristineParticleSystem1 = bone:Fire01 onlyonce:no 0 psys:Smoke\n"}) {
        DamageTestHarness harness;
        Tests::useLogicModuleKinds(harness.modules);
        std::string message;
        EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), boneFXDefinition(line), &message, INI_LOAD_NORMAL,
                                            "Object.ini"),
                  ERROR_BAD_INI)
            << line;
    }
    // The damage module has no fields at all.
    DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    std::string text = boneFXDefinition("");
    // The tag and its newline are 23 characters long, so the field lands just inside the damage
    // module's block. DamageFXTypes is a valid field of the update, so the refusal is about the
    // block it stands in.
    text.insert(text.find("ModuleTag_BoneFXDamage\n") + 23, "    DamageFXTypes = ALL\n");
    EXPECT_EQ(Tests::loadDefinitionText(definitionBlockTable(), text, nullptr, INI_LOAD_NORMAL, "Object.ini"),
              ERROR_BAD_INI)
        << text;
}

} // namespace

namespace {

// The ranges are wide on purpose: 100 to 900 ms is 3 to 27 frames, so a reloaded module must take
// its next frames from the save to stay in step.
const char* const RepeatingEntries = "    PristineFXList1 = bone:Fire01 onlyonce:no 100 900 fxlist:FX_A\n"
                                     "    PristineOCL2 = bone:Fire01 onlyonce:yes 300 600 ocl:None\n"
                                     "    PristineParticleSystem1 = bone:Fire01 onlyonce:no 100 200 psys:Smoke\n";

TEST(DamageModuleSaveTest, BoneFXUpdateResumesItsScheduleAndRefusesBadValues)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = boneFXDefinition(RepeatingEntries);
    bench.typeName = "Depot";
    bench.moduleTag = "ModuleTag_BoneFX";
    Tests::checkSaveRoundTrip(bench);

    // Only the tag changes; the same depot is used to round-trip the damage module.
    Tests::ModuleBenchCase damage = bench;
    damage.moduleTag = "ModuleTag_BoneFXDamage";
    Tests::checkSaveRoundTrip(damage);

    const std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;
    // After the base: the live-id count, 3 x 32 next frames, 3 x 32 positions, state, 4 flags, started.
    const size_t tail = 2 + 3 * 32 * 4 + 3 * 32 * 12 + 4 + 4 + 1;
    // The sizes are unsigned, so a save shorter than the tail would wrap in the subtraction below;
    // the ASSERT stops the test first.
    ASSERT_GT(saved.size(), tail);
    const size_t base = saved.size() - tail;
    // Skips the live-id count and the first two blocks of 32 next frames to reach the third, which
    // belongs to the particle entries.
    const size_t particleFrames = base + 2 + 2 * 32 * 4;
    // Four 0xFF bytes read as -1, the unscheduled mark. The particle entry has delays of its own,
    // but they are handed to the client and never kept here.
    for (size_t byte = particleFrames; byte < particleFrames + 32 * 4; ++byte)
        EXPECT_EQ(saved[byte], 0xFF) << "particle entries are saved unscheduled";

    struct Corruption {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Offsets from the end follow the tail: state, flags and started take 4 + 4 + 1 = 9 bytes, so
    // the state begins at size - 9 and the first flag at size - 5. The bytes of -2 are
    // little-endian; -1 is a legal next frame, so -2 is the nearest value that must be refused.
    const Corruption corruptions[] = {
        {"damage state 4", saved.size() - 9, {4, 0, 0, 0}},
        {"bones-resolved flag 2", saved.size() - 5, {2}},
        {"next frame -2", base + 2, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Corruption& c : corruptions) {
        std::vector<uint8_t> bad = saved;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.offset));
        // A new world for each case keeps whatever a refused load has already written away from
        // the next one.
        BoneFXWorld world(RepeatingEntries);
        EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*world.module, bad); }), XFER_STATUS_BAD_VALUE)
            << c.name;
    }
}

} // namespace
