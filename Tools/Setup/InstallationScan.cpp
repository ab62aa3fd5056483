/*
 * Decides what a folder holds from one table of file names and sizes. scanInstallFolder lists the
 * folder, picks the game by its marker archives, then uses the same table to find language and
 * release. The language feeds the set of known archive names, and whatever else ends in .big is
 * reported as foreign. Table lookups use lower-case names, so the literals they are given must
 * stay lower case. The sample writers at the end build folders this scan recognises, which ties
 * their names and sizes to the release table.
 */
#include "Tools/Setup/InstallationScan.h"

#include "Platform/Os/PathEncoding.h"
#include "Tools/Setup/SetupText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace orvsetup {

namespace fs = std::filesystem;

namespace {

// A row fits only when both archives are present at exactly these sizes; one match out of two
// counts for nothing.
struct ReleaseRow {
    std::string_view firstArchive;
    std::uint64_t firstSize;
    std::string_view secondArchive;
    std::uint64_t secondSize;
    std::string_view release;
};

// Searched in this order; the first row that fits decides, whatever the game.
constexpr std::array<ReleaseRow, 3> releaseTable = {{
    {"ini.big", 7607479, "patch.big", 1462590, "1.08 retail"},
    {"ini.big", 7612095, "patch.big", 1311980, "1.08 digital"},
    {"initq.big", 18764687, "patchtq.big", 118822, "1.04"},
}};

// knownArchiveNames adds ".big" for the base game and "tq.big" for the expansion, so "ini" yields
// "ini.big" or "initq.big".
constexpr std::array<std::string_view, 12> baseStems = {"ini",   "y3d",   "textures", "terrain", "window", "maps",
                                                        "music", "patch", "gensec",   "shaders", "audio",  "speech"};

bool holds(const FolderFileTable& table, std::string_view name)
{
    return table.find(std::string(name)) != table.end();
}

bool holdsSized(const FolderFileTable& table, std::string_view name, std::uint64_t size)
{
    const auto found = table.find(std::string(name));
    return found != table.end() && found->second == size;
}

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the suffix.
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The names of every entry directly in `folder` (any kind) ending in ".big" ignoring case and not
// in `known`, as spelled on the disk; a listing error ends the listing. A name that is not UTF-8 (a
// folder beside the game's files, say) has no text form and is passed over.
std::vector<std::string> otherArchivesIn(const fs::path& folder, const std::set<std::string>& known)
{
    std::vector<std::string> others;
    std::error_code error;
    // With the error_code form a folder that cannot be listed sets error instead of throwing, and
    // the result is then empty.
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (!Os::isValidUtf8(entries->path().filename().native()))
            continue;
        const std::string name = fileNameUtf8(entries->path());
        // Only the copy is lowered: the comparisons need lower case, while the result keeps the
        // disk's spelling.
        std::string lower = name;
        toLower(lower);
        if (endsWith(lower, ".big") && known.count(lower) == 0)
            others.push_back(name);
    }
    // Directory order is unspecified, so sorting makes the result repeatable.
    std::sort(others.begin(), others.end());
    return others;
}

void writeOneByteFiles(const fs::path& folder, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        writeSizedFile(fixedPathBelow(folder, name), 1);
}

} // namespace

std::optional<Installation> scanInstallFolder(const fs::path& folder, const std::string& source)
{
    const FolderFileTable table = listFolderFiles(folder);
    Installation found;
    // The expansion is tested first, so a folder with both pairs of markers counts as the
    // expansion. "ini.big" without "y3d.big" gives no installation.
    if (holds(table, "initq.big") && holds(table, "y3dtq.big"))
        found.game = Game::Expansion;
    else if (holds(table, "ini.big") && holds(table, "y3d.big"))
        found.game = Game::Base;
    else
        return std::nullopt;
    found.folder = folder;
    found.source = source;
    found.language = identifyLanguage(table, found.game);
    found.release = identifyRelease(table);
    if (found.game == Game::Base) {
        std::string lastName = fileNameUtf8(folder);
        found.partOfExpansion = toLower(lastName) == "tq_valdors";
    }
    // Needs the game and language set above: without the language, its own archives would be
    // listed as foreign.
    found.otherArchives = otherArchivesIn(folder, knownArchiveNames(found.game, found.language));
    return found;
}

