/*
 * Finds the game's own archives and the active mods on the disk, opens each as an archive source
 * and passes it to the ArchiveFileSystem with the group that ranks it. A game archive that cannot
 * be opened is skipped and not counted. A mod goes through fixed stages: resolve the name, choose
 * the kind of source, read the manifest, check the length of the mod list, mount. A failure before
 * mounting drops that mod alone, records a problem and moves on to the next name, so the list
 * handed over at the end holds just the mods that were mounted.
 */
#include "GameEngine/FileSystem/ContentMount.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/FileName.h"
#include "GameEngine/FileSystem/FolderSource.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/FileSystem/ZipSource.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

int mountGameArchives(ArchiveFileSystem& archives, std::string_view gameFolder, bool expansionBuild)
{
    // An empty folder must become "." because paths are built as folder + "/" + name; without it
    // "x.big" would turn into "/x.big", at the root of the disk.
    const std::string folder = gameFolder.empty() ? std::string(".") : Os::diskPath(gameFolder);
    int mounted = 0;
    for (const std::string& name : Os::listFolderFiles(folder, "*.big")) {
        const std::string path = folder + "/" + name;
        if (auto source = Engine::Vfs::BigSource::mountFile(path)) {
            archives.mountSource(std::move(source), gameArchiveGroup(name));
            ++mounted;
        }
    }
    logFormat(LogCategory::IO, LogLevel::Info, "archives mounted: %d", mounted);
    if (!expansionBuild)
        return mounted;
    // The base game's archives below the expansion's: all in the base group whatever their names,
    // so the base game's patch never outranks the expansion. Mounted after the program folder's own,
    // so an archive of the same name there wins.
    int baseMounted = 0;
    // A missing folder is no error: the count stays 0 and is still logged.
    if (const std::optional<std::string> baseFolder = Os::resolvePathIgnoringCase(folder, "TQ_Valdors")) {
        for (const std::string& name : Os::listFolderFiles(*baseFolder, "*.big")) {
            if (auto source = Engine::Vfs::BigSource::mountFile(*baseFolder + "/" + name)) {
                archives.mountSource(std::move(source), MountGroup::BaseArchive);
                ++baseMounted;
            }
        }
    }
    logFormat(LogCategory::IO, LogLevel::Info, "base game archives mounted from TQ_Valdors: %d", baseMounted);
    return mounted + baseMounted;
}

namespace {

const char* gameName(int game)
{
    return game == MOD_GAME_BASE ? "base" : (game == MOD_GAME_EXPANSION ? "expansion" : "any");
}

// One mod problem as a sentence: what is wrong, and whether the mod is loaded all the same.
std::string modProblemText(const std::string& mod, int kind, int number, const std::string& reason)
{
    const std::string count = std::to_string(number);
    switch (kind) {
    // For this kind the reason is the predicate of the sentence, so callers pass a phrase such as
    // "not found in ...".
    case ModProblem::MISSING: return "mod " + mod + " " + reason + "; it is not loaded";
    case ModProblem::OTHER_GAME: return "mod " + mod + " is made for the " + reason + " game; it is not loaded";
    case ModProblem::UNREADABLE: return "mod " + mod + " cannot be read (" + reason + "); it is not loaded";
    case ModProblem::PARTIAL: return "mod " + mod + ": " + count + " entries cannot be read and are left out";
    case ModProblem::MANIFEST: return "mod " + mod + ": " + count + " problems in " + MOD_MANIFEST_NAME + ": " + reason;
    case ModProblem::PACKAGE:
        // The number selects the meaning: 0 says the mod itself is of an unusable type, while a
        // count such as 2 says that two archives inside a mounted folder were left alone.
        return number == 0 ? "mod " + mod + " is no folder, .big or .zip archive; it is not loaded"
                           : "mod " + mod + ": " + count + " archives inside it are not mounted";
    }
    return "mod " + mod + ": " + reason;
}

} // namespace

