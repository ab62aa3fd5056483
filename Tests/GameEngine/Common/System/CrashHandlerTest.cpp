/*
 * Makes child processes crash or end on purpose, then reads back from the parent the report folder
 * each one leaves. runChild forks, installs the handler in the child alone and hands back the wait
 * status; crashFolders then finds the reports below the base folder. Hang reports do not end the
 * process, so those tests write them in the test process itself and must put the shared base
 * folder back afterwards. The other tests cover refused paths, the lookup of code addresses and
 * text built in a fixed capacity.
 */
#include "GameEngine/Common/System/CrashHandler.h"

#include "GameEngine/Common/System/CrashReportText.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/FatalError.h"
#include "Platform/Os/Threads.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Outside the unnamed namespace and exported (the test program exports its symbols), so that a
// stack names it.
std::atomic<bool> g_releaseHungThread{false};
// noinline keeps this function as a frame of its own. Merged into the calling lambda, its name
// would be missing from the stack that the hang test searches.
__attribute__((noinline)) void hangsInThisFunctionUntilReleased()
{
    while (!g_releaseHungThread.load())
        ::usleep(1000);
}

namespace {

std::vector<std::filesystem::path> crashFolders(const std::string& base)
{
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(base)) {
        // rfind with position 0 can match only at the start, so this is a prefix test. Requiring a
        // directory leaves out plain files such as ReleaseCrashInfo.txt, which sits in the same
        // base folder.
        if (entry.is_directory() && entry.path().filename().string().rfind("Crash-", 0) == 0)
            folders.push_back(entry.path());
    }
    return folders;
}

