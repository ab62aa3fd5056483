#pragma once
// Copies the two chosen installations into the target folder: the base game into "Valdors", the
// expansion into "Tidecrest" and the base game's archives once more into "Tidecrest/TQ_Valdors"
// (hard links where the file system allows, copies otherwise). Between the two copies the data fixes
// go into the base game's copy; at the end each copy gets its data manifest. A file is copied only
// when the target does not hold it with the same size and write second, each through a temporary
// that replaces the destination once complete.

#include "Tools/Setup/SetupRecords.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvsetup {

// One line of UTF-8 text without a line end.
using CopyLog = std::function<void(const std::string&)>;
// Takes the bytes processed so far; false stops the copy.
using CopyProgress = std::function<bool(std::uint64_t)>;

struct CopyResult {
    std::uint64_t bytesCopied = 0;    // bytes of the files actually copied
    std::uint64_t bytesProcessed = 0; // bytes of every file handled, copied or up to date
    std::uint32_t filesCopied = 0;
    std::uint32_t hardLinks = 0; // made in "TQ_Valdors"
    CopyProgress progress;       // may be empty
};

struct CopyPlanEntry {
    std::filesystem::path source;   // the installation's file
    std::filesystem::path relative; // below the target subfolder
};

// Thrown when the progress callback answers false.
class CopyCancelled : public std::runtime_error {
public:
    CopyCancelled() : std::runtime_error("cancelled") {}
};

// The only subfolders of "Data" that are copied, compared in lower case.
inline constexpr std::array<std::string_view, 14> allowedDataFolders = {
    "cursors", "movies",  "scripts", "waterplane", "english", "german",    "german2",
    "french",  "spanish", "italian", "korean",     "chinese", "brazilian", "polish"};

// Top-level files copied when present, in this order.
const std::vector<std::string_view>& optionalRootFiles(Game game);

// Copies both games into `target` (see the file comment). Memory running out while a file is copied
// or read for a data fix ends the copy with a run-time error naming that file. Throws CopyCancelled, the file-system
// errors (std::filesystem::filesystem_error naming the operation and the paths), the data fixes'
// and manifests' run-time errors, and a run-time error before anything is changed when a folder
// the copy writes into is, contains or lies inside one of the two installations.
CopyResult copyGames(const Installation& base, const Installation& expansion, const std::filesystem::path& target,
                     const CopyLog& log, CopyProgress progress);

struct CopySize {
    std::uint64_t total = 0;  // bytes of every planned file
    std::uint64_t needed = 0; // bytes of the planned files that are not up to date in the target
};
// The bytes of both plans; the "TQ_Valdors" archives and the data fixes are not counted. Never logs.
CopySize estimateCopySize(const Installation& base, const Installation& expansion, const std::filesystem::path& target);

// Copies one installation into one target subfolder and removes patch archives from it.
void copyFiles(const Installation& installation, const std::filesystem::path& targetFolder, CopyResult& result,
               const CopyLog& log);
// Copies the expansion and fills its "TQ_Valdors" with the archives of the base target.
void copyGameFolder(const Installation& expansion, const std::filesystem::path& baseTarget,
                    const std::filesystem::path& expansionTarget, CopyResult& result, const CopyLog& log);
// The files of an installation to copy: its archives, its optional files, its allowed Data folders.
// `log` may be empty.
std::vector<CopyPlanEntry> collectGameFiles(const Installation& installation, const CopyLog& log);
// Copies `source` over `destination` unless it is up to date there, then reports progress. A file
// larger than 64 MiB also reports after each piece of 64 MiB (and so may be cancelled within); an archive
// (".big") that is copied is first logged as "copying <name> (<size>)" when `log` is set.
void copyOneFile(const std::filesystem::path& source, const std::filesystem::path& destination, CopyResult& result,
                 const CopyLog& log = {});
// True when `destination` is a regular file of the source's size and whole write second.
bool isUpToDate(const std::filesystem::path& source, const std::filesystem::path& destination);
// Deletes `path` when it is a regular file and logs "removed (excluded): <path>".
void removeExcludedFile(const std::filesystem::path& path, const CopyLog& log);

// How "TQ_Valdors" links an archive: 0 or the errno. Tests replace it to make linking fail.
using HardLinkFunction = std::function<int(const std::filesystem::path& existing, const std::filesystem::path& link)>;
HardLinkFunction& hardLinkFunction();

// Refuses (std::runtime_error naming both) when one of `copyFolders` is, contains or lies inside
// one of `installationFolders`, compared by canonical path and by file identity.
void refuseOverlap(const std::vector<std::filesystem::path>& copyFolders,
                   const std::vector<std::filesystem::path>& installationFolders);

// refuseOverlap for the folders copyGames writes into below `target` and the two installations.
void refuseCopyIntoInstallations(const Installation& base, const Installation& expansion,
                                 const std::filesystem::path& target);

} // namespace orvsetup