void mountContent(ArchiveFileSystem& archives, const ContentMountSettings& settings)
{
    const int thisGame = settings.expansionBuild ? MOD_GAME_EXPANSION : MOD_GAME_BASE;
    const std::string modsFolder = Os::diskPath(Os::joinPath(settings.userDataFolder, "Mods"));
    std::string modList;
    for (const AsciiString& written : splitModList(settings.modsActive)) {
        std::string_view name = written.str();
        // The warning (engine log and standard error) gives `logReason` where the problem's own
        // detail is empty.
        auto problem = [&](int kind, int number, const std::string& detail, const std::string& logReason = {}) {
            // The record keeps the name as written in the setting and the raw detail; only the
            // text for the log and the console goes through printableText.
            archives.addModProblem(ModProblem{written, kind, number, AsciiString(detail.c_str())});
            const std::string text = modProblemText(printableText(written.str()), kind, number,
                                                    printableText(detail.empty() ? logReason : detail));
            // The text holds mod names, so it is passed as an argument and not as the format; a
            // '%' in a name would otherwise be read as a conversion.
            logFormat(LogCategory::IO, LogLevel::Warn, "%s", text.c_str());
            std::fprintf(stderr, "Warning: %s\n", text.c_str());
        };

        std::optional<std::string> diskPath;
        AsciiString shownName = written;
        if (name.find_first_of("\\/") != std::string_view::npos) {
            // Trailing separators go first, or the part after the last one would be empty:
            // "D:\Extra\" has to show as "Extra".
            while (!name.empty() && Os::isPathSeparator(name.back()))
                name.remove_suffix(1);
            const std::string path(name);
            shownName = std::string(Os::fileNameOf(path)).c_str();
            const std::string disk = Os::diskPath(path);
            if (Os::fileExists(disk))
                diskPath = disk;
        } else if (name != "." && name != "..") {
            diskPath = Os::resolvePathIgnoringCase(modsFolder, name);
        }
        struct stat info {};
        // The test short-circuits, so whenever diskPath is set inside this branch it was stat that
        // failed and errno describes that failure.
        if (!diskPath || stat(diskPath->c_str(), &info) != 0) {
            problem(ModProblem::MISSING, 0, "",
                    diskPath ? "cannot be read: " + std::string(std::strerror(errno))
                    : std::string_view(written.str()).find_first_of("\\/") == std::string_view::npos
                        ? "not found in " + modsFolder
                        : std::string("no such file or folder"));
            continue;
        }

        std::shared_ptr<Engine::Vfs::ArchiveSource> source;
        std::string refusal;
        const std::string_view extension = Os::extensionOf(*diskPath);
        // The folder test comes before the extensions, so a folder called "extra.big" is mounted
        // as a folder and not opened as an archive.
        if (S_ISDIR(info.st_mode)) {
            source = Engine::Vfs::FolderSource::mount(*diskPath);
        } else if (Os::equalsIgnoringAsciiCase(extension, "big")) {
            source = Engine::Vfs::BigSource::mountFile(*diskPath, &refusal);
        } else if (Os::equalsIgnoringAsciiCase(extension, "zip")) {
            source = Engine::Vfs::ZipSource::mountFile(*diskPath, &refusal);
        } else {
            problem(ModProblem::PACKAGE, 0, std::string(Os::fileNameOf(*diskPath)));
            continue;
        }
        if (!source) {
            problem(ModProblem::UNREADABLE, 0, refusal);
            continue;
        }

        // The manifest is read from the source before it is mounted, so files of a mod made for
        // the other game do not enter the file system.
        const ModManifest manifest = readModManifest(*source);
        if (manifest.game != MOD_GAME_ANY && manifest.game != thisGame) {
            problem(ModProblem::OTHER_GAME, 0, gameName(manifest.game));
            continue;
        }
        // The list must stay short enough for a game's setup text, and must name what is mounted.
        const std::string entry = modListEntry(shownName.str(), manifest.version.str());
        // The sum counts the comma that will join the entry: a list of 10 characters and an entry
        // of 5 need 16, while a first entry needs no comma. A mod that does not fit is skipped,
        // yet a later one with a shorter entry may still be taken.
        if (modList.size() + (modList.empty() ? 0 : 1) + entry.size() > MAX_MOD_LIST_LENGTH) {
            problem(ModProblem::UNREADABLE, 0, "mod list too long");
            continue;
        }
        // From here on problems are only noted and the mod is mounted anyway. Inside the loop
        // `entry` is a file of the source and hides the mod list text of the same name.
        if (S_ISDIR(info.st_mode)) {
            int nested = 0;
            for (const Engine::Vfs::ArchiveEntry& entry : source->entries()) {
                const std::string_view entryExtension = Os::extensionOf(entry.name);
                if (Os::equalsIgnoringAsciiCase(entryExtension, "big") ||
                    Os::equalsIgnoringAsciiCase(entryExtension, "zip"))
                    ++nested;
            }
            if (nested > 0)
                problem(ModProblem::PACKAGE, nested, "");
        }
        if (source->skippedEntryCount() > 0)
            problem(ModProblem::PARTIAL, source->skippedEntryCount(), "");
        if (manifest.problemCount > 0)
            problem(ModProblem::MANIFEST, manifest.problemCount, manifest.problems.str());

        // The move leaves `source` empty, so everything that reads it has to come before this
        // line.
        archives.mountSource(std::move(source), MountGroup::Mod, shownName);
        if (!modList.empty())
            modList += ',';
        modList += entry;
    }
    // This also runs when no mod was mounted, and then records an empty list.
    archives.setMountedModList(AsciiString(modList.c_str()));
    logFormat(LogCategory::IO, LogLevel::Info, "MOD tag %s", modList.c_str());
}
