#include "Platform/Os/SecureRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace Os {

bool secureRandomBytes(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        // Requests above 256 bytes may return fewer bytes, and a signal may interrupt any request.
        const ssize_t got = ::getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace Os
