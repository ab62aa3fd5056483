// Module data: base data classes read through their field chains, the die conditions, the
// upgrade-trigger data and the garrison's initial roster.
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/GameEngine/Settings/XferTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::readModuleBlocks;
using Tests::thrownErrorCode;

// The base data kinds built with their data classes (no module is made here).
const ModuleKindBuild DATA_BUILDS[] = {
    {"InactiveBody", MODULE_KIND_BEHAVIOR, nullptr, &createModuleDataOf<ModuleData>},
    {"BridgeScaffoldBehavior", MODULE_KIND_BEHAVIOR, nullptr, &createModuleDataOf<UpdateModuleData>},
    {"BoneFXDamage", MODULE_KIND_BEHAVIOR, nullptr, &createModuleDataOf<DamageModuleData>},
    {"SquishCollide", MODULE_KIND_BEHAVIOR, nullptr, &createModuleDataOf<CollideModuleData>},
    {"DestroyDie", MODULE_KIND_BEHAVIOR, nullptr, &createModuleDataOf<DieModuleData>},
    {"ArmorUpgrade", MODULE_KIND_BEHAVIOR, nullptr, &createModuleDataOf<UpgradeModuleData>},
};

// Looks the bit up by name, so the expectations do not depend on the order of the status table.
// The one is 64 bits wide because shifting a plain int would fail for the higher indexes.
uint64_t statusBit(const char* name)
{
    return uint64_t{1} << INI::lookupNameIndex(name, ObjectStatusNames);
}

// Reads one block at a time through a factory of its own, with fake services that know just two
// upgrades. The records belong to the factory, so pointers from the helpers stay good until the
// test ends.
class ModuleDataTest : public Tests::ModuleTestBase {
protected:
    ModuleDataTest()
    {
        factory.init();
        // The two upgrades use different words of the mask, so a resolution that handled one word
        // only would show.
        services.upgrades.push_back({"Upgrade_A", UpgradeMaskType{{0x1, 0}}});
        services.upgrades.push_back({"Upgrade_B", UpgradeMaskType{{0, 0x2}}});
        // The global is put back in the destructor; otherwise later tests would reach a destroyed
        // service object.
        previous = TheXferServices;
        TheXferServices = &services;
    }
    ~ModuleDataTest() override { TheXferServices = previous; }

    // The record of one block of `kind` with `fields`; null when the block failed.
    template <class Data>
    const Data* read(const char* kind, const std::string& fields)
    {
        ModuleData* last = nullptr;
        // The pieces form a block such as "Behavior DestroyDie Tag", the field lines, then "End".
        // Each field line must bring its own line break, or "End" would be joined to it.
        if (readModuleBlocks(factory, std::string("Behavior ") + kind + " Tag\n" + fields + "End\n", nullptr, &last) !=
            0)
            return nullptr;
        // Null also comes back when the record is of another class than the one asked for, so a
        // wrong data class in the build table shows up here.
        return dynamic_cast<const Data*>(last);
    }
    const UpgradeMuxData& upgradeMux(const std::string& fields)
    {
        const UpgradeModuleData* data = read<UpgradeModuleData>("ArmorUpgrade", fields);
        EXPECT_NE(data, nullptr) << fields;
        // The expectation above does not leave the function, so a failed block falls back on the
        // empty member. That keeps the returned reference valid and lets the test go on to report
        // its other checks.
        return data != nullptr ? data->getUpgradeMux() : empty.getUpgradeMux();
    }

    ModuleFactory factory{DATA_BUILDS};
    FakeXferServices services;
    XferServices* previous = nullptr;
    UpgradeModuleData empty;
};

TEST_F(ModuleDataTest, KindsWithoutFieldsAcceptEmptyBlocksOnly)
{
    for (const char* kind : {"InactiveBody", "BridgeScaffoldBehavior", "BoneFXDamage", "SquishCollide"}) {
        // The same field line is an error for each of these kinds, while a block holding just a
        // comment is accepted.
        EXPECT_EQ(read<ModuleData>(kind, "  TriggeredBy = Upgrade_A\n"), nullptr) << kind;
        EXPECT_NE(read<ModuleData>(kind, "; nothing\n"), nullptr) << kind;
    }
    // Four kinds were each read twice, and only the four accepted blocks left a record.
    EXPECT_EQ(factory.getModuleDataCount(), 4u);
}

