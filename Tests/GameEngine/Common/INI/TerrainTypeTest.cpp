/*
 * Loads Terrain blocks from text and checks the types they leave in a TerrainTypeCollection. The
 * collection and the loader meet through TheTerrainTypes, so a collection has to be alive before a
 * load that should fill it. The order of blocks matters, since a new type starts from
 * DefaultTerrain as it stands at that moment.
 */
#include "DefinitionTestSupport.h"

#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Singletons.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

TEST(TerrainTypes, DefaultTerrainSuppliesLaterTypes)
{
    TerrainTypeCollection types;
    ASSERT_EQ(TheTerrainTypes, &types);
    ASSERT_EQ(loadDefinitions("Terrain Plain\n  Texture = plain.tga\nEnd\n"
                              "Terrain DefaultTerrain\n  Class = SAND\n  BlendEdges = yes\nEnd\n"
                              "Terrain Dune\n  Texture = dune.tga\nEnd\n"
                              "Terrain Plain\n  RestrictConstruction = yes\nEnd\n"),
              "");
    const TerrainType* plain = types.findTerrain("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getClass(), TERRAIN_NONE); // made before DefaultTerrain
    EXPECT_FALSE(plain->isBlendEdge());
    EXPECT_EQ(plain->getTexture(), "plain.tga"); // the second block keeps the first one's fields
    EXPECT_TRUE(plain->getRestrictConstruction());

    const TerrainType* dune = types.findTerrain("Dune");
    ASSERT_NE(dune, nullptr);
    EXPECT_EQ(dune->getClass(), TERRAIN_SAND);
    EXPECT_EQ(static_cast<int>(dune->getClass()), 17);
    EXPECT_TRUE(dune->isBlendEdge());
    EXPECT_EQ(dune->getTexture(), "dune.tga");

    EXPECT_EQ(types.findTerrain("plain"), nullptr);
    int count = 0;
    for (const TerrainType* type = types.firstTerrain(); type != nullptr; type = type->friend_getNext())
        ++count;
    // Four blocks make three entries: the second Plain block reuses its entry, and DefaultTerrain
    // counts as a type itself.
    EXPECT_EQ(count, 3); // one entry per name, newest first
    EXPECT_EQ(types.firstTerrain(), dune);

    EXPECT_NE(loadDefinitions("Terrain Bad\n  Class = MARSH\nEnd\n"), "");
}

TEST(TerrainTypes, CollectionLeavesTheSlotWhenDestroyed)
{
    {
        TerrainTypeCollection types;
        TerrainTypeCollection other;
        // The slot stays with the first collection; a second one doesn't take it over.
        EXPECT_EQ(TheTerrainTypes, &types);
    }
    // `other` is destroyed before `types`, and the slot is empty after both.
    EXPECT_EQ(TheTerrainTypes, nullptr);
    // Without the collection a Terrain block is read past and the file goes on.
    EXPECT_EQ(loadDefinitions("Terrain Lost\n  Texture = x.tga\nEnd\nLODPreset 1 2 3\n"), "");
}

} // namespace
