// A .big archive from arbitrary bytes, as the setup program reads it: the directory from a file,
// then every entry it names. Sizes and offsets from the bytes must never make the reader reserve
// more than the file holds (the run's malloc limit reports such a reservation).
#include "Tools/Setup/BigDirectory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// One scratch file for the whole run, removed at exit.
class ScratchArchive {
public:
    ScratchArchive()
    {
        std::string pattern = "/tmp/orvane-setup-fuzz-XXXXXX";
        m_fd = ::mkstemp(pattern.data());
        if (m_fd < 0)
            std::abort();
        m_path = pattern;
    }
    ~ScratchArchive()
    {
        ::close(m_fd);
        ::unlink(m_path.c_str());
    }
    ScratchArchive(const ScratchArchive&) = delete;
    ScratchArchive& operator=(const ScratchArchive&) = delete;

    const std::string& write(const std::uint8_t* data, std::size_t size)
    {
        if (::ftruncate(m_fd, 0) != 0 || ::pwrite(m_fd, data, size, 0) != static_cast<ssize_t>(size))
            std::abort();
        return m_path;
    }

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScratchArchive scratch;
    orvsetup::BigDirectory directory;
    // Entries read before a refusal stay in the table: read them too.
    orvsetup::readBigDirectory(directory, scratch.write(data, size));
    for (const auto& [name, entry] : directory.entries) {
        try {
            const std::string bytes = orvsetup::readBigEntry(directory, name);
            if (bytes.size() != entry.size)
                std::abort();
        } catch (const std::runtime_error&) {
            // An entry outside the file: refused with a message, as intended.
        }
    }
    return 0;
}