TEST_F(ModuleDataTest, DieConditionsStartWithEveryDeathAndVeterancyAndReadTheirLines)
{
    const DieModuleData* defaults = read<DieModuleData>("DestroyDie", "");
    ASSERT_NE(defaults, nullptr);
    // With no lines given, every death type and veterancy bit is set and no status bit is asked
    // for or exempt.
    EXPECT_EQ(defaults->getDieMuxData().getDeathTypes(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults->getDieMuxData().getVeterancyLevels(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults->getDieMuxData().getExemptStatus(), 0u);
    EXPECT_EQ(defaults->getDieMuxData().getRequiredStatus(), 0u);

    // NONE and ALL set the starting value and the signed names then change it. NONE clears the
    // default full mask before CRUSHED is added, which leaves one bit, and ALL less REGULAR clears
    // just bit 31.
    const DieModuleData* data = read<DieModuleData>("DestroyDie", "  DeathTypes = NONE +CRUSHED\n"
                                                                  "  VeterancyLevels = ALL -REGULAR\n"
                                                                  "  ExemptStatus = SOLD\n"
                                                                  "  RequiredStatus = UNDER_CONSTRUCTION SOLD\n");
    ASSERT_NE(data, nullptr);
    const DieMuxData& mux = data->getDieMuxData();
    EXPECT_EQ(mux.getDeathTypes(), 1u << 1);          // CRUSHED is death type 2
    EXPECT_EQ(mux.getVeterancyLevels(), 0x7FFFFFFFu); // REGULAR is bit 31
    EXPECT_EQ(mux.getExemptStatus(), statusBit("SOLD"));
    // Several names on one line are joined into one mask.
    EXPECT_EQ(mux.getRequiredStatus(), statusBit("UNDER_CONSTRUCTION") | statusBit("SOLD"));
    // One unknown name fails the whole block, though SOLD before it is valid.
    EXPECT_EQ(read<DieModuleData>("DestroyDie", "  ExemptStatus = SOLD NO_SUCH_STATUS\n"), nullptr);
}

TEST_F(ModuleDataTest, TriggerNamesResolveOnceAndNoneAddsNoBit)
{
    UpgradeMaskType activation;
    UpgradeMaskType conflicting;

    // The word is accepted in either case and stands for no upgrade, so it neither sets a bit nor
    // counts as an unknown name.
    const UpgradeMuxData& none = upgradeMux("  TriggeredBy = None\n  RemovesUpgrades = none\n");
    none.getUpgradeActivationMasks(activation, conflicting);
    EXPECT_EQ(activation, UpgradeMaskType{});
    EXPECT_NO_THROW(none.resolveUpgradeNames());

    // Upgrade_A is named twice, which does no harm because masks are joined by bits: 0x1 in the
    // first word and 0x2 in the second.
    const UpgradeMuxData& mux = upgradeMux("  TriggeredBy = Upgrade_A\n  TriggeredBy = Upgrade_A Upgrade_B\n"
                                           "  ConflictsWith = Upgrade_B\n  RequiresAllTriggers = Yes\n");
    EXPECT_TRUE(mux.requiresAllTriggers());
    EXPECT_FALSE(mux.isTriggeredBy("Upgrade_A")); // nothing kept before the first resolution
    // The reference is const, yet this first call stores the resolved masks. That is why
    // isTriggeredBy answers differently before and after it.
    mux.getUpgradeActivationMasks(activation, conflicting);
    EXPECT_EQ(activation, (UpgradeMaskType{{0x1, 0x2}}));
    EXPECT_EQ(conflicting, (UpgradeMaskType{{0, 0x2}}));
    // The lookup ignores case, and a name that was not listed simply answers false.
    EXPECT_TRUE(mux.isTriggeredBy("upgrade_b"));
    EXPECT_FALSE(mux.isTriggeredBy("Upgrade_C"));

    services.upgrades.clear(); // the stored masks stay
    // A fresh mask, so that the values compared below can only come from this call. With the
    // upgrade list empty, looking the names up again would fail.
    UpgradeMaskType again;
    mux.getUpgradeActivationMasks(again, conflicting);
    EXPECT_EQ(again, activation);
}

TEST_F(ModuleDataTest, AnUnknownTriggerFailsEveryResolutionUntilItExists)
{
    const UpgradeMuxData& mux = upgradeMux("  TriggeredBy = Upgrade_A Upgrade_Late\n");
    UpgradeMaskType activation;
    UpgradeMaskType conflicting;
    EXPECT_EQ(thrownErrorCode([&] { mux.getUpgradeActivationMasks(activation, conflicting); }), ERROR_BAD_INI);
    // The second call must fail like the first: a failed resolution is not remembered as done.
    EXPECT_EQ(thrownErrorCode([&] { mux.getUpgradeActivationMasks(activation, conflicting); }), ERROR_BAD_INI);
    // Upgrade_A was found before the unknown name stopped the work, but no partial result is kept.
    EXPECT_FALSE(mux.isTriggeredBy("Upgrade_A"));

    // Once the name exists the same record resolves without being read again, to 0x1 | 0x8 = 0x9.
    services.upgrades.push_back({"Upgrade_Late", UpgradeMaskType{{0x8, 0}}});
    mux.getUpgradeActivationMasks(activation, conflicting);
    EXPECT_EQ(activation, (UpgradeMaskType{{0x9, 0}}));
}

} // namespace
