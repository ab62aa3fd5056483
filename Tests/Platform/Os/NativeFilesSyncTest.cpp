// The order in which a replacing move reaches the disk: the moved file's bytes are synced before
// its new name is made. This program's own fsync and rename stand in front of the C library's
// (they forward to the system calls) and note what they were asked while a test listens.
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

bool g_listening = false;
std::vector<std::string> g_calls;

std::string pathOfDescriptor(int fd)
{
    char link[PATH_MAX] = {};
    const std::string name = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(name.c_str(), link, sizeof(link) - 1);
    return length > 0 ? std::string(link, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

extern "C" int fsync(int fd)
{
    if (g_listening)
        g_calls.push_back("fsync " + pathOfDescriptor(fd));
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to)
{
    if (g_listening)
        g_calls.push_back(std::string("rename ") + from);
    return static_cast<int>(::syscall(SYS_rename, from, to));
}

namespace {

TEST(NativeFilesSync, AReplacingMoveSyncsTheFilesBytesBeforeTheRename)
{
    Tests::TempFolder root;
    const std::string from = root.writeFile("new.bin", "new bytes");
    const std::string to = root.writeFile("old.bin", "old bytes");
    g_calls.clear();
    g_listening = true;
    const bool moved = Os::moveFileReplacing(from, to);
    g_listening = false;
    ASSERT_TRUE(moved);
    EXPECT_EQ(Tests::readFileText(to), "new bytes");
    std::size_t synced = g_calls.size();
    std::size_t renamed = g_calls.size();
    for (std::size_t i = 0; i < g_calls.size(); ++i) {
        if (g_calls[i] == "fsync " + from && synced == g_calls.size())
            synced = i;
        if (g_calls[i] == "rename " + from && renamed == g_calls.size())
            renamed = i;
    }
    ASSERT_LT(synced, g_calls.size()) << "the moved file was not synced";
    ASSERT_LT(renamed, g_calls.size());
    EXPECT_LT(synced, renamed);
}

} // namespace
