// Header templates: read from the language's file, matched with case, and made again at the scaled
// size after a resolution change while the fonts handed out before stay valid.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/HeaderTemplate.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

namespace {

// Stands in for a real font loader: every font loads, with its point size as its height, so the
// test needs no installed fonts.
class LoadingFontLibrary final : public FontLibrary {
public:
    bool loadFontData(GameFont* font) override
    {
        font->height = font->pointSize;
        return true;
    }
};

// Definition files by game path; a path without a text does not exist.
class TextFiles final : public DefinitionLoader {
public:
    // The transparent comparison lets fileExists search with a string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> texts;
    void loadFile(std::string_view path, DefinitionLoadMode, Xfer*) override
    {
        const std::string name(path);
        // An empty result means the text parsed without an error. The caller's load mode is
        // ignored and INI_LOAD_NORMAL used instead.
        EXPECT_EQ(Tests::loadDefinitions(texts.at(name), INI_LOAD_NORMAL, name.c_str()), "");
    }
    void loadDirectory(std::string_view, DefinitionLoadMode, Xfer*) override {}
    bool fileExists(std::string_view path) override { return texts.find(path) != texts.end(); }
};

TEST(HeaderTemplateTest, TemplatesAreMatchedWithCaseAndRemadeAtTheScaledSize)
{
    TextFiles files;
    // The folder name matches the language the callback returns below. The third block repeats
    // MenuTitle with only a font, so point size 12 and bold remain from the first block and two
    // templates result, not three.
    files.texts["Data\\german\\HeaderTemplate.ini"] = "HeaderTemplate MenuTitle\n  Font = \"Arial\"\n  Point = 12\n"
                                                      "  Bold = Yes\nEnd\n"
                                                      "HeaderTemplate Small\n  Font = \"Tahoma\"\n  Point = 8\nEnd\n"
                                                      "HeaderTemplate MenuTitle\n  Font = \"Arial Black\"\nEnd\n";
    LoadingFontLibrary library;
    GlobalLanguage language(nullptr, nullptr, nullptr);
    TheFontLibrary = &library;
    TheGlobalLanguageData = &language;
    {
        // The manager lives in this scope only, so that the last definition is loaded after it has
        // gone.
        HeaderTemplateManager templates(&files, [] { return std::string("german"); });
        templates.init();
        EXPECT_EQ(templates.templateCount(), 2u);
        GameFont* title = templates.getFontFromTemplate("MenuTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_STREQ(title->nameString.str(), "Arial Black"); // the later block filled the same template
        EXPECT_EQ(title->pointSize, 12);
        EXPECT_TRUE(title->bold);
        EXPECT_EQ(templates.findHeaderTemplate("menutitle"), nullptr);
        EXPECT_EQ(templates.getFontFromTemplate("menutitle"), nullptr);

        // 800 x 600 to 1600 x 1200: 12 × (1 + (2 - 1) × 0.7) = 20.4 points, rounded down.
        language.setDisplayScale(2.0f);
        templates.onResolutionChanged();
        GameFont* larger = templates.getFontFromTemplate("MenuTitle");
        ASSERT_NE(larger, nullptr);
        EXPECT_EQ(larger->pointSize, 20);
        // Both sizes are cut, not rounded to nearest: 13.6 would otherwise give 14.
        EXPECT_EQ(templates.getFontFromTemplate("Small")->pointSize, 13); // 8 × 1.7 = 13.6
        EXPECT_NE(larger, title);
        EXPECT_EQ(title->pointSize, 12) << "a window's font from before stays valid";
        // Asking the library for the old name, size and weight returns the same object, so
        // remaking the templates neither dropped nor altered the earlier font.
        EXPECT_EQ(library.findOrLoadFont("Arial Black", 12, true), title);
    }
    EXPECT_EQ(Tests::loadDefinitions("HeaderTemplate A\n  Point = 1\nEnd\n"), "") << "skipped without the manager";
    // Both globals point at locals of this test and are cleared before those end.
    TheGlobalLanguageData = nullptr;
    TheFontLibrary = nullptr;
}

// With no texts, fileExists is false for each path. An attempt to load the file anyway would throw
// from the map's at() and fail the test, so init has to check first.
TEST(HeaderTemplateTest, ALanguageWithoutTheFileHasNoTemplates)
{
    TextFiles files;
    HeaderTemplateManager templates(&files, [] { return std::string("english"); });
    templates.init();
    EXPECT_EQ(templates.templateCount(), 0u);
    EXPECT_EQ(templates.getFontFromTemplate("MenuTitle"), nullptr);
}

} // namespace
