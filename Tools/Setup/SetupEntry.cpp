/*
 * Turns a command line into a mode, runs that mode and returns the process's exit code. The
 * overload taking argc and argv binds the standard streams and the process's environment, then
 * hands over to the one taking a SetupConsole, which parses first and dispatches afterwards. Both
 * detection and copy start with printDetection, so a copy lists what it found before it writes. A
 * std::exception thrown in either of them is printed and becomes exit code 1.
 */
#include "Tools/Setup/SetupEntry.h"

#include "Platform/Os/Processes.h"
#include "Tools/Setup/Detection.h"
#include "Tools/Setup/GameCopy.h"
#include "Tools/Setup/SelfTest.h"
#include "Tools/Setup/SetupText.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace orvsetup {

namespace {

// One game found alone still gives 2, although its listing has been printed by then.
int consoleDetection(const SetupCommand& command, const SetupConsole& console)
{
    try {
        const Detection detection = printDetection(command.manualCandidates, console.environment, console.out);
        return detection.base && detection.expansion ? 0 : 2;
    } catch (const std::exception& error) {
        console.out << "Error: " << error.what() << "\n";
        return 1;
    }
}

} // namespace

int copy(const std::vector<Candidate>& manualCandidates, const std::filesystem::path& target,
         const SetupConsole& console)
{
    try {
        // With a game missing the function returns before copyGames, so both optionals hold a
        // value when they are dereferenced below.
        const Detection detection = printDetection(manualCandidates, console.environment, console.out);
        if (!detection.base || !detection.expansion)
            return 2;
        console.out << "Copying into " << toUtf8(target) << "\n";
        const CopyLog log = [&console](const std::string& line) { console.out << "  " << line << "\n"; };
        const CopyResult result = copyGames(*detection.base, *detection.expansion, target, log, {});
        console.out << "Done: " << result.filesCopied << " files copied (" << result.bytesCopied / 1048576 << " MB), "
                    << result.hardLinks << " linked.\n";
        return 0;
    } catch (const std::exception& error) {
        console.out << "Error: " << error.what() << "\n";
        return 1;
    }
}

// The loop only collects flags; they are ranked after it, so the order of the words does not
// matter. "--erkennen --kopieren" copies, and "--selftest" wins over both.
std::optional<SetupCommand> parseSetupCommand(const std::vector<std::string>& arguments)
{
    SetupCommand command;
    bool selfTest = false, detect = false, copy = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--selftest") {
            selfTest = true;
        } else if (word == "--erkennen") {
            detect = true;
        } else if (word == "--kopieren") {
            copy = true;
        } else if ((word == "--ziel" || word == "--quelle") && i + 1 < arguments.size()) {
            // The next word is the folder whatever it looks like: "--ziel --help" sets a target
            // called "--help" and shows no help.
            const std::filesystem::path folder = arguments[++i];
            if (word == "--ziel")
                command.target = folder;
            else
                command.manualCandidates.push_back({folder, "manual"});
        } else {
            return std::nullopt;
        }
    }
    if (selfTest)
        command.mode = SetupMode::SelfTest;
    else if (copy)
        command.mode = SetupMode::ConsoleCopy;
    else if (detect || !command.manualCandidates.empty())
        command.mode = SetupMode::ConsoleDetection;
    else
        command.mode = SetupMode::Window;
    return command;
}

bool isSetupHelpWord(std::string_view word)
{
    return word == "--help" || word == "-h" || word == "/?";
}

int runSetup(const std::vector<std::string>& arguments, const SetupConsole& console)
{
    const std::optional<SetupCommand> command = parseSetupCommand(arguments);
    // A help word is no option word, so it arrives here as a failed parse: "--selftest --help"
    // prints the help and runs no test. The size check keeps begin() + 1 valid for an empty
    // argument list.
    if (!command) {
        attachParentConsole();
        // Help asked for is an answer, not an error: on standard output, exit code 0.
        if (arguments.size() > 1 && std::any_of(arguments.begin() + 1, arguments.end(), isSetupHelpWord)) {
            console.out << setupUsageText << setupModeDescriptions;
            return 0;
        }
        console.err << setupUsageText;
        return 1;
    }
    if (command->mode == SetupMode::Window) {
        if (!console.windowMode)
            return 1;
        return console.windowMode(command->target.empty() ? defaultTargetFolder() : command->target);
    }
    attachParentConsole();
    switch (command->mode) {
    // The failure count is reduced to 1, since two failures returned as they are would read as
    // "game not found".
    case SetupMode::SelfTest: return runSelfTest(console.out) == 0 ? 0 : 1;
    case SetupMode::ConsoleCopy:
        // The parser accepts "--kopieren" without a target; it is refused here, before any
        // detection runs.
        if (command->target.empty()) {
            console.err << "--kopieren needs --ziel <folder>\n";
            return 1;
        }
        return copy(command->manualCandidates, command->target, console);
    // Window mode has returned above, so only the console detection is left.
    default: return consoleDetection(*command, console);
    }
}

int runSetup(int argc, char** argv, const SetupWindowMode& windowMode)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    const SetupConsole console{std::cout, std::cerr, processDetectionEnvironment(), windowMode};
    return runSetup(arguments, console);
}

void attachParentConsole() {}

std::filesystem::path defaultTargetFolder()
{
    return Os::programFolder();
}

} // namespace orvsetup
