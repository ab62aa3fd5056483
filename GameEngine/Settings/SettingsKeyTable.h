#pragma once
// The settings key table: every user setting, declared once. A row names the setting ("Display.Gamma":
// section, ".", name), the file that keeps it, its kind, its default, its range or choices, its
// restart mark, the switch that also sets it, where it stood in the old option files and the comment
// the writer puts above it. Rows 1..87 live in Settings.ini, rows 88..110 in State.ini; the row order
// is the order of every walk (diagnostics, the legacy import, new sections in a fresh file).
//
// Constant data; safe to read from any thread.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

enum class SettingsKind : int {
    Bool = 0,       // "yes" / "no"
    Int = 1,        // decimal 64-bit, clamped to the range
    Real = 2,       // shortest decimal form, clamped to the range
    Choice = 3,     // one of the choices, spelled as the table spells it
    Text = 4,       // trimmed text
    Resolution = 5, // "width height", each 1..65535
    List = 6,       // non-empty trimmed items joined by ";"
};

enum SettingsFileIndex : int {
    SETTINGS_FILE_USER = 0,  // Settings.ini: what the user chooses
    SETTINGS_FILE_STATE = 1, // State.ini: what the game remembers between starts
    SETTINGS_FILE_COUNT = 2,
};

struct SettingsKeyDef {
    const char* key; // "Section.Name"; exactly one "."
    int file;        // SettingsFileIndex
    SettingsKind kind;
    const char* defaultText;       // null: no default (key state 0 until a value is set); "" is a default
    double minValue;               // the range applies only when maxValue > minValue; int rows cut both
    double maxValue;               // toward zero
    const char* choices;           // Choice rows: the alternatives separated by "|"
    int restartMark;               // 0 none; 1 start value remembered for the restart check; 2 label mark only
    const char* commandLineSwitch; // informational: the switch that also sets the key
    int legacyFile;                // 0 none, 1 Options.ini, 2 Network.ini, 3 Skirmish.ini
    const char* legacyKey;
    int legacyForm;      // 0 plain Windows-1252, 1 map-name, 2 player-name, 3 numbered list
    const char* comment; // one line; written after "; " above a key the writer adds

    // The part before the first "." and the part after it.
    std::string_view section() const;
    std::string_view name() const;
    bool hasRange() const { return maxValue > minValue; }

    // Validates `text` by the row's kind and writes its normalised form to `out`. False for an
    // invalid text (`out` is then unspecified). `outOfRange`, when given, is set only when an int or
    // real was clamped to the range or a text or list was cut to MaxSettingsTextBytes.
    bool normalise(std::string_view text, std::string& out, bool* outOfRange = nullptr) const;
};

inline constexpr std::size_t SettingsKeyCount = 110;

// The longest normalised text or list value: longer ones are cut (a list after its last whole item
// within the bound, a text at a character boundary), so no setting can grow past what the engine's
// strings and the files' readers take.
inline constexpr std::size_t MaxSettingsTextBytes = 4096;

// All rows in table order.
std::span<const SettingsKeyDef> settingsKeyTable();
// The row whose key equals `key` ignoring ASCII letter case (whole key, no prefix match); null when
// there is none.
const SettingsKeyDef* findSettingsKey(std::string_view key);
// The row's index in the table (0-based).
std::size_t settingsKeyIndex(const SettingsKeyDef& row);
