// State-object caches: most recent first, emptied when full; keys and the target-mode blend changes.
#include <gtest/gtest.h>

#include "Renderer/YY3D2/Common/FixedFunctionState.h"
#include "Renderer/YY3D2/Common/StateObjectCache.h"
#include "Renderer/YY3D2/Common/StateTranslation.h"

namespace {

// Checks the cache of state objects, and the keys and blend descriptions made from render states.
// The cache owns what is inserted and gives it up through Release, which here counts and deletes.
// An object must therefore come from new, and its counter must outlive the cache.
struct Counted {
    int* releases;
    void Release()
    {
        ++*releases;
        delete this;
    }
};

StateObjectKey Key(uint32_t n)
{
    return {n, 1, 2};
}

TEST(StateObjectCache, HitsMoveToTheFrontAndAFullCacheIsEmptied)
{
    int releases = 0;
    StateObjectCache<Counted> cache;
    for (uint32_t i = 0; i < StateObjectCache<Counted>::CAPACITY; ++i) {
        EXPECT_EQ(cache.Find(Key(i)), nullptr);
        // Insert returns true only when it had to empty the cache first.
        EXPECT_FALSE(cache.Insert(Key(i), new Counted{&releases}));
    }
    EXPECT_EQ(cache.misses, 128u);
    Counted* fifth = cache.Find(Key(5));
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(cache.hits, 1u);
    // The Find before moved this entry to the front, so this one is a front hit.
    EXPECT_EQ(cache.Find(Key(5)), fifth);
    EXPECT_EQ(cache.frontHits, 1u) << "the entry just used is first";

    EXPECT_TRUE(cache.Insert(Key(1000), new Counted{&releases})) << "the 129th key empties the cache";
    // All 128 are released, so the pointer in fifth is no longer valid from here on.
    EXPECT_EQ(releases, 128);
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_NE(cache.Find(Key(1000)), nullptr);
    EXPECT_EQ(cache.Find(Key(5)), nullptr);
    cache.Clear();
    EXPECT_EQ(releases, 129);
}

TEST(StateObjectCache, DestinationAlphaIsReadAsSourceAlphaOnASceneWithoutAlpha)
{
    FixedFunctionState state;
    state.Set_Render_State(27, 1, 26);
    state.Set_Render_State(19, 7, 26); // destination alpha
    state.Set_Render_State(20, 6, 26); // inverse source alpha
    GPU_BLEND_DESC desc = {};
    Make_Blend_Desc(state.renderStates, &desc);
    Apply_Target_Mode(TARGET_MODE_READS_DESTINATION_ALPHA, &desc);
    // 7 is destination alpha and 5 is source alpha.
    EXPECT_EQ(desc.RenderTarget[0].SrcBlend, 5u);
    EXPECT_EQ(desc.RenderTarget[0].DestBlend, 6u) << "unchanged";
    EXPECT_EQ(desc.RenderTarget[0].RenderTargetWriteMask, 15u);

    // Built again, because Apply_Target_Mode changes the description in place.
    Make_Blend_Desc(state.renderStates, &desc);
    Apply_Target_Mode(TARGET_MODE_WRITES_ALPHA_ONLY, &desc);
    EXPECT_EQ(desc.RenderTarget[0].RenderTargetWriteMask, 1u);
    EXPECT_EQ(desc.RenderTarget[0].SrcBlend, 7u);

    EXPECT_NE(Blend_Key(state.renderStates, 0), Blend_Key(state.renderStates, 1)) << "the mode is part of the key";
    const uint32_t samplers[16] = {};
    EXPECT_NE(Sampler_Key(samplers, 0.0f), Sampler_Key(samplers, -1.0f));
}

} // namespace
