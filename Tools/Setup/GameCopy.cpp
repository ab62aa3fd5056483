/*
 * Copies both games from their installations into a target folder, applies the data fixes and
 * estimates the size beforehand. For each game a plan of source files and relative paths is
 * collected first, then worked through by copyOneFile, which skips files that are already current.
 * One CopyResult travels through the whole run and carries the counters and the progress callback;
 * a false answer from the callback becomes a CopyCancelled exception. Other failures are
 * exceptions too, so the steps in copyGames run strictly in order and a later one can rely on the
 * earlier ones.
 */
#include "Tools/Setup/GameCopy.h"

#include "Platform/Os/NativeFiles.h"
#include "Tools/Setup/DataFixes.h"
#include "Tools/Setup/DataManifest.h"
#include "Tools/Setup/InstallationScan.h"
#include "Tools/Setup/KeyBindings.h"
#include "Tools/Setup/SetupText.h"
#include "Tools/Setup/SetupWindowText.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <system_error>

namespace orvsetup {

namespace fs = std::filesystem;

namespace {

// Dividing a file time by this gives whole seconds, the precision isUpToDate compares in.
constexpr std::uint64_t FileTimeUnitsPerSecond = 10'000'000;

// Wraps a system error number so that the exceptions built from it carry the system's message
// text.
std::error_code systemError(int error)
{
    return std::error_code(error, std::system_category());
}

std::string lowerFileName(const fs::path& path)
{
    std::string name = fileNameUtf8(path);
    return toLower(name);
}

// The comparison is exact, so the caller must pass a name already in lower case.
bool isExcludedArchive(const std::string& lowerName)
{
    return std::find(excludedArchiveNames.begin(), excludedArchiveNames.end(), lowerName) != excludedArchiveNames.end();
}

// estimateCopySize collects its plan with an empty log, so messages from the collecting functions
// must go through this check.
void logIfSet(const CopyLog& log, const std::string& line)
{
    if (log)
        log(line);
}

[[noreturn]] void throwDataUnreadable(const fs::path& data, const std::error_code& error)
{
    throw std::runtime_error("cannot read " + toUtf8(data) + ": " + error.message());
}

// The chosen subfolders of Data in path order; every other entry is logged as left out.
std::vector<fs::path> chosenDataFolders(const fs::path& data, const CopyLog& log)
{
    std::vector<fs::path> chosen;
    std::error_code error;
    fs::directory_iterator entries(data, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::error_code statusError;
        // This status follows links, so a linked folder with an allowed name is chosen as well.
        const bool folder = entries->is_directory(statusError);
        throwUnlessStatusNotFound(statusError, entries->path());
        const std::string name = fileNameUtf8(entries->path());
        std::string lower = name;
        toLower(lower);
        if (folder &&
            std::find(allowedDataFolders.begin(), allowedDataFolders.end(), lower) != allowedDataFolders.end())
            chosen.push_back(entries->path());
        else
            logIfSet(log, "left out: Data\\" + name);
    }
    // A listing that broke off would otherwise give a shorter plan that looks complete.
    if (error)
        throwDataUnreadable(data, error);
    // Directory iteration has no defined order; sorting keeps the order of the chosen folders the
    // same from run to run.
    std::sort(chosen.begin(), chosen.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return chosen;
}

// Appends the regular files below `folder` (links to folders not followed) in walk order.
void addFilesBelow(const fs::path& folder, const fs::path& data, const fs::path& installationFolder,
                   std::vector<CopyPlanEntry>& plan)
{
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, error);
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        // The path is taken relative to the installation folder, not to Data, so it can be
        // appended to the target folder as it stands.
        if (isRegularEntry(*entries))
            plan.push_back({entries->path(), relativeToFolder(entries->path(), installationFolder)});
    }
    // A subfolder that cannot be read would leave a copy without its files reported as complete.
    if (error)
        throwDataUnreadable(data, error);
}

std::optional<Os::FileIdentity> identityOf(const fs::path& path)
{
    return Os::diskFileIdentity(path.native());
}

// The path's weakly canonical form, else its lexically normal form.
fs::path canonicalOrNormal(const fs::path& path)
{
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and appends the rest, so this
    // also works for a target folder that has not been created yet.
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? path.lexically_normal() : canonical;
}

// True when `inner` is `outer` or lies below it, by the canonical texts or by the identities of
// `inner` and its parents.
bool isSameOrInside(const fs::path& inner, const fs::path& outer)
{
    const std::string innerText = inner.native(), outerText = outer.native();
    // A common beginning is not enough: "/games/ab" starts with "/games/a", but the byte after
    // that prefix is 'b', not a separator. An outer path that ends in a separator, such as the
    // root, needs no further one.
    if (innerText == outerText ||
        (innerText.size() > outerText.size() && innerText.compare(0, outerText.size(), outerText) == 0 &&
         (outerText.back() == '/' || innerText[outerText.size()] == '/')))
        return true;
    const std::optional<Os::FileIdentity> outerIdentity = identityOf(outer);
    // Without this return, a missing identity of `outer` would compare equal to the missing
    // identity of a folder not yet created, and the two would count as the same.
    if (!outerIdentity)
        return false;
    // Climbs from `inner` to the top, for example /t/x/y, /t/x, /t and /, so the same folder is
    // found even when it is reached by a differently spelled path.
    for (fs::path step = inner;; step = step.parent_path()) {
        if (identityOf(step) == outerIdentity)
            return true;
        // The root is its own parent, and a relative path runs out of parents; either ends the
        // climb.
        if (!step.has_parent_path() || step.parent_path() == step)
            return false;
    }
}

// Runs one data fix; memory running out becomes an error naming the file it reads.
template <class Fix>
void dataFixStep(const std::string& file, Fix fix)
{
    try {
        fix();
    } catch (const std::bad_alloc&) {
        // Other exceptions, such as a fix's own runtime_error, pass through unchanged.
        throw std::runtime_error("out of memory while reading " + file);
    }
}

} // namespace

