#pragma once
// Choosing the language of the installation: the configured name (the settings store's
// "General.Language", which also carries the value of an old "Options.ini") when the program folder
// holds data for it, else the language of the program folder's archives ("<name>.big" or
// "<name>tq.big"), else "english".
//
// A configured name is used in paths ("Data\<name>\...", "<name>.big"), so it is taken only when it
// is 1 to 63 characters of a-z, 0-9 and "_" after lower-casing; any other value is refused with a log
// line and the archives decide.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* KnownLanguageNames[] = {
    "english", "german",    "german2", "french", "spanish", "italian", "korean",   "chinese", "brazilian", "polish",
    "swedish", "norwegian", "dutch",   "danish", "finnish", "russian", "japanese", "czech",   "portuguese"};
inline constexpr std::size_t MaxLanguageNameLength = 63;

bool isUsableLanguageName(std::string_view name);

// The first archive name (in the order given) that names a known language; empty when none does.
std::string languageFromArchives(const std::vector<std::string>& archiveNames);

// The language for a configured value (none: nothing configured) and the program folder.
std::string chooseLanguageName(const std::optional<std::string>& configured, const std::string& programFolder);
