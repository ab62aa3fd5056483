/*
 * Loads ParticleSystem blocks from text into a store and reads the template fields back, with enum
 * names arriving as plain numbers. The store must exist before the text is loaded, since the
 * loader is not handed one. A repeated name changes the existing template in either kind of load,
 * but only changes made by an override load can be undone afterwards.
 */
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

// Compares floats exactly. This works because the bounds used here, whole numbers and 0.5, have
// exact float values.
bool sameRange(const RandomVariable& range, RandomVariable::DistributionType type, float low, float high)
{
    return range.getDistributionType() == type && range.getMinimumValue() == low && range.getMaximumValue() == high;
}

TEST(ParticleSystemTemplate, Defaults)
{
    const ParticleSystemInfo info;
    EXPECT_EQ(info.priority, 1);   // WEAPON_EXPLOSION
    EXPECT_EQ(info.windMotion, 1); // Unused
    EXPECT_EQ(info.shader, 0);
    EXPECT_TRUE(sameRange(info.lifetime, RandomVariable::CONSTANT, 0, 0));
    EXPECT_FLOAT_EQ(info.windAngleChange, 0.15f);
    EXPECT_FLOAT_EQ(info.windAngleChangeMax, 0.45f);
    // The three angles below are in radians: a quarter of pi, seven quarters of pi and two pi.
    EXPECT_FLOAT_EQ(info.windPingPongStartAngleMax, 0.7853982f);
    EXPECT_FLOAT_EQ(info.windPingPongEndAngleMin, 5.4977875f);
    EXPECT_FLOAT_EQ(info.windPingPongEndAngleMax, 6.2831855f);
    EXPECT_TRUE(info.windMovingToEnd);

    int rows = 0;
    // The table ends at the row with a null token. Adding or removing a field changes the count,
    // which must then be changed here too.
    for (const FieldParse* row = ParticleSystemInfo::getFieldParse(); row->token != nullptr; ++row)
        ++rows;
    EXPECT_EQ(rows, 72);
}