const std::vector<std::string_view>& optionalRootFiles(Game game)
{
    // The lists are static, so the returned reference stays valid after the call.
    static const std::vector<std::string_view> baseFiles = {"Valdors.dat", "Install_Final.bmp", "00000000.016",
                                                            "00000000.256"};
    static const std::vector<std::string_view> expansionFiles = {"Valdors.dat",  "Install_Final.bmp", "00000000.016",
                                                                 "00000000.256", "00000001.016",      "00000001.256",
                                                                 "langdata.dat"};
    return game == Game::Expansion ? expansionFiles : baseFiles;
}

HardLinkFunction& hardLinkFunction()
{
    // Returned by reference so that the linking step can be exchanged for the whole process. A
    // replacement must return 0 on success; copyGameFolder answers any other value by copying the
    // file.
    static HardLinkFunction link = [](const fs::path& existing, const fs::path& linkPath) {
        return Os::linkDiskFileReplacing(existing.native(), linkPath.native());
    };
    return link;
}

void refuseOverlap(const std::vector<fs::path>& copyFolders, const std::vector<fs::path>& installationFolders)
{
    for (const fs::path& copyFolder : copyFolders) {
        const fs::path copyCanonical = canonicalOrNormal(copyFolder);
        for (const fs::path& installationFolder : installationFolders) {
            const fs::path installationCanonical = canonicalOrNormal(installationFolder);
            // Tested in both directions, since a copy folder inside an installation and an
            // installation inside a copy folder would both mix copied files with original ones.
            if (isSameOrInside(copyCanonical, installationCanonical) ||
                isSameOrInside(installationCanonical, copyCanonical))
                throw std::runtime_error("the copy's folder " + toUtf8(copyFolder) + " overlaps the installation " +
                                         toUtf8(installationFolder) +
                                         "; choose a target folder outside the installations");
        }
    }
}

