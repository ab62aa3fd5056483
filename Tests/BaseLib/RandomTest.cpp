#include "BaseLib/Random.h"
#include "BaseLib/Vector3Randomizer.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RandomTest, MersenneTwisterWithItsOwnSeedingRule)
{
    Random_Generator generator; // 4357: word 0 = 4357, each following word = 69069 x the previous one
    EXPECT_EQ(generator(), 0xD13C8AF5u);
    EXPECT_EQ(generator(), 0xFFC27482u);
    EXPECT_EQ(generator(), 0x82A6958Bu);
    // Reseeding restarts the sequence; a draw past the 624-word block keeps going.
    generator.Seed(4357);
    EXPECT_EQ(generator(), 0xD13C8AF5u);
    for (int i = 0; i < 2000; ++i) {
        const float u = Random_Unit_Float(generator);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST(RandomTest, CounterGeneratorRepeatsForTheSameWords)
{
    CounterRandomClass a(7, 100);
    CounterRandomClass b(7, 100);
    CounterRandomClass otherSeed(8, 100);
    uint32_t first = 0;
    for (int i = 0; i < 16; ++i) {
        const uint32_t value = a.Next();
        if (i == 0) {
            first = value;
        }
        EXPECT_EQ(value, b.Next());
        EXPECT_NE(value, otherSeed.Next());
    }
    EXPECT_EQ(a.Get_Counter(), 116u);
    // Starting one step later gives the same sequence shifted by one.
    CounterRandomClass shifted(7, 99);
    shifted.Next();
    EXPECT_EQ(shifted.Next(), CounterRandomClass(7, 100).Next());
    a.Set_Seed(7, 100);
    EXPECT_EQ(a.Next(), first);
    // Pinned value: effects built on fixed noise depend on it never changing.
    CounterRandomClass pinned(0, 0);
    for (const uint32_t expected : {0x5B730B80u, 0x1146DD47u, 0x1A47FC4Fu}) {
        EXPECT_EQ(pinned.Next(), expected);
    }

    for (int i = 0; i < 1000; ++i) {
        const float r = randomUnitReal();
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 1.0f);
    }
}

TEST(RandomTest, RandomizersStayInsideTheirVolumes)
{
    Vector3SolidBoxRandomizer box({1.0f, 2.0f, -3.0f}); // negative extent clamps to 0
    Vector3SolidSphereRandomizer sphere(2.0f);
    Vector3HollowSphereRandomizer hollow(3.0f);
    Vector3SolidCylinderRandomizer cylinder(4.0f, 0.5f);
    EXPECT_EQ(box.Get_Extents(), Vector3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(box.Get_Maximum_Extent(), 2.0f);
    EXPECT_EQ(cylinder.Get_Maximum_Extent(), 4.0f);

    for (int i = 0; i < 500; ++i) {
        Vector3 v;
        box.Get_Vector(v);
        ASSERT_TRUE(v.X >= -1.0f && v.X < 1.0f && v.Y >= -2.0f && v.Y < 2.0f && v.Z == 0.0f);
        sphere.Get_Vector(v);
        ASSERT_LE(v.Length(), 2.0f + 1e-5f);
        hollow.Get_Vector(v);
        ASSERT_NEAR(v.Length(), 3.0f, 1e-5f);
        cylinder.Get_Vector(v);
        ASSERT_TRUE(v.X >= -4.0f && v.X < 4.0f);
        ASSERT_LE(std::sqrt(v.Y * v.Y + v.Z * v.Z), 0.5f + 1e-6f);
    }

    // The box draws x, y, z in order from the shared counter generator.
    Get_Shared_Counter_Random().Set_Seed(0, 0);
    Vector3 v;
    box.Get_Vector(v);
    CounterRandomClass replay(0, 0);
    EXPECT_EQ(v.X, replay.Signed_Unit() * 1.0f);
    EXPECT_EQ(v.Y, replay.Signed_Unit() * 2.0f);

    auto clone = cylinder.Clone();
    clone->Scale(-1.0f); // negative factor counts as 0
    EXPECT_EQ(clone->Class_ID(), Vector3Randomizer::CLASSID_SOLIDCYLINDER);
    EXPECT_EQ(clone->Get_Maximum_Extent(), 0.0f);
    EXPECT_EQ(cylinder.Get_Maximum_Extent(), 4.0f);
    sphere.Scale(2.0f);
    EXPECT_EQ(sphere.Get_Radius(), 4.0f);
}
