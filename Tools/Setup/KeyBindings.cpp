/*
 * Gathers the CommandMap.ini variants of both games, picks an expansion content for each variant,
 * and writes the choice into the base game's copy. collectKeyBindings fills a map from loose files
 * first and archives second, matchKeyBindings turns two such maps into one, and
 * writeExpansionKeyBindings runs both and stores the result. Map keys are lower-case folder names,
 * with "ini" for the neutral file. Matching finishes before the first write, so a variant without
 * a clear source leaves the target untouched.
 */
#include "Tools/Setup/KeyBindings.h"

#include "Tools/Setup/BigDirectory.h"
#include "Tools/Setup/SetupFiles.h"
#include "Tools/Setup/SetupText.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace orvsetup {

namespace fs = std::filesystem;

namespace {

// Compared with map keys, hence lower case; keyBindingsPath turns it back into "INI".
constexpr std::string_view NeutralVariant = "ini";

std::vector<std::string> languageVariants(const KeyBindingMap& variants)
{
    std::vector<std::string> languages;
    for (const auto& [variant, content] : variants)
        if (variant != NeutralVariant)
            languages.push_back(variant);
    return languages;
}

// A variant taken from an archive names a folder: one plain name, nothing that leaves Data.
bool isPlainFolderName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Folder names are lowered to form the key, so "German" on disk and "german" in an archive are one
// variant. A missing Data folder only sets error and adds nothing.
void addLooseKeyBindings(const fs::path& folder, KeyBindingMap& variants)
{
    std::error_code error;
    fs::directory_iterator entries(fixedPathBelow(folder, "Data"), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::path file = fixedPathBelow(entries->path(), "CommandMap.ini");
        // An entry of Data that is a plain file, or a folder without CommandMap.ini, yields false
        // here rather than an exception.
        std::error_code statusError;
        if (!fs::is_regular_file(file, statusError))
            continue;
        std::string variant = fileNameUtf8(entries->path());
        variants[toLower(variant)] = readWholeFile(file);
    }
}

// The archive names directly in `folder` that may hold key bindings, in byte order.
std::vector<fs::path> keyBindingArchives(const fs::path& folder)
{
    std::vector<fs::path> archives;
    for (const fs::path& file : regularFilesIn(folder)) {
        std::string name = fileNameUtf8(file);
        toLower(name);
        // A name of more than 4 characters is required, so a file called just ".big" is passed
        // over.
        if (name.size() > 4 && endsWith(name, ".big") &&
            std::find(excludedArchiveNames.begin(), excludedArchiveNames.end(), name) == excludedArchiveNames.end())
            archives.push_back(file);
    }
    // The first archive to supply a variant wins, so a fixed order is what makes the outcome
    // repeatable.
    std::sort(archives.begin(), archives.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });
    return archives;
}

void addArchivedKeyBindings(const fs::path& folder, KeyBindingMap& variants)
{
    static constexpr std::string_view Start = "data\\", End = "\\commandmap.ini";
    for (const fs::path& archive : keyBindingArchives(folder)) {
        BigDirectory directory;
        if (!readBigDirectory(directory, archive))
            continue;
        for (const auto& [name, entry] : directory.entries) {
            const std::string_view text = name;
            // The strict length test demands at least one character between the two parts.
            // "data\german\commandmap.ini" has 26 characters, and 26 - 5 - 15 leaves the 6 of
            // "german"; "data\commandmap.ini" has 19 and is skipped.
            if (text.size() <= Start.size() + End.size() || text.substr(0, Start.size()) != Start ||
                !endsWith(text, End))
                continue;
            const std::string variant(text.substr(Start.size(), text.size() - Start.size() - End.size()));
            // The count test protects loose files and earlier archives from being replaced. A
            // deeper entry such as "data\a\b\commandmap.ini" gives "a\b", which is no plain name.
            if (isPlainFolderName(variant) && variants.count(variant) == 0)
                variants[variant] = readBigEntry(directory, name);
        }
    }
}

} // namespace