void refuseCopyIntoInstallations(const Installation& base, const Installation& expansion, const fs::path& target)
{
    const fs::path expansionTarget = fixedPathBelow(target, "Tidecrest");
    // The folders that get written to are tested, not the target itself, so with target /g an
    // installation in /g/Old is accepted. TQ_Valdors is listed separately because it may already
    // exist as a link to somewhere else, which its canonical form reveals.
    refuseOverlap({fixedPathBelow(target, "Valdors"), expansionTarget, fixedPathBelow(expansionTarget, "TQ_Valdors")},
                  {base.folder, expansion.folder});
}

bool isUpToDate(const fs::path& source, const fs::path& destination)
{
    std::error_code error;
    if (!fs::is_regular_file(destination, error))
        return false;
    const std::uintmax_t sourceSize = fs::file_size(source, error);
    // An unreadable size answers false, so copyOneFile goes on to the copy instead of skipping the
    // file.
    if (error)
        return false;
    const std::uintmax_t destinationSize = fs::file_size(destination, error);
    if (error || sourceSize != destinationSize)
        return false;
    const std::optional<std::uint64_t> sourceTime = Os::diskLastWriteFileTime(source.native());
    const std::optional<std::uint64_t> destinationTime = Os::diskLastWriteFileTime(destination.native());
    // Whole seconds are compared so that a disk storing coarser fractions still matches:
    // 25'000'000 and 29'999'999 units both give 2, while 30'000'000 gives 3. If either time cannot
    // be read, the file counts as outdated.
    return sourceTime && destinationTime &&
           *sourceTime / FileTimeUnitsPerSecond == *destinationTime / FileTimeUnitsPerSecond;
}

void copyOneFile(const fs::path& source, const fs::path& destination, CopyResult& result, const CopyLog& log)
{
    std::error_code error;
    // Read for skipped files too, because their size also moves the progress on.
    const std::uintmax_t size = fs::file_size(source, error);
    if (error)
        throw fs::filesystem_error("file_size", source, error);
    if (!isUpToDate(source, destination)) {
        if (destination.has_parent_path())
            createFolders(destination.parent_path());
        const std::string name = fileNameUtf8(source);
        if (log && lowerFileName(source).ends_with(".big"))
            log("copying " + name + " (" + formatSize(size) + ")");
        // Progress within the file, so a cancel takes effect within one piece of a large archive.
        const Os::CopyPieceProgress piece = [&result](std::uint64_t done) {
            return !result.progress || result.progress(result.bytesProcessed + done);
        };
        int copyError = 0;
        try {
            copyError = Os::copyDiskFileReplacing(source.native(), destination.native(), piece);
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("out of memory while copying " + toUtf8(source));
        }
        // Kept apart from the other error numbers so that a cancelled copy is not reported as a
        // failed one.
        if (copyError == ECANCELED)
            throw CopyCancelled();
        if (copyError != 0)
            throw fs::filesystem_error("copy_file", source, destination, systemError(copyError));
        int timeError = 0;
        // The destination must end up with the source's time, because isUpToDate compares the two
        // on the next run. It is set after the contents, since writing them would change it again.
        const std::optional<std::uint64_t> time = Os::diskLastWriteFileTime(source.native(), &timeError);
        if (!time)
            throw fs::filesystem_error("last_write_time", source, systemError(timeError));
        if (const int setError = Os::setDiskLastWriteFileTime(destination.native(), *time); setError != 0)
            throw fs::filesystem_error("last_write_time", destination, systemError(setError));
        result.bytesCopied += size;
        result.filesCopied += 1;
    }
    // Skipped files count here but not in bytesCopied: a current file of 500 bytes adds 500 to
    // bytesProcessed and nothing to bytesCopied. That lets the progress reach the total on a
    // repeated run.
    result.bytesProcessed += size;
    // Also asked after a skipped file, so a run with nothing to copy can still be cancelled.
    if (result.progress && !result.progress(result.bytesProcessed))
        throw CopyCancelled();
}

