/*
 * Reads short model-draw blocks as INI text and checks the refusals, the field values, the choice
 * of the best condition state and the inheritance of animations. Each test passes a block to
 * read(), which keeps the resulting module data in the fixture. data() and best() look at that
 * result, so they may be used only after a read that returned 0. A later read replaces the result,
 * and references taken from data() end with it.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"

#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/GameEngineDevice/Y3DDevice/DefinitionReading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Tests;

namespace {

// Reads model-draw blocks ("ModelDraw" ... "End") the way an object type's Draw entry does.
class ModelDrawDataTest : public ModuleTestBase {
protected:
    // Returns 0 on success and otherwise the error code, with the text placed in the message if
    // one is asked for.
    ErrorCode read(const std::string& block, std::string* message = nullptr)
    {
        // The table holds plain function pointers, so its lambda can't capture the fixture. This
        // static pointer, set again on each call, tells it where to put the result.
        static std::unique_ptr<ModuleData>* target = nullptr;
        static const BlockParse blocks[] = {
            {"ModelDraw", [](INI& ini) { target->reset(createModelDrawModuleData(&ini)); }},
            {nullptr, nullptr},
        };
        target = &m_made;
        // Clears the earlier result first, so a refused block can't leave the data of the previous
        // one to be checked by mistake.
        m_made.reset();
        return readDefinitions(blocks, "ModelDraw\n" + block + "End\n", "Draw.ini", message);
    }
    // The cast is unchecked: it relies on read() being the only place that fills m_made.
    const Y3DModelDrawModuleData& data() const { return static_cast<const Y3DModelDrawModuleData&>(*m_made); }

    // Joins the named conditions into one set; an empty list gives a set with no bits.
    static ModelConditionFlags bits(std::initializer_list<const char*> names)
    {
        ModelConditionFlags flags;
        for (const char* name : names)
            flags.set(ModelConditionFlags::bitOf(name));
        return flags;
    }
    // The model of the best state for the names.
    std::string best(std::initializer_list<const char*> names) const
    {
        return data().bestModelNameFor(bits(names)).str();
    }

    std::unique_ptr<ModuleData> m_made;
};

constexpr const char* Default = "  DefaultConditionState\n    Model = Base\n  End\n";

TEST_F(ModelDrawDataTest, EveryBrokenRuleOfTheStatesIsRefusedWithFileAndLine)
{
    struct Case {
        const char* what;
        std::string block;
        int line; // of the refusing line in the file (the block's header is line 1)
    };
    const Case cases[] = {
        {"a state before the default", "  ConditionState = NONE\n    Model = a\n  End\n" + std::string(Default), 5},
        {"a second default", std::string(Default) + Default, 5},
        {"a token after DefaultConditionState", "  DefaultConditionState DAMAGED\n    Model = a\n  End\n", 2},
        {"ignored bits in a header",
         "  IgnoreConditionStates = NIGHT\n" + std::string(Default) +
             "  ConditionState = DAMAGED NIGHT\n    Model = b\n  End\n",
         6},
        {"a repeated key",
         std::string(Default) +
             "  ConditionState = DAMAGED\n    Model = b\n  End\n  ConditionState = DAMAGED\n    Model = c\n  End\n",
         8},
        {"a first state with bits and no default", "  ConditionState = DAMAGED\n    Model = a\n  End\n", 2},
        {"an empty set beside a default", std::string(Default) + "  ConditionState = NONE\n    Model = b\n  End\n", 5},
        {"an alias first", "  AliasConditionState = DAMAGED\n", 2},
        {"a transition between equal keys", std::string(Default) + "  TransitionState = Up UP\n    Model = b\n  End\n",
         5},
        {"no Model", "  DefaultConditionState\n    Animation = Base.Idle\n  End\n", 4},
        {"idle beside normal animations",
         "  DefaultConditionState\n    Model = a\n    Animation = a.run\n    IdleAnimation = a.idle\n  End\n", 6},
        {"idle with mode LOOP",
         "  DefaultConditionState\n    Model = a\n    IdleAnimation = a.idle\n    AnimationMode = LOOP\n  End\n", 6},
        {"a transition with its own key",
         std::string(Default) + "  TransitionState = up down\n    Model = b\n    TransitionKey = x\n  End\n", 8},
        {"an unknown condition name", std::string(Default) + "  ConditionState = DAMAGED SHINY\n    Model = b\n  End\n",
         5},
        {"a misplaced NONE", std::string(Default) + "  ConditionState = DAMAGED NONE\n    Model = b\n  End\n", 5},
        {"a '+' after a plain name", std::string(Default) + "  ConditionState = DAMAGED +NIGHT\n    Model = b\n  End\n",
         5},
        {"a plain name after a '-'", "  IgnoreConditionStates = -NIGHT DAMAGED\n" + std::string(Default), 2},
        {"MinLODRequired Ultra", "  MinLODRequired = Ultra\n" + std::string(Default), 2},
        {"slot QUATERNARY", "  DefaultConditionState\n    Model = a\n    WeaponLaunchBone = QUATERNARY Muzzle\n  End\n",
         4},
        {"a block with no state", "  MaxRecoilDistance = 4\n", 3},
        {"an animation repeated 257 times",
         "  DefaultConditionState\n    Model = a\n    Animation = a.run 0 257\n  End\n", 4},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(read(c.block, &message), ERROR_BAD_INI) << c.what;
        EXPECT_NE(message.find("Draw.ini"), std::string::npos) << c.what << ": " << message;
        // The line number matters as much as the error code, since it shows that the intended rule
        // refused the block and not some other one.
        EXPECT_NE(message.find("line " + std::to_string(c.line)), std::string::npos) << c.what << ": " << message;
    }
}

TEST_F(ModelDrawDataTest, TheFieldsTakeTheirValuesAndDefaults)
{
    ASSERT_EQ(read(Default), 0);
    // The block sets none of these fields, so the values checked here are the defaults.
    EXPECT_FLOAT_EQ(data().initialRecoilSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(data().maxRecoilDistance(), 3.0f);
    EXPECT_FLOAT_EQ(data().recoilDamping(), 0.4f);
    EXPECT_FLOAT_EQ(data().recoilSettleSpeed(), 0.065f);
    EXPECT_TRUE(data().animationsRequirePower());
    EXPECT_TRUE(data().receivesDynamicLights());
    EXPECT_EQ(data().getMinimumRequiredGameLOD(), 0);

    ASSERT_EQ(read("  InitialRecoilSpeed = 60\n  MinLODRequired = veryhigh\n  TrackMarks = \"Tread Marks.TGA\"\n"
                   "  ProjectileBoneFeedbackEnabledSlots = PRIMARY TERTIARY\n  ExtraPublicBone = A b\n"
                   "  ExtraPublicBone = c\n" +
                   std::string(Default) +
                   "  ConditionState = DAMAGED\n    Model = NONE\n    HideSubObject = Hatch Gun\n"
                   "    ShowSubObject = GUN\n    Turret = Top\n    TurretArtAngle = 90\n"
                   "    WeaponFireFXBone = secondary Flash\n    Animation = D.Wobble 5 0\n  End\n"),
              0);
    EXPECT_FLOAT_EQ(data().initialRecoilSpeed(), 2.0f); // 60 per second, per frame
    // The level name is matched without regard to case and stored as an index, where 0 is the
    // default seen above.
    EXPECT_EQ(data().getMinimumRequiredGameLOD(), 3);
    EXPECT_STREQ(data().trackMarks().str(), "tread marks.tga");
    // One bit per weapon slot: PRIMARY is bit 0 and TERTIARY bit 2, so 1 + 4 = 5.
    EXPECT_EQ(data().projectileBoneFeedbackEnabledSlots(), 0x5u);
    // Repeated ExtraPublicBone lines add up and do not replace each other: two names and then one
    // make three.
    ASSERT_EQ(data().extraPublicBones().size(), 3u);
    // States are kept in the order they are defined, so index 0 is the default and index 1 is
    // DAMAGED.
    const ModelConditionState& damaged = data().conditionStates()[1];
    EXPECT_TRUE(damaged.modelName.isEmpty()); // "None": no model
    // Hiding adds Hatch and Gun. Showing GUN then finds the existing entry, because names are
    // compared in lower case, and turns it visible without adding a third.
    ASSERT_EQ(damaged.subObjectStates.size(), 2u);
    EXPECT_STREQ(damaged.subObjectStates[1].name.str(), "gun");
    EXPECT_FALSE(damaged.subObjectStates[1].hidden);
    EXPECT_NEAR(damaged.turrets[0].artAngle, 1.5707964f, 1e-6f);
    EXPECT_EQ(damaged.turrets[0].turretNameKey, TheNameKeyGenerator->nameToKey("top"));
    // Index 1 is the SECONDARY slot. The slot word is accepted in lower case, and the bone name is
    // stored in lower case.
    EXPECT_STREQ(damaged.weaponFireFXBone[1].str(), "flash");
    ASSERT_EQ(damaged.publicBoneNames.size(), 2u);
    ASSERT_EQ(damaged.animations.size(), 1u); // a repeat count of 0 counts as 1
    // The first number after the animation's name is the distance covered and the second is the
    // repeat count.
    EXPECT_FLOAT_EQ(damaged.animations[0].distanceCovered, 5.0f);
}

TEST_F(ModelDrawDataTest, TheBestStateScoresMatchesThenExtrasThenOrder)
{
    // The states are listed so that each rule decides at least one query. The alias belongs to the
    // state defined just before it, "damaged".
    ASSERT_EQ(read("  IgnoreConditionStates = SNOW\n" + std::string(Default) +
                   "  ConditionState = DAMAGED NIGHT RUBBLE\n    Model = three\n  End\n"
                   "  ConditionState = DAMAGED NIGHT\n    Model = two\n  End\n"
                   "  ConditionState = MOVING\n    Model = moving\n  End\n"
                   "  ConditionState = DAMAGED\n    Model = damaged\n  End\n"
                   "  AliasConditionState = MOVING NIGHT\n"
                   "  ConditionState = NIGHT\n    Model = night\n  End\n"),
              0);
    EXPECT_EQ(best({"TOPPLED"}), "base");                 // nothing matches: the fewest bits
    // "three" also matches both bits but has RUBBLE as an extra, so "two" wins although it is
    // defined later.
    EXPECT_EQ(best({"DAMAGED", "NIGHT"}), "two");         // matches 2, extras 0
    EXPECT_EQ(best({"DAMAGED", "NIGHT", "SNOW"}), "two"); // the ignored bit changes nothing
    // By score alone "moving" would match one bit without extras, but the alias matches both bits.
    EXPECT_EQ(best({"MOVING", "NIGHT"}), "damaged");      // the exact alias of "damaged"
    EXPECT_EQ(best({"MOVING", "DAMAGED"}), "moving");     // equal scores: the state defined first
    // "three" matches two bits with one extra and beats "damaged", which matches one with none:
    // matches count before extras.
    EXPECT_EQ(best({"DAMAGED", "RUBBLE"}), "three");

    // Taken after the queries above have filled the cache. Asking again must not make it grow, and
    // neither must a set that differs only by the ignored SNOW.
    const std::size_t cached = data().bestStateCacheSize();
    EXPECT_EQ(best({"DAMAGED", "NIGHT"}), "two");
    EXPECT_EQ(best({"DAMAGED", "NIGHT", "SNOW"}), "two");
    EXPECT_EQ(data().bestStateCacheSize(), cached); // repeated and masked-equal queries are cached
}

TEST_F(ModelDrawDataTest, StatesInheritTheDefaultsAnimationsUntilTheyNameTheirOwn)
{
    ASSERT_EQ(read("  DefaultConditionState\n    Model = Base\n    Animation = Base.Idle\n  End\n"
                   "  ConditionState = DAMAGED\n    Model = Hurt\n    Animation = Hurt.Limp\n"
                   "    Animation = Hurt.Fall 0 3\n  End\n"
                   "  ConditionState = NIGHT\n    Model = Dark\n  End\n"
                   "  TransitionState = Open Shut\n    Model = Door\n  End\n"
                   "  TransitionState = open shut\n    Model = Door2\n  End\n"),
              0);
    const auto& states = data().conditionStates();
    // The transitions are kept apart and don't count here: the default, DAMAGED and NIGHT make
    // three.
    ASSERT_EQ(states.size(), 3u);
    // Limp once and Fall three times make four. The inherited Base.Idle is gone, because the first
    // animation a state names replaces the default's list and later ones add to it.
    ASSERT_EQ(states[1].animations.size(), 4u); // the own list, the fall three times
    EXPECT_STREQ(states[1].animations[0].name.str(), "hurt.limp");
    EXPECT_STREQ(states[1].animations[3].name.str(), "hurt.fall");
    // NIGHT names no animation, so it keeps the default's even though its model is a different
    // one.
    ASSERT_EQ(states[2].animations.size(), 1u);
    EXPECT_STREQ(states[2].animations[0].name.str(), "base.idle");
    // The names of a transition are compared without regard to case. Unlike a repeated
    // ConditionState, which is refused, a repeated pair is accepted and the later one counts.
    ASSERT_EQ(data().transitionStates().size(), 1u); // the same pair replaces the earlier one
    EXPECT_STREQ(data().transitionStates().begin()->second.modelName.str(), "door2");
}

} // namespace