std::string identifyLanguage(const FolderFileTable& table, Game game)
{
    const std::string_view suffix = game == Game::Expansion ? "tq.big" : ".big";
    const std::string_view prefix = "audio";
    for (const auto& [name, size] : table) {
        const std::string_view key = name;
        // The length test rules out names in which prefix and suffix overlap, and keeps the
        // subtraction below from wrapping. For the base game "audiogerman.big" has 15 characters,
        // so 15 - 5 - 4 leaves the 6 of "german"; "audio.big" leaves nothing and the search goes
        // on.
        if (key.size() < prefix.size() + suffix.size() || key.substr(0, prefix.size()) != prefix ||
            !endsWith(key, suffix))
            continue;
        const std::string_view language = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
        if (!language.empty())
            return std::string(language);
    }
    return {};
}

std::string identifyRelease(const FolderFileTable& table)
{
    for (const ReleaseRow& row : releaseTable) {
        if (!holdsSized(table, row.firstArchive, row.firstSize) ||
            !holdsSized(table, row.secondArchive, row.secondSize))
            continue;
        // Archives of the retail sizes still count as digital when "patchwindow.big" lies beside
        // them.
        if (row.release == "1.08 retail" && holds(table, "patchwindow.big"))
            return "1.08 digital";
        return std::string(row.release);
    }
    return {};
}

std::set<std::string> knownArchiveNames(Game game, const std::string& language)
{
    std::set<std::string> known(excludedArchiveNames.begin(), excludedArchiveNames.end());
    const std::string suffix = game == Game::Expansion ? "tq.big" : ".big";
    for (const std::string_view stem : baseStems)
        known.insert(std::string(stem) + suffix);
    // The stems give only "musictq.big"; the expansion also owns a music archive without the "tq".
    if (game == Game::Expansion)
        known.insert("music.big");
    if (!language.empty()) {
        known.insert(language + suffix);
        known.insert("audio" + language + suffix);
        known.insert("speech" + language + suffix);
        if (game == Game::Expansion)
            known.insert("y3d" + language + suffix);
    }
    return known;
}

std::string gameName(Game game)
{
    return game == Game::Expansion ? "Tidecrest" : "Valdors";
}

void writeSizedFile(const fs::path& path, std::uint64_t size)
{
    if (path.has_parent_path())
        createFolders(path.parent_path());
    const fs::path temporary = temporaryBeside(path);
    // The error number arrives by value, before unlink runs and possibly changes errno.
    const auto fail = [&](int systemError) {
        ::unlink(temporary.c_str());
        throw fs::filesystem_error("resize_file", path, std::error_code(systemError, std::system_category()));
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail(errno);
    // Setting the length leaves a hole: the zero bytes take no disk space.
    const bool sized = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    // Saved at once, because close may overwrite errno. close is the first operand below, so the
    // descriptor is released even when setting the length failed.
    const int sizeError = errno;
    if (::close(fd) != 0 || !sized)
        fail(sized ? errno : sizeError);
    // The rename comes last, so the final name is not given to a file that is still being made.
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        fail(errno);
}

// The sizes must equal the "1.08" rows of releaseTable, or identifyRelease no longer recognises
// the sample.
void writeSampleBaseInstallation(const fs::path& folder, const std::string& language, bool digital)
{
    writeSizedFile(fixedPathBelow(folder, "INI.big"), digital ? 7612095 : 7607479);
    writeSizedFile(fixedPathBelow(folder, "Patch.big"), digital ? 1311980 : 1462590);
    writeOneByteFiles(folder, {"Y3D.big", "Textures.big", "Terrain.big", "Window.big", "maps.big", "Music.big",
                               "gensec.big", "shaders.big", "Audio.big", "Speech.big"});
    writeOneByteFiles(folder, {language + ".big", "Audio" + language + ".big", "Speech" + language + ".big"});
    if (digital)
        writeOneByteFiles(folder, {"PatchINI.big"});
}

void writeSampleExpansionInstallation(const fs::path& folder, const std::string& language)
{
    writeSizedFile(fixedPathBelow(folder, "INITQ.big"), 18764687);
    writeSizedFile(fixedPathBelow(folder, "PatchTQ.big"), 118822);
    writeOneByteFiles(folder,
                      {"Y3DTQ.big", "TexturesTQ.big", "TerrainTQ.big", "WindowTQ.big", "MapsTQ.big", "MusicTQ.big",
                       "Music.big", "gensecTQ.big", "ShadersTQ.big", "AudioTQ.big", "SpeechTQ.big"});
    writeOneByteFiles(folder, {language + "TQ.big", "Audio" + language + "TQ.big", "Speech" + language + "TQ.big",
                               "Y3D" + language + "TQ.big"});
    // This archive lies in a subfolder, so the scan, which looks only at direct entries, must not
    // be affected by it.
    writeOneByteFiles(folder, {"Data\\INI\\INITQ.big"});
}

} // namespace orvsetup
