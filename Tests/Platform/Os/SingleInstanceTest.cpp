#include "Platform/Os/SingleInstance.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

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

} // namespace
