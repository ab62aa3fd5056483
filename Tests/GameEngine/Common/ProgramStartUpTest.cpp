/*
 * Runs the start-up checks against real temporary folders: whether a folder holds game data,
 * whether a setup copy in it was completed, and where the setup program lies. Each of those tests
 * builds the files it needs, so the expected answer follows from names and permissions on disk.
 * The user data folder is worked out from a list of words instead, first passed in directly and
 * then taken from the process-wide command line. That command line is shared state, so the last
 * test empties it again when done.
 */
#include "GameEngine/Common/ProgramStartUp.h"

#include "GameEngine/Common/CommandLine.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(ProgramStartUp, GameDataIsADataIniFolderOrAnArchive)
{
    Tests::TempFolder empty;
    EXPECT_EQ(hasGameData(empty.path()), GameData::None);
    empty.makeFolder("Data"); // Data without INI is not enough
    EXPECT_EQ(hasGameData(empty.path()), GameData::None);

    Tests::TempFolder ini;
    ini.makeFolder("data/ini"); // names compare ignoring case
    EXPECT_EQ(hasGameData(ini.path()), GameData::Present);

    Tests::TempFolder archive;
    // This archive name is enough without a manifest, unlike INI.big and INITQ.big in the next
    // test.
    archive.writeFile("INIZH.BIG", "BIGF");
    EXPECT_EQ(hasGameData(archive.path()), GameData::Present);
}

// A copy of the setup program counts only with the manifest it writes last.
TEST(ProgramStartUp, SetupCopyWithoutManifestIsNotFinished)
{
    struct Case {
        std::vector<const char*> files;
        GameData expected;
    };
    // Loose INI files do not make up for a missing manifest: x.ini alone is Present, but beside
    // INITQ.big the folder counts as unfinished.
    const Case cases[] = {
        {{"INI.big", "OrvaneData.json"}, GameData::Present},
        {{"INITQ.big", "WindowTQ.big", "OrvaneData.json"}, GameData::Present},
        {{"ini.BIG"}, GameData::SetupNotFinished},
        {{"INITQ.big", "Data/INI/x.ini"}, GameData::SetupNotFinished},
        {{"Data/INI/x.ini"}, GameData::Present},
        {{}, GameData::None},
    };
    for (const Case& c : cases) {
        Tests::TempFolder folder;
        for (const char* file : c.files)
            folder.writeFile(file, "x");
        EXPECT_EQ(hasGameData(folder.path()), c.expected) << (c.files.empty() ? "empty" : c.files.front());
    }
    EXPECT_NE(setupNotFinishedText("/games").find("did not finish"), std::string::npos);
}

TEST(ProgramStartUp, SetupProgramIsLookedForInTheParentFolder)
{
    Tests::TempFolder root;
    const std::string programFolder = root.makeFolder("Game");
    EXPECT_EQ(findSetupProgram(programFolder), "");
    const std::string setup = root.writeFile("OrvaneEinrichtung", "#!/bin/sh\n");
    EXPECT_EQ(findSetupProgram(programFolder), ""); // not executable
    // The add option keeps the read and write bits; the default option would replace them.
    std::filesystem::permissions(setup, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    EXPECT_EQ(findSetupProgram(programFolder), setup);
    EXPECT_NE(setupHintText(programFolder).find("OrvaneEinrichtung"), std::string::npos);
}

TEST(ProgramStartUp, UserDataFolderComesFromTheSwitchElseTheDocumentsFolder)
{
    const std::string current = std::filesystem::current_path().string();
    struct Case {
        std::vector<std::string> words;
        const char* documents;
        std::string expected;
    };
    // With no documents folder the result stays empty instead of becoming a relative path.
    const Case cases[] = {
        {{"Orvane", "-BenutzerDaten", "/tmp/own"}, "/docs", "/tmp/own"},
        {{"Orvane", "-benutzerdaten", "own"}, "/docs", current + "/own"},        // made absolute
        {{"Orvane", "-x", "-benutzerdaten"}, "/docs", "/docs\\Orvane\\Valdors"}, // no value follows
        {{"Orvane", "-benutzerdaten"}, "/docs", "/docs\\Orvane\\Valdors"},
        {{"Orvane"}, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userDataFolderFor(c.words, c.documents, userDataFolderName(false)), c.expected) << c.words.back();
}

TEST(ProgramStartUp, UserDataFolder)
{
    setProcessCommandLine({"OrvaneTC", "-BENUTZERDATEN", "/tmp/own"});
    EXPECT_EQ(userDataFolderFromCommandLine(true), "/tmp/own");
    // Fewer than three words: the switch does not count.
    setProcessCommandLine({"OrvaneTC", "-benutzerdaten"});
    // The answer depends on the documents folder of the machine that runs the test, so an empty
    // result is accepted too.
    const std::string fallback = userDataFolderFromCommandLine(false);
    EXPECT_TRUE(fallback.empty() || fallback.ends_with("/Orvane/Valdors")) << fallback;
    setProcessCommandLine({});
}

} // namespace