// With base variants "ini" and "german2" and only "german" in the expansion, all three receive the
// expansion's "german" content: "german" as its own, the other two because it is the expansion's
// only language.
KeyBindingMap matchKeyBindings(const KeyBindingMap& baseVariants, const KeyBindingMap& expansionVariants)
{
    if (expansionVariants.empty())
        throw std::runtime_error("no CommandMap.ini in the Tidecrest data");
    const std::vector<std::string> expansionLanguages = languageVariants(expansionVariants);
    const std::vector<std::string> baseLanguages = languageVariants(baseVariants);
    // Only the keys of this union are used, so it does not matter that insert keeps the base
    // game's content for shared variants.
    KeyBindingMap all = baseVariants;
    all.insert(expansionVariants.begin(), expansionVariants.end());
    KeyBindingMap chosen;
    for (const auto& [variant, unused] : all) {
        if (const auto own = expansionVariants.find(variant); own != expansionVariants.end()) {
            chosen[variant] = own->second;
        } else if (variant == NeutralVariant) {
            // The base game's single language goes first: if it is "english" and the expansion has
            // "english" and "german", "ini" gets the English file although the expansion alone
            // would be ambiguous.
            if (baseLanguages.size() == 1 && expansionVariants.count(baseLanguages.front()) != 0)
                chosen[variant] = expansionVariants.at(baseLanguages.front());
            else if (expansionLanguages.size() == 1)
                chosen[variant] = expansionVariants.at(expansionLanguages.front());
            else
                throw std::runtime_error("Data\\INI\\CommandMap.ini: no unique Tidecrest language file");
        } else if (const auto neutral = expansionVariants.find(std::string(NeutralVariant));
                   neutral != expansionVariants.end()) {
            chosen[variant] = neutral->second;
        } else if (expansionLanguages.size() == 1) {
            chosen[variant] = expansionVariants.at(expansionLanguages.front());
        } else {
            throw std::runtime_error("language " + variant + ": no unique Tidecrest key bindings");
        }
    }
    return chosen;
}

KeyBindingMap collectKeyBindings(const fs::path& folder, const std::vector<fs::path>& archiveFolders)
{
    KeyBindingMap variants;
    addLooseKeyBindings(folder, variants);
    for (const fs::path& archiveFolder : archiveFolders)
        addArchivedKeyBindings(archiveFolder, variants);
    return variants;
}

// "german2" becomes "German2". The empty test must precede front(), which is undefined on an empty
// string.
fs::path keyBindingsPath(const fs::path& folder, const std::string& variant)
{
    std::string folderName = variant == NeutralVariant ? "INI" : variant;
    if (variant != NeutralVariant && !folderName.empty())
        if (folderName.front() >= 'a' && folderName.front() <= 'z')
            folderName.front() = static_cast<char>(folderName.front() - 'a' + 'A');
    return fixedPathBelow(folder, "Data\\" + folderName + "\\CommandMap.ini");
}

void writeExpansionKeyBindings(const fs::path& baseTarget, const fs::path& expansionFolder, const CopyLog& log)
{
    // The base contents are not used for the choice; this map only tells which variants the copy
    // has and which languages they cover.
    const KeyBindingMap baseVariants = collectKeyBindings(baseTarget, {baseTarget});
    // The expansion's own archives come before those in TQ_Valdors, so the latter only fill gaps.
    // Loose files are taken from the expansion folder alone.
    const KeyBindingMap expansionVariants =
        collectKeyBindings(expansionFolder, {expansionFolder, fixedPathBelow(expansionFolder, "TQ_Valdors")});
    for (const auto& [variant, content] : matchKeyBindings(baseVariants, expansionVariants)) {
        const fs::path path = keyBindingsPath(baseTarget, variant);
        // A file that already has the right content produces no log line.
        if (writeFileIfDifferent(path, content))
            log("key bindings of Tidecrest written: " + toUtf8(relativeToFolder(path, baseTarget)));
    }
}

} // namespace orvsetup
