#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class NameKeyGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override { TheNameKeyGenerator = &m_generator; }
    void TearDown() override { TheNameKeyGenerator = nullptr; }

    NameKeyGenerator m_generator;
};

TEST_F(NameKeyGeneratorTest, KeysCountFromOneAndTheEmptyNameIsZero)
{
    struct Case {
        const char* name;
        NameKeyType key;
    };
    const Case cases[] = {
        {"ActiveBody", 1},
        {"", 0},
        {"MapSelectMenu.wnd:ButtonOK", 2},
        {"ActiveBody", 1},
        {"activebody", 3},
        {nullptr, 0},
        {"ActiveBody ", 4},
        {"MapSelectMenu.wnd:ButtonOK", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_generator.nameToKey(c.name), c.key) << (c.name ? c.name : "null");

    // The case-free table has its own entries but draws from the same counter.
    EXPECT_EQ(m_generator.nameToKeyNoCase("SCCursor"), 5u);
    EXPECT_EQ(m_generator.nameToKeyNoCase("sccursor"), 5u);
    EXPECT_EQ(m_generator.nameToKeyNoCase("ActiveBody"), 6u);
    EXPECT_EQ(m_generator.nameToKeyNoCase(""), 0u);
    EXPECT_EQ(m_generator.nameToKey("SCCursor"), 7u);

    const std::pair<NameKeyType, const char*> names[] = {{1, "ActiveBody"}, {3, "activebody"}, {5, "SCCursor"},
                                                         {0, ""},           {8, ""},           {0xFFFFFFFFu, ""}};
    for (const auto& [key, name] : names)
        EXPECT_STREQ(m_generator.keyToName(key).str(), name) << key;
}

TEST_F(NameKeyGeneratorTest, ManyNamesKeepDistinctKeys)
{
    // Far more names than buckets, so chains are walked.
    std::vector<NameKeyType> keys;
    for (int i = 0; i < 100000; ++i)
        keys.push_back(m_generator.nameToKey(("Name" + std::to_string(i)).c_str()));
    for (int i = 0; i < 100000; ++i) {
        ASSERT_EQ(keys[i], static_cast<NameKeyType>(i + 1));
        ASSERT_EQ(m_generator.nameToKey(("Name" + std::to_string(i)).c_str()), keys[i]);
    }
    EXPECT_STREQ(m_generator.keyToName(100000).str(), "Name99999");
}

TEST_F(NameKeyGeneratorTest, LazyKeyIsAskedOncePerGeneratorAndIsRaceFree)
{
    const LazyNameKey mapName("mapName");
    m_generator.nameToKey("first");

    std::vector<NameKeyType> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = mapName.key(); });
    for (std::thread& thread : threads)
        thread.join();
    for (NameKeyType key : seen)
        EXPECT_EQ(key, 2u);

    // The cached key belongs to its generator: one installed later (a second engine) is asked for
    // its own key, and the first one's key comes back with the first one.
    {
        NameKeyGenerator other;
        other.nameToKey("a");
        other.nameToKey("b");
        other.nameToKey("c");
        TheNameKeyGenerator = &other;
        EXPECT_EQ(mapName.key(), 4u);
        EXPECT_STREQ(other.keyToName(4).str(), "mapName");
    }
    // A generator made where the last one was is still another generator.
    {
        NameKeyGenerator again;
        TheNameKeyGenerator = &again;
        EXPECT_EQ(mapName.key(), 1u);
    }
    TheNameKeyGenerator = &m_generator;
    EXPECT_EQ(mapName.key(), 2u);

    // Without a generator nothing is cached.
    const LazyNameKey waypointName("waypointName");
    TheNameKeyGenerator = nullptr;
    EXPECT_EQ(waypointName.key(), NAMEKEY_INVALID);
    TheNameKeyGenerator = &m_generator;
    EXPECT_EQ(waypointName.key(), 3u);
}

} // namespace