void removeExcludedFile(const fs::path& path, const CopyLog& log)
{
    std::error_code error;
    // symlink_status looks at the entry itself, so a link of this name is left alone. A file that
    // is missing or cannot be removed passes without a message or an error.
    if (fs::is_regular_file(fs::symlink_status(path, error)) && fs::remove(path, error) && !error)
        logIfSet(log, "removed (excluded): " + toUtf8(path));
}

std::vector<CopyPlanEntry> collectGameFiles(const Installation& installation, const CopyLog& log)
{
    std::vector<CopyPlanEntry> plan;
    const fs::path& folder = installation.folder;

    std::vector<fs::path> files = regularFilesIn(folder);
    // Sorted so that the plan and the log come out in the same order on each run.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    const std::set<std::string> known = knownArchiveNames(installation.game, installation.language);
    for (const fs::path& file : files) {
        const std::string lower = lowerFileName(file);
        // The exclusion wins over the list of known names. Other files in the root folder are not
        // planned here; the optional ones follow below.
        if (known.count(lower) != 0 && !isExcludedArchive(lower))
            plan.push_back({file, file.filename()});
    }

    for (const std::string_view name : optionalRootFiles(installation.game)) {
        const fs::path file = folder / name;
        std::error_code error;
        // A missing optional file leaves a log line and does not stop the copy.
        if (fs::is_regular_file(file, error))
            plan.push_back({file, fs::path(name)});
        else
            logIfSet(log, "missing in the installation (optional): " + std::string(name));
    }

    const fs::path data = fixedPathBelow(folder, "Data");
    std::error_code error;
    // Having no Data folder is a normal case, and the plan then consists of the root files alone.
    if (!fs::is_directory(data, error)) {
        logIfSet(log, "no Data folder in the installation (retail discs keep everything in the archives)");
        return plan;
    }
    for (const fs::path& chosen : chosenDataFolders(data, log))
        addFilesBelow(chosen, data, folder, plan);
    return plan;
}

void copyFiles(const Installation& installation, const fs::path& targetFolder, CopyResult& result, const CopyLog& log)
{
    // Created even when the plan turns out empty.
    createFolders(targetFolder);
    const std::vector<CopyPlanEntry> plan = collectGameFiles(installation, log);
    for (const CopyPlanEntry& entry : plan)
        copyOneFile(entry.source, targetFolder / entry.relative, result, log);
    // Copying adds and replaces files but never clears the folder, so an excluded archive already
    // lying in the target has to be deleted explicitly.
    for (const std::string_view name : excludedArchiveNames)
        removeExcludedFile(fixedPathBelow(targetFolder, name), log);
    // Counts the whole plan, including files that were already up to date.
    logIfSet(log, std::to_string(plan.size()) + " files of " + gameName(installation.game) + " checked");
}

void copyGameFolder(const Installation& expansion, const fs::path& baseTarget, const fs::path& expansionTarget,
                    CopyResult& result, const CopyLog& log)
{
    // The base game's copy must be complete before this function is called, because the archives
    // in TQ_Valdors are taken from it.
    copyFiles(expansion, expansionTarget, result, log);
    // collectGameFiles applies the exclusion to archives in the root folder only; this one lies
    // deeper, below Data, and is therefore deleted after the copy.
    removeExcludedFile(fixedPathBelow(expansionTarget, "Data\\INI\\INITQ.big"), log);
    const fs::path linkFolder = fixedPathBelow(expansionTarget, "TQ_Valdors");
    createFolders(linkFolder);
    for (const fs::path& source : regularFilesIn(baseTarget)) {
        const std::string lower = lowerFileName(source);
        // The size test comes first because for a shorter name size() - 4 would wrap round to a
        // huge offset and compare would throw.
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".big") != 0)
            continue;
        const fs::path link = linkFolder / source.filename();
        const std::optional<Os::FileIdentity> linkIdentity = identityOf(link);
        // An entry that already is the same file needs no work and is not counted in hardLinks.
        // Testing linkIdentity first keeps two missing identities from passing as equal.
        if (linkIdentity && linkIdentity == identityOf(source))
            continue;
        // The link is made under a temporary name and renamed over the old entry, so a link that
        // fails leaves the archive the copy had; the copy below then replaces it only when complete.
        if (hardLinkFunction()(source, link) == 0)
            result.hardLinks += 1;
        else
            copyOneFile(source, link, result, log);
    }
    for (const std::string_view name : excludedArchiveNames)
        removeExcludedFile(fixedPathBelow(linkFolder, name), log);
}