TEST(ParticleSystemTemplate, SampleBlockAndASecondBlockForTheSameName)
{
    ParticleSystemTemplateStore store;
    // Numbered keys count from 1 in the text and from 0 in the arrays, so Alpha2 is alphaKeys[1]
    // and Color8 is colorKeys[7]. A range without a distribution name is UNIFORM. Unlike a
    // repeated Animation block, the second Smoke block is parsed and merged into the first.
    ASSERT_EQ(loadDefinitions("ParticleSystem Smoke\n"
                              "  Priority = DEATH_EXPLOSION\n  IsOneShot = Yes\n  Shader = ALPHA\n  Type = PARTICLE\n"
                              "  ParticleName = smoke.tga\n  Lifetime = 30 60\n  SystemLifetime = 5\n"
                              "  Size = 1 2 GAUSSIAN\n  Alpha2 = 0.5 1 10\n  Color8 = R:255 G:0 B:51 90\n"
                              "  VelocityType = SPHERICAL\n  VelSpherical = 1 3\n  VelOutwardOther = 4 5\n"
                              "  VolumeType = CYLINDER\n  VolCylinderRadius = 7\n  VolCylinderLength = 9\n"
                              "  WindMotion = pingpong\n  WindAngleChangeMin = 0.2\n  SlavePosOffset = X:1 Y:2 Z:3\n"
                              "End\n"
                              "ParticleSystem Smoke\n  Gravity = -0.5\nEnd\n"),
              "");
    const ParticleSystemTemplate* smoke = store.findTemplateByName("Smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(store.getTemplateCount(), 1u);
    EXPECT_EQ(smoke->priority, 7);
    EXPECT_TRUE(smoke->isOneShot);
    EXPECT_EQ(smoke->shader, 2);
    EXPECT_EQ(smoke->particleType, 1);
    EXPECT_STREQ(smoke->particleName.str(), "smoke.tga");
    EXPECT_TRUE(sameRange(smoke->lifetime, RandomVariable::UNIFORM, 30, 60));
    EXPECT_EQ(smoke->systemLifetime, 5u);
    EXPECT_TRUE(sameRange(smoke->size, RandomVariable::GAUSSIAN, 1, 2));
    EXPECT_TRUE(sameRange(smoke->alphaKeys[1].value, RandomVariable::UNIFORM, 0.5f, 1));
    EXPECT_EQ(smoke->alphaKeys[1].frame, 10u);
    EXPECT_FLOAT_EQ(smoke->colorKeys[7].red, 1.0f);
    // Colour bytes are scaled to the range 0 to 1: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(smoke->colorKeys[7].blue, 0.2f);
    EXPECT_EQ(smoke->colorKeys[7].frame, 90u);
    EXPECT_TRUE(sameRange(smoke->velocity[0], RandomVariable::UNIFORM, 1, 3));
    // The outward field is stored although the velocity type is SPHERICAL, so the chosen type does
    // not filter the fields.
    EXPECT_TRUE(sameRange(smoke->velocity[1], RandomVariable::UNIFORM, 4, 5));
    EXPECT_EQ(smoke->volumeType, 5);
    // The cylinder's radius and length share one vector, as x and y.
    EXPECT_FLOAT_EQ(smoke->volumeFirst.x, 7);
    EXPECT_FLOAT_EQ(smoke->volumeFirst.y, 9);
    EXPECT_EQ(smoke->windMotion, 2);
    EXPECT_FLOAT_EQ(smoke->windAngleChangeMin, 0.2f);
    EXPECT_FLOAT_EQ(smoke->slavePosOffset.z, 3);
    // The second block changed only its own field.
    EXPECT_FLOAT_EQ(smoke->gravity, -0.5f);

    // The general lookup by kind must give the store's own object, not a copy.
    EXPECT_EQ(findDefinition<ParticleSystemTemplate>(DefinitionKind::PARTICLE_SYSTEM, "Smoke"), smoke);
    EXPECT_EQ(store.findTemplateByName("smoke"), nullptr);
}

TEST(ParticleSystemTemplate, MapOverridesAreUndone)
{
    ParticleSystemTemplateStore store;
    ASSERT_EQ(loadDefinitions("ParticleSystem Fire\n  Gravity = 1\n  Size = 2 2 CONSTANT\nEnd\n"), "");
    ParticleSystemTemplate* fire = store.findTemplateByName("Fire");
    // Fire is overridden twice in one load, with 5 and then 6. Undoing must bring back 1, so the
    // second override may not replace the saved state with 5.
    ASSERT_EQ(loadDefinitions("ParticleSystem Fire\n  Gravity = 5\nEnd\n"
                              "ParticleSystem Spark\n  Gravity = 3\nEnd\n"
                              "ParticleSystem Fire\n  Gravity = 6\nEnd\n",
                              INI_LOAD_OVERRIDE, "Maps\\Test\\map.ini"),
              "");
    ParticleSystemTemplate* spark = store.findTemplateByName("Spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_FLOAT_EQ(fire->gravity, 6);
    // Spark exists only through the override. Undoing removes it, so the link to it must go as
    // well or it would dangle.
    fire->setSlaveTemplate(spark);

    store.undoMapOverrides();
    // The template keeps its address through override and undo, so pointers held elsewhere stay
    // valid.
    EXPECT_EQ(store.findTemplateByName("Fire"), fire);
    EXPECT_FLOAT_EQ(fire->gravity, 1); // the value before the first override
    EXPECT_TRUE(sameRange(fire->size, RandomVariable::CONSTANT, 2, 2));
    EXPECT_EQ(fire->getSlaveTemplate(), nullptr);
    EXPECT_EQ(store.findTemplateByName("Spark"), nullptr);
    EXPECT_EQ(store.getTemplateCount(), 1u);

    // A normal load changes the template for good.
    ASSERT_EQ(loadDefinitions("ParticleSystem Fire\n  Gravity = 2\nEnd\n"), "");
    // Nothing has been overridden since the last undo, so this one must not bring back the older
    // value 1.
    store.undoMapOverrides();
    EXPECT_FLOAT_EQ(fire->gravity, 2);
}

TEST(ParticleSystemTemplate, Errors)
{
    ParticleSystemTemplateStore store;
    // Some entries lack a value, such as the key frame after Alpha1 or the upper bound of
    // VelSpherical; others use an unknown name. One store serves them all, because a repeated P is
    // parsed again and not skipped.
    const char* const bad[] = {
        "Priority = LOUD\n",  "Alpha1 = 1 2\n", "Color1 = R:1 G:2 B:3\n",
        "VelSpherical = 1\n", "Mass = 4\n",     "Size = 1 2 SKEWED\n",
    };
    for (const char* fields : bad)
        EXPECT_NE(loadDefinitions(std::string("ParticleSystem P\n  ") + fields + "End\n"), "") << fields;
}

} // namespace
