#pragma once
// Single instance of a program build: an exclusive lock (flock) on the lock file "<name>.lock". Each
// build passes its own name, so the two game programs may run side by side. The system drops the
// lock when the process ends, however it ends; the file itself stays. Release the lock before
// relaunching the program, or the new process finds it taken. Not inherited by spawned processes.

#include <optional>
#include <string>
#include <string_view>

namespace Os {

class SingleInstanceLock {
public:
    // Takes the lock `name` in `folder` (default: defaultLockFolder()). None when another process or
    // another lock object holds it, when the folder is not writable, or when `name` is not a plain
    // file name.
    static std::optional<SingleInstanceLock> acquire(std::string_view name, std::string_view folder = {});

    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    ~SingleInstanceLock(); // releases the lock

    const std::string& path() const { return m_path; }

private:
    SingleInstanceLock(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd = -1;
    std::string m_path;
};

// $XDG_RUNTIME_DIR when set, else /tmp.
std::string defaultLockFolder();

} // namespace Os