CopyResult copyGames(const Installation& base, const Installation& expansion, const fs::path& target,
                     const CopyLog& log, CopyProgress progress)
{
    CopyResult result;
    result.progress = std::move(progress);
    // Comes before the first change to the disk, the removal of the manifests included.
    refuseCopyIntoInstallations(base, expansion, target);
    const fs::path baseTarget = fixedPathBelow(target, "Valdors");
    const fs::path expansionTarget = fixedPathBelow(target, "Tidecrest");
    // Until the end no manifest exists: a run that stops early leaves copies marked as unfinished.
    for (const fs::path& folder : {baseTarget, expansionTarget}) {
        std::error_code ignored;
        fs::remove(fixedPathBelow(folder, dataManifestName), ignored);
    }
    // First of the copying steps: the first data fix reads INI.big from this copy, and TQ_Valdors
    // is later filled from its archives.
    copyFiles(base, baseTarget, result, log);
    // The data fixes read their files whole: running out of memory names the file.
    dataFixStep("Data\\INI\\Object\\FactionUnit.ini from " + toUtf8(fixedPathBelow(baseTarget, "INI.big")),
                [&] { fixFactionUnitIni(baseTarget, log); });
    dataFixStep("the key bindings (CommandMap.ini) of " + toUtf8(expansion.folder),
                [&] { writeExpansionKeyBindings(baseTarget, expansion.folder, log); });
    dataFixStep("Window\\Menus\\OptionsMenu.wnd from " + toUtf8(fixedPathBelow(expansion.folder, "WindowTQ.big")),
                [&] { writeExpansionOptionsLayout(baseTarget, expansion.folder, log); });
    copyGameFolder(expansion, baseTarget, expansionTarget, result, log);
    // An exception from any earlier step, a cancel included, leaves the function before this
    // point, so neither manifest is written then.
    writeDataManifest(baseTarget, base);
    writeDataManifest(expansionTarget, expansion);
    return result;
}

CopySize estimateCopySize(const Installation& base, const Installation& expansion, const fs::path& target)
{
    CopySize size;
    const std::pair<const Installation*, fs::path> pairs[] = {{&base, fixedPathBelow(target, "Valdors")},
                                                              {&expansion, fixedPathBelow(target, "Tidecrest")}};
    for (const auto& [installation, folder] : pairs) {
        // Uses the same plan as the copy, with an empty log. The entries of TQ_Valdors are not
        // part of it.
        for (const CopyPlanEntry& entry : collectGameFiles(*installation, {})) {
            std::error_code error;
            const std::uintmax_t bytes = fs::file_size(entry.source, error);
            // A file whose size cannot be read is left out of both sums here, whereas copyOneFile
            // throws for it.
            if (error)
                continue;
            // With files of 10, 20 and 30 bytes of which the second is current, total is 60 and
            // needed is 40. total includes current files just as bytesProcessed does.
            size.total += bytes;
            if (!isUpToDate(entry.source, folder / entry.relative))
                size.needed += bytes;
        }
    }
    return size;
}

} // namespace orvsetup
