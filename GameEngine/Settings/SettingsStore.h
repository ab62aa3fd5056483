#pragma once
// The settings store: for every key of the settings key table a default, a value read from its file
// or set by the program, and a value forced by the command line for this run, with the line images
// of the two files (Settings.ini, State.ini) in the user data folder.
//
// One store per process, created by the first instance() call: it reads both files once; from then
// on setValue and resetValue change the images and save() writes the changed files through a
// temporary file. Command-line values are never written. The store takes no lock: one thread at a
// time.
//
// The store sits below the definitions, so it learns the user data folder, the old program's folder
// and whether this run may save from a settings source that the global data installs.

#include "GameEngine/Settings/SettingsDocument.h"
#include "GameEngine/Settings/SettingsKeyTable.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the store asks of the engine. Folders end with a separator and may be empty.
class SettingsSource {
public:
    virtual std::string userDataFolder() const = 0;
    virtual std::string legacyUserDataFolder() const = 0;
    // True for a test or automation run, which must not change the user's files. Asked at each save.
    virtual bool mustNotSave() const = 0;

protected:
    ~SettingsSource() = default;
};

// Installs the source (null removes it). Without one the store has no folder: it reads nothing and
// cannot save.
void setSettingsSource(const SettingsSource* source);
const SettingsSource* settingsSource();

// Diagnostic lines of reading and overrides; callers that pass none get none built.
using SettingsDiagnostics = std::vector<std::string>;
using SettingsProblemSink = std::function<void(int lineNumber, const std::string& text)>;
using SettingsListener = std::function<void()>;

class SettingsStore {
public:
    static constexpr std::array<const char*, SETTINGS_FILE_COUNT> FileNames = {"Settings.ini", "State.ini"};
    // Pending command-line overrides kept before the store exists, and the length a value is cut to.
    static constexpr std::size_t MaxPendingOverrides = 8;
    static constexpr std::size_t MaxPendingValueLength = 63;

    // The store; created and filled on the first call.
    static SettingsStore& instance();
    // The store when it exists, else null (no creation).
    static SettingsStore* existing();
    // Destroys the store and empties the pending overrides.
    static void destroyInstance();
    // Writes the changed files. False (nothing written) in a test or automation run; true without a
    // store; false when a changed file was not written or the user data folder is missing, and the
    // file then stays marked as changed for the next save.
    static bool save();

    // The command-line value, else the stored value, else the default, else empty.
    std::string getValue(std::string_view key) const;
    // The value read or set; none without one.
    std::optional<std::string> getStoredValue(std::string_view key) const;
    // 3 command-line value, 2 stored value, 1 default, 0 none (also for an unknown key).
    int keyState(std::string_view key) const;
    bool isFromCommandLine(std::string_view key) const { return keyState(key) == 3; }
    bool hasStoredValue(std::string_view key) const { return getStoredValue(key).has_value(); }

    // Validates and normalises `text` (a value out of range is clamped silently), stores it and
    // updates its file's image. False for an unknown key, an invalid text or a value with a line
    // break (which the file could not hold): nothing changes then.
    bool setValue(std::string_view key, std::string_view text);
    // Removes the stored value and the key's lines (and their comments) from its file's image.
    void resetValue(std::string_view key);
    // Forces the key's value for this run. False with "command line <key> = <text>: invalid,
    // ignored" for an unknown key or an invalid text.
    bool applyCommandLineOverride(std::string_view key, std::string_view text, SettingsDiagnostics* diagnostics);

    // Remembers the effective value of every row with restart mark 1 (only `key`'s row when given).
    void rememberStartValues(std::optional<std::string_view> key = std::nullopt);
    // True when the key's effective value differs from the one remembered at start.
    bool settingNeedsRestart(std::string_view key) const;

    // Calls `listener` after each change of the key's effective value while the listener lives; the
    // store holds it weakly. False for an unknown key.
    bool addListener(std::string_view key, const std::shared_ptr<SettingsListener>& listener);

    const SettingsDocument& document(int file) const { return m_documents[file]; }
    bool isDirty(int file) const { return m_dirty[file]; }
    const std::string& userDataFolder() const { return m_userDataFolder; }

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

private:
    struct Entry {
        std::string defaultValue;
        std::string value;
        std::string commandLineValue;
        bool hasDefault = false;
        bool hasValue = false;
        bool hasCommandLineValue = false;
    };

    SettingsStore();
    ~SettingsStore();
    friend struct std::default_delete<SettingsStore>;
    friend void readSettingsFilesReporting(SettingsStore& store, int file, std::string_view text,
                                           const SettingsProblemSink& problems);

    // Reads both files (and the legacy files without Settings.ini), applies the pending overrides
    // and remembers the start values.
    void load();
    // Imports the old program's option files (only while Settings.ini does not exist).
    void importLegacyFiles(SettingsDiagnostics* diagnostics);
    bool saveFiles();

    const Entry* entryOf(std::string_view key) const;
    std::string effectiveValue(std::size_t row) const;
    // Calls the row's listeners when its effective value is no longer `before`.
    void notifyIfChanged(std::size_t row, const std::string& before);

    std::vector<Entry> m_entries; // one per table row, in table order
    std::array<SettingsDocument, SETTINGS_FILE_COUNT> m_documents;
    std::array<bool, SETTINGS_FILE_COUNT> m_dirty{};
    // A file that exists but could not be read is never written in this run.
    std::array<bool, SETTINGS_FILE_COUNT> m_unreadable{};
    std::vector<std::vector<std::weak_ptr<SettingsListener>>> m_listeners; // per row
    std::string m_userDataFolder;
    std::vector<std::pair<std::size_t, std::string>> m_startValues; // {row, effective value at start}
};

// The command line's entry: applies the override at once (and makes it the start value) when the
// store exists, else keeps it until the store is created. Up to 8 distinct keys wait; a repeated key
// replaces its value; the value is cut to 63 characters.
void setSettingFromCommandLine(std::string_view key, std::string_view text);

// Reads one file's text into the store's image `file` and the stored values of the file's rows.
// With `diagnostics`: "<file> line <n>: not understood, kept: <text>", "<file> <key> = <value>: out
// of range, using <used>" (for a text or list cut to its bound: "...: too long, cut to <n> bytes"),
// "<file> <key> = <value>: invalid, ignored" and "<file> [<section>] <key>: unknown, kept"; first,
// for a text that is not UTF-8 or whose lines end in carriage returns only, "<file>: ..." saying so.
// Values longer than 80 bytes are quoted shortened. Clears the file's changed mark.
void readSettingsFiles(SettingsStore& store, int file, std::string_view text, SettingsDiagnostics* diagnostics);
// The same, handing each diagnostic with the number of the line it is about (0: the whole file).
void readSettingsFilesReporting(SettingsStore& store, int file, std::string_view text,
                                const SettingsProblemSink& problems);

// The save offered to the menus and the lobby after the user accepts changes.
bool saveUserSettings();
