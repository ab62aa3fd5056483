/*
 * Checks GlobalLanguage: how it scales font sizes, which language file it asks for, what it takes
 * from a Language block and which font files it registers. The fixture passes in callbacks for the
 * language name, the file reading and the font registration, and records the last two so that
 * tests can compare them. Blocks are parsed by the real definition reader, which fills the object
 * through shared state, so a GlobalLanguage must exist before a block is loaded.
 */
#include "GameEngine/GameClient/GlobalLanguage.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/FileSystem/FileSystemTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::loadDefinitions;

class GlobalLanguageTest : public FileSystemFixture {
protected:
    // Reads the language file through the definition reader and records the registered fonts.
    std::unique_ptr<GlobalLanguage> make(std::string language = "english")
    {
        // The reading and registration callbacks capture the fixture, so the returned object must
        // not outlive it.
        return std::make_unique<GlobalLanguage>([language] { return language; },
                                                [this](const std::string& path) {
                                                    // Recorded before the content is fetched, so a path
                                                    // shows up here even when there is nothing to load
                                                    // from it.
                                                    read.push_back(path);
                                                    const std::string content = contentOf(path);
                                                    if (content != "<none>") {
                                                        EXPECT_EQ(loadDefinitions(content), "");
                                                    }
                                                },
                                                [this](const std::string& diskPath, std::string*) {
                                                    registered.push_back(diskPath);
                                                    return true;
                                                });
    }
    std::vector<std::string> read;
    std::vector<std::string> registered;
};

TEST_F(GlobalLanguageTest, ScaledPointSize)
{
    const auto language = make();
    struct Case {
        float scale;
        int32_t points;
    };
    // The size does not grow in step with the scale: 2.0 turns 12 into 20 rather than 24, and 8.0
    // stops at 48, four times the size. A scale below 1 does not shrink it, so 0.5 still gives 12.
    for (const Case c : {Case{2.0f, 20}, Case{8.0f, 48}, Case{0.5f, 12}, Case{1.0f, 12}}) {
        language->setDisplayScale(c.scale);
        EXPECT_EQ(language->scaledPointSize(12), c.points) << c.scale;
    }
    // Sizes from data that scale past the integer range stop at its ends.
    language->setDisplayScale(8.0f);
    EXPECT_EQ(language->scaledPointSize(1661170175), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(language->scaledPointSize(-1661170175), -2147483647 - 1);
}

TEST_F(GlobalLanguageTest, LanguageBlockFontsAndFontFiles)
{
    m_folder.writeFile("Data/German/Language.ini",
                       "Language\n  UnicodeFontName = Arial\n  LocalFontFile = \"Fonts\\Own.ttf\"\n"
                       "  LocalFontFile = \"..\\outside.ttf\"\n  LocalFontFile = \"/usr/share/fonts/x.ttf\"\n"
                       "  LocalFontFile = \"Fonts\\Missing.ttf\"\n  MilitaryCaptionDelayMS = 500\n"
                       "  ResolutionFontAdjustment = 0.5\n  MessageFont = \"Times New Roman\" 14 YES\nEnd\n");
    m_folder.writeFile("Fonts/Own.ttf", "font");
    const auto language = make("german");
    // The constructor alone publishes the object; init has not run yet.
    EXPECT_EQ(TheGlobalLanguageData, language.get());
    language->init();
    // The requested path differs from the written one in case and separators, and the file is
    // still found.
    EXPECT_EQ(read, (std::vector<std::string>{"Data\\german\\Language.ini"}));
    EXPECT_STREQ(language->unicodeFontName.str(), "Arial");
    // Repeated LocalFontFile lines add up, and the list keeps all four entries, including those
    // that are never registered.
    EXPECT_EQ(language->localFontFiles.size(), 4u);
    EXPECT_EQ(language->militaryCaptionDelayMS, 500);
    EXPECT_FLOAT_EQ(language->resolutionFontAdjustment, 0.5f);
    EXPECT_STREQ(language->messageFont.name.str(), "Times New Roman");
    EXPECT_EQ(language->messageFont.size, 14);
    EXPECT_TRUE(language->messageFont.bold);
    // The block does not set this font, so its default remains.
    EXPECT_STREQ(language->copyrightFont.name.str(), "Arial Unicode MS");
    EXPECT_EQ(language->copyrightFont.size, 12);
    // Only the file inside the game data reaches the font registration.
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0], m_folder.path("Fonts/Own.ttf"));
}

TEST_F(GlobalLanguageTest, BoldMustBeYesOrNo)
{
    const auto language = make();
    // The definition error itself, as the reader wraps it with file and line.
    INI ini(definitionBlockTable());
    try {
        // Calls the reader directly because the test needs the exception and its code, while
        // loadDefinitions hands back a text.
        ini.loadOpenFile(Tests::memoryFile("Language\n  CopyrightFont = \"Arial\" 10 maybe\nEnd\n", "Language.ini"),
                         "Language.ini", INI_LOAD_NORMAL, nullptr);
        ADD_FAILURE() << "a bold value of maybe was taken";
    } catch (const INIException& error) {
        EXPECT_EQ(error.code(), ERROR_BAD_INI);
    }
    EXPECT_NE(loadDefinitions("Language\n  CopyrightFont = \"Arial\" big no\nEnd\n"), "");
    // The word is accepted in mixed case, and the values checked below come from this load.
    EXPECT_EQ(loadDefinitions("Language\n  CopyrightFont = \"Arial\" 10 No\nEnd\n"), "");
    EXPECT_FALSE(language->copyrightFont.bold);
    EXPECT_EQ(language->copyrightFont.size, 10);
}

} // namespace
