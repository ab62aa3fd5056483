#include "Tools/Setup/BigDirectory.h"

#include "Tools/Setup/SetupText.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace orvsetup {

namespace {

constexpr std::size_t HeaderBytes = 16;

// A file opened for reading, closed at scope end.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~ReadOnlyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // The file's length in bytes; none when it cannot be told.
    bool length(std::uint64_t& bytes) const
    {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0)
            return false;
        bytes = static_cast<std::uint64_t>(info.st_size);
        return true;
    }

    // Reads exactly out.size() bytes at `offset`; false on an error or a short read.
    bool readAt(std::uint64_t offset, std::string& out) const
    {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int m_fd;
};

std::uint32_t big32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

std::string lowered(std::string name)
{
    return toLower(name);
}

} // namespace

bool readBigDirectory(BigDirectory& directory, const std::filesystem::path& archivePath)
{
    directory.archivePath = archivePath;
    directory.entries.clear();
    const ReadOnlyFile file(archivePath);
    std::string header(HeaderBytes, '\0');
    if (!file.isOpen() || !file.readAt(0, header))
        return false;
    const std::string_view magic = std::string_view(header).substr(0, 4);
    if (magic != "BIGF" && magic != "BIG4")
        return false;
    const std::uint32_t entryCount = big32(header, 8);
    const std::uint32_t headerLength = big32(header, 12);
    // The directory must lie inside the file before its buffer is reserved: a header length from the
    // file may claim up to 4 GiB.
    std::uint64_t fileLength = 0;
    if (headerLength < HeaderBytes || !file.length(fileLength) || headerLength > fileLength)
        return false;
    std::string table(headerLength - HeaderBytes, '\0');
    if (!file.readAt(HeaderBytes, table))
        return false;
    std::size_t p = 0;
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        // Offset and size, then a name of at least one byte.
        if (p + 8 >= table.size())
            return false;
        const std::size_t nul = table.find('\0', p + 8);
        if (nul == std::string::npos)
            return false;
        directory.entries[lowered(table.substr(p + 8, nul - p - 8))] = {big32(table, p), big32(table, p + 4)};
        p = nul + 1;
    }
    return true;
}

bool hasBigEntry(const BigDirectory& directory, const std::string& name)
{
    return directory.entries.count(lowered(name)) != 0;
}

std::string readBigEntry(const BigDirectory& directory, const std::string& name)
{
    const auto found = directory.entries.find(lowered(name));
    if (found == directory.entries.end())
        throw std::runtime_error(name + " missing in " + toUtf8(directory.archivePath));
    const BigDirectoryEntry entry = found->second;
    const ReadOnlyFile file(directory.archivePath);
    std::uint64_t fileLength = 0;
    // Offset and size come from the file: they must fit in it, and in the cap, before the size is
    // allocated (a sparse archive may really be 4 GiB long).
    if (entry.size > maxBigEntryBytes || !file.isOpen() || !file.length(fileLength) ||
        static_cast<std::uint64_t>(entry.offset) + entry.size > fileLength)
        throw std::runtime_error("cannot read " + name + " from " + toUtf8(directory.archivePath));
    std::string bytes(entry.size, '\0');
    if (!file.readAt(entry.offset, bytes))
        throw std::runtime_error("cannot read " + name + " from " + toUtf8(directory.archivePath));
    return bytes;
}

} // namespace orvsetup
