/*
 * Feeds short INI texts through loadDefinitions and checks what arrives in the client's definition
 * records. A receiver, either a DrawGroupInfoReader bound to a record or a ClientDefinitionStores,
 * is constructed before the text is loaded and takes its blocks while it lives. loadDefinitions
 * returns the error text, so an empty string means that the load succeeded. The tests also cover
 * loads with no receiver alive, where the outcome depends on the block type.
 */
#include "GameEngine/GameClient/ClientDefinitionStores.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Tests::loadDefinitions;

TEST(DrawGroupInfo, DefaultsAndTheLastPositionRowOfAnAxisDecides)
{
    DrawGroupInfo info;
    const DrawGroupInfoReader reader(info);
    EXPECT_STREQ(info.fontName.str(), "Arial");
    EXPECT_EQ(info.fontSize, 10);
    EXPECT_TRUE(info.usePlayerColor);
    EXPECT_EQ(info.colorForText, 0xFFFFFFFFu);
    EXPECT_EQ(info.colorForTextDropShadow, 0xFF000000u);
    EXPECT_EQ(info.dropShadowOffsetX, -1);
    EXPECT_FALSE(info.positionX.isPixels);
    EXPECT_FLOAT_EQ(info.positionX.fraction, -0.05f);
    EXPECT_TRUE(info.positionY.isPixels);
    EXPECT_EQ(info.positionY.pixels, -10);

    // The two axes give their rows in opposite order. X ends with the pixel row and holds 4
    // pixels; Y ends with the percent row and holds 50% as the fraction 0.5.
    ASSERT_EQ(loadDefinitions("DrawGroupInfo\n  FontName = \"Small Fonts\"\n  FontSize = 8\n  FontIsBold = Yes\n"
                              "  UsePlayerColor = No\n  ColorForText = R:255 G:0 B:0\n  DropShadowOffsetY = 2\n"
                              "  DrawPositionXPercent = 25%\n  DrawPositionXPixel = 4\n"
                              "  DrawPositionYPixel = 7\n  DrawPositionYPercent = 50%\nEnd\n"),
              "");
    EXPECT_STREQ(info.fontName.str(), "Small Fonts");
    EXPECT_EQ(info.fontSize, 8);
    EXPECT_TRUE(info.fontIsBold);
    EXPECT_FALSE(info.usePlayerColor);
    EXPECT_EQ(info.colorForText, 0xFFFF0000u);
    EXPECT_EQ(info.dropShadowOffsetY, 2);
    EXPECT_TRUE(info.positionX.isPixels);
    EXPECT_EQ(info.positionX.pixels, 4);
    EXPECT_FALSE(info.positionY.isPixels);
    EXPECT_FLOAT_EQ(info.positionY.fraction, 0.5f);
}

TEST(DrawGroupInfo, ABlockWithoutTheRecordIsAnError)
{
    // No DrawGroupInfoReader exists in this test, so the block fails, and the message carries the
    // given path and the block's opening line.
    EXPECT_EQ(loadDefinitions("DrawGroupInfo\n  FontSize = 8\nEnd\n", INI_LOAD_NORMAL, "Data\\INI\\DrawGroupInfo.ini"),
              "Error parsing INI file 'Data\\INI\\DrawGroupInfo.ini' (Line: 'DrawGroupInfo')\n");
}

TEST(OnlineChatColors, TwentySevenColoursInBlockOrder)
{
    ClientDefinitionStores stores;
    for (const Color color : stores.onlineChatColors().colors)
        EXPECT_EQ(color, 0u);
    // A colour row without A gets full alpha, so R:1 G:2 B:3 becomes 0xFF010203, while A:128 puts
    // 0x80 in the top byte. Entries that no row names keep their 0.
    ASSERT_EQ(loadDefinitions("OnlineChatColors\n  Default = R:1 G:2 B:3\n  GameCRCMismatch = R:255 G:0 B:0\n"
                              "  MOTDHeading = R:0 G:0 B:255 A:128\nEnd\n"),
              "");
    const Color* colors = stores.onlineChatColors().colors;
    EXPECT_EQ(colors[CHAT_COLOR_DEFAULT], 0xFF010203u);
    EXPECT_EQ(colors[CHAT_COLOR_GAME_CRC_MISMATCH], 0xFFFF0000u);
    EXPECT_EQ(colors[CHAT_COLOR_MOTD_HEADING], 0x800000FFu);
    EXPECT_EQ(colors[CHAT_COLOR_MOTD], 0u);
    EXPECT_NE(loadDefinitions("OnlineChatColors\n  Lobby = R:1 G:2 B:3\nEnd\n"), "");
}

TEST(ClientDefinitionStores, OwnsTheReadersWhileItLivesAndResetUndoesMapDefinitions)
{
    auto stores = std::make_unique<ClientDefinitionStores>();
    ASSERT_EQ(loadDefinitions("CommandButton Stop\n  Command = STOP\nEnd\n"
                              "ControlBarScheme Default\nEnd\n"),
              "");
    EXPECT_EQ(stores->controlBarSchemes().getSchemes().size(), 1u);

    // The override load changes Stop on top of the normal one. reset() on the stores must bring
    // back the first definition while keeping the button itself.
    ASSERT_EQ(loadDefinitions("CommandButton Stop\n  Command = SELL\nEnd\n", INI_LOAD_OVERRIDE, "Maps\\Test\\map.ini"),
              "");
    stores->reset();
    EXPECT_EQ(stores->commandButtons().findCommandButton("Stop")->definition().command, 12);

    // This is the smart pointer's reset, which destroys the stores, unlike the call through the
    // arrow above. With no store alive both blocks must still load without an error.
    stores.reset();
    EXPECT_EQ(loadDefinitions("OnlineChatColors\n  Default = R:1 G:2 B:3\nEnd\nCommandButton Stop\nEnd\n"), "");
}

} // namespace
