#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/PoolSizeTable.h"

#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct Counts {
    int initial, overflow;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(const PoolSizeTable& table, const char* name)
{
    const PoolSizeRow* row = table.findRow(name);
    return row ? Counts{row->initialCount, row->overflowCount} : Counts{-1, -1};
}

TEST(PoolSizeTable, BuiltInRowsHoldTheGivenCountsOncePerName)
{
    const PoolSizeTable table;
    const struct { const char* name; Counts counts; } given[] = {
        {"ActiveBody", {1024, 32}}, {"AutoHealBehavior", {4096, 256}}, {"AIUpdateInterface", {600, 32}},
        {"BaikonurLaunchPower", {4, 4}}, {"SlowDeathBehavior", {4096, 256}}, {"FlammableUpdate", {4096, 256}},
        {"SwayClientUpdate", {4096, 32}}, {"InactiveBody", {2048, 32}}, {"DestroyDie", {1024, 32}},
        {"PhysicsBehavior", {600, 32}}, {"OpenContain", {128, 32}}, {"LaserUpdate", {32, 32}},
        {"SpawnBehavior", {32, 32}}, {"TunnelContain", {16, 16}},
    };
    for (const auto& g : given)
        EXPECT_EQ(countsOf(table, g.name), g.counts) << g.name;

    std::set<std::string> names;
    for (const PoolSizeRow& row : builtInPoolSizeRows()) {
        EXPECT_TRUE(names.insert(row.name).second) << "second row for " << row.name;
        EXPECT_GT(row.initialCount, 0) << row.name;
        EXPECT_GE(row.overflowCount, 0) << row.name;
    }
    // Pools of the pooled classes built so far, created without counts: each needs a built-in row,
    // or "MemoryPools.ini" cannot size it.
    for (const char* pooled : {"LocalFile", "RAMFile", "XferBlockData", "ThingTemplatePool", "TerrainType",
                               "TerrainRoadType", "WeaponBonusSet",
                               "DynamicAudioEventRTS", "ScienceInfo", "RankInfo", "SpecialPowerTemplate"})
        EXPECT_NE(table.findRow(pooled), nullptr) << pooled;
    EXPECT_TRUE(theMemoryPoolRegistry().hasPoolSizeRow("ObjectPool"));
    EXPECT_FALSE(theMemoryPoolRegistry().hasPoolSizeRow("NoSuchPool"));
}

TEST(PoolSizeTable, MemoryPoolsIniReplacesCountsOfNamedRows)
{
    PoolSizeTable table;
    table.addRow("ActiveBody", 7, 7); // a later row of the same name: only the first one changes
    const std::string ini =
        "; ActiveBody 8000 8000\n"
        "ActiveBody 1 2\n"                       // raised to the minimum of 4
        "autohealbehavior 13 255\r\n"            // name ignoring case; rounded up to multiples of 4
        "   InactiveBody\t2049   33 extra words\n"
        "SpawnBehavior -7 8\n"
        "OpenContain 2147483647 99999999999\n"   // clamped, still multiples of 4
        "TunnelContain 16\n"                     // two values: skipped
        "DestroyDie x 5\n"                       // not a number: skipped
        "NoSuchPool 100 100\n"                   // no row: ignored
        "LaserUpdate 12 20";                     // last line without line end
    EXPECT_EQ(table.applyOverrides(ini), 6);

    const struct { const char* name; Counts counts; } expected[] = {
        {"ActiveBody", {4, 4}}, {"AutoHealBehavior", {16, 256}}, {"InactiveBody", {2052, 36}},
        {"SpawnBehavior", {4, 8}}, {"OpenContain", {2147483644, 2147483644}}, {"TunnelContain", {16, 16}},
        {"DestroyDie", {1024, 32}}, {"LaserUpdate", {12, 20}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(countsOf(table, e.name), e.counts) << e.name;
    EXPECT_EQ(table.rows().back().initialCount, 7);
    EXPECT_EQ(table.findRow("NoSuchPool"), nullptr);
}

TEST(PoolSizeTable, FileIsFoundIgnoringCaseAndFeedsTheRegistry)
{
    Tests::TempFolder folder;
    MemoryPoolRegistry registry;
    EXPECT_FALSE(registry.loadPoolSizeOverrides(folder.path()));

    folder.writeFile("memorypools.INI", "ActiveBody 6 10\nSmudge 20 0\n");
    ASSERT_TRUE(registry.loadPoolSizeOverrides(folder.path()));
    MemoryPool* bodies = registry.findOrCreatePool("ActiveBody", 64, -1, -1);
    EXPECT_EQ(bodies->getInitialCount(), 8);
    EXPECT_EQ(bodies->getOverflowCount(), 12);
    EXPECT_EQ(bodies->getTotalBlockCount(), 8u);
    EXPECT_EQ(registry.findOrCreatePool("Smudge", 64, -1, -1)->getOverflowCount(), 4);

    // Pools created before a later load keep their counts.
    folder.writeFile("memorypools.INI", "ActiveBody 40 40\n");
    ASSERT_TRUE(registry.loadPoolSizeOverrides(folder.path()));
    EXPECT_EQ(registry.findOrCreatePool("ActiveBody", 64, -1, -1)->getInitialCount(), 8);
}

} // namespace
