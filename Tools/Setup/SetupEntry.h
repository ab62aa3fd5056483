#pragma once
// The setup program's entry: its command line, the choice of mode and the exit code. Modes: the
// setup window (no option, or "--ziel" alone), the self test ("--selftest"), the console copy
// ("--kopieren" with "--ziel") and the console detection ("--erkennen", or "--quelle" without
// "--kopieren"). Exit codes: 0 success; 1 usage error, missing target, failed copy or self test;
// 2 a game not found.

#include "Tools/Setup/CandidateSources.h"
#include "Tools/Setup/SetupRecords.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvsetup {

enum class SetupMode { Window, SelfTest, ConsoleCopy, ConsoleDetection };

struct SetupCommand {
    SetupMode mode = SetupMode::Window;
    std::filesystem::path target;            // empty: none given
    std::vector<Candidate> manualCandidates; // one per "--quelle", source "manual"
};

inline constexpr const char* setupUsageText =
    "usage: OrvaneEinrichtung [--ziel <folder>] | [--erkennen | --kopieren --ziel <folder>] [--quelle <folder>]... "
    "| --selftest\n"
    "exit codes: 0 done (both games found; the copy finished; the self test passed), 1 a usage error, a\n"
    "failed copy or self test, or no display for the window, 2 a game not found (--erkennen, --kopieren)\n";

// Printed after the usage text when an argument asks for help ("--help", "-h" or "/?").
inline constexpr const char* setupModeDescriptions =
    "  (no option), --ziel <folder>  the setup window; it copies into <folder> (default: the program's folder)\n"
    "  --erkennen                    list the installations found and the ones chosen\n"
    "  --quelle <folder>             search only <folder> and its subfolders (repeatable)\n"
    "  --kopieren --ziel <folder>    list as --erkennen, then copy both games into <folder>\n"
    "  --selftest                    run the built-in self test\n";
// True for the arguments that ask for help.
bool isSetupHelpWord(std::string_view word);

// The command of `arguments` (the first is the program and is not examined); none for a usage
// error: an argument that is no option word (compared whole and case-sensitively), or "--ziel" or
// "--quelle" without a following argument.
std::optional<SetupCommand> parseSetupCommand(const std::vector<std::string>& arguments);

// Window mode for a target folder: shows the setup window and returns its exit code. It lives with
// the toolkit, apart from this core.
using SetupWindowMode = std::function<int(const std::filesystem::path& target)>;

// Where a run writes, what its detection reads and what runs window mode (none: exit code 1).
struct SetupConsole {
    std::ostream& out;
    std::ostream& err;
    DetectionEnvironment environment;
    SetupWindowMode windowMode = {};
};

// Parses, runs the chosen mode and returns the exit code. Window mode gets the target given with
// "--ziel" when not empty, else defaultTargetFolder. An error of the detection in a console mode
// prints "Error: <text>" and gives 1.
int runSetup(const std::vector<std::string>& arguments, const SetupConsole& console);
// The same over the process's streams and environment; stands in for the Windows entry, whose
// command line arrives here already split.
int runSetup(int argc, char** argv, const SetupWindowMode& windowMode);

// The console copy: the detection listing of `manualCandidates` (the automatic search when empty),
// then the copy into `target` with its log lines indented and a closing line. 0 when copied, 2 when
// a game was not found, 1 with "Error: <text>" when the detection or the copy failed.
int copy(const std::vector<Candidate>& manualCandidates, const std::filesystem::path& target,
         const SetupConsole& console);

// Makes console output visible when started from a console. A process here always has its
// standard streams, so there is nothing to do.
void attachParentConsole();

// The folder that holds the running program.
std::filesystem::path defaultTargetFolder();

} // namespace orvsetup
