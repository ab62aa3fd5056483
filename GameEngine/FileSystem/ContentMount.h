#pragma once
// Start-up mounting of the game's content, in two steps the engine calls:
//  1. mountGameArchives, right after the archive file system is created (before the global data
//     reads its definition files): every *.big of the program's folder, grouped as patch, expansion
//     or base archive by name (MOUNT_ORDER); in the expansion build also every *.big of the folder's
//     "TQ_Valdors" (the base game's archives, found ignoring case), all as base archives.
//  2. mountContent, after the global data exists and the command line is parsed: the active mods
//     ("Mods.Active", which "-mod" overrides), highest priority first.
//
// A mod name without a separator names a folder or archive in the mods folder (user data folder +
// "Mods\"); a name with '\' or '/' is a path (absolute, or relative to the working folder) and shows
// as the part after its last separator. Problems recorded per mod (number / detail):
//   MISSING     nothing of that name (0 / "")                           - not mounted
//   OTHER_GAME  mod.txt names the other game (0 / the game's name)      - not mounted
//   UNREADABLE  the archive is refused (0 / the reason), or its entry would make the mod list
//               longer than MAX_MOD_LIST_LENGTH (0 / "mod list too long") - not mounted
//   PACKAGE     a file that is no .big or .zip (0 / its name), or .big / .zip files inside a mod
//               folder, which are not mounted (their count / "")       - the rest is mounted
//   PARTIAL     entries left out as unreadable (their count / "")       - the rest is mounted
//   MANIFEST    mod.txt problems (their count / the problems text)      - mounted

#include "GameEngine/FileSystem/ArchiveFileSystem.h"

#include <string>
#include <string_view>

// Mounts the *.big archives of `gameFolder` (a disk path; empty: the working folder) and, for the
// expansion build, those of its "TQ_Valdors". The number mounted.
int mountGameArchives(ArchiveFileSystem& archives, std::string_view gameFolder, bool expansionBuild = false);

struct ContentMountSettings {
    std::string modsActive;     // "Mods.Active" as it stands for this run
    std::string userDataFolder; // disk path of the user data folder
    bool expansionBuild = false;
};

// Mounts the active mods, records their problems and the mounted mod list, and logs "MOD tag".
void mountContent(ArchiveFileSystem& archives, const ContentMountSettings& settings);
