#include "Platform/Os/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Os {

std::string instanceLockPath(std::string_view name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/" + std::string(name) + ".lock";
    return "/tmp/" + std::string(name) + "-" + std::to_string(::getuid()) + ".lock";
}

InstanceLockAttempt SingleInstanceLock::tryAcquire(std::string_view name, std::string_view folder)
{
    InstanceLockAttempt attempt;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
        attempt.error = "\"" + std::string(name) + "\" is not a plain file name";
        return attempt;
    }
    attempt.path = folder.empty() ? instanceLockPath(name) : std::string(folder) + "/" + std::string(name) + ".lock";
    // Without XDG_RUNTIME_DIR the file lies in the shared temporary folder, where another user may
    // have placed it (or a link in its place) to make every start look like a second one: only a
    // file of our own counts.
    const int fd = ::open(attempt.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        attempt.error = std::strerror(errno);
        return attempt;
    }
    struct stat owner {};
    if (::fstat(fd, &owner) != 0 || owner.st_uid != ::geteuid()) {
        ::close(fd);
        attempt.error = "the lock file belongs to another user";
        return attempt;
    }
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason == EWOULDBLOCK) {
            attempt.outcome = InstanceLockOutcome::HeldByAnother;
        } else {
            attempt.error = std::strerror(reason);
        }
        return attempt;
    }
    attempt.outcome = InstanceLockOutcome::Acquired;
    attempt.lock = SingleInstanceLock(fd, attempt.path);
    return attempt;
}

std::optional<SingleInstanceLock> SingleInstanceLock::acquire(std::string_view name, std::string_view folder)
{
    return std::move(tryAcquire(name, folder).lock);
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor of the open file releases the flock
}

} // namespace Os
