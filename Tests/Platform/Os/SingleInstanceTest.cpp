#include "Platform/Os/SingleInstance.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SingleInstance, OneHolderPerNameUntilReleased)
{
    Tests::TempFolder folder;
    std::optional<Os::SingleInstanceLock> base = Os::SingleInstanceLock::acquire("Orvane", folder.path());
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ(base->path(), folder.path("Orvane.lock"));
    EXPECT_FALSE(Os::SingleInstanceLock::acquire("Orvane", folder.path()).has_value());
    EXPECT_TRUE(Os::SingleInstanceLock::acquire("OrvaneTC", folder.path()).has_value()); // the other build

    // Another process is refused too.
    const pid_t child = fork();
    if (child == 0)
        _exit(Os::SingleInstanceLock::acquire("Orvane", folder.path()).has_value() ? 1 : 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Os::SingleInstanceLock moved = std::move(*base);
    base.reset(); // the moved-from object releases nothing
    EXPECT_FALSE(Os::SingleInstanceLock::acquire("Orvane", folder.path()).has_value());
    moved = std::move(*Os::SingleInstanceLock::acquire("Other", folder.path())); // drops "Orvane"
    EXPECT_TRUE(Os::SingleInstanceLock::acquire("Orvane", folder.path()).has_value());

    for (const char* bad : {"", ".", "..", "../Orvane", "a/b"})
        EXPECT_FALSE(Os::SingleInstanceLock::acquire(bad, folder.path()).has_value()) << bad;
    EXPECT_FALSE(Os::SingleInstanceLock::acquire("Orvane", folder.path("missing")).has_value());
}

// "Held by a running instance" is told apart from "the lock file cannot be opened": only the first
// refuses a start.
TEST(SingleInstance, AHeldLockIsToldApartFromALockFileThatCannotBeOpened)
{
    Tests::TempFolder folder;
    const Os::InstanceLockAttempt first = Os::SingleInstanceLock::tryAcquire("Orvane", folder.path());
    ASSERT_EQ(first.outcome, Os::InstanceLockOutcome::Acquired);
    const Os::InstanceLockAttempt second = Os::SingleInstanceLock::tryAcquire("Orvane", folder.path());
    EXPECT_EQ(second.outcome, Os::InstanceLockOutcome::HeldByAnother);
    EXPECT_FALSE(second.lock.has_value());

    // A lock "file" that is not ours to open (here a folder in its place, which even the superuser
    // cannot open for writing).
    folder.makeFolder("Blocked.lock");
    const Os::InstanceLockAttempt blocked = Os::SingleInstanceLock::tryAcquire("Blocked", folder.path());
    EXPECT_EQ(blocked.outcome, Os::InstanceLockOutcome::Unavailable);
    EXPECT_EQ(blocked.path, folder.path("Blocked.lock"));
    EXPECT_NE(blocked.error.find("directory"), std::string::npos) << blocked.error;
}

// Another user's file (or a link) in the lock's place says nothing about our instances: the lock
// cannot be used, and the start goes on.
TEST(SingleInstance, ALockFileOfAnotherUserIsNotOurs)
{
    Tests::TempFolder folder;
    ::symlink(folder.path("Elsewhere").c_str(), folder.path("Linked.lock").c_str());
    const Os::InstanceLockAttempt linked = Os::SingleInstanceLock::tryAcquire("Linked", folder.path());
    EXPECT_EQ(linked.outcome, Os::InstanceLockOutcome::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(folder.path("Elsewhere")));

    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs the superuser";
    const std::string path = folder.writeFile("Foreign.lock", "");
    ASSERT_EQ(::chown(path.c_str(), ::geteuid() + 4321, ::getegid()), 0);
    const Os::InstanceLockAttempt foreign = Os::SingleInstanceLock::tryAcquire("Foreign", folder.path());
    EXPECT_EQ(foreign.outcome, Os::InstanceLockOutcome::Unavailable);
    EXPECT_EQ(foreign.error, "the lock file belongs to another user");
}

TEST(SingleInstance, TheDefaultLockIsTheUsersOwn)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4321", 1);
    EXPECT_EQ(Os::instanceLockPath("OrvaneTC"), "/run/user/4321/OrvaneTC.lock");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Os::instanceLockPath("OrvaneTC"), "/tmp/OrvaneTC-" + std::to_string(::getuid()) + ".lock");
    if (saved != nullptr)
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

} // namespace
