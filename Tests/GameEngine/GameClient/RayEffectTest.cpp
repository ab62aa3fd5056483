/*
 * Fills the table of ray effects, which holds one start and end point per entry and finds entries
 * by drawable, and checks what happens when it is full, when an entry is freed and when a drawable
 * comes twice.
 */
#include "GameEngine/GameClient/RayEffect.h"

#include <gtest/gtest.h>

namespace {

Drawable* fakeDrawable(int n)
{
    // The address is made up and serves as a key alone; it must never be dereferenced. Steps of 16
    // keep the keys apart: 5 gives 0x1050.
    return reinterpret_cast<Drawable*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

} // namespace

TEST(RayEffectTest, AFullTableDropsAndAFreedEntryIsReusedFirst)
{
    RayEffectSystem rays;
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D end{10.0f, 0.0f, 0.0f};
    for (int i = 0; i < RayEffectSystem::MAX_RAY_EFFECTS; ++i)
        rays.addRayEffect(fakeDrawable(i), &start, &end);
    // The 129th effect finds no free entry and is dropped without replacing another.
    rays.addRayEffect(fakeDrawable(500), &start, &end);
    EXPECT_EQ(rays.findEntry(fakeDrawable(500)), nullptr);
    EXPECT_EQ(rays.usedEntries(), 128);

    rays.deleteRayEffect(fakeDrawable(5));
    const Coord3D otherEnd{0.0f, 7.0f, 0.0f};
    // The table was full, so the new effect can only have gone into the entry just freed, and the
    // count is back at 128.
    rays.addRayEffect(fakeDrawable(600), &start, &otherEnd);
    const RayEffectData* entry = rays.findEntry(fakeDrawable(600));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->endLoc.y, 7.0f);
    EXPECT_EQ(rays.usedEntries(), 128);

    rays.addRayEffect(nullptr, &start, &end);
    rays.addRayEffect(fakeDrawable(700), nullptr, &end);
    rays.reset();
    EXPECT_EQ(rays.usedEntries(), 0);
}

TEST(RayEffectTest, TheSameDrawableTwiceFillsTwoEntriesAndRemovalClearsTheFirst)
{
    RayEffectSystem rays;
    const Coord3D start{0.0f, 0.0f, 0.0f};
    const Coord3D first{1.0f, 0.0f, 0.0f};
    const Coord3D second{2.0f, 0.0f, 0.0f};
    rays.addRayEffect(fakeDrawable(1), &start, &first);
    rays.addRayEffect(fakeDrawable(1), &start, &second);
    EXPECT_EQ(rays.usedEntries(), 2);
    // One call clears one entry, the first match. The ray ending at x = 2 remains and needs a
    // second call to go.
    rays.deleteRayEffect(fakeDrawable(1));
    ASSERT_NE(rays.findEntry(fakeDrawable(1)), nullptr);
    EXPECT_EQ(rays.findEntry(fakeDrawable(1))->endLoc.x, 2.0f);
}
