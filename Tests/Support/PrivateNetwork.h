#pragma once
// Network test programs run in a user and network namespace of their own, where only their loopback
// exists: nothing they send can leave the machine. Call enterPrivateNetwork() first in main, before
// any thread starts (unshare refuses a threaded process). Where the system refuses namespaces the
// programs fall back to the host loopback, and the loopback guard still refuses every other address.

#include <cstdio>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Tests {

namespace PrivateNetworkDetail {

inline bool writeText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Brings the namespace's loopback interface up (it starts down).
inline bool bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof(request.ifr_name), "lo");
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return up;
}

} // namespace PrivateNetworkDetail

// Enters the private namespace; returns a line that names the mode the program runs in.
inline const char* enterPrivateNetwork()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return "network mode: host loopback (the system refused a private network namespace)";
    // Keep the same user and group inside, so files and /sys read as before.
    PrivateNetworkDetail::writeText("/proc/self/setgroups", "deny");
    PrivateNetworkDetail::writeText("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    PrivateNetworkDetail::writeText("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    if (!PrivateNetworkDetail::bringLoopbackUp())
        return "network mode: private network namespace, loopback could not be brought up";
    return "network mode: private network namespace";
}

} // namespace Tests
