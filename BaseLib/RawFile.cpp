/*
 * Implements a file on POSIX descriptors, with an optional window (BiasStart, BiasLength) that
 * makes part of a file look like a file of its own for reading, seeking and size. Naming a file
 * closes the old one and drops the window, whereas Open with rights alone keeps it, so Bias may be
 * called before or after opening, but after Set_Name. A BiasLength of -1 means the window is
 * open-ended. Handle is negative while the file is closed, and failing system calls in most
 * operations leave their errno in LastError.
 */
#include "BaseLib/File.h"

#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t FileTimeEpochOffset = static_cast<int64_t>(Os::FileTimeUnixEpoch / 10'000'000u);

int clampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// Game paths use Windows rules ('\\', any case); the disk path resolves them on this disk.
std::string RawFileClass::Disk_Path() const
{
    return Os::diskPath(Name);
}

bool RawFileClass::Stat_File(struct stat& info) const
{
    // An open file is asked through its descriptor, so the answer concerns the file actually open
    // even if the path now leads elsewhere.
    return (Is_Open() ? ::fstat(Handle, &info) : ::stat(Disk_Path().c_str(), &info)) == 0;
}

void RawFileClass::Set_Name(const char* name)
{
    Close();
    Name = name ? name : "";
    BiasStart = 0;
    BiasLength = -1;
}

bool RawFileClass::Create()
{
    // Creating leaves an empty file on disk and this object closed; an existing file loses its
    // contents.
    Close();
    const int handle = ::open(Disk_Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0) {
        LastError = errno;
        return false;
    }
    ::close(handle);
    return true;
}

bool RawFileClass::Delete()
{
    Close();
    if (::unlink(Disk_Path().c_str()) != 0) {
        LastError = errno;
        return false;
    }
    return true;
}

