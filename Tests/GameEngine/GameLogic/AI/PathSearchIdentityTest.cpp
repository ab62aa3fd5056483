// The paths of the path search benchmark's four maps, 200 pairs each, without a unit and with a
// 2 x 2 unit that reserves its cells (standing and aiming at its cells' corners, as the benchmark
// places it, and at their centres): the hash over every node and link stays what it is pinned to,
// so that work on the search's speed cannot change a path.
#include "Tests/Support/PathSearchMaps.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace Tests;

struct PinnedHashes {
    PathSearchMapKind map;
    const char* name;
    uint64_t withoutUnit;
    uint64_t withUnit;
    uint64_t withUnitOnCentres;
};

constexpr PinnedHashes PINNED[] = {
    {OPEN_256, "open", 0xc77b93a395c1b65bull, 0xb940ef3fbf5d51f7ull, 0xe8cfcf12a49bde06ull},
    {BLOBS_512, "blobs", 0x9fbf74a86b93a415ull, 0x4206087c046d42a5ull, 0x431d1d74bd7b55cbull},
    {MAZE_256, "maze", 0x242296ee13193a42ull, 0xcb6880cffb4b69b4ull, 0x172729660389fe30ull},
    {RIVER_256, "river", 0xcea8dd2c0abfd685ull, 0xcea8dd2c0abfd685ull, 0xcea8dd2c0abfd685ull},
};

std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(value));
    return text;
}

TEST(PathSearchIdentityTest, EveryPathOfTheBenchmarkMapsStaysAsPinned)
{
    for (const PinnedHashes& pinned : PINNED) {
        PathSearchMap map(pathSearchMapSide(pinned.map), pinned.map);
        EXPECT_EQ(hex(hashAllPaths(map, false)), hex(pinned.withoutUnit)) << pinned.name << " without a unit";
        EXPECT_EQ(hex(hashAllPaths(map, true)), hex(pinned.withUnit)) << pinned.name << " with a unit";
        EXPECT_EQ(hex(hashAllPaths(map, true, UnitPlacement::Centre)), hex(pinned.withUnitOnCentres))
            << pinned.name << " with a unit on cell centres";
    }
}

} // namespace