// Runs `body` in a child process with the crash handler writing below `base`; returns the wait
// status. The child never returns into the test runner.
int runChild(const std::string& base, const std::string& replay, const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // Everything from here on happens after the fork, so the paths and signal handlers change
        // in the child and the test runner keeps its own.
        setCrashBaseFolder(base);
        setCrashReplayPath(replay);
        installCrashHandler();
        ::close(STDERR_FILENO); // keep the runner's output clean
        // The parent later looks for this line in the report's EngineLog.txt.
        logText(LogCategory::Engine, LogLevel::Info, "last line before the crash");
        body();
        // Reached only if the body returns without ending the process; the code 99 then fails the
        // caller's check. _Exit skips exit handlers and static destructors, which belong to the
        // runner and must not run a second time in the child.
        std::_Exit(99);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// An exception leaving a thread's function ends the program through std::terminate.
void throwFromThread()
{
    // std::terminate aborts, so the matching table row expects SIGABRT. The join is there to keep
    // the child alive until that happens.
    std::thread([] { throw ERROR_BAD_INI; }).join();
}

// Volatile forces a real read at every level, so the compiler cannot treat the recursion as
// endless and change it.
volatile bool g_stopRecursing = false;

// Each level takes at least the 512 bytes of its volatile array. Adding frame[0] after the inner
// call stops that call from being a tail call, which could be turned into a loop that never uses
// up the stack.
int recurseUntilTheStackEnds(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (g_stopRecursing)
        return depth;
    return recurseUntilTheStackEnds(depth + 1) + frame[0];
}

// A thread started through the platform's thread service overflows its stack.
void overflowOnAnEngineThread()
{
    // The thread's name is what the summary must show as "Thread: Overflowing".
    Os::JoinableThread thread("Overflowing", [](const std::atomic<bool>&) { recurseUntilTheStackEnds(0); });
    // Keeps the child from reaching its normal exit before the other thread overflows. pause
    // returns after a handled signal, hence the loop.
    for (;;)
        ::pause();
}

void faultOnNullPointer()
{
    // Both the pointer and its target are volatile, so the compiler can neither use its knowledge
    // of the null value nor drop the store. The write then really faults at address 0, as the
    // summary row expects.
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

TEST(CrashHandler, AFaultingChildLeavesACrashFolderWithSummaryStackAndLog)
{
    struct Case {
        const char* name;
        std::function<void()> crash;
        int signal;
        const char* summaryText;
    };
    // The second row sends the signal with kill, so there is no faulting access and the summary
    // names the sender instead of an address.
    const Case cases[] = {
        {"null pointer", faultOnNullPointer, SIGSEGV, "Fault address: 0x0000000000000000"},
        {"signal sent", [] { ::kill(::getpid(), SIGSEGV); }, SIGSEGV,
         "SIGSEGV (segmentation fault)\nRaised by this process\n"},
        {"stack overflow off the main thread", overflowOnAnEngineThread, SIGSEGV, "Thread: Overflowing"},
        {"uncaught error code", throwFromThread, SIGABRT, "Detail: error code 0xDEAD0006 (bad definition data)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#if defined(ORVANE_SANITIZED_BUILD)
        // In such a build only the uncaught error code row, which ends in SIGABRT, is still run.
        if (c.signal == SIGSEGV)
            continue; // the address sanitizer keeps the fault signals for its own report
#endif
        // A folder for each row lets the test demand exactly one crash folder below.
        Tests::TempFolder folder;
        const std::string base = folder.path("user/Crashes");
        const std::string replay = folder.writeFile("Replays/Last Replay.rep", "VALREP replay bytes");

        const int status = runChild(base, replay, c.crash);
        // WTERMSIG has a meaning only if a signal ended the child, so this check must stop the row
        // first. It also shows that the handler, once the report is written, still lets the
        // process die by the original signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const std::vector<std::filesystem::path> folders = crashFolders(base);
        ASSERT_EQ(folders.size(), 1u);
        const std::filesystem::path& crash = folders.front();
        const std::string summary = Tests::readFileText(crash / "Summary.txt");
        EXPECT_NE(summary.find(c.summaryText), std::string::npos) << summary;
        EXPECT_NE(summary.find("Running replay: " + replay), std::string::npos);
        EXPECT_NE(Tests::readFileText(crash / "Stack.txt").find("#00 0x"), std::string::npos);
        EXPECT_NE(Tests::readFileText(crash / "EngineLog.txt").find("last line before the crash"), std::string::npos);
        // "r-xp" is how a Linux memory map marks private executable pages, so at least one code
        // mapping must be listed.
        EXPECT_NE(Tests::readFileText(crash / "Modules.txt").find("r-xp"), std::string::npos);
        // RIP is the x86-64 instruction pointer. The sent SIGSEGV must have registers too; only
        // the abort row reports none.
        EXPECT_NE(
            Tests::readFileText(crash / "Registers.txt").find(c.signal == SIGSEGV ? "RIP = 0x" : "No register state"),
            std::string::npos);
        // The replay itself is copied into the crash folder under its own file name.
        EXPECT_EQ(Tests::readFileText(crash / "Last Replay.rep"), "VALREP replay bytes");
        EXPECT_EQ(Tests::readFileText(base + "/ReleaseCrashInfo.txt"), summary);
    }
}

TEST(CrashHandler, ReleaseCrashWritesTheFatalReportAndEndsWithItsExitCode)
{
    Tests::TempFolder folder;
    const std::string base = folder.path("Crashes");
    const int status = runChild(base, "", [] {
        // An empty message function keeps the child from showing the fatal message.
        setFatalMessageFunction([](const char*, const char*) {});
        releaseCrash("fatal error! sleepy update module illegal index.\n");
    });
    ASSERT_TRUE(WIFEXITED(status));
    // A fatal error ends by a normal exit, not by a signal. Should releaseCrash ever return,
    // runChild's 99 would appear here instead.
    EXPECT_EQ(WEXITSTATUS(status), ReleaseCrashExitCode);

    const std::vector<std::filesystem::path> folders = crashFolders(base);
    ASSERT_EQ(folders.size(), 1u);
    const std::string summary = Tests::readFileText(folders.front() / "Summary.txt");
    EXPECT_NE(summary.find("Reason: Fatal error\nDetail: fatal error! sleepy update module illegal index."),
              std::string::npos);
    EXPECT_NE(summary.find("Running replay: (none)"), std::string::npos);
    EXPECT_NE(Tests::readFileText(folders.front() / "EngineLog.txt").find("FATAL fatal error! sleepy update"),
              std::string::npos);
    EXPECT_NE(Tests::readFileText(base + "/ReleaseCrashInfo.txt").find("Fatal error"), std::string::npos);
}

TEST(CrashHandler, HangReportsUseTheSameFolderAndEachCrashGetsItsOwn)
{
    Tests::TempFolder folder;
    // The base folder is shared by the whole process, so it is saved here and put back before the
    // results are checked.
    const std::string previous = crashBaseFolder();
    ASSERT_TRUE(setCrashBaseFolder(folder.path("hangs")));
    const std::string first = writeHangReport("main thread", 10'250);
    const std::string second = writeHangReport("simulation thread", 10'001);
    // Restoring comes before the assertions because a failing ASSERT leaves the test at once. An
    // empty earlier value is replaced by "." since the setter refuses an empty path.
    setCrashBaseFolder(previous.empty() ? "." : previous);

    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second); // same second: the later folder gets a suffix
    EXPECT_EQ(crashFolders(folder.path("hangs")).size(), 2u);
    const std::string summary = Tests::readFileText(std::filesystem::path(first) / "Summary.txt");
    EXPECT_NE(summary.find("Reason: Hang\nDetail: main thread silent for 10250 ms"), std::string::npos);
    EXPECT_NE(Tests::readFileText(std::filesystem::path(first) / "Registers.txt").find("No register state"),
              std::string::npos);
}

// A hang report shows where the silent thread is, then the reporting thread.
TEST(CrashHandler, AHangReportShowsTheHungThreadsStack)
{
    Tests::TempFolder folder;
    const std::string previous = crashBaseFolder();
    ASSERT_TRUE(setCrashBaseFolder(folder.path("hangs")));
    std::atomic<Os::ThreadHandle> hung{0};
    // The flag is global and stays true once this test has run, so a repeated run in the same
    // process would otherwise release the thread at once.
    g_releaseHungThread = false;
    std::thread thread([&hung] {
        hung = Os::currentThreadHandle();
        hangsInThisFunctionUntilReleased();
    });
    // The thread stores its handle just before it starts to hang; 0 means not stored yet, and a
    // report written now would have no thread to show.
    while (hung.load() == 0)
        std::this_thread::yield();
    const std::string report = writeHangReport("simulation thread", 10'001, hung.load());
    // The thread must be released and joined before any ASSERT can return: destroying a
    // std::thread that is still joinable ends the whole program.
    g_releaseHungThread = true;
    thread.join();
    setCrashBaseFolder(previous.empty() ? "." : previous);

    ASSERT_FALSE(report.empty());
    const std::string stack = Tests::readFileText(std::filesystem::path(report) / "Stack.txt");
    const std::size_t hungPart = stack.find("Hung thread (simulation thread):\n#00 0x");
    const std::size_t named = stack.find("hangsInThisFunctionUntilReleased");
    const std::size_t ownPart = stack.find("\nReporting thread:\n#00 0x");
    ASSERT_NE(hungPart, std::string::npos) << stack;
    EXPECT_NE(named, std::string::npos) << stack;
    EXPECT_NE(ownPart, std::string::npos) << stack;
    // The name must come before the second heading, which places it in the hung thread's part of
    // the text and not in the reporting thread's.
    EXPECT_LT(named, ownPart) << stack;
}

TEST(CrashHandler, RefusesOverlongPaths)
{
    const std::string previous = crashBaseFolder();
    EXPECT_FALSE(setCrashBaseFolder(std::string(3001, 'a')));
    EXPECT_FALSE(setCrashBaseFolder(""));
    // Both refused calls must leave the earlier folder in force.
    EXPECT_EQ(crashBaseFolder(), previous);
    EXPECT_FALSE(setCrashReplayPath(std::string(3001, 'a')));
}

TEST(CrashHandler, CodeAddressesResolveToModuleOffsetAndSymbol)
{
    const auto libraryFunction = reinterpret_cast<uintptr_t>(&::getpid);
    const std::string described = describeCodeAddress(libraryFunction);
    // The address is the function's entry point, so the offset from the symbol is zero.
    EXPECT_NE(described.find("getpid+0x0"), std::string::npos) << described;

    // The module+offset form of a crash report resolves to the same description.
    const std::string moduleAndOffset = described.substr(0, described.find(' '));
    EXPECT_EQ(resolveCodeAddressText(moduleAndOffset), described);

    // Text that cannot be resolved comes back whole behind "? ": an unknown module, bad hex digits
    // or a number without 0x. A well-formed address outside every module keeps its place, and the
    // question mark follows it.
    EXPECT_EQ(resolveCodeAddressText("NoSuchModule+0x10"), "? NoSuchModule+0x10");
    EXPECT_EQ(resolveCodeAddressText("0xZZ"), "? 0xZZ");
    EXPECT_EQ(resolveCodeAddressText("12345"), "? 12345");
    EXPECT_EQ(resolveCodeAddressText("0x10"), "0x10 ?");
}

TEST(CrashReportText, UtcTimeAndNumbersWithoutTheCLibrary)
{
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // The rows cover the leap day of a century year divisible by 400, the last second before a
    // leap day, and a time too large for 32 signed bits. For -1 the day must round down, not
    // toward zero, to give the last second of 1969.
    const Case cases[] = {{0, "1970-01-01_00-00-00"},
                          {951782400, "2000-02-29_00-00-00"},
                          {1709164799, "2024-02-28_23-59-59"},
                          {-1, "1969-12-31_23-59-59"},
                          {4102444800, "2100-01-01_00-00-00"}};
    for (const Case& c : cases) {
        CrashText<64> text;
        appendUtcTime(text, c.seconds, "_", '-');
        EXPECT_STREQ(text.c_str(), c.text) << c.seconds;
    }

    // The capacity of 8 includes the terminator, so 7 characters fit. "0x0abc" takes 6, which
    // leaves room for just the first digit of 12345 and sets the truncated mark.
    CrashText<8> small;
    small.appendHex(0xABC, 4);
    EXPECT_STREQ(small.c_str(), "0x0abc");
    small.appendDecimal(12345);
    EXPECT_STREQ(small.c_str(), "0x0abc1");
    EXPECT_TRUE(small.truncated());
}

} // namespace
