#pragma once
// File and folder helpers of the local disk with Windows semantics: every path may use '\' or '/',
// is taken as UTF-8 when valid (else Windows-1252), and its existing components are matched ignoring
// case (see diskPath in PathLookup.h). Paths are narrow UTF-8 text; wide paths go through
// widenPath/narrowPath (PathEncoding.h).

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Os {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file with a standard file-function mode ("r", "rb", "wb", "w+b"); null when it cannot be
// opened. The handle is not inherited by spawned processes.
FileHandle openFileByPath(std::string_view path, std::string_view mode);

enum class RegularFileRead {
    Read,       // the whole file is in the output
    Missing,    // no such entry
    NotRegular, // a folder, device, pipe or socket: not opened for reading (a pipe would block)
    TooLarge,   // more than the bound
    Failed,     // could not be opened or read
};
// Reads a regular file of at most `maxBytes` whole into `out` (emptied unless Read). Opens without
// blocking, so a FIFO or a device named by the path never holds the caller up or fills memory.
RegularFileRead readRegularFile(std::string_view path, std::size_t maxBytes, std::string& out);

// True when the path names an existing file system entry (file or folder).
bool fileExists(std::string_view path);

// Creates the folder and every missing parent; true when the path then is a folder.
bool createFolders(std::string_view path);

// Deletes a file; a missing file is no error. False for a folder or when the file stays.
bool removeFile(std::string_view path);

// Moves a file over another path, replacing it, and commits the change to the disk before
// returning (write-through): the file's bytes are synced before the rename, the folders after it.
// Works across file systems by copying.
bool moveFileReplacing(std::string_view from, std::string_view to);

// Moves a file to a path where nothing is yet; false, leaving both as they were, when something is
// there (or the move fails). Commits the change to the disk before returning. Same file system only.
bool moveFileNoReplace(std::string_view from, std::string_view to);

// Copies a file over `to`, replacing an existing destination only when the copy is complete.
bool copyFileOver(std::string_view from, std::string_view to);

// The functions below take disk paths used exactly as given (no case matching, no decoding), for
// paths that came from the disk or the user. Those answering an int give 0 or the errno.

// The largest piece of a file copied between two calls of a copy's progress.
inline constexpr std::uint64_t CopyPieceBytes = std::uint64_t{64} << 20;
// Hears how many bytes of the file (from its start) are copied; false stops the copy.
using CopyPieceProgress = std::function<bool(std::uint64_t bytesDone)>;

// Copies a file over `diskTo` through a temporary beside it that is renamed only once complete, so
// a failed copy leaves an existing destination as it was and no temporary behind. The bytes move
// inside the kernel where the file systems allow it; the holes of a sparse source stay holes. The
// file goes in pieces of at most CopyPieceBytes of its length, `piece` (when set) hearing after each
// but the last how far the copy is; its false ends the copy with ECANCELED, the destination
// untouched. A file of one piece is copied without a call.
int copyDiskFileReplacing(std::string_view diskFrom, std::string_view diskTo, const CopyPieceProgress& piece = {});

// Makes `diskLink` a hard link to `diskExisting`: the link is made under a temporary name and
// renamed over `diskLink`, so a failure leaves whatever was at `diskLink` in place.
int linkDiskFileReplacing(std::string_view diskExisting, std::string_view diskLink);

// The identity of a file system entry (links followed): equal identities are the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> diskFileIdentity(std::string_view diskPath);

// The bytes the calling user may still write on the file system holding `diskPath` (an existing
// entry): the free blocks available to unprivileged users times the fragment size. None when the file
// system cannot be asked.
std::optional<std::uint64_t> freeDiskSpace(std::string_view diskPath);

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// The entries of `folder` whose names match the wildcard `pattern` (see matchesWildcard), without
// "." and "..", sorted by name ignoring ASCII case (then by bytes). Empty when the folder is missing.
std::vector<FolderEntry> listFolder(std::string_view folder, std::string_view pattern);

// The names of the files (not folders) of `folder` matching `pattern` ("*.ini"), sorted as above.
std::vector<std::string> listFolderFiles(std::string_view folder, std::string_view pattern);

enum class FileAccess {
    Shared,    // read and write for the user, read for others (after the umask)
    OwnerOnly, // 0600: secrets at rest
};

// Writes `bytes` to path + ".tmp" (flushed and committed to the disk), then moves it over `path`
// (replacing it, write-through). On failure the temporary is removed, an existing file at `path` is
// left as it was, and `errorText` (when given) receives "cannot create <path>", "cannot write <path>"
// or "MoveFileEx <system error number>".
bool writeFileAtomically(std::string_view path, std::string_view bytes, std::string* errorText = nullptr,
                         FileAccess access = FileAccess::Shared);
// The same through a temporary path the caller chooses (in the same folder), for files that several
// processes may write at once: each writes its own temporary, so their bytes never interleave.
bool writeFileAtomicallyThrough(std::string_view path, std::string_view temporaryPath, std::string_view bytes,
                                std::string* errorText = nullptr, FileAccess access = FileAccess::Shared);
// The same with both paths used on the disk exactly as given (no case matching, no decoding, '\' kept
// as a name byte), for paths that came from the disk or the user; `pathForErrors` names the file in
// `errorText` (empty: the target).
bool writeDiskFileAtomically(std::string_view diskTarget, std::string_view diskTemporary, std::string_view bytes,
                             std::string* errorText = nullptr, FileAccess access = FileAccess::Shared,
                             std::string_view pathForErrors = {});

// Writes `bytes` to path + ".tmp" (flushed and committed to the disk), then moves it to `path` only
// when nothing is there yet (moveFileNoReplace). On failure the temporary is removed, whatever is at
// `path` stays, and `errorText` receives "cannot create <path>", "cannot write <path>", "exists <path>"
// or "MoveFileEx <system error number>".
bool writeNewFile(std::string_view path, std::string_view bytes, std::string* errorText = nullptr);

// FILETIME: 100 ns intervals since 1601-01-01 UTC. Times before 1601 give 0.
inline constexpr std::uint64_t FileTimeUnixEpoch = 116'444'736'000'000'000ull;
constexpr std::uint64_t fileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds)
{
    constexpr std::int64_t secondsFrom1601To1970 = 11'644'473'600;
    if (seconds < -secondsFrom1601To1970)
        return 0;
    return static_cast<std::uint64_t>(seconds + secondsFrom1601To1970) * 10'000'000u + nanoseconds / 100u;
}

// The last-write time of an entry as FILETIME; none when it does not exist.
std::optional<std::uint64_t> lastWriteFileTime(std::string_view path);

// The last-write time of an entry (links followed) as FILETIME; none with `error` set to the errno.
std::optional<std::uint64_t> diskLastWriteFileTime(std::string_view diskPath, int* error = nullptr);
// Sets the last-write time of an existing entry (links followed) to `fileTime`; 0 or the errno.
int setDiskLastWriteFileTime(std::string_view diskPath, std::uint64_t fileTime);

// Sets the last-write time of an existing file to now; false when it cannot be set.
bool touchFile(std::string_view path);

// The current system time as FILETIME.
std::uint64_t currentFileTime();

} // namespace Os
