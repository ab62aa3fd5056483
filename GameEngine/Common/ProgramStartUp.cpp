/*
 * Answers start-up questions from the file system and the command line: whether a folder holds
 * loadable data, where the setup program lies, what to tell the user and where user data belongs.
 * The functions keep no state between calls. An empty string means that no path was found.
 */
#include "GameEngine/Common/ProgramStartUp.h"

#include "GameEngine/Common/CommandLine.h"
#include "Platform/Os/KnownFolders.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathText.h"

#include <filesystem>
#include <unistd.h>

GameData hasGameData(std::string_view folder)
{
    // An empty folder means the current one; left empty, the path tested below would become
    // "/Data/INI" at the file system root.
    const std::string base = folder.empty() ? std::string(".") : std::string(folder);
    const bool setupCopy =
        !Os::listFolderFiles(base, "INI.big").empty() || !Os::listFolderFiles(base, "INITQ.big").empty();
    if (setupCopy && Os::listFolderFiles(base, "OrvaneData.json").empty())
        return GameData::SetupNotFinished;
    if (Os::fileExists(base + "/Data/INI"))
        return GameData::Present;
    return !Os::listFolderFiles(base, "*.big").empty() || !Os::listFolderFiles(base, "*.zip").empty()
               ? GameData::Present
               : GameData::None;
}

std::string findSetupProgram(std::string_view programFolder)
{
    // An empty path has an empty parent, so the bare program name would be looked up in the
    // current folder.
    if (programFolder.empty())
        return {};
    const std::filesystem::path parent = std::filesystem::path(programFolder).parent_path();
    const std::string candidate = (parent / SetupProgramName).string();
    std::error_code error;
    // The file type is tested too because access also grants X_OK for folders that may be
    // searched.
    if (!std::filesystem::is_regular_file(candidate, error) || ::access(candidate.c_str(), X_OK) != 0)
        return {};
    return candidate;
}

std::string setupHintText(std::string_view programFolder)
{
    return "No game data was found in " + std::string(programFolder) + ".\nRun the setup program " + SetupProgramName +
           " to copy the archives and data folders of your installed games into this program's folder, "
           "or place a game data folder (Data/INI or the game's archives) there.";
}

std::string setupNotFinishedText(std::string_view programFolder)
{
    return "The set-up of the game data in " + std::string(programFolder) + " did not finish.\nRun the setup program " +
           SetupProgramName + " again: it continues where it stopped.";
}

std::string userDataFolderFor(const std::vector<std::string>& words, std::string_view documentsFolder,
                              std::string_view folderName)
{
    if (words.size() >= 3) {
        // Starts behind the program name and stops before the last word, so a switch without a
        // value is passed over and the documents folder is used. The first switch with a value
        // wins.
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (Os::equalsIgnoringAsciiCase(words[i], "-benutzerdaten")) {
                std::error_code error;
                const std::filesystem::path absolute = std::filesystem::absolute(words[i + 1], error);
                return error ? words[i + 1] : absolute.string();
            }
        }
    }
    if (documentsFolder.empty())
        return {};
    return Os::joinPath(documentsFolder, folderName);
}

std::string userDataFolderFromCommandLine(bool expansionBuild)
{
    // The slashes are converted last, over the joined result: "/home/u/Documents" and
    // "Orvane\Valdors" give "/home/u/Documents/Orvane/Valdors".
    return Os::withForwardSlashes(userDataFolderFor(
        processCommandLine(), Os::documentsFolder(Os::currentFolderEnvironment()), userDataFolderName(expansionBuild)));
}
