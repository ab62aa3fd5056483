#include "Platform/Os/NativeFiles.h"

#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Os {

namespace {

// Closes a descriptor at scope end.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now; false when the close reported an error (a write that did not reach the file).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string folderOf(const std::string& diskFile)
{
    const std::size_t slash = diskFile.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : diskFile.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

// Commits a file's bytes to the disk; false when it cannot be opened or synced.
bool syncFileData(const std::string& diskFile)
{
    Descriptor fd(::open(diskFile.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Copies bytes [offset, end) of `from` into `to` at the same offsets with read and write, for file
// systems that refuse the kernel's copy. False on an error; a source that ends early ends the copy.
bool copyRangeByReading(int from, int to, off_t offset, off_t end)
{
    static constexpr std::size_t BufferBytes = 1024 * 1024;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    while (offset < end) {
        const std::size_t want = static_cast<std::size_t>(std::min<off_t>(end - offset, BufferBytes));
        const ssize_t got = ::pread(from, buffer.get(), want, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            const ssize_t written = ::pwrite(to, buffer.get() + done, static_cast<std::size_t>(got) - done,
                                             offset + static_cast<off_t>(done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += static_cast<std::size_t>(written);
        }
        offset += got;
    }
    return true;
}

// Copies bytes [offset, end) inside the kernel; falls back to reading and writing (for this range and
// every later one, through `kernelCopy`) where the file systems refuse it.
bool copyRange(int from, int to, off_t offset, off_t end, bool& kernelCopy)
{
    while (kernelCopy && offset < end) {
        off_t in = offset, out = offset;
        const ssize_t got = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(end - offset), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL || errno == EPERM ||
                        errno == ETXTBSY)) {
            kernelCopy = false;
            break;
        }
        if (got < 0)
            return false;
        if (got == 0)
            return true; // the source shrank
        offset += got;
    }
    return copyRangeByReading(from, to, offset, end);
}

// Copies the content and permission bits of `from` into the open, empty descriptor `to`. Only the
// data regions of a sparse source are copied; its holes stay holes in the copy. The file is copied in
// pieces of CopyPieceBytes of its extent; after each but the last `piece` (when set) hears how far
// the copy has come and answers false to stop it (errno ECANCELED).
bool copyContent(const std::string& from, int to, const CopyPieceProgress& piece)
{
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!source.valid() || ::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const off_t size = info.st_size;
    // The full length first: the regions not written below are holes.
    if (::ftruncate(to, size) != 0)
        return false;
    bool kernelCopy = true;
    for (off_t start = 0; start < size; start += static_cast<off_t>(CopyPieceBytes)) {
        const off_t end = std::min<off_t>(size, start + static_cast<off_t>(CopyPieceBytes));
        off_t offset = start;
        while (offset < end) {
            off_t data = ::lseek(source.get(), offset, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // nothing but a hole up to the end
            off_t hole = end;
            if (data < 0) {
                data = offset; // the file system does not tell its holes: copy everything
            } else {
                hole = ::lseek(source.get(), data, SEEK_HOLE);
                if (hole < 0 || hole > end)
                    hole = end;
            }
            if (data >= end)
                break;
            if (!copyRange(source.get(), to, data, hole, kernelCopy))
                return false;
            offset = hole;
        }
        // The last piece is the whole file: the caller's own report follows.
        if (piece && end < size && !piece(static_cast<std::uint64_t>(end))) {
            errno = ECANCELED;
            return false;
        }
    }
    ::fchmod(to, info.st_mode & 07777);
    return true;
}

// Copies `from` to a temporary beside `to` and renames it over `to`; 0 or the errno.
int copyReplacing(const std::string& from, const std::string& to, bool commit, const CopyPieceProgress& piece = {})
{
    std::string temporary = to + ".XXXXXX";
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        return errno;
    errno = 0;
    const bool copied = copyContent(from, fd.get(), piece) && (!commit || ::fsync(fd.get()) == 0);
    const int copyError = errno;
    if (!fd.close() || !copied) {
        ::unlink(temporary.c_str());
        return copied ? EIO : (copyError != 0 ? copyError : EIO);
    }
    if (::rename(temporary.c_str(), to.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    return 0;
}

// rename() with a copy across file systems; the folders are committed to the disk. 0 or the errno.
// Commits a move to the disk: the target's folder, and the source's when it differs.
void syncFoldersOfMove(const std::string& from, const std::string& to)
{
    syncFolder(folderOf(to));
    if (folderOf(from) != folderOf(to))
        syncFolder(folderOf(from));
}

int moveReplacing(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (errno != EXDEV)
            return errno;
        if (const int error = copyReplacing(from, to, true); error != 0)
            return error;
        ::unlink(from.c_str());
    }
    syncFoldersOfMove(from, to);
    return 0;
}

// Moves `from` to `to` only when nothing is at `to` (EEXIST otherwise): an atomic rename that refuses
// an existing target, or a hard link and unlink where the file system has no such rename.
int moveNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        if (::link(from.c_str(), to.c_str()) != 0)
            return errno;
        ::unlink(from.c_str());
    }
    syncFoldersOfMove(from, to);
    return 0;
}

bool isFolder(const std::string& diskPathText)
{
    struct stat info {};
    return ::stat(diskPathText.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

FileHandle openFileByPath(std::string_view path, std::string_view mode)
{
    // 'e': close on exec, so spawned programs do not inherit the file.
    const std::string modeText = std::string(mode) + "e";
    return FileHandle(std::fopen(diskPath(path).c_str(), modeText.c_str()));
}

RegularFileRead readRegularFile(std::string_view path, std::size_t maxBytes, std::string& out)
{
    out.clear();
    Descriptor file(::open(diskPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::Missing : RegularFileRead::Failed;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return RegularFileRead::Failed;
    if (!S_ISREG(info.st_mode))
        return RegularFileRead::NotRegular;
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return RegularFileRead::TooLarge;
    // The size may change while reading: read one byte past the bound to notice growth.
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            out.clear();
            return RegularFileRead::Failed;
        }
        if (got == 0)
            return RegularFileRead::Read;
        out.append(buffer, static_cast<std::size_t>(got));
        if (out.size() > maxBytes) {
            out.clear();
            return RegularFileRead::TooLarge;
        }
    }
}

bool fileExists(std::string_view path)
{
    struct stat info {};
    return ::stat(diskPath(path).c_str(), &info) == 0;
}

bool createFolders(std::string_view path)
{
    const std::string folder = diskPath(path);
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0777);
    ::mkdir(folder.c_str(), 0777);
    return isFolder(folder);
}

bool removeFile(std::string_view path)
{
    return ::unlink(diskPath(path).c_str()) == 0 || errno == ENOENT;
}

bool moveFileReplacing(std::string_view from, std::string_view to)
{
    // The bytes reach the disk before the name does: a crash after the rename never leaves a
    // replaced file with lost contents.
    const std::string source = diskPath(from);
    return syncFileData(source) && moveReplacing(source, diskPath(to)) == 0;
}

bool moveFileNoReplace(std::string_view from, std::string_view to)
{
    return moveNoReplace(diskPath(from), diskPath(to)) == 0;
}

bool copyFileOver(std::string_view from, std::string_view to)
{
    return copyReplacing(diskPath(from), diskPath(to), false) == 0;
}

int copyDiskFileReplacing(std::string_view diskFrom, std::string_view diskTo, const CopyPieceProgress& piece)
{
    return copyReplacing(std::string(diskFrom), std::string(diskTo), false, piece);
}

int linkDiskFileReplacing(std::string_view diskExisting, std::string_view diskLink)
{
    static std::atomic<unsigned> serial{0};
    const std::string link(diskLink);
    for (;;) {
        const std::string temporary =
            link + "." + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)) + ".lnk";
        if (::link(std::string(diskExisting).c_str(), temporary.c_str()) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::rename(temporary.c_str(), link.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return error;
        }
        // A rename between two names of one file does nothing: the temporary name would remain.
        ::unlink(temporary.c_str());
        return 0;
    }
}

std::optional<FileIdentity> diskFileIdentity(std::string_view diskPathText)
{
    struct stat info {};
    if (::stat(std::string(diskPathText).c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<std::uint64_t> freeDiskSpace(std::string_view diskPathText)
{
    struct statvfs info {};
    if (::statvfs(std::string(diskPathText).c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

std::vector<FolderEntry> listFolder(std::string_view folder, std::string_view pattern)
{
    std::vector<FolderEntry> entries;
    const std::string disk = diskPath(folder);
    DIR* dir = ::opendir(disk.empty() ? "." : disk.c_str());
    if (dir == nullptr)
        return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !matchesWildcard(name, pattern))
            continue;
        bool folderFlag = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
            folderFlag = isFolder(disk + "/" + std::string(name));
        entries.push_back({std::string(name), folderFlag});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        const auto lowerLess = [](char x, char y) {
            return static_cast<unsigned char>(asciiLower(x)) < static_cast<unsigned char>(asciiLower(y));
        };
        if (!equalsIgnoringAsciiCase(a.name, b.name))
            return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), lowerLess);
        return a.name < b.name;
    });
    return entries;
}

std::vector<std::string> listFolderFiles(std::string_view folder, std::string_view pattern)
{
    std::vector<std::string> names;
    for (FolderEntry& entry : listFolder(folder, pattern))
        if (!entry.isFolder)
            names.push_back(std::move(entry.name));
    return names;
}

bool writeFileAtomically(std::string_view path, std::string_view bytes, std::string* errorText, FileAccess access)
{
    return writeFileAtomicallyThrough(path, std::string(path) + ".tmp", bytes, errorText, access);
}

bool writeFileAtomicallyThrough(std::string_view path, std::string_view temporaryPath, std::string_view bytes,
                                std::string* errorText, FileAccess access)
{
    return writeDiskFileAtomically(diskPath(path), diskPath(temporaryPath), bytes, errorText, access, path);
}

namespace {

bool writeThroughTemporary(std::string_view diskTarget, std::string_view diskTemporary, std::string_view bytes,
                           std::string* errorText, FileAccess access, std::string_view pathForErrors, bool replace)
{
    const std::string target(diskTarget);
    const std::string temporary(diskTemporary);
    const std::string_view path = pathForErrors.empty() ? diskTarget : pathForErrors;
    const auto fail = [&](std::string text) {
        ::unlink(temporary.c_str());
        if (errorText != nullptr)
            *errorText = std::move(text);
        return false;
    };
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd.valid())
        return fail("cannot create " + std::string(path));
    // A temporary left from an earlier run keeps its old permissions: set them.
    if (access == FileAccess::OwnerOnly && ::fchmod(fd.get(), mode) != 0)
        return fail("cannot write " + std::string(path));
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close())
        return fail("cannot write " + std::string(path));
    if (const int error = replace ? moveReplacing(temporary, target) : moveNoReplace(temporary, target); error != 0)
        return fail((error == EEXIST ? "exists " + std::string(path) : "MoveFileEx " + std::to_string(error)));
    return true;
}

} // namespace

bool writeDiskFileAtomically(std::string_view diskTarget, std::string_view diskTemporary, std::string_view bytes,
                             std::string* errorText, FileAccess access, std::string_view pathForErrors)
{
    return writeThroughTemporary(diskTarget, diskTemporary, bytes, errorText, access, pathForErrors, true);
}

bool writeNewFile(std::string_view path, std::string_view bytes, std::string* errorText)
{
    return writeThroughTemporary(diskPath(path), diskPath(std::string(path) + ".tmp"), bytes, errorText,
                                 FileAccess::Shared, path, false);
}

std::optional<std::uint64_t> lastWriteFileTime(std::string_view path)
{
    struct stat info {};
    if (::stat(diskPath(path).c_str(), &info) != 0)
        return std::nullopt;
    return fileTimeFromUnix(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec));
}

std::optional<std::uint64_t> diskLastWriteFileTime(std::string_view diskPathText, int* error)
{
    struct stat info {};
    if (::stat(std::string(diskPathText).c_str(), &info) != 0) {
        if (error != nullptr)
            *error = errno;
        return std::nullopt;
    }
    return fileTimeFromUnix(info.st_mtim.tv_sec, static_cast<std::uint32_t>(info.st_mtim.tv_nsec));
}

int setDiskLastWriteFileTime(std::string_view diskPathText, std::uint64_t fileTime)
{
    constexpr std::int64_t Units = 10'000'000;
    const std::int64_t sinceUnix = static_cast<std::int64_t>(fileTime - FileTimeUnixEpoch);
    std::int64_t seconds = sinceUnix / Units;
    std::int64_t rest = sinceUnix % Units;
    if (rest < 0) {
        rest += Units;
        --seconds;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), static_cast<long>(rest * 100)}};
    return ::utimensat(AT_FDCWD, std::string(diskPathText).c_str(), times, 0) == 0 ? 0 : errno;
}

bool touchFile(std::string_view path)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    return ::utimensat(AT_FDCWD, diskPath(path).c_str(), times, 0) == 0;
}

std::uint64_t currentFileTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return fileTimeFromUnix(now.tv_sec, static_cast<std::uint32_t>(now.tv_nsec));
}

} // namespace Os
