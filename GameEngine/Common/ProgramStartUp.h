#pragma once
// Pieces of the program entry that do not need a window: the game-data check with the set-up
// offer and the user data folder of the engine log before the global data exists. The entry
// function's exit codes are listed in FatalError.h.

#include "GameEngine/Common/System/FatalError.h" // the entry function's exit codes

#include <string>
#include <string_view>
#include <vector>

// The setup program's file name, looked for in the parent folder of the program's folder.
inline constexpr const char* SetupProgramName = "OrvaneEinrichtung";

enum class GameData {
    None,             // nothing the game could load
    SetupNotFinished, // a copy of the setup program without its data manifest
    Present,
};

// What `folder` holds (names compared ignoring case). A folder with the archives by which the setup
// program recognises a game (INI.big or INITQ.big) but without the manifest the setup writes last
// (OrvaneData.json) holds a copy that was cancelled or failed: SetupNotFinished. Any other folder
// holds game data when it has a "Data\INI" folder or at least one archive (*.big, *.zip).
GameData hasGameData(std::string_view folder);

// The setup program next to the program's folder: <parent of programFolder>/OrvaneEinrichtung when
// that file exists and may be run; empty otherwise.
std::string findSetupProgram(std::string_view programFolder);

// The text that tells the user how to set the game data up.
std::string setupHintText(std::string_view programFolder);
// The text that tells the user that the set-up did not finish and how to continue it.
std::string setupNotFinishedText(std::string_view programFolder);

// The user data folder's name under the documents folder (Windows form).
constexpr const char* userDataFolderName(bool expansionBuild)
{
    return expansionBuild ? "Orvane\\Tidecrest" : "Orvane\\Valdors";
}

// The user data folder a program command line names: the value of "-benutzerdaten" made absolute
// (when `words` has at least three words and a value follows the switch), else `documentsFolder`
// joined with `folderName` by '\'. Empty when neither is known. Nothing is created and no trailing
// separator is added.
std::string userDataFolderFor(const std::vector<std::string>& words, std::string_view documentsFolder,
                              std::string_view folderName);

// The process's user data folder for the engine log and crash folders before the global data
// exists: userDataFolderFor the process command line, the documents folder and
// userDataFolderName(expansionBuild), with '/' as separator.
std::string userDataFolderFromCommandLine(bool expansionBuild);
