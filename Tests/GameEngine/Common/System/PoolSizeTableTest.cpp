#include "GameEngine/Common/System/PoolSizeTable.h"
#include "GameEngine/Common/System/MemoryPool.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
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

// The pool names of every class with pool glue in the engine's sources (the glue macros used in a
// class body; module classes get theirs from the module kind table).
std::vector<std::string> pooledClassPoolNames()
{
    const char* root = std::getenv("ORVANE_SOURCE_DIR");
    if (root == nullptr)
        return {};
    const std::regex named(R"re(^\s*MEMORY_POOL_GLUE_WITH_NAME\(\s*\w+\s*,\s*"([^"]+)"\s*\)\s*$)re");
    const std::regex plain(R"re(^\s*MEMORY_POOL_GLUE\(\s*(\w+)\s*\)\s*$)re");
    std::vector<std::string> names;
    for (const char* folder : {"GameEngine", "Renderer", "Main", "Platform"}) {
        const std::filesystem::path top = std::filesystem::path(root) / folder;
        if (!std::filesystem::exists(top))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::ifstream file(entry.path());
            std::smatch match;
            for (std::string line; std::getline(file, line);)
                if (std::regex_match(line, match, named) || std::regex_match(line, match, plain))
                    names.push_back(match[1]);
        }
    }
    return names;
}

TEST(PoolSizeTable, BuiltInRowsHoldTheGivenCountsOncePerName)
{
    const PoolSizeTable table;
    const struct {
        const char* name;
        Counts counts;
    } given[] = {
        {"ActiveBody", {1024, 32}},       {"AutoHealBehavior", {4096, 256}},  {"AIUpdateInterface", {600, 32}},
        {"BaikonurLaunchPower", {4, 4}},  {"SlowDeathBehavior", {4096, 256}}, {"FlammableUpdate", {4096, 256}},
        {"SwayClientUpdate", {4096, 32}}, {"InactiveBody", {2048, 32}},       {"DestroyDie", {1024, 32}},
        {"PhysicsBehavior", {600, 32}},   {"OpenContain", {128, 32}},         {"LaserUpdate", {32, 32}},
        {"SpawnBehavior", {32, 32}},      {"TunnelContain", {16, 16}},
    };
    for (const auto& g : given)
        EXPECT_EQ(countsOf(table, g.name), g.counts) << g.name;

    std::set<std::string> names;
    for (const PoolSizeRow& row : builtInPoolSizeRows()) {
        EXPECT_TRUE(names.insert(row.name).second) << "second row for " << row.name;
        EXPECT_GT(row.initialCount, 0) << row.name;
        EXPECT_GE(row.overflowCount, 0) << row.name;
    }
    // Every pooled class of the sources gets its pool without counts: each needs a built-in row, or
    // "MemoryPools.ini" cannot size it (and creating it fails).
    const std::vector<std::string> pooled = pooledClassPoolNames();
    EXPECT_GE(pooled.size(), 12u);
    for (const std::string& name : pooled)
        EXPECT_NE(table.findRow(name), nullptr) << name;
    EXPECT_TRUE(theMemoryPoolRegistry().hasPoolSizeRow("ObjectPool"));
    EXPECT_FALSE(theMemoryPoolRegistry().hasPoolSizeRow("NoSuchPool"));
}

TEST(PoolSizeTable, MemoryPoolsIniReplacesCountsOfNamedRows)
{
    PoolSizeTable table;
    table.addRow("ActiveBody", 7, 7); // a later row of the same name: only the first one changes
    const std::string ini = "; ActiveBody 8000 8000\n"
                            "ActiveBody 1 2\n"            // raised to the minimum of 4
                            "autohealbehavior 13 255\r\n" // name ignoring case; rounded up to multiples of 4
                            "   InactiveBody\t2049   33 extra words\n"
                            "SpawnBehavior -7 8\n"
                            "OpenContain 2147483647 99999999999\n" // clamped to the block limit
                            "TunnelContain 16\n"                   // two values: skipped
                            "DestroyDie x 5\n"                     // not a number: skipped
                            "NoSuchPool 100 100\n"                 // no row: ignored
                            "LaserUpdate 12 20";                   // last line without line end
    EXPECT_EQ(table.applyOverrides(ini), 6);

    const struct {
        const char* name;
        Counts counts;
    } expected[] = {
        {"ActiveBody", {4, 4}},
        {"AutoHealBehavior", {16, 256}},
        {"InactiveBody", {2052, 36}},
        {"SpawnBehavior", {4, 8}},
        {"OpenContain", {MaxPoolBlockCount, MaxPoolBlockCount}},
        {"TunnelContain", {16, 16}},
        {"DestroyDie", {1024, 32}},
        {"LaserUpdate", {12, 20}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(countsOf(table, e.name), e.counts) << e.name;
    EXPECT_EQ(table.rows().back().initialCount, 7);
    EXPECT_EQ(table.findRow("NoSuchPool"), nullptr);

    // The clamp is logged with the file, line and pool; the row remembers its line.
    bool clampLogged = false;
    for (const std::string& line : theEngineLog().recentLines())
        clampLogged |= line.find("MemoryPools.ini line 6: initial count 2147483647 of pool OpenContain is above the "
                                 "limit; using 1048576") != std::string::npos;
    EXPECT_TRUE(clampLogged);
    EXPECT_EQ(table.countSource("OpenContain"), "MemoryPools.ini line 6");
    EXPECT_EQ(table.countSource("DestroyDie"), "the built-in pool table");
}

// A pool made from the table takes at most 1,048,576 blocks, or 256 MiB a slab for larger blocks.
TEST(PoolSizeTable, CountsAreLimitedByBlocksAndBytes)
{
    const struct {
        std::size_t blockSize;
        int limit;
    } cases[] = {{1, 1 << 20},   {256, 1 << 20}, {257, 986'892},
                 {4096, 65'536}, {1 << 20, 256}, {std::size_t{1} << 30, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(poolCountLimit(c.blockSize), c.limit) << c.blockSize;

    MemoryPoolRegistry registry;
    registry.addPoolSizeRow("BigBlocks", 400, 1000);
    MemoryPool* pool = registry.findOrCreatePool("BigBlocks", 1 << 20, -1, -1);
    EXPECT_EQ(pool->getInitialCount(), 256);
    EXPECT_EQ(pool->getOverflowCount(), 256);
    const std::vector<std::string> lines = theEngineLog().recentLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("pool BigBlocks: counts 400/1000 of the built-in pool table exceed 256 blocks"),
              std::string::npos)
        << lines.back();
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
