#pragma once
// Pieces of the program entry that do not need a window: the game-data check with the set-up
// offer and the user data folder of the engine log before the global data exists. The entry
// function's exit codes are listed in FatalError.h.

#include "GameEngine/Common/System/FatalError.h" // the entry function's exit codes

#include <string>
#include <string_view>

// The setup program's file name, looked for in the parent folder of the program's folder.
inline constexpr const char* SetupProgramName = "OrvaneEinrichtung";

// True when `folder` holds game data: a "Data\INI" folder or at least one archive (*.big, *.zip)
// (names compared ignoring case).
bool hasGameData(std::string_view folder);

// The setup program next to the program's folder: <parent of programFolder>/OrvaneEinrichtung when
// that file exists and may be run; empty otherwise.
std::string findSetupProgram(std::string_view programFolder);

// The text that tells the user how to set the game data up.
std::string setupHintText(std::string_view programFolder);

// The user data folder for the engine log and crash folders: the value of "-benutzerdaten" (when
// the command line has at least three words and a value follows it), else the documents folder
// joined with "Orvane/Tidecrest" (expansion build) or "Orvane/Valdors". Empty when neither is known.
std::string userDataFolderFromCommandLine(bool expansionBuild);
