/*
 * Feeds HardwareHint::decide a table of processor sizes, stored settings and launch options, then
 * reads the verdict through pending and checks that clear withdraws it.
 */
#include "GameEngine/Common/System/HardwareHint.h"

#include <gtest/gtest.h>

namespace {

TEST(HardwareHint, ShownOnSmallProcessorsUnlessSwitchedOffShownOrAutomated)
{
    using Setting = std::optional<std::string>;
    // The two settings are optional because absent and empty differ: with no hint setting a 2/4
    // processor gets the hint, while an empty string suppresses it. A shown value of "no" does not
    // count as shown.
    struct Case {
        int cores;
        int threads;
        Setting hint;
        Setting shown;
        bool runner;
        int quitAfter;
        bool expected;
    };
    const Setting none;
    const Case cases[] = {
        {4, 8, none, none, false, 0, false}, // big enough
        {3, 8, none, none, false, 0, true},  // at most 3 cores
        {4, 7, none, none, false, 0, true},  // at most 7 threads
        {2, 4, "yes", none, false, 0, true},  {2, 4, "YES", "no", false, 0, true},
        {2, 4, "no", none, false, 0, false},  // switched off
        {2, 4, "", none, false, 0, false},    // present but not "yes"
        {2, 4, none, "yes", false, 0, false}, // already shown
        {2, 4, none, none, true, 0, false},   // -runner
        {2, 4, none, none, false, 30, false}, // -quitAfter
    };
    for (const Case& c : cases) {
        HardwareHint hint;
        hint.decide({{c.cores, c.threads}, c.hint, c.shown, c.runner, c.quitAfter});
        int cores = 0;
        int threads = 0;
        EXPECT_EQ(hint.pending(cores, threads), c.expected) << c.cores << "/" << c.threads;
        // pending fills in the counts even when it returns false, as the 4/8 row requires.
        EXPECT_EQ(cores, c.cores);
        EXPECT_EQ(threads, c.threads);
        hint.clear();
        EXPECT_FALSE(hint.pending(cores, threads));
    }
}

} // namespace
