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
// Outside input: any word list is accepted; an unknown word is skipped, a switch without all of
// its arguments ends the scan without acting, and a number that does not read leaves its field
// unchanged.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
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
    int fullscreenAreaWidth = 0;    // -fullscreenArea w h (negative → 0)
    int fullscreenAreaHeight = 0;
    bool resolveAddresses = false;  // -DX
    std::vector<std::string> addressTexts; // the words after -DX
};

// Scans the words (argv[0] first, skipped); names compare ignoring case.
EarlySwitches preScanCommandLine(std::span<const std::string> words);

// Receives the settings overrides of the switches (key, text): a run-time value that is never
// written to the settings files.
using SettingOverrideSink = std::function<void(std::string_view key, std::string_view text)>;

// Where the handlers write. Without global data every handler does nothing.
struct CommandLineContext {
    CommandLineTarget* globalData = nullptr;
    SettingOverrideSink settingOverride; // may be empty
};

// One switch: its name and the number of words it consumes after itself.
struct CommandLineOption {
    const char* name;
    int argumentCount;
    void (*handler)(CommandLineContext& context, std::span<const std::string> arguments);
};

// The two tables: the game's switches, and the render back end's.
std::span<const CommandLineOption> gameOptionTable();
std::span<const CommandLineOption> renderOptionTable();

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
