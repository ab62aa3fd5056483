#include "Platform/Os/SecureRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

TEST(SecureRandom, FillsLargeBuffersCompletely)
{
    // Larger than one guaranteed system request, so the loop over partial reads is exercised.
    std::vector<unsigned char> first(70'000, 0), second(70'000, 0);
    ASSERT_TRUE(Os::secureRandomBytes(first.data(), first.size()));
    ASSERT_TRUE(Os::secureRandomBytes(second.data(), second.size()));
    EXPECT_NE(first, second);
    // The tail is written too: 4 KiB of zeros at the end would mean a short fill.
    EXPECT_FALSE(std::all_of(first.end() - 4096, first.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(Os::secureRandomBytes(nullptr, 0));
}

} // namespace
