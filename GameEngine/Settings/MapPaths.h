#pragma once
// Save folder and the portable form of map paths. A map path leaves the running program (save
// games, the game-setup text, lockstep commands, the map cache, the lobby) in portable form, so a
// path inside the save folder, the game's map folder or the user's map folder names the same folder
// on every machine. Paths use backslashes; prefixes are compared ignoring ASCII case.
//
// userDataFolder: the user's data folder with its trailing backslash, or empty.

#include "GameEngine/Common/System/AsciiString.h"

// The user-data folder followed by "Save\"; just "Save\" when the folder is empty.
AsciiString saveFolderOf(const AsciiString& userDataFolder);

// Portable form, lower-cased (at most 2,047 characters):
//  in the save folder        -> "save\" + the file name
//  starting with "Maps"      -> "maps\" + the last two parts (the whole path with fewer than two '\')
//  in userDataFolder + "Maps" -> "userdata\maps\" + the last two parts
//  anything else              -> the path itself
AsciiString portableMapPath(const AsciiString& path, const AsciiString& userDataFolder);

// The reverse of portableMapPath, lower-cased the same way:
//  "Save\..."          -> the save folder + the file name
//  "Maps\..."          -> "maps\" + the last two parts
//  "UserData\Maps\..." -> userDataFolder + "maps\" + the last two parts
//  anything else       -> the path itself
AsciiString realMapPath(const AsciiString& path, const AsciiString& userDataFolder);
