/*
 * Checks the life of the records a GameClient owns: init creates and reads them and publishes them
 * through globals and definition lookups, and destroying the client withdraws them. An in-memory
 * loader maps game paths to definition text and notes every load request, so the order of reading
 * can be compared exactly. The loader must be set before init, and the language global is replaced
 * just for the length of init.
 */
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DrawGroupInfo.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FakeGameLobby.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Tests::loadDefinitions;

// Definition files and folders by game path; every read is recorded in order.
class TextDefinitions final : public DefinitionLoader {
public:
    // The transparent std::less<> lets find() take a string_view; with the default comparison
    // those lookups would not compile.
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::string> reads;

    void loadFile(std::string_view path, DefinitionLoadMode, Xfer*) override { load(path); }
    void loadDirectory(std::string_view folder, DefinitionLoadMode, Xfer*) override { load(folder); }
    bool fileExists(std::string_view path) override { return texts.find(path) != texts.end(); }

private:
    void load(std::string_view path)
    {
        // Noted before the lookup, so a request for a path with no text is recorded too. The
        // stored copy also supplies the null-terminated name that a string_view does not
        // guarantee.
        reads.emplace_back(path);
        const auto found = texts.find(path);
        if (found != texts.end()) {
            // An empty result means the text was read without an error, so a bad block fails the
            // test at the point of reading.
            EXPECT_EQ(loadDefinitions(found->second, INI_LOAD_NORMAL, reads.back().c_str()), "");
        }
    }
};

// The client's own records: read at init through its reader, in the client's order, published while
// the client lives, and their block readers and lookups gone with it. The lobby still open at
// shutdown goes with the client.
TEST(GameClientServicesTest, InitReadsTheClientsRecordsAndShutdownRemovesThem)
{
    TextDefinitions files;
    files.texts["Data\\INI\\DrawGroupInfo.ini"] =
        "DrawGroupInfo\n  FontName = \"File Font\"\n  FontSize = 8\n  DrawPositionYPixel = 3\nEnd\n";
    files.texts["Data\\INI\\MappedImages\\TextureSize_512"] = "MappedImage Icon\n  Texture = Icons512.tga\nEnd\n";
    files.texts["Data\\INI\\MappedImages\\HandCreated"] = "MappedImage Badge\nEnd\n";
    // Names the image Icon, so the mapped images have to be read before the animations.
    files.texts["Data\\INI\\Animation2D.ini"] = "Animation Spin\n  NumberImages = 1\n  Image = Icon\nEnd\n";

    GlobalLanguage language(nullptr, nullptr, nullptr);
    // Differs from the file's font in name, size and weight, so each of the three checks can tell
    // which source won.
    language.drawGroupInfoFont = FontDesc{AsciiString("Language Font"), 11, true};
    GlobalLanguage* const savedLanguage = TheGlobalLanguageData;
    TheGlobalLanguageData = &language;

    auto client = std::make_unique<GameClient>();
    client->setDefinitionLoader(&files);
    client->init();
    TheGlobalLanguageData = savedLanguage;

    EXPECT_EQ(files.reads,
              (std::vector<std::string>{"Data\\INI\\DrawGroupInfo.ini", "Data\\INI\\MappedImages\\TextureSize_512",
                                        "Data\\INI\\MappedImages\\HandCreated", "Data\\INI\\Animation2D.ini"}));
    ASSERT_NE(client->drawGroupInfo(), nullptr);
    EXPECT_EQ(TheDrawGroupInfo, client->drawGroupInfo());
    EXPECT_STREQ(client->drawGroupInfo()->fontName.str(), "Language Font"); // the language's font wins
    EXPECT_EQ(client->drawGroupInfo()->fontSize, 11);
    EXPECT_TRUE(client->drawGroupInfo()->fontIsBold);
    EXPECT_EQ(client->drawGroupInfo()->positionY.pixels, 3); // the rest is the file's

    ASSERT_NE(client->images(), nullptr);
    EXPECT_EQ(TheMappedImageCollection, client->images());
    // Found by "icon" although the block says "Icon": the name lookup ignores case.
    const Image* icon = client->images()->findImageByName("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(client->images()->findImageByName("Badge"), nullptr);
    EXPECT_EQ(findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, AsciiString("Icon")), icon);
    EXPECT_EQ(TheAnim2DCollection, client->animations());
    const Anim2DTemplate* spin = client->findAnim2DTemplate(AsciiString("Spin"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->getFrame(0), icon);

    bool lobbyDeleted = false;
    auto* lobby = new Tests::FakeGameLobby;
    // The flag reports the deletion. Nothing here deletes the lobby, and its pointer must not be
    // used once the client is gone.
    lobby->destroyed = &lobbyDeleted;

    client.reset();
    EXPECT_TRUE(lobbyDeleted);
    EXPECT_EQ(TheGameLobby, nullptr);
    EXPECT_EQ(TheDrawGroupInfo, nullptr);
    EXPECT_EQ(TheMappedImageCollection, nullptr);
    EXPECT_EQ(TheAnim2DCollection, nullptr);
    EXPECT_EQ(definitionLookup(DefinitionKind::MAPPED_IMAGE), nullptr);
    // The two kinds of block end differently: a DrawGroupInfo block is now an error, while the
    // image and animation blocks pass without one.
    EXPECT_NE(loadDefinitions("DrawGroupInfo\n  FontSize = 8\nEnd\n"), "") << "no record reads the block any more";
    EXPECT_EQ(loadDefinitions("MappedImage Icon\nEnd\nAnimation Spin\nEnd\n"), ""); // skipped
}

// Without a reader the records exist with their defaults and nothing is read.
TEST(GameClientServicesTest, WithoutADefinitionReaderTheRecordsKeepTheirDefaults)
{
    GlobalLanguage* const savedLanguage = TheGlobalLanguageData;
    // With no language data there is no font to override the record's own default.
    TheGlobalLanguageData = nullptr;
    GameClient client;
    client.init();
    TheGlobalLanguageData = savedLanguage;
    ASSERT_NE(client.drawGroupInfo(), nullptr);
    EXPECT_STREQ(client.drawGroupInfo()->fontName.str(), "Arial");
    EXPECT_EQ(client.images()->getImageCount(), 0u);
    EXPECT_EQ(client.findAnim2DTemplate(AsciiString("Spin")), nullptr);
}

} // namespace
