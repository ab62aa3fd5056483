/*
 * Checks that a build list entry survives saving and loading, that a shorter version 1 save still
 * loads, and how copying one entry differs from duplicating a chain. Both tests start from the
 * same filled entry.
 */
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "Tests/Support/SnapshotFile.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the returned entry; both tests put it straight into a unique_ptr.
BuildListInfo* fullEntry()
{
    auto* entry = new BuildListInfo;
    entry->buildingName = "HQ";
    entry->templateName = "RedHQ";
    entry->location = {1, 2, 3};
    entry->rallyPointOffset = {4, 5};
    entry->angle = 0.5f;
    entry->isInitiallyBuilt = true;
    entry->numRebuilds = 0xFFFFFFFFu;
    entry->script = "OnBuilt";
    entry->health = 40;
    entry->mapFlag1 = false;
    entry->mapFlag2 = true;
    entry->mapFlag3 = false;
    entry->automaticallyBuild = false;
    entry->objectID = ObjectID(17);
    entry->objectTimestamp = 99;
    entry->underConstruction = true;
    entry->resourceGatherers[9] = ObjectID(5);
    entry->isSupplyBuilding = true;
    entry->desiredGatherers = 3;
    entry->currentGatherers = 2;
    entry->priorityBuild = true;
    return entry;
}

TEST(BuildListInfoTest, VersionsOneAndTwoLoad)
{
    std::unique_ptr<BuildListInfo> entry(fullEntry());
    const std::vector<uint8_t> saved = Tests::savedBytes(*entry);
    std::unique_ptr<BuildListInfo> loaded(new BuildListInfo);
    Tests::loadBytes(*loaded, saved);
    EXPECT_TRUE(static_cast<const BuildListValues&>(*loaded) == *entry);
    // Saving again must give identical bytes, which also covers saved data the comparison above
    // might not look at.
    EXPECT_EQ(Tests::savedBytes(*loaded), saved);

    // Version 1 ends before the current gatherers.
    std::vector<uint8_t> v1 = saved;
    // The first byte holds the version, and the last four hold currentGatherers, so relabelling
    // and trimming turns the save into version 1.
    v1[0] = 1;
    v1.resize(v1.size() - 4);
    std::unique_ptr<BuildListInfo> old(new BuildListInfo);
    // Starting from 7 shows that loading resets the count to 0 and doesn't just leave it alone.
    old->currentGatherers = 7;
    Tests::loadBytes(*old, v1);
    EXPECT_EQ(old->currentGatherers, 0);
    EXPECT_EQ(old->desiredGatherers, 3);
    EXPECT_TRUE(old->priorityBuild);
}

TEST(BuildListInfoTest, CopyFromCopiesEveryFieldButTheLink)
{
    std::unique_ptr<BuildListInfo> source(fullEntry());
    // Without a successor here, the null check on the copy would prove nothing.
    source->setNext(new BuildListInfo);
    std::unique_ptr<BuildListInfo> copy(new BuildListInfo);
    copy->copyFrom(*source);
    EXPECT_TRUE(static_cast<const BuildListValues&>(*copy) == *source);
    EXPECT_EQ(copy->getNext(), nullptr);
    std::unique_ptr<BuildListInfo> list(source->duplicate());
    ASSERT_NE(list->getNext(), nullptr);
    // The duplicate needs a second entry of its own, not a pointer into the source chain.
    EXPECT_NE(list->getNext(), source->getNext());
}

} // namespace
