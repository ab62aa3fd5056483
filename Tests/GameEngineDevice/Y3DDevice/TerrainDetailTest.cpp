// The ground kinds of terrain textures.
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/GroundDetail.h"

#include <gtest/gtest.h>

namespace {

TEST(TerrainDetailTest, GroundKindLines)
{
    const std::string key48(48, 'k');
    const std::string key47(47, 'j');
    GroundDetailNames names;
    names.parse("; ground kinds\n"
                "Rock.tga = FELS\r\n"
                "Cliff.tga=felsen\n"
                "\tGrass.tga\t= Gras ; lawns\n" +
                key48 + " = sand\n" + key47 + " = sand\n" +
                "NoEquals sand\n"
                " = erde\n"
                "Road.tga = asphalt\n"
                "rock.tga = schnee\n"
                "Last.tga = keins");
    const std::pair<std::string, int32_t> cases[] = {
        {"ROCK.TGA", 6}, {"Cliff.tga", 0}, {"grass.tga", 1}, {key48, 0}, {key47, 5},
        {"Road.tga", 8}, {"Unknown.tga", 0}, {"Last.tga", 0},
    };
    for (const auto& [file, kind] : cases)
        EXPECT_EQ(names.kindOf(file), kind) << file;
    // Rock (first match), Grass, key47, Road, rock, Last.
    EXPECT_EQ(names.entries().size(), 6u);
}

TEST(TerrainDetailTest, AtMostFiveHundredTwelveEntriesAndLongLinesCut)
{
    std::string text;
    for (int i = 0; i < 520; ++i)
        text += "t" + std::to_string(i) + " = kies\n";
    GroundDetailNames names;
    names.parse(text);
    EXPECT_EQ(names.entries().size(), 512u);
    EXPECT_EQ(names.kindOf("t511"), 4);
    EXPECT_EQ(names.kindOf("t512"), 0);
    // A line is read to 255 characters: a value pushed past them is lost.
    names.parse("a =" + std::string(251, ' ') + " sand\nb = sand");
    EXPECT_EQ(names.kindOf("a"), 0);
    EXPECT_EQ(names.kindOf("b"), 5);
}

} // namespace
