// Program entry of OrvaneTC and Orvane. The processor check has already run (an early static
// constructor). In order: timer resolution, crash handler, the program's folder as working folder,
// the early switches, the game-data check (with the set-up offer), the main window, the single-
// instance lock, the engine log's file, the engine's init and main loop, shutdown and, when asked
// for, the relaunch.

#include "GameEngine/Common/CommandLine.h"
#include "GameEngine/Common/ProgramStartUp.h"
#include "GameEngine/Common/System/CrashHandler.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/Version.h"
#include "Main/Win32GameEngine.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/SingleInstance.h"
#include "Platform/Os/Window.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace {

constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;

// Message boxes need a display and are never shown in runner runs.
bool g_dialogsAllowed = false;

bool displayAvailable()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && driver[0] != '\0')
        return std::string_view(driver) != "dummy" && std::string_view(driver) != "offscreen";
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

void showMessage(const char* title, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    if (g_dialogsAllowed)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

// The refused start's box: it goes by itself after `seconds`, or when the process is asked to end
// (SIGTERM), and the process then ends at once with `exitCode`: the box's own loop cannot be left.
// The refused instance has written nothing that could be lost.
constexpr int RefusedStartBoxSeconds = 60;

void showMessageForAWhile(const char* title, const char* text, int seconds, int exitCode)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    if (!g_dialogsAllowed)
        return;
    auto closed = std::make_shared<std::atomic<bool>>(false);
    std::thread box([title, text, closed] {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
        *closed = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!*closed && Os::terminationRequested() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (*closed) {
        box.join();
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

// Asks whether to start the setup program; false without dialogs.
bool askToStartSetup(const std::string& setupProgram, bool notFinished)
{
    if (!g_dialogsAllowed)
        return false;
    const std::string text = (notFinished ? "The set-up of the game data did not finish. Start the setup program "
                                            "again now? It continues where it stopped.\n"
                                          : "No game data was found. Start the setup program now?\n") +
                             setupProgram;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, "Orvane", text.c_str(), 2, buttons, nullptr};
    int chosen = 0;
    return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
}

// No game data, or a copy whose set-up did not finish (`notFinished`): the offer to start the setup.
int reportMissingGameData(bool notFinished)
{
    const std::string folder = Os::programFolder();
    const std::string setupProgram = findSetupProgram(folder);
    if (!setupProgram.empty() && askToStartSetup(setupProgram, notFinished)) {
        std::string error;
        if (Os::spawnProcess(setupProgram, {setupProgram}, &error))
            return NoGameDataExitCode;
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    showMessage("Orvane", (notFinished ? setupNotFinishedText(folder) : setupHintText(folder)).c_str());
    return NoGameDataExitCode;
}

} // namespace

int main(int argc, char** argv)
{
    Os::beginOneMillisecondTimerResolution();
    installCrashHandler();
    // Before the window system's libraries start, which leave a handler in place alone.
    Os::watchTerminationRequests();
    setProcessCommandLine(argc, argv);
    Os::makeProgramFolderWorkingFolder();

    const EarlySwitches early = preScanCommandLine(processCommandLine());
    if (early.help) {
        std::printf("%s", switchTableText().c_str());
        return 0;
    }
    if (early.resolveAddresses) {
        for (const std::string& text : early.addressTexts)
            std::printf("%s\n", resolveCodeAddressText(text).c_str());
        return 0;
    }

    // Headless where no display exists: SDL's dummy video driver gives a window nobody sees.
    if (!displayAvailable() && std::getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    g_dialogsAllowed = displayAvailable() && !early.runner;
    setFatalMessageFunction(showMessage);

    // The engine log stays in memory until this process may write it: after the single-instance
    // check, so a refused second instance never touches the running one's file.
    const std::string userData = userDataFolderFromCommandLine(isExpansionBuild());
    if (!userData.empty())
        setCrashBaseFolder(userData);

    if (const GameData gameData = hasGameData("."); gameData != GameData::Present) {
        const int code = reportMissingGameData(gameData == GameData::SetupNotFinished);
        setProcessExitCode(code);
        const int exitCode = finishProcessExitCode();
        std::printf("Engine log: none written (%s, so the engine did not start)\n",
                    gameData == GameData::SetupNotFinished ? "set-up of the game data not finished" : "no game data");
        return exitCode;
    }

    const char* title = isExpansionBuild() ? "Orvane Tidecrest" : "Orvane";
    std::string windowError;
    std::unique_ptr<Os::Window> window =
        Os::Window::create(title, WindowWidth, WindowHeight, early.runner, &windowError);
    if (!window) {
        logFormat(LogCategory::Engine, LogLevel::Warn, "no main window (%s); running without one", windowError.c_str());
    } else {
        // The window as the window system made it: the headless display's own size (its log line)
        // may differ until a device display takes the window over.
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window->sdlWindow(), &width, &height);
        logFormat(LogCategory::Engine, LogLevel::Info, "main window: %d x %d%s", width, height,
                  early.runner ? " (hidden, runner run)" : "");
    }

    // The memory manager: pool sizes of "Data\INI\MemoryPools.ini" apply to every pool created
    // from here on (pools of static initialisers keep the built-in sizes).
    theMemoryPoolRegistry().loadPoolSizeOverrides(Os::diskPath(Os::programFolder() + "/Data/INI"));

    std::optional<Os::SingleInstanceLock> instance;
    if (!early.multipleInstances && !early.runner) {
        Os::InstanceLockAttempt attempt =
            Os::SingleInstanceLock::tryAcquire(isExpansionBuild() ? "OrvaneTC" : "Orvane");
        if (attempt.outcome == Os::InstanceLockOutcome::HeldByAnother) {
            showMessageForAWhile(title,
                                 "The program is already running. Start it with -mehrfach to run several instances.",
                                 RefusedStartBoxSeconds, InstanceRefusedExitCode);
            setProcessExitCode(InstanceRefusedExitCode);
            return finishProcessExitCode();
        }
        if (attempt.outcome == Os::InstanceLockOutcome::Unavailable) {
            // Not knowing is no reason to refuse the start.
            logFormat(LogCategory::Engine, LogLevel::Warn,
                      "single-instance check skipped: cannot open the lock file %s (%s)", attempt.path.c_str(),
                      attempt.error.c_str());
            std::fprintf(stderr, "Warning: single-instance check skipped: cannot open the lock file %s (%s)\n",
                         attempt.path.c_str(), attempt.error.c_str());
        }
        instance = std::move(attempt.lock);
    }

    std::string logError = "no user data folder is known (no documents folder)";
    bool logLinePrinted = false; // an extra instance names its own log file at once
    if (!userData.empty() && theEngineLog().openFile(userData, &logError)) {
        const std::string logPath = theEngineLog().filePath();
        if (!logPath.ends_with(std::string("/") + EngineLog::FileName)) {
            std::printf("Engine log: %s (%s is written by another instance)\n", logPath.c_str(), EngineLog::FileName);
            logLinePrinted = true;
        }
    } else {
        logFormat(LogCategory::Engine, LogLevel::Warn, "engine log not written: %s", logError.c_str());
    }

    bool relaunch = false;
    {
        Win32GameEngine engine(window ? window->sdlWindow() : nullptr);
        engine.setMainWindow(window.get());
        engine.init();
        engine.execute();
        relaunch = engine.isRelaunchRequested();
        engine.shutdown();
    }
    window.reset();
    instance.reset(); // the relaunched program takes the lock

    const std::string logPath = theEngineLog().filePath();
    const int code = finishProcessExitCode();
    if (relaunch) {
        theEngineLog().closeFile(); // the relaunched program writes its own log there
        std::string error;
        if (!Os::relaunchProgram(processCommandLine(), &error)) {
            logFormat(LogCategory::Engine, LogLevel::Error, "relaunch failed: %s", error.c_str());
            std::fprintf(stderr, "Relaunch failed: %s\n", error.c_str());
        }
    }
    if (logPath.empty())
        std::printf("Engine log: not written: %s\n", logError.c_str());
    else if (!logLinePrinted)
        std::printf("Engine log: %s\n", logPath.c_str());
    Os::endOneMillisecondTimerResolution();
    return code;
}