bool RawFileClass::Is_Available()
{
    if (Is_Open())
        return true;
    struct stat info;
    // A directory or device of that name does not count as available.
    return !Name.empty() && ::stat(Disk_Path().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int RawFileClass::Open(const char* name, int rights)
{
    Set_Name(name);
    return Open(rights);
}

int RawFileClass::Open(int rights)
{
    Close();
    int flags = 0;
    // WRITE alone empties an existing file, while READ | WRITE keeps its contents. Without either
    // right the call fails and LastError is left alone.
    switch (rights & (READ | WRITE)) {
    case READ: flags = O_RDONLY; break;
    case WRITE: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case READ | WRITE: flags = O_RDWR | O_CREAT; break;
    default: return 0;
    }
    Handle = ::open(Disk_Path().c_str(), flags | O_CLOEXEC, 0644);
    if (Handle < 0) {
        LastError = errno;
        return 0;
    }
    // A new descriptor stands at offset 0, so only a window that starts later needs the move.
    if (BiasStart != 0)
        ::lseek(Handle, BiasStart, SEEK_SET);
    return 1;
}

int RawFileClass::Read(void* buffer, int size)
{
    if (!Is_Open() || !buffer || size <= 0)
        return 0;
    if (BiasLength >= 0) {
        const int64_t position = ::lseek(Handle, 0, SEEK_CUR);
        // With a window of 50 bytes from 100 and the position at 130, a request for 40 is cut to
        // 150 - 130 = 20. At or past the end it becomes 0.
        size = static_cast<int>(std::clamp<int64_t>(Window_End() - position, 0, size));
    }
    int total = 0;
    // One read may deliver less than asked, so it repeats until the size is met, the file ends or
    // an error occurs. Bytes read before an error are still counted in the result.
    while (total < size) {
        const ssize_t got = ::read(Handle, static_cast<char*>(buffer) + total, static_cast<size_t>(size - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            LastError = errno;
        if (got <= 0)
            break;
        total += static_cast<int>(got);
    }
    return total;
}

int RawFileClass::Seek(int offset, int origin)
{
    if (!Is_Open())
        return -1;
    int64_t target = 0;
    switch (origin) {
    case SEEK_SET: target = int64_t(BiasStart) + offset; break;
    case SEEK_CUR: target = ::lseek(Handle, 0, SEEK_CUR) + offset; break;
    case SEEK_END: target = Window_End() + offset; break;
    default: return -1;
    }
    // For a window of 50 bytes from 100, seeking to -10 from the start gives 90, raised to 100 and
    // returned as 0; 10 past the end gives 160, lowered to 150 and returned as 50. Without a
    // length there is no upper limit.
    target = std::max<int64_t>(target, BiasStart);
    if (BiasLength >= 0)
        target = std::min(target, Window_End());
    const off_t position = ::lseek(Handle, static_cast<off_t>(target), SEEK_SET);
    if (position < 0) {
        LastError = errno;
        return -1;
    }
    return clampToInt(position - BiasStart);
}

int RawFileClass::Size()
{
    if (BiasLength >= 0)
        return BiasLength;
    struct stat info;
    if (!Stat_File(info))
        return -1;
    // A window that starts beyond the end of the file has size 0, not a negative size.
    return clampToInt(std::max<int64_t>(info.st_size - BiasStart, 0));
}

int RawFileClass::Write(const void* buffer, int size)
{
    if (!Is_Open() || !buffer || size <= 0)
        return 0;
    int total = 0;
    while (total < size) {
        const ssize_t put =
            ::write(Handle, static_cast<const char*>(buffer) + total, static_cast<size_t>(size - total));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that accepts nothing sets no errno, so it is recorded as a full disk; the
            // loop must stop here or it would spin.
            LastError = put < 0 ? errno : ENOSPC;
            break;
        }
        total += static_cast<int>(put);
    }
    return total;
}

void RawFileClass::Close()
{
    if (Handle >= 0)
        ::close(Handle);
    // Resetting the handle makes a second Close harmless and keeps a reused descriptor number from
    // being closed by mistake.
    Handle = -1;
}

uint64_t RawFileClass::Get_Date_Time()
{
    struct stat info;
    if (!Stat_File(info))
        return 0;
    return Os::fileTimeFromUnix(info.st_mtim.tv_sec, static_cast<uint32_t>(info.st_mtim.tv_nsec));
}

bool RawFileClass::Set_Date_Time(uint64_t fileTime)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time untouched; only the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(fileTime / 10'000'000u) - FileTimeEpochOffset;
    // File times count steps of 100 nanoseconds, so a remainder of 5 becomes 500 nanoseconds.
    times[1].tv_nsec = static_cast<long>(fileTime % 10'000'000u) * 100;
    const int result = Is_Open() ? ::futimens(Handle, times) : ::utimensat(AT_FDCWD, Disk_Path().c_str(), times, 0);
    if (result != 0)
        LastError = errno;
    return result == 0;
}

void RawFileClass::Bias(int start, int length)
{
    BiasStart = std::max(start, 0);
    BiasLength = length < 0 ? -1 : length;
    if (BiasLength >= 0) {
        // A window never reaches past the end of the file.
        struct stat info;
        // On a file of 120 bytes, a start of 100 and a length of 50 leave 20. If the file cannot
        // be examined, the requested length stands.
        if (Stat_File(info))
            BiasLength = clampToInt(std::clamp<int64_t>(info.st_size - BiasStart, 0, BiasLength));
    }
    // Moves to the start of the window, since the old position may lie outside it.
    if (Is_Open())
        ::lseek(Handle, BiasStart, SEEK_SET);
}

int64_t RawFileClass::Window_End()
{
    if (BiasLength >= 0)
        return int64_t(BiasStart) + BiasLength;
    struct stat info;
    // An open-ended window ends with the file, which needs an open handle. If the size cannot be
    // read, the end falls back to the start.
    return ::fstat(Handle, &info) == 0 ? int64_t(info.st_size) : int64_t(BiasStart);
}
