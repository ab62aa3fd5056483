// Whether an object may use a special power: it needs its own special-power module for the template
// and, when the power names a science, a controlling player who owns it.
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

TEST(SpecialPowerUse, NeedsTheObjectsModuleAndThePlayersScience)
{
    LogicTestHarness harness;
    ScienceStore sciences;
    SpecialPowerStore powers;
    harness.load("Science SCIENCE_Needed\nEnd\n"
                 "SpecialPower Free\nEnd\n"
                 "SpecialPower Gated\n  RequiredScience = SCIENCE_Needed\nEnd\n"
                 "SpecialPower Unserved\nEnd\n"
                 "Object Caster\n"
                 "  Body = ActiveBody ModuleTag_Body\n  End\n"
                 "  Behavior = TestSpecialPower ModuleTag_Free\n    SpecialPowerTemplate = Free\n  End\n"
                 "  Behavior = TestSpecialPower ModuleTag_Gated\n    SpecialPowerTemplate = Gated\n  End\n"
                 "End\n");
    const SpecialPowerTemplate* free = powers.findTemplate("Free");
    const SpecialPowerTemplate* gated = powers.findTemplate("Gated");
    const SpecialPowerTemplate* unserved = powers.findTemplate("Unserved");
    ASSERT_TRUE(free != nullptr && gated != nullptr && unserved != nullptr);

    FakePlayer& owner = harness.players.player(2);
    const Object* caster = harness.create("Caster", owner.getDefaultTeam());
    ASSERT_NE(caster, nullptr);
    ASSERT_EQ(caster->getControllingPlayer(), &owner);

    EXPECT_TRUE(SpecialPowerStore::canUseSpecialPower(caster, free)); // no science: the module decides
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(caster, unserved));
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(caster, gated));
    owner.sciences.insert(sciences.scienceTypeOfName("SCIENCE_Needed"));
    EXPECT_TRUE(SpecialPowerStore::canUseSpecialPower(caster, gated));
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(caster, nullptr));
    EXPECT_FALSE(SpecialPowerStore::canUseSpecialPower(static_cast<const Object*>(nullptr), free));

    // The store's prerequisite checks ask the same players.
    EXPECT_TRUE(sciences.playerHasPrerequisites(owner, sciences.scienceTypeOfName("SCIENCE_Needed")));
}

} // namespace
