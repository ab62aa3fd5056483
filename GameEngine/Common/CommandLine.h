#pragma once
// The command line of the game programs.
//
// - The process command line: stored once by the entry function and readable process-wide, as
//   UTF-8 words and as UTF-16 words (readers of raw switches: the global data's user data folder,
//   the Vulkan back end's serial submission).
// - The early pre-scan: the switches the entry function needs before the engine exists.
// - parseCommandLine: the two option tables, run by engine init right after the global data's
//   definition files, so that switch values win over them.
//
// Outside input: any word list is accepted and the whole line is always scanned. Each unknown word,
// each switch without all of its arguments and each argument that does not read gets one warning
// (engine log and standard error) naming the switch and what it expects; such a switch does not
// act. A number argument is never a switch word ("-xres -quitAfter 5" leaves -xres without its
// number and still reads -quitAfter 5). A number outside its switch's range is clamped, with a
// warning.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CommandLineTarget;

// Stores the process command line (argv, argv[0] first). Call once from the entry function.
void setProcessCommandLine(int argc, const char* const* argv);
void setProcessCommandLine(std::vector<std::string> words);
// The words of the process command line, argv[0] first; empty before setProcessCommandLine.
const std::vector<std::string>& processCommandLine();
// The same words as UTF-16 (invalid UTF-8 read as Windows-1252).
const std::vector<std::u16string>& processCommandLineWide();

// Switches read before the engine starts.
struct EarlySwitches {
    bool multipleInstances = false; // -mehrfach
    bool runner = false;            // -runner
    bool windowed = false;          // -win or -borderless
    bool borderless = false;        // -borderless
    bool fullscreenAreaGiven = false;
    int fullscreenAreaWidth = 0; // -fullscreenArea w h (negative → 0)
    int fullscreenAreaHeight = 0;
    bool help = false;                     // -help, -h, --help or /?
    bool resolveAddresses = false;         // -DX
    std::vector<std::string> addressTexts; // the words after -DX
};

// Scans the words (argv[0] first, skipped); names compare ignoring case.
EarlySwitches preScanCommandLine(std::span<const std::string> words);

// Receives the settings overrides of the switches (key, text): a run-time value that is never
// written to the settings files.
using SettingOverrideSink = std::function<void(std::string_view key, std::string_view text)>;

// Where the handlers write. Without global data every handler does nothing.
struct CommandLineContext {
    explicit CommandLineContext(CommandLineTarget* target = nullptr, SettingOverrideSink sink = {})
        : globalData(target), settingOverride(std::move(sink))
    {}

    CommandLineTarget* globalData = nullptr;
    SettingOverrideSink settingOverride; // may be empty
    // Kept by parseCommandLine: the switch whose handler runs, and every warning given (each one is
    // also written to the engine log and to standard error).
    std::string_view currentSwitch;
    std::vector<std::string> warnings;
};

// One switch: its name, the number of words it consumes after itself and how they read.
struct CommandLineOption {
    const char* name;
    int argumentCount;
    void (*handler)(CommandLineContext& context, std::span<const std::string> arguments);
    // Text arguments (file names, lists of names) are taken as they stand, even when they look like
    // a switch; number arguments never take a switch word.
    bool textArguments = false;
};

// Longest text argument taken; a longer one is ignored with a warning naming its switch.
inline constexpr std::size_t MaxCommandLineTextBytes = 4096;
// Most bytes of a word a warning repeats (in printable form).
inline constexpr std::size_t MaxEchoedWordBytes = 200;

// Gives one command-line warning: engine log (WARN), standard error and context.warnings.
void warnCommandLine(CommandLineContext& context, std::string text);

// The two tables: the game's switches, and the render back end's.
std::span<const CommandLineOption> gameOptionTable();
std::span<const CommandLineOption> renderOptionTable();

// The switch table for -help: a heading, then one line per switch of both tables, its name and its
// arguments ("-karte <text>", "-xres <number>") and, from column 36, what it does.
std::string switchTableText();
// The help text's one-line meaning of a switch, by its name as the tables write it; null for none.
const char* switchMeaning(std::string_view name);

// The option of that name in either table (whole name, ignoring case); null when none.
const CommandLineOption* findCommandLineOption(std::string_view word);

// Runs the handlers of the words (argv[0] first, skipped) in order. Returns the number of switches
// whose handlers ran.
int parseCommandLine(std::span<const std::string> words, CommandLineContext& context);

// The -mod names joined by ';', as the "Mods.Active" setting holds them.
std::string activeModsText(std::span<const std::string> modNames);

// The AI feature names of -aiOhne/-aiMit and their bits.
uint32_t aiFeatureBit(std::string_view name); // 0 for an unknown name (compared exactly)
// -aiOhne (off = true) and -aiMit (off = false) applied to a feature word.
uint32_t applyAiFeatureList(uint32_t features, std::string_view list, bool off);
