/*
 * Chooses the language name from the configured value and the files in the program folder. A
 * configured name with data wins, then a known name found among the archives, then the configured
 * name without data, and last "english".
 */
#include "GameEngine/GameClient/LanguageName.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "Platform/Os/PathLookup.h"

#include <filesystem>

namespace {

std::string lowerCased(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

// The "*.big" files directly in the folder, in the order the system lists them.
std::vector<std::string> archiveNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error-code forms do not throw on a file system error: a folder that cannot be opened
    // gives an empty list, and an error midway keeps the names found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && lowerCased(name.substr(name.size() - 4)) == ".big")
            names.push_back(name);
    }
    return names;
}

bool hasDataFor(const std::string& language, const std::string& programFolder)
{
    // One of the four is enough. The name goes straight into the paths, so it must have passed
    // isUsableLanguageName.
    for (const std::string& path : {language + ".big", language + "tq.big", "Data\\" + language + "\\valdors.csf",
                                    "Data\\" + language + "\\valdors.str"})
        if (Os::resolvePathIgnoringCase(programFolder, path).has_value())
            return true;
    return false;
}

} // namespace

bool isUsableLanguageName(std::string_view name)
{
    if (name.empty() || name.size() > MaxLanguageNameLength)
        return false;
    // Upper case is refused, so callers lower-case first. Dots and slashes are refused too, which
    // keeps the name a single path component.
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::string languageFromArchives(const std::vector<std::string>& archiveNames)
{
    for (const std::string& archive : archiveNames) {
        std::string name = lowerCased(archive);
        // Cuts four characters without looking at them, so it expects names ending in ".big".
        // "GermanTQ.big" becomes "germantq", then "german".
        if (name.size() > 4)
            name.resize(name.size() - 4);
        if (name.size() > 2 && name.ends_with("tq"))
            name.resize(name.size() - 2);
        for (const char* known : KnownLanguageNames)
            if (name == known)
                return name;
    }
    return {};
}

std::string chooseLanguageName(const std::optional<std::string>& configured, const std::string& programFolder)
{
    std::string language;
    if (configured.has_value() && !configured->empty()) {
        // Cut before the check, so an overlong name is shortened rather than refused for its
        // length.
        language = lowerCased(std::string_view(*configured).substr(0, MaxLanguageNameLength));
        if (!isUsableLanguageName(language)) {
            logText(LogCategory::Client, LogLevel::Warn,
                    "Language: the configured language is not a plain name and is ignored");
            language.clear();
        }
    }
    if (!language.empty() && hasDataFor(language, programFolder))
        return language;
    const std::string detected = languageFromArchives(archiveNamesIn(programFolder));
    if (!detected.empty())
        return detected;
    return language.empty() ? std::string("english") : language;
}
