/*
 * Pins the JSON manifest written into a game's folder: its exact bytes, the order of its keys and
 * the escaping of its values. Both tests start from a record built by manualBase and check either
 * the file on disk or the text alone.
 */
#include "Tools/Setup/DataManifest.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace data_manifest_test {

orvsetup::Installation manualBase(const std::string& folder, const std::string& language)
{
    orvsetup::Installation installation;
    // Only folder and language vary between callers; a test that needs another game or release
    // overwrites the field afterwards.
    installation.game = orvsetup::Game::Base;
    installation.folder = folder;
    installation.source = "manual";
    installation.language = language;
    installation.release = "1.08 retail";
    return installation;
}

TEST(DataManifestTest, WrittenByteForByte)
{
    Tests::TempFolder home;
    // The first argument is where the file goes; the record's own folder is merely reported. The
    // names shift on the way out: `folder` becomes "source", `source` becomes "origin" and
    // `release` becomes "edition".
    orvsetup::writeDataManifest(home.path("Valdors"), manualBase("D:\\SteamLibrary", "english"));
    EXPECT_EQ(Tests::readFileText(home.path("Valdors/OrvaneData.json")), "{\n"
                                                                         "  \"format\": 1,\n"
                                                                         "  \"game\": \"Valdors\",\n"
                                                                         "  \"source\": \"D:\\\\SteamLibrary\",\n"
                                                                         "  \"origin\": \"manual\",\n"
                                                                         "  \"language\": \"english\",\n"
                                                                         "  \"edition\": \"1.08 retail\",\n"
                                                                         "  \"fixesVersion\": 1\n"
                                                                         "}\n");
}

TEST(DataManifestTest, EmptyLanguageRawUtf8AndQuotes)
{
    orvsetup::Installation expansion = manualBase("/spiele/Größe \"neu\"", "");
    expansion.game = orvsetup::Game::Expansion;
    expansion.release = "";
    const std::string text = orvsetup::dataManifestText(expansion);
    EXPECT_NE(text.find("  \"game\": \"Tidecrest\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  \"source\": \"/spiele/Größe \\\"neu\\\"\",\n"), std::string::npos) << text;
    // An empty value keeps its key, so a reader finds the same set of keys in each manifest.
    EXPECT_NE(text.find("  \"language\": \"\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  \"edition\": \"\",\n"), std::string::npos) << text;
    EXPECT_EQ(orvsetup::jsonQuote("a\\b\"c\x01"), "\"a\\\\b\\\"c\x01\"");
}

} // namespace data_manifest_test
