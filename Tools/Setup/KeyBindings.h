#pragma once
// The expansion's key bindings for the base game's copy: every CommandMap.ini variant either game
// has ("ini" for Data\INI\CommandMap.ini, else the lower-case language folder below Data) is
// written into the base game's copy with the content of the expansion's matching file.

#include "Tools/Setup/GameCopy.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvsetup {

// Variant -> content, in byte order of the variants.
using KeyBindingMap = std::map<std::string, std::string>;

// For every variant of either map the expansion content to use: its own, else for "ini" the base
// game's only language or the expansion's only language, else for a language "ini" or the
// expansion's only language. Throws std::runtime_error "no CommandMap.ini in the Tidecrest data",
// "Data\INI\CommandMap.ini: no unique Tidecrest language file" or "language <variant>: no unique
// Tidecrest key bindings" (the first failing variant in order).
KeyBindingMap matchKeyBindings(const KeyBindingMap& baseVariants, const KeyBindingMap& expansionVariants);

// The variants of one installation: the loose Data\<variant>\CommandMap.ini files, then entries
// data\<variant>\commandmap.ini of the archives directly in `archiveFolders` (patch archives never),
// folder by folder and archive by archive in byte order of their names; the first found wins.
KeyBindingMap collectKeyBindings(const std::filesystem::path& folder,
                                 const std::vector<std::filesystem::path>& archiveFolders);

// folder/Data/INI/CommandMap.ini for "ini", else folder/Data/<Variant>/CommandMap.ini with the first
// letter upper-cased; parts that already exist ignoring letter case keep their spelling.
std::filesystem::path keyBindingsPath(const std::filesystem::path& folder, const std::string& variant);

// Writes the matched key bindings into `baseTarget`, logging each file written.
void writeExpansionKeyBindings(const std::filesystem::path& baseTarget, const std::filesystem::path& expansionFolder,
                               const CopyLog& log);

} // namespace orvsetup
