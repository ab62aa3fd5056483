#pragma once
// Single instance of a program build: an exclusive lock (flock) on a lock file of the user. Each
// build passes its own name, so the two game programs may run side by side. The system drops the
// lock when the process ends, however it ends; the file itself stays. Release the lock before
// relaunching the program, or the new process finds it taken. Not inherited by spawned processes.

#include <optional>
#include <string>
#include <string_view>

namespace Os {

class SingleInstanceLock;

// What an attempt to take the lock found.
enum class InstanceLockOutcome {
    Acquired,      // this process holds the lock
    HeldByAnother, // a running instance (or another lock object) holds it
    Unavailable,   // the lock file could not be opened or locked: no answer either way
};

struct InstanceLockAttempt;

class SingleInstanceLock {
public:
    // Takes the lock `name` (a plain file name) in `folder`, or at instanceLockPath(name) when
    // `folder` is empty. Unavailable, with the reason, when the file cannot be opened or locked,
    // belongs to another user or is a symbolic link, or `name` is not a plain file name.
    static InstanceLockAttempt tryAcquire(std::string_view name, std::string_view folder = {});
    // The lock when tryAcquire took it; none otherwise.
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

struct InstanceLockAttempt {
    InstanceLockOutcome outcome = InstanceLockOutcome::Unavailable;
    std::optional<SingleInstanceLock> lock; // set when Acquired
    std::string path;                       // the lock file
    std::string error;                      // why, when Unavailable
};

// The user's lock file of `name`: "$XDG_RUNTIME_DIR/<name>.lock" (a folder of the user's own), else
// "/tmp/<name>-<user id>.lock", so users of one machine never block each other.
std::string instanceLockPath(std::string_view name);

} // namespace Os
